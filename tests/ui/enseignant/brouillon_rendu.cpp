// CTest label: le_maitre_et_sa_classe
// A draft given back never writes over what someone else wrote meanwhile, against the demo
// instance signed in as its teacher, the head writing beside him through the API: on « Notes »,
// a mark and an appreciation typed on two pupils, the teacher leaves the grid (another
// evaluation, another class, or F5), the head changes the first pupil's line; back on the grid,
// that line stands in the conflict band with both states and the server's on the grid, the other
// line given back; a save writes the other line only, the head's stays on the server until the
// teacher keeps his own. On « Appel », statuses marked then another day: the head records a pupil
// absent; back on the day, his absence shows, and the close keeps it; with the roll call left
// open, an absence the head records is kept by the close all the same, and said.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "grille_lue.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/jours_de_classe.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using notes::COL_ABSENT;
using notes::COL_APPRECIATION;
using notes::COL_NOTE;
using parcours::attendre;
using Poste = parcours::PosteEnseignant;

QString texte(const QTableWidget* t, int r, int c) { return soutien::texte_de_cellule(t, r, c); }

using grille_lue::eleve_de;
using grille_lue::rang_de;
using grille_lue::valeur_de;

std::map<QString, api::enseignant::LigneSaisie> lignes_du_serveur(Poste& p, const QString& evaluation) {
    return grille_lue::lignes_du_serveur(p, evaluation, p.instance.jeton());
}

notes::EcranNotes* ouvrir_les_notes(Poste& p) {
    if (!parcours::ouvrir_le_code(*p.espace, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(p.espace->pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->trio->classe().has_value(); })) return nullptr;
    return ecran;
}

// From the last, the first evaluation of the list whose grid takes marks for two present pupils
// past the first rows; its row, -1 when none.
int ouvrir_une_evaluation_modifiable(notes::PanneauSaisie& saisie) {
    for (int r = saisie.liste->rowCount() - 1; r >= 0; --r) {
        soutien::cliquer_cellule(saisie.liste, r, 0);
        const QString id = saisie.evaluations.at(r).identifiant;
        if (!attendre([&] { return saisie.ouverte == id; }, 5000)) continue;
        if (saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() >= 4) return r;
    }
    return -1;
}

std::vector<int> presents(const QTableWidget* grille) {
    std::vector<int> r;
    for (int i = 1; i < grille->rowCount(); ++i) {
        const QTableWidgetItem* absent = grille->item(i, COL_ABSENT);
        if (absent && absent->checkState() != Qt::Checked) r.push_back(i);
    }
    return r;
}

void taper(const QString& valeur) {
    for (const QChar c : valeur) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The head writes a pupil's line of the evaluation, over whatever it holds.
void la_direction_ecrit(Poste& p, const QString& evaluation, const QString& eleve, const char* valeur,
                        const char* appreciation) {
    const auto posee = p.instance.appeler(QStringLiteral("POST"),
                                          QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
                                          Json{{"notes", Json::array({Json{{"eleve", json::utf8(eleve)},
                                                                           {"valeur", valeur},
                                                                           {"absent", false},
                                                                           {"appreciation", appreciation}}})}},
                                          p.instance.jeton());
    ASSERT_EQ(posee.statut, 200) << posee.corps.toStdString();
}

QStringList phrases_du_bandeau(const notes::PanneauSaisie& saisie) {
    QStringList r;
    for (const QLabel* l : saisie.bandeau_conflits->findChildren<QLabel*>())
        if (l->isVisible()) r.append(l->text());
    return r;
}

QPushButton* bouton_du_bandeau(const notes::PanneauSaisie& saisie, const QString& texte) {
    for (QPushButton* b : saisie.bandeau_conflits->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == texte) return b;
    return nullptr;
}

enum class Depart { evaluation, classe, f5 };

}  // namespace

