// CTest label: noms_du_congo_et_du_tchad
// People as the registers of Kinshasa and N'Djamena write them, split by the one rule with the
// words of the school's country: in the RD Congo the surname and the post-name stay together as
// the surname and the given name comes last (unless a header puts it first), a tie (« wa »,
// « épse », « épouse », « veuve ») takes the whole name after it to the surname; in Chad the
// pilgrims' titles (« Hadjé », « Al-Hadj », « El-Hadj », « Alhadj », « Elhadj », « Hadji ») are no
// given name. One person written with and without the title or the tie is one key. Then the
// headers of a Congolese list, and the numbers of a Kinshasa school that end as a Lomé family's.
#include "regles/importation/importation_parents.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_telephones.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"
#include "soutien/nom_separe.h"

#include <gtest/gtest.h>

using litteral::u;

namespace {

struct Cas {
    const char* pays;
    const char* ecrit;
    bool prenom_d_abord;  // as the road passes it (the API and a guardian's plain header: true)
    const char* prenom;
    const char* nom;
    const char* autrement;  // the same person written otherwise (without the tie or the title)
};

const Cas CAS[] = {
    // Kinshasa: surname, post-name, given name; in capitals or not; whatever order the road assumes.
    {"RD Congo", "KABASELE MBUYI Trésor", true, "Trésor", "Kabasele Mbuyi", "Trésor KABASELE MBUYI"},
    {"RD Congo", "Kabasele Mbuyi Trésor", true, "Trésor", "Kabasele Mbuyi", "KABASELE MBUYI Trésor"},
    {"RD Congo", "kabasele mbuyi trésor", false, "Trésor", "Kabasele Mbuyi", "Kabasele Mbuyi Trésor"},
    {"RD Congo", "Mbuyi Kabasele Jean-Pierre", true, "Jean-Pierre", "Mbuyi Kabasele", "Jean-Pierre MBUYI KABASELE"},
    {"RD Congo", "Lukusa Tshibanda Marie-Claire", false, "Marie-Claire", "Lukusa Tshibanda",
     "LUKUSA TSHIBANDA Marie-Claire"},
    {"RD Congo", "Ilunga wa Ilunga Patrice", true, "Patrice", "Ilunga wa Ilunga", "Patrice ILUNGA"},
    {"RD Congo", "ILUNGA WA ILUNGA Patrice", true, "Patrice", "Ilunga wa Ilunga", "Ilunga Patrice"},
    {"RD Congo", "Kalala wa Kalala Mwamba Dieudonné", true, "Dieudonné", "Kalala wa Kalala Mwamba", "KALALA Dieudonné"},
    {"RD Congo", "Mme NSIMBA MAKIESE épouse LUTETE Odette", true, "Odette", "Nsimba Makiese épouse Lutete",
     "Odette NSIMBA MAKIESE"},
    {"RD Congo", "NGALULA MUJINGA épse KALONJI MUTOMBO", true, "Mujinga", "Ngalula épse Kalonji Mutombo",
     "NGALULA MUJINGA"},
    {"RD Congo", "Ngalula Mujinga épse KALONJI MUTOMBO", true, "Mujinga", "Ngalula épse Kalonji Mutombo",
     "ngalula mujinga"},
    {"RD Congo", "MBOMBO Thérèse veuve TSHISEKEDI MULUMBA", true, "Thérèse", "Mbombo veuve Tshisekedi Mulumba",
     "MBOMBO Thérèse"},
    // N'Djamena: the pilgrims' titles, with and without capitals, hyphenated or in one word.
    {"Tchad", "Hadjé Fatimé Ahmat", true, "Fatimé", "Ahmat", "Fatimé AHMAT"},
    {"Tchad", "Hadje Fatimé AHMAT", true, "Fatimé", "Ahmat", "Fatimé Ahmat"},
    {"Tchad", "HADJÉ FATIMÉ AHMAT", true, "Fatimé", "Ahmat", "FATIMÉ AHMAT"},
    {"Tchad", "AHMAT Hadjé Fatimé", false, "Fatimé", "Ahmat", "AHMAT Fatimé"},
    {"Tchad", "Al-Hadj Moussa ALI", true, "Moussa", "Ali", "Moussa ALI"},
    {"Tchad", "al-hadj moussa ali", true, "Moussa", "Ali", "Moussa Ali"},
    {"Tchad", "El-Hadj Mahamat Saleh ABAKAR", true, "Mahamat Saleh", "Abakar", "Mahamat Saleh ABAKAR"},
    {"Tchad", "Al Hadj Brahim OUMAR", true, "Brahim", "Oumar", "Brahim OUMAR"},
    {"Tchad", "Alhadj Brahim Oumar", true, "Brahim", "Oumar", "Brahim OUMAR"},
    {"Tchad", "Elhadj Abdelkerim YOUSSOUF", true, "Abdelkerim", "Youssouf", "Abdelkerim Youssouf"},
    {"Tchad", "Hadji Ousmane MAHAMAT", true, "Ousmane", "Mahamat", "Ousmane MAHAMAT"},
    {"Tchad", "ABAKAR Achta épouse MAHAMAT SALEH", false, "Achta", "Abakar épouse Mahamat Saleh", "Achta ABAKAR"},
};

}  // namespace

