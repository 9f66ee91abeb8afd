// CTest label: rien_ne_se_perd
// Return on a focused button of the grade grid's conflict band acts as a click does, against the
// demo instance: two pupils' marks changed by the head while the teacher typed his, the save
// refused for them; Tab brings the keyboard to « Garder celle d'ailleurs » of the first and Return
// keeps the head's mark, then to « Garder la mienne » of the second and Return writes the
// teacher's; the server holds each as chosen.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/grille_lue.h"
#include "ui/enseignant/notes.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

namespace {

using notes::COL_NOTE;
using parcours::attendre;
using Poste = parcours::PosteEnseignant;

double valeur_de(QString t) {
    bool lu = false;
    const double v = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&lu);
    return lu ? v : std::numeric_limits<double>::quiet_NaN();
}

void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { ASSERT_TRUE(soutien::touche_au_clavier(k, m)); }

using grille_lue::rang_de;

// The band's button of that text for that pupil, null when none: the one whose sentence (its
// tooltip, the words over it) opens on the pupil's name as the grid shows it.
QPushButton* bouton_du_bandeau(notes::PanneauSaisie& saisie, const QString& texte, const QString& eleve) {
    const int rang = rang_de(saisie.grille, eleve);
    if (rang < 0) return nullptr;
    const QString nom = saisie.grille->item(rang, 0)->text() + QStringLiteral(" : ");
    for (QPushButton* b : saisie.bandeau_conflits->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == texte && b->toolTip().startsWith(nom)) return b;
    return nullptr;
}

// Tab from the evaluation list until the band's button of that text for that pupil has the
// keyboard; false when it never does. The button is looked for again at each key: the band lays
// its buttons anew when an answer of the server comes in meanwhile.
bool tabuler_vers(notes::PanneauSaisie& saisie, const QString& texte, const QString& eleve) {
    soutien::cliquer_cellule(saisie.liste, saisie.liste->currentRow(), 0);
    for (int i = 0; i < 60; ++i) {
        QWidget* ici = QApplication::focusWidget();
        if (ici && ici == bouton_du_bandeau(saisie, texte, eleve)) return true;
        if (!ici) return false;
        QTest::keyClick(ici, Qt::Key_Tab);
        QApplication::processEvents();
    }
    return QApplication::focusWidget() == bouton_du_bandeau(saisie, texte, eleve);
}

// The server's mark of a pupil, as the teacher reads the evaluation.
QString note_du_serveur(Poste& p, const QString& evaluation, const QString& eleve) {
    const auto reponse = p.instance.appeler(QStringLiteral("GET"), api::enseignant::chemin_du_tableau(evaluation),
                                            nullptr, p.client->jetons()->acces);
    if (reponse.statut != 200) return QStringLiteral("<%1>").arg(reponse.statut);
    for (const api::enseignant::LigneSaisie& l : api::enseignant::TableauSaisie::depuis(reponse.json).lignes)
        if (l.eleve == eleve) return l.valeur;
    return QStringLiteral("<absent>");
}

}  // namespace

TEST(BandeauConflitsEntree, EntreeSurChaqueBoutonDuBandeauAgitCommeUnClic) {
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

    // The head writes both pupils' marks while the teacher types his.
    Json lignes = Json::array();
    for (const QString& eleve : eleves)
        lignes.push_back(Json{{"eleve", json::utf8(eleve)}, {"valeur", "17.00"}, {"absent", false}});
    const auto posee = p.instance.appeler(QStringLiteral("POST"),
                                          QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
                                          Json{{"notes", lignes}}, p.instance.jeton());
    ASSERT_EQ(posee.statut, 200) << posee.corps.toStdString();
    for (const QString& eleve : eleves)
        ASSERT_TRUE(soutien::saisir_la_cellule(grille, rang_de(grille, eleve), COL_NOTE, QStringLiteral("9")));
    touche(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return saisie.bandeau_conflits->isVisible(); }, 20000));

    // Return on « Garder celle d'ailleurs » of the first: the head's mark kept.
    ASSERT_NE(bouton_du_bandeau(saisie, notes::GARDER_AILLEURS, eleves[0]), nullptr);
    ASSERT_TRUE(tabuler_vers(saisie, notes::GARDER_AILLEURS, eleves[0]));
    touche(Qt::Key_Return);
    EXPECT_TRUE(attendre([&] { return !bouton_du_bandeau(saisie, notes::GARDER_AILLEURS, eleves[0]); }, 20000));

    // Return on « Garder la mienne » of the second: the teacher's mark written.
    ASSERT_NE(bouton_du_bandeau(saisie, notes::GARDER_LA_MIENNE, eleves[1]), nullptr);
    ASSERT_TRUE(tabuler_vers(saisie, notes::GARDER_LA_MIENNE, eleves[1]));
    touche(Qt::Key_Return);
    EXPECT_TRUE(attendre([&] { return !saisie.bandeau_conflits->isVisible(); }, 20000));

    EXPECT_EQ(valeur_de(note_du_serveur(p, evaluation, eleves[0])), 17.0);
    EXPECT_TRUE(attendre([&] { return valeur_de(note_du_serveur(p, evaluation, eleves[1])) == 9.0; }, 20000))
        << note_du_serveur(p, evaluation, eleves[1]).toStdString();
}
