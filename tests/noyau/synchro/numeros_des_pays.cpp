// CTest label: noms_comme_on_les_ecrit
// Guardians' numbers as schools of Senegal, Mali, Burkina Faso, Côte d'Ivoire (and Benin) write
// them, read by the telephone library with the school's country as region: each written in its
// country's international grouping, a number too short or too long refused on every road,
// another country's number written with its code and no « + » read as that country's. The table is
// read by the rule, then on the roads: the pupil import's preview, the parents import's preview,
// and the families the API holds after pupils are created in the Lycée de la Médina of Dakar.
#include "api/client.h"
#include "noyau/importation/ecole_eleves.h"
#include "regles/importation/importation_parents.h"
#include "regles/tableur/tableur_telephones.h"
#include "regles/tableur/tableur_valeurs.h"
#include "socle/valeurs.h"
#include "soutien/chiffres.h"
#include "soutien/ecole_dakar.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using eleves_essai::Rangee;
using essai::u;

// A number as a school of `pays` writes it, and the form the school's rows keep (none: not valid).
struct Numero {
    const char* pays;
    const char* ecrit;
    const char* forme;
};
const Numero NUMEROS[] = {
    // Senegal: mobiles and fixed lines by 2, 3, 2, 2 behind « +221 ».
    {"Sénégal", "77 123 45 67", "+221 77 123 45 67"},
    {"Sénégal", "771234567", "+221 77 123 45 67"},
    {"Sénégal", "33 821 00 00", "+221 33 821 00 00"},
    {"Sénégal", "+221 7 71 23 45 67", "+221 77 123 45 67"},  // the former grouping
    {"Sénégal", "00221 77 123 45 67", "+221 77 123 45 67"},
    {"Sénégal", "221 77 123 45 67", "+221 77 123 45 67"},
    {"Sénégal", "223 76 40 12 18", "+223 76 40 12 18"},  // Mali's, its code without « + »
    {"Sénégal", "77 12 34", nullptr},                    // too short
    {"Sénégal", "7712345", nullptr},                     // too short
    {"Sénégal", "77 123 45 67 89", nullptr},             // too long
    // Mali: eight digits by pairs behind « +223 ».
    {"Mali", "76 40 12 18", "+223 76 40 12 18"},
    {"Mali", "+223 76 40 12 18", "+223 76 40 12 18"},
    {"Mali", "221 77 123 45 67", "+221 77 123 45 67"},  // Senegal's, its code without « + »
    {"Mali", "7640121", nullptr},
    {"Mali", "764012189", nullptr},
    // Burkina Faso: eight digits by pairs behind « +226 ».
    {"Burkina Faso", "70 12 34 56", "+226 70 12 34 56"},
    {"Burkina Faso", "25 30 60 70", "+226 25 30 60 70"},
    {"Burkina Faso", "70 12 34", nullptr},
    {"Burkina Faso", "70 12 34 56 78", nullptr},
    // Côte d'Ivoire: ten digits by pairs behind « +225 ».
    {"Côte d'Ivoire", "07 08 09 10 11", "+225 07 08 09 10 11"},
    {"Côte d'Ivoire", "0708091011", "+225 07 08 09 10 11"},
    {"Côte d'Ivoire", "27 22 44 55 66", "+225 27 22 44 55 66"},
    {"Côte d'Ivoire", "07 08 09 10", nullptr},  // the eight digits of before 2021
    // Benin: ten digits since November 2024 (« 01 » before the former eight).
    {"Bénin", "01 97 12 34 56", "+229 01 97 12 34 56"},
    {"Bénin", "+229 01 97 12 34 56", "+229 01 97 12 34 56"},
};

using soutien::chiffres_de;

}  // namespace

