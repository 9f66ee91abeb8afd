// CTest label: import_eleves
// University students imported against the demo instance: the school with programmes offers the
// engine and the other does not; each line's class comes from its programme and level, and the
// students with their enrolments in the licence and master classes reach the server once.
#include "noyau/importation/ecole_eleves.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/importation_ecrivain.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

using namespace eleves_essai;

namespace {

const QStringList TIREES{u("ecoles"),       u("annees-scolaires"), u("classes"),     u("eleves"),
                         u("inscriptions"), u("parents"),          u("lmd-parcours")};
// The order the cells of every `Rangee` below must follow. There is no class column: the class has
// to come out of `parcours` and `niveau`.
const QStringList COLONNES{u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("parcours"), u("niveau")};

struct Campus : soutien::PosteEnLigne {
    QString universite, autre;  // the school with programmes, and the other one
    QString annee;              // the university's open year

    // The pull comes first because the schools are read from the mirror. Each one lands in
    // `universite` or `autre`; with several of a kind the last one listed stays, and with none the
    // field stays empty, which the test asserts against before going on.
    Campus() : PosteEnLigne(TIREES) {
        tirer();
        for (const Json& e : miroir.lister(u("ecoles"))) {
            const QString id = valeurs::texte_de(e, "id");
            importation::Connu connu(miroir, id);
            (importation::MoteurEtudiants::disponible(connu) ? universite : autre) = id;
        }
        client.ecole = universite;
        if (!universite.isEmpty()) annee = valeurs::texte_de(soutien::annees_de(client, universite).first, "id");
    }
    // Reads a table without executing it, so nothing is written. The `Connu` is built anew on each
    // call, over the mirror as the last `tirer` left it.
    importation::Lecture analyser(const QList<Rangee>& rangees) {
        importation::Connu connu(miroir, universite);
        importation::MoteurEtudiants moteur(connu, annee);
        return lire(moteur, {COLONNES, rangees});
    }
    // Goes through the client rather than the mirror, and keeps the rows whose `cle`, taken as
    // text, equals `valeur` exactly.
    std::vector<Json> du_serveur(const QString& ressource, const char* cle, const QString& valeur) {
        std::vector<Json> sortie;
        for (const Json& l : soutien::toutes(client, ressource))
            if (valeurs::texte_de(l, cle) == valeur) sortie.push_back(l);
        return sortie;
    }
};

}  // namespace

TEST(EtudiantsEnLigne, LesEtudiantsEtLeursInscriptionsArriventUneFoisDansLesClassesLmd) {
    Campus c;
    ASSERT_FALSE(c.universite.isEmpty()) << "no school of the instance has programmes";
    ASSERT_FALSE(c.autre.isEmpty()) << "every school of the instance has programmes";
    ASSERT_FALSE(c.annee.isEmpty());

    // The programme by code or by name, the level by its short or long name.
    struct Cas {
        // `classe` is the expected result and never enters the table: "LIC-MATH" with "Licence 1"
        // must give "Licence 1 mathématiques".
        const char *prenom, *parcours, *niveau, *classe;
    } const cas[] = {{"Awa", "Licence informatique", "L1", "Licence 1 informatique"},
                     {"Binta", "LIC-MATH", "Licence 1", "Licence 1 mathématiques"},
                     {"Chaka", "lic-info", "Licence 2", "Licence 2 informatique"},
                     {"Djénéba", "MAS-INFO", "M1", "Master 1 informatique"}};
    QList<Rangee> rangees;
    // Surname, sex and birth date are the same on all four rows, so the given name alone tells the
    // students apart, here and in the search on the server.
    for (const Cas& k : cas)
        rangees << Rangee{u("Tembély"), u(k.prenom), u("F"), u("12/03/2004"), u(k.parcours), u(k.niveau)};

    importation::Connu connu(c.miroir, c.universite);
    importation::MoteurEtudiants moteur(connu, c.annee);
    importation::Lecture lecture = lire(moteur, {COLONNES, rangees});
    ASSERT_EQ(lecture.lignes.size(), std::size(cas));
    // Fatal, so that a line read as anything but new stops the test before the import writes to
    // the instance.
    for (const importation::LigneLue& l : lecture.lignes)
        ASSERT_EQ(l.statut, importation::CREER) << l.numero << " " << l.message().toStdString();
    importation::Ecrivain ecrivain(c.client, c.file, c.miroir);
    const importation::Bilan b = importation::executer(moteur, lecture, ecrivain.fonction());
    EXPECT_EQ(b.phrase(), u("4 créés"));
    // An empty queue means no write was left waiting on the workstation.
    EXPECT_EQ(c.file.nombre(), 0);

    // Pulled again so that the mirror's rows can be compared with what the server holds.
    c.tirer();
    for (std::size_t k = 0; k < std::size(cas); ++k) {
        SCOPED_TRACE(cas[k].prenom);
        const QString id = valeurs::texte_de(lecture.lignes[static_cast<qsizetype>(k)].plan, "identifiant");
        const std::optional<Json> etudiant = c.miroir.lire(u("eleves"), id);
        ASSERT_TRUE(etudiant.has_value());
        // A row without `_local` counts as false, hence as not local.
        EXPECT_FALSE(etudiant->value("_local", false));
        EXPECT_EQ(valeurs::texte_de(*etudiant, "classe_nom"), u(cas[k].classe));
        EXPECT_EQ(valeurs::texte_de(*etudiant, "ecole"), c.universite);
        std::vector<Json> sur_le_serveur;
        // Searched by name and not by `id`: a second copy created under another identifier would
        // then be counted too.
        for (const Json& e : c.du_serveur(u("eleves"), "nom", u("Tembély")))
            if (valeurs::texte_de(e, "prenom") == u(cas[k].prenom)) sur_le_serveur.push_back(e);
        // Must stop the test here, since `front()` on an empty vector is undefined.
        ASSERT_EQ(sur_le_serveur.size(), 1u);
        EXPECT_EQ(valeurs::texte_de(sur_le_serveur.front(), "id"), id);
        const std::vector<Json> inscriptions = c.du_serveur(u("inscriptions"), "eleve", id);
        ASSERT_EQ(inscriptions.size(), 1u);
        EXPECT_EQ(valeurs::texte_de(inscriptions.front(), "annee_scolaire"), c.annee);
        EXPECT_EQ(valeurs::texte_de(inscriptions.front(), "statut"), u("validee"));
        EXPECT_EQ(valeurs::texte_de(inscriptions.front(), "classe_nom"), u(cas[k].classe));
    }

    // The same table again, once pulled back: every line is a student already there.
    const importation::Lecture encore = c.analyser(rangees);
    // The rows are unchanged, so lines that were `CREER` before the import must now be `DOUBLON`.
    for (const importation::LigneLue& l : encore.lignes)
        EXPECT_EQ(l.statut, importation::DOUBLON) << l.numero << " " << l.message().toStdString();
}
