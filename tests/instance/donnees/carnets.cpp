// CTest label: instance
// Receipt books and the receipt-number rule of payments; the year that a closing freezes.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

using soutien::InstanceDemo;

namespace {

// An enrolment of the running year (open) and one of the closed year, of the same school.
struct Inscriptions {
    Json ouverte, close, ecole;
};

Inscriptions inscriptions(const InstanceDemo& instance, const QString& jeton) {
    Json annees = instance.appeler("GET", "/ressources/annees-scolaires/", nullptr, jeton).json["results"];
    const Json inscrits =
        instance.appeler("GET", "/ressources/inscriptions/?taille=1000", nullptr, jeton).json["results"];
    Inscriptions r;
    for (const Json& i : inscrits)
        for (const Json& a : annees)
            if (a["id"] == i["annee_scolaire"]) {
                if (r.ecole.is_null()) r.ecole = i["ecole"];
                if (i["ecole"] != r.ecole) continue;
                if (a["cloturee"] == true && r.close.is_null()) r.close = i;
                if (a["cloturee"] == false && r.ouverte.is_null()) r.ouverte = i;
            }
    return r;
}

// A month's payment naming November 2026, one of the billed months of the running year.
Json paiement(const Json& inscription, const Json& numero) {
    return Json{{"inscription", inscription["id"]},
                {"type_paiement", "mensualite"},
                {"montant", 15000},
                {"mois", 11},
                {"annee", 2026},
                {"mode_paiement", "wave"},
                {"date_paiement", "2026-03-02"},
                {"numero_recu", numero}};
}

}  // namespace

TEST(Carnets, CarnetsEtNumerosDeRecus) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const Inscriptions ins = inscriptions(instance, jeton);
    ASSERT_FALSE(ins.ouverte.is_null());
    ASSERT_FALSE(ins.close.is_null());

    // Two workstations, two books, two codes in the school.
    const auto premier = instance.appeler(
        "POST", "/carnets/", Json{{"nom", "Guichet 1"}, {"client", "bureau"}, {"ecole", ins.ecole}}, jeton);
    ASSERT_EQ(premier.statut, 201) << premier.corps.toStdString();
    EXPECT_EQ(premier.json["code"], "01");
    EXPECT_EQ(premier.json["dernier_numero"], 0);
    EXPECT_EQ(premier.json["ecole"], ins.ecole);
    const std::string sigle = premier.json["sigle"];
    EXPECT_FALSE(sigle.empty());
    const auto second =
        instance.appeler("POST", "/carnets/", Json{{"nom", std::string(150, 'x')}, {"ecole", ins.ecole}}, jeton);
    ASSERT_EQ(second.statut, 201);
    EXPECT_EQ(second.json["code"], "02");
    EXPECT_EQ(json::chaine(second.json["nom"]).size(), 100);
    // Several schools in the perimeter: the book's school must be named.
    const auto sans_ecole = instance.appeler("POST", "/carnets/", Json{{"nom", "Guichet"}}, jeton);
    EXPECT_EQ(sans_ecole.statut, 400);
    EXPECT_TRUE(sans_ecole.json["champs"]["ecole"].is_array());

    const std::string numero = "REC-" + sigle + "-2026-P01-00001";
    const auto accepte = instance.appeler("POST", "/encaissements/", paiement(ins.ouverte, numero), jeton);
    ASSERT_EQ(accepte.statut, 201) << accepte.corps.toStdString();
    EXPECT_EQ(accepte.json["numero_recu"], numero);
    EXPECT_EQ(accepte.json["eleve_nom"], ins.ouverte["eleve_nom"]);
    EXPECT_EQ(accepte.json["mode_libelle"], "Wave");
    EXPECT_EQ(accepte.json["statut"], "paye");
    EXPECT_EQ(accepte.json["statut_libelle"], "Payé");

    const std::vector<std::pair<std::string, std::string>> refuses = {
        {"déjà délivré", numero},
        {"autre sigle", "REC-ZZZ-2026-P01-00002"},
        {"carnet jamais ouvert", "REC-" + sigle + "-2026-P07-00001"},
        {"illisible", "RECU-17"},
        {"rang trop court", "REC-" + sigle + "-2026-P01-12"},
    };
    for (const auto& [cas, n] : refuses) {
        SCOPED_TRACE(cas);
        const auto r = instance.appeler("POST", "/ressources/encaissements/", paiement(ins.ouverte, n), jeton);
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        EXPECT_TRUE(r.json["champs"]["numero_recu"].is_array());
    }
    // The same payment sent again (its answer lost) is the same payment, not a second receipt.
    Json rejoue = paiement(ins.ouverte, numero);
    rejoue["id"] = accepte.json["id"];
    EXPECT_EQ(instance.appeler("POST", "/encaissements/", rejoue, jeton).statut, 200);

    // A book opened after numbers were issued starts after them.
    const auto troisieme =
        instance.appeler("POST", "/carnets/", Json{{"nom", "Guichet 3"}, {"ecole", ins.ecole}}, jeton);
    EXPECT_EQ(troisieme.json["code"], "03");

    // Without a number the instance numbers from its own book.
    const auto sans_numero = instance.appeler("POST", "/encaissements/", paiement(ins.ouverte, nullptr), jeton);
    ASSERT_EQ(sans_numero.statut, 201);
    EXPECT_TRUE(json::chaine(sans_numero.json["numero_recu"])
                    .startsWith(QString::fromStdString("REC-" + sigle + "-2026-P00-")));

    // No payment in a closed year: 409, and nothing written.
    const auto clos =
        instance.appeler("POST", "/encaissements/", paiement(ins.close, "REC-" + sigle + "-2026-P01-00002"), jeton);
    EXPECT_EQ(clos.statut, 409);
    EXPECT_TRUE(clos.json["detail"].is_string());
    const auto ensuite =
        instance.appeler("POST", "/encaissements/", paiement(ins.ouverte, "REC-" + sigle + "-2026-P01-00002"), jeton);
    EXPECT_EQ(ensuite.statut, 201) << ensuite.corps.toStdString();
}
