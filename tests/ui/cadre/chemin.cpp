// CTest label: espace
// The workspace's breadcrumb path: the labels of a menu code, the path read from the history,
// and the mouse's side buttons.
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/kit/modale.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using espace::Espace;
using espace::Etape;
using espace::FilAriane;
using menu::Entree;
using menu::Groupe;

// Checks the breadcrumb bar of a bare workspace, with no client or mirror behind it, by setting
// its history list and current position directly. The fixture fills the menu's listed and hidden
// entries, hangs a bar on the workspace and connects the bar's signal to the move by rank. A test
// then places a history, has the bar redrawn from it and compares the text, the links and the
// state of the two arrows. The navigation tests click a link or send a side button, then read the
// position and the redrawn text. The widgets in the history belong to the test body.
Entree entree(const QString& code, const QString& libelle) {
    Entree e;
    e.code = code;
    e.libelle = libelle;
    return e;
}

Groupe groupe(const QString& libelle) {
    Groupe g;
    g.libelle = libelle;
    return g;
}

// A record window or a page: its window title stands for it.
std::unique_ptr<QWidget> fenetre(const QString& titre) {
    auto w = std::make_unique<QWidget>();
    // Only a step without a menu code shows this title: window "A" placed under the code eleves
    // reads "Élèves" in the path.
    w->setWindowTitle(titre);
    return w;
}

class Chemin : public ::testing::Test {
protected:
    void SetUp() override {
        // The last group and its single entry share the label "Accueil", which lets the table
        // below check that such a path says it once.
        espace.groupes = {
            {groupe(QStringLiteral("Scolarité")),
             {entree(QStringLiteral("eleves"), QStringLiteral("Élèves")),
              entree(QStringLiteral("absences"), QStringLiteral("Absences"))}},
            {groupe(QStringLiteral("Système")),
             {entree(QStringLiteral("r:cycles"), QStringLiteral("Cycles")),
              entree(QStringLiteral("r:sections"), QStringLiteral("Sections"))}},
            {groupe(QStringLiteral("Accueil")), {entree(QStringLiteral("accueil"), QStringLiteral("Accueil"))}},
        };
        espace.cachees = {
            entree(QStringLiteral("r:seuils-passage"), QStringLiteral("Seuils de passage")),
            // sections → chapitres → programmes: chapitres hidden, programmes listed nowhere.
            entree(QStringLiteral("r:sous-sections"), QStringLiteral("Sous-sections")),
            entree(QStringLiteral("r:chapitres"), QStringLiteral("Chapitres")),
            entree(QStringLiteral("r:lmd-epreuves"), QStringLiteral("Épreuves")),
            entree(QStringLiteral("r:lmd-elements"), QStringLiteral("Éléments")),
            entree(QStringLiteral("r:inconnue"), QStringLiteral("Sans parent")),
        };
        // The workspace is the bar's Qt parent and deletes it, so the raw pointer needs no cleanup
        // here.
        espace.fil = new FilAriane(&espace);
        // Made by hand because this workspace starts without a bar; the tests that click a link
        // count on it to change the position.
        QObject::connect(espace.fil, &FilAriane::aller, &espace, &Espace::aller_au_rang);
    }

    // Replaces the whole history and the position before drawing, so nothing from an earlier call
    // shows through. A position of -1 stands for no current step.
    void dessiner(QList<Etape> historique, int position) {
        espace.historique = std::move(historique);
        espace.position = position;
        essai::acces(espace)._dessiner_le_fil();
    }

    // GoogleTest builds a new fixture for each test, so history and position never pass from one
    // test to the next.
    Espace espace;
};

TEST_F(Chemin, les_libelles_d_un_code) {
    using Paire = std::pair<QString, QString>;
    // Each pair is the group's label, then the entry's own; an empty first half means that no
    // listed group was reached.
    EXPECT_EQ(espace.libelle_de(QStringLiteral("eleves")), Paire("Scolarité", "Élèves"));
    // A hidden sub-page takes the group of its parent resource.
    EXPECT_EQ(espace.libelle_de(QStringLiteral("r:seuils-passage")), Paire("Système", "Seuils de passage"));
    // Up the chain: sous-sections → sections (listed in Système).
    EXPECT_EQ(espace.libelle_de(QStringLiteral("r:sous-sections")), Paire("Système", "Sous-sections"));
    // lmd-epreuves → lmd-elements (hidden) → lmd-maquettes (nowhere): no group.
    EXPECT_EQ(espace.libelle_de(QStringLiteral("r:lmd-epreuves")), Paire("", "Épreuves"));
    // chapitres → programmes, listed nowhere: no group.
    EXPECT_EQ(espace.libelle_de(QStringLiteral("r:chapitres")), Paire("", "Chapitres"));
    // A resource no pair names.
    EXPECT_EQ(espace.libelle_de(QStringLiteral("r:inconnue")), Paire("", "Sans parent"));
    // A code found nowhere.
    EXPECT_EQ(espace.libelle_de(QStringLiteral("paie")), Paire("", "paie"));
}