TEST(BrouillonRendu, UneLigneChangeeAilleursVaAuBandeauEtRienNEstEcraseSurLeServeur) {
    for (const Depart depart : {Depart::evaluation, Depart::classe, Depart::f5}) {
        SCOPED_TRACE(depart == Depart::evaluation ? "evaluation" : depart == Depart::classe ? "classe" : "F5");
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
        const std::vector<int> vivants = presents(grille);
        ASSERT_GE(vivants.size(), 2u);
        const QString change = eleve_de(grille, vivants[0]), garde = eleve_de(grille, vivants[1]);
        const auto avant = lignes_du_serveur(p, evaluation);
        const QString note = valeur_de(avant.at(change).valeur) == 11 ? QStringLiteral("13") : QStringLiteral("11");
        const QString appreciation = QStringLiteral("Bonne progression");

        // A mark on the first pupil, an appreciation on the second, typed as a person does.
        soutien::cliquer_cellule(grille, vivants[0], COL_NOTE);
        taper(note);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        soutien::cliquer_cellule(grille, vivants[1], COL_APPRECIATION);
        taper(appreciation);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_FALSE(ecran->travail_non_envoye().isEmpty());

        // The teacher leaves the grid; the head changes the first pupil's line meanwhile (before
        // F5 for a reload).
        if (depart == Depart::evaluation) {
            ASSERT_GE(saisie.liste->rowCount(), 2);
            soutien::cliquer_cellule(saisie.liste, ligne_a == 0 ? 1 : 0, 0);
            ASSERT_TRUE(attendre([&] { return saisie.ouverte != evaluation; }));
            la_direction_ecrit(p, evaluation, change, "17.50", "Revu (direction)");
            soutien::cliquer_cellule(saisie.liste, ligne_a, 0);
        } else if (depart == Depart::classe) {
            ASSERT_GE(ecran->trio->classes.size(), 2);
            const int ici = ecran->trio->choix_classe->currentIndex();
            ASSERT_TRUE(parcours::choisir(ecran->trio->choix_classe, ici == 0 ? 1 : 0));
            ASSERT_TRUE(attendre([&] { return saisie.ouverte != evaluation; }));
            la_direction_ecrit(p, evaluation, change, "17.50", "Revu (direction)");
            ASSERT_TRUE(parcours::choisir(ecran->trio->choix_classe, ici));
            ASSERT_TRUE(attendre([&] { return saisie.liste->rowCount() > ligne_a; }));
            int ligne = -1;
            for (int r = 0; r < saisie.evaluations.size(); ++r)
                if (saisie.evaluations.at(r).identifiant == evaluation) ligne = r;
            ASSERT_GE(ligne, 0);
            soutien::cliquer_cellule(saisie.liste, ligne, 0);
        } else {
            la_direction_ecrit(p, evaluation, change, "17.50", "Revu (direction)");
            soutien::cliquer_cellule(grille, 0, 0);
            ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_F5));
        }
        ASSERT_TRUE(attendre([&] { return saisie.ouverte == evaluation && saisie.bandeau_conflits->isVisible(); }))
            << ecran->bandeau->texte().toStdString();
        QApplication::processEvents();

        // Both states in the band; the grid shows the server's; the other line is given back.
        const QString phrases = phrases_du_bandeau(saisie).join(QStringLiteral(" | "));
        EXPECT_TRUE(phrases.contains(QStringLiteral("17,50 « Revu (direction) » sur le serveur")))
            << phrases.toStdString();
        EXPECT_TRUE(phrases.contains(note + QStringLiteral(",00 sur ce poste"))) << phrases.toStdString();
        EXPECT_EQ(texte(grille, rang_de(grille, change), COL_NOTE), QStringLiteral("17,50"));
        EXPECT_EQ(texte(grille, rang_de(grille, garde), COL_APPRECIATION), appreciation);
        EXPECT_TRUE(ecran->bandeau->texte().startsWith(QStringLiteral("Brouillon repris")))
            << ecran->bandeau->texte().toStdString();

        // Saved: the other line goes, the head's stays.
        soutien::cliquer_cellule(grille, 0, 0);
        ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier));
        ASSERT_TRUE(attendre([&] { return ecran->bandeau->texte() == QStringLiteral("Enregistré."); }))
            << ecran->bandeau->texte().toStdString();
        auto apres = lignes_du_serveur(p, evaluation);
        EXPECT_EQ(valeur_de(apres.at(change).valeur), 17.5);
        EXPECT_EQ(apres.at(change).appreciation, QStringLiteral("Revu (direction)"));
        EXPECT_EQ(apres.at(garde).appreciation, appreciation);
        ASSERT_TRUE(saisie.bandeau_conflits->isVisible());

        // The teacher keeps his own: written now.
        QPushButton* mienne = bouton_du_bandeau(saisie, notes::GARDER_LA_MIENNE);
        ASSERT_NE(mienne, nullptr);
        parcours::cliquer(mienne);
        ASSERT_TRUE(attendre([&] { return !saisie.bandeau_conflits->isVisible(); }));
        apres = lignes_du_serveur(p, evaluation);
        EXPECT_EQ(valeur_de(apres.at(change).valeur), valeur_de(note));
    }
}

