// What brings a file into the template or takes it out: an image stored with the template and
// shown by the chosen image block, a file taken over by its extension (a whole template, a page
// background from an image or the first page of a PDF, the text of a document), and the export of
// the template to a JSON file.
#include "ui/editeur/editeur_modele.h"

#include "regles/modeles/import_modele.h"
#include "regles/modeles/mise_en_page.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPdfDocument>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace editeur_modele {

void EditeurModele::ajouter_une_image() {
    // The callback files an image under the template's identifier, which is empty until a first
    // save.
    if (identifiant.isEmpty()) {
        dire(QStringLiteral("Enregistrez d'abord le modèle : une image se range dans un modèle qui existe."),
             QStringLiteral("alerte"));
        return;
    }
    if (!ajouter_image) return;
    const QString chemin = modale::fichier_a_ouvrir(this, QStringLiteral("Une image du modèle"), QString(),
                                                    QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
    if (!chemin.isEmpty()) poser_l_image(chemin);
}

// Puts the image into the block chosen at the time of the call. Each refusal returns before the
// template is touched, and without a return value: a caller learns the outcome by looking at the
// block's `fichier`, as `importer_le_fichier` does.
void EditeurModele::poser_l_image(const QString& chemin) {
    constexpr qint64 OCTETS_MAX = 2 * 1024 * 1024;
    const QFileInfo info(chemin);
    // Tested before decoding, so a heavy file is never loaded. A file of exactly 2,097,152 bytes
    // still passes.
    if (info.size() > OCTETS_MAX) {
        dire(QStringLiteral("Image trop lourde (2 Mo au plus)."), QStringLiteral("erreur"));
        return;
    }
    QImageReader lecteur(chemin);
    // The content decides the format, so an image with the wrong extension is still read.
    lecteur.setDecideFormatFromContent(true);
    const QImage image = lecteur.read();
    if (image.isNull()) {
        dire(QStringLiteral("Ce fichier n'est pas une image lisible."), QStringLiteral("erreur"));
        return;
    }
    if (!ajouter_image) return;
    const std::optional<QString> id = ajouter_image(identifiant, chemin);
    if (!id) return;
    // The image enters the map before the block names it, so that a drawing made from then on can
    // find it under its key.
    images.insert(QStringLiteral("fichier:") + *id, image);
    images_du_modele.emplace_back(*id, info.completeBaseName());
    _regler(QStringLiteral("fichier"), id->toStdString());
    _dessiner_les_reglages();
}

void EditeurModele::importer() {
    const QString chemin =
        modale::fichier_a_ouvrir(this, QStringLiteral("Importer dans le modèle"), QString(), import_modele::filtre());
    if (!chemin.isEmpty()) importer_le_fichier(chemin);
}

// Reads the file into a local result first, so a failed reading leaves the template as it was. A
// whole template replaces the current one, a text becomes a new block in front, and what remains
// becomes a page background at the back.
void EditeurModele::importer_le_fichier(const QString& chemin) {
    import_modele::Import a;
    try {
        a = import_modele::lire(chemin);
    } catch (const ImportImpossible& e) {
        dire(e.message(), QStringLiteral("erreur"));
        return;
    } catch (const std::system_error& e) {
        dire(QStringLiteral("Impossible de lire ") + QFileInfo(chemin).fileName() + QStringLiteral(" : ") +
                 QString::fromLocal8Bit(e.code().message()),
             QStringLiteral("erreur"));
        return;
    }
    if (a.nature == QLatin1String("modele")) {
        if (a.type_document != type_document) {
            // A template already saved keeps its document type; only one never saved may take the
            // type of the file.
            if (!identifiant.isEmpty()) {
                dire(QStringLiteral("Ce modèle est celui d'un autre document (") +
                         mise_en_page::LIBELLES_TYPES.value(a.type_document, QStringLiteral("?")) +
                         QStringLiteral(")."),
                     QStringLiteral("erreur"));
                return;
            }
            // The selector is silenced while it moves, and `type_document` is set by hand just
            // after.
            const QSignalBlocker bloque(choix_type);
            choix_type->setCurrentIndex(choix_type->findData(a.type_document));
            type_document = a.type_document;
        }
        modele = std::move(a.modele);
        // `_reconstruire` walks this array and the block operations append to it, so it must exist
        // even when the file brings none.
        if (!modele.contains("blocs") || !modele["blocs"].is_array()) modele["blocs"] = Json::array();
        {
            const QSignalBlocker bloque(choix_format);
            choix_format->setCurrentIndex(
                choix_format->findData(valeurs::texte_de(valeurs::champ(modele, "page"), "format")));
        }
        // No rank is passed: the former choice means nothing among the new blocks.
        _reconstruire();
        ajuster_la_vue();
        dire(QStringLiteral("Modèle repris. Ses images, propres à l'école d'origine, ne suivent pas."),
             QStringLiteral("info"));
        return;
    }
    const mise_en_page::Dimensions d = _page();
    if (a.nature == QLatin1String("texte")) {
        // On a page 210 by 297 the text is 180 wide at x = 15, y = 50, and 120 high. On a page 85
        // wide the side margins fall to 2 mm, for a width of 81.
        const double l = d.largeur > 100 ? d.largeur - 30 : d.largeur - 4;
        modele["blocs"].push_back(mise_en_page::nouveau_bloc(
            QStringLiteral("texte"), d.largeur > 100 ? 15 : 2, d.hauteur > 100 ? 50 : 2, l,
            std::min(120.0, d.hauteur - 4), {{"contenu", a.texte.toStdString()}, {"align", "justifie"}}));
        _reconstruire(static_cast<int>(modele["blocs"].size()) - 1);
        dire(QStringLiteral("Texte repris : placez-le, puis remplacez les noms par des champs (« Insérer un champ »)."),
             QStringLiteral("info"));
        return;
    }
    // Checked before the conversion and before any block is inserted, since `poser_l_image` needs
    // the identifier.
    if (identifiant.isEmpty()) {
        dire(QStringLiteral("Enregistrez d'abord le modèle : un fond est une image du modèle."),
             QStringLiteral("alerte"));
        return;
    }
    const std::optional<QString> jpeg = _en_image(chemin, a.image);
    if (!jpeg) return;
    // Rank 0 is drawn first, hence under the other blocks. The block must exist and be chosen
    // before `poser_l_image` runs, because that method fills the chosen block.
    modele["blocs"].insert(modele["blocs"].begin(),
                           mise_en_page::nouveau_bloc(QStringLiteral("image"), 0, 0, d.largeur, d.hauteur,
                                                      {{"source", "fichier"}, {"fichier", ""}, {"ajuster", false}}));
    _reconstruire(0);
    poser_l_image(*jpeg);
    // A `fichier` still empty means the image was refused, and the reason is left to
    // `poser_l_image`. The block is taken out again, which gives the others their former ranks.
    if (valeurs::texte_ou_vide(modele["blocs"][0], "fichier").isEmpty()) {
        modele["blocs"].erase(modele["blocs"].begin());
        _reconstruire();
        return;
    }
    dire(QStringLiteral("Fond de page posé sous les blocs."), QStringLiteral("info"));
}

// Returns the path of a JPEG written to a temporary folder. It keeps the base name of the source,
// which `poser_l_image` then uses as the name of the image. A PDF page is rendered 1240 pixels
// wide; an image keeps its own size.
std::optional<QString> EditeurModele::_en_image(const QString& chemin, const QByteArray& octets) {
    constexpr int LARGEUR = 1240;
    // A page taller than this many widths is refused before anything is rendered.
    constexpr double ELANCEMENT_MAX = 8.0;
    QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/mirevo-fond-XXXXXX"));
    if (!dossier.isValid()) return std::nullopt;
    // The folder must outlive this function: the caller reads the file after `dossier` is
    // destroyed.
    dossier.setAutoRemove(false);
    const QString cible = dossier.filePath(QFileInfo(chemin).completeBaseName() + QStringLiteral(".jpg"));
    QImage image;
    if (import_modele::_extension(QFileInfo(chemin).fileName()) == QLatin1String(".pdf")) {
        auto* document = new QPdfDocument(this);
        document->load(chemin);
        const QSizeF taille = document->pageCount() >= 1 ? document->pagePointSize(0) : QSizeF();
        const double w = std::max(taille.width(), 1.0);
        // A document that failed to load has no page and is refused here too. The comparison is
        // negated so that a height that is not a number fails as well.
        if (document->pageCount() < 1 || !(taille.height() <= ELANCEMENT_MAX * w)) {
            document->deleteLater();
            dire(QStringLiteral("Ce PDF ne s'ouvre pas."), QStringLiteral("erreur"));
            return std::nullopt;
        }
        // Keeps the proportions of the page: 595 by 842 points gives 1240 by 1754 pixels. The
        // bound of 8 widths limits the height to 9920.
        const int hauteur = static_cast<int>(std::floor(LARGEUR * taille.height() / w));
        image = document->render(0, QSize(LARGEUR, std::max(hauteur, 1)));
        document->deleteLater();
    } else {
        image = QImage::fromData(octets);
    }
    if (image.isNull()) {
        dire(QStringLiteral("Cette image ne se lit pas."), QStringLiteral("erreur"));
        return std::nullopt;
    }
    // JPEG stores no transparency, hence the conversion to an opaque format first.
    if (!image.convertToFormat(QImage::Format_RGB32).save(cible, "JPEG", 85)) return std::nullopt;
    return cible;
}

void EditeurModele::exporter() {
    QString propose = valeurs::sans_blancs(nom->text());
    if (propose.isEmpty()) propose = QStringLiteral("modele");
    // A slash would be taken as a folder separator in the proposed path: "6A/6B" becomes "6A-6B".
    propose.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString chemin = modale::fichier_a_enregistrer(this, QStringLiteral("Exporter le modèle"),
                                                         QDir::homePath() + QStringLiteral("/Documents/") + propose +
                                                             QStringLiteral(".json"),
                                                         QStringLiteral("Modèle Mirevo (*.json)"));
    if (chemin.isEmpty()) return;
    // Writes the template as it stands in the editor, changes not yet saved included, together
    // with the document type that an import compares with its own.
    const std::string octets = mise_en_page::exporter(type_document, modele);
    try {
        config::ecrire_a_partager(chemin, QByteArray::fromStdString(octets));
    } catch (const Erreur& e) {
        // Said as the table exports say theirs; the file there, if any, is left whole.
        dire(export_::EcritureImpossible(chemin, e.message()).message(), QStringLiteral("erreur"));
        return;
    }
    dire(QStringLiteral("Exporté : ") + QFileInfo(chemin).fileName(), QStringLiteral("info"));
}

}  // namespace editeur_modele
