#include "ui/kit/carte.h"

#include "regles/mercator.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace carte {

namespace {

QColor couleur_du_ton(const QString& ton) {
    const theme::Theme& t = theme::Theme::actuel();
    if (ton == QLatin1String("ok")) return theme::couleur(t.ok);
    if (ton == QLatin1String("erreur")) return theme::couleur(t.erreur);
    if (ton == QLatin1String("alerte")) return theme::couleur(t.alerte);
    if (ton == QLatin1String("accent")) return theme::couleur(t.accent);
    return theme::couleur(t.texte_faible);
}

} // namespace

// ---- Surface ------------------------------------------------------------------------------------

Toile::Toile(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(220);
    setMouseTracking(false);
}

void Toile::paintEvent(QPaintEvent*) {
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.fillRect(rect(), palette().color(QPalette::AlternateBase));
    peintre.setPen(palette().color(QPalette::PlaceholderText));
    peintre.drawText(rect(), Qt::AlignCenter, QStringLiteral("Carte indisponible."));
    if (carte) {
        const QColor accent = palette().color(QPalette::Highlight);
        for (const Enceinte& e : carte->enceintes()) {
            const QPointF centre = carte->point_de(e.lat, e.lon);
            const double r = static_cast<double>(e.rayon_m) / metres_par_pixel(e.lat, carte->zoom());
            QColor fond = accent;
            fond.setAlpha(30);
            peintre.setBrush(fond);
            peintre.setPen(QPen(accent, 1.5, Qt::DashLine));
            peintre.drawEllipse(centre, r, r);
            peintre.setBrush(accent);
            peintre.setPen(Qt::NoPen);
            peintre.drawEllipse(centre, 3.0, 3.0);
        }
        for (const Trajet& t : carte->trajets()) {
            peintre.setPen(QPen(palette().color(QPalette::Mid), 1.5, Qt::DotLine));
            peintre.drawLine(carte->point_de(t.depart.first, t.depart.second),
                             carte->point_de(t.arrivee.first, t.arrivee.second));
        }
        for (const Point& p : carte->points()) {
            const QColor c = couleur_du_ton(p.ton);
            const bool eclaire = !carte->eclaire().isEmpty() && p.identifiant == carte->eclaire();
            peintre.setPen(QPen(eclaire ? palette().color(QPalette::Text) : c, eclaire ? 3.0 : 2.0));
            peintre.setBrush(p.creux ? QBrush(Qt::NoBrush) : QBrush(c));
            peintre.drawEllipse(carte->point_de(p.lat, p.lon), 6.0, 6.0);
        }
    }
    if (!epingle_px)
        return;
    const QColor accent = palette().color(QPalette::Highlight);
    if (rayon_px > 0.0) {
        QColor fond = accent;
        fond.setAlpha(40);
        peintre.setBrush(fond);
        peintre.setPen(QPen(accent, 1.5));
        peintre.drawEllipse(*epingle_px, rayon_px, rayon_px);
    }
    peintre.setBrush(accent);
    peintre.setPen(QPen(Qt::white, 2));
    peintre.drawEllipse(*epingle_px, 6.0, 6.0);
}

QString Toile::infobulle_en(QPoint ou) const {
    if (!carte)
        return {};
    const auto& points = carte->points();
    for (auto p = points.rbegin(); p != points.rend(); ++p) {
        const QPointF ici = carte->point_de(p->lat, p->lon);
        if (std::hypot(ici.x() - ou.x(), ici.y() - ou.y()) <= Carte::PRISE_POINT)
            return p->infobulle;
    }
    return {};
}

bool Toile::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ToolTip) {
        auto* aide = static_cast<QHelpEvent*>(evenement);
        const QString texte = infobulle_en(aide->pos());
        if (texte.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(aide->globalPos(), texte, this);
        return true;
    }
    return QWidget::event(evenement);
}

