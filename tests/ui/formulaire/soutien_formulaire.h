// What the form's tests share: a mirror in a temporary folder holding a few schools, and small
// catalogue entries made for one case.
#pragma once

#include "catalogue/ressources.h"
#include "socle/json.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/ressource/formulaire.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace soutien_formulaire {

// A mirror of its own, holding `ecoles` (objects with `id` and `nom`).
struct MiroirDEcoles {
    explicit MiroirDEcoles(const Json& ecoles = Json::array()) : miroir(dossier.chemin(), QStringLiteral("i|moi")) {
        miroir.poser(QStringLiteral("ecoles"), ecoles);
    }
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir;
};

inline Json trois_ecoles() {
    return Json::array({{{"id", "e2"}, {"nom", "Lycée Zoumana"}},
                        {{"id", "e1"}, {"nom", "Collège Amadou"}},
                        {{"id", "e3"}, {"nom", ""}}});
}

// A resource drawn from these fields alone.
inline ressources::Ressource ressource_de(QList<ressources::Champ> champs, bool par_ecole = false) {
    ressources::Ressource r;
    r.nom = QStringLiteral("essais");
    r.titre = QStringLiteral("Essais");
    r.description = QStringLiteral("Des champs pour voir");
    r.champs = std::move(champs);
    r.par_ecole = par_ecole;
    return r;
}

// A form of one field, created (no row) or modified.
inline std::unique_ptr<formulaire::FormulaireRessource> formulaire_de(const ressources::Champ& champ,
                                                                      const Json& ligne = Json()) {
    return std::make_unique<formulaire::FormulaireRessource>(ressource_de({champ}), nullptr, QString(), ligne);
}

inline const ressources::Ressource& eleves() { return *ressources::trouver(u"eleves"); }

}  // namespace soutien_formulaire
