// The map canvas's picture (background, tiles, dark veil, enclosures, tracks, points, pin, the
// text of an empty map), the point under the cursor, and the gestures: drag to pan, wheel and
// double click to zoom, hover for a tooltip, click to pick a point or to place the pin.
#include "ui/kit/carte.h"

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace carte {

namespace {

// Paints the canvas and turns mouse gestures into view changes or picks. Painting also drives the
// loading: paintEvent asks _pixmap for each tile of the view, which may queue a request, and the
// tile's arrival calls for another paint. The layers go from tiles to pin, so later ones cover
// earlier ones. A press records _appui, moves beyond a small threshold turn it into a drag, and
// the release counts as a click when no drag took place. Places become pixels, and pixels places,
// through vue, so drawing and hit testing agree.
QColor opacite(QColor couleur, double alpha) {
    couleur.setAlphaF(static_cast<float>(alpha));
    return couleur;
}

QPointF en_point(std::pair<double, double> pixel) { return {pixel.first, pixel.second}; }

}  // namespace

void Toile::paintEvent(QPaintEvent*) {
    const theme::Theme& t = theme::Theme::actuel();
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.fillRect(rect(), widgets::couleur(t.fond_creux));
    // Counts the tiles really drawn: at zero there is nothing to veil, and the text of an empty
    // map is painted instead.
    int peintes = 0;
    for (const Tuile& tuile : vue.tuiles()) {
        const Source s = source(fond, tuile);
        const std::optional<QPixmap> image = _pixmap(s.z, s.x, s.y);
        if (!image) continue;
        ++peintes;
        // The source rectangle may be a part of the source tile; it is stretched over the full
        // square of the displayed tile.
        peintre.drawPixmap(QRectF(tuile.px, tuile.py, TAILLE, TAILLE), *image, QRectF(s.sx, s.sy, s.cote, s.cote));
    }
    // A light base map is dimmed under a dark theme. The veil comes before the other layers, so
    // markers keep their full colours.
    if (t.est_sombre() && fond.clair && peintes > 0) peintre.fillRect(rect(), opacite(widgets::couleur(t.fond), 0.45));
    _peindre_enceinte(peintre, t);
    _peindre_trajets(peintre, t);
    _peindre_points(peintre, t);
    _peindre_epingle(peintre, t);
    if (peintes == 0) _peindre_absence(peintre, t);
}

void Toile::_peindre_enceinte(QPainter& peintre, const theme::Theme& t) const {
    struct Cercle {
        double lat;
        double lon;
        double metres;
    };
    std::vector<Cercle> cercles;
    for (const Enceinte& e : enceintes) cercles.push_back({e.lat, e.lon, static_cast<double>(e.rayon_m)});
    // The radius being chosen is drawn like an enclosure, but it needs a pin to be centred on.
    if (epingle && rayon_m) cercles.push_back({epingle->first, epingle->second, static_cast<double>(*rayon_m)});
    const QColor accent = widgets::couleur(t.accent);
    const QColor remplissage = opacite(accent, 0.15);
    for (const Cercle& c : cercles) {
        const QPointF centre = en_point(vue.pixel(c.lat, c.lon));
        // On a Mercator map the ground length of a pixel varies with latitude, hence the circle's
        // own latitude here. At 2 metres per pixel, a radius of 100 metres gives 50 pixels.
        const double rayon = c.metres / metres_par_pixel(c.lat, vue.zoom);
        peintre.setPen(QPen(accent, 2));
        peintre.setBrush(remplissage);
        peintre.drawEllipse(centre, rayon, rayon);
        // Centre dots appear when there is no pin. Once a pin is set, no circle gets one,
        // enclosures included.
        if (!epingle) {
            peintre.setPen(QPen(widgets::couleur(t.fond), 3));
            peintre.setBrush(accent);
            peintre.drawEllipse(centre, 6.0, 6.0);
        }
    }
}

void Toile::_peindre_trajets(QPainter& peintre, const theme::Theme& t) const {
    peintre.setPen(QPen(widgets::couleur(t.texte_faible), 2, Qt::DashLine));
    peintre.setBrush(Qt::NoBrush);
    for (const Trajet& trajet : trajets)
        peintre.drawLine(en_point(vue.pixel(trajet.depart.first, trajet.depart.second)),
                         en_point(vue.pixel(trajet.arrivee.first, trajet.arrivee.second)));
}

void Toile::_peindre_points(QPainter& peintre, const theme::Theme&) const {
    // Drawn in list order, so where points overlap the last of the list is on top; _point_sous
    // relies on this.
    for (const Point& p : points) {
        const QColor encre = widgets::couleur(widgets::couleurs_du_ton(p.ton).first);
        const bool eclaire_ = p.identifiant == eclaire;
        peintre.setPen(QPen(encre, eclaire_ ? 3 : 2));
        peintre.setBrush(opacite(encre, p.creux ? 0.15 : 0.9));
        const double rayon = RAYON_POINT + (eclaire_ ? 2 : 0);
        peintre.drawEllipse(en_point(vue.pixel(p.lat, p.lon)), rayon, rayon);
    }
}

void Toile::_peindre_epingle(QPainter& peintre, const theme::Theme& t) const {
    if (!epingle) return;
    peintre.setPen(QPen(widgets::couleur(t.fond), 3));
    peintre.setBrush(widgets::couleur(t.accent));
    peintre.drawEllipse(en_point(vue.pixel(epingle->first, epingle->second)), 9.0, 9.0);
}

void Toile::_peindre_absence(QPainter& peintre, const theme::Theme& t) const {
    peintre.setPen(widgets::couleur(t.texte_faible));
    QString texte;
    // Being offline comes first, since it holds even when downloading is allowed. The loading text
    // needs both telecharger and a folder, without which _pixmap requests nothing.
    if (hors_ligne)
        texte = QStringLiteral("Hors ligne : ce coin de carte n'a pas encore été vu.\n"
                               "Les coordonnées se saisissent à la main.");
    else if (telecharger && dossier)
        texte = QStringLiteral("Chargement de la carte…");
    else
        texte = QStringLiteral("Carte indisponible.");
    peintre.setFont(font());
    peintre.drawText(rect(), Qt::AlignCenter, texte);
}

std::optional<Point> Toile::_point_sous(QPoint position) const {
    // Walks the list backwards to find the topmost point first. The target is a square: a point
    // centred on (100, 100) is hit from (110, 90) but not from (111, 100).
    for (auto p = points.rbegin(); p != points.rend(); ++p) {
        const auto [px, py] = vue.pixel(p->lat, p->lon);
        if (std::abs(px - position.x()) <= PORTEE && std::abs(py - position.y()) <= PORTEE) return *p;
    }
    return std::nullopt;
}

// ---- Gestures -----------------------------------------------------------------------------------

void Toile::mousePressEvent(QMouseEvent* evenement) {
    if (evenement->button() != Qt::LeftButton) return;
    _appui = evenement->position().toPoint();
    _glisse = false;
}

void Toile::mouseMoveEvent(QMouseEvent* evenement) {
    const QPoint ici = evenement->position().toPoint();
    if (_appui && (evenement->buttons() & Qt::LeftButton)) {
        const QPoint delta = ici - *_appui;
        // A hand that shakes a little must still click: a move of (2, 1) adds up to 3 and is
        // ignored, (2, 2) adds up to 4 and starts the drag. After that the smallest move pans.
        if (_glisse || std::abs(delta.x()) + std::abs(delta.y()) > 3) {
            _glisse = true;
            vue = vue.deplacee(delta.x(), delta.y());
            // The next delta is measured from here, so each move pans by what is new. Below the
            // threshold _appui stays put, so a slow drag still adds up.
            _appui = ici;
            update();
        }
        return;
    }
    // Reached with no button held too, as the constructor turns mouse tracking on.
    const std::optional<Point> sous = _point_sous(ici);
    if (sous && !sous->infobulle.isEmpty())
        QToolTip::showText(evenement->globalPosition().toPoint(), sous->infobulle, this);
}

void Toile::mouseReleaseEvent(QMouseEvent* evenement) {
    // Qt sends press, release, double click, release. The double click sets no _appui, so that
    // last release stops here and does not count as a second click.
    if (evenement->button() != Qt::LeftButton || !_appui) return;
    const QPoint ici = evenement->position().toPoint();
    const bool glissee = _glisse;
    _appui.reset();
    _glisse = false;
    if (glissee) return;
    // A point under the cursor wins over placing the pin, even on a selectable map.
    if (const std::optional<Point> sous = _point_sous(ici)) {
        // Set directly, not through eclairer, which would recentre the view under the user's
        // cursor.
        eclaire = sous->identifiant;
        update();
        Q_EMIT point_clique(sous->identifiant);
        return;
    }
    if (!selectionnable) return;
    const auto [lat, lon] = vue.position(ici.x(), ici.y());
    // The pin is in place before the signal goes out, so a listener that reads it back finds the
    // new position. The view does not move.
    poser_epingle(lat, lon);
    Q_EMIT position_choisie(lat, lon);
}

void Toile::mouseDoubleClickEvent(QMouseEvent* evenement) {
    zoomer(1, evenement->position().x(), evenement->position().y());
}

void Toile::wheelEvent(QWheelEvent* evenement) {
    zoomer(evenement->angleDelta().y() > 0 ? 1 : -1, evenement->position().x(), evenement->position().y());
    // An accepted wheel event does not travel on to the parent, so a scrolling area around the map
    // stays still.
    evenement->accept();
}

}  // namespace carte
