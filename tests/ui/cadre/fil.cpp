// CTest label: espace
// The breadcrumb bar and the screen stack: the path's widgets, the arrows, a link whose click
// redraws the bar, and the floating button's place.
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/kit/modale.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using espace::FilAriane;
using espace::PileDesEcrans;

// The path's widgets (separators included) as (object name, text), in order.
QList<std::pair<QString, QString>> morceaux(const FilAriane& fil) {
    QList<std::pair<QString, QString>> m;
    for (QObject* enfant : fil.children()) {
        auto* w = qobject_cast<QWidget*>(enfant);
        // Leaves out the layout, the two arrows and hidden widgets. The last matter because pieces
        // of a replaced path are hidden at once but remain children until their deferred deletion.
        if (!w || w->isHidden() || w == fil.bouton_precedent || w == fil.bouton_suivant) continue;
        // Labels and buttons are unrelated classes, so each widget adds one entry at most.
        if (auto* e = qobject_cast<QLabel*>(w)) m.append({e->objectName(), e->text()});
        if (auto* b = qobject_cast<QPushButton*>(w)) m.append({b->objectName(), b->text()});
    }
    return m;
}

QPushButton* lien(const FilAriane& fil, const QString& texte) {
    // The object name restricts the search to clickable links; markers and the current link have
    // other names and are never returned. Hidden buttons from an earlier path are skipped, and
    // null means no such link.
    for (auto* b : fil.findChildren<QPushButton*>(QStringLiteral("MaillonAriane")))
        if (!b->isHidden() && b->text() == texte) return b;
    return nullptr;
}

TEST(FilAriane, la_barre_neuve_a_ses_deux_fleches) {
    FilAriane fil;
    EXPECT_EQ(fil.objectName(), QStringLiteral("FilAriane"));
    EXPECT_EQ(fil.height(), FilAriane::HAUTEUR);
    EXPECT_EQ(fil.bouton_precedent->text(), QStringLiteral("←"));
    EXPECT_EQ(fil.bouton_precedent->toolTip(), QStringLiteral("Précédent (Alt ←)"));
    EXPECT_EQ(fil.bouton_suivant->text(), QStringLiteral("→"));
    EXPECT_EQ(fil.bouton_suivant->toolTip(), QStringLiteral("Suivant (Alt →)"));
    EXPECT_EQ(fil.bouton_precedent->objectName(), QStringLiteral("FlecheAriane"));
    EXPECT_EQ(fil.bouton_precedent->size(), QSize(30, 26));
    // Both arrows start enabled; it is poser that later sets each one from its two flags.
    EXPECT_TRUE(fil.bouton_precedent->isEnabled());
    EXPECT_TRUE(fil.bouton_suivant->isEnabled());
    EXPECT_TRUE(fil.texte().isEmpty());
    // The clicks are uneven, one back and two forward, so that exchanged signals would show in the
    // counts.
    int reculs = 0, avances = 0;
    QObject::connect(&fil, &FilAriane::precedent, [&] { ++reculs; });
    QObject::connect(&fil, &FilAriane::suivant, [&] { ++avances; });
    soutien::montrer(fil);
    soutien::cliquer(fil.bouton_precedent);
    soutien::cliquer(fil.bouton_suivant);
    soutien::cliquer(fil.bouton_suivant);
    EXPECT_EQ(reculs, 1);
    EXPECT_EQ(avances, 2);
}

TEST(FilAriane, le_chemin_de_l_exemple) {
    FilAriane fil;
    QList<int> rangs;
    QObject::connect(&fil, &FilAriane::aller, [&](int rang) { rangs.append(rang); });
    // Rank -1 makes a plain marker, and the last link is the current place whatever its rank, so
    // only "Élèves" can be clicked. The two flags enable the back arrow and disable the forward
    // one.
    fil.poser({{QStringLiteral("Scolarité"), -1}, {QStringLiteral("Élèves"), 0}, {QStringLiteral("Modifier"), 1}}, true,
              false);
    const QList<std::pair<QString, QString>> attendus = {
        {"MaillonRepere", "Scolarité"}, {"SeparateurAriane", "›"},      {"MaillonAriane", "Élèves"},
        {"SeparateurAriane", "›"},      {"MaillonCourant", "Modifier"},
    };
    EXPECT_EQ(morceaux(fil), attendus);
    EXPECT_EQ(fil.texte(), QStringLiteral("Scolarité › Élèves › Modifier"));
    EXPECT_TRUE(fil.bouton_precedent->isEnabled());
    EXPECT_FALSE(fil.bouton_suivant->isEnabled());
    QPushButton* eleves = lien(fil, QStringLiteral("Élèves"));
    ASSERT_NE(eleves, nullptr);
    EXPECT_EQ(eleves->cursor().shape(), Qt::PointingHandCursor);
    soutien::montrer(fil);
    soutien::cliquer(eleves);
    // The signal carries the rank given to poser, 0, not the position in the path, which is 1.
    EXPECT_EQ(rangs, QList<int>{0});
}

