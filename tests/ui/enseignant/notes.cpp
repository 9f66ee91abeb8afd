// CTest label: parcours
// The grade grid as a teacher's hands meet it, on the demo instance in a shown workspace: the
// grades screen opened from the side panel, an evaluation chosen in the list, three marks and an
// appreciation typed with the mouse and the keyboard (click, Tab, Return, arrow), then read
// back from the visible cells; the picture of the grid so typed goes to MIREVO_CAPTURE_NOTES when
// it is set (doc/grille-notes-saisies.png), otherwise into a temporary folder. Saved with the
// visible button or its key (the last mark committed or still in its editor), the marks come back
// from the server when the evaluation is left and chosen again, and the server holds them.
#include "ui/enseignant/notes.h"
#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "api/instance.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

namespace {

using notes::COL_APPRECIATION;
using notes::COL_NOTE;

QString texte(const QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }

// A click in the middle of a cell, on the table's viewport.
void cliquer_cellule(QTableWidget* t, int r, int c) {
    const QRect rect = t->visualRect(t->model()->index(r, c));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
}

// Keys typed where the keyboard is, as a person types them.
void taper(const QString& texte) {
    QWidget* cible = QApplication::focusWidget();
    ASSERT_NE(cible, nullptr);
    for (const QChar c : texte) {
        if (c.unicode() < 128)
            QTest::keyClick(cible, c.toLatin1());
        else  // a letter with an accent, as a French keyboard gives it
            QTest::sendKeyEvent(QTest::Click, cible, Qt::Key_unknown, QString(c), Qt::NoModifier);
        cible = QApplication::focusWidget();
    }
    QApplication::processEvents();
}
void touche(Qt::Key k) {
    QWidget* cible = QApplication::focusWidget();
    ASSERT_NE(cible, nullptr);
    QTest::keyClick(cible, k);
    // The item delegate commits a Return through a queued call.
    QApplication::processEvents();
    QApplication::processEvents();
}

using Poste = parcours::PosteEnseignant;

// The grades screen opened from the side panel, going through the rail's groups until one lists
// it; null when it did not open.
notes::EcranNotes* ouvrir_les_notes(Poste& p) {
    if (!parcours::ouvrir_du_volet(*p.espace, QStringLiteral("Notes"))) return nullptr;
    return qobject_cast<notes::EcranNotes*>(p.espace->ecran_courant());
}

// The first evaluation of the list whose grid can be written, chosen by a click: its row, or -1.
int choisir_une_evaluation_ouverte(notes::PanneauSaisie& saisie) {
    for (int r = 0; r < saisie.liste->rowCount(); ++r) {
        cliquer_cellule(saisie.liste, r, 0);
        if (saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() >= 3) return r;
    }
    return -1;
}

struct Saisie {
    const char* note;
    const char* lue;  // as the grid shows it back
};
const Saisie NOTES[] = {{"12,5", "12,50"}, {"15", "15,00"}, {"8,75", "8,75"}};
const QString APPRECIATION = QStringLiteral("Très bon travail");

// Types the three marks and the appreciation: a click on the first mark, Tab to the
// appreciation, Return; a click on the second mark, Return, which goes down to the third, then
// Return unless the third is to stay in its editor.
void saisir(QTableWidget* grille, bool valider_la_derniere = true) {
    cliquer_cellule(grille, 0, COL_NOTE);
    taper(QString::fromUtf8(NOTES[0].note));
    touche(Qt::Key_Tab);  // the absence box
    touche(Qt::Key_Tab);  // the appreciation
    ASSERT_EQ(grille->currentColumn(), COL_APPRECIATION);
    taper(APPRECIATION);
    touche(Qt::Key_Return);
    cliquer_cellule(grille, 1, COL_NOTE);
    taper(QString::fromUtf8(NOTES[1].note));
    touche(Qt::Key_Return);
    ASSERT_EQ(grille->currentRow(), 2);
    ASSERT_EQ(grille->currentColumn(), COL_NOTE);
    taper(QString::fromUtf8(NOTES[2].note));
    if (valider_la_derniere) touche(Qt::Key_Return);
}

void verifier_la_grille(const QTableWidget* grille) {
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(texte(grille, r, COL_NOTE), QString::fromUtf8(NOTES[r].lue));
    }
    EXPECT_EQ(texte(grille, 0, COL_APPRECIATION), APPRECIATION);
}

}  // namespace

