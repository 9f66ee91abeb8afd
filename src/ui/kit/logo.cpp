/*
 * Builds pixmaps, icons and the logo label from packaged SVG files or a downloaded picture. SVG
 * drawing goes through `depuis_svg`, which `icone` then tints and `icone_rail` pairs into two
 * states. `logo` tries the brand's picture, then the packaged logotype, then plain text. A step
 * that cannot give a picture returns a null pixmap, and that null value is what moves its caller
 * to the next choice.
 */
#include "ui/kit/logo.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "ui/kit/telechargement.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace logo {

namespace {

const QString NOM_DU_PRODUIT = QStringLiteral("Mirevo Ostrane");

}  // namespace

QString fichier_du_produit(bool sombre) {
    return RESSOURCES + (sombre ? QStringLiteral("/mirevo-logo-dark-ui.svg") : QStringLiteral("/mirevo-logo.svg"));
}

// A ratio of 0 or less is replaced by 1, so callers can multiply by the result without getting an
// empty image.
double echelle_des_ecrans() {
    const double echelle = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return echelle > 0 ? echelle : 1.0;
}

// The resources are loaded before the path is opened, since it may lie inside them. The drawing's
// default size serves only for its proportions.
QPixmap depuis_svg(const QString& chemin, int hauteur, double echelle) {
    theme::charger_ressources();
    QSvgRenderer dessin(chemin);
    if (!dessin.isValid() || hauteur <= 0) return QPixmap();
    const QSizeF defaut = dessin.defaultSize();
    if (defaut.height() <= 0) return QPixmap();
    if (echelle <= 0) echelle = echelle_des_ecrans();
    // Drawn from the vector at the screen's scale, in device pixels: sharp at 2 as at 1.
    const int largeur = std::max<long long>(1, valeurs::arrondi_entier(hauteur * defaut.width() / defaut.height()));
    // Logical size times scale, rounded, at least 1. A 200 by 50 drawing asked at height 72 is 288
    // wide; at scale 1.5 the image has 432 by 108 device pixels.
    const int largeur_px = std::max<long long>(1, valeurs::arrondi_entier(largeur * echelle));
    const int hauteur_px = std::max<long long>(1, valeurs::arrondi_entier(hauteur * echelle));
    QImage image(largeur_px, hauteur_px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    dessin.render(&peintre, QRectF(0, 0, largeur_px, hauteur_px));
    peintre.end();
    // Set only after painting: a painter opened on an image of ratio 2 would scale the target
    // rectangle again, and most of the drawing would fall outside.
    image.setDevicePixelRatio(echelle);
    return QPixmap::fromImage(image);
}

QPixmap depuis_le_reseau(const QString& url, int hauteur, double delai) {
    try {
        const QString bas = url.toLower();
        if (!bas.startsWith(QLatin1String("https://")) && !bas.startsWith(QLatin1String("http://"))) return QPixmap();
        if (hauteur <= 0) return QPixmap();
        const QByteArray adresse = url.toUtf8();
        telechargement::Reglages reglages;
        reglages.delai = delai;
        reglages.max_redirections = MAX_REDIRECTIONS;
        const telechargement::Issue issue =
            api::client::attendre([&adresse, &reglages] { return telechargement::telecharger(adresse, reglages); });
        // Status 0 counts as a failure like 400 and above. An empty body is dropped here, before
        // the decoder.
        if (issue.echec != telechargement::Echec::aucun || issue.statut == 0 || issue.statut >= 400 ||
            issue.corps.isEmpty())
            return QPixmap();
        QBuffer tampon;
        tampon.setData(issue.corps);
        tampon.open(QIODevice::ReadOnly);
        QImageReader lecteur(&tampon);
        // The bytes decide the format: the buffer has no file name whose suffix could tell it.
        lecteur.setDecideFormatFromContent(true);
        const QImage image = lecteur.read();
        if (image.isNull() || image.height() <= 0) return QPixmap();
        return QPixmap::fromImage(image.scaledToHeight(hauteur, Qt::SmoothTransformation));
    } catch (...) {
        // A missing image or a slow server never keeps anyone from signing in.
        return QPixmap();
    }
}

QPixmap icone(const QString& nom, const QString& couleur, int taille) {
    theme::charger_ressources();
    // A name holding a slash or backslash is refused, so that it cannot lead out of the icon
    // folder.
    if (nom.isEmpty() || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\'))) return QPixmap();
    const QString chemin = ICONES + QLatin1Char('/') + nom + QStringLiteral(".svg");
    if (!QFileInfo(chemin).isFile()) return QPixmap();
    const QPixmap glyphe = depuis_svg(chemin, taille);
    if (glyphe.isNull()) return QPixmap();
    // Same device size and ratio as the glyph, so that drawing it at 0, 0 copies it pixel for
    // pixel.
    QImage teinte(glyphe.size(), QImage::Format_ARGB32_Premultiplied);
    teinte.setDevicePixelRatio(glyphe.devicePixelRatio());
    teinte.fill(Qt::transparent);
    QPainter peintre(&teinte);
    peintre.drawPixmap(0, 0, glyphe);
    // SourceIn keeps the alpha already painted and replaces the colour: an edge pixel half covered
    // by the glyph becomes the tint at half strength, and empty pixels stay empty.
    peintre.setCompositionMode(QPainter::CompositionMode_SourceIn);
    peintre.fillRect(teinte.rect(), widgets::couleur(couleur));
    peintre.end();
    return QPixmap::fromImage(teinte);
}

QIcon icone_rail(const QString& nom, const QString& repos, const QString& actif, int taille) {
    const QPixmap au_repos = icone(nom, repos, taille);
    if (au_repos.isNull()) return QIcon();
    QIcon resultat;
    resultat.addPixmap(au_repos, QIcon::Normal, QIcon::Off);
    const QPixmap active = icone(nom, actif, taille);
    // Without the second pixmap the icon still works: Qt falls back on the unchecked one for the
    // checked state.
    if (!active.isNull()) resultat.addPixmap(active, QIcon::Normal, QIcon::On);
    return resultat;
}

QLabel* logo(const std::optional<api::instance::Marque>& marque, bool sombre, int hauteur, QWidget* parent) {
    QPixmap image;
    // No download is tried when there is no brand or its logo address is empty.
    if (marque && !marque->logo.isEmpty()) image = depuis_le_reseau(marque->logo, hauteur);
    if (image.isNull()) image = depuis_svg(fichier_du_produit(sombre), hauteur);
    const QString nom = marque && !marque->nom.isEmpty() ? marque->nom : NOM_DU_PRODUIT;
    auto* etiquette = new QLabel(parent);
    etiquette->setAlignment(Qt::AlignCenter);
    // Plain text keeps a brand name containing "<" or "&" from being read as markup.
    etiquette->setTextFormat(Qt::PlainText);
    if (!image.isNull()) {
        etiquette->setPixmap(image);
    } else {
        etiquette->setText(nom);
        etiquette->setObjectName(QStringLiteral("TitrePage"));
    }
    // Set in both cases, because a label showing a picture has no text for a screen reader.
    etiquette->setAccessibleName(nom);
    return etiquette;
}

}  // namespace logo
