// The two outputs of a sheet: an image at a chosen scale, and a PDF of one page per sheet.
#include "rendu/rendu_modele.h"

#include "rendu/rendu_modele_interne.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace rendu_modele {

mise_en_page::Dimensions dimensions(const Feuille& feuille) {
    const Json modele = mise_en_page::normaliser(feuille.mise_en_page);
    const Json& format = interne::valeur(interne::valeur(modele, "page"), "format");
    const QString code = json::chaine(format);
    const auto it = mise_en_page::DIMENSIONS.find(code);
    // A template without `page` or `format` comes down to a null here and is refused like an
    // unknown code.
    if (!format.is_string() || it == mise_en_page::DIMENSIONS.end())
        throw ValeurRefusee(QStringLiteral("Format de page inconnu : « %1 ».").arg(valeurs::texte(format)));
    return *it;
}

QImage image(const Feuille& feuille, double echelle) {
    const mise_en_page::Dimensions d = dimensions(feuille);
    const auto pixels = [echelle](double mm) {
        // A4's 210 mm at 4 pixels per millimetre make 840. The lower bound matters at tiny scales:
        // an image with a side of 0 is null and cannot be painted on.
        return std::max(1, static_cast<int>(valeurs::arrondi_entier(mm * echelle)));
    };
    QImage resultat(pixels(d.largeur), pixels(d.hauteur), QImage::Format_ARGB32_Premultiplied);
    // 4 pixels per millimetre are 4000 dots per metre, or 101.6 dpi: the grades table sets its
    // font in points and gets its physical size from this.
    const int points = static_cast<int>(valeurs::arrondi_entier(echelle * 1000.0));
    resultat.setDotsPerMeterX(points);
    resultat.setDotsPerMeterY(points);
    // A new QImage holds undefined pixels, and `dessiner` paints no background.
    resultat.fill(QColor(QStringLiteral("#FFFFFF")));
    QPainter peintre(&resultat);
    try {
        dessiner(peintre, feuille, echelle);
    } catch (...) {
        // The painter lets go of the image before the error leaves.
        peintre.end();
        throw;
    }
    peintre.end();
    return resultat;
}

QPageLayout mise_en_page_de(const Feuille& feuille) {
    const mise_en_page::Dimensions d = dimensions(feuille);
    // The width and height are used as they come; Portrait keeps Qt from swapping them.
    return QPageLayout(QPageSize(QSizeF(d.largeur, d.hauteur), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

namespace {

// Draws the sheets on the writer; `nom` names the output in the sentence of a writer that does
// not open.
void ecrire(QPdfWriter& ecrivain, const QList<Feuille>& feuilles, const QString& nom) {
    if (feuilles.isEmpty()) throw ValeurRefusee(QStringLiteral("Aucune feuille à imprimer."));
    // Worked out before the painter begins, so that a refused format leaves before any page is
    // opened.
    const QPageLayout premiere = mise_en_page_de(feuilles.front());
    ecrivain.setResolution(DPI_PDF);
    ecrivain.setCreator(QStringLiteral("Mirevo"));
    // Pixels per millimetre at the resolution set just above, about 11.81; the two must change
    // together or the geometry no longer fits the page.
    const double echelle = DPI_PDF / 25.4;
    // Set before `begin`, which opens the first page with the layout in force.
    ecrivain.setPageLayout(premiere);
    QPainter peintre;
    if (!peintre.begin(&ecrivain)) throw Erreur(QStringLiteral("Le PDF ne peut pas être écrit dans « %1 ».").arg(nom));
    // A failure is held back until `end` has finished the PDF, then thrown on.
    std::exception_ptr echec;
    try {
        for (qsizetype k = 0; k < feuilles.size(); ++k) {
            if (k > 0) {
                // A new layout applies from the next page, so it goes before `newPage`.
                ecrivain.setPageLayout(mise_en_page_de(feuilles[k]));
                ecrivain.newPage();
            }
            dessiner(peintre, feuilles[k], echelle);
        }
    } catch (...) {
        echec = std::current_exception();
    }
    peintre.end();
    if (echec) std::rethrow_exception(echec);
}

}  // namespace

QString pdf(const QString& chemin, const QList<Feuille>& feuilles) {
    if (feuilles.isEmpty()) throw ValeurRefusee(QStringLiteral("Aucune feuille à imprimer."));
    // Called for its exception alone: a first sheet of unknown format is refused before QPdfWriter
    // is given the path, and a file already there is left as it was.
    mise_en_page_de(feuilles.front());
    QPdfWriter ecrivain(chemin);
    ecrire(ecrivain, feuilles, chemin);
    return chemin;
}

QByteArray pdf_en_memoire(const QList<Feuille>& feuilles) {
    if (feuilles.isEmpty()) throw ValeurRefusee(QStringLiteral("Aucune feuille à imprimer."));
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        // The writer is destroyed at the end of this block, before the bytes are returned.
        QPdfWriter ecrivain(&tampon);
        ecrire(ecrivain, feuilles, QStringLiteral("la mémoire"));
    }
    return octets;
}

}  // namespace rendu_modele
