// CTest label: import_eleves
// Pupils imported against the demo instance with the writer's batches, as the import page runs
// them: each line taken by the server waits in the queue, marked as gone without an answer, until
// its batch is written into the mirror with the server's rows; a cut before that leaves the lines
// to the replay, which creates nothing twice; an edit first writes what waits.
#include "noyau/importation/ecole_eleves.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/importation_ecrivain.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

using namespace eleves_essai;

namespace {

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"),
                         u("eleves"), u("inscriptions"),     u("parents")};
const QStringList COLONNES{u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe")};

struct Poste : soutien::PosteDeLAnneeOuverte {
    Poste() : PosteDeLAnneeOuverte(TIREES) {}
    // Runs `prenoms` (pupils of the family `nom`) through `ecrivain`; the ids drawn, in order.
    QStringList importer(const char* nom, const QStringList& prenoms, importation::Ecrivain& ecrivain) {
        importation::Connu connu(miroir, ecole);
        importation::MoteurEleves moteur(connu, annee);
        QList<Rangee> rangees;
        for (const QString& prenom : prenoms) rangees.append({u(nom), prenom, u("F"), u("03/05/2014"), classe});
        importation::Lecture lecture = lire(moteur, {COLONNES, rangees});
        const importation::Bilan bilan = importation::executer(moteur, lecture, ecrivain.fonction());
        EXPECT_EQ(bilan.crees, prenoms.size()) << bilan.phrase().toStdString();
        QStringList ids;
        for (const importation::LigneLue& l : lecture.lignes) ids << valeurs::texte_de(l.plan, "identifiant");
        return ids;
    }
    // The server's pupils of the family `nom`, by id.
    QMap<QString, Json> du_serveur(const char* nom) {
        QMap<QString, Json> sortie;
        for (const Json& e : soutien::toutes(client, u("eleves")))
            if (valeurs::texte_de(e, "nom") == u(nom)) sortie.insert(valeurs::texte_de(e, "id"), e);
        return sortie;
    }
};

}  // namespace

TEST(ImportParLots, LesLignesPriesAttendentLeurLotPuisLeMiroirALesLignesDuServeur) {
    Poste p;
    ASSERT_FALSE(p.classe.isEmpty());
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    ecrivain.par_lots(3);
    const QStringList ids = p.importer("Lotandé", {u("Awa"), u("Binta"), u("Kadi"), u("Nana"), u("Oumou")}, ecrivain);
    ASSERT_EQ(ids.size(), 5);
    const QMap<QString, Json> serveur = p.du_serveur("Lotandé");
    ASSERT_EQ(serveur.size(), 5);
    // The first batch is in the mirror as the server has it; the two lines after it wait in the
    // queue as writes gone without an answer, the replay's to send again after a cut.
    for (int k = 0; k < 3; ++k) {
        const std::optional<Json> ligne = p.miroir.lire(u("eleves"), ids[k]);
        ASSERT_TRUE(ligne.has_value()) << k;
        EXPECT_FALSE(ligne->value("_local", false)) << k;
        EXPECT_EQ(valeurs::texte_de(*ligne, "matricule"), valeurs::texte_de(serveur.value(ids[k]), "matricule")) << k;
    }
    const std::vector<attente::Operation> attente = p.file.file();
    ASSERT_EQ(attente.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(attente[static_cast<std::size_t>(k)].identifiant, ids[k + 3]);
        EXPECT_TRUE(attente[static_cast<std::size_t>(k)].partie) << k;
        EXPECT_FALSE(p.miroir.lire(u("eleves"), ids[k + 3]).has_value()) << k;
    }

    ecrivain.terminer();
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_TRUE(p.file.a_relire().empty());
    for (const QString& id : ids) {
        const std::optional<Json> ligne = p.miroir.lire(u("eleves"), id);
        ASSERT_TRUE(ligne.has_value());
        EXPECT_FALSE(ligne->value("_local", false));
        EXPECT_EQ(valeurs::texte_de(*ligne, "matricule"), valeurs::texte_de(serveur.value(id), "matricule"));
    }
}

TEST(ImportParLots, UneCoupureAvantLeLotLaisseLesLignesAuRejeuQuiNeCreeRienDeuxFois) {
    Poste p;
    ASSERT_FALSE(p.classe.isEmpty());
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    ecrivain.par_lots(10);
    const QStringList ids = p.importer("Coupandé", {u("Awa"), u("Kadi")}, ecrivain);
    ASSERT_EQ(ids.size(), 2);
    // The base as a cut leaves it: another connection reads what the disk holds.
    attente::FileDattente apres_la_coupure(p.dossier.chemin(), p.instance.identifiant());
    ASSERT_EQ(apres_la_coupure.nombre(), 2);
    synchro::rejouer(p.client, apres_la_coupure, &p.miroir);
    EXPECT_EQ(apres_la_coupure.nombre(), 0);
    const QMap<QString, Json> serveur = p.du_serveur("Coupandé");
    EXPECT_EQ(serveur.size(), 2);
    for (const QString& id : ids) {
        EXPECT_TRUE(serveur.contains(id));
        const std::optional<Json> ligne = p.miroir.lire(u("eleves"), id);
        ASSERT_TRUE(ligne.has_value());
        EXPECT_EQ(valeurs::texte_de(*ligne, "matricule"), valeurs::texte_de(serveur.value(id), "matricule"));
    }
    // The writer's own batch after the replay leaves nothing behind and creates nothing.
    ecrivain.terminer();
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(p.du_serveur("Coupandé").size(), 2);
}

TEST(ImportParLots, UneModificationEcritDAbordLesLignesQuiAttendent) {
    Poste p;
    ASSERT_FALSE(p.classe.isEmpty());
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    ecrivain.par_lots(10);
    const QStringList ids = p.importer("Modiandé", {u("Awa")}, ecrivain);
    ASSERT_EQ(ids.size(), 1);
    ASSERT_FALSE(p.miroir.lire(u("eleves"), ids[0]).has_value());
    importation::Ecriture e;
    e.ressource = u("eleves");
    e.methode = u("PATCH");
    e.objet = ids[0];
    e.libelle = u("Élèves : Modiandé Awa");
    e.corps = Json{{"lieu_naissance", "Ségou"}};
    const importation::Reponse r = ecrivain(e);
    EXPECT_EQ(r.resultat, importation::Resultat::pris) << r.raison.toStdString();
    // The edit went with the row's version the server gave: taken, and the row is its answer.
    EXPECT_EQ(p.file.nombre(), 0);
    const std::optional<Json> ligne = p.miroir.lire(u("eleves"), ids[0]);
    ASSERT_TRUE(ligne.has_value());
    EXPECT_EQ(valeurs::texte_de(*ligne, "lieu_naissance"),
              valeurs::texte_de(p.du_serveur("Modiandé").value(ids[0]), "lieu_naissance"));
    EXPECT_EQ(valeurs::texte_de(*ligne, "lieu_naissance"), u("Ségou"));
}
