// The one address splitter of the workstation, by the generic URL syntax. Whether an address is
// safe, whose host it names and which account it keys are decided on what this splitter reads,
// never on a library that decodes or normalises the text first.
#pragma once

#include <QString>

#include <optional>

namespace url {

struct Adresse {
    // False when the text cannot be split (unbalanced or misplaced brackets, an invalid address
    // literal in brackets, an authority that changes meaning under NFKC). Nothing else is
    // meaningful then.
    bool valide = false;
    // Lower-case scheme; empty when the text has none.
    QString schema;
    // The authority, as it stands (not lower-cased): what follows "//" up to the first "/", "?"
    // or "#". `a_autorite` is false when the text has no "//" where the authority would begin.
    bool a_autorite = false;
    QString autorite;
    // User information (before the last "@" of the authority), when there is an "@".
    std::optional<QString> utilisateur;
    // Lower-case host, without brackets; empty when there is none.
    QString hote;
    // The port as written; empty when there is none (an empty port counts as none).
    QString port;
    // What follows the authority: path, query (after "?") and fragment (after "#").
    QString chemin;
    std::optional<QString> requete;
    std::optional<QString> fragment;

    // The port as a number: -1 when there is none, nullopt when it is present but is not ASCII
    // digits between 0 and 65535.
    std::optional<int> numero_de_port() const;
};

// Splits `texte`. Leading control characters and spaces are dropped and every tab, carriage
// return and line feed removed first; nothing is percent-decoded. Never throws.
Adresse decouper(const QString& texte);

// Whether `texte` is an IPv6 address (an optional zone after "%"), as it may stand in brackets.
bool est_ipv6(const QString& texte);

}  // namespace url
