// CTest label: listes
// The pupils screen against the demo instance: the class menu labelled by school over the whole
// scope and by class alone within one school, filled once per school; a class dropped when the
// school changes, with one refill and one read; the count phrase beyond the server's 200 rows;
// the menu hidden without a word before the classes are served; a one-letter search that sends
// no term; offline with a class chosen, the search sentence over the rows kept. And how one row reads.
// Each screen is shown and read by its menu's « Actualiser » (after the viewed school, which the
// workspace's chooser sets, is set on the client), its search typed, its class menu taken by the
// keyboard, its rows double-clicked.
#include "ui/etablissement/listes_bureau.h"

#include "api/client.h"
#include "socle/monnaie.h"
#include "soutien/clavier_souris.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "ui/api/listes_relais.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace ui::etablissement;
using api::etablissement::EleveInscrit;
using listes::Relais;
using soutien::InstanceDemo;

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

QString sous_titre(const EcranTableau& e) { return e.entete->sous_titre->text(); }

QStringList libelles(const QComboBox* menu) {
    QStringList l;
    for (int i = 0; i < menu->count(); ++i) l << menu->itemText(i);
    return l;
}

struct Eleves : ::testing::Test {
    Relais relais;
    std::unique_ptr<api::client::ClientApi> client =
        listes::client_de(demo(), relais, demo().identifiant(), demo().mot_de_passe());
    QString ecole = valeurs::texte_de(client->get(QStringLiteral("/moi/"))["ecoles"][0], "id");
    QString nom_ecole = valeurs::texte_de(client->get(QStringLiteral("/moi/"))["ecoles"][0], "nom");
    void SetUp() override { relais.adresses.clear(); }
};

TEST_F(Eleves, menu_des_classes_par_ecole_et_classe_abandonnee_au_changement_d_ecole) {
    ASSERT_FALSE(ecole.isEmpty());
    client->ecole.clear();  // the whole scope
    EcranScolarite e(client.get(), nullptr);
    e.resize(1100, 700);
    soutien::montrer(e);
    EXPECT_FALSE(e.classes_pour.has_value());
    EXPECT_EQ(e.filtre->objectName(), QStringLiteral("filtre_classe"));
    EXPECT_TRUE(e.filtre->isHidden());
    ASSERT_TRUE(listes::lire(e));
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    EXPECT_EQ(relais.vers(QStringLiteral("/classes-etablissement/")).size(), 1);
    ASSERT_EQ(relais.vers(QStringLiteral("/eleves/")).size(), 1);
    EXPECT_FALSE(listes::porte(relais.vers(QStringLiteral("/eleves/")).last(), QStringLiteral("classe")));

    // Over the whole scope each class says its school.
    EXPECT_FALSE(e.filtre->isHidden());
    const QStringList tout = libelles(e.filtre);
    ASSERT_GT(tout.size(), 1);
    EXPECT_EQ(tout.first(), EcranScolarite::TOUTES);
    QStringList noms_des_ecoles;
    const Json moi = client->get(QStringLiteral("/moi/"));
    for (const Json& e_ : moi["ecoles"]) noms_des_ecoles << valeurs::texte_de(e_, "nom");
    bool de_la_premiere = false;
    for (const QString& l : tout.mid(1)) {
        const QStringList morceaux = l.split(api::etablissement::SEPARATEUR);
        ASSERT_EQ(morceaux.size(), 2) << l.toStdString();
        EXPECT_TRUE(noms_des_ecoles.contains(morceaux[1])) << l.toStdString();
        de_la_premiere = de_la_premiere || morceaux[1] == nom_ecole;
    }
    EXPECT_TRUE(de_la_premiere);

    // More pupils than the server sends: the phrase says how many are shown.
    const auto [lues, total, provenance] = api::etablissement::eleves(*client);
    ASSERT_GT(total, 200);
    EXPECT_EQ(e.tableau->rowCount(), 200);
    EXPECT_EQ(sous_titre(e), QString::number(total) + QStringLiteral(" inscrits — 200 affichés, affinez la recherche"));
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 0, 0), lues.first().nom_complet);
    relais.adresses.clear();

    // A class chosen: one read with the class, no refill; every row of that class.
    const int rang_choisi =
        static_cast<int>(tout.indexOf(*std::find_if(tout.begin() + 1, tout.end(), [&](const QString& l) {
            return l.endsWith(api::etablissement::SEPARATEUR + nom_ecole);
        })));
    ASSERT_TRUE(soutien::choisir_au_clavier(e.filtre, rang_choisi));
    const QString classe = e.filtre->currentData().toString();
    ASSERT_EQ(relais.vers(QStringLiteral("/eleves/")).size(), 1);
    EXPECT_EQ(listes::parametre(relais.vers(QStringLiteral("/eleves/")).last(), QStringLiteral("classe")), classe);
    EXPECT_TRUE(relais.vers(QStringLiteral("/classes-etablissement/")).isEmpty());
    ASSERT_GT(e.tableau->rowCount(), 0);
    const QString nom_classe = tout.at(rang_choisi).section(api::etablissement::SEPARATEUR, 0, 0);
    for (int r = 0; r < e.tableau->rowCount(); ++r) EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 2), nom_classe);
    EXPECT_TRUE(sous_titre(e).endsWith(QStringLiteral(" inscrits")));
    relais.adresses.clear();

    // The school switched: no class sent, the menu refilled once for it, the list read once.
    client->ecole = ecole;
    ASSERT_TRUE(listes::lire(e));
    ASSERT_EQ(relais.vers(QStringLiteral("/classes-etablissement/")).size(), 1);
    const QList<QUrl> lectures = relais.vers(QStringLiteral("/eleves/"));
    ASSERT_EQ(lectures.size(), 1);
    EXPECT_FALSE(listes::porte(lectures.last(), QStringLiteral("classe")));
    EXPECT_EQ(listes::parametre(lectures.last(), QStringLiteral("ecole")), ecole);
    EXPECT_EQ(e.filtre->currentIndex(), 0);
    EXPECT_EQ(e.classes_pour, ecole);
    const QStringList d_une_ecole = libelles(e.filtre);
    ASSERT_GT(d_une_ecole.size(), 1);
    for (const QString& l : d_une_ecole.mid(1))
        EXPECT_FALSE(l.contains(api::etablissement::SEPARATEUR)) << l.toStdString();
    EXPECT_TRUE(d_une_ecole.contains(nom_classe));
    // Nothing changed since: opened again as the workspace opens it, nothing read.
    e.charger();
    EXPECT_EQ(relais.vers(QStringLiteral("/eleves/")).size(), 1);

    // A row opens its pupil.
    std::vector<std::pair<QString, QVariantMap>> ouvertures;
    QObject::connect(&e, &EcranTableau::ouvrir_ressource,
                     [&](const QString& r, const QVariantMap& d) { ouvertures.emplace_back(r, d); });
    soutien::double_cliquer_la_ligne(e.tableau, 0);
    ASSERT_EQ(ouvertures.size(), 1u);
    EXPECT_EQ(ouvertures[0].first, QStringLiteral("eleves"));
    EXPECT_EQ(ouvertures[0].second.value(QStringLiteral("_voir")).toString(), e.affichees.front().identifiant);
}

