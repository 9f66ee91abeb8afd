// The receipt book: the workstation numbers the receipts of the payments it takes, offline
// included, in a sequence of its own. Once, with the network, it asks the instance to open a
// book for a school (POST /carnets/), which gives this workstation a code within that school and
// the school's short code; from then on it numbers alone, "REC-<SIGLE>-<année>-P<code>-<NNNNN>".
//
// The counter lives in the local base (table `carnet_recus`), advanced by one update inside an
// immediate transaction: it never goes back, even with two windows open, and a number is on disk
// before it is returned. Every operation opens its own connection and closes it, so any thread
// may call them. One book per school; the table has no account column (a book belongs to the
// workstation). A book an older version kept in the configuration is taken over once.
#pragma once

#include "socle/erreurs.h"

#include <QString>

#include <optional>
#include <vector>

namespace api::client {
class ClientApi;
}

namespace recus {

struct Carnet {
    QString identifiant;    // the instance's identifier of the book
    QString code;           // this workstation's code within the school ("01")
    QString sigle;          // the school's short code
    QString ecole;          // the school the book belongs to: the key of the book
    QString nom;            // the workstation's name
    long long dernier = 0;  // the last number issued (0: none yet)

    // Only an open book numbers: code and short code both given.
    bool ouvert() const { return !code.isEmpty() && !sigle.isEmpty(); }
    // "REC-<sigle>-<annee>-P<code>-<n on at least five digits>", parts as stored.
    QString numero(long long annee, long long n) const;

    bool operator==(const Carnet&) const = default;
};

// Taking a payment needs a precise school: a book is worth nothing for another school.
class SansEcole : public ValeurRefusee {
public:
    SansEcole();
};

// Every book, ordered by school.
std::vector<Carnet> carnets(const QString& dossier = {});
// The school's book; with an empty school, the only book when there is exactly one.
std::optional<Carnet> charger(const QString& dossier = {}, const QString& ecole = {});
// Stores a book keyed by its school. With the code already stored, the counter only goes up;
// with another code (a new book, a new sequence) it takes the given counter.
void enregistrer(const Carnet& carnet, const QString& dossier = {});

// The name a new book is asked under: `nom`, else the computer's name, else "Ce poste".
QString nom_du_carnet(const QString& nom, const QString& nom_de_machine);

// Asks the instance for a book of `ecole` (the whole scope when empty), stores it and returns
// the stored book. HorsLigne and ErreurApi pass up, nothing stored.
Carnet ouvrir(api::client::ClientApi& client, const QString& ecole = {}, const QString& nom = {},
              const QString& dossier = {});
// The open book of the school; asks the instance only when there is none or it is not open.
// SansEcole for an empty school.
Carnet assurer(api::client::ClientApi& client, const QString& ecole, const QString& dossier = {});
// Advances the school's counter on disk and returns the new receipt number. With an empty
// school, the only book's. ValeurRefusee (SansEcole among them) when there is no book to use.
QString numero_suivant(int annee, const QString& dossier = {}, const QString& ecole = {});

}  // namespace recus
