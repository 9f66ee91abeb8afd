// The ring chart of the toolkit, and the readout and legend toggle of its curves.
#include "ui/kit/graphiques.h"

#include "ui/kit/theme.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

#include <cmath>

namespace graphiques {

namespace {

// Stands between name and share in a slice's label. disque writes it and _nom_de_part cuts at it,
// so both have to use this one constant.
const QString SEPARATEUR = QStringLiteral(" · ");

void montrer(const QString& texte) { QToolTip::showText(_position_souris(), _bulle_html(texte)); }

// _indice puts a line break before its text, and _texte_part and _texte_bulle add one of their
// own, so the first is dropped here to avoid a blank line.
QString sans_saut(const QString& indice) { return indice.isEmpty() ? QString() : indice.mid(1); }

void survol_part(QPieSlice* part, bool etat, double total, const QString& unite, const QChart* graphique) {
    if (!part) return;
    part->setExplodeDistanceFactor(0.08);
    part->setExploded(etat);
    if (!etat) {
        QToolTip::hideText();
        return;
    }
    montrer(_texte_part(_nom_de_part(part->label()), part->value(), total, unite, sans_saut(_indice(graphique))));
}

}  // namespace

// Cuts at the last separator, because a name may contain one too: "A · B · 12 %" gives "A · B". A
// label without a separator is taken whole.
QString _nom_de_part(const QString& etiquette) {
    const qsizetype fin = etiquette.lastIndexOf(SEPARATEUR);
    return _desechappe(fin < 0 ? etiquette : etiquette.left(fin));
}

Toile* disque(const Serie& serie, const QString& titre, const theme::Theme* theme_, const QString& unite,
              const QStringList& tons) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    QChart* graphique = _graphique(titre, t);
    auto* parts = new QPieSeries;
    parts->setHoleSize(0.45);
    parts->setPieSize(0.8);
    double total = 0.0;
    for (const auto& [libelle, valeur] : serie) total += valeur;
    // A sum of zero would make the division below meaningless; with 1 in its place, slices of
    // value 0 read 0 %.
    if (total == 0.0) total = 1.0;
    const qsizetype n = static_cast<qsizetype>(serie.size());
    QStringList couleurs;
    // The given tones count only when there is one for each slice; a shorter list is set aside for
    // the theme's tints, so at(i) cannot run past the end.
    if (tons.size() >= n)
        for (qsizetype i = 0; i < n; ++i) couleurs << teinte(t, tons.at(i));
    else
        couleurs = _teintes(t, static_cast<int>(n));
    QStringList libelles;
    std::vector<double> valeurs;
    for (qsizetype i = 0; i < n; ++i) {
        const auto& [libelle, valeur] = serie[static_cast<std::size_t>(i)];
        libelles << libelle;
        valeurs.push_back(valeur);
        QPieSlice* part = parts->append(libelle, valeur);
        part->setColor(theme::couleur(couleurs.at(i)));
        part->setBorderColor(theme::couleur(t.fond_2));
        part->setBorderWidth(2);
        part->setLabelColor(theme::couleur(t.texte_faible));
        part->setLabelFont(_police(t, 8));
        // nearbyint takes halves to the even number by default: 1 out of 8 is 12.5 and becomes 12.
        // The legend shows this text, as the labels beside the slices are hidden below.
        part->setLabel(_echappe(libelle) + SEPARATEUR + montant_long(std::nearbyint(valeur / total * 100.0)) +
                       QStringLiteral(" %"));
        part->setLabelVisible(false);
    }
    QObject::connect(parts, &QPieSeries::hovered, parts, [total, unite, graphique](QPieSlice* part, bool etat) {
        survol_part(part, etat, total, unite, graphique);
    });
    graphique->addSeries(parts);
    QLegend* l = graphique->legend();
    l->show();
    l->setProperty("souple", QStringLiteral("anneau"));
    l->setAlignment(Qt::AlignRight);
    l->setLabelColor(theme::couleur(t.texte_faible));
    l->setFont(_police(t, 8));
    Toile* vue = _vue(graphique, t);
    vue->libelles = libelles;
    vue->tsv = _tsv(libelles, {{titre.isEmpty() ? QStringLiteral("Valeur") : titre, valeurs}});
    QObject::connect(parts, &QPieSeries::clicked, vue,
                     [vue](QPieSlice* part) { vue->cliquer(part ? _nom_de_part(part->label()) : QString()); });
    QObject::connect(parts, &QPieSeries::hovered, vue, [vue](QPieSlice*, bool etat) { vue->survoler(etat); });
    return vue;
}

// Values beyond 1e9 are refused before the cast, since a double outside the range of int has no
// defined conversion. 2.4 gives 2; a negative x stays negative, so callers test for below zero and
// not just for -1.
int _index_du_point(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 1e9) return -1;
    return static_cast<int>(std::nearbyint(x));
}

void _survol_point(const QPointF& point, bool etat, const QString& nom, const std::vector<double>& exactes,
                   const QStringList& libelles, const QString& unite, const QChart* graphique) {
    if (!etat) {
        QToolTip::hideText();
        return;
    }
    // The point's y was divided for drawing, so the value shown comes from exactes, found through
    // the rounded x.
    const int index = _index_du_point(point.x());
    if (index < 0 || static_cast<std::size_t>(index) >= exactes.size()) return;
    montrer(_texte_bulle(libelles.value(index), nom, exactes[static_cast<std::size_t>(index)], unite,
                         sans_saut(_indice(graphique))));
}

void _basculer_courbe(QLegendMarker* marqueur, QAbstractSeries* ligne) {
    if (!marqueur || !ligne) return;
    const bool visible = !ligne->isVisible();
    ligne->setVisible(visible);
    // Hiding a series makes Qt hide its legend marker too; the marker is shown again after the
    // change, or there would be nothing left to click to bring the curve back.
    marqueur->setVisible(true);
    QColor couleur = marqueur->labelBrush().color();
    couleur.setAlphaF(visible ? 1.0 : 0.4);
    marqueur->setLabelBrush(couleur);
}

}  // namespace graphiques
