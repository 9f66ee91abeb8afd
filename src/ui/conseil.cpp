/*
 * Turns report cards into the council's ordered lines and works out the texts a line sends and
 * shows. `lignes_du_conseil` sorts on a key computed once per card, then drops repeated pupils.
 * `changements` builds the body to send, and `retenues` lays a body with the same keys over the
 * stored card.
 */
#include "ui/conseil.h"

#include "texte.h"
#include "valeurs.h"

#include <algorithm>
#include <limits>
#include <QSet>

namespace conseil {

const QStringList& DECISIONS_USUELLES() {
    static const QStringList d{QStringLiteral("Admis"),    QStringLiteral("Admis par rachat"),
                               QStringLiteral("Redouble"), QStringLiteral("Exclu"),
                               QStringLiteral("Réorienté"), QStringLiteral("Passe en classe supérieure")};
    return d;
}

// The order must match the constants RANG to DECISION: "Décision" is entry 5.
const QStringList& COLONNES() {
    static const QStringList c{QStringLiteral("Rang"),    QStringLiteral("Élève"),
                               QStringLiteral("Moyenne"), QStringLiteral("Proposé"),
                               QStringLiteral("Appréciation"), QStringLiteral("Décision")};
    return c;
}

namespace {

struct Cle {
    bool sans_rang;
    long long rang;
    QString nom;
};

bool sans_rang(const Json& carte) {
    const Json& r = valeurs::champ(carte, "rang");
    return r.is_null() || (r.is_string() && r.get_ref<const std::string&>().empty());
}

// A rank made of decimal digits only, as a whole number (a rank beyond the largest one holds
// there); anything else, 0.
long long rang_numerique(const Json& carte) {
    const QString t = valeurs::texte_ou_vide(carte, "rang");
    if (t.isEmpty()) return 0;
    long long n = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        const int chiffre = c.unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. With n =
        // 922337203685477580 and digit 8 the bound is 922337203685477579, so the result stays at
        // the maximum.
        if (n > (std::numeric_limits<long long>::max() - chiffre) / 10) return std::numeric_limits<long long>::max();
        n = n * 10 + chiffre;
    }
    return n;
}

// The first filled field identifies the pupil. The card's own id comes last, so cards naming
// nobody are not merged as long as their ids differ.
QString personne(const Json& carte) {
    for (const char* cle : {"eleve", "inscription", "eleve_nom"}) {
        const Json& v = valeurs::champ(carte, cle);
        if (!valeurs::vide(v)) return valeurs::texte(v);
    }
    return valeurs::texte_ou_vide(carte, "id");
}

QString rogne(const QString& t) { return valeurs::sans_blancs(t); }

}  // namespace

QList<Json> lignes_du_conseil(const QList<Json>& bulletins) {
    std::vector<std::pair<Cle, qsizetype>> ordre;
    ordre.reserve(static_cast<size_t>(bulletins.size()));
    for (qsizetype i = 0; i < bulletins.size(); ++i) {
        const Json& b = bulletins[i];
        ordre.push_back({Cle{sans_rang(b), rang_numerique(b), texte::plat(valeurs::texte_ou_vide(b, "eleve_nom"))}, i});
    }
    // Comparing numbers puts rank 9 before 10. The stable sort leaves full ties in input order,
    // which settles the card a pupil keeps.
    std::stable_sort(ordre.begin(), ordre.end(), [](const auto& a, const auto& b) {
        if (a.first.sans_rang != b.first.sans_rang) return !a.first.sans_rang;
        if (a.first.rang != b.first.rang) return a.first.rang < b.first.rang;
        return a.first.nom < b.first.nom;
    });
    QList<Json> lignes;
    QSet<QString> vus;
    for (const auto& [cle, i] : ordre) {
        const QString qui = personne(bulletins[i]);
        // The cards are already sorted, so a pupil with ranks 3 and 1 keeps the card of rank 1.
        if (vus.contains(qui)) continue;
        vus.insert(qui);
        lignes.append(bulletins[i]);
    }
    return lignes;
}

// Both sides are trimmed before comparing: " Admis " typed over a stored "Admis" sends nothing.
Json changements(const Json& avant, const QString& appreciation, const QString& decision) {
    Json corps = Json::object();
    const QString a = rogne(appreciation);
    if (a != rogne(valeurs::texte_ou_vide(avant, "appreciation_conseil"))) corps["appreciation_conseil"] = json::utf8(a);
    const QString d = rogne(decision);
    if (d != rogne(valeurs::texte_ou_vide(avant, "decision_conseil"))) corps["decision_conseil"] = json::utf8(d);
    return corps;
}

Json retenues(const Json& avant, const Json& corps) {
    auto conseil = [&](const char* cle) {
        const bool donne = corps.is_object() && corps.contains(cle);
        // A key present in `corps` wins even when empty. Erasing a stored "Admis" thus brings back
        // the proposal, say "Redouble".
        return rogne(valeurs::texte_ou_vide(donne ? corps.at(cle) : valeurs::champ(avant, cle)));
    };
    auto retenue = [&](const char* cle_conseil, const char* cle_proposee) {
        const QString c = conseil(cle_conseil);
        return c.isEmpty() ? valeurs::texte_ou_vide(avant, cle_proposee) : c;
    };
    Json r = Json::object();
    r["appreciation_retenue"] = json::utf8(retenue("appreciation_conseil", "appreciation"));
    r["decision_retenue"] = json::utf8(retenue("decision_conseil", "decision"));
    return r;
}

}  // namespace conseil
