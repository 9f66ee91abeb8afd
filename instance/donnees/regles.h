// What a field accepts: each kind of field reads the value a body gives and puts it in the form
// the instance serves (a whole number as a number, a decimal as a text with its digits, a date
// as "YYYY-MM-DD"), or says in one sentence why it refuses it.
#pragma once

#include "donnees/schema.h"
#include "socle/json.h"

#include <optional>
#include <string>

namespace instance::regles {

// Empty as a form means it: null, "" (also blank), [] or {}.
bool vide(const Json& valeur);

// Normalises `valeur` in place; the sentence of the refusal when it is not acceptable. A
// reference is only checked for its form here (its row is checked by the caller).
std::optional<std::string> normaliser(const Champ& champ, Json& valeur);

// A write's body read once by the kinds of its fields: every key `r` declares is put in the form
// `normaliser` gives it, before any rule judges the body; a key it does not declare is left as
// sent. The sentence of each field that refuses its value goes in `champs`, and that value is
// left as sent (the write then refuses it at its field).
Json lire(const Ressource& r, const Json& corps, Json& champs);

// Whether an identifier drawn by a client can be used: 1 to 64 letters, digits, '-' or '_'.
bool identifiant_valable(const std::string& id);

}  // namespace instance::regles
