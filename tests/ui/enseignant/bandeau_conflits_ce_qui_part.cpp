// CTest label: rien_en_vol
// The grade grid's conflict band says only what happened: two pupils' marks (each with an
// appreciation) changed by the head while the teacher typed his, the save refused for them;
// Ctrl+S again with nothing else changed sends nothing and says so, the head's marks untouched;
// a click on « Garder la mienne » writes the teacher's mark and says that the head's, and his
// appreciation with it, are replaced.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/grille_lue.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using notes::COL_NOTE;
using parcours::attendre;
using Poste = parcours::PosteEnseignant;

using grille_lue::rang_de;

QPushButton* bouton_du_bandeau(notes::PanneauSaisie& saisie, const QString& texte, const QString& eleve) {
    const int rang = rang_de(saisie.grille, eleve);
    if (rang < 0) return nullptr;
    const QString nom = saisie.grille->item(rang, 0)->text() + QStringLiteral(" : ");
    for (QPushButton* b : saisie.bandeau_conflits->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == texte && b->toolTip().startsWith(nom)) return b;
    return nullptr;
}

// The server's line of a pupil, as the teacher reads the evaluation.
std::optional<api::enseignant::LigneSaisie> ligne_du_serveur(Poste& p, const QString& evaluation,
                                                             const QString& eleve) {
    const auto reponse = p.instance.appeler(QStringLiteral("GET"), api::enseignant::chemin_du_tableau(evaluation),
                                            nullptr, p.client->jetons()->acces);
    for (const api::enseignant::LigneSaisie& l : api::enseignant::TableauSaisie::depuis(reponse.json).lignes)
        if (l.eleve == eleve) return l;
    return std::nullopt;
}

double valeur(const std::optional<api::enseignant::LigneSaisie>& l) {
    return l ? QString(l->valeur).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() : -1.0;
}

}  // namespace

TEST(BandeauConflitsCeQuiPart, RienNEstDitEnregistreQuiNAitEteEnvoyeEtLAppreciationRemplaceeEstDite) {
    Poste p;
    p.espace->resize(1366, 768);
    ASSERT_TRUE(parcours::ouvrir_du_volet(*p.espace, QStringLiteral("Notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(p.espace->ecran_courant());
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    const QStringList eleves = grille_lue::deux_eleves_d_une_grille_ouverte(saisie);
    ASSERT_EQ(eleves.size(), 2);
    QTableWidget* grille = saisie.grille;
    const QString evaluation = saisie.courante;

    // The head writes both pupils' marks, with an appreciation, while the teacher types his.
    Json lignes = Json::array();
    for (const QString& eleve : eleves)
        lignes.push_back(
            Json{{"eleve", json::utf8(eleve)}, {"valeur", "17.00"}, {"absent", false}, {"appreciation", "Très bien"}});
    const auto posee = p.instance.appeler(QStringLiteral("POST"),
                                          QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
                                          Json{{"notes", lignes}}, p.instance.jeton());
    ASSERT_EQ(posee.statut, 200) << posee.corps.toStdString();
    ASSERT_EQ(ligne_du_serveur(p, evaluation, eleves[0])->appreciation, QStringLiteral("Très bien"));
    for (const QString& eleve : eleves)
        ASSERT_TRUE(soutien::saisir_la_cellule(grille, rang_de(grille, eleve), COL_NOTE, QStringLiteral("9")));
    ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(attendre([&] { return saisie.bandeau_conflits->isVisible(); }, 20000));

    // Ctrl+S again, nothing else changed: nothing goes, and it is said.
    soutien::cliquer_cellule(grille, rang_de(grille, eleves[0]), 0);
    ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(ecran->bandeau->texte(), notes::rien_n_est_envoye());
    EXPECT_NE(ecran->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_TRUE(saisie.bandeau_conflits->isVisible());
    for (const QString& eleve : eleves)
        EXPECT_EQ(valeur(ligne_du_serveur(p, evaluation, eleve)), 17.0) << eleve.toStdString();

    // « Garder la mienne » of the first: his mark written, and the head's appreciation said gone with the head's mark.
    QPushButton* mienne = bouton_du_bandeau(saisie, notes::GARDER_LA_MIENNE, eleves[0]);
    ASSERT_NE(mienne, nullptr);
    soutien::cliquer(mienne);
    EXPECT_TRUE(attendre([&] { return !bouton_du_bandeau(saisie, notes::GARDER_LA_MIENNE, eleves[0]); }, 20000));
    EXPECT_TRUE(attendre([&] { return valeur(ligne_du_serveur(p, evaluation, eleves[0])) == 9.0; }, 20000));
    const QString dit = ecran->bandeau->texte();
    EXPECT_TRUE(dit.contains(QStringLiteral("« Très bien »")) && dit.contains(QStringLiteral("son appréciation")))
        << dit.toStdString();
}
