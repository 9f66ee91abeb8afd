// The chart toolkit: a plain bar chart of (label, value) pairs in the theme's colours, the
// chart widget `Toile` that a chart record is drawn into (clickable on demand), the row of chart
// cards, and the long form of an amount. Every kind of chart is drawn as bars for now.
#pragma once

#include "regles/series.h"

#include <QChartView>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QBarCategoryAxis;
class QBarSet;
class QHBoxLayout;
class QValueAxis;

namespace theme {
struct Theme;
}

namespace graphiques {

// The standard height of a chart, in pixels.
inline constexpr int HAUTEUR = 240;

using Serie = std::vector<std::pair<QString, double>>;

// A bar chart, one bar per pair in order, titled `titre`, `hauteur` pixels high, drawn with the
// theme's tone `ton` (a token name such as "accent", "ok", "alerte") in the current theme when
// `theme` is none. `unite` follows each value in the tooltips.
QWidget* barres(const Serie& serie, const QString& titre, const theme::Theme* theme = nullptr, int hauteur = HAUTEUR,
                const QString& unite = {}, double largeur = 0.7, const QString& ton = QStringLiteral("accent"));

// The chart widget: its minimum height starts at HAUTEUR. Made clickable, a click on a bar of a
// non-blank category emits `clic` with the category as listed and the name of its series. At
// every resize the category axes along the width that carry their full labels ("libelles") name
// one label in as many as the room needs, counted from the last one, so that no label is cut.
class Toile : public QChartView {
    Q_OBJECT
public:
    explicit Toile(QChart* graphique, QWidget* parent = nullptr);

    // Fits the labels of the category axes to the view's width.
    void _ajuster();

    void rendre_cliquable(const QString& indice = QStringLiteral("Cliquer pour filtrer le tableau"));
    bool cliquable() const { return cliquable_; }
    const QString& indice() const { return indice_; }

    // The categories, in order, and the text the tooltip shows for one value.
    QStringList libelles;
    QString unite;
    QString bulle(int rang, const QString& serie, double valeur) const;

    // Hover tooltip and click of one bar set of the series `serie`.
    void relier(QBarSet* ensemble, const QString& serie);

Q_SIGNALS:
    void clic(const QString& categorie, const QString& serie);

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    bool cliquable_ = false;
    QString indice_;
};

// Draws the parts of a chart record in the form `genre` names (barres, histogramme,
// repartition, tranches, disque, empile, empile_couche, groupees_couche, courbe, any other:
// grouped bars with curves); for now every form is plain bars, one set per series, the curves
// after the bars. Computes nothing. Throws std::invalid_argument for a series whose values do
// not match the labels one for one.
Toile* dessiner(const QString& genre, const QStringList& libelles, const std::vector<series::Serie>& barres,
                const std::vector<series::Serie>& courbes, const QString& titre, const QString& unite = {},
                const theme::Theme* theme = nullptr, const QStringList& tons = {});

// A row of chart cards: `disposition` lays them out side by side, no margins, 14 pixels apart.
class Rangee : public QWidget {
    Q_OBJECT
public:
    static constexpr int LARGEUR_MIN = 340;

    explicit Rangee(QWidget* parent = nullptr);
    // Appends a card with the stretch factor `place`.
    void ajouter(QWidget* carte, int place);

    QHBoxLayout* disposition;
};

// The colour text of a tone name of the theme ("ok", "alerte", "erreur", "texte_faible"; the accent
// otherwise).
QString ton_de(const theme::Theme& t, const QString& ton);
// The frame every bar chart shares: `ensemble` over `categories`, the value axis from zero to
// above `plus_haut` (the largest value as drawn) in French number writing, in the theme's
// colours, titled, without legend. `titre_axe` names the value axis' scale ("en milliers F"),
// empty for none.
Toile* vue_en_barres(QBarSet* ensemble, const QStringList& categories, double plus_haut, const QString& titre,
                     double largeur, const theme::Theme& t, const QString& titre_axe = {});

// The drawing scale of values, from the largest absolute value: (1000000, "M") from one million,
// (1000, "k") from ten thousand, (1, "") below. Only drawn bars are divided.
std::pair<double, QString> _echelle(const std::vector<double>& valeurs);
// The title of a scaled value axis: "en millions" or "en milliers" followed by the unit; empty
// without suffix.
QString titre_d_echelle(const QString& suffixe, const QString& unite);
// A text made safe for a chart, which writes its texts as HTML: &, < and > as references.
QString _echappe(const QString& texte);
// The labels with only one in `pas` named, counted from the last one (from the one before it with
// `decalage` 1); the others are blanks of (position + 1) spaces, so that no two labels are equal.
QStringList _un_sur(const QStringList& libelles, int pas, int decalage = 0);
// The category axis under vertical bars: one label in two beyond 8, never cut, equal labels told
// apart; its full labels are kept in the property "libelles" for the fitting of the view.
QBarCategoryAxis* _axe_categories(const QStringList& libelles, const theme::Theme& t);
// The value axis of a chart: from zero to 1.18 times the larger of `maximum` and 1, then on round
// steps; labels without decimals for whole counts or from 20 up, with one decimal below.
QValueAxis* _axe_valeurs(double maximum, const theme::Theme& t, bool entiers = false);

// A whole amount as digits grouped by three with a narrow no-break space (U+202F); an amount with
// a fraction with two decimals after a decimal comma.
QString montant_long(double valeur);

}  // namespace graphiques
