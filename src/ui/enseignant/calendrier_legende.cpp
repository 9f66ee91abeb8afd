// The timetable's legend: its groups of entries laid out in rows, in a scroll area of a few lines.
#include "ui/enseignant/calendrier.h"

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>
#include <map>

namespace calendrier {

namespace {

// A scroll area as tall as its rows at its width, up to a few lines of text.
class Defilement : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        QWidget* contenu = widget();
        if (!contenu) return QScrollArea::sizeHint();
        const int largeur = viewport()->width() > 0 ? viewport()->width() : contenu->sizeHint().width();
        const int hauteur =
            contenu->hasHeightForWidth() ? contenu->heightForWidth(largeur) : contenu->sizeHint().height();
        return {contenu->sizeHint().width(), std::min(hauteur, LIGNES_DE_LEGENDE * fontMetrics().lineSpacing())};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* evenement) override {
        QScrollArea::resizeEvent(evenement);
        // The rows wrap at the new width: their height, and so this one, follows.
        if (evenement->size().width() != evenement->oldSize().width()) updateGeometry();
    }
    // The rows laid out again (new rows shown once the event loop turns, a load that painted
    // while it read): this height follows theirs, which a scroll area does not do by itself.
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (objet == widget() && evenement->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(objet, evenement);
    }
};

// A group's entries, in rich text wrapped at the legend's width. A whole school's group holds
// hundreds of entries, and a wrapped label lays its text out anew at each size it is asked for.
// The legend's rows take their height for their width, the only size laid out here (once per
// width); its width is the legend's own: neither the label's natural size nor its smallest (every
// word on a line of its own) is laid out.
class Entrees : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {40 * fontMetrics().averageCharWidth(), fontMetrics().lineSpacing()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }
    int heightForWidth(int largeur) const override {
        const auto it = hauteurs_.find(largeur);
        if (it != hauteurs_.end()) return it->second;
        const int h = QLabel::heightForWidth(largeur);
        hauteurs_.emplace(largeur, h);
        return h;
    }

protected:
    void changeEvent(QEvent* evenement) override {
        // Another font or style: the text is laid out again.
        if (evenement->type() == QEvent::FontChange || evenement->type() == QEvent::StyleChange) hauteurs_.clear();
        QLabel::changeEvent(evenement);
    }

private:
    mutable std::map<int, int> hauteurs_;
};

}  // namespace

Legende::Legende(QWidget* parent) : QWidget(parent), grille(nullptr) {
    auto* cadre = new QVBoxLayout(this);
    cadre->setContentsMargins(0, 0, 0, 0);
    _defilement = new Defilement(this);
    _defilement->setFrameShape(QFrame::NoFrame);
    _defilement->setWidgetResizable(true);
    _defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contenu = new QWidget(_defilement);
    contenu->setAutoFillBackground(false);
    grille = new QGridLayout(contenu);
    _defilement->setWidget(contenu);
    _defilement->viewport()->setAutoFillBackground(false);
    cadre->addWidget(_defilement);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(12);
    grille->setVerticalSpacing(4);
    grille->setColumnStretch(1, 1);
}

void Legende::poser(std::vector<GroupeLegende> donnes) {
    std::vector<GroupeLegende> gardes;
    for (GroupeLegende& g : donnes)
        if (!g.entrees.empty()) gardes.push_back(std::move(g));
    // A week moved keeps the same classes and hours as a rule: the rows stay (rich text laid out
    // again for four hundred classes is most of a redraw).
    if (gardes == groupes && grille->count() > 0) return;
    groupes = std::move(gardes);
    _dessiner();
}

void Legende::_dessiner() {
    while (grille->count() > 0) {
        QLayoutItem* element = grille->takeAt(0);
        if (QWidget* w = element->widget()) {
            // A click may still be delivered by this label: the event loop deletes it.
            w->hide();
            w->deleteLater();
        }
        delete element;
    }
    const theme::Theme& t = theme::Theme::actuel();
    const QChar insecable(0x00A0);
    QStringList resume;
    for (const GroupeLegende& g : groupes) {
        QStringList entrees;
        for (const EntreeLegende& e : g.entrees)
            entrees << (e.detail.isEmpty() ? e.nom : e.nom + QLatin1Char(' ') + e.detail);
        resume << g.titre + QStringLiteral(" : ") + entrees.join(QStringLiteral(", "));
    }
    texte = resume.join(QLatin1Char('\n'));
    setAccessibleDescription(texte);
    int rangee = 0;
    for (const GroupeLegende& g : groupes) {
        auto* titre = new QLabel(this);
        titre->setTextFormat(Qt::PlainText);
        titre->setText(g.titre);
        titre->setProperty("role", QStringLiteral("discret"));
        titre->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        QVariantMap valeurs;
        QStringList morceaux;
        for (std::size_t k = 0; k < g.entrees.size(); ++k) {
            const EntreeLegende& e = g.entrees[k];
            const QString n = QString::number(k);
            valeurs.insert(QStringLiteral("n") + n, QString(e.nom).replace(QLatin1Char(' '), insecable));
            valeurs.insert(QStringLiteral("d") + n, QString(e.detail).replace(QLatin1Char(' '), insecable));
            // Qt's rich text does not decode the entities of an attribute: the key travels
            // percent-encoded (nothing left to escape) and is decoded when the link is followed.
            valeurs.insert(QStringLiteral("k") + n, QString::fromLatin1(QUrl::toPercentEncoding(e.cle)));
            QString dedans = QStringLiteral("<span style='color:") + e.teinte + QStringLiteral("'>■</span>") +
                             insecable + QStringLiteral("{n") + n + QLatin1Char('}');
            if (!e.detail.isEmpty())
                dedans += insecable + QStringLiteral("<span style='color:") + t.texte_faible + QStringLiteral("'>{d") +
                          n + QStringLiteral("}</span>");
            if (!e.cle.isEmpty())
                morceaux << QStringLiteral("<a href='{k") + n + QStringLiteral("}' style='color:") + t.texte +
                                QStringLiteral(";text-decoration:none'>") + dedans + QStringLiteral("</a>");
            else
                morceaux << QStringLiteral("<span style='color:") + t.texte + QStringLiteral("'>") + dedans +
                                QStringLiteral("</span>");
        }
        auto* corps = new Entrees(this);
        widgets::texte_riche(corps, morceaux.join(QStringLiteral(" ") + insecable + insecable + QStringLiteral(" ")),
                             valeurs);
        corps->setWordWrap(true);
        corps->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(corps, &QLabel::linkActivated, this,
                [this](const QString& lien) { Q_EMIT choisie(QUrl::fromPercentEncoding(lien.toLatin1())); });
        grille->addWidget(titre, rangee, 0);
        grille->addWidget(corps, rangee, 1);
        ++rangee;
    }
    _defilement->updateGeometry();
    setVisible(!groupes.empty());
}

void Legende::changeEvent(QEvent* evenement) {
    QWidget::changeEvent(evenement);
    if ((evenement->type() == QEvent::PaletteChange || evenement->type() == QEvent::StyleChange) && !groupes.empty())
        _dessiner();
}

}  // namespace calendrier
