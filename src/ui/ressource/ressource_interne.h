// What the parts of the resource screen share among themselves and nothing else sees: the first
// item of the period chooser and the rights as the catalogue takes them.
#pragma once

#include "catalogue/ressources.h"
#include "socle/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ressource::interne {

// "Toute l'année": the first item of the period chooser, whose data is the empty text.
inline const QString TOUTE_L_ANNEE = QStringLiteral("Toute l'année");
// Set on the table when the workspace reloads the screen after a synchronisation: that reading
// keeps the rows chosen and the scroll (any other reload chooses nothing).
inline constexpr const char* GARDER_LE_CHOIX = "garder_le_choix";

// The rights of the screen as the catalogue's tests take them.
inline ressources::Droits droits_du_catalogue(const std::optional<QSet<QString>>& droits) {
    if (!droits) return std::nullopt;
    QStringList liste(droits->cbegin(), droits->cend());
    liste.sort();
    return liste;
}

// Each decoded row made to hold no room beyond its fields: a row decoded field after field keeps
// room for as many again (a payment of 20 fields, room for 32). Its values stay as they were.
void compacter(Json& valeur);
void compacter(std::vector<Json>& lignes);

// Gives back to the system the pages the allocator keeps free, after a large release (a list's
// rows let go): the resident memory falls when the rows go, not a moment later.
void rendre_la_memoire();
// How many times the pages were given back since the process began, and how many of those on the
// window's thread (a release handed to the reading thread gives them back there).
struct MemoireRendue {
    int fois = 0;
    int sur_la_fenetre = 0;
};
MemoireRendue memoire_rendue();

// Rows handed to the reading thread (`lecture::liberer_a_cote`) to be let go there, the pages they
// held given back once they are gone. Only the holder that still has the rows gives back.
template <class T> struct RenduesAuSysteme {
    T valeur;
    bool pleine = true;
    explicit RenduesAuSysteme(T v) : valeur(std::move(v)) {}
    RenduesAuSysteme(RenduesAuSysteme&& autre) noexcept : valeur(std::move(autre.valeur)), pleine(autre.pleine) {
        autre.pleine = false;
    }
    RenduesAuSysteme(const RenduesAuSysteme&) = delete;
    RenduesAuSysteme& operator=(const RenduesAuSysteme&) = delete;
    RenduesAuSysteme& operator=(RenduesAuSysteme&&) = delete;
    ~RenduesAuSysteme() {
        if (!pleine) return;
        { T partie = std::move(valeur); }
        rendre_la_memoire();
    }
};

}  // namespace ressource::interne
