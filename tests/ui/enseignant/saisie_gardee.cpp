// CTest label: saisie_jamais_perdue
// What the teacher typed stays with its pupil and its evaluation, whatever he changes, against the
// demo instance: F5 on « Notes » after a class, a subject and an evaluation other than the first
// keeps all three and the focus on the same pupil, and a mark typed at once, then saved, lands on
// that pupil of that evaluation on the server; a mark typed then left for another evaluation, or
// another class, is given back on return (nothing sent meanwhile) and saved then; a status marked
// on the roll call then left for another class, or another day, is given back on return.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "grille_lue.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/jours_de_classe.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"
#include "ui/kit/selecteur.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using notes::COL_ABSENT;
using notes::COL_NOTE;
using parcours::attendre;
using Poste = parcours::PosteEnseignant;

QString texte(const QTableWidget* t, int r, int c) { return soutien::texte_de_cellule(t, r, c); }

using grille_lue::eleve_de;
using grille_lue::rang_de;
using grille_lue::valeur_de;

std::map<QString, api::enseignant::LigneSaisie> lignes_du_serveur(Poste& p, const QString& evaluation) {
    return grille_lue::lignes_du_serveur(p, evaluation, p.client->jetons()->acces);
}

// A whole mark under the scale that differs from `avant`'s.
QString autre_note(const api::enseignant::LigneSaisie& avant) {
    return valeur_de(avant.valeur) == 11 ? QStringLiteral("13") : QStringLiteral("11");
}

