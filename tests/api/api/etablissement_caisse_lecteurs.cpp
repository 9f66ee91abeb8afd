// CTest label: etablissement_caisse
// The school office's value readers and the cash desk's records: amounts exact or rounded half to
// even, whole numbers told from reals by their JSON kind, truthy flags, chart series; records built
// from rows with missing or ill-typed keys, and a 204 answer read as empty records from the server.
#include "api/client.h"
#include "api/etablissement.h"
#include "soutien/lignes.h"
#include "soutien/serveur_json.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

namespace {

using namespace api::etablissement;

using soutien::ligne;

// Each row is parsed once and the same key is read by three readers, so the columns show where
// they part. 150000.0 is an amount yet not a whole number, and the text "abc" is neither, though
// it still counts as true.
TEST(Valeurs, montant_entier_ou_rien_booleen_un_tableau_de_cas) {
    const struct {
        const char* source;
        // An empty optional means no readable amount, which is distinct from a real 0. Ties go to
        // the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and the text "2.5" follows
        // the same rule. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a reader
        // that passed integers through floating point would return a neighbour and fail this row.
        std::optional<long long> montant;
        // Filled when the JSON value is itself an integer. 12 passes, while 12.0 and "12" come
        // back empty even though both are valid amounts.
        std::optional<long long> entier;
        // Truthiness goes by emptiness, not by meaning: null, a missing key, 0, "", [] and {} are
        // false, while the non-empty text "false" is true.
        bool booleen;
    } cas[] = {
        {R"({"v": 150000})", 150000, 150000, true},
        {R"({"v": 150000.0})", 150000, std::nullopt, true},
        {R"({"v": "150000.00"})", 150000, std::nullopt, true},
        {R"({"v": " 150000.00 "})", 150000, std::nullopt, true},
        {R"({"v": 2.5})", 2, std::nullopt, true},
        {R"({"v": 3.5})", 4, std::nullopt, true},
        {R"({"v": -2.5})", -2, std::nullopt, true},
        {R"({"v": "2.5"})", 2, std::nullopt, true},
        {R"({"v": "1.5e3"})", 1500, std::nullopt, true},
        {R"({"v": 9007199254740993})", 9007199254740993LL, 9007199254740993LL, true},
        {R"({"v": 12})", 12, 12, true},
        {R"({"v": 12.0})", 12, std::nullopt, true},
        {R"({"v": "12"})", 12, std::nullopt, true},
        {R"({"v": 0})", 0, 0, false},
        {R"({"v": null})", std::nullopt, std::nullopt, false},
        {R"({})", std::nullopt, std::nullopt, false},
        {R"({"v": true})", std::nullopt, std::nullopt, true},
        {R"({"v": false})", std::nullopt, std::nullopt, false},
        {R"({"v": "abc"})", std::nullopt, std::nullopt, true},
        {R"({"v": "false"})", std::nullopt, std::nullopt, true},
        {R"({"v": ""})", std::nullopt, std::nullopt, false},
        {R"({"v": [1]})", std::nullopt, std::nullopt, true},
        {R"({"v": []})", std::nullopt, std::nullopt, false},
        {R"({"v": {"a": 1}})", std::nullopt, std::nullopt, true},
        {R"({"v": {}})", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cas) {
        // Names the failing row in the report, since every row runs through the same three
        // expectations.
        SCOPED_TRACE(c.source);
        const Json source = ligne(c.source);
        EXPECT_EQ(_montant(source, "v"), c.montant);
        EXPECT_EQ(_entier_ou_rien(source, "v"), c.entier);
        EXPECT_EQ(_booleen(source, "v"), c.booleen);
    }
    // Not an object at all: every reader gives its fallback.
    EXPECT_EQ(_montant(Json::array({1}), "v"), std::nullopt);
    // Elements that are not objects are dropped and the rest keep their order, so five elements
    // leave two.
    EXPECT_TRUE(_liste(ligne(R"({"v": [{"a": 1}, 3, "x", {"b": 2}, null]})"), "v") ==
                (std::vector<Json>{ligne(R"({"a": 1})"), ligne(R"({"b": 2})")}));
    // Whatever is not an array gives an empty list, including the text "[1]", which is not parsed
    // a second time.
    for (const char* autre : {R"({"v": {"a": 1}})", R"({"v": "[1]"})", R"({})"})
        EXPECT_TRUE(_liste(ligne(autre), "v").empty()) << autre;
}

// Two outcomes must stay apart: no series at all (wrong root, missing key, value that is not an
// array) gives an empty optional, whereas an array without points gives a series that is present
// and empty.
TEST(Valeurs, serie_absente_vide_ou_lue_point_par_point) {
    EXPECT_EQ(_serie(ligne(R"([{"libelle": "a", "valeur": 1}])"), "s"), std::nullopt);
    EXPECT_EQ(_serie(Json(), "s"), std::nullopt);
    EXPECT_EQ(_serie(ligne(R"({"autre": []})"), "s"), std::nullopt);
    EXPECT_EQ(_serie(ligne(R"({"s": {"libelle": "a"}})"), "s"), std::nullopt);
    const std::optional<Serie> vide = _serie(ligne(R"({"s": []})"), "s");
    // Stops the test here if there is no value, because the next line dereferences the optional.
    ASSERT_TRUE(vide.has_value());
    EXPECT_TRUE(vide->isEmpty());

    // Nine elements give six points. Null, an empty array and a missing value count as 0, but a
    // non-empty value that is no number ("abc", [3]) drops its point, as does the bare 7. A point
    // without a label stays, with an empty one.
    const std::optional<Serie> s = _serie(ligne(R"({"s": [
        {"libelle": "oct.", "valeur": 12},
        {"libelle": "nov.", "valeur": "abc"},
        {"libelle": "déc.", "valeur": null},
        7,
        {"libelle": "janv.", "valeur": "2.5"},
        {"valeur": 1.25},
        {"libelle": "févr.", "valeur": [3]},
        {"libelle": "mars", "valeur": []},
        {"libelle": "avr."}
    ]})"),
                                          "s");
    ASSERT_TRUE(s.has_value());
    const Serie attendue = {{QStringLiteral("oct."), 12.0}, {QStringLiteral("déc."), 0.0},
                            {QStringLiteral("janv."), 2.5}, {QString(), 1.25},
                            {QStringLiteral("mars"), 0.0},  {QStringLiteral("avr."), 0.0}};
    // Exact comparison of reals holds here because 12, 2.5, 1.25 and 0 are all exactly
    // representable in binary.
    EXPECT_EQ(*s, attendue);
}

