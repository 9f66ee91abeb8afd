/*
 * Turns raw JSON values into the text, tone and flags of table cells, and gives tables their look,
 * their cell painting and their column widths. The path starts at cellule_pour, which picks a
 * reading from the column key, the field type and the value; poser_cellule stores the result in
 * item roles that PeintreDeCellules and the width measurements read back. habiller sets the
 * columns, installs the painter and attaches an Ajusteur, which reruns ajuster after model
 * changes, resizes and shows. These parts share state through dynamic properties on the table: a
 * fit in progress, a width set by hand, the columns with tight badges. Columns must exist before
 * dresser runs.
 */
#include "ui/kit/tableau.h"

#include "socle/texte.h"
#include "socle/valeurs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTime>
#include <QTimeZone>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

Q_LOGGING_CATEGORY(journal_tableau, "mirevo_bureau.tableau")

namespace tableau {

// ton_du_libelle lowercases a label and compares it whole with these entries, so each entry must
// be lowercase and both genders need their own. Whole comparison is what keeps "non justifiée"
// (erreur) apart from "justifiée" (ok), and "non rendu" (alerte) apart from "rendu".
const std::vector<TonDeLibelles> TONS_PAR_LIBELLE = {
    {QStringLiteral("ok"),
     {QStringLiteral("payé"), QStringLiteral("payée"), QStringLiteral("validé"), QStringLiteral("validée"),
      QStringLiteral("accepté"), QStringLiteral("acceptée"), QStringLiteral("justifiée"), QStringLiteral("à jour"),
      QStringLiteral("terminé"), QStringLiteral("terminée"), QStringLiteral("rendu"), QStringLiteral("rendue"),
      QStringLiteral("actif"), QStringLiteral("active"), QStringLiteral("ouverte"), QStringLiteral("ouvert")}},
    {QStringLiteral("alerte"),
     {QStringLiteral("en attente"), QStringLiteral("partiel"), QStringLiteral("partielle"), QStringLiteral("brouillon"),
      QStringLiteral("en cours"), QStringLiteral("en retard"), QStringLiteral("impayé"), QStringLiteral("impayée"),
      QStringLiteral("non rendu"), QStringLiteral("à traiter")}},
    {QStringLiteral("erreur"),
     {QStringLiteral("refusé"), QStringLiteral("refusée"), QStringLiteral("annulé"), QStringLiteral("annulée"),
      QStringLiteral("remboursé"), QStringLiteral("remboursée"), QStringLiteral("rejeté"), QStringLiteral("rejetée"),
      QStringLiteral("non justifiée"), QStringLiteral("verrouillée"), QStringLiteral("verrouillé"),
      QStringLiteral("clôturée"), QStringLiteral("clôturé"), QStringLiteral("exclu"), QStringLiteral("radié")}},
};

// Keys compared whole: a year in column "annee" reads 2024, not 2 024. Longer keys are caught by
// the suffix list below, so "date_annee" matches there through "_annee".
const QStringList CLES_SANS_MILLIERS = {
    QStringLiteral("annee"),     QStringLiteral("rang"),   QStringLiteral("jour"),      QStringLiteral("code"),
    QStringLiteral("matricule"), QStringLiteral("numero"), QStringLiteral("trimestre"), QStringLiteral("ordre"),
    QStringLiteral("semaine"),   QStringLiteral("mois"),   QStringLiteral("reference"),
};
const QStringList SUFFIXES_SANS_MILLIERS = {
    QStringLiteral("_annee"), QStringLiteral("_mois"),   QStringLiteral("_rang"),
    QStringLiteral("_ordre"), QStringLiteral("_numero"), QStringLiteral("_matricule"),
};
// Roots of keys whose column counts as numeric whatever the value's JSON type. colonne_numerique
// accepts a key that begins with a root or ends with "_" plus the root, so "taux_horaire" and
// "classe_moyenne" both match.
const QStringList CLES_DECIMALES = {
    QStringLiteral("moyenne"), QStringLiteral("note"), QStringLiteral("bareme"), QStringLiteral("valeur"),
    QStringLiteral("coef"),    QStringLiteral("taux"), QStringLiteral("heures"), QStringLiteral("credits"),
};

namespace {

// --- Reading numbers ---

bool chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The standard decimal writing of a number: optional sign, digits with an optional point and
// fraction (at least one digit), optional exponent. ASCII digits only; no infinity, no
// not-a-number, no underscores.
bool ecriture_decimale(const QString& t) {
    // One index walks the text from left to right and each part moves it on; the text is accepted
    // only if the walk ends exactly at the end. "1.", ".5" and "-2e3" pass, while ".", "1e" and "1
    // 2" fail.
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    // Counts digits on both sides of the point together, so either side may be empty but not both.
    qsizetype chiffres = 0;
    while (i < n && chiffre(t[i])) ++i, ++chiffres;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && chiffre(t[i])) ++i, ++chiffres;
    }
    if (chiffres == 0) return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
        qsizetype exposant = 0;
        while (i < n && chiffre(t[i])) ++i, ++exposant;
        // An "e" with no digit after it makes the whole text no number, rather than a number
        // followed by a stray letter.
        if (exposant == 0) return false;
    }
    return i == n;
}

// A plain whole number written in a text: optional sign and digits only.
bool ecriture_entiere(const QString& t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    // Refuses the empty text and a lone sign, which the loop below would otherwise let through
    // without looking at a single digit.
    if (i == t.size()) return false;
    for (; i < t.size(); ++i) {
        if (!chiffre(t[i])) return false;
    }
    return true;
}

// A text read as a binary real; nullopt when it is not a number or lies out of range.
std::optional<double> lire_reel(const QString& brut) {
    const QString t = valeurs::sans_blancs(brut);
    // The strict check comes first because std::from_chars accepts more than this grammar: it
    // would read "inf" and "nan", and would stop quietly at the first character it does not know.
    if (!ecriture_decimale(t)) return std::nullopt;
    std::string s = t.toStdString();
    // std::from_chars takes a leading minus but not a leading plus, so the plus accepted by
    // ecriture_decimale has to go.
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    double d = 0;
    const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // "1e999" is well formed yet lies outside the range of a double; from_chars reports it through
    // ec and the text is then treated as no number.
    if (ec != std::errc() || fin != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Digits grouped by three from the right, the groups separated by U+202F.
QString grouper(const QString& chiffres, bool milliers) {
    if (!milliers || chiffres.size() <= 3) return chiffres;
    QString sortie;
    sortie.reserve(chiffres.size() + chiffres.size() / 3);
    // Size of the incomplete group at the left. For "1234567" it is 1, so separators go before
    // positions 1 and 4, giving 1 234 567; for "123456" it is 0 and the i > 0 test prevents a
    // separator in front.
    const qsizetype tete = chiffres.size() % 3;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (i - tete) % 3 == 0) sortie += QChar(0x202F);
        sortie += chiffres[i];
    }
    return sortie;
}

// A whole number from its sign and digits (leading zeros dropped, no sign on zero).
QString ecrire_entier(bool negatif, QString chiffres, bool milliers) {
    // Stops one digit before the end so that "000" keeps a single "0", and "007" becomes "7". The
    // sign is decided only afterwards, once "-000" has been reduced to "0" and can be recognised
    // as zero.
    qsizetype debut = 0;
    while (debut + 1 < chiffres.size() && chiffres[debut] == QLatin1Char('0')) ++debut;
    chiffres = chiffres.mid(debut);
    if (chiffres == QLatin1String("0")) negatif = false;
    return (negatif ? QStringLiteral("-") : QString()) + grouper(chiffres, milliers);
}

