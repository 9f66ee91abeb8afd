// CTest label: instance
// What the instance fills in by itself on a creation.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

using soutien::InstanceDemo;

// Runs one chain of creations on a fresh instance, each step using ids the server returned
// earlier: school, class, pupil, enrolment, payment, then a document for the pupil. Each creation
// is checked with ASSERT on 201, since the steps after it read fields out of that answer and would
// mean nothing without it.
TEST(Metier, CreationsQueLInstanceComplete) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();

    // A new school opens with its first year and joins the perimeter of a total-access account.
    const auto cycles = instance.appeler("GET", "/ressources/cycles/", nullptr, jeton).json["results"];
    // The school year is not posted separately: its label and dates travel in the three `annee_*`
    // fields of the school itself. `cycles` takes ids, so one is borrowed from the listing read
    // just before.
    const auto ecole = instance.appeler("POST", "/ressources/ecoles/",
                                        Json{{"nom", "Les Baobabs — Sébénikoro"},
                                             {"sigle", "LBS"},
                                             {"cycles", Json::array({cycles[0]["id"]})},
                                             {"annee_libelle", "2026-2027"},
                                             {"annee_date_debut", "2026-10-01"},
                                             {"annee_date_fin", "2027-06-30"}},
                                        jeton);
    ASSERT_EQ(ecole.statut, 201) << ecole.corps.toStdString();
    const Json id_ecole = ecole.json["id"];
    // Stays null unless a listed year belongs to the new school; the assertion after the loop
    // catches that before any field is read.
    Json annee;
    // Held in a named value because a range-for directly over `appeler(...).json["results"]` would
    // walk a reference into a temporary answer already destroyed (before C++23). `ecoles` below is
    // named for the same reason.
    const Json annees = instance.appeler("GET", "/ressources/annees-scolaires/", nullptr, jeton).json["results"];
    for (const Json& a : annees)
        if (a["ecole"] == id_ecole) annee = a;
    ASSERT_FALSE(annee.is_null());
    EXPECT_EQ(annee["libelle"], "2026-2027");
    EXPECT_EQ(annee["est_active"], true);
    // Set by one match anywhere in the list, so other schools in the account's perimeter do not
    // disturb the check.
    bool dans_moi = false;
    const Json ecoles = instance.appeler("GET", "/moi/", nullptr, jeton).json["ecoles"];
    for (const Json& e : ecoles) dans_moi |= e["id"] == id_ecole;
    EXPECT_TRUE(dans_moi);

    // A class of that school takes its open year; a pupil without a number gets one.
    const Json niveau = instance.appeler("GET", "/ressources/niveaux/?taille=1", nullptr, jeton).json["results"][0];
    const Json formule =
        instance.appeler("GET", "/ressources/formules-moyenne/?taille=1", nullptr, jeton).json["results"][0];
    // The request names a school but no year; the answer must carry the id of the year found
    // above.
    const auto classe = instance.appeler(
        "POST", "/ressources/classes/",
        Json{{"nom", "1re année A"}, {"niveau", niveau["id"]}, {"formule_moyenne", formule["id"]}, {"ecole", id_ecole}},
        jeton);
    ASSERT_EQ(classe.statut, 201) << classe.corps.toStdString();
    EXPECT_EQ(classe.json["annee_scolaire"], annee["id"]);
    EXPECT_EQ(classe.json["annee_libelle"], "2026-2027");
    // Compared with the row that was read, not a literal: the level is whichever one the instance
    // lists first.
    EXPECT_EQ(classe.json["niveau_nom"], niveau["nom"]);
    // Neither school nor `matricule` is sent. The school has to be reached through the class.
    const auto eleve = instance.appeler("POST", "/ressources/eleves/",
                                        Json{{"prenom", "Awa"},
                                             {"nom", "Koné"},
                                             {"sexe", "F"},
                                             {"date_naissance", "2020-03-14"},
                                             {"classe", classe.json["id"]}},
                                        jeton);
    ASSERT_EQ(eleve.statut, 201) << eleve.corps.toStdString();
    EXPECT_EQ(eleve.json["ecole"], id_ecole);
    // `LBS` is the `sigle` posted with the school. Only the prefix is pinned, the rest of the
    // number is left open.
    EXPECT_TRUE(json::chaine(eleve.json["matricule"]).startsWith(QStringLiteral("LBS-")));
    EXPECT_EQ(eleve.json["nom_complet"], "Awa Koné");
    // `par_annee` is an object keyed by year id, so the id is taken out as a plain string to serve
    // as key.
    EXPECT_EQ(eleve.json["par_annee"][annee["id"].get<std::string>()]["classe_nom"], "1re année A");

    // Enrolment, then a payment: the enrolment says what is paid.
    const auto inscription = instance.appeler("POST", "/ressources/inscriptions/",
                                              Json{{"eleve", eleve.json["id"]},
                                                   {"classe", classe.json["id"]},
                                                   {"type_inscription", "nouveau"},
                                                   {"statut", "validee"}},
                                              jeton);
    ASSERT_EQ(inscription.statut, 201) << inscription.corps.toStdString();
    EXPECT_EQ(inscription.json["eleve_nom"], "Awa Koné");
    const auto paiement = instance.appeler("POST", "/encaissements/",
                                           Json{{"inscription", inscription.json["id"]},
                                                {"type_paiement", "inscription"},
                                                {"montant", 15000},
                                                {"annee", 2026},
                                                {"mode_paiement", "especes"},
                                                {"date_paiement", "2026-01-15"}},
                                           jeton);
    ASSERT_EQ(paiement.statut, 201) << paiement.corps.toStdString();
    // The whole number can be pinned because the school was created in this test and this is its
    // first payment: its sigle `LBS`, the year 2026, and a count ending in 00001.
    EXPECT_EQ(paiement.json["numero_recu"], "REC-LBS-2026-P00-00001");
    // Read again from the server: `inscription` still holds the answer given before the payment.
    // With a single payment of 15000, the total is that same amount.
    EXPECT_EQ(instance
                  .appeler("GET",
                           QStringLiteral("/ressources/inscriptions/%1/").arg(json::chaine(inscription.json["id"])),
                           nullptr, jeton)
                  .json["montant_paye"],
              15000);

    // An issued document is numbered in the register, dated, signed and given a check code.
    const auto document =
        instance.appeler("POST", "/ressources/documents-delivres/",
                         Json{{"type_document", "certificat_scolarite"}, {"eleve", eleve.json["id"]}}, jeton);
    ASSERT_EQ(document.statut, 201) << document.corps.toStdString();
    EXPECT_TRUE(json::chaine(document.json["reference"]).startsWith(QStringLiteral("CS-")));
    // The request gives only a type and a pupil, so the issuer's name, like the class and the
    // label checked below, comes from the instance.
    EXPECT_EQ(document.json["delivre_par_nom"], "Aïssata Konaté");
    // Only the length is checked, as the code's value is not known in advance.
    EXPECT_EQ(json::chaine(document.json["code_verification"]).size(), 8);
    EXPECT_EQ(document.json["classe_nom"], "1re année A");
    EXPECT_EQ(document.json["type_document_libelle"], "Certificat de scolarité");
}
