// CTest label: fiche_eleve
// The pupil record against the demo instance: the instance, a client signed in as an account, a
// mirror of its own holding what the workstation would have pulled of a pupil, and record
// windows built over them.
#pragma once

#include "api/client.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/widgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace essai_fiche {

struct Banc {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client;
    std::unique_ptr<miroir::Miroir> miroir;

    Banc()
        : client(soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe())),
          miroir(std::make_unique<miroir::Miroir>(dossier.chemin(), compte())) {}
    ~Banc() { miroir->fermer(); }

    QString compte() const { return QStringLiteral("127.0.0.1:%1|demo").arg(instance.port()); }

    // A client of one of the demo's role accounts.
    api::client::ClientApi role(const QString& identifiant) const {
        return soutien::connecte(instance, identifiant, soutien::MDP_ROLES);
    }

    // The pupil's row as the server serves it.
    Json ligne(const QString& id) { return client.get(QStringLiteral("/ressources/eleves/") + id + QLatin1Char('/')); }

    // The first pupil with a validated enrolment of an open year (with a seeded photo, or not).
    Json eleve_inscrit(std::optional<bool> avec_photo = std::nullopt) {
        QSet<QString> ouvertes;
        for (const Json& a : soutien::toutes(client, QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "est_active") == true) ouvertes << soutien::id(a["id"]);
        QSet<QString> inscrits;
        for (const Json& i : soutien::toutes(client, QStringLiteral("inscriptions")))
            if (i.value("statut", "") == "validee" && ouvertes.contains(soutien::id(i["annee_scolaire"])))
                inscrits << soutien::id(i["eleve"]);
        for (const Json& e : soutien::toutes(client, QStringLiteral("eleves"))) {
            const bool photo = !valeurs::texte_de(e, "photo").isEmpty();
            if (inscrits.contains(soutien::id(e["id"])) && (!avec_photo || *avec_photo == photo)) return e;
        }
        return Json::object();
    }

    // A class of an open year.
    Json classe_ouverte() {
        QSet<QString> ouvertes;
        for (const Json& a : soutien::toutes(client, QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "est_active") == true) ouvertes << soutien::id(a["id"]);
        for (const Json& c : soutien::toutes(client, QStringLiteral("classes")))
            if (ouvertes.contains(soutien::id(c["annee_scolaire"]))) return c;
        return Json::object();
    }

    // A new pupil of that class, enrolled and validated when asked.
    Json creer_eleve(const Json& classe, const char* prenom, const char* nom, const char* sexe, const char* naissance,
                     bool inscrit) {
        const Json cree = client.post(QStringLiteral("/ressources/eleves/"), Json{{"prenom", prenom},
                                                                                  {"nom", nom},
                                                                                  {"sexe", sexe},
                                                                                  {"date_naissance", naissance},
                                                                                  {"classe", classe["id"]}});
        if (inscrit)
            client.post(QStringLiteral("/ressources/inscriptions/"),
                        Json{{"eleve", cree["id"]},
                             {"classe", classe["id"]},
                             {"statut", "validee"},
                             {"type_inscription", "nouveau"},
                             {"annee_scolaire", classe["annee_scolaire"]}});
        return cree;
    }

    // What a synchronised workstation holds of a pupil: its row, its enrolments, their payments
    // and its absences, as served.
    void refleter(const Json& eleve) {
        const QString id = soutien::id(eleve["id"]);
        miroir->poser(QStringLiteral("eleves"), std::vector<Json>{eleve}, false);
        std::vector<Json> inscriptions, versements, absences;
        QSet<QString> siennes;
        for (const Json& i : soutien::toutes(client, QStringLiteral("inscriptions")))
            if (soutien::id(i["eleve"]) == id) {
                inscriptions.push_back(i);
                siennes << soutien::id(i["id"]);
            }
        for (const Json& v : soutien::toutes(client, QStringLiteral("encaissements")))
            if (siennes.contains(soutien::id(v["inscription"]))) versements.push_back(v);
        for (const Json& a : soutien::toutes(client, QStringLiteral("absences")))
            if (soutien::id(a["eleve"]) == id) absences.push_back(a);
        miroir->poser(QStringLiteral("inscriptions"), inscriptions, false);
        miroir->poser(QStringLiteral("encaissements"), versements, false);
        miroir->poser(QStringLiteral("absences"), absences, false);
    }

    std::unique_ptr<fiche::FicheEleve> fiche(const Json& ligne_, std::optional<QSet<QString>> droits = std::nullopt,
                                             cache::Cache* cache = nullptr, api::client::ClientApi* autre = nullptr) {
        auto f = std::make_unique<fiche::FicheEleve>(ligne_, autre ? autre : &client, cache, miroir.get(),
                                                     std::move(droits));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        return f;
    }
};

// The footer's four governed buttons that show, in the footer's order.
inline QStringList actions_visibles(const fiche::FicheEleve& f) {
    QStringList l;
    for (QPushButton* b : {f.bouton_modifier, f.bouton_encaisser, f.bouton_documents, f.bouton_bulletin})
        if (!b->isHidden()) l << b->text();
    return l;
}

// The entry of the documents menu with that label, none when it is not offered.
inline QAction* entree_du_menu(const fiche::FicheEleve& f, const QString& libelle) {
    for (QAction* a : f.menu_documents->actions())
        if (a->text() == libelle) return a;
    return nullptr;
}

}  // namespace essai_fiche
