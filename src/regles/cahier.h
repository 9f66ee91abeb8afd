// The text book of a class: its validated lesson sessions, newest first, as the mirror holds them.
// Plain rows in, plain records out: no widget, no network, no state.
#pragma once

#include "socle/json.h"

#include <QList>
#include <QString>

#include <vector>

namespace cahier {

// The only state of a session that makes it part of the text book.
inline const QString VALIDE = QStringLiteral("valide");

// One validated session as the text book reads it. No field is ever missing: an absent value
// is the empty text.
struct Page {
    QString identifiant{};  // `id`
    QString date{};         // the first ten characters of `date` (yyyy-MM-dd)
    QString heure{};        // HH:mm as written in `heure_debut` (characters 12 to 16)
    QString matiere{};      // `matiere_nom`
    QString enseignant{};   // `enseignant_nom`
    QString chapitre{};     // `chapitre_titre`, else `chapitre_libre`
    QString contenu{};      // `contenu_traite`
    QString travail{};      // `travail_donne`

    // The entry of one session row, whatever its class and state.
    static Page depuis(const Json& seance);
    bool operator==(const Page&) const = default;
};

// The validated sessions of `classe` among `seances` (rows of other classes are left out),
// newest first by day then hour; sessions of the same day and hour keep the order given.
QList<Page> cahier_de_textes(const std::vector<Json>& seances, const QString& classe);

}  // namespace cahier
