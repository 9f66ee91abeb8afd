// The chart view of the toolkit: clicks and hovers, the chart menu (image and figures), the
// fitting of its labels to the room it has; and the row of chart cards.
#include "ui/kit/graphiques.h"

#include "ui/kit/export.h"
#include "ui/kit/modale.h"
#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QMenu>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolTip>
#include <QValueAxis>

#include <charconv>
#include <cmath>

namespace graphiques {

namespace {

// The length of a text in code points.
qsizetype longueur(const QString& texte) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < texte.size(); ++i)
        if (!texte.at(i).isLowSurrogate()) ++n;
    return n;
}

qsizetype plus_long(const QStringList& textes) {
    qsizetype n = 0;
    for (const QString& t : textes) n = std::max(n, longueur(t));
    return n;
}

// The number of characters printf's "%.<precision>g" writes for `x` (locale-free).
qsizetype longueur_g(double x, int precision) {
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::general, precision);
    return r.ec == std::errc() ? r.ptr - tampon : 1;
}

// The labels of the visible markers of a legend, as the legend holds them.
QStringList noms_visibles(QLegend* legende) {
    QStringList noms;
    for (QLegendMarker* m : legende->markers())
        if (m->isVisible()) noms << m->label();
    return noms;
}

// What a legend entry takes beside its name: the swatch and its margins.
constexpr double AUTOUR_D_UNE_ENTREE = 24.0;
// What a side legend takes beside its longest entry's name, and the inner margin of a chart.
constexpr double AUTOUR_D_UNE_LEGENDE = 40.0;
constexpr double MARGE_INTERIEURE = 9.0;
// The share of the chart's width QtCharts gives a legend at its side.
constexpr double PART_DU_COTE = 0.4;
// The room the ring keeps beside a legend at its side.
constexpr double PLACE_DE_L_ANNEAU = 200.0;

// The ring's legend where its names read whole: beside the ring when the longest holds in the
// share of the width QtCharts gives a side legend and the ring keeps its room; under it in one
// line when they all hold there; else listed under the ring, one name a line, the ring made
// smaller to leave them the room (QtCharts lays an attached legend below a chart on one line
// only, each name cut to share it). The names are measured in the legend's own type.
void placer_la_legende_de_l_anneau(QChart* graphique, QLegend* legende, int W, int H) {
    const QStringList noms = noms_visibles(legende);
    const QFontMetricsF mesure(legende->font());
    double plus_large = 0.0;
    double en_ligne = 0.0;
    for (const QString& n : noms) {
        const double l = mesure.horizontalAdvance(_desechappe(n));
        plus_large = std::max(plus_large, l);
        en_ligne += l + AUTOUR_D_UNE_ENTREE;
    }
    // The list's height: a line per name, and room enough that its layout (which starts a new
    // column where the next entry's bottom would pass its height less twice its bottom margin)
    // keeps every name in one column.
    qreal gauche = 0, haut = 0, droite = 0, bas = 0;
    legende->getContentsMargins(&gauche, &haut, &droite, &bas);
    const double ligne = std::ceil(mesure.height()) + 8.0;
    const int hauteur = static_cast<int>(std::ceil(static_cast<double>(noms.size()) * ligne + 2.0 * (haut + bas))) + 24;
    // The chart's own margins: those it has while the legend is attached; while listed, less the
    // room the list takes below (its height and 4 pixels).
    QMargins marges = graphique->margins();
    if (!legende->isAttachedToChart()) marges.setBottom(marges.bottom() - hauteur - 4);
    const double interieur = W - marges.left() - marges.right() - 2.0 * MARGE_INTERIEURE;
    // The room the legend needs beside the ring, estimated from its longest name's length, and
    // what its longest name takes there, measured.
    const double besoin = static_cast<double>(plus_long(noms)) * 5.8 + 40.0;
    Qt::Alignment place = Qt::AlignRight;
    if (plus_large + AUTOUR_D_UNE_LEGENDE > PART_DU_COTE * interieur || W - besoin < PLACE_DE_L_ANNEAU)
        place = noms.isEmpty() || en_ligne + 2.0 * MARGE_INTERIEURE <= interieur ? Qt::AlignBottom : Qt::AlignLeft;
    if (place != Qt::AlignLeft) {
        if (!legende->isAttachedToChart()) legende->attachToChart();
        if (graphique->margins() != marges) graphique->setMargins(marges);
        legende->setAlignment(place);
        return;
    }
    // The list: a column of names under the ring (a detached legend aligned left lays its entries
    // top to bottom, a new column only past its height), as wide as the view.
    if (legende->isAttachedToChart()) legende->detachFromChart();
    legende->setAlignment(Qt::AlignLeft);
    QMargins voulues = marges;
    voulues.setBottom(marges.bottom() + hauteur + 4);
    if (graphique->margins() != voulues) graphique->setMargins(voulues);
    const QRectF cadre(MARGE_INTERIEURE, H - marges.bottom() - MARGE_INTERIEURE - hauteur,
                       std::max(0.0, W - 2.0 * MARGE_INTERIEURE), hauteur);
    if (legende->geometry() != cadre) legende->setGeometry(cadre);
}

}  // namespace

