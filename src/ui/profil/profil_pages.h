// The account pages: changing one's password and one's contact details. Both go to the server
// and to the server only, never through the write queue (a password must never be written to
// disk): without network the page says so and sends nothing; a refusal becomes one sentence in
// the page's banner and the page stays open, so that the user corrects and sends again.
#pragma once

#include "ui/kit/modale.h"

#include "socle/json.h"

#include <QString>

#include <optional>

class ErreurApi;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace api::client {
class ClientApi;
}

namespace ui::profil {

inline const QString PAS_DE_RESEAU_COMPTE = QStringLiteral(
    "Pas de réseau : rien n'a été envoyé. Cette modification se fait en ligne, jamais depuis la file du poste.");
inline const QString REFUS_SANS_MOTIF = QStringLiteral("Le serveur a refusé.");

// The server's refusal in one sentence: the messages of the body's fields in the body's order
// (a list gives each of its items, a text itself, anything else nothing), joined by spaces; else
// the error's own message; else REFUS_SANS_MOTIF.
QString _erreurs(const ErreurApi& erreur);

// A small entry page of labelled fields, "Annuler" and "Enregistrer" at its foot.
class PageDuCompte : public modale::Page {
    Q_OBJECT
public:
    static constexpr int LARGEUR_PAGE = 520;

    PageDuCompte(const QString& titre, const QString& sous_titre, api::client::ClientApi* client,
                 QWidget* parent = nullptr);

    // A new row under the others: the label (muted) and a single-line entry holding `valeur`,
    // masked when `secret`.
    QLineEdit* champ(const QString& libelle, bool secret = false, const QString& valeur = QString());
    // POSTs `corps` to `chemin` on the server alone. The answer (null for an answer without
    // content) after any success; none after saying in the banner why nothing was done.
    std::optional<Json> envoyer(const QString& chemin, const Json& corps);
    virtual void enregistrer() = 0;

    api::client::ClientApi* client;
    QGridLayout* grille;
    QPushButton* bouton_annuler;
    QPushButton* bouton_enregistrer;
};

class PageMotDePasse : public PageDuCompte {
    Q_OBJECT
public:
    explicit PageMotDePasse(api::client::ClientApi* client, QWidget* parent = nullptr);
    void enregistrer() override;

    QLineEdit* ancien;
    QLineEdit* nouveau;
    QLineEdit* confirmation;
};

class PageCoordonnees : public PageDuCompte {
    Q_OBJECT
public:
    PageCoordonnees(api::client::ClientApi* client, const QString& telephone = QString(),
                    const QString& email = QString(), QWidget* parent = nullptr);
    void enregistrer() override;

    QLineEdit* telephone;
    QLineEdit* email;
};

}  // namespace ui::profil
