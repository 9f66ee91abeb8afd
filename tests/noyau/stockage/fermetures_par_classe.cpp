// CTest label: grande_ecole_suite
// The days a holiday closes, judged once per class: a whole school's day asks the same class many
// times (one per lesson), and a day no holiday covers reads no class at all. The read cache
// rewrites its file from each entry's kept text and reads back what it was given.
#include "regles/emploi/fermetures.h"
#include "socle/valeurs.h"
#include "soutien/soutien.h"
#include "soutien/traces_sql.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

Json conge(const std::string& id, const std::string& debut, const std::string& fin, const Json& ecole = Json(),
           const Json& cycles = Json(), const Json& classes = Json()) {
    Json c{{"id", id}, {"nom", "Congé " + id}, {"date_debut", debut}, {"date_fin", fin}};
    if (!ecole.is_null()) c["ecole"] = ecole;
    if (!cycles.is_null()) c["cycles"] = cycles;
    if (!classes.is_null()) c["classes"] = classes;
    return c;
}

// The statements of `pas` that read the classes' table.
long long lectures_de_classes(const std::vector<soutien::traces_sql::Pas>& pas) {
    long long n = 0;
    for (const auto& p : pas)
        if (!p.ligne && !p.fin && p.sql.find("FROM r_classes") != std::string::npos) ++n;
    return n;
}

std::string id_de(const std::optional<Json>& c) { return c ? valeurs::texte_de(*c, "id").toStdString() : ""; }

}  // namespace

TEST(FermeturesParClasse, ChaqueClasseEstJugeeUneFoisEtUnJourSansCongeNeLitAucuneClasse) {
    soutien::traces_sql::installer();
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
    m.poser(QStringLiteral("niveaux"),
            std::vector<Json>{Json{{"id", "n6"}, {"cycle", "college"}}, Json{{"id", "n2"}, {"cycle", "lycee"}}});
    m.poser(QStringLiteral("classes"), std::vector<Json>{Json{{"id", "c6a"}, {"niveau", "n6"}, {"ecole", "E1"}},
                                                         Json{{"id", "c2a"}, {"niveau", "n2"}, {"ecole", "E1"}},
                                                         Json{{"id", "c2b"}, {"niveau", "n2"}, {"ecole", "E2"}}});
    m.poser(QStringLiteral("conges"),
            std::vector<Json>{
                conge("noel", "2026-12-21", "2027-01-05", "E1"),                      // E1 as a whole
                conge("pont", "2027-02-10", "2027-02-10"),                            // every school, every class
                conge("college", "2027-03-01", "2027-03-02", "E1", Json("college")),  // a cycle's
                conge("bac", "2027-03-02", "2027-03-03", Json(), Json(), Json::array({"c2b"})),  // one class
            });

    // Class, day, the holiday that closes it ("" when open), and how many classes the mirror may
    // be asked for over the whole table (none where no holiday covers the day or where the
    // holiday names neither a school nor a class).
    struct Cas {
        const char* classe;
        QDate jour;
        const char* attendu;
    };
    const std::vector<Cas> cas = {
        {"c6a", QDate(2026, 12, 29), "noel"},  {"c2b", QDate(2026, 12, 29), ""},  // E2 not closed by E1's
        {"c6a", QDate(2027, 2, 10), "pont"},   {"c2b", QDate(2027, 2, 10), "pont"},
        {"c6a", QDate(2027, 3, 1), "college"}, {"c2a", QDate(2027, 3, 1), ""},
        {"c2b", QDate(2027, 3, 3), "bac"},     {"c2a", QDate(2027, 3, 3), ""},
        {"c6a", QDate(2027, 1, 12), ""},       {"inconnue", QDate(2026, 12, 29), "noel"},  // judged as E1's
    };

    // A school day no holiday covers, asked for every class many times: not one class read.
    {
        fermetures::Fermetures f(&m, QStringLiteral("E1"));
        soutien::traces_sql::commencer();
        for (int lecon = 0; lecon < 8; ++lecon)
            for (const char* c : {"c6a", "c2a", "c2b"})
                EXPECT_FALSE(f.pour_la_classe(QString::fromUtf8(c), QDate(2027, 1, 12)).has_value());
        EXPECT_EQ(lectures_de_classes(soutien::traces_sql::finir()), 0);
    }
    // A day whose only holiday names neither a school nor a class: no class read either.
    {
        fermetures::Fermetures f(&m, QString());
        soutien::traces_sql::commencer();
        for (int lecon = 0; lecon < 8; ++lecon)
            for (const char* c : {"c6a", "c2a", "c2b"})
                EXPECT_EQ(id_de(f.pour_la_classe(QString::fromUtf8(c), QDate(2027, 2, 10))), "pont");
        EXPECT_EQ(lectures_de_classes(soutien::traces_sql::finir()), 0);
    }
    // The table, each case asked as a whole school's day asks it (once per lesson, eight times):
    // the right holiday each time, and each class read at most once.
    {
        fermetures::Fermetures f(&m, QStringLiteral("E1"));
        soutien::traces_sql::commencer();
        for (int lecon = 0; lecon < 8; ++lecon)
            for (const Cas& k : cas)
                EXPECT_EQ(id_de(f.pour_la_classe(QString::fromUtf8(k.classe), k.jour)), k.attendu)
                    << k.classe << " " << k.jour.toString(Qt::ISODate).toStdString();
        EXPECT_LE(lectures_de_classes(soutien::traces_sql::finir()), 4);  // c6a, c2a, c2b, inconnue
    }
}