// ---- Chart view ----

Toile::Toile(QChart* graphique, const theme::Theme& t, QWidget* parent) : QChartView(graphique, parent) {
    setObjectName(QStringLiteral("Graphique"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(HAUTEUR);
    setStyleSheet(QStringLiteral("background: ") + t.fond_2 + QStringLiteral("; border: none;"));
    setRubberBand(QChartView::NoRubberBand);
    // The names under the bars are fitted again to the plot the chart has laid out.
    if (graphique) connect(graphique, &QChart::plotAreaChanged, this, [this](const QRectF&) { _ajuster(); });
}

Toile* _vue(QChart* graphique, const theme::Theme& t) { return new Toile(graphique, t); }

void _brancher_barres(Toile* vue, QAbstractBarSeries* serie, const QStringList& libelles) {
    if (!vue || !serie) return;
    // Each set's own signals: QtCharts emits them with the series' for every press and hover.
    for (QBarSet* ensemble : serie->barSets()) {
        QObject::connect(ensemble, &QBarSet::clicked, vue, [vue, libelles, ensemble](int rang) {
            vue->cliquer(libelles.value(rang), _desechappe(ensemble->label()));
        });
        QObject::connect(ensemble, &QBarSet::hovered, vue, [vue](bool etat, int) { vue->survoler(etat); });
    }
}

QString Toile::indice() const { return chart() ? chart()->property("indice").toString() : QString(); }

void Toile::rendre_cliquable(const QString& indice) {
    cliquable_ = true;
    if (chart()) chart()->setProperty("indice", indice);
}

void Toile::cliquer(const QString& categorie, const QString& serie) {
    if (!cliquable_ || categorie.trimmed().isEmpty()) return;
    QToolTip::hideText();
    Q_EMIT clic(categorie, serie);
}

void Toile::survoler(bool etat) {
    if (!cliquable_) return;
    viewport()->setCursor(etat ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QVariant Toile::inputMethodQuery(Qt::InputMethodQuery requete) const {
    if (requete == Qt::ImCursorRectangle) return rect();
    return QChartView::inputMethodQuery(requete);
}

void Toile::resizeEvent(QResizeEvent* evenement) {
    QChartView::resizeEvent(evenement);
    _ajuster();
}

QMenu* Toile::menu_contextuel() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Enregistrer l'image…")), &QAction::triggered, this,
            &Toile::enregistrer_image);
    connect(menu->addAction(QStringLiteral("Copier l'image")), &QAction::triggered, this, &Toile::copier_image);
    QAction* donnees = menu->addAction(QStringLiteral("Copier les données"));
    donnees->setEnabled(!tsv.isEmpty());
    connect(donnees, &QAction::triggered, this, &Toile::copier_donnees);
    return menu;
}

void Toile::contextMenuEvent(QContextMenuEvent* evenement) {
    QMenu* menu = menu_contextuel();
    // The offscreen platform has no one to close a modal menu.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        menu->deleteLater();
        return;
    }
    menu->exec(evenement->globalPos());
}

QPixmap Toile::image() { return grab(); }

void Toile::enregistrer_image() {
    QString titre = chart() ? _desechappe(chart()->title()) : QString();
    if (titre.isEmpty()) titre = QStringLiteral("graphique");
    titre.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString chemin =
        modale::fichier_a_enregistrer(this, QStringLiteral("Enregistrer l'image"), titre + QStringLiteral(".png"),
                                      QStringLiteral("Image PNG (*.png)"));
    if (chemin.isEmpty()) return;
    const QString cible =
        chemin.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? chemin : chemin + QStringLiteral(".png");
    // The dialog confirmed replacing what it showed, never the file the extension leads to.
    if (cible != chemin && QFileInfo::exists(cible) &&
        !modale::confirmer(this, export_::TITRE_REMPLACER, export_::question_remplacer(cible),
                           QStringLiteral("Remplacer")))
        return;
    if (!image().save(cible, "PNG"))
        QToolTip::showText(mapToGlobal(rect().center()), QStringLiteral("Impossible d'écrire ") + cible, this);
}

void Toile::copier_image() { QGuiApplication::clipboard()->setPixmap(image()); }

void Toile::copier_donnees() {
    if (tsv.isEmpty()) return;
    QGuiApplication::clipboard()->setText(tsv);
}

int Toile::largeur_pour_tout_nommer() const {
    const QChart* graphique = chart();
    if (!graphique) return 0;
    int besoin = 0;
    for (QAbstractAxis* axe : graphique->axes(Qt::Horizontal)) {
        auto* categories = qobject_cast<QBarCategoryAxis*>(axe);
        if (!categories) continue;
        const qsizetype n = categories->property("libelles").toStringList().size();
        if (n == 0) continue;
        const QVariant police = categories->property("police");
        const QFontMetricsF mesure(police.isValid() ? police.value<QFont>() : categories->labelsFont());
        besoin = std::max(besoin, static_cast<int>(std::ceil(static_cast<double>(n) * (mesure.height() + 2.0))) + 80);
    }
    return besoin;
}

void Toile::_ajuster() {
    QChart* graphique = chart();
    if (!graphique) return;
    const int W = width();
    double largeur = std::max(1, W - 80);

    // 1. The legend: the ring's where its names read whole; the other flexible ones on top as
    // long as their names fit in one line.
    QLegend* legende = graphique->legend();
    if (legende && legende->isVisible()) {
        const QVariant souple = legende->property("souple");
        if (souple.typeId() == QMetaType::QString && souple.toString() == QLatin1String("anneau")) {
            placer_la_legende_de_l_anneau(graphique, legende, W, height());
        } else if (souple.typeId() == QMetaType::Bool && souple.toBool()) {
            const QStringList noms = noms_visibles(legende);
            if (!noms.isEmpty()) {
                double besoin = 0.0;
                for (const QString& n : noms) besoin += 5.5 * static_cast<double>(longueur(n)) + 28.0;
                const bool a_droite = besoin > W - 16;
                legende->setAlignment(a_droite ? Qt::AlignRight : Qt::AlignTop);
                if (a_droite) largeur -= static_cast<double>(plus_long(noms)) * 6.0 + 34.0;
            }
        }
    }

    // Every name a legend cuts is read whole under the mouse: the cut entry tells its own, the
    // legend around them the list of all.
    if (legende && legende->isVisible()) {
        legende->setShowToolTips(true);
        QStringList noms = noms_visibles(legende);
        for (QString& n : noms) n = _desechappe(n);
        const QString liste = noms.isEmpty() ? QString() : _bulle_html(noms.join(QLatin1Char('\n')));
        if (legende->toolTip() != liste) legende->setToolTip(liste);
    }

    // 2. Bar value labels, shown when the longest fits over its bar.
    for (QAbstractSeries* s : graphique->series()) {
        auto* barres_ = qobject_cast<QBarSeries*>(s);
        if (!barres_ || !barres_->property("etiquettes").toBool()) continue;
        const QList<QBarSet*> ensembles = barres_->barSets();
        qsizetype plus_de_valeurs = 0;
        qsizetype texte = 0;
        bool une_valeur = false;
        for (QBarSet* e : ensembles) {
            plus_de_valeurs = std::max<qsizetype>(plus_de_valeurs, e->count());
            for (int i = 0; i < e->count(); ++i) {
                texte = std::max(texte, longueur_g(e->at(i), barres_->labelsPrecision()));
                une_valeur = true;
            }
        }
        if (!une_valeur) texte = 1;
        const double n = static_cast<double>(plus_de_valeurs * ensembles.size());
        barres_->setLabelsVisible(n > 0 && static_cast<double>(texte) * 6.0 + 4.0 <= largeur / std::max(n, 1.0));
    }

    // 3. Axes along the width.
    for (QAbstractAxis* axe : graphique->axes(Qt::Horizontal)) {
        if (auto* valeurs = qobject_cast<QValueAxis*>(axe)) {
            char tampon[512];
            const auto r =
                std::to_chars(tampon, tampon + sizeof tampon, std::fabs(valeurs->max()), std::chars_format::fixed, 0);
            double chiffres = r.ec == std::errc() ? static_cast<double>(r.ptr - tampon) : 1.0;
            if (valeurs->labelFormat().contains(QStringLiteral(".1f"))) chiffres += 2;
            const double pas_voulu = std::floor(largeur / std::max(40.0, 7.0 * chiffres + 22.0)) + 1.0;
            const int voulu = static_cast<int>(std::clamp(pas_voulu, 3.0, 6.0));
            const QVariantList graduations = valeurs->property("graduations").toList();
            if (!graduations.isEmpty()) {
                int choisi = graduations.constLast().toInt();
                for (const QVariant& g : graduations)
                    if (g.toInt() <= voulu) {
                        choisi = g.toInt();
                        break;
                    }
                if (valeurs->tickCount() != choisi) valeurs->setTickCount(choisi);
            } else if (valeurs->tickCount() > voulu) {
                valeurs->setTickCount(voulu);
                valeurs->applyNiceNumbers();
            }
            continue;
        }
        auto* categories = qobject_cast<QBarCategoryAxis*>(axe);
        if (!categories) continue;
        const QStringList libelles = categories->property("libelles").toStringList();
        if (libelles.isEmpty()) continue;
        if (!categories->property("police").isValid()) categories->setProperty("police", categories->labelsFont());
        const QFont police = categories->property("police").value<QFont>();
        const QStringList abreges = categories->property("abreges").toStringList();
        // The plot laid out for this width when it is narrower than the estimate.
        const double trace = graphique->plotArea().width();
        const double place = trace > 0 ? std::min(largeur, trace) : largeur;
        const SousLesBarres voulus = _sous_les_barres(libelles, abreges, police, place, height());
        if (categories->labelsAngle() != voulus.angle) categories->setLabelsAngle(voulus.angle);
        if (categories->labelsFont() != voulus.police) categories->setLabelsFont(voulus.police);
        const QStringList affiches = _affiches(voulus.libelles);
        if (categories->categories() != affiches) categories->setCategories(affiches);
    }

    // 4. Lying category axes, along the height: cut on the right to two fifths of the view.
    for (QAbstractAxis* axe : graphique->axes(Qt::Vertical)) {
        auto* categories = qobject_cast<QBarCategoryAxis*>(axe);
        if (!categories) continue;
        const QStringList complets = categories->property("couches").toStringList();
        if (complets.isEmpty()) continue;
        const QStringList voulus =
            _affiches(_courts_en_pixels(_courts(complets), categories->labelsFont(), W * 0.4 - 4.0));
        if (categories->categories() != voulus) categories->setCategories(voulus);
    }
}

// ---- Row of cards ----

Rangee::Rangee(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RangeeGraphiques"));
    disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(14);
}

QList<QWidget*> Rangee::cartes() const {
    QList<QWidget*> r;
    for (int i = 0; i < disposition->count(); ++i)
        if (QWidget* w = disposition->itemAt(i)->widget()) r << w;
    return r;
}

void Rangee::ajouter(QWidget* carte, int place) {
    disposition->addWidget(carte, place);
    _repartir(width());
}

void Rangee::_repartir(int largeur) {
    const QList<QWidget*> liste = cartes();
    const qsizetype tiennent = largeur > 0 ? std::max(1, largeur / LARGEUR_MIN) : liste.size();
    for (qsizetype rang = 0; rang < liste.size(); ++rang) liste.at(rang)->setVisible(rang < tiennent);
}

void Rangee::resizeEvent(QResizeEvent* evenement) {
    QWidget::resizeEvent(evenement);
    _repartir(evenement->size().width());
}

}  // namespace graphiques