TEST(Caisse, lignes_lues_cle_par_cle_sans_jamais_echouer) {
    // The row mixes ill-typed keys with good ones: a numeric id becomes text, a null class name
    // becomes an empty string, and the array under "reference" must not stop the other fields from
    // being read.
    const Encaissement e = Encaissement::depuis(ligne(R"({"id": 41, "numero_recu": "REC-1", "montant": "150000.00",
        "eleve_nom": "Awa Koné", "classe_nom": null, "type_paiement_display": "Mensualité",
        "mode_paiement_display": "Espèces", "statut": "paye", "reference": ["x"]})"));
    EXPECT_EQ(e.identifiant, QStringLiteral("41"));
    // Stricter than _montant, which reads the same text "150000.00" as 150000.
    EXPECT_EQ(e.montant, 0);  // a stored amount is never a decimal text
    EXPECT_EQ(e.classe, QString());
    EXPECT_EQ(e.statut, QStringLiteral("paye"));
    EXPECT_EQ(e.statut_libelle, QString());
    EXPECT_EQ(Encaissement::depuis(ligne(R"({"montant": 150000})")).montant, 150000);

    const struct {
        const char* ligne;
        // True needs a non-empty enrolment, a payment type and a non-zero year. The month may be 0
        // or absent when the type is "inscription".
        bool soldable;
    } cas[] = {
        {R"({"inscription": "i1", "type_paiement": "mensualite", "mois": 10, "annee": 2026})", true},
        {R"({"inscription": "i1", "type_paiement": "inscription", "mois": 0, "annee": 2026})", true},
        {R"({"inscription": "i1", "type_paiement": "inscription", "annee": 2026})", true},
        {R"({"inscription": "i1", "type_paiement": "mensualite", "mois": 10, "annee": 0})", false},
        {R"({"inscription": "", "type_paiement": "mensualite", "mois": 10, "annee": 2026})", false},
        {R"({"inscription": "i1", "mois": 10, "annee": 2026})", false},
        {R"({"eleve_nom": "Awa", "montant": 15000, "jours_retard": 12})", false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ligne);
        EXPECT_EQ(Impaye::depuis(ligne(c.ligne)).soldable(), c.soldable);
    }
}

