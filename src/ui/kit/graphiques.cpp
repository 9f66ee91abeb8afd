/*
 * Turns raw chart data into display text and picks the drawing for a requested kind of chart. The
 * number formats and label helpers are pure functions: they share no state and may be called in
 * any order. The scale chosen for the bars uses the same thresholds as the short amounts, so axis
 * texts and drawn values switch to thousands or millions together. The bare chart supplies
 * background, margins, animation and title before series are added. At the end, the dispatcher
 * reduces the first bar series to pairs, hands the data to one factory and labels the resulting
 * view.
 */
#include "ui/kit/graphiques.h"

#include "ui/kit/theme.h"

#include <QChart>
#include <QLegend>
#include <QLocale>
#include <QSet>

#include <charconv>
#include <cmath>

namespace graphiques {

namespace {

// Digits grouped by three from the right with U+202F.
QString grouper(const QString& chiffres) {
    const QChar espace(0x202F);
    QString r;
    const qsizetype n = chiffres.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts what is left to the right: for "1234567", n is 7 and the separator goes in before
        // positions 1 and 4. The input must be digits only, as a sign or a decimal point would be
        // counted as a digit.
        if (i > 0 && (n - i) % 3 == 0) r += espace;
        r += chiffres.at(i);
    }
    return r;
}

// `x` in fixed notation with `decimales` decimals, the nearest to the stored double, an exact tie
// to the even digit; locale-free.
QString fixe(double x, int decimales) {
    // Room for the largest double, which has 309 digits before the point, with its sign and the
    // few decimals asked for here.
    char tampon[512];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, decimales);
    if (r.ec != std::errc()) return QStringLiteral("0");
    // `to_chars` writes no terminating zero, so the length comes from the end pointer.
    return QString::fromLatin1(tampon, r.ptr - tampon);
}

// A whole number, grouped, with its sign; zero never carries one.
QString entier_groupe(double entier) {
    // Negative zero compares equal to 0.0, so it leaves here without a minus sign.
    if (entier == 0.0) return QStringLiteral("0");
    // The sign is taken off before grouping and put back afterwards, because `grouper` counts
    // every character as a digit.
    const QString r = grouper(fixe(std::fabs(entier), 0));
    return entier < 0 ? QLatin1Char('-') + r : r;
}

// Trailing white space (any Unicode space) removed from code points.
void sans_blancs_finaux(std::vector<char32_t>& points) {
    while (!points.empty() && QChar::isSpace(points.back())) points.pop_back();
}

QString de_points(const std::vector<char32_t>& points) {
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

}  // namespace

// ---- Number formats and texts ----

QString montant_court(double valeur) {
    if (!std::isfinite(valeur)) return QStringLiteral("0");
    const double a = std::fabs(valeur);
    if (a >= 1000000.0) {
        // 8500000 gives "8.5", then "8,5 M"; 2000000 gives "2.0", whose decimal is dropped for "2
        // M".
        QString texte = fixe(valeur / 1000000.0, 1);
        if (texte.endsWith(QStringLiteral(".0")))
            texte.chop(2);
        else
            texte.replace(QLatin1Char('.'), QLatin1Char(','));
        return texte + QStringLiteral(" M");
    }
    if (a >= 10000.0) {
        QString texte = fixe(valeur / 1000.0, 0);
        if (texte == QLatin1String("-0")) texte = QStringLiteral("0");
        return texte + QStringLiteral(" k");
    }
    // Rounds to a whole number first, as `entier_groupe` expects; with the default rounding mode a
    // tie goes to the even number, so 2.5 is written "2". A value of -0.4 becomes negative zero
    // and is written "0".
    return entier_groupe(std::nearbyint(valeur));
}

QString montant_long(double valeur) {
    if (!std::isfinite(valeur)) return QStringLiteral("0");
    if (valeur == std::trunc(valeur)) return entier_groupe(valeur);
    // Two decimals guarantee a point to split at: 1234.5 becomes "1234.50", and only the "1234"
    // before the point is grouped.
    const QString texte = fixe(std::fabs(valeur), 2);
    const qsizetype point = texte.indexOf(QLatin1Char('.'));
    const QString r = grouper(texte.left(point)) + QLatin1Char(',') + texte.mid(point + 1);
    return valeur < 0 ? QLatin1Char('-') + r : r;
}

QString _echappe(const QString& texte) {
    QString r = texte;
    // The ampersand goes first; replaced later, it would also alter the ampersands of the
    // references written for < and >.
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    r.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return r;
}

QString _desechappe(const QString& texte) {
    QString r = texte;
    r.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    r.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    r.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    r.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // The ampersand comes last, so that "&amp;lt;" gives back the typed "&lt;" and is not decoded
    // a second time into "<".
    r.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return r;
}

QStringList _affiches(const QStringList& libelles) {
    QStringList r;
    r.reserve(libelles.size());
    for (const QString& l : libelles) r << _echappe(l);
    return r;
}

QStringList _courts(const QStringList& libelles, int taille) {
    // At least 1, so that `taille` - 1 below is never negative; at 1, a longer label is reduced to
    // the ellipsis alone.
    taille = std::max(1, taille);
    QStringList r;
    // Holds the labels already given out. Of three labels with the same cut text, the second gets
    // one trailing space and the third two; a Qt category axis does not accept duplicates.
    QSet<QString> donnes;
    for (const QString& l : libelles) {
        // Cutting by code points keeps a character stored as two UTF-16 units from being split in
        // half.
        const QList<uint> tous = l.toUcs4();
        QString court = l;
        if (tous.size() > taille) {
            std::vector<char32_t> points(tous.begin(), tous.begin() + (taille - 1));
            sans_blancs_finaux(points);
            court = de_points(points) + QChar(0x2026);
        }
        while (donnes.contains(court)) court += QLatin1Char(' ');
        donnes.insert(court);
        r << court;
    }
    return r;
}

