// Document templates drawn on the workstation, without the server: one routine, `dessiner`, paints
// a template filled with one pupil's values on any QPainter, and feeds both outputs, the image the
// template editor shows as its page and the PDF of one page per sheet. Geometry is in millimetres
// from the page's top-left corner; a surface has `echelle` pixels per millimetre and a resolution
// of echelle × 25.4 dots per inch, so that point sizes keep their physical size everywhere.
//
// Nothing in a filled text is interpreted: a value "<b>" prints as those three characters.
#pragma once

#include "regles/modeles/mise_en_page.h"
#include "socle/json.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QPen>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace rendu_modele {

// One sheet to draw: the template, its document type (carried, not read by the drawing), the
// field values by key ("eleve.nom"), the images by source ("logo", "photo", "fichier:<id>") and
// the grades table's rows in print order (column key → display text).
struct Feuille {
    Json mise_en_page;
    QString type_document;
    QMap<QString, QString> valeurs = {};
    QMap<QString, QImage> images = {};
    std::vector<Json> notes = {};
};

// Text block `police` → font family.
extern const QMap<QString, QString> FAMILLES;
// Text block `align` → horizontal alignment.
extern const QMap<QString, Qt::Alignment> ALIGN;
// The resolution of the PDF, in dots per inch.
inline constexpr int DPI_PDF = 300;

// Keeps a font from joining letters into one ligature glyph (ﬀ, ﬁ, ﬃ…), so that a PDF's text layer
// holds the letters themselves and a search for « Effectif » finds it. Qt shapes a font that has a
// letter spacing without ligatures (scripts that need them keep them): a spacing a hair above
// 100 % does it with no visible change.
void sans_ligatures(QFont& police);

// Paints the whole sheet on an active painter whose device resolution is echelle × 25.4 dpi, the
// blocks of its completed template in list order (a later block over an earlier one); a block of
// an unknown kind is passed over. Neither begins nor ends the painter, paints no background, and
// leaves on the antialiasing and smooth-pixmap hints. Throws ValeurRefusee for a block that is not
// an object, lacks `x` or `y`, holds a number that does not read, or names an unknown `police` or
// `align` (what was painted before stays), and for a QR text too long for any symbol.
void dessiner(QPainter& peintre, const Feuille& feuille, double echelle);

// The painters of the block kinds, each on a completed block.
void _texte(QPainter& peintre, const Json& bloc, double echelle, const QMap<QString, QString>& valeurs);
void _image(QPainter& peintre, const Json& bloc, double echelle, const QMap<QString, QImage>& images);
void _qr(QPainter& peintre, const Json& bloc, double echelle, const QMap<QString, QString>& valeurs);
void _cadre(QPainter& peintre, const Json& bloc, double echelle);
void _ligne(QPainter& peintre, const Json& bloc, double echelle);
void _tableau_notes(QPainter& peintre, const Json& bloc, double echelle, const std::vector<Json>& notes);

// The block's box in pixels (a negative or missing width or height is 0), and its pen: colour
// `couleur`, width `epaisseur` × echelle.
QRectF _rect(const Json& bloc, double echelle);
QPen _stylo(const Json& bloc, double echelle);

// A QR symbol's module matrix, without quiet zone, and how it was chosen.
struct SymboleQr {
    bool micro = false;
    int version = 0;            // 1-4 for Micro QR (M1-M4), 1-40 otherwise
    char niveau = 'M';          // error correction: 'M', 'Q' or 'H'
    int cote = 0;               // modules per side
    std::vector<bool> modules;  // row after row, true for a dark module
    bool sombre(int rangee, int colonne) const { return modules[static_cast<size_t>(rangee * cote + colonne)]; }
};

// The smallest symbol that holds `texte` in one encoding mode (numeric, alphanumeric, else bytes:
// ISO 8859-1 when every character has a place there, UTF-8 otherwise, no ECI): a Micro QR symbol
// at level M when one holds it, else a QR symbol at level M, raised to Q then H while its version
// still holds the text. Throws ValeurRefusee when no symbol holds the text (or it is empty).
SymboleQr symbole_qr(const QString& texte);

// --- Output ---

// The sheet's page size in millimetres, from its completed template's format. Throws
// ValeurRefusee for a template without a known format.
mise_en_page::Dimensions dimensions(const Feuille& feuille);

// The sheet drawn at `echelle` pixels per millimetre on white: each side the nearest integer of
// millimetres × echelle (halves to even, at least 1), dots per metre echelle × 1000.
QImage image(const Feuille& feuille, double echelle = 4.0);

// The PDF page layout of one sheet: its own size, portrait, no margin.
QPageLayout mise_en_page_de(const Feuille& feuille);

// Writes the sheets, one page each at its own format, at DPI_PDF and with creator "Mirevo", to
// `chemin` (replacing a file there) and returns `chemin`. Throws ValeurRefusee "Aucune feuille à
// imprimer." for an empty list (nothing created), Erreur naming the file when it cannot be
// written, and a drawing failure once the file is closed.
QString pdf(const QString& chemin, const QList<Feuille>& feuilles);
// The same PDF as bytes, written nowhere (for a file written whole, for an answer served).
QByteArray pdf_en_memoire(const QList<Feuille>& feuilles);

}  // namespace rendu_modele