QString ecrire_reel(double x, bool milliers) {
    // The largest finite double has 309 digits before the point in fixed notation, so 400
    // characters hold any finite value with its point and two decimals. Callers must pass finite
    // values.
    char tampon[400];
    if (x == std::trunc(x)) {
        // The magnitude is written without its sign and the sign goes separately to ecrire_entier,
        // which drops it on zero; negative zero therefore shows as "0".
        const auto r = std::to_chars(tampon, tampon + sizeof tampon, std::fabs(x), std::chars_format::fixed, 0);
        return ecrire_entier(std::signbit(x), QString::fromLatin1(tampon, r.ptr - tampon), milliers);
    }
    // Rounded on the exact binary value (0.125 -> 0.12), then written with its two places.
    const double arrondi = valeurs::arrondi_pair(x, 2);
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, std::fabs(arrondi), std::chars_format::fixed, 2);
    const QString texte = QString::fromLatin1(tampon, r.ptr - tampon);
    const qsizetype point = texte.indexOf(QLatin1Char('.'));
    // A value that rounds to zero shows no sign.
    const bool negatif = std::signbit(arrondi) && arrondi != 0.0;
    return (negatif ? QStringLiteral("-") : QString()) + grouper(texte.left(point), milliers) + QLatin1Char(',') +
           texte.mid(point + 1);
}

// The columns of marks and averages (a scale such as « note_sur » is neither): every figure with
// its two decimals, as the grade grid, the council and the report card write them (« 8,00 »).
bool cle_de_note(const QString& cle) {
    // Must come before the prefix tests: "note_sur" begins with "note_" and would otherwise be
    // taken for a mark.
    if (cle == QLatin1String("note_sur")) return false;
    return cle == QLatin1String("moyenne") || cle == QLatin1String("note") || cle == QLatin1String("valeur") ||
           cle.startsWith(QLatin1String("moyenne_")) || cle.endsWith(QLatin1String("_moyenne")) ||
           cle.startsWith(QLatin1String("note_")) || cle.endsWith(QLatin1String("_note"));
}

// A mark with exactly two places after a comma, rounded on the exact binary value.
QString ecrire_note(double x) {
    // Unlike ecrire_reel, whole values keep their decimals (8 gives "8,00") and thousands are not
    // grouped. As there, the sign is tested after rounding, so -0.004 gives "0,00".
    char tampon[400];
    const double arrondi = valeurs::arrondi_pair(x, 2);
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, std::fabs(arrondi), std::chars_format::fixed, 2);
    const bool negatif = std::signbit(arrondi) && arrondi != 0.0;
    return (negatif ? QStringLiteral("-") : QString()) +
           QString::fromLatin1(tampon, r.ptr - tampon).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Gives the display text of a number, or nullopt when the value is not one, which lets
// nombre_lisible fall back to the plain text. Integers keep to integer conversions throughout, so
// large values lose no digits on the way through a double.
std::optional<QString> nombre_de(const Json& v, bool milliers) {
    switch (v.type()) {
    case Json::value_t::number_integer: {
        const long long n = v.get<long long>();
        const std::string s = std::to_string(n);
        // The minus is skipped in the written text instead of negating n, because the smallest
        // long long has no positive counterpart.
        return ecrire_entier(n < 0, QString::fromLatin1(s.data() + (n < 0 ? 1 : 0)), milliers);
    }
    case Json::value_t::number_unsigned:
        return ecrire_entier(false, QString::fromStdString(std::to_string(v.get<unsigned long long>())), milliers);
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return ecrire_reel(d, milliers);
    }
    case Json::value_t::string: {
        const QString t = valeurs::sans_blancs(json::chaine(v));
        // Parsing comes before the whole-number branch and decides whether the string is a number
        // at all; the double it yields is used only when the text has a point or an exponent.
        // "1e3" thus ends as 1 000.
        const auto d = lire_reel(t);
        if (!d) return std::nullopt;
        // A whole number written as digits keeps every digit, beyond what a binary real holds.
        if (ecriture_entiere(t)) {
            const bool negatif = t.startsWith(QLatin1Char('-'));
            const bool signe = negatif || t.startsWith(QLatin1Char('+'));
            return ecrire_entier(negatif, t.mid(signe ? 1 : 0), milliers);
        }
        return ecrire_reel(*d, milliers);
    }
    default: return std::nullopt;
    }
}

// Accepts the same kinds of value as nombre_de, without building the text. cellule_pour asks this
// besides the column test, so a word such as "Absent" in a marks column stays text.
bool est_numerique(const Json& v) {
    switch (v.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return true;
    case Json::value_t::number_float: return std::isfinite(v.get<double>());
    case Json::value_t::string: return lire_reel(json::chaine(v)).has_value();
    default: return false;
    }
}

// A decimal number written as text: optional minus, digits, a point, digits, nothing else.
bool ecriture_a_virgule(const QString& brut) {
    // Narrower than ecriture_decimale on purpose of its use: it decides from the value alone that
    // a column is numeric. "12.50" passes; "12", ".5", "1." and "+1.5" do not, so a digit string
    // such as "0123" under an unknown key keeps its leading zero.
    const QString t = valeurs::sans_blancs(brut);
    qsizetype i = 0;
    if (i < t.size() && t[i] == QLatin1Char('-')) ++i;
    const qsizetype avant = i;
    while (i < t.size() && chiffre(t[i])) ++i;
    // avant marks where the digits must begin, so this refuses a missing whole part, a text that
    // ends before any point, and any other character in the point's place.
    if (i == avant || i == t.size() || t[i] != QLatin1Char('.')) return false;
    ++i;
    const qsizetype apres = i;
    while (i < t.size() && chiffre(t[i])) ++i;
    return i > apres && i == t.size();
}

// Tells whether the key names something that is counted in order or identifies, and so must be
// written without separators.
bool sans_milliers(const QString& cle) {
    if (CLES_SANS_MILLIERS.contains(cle)) return true;
    return std::any_of(SUFFIXES_SANS_MILLIERS.begin(), SUFFIXES_SANS_MILLIERS.end(),
                       [&](const QString& fin) { return cle.endsWith(fin); });
}

// --- Reading dates ---

// Digits at [debut, debut + n) read as a whole number; -1 when they are not all digits.
int nombre_a(const QString& t, qsizetype debut, qsizetype n) {
    // Checks the range before any character is read, so callers may ask beyond the end and simply
    // get -1. Signs are not digits, which means a valid result is never negative and -1 stays
    // unambiguous. Callers here ask for at most four digits, so the sum cannot overflow an int.
    if (debut < 0 || debut + n > t.size()) return -1;
    int valeur = 0;
    for (qsizetype i = debut; i < debut + n; ++i) {
        if (!chiffre(t[i])) return -1;
        valeur = valeur * 10 + (t[i].unicode() - '0');
    }
    return valeur;
}

// Reads only the first ten characters, YYYY-MM-DD, and ignores what follows; callers check the
// tail themselves. The calendar is checked too: "2024-02-30" gives nullopt.
std::optional<QDate> lire_jour(const QString& t) {
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-')) return std::nullopt;
    const int a = nombre_a(t, 0, 4);
    const int m = nombre_a(t, 5, 2);
    const int j = nombre_a(t, 8, 2);
    // Year 0 is refused here because Qt's calendar has no such year; month or day 0 gets through
    // this test and is refused by isValid below.
    if (a < 1 || m < 0 || j < 0) return std::nullopt;
    const QDate jour(a, m, j);
    if (!jour.isValid()) return std::nullopt;
    return jour;
}

// A clock time from `i`: HH:MM, optionally :SS and a fraction. Moves `i` past what it read.
std::optional<QTime> lire_heure(const QString& t, qsizetype& i) {
    const int h = nombre_a(t, i, 2);
    if (h < 0 || i + 2 >= t.size() || t[i + 2] != QLatin1Char(':')) return std::nullopt;
    const int m = nombre_a(t, i + 3, 2);
    if (m < 0) return std::nullopt;
    // The index moves only after hour and minute are read. A failure further on can leave it
    // moved, so callers must drop it when the result is nullopt.
    i += 5;
    int s = 0;
    int ms = 0;
    if (i < t.size() && t[i] == QLatin1Char(':')) {
        s = nombre_a(t, i + 1, 2);
        if (s < 0) return std::nullopt;
        i += 3;
        if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
            ++i;
            const qsizetype debut = i;
            while (i < t.size() && chiffre(t[i])) ++i;
            if (i == debut) return std::nullopt;
            // Keeps milliseconds only: the first three digits are padded on the right, so ".5"
            // gives 500 and ".123456" gives 123. The loop above has already stepped over every
            // fraction digit, so the offset that follows is found at the right place.
            ms = nombre_a(QString(t.mid(debut, 3)).leftJustified(3, QLatin1Char('0')), 0, 3);
        }
    }
    // Two digits alone do not make a clock time: 24:00 or 12:75 reach this point and are refused
    // by isValid.
    const QTime heure(h, m, s, ms);
    if (!heure.isValid()) return std::nullopt;
    return heure;
}