TEST_F(Eleves, une_lettre_n_envoie_pas_de_terme_et_hors_ligne_la_classe_garde_les_lignes) {
    client->ecole = ecole;
    EcranScolarite e(client.get(), nullptr);
    ASSERT_TRUE(listes::lire(e));
    ASSERT_TRUE(e.servi.has_value());
    const QString avant = sous_titre(e);

    // One letter: a new request, but no term sent, and the whole list again.
    soutien::taper(e.champ, QStringLiteral("a"));
    ASSERT_TRUE(listes::attendre([&] { return relais.vers(QStringLiteral("/eleves/")).size() == 2; }));
    EXPECT_FALSE(listes::porte(relais.vers(QStringLiteral("/eleves/")).last(), QStringLiteral("q")));
    EXPECT_EQ(sous_titre(e), avant + QStringLiteral(" pour « a »"));
    // Two letters: the term goes to the server, trimmed.
    soutien::taper(e.champ, QStringLiteral(" zq "));
    ASSERT_TRUE(listes::attendre([&] { return relais.vers(QStringLiteral("/eleves/")).size() == 3; }));
    EXPECT_EQ(listes::parametre(relais.vers(QStringLiteral("/eleves/")).last(), QStringLiteral("q")),
              QStringLiteral("zq"));
    EXPECT_EQ(sous_titre(e), QStringLiteral("Aucun élève de ce nom dans l'école regardée."));
    soutien::taper(e.champ, QString());
    ASSERT_TRUE(listes::attendre([&] { return relais.vers(QStringLiteral("/eleves/")).size() == 4; }));

    // A class chosen, then the network lost: the search sentence, the rows as they were.
    ASSERT_TRUE(soutien::choisir_au_clavier(e.filtre, 1));
    ASSERT_TRUE(listes::attendre([&] { return !e.en_chargement(); }));
    const int lignes = e.tableau->rowCount();
    ASSERT_GT(lignes, 0);
    const QString premiere = soutien::texte_de_cellule(e.tableau, 0, 0);
    relais.coupe = true;
    ASSERT_TRUE(listes::lire(e));
    EXPECT_EQ(e.bandeau->texte(),
              QStringLiteral("La recherche demande le réseau. Effacez-la pour retrouver la dernière liste connue."));
    EXPECT_EQ(e.tableau->rowCount(), lignes);
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 0, 0), premiere);
    EXPECT_FALSE(e.servi.has_value());
}

