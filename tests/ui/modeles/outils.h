// CTest label: rendu
// Small helpers of the template drawing tests: a template from blocks, and where an image's pixels
// of a kind lie.
#pragma once

#include "regles/modeles/mise_en_page.h"
#include "rendu/rendu_modele.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

namespace essai_rendu {

inline Json modele(Json blocs, const char* format = "a4_portrait") {
    return Json{{"version", 1}, {"page", Json{{"format", format}, {"marge", 0}}}, {"blocs", std::move(blocs)}};
}

inline rendu_modele::Feuille feuille(Json blocs, const char* format = "a4_portrait") {
    return rendu_modele::Feuille{modele(std::move(blocs), format), QStringLiteral("bulletin")};
}

inline Json bloc(const char* genre, double x, double y, double l, double h, const mise_en_page::Reglages& r = {}) {
    return mise_en_page::nouveau_bloc(QString::fromLatin1(genre), x, y, l, h, r);
}

// The smallest rectangle holding every pixel that `garder` keeps (null when none).
inline QRect boite_des(const QImage& image, const std::function<bool(QColor)>& garder) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (garder(image.pixelColor(x, y))) r = r.united(QRect(x, y, 1, 1));
    return r;
}

inline bool fonce(QColor c) { return c.lightness() < 128 && c.alpha() > 128; }
inline bool blanc(QColor c) { return c.rgba() == qRgba(255, 255, 255, 255); }
inline int nombre_de(const QImage& image, const std::function<bool(QColor)>& garder) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += garder(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

}  // namespace essai_rendu
