// CTest label: regard
// The school and year selectors of the workspace: when a choice is offered, what is viewed at
// the start (the single school, the remembered school and year, the open year), what a switch
// changes (the client, the tooltip, the status bar, the banner, the remembered view, the open
// screen reloaded under its veil), and a year selector made when a school first brings two years.
#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/kit/occupation.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString RACINE = QStringLiteral("http://127.0.0.1:9/api/v1");
const QString COMPTE = QStringLiteral("https://ecole.test|amina");

Json ecole(const char* id, const char* nom) { return Json{{"id", id}, {"nom", nom}}; }

Json annee(const char* id, const char* libelle, const char* ecole_, bool active, bool cloturee) {
    const std::string debut = std::string(libelle).substr(0, 4) + "-09-01";
    return Json{{"id", id},
                {"libelle", libelle},
                {"ecole", ecole_},
                {"est_active", active},
                {"cloturee", cloturee},
                {"etat", cloturee ? "cloturee" : "en_cours"},
                {"date_debut", debut}};
}

// The workspace of one account, offline: the person from the read cache, the years from the mirror.
struct Regard {
    explicit Regard(const Json& ecoles, std::vector<Json> annees_ = {}, std::optional<bool> choix = std::nullopt) {
        client = std::make_unique<api::client::ClientApi>(RACINE, std::nullopt,
                                                          [](const api::client::Requete&) -> api::client::Reponse {
                                                              throw HorsLigne(QStringLiteral("Connexion refusée."));
                                                          });
        capacites.revision = 40;
        capacites.ressources = {QStringLiteral("eleves"), QStringLiteral("classes"), QStringLiteral("ecoles")};
        marque.nom = QStringLiteral("Mirevo");
        moi = Json{{"utilisateur", {{"first_name", "Amina"}, {"last_name", "Diallo"}, {"username", "amina"}}},
                   {"ecoles", ecoles},
                   {"navigation", Json::array({Json{{"code", "eleves"}, {"libelle", "Élèves"}, {"icone", "eleve"}}})}};
        if (choix) moi["choix_ecole"] = *choix;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), COMPTE);
        cache->poser(RACINE, QStringLiteral("/moi/"), moi);
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), COMPTE);
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
        miroir->poser_profil(moi);
        miroir->poser(QStringLiteral("eleves"),
                      Json::parse(R"([{"id": "11", "nom": "Ba", "nom_complet": "Awa Ba", "ecole": "1"},
                                                               {"id": "22", "nom": "Sy", "nom_complet": "Omar Sy", "ecole": "2"}])"));
        if (!annees_.empty()) miroir->poser(QStringLiteral("annees-scolaires"), annees_);
    }

    std::unique_ptr<espace::Espace> construire(const QString& ecole_ = {}, const QString& annee_ = {}) {
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        options.regard = {ecole_, annee_};
        options.retenir = [this](const std::optional<QString>& e, const QString& a) {
            retenus.append({e.value_or(QStringLiteral("∅")), a});
            if (refuser_l_ecriture) throw Erreur(QStringLiteral("Le disque est plein."));
        };
        return std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(),
                                                miroir.get(), nullptr, std::move(options));
    }

    // Opens the pupils' list and notes the veil of each reload it goes through from now on.
    ressource::EcranRessource* ouvrir_la_liste(espace::Espace& espace_) {
        // The veil covers a window on screen only.
        espace_.resize(1280, 800);
        espace_.show();
        auto* e = soutien::ouvrir_la_liste_par_la_palette(espace_, ressources::trouver(u"eleves")->titre);
        if (!e) return nullptr;
        // A reload redraws the table, which first drops the chosen row: the veil is up then.
        QObject::connect(e->tableau->selectionModel(), &QItemSelectionModel::selectionChanged, e, [this, e] {
            if (occupation::voile_courant()) voiles << occupation::voile_courant()->texte;
            // The row chosen again within the reload, to meet its next redraw under the veil.
            e->tableau->selectRow(0);
        });
        soutien::cliquer_la_cellule(e->tableau, e->tableau->model()->index(0, 1));
        voiles.clear();
        return e;
    }

    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    Json moi;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
    QList<std::pair<QString, QString>> retenus;
    bool refuser_l_ecriture = false;
    QStringList voiles;
};

QString contexte(const espace::Espace& e) { return e.barre->zone_contexte()->text(); }

const Json TROIS = Json::array({ecole("1", "Lycée Senghor"), ecole("2", "Collège Ba"), ecole("3", "École Sy")});

}  // namespace

