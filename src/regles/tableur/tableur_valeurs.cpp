// The readers of the cells of an imported list, as the school's server reads the same files:
// dates and school years, sexes, telephone numbers, e-mail addresses, amounts, whole numbers,
// marks, yes or no, lists, choices, class and level keys, and the one entry that reads a cell by
// its column's nature and names the column in every refusal.
#include "regles/tableur/tableur_valeurs.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_telephones.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/litteral.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>
#include <vector>

namespace tableur {

namespace {

using litteral::u;

// Unicode properties make `\d`, `\s` and `\b` cover every script, so a captured digit may be
// non-ASCII; that is why captures go through `valeur_des_chiffres` or `chiffres_ascii` before use.
// With `entier` the pattern must match the whole text, not a part of it.
QRegularExpression motif(const char* source, bool entier = false) {
    const QString m = u(source);
    return QRegularExpression(entier ? QRegularExpression::anchoredPattern(m) : m,
                              QRegularExpression::UseUnicodePropertiesOption);
}

// The value of a run of decimal digits of any script.
long long valeur_des_chiffres(const QString& chiffres) {
    // The run must hold digits only, since `digitValue` gives -1 for anything else, and must be
    // short, since nothing checks for overflow; the callers capture five digits at most. Going
    // through UCS-4 keeps digits outside the basic plane whole instead of as surrogate halves.
    long long v = 0;
    for (char32_t c : chiffres.toUcs4()) v = v * 10 + QChar::digitValue(c);
    return v;
}

// Digits of any script written as ASCII digits; every other character kept.
QString chiffres_ascii(const QString& t) {
    QString r;
    for (char32_t c : t.toUcs4()) {
        // `digitValue` also gives a value to characters such as the superscript ², so the category
        // test keeps those as they are and rewrites true decimal digits only.
        const int d = QChar::digitValue(c);
        if (d >= 0 && QChar::category(c) == QChar::Number_DecimalDigit)
            r += QChar(u'0' + d);
        else
            r += QString::fromUcs4(&c, 1);
    }
    return r;
}

// Being `[[noreturn]]`, it can stand as the last statement of a function that must return a value.
[[noreturn]] void refuser(const QString& phrase) { throw ValeurRefusee(phrase); }

QString jma(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Built once, on first use. The words carry no accents or capitals because they are looked up by
// the `cle` of what was typed, its spaces removed; a new word has to be entered in that same form.
const QMap<QString, int>& MOIS() {
    static const QMap<QString, int> M = [] {
        const std::pair<int, std::vector<const char*>> table[] = {
            {1, {"janvier", "janv", "jan", "january"}},
            {2, {"fevrier", "fevr", "fev", "feb", "february"}},
            {3, {"mars", "mar", "march"}},
            {4, {"avril", "avr", "apr", "april"}},
            {5, {"mai", "may"}},
            {6, {"juin", "jun", "june"}},
            {7, {"juillet", "juil", "jul", "july"}},
            {8, {"aout", "aou", "aug", "august"}},
            {9, {"septembre", "sept", "sep", "september"}},
            {10, {"octobre", "oct", "october"}},
            {11, {"novembre", "nov", "november"}},
            {12, {"decembre", "dec", "december"}},
        };
        QMap<QString, int> m;
        for (const auto& [mois, mots] : table)
            for (const char* mot : mots) m.insert(u(mot), mois);
        return m;
    }();
    return M;
}

// The plain text of a cell as the server makes one before keying or splitting it.
QString texte_simple(const Valeur& valeur) {
    if (std::holds_alternative<std::monostate>(valeur)) return {};
    if (const auto* t = std::get_if<QString>(&valeur)) return *t;
    // False, the integer 0 and the double 0.0 become empty text just as an empty cell does, so
    // `liste` gives no item for them. A `Decimal` has no such case and is always written out.
    if (const auto* b = std::get_if<bool>(&valeur)) return *b ? u("True") : QString();
    if (const auto* e = std::get_if<long long>(&valeur)) return *e == 0 ? QString() : QString::number(*e);
    if (const auto* d = std::get_if<double>(&valeur)) return *d == 0.0 ? QString() : _repr(*d);
    if (const auto* m = std::get_if<Decimal>(&valeur)) return m->texte();
    if (const auto* j = std::get_if<QDate>(&valeur)) return j->toString(Qt::ISODate);
    if (const auto* dt = std::get_if<QDateTime>(&valeur))
        return dt->date().toString(Qt::ISODate) + QLatin1Char(' ') + dt->time().toString(QStringLiteral("HH:mm:ss"));
    if (const auto* i = std::get_if<Imbrique>(&valeur)) return texte_imbrique(*i);
    return {};
}

// `Decimal` is not counted here: `date_fr` tests for it separately, and `note` reads it through
// its text.
bool est_nombre(const Valeur& v) { return std::holds_alternative<long long>(v) || std::holds_alternative<double>(v); }

// One to three digits, then groups of exactly three: « 1.234.567 » and « 1,234 » match, « 1234,5 »
// does not. A single group is ambiguous, and the two callers settle it differently: `nombre` asks
// for at least two separators, `entier` accepts one.
const QRegularExpression& MILLIERS() {
    static const QRegularExpression M = motif(R"(-?\d{1,3}([.,]\d{3})+)", true);
    return M;
}

}  // namespace

// ---- Dates ----

QDate date_depuis_serie(double serie, bool systeme_1904) {
    // Counting from 30 December 1899 makes serial 61 fall on 1 March 1900, as in spreadsheets
    // whose 1900 calendar counts a 29 February 1900 that never existed. The fraction is the time
    // of day and is cut off: 45000.75 gives 15/03/2023, as 45000 does.
    const QDate origine = systeme_1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return origine.addDays(static_cast<qint64>(std::trunc(serie)));
}

int _annee_sur_quatre(int annee, const QDate& aujourd_hui) {
    if (annee >= 100) return annee;
    // A two-digit year goes to the 2000s unless that would be later than the current year. With
    // today in 2025, 14 gives 2014, 25 gives 2025 and 26 gives 1926.
    return 2000 + annee <= aujourd_hui.year() ? 2000 + annee : 1900 + annee;
}

std::optional<QDate> date_fr(const Valeur& valeur, std::optional<QDate> aujourd_hui_) {
    // Here today serves only to choose the century of two-digit years; future dates are not
    // refused at this level.
    const QDate aujourd_hui = aujourd_hui_.value_or(jour_de_l_ecole::aujourdhui());
    if (std::holds_alternative<std::monostate>(valeur)) return std::nullopt;
    if (const auto* dt = std::get_if<QDateTime>(&valeur)) return dt->date();
    if (const auto* d = std::get_if<QDate>(&valeur)) return *d;
    const QString illisible = u("Date « ") + texte(valeur) + u(" » illisible : attendu JJ/MM/AAAA.");
    if (std::holds_alternative<bool>(valeur)) refuser(illisible);
    if (est_nombre(valeur) || std::holds_alternative<Decimal>(valeur)) {
        double x = 0;
        if (const auto* e = std::get_if<long long>(&valeur))
            x = static_cast<double>(*e);
        else if (const auto* f = std::get_if<double>(&valeur))
            x = *f;
        else
            x = std::get<Decimal>(valeur).vers_reel();
        // Written as a negation so that NaN, for which both comparisons are false, is refused too.
        // The upper bound keeps the result within 31/12/9999, and the test has to come before the
        // conversion to an integer day count.
        if (!(x >= 1 && x < 2958466)) refuser(illisible);
        return date_depuis_serie(x);
    }
    const QString brut = texte(valeur);
    if (brut.isEmpty()) return std::nullopt;
    // Five digits as text, with or without a zero fraction, are a serial number that lost its date
    // format: « 45000 » and « 45000.0 » both give 15/03/2023.
    static const QRegularExpression SERIE = motif(R"((\d{5})(\.0+)?)", true);
    if (const auto m = SERIE.match(brut); m.hasMatch())
        return date_depuis_serie(static_cast<double>(valeur_des_chiffres(m.captured(1))));

    // A time at the end, set off by a space, is dropped first because the patterns below must
    // match the whole text: « 12/03/2014 08:30:00 » becomes « 12/03/2014 ».
    static const QRegularExpression HEURE = motif(R"(\s+\d{1,2}:\d{2}(:\d{2})?(\.\d+)?$)");
    QString propre = brut;
    propre.remove(HEURE);
    // Four digits in front mean year first; otherwise the day comes first. The separators within
    // one date need not be the same, and a three-digit year matches none of the patterns.
    static const QRegularExpression ISO = motif(R"((\d{4})[-/.](\d{1,2})[-/.](\d{1,2}))", true);
    static const QRegularExpression JMA = motif(R"((\d{1,2})\s*[-/. ]\s*(\d{1,2})\s*[-/. ]\s*(\d{2}|\d{4}))", true);
    // The separators around the word are optional, so « 1er mars 2014 », « 12-mars-14 » and «
    // 12mars2014 » all match. The word still has to be found in `MOIS` for the reading to count.
    static const QRegularExpression EN_MOTS =
        motif(R"((\d{1,2})(?:er)?[\s\-./]*([a-zA-Zéèûôà.]+)[\s\-./]*(\d{2}|\d{4}))", true);
    static const QRegularExpression HUIT = motif(R"((\d{2})(\d{2})(\d{4}))", true);
    long long jour = 0, mois = 0, annee = 0;
    bool lu = false;
    if (const auto m = ISO.match(propre); m.hasMatch()) {
        annee = valeur_des_chiffres(m.captured(1));
        mois = valeur_des_chiffres(m.captured(2));
        jour = valeur_des_chiffres(m.captured(3));
        lu = true;
    } else if (const auto m2 = JMA.match(propre); m2.hasMatch()) {
        jour = valeur_des_chiffres(m2.captured(1));
        mois = valeur_des_chiffres(m2.captured(2));
        annee = _annee_sur_quatre(static_cast<int>(valeur_des_chiffres(m2.captured(3))), aujourd_hui);
        lu = true;
    } else if (const auto m3 = EN_MOTS.match(propre);
               m3.hasMatch() && MOIS().contains(cle(m3.captured(2)).remove(QLatin1Char(' ')))) {
        // Reached only with a known month word. An unknown one falls through to the refusal below,
        // as the remaining pattern takes nothing but digits.
        jour = valeur_des_chiffres(m3.captured(1));
        mois = MOIS().value(cle(m3.captured(2)).remove(QLatin1Char(' ')));
        annee = _annee_sur_quatre(static_cast<int>(valeur_des_chiffres(m3.captured(3))), aujourd_hui);
        lu = true;
    } else if (const auto m4 = HUIT.match(propre); m4.hasMatch()) {
        // Eight digits without separators are day, month and full year: 12032014 is 12/03/2014.
        // The year has all its digits, so the century rule is not applied.
        jour = valeur_des_chiffres(m4.captured(1));
        mois = valeur_des_chiffres(m4.captured(2));
        annee = valeur_des_chiffres(m4.captured(3));
        lu = true;
    }
    if (!lu) refuser(u("Date « ") + brut + u(" » illisible : attendu JJ/MM/AAAA (par exemple 12/03/2014)."));
    // Tested before the date is built so that this more helpful message wins over « ce jour
    // n'existe pas »: 03/25/2014 is read as day 3, month 25. When both numbers exceed 12, swapping
    // them would not help and the general refusal applies.
    if (mois > 12 && jour <= 12)
        refuser(u("Date « ") + brut + u(" » : il n'y a pas de ") + QString::number(mois) +
                u("e mois. Écrite à l'américaine (mois avant jour) ? Attendu JJ/MM/AAAA."));
    const QDate d(static_cast<int>(annee), static_cast<int>(mois), static_cast<int>(jour));
    // `isValid` catches days such as 30/02/2014 that have the right form but are not in the
    // calendar.
    if (annee <= 0 || annee > 9999 || !d.isValid())
        refuser(u("Date « ") + brut + u(" » impossible : ce jour n'existe pas."));
    return d;
}

std::optional<QDate> date_naissance(const Valeur& valeur, std::optional<QDate> aujourd_hui_) {
    // Today is settled once and handed to `date_fr`, so the choice of century and the test for the
    // future rest on the same day, even around midnight.
    const QDate aujourd_hui = aujourd_hui_.value_or(jour_de_l_ecole::aujourdhui());
    const std::optional<QDate> jour = date_fr(valeur, aujourd_hui);
    if (!jour) return std::nullopt;
    // Today itself is accepted. The century rule looks at the year only, so with today in June
    // 2025, « 12/12/25 » becomes 12/12/2025 and is refused here, not turned into 1925.
    if (*jour > aujourd_hui) refuser(u("Date de naissance « ") + jma(*jour) + u(" » dans le futur."));
    if (jour->year() < 1900) refuser(u("Date de naissance « ") + jma(*jour) + u(" » invraisemblable."));
    return jour;
}

QString cle_d_annee(const Valeur& valeur) {
    const QString brut = texte(valeur);
    // Four digits are tried before two; the other way round, 2024 would be cut into 20 and 24.
    static const QRegularExpression NOMBRES = motif(R"(\d{4}|\d{2})");
    QStringList nombres;
    for (auto it = NOMBRES.globalMatch(brut); it.hasNext();) nombres << it.next().captured(0);
    // The first two numbers make the key and later ones are ignored: « 2024-2025 » and « 24/25 »
    // both give « 2024-2025 ». Their order and the gap between them are not checked.
    if (nombres.size() >= 2) {
        long long debut = valeur_des_chiffres(nombres[0]), fin = valeur_des_chiffres(nombres[1]);
        if (debut < 100) debut += 2000;
        if (fin < 100) fin += 2000;
        return QString::number(debut) + QLatin1Char('-') + QString::number(fin);
    }
    // A lone four-digit year keeps a leading hyphen, so « 2025 » gives « -2025 », the way the key
    // of 2024-2025 ends. A lone two-digit number is too vague for that and is keyed as plain text.
    if (nombres.size() == 1 && nombres[0].size() == 4) return QLatin1Char('-') + chiffres_ascii(nombres[0]);
    return cle(brut);
}

// ---- Sex, telephone, e-mail ----

QString sexe(const Valeur& valeur) {
    // The words are stored as `cle` writes them, since the cell is looked up by its key. An empty
    // cell gives an empty text, not a refusal.
    static const QMap<QString, QString> PAR_SEXE = [] {
        QMap<QString, QString> m;
        for (const char* s : {"m", "masculin", "masc", "homme", "h", "garcon", "g", "gars", "male", "man", "boy", "1",
                              "mr", "monsieur"})
            m.insert(u(s), u("M"));
        for (const char* s :
             {"f", "feminin", "fem", "femme", "fille", "female", "woman", "girl", "2", "mme", "madame", "mlle"})
            m.insert(u(s), u("F"));
        return m;
    }();
    const QString k = cle(valeur);
    if (k.isEmpty()) return {};
    if (const auto it = PAR_SEXE.constFind(k); it != PAR_SEXE.constEnd()) return *it;
    refuser(u("Sexe « ") + texte(valeur) +
            u(" » non reconnu : attendu M ou F (H, G, garçon, fille, masculin, féminin sont aussi compris)."));
}

QString telephone(const Valeur& valeur) {
    const QString t = texte(valeur);
    if (t.isEmpty()) return {};
    // Only the first of several numbers is kept: the cell is cut at the first slash, semicolon,
    // comma, « ou » or « et ». The word boundaries stop the last two from matching inside a longer
    // word.
    static const QRegularExpression SEPARATEUR = motif(R"(\s*(?:/|;|,|\bou\b|\bet\b)\s*)");
    const QRegularExpressionMatch sep = SEPARATEUR.match(t);
    QString partie = sep.hasMatch() ? t.left(sep.capturedStart()) : t;
    static const QRegularExpression LETTRE = motif("[a-zA-Z]");
    // The test runs on a copy without « ext », the one run of letters tolerated; the letters
    // themselves go with the other non-digits just below.
    if (QString(partie).remove(u("ext")).contains(LETTRE))
        refuser(u("Téléphone « ") + t + u(" » illisible : des chiffres sont attendus."));
    static const QRegularExpression AUTRES = motif(R"([^\d+])");
    partie.remove(AUTRES);
    // The plus sign survives the clean-up above just long enough to be noted here; only one in
    // front counts, and all are then removed.
    bool international = partie.startsWith(QLatin1Char('+'));
    partie.remove(QLatin1Char('+'));
    // « 00 » is read as the international prefix only when more than ten characters remain, so
    // 00221770000000 becomes +221770000000, while a shorter number beginning with 00 is kept as it
    // stands.
    if (!international && partie.startsWith(u("00")) && partie.size() > 10) {
        international = true;
        partie = partie.mid(2);
    }
    // Counted in code points, as a digit outside the basic plane takes two UTF-16 units. The plus
    // sign and the international 00 are already gone and do not count towards the limits.
    const qsizetype n = partie.toUcs4().size();
    if (n < 6 || n > 15)
        refuser(u("Téléphone « ") + t + u(" » : ") + QString::number(n) + u(" chiffres, ce n'est pas un numéro."));
    return international ? QLatin1Char('+') + partie : partie;
}

QString telephone_range(const QString& lu, const QString& pays) {
    const NumeroLu n = lire_numero(lu, pays);
    // A number that `lire_numero` does not find valid for the country is handed back unchanged,
    // not refused.
    return n.valide ? n.international : lu;
}

QString courriel(const Valeur& valeur) {
    const QString propre = texte(valeur);
    // Spaces inside the address are removed and capitals lowered before the test, which is why the
    // pattern needs only `[a-z]` for the ending. The refusal quotes the text as it was before
    // these changes.
    QString t = propre.toLower();
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return {};
    static const QRegularExpression COURRIEL = motif(R"(^[^@\s]+@[^@\s]+\.[a-z]{2,}$)");
    if (!COURRIEL.match(t).hasMatch()) refuser(u("Adresse e-mail « ") + propre + u(" » invalide."));
    return t;
}

// ---- Numbers ----

std::optional<Decimal> nombre(const Valeur& valeur) {
    if (std::holds_alternative<std::monostate>(valeur)) return std::nullopt;
    if (std::holds_alternative<bool>(valeur)) refuser(u("« ") + texte(valeur) + u(" » n'est pas un nombre."));
    if (const auto* e = std::get_if<long long>(&valeur)) return Decimal(*e);
    if (const auto* d = std::get_if<double>(&valeur)) {
        // A double becomes a `Decimal` through its written form, and infinities and NaN are turned
        // away before that.
        std::optional<Decimal> lu = std::isfinite(*d) ? Decimal::lire_plein(_repr(*d)) : std::nullopt;
        if (!lu) refuser(u("« ") + texte(valeur) + u(" » n'est pas un nombre."));
        return lu;
    }
    if (const auto* m = std::get_if<Decimal>(&valeur)) return *m;
    const QString t = texte(valeur);
    if (t.isEmpty()) return std::nullopt;
    // Built without `motif` because it must also ignore case. It is tied to the end of the text: «
    // 12 500 F CFA » leaves « 12 500 ».
    static const QRegularExpression MONNAIE =
        QRegularExpression(u(R"(\s*(f\s*cfa|fcfa|xof|xaf|cfa|francs?|f)\s*$)"),
                           QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    QString n = t;
    if (const auto m = MONNAIE.match(n); m.hasMatch()) n.remove(m.capturedStart(), m.capturedLength());
    static const QRegularExpression BLANCS = motif(R"([\s\x{a0}\x{202f}])");
    n.remove(BLANCS);
    // Two separators or more can only be thousands: « 1.234.567 » gives 1234567. A single one is
    // taken as the decimal mark, so « 1.234 » and « 1,234 » are both 1.234 here.
    if (MILLIERS().match(n).hasMatch() && n.count(QLatin1Char('.')) + n.count(QLatin1Char(',')) >= 2) {
        n.remove(QLatin1Char('.'));
        n.remove(QLatin1Char(','));
    }
    n.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> lu = Decimal::lire_plein(chiffres_ascii(n));
    // The text can be empty by now although the cell was not, when it held nothing but a currency
    // word; that is refused, whereas an empty cell gives no value.
    if (!lu || n.isEmpty()) refuser(u("« ") + t + u(" » n'est pas un nombre."));
    return lu;
}

std::optional<long long> entier(const Valeur& valeur) {
    const QString t = texte(valeur);
    const bool est_texte = std::holds_alternative<QString>(valeur);
    const auto trop_grand = [&] { refuser(u("« ") + t + u(" » n'est pas un nombre.")); };
    // Where a whole number is expected, a single group of three is read as thousands: « 1.234 »
    // gives 1234, though `nombre` alone would read 1.234. This must therefore come before the call
    // to `nombre`, and it applies to text cells only.
    if (est_texte && MILLIERS().match(QString(t).remove(QLatin1Char(' '))).hasMatch()) {
        static const QRegularExpression HORS = motif(R"([.,\s])");
        bool ok = false;
        const long long v = chiffres_ascii(QString(t).remove(HORS)).toLongLong(&ok);
        // The conversion fails when the digits exceed a `long long`. `trop_grand` always throws,
        // so the return below never hands out a failed conversion.
        if (!ok) trop_grand();
        return v;
    }
    const std::optional<Decimal> n = nombre(est_texte ? Valeur{t} : valeur);
    if (!n) return std::nullopt;
    if (!n->est_entier()) refuser(u("« ") + t + u(" » : un nombre entier est attendu."));
    const std::optional<long long> v = n->vers_entier();
    if (!v) trop_grand();
    return v;
}

Note note(const Valeur& valeur) {
    // Numeric cells carry no scale and skip the search for a slash.
    if (est_nombre(valeur)) return {nombre(valeur), std::nullopt};
    const QString t = texte(valeur);
    const qsizetype barre = t.indexOf(QLatin1Char('/'));
    if (barre < 0) return {nombre(t), std::nullopt};
    // « 14,5/20 » gives the mark 14.5 and the scale 20. With nothing before the slash the mark is
    // absent but the scale is kept; a scale that is absent, zero or negative is refused.
    const std::optional<Decimal> marque = nombre(t.left(barre));
    const std::optional<Decimal> bareme = nombre(t.mid(barre + 1));
    if (!bareme || *bareme <= Decimal(0)) refuser(u("Moyenne « ") + t + u(" » : le barème après « / » est illisible."));
    return {marque, bareme};
}

bool oui_non(const Valeur& valeur) {
    static const QSet<QString> OUI{u("oui"), u("o"), u("yes"), u("y"), u("vrai"), u("true"), u("1"), u("x"), u("ok")};
    // The empty text is among the noes, so a blank cell reads as no and is not refused.
    static const QSet<QString> NON{u("non"), u("n"), u("no"), u("faux"), u("false"), u("0"), QString()};
    const QString k = cle(valeur);
    if (OUI.contains(k)) return true;
    if (NON.contains(k)) return false;
    refuser(u("« ") + texte(valeur) + u(" » : attendu oui ou non."));
}

QStringList liste(const Valeur& valeur) {
    // The slash and the plus sign cut as well as the comma, semicolon and line break, so an item
    // cannot contain any of them. Empty pieces are dropped; order and duplicates are kept.
    static const QRegularExpression COUPURES = motif("[,;/+\n]");
    QStringList r;
    for (const QString& morceau : texte_simple(valeur).split(COUPURES)) {
        const QString propre = texte(morceau);
        if (!propre.isEmpty()) r << propre;
    }
    return r;
}

// ---- Choices, classes and levels ----

QString choix(const Valeur& valeur, const QList<Option>& options, const QString& quoi) {
    const QString k = cle(valeur);
    if (k.isEmpty()) return {};
    QStringList libelles;
    // The first option holding the key wins, so order matters if two share one. The labels
    // gathered on the way serve the refusal, which is reached only after every option has been
    // tried and so lists them all.
    for (const Option& o : options) {
        if (o.cles().contains(k)) return o.code;
        libelles << o.libelle;
    }
    refuser(quoi + u(" « ") + texte(valeur) + u(" » non reconnu(e) : attendu ") + libelles.join(u(", ")) + u("."));
}

QString cle_de_classe(const QString& nom) {
    // The ordinal endings are reduced to one « e » before the spaces go, because the closing `\b`
    // needs the space: « 6eme a » becomes « 6e a », then « 6ea ». Once joined as « 6emea », the
    // ending would no longer be found.
    static const QRegularExpression ORDINAL = motif(R"((\d+)\s*(?:eme|ieme|em|e|er|ere|re|nd|nde|°)\b)");
    QString k = cle(nom);
    k.replace(ORDINAL, u("\\1e"));
    k.remove(QLatin1Char(' '));
    return k;
}

QString cle_de_classe_lache(const QString& nom) {
    // Drops the « e » after digits as well, so « 6eme a » and « 6a » share the key « 6a ». It is
    // looser than `cle_de_classe`: « 6 » and « 6e » become one.
    static const QRegularExpression APRES_CHIFFRES = motif(R"((\d+)e)");
    return cle_de_classe(nom).replace(APRES_CHIFFRES, u("\\1"));
}

QString abreviation_niveau(const QString& nom) {
    // The single letters l, m and d count only when the digit ends the name; with more text after
    // it the full word is required. « licence 3 informatique » gives « l3 », but « m 2 info »
    // falls back to the class key « m2info ».
    static const QRegularExpression ENTIER = motif(R"((licence|master|doctorat|l|m|d)\s*(\d))", true);
    static const QRegularExpression DEBUT = motif(R"(^(licence|master|doctorat)\s*(\d)\b)");
    const QString k = cle(nom);
    if (const auto m = ENTIER.match(k); m.hasMatch()) return m.captured(1).left(1) + m.captured(2);
    if (const auto m = DEBUT.match(k); m.hasMatch()) return m.captured(1).left(1) + m.captured(2);
    return cle_de_classe(nom);
}

// ---- One cell by its column ----

ValeurLue lire_valeur(const Colonne& colonne, const Valeur& valeur, std::optional<QDate> aujourd_hui) {
    // The nature picks the reader, and the type it returns decides which alternative of
    // `ValeurLue` is filled. A nature not named below is read as plain text.
    const QString& nature = colonne.nature;
    try {
        if (nature == QLatin1String("nom")) return nom_propre(valeur);
        if (nature == QLatin1String("date")) return date_fr(valeur, aujourd_hui);
        if (nature == QLatin1String("date_naissance")) return date_naissance(valeur, aujourd_hui);
        if (nature == QLatin1String("sexe")) return sexe(valeur);
        if (nature == QLatin1String("telephone")) return telephone(valeur);
        if (nature == QLatin1String("email")) return courriel(valeur);
        if (nature == QLatin1String("entier")) return entier(valeur);
        if (nature == QLatin1String("note")) return note(valeur);
        if (nature == QLatin1String("choix")) return choix(valeur, colonne.options, colonne.libelle);
        if (nature == QLatin1String("liste")) return liste(valeur);
        if (nature == QLatin1String("oui_non")) return oui_non(valeur);
        return texte(valeur);
    } catch (const ValeurRefusee& refus) {
        const QString m = refus.message();
        // These refusals pass unchanged: `choix` was given the column's label and already opens
        // with it, and the other two speak of the sex or the date themselves.
        if (nature == QLatin1String("sexe") || nature == QLatin1String("choix") ||
            nature == QLatin1String("date_naissance"))
            throw;
        // The general word at the head of the message gives way to the column's label: under a
        // column « Téléphone du père », « Téléphone « 12 » : … » becomes « Téléphone du père « 12
        // » : … ».
        if (nature == QLatin1String("telephone") || nature == QLatin1String("email")) {
            for (const QString& debut : {u("Téléphone"), u("Adresse e-mail")})
                if (m.startsWith(debut)) throw ValeurRefusee(colonne.libelle + m.mid(debut.size()));
        }
        // Other messages follow the label and a colon, their first letter lowered to run on in the
        // sentence: « Date « … » » under « Entrée » becomes « Entrée : date « … » ». A message
        // opening with « is not altered by this.
        const QString suite = m.isEmpty() ? m : m.left(1).toLower() + m.mid(1);
        throw ValeurRefusee(colonne.libelle + u(" : ") + suite);
    }
}

}  // namespace tableur
