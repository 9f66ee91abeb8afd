// CTest label: kit_cadre
// The right-click menu builder, the key texts and the colour tokens.
#include "socle/raccourcis.h"
#include "soutien/clavier_souris.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <memory>

namespace {

using widgets::MenuContextuel;

// Builds context menus, reads back their actions, labels and separators, then sets them off by
// clicks, by signals or by a mouse release sent straight to the red row. An ordinary entry is a
// plain action whose text carries its key after a tab, whereas an erasing entry is a widget of its
// own, which is why its labels, style and mouse events are examined separately. The last tests
// leave menus aside: they turn portable key names into the French ones shown to the user, look up
// the key of a command and parse colour tokens, with a fallback for what cannot be read.
QStringList textes_des_etiquettes(QWidget* ligne) {
    QStringList textes;
    for (const QLabel* l : ligne->findChildren<QLabel*>()) textes.append(l->text());
    return textes;
}

// Lets a test count the separators alone, whether they came from separer() or were added by
// danger().
int separateurs(const QMenu& menu) {
    int n = 0;
    for (const QAction* a : menu.actions()) n += a->isSeparator() ? 1 : 0;
    return n;
}

// Sends a lone release, with no press before it, at a point inside the row. sendEvent is
// synchronous, so the effects can be checked as soon as this returns. No button is listed as held,
// since the one released is already up.
void relacher(QWidget* ligne, Qt::MouseButton bouton) {
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(5, 5), ligne->mapToGlobal(QPointF(5, 5)), bouton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ligne, &relache);
}

TEST(Menu, chaque_entree_porte_sa_touche_a_droite_et_l_effacement_vient_en_dernier_en_rouge) {
    const theme::Theme& t = theme::Theme::actuel();
    MenuContextuel menu;
    EXPECT_EQ(menu.objectName(), QStringLiteral("MenuContextuel"));
    // The third argument names a command, and the displayed key is looked up from it: "ouvrir" has
    // Return, shown as Entrée.
    QAction* ouvrir = menu.geste(QStringLiteral("Ouvrir la fiche"), {}, QStringLiteral("ouvrir"));
    QAction* modifier = menu.geste(QStringLiteral("Modifier…"), {}, QStringLiteral("modifier"), false);
    QWidgetAction* supprimer = menu.danger(QStringLiteral("Supprimer (3)"), {}, QStringLiteral("supprimer"));

    // QMenu draws what follows a tab in the right-hand column of keys.
    EXPECT_EQ(ouvrir->text(), QStringLiteral("Ouvrir la fiche\tEntrée"));
    EXPECT_TRUE(ouvrir->isEnabled());
    EXPECT_TRUE(ouvrir->shortcut().isEmpty());  // text only, never a second binding
    EXPECT_EQ(modifier->text(), QStringLiteral("Modifier…\tF2"));
    EXPECT_FALSE(modifier->isEnabled());
    // The bare label is kept in a property, because the action's text now holds the key too.
    EXPECT_EQ(modifier->property("libelle").toString(), QStringLiteral("Modifier…"));

    // Three entries were asked for and four actions exist: danger() put a separator before its own
    // row.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_TRUE(menu.actions().at(2)->isSeparator());
    EXPECT_EQ(menu.actions().last(), supprimer);
    EXPECT_TRUE(supprimer->property("danger").toBool());
    EXPECT_EQ(supprimer->property("libelle").toString(), QStringLiteral("Supprimer (3)"));
    // No key in this text: the row draws it in a second label of its own.
    EXPECT_EQ(supprimer->text(), QStringLiteral("Supprimer (3)"));
    QWidget* ligne = supprimer->defaultWidget();
    ASSERT_NE(ligne, nullptr);
    EXPECT_EQ(ligne->objectName(), QStringLiteral("LigneDanger"));
    // Without this attribute the row would not be repainted as the pointer enters and leaves, and
    // the :hover rule below would not show reliably.
    EXPECT_TRUE(ligne->testAttribute(Qt::WA_Hover));
    EXPECT_EQ(textes_des_etiquettes(ligne), (QStringList{QStringLiteral("Supprimer (3)"), QStringLiteral("Suppr")}));
    // The whole sheet is compared, character for character, with colours taken from the current
    // theme, so any change to the row's style must be repeated here.
    EXPECT_EQ(ligne->styleSheet(), QStringLiteral("QFrame#LigneDanger { border-radius: 5px; background: transparent; }"
                                                  "QFrame#LigneDanger:hover { background: ") +
                                       t.erreur_fond + QStringLiteral("; }QLabel { color: ") + t.erreur +
                                       QStringLiteral("; background: transparent; }QLabel:disabled { color: ") +
                                       t.texte_tenu + QStringLiteral("; }"));
    EXPECT_EQ(ligne->layout()->contentsMargins(), QMargins(12, 6, 26, 6));

    // An entry added after the erasing one comes below it.
    QAction* apres = menu.geste(QStringLiteral("Après"));
    EXPECT_EQ(menu.actions().last(), apres);
}

