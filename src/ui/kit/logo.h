// Pictures drawn from the packaged resources and the school's own logo: the logotype at the top
// of the first screens (the school's when its brand has one, the product's otherwise, never an
// empty square) and the tinted icons of the Bootstrap Icons set.
#pragma once

#include "api/instance.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

namespace logo {

// The packaged resources of the application (logotypes, icon set, the application icon
// "mirevo-icone.png"), compiled into the program from ressources/ at the root of its resources.
inline const QString RESSOURCES = QStringLiteral(":");

// The folder of the packaged icons: one black SVG glyph per icon name.
inline const QString ICONES = QStringLiteral(":/icones");

// Default height of the logo, in pixels.
inline constexpr int HAUTEUR = 72;
// Time-out of each phase of the school-logo download (connecting, each read), in seconds.
inline constexpr double DELAI_SECONDES = 2.0;
// Redirects the school-logo download follows at most.
inline constexpr long MAX_REDIRECTIONS = 20;

// The product's logotype: the variant readable on dark backgrounds when `sombre`, the colour one
// otherwise. Whether the file exists is not checked.
QString fichier_du_produit(bool sombre = true);

// An SVG file drawn at `hauteur` pixels high, its width in proportion (at least 1); a null pixmap
// when the file is missing or unreadable or its drawing has no height.
// `echelle`: device pixels per logical pixel; 0 takes the screens' (the application's) scale.
QPixmap depuis_svg(const QString& chemin, int hauteur, double echelle = 0);
// The application's device pixel ratio (1 without a GUI application).
double echelle_des_ecrans();

// The school's logo at `url` (http or https only), fetched outside the API client (no token, no
// client header) through the API client's wait, decoded from its content and scaled to
// `hauteur`. `delai` bounds the connection and every silence; redirects are followed up to
// MAX_REDIRECTIONS, to http and https only; the decoded body is capped at PLAFOND_IMAGE. Any
// failure gives a null pixmap, silently.
QPixmap depuis_le_reseau(const QString& url, int hauteur, double delai = DELAI_SECONDES);

// The icon `nom` of the packaged set, `taille` pixels high, in the colour `couleur` (a theme
// colour text): the glyph's shape and coverage in that colour over transparency. A null pixmap
// when there is no such icon or it cannot be drawn.
QPixmap icone(const QString& nom, const QString& couleur, int taille = 18);

// The icon in two tints, `repos` unchecked and `actif` checked; a null icon when the first fails.
QIcon icone_rail(const QString& nom, const QString& repos, const QString& actif, int taille = 19);

// A label carrying the logo to show: the school's, else the product's logotype, else the name as
// a page title. Its accessible name is the brand's name, or "Mirevo Ostrane".
QLabel* logo(const std::optional<api::instance::Marque>& marque = std::nullopt, bool sombre = true,
             int hauteur = HAUTEUR, QWidget* parent = nullptr);

}  // namespace logo
