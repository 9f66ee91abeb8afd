/*
 * Builds themed Qt bar charts and the row that lays cards side by side. A plain list of label and
 * value pairs goes through barres and vue_en_barres, which give a view of fixed height with one
 * bar set. One or several named series go through dessiner, which checks them, picks upright or
 * horizontal bars, scales the value axis and wires each bar set to a Toile. The Toile then answers
 * hovering with a tooltip and, once made clickable, a click with a signal. Both paths format
 * amounts with montant_long and take their colours from the given theme, or from the current one
 * when the pointer is null.
 */
#include "ui/graphiques.h"

#include "ui/theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QValueAxis>

#include <stdexcept>

#include <cmath>

namespace graphiques {

// An empty or unknown tone falls back to the accent colour, so a misspelt name still draws.
QString ton_de(const theme::Theme& t, const QString& ton) {
    if (ton == QLatin1String("ok")) return t.ok;
    if (ton == QLatin1String("alerte")) return t.alerte;
    if (ton == QLatin1String("erreur")) return t.erreur;
    if (ton == QLatin1String("texte_faible")) return t.texte_faible;
    return t.accent;
}

namespace {

// Expects digits only, because a sign would be counted as a digit: "-123" would come out with a
// space after the minus. montant_long therefore groups the absolute value and adds the sign last.
QString grouper(const QString& chiffres) {
    const QChar espace(0x202F);
    QString r;
    const qsizetype n = chiffres.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts the digits left to write, so groups form from the right: with "1234567" a space
        // goes in before index 1 (6 left) and index 4 (3 left), giving 1 234 567.
        if (i > 0 && (n - i) % 3 == 0) r += espace;
        r += chiffres.at(i);
    }
    return r;
}

// A named tone wins over the palette. Without one, hues are taken by rank and wrap round: with 6
// hues, rank 7 takes the hue at index 1. An empty palette gives the accent and avoids a modulo by
// zero.
QString teinte(const theme::Theme& t, const QString& ton, int rang) {
    if (!ton.isEmpty()) return ton_de(t, ton);
    if (!t.teintes.isEmpty()) return t.teintes.at(rang % t.teintes.size());
    return t.accent;
}

// Forms drawn with horizontal bars.
bool couche(const QString& genre, qsizetype parts) {
    // A "disque" turns into horizontal bars from its fifth part on; with four or fewer it stays
    // upright.
    return genre == QLatin1String("repartition") || genre == QLatin1String("tranches") ||
           genre == QLatin1String("empile_couche") || genre == QLatin1String("groupees_couche") ||
           (genre == QLatin1String("disque") && parts > 4);
}

}  // namespace

QString montant_long(double valeur) {
    // Infinity and NaN have no digits to group, so they are written as 0.
    if (!std::isfinite(valeur)) return QStringLiteral("0");
    const bool negatif = valeur < 0;
    const double absolu = std::fabs(valeur);
    // Rounding comes before the split, so a carry reaches the whole part: 0.999 becomes "1.00" and
    // then "1". QString::number writes a point whatever the locale, which the split relies on.
    QString texte = QString::number(absolu, 'f', 2);
    QString entier = texte.section(QLatin1Char('.'), 0, 0);
    const QString decimales = texte.section(QLatin1Char('.'), 1, 1);
    QString r = grouper(entier);
    if (decimales != QLatin1String("00")) r += QLatin1Char(',') + decimales;
    // A negative amount that rounds to nothing loses its sign: -0.001 gives "0", while -1234.5
    // gives "-1 234,50".
    if (negatif && r != QLatin1String("0")) r.prepend(QLatin1Char('-'));
    return r;
}

