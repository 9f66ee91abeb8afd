// CTest label: editeur_modele
// The document type, the page format, the return to the delivered template and the number boxes
// of the settings pane.
#include "editeur.h"
#include "soutien/acces/editeur.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>

using namespace essai_editeur;

namespace {

// Entries are found by the code stored in their data, so neither their label nor their order
// matters; an unknown code gives -1.
int rang_de(const QComboBox* choix, const char* code) { return choix->findData(QString::fromLatin1(code)); }

}  // namespace

TEST(TypeFormat, carte_scolaire_sur_un_nouveau_certificat) {
    const Paires ecoles = {{QStringLiteral("e1"), QStringLiteral("A")}, {QStringLiteral("e2"), QStringLiteral("B")}};
    Banc b(nullptr, ecoles, QStringLiteral("e1"));
    b.cliquer(QStringLiteral("Cadre"));
    const QTransform zoom = b.e->vue->transform();
    b.prendre(b.e->choix_type, rang_de(b.e->choix_type, "carte"));
    // Renamed after its new type, the delivered card on the card format, nothing chosen.
    EXPECT_EQ(b.e->type_document, QStringLiteral("carte"));
    EXPECT_EQ(b.e->nom->text(), QStringLiteral("Carte scolaire"));
    // The whole model is compared, so nothing the click on Cadre may have put into it can survive.
    // The expected side goes through normaliser because the editor keeps its model in that form.
    EXPECT_EQ(b.e->modele, mise_en_page::normaliser(mise_en_page::defaut(QStringLiteral("carte"))));
    EXPECT_EQ(b.e->choix_format->currentData().toString(), QStringLiteral("carte"));
    // A millimetre is 3 scene units and a margin of 20 runs round the page: (296.8 - 40) / 3 =
    // 85.6 mm wide, (202 - 40) / 3 = 54 mm high.
    EXPECT_EQ(b.e->scene->sceneRect(), QRectF(-20, -20, 296.8, 202));
    // The background holds two pixels per scene unit, in whole pixels: 256.8 x 2 = 513.6 becomes
    // 514, and 162 x 2 = 324.
    EXPECT_EQ(b.e->fond->pixmap().size(), QSize(514, 324));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::nullopt);
    EXPECT_EQ(b.e->liste->count(), b.nombre_de_blocs());
    // A change of type keeps the zoom.
    EXPECT_EQ(b.e->vue->transform(), zoom);

    // A name the person typed stays through a change of type.
    b.nommer(QStringLiteral("Bulletin du premier trimestre"));
    b.prendre(b.e->choix_type, rang_de(b.e->choix_type, "bulletin"));
    EXPECT_EQ(b.e->nom->text(), QStringLiteral("Bulletin du premier trimestre"));
    EXPECT_EQ(b.e->modele, mise_en_page::normaliser(mise_en_page::defaut(QStringLiteral("bulletin"))));
    EXPECT_TRUE(b.e->bouton_notes->isEnabled());
    EXPECT_EQ(b.e->choix_format->currentData().toString(), QStringLiteral("a4_portrait"));
}

TEST(TypeFormat, repartir_du_modele_livre) {
    // The row has an A5 landscape page, is inactive and belongs to e2 while the bench opens with
    // e1, so the checks can tell kept values from reset ones.
    const Json ligne{{"id", "m-4"},
                     {"nom", "Attestation 2026"},
                     {"type_document", "attestation_reussite"},
                     {"ecole", "e2"},
                     {"est_actif", false},
                     {"mise_en_page", gabarit("a5_paysage", Json::array({cadre(10, 10, 30, 20)}))}};
    const Paires ecoles = {{QStringLiteral("e1"), QStringLiteral("A")}, {QStringLiteral("e2"), QStringLiteral("B")}};
    Banc b(ligne, ecoles, QStringLiteral("e1"));
    // The frame spans 10 to 40 mm across and 10 to 30 mm down, so this click lands in it. Without
    // a block chosen first, finding none chosen after the button would prove nothing.
    b.cliquer_mm(20, 20);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    b.cliquer(QStringLiteral("Repartir du modèle livré"));
    EXPECT_EQ(b.e->modele, mise_en_page::normaliser(mise_en_page::defaut(QStringLiteral("attestation_reussite"))));
    EXPECT_EQ(b.e->choix_format->currentData().toString(), QStringLiteral("a4_portrait"));
    EXPECT_EQ(b.e->scene->sceneRect(), QRectF(-20, -20, 670, 931));
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::nullopt);
    // Only the layout is replaced: name, school, active state, identifier and type are still those
    // of the row.
    EXPECT_EQ(b.e->nom->text(), QStringLiteral("Attestation 2026"));
    EXPECT_EQ(b.e->choix_ecole->currentData().toString(), QStringLiteral("e2"));
    EXPECT_FALSE(b.e->actif->isChecked());
    EXPECT_EQ(b.e->identifiant, QStringLiteral("m-4"));
    EXPECT_EQ(b.e->type_document, QStringLiteral("attestation_reussite"));
}