void Toile::mousePressEvent(QMouseEvent* evenement) {
    if (evenement->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(evenement);
        return;
    }
    appui_ = evenement->position().toPoint();
    dernier_ = *appui_;
    glissee_ = false;
    evenement->accept();
}

void Toile::mouseMoveEvent(QMouseEvent* evenement) {
    if (!appui_ || !(evenement->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(evenement);
        return;
    }
    const QPoint ici = evenement->position().toPoint();
    if (!glissee_ && (ici - *appui_).manhattanLength() >= Carte::SEUIL_GLISSER)
        glissee_ = true;
    if (glissee_) {
        Q_EMIT glisse(ici - dernier_);
        dernier_ = ici;
    }
    evenement->accept();
}

void Toile::mouseReleaseEvent(QMouseEvent* evenement) {
    if (evenement->button() != Qt::LeftButton || !appui_) {
        QWidget::mouseReleaseEvent(evenement);
        return;
    }
    const QPoint ici = evenement->position().toPoint();
    const bool clic = !glissee_ && (ici - *appui_).manhattanLength() < Carte::SEUIL_GLISSER;
    appui_.reset();
    glissee_ = false;
    if (clic)
        Q_EMIT clique(ici);
    evenement->accept();
}

// ---- Map ----------------------------------------------------------------------------------------

Carte::Carte(std::optional<QString> dossier, bool selectionnable_, bool telecharger_, QWidget* parent,
             bool plein_ecran_)
    : QWidget(parent), selectionnable(selectionnable_), telecharger(telecharger_), plein_ecran(plein_ecran_) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(4);
    auto* barre = new QHBoxLayout();
    barre->setContentsMargins(0, 0, 0, 0);
    barre->addStretch(1);
    bouton_moins = new QToolButton(this);
    bouton_moins->setText(QStringLiteral("−"));
    bouton_moins->setToolTip(QStringLiteral("Dézoomer"));
    bouton_plus = new QToolButton(this);
    bouton_plus->setText(QStringLiteral("+"));
    bouton_plus->setToolTip(QStringLiteral("Zoomer"));
    barre->addWidget(bouton_moins);
    barre->addWidget(bouton_plus);
    disposition->addLayout(barre);
    toile = new Toile(this);
    toile->carte = this;
    toile->dossier = std::move(dossier);
    disposition->addWidget(toile, 1);
    connect(bouton_plus, &QToolButton::clicked, this, [this] { zoomer(1); });
    connect(bouton_moins, &QToolButton::clicked, this, [this] { zoomer(-1); });
    connect(toile, &Toile::clique, this, &Carte::cliquer);
    connect(toile, &Toile::glisse, this, &Carte::glisser);
    actualiser();
}

std::pair<double, double> Carte::position_en(QPoint point) const {
    const QPointF milieu = vers_pixels(centre_.first, centre_.second, zoom_);
    const QPointF decalage = QPointF(point) - QPointF(toile->width() / 2.0, toile->height() / 2.0);
    const QPointF degres = vers_degres(milieu + decalage, zoom_);
    return {degres.y(), degres.x()};
}

QPointF Carte::point_de(double lat, double lon) const {
    const QPointF milieu = vers_pixels(centre_.first, centre_.second, zoom_);
    return vers_pixels(lat, lon, zoom_) - milieu + QPointF(toile->width() / 2.0, toile->height() / 2.0);
}

void Carte::poser_epingle(std::optional<double> lat, std::optional<double> lon, bool recadrer) {
    if (!lat || !lon) {
        epingle_.reset();
    } else {
        epingle_ = std::pair{*lat, *lon};
        if (recadrer) {
            centre_ = *epingle_;
            zoom_ = std::max(zoom_, ZOOM_COUR);
        }
    }
    actualiser();
}

void Carte::poser_rayon(std::optional<double> metres) {
    if (metres && *metres > 0.0)
        rayon_ = *metres;
    else
        rayon_.reset();
    actualiser();
}

