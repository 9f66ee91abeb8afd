// JSON as the workstation reads and writes it: the server's key order kept, integers told
// from real numbers. Conversions with QString and the writers the files need.
#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace json {

// Text of a QString as UTF-8, and back. Invalid UTF-8 becomes U+FFFD.
std::string utf8(const QString& texte);
QString qstring(std::string_view utf8);

// The text of a JSON string value; "" for any other kind of value.
QString chaine(const Json& valeur);
// A JSON string value from a QString.
Json depuis(const QString& texte);

// Parses a document; nullopt when it is not JSON (never throws).
std::optional<Json> lire(std::string_view texte);
std::optional<Json> lire(const QByteArray& texte);

// How a document is written.
struct Forme {
    int retrait = -1;               // -1: one line; N >= 0: new lines indented by N spaces
    std::string separateur = ",";   // between items (on one line)
    std::string deux_points = ":";  // between a key and its value
    bool ascii = false;             // true: every non-ASCII character as \uXXXX (surrogate pairs)
};

std::string ecrire(const Json& valeur, const Forme& forme);

// Compact, raw UTF-8: bodies of requests, mirror rows, queued bodies.
std::string compact(const Json& valeur);
// Indented by `retrait` spaces, raw UTF-8: configuration.json, read cache.
std::string indente(const Json& valeur, int retrait = 2);
// One line with ", " and ": " separators and \uXXXX escapes: the unlock-code file.
std::string ligne_echappee(const Json& valeur);

QByteArray octets(const std::string& texte);

}  // namespace json