TEST(Regard, sans_choix_d_ecole_l_ecole_est_posee_et_dite) {
    struct Cas {
        Json ecoles;
        std::optional<bool> choix;
        const char* marque;
        const char* ecole_vue;
        const char* contexte;
    };
    for (const Cas& c :
         {Cas{Json::array({ecole("1", "Lycée Senghor")}), std::nullopt, "Mirevo", "1", "Mirevo · Lycée Senghor"},
          Cas{Json::array({ecole("1", "Lycée Senghor")}), std::nullopt, "Lycée Senghor", "1", "Lycée Senghor"},
          Cas{TROIS, false, "Mirevo", "", "Mirevo · Tout mon périmètre"},
          Cas{TROIS, false, "", "", "Tout mon périmètre"}}) {
        Regard r(c.ecoles, {}, c.choix);
        r.marque.nom = QString::fromUtf8(c.marque);
        auto espace_ = r.construire(QStringLiteral("2"));
        EXPECT_EQ(espace_->selecteur, nullptr) << c.contexte;
        EXPECT_EQ(r.client->ecole, QString::fromUtf8(c.ecole_vue)) << c.contexte;
        EXPECT_EQ(contexte(*espace_), QString::fromUtf8(c.contexte));
        EXPECT_FALSE(espace_->choisir_l_ecole(QString()));
        EXPECT_TRUE(r.retenus.isEmpty());
    }
}

TEST(Regard, trois_ecoles_au_depart_puis_tout_le_perimetre) {
    // Nothing remembered: the whole scope, nothing written.
    {
        Regard r(TROIS);
        auto espace_ = r.construire();
        ASSERT_NE(espace_->selecteur, nullptr);
        EXPECT_EQ(espace_->selecteur->objectName(), QStringLiteral("selecteur_ecole"));
        EXPECT_EQ(espace_->selecteur->count(), 4);
        EXPECT_EQ(espace_->selecteur->currentText(), espace::TOUT_LE_PERIMETRE);
        EXPECT_EQ(espace_->selecteur->toolTip(), QStringLiteral("L'école que vous regardez"));
        EXPECT_TRUE(r.client->ecole.isEmpty());
        EXPECT_TRUE(r.retenus.isEmpty());
    }
    // A school that is no longer the account's is passed over.
    {
        Regard r(TROIS);
        auto espace_ = r.construire(QStringLiteral("99"));
        EXPECT_TRUE(r.client->ecole.isEmpty());
        EXPECT_EQ(espace_->selecteur->currentIndex(), 0);
    }
    Regard r(TROIS);
    auto espace_ = r.construire(QStringLiteral("2"));
    EXPECT_EQ(r.client->ecole, QStringLiteral("2"));
    EXPECT_EQ(espace_->selecteur->currentText(), QStringLiteral("Collège Ba"));
    EXPECT_EQ(contexte(*espace_), QStringLiteral("Mirevo · Collège Ba"));
    EXPECT_TRUE(r.retenus.isEmpty());
    ressource::EcranRessource* liste = r.ouvrir_la_liste(*espace_);
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->lignes.size(), 1u);
    // The whole scope: the client, the tooltip, the status bar, the remembered view, the reload.
    EXPECT_TRUE(espace_->choisir_l_ecole(QString()));
    EXPECT_TRUE(r.client->ecole.isEmpty());
    EXPECT_EQ(espace_->selecteur->toolTip(), QStringLiteral("Toutes les écoles de votre périmètre"));
    EXPECT_EQ(contexte(*espace_), QStringLiteral("Mirevo · Tout mon périmètre"));
    EXPECT_EQ(r.retenus, (QList<std::pair<QString, QString>>{{QStringLiteral("∅"), QString()}}));
    EXPECT_TRUE(r.voiles.contains(QStringLiteral("Changement d'école…"))) << r.voiles.join('|').toStdString();
    EXPECT_EQ(liste->lignes.size(), 2u);
    // A school of the account; one it does not have changes nothing.
    EXPECT_TRUE(espace_->choisir_l_ecole(QStringLiteral("3")));
    EXPECT_EQ(espace_->selecteur->toolTip(), QStringLiteral("École Sy"));
    EXPECT_FALSE(espace_->choisir_l_ecole(QStringLiteral("99")));
    EXPECT_EQ(r.client->ecole, QStringLiteral("3"));
    EXPECT_EQ(r.retenus.size(), 2);
}

