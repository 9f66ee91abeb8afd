/*
 * Turns an image file the person picks into the base64 text a form sends. A click on the button
 * runs `choisir`, which asks for a path and hands it to `charger` under a guard that deals with
 * failures. `charger` judges the size and the first bytes before it stores anything. The value and
 * the label change together: a refused file empties one and gives the reason in the other, while a
 * read failure throws before either is touched.
 */
#include "ui/kit/photo.h"

#include "socle/erreurs.h"
#include "stockage/journal.h"
#include "ui/kit/modale.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace photo {

namespace {

const QString AUCUNE = QStringLiteral("aucune");
const QString TROP_LOURD = QStringLiteral("trop lourd (2 Mo au plus)");

// The formats the server takes for a photo, told by their first bytes; nothing is decoded.
bool est_une_image(const QByteArray& octets) {
    static const QByteArray JPEG("\xFF\xD8\xFF", 3);
    static const QByteArray PNG("\x89PNG\r\n\x1A\n", 8);
    return octets.startsWith(JPEG) || octets.startsWith(PNG);
}

}  // namespace

ChampPhoto::ChampPhoto(QWidget* parent)
    : QWidget(parent),
      bouton(new QPushButton(QStringLiteral("Choisir…"), this)),
      etiquette(new QLabel(this)) {
    auto* disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setText(AUCUNE);
    etiquette->setProperty("role", QStringLiteral("discret"));
    disposition->addWidget(bouton);
    disposition->addWidget(etiquette, 1);
    connect(bouton, &QPushButton::clicked, this, &ChampPhoto::choisir);
}

void ChampPhoto::poser_existante(const QString& url) {
    base64.clear();
    // An address ending in "/12/a.jpg" shows "a.jpg"; one without a slash shows whole.
    etiquette->setText(url.isEmpty() ? AUCUNE : url.section(QLatin1Char('/'), -1));
}

void ChampPhoto::choisir() {
    const QString chemin = modale::fichier_a_ouvrir(this, QStringLiteral("Choisir une photo ou un scan"), QString(),
                                                    QStringLiteral("Images (*.jpg *.jpeg *.png)"));
    if (chemin.isEmpty()) return;
    // A file that cannot be read is the window's to tell, in its banner; the slot lets no
    // failure out.
    journal::executer_sous_garde(QStringLiteral("choix d'une photo"), [&] { charger(chemin); });
}

void ChampPhoto::charger(const QString& chemin) {
    const QFileInfo fiche(chemin);
    const QString nom = fiche.fileName();
    if (!fiche.exists()) throw FichierIllisible(QStringLiteral("Le fichier « %1 » est introuvable.").arg(nom));
    // Tested before opening, so an oversized file is not read at all: 2097152 bytes pass, 2097153
    // do not.
    if (fiche.size() > TAILLE_MAX) {
        etiquette->setText(TROP_LOURD);
        base64.clear();
        return;
    }
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        throw FichierIllisible(QStringLiteral("Le fichier « %1 » ne peut pas être lu.").arg(nom));
    }
    // One byte more than the cap tells a file that grew since its size was read.
    const QByteArray octets = fichier.read(TAILLE_MAX + 1);
    // `read` can return a shortened array when it fails, so the error is checked before the bytes
    // are judged; otherwise a truncated image could be kept.
    if (fichier.error() != QFileDevice::NoError) {
        throw FichierIllisible(QStringLiteral("Le fichier « %1 » ne peut pas être lu.").arg(nom));
    }
    if (octets.size() > TAILLE_MAX) {
        etiquette->setText(TROP_LOURD);
        base64.clear();
        return;
    }
    if (!est_une_image(octets)) {
        etiquette->setText(QStringLiteral("« %1 » n'est pas une image JPEG ou PNG.").arg(nom));
        base64.clear();
        return;
    }
    // Base64 is plain ASCII, so Latin-1 loses nothing. The largest file, 2097152 bytes, gives
    // 2796204 characters.
    base64 = QString::fromLatin1(octets.toBase64());
    etiquette->setText(nom);
}

}  // namespace photo
