// CTest label: rien_ne_se_perd
// A mark typed fast in the grade grid lands on the pupil whose cell was clicked, whatever the state
// of the cell's editor (just closed by Escape or Return, open, never opened): a table of sequences
// of clicks and keys 20 ms apart, each on its own pupil, the neighbour below holding a mark that
// begins with the same digit; saved with Ctrl+S, the server holds each typed mark on its pupil and
// the neighbours' marks as they were. On a mark past the scale, the grid shows what was typed.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/page.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

using notes::COL_APPRECIATION;
using notes::COL_NOTE;
using parcours::attendre;
using Poste = parcours::PosteEnseignant;

QString texte(const QTableWidget* t, int r, int c) { return soutien::texte_de_cellule(t, r, c); }

// A mark as the grid or the server writes it ("12,50", "12.5"), as a number; NaN when none.
double valeur_de(QString t) {
    bool lu = false;
    const double v = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&lu);
    return lu ? v : std::numeric_limits<double>::quiet_NaN();
}

// The gestures of a sequence, each followed by 20 ms of the event loop.
enum class Pas { clic, clic_appreciation, double_clic, echap, entree, f2, premiere, derniere };

struct Sequence {
    const char* nom;
    std::vector<Pas> pas;
};

// `premiere` types a first mark that `derniere` replaces: the one the server must hold.
const Sequence SEQUENCES[] = {
    {"clic_echap_clic", {Pas::clic, Pas::echap, Pas::clic, Pas::derniere, Pas::entree}},
    {"clic_entree_clic", {Pas::clic, Pas::entree, Pas::clic, Pas::derniere, Pas::entree}},
    {"clic_clic", {Pas::clic, Pas::clic, Pas::derniere, Pas::entree}},
    {"clic_tape_entree_clic_tape", {Pas::clic, Pas::premiere, Pas::entree, Pas::clic, Pas::derniere, Pas::entree}},
    {"clic_tape_echap_clic_tape", {Pas::clic, Pas::premiere, Pas::echap, Pas::clic, Pas::derniere, Pas::entree}},
    {"double_clic", {Pas::double_clic, Pas::derniere, Pas::entree}},
    {"appreciation_puis_note", {Pas::clic_appreciation, Pas::clic, Pas::derniere, Pas::entree}},
    {"clic_f2_echap_clic", {Pas::clic, Pas::f2, Pas::echap, Pas::clic, Pas::derniere, Pas::entree}},
};

void laisser_20_ms() { QTest::qWait(20); }

// Clicks the middle of the cell where the mouse would land: on an editor open over it, if any.
void cliquer(QTableWidget* grille, int r, int c, bool double_clic = false) {
    const QPoint ici = grille->visualRect(grille->model()->index(r, c)).center();
    QWidget* dessous = grille->viewport()->childAt(ici);
    QWidget* cible = dessous && dessous->isVisible() ? dessous : grille->viewport();
    const QPoint point = cible == grille->viewport() ? ici : cible->mapFrom(grille->viewport(), ici);
    if (double_clic) {
        QTest::mouseClick(cible, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(cible, Qt::LeftButton, Qt::NoModifier, point);
    } else {
        QTest::mouseClick(cible, Qt::LeftButton, Qt::NoModifier, point);
    }
}

void taper_vite(const QString& valeur) {
    for (const QChar c : valeur) {
        QWidget* cible = QApplication::focusWidget();
        ASSERT_NE(cible, nullptr);
        QTest::keyClick(cible, c.toLatin1());
        laisser_20_ms();
    }
}

void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* cible = QApplication::focusWidget();
    ASSERT_NE(cible, nullptr);
    QTest::keyClick(cible, k, m);
}

void jouer(QTableWidget* grille, int rang, const Sequence& s, const QString& premiere, const QString& derniere) {
    for (const Pas p : s.pas) {
        switch (p) {
        case Pas::clic: cliquer(grille, rang, COL_NOTE); break;
        case Pas::clic_appreciation: cliquer(grille, rang, COL_APPRECIATION); break;
        case Pas::double_clic: cliquer(grille, rang, COL_NOTE, true); break;
        case Pas::echap: touche(Qt::Key_Escape); break;
        case Pas::entree: touche(Qt::Key_Return); break;
        case Pas::f2: touche(Qt::Key_F2); break;
        case Pas::premiere: taper_vite(premiere); break;
        case Pas::derniere: taper_vite(derniere); break;
        }
        laisser_20_ms();
    }
    // The delegate's queued commit, and the double-click delay run out.
    QTest::qWait(2 * QApplication::doubleClickInterval());
}

