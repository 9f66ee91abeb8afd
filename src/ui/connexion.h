// The sign-in screen: identifier and password sent to the instance, or, on the public
// demonstration instance, its account already written in. The tokens stay in the client the
// window gave; the password is never kept, and the field is emptied after every attempt.
#pragma once

#include "api/client.h"
#include "api/instance.h"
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
    // Makes the system browser the main way in. The button stays hidden while this build has no
    // browser sign-in (`navigateur_disponible()`).
    void proposer_oauth(const Json& oauth2, const QString& client_id);
    static bool navigateur_disponible();

    // The password sign-in.
    void entrer();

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
