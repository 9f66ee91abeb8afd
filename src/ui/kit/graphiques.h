// The chart toolkit: the number formats of charts, the bare chart and its axes, the chart view
// `Toile` (clickable on demand, with its menu to save or copy the image and copy the figures, and
// the fitting of its labels to the room it has), the row of chart cards, and the bar charts.
// No colour is written here: every colour comes from a token of the theme it is given. A chart
// computes nothing: it draws what the series give it.
#pragma once

#include "regles/series/series.h"

#include <QChartView>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <tuple>
#include <utility>
#include <vector>

class QAbstractBarSeries;
class QBarCategoryAxis;
class QBarSet;
class QHBoxLayout;
class QLegendMarker;
class QLineSeries;
class QAbstractSeries;
class QMenu;
class QValueAxis;

namespace theme {
struct Theme;
}

namespace graphiques {

// The standard height of a chart, in pixels: the minimum height of every chart view.
inline constexpr int HAUTEUR = 240;
// The default length, in characters, of a label of a lying category axis.
inline constexpr int LIBELLE_COUCHE = 20;

// A unit whose values cannot pass a bound: the top of its axis and the tick counts it may show,
// most first.
struct Plafond {
    double plafond;
    QList<int> graduations;
};
// The capped units, keyed by the unit without its spaces: "%" and "/20".
extern const QHash<QString, Plafond> PLAFONDS;

using Serie = std::vector<std::pair<QString, double>>;

// ---- Number formats and texts ----

// An amount in about five signs, for an axis: "8,5 M", "450 k", "1 200" (U+202F between groups).
QString montant_court(double valeur);
// The exact amount: a whole number grouped by three with U+202F, any other with two decimals
// after a decimal comma.
QString montant_long(double valeur);
// A text made safe for a chart, which writes its texts as HTML: &, < and > as references.
QString _echappe(const QString& texte);
// The references of `_echappe` (and of quotes) decoded: the text as it was typed.
QString _desechappe(const QString& texte);
// The labels of an axis, each escaped; blank labels come back unchanged.
QStringList _affiches(const QStringList& libelles);
// The labels of a lying axis cut to `taille` code points (the first `taille` − 1, trailing white
// space removed, then "…"), equal results told apart by trailing spaces.
QStringList _courts(const QStringList& libelles, int taille = LIBELLE_COUCHE);
// The lower bounds of histogram class labels ("16–18" gives "16"), or an empty list when a label
// has no en dash, an empty lower part, or two bounds are equal.
QStringList _bornes_basses(const QStringList& libelles);
// The figures of a chart as tab-separated text: the writer of `series::Donnees::tsv`.
QString _tsv(const QStringList& libelles, const std::vector<std::pair<QString, std::vector<double>>>& series);
// The drawing scale of values, from the largest absolute value: (1000000, "M") from one million,
// (1000, "k") from ten thousand, (1, "") below. Only drawn bars are divided.
std::pair<double, QString> _echelle(const std::vector<double>& valeurs);
// The title of a scaled value axis: "en millions" or "en milliers" followed by the unit; empty
// without suffix.
QString titre_d_echelle(const QString& suffixe, const QString& unite);

// ---- Frame and axes ----

// The font of a chart text: the theme's text family (figures family with `chiffre`) at `taille`.
QFont _police(const theme::Theme& t, int taille = 9, bool chiffre = false);
// The bare chart of every factory: the theme's background, square, its margins, series
// animations of 350 ms, French numbers, no legend, and the escaped title when there is one.
QChart* _graphique(const QString& titre, const theme::Theme& t);
// The labels with only one in `pas` named, counted from the last one (from the one before it with
// `decalage` 1); the others are blanks of (position + 1) spaces, so that no two labels are equal.
QStringList _un_sur(const QStringList& libelles, int pas, int decalage = 0);
// The room a label takes on an axis: its advance and the 4 pixels QtCharts leaves on each side.
double _largeur_texte(const QFont& police, const QString& texte);
// The labels of a lying axis shortened from the right to fit `place` pixels, kept distinct.
QStringList _courts_en_pixels(const QStringList& libelles, const QFont& police, double place);
// How the labels under vertical bars are written to a width: every category named.
struct SousLesBarres {
    QStringList libelles;
    int angle = 0;  // 0 across the axis, -90 turned upright
    QFont police;
};
// The labels of `libelles` (or their `abreges`, when the axis has short forms) for bars sharing
// `largeur` pixels in a view `hauteur` high: across, whole, when each fits its bar's room (the
// full ones first, else the short ones); otherwise upright, the full ones cut on the right to a
// third of the height (those too long without the first word most of them share), in `police`
// made smaller, down to 6 points, while a line is higher than a bar's room.
SousLesBarres _sous_les_barres(const QStringList& libelles, const QStringList& abreges, const QFont& police,
                               double largeur, double hauteur);
// The category axis under vertical bars: one label in two beyond 8, never cut, equal labels told
// apart; its full labels are kept in the property "libelles" for the fitting of the view, which
// names every one of them.
QBarCategoryAxis* _axe_categories(const QStringList& libelles, const theme::Theme& t);
// The value axis of a chart: from zero to 1.18 times the larger of `maximum` and 1, then on round
// steps; labels without decimals for whole counts or from 20 up, with one decimal below.
QValueAxis* _axe_valeurs(double maximum, const theme::Theme& t, bool entiers = false);
// Turns `axe` into the capped axis of `unite` when no value passes its bounds (0 to the cap, the
// unit's first tick count, whole labels, the property "graduations"); leaves it alone otherwise.
void _plafonner(QValueAxis* axe, const QString& unite, double minimum, double maximum);

// ---- Chart view ----

// The chart view every factory returns. Made clickable, a click on an item of a non-blank
// category emits `clic` with the category and the series name. Its right-click menu saves or
// copies the image and copies the figures (`tsv`). At every resize it fits its legend, its bar
// value labels and its axis labels to the room it has, from the properties the factories left on
// the chart's objects.
class Toile : public QChartView {
    Q_OBJECT
public:
    Toile(QChart* graphique, const theme::Theme& t, QWidget* parent = nullptr);

