// The kit's cards: the titled card, the pictogram, the figure card and the grid that lays cards
// out in as many columns as fit.
#include "ui/kit/widgets.h"

#include "catalogue/commandes.h"
#include "socle/valeurs.h"
#include "ui/kit/logo.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QSizePolicy>

#include <algorithm>
#include <vector>

namespace widgets {

const std::vector<IconeDeCarte> ICONES_DES_CARTES = {
    {{QStringLiteral("taux"), QStringLiteral("%")}, QStringLiteral("percent")},
    {{QStringLiteral("reste"), QStringLiteral("impay"), QStringLiteral("retard"), QStringLiteral("manque"),
      QStringLiteral("à recouvrer")},
     QStringLiteral("hourglass-split")},
    {{QStringLiteral("résultat"), QStringLiteral("marge"), QStringLiteral("gain"), QStringLiteral("rentab"),
      QStringLiteral("gagn")},
     QStringLiteral("graph-up-arrow")},
    {{QStringLiteral("charge"), QStringLiteral("dépense"), QStringLiteral("coût"), QStringLiteral("salaire")},
     QStringLiteral("arrow-up-right")},
    {{QStringLiteral("produit"), QStringLiteral("recette"), QStringLiteral("vente")},
     QStringLiteral("arrow-down-left")},
    {{QStringLiteral("encaiss"), QStringLiteral("versé"), QStringLiteral("payé"), QStringLiteral("soldé")},
     QStringLiteral("cash-stack")},
    {{QStringLiteral("attendu"), QStringLiteral("échéance"), QStringLiteral("dû"), QStringLiteral("due")},
     QStringLiteral("calendar-check")},
    {{QStringLiteral("inscription"), QStringLiteral("inscrit")}, QStringLiteral("person-check")},
    {{QStringLiteral("enseignant"), QStringLiteral("professeur")}, QStringLiteral("person-workspace")},
    {{QStringLiteral("élève"), QStringLiteral("effectif")}, QStringLiteral("mortarboard")},
    {{QStringLiteral("classe")}, QStringLiteral("door-open")},
    {{QStringLiteral("absence"), QStringLiteral("justificatif")}, QStringLiteral("calendar-x")},
    {{QStringLiteral("seuil"), QStringLiteral("minimum"), QStringLiteral("objectif")}, QStringLiteral("bullseye")},
    {{QStringLiteral("moyenne"), QStringLiteral("rang"), QStringLiteral("note")}, QStringLiteral("journal-text")},
    {{QStringLiteral("école"), QStringLiteral("ecole")}, QStringLiteral("buildings")},
    {{QStringLiteral("paie"), QStringLiteral("franc"), QStringLiteral("montant"), QStringLiteral("mois"),
      QStringLiteral("par an"), QStringLiteral("par mois")},
     QStringLiteral("wallet2")},
};

}  // namespace widgets

// The blur of Qt's own drop shadow (exported by its widgets library, not declared in its headers):
// the card's shadow drawn with it is the very one Qt's effect draws.
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed);

