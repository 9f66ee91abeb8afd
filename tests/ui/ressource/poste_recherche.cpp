// CTest label: grande_ecole_suite
// The pupils screen of the demo school searched as a person types: each pause of the typing filters
// the table, the overview's charts stay as they are until the typing stops, then are drawn again
// once, for the rows found.
#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "soutien/instance_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "synchro/synchro.h"
#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The first chart card of the overview row, when one is shown.
QWidget* premiere_carte(ressource::EcranRessource& e) {
    for (QWidget* w : e.findChildren<QWidget*>(QStringLiteral("CarteGraphique")))
        if (w->isVisibleTo(&e)) return w;
    return nullptr;
}

}  // namespace

TEST(RecherchePoste, LesGraphiquesAttendentLaFinDeLaFrappe) {
    soutien::InstanceDemo instance;
    essai_ressource::Banc banc;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const QStringList ressources =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false)).ressources;
    const synchro::Rapport rapport = synchro::tirer(client, *banc.miroir, ressources);
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join('\n').toStdString();
    const std::vector<Json> annees_ = banc.miroir->lister("annees-scolaires");
    client.annee = annees::par_defaut(annees::regardables(annees_), annees_);

    auto e = banc.ecran("eleves", &client);
    ASSERT_TRUE(e);
    e->show();
    QApplication::setActiveWindow(e.get());
    e->charger();
    ASSERT_TRUE(e->bouton_graphique);
    if (!e->bouton_graphique->isChecked()) QTest::mouseClick(e->bouton_graphique, Qt::LeftButton);
    QTest::qWait(20);
    QPointer<QWidget> carte = premiere_carte(*e);
    ASSERT_TRUE(carte) << "la vue d'ensemble des élèves montre un graphique";
    const size_t toutes = e->lignes.size();
    ASSERT_GT(toutes, 100u);

    // Three letters, each after a pause long enough for the table to follow it.
    e->recherche->setFocus();
    ASSERT_TRUE(e->recherche->hasFocus());
    size_t avant = toutes;
    for (const char* lettre : {"a", "m", "a"}) {
        SCOPED_TRACE(lettre);
        QTest::keyClicks(e->recherche, QString::fromLatin1(lettre));
        QTest::qWait(350);
        EXPECT_LE(e->lignes.size(), avant);  // the table follows the typing
        avant = e->lignes.size();
        // The charts do not: the same card, still shown.
        EXPECT_TRUE(carte);
        EXPECT_EQ(premiere_carte(*e), carte.data());
    }
    EXPECT_LT(e->lignes.size(), toutes);
    // The typing stopped: the charts are drawn again, once, for the rows found.
    QTest::qWait(900);
    EXPECT_FALSE(carte);
    QPointer<QWidget> nouvelle = premiere_carte(*e);
    ASSERT_TRUE(nouvelle);
    QTest::qWait(900);
    EXPECT_EQ(premiere_carte(*e), nouvelle.data());

    // The field emptied: every row back, the charts with them at once.
    QTest::keyClick(e->recherche, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e->recherche, Qt::Key_Backspace);
    QTest::qWait(350);
    EXPECT_EQ(e->lignes.size(), toutes);
    EXPECT_FALSE(nouvelle);
}