TEST(Menu, les_libelles_restent_tels_quels_et_la_touche_donnee_l_emporte) {
    MenuContextuel menu;
    int appels = 0;
    // QMenu reads a single "&" as the mark of an access key, so it is doubled in the displayed
    // text, while libelles() and entree() keep working on the label as given.
    QAction* copier = menu.geste(QStringLiteral("Copier & coller"), [&] { ++appels; });
    QAction* actualiser =
        menu.geste(QStringLiteral("Actualiser"), {}, QStringLiteral("actualiser"), true, QStringLiteral("F5"));
    QAction* sans = menu.geste(QStringLiteral("Sans touche"));
    // A command that the table does not know gives no key, and no stray tab either.
    QAction* inconnue = menu.geste(QStringLiteral("Inconnue"), {}, QStringLiteral("pas_une_commande"));
    // The command alone would show Entrée; the key passed explicitly replaces it.
    QAction* choisie = menu.geste(QStringLiteral("Choisie"), {}, QStringLiteral("ouvrir"), true, QStringLiteral("⌘O"));

    EXPECT_EQ(copier->text(), QStringLiteral("Copier && coller"));
    EXPECT_EQ(menu.libelles().first(), QStringLiteral("Copier & coller"));
    // entree() needs only the beginning of a label.
    EXPECT_EQ(menu.entree(QStringLiteral("Copier &")), copier);
    EXPECT_EQ(actualiser->text(), QStringLiteral("Actualiser\tF5"));
    EXPECT_EQ(sans->text(), QStringLiteral("Sans touche"));
    EXPECT_EQ(inconnue->text(), QStringLiteral("Inconnue"));
    EXPECT_EQ(choisie->text(), QStringLiteral("Choisie\t⌘O"));

    // The function is called without argument, whatever the signal carries; none does nothing.
    const QPoint ici(100, 100);
    ASSERT_TRUE(soutien::prendre_dans_le_menu(&menu, copier, ici));
    // Emitted by hand with a boolean, to show that the argument is dropped. This is the second
    // call, after the one made through the menu, hence the total of 2.
    Q_EMIT copier->triggered(true);
    EXPECT_EQ(appels, 2);
    EXPECT_TRUE(sans->isEnabled());
    // An entry without a function can be chosen like the others, and the counter stays at 2.
    ASSERT_TRUE(soutien::prendre_dans_le_menu(&menu, sans, ici));
    EXPECT_EQ(appels, 2);
    // A failure in the function stays in the slot.
    QAction* fautive = menu.geste(QStringLiteral("Fautive"), [] { throw std::runtime_error("panne"); });
    // Qt does not support exceptions that leave a slot, so this one must be stopped before it
    // reaches the event loop.
    EXPECT_NO_THROW(ASSERT_TRUE(soutien::prendre_dans_le_menu(&menu, fautive, ici)));
}

TEST(Menu, jamais_de_separateur_en_tete_ni_deux_de_suite) {
    {
        MenuContextuel menu;
        // On an empty menu a separator would come first, so the request is ignored.
        menu.separer();
        EXPECT_TRUE(menu.actions().isEmpty());
        menu.danger(QStringLiteral("Supprimer"));
        EXPECT_EQ(menu.actions().size(), 1);  // alone: no separator before it
    }
    {
        MenuContextuel menu;
        menu.geste(QStringLiteral("Ouvrir"));
        menu.separer();
        menu.separer();
        EXPECT_EQ(separateurs(menu), 1);
        // danger() finds the separator already there and adds none: entry, separator and red row
        // make the three actions counted below.
        menu.danger(QStringLiteral("Supprimer"));
        EXPECT_EQ(separateurs(menu), 1);
        EXPECT_EQ(menu.actions().size(), 3);
    }
}

