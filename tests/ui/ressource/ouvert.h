// CTest label: ressource
// The resource screens' bench opened in a workspace, as a person works in it: the bench's mirror
// behind a whole workspace shown offscreen, as after an offline opening (the head of school E1,
// a server that never answers), each screen opened from the palette; the search typed, F5 pressed.
#pragma once

#include "soutien/ressource_sur_miroir.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_formulaire.h"
#include "stockage/cache.h"
#include "ui/cadre/espace.h"
#include "ui/ressource/filtre.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace essai_ressource {

inline const QString RACINE = QStringLiteral("http://127.0.0.1:8765/api/v1");

struct BancOuvert : Banc {
    std::unique_ptr<api::client::ClientApi> hors_ligne;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<espace::Espace> espace;
    // What the account's profile says beyond its name and school (its rights, say), posed before
    // the first screen opens.
    Json profil = Json::object();
    // The catalogue's resources the server does not serve this account.
    QStringList sans;

    ~BancOuvert() { espace.reset(); }

    // The workspace, made at the first call.
    espace::Espace& poste() {
        if (espace) return *espace;
        hors_ligne = std::make_unique<api::client::ClientApi>(RACINE, std::nullopt,
                                                              [](const api::client::Requete&) -> api::client::Reponse {
                                                                  throw HorsLigne(QStringLiteral("Connexion refusée."));
                                                              });
        capacites.revision = 40;
        for (const ressources::Ressource& r : ressources::CATALOGUE())
            if (!sans.contains(r.nom)) capacites.ressources << r.nom;
        Json moi = Json::parse(R"({
            "utilisateur": {"first_name": "Amina", "last_name": "Diallo", "username": "direction",
                            "role": "direction"},
            "ecoles": [{"id": "E1", "nom": "Lycée Senghor"}]
        })");
        moi.update(profil);
        cache = std::make_unique<cache::Cache>(dossier.chemin(), COMPTE);
        cache->poser(RACINE, QStringLiteral("/moi/"), moi);
        miroir->poser_profil(moi);
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        espace = std::make_unique<espace::Espace>(hors_ligne.get(), &capacites, &marque, cache.get(), nullptr,
                                                  miroir.get(), nullptr, options);
        espace->setAttribute(Qt::WA_DontShowOnScreen);
        espace->resize(1280, 800);
        soutien::montrer(*espace);
        return *espace;
    }

    // The screen of a catalogue entry opened from the workspace's palette, shown and loaded.
    ressource::EcranRessource* ouvrir(const QString& nom) {
        const ressources::Ressource* r = ressources::trouver(nom);
        return r ? soutien::ouvrir_la_liste_par_la_palette(poste(), r->titre) : nullptr;
    }
};

// `texte` typed over the screen's search as a person types it, then the pause that lets it filter.
inline void chercher(ressource::EcranRessource& e, const QString& texte) {
    soutien::taper(e.recherche, texte);
    soutien::attendre([&e] { return !essai::acces(e)._minuteur_recherche()->isActive(); }, 5000);
}

// F5 pressed where the keyboard is: the workspace reads the screen again.
inline void actualiser(ressource::EcranRessource& e) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_F5);
    QApplication::processEvents();
}

// A click on the row of that identifier, at its visible place; false when the screen shows none.
inline bool cliquer_la_ligne(ressource::EcranRessource& e, const QString& id) {
    for (size_t r = 0; r < e.lignes.size(); ++r)
        if (valeurs::texte_de(e.lignes[r], "id") == id) {
            soutien::cliquer_la_cellule(e.tableau, e.tableau->model()->index(static_cast<int>(r), 1));
            return true;
        }
    return false;
}

// The school's two years, the closed one and the open one, for the workspace's year chooser.
inline void deux_annees(Banc& banc) {
    banc.poser(QStringLiteral("annees-scolaires"), {Json{{"id", "a1"},
                                                         {"libelle", "2024-2025"},
                                                         {"date_debut", "2024-10-01"},
                                                         {"date_fin", "2025-06-30"},
                                                         {"est_active", false},
                                                         {"cloturee", true},
                                                         {"ecole", "E1"}},
                                                    Json{{"id", "a2"},
                                                         {"libelle", "2025-2026"},
                                                         {"date_debut", "2025-10-01"},
                                                         {"date_fin", "2026-06-30"},
                                                         {"est_active", true},
                                                         {"cloturee", false},
                                                         {"ecole", "E1"}}});
}

// The year of that label taken in the workspace's chooser, from the keyboard.
inline bool regarder_l_annee(espace::Espace& e, const QString& libelle) {
    if (!e.selecteur_annee) return false;
    for (int i = 0; i < e.selecteur_annee->count(); ++i)
        if (e.selecteur_annee->itemText(i).contains(libelle)) return soutien::prendre_au_rang(e.selecteur_annee, i);
    return false;
}

// The filter of a column opened as a person opens it, by a click on its header; nullptr when
// none showed.
inline filtre::FiltreColonne* ouvrir_le_filtre(ressource::EcranRessource& e, int colonne) {
    QHeaderView* entetes = e.tableau->horizontalHeader();
    soutien::cliquer(
        entetes->viewport(),
        QPoint(entetes->sectionViewportPosition(colonne) + entetes->sectionSize(colonne) / 2, entetes->height() / 2));
    filtre::FiltreColonne* popup = nullptr;
    for (filtre::FiltreColonne* f : e.findChildren<filtre::FiltreColonne*>())
        if (f->isVisible()) popup = f;
    return popup;
}

// The button of that text in a column's filter clicked; false when it has none.
inline bool cliquer_dans_le_filtre(filtre::FiltreColonne* popup, const QString& texte) {
    if (!popup) return false;
    for (QPushButton* b : popup->findChildren<QPushButton*>())
        if (b->text() == texte) {
            soutien::cliquer(b);
            return true;
        }
    return false;
}

// The first column of the list that shows key `cle`, or -1.
inline int colonne_de(const ressource::EcranRessource& e, const QString& cle) {
    for (int c = 0; c < e.colonnes().size(); ++c)
        if (e.colonnes()[c].first == cle) return c;
    return -1;
}

// The matricules the list shows, top to bottom, read through the view.
inline QStringList matricules_montres(const ressource::EcranRessource& e) {
    const int c = colonne_de(e, QStringLiteral("matricule"));
    QStringList sortie;
    for (int r = 0; r < soutien::lignes_du_tableau(e.tableau); ++r)
        sortie << soutien::texte_de_cellule(e.tableau, r, c);
    return sortie;
}

// The column of that key sorted as a person sorts it: a click on its header opens its filter, a
// click on « Trier A → Z » or « Trier Z → A ». False when a step failed.
inline bool trier(ressource::EcranRessource& e, const QString& cle, bool descendant) {
    const int colonne = colonne_de(e, cle);
    if (colonne < 0) return false;
    return cliquer_dans_le_filtre(ouvrir_le_filtre(e, colonne),
                                  descendant ? QStringLiteral("Trier Z → A") : QStringLiteral("Trier A → Z"));
}

}  // namespace essai_ressource
