// CTest label: editeur_modele
// The block list and the block operations: labels, additions from the palette, duplication,
// removal, order, the limit of blocks; the whole page reached from the keyboard at 1024 × 600.
#include "editeur.h"

#include "soutien/acces/editeur.h"
#include "soutien/theme_pose.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

#include <set>

using namespace essai_editeur;

namespace {

QStringList lignes_de(const QListWidget* liste) {
    QStringList l;
    for (int r = 0; r < liste->count(); ++r) l << liste->item(r)->text();
    return l;
}

void cliquer_la_ligne(const Banc& b, int r) {
    QTest::mouseClick(b.e->liste->viewport(), Qt::LeftButton, {},
                      b.e->liste->visualItemRect(b.e->liste->item(r)).center());
}

Json bulletin_vide() {
    return Json{
        {"nom", "Bulletin"}, {"type_document", "bulletin"}, {"mise_en_page", gabarit("a4_portrait", Json::array())}};
}

}  // namespace

TEST(Blocs, palette_libelles_et_places) {
    Banc b(bulletin_vide());
    ASSERT_TRUE(b.e->bouton_notes->isEnabled());
    struct Cas {
        const char* bouton;
        const char* libelle;
        double x, y, l, h;
    };
    const Cas cas[] = {{"Texte", "Texte — Texte", 65, 143.5, 80, 10},
                       {"Image", "Image — Logo de l'établissement", 92.5, 136, 25, 25},
                       {"QR code", "QR code — {document.adresse_verification", 92.5, 136, 25, 25},
                       {"Cadre", "Cadre", 75, 133.5, 60, 30},
                       {"Ligne", "Ligne", 55, 148.5, 100, 0},
                       {"Tableau des notes", "Tableau des notes", 15, 98.5, 180, 100}};
    int r = 0;
    for (const Cas& c : cas) {
        b.cliquer(QString::fromUtf8(c.bouton));
        ASSERT_EQ(b.nombre_de_blocs(), r + 1);
        // The new block lies on top and is chosen, in the list as on the page.
        EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(r));
        EXPECT_EQ(b.e->liste->currentRow(), r);
        EXPECT_TRUE(essai::acces(b.e.get())._items()[static_cast<size_t>(r)]->isSelected());
        EXPECT_EQ(b.e->liste->item(r)->text(), QString::fromUtf8(c.libelle));
        EXPECT_EQ(b.val(r, "x"), c.x) << c.bouton;
        EXPECT_EQ(b.val(r, "y"), c.y) << c.bouton;
        EXPECT_EQ(b.val(r, "l"), c.l) << c.bouton;
        EXPECT_EQ(b.val(r, "h"), c.h) << c.bouton;
        EXPECT_EQ(essai::acces(b.e.get())._items()[static_cast<size_t>(r)]->zValue(), r);
        ++r;
    }
    // The pane of the chosen block: its title, then its four geometry rows, bound to the page's size.
    ASSERT_GE(b.e->formulaire->rowCount(), 5);
    const char* libelles[] = {"Gauche (mm)", "Haut (mm)", "Largeur (mm)", "Hauteur (mm)"};
    for (int k = 0; k < 4; ++k) {
        auto* l = qobject_cast<QLabel*>(b.e->formulaire->itemAt(k + 1, QFormLayout::LabelRole)->widget());
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), QString::fromUtf8(libelles[k]));
    }
}

TEST(Blocs, libelle_d_un_texte_sur_deux_lignes) {
    Json texte = mise_en_page::nouveau_bloc(QStringLiteral("texte"), 10, 10, 80, 20,
                                            {{"contenu", "Je soussigné(e),\n  {ecole.directeur}, directeur"}});
    Json image = mise_en_page::nouveau_bloc(QStringLiteral("image"), 10, 40, 20, 20, {{"source", "fichier"}});
    Json vide = mise_en_page::nouveau_bloc(QStringLiteral("texte"), 10, 70, 80, 20, {{"contenu", " \t\n"}});
    Json ligne{{"nom", "Certificat"},
               {"type_document", "certificat_scolarite"},
               {"mise_en_page", gabarit("a4_portrait", Json::array({texte, image, vide}))}};
    Banc b(ligne);
    EXPECT_EQ(lignes_de(b.e->liste),
              QStringList({QStringLiteral("Texte — Je soussigné(e), {ecole.direct"),
                           QStringLiteral("Image — Image du modèle (cachet, signature, en-tête…)"),
                           QStringLiteral("Texte")}));
    EXPECT_FALSE(b.e->bouton_notes->isEnabled());
}

