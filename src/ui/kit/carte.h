// The map widget, as it stands until its tiles are painted: a surface that writes "Carte
// indisponible.", with zoom buttons; it keeps a view (a centre and a zoom), a pin and the radius
// circle drawn around it, and a selectable map places its pin where a click (not a drag) falls.
// It also paints the enclosures of schools, check-in points and their tracks; a click on a
// point names it. It records what it is given, so that the fields bound to it can be read back.
#pragma once

#include "regles/enceintes.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QToolButton;

namespace carte {

// A point to show: what it belongs to, where, its tone, hollow (a closing check-in) or full, its
// tooltip.
struct Point {
    QString identifiant;
    double lat = 0;
    double lon = 0;
    QString ton = QStringLiteral("neutre");
    bool creux = false;
    QString infobulle{};
    bool operator==(const Point&) const = default;
};

// The track of a session, from its opening (latitude, longitude) to its closing.
struct Trajet {
    QString identifiant;
    std::pair<double, double> depart;
    std::pair<double, double> arrivee;
    bool operator==(const Trajet&) const = default;
};

class Carte;

// The painted surface. `dossier` is where the tiles would be cached (none: no tile is loaded or
// read, and the surface writes that the map is unavailable).
class Toile : public QWidget {
    Q_OBJECT
public:
    explicit Toile(QWidget* parent = nullptr);

    std::optional<QString> dossier;

    // What the surface draws over its background, in its own pixels: the pin (none when there
    // is none) and the radius of its circle in pixels (0: no circle).
    std::optional<QPointF> epingle_px;
    double rayon_px = 0.0;
    // The map it paints the enclosures, points and tracks of.
    const Carte* carte = nullptr;

    // The tooltip of the point under `ou` (the last painted first), empty when none.
    QString infobulle_en(QPoint ou) const;

Q_SIGNALS:
    // A left press released within a few pixels of where it began, at that point.
    void clique(QPoint ou);
    // A left drag, by this many pixels since the last move.
    void glisse(QPoint de);

protected:
    bool event(QEvent* evenement) override;
    void paintEvent(QPaintEvent* evenement) override;
    void mousePressEvent(QMouseEvent* evenement) override;
    void mouseMoveEvent(QMouseEvent* evenement) override;
    void mouseReleaseEvent(QMouseEvent* evenement) override;

private:
    std::optional<QPoint> appui_;
    QPoint dernier_;
    bool glissee_ = false;
};

class Carte : public QWidget {
    Q_OBJECT
public:
    // A press that moves less than this many pixels before its release is a click.
    static constexpr int SEUIL_GLISSER = 4;
    // A click this close to a point, in pixels, is a click on it.
    static constexpr int PRISE_POINT = 8;

    explicit Carte(std::optional<QString> dossier = std::nullopt, bool selectionnable = false,
                   bool telecharger = true, QWidget* parent = nullptr, bool plein_ecran = false);

    // The pin at (lat, lon), or none when either is none; with `recadrer` and a pin, the view is
    // centred on it at the zoom max(current zoom, ZOOM_COUR).
    void poser_epingle(std::optional<double> lat, std::optional<double> lon, bool recadrer = false);
    // The radius circle around the pin, in metres; none, 0 or less: no circle.
    void poser_rayon(std::optional<double> metres);

    // The enclosures drawn (point and radius circle); repaints.
    void poser_enceintes(std::vector<Enceinte> enceintes);
    // The points and tracks drawn; with `recadrer`, the view is framed on every enclosure and
    // point when there is any (nothing to show: the view stays). Repaints.
    void poser_points(std::vector<Point> points, std::vector<Trajet> trajets = {}, bool recadrer = true);
    // Lights the points of that identifier (none lit for the empty text) and centres the view on
    // the first of them.
    void eclairer(const QString& identifiant);
    // Centres the view on (lat, lon), at `zoom` when one is given (the current zoom otherwise);
    // repaints.
    void centrer(double lat, double lon, std::optional<int> zoom = std::nullopt);

    // What the map holds.
    const std::vector<Enceinte>& enceintes() const { return enceintes_; }
    const std::vector<Point>& points() const { return points_; }
    const std::vector<Trajet>& trajets() const { return trajets_; }
    const QString& eclaire() const { return eclaire_; }
    std::optional<std::pair<double, double>> epingle() const { return epingle_; }
    std::optional<double> rayon() const { return rayon_; }
    // The view: its centre (latitude, longitude) and its zoom.
    std::pair<double, double> centre() const { return centre_; }
    int zoom() const { return zoom_; }
    // The degrees under a point of the surface, and the surface's point of a position.
    std::pair<double, double> position_en(QPoint point) const;
    QPointF point_de(double lat, double lon) const;

    const bool selectionnable;
    const bool telecharger;
    const bool plein_ecran;
    Toile* toile;
    QToolButton* bouton_plus;
    QToolButton* bouton_moins;

Q_SIGNALS:
    // A selectable map's click placed the pin here (the view has not moved).
    void position_choisie(double lat, double lon);
    // The tiles of the view can be neither fetched nor found.
    void indisponible();
    // A painted point was clicked.
    void point_clique(const QString& identifiant);

private:
    void zoomer(int pas);
    void cliquer(QPoint ou);
    void glisser(QPoint de);
    void actualiser();
    void cadrer();

    std::vector<Enceinte> enceintes_;
    std::vector<Point> points_;
    std::vector<Trajet> trajets_;
    QString eclaire_;
    std::optional<std::pair<double, double>> epingle_;
    std::optional<double> rayon_;
    std::pair<double, double> centre_{0.0, 0.0};
    int zoom_ = 2;
};

} // namespace carte
