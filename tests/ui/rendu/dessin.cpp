// CTest label: rendu
// The drawing of a sheet's blocks: the order of painting, plain texts, fields without a value, the
// QR symbol's place and size, the fitting of images, frames, lines, the grades table's columns and
// its last row, and the blocks that stop the drawing.
#include "enregistreur.h"
#include "ui/modeles/outils.h"

#include "rendu/rendu_modele.h"
#include "socle/erreurs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace essai_rendu;
using rendu_modele::Feuille;

namespace {

// The sheet recorded at `echelle` pixels per millimetre.
Trace tracer(const Feuille& f, double echelle = 4.0) {
    Enregistreur page(static_cast<int>(210 * echelle), static_cast<int>(297 * echelle), echelle);
    QPainter peintre(&page);
    rendu_modele::dessiner(peintre, f, echelle);
    peintre.end();
    return page.trace;
}

QString textes_de(const Trace& t) {
    QString tout;
    for (const TexteTrace& x : t.textes) tout += x.texte;
    return tout;
}

bool rouge(QColor c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; }

}  // namespace

TEST(Dessin, un_bloc_peint_par_dessus_le_precedent_et_les_textes_restent_des_textes) {
    const Json cadre = bloc("cadre", 10, 10, 60, 20, {{"fond", "#00FF00"}, {"couleur", "#00FF00"}});
    const Json texte = bloc("texte", 10, 10, 60, 20, {{"contenu", "MMMM"}, {"taille", 20}, {"couleur", "#FF0000"}});
    const QImage dessus = rendu_modele::image(feuille(Json::array({cadre, texte})));
    const QImage dessous = rendu_modele::image(feuille(Json::array({texte, cadre})));
    EXPECT_GT(nombre_de(dessus, rouge), 100);
    EXPECT_EQ(nombre_de(dessous, rouge), 0);
    EXPECT_EQ(dessous.pixelColor(60, 60), QColor(QStringLiteral("#00FF00")));

    // A value is printed as its characters, never read as markup; a field without a value prints
    // nothing; a text without `contenu` prints the default of completion.
    Feuille f = feuille(Json::array({bloc("texte", 10, 10, 60, 10, {{"contenu", "{eleve.prenom}"}}),
                                     bloc("texte", 10, 30, 60, 10, {{"contenu", "[{eleve.nom}]"}}),
                                     Json{{"type", "texte"}, {"x", 10}, {"y", 50}, {"l", 60}, {"h", 10}}}));
    f.valeurs.insert(QStringLiteral("eleve.prenom"), QStringLiteral("<b>"));
    const Trace t = tracer(f);
    ASSERT_EQ(t.textes.size(), 3u);
    EXPECT_EQ(t.textes[0].texte, QStringLiteral("<b>"));
    EXPECT_FALSE(t.textes[0].gras);
    EXPECT_EQ(t.textes[1].texte, QStringLiteral("[]"));
    EXPECT_EQ(t.textes[2].texte, QStringLiteral("Texte"));
    // The text starts at its box's top-left corner, in the block's colour.
    EXPECT_NEAR(t.textes[0].point.x(), 40, 0.5);
    EXPECT_EQ(t.textes[0].couleur, QColor(QStringLiteral("#1F2430")));
}

TEST(Dessin, le_qr_au_coin_de_sa_boite_sans_marge_et_rien_sans_valeur) {
    Feuille f = feuille(Json::array({bloc("qr", 10, 10, 30, 20, {{"contenu", "{eleve.nom}"}})}));
    f.valeurs.insert(QStringLiteral("eleve.nom"), QStringLiteral("HELLO"));
    const QImage i = rendu_modele::image(f);
    // 20 mm square at 4 px/mm, from (40, 40): the finder's corner module is dark, nothing lies right
    // of the symbol in the 10 mm left over.
    const QRect r = boite_des(i, fonce);
    EXPECT_EQ(r.left(), 40);
    EXPECT_EQ(r.top(), 40);
    EXPECT_NEAR(r.right() + 1, 120, 1);
    EXPECT_NEAR(r.bottom() + 1, 120, 1);
    EXPECT_TRUE(fonce(i.pixelColor(40, 40)));
    // One module is 80 / 13 px: the second module of the top row is light in a Micro QR's finder.
    EXPECT_TRUE(fonce(i.pixelColor(40 + 3, 40 + 3)));
    EXPECT_FALSE(fonce(i.pixelColor(40 + 9, 40 + 9)));

    f.valeurs.clear();
    const QImage vide = rendu_modele::image(f);
    EXPECT_EQ(nombre_de(vide, [](QColor c) { return !blanc(c); }), 0);
}

TEST(Dessin, une_image_ajustee_garde_ses_proportions_au_centre_de_sa_boite) {
    QImage photo(400, 200, QImage::Format_RGB32);
    photo.fill(Qt::red);
    struct Cas {
        bool ajuster;
        QRect attendu;
    };
    for (const Cas& c : {Cas{true, QRect(40, 80, 160, 80)}, Cas{false, QRect(40, 40, 160, 160)}}) {
        Feuille f =
            feuille(Json::array({bloc("image", 10, 10, 40, 40, {{"source", "photo"}, {"ajuster", c.ajuster}})}));
        f.images.insert(QStringLiteral("photo"), photo);
        const QRect r = boite_des(rendu_modele::image(f), rouge);
        EXPECT_EQ(r, c.attendu) << c.ajuster;
    }
    // A stored image is looked up as "fichier:<id>"; another key, or none, draws nothing.
    Feuille f = feuille(Json::array({bloc("image", 10, 10, 40, 40, {{"source", "fichier"}, {"fichier", "cachet"}}),
                                     bloc("image", 60, 10, 40, 40, {{"source", "logo"}})}));
    f.images.insert(QStringLiteral("fichier:cachet"), photo);
    f.images.insert(QStringLiteral("cachet"), photo);
    const Trace t = tracer(f);
    ASSERT_EQ(t.images.size(), 1u);
    EXPECT_EQ(t.images[0], QRectF(40, 80, 160, 80));
}

