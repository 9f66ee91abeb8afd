// The sign-in screen: identifier and password sent to the instance, the system browser (OAuth
// with PKCE over a loopback return) when the instance serves it, or, on the public
// demonstration instance, its account already written in. The tokens stay in the client the
// window gave; the password is never kept, and the field is emptied after every attempt.
#pragma once

#include "api/client.h"
#include "api/instance.h"
#include "api/oauth.h"
#include "socle/json.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::connexion {

// The port on which the README's run command serves the demo instance on this computer.
inline constexpr int PORT_DEMO_LOCALE = 8765;
// Whether `url` is that local demo instance (a loopback host, that port).
bool est_demo_locale(const QString& url);

class EcranConnexion : public QWidget {
    Q_OBJECT
public:
    // `client` is the window's, not owned; it must outlive the screen.
    EcranConnexion(api::client::ClientApi& client, const QString& nom_etablissement = {},
                   const std::optional<api::instance::Marque>& marque = std::nullopt, QWidget* parent = nullptr);

    // Writes the demonstration account in the fields and shows its help line: the public
    // demonstration's, or the one an instance declares (or the local demo instance's).
    void proposer_la_demo();
    void proposer_la_demo(const QString& identifiant_demo, const QString& mot_de_passe_demo);
    // Makes the system browser the main way in; the password fields keep working.
    void proposer_oauth(const Json& oauth2, const QString& client_id);

    // How many writes wait on this workstation for the sign-in to be sent (none: the line is
    // hidden): "1 écriture attend sur ce poste : elle partira après la connexion.".
    void dire_les_attentes(int n);
    static QString phrase_des_attentes(int n);

    // The password sign-in.
    void entrer();
    // The browser sign-in: the instance's page opens in the browser while the window waits,
    // under its veil, for the loopback return (at most `attente` seconds). The veil's "Annuler",
    // Escape, or closing the window ends the wait at once.
    void entrer_par_le_navigateur();

    // What opens the authorization address (the system browser; tests play the person), and
    // how long the browser is waited for.
    api::oauth::Ouvreur ouvreur = api::oauth::ouvrir_navigateur;
    double attente = api::oauth::ATTENTE_SECONDES;
    // The sentence of the wait, on the veil and in `message`.
    static inline const QString ATTENTE_NAVIGATEUR = QStringLiteral("Terminez la connexion dans votre navigateur…");
    // When no browser opens: said at once on the veil, and the address to copy beside it.
    static inline const QString SANS_NAVIGATEUR =
        QStringLiteral("Aucun navigateur ne s'ouvre : copiez l'adresse dans un navigateur de ce poste");
    static inline const QString SANS_NAVIGATEUR_MESSAGE = QStringLiteral(
        "Aucun navigateur n'a pu être ouvert sur ce poste. Ouvrez l'adresse ci-dessous dans un navigateur de ce "
        "poste pour vous connecter.");
    // The sentence of a password attempt without answer; the window may give a truer one (a
    // local copy to download again) in `phrase_hors_ligne`.
    static inline const QString INJOIGNABLE = QStringLiteral(
        "Établissement injoignable. La première connexion demande une connexion internet ; les suivantes "
        "fonctionneront hors ligne.");
    QString phrase_hors_ligne;
    // The authorization address offered to copy when no browser opened; empty otherwise.
    QString adresse_a_copier;

    api::client::ClientApi& client;
    QLabel* marque_visuelle;
    QLabel* sous_titre;
    QLineEdit* identifiant;
    QLineEdit* mot_de_passe;
    QPushButton* bouton;
    QPushButton* bouton_navigateur;
    Json oauth2 = Json::object();
    QString client_id;
    QLabel* aide_demo;
    QPushButton* bouton_changer;
    QLabel* message;
    QLabel* attentes;
    // The authorization address when no browser opened: read-only, to select and copy; hidden
    // otherwise.
    QLineEdit* adresse_navigateur;

Q_SIGNALS:
    // A sign-in succeeded: the same client as `client`, now holding its tokens, and the
    // identifier with surrounding white space removed.
    void connecte(api::client::ClientApi* client, const QString& identifiant);
    void changer();
};

}  // namespace ui::connexion
