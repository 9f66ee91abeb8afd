// CTest label: markdown
// The preview of a resource form's Markdown field, on the demo school's « Chapitres » form: what
// is typed is shown with its formulas drawn while « Aperçu » is on (inline on the middle of its
// line, a block formula a centred paragraph, an undrawable one written back between dollar
// signs, images typed by hand that name no formula left null), nothing more is drawn once it is
// off; without the renderer the text is shown as typed.
#include "soutien_markdown.h"

#include <gtest/gtest.h>

using namespace soutien_markdown;

namespace {

constexpr QChar OBJET(0xFFFC);  // where the document holds an image

// The pixels of an image that carry ink, and whether all of them are in `couleur`.
struct Encre {
    int pixels = 0;
    bool dans_la_couleur = true;
};

Encre encre_de(const QImage& image, QColor couleur) {
    Encre e;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            if (qAlpha(p) == 0) continue;
            ++e.pixels;
            e.dans_la_couleur = e.dans_la_couleur && qRgb(qRed(p), qGreen(p), qBlue(p)) == couleur.rgb();
        }
    return e;
}

}  // namespace

TEST(ChampMarkdown, UneFormuleTapeeEstDessineeSurLeMilieuDeSaLigne) {
    FormulaireChapitre f;
    ASSERT_NE(f.champ, nullptr) << f.arret;
    ASSERT_EQ(clavier(), f.champ->saisie);
    f.basculer();
    ASSERT_TRUE(f.champ->bouton_apercu->isChecked());
    ASSERT_TRUE(f.champ->apercu->isVisible());
    ASSERT_EQ(clavier(), f.champ->saisie);

    taper(QStringLiteral("Soit $x \\in \\mathbb{R}$."));
    markdown::ApercuMarkdown& apercu = *f.champ->apercu;
    ASSERT_EQ(apercu.formules.size(), 1u);
    EXPECT_EQ(apercu.formules[0].latex, QStringLiteral("x \\in \\mathbb{R}"));
    EXPECT_EQ(paragraphes_de(apercu), QStringList{QStringLiteral("Soit ") + OBJET + QStringLiteral(".")});
    const auto images = images_de(apercu);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].nom, QStringLiteral("formule:0"));
    EXPECT_EQ(images[0].format.verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_FALSE(images[0].alignement & Qt::AlignHCenter);
    // Drawn in the view's text colour, at the size of its text.
    ASSERT_FALSE(images[0].image.isNull());
    const Encre encre = encre_de(images[0].image, apercu.palette().color(QPalette::Text));
    EXPECT_GT(encre.pixels, 20);
    EXPECT_TRUE(encre.dans_la_couleur);
    const double taille = QFontInfo(apercu.document()->defaultFont()).pointSizeF();
    const auto attendu =
        dessin_formules::png(QStringLiteral("x \\in \\mathbb{R}"), apercu.palette().color(QPalette::Text).name(),
                             taille, 96.0 * apercu.devicePixelRatioF());
    ASSERT_TRUE(attendu);
    EXPECT_EQ(images[0].image.size(), QImage::fromData(*attendu, "PNG").size());

    // On its line: the line is at least as tall as the image and its middle is the image's.
    const QRectF ligne = apercu.document()->documentLayout()->blockBoundingRect(apercu.document()->begin());
    EXPECT_GE(ligne.height() + 0.5, images[0].image.height() / images[0].image.devicePixelRatio());
}

TEST(ChampMarkdown, ChaqueFormuleNApparaitQuUneFois) {
    FormulaireChapitre f;
    ASSERT_NE(f.champ, nullptr) << f.arret;
    f.basculer();
    const markdown::ApercuMarkdown& apercu = *f.champ->apercu;
    // LaTeX whose alternative text the Markdown reader cuts in pieces (escaped punctuation,
    // emphasis marks): still one image per formula, in its place.
    struct Cas {
        QString tape;
        QStringList paragraphes;
    };
    const std::vector<Cas> table = {
        {QStringLiteral("Soit $\\int_0^1 f(t)\\,dt$ ici"), {QStringLiteral("Soit ") + OBJET + QStringLiteral(" ici")}},
        {QStringLiteral("$\\{a\\} \\cup \\{b\\}$ et $a_1 * b_2 * c$"), {OBJET + QStringLiteral(" et ") + OBJET}},
        {QStringLiteral("A\n$$\\left| x \\right|\\,\\text{m}$$\nB"), {QStringLiteral("A"), OBJET, QStringLiteral("B")}},
    };
    for (const Cas& c : table) {
        effacer();
        taper(c.tape);
        EXPECT_EQ(paragraphes_de(apercu), c.paragraphes) << c.tape.toStdString();
        std::vector<QString> noms;
        for (const ImageMontree& i : images_de(apercu)) noms.push_back(i.nom);
        std::vector<QString> attendus;
        for (std::size_t i = 0; i < apercu.formules.size(); ++i)
            attendus.push_back(formules::PREFIXE + QString::number(static_cast<int>(i)));
        EXPECT_EQ(noms, attendus) << c.tape.toStdString();
    }
}