TEST(Menu, libelles_et_entree_lisent_le_menu_dans_l_ordre) {
    MenuContextuel menu;
    QAction* ouvrir = menu.geste(QStringLiteral("Ouvrir"));
    menu.separer();
    // The submenu's parent is the menu, which therefore destroys it; the pointer must not be
    // deleted here or used after the menu.
    MenuContextuel* classes = menu.sous_menu(QStringLiteral("Classe & cible"));
    classes->geste(QStringLiteral("6e A"));
    classes->geste(QStringLiteral("6e B"));
    menu.danger(QStringLiteral("Supprimer"), {}, QString(), false);
    // The separator is left out, the submenu counts as one entry under its own title, and the
    // disabled row is listed like the rest.
    EXPECT_EQ(menu.libelles(),
              (QStringList{QStringLiteral("Ouvrir"), QStringLiteral("Classe & cible"), QStringLiteral("Supprimer")}));
    EXPECT_EQ(classes->title(), QStringLiteral("Classe && cible"));
    EXPECT_EQ(classes->parent(), &menu);
    EXPECT_EQ(classes->libelles(), (QStringList{QStringLiteral("6e A"), QStringLiteral("6e B")}));
    // Every label begins with the empty string, so the first entry is returned.
    EXPECT_EQ(menu.entree(QString()), ouvrir);
    EXPECT_EQ(menu.entree(QStringLiteral("Classe")), classes->menuAction());
    // The search respects case, and finding nothing gives null.
    EXPECT_EQ(menu.entree(QStringLiteral("classe")), nullptr);
    EXPECT_EQ(menu.entree(QStringLiteral("Fermer")), nullptr);
    // An action the class did not make is read by its displayed text.
    menu.addAction(QStringLiteral("Brut\tF3"));
    EXPECT_EQ(menu.libelles().last(), QStringLiteral("Brut\tF3"));
}

TEST(Menu, relacher_la_ligne_rouge_ferme_le_menu_puis_declenche_sauf_desactivee) {
    MenuContextuel menu;
    menu.geste(QStringLiteral("Ouvrir"));
    // Set from inside the function, since the order matters and not just the final state: looking
    // at the menu afterwards could not tell whether it closed before the call or after.
    bool menu_ferme_a_l_appel = false;
    int appels = 0;
    QWidgetAction* supprimer = menu.danger(QStringLiteral("Supprimer"), [&] {
        ++appels;
        menu_ferme_a_l_appel = !menu.isVisible();
    });
    // popup() returns at once, unlike exec(), so the test keeps control while the menu is open.
    menu.popup(QPoint(100, 100));
    QApplication::processEvents();
    ASSERT_TRUE(menu.isVisible());
    // The right button triggers the row as well, not only the left.
    relacher(supprimer->defaultWidget(), Qt::RightButton);
    EXPECT_EQ(appels, 1);
    EXPECT_TRUE(menu_ferme_a_l_appel);

    MenuContextuel inactif;
    int rien = 0;
    QWidgetAction* grise = inactif.danger(
        QStringLiteral("Supprimer"), [&] { ++rien; }, QStringLiteral("supprimer"), false);
    EXPECT_FALSE(grise->isEnabled());
    // The row's widget must be disabled along with its action, because it is the widget that
    // receives the mouse.
    EXPECT_FALSE(grise->defaultWidget()->isEnabled());
    inactif.popup(QPoint(100, 100));
    QApplication::processEvents();
    relacher(grise->defaultWidget(), Qt::LeftButton);
    EXPECT_EQ(rien, 0);
    // A release on the disabled row neither calls the function nor closes the menu, so the test
    // has to close it itself.
    EXPECT_TRUE(inactif.isVisible());
    inactif.close();
}

TEST(Menu, ouvrir_hors_ecran_ne_montre_rien_et_garde_les_entrees) {
    // What follows holds for the offscreen platform only. On any other, the test stops here,
    // before ouvrir() is called.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    MenuContextuel menu;
    menu.geste(QStringLiteral("Ouvrir"));
    menu.ouvrir(QPoint(10, 10));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.libelles(), QStringList{QStringLiteral("Ouvrir")});
}