TEST(NumerosDesPays, ChaqueNumeroDansLaFormeDeSonPays) {
    for (const Numero& n : NUMEROS) {
        SCOPED_TRACE(std::string(n.pays) + " : " + n.ecrit);
        const tableur::NumeroLu lu = tableur::lire_numero(u(n.ecrit), u(n.pays));
        EXPECT_EQ(lu.valide, n.forme != nullptr);
        // Kept as typed when it is not valid, else in its country's form.
        EXPECT_EQ(tableur::telephone_range(u(n.ecrit), u(n.pays)), u(n.forme ? n.forme : n.ecrit));
        const QString cle = tableur::cle_de_numero(u(n.ecrit), u(n.pays));
        const QString message = tableur::numero_non_valable(u("Téléphone"), u(n.ecrit), u(n.pays));
        if (n.forme) {
            // The key: the digits of the international form, whatever the spelling.
            EXPECT_EQ(cle, chiffres_de(u(n.forme)));
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            // The former groupings of the number give the same key.
            for (const QString& ancienne : tableur::formes_anciennes(u(n.ecrit), u(n.pays)))
                EXPECT_EQ(tableur::cle_de_numero(ancienne, u(n.pays)), cle) << ancienne.toStdString();
        } else {
            EXPECT_TRUE(cle.isEmpty());
            EXPECT_TRUE(message.contains(u(n.ecrit))) << message.toStdString();
            EXPECT_TRUE(message.contains(u(n.pays))) << message.toStdString();
        }
    }
}

namespace {

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("parents")};

struct Poste : soutien::PosteEnLigne {
    const soutien::EcoleDakar& dakar;

    Poste() : PosteEnLigne(TIREES), dakar(soutien::creer_ecole_dakar(instance)) {
        client.ecole = dakar.ecole;
        tirer();
    }
    // A pupil created through the API: his id; none when the number is refused at its field.
    QString creer_eleve(const QString& prenom, const QString& tuteur, const QString& telephone, bool valable) {
        const auto r = instance.appeler(u("POST"), u("/ressources/eleves/"),
                                        Json{{"prenom", json::utf8(prenom)},
                                             {"nom", "Numéro"},
                                             {"sexe", "F"},
                                             {"date_naissance", "2013-03-04"},
                                             {"classe", json::utf8(dakar.classe)},
                                             {"annee_scolaire", json::utf8(dakar.annee)},
                                             {"ecole", json::utf8(dakar.ecole)},
                                             {"tuteur_nom", json::utf8(tuteur)},
                                             {"tuteur_telephone", json::utf8(telephone)}},
                                        instance.jeton());
        if (!valable) {
            EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
            EXPECT_TRUE(json::chaine(r.json["champs"]["tuteur_telephone"][0])
                            .contains(u("ce n'est pas un numéro valable (Sénégal)")))
                << r.corps.toStdString();
            return {};
        }
        EXPECT_TRUE(r.statut == 200 || r.statut == 201) << r.corps.toStdString();
        return valeurs::texte_de(r.json, "id");
    }
    // The family accounts that hold the child, as the API serves them.
    std::vector<Json> familles_de(const QString& id) { return soutien::familles_de(client, id); }
    std::vector<Json> familles_nommees(const char* prenom, const char* nom) {
        std::vector<Json> sortie;
        for (const Json& p : soutien::toutes(client, u("parents")))
            if (valeurs::texte_de(p, "ecole") == dakar.ecole && p["prenom"] == prenom && p["nom"] == nom)
                sortie.push_back(p);
        return sortie;
    }
    importation::Lecture lire(importation::Moteur& moteur, const QStringList& entetes, const QStringList& cles,
                              const QList<Rangee>& rangees) {
        return essai::lire(moteur, cles, rangees, 2, entetes);
    }
};

// Whether a line is refused for its number (its digits, as the cell was read), said not valid.
bool dit_non_valable(const importation::LigneLue& l, const QString& ecrit) {
    if (l.statut != importation::ERREUR) return false;
    for (const QString& a : l.erreurs)
        if (a.contains(u("ce n'est pas un numéro valable")) && chiffres_de(a).contains(chiffres_de(ecrit))) return true;
    return false;
}

}  // namespace

