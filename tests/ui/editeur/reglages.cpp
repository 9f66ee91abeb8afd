// CTest label: editeur_modele
// The settings pane of each block kind: its rows in order, choosing a block without writing,
// one decimal written, French sizes, the field list, the colour buttons and "Aucune", the
// grades-table columns, the image rows; the pane and the footer from the keyboard at 1024 × 600.
#include "editeur.h"

#include "soutien/acces/editeur.h"
#include "soutien/theme_pose.h"
#include "ui/kit/modale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include <set>

using namespace essai_editeur;

namespace {

// The row labels of the pane, "" for an unlabelled row; a spanning label by its text, the row of
// check boxes by their texts joined with "|".
QStringList rangees(const EditeurModele& e) {
    // The list holds exactly one entry per form row, so index k in the result is also row k of the
    // form. The palette test relies on this when it goes back to the form for the field of a blank
    // entry.
    QStringList r;
    for (int k = 0; k < e.formulaire->rowCount(); ++k) {
        // A two-column row gives null for the spanning role, so this test separates full-width
        // rows from label and field rows.
        if (QLayoutItem* s = e.formulaire->itemAt(k, QFormLayout::SpanningRole)) {
            if (auto* l = qobject_cast<QLabel*>(s->widget())) {
                r << l->text();
                continue;
            }
            QStringList cases;
            for (auto* c : s->widget()->findChildren<QCheckBox*>()) cases << c->text();
            // findChildren looks only below the widget, so a spanning row that is itself a check
            // box has to be added separately.
            if (auto* c = qobject_cast<QCheckBox*>(s->widget())) cases << c->text();
            r << (cases.isEmpty() ? QString() : cases.join(QLatin1Char('|')));
            continue;
        }
        QLayoutItem* l = e.formulaire->itemAt(k, QFormLayout::LabelRole);
        auto* etiquette = l ? qobject_cast<QLabel*>(l->widget()) : nullptr;
        r << (etiquette ? etiquette->text() : QString());
    }
    return r;
}

// Json::array keeps the single block as a list of one. The default type suits the text, image and
// frame-free cases here; tests that need a report card build their own model.
Json un_bloc(Json bloc, const char* type = "certificat_scolarite") {
    return Json{
        {"nom", "Essai"}, {"type_document", type}, {"mise_en_page", gabarit("a4_portrait", Json::array({bloc}))}};
}

// A line of the block list clicked; the pane's new rows show on the next turn of the event loop.
void cliquer_la_ligne(const Banc& b, int r) {
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates, so both must go together. The line has to be scrolled into view for the click
    // to land on it.
    QTest::mouseClick(b.e->liste->viewport(), Qt::LeftButton, {},
                      b.e->liste->visualItemRect(b.e->liste->item(r)).center());
    EXPECT_TRUE(soutien::attendre(
        [&] {
            // The box is looked up again on each try, because the pane's rows are replaced and a
            // pointer kept from before the click could belong to the old ones.
            auto* x = b.e->reglages->findChild<QDoubleSpinBox*>(QStringLiteral("reglage_x"));
            return x && x->isVisible();
        },
        5000));
}

// A check box clicked on its box (a wide one is not hit in the middle of its empty part).
void cocher(QCheckBox* c) {
    // A fatal assertion leaves only this helper: a misspelt box name is reported here without a
    // null dereference, and the calling test carries on.
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
}

// Finds a setting by object name and widget type, null when either does not match. Call it again
// after a change that renews the pane rather than keeping the pointer.
template <class W> W* reglage(const Banc& b, const QString& nom) { return b.e->reglages->findChild<W*>(nom); }

}  // namespace

