// CTest label: import_personnel
// The staff rules both kinds share, through the other-staff engine: recognition by contact (in the
// file and in the mirror) and by name, the contract rule, and the writes of a creation and of an
// update (an empty cell erases nothing, a creation's default included).
#include "noyau/importation/ecole_personnel.h"

#include "socle/valeurs.h"

#include <gtest/gtest.h>

using namespace personnel_essai;
using importation::LigneLue;
using importation::MoteurPersonnel;

namespace {

// The cells built by agent follow this order, position by position.
const QStringList COLONNES{u("nom"),   u("prenom"),          u("telephone"),     u("email"),
                           u("poste"), u("salaire_mensuel"), u("duree_contrat"), u("date_fin_contrat")};

// The post and the salary are fixed, so the required columns are always filled and a line differs
// only by its name, its contacts and its contract.
Rangee agent(const char* nom, const char* prenom, const char* telephone = "", const char* email = "",
             const char* duree = "", const char* fin = "") {
    return {u(nom), u(prenom), u(telephone), u(email), u("Comptable"), u("90000"), u(duree), u(fin)};
}

// The mirror is filled in the constructor, after the base is built, so each Ecole declared below
// starts from the same base tables and a test may then replace one of them.
struct Ecole : essai::Ecole {
    Ecole() { ecole_de_base(*this); }
};

}  // namespace

TEST(MoteurPersonnes, ReconnaitParContactDansLeFichierPuisDansLeMiroirAvantLeNom) {
    Ecole ecole;
    MoteurPersonnel moteur(ecole.connu);
    // The closing 3 numbers the first row, so row k is line k + 3 and « ligne 4 » is Ibrahim
    // Diallo. The order of the rows matters, since a line is compared with those before it.
    const importation::Lecture lecture =
        lire(moteur, {COLONNES,
                      {agent("Coulibaly", "Fanta"),                                     // 3: the mirror's name only
                       agent("Diallo", "Ibrahim", "+223 76 00 00 01", "I.D@ecole.ml"),  // 4
                       agent("Sidibé", "Oumar", "76000001"),                            // 5: same phone, no code
                       agent("Konaté", "Mariam", "", "i.d@ECOLE.ML"),                   // 6: same e-mail, capitals
                       agent("Coulibaly", "Bakary", "0022376554433"),                   // 7: the mirror's phone
                       agent("Diallo", "Ibrahim", "66 00 00 02"),                       // 8: name of line 4
                       agent("Coulibaly", "Bakary", "66 00 00 03"),                     // 9: 7 kept no name
                       agent("Traoré", "Kadi", "+225 07 76 55 44 33"),                  // 10: ends as the mirror's
                       agent("Sow", "Binta", "+225 07 76 00 00 01")},                   // 11: ends as line 4's
                      3});
    ASSERT_EQ(lecture.lignes.size(), 9);
    // The name alone is weak evidence: the line is a duplicate marked probable, yet its target is
    // already set to the mirror's person.
    const LigneLue& fanta = lecture.lignes[0];
    EXPECT_EQ(fanta.statut, importation::DOUBLON);
    EXPECT_TRUE(fanta.probable);
    ASSERT_TRUE(fanta.cible);
    EXPECT_EQ(valeurs::texte_de(*fanta.cible, "id"), u("s1"));
    EXPECT_EQ(fanta.doublon, u("Doublon probable : Fanta Coulibaly est déjà enregistré(e), avec un autre téléphone ou "
                               "e-mail."));
    EXPECT_EQ(lecture.lignes[1].statut, importation::CREER);
    // « +223 76 00 00 01 » and « 76000001 » are one number once the country code is taken into
    // account. A contact repeated in the file is an error even under another name, whereas a
    // repeated name is a probable duplicate.
    EXPECT_EQ(lecture.lignes[2].erreurs, QStringList{u("Oumar Sidibé figure déjà ligne 4 (même téléphone).")});
    EXPECT_EQ(lecture.lignes[3].erreurs, QStringList{u("Mariam Konaté figure déjà ligne 4 (même e-mail).")});
    // The telephone « 0022376554433 » is Fanta's, with 00 in place of the plus sign. The contact
    // prevails over the name Bakary, and the duplicate is certain, not probable.
    const LigneLue& bakary = lecture.lignes[4];
    EXPECT_EQ(bakary.statut, importation::DOUBLON);
    EXPECT_FALSE(bakary.probable);
    ASSERT_TRUE(bakary.cible);
    EXPECT_EQ(valeurs::texte_de(*bakary.cible, "id"), u("s1"));
    EXPECT_EQ(bakary.doublon, u("Fanta Coulibaly est déjà enregistré(e) (même téléphone ou e-mail)."));
    const LigneLue& second = lecture.lignes[5];
    EXPECT_EQ(second.statut, importation::DOUBLON);
    EXPECT_TRUE(second.probable);
    EXPECT_EQ(second.cible_ligne, 4);
    EXPECT_EQ(second.doublon, u("Doublon probable : même nom que la ligne 4."));
    EXPECT_EQ(lecture.lignes[6].statut, importation::CREER) << lecture.lignes[6].doublon.toStdString();
    // A number of another country that only ends alike is another person: neither the mirror's
    // nor an earlier line's.
    const LigneLue& kadi = lecture.lignes[7];
    // « +225 07 76 55 44 33 » and the mirror's number share their last eight digits, 76554433.
    // Comparing only the endings would merge two people.
    EXPECT_EQ(kadi.statut, importation::CREER) << kadi.message().toStdString();
    EXPECT_FALSE(kadi.probable);
    EXPECT_EQ(lecture.lignes[8].statut, importation::CREER) << lecture.lignes[8].message().toStdString();
}