TEST(TypeFormat, a4_vers_la_carte_garde_les_blocs) {
    // The first frame ends at 40, 30 mm and fits both pages; the second ends at 150, 240 mm,
    // inside A4 but outside the 85.6 x 54 mm card.
    const Json ligne{
        {"nom", "Certificat"},
        {"type_document", "certificat_scolarite"},
        {"mise_en_page", gabarit("a4_portrait", Json::array({cadre(10, 10, 30, 20), cadre(100, 200, 50, 40)}))}};
    Banc b(ligne);
    // This is a copy, so it still holds the old blocks if the change of format touches those of
    // the model.
    const Json blocs = b.e->modele["blocs"];
    b.cliquer_mm(20, 20);
    ASSERT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    const double avant = b.e->vue->transform().m11();
    b.prendre(b.e->choix_format, rang_de(b.e->choix_format, "carte"));
    // Blocks neither moved nor scaled; the one that no longer fits is reported; the chosen stays
    // chosen and the whole card is fitted in the view.
    EXPECT_EQ(b.e->modele["blocs"], blocs);
    EXPECT_EQ(b.e->modele["page"]["format"], "carte");
    EXPECT_EQ(essai::acces(b.e.get())._choisi(), std::optional<int>(0));
    EXPECT_TRUE(essai::acces(b.e.get())._items()[0]->isSelected());
    EXPECT_TRUE(b.e->verdict->text().contains(QStringLiteral(" : sort de la page (")));
    EXPECT_FALSE(b.e->bouton_enregistrer->isEnabled());
    EXPECT_EQ(b.e->scene->sceneRect(), QRectF(-20, -20, 296.8, 202));
    // Between two fitted views the scale grows by at least the ratio of the widths, 670 / 296.8,
    // about 2.26; a view that kept its zoom would fail here.
    EXPECT_GT(b.e->vue->transform().m11(), avant * 2);
    const QRectF vu = b.e->vue->mapToScene(b.e->vue->viewport()->rect()).boundingRect();
    // One scene unit of slack absorbs the rounding of the viewport to whole pixels.
    EXPECT_TRUE(vu.adjusted(-1, -1, 1, 1).contains(b.e->scene->sceneRect()));
}

TEST(TypeFormat, boites_de_nombres) {
    const Json ligne{{"nom", "Certificat"},
                     {"type_document", "certificat_scolarite"},
                     {"mise_en_page", gabarit("a4_portrait", Json::array({cadre(12.5, 10, 30, 20)}))}};
    Banc b(ligne);
    b.cliquer_mm(20, 20);
    struct Cas {
        const char* cle;
        double maximum;
        const char* texte;
    };
    // The bounds are the sides of the A4 page, 210 mm for x and l, 297 mm for y and h; they do not
    // shrink with the block's own size. The expected texts use the decimal comma.
    const Cas cas[] = {{"x", 210, "12,5"}, {"y", 297, "10,0"}, {"l", 210, "30,0"}, {"h", 297, "20,0"}};
    for (const Cas& c : cas) {
        auto* boite = b.e->reglages->findChild<QDoubleSpinBox*>(QStringLiteral("reglage_") + QLatin1String(c.cle));
        ASSERT_NE(boite, nullptr) << c.cle;
        EXPECT_EQ(boite->minimum(), 0);
        EXPECT_EQ(boite->maximum(), c.maximum);
        EXPECT_EQ(boite->singleStep(), 0.5);
        EXPECT_EQ(boite->decimals(), 1);
        EXPECT_EQ(boite->text(), QString::fromUtf8(c.texte));
    }
    // Each step writes into the block at once, unsnapped by the grid, and the page is redrawn.
    auto* gauche = b.e->reglages->findChild<QDoubleSpinBox*>(QStringLiteral("reglage_x"));
    const QImage avant = b.e->fond->pixmap().toImage();
    QTest::mouseClick(gauche, Qt::LeftButton);
    QTest::keyClick(gauche, Qt::Key_Up);
    // One step of 0.5 takes 12.5 to 13, and the item follows without a reload: 13 mm x 3 units =
    // 39.
    EXPECT_EQ(b.val(0, "x"), 13);
    EXPECT_EQ(essai::acces(b.e.get())._items()[0]->pos().x(), 39);
    EXPECT_NE(b.e->fond->pixmap().toImage(), avant);
    // Selecting all makes the typed text replace the old value. No Enter follows, so the model
    // must be written while typing, and 7.3 shows that typed values need not be multiples of the
    // step.
    QTest::keyClick(gauche, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(gauche, QStringLiteral("7,3"));
    EXPECT_EQ(b.val(0, "x"), 7.3);
    EXPECT_EQ(gauche->text(), QStringLiteral("7,3"));
    // Beyond the page's width the box stops at its bound.
    QTest::keyClick(gauche, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(gauche, QStringLiteral("250"));
    // Only the bound is checked, not an exact value, because a spin box can refuse the digit that
    // would pass its maximum and keep what was typed before.
    EXPECT_LE(b.val(0, "x"), 210);
}
