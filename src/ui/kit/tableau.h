// How every table of the workstation reads: the cell record, the readers that turn a mirror value
// into a cell, writing cells and dressing tables, the painter of badges and initials avatars, and
// the fitting of column widths. The decisions (how a value reads, how a number or a date is
// written, how widths are shared) are plain functions that need no widget.
#pragma once

#include "socle/json.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTableWidget;
class QTimer;

namespace tableau {

// --- Item data roles of a written cell ---
inline constexpr int ROLE_TON = Qt::UserRole + 1;         // tone name of a badge (text)
inline constexpr int ROLE_FIXE = Qt::UserRole + 2;        // the column keeps its width (true)
inline constexpr int ROLE_IMAGE = Qt::UserRole + 41;      // address of the cell's picture (text)
inline constexpr int ROLE_INITIALES = Qt::UserRole + 42;  // letters of the avatar (text)
inline constexpr int ROLE_LARGEUR = Qt::UserRole + 43;    // width of a widget placed in the cell
// The width below which a cell's column never goes: a date or a telephone number, which read
// only whole.
inline constexpr int ROLE_ENTIERE = Qt::UserRole + 44;

// --- Geometry, in pixels ---
inline constexpr int MARGE = 10;             // inner inset of a cell's badge or avatar
inline constexpr int MARGE_SERREE = 3;       // inset of a badge in a tight column
inline constexpr int LARGEUR_MIN = 56;       // least width of a fitted column
inline constexpr int LARGEUR_MAX = 320;      // most width a column takes from its content
inline constexpr int LARGEUR_VIGNETTE = 44;  // least width of a picture column
inline constexpr int COTE_AVATAR = 28;       // diameter of the initials avatar
inline constexpr int MARGE_COLONNE = 32;     // cell and header insets of the style sheet
inline constexpr int POIDS_ETIRE = 3;        // shares of the stretched column where a text column has one
inline constexpr int LIGNES_MESUREES = 200;  // rows measured per column, from the first
inline constexpr int PLACE_DU_TRI = 18;      // room of the sort arrow beside the sorted column's label

// State labels by tone, in the order they are looked up (lower case, precomposed accents).
struct TonDeLibelles {
    QString ton;
    QStringList libelles;
};
extern const std::vector<TonDeLibelles> TONS_PAR_LIBELLE;
// Number keys, and key endings, whose numbers name rather than count: no thousands separator.
extern const QStringList CLES_SANS_MILLIERS;
extern const QStringList SUFFIXES_SANS_MILLIERS;
// Key stems that make a column numeric.
extern const QStringList CLES_DECIMALES;

// Table properties shared by the dressing, the fitting and the painter.
inline constexpr const char* PROPRIETE_ETIRE = "etire";
inline constexpr const char* PROPRIETE_AJUSTEMENT = "ajustement";
inline constexpr const char* PROPRIETE_REGLE_A_LA_MAIN = "regle_a_la_main";
// On a side list that must hold in its place without scrolling sideways, its headers and the
// texts that otherwise keep their width (dates) may be cut, whole on hover, rather than set the
// columns' floor.
inline constexpr const char* PROPRIETE_ENTETES_SERRABLES = "entetes_serrables";
// On a table beside another that must keep to its place (the grade grid beside its list): where
// its columns do not fit even at their floors, they stay at those floors rather than take the
// width their content needs. A side list whose headers may be cut keeps to its place too.
inline constexpr const char* PROPRIETE_GARDE_SA_PLACE = "garde_sa_place";
inline constexpr const char* PROPRIETE_PASTILLES_SERREES = "pastilles_serrees";

// How one cell reads. Two cells with equal fields are equal. `ton`, `nombre` and `code` are
// exclusive in practice; the writer and the painter settle a cell that sets several.
struct Cellule {
    QString texte{};      // what the cell says; filters, charts and exports read it
    QString ton{};        // tone of a state badge; empty: no badge
    bool nombre = false;  // fixed-pitch figures, aligned right
    bool code = false;    // fixed-pitch figures, aligned left
    bool fort = false;    // demi-bold: the column that identifies the row
    bool fixe = false;    // the column keeps the width of its content
    QString image{};      // address of a picture shown as a thumbnail
    QString initiales{};  // letters of the avatar shown while the picture is missing
    int largeur = 0;      // width of a widget the screen places in the cell; 0: none