TEST(Regard, annees_proposees_par_libelle_et_annee_ouverte) {
    // Two schools with the same two labels, viewed whole: two entries, the newer first, each
    // naming both schools' years.
    {
        Regard r(Json::array({ecole("1", "Lycée Senghor"), ecole("2", "Collège Ba")}),
                 {annee("a1", "2024-2025", "1", false, true), annee("a2", "2025-2026", "1", true, false),
                  annee("b1", "2024-2025", "2", false, true), annee("b2", "2025-2026", "2", true, false)});
        auto espace_ = r.construire();
        ASSERT_NE(espace_->selecteur_annee, nullptr);
        EXPECT_EQ(espace_->selecteur_annee->objectName(), QStringLiteral("selecteur_annee"));
        ASSERT_EQ(espace_->selecteur_annee->count(), 2);
        EXPECT_EQ(espace_->selecteur_annee->itemData(0).toString(), QStringLiteral("2025-2026"));
        EXPECT_EQ(espace_->selecteur_annee->itemText(1), QStringLiteral("2024-2025 (archive)"));
        for (const annees::AnneeRegardee& a : essai::acces(*espace_)._annees_proposees())
            EXPECT_EQ(a.ids.size(), 2) << a.libelle.toStdString();
        ASSERT_TRUE(r.client->annee);
        EXPECT_EQ(r.client->annee->libelle, QStringLiteral("2025-2026"));
        EXPECT_TRUE(espace_->bandeau_annee->texte().isEmpty());
        EXPECT_EQ(contexte(*espace_), QStringLiteral("Mirevo · Tout mon périmètre · 2025-2026"));
        EXPECT_TRUE(r.retenus.isEmpty());
    }
    // Open in two schools wins over open in a third.
    Regard r(TROIS, {annee("a1", "2024-2025", "1", false, true), annee("a2", "2025-2026", "1", true, false),
                     annee("b2", "2025-2026", "2", true, false), annee("c1", "2024-2025", "3", true, false)});
    auto espace_ = r.construire();
    ASSERT_TRUE(r.client->annee);
    EXPECT_EQ(r.client->annee->libelle, QStringLiteral("2025-2026"));
    EXPECT_EQ(espace_->selecteur_annee->currentData().toString(), QStringLiteral("2025-2026"));
    // A remembered label is viewed at the next opening, under its banner.
    Regard retenu(Json::array({ecole("1", "Lycée Senghor")}),
                  {annee("a1", "2024-2025", "1", false, true), annee("a2", "2025-2026", "1", true, false)});
    auto rouvert = retenu.construire(QStringLiteral("1"), QStringLiteral("2024-2025"));
    EXPECT_EQ(retenu.client->annee->libelle, QStringLiteral("2024-2025"));
    EXPECT_EQ(rouvert->bandeau_annee->texte(), QStringLiteral("Année 2024-2025 — archive, clôturée : lecture seule"));
    EXPECT_TRUE(retenu.retenus.isEmpty());
}

TEST(Regard, annee_close_bandeau_et_retour_a_l_annee_ouverte) {
    Regard r(Json::array({ecole("1", "Lycée Senghor")}),
             {annee("a1", "2024-2025", "1", false, true), annee("a2", "2025-2026", "1", true, false)});
    auto espace_ = r.construire();
    ASSERT_NE(espace_->selecteur_annee, nullptr);
    EXPECT_EQ(espace_->selecteur_annee->toolTip(), QStringLiteral("L'année scolaire que vous regardez"));
    EXPECT_EQ(espace_->bandeau_annee->bouton()->text(), QStringLiteral("Revenir à l'année ouverte"));
    ressource::EcranRessource* liste = r.ouvrir_la_liste(*espace_);
    ASSERT_NE(liste, nullptr);
    const int lectures = liste->lectures.compter;

    const QString archive = QStringLiteral("Année 2024-2025 — archive, clôturée : lecture seule");
    EXPECT_TRUE(espace_->choisir_l_annee(QStringLiteral("2024-2025")));
    EXPECT_EQ(r.client->annee->libelle, QStringLiteral("2024-2025"));
    EXPECT_EQ(espace_->bandeau_annee->texte(), archive);
    EXPECT_EQ(espace_->bandeau_annee->ton, QStringLiteral("alerte"));
    EXPECT_FALSE(espace_->bandeau_annee->isHidden());
    EXPECT_EQ(espace_->selecteur_annee->toolTip(), archive);
    EXPECT_EQ(contexte(*espace_), QStringLiteral("Mirevo · Lycée Senghor · 2024-2025 (archive)"));
    EXPECT_EQ(liste->lectures.compter, lectures + 1);
    r.voiles.removeDuplicates();
    EXPECT_EQ(r.voiles, QStringList{QStringLiteral("Changement d'année…")});
    EXPECT_EQ(r.retenus.last(), (std::pair<QString, QString>{QStringLiteral("1"), QStringLiteral("2024-2025")}));
    EXPECT_FALSE(espace_->choisir_l_annee(QStringLiteral("2019-2020")));

    // The banner's button: back to the open year, through the selector.
    soutien::cliquer(espace_->bandeau_annee->bouton());
    EXPECT_EQ(espace_->selecteur_annee->currentData().toString(), QStringLiteral("2025-2026"));
    EXPECT_TRUE(espace_->bandeau_annee->texte().isEmpty());
    EXPECT_TRUE(espace_->bandeau_annee->isHidden());
    EXPECT_EQ(espace_->selecteur_annee->toolTip(), QStringLiteral("L'année scolaire que vous regardez"));
    EXPECT_EQ(liste->lectures.compter, lectures + 2);
    EXPECT_EQ(r.retenus.last(), (std::pair<QString, QString>{QStringLiteral("1"), QStringLiteral("2025-2026")}));

    // A configuration that cannot be written: the year changes all the same.
    r.refuser_l_ecriture = true;
    espace_->choisir_l_annee(QStringLiteral("2024-2025"));
    EXPECT_EQ(r.client->annee->libelle, QStringLiteral("2024-2025"));
    EXPECT_EQ(espace_->bandeau_annee->texte(), archive);
}

