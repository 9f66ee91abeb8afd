// CTest label: fiche_classe
// A class record as a person opens it: the demo instance, a mirror holding only the rows the test
// puts in it, a workspace of an account over it, the classes list reached by the rail and the
// class's row double-clicked.
#pragma once

#include "socle/json.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/fiche/fiche_classe.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace essai_classe {

inline const QString MDP = QStringLiteral("m0t-de-passe");

struct Banc {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    std::unique_ptr<miroir::Miroir> miroir =
        std::make_unique<miroir::Miroir>(dossier.chemin(), QStringLiteral("poste"));

    ~Banc() { miroir->fermer(); }

    // A class of the instance as it serves it, put alone into the mirror (no pupil, no team).
    Json classe(const QString& id = {}) {
        Json c = id.isEmpty() ? soutien::toutes(client, QStringLiteral("classes")).front()
                              : client.get(QStringLiteral("/ressources/classes/") + id + QLatin1Char('/'));
        miroir->poser(QStringLiteral("classes"), std::vector<Json>{c}, false);
        return c;
    }

    // A client of a new account of the instance with only these rights.
    api::client::ClientApi compte(const char* identifiant, const QStringList& droits) const {
        Json liste = Json::array();
        for (const QString& d : droits) liste.push_back(d.toStdString());
        instance.creer_compte(
            Json{{"identifiant", identifiant}, {"mot_de_passe", MDP.toStdString()}, {"droits", liste}});
        return soutien::connecte(instance, QString::fromLatin1(identifiant), MDP);
    }
};

// The record of `classe` opened from the classes list of `e`, null when a step failed.
inline fiche_classe::FicheClasse* ouvrir(espace::Espace& e, const Json& classe) {
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("classes"));
    if (!liste) return nullptr;
    return qobject_cast<fiche_classe::FicheClasse*>(soutien::ouvrir_la_ligne(e, *liste, soutien::id(classe["id"])));
}

}  // namespace essai_classe
