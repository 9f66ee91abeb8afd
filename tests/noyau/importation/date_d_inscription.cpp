// CTest label: d_une_ecole_a_l_autre
// The day a pupil import enrols each line on, on a small mirror whose year is placed around today:
// into a year already begun, the year's first day unless the import was given a day or the file
// has a « Date d'inscription » column (its cell, when filled, for its line); into a year not begun,
// none (the server's day); a day outside the year is the line's error. Each case's expected day is
// the table's own.
#include "noyau/importation/ecole_eleves.h"

#include "socle/valeurs.h"
#include "soutien/jour_des_essais.h"

#include <gtest/gtest.h>

#include <optional>

using namespace eleves_essai;
using importation::MoteurEleves;

namespace {

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }
QString jma(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

struct Cas {
    const char* nom;
    int debut;                   // the year's first day, in days from today
    std::optional<int> option;   // the day given to the import, in days from the year's first day
    std::optional<int> cellule;  // the file's « Date d'inscription » of the line, same reckoning
    std::optional<int> attendu;  // the day sent, same reckoning; none: no day sent
    bool erreur = false;         // the line refused for its day
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

struct DateDInscription : ::testing::TestWithParam<Cas> {};

TEST_P(DateDInscription, LeJourDeChaqueLigne) {
    const Cas c = GetParam();
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    const QDate debut = aujourdhui.addDays(c.debut), fin = debut.addDays(300);
    essai::Ecole ecole;
    ecole.lignes[u("annees-scolaires")] = {Json{{"id", "a1"},
                                                {"libelle", "Année essai"},
                                                {"est_active", true},
                                                {"date_debut", json::utf8(iso(debut))},
                                                {"date_fin", json::utf8(iso(fin))}}};
    ecole.lignes[u("classes")] = {j(R"({"id": "c6a", "nom": "6e A", "annee_scolaire": "a1"})")};
    Json options = Json::object();
    if (c.option) options["date_inscription"] = json::utf8(iso(debut.addDays(*c.option)));
    MoteurEleves moteur(ecole.connu, u("a1"), {}, options);
    QStringList cles{u("nom"), u("prenom"), u("sexe"), u("classe")};
    QList<tableur::Valeur> rangee{u("Kane"), u("Awa"), u("F"), u("6e A")};
    if (c.cellule) {
        cles << u("date_inscription");
        rangee << jma(debut.addDays(*c.cellule));
    }
    importation::Lecture l = lire(moteur, {cles, {rangee}});
    ASSERT_EQ(l.lignes.size(), 1);
    if (c.erreur) {
        EXPECT_EQ(l.lignes[0].statut, importation::ERREUR);
        EXPECT_TRUE(l.lignes[0].erreurs.contains(u("Date d'inscription « ") + jma(debut.addDays(*c.cellule)) +
                                                 u(" » hors de l'année « Année essai ».")))
            << l.lignes[0].erreurs.join(u(" | ")).toStdString();
        return;
    }
    ASSERT_NE(l.lignes[0].statut, importation::ERREUR) << l.lignes[0].erreurs.join(u(" | ")).toStdString();
    essai::Ecrivain ecrivain;
    importation::executer(moteur, l, ecrivain.fonction(), {});
    ASSERT_EQ(ecrivain.recues.size(), 1);
    const Json& corps = ecrivain.recues[0].corps;
    if (c.attendu)
        EXPECT_EQ(valeurs::texte_ou_vide(corps, "date_inscription"), iso(debut.addDays(*c.attendu)));
    else
        EXPECT_FALSE(corps.contains("date_inscription")) << corps.dump();
}

INSTANTIATE_TEST_SUITE_P(Imports, DateDInscription,
                         ::testing::Values(Cas{"AnneeCommenceeSansRien", -92, std::nullopt, std::nullopt, 0},
                                           Cas{"AnneeCommenceeUnJourDonne", -92, 45, std::nullopt, 45},
                                           Cas{"AnneeCommenceeUneColonne", -92, 45, 50, 50},
                                           Cas{"AnneeCommenceeUneColonneSansOption", -92, std::nullopt, 20, 20},
                                           Cas{"AnneeAVenir", 10, std::nullopt, std::nullopt, std::nullopt},
                                           Cas{"UnJourAvantLAnnee", -92, std::nullopt, -1, std::nullopt, true},
                                           Cas{"UnJourApresLAnnee", -92, std::nullopt, 301, std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
