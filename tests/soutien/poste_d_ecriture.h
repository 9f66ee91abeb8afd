// A workstation for the writing tests: an API client whose transport records every request and
// answers as the test says (no answer at all by default: the workstation is offline), a mirror
// and a queue. `PosteOuvert` shows them in a whole workspace, as after an offline opening (the
// head of school E1): the screens opened from the palette, their rows clicked, their forms filled
// from the keyboard and saved by a click; the tests of other folders open their screens so too.
// `Poste`, the screen alone, still serves the council page's tests.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/ressource_sur_miroir.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "ui/ressource/formulaire.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QString>
#include <QTableWidget>
#include <QThread>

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

inline const QString RACINE = QStringLiteral("http://127.0.0.1:9/api/v1");

struct PosteOuvert {
    Banc banc;
    std::vector<Requete> requetes;
    // None: no answer (HorsLigne).
    std::function<Reponse(const Requete&)> reponse;
    api::client::ClientApi client;
    attente::FileDattente file;
    cache::Cache cache;
    capacites::Capacites capacites;
    std::unique_ptr<soutien::EspaceOuvert> espace;

    // `ecoles`: the schools of the account's profile (one: the workspace views it).
    explicit PosteOuvert(const Json& ecoles = Json::array({Json{{"id", "E1"}, {"nom", "Lycée Senghor"}}}))
        : client(RACINE, api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")),
                 [this](const Requete& r) {
                     // The workspace's own threads (its synchronisation, its probe) copy the
                     // client: they find no network, and what is recorded is the window's.
                     if (QThread::currentThread() != QCoreApplication::instance()->thread())
                         throw HorsLigne(QStringLiteral("Pas de réseau."));
                     requetes.push_back(r);
                     if (!reponse) throw HorsLigne(QStringLiteral("Pas de réseau."));
                     return reponse(r);
                 }),
          file(banc.dossier.chemin(), essai_ressource::COMPTE),
          cache(banc.dossier.chemin(), essai_ressource::COMPTE) {
        capacites.revision = 40;
        for (const ressources::Ressource& r : ressources::CATALOGUE()) capacites.ressources << r.nom;
        Json moi = Json::parse(R"({
            "utilisateur": {"first_name": "Amina", "last_name": "Diallo", "username": "direction",
                            "role": "direction"}
        })");
        moi["ecoles"] = ecoles;
        cache.poser(RACINE, QStringLiteral("/moi/"), moi);
        banc.miroir->poser_profil(moi);
        // What a class's form asks for: its level and its average's formula.
        banc.poser(QStringLiteral("niveaux"), {Json{{"id", "n6"}, {"nom", "Sixième"}, {"cycle", "college"}}});
        banc.poser(QStringLiteral("formules-moyenne"), {Json{{"id", "f1"}, {"nom", "Moyenne simple"}}});
    }
    ~PosteOuvert() { espace.reset(); }

    // The workspace, made at the first call.
    espace::Espace& poste() {
        if (!espace)
            espace = std::make_unique<soutien::EspaceOuvert>(&client, &cache, banc.miroir.get(), banc.dossier.chemin(),
                                                             QSize(1280, 800), &capacites, &file);
        return *espace->e;
    }

    // The list of catalogue entry `nom` opened from the workspace's palette, shown and loaded; the
    // requests of its opening forgotten.
    ressource::EcranRessource* ecran(const QString& nom) {
        const ressources::Ressource* r = ressources::trouver(nom);
        ressource::EcranRessource* e = r ? soutien::ouvrir_la_liste_par_la_palette(poste(), r->titre) : nullptr;
        if (e) soutien::attendre([e] { return !e->en_chargement(); }, 10000);
        requetes.clear();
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

// A click on the row of that identifier, at its visible place; false when the list shows none.
inline bool cliquer_la_ligne(ressource::EcranRessource& e, const QString& id) {
    const int rang = soutien::rang_de_la_ligne(e, id);
    if (rang < 0) return false;
    soutien::cliquer_la_cellule(e.tableau, soutien::premiere_cellule(e, rang));
    return true;
}

// « Nouveau » clicked: the form it opened, null when none.
inline formulaire::FormulaireRessource* nouveau(ressource::EcranRessource& e) {
    soutien::cliquer(e.bouton_nouveau);
    return e.formulaire_ouvert();
}

// The row clicked, then « Modifier »: the form it opened, null when none.
inline formulaire::FormulaireRessource* modifier(ressource::EcranRessource& e, const QString& id) {
    if (!cliquer_la_ligne(e, id)) return nullptr;
    soutien::cliquer(e.bouton_modifier);
    return e.formulaire_ouvert();
}

// The form of the screen filled from the keyboard and saved by a click; false when a field was
// missing or refused the value.
inline bool enregistrer(ressource::EcranRessource& e, const Json& valeurs) {
    const bool ok = soutien::remplir_et_enregistrer(e.formulaire_ouvert(), valeurs);
    QCoreApplication::processEvents();
    return ok;
}

}  // namespace essai_enregistrement