TEST(ParcoursNotesCapture, la_grille_avec_les_notes_tapees) {
    soutien::DossierTemporaire temporaire;
    Poste p;
    notes::EcranNotes* ecran = ouvrir_les_notes(p);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_GE(choisir_une_evaluation_ouverte(saisie), 0);
    p.espace->resize(1024, 600);
    QApplication::processEvents();
    saisir(saisie.grille);
    verifier_la_grille(saisie.grille);
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_NOTES");
    const QImage image = demande.isEmpty() ? p.espace->grab().toImage() : soutien::image_au_theme_du_poste(*p.espace);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1024 * image.devicePixelRatio());
    const QString fichier =
        demande.isEmpty() ? temporaire.fichier(QStringLiteral("grille-notes-saisies.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}

namespace {

// A mark as the grid or the server writes it ("12,50", "12.5"), as a number; NaN when none.
double valeur_de(QString t) {
    bool lu = false;
    const double v = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&lu);
    return lu ? v : std::numeric_limits<double>::quiet_NaN();
}

// The visible, enabled « Enregistrer les notes » of the workspace, or null.
QPushButton* bouton_enregistrer(QWidget* fenetre) {
    for (QPushButton* b : fenetre->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == QStringLiteral("Enregistrer les notes")) return b;
    return nullptr;
}

// How the teacher saves: the button clicked or its key pressed, after the last mark was committed
// with Return or while it is still in its editor.
struct Enregistrement {
    const char* nom;
    bool valider_la_derniere;
    bool au_clavier;
};
const Enregistrement ENREGISTREMENTS[] = {
    {"clic_apres_entree", true, false},
    {"clic_la_derniere_note_encore_ouverte", false, false},
    {"ctrl_s_apres_entree", true, true},
    {"ctrl_s_la_derniere_note_encore_ouverte", false, true},
};

void PrintTo(const Enregistrement& cas, std::ostream* os) { *os << cas.nom; }

class ParcoursNotesEnregistrement : public ::testing::TestWithParam<Enregistrement> {};

}  // namespace

TEST_P(ParcoursNotesEnregistrement, les_notes_enregistrees_reviennent_du_serveur) {
    const Enregistrement& cas = GetParam();
    Poste p;
    notes::EcranNotes* ecran = ouvrir_les_notes(p);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    const int rang = choisir_une_evaluation_ouverte(saisie);
    ASSERT_GE(rang, 0);
    ASSERT_GE(saisie.liste->rowCount(), 2) << "another evaluation to go to and come back from";
    // The evaluation and its first three pupils, as the visible rows carry them.
    const QString evaluation = saisie.courante;
    QStringList eleves;
    for (int r = 0; r < 3; ++r) eleves << saisie.grille->item(r, 0)->data(notes::ROLE_ELEVE).toString();

    saisir(saisie.grille, cas.valider_la_derniere);
    QPushButton* bouton = bouton_enregistrer(p.espace.get());
    ASSERT_NE(bouton, nullptr);
    if (cas.au_clavier) {
        QWidget* cible = QApplication::focusWidget();
        ASSERT_NE(cible, nullptr);
        QTest::keyClick(cible, Qt::Key_S, Qt::ControlModifier);
    } else {
        QTest::mouseClick(bouton, Qt::LeftButton);
    }
    QApplication::processEvents();
    EXPECT_EQ(ecran->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_EQ(p.file->nombre(), 0);

    // Another evaluation, then this one again: its grid is read anew.
    cliquer_cellule(saisie.liste, rang == 0 ? 1 : 0, 0);
    ASSERT_NE(saisie.courante, evaluation);
    cliquer_cellule(saisie.liste, rang, 0);
    ASSERT_EQ(saisie.courante, evaluation);
    ASSERT_GE(saisie.grille->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(saisie.grille->item(r, 0)->data(notes::ROLE_ELEVE).toString(), eleves[r]);
        EXPECT_EQ(valeur_de(texte(saisie.grille, r, COL_NOTE)), valeur_de(QString::fromUtf8(NOTES[r].note)))
            << texte(saisie.grille, r, COL_NOTE).toStdString();
    }
    EXPECT_EQ(texte(saisie.grille, 0, COL_APPRECIATION), APPRECIATION);

    // The server holds them, as the teacher reads the evaluation's marks.
    const auto reponse = p.instance.appeler(QStringLiteral("GET"), api::enseignant::chemin_du_tableau(evaluation),
                                            nullptr, p.client->jetons()->acces);
    ASSERT_EQ(reponse.statut, 200) << reponse.corps.toStdString();
    const api::enseignant::TableauSaisie serveur = api::enseignant::TableauSaisie::depuis(reponse.json);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const api::enseignant::LigneSaisie* ligne = nullptr;
        for (const api::enseignant::LigneSaisie& l : serveur.lignes)
            if (l.eleve == eleves[r]) ligne = &l;
        ASSERT_NE(ligne, nullptr);
        EXPECT_EQ(valeur_de(ligne->valeur), valeur_de(QString::fromUtf8(NOTES[r].note))) << ligne->valeur.toStdString();
        EXPECT_FALSE(ligne->absent);
        if (r == 0) {
            EXPECT_EQ(ligne->appreciation, APPRECIATION);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gestes, ParcoursNotesEnregistrement, ::testing::ValuesIn(ENREGISTREMENTS),
                         [](const ::testing::TestParamInfo<Enregistrement>& info) { return info.param.nom; });
