// The pay screens' constants and formatters, and the payslip page: the stored lines of a closed
// payslip, earnings first, then the gross, the contributions and taxes in the payslip's order,
// then the net; never recomputed.
#include "ui/paie/paie.h"

#include "ui/kit/tableau.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ui::paie {

// Indexed directly by month number, with no bounds check in operator[]: callers must hold a value
// from 0 to 12, which numero_du_mois() gives.
const std::array<QString, 13> MOIS = {
    QString(),
    QStringLiteral("janvier"),
    QStringLiteral("février"),
    QStringLiteral("mars"),
    QStringLiteral("avril"),
    QStringLiteral("mai"),
    QStringLiteral("juin"),
    QStringLiteral("juillet"),
    QStringLiteral("août"),
    QStringLiteral("septembre"),
    QStringLiteral("octobre"),
    QStringLiteral("novembre"),
    QStringLiteral("décembre"),
};

const QStringList COLONNES = {QStringLiteral("Période"),  QStringLiteral("Brut"), QStringLiteral("Primes"),
                              QStringLiteral("Retenues"), QStringLiteral("Net"),  QStringLiteral("État")};

// The order is a contract with lignes_du_bulletin(), which fills its seven texts by position; a
// column added or moved here has to be changed there in each row it builds.
const QStringList COLONNES_BULLETIN = {QStringLiteral("Rubrique"),      QStringLiteral("Base"),
                                       QStringLiteral("Taux"),          QStringLiteral("Gain"),
                                       QStringLiteral("Retenue"),       QStringLiteral("Taux employeur"),
                                       QStringLiteral("Part employeur")};

// Same order as the cells built in PageApercuPaie::_dessiner().
const QStringList COLONNES_APERCU = {
    QStringLiteral("Personne"),           QStringLiteral("Type"), QStringLiteral("Brut"), QStringLiteral("Retenues"),
    QStringLiteral("Charges patronales"), QStringLiteral("Net"),  QStringLiteral("État")};

namespace {

const QString TIRET = QStringLiteral("—");
// The typographic minus, set before deductions on the payslip page; _somme() itself writes a
// negative amount with a plain hyphen.
const QString MOINS = QStringLiteral("−");

// `nul` is static so that the reference returned for a missing key outlives the call. A found
// value is a reference into `objet`, which must therefore live as long as the result is used.
const Json& cle(const Json& objet, const char* nom) {
    static const Json nul;
    if (!objet.is_object()) return nul;
    const auto it = objet.find(nom);
    return it == objet.end() ? nul : *it;
}

// A number of a JSON value: a number as it is, a text that reads whole as one; none otherwise.
std::optional<double> nombre(const Json& valeur) {
    if (valeur.is_number()) return valeur.get<double>();
    if (!valeur.is_string()) return std::nullopt;
    std::string t = valeur.get<std::string>();
    const auto debut = t.find_first_not_of(" \t");
    if (debut == std::string::npos) return std::nullopt;
    t = t.substr(debut, t.find_last_not_of(" \t") - debut + 1);
    const char* d = t.data();
    if (*d == '+') ++d;
    double x = 0;
    // from_chars ignores the locale and expects a point: "12.5" reads as 12.5, while "12,5" stops
    // at the comma, leaves `fin` short of the end and is refused. It also accepts "inf" and "nan",
    // which is why _somme() tests for a finite value.
    const auto [fin, erreur] = std::from_chars(d, t.data() + t.size(), x);
    if (erreur != std::errc() || fin != t.data() + t.size()) return std::nullopt;
    return x;
}

}  // namespace

QString _somme(const Json& valeur) {
    const std::optional<double> x = nombre(valeur);
    if (!x || !std::isfinite(*x)) return TIRET;
    // So 2.5 gives 2 and 3.5 gives 4.
    const double arrondi = std::nearbyint(*x);  // the default rounding: half to even
    // Keeps the cast below defined: a long long ends near 9.22e18, and converting a larger double
    // to it is undefined behaviour.
    if (std::fabs(arrondi) >= 9.0e18) return TIRET;
    const long long entier = static_cast<long long>(arrondi);
    // The magnitude is taken in unsigned arithmetic, where wrapping is defined: -1500 becomes 1500
    // with no signed negation.
    const unsigned long long absolu =
        entier < 0 ? 0ULL - static_cast<unsigned long long>(entier) : static_cast<unsigned long long>(entier);
    char tampon[32];
    // A 64-bit value has at most 20 digits, so the buffer cannot be too short and the error code
    // can be ignored.
    const auto [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, absolu);
    (void)erreur;
    const QString chiffres = QString::fromLatin1(tampon, static_cast<int>(fin - tampon));
    QString groupe;
    for (int i = 0; i < chiffres.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: 1234567 gets one with 6
        // left and one with 3 left, "1 234 567". The test on i keeps 123456 from starting with a
        // space.
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupe += QLatin1Char(' ');
        groupe += chiffres.at(i);
    }
    // The sign comes from the rounded integer, so -0.4 shows "0" and not "-0".
    return entier < 0 ? QLatin1Char('-') + groupe : groupe;
}

