// CTest label: bureau_usage_suite
// Lists over « Tout mon périmètre » say whose each row is: the head views both schools, opens each
// list that holds rows of both (rooms, school years, holidays, products, budgets, recurring
// expenses) from the panel, and reads an « École » column naming each row's school, so that two
// rows of the same name are told apart; with one school viewed the column goes. The ledger's
// period list tells each school's « 2026-2027 » apart by the school's name.
#include "ui/ressource/caisse_commun.h"

#include "soutien/clavier_souris.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/ressource/ressource.h"

#include <QHeaderView>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// The column of that header (written in capitals), -1 when none.
int colonne_titree(QTableView* t, const QString& titre) {
    for (int c = 0; c < t->model()->columnCount(); ++c)
        if (tableau::titre_de_la_colonne(t, c).compare(titre, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// The schools' names, by identifier, as the server has them.
QMap<QString, QString> noms_des_ecoles() {
    QMap<QString, QString> r;
    for (const Json& e : lignes_du_serveur(QStringLiteral("ecoles"))) r.insert(texte_de(e, "id"), texte_de(e, "nom"));
    return r;
}

// Views the workspace's school of rank `rang` (0: the whole scope) by its chooser.
bool regarder(espace::Espace& e, int rang) {
    if (!e.selecteur) return false;
    if (e.selecteur->currentIndex() == rang) return true;
    return choisir(e.selecteur, rang);
}

}  // namespace

TEST(BureauResteAEcoles, LesListesDesDeuxEcolesDisentLEcoleDeChaqueLigne) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    const QMap<QString, QString> ecoles = noms_des_ecoles();
    ASSERT_GE(ecoles.size(), 2) << "the demo group has two schools";
    ASSERT_TRUE(regarder(e, 0)) << "« Tout mon périmètre »";
    ASSERT_TRUE(e.selecteur->currentData().toString().isEmpty());

    const QStringList codes = {"r:salles",   "r:annees-scolaires", "r:conges",
                               "r:produits", "r:budgets",          "r:depenses-recurrentes"};
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        ASSERT_TRUE(ouvrir_le_code(e, code));
        auto* r = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
        ASSERT_NE(r, nullptr);
        auto* t = r->tableau;
        ASSERT_TRUE(attendre([&] { return t->rowCount() > 1; }));
        const int c = colonne_titree(t, QStringLiteral("École"));
        ASSERT_GE(c, 0);
        EXPECT_FALSE(t->isColumnHidden(c));
        int etiquette = 0;
        while (etiquette < t->columnCount() && (t->isColumnHidden(etiquette) || etiquette == c)) ++etiquette;
        // Each row names one of the two schools; both are there; a name met twice is told apart.
        QSet<QString> vues;
        QMap<QString, QSet<QString>> ecoles_du_nom;
        int doublons = 0;
        for (int l = 0; l < t->rowCount(); ++l) {
            const QString ecole = soutien::texte_de_cellule(t, l, c);
            EXPECT_TRUE(ecoles.values().contains(ecole)) << ecole.toStdString();
            vues.insert(ecole);
            const QString nom = soutien::texte_de_cellule(t, l, etiquette);
            const auto avant = ecoles_du_nom.value(nom).size();
            ecoles_du_nom[nom].insert(ecole);
            if (ecoles_du_nom[nom].size() > avant && avant > 0) ++doublons;
        }
        EXPECT_EQ(vues.size(), ecoles.size());
        if (code == QLatin1String("r:salles")) {
            EXPECT_GT(doublons, 0) << "« Salle 1 » in each school";
        }
    }

    // One school viewed: the rows are its own, the column is gone.
    ASSERT_TRUE(regarder(e, 1));
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:salles")));
    auto* salles = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(salles, nullptr);
    ASSERT_TRUE(attendre([&] { return salles->tableau->rowCount() > 0; }));
    const int c = colonne_titree(salles->tableau, QStringLiteral("École"));
    ASSERT_GE(c, 0);
    EXPECT_TRUE(salles->tableau->isColumnHidden(c));
    ASSERT_TRUE(regarder(e, 0));
}

TEST(BureauResteAEcoles, LesPeriodesDuGrandLivreSeDistinguent) {
    Poste poste;
    espace::Espace& e = *poste.e;
    const QMap<QString, QString> ecoles = noms_des_ecoles();
    ASSERT_TRUE(regarder(e, 0));
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Grand livre")));
    auto* livre = qobject_cast<ui::grand_livre::EcranGrandLivre*>(e.ecran_courant());
    ASSERT_NE(livre, nullptr);
    ASSERT_TRUE(attendre([&] { return livre->choix_annee->count() > 2; }));

    // The server's years of the same name in the two schools.
    QMap<QString, QString> ecole_de_l_annee;
    QMap<QString, int> libelles;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires"))) {
        ecole_de_l_annee.insert(texte_de(a, "id"), texte_de(a, "ecole"));
        ++libelles[texte_de(a, "libelle")];
    }
    QSet<QString> textes;
    int nommees = 0;
    for (int rang = 0; rang < livre->choix_annee->count(); ++rang) {
        const QString texte = livre->choix_annee->itemText(rang);
        EXPECT_FALSE(textes.contains(texte)) << texte.toStdString() << " twice";
        textes.insert(texte);
        const QString annee = livre->choix_annee->itemData(rang).toString();
        if (annee.isEmpty()) continue;  // « Toutes périodes »
        const QString nom = ecoles.value(ecole_de_l_annee.value(annee));
        ASSERT_FALSE(nom.isEmpty());
        const QString libelle = texte.section(QStringLiteral(" · "), 0, 0);
        if (libelles.value(libelle) > 1) {
            EXPECT_EQ(texte, libelle + QStringLiteral(" · ") + nom);
            ++nommees;
        }
    }
    EXPECT_GE(nommees, 2) << "the running year of each school";
}
