// CTest label: cadres
// The column filter: order of the values, search, ticks, what "Appliquer" reports, and a column
// with more values than the list shows.
#include "ui/ressource/filtre.h"
#include "soutien/clavier_souris.h"
#include "soutien/impression.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using filtre::FiltreColonne;
using filtre::Gardees;

namespace {

struct Banc {
    Banc(const QStringList& valeurs, const Gardees& cochees = std::nullopt)
        : f(QStringLiteral("Classe"), valeurs, cochees) {
        QObject::connect(&f, &FiltreColonne::filtrer, [this](const Gardees& g) { emis.push_back(g); });
        QObject::connect(&f, &FiltreColonne::trier, [this](bool d) { tris << d; });
    }
    QPushButton* bouton(const QString& texte) {
        for (QPushButton* b : f.findChildren<QPushButton*>()) {
            if (b->text() == texte) return b;
        }
        ADD_FAILURE() << "pas de bouton " << texte.toStdString();
        return nullptr;
    }
    QStringList items() const {
        QStringList sortie;
        for (int i = 0; i < f.liste->count(); ++i) sortie << f.liste->item(i)->text();
        return sortie;
    }
    QStringList visibles() const {
        QStringList sortie;
        for (int i = 0; i < f.liste->count(); ++i) {
            if (!f.liste->item(i)->isHidden()) sortie << f.liste->item(i)->text();
        }
        return sortie;
    }
    // The filter opened under the column's header, as a click on it does.
    void ouvrir() {
        if (!f.isVisible()) f.ouvrir_sous(QPoint(10, 20));
        QApplication::processEvents();
    }
    // The row clicked, then Space ticks or unticks it when it is not as wanted.
    void cocher(const QString& texte, bool oui) {
        ouvrir();
        for (int i = 0; i < f.liste->count(); ++i) {
            QListWidgetItem* item = f.liste->item(i);
            if (item->text() != texte) continue;
            soutien::cliquer_la_cellule(f.liste, f.liste->model()->index(i, 0));
            if ((item->checkState() == Qt::Checked) != oui) QTest::keyClick(f.liste, Qt::Key_Space);
            EXPECT_EQ(item->checkState() == Qt::Checked, oui) << texte.toStdString();
        }
    }
    // `texte` typed in the search field (emptied by an empty one).
    void taper_la_recherche(const QString& texte) {
        ouvrir();
        soutien::taper(f.recherche, texte);
    }
    void cliquer(const QString& texte) {
        ouvrir();
        if (QPushButton* b = bouton(texte)) soutien::cliquer(b);
    }

    FiltreColonne f;
    std::vector<Gardees> emis;
    QList<bool> tris;
};

QSet<QString> ensemble(const QStringList& l) { return {l.begin(), l.end()}; }

QStringList nombres(int n) {
    QStringList sortie;
    for (int i = 0; i < n; ++i) sortie << QStringLiteral("v%1").arg(i, 4, 10, QLatin1Char('0'));
    return sortie;
}

}  // namespace