TEST(FilAriane, cas_du_chemin) {
    struct Cas {
        const char* nom;
        QList<espace::Maillon> maillons;
        QList<std::pair<QString, QString>> attendus;
    };
    // The last link is never clickable, whether it stands alone with rank 0 or ends a path with
    // rank 2. An empty path draws nothing, not even a separator.
    const QList<Cas> cas = {
        {"vide", {}, {}},
        {"un seul maillon, même cliquable", {{QStringLiteral("Accueil"), 0}}, {{"MaillonCourant", "Accueil"}}},
        {"un repère au milieu, un dernier de rang positif",
         {{QStringLiteral("A"), 0}, {QStringLiteral("B"), -1}, {QStringLiteral("C"), 2}},
         {{"MaillonAriane", "A"},
          {"SeparateurAriane", "›"},
          {"MaillonRepere", "B"},
          {"SeparateurAriane", "›"},
          {"MaillonCourant", "C"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        FilAriane fil;
        fil.poser(c.maillons, false, false);
        EXPECT_EQ(morceaux(fil), c.attendus);
        EXPECT_FALSE(fil.bouton_precedent->isEnabled());
        EXPECT_FALSE(fil.bouton_suivant->isEnabled());
    }
}

// The workspace redraws the path inside the click of one of its links: the clicked button must
// outlive its own click, and the old path be gone once the event loop turns.
TEST(FilAriane, un_clic_qui_redessine_la_barre_ne_la_casse_pas) {
    FilAriane fil;
    const QList<espace::Maillon> long_chemin = {{QStringLiteral("Scolarité"), -1},
                                                {QStringLiteral("Élèves"), 0},
                                                {QStringLiteral("Dupont"), 1},
                                                {QStringLiteral("Modifier"), 2}};
    QList<int> rangs;
    QObject::connect(&fil, &FilAriane::aller, &fil, [&](int rang) {
        rangs.append(rang);
        // The marker takes index 0, so the link of rank r sits at index r + 1 and r + 2 entries
        // must be kept. Clicking "Dupont", rank 1, keeps three: "Scolarité", "Élèves", "Dupont".
        fil.poser(long_chemin.mid(0, rang + 2), true, true);
    });
    fil.poser(long_chemin, true, false);
    // QPointer becomes null when the button is destroyed, which lets the test tell hidden from
    // deleted without touching freed memory.
    QPointer<QPushButton> dupont = lien(fil, QStringLiteral("Dupont"));
    ASSERT_FALSE(dupont.isNull());
    soutien::montrer(fil);
    soutien::cliquer(dupont);
    EXPECT_EQ(rangs, QList<int>{1});
    EXPECT_EQ(fil.texte(), QStringLiteral("Scolarité › Élèves › Dupont"));
    EXPECT_FALSE(dupont.isNull());  // deleted later, not inside its own click
    EXPECT_TRUE(dupont->isHidden());
    // Delivers the deferred deletions explicitly, since no event loop is running here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dupont.isNull());
    // Again from the new path's link; the same path twice leaves one copy.
    soutien::cliquer(lien(fil, QStringLiteral("Élèves")));
    // Rank 0 was added by this click, and the path is now cut to two entries.
    EXPECT_EQ(rangs, (QList<int>{1, 0}));
    fil.poser(long_chemin, true, false);
    fil.poser(long_chemin, true, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fil.texte(), QStringLiteral("Scolarité › Élèves › Dupont › Modifier"));
    // Four links need three separators. findChildren also counts hidden ones, so the deletions had
    // to be delivered first; a leftover copy would raise the number.
    EXPECT_EQ(fil.findChildren<QLabel*>(QStringLiteral("SeparateurAriane")).size(), 3);
}

TEST(PileDesEcrans, le_bouton_flottant_reste_en_bas_a_droite_au_dessus_des_pages) {
    // A child of a shown window: its resizes are delivered at once.
    QWidget hote;
    hote.resize(1000, 800);
    hote.show();
    // Allocated with a parent, so hote destroys the stack along with itself.
    auto& pile = *new PileDesEcrans(&hote);
    pile.show();
    pile.resize(800, 600);
    auto* bouton = new QPushButton;
    bouton->setFixedSize(52, 52);
    pile.poser_flottant(bouton);
    // The button was created without a parent; placing it makes the stack its parent and so its
    // owner.
    EXPECT_EQ(bouton->parentWidget(), &pile);
    EXPECT_EQ(bouton->size(), QSize(52, 52));
    // A margin of 24 from the right and bottom edges: 800 - 52 - 24 = 724 and 600 - 52 - 24 = 524.
    EXPECT_EQ(bouton->pos(), QPoint(724, 524));
    pile.resize(600, 400);
    EXPECT_EQ(bouton->pos(), QPoint(524, 324));
    pile.resize(60, 40);
    EXPECT_EQ(bouton->pos(), QPoint(-16, -36));  // never clamped
    pile.resize(800, 600);

    auto* a = new QWidget;
    auto* b = new QWidget;
    pile.addWidget(a);
    pile.addWidget(b);
    EXPECT_EQ(pile.count(), 2);
    // The floating button is a child of the stack but not one of its pages, so it can never become
    // the current one.
    EXPECT_EQ(pile.indexOf(bouton), -1);
    pile.setCurrentWidget(b);
    const QObjectList enfants = pile.children();
    // Qt paints siblings in the order of the child list, so the last one is on top. Showing a page
    // must therefore raise the button again.
    EXPECT_EQ(enfants.last(), bouton);  // raised above the page just shown

    auto* autre = new QPushButton;
    autre->setFixedSize(40, 40);
    // Placing another button changes which one follows the corner: the new one goes to 700 - 40 -
    // 24 = 636 and 500 - 40 - 24 = 436. The former is neither moved nor deleted, and keeps its
    // place from the 800 x 600 size.
    pile.poser_flottant(autre);
    EXPECT_EQ(pile.flottant, autre);
    pile.resize(700, 500);
    EXPECT_EQ(autre->pos(), QPoint(636, 436));
    EXPECT_EQ(bouton->pos(), QPoint(724, 524));
    EXPECT_EQ(bouton->parentWidget(), &pile);
}

TEST(PileDesEcrans, le_pied_d_une_page_laisse_le_coin_du_bouton_flottant) {
    // At 1024 x 600 the floating button covered the form's "Enregistrer": a page's footer keeps
    // the button's corner free, and the button stays where it was.
    QWidget hote;
    hote.resize(1000, 600);
    hote.show();
    auto& pile = *new PileDesEcrans(&hote);
    pile.show();
    pile.resize(734, 496);
    auto* bouton = new QPushButton;
    bouton->setFixedSize(52, 52);
    pile.poser_flottant(bouton);
    auto* page = new modale::Page(QStringLiteral("Nouveau · élèves"));
    QPushButton* enregistrer = page->bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    pile.addWidget(page);
    pile.setCurrentWidget(page);
    page->resize(pile.size());
    // Layouts are applied by hand so that positions are final without waiting for events. The page
    // goes first, as it gives the footer the size within which the footer places its own button.
    page->layout()->activate();
    enregistrer->parentWidget()->layout()->activate();
    EXPECT_EQ(bouton->pos(), QPoint(734 - 52 - 24, 496 - 52 - 24));
    const QRect bouton_dans_la_pile(bouton->pos(), bouton->size());
    // The form's button is positioned relative to its footer, so its corner is translated into the
    // stack's coordinates before the two rectangles are compared.
    const QRect enregistrer_dans_la_pile(enregistrer->mapTo(&pile, QPoint(0, 0)), enregistrer->size());
    EXPECT_FALSE(bouton_dans_la_pile.intersects(enregistrer_dans_la_pile));
    // A plain screen is left as it is.
    auto* ecran = new QWidget;
    pile.addWidget(ecran);
    pile.setCurrentWidget(ecran);
    // The same corner as with the form, 658 and 420: changing pages does not move the button.
    EXPECT_EQ(bouton->pos(), QPoint(734 - 52 - 24, 496 - 52 - 24));
}

}  // namespace
