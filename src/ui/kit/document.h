// The document road: a PDF the instance renders (a report card, a receipt, a class's cards...)
// fetched through the API client within its 20 MiB cap, kept on the workstation in the account's
// own documents folder (user-only), shown in the PDF viewer page, and shown again from the kept
// copy when the network is gone. Each copy is named after the request path that gave it, so
// that two documents of one title (a pupil's three report cards, two pupils of one name) never
// share a file; the title only names the viewer and the file the person saves.
#pragma once

#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/modale.h"

#include <QImage>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;

namespace api::client {
class ClientApi;
}
namespace miroir {
class Miroir;
}
namespace vignettes {
class Vignettes;
}

namespace document {

// What is said when a document was never fetched and the network is gone.
inline const QString HORS_LIGNE =
    QStringLiteral("Ce document demande le réseau la première fois ; il n'est pas encore sur ce poste.");
inline const QString PREFIXE_REPONSE = QStringLiteral("L'établissement a répondu : ");

// A file name any system accepts: every run of characters other than letters, digits, "_", "-",
// "." and spaces removed (accented letters stay), the ends trimmed, spaces turned into hyphens,
// runs of hyphens made one, "document" when nothing is left, and ".pdf" appended.
QString nom_de_fichier(const QString& texte);

// The folder "documents" under `dossier`, then the account's fingerprint when `compte` is given.
QString dossier_des_documents(const QString& dossier, const QString& compte = {});

// Creates the folder and each missing parent, user-only (0700); an existing folder is no error.
// Throws FichierIllisible when it cannot be made.
void creer_le_dossier(const QString& dossier);

// The file name of the kept copy of a request path (query included): the same path, the same
// copy; two paths, two copies. A document whose content depends on the school viewed (the
// timetable of "everybody") is also keyed by that school, so that another school's copy of the
// same path is never shown.
QString nom_de_la_copie(const QString& chemin, const QString& ecole = {});

// What is said when the answer is not a PDF (a proxy's page, a truncated body): it is neither
// kept nor shown, and an earlier good copy stays.
inline const QString PAS_UN_PDF = QStringLiteral("L'établissement a répondu : le document reçu n'est pas un PDF.");

// The kept copy of `chemin`: downloaded now and written there (folder 0700, file 0600), or, on
// HorsLigne, the copy an earlier opening kept. HorsLigne passes when there is none; ErreurApi
// (a refusal, an answer over the cap) passes as it is; an answer that is no PDF raises Erreur
// with PAS_UN_PDF.
QString obtenir(api::client::ClientApi& client, const QString& dossier, const QString& chemin,
                const QString& compte = {}, const QString& ecole = {});

// Obtains the document at `chemin` and shows it in a viewer titled `titre` (a page of the
// workspace that holds `parent`, else a window of its own), deleted when closed. Returns the
// empty text when it is shown, else the sentence to say: HORS_LIGNE, or PREFIXE_REPONSE and the
// instance's message. With the caller's mirror, a receipt or a pupil card of a row it holds is
// drawn on the workstation when the instance cannot give it: a row created here and not yet
// accepted (`_local`) at once without asking; a card on any failure to obtain it; a receipt
// when the network is gone and nothing was kept, or when the instance does not know it (404).
// The card's photo and logo come from `vignettes`, the thumbnails already on disk.
QString ouvrir(QWidget* parent, api::client::ClientApi* client, const QString& dossier, const QString& chemin,
               const QString& titre, const QString& compte = {}, const QString& ecole = {},
               miroir::Miroir* miroir = nullptr, vignettes::Vignettes* vignettes = nullptr);

// The payment row whose receipt `chemin` ("/ressources/encaissements/<id>/pdf/", the identifier
// percent-encoded, nothing after) asks for, read from `miroir` (null when the path is no receipt
// path, there is no mirror or it lacks the row), with the mirror.
std::pair<Json, miroir::Miroir*> _ligne_du_recu(miroir::Miroir* miroir, const QString& chemin);
// The pupil row whose card "/ressources/eleves/<id>/pdf/" asks for; null otherwise.
Json _carte_du_miroir(miroir::Miroir* miroir, const QString& chemin);

// --- The receipt drawn on the workstation ---

// What a receipt says, read from its payment row and completed from the mirror.
struct ContenuRecu {
    QString numero, ecole, coordonnees, annee, eleve, matricule, classe, date, objet, mode, montant, lettres,
        observation;
    bool annule = false;  // the payment was cancelled or refunded
    bool local = false;   // the payment was taken on this workstation and waits in the queue
};

// The note the footer of a receipt taken offline ends with.
inline const QString NOTE_HORS_LIGNE =
    QStringLiteral(" · Émis sur ce poste, hors ligne : il part à l'établissement au retour du réseau.");

// The content of the receipt of payment row `ligne`; without a mirror every linked row is empty.
ContenuRecu contenu_du_recu(const Json& ligne, miroir::Miroir* miroir);
// The receipt as one page of rich text, black on white, every value escaped.
QString html_du_recu(const ContenuRecu& c);
// Draws the receipt of `ligne` on one A5-landscape page into the account's documents folder as
// "Reçu-<number>-poste.pdf" (written whole: a temporary file renamed into place, 0600) and
// returns its path. Throws Erreur when the PDF cannot be drawn or written; a file there before
// stays whole then.
QString recu_local(const Json& ligne, miroir::Miroir* miroir, const QString& dossier, const QString& compte = {});

// --- The pupil card drawn on the workstation ---

// The pupil's photo and the logo of the school of the pupil's class, from the thumbnails already
// on disk only (nothing is downloaded); an image absent or unreadable is left out. Empty without
// mirror or thumbnail cache.
QMap<QString, QImage> _images_de_la_carte(vignettes::Vignettes* vignettes, miroir::Miroir* miroir, const Json& eleve);
// Draws the pupil's card, on the school's active card template or else the shipped one, into the
// account's documents folder as "Carte-<matricule>-poste.pdf" (written whole, 0600) and returns
// its path. Throws what drawing or writing throws; a file there before stays whole then.
QString carte_locale(const Json& eleve, miroir::Miroir& miroir, const QString& dossier, const QString& compte = {},
                     const QMap<QString, QImage>& images = {});

// The PDF viewer: the pages one under the other at the width of the view, the document's own name
// (the file a save proposes, made from the title) and the page count under the title
// ("Bulletin.pdf · 1 page"); above the view, zoom out and in, fit to the width, the previous and
// next page and where the view stands ("Page 3 sur 24"), by keyboard too (Ctrl+- and Ctrl++,
// Ctrl+0, Page up and Page down); and the buttons "Enregistrer en image…", "Enregistrer sous…",
// then "Imprimer" (main) and "Fermer".
class ApercuPdf : public modale::Page {
    Q_OBJECT
public:
    static constexpr int LARGEUR_APERCU = 820;
    static constexpr int HAUTEUR_MINIMALE_VUE = 240;
    static constexpr int LARGEUR_IMAGE = 1600;
    // Printing rasterises each page at no more than this resolution.
    static constexpr int DPI_IMPRESSION_MAX = 300;
    // Each zoom step multiplies or divides the scale by this, within these bounds.
    static constexpr double PAS_DE_ZOOM = 1.25;
    static constexpr double ZOOM_MIN = 0.25;
    static constexpr double ZOOM_MAX = 4.0;
    ApercuPdf(const QString& fichier, const QString& titre, QWidget* parent = nullptr);