TEST(ChampMarkdown, UneFormuleEnBlocEstUnParagrapheCentre) {
    FormulaireChapitre f;
    ASSERT_NE(f.champ, nullptr) << f.arret;
    f.basculer();
    // The two ways of writing a block formula, between two lines of text, with or without blank
    // lines around it.
    for (const QString& texte : {QStringLiteral("Avant\n$$x$$\nApres"), QStringLiteral("Avant\n\n\\[x\\]\n\nApres")}) {
        effacer();
        taper(texte);
        const markdown::ApercuMarkdown& apercu = *f.champ->apercu;
        ASSERT_EQ(apercu.formules.size(), 1u) << texte.toStdString();
        EXPECT_TRUE(apercu.formules[0].bloc);
        EXPECT_EQ(paragraphes_de(apercu), (QStringList{QStringLiteral("Avant"), OBJET, QStringLiteral("Apres")}))
            << texte.toStdString();
        const auto images = images_de(apercu);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].bloc, 1);
        EXPECT_TRUE(images[0].alignement & Qt::AlignHCenter);
        EXPECT_EQ(images[0].format.verticalAlignment(), QTextCharFormat::AlignMiddle);
        EXPECT_FALSE(images[0].image.isNull());
        for (QTextBlock b : {apercu.document()->begin(), apercu.document()->lastBlock()})
            EXPECT_FALSE(b.blockFormat().alignment() & Qt::AlignHCenter) << b.text().toStdString();
    }
}

TEST(ChampMarkdown, CeQueLeDessinNeSaitPasRevientEcritEntreDollars) {
    FormulaireChapitre f;
    ASSERT_NE(f.champ, nullptr) << f.arret;
    f.basculer();
    const markdown::ApercuMarkdown& apercu = *f.champ->apercu;
    struct Cas {
        QString tape;
        QStringList paragraphes;
        std::vector<QString> images;
    };
    const QString cases = QStringLiteral("\\begin{cases} a & b \\end{cases}");
    const std::vector<Cas> table = {
        // Inline, between two drawn formulas: each keeps its place, written between "$".
        {QStringLiteral("$x$ et $") + cases + QStringLiteral("$ puis \\(y\\)"),
         {OBJET + QStringLiteral(" et $") + cases + QStringLiteral("$ puis ") + OBJET},
         {QStringLiteral("formule:0"), QStringLiteral("formule:2")}},
        // A block, written with brackets: back between "$$", its paragraph not centred.
        {QStringLiteral("Avant\n\\[") + cases + QStringLiteral("\\]\nApres"),
         {QStringLiteral("Avant"), QStringLiteral("$$") + cases + QStringLiteral("$$"), QStringLiteral("Apres")},
         {}},
    };
    for (const Cas& c : table) {
        effacer();
        taper(c.tape);
        EXPECT_EQ(paragraphes_de(apercu), c.paragraphes) << c.tape.toStdString();
        std::vector<QString> noms;
        for (const ImageMontree& i : images_de(apercu)) {
            noms.push_back(i.nom);
            EXPECT_FALSE(i.image.isNull()) << i.nom.toStdString();
        }
        EXPECT_EQ(noms, c.images) << c.tape.toStdString();
        for (QTextBlock b = apercu.document()->begin(); b.isValid(); b = b.next()) {
            EXPECT_FALSE(b.blockFormat().alignment() & Qt::AlignHCenter) << b.text().toStdString();
            // The written formula is plain text: no image, not bold, not code.
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().contains(QStringLiteral("cases"))) {
                    EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
                    EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Normal);
                    EXPECT_FALSE(it.fragment().charFormat().fontFixedPitch());
                }
        }
    }
}

