#pragma once
// Spreadsheet files: those the workstation writes (the XLSX sheet writer and workbook package),
// and the guarded reading of the archives and XML parts that come from outside.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

#include "socle/decimal.h"
#include "socle/erreurs.h"
#include "socle/json.h"

namespace tableur {

// The shortest text that reads back as `x`, with ".0" on a whole value (12 -> "12.0").
QString texte_du_reel(double x);

// A list or a map that a JSON or YAML list holds inside one of its rows, handed on unchanged; its
// text is its compact JSON form.
struct Imbrique {
    Json valeur;
    bool operator==(const Imbrique& autre) const { return valeur == autre.valeur; }
};
// The compact JSON text of a nested value.
QString texte_imbrique(const Imbrique& imbrique);

// A cell value: nothing, a text, a boolean, an integer, a floating value, an exact decimal, a date,
// a date-time, or (from JSON and YAML lists only) a nested list or map.
using Valeur = std::variant<std::monostate, QString, bool, long long, double, Decimal, QDate, QDateTime, Imbrique>;

inline constexpr int LIGNES_MAX = 20000;

// Une feuille à écrire : un nom, des lignes, et de quoi la rendre lisible.
struct FeuilleEcrite {
    QString nom;
    QList<QList<Valeur>> lignes;
    QList<std::optional<double>> largeurs;
    bool entete = true;
    bool cachee = false;
    QMap<int, QString> styles;
    QSet<int> colonnes_texte;
    QList<std::tuple<int, QString, QString>> listes;  // column, list reference, warning
    QList<std::tuple<int, QString, QString>> bulles;  // column, title, message
    bool retour_a_la_ligne = false;
};

// The longest text a cell of a workbook holds, in UTF-16 code units (xlsx, xls and ods alike).
inline constexpr int TEXTE_MAX = 32767;
// `texte` cut to TEXTE_MAX, never between the two halves of a character outside the basic plane.
QString coupe_au_maximum(const QString& texte);
// The value is a text that a workbook cell cannot hold whole.
bool trop_long(const Valeur& valeur);

// The number of named cell styles (entete, exemple, texte...), each also given with the date and
// the date-time number formats.
inline constexpr int STYLES_NOMMES = 9;
// The cell-format index of a date (or a date-time) shown with the look of the named style `style`.
constexpr int indice_de_date(int style, bool heure) { return style + (heure ? 2 : 1) * STYLES_NOMMES; }
// The cell-format index of a text cell (number format "@") with the look of the named style
// `style`: what a person types in it stays text, as in a text column, whatever its row's look.
constexpr int indice_de_texte(int style) { return style + 3 * STYLES_NOMMES; }

// The clean text of a cell value (never fails): nothing gives "", a boolean « oui » or « non », a
// floating number its integer digits when whole (70000000.0 gives « 70000000 ») and its shortest
// round-trip form otherwise (12.5, 1e-05), not-a-number "", a date or date-time its day
// « 12/03/2014 »; a text loses the five invisibles, each run of blanks (the white space of every
// script, no-break spaces, line ends) becomes one blank, and the ends are trimmed.
QString texte(const Valeur& valeur);

// ---- Text keys and proper names ----

// The characters a cell's text loses: zero-width space, non-joiner and joiner, the byte order mark
// and the soft hyphen.
constexpr bool est_invisible(char16_t u) {
    return u == 0x200B || u == 0x200C || u == 0x200D || u == 0xFEFF || u == 0x00AD;
}
// White space as the server reads it (Unicode white space, the information separators U+001C to
// U+001F included), and the no-break, narrow, figure and thin spaces.
bool est_blanc(char32_t u);
// The shortest decimal text that reads back as `x`, laid out as the server writes a floating number:
// a point even when whole (« 12.0 »), an exponent below 0.0001 and from 10^16 up in absolute value
// (« 1e-05 », « 1e+16 »), « inf », « -inf », « nan ».
QString _repr(double x);
// Compatibility decomposition, combining marks removed (« ﬁ » gives « fi », « ᵉ » « e »).
QString sans_accents(const QString& texte);
// The key by which headers, synonyms, options and words are matched: words of a to z and 0 to 9
// separated by one blank; "" for nothing, an empty text, false and zero. A floating number keys
// its shortest form with its point (12.0 gives « 12 0 »), true « true », a date its ISO day.
QString cle(const Valeur& valeur);
// The first character upper-cased, the rest as typed.
QString _majuscule_initiale(const QString& mot);
// A name typed all in capitals or all in small letters, re-cased word by word (« N'DALOMÉ » gives
// « N'Dalomé », « DE LA DALOMÉ » « De la Dalomé »); a word typed with care is kept as typed.
QString nom_propre(const Valeur& valeur);
// One cell holding given names and surname, split into (given names, surname): the words in
// capitals are the surname; without capitals to decide, the header's order does.
std::pair<QString, QString> separer_nom_complet(const Valeur& valeur, bool prenom_d_abord = false);
// Whether the header puts the given names first (its key begins with « prenom » or « first »).
bool prenom_d_abord(const QString& entete);

// ---- Import kinds and columns ----

inline constexpr int COLONNES_MAX = 80;

// One value of a closed list of choices.
struct Option {
    QString code;
    QString libelle;
    QStringList synonymes;  // written as keys
    // The keys of the code, the label and each synonym.
    QSet<QString> cles() const;
    bool operator==(const Option&) const = default;
};

// One column a kind of list expects; its nature says which reader understands its cells.
struct Colonne {
    QString cle;
    QString libelle;
    QString nature = QStringLiteral("texte");
    bool requise = false;
    QStringList synonymes;
    QString aide;
    QString exemple;
    QList<Option> options;
    QString liste;  // the school's list its values come from ("classes"), or ""
    bool au_modele = true;
    // The keys of the code, the label and each synonym: those a header is recognised by.
    QSet<QString> cles() const;
    bool operator==(const Colonne&) const = default;
};

// One kind of list a school can import.
struct TypeImport {
    QString code;
    QString titre;
    QString unite;
    QString unites;
    QString description;
    QList<Colonne> colonnes;
    QString feuille;
    QStringList consignes;
    // The first column whose code is exactly `code`; none otherwise.
    const Colonne* colonne(const QString& code) const;
    // The columns the template carries, in order.
    QList<Colonne> colonnes_du_modele() const;
    // The template's example row: each template column's example.
    QStringList exemple() const;
};

// The label of each nature in the template's help ("Texte" for a nature it does not list).
QString libelle_de_nature(const QString& nature);

// The closed lists shared by several columns, and the help texts shared by several columns.
const QList<Option>& LIENS();
const QList<Option>& RESULTATS();
const QList<Option>& CONTRATS();
const QList<Option>& DUREES();
extern const QString SEXE_AIDE;
extern const QString DATE_AIDE;
extern const QString TEL_AIDE;
// The made-up telephone number the templates show as an example.
extern const QString TELEPHONE_EXEMPLE;
// For a column code, the codes whose presence in the file stands in for it.
const QMap<QString, QStringList>& REMPLACANTES();

// The three columns that name a person, built with the kind's unit word.
QList<Colonne> _personne(const QString& unite);
// The shared single columns and column groups.
const Colonne& _SEXE();
const Colonne& _NAISSANCE();
const Colonne& _LIEU();
const Colonne& _MATRICULE();
const Colonne& _NATIONALITE();
const Colonne& _ADRESSE();
const Colonne& _CLASSE();
const Colonne& _PARCOURS();
const Colonne& _NIVEAU();
const QList<Colonne>& _TUTEUR();
const QList<Colonne>& _COMPTE();
const QList<Colonne>& _CONTRAT();

// The six kinds, and all of them by code in this order: eleves, etudiants, historique, parents,
// enseignants, personnel.
const TypeImport& ELEVES();
const TypeImport& ETUDIANTS();
const TypeImport& HISTORIQUE();
const TypeImport& PARENTS();
const TypeImport& ENSEIGNANTS();
const TypeImport& PERSONNEL();
const QList<const TypeImport*>& TYPES();
const TypeImport* type_import(const QString& code);

// The required columns that neither the file (`associees`) nor the import (`fournies`) supplies,
// in the kind's order; a substitute counts only when it comes from the file.
QStringList manquantes(const TypeImport& type_import, const QSet<QString>& associees,
                       const QSet<QString>& fournies = {});

// ---- Cell value readers ----
//
// Each takes a cell as the file reader gave it and returns what the import needs, or throws
// ValeurRefusee with one French sentence quoting the cell and saying what was expected.

// The day a serial number of a spreadsheet names (its fraction, the time, dropped): day 0 is
// 30 December 1899, or 1 January 1904 in that system.
QDate date_depuis_serie(double serie, bool systeme_1904 = false);
// A year of one or two digits in the century that is not in the future.
int _annee_sur_quatre(int annee, const QDate& aujourd_hui);
// A date of a column of nature "date": a date cell, a serial, or the ways schools write a day
// (12/03/2014, 2014-03-12, 12 mars 2014, 12032014); never the month first. Nothing for an empty
// cell. `aujourd_hui` (today when none) gives the century of a two-digit year.
std::optional<QDate> date_fr(const Valeur& valeur, std::optional<QDate> aujourd_hui = std::nullopt);
// A birth date: a date neither after `aujourd_hui` nor before 1900.
std::optional<QDate> date_naissance(const Valeur& valeur, std::optional<QDate> aujourd_hui = std::nullopt);
// The key of a school year: « 2022-2023 », « -2023 » for a lone year, else the text's key.
QString cle_d_annee(const Valeur& valeur);

// "M" or "F" ("" for an empty cell).
QString sexe(const Valeur& valeur);
// The first number of the cell, its digits only, "+" in front for an international prefix.
QString telephone(const Valeur& valeur);
// The school's own country prefix, in the form its rows write it.
inline const QString INDICATIF_ECOLE = QStringLiteral("+223");
// A number `telephone` read, in the form the school's own rows keep (« +223 76 40 12 18 »): the
// country prefix, then the digits by pairs (a leading single digit when their count is odd); a
// national number of eight digits takes `indicatif`. Another national length stays as read.
QString telephone_range(const QString& lu, const QString& indicatif = INDICATIF_ECOLE);
// The address in lower case without blanks.
QString courriel(const Valeur& valeur);
// An exact amount (currency marks, thousands separators and a decimal comma understood).
std::optional<Decimal> nombre(const Valeur& valeur);
// A whole number (a single group of three digits is a thousands separator here).
std::optional<long long> entier(const Valeur& valeur);
// A mark and its scale (« 12,5/20 »), each possibly missing.
using Note = std::pair<std::optional<Decimal>, std::optional<Decimal>>;
Note note(const Valeur& valeur);
// Yes or no (an empty cell is no).
bool oui_non(const Valeur& valeur);
// The words of a cell split at « , ; / + » and line feeds; never refuses.
QStringList liste(const Valeur& valeur);
// The code of the first option the cell names ("" for an empty cell); the refusal begins with
// `quoi` and lists every option's label.
QString choix(const Valeur& valeur, const QList<Option>& options, const QString& quoi);
// The keys a class typed by hand is found by: « 6ème A », « 6e a » and « 6EME-A » give 6ea; the
// loose key also joins « 6A » and « 6e A ».
QString cle_de_classe(const QString& nom);
QString cle_de_classe_lache(const QString& nom);
// The key of a university level: « Licence 1 » and « L1 » give l1, « Master 2 Finance » m2.
QString abreviation_niveau(const QString& nom);

// What `lire_valeur` gives, by the column's nature: a text (nom, sexe, telephone, email, choix,
// texte, classe and any other), a date (date, date_naissance), a whole number (entier), a mark,
// a yes or no, a list.
using ValeurLue = std::variant<QString, std::optional<QDate>, std::optional<long long>, Note, bool, QStringList>;
// One cell read by its column's reader, every refusal naming the column (« Salaire mensuel :
// « abc » n'est pas un nombre. »). `aujourd_hui` goes to the date readers only.
ValeurLue lire_valeur(const Colonne& colonne, const Valeur& valeur, std::optional<QDate> aujourd_hui = std::nullopt);

// ---- Reading a list file: text, CSV and the table record ----

// The bytes of a text file as text: after a UTF-8 mark, UTF-8 with every ill-formed sequence
// replaced; after a UTF-16 mark, strict UTF-16 in the mark's byte order (FichierIllisible with
// « Ce fichier se dit en UTF-16 mais ne se lit pas ainsi : … » when it is not); otherwise strict
// UTF-8, then strict Windows-1252, then Latin-1.
QString decoder(const QByteArray& octets);
// The sentence that tells a UTF-8 text read with bytes that are not UTF-8 (how many, the line of
// the first, replaced by « \uFFFD »); empty when the text is whole or read in another encoding.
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
using Rangee = QList<Valeur>;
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

// ---- Header association ----

// The key of a header cell: its clean text without its parenthesised and bracketed remarks and its
// asterisks, keyed.
QString _cle_entete(const Valeur& entete);
// Which file column (0-based) feeds which expected column of the kind: each header, left to right,
// goes to the first still free column whose keys hold its key. The three first columns of a
// report of the workstation (« Ligne », « Statut », « Message ») feed nothing.
QMap<int, QString> associer(const QStringList& entetes, const TypeImport& type_import);

// Column letters of a 0-based index: 0 → A, 26 → AA.
QString lettres(int rang);
// Escaped for a double-quoted XML attribute.
QString attr(const QString& texte_brut);
// One `c` element, or the empty text when the cell is not written.
QString cellule_xml(const QString& reference, const Valeur& valeur, int style);
// The whole worksheet part of `feuille`.
QString feuille_xml(const FeuilleEcrite& feuille, bool active);

// Un classeur .xlsx que lisent Excel, LibreOffice et Google Sheets. Throws Erreur when the archive
// cannot be built; never returns partial bytes.
QByteArray ecrire_xlsx(const QList<FeuilleEcrite>& feuilles);

// An OpenDocument spreadsheet of one sheet named `nom`: numbers, booleans, dates and date-times
// as cells of their type (with a day/month/year style), every other value as a text cell; a
// number that is not finite is an empty cell, a text longer than TEXTE_MAX is cut. Throws Erreur
// when the archive cannot be built.
QByteArray ecrire_ods(const QString& nom, const QList<QList<Valeur>>& lignes);
// An Excel 97-2003 workbook (BIFF8 in a compound file) of one sheet named `nom`, the same cells:
// booleans as boolean cells, dates and date-times as numbers under a date format.
// Throws Erreur beyond 65,536 rows or 256 columns, which the format cannot hold.
QByteArray ecrire_xls(const QString& nom, const QList<QList<Valeur>>& lignes);

// ---- The import template and the import report ----

// Lists of values the school already has, by list name, in the order given.
using Listes = QList<std::pair<QString, QStringList>>;

// The template of a kind: the data sheet (header, required columns marked " *", the grey example
// row, drop-down lists and prompts), the help sheet "Aide", and the hidden sheet "Listes" when a
// column offers a list. `ecole` is shown in the help's title when given.
QList<FeuilleEcrite> feuilles_du_modele(const TypeImport& type_import, const Listes& listes = {},
                                        const QString& ecole = {});
QByteArray modele_xlsx(const TypeImport& type_import, const Listes& listes = {}, const QString& ecole = {});
// The template as CSV text: U+FEFF, then the labels and the examples, ";"-separated, CR LF.
QString modele_csv(const TypeImport& type_import);

// One line of an import report: its number in the file, its values, the outcome word, the message.
struct LigneDuRapport {
    int numero = 0;
    QList<Valeur> valeurs;
    QString statut;
    QString message;
};
// The one sheet of the report: « Ligne », « Statut », « Message », then the file's columns, each
// line toned by its outcome word; named after the first 31 characters of `titre`.
FeuilleEcrite feuille_du_rapport(const QStringList& entetes, const QList<LigneDuRapport>& lignes,
                                 const QString& titre = QStringLiteral("Rapport"));
QByteArray rapport_xlsx(const QStringList& entetes, const QList<LigneDuRapport>& lignes,
                        const QString& titre = QStringLiteral("Rapport"));

// The cell-format index of a style name (0 when unknown).
int indice_de_style(const QString& nom);
// The complete styles part.
const QString& styles_xml();

// ---- Outside archives and their XML parts ----
//
// Every workbook or document brought from outside is untrusted: it is read in memory (nothing of
// it is written to disk), its sizes are taken from the central directory before anything is
// inflated, and its XML parts are read as streams, never as trees, after a check that they declare
// no document type and no entity.

// The largest uncompressed size of one part (200 MiB); a part of exactly this size is read.
inline constexpr qint64 OCTETS_MAX_PAR_PARTIE = 209715200;
// More entries than this is not a workbook or a document but damage.
inline constexpr int ENTREES_MAX = 10000;
// A member declaring more than this and more than GONFLEMENT_MAX times its compressed size is
// refused as too heavy.
inline constexpr qint64 OCTETS_SANS_RAPPORT = 1024 * 1024;
inline constexpr qint64 GONFLEMENT_MAX = 500;
// Elements nested deeper than this are damage.
inline constexpr int PROFONDEUR_MAX = 256;

// What the archive is to the person who brought it, for the sentences: a workbook (« Ce
// classeur… ») or a document (« Ce document… »).
enum class Sorte { classeur, document };

// The archive, or one of its parts, is damaged: a file that cannot be read (a FichierIllisible,
// so that a reader may put its own sentence in its place).
class ArchiveEndommagee : public FichierIllisible {
public:
    using FichierIllisible::FichierIllisible;
};

// The archive holds no member of that name: distinct from FichierIllisible, so that a reader
// treats an optional part as absent.
class MembreAbsent : public Erreur {
public:
    explicit MembreAbsent(const QString& nom);
    QString nom;
};

QString phrase_endommagee(Sorte sorte);
QString phrase_trop_lourde(Sorte sorte);
QString phrase_chemins(Sorte sorte);
QString phrase_declarations(Sorte sorte);

// A ZIP archive opened over bytes held in memory. Opening refuses bytes that are no readable
// archive and more than ENTREES_MAX entries (damage), and entry names holding "..", a leading
// "/", a backslash or a control character, or repeating another name (the paths sentence).
class Archive {
public:
    explicit Archive(QByteArray octets, Sorte sorte = Sorte::classeur);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    Sorte sorte() const { return sorte_; }
    // The members' names, in the central directory's order.
    const QStringList& noms() const { return noms_; }
    bool contient(const QString& nom) const;
    // The uncompressed size the central directory declares; MembreAbsent when there is no such
    // member.
    qint64 taille_declaree(const QString& nom) const;
    // The member's whole content, never more than its declared size: the weight sentence for a
    // size beyond OCTETS_MAX_PAR_PARTIE or an abnormal compression ratio (nothing inflated);
    // damage when the data inflates past or short of the declared size, or when the ZIP reader
    // fails (checksum included); MembreAbsent for a name it does not hold.
    QByteArray lire(const QString& nom) const;

private:
    QByteArray octets_;  // held for the archive's whole life: libzip reads them in place
    Sorte sorte_;
    void* zip_ = nullptr;
    QStringList noms_;
};

// Whether the XML document declares no document type and no entity and refers to no external
// entity (false at the first DTD token). A malformed document is true: its reading refuses it.
// Never fails.
bool sans_declarations(const QByteArray& contenu);

// One XML part of the archive, guarded: `Archive::lire`, then the declarations sentence when
// `sans_declarations` is false.
QByteArray _partie(const Archive& archive, const QString& nom);

// A guarded XML part read as a stream, with the depth of the current element: `suivant` gives
// the next token, and throws ArchiveEndommagee when the XML is malformed, written in an encoding
// the reader does not know (other than UTF-8, UTF-16, UTF-32 or Latin-1), or nested deeper than
// PROFONDEUR_MAX. `EndDocument` once the part is read whole.
class FluxXml {
public:
    FluxXml(const QByteArray& contenu, Sorte sorte = Sorte::classeur);
    QXmlStreamReader::TokenType suivant();
    QXmlStreamReader& lecteur() { return lecteur_; }
    int profondeur() const { return profondeur_; }

private:
    QXmlStreamReader lecteur_;
    Sorte sorte_;
    int profondeur_ = 0;
};

// ---- Workbook readers ----
//
// The rows of one sheet of a workbook brought from outside, and that sheet's name. The xlsx and
// ods readers read their XML parts as streams, a row released once its values are taken; every
// count a file declares (rows, repeats, shared strings) is capped before anything is expanded.

// The rows of a sheet (each the cell values from column A) and the sheet's name.
using FeuilleLue = std::pair<QList<QList<Valeur>>, QString>;

// The keys of the names of help sheets, passed over when a workbook has a data sheet.
const QSet<QString>& _FEUILLES_D_AIDE();
bool _feuille_d_aide(const QString& nom);

// « Le classeur dépasse 20 000 lignes : découpez-le en plusieurs fichiers. »
QString phrase_trop_de_lignes();

// -- xlsx --

// The most rows the sheet reader holds, empty ones included.
inline constexpr int LIGNES_XLSX_MAX = LIGNES_MAX + 50;
// Beyond either, the shared strings are refused as too heavy.
inline constexpr int CHAINES_PARTAGEES_MAX = 2000000;
inline constexpr qint64 CARACTERES_PARTAGES_MAX = 100000000;

// The 0-based column of a cell reference (A1 gives 0, CB1 79, XFD1 16383); the letters are the
// leading capitals; saturates far past any kept column.
int _colonne_de(QStringView reference);
// The shared strings of the workbook, empty without that part.
QStringList _chaines_partagees(const Archive& archive);

// What a number format makes of a cell's number: a number, a day, or a day and its time.
enum class FormatDeNombre : unsigned char { nombre, date, date_heure };
// Beyond this many cell formats (or custom number formats), the styles part is refused as too heavy.
inline constexpr int FORMATS_DE_CELLULES_MAX = 65536;
// The nature of a number format code, from its first section: a day when it shows a day, a month
// or a year (d, m, y outside quoted text, escaped and bracketed characters, and the fill and
// spacing characters after * and _), a day and its time when it also shows hours, minutes or
// seconds; a time alone, an elapsed time ([h], [m], [s]) and every other code is a number. An m
// right after hours or right before seconds is minutes.
FormatDeNombre _nature_du_format(QStringView code);
// The nature of each cell format (each `xf` of `cellXfs`) of a styles part, by index: its number
// format's, custom (`numFmts`) or built-in (14 to 17 days, 22 a day and its time, the others,
// times 18 to 21 and 45 to 47 included, numbers). Trailing numbers are left out, so that a part
// without any date gives an empty list. FichierIllisible (too heavy) beyond
// FORMATS_DE_CELLULES_MAX cell or number formats; ArchiveEndommagee for malformed XML.
QList<FormatDeNombre> _formats_des_cellules(const QByteArray& xml, Sorte sorte = Sorte::classeur);
// The day (or the day and time, to the millisecond, in UTC) a serial number names under a date
// format: day 1 is 1 January 1900, the fictitious 29 February 1900 (serial 60) reads as the 28th,
// and from serial 61 on day 0 is 30 December 1899; day 0 is 1 January 1904 in that system. None
// for a serial below 1, not finite, or past 31 December 9999.
std::optional<Valeur> _date_du_format(double serie, FormatDeNombre format, bool systeme_1904);
// The rows of a sheet part: each row at the place its number gives, each cell at its column, no
// row past COLONNES_MAX values. A number whose cell format (its `s`, an index in `formats`) is a
// date becomes a QDate, or a QDateTime for a date and time, counted in the workbook's date system;
// every other number stays the number it is (a mark of 12.5 is 12.5 in either system). More than
// `lignes_max` rows, or a row numbered above it, is refused.
QList<QList<Valeur>> _cellules(const QByteArray& xml, const QStringList& partagees, bool systeme_1904,
                               qint64 lignes_max = LIGNES_XLSX_MAX, const QList<FormatDeNombre>& formats = {});
// The first shown data sheet of an Office Open XML workbook, its date cells as dates (the cell
// formats read from the styles part the relationships name, else from xl/styles.xml).
FeuilleLue _lire_xlsx(const QByteArray& octets);

// -- ods --

inline constexpr int _COLONNES_REPETEES_MAX = COLONNES_MAX;
// The most rows the OpenDocument reader holds; a filled row beyond is refused.
inline constexpr int LIGNES_ODS_MAX = LIGNES_MAX + 20;
// The first shown data sheet of an OpenDocument spreadsheet (a sheet whose table style says
// `table:display="false"` is hidden; the first sheet when none is shown): dates as dates, numbers
// as the text they are stored as, everything else as the text of the cell's paragraphs.
FeuilleLue _lire_ods(const QByteArray& octets);

// -- xls --

// The most rows the legacy reader takes; a filled row beyond is refused.
inline constexpr int LIGNES_XLS_MAX = LIGNES_MAX + 50;
// The first data sheet of an Excel 97-2003 workbook, read by FreeXL in the child process
// `mirevo-xls` from a user-only temporary file removed at once. Dates come back as date-times
// under the workbook's date system. A crash, a hang or bad output of the child is « Ce fichier
// Excel (.xls) ne s'ouvre pas. »; without the child program, the advice to save the file as .xlsx.
FeuilleLue _lire_xls(const QByteArray& octets);

// The child that reads the workbook, the time it is given and the most bytes it may write.
struct LecteurXls {
    QString programme;
    QStringList arguments;
    int delai_ms = 30000;
    qint64 octets_max = qint64{128} << 20;
};
// `mirevo-xls` beside the running program, else the one of the build it was built with.
QString _programme_xls();
// _lire_xls through the child and under the bounds given.
FeuilleLue _lire_xls_par(const QByteArray& octets, const LecteurXls& lecteur);

// ---- JSON and YAML lists ----

// The deepest nesting of lists and maps a JSON or YAML list may hold; one level more is damage.
inline constexpr int IMBRICATION_MAX = 64;
// The rows of a parsed list: a list of lists row by row; a list of maps as a header row of every
// key met (in the order met) then one row per map; a map by its first value that is a list.
// Dates and date-times of a YAML list arrive as binary values of subtype 1 and 2 holding their ISO
// text (JSON never makes binary values).
QList<Rangee> _depuis_objets(const Json& donnees);
// A JSON list read through a parser that counts nesting: « Le fichier JSON est mal formé (ligne
// N). » for a text that is no JSON or nests deeper than IMBRICATION_MAX.
QList<Rangee> _lire_json(const QByteArray& octets);
// A YAML list: aliases refused (even valid ones), only the YAML 1.1 types, one document, at most
// IMBRICATION_MAX levels, all checked on the event stream before anything is built; plain
// scalars resolved as YAML 1.1 does, except that a run of two digits or more beginning with 0
// (a telephone number, a matricule) stays a text.
QList<Rangee> _lire_yaml(const QByteArray& octets);
// The value of a plain YAML scalar under the YAML 1.1 rules (that exception included).
Valeur _scalaire_yaml(const QString& texte);

// ---- Reading a list file ----

// What a reading tells of its progress and how it learns that it is to stop, for the readings of
// one thread (`SuiviDeLecture`); either may be empty.
struct Suivi {
    std::function<void(qint64 fait, qint64 total)> avancer;
    std::function<bool()> arreter;
};
// A reading stopped at the person's request.
class LectureAnnulee : public Erreur {
public:
    LectureAnnulee();
};
// Puts `suivi` on the readings of the calling thread for this object's life (the one before is
// put back after).
class SuiviDeLecture {
public:
    explicit SuiviDeLecture(const Suivi& suivi);
    ~SuiviDeLecture();
    SuiviDeLecture(const SuiviDeLecture&) = delete;
    SuiviDeLecture& operator=(const SuiviDeLecture&) = delete;

private:
    const Suivi* avant_;
};
// Called by the readers between rows: tells the thread's follower `fait` of `total` (units of the
// reader's own) and throws LectureAnnulee when it asks to stop; nothing without a follower.
void _pas(qint64 fait, qint64 total);

// One readable format: its code, its label, its extension.
struct Format {
    QString code;
    QString libelle;
    QString extension;
};
// The seven formats in the order a choice offers them: xlsx, xls, ods, csv, tsv, json, yaml.
const QList<Format>& FORMATS();
// Code to label; its keys are the accepted codes.
const QMap<QString, QString>& LIBELLES_FORMATS();
// Lower-case extension to code (the seven, and xlsm, txt and yml).
const QMap<QString, QString>& PAR_EXTENSION();
// The format the content names (a ZIP: ods when named .ods or .odt or saying opendocument in its
// first 200 bytes, xlsx otherwise; the OLE signature: xls), else the extension's, else csv.
QString format_du_fichier(const QString& nom, const QByteArray& octets);
// The table of a list file: the format chosen (`format` a code, or "" to let the file decide),
// checked against the content for a workbook, its reader's rows through `_tableau`.
Tableau lire(const QString& nom, const QByteArray& octets, const TypeImport* type_import = nullptr,
             const QString& format = {});

}  // namespace tableur
