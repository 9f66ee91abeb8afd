// CTest label: kit
// The card, the pictogram, the icon of a label and the tinted icons.
#include "enregistreur.h"
#include "soutien/impression.h"
#include "ui/kit/logo.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>

using kit_tests::Enregistreur;
using kit_tests::Trace;

namespace {

// Checks the kit's card, pictogram and icons at three levels: the layout items and margins they
// are built from, the drawing commands they send to a recording painter, and the pixels of the
// tinted glyphs. The tests that depend on colours or shadows apply a theme first, since it is held
// by the application and another test may have changed it. Widgets whose geometry or painting is
// examined are shown offscreen beforehand, so that their layouts have run.
QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Lays the widget out at the given size without a window appearing. The attribute has to be set
// before show(), and the geometry is meaningless until show() has activated the layout.
void montrer(QWidget& w, QSize taille) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(taille);
    w.show();
}

}  // namespace

TEST(Carte, SansTitreLeCorpsCommenceALaMargeDuHaut) {
    theme::appliquer(app(), "sombre");
    widgets::Carte carte;
    EXPECT_EQ(carte.objectName(), "Carte");
    auto* disposition = qobject_cast<QVBoxLayout*>(carte.layout());
    ASSERT_NE(disposition, nullptr);
    EXPECT_EQ(disposition->contentsMargins(), QMargins(20, 18, 20, 18));
    EXPECT_EQ(disposition->spacing(), 14);
    // Without a title the body is the sole item. An empty label kept in its place would add its
    // height and a 14-pixel gap above the content.
    ASSERT_EQ(disposition->count(), 1);
    EXPECT_EQ(disposition->itemAt(0)->layout(), carte.corps);
    EXPECT_EQ(carte.corps->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(carte.corps->spacing(), 12);
    EXPECT_TRUE(carte.findChildren<QLabel*>().isEmpty());
    auto* bloc = new QLabel("contenu");
    carte.ajouter(bloc);
    montrer(carte, QSize(300, 200));
    // Measured from the contents rectangle, so a border set by the style sheet does not shift the
    // expected positions.
    const QRect interieur = carte.contentsRect();
    EXPECT_EQ(bloc->geometry().topLeft(), interieur.topLeft() + QPoint(20, 18));
    // Both right() values name the last pixel column inside, so their difference is exactly the
    // 20-pixel margin.
    EXPECT_EQ(bloc->geometry().right(), interieur.right() - 20);
}

TEST(Carte, LeTitreEtLOmbreSelonLeMode) {
    theme::appliquer(app(), "sombre");
    widgets::Carte sombre("Cumul depuis janvier");
    auto* titre = sombre.findChild<QLabel*>();
    ASSERT_NE(titre, nullptr);
    EXPECT_EQ(titre->objectName(), "TitreCarte");
    EXPECT_EQ(titre->text(), "Cumul depuis janvier");
    EXPECT_FALSE(titre->wordWrap());
    EXPECT_EQ(sombre.layout()->itemAt(0)->widget(), titre);
    EXPECT_EQ(sombre.layout()->itemAt(1)->layout(), sombre.corps);
    // In the dark mode the card carries no effect at all, rather than an invisible shadow.
    EXPECT_EQ(sombre.graphicsEffect(), nullptr);
    auto* bloc = new QLabel("contenu");
    sombre.ajouter(bloc);
    montrer(sombre, QSize(300, 200));
    // QRect::bottom() is the last row inside the title, hence the + 1 before the 14 of spacing. A
    // title 20 pixels high starting at 18 ends on row 37, so the body starts at 38 + 14 = 52.
    EXPECT_EQ(bloc->y(), titre->geometry().bottom() + 1 + 14);

    theme::appliquer(app(), "clair");
    widgets::Carte claire("Cumul depuis janvier");
    auto* ombre = qobject_cast<QGraphicsDropShadowEffect*>(claire.graphicsEffect());
    // Fatal on purpose: the lines below dereference the pointer, which is null when there is no
    // effect or one of another kind.
    ASSERT_NE(ombre, nullptr);
    EXPECT_DOUBLE_EQ(ombre->blurRadius(), 14);
    EXPECT_EQ(ombre->offset(), QPointF(0, 2));
    EXPECT_EQ(ombre->color(), QColor(0, 0, 0, 18));
    // The shadow was decided when the card was built.
    theme::appliquer(app(), "sombre");
    EXPECT_NE(claire.graphicsEffect(), nullptr);
}

TEST(Carte, UneRangeeEstUneDispositionEnfantDuCorps) {
    widgets::Carte carte("Titre");
    auto* rangee = new QHBoxLayout();
    auto* a = new QPushButton("A");
    auto* b = new QPushButton("B");
    rangee->addWidget(a);
    rangee->addWidget(b);
    // The row and its buttons were created without a parent; once the row is added, the card owns
    // them.
    carte.ajouter_rangee(rangee);
    ASSERT_EQ(carte.corps->count(), 1);
    EXPECT_EQ(carte.corps->itemAt(0)->layout(), rangee);
    // A layout is not a widget, so the buttons become children of the card that holds the body,
    // not of the row.
    EXPECT_EQ(a->parentWidget(), &carte);
    EXPECT_EQ(b->parentWidget(), &carte);
}

TEST(Carte, LIconeDUnLibelle) {
    // Several labels fit two families, and the expected icon fixes which one wins: "Élèves
    // inscrits" goes to the enrolments and not to the pupils, "Coût des classes" to the costs and
    // not to the classes, "Moyenne de la classe" to the classes while "Moyenne générale" keeps the
    // journal. Accents count for "Eleves", which falls back to the default, but "Ecoles" is
    // accepted both ways. A rule added or moved must keep these priorities.
    const std::pair<const char*, const char*> cas[] = {
        {"Taux de réussite", "percent"},
        {"Taux de recouvrement", "percent"},
        {"Retard", "hourglass-split"},
        {"Impayés", "hourglass-split"},
        {"Résultat annuel", "graph-up-arrow"},
        {"Gain annuel", "graph-up-arrow"},
        {"Seuil de rentabilité", "graph-up-arrow"},
        {"Coût des classes", "arrow-up-right"},
        {"Salaires", "arrow-up-right"},
        {"Recettes", "arrow-down-left"},
        {"Produits", "arrow-down-left"},
        {"Encaissé", "cash-stack"},
        {"Payé", "cash-stack"},
        {"Attendu", "calendar-check"},
        {"Élèves inscrits", "person-check"},
        {"Inscriptions", "person-check"},
        {"Enseignants", "person-workspace"},
        {"Élèves", "mortarboard"},
        {"Effectif", "mortarboard"},
        {"Classes à ouvrir", "door-open"},
        {"Moyenne de la classe", "door-open"},
        {"Absences", "calendar-x"},
        {"Moyenne générale", "journal-text"},
        {"Orange", "journal-text"},
        {"Écoles", "buildings"},
        {"Ecoles", "buildings"},
        {"Eleves", "bar-chart"},
        {"Masse salariale", "bar-chart"},
        {"Net à payer — août", "bar-chart"},
        {"", "bar-chart"},
    };
    for (const auto& [libelle, icone] : cas) EXPECT_EQ(widgets::icone_du_libelle(libelle), icone) << libelle;
}

TEST(Pictogramme, LeTonGardeEtLaTuilePeinte) {
    const theme::Theme& t = theme::appliquer(app(), "sombre");
    // A tone outside the four known ones, an empty one and an omitted one all become "accent", so
    // the painting code can rely on a known tone.
    EXPECT_EQ(widgets::Pictogramme("wallet2", "neutre").ton, "accent");
    EXPECT_EQ(widgets::Pictogramme("wallet2", "info").ton, "accent");
    EXPECT_EQ(widgets::Pictogramme("wallet2", "").ton, "accent");
    EXPECT_EQ(widgets::Pictogramme("wallet2").ton, "accent");
    for (const char* ton : {"ok", "alerte", "erreur", "accent"})
        EXPECT_EQ(widgets::Pictogramme("wallet2", ton).ton, ton);

    QWidget page;
    auto* disposition = new QHBoxLayout(&page);
    auto* p = new widgets::Pictogramme("wallet2", "erreur", &page);
    // Asks the layout to stretch the tile across a page of 400 by 200; it must stay 32 by 32, so
    // its size does not depend on the size policy.
    p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    disposition->addWidget(p);
    montrer(page, QSize(400, 200));
    EXPECT_EQ(p->size(), QSize(32, 32));
    EXPECT_EQ(p->accessibleName(), "wallet2");
    EXPECT_EQ(p->nom, "wallet2");
    ASSERT_FALSE(p->image.isNull());
    EXPECT_EQ(p->image.size(), QSize(18, 18));

    Enregistreur e;
    // The empty flags leave out the window background and the children that render() draws by
    // default, so the recorder sees the widget's own painting alone.
    p->render(&e, QPoint(), QRegion(), {});
    const Trace* tuile = e.premiere(Trace::Forme);
    const Trace* glyphe = e.premiere(Trace::Image);
    // Both pointers are dereferenced below, and premiere() gives null when nothing of that kind
    // was drawn.
    ASSERT_TRUE(tuile && glyphe);
    EXPECT_EQ(tuile->cadre, QRectF(0, 0, 32, 32));
    EXPECT_EQ(tuile->brosse.color(), widgets::couleur(t.erreur_fond));
    // The corner's circle is centred on (8, 8). The point (0.5, 0.5) lies 7.5 × √2 = 10.6 away
    // from it, beyond the radius, so a rounded shape leaves it out where a plain rectangle would
    // hold it.
    EXPECT_FALSE(tuile->chemin.contains(QPointF(0.5, 0.5)));  // corners of radius 8
    // The 18-pixel glyph is centred in the 32-pixel tile: (32 - 18) / 2 = 7 on each side.
    EXPECT_EQ(glyphe->cadre, QRectF(7, 7, 18, 18));

    // The glyph is tinted in the tone's ink, its transparent parts left transparent.
    const QImage image = p->image.toImage();
    int encres = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Edge pixels are passed over: with partial alpha, the stored colour may come back
            // slightly rounded and differ from the ink.
            if (c.alpha() == 255) {
                ++encres;
                EXPECT_EQ(c.name().toUpper(), t.erreur);
            }
        }
    }
    // Without this count a blank image would pass, since the loop would have compared nothing.
    EXPECT_GT(encres, 20);
}