// An offset from `i` to the end: +HH, +HHMM, +HH:MM or +HH:MM:SS (or with "-"), below a day.
std::optional<int> lire_decalage(const QString& t, qsizetype i) {
    if (i >= t.size() || (t[i] != QLatin1Char('+') && t[i] != QLatin1Char('-'))) return std::nullopt;
    const int signe = t[i] == QLatin1Char('-') ? -1 : 1;
    const QString reste = t.mid(i + 1);
    // h starts at -1 so that a remainder whose length or colons fit none of the forms below falls
    // through to the range test and is refused.
    int h = -1, m = 0, s = 0;
    if (reste.size() == 2) {
        h = nombre_a(reste, 0, 2);
    } else if (reste.size() == 4) {
        h = nombre_a(reste, 0, 2);
        m = nombre_a(reste, 2, 2);
    } else if (reste.size() == 5 && reste[2] == QLatin1Char(':')) {
        h = nombre_a(reste, 0, 2);
        m = nombre_a(reste, 3, 2);
    } else if (reste.size() == 8 && reste[2] == QLatin1Char(':') && reste[5] == QLatin1Char(':')) {
        h = nombre_a(reste, 0, 2);
        m = nombre_a(reste, 3, 2);
        s = nombre_a(reste, 6, 2);
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    // Signed seconds east of UTC: "+0530" gives 5 * 3600 + 30 * 60 = 19800. "Z" is not accepted,
    // so date_lisible rewrites it as "+00:00" first.
    return signe * (h * 3600 + m * 60 + s);
}

// An instant: a date, "T" or a space, a clock time and an offset; in the local time zone.
std::optional<QDateTime> lire_instant(const QString& t) {
    const auto jour = lire_jour(t);
    if (!jour || t.size() < 11 || (t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' '))) return std::nullopt;
    // Position 10 holds the separator, so the clock time starts at 11; lire_heure then leaves the
    // index on the first character of the offset.
    qsizetype i = 11;
    const auto heure = lire_heure(t, i);
    if (!heure) return std::nullopt;
    const auto decalage = lire_decalage(t, i);
    if (!decalage) return std::nullopt;
    // UTC is the written time minus its offset: 23:30 at -02:00 adds 7200 seconds and becomes
    // 01:30 of the next day. The date and the time must travel together for that carry to be
    // right.
    const QDateTime utc = QDateTime(*jour, *heure, QTimeZone::utc()).addSecs(-*decalage);
    const QDateTime local = utc.toLocalTime();
    // Conversion can cross the edge of year 1 or 9999, which the four-digit year written by
    // date_lisible could not hold.
    if (!local.isValid() || local.date().year() < 1 || local.date().year() > 9999) return std::nullopt;
    return local;
}

// A value that reads as a real date: a valid calendar day, alone or followed by "T" or a space
// and a clock time with an optional offset or "Z".
bool se_lit_comme_une_date(const QString& t) {
    if (!lire_jour(t)) return false;
    // lire_jour has looked at ten characters only. A longer text must continue with a time, so
    // "2024-01-1500" fails on the "0" at position 10 although it begins with a valid day.
    if (t.size() == 10) return true;
    if (t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' ')) return false;
    qsizetype i = 11;
    if (!lire_heure(t, i)) return false;
    if (i == t.size()) return true;
    if (t[i] == QLatin1Char('Z') && i + 1 == t.size()) return true;
    return lire_decalage(t, i).has_value();
}

// What rule 5 of the cell reader looks for in a value: four digits, "-", two, "-".
bool a_la_forme_d_une_date(const QString& t) {
    return t.size() >= 10 && nombre_a(t, 0, 4) >= 0 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-');
}

// --- Reading cells ---

bool cle_de_photo(const QString& cle, const QString& type_champ) {
    // The field type or the key alone is enough to make the column a picture column; cellule_pour
    // and colonne_d_image both rely on this one test.
    return type_champ == QLatin1String("photo") || cle == QLatin1String("photo") || cle == QLatin1String("logo") ||
           cle == QLatin1String("favicon");
}

bool cle_d_etat(const QString& cle) {
    return cle == QLatin1String("statut_libelle") || cle == QLatin1String("statut") ||
           cle.endsWith(QLatin1String("_statut_libelle"));
}

bool cle_de_code(const QString& cle) {
    // Built once on the first call and reused, since this test runs for each cell that gets past
    // the earlier branches of cellule_pour.
    static const QSet<QString> cles = {QStringLiteral("matricule"), QStringLiteral("numero_recu"),
                                       QStringLiteral("numero"), QStringLiteral("reference"), QStringLiteral("code")};
    return cles.contains(cle) || cle.endsWith(QLatin1String("_matricule")) || cle.endsWith(QLatin1String("_numero")) ||
           cle.endsWith(QLatin1String("_code"));
}

bool cle_de_telephone(const QString& cle) { return cle.contains(QLatin1String("telephone")); }

// Decides by field type, then by key, then by the value itself. A true result says what the column
// is for, not that this value can be read as a number; cellule_pour checks that separately with
// est_numerique.
bool colonne_numerique(const QString& cle, const Json& valeur, const QString& type_champ) {
    if (type_champ == QLatin1String("entier") || type_champ == QLatin1String("decimal")) return true;
    for (const QString& racine : CLES_DECIMALES) {
        if (cle.startsWith(racine) || cle.endsWith(QLatin1Char('_') + racine)) return true;
    }
    static const QStringList debuts = {
        QStringLiteral("montant"),  QStringLiteral("total"),      QStringLiteral("reste"), QStringLiteral("solde"),
        QStringLiteral("prix"),     QStringLiteral("tarif"),      QStringLiteral("frais"), QStringLiteral("capacite"),
        QStringLiteral("effectif"), QStringLiteral("coefficient")};
    for (const QString& debut : debuts) {
        if (cle.startsWith(debut)) return true;
    }
    if (valeur.is_number()) return true;
    return valeur.is_string() && ecriture_a_virgule(json::chaine(valeur));
}

// Null and the empty string do not arrive here, since cellule_pour returns an empty cell for them
// first. Numbers are true when not zero, lists and maps when not empty, and a remaining string
// counts as true.
bool vrai_pour_un_booleen(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_array() || v.is_object()) return !v.empty();
    return true;
}

// --- Table helpers ---

bool a_une_decoration(const QVariant& decoration) {
    // A valid variant can still hold an empty icon, pixmap or image, hence the checks by type
    // below. Without them a row whose picture is empty would count as illustrated and lose its
    // initials.
    if (!decoration.isValid() || decoration.isNull()) return false;
    if (decoration.typeId() == QMetaType::QIcon) return !decoration.value<QIcon>().isNull();
    if (decoration.typeId() == QMetaType::QPixmap) return !decoration.value<QPixmap>().isNull();
    if (decoration.typeId() == QMetaType::QImage) return !decoration.value<QImage>().isNull();
    return true;
}

// Reads back the list that ajuster stores on the table. The painter and the tooltip both go
// through here, so they agree on which badges are drawn tight. A null object or an unset property
// gives an empty list.
QList<int> colonnes_serrees(const QObject* tableau) {
    if (!tableau) return {};
    const QVariant v = tableau->property(PROPRIETE_PASTILLES_SERREES);
    if (!v.isValid()) return {};
    if (v.canConvert<QList<int>>()) return v.value<QList<int>>();
    QList<int> sortie;
    for (const QVariant& x : v.toList()) sortie << x.toInt();
    return sortie;
}

int lignes_de(const QTableView* t) { return t->model() ? t->model()->rowCount() : 0; }
int colonnes_de(const QTableView* t) { return t->model() ? t->model()->columnCount() : 0; }

// Caps the cost of measuring a long table: only the first LIGNES_MESUREES rows influence the
// widths, so wider content further down may be cut.
int lignes_mesurees(const QTableView* t) { return std::min(lignes_de(t), LIGNES_MESUREES); }

