// The axes of the chart toolkit and the label arithmetic that keeps them readable at every size.
#include "ui/kit/graphiques.h"

#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QFontMetricsF>
#include <QHash>
#include <QPen>
#include <QSet>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace graphiques {

// Each count includes both ends of the axis, so it cuts the ceiling into round steps: 6, 5 and 3
// ticks over 100 are 20, 25 and 50 apart. _plafonner takes the first count, so no list may be
// empty.
const QHash<QString, Plafond> PLAFONDS = {
    {QStringLiteral("%"), Plafond{100.0, {6, 5, 3}}},
    {QStringLiteral("/20"), Plafond{20.0, {5, 3}}},
};

namespace {

// Labels made distinct: a label met before gets one more trailing space until it is new.
QStringList distincts(const QStringList& libelles) {
    QStringList r;
    QSet<QString> vus;
    for (QString l : libelles) {
        while (vus.contains(l)) l += QLatin1Char(' ');
        vus.insert(l);
        r << l;
    }
    return r;
}

// Blanks at the cut are dropped so that the ellipsis directly follows the last visible character.
void sans_blancs_finaux(QList<uint>& points) {
    while (!points.isEmpty() && QChar::isSpace(static_cast<char32_t>(points.last()))) points.removeLast();
}

// Whole code points are handled rather than QChar units, so a cut cannot split a surrogate pair.
QString de_points(const QList<uint>& points) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

}  // namespace

// Counts back from the last label less decalage, so that one stays: with 9 labels, pas 2 and
// decalage 0, indices 8, 6, 4, 2 and 0 are kept. Hidden ones become i + 1 spaces, each of a
// different length, because QBarCategoryAxis drops a category it already has.
QStringList _un_sur(const QStringList& libelles, int pas, int decalage) {
    pas = std::max(1, pas);
    const qsizetype dernier = libelles.size() - 1 - decalage;
    QStringList r;
    r.reserve(libelles.size());
    for (qsizetype i = 0; i < libelles.size(); ++i) {
        const qsizetype ecart = dernier - i;
        r << (ecart % pas == 0 ? libelles.at(i) : QString(static_cast<int>(i + 1), QLatin1Char(' ')));
    }
    return r;
}

double _largeur_texte(const QFont& police, const QString& texte) {
    return QFontMetricsF(police).horizontalAdvance(texte) + 8.0;
}

QStringList _courts_en_pixels(const QStringList& libelles, const QFont& police, double place) {
    const QFontMetricsF mesure(police);
    const auto largeur = [&mesure](const QString& texte) { return mesure.horizontalAdvance(texte) + 8.0; };
    const QString points_de_suite(QChar(0x2026));
    QStringList r;
    // Two long labels can shorten to the same text, so uniqueness is enforced on the results.
    QSet<QString> donnes;
    for (const QString& l : libelles) {
        QString court = l;
        if (largeur(l) > place) {
            QList<uint> points = l.toUcs4();
            sans_blancs_finaux(points);
            // Cutting stops at three characters or fewer, even if the text is still too wide.
            while (points.size() > 3 && largeur(de_points(points) + points_de_suite) > place) {
                points.removeLast();
                sans_blancs_finaux(points);
            }
            court = de_points(points) + points_de_suite;
        }
        while (donnes.contains(court)) court += QLatin1Char(' ');
        donnes.insert(court);
        r << court;
    }
    return r;
}