QStringList _bornes_basses(const QStringList& libelles) {
    QStringList r;
    QSet<QString> vues;
    for (const QString& l : libelles) {
        const qsizetype tiret = l.indexOf(QChar(0x2013));
        // All or nothing: a single label without a usable lower bound empties the whole result, so
        // bounds and full labels are never mixed.
        if (tiret < 0) return {};
        const QString bas = l.left(tiret).trimmed();
        if (bas.isEmpty()) return {};
        vues.insert(bas);
        r << bas;
    }
    // The set is smaller than the list when a bound repeats: "0–5" and "0–10" both give "0", so
    // the result is empty.
    if (vues.size() != r.size()) return {};
    return r;
}

QString _tsv(const QStringList& libelles, const std::vector<std::pair<QString, std::vector<double>>>& series_) {
    series::Donnees d;
    d.libelles = libelles;
    for (const auto& [nom, valeurs] : series_) d.barres.push_back(series::Serie{nom, valeurs, {}});
    return d.tsv();
}

std::pair<double, QString> _echelle(const std::vector<double>& valeurs) {
    // Stays at zero for an empty list or one without finite values, which gives the scale 1.
    // Infinities and NaN are skipped so that they cannot set the scale; -12000 and 300 give 1000
    // and "k".
    double plus_grand = 0.0;
    for (double v : valeurs)
        if (std::isfinite(v)) plus_grand = std::max(plus_grand, std::fabs(v));
    if (plus_grand >= 1000000.0) return {1000000.0, QStringLiteral("M")};
    if (plus_grand >= 10000.0) return {1000.0, QStringLiteral("k")};
    return {1.0, QString()};
}

// Takes the suffixes `_echelle` returns. The unit is appended directly, so any space before it
// must already be in `unite`.
QString titre_d_echelle(const QString& suffixe, const QString& unite) {
    if (suffixe == QLatin1String("M")) return QStringLiteral("en millions") + unite;
    if (suffixe == QLatin1String("k")) return QStringLiteral("en milliers") + unite;
    return QString();
}

// ---- Frame ----

QFont _police(const theme::Theme& t, int taille, bool chiffre) {
    QFont f;
    f.setFamilies(theme::familles(chiffre ? t.police_chiffre : t.police));
    f.setPointSize(taille);
    return f;
}

QChart* _graphique(const QString& titre, const theme::Theme& t) {
    // Created without a parent: the caller owns it until a chart view takes it over.
    auto* chart = new QChart;
    chart->setBackgroundBrush(theme::couleur(t.fond_2));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(10, 4, 22, 4));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(350);
    // The numbers QtCharts writes itself (the value axis) in French: decimal comma, grouped digits.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::French, QLocale::France));
    chart->legend()->hide();
    if (!titre.isEmpty()) {
        chart->setTitle(_echappe(titre));
        chart->setTitleBrush(theme::couleur(t.texte));
        chart->setTitleFont(_police(t, 10));
    }
    return chart;
}

// ---- Dispatcher ----

Toile* dessiner(const QString& genre, const QStringList& libelles, const std::vector<series::Serie>& barres_,
                const std::vector<series::Serie>& courbes, const QString& titre, const QString& unite,
                const theme::Theme* theme_, const QStringList& tons) {
    // The single-series drawings read the first bar series as (label, value) pairs, as far as both
    // the labels and the values go, in its tone.
    Serie couples;
    QString ton = QStringLiteral("accent");
    if (!barres_.empty()) {
        const series::Serie& premiere = barres_.front();
        // Stops at the shorter list: five labels and three values give three pairs.
        const std::size_t n = std::min(static_cast<std::size_t>(libelles.size()), premiere.valeurs.size());
        for (std::size_t i = 0; i < n; ++i)
            couples.emplace_back(libelles.at(static_cast<qsizetype>(i)), premiere.valeurs[i]);
        if (!premiere.ton.isEmpty()) ton = premiere.ton;
    }
    const auto est = [&genre](const char* nom) { return genre == QLatin1String(nom); };
    // The order of the tests matters: a "disque" of more than four pairs is caught before the
    // ring, and "barres" with curves falls through to the last branch.
    Toile* vue = nullptr;
    if (est("barres") && courbes.empty())
        vue = barres(couples, titre, theme_, HAUTEUR, unite, 0.7, ton);
    else if (est("histogramme"))
        vue = histogramme(couples, titre, theme_, unite, ton);
    else if (est("repartition") || (est("disque") && couples.size() > 4) || est("tranches"))
        vue = repartition(couples, titre, theme_, unite, false, ton);
    else if (est("disque"))
        vue = disque(couples, titre, theme_, unite, tons);
    else if (est("empile"))
        vue = barres_et_courbes(libelles, barres_, courbes, titre, theme_, unite, HAUTEUR, true);
    else if (est("empile_couche"))
        vue = barres_empilees(libelles, barres_, titre, theme_, unite, true);
    else if (est("groupees_couche"))
        vue = barres_empilees(libelles, barres_, titre, theme_, unite, true, false);
    else if (est("courbe"))
        vue = courbe(libelles, courbes.empty() ? barres_ : courbes, titre, theme_, unite, true);
    else
        vue = barres_et_courbes(libelles, barres_, courbes, titre, theme_, unite);
    // What the screens holding the chart read back: its title and the kind asked for.
    vue->setProperty("titre", titre);
    // The kind asked for, not the form drawn: a "disque" of five parts shown as lying bars still
    // reads "disque".
    vue->setProperty("genre", genre);
    return vue;
}

}  // namespace graphiques