QChartView* vue_en_barres(QBarSet* ensemble, const QStringList& categories, double plus_haut, const QString& titre,
                          double largeur, const theme::Theme& t) {
    auto* barres_ = new QBarSeries;
    barres_->append(ensemble);
    barres_->setBarWidth(largeur);
    auto* chart = new QChart;
    // The chart takes ownership of the series here and of the axes in addAxis. An axis must belong
    // to the chart before the series is attached to it, so the order of these calls matters.
    chart->addSeries(barres_);
    chart->setTitle(titre);
    chart->setTitleBrush(theme::couleur(t.texte));
    chart->setBackgroundBrush(theme::couleur(t.fond_2));
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsBrush(theme::couleur(t.texte_faible));
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    barres_->attachAxis(x);
    auto* y = new QValueAxis;
    // Leaves a tenth of headroom above the tallest bar: 200 gives a range of 0 to 220. When no
    // value is positive the range is 0 to 1, so that it never collapses to zero height.
    y->setRange(0.0, plus_haut > 0 ? plus_haut * 1.1 : 1.0);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsBrush(theme::couleur(t.texte_faible));
    y->setGridLineColor(theme::couleur(t.bord_faible));
    chart->addAxis(y, Qt::AlignLeft);
    barres_->attachAxis(y);
    auto* vue = new QChartView(chart);
    vue->setObjectName(QStringLiteral("Graphique"));
    vue->setRenderHint(QPainter::Antialiasing);
    return vue;
}

QWidget* barres(const Serie& serie, const QString& titre, const theme::Theme* theme_, int hauteur,
                const QString& unite, double largeur, const QString& ton) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    auto* ensemble = new QBarSet(titre);
    QStringList categories;
    double plus_haut = 0.0;
    for (const auto& [libelle, valeur] : serie) {
        ensemble->append(valeur);
        categories << libelle;
        plus_haut = std::max(plus_haut, valeur);
    }
    ensemble->setColor(theme::couleur(ton_de(t, ton)));
    ensemble->setBorderColor(theme::couleur(ton_de(t, ton)));
    QChartView* vue = vue_en_barres(ensemble, categories, plus_haut, titre, largeur, t);
    vue->setFixedHeight(hauteur);
    vue->setProperty("titre", titre);
    vue->setProperty("unite", unite);
    // The view is the context object, so the connection ends with it. The labels are captured by
    // value because the local list is gone by the time the pointer moves.
    QObject::connect(ensemble, &QBarSet::hovered, vue, [vue, categories, ensemble, unite](bool dessus, int rang) {
        if (!dessus || rang < 0 || rang >= categories.size()) {
            vue->setToolTip(QString());
            return;
        }
        vue->setToolTip(categories.at(rang) + QStringLiteral(" : ") + montant_long(ensemble->at(rang)) +
                        (unite.isEmpty() ? QString() : QStringLiteral(" ") + unite));
    });
    return vue;
}

// ---- Chart widget ------------------------------------------------------------------------------

