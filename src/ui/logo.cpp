/*
 * Draws SVG files into pixmaps at a requested height and recolours the packaged glyphs for the
 * interface. A tinted icon is first rendered by depuis_svg(), then used as a mask for a flat
 * colour, and the rail icon pairs two such tints. Failure travels up as a null pixmap or icon, so
 * callers test isNull() instead of catching anything.
 */
#include "ui/logo.h"

#include "ui/theme.h"
#include "valeurs.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace logo {

QPixmap depuis_svg(const QString& chemin, int hauteur) {
    theme::charger_ressources();
    QSvgRenderer dessin(chemin);
    if (!dessin.isValid() || hauteur <= 0) return QPixmap();
    const QSizeF defaut = dessin.defaultSize();
    if (defaut.height() <= 0) return QPixmap();
    // A drawing of 200 by 50 at height 24 gives 24 * 200 / 50 = 96 pixels. A very narrow one could
    // round to 0, which would make a null image, hence the minimum of 1.
    const int largeur = std::max<long long>(1, valeurs::arrondi_entier(hauteur * defaut.width() / defaut.height()));
    QImage image(largeur, hauteur, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    dessin.render(&peintre, QRectF(0, 0, largeur, hauteur));
    peintre.end();
    return QPixmap::fromImage(image);
}

QPixmap icone(const QString& nom, const QString& couleur, int taille) {
    theme::charger_ressources();
    // A name is one file directly inside ICONES; a separator would make it a path to somewhere
    // else.
    if (nom.isEmpty() || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\'))) return QPixmap();
    const QString chemin = ICONES + QLatin1Char('/') + nom + QStringLiteral(".svg");
    if (!QFileInfo(chemin).isFile()) return QPixmap();
    const QPixmap glyphe = depuis_svg(chemin, taille);
    if (glyphe.isNull()) return QPixmap();
    QImage teinte(glyphe.size(), QImage::Format_ARGB32_Premultiplied);
    teinte.fill(Qt::transparent);
    QPainter peintre(&teinte);
    peintre.drawPixmap(0, 0, glyphe);
    // SourceIn keeps the alpha already painted and replaces the colour, so a half-covered edge
    // pixel becomes the tint at half opacity. The glyph must therefore be drawn before the fill.
    peintre.setCompositionMode(QPainter::CompositionMode_SourceIn);
    peintre.fillRect(teinte.rect(), theme::couleur(couleur));
    peintre.end();
    return QPixmap::fromImage(teinte);
}

QIcon icone_rail(const QString& nom, const QString& repos, const QString& actif, int taille) {
    const QPixmap au_repos = icone(nom, repos, taille);
    if (au_repos.isNull()) return QIcon();
    QIcon resultat;
    resultat.addPixmap(au_repos, QIcon::Normal, QIcon::Off);
    const QPixmap active = icone(nom, actif, taille);
    // Without the checked tint the icon still works, with the resting pixmap alone.
    if (!active.isNull()) resultat.addPixmap(active, QIcon::Normal, QIcon::On);
    return resultat;
}

}  // namespace logo