// A bare server answering every request with the raw answer `reponse`.
struct Brut : soutien::ServeurJson {
    explicit Brut(QByteArray reponse) { repondre(std::move(reponse)); }
};

TEST(Caisse, une_reponse_204_donne_des_enregistrements_vides_venus_du_serveur) {
    Brut brut{"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"};
    api::client::ClientApi client = brut.nouveau_client();
    soutien::DossierTemporaire dossier;
    // The directory is declared before the cache that lives in it, so it is destroyed after the
    // cache. Being new, it holds no earlier answer that could stand in for the server's.
    cache::Cache cache(dossier.chemin(), QStringLiteral("compta"));

    const auto [paiements, p1] = encaissements(client, &cache);
    EXPECT_TRUE(paiements.isEmpty());
    // An empty list alone would not show where it came from; the provenance proves that the 204
    // counted as an answer and not as an outage.
    EXPECT_TRUE(p1.en_ligne());
    const auto [recouvrement, p2] = impayes(client, &cache);
    EXPECT_EQ(recouvrement, Recouvrement{});
    EXPECT_TRUE(p2.en_ligne());
    const auto [chiffres, p3] = finances(client, &cache);
    EXPECT_EQ(chiffres, Finances{});
    EXPECT_TRUE(p3.en_ligne());
    const QStringList cibles = brut.cibles();
    // One request per call and no repeats. It must be an assertion, since the lines below index
    // the list.
    ASSERT_EQ(cibles.size(), 3);
    // The space after the path is the one that ends the target in the request line, so an added
    // query string would fail the match.
    EXPECT_TRUE(cibles[0].startsWith(QStringLiteral("GET /api/v1/encaissements/ "))) << cibles[0].toStdString();
    EXPECT_TRUE(cibles[1].startsWith(QStringLiteral("GET /api/v1/impayes/ ")));
    EXPECT_TRUE(cibles[2].startsWith(QStringLiteral("GET /api/v1/finances/ ")));
}

TEST(Caisse, une_reponse_bornee_garde_le_compte_du_serveur) {
    // Builds 200 valid rows followed by a bare 7, under totals that deliberately disagree with
    // what the rows add up to.
    std::string corps = R"({"impayes": [)";
    for (int i = 0; i < 200; ++i) corps += (i ? "," : "") + std::string(R"({"eleve_nom": "E", "montant": 100})");
    corps += R"(, 7], "total_lignes": 350, "total_du": 5000000})";
    // The length is taken from the finished body in bytes, so the header stays right if the rows
    // change.
    Brut brut{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
              QByteArray::number(static_cast<qsizetype>(corps.size())) + "\r\n\r\n" + QByteArray::fromStdString(corps)};
    api::client::ClientApi client = brut.nouveau_client();
    const Recouvrement r = impayes(client).first;
    // The array holds 201 elements; the 7 is not an object and is left out.
    EXPECT_EQ(r.lignes.size(), 200);
    // The totals are the server's, not recomputed: counting the rows would give 200 instead of
    // 350, and adding them 200 x 100 = 20000 instead of 5000000.
    EXPECT_EQ(r.total, 350);
    EXPECT_EQ(r.total_du, 5000000);
}

}  // namespace