QString _forme_texte(const Json& valeur) {
    if (valeur.is_string()) return json::qstring(valeur.get<std::string>());
    if (valeur.is_number_integer()) {
        char tampon[32];
        // Unsigned values are read apart, so that those beyond the range of long long keep their
        // digits.
        const auto fin = valeur.is_number_unsigned()
                             ? std::to_chars(tampon, tampon + sizeof tampon, valeur.get<unsigned long long>()).ptr
                             : std::to_chars(tampon, tampon + sizeof tampon, valeur.get<long long>()).ptr;
        return QString::fromLatin1(tampon, static_cast<int>(fin - tampon));
    }
    if (valeur.is_number()) {
        char tampon[64];
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double, whatever the locale.
        const auto fin = std::to_chars(tampon, tampon + sizeof tampon, valeur.get<double>()).ptr;
        QString t = QString::fromLatin1(tampon, static_cast<int>(fin - tampon));
        // 7.0 comes out as "7" and gets ".0"; "1e+30" is left alone, and the letters n and i catch
        // "nan" and "inf".
        if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('n')) &&
            !t.contains(QLatin1Char('i')))
            t += QStringLiteral(".0");
        return t;
    }
    return QString();
}

QString _taux(const Json& valeur) {
    // Only these exact values are blank: the number 0 gives "0 %" and the text "0.00" gives "0,00
    // %".
    if (valeur.is_null() || valeur == Json("") || valeur == Json("0")) return QString();
    const QString t = _forme_texte(valeur);
    if (t.isEmpty()) return QString();
    return QString(t).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

bool _donnee(const Json& objet, const char* nom) {
    const Json& v = cle(objet, nom);
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    // For a JSON string, empty() does not look at the text and returns false, hence the separate
    // comparison with "". The text "0" counts as given, unlike the number 0.
    if (v.is_string() || v.is_array() || v.is_object()) return !v.empty() && v != Json("");
    return true;
}

// Goes twice over the same lines, so the order within each group is kept: a contribution, a gain,
// then a tax come out as gain, "Brut", contribution, tax, "Net à payer". A payslip without lines
// still gives the two total rows. The pointers refer into `fiche` and serve only during the call.
QList<QStringList> lignes_du_bulletin(const Json& fiche) {
    std::vector<const Json*> lignes;
    const Json& stockees = cle(fiche, "lignes");
    if (stockees.is_array())
        for (const Json& l : stockees)
            if (l.is_object()) lignes.push_back(&l);
    const auto nature = [](const Json& l) { return _forme_texte(cle(l, "nature")); };

    QList<QStringList> rangs;
    for (const Json* l : lignes) {
        // This test and its opposite in the second loop split the lines with none lost: a missing
        // or unknown nature goes with the contributions.
        if (nature(*l) != QStringLiteral("gain")) continue;
        // On the "HEURES" line the base is a duration and the rate an amount per hour, so they go
        // through en_heures() and _somme(); other gains show an amount and a percentage.
        const bool heures = cle(*l, "code") == Json("HEURES");
        QString base;
        if (heures) {
            const Json& valeur = cle(*l, "base");
            bool nombre = valeur.is_number();
            double heures = nombre ? valeur.get<double>() : 0.0;
            if (valeur.is_string()) heures = json::qstring(valeur.get<std::string>()).trimmed().toDouble(&nombre);
            const QString texte = _forme_texte(valeur);
            base = texte.isEmpty() ? QString() : nombre ? en_heures(heures) : texte + QStringLiteral(" h");
        } else if (_donnee(*l, "base")) {
            base = _somme(cle(*l, "base"));
        }
        const QString taux = heures ? _somme(cle(*l, "taux_salarial")) : _taux(cle(*l, "taux_salarial"));
        rangs.append({_forme_texte(cle(*l, "libelle")), base, taux, _somme(cle(*l, "montant")), QString(), QString(),
                      QString()});
    }
    rangs.append({QStringLiteral("Brut"), QString(), QString(), _somme(cle(fiche, "montant_brut")), QString(),
                  QString(), QString()});
    for (const Json* l : lignes) {
        if (nature(*l) == QStringLiteral("gain")) continue;
        QString rubrique = _forme_texte(cle(*l, "libelle"));
        if (_donnee(*l, "detail"))
            rubrique += QStringLiteral(" (") + _forme_texte(cle(*l, "detail")) + QLatin1Char(')');
        // Only an absent or null base reads "forfait"; a base of 0 is shown as "0".
        const QString base = cle(*l, "base").is_null() ? QStringLiteral("forfait") : _somme(cle(*l, "base"));
        // A tax line shows "barème" even when it carries a rate.
        const QString taux =
            nature(*l) == QStringLiteral("impot") ? QStringLiteral("barème") : _taux(cle(*l, "taux_salarial"));
        const QString retenue =
            _donnee(*l, "montant_salarial") ? MOINS + _somme(cle(*l, "montant_salarial")) : QString();
        const QString patronal = _donnee(*l, "montant_patronal") ? _somme(cle(*l, "montant_patronal")) : QString();
        rangs.append({rubrique, base, taux, QString(), retenue, _taux(cle(*l, "taux_patronal")), patronal});
    }
    // The net stands in the "Gain" column, with the totals withheld and paid by the employer under
    // their own columns, left blank when missing or zero.
    rangs.append({QStringLiteral("Net à payer"), QString(), QString(), _somme(cle(fiche, "montant_net")),
                  _donnee(fiche, "retenues") ? MOINS + _somme(cle(fiche, "retenues")) : QString(), QString(),
                  _donnee(fiche, "montant_cotisation_patronale") ? _somme(cle(fiche, "montant_cotisation_patronale"))
                                                                 : QString()});
    return rangs;
}

namespace {

QString periode_de_la_page(const Json& fiche) {
    const Json& mois = cle(fiche, "mois");
    // Month 3 with year 2026 gives "mars 2026". A month that does not read as 1 to 12 is shown as
    // received, without the year: 13 gives "13".
    if (const int m = numero_du_mois(mois)) {
        const QString annee = _forme_texte(cle(fiche, "annee"));
        return annee.isEmpty() ? MOIS[static_cast<std::size_t>(m)]
                               : MOIS[static_cast<std::size_t>(m)] + QLatin1Char(' ') + annee;
    }
    return _donnee(fiche, "mois") ? _forme_texte(mois) : QString();
}

QString sous_titre_de_la_page(const Json& fiche) {
    QStringList parts;
    if (_donnee(fiche, "modele_paie_libelle")) parts << _forme_texte(cle(fiche, "modele_paie_libelle"));
    const Json& fiscales = cle(fiche, "parts_fiscales");
    // The 'g' format drops useless zeros: 2.0 gives "2 parts fiscales", 2.5 gives "2.5 parts
    // fiscales".
    if (fiscales.is_number())
        parts << QString::number(fiscales.get<double>(), 'g', 6) + QStringLiteral(" parts fiscales");
    // A label that is neither text nor number turns into an empty text; removing it avoids a stray
    // separator and lets the beneficiary's name serve as the subtitle when nothing else remains.
    parts.removeAll(QString());
    if (!parts.isEmpty()) return parts.join(QStringLiteral(" · "));
    return _donnee(fiche, "beneficiaire_nom") ? _forme_texte(cle(fiche, "beneficiaire_nom")) : QString();
}

}  // namespace

// The title and subtitle are worked out from the argument `fiche_`, because the base class is
// built before the member `fiche`. The page keeps its own copy of the record and needs nothing
// from the caller afterwards.
PageBulletin::PageBulletin(const Json& fiche_, QWidget* parent)
    : modale::Page(QStringLiteral("Bulletin de paie · ") + periode_de_la_page(fiche_), sous_titre_de_la_page(fiche_),
                   parent, 1000),
      fiche(fiche_),
      tableau(new QTableWidget(this)) {
    tableau->setObjectName(QStringLiteral("TableauBulletin"));
    tableau::habiller(tableau, COLONNES_BULLETIN, 0);
    const QList<QStringList> rangs = lignes_du_bulletin(fiche);
    tableau->setRowCount(static_cast<int>(rangs.size()));
    for (int r = 0; r < rangs.size(); ++r) {
        const QStringList& rang = rangs.at(r);
        // Bold is decided by the text of the first column, so these labels must stay the same as
        // those written by lignes_du_bulletin().
        const bool fort = rang.at(0) == QStringLiteral("Brut") || rang.at(0) == QStringLiteral("Net à payer");
        std::vector<tableau::Cellule> cellules;
        cellules.push_back(tableau::Cellule{.texte = rang.at(0), .fort = fort});
        for (int c = 1; c < rang.size(); ++c)
            cellules.push_back(tableau::Cellule{.texte = rang.at(c), .nombre = true, .fort = fort});
        // There are always at least the two total rows, so the header is aligned even for a
        // payslip without lines.
        if (r == 0) tableau::aligner_entete(tableau, cellules);
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c)
            tableau::poser_cellule(tableau, r, c, cellules[static_cast<std::size_t>(c)]);
    }
    corps->addWidget(tableau, 1);
    const Json& stockees = cle(fiche, "lignes");
    // The notice comes on top of the table, which still shows the stored gross and net.
    if (stockees.is_null() || ((stockees.is_array() || stockees.is_object()) && stockees.empty()))
        dire(SANS_LIGNES, QStringLiteral("alerte"));
    QPushButton* fermer = bouton(QStringLiteral("Fermer"), QStringLiteral("principal"));
    connect(fermer, &QPushButton::clicked, this, &PageBulletin::reject);
}

}  // namespace ui::paie
