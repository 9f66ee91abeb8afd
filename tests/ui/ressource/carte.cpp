// CTest label: apercu
// Enclosures of schools and check-in points of lessons, then the lessons map of the resource
// screen: the school of a row (its own, its class's, the one viewed), one enclosure per school in
// the order of the rows, tones against the right radius, the "Carte" button, a click on a point.
// The lessons' list opened from the palette of a workspace over its mirror, its school taken in
// the workspace's chooser, searched and sorted as a person does.
#include "apercu_banc.h"
#include "ui/series/ouvert.h"

#include "api/client.h"
#include "regles/terrain/enceintes.h"
#include "soutien/acces/kit.h"
#include "soutien/acces/ressource.h"
#include "soutien/selecteur_clavier.h"
#include "stockage/geo.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using essai_apercu::Banc;
using essai_apercu::BancOuvert;
using essai_apercu::chercher;

namespace {

Json ligne(const char* texte) { return Json::parse(texte); }

// A point `metres` north of (lat, lon), on the haversine sphere.
double au_nord(double lat, double metres) {
    return lat + metres / (geo::RAYON_TERRE_M * 3.14159265358979323846 / 180.0);
}

const double LAT_A = 12.6392, LON_A = -8.0029;
const double LAT_B = 12.5655, LON_B = -7.9750;

// A left press and release on the map's canvas, as the mouse gives them.
void cliquer(QWidget* w, QPoint ou) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons tenus = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(ou), w->mapToGlobal(QPointF(ou)), Qt::LeftButton, tenus, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

}  // namespace

TEST(Enceintes, l_enceinte_d_une_ecole) {
    struct Cas {
        const char* ecole;
        bool attendue;
        long long rayon;
        const char* nom;
    };
    for (const Cas& c :
         {Cas{R"({"latitude": 12.6, "longitude": -8, "rayon_presence_m": 0, "nom": "A"})", true, 100, "A"},
          Cas{R"({"latitude": "12.6", "longitude": "-8", "nom": "A"})", true, 100, "A"},
          Cas{R"({"latitude": 12.6, "longitude": -8, "rayon_presence_m": null})", true, 100, ""},
          Cas{R"({"latitude": 12.6, "longitude": -8, "rayon_presence_m": 150})", true, 150, ""},
          Cas{R"({"latitude": 12.6, "longitude": -8, "rayon_presence_m": 150.7})", true, 150, ""},
          Cas{R"({"latitude": 0, "longitude": 0, "rayon_presence_m": 40})", true, 40, ""},
          Cas{R"({"latitude": "", "longitude": -8})", false, 0, ""},
          Cas{R"({"latitude": "douze", "longitude": -8})", false, 0, ""},
          Cas{R"({"latitude": null, "longitude": -8})", false, 0, ""}, Cas{R"({"longitude": -8})", false, 0, ""},
          Cas{R"({"latitude": true, "longitude": -8})", false, 0, ""}, Cas{R"({})", false, 0, ""},
          Cas{"null", false, 0, ""}}) {
        const auto e = carte::enceinte_de(ligne(c.ecole));
        ASSERT_EQ(e.has_value(), c.attendue) << c.ecole;
        if (!e) continue;
        EXPECT_EQ(e->rayon_m, c.rayon) << c.ecole;
        EXPECT_EQ(e->nom, QString::fromUtf8(c.nom)) << c.ecole;
    }
}

