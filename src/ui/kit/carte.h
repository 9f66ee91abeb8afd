// The map of the workstation: the painted canvas `Toile` (a slippy map of 256-pixel tiles laid
// from memory, then from the tile folder, then fetched by a loader thread), the widget `Carte`
// that frames it with the base-map chooser, the zoom and full-screen buttons and the base map's
// attribution, and the full-screen page `PageCarte`. One widget serves choosing a position (a
// click places the pin, the presence circle follows it) and looking at check-in points.
#pragma once

#include "regles/terrain/enceintes.h"
#include "regles/terrain/mercator.h"
#include "ui/kit/acces.h"
#include "ui/kit/chargeur_tuiles.h"
#include "ui/kit/modale.h"

#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace theme {
struct Theme;
}

namespace carte {

// Minimum height the widget gives its canvas, and the height of a canvas's first view.
inline constexpr int HAUTEUR = 300;
// Radius in pixels of a check-in point.
inline constexpr int RAYON_POINT = 7;
// Half side in pixels of the square around a point's centre within which the cursor hits it.
inline constexpr int PORTEE = 10;
// Entries of a canvas's memory cache beyond which its oldest are dropped, and how many go.
inline constexpr int CACHE_MAX = 400;
inline constexpr int CACHE_PURGE = 100;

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

// Tile keys ordered by code, zoom, column, row.
struct OrdreDesCles {
    bool operator()(const CleTuile& a, const CleTuile& b) const;
};

class Toile : public QWidget {
    Q_OBJECT
    friend struct essai::Acces<Toile>;

public:
    Toile(std::optional<QString> dossier, bool selectionnable, bool telecharger, QWidget* parent = nullptr);
    ~Toile() override;

    // Root of the tile cache (the user's data folder); none: no disk cache and no download. An
    // owner may give it after construction.
    std::optional<QString> dossier;
    bool selectionnable;
    bool telecharger;
    Fond fond;
    Vue vue;
    std::optional<std::pair<double, double>> epingle;
    std::optional<int> rayon_m;
    std::vector<Enceinte> enceintes;
    std::vector<Point> points;
    std::vector<Trajet> trajets;
    QString eclaire;
    // A loader met no network: no request any more for the life of the canvas.
    bool hors_ligne = false;

    // Each setter repaints.
    void poser_fond(const Fond& nouveau);
    void centrer(double lat, double lon, std::optional<int> zoom = std::nullopt);
    // One zoom step of `delta` about (px, py) (that point stays under the cursor), or about the
    // centre; bounded to 1 .. the base map's zoom_max.
    void zoomer(int delta, std::optional<double> px = std::nullopt, std::optional<double> py = std::nullopt);
    // The pin, none when either coordinate is none; with `recadrer` and a pin, centred on it at
    // zoom ZOOM_COUR or closer.
    void poser_epingle(std::optional<double> lat, std::optional<double> lon, bool recadrer = false);
    // The presence radius around the pin; none, 0 or negative: no radius.
    void poser_rayon(std::optional<int> metres);
    void poser_points(std::vector<Point> nouveaux, std::vector<Trajet> pistes = {}, bool cadrer_la_vue = true);
    void poser_enceintes(std::vector<Enceinte> nouvelles);
    // Frames the view on every point, enclosure and the pin, at ZOOM_COUR at most; no repaint.
    void cadrer();
    // Highlights the point of that identifier; the first that bears it becomes the centre, at
    // zoom 16 or closer.
    void eclairer(const QString& identifiant);

    // What the tile supply holds, for its owner's checks.
    int tuiles_en_memoire() const { return static_cast<int>(_pixmaps.size()); }
    bool en_memoire(const CleTuile& cle) const { return _pixmaps.count(cle) > 0; }
    int demandes_en_cours() const { return static_cast<int>(_demandees.size()); }
    bool est_manquante(const CleTuile& cle) const { return _manquantes.count(cle) > 0; }