// Gives the width below which a column would harm what its cells hold: a declared width, a text to
// be kept whole, or a badge without its dot. Plain text sets no floor, as it can be elided.
int largeur_des_widgets(QTableView* t, int colonne) {
    const QFont police = widgets::police_pastille(t->font());
    int plancher = 0;
    const bool serrable = t->property(PROPRIETE_ENTETES_SERRABLES).toBool();
    for (int rang = 0; rang < lignes_mesurees(t); ++rang) {
        const QModelIndex i = t->model()->index(rang, colonne);
        const int declaree = i.data(ROLE_LARGEUR).toInt();
        // Tables that allow tight headers also give up the guarantee of whole dates and telephone
        // numbers, so that they can shrink further.
        if (!serrable) plancher = std::max(plancher, i.data(ROLE_ENTIERE).toInt());
        const QString texte = i.data(Qt::DisplayRole).toString();
        if (declaree != 0) {
            plancher = std::max(plancher, declaree);
        } else if (!i.data(ROLE_TON).toString().isEmpty() && !texte.isEmpty()) {
            // Mirrors galet_dans, which keeps MARGE_SERREE on each side: at exactly this width the
            // longest badge loses its dot but none of its letters.
            plancher = std::max(plancher, widgets::largeur_pastille(texte, police, false) + 2 * MARGE_SERREE);
        }
    }
    return plancher;
}

// Measures with the same call as largeur_du_contenu, so ajuster can compare the result with the
// width it finally gave. Returns 0 for a column without badges among the measured rows.
int pastille_la_plus_large(QTableView* t, int colonne) {
    const QFont police = widgets::police_pastille(t->font());
    int large = 0;
    for (int rang = 0; rang < lignes_mesurees(t); ++rang) {
        const QModelIndex i = t->model()->index(rang, colonne);
        const QString texte = i.data(Qt::DisplayRole).toString();
        if (i.data(ROLE_TON).toString().isEmpty() || texte.isEmpty()) continue;
        large = std::max(large, widgets::largeur_pastille(texte, police));
    }
    return large;
}

// Estimates the height of the rows from the default section size and lets largeur_utile foresee a
// vertical scroll bar that has not appeared yet. Without that, the columns would fill the viewport
// and overflow once the bar takes its place.
int largeur_disponible(QTableView* t) {
    const int lignes = lignes_de(t) * t->verticalHeader()->defaultSectionSize();
    const int utile = t->height() - t->horizontalHeader()->height();
    return largeur_utile(t->viewport()->width(), lignes, utile, t->verticalScrollBar()->isVisible(),
                         t->verticalScrollBar()->sizeHint().width());
}

// The table behind a guard, or null once it is gone or being destroyed: its own destructor
// deletes its model, whose last signals still reach the fitting.
QTableView* vivant(const QPointer<QObject>& garde) { return qobject_cast<QTableView*>(garde.data()); }

// Whether the mouse button went down on the header itself, and is still down: a section resized
// then is resized by hand. A press elsewhere (the panel's row that opened the screen) is not.
class PressionSurLEntete : public QObject {
public:
    using QObject::QObject;
    // Only watches: it returns false so the header still gets the event and can carry out its own
    // drag or sort.
    bool eventFilter(QObject*, QEvent* evenement) override {
        if (evenement->type() == QEvent::MouseButtonPress) presse = true;
        if (evenement->type() == QEvent::MouseButtonRelease) presse = false;
        return false;
    }
    bool presse = false;
};

// Decides whether a section change came from the user's hand and, if so, sets the property that
// makes Ajusteur leave the widths alone from then on.
void sur_reglage(QTableView* t, int colonne) {
    if (!t) return;
    // ajuster resizes sections itself and triggers the same signal; its flag keeps those changes
    // from being taken for manual ones.
    if (t->property(PROPRIETE_AJUSTEMENT).toBool()) return;
    // Sections in Stretch or ResizeToContents mode are resized by the header, not by a drag, so
    // their changes say nothing about the user.
    if (t->horizontalHeader()->sectionResizeMode(colonne) != QHeaderView::Interactive) return;
    const auto* pression =
        t->horizontalHeader()->viewport()->findChild<PressionSurLEntete*>(QString(), Qt::FindDirectChildrenOnly);
    // Both tests are needed: the button state tells that the press is still going on, the filter's
    // flag that it began on this header.
    if (QApplication::mouseButtons().testFlag(Qt::LeftButton) && pression && pression->presse)
        t->setProperty(PROPRIETE_REGLE_A_LA_MAIN, true);
}

}  // namespace

bool colonne_d_image(const QString& cle, const QString& type_champ) { return cle_de_photo(cle, type_champ); }

// --- Readers ---

QString ton_du_libelle(const QString& libelle) {
    const QString cle = texte::minuscules(valeurs::sans_blancs(libelle));
    // The first group that holds the label wins, so a label listed in two groups would take the
    // tone of the earlier one. An unknown label is "neutre".
    for (const TonDeLibelles& groupe : TONS_PAR_LIBELLE) {
        if (groupe.libelles.contains(cle)) return groupe.ton;
    }
    return QStringLiteral("neutre");
}

// A value that is no number is not an error: it is shown as its plain text, so the call can be
// made on any JSON value.
QString nombre_lisible(const Json& valeur, bool milliers) {
    if (auto texte = nombre_de(valeur, milliers)) return *texte;
    return valeurs::texte(valeur);
}

QString nombre_lisible(double valeur, bool milliers) {
    // Infinity and not-a-number are kept away from ecrire_reel, whose std::to_chars output would
    // otherwise be handled as digits.
    if (!std::isfinite(valeur)) return valeurs::texte(Json(valeur));
    return ecrire_reel(valeur, milliers);
}

QString nombre_lisible(const QString& valeur, bool milliers) { return nombre_lisible(json::depuis(valeur), milliers); }

QString date_lisible(const Json& valeur) { return date_lisible(valeurs::texte(valeur)); }

QString date_lisible(const QString& valeur) {
    QString t = valeur;
    // Only a full time with seconds and a zone is converted to local time; "2024-05-01T10:00:00Z",
    // at 20 characters, is the shortest such form. Searching from position 19 keeps the dashes of
    // the date from being taken for a negative offset. When lire_instant refuses the text, t stays
    // as received.
    if (t.size() > 19 && (t[10] == QLatin1Char('T') || t[10] == QLatin1Char(' ')) &&
        (t.endsWith(QLatin1Char('Z')) || t.indexOf(QLatin1Char('+'), 19) >= 0 ||
         t.indexOf(QLatin1Char('-'), 19) >= 0)) {
        QString instant = t;
        instant.replace(QLatin1Char('Z'), QLatin1String("+00:00"));
        if (const auto local = lire_instant(instant)) {
            const QDate j = local->date();
            const QTime h = local->time();
            // Rebuilt in the ISO shape so that the rearrangement below serves converted and
            // unconverted values alike.
            t = QStringLiteral("%1-%2-%3T%4:%5")
                    .arg(j.year(), 4, 10, QLatin1Char('0'))
                    .arg(j.month(), 2, 10, QLatin1Char('0'))
                    .arg(j.day(), 2, 10, QLatin1Char('0'))
                    .arg(h.hour(), 2, 10, QLatin1Char('0'))
                    .arg(h.minute(), 2, 10, QLatin1Char('0'));
        }
    }
    // Moves pieces of text without a calendar check: "2024-05-01T10:30" gives 01/05/2024 10:30. A
    // time with no zone is shown as written, seconds are dropped, and a text of another shape
    // comes back unchanged.
    if (t.size() >= 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-')) {
        QString sortie = t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.left(4);
        if (t.size() >= 16 && (t[10] == QLatin1Char('T') || t[10] == QLatin1Char(' ')))
            sortie += QLatin1Char(' ') + t.mid(11, 5);
        return sortie;
    }
    return t;
}

QString initiales_de(const QString& nom) {
    const QStringList mots = valeurs::mots(nom);
    // Names that begin with a digit, such as those of school classes, keep the whole leading
    // number and add the start of the last word: "6ème A" gives 6A, "6ème" alone gives 6.
    if (!mots.isEmpty() && mots.front().front().isDigit()) {
        QString nombre;
        for (const QChar c : mots.front()) {
            if (!c.isDigit()) break;
            nombre += c;
        }
        return mots.size() > 1 ? nombre + valeurs::debut(mots.back(), 1).toUpper() : nombre;
    }
    QString lettres;
    // Other names take the start of their first two words. With no word at all the loop adds
    // nothing and the result is "?", so the result is never empty for cellule_pour.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, mots.size()); ++i) lettres += valeurs::debut(mots[i], 1);
    lettres = lettres.toUpper();
    return lettres.isEmpty() ? QStringLiteral("?") : lettres;
}

