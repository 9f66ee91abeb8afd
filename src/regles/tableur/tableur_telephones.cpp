#include "regles/tableur/tableur_telephones.h"

#include "socle/litteral.h"

#include <QMap>

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <string>

namespace tableur {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;
using litteral::u;

const PhoneNumberUtil& bibliotheque() { return *PhoneNumberUtil::GetInstance(); }

// The countries of the school form, by their name, and their region codes.
const QList<std::pair<QString, QString>>& PAYS() {
    static const QList<std::pair<QString, QString>> P{{u("Mali"), u("ML")},          {u("Sénégal"), u("SN")},
                                                      {u("Côte d'Ivoire"), u("CI")}, {u("Burkina Faso"), u("BF")},
                                                      {u("Niger"), u("NE")},         {u("Guinée"), u("GN")},
                                                      {u("Guinée-Bissau"), u("GW")}, {u("Togo"), u("TG")},
                                                      {u("Bénin"), u("BJ")},         {u("Mauritanie"), u("MR")},
                                                      {u("Cameroun"), u("CM")},      {u("Tchad"), u("TD")},
                                                      {u("Gabon"), u("GA")},         {u("Congo"), u("CG")},
                                                      {u("Centrafrique"), u("CF")},  {u("Guinée équatoriale"), u("GQ")},
                                                      {u("RD Congo"), u("CD")},      {u("France"), u("FR")}};
    return P;
}

QString cle_de_pays(const QString& t) { return t.normalized(QString::NormalizationForm_D).toCaseFolded().simplified(); }

QString chiffres(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x >= QLatin1Char('0') && x <= QLatin1Char('9')) c += x;
    return c;
}

// Digits by pairs, a single one first when their count is odd.
QString par_paires(const QString& d) {
    QStringList g;
    qsizetype i = 0;
    if (d.size() % 2 == 1) g << d.left(++i);
    for (; i < d.size(); i += 2) g << d.mid(i, 2);
    return g.join(QLatin1Char(' '));
}

// Benin's ten digits since November 2024: « 01 » before the eight former digits, the former
// mobile and fixed ranges (which the library knows) behind it.
bool beninois_a_dix_chiffres(const QString& national) {
    if (national.size() != 10 || !national.startsWith(u("01"))) return false;
    PhoneNumber p;
    return bibliotheque().Parse(national.mid(2).toStdString(), "BJ", &p) == PhoneNumberUtil::NO_PARSING_ERROR &&
           bibliotheque().IsValidNumberForRegion(p, "BJ");
}

// Côte d'Ivoire's ten digits since January 2021: « 01 », « 05 », « 07 » before a mobile's eight
// digits, « 21 », « 25 », « 27 » before a fixed line's; the library's data know some ranges only.
bool ivoirien_a_dix_chiffres(const QString& national) {
    if (national.size() != 10) return false;
    const QString debut = national.left(2);
    for (const char* d : {"01", "05", "07", "21", "25", "27"})
        if (debut == QLatin1String(d)) return true;
    return false;
}

// The countries whose numbering changed, judged by today's: a number of the former length
// (eight digits in both) is out of use, refused at its field with the sentence saying how the
// country writes its numbers now.
struct Renumerotation {
    const char* region;
    const char* code;
    const char* depuis;
    const char* du_pays;  // « du Bénin »
    const char* comment;  // how today's numbers are written
    // Today's form of a former number's digits, when one follows from them alone.
    QString (*aujourdhui)(const QString& ancien);
};

const QList<Renumerotation>& RENUMEROTATIONS() {
    static const QList<Renumerotation> R{
        {"BJ", "229", "novembre 2024", "du Bénin", "« 01 » devant les huit chiffres d'avant",
         [](const QString& ancien) { return par_paires(u("01") + ancien); }},
        {"CI", "225", "janvier 2021", "de Côte d'Ivoire",
         "« 01 », « 05 » ou « 07 » devant les huit chiffres d'un portable, « 21 », « 25 » ou « 27 » devant "
         "ceux d'un fixe",
         nullptr},
    };
    return R;
}

// The former national digits (« 97123499 ») of a number written in the former numbering of a
// country whose numbering changed, with its code or, in a school of that country, without it;
// the country's rule in `regle`. Empty for any other number.
QString ancien_numero(const QString& tape, const QString& region_de_l_ecole, const Renumerotation** regle) {
    const QString t = tape.trimmed();
    QString d = chiffres(t);
    const bool avec_code = t.startsWith(QLatin1Char('+')) || t.startsWith(u("(+")) || d.startsWith(u("00"));
    if (avec_code && !t.contains(QLatin1Char('+'))) d = d.mid(2);
    for (const Renumerotation& r : RENUMEROTATIONS()) {
        const QString code = QLatin1String(r.code);
        QString national;
        if (d.size() == code.size() + 8 && d.startsWith(code))
            national = d.mid(code.size());
        else if (!avec_code && d.size() == 8 && region_de_l_ecole == QLatin1String(r.region))
            national = d;
        if (national.isEmpty()) continue;
        *regle = &r;
        return national;
    }
    return {};
}

