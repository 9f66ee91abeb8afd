// CTest label: fichiers_surs
// What the import keeps of what a school typed, and what the documents write: telephones in the
// form of the school's own rows (one number typed two ways is one), civil titles kept out of the
// names, a UTF-8 file with one bad byte still read as UTF-8 and said, a repeated row past the
// line cap said rather than dropped, and amounts in words joined to the currency as French does.
#include "fabrique_classeurs.h"
#include "regles/compta/en_lettres.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_ods.h"
#include "regles/tableur/tableur_valeurs.h"
#include "socle/erreurs.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <string>

using litteral::u;
using tableur::Valeur;

TEST(ValeursLues, TelephonesAuFormatDeLEcole) {
    const std::pair<const char*, const char*> cas[] = {
        {"+22380575040", "+223 80 57 50 40"},
        {"73392531", "+223 73 39 25 31"},
        {"73 39 25 31", "+223 73 39 25 31"},
        {"00223 73.39.25.31", "+223 73 39 25 31"},
        {"+223 76 40 12 18", "+223 76 40 12 18"},  // the form of the school's own rows, kept
        {"(+223) 76-40-12-18", "+223 76 40 12 18"},
        {"223 76 40 12 18", "+223 76 40 12 18"},  // the school's prefix without its « + »
        {"223.76.40.12.18", "+223 76 40 12 18"},
        {"+2250713336085", "+225 07 13 33 60 85"},
        {"+33612345678", "+33 6 12 34 56 78"},
        {"+14155550123", "+1 415-555-0123"},  // as the North American plan writes its numbers
        {"1234567", "1234567"},               // a national number of another length stays as typed
        {"", ""},
    };
    for (const auto& [tape, attendu] : cas)
        EXPECT_EQ(tableur::telephone_range(tableur::telephone(Valeur{u(tape)})), u(attendu)) << tape;
    // One parent's number typed two ways is kept one way.
    EXPECT_EQ(tableur::telephone_range(tableur::telephone(Valeur{u("76401218")})),
              tableur::telephone_range(tableur::telephone(Valeur{u("+223 76 40 12 18")})));
    // Another country's form for its national numbers (ten digits in Côte d'Ivoire).
    EXPECT_EQ(tableur::telephone_range(u("0713336085"), u("Côte d'Ivoire")), u("+225 07 13 33 60 85"));
}

TEST(ValeursLues, TitresCivilsHorsDesNoms) {
    struct Cas {
        const char* complet;
        bool prenom_d_abord;
        const char *prenom, *nom;
    };
    const Cas cas[] = {
        {"Mme Haïdara Mamadou", false, "Mamadou", "Haïdara"},
        {"M. Traoré Issa", false, "Issa", "Traoré"},
        {"Mlle Awa KONÉ", false, "Awa", "Koné"},
        {"Monsieur Seydou DIARRA", false, "Seydou", "Diarra"},
        {"Madame Fatoumata Sidibé", true, "Fatoumata", "Sidibé"},
        {"Dr Oumar Coulibaly", true, "Oumar", "Coulibaly"},
        {"Mr. KEITA Moussa", false, "Moussa", "Keita"},
        {"Mme", false, "", "Mme"},  // a title alone is what was typed
        {"Mariam Diallo", true, "Mariam", "Diallo"},
        {"Mamadou Haïdara", false, "Haïdara", "Mamadou"},
    };
    for (const Cas& c : cas) {
        const auto [prenom, nom] = tableur::separer_nom_complet(Valeur{u(c.complet)}, c.prenom_d_abord);
        EXPECT_EQ(prenom, u(c.prenom)) << c.complet;
        EXPECT_EQ(nom, u(c.nom)) << c.complet;
    }
}