TEST(Blocs, dupliquer_retirer_reordonner) {
    const Json ligne{{"nom", "Certificat"},
                     {"type_document", "certificat_scolarite"},
                     {"mise_en_page", gabarit("a4_portrait", Json::array({cadre(10, 10, 20, 20), cadre(185, 40, 25, 10),
                                                                          cadre(10, 290, 30, 7)}))}};
    Banc b(ligne);
    // A list row chooses the same block on the page and makes it the page's keyboard target.
    cliquer_la_ligne(b, 1);
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(1));
    EXPECT_TRUE(essai::acces(b.e.get())._items()[1]->isSelected());
    EXPECT_EQ(b.e->scene->focusItem(), essai::acces(b.e.get())._items()[1]);
    // Duplicated at x 185 on A4: held inside the right edge, 3 mm lower, on top and chosen.
    b.cliquer(QStringLiteral("Dupliquer"));
    ASSERT_EQ(b.nombre_de_blocs(), 4);
    EXPECT_EQ(b.val(3, "x"), 185);
    EXPECT_EQ(b.val(3, "y"), 43);
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(3));
    // The bottom block duplicated stays inside the bottom edge.
    cliquer_la_ligne(b, 2);
    b.cliquer(QStringLiteral("Dupliquer"));
    EXPECT_EQ(b.val(4, "x"), 13);
    EXPECT_EQ(b.val(4, "y"), 290);

    // "Vers le dessus" on the top block changes nothing; "Vers le fond" swaps, the block chosen.
    const Json avant = b.e->modele;
    b.cliquer(QStringLiteral("Vers le dessus"));
    EXPECT_EQ(b.e->modele, avant);
    b.cliquer(QStringLiteral("Vers le fond"));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(3));
    EXPECT_EQ(b.bloc(3), avant["blocs"][4]);
    EXPECT_EQ(b.bloc(4), avant["blocs"][3]);
    cliquer_la_ligne(b, 0);
    b.cliquer(QStringLiteral("Vers le fond"));
    EXPECT_EQ(b.bloc(0), avant["blocs"][0]);

    // Removing the middle one chooses the one that followed; the last, the new last; the only
    // one, nothing, and the pane shows its hint.
    cliquer_la_ligne(b, 2);
    const Json suivant = b.bloc(3);
    b.cliquer(QStringLiteral("Retirer"));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(2));
    EXPECT_EQ(b.bloc(2), suivant);
    cliquer_la_ligne(b, 3);
    b.cliquer(QStringLiteral("Retirer"));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(2));
    b.cliquer(QStringLiteral("Retirer"));
    b.cliquer(QStringLiteral("Retirer"));
    EXPECT_EQ(b.nombre_de_blocs(), 1);
    b.cliquer(QStringLiteral("Retirer"));
    EXPECT_EQ(b.nombre_de_blocs(), 0);
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::nullopt);
    EXPECT_EQ(b.e->liste->currentRow(), -1);
    ASSERT_EQ(b.e->formulaire->rowCount(), 1);
    auto* indice = qobject_cast<QLabel*>(b.e->formulaire->itemAt(0, QFormLayout::SpanningRole)->widget());
    ASSERT_NE(indice, nullptr);
    EXPECT_EQ(indice->text(), QStringLiteral("Choisissez un bloc sur la page, ou ajoutez-en un."));
    // With nothing chosen the operations do nothing.
    b.cliquer(QStringLiteral("Dupliquer"));
    b.cliquer(QStringLiteral("Vers le dessus"));
    EXPECT_EQ(b.nombre_de_blocs(), 0);

    // A click on an empty part of the page clears the choice.
    b.cliquer(QStringLiteral("Cadre"));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    b.cliquer_mm(5, 5);
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::nullopt);
    EXPECT_EQ(b.e->liste->currentRow(), -1);
}

