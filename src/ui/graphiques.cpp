#include "ui/graphiques.h"

#include "ui/theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <cmath>

namespace graphiques {

namespace {

QString ton_de(const theme::Theme& t, const QString& ton) {
    if (ton == QLatin1String("ok")) return t.ok;
    if (ton == QLatin1String("alerte")) return t.alerte;
    if (ton == QLatin1String("erreur")) return t.erreur;
    if (ton == QLatin1String("texte_faible")) return t.texte_faible;
    return t.accent;
}

QString grouper(const QString& chiffres) {
    const QChar espace(0x202F);
    QString r;
    const qsizetype n = chiffres.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += espace;
        r += chiffres.at(i);
    }
    return r;
}

}  // namespace

QString montant_long(double valeur) {
    if (!std::isfinite(valeur)) return QStringLiteral("0");
    const bool negatif = valeur < 0;
    const double absolu = std::fabs(valeur);
    QString texte = QString::number(absolu, 'f', 2);
    QString entier = texte.section(QLatin1Char('.'), 0, 0);
    const QString decimales = texte.section(QLatin1Char('.'), 1, 1);
    QString r = grouper(entier);
    if (decimales != QLatin1String("00")) r += QLatin1Char(',') + decimales;
    if (negatif && r != QLatin1String("0")) r.prepend(QLatin1Char('-'));
    return r;
}

QWidget* barres(const Serie& serie, const QString& titre, const theme::Theme* theme_, int hauteur,
                const QString& unite, double largeur, const QString& ton) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    auto* ensemble = new QBarSet(titre);
    QStringList categories;
    double plus_haut = 0.0;
    for (const auto& [libelle, valeur] : serie) {
        ensemble->append(valeur);
        categories << libelle;
        plus_haut = std::max(plus_haut, valeur);
    }
    ensemble->setColor(theme::couleur(ton_de(t, ton)));
    ensemble->setBorderColor(theme::couleur(ton_de(t, ton)));
    auto* barres_ = new QBarSeries;
    barres_->append(ensemble);
    barres_->setBarWidth(largeur);

    auto* chart = new QChart;
    chart->addSeries(barres_);
    chart->setTitle(titre);
    chart->setTitleBrush(theme::couleur(t.texte));
    chart->setBackgroundBrush(theme::couleur(t.fond_2));
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsBrush(theme::couleur(t.texte_faible));
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    barres_->attachAxis(x);
    auto* y = new QValueAxis;
    y->setRange(0.0, plus_haut > 0 ? plus_haut * 1.1 : 1.0);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLabelsBrush(theme::couleur(t.texte_faible));
    y->setGridLineColor(theme::couleur(t.bord_faible));
    chart->addAxis(y, Qt::AlignLeft);
    barres_->attachAxis(y);

    auto* vue = new QChartView(chart);
    vue->setObjectName(QStringLiteral("Graphique"));
    vue->setRenderHint(QPainter::Antialiasing);
    vue->setFixedHeight(hauteur);
    vue->setProperty("titre", titre);
    vue->setProperty("unite", unite);
    QObject::connect(ensemble, &QBarSet::hovered, vue, [vue, categories, ensemble, unite](bool dessus, int rang) {
        if (!dessus || rang < 0 || rang >= categories.size()) {
            vue->setToolTip(QString());
            return;
        }
        vue->setToolTip(categories.at(rang) + QStringLiteral(" : ") + montant_long(ensemble->at(rang)) +
                        (unite.isEmpty() ? QString() : QStringLiteral(" ") + unite));
    });
    return vue;
}

}  // namespace graphiques