TEST(ValeursLues, UnOctetAbimeDansUnFichierUtf8) {
    QByteArray csv = "Nom;Prénom;Né le\nTraoré;Aïcha;12/03/2014\nKoné;Élodie;01/02/2013\n";
    QByteArray abime = csv;
    abime.append("Diarra;Fily\xE9;05/06/2014\n");  // one byte of another code page
    const tableur::Tableau t = tableur::lire(u("eleves.csv"), abime, nullptr);
    ASSERT_EQ(t.entetes.size(), 3);
    EXPECT_EQ(t.entetes[1], u("Prénom"));  // still UTF-8, not « PrÃ©nom »
    ASSERT_EQ(t.lignes.size(), 3);
    EXPECT_EQ(tableur::texte(t.lignes[0].second[0]), u("Traoré"));
    EXPECT_EQ(tableur::texte(t.lignes[2].second[1]), u("Fily\uFFFD"));
    ASSERT_EQ(t.remarques.size(), 1);
    EXPECT_EQ(t.remarques[0], u("Le fichier est lu en UTF-8, mais un octet n'y est pas valide (ligne 4) : il est "
                                "remplacé par « \uFFFD ». Vérifiez cette ligne."));

    // Whole UTF-8 says nothing; a file all of Windows-1252 reads right and says its code page.
    const tableur::Tableau sain = tableur::lire(u("eleves.csv"), csv, nullptr);
    EXPECT_TRUE(sain.remarques.isEmpty());
    QByteArray cp1252 = "Nom;Pr\xE9nom\nTraor\xE9;A\xEF"
                        "cha\n";
    const tableur::Tableau ancien = tableur::lire(u("eleves.csv"), cp1252, nullptr);
    EXPECT_EQ(ancien.remarques, QStringList{u("Le fichier est lu en Windows-1252.")});
    ASSERT_EQ(ancien.entetes.size(), 2);
    EXPECT_EQ(ancien.entetes[1], u("Prénom"));

    // Several bad bytes: counted, their lines named.
    QByteArray deux = csv;
    deux.insert(deux.indexOf("Koné"), "X\xFF;");
    deux.append("Sy;Awa\xFF;05/06/2014\n");
    EXPECT_EQ(tableur::_remarque_d_encodage(deux),
              u("Le fichier est lu en UTF-8, mais 2 octets n'y sont pas valides (lignes 3 et 4) : ils sont "
                "remplacés par « \uFFFD ». Vérifiez ces lignes."));
}

TEST(ValeursLues, UneLigneRepeteeAuDelaDuPlafond) {
    const auto rangee = [](const std::string& t, const std::string& repete) {
        return "<table:table-row table:number-rows-repeated=\"" + repete +
               "\"><table:table-cell office:value-type=\"string\"><text:p>" + t +
               "</text:p></table:table-cell></table:table-row>";
    };
    const auto feuille = [](const std::string& lignes) {
        return "<table:table table:name=\"Élèves\">" + lignes + "</table:table>";
    };
    // Repeated within the cap: every copy is a row.
    const auto [lignes, nom] =
        tableur::_lire_ods(essai_classeurs::ods(feuille(rangee("Nom", "1") + rangee("KOFFI", "3"))));
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_EQ(lignes[3], QList<Valeur>{u("KOFFI")});
    // Repeated past it: refused with the cap's sentence, not cut to a few rows.
    for (const char* repete : {"1000000", "20021", "2147483648"}) {
        try {
            tableur::_lire_ods(essai_classeurs::ods(feuille(rangee("Nom", "1") + rangee("KOFFI", repete))));
            ADD_FAILURE() << repete << " : lu sans un mot";
        } catch (const FichierIllisible& e) {
            EXPECT_EQ(e.message(), tableur::phrase_trop_de_lignes()) << repete;
        }
    }
    // Empty rows repeated past it (a sheet's tail) are nothing to say.
    const auto [vides, _] = tableur::_lire_ods(essai_classeurs::ods(
        feuille(rangee("Nom", "1") +
                "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row>")));
    EXPECT_EQ(vides.size(), 2);
}

TEST(ValeursLues, SommesEnLettresDevantLaMonnaie) {
    const std::pair<long long, const char*> cas[] = {
        {1000000, "un million de"},
        {2000000, "deux millions de"},
        {1500000, "un million cinq cent mille"},
        {1000000000, "un milliard de"},
        {3000000000LL, "trois milliards de"},
        {2001000000, "deux milliards un million de"},
        {125000, "cent vingt-cinq mille"},
        {200, "deux cents"},
        {0, "zéro"},
        {-1000000, "moins un million de"},
    };
    for (const auto& [montant, attendu] : cas) EXPECT_EQ(en_lettres::devant_la_monnaie(montant), u(attendu)) << montant;
    EXPECT_EQ(en_lettres::devant_la_monnaie(Json("1000000")), u("un million de"));
}
