// CTest label: modele_regles
// The demo instance judges a document template's layout by the workstation's own rule before it
// saves a creation or a change, and refuses with the same sentences.
#include "regles/modeles/mise_en_page.h"
#include "soutien/instance_demo.h"

#include <QString>
#include <gtest/gtest.h>

using soutien::InstanceDemo;

namespace {

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

const QString& jeton() {
    static const QString j = demo().jeton();
    return j;
}

std::string premiere_ecole() {
    const auto r = demo().appeler(QStringLiteral("GET"), QStringLiteral("/ressources/ecoles/"), nullptr, jeton());
    return r.json.at("results").at(0).at("id").get<std::string>();
}

Json carte(double largeur) {
    return Json{{"version", 1},
                {"page", Json{{"format", "carte"}, {"marge", 0}}},
                {"blocs", Json::array({Json{{"type", "texte"},
                                            {"x", 4},
                                            {"y", 4},
                                            {"l", largeur},
                                            {"h", 8},
                                            {"contenu", "{eleve.nom_complet} — {classe.nom}"}}})}};
}

}  // namespace

TEST(ModelesDocuments, LInstanceJugeLaMiseEnPage) {
    const std::string ecole = premiere_ecole();
    const QString chemin = QStringLiteral("/ressources/modeles-documents/");
    const Json corps{{"ecole", ecole}, {"type_document", "carte"}, {"nom", "Carte du test"}, {"est_actif", false}};

    // A block that leaves the card: refused with the rule's sentence, every sentence under `champs`.
    Json hors_page = corps;
    hors_page["mise_en_page"] = carte(90);
    hors_page["mise_en_page"]["blocs"].push_back(
        Json{{"type", "ligne"}, {"x", 2}, {"y", 50}, {"l", 80}, {"h", 0}, {"epaisseur", 12}});
    const auto refus = demo().appeler(QStringLiteral("POST"), chemin, hors_page, jeton());
    ASSERT_EQ(refus.statut, 400) << refus.corps.toStdString();
    const QStringList attendus = mise_en_page::valider(hors_page["mise_en_page"], QStringLiteral("carte"));
    ASSERT_EQ(attendus.size(), 2);
    EXPECT_EQ(refus.json.value("detail", ""), "Bloc 1 (Texte) : sort de la page (85.6 × 54 mm).");
    EXPECT_EQ(refus.json["champs"],
              (Json{{"mise_en_page", Json::array({"Bloc 1 (Texte) : sort de la page (85.6 × 54 mm).",
                                                  "Bloc 2 (Ligne) : épaisseur entre 0 et 10 mm."})}}));

    // A valid one is saved as it was sent.
    Json valide = corps;
    valide["mise_en_page"] = carte(60.5);
    const auto cree = demo().appeler(QStringLiteral("POST"), chemin, valide, jeton());
    ASSERT_EQ(cree.statut, 201) << cree.corps.toStdString();
    EXPECT_EQ(cree.json["mise_en_page"], valide["mise_en_page"]);
    const QString id = QString::fromStdString(cree.json.at("id").get<std::string>());

    // A change is judged on the row it would make: the card's fields only.
    Json qr = carte(60.5);
    qr["blocs"].push_back(Json{
        {"type", "qr"}, {"x", 60}, {"y", 30}, {"l", 20}, {"h", 20}, {"contenu", "{document.adresse_verification}"}});
    const auto change =
        demo().appeler(QStringLiteral("PATCH"), chemin + id + QStringLiteral("/"), Json{{"mise_en_page", qr}}, jeton());
    ASSERT_EQ(change.statut, 400) << change.corps.toStdString();
    EXPECT_EQ(change.json.value("detail", ""),
              "Bloc 2 (QR code) : champ inconnu pour ce document : {document.adresse_verification}.");
    const auto relu = demo().appeler(QStringLiteral("GET"), chemin + id + QStringLiteral("/"), nullptr, jeton());
    EXPECT_EQ(relu.json["mise_en_page"], valide["mise_en_page"]);
    const auto renomme = demo().appeler(QStringLiteral("PATCH"), chemin + id + QStringLiteral("/"),
                                        Json{{"nom", "Carte renommée"}}, jeton());
    EXPECT_EQ(renomme.statut, 200) << renomme.corps.toStdString();

    // A row without a layout is taken as before.
    const auto sans = demo().appeler(QStringLiteral("POST"), chemin, corps, jeton());
    EXPECT_EQ(sans.statut, 201) << sans.corps.toStdString();
}
