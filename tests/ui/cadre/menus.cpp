// CTest label: commandes
// The right-click menus of the rail and of the side panel over the demo school: their entries in
// order, the separators between sections, and the keys written only where they act the same.
#include "soutien/postes_des_commandes.h"

#include "soutien/clavier_souris.h"

#include "ui/cadre/repartiteur.h"

#include <QAction>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace essai_commandes;

namespace {

// The menu read back: each entry's label, "—" for a separator.
QStringList lecture(const widgets::MenuContextuel& menu) {
    QStringList l;
    for (const QAction* a : menu.actions())
        l << (a->isSeparator() ? QStringLiteral("—") : a->property("libelle").toString());
    return l;
}

// The key written at the right of an entry, "" when none.
QString touche(const QAction* a) {
    const qsizetype tab = a->text().indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : a->text().mid(tab + 1);
}

}  // namespace

TEST(Menus, le_menu_d_un_groupe_du_rail_suit_ses_sections) {
    Demo& poste = direction();
    auto espace = poste.espace();
    ASSERT_GE(espace->groupes.size(), 3);
    // A group whose entries come under at least two section titles.
    int rang = -1;
    for (int r = 0; r < espace->groupes.size() && rang < 0; ++r) {
        QSet<QString> sections;
        for (const menu::Entree& e : espace->groupes.at(r).second)
            if (!e.section.isEmpty()) sections.insert(e.section);
        if (sections.size() >= 2) rang = r;
    }
    ASSERT_GE(rang, 0);
    const auto& [groupe, entrees] = espace->groupes.at(rang);
    QStringList attendu;
    QString section;
    for (const menu::Entree& e : entrees) {
        if (e.section != section && !e.section.isEmpty() && !attendu.isEmpty()) attendu << QStringLiteral("—");
        section = e.section;
        attendu << e.libelle;
    }
    attendu << QStringLiteral("—") << QStringLiteral("Ouvrir « ") + groupe.libelle + QStringLiteral(" »");
    std::unique_ptr<widgets::MenuContextuel> menu(espace->repartiteur().menu_du_rail(groupe.cle));
    EXPECT_EQ(lecture(*menu), attendu);
    for (const QAction* a : menu->actions())
        if (!a->isSeparator() && a != menu->actions().last()) {
            EXPECT_TRUE(touche(a).isEmpty());
        }
    // An entry goes to its screen, taken in the menu shown by the right click.
    montrer(*espace);
    QWidget* bouton = espace->rail->bouton(groupe.cle);
    ASSERT_NE(bouton, nullptr);
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu.get(), menu->entree(entrees.last().libelle),
                                              bouton->mapToGlobal(bouton->rect().center())));
    EXPECT_EQ(espace->code_courant(), entrees.last().code);

    // The third group's own entry shows Ctrl+3 and opens its first screen from anywhere.
    const auto& [troisieme, siennes] = espace->groupes.at(2);
    std::unique_ptr<widgets::MenuContextuel> trois(espace->repartiteur().menu_du_rail(troisieme.cle));
    QAction* ouvrir = trois->entree(QStringLiteral("Ouvrir « "));
    ASSERT_NE(ouvrir, nullptr);
    EXPECT_EQ(touche(ouvrir), widgets::texte_de_touche(QStringLiteral("Ctrl+3")));
    ASSERT_TRUE(soutien::prendre_dans_le_menu(trois.get(), ouvrir, bouton->mapToGlobal(bouton->rect().center())));
    EXPECT_EQ(espace->rail->active(), troisieme.cle);
    EXPECT_EQ(espace->code_courant(), siennes.first().code);
    // A key that names no group gives an empty menu.
    std::unique_ptr<widgets::MenuContextuel> aucun(espace->repartiteur().menu_du_rail(QStringLiteral("inconnu")));
    EXPECT_TRUE(aucun->actions().isEmpty());
}