TEST(MoteurPersonnes, UnCddExigeSaDateDeFinEtUneDureeVideSeCreeEnCdi) {
    struct Cas {
        const char* duree;
        const char* fin;
        bool en_erreur;
        const char* envoyee;
    };
    // The duration is read without regard to capitals and sent in lower case. An empty one becomes
    // « cdi », which needs no end date; the null pointer marks the case where nothing is sent.
    const Cas cas[] = {{"CDD", "", true, nullptr},
                       {"cdd", "31/07/2026", false, "cdd"},
                       {"CDI", "", false, "cdi"},
                       {"", "", false, "cdi"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.duree);
        Ecole ecole;
        MoteurPersonnel moteur(ecole.connu);
        importation::Lecture lecture = lire(moteur, {COLONNES, {agent("Dembélé", "Sali", "", "", c.duree, c.fin)}});
        LigneLue& ligne = lecture.lignes[0];
        if (c.en_erreur) {
            EXPECT_EQ(ligne.erreurs, QStringList{u("Fin du contrat : un CDD exige une date de fin.")});
            // A line in error has no writes to examine, and its envoyee is null, which the
            // comparison below could not use.
            continue;
        }
        EXPECT_TRUE(ligne.erreurs.isEmpty()) << ligne.message().toStdString();
        const QList<importation::Ecriture> gestes = moteur.ecritures(ligne, importation::CREER);
        ASSERT_EQ(gestes.size(), 1);
        EXPECT_EQ(gestes[0].corps.value("duree_contrat", ""), c.envoyee);
        // A creation carries the empty contact texts, and no date it was not given.
        EXPECT_EQ(gestes[0].corps.value("email", "?"), "");
        // The end date is left out when its cell is empty, not sent as an empty text as the e-mail
        // is. The key must be present for « 31/07/2026 » and absent for the two CDI cases.
        EXPECT_EQ(gestes[0].corps.contains("date_fin_contrat"), std::string(c.fin).size() > 0);
    }
}

TEST(MoteurPersonnes, LeDoublonDeNomSeMetAJourParLaPersonneQueLaPremiereLigneCree) {
    Ecole ecole;
    MoteurPersonnel moteur(ecole.connu);
    importation::Lecture lecture = lire(
        moteur, {COLONNES, {agent("Diallo", "Ibrahim", "76 00 00 01"), agent("Diallo", "Ibrahim", "66 00 00 02")}});
    essai::Ecrivain ecrivain;
    const importation::Bilan bilan =
        importation::executer(moteur, lecture, ecrivain.fonction(), {{3, importation::METTRE_A_JOUR}});
    ASSERT_EQ(ecrivain.recues.size(), 2);
    EXPECT_EQ(ecrivain.recues[0].methode, u("POST"));
    EXPECT_EQ(ecrivain.recues[0].libelle, u("Personnel administratif : Ibrahim Diallo"));
    EXPECT_EQ(ecrivain.recues[1].methode, u("PATCH"));
    EXPECT_EQ(ecrivain.recues[1].objet, ecrivain.recues[0].objet);
    // The update carries the second telephone, completed with the country code: « 66 00 00 02 » is
    // sent as « +223 66 00 00 02 ».
    EXPECT_EQ(ecrivain.recues[1].corps.value("telephone", ""), "+223 66 00 00 02");
    EXPECT_EQ(bilan.crees, 1);
    EXPECT_EQ(bilan.mis_a_jour, 1);
}

