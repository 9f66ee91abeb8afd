// The map widget, as it stands until its tiles are painted: a surface that writes "Carte
// indisponible.", with zoom buttons; it keeps a view (a centre and a zoom), a pin and the radius
// circle drawn around it, and a selectable map places its pin where a click (not a drag) falls.
// It records what it is given, so that the fields bound to it can be read back from it.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QToolButton;

namespace carte {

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

Q_SIGNALS:
    // A left press released within a few pixels of where it began, at that point.
    void clique(QPoint ou);
    // A left drag, by this many pixels since the last move.
    void glisse(QPoint de);

protected:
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

    explicit Carte(std::optional<QString> dossier = std::nullopt, bool selectionnable = false,
                   bool telecharger = true, QWidget* parent = nullptr, bool plein_ecran = false);

    // The pin at (lat, lon), or none when either is none; with `recadrer` and a pin, the view is
    // centred on it at the zoom max(current zoom, ZOOM_COUR).
    void poser_epingle(std::optional<double> lat, std::optional<double> lon, bool recadrer = false);
    // The radius circle around the pin, in metres; none, 0 or less: no circle.
    void poser_rayon(std::optional<double> metres);

    // What the map holds.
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

    std::optional<std::pair<double, double>> epingle_;
    std::optional<double> rayon_;
    std::pair<double, double> centre_{0.0, 0.0};
    int zoom_ = 2;
};

} // namespace carte
