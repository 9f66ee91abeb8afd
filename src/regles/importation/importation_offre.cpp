// The registry of import kinds, the kinds of each list screen, and the offer of a screen.
#include "regles/importation/importation_offre.h"
#include "socle/litteral.h"

#include "regles/importation/importation_eleves.h"
#include "regles/importation/importation_historique.h"
#include "regles/importation/importation_parents.h"
#include "regles/importation/importation_personnel.h"

namespace importation {

namespace {

using litteral::u;

}  // namespace

// Built on the first call and shared by later ones. It holds addresses, so each `DESCRIPTEUR()`
// has to return an object that outlives the call, as the static one of the parents' engine does.
const Registre& MOTEURS() {
    static const Registre R{
        &MoteurEleves::DESCRIPTEUR(),  &MoteurEtudiants::DESCRIPTEUR(),   &MoteurHistorique::DESCRIPTEUR(),
        &MoteurParents::DESCRIPTEUR(), &MoteurEnseignants::DESCRIPTEUR(), &MoteurPersonnel::DESCRIPTEUR(),
    };
    return R;
}

const Descripteur* moteur_du_type(const QString& code, const Registre& registre) {
    for (const Descripteur* d : registre) {
        // Null entries and descriptors without a `type_import` are passed over; with two entries
        // of one code, the first wins.
        if (d && d->type_import && d->type_import->code == code) return d;
    }
    return nullptr;
}

const QMap<QString, QStringList>& TYPES_PAR_RESSOURCE() {
    static const QMap<QString, QStringList> T{
        {u("eleves"), {u("eleves"), u("etudiants"), u("historique")}},
        {u("parents"), {u("parents")}},
        {u("enseignants"), {u("enseignants")}},
        {u("personnel"), {u("personnel")}},
    };
    return T;
}

QList<const Descripteur*> moteurs_offerts(const QString& ressource, Connu& connu, const Droits& droits, int revision,
                                          const Registre& registre) {
    QList<const Descripteur*> sortie;
    // A resource the table does not hold yields an empty list, hence an empty offer.
    for (const QString& code : TYPES_PAR_RESSOURCE().value(ressource)) {
        const Descripteur* d = moteur_du_type(code, registre);
        // The null test comes first because a caller's own registry may lack the code; a kind the
        // rights refuse never gets to question `connu`.
        if (!d || !d->permis(droits) || !d->disponible(connu)) continue;
        // Revision 47 drops the past years; 48 keeps them, and so does 0.
        if (code == u("historique") && revision != 0 && revision < REVISION_ARCHIVES) continue;
        sortie << d;
    }
    return sortie;
}

}  // namespace importation