NumeroLu lu_de(const PhoneNumber& p) {
    NumeroLu n;
    const PhoneNumberUtil& b = bibliotheque();
    std::string region;
    b.GetRegionCodeForNumber(p, &region);
    std::string international, national;
    b.Format(p, PhoneNumberUtil::INTERNATIONAL, &international);
    b.GetNationalSignificantNumber(p, &national);
    n.valide = true;
    n.region = QString::fromStdString(region);
    const QString code = QString::number(p.country_code());
    n.chiffres = code + QString::fromStdString(national);
    n.international = QString::fromStdString(international);
    // Côte d'Ivoire writes its ten digits by pairs.
    if (n.region == QLatin1String("CI") && national.size() == 10)
        n.international = u("+") + code + QLatin1Char(' ') + par_paires(QString::fromStdString(national));
    return n;
}

// `digits` (no « + ») of an international number, read in the country its code names.
NumeroLu international(const QString& d) {
    if (d.startsWith(u("229")) && beninois_a_dix_chiffres(d.mid(3)))
        return {true, u("+229 ") + par_paires(d.mid(3)), d, u("BJ")};
    if (d.startsWith(u("225")) && ivoirien_a_dix_chiffres(d.mid(3)))
        return {true, u("+225 ") + par_paires(d.mid(3)), d, u("CI")};
    PhoneNumber p;
    if (bibliotheque().Parse((u("+") + d).toStdString(), "ZZ", &p) != PhoneNumberUtil::NO_PARSING_ERROR ||
        !bibliotheque().IsValidNumber(p))
        return {};
    return lu_de(p);
}

// A number of one of the school form's countries.
bool d_un_pays_offert(const NumeroLu& n) {
    return std::any_of(PAYS().begin(), PAYS().end(), [&](const auto& p) { return p.second == n.region; });
}

}  // namespace

QString region_du_pays(const QString& pays) {
    const QString k = cle_de_pays(pays);
    for (const auto& [nom, region] : PAYS())
        if (cle_de_pays(nom) == k || region.compare(pays.trimmed(), Qt::CaseInsensitive) == 0) return region;
    return u("ML");
}

QString nom_du_pays(const QString& region) {
    for (const auto& [nom, code] : PAYS())
        if (code == region) return nom;
    return region;
}

NumeroLu lire_numero(const QString& tape, const QString& pays) {
    const QString t = tape.trimmed();
    QString d = chiffres(t);
    if (d.isEmpty()) return {};
    // The former eight digits of a country whose numbering changed are no number today.
    const Renumerotation* changee = nullptr;
    if (!ancien_numero(t, region_du_pays(pays), &changee).isEmpty()) return {};
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(u("(+")) || d.startsWith(u("00"))) {
        if (!t.contains(QLatin1Char('+'))) d = d.mid(2);
        return international(d);
    }
    const QString region = region_du_pays(pays);
    if (region == QLatin1String("BJ") && beninois_a_dix_chiffres(d)) return international(u("229") + d);
    if (region == QLatin1String("CI") && ivoirien_a_dix_chiffres(d)) return international(u("225") + d);
    PhoneNumber p;
    const std::string r = region.toStdString();
    if (bibliotheque().Parse(d.toStdString(), r, &p) == PhoneNumberUtil::NO_PARSING_ERROR &&
        bibliotheque().IsValidNumberForRegion(p, r))
        return lu_de(p);
    // Another country's number written with its code and no « + » (the school's own code
    // without « + » was read above): one of the countries the school form offers, so that a
    // national number with a digit too many is not taken for a far country's.
    const NumeroLu autre = international(d);
    return d_un_pays_offert(autre) ? autre : NumeroLu{};
}

QString cle_de_numero(const QString& numero, const QString& pays) { return lire_numero(numero, pays).chiffres; }

QString numero_non_valable(const QString& libelle, const QString& tape, const QString& pays) {
    // A school whose country is not known has its numbers read, not judged.
    if (tape.trimmed().isEmpty() || pays.trimmed().isEmpty() || lire_numero(tape, pays).valide) return {};
    const QString region = region_du_pays(pays);
    QString phrase = libelle + u(" « ") + tape.trimmed() + u(" » : ce n'est pas un numéro valable (") +
                     nom_du_pays(region) + u("), ni celui d'un autre pays par son indicatif.");
    // A number of the former numbering of a country: how that country writes it today.
    const Renumerotation* regle = nullptr;
    const QString ancien = ancien_numero(tape, region, &regle);
    if (!regle) return phrase;
    phrase += u(" Depuis ") + QString::fromUtf8(regle->depuis) + u(", les numéros ") +
              QString::fromUtf8(regle->du_pays) + u(" ont dix chiffres : ") + QString::fromUtf8(regle->comment);
    if (regle->aujourdhui) phrase += u(", ici « ") + regle->aujourdhui(ancien) + u(" »");
    phrase += QLatin1Char('.');
    return phrase;
}

QString champ_du_telephone(const QString& ressource) {
    if (ressource == QLatin1String("eleves")) return u("tuteur_telephone");
    for (const char* r : {"parents", "enseignants", "personnel"})
        if (ressource == QLatin1String(r)) return u("telephone");
    return {};
}

QStringList formes_anciennes(const QString& numero, const QString& pays) {
    const NumeroLu n = lire_numero(numero, pays);
    if (!n.valide) return {};
    PhoneNumber p;
    if (bibliotheque().Parse((u("+") + n.chiffres).toStdString(), "ZZ", &p) != PhoneNumberUtil::NO_PARSING_ERROR)
        return {};
    const QString code = QString::number(p.country_code());
    const QString national = n.chiffres.mid(code.size());
    QStringList formes{u("+") + code + QLatin1Char(' ') + par_paires(national)};
    formes.removeAll(n.international);
    return formes;
}

}  // namespace tableur
