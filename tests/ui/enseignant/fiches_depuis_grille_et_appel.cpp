// CTest label: enseignant_usage_suite
// The teacher opens a pupil's record from the grade grid and from the roll call as from « Mes
// classes »: a double click on his name, Return on it, or the right-click « Ouvrir la fiche »
// (« Ouvrir » in the roll call's read-only table); the record is the server's, read only. Return
// on a mark still takes the mark and opens nothing.
#include "soutien/acces/enseignant.h"
#include "soutien/clavier_souris.h"
#include "soutien/jours_de_classe.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/fiche_lue.h"
#include "ui/enseignant/notes.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/widgets.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

using parcours::attendre;

// Who a row shows: his identifier, his name and matricule as drawn.
struct Ligne {
    QString identifiant;
    QString nom;
    QString matricule;
};

// The record held by `tenue`, once the server's answer is drawn for `qui`.
fiche::FicheEleve* fiche_chargee(const QPointer<fiche::FicheEleve>& tenue, const Ligne& qui) {
    if (!attendre([&] { return tenue && tenue->isVisible() && tenue->nom->text() == qui.nom; }, 10000)) return nullptr;
    return tenue.data();
}

// What a teacher sees of a record: the server's, the pupil's, no write offered. Closes it.
void verifier_et_fermer(fiche::FicheEleve* f, const Ligne& qui) {
    ASSERT_NE(f, nullptr) << "aucune fiche pour " << qui.nom.toStdString();
    EXPECT_TRUE(f->provenance.en_ligne());
    EXPECT_EQ(valeurs::texte_de(fiche::objet_de(f->fiche, "eleve"), "id"), qui.identifiant);
    EXPECT_TRUE(f->sous_nom->text().contains(qui.matricule)) << f->sous_nom->text().toStdString();
    EXPECT_FALSE(fiche::objet_de(f->fiche, "inscription").empty());
    EXPECT_TRUE(f->bouton_modifier->isHidden());
    EXPECT_TRUE(f->bouton_encaisser->isHidden());
    EXPECT_TRUE(f->bouton_documents->isHidden());
    parcours::cliquer(f->bouton_fermer);
    QApplication::processEvents();
}

QPoint centre(QTableWidget* t, int rang, int colonne) {
    t->scrollTo(t->model()->index(rang, colonne));
    return t->visualRect(t->model()->index(rang, colonne)).center();
}

// A right click at a cell: the context menu event the platform sends for it.
void clic_droit(QTableWidget* t, int rang, int colonne) {
    const QPoint ici = centre(t, rang, colonne);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QContextMenuEvent evenement(QContextMenuEvent::Mouse, ici, t->viewport()->mapToGlobal(ici));
    QApplication::sendEvent(t->viewport(), &evenement);
    QApplication::processEvents();
}

// The three gestures on rows 0, 1 and 2 of `t`, column `colonne`; `menu` gives the menu the right
// click built and `libelle` its entry. The offscreen platform pops no menu up: the entry is
// triggered as a click on it would.
void trois_gestes(QTableWidget* t, int colonne, const QPointer<fiche::FicheEleve>& tenue,
                  const std::function<Ligne(int)>& ligne, const std::function<widgets::MenuContextuel*()>& menu,
                  const QString& libelle) {
    ASSERT_GE(t->rowCount(), 3);
    {
        SCOPED_TRACE("double clic");
        const QPoint ici = centre(t, 0, colonne);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ici);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, ici);
        verifier_et_fermer(fiche_chargee(tenue, ligne(0)), ligne(0));
    }
    {
        SCOPED_TRACE("Entrée");
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre(t, 1, colonne));
        ASSERT_EQ(t->currentIndex().row(), 1);
        QTest::keyClick(t, Qt::Key_Return);
        verifier_et_fermer(fiche_chargee(tenue, ligne(1)), ligne(1));
    }
    {
        SCOPED_TRACE("menu");
        clic_droit(t, 2, colonne);
        widgets::MenuContextuel* m = menu();
        ASSERT_NE(m, nullptr);
        QAction* ouvrir = m->entree(libelle);
        ASSERT_NE(ouvrir, nullptr) << m->libelles().join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(soutien::prendre_dans_le_menu(m, ouvrir, t->viewport()->mapToGlobal(centre(t, 2, colonne))));
        verifier_et_fermer(fiche_chargee(tenue, ligne(2)), ligne(2));
    }
}

// The clock of the screens, on a school day.
soutien::HorlogeFactice& horloge_de_classe() {
    static soutien::HorlogeFactice horloge;
    return horloge;
}

}  // namespace

TEST(SuiteFichesListes, DeLaGrilleDeNotes) {
    parcours::PosteEnseignant poste;
    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    QTableWidget* grille = saisie.grille;
    ASSERT_TRUE(attendre([&] { return grille->rowCount() >= 4; }));
    QApplication::processEvents();
    const auto ligne = [&](int r) {
        return Ligne{grille->item(r, 0)->data(notes::ROLE_ELEVE).toString(), soutien::texte_de_cellule(grille, r, 0),
                     soutien::texte_de_cellule(grille, r, 1)};
    };
    trois_gestes(
        grille, 0, saisie.fiche, ligne, [&] { return essai::acces(saisie).menu_grille_().data(); },
        fiche_lue::OUVRIR_LA_FICHE);

    // On a mark, Return and a double click keep to the mark: no record.
    QPointer<fiche::FicheEleve> avant = saisie.fiche;
    const QPoint note = centre(grille, 3, notes::COL_NOTE);
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, {}, note);
    QTest::keyClick(grille, Qt::Key_Return);
    QTest::mouseDClick(grille->viewport(), Qt::LeftButton, {}, note);
    QApplication::processEvents();
    EXPECT_EQ(saisie.fiche.data(), avant.data());
    EXPECT_FALSE(saisie.fiche && saisie.fiche->isVisible());
}

TEST(SuiteFichesListes, DeLAppel) {
    parcours::PosteEnseignant poste;
    // A day with lessons: the instance's clock and the screens' (a holiday has no roll call).
    horloge_de_classe().poser(
        QDateTime(soutien::caler_sur_un_jour_de_classe(poste.instance), QTime(10, 0)).toMSecsSinceEpoch());
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : poste.espace->codes_des_ecrans) poste.espace->ecran_de(code);
    for (ecran::EcranMetier* e : poste.espace->findChildren<ecran::EcranMetier*>()) e->horloge = &horloge_de_classe();
    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("appel")));
    auto* ecran = qobject_cast<appel::EcranAppel*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    auto* t = ecran->tableau;
    ASSERT_TRUE(attendre([&] { return t->rowCount() >= 3; }));
    QApplication::processEvents();
    const auto ligne = [&](int r) {
        const api::enseignant::LigneAppel& l = ecran->appel->lignes.at(r);
        EXPECT_EQ(soutien::texte_de_cellule(t, r, 0), l.nom_complet);
        return Ligne{l.eleve, l.nom_complet, l.matricule};
    };
    trois_gestes(
        t, 0, ecran->fiche, ligne, [&] { return widgets::dernier_menu(t); }, QStringLiteral("Ouvrir"));
}
