// A workstation opened without the network on a mirror the test fills: the account's profile kept
// from an earlier sign-in (its menu lists the codes the test names), the whole workspace shown as
// the active window, and a screen opened as a person opens it, by its row of the panel. No write
// queue: the workspace starts no synchronisation beside the test. For widget tests only.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <memory>

namespace soutien {

// The profile the server answers at /moi/ for an account of that role whose menu lists `codes`.
inline Json profil_de_menu(const QStringList& codes, const QString& role = QStringLiteral("direction")) {
    Json navigation = Json::array();
    for (const QString& code : codes)
        navigation.push_back(Json{{"code", code.toStdString()}, {"libelle", code.toStdString()}, {"icone", "point"}});
    return Json{{"utilisateur",
                 {{"first_name", "Awa"}, {"last_name", "Diallo"}, {"username", "awa"}, {"role", role.toStdString()}}},
                {"navigation", navigation}};
}

// Clicks the rail's groups of `espace` until the panel lists the row of `code`, then that row; the
// screen then in view, nullptr when the panel never listed it or another screen shows.
template <class E> E* ouvrir_du_panneau(espace::Espace& espace, const QString& code) {
    return ouvrir_du_menu<E>(espace, code);
}

struct EspaceSurMiroir {
    static inline const QString COMPTE = QStringLiteral("ecole|essai");
    static inline const QString RACINE_MORTE = QStringLiteral("http://127.0.0.1:9/api/v1");  // nothing listens

    DossierTemporaire dossier;
    api::client::ClientApi mort{RACINE_MORTE};
    api::client::ClientApi* client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    cache::Cache cache{dossier.chemin(), COMPTE};
    std::unique_ptr<miroir::Miroir> miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
    std::unique_ptr<espace::Espace> espace;

    // `codes`: the menu the kept profile lists; `autre`: a client of the test's own (its server
    // answers what it is told), else one that reaches nothing.
    explicit EspaceSurMiroir(const QStringList& codes, api::client::ClientApi* autre = nullptr,
                             const QString& role = QStringLiteral("direction"))
        : client(autre ? autre : &mort) {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        cache.poser(client->racine(), QStringLiteral("/moi/"), profil_de_menu(codes, role));
    }
    ~EspaceSurMiroir() {
        espace.reset();
        if (miroir) miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }
    EspaceSurMiroir(const EspaceSurMiroir&) = delete;
    EspaceSurMiroir& operator=(const EspaceSurMiroir&) = delete;

    // The workspace opened (again) on the stores, `sans_miroir` as a workstation that never
    // downloaded, `sans_cache` as one that keeps no answer (its profile then read from the test's
    // own server); shown as the active window.
    espace::Espace& ouvrir(bool sans_miroir = false, bool sans_cache = false) {
        espace.reset();
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        espace = std::make_unique<espace::Espace>(client, &capacites, &marque, sans_cache ? nullptr : &cache, nullptr,
                                                  sans_miroir ? nullptr : miroir.get(), nullptr, options);
        espace->resize(1280, 800);
        montrer(*espace);
        return *espace;
    }

    // The screen of `code` opened from the panel (see ouvrir_du_panneau).
    template <class E> E* ouvrir_le_code(const QString& code) {
        if (!espace) ouvrir();
        return ouvrir_du_panneau<E>(*espace, code);
    }

    // A key where the workspace takes it.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
        QTest::keyClick(espace.get(), cle, modificateurs);
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

}  // namespace soutien