    // The chart's figures as tab-separated text, empty when there is nothing to copy.
    QString tsv;

    void rendre_cliquable(const QString& indice = QStringLiteral("Cliquer pour filtrer le tableau"));
    bool cliquable() const { return cliquable_; }
    // The hint of a clickable chart (the chart's property "indice"), empty before.
    QString indice() const;

    // A click on an item: emits `clic` when the view is clickable and the category is not blank.
    void cliquer(const QString& categorie, const QString& serie = {});
    // The pointer entering or leaving an item: the pointing hand over the items of a clickable view.
    void survoler(bool etat);

    // The chart menu, built and not shown: save the image, copy it, copy the figures.
    QMenu* menu_contextuel();
    QPixmap image();
    void enregistrer_image();
    void copier_image();
    void copier_donnees();

    // The width at which each category under its bars is named upright in its labels' own type:
    // a line per category beside the room of the axes; 0 without categories under bars.
    int largeur_pour_tout_nommer() const;

    // The categories, in order, as the factory drew them.
    QStringList libelles;
    // The upper boundary of a curve chart's area (owned by the area series), none without area.
    QLineSeries* haut_de_l_aire = nullptr;

    // The view's whole rectangle as the place of its focus: a scrolling body that follows the
    // keyboard brings a chart reached by Tab into view whole, not only its top edge.
    QVariant inputMethodQuery(Qt::InputMethodQuery requete) const override;

Q_SIGNALS:
    void clic(const QString& categorie, const QString& serie);

protected:
    void resizeEvent(QResizeEvent* evenement) override;
    void contextMenuEvent(QContextMenuEvent* evenement) override;

private:
    bool cliquable_ = false;