namespace {

QComboBox* statut(appel::EcranAppel& e, int rang) {
    return qobject_cast<QComboBox*>(e.tableau->cellWidget(rang, appel::COL_STATUT));
}

// The head closes the class's roll call of the day with one pupil absent (the others present).
void la_direction_note_absent(Poste& p, const QString& classe, const QString& jour, const QString& eleve) {
    const auto r =
        p.instance.appeler(QStringLiteral("POST"), QStringLiteral("/classes/") + classe + QStringLiteral("/appel/"),
                           Json{{"date", json::utf8(jour)},
                                {"lignes", Json::array({Json{{"eleve", json::utf8(eleve)}, {"statut", "absent"}}})}},
                           p.instance.jeton());
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
}

}  // namespace

TEST(BrouillonRendu, UnAppelRenduMontreLAbsenceNoteeAilleursEtLaClotureLaGarde) {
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
    ASSERT_TRUE(attendre([&] { return ecran->appel.has_value() && ecran->tableau->rowCount() > 3; }));
    const QString classe = ecran->classe()->identifiant, jour = ecran->jour();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(statut(*ecran, i)->currentData().toString(), QStringLiteral("present"));
    const QString marque = ecran->lignes().at(1).eleve, ailleurs = ecran->lignes().at(2).eleve,
                  pendant = ecran->lignes().at(3).eleve;

    // The second pupil marked late, by the keyboard; the third left present.
    ASSERT_TRUE(soutien::choisir_au_clavier(statut(*ecran, 1), 1));
    const QString marque_statut = statut(*ecran, 1)->currentData().toString();
    ASSERT_NE(marque_statut, QStringLiteral("present"));

    // Another day by the arrows of « Jour »; the head records the third pupil absent; back.
    const auto changer_de_jour = [&](Qt::Key fleche) {
        QLineEdit* ligne = ecran->choix_jour->findChild<QLineEdit*>();
        QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(8, ligne->height() / 2));
        QTest::keyClick(QApplication::focusWidget(), fleche);
        QApplication::processEvents();
    };
    changer_de_jour(Qt::Key_Down);
    ASSERT_TRUE(attendre([&] { return ecran->jour() != jour; }));
    la_direction_note_absent(p, classe, jour, ailleurs);
    changer_de_jour(Qt::Key_Up);
    ASSERT_TRUE(attendre([&] { return ecran->jour() == jour && ecran->appel.has_value(); }));
    QApplication::processEvents();

    // Given back: the teacher's status on his pupil, the head's absence on hers, and said.
    std::map<QString, QString> montres;
    for (const api::enseignant::LigneAppel& l : ecran->lignes()) montres[l.eleve] = l.statut;
    EXPECT_EQ(montres[marque], marque_statut);
    EXPECT_EQ(montres[ailleurs], QStringLiteral("absent"));
    EXPECT_TRUE(ecran->bandeau->texte().startsWith(QStringLiteral("Brouillon repris")))
        << ecran->bandeau->texte().toStdString();
    EXPECT_TRUE(ecran->bandeau->texte().contains(QStringLiteral("enregistré ailleurs")))
        << ecran->bandeau->texte().toStdString();

    // With the roll call open, the head records the fourth pupil absent; the close keeps both
    // absences, and says the one it did not write.
    // (The head's close names both pupils absent: it sets the others present.)
    const auto r =
        p.instance.appeler(QStringLiteral("POST"), QStringLiteral("/classes/") + classe + QStringLiteral("/appel/"),
                           Json{{"date", json::utf8(jour)},
                                {"lignes", Json::array({Json{{"eleve", json::utf8(ailleurs)}, {"statut", "absent"}},
                                                        Json{{"eleve", json::utf8(pendant)}, {"statut", "absent"}}})}},
                           p.instance.jeton());
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    ASSERT_EQ(grille_lue::statut_de_l_appel(p, classe, jour, ailleurs), QStringLiteral("absent"));
    ASSERT_EQ(grille_lue::statut_de_l_appel(p, classe, jour, pendant), QStringLiteral("absent"));
    parcours::cliquer(ecran->bouton_cloturer);
    ASSERT_TRUE(attendre([&] { return ecran->bandeau->texte().startsWith(QStringLiteral("Appel clôturé")); }))
        << ecran->bandeau->texte().toStdString();
    EXPECT_EQ(grille_lue::statut_de_l_appel(p, classe, jour, ailleurs), QStringLiteral("absent"));
    EXPECT_EQ(grille_lue::statut_de_l_appel(p, classe, jour, pendant), QStringLiteral("absent"));
    EXPECT_TRUE(ecran->bandeau->texte().contains(QStringLiteral("enregistré ailleurs entre-temps")))
        << ecran->bandeau->texte().toStdString();
    for (const api::enseignant::LigneAppel& l : ecran->lignes()) {
        if (l.eleve == pendant) {
            EXPECT_EQ(l.statut, QStringLiteral("absent"));
        }
    }
    EXPECT_EQ(p.file->nombre(), 0);
}
