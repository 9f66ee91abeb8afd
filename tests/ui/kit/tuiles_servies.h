// CTest label: carte_ecran
// Tiles served to the map canvases by a local server: every canvas's loaders are pointed at it
// for the life of the object, a data folder of their own holds the tile files, and each address
// asked is counted.
#pragma once

#include "regles/terrain/mercator.h"
#include "soutien/attente.h"
#include "soutien/serveur_brut.h"
#include "soutien/serveur_local.h"
#include "ui/kit/carte.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace essai_carte {

inline QByteArray image_png(QColor couleur) {
    QImage tuile(256, 256, QImage::Format_RGB32);
    tuile.fill(couleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    tuile.save(&tampon, "PNG");
    return octets;
}

inline bool ecrire(const QString& chemin, const QByteArray& octets) {
    if (!QDir().mkpath(QFileInfo(chemin).absolutePath())) return false;
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

class TuilesServies {
public:
    // `en_ligne` false: the loaders are pointed at a port where nothing listens.
    explicit TuilesServies(bool en_ligne = true) : avant_(carte::Toile::services()) {
        png_ = image_png(QColor(0xf0, 0xf0, 0xf0));
        serveur.serveur.Get(R"(/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& r, httplib::Response& rep) {
            if (delai_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delai_ms.load()));
            if (refusees.count(r.path)) {
                rep.status = 404;
                return;
            }
            rep.set_content(png_.toStdString(), "image/png");
        });
        serveur.serveur.Get(R"(/wmts/1\.0\.0/s2cloudless_3857/default/g/(\d+)/(\d+)/(\d+)\.jpg)",
                            [this](const httplib::Request&, httplib::Response& rep) {
                                rep.set_content(png_.toStdString(), "image/png");
                            });
        serveur.demarrer();
        const QString origine =
            en_ligne ? serveur.adresse() : QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme());
        carte::Toile::services() = carte::fonds({origine, origine, origine});
    }
    ~TuilesServies() {
        carte::Toile::services() = avant_;
        serveur.arreter();
    }
    TuilesServies(const TuilesServies&) = delete;
    TuilesServies& operator=(const TuilesServies&) = delete;

    QString racine() const { return dossier.path(); }
    // The file of a plan tile, and the path the server sees for it.
    QString fichier(int z, int x, int y, const char* code = "plan") const {
        return carte::chemin_tuile(dossier.path(), *carte::fond_de(QLatin1String(code)), z, x, y);
    }
    static std::string chemin(int z, int x, int y) {
        return "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
    }
    size_t demandes(int z, int x, int y) const { return serveur.nombre(chemin(z, x, y)); }
    size_t demandes() const { return serveur.recues().size(); }
    // Lays a served picture on disk, as a loader would have.
    bool poser(int z, int x, int y, const char* code = "plan") const { return ecrire(fichier(z, x, y, code), png_); }

    soutien::ServeurLocal serveur;
    QTemporaryDir dossier;
    // Paths answered 404, and a pause before each answer (set before the first request).
    std::set<std::string> refusees;
    std::atomic<int> delai_ms{0};

private:
    std::vector<carte::Fond> avant_;
    QByteArray png_;
};

// The source tiles of a canvas's current view.
inline std::vector<carte::Source> sources_de(const carte::Toile& toile) {
    std::vector<carte::Source> liste;
    for (const carte::Tuile& t : toile.vue.tuiles()) liste.push_back(carte::source(toile.fond, t));
    return liste;
}

}  // namespace essai_carte
