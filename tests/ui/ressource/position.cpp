// CTest label: references
// A school's position on the map: the pin and its circle follow the coordinate and radius
// fields, a click writes the coordinates, and the fields show when the map cannot serve.
#include "soutien_references.h"

#include "regles/terrain/mercator.h"
#include "soutien/acces/ressource.h"
#include "soutien/clavier_souris.h"
#include "ui/kit/carte.h"
#include "ui/kit/nombre.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

using formulaire::ChampPosition;
using formulaire::FormulaireRessource;
using ressources::Champ;
using namespace soutien_references;

namespace {

nombre::ChampNombre* nombre_de(const FormulaireRessource& f, const QString& cle) {
    auto* n = qobject_cast<nombre::ChampNombre*>(f.widget(cle));
    EXPECT_NE(n, nullptr) << cle.toStdString();
    return n;
}

// A left press, moves and release on the surface, as the mouse gives them.
void souris(QWidget* w, QEvent::Type type, QPoint ou) {
    const Qt::MouseButton bouton = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons tenus = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(ou), w->mapToGlobal(QPointF(ou)), bouton, tenus, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void cliquer(QWidget* w, QPoint ou) {
    souris(w, QEvent::MouseButtonPress, ou);
    souris(w, QEvent::MouseButtonRelease, ou);
}

bool bloc_cache(const FormulaireRessource& f, const QString& cle) { return f.widget(cle)->parentWidget()->isHidden(); }

}  // namespace

TEST(Position, LaFicheDUneEcoleStockeeEtSesChamps) {
    Demo d;
    const QString a = d.ecoles().at(0);
    const Json ecole = d.miroir.lire(QStringLiteral("ecoles"), a).value();
    ASSERT_EQ(valeurs::texte_de(ecole, "latitude"), "12.6392000");
    ASSERT_EQ(valeurs::texte_de(ecole, "longitude"), "-8.0029000");
    ASSERT_EQ(valeurs::champ(ecole, "rayon_presence_m"), Json(150));

    FormulaireRessource f(catalogue(u"ecoles"), &d.miroir, QString(), ecole);
    ASSERT_NE(f.carte, nullptr);
    carte::Carte* c = f.carte->carte;
    EXPECT_EQ(c->toile->dossier, d.miroir.dossier());
    EXPECT_TRUE(c->selectionnable);
    EXPECT_EQ(f.carte->aide->property("role").toString(), "discret");
    // The map block, across both columns, right before the latitude's.
    const auto ou = std::find_if(essai::acces(f)._blocs().cbegin(), essai::acces(f)._blocs().cend(),
                                 [&](const auto& b) { return b.first == f.carte; });
    ASSERT_NE(ou, essai::acces(f)._blocs().cend());
    EXPECT_TRUE(ou->second);
    EXPECT_EQ(std::next(ou)->first, f.widget("latitude")->parentWidget());

    ASSERT_TRUE(c->epingle());
    EXPECT_DOUBLE_EQ(c->epingle()->first, 12.6392);
    EXPECT_DOUBLE_EQ(c->epingle()->second, -8.0029);
    EXPECT_EQ(c->centre(), *c->epingle());
    EXPECT_EQ(c->zoom(), carte::ZOOM_COUR);
    EXPECT_EQ(c->rayon(), 150.0);
    EXPECT_TRUE(bloc_cache(f, "latitude"));
    EXPECT_TRUE(bloc_cache(f, "longitude"));
    EXPECT_FALSE(bloc_cache(f, "rayon_presence_m"));

    // A click on the surface: the pin lands there, 7 decimals in the fields and the form's body,
    // the view where it was.
    nombre::ChampNombre* lat = nombre_de(f, "latitude");
    nombre::ChampNombre* lon = nombre_de(f, "longitude");
    const auto centre = c->centre();
    c->toile->resize(400, 300);
    for (const QPoint ici : {QPoint(250, 120), QPoint(97, 233)}) {
        const auto sous_le_clic = c->position_en(ici);
        cliquer(c->toile, ici);
        ASSERT_TRUE(c->epingle());
        EXPECT_EQ(*c->epingle(), sous_le_clic);
        EXPECT_EQ(c->centre(), centre);
        const std::string lu_lat = json::utf8(QString::number(sous_le_clic.first, 'f', 7));
        EXPECT_EQ(lat->valeur(), Json(lu_lat));
        EXPECT_EQ(lon->valeur(), Json(json::utf8(QString::number(sous_le_clic.second, 'f', 7))));
        EXPECT_EQ(f.corps_du_formulaire()["latitude"], Json(lu_lat));
    }

    // The map cannot serve: both coordinate blocks show, the map stays.
    // The tiles' failure, which no person causes from the form, said by the map itself.
    Q_EMIT c->indisponible();
    EXPECT_FALSE(bloc_cache(f, "latitude"));
    EXPECT_FALSE(bloc_cache(f, "longitude"));
    EXPECT_FALSE(f.carte->isHidden());

    // Values typed in the fields then shown move the pin: out of range, none; back in range,
    // there and centred. A west longitude takes its minus sign.
    soutien::montrer(f);
    soutien::taper(lat, "91");
    EXPECT_EQ(lat->text(), "91");
    EXPECT_FALSE(c->epingle());
    soutien::taper(lat, "12");
    ASSERT_TRUE(c->epingle());
    EXPECT_DOUBLE_EQ(c->epingle()->first, 12.0);
    EXPECT_EQ(c->centre(), *c->epingle());
    soutien::taper(lon, "-181");
    EXPECT_EQ(lon->text(), "-181");
    EXPECT_FALSE(c->epingle());
    soutien::taper(lon, "-180");
    ASSERT_TRUE(c->epingle());
    EXPECT_DOUBLE_EQ(c->epingle()->second, -180.0);
    EXPECT_EQ(lon->valeur(), Json("-180.0000000"));
    // No radius, or 0: the circle of 100 m.
    nombre::ChampNombre* rayon = nombre_de(f, "rayon_presence_m");
    for (const char* texte : {"", "0", "75"}) {
        soutien::taper(rayon, texte);
        EXPECT_EQ(c->rayon(), std::string(texte) == "75" ? 75.0 : 100.0) << texte;
    }
    // A minus sign stays out of the radius, which is no coordinate.
    soutien::taper(rayon, "-5");
    EXPECT_EQ(rayon->text(), "5");
}

TEST(Position, NouvelleEcoleSansRayonSansLongitudeSansMiroir) {
    // A new school: no pin, a radius of 100 m ready.
    FormulaireRessource nouvelle(catalogue(u"ecoles"), nullptr);
    ASSERT_NE(nouvelle.carte, nullptr);
    EXPECT_FALSE(nouvelle.carte->carte->epingle());
    EXPECT_EQ(nouvelle.carte->carte->rayon(), 100.0);
    EXPECT_EQ(nouvelle.carte->carte->toile->dossier, std::nullopt);
    // A click on the empty map places the pin with that circle.
    nouvelle.carte->carte->toile->resize(300, 200);
    cliquer(nouvelle.carte->carte->toile, QPoint(150, 100));
    EXPECT_TRUE(nouvelle.carte->carte->epingle());
    EXPECT_FALSE(nombre_de(nouvelle, "latitude")->valeur().is_null());

    const Champ lat{.cle = "latitude", .libelle = "Latitude", .type = "decimal", .decimales = 7};
    const Champ lon{.cle = "longitude", .libelle = "Longitude", .type = "decimal", .decimales = 7};
    FormulaireRessource sans_rayon(ressource_de({lat, lon}, false), nullptr, QString(),
                                   Json{{"id", "1"}, {"latitude", "12.5"}, {"longitude", "-8"}});
    ASSERT_NE(sans_rayon.carte, nullptr);
    EXPECT_EQ(sans_rayon.carte->carte->rayon(), 100.0);
    EXPECT_TRUE(sans_rayon.carte->carte->epingle());
    EXPECT_EQ(sans_rayon.carte->rayon, nullptr);
    FormulaireRessource sans_longitude(ressource_de({lat}, false), nullptr);
    EXPECT_EQ(sans_longitude.carte, nullptr);

    // A drag moves the view and places nothing; an unselectable map ignores clicks.
    carte::Carte fixe;
    fixe.toile->resize(300, 200);
    cliquer(fixe.toile, QPoint(10, 10));
    EXPECT_FALSE(fixe.epingle());
    carte::Carte mobile(std::nullopt, true);
    mobile.toile->resize(300, 200);
    const auto avant = mobile.centre();
    souris(mobile.toile, QEvent::MouseButtonPress, QPoint(100, 100));
    souris(mobile.toile, QEvent::MouseMove, QPoint(140, 100));
    souris(mobile.toile, QEvent::MouseButtonRelease, QPoint(140, 100));
    EXPECT_FALSE(mobile.epingle());
    EXPECT_LT(mobile.centre().second, avant.second);
}

TEST(Position, LectureDUneCoordonnee) {
    struct Cas {
        Json valeur;
        std::optional<double> lu;
    };
    for (const Cas& c : std::initializer_list<Cas>{{Json(), std::nullopt},
                                                   {"", std::nullopt},
                                                   {"12,5", std::nullopt},
                                                   {"abc", std::nullopt},
                                                   {true, std::nullopt},
                                                   {Json::array({1}), std::nullopt},
                                                   {"12.5", 12.5},
                                                   {" 1e2 ", 100.0},
                                                   {"12.6392000", 12.6392},
                                                   {"-8.0029", -8.0029},
                                                   {12.5, 12.5},
                                                   {-3, -3.0}})
        EXPECT_EQ(formulaire::_flottant(c.valeur), c.lu) << c.valeur.dump();
}

TEST(Position, LeFormulaireDUnEleveDeDemoRelitSaLigne) {
    Demo d;
    const QString a = d.ecoles().at(0);
    const std::vector<Json> eleves =
        d.miroir.lister(QStringLiteral("eleves"), a, Json(), QStringLiteral("nom_complet"));
    ASSERT_FALSE(eleves.empty());
    const Json& eleve = eleves.at(eleves.size() / 2);
    ASSERT_FALSE(valeurs::texte_de(eleve, "classe").isEmpty());
    FormulaireRessource f(catalogue(u"eleves"), &d.miroir, QString(), eleve);
    Json attendu = Json::object();
    for (const Champ& c : f.ressource.champs) {
        if (c.lecture_seule || c.type == "photo") continue;
        const Json& v = valeurs::champ(eleve, json::utf8(c.cle));
        attendu[json::utf8(c.cle)] = v.is_string() && v.get_ref<const std::string&>().empty() ? Json() : v;
    }
    EXPECT_EQ(f.corps_du_formulaire(), attendu);
    EXPECT_EQ(f.corps_du_formulaire()["classe"], valeurs::champ(eleve, "classe"));
}
