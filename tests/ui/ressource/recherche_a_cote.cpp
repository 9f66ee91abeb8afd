// CTest label: grande_ecole_sans_attente
// A search typed in a long list (more rows than it shows) is made beside the window: the rows
// kept, their order and their cells on the mirror's reading thread, the window only placing them;
// the charts count every row the search keeps, beyond the first ones shown, there too. Checked
// with the list opened from the palette, the search typed, the overview shown then folded: what
// the table and the « Par classe » chart show against what the test finds itself in its rows.
#include "ouvert.h"

#include "soutien/graphiques_de_liste.h"
#include "stockage/miroir.h"
#include "ui/kit/lecture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using essai_ressource::colonne_de;
using essai_ressource::matricules_montres;

// The bench's pupils are named in the order of their rank (Nom00000, …), « 5e B » before
// `debut_6a` and « 6e A » from it: those whose name holds `bout`, in the list's order (by name),
// as matricules, and how many of them each class has.
struct Trouves {
    QStringList matricules;
    std::map<QString, double> par_classe;
};
Trouves trouves(int n, int debut_6a, const QString& bout) {
    Trouves t;
    for (int i = 0; i < n; ++i) {
        const QString rang = QString::number(i).rightJustified(5, QLatin1Char('0'));
        if (!(QStringLiteral("nom") + rang).contains(bout)) continue;
        t.matricules << QStringLiteral("M-") + rang;
        t.par_classe[i >= debut_6a ? QStringLiteral("6e A") : QStringLiteral("5e B")] += 1;
    }
    return t;
}

}  // namespace

TEST(RechercheACote, UneLongueListeCherchéeMontreSesLignesEtSesGraphiquesFaitsHorsDeLaFenêtre) {
    essai_ressource::BancOuvert banc;
    const int n = miroir::MAX_LIGNES + 2000;
    const int debut_6a = miroir::MAX_LIGNES + 1500;
    banc.eleves(n, debut_6a);
    ressource::EcranRessource* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(soutien::attendre([e] { return soutien::lignes_du_tableau(e->tableau) > 0; }, 30000));
    ASSERT_EQ(soutien::lignes_du_tableau(e->tableau), miroir::MAX_LIGNES);  // a cut list
    ASSERT_NE(e->bouton_graphique, nullptr);
    if (!e->bouton_graphique->isChecked()) soutien::cliquer(e->bouton_graphique);
    ASSERT_TRUE(e->bouton_graphique->isChecked());

    // Every one of them lies beyond the first rows shown: the table and the chart count them all.
    const QString premier = QStringLiteral("nom06");
    const Trouves attendus = trouves(n, debut_6a, premier);
    ASSERT_EQ(attendus.par_classe.size(), 2u);
    essai_ressource::chercher(*e, premier);
    EXPECT_TRUE(soutien::attendre([&] { return matricules_montres(*e) == attendus.matricules; }, 30000))
        << matricules_montres(*e).size() << " lignes";
    EXPECT_TRUE(soutien::attendre(
        [&] { return soutien::barres_du_graphique(*e, QStringLiteral("Par classe")) == attendus.par_classe; }, 30000));
    const std::map<QString, double> barres = soutien::barres_du_graphique(*e, QStringLiteral("Par classe"));
    for (const auto& [classe, nombre] : attendus.par_classe)
        EXPECT_EQ(barres.count(classe) ? barres.at(classe) : -1, nombre) << classe.toStdString();

    // The overview folded, every row held: one more letter narrows beside the window, nothing
    // else going there.
    soutien::cliquer(e->bouton_graphique);
    ASSERT_FALSE(e->bouton_graphique->isChecked());
    QApplication::processEvents();
    const long long travaux = lecture::travaux_a_cote();
    const Trouves suivants = trouves(n, debut_6a, premier + QLatin1Char('1'));
    ASSERT_FALSE(suivants.matricules.isEmpty());
    soutien::cliquer(e->recherche);
    QTest::keyClick(e->recherche, Qt::Key_End);
    QTest::keyClick(e->recherche, '1');
    EXPECT_TRUE(soutien::attendre([&] { return matricules_montres(*e) == suivants.matricules; }, 30000));
    EXPECT_GT(lecture::travaux_a_cote(), travaux) << "the search made on the window thread";
    // Each row reads as the pupil it shows.
    const int nom = colonne_de(*e, QStringLiteral("nom_complet"));
    ASSERT_GE(nom, 0);
    for (int r = 0; r < static_cast<int>(suivants.matricules.size()); r += 17)
        EXPECT_EQ(soutien::texte_de_cellule(e->tableau, r, nom),
                  QStringLiteral("Awa Nom") + suivants.matricules[r].mid(2));

    // Rubbed out: the first rows again, drawn from the cells the load made.
    QTest::keyClick(e->recherche, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e->recherche, Qt::Key_Backspace);
    EXPECT_TRUE(soutien::attendre(
        [&] { return matricules_montres(*e) == trouves(miroir::MAX_LIGNES, debut_6a, QString()).matricules; }, 30000));
}
