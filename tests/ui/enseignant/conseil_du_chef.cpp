// CTest label: enseignant_usage
// The class council as the head opens it on the whole of his schools, from the report cards'
// button: each term listed once, the page opened on a class with its pupils, in rank order (the
// demo instance writes ranks as « 1er », « 9e »).
#include "soutien/clavier_souris.h"
#include "soutien/postes_des_commandes.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/conseil.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// The whole number a rank begins with, as the test reads it; -1 when it begins with no digit.
int chiffres(const QString& rang) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*(\\d+)")).match(rang);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

TEST(UsageConseil, SurToutLePerimetreChaquePeriodeUneFoisEtLaClasseEnOrdreDeRang) {
    essai_commandes::Demo& demo = essai_commandes::direction();
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);
    ASSERT_NE(e->selecteur, nullptr);
    const int partout = e->selecteur->findText(espace::TOUT_LE_PERIMETRE);
    ASSERT_GE(partout, 0);
    ASSERT_TRUE(parcours::choisir(e->selecteur, partout));
    ASSERT_TRUE(usage::ouvrir_le_code(*e, QStringLiteral("r:bulletins")));
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    QPushButton* bouton = parcours::bouton(*ecran, QStringLiteral("Conseil de classe"));
    ASSERT_NE(bouton, nullptr);
    parcours::cliquer(bouton);
    conseil::PageConseil* page = nullptr;
    ASSERT_TRUE(parcours::attendre([&] {
        const QList<conseil::PageConseil*> pages = e->findChildren<conseil::PageConseil*>();
        page = pages.isEmpty() ? nullptr : pages.first();
        return page && page->isVisible();
    }));

    // Each term of the chosen class once, by its name.
    QStringList periodes;
    for (int i = 0; i < page->choix_periode->count(); ++i) periodes << page->choix_periode->itemText(i);
    ASSERT_FALSE(periodes.isEmpty());
    EXPECT_EQ(QSet<QString>(periodes.begin(), periodes.end()).size(), periodes.size())
        << periodes.join(u", ").toStdString();

    // The page shows the class's pupils, best rank first, as the mirror's cards rank them.
    ASSERT_GT(page->tableau->rowCount(), 2);
    int meilleur = std::numeric_limits<int>::max();
    QString premier;
    for (const Json& b : demo.miroir->lister(QStringLiteral("bulletins"))) {
        if (valeurs::texte_ou_vide(b, "classe") != page->classe() ||
            valeurs::texte_ou_vide(b, "periode") != page->periode())
            continue;
        const int n = chiffres(valeurs::texte_ou_vide(b, "rang"));
        if (n >= 0 && n < meilleur) {
            meilleur = n;
            premier = valeurs::texte_ou_vide(b, "eleve_nom");
        }
    }
    ASSERT_FALSE(premier.isEmpty()) << "the demo instance ranks the pupils of a stopped term";
    EXPECT_EQ(soutien::texte_de_cellule(page->tableau, 0, conseil::ELEVE), premier);
    int avant = 0;
    for (int i = 0; i < page->tableau->rowCount(); ++i) {
        const int n = chiffres(soutien::texte_de_cellule(page->tableau, i, conseil::RANG));
        if (n < 0) continue;  // the unranked come last
        EXPECT_GE(n, avant) << "row " << i;
        avant = n;
    }

    // Another term of the same school shows the class's cards of that term, as the mirror holds them.
    if (page->choix_periode->count() > 1) {
        parcours::cliquer(page->choix_periode);
        QTest::keyClick(page->choix_periode->view(), Qt::Key_Down);
        QTest::keyClick(page->choix_periode->view(), Qt::Key_Return);
        ASSERT_TRUE(parcours::attendre([&] { return page->choix_periode->currentIndex() == 1; }));
        QSet<QString> eleves;
        for (const Json& b : demo.miroir->lister(QStringLiteral("bulletins")))
            if (valeurs::texte_ou_vide(b, "classe") == page->classe() &&
                valeurs::texte_ou_vide(b, "periode") == page->periode())
                eleves.insert(valeurs::texte_ou_vide(b, "eleve"));
        EXPECT_EQ(page->tableau->rowCount(), eleves.size());
    }
    page->fermer();
}

// Ranks as the server writes them, read from their digits.
TEST(UsageConseil, LesRangsSeLisentParLeursChiffres) {
    const struct {
        const char* nom;
        std::vector<std::pair<const char*, const char*>> cartes;  // (id, rank)
        QStringList attendu;
    } cas[] = {
        {"ordinaux", {{"dix", "10e"}, {"un", "1er"}, {"neuf", "9e"}, {"deux", "2e"}}, {"un", "deux", "neuf", "dix"}},
        {"ex æquo", {{"b", "3e ex æquo"}, {"a", "2e"}, {"c", "3e ex æquo"}, {"d", "12e"}}, {"a", "b", "c", "d"}},
        {"chiffres seuls et ordinaux mêlés", {{"x", "11"}, {"y", "4e"}, {"z", "7"}}, {"y", "z", "x"}},
        {"ni chiffre d'abord, ni décimale : rang 0", {{"p", "2e"}, {"q", "2.5"}, {"r", "e1"}}, {"q", "r", "p"}},
    };
    for (const auto& c : cas) {
        QList<Json> cartes;
        int n = 0;
        for (const auto& [id, rang] : c.cartes)
            cartes << Json{{"id", id}, {"eleve", std::to_string(++n)}, {"rang", rang}};
        QStringList ids;
        for (const Json& l : conseil::lignes_du_conseil(cartes)) ids << valeurs::texte_ou_vide(l, "id");
        EXPECT_EQ(ids, c.attendu) << c.nom;
    }
}
