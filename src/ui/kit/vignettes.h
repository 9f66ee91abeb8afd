// Thumbnails of pupils' photos and schools' logos in tables and record windows. Images are
// fetched on a thread of their own, one address after another, never on the window thread; every
// image received is kept on disk under a fingerprint of its address, in a folder of the account,
// so that it is there the next time, without network. A missing image leaves nothing behind.
#pragma once

#include "api/client.h"
#include "stockage/journal.h"
#include "ui/kit/acces.h"

#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vignettes {

// Side of a thumbnail, in pixels.
inline constexpr int COTE = 26;
// The thumbnail folder under the data folder.
inline const QString SOUS_DOSSIER = QStringLiteral("images");

// The thumbnail shape: the picture scaled to cover `cote` × `cote` (the shorter side becomes
// `cote`), its centred square kept, clipped to a square with rounded corners (radius 0.3 ×
// `cote`), transparent outside them.
QPixmap ronde(const QPixmap& pixmap, int cote = COTE);

// The 40 lower-case hexadecimal digits of SHA-1(UTF-8 of the address): its file's name, ".img"
// apart. The address is taken exactly as given.
QString empreinte(const QString& adresse);

class Vignettes;

// The downloader of one cache: fetches its list first in first out, writes each image whole into
// the cache (through a temporary file of its own, 0600, renamed into place) and reports each
// address once, fetched or failed. No failure leaves the thread: with no answer at all, or a
// failure of the disk or of anything unexpected, the current address and all those still listed
// are reported failed and the thread ends. Created without parent and kept by fils::garder.
class Telechargement : public journal::FilSurveille {
    Q_OBJECT
public:
    // Address to file path.
    using Chemin = std::function<QString(const QString&)>;

    // Makes its own copy of the cache's client (on the calling thread).
    Telechargement(const api::client::ClientApi& client, Chemin chemin, const QStringList& adresses);

    // Hands more addresses to the running list; false once the thread has taken its last address
    // or stopped (the caller then starts a new downloader). Any thread.
    bool ajouter(const QStringList& adresses);

Q_SIGNALS:
    // One address dealt with: the file is in place (`ok`) or not.
    void recue(const QString& adresse, bool ok);

protected:
    void executer() override;

private:
    // The next address, or none (the list is empty or a stop was asked; the thread then accepts
    // nothing more).
    std::optional<QString> suivante();
    // Marks the thread finished and takes what is still listed.
    QStringList tout_prendre();
    void ecrire(const QString& adresse, const QByteArray& octets) const;

    api::client::ClientApi client_;
    Chemin chemin_;
    QStringList adresses_;
    QMutex verrou_;
    bool fini_ = false;
};

// The thumbnail cache of one screen or window, over the disk folder shared by every cache of the
// same account.
class Vignettes : public QObject {
    Q_OBJECT
    friend struct essai::Acces<Vignettes>;

public:
    // `dossier`: the per-user data folder; `compte`: the account key ("instance|identifiant").
    // With a key, the thumbnails lie under "images/<account fingerprint>", otherwise directly in
    // "images". Creates nothing on disk. `client` must outlive the cache.
    Vignettes(api::client::ClientApi* client, const QString& dossier, QObject* parent = nullptr,
              const QString& compte = {});

    // The cache file of an address, whether or not it exists.
    QString chemin(const QString& adresse) const;
    // The thumbnail from disk, at once: none when the file is missing or is not an image. Never
    // starts a download.
    std::optional<QPixmap> vignette(const QString& adresse) const;
    // Fetches on the downloader what is missing (each non-empty address once, in the order of its
    // first occurrence, neither on disk nor already pending); `prete` follows each arrival.
    // Returns at once.
    void demander(const QStringList& adresses);

    api::client::ClientApi* client;
    const QString dossier;

Q_SIGNALS:
    void prete(const QString& adresse, const QPixmap& vignette);

private:
    void _sur_reception(const QString& adresse, bool ok);

    // The last downloader started (reads as absent once it is deleted).
    QPointer<Telechargement> _fil;
    // Addresses handed to a downloader and not yet reported, in the order asked.
    QStringList _en_attente;
};

}  // namespace vignettes