TEST(Reglages, rangees_de_chaque_genre_dans_l_ordre) {
    Banc b(un_bloc(mise_en_page::nouveau_bloc(QStringLiteral("texte"), 10, 10, 80, 20)));
    // Nothing chosen: the hint alone.
    EXPECT_EQ(rangees(*b.e), QStringList{QStringLiteral("Choisissez un bloc sur la page, ou ajoutez-en un.")});
    cliquer_la_ligne(b, 0);
    // Checked first and fatally, so that a click that missed its line is reported as such and not
    // as a long difference between row lists.
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    // Title, four geometry rows, then the rows of the kind. The empty string is the row without a
    // label, and the three style boxes share one spanning row, hence a single joined entry.
    EXPECT_EQ(rangees(*b.e),
              (QStringList{QStringLiteral("<b>Texte</b>"), QStringLiteral("Gauche (mm)"), QStringLiteral("Haut (mm)"),
                           QStringLiteral("Largeur (mm)"), QStringLiteral("Hauteur (mm)"), QStringLiteral("Contenu"),
                           QString(), QStringLiteral("Taille (pt)"), QStringLiteral("Police"),
                           QStringLiteral("Alignement"), QStringLiteral("Gras|Italique|Souligné"),
                           QStringLiteral("Interligne"), QStringLiteral("Couleur")}));
    EXPECT_GE(reglage<QPlainTextEdit>(b, QStringLiteral("reglage_contenu"))->minimumHeight(), 110);

    // The other kinds, added from the palette of a report card.
    Banc n(Json{{"nom", "B"}, {"type_document", "bulletin"}, {"mise_en_page", gabarit("a4_portrait", Json::array())}});
    // Every kind in the table below starts with these four rows, so each case lists only what
    // follows them.
    const QStringList geometrie{QStringLiteral("Gauche (mm)"), QStringLiteral("Haut (mm)"),
                                QStringLiteral("Largeur (mm)"), QStringLiteral("Hauteur (mm)")};
    // One palette button and the rows expected after the geometry. The button's text doubles as
    // the pane's title: "Cadre" must give "<b>Cadre</b>".
    struct Cas {
        const char* bouton;
        QStringList suite;
    };
    const Cas cas[] = {
        {"Ligne", {QStringLiteral("Épaisseur (mm)"), QStringLiteral("Couleur")}},
        {"Cadre",
         {QStringLiteral("Épaisseur (mm)"), QStringLiteral("Couleur"), QStringLiteral("Fond"),
          QStringLiteral("Coins arrondis (mm)")}},
        {"QR code", {QStringLiteral("Contenu"), QString(), QStringLiteral("Couleur")}},
        {"Image", {QStringLiteral("Source"), QStringLiteral("Garder les proportions")}},
        {"Tableau des notes",
         {QStringLiteral("Taille (pt)"), QStringLiteral("Colonnes"), QStringLiteral("Enseignant"),
          QStringLiteral("Coef."), QStringLiteral("Moyenne"), QStringLiteral("Points"), QStringLiteral("Rang"),
          QStringLiteral("Moy. classe"), QStringLiteral("Appréciation"), QStringLiteral("Couleur"),
          QStringLiteral("Fond de l'en-tête")}},
    };
    // The blocks pile up in the same model and the pane follows the newest one. The order of the
    // cases matters: the grades table comes last, and the range checks after the loop read its
    // pane.
    for (const Cas& c : cas) {
        n.cliquer(QString::fromUtf8(c.bouton));
        QStringList attendu{QStringLiteral("<b>") + QString::fromUtf8(c.bouton) + QStringLiteral("</b>")};
        attendu << geometrie << c.suite;
        // Not const, since blank entries are filled in below from the field column. A blank row
        // whose field is not a check box stays blank, which is what the QR code case expects.
        QStringList vu = rangees(*n.e);
        // The unlabelled column boxes read as their own text.
        for (int k = 0; k < vu.size(); ++k)
            if (vu[k].isEmpty())
                if (QLayoutItem* f = n.e->formulaire->itemAt(k, QFormLayout::FieldRole))
                    if (auto* boite = qobject_cast<QCheckBox*>(f->widget())) vu[k] = boite->text();
        EXPECT_EQ(vu, attendu) << c.bouton;
    }
    // The grades table's font size box and a text's: 5 to 14, 4 to 72; a thickness from 0.1.
    auto* taille = reglage<QDoubleSpinBox>(n, QStringLiteral("reglage_taille"));
    // Reads the grades table's box only because that block was the last one added; the next click
    // on the palette changes the pane.
    EXPECT_EQ(taille->minimum(), 5);
    EXPECT_EQ(taille->maximum(), 14);
    n.cliquer(QStringLiteral("Ligne"));
    EXPECT_EQ(reglage<QDoubleSpinBox>(n, QStringLiteral("reglage_epaisseur"))->minimum(), 0.1);
}

