// A workstation for the writing tests: a resource screen over its own mirror and queue, and an
// API client whose transport records every request and answers as the test says (no answer at
// all by default: the workstation is offline).
#pragma once

#include "api/client.h"
#include "socle/erreurs.h"
#include "stockage/attente.h"
#include "ui/ressource/banc.h"
#include "ui/ressource/formulaire.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace essai_enregistrement {

using essai_ressource::Banc;
using Requete = api::client::Requete;
using Reponse = api::client::Reponse;

inline Reponse repondre(int statut, const Json& corps = nullptr) {
    Reponse r;
    r.statut = statut;
    if (!corps.is_null()) r.corps = QByteArray::fromStdString(json::compact(corps));
    return r;
}

struct Poste {
    Banc banc;
    std::vector<Requete> requetes;
    // None: no answer (HorsLigne).
    std::function<Reponse(const Requete&)> reponse;
    api::client::ClientApi client;
    attente::FileDattente file;

    Poste()
        : client(QStringLiteral("http://127.0.0.1:9/api/v1"),
                 api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")),
                 [this](const Requete& r) {
                     requetes.push_back(r);
                     if (!reponse) throw HorsLigne(QStringLiteral("Pas de réseau."));
                     return reponse(r);
                 }),
          file(banc.dossier.chemin(), essai_ressource::COMPTE) {}

    std::unique_ptr<ressource::EcranRessource> ecran(const QString& nom) {
        auto e = banc.ecran(nom, &client);
        e->file = &file;
        e->show();
        e->charger();
        return e;
    }

    // The body a request carried.
    static Json corps_de(const Requete& r) { return json::lire(r.corps).value_or(Json()); }
};

// The text of the open form's banner, empty when no form is open.
inline QString message_du_formulaire(const ressource::EcranRessource& e) {
    const formulaire::FormulaireRessource* f = e.formulaire_ouvert();
    return f && f->bandeau ? f->bandeau->texte() : QString();
}

}  // namespace essai_enregistrement
