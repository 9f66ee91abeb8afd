#include "ui/kit/vignettes.h"

#include "socle/erreurs.h"
#include "stockage/config.h"
#include "ui/kit/fils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <exception>

namespace vignettes {

namespace {

MIREVO_CATEGORIE(journal_vignettes, "mirevo_bureau.vignettes")

// The folder of `cible`, created with its parents when missing, the folder itself 0700.
void preparer_le_dossier(const QString& cible) {
    const QString dossier = QFileInfo(cible).absolutePath();
    if (!QFileInfo(dossier).isDir()) {
        if (!QDir().mkpath(dossier)) {
            throw Erreur(QStringLiteral("Impossible de créer le dossier des vignettes « %1 ».")
                             .arg(QDir::toNativeSeparators(dossier)));
        }
    }
    config::restreindre(dossier, config::MODE_DOSSIER);
}

// The cache file of `adresse` in the cache folder `dossier`.
QString fichier_de(const QString& dossier, const QString& adresse) {
    return dossier + QLatin1Char('/') + empreinte(adresse) + QStringLiteral(".img");
}

}  // namespace

QPixmap ronde(const QPixmap& pixmap, int cote) {
    QPixmap resultat(cote, cote);
    resultat.fill(Qt::transparent);
    if (pixmap.isNull() || cote <= 0) return resultat;
    const QPixmap echelle = pixmap.scaled(cote, cote, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (echelle.width() - cote) / 2;
    const int y = (echelle.height() - cote) / 2;
    const QPixmap carre = echelle.copy(x, y, cote, cote);
    QPainter peintre(&resultat);
    peintre.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath chemin;
    const qreal rayon = 0.3 * cote;
    chemin.addRoundedRect(QRectF(0, 0, cote, cote), rayon, rayon);
    peintre.setClipPath(chemin);
    peintre.drawPixmap(0, 0, carre);
    peintre.end();
    return resultat;
}

QString empreinte(const QString& adresse) {
    return QString::fromLatin1(QCryptographicHash::hash(adresse.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// ---- The downloader ------------------------------------------------------------------------

Telechargement::Telechargement(const api::client::ClientApi& client, Chemin chemin, const QStringList& adresses)
    : client_(client.copie()),
      chemin_(std::move(chemin)),
      adresses_(adresses) {
    setObjectName(QStringLiteral("vignettes"));
}

bool Telechargement::ajouter(const QStringList& adresses) {
    QMutexLocker garde(&verrou_);
    if (fini_) return false;
    adresses_ += adresses;
    return true;
}

std::optional<QString> Telechargement::suivante() {
    QMutexLocker garde(&verrou_);
    if (adresses_.isEmpty() || isInterruptionRequested()) {
        fini_ = true;
        return std::nullopt;
    }
    return adresses_.takeFirst();
}

QStringList Telechargement::tout_prendre() {
    QMutexLocker garde(&verrou_);
    fini_ = true;
    QStringList reste;
    reste.swap(adresses_);
    return reste;
}

void Telechargement::ecrire(const QString& adresse, const QByteArray& octets) const {
    const QString cible = chemin_(adresse);
    preparer_le_dossier(cible);
    // A temporary file of this writer alone, 0600 from its creation, renamed over the target:
    // two caches fetching the same address each write their own, and a reader sees no file or
    // a whole one.
    config::ecrire_atomique(cible, octets);
}

void Telechargement::executer() {
    // Everything still listed, the current address first, reported failed; the thread ends.
    auto tout_en_echec = [this](const QString& courante) {
        const QStringList reste = tout_prendre();
        Q_EMIT recue(courante, false);
        for (const QString& adresse : reste) Q_EMIT recue(adresse, false);
    };
    while (const std::optional<QString> adresse = suivante()) {
        try {
            const QByteArray octets = client_.telecharger_adresse(*adresse);
            ecrire(*adresse, octets);
            Q_EMIT recue(*adresse, true);
        } catch (const HorsLigne&) {
            // The first silence stops everything: one connection attempt, not one per address.
            tout_en_echec(*adresse);
            break;
        } catch (const ErreurApi&) {
            // That address alone (refused, too large, an error status).
            Q_EMIT recue(*adresse, false);
        } catch (...) {
            // The disk, or anything else: said in the log, every address reported, no crash.
            try {
                journal::erreur(journal_vignettes(), QStringLiteral("Téléchargement des vignettes interrompu."));
            } catch (...) {
            }
            tout_en_echec(*adresse);
            break;
        }
    }
    tout_prendre();
    try {
        client_.fermer();
    } catch (...) {
    }
}

// ---- The cache -----------------------------------------------------------------------------

Vignettes::Vignettes(api::client::ClientApi* client, const QString& dossier, QObject* parent, const QString& compte)
    : QObject(parent),
      client(client),
      dossier(compte.isEmpty() ? dossier + QLatin1Char('/') + SOUS_DOSSIER
                               : dossier + QLatin1Char('/') + SOUS_DOSSIER + QLatin1Char('/') +
                                     config::empreinte_du_compte(compte)) {}

QString Vignettes::chemin(const QString& adresse) const { return fichier_de(dossier, adresse); }

std::optional<QPixmap> Vignettes::vignette(const QString& adresse) const {
    const QString fichier = chemin(adresse);
    if (!QFileInfo::exists(fichier)) return std::nullopt;
    QPixmap image;
    if (!image.load(fichier) || image.isNull()) return std::nullopt;
    return ronde(image, COTE);
}

void Vignettes::demander(const QStringList& adresses) {
    // A cache without a client keeps what is on disk and fetches nothing.
    if (!client) return;
    QStringList nouvelles;
    QSet<QString> vues;
    for (const QString& adresse : adresses) {
        if (adresse.isEmpty() || vues.contains(adresse)) continue;
        vues.insert(adresse);
        if (_en_attente.contains(adresse) || QFileInfo::exists(chemin(adresse))) continue;
        nouvelles << adresse;
    }
    if (nouvelles.isEmpty()) return;
    _en_attente += nouvelles;
    if (_fil && _fil->ajouter(nouvelles)) return;

    const QString racine = dossier;
    // The thread may outlive the cache: it keeps the folder, not the cache.
    auto* fil = new Telechargement(
        *client, [racine](const QString& a) { return fichier_de(racine, a); }, nouvelles);
    fils::garder(fil);
    _fil = fil;
    connect(fil, &Telechargement::recue, this, &Vignettes::_sur_reception, Qt::QueuedConnection);
    fil->start();
}

void Vignettes::_sur_reception(const QString& adresse, bool ok) {
    _en_attente.removeAll(adresse);
    if (!ok) return;
    if (const std::optional<QPixmap> image = vignette(adresse)) Q_EMIT prete(adresse, *image);
}

}  // namespace vignettes