    // The number of pages read (0 when the file is not a readable PDF).
    int pages() const;

    // Page `page` (from 0) rendered `largeur` pixels wide at its own proportions (a page reported
    // 0 points wide counts as 1 point wide); a null image when there is no such page.
    QImage image_de_la_page(int page, int largeur = LARGEUR_IMAGE);

    // Draws every page on the printer, one page per sheet, each fitted in the sheet's printable
    // area with its proportions, centred, rasterised at no more than DPI_IMPRESSION_MAX. False
    // when the printer does not open.
    bool dessiner(QPrinter& imprimante);

    const QString fichier;
    QPdfDocument* pdf;
    QPdfView* vue;
    QPushButton* bouton_image;
    QPushButton* bouton_enregistrer;
    QPushButton* bouton_imprimer;
    QPushButton* bouton_fermer;
    QPushButton* bouton_zoom_moins;
    QPushButton* bouton_zoom_plus;
    QPushButton* bouton_ajuster;
    QPushButton* bouton_page_precedente;
    QPushButton* bouton_page_suivante;
    QLabel* position;  // "Page 3 sur 24"

    // The page the view stands on (from 0) and the scale it draws at (1: a point is a point).
    int page_courante() const;
    double zoom() const;

private:
    friend struct essai::Acces<ApercuPdf>;
    void _zoomer(double facteur);
    void _ajuster();
    void _aller(int page);
    void _dire_la_position();
    int page_ = 0;          // the page the view stands on, from 0
    bool en_saut_ = false;  // a jump asked here is under way
    void enregistrer_sous();
    void enregistrer_image();
    void imprimer();
    // The name proposed in the user's documents folder, with `extension`.
    QString nom_propose(const QString& extension) const;
};

}  // namespace document