TEST(MoteurPersonnes, UneMiseAJourLaisseDeCoteToutesLesCellulesVides) {
    // Moussa Keita is kept in the mirror on a fixed-term contract with the function « Censeur ».
    Ecole ecole;
    importation::MoteurEnseignants moteur(ecole.connu);
    const QStringList colonnes{u("nom"),           u("prenom"),       u("telephone"),
                               u("email"),         u("type_contrat"), u("salaire_mensuel"),
                               u("duree_contrat"), u("fonction"),     u("diplome")};
    // The telephone identifies the teacher. The e-mail, the duration, the function and the diploma
    // have a column but an empty cell.
    importation::Lecture lecture = lire(
        moteur,
        {colonnes, {{u("Keita"), u("Moussa"), u("70112233"), u(""), u("Salarié"), u("150000"), u(""), u(""), u("")}}});
    LigneLue& ligne = lecture.lignes[0];
    ASSERT_EQ(ligne.statut, importation::DOUBLON) << ligne.message().toStdString();
    const QList<importation::Ecriture> gestes = moteur.ecritures(ligne, importation::METTRE_A_JOUR);
    ASSERT_EQ(gestes.size(), 1);
    EXPECT_EQ(gestes[0].methode, u("PATCH"));
    EXPECT_EQ(gestes[0].objet, u("t1"));
    Json attendu = Json::object();
    attendu["prenom"] = "Moussa";
    attendu["nom"] = "Keita";
    attendu["telephone"] = "+223 70 11 22 33";  // kept in the school's form
    attendu["type_contrat"] = "salarie";
    attendu["salaire_mensuel"] = 150000;
    // The whole body is compared, so any extra key fails. An empty duration that took the
    // creation's default « cdi » would overwrite the fixed-term contract, and an empty function
    // would erase « Censeur ».
    EXPECT_EQ(gestes[0].corps, attendu) << gestes[0].corps.dump();
}

TEST(MoteurPersonnes, LeTelephoneDesigneAvantLEMailEtLeDernierDuMiroirLEmporte) {
    Ecole ecole;
    // s1 and s2 have the same telephone, written without and with the country code, and s2 comes
    // later. s3 has the name and the e-mail used by the first line.
    ecole.lignes[u("personnel")] = {
        j(R"({"id": "s1", "nom_complet": "Fanta Coulibaly", "telephone": "76 55 44 33", "email": "fanta@ecole.ml"})"),
        j(R"({"id": "s2", "nom_complet": "Awa Coulibaly", "telephone": "+223 76 55 44 33"})"),
        j(R"({"id": "s3", "nom_complet": "Kadi Sow", "email": "kadi@ecole.ml"})")};
    MoteurPersonnel moteur(ecole.connu);
    const importation::Lecture lecture =
        lire(moteur, {COLONNES,
                      {agent("Sow", "Kadi", "76554433", "kadi@ecole.ml"), agent("Sow", "Kadi", "", "fanta@ecole.ml")}});
    ASSERT_TRUE(lecture.lignes[0].cible);
    // The e-mail and the name both point to s3, but the telephone is tried first. It matches s1
    // and s2, and the later row wins.
    EXPECT_EQ(valeurs::texte_de(*lecture.lignes[0].cible, "id"), u("s2"));
    EXPECT_FALSE(lecture.lignes[0].probable);
    // Recognised by contact, the first line kept no name: the second is the e-mail's person.
    ASSERT_TRUE(lecture.lignes[1].cible) << lecture.lignes[1].message().toStdString();
    // With no telephone, the e-mail gives s1, although s3 bears the very name of the line: a
    // contact is tried before the name in the mirror too.
    EXPECT_EQ(valeurs::texte_de(*lecture.lignes[1].cible, "id"), u("s1"));
}
