// The window's session: the end of an online sign-in and the follow-up of the unlock code, the
// refresh token sealed in the keyring, the offline opening by the code, the lock, and the loss of
// the session. It owns the open account's state (`etat_du_compte.h`), which it hands to the
// window and the opening. It keeps no screen of its own: it shows its screens in the window it
// serves, seen as its host (`hote.h`).
#pragma once

#include "api/client.h"
#include "ui/cadre/etat_du_compte.h"
#include "ui/kit/acces.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ui::verrou {
class EcranVerrou;
}

namespace fenetre {

class Hote;

class Session : public QObject {
public:
    explicit Session(Hote& hote);
    ~Session() override;

    // The open account's state, for the session's whole life.
    EtatDuCompte& etat();

    // The session's sealing key (none: rotated tokens are not kept).
    std::optional<QByteArray> cle_scellement() const;
    void poser_cle_scellement(const std::optional<QByteArray>& cle);
    // A rotation or a loss reported late by a thread finds no account, no key and no window.
    void eteindre();
    // The key and the account the rotations check go: nothing running elsewhere may still
    // store a token for the account.
    void oublier_la_cle();
    // A workspace of `identifiant` opens over the window's client: the loss is told anew, the
    // rotations are resealed for that account, the client's callbacks are set.
    void armer(const QString& identifiant);
    // A loss reported while no workspace was shown, told once the workspace is.
    void redire_la_perte();

    // After an online sign-in: the account key, the profile for offline starts, the follow-up of
    // the unlock code (define, renew, harden), then the workspace.
    void sur_connexion(api::client::ClientApi* client, const QString& identifiant);
    // Offline opening and the lock.
    bool peut_ouvrir_sans_reseau();
    void ouvrir_verrou();
    void verrouiller();
    void sur_verrou_epuise(const QString& cle);
    void ouvrir_connexion_forcee(const QString& message = {});
    // The storing of a sealed text in the keyring.
    void ranger_le_scelle(const QString& cle, const QString& scelle);
    // A lost session, told once per workspace.
    void sur_session_perdue();
    // The window's client goes; a new one on the instance's root takes its place. The old one,
    // disarmed, stays alive as long as the window: a hidden workspace may still refer to it.
    void remplacer_le_client();
    void desarmer_le_client();

private:
    // What the resealing of rotated tokens reads on another thread: the sealing key and the
    // open account, under one guard. Shared with the client's callback, so that a rotation
    // reported after the window is gone finds it still there, and empty.
    struct Scellement {
        mutable std::mutex garde;
        std::optional<QByteArray> cle;
        QString compte;
        bool vivante = true;
    };
    static void resceller(Scellement& etat, const api::client::Jetons& jetons, const QString& du_compte);

    void _apres_la_connexion(api::client::ClientApi* client, const QString& identifiant);
    void _apres_le_code(ui::verrou::EcranVerrou* ecran, const QString& cle);
    void _apres_le_durcissement(const QString& cle, const std::optional<QByteArray>& cle_scellement,
                                bool epuise = false);
    // The refresh token, sealed in the keyring. The token text {"r": refresh, "t": type} of the
    // window's client ("" without a refresh token); the resealing of a rotated pair, on whatever
    // thread refreshed it, for the account the client was handed to (`du_compte`): nothing once
    // that account is no longer the open one.
    QString _jeton_courant() const;
    // The banner's sentence when no keyring can keep the sign-in past the session.
    void _dire_sans_trousseau();
    void _garder_les_jetons(const api::client::Jetons& jetons, const QString& du_compte);
    void _sur_verrou_ouvert(const QString& cle, const QString& secret, const std::optional<QByteArray>& cle_scellement);

    // First, so that it goes last: the retired clients and the guard go before the account's stores.
    EtatDuCompte etat_;
    Hote& hote_;
    bool session_armee_ = false;  // the client's loss callback is set (a workspace's session is live)
    std::shared_ptr<Scellement> scellement_ = std::make_shared<Scellement>();
    std::vector<std::unique_ptr<api::client::ClientApi>> clients_retires_;
    bool _session_perdue_dite = false;
    bool _session_a_redemander = false;
    friend struct essai::Acces<Session>;
};

}  // namespace fenetre