TEST(NomsDuCongoEtDuTchad, LesNomsEntiersEtLesTitres) {
    for (const Cas& c : CAS) {
        SCOPED_TRACE(std::string(c.pays) + " : " + c.ecrit);
        const auto [prenom, nom] = soutien::separe_puis_retransmis(c.ecrit, c.prenom_d_abord, c.pays, c.prenom, c.nom);
        // Under a header that gives no order, the same; the person's key is one however written.
        const auto [p2, n2] = tableur::separer_nom_complet(u(c.ecrit), !c.prenom_d_abord, u(c.pays));
        if (QLatin1String(c.pays) == QLatin1String("RD Congo")) {
            EXPECT_EQ(p2, prenom);
            EXPECT_EQ(n2, nom);
        }
        const auto [pa, na] = tableur::separer_nom_complet(u(c.autrement), c.prenom_d_abord, u(c.pays));
        const QString cle = tableur::cle_de_personne(prenom, nom, u(c.pays));
        EXPECT_FALSE(cle.isEmpty());
        EXPECT_EQ(cle, tableur::cle_de_personne(pa, na, u(c.pays))) << c.autrement;
        EXPECT_EQ(cle, tableur::cle_du_nom_entier(u(c.autrement), u(c.pays))) << c.autrement;
    }
}

TEST(NomsDuCongoEtDuTchad, LOrdreQueDonneUnEntete) {
    // A header that puts the given name first is read so, even in Kinshasa.
    struct Entete {
        const char* ecrit;
        bool prenom_d_abord;
        const char *prenom, *nom;
    };
    const Entete CAS_ENTETE[] = {
        {"Patrice Ilunga wa Ilunga", true, "Patrice", "Ilunga wa Ilunga"},
        {"Jean-Pierre Mbuyi Kabasele", true, "Jean-Pierre", "Mbuyi Kabasele"},
        {"Lukusa Tshibanda Marie-Claire", false, "Marie-Claire", "Lukusa Tshibanda"},
        {"Marie-Claire LUKUSA TSHIBANDA", true, "Marie-Claire", "Lukusa Tshibanda"},
    };
    for (const Entete& c : CAS_ENTETE) {
        SCOPED_TRACE(c.ecrit);
        const auto [prenom, nom] = tableur::separer_nom_complet(u(c.ecrit), c.prenom_d_abord, u("RD Congo"), true);
        EXPECT_EQ(prenom, u(c.prenom));
        EXPECT_EQ(nom, u(c.nom));
    }
    // Elsewhere a title of Chad is a given name's word like another, and the surname one word.
    EXPECT_EQ(tableur::separer_nom_complet(u("Kabasele Mbuyi Trésor"), true, u("Mali")),
              (std::pair<QString, QString>{u("Kabasele Mbuyi"), u("Trésor")}));
    EXPECT_TRUE(tableur::nom_entier_du_pays(u("RD Congo")));
    EXPECT_FALSE(tableur::nom_entier_du_pays(u("Congo")));
    EXPECT_FALSE(tableur::nom_entier_du_pays(u("Tchad")));
}

