// CTest label: bureau_usage_suite
// « Supprimer ? » as a hurried person meets it: in « Salles », a row clicked, « Supprimer » clicked,
// and Return pressed at once in the question shown: the safe button holds the keyboard, so nothing
// is deleted and nothing is sent; the row is still there on the server.
#include "caisse_commun.h"

#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

using namespace caisse;

TEST(BureauSupprimerPrudent, EntreeDansLaQuestionNeSupprimeRien) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:salles")));
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0 && !ecran->lignes.empty(); }));
    const QString id = texte_de(ecran->lignes.front(), "id");
    cliquer_la_ligne(ecran->tableau, 0);
    QPushButton* supprimer = bouton(e, QStringLiteral("Supprimer"), 5000);
    ASSERT_NE(supprimer, nullptr);

    QString titre, focus;
    modale::Guichet g;
    g.executer = [&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        titre = d.windowTitle();
        if (auto* b = qobject_cast<QPushButton*>(d.focusWidget())) focus = b->text();
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
        QApplication::processEvents();
        const int r = d.result();
        d.hide();
        return r;
    };
    const qsizetype attentes = poste.file.nombre();
    {
        modale::GuichetTemporaire guichet(g);
        cliquer(supprimer);
        QApplication::processEvents();
    }
    EXPECT_EQ(titre, QStringLiteral("Supprimer ?"));
    EXPECT_EQ(focus, QStringLiteral("Annuler")) << "the safe button holds the keyboard";
    EXPECT_EQ(poste.file.nombre(), attentes) << "nothing sent";
    EXPECT_EQ(texte_de(ligne_du_serveur(QStringLiteral("salles"), id), "id"), id) << "the room is still there";
    bool montree = false;
    for (const Json& l : ecran->lignes) montree = montree || texte_de(l, "id") == id;
    EXPECT_TRUE(montree);
}
