// The map canvas: its view state, the framing, and the tile supply (memory, then the tile folder,
// then a request to a loader thread), the loaders' life and the offline state.
#include "ui/kit/carte.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QResizeEvent>

#include <algorithm>
#include <tuple>

namespace carte {

// Keeps the canvas's view and supplies its tiles. _pixmap looks in memory, then in the folder,
// then records the key in _demandees and queues it with a loader thread. An answer comes back
// through _sur_tuile, which repaints, and that paint reads the file from the folder. _sur_fin
// settles the keys a loader left unanswered, and _sur_hors_ligne ends requests for good. The key
// sets are touched on the canvas's own thread, since the loader's signals are delivered there, and
// together they keep a repaint from asking twice for the same tile.
bool OrdreDesCles::operator()(const CleTuile& a, const CleTuile& b) const {
    return std::tie(a.code, a.z, a.x, a.y) < std::tie(b.code, b.z, b.x, b.y);
}

std::vector<Fond>& Toile::services() {
    // Copied from FONDS on the first call and shared by every canvas of the process, so a change
    // made through the returned reference lasts.
    static std::vector<Fond> table = FONDS;
    return table;
}

Toile::Toile(std::optional<QString> dossier_, bool selectionnable_, bool telecharger_, QWidget* parent)
    : QWidget(parent),
      dossier(std::move(dossier_)),
      selectionnable(selectionnable_),
      telecharger(telecharger_),
      fond(FONDS.front()),
      vue(Vue{DEFAUT.first, DEFAUT.second, ZOOM_PAYS, 400, HAUTEUR}) {
    // Without tracking, Qt sends moves only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
    setCursor(selectionnable ? Qt::CrossCursor : Qt::OpenHandCursor);
}

Toile::~Toile() {
    if (_chargeur) {
        // Disconnected before being stopped, so that the end of the thread does not call _sur_fin
        // on a canvas being destroyed.
        _chargeur->disconnect(this);
        _chargeur->arreter();
        _Chargeur::liberer(_chargeur);
        _chargeur = nullptr;
    }
}

// ---- Setters ------------------------------------------------------------------------------------

void Toile::poser_fond(const Fond& nouveau) {
    fond = nouveau;
    // Base maps do not all have to stop at the same zoom: going from zoom 19 to one that ends at
    // 17 brings the view to 17, while a view at 12 keeps its zoom.
    vue = vue.zoomee(std::min(vue.zoom, fond.zoom_max), std::nullopt, std::nullopt, fond.zoom_max);
    update();
}

void Toile::centrer(double lat, double lon, std::optional<int> zoom) {
    vue = vue.centree(lat, lon, zoom);
    update();
}

void Toile::zoomer(int delta, std::optional<double> px, std::optional<double> py) {
    vue = vue.zoomee(vue.zoom + delta, px, py, fond.zoom_max);
    update();
}

void Toile::poser_epingle(std::optional<double> lat, std::optional<double> lon, bool recadrer) {
    if (lat && lon)
        epingle = std::pair{*lat, *lon};
    else
        epingle.reset();
    // Moves closer when needed but never further out: a view already beyond ZOOM_COUR keeps its
    // zoom.
    if (epingle && recadrer) vue = vue.centree(epingle->first, epingle->second, std::max(vue.zoom, ZOOM_COUR));
    update();
}

void Toile::poser_rayon(std::optional<int> metres) {
    if (metres && *metres > 0)
        rayon_m = *metres;
    else
        rayon_m.reset();
    update();
}

void Toile::poser_points(std::vector<Point> nouveaux, std::vector<Trajet> pistes, bool cadrer_la_vue) {
    points = std::move(nouveaux);
    trajets = std::move(pistes);
    // Must follow the two assignments, because cadrer reads the new points. The ends of the tracks
    // do not count in the framing.
    if (cadrer_la_vue) cadrer();
    update();
}

void Toile::poser_enceintes(std::vector<Enceinte> nouvelles) {
    enceintes = std::move(nouvelles);
    update();
}

void Toile::cadrer() {
    std::vector<std::pair<double, double>> lieux;
    for (const Point& p : points) lieux.emplace_back(p.lat, p.lon);
    for (const Enceinte& e : enceintes) lieux.emplace_back(e.lat, e.lon);
    if (epingle) lieux.push_back(*epingle);
    // With nothing to frame, the view stays where it was.
    if (lieux.empty()) return;
    // The centre is the mean of the places, not the middle of their extent, so a cluster pulls it
    // away from a lone distant point.
    double somme_lat = 0, somme_lon = 0;
    for (const auto& [la, lo] : lieux) {
        somme_lat += la;
        somme_lon += lo;
    }
    const double n = static_cast<double>(lieux.size());
    const double lat = somme_lat / n;
    const double lon = somme_lon / n;
    constexpr double MARGE = 40.0;
    int z = fond.zoom_max;
    // Tries zooms from the closest outwards and stops at the first where every place clears the
    // margin; zoom 1 is accepted untested. In a 400 by 300 view, places must fall within 40 to 360
    // across and 40 to 260 down.
    for (; z > 1; --z) {
        const Vue candidate = vue.centree(lat, lon, z);
        const bool tout = std::all_of(lieux.begin(), lieux.end(), [&](const auto& lieu) {
            const auto [px, py] = candidate.pixel(lieu.first, lieu.second);
            return px >= MARGE && px <= candidate.largeur - MARGE && py >= MARGE && py <= candidate.hauteur - MARGE;
        });
        if (tout) break;
    }
    // A single place sits at the centre and fits at the closest zoom at once; the cap keeps the
    // view from ending up that close.
    vue = vue.centree(lat, lon, std::min(z, ZOOM_COUR));
}

void Toile::eclairer(const QString& identifiant) {
    eclaire = identifiant;
    const auto premier =
        std::find_if(points.begin(), points.end(), [&](const Point& p) { return p.identifiant == identifiant; });
    // An unknown identifier leaves the view alone, though it still replaces the previous
    // highlight. A view at zoom 12 goes to 16, one at 18 stays at 18.
    if (premier != points.end()) vue = vue.centree(premier->lat, premier->lon, std::max(vue.zoom, 16));
    update();
}

// ---- Tile supply --------------------------------------------------------------------------------

std::optional<QPixmap> Toile::_pixmap(int z, int x, int y) {
    // The base map's code is part of the key, so tiles of several base maps share the cache
    // without mixing.
    const CleTuile cle{fond.code, z, x, y};
    if (const auto ici = _pixmaps.find(cle); ici != _pixmaps.end()) return ici->second;
    if (dossier) {
        const QString chemin = chemin_tuile(*dossier, fond, z, x, y);
        if (QFileInfo::exists(chemin)) {
            QPixmap image(chemin);
            if (!image.isNull()) {
                _garder(cle, image);
                return image;
            }
            // A file that does not decode would be reported present by the loader and asked
            // again at every paint: it goes, and the tile is fetched once more; a second such
            // file fails the tile for this canvas.
            if (_illisibles.count(cle)) {
                _manquantes.insert(cle);
                return std::nullopt;
            }
            QFile::remove(chemin);
            _illisibles.insert(cle);
        }
    }
    // Runs at every paint, so a key already asked for or already failed must stop here, or each
    // repaint would queue it again. A hidden canvas requests nothing.
    if (!telecharger || !dossier || !isVisible() || _demandees.count(cle) || _manquantes.count(cle) || hors_ligne)
        return std::nullopt;
    _Chargeur* chargeur = _chargeur_actif();
    // Comes after _chargeur_actif, which may create a loader and raise _generation: the key must
    // carry the number of the loader that receives it, or _sur_fin would not find it.
    _demandees.emplace(cle, _generation);
    chargeur->demander(cle);
    if (!chargeur->isRunning()) chargeur->start();
    return std::nullopt;
}

void Toile::_garder(const CleTuile& cle, const QPixmap& image) {
    // Checked before inserting, so the cache can reach 401 entries. The next tile then drops the
    // 100 that were stored first, however recently they were shown, and leaves 302.
    if (static_cast<int>(_pixmaps.size()) > CACHE_MAX) {
        for (int i = 0; i < CACHE_PURGE && !_ordre.empty(); ++i) {
            _pixmaps.erase(_ordre.front());
            _ordre.pop_front();
        }
    }
    // A key replaced in the map is not queued again, so _ordre holds each key once and stays in
    // step with _pixmaps.
    if (_pixmaps.insert_or_assign(cle, image).second) _ordre.push_back(cle);
}

bool Toile::_pixmap_connue(const Tuile& tuile) const {
    const Source s = source(fond, tuile);
    if (_pixmaps.count(CleTuile{fond.code, s.z, s.x, s.y})) return true;
    return dossier && QFileInfo::exists(chemin_tuile(*dossier, fond, s.z, s.x, s.y));
}

_Chargeur* Toile::_chargeur_actif() {
    // A thread can still be running although its loop is over; a key given to it then gets no
    // answer, and _sur_fin takes care of it.
    if (_chargeur && _chargeur->isRunning()) return _chargeur;
    Q_ASSERT(dossier);
    // The previous one has finished: handed over (its last signals still reach this canvas).
    _Chargeur::liberer(_chargeur);
    _chargeur = new _Chargeur(dossier.value_or(QString()), services());
    // Captured by the finished handler below, so the late end of an old loader settles its own
    // keys and not those of its successor.
    const int generation = ++_generation;
    connect(_chargeur, &_Chargeur::recue, this, &Toile::_sur_tuile);
    connect(_chargeur, &_Chargeur::hors_ligne, this, &Toile::_sur_hors_ligne);
    connect(_chargeur, &QThread::finished, this, [this, generation] { _sur_fin(generation); });
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, _chargeur, &_Chargeur::arreter);
    return _chargeur;
}