    bool operator==(const Cellule&) const = default;
};

// --- Readers ---

// How the mirror value of a column key reads as a cell. `type_champ` is the catalogue type of
// the form field bearing the same key, `identifiante` whether the column identifies the row and
// `nom` the row's label (for the initials of a picture column).
Cellule cellule_pour(const QString& cle, const Json& valeur, const QString& type_champ = QString(),
                     bool identifiante = false, const QString& nom = QString());

// Whether the column shows a picture (a photo, a logo, a favicon) rather than a text.
bool colonne_d_image(const QString& cle, const QString& type_champ = QString());

// "ok", "alerte", "erreur" or "neutre" for a state label (trimmed, lower-cased, no accent folding).
QString ton_du_libelle(const QString& libelle);

// A number written for reading: a decimal comma, U+202F between groups of thousands (unless
// `milliers` is false), no decimals for a whole value and exactly two otherwise, rounded to the
// nearest hundredth of the exact binary value with a tie to the even one. A text that does not
// read as a number comes back unchanged.
QString nombre_lisible(const Json& valeur, bool milliers = true);
QString nombre_lisible(double valeur, bool milliers = true);
QString nombre_lisible(const QString& valeur, bool milliers = true);

// An ISO date, date-time or instant written day first (dd/MM/yyyy, with HH:mm for a date-time);
// an instant with an offset or "Z" in the workstation's local time. Other texts come back as they are.
QString date_lisible(const QString& valeur);
QString date_lisible(const Json& valeur);

// The first letters of the first two words, upper case; "?" for an empty name. A name that
// starts with a number (a class: « 10e année A ») reads as that number and the first letter of
// its last word: « 10A ».
QString initiales_de(const QString& nom);

// --- Writing cells and dressing tables ---

// Dresses a table once: upper-case header labels in a smaller demi-bold font, the theme's row
// height, row selection, no editing, the cell painter and the column fitting. Column `etire`
// takes the room left over.
void habiller(QTableWidget* tableau, const QStringList& colonnes, int etire = 0);
// Writes one cell, replacing whatever was there. A position outside the table writes nothing.
void poser_cellule(QTableWidget* tableau, int rang, int colonne, const Cellule& valeur);
void poser_cellule(QTableWidget* tableau, int rang, int colonne, const QString& valeur);
// The fonts a table's cells are written in, made once for a whole drawing of its rows.
struct PolicesDesCellules {
    explicit PolicesDesCellules(const QWidget* tableau);
    QFont base, chiffres, fort;
    QFontMetrics mesure_base, mesure_fort;
};
void poser_cellule(QTableWidget* tableau, int rang, int colonne, const Cellule& valeur,
                   const PolicesDesCellules& polices);
// Aligns each header label like its column, deduced from the first row's cells: right above a
// number, left otherwise.
void aligner_entete(QTableWidget* tableau, const std::vector<Cellule>& cellules);

// The sentence a table shows in its middle while it has no row (why it is empty); an empty
// sentence shows nothing. It follows the rows added or removed afterwards by itself.
void dire_si_vide(QTableView* tableau, const QString& phrase);
// The sentence shown, empty when the table shows none.
QString phrase_du_vide(const QTableView* tableau);

// --- A table of many rows: cells held once, handed to the view when it paints ---

// The cells of a list's rows, row after row, and the order the view shows them in: a sort or a
// filter changes only the order, a new reading replaces both in one step. The model answers the
// view's questions about a cell (its text, alignment, font, tone, picture) from the cell record
// when the view asks; nothing is made for the rows the view does not paint.
class ModeleDeCellules : public QAbstractTableModel {
    Q_OBJECT
public:
    // The cells, `colonnes` per row, shared with whoever made them (the reading thread's copy).
    using Cellules = std::shared_ptr<const std::vector<Cellule>>;

