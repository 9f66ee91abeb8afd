// The pupil record's tabs on records made for the case: a bare server answering the record (and
// nothing else), a mirror of its own for the averages and the offline schedule, and readers of
// the cards each tab shows.
#pragma once

#include "socle/json.h"
#include "soutien/serveur_json.h"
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

struct Banc {
    soutien::ServeurJson serveur;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<miroir::Miroir> miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
    ~Banc() { miroir->fermer(); }

    // A window over the record served, loaded once.
    std::unique_ptr<fiche::FicheEleve> fiche(const Json& fiche_, std::optional<QSet<QString>> droits = std::nullopt,
                                             bool en_ligne = true) {
        serveur.servir(fiche_);
        auto f = std::make_unique<fiche::FicheEleve>(AWA, en_ligne ? &serveur.client : nullptr, nullptr, miroir.get(),
                                                     std::move(droits));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->charger();
        return f;
    }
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
