#pragma once
// Export of a displayed table to a file, as the screen shows it: CSV, the table formats of
// FORMATS_TABLEUR, and PDF; and the export gesture of a screen (save dialog, format, banner).
// Where a spreadsheet evaluates a cell from its text (CSV, TSV, a web page opened by a
// spreadsheet), formula-like texts are made inert; workbook text cells (xlsx, xls, ods) can never
// become formulas and are written as they are.
// Every file is written in one step (a failed export leaves any earlier file of that name
// untouched) and every failure throws Erreur with a French sentence: EcritureImpossible when
// the file itself could not be written.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

#include "regles/tableur/tableur.h"
#include "socle/erreurs.h"

class QWidget;

namespace ecran {
class EcranMetier;
}

namespace occupation {
class Avancement;
}

namespace export_ {

inline constexpr int COLONNES_EN_PORTRAIT = 6;

struct FormatTableur {
    const char* code;
    const char* libelle;
    const char* extension;
};

inline constexpr std::array<FormatTableur, 7> FORMATS_TABLEUR = {{
    {"xlsx", "Excel (.xlsx)", "xlsx"},
    {"xls", "Excel 97-2003 (.xls)", "xls"},
    {"ods", "LibreOffice (.ods)", "ods"},
    {"tsv", "TSV (.tsv)", "tsv"},
    {"json", "JSON (.json)", "json"},
    {"yaml", "YAML (.yaml)", "yaml"},
    {"html", "Page web (.html)", "html"},
}};

using Lignes = QList<QStringList>;
using Nombres = std::optional<QSet<int>>;

// The file chosen for an export could not be created or written: "Impossible d'écrire <chemin>
// : <cause>". The screens show it in their banner; any other failure is not theirs to catch.
class EcritureImpossible : public Erreur {
public:
    EcritureImpossible(const QString& chemin, const QString& cause);
    QString chemin;
};

// The text is a plain decimal number that a spreadsheet must add (spaces and a decimal comma allowed).
bool est_un_nombre(const QString& texte);
// The text made inert (an apostrophe in front) when a spreadsheet would read it as a formula.
QString cellule_sure(const QString& valeur);
// A number-column cell as an integer or a double, or the text unchanged.
tableur::Valeur nombre(const QString& texte);

// The CSV for a spreadsheet set to French: UTF-8 with byte-order mark, ";" between fields, CRLF.
void csv_du_tableau(const QString& chemin, const QStringList& entetes, const Lignes& lignes,
                    const Nombres& nombres = std::nullopt);
// One of the formats of FORMATS_TABLEUR. In a workbook (xlsx, xls, ods), a cell of a column of
// `dates` that reads as a day (dd/MM/yyyy, as the screen writes it) is a date cell.
void tableur_du_tableau(const QString& chemin, const QString& format_, const QStringList& entetes, const Lignes& lignes,
                        const Nombres& nombres = std::nullopt, const QString& titre = QString(),
                        const Nombres& dates = std::nullopt);
// The web page of the table, every text escaped.
QString html_du_tableau(const QString& titre, const QString& sous_titre, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres = std::nullopt);

// The export stopped because the person cancelled it: nothing was written.
class ExportAnnule : public Erreur {
public:
    ExportAnnule();
};

// The PDF of the table, laid out page by page with a painter of its own on A4 with 12 mm margins,
// in landscape beyond COLONNES_EN_PORTRAIT headers: the heading and its subtitle on the first
// page, the header row at the top of every page, each row whole on one page (a row taller than a
// page goes on over the next ones), texts wrapped within their column, number columns
// right-aligned in fixed-pitch figures. Its time grows with the rows only. Any thread (it touches
// no widget); `avancement`, when given, is told the rows done and ends the work with ExportAnnule
// as soon as it is cancelled, leaving no file. The file is put in place in one step.
void pdf_du_tableau(const QString& chemin, const QString& titre, const QString& sous_titre, const QStringList& entetes,
                    const Lignes& lignes, const Nombres& nombres = std::nullopt,
                    occupation::Avancement* avancement = nullptr);

// How many texts of the table (headers included) a workbook cell cannot hold whole, and cuts.
qsizetype textes_trop_longs(const QStringList& entetes, const Lignes& lignes);

// The bytes of a format of FORMATS_TABLEUR (what tableur_du_tableau writes).
QByteArray octets_du_tableau(const QString& format_, const QStringList& entetes, const Lignes& lignes,
                             const Nombres& nombres = std::nullopt, const QString& titre = QString(),
                             const Nombres& dates = std::nullopt);

// ---- The export gesture of a screen ----

inline const QString FILTRE_CSV = QStringLiteral("Tableur CSV (*.csv)");
inline const QString FILTRE_PDF = QStringLiteral("PDF (*.pdf)");

// The filters of an export offering every form: CSV, PDF, then each row of FORMATS_TABLEUR as
// its label and its extension pattern ("Excel (.xlsx) (*.xlsx)"), joined by ";;".
QString filtres_de_tous_les_formats();
// The format of an export ("csv", "pdf" or a code of FORMATS_TABLEUR), first rule that applies:
// the table format whose label begins the filter; "pdf" for a filter beginning with "PDF" or a
// file ending in ".pdf" (any case); the table format of the file's extension; else "csv".
QString format_choisi(const QString& cible, const QString& filtre);
// The extension of a format code, without its dot.
QString extension_du_format(const QString& format_);
// `cible` with its last extension replaced by `extension` (without dot), or given it when the
// file name has none.
QString avec_extension(const QString& cible, const QString& extension);
// The proposed path of an export: the user's "Documents" folder, `nom` and `extension`.
QString dans_les_documents(const QString& nom, const QString& extension);
// A text made into a file-name stem, without extension: only letters, digits, "_", "-", "." and
// spaces are kept, the ends trimmed, each space becomes "-", runs of "-" become one; "document"
// when nothing is left.
QString export_nom(const QString& texte);

// Asked when the extension given to the chosen name leads to another file that already exists,
// which the save dialog never showed: the title, and the question about `cible`.
inline const QString TITRE_REMPLACER = QStringLiteral("Remplacer le fichier ?");
QString question_remplacer(const QString& cible);

// What a screen exports, read when the dialog has closed.
struct TableauAffiche {
    QStringList entetes;
    Lignes lignes;
    Nombres nombres;
    Nombres dates;       // the columns of days, date cells in a workbook
    Nombres images;      // the columns of pictures, whose cells hold no text: left out of a file
    QString titre;       // PDF heading, sheet name
    QString sous_titre;  // PDF line under the heading
    // The rows the screen shows, when it shows fewer than the export writes (a list cut at the
    // mirror's display limit); -1 otherwise.
    qsizetype affichees = -1;
};

// What the banner says after an export: the sentence and its tone ("info" or "erreur").
struct CompteRendu {
    QString texte;
    QString ton;
};

// The sentence of a PDF being laid out, on the veil.
inline const QString MISE_EN_PAGE_PDF = QStringLiteral("Mise en page du PDF…");
// What the banner says when the person cancelled the PDF.
inline const QString EXPORT_ANNULE = QStringLiteral("Export annulé : aucun fichier n'a été écrit.");

// Writes `tableau` in `format_` to `cible` (which already carries the format's extension): on
// success "Exporté : <cible> (<n> <unité>[s]).", tone "info", followed, when the screen shows fewer
// rows than were written, by the sentence of what the screen shows, and in a workbook (xlsx, xls,
// ods) by the sentence of the texts cut to the longest a cell holds when there are any; when the
// file cannot be written, the failure's sentence, tone "erreur"; when the person cancelled the
// PDF, EXPORT_ANNULE, tone "info". The PDF is laid out beside the window of `fenetre` (nullptr:
// the active window) under its veil, with its progress and "Annuler". Any other failure goes on
// to the caller.
CompteRendu exporter_vers(const QString& cible, const QString& format_, const TableauAffiche& tableau,
                          const QString& unite = QStringLiteral("ligne"), QWidget* fenetre = nullptr);

// The export gesture as a screen offers it.
struct DemandeExport {
    QString titre_du_dialogue = QStringLiteral("Exporter le tableau");
    QString chemin_propose;
    QString filtres = filtres_de_tous_les_formats();
    // The format of the chosen file and filter.
    std::function<QString(const QString& cible, const QString& filtre)> format = format_choisi;
    std::function<TableauAffiche()> tableau;
    QString unite = QStringLiteral("ligne");
};

// Asks for the file through the modal seam, gives it the format's extension, writes it: the
// banner's report, or none when the person cancelled (nothing is written then). When the name
// with its extension differs from the chosen one and that file exists, the person is asked before
// it is replaced; a refusal writes nothing and reports EXPORT_ANNULE.
std::optional<CompteRendu> exporter(QWidget* parent, const DemandeExport& demande);
// The same, said in the screen's banner.
void exporter_et_dire(ecran::EcranMetier* ecran, const DemandeExport& demande);

}  // namespace export_