void Toile::_sur_tuile(const QString& code, int z, int x, int y, bool ok) {
    const CleTuile cle{code, z, x, y};
    _demandees.erase(cle);
    // Nothing takes a key out of _manquantes, so a failed tile is not requested again by this
    // canvas.
    if (!ok) _manquantes.insert(cle);
    update();
}

void Toile::_sur_hors_ligne() {
    // A second loader, started before the first one's news reached this thread, reports the same
    // loss of the network: it is said once.
    const bool deja = hors_ligne;
    hors_ligne = true;
    // No answer is awaited any more, and with hors_ligne set _pixmap makes no new request.
    // _sur_fin then finds nothing left to ask again.
    _demandees.clear();
    const std::vector<Tuile> affichees = vue.tuiles();
    const bool une_connue =
        std::any_of(affichees.begin(), affichees.end(), [this](const Tuile& t) { return _pixmap_connue(t); });
    // While a tile of the view can still be shown, the map remains of use and its owner is not
    // told.
    if (!une_connue && !deja) Q_EMIT indisponible();
    update();
}

void Toile::_sur_fin(int generation) {
    // Keys handed to a loader that had already left its loop were never answered: they are
    // asked once more of the next loader, and a second silence fails them.
    bool relance = false;
    for (auto ici = _demandees.begin(); ici != _demandees.end();) {
        if (ici->second != generation) {
            ++ici;
            continue;
        }
        // The insertion succeeds the first time a key goes unanswered, and the repaint below asks
        // for it again through _pixmap. The second time it fails, and the key counts as missing.
        if (_relancees.insert(ici->first).second)
            relance = true;
        else
            _manquantes.insert(ici->first);
        ici = _demandees.erase(ici);
    }
    if (relance) update();
}

void Toile::hideEvent(QHideEvent* evenement) {
    if (_chargeur) {
        _chargeur->arreter();
        // Forgotten along with the stopped loader: keys left here would pass for requests under
        // way and block new ones when the canvas is shown again.
        _demandees.clear();
    }
    QWidget::hideEvent(evenement);
}

void Toile::resizeEvent(QResizeEvent* evenement) {
    // Keeps both sides of the view at 1 pixel or more, even when the widget is squeezed to
    // nothing.
    vue = vue.redimensionnee(std::max(1, width()), std::max(1, height()));
    QWidget::resizeEvent(evenement);
}

}  // namespace carte