TEST(Reglages, choisir_n_ecrit_rien_et_une_decimale_en_francais) {
    // Two decimals and a value outside its box stay as stored when nothing is changed.
    Json texte =
        mise_en_page::nouveau_bloc(QStringLiteral("texte"), 10.25, 10, 80, 20, {{"taille", 90.0}, {"interligne", 1.3}});
    Banc b(un_bloc(texte));
    // A deep copy taken before the click, so the comparison after it covers every key of the
    // block.
    const Json avant = b.bloc(0);
    cliquer_la_ligne(b, 0);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    // Filling the boxes changes their values, as 90 does not fit the size box. If that were taken
    // for an edit, the stored size would drop to 72 merely by choosing the block.
    EXPECT_EQ(b.bloc(0), avant);
    // The box shows its upper limit, with the French comma, while the block still holds 90.
    EXPECT_EQ(reglage<QDoubleSpinBox>(b, QStringLiteral("reglage_taille"))->text(), QStringLiteral("72,0"));

    // Steps of the boxes write one decimal, never the floating-point sum.
    auto* interligne = reglage<QDoubleSpinBox>(b, QStringLiteral("reglage_interligne"));
    interligne->setFocus();
    QTest::keyClick(interligne, Qt::Key_Up);
    // The comparison is exact: in doubles 1.3 + 0.1 gives 1.4000000000000001, which is not equal
    // to 1.4, so an unrounded sum would fail here.
    EXPECT_EQ(valeurs::champ(b.bloc(0), "interligne"), Json(1.4));
    QTest::keyClick(interligne, Qt::Key_Up);
    EXPECT_EQ(valeurs::champ(b.bloc(0), "interligne"), Json(1.5));
    EXPECT_EQ(interligne->text(), QStringLiteral("1,5"));
    auto* largeur = reglage<QDoubleSpinBox>(b, QStringLiteral("reglage_l"));
    // Selecting everything first makes the typed text replace the old width instead of being
    // inserted into it. The comma is the decimal sign the French box accepts.
    QTest::keyClick(largeur, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(largeur, QStringLiteral("12,3"));
    EXPECT_EQ(valeurs::champ(b.bloc(0), "l"), Json(12.3));
    // Writing the value to the block must not reformat the text under the user's cursor.
    EXPECT_EQ(largeur->text(), QStringLiteral("12,3"));
    // The other rows were not touched.
    EXPECT_EQ(valeurs::champ(b.bloc(0), "taille"), Json(90.0));
    // Three edits have gone into this block by now, yet 10.25 keeps its second decimal: an edit
    // writes its own key and does not copy the other boxes back.
    EXPECT_EQ(valeurs::champ(b.bloc(0), "x"), Json(10.25));

    // A list, a check box: one key each.
    auto* align = reglage<QComboBox>(b, QStringLiteral("reglage_align"));
    align->setFocus();
    // On a closed list, Down moves to the next entry and chooses it at once, with no popup to
    // handle.
    QTest::keyClick(align, Qt::Key_Down);
    EXPECT_EQ(valeurs::champ(b.bloc(0), "align"), Json("centre"));
    cocher(reglage<QCheckBox>(b, QStringLiteral("reglage_italique")));
    EXPECT_EQ(valeurs::champ(b.bloc(0), "italique"), Json(true));
}

TEST(Reglages, champ_insere_au_curseur) {
    Banc b(un_bloc(mise_en_page::nouveau_bloc(QStringLiteral("texte"), 10, 10, 80, 20, {{"contenu", "Signé : "}})));
    cliquer_la_ligne(b, 0);
    auto* zone = reglage<QPlainTextEdit>(b, QStringLiteral("reglage_contenu"));
    auto* champs = reglage<QComboBox>(b, QStringLiteral("reglage_champs"));
    ASSERT_TRUE(zone && champs);
    // The count includes entry 0, the resting position the list returns to, so the fields
    // themselves start at index 1.
    EXPECT_EQ(champs->count(), 37);
    EXPECT_EQ(champs->itemText(1), QStringLiteral("Nom de l'établissement  {ecole.nom}"));
    QTest::mouseClick(zone->viewport(), Qt::LeftButton);
    // The click leaves the cursor wherever it hit the text; Ctrl+End moves it to the end, so the
    // field must land after "Signé : ".
    QTest::keyClick(zone, Qt::Key_End, Qt::ControlModifier);
    // The focus leaves the text before the field is chosen, so the insertion has to use the cursor
    // the text area kept.
    champs->setFocus();
    QTest::keyClick(champs, Qt::Key_Down);
    EXPECT_EQ(valeurs::champ(b.bloc(0), "contenu"), Json("Signé : {ecole.nom}"));
    // Back at rest, the same field can be chosen again. The second Down below depends on it: from
    // index 1 it would reach the next field instead of {ecole.nom}.
    EXPECT_EQ(champs->currentIndex(), 0);
    // A selection is replaced.
    QTest::mouseClick(zone->viewport(), Qt::LeftButton);
    QTest::keyClick(zone, Qt::Key_A, Qt::ControlModifier);
    champs->setFocus();
    QTest::keyClick(champs, Qt::Key_Down);
    EXPECT_EQ(valeurs::champ(b.bloc(0), "contenu"), Json("{ecole.nom}"));
}

TEST(Reglages, couleurs_aucune_et_colonnes) {
    // The frame starts with a background so that "Aucune" has something to clear.
    Json cadre_ = mise_en_page::nouveau_bloc(QStringLiteral("cadre"), 10, 10, 80, 20, {{"fond", "#FFEEDD"}});
    Json notes = mise_en_page::nouveau_bloc(QStringLiteral("tableau_notes"), 10, 50, 180, 100);
    Banc b(Json{{"nom", "B"},
                {"type_document", "bulletin"},
                {"mise_en_page", gabarit("a4_portrait", Json::array({cadre_, notes}))}});
    std::vector<QColor> departs;
    // For the life of this object the colour choice is answered by the lambda, so no modal dialog
    // opens to block the test.
    modale::GuichetTemporaire guichet(
        modale::Guichet{.choisir_couleur = [&](QWidget*, const QString&, const QColor& initiale) {
            departs.push_back(initiale);
            return QColor(0xa1, 0xb2, 0xc3);
        }});
    cliquer_la_ligne(b, 0);
    auto* couleur = reglage<QPushButton>(b, QStringLiteral("reglage_couleur"));
    ASSERT_NE(couleur, nullptr);
    EXPECT_EQ(couleur->text(), QStringLiteral("#1F2430"));
    EXPECT_EQ(couleur->styleSheet(), QStringLiteral("background:#1F2430;"));
    QTest::mouseClick(couleur, Qt::LeftButton);
    EXPECT_EQ(valeurs::champ(b.bloc(0), "couleur"), Json("#A1B2C3"));
    // The button is searched for by name on each try, since the pointer held before the click may
    // no longer be the one in the pane.
    ASSERT_TRUE(soutien::attendre(
        [&] {
            auto* c = reglage<QPushButton>(b, QStringLiteral("reglage_couleur"));
            return c && c->text() == QLatin1String("#A1B2C3");
        },
        5000));
    EXPECT_EQ(reglage<QPushButton>(b, QStringLiteral("reglage_couleur"))->styleSheet(),
              QStringLiteral("background:#A1B2C3;"));
    // "Aucune" empties the background; the dialog then starts from the default ink.
    QTest::mouseClick(reglage<QPushButton>(b, QStringLiteral("reglage_fond_aucune")), Qt::LeftButton);
    // The key stays in the block with an empty string as its value, the stored form of "no
    // background".
    EXPECT_EQ(valeurs::champ(b.bloc(0), "fond"), Json(""));
    ASSERT_TRUE(soutien::attendre(
        [&] {
            auto* f = reglage<QPushButton>(b, QStringLiteral("reglage_fond"));
            return f && f->text() == QLatin1String("Aucune") && f->styleSheet().isEmpty();
        },
        5000));
    QTest::mouseClick(reglage<QPushButton>(b, QStringLiteral("reglage_fond")), Qt::LeftButton);
    // Two calls, one for the ink and one for the background: "Aucune" asks for no colour. The size
    // is asserted before the elements are read.
    ASSERT_EQ(departs.size(), 2u);
    EXPECT_EQ(departs[0], QColor(0x1F, 0x24, 0x30));
    // The ink is #A1B2C3 by now, so this start is the fixed default and neither the block's
    // current ink nor the last colour chosen.
    EXPECT_EQ(departs[1], QColor(0x1F, 0x24, 0x30));

    // The grades table: "Fond de l'en-tête" without "Aucune"; ticking sorts, unticking keeps.
    cliquer_la_ligne(b, 1);
    EXPECT_EQ(reglage<QPushButton>(b, QStringLiteral("reglage_entete_fond_aucune")), nullptr);
    // Reads the block anew on each call, so it shows the effect of the latest click; no columns
    // gives an empty string.
    const auto colonnes = [&] {
        QStringList l;
        for (const Json& c : valeurs::champ(b.bloc(1), "colonnes")) l << QString::fromStdString(c.get<std::string>());
        return l.join(QLatin1Char(','));
    };
    cocher(reglage<QCheckBox>(b, QStringLiteral("colonne_points")));
    // Points goes between moyenne and rang, its place in the column order, and not at the end
    // where a plain append would put it.
    EXPECT_EQ(colonnes(), QStringLiteral("matiere,coefficient,moyenne,points,rang,appreciation"));
    cocher(reglage<QCheckBox>(b, QStringLiteral("colonne_coefficient")));
    EXPECT_EQ(colonnes(), QStringLiteral("matiere,moyenne,points,rang,appreciation"));
    // These are the five columns left after the two clicks above, so unticking them empties the
    // list.
    for (const char* c : {"matiere", "moyenne", "points", "rang", "appreciation"})
        cocher(reglage<QCheckBox>(b, QStringLiteral("colonne_") + QLatin1String(c)));
    EXPECT_EQ(colonnes(), QString());
    // An empty column list is allowed in the block while editing, but it blocks saving, and the
    // verdict gives the reason.
    EXPECT_FALSE(b.e->bouton_enregistrer->isEnabled());
    EXPECT_TRUE(b.e->verdict->text().contains(QStringLiteral(" : colonnes inconnues ou absentes.")));
}

TEST(Reglages, images_du_modele_dans_la_liste) {
    // The source says a file is used but no file is named, so the model starts out incomplete.
    Json image = mise_en_page::nouveau_bloc(QStringLiteral("image"), 10, 10, 30, 30, {{"source", "fichier"}});
    Json ligne = un_bloc(image);
    ligne["id"] = "m-1";
    // Built directly to pass the image list, as pairs of identifier and name. The first image has
    // an empty name to exercise the fallback label.
    auto e = std::make_unique<EditeurModele>(
        ligne, Paires{}, QString(), QMap<QString, QPixmap>{},
        Paires{{QStringLiteral("0123456789abcdef"), QString()}, {QStringLiteral("i2"), QStringLiteral("tampon")}},
        nullptr);
    e->show();
    QTest::mouseClick(e->liste->viewport(), Qt::LeftButton, {}, e->liste->visualItemRect(e->liste->item(0)).center());
    auto* liste = e->reglages->findChild<QComboBox*>(QStringLiteral("reglage_fichier"));
    ASSERT_NE(liste, nullptr);
    // The prompt plus the two images.
    EXPECT_EQ(liste->count(), 3);
    EXPECT_EQ(liste->itemText(0), QStringLiteral("Choisir une image du modèle…"));
    // Without a name, the first eight characters of the identifier are shown: 0123456789abcdef
    // gives 01234567.
    EXPECT_EQ(liste->itemText(1), QStringLiteral("01234567"));
    EXPECT_EQ(liste->itemText(2), QStringLiteral("tampon"));
    EXPECT_TRUE(e->verdict->text().contains(QStringLiteral(" : choisissez l'image.")));
    liste->setFocus();
    QTest::keyClick(liste, Qt::Key_End);
    // End reaches the last entry, shown as "tampon", but the block stores its identifier "i2" and
    // not the label.
    EXPECT_EQ(valeurs::champ(e->modele["blocs"][0], "fichier"), Json("i2"));
    // Naming the image was the one thing lacking, so saving becomes possible.
    EXPECT_TRUE(e->bouton_enregistrer->isEnabled());
}

TEST(Reglages, panneau_et_pied_au_clavier_en_1024x600) {
    // Set before the editor is built and kept to the end, as the ring colour checked below is read
    // from this theme.
    soutien::ThemePose pose(QStringLiteral("clair"));
    Banc b(un_bloc(mise_en_page::nouveau_bloc(QStringLiteral("texte"), 10, 10, 80, 20)), {}, {}, {1024, 600});
    cliquer_la_ligne(b, 0);
    // The pane's new rows show on the next turn of the event loop.
    ASSERT_TRUE(soutien::attendre(
        [&] {
            auto* c = reglage<QPushButton>(b, QStringLiteral("reglage_couleur"));
            return c && c->isVisible();
        },
        5000));
    // The widgets that received the focus. Only addresses are kept, which stays valid because
    // moving by Tab does not renew the pane.
    std::set<QWidget*> vus;
    b.e->vue->setFocus();
    // More steps than there are stops, so the walk may go round again; the set ignores repeats.
    for (int k = 0; k < 120; ++k) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        vus.insert(w);
        // The widget's rectangle in the editor's coordinates, so it can be compared with the
        // editor's own rectangle.
        const QRect ou(w->mapTo(b.e.get(), QPoint(0, 0)), w->size());
        // The page and the block list are taller than the window: they are brought into it.
        if (w == b.e->vue || w == b.e->liste) {
            EXPECT_TRUE(b.e->rect().intersects(ou));
        } else {
            // Full containment is required: a setting below the visible part of the pane must be
            // scrolled into view when Tab reaches it.
            EXPECT_TRUE(b.e->rect().contains(ou))
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " " << ou.x() << ","
                << ou.y() << " " << ou.width() << "x" << ou.height();
        }
        // A widget that kept Tab for itself, as a text area can, would hold the focus here, and
        // the stops after it would be reported below as never reached.
        QTest::keyClick(w, Qt::Key_Tab);
    }
    for (QWidget* w : b.e->reglages->findChildren<QWidget*>())
        // A box's own line edit is reached through its box.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(b.e.get()) &&
            !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
            // The walk is compared with what the pane offers: each visible widget that accepts Tab
            // must have been visited.
            EXPECT_TRUE(vus.count(w)) << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    // The colour button, painted in its colour, still wears the theme's focus ring when reached.
    auto* couleur = reglage<QPushButton>(b, QStringLiteral("reglage_couleur"));
    ASSERT_NE(couleur, nullptr);
    ASSERT_TRUE(vus.count(couleur));
    // The picture without the ring needs the focus to be on another widget after the walk.
    const QImage sans = couleur->grab().toImage();
    // Stops as soon as the button has the focus; the limit ends the loop if it is never reached,
    // and the next assertion reports it.
    for (int k = 0; k < 90 && QApplication::focusWidget() != couleur; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), couleur);
    const QImage avec = couleur->grab().toImage();
    // The pixel on the left edge at mid-height lies on the ring, away from the text and the
    // rounded corners.
    EXPECT_EQ(avec.pixelColor(0, avec.height() / 2), QColor(pose.theme().texte));
    // The same pixel must differ without the focus; otherwise an ordinary border in that colour
    // would pass for the ring.
    EXPECT_NE(sans.pixelColor(0, sans.height() / 2), QColor(pose.theme().texte));
    // The footer buttons are outside the pane, so the check on its children does not cover them.
    for (const char* texte : {"Aperçu PDF", "Fermer", "Enregistrer", "Importer…", "Exporter…"})
        EXPECT_TRUE(vus.count(b.bouton(QString::fromUtf8(texte)))) << texte;
}
