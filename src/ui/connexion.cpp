#include "ui/connexion.h"

#include "config.h"
#include "erreurs.h"
#include "ui/colonne.h"
#include "ui/logo.h"
#include "ui/occupation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui::connexion {

namespace {

QLabel* etiquette(const QString& texte, const QString& nom_objet) {
    auto* label = new QLabel(texte);
    label->setTextFormat(Qt::PlainText);
    if (!nom_objet.isEmpty())
        label->setObjectName(nom_objet);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

EcranConnexion::EcranConnexion(api::client::ClientApi& client_, const QString& nom_etablissement,
                               const std::optional<api::instance::Marque>& marque, QWidget* parent)
    : QWidget(parent), client(client_) {
    QVBoxLayout* colonne = colonne::colonne_centree(this);
    marque_visuelle = logo::logo(marque);
    colonne->addWidget(marque_visuelle, 0, Qt::AlignHCenter);
    colonne->addWidget(etiquette(QStringLiteral("Connexion"), QStringLiteral("TitrePage")));
    const QString nom = !nom_etablissement.isEmpty() ? nom_etablissement : marque ? marque->nom : QString();
    sous_titre = etiquette(nom, QStringLiteral("SousTitre"));
    colonne->addWidget(sous_titre);

    identifiant = new QLineEdit();
    identifiant->setPlaceholderText(QStringLiteral("identifiant ou adresse e-mail"));
    colonne->addWidget(identifiant);
    mot_de_passe = new QLineEdit();
    mot_de_passe->setPlaceholderText(QStringLiteral("mot de passe"));
    mot_de_passe->setEchoMode(QLineEdit::Password);
    colonne->addWidget(mot_de_passe);

    aide_demo = etiquette(QString(), QStringLiteral("SousTitre"));
    aide_demo->hide();
    colonne->addWidget(aide_demo);

    bouton = new QPushButton(QStringLiteral("Se connecter"));
    bouton->setProperty("role", QStringLiteral("principal"));
    colonne->addWidget(bouton);
    bouton_navigateur = new QPushButton(QStringLiteral("Se connecter avec le navigateur"));
    bouton_navigateur->hide();
    colonne->addWidget(bouton_navigateur);

    message = etiquette(QString(), QString());
    message->setProperty("role", QStringLiteral("erreur"));
    colonne->addWidget(message);

    bouton_changer = new QPushButton(QStringLiteral("Changer d'établissement"));
    bouton_changer->setProperty("role", QStringLiteral("discret"));
    colonne->addWidget(bouton_changer);

    connect(mot_de_passe, &QLineEdit::returnPressed, this, &EcranConnexion::entrer);
    connect(bouton, &QPushButton::clicked, this, &EcranConnexion::entrer);
    connect(bouton_changer, &QPushButton::clicked, this, &EcranConnexion::changer);
}

void EcranConnexion::proposer_la_demo() {
    identifiant->setText(config::DEMO_IDENTIFIANT);
    mot_de_passe->setText(config::DEMO_MOT_DE_PASSE);
    aide_demo->setText(QStringLiteral("Compte de démonstration : ") + config::DEMO_IDENTIFIANT + QStringLiteral(" / ") +
                       config::DEMO_MOT_DE_PASSE + QStringLiteral(". Les données sont remises à zéro chaque nuit."));
    aide_demo->show();
}

bool EcranConnexion::navigateur_disponible() {
    // The loopback browser sign-in is not part of this build yet: the password stays the way in.
    return false;
}

void EcranConnexion::proposer_oauth(const Json& oauth2_, const QString& client_id_) {
    oauth2 = oauth2_;
    client_id = client_id_;
    if (!navigateur_disponible())
        return;
    bouton_navigateur->show();
    bouton_navigateur->setProperty("role", QStringLiteral("principal"));
    bouton->setProperty("role", QString());
}

void EcranConnexion::entrer() {
    const QString nom = identifiant->text().trimmed();
    const QString secret = mot_de_passe->text();
    if (nom.isEmpty() || secret.isEmpty()) {
        message->setText(QStringLiteral("Renseignez votre identifiant et votre mot de passe."));
        return;
    }
    if (!bouton->isEnabled())
        return;
    bouton->setEnabled(false);
    message->clear();
    bool reussi = false;
    {
        struct Rallumer {
            EcranConnexion* ecran;
            ~Rallumer() {
                ecran->bouton->setEnabled(true);
                ecran->mot_de_passe->clear();
            }
        } rallumer{this};
        try {
            occupation::occupe(this, QStringLiteral("Connexion…"), true, [&] { client.connecter(nom, secret); });
            reussi = true;
        } catch (const ErreurApi& e) {
            if (e.statut == 401)
                message->setText(QStringLiteral("Identifiant ou mot de passe incorrect."));
            else
                message->setText(e.message().isEmpty() ? QStringLiteral("La connexion a échoué.") : e.message());
        } catch (const HorsLigne&) {
            message->setText(QStringLiteral("Établissement injoignable. La première connexion demande une connexion "
                                            "internet ; les suivantes fonctionneront hors ligne."));
        }
    }
    if (reussi)
        Q_EMIT connecte(&client, nom);
}

}  // namespace ui::connexion
