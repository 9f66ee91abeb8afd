// The interactive bar series of the chart toolkit and its bar charts: the bars, their readout
// under the mouse, the legend toggle, the single, histogram and side-by-side bar charts; the tones
// of the theme and the plain-text tooltips every chart shows.
#include "ui/kit/graphiques.h"
#include "ui/kit/graphiques_interne.h"

#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QBarLegendMarker>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QLegend>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace graphiques {

// ---- Tones ----

QString teinte(const theme::Theme& t, const QString& ton) {
    if (ton.startsWith(QLatin1Char('#'))) return ton;
    if (ton == QLatin1String("accent")) return t.accent;
    if (ton == QLatin1String("ok")) return t.ok;
    if (ton == QLatin1String("alerte")) return t.alerte;
    if (ton == QLatin1String("erreur")) return t.erreur;
    if (ton == QLatin1String("faible")) return t.texte_faible;
    if (ton == QLatin1String("texte")) return t.texte;
    return t.accent;
}

// The five theme colours come first, then lighter rounds of the same five at 130, 155, 180 and so
// on. For n = 7 the last two are the accent and ok tones lightened by 130; a negative n gives an
// empty list.
QStringList _teintes(const theme::Theme& t, int n) {
    const QStringList base{t.accent, t.ok, t.alerte, t.erreur, t.texte_faible};
    QStringList r = base;
    int facteur = 130;
    while (r.size() < n) {
        for (const QString& c : base) {
            if (r.size() >= n) break;
            r << theme::couleur(c).lighter(facteur).name();
        }
        facteur += 25;
    }
    return r.mid(0, std::max(0, n));
}

// ---- Tooltips ----

QString _texte_bulle(const QString& categorie, const QString& serie, double valeur, const QString& unite,
                     const QString& indice) {
    QString texte = categorie + QStringLiteral(" · ") + serie + QStringLiteral(" : ") + montant_long(valeur) + unite;
    // An empty category leaves " · " at the front, so spaces and middle dots are trimmed from both
    // ends. The hint is added after the trim and keeps its own characters.
    const auto bord = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00B7); };
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && bord(texte.at(debut))) ++debut;
    while (fin > debut && bord(texte.at(fin - 1))) --fin;
    texte = texte.mid(debut, fin - debut);
    if (!indice.isEmpty()) texte += QLatin1Char('\n') + indice;
    return texte;
}

QString _texte_part(const QString& nom, double valeur, double total, const QString& unite, const QString& indice) {
    // A zero total has no meaningful share and is shown as 0 %.
    const double part = total != 0.0 ? valeur / total * 100.0 : 0.0;
    QString texte = nom + QStringLiteral(" : ") + montant_long(valeur) + unite + QStringLiteral(" (") +
                    montant_long(std::nearbyint(part)) + QStringLiteral(" %)");
    if (!indice.isEmpty()) texte += QLatin1Char('\n') + indice;
    return texte;
}

// The text is split before escaping and joined after it, so the inserted line breaks stay markup
// while a "<" in a name is shown as typed. The pre style keeps runs of spaces.
QString _bulle_html(const QString& texte) {
    QStringList lignes = texte.split(QLatin1Char('\n'));
    for (QString& l : lignes) l = l.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + lignes.join(QStringLiteral("<br/>")) +
           QStringLiteral("</p>");
}

// The hint comes back with a line break in front, or empty when there is none; callers that add
// their own break strip the first character.
QString _indice(const QChart* graphique) {
    if (!graphique) return {};
    const QString indice = graphique->property("indice").toString();
    return indice.isEmpty() ? QString() : QLatin1Char('\n') + indice;
}

QPoint _position_souris() { return QCursor::pos(); }

namespace {

void montrer(const QString& texte) { QToolTip::showText(_position_souris(), _bulle_html(texte)); }

}  // namespace

// ---- Bar series ----

