// CTest label: noms_des_registres
// Guardians as the registers of Côte d'Ivoire, Cameroon and Benin write them, split by the one
// rule: a married or widowed tie (« épouse », « ép. », « Epse », « épse », « née », « veuve »,
// « Vve », in any case) and the name after it wherever they stand stay with the surname, never
// with the given names, in either order; « Feu » and the country's titles are no given name; the
// person's key is the same with and without the tie or the title. Then the numbers of the two
// countries whose numbering changed, judged by today's: the former eight digits refused with the
// sentence giving today's form, the ten digits read in the international form.
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_telephones.h"
#include "regles/tableur/tableur_valeurs.h"
#include "socle/litteral.h"
#include "soutien/chiffres.h"
#include "soutien/nom_separe.h"

#include <gtest/gtest.h>

using litteral::u;

namespace {

struct Cas {
    const char* pays;
    const char* ecrit;
    bool prenom_d_abord;
    const char* prenom;
    const char* nom;
    const char* sans;  // the same person written without the tie or the title
};

const Cas CAS[] = {
    // Abidjan: the surname first, the married name after the given names, or after the surname.
    {"Côte d'Ivoire", "TRAORÉ Aminata épouse OUATTARA", false, "Aminata", "Traoré épouse Ouattara", "TRAORÉ Aminata"},
    {"Côte d'Ivoire", "TRAORÉ Aminata épouse OUATTARA", true, "Aminata", "Traoré épouse Ouattara", "Aminata TRAORÉ"},
    {"Côte d'Ivoire", "Traoré Aminata épouse Ouattara", false, "Aminata", "Traoré épouse Ouattara", "Traoré Aminata"},
    {"Côte d'Ivoire", "traoré aminata ÉPOUSE ouattara", false, "Aminata", "Traoré épouse Ouattara", "traoré aminata"},
    {"Côte d'Ivoire", "Aminata TRAORÉ épouse OUATTARA", true, "Aminata", "Traoré épouse Ouattara", "Aminata Traoré"},
    {"Côte d'Ivoire", "KOUASSI Aya ép. KONAN", false, "Aya", "Kouassi ép. Konan", "KOUASSI Aya"},
    {"Côte d'Ivoire", "KOUASSI ép. KONAN Aya", false, "Aya", "Kouassi ép. Konan", "Aya KOUASSI"},
    {"Côte d'Ivoire", "Kouassi Aya Ep. Konan", false, "Aya", "Kouassi ep. Konan", "Kouassi Aya"},
    {"Côte d'Ivoire", "Mme KONÉ Mariam Vve DIABATÉ", false, "Mariam", "Koné vve Diabaté", "Mariam KONÉ"},
    {"Côte d'Ivoire", "Feu KOFFI Ahou", false, "Ahou", "Koffi", "KOFFI Ahou"},
    {"Côte d'Ivoire", "feu Koffi Ahou", false, "Ahou", "Koffi", "Koffi Ahou"},
    {"Côte d'Ivoire", "FEU KOFFI Ahou", true, "Ahou", "Koffi", "Ahou KOFFI"},
    // Douala: « Epse » and « épse », « née », and the scholar's title.
    {"Cameroun", "Marie NGONO Epse FOTSO", true, "Marie", "Ngono epse Fotso", "Marie NGONO"},
    {"Cameroun", "NGONO Marie épse FOTSO", false, "Marie", "Ngono épse Fotso", "NGONO Marie"},
    {"Cameroun", "Ngono Marie EPSE Fotso", false, "Marie", "Ngono epse Fotso", "Ngono Marie"},
    {"Cameroun", "ATANGANA Jeanne née MBALLA", false, "Jeanne", "Atangana née Mballa", "Jeanne ATANGANA"},
    {"Cameroun", "Essomba ép. Ndongo Thérèse", false, "Thérèse", "Essomba ép. Ndongo", "Essomba Thérèse"},
    {"Cameroun", "Mallam ABOUBAKAR Oumarou", true, "Oumarou", "Aboubakar", "Oumarou ABOUBAKAR"},
    {"Cameroun", "Mallam Aboubakar", true, "Mallam", "Aboubakar", "Aboubakar"},
    {"Cameroun", "Feu Mallam Aboubakar", true, "Mallam", "Aboubakar", "Aboubakar"},
    // Parakou: the widow's tie, spelt out or abbreviated.
    {"Bénin", "AGOSSOU Pélagie Vve HOUNSOU", false, "Pélagie", "Agossou vve Hounsou", "AGOSSOU Pélagie"},
    {"Bénin", "agossou pélagie VVE hounsou", false, "Pélagie", "Agossou vve Hounsou", "agossou pélagie"},
    {"Bénin", "Pélagie AGOSSOU veuve HOUNSOU", true, "Pélagie", "Agossou veuve Hounsou", "AGOSSOU Pélagie"},
    {"Bénin", "DOSSOU Rose épouse AHO née KPADONOU", false, "Rose", "Dossou épouse Aho née Kpadonou", "Rose DOSSOU"},
    {"Bénin", "Feu HOUNKPÈ Codjo", false, "Codjo", "Hounkpè", "Codjo HOUNKPÈ"},
};

}  // namespace

