// CTest label: accueil
// The week timetable screen: the grid grouped by day in the server's order, Monday to Saturday
// always, today's column chosen, and its reads online, from the read cache, and with nothing kept;
// opened from the teacher's menu in the workspace and read again by F5.
#include "ui/enseignant/horaires.h"

#include "api/capacites.h"
#include "api/client.h"
#include "soutien/acces/enseignant.h"
#include "soutien/acces/etablissement.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/kit/widgets.h"

#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>

namespace {

using api::enseignant::Creneau;
using horaires::EcranHoraires;

// A lesson as the server serves it: its day, its hours (none when empty), class, subject, room.
Json creneau(long long jour, const char* debut, const char* fin, const char* classe, const char* matiere = "",
             const char* salle = "") {
    Json c{{"id", "c" + std::to_string(jour) + debut + classe}, {"jour", jour}, {"classe_nom", classe}};
    if (*debut) c["heure_debut"] = std::string(debut) + ":00";
    if (*fin) c["heure_fin"] = std::string(fin) + ":00";
    if (*matiere) c["matiere_nom"] = matiere;
    if (*salle) c["salle"] = salle;
    return c;
}

QStringList entetes(const QTableWidget* t) {
    QStringList r;
    for (int c = 0; c < t->columnCount(); ++c) r << t->horizontalHeaderItem(c)->text();
    return r;
}

QString cellule(const QTableWidget* t, int ligne, int colonne) {
    const QTableWidgetItem* i = t->item(ligne, colonne);
    return i ? i->text() : QString();
}

QList<int> colonnes_choisies(const QTableWidget* t) {
    QList<int> r;
    for (const QModelIndex& i : t->selectionModel()->selectedColumns()) r << i.column();
    return r;
}

// 2026-01-14 is a Wednesday, 2026-01-18 a Sunday (noon in UTC: the same day in any zone here).
constexpr qint64 MERCREDI = 1768392000000;
constexpr qint64 DIMANCHE = 1768737600000;

// The week screen opened from the teacher's menu in a workspace over `client`, on the screens'
// clock `h` (set before, as no person sets a clock), then read again by F5.
EcranHoraires* la_semaine(espace::Espace& e, horloge::Horloge& h) {
    auto* ecran = soutien::ouvrir_du_menu<EcranHoraires>(e, QStringLiteral("emploi_du_temps"));
    if (!ecran) return nullptr;
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
    for (ecran::EcranMetier* m : e.findChildren<ecran::EcranMetier*>()) m->horloge = &h;
    soutien::actualiser(e);
    return ecran;
}

// A server of our own that serves the teacher's week the test writes (nothing at first: it refuses).
struct Grille : ::testing::Test {
    soutien::ServeurLocal serveur;
    std::mutex garde;
    std::optional<Json> semaine;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;  // no time slot resource: the week's grid, not the agenda
    soutien::HorlogeFactice horloge{MERCREDI};
    std::unique_ptr<soutien::EspaceOuvert> poste;
    ~Grille() override { poste.reset(); }
    Grille() {
        serveur.serveur.Get("/api/v1/moi/", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(Json{{"utilisateur", {{"first_name", "Awa"}, {"last_name", "Traoré"}}},
                               {"enseignant", {{"id", "t1"}}},
                               {"ecoles", Json::array()},
                               {"navigation", Json::array({Json{{"code", "accueil"}, {"libelle", "Accueil"}},
                                                           Json{{"code", "emploi_du_temps"}, {"libelle", "Semaine"}}})}}
                              .dump(),
                          "application/json");
        });
        serveur.serveur.Get("/api/v1/emploi-du-temps/", [this](const httplib::Request&, httplib::Response& r) {
            std::lock_guard v(garde);
            if (!semaine) {
                r.status = 403;
                r.set_content(R"({"detail": "Pas encore."})", "application/json");
                return;
            }
            r.set_content(semaine->dump(), "application/json");
        });
        serveur.demarrer();
        client = std::make_unique<api::client::ClientApi>(serveur.adresse() + QStringLiteral("/api/v1"),
                                                          api::client::Jetons(QStringLiteral("acces")));
        poste = std::make_unique<soutien::EspaceOuvert>(client.get(), nullptr, nullptr, dossier.chemin(),
                                                        QSize(1280, 800), &capacites);
    }
    // The server's week becomes `lignes`, and the screen reads it again by F5.
    void servir(const std::vector<Json>& lignes) {
        {
            std::lock_guard v(garde);
            semaine = Json(lignes);
        }
        soutien::actualiser(*poste->e);
    }
};