TEST(FermeturesParClasse, LeCacheDeLectureRelitChaqueEntreeApresDesEcrituresSuccessives) {
    soutien::DossierTemporaire dossier;
    const QString racine = QStringLiteral("http://127.0.0.1:1/api/v1");
    // Path, school, what is kept; the second write of a path replaces the first.
    const std::vector<std::tuple<QString, QString, Json>> ecritures = {
        {QStringLiteral("/moi/"), QString(), Json{{"nom", "Aïssata « Diallo »"}, {"ecoles", Json::array({"E1"})}}},
        {QStringLiteral("/emploi-du-temps/?jour=1"), QStringLiteral("E1"), Json::array({Json{{"id", 1}}})},
        {QStringLiteral("/direction/"), QStringLiteral("E1"), Json{{"taux", 0.5}, {"vide", Json()}}},
        {QStringLiteral("/emploi-du-temps/?jour=1"), QStringLiteral("E1"),
         Json::array({Json{{"id", 2}, {"salle", "B\n12\t\"x\""}}})},
        {QStringLiteral("/moi/"), QStringLiteral("E2"), Json::object()},
    };
    std::map<std::pair<QString, QString>, Json> attendus;
    {
        cache::Cache c(dossier.chemin(), QStringLiteral("compte"));
        for (const auto& [chemin, ecole, charge] : ecritures) {
            c.poser(racine, chemin, charge, ecole);
            attendus[{chemin, ecole}] = charge;
            // The file itself, read again after each write, holds every entry written so far.
            cache::Cache relu(dossier.chemin(), QStringLiteral("compte"));
            for (const auto& [cle, valeur] : attendus) {
                const std::optional<cache::Entree> e = relu.lire(racine, cle.first, cle.second);
                ASSERT_TRUE(e.has_value()) << cle.first.toStdString();
                EXPECT_EQ(e->charge, valeur) << cle.first.toStdString();
                EXPECT_GT(e->horodatage, 0.0);
            }
        }
    }
    EXPECT_EQ(attendus.size(), 4u);
    // Another account's file reads as empty; emptied, nothing is read back.
    EXPECT_FALSE(
        cache::Cache(dossier.chemin(), QStringLiteral("autre")).lire(racine, QStringLiteral("/moi/")).has_value());
    {
        cache::Cache c(dossier.chemin(), QStringLiteral("compte"));
        c.vider();
        c.poser(racine, QStringLiteral("/direction/"), Json{{"n", 3}}, QStringLiteral("E1"));
    }
    cache::Cache relu(dossier.chemin(), QStringLiteral("compte"));
    EXPECT_FALSE(relu.lire(racine, QStringLiteral("/moi/")).has_value());
    ASSERT_TRUE(relu.lire(racine, QStringLiteral("/direction/"), QStringLiteral("E1")).has_value());
    EXPECT_EQ(relu.lire(racine, QStringLiteral("/direction/"), QStringLiteral("E1"))->charge, (Json{{"n", 3}}));
}
