// CTest label: carte_ecran
// The map canvas's state: its first view, the pin's reframing, the highlight, the framing, the
// memory cache, and the tile supply against a local tile server (failed tiles, a hidden canvas,
// the offline state, an undecodable cached file).
#include "soutien/acces/kit.h"
#include "tuiles_servies.h"

#include <QSignalSpy>

#include <QTest>
#include <chrono>
#include <thread>

using carte::CleTuile;
using carte::Toile;
using essai_carte::TuilesServies;

namespace {

const double LAT = 12.6392, LON = -8.0029;

carte::Point point(const char* id, double lat, double lon) {
    return carte::Point{.identifiant = QLatin1String(id), .lat = lat, .lon = lon};
}

// Paints a shown canvas now (the tile supply runs during the paint).
void peindre(Toile& toile) {
    toile.repaint();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(EtatDeLaToile, une_toile_neuve) {
    Toile t(std::nullopt, false, true);
    EXPECT_EQ(t.fond, carte::FONDS.front());
    EXPECT_EQ(t.vue, (carte::Vue{carte::DEFAUT.first, carte::DEFAUT.second, carte::ZOOM_PAYS, 400, 300}));
    EXPECT_FALSE(t.epingle);
    EXPECT_FALSE(t.rayon_m);
    EXPECT_TRUE(t.enceintes.empty() && t.points.empty() && t.trajets.empty() && t.eclaire.isEmpty());
    EXPECT_EQ(t.cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(Toile(std::nullopt, true, true).cursor().shape(), Qt::CrossCursor);
}

TEST(EtatDeLaToile, l_epingle_recadree_et_le_rayon) {
    struct Cas {
        int avant;
        int apres;
    };
    for (const Cas c : {Cas{12, 17}, Cas{18, 18}, Cas{17, 17}}) {
        Toile t(std::nullopt, true, true);
        t.centrer(0, 0, c.avant);
        t.poser_epingle(LAT, LON, true);
        EXPECT_EQ(t.vue.zoom, c.apres) << c.avant;
        EXPECT_DOUBLE_EQ(t.vue.lat, LAT);
        EXPECT_DOUBLE_EQ(t.vue.lon, LON);
        // One coordinate missing: no pin, and the view stays.
        const carte::Vue vue = t.vue;
        t.poser_epingle(std::nullopt, LON + 1, true);
        EXPECT_FALSE(t.epingle);
        EXPECT_EQ(t.vue, vue);
    }
    Toile t(std::nullopt, true, true);
    for (const std::optional<int> sans : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-5)}) {
        t.poser_rayon(80);
        t.poser_rayon(sans);
        EXPECT_FALSE(t.rayon_m);
    }
    t.poser_rayon(150);
    EXPECT_EQ(t.rayon_m, 150);
}

TEST(EtatDeLaToile, eclairer_centre_le_premier_point_de_l_identifiant) {
    Toile t(std::nullopt, false, true);
    t.poser_points({point("a", 10, 1), point("b", 11, 2), point("b", 12, 3)}, {}, false);
    t.centrer(0, 0, 9);
    t.eclairer(QStringLiteral("b"));
    EXPECT_EQ(t.eclaire, QStringLiteral("b"));
    EXPECT_EQ(t.vue, (carte::Vue{11, 2, 16, 400, 300}));
    t.centrer(0, 0, 18);
    t.eclairer(QStringLiteral("b"));
    EXPECT_EQ(t.vue.zoom, 18);
    const carte::Vue vue = t.vue;
    t.eclairer(QStringLiteral("personne"));
    EXPECT_EQ(t.eclaire, QStringLiteral("personne"));
    EXPECT_EQ(t.vue, vue);
}

TEST(EtatDeLaToile, le_cadrage) {
    Toile t(std::nullopt, false, true);
    // Nothing to show, or no framing asked: the view stays.
    const carte::Vue depart = t.vue;
    t.poser_points({}, {});
    EXPECT_EQ(t.vue, depart);
    t.poser_points({point("a", LAT, LON)}, {}, false);
    EXPECT_EQ(t.vue, depart);
    // One place alone shows at the schoolyard zoom.
    t.poser_points({point("a", LAT, LON)});
    EXPECT_EQ(t.vue, (carte::Vue{LAT, LON, 17, 400, 300}));
    // Two places about three kilometres apart and an enclosure: their mean, at the deepest zoom
    // where all lie 40 pixels inside the frame.
    t.poser_enceintes({carte::Enceinte{LAT, LON + 0.01, 150, QStringLiteral("A")}});
    t.poser_points({point("a", LAT, LON), point("b", LAT + 0.027, LON)});
    EXPECT_DOUBLE_EQ(t.vue.lat, LAT + 0.009);
    EXPECT_DOUBLE_EQ(t.vue.lon, LON + 0.01 / 3);
    const int z = t.vue.zoom;
    EXPECT_LT(z, 17);
    for (int zoom : {z, z + 1}) {
        const carte::Vue essai = t.vue.centree(t.vue.lat, t.vue.lon, zoom);
        const auto [x, y] = essai.pixel(LAT + 0.027, LON);
        const bool dedans = x >= 40 && x <= 360 && y >= 40 && y <= 260;
        EXPECT_EQ(dedans, zoom == z) << zoom;
    }
    // Too narrow a frame never fits: zoom 1.
    t.vue = t.vue.redimensionnee(60, 300);
    t.cadrer();
    EXPECT_EQ(t.vue.zoom, 1);
}

TEST(EtatDeLaToile, le_cache_en_memoire_garde_401_tuiles_puis_en_laisse_302) {
    TuilesServies tuiles;
    Toile t(tuiles.racine(), false, false);
    for (int i = 0; i < 402; ++i) ASSERT_TRUE(tuiles.poser(12, i, 7));
    for (int i = 0; i < 401; ++i) ASSERT_TRUE(essai::acces(t)._pixmap(12, i, 7));
    EXPECT_EQ(t.tuiles_en_memoire(), 401);
    // Found in memory: not moved in the order.
    ASSERT_TRUE(essai::acces(t)._pixmap(12, 0, 7));
    ASSERT_TRUE(essai::acces(t)._pixmap(12, 401, 7));
    EXPECT_EQ(t.tuiles_en_memoire(), 302);
    EXPECT_FALSE(t.en_memoire({QStringLiteral("plan"), 12, 0, 7}));
    EXPECT_FALSE(t.en_memoire({QStringLiteral("plan"), 12, 99, 7}));
    EXPECT_TRUE(t.en_memoire({QStringLiteral("plan"), 12, 100, 7}));
    EXPECT_EQ(tuiles.demandes(), 0u);
}

TEST(OffreDeTuiles, une_tuile_en_cours_est_demandee_une_fois_et_une_tuile_en_echec_jamais_plus) {
    TuilesServies tuiles;
    Toile t(tuiles.racine(), false, true);
    t.centrer(LAT, LON, 12);
    const carte::Source refusee = essai_carte::sources_de(t).front();
    tuiles.refusees.insert(TuilesServies::chemin(refusee.z, refusee.x, refusee.y));
    tuiles.delai_ms = 100;
    t.resize(400, 300);
    t.show();
    for (int i = 0; i < 5; ++i) peindre(t);
    const CleTuile cle{QStringLiteral("plan"), refusee.z, refusee.x, refusee.y};
    ASSERT_TRUE(soutien::attendre([&] { return t.est_manquante(cle) && t.demandes_en_cours() == 0; }, 20000));
    EXPECT_EQ(tuiles.demandes(refusee.z, refusee.x, refusee.y), 1u);
    // Every other tile came, each asked once.
    for (const carte::Source& s : essai_carte::sources_de(t)) EXPECT_EQ(tuiles.demandes(s.z, s.x, s.y), 1u);
    t.hide();
    t.show();
    peindre(t);
    QTest::qWait(300);
    EXPECT_EQ(tuiles.demandes(refusee.z, refusee.x, refusee.y), 1u);
    EXPECT_EQ(t.demandes_en_cours(), 0);
}

TEST(OffreDeTuiles, une_toile_cachee_oublie_ses_demandes_et_n_en_fait_pas) {
    TuilesServies tuiles;
    tuiles.delai_ms = 400;
    Toile t(tuiles.racine(), false, true);
    t.centrer(LAT, LON, 13);
    t.resize(400, 300);
    // Hidden: nothing is asked.
    for (const carte::Source& s : essai_carte::sources_de(t)) EXPECT_FALSE(essai::acces(t)._pixmap(s.z, s.x, s.y));
    EXPECT_EQ(t.demandes_en_cours(), 0);
    t.show();
    peindre(t);
    const int en_cours = t.demandes_en_cours();
    EXPECT_EQ(en_cours, static_cast<int>(essai_carte::sources_de(t).size()));
    t.hide();
    EXPECT_EQ(t.demandes_en_cours(), 0);
    EXPECT_LT(tuiles.demandes(), static_cast<size_t>(en_cours));
    // Shown again: the tiles not yet on disk are asked again, and all come.
    tuiles.delai_ms = 0;
    t.show();
    peindre(t);
    EXPECT_GT(t.demandes_en_cours(), 0);
    ASSERT_TRUE(soutien::attendre(
        [&] {
            peindre(t);
            return t.tuiles_en_memoire() == en_cours;
        },
        20000));
}

TEST(OffreDeTuiles, hors_ligne_indisponible_seulement_sans_tuile_connue) {
    for (const bool une_connue : {false, true}) {
        TuilesServies tuiles(false);
        Toile t(tuiles.racine(), true, true);
        t.centrer(LAT, LON, 14);
        t.resize(400, 300);
        const carte::Source premiere = essai_carte::sources_de(t).front();
        if (une_connue) {
            ASSERT_TRUE(tuiles.poser(premiere.z, premiere.x, premiere.y));
        }
        QSignalSpy indisponible(&t, &Toile::indisponible);
        t.show();
        peindre(t);
        ASSERT_TRUE(soutien::attendre([&] { return t.hors_ligne; }, 20000)) << une_connue;
        QCoreApplication::processEvents();
        EXPECT_EQ(indisponible.count(), une_connue ? 0 : 1) << une_connue;
        EXPECT_EQ(t.demandes_en_cours(), 0);
        // Offline: nothing more is asked, even after a move.
        t.centrer(LAT + 1, LON, 14);
        peindre(t);
        EXPECT_EQ(t.demandes_en_cours(), 0);
    }
}

TEST(OffreDeTuiles, deux_chargeurs_sans_reseau_disent_indisponible_une_fois) {
    TuilesServies tuiles(false);
    Toile t(tuiles.racine(), true, true);
    t.centrer(LAT, LON, 14);
    t.resize(400, 300);
    QSignalSpy indisponible(&t, &Toile::indisponible);
    t.show();
    QCoreApplication::processEvents();
    // The first loader fails and ends before the window thread hears of it; a move meanwhile
    // hands the new tiles to a second loader, which fails too.
    t.repaint();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    t.centrer(LAT + 1, LON, 15);
    t.repaint();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(soutien::attendre([&] { return t.hors_ligne; }, 20000));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The form hears it once: it is one loss of the network.
    EXPECT_EQ(indisponible.count(), 1);
}

TEST(OffreDeTuiles, un_fichier_illisible_est_retire_et_redemande_une_seule_fois) {
    TuilesServies tuiles;
    Toile t(tuiles.racine(), false, true);
    t.centrer(LAT, LON, 15);
    t.resize(400, 300);
    const carte::Source s = essai_carte::sources_de(t).front();
    for (const carte::Source& autre : essai_carte::sources_de(t)) ASSERT_TRUE(tuiles.poser(autre.z, autre.x, autre.y));
    ASSERT_TRUE(essai_carte::ecrire(tuiles.fichier(s.z, s.x, s.y), "<html>portail captif</html>"));
    t.show();
    peindre(t);
    const CleTuile cle{QStringLiteral("plan"), s.z, s.x, s.y};
    ASSERT_TRUE(soutien::attendre(
        [&] {
            peindre(t);
            return t.en_memoire(cle);
        },
        20000));
    for (int i = 0; i < 5; ++i) peindre(t);
    QTest::qWait(200);
    EXPECT_EQ(tuiles.demandes(s.z, s.x, s.y), 1u);
    EXPECT_EQ(tuiles.demandes(), 1u);
}

TEST(OffreDeTuiles, un_second_fichier_illisible_fait_echouer_la_tuile) {
    TuilesServies tuiles;
    Toile t(tuiles.racine(), false, true);
    t.centrer(LAT, LON, 15);
    t.resize(400, 300);
    const carte::Source s = essai_carte::sources_de(t).front();
    for (const carte::Source& autre : essai_carte::sources_de(t)) ASSERT_TRUE(tuiles.poser(autre.z, autre.x, autre.y));
    const QString fichier = tuiles.fichier(s.z, s.x, s.y);
    ASSERT_TRUE(essai_carte::ecrire(fichier, "pas une image"));
    t.show();
    // The tile supplied once, the window thread's events left alone: the damaged file goes and the
    // tile is asked; the loader lays the new file down, and before its answer reaches the canvas
    // the file is damaged again.
    EXPECT_FALSE(essai::acces(t)._pixmap(s.z, s.x, s.y));
    EXPECT_EQ(t.demandes_en_cours(), 1);
    const auto ecrite = [&] { return tuiles.demandes(s.z, s.x, s.y) == 1 && QFileInfo::exists(fichier); };
    for (int i = 0; i < 2000 && !ecrite(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(ecrite());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(essai_carte::ecrire(fichier, "toujours pas"));
    const CleTuile cle{QStringLiteral("plan"), s.z, s.x, s.y};
    ASSERT_TRUE(soutien::attendre(
        [&] {
            peindre(t);
            return t.est_manquante(cle);
        },
        20000));
    for (int i = 0; i < 5; ++i) peindre(t);
    QTest::qWait(200);
    EXPECT_EQ(tuiles.demandes(s.z, s.x, s.y), 1u);
    EXPECT_FALSE(t.en_memoire(cle));
}

TEST(OffreDeTuiles, une_cle_laissee_sans_reponse_est_redemandee_une_fois_au_chargeur_suivant) {
    TuilesServies tuiles;
    // Loaders that do not know the satellite map end at its first key without answering it.
    std::vector<carte::Fond> sans_satellite;
    for (const carte::Fond& f : Toile::services())
        if (f.code != QLatin1String("satellite")) sans_satellite.push_back(f);
    Toile::services() = sans_satellite;
    Toile t(tuiles.racine(), false, true);
    t.poser_fond(*carte::fond_de(QStringLiteral("satellite")));
    t.centrer(LAT, LON, 10);
    t.resize(400, 300);
    t.show();
    peindre(t);
    ASSERT_GT(t.demandes_en_cours(), 0);
    const carte::Source s = essai_carte::sources_de(t).front();
    const CleTuile cle{QStringLiteral("satellite"), s.z, s.x, s.y};
    // Asked once more of a new loader, silent again: failed, and nothing stays pending.
    ASSERT_TRUE(soutien::attendre(
        [&] {
            peindre(t);
            return t.demandes_en_cours() == 0 && t.est_manquante(cle);
        },
        20000));
    for (const carte::Source& autre : essai_carte::sources_de(t))
        EXPECT_TRUE(t.est_manquante({QStringLiteral("satellite"), autre.z, autre.x, autre.y}));
    peindre(t);
    EXPECT_EQ(t.demandes_en_cours(), 0);
}