// The grades screen opened from the side panel, on the first evaluation that takes marks for at
// least `lignes` pupils (chosen by a click in its list); null when none.
notes::EcranNotes* ouvrir_une_grille(Poste& p, int lignes) {
    if (!parcours::ouvrir_du_volet(*p.espace, QStringLiteral("Notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(p.espace->ecran_courant());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return nullptr;
    notes::PanneauSaisie& saisie = *ecran->saisie;
    for (int r = 0; r < saisie.liste->rowCount(); ++r) {
        soutien::cliquer_cellule(saisie.liste, r, 0);
        if (attendre([&] { return saisie.grille->rowCount() > 0 && saisie.bouton_enregistrer->isEnabled(); }, 3000) &&
            saisie.grille->rowCount() >= lignes && saisie.tableau && saisie.tableau->evaluation.bareme >= 19)
            return ecran;
    }
    return nullptr;
}

// The server's line of each pupil of the evaluation, as the teacher reads it.
std::map<QString, api::enseignant::LigneSaisie> lignes_du_serveur(Poste& p, const QString& evaluation) {
    std::map<QString, api::enseignant::LigneSaisie> r;
    const auto reponse = p.instance.appeler(QStringLiteral("GET"), api::enseignant::chemin_du_tableau(evaluation),
                                            nullptr, p.client->jetons()->acces);
    EXPECT_EQ(reponse.statut, 200) << reponse.corps.toStdString();
    if (reponse.statut != 200) return r;
    for (const api::enseignant::LigneSaisie& l : api::enseignant::TableauSaisie::depuis(reponse.json).lignes)
        r[l.eleve] = l;
    return r;
}

QString eleve_de(const QTableWidget* grille, int rang) {
    return grille->item(rang, 0)->data(notes::ROLE_ELEVE).toString();
}

// The rows of the pupils not marked absent.
std::vector<int> rangs_presents(const QTableWidget* grille) {
    std::vector<int> r;
    for (int i = 0; i < grille->rowCount(); ++i) {
        const QTableWidgetItem* absent = grille->item(i, notes::COL_ABSENT);
        if (!absent || absent->checkState() != Qt::Checked) r.push_back(i);
    }
    return r;
}

}  // namespace

TEST(GrilleSaisieRapide, ChaqueSequenceRapideEcritSurLEleveClique) {
    constexpr int n = static_cast<int>(std::size(SEQUENCES));
    Poste p;
    p.espace->resize(1366, 768);
    notes::EcranNotes* ecran = ouvrir_une_grille(p, 2 * n + 2);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    QTableWidget* grille = saisie.grille;
    const QString evaluation = saisie.courante;

    // Each sequence on its own present pupil, the next present pupil below with a mark beginning
    // with the same digit, typed the slow way.
    const std::vector<int> presents = rangs_presents(grille);
    ASSERT_GE(static_cast<int>(presents.size()), 2 * n);
    struct Attendu {
        QString eleve;
        double note;
    };
    std::vector<Attendu> attendus;
    for (int k = 0; k < n; ++k) {
        const int voisin = presents[2 * k + 1];
        ASSERT_TRUE(soutien::saisir_la_cellule(grille, voisin, COL_NOTE, QStringLiteral("1%1").arg(k % 10)));
        QApplication::processEvents();
        attendus.push_back({eleve_de(grille, voisin), 10.0 + k % 10});
    }
    for (int k = 0; k < n; ++k) {
        const Sequence& s = SEQUENCES[k];
        SCOPED_TRACE(s.nom);
        const int rang = presents[2 * k];
        const QString derniere = QStringLiteral("1%1").arg((k + 3) % 10);
        jouer(grille, rang, s, QStringLiteral("1%1").arg((k + 6) % 10), derniere);
        EXPECT_EQ(texte(grille, rang, COL_NOTE), derniere + QStringLiteral(",00"));
        EXPECT_EQ(texte(grille, presents[2 * k + 1], COL_NOTE), QStringLiteral("1%1,00").arg(k % 10));
        attendus.push_back({eleve_de(grille, rang), valeur_de(derniere)});
    }

    soutien::cliquer_cellule(grille, 0, 0);
    touche(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return ecran->bandeau->texte() == QStringLiteral("Enregistré."); }, 20000))
        << ecran->bandeau->texte().toStdString();

    const auto serveur = lignes_du_serveur(p, evaluation);
    for (const Attendu& a : attendus) {
        SCOPED_TRACE(a.eleve.toStdString());
        const auto ligne = serveur.find(a.eleve);
        ASSERT_NE(ligne, serveur.end());
        EXPECT_EQ(valeur_de(ligne->second.valeur), a.note) << ligne->second.valeur.toStdString();
    }
}

TEST(GrilleSaisieRapide, UneNoteAuDelaDuBaremeTapeeViteSeLitCommeTapeeEtNEstPasEnvoyee) {
    Poste p;
    p.espace->resize(1366, 768);
    notes::EcranNotes* ecran = ouvrir_une_grille(p, 2);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    QTableWidget* grille = saisie.grille;
    const QString evaluation = saisie.courante;
    const int bareme = static_cast<int>(std::floor(saisie.tableau->evaluation.bareme));
    // The scale itself on the pupil below, the scale plus one typed fast on the first.
    const QString au_bareme = QString::number(bareme);
    const QString au_dela = QString::number(bareme + 1);
    const std::vector<int> presents = rangs_presents(grille);
    ASSERT_GE(presents.size(), 2u);
    const int rang = presents[0], voisin = presents[1];
    ASSERT_TRUE(soutien::saisir_la_cellule(grille, voisin, COL_NOTE, au_bareme));
    const auto avant = lignes_du_serveur(p, evaluation);
    const Sequence s{"clic_entree_clic", {Pas::clic, Pas::entree, Pas::clic, Pas::derniere, Pas::entree}};
    jouer(grille, rang, s, QString(), au_dela);
    EXPECT_EQ(texte(grille, rang, COL_NOTE), au_dela + QStringLiteral(",00"));
    EXPECT_EQ(texte(grille, voisin, COL_NOTE), au_bareme + QStringLiteral(",00"));

    // The save is refused before anything is sent: the server holds the marks it held.
    touche(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return ecran->bandeau->texte().contains(QStringLiteral("hors barème")); }))
        << ecran->bandeau->texte().toStdString();
    const auto apres = lignes_du_serveur(p, evaluation);
    for (const int r : {rang, voisin}) {
        const QString eleve = eleve_de(grille, r);
        ASSERT_TRUE(avant.count(eleve) && apres.count(eleve));
        EXPECT_EQ(apres.at(eleve).valeur, avant.at(eleve).valeur);
    }
}