// Step 0 the pupils' screen, step 1 a record, step 2 its edit form.
TEST_F(Chemin, le_chemin_de_l_exemple_puis_un_pas_en_arriere) {
    auto ecran = fenetre(QStringLiteral("Élèves"));
    auto fiche = fenetre(QStringLiteral("Amina Diallo"));
    modale::Page modifier(QStringLiteral("Modifier"));
    const QList<Etape> historique = {{ecran.get(), QStringLiteral("eleves")}, {fiche.get()}, {&modifier}};
    dessiner(historique, 2);
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Scolarité › Élèves › Amina Diallo › Modifier"));
    EXPECT_TRUE(espace.fil->bouton_precedent->isEnabled());
    EXPECT_FALSE(espace.fil->bouton_suivant->isEnabled());
    EXPECT_EQ(espace.fil->findChildren<QWidget*>(QStringLiteral("MaillonRepere")).size(), 1);

    // Back by the bar's link to the record: its own click redraws the bar.
    QPushButton* lien = nullptr;
    // Picked by its text, because the path can hold several links; without a match the pointer
    // stays null and the assertion stops the test before the click.
    for (auto* b : espace.fil->findChildren<QPushButton*>(QStringLiteral("MaillonAriane")))
        if (b->text() == QStringLiteral("Amina Diallo")) lien = b;
    ASSERT_NE(lien, nullptr);
    soutien::montrer(espace);
    soutien::cliquer(lien);
    // Going back moves the position from 2 to 1 and keeps the edit form in the history, which is
    // why the next arrow becomes enabled.
    EXPECT_EQ(espace.position, 1);
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Scolarité › Élèves › Amina Diallo"));
    EXPECT_TRUE(espace.fil->bouton_precedent->isEnabled());
    EXPECT_TRUE(espace.fil->bouton_suivant->isEnabled());
    // A widget given to deleteLater remains a child until this event is delivered, so links of the
    // previous path could still be counted. The one expected is "Élèves": neither the group nor
    // the current step is such a link.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(espace.fil->findChildren<QPushButton*>(QStringLiteral("MaillonAriane")).size(), 1);
}

TEST_F(Chemin, cas_du_chemin) {
    auto a = fenetre(QStringLiteral("A"));
    auto page_a = fenetre(QStringLiteral("Page de A"));
    auto b = fenetre(QStringLiteral("B"));
    auto page_b = fenetre(QStringLiteral("Page de B"));
    // The two titles sit on either side of the limit: 40 characters pass whole, while 41 become 39
    // and an ellipsis, again 40 in all.
    const QString quarante_et_un(41, QLatin1Char('x'));
    modale::Page longue(quarante_et_un);
    modale::Page quarante(QString(40, QLatin1Char('y')));
    // The last two fields are the expected enabled states of the previous and next arrows.
    struct Cas {
        const char* nom;
        QList<Etape> historique;
        int position;
        QString texte;
        bool recul, avance;
    };
    // The path starts at the nearest step with a menu code at or before the position. With codes
    // at ranks 0 and 2, position 3 starts at "Cycles" and position 1 at "Élèves"; with no code at
    // all, the pages stand alone. Previous needs a position above 0, next a position below the
    // last rank: at -1, one step enables next and an empty history does not.
    const QList<Cas> cas = {
        {"historique vide", {}, -1, {}, false, false},
        {"plus d'étape courante", {{page_a.get()}}, -1, {}, false, true},
        {"écran dont le libellé est celui du groupe",
         {{a.get(), QStringLiteral("accueil")}},
         0,
         QStringLiteral("Accueil"),
         false,
         false},
        {"écran rangé nulle part", {{a.get(), QStringLiteral("paie")}}, 0, QStringLiteral("paie"), false, false},
        {"sous-page cachée",
         {{a.get(), QStringLiteral("r:seuils-passage")}},
         0,
         QStringLiteral("Système › Seuils de passage"),
         false,
         false},
        {"que des pages", {{page_a.get()}, {page_b.get()}}, 1, QStringLiteral("Page de A › Page de B"), true, false},
        {"A, page de A, B, page de B, au bout",
         {{a.get(), QStringLiteral("eleves")}, {page_a.get()}, {b.get(), QStringLiteral("r:cycles")}, {page_b.get()}},
         3,
         QStringLiteral("Système › Cycles › Page de B"),
         true,
         false},
        {"A, page de A, B, page de B, revenu au rang 1",
         {{a.get(), QStringLiteral("eleves")}, {page_a.get()}, {b.get(), QStringLiteral("r:cycles")}, {page_b.get()}},
         1,
         QStringLiteral("Scolarité › Élèves › Page de A"),
         true,
         true},
        {"titre de 41 caractères coupé, de 40 entier",
         {{a.get(), QStringLiteral("accueil")}, {&longue}, {&quarante}},
         2,
         QStringLiteral("Accueil › ") + QString(39, QLatin1Char('x')) + QStringLiteral("… › ") +
             QString(40, QLatin1Char('y')),
         true,
         false},
    };
    for (const Cas& c : cas) {
        // The same three checks serve every row, so a failure needs the case's name to be traced.
        SCOPED_TRACE(c.nom);
        dessiner(c.historique, c.position);
        EXPECT_EQ(espace.fil->texte(), c.texte);
        EXPECT_EQ(espace.fil->bouton_precedent->isEnabled(), c.recul);
        EXPECT_EQ(espace.fil->bouton_suivant->isEnabled(), c.avance);
    }
}