TEST(NomsDesRegistres, LesLiensEtLesTitres) {
    for (const Cas& c : CAS) {
        SCOPED_TRACE(std::string(c.pays) + " : " + c.ecrit + (c.prenom_d_abord ? " (prénom d'abord)" : ""));
        // Written back for the server, the name splits the same way again, whatever the order.
        const auto [prenom, nom] = soutien::separe_puis_retransmis(c.ecrit, c.prenom_d_abord, c.pays, c.prenom, c.nom);
        // One person with and without the tie or the title: one key, the stored name's and the
        // typed text's alike.
        const auto [prenom_sans, nom_sans] = tableur::separer_nom_complet(u(c.sans), c.prenom_d_abord, u(c.pays));
        const QString cle = tableur::cle_de_personne(prenom, nom, u(c.pays));
        EXPECT_EQ(cle, tableur::cle_de_personne(prenom_sans, nom_sans, u(c.pays))) << c.sans;
        EXPECT_EQ(cle, tableur::cle_de_personne(u(c.ecrit), QString(), u(c.pays)));
        // A person always has a key.
        EXPECT_FALSE(cle.isEmpty());
    }
    // Two people of one given name are two keys, and the married name alone is another person's.
    EXPECT_NE(tableur::cle_de_personne(u("Aya"), u("Kouassi"), u("Côte d'Ivoire")),
              tableur::cle_de_personne(u("Aya"), u("Konan"), u("Côte d'Ivoire")));
    EXPECT_NE(tableur::cle_de_personne(u("Aminata"), u("Traoré épouse Ouattara"), u("Côte d'Ivoire")),
              tableur::cle_de_personne(u("Aminata"), u("Ouattara"), u("Côte d'Ivoire")));
}

namespace {

using soutien::chiffres_de;

// Digits by pairs.
QString par_deux(const QString& d) {
    QStringList g;
    for (qsizetype i = 0; i < d.size(); i += 2) g << d.mid(i, 2);
    return g.join(QLatin1Char(' '));
}

}  // namespace

// A number of Benin or Côte d'Ivoire as an office writes it, in the school of `pays`: its
// national ten digits when it is one today (read in the international form), else the former
// eight digits it holds (refused, Benin's told with « 01 » before them).
struct Numero {
    const char* pays;
    const char* ecrit;
    const char* indicatif;  // the country of the number
    bool ancien;
};

const Numero NUMEROS[] = {
    {"Bénin", "97 12 34 99", "229", true},
    {"Bénin", "+229 97 12 34 99", "229", true},
    {"Bénin", "00229 97123499", "229", true},
    {"Bénin", "21 34 99 00", "229", true},  // a fixed line
    {"Mali", "+229 97 12 34 99", "229", true},
    {"Bénin", "01 97 12 34 99", "229", false},
    {"Bénin", "+229 01 97 12 34 99", "229", false},
    {"Bénin", "0121349900", "229", false},
    {"Côte d'Ivoire", "08 09 10 11", "225", true},
    {"Côte d'Ivoire", "+225 08 09 10 11", "225", true},
    {"Sénégal", "00225 08091011", "225", true},
    {"Côte d'Ivoire", "07 08 09 10 11", "225", false},
    {"Côte d'Ivoire", "+225 27 22 44 55 66", "225", false},
    {"Bénin", "+225 05 06 07 08 09", "225", false},
};

TEST(NomsDesRegistres, LesNumerosDAujourdhui) {
    for (const Numero& n : NUMEROS) {
        SCOPED_TRACE(std::string(n.pays) + " : " + n.ecrit);
        const QString phrase = tableur::numero_non_valable(u("Téléphone"), u(n.ecrit), u(n.pays));
        const tableur::NumeroLu lu = tableur::lire_numero(u(n.ecrit), u(n.pays));
        QString d = chiffres_de(u(n.ecrit));
        if (d.startsWith(u("00"))) d = d.mid(2);
        if (d.startsWith(u(n.indicatif)) && d.size() > 10) d = d.mid(3);
        const bool benin = QLatin1String(n.indicatif) == QLatin1String("229");
        if (!n.ancien) {
            EXPECT_TRUE(phrase.isEmpty()) << phrase.toStdString();
            ASSERT_TRUE(lu.valide);
            ASSERT_EQ(d.size(), 10);
            EXPECT_EQ(lu.international, u("+") + u(n.indicatif) + u(" ") + par_deux(d));
            EXPECT_EQ(lu.region, benin ? u("BJ") : u("CI"));
            // Stored in that form, the number is read again as itself.
            EXPECT_EQ(tableur::telephone_range(lu.international, u(n.pays)), lu.international);
            continue;
        }
        ASSERT_EQ(d.size(), 8);
        EXPECT_FALSE(lu.valide) << lu.international.toStdString();
        EXPECT_TRUE(lu.international.isEmpty());
        // Never stored as a number: the form it is kept in is the one typed.
        EXPECT_EQ(tableur::telephone_range(u(n.ecrit), u(n.pays)), u(n.ecrit));
        EXPECT_TRUE(phrase.startsWith(u("Téléphone « ") + u(n.ecrit) + u(" » : ce n'est pas un numéro valable (")))
            << phrase.toStdString();
        EXPECT_TRUE(phrase.contains(u("ont dix chiffres"))) << phrase.toStdString();
        if (benin)
            EXPECT_TRUE(phrase.contains(u("« ") + par_deux(u("01") + d) + u(" »"))) << phrase.toStdString();
        else
            EXPECT_TRUE(phrase.contains(u("« 07 »"))) << phrase.toStdString();
        EXPECT_TRUE(phrase.endsWith(QLatin1Char('.')));
    }
}
