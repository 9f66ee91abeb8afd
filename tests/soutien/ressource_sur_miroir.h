// A resource screen on a mirror of its own: a temporary data folder (its configuration too), the
// account's mirror, rows written straight into it, and the screen of any catalogue entry.
#pragma once

#include "catalogue/ressources.h"
#include "socle/json.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <vector>

namespace essai_ressource {

inline const QString COMPTE = QStringLiteral("127.0.0.1:8765|direction");

struct Banc {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<miroir::Miroir> miroir;

    Banc() {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
    }
    ~Banc() {
        ressource::poser_le_dossier_de_configuration(QString());
        if (miroir) miroir->fermer();
    }

    // The screen of a catalogue entry, made as the workspace makes it, given the mirror (or none).
    std::unique_ptr<ressource::EcranRessource> ecran(const QString& nom, api::client::ClientApi* client = nullptr,
                                                     bool avec_miroir = true) const {
        const ressources::Ressource* r = ressources::trouver(nom);
        if (!r) return nullptr;
        std::unique_ptr<ressource::EcranRessource> e(
            static_cast<ressource::EcranRessource*>(ressource::fabriquer(*r)(client, nullptr, nullptr)));
        if (avec_miroir) e->miroir = miroir.get();
        e->resize(1280, 800);
        return e;
    }

    void poser(const QString& nom, const std::vector<Json>& lignes, bool local = false) const {
        miroir->poser(nom, lignes, local);
    }

    // `n` pupils of one school, named in order (Nom00000...), of class c1 ("6e A") from rank
    // `debut_6a` on and c2 ("5e B") before it; the class labels are left to the mirror.
    void eleves(int n, int debut_6a) const {
        std::vector<Json> lignes;
        lignes.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const std::string rang = QString::number(i).rightJustified(5, QLatin1Char('0')).toStdString();
            lignes.push_back(Json{{"id", "e" + rang},
                                  {"prenom", "Awa"},
                                  {"nom", "Nom" + rang},
                                  {"nom_complet", "Awa Nom" + rang},
                                  {"matricule", "M-" + rang},
                                  {"classe", i >= debut_6a ? "c1" : "c2"},
                                  {"sexe_libelle", "Féminin"},
                                  {"date_naissance", "2013-04-0" + std::to_string(1 + i % 9)},
                                  {"photo", ""},
                                  {"ecole", "E1"}});
        }
        poser(QStringLiteral("classes"), {Json{{"id", "c1"}, {"nom", "6e A"}, {"ecole", "E1"}},
                                          Json{{"id", "c2"}, {"nom", "5e B"}, {"ecole", "E1"}}});
        poser(QStringLiteral("eleves"), lignes);
    }
};

inline QString sous_titre(const ressource::EcranRessource& e) { return e.entete->sous_titre->text(); }

}  // namespace essai_ressource