TEST_F(Eleves, hors_ligne_sans_recherche_la_liste_gardee_et_son_age) {
    client->ecole = ecole;
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("demo"));
    EcranScolarite e(client.get(), nullptr, &cache);
    std::vector<std::pair<bool, QString>> reseau;
    QObject::connect(&e, &ecran::EcranMetier::reseau, [&](bool l, const QString& d) { reseau.emplace_back(l, d); });
    ASSERT_TRUE(listes::lire(e));
    ASSERT_TRUE(e.servi.has_value());
    ASSERT_FALSE(reseau.empty());
    EXPECT_EQ(reseau.back(), (std::pair{true, QString()}));
    const QString phrase = sous_titre(e);
    const int lignes = e.tableau->rowCount();

    relais.coupe = true;
    e.tableau->modele()->vider();  // what is shown now can only come from the kept copy
    ASSERT_TRUE(listes::lire(e));
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    EXPECT_EQ(e.tableau->rowCount(), lignes);
    EXPECT_EQ(sous_titre(e), phrase);
    EXPECT_FALSE(reseau.back().first);
    EXPECT_TRUE(reseau.back().second.startsWith(QStringLiteral("dernière mise à jour ")))
        << reseau.back().second.toStdString();
}

TEST(ElevesRevision10, sans_liste_des_classes_le_menu_reste_cache_et_rien_n_est_dit) {
    InstanceDemo ancienne(soutien::OptionsInstance{.graine = std::nullopt,
                                                   .autres = {QStringLiteral("--revision"), QStringLiteral("10")}});
    Relais relais;
    auto client = listes::client_de(ancienne, relais, ancienne.identifiant(), ancienne.mot_de_passe());
    EcranScolarite e(client.get(), nullptr);
    ASSERT_TRUE(listes::lire(e));
    ASSERT_TRUE(e.servi.has_value());
    EXPECT_EQ(relais.vers(QStringLiteral("/classes-etablissement/")).size(), 1);  // asked, refused with 404
    EXPECT_TRUE(e.filtre->isHidden());
    EXPECT_EQ(e.filtre->count(), 1);
    EXPECT_TRUE(e.bandeau->isHidden()) << e.bandeau->texte().toStdString();
    EXPECT_GT(e.tableau->rowCount(), 0);
    // The menu is not asked for again while the school stays.
    ASSERT_TRUE(listes::lire(e));
    EXPECT_EQ(relais.vers(QStringLiteral("/classes-etablissement/")).size(), 1);
    EXPECT_EQ(relais.vers(QStringLiteral("/eleves/")).size(), 2);
}

TEST(ElevesCellules, reste_a_payer_et_scolarite_d_un_statut_connu_ou_non) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranScolarite e(&client, nullptr);
    const QString symbole = monnaie::symbole();
    const struct {
        const char* statut;
        long long reste;
        tableau::Cellule scolarite;
        QString reste_lu;
    } cas[] = {
        {"a_jour", 0, {.texte = "À jour", .ton = "ok"}, QStringLiteral("\u2014")},
        {"partiel", 1250000, {.texte = "Partiel", .ton = "alerte"}, QStringLiteral("1 250 000 ") + symbole},
        {"impaye", 45000, {.texte = "Impayé", .ton = "erreur"}, QStringLiteral("45 000 ") + symbole},
        {"radie", 0, {.texte = "radie"}, QStringLiteral("\u2014")},
        {"", 0, {}, QStringLiteral("\u2014")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.statut);
        const EleveInscrit l{.identifiant = "7",
                             .nom_complet = "Awa Diop",
                             .matricule = "M-07",
                             .classe = "CM2",
                             .statut = QString::fromUtf8(c.statut),
                             .reste_a_payer = c.reste};
        const std::vector<Valeur> cases = e.cellules(l);
        ASSERT_EQ(cases.size(), 5u);
        EXPECT_EQ(std::get<tableau::Cellule>(cases[0]), (tableau::Cellule{.texte = "Awa Diop", .fort = true}));
        EXPECT_EQ(std::get<tableau::Cellule>(cases[1]), (tableau::Cellule{.texte = "M-07", .code = true}));
        EXPECT_EQ(std::get<QString>(cases[2]), QStringLiteral("CM2"));
        EXPECT_EQ(std::get<tableau::Cellule>(cases[3]), c.scolarite);
        EXPECT_EQ(std::get<tableau::Cellule>(cases[4]), (tableau::Cellule{.texte = c.reste_lu, .nombre = true}));
    }
}

}  // namespace