TEST(Enceintes, points_traces_tons_et_bulles) {
    const carte::Enceinte a{LAT_A, LON_A, 150, QStringLiteral("A")};
    // At the radius exactly: ok; one metre further: erreur (the distances as the haversine gives them).
    double juste = au_nord(LAT_A, 150);
    while (*geo::distance_m(LAT_A, LON_A, juste, LON_A) > 150) juste -= 1e-7;
    while (*geo::distance_m(LAT_A, LON_A, juste, LON_A) < 150) juste += 1e-7;
    ASSERT_EQ(*geo::distance_m(LAT_A, LON_A, juste, LON_A), 150);
    double plus_loin = juste;
    while (*geo::distance_m(LAT_A, LON_A, plus_loin, LON_A) < 151) plus_loin += 1e-7;
    const double a_57 = au_nord(LAT_A, 57), a_3042 = au_nord(LAT_A, 3042);
    std::vector<Json> lignes = {
        Json{{"id", 1},
             {"enseignant_nom", "Moussa Diarra"},
             {"date", "2025-03-14"},
             {"latitude_debut", a_57},
             {"longitude_debut", LON_A}},
        Json{{"id", "s2"},
             {"enseignant_nom", "Moussa Diarra"},
             {"classe_nom", "6e A"},
             {"latitude_debut", juste},
             {"longitude_debut", LON_A},
             {"latitude_fin", plus_loin},
             {"longitude_fin", LON_A}},
        Json{{"id", "s3"}, {"latitude_debut", a_3042}, {"longitude_debut", "-8.0029"}},
        Json{{"id", "s4"},
             {"latitude_debut", 12.64},
             {"longitude_debut", LON_A},
             {"latitude_fin", ""},
             {"longitude_fin", LON_A}},
        Json{{"id", "s5"},
             {"classe_nom", "5e B"},
             {"latitude_fin", 12.7},
             {"longitude_fin", -8.1},
             {"latitude_debut", 12.71},
             {"longitude_debut", -8.11}},
        Json{{"id", "s6"}},
    };
    QHash<QString, std::optional<carte::Enceinte>> enceintes{{QStringLiteral("1"), a},
                                                             {QStringLiteral("s2"), a},
                                                             {QStringLiteral("s3"), a},
                                                             {QStringLiteral("s6"), a},
                                                             {QStringLiteral("s4"), std::nullopt}};
    const auto [points, traces] = carte::pointages(lignes, enceintes);
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[0], (carte::Pointage{QStringLiteral("1"), a_57, LON_A, QStringLiteral("ok"), false,
                                          QStringLiteral("Moussa Diarra\n2025-03-14\nOuverture : 57 m de l'école")}));
    EXPECT_EQ(points[1].ton, QStringLiteral("ok"));
    EXPECT_EQ(points[1].infobulle, QStringLiteral("Moussa Diarra · 6e A\nOuverture : 150 m de l'école"));
    EXPECT_EQ(points[2].ton, QStringLiteral("erreur"));
    EXPECT_TRUE(points[2].creux);
    EXPECT_EQ(points[2].infobulle, QStringLiteral("Moussa Diarra · 6e A\nClôture : 151 m de l'école"));
    EXPECT_EQ(points[3].infobulle, QStringLiteral("Ouverture : 3042 m de l'école"));
    EXPECT_EQ(points[4].ton, QStringLiteral("alerte"));  // an enclosure of none
    EXPECT_EQ(points[4].infobulle, QStringLiteral("Ouverture : école sans position"));
    // No entry at all: no enclosure either; the opening before the closing.
    EXPECT_EQ(points[5].identifiant, QStringLiteral("s5"));
    EXPECT_FALSE(points[5].creux);
    EXPECT_EQ(points[5].lat, 12.71);
    EXPECT_EQ(points[6].infobulle, QStringLiteral("5e B\nClôture : école sans position"));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0], (carte::Piste{QStringLiteral("s2"), {juste, LON_A}, {plus_loin, LON_A}}));
    EXPECT_EQ(traces[1].identifiant, QStringLiteral("s5"));
    EXPECT_TRUE(carte::pointages({}, {}).first.empty());
    EXPECT_TRUE(carte::pointages({}, {}).second.empty());
}

namespace {

// Two schools with positions, a third without; classes of each; lessons dated so that the
// table's order (latest first) is the order of the list.
struct Seances : BancOuvert {
    Seances() {
        // The head's three schools: the workspace offers the whole scope and each school.
        profil["ecoles"] = Json::array({Json{{"id", "A"}, {"nom", "École A"}}, Json{{"id", "B"}, {"nom", "École B"}},
                                        Json{{"id", "C"}, {"nom", "École C"}}});
        poser(
            QStringLiteral("ecoles"),
            {Json{
                 {"id", "A"}, {"nom", "École A"}, {"latitude", LAT_A}, {"longitude", LON_A}, {"rayon_presence_m", 150}},
             Json{{"id", "B"},
                  {"nom", "École B"},
                  {"latitude", "12.5655"},
                  {"longitude", LON_B},
                  {"rayon_presence_m", 200}},
             Json{{"id", "C"}, {"nom", "École C"}, {"latitude", nullptr}, {"longitude", nullptr}}});
        poser(QStringLiteral("classes"),
              {Json{{"id", "ca"}, {"nom", "6e A"}, {"ecole", "A"}}, Json{{"id", "cb"}, {"nom", "5e B"}, {"ecole", "B"}},
               Json{{"id", "cc"}, {"nom", "4e C"}, {"ecole", "C"}}});
    }
    static Json seance(const char* id, const char* classe, const char* date, double lat_debut, double lon_debut,
                       std::optional<double> lat_fin = std::nullopt, std::optional<double> lon_fin = std::nullopt) {
        const std::string c = classe;
        Json s{{"id", id},
               {"classe", classe},
               {"date", date},
               {"enseignant_nom", "Moussa Diarra"},
               {"classe_nom", c == "ca"   ? "6e A"
                              : c == "cb" ? "5e B"
                              : c == "cc" ? "4e C"
                                          : ""},
               {"latitude_debut", lat_debut},
               {"longitude_debut", lon_debut}};
        if (lat_fin) s["latitude_fin"] = *lat_fin;
        if (lon_fin) s["longitude_fin"] = *lon_fin;
        return s;
    }
};

QStringList noms(const std::vector<carte::Enceinte>& enceintes) {
    QStringList n;
    for (const auto& e : enceintes) n << e.nom;
    return n;
}

QStringList tons(const std::vector<carte::Point>& points) {
    QStringList t;
    for (const auto& p : points) t << p.identifiant + QLatin1Char(':') + p.ton;
    return t;
}

}  // namespace

