// Pictures drawn from the packaged resources: the tinted icons of the Bootstrap Icons set.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace logo {

// The packaged resources of the application (logotypes, icon set, the application icon
// "mirevo-icone.png"), compiled into the program from ressources/ at the root of its resources.
inline const QString RESSOURCES = QStringLiteral(":");

// The folder of the packaged icons: one black SVG glyph per icon name.
inline const QString ICONES = QStringLiteral(":/icones");

// An SVG file drawn at `hauteur` pixels high, its width in proportion (at least 1); a null pixmap
// when the file is missing or unreadable or its drawing has no height.
QPixmap depuis_svg(const QString& chemin, int hauteur);

// The icon `nom` of the packaged set, `taille` pixels high, in the colour `couleur` (a theme
// colour text): the glyph's shape and coverage in that colour over transparency. A null pixmap
// when there is no such icon or it cannot be drawn.
QPixmap icone(const QString& nom, const QString& couleur, int taille = 18);

// The icon in two tints, `repos` unchecked and `actif` checked; a null icon when the first fails.
QIcon icone_rail(const QString& nom, const QString& repos, const QString& actif, int taille = 19);

}  // namespace logo
