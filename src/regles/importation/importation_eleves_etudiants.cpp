// The university-student import engine: the pupil engine, offered to a school with programmes, a
// line's class found from its programme and level when it names none.
#include "regles/importation/importation_eleves.h"
#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"

#include "socle/valeurs.h"

#include <algorithm>

namespace importation {

namespace {

using litteral::u;

QString plie(const QString& texte) { return tableur::cle(tableur::Valeur(texte)); }

}  // namespace

const Descripteur& MoteurEtudiants::DESCRIPTEUR() {
    // The resource is "eleves", as for the pupil engine: the two differ in their columns and in
    // how the class is found, not in what they write.
    static const Descripteur D = descripteur_de<MoteurEtudiants>(tableur::ETUDIANTS(), u("eleves"), {u("scolarite")},
                                                                 &MoteurEtudiants::disponible);
    return D;
}

bool MoteurEtudiants::disponible(Connu& connu) { return !connu.lister(u("lmd-parcours")).empty(); }

MoteurEtudiants::MoteurEtudiants(Connu& connu_, const QString& annee_, const Droits& droits, const Json& options_)
    : MoteurEtudiants(DESCRIPTEUR(), connu_, annee_, droits, options_) {}

MoteurEtudiants::MoteurEtudiants(const Descripteur& descripteur, Connu& connu_, const QString& annee_,
                                 const Droits& droits, const Json& options_)
    : MoteurEleves(descripteur, connu_, annee_, droits, options_) {}

void MoteurEtudiants::preparer() {
    // The base indexes come first, since recognition of a student is inherited unchanged and
    // depends on them.
    MoteurEleves::preparer();
    parcours.clear();
    for (const Json& programme : connu.lister(u("lmd-parcours"))) {
        const QString code = plie(valeurs::texte_de(programme, "code"));
        const QString nom = plie(valeurs::texte_de(programme, "nom"));
        parcours[code].push_back(&programme);
        // A programme whose name and code fold to the same key is entered once. Entered twice, its
        // list would have two elements, and classe_de, which wants exactly one, would refuse it.
        if (nom != code) parcours[nom].push_back(&programme);
    }
}

std::optional<Json> MoteurEtudiants::classe_de(LigneLue& ligne, const QString& annee_) {
    const QString valeur_parcours = _texte_lu(ligne, u("parcours"));
    const QString valeur_niveau = _texte_lu(ligne, u("niveau"));
    // A class named on the line wins over the programme and level. When all three are empty the
    // base method is used too, which brings in the default class.
    if (!_texte_lu(ligne, u("classe")).isEmpty() || (valeur_parcours.isEmpty() && valeur_niveau.isEmpty()))
        return MoteurEleves::classe_de(ligne, annee_);
    if (valeur_parcours.isEmpty() || valeur_niveau.isEmpty()) {
        ligne.erreur(u("Le parcours et le niveau vont ensemble : donnez les deux, ou la classe."));
        return std::nullopt;
    }
    const auto trouves = parcours.constFind(plie(valeur_parcours));
    // A key shared by two programmes does not say which is meant, so it is refused just as an
    // unknown one is.
    if (trouves == parcours.constEnd() || trouves->size() != 1) {
        QStringList codes;
        for (const auto& liste : parcours) {
            for (const Json* p : liste) {
                const QString code = valeurs::texte_de(*p, "code");
                // A programme can sit in the index under both its code and its name, hence the
                // check against listing its code twice.
                if (!codes.contains(code)) codes << code;
            }
        }
        // QHash iterates in no fixed order; sorting gives the same message each time and makes the
        // cut to ten codes predictable.
        std::sort(codes.begin(), codes.end());
        const QString connus = codes.isEmpty() ? u("aucun") : QStringList(codes.mid(0, 10)).join(u(", "));
        ligne.erreur(u("Le parcours « ") + valeur_parcours + u(" » n'existe pas. Parcours connus sur ce poste : ") +
                     connus + u("."));
        return std::nullopt;
    }
    const Json& programme = *trouves->front();
    // The level typed in the file and that of each class go through the same abbreviation, so
    // different spellings can meet.
    const QString niveau = tableur::abreviation_niveau(valeur_niveau);
    const QString filiere = _cle_id(valeurs::champ(programme, "filiere"));
    std::vector<const Json*> candidates;
    for (const Json& classe : classes(annee_).toutes) {
        if (tableur::abreviation_niveau(valeurs::texte_de(classe, "niveau_nom")) != niveau) continue;
        // When the programme has no field, the level alone decides. When it has one, a class
        // without a field is set aside like a class of another field.
        if (!filiere.isEmpty() && _cle_id(valeurs::champ(classe, "filiere")) != filiere) continue;
        candidates.push_back(&classe);
    }
    // Only a single candidate is accepted; with two classes at the level, the error names both and
    // asks for the class.
    if (candidates.size() == 1) return *candidates.front();
    const QString code = valeurs::texte_de(programme, "code");
    if (candidates.empty()) {
        ligne.erreur(u("Aucune classe de ") + valeur_niveau + u(" pour le parcours ") + code + u(" en ") +
                     libelle_annee(annee_) + u("."));
        return std::nullopt;
    }
    QStringList noms;
    for (const Json* c : candidates) noms << valeurs::texte_de(*c, "nom");
    ligne.erreur(u("Plusieurs classes de ") + valeur_niveau + u(" ") + code + u(" en ") + libelle_annee(annee_) +
                 u(" (") + noms.join(u(", ")) + u(") : donnez la classe."));
    return std::nullopt;
}

}  // namespace importation
