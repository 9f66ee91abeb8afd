// CTest label: entrees_sures
// A pupil list imported against the demo instance, through the writer and the write road: its
// guardians' full names split as a school writes them (the surname first, the civil titles off)
// and their telephones, however spelt, in the school's one form, so that each guardian is one
// family; read back from the API.
#include "eleves_importes.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

using namespace eleves_essai;

namespace {

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("parents")};
const QStringList COLONNES{u("nom"),        u("prenom"),          u("sexe"), u("date_naissance"), u("classe"),
                           u("tuteur_nom"), u("tuteur_telephone")};

struct Poste : soutien::PosteDeLAnneeOuverte {
    Poste() : PosteDeLAnneeOuverte(TIREES) {}
    // The pupils' ids, in the order of the rows, once imported; `action` decides the pupils the
    // mirror already holds (none: every line is a new pupil).
    QStringList importer(const QList<Rangee>& rangees, const QString& action = {}) {
        return importer_en_ligne(*this, ecole, annee, COLONNES, rangees, action);
    }
    // The pupil of rank `rang` (his own first name and birthday).
    Rangee rangee(int rang, const char* tuteur, const char* telephone) const {
        return {u("Élève"),  u("Enfant%1").arg(rang),
                u("F"),      u("%1/05/2014").arg(rang + 1, 2, 10, QLatin1Char('0')),
                classe,      u(tuteur),
                u(telephone)};
    }
    // The server's family accounts that hold the child, as the API serves them.
    std::vector<Json> familles_de(const QString& id) {
        std::vector<Json> sortie;
        for (const Json& p : soutien::toutes(client, u("parents"))) {
            const Json& enfants = valeurs::champ(p, "enfants");
            if (enfants.is_array() && std::find(enfants.begin(), enfants.end(), Json(json::utf8(id))) != enfants.end())
                sortie.push_back(p);
        }
        return sortie;
    }
};

}  // namespace

TEST(TuteursImportes, NomsSeparesEtTelephonesDUneSeuleFamille) {
    Poste p;
    ASSERT_FALSE(p.classe.isEmpty());
    struct Cas {
        const char* tuteur;
        const char* telephone;
        const char* prenom;  // what the school wrote, split
        const char* nom;
        const char* numero;  // in the school's form
    };
    // One guardian per line, spelt as pupil lists spell them: without capitals, the given names
    // first, as the import's template asks.
    const Cas cas[] = {
        {"Madame Salimata Diakité", "79 51 62 73", "Salimata", "Diakité", "+223 79 51 62 73"},
        {"Mme Aminata Touré", "223 79 51 62 74", "Aminata", "Touré", "+223 79 51 62 74"},
        {"M. Drissa Konaté", "0022379516275", "Drissa", "Konaté", "+223 79 51 62 75"},
        {"Monsieur Adama Samaké", "79.51.62.76", "Adama", "Samaké", "+223 79 51 62 76"},
        {"Dr Ousmane Guindo", "+223 79 51 62 77", "Ousmane", "Guindo", "+223 79 51 62 77"},
        {"Modibo Sissoko", "(+223) 79-51-62-78", "Modibo", "Sissoko", "+223 79 51 62 78"},
        {"TRAORÉ Kadidia", "223.79.51.62.79", "Kadidia", "Traoré", "+223 79 51 62 79"},
    };
    QList<Rangee> rangees;
    int rang = 0;
    for (const Cas& c : cas) rangees << p.rangee(rang++, c.tuteur, c.telephone);
    // One mother on five lines, her number spelt five ways and her name two.
    const char* const formes[] = {"78 35 79 11", "223 78 35 79 11", "+223 78 35 79 11", "0022378357911",
                                  "223 78.35.79.11"};
    for (const char* forme : formes) {
        rangees << p.rangee(rang, rang % 2 ? "Mme Hawa Keïta" : "KEÏTA Hawa", forme);
        ++rang;
    }
    const QStringList ids = p.importer(rangees);
    ASSERT_EQ(ids.size(), rangees.size());

    for (int i = 0; i < static_cast<int>(std::size(cas)); ++i) {
        const std::vector<Json> familles = p.familles_de(ids[i]);
        ASSERT_EQ(familles.size(), 1u) << cas[i].tuteur;
        EXPECT_EQ(familles[0]["prenom"], cas[i].prenom) << cas[i].tuteur;
        EXPECT_EQ(familles[0]["nom"], cas[i].nom) << cas[i].tuteur;
        EXPECT_EQ(familles[0]["telephone"], cas[i].numero) << cas[i].tuteur;
        EXPECT_EQ(familles[0]["enfants"], Json::array({json::utf8(ids[i])})) << cas[i].tuteur;
    }
    std::map<std::string, int> comptes;
    Json soeurs = Json::array();
    for (int i = static_cast<int>(std::size(cas)); i < ids.size(); ++i) {
        soeurs.push_back(json::utf8(ids[i]));
        for (const Json& f : p.familles_de(ids[i])) ++comptes[f["id"].get<std::string>()];
    }
    ASSERT_EQ(comptes.size(), 1u);
    const Json famille = p.familles_de(ids.last()).front();
    EXPECT_EQ(famille["prenom"], "Hawa");
    EXPECT_EQ(famille["nom"], "Keïta");
    EXPECT_EQ(famille["telephone"], "+223 78 35 79 11");
    EXPECT_EQ(famille["enfants"], soeurs);
}

TEST(TuteursImportes, LesMettreToutesAJourChangeLeNumeroDeLaFamille) {
    Poste p;
    ASSERT_FALSE(p.classe.isEmpty());
    QList<Rangee> rangees;
    for (int rang = 0; rang < 4; ++rang) rangees << p.rangee(rang, "Mme Nana Bagayoko", "77 80 90 10");
    const QStringList ids = p.importer(rangees);
    ASSERT_EQ(ids.size(), 4);
    // The same list again, the mother at a new number spelt two ways, every pupil updated.
    p.tirer();
    QList<Rangee> nouvelles;
    for (int rang = 0; rang < 4; ++rang)
        nouvelles << p.rangee(rang, "Mme Nana Bagayoko", rang % 2 ? "66 40 50 60" : "223 66 40 50 60");
    p.importer(nouvelles, importation::METTRE_A_JOUR);
    std::map<std::string, int> comptes;
    for (const QString& id : ids)
        for (const Json& f : p.familles_de(id)) {
            ++comptes[f["id"].get<std::string>()];
            EXPECT_EQ(f["telephone"], "+223 66 40 50 60");
            EXPECT_EQ(f["prenom"], "Nana");
            EXPECT_EQ(f["nom"], "Bagayoko");
        }
    ASSERT_EQ(comptes.size(), 1u);
    EXPECT_EQ(comptes.begin()->second, 4);
}