namespace widgets {

namespace {

// The card's drop shadow, kept while the card keeps its size. Qt's effect draws the card again
// whole into a picture at every update inside it (a caret's blink repainted each field of the
// card, twice a second, and the card's whole area below it); this one draws its kept shadow, then
// the card itself as a widget on the window's picture, so that only the changed part is painted.
// A card holding another card with a shadow ends its painter first, so that the inner card opens
// its own there. Drawn elsewhere (a grab, a print), a card is drawn as Qt's effect draws it; a
// card holding others then keeps Qt's way on screen too, since the picture Qt keeps of it would
// be drawn with the ended painter.
class OmbreDeCarte : public QGraphicsDropShadowEffect {
public:
    explicit OmbreDeCarte(QWidget* carte) : QGraphicsDropShadowEffect(carte), carte_(carte) {}

protected:
    void draw(QPainter* peintre) override {
        if (forme_en_cours_) {
            drawSource(peintre);
            return;
        }
        QBackingStore* fenetre = carte_->window()->backingStore();
        const bool a_l_ecran = fenetre && peintre->device() == fenetre->paintDevice();
        const bool tient = tient_une_ombre();
        if (!a_l_ecran || (tient && image_gardee_par_qt_)) {
            image_gardee_par_qt_ = true;
            QGraphicsDropShadowEffect::draw(peintre);
            return;
        }
        const QSize taille = sourceBoundingRect(Qt::LogicalCoordinates).size().toSize();
        const qreal ratio = peintre->device()->devicePixelRatio();
        if (ombre_.isNull() || taille != taille_ || ratio != ratio_) refaire(taille, ratio);
        if (!ombre_.isNull()) peintre->drawImage(coin_, ombre_);
        if (tient) peintre->end();
        drawSource(peintre);
    }

private:
    // The card's own background drawn once (without what it holds), blurred and filled with the
    // shadow's colour.
    void refaire(QSize taille, qreal ratio) {
        taille_ = taille;
        ratio_ = ratio;
        const QRect cadre = boundingRectFor(QRectF(QPointF(), QSizeF(taille))).toAlignedRect();
        if (cadre.isEmpty()) {
            ombre_ = QImage();
            return;
        }
        QImage forme(cadre.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        forme.setDevicePixelRatio(ratio);
        forme.fill(0);
        forme_en_cours_ = true;
        carte_->render(&forme, offset().toPoint() - cadre.topLeft(), QRegion(), QWidget::RenderFlags());
        forme_en_cours_ = false;
        QImage floue(forme.size(), QImage::Format_ARGB32_Premultiplied);
        floue.setDevicePixelRatio(ratio);
        floue.fill(0);
        {
            QPainter p(&floue);
            qt_blurImage(&p, forme, blurRadius() * ratio, false, true, 0);
        }
        {
            QPainter p(&floue);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(floue.rect(), color());
        }
        ombre_ = floue;
        coin_ = cadre.topLeft();
    }

    bool tient_une_ombre() const {
        const QList<QWidget*> dedans = carte_->findChildren<QWidget*>();
        return std::any_of(dedans.cbegin(), dedans.cend(), [](const QWidget* w) { return w->graphicsEffect(); });
    }

    QWidget* carte_;
    bool forme_en_cours_ = false;
    bool image_gardee_par_qt_ = false;
    QImage ombre_;
    QPoint coin_;
    QSize taille_;
    qreal ratio_ = 0;
};

}  // namespace

// --- Card and pictogram ---

Carte::Carte(const QString& titre, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Carte"));
    const theme::Theme& t = theme::Theme::actuel();
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(20, 18, 20, 18);
    disposition->setSpacing(14);
    if (!titre.isEmpty()) {
        etiquette_titre = new QLabel(titre, this);
        etiquette_titre->setObjectName(QStringLiteral("TitreCarte"));
        etiquette_titre->setWordWrap(false);
        disposition->addWidget(etiquette_titre);
    }
    corps = new QVBoxLayout();
    corps->setContentsMargins(0, 0, 0, 0);
    corps->setSpacing(12);
    disposition->addLayout(corps);
    if (t.est_sombre()) return;
    // The only shadow of the application, in the light mode only; the token's opacity is out of 255.
    auto* ombre = new OmbreDeCarte(this);
    ombre->setBlurRadius(14);
    ombre->setOffset(0, 2);
    ombre->setColor(couleur(t.ombre));
    setGraphicsEffect(ombre);
}

void Carte::ajouter(QWidget* widget) { corps->addWidget(widget); }

void Carte::ajouter_rangee(QLayout* rangee) { corps->addLayout(rangee); }

QString icone_du_libelle(const QString& libelle) {
    const QString bas = libelle.toLower();
    for (const IconeDeCarte& rangee : ICONES_DES_CARTES) {
        for (const QString& mot : rangee.mots) {
            if (bas.contains(mot)) return rangee.icone;
        }
    }
    return ICONE_PAR_DEFAUT;
}

Pictogramme::Pictogramme(const QString& nom_, const QString& ton_, QWidget* parent) : QWidget(parent), nom(nom_) {
    ton = (TONS.contains(ton_) && ton_ != QLatin1String("neutre")) ? ton_ : QStringLiteral("accent");
    image = logo::icone(nom, couleurs_du_ton(ton).first, DESSIN);
    setFixedSize(COTE, COTE);
    setAccessibleName(nom);
}

void Pictogramme::paintEvent(QPaintEvent*) {
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing, true);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleur(couleurs_du_ton(ton).second));
    peintre.drawRoundedRect(QRectF(rect()), 8, 8);
    if (image.isNull()) return;
    qreal ratio = image.devicePixelRatio();
    if (ratio == 0) ratio = 1;
    const qreal largeur = image.width() / ratio;
    const qreal hauteur = image.height() / ratio;
    const int x = static_cast<int>(valeurs::arrondi_entier((COTE - largeur) / 2.0));
    const int y = static_cast<int>(valeurs::arrondi_entier((COTE - hauteur) / 2.0));
    peintre.drawPixmap(x, y, image);
}