TEST(Blocs, plus_de_deux_cents) {
    Json blocs = Json::array();
    for (int k = 0; k < mise_en_page::MAX_BLOCS; ++k)
        blocs.push_back(cadre(5 + (k % 20) * 10, 5 + (k / 20) * 10, 5, 5));
    const Json ligne{
        {"nom", "Chargé"}, {"type_document", "certificat_scolarite"}, {"mise_en_page", gabarit("a4_portrait", blocs)}};
    Banc b(ligne);
    EXPECT_TRUE(b.e->bouton_enregistrer->isEnabled());
    b.cliquer(QStringLiteral("Cadre"));
    EXPECT_EQ(b.nombre_de_blocs(), 201);
    EXPECT_EQ(b.e->liste->count(), 201);
    EXPECT_EQ(b.e->verdict->text(), QStringLiteral("Plus de 200 blocs : simplifiez le modèle."));
    EXPECT_FALSE(b.e->bouton_enregistrer->isEnabled());
    QTest::keyClick(b.e->vue, Qt::Key_Delete);
    EXPECT_EQ(b.e->verdict->text(), QString());
    EXPECT_TRUE(b.e->bouton_enregistrer->isEnabled());
}

TEST(Clavier, tout_au_clavier_en_1024_sur_600) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    const Json ligne{
        {"nom", "Certificat"},
        {"type_document", "certificat_scolarite"},
        {"mise_en_page", gabarit("a4_portrait", Json::array({cadre(10, 10, 20, 20), cadre(60, 40, 25, 10)}))}};
    Banc b(ligne, {}, {}, {1024, 600});
    QTest::mouseClick(b.e->nom, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), b.e->nom);
    // Tab walks from the name to the list; Home there chooses the first block.
    const auto tabuler_jusqu_a = [&](QWidget* cible) {
        for (int k = 0; k < 40 && QApplication::focusWidget() != cible; ++k)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == cible;
    };
    ASSERT_TRUE(tabuler_jusqu_a(b.e->liste));
    QTest::keyClick(b.e->liste, Qt::Key_End);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(1));
    QTest::keyClick(b.e->liste, Qt::Key_Home);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));

    // Then the page: drawn with the theme's focus ring, and the arrows move the chosen block.
    const QImage sans = b.e->vue->grab().toImage();
    ASSERT_TRUE(tabuler_jusqu_a(b.e->vue));
    const QImage avec = b.e->vue->grab().toImage();
    const QColor accent(pose.theme().accent);
    EXPECT_EQ(avec.pixelColor(0, avec.height() / 2), accent);
    EXPECT_NE(sans.pixelColor(0, sans.height() / 2), accent);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(b.val(0, "x"), 15);
    EXPECT_EQ(b.val(1, "x"), 60);

    // Then the settings pane: the next stop after the page is the block's left position, written
    // in French; typing a decimal there moves the block.
    // The pane is drawn again after the nudge; its new boxes show once the events are delivered.
    ASSERT_TRUE(soutien::attendre(
        [&] {
            auto* x = b.e->reglages->findChild<QDoubleSpinBox*>(QStringLiteral("reglage_x"));
            return x && x->isVisible();
        },
        5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* gauche = qobject_cast<QDoubleSpinBox*>(QApplication::focusWidget());
    ASSERT_NE(gauche, nullptr);
    EXPECT_EQ(gauche->objectName(), QStringLiteral("reglage_x"));
    EXPECT_EQ(gauche->text(), QStringLiteral("15,0"));
    QTest::keyClick(gauche, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(gauche, QStringLiteral("12,5"));
    EXPECT_EQ(b.val(0, "x"), 12.5);
    EXPECT_EQ(gauche->text(), QStringLiteral("12,5"));
    // Every control of the pane, the list and the page is met with the keyboard, and each one
    // that takes the focus is brought into the window (the body scrolls to it).
    std::set<QWidget*> vus;
    for (int k = 0; k < 60; ++k) {
        QWidget* w = QApplication::focusWidget();
        vus.insert(w);
        const QRect ou(w->mapTo(b.e.get(), QPoint(0, 0)), w->size());
        if (w == b.e->vue) {
            EXPECT_TRUE(b.e->rect().intersects(ou));
        } else
            EXPECT_TRUE(b.e->rect().contains(ou)) << w->metaObject()->className();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{b.e->liste, b.e->vue, b.e->nom, b.bouton(QStringLiteral("Retirer")),
                                         b.bouton(QStringLiteral("Repartir du modèle livré"))})
        EXPECT_TRUE(vus.count(w));
    for (auto* boite : b.e->reglages->findChildren<QDoubleSpinBox*>())
        EXPECT_TRUE(vus.count(boite)) << boite->objectName().toStdString();
}
