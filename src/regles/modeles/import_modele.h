// What a file brought into the template editor gives, chosen by its extension: a whole template
// exported by another workstation, a page background (image or PDF, handed on untouched), or the
// text of one block (Word, OpenDocument, web page, plain text, Markdown). Every file is bounded
// before it is decoded or unfolded; nothing it holds is executed or fetched. Also the writing of
// a template's export file and the open dialog's filter. No GUI, no state.
#pragma once

#include "regles/modeles/mise_en_page.h"
#include "socle/erreurs.h"
#include "socle/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace import_modele {

// What a file brings: only the fields of its `nature` are filled.
struct Import {
    QString nature;                // "modele", "fond" or "texte"
    Json modele = Json::object();  // "modele": completed, filtered and validated
    QString type_document;         // "modele": the document type read from the file
    QString texte;                 // "texte": the bounded text
    QByteArray image;              // "fond": the file's bytes as read
};

// The one refusal of the module: `message()` is one French sentence to show unchanged.
using ::ImportImpossible;

extern const QStringList EXTENSIONS_IMAGE;
extern const QStringList EXTENSIONS_TEXTE;
// ".json", the images, ".pdf", the texts: the accepted extensions in the filter's order.
extern const QStringList EXTENSIONS;
inline constexpr qint64 OCTETS_MAX = 8388608;
inline constexpr qint64 OCTETS_DEPLIES_MAX = 52428800;
inline constexpr int SIGNES_MAX = mise_en_page::MAX_TEXTE;
// Deeper nesting of a template file is refused before the file is parsed.
inline constexpr int PROFONDEUR_JSON_MAX = 256;

// The open dialog's filter: « Modèles, images et documents (*.json … *.md);;Tous (*) ».
QString filtre();

// The file at `chemin` taken over. ImportImpossible for every refusal; a file that cannot be opened
// or read throws std::system_error with the system's error.
Import lire(const QString& chemin);
// The same over a file's name and content already in memory (no size check: `lire` reads at most
// OCTETS_MAX + 1 bytes and refuses more before this is called).
Import lire_octets(const QString& nom, const QByteArray& octets);

// The bytes of the export file of a template (`mise_en_page::exporter`); the template is not changed.
QByteArray exporter(const Json& modele, const QString& type_document);

// -- the steps, for the tests --

// The extension of a file name: from its last dot not in first place, lower-cased; empty without.
QString _extension(const QString& nom);
// A template file read back, validated: « Ce modèle ne passe pas : » and up to three sentences.
Import _modele(const QByteArray& octets);
// Strict UTF-8 (one leading mark dropped), else Windows-1252, else Latin-1.
QString _decoder(const QByteArray& octets);
// CR LF to LF, runs of line feeds folded to two, trimmed, at most SIGNES_MAX code points;
// « Le fichier ne contient pas de texte. » when nothing is left.
QString _borner(const QString& texte);
// The paragraphs of one XML part of a Word or OpenDocument archive, one line each; `morceau`
// names the text elements whose leading text a paragraph is made of (all its text without one).
QString _paragraphes(const QByteArray& octets, const QString& partie, const QString& espace, const QString& paragraphe,
                     const std::optional<QString>& morceau);
// The text of a web page, broken into lines at its block elements; title, script, style and the
// other ignored elements dropped; character references replaced.
QString _texte_html(const QString& html);
// The character references of a text replaced as HTML5 replaces them.
QString _remplacer_references(const QString& texte);

// The namespaces of the paragraphs read: WordprocessingML (transitional) and OpenDocument text.
extern const QString W;
extern const QString TEXT;

// The number of names of the HTML5 table of named references.
std::size_t _nombre_entites();

}  // namespace import_modele
