// What a document template may contain: the closed lists (page formats, document types, fields,
// block kinds, image sources, alignments, fonts, grades-table columns), the limits, the field
// syntax, the filling of fields and the validation, worded with the school server's own messages
// so that the workstation refuses exactly what the server would. No drawing, no state.
//
// A template is JSON: {"version", "page": {"format", "marge"}, "blocs": [...]}, lengths in
// millimetres from the page's top-left corner.
#pragma once

#include "socle/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mise_en_page {

inline constexpr int VERSION_FORMAT = 1;

// A code of a closed list with its label.
struct Code {
    QString code;
    QString libelle;
    friend bool operator==(const Code&, const Code&) = default;
};

struct FormatPage {
    QString code;
    QString libelle;
    double largeur;
    double hauteur;
};

struct Dimensions {
    double largeur;
    double hauteur;
};

struct TypeDocument {
    QString code;
    QString libelle;
    QString format;  // the page format of a new template of this type
};

// Page formats in their order, and the width and height of each code.
extern const QList<FormatPage> FORMATS_PAGE;
extern const QMap<QString, Dimensions> DIMENSIONS;
// Document types in their order, and the label of each code.
extern const QList<TypeDocument> TYPES;
extern const QMap<QString, QString> LIBELLES_TYPES;

// The six groups of fields, (key, label) in the order they are offered.
extern const QList<Code> ECOLE;
extern const QList<Code> ELEVE;
extern const QList<Code> SCOLARITE;
extern const QList<Code> DOCUMENT;
extern const QList<Code> BULLETIN;
extern const QList<Code> DATE;
// The fields of each document type: the concatenation of its groups.
extern const QMap<QString, QList<Code>> CHAMPS;

extern const QList<Code> SOURCES_IMAGE;
extern const QList<Code> TYPES_BLOC;
extern const QList<Code> COLONNES_NOTES;
extern const QStringList ALIGNEMENTS;
extern const QStringList POLICES;

inline constexpr int MAX_BLOCS = 200;
inline constexpr int MAX_TEXTE = 4000;
inline constexpr double TAILLE_MIN = 4.0;
inline constexpr double TAILLE_MAX = 72.0;
inline constexpr double EPAISSEUR_MAX = 10.0;

// The kind's own keys of a block with their defaults, in the order completion adds them: an
// object from kind code to an object from key to default value. Copy it, never change it.
extern const Json DEFAUTS_BLOC;

// The fields of a document type, (key, label) in the order they are offered; empty for an
// unknown type.
QList<Code> champs_de(const QString& type_document);

// The field keys written in a text, in order of appearance, repeats kept, without braces. A
// field is "{group.name}", both of lower-case ASCII letters or underscores.
QStringList champs_du_texte(const QString& texte);
QStringList champs_du_texte(const Json& texte);

// The text with every field replaced by its value in `valeurs` (an object from field key to
// value): a missing key and an empty value (null, "", false, 0) give the empty text; a value is
// written as text and never read again for fields. A null or empty text gives "".
QString remplir(const QString& texte, const Json& valeurs);
QString remplir(const Json& texte, const Json& valeurs);

// Everything that keeps the template from being saved for the document type, as French
// sentences in the order found; empty when it may be saved. Never throws, never changes its input.
QStringList valider(const Json& mise_en_page, const QString& type_document);

// A number as the server reads one: a JSON number, true and false as 1 and 0, a text holding a
// floating-point number (blanks around it, single underscores between digits, an exponent, inf,
// infinity and nan in any case, no decimal comma); `defaut` for anything else.
double _nombre(const Json& valeur, double defaut = 0.0);

// --- Completion, new blocks and the templates shipped for each document type ---

// Named settings of a new block, in the order given.
using Reglages = std::vector<std::pair<std::string, Json>>;

// A deep copy of the template completed: `version` and `page` (with `marge` 0) when absent, and
// in every block of a known kind the kind's missing defaults, after its own keys. Nothing is
// removed or reordered; no `format` and no `blocs` are ever added. Throws ValeurRefusee when the
// template is not an object, `page` is present and not an object, `blocs` is true or a non-zero
// number, or a block's `type` is an array or an object.
Json normaliser(const Json& mise_en_page);

// A block of `genre` at a place and size (each rounded to two decimals, an integer staying an
// integer), with the kind's defaults, then `reglages` (a setting replaces a default in place).
Json nouveau_bloc(const QString& genre, const Json& x, const Json& y, const Json& largeur, const Json& hauteur,
                  const Reglages& reglages = {});

// The template shipped for a document type, built anew. Throws ValeurRefusee
// ("Type de document inconnu : <type>") for any other type.
Json defaut(const QString& type_document);

// The example value of every field (46 texts), `document.titre` the type's label for a known type.
Json exemple(const QString& type_document);
// The example rows of the grades table.
extern const Json NOTES_EXEMPLE;

// What an editor must know of the format: version, formats, types with their fields, block
// kinds, image sources and grades-table columns.
Json decrire();

// --- The exported template file ---

// The file of a template: {"mirevo_modele", "type_document", "mise_en_page" (completed, the
// images stored with the template emptied)}, indented by one space, raw UTF-8.
std::string exporter(const QString& type_document, const Json& mise_en_page);

struct ModeleImporte {
    QString type_document;
    Json mise_en_page;
};
// A template file read back: completed, its blocks of stored images dropped, and validated
// against its type. Throws FichierIllisible for a file that is not a template file, and
// ValeurRefusee with the first validation sentence for a template that is not valid.
ModeleImporte importer(std::string_view fichier);
// The reading of `importer` without its validation: the type of a template file's object, and
// its template completed with its blocks of stored images dropped. Throws ValeurRefusee as
// `normaliser` does.
ModeleImporte relire(const Json& fichier);

// A length in shortest decimal form, locale-free: 210, 85.6.
QString court(double valeur);

}  // namespace mise_en_page