TEST(Menus, le_menu_d_une_entree_du_volet) {
    Demo& poste = direction();
    auto espace = poste.espace();
    montrer(*espace);
    const QString code = QStringLiteral("r:classes");
    auto* classes = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(code));
    ASSERT_NE(classes, nullptr);
    ASSERT_TRUE(classes->ressource.creation && !classes->ressource.lecture_seule);
    espace->aller_a(code);
    QApplication::processEvents();
    QListWidget* liste = espace->volet->liste;
    auto point_de = [&](const QString& c) {
        const int rang = static_cast<int>(espace->volet->codes_des_lignes.indexOf(c));
        return liste->visualItemRect(liste->item(rang)).center();
    };
    const QString nom = classes->ressource.titre;
    const QStringList attendu = {QStringLiteral("Ouvrir"), QStringLiteral("Nouveau — ") + nom + QStringLiteral("…"),
                                 QStringLiteral("Actualiser")};
    std::unique_ptr<widgets::MenuContextuel> ouvert(espace->repartiteur().menu_du_volet(point_de(code)));
    ASSERT_NE(ouvert, nullptr);
    EXPECT_EQ(lecture(*ouvert), attendu);
    EXPECT_TRUE(touche(ouvert->entree(QStringLiteral("Ouvrir"))).isEmpty());
    EXPECT_EQ(touche(ouvert->entree(QStringLiteral("Nouveau"))), widgets::touche_de(QStringLiteral("nouveau")));
    EXPECT_EQ(touche(ouvert->entree(QStringLiteral("Actualiser"))), widgets::touche_de(QStringLiteral("actualiser")));

    // Another entry of the same panel: the same gestures, no key, since the keys act on the open one.
    QString autre;
    for (const QString& c : espace->volet->codes()) {
        auto* r = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(c));
        if (c != code && r && r->ressource.creation && !r->ressource.lecture_seule) autre = c;
    }
    ASSERT_FALSE(autre.isEmpty());
    std::unique_ptr<widgets::MenuContextuel> ferme(espace->repartiteur().menu_du_volet(point_de(autre)));
    ASSERT_NE(ferme, nullptr);
    for (const QAction* a : ferme->actions()) EXPECT_TRUE(touche(a).isEmpty()) << a->text().toStdString();
    // Its refresh opens it first; its creation counts as the command and opens its form.
    const QPoint ou = liste->viewport()->mapToGlobal(point_de(autre));
    ASSERT_TRUE(soutien::prendre_dans_le_menu(ferme.get(), ferme->entree(QStringLiteral("Actualiser")), ou));
    EXPECT_EQ(espace->code_courant(), autre);
    ASSERT_TRUE(soutien::prendre_dans_le_menu(ferme.get(), ferme->entree(QStringLiteral("Nouveau")), ou));
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("nouveau:") + autre), 1);

    // A section title, or the empty space under the last row, gives no menu.
    const espace::GroupeEtEntrees* titre = nullptr;
    for (const espace::GroupeEtEntrees& g : std::as_const(espace->groupes))
        for (const menu::Entree& e : g.second)
            if (!titre && !e.section.isEmpty()) titre = &g;
    ASSERT_NE(titre, nullptr);
    soutien::cliquer(espace->rail->bouton(titre->first.cle));
    QApplication::processEvents();
    const int rang_titre = static_cast<int>(espace->volet->codes_des_lignes.indexOf(QString()));
    ASSERT_GE(rang_titre, 0);
    EXPECT_EQ(espace->repartiteur().menu_du_volet(liste->visualItemRect(liste->item(rang_titre)).center()), nullptr);
    const QRect derniere = liste->visualItemRect(liste->item(liste->count() - 1));
    const QPoint dessous(5, derniere.bottom() + 4);
    if (dessous.y() < liste->viewport()->height()) {
        EXPECT_EQ(espace->repartiteur().menu_du_volet(dessous), nullptr);
    }
}
