// CTest label: noms_comme_on_les_ecrit
// A staff list whose names are written whole, as offices of Senegal, Mali, Burkina Faso and Côte
// d'Ivoire write them: the staff import splits them by the guardians' rule (capitals anywhere,
// honorifics off wherever they stand, a given name's first piece kept with the given name, the
// header's order without capitals), and the body it sends carries that given name and surname.
#include "moteur_essai.h"
#include "regles/importation/importation_personnel.h"

#include <gtest/gtest.h>

using namespace essai;

TEST(NomsDuPersonnel, LeNomEntierSepareParLaMemeRegle) {
    struct Cas {
        const char* ecrit;
        const char* prenom;
        const char* nom;
    };
    struct Passe {
        const char* entete;
        std::vector<Cas> cas;
    };
    const Passe passes[] = {
        {"Prénom et nom",
         {{"El Hadji Moussa DIENG", "Moussa", "Dieng"},
          {"Adja Fatou Diop", "Fatou", "Diop"},
          {"Serigne Modou NDIAYE", "Serigne Modou", "Ndiaye"},
          {"Imam Ousmane Fall", "Ousmane", "Fall"},
          {"Hadja Salimata KABORÉ", "Salimata", "Kaboré"},
          {"KOUASSI Aya", "Aya", "Kouassi"}}},
        {"Nom et prénom",
         {{"Diop Adja Fatou", "Fatou", "Diop"},
          {"Sokhna Mariama Sy", "Sokhna Mariama", "Sy"},
          {"Coulibaly El Hadj Seydou", "Seydou", "Coulibaly"},
          {"Mme Traoré Awa", "Awa", "Traoré"}}},
    };
    for (const Passe& p : passes) {
        SCOPED_TRACE(p.entete);
        Ecole ecole;
        importation::MoteurPersonnel moteur(ecole.connu);
        tableur::Tableau t;
        t.entetes = {u(p.entete), u("Téléphone")};
        int numero = 2, rang = 0;
        for (const Cas& c : p.cas) t.lignes.append({numero++, {u(c.ecrit), u("76 40 12 %1").arg(10 + rang++)}});
        const importation::Lecture l =
            moteur.analyser(t, importation::Association{{0, u("nom_complet")}, {1, u("telephone")}});
        ASSERT_EQ(l.lignes.size(), static_cast<qsizetype>(p.cas.size()));
        for (std::size_t i = 0; i < p.cas.size(); ++i) {
            SCOPED_TRACE(p.cas[i].ecrit);
            const importation::LigneLue& ligne = l.lignes[static_cast<qsizetype>(i)];
            const Json corps = moteur.corps(ligne);
            EXPECT_EQ(corps["prenom"], p.cas[i].prenom);
            EXPECT_EQ(corps["nom"], p.cas[i].nom);
        }
    }
}
