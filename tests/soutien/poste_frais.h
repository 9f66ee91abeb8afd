// A workstation as a person finds it on a new machine: signed in to a demo instance with the
// demonstration account, its copy filled afresh in a folder of its own, its workspace shown at
// 1366 × 768; and the readings of its lists a screen test makes (a list opened from the menu and
// loaded, the text of a cell under its header).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "socle/erreurs.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/ressource/ressource.h"

#include <QApplication>

#include <memory>

namespace soutien {

// A workstation signed in to the instance with the demonstration account, its copy filled afresh
// in a folder of its own, and its workspace shown at 1366 × 768.
struct PosteFrais {
    DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    api::enseignant::Compte compte;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<miroir::Miroir> miroir;
    std::unique_ptr<espace::Espace> e;

    explicit PosteFrais(const InstanceDemo& instance) {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        client->connecter(instance.identifiant(), instance.mot_de_passe());
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        compte = api::enseignant::Compte::depuis(client->get(QStringLiteral("/moi/")));
        marque.nom = QStringLiteral("Mirevo");
        const QString cle = QStringLiteral("demo|") + compte.identifiant;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), cle);
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), cle);
        const synchro::Rapport rapport =
            synchro::tirer(*client, *miroir, essai_commandes::servies_a(capacites, compte));
        if (!rapport.erreurs.isEmpty()) throw Erreur(rapport.erreurs.join(QLatin1Char('\n')));
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        e = std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), nullptr, miroir.get(),
                                             nullptr, options);
        essai_commandes::montrer(*e);
        e->resize(1366, 768);
        QApplication::processEvents();
    }
    ~PosteFrais() {
        e.reset();
        QApplication::processEvents();
        miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }
    PosteFrais(const PosteFrais&) = delete;
    PosteFrais& operator=(const PosteFrais&) = delete;
};

// The text of the cell of the table row `rang` under the header `entete`; empty when no column has
// it.
inline QString cellule(const ressource::EcranRessource& liste, int rang, const QString& entete) {
    const QAbstractItemModel* m = liste.tableau->model();
    QStringList entetes;
    for (int c = 0; c < m->columnCount(); ++c) {
        entetes << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (entetes.back().compare(entete, Qt::CaseInsensitive) == 0)
            return m->data(m->index(rang, c), Qt::DisplayRole).toString();
    }
    return QStringLiteral("(aucune colonne « ") + entete + QStringLiteral(" » parmi : ") + entetes.join(", ") +
           QStringLiteral(")");
}

// The list `nom` opened from the menu, once loaded; none when it does not open.
inline ressource::EcranRessource* liste_chargee(espace::Espace& e, const QString& nom) {
    ressource::EcranRessource* liste = ouvrir_la_liste(e, nom);
    if (!liste) return nullptr;
    attendre([&] { return !liste->en_chargement(); }, 20000);
    QApplication::processEvents();
    return liste;
}

}  // namespace soutien