TEST(Touches, les_touches_se_lisent_avec_les_noms_francais) {
    // The awkward cases are those where a separator is also a key: the last "+" of "Ctrl++" and
    // the comma of "Ctrl+," must stay whole, whereas the comma and space of "Ctrl+K,
    // Ctrl+Shift+Esc" part two strokes that are translated one by one.
    const std::vector<std::pair<QString, QString>> cas = {
        {QString(), QString()},
        {QStringLiteral("Ctrl+Shift+S"), QStringLiteral("Ctrl+Maj+S")},
        {QStringLiteral("Alt+Left"), QStringLiteral("Alt+←")},
        {QStringLiteral("Ctrl+PgDown"), QStringLiteral("Ctrl+Pg suiv")},
        {QStringLiteral("Del"), QStringLiteral("Suppr")},
        {QStringLiteral("Return"), QStringLiteral("Entrée")},
        {QStringLiteral("F2"), QStringLiteral("F2")},
        {QStringLiteral("Ctrl++"), QStringLiteral("Ctrl++")},
        {QStringLiteral("+"), QStringLiteral("+")},
        {QStringLiteral("Ctrl+,"), QStringLiteral("Ctrl+,")},
        {QStringLiteral("Ctrl+K, Ctrl+Shift+Esc"), QStringLiteral("Ctrl+K, Ctrl+Maj+Échap")},
    };
    for (const auto& [portable, lu] : cas) EXPECT_EQ(widgets::texte_de_touche(portable), lu) << portable.toStdString();
    // Fails as soon as a name is added or removed, a reminder to look at the cases above too.
    ASSERT_EQ(widgets::NOMS_DES_TOUCHES.size(), 18u);
    // Goes through the table behind a modifier, so that each name is recognised as one part of a
    // combination and not only by itself.
    for (const auto& [portable, affiche] : widgets::NOMS_DES_TOUCHES) {
        EXPECT_EQ(widgets::texte_de_touche(QStringLiteral("Ctrl+") + portable), QStringLiteral("Ctrl+") + affiche);
    }
}

TEST(Touches, la_touche_d_une_commande_est_sa_premiere) {
    EXPECT_EQ(widgets::touche_de(QStringLiteral("synchroniser")), QStringLiteral("F9"));
    EXPECT_EQ(widgets::touche_de(QStringLiteral("actualiser")), QStringLiteral("F5"));
    EXPECT_EQ(widgets::touche_de(QStringLiteral("precedent")), QStringLiteral("Alt+←"));
    EXPECT_EQ(widgets::touche_de(QStringLiteral("groupe:3")), QStringLiteral("Ctrl+3"));
    EXPECT_EQ(widgets::touche_de(QString()), QString());
    // A command without a key gives an empty text, just as an empty command does.
    EXPECT_EQ(widgets::touche_de(QStringLiteral("annee")), QString());
    EXPECT_EQ(raccourcis::RACCOURCIS().size(), 38);
    // This layer answers with portable names, so "ouvrir" is Return here; the French word comes
    // from widgets::touche_de.
    EXPECT_EQ(raccourcis::touche(QStringLiteral("ouvrir")), QStringLiteral("Return"));
    EXPECT_EQ(raccourcis::touche(QStringLiteral("copier")), QStringLiteral("Ctrl+C"));
}

TEST(Couleurs, les_jetons_se_lisent_sans_jamais_echouer) {
    // The expected result for every token that cannot be read.
    const QColor repli(0, 0, 0, 18);
    // The fourth number is read in two ways. Up to 1 it is a fraction of 255, cut and not rounded:
    // 0.16 gives 40.8, hence 40, and 0.5 gives 127. Above 1 it is already the opacity, as with 18.
    // A missing one means opaque. Decimals in the other channels are cut too, so 12.9 becomes 12.
    // An empty fourth field, or RGBA in capitals, makes the whole token unreadable.
    const std::vector<std::pair<QString, QColor>> cas = {
        {QStringLiteral("rgba(180, 71, 43, 0.16)"), QColor(180, 71, 43, 40)},
        {QStringLiteral("rgba(0, 0, 0, 18)"), QColor(0, 0, 0, 18)},
        {QStringLiteral("rgba(10, 20, 30)"), QColor(10, 20, 30, 255)},
        {QStringLiteral("rgba(10, 20, 30, 1)"), QColor(10, 20, 30, 255)},
        {QStringLiteral("rgba(1, 2, 3, 1)"), QColor(1, 2, 3, 255)},
        {QStringLiteral("rgba(10, 20, 30, 0.5)"), QColor(10, 20, 30, 127)},
        {QStringLiteral("rgba(12.9, 20, 30, 0.5)"), QColor(12, 20, 30, 127)},
        {QStringLiteral("  #232532  "), QColor(0x23, 0x25, 0x32, 255)},
        {QStringLiteral("rgba(10, 20)"), repli},
        {QStringLiteral("rgba(a, b, c, 0.5)"), repli},
        {QStringLiteral("rgba(10, 20, 30, )"), repli},
        {QStringLiteral("RGBA(10, 20, 30, 0.5)"), repli},
        {QStringLiteral("pas une couleur"), repli},
        {QString(), repli},
    };
    for (const auto& [jeton, attendue] : cas) {
        const QColor lue = widgets::couleur(jeton);
        // Compared as packed values of eight bits per channel, because QColor's own equality also
        // looks at how the colour was specified and at its finer internal steps.
        EXPECT_EQ(lue.rgba(), attendue.rgba()) << jeton.toStdString();
    }
}

}  // namespace