QAbstractBarSeries* _serie_de_barres(const std::vector<Ensemble>& ensembles, const theme::Theme& t,
                                     const QStringList& libelles, const QString& unite, double diviseur,
                                     QChart* graphique, QAbstractBarSeries* serie) {
    // A caller wanting stacked or lying bars passes its own series, which is set up in place and
    // returned; null gets plain upright bars.
    if (!serie) serie = new QBarSeries;
    serie->setBarWidth(0.7);
    // Every value is divided by this number, so zero, NaN and infinity are replaced by 1.
    if (!(diviseur != 0.0) || !std::isfinite(diviseur)) diviseur = 1.0;
    Exactes exactes;
    for (const Ensemble& e : ensembles) {
        auto* ensemble = new QBarSet(_echappe(e.nom));
        for (double v : e.valeurs) ensemble->append(v / diviseur);
        // The bars hold divided values, so the undivided ones are kept for the tooltip. The key is
        // the escaped label, the same text _survol_barre looks up.
        exactes.insert(ensemble->label(), e.valeurs);
        const QColor c = theme::couleur(e.couleur);
        ensemble->setColor(c);
        ensemble->setBorderColor(c);
        ensemble->setLabelColor(theme::couleur(t.texte_faible));
        ensemble->setLabelFont(_police(t, 7, true));
        serie->append(ensemble);
    }
    // Values are written on the bars for up to eight categories, or for a lone set whatever its
    // length.
    serie->setLabelsVisible(libelles.size() <= 8 || ensembles.size() == 1);
    serie->setProperty("etiquettes", true);
    serie->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    serie->setLabelsFormat(QStringLiteral("@value"));
    // Three significant digits, and every digit of the whole part: 1 840 is written in full, never
    // in the exponent notation three digits alone would give (1,84E+03).
    double plus_grande = 0;
    for (const Ensemble& e : ensembles)
        for (double v : e.valeurs)
            if (std::isfinite(v / diviseur)) plus_grande = std::max(plus_grande, std::fabs(v / diviseur));
    int chiffres = 1;
    // Counts the digits of the whole part: 1840 passes 10, 100 and 1000, which makes 4. A largest
    // value of 37 makes 2 and is raised to 3 below.
    for (double p = 10; p <= plus_grande && chiffres < 17; p *= 10) ++chiffres;
    serie->setLabelsPrecision(std::max(3, chiffres));
    // The handler runs long after this call returns, when the reference t may no longer be valid,
    // so it captures a copy of the theme.
    const theme::Theme garde = t;
    QObject::connect(serie, &QAbstractBarSeries::hovered, serie,
                     [garde, libelles, unite, exactes, graphique](bool etat, int index, QBarSet* ensemble) {
                         _survol_barre(etat, index, ensemble, libelles, unite, garde, exactes, graphique);
                     });
    return serie;
}

void _survol_barre(bool etat, int index, QBarSet* ensemble, const QStringList& libelles, const QString& unite,
                   const theme::Theme& t, const Exactes& exactes, QChart* graphique) {
    // A set switched off by _basculer is still there but transparent; painting its border on hover
    // would make its outline reappear.
    if (!ensemble || ensemble->property("eteint").toBool()) return;
    if (!etat) {
        ensemble->setBorderColor(ensemble->color());
        QToolTip::hideText();
        return;
    }
    ensemble->setBorderColor(theme::couleur(t.texte));
    const std::vector<double> exactes_du_set = exactes.value(ensemble->label());
    double valeur = 0.0;
    // The exact value is preferred; without one the drawn value, still divided, is used, and an
    // index outside both shows 0.
    if (index >= 0 && static_cast<std::size_t>(index) < exactes_du_set.size())
        valeur = exactes_du_set[static_cast<std::size_t>(index)];
    else if (index >= 0 && index < ensemble->count())
        valeur = ensemble->at(index);
    const QString indice = _indice(graphique);
    montrer(_texte_bulle(libelles.value(index), _desechappe(ensemble->label()), valeur, unite,
                         indice.isEmpty() ? QString() : indice.mid(1)));
}

// Makes a set transparent instead of removing it, so the other bars keep their place. The state
// lives in the set's "eteint" property, and any marker that does not belong to a bar set is
// ignored.
void _basculer(QLegendMarker* marqueur) {
    auto* barre = qobject_cast<QBarLegendMarker*>(marqueur);
    if (!barre || !barre->barset()) return;
    QBarSet* ensemble = barre->barset();
    const bool eteint = ensemble->property("eteint").toBool();
    if (!eteint) {
        // The colour has to be saved before its alpha is set to 0. It is stored as a name without
        // alpha, so the way back gives an opaque colour.
        ensemble->setProperty("couleur_origine", ensemble->color().name());
        QColor transparent = ensemble->color();
        transparent.setAlpha(0);
        ensemble->setColor(transparent);
        ensemble->setBorderColor(transparent);
        ensemble->setLabelColor(transparent);
    } else {
        const QColor origine(ensemble->property("couleur_origine").toString());
        ensemble->setColor(origine);
        ensemble->setBorderColor(origine);
        // The label colour was not saved, so it is taken from the theme in force at the time of
        // the click.
        ensemble->setLabelColor(theme::couleur(theme::Theme::actuel().texte_faible));
    }
    // eteint holds the state before the click, so a set that was off is now on.
    const bool allume = eteint;
    ensemble->setProperty("eteint", !eteint);
    marqueur->setVisible(true);
    const QString gardee = ensemble->property("couleur_origine").toString();
    // While the set is off its own colour is transparent, so the marker is tinted from the saved
    // one, faded to 35 %.
    QColor pastille(gardee.isEmpty() ? ensemble->color().name() : gardee);
    pastille.setAlphaF(allume ? 1.0 : 0.35);
    marqueur->setBrush(pastille);
    QColor texte = marqueur->labelBrush().color();
    texte.setAlphaF(allume ? 1.0 : 0.4);
    marqueur->setLabelBrush(texte);
}

// ---- Bar charts ----

