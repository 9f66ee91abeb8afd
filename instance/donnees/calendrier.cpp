/*
 * Judges a row of `ecoles` or `periodes` against the calendar. Both entry points return at once
 * for another resource, or when the change touches none of the fields they judge. The zone check
 * adds its complaint to the caller's `champs`, while the period check gathers its own and throws
 * it.
 */
#include "donnees/calendrier.h"

#include "donnees/champs.h"
#include "donnees/lignes.h"
#include "regles/tableur/tableur_fuseaux.h"
#include "serveur/routeur.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>

namespace instance::calendrier {

namespace {

// Takes an integer or a text holding one, so 2 and " 2 " give the same order. Anything else gives
// nothing, and the row is then left out of the comparison.
std::optional<long long> ordre_de(const Json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// Cuts to ten characters, so a date followed by a time still counts, and gives "" unless they form
// a real day (2025-02-30 does not). The result stays in ISO form, whose text order is the order of
// the days.
std::string jour_de(const Json& v) {
    const std::string t = texte_id(v).substr(0, 10);
    return QDate::fromString(QString::fromStdString(t), Qt::ISODate).isValid() ? t : std::string();
}

std::string en_clair(const std::string& iso) {
    return QDate::fromString(QString::fromStdString(iso), Qt::ISODate)
        .toString(QStringLiteral("dd/MM/yyyy"))
        .toStdString();
}

void juger_l_ordre(Services& s, const Json& ligne, Json& champs) {
    const std::optional<long long> ordre = ordre_de(cle(ligne, "ordre"));
    const std::string debut = jour_de(cle(ligne, "date_debut"));
    if (!ordre || debut.empty()) return;
    const std::string id = texte_id(cle(ligne, "id"));
    for (const Json& autre :
         s.lignes.referencants("periodes", "annee_scolaire", false, texte_id(cle(ligne, "annee_scolaire")))) {
        if (texte_id(cle(autre, "id")) == id) continue;
        const std::optional<long long> son_ordre = ordre_de(cle(autre, "ordre"));
        const std::string son_debut = jour_de(cle(autre, "date_debut"));
        if (!son_ordre || son_debut.empty() || *son_ordre == *ordre || son_debut == debut) continue;
        // The two agree when both comparisons give the same answer. Order 2 starting 2025-01-06
        // against order 1 starting 2025-02-03 gives false and true, so it is refused with "après".
        if ((*ordre < *son_ordre) == (debut < son_debut)) continue;
        const bool avant = *ordre < *son_ordre;
        champs["ordre"] =
            liste("L'ordre " + std::to_string(*ordre) + " place cette période " + (avant ? "avant" : "après") + " « " +
                  texte_id(cle(autre, "nom")) + " » (ordre " + std::to_string(*son_ordre) + "), qui commence le " +
                  en_clair(son_debut) + (avant ? ", avant elle" : ", après elle") +
                  " : les périodes d'une année se suivent dans l'ordre de leurs dates.");
        return;
    }
}

}  // namespace

void juger(const Ressource& r, const Json& ligne, const Json* cles, Json& champs) {
    if (r.nom != "ecoles" || (cles && !cles->contains("fuseau")) || champs.contains("fuseau")) return;
    const QString faux = tableur::fuseau_non_valable(QString::fromStdString(texte_id(cle(ligne, "fuseau"))));
    if (!faux.isEmpty()) champs["fuseau"] = liste(faux.toStdString());
}

void juger_les_periodes(Services& s, const Ressource& r, const Json& ligne, const Json* cles) {
    if (r.nom != "periodes" || (cles && !cles->contains("ordre") && !cles->contains("date_debut"))) return;
    Json champs = Json::object();
    juger_l_ordre(s, ligne, champs);
    if (!champs.empty()) throw refus::champs(std::move(champs));
}

}  // namespace instance::calendrier