notes::EcranNotes* ouvrir_les_notes(Poste& p) {
    if (!parcours::ouvrir_du_volet(*p.espace, QStringLiteral("Notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(p.espace->ecran_courant());
    if (!ecran || !attendre([&] { return ecran->trio->classe().has_value(); })) return nullptr;
    return ecran;
}

// Clicks the evaluations of the list, from the last, until one opens a grid that takes marks for
// at least two present pupils; its row, -1 when none does.
int ouvrir_une_evaluation_modifiable(notes::PanneauSaisie& saisie, int sauf = -1) {
    for (int r = saisie.liste->rowCount() - 1; r >= 0; --r) {
        if (r == sauf) continue;
        soutien::cliquer_cellule(saisie.liste, r, 0);
        const QString id = saisie.evaluations.at(r).identifiant;
        if (!attendre([&] { return saisie.ouverte == id; }, 5000)) continue;
        if (saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() >= 3) return r;
    }
    return -1;
}

// A present pupil's row from the third on (not the row the focus starts on).
int un_present(const QTableWidget* grille) {
    for (int r = 2; r < grille->rowCount(); ++r) {
        const QTableWidgetItem* absent = grille->item(r, COL_ABSENT);
        if (absent && absent->checkState() != Qt::Checked) return r;
    }
    return -1;
}

void taper(const QString& valeur) {
    for (const QChar c : valeur) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

bool enregistrer(notes::EcranNotes* ecran) {
    soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier);
    return attendre([&] { return ecran->bandeau->texte() == QStringLiteral("Enregistré."); });
}

}  // namespace

TEST(SaisieGardee, F5GardeLeChoixEtLeFocusSurLeMemeEleve) {
    Poste p;
    p.espace->resize(1366, 768);
    notes::EcranNotes* ecran = ouvrir_les_notes(p);
    ASSERT_NE(ecran, nullptr);
    trio::Trio* trio = ecran->trio;
    notes::PanneauSaisie& saisie = *ecran->saisie;
    // A class other than the first (one offering several subjects when there is one), its last
    // subject, a period other than the one it starts on, then the last evaluation that takes marks.
    ASSERT_GE(trio->classes.size(), 2);
    for (int c = static_cast<int>(trio->classes.size()) - 1; c >= 1; --c) {
        ASSERT_TRUE(parcours::choisir(trio->choix_classe, c));
        ASSERT_TRUE(attendre([&] { return trio->choix_classe->currentIndex() == c; }));
        if (trio->matieres.size() > 1) break;
    }
    if (trio->matieres.size() > 1) {
        ASSERT_TRUE(parcours::choisir(trio->choix_matiere, static_cast<int>(trio->matieres.size()) - 1));
    }
    // A period whose evaluations take marks: another one first, else the one it started on.
    const int periode_de_depart = trio->choix_periode->currentIndex();
    int ligne = -1;
    for (int p = 0; p < trio->periodes.size() && ligne < 0; ++p) {
        if (p == periode_de_depart) continue;
        ASSERT_TRUE(parcours::choisir_au_clavier(trio->choix_periode, p));
        ASSERT_TRUE(attendre([&] { return trio->choix_periode->currentIndex() == p; }));
        if (saisie.liste->rowCount() > 0) ligne = ouvrir_une_evaluation_modifiable(saisie);
    }
    if (ligne < 0 && trio->choix_periode->currentIndex() != periode_de_depart) {
        ASSERT_TRUE(parcours::choisir_au_clavier(trio->choix_periode, periode_de_depart));
        ASSERT_TRUE(attendre([&] { return trio->choix_periode->currentIndex() == periode_de_depart; }));
    }
    if (ligne < 0) {
        ASSERT_TRUE(attendre([&] { return saisie.liste->rowCount() > 0; }));
        ASSERT_GE(ouvrir_une_evaluation_modifiable(saisie), 0);
    }
    const QString classe = trio->classe()->identifiant, matiere = trio->matiere()->identifiant,
                  periode = trio->periode()->identifiant, evaluation = saisie.ouverte;
    ASSERT_NE(classe, trio->classes.first().identifiant);
    QTableWidget* grille = saisie.grille;
    const int rang = un_present(grille);
    ASSERT_GE(rang, 0);
    const QString eleve = eleve_de(grille, rang);
    soutien::cliquer_cellule(grille, rang, COL_NOTE);
    ASSERT_EQ(grille->currentRow(), rang);
    const auto avant = lignes_du_serveur(p, evaluation);
    ASSERT_TRUE(avant.contains(eleve));

    ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_F5));
    ASSERT_TRUE(attendre([&] { return saisie.ouverte == evaluation && grille->rowCount() > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(trio->classe()->identifiant, classe);
    EXPECT_EQ(trio->matiere()->identifiant, matiere);
    EXPECT_EQ(trio->periode()->identifiant, periode);
    EXPECT_EQ(saisie.courante, evaluation);
    ASSERT_TRUE(grille->currentIndex().isValid());
    EXPECT_EQ(eleve_de(grille, grille->currentRow()), eleve);

    // A mark typed at once goes to that pupil's cell, then to the server on that evaluation.
    const QString note = autre_note(avant.at(eleve));
    grille->setFocus();
    taper(note);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(texte(grille, rang_de(grille, eleve), COL_NOTE), note + QStringLiteral(",00"));
    ASSERT_TRUE(enregistrer(ecran)) << ecran->bandeau->texte().toStdString();
    const auto apres = lignes_du_serveur(p, evaluation);
    for (const auto& [qui, ligne] : avant) {
        SCOPED_TRACE(ligne.nom_complet.toStdString());
        ASSERT_TRUE(apres.contains(qui));
        if (qui == eleve)
            EXPECT_EQ(valeur_de(apres.at(qui).valeur), valeur_de(note));
        else
            EXPECT_TRUE(apres.at(qui).meme_saisie(ligne)) << apres.at(qui).valeur.toStdString();
    }
}

// A mark typed, then another evaluation (by a click in the list) or another class (by the
// chooser), then back: the typed mark is on its pupil again, nothing was sent meanwhile, and a
// save then writes it.
TEST(SaisieGardee, UneNoteTapeeSurvitAuChangementDEvaluationEtDeClasse) {
    for (const bool par_la_classe : {false, true}) {
        SCOPED_TRACE(par_la_classe ? "classe" : "evaluation");
        Poste p;
        p.espace->resize(1366, 768);
        notes::EcranNotes* ecran = ouvrir_les_notes(p);
        ASSERT_NE(ecran, nullptr);
        notes::PanneauSaisie& saisie = *ecran->saisie;
        QTableWidget* grille = saisie.grille;
        ASSERT_TRUE(attendre([&] { return saisie.liste->rowCount() > 0; }));
        const int ligne_a = ouvrir_une_evaluation_modifiable(saisie);
        ASSERT_GE(ligne_a, 0);
        const QString evaluation = saisie.ouverte;
        const int rang = un_present(grille);
        ASSERT_GE(rang, 0);
        const QString eleve = eleve_de(grille, rang);
        const auto avant = lignes_du_serveur(p, evaluation);
        ASSERT_TRUE(avant.contains(eleve));
        const QString note = autre_note(avant.at(eleve));
        ASSERT_TRUE(soutien::saisir_la_cellule(grille, rang, COL_NOTE, note));
        QApplication::processEvents();
        ASSERT_FALSE(ecran->travail_non_envoye().isEmpty());

        if (par_la_classe) {
            ASSERT_GE(ecran->trio->classes.size(), 2);
            const int autre = ecran->trio->choix_classe->currentIndex() == 0 ? 1 : 0;
            const int depart = ecran->trio->choix_classe->currentIndex();
            ASSERT_TRUE(parcours::choisir(ecran->trio->choix_classe, autre));
            ASSERT_TRUE(attendre([&] { return saisie.ouverte != evaluation; }));
            ASSERT_TRUE(parcours::choisir(ecran->trio->choix_classe, depart));
            ASSERT_TRUE(attendre([&] { return saisie.liste->rowCount() > ligne_a; }));
            int ligne = -1;
            for (int r = 0; r < saisie.evaluations.size(); ++r)
                if (saisie.evaluations.at(r).identifiant == evaluation) ligne = r;
            ASSERT_GE(ligne, 0);
            soutien::cliquer_cellule(saisie.liste, ligne, 0);
        } else {
            ASSERT_GE(saisie.liste->rowCount(), 2);
            soutien::cliquer_cellule(saisie.liste, ligne_a == 0 ? 1 : 0, 0);
            ASSERT_TRUE(attendre([&] { return saisie.ouverte != evaluation; }));
            // The other grid shows the server's lines, not the mark typed elsewhere.
            const auto autre = lignes_du_serveur(p, saisie.ouverte);
            for (int r = 0; r < grille->rowCount(); ++r)
                if (autre.contains(eleve_de(grille, r))) {
                    EXPECT_EQ(valeur_de(texte(grille, r, COL_NOTE)), valeur_de(autre.at(eleve_de(grille, r)).valeur));
                }
            soutien::cliquer_cellule(saisie.liste, ligne_a, 0);
        }
        ASSERT_TRUE(attendre([&] { return saisie.ouverte == evaluation; }));
        QApplication::processEvents();
        // Given back, still to be saved; the server holds what it held.
        const int ici = rang_de(grille, eleve);
        ASSERT_GE(ici, 0);
        EXPECT_EQ(texte(grille, ici, COL_NOTE), note + QStringLiteral(",00"));
        EXPECT_FALSE(ecran->travail_non_envoye().isEmpty());
        EXPECT_TRUE(lignes_du_serveur(p, evaluation).at(eleve).meme_saisie(avant.at(eleve)));
        EXPECT_TRUE(ecran->bandeau->texte().startsWith(QStringLiteral("Brouillon repris")))
            << ecran->bandeau->texte().toStdString();
        soutien::cliquer_cellule(grille, 0, 0);
        ASSERT_TRUE(enregistrer(ecran)) << ecran->bandeau->texte().toStdString();
        EXPECT_EQ(valeur_de(lignes_du_serveur(p, evaluation).at(eleve).valeur), valeur_de(note));
        EXPECT_TRUE(ecran->travail_non_envoye().isEmpty());
    }
}

// A status marked on the roll call, then another class (by the chooser) or another day (by the
// arrows of « Jour »), then back: the status is on its pupil again, not closed, and nothing was sent.
TEST(SaisieGardee, UnStatutMarqueSurvitAuChangementDeClasseEtDeJour) {
    for (const bool par_le_jour : {false, true}) {
        SCOPED_TRACE(par_le_jour ? "jour" : "classe");
        Poste p;
        const QDate jour_de_classe = soutien::caler_sur_un_jour_de_classe(p.instance);
        soutien::HorlogeFactice horloge;
        horloge.poser(QDateTime(jour_de_classe, QTime(10, 0)).toMSecsSinceEpoch());
        for (const QString& code : p.espace->codes_des_ecrans) p.espace->ecran_de(code);
        for (ecran::EcranMetier* e : p.espace->findChildren<ecran::EcranMetier*>()) e->horloge = &horloge;
        p.espace->resize(1366, 768);
        ASSERT_TRUE(parcours::ouvrir_le_code(*p.espace, QStringLiteral("appel")));
        auto* ecran = qobject_cast<appel::EcranAppel*>(p.espace->pages->currentWidget());
        ASSERT_NE(ecran, nullptr);
        ASSERT_TRUE(attendre([&] { return ecran->appel.has_value() && ecran->tableau->rowCount() > 1; }));
        const QString classe = ecran->classe()->identifiant, jour = ecran->jour();
        // The second pupil marked with the next status.
        auto* choix = qobject_cast<QComboBox*>(ecran->tableau->cellWidget(1, appel::COL_STATUT));
        ASSERT_NE(choix, nullptr);
        choix->setFocus();
        QTest::keyClick(choix, Qt::Key_Down);
        QApplication::processEvents();
        const QString eleve = ecran->lignes().at(1).eleve, statut = ecran->lignes().at(1).statut;
        ASSERT_NE(statut, ecran->appel->lignes.at(1).statut.isEmpty() ? QStringLiteral("present")
                                                                      : ecran->appel->lignes.at(1).statut);
        ASSERT_FALSE(ecran->travail_non_envoye().isEmpty());

        // The day moved by the arrows of « Jour » (its day section readied by a click).
        const auto changer_de_jour = [&](Qt::Key fleche) {
            QLineEdit* ligne = ecran->choix_jour->findChild<QLineEdit*>();
            QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(8, ligne->height() / 2));
            QTest::keyClick(QApplication::focusWidget(), fleche);
            QApplication::processEvents();
        };
        if (par_le_jour) {
            changer_de_jour(Qt::Key_Down);
            ASSERT_TRUE(attendre([&] { return ecran->jour() != jour; }));
            EXPECT_TRUE(ecran->travail_non_envoye().isEmpty());
            changer_de_jour(Qt::Key_Up);
        } else {
            ASSERT_GE(ecran->choix_classe_->count(), 2);
            const int depart = ecran->choix_classe_->currentIndex();
            ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, depart == 0 ? 1 : 0));
            ASSERT_TRUE(attendre([&] { return ecran->classe()->identifiant != classe; }));
            EXPECT_TRUE(ecran->travail_non_envoye().isEmpty());
            ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, depart));
        }
        ASSERT_TRUE(attendre([&] {
            return ecran->classe()->identifiant == classe && ecran->jour() == jour && ecran->appel.has_value();
        }));
        QApplication::processEvents();
        QString repris;
        for (const api::enseignant::LigneAppel& l : ecran->lignes())
            if (l.eleve == eleve) repris = l.statut;
        EXPECT_EQ(repris, statut);
        EXPECT_FALSE(ecran->travail_non_envoye().isEmpty());
        EXPECT_EQ(p.file->nombre(), 0);
    }
}