TEST(Pictogramme, SansFichierLaTuileSeule) {
    theme::appliquer(app(), "sombre");
    widgets::Pictogramme p("icone-qui-n-existe-pas", "ok");
    // An unknown name leaves a null image instead of failing, and the widget can still be built
    // and shown.
    EXPECT_TRUE(p.image.isNull());
    montrer(p, QSize(32, 32));
    Enregistreur e;
    p.render(&e, QPoint(), QRegion(), {});
    // The tile is still drawn, which keeps its place in a row, and no image command is sent for
    // the null glyph.
    EXPECT_NE(e.premiere(Trace::Forme), nullptr);
    EXPECT_EQ(e.premiere(Trace::Image), nullptr);
}

TEST(Icones, LesIconesNommeesSeChargentEtSeTeintent) {
    // Named by the menu tables, the catalogue and the kit.
    const QStringList noms = {"house",
                              "grid-3x3-gap",
                              "clock",
                              "calendar-week",
                              "journal-text",
                              "cash-coin",
                              "bell",
                              "person-circle",
                              "exclamation-triangle",
                              "bar-chart",
                              "mortarboard",
                              "people",
                              "compass",
                              "grid-1x2",
                              "cash-stack",
                              "sliders",
                              "buildings",
                              "person-workspace",
                              "calendar-x",
                              "layers",
                              "bank",
                              "speedometer2",
                              "door-open",
                              "arrow-left-right",
                              "calendar-range",
                              "calendar-check",
                              "person-plus",
                              "award",
                              "diagram-3",
                              "person-lines-fill",
                              "person-badge",
                              "eye",
                              "book",
                              "pencil-square",
                              "file-earmark-text",
                              "clipboard-check",
                              "list-ol",
                              "check2-square",
                              "journal-bookmark",
                              "list-check",
                              "easel",
                              "person-vcard",
                              "diagram-2",
                              "signpost-split",
                              "file-ruled",
                              "share",
                              "person-check",
                              "building",
                              "key",
                              "cart",
                              "box-seam",
                              "phone",
                              "graph-up-arrow",
                              "receipt",
                              "tags",
                              "arrow-repeat",
                              "book-half",
                              "piggy-bank",
                              "gear",
                              "bar-chart-steps",
                              "calculator",
                              "briefcase",
                              "palette",
                              "shield-lock",
                              "arrow-right-circle",
                              "person-gear",
                              "wallet2",
                              "percent",
                              "hourglass-split",
                              "arrow-up-right",
                              "arrow-down-left",
                              "bullseye",
                              "search"};
    for (const QString& nom : noms) {
        const QPixmap p = logo::icone(nom, "#FFFFFF", 16);
        EXPECT_FALSE(p.isNull()) << nom.toStdString();
    }
    // Nothing else is packaged.
    EXPECT_EQ(QDir(logo::ICONES).entryList({"*.svg"}, QDir::Files).size(), noms.size());

    const QPixmap maison = logo::icone("house", "#FF0000");
    // The size was left out of the call, so this fixes the default at 18 pixels.
    ASSERT_EQ(maison.size(), QSize(18, 18));
    const QImage image = maison.toImage();
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // a transparent corner
    bool partiel = false;
    int pleins = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A fully transparent pixel has no meaningful colour, so it is passed over.
            if (c.alpha() == 0) continue;
            // Pure red has no green or blue, and this must hold on the edges too: any trace would
            // mean that the file's original colour shows through.
            EXPECT_EQ(c.green(), 0);
            EXPECT_EQ(c.blue(), 0);
            if (c.alpha() == 255) {
                ++pleins;
                // Red is compared at full opacity alone, because converting a partly transparent
                // pixel may round it to slightly less than 255.
                EXPECT_EQ(c.red(), 255);
            } else {
                partiel = true;
            }
        }
    }
    EXPECT_GT(pleins, 0);
    // Tinting must keep the glyph's alpha; a fill that made each touched pixel opaque would lose
    // the smooth edges.
    EXPECT_TRUE(partiel);  // anti-aliased edges stay partly transparent
    EXPECT_TRUE(logo::icone("inconnue", "#FF0000").isNull());
    // A name that climbs out of the icon folder gives a null pixmap, just as an unknown one does.
    EXPECT_TRUE(logo::icone("../polices/IBMPlexSans-Regular", "#FF0000").isNull());
    const QIcon rail = logo::icone_rail("house", "#9A9CAB", "#E9E9ED");
    EXPECT_FALSE(rail.isNull());
    // The two states are asked for separately because isNull() would already be false with one
    // pixmap. QIcon would then reuse that pixmap for the missing state, and a checked entry of the
    // rail would look like an unchecked one.
    EXPECT_FALSE(rail.availableSizes(QIcon::Normal, QIcon::Off).isEmpty());
    EXPECT_FALSE(rail.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
}