// --- Figure card ---

namespace {

// The figure's label: QLabel draws it on one line; once the fit wrapped it, it draws the fit's
// lines one under the other and asks the height they take.
class LibelleDuChiffre : public QLabel {
public:
    using QLabel::QLabel;

    // The lines of `texte`, or none for one line.
    void poser_lignes(const QString& texte, const QStringList& nouvelles) {
        if (nouvelles == lignes_ && texte == texte_) return;
        lignes_ = nouvelles;
        texte_ = texte;
        updateGeometry();
        update();
    }
    // The lines drawn: none while QLabel draws the text on one line.
    QStringList lignes() const { return enroule() ? lignes_ : QStringList(); }

    QSize sizeHint() const override { return avec_les_lignes(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return avec_les_lignes(QLabel::minimumSizeHint()); }

protected:
    void paintEvent(QPaintEvent* evenement) override {
        if (!enroule()) {
            QLabel::paintEvent(evenement);
            return;
        }
        QPainter peintre(this);
        peintre.setFont(font());
        peintre.setPen(palette().color(foregroundRole()));
        const QFontMetrics mesure(font());
        const QRect zone = contentsRect();
        int y = zone.top();
        for (const QString& ligne : lignes_) {
            peintre.drawText(QRect(zone.left(), y, zone.width(), mesure.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             ligne);
            y += mesure.lineSpacing();
        }
    }

private:
    bool enroule() const { return lignes_.size() > 1 && texte_ == text(); }
    QSize avec_les_lignes(QSize taille) const {
        if (!enroule()) return taille;
        const QMargins marges = contentsMargins();
        const QFontMetrics mesure(font());
        taille.setHeight(static_cast<int>(lignes_.size() - 1) * mesure.lineSpacing() + mesure.height() + marges.top() +
                         marges.bottom());
        return taille;
    }

    QStringList lignes_;
    QString texte_;
};

// A piece of a figure that stays on one line, and the space before it (empty for the first one
// and for the pieces of a word broken between its characters).
struct Morceau {
    QString texte;
    QString avant;
};

bool espace_de_nombre(QChar c) { return c == QChar(0x00A0) || c == QChar(0x202F); }

// The pieces of `texte`: broken at the spaces between words (never inside a number, between two
// digits, nor before a sign: "28 %"), or, `dans_les_nombres`, between digit groups too.
std::vector<Morceau> morceaux_de(const QString& texte, bool dans_les_nombres) {
    std::vector<Morceau> r;
    QString courant;
    QString avant;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        bool coupe = c == QLatin1Char(' ') || (dans_les_nombres && espace_de_nombre(c));
        if (coupe) {
            const QChar precedent = i > 0 ? texte.at(i - 1) : QChar();
            const QChar suivant = i + 1 < texte.size() ? texte.at(i + 1) : QChar();
            coupe = suivant.isLetterOrNumber() && (dans_les_nombres || !(precedent.isDigit() && suivant.isDigit()));
        }
        if (coupe && !courant.isEmpty()) {
            r.push_back({courant, avant});
            courant.clear();
            avant = QString(c);
            continue;
        }
        courant += c;
    }
    r.push_back({courant, avant});
    return r;
}

// A piece wider than `place` broken between its characters (a surrogate pair kept whole).
std::vector<Morceau> en_caracteres(const Morceau& m, const QFontMetrics& mesure, int place) {
    std::vector<Morceau> r;
    QString courant;
    for (qsizetype i = 0; i < m.texte.size(); ++i) {
        QString signe(m.texte.at(i));
        if (m.texte.at(i).isHighSurrogate() && i + 1 < m.texte.size()) signe += m.texte.at(++i);
        if (!courant.isEmpty() && mesure.horizontalAdvance(courant + signe) > place) {
            r.push_back({courant, r.empty() ? m.avant : QString()});
            courant.clear();
        }
        courant += signe;
    }
    r.push_back({courant, r.empty() ? m.avant : QString()});
    return r;
}

// The lines of `texte` at most `place` wide, filled in order: its words when each fits, else its
// digit groups too, else the characters of what is still too wide. One line when it fits whole.
QStringList lignes_de(const QString& texte, const QFontMetrics& mesure, int place) {
    if (mesure.horizontalAdvance(texte) <= place) return {texte};
    std::vector<Morceau> morceaux = morceaux_de(texte, false);
    const auto trop_large = [&](const Morceau& m) { return mesure.horizontalAdvance(m.texte) > place; };
    if (std::any_of(morceaux.begin(), morceaux.end(), trop_large)) {
        std::vector<Morceau> fins;
        for (const Morceau& m : morceaux_de(texte, true)) {
            if (!trop_large(m)) {
                fins.push_back(m);
                continue;
            }
            for (Morceau& bout : en_caracteres(m, mesure, place)) fins.push_back(std::move(bout));
        }
        morceaux = std::move(fins);
    }
    QStringList lignes;
    QString ligne;
    for (const Morceau& m : morceaux) {
        if (lignes.isEmpty() && ligne.isEmpty()) {
            ligne = m.texte;
            continue;
        }
        const QString ensemble = ligne + m.avant + m.texte;
        if (mesure.horizontalAdvance(ensemble) <= place) {
            ligne = ensemble;
            continue;
        }
        lignes << ligne;
        ligne = m.texte;
    }
    lignes << ligne;
    return lignes;
}

}  // namespace

CarteChiffre::CarteChiffre(const QString& etiquette_, const QString& valeur_, const QString& unite,
                           const QString& precision_, const QString& ton, const QString& icone, QWidget* parent)
    : Carte(QString(), parent) {
    setMinimumWidth(LARGEUR_MINIMALE);
    const theme::Theme& t = theme::Theme::actuel();

    auto* tete = new QHBoxLayout();
    tete->setSpacing(10);
    etiquette = new QLabel(etiquette_.toUpper(), this);
    etiquette->setObjectName(QStringLiteral("Etiquette"));
    etiquette->setWordWrap(true);
    tete->addWidget(etiquette, 1, Qt::AlignVCenter);
    pictogramme = new Pictogramme(icone.isEmpty() ? icone_du_libelle(etiquette_) : icone,
                                  ton.isEmpty() ? QStringLiteral("accent") : ton, this);
    tete->addWidget(pictogramme, 0, Qt::AlignTop);
    corps->addLayout(tete);

    auto* rangee = new QHBoxLayout();
    rangee->setSpacing(7);
    valeur = new LibelleDuChiffre(this);
    valeur->setTextFormat(Qt::PlainText);
    valeur->setText(valeur_);
    valeur->setObjectName(QStringLiteral("Chiffre"));
    couleur_ = TONS.contains(ton) ? couleurs_du_ton(ton).first : QString();
    if (unite.isEmpty()) {
        valeur->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        valeur->setMinimumWidth(0);
    }
    taille_ = 0;
    poser_taille(TAILLE_MAX);
    valeur->installEventFilter(this);
    // A figure written after the card is laid asks the card's layout again: it is fitted then.
    installEventFilter(this);
    rangee->addWidget(valeur, unite.isEmpty() ? 1 : 0);
    if (!unite.isEmpty()) {
        auto* etiquette_unite = new QLabel(unite, this);
        etiquette_unite->setStyleSheet(QStringLiteral("color: ") + t.texte_faible +
                                       QStringLiteral("; font-size: 16px;"));
        etiquette_unite->setAlignment(Qt::AlignBottom);
        rangee->addWidget(etiquette_unite);
        rangee->addStretch(1);
    }
    corps->addLayout(rangee);

    precision = new QLabel(precision_, this);
    precision->setObjectName(QStringLiteral("SousTitre"));
    precision->setWordWrap(true);
    precision->setVisible(!precision_.isEmpty());
    corps->addWidget(precision);
}

void CarteChiffre::poser_taille(int taille) {
    if (taille == taille_) return;
    taille_ = taille;
    QString style = QStringLiteral("font-size: ") + QString::number(taille) + QStringLiteral("px;");
    if (!couleur_.isEmpty()) style += QStringLiteral(" color: ") + couleur_ + QLatin1Char(';');
    valeur->setStyleSheet(style);
}

void CarteChiffre::teinter(const QString& ton) {
    couleur_ = TONS.contains(ton) ? couleurs_du_ton(ton).first : QString();
    const int taille = taille_;
    taille_ = 0;
    poser_taille(taille > 0 ? taille : TAILLE_MAX);
}

void CarteChiffre::ajuster_le_chiffre() {
    const int place = valeur->width();
    if (place <= 0) return;
    const QString texte = valeur->text();
    ajuste_ = texte;
    QFont police = valeur->font();
    int taille = TAILLE_MAX;
    while (taille > TAILLE_MIN) {
        police.setPixelSize(taille);
        if (QFontMetrics(police).horizontalAdvance(texte) <= place) break;
        --taille;
    }
    poser_taille(taille);
    // A figure that has its row's width (no unit) wraps on whole lines rather than lose its end;
    // one followed by its unit has the width of its own text.
    QStringList lignes;
    if (valeur->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
        police.setPixelSize(taille);
        lignes = lignes_de(texte, QFontMetrics(police), valeur->contentsRect().width());
    }
    static_cast<LibelleDuChiffre*>(valeur)->poser_lignes(texte, lignes.size() > 1 ? lignes : QStringList());
}

QStringList CarteChiffre::lignes_du_chiffre() const {
    const QStringList lignes = static_cast<const LibelleDuChiffre*>(valeur)->lignes();
    return lignes.isEmpty() ? QStringList{valeur->text()} : lignes;
}

bool CarteChiffre::eventFilter(QObject* objet, QEvent* evenement) {
    // A text set after the last fit (a screen writes its figures as they come) is fitted when
    // the card lays it out again, or else before it is drawn.
    const QEvent::Type type = evenement->type();
    if ((objet == valeur && type == QEvent::Resize) ||
        ((type == QEvent::Paint || type == QEvent::LayoutRequest) && valeur->text() != ajuste_))
        ajuster_le_chiffre();
    return Carte::eventFilter(objet, evenement);
}

MenuContextuel* CarteChiffre::menu_contextuel() {
    auto* menu = new MenuContextuel(this);
    const QString texte = etiquette->text();
    const QString libelle = texte.left(1).toUpper() + texte.mid(1).toLower();
    QPointer<QWidget> espace;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (dynamic_cast<Navigation*>(w)) {
            espace = w;
            break;
        }
    }
    const QStringList ouvrables = espace ? dynamic_cast<Navigation*>(espace.data())->codes_des_ecrans() : QStringList();
    const QString code = commandes::source_du_chiffre(libelle, ouvrables);
    if (!code.isEmpty()) {
        menu->geste(QStringLiteral("Voir le détail"), [espace, code]() {
            if (auto* navigation = espace ? dynamic_cast<Navigation*>(espace.data()) : nullptr)
                navigation->aller_a(code);
        });
        menu->separer();
    }
    const QString chiffre = valeur->text();
    menu->geste(QStringLiteral("Copier « ") + chiffre + QStringLiteral(" »"), [chiffre]() { copier(chiffre); });
    menu->geste(QStringLiteral("Copier le libellé et la valeur"),
                [libelle, chiffre]() { copier(libelle + QStringLiteral(" : ") + chiffre); });
    return menu;
}

