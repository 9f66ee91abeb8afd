// The document road: a PDF the instance renders (a report card, a receipt, a class's cards...)
// fetched through the API client within its 20 MiB cap, kept on the workstation in the account's
// own documents folder (user-only), shown in the PDF viewer page, and shown again from the kept
// copy when the network is gone. Each copy is named after the request path that gave it, so
// that two documents of one title (a pupil's three report cards, two pupils of one name) never
// share a file; the title only names the viewer and the file the person saves.
#pragma once

#include "ui/kit/modale.h"

#include <QImage>
#include <QString>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;

namespace api::client {
class ClientApi;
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
// instance's message.
QString ouvrir(QWidget* parent, api::client::ClientApi* client, const QString& dossier, const QString& chemin,
               const QString& titre, const QString& compte = {}, const QString& ecole = {});

// The PDF viewer: the pages one under the other at the width of the view, the file's name and the
// page count under the title ("Bulletin.pdf · 1 page"), and the buttons "Enregistrer en image…",
// "Enregistrer sous…", then "Imprimer" (main) and "Fermer".
class ApercuPdf : public modale::Page {
    Q_OBJECT
public:
    static constexpr int LARGEUR_APERCU = 820;
    static constexpr int HAUTEUR_MINIMALE_VUE = 240;
    static constexpr int LARGEUR_IMAGE = 1600;
    // Printing rasterises each page at no more than this resolution.
    static constexpr int DPI_IMPRESSION_MAX = 300;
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

private:
    void enregistrer_sous();
    void enregistrer_image();
    void imprimer();
    // The name proposed in the user's documents folder, with `extension`.
    QString nom_propose(const QString& extension) const;
};

}  // namespace document