TEST(ChampMarkdown, DesImagesTapeesQuiNeNommentAucuneFormuleRestentVides) {
    FormulaireChapitre f;
    ASSERT_NE(f.champ, nullptr) << f.arret;
    f.basculer();
    taper(QStringLiteral("$x$ et $y$ ![n](formule:9) ![m](formule:abc) ![o](formule:) ![p](formule:1)"));
    markdown::ApercuMarkdown& apercu = *f.champ->apercu;
    ASSERT_EQ(apercu.formules.size(), 2u);
    struct Attendu {
        QString nom;
        bool dessinee;
    };
    const std::vector<Attendu> attendus = {{QStringLiteral("formule:0"), true},  {QStringLiteral("formule:1"), true},
                                           {QStringLiteral("formule:9"), false}, {QStringLiteral("formule:abc"), false},
                                           {QStringLiteral("formule:"), false},  {QStringLiteral("formule:1"), true}};
    const auto images = images_de(apercu);
    ASSERT_EQ(images.size(), attendus.size());
    for (std::size_t i = 0; i < attendus.size(); ++i) {
        EXPECT_EQ(images[i].nom, attendus[i].nom) << i;
        EXPECT_EQ(images[i].image.isNull(), !attendus[i].dessinee) << i;
        // Left as typed: the alignment pass touches only the formulas of the list.
        EXPECT_EQ(images[i].format.verticalAlignment() == QTextCharFormat::AlignMiddle, i < 2 || i == 5) << i;
    }
    // Asked directly, the view answers the same; another kind of resource or another name gets
    // no value at all.
    for (const Attendu& a : attendus) {
        const QVariant v = apercu.loadResource(QTextDocument::ImageResource, QUrl(a.nom));
        ASSERT_TRUE(v.canConvert<QImage>()) << a.nom.toStdString();
        EXPECT_EQ(v.value<QImage>().isNull(), !a.dessinee) << a.nom.toStdString();
    }
    EXPECT_FALSE(apercu.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("formule:0"))).isValid());
    EXPECT_FALSE(apercu.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("image:0"))).isValid());
    EXPECT_FALSE(apercu.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("x.png"))).isValid());
}

TEST(ChampMarkdown, LAperceuEteintNeRedessinePlus) {
    FormulaireChapitre f;
    ASSERT_NE(f.champ, nullptr) << f.arret;
    const markdown::ApercuMarkdown& apercu = *f.champ->apercu;
    // Off: typing draws nothing.
    const std::size_t au_depart = dessin_formules::dessins_effectues();
    taper(QStringLiteral("Soit $a_{71}$"));
    EXPECT_EQ(dessin_formules::dessins_effectues(), au_depart);
    EXPECT_TRUE(apercu.formules.empty());
    // On: what was typed is drawn at once, and each new formula as it is typed.
    f.basculer();
    ASSERT_TRUE(apercu.isVisible());
    EXPECT_EQ(images_de(apercu).size(), 1u);
    const std::size_t allume = dessin_formules::dessins_effectues();
    EXPECT_GT(allume, au_depart);
    taper(QStringLiteral(" et $b_{72}$"));
    EXPECT_EQ(images_de(apercu).size(), 2u);
    EXPECT_GT(dessin_formules::dessins_effectues(), allume);
    // Off again: hidden, it keeps its last rendering and draws nothing more.
    f.basculer();
    ASSERT_FALSE(f.champ->bouton_apercu->isChecked());
    EXPECT_FALSE(apercu.isVisible());
    const std::size_t eteint = dessin_formules::dessins_effectues();
    const QStringList avant = paragraphes_de(apercu);
    taper(QStringLiteral(" puis $c_{73}$ et $$d_{74}$$"));
    EXPECT_EQ(dessin_formules::dessins_effectues(), eteint);
    EXPECT_EQ(paragraphes_de(apercu), avant);
    EXPECT_EQ(apercu.formules.size(), 2u);
}

TEST(ChampMarkdown, SansLeDessinLeTexteResteTelQuelTape) {
    markdown::poser_disponibilite([] { return false; });
    struct Remise {
        ~Remise() { markdown::poser_disponibilite({}); }
    } remise;
    FormulaireChapitre f;
    ASSERT_NE(f.champ, nullptr) << f.arret;
    f.basculer();
    const std::size_t avant = dessin_formules::dessins_effectues();
    taper(QStringLiteral("Soit $x$ et **gras**\n\n$$\\frac{a}{b}$$ ![i](formule:0)"));
    markdown::ApercuMarkdown& apercu = *f.champ->apercu;
    EXPECT_TRUE(apercu.formules.empty());
    EXPECT_EQ(paragraphes_de(apercu),
              (QStringList{QStringLiteral("Soit $x$ et gras"), QStringLiteral("$$\\frac{a}{b}$$ ") + OBJET}));
    const auto images = images_de(apercu);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].image.isNull());
    EXPECT_NE(images[0].format.verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant);
}