void CarteChiffre::contextMenuEvent(QContextMenuEvent* evenement) { menu_contextuel()->ouvrir(evenement->globalPos()); }

// --- Card grid ---

int colonnes_de_cartes(const QList<int>& minimums, int largeur, int ecart) {
    const qsizetype n = minimums.size();
    if (n == 0) return 1;
    for (qsizetype rangs = 1; rangs <= n; ++rangs) {
        const qsizetype c = (n + rangs - 1) / rangs;
        long long besoin = static_cast<long long>(c - 1) * ecart;
        for (qsizetype j = 0; j < c; ++j) {
            int plus_large = 0;
            for (qsizetype k = j; k < n; k += c) plus_large = std::max(plus_large, minimums.at(k));
            besoin += plus_large;
        }
        if (besoin <= largeur) return static_cast<int>(c);
    }
    return 1;
}

GrilleDeCartes::GrilleDeCartes(QWidget* parent) : QWidget(parent) {
    grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(ECART);
    grille->setVerticalSpacing(ECART);
    grille->setSizeConstraint(QLayout::SetNoConstraint);
}

QList<int> GrilleDeCartes::minimums() const {
    QList<int> besoins;
    besoins.reserve(cartes.size());
    for (QWidget* carte : cartes) besoins.append(std::max(LARGEUR_CARTE, carte->minimumSizeHint().width()));
    return besoins;
}

