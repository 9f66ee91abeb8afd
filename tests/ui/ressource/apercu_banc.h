// CTest label: apercu
// A resource screen on a mirror of its own (a temporary data folder, its configuration too),
// rows written straight into the mirror, and chart series registered for the time of a test.
#pragma once

#include "catalogue/ressources.h"
#include "regles/series/series.h"
#include "socle/json.h"
#include "soutien/acces/ressource.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/ressource/ressource.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace essai_apercu {

inline const QString COMPTE = QStringLiteral("127.0.0.1:8765|direction");

struct Banc {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<miroir::Miroir> miroir;
    QStringList enregistrees;

    Banc() {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
    }
    ~Banc() {
        for (const QString& nom : std::as_const(enregistrees)) series::retablir_serie(nom);
        ressource::poser_le_dossier_de_configuration(QString());
        if (miroir) miroir->fermer();
    }

    std::unique_ptr<ressource::EcranRessource> ecran(const QString& nom,
                                                     api::client::ClientApi* client = nullptr) const {
        const ressources::Ressource* r = ressources::trouver(nom);
        if (!r) return nullptr;
        std::unique_ptr<ressource::EcranRessource> e(
            static_cast<ressource::EcranRessource*>(ressource::fabriquer(*r)(client, nullptr, nullptr)));
        e->miroir = miroir.get();
        e->resize(1280, 800);
        return e;
    }

    void poser(const QString& nom, const std::vector<Json>& lignes) const { miroir->poser(nom, lignes, false); }

    // A series known under `nom` until the end of the test.
    void serie(const QString& nom, series::FonctionSerie f) {
        series::enregistrer_serie(nom, std::move(f));
        enregistrees << nom;
    }
};

// The titles of the cards the overview row holds now, in order.
inline QStringList titres_des_cartes(const ressource::EcranRessource& e) {
    QStringList titres;
    // Only read: the accessor takes the screen as it is built.
    QHBoxLayout* rangee = essai::acces(const_cast<ressource::EcranRessource&>(e))._rangee_graphiques();
    if (!rangee) return titres;
    for (int i = 0; i < rangee->count(); ++i)
        if (QWidget* w = rangee->itemAt(i)->widget())
            if (auto* t = w->findChild<QWidget*>(QStringLiteral("Graphique")))
                titres << t->property("titre").toString();
    return titres;
}

}  // namespace essai_apercu
