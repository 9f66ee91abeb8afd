// CTest label: noms_comme_on_les_ecrit
// The headers offices give a guardian's or a parent's full name, known by each import; and the
// key by which one guardian written with and without his honorific, or his given name's first
// piece, is one person.
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

using litteral::u;

TEST(NomsDesTuteurs, LesEntetesDuNomEntier) {
    struct Cas {
        const tableur::TypeImport& type;
        const char* colonne;
        std::vector<const char*> entetes;
    };
    const Cas cas[] = {
        {tableur::ELEVES(),
         "tuteur_nom",
         {"Prénom et nom du tuteur", "Prénom et nom du parent", "Nom et prénom du tuteur", "Nom et prénoms du tuteur",
          "Prénoms et nom du parent", "Nom et prénom du parent", "NOM ET PRENOM DU TUTEUR", "Prénom nom du tuteur",
          "Nom complet du tuteur", "Nom prénom du parent", "Noms et prénoms du tuteur"}},
        {tableur::PARENTS(),
         "nom_complet",
         {"Prénom et nom du parent", "Nom et prénom du parent", "Prénom et nom du tuteur", "Nom et prénom du tuteur",
          "Prénoms et nom du parent", "Nom et prénoms du tuteur", "Nom complet du parent"}},
    };
    for (const Cas& c : cas) {
        for (const char* entete : c.entetes) {
            SCOPED_TRACE(entete);
            // Beside the other columns of a real list.
            const QStringList entetes = c.colonne == std::string("tuteur_nom")
                                            ? QStringList{u("Nom"), u("Prénom"), u("Classe"), u(entete), u("Contact")}
                                            : QStringList{u(entete), u("Téléphone"), u("Enfants")};
            const QMap<int, QString> a = tableur::associer(entetes, c.type);
            EXPECT_EQ(a.value(static_cast<int>(entetes.indexOf(u(entete)))), u(c.colonne)) << c.type.code.toStdString();
            if (c.colonne == std::string("tuteur_nom")) {
                EXPECT_EQ(a.value(0), u("nom"));
                EXPECT_EQ(a.value(1), u("prenom"));
            }
        }
    }
    // The order a header gives: the surname first, the given names first, or none (the
    // template's: the given names first).
    for (const char* entete : {"Nom et prénom du tuteur", "NOM PRENOM", "Nom et prénoms du parent"})
        EXPECT_TRUE(tableur::nom_d_abord(u(entete))) << entete;
    for (const char* entete : {"Prénom et nom du tuteur", "Nom du tuteur", "Tuteur", "Parent"})
        EXPECT_FALSE(tableur::nom_d_abord(u(entete))) << entete;
}

TEST(NomsDesTuteurs, UnSeulTuteurAvecEtSansSonTitre) {
    struct Cas {
        const char* un;
        const char* autre;
        bool prenom_d_abord;
    };
    // Split by the rule, each pair names one person.
    const Cas memes[] = {
        {"Adja Fatou DIOP", "Fatou Diop", true},
        {"El Hadji Moussa DIENG", "DIENG Moussa", true},
        {"Serigne Modou NDIAYE", "Modou Ndiaye", true},
        {"Sokhna Awa MBAYE", "Awa MBAYE", true},
        {"Imam Fall Ousmane", "Fall Ousmane", false},
        {"Mame Diarra BOUSSO", "Diarra Bousso", true},
        {"Hadja Salimata KABORÉ", "salimata kaboré", true},
    };
    for (const Cas& c : memes) {
        SCOPED_TRACE(c.un);
        const auto [p1, n1] = tableur::separer_nom_complet(u(c.un), c.prenom_d_abord);
        const auto [p2, n2] = tableur::separer_nom_complet(u(c.autre), c.prenom_d_abord);
        EXPECT_EQ(n1, n2);
        EXPECT_EQ(tableur::cle_de_personne(p1, n1), tableur::cle_de_personne(p2, n2));
        // Written back for the server, the name splits the same way again, whatever the order.
        const QString transmis = tableur::nom_a_transmettre(p1, n1);
        for (const bool ordre : {true, false}) {
            const auto [p3, n3] = tableur::separer_nom_complet(transmis, ordre);
            EXPECT_EQ(p3, p1) << transmis.toStdString();
            EXPECT_EQ(n3, n1) << transmis.toStdString();
        }
    }
    // Two persons stay two.
    EXPECT_NE(tableur::cle_de_personne(u("Fatou"), u("Diop")), tableur::cle_de_personne(u("Awa"), u("Diop")));
    // A given name's first piece never becomes the surname, in either order.
    for (const bool ordre : {true, false}) {
        EXPECT_EQ(tableur::separer_nom_complet(u("Serigne Mbacké Sy"), ordre).second, u("Sy"));
        EXPECT_EQ(tableur::separer_nom_complet(u("Sy Serigne Mbacké"), ordre).second, u("Sy"));
        EXPECT_EQ(tableur::separer_nom_complet(u("Sokhna Aïda Diallo"), ordre).first, u("Sokhna Aïda"));
    }
}