    explicit ModeleDeCellules(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The column titles, as the header shows them; the rows are let go.
    void poser_colonnes(const QStringList& titres);
    void poser_titre(int colonne, const QString& titre);
    // Each header label aligned like its column's cells in `premiere` (one row): right above a number.
    void aligner_entete(const std::vector<Cellule>& premiere);
    // The fonts the cells are written in, from the view's.
    void poser_police(const QFont& base);
    // Shows the rows of `cellules` listed in `rangs`, in that order (every row when `rangs` is
    // none), in one step: the view is told once.
    void remplacer(Cellules cellules, std::optional<std::vector<size_t>> rangs = std::nullopt);
    // Lets every row go.
    void vider();
    // The cell at a shown position, null outside.
    const Cellule* cellule(int rang, int colonne) const;
    // The picture and the hover text of a shown cell (kept until the next replacement).
    void poser_icone(int rang, int colonne, const QIcon& icone);
    void poser_infobulle(int rang, int colonne, const QString& texte);
    // Whether the model holds any cell (shown or not): false once the rows are let go.
    bool tient_des_lignes() const { return cellules_ && !cellules_->empty(); }

private:
    qint64 cle(int rang, int colonne) const { return static_cast<qint64>(rang) * colonnes_ + colonne; }
    QStringList titres_;
    std::vector<Qt::Alignment> alignements_;
    int colonnes_ = 0;
    Cellules cellules_;
    std::optional<std::vector<size_t>> rangs_;
    QHash<qint64, QIcon> icones_;
    QHash<qint64, QString> infobulles_;
    QFont base_, chiffres_, fort_;
};

// The view of a list of many rows over its own model of cells.
class Vue : public QTableView {
    Q_OBJECT
public:
    explicit Vue(QWidget* parent = nullptr);
    ModeleDeCellules* modele() const { return modele_; }
    int rowCount() const { return modele_->rowCount(); }
    int columnCount() const { return modele_->columnCount(); }

private:
    ModeleDeCellules* modele_;
};

// Dresses a list over its model as `habiller` dresses a table of items.
void habiller(Vue* tableau, const QStringList& colonnes, int etire = 0);

// How one cell of any table reads to a person: its text, its badge's tone, its alignment, its
// hover text and whether it shows a picture, read through the view's model as the view reads them.
struct CelluleLue {
    QString texte;
    QString ton;
    Qt::Alignment alignement;
    QString infobulle;
    bool image = false;
    bool fort = false;
};
CelluleLue lire_la_cellule(const QAbstractItemView* tableau, int rang, int colonne);
// The title of a column as the header shows it.
QString titre_de_la_colonne(const QAbstractItemView* tableau, int colonne);

// --- Cell painter ---

// Where a badge goes in a cell: its frame, its text (elided when it must be) and its dot.
struct Galet {
    QRectF cadre;
    QString texte;
    bool point = false;
};
Galet galet_dans(const QRect& cellule, const QString& texte, const QFont& police, bool serree = false);

// Paints tone badges and initials avatars; leaves every other cell to Qt.
class PeintreDeCellules : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PeintreDeCellules(QObject* parent);
    void paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A cell whose text is drawn cut shows its whole text on hover (unless it has a tooltip of its own).
    bool helpEvent(QHelpEvent* evenement, QAbstractItemView* vue, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void peindre_avatar(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index,
                        const QString& initiales) const;
    void peindre_badge(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index,
                       const QString& ton) const;
};

// --- Column fitting ---

// Fits every visible column: measured widths within bounds, room left over shared among text
// columns (the stretched one triple), room lacking taken first from text columns. Marks the
// columns whose badges are drawn tight. Returns one width per column (0 for a hidden one).
QList<int> ajuster(QTableView* tableau, int etire = 0);
// What a column needs (insets included, except for a picture column) and whether it keeps its width.
std::pair<int, bool> largeur_du_contenu(QTableView* tableau, int colonne);
// The width a column's header label needs whole: its text in the header's font, the insets, and
// the sort arrow's room on the sorted column. A column is never fitted narrower.
int largeur_de_l_entete(const QTableView* tableau, int colonne);
// Whether the text of a cell is drawn cut in a cell `largeur` pixels wide.
bool texte_coupe(const QString& texte, const QFont& police, int largeur);
// Stops the automatic fitting of a table for good once the user resizes a column by hand.
void surveiller_les_reglages(QTableView* tableau);

// Fits a dressed table once per turn of the event loop after each fill, resize or show, until a
// column is resized by hand. Child of its table.
class Ajusteur : public QObject {
    Q_OBJECT
public:
    Ajusteur(QTableView* tableau, int etire);
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    int etire() const { return etire_; }

    // Slots: a model signal, a resize or a show asks for a fitting; the timer runs it.
    void plus_tard();
    void ajuster();
    // Follows the signals of a model the table is given.
    void suivre(QAbstractItemModel* modele);

private:
    QPointer<QObject> tableau_;  // read through vivant(): null once the table is being destroyed
    int etire_;
    QTimer* minuterie_;
};

// The arithmetic of the fitting, on plain lists indexed by column.

// The stretched column: `etire` when it names a visible column, else the first visible one, else 0.
int colonne_etiree(int etire, const std::vector<bool>& cachees);
// Shares `reste` pixels among the columns in proportion to their width: hidden and incompressible
// columns take none, the stretched one takes part with triple weight and gets what truncation lost.
void repartir(std::vector<int>& largeurs, int reste, int etire, const std::vector<bool>& incompressibles,
              const std::vector<bool>& cachees);
// Brings the widths down towards `disponible`: columns yield in proportion to what they hold above
// their floor, incompressible ones only in a second pass; each pass runs at most 8 rounds.
void retrecir(std::vector<int>& largeurs, const std::vector<int>& planchers, const std::vector<bool>& incompressibles,
              int disponible);
// The usable width of a table: the viewport's, less the vertical scroll bar that the rows are
// about to bring when it is not shown yet.
int largeur_utile(int viewport, int hauteur_lignes, int hauteur_utile, bool barre_visible, int largeur_barre);

}  // namespace tableau