TEST(Dessin, cadres_et_lignes_tiennent_dans_leur_boite) {
    const Trace t = tracer(feuille(Json::array({
        bloc("cadre", 10, 10, 50, 20, {{"epaisseur", 1}}),
        bloc("ligne", 10, 40, 50, 0),
        bloc("ligne", 10, 50, 0.5, 30),
        bloc("ligne", 10, 90, 20, 20),
    })));
    ASSERT_EQ(t.rectangles.size(), 1u);
    EXPECT_EQ(t.rectangles[0].rect, QRectF(42, 42, 196, 76));
    EXPECT_DOUBLE_EQ(t.rectangles[0].epaisseur, 4.0);
    EXPECT_FALSE(t.rectangles[0].brosse.isValid());
    ASSERT_EQ(t.lignes.size(), 3u);
    EXPECT_EQ(t.lignes[0], QLineF(40, 160, 240, 160));
    EXPECT_EQ(t.lignes[1], QLineF(40, 200, 40, 320));
    EXPECT_EQ(t.lignes[2], QLineF(40, 360, 120, 360));
}

TEST(Dessin, le_tableau_des_notes_partage_sa_largeur_et_s_arrete_apres_la_rangee_qui_deborde) {
    const QColor GRILLE(QStringLiteral("#8A909C"));
    // The widths of the header's cells, in millimetres at 4 px/mm.
    const auto largeurs = [&](const Trace& t) {
        std::vector<double> l;
        const double haut = t.rectangles.empty() ? 0 : t.rectangles.front().rect.top();
        for (const RectangleTrace& r : t.rectangles)
            if (r.stylo == GRILLE && r.rect.top() == haut) l.push_back(r.rect.width() / 4);
        return l;
    };
    struct Cas {
        Json colonnes;
        std::vector<double> attendu;
    };
    for (const Cas& c : {
             Cas{Json::array({"matiere", "coefficient", "moyenne", "rang", "appreciation"}), {60, 20, 20, 20, 60}},
             Cas{Json::array({"points", "bareme"}), {180}},
             Cas{Json::array({"bareme", "note"}), {}},
         }) {
        const Json tableau = bloc("tableau_notes", 15, 20, 180, 100, {{"colonnes", c.colonnes}});
        const Trace t = tracer(feuille(Json::array({tableau})));
        const std::vector<double> l = largeurs(t);
        ASSERT_EQ(l.size(), c.attendu.size()) << c.colonnes.dump();
        for (size_t k = 0; k < l.size(); ++k) EXPECT_NEAR(l[k], c.attendu[k], 1e-9) << c.colonnes.dump();
        if (c.attendu.empty()) {
            EXPECT_TRUE(t.rectangles.empty() && t.textes.empty());
        }
    }

    // The row height, read from a table where everything fits, then a box of two rows and a half:
    // the header, the first row, and the second row that crosses the bottom edge are drawn.
    Feuille f =
        feuille(Json::array({bloc("tableau_notes", 15, 20, 180, 100, {{"colonnes", Json::array({"matiere"})}})}));
    for (int k = 1; k <= 12; ++k) f.notes.push_back(Json{{"matiere", "Matière " + std::to_string(k)}});
    const Trace tout = tracer(f);
    ASSERT_GE(tout.rectangles.size(), 3u);
    const double rangee = tout.rectangles[2].rect.top() - tout.rectangles[1].rect.top();
    ASSERT_GT(rangee, 0);
    f.mise_en_page["blocs"][0]["h"] = 2.5 * rangee / 4;
    const Trace coupe = tracer(f);
    EXPECT_EQ(textes_de(coupe), QStringLiteral("MatièreMatière 1Matière 2"));
    // The header is filled with the default colour when `entete_fond` is empty.
    f.mise_en_page["blocs"][0]["entete_fond"] = "";
    const Trace fond = tracer(f);
    EXPECT_TRUE(std::any_of(fond.rectangles.begin(), fond.rectangles.end(), [](const RectangleTrace& r) {
        return r.brosse == QColor(QStringLiteral("#E9EDF2")) && std::abs(r.rect.width() - 720) < 1e-9;
    }));
}

TEST(Dessin, un_bloc_illisible_arrete_le_dessin_un_genre_inconnu_est_passe) {
    const Json avant = bloc("texte", 10, 10, 60, 10, {{"contenu", "avant"}});
    const Json apres = bloc("texte", 10, 30, 60, 10, {{"contenu", "après"}});
    EXPECT_EQ(textes_de(tracer(feuille(Json::array({avant, Json{{"type", "tampon"}}, apres})))),
              QStringLiteral("avantaprès"));

    Json sans_x = apres;
    sans_x.erase("x");
    Json police = apres;
    police["police"] = "comic";
    Json alignement = apres;
    alignement["align"] = "milieu";
    Json taille = apres;
    taille["taille"] = "grand";
    for (const Json& fautif : {Json(42), sans_x, police, alignement, taille}) {
        Enregistreur page(840, 1188, 4);
        QPainter peintre(&page);
        EXPECT_THROW(rendu_modele::dessiner(peintre, feuille(Json::array({avant, fautif})), 4), ValeurRefusee)
            << fautif.dump();
        peintre.end();
        // What was painted before the faulty block stays.
        EXPECT_EQ(textes_de(page.trace), QStringLiteral("avant")) << fautif.dump();
    }
}