TEST_F(Chemin, les_rangs_des_maillons_menent_a_leur_etape) {
    auto a = fenetre(QStringLiteral("A"));
    auto page_a = fenetre(QStringLiteral("Page de A"));
    auto b = fenetre(QStringLiteral("B"));
    auto page_b = fenetre(QStringLiteral("Page de B"));
    dessiner(
        {{a.get(), QStringLiteral("eleves")}, {page_a.get()}, {b.get(), QStringLiteral("r:cycles")}, {page_b.get()}},
        3);
    auto liens = espace.fil->findChildren<QPushButton*>(QStringLiteral("MaillonAriane"));
    // "Élèves" and "Page de A" come before the latest menu screen and are left out, and "Page de
    // B" is the current step, which leaves one link.
    ASSERT_EQ(liens.size(), 1);
    EXPECT_EQ(liens.first()->text(), QStringLiteral("Cycles"));
    soutien::montrer(espace);
    soutien::cliquer(liens.first());
    // The link leads to its rank in the whole history, 2, and not to its place among the links
    // shown, where it is first.
    EXPECT_EQ(espace.position, 2);
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Système › Cycles"));
}

TEST_F(Chemin, sans_barre_rien_n_est_dessine) {
    // A second workspace is used because the fixture's own already has a bar.
    Espace nu;
    auto a = fenetre(QStringLiteral("A"));
    nu.historique = {{a.get(), QStringLiteral("accueil")}};
    nu.position = 0;
    essai::acces(nu)._dessiner_le_fil();  // no bar yet: nothing happens
    // Drawing must not create the bar either.
    EXPECT_EQ(nu.fil, nullptr);
}

TEST_F(Chemin, les_boutons_lateraux_de_la_souris_parcourent_l_historique) {
    auto a = fenetre(QStringLiteral("A"));
    auto page_a = fenetre(QStringLiteral("Page de A"));
    dessiner({{a.get(), QStringLiteral("eleves")}, {page_a.get()}}, 1);
    auto appuyer = [&](Qt::MouseButton bouton) {
        // The first button is the one that changed, the second the set held down. Only a press is
        // sent, so the move must happen without waiting for the release.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), bouton, bouton, Qt::NoModifier);
        QCoreApplication::sendEvent(&espace, &e);
    };
    appuyer(Qt::BackButton);
    EXPECT_EQ(espace.position, 0);
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Scolarité › Élèves"));
    // Already at the first step: another press leaves the position at 0 and does not take it to
    // -1, the value for no current step.
    appuyer(Qt::BackButton);
    EXPECT_EQ(espace.position, 0);
    appuyer(Qt::MiddleButton);
    appuyer(Qt::RightButton);
    EXPECT_EQ(espace.position, 0);
    // The step left behind is still in the history, so forward returns to rank 1 and the page's
    // title comes back.
    appuyer(Qt::ForwardButton);
    EXPECT_EQ(espace.position, 1);
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Scolarité › Élèves › Page de A"));
}

}  // namespace
