// The front desk (`accueil`), which reads pupils but no enrolment, opens a class's record from
// the classes list (a double click on its row): « Élèves (N) » counts and lists the class's
// active pupils, as many as the record's head says the class holds.
#include "ui/parcours/banc.h"

#include "reglages.h"
#include "soutien/espace_ouvert.h"
#include "soutien/lectures_demo.h"

#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

TEST(FicheClasseAccueil, LAccueilVoitLesElevesDeLaClasse) {
    essai_commandes::Demo demo(QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT), soutien::MDP_ROLES);
    // The account reads no enrolment: the record cannot count on them.
    ASSERT_TRUE(demo.miroir->lister(QStringLiteral("inscriptions")).empty());
    std::map<QString, int> actifs;
    for (const Json& e : demo.miroir->lister(QStringLiteral("eleves")))
        if (valeurs::champ(e, "is_active") != false) ++actifs[valeurs::texte_de(e, "classe")];
    soutien::EspaceOuvert poste(demo.client.get(), demo.cache.get(), demo.miroir.get(), demo.dossier.chemin());
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("classes"));
    ASSERT_NE(liste, nullptr);
    QString classe;
    for (const Json& c : liste->lignes)
        if (actifs[valeurs::texte_de(c, "id")] > 0) {
            classe = valeurs::texte_de(c, "id");
            break;
        }
    ASSERT_FALSE(classe.isEmpty());
    QWidget* fiche = soutien::ouvrir_la_ligne(e, *liste, classe);
    ASSERT_NE(fiche, nullptr);
    QString onglet;
    ASSERT_TRUE(soutien::attendre([&] {
        for (QTabBar* barre : fiche->findChildren<QTabBar*>())
            for (int i = 0; i < barre->count(); ++i)
                if (barre->tabText(i).startsWith(QStringLiteral("Élèves ("))) onglet = barre->tabText(i);
        return !onglet.isEmpty();
    }));
    EXPECT_EQ(onglet, QStringLiteral("Élèves (%1)").arg(actifs[classe]));
    // Its table lists them.
    int lignes = 0;
    for (QTableWidget* t : fiche->findChildren<QTableWidget*>())
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->horizontalHeaderItem(c) && t->horizontalHeaderItem(c)->text() == QStringLiteral("Matricule"))
                lignes = std::max(lignes, t->rowCount());
    EXPECT_EQ(lignes, actifs[classe]);
}