Toile* barres(const Serie& serie, const QString& titre, const theme::Theme* theme_, int hauteur, const QString& unite,
              double largeur, const QString& ton) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    QStringList libelles;
    std::vector<double> valeurs;
    for (const auto& [libelle, valeur] : serie) {
        libelles << libelle;
        valeurs.push_back(valeur);
    }
    QChart* graphique = _graphique(titre, t);
    const auto [diviseur, suffixe] = _echelle(valeurs);
    const QString nom = titre.isEmpty() ? QStringLiteral("Valeur") : titre;
    QAbstractBarSeries* barres_ =
        _serie_de_barres({Ensemble{nom, valeurs, teinte(t, ton)}}, t, libelles, unite, diviseur, graphique);
    // Overrides the 0.7 set by _serie_de_barres, so it has to come after that call.
    barres_->setBarWidth(largeur);
    graphique->addSeries(barres_);
    QBarCategoryAxis* x = _axe_categories(libelles, t);
    bool entiers = !valeurs.empty();
    double plus_haut = valeurs.empty() ? 0.0 : valeurs.front(), plus_bas = plus_haut;
    for (double v : valeurs) {
        // One fraction, NaN or infinity is enough to give up whole-number ticks; so is a maximum
        // above 50, tested after the loop.
        entiers = entiers && std::isfinite(v) && v == std::trunc(v);
        plus_haut = std::max(plus_haut, v);
        plus_bas = std::min(plus_bas, v);
    }
    entiers = entiers && plus_haut <= 50.0;
    // The axis is drawn in divided units, whereas _plafonner below compares the undivided extremes
    // with the ceiling of the unit.
    QValueAxis* y = _axe_valeurs(valeurs.empty() ? 0.0 : plus_haut / diviseur, t, entiers);
    _plafonner(y, unite, plus_bas, plus_haut);
    _titrer_echelle(y, suffixe, unite, t);
    graphique->addAxis(x, Qt::AlignBottom);
    graphique->addAxis(y, Qt::AlignLeft);
    // Qt attaches an axis only to a series of the same chart, so the series and both axes are
    // added before this.
    barres_->attachAxis(x);
    barres_->attachAxis(y);
    Toile* vue = _vue(graphique, t);
    vue->setMinimumHeight(hauteur);
    vue->libelles = libelles;
    vue->tsv = _tsv(libelles, {{nom, valeurs}});
    _brancher_barres(vue, barres_, libelles);
    return vue;
}

Toile* histogramme(const Serie& serie, const QString& titre, const theme::Theme* theme, const QString& unite,
                   const QString& ton) {
    // The width of 0.95 leaves the bars almost touching, as suits adjoining classes.
    Toile* vue = barres(serie, titre, theme, HAUTEUR, unite, 0.95, ton);
    QStringList classes;
    for (const auto& [libelle, valeur] : serie) classes << libelle;
    // The lower bounds are left on the category axis as its short labels; if _bornes_basses
    // returns none, the axis keeps what barres gave it.
    const QStringList bas = _bornes_basses(classes);
    if (!bas.isEmpty())
        for (QAbstractAxis* a : vue->chart()->axes(Qt::Horizontal))
            if (auto* x = qobject_cast<QBarCategoryAxis*>(a)) x->setProperty("abreges", bas);
    return vue;
}

Toile* barres_doubles(const std::vector<Triple>& series_, const std::pair<QString, QString>& legende,
                      const QString& titre, const theme::Theme* theme_, const QString& unite,
                      const std::pair<QString, QString>& couleurs) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    QStringList libelles;
    std::vector<double> premieres, secondes;
    for (const auto& [libelle, a, b] : series_) {
        libelles << libelle;
        premieres.push_back(a);
        secondes.push_back(b);
    }
    QChart* graphique = _graphique(titre, t);
    // Both sets go into one list so that they share a divisor; with one each, bars of equal height
    // could stand for different amounts.
    std::vector<double> toutes = premieres;
    toutes.insert(toutes.end(), secondes.begin(), secondes.end());
    const auto [diviseur, suffixe] = _echelle(toutes);
    QAbstractBarSeries* serie = _serie_de_barres({Ensemble{legende.first, premieres, teinte(t, couleurs.first)},
                                                  Ensemble{legende.second, secondes, teinte(t, couleurs.second)}},
                                                 t, libelles, unite, diviseur, graphique);
    graphique->addSeries(serie);
    QBarCategoryAxis* x = _axe_categories(libelles, t);
    // Starting from 0 means that negative values alone still give a maximum of 0, which
    // _axe_valeurs raises to 1.
    double plus_haut = 0.0;
    for (double v : toutes) plus_haut = std::max(plus_haut, v / diviseur);
    QValueAxis* y = _axe_valeurs(plus_haut, t);
    _titrer_echelle(y, suffixe, unite, t);
    graphique->addAxis(x, Qt::AlignBottom);
    graphique->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(x);
    serie->attachAxis(y);
    // The legend has markers for this series only once it is in the chart, so this follows
    // addSeries.
    _legende(graphique, t, serie);
    Toile* vue = _vue(graphique, t);
    vue->libelles = libelles;
    vue->tsv = _tsv(libelles, {{legende.first, premieres}, {legende.second, secondes}});
    _brancher_barres(vue, serie, libelles);
    return vue;
}

}  // namespace graphiques