TEST(Regard, une_seule_annee_au_depart_puis_une_ecole_qui_en_a_deux) {
    Regard r(Json::array({ecole("1", "Lycée Senghor"), ecole("2", "Collège Ba")}),
             {annee("a2", "2025-2026", "1", false, true), annee("b1", "2024-2025", "2", false, true),
              annee("b2", "2025-2026", "2", true, false)});
    auto espace_ = r.construire(QStringLiteral("1"));
    // One closed year: no selector, no banner, no year in the status bar; the year is set.
    EXPECT_EQ(espace_->selecteur_annee, nullptr);
    ASSERT_TRUE(r.client->annee);
    EXPECT_EQ(r.client->annee->libelle, QStringLiteral("2025-2026"));
    EXPECT_TRUE(espace_->bandeau_annee->texte().isEmpty());
    EXPECT_EQ(contexte(*espace_), QStringLiteral("Mirevo · Lycée Senghor"));
    ressource::EcranRessource* liste = r.ouvrir_la_liste(*espace_);
    ASSERT_NE(liste, nullptr);

    // A school with two years: the year selector is made, in the open screen's header.
    ASSERT_TRUE(espace_->choisir_l_ecole(QStringLiteral("2")));
    ASSERT_NE(espace_->selecteur_annee, nullptr);
    EXPECT_TRUE(liste->entete->isAncestorOf(espace_->selecteur_annee));
    EXPECT_TRUE(espace_->selecteur_annee->isVisibleTo(liste->entete));
    EXPECT_EQ(espace_->selecteur_annee->count(), 2);
    EXPECT_EQ(espace_->selecteur_annee->currentData().toString(), QStringLiteral("2025-2026"));
    EXPECT_EQ(r.client->annee->ids, QStringList{QStringLiteral("b2")});
    EXPECT_EQ(contexte(*espace_), QStringLiteral("Mirevo · Collège Ba · 2025-2026"));
    EXPECT_EQ(r.retenus.last(), (std::pair<QString, QString>{QStringLiteral("2"), QStringLiteral("2025-2026")}));
    EXPECT_TRUE(espace_->choisir_l_annee(QStringLiteral("2024-2025")));
    EXPECT_EQ(espace_->bandeau_annee->texte(), QStringLiteral("Année 2024-2025 — archive, clôturée : lecture seule"));

    // Back to the school of one year: the label it lacks gives its own year; the choice hides.
    ASSERT_TRUE(espace_->choisir_l_ecole(QStringLiteral("1")));
    EXPECT_EQ(r.client->annee->ids, QStringList{QStringLiteral("a2")});
    EXPECT_TRUE(espace_->selecteur_annee->isHidden());
    EXPECT_TRUE(espace_->bandeau_annee->texte().isEmpty());
    EXPECT_EQ(contexte(*espace_), QStringLiteral("Mirevo · Lycée Senghor"));
    // Another screen shown keeps the hidden choice hidden.
    espace_->aller_a(QStringLiteral("r:classes"));
    ASSERT_NE(espace_->ecran_courant(), liste);
    EXPECT_TRUE(espace_->selecteur_annee->isHidden());
}
