// CTest label: import_personnel
// The other-staff engine: the post found by its folded name (the last of the mirror on a tie),
// an unknown post with the list of known ones, the required columns in their order, the body.
#include "noyau/importation/ecole_personnel.h"

#include "socle/valeurs.h"

#include <gtest/gtest.h>

using namespace personnel_essai;
using importation::LigneLue;
using importation::MoteurPersonnel;

namespace {

const QStringList COLONNES{u("nom"), u("prenom"), u("telephone"), u("poste"), u("salaire_mensuel")};

}  // namespace

TEST(MoteurPersonnel, TrouveLePosteSansCapitalesAccentsNiPonctuationSinonLesNomme) {
    struct Cas {
        const char* poste;
        const char* id;       // the post found, "" for none
        const char* message;  // the line's error, "" for none
    };
    const Cas cas[] = {{"SECRETAIRE", "p3", ""},
                       {"  secrétaire !", "p3", ""},
                       {"comptable", "p1", ""},
                       {"Gardien", "",
                        "Le poste « Gardien » n'existe pas. Postes connus sur ce poste : Comptable, "
                        "Secretaire."}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.poste);
        essai::Ecole ecole;
        ecole_de_base(ecole);
        MoteurPersonnel moteur(ecole.connu);
        importation::Lecture lecture =
            lire(moteur, {COLONNES, {{u("Dembélé"), u("Sali"), u(""), u(c.poste), u("90000")}}});
        LigneLue& ligne = lecture.lignes[0];
        EXPECT_EQ(ligne.erreurs.join(u("|")), u(c.message));
        EXPECT_EQ(importation::_cle_id(valeurs::champ(valeurs::champ(ligne.plan, "poste"), "id")), u(c.id));
        if (*c.id) {
            const QList<importation::Ecriture> gestes = moteur.ecritures(ligne, importation::CREER);
            ASSERT_EQ(gestes.size(), 1);
            EXPECT_EQ(gestes[0].ressource, u("personnel"));
            EXPECT_EQ(gestes[0].corps.value("poste", ""), c.id);
            EXPECT_EQ(gestes[0].corps.value("est_actif", false), true);
            EXPECT_EQ(gestes[0].corps.value("salaire_mensuel", 0), 90000);
        }
    }
}

TEST(MoteurPersonnel, SansPosteConnuEtSansRienLesErreursDansLeurOrdre) {
    essai::Ecole ecole;
    MoteurPersonnel moteur(ecole.connu);
    const importation::Lecture lecture =
        lire(moteur, {COLONNES,
                      {{u("Dembélé"), u("Sali"), u("76 00 00 01"), u("Comptable"), u("90000")},
                       {u(""), u(""), u(""), u(""), u("")},
                       {u("Bah"), u("Ali"), u("76 00 00 01"), u("Comptable"), u("90000")}}});
    EXPECT_EQ(lecture.lignes[0].erreurs,
              QStringList{u("Le poste « Comptable » n'existe pas. Postes connus sur ce poste : aucun.")});
    EXPECT_EQ(lecture.lignes[1].erreurs,
              (QStringList{u("Nom : obligatoire, et vide ici."), u("Prénom : obligatoire, et vide ici."),
                           u("Poste : obligatoire, et vide ici."), u("Salaire mensuel : obligatoire, et vide ici.")}));
    // A line in error is not met: the same telephone later is not « figure déjà ».
    EXPECT_EQ(lecture.lignes[2].erreurs.size(), 1);
    EXPECT_FALSE(lecture.lignes[2].erreurs[0].contains(u("figure déjà")));
}