TEST(NomsDuCongoEtDuTchad, LesEntetesDUneListeCongolaise) {
    for (const tableur::TypeImport* type : {&tableur::ELEVES(), &tableur::PARENTS(), &tableur::PERSONNEL()}) {
        SCOPED_TRACE(type->code.toStdString());
        const QMap<int, QString> trois = tableur::associer({u("Nom"), u("Post-nom"), u("Prénom")}, *type);
        EXPECT_EQ(trois.value(0), u("nom"));
        EXPECT_EQ(trois.value(1), u("post_nom"));
        EXPECT_EQ(trois.value(2), u("prenom"));
        EXPECT_EQ(tableur::associer({u("POSTNOM")}, *type).value(0), u("post_nom"));
        const QMap<int, QString> une = tableur::associer({u("Noms")}, *type);
        EXPECT_EQ(une.value(0), u("nom_complet"));
        EXPECT_TRUE(tableur::manquantes(*type, {u("nom_complet")}).filter(u("nom")).isEmpty());
    }
    EXPECT_TRUE(tableur::nom_d_abord(u("Noms")));
    EXPECT_TRUE(tableur::nom_d_abord(u("NOMS DE L'ÉLÈVE")));
    EXPECT_FALSE(tableur::prenom_d_abord(u("Noms")));
}

TEST(NomsDuCongoEtDuTchad, LesNumerosQuiFinissentPareil) {
    // A Kinshasa school's numbers: nine digits after the trunk « 0 »; a Lomé family's eight
    // digits end as the first one does, and two operators' numbers differ by one digit.
    const QString kin = u("RD Congo");
    for (const char* n : {"089 234 5678", "099 234 5678", "+228 92 34 56 78", "+235 66 23 45 67"})
        EXPECT_TRUE(tableur::lire_numero(u(n), kin).valide) << n;
    EXPECT_EQ(importation::numero_entier(u("089 234 5678"), kin), u("243892345678"));
    EXPECT_EQ(importation::numero_entier(u("+243 89 234 5678"), kin), u("243892345678"));
    EXPECT_EQ(importation::numero_entier(u("+228 92 34 56 78"), kin), u("22892345678"));
    EXPECT_EQ(importation::numero_entier(u("pas de numéro"), kin), QString());
    struct Paire {
        const char *pays, *a, *b;
        bool meme;
    };
    const Paire PAIRES[] = {
        {"RD Congo", "089 234 5678", "+228 92 34 56 78", false},
        {"RD Congo", "089 234 5678", "099 234 5678", false},
        {"RD Congo", "0892345678", "+243 89 234 5678", true},
        {"RD Congo", "00243 89 234 5678", "089.234.5678", true},
        {"Togo", "92 34 56 78", "+228 92 34 56 78", true},
        {"Togo", "92 34 56 78", "+243 89 234 5678", false},
        {"Tchad", "66 23 45 67", "+235 66 23 45 67", true},
        {"Tchad", "66 23 45 67", "+228 66 23 45 67", false},
    };
    for (const Paire& p : PAIRES) {
        SCOPED_TRACE(std::string(p.pays) + " : " + p.a + " / " + p.b);
        EXPECT_EQ(importation::meme_numero(u(p.a), u(p.b), u(p.pays)), p.meme);
        EXPECT_EQ(importation::meme_numero(u(p.b), u(p.a), u(p.pays)), p.meme);
        EXPECT_EQ(importation::numero_entier(u(p.a), u(p.pays)) == importation::numero_entier(u(p.b), u(p.pays)),
                  p.meme);
    }
}