// The school of that identifier (the whole scope when empty) taken in the workspace's chooser.
void regarder(espace::Espace& e, const QString& ecole) {
    ASSERT_NE(e.selecteur, nullptr);
    const int rang = ecole.isEmpty() ? 0 : e.selecteur->findData(ecole);
    ASSERT_GE(rang, 0);
    if (rang != e.selecteur->currentIndex()) {
        ASSERT_NO_FATAL_FAILURE(soutien::prendre(e.selecteur, rang, &e));
    }
    QCoreApplication::processEvents();
}

TEST(CarteDesSeances, l_ecole_d_une_seance_par_sa_classe_et_deux_enceintes) {
    Seances banc;
    // s1 (class of A, no school of its own): 57 m in, closing 400 m out; s2 of B inside its 200 m.
    banc.poser(QStringLiteral("seances"),
               {Seances::seance("s1", "ca", "2026-12-10", au_nord(LAT_A, 57), LON_A, au_nord(LAT_A, 400), LON_A),
                Seances::seance("s2", "cb", "2026-12-09", au_nord(LAT_B, 180), LON_B),
                Seances::seance("s3", "ca", "2026-12-08", au_nord(LAT_A, 20), LON_A)});
    auto* e = banc.ouvrir(QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    ASSERT_NO_FATAL_FAILURE(regarder(banc.poste(), QString()));
    ASSERT_NE(e->carte_positions, nullptr);
    ASSERT_NE(e->bouton_carte, nullptr);
    EXPECT_TRUE(e->bouton_carte->isChecked());
    // Read again by F5: what one load reads.
    const int lus = e->lectures.lire;
    essai_ressource::actualiser(*e);
    soutien::attendre([&] { return !e->en_chargement(); }, 10000);
    EXPECT_EQ(e->carte_positions->toile->dossier, banc.miroir->dossier());
    EXPECT_EQ(noms(e->carte_positions->enceintes()),
              (QStringList{QStringLiteral("École A"), QStringLiteral("École B")}));
    EXPECT_EQ(e->carte_positions->enceintes()[1].rayon_m, 200);
    EXPECT_EQ(tons(e->carte_positions->points()), (QStringList{QStringLiteral("s1:ok"), QStringLiteral("s1:erreur"),
                                                               QStringLiteral("s2:ok"), QStringLiteral("s3:ok")}));
    ASSERT_EQ(e->carte_positions->trajets().size(), 1u);
    EXPECT_EQ(e->carte_positions->trajets()[0].identifiant, QStringLiteral("s1"));
    // One read per distinct class and school (the labels of the classes are read by the load itself).
    EXPECT_GT(e->lectures.lire, lus);
    EXPECT_LE(e->lectures.lire - lus, 2 + 2 + 2);
    // The view framed on what is drawn.
    const auto [lat, lon] = e->carte_positions->centre();
    EXPECT_NEAR(lat, (LAT_A + LAT_B) / 2, 0.05);
    EXPECT_NEAR(lon, (LON_A + LON_B) / 2, 0.05);

    // The school B shown first when its lesson comes first: sorted by class, then searched.
    ASSERT_TRUE(essai_ressource::trier(*e, QStringLiteral("classe_nom"), false));
    chercher(*e, QStringLiteral("diarra"));
    EXPECT_EQ(noms(e->carte_positions->enceintes()).first(), QStringLiteral("École B"));
}

TEST(CarteDesSeances, classe_absente_ecole_vue_ou_toute_la_portee_et_ecole_sans_position) {
    Seances banc;
    banc.poser(QStringLiteral("seances"), {Seances::seance("s1", "inconnue", "2026-12-10", au_nord(LAT_B, 30), LON_B),
                                           Seances::seance("s2", "cc", "2026-12-09", 12.6, -8.0)});
    auto* e = banc.ouvrir(QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    ASSERT_NO_FATAL_FAILURE(regarder(banc.poste(), QString()));
    ASSERT_EQ(e->lignes.size(), 2u);
    // The whole scope viewed: no enclosure at all, every check-in in alert.
    EXPECT_TRUE(e->carte_positions->enceintes().empty());
    EXPECT_EQ(tons(e->carte_positions->points()),
              (QStringList{QStringLiteral("s1:alerte"), QStringLiteral("s2:alerte")}));
    EXPECT_TRUE(e->carte_positions->points()[1].infobulle.endsWith(QStringLiteral("Ouverture : école sans position")));
    // School B viewed: the lesson of an unknown class is measured against B.
    ASSERT_NO_FATAL_FAILURE(regarder(banc.poste(), QStringLiteral("B")));
    soutien::attendre([&] { return !e->en_chargement(); }, 10000);
    EXPECT_EQ(noms(e->carte_positions->enceintes()), QStringList{QStringLiteral("École B")});
    EXPECT_EQ(tons(e->carte_positions->points()), (QStringList{QStringLiteral("s1:ok"), QStringLiteral("s2:alerte")}));
}

TEST(CarteDesSeances, le_bouton_carte_et_le_clic_sur_un_point) {
    Seances banc;
    banc.poser(QStringLiteral("seances"),
               {Seances::seance("s1", "ca", "2026-12-10", au_nord(LAT_A, 57), LON_A, au_nord(LAT_A, 90), LON_A),
                Seances::seance("s2", "cb", "2026-12-09", au_nord(LAT_B, 10), LON_B)});
    auto* e = banc.ouvrir(QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    ASSERT_NO_FATAL_FAILURE(regarder(banc.poste(), QString()));
    ASSERT_EQ(e->carte_positions->points().size(), 3u);

    // Hidden by its button: a search draws nothing; shown again, the rows found now.
    soutien::cliquer(e->bouton_carte);
    ASSERT_FALSE(e->bouton_carte->isChecked());
    EXPECT_TRUE(e->carte_positions->isHidden());
    chercher(*e, QStringLiteral("5e b"));
    ASSERT_EQ(e->lignes.size(), 1u);
    EXPECT_EQ(e->carte_positions->points().size(), 3u);
    soutien::cliquer(e->bouton_carte);
    ASSERT_TRUE(e->bouton_carte->isChecked());
    EXPECT_FALSE(e->carte_positions->isHidden());
    EXPECT_EQ(tons(e->carte_positions->points()), QStringList{QStringLiteral("s2:ok")});
    EXPECT_EQ(noms(e->carte_positions->enceintes()), QStringList{QStringLiteral("École B")});

    // Nothing to show: the map empties and its view stays where it was.
    const auto centre = e->carte_positions->centre();
    chercher(*e, QStringLiteral("zzz"));
    EXPECT_TRUE(e->carte_positions->points().empty());
    EXPECT_TRUE(e->carte_positions->enceintes().empty());
    EXPECT_EQ(e->carte_positions->centre(), centre);

    // A click on a painted point chooses its row; a click beside every point chooses nothing.
    chercher(*e, QString());
    QCoreApplication::processEvents();
    const carte::Point s2 = e->carte_positions->points().back();
    ASSERT_EQ(s2.identifiant, QStringLiteral("s2"));
    const QPoint ici = e->carte_positions->point_de(s2.lat, s2.lon).toPoint();
    ASSERT_TRUE(essai::acces(e->carte_positions->toile)._point_sous(ici));
    EXPECT_EQ(essai::acces(e->carte_positions->toile)._point_sous(ici)->infobulle, s2.infobulle);
    EXPECT_TRUE(s2.infobulle.startsWith(QStringLiteral("Moussa Diarra · 5e B\n2026-12-09\nOuverture : ")));
    EXPECT_FALSE(essai::acces(e->carte_positions->toile)._point_sous(ici + QPoint(60, 60)));
    cliquer(e->carte_positions->toile, ici + QPoint(3, -2));
    EXPECT_EQ(e->courant, QStringLiteral("s2"));
    EXPECT_EQ(e->tableau->currentIndex().row(), 1);
    EXPECT_EQ(e->carte_positions->eclaire(), QStringLiteral("s2"));
    cliquer(e->carte_positions->toile, ici + QPoint(60, 60));
    EXPECT_EQ(e->courant, QStringLiteral("s2"));
    // Choosing a row in the table by a click lights its points.
    ASSERT_TRUE(essai_ressource::cliquer_la_ligne(*e, QStringLiteral("s1")));
    EXPECT_EQ(e->carte_positions->eclaire(), QStringLiteral("s1"));
}

TEST(CarteDesSeances, une_ressource_sans_carte_n_en_a_ni_bouton) {
    BancOuvert banc;
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->carte_positions, nullptr);
    EXPECT_EQ(e->bouton_carte, nullptr);
    // No button reaches them here: called as the button and the load would, they must do nothing.
    essai::acces(*e)._dessiner_carte();
    essai::acces(*e)._montrer_carte(true);
}