    // Fits the legend, the bar value labels and the axis labels to the view's width.
    void _ajuster();
};

// A new view showing `graphique`.
Toile* _vue(QChart* graphique, const theme::Theme& t);
// Wires the clicks of `serie` to the view's `cliquer` (the category at the index, the set's name
// as typed) and its hovers to `survoler`.
void _brancher_barres(Toile* vue, QAbstractBarSeries* serie, const QStringList& libelles);

// ---- Tones and tooltips ----

// The colour of a tone: a text beginning with "#" unchanged; "accent", "ok", "alerte", "erreur",
// "faible" (the faint text) and "texte" from the theme; any other name the accent.
QString teinte(const theme::Theme& t, const QString& ton);
// `n` distinct colours of the theme: its accent, ok, alerte, erreur and faint text, then the same
// lightened by 130, 155, 180…
QStringList _teintes(const theme::Theme& t, int n);

// The readout of a value under the mouse, as plain text: the category, " · ", the series, " : ",
// the exact value and the unit, without a dangling separator, and the hint on a line of its own.
QString _texte_bulle(const QString& categorie, const QString& serie, double valeur, const QString& unite,
                     const QString& indice = {});
// The readout of a ring's part: its name, " : ", the exact value and the unit, its whole
// percentage of `total` in brackets, then the hint on a line of its own.
QString _texte_part(const QString& nom, double valeur, double total, const QString& unite, const QString& indice = {});
// A plain text made into the tooltip that shows it literally (markup characters included), each
// line feed starting a new line.
QString _bulle_html(const QString& texte);
// The hint of a clickable chart preceded by a line feed, empty for none.
QString _indice(const QChart* graphique);
// Where tooltips open: the mouse.
QPoint _position_souris();

// ---- Bar series and charts ----

// One bar set to draw: its name as the user reads it, one value per category, its colour.
struct Ensemble {
    QString nom;
    std::vector<double> valeurs;
    QString couleur;
};
// The exact values of each set, by set label (the escaped name).
using Exactes = QHash<QString, std::vector<double>>;

// Fills `serie` (a new grouped series when none) with one set per description, drawn divided by
// `diviseur`, its value labels shown up to 8 categories or for a single set; each hover outlines
// the set and tells the exact value.
QAbstractBarSeries* _serie_de_barres(const std::vector<Ensemble>& ensembles, const theme::Theme& t,
                                     const QStringList& libelles, const QString& unite = {}, double diviseur = 1.0,
                                     QChart* graphique = nullptr, QAbstractBarSeries* serie = nullptr);
// The hover of one bar: silent over a set switched off; on entering, the set outlined and the
// exact value told at the mouse; on leaving, the outline back and the tooltip hidden.
void _survol_barre(bool etat, int index, QBarSet* ensemble, const QStringList& libelles, const QString& unite,
                   const theme::Theme& t, const Exactes& exactes, QChart* graphique = nullptr);
// A legend entry of a bar set clicked: the set switched off (transparent, its colour kept) or
// back on; its swatch and text paled while it is off.
void _basculer(QLegendMarker* marqueur);

// A bar chart, one bar per pair in order, titled `titre` (its set named so, or "Valeur"), drawn
// in the tone `ton`, scaled to thousands or millions when large; the exact value on hover.
Toile* barres(const Serie& serie, const QString& titre = {}, const theme::Theme* theme = nullptr, int hauteur = HAUTEUR,
              const QString& unite = {}, double largeur = 0.7, const QString& ton = QStringLiteral("accent"));
// Touching bars over value classes; their lower bounds written when the axis is narrow.
Toile* histogramme(const Serie& serie, const QString& titre = {}, const theme::Theme* theme = nullptr,
                   const QString& unite = {}, const QString& ton = QStringLiteral("accent"));
// One category, its first and its second value.
using Triple = std::tuple<QString, double, double>;
// Two series side by side over the same categories, in two tones, with a legend whose entries
// switch their series off and on.
Toile* barres_doubles(const std::vector<Triple>& series_, const std::pair<QString, QString>& legende,
                      const QString& titre = {}, const theme::Theme* theme = nullptr, const QString& unite = {},
                      const std::pair<QString, QString>& couleurs = {QStringLiteral("ok"), QStringLiteral("erreur")});

// ---- Ring and curves ----

// The share of each part in a whole as a ring, the part under the mouse out of the ring with its
// exact value and percentage; a click names the part.
Toile* disque(const Serie& serie, const QString& titre = {}, const theme::Theme* theme = nullptr,
              const QString& unite = {}, const QStringList& tons = {});
// The name of a ring part from its label (the label before its percentage, references decoded).
QString _nom_de_part(const QString& etiquette);
// The category a point of a curve stands nearest to (an exact half to the even neighbour).
int _index_du_point(double x);
// The readout of a curve at `point`: the nearest category's exact value, or nothing outside.
void _survol_point(const QPointF& point, bool etat, const QString& nom, const std::vector<double>& exactes,
                   const QStringList& libelles, const QString& unite, const QChart* graphique = nullptr);
// A curve's legend entry clicked: the line hidden or shown again, its label paled to 0.4 or back.
void _basculer_courbe(QLegendMarker* marqueur, QAbstractSeries* ligne);

// ---- Bars with curves, lying bars, curves and distributions ----

// The value axis of values that may go below zero: the ordinary axis, stretched to 1.18 times the
// smallest value when it is negative, then on round steps again. Both bounds already divided.
QValueAxis* _axe_signe(double minimum, double maximum, const theme::Theme& t);
// The label a point of a curve at `x` stands for: the nearest category (an exact half to the even
// neighbour), empty outside the labels.
QString _libelle_du_point(const QStringList& libelles, double x);
// Bars side by side (or stacked with `empile`) and curves over them on one value axis that
// reaches below zero when a value does; tones left empty take the tint of their rank, the curves
// after the bars; exact values on hover, a legend that switches each series off and on, bar
// value labels never shown; the figures of the bars then of the curves copied as received.
Toile* barres_et_courbes(const QStringList& libelles, const std::vector<series::Serie>& barres_,
                         const std::vector<series::Serie>& courbes = {}, const QString& titre = {},
                         const theme::Theme* theme = nullptr, const QString& unite = {}, int hauteur = HAUTEUR,
                         bool empile = false);
// A clickable legend on top of a lying bar chart, for the sets of `serie`.
void _legende(QChart* graphique, const theme::Theme& t, QAbstractBarSeries* serie);
// Lying bars, stacked (`empile`) or side by side, the first label on top, labels cut to be read
// on the left; upright ones (`horizontal` false) are the bars with curves, without curves.
Toile* barres_empilees(const QStringList& libelles, const std::vector<series::Serie>& series_,
                       const QString& titre = {}, const theme::Theme* theme = nullptr, const QString& unite = {},
                       bool horizontal = false, bool empile = true);
// Curves over ordered categories; with `aire`, the area under the first one filled in its colour
// at alpha 0.18 (and no legend for a single curve).
Toile* courbe(const QStringList& libelles, const std::vector<series::Serie>& courbes, const QString& titre = {},
              const theme::Theme* theme = nullptr, const QString& unite = {}, bool aire = false);
// One series of (label, value) as lying bars in the tone `ton`: the largest on top with `trier`,
// the first received on top otherwise; a value axis across zero for negative values.
Toile* repartition(const Serie& serie, const QString& titre = {}, const theme::Theme* theme = nullptr,
                   const QString& unite = {}, bool trier = true, const QString& ton = QStringLiteral("accent"));

// Draws chart data in the form `genre` names, compared exactly: "barres" (without curves),
// "histogramme", "repartition", "tranches" and "disque" of more than four parts (lying bars in the
// order received), "disque" (a ring), "empile", "empile_couche", "groupees_couche", "courbe" (the
// bars as curves when there are no curves, the first area filled); any other, bars side by side
// with curves. The single-series forms read the first bar series as pairs, in its tone or the
// accent. Computes nothing and catches nothing.
Toile* dessiner(const QString& genre, const QStringList& libelles, const std::vector<series::Serie>& barres,
                const std::vector<series::Serie>& courbes = {}, const QString& titre = {}, const QString& unite = {},
                const theme::Theme* theme = nullptr, const QStringList& tons = {});

// ---- Row of chart cards ----

// A row of chart cards that keeps only what fits: one card per LARGEUR_MIN pixels, the first one
// always, the last ones hidden first and shown again when the row widens. `disposition` lays them
// out side by side, no margins, 14 pixels apart; a caller may change it directly, which counts
// from the next addition or resize.
class Rangee : public QWidget {
    Q_OBJECT
public:
    static constexpr int LARGEUR_MIN = 340;

    explicit Rangee(QWidget* parent = nullptr);
    // The widgets of the layout in order; a spacing or a stretch is not a card.
    QList<QWidget*> cartes() const;
    // Appends a card with the stretch factor `place`, then distributes with the current width.
    void ajouter(QWidget* carte, int place = 1);

    QHBoxLayout* disposition;

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    // Shows the cards that fit `largeur` (all of them at 0 or less), hides the others.
    void _repartir(int largeur);
};

}  // namespace graphiques
