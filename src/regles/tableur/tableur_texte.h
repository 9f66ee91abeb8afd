#pragma once
// What every reader of a list file shares: its bytes made text, its CSV records, and the one table
// every format ends in. The readers and the entry `lire` (tableur_lecture.h) both stand on it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_vocabulaire.h"

namespace tableur {

// ---- Reading a list file: text, CSV and the table record ----

// The bytes of a text file as text: after a UTF-8 mark, UTF-8 with every ill-formed sequence
// replaced; after a UTF-16 mark, strict UTF-16 in the mark's byte order (FichierIllisible with
// « Ce fichier se dit en UTF-16 mais ne se lit pas ainsi : … » when it is not); otherwise strict
// UTF-8, then strict Windows-1252, then Latin-1.
QString decoder(const QByteArray& octets);
// The sentence that tells how a text that is not whole UTF-8 is read: in UTF-8 still, its bytes
// that are not (how many, on which lines) replaced by « \uFFFD », when most of its bytes beyond
// ASCII are UTF-8 or it carries the UTF-8 mark; else in the code page it is read in (Windows-1252,
// or ISO-8859-1), said doubtful first when it holds sequences of UTF-8 all the same; a file holding
// a NUL byte said doubtful, its line named. Empty for whole UTF-8 (and ASCII) and for UTF-16.
QString _remarque_d_encodage(const QByteArray& octets);
// The field separator the first lines use: ";", tab, "," or "|", the one that cuts every line into
// the same number of fields, then the one that cuts the first line into more (";" when none).
QString _deviner_separateur(const QStringList& lignes);
// The longest field the CSV reader accepts, and the longest record, in characters.
inline constexpr int CHAMP_CSV_MAX = 131072;
inline constexpr int LIGNE_CSV_MAX = 1048576;
// The records of a CSV or TSV file, each a list of its fields as written (an empty line gives an
// empty record). Without a separator, a first line « sep=X » names it and is dropped, else the
// separator is guessed. FichierIllisible « Le fichier CSV est mal formé : … » with the line in
// the file for a field beyond CHAMP_CSV_MAX (a quote never closed said so), or a record beyond
// LIGNE_CSV_MAX; nothing past the bound is held.
QList<QStringList> _lire_csv(const QByteArray& octets, const QString& separateur = {});
// The same records read from the whole decoded text (`decoder`): what the byte scanner of
// `_lire_csv` gives, and its reading for a separator outside ASCII.
QList<QStringList> _lire_csv_par_le_texte(const QByteArray& octets, const QString& separateur = {});

// What a list file holds once read: the header texts, the data rows each with the row number the
// spreadsheet shows and exactly as many values as headers, the sheet, and the number of the
// template's example row set aside (0 when none was).
struct Tableau {
    QStringList entetes;
    QList<std::pair<int, QList<Valeur>>> lignes;
    QString feuille;
    int exemple_ignore = 0;
    // What the reader tells of the file beside its rows (a damaged byte read through), each a
    // sentence.
    QStringList remarques;
};

// The table of a reader's rows: the header found among the first 15 filled rows, rows cut or
// padded to its width, empty rows dropped, at most LIGNES_MAX rows, the template's example row set
// aside when a kind is given. FichierIllisible for a file without a filled row or beyond the limit.
Tableau _tableau(const QList<Rangee>& lignes, const QString& feuille, const TypeImport* type_import);
// The index, among the candidate rows, of the header: the one naming the most columns the kind
// knows (the earlier on a tie), else the first with two filled cells, else the first.
int _rang_de_l_entete(const QList<std::pair<int, Rangee>>& lignes, const TypeImport* type_import);
// Sets the first data row aside when at least three of its values are the template's examples and
// none differs.
void _ecarter_l_exemple(Tableau& tableau, const TypeImport& type_import);

// The rows of a CSV or TSV file, each field a text value as it is read.
QList<Rangee> rangees_csv(const QByteArray& octets, const QString& separateur);

}  // namespace tableur
