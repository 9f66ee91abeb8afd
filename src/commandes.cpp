/*
 * Finds the screen behind a figure by searching its folded label for known word fragments and
 * returning the first listed code that the caller says can be opened.
 */
#include "commandes.h"

#include "texte.h"

#include <QSet>

namespace commandes {

// The order is the priority: a label holding both "retard" and "eleve" gives "impayes" when that
// can be opened, and "r:eleves" is tried only after it. Fragments are compared with a folded
// label, so they carry no accents or capitals, and they are cut short to match several endings:
// "recouvr" is found in "recouvrement" and in "recouvrer".
const std::vector<std::pair<QString, QStringList>> SOURCES_DES_CHIFFRES = {
    {QStringLiteral("impaye"), {QStringLiteral("impayes")}},
    {QStringLiteral("recouvr"), {QStringLiteral("impayes")}},
    {QStringLiteral("retard"), {QStringLiteral("impayes")}},
    {QStringLiteral("encaiss"), {QStringLiteral("r:encaissements"), QStringLiteral("encaissements")}},
    {QStringLiteral("recette"), {QStringLiteral("r:encaissements"), QStringLiteral("encaissements")}},
    {QStringLiteral("verse"), {QStringLiteral("r:encaissements"), QStringLiteral("encaissements")}},
    {QStringLiteral("depense"), {QStringLiteral("r:pieces-comptables"), QStringLiteral("pieces")}},
    {QStringLiteral("paie"), {QStringLiteral("r:fiches-paie"), QStringLiteral("paie")}},
    {QStringLiteral("salai"), {QStringLiteral("r:fiches-paie"), QStringLiteral("paie")}},
    {QStringLiteral("absen"), {QStringLiteral("r:absences"), QStringLiteral("absences")}},
    {QStringLiteral("seance"), {QStringLiteral("r:seances"), QStringLiteral("seances")}},
    {QStringLiteral("eleve"), {QStringLiteral("r:eleves"), QStringLiteral("eleves")}},
    {QStringLiteral("inscri"), {QStringLiteral("r:inscriptions")}},
    {QStringLiteral("effectif"), {QStringLiteral("r:eleves"), QStringLiteral("eleves")}},
    {QStringLiteral("classe"), {QStringLiteral("r:classes"), QStringLiteral("classes")}},
    {QStringLiteral("enseignant"), {QStringLiteral("r:enseignants"), QStringLiteral("enseignants")}},
    {QStringLiteral("personnel"), {QStringLiteral("r:personnel")}},
    {QStringLiteral("parent"), {QStringLiteral("r:parents"), QStringLiteral("parents")}},
    {QStringLiteral("famille"), {QStringLiteral("r:parents"), QStringLiteral("parents")}},
    {QStringLiteral("notification"), {QStringLiteral("notifications")}},
    {QStringLiteral("ecole"), {QStringLiteral("r:ecoles"), QStringLiteral("ecoles")}},
};

QString source_du_chiffre(const QString& libelle, const QStringList& ouvrables) {
    const QString plie = texte::plat(libelle);
    const QSet<QString> ouverts(ouvrables.begin(), ouvrables.end());
    for (const auto& [racine, codes] : SOURCES_DES_CHIFFRES) {
        if (!plie.contains(racine)) continue;
        for (const QString& code : codes) {
            // A fragment that matches but has no code to open does not end the search; the later
            // fragments are still tried.
            if (ouverts.contains(code)) return code;
        }
    }
    return QString();
}

}  // namespace commandes
