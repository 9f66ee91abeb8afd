// The sign-in screen: identifier and password sent to the instance, the system browser (OAuth
// with PKCE over a loopback return) when the instance serves it, or, on the public
// demonstration instance, its account already written in. The tokens stay in the client the
// window gave; the password is never kept, and the field is emptied after every attempt.
#pragma once

#include "api/client.h"
#include "api/instance.h"
#include "api/oauth.h"
#include "json.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::connexion {

class EcranConnexion : public QWidget {
    Q_OBJECT
public:
    // `client` is the window's, not owned; it must outlive the screen.
    EcranConnexion(api::client::ClientApi& client, const QString& nom_etablissement = {},
                   const std::optional<api::instance::Marque>& marque = std::nullopt, QWidget* parent = nullptr);

    // Writes the demonstration account in the fields and shows its help line.
    void proposer_la_demo();
    // Makes the system browser the main way in; the password fields keep working.
    void proposer_oauth(const Json& oauth2, const QString& client_id);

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

Q_SIGNALS:
    // A sign-in succeeded: the same client as `client`, now holding its tokens, and the
    // identifier with surrounding white space removed.
    void connecte(api::client::ClientApi* client, const QString& identifiant);
    void changer();
};

}  // namespace ui::connexion