    // The base maps as every canvas's loaders reach them: the public services, unless a test
    // points them at a server of its own.
    static std::vector<Fond>& services();

Q_SIGNALS:
    void position_choisie(double lat, double lon);
    void point_clique(const QString& identifiant);
    // A loader met no network and no tile of the view is in memory or on disk.
    void indisponible();

protected:
    void paintEvent(QPaintEvent* evenement) override;
    void mousePressEvent(QMouseEvent* evenement) override;
    void mouseMoveEvent(QMouseEvent* evenement) override;
    void mouseReleaseEvent(QMouseEvent* evenement) override;
    void mouseDoubleClickEvent(QMouseEvent* evenement) override;
    void wheelEvent(QWheelEvent* evenement) override;
    void hideEvent(QHideEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    _Chargeur* _chargeur_actif();
    void _sur_tuile(const QString& code, int z, int x, int y, bool ok);
    void _sur_hors_ligne();
    void _sur_fin(int generation);
    void _peindre_enceinte(QPainter& peintre, const theme::Theme& t) const;
    void _peindre_trajets(QPainter& peintre, const theme::Theme& t) const;
    void _peindre_points(QPainter& peintre, const theme::Theme& t) const;
    void _peindre_epingle(QPainter& peintre, const theme::Theme& t) const;
    void _peindre_absence(QPainter& peintre, const theme::Theme& t) const;

    std::map<CleTuile, QPixmap, OrdreDesCles> _pixmaps;
    std::deque<CleTuile> _ordre;
    // The keys handed to a loader and not answered yet, with the number of that loader.
    std::map<CleTuile, int, OrdreDesCles> _demandees;
    std::set<CleTuile, OrdreDesCles> _manquantes;
    // Keys whose cached file did not decode and was removed: a second such file fails the tile.
    std::set<CleTuile, OrdreDesCles> _illisibles;
    // Keys a loader left unanswered, handed once more to the next one.
    std::set<CleTuile, OrdreDesCles> _relancees;
    _Chargeur* _chargeur = nullptr;
    int _generation = 0;
    std::optional<QPoint> _appui;
    bool _glisse = false;

    // The picture of a source tile of the current base map from memory or from the tile folder,
    // none when it is not here yet (a request may then be handed to the loader; never waits).
    std::optional<QPixmap> _pixmap(int z, int x, int y);
    // Stores a decoded tile, trimming the memory cache first.
    void _garder(const CleTuile& cle, const QPixmap& image);
    // The source tile of a displayed tile is in memory or on disk; asks nothing.
    bool _pixmap_connue(const Tuile& tuile) const;
    // The point under a canvas position, the one drawn on top first; none when none is hit.
    std::optional<Point> _point_sous(QPoint position) const;
};

class PageCarte;

class Carte : public QWidget {
    Q_OBJECT
public:
    explicit Carte(std::optional<QString> dossier = std::nullopt, bool selectionnable = false, bool telecharger = true,
                   QWidget* parent = nullptr, bool plein_ecran = false);

    const Fond& fond() const { return toile->fond; }
    const Vue& vue() const { return toile->vue; }
    void centrer(double lat, double lon, std::optional<int> zoom = std::nullopt);
    void poser_epingle(std::optional<double> lat, std::optional<double> lon, bool recadrer = false);
    void poser_rayon(std::optional<int> metres);
    void poser_points(std::vector<Point> points, std::vector<Trajet> trajets = {}, bool cadrer = true);
    void poser_enceintes(std::vector<Enceinte> enceintes);
    void eclairer(const QString& identifiant);
    // Opens the full-screen page on this map.
    PageCarte* agrandir();
    // Shows everything `autre` shows: base map, view (its centre and zoom, in this map's own
    // size), pin, radius, enclosures, highlight, points and tracks.
    void reprendre(const Carte& autre);

    // What the canvas holds, read back.
    const std::vector<Enceinte>& enceintes() const { return toile->enceintes; }
    const std::vector<Point>& points() const { return toile->points; }
    const std::vector<Trajet>& trajets() const { return toile->trajets; }
    const QString& eclaire() const { return toile->eclaire; }
    std::optional<std::pair<double, double>> epingle() const { return toile->epingle; }
    std::optional<int> rayon() const { return toile->rayon_m; }
    std::pair<double, double> centre() const { return {toile->vue.lat, toile->vue.lon}; }
    int zoom() const { return toile->vue.zoom; }
    // The canvas position of a place, and the place under a canvas position.
    QPointF point_de(double lat, double lon) const;
    std::pair<double, double> position_en(QPoint point) const { return toile->vue.position(point.x(), point.y()); }

    const std::optional<QString> dossier;
    const bool selectionnable;
    const bool telecharger;
    const bool plein_ecran;
    QComboBox* choix_fond;
    QPushButton* bouton_moins;
    QPushButton* bouton_plus;
    QPushButton* bouton_agrandir = nullptr;
    Toile* toile;
    QLabel* mention;

Q_SIGNALS:
    void position_choisie(double lat, double lon);
    void point_clique(const QString& identifiant);
    void indisponible();

private:
    void _changer_fond(int index);
};

// The map on the whole screen, in place of the current screen; Escape, Enter and "Réduire" close
// it, and whatever it ended on goes back to the map it was opened from.
class PageCarte : public modale::Page {
    Q_OBJECT
public:
    explicit PageCarte(Carte* origine);

    Carte* const origine_carte;
    Carte* carte;

private:
    void _rendre_la_vue(int resultat);
};

}  // namespace carte