void Carte::zoomer(int pas) {
    zoom_ = std::clamp(zoom_ + pas, ZOOM_MIN, ZOOM_MAX);
    actualiser();
}

void Carte::poser_enceintes(std::vector<Enceinte> enceintes) {
    enceintes_ = std::move(enceintes);
    actualiser();
}

void Carte::poser_points(std::vector<Point> points, std::vector<Trajet> trajets, bool recadrer) {
    points_ = std::move(points);
    trajets_ = std::move(trajets);
    if (recadrer)
        cadrer();
    actualiser();
}

void Carte::eclairer(const QString& identifiant) {
    eclaire_ = identifiant;
    if (!identifiant.isEmpty())
        for (const Point& p : points_)
            if (p.identifiant == identifiant) {
                centre_ = {p.lat, p.lon};
                break;
            }
    actualiser();
}

void Carte::centrer(double lat, double lon, std::optional<int> zoom) {
    centre_ = {lat, lon};
    if (zoom) zoom_ = *zoom;
    actualiser();
}

void Carte::cadrer() {
    double nord = -90, sud = 90, est = -180, ouest = 180;
    bool quelque_chose = false;
    const auto prendre = [&](double lat, double lon) {
        nord = std::max(nord, lat);
        sud = std::min(sud, lat);
        est = std::max(est, lon);
        ouest = std::min(ouest, lon);
        quelque_chose = true;
    };
    for (const Enceinte& e : enceintes_) {
        // The circle too: its radius in degrees of latitude (about 111 km each).
        const double marge = static_cast<double>(e.rayon_m) / 111000.0;
        prendre(e.lat + marge, e.lon + marge);
        prendre(e.lat - marge, e.lon - marge);
    }
    for (const Point& p : points_)
        prendre(p.lat, p.lon);
    if (!quelque_chose)
        return;
    centre_ = {(nord + sud) / 2.0, (est + ouest) / 2.0};
    const double largeur = std::max(toile->width(), 200) - 2.0 * PRISE_POINT;
    const double hauteur = std::max(toile->height(), 150) - 2.0 * PRISE_POINT;
    int zoom = ZOOM_MAX;
    for (; zoom > ZOOM_MIN; --zoom) {
        const QPointF a = vers_pixels(nord, ouest, zoom);
        const QPointF b = vers_pixels(sud, est, zoom);
        if (std::abs(b.x() - a.x()) <= largeur && std::abs(b.y() - a.y()) <= hauteur)
            break;
    }
    zoom_ = std::min(zoom, ZOOM_COUR);
}

void Carte::cliquer(QPoint ou) {
    // The point under the click, the last painted (on top) first.
    for (auto p = points_.rbegin(); p != points_.rend(); ++p) {
        const QPointF ici = point_de(p->lat, p->lon);
        if (std::hypot(ici.x() - ou.x(), ici.y() - ou.y()) <= PRISE_POINT) {
            const QString identifiant = p->identifiant;
            eclaire_ = identifiant;
            actualiser();
            Q_EMIT point_clique(identifiant);
            return;
        }
    }
    if (!selectionnable)
        return;
    const auto [lat, lon] = position_en(ou);
    epingle_ = std::pair{lat, lon};
    actualiser();
    Q_EMIT position_choisie(lat, lon);
}

void Carte::glisser(QPoint de) {
    const QPointF milieu = vers_pixels(centre_.first, centre_.second, zoom_) - QPointF(de);
    const QPointF degres = vers_degres(milieu, zoom_);
    centre_ = {degres.y(), degres.x()};
    actualiser();
}

void Carte::actualiser() {
    if (epingle_) {
        toile->epingle_px = point_de(epingle_->first, epingle_->second);
        toile->rayon_px = rayon_ ? *rayon_ / metres_par_pixel(epingle_->first, zoom_) : 0.0;
    } else {
        toile->epingle_px.reset();
        toile->rayon_px = 0.0;
    }
    toile->update();
}

} // namespace carte
