// CTest label: rendu
// The two outputs of a sheet: the image (size, resolution, white background) and the PDF (a page
// per sheet at its own format, read back with QtPdf; the refusals), and a text that keeps its
// physical size on every surface.
#include "ui/modeles/outils.h"

#include "rendu/rendu_modele.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

#include <cmath>

using namespace essai_rendu;
using rendu_modele::Feuille;

namespace {

Feuille livree(const char* type) {
    return Feuille{mise_en_page::defaut(QString::fromLatin1(type)), QString::fromLatin1(type)};
}

}  // namespace

TEST(Sorties, l_image_a_la_taille_de_la_page_a_l_echelle_sur_fond_blanc) {
    Feuille carte = livree("carte");
    const QImage i = rendu_modele::image(carte);
    EXPECT_EQ(i.size(), QSize(342, 216));
    EXPECT_EQ(i.dotsPerMeterX(), 4000);
    EXPECT_EQ(i.dotsPerMeterY(), 4000);
    // The card's band is painted; below its last line (50 mm) nothing paints.
    EXPECT_EQ(i.pixelColor(1, 1), QColor(QStringLiteral("#405C72")));
    EXPECT_EQ(nombre_de(i.copy(0, 201, 342, 15), [](QColor c) { return !blanc(c); }), 0);

    struct Cas {
        const char* format;
        double echelle;
        QSize attendu;
    };
    for (const Cas& c : {Cas{"a4_portrait", 0.25, QSize(52, 74)}, Cas{"a4_paysage", 6, QSize(1782, 1260)},
                         Cas{"carte", 0.001, QSize(1, 1)}}) {
        const QImage vide = rendu_modele::image(feuille(Json::array(), c.format), c.echelle);
        EXPECT_EQ(vide.size(), c.attendu) << c.format;
        EXPECT_EQ(nombre_de(vide, [](QColor x) { return !blanc(x); }), 0) << c.format;
    }
    const mise_en_page::Dimensions d = rendu_modele::dimensions(carte);
    EXPECT_EQ(d.largeur, 85.6);
    EXPECT_EQ(d.hauteur, 54.0);
    carte.mise_en_page["page"]["format"] = "a3";
    EXPECT_THROW(rendu_modele::image(carte), ValeurRefusee);
}

TEST(Sorties, le_pdf_a_une_page_par_feuille_a_son_format) {
    soutien::DossierTemporaire dossier;
    const QString chemin = QDir(dossier.chemin()).filePath(QStringLiteral("feuilles.pdf"));
    EXPECT_EQ(rendu_modele::pdf(chemin, {livree("carte"), livree("bulletin")}), chemin);
    QPdfDocument lu;
    ASSERT_EQ(lu.load(chemin), QPdfDocument::Error::None);
    ASSERT_EQ(lu.pageCount(), 2);
    EXPECT_EQ(lu.pagePointSize(0).toSize(), QSize(243, 153));
    EXPECT_EQ(lu.pagePointSize(1).toSize(), QSize(595, 842));
    EXPECT_EQ(lu.metaData(QPdfDocument::MetaDataField::Creator).toString(), QStringLiteral("Mirevo"));
    lu.close();

    const QString absent = QDir(dossier.chemin()).filePath(QStringLiteral("aucune.pdf"));
    try {
        rendu_modele::pdf(absent, {});
        ADD_FAILURE() << "une liste vide est imprimée";
    } catch (const ValeurRefusee& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Aucune feuille à imprimer."));
    }
    EXPECT_FALSE(QFileInfo::exists(absent));

    // A folder that does not exist: the file cannot be opened, and the failure names it.
    const QString impossible = QDir(dossier.chemin()).filePath(QStringLiteral("absent/carte.pdf"));
    try {
        rendu_modele::pdf(impossible, {livree("carte")});
        ADD_FAILURE() << "un chemin impossible est rendu comme écrit";
    } catch (const Erreur& e) {
        EXPECT_TRUE(e.message().contains(impossible)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(impossible));
}

TEST(Sorties, un_texte_garde_sa_taille_sur_chaque_surface) {
    // An 11-point line 10 mm from the page's left edge, measured in millimetres on images at 4
    // and 6 px/mm and on the PDF's page rendered at 8 px/mm.
    const Json ligne = bloc("texte", 10, 20, 190, 20, {{"contenu", std::string(30, 'M')}, {"couleur", "#000000"}});
    const Feuille f = feuille(Json::array({ligne}));
    const auto mesure = [](const QImage& i, double echelle) {
        const QRect r = boite_des(i, fonce);
        return QRectF(r.left() / echelle, r.top() / echelle, r.width() / echelle, r.height() / echelle);
    };
    const QRectF a4 = mesure(rendu_modele::image(f, 4), 4);
    const QRectF a6 = mesure(rendu_modele::image(f, 6), 6);
    soutien::DossierTemporaire dossier;
    const QString chemin = QDir(dossier.chemin()).filePath(QStringLiteral("texte.pdf"));
    rendu_modele::pdf(chemin, {f});
    QPdfDocument lu;
    ASSERT_EQ(lu.load(chemin), QPdfDocument::Error::None);
    const QImage page = lu.render(0, QSize(210 * 8, 297 * 8));
    const QRectF pdf = mesure(page.convertToFormat(QImage::Format_ARGB32), 8);
    // Thirty capitals M of 11 points: about 99.7 mm of ink (a whole number of pixels per point
    // size would make it 3 % wider or narrower, depending on the scale).
    EXPECT_NEAR(a4.width(), 99.7, 1.0);
    for (const QRectF& autre : {a6, pdf}) {
        EXPECT_NEAR(autre.width(), a4.width(), 0.6);
        EXPECT_NEAR(autre.height(), a4.height(), 0.5);
        EXPECT_NEAR(autre.left(), 10, 0.5);
    }
    EXPECT_NEAR(a4.left(), 10, 0.5);
}
