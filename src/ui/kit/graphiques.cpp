#include "ui/kit/graphiques.h"

#include "ui/kit/theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QPen>
#include <QSet>
#include <QValueAxis>

#include <stdexcept>

#include <cmath>

namespace graphiques {

QString ton_de(const theme::Theme& t, const QString& ton) {
    if (ton == QLatin1String("ok")) return t.ok;
    if (ton == QLatin1String("alerte")) return t.alerte;
    if (ton == QLatin1String("erreur")) return t.erreur;
    if (ton == QLatin1String("texte_faible")) return t.texte_faible;
    return t.accent;
}

namespace {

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

QString teinte(const theme::Theme& t, const QString& ton, int rang) {
    if (!ton.isEmpty()) return ton_de(t, ton);
    if (!t.teintes.isEmpty()) return t.teintes.at(rang % t.teintes.size());
    return t.accent;
}

// Forms drawn with horizontal bars.
bool couche(const QString& genre, qsizetype parts) {
    return genre == QLatin1String("repartition") || genre == QLatin1String("tranches") ||
           genre == QLatin1String("empile_couche") || genre == QLatin1String("groupees_couche") ||
           (genre == QLatin1String("disque") && parts > 4);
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

std::pair<double, QString> _echelle(const std::vector<double>& valeurs) {
    double plus_grand = 0.0;
    for (double v : valeurs)
        if (std::isfinite(v)) plus_grand = std::max(plus_grand, std::fabs(v));
    if (plus_grand >= 1000000.0) return {1000000.0, QStringLiteral("M")};
    if (plus_grand >= 10000.0) return {1000.0, QStringLiteral("k")};
    return {1.0, QString()};
}

QString titre_d_echelle(const QString& suffixe, const QString& unite) {
    if (suffixe == QLatin1String("M")) return QStringLiteral("en millions") + unite;
    if (suffixe == QLatin1String("k")) return QStringLiteral("en milliers") + unite;
    return QString();
}

QString _echappe(const QString& texte) {
    QString r = texte;
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    r.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return r;
}

QStringList _un_sur(const QStringList& libelles, int pas, int decalage) {
    pas = std::max(1, pas);
    const qsizetype dernier = libelles.size() - 1 - decalage;
    QStringList r;
    r.reserve(libelles.size());
    for (qsizetype i = 0; i < libelles.size(); ++i) {
        const qsizetype ecart = dernier - i;
        r << (ecart % pas == 0 ? libelles.at(i) : QString(static_cast<int>(i + 1), QLatin1Char(' ')));
    }
    return r;
}

namespace {

QFont _police(const theme::Theme& t, int taille = 9, bool chiffre = false) {
    QFont f;
    f.setFamilies(theme::familles(chiffre ? t.police_chiffre : t.police));
    f.setPointSize(taille);
    return f;
}

// The room a label takes on an axis: its advance and the 4 pixels QtCharts leaves on each side.
double _largeur_texte(const QFont& police, const QString& texte) {
    return QFontMetricsF(police).horizontalAdvance(texte) + 8.0;
}

QStringList _affiches(const QStringList& libelles) {
    QStringList r;
    r.reserve(libelles.size());
    for (const QString& l : libelles) r << _echappe(l);
    return r;
}

// Labels made distinct: a label met before gets one more trailing space until it is new.
QStringList distincts(const QStringList& libelles) {
    QStringList r;
    QSet<QString> vus;
    for (QString l : libelles) {
        while (vus.contains(l)) l += QLatin1Char(' ');
        vus.insert(l);
        r << l;
    }
    return r;
}

}  // namespace

QBarCategoryAxis* _axe_categories(const QStringList& libelles, const theme::Theme& t) {
    const QStringList complets = distincts(libelles);
    auto* axe = new QBarCategoryAxis;
    axe->append(_affiches(_un_sur(complets, complets.size() > 8 ? 2 : 1)));
    axe->setProperty("libelles", complets);
    axe->setLabelsBrush(theme::couleur(t.texte_faible));
    axe->setLabelsFont(_police(t, 8));
    axe->setGridLineVisible(false);
    axe->setLinePen(QPen(theme::couleur(t.bord)));
    axe->setTruncateLabels(false);
    return axe;
}

QValueAxis* _axe_valeurs(double maximum, const theme::Theme& t, bool entiers) {
    auto* axe = new QValueAxis;
    axe->setRange(0.0, std::max(maximum, 1.0) * 1.18);
    axe->setLabelsBrush(theme::couleur(t.texte_faible));
    axe->setLabelsFont(_police(t, 8, true));
    QPen grille(theme::couleur(t.bord_faible));
    grille.setWidthF(0.6);
    axe->setGridLinePen(grille);
    axe->setLinePen(QPen(Qt::NoPen));
    axe->setLabelFormat(entiers || maximum >= 20.0 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    axe->setTickCount(entiers && maximum < 4.0 ? static_cast<int>(std::floor(std::max(maximum, 0.0))) + 2 : 5);
    axe->applyNiceNumbers();
    return axe;
}

Toile* vue_en_barres(QBarSet* ensemble, const QStringList& categories, double plus_haut, const QString& titre,
                     double largeur, const theme::Theme& t, const QString& titre_axe) {
    auto* barres_ = new QBarSeries;
    barres_->append(ensemble);
    barres_->setBarWidth(largeur);
    auto* chart = new QChart;
    chart->addSeries(barres_);
    chart->setBackgroundBrush(theme::couleur(t.fond_2));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(10, 4, 22, 4));
    // The numbers QtCharts writes itself (the value axis) in French: decimal comma, grouped digits.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::French, QLocale::France));
    chart->legend()->hide();
    if (!titre.isEmpty()) {
        chart->setTitle(_echappe(titre));
        chart->setTitleBrush(theme::couleur(t.texte));
        chart->setTitleFont(_police(t, 10));
    }
    QBarCategoryAxis* x = _axe_categories(categories, t);
    chart->addAxis(x, Qt::AlignBottom);
    barres_->attachAxis(x);
    bool entiers = ensemble->count() > 0;
    for (int i = 0; i < ensemble->count() && entiers; ++i) entiers = ensemble->at(i) == std::floor(ensemble->at(i));
    entiers = entiers && plus_haut <= 50.0;
    QValueAxis* y = _axe_valeurs(plus_haut, t, entiers);
    if (!titre_axe.isEmpty()) {
        y->setTitleText(_echappe(titre_axe));
        y->setTitleBrush(theme::couleur(t.texte_tenu));
        y->setTitleFont(_police(t, 7));
    }
    chart->addAxis(y, Qt::AlignLeft);
    barres_->attachAxis(y);
    auto* vue = new Toile(chart);
    vue->libelles = categories;
    return vue;
}

QWidget* barres(const Serie& serie, const QString& titre, const theme::Theme* theme_, int hauteur,
                const QString& unite, double largeur, const QString& ton) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    std::vector<double> exactes;
    QStringList categories;
    for (const auto& [libelle, valeur] : serie) {
        exactes.push_back(valeur);
        categories << libelle;
    }
    const auto [diviseur, suffixe] = _echelle(exactes);
    auto* ensemble = new QBarSet(_echappe(titre.isEmpty() ? QStringLiteral("Valeur") : titre));
    double plus_haut = 0.0;
    for (double v : exactes) {
        ensemble->append(v / diviseur);
        plus_haut = std::max(plus_haut, v / diviseur);
    }
    ensemble->setColor(theme::couleur(ton_de(t, ton)));
    ensemble->setBorderColor(theme::couleur(ton_de(t, ton)));
    Toile* vue = vue_en_barres(ensemble, categories, plus_haut, titre, largeur, t, titre_d_echelle(suffixe, unite));
    vue->unite = unite;
    vue->setMinimumHeight(0);
    vue->setFixedHeight(hauteur);
    vue->setProperty("titre", titre);
    vue->setProperty("unite", unite);
    // The tooltip gives the exact value, never the scaled one.
    QObject::connect(ensemble, &QBarSet::hovered, vue, [vue, categories, exactes, unite](bool dessus, int rang) {
        if (!dessus || rang < 0 || rang >= categories.size()) {
            vue->setToolTip(QString());
            return;
        }
        vue->setToolTip(categories.at(rang) + QStringLiteral(" : ") + montant_long(exactes.at(static_cast<size_t>(rang))) +
                        (unite.isEmpty() ? QString() : QStringLiteral(" ") + unite));
    });
    return vue;
}

// ---- Chart widget ------------------------------------------------------------------------------

Toile::Toile(QChart* graphique, QWidget* parent) : QChartView(graphique, parent) {
    setObjectName(QStringLiteral("Graphique"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(HAUTEUR);
}

void Toile::resizeEvent(QResizeEvent* evenement) {
    QChartView::resizeEvent(evenement);
    _ajuster();
}

void Toile::_ajuster() {
    if (!chart()) return;
    const double largeur = std::max(1, width() - 80);
    for (QAbstractAxis* axe : chart()->axes(Qt::Horizontal)) {
        auto* categories = qobject_cast<QBarCategoryAxis*>(axe);
        if (!categories) continue;
        const QStringList libelles = categories->property("libelles").toStringList();
        if (libelles.isEmpty()) continue;
        qsizetype plus_long = 0;
        for (const QString& l : libelles) plus_long = std::max(plus_long, l.size());
        const double place = static_cast<double>(plus_long) * 6.2 + 18.0;
        const double n = static_cast<double>(libelles.size());
        const int pas = std::max(1, static_cast<int>(std::ceil(n * place / std::max(largeur, 60.0))));
        // QtCharts drops a last label wider than its bar: the one before it is named instead.
        const bool deborde = _largeur_texte(categories->labelsFont(), libelles.last()) > largeur / n + 2.0;
        const QStringList voulus = _affiches(_un_sur(libelles, pas, pas > 1 && deborde ? 1 : 0));
        if (categories->categories() != voulus) categories->setCategories(voulus);
    }
}

void Toile::rendre_cliquable(const QString& indice) {
    cliquable_ = true;
    indice_ = indice;
    setCursor(Qt::PointingHandCursor);
}

QString Toile::bulle(int rang, const QString& serie, double valeur) const {
    QString texte = rang >= 0 && rang < libelles.size() ? libelles.at(rang) : QString();
    if (!serie.isEmpty()) texte += QStringLiteral(" — ") + serie;
    texte += QStringLiteral(" : ") + montant_long(valeur) + (unite.isEmpty() ? QString() : QStringLiteral(" ") + unite);
    if (cliquable_ && !indice_.isEmpty()) texte += QLatin1Char('\n') + indice_;
    return texte;
}

void Toile::relier(QBarSet* ensemble, const QString& serie) {
    connect(ensemble, &QBarSet::hovered, this, [this, ensemble, serie](bool dessus, int rang) {
        setToolTip(dessus && rang >= 0 && rang < ensemble->count() ? bulle(rang, serie, ensemble->at(rang))
                                                                    : QString());
    });
    connect(ensemble, &QBarSet::clicked, this, [this, serie](int rang) {
        if (!cliquable_ || rang < 0 || rang >= libelles.size()) return;
        const QString categorie = libelles.at(rang);
        if (categorie.trimmed().isEmpty()) return;
        Q_EMIT clic(categorie, serie);
    });
}

Toile* dessiner(const QString& genre, const QStringList& libelles, const std::vector<series::Serie>& barres_,
                const std::vector<series::Serie>& courbes, const QString& titre, const QString& unite,
                const theme::Theme* theme_, const QStringList& tons) {
    const theme::Theme& t = theme_ ? *theme_ : theme::Theme::actuel();
    std::vector<const series::Serie*> toutes;
    for (const auto* liste : {&barres_, &courbes})
        for (const series::Serie& s : *liste) {
            if (s.valeurs.size() != static_cast<size_t>(libelles.size()))
                throw std::invalid_argument("la série « " + s.nom.toStdString() + " » n'a pas une valeur par libellé");
            toutes.push_back(&s);
        }
    const bool horizontal = couche(genre, libelles.size());
    QAbstractBarSeries* serie_qt = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                              : static_cast<QAbstractBarSeries*>(new QBarSeries);
    auto* chart = new QChart;
    auto* vue = new Toile(chart);
    vue->libelles = libelles;
    vue->unite = unite;
    vue->setProperty("titre", titre);
    vue->setProperty("genre", genre);
    // Horizontal bars need room for each part.
    if (horizontal) vue->setMinimumHeight(std::max<int>(HAUTEUR, 40 + 30 * static_cast<int>(libelles.size())));
    double plus_bas = 0.0, plus_haut = 0.0;
    int rang = 0;
    for (const series::Serie* s : toutes) {
        auto* ensemble = new QBarSet(s->nom);
        for (double v : s->valeurs) {
            ensemble->append(v);
            plus_bas = std::min(plus_bas, v);
            plus_haut = std::max(plus_haut, v);
        }
        // A ring of a single series takes the tones of its parts when it has them.
        const QString ton = !tons.isEmpty() && toutes.size() == 1 ? tons.value(0) : s->ton;
        const QColor c = theme::couleur(teinte(t, ton, rang++));
        ensemble->setColor(c);
        ensemble->setBorderColor(c);
        serie_qt->append(ensemble);
        vue->relier(ensemble, s->nom);
    }
    serie_qt->setBarWidth(0.7);
    chart->addSeries(serie_qt);
    chart->setTitle(titre);
    chart->setTitleBrush(theme::couleur(t.texte));
    chart->setBackgroundBrush(theme::couleur(t.fond_2));
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The value axis in French, like the bar charts': grouped digits, decimal comma.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::French, QLocale::France));
    if (toutes.size() > 1) {
        chart->legend()->setLabelColor(theme::couleur(t.texte_faible));
        chart->legend()->setAlignment(Qt::AlignBottom);
    } else {
        chart->legend()->hide();
    }
    auto* categories = new QBarCategoryAxis;
    categories->append(libelles);
    categories->setLabelsBrush(theme::couleur(t.texte_faible));
    categories->setGridLineVisible(false);
    auto* valeurs_ = new QValueAxis;
    valeurs_->setRange(plus_bas < 0 ? plus_bas * 1.1 : 0.0, plus_haut > 0 ? plus_haut * 1.1 : 1.0);
    valeurs_->setLabelFormat(QStringLiteral("%.0f"));
    valeurs_->setLabelsBrush(theme::couleur(t.texte_faible));
    valeurs_->setGridLineColor(theme::couleur(t.bord_faible));
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(valeurs_, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    serie_qt->attachAxis(categories);
    serie_qt->attachAxis(valeurs_);
    return vue;
}

// ---- Row of cards ------------------------------------------------------------------------------

Rangee::Rangee(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RangeeGraphiques"));
    disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(14);
}

void Rangee::ajouter(QWidget* carte, int place) {
    disposition->addWidget(carte, place);
}

}  // namespace graphiques