TEST_F(Grille, les_jours_en_colonnes_dans_l_ordre_du_serveur) {
    EcranHoraires* ecran = la_semaine(*poste->e, horloge);
    ASSERT_NE(ecran, nullptr);
    // Nothing served yet: the header as built, no column.
    EXPECT_EQ(ecran->titre(), QStringLiteral("Mon emploi du temps"));
    EXPECT_EQ(ecran->entete->sous_titre->text(), QStringLiteral("La semaine entière. Le jour se lit sur l'accueil."));
    EXPECT_EQ(ecran->tableau->columnCount(), 0);

    // Monday to Friday only: Lundi to Samedi, no Dimanche; two Tuesday lessons kept 10:00 then 08:00.
    servir({creneau(0, "08:00", "09:00", "6e A", "Mathématiques", "12"), creneau(1, "10:00", "11:00", "5e B"),
            creneau(1, "08:00", "", "5e B", "Anglais"), creneau(2, "", "", "4e C", "", "B2"),
            creneau(4, "14:00", "15:00", "3e A")});
    EXPECT_EQ(entetes(ecran->tableau), (QStringList{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"}));
    EXPECT_EQ(ecran->tableau->rowCount(), 2);
    EXPECT_EQ(cellule(ecran->tableau, 0, 0), QStringLiteral("08:00–09:00\n6e A\nMathématiques\nsalle 12"));
    EXPECT_EQ(cellule(ecran->tableau, 0, 1), QStringLiteral("10:00–11:00\n5e B"));
    EXPECT_EQ(cellule(ecran->tableau, 1, 1), QStringLiteral("08:00\n5e B\nAnglais"));
    EXPECT_EQ(cellule(ecran->tableau, 0, 2), QStringLiteral("4e C\nsalle B2"));  // no time: the class first
    EXPECT_EQ(cellule(ecran->tableau, 1, 0), QString());                         // below a day's last lesson
    EXPECT_EQ(cellule(ecran->tableau, 0, 5), QString());
    EXPECT_EQ(ecran->tableau->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
    EXPECT_EQ(colonnes_choisies(ecran->tableau), (QList<int>{2}));  // Wednesday
    EXPECT_EQ(ecran->entete->sous_titre->text(),
              QStringLiteral("5 créneaux dans la semaine. Le jour se lit sur l'accueil."));

    // A Sunday lesson brings Dimanche, a day 9 a column of its own after it; a day of five
    // lessons makes five rows.
    std::vector<Json> semaine;
    for (int i = 0; i < 5; ++i) {
        semaine.push_back(creneau(3, "08:00", "09:00", "6e A"));
        semaine.back()["id"] = "j" + std::to_string(i);
    }
    semaine.push_back(creneau(6, "09:00", "10:00", "6e A"));
    semaine.push_back(creneau(9, "09:00", "10:00", "6e B"));
    servir(semaine);
    EXPECT_EQ(entetes(ecran->tableau),
              (QStringList{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche", "Jour 9"}));
    EXPECT_EQ(ecran->tableau->rowCount(), 5);
    EXPECT_EQ(cellule(ecran->tableau, 4, 3), QStringLiteral("08:00–09:00\n6e A"));
    EXPECT_EQ(cellule(ecran->tableau, 0, 0), QString());  // the earlier fill is gone

    // The refill that drops Sunday leaves six columns; one lesson still says "créneaux".
    servir({creneau(-1, "08:00", "09:00", "6e A")});
    EXPECT_EQ(entetes(ecran->tableau).first(), QStringLiteral("Jour -1"));
    EXPECT_EQ(ecran->tableau->columnCount(), 7);
    EXPECT_EQ(ecran->entete->sous_titre->text(),
              QStringLiteral("1 créneaux dans la semaine. Le jour se lit sur l'accueil."));

    // Nothing: no row, no column, and the sentence.
    servir({});
    EXPECT_EQ(ecran->tableau->rowCount(), 0);
    EXPECT_EQ(ecran->tableau->columnCount(), 0);
    EXPECT_EQ(ecran->entete->sous_titre->text(), QStringLiteral("Aucun cours n'est inscrit à votre emploi du temps."));

    // On a Sunday without Sunday lesson no column is chosen (the clock moved on, as nobody moves it).
    horloge.poser(DIMANCHE);
    servir({creneau(0, "08:00", "09:00", "6e A")});
    EXPECT_EQ(ecran->tableau->columnCount(), 6);
    EXPECT_TRUE(colonnes_choisies(ecran->tableau).isEmpty());
}

TEST(GrilleInstance, lue_en_ligne_puis_du_cache_puis_sans_rien) {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    api::client::ClientApi client(instance.racine_api());
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    capacites::Capacites capacites;  // no time slot resource: the week's grid, not the agenda
    soutien::HorlogeFactice horloge{MERCREDI};

    // The teacher's workspace, the week opened from its menu, read again by F5.
    auto poste = std::make_unique<soutien::EspaceOuvert>(&client, &cache, nullptr, dossier.chemin(), QSize(1280, 800),
                                                         &capacites);
    auto* ecran = soutien::ouvrir_du_menu<EcranHoraires>(*poste->e, QStringLiteral("emploi_du_temps"));
    ASSERT_NE(ecran, nullptr);
    std::vector<std::pair<bool, QString>> reseau;
    QObject::connect(ecran, &ecran::EcranMetier::reseau, ecran,
                     [&](bool en_ligne, const QString& detail) { reseau.emplace_back(en_ligne, detail); });
    soutien::actualiser(*poste->e);
    ASSERT_EQ(reseau.size(), 1);
    EXPECT_TRUE(reseau.at(0).first);
    EXPECT_EQ(reseau.at(0).second, QString());
    // What the instance serves for the teacher, grouped under its days.
    api::client::ClientApi lecteur(instance.racine_api());
    lecteur.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const Json servi = lecteur.get(QStringLiteral("/emploi-du-temps/"));
    const Json lignes = servi.is_array() ? servi : servi.value("results", Json::array());
    ASSERT_GT(lignes.size(), 0u);
    EXPECT_EQ(ecran->entete->sous_titre->text(),
              QString::number(lignes.size()) +
                  QStringLiteral(" créneaux dans la semaine. Le jour se lit sur l'accueil."));
    EXPECT_GE(ecran->tableau->columnCount(), 6);
    const QString premier = essai::Acces<EcranHoraires>::_case(Creneau::depuis(lignes.at(0)));
    bool trouve = false;
    for (int l = 0; l < ecran->tableau->rowCount(); ++l)
        for (int c = 0; c < ecran->tableau->columnCount(); ++c)
            trouve = trouve || cellule(ecran->tableau, l, c) == premier;
    EXPECT_TRUE(trouve);

    // The instance stopped: the kept answer at F5, and the status bar told its age.
    instance.arreter();
    soutien::actualiser(*poste->e);
    ASSERT_EQ(reseau.size(), 2);
    EXPECT_FALSE(reseau.at(1).first);
    EXPECT_TRUE(reseau.at(1).second.startsWith(QStringLiteral("dernière mise à jour ")))
        << reseau.at(1).second.toStdString();
    EXPECT_TRUE(ecran->bandeau->isHidden());
    poste.reset();

    // Nothing kept, the account known from an earlier sign-in: the screen's sentence in the
    // banner, the grid as it was before.
    soutien::DossierTemporaire autre;
    cache::Cache vide(autre.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    vide.poser(client.racine(), QStringLiteral("/moi/"),
               cache.lire(client.racine(), QStringLiteral("/moi/")).value().charge);
    poste =
        std::make_unique<soutien::EspaceOuvert>(&client, &vide, nullptr, autre.chemin(), QSize(1280, 800), &capacites);
    auto* neuf = soutien::ouvrir_du_menu<EcranHoraires>(*poste->e, QStringLiteral("emploi_du_temps"));
    ASSERT_NE(neuf, nullptr);
    EXPECT_FALSE(neuf->bandeau->isHidden());
    EXPECT_EQ(neuf->bandeau->texte(), EcranHoraires::RIEN_EN_MEMOIRE);
    EXPECT_EQ(neuf->tableau->columnCount(), 0);
    EXPECT_EQ(neuf->entete->sous_titre->text(), QStringLiteral("La semaine entière. Le jour se lit sur l'accueil."));
}

}  // namespace
