// CTest label: ce_qui_est_arrete
// A pupil's record read by the school's office on the school set up unlike the demo's (a plain
// mean on 40 over two semesters): his row double-clicked in the pupils list, the « Notes » tab
// clicked. The term's results give each subject's average alone, without the columns of
// « Contrôle continu » and « Composition », which a plain mean has not; each average is the one
// the test computes from the API's rows (every mark of the term weighing by its evaluation's
// coefficient, brought to the class's scale).
#include "soutien/moyennes_attendues.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecole_septembre.h"
#include "soutien/espace_ouvert.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

const char* const IDENTIFIANT = "secretariat-baobabs";
const char* const MOT_DE_PASSE = "baobabs-secretariat";

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
Json j(const QString& s) { return json::utf8(s); }

}  // namespace

TEST(NotesDUneMoyenneSimple, la_fiche_donne_la_moyenne_seule_d_une_classe_a_moyenne_simple) {
    const soutien::EcoleSeptembre* e = nullptr;
    std::unique_ptr<api::client::ClientApi> direction;
    parcours::PosteEnseignant poste(true, [&](soutien::InstanceDemo& instance) {
        e = &soutien::creer_ecole_septembre(instance);
        direction = std::make_unique<api::client::ClientApi>(
            soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe()));
        instance.creer_compte(Json{{"identifiant", IDENTIFIANT},
                                   {"mot_de_passe", MOT_DE_PASSE},
                                   {"droits", Json::array({"scolarite", "direction"})},
                                   {"ecoles", Json::array({j(e->ecole)})}});
        return std::pair{QString::fromLatin1(IDENTIFIANT), QString::fromLatin1(MOT_DE_PASSE)};
    });
    espace::Espace& espace = *poste.espace;
    espace.resize(1366, 768);
    parcours::synchro_de_l_ouverture_finie(espace);
    const auto lignes = [&](const char* r) {
        return direction->pages(QStringLiteral("/ressources/") + QString::fromLatin1(r) + QLatin1Char('/'));
    };

    // What the term's results must say of a pupil of the first level's class A with marks.
    attendues::Lignes r;
    r.classe = direction->get(QStringLiteral("/ressources/classes/") + e->classe_1a + QLatin1Char('/'));
    // Its formula, its own else its cycle's: the plain mean.
    QString f = t(r.classe, "formule_moyenne");
    if (f.isEmpty()) {
        const Json niveau = direction->get(QStringLiteral("/ressources/niveaux/") + t(r.classe, "niveau") + "/");
        f = t(direction->get(QStringLiteral("/ressources/cycles/") + t(niveau, "cycle") + "/"), "formule_defaut");
    }
    if (!f.isEmpty()) r.formule = direction->get(QStringLiteral("/ressources/formules-moyenne/") + f + "/");
    ASSERT_NE(t(r.formule, "mode"), QStringLiteral("blocs"));
    r.matieres_niveau = lignes("matieres-niveau");
    for (const Json& ev : lignes("evaluations"))
        if (t(ev, "classe") == e->classe_1a && t(ev, "periode") == e->semestres[0]) r.evaluations.push_back(ev);
    std::map<QString, bool> de_la_classe;
    for (const Json& ev : r.evaluations) de_la_classe[t(ev, "id")] = true;
    for (const Json& n : lignes("notes"))
        if (de_la_classe.count(t(n, "evaluation"))) r.notes[t(n, "evaluation")].push_back(n);
    const attendues::Classe attendue = attendues::calculer(r);
    QString eleve;
    for (const QString& id : e->eleves.at(e->classe_1a))
        if (id != e->sans_note && attendue.eleves.count(id) && !attendue.eleves.at(id).lignes.empty()) eleve = id;
    ASSERT_FALSE(eleve.isEmpty());
    std::map<QString, QString> nom_de_la_matiere;
    for (const Json& m : lignes("matieres")) nom_de_la_matiere[t(m, "id")] = t(m, "nom");

    // His row double-clicked in the pupils list, then the « Notes » tab.
    ASSERT_TRUE(parcours::ouvrir_le_code(espace, QStringLiteral("r:eleves")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(espace.ecran_courant());
    ASSERT_TRUE(liste);
    ASSERT_TRUE(
        parcours::attendre([&] { return !liste->en_chargement() && soutien::rang_de_la_ligne(*liste, eleve) >= 0; }));
    auto* fiche = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(espace, *liste, eleve));
    ASSERT_TRUE(fiche);
    int onglet = -1;
    for (int i = 0; i < fiche->onglets->count(); ++i)
        if (fiche->onglets->tabText(i) == QStringLiteral("Notes")) onglet = i;
    ASSERT_GE(onglet, 0);
    soutien::cliquer(fiche->onglets->tabBar(), fiche->onglets->tabBar()->tabRect(onglet).center());
    ASSERT_EQ(fiche->onglets->currentWidget(), fiche->page_notes);

    // The term's results, once the record is read.
    QTableWidget* table = nullptr;
    parcours::attendre([&] {
        for (widgets::Carte* c : fiche->page_notes->findChildren<widgets::Carte*>()) {
            const auto* titre = c->findChild<QLabel*>(QStringLiteral("TitreCarte"));
            if (titre && titre->text().startsWith(QStringLiteral("Résultats — Semestre 1")))
                table = c->findChild<QTableWidget*>();
        }
        return table != nullptr;
    });
    ASSERT_TRUE(table);
    QStringList colonnes;
    for (int c = 0; c < table->columnCount(); ++c) colonnes << tableau::titre_de_la_colonne(table, c).toLower();
    EXPECT_EQ(colonnes, (QStringList{"matière", "coef.", "moyenne", "appréciation"}));
    const int moyenne = static_cast<int>(colonnes.indexOf(QStringLiteral("moyenne")));
    ASSERT_GE(moyenne, 0);
    const auto& siennes = attendue.eleves.at(eleve).lignes;
    ASSERT_EQ(table->rowCount(), static_cast<int>(siennes.size()));
    for (const auto& [matiere, l] : siennes) {
        SCOPED_TRACE(nom_de_la_matiere[matiere].toStdString());
        int rang = -1;
        for (int k = 0; k < table->rowCount(); ++k)
            if (table->item(k, 0) && table->item(k, 0)->text() == nom_de_la_matiere[matiere]) rang = k;
        ASSERT_GE(rang, 0);
        EXPECT_EQ(table->item(rang, moyenne)->text(), attendues::ecrite(l.moyenne));
    }
}