TEST(NumerosDesPays, AuLyceeDeLaMedinaParLesImportsEtLApi) {
    Poste p;
    ASSERT_FALSE(p.dakar.annee.isEmpty());
    // The numbers of a Senegal school of the table.
    std::vector<Numero> senegal;
    for (const Numero& n : NUMEROS)
        if (std::string(n.pays) == "Sénégal") senegal.push_back(n);

    // 1. The pupil import's and the parents import's previews refuse each number that is not one.
    {
        importation::Connu connu(p.miroir, p.dakar.ecole);
        importation::MoteurEleves eleves(connu, p.dakar.annee);
        QList<Rangee> rangees;
        int rang = 0;
        for (const Numero& n : senegal)
            rangees << Rangee{u("Numéro"),     u("Aperçu%1").arg(rang++),      u("F"),
                              u("12/05/2014"), u(soutien::EcoleDakar::CLASSE), u("Khady SARR"),
                              u(n.ecrit)};
        const importation::Lecture lecture = p.lire(
            eleves, {u("Nom"), u("Prénom"), u("Sexe"), u("Né le"), u("Classe"), u("Nom du tuteur"), u("Contact")},
            {u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe"), u("tuteur_nom"),
             u("tuteur_telephone")},
            rangees);
        ASSERT_EQ(lecture.lignes.size(), static_cast<qsizetype>(senegal.size()));
        for (std::size_t i = 0; i < senegal.size(); ++i) {
            SCOPED_TRACE(senegal[i].ecrit);
            EXPECT_EQ(dit_non_valable(lecture.lignes[static_cast<qsizetype>(i)], u(senegal[i].ecrit)),
                      senegal[i].forme == nullptr);
        }
        importation::MoteurParents parents(connu, p.dakar.annee);
        QList<Rangee> lignes;
        for (const Numero& n : senegal) lignes << Rangee{u("Khady SARR"), u(n.ecrit)};
        const importation::Lecture lue =
            p.lire(parents, {u("Prénom et nom du parent"), u("Téléphone")}, {u("nom_complet"), u("telephone")}, lignes);
        ASSERT_EQ(lue.lignes.size(), static_cast<qsizetype>(senegal.size()));
        for (std::size_t i = 0; i < senegal.size(); ++i) {
            SCOPED_TRACE(senegal[i].ecrit);
            const importation::LigneLue& l = lue.lignes[static_cast<qsizetype>(i)];
            EXPECT_EQ(dit_non_valable(l, u(senegal[i].ecrit)), senegal[i].forme == nullptr);
            // A number that is not one merges the line with no other.
            if (!senegal[i].forme) {
                EXPECT_NE(l.statut, importation::FUSION) << l.message().toStdString();
            }
        }
    }

    // 2. Through the API: each of Khady Sarr's children at a number of the table.
    std::vector<QString> ids;
    int rang = 0;
    for (const Numero& n : senegal)
        ids.push_back(p.creer_eleve(u("Enfant%1").arg(rang++), u("Khady SARR"), u(n.ecrit), n.forme != nullptr));
    p.tirer();
    std::set<std::string> familles;
    for (std::size_t i = 0; i < senegal.size(); ++i) {
        SCOPED_TRACE(senegal[i].ecrit);
        const std::vector<Json> f = p.familles_de(ids[i]);
        if (!senegal[i].forme) {
            // Refused: no pupil, no family.
            EXPECT_TRUE(ids[i].isEmpty());
            continue;
        }
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0]["telephone"], senegal[i].forme);
        familles.insert(valeurs::texte_de(f[0], "id").toStdString());
    }
    // One family at each number of the table (however spelt); none at the numbers that are not ones.
    std::set<std::string> attendus;
    for (const Numero& n : senegal)
        if (n.forme) attendus.insert(n.forme);
    EXPECT_EQ(familles.size(), attendus.size());
    const std::vector<Json> sarr = p.familles_nommees("Khady", "Sarr");
    std::set<std::string> numeros;
    for (const Json& f : sarr) numeros.insert(f["telephone"].get<std::string>());
    EXPECT_EQ(sarr.size(), attendus.size());
    EXPECT_EQ(numeros, attendus);
    // Each pupil's row keeps the number in its form, or as typed when it is not one.
    for (const Json& e : soutien::toutes(p.client, u("eleves")))
        for (std::size_t i = 0; i < senegal.size(); ++i)
            if (valeurs::texte_de(e, "id") == ids[i] && senegal[i].forme) {
                EXPECT_EQ(e["tuteur_telephone"], senegal[i].forme);
            }
}
