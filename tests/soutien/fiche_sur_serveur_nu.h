// A record the test writes itself, opened as a person opens it: a bare server of the test's own
// answers the account's profile and the record's path (nothing else: every other path is not
// found), a workspace opens over it on a mirror holding the record's row, the list of that row is
// opened from the rail and the row double-clicked. For widget tests only (needs the application
// and Qt Test).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/json.h"
#include "soutien/espace_ouvert.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace soutien {

class ServeurDeFiche {
public:
    // `droits`: the rights the profile declares (none declared: every list is open); `menu`: the
    // codes its menu lists.
    explicit ServeurDeFiche(std::optional<QSet<QString>> droits = std::nullopt, const QStringList& menu = {}) {
        Json navigation = Json::array();
        for (const QString& code : menu)
            navigation.push_back(
                Json{{"code", code.toStdString()}, {"libelle", code.toStdString()}, {"icone", "point"}});
        profil_ = Json{{"utilisateur",
                        {{"first_name", "Awa"}, {"last_name", "Diallo"}, {"username", "awa"}, {"role", "direction"}}},
                       {"navigation", navigation}};
        if (droits) {
            Json d = Json::array();
            for (const QString& droit : *droits) d.push_back(droit.toStdString());
            profil_["droits_effectifs"] = d;
        }
        serveur_.serveur.Get(".*", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard l(garde_);
            const auto servi = corps_.find(q.path);
            if (q.path == "/api/v1/moi/") {
                r.set_content(profil_.dump(), "application/json");
            } else if (servi != corps_.end()) {
                r.set_content(servi->second, "application/json");
            } else {
                r.status = 404;
                r.set_content(R"({"detail":"Introuvable."})", "application/json");
            }
        });
        serveur_.demarrer();
    }
    ServeurDeFiche(const ServeurDeFiche&) = delete;
    ServeurDeFiche& operator=(const ServeurDeFiche&) = delete;

    // Keys added to the profile (its schools, say), and the profile as it is served.
    void completer_le_profil(const Json& ajouts) {
        std::lock_guard l(garde_);
        for (auto it = ajouts.begin(); it != ajouts.end(); ++it) profil_[it.key()] = it.value();
    }
    Json profil() const {
        std::lock_guard l(garde_);
        return profil_;
    }
    // The body served at `chemin` under the API root ("/enseignants/7/") from now on, as it stands.
    void servir(const QString& chemin, const Json& corps) { servir(chemin, corps.dump()); }
    void servir(const QString& chemin, const std::string& texte) {
        std::lock_guard l(garde_);
        corps_["/api/v1" + chemin.toStdString()] = texte;
    }
    // Nobody answers from now on: the network is down.
    void arreter() { serveur_.arreter(); }
    // How many times `chemin` was read, and every request that came ("GET /api/v1/…").
    std::size_t lectures(const QString& chemin) const { return serveur_.nombre("/api/v1" + chemin.toStdString()); }
    QStringList requetes() const {
        QStringList r;
        for (const RequeteRecue& q : serveur_.recues()) r << QString::fromStdString(q.methode + " " + q.chemin);
        return r;
    }

    api::client::ClientApi client() const {
        return api::client::ClientApi(serveur_.racine(), api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    }

private:
    Json profil_;
    mutable std::mutex garde_;
    std::map<std::string, std::string> corps_;
    ServeurLocal serveur_;
};

// The workspace over that server, on a mirror of its own holding the rows the test gives, which
// serves the resources named (the lists it offers): shown as the active window.
struct EspaceDeFiche {
    DossierTemporaire dossier;
    api::client::ClientApi client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<miroir::Miroir> propre;  // the mirror of its own, when the test gives none
    miroir::Miroir* miroir;
    std::unique_ptr<espace::Espace> e;

    std::unique_ptr<cache::Cache> cache;  // the read cache, when the profile was kept in it

    // `commun`: a mirror the test fills and keeps, else one of its own. `profil_garde`: the
    // server's profile kept in a read cache as from an earlier sign-in (the workspace then opens
    // its menu when nobody answers).
    EspaceDeFiche(const ServeurDeFiche& serveur, const QStringList& ressources, QSize taille = QSize(1280, 800),
                  const QStringList& fonctions = {}, miroir::Miroir* commun = nullptr, bool profil_garde = false)
        : client(serveur.client()),
          propre(commun ? nullptr
                        : std::make_unique<miroir::Miroir>(dossier.chemin(), QStringLiteral("127.0.0.1|fiche"))),
          miroir(commun ? commun : propre.get()) {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        capacites.ressources = ressources;
        for (const QString& f : fonctions) capacites.fonctions.insert(f);
        marque.nom = QStringLiteral("Mirevo");
        if (profil_garde) {
            cache = std::make_unique<cache::Cache>(dossier.chemin(), QStringLiteral("127.0.0.1|fiche"));
            cache->poser(client.racine(), QStringLiteral("/moi/"), serveur.profil());
        }
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        e = std::make_unique<espace::Espace>(&client, &capacites, &marque, cache.get(), nullptr, miroir, nullptr,
                                             options);
        e->resize(taille);
        montrer(*e);
    }
    ~EspaceDeFiche() {
        e.reset();
        QApplication::processEvents();
        if (propre) propre->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }
    EspaceDeFiche(const EspaceDeFiche&) = delete;
    EspaceDeFiche& operator=(const EspaceDeFiche&) = delete;

    // The record of the row `ligne` of list `ressource`: the row put in the mirror, the list
    // opened from the rail (read again by F5 when it shows already), the row double-clicked;
    // what the workspace shows then, null when no record came up.
    template <class Fiche> Fiche* ouvrir(const QString& ressource, const Json& ligne) {
        miroir->poser(ressource, std::vector<Json>{ligne}, false);
        ressource::EcranRessource* liste = nullptr;
        if (e->code_courant() == QStringLiteral("r:") + ressource) {
            actualiser(*e);
            liste = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
        } else {
            liste = ouvrir_la_liste(*e, ressource);
        }
        if (!liste) return nullptr;
        return qobject_cast<Fiche*>(ouvrir_la_ligne(*e, *liste, valeurs::texte_de(ligne, "id")));
    }

    // Back to `page` by the key « Précédent » (Alt+Left), pressed until it shows again (three
    // times at most): whether it shows.
    bool revenir_a(const QWidget* page) {
        for (int i = 0; i < 3 && e->ecran_courant() != page; ++i) {
            QApplication::setActiveWindow(e->window());
            QWidget* ici = QApplication::focusWidget();
            QTest::keyClick(ici && ici->window() == e->window() && ici->isVisible() ? ici : e->window(), Qt::Key_Left,
                            Qt::AltModifier);
            QApplication::processEvents();
        }
        return e->ecran_courant() == page;
    }
};

}  // namespace soutien