int GrilleDeCartes::largeur_minimale() const {
    int largeur = LARGEUR_CARTE;
    for (int besoin : minimums()) largeur = std::max(largeur, besoin);
    return largeur;
}

QSize GrilleDeCartes::minimumSizeHint() const {
    return QSize(cartes.isEmpty() ? 0 : largeur_minimale(), grille->minimumSize().height());
}

void GrilleDeCartes::resizeEvent(QResizeEvent* evenement) {
    QWidget::resizeEvent(evenement);
    disposer();
}

void GrilleDeCartes::disposer() {
    int largeur = width();
    if (largeur == 0) largeur = parentWidget() ? parentWidget()->width() : 0;
    const QList<int> besoins = minimums();
    const int c = colonnes_de_cartes(besoins, largeur, ECART);
    const bool toutes_posees =
        std::all_of(cartes.begin(), cartes.end(), [this](QWidget* carte) { return grille->indexOf(carte) >= 0; });
    if (c == colonnes && toutes_posees) return;
    for (QWidget* carte : cartes) grille->removeWidget(carte);
    const int anciennes = std::max({colonnes, c, grille->columnCount()});
    for (int j = 0; j < anciennes; ++j) grille->setColumnStretch(j, 0);
    for (qsizetype k = 0; k < cartes.size(); ++k)
        grille->addWidget(cartes.at(k), static_cast<int>(k / c), static_cast<int>(k % c));
    if (cartes.isEmpty()) {
        grille->setColumnStretch(0, 1);
    } else {
        for (int j = 0; j < c; ++j) {
            int plus_large = 0;
            for (qsizetype k = j; k < cartes.size(); k += c) plus_large = std::max(plus_large, besoins.at(k));
            grille->setColumnStretch(j, plus_large);
        }
    }
    colonnes = c;
    updateGeometry();
}

void GrilleDeCartes::poser(const QList<QWidget*>& nouvelles) {
    // The old figures leave before any new one is added, so the two never show side by side.
    for (QWidget* carte : cartes) {
        grille->removeWidget(carte);
        carte->setParent(nullptr);
        carte->deleteLater();
    }
    cartes = nouvelles;
    colonnes = 0;
    disposer();
}

}  // namespace widgets
