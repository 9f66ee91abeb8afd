#include "ui/kit/chargeur_tuiles.h"

#include "socle/identite.h"
#include "ui/kit/telechargement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QSaveFile>
#include <QtDebug>

#include <algorithm>
#include <map>
#include <mutex>

namespace carte {

namespace {

// The loaders handed over while their thread still ran, waited for at the application's end.
std::mutex garde_des_relaches;
std::vector<_Chargeur*>& relaches() {
    static std::vector<_Chargeur*> liste;
    return liste;
}

void attendre_les_relaches() {
    std::vector<_Chargeur*> restants;
    {
        std::lock_guard verrou(garde_des_relaches);
        restants.swap(relaches());
    }
    for (_Chargeur* c : restants) {
        c->wait();
        delete c;
    }
}

// The body is a picture: a captive portal's page or a cut answer is none.
bool est_une_image(const QByteArray& corps) {
    QImage image;
    return image.loadFromData(corps) && !image.isNull();
}

}  // namespace

QByteArray agent_des_tuiles() {
    return (identite::PLATEFORME + QStringLiteral("-mirevo/") + identite::VERSION).toUtf8();
}

_Chargeur::_Chargeur(QString dossier_, std::vector<Fond> fonds)
    : dossier(std::move(dossier_)),
      fonds_(std::move(fonds)) {}

_Chargeur::~_Chargeur() {
    // Its owner hands a running loader to `liberer`; as a last guard, a running thread is
    // stopped and waited for rather than destroyed.
    if (isRunning()) {
        {
            QMutexLocker verrou(&garde_);
            _file.clear();
        }
        _arret = true;
        wait();
    }
}

void _Chargeur::demander(const CleTuile& cle) {
    QMutexLocker verrou(&garde_);
    _file.push_back(cle);
}

void _Chargeur::arreter() {
    {
        QMutexLocker verrou(&garde_);
        _file.clear();
    }
    _arret = true;
    if (isRunning()) wait(ATTENTE_ARRET_MS);
}

void _Chargeur::liberer(_Chargeur* chargeur) {
    if (!chargeur) return;
    if (chargeur->isFinished() || !chargeur->isRunning()) {
        chargeur->wait();
        delete chargeur;
        return;
    }
    static std::once_flag inscrit;
    std::call_once(inscrit, [] { qAddPostRoutine(&attendre_les_relaches); });
    {
        std::lock_guard verrou(garde_des_relaches);
        relaches().push_back(chargeur);
    }
    // Deleted on the window thread once finished, unless the application's end took it first.
    QObject::connect(
        chargeur, &QThread::finished, QCoreApplication::instance(),
        [chargeur] {
            {
                std::lock_guard verrou(garde_des_relaches);
                auto& liste = relaches();
                const auto ici = std::find(liste.begin(), liste.end(), chargeur);
                // Gone already (its address perhaps taken since by a loader still running).
                if (ici == liste.end() || !chargeur->isFinished()) return;
                liste.erase(ici);
            }
            chargeur->wait();
            delete chargeur;
        },
        Qt::QueuedConnection);
    // It may have finished before the connection was made.
    if (chargeur->isFinished()) {
        std::lock_guard verrou(garde_des_relaches);
        auto& liste = relaches();
        const auto ici = std::find(liste.begin(), liste.end(), chargeur);
        if (ici != liste.end()) {
            liste.erase(ici);
            chargeur->wait();
            delete chargeur;
        }
    }
}

bool _Chargeur::prendre(CleTuile& cle) {
    QMutexLocker verrou(&garde_);
    if (_file.empty() || _arret) return false;
    cle = std::move(_file.back());
    _file.pop_back();
    return true;
}

void _Chargeur::run() {
    telechargement::Reglages reglages;
    reglages.delai = DELAI_SECONDES;
    reglages.https_seulement = true;
    reglages.agent = agent_des_tuiles();
    reglages.decodages = false;
    reglages.plafond = api::client::PLAFOND_IMAGE;
    std::map<QString, Fond> par_code;
    for (const Fond& f : fonds_) par_code.emplace(f.code, f);
    telechargement::Session client(reglages);
    CleTuile cle;
    while (prendre(cle)) {
        const auto fond = par_code.find(cle.code);
        if (fond == par_code.end()) {
            qWarning().noquote() << "Chargeur de tuiles : fond inconnu" << cle.code;
            return;
        }
        const QString chemin = chemin_tuile(dossier, fond->second, cle.z, cle.x, cle.y);
        if (QFileInfo::exists(chemin)) {
            Q_EMIT recue(cle.code, cle.z, cle.x, cle.y, true);
            continue;
        }
        const telechargement::Issue issue = client.obtenir(adresse_tuile(fond->second, cle.z, cle.x, cle.y).toUtf8());
        if (issue.echec == telechargement::Echec::injoignable) {
            {
                QMutexLocker verrou(&garde_);
                _file.clear();
            }
            Q_EMIT hors_ligne();
            return;
        }
        if (issue.echec != telechargement::Echec::aucun || issue.statut != 200 || !est_une_image(issue.corps)) {
            Q_EMIT recue(cle.code, cle.z, cle.x, cle.y, false);
            continue;
        }
        // Through a temporary file renamed into place: a file on disk is always a whole tile.
        QSaveFile fichier(chemin);
        if (!QDir().mkpath(QFileInfo(chemin).absolutePath()) || !fichier.open(QIODevice::WriteOnly) ||
            fichier.write(issue.corps) != issue.corps.size() || !fichier.commit()) {
            qWarning().noquote() << "Chargeur de tuiles : écriture impossible de" << chemin;
            return;
        }
        Q_EMIT recue(cle.code, cle.z, cle.x, cle.y, true);
    }
}

}  // namespace carte
