// CTest label: fiche_onglets
// The pupil record's tabs on records made for the case: a bare server answering the record, a
// workspace over it on a mirror of the bench's own (the averages, the offline schedule), the
// record opened from its list; and readers of the cards each tab shows.
#pragma once

#include "socle/json.h"
#include "soutien/fiche_sur_serveur_nu.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace essai_onglets {

inline const QString COMPTE = QStringLiteral("127.0.0.1:8765|demo");
inline const Json AWA = Json{{"id", "e1"}, {"nom_complet", "Awa Diarra"}, {"ecole", "E1"}};

// A record as the server sends it, with nothing in its lists.
inline Json fiche_de_base() {
    return Json{{"eleve", Json{{"id", "e1"},
                               {"nom_complet", "Awa Diarra"},
                               {"sexe_libelle", "Fille"},
                               {"lieu_naissance", "Ségou"},
                               {"nationalite", "Malienne"},
                               {"adresse", "Hamdallaye"},
                               {"telephone_parent", "76 11 22 33"},
                               {"ecole", "E1"}}},
                {"tuteur", nullptr},
                {"inscription",
                 Json{{"id", "i1"}, {"classe", "c1"}, {"classe_nom", "CM2 A"}, {"date_inscription", "2026-09-14"}}},
                {"echeancier", Json::array()},
                {"reste_a_payer", 0},
                {"resultats", nullptr},
                {"absences", Json{{"heures", 0}, {"lignes", Json::array()}}},
                {"scolarite", Json{{"inscriptions", Json::array()}, {"versements", Json::array()}}}};
}

// Each record opened in a workspace of its own over a bare server that answers the record (and
// the account's profile, with the rights given), from the pupils' list the workspace shows on
// the shared mirror; the records stay open together until the bench goes.
struct Banc {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<miroir::Miroir> miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
    struct Poste {
        soutien::ServeurDeFiche serveur;
        std::unique_ptr<soutien::EspaceDeFiche> espace;
        explicit Poste(std::optional<QSet<QString>> droits) : serveur(std::move(droits)) {}
    };
    std::vector<std::unique_ptr<Poste>> postes;
    ~Banc() {
        postes.clear();
        miroir->fermer();
    }

    // The record served, opened from its row of the pupils' list; `en_ligne` false: nobody
    // answers, the record then drawn from the mirror.
    fiche::FicheEleve* fiche(const Json& fiche_, std::optional<QSet<QString>> droits = std::nullopt,
                             bool en_ligne = true) {
        auto& p = *postes.emplace_back(std::make_unique<Poste>(std::move(droits)));
        p.serveur.servir(QStringLiteral("/eleves/e1/"), fiche_);
        // A network fault, which no person makes from the screen.
        if (!en_ligne) p.serveur.arreter();
        p.espace = std::make_unique<soutien::EspaceDeFiche>(p.serveur, QStringList{QStringLiteral("eleves")},
                                                            QSize(1280, 800), QStringList(), miroir.get());
        return p.espace->ouvrir<fiche::FicheEleve>(QStringLiteral("eleves"), AWA);
    }
    // The workspace the last record was opened in.
    soutien::EspaceDeFiche& dernier() { return *postes.back()->espace; }
};

// The cards of a tab page, in order (the figure cards included).
inline std::vector<widgets::Carte*> cartes_de(QWidget* page) {
    std::vector<widgets::Carte*> l;
    for (widgets::Carte* c : page->findChildren<widgets::Carte*>()) l.push_back(c);
    return l;
}

inline QString titre_de(const widgets::Carte* c) {
    const auto* t = c->findChild<QLabel*>(QStringLiteral("TitreCarte"));
    return t ? t->text() : QString();
}

// The card of that title on the page, none when there is none.
inline widgets::Carte* carte(QWidget* page, const QString& titre) {
    for (widgets::Carte* c : cartes_de(page))
        if (titre_de(c) == titre) return c;
    return nullptr;
}

inline int combien(QWidget* page, const QString& titre) {
    int n = 0;
    for (widgets::Carte* c : cartes_de(page)) n += titre_de(c) == titre;
    return n;
}

// The label and value rows of a card of fields.
inline std::vector<std::pair<QString, QString>> champs_de(const widgets::Carte* c) {
    std::vector<std::pair<QString, QString>> l;
    const QGridLayout* grille = c ? c->findChild<QGridLayout*>() : nullptr;
    if (!grille) return l;
    for (int r = 0; r < grille->rowCount(); ++r) {
        QLayoutItem* a = grille->itemAtPosition(r, 0);
        QLayoutItem* b = grille->itemAtPosition(r, 1);
        if (!a || !b) continue;
        l.emplace_back(qobject_cast<QLabel*>(a->widget())->text(), qobject_cast<QLabel*>(b->widget())->text());
    }
    return l;
}

// The table of a card, none when the card shows its empty text instead.
inline QTableWidget* table_de(const widgets::Carte* c) { return c ? c->findChild<QTableWidget*>() : nullptr; }

}  // namespace essai_onglets