// The order of the tests is the rule here: the first that matches decides. Picture comes before
// empty, then boolean, state, date, code, telephone and number, with plain text last. Moving a
// test changes cells: a numeric "matricule" is a code, left-aligned and ungrouped, only because
// codes are tested before numbers.
Cellule cellule_pour(const QString& cle, const Json& valeur, const QString& type_champ, bool identifiante,
                     const QString& nom) {
    // A picture, before the empty value: a row without one still shows its initials.
    if (cle_de_photo(cle, type_champ)) {
        return Cellule{.fixe = true,
                       .image = valeurs::vide(valeur) ? QString() : valeurs::texte(valeur),
                       .initiales = initiales_de(nom)};
    }
    // Only null and the empty string count as empty. Zero and false go on, so an amount of 0 is
    // shown as "0" and false as "Non".
    if (valeur.is_null() || (valeur.is_string() && valeur.get_ref<const std::string&>().empty())) return Cellule{};
    if (valeur.is_boolean() || type_champ == QLatin1String("bool")) {
        return Cellule{vrai_pour_un_booleen(valeur) ? QStringLiteral("Oui") : QStringLiteral("Non")};
    }
    const QString texte = valeurs::texte(valeur);
    // The text is kept as written; only the tone is looked up, from the label itself. Even a date
    // or a number under such a key is drawn as a badge.
    if (cle_d_etat(cle)) return Cellule{.texte = texte, .ton = ton_du_libelle(texte)};
    // A text is rewritten as a date only when it reads as one: "2024-01-0001" is a code, not a day.
    if (type_champ == QLatin1String("date") || type_champ == QLatin1String("heure") ||
        (valeur.is_string() && a_la_forme_d_une_date(texte) && se_lit_comme_une_date(texte))) {
        return Cellule{.texte = date_lisible(valeur), .fixe = true};
    }
    if (cle_de_code(cle)) return Cellule{.texte = texte, .code = true, .fort = identifiante};
    // A telephone number keeps the width it needs: a number cut short is no number.
    if (cle_de_telephone(cle)) return Cellule{.texte = texte, .fort = identifiante, .fixe = true};
    // A list or a map is not a number, whatever its column: it is written as text.
    if (colonne_numerique(cle, valeur, type_champ) && est_numerique(valeur)) {
        // Marks get two decimals always: 8 under "moyenne" gives 8,00, whereas 8 under "montant"
        // gives 8. A magnitude of 1e15 or more leaves this branch and is written by nombre_lisible
        // below.
        if (cle_de_note(cle))
            if (const std::optional<double> d =
                    valeur.is_string() ? lire_reel(json::chaine(valeur)) : valeurs::reel(valeur);
                d && std::isfinite(*d) && std::fabs(*d) < 1e15)
                return Cellule{.texte = ecrire_note(*d), .nombre = true};
        return Cellule{.texte = nombre_lisible(valeur, !sans_milliers(cle)), .nombre = true};
    }
    return Cellule{.texte = texte, .fort = identifiante};
}

// --- Writing cells and dressing tables ---

