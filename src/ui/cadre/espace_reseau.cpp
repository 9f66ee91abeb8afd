// The workspace's link state followed both ways. Offline at once when a request of its own
// client gets no answer (or a synchronisation ends without one), or when, online and idle, the
// same light question asked every VEILLE_MS (4 s after the last answer) gets none while the
// workspace's own requests got none either (a loaded instance answering them slowly is there);
// back online by itself when a light probe of the instance's public discovery address, asked on
// a thread of its own with a growing delay (2 s, doubling up to 6 s, started again from the first
// step by the system's reachability signal when the system has one) and waiting for its answer as
// long as an ordinary request does, gets its first answer; the return then
// asks for one synchronisation, which the anti-bounce holds back only RETOUR_APRES_MS after the
// previous start. Each change of state is one log line.
#include "ui/cadre/espace.h"

#include "api/liaison.h"
#include "reseau/joignabilite.h"
#include "stockage/journal.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/sonde.h"
#include "ui/kit/page.h"

#include <QThread>
#include <QTimer>

namespace espace {

namespace {

MIREVO_CATEGORIE(journal_liaison, "mirevo_bureau.synchro")

Minuterie& minuterie_posee() {
    static Minuterie m;
    return m;
}

Minuterie& minuterie_de_veille_posee() {
    static Minuterie m;
    return m;
}

Minuterie minuterie_qt() {
    return
        [](QObject* contexte, int ms, std::function<void()> fin) { QTimer::singleShot(ms, contexte, std::move(fin)); };
}

// Lives as a child of the workspace: while it lives, the client's requests are heard.
class Ecoute : public QObject {
public:
    Ecoute(Espace* espace, const api::client::ClientApi* client) : QObject(espace) {
        // Only the workspace's own client, which is used on the window thread, is heard: the
        // pointer is compared before anything else is touched.
        numero_ =
            api::client::observer_la_liaison([this, client](const api::client::ClientApi* appelant, bool repondu) {
                if (appelant != client) return;
                QMetaObject::invokeMethod(
                    this,
                    [this, repondu] {
                        if (auto* e = qobject_cast<Espace*>(parent())) e->sur_liaison(repondu);
                    },
                    Qt::QueuedConnection);
            });
    }
    ~Ecoute() override { api::client::ne_plus_observer(numero_); }

private:
    int numero_ = 0;
};

}  // namespace

void poser_la_minuterie_de_sonde(Minuterie minuterie) { minuterie_posee() = std::move(minuterie); }

Minuterie minuterie_de_sonde() {
    if (minuterie_posee()) return minuterie_posee();
    return minuterie_qt();
}

void poser_la_minuterie_de_veille(Minuterie minuterie) { minuterie_de_veille_posee() = std::move(minuterie); }

Minuterie minuterie_de_veille() {
    if (minuterie_de_veille_posee()) return minuterie_de_veille_posee();
    return minuterie_qt();
}

void Espace::_armer_la_veille() {
    if (!_etait_en_ligne || !client) return;
    const int generation = ++_generation_veille;
    _minuterie_veille(this, sonde::VEILLE_MS, [this, generation] {
        if (generation == _generation_veille) _veiller();
    });
}

void Espace::_veiller() {
    if (!_etait_en_ligne || !client) return;
    // A question already out, or a synchronisation that will tell the link at its end: later.
    if (chargement::en_cours(_fil_sonde) || chargement::en_cours(fil_synchro)) {
        _armer_la_veille();
        return;
    }
    _reponses_a_la_veille = _reponses_entendues;
    auto* fil = new sonde::FilDeSonde(client->copie());
    chargement::garder(fil);
    connect(fil, &sonde::FilDeSonde::fini, this, &Espace::_sur_veille);
    _fil_sonde = fil;
    fil->start();
}

void Espace::_sur_veille(bool repondu, bool attendu) {
    _fil_sonde.clear();
    if (!_etait_en_ligne) return;
    // The workspace's own requests got answers while the question was out: the instance is
    // there, only slow to answer (loaded), and is not taken as gone.
    if (repondu || _reponses_entendues != _reponses_a_la_veille) {
        _armer_la_veille();
        // The window's own exchanges were quiet while the question was out (a gesture or an
        // import under way is let to finish its writes): what still waits in the queue goes now.
        if (_reponses_entendues == _reponses_a_la_veille) _rejouer_ce_qui_attend();
        return;
    }
    qCWarning(journal_liaison).noquote() << QStringLiteral("L'établissement ne répond plus.");
    // Silent rather than gone: no gesture of the window tries it until the probe hears it.
    if (client) client->entendre_le_silence(attendu);
    _sur_reseau(false, QString());
}

void Espace::_ecouter_la_liaison() {
    if (_liaison_ecoutee) return;
    _liaison_ecoutee = true;
    if (client) new Ecoute(this, client);
    _joignabilite_systeme = joignabilite::ecouter(this, [this] { _sur_joignabilite(); });
}

void Espace::_poser_liaison(bool en_ligne) {
    const bool change = en_ligne != _etait_en_ligne;
    _etait_en_ligne = en_ligne;
    // Known lost, no gesture waits on the network: the request under way ends now, and every
    // later one of the window takes its offline road at once, until the probe hears the instance.
    if (client) {
        client->poser_liaison_perdue(!en_ligne);
        if (!en_ligne && change) {
            client->couper();
            // A synchronisation that waits in vain beside it gives way too: it ends now, offline,
            // and the probe tells the server's return, instead of holding its question to the
            // end of its read time while the window works without it.
            if (auto* synchro = qobject_cast<chargement::Synchronisation*>(fil_synchro.data());
                synchro && client->silence_a_cote())
                synchro->ceder();
        }
    }
    if (en_ligne) {
        ++_generation_sonde;  // a pending probe is dropped
        _delai_sonde_ms = 0;
        if (change) {
            qCInfo(journal_liaison).noquote() << QStringLiteral("Liaison : en ligne.");
            _armer_la_veille();
            if (auto* montre = dynamic_cast<page::PageDuPoste*>(ecran_courant())) montre->apres_le_retour_du_reseau();
        }
        return;
    }
    ++_generation_veille;  // a pending idle question is dropped
    if (!change) return;
    qCWarning(journal_liaison).noquote() << QStringLiteral(
                                                "Liaison : hors ligne ; l'établissement sera sondé dans %1 s.")
                                                .arg(sonde::PREMIER_DELAI_MS / 1000);
    _delai_sonde_ms = sonde::PREMIER_DELAI_MS;
    _armer_la_sonde();
}

void Espace::sur_liaison(bool repondu) {
    if (repondu) ++_reponses_entendues;
    // An answer to the workspace's own request tells the link: the idle question moves back.
    if (repondu && _etait_en_ligne) _armer_la_veille();
    if (repondu == _etait_en_ligne) return;
    _sur_reseau(repondu, QString());
}

void Espace::_armer_la_sonde() {
    if (_etait_en_ligne || !client) return;
    if (_delai_sonde_ms <= 0) _delai_sonde_ms = sonde::PREMIER_DELAI_MS;
    const int generation = ++_generation_sonde;
    _minuterie_sonde(this, _delai_sonde_ms, [this, generation] {
        if (generation == _generation_sonde) _sonder();
    });
}

void Espace::_sonder() {
    if (_etait_en_ligne || !client || chargement::en_cours(_fil_sonde)) return;
    auto* fil = new sonde::FilDeSonde(client->copie(), sonde::DELAI_RETOUR_SECONDES);
    chargement::garder(fil);
    connect(fil, &sonde::FilDeSonde::fini, this, &Espace::_sur_sonde);
    _fil_sonde = fil;
    fil->start();
}

void Espace::_sur_sonde(bool repondu, bool attendu) {
    _fil_sonde.clear();
    if (_etait_en_ligne) return;
    if (repondu) {
        qCInfo(journal_liaison).noquote() << QStringLiteral("L'établissement répond de nouveau.");
        _sur_reseau(true, QString());
        return;
    }
    // Still silent, the window's gestures keep their offline road without a try; refused at once,
    // a try costs nothing and finds a server started again before the next probe.
    if (client) client->entendre_le_silence(attendu);
    _delai_sonde_ms = sonde::delai_suivant(_delai_sonde_ms);
    _armer_la_sonde();
}

void Espace::_sur_joignabilite() {
    if (_etait_en_ligne) return;
    _delai_sonde_ms = sonde::PREMIER_DELAI_MS;
    _armer_la_sonde();
}

}  // namespace espace
