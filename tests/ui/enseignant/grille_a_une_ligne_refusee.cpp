// CTest label: d_une_ecole_a_l_autre
// The grades screen offscreen against the demo instance, signed in as its demonstration teacher:
// a grid saved with one line the instance refuses (a mark the workstation's check cannot see, the
// grid's scale taken wider on the workstation) writes the other lines; the banner names the
// refused pupil and why; after F5 the refused line still shows what was typed on it (kept as a
// draft) while the saved one shows what the instance holds, changed there since without a conflict.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace api::enseignant;
using api::client::ClientApi;
using notes::COL_ABSENT;
using notes::COL_NOTE;
using notes::EcranNotes;
using soutien::InstanceDemo;

QString texte(QTableWidget* t, int r, int c) { return t->item(r, c) ? soutien::texte_de_cellule(t, r, c) : QString(); }

struct GrilleALigneRefusee : ::testing::Test {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    cache::Cache cache{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    attente::FileDattente file{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    std::unique_ptr<ClientApi> client;
    std::unique_ptr<soutien::EspaceOuvert> poste;
    EcranNotes* ecran = nullptr;

    void SetUp() override {
        client = std::make_unique<ClientApi>(instance.racine_api());
        client->connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
        poste = std::make_unique<soutien::EspaceOuvert>(client.get(), &cache, nullptr, dossier.chemin(),
                                                        QSize(1920, 1000), nullptr, &file);
        ecran = soutien::ouvrir_du_menu<EcranNotes>(*poste->e, QStringLiteral("notes"));
        ASSERT_NE(ecran, nullptr);
        ASSERT_TRUE(ecran->servi.has_value()) << ecran->bandeau->texte().toStdString();
    }
    void TearDown() override { poste.reset(); }
    notes::PanneauSaisie& saisie() { return *ecran->saisie; }
    QTableWidget* grille() { return saisie().grille; }
    // The row of the pupil in the grid on screen, -1 when he is not in it.
    int rang_de(const QString& eleve) {
        for (int r = 0; r < grille()->rowCount(); ++r)
            if (QTableWidgetItem* i = grille()->item(r, 0); i && i->data(notes::ROLE_ELEVE).toString() == eleve)
                return r;
        return -1;
    }
};

TEST_F(GrilleALigneRefusee, LesAutresLignesSontEnregistreesEtLaRefuseeResteEnBrouillon) {
    QString evaluation;
    for (const Evaluation& e : saisie().evaluations)
        if (e.modifiable && evaluation.isEmpty()) evaluation = e.identifiant;
    ASSERT_FALSE(evaluation.isEmpty());
    saisie().ouvrir(evaluation);
    ASSERT_TRUE(saisie().tableau.has_value());
    ASSERT_GE(grille()->rowCount(), 3);
    const QString refuse = grille()->item(0, 0)->data(notes::ROLE_ELEVE).toString();
    const QString pris = grille()->item(2, 0)->data(notes::ROLE_ELEVE).toString();
    const QString nom = saisie().tableau->lignes[0].nom_complet;
    const double bareme = saisie().tableau->evaluation.bareme;
    // The line the instance refuses: beyond its scale, below the wider one the workstation checks.
    saisie().tableau->evaluation.bareme = bareme * 5;
    const QString trop = QString::number(static_cast<int>(bareme) * 2);
    ASSERT_TRUE(soutien::cocher_la_cellule(grille(), 0, COL_ABSENT, false));
    ASSERT_TRUE(soutien::saisir_la_cellule(grille(), 0, COL_NOTE, trop));
    ASSERT_TRUE(soutien::cocher_la_cellule(grille(), 2, COL_ABSENT, false));
    ASSERT_TRUE(soutien::saisir_la_cellule(grille(), 2, COL_NOTE, QStringLiteral("3")));
    soutien::cliquer(saisie().bouton_enregistrer);

    const QString hors = QStringLiteral("La note doit être comprise entre 0 et ") + QString::number(bareme, 'g', 6);
    EXPECT_EQ(ecran->bandeau->texte(), QStringLiteral("L'établissement a répondu : 1 ligne refusée : ") + nom +
                                           QStringLiteral(" (") + hors +
                                           QStringLiteral("). Les autres sont enregistrées."));
    EXPECT_EQ(grille()->item(0, COL_NOTE)->toolTip(), hors + QLatin1Char('.'));
    // The instance holds the other line, not the refused one.
    {
        const TableauSaisie lu = tableau_de(*client, evaluation).first;
        for (const LigneSaisie& l : lu.lignes) {
            if (l.eleve == pris) {
                EXPECT_EQ(l.valeur, QStringLiteral("3.00"));
            }
            if (l.eleve == refuse) {
                EXPECT_NE(l.valeur, trop + QStringLiteral(".00"));
            }
        }
    }

    // The other line changed on the instance meanwhile (the head writes it), then the grid read
    // again by F5: that line shows what the instance holds, the refused one what was typed on it.
    const auto posee = instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
        Json{{"notes", Json::array({Json{{"eleve", json::utf8(pris)}, {"valeur", "4"}, {"absent", false}}})}},
        instance.jeton());
    ASSERT_EQ(posee.statut, 200) << posee.corps.toStdString();
    soutien::cliquer_cellule(grille(), 1, 0);
    ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_F5));
    ASSERT_TRUE(soutien::attendre(
        [&] { return rang_de(pris) >= 0 && texte(grille(), rang_de(pris), COL_NOTE) == QStringLiteral("4,00"); },
        60000))
        << ecran->bandeau->texte().toStdString();
    QApplication::processEvents();
    ASSERT_GE(rang_de(refuse), 0);
    EXPECT_EQ(texte(grille(), rang_de(refuse), COL_NOTE), trop + QStringLiteral(",00"));
    // The saved line is no draft: its change on the instance is no conflict with this workstation.
    EXPECT_TRUE(saisie().conflits.isEmpty());
    EXPECT_FALSE(saisie().bandeau_conflits->isVisible());
}

}  // namespace