namespace {

// What every dressed table shares, once its columns are there.
void dresser(QTableView* t, int colonnes, int etire) {
    // The arrows move between cells; Tab leaves the table for the next control.
    t->setTabKeyNavigation(false);
    // The theme's sheet draws the sections in this very font (it sets no size of its own): the
    // widths are measured, and the labels elided, with the font they are drawn in.
    QFont police_entete(t->font());
    // The header is 2.5 points smaller than the table but not below 7.5: 12 gives 9.5, 9 gives
    // 7.5. The floor also covers a font sized in pixels, for which Qt reports a point size of -1.
    police_entete.setPointSizeF(std::max(7.5, t->font().pointSizeF() - 2.5));
    police_entete.setWeight(QFont::DemiBold);
    police_entete.setLetterSpacing(QFont::PercentageSpacing, 109);
    t->horizontalHeader()->setFont(police_entete);

    t->verticalHeader()->setVisible(false);
    // largeur_disponible multiplies this default height by the row count to foresee the scroll
    // bar, so rows with heights of their own would throw that estimate off.
    t->verticalHeader()->setDefaultSectionSize(theme::Theme::actuel().ligne);
    t->setIconSize(QSize(26, 26));
    t->setAlternatingRowColors(true);
    t->setShowGrid(false);
    t->setWordWrap(false);
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Leftover width is shared out by ajuster; a last section that stretched by itself would work
    // against it.
    t->horizontalHeader()->setStretchLastSection(false);
    t->horizontalHeader()->setHighlightSections(false);
    // Provisional modes, in force until the first fit: ajuster then turns the visible columns to
    // Interactive and sets their widths itself.
    for (int c = 0; c < colonnes; ++c) {
        t->horizontalHeader()->setSectionResizeMode(c,
                                                    c == etire ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }

    // A second dressing retires the painter and the fitting of the first one.
    QAbstractItemDelegate* ancien = t->itemDelegate();
    // The view does not own its delegate, so the table is made its parent to free it in the end.
    t->setItemDelegate(new PeintreDeCellules(t));
    // Only a painter that belongs to this table is disposed of, as another delegate may serve
    // elsewhere. It goes through deleteLater so that it outlives any call still running in it.
    if (qobject_cast<PeintreDeCellules*>(ancien) && ancien->parent() == t) ancien->deleteLater();
    // Must run before the new Ajusteur is created below, or it would delete that one too. A
    // pending timer is a child of the old object and dies with it.
    for (Ajusteur* a : t->findChildren<Ajusteur*>(QString(), Qt::FindDirectChildrenOnly)) delete a;

    t->setProperty(PROPRIETE_ETIRE, etire);
    surveiller_les_reglages(t);
    new Ajusteur(t, etire);
}

QStringList en_capitales(const QStringList& colonnes) {
    QStringList etiquettes;
    for (const QString& c : colonnes) etiquettes << c.toUpper();
    return etiquettes;
}

}  // namespace

// The columns and labels come first: dresser sets a resize mode on each section, which has to
// exist. Labels are stored in capitals, so the widths are measured on the text actually shown.
void habiller(QTableWidget* t, const QStringList& colonnes, int etire) {
    t->setColumnCount(static_cast<int>(colonnes.size()));
    t->setHorizontalHeaderLabels(en_capitales(colonnes));
    dresser(t, static_cast<int>(colonnes.size()), etire);
}

void habiller(Vue* t, const QStringList& colonnes, int etire) {
    // Same order as for the widget table, except that the columns and the base font are handed to
    // the view's own model.
    t->modele()->poser_colonnes(en_capitales(colonnes));
    t->modele()->poser_police(t->font());
    dresser(t, static_cast<int>(colonnes.size()), etire);
}

void poser_cellule(QTableWidget* t, int rang, int colonne, const QString& valeur) {
    poser_cellule(t, rang, colonne, Cellule{valeur});
}

// Gathers the fonts and their metrics once so that filling many cells does not rebuild them each
// time. They are copies: a later change of the table's font or of the theme calls for a new
// object.
PolicesDesCellules::PolicesDesCellules(const QWidget* t)
    : base(t->font()),
      chiffres(t->font()),
      fort(t->font()),
      mesure_base(t->font()),
      mesure_fort(t->font()) {
    chiffres.setFamilies(theme::familles(theme::Theme::actuel().police_chiffre));
    chiffres.setStyleHint(QFont::Monospace);
    fort.setWeight(QFont::DemiBold);
    // QFontMetrics has no default constructor, so the member starts from the base font and is
    // replaced here, once fort has its weight.
    mesure_fort = QFontMetrics(fort);
}

void poser_cellule(QTableWidget* t, int rang, int colonne, const Cellule& c) {
    if (rang < 0 || colonne < 0 || rang >= t->rowCount() || colonne >= t->columnCount()) return;
    // Builds a fresh set of fonts for this single cell. A loop over many cells should make one
    // PolicesDesCellules and use the overload below.
    poser_cellule(t, rang, colonne, c, PolicesDesCellules(t));
}

void poser_cellule(QTableWidget* t, int rang, int colonne, const Cellule& c, const PolicesDesCellules& polices) {
    // Checked again because this overload is also called directly. A position outside the table is
    // ignored, and returning before the allocation leaves no item without an owner.
    if (rang < 0 || colonne < 0 || rang >= t->rowCount() || colonne >= t->columnCount()) return;
    auto* item = new QTableWidgetItem(c.texte);
    if (!c.ton.isEmpty()) item->setData(ROLE_TON, c.ton);
    // Marks the cell as fixed; largeur_du_contenu passes it on, and retrecir then takes width from
    // such a column only as a last resort.
    if (c.nombre || c.code || c.fixe) item->setData(ROLE_FIXE, true);
    if (c.nombre || c.code) {
        item->setFont(polices.chiffres);
        item->setTextAlignment((c.nombre ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    // Comes after the digit font and replaces it, so a cell that is both code and strong ends up
    // in the strong font while keeping its left alignment.
    if (c.fort) item->setFont(polices.fort);
    if (!c.image.isEmpty()) item->setData(ROLE_IMAGE, c.image);
    if (!c.initiales.isEmpty()) item->setData(ROLE_INITIALES, c.initiales);
    if (c.largeur != 0) item->setData(ROLE_LARGEUR, c.largeur);
    // A text that keeps its width and is neither a number, a code, a badge nor a picture (a date,
    // a telephone number) is never cut: its column keeps it whole.
    if (c.fixe && !c.nombre && !c.code && c.ton.isEmpty() && c.image.isEmpty() && c.largeur == 0 &&
        !c.texte.isEmpty()) {
        const QFontMetrics& mesure = c.fort ? polices.mesure_fort : polices.mesure_base;
        // Adds the same margin as largeur_du_contenu, so this floor equals the width that
        // measuring the same text gives. The metrics must match the font set above, or a bold
        // number would be given too little room.
        item->setData(ROLE_ENTIERE, mesure.horizontalAdvance(c.texte) + MARGE_COLONNE);
    }
    // The table takes ownership of the item and deletes the one it replaces.
    t->setItem(rang, colonne, item);
}

// Takes one row of cells as a model for the headers, so a title stands on the same side as its
// figures. Extra cells are ignored, as are columns without a header item.
void aligner_entete(QTableWidget* t, const std::vector<Cellule>& cellules) {
    for (std::size_t i = 0; i < cellules.size(); ++i) {
        if (i >= static_cast<std::size_t>(t->columnCount())) break;
        QTableWidgetItem* entete = t->horizontalHeaderItem(static_cast<int>(i));
        if (!entete) continue;
        entete->setTextAlignment((cellules[i].nombre ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

// --- Cell painter ---

Galet galet_dans(const QRect& cellule, const QString& texte, const QFont& police, bool serree) {
    const int w = cellule.width();
    const int l = cellule.left();
    const double haut = cellule.center().y() - widgets::HAUTEUR_PASTILLE / 2 + 1;
    const int place = w - 2 * MARGE_SERREE;
    const int entiere = widgets::largeur_pastille(texte, police, true);
    // First choice: the whole badge with its dot at the normal margin. A column marked tight skips
    // it even where this badge would fit, so that all badges in the column look alike.
    if (!serree && entiere + MARGE <= w)
        return {QRectF(l + MARGE, haut, entiere, widgets::HAUTEUR_PASTILLE), texte, true};
    QString montre = texte;
    int sans_point = widgets::largeur_pastille(texte, police, false);
    if (sans_point > place) {
        // The width of an empty badge is its padding; what remains of the room goes to the elided
        // text. The result is measured again because an elided text is usually a little narrower
        // than allowed.
        const int vide = widgets::largeur_pastille(QString(), police, false);
        montre = QFontMetrics(police).elidedText(texte, Qt::ElideRight, std::max(0, place - vide));
        sans_point = std::min(place, widgets::largeur_pastille(montre, police, false));
    }
    // The left inset gives way before the badge does: it is MARGE while there is room for it,
    // shrinks as the column narrows, and stops at MARGE_SERREE.
    const int retrait = std::max(MARGE_SERREE, std::min(MARGE, w - sans_point - MARGE_SERREE));
    return {QRectF(l + retrait, haut, std::max(0, sans_point), widgets::HAUTEUR_PASTILLE), montre, false};
}

PeintreDeCellules::PeintreDeCellules(QObject* parent) : QStyledItemDelegate(parent) {}

void PeintreDeCellules::paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Qt does not support exceptions passing through its event handling, so a failure is logged
    // here and costs one cell instead of the program.
    try {
        const QString ton = index.data(ROLE_TON).toString();
        const QString initiales = index.data(ROLE_INITIALES).toString();
        // Initials stand in only while the cell has no picture; once a non-empty decoration is
        // set, the later branches draw the cell as usual.
        if (!initiales.isEmpty() && !a_une_decoration(index.data(Qt::DecorationRole))) {
            peindre_avatar(peintre, option, index, initiales);
        } else if (ton.isEmpty()) {
            QStyledItemDelegate::paint(peintre, option, index);
        } else {
            peindre_badge(peintre, option, index, ton);
        }
    } catch (const std::exception& e) {
        qCWarning(journal_tableau) << "Cellule non peinte :" << e.what();
    }
}

bool PeintreDeCellules::helpEvent(QHelpEvent* evenement, QAbstractItemView* vue, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    // A cell with a tooltip of its own, and any request other than a tooltip, is left to the base
    // class.
    if (!evenement || !vue || evenement->type() != QEvent::ToolTip || !index.isValid() ||
        index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(evenement, vue, option, index);
    const QString texte = index.data(Qt::DisplayRole).toString();
    const QVariant police = index.data(Qt::FontRole);
    const QFont f = police.isValid() ? police.value<QFont>() : option.font;
    const bool badge = !index.data(ROLE_TON).toString().isEmpty();
    // Repeats the layout that peindre_badge uses, with the same font, rectangle and tight list,
    // and sees a cut when the text to draw differs from the full one. If the two calls drifted
    // apart, tooltips would no longer match what is shown.
    const bool coupe = badge ? galet_dans(option.rect, texte, widgets::police_pastille(f),
                                          colonnes_serrees(vue).contains(index.column()))
                                       .texte != texte
                             : texte_coupe(texte, f, option.rect.width());
    if (texte.isEmpty() || !coupe) {
        // Hides a tooltip left over from a neighbouring cell; returning true keeps the base class
        // from showing another.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(evenement->globalPos(), texte, vue->viewport(), option.rect);
    return true;
}

void PeintreDeCellules::peindre_badge(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index,
                                      const QString& ton) const {
    QStyleOptionViewItem options(option);
    initStyleOption(&options, index);
    const QString texte = options.text;
    // The style draws background, selection and focus from these options; with the text still in
    // them it would show under the badge. The text is copied just before for that reason.
    options.text.clear();
    QStyle* style = options.widget ? options.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &options, peintre, options.widget);
    const QFont police = widgets::police_pastille(options.font);
    const bool serree = colonnes_serrees(options.widget).contains(index.column());
    const Galet galet = galet_dans(option.rect, texte, police, serree);
    peintre->save();
    // Keeps a badge wider than a very narrow cell from spilling over its neighbours; save and
    // restore confine the clip to this cell.
    peintre->setClipRect(option.rect);
    widgets::peindre_pastille(*peintre, galet.cadre, galet.texte, ton, police, galet.point);
    peintre->restore();
}

void PeintreDeCellules::peindre_avatar(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index,
                                       const QString& initiales) const {
    QStyleOptionViewItem options(option);
    initStyleOption(&options, index);
    // Emptied so that the style paints only the cell's background and state, and the disc and
    // initials go on top.
    options.text.clear();
    QStyle* style = options.widget ? options.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &options, peintre, options.widget);
    const auto [encre, fond] = widgets::couleurs_du_ton(QStringLiteral("accent"));
    const QRect& cellule = option.rect;
    const QRect rond(cellule.left() + MARGE, cellule.center().y() - COTE_AVATAR / 2, COTE_AVATAR, COTE_AVATAR);
    peintre->save();
    peintre->setRenderHint(QPainter::Antialiasing, true);
    peintre->setPen(Qt::NoPen);
    peintre->setBrush(theme::couleur(fond));
    peintre->drawEllipse(rond);
    QFont police(options.font);
    // Initials are 1.5 points smaller than the cell's text but not below 7, which also covers
    // fonts sized in pixels.
    police.setPointSizeF(std::max(7.0, options.font.pointSizeF() - 1.5));
    police.setWeight(QFont::DemiBold);
    peintre->setFont(police);
    peintre->setPen(theme::couleur(encre));
    peintre->drawText(rond, Qt::AlignCenter, valeurs::debut(initiales, 2));
    peintre->restore();
}

// --- Column fitting: arithmetic ---

int colonne_etiree(int etire, const std::vector<bool>& cachees) {
    // Keeps the wanted column if it exists and is visible, otherwise takes the first visible one:
    // asking for 2 with only column 2 hidden gives 0. When all are hidden, or there are none, it
    // returns 0, so callers must still check the range.
    const int n = static_cast<int>(cachees.size());
    if (etire >= 0 && etire < n && !cachees[static_cast<std::size_t>(etire)]) return etire;
    for (int c = 0; c < n; ++c) {
        if (!cachees[static_cast<std::size_t>(c)]) return c;
    }
    return 0;
}

// Adds reste to the widths in proportion to their present size, the stretched column weighing
// POIDS_ETIRE times more. Hidden columns get nothing, nor do incompressible ones, apart from the
// stretched column, which takes part even when incompressible.
void repartir(std::vector<int>& largeurs, int reste, int etire, const std::vector<bool>& incompressibles,
              const std::vector<bool>& cachees) {
    const std::size_t n = largeurs.size();
    if (n == 0) return;
    const std::size_t e = etire >= 0 && static_cast<std::size_t>(etire) < n ? static_cast<std::size_t>(etire) : 0;
    std::vector<long long> poids(n, 0);
    long long somme = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const bool cachee = c < cachees.size() && cachees[c];
        const bool incompressible = c < incompressibles.size() && incompressibles[c];
        if (cachee || (incompressible && c != e)) continue;
        poids[c] = static_cast<long long>(largeurs[c]) * (c == e ? POIDS_ETIRE : 1);
        somme += poids[c];
    }
    // With no weight to share by, the division below would be by zero; the whole remainder goes to
    // the stretched column.
    if (somme <= 0) {
        largeurs[e] += reste;
        return;
    }
    int donne = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const int part =
            static_cast<int>(static_cast<double>(reste) * static_cast<double>(poids[c]) / static_cast<double>(somme));
        largeurs[c] += part;
        donne += part;
    }
    // Shares are cut down to whole pixels, so some are left over: 10 over three equal weights
    // gives 3 each, and the last pixel lands here. The widths then add up to exactly the available
    // space.
    largeurs[e] += reste - donne;
}

void retrecir(std::vector<int>& largeurs, const std::vector<int>& planchers, const std::vector<bool>& incompressibles,
              int disponible) {
    const std::size_t n = largeurs.size();
    const auto total = [&] {
        long long s = 0;
        for (int l : largeurs) s += l;
        return s;
    };
    // The first pass takes only from flexible columns; the second, reached if the table is still
    // too wide, also takes from the incompressible ones. Neither goes below the floors.
    for (int passe = 0; passe < 2; ++passe) {
        const bool retenir = passe == 0;
        for (int tour = 0; tour < 8; ++tour) {
            const long long exces = total() - disponible;
            std::vector<long long> cedables(n, 0);
            long long jeu = 0;
            for (std::size_t c = 0; c < n; ++c) {
                const bool incompressible = c < incompressibles.size() && incompressibles[c];
                if (retenir && incompressible) continue;
                const int plancher = c < planchers.size() ? planchers[c] : 0;
                // A column already at or under its floor yields 0. That also covers hidden
                // columns, whose width is 0 while ajuster computes a floor for them.
                cedables[c] = std::max(0, largeurs[c] - plancher);
                jeu += cedables[c];
            }
            if (exces <= 0 || jeu <= 0) break;
            for (std::size_t c = 0; c < n; ++c) {
                // Shares are rounded up so the excess is covered. With widths 200 and 100, floors
                // 100 and 50 and 240 available, the excess is 60 and the play 150: the shares are
                // 40 and 20, leaving 160 and 80. Rounding can take a few pixels too many, which
                // ajuster hands back.
                const long long part = (exces * cedables[c] + jeu - 1) / jeu;
                largeurs[c] -= static_cast<int>(std::min(cedables[c], part));
            }
        }
        if (total() <= disponible) break;
    }
}

int largeur_utile(int viewport, int hauteur_lignes, int hauteur_utile, bool barre_visible, int largeur_barre) {
    int largeur = viewport;
    // A visible bar is already left out of the viewport, so only a bar still to come is deducted:
    // a viewport of 800 with rows 1200 high in a space of 500 and a bar of 15 leaves 785.
    if (hauteur_lignes > hauteur_utile && !barre_visible) largeur -= largeur_barre;
    return std::max(0, largeur);
}

// --- Column fitting: on a table ---

std::pair<int, bool> largeur_du_contenu(QTableView* t, int colonne) {
    // Returns the width the column would like and whether it is fixed. The header text and the
    // measured rows compete for the maximum, and MARGE_COLONNE is added once, at the end.
    int largeur = 0;
    bool fixe = false;
    if (!t->model()) return {MARGE_COLONNE, false};
    if (const QString entete = t->model()->headerData(colonne, Qt::Horizontal).toString(); !entete.isEmpty())
        largeur = QFontMetrics(t->horizontalHeader()->font()).horizontalAdvance(entete);
    for (int rang = 0; rang < lignes_mesurees(t); ++rang) {
        const QModelIndex item = t->model()->index(rang, colonne);
        if (!item.isValid()) continue;
        const int declaree = item.data(ROLE_LARGEUR).toInt();
        if (declaree != 0) {
            fixe = true;
            // A declared width already includes its margins, so the margin is taken off here and
            // comes back with the final addition.
            largeur = std::max(largeur, declaree - MARGE_COLONNE);
        }
        const QString texte = item.data(Qt::DisplayRole).toString();
        if (texte.isEmpty()) {
            const bool vignette = (item.data(ROLE_FIXE).toBool() && a_une_decoration(item.data(Qt::DecorationRole))) ||
                                  !item.data(ROLE_IMAGE).toString().isEmpty() ||
                                  !item.data(ROLE_INITIALES).toString().isEmpty();
            // One picture or one set of initials settles the column: it is fixed at a thumbnail's
            // width, or wider if what was measured so far needs it, and the remaining rows are not
            // read.
            if (vignette) return {std::max(LARGEUR_VIGNETTE, largeur + 2 * MARGE), true};
            continue;
        }
        if (!item.data(ROLE_TON).toString().isEmpty()) {
            fixe = true;
            largeur = std::max(largeur, widgets::largeur_pastille(texte, widgets::police_pastille(t->font())));
            continue;
        }
        if (item.data(ROLE_FIXE).toBool()) fixe = true;
        const QVariant police = item.data(Qt::FontRole);
        // The font stored by poser_cellule counts here: digits and strong texts are wider or
        // narrower than the table's own font would suggest.
        const QFont f = police.isValid() ? police.value<QFont>() : t->font();
        largeur = std::max(largeur, QFontMetrics(f).horizontalAdvance(texte));
    }
    return {largeur + MARGE_COLONNE, fixe};
}

// helpEvent uses this for cells without a badge, to offer the full text only where it is not
// entirely visible.
bool texte_coupe(const QString& texte, const QFont& police, int largeur) {
    // The cell's own insets, as the style sheet draws them (its padding and the style's text margins).
    return QFontMetrics(police).horizontalAdvance(texte) > largeur - (MARGE_COLONNE - 6);
}

int largeur_de_l_entete(const QTableView* t, int colonne) {
    const QHeaderView* entete = t->horizontalHeader();
    const QString texte = t->model() ? t->model()->headerData(colonne, Qt::Horizontal).toString() : QString();
    if (texte.isEmpty()) return 0;
    int largeur = QFontMetrics(entete->font()).horizontalAdvance(texte) + MARGE_COLONNE;
    // The sort arrow takes room in the sorted column only, so a header's minimum width changes
    // when the sort moves to another column.
    if (entete->isSortIndicatorShown() && entete->sortIndicatorSection() == colonne) largeur += PLACE_DU_TRI;
    return largeur;
}

// Measures the visible columns, then either shares out the spare width or squeezes them down to
// their floors, writes the widths and records the tight badges. Returns the widths, 0 for hidden
// columns, or an empty list when there are no columns.
QList<int> ajuster(QTableView* t, int etire) {
    const int n = colonnes_de(t);
    if (n == 0) return {};
    // Raised before the first change to the header, so that sur_reglage ignores the section
    // signals this function causes.
    t->setProperty(PROPRIETE_AJUSTEMENT, true);
    struct Fin {
        QTableView* t;
        // Lowers the flag on every way out, an exception included; left raised, it would stop
        // manual resizing from ever being noticed.
        ~Fin() { t->setProperty(PROPRIETE_AJUSTEMENT, false); }
    } fin{t};
    QHeaderView* entete = t->horizontalHeader();
    std::vector<bool> cachees(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        cachees[static_cast<std::size_t>(c)] = t->isColumnHidden(c);
        // setColumnWidth has no lasting hold on a Stretch or ResizeToContents section, so the
        // columns must be Interactive before widths are set. It also lets the user drag them.
        if (!cachees[static_cast<std::size_t>(c)]) entete->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    std::vector<int> largeurs(static_cast<std::size_t>(n), 0);
    // Hidden columns keep these starting values, width 0 and incompressible, because the loop
    // skips them.
    std::vector<bool> incompressibles(static_cast<std::size_t>(n), true);
    for (int c = 0; c < n; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (cachees[i]) continue;
        const auto [mesure, fixe] = largeur_du_contenu(t, c);
        // The content is held between LARGEUR_MIN and LARGEUR_MAX, but the header is applied last
        // and may exceed the upper bound, so a long title is not cut by it.
        largeurs[i] = std::max(std::min(std::max(mesure, LARGEUR_MIN), LARGEUR_MAX), largeur_de_l_entete(t, c));
        incompressibles[i] = fixe;
    }
    // Resolved again on each fit, since the wanted column may have been hidden in the meantime.
    etire = colonne_etiree(etire, cachees);
    const int disponible = largeur_disponible(t);
    long long total = 0;
    for (int l : largeurs) total += l;
    if (total < disponible) {
        repartir(largeurs, static_cast<int>(disponible - total), etire, incompressibles, cachees);
    } else {
        std::vector<int> planchers(static_cast<std::size_t>(n));
        const bool serrables = t->property(PROPRIETE_ENTETES_SERRABLES).toBool();
        for (int c = 0; c < n; ++c) {
            // No column is narrower than its header: the table scrolls sideways before a header is cut.
            planchers[static_cast<std::size_t>(c)] =
                std::max({largeur_des_widgets(t, c), serrables ? 0 : largeur_de_l_entete(t, c),
                          c == etire ? 2 * LARGEUR_MIN : LARGEUR_MIN});
        }
        // Kept so that the squeeze can be undone below if it turns out not to avoid sideways
        // scrolling.
        const std::vector<int> mesurees = largeurs;
        retrecir(largeurs, planchers, incompressibles, disponible);
        // Shares taken rounded up can leave a few pixels unused: the stretched column takes them.
        long long apres = 0;
        for (int l : largeurs) apres += l;
        if (apres < disponible && etire >= 0 && etire < n)
            largeurs[static_cast<std::size_t>(etire)] += static_cast<int>(disponible - apres);
        // A table that scrolls sideways even at its floors gains nothing by cutting its cells:
        // every column keeps the width its content needs, within the bound. A table that keeps to
        // its place stays squeezed as far as its floors allow.
        const bool garde_sa_place = serrables || t->property(PROPRIETE_GARDE_SA_PLACE).toBool();
        if (apres > disponible && !garde_sa_place) largeurs = mesurees;
    }
    for (int c = 0; c < n; ++c) {
        if (!cachees[static_cast<std::size_t>(c)]) t->setColumnWidth(c, largeurs[static_cast<std::size_t>(c)]);
    }
    QList<int> serrees;
    // Done once the widths are final. If the widest badge does not fit with its margin, the whole
    // column is marked, and the painter drops the dot from each of its badges, not just from the
    // long ones.
    for (int c = 0; c < n; ++c) {
        if (cachees[static_cast<std::size_t>(c)]) continue;
        const int p = pastille_la_plus_large(t, c);
        if (p != 0 && p + MARGE > largeurs[static_cast<std::size_t>(c)]) serrees << c;
    }
    t->setProperty(PROPRIETE_PASTILLES_SERREES, QVariant::fromValue(serrees));
    return QList<int>(largeurs.begin(), largeurs.end());
}

void surveiller_les_reglages(QTableView* t) {
    // The header is a scroll area, so its mouse events reach the viewport and not the header
    // itself; a filter placed on the header would miss the presses.
    QWidget* entete = t->horizontalHeader()->viewport();
    // One filter per header is enough, so a second dressing finds the first one and keeps it. The
    // viewport is its parent and frees it.
    if (!entete->findChild<PressionSurLEntete*>(QString(), Qt::FindDirectChildrenOnly))
        entete->installEventFilter(new PressionSurLEntete(entete));
    // The guard is tested at each signal: while the table is being destroyed, the header can still
    // report section changes, and vivant then gives null.
    QPointer<QObject> garde(t);
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionResized, t,
                     [garde](int colonne, int, int) { sur_reglage(vivant(garde), colonne); });
}

// Lives as a child of the table it fits. It follows the model that is set at this moment, so the
// table needs its model before this object is built.
Ajusteur::Ajusteur(QTableView* t, int etire) : QObject(t), tableau_(t), etire_(etire), minuterie_(new QTimer(this)) {
    minuterie_->setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop. Filling a table row by row
    // sends many signals, and all of them end in a single fit.
    minuterie_->setInterval(0);
    connect(minuterie_, &QTimer::timeout, this, &Ajusteur::ajuster);
    if (QAbstractItemModel* modele = t->model()) suivre(modele);
    t->installEventFilter(this);
}

bool Ajusteur::eventFilter(QObject* objet, QEvent* evenement) {
    const bool taille_ou_apparition = evenement->type() == QEvent::Resize || evenement->type() == QEvent::Show;
    if (taille_ou_apparition && objet && objet == vivant(tableau_)) plus_tard();
    // The event goes on to the table, which still has to handle its own resize or show.
    return false;
}

void Ajusteur::suivre(QAbstractItemModel* modele) {
    connect(modele, &QAbstractItemModel::rowsInserted, this, &Ajusteur::plus_tard);
    connect(modele, &QAbstractItemModel::rowsRemoved, this, &Ajusteur::plus_tard);
    // New cell contents can need another width without any row being added, so edits count as much
    // as insertions.
    connect(modele, &QAbstractItemModel::dataChanged, this, &Ajusteur::plus_tard);
    connect(modele, &QAbstractItemModel::modelReset, this, &Ajusteur::plus_tard);
    connect(modele, &QAbstractItemModel::layoutChanged, this, &Ajusteur::plus_tard);
}

void Ajusteur::plus_tard() {
    QTableView* t = vivant(tableau_);
    // Once a column has been sized by hand, nothing is scheduled any more and the user's widths
    // stay.
    if (!t || t->property(PROPRIETE_REGLE_A_LA_MAIN).toBool()) return;
    minuterie_->start();
}

void Ajusteur::ajuster() {
    QTableView* t = vivant(tableau_);
    // Checked again because the table may have begun its destruction, or a column may have been
    // dragged, between the scheduling and the timer.
    if (!t || t->property(PROPRIETE_REGLE_A_LA_MAIN).toBool()) return;
    // Without rows the present widths are kept, and a viewport with no width gives nothing to
    // share. The later row, resize or show signals schedule a new attempt.
    if (lignes_de(t) == 0 || colonnes_de(t) == 0 || t->viewport()->width() <= 0) return;
    // The namespace has to be written out: inside the class, the plain name means this member,
    // which takes no arguments.
    tableau::ajuster(t, etire_);
}

}  // namespace tableau