SousLesBarres _sous_les_barres(const QStringList& libelles, const QStringList& abreges, const QFont& police,
                               double largeur, double hauteur) {
    SousLesBarres r;
    r.police = police;
    if (libelles.isEmpty()) return r;
    // 600 pixels and 12 labels give 50 each; the test below allows 52, of which 8 are the margin
    // added by _largeur_texte.
    const double par_barre = std::max(largeur, 1.0) / static_cast<double>(libelles.size());
    const auto en_travers = [&](const QStringList& l) {
        return std::all_of(l.cbegin(), l.cend(),
                           [&](const QString& t) { return _largeur_texte(police, t) <= par_barre + 2.0; });
    };
    if (en_travers(libelles)) {
        r.libelles = libelles;
        return r;
    }
    // Short forms stand in by position, so a list of another length is ignored.
    if (abreges.size() == libelles.size() && en_travers(abreges)) {
        r.libelles = abreges;
        return r;
    }
    r.angle = -90;
    // Upright, the line height must fit the bar's share of the width, so the font loses a point at
    // a time, down to 6.
    while (r.police.pointSizeF() > 6.0 && QFontMetricsF(r.police).height() + 2.0 > par_barre)
        r.police.setPointSizeF(std::max(6.0, r.police.pointSizeF() - 1.0));
    // Labels too long to stand upright lose the first word most of them share: "Mensualité oct.
    // 2026" reads "oct. 2026" under its bar, whose tooltip names it whole.
    const double place = std::max(40.0, hauteur / 3.0);
    QStringList debout = libelles;
    if (std::any_of(libelles.cbegin(), libelles.cend(),
                    [&](const QString& l) { return _largeur_texte(r.police, l) > place; })) {
        QHash<QString, int> premiers;
        for (const QString& l : libelles)
            if (l.contains(QLatin1Char(' '))) ++premiers[l.section(QLatin1Char(' '), 0, 0)];
        QString commun;
        int fois = 1;
        // QHash has no fixed order, so equal counts go to the alphabetically first word. fois
        // starts at 1, so a word must occur at least twice.
        for (auto it = premiers.cbegin(); it != premiers.cend(); ++it)
            if (it.value() > fois || (it.value() == fois && !commun.isEmpty() && it.key() < commun)) {
                commun = it.key();
                fois = it.value();
            }
        // The word must open at least half of the labels: 6 out of 12 pass, 5 do not.
        if (!commun.isEmpty() && fois * 2 >= libelles.size())
            for (QString& l : debout)
                if (l.startsWith(commun + QLatin1Char(' '))) l = l.mid(commun.size() + 1).trimmed();
    }
    r.libelles = _courts_en_pixels(debout, r.police, place);
    return r;
}

QBarCategoryAxis* _axe_categories(const QStringList& libelles, const theme::Theme& t) {
    const QStringList complets = distincts(libelles);
    auto* axe = new QBarCategoryAxis;
    // Above eight labels every second one is blanked; the full list stays in the property set
    // below.
    axe->append(_affiches(_un_sur(complets, complets.size() > 8 ? 2 : 1)));
    axe->setProperty("libelles", complets);
    axe->setLabelsBrush(theme::couleur(t.texte_faible));
    axe->setLabelsFont(_police(t, 8));
    axe->setGridLineVisible(false);
    axe->setLinePen(QPen(theme::couleur(t.bord)));
    axe->setTruncateLabels(false);
    return axe;
}

QValueAxis* _axe_valeurs(double maximum, const theme::Theme& t, bool entiers) {
    auto* axe = new QValueAxis;
    // The floor of 1 keeps the range from collapsing when all values are zero, and 18 % of
    // headroom is left above the tallest.
    axe->setRange(0.0, std::max(maximum, 1.0) * 1.18);
    axe->setLabelsBrush(theme::couleur(t.texte_faible));
    axe->setLabelsFont(_police(t, 8, true));
    QPen grille(theme::couleur(t.bord_faible));
    grille.setWidthF(0.6);
    axe->setGridLinePen(grille);
    axe->setLinePen(QPen(Qt::NoPen));
    axe->setLabelFormat(entiers || maximum >= 20.0 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    // Small counts get ticks one unit apart: a maximum of 3 asks for 5 ticks over 0 to 3.54, which
    // applyNiceNumbers turns into 0 to 4.
    axe->setTickCount(entiers && maximum < 4.0 ? static_cast<int>(std::floor(std::max(maximum, 0.0))) + 2 : 5);
    axe->applyNiceNumbers();
    return axe;
}

// Replaces the range, ticks and format set by _axe_valeurs, so it has to run after it. The unit is
// matched without its spaces, " %" as "%"; a unit absent from the table leaves the axis alone.
void _plafonner(QValueAxis* axe, const QString& unite, double minimum, double maximum) {
    if (!axe) return;
    QString cle = unite;
    cle.remove(QLatin1Char(' '));
    const auto trouve = PLAFONDS.constFind(cle);
    if (trouve == PLAFONDS.constEnd()) return;
    const Plafond& p = trouve.value();
    // Written as negations so that a NaN bound also leaves the axis as it was.
    if (!(minimum >= 0.0) || !(maximum <= p.plafond)) return;
    axe->setRange(0.0, p.plafond);
    axe->setTickCount(p.graduations.constFirst());
    axe->setLabelFormat(QStringLiteral("%.0f"));
    QVariantList graduations;
    for (int g : p.graduations) graduations << g;
    axe->setProperty("graduations", graduations);
}

}  // namespace graphiques