TEST(FiltreColonne, ValeursDistinctesTrieesRepliees) {
    Banc b({"Ardoise", "9", "(vide)", "ecole", "Ardoise", "ardoise", "École", "10", "z", "Zèbre", "Z", "(vide)"});
    // Folded alike, two values stand in the order of their own texts.
    EXPECT_EQ(b.items(), QStringList({"10", "9", "Ardoise", "ardoise", "ecole", "École", "Z", "z", "Zèbre", "(vide)"}));
    EXPECT_EQ(b.f.valeurs, b.items());
    for (int i = 0; i < b.f.liste->count(); ++i) {
        const QListWidgetItem* item = b.f.liste->item(i);
        EXPECT_EQ(item->flags(), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        EXPECT_EQ(item->checkState(), Qt::Checked);
    }
    EXPECT_EQ(b.f.recherche->placeholderText(), "Chercher dans « Classe »…");
    EXPECT_EQ(b.f.actions().size(), 1);
    EXPECT_EQ(b.bouton("Appliquer")->property("role").toString(), "principal");
    EXPECT_EQ(b.bouton("Trier A → Z")->property("role").toString(), "discret");
    EXPECT_EQ(b.f.liste->minimumWidth(), 260);

    struct {
        int n;
        int hauteur;
    } hauteurs[] = {{0, 72}, {2, 72}, {3, 96}, {10, 264}, {11, 280}, {450, 280}};
    for (const auto& h : hauteurs) {
        FiltreColonne f(QStringLiteral("x"), nombres(h.n), std::nullopt);
        EXPECT_EQ(f.liste->minimumHeight(), h.hauteur) << h.n;
    }
}

TEST(FiltreColonne, RechercheEtCoches) {
    Banc b({"6e A", "6e B", "5e A", "École", "ecole", "(vide)", "Terminale A"});
    b.taper_la_recherche(QStringLiteral("ÉCO"));
    EXPECT_EQ(b.visibles(), QStringList({"ecole", "École"}));
    b.taper_la_recherche(QStringLiteral("vide"));
    EXPECT_EQ(b.visibles(), QStringList({"(vide)"}));
    b.taper_la_recherche(QStringLiteral("   "));
    EXPECT_EQ(b.visibles().size(), 7);

    // Two words, any order; "Rien" unticks only the rows still shown.
    b.taper_la_recherche(QStringLiteral("a 6e"));
    EXPECT_EQ(b.visibles(), QStringList({"6e A"}));
    b.cliquer("Rien");
    b.taper_la_recherche(QString());
    EXPECT_EQ(b.visibles().size(), 7);
    EXPECT_EQ(b.f.cochees(), Gardees(ensemble({"6e B", "5e A", "École", "ecole", "(vide)", "Terminale A"})));
    // "Tout" under a search ticks only what the search shows.
    b.taper_la_recherche(QStringLiteral("e a"));
    b.cliquer("Rien");
    b.taper_la_recherche(QStringLiteral("6e"));
    b.cliquer("Tout");
    b.taper_la_recherche(QString());
    EXPECT_EQ(b.f.cochees(), Gardees(ensemble({"6e A", "6e B", "École", "ecole", "(vide)"})));
    b.cliquer("Appliquer");
    ASSERT_EQ(b.emis.size(), 1u);
    EXPECT_EQ(b.emis[0], Gardees(ensemble({"6e A", "6e B", "École", "ecole", "(vide)"})));
    EXPECT_TRUE(b.tris.isEmpty());
}

TEST(FiltreColonne, CeQuAppliquerRapporte) {
    const QStringList valeurs({"Awa", "Bintou", "Chaka"});
    {
        // Everything ticked: no filter any more.
        Banc b(valeurs, ensemble(valeurs));
        b.cliquer("Appliquer");
        ASSERT_EQ(b.emis.size(), 1u);
        EXPECT_EQ(b.emis[0], std::nullopt);
    }
    {
        // A kept value not received has no item; a received one not kept is unticked.
        Banc b(valeurs, ensemble({"Awa", "Zoé"}));
        EXPECT_EQ(b.f.cochees(), Gardees(ensemble({"Awa"})));
    }
    {
        // "Rien" keeps no row: an empty set, not "no filter".
        Banc b(valeurs);
        b.cliquer("Rien");
        b.cliquer("Appliquer");
        ASSERT_EQ(b.emis.size(), 1u);
        EXPECT_EQ(b.emis[0], Gardees(QSet<QString>()));
    }
    {
        // A sort forgets the ticks and reports only itself.
        Banc b(valeurs);
        b.cocher("Awa", false);
        b.cliquer("Trier Z → A");
        b.cliquer("Trier A → Z");
        EXPECT_EQ(b.tris, QList<bool>({true, false}));
        EXPECT_TRUE(b.emis.empty());
    }
    {
        // An empty column: an empty list, and "Appliquer" removes the filter.
        Banc b({});
        EXPECT_EQ(b.f.liste->count(), 0);
        b.cliquer("Appliquer");
        ASSERT_EQ(b.emis.size(), 1u);
        EXPECT_EQ(b.emis[0], std::nullopt);
    }
}

TEST(FiltreColonne, PlusDeValeursQueLaListeNEnMontre) {
    const QStringList recues = nombres(450);
    Banc b(recues);
    ASSERT_EQ(b.f.liste->count(), filtre::MAX_VALEURS);
    EXPECT_EQ(b.f.valeurs.size(), 450);
    EXPECT_EQ(b.items().last(), "v0399");
    EXPECT_EQ(b.f.cochees(), std::nullopt);

    // Unticking one listed value keeps every other received value, those never shown included.
    b.cocher("v0007", false);
    QSet<QString> attendu = ensemble(recues);
    attendu.remove("v0007");
    EXPECT_EQ(b.f.cochees(), Gardees(attendu));
    b.cliquer("Appliquer");
    ASSERT_EQ(b.emis.size(), 1u);
    EXPECT_EQ(b.emis[0], Gardees(attendu));

    // Reopened on that filter: the unticked value stays unticked; ticking it again removes the
    // filter.
    Banc c(recues, attendu);
    EXPECT_EQ(c.f.cochees(), Gardees(attendu));
    c.cocher("v0007", true);
    EXPECT_EQ(c.f.cochees(), std::nullopt);

    // "Rien" on what is listed keeps only what was never listed.
    Banc d(recues);
    d.cliquer("Rien");
    EXPECT_EQ(d.f.cochees(), Gardees(ensemble(recues.mid(filtre::MAX_VALEURS))));
}

TEST(FiltreColonne, SOuvreSansBloquerLaRechercheAuClavier) {
    QWidget ecran;
    ecran.show();
    Banc b({"Awa", "Bintou"});
    b.f.ouvrir_sous(QPoint(10, 20));
    EXPECT_TRUE(b.f.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), b.f.recherche);
    b.taper_la_recherche(QStringLiteral("awa"));
    b.cocher("Awa", false);
    QTest::keyClick(b.f.recherche, Qt::Key_Escape);  // as a click outside: nothing reported
    EXPECT_FALSE(b.f.isVisible());
    EXPECT_TRUE(b.emis.empty());
    EXPECT_TRUE(b.tris.isEmpty());
}