Toile::Toile(QChart* graphique, QWidget* parent) : QChartView(graphique, parent) {
    setObjectName(QStringLiteral("Graphique"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(HAUTEUR);
}

void Toile::rendre_cliquable(const QString& indice) {
    cliquable_ = true;
    indice_ = indice;
    setCursor(Qt::PointingHandCursor);
}

// With every part present the result reads like "Mars — Ventes : 1 234,50 kg", followed by the
// click hint on a second line. A rank outside the labels leaves the label empty but still shows
// the amount.
QString Toile::bulle(int rang, const QString& serie, double valeur) const {
    QString texte = rang >= 0 && rang < libelles.size() ? libelles.at(rang) : QString();
    if (!serie.isEmpty()) texte += QStringLiteral(" — ") + serie;
    texte += QStringLiteral(" : ") + montant_long(valeur) + (unite.isEmpty() ? QString() : QStringLiteral(" ") + unite);
    if (cliquable_ && !indice_.isEmpty()) texte += QLatin1Char('\n') + indice_;
    return texte;
}

// Clicks are connected even on a chart that is not clickable and are filtered when they arrive, so
// rendre_cliquable may be called after the series are wired.
void Toile::relier(QBarSet* ensemble, const QString& serie) {
    connect(ensemble, &QBarSet::hovered, this, [this, ensemble, serie](bool dessus, int rang) {
        setToolTip(dessus && rang >= 0 && rang < ensemble->count() ? bulle(rang, serie, ensemble->at(rang))
                                                                    : QString());
    });
    connect(ensemble, &QBarSet::clicked, this, [this, serie](int rang) {
        if (!cliquable_ || rang < 0 || rang >= libelles.size()) return;
        const QString categorie = libelles.at(rang);
        // A blank label names nothing to open, so its bar emits no signal.
        if (categorie.trimmed().isEmpty()) return;
        Q_EMIT clic(categorie, serie);
    });
}

Toile* dessiner(const QString& genre, const QStringList& libelles, const std::vector<series::Serie>& barres_,
                const std::vector<series::Serie>& courbes, const QString& titre, const QString& unite,
                const theme::Theme* theme_, const QStringList& tons) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    std::vector<const series::Serie*> toutes;
    for (const auto* liste : {&barres_, &courbes})
        for (const series::Serie& s : *liste) {
            // Checked before any Qt object is created, so the exception leaves nothing allocated
            // behind.
            if (s.valeurs.size() != static_cast<size_t>(libelles.size()))
                throw std::invalid_argument("la série « " + s.nom.toStdString() + " » n'a pas une valeur par libellé");
            toutes.push_back(&s);
        }
    const bool horizontal = couche(genre, libelles.size());
    QAbstractBarSeries* serie_qt = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                              : static_cast<QAbstractBarSeries*>(new QBarSeries);
    auto* chart = new QChart;
    auto* vue = new Toile(chart);
    vue->libelles = libelles;
    vue->unite = unite;
    vue->setProperty("titre", titre);
    vue->setProperty("genre", genre);
    // Horizontal bars need room for each part.
    if (horizontal) vue->setMinimumHeight(std::max<int>(HAUTEUR, 40 + 30 * static_cast<int>(libelles.size())));
    // Both bounds start at zero, which keeps the base line of the bars inside the axis range.
    double plus_bas = 0.0, plus_haut = 0.0;
    int rang = 0;
    for (const series::Serie* s : toutes) {
        auto* ensemble = new QBarSet(s->nom);
        for (double v : s->valeurs) {
            ensemble->append(v);
            plus_bas = std::min(plus_bas, v);
            plus_haut = std::max(plus_haut, v);
        }
        // A ring of a single series takes the tones of its parts when it has them.
        const QString ton = !tons.isEmpty() && toutes.size() == 1 ? tons.value(0) : s->ton;
        // The rank advances even for a series with its own tone, so each hue depends on the
        // position of the series alone.
        const QColor c = theme::couleur(teinte(t, ton, rang++));
        ensemble->setColor(c);
        ensemble->setBorderColor(c);
        serie_qt->append(ensemble);
        vue->relier(ensemble, s->nom);
    }
    serie_qt->setBarWidth(0.7);
    chart->addSeries(serie_qt);
    chart->setTitle(titre);
    chart->setTitleBrush(theme::couleur(t.texte));
    chart->setBackgroundBrush(theme::couleur(t.fond_2));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    if (toutes.size() > 1) {
        chart->legend()->setLabelColor(theme::couleur(t.texte_faible));
        chart->legend()->setAlignment(Qt::AlignBottom);
    } else {
        chart->legend()->hide();
    }
    auto* categories = new QBarCategoryAxis;
    categories->append(libelles);
    categories->setLabelsBrush(theme::couleur(t.texte_faible));
    categories->setGridLineVisible(false);
    auto* valeurs_ = new QValueAxis;
    // Extends below zero only when a value is negative: values from -50 to 200 give about -55 to
    // 220.
    valeurs_->setRange(plus_bas < 0 ? plus_bas * 1.1 : 0.0, plus_haut > 0 ? plus_haut * 1.1 : 1.0);
    valeurs_->setLabelFormat(QStringLiteral("%.0f"));
    valeurs_->setLabelsBrush(theme::couleur(t.texte_faible));
    valeurs_->setGridLineColor(theme::couleur(t.bord_faible));
    // Horizontal bars swap the sides: categories go on the left and amounts along the bottom.
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(valeurs_, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    serie_qt->attachAxis(categories);
    serie_qt->attachAxis(valeurs_);
    return vue;
}

// ---- Row of cards ------------------------------------------------------------------------------

Rangee::Rangee(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RangeeGraphiques"));
    disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(14);
}

void Rangee::ajouter(QWidget* carte, int place) {
    // The layout makes the card a child of this row. The second argument is a stretch factor:
    // cards added with 2 and 1 share the width roughly two to one, as far as their size limits
    // allow.
    disposition->addWidget(carte, place);
}

}  // namespace graphiques
