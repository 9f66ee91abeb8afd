/*
 * Asks for the school's address, checks that an instance answers there and announces it by the
 * `rattache` signal. Return in the field and the main button both lead to `verifier`; the demo
 * button fills the field first, then takes the same path. The signal is emitted only once a mark
 * has been read, and a caught failure leaves its text under the main button.
 */
#include "ui/cadre/rattachement.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "stockage/config.h"
#include "ui/kit/colonne.h"
#include "ui/kit/logo.h"
#include "ui/kit/role.h"
#include "ui/kit/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace ui::rattachement {

namespace {

const QString EXEMPLE = QStringLiteral("lycee-moderne");

// What « Essayer la démo » types: the demonstration instance's short name, or the address that
// MIREVO_DEMO_ADRESSE names (outils/demarrer.sh sets it to the demo instance it starts).
QString adresse_de_la_demo() {
    // A variable holding only spaces counts as unset and gives the short name.
    const QString posee = qEnvironmentVariable("MIREVO_DEMO_ADRESSE").trimmed();
    return posee.isEmpty() ? config::DEMO_NOM : posee;
}

}  // namespace

api::instance::Marque marque_vide() { return api::instance::Marque{}; }

EcranRattachement::EcranRattachement(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* colonne = colonne::colonne_centree(this);
    marque_visuelle = logo::logo(std::nullopt, theme::Theme::actuel().est_sombre());
    colonne->addWidget(marque_visuelle, 0, Qt::AlignHCenter);

    auto* titre = new QLabel(QStringLiteral("Votre établissement"));
    titre->setObjectName(QStringLiteral("TitrePage"));
    titre->setAlignment(Qt::AlignCenter);
    colonne->addWidget(titre);

    auto* aide =
        new QLabel(QStringLiteral("Le nom ou l'adresse que votre direction vous a communiqués.\nExemple : ") + EXEMPLE +
                   QStringLiteral(", ou ") + EXEMPLE + QLatin1Char('.') + config::DOMAINE_DES_ECOLES);
    aide->setTextFormat(Qt::PlainText);
    aide->setObjectName(QStringLiteral("SousTitre"));
    aide->setAlignment(Qt::AlignCenter);
    aide->setWordWrap(true);
    colonne->addWidget(aide);

    champ = new QLineEdit();
    champ->setPlaceholderText(QStringLiteral("nom ou adresse de votre établissement"));
    colonne->addWidget(champ);

    bouton = new QPushButton(QStringLiteral("Continuer"));
    role::poser(bouton, role::PRINCIPAL);
    colonne->addWidget(bouton);

    message = new QLabel();
    // The message may come from an exception's text; as plain text, markup in it is displayed and
    // not interpreted.
    message->setTextFormat(Qt::PlainText);
    message->setProperty("role", QStringLiteral("erreur"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    colonne->addWidget(message);

    bouton_demo = new QPushButton(QStringLiteral("Essayer la démo"));
    bouton_demo->setProperty("role", QStringLiteral("discret"));
    colonne->addWidget(bouton_demo);
    // Outside a dialog a button answers Space alone: Return and Enter press the one that has the
    // keyboard too.
    for (QPushButton* b : {bouton, bouton_demo}) b->setAutoDefault(true);

    connect(champ, &QLineEdit::returnPressed, this, &EcranRattachement::verifier);
    connect(bouton, &QPushButton::clicked, this, &EcranRattachement::verifier);
    connect(bouton_demo, &QPushButton::clicked, this, &EcranRattachement::essayer_la_demo);
}

void EcranRattachement::verifier() {
    // Nothing usable in the field ends here, before a client is created.
    const QString url = config::normaliser_domaine(champ->text());
    if (url.isEmpty()) {
        message->setText(QStringLiteral("Saisissez l'adresse de votre établissement."));
        return;
    }
    if (!bouton->isEnabled()) return;  // a check is already running (Enter pressed again under the wait)
    bouton->setEnabled(false);
    message->clear();
    // Declared outside the block so that it outlives the client and can be read after the cleanup.
    std::optional<api::instance::Marque> lue;
    {
        // An address ending in "/" would otherwise give "//api/v1". The signal carries `url`, not
        // this shortened form.
        QString racine = url;
        while (racine.endsWith(QLatin1Char('/'))) racine.chop(1);
        api::client::ClientApi client(racine + QStringLiteral("/api/v1"));
        // Its destructor closes the client and enables the button again however the block is left,
        // even by an exception not caught below. It is declared after `client`, so it is destroyed
        // first and still finds it alive.
        struct Rallumer {
            QPushButton* bouton;
            api::client::ClientApi& client;
            ~Rallumer() {
                client.fermer();
                bouton->setEnabled(true);
            }
        } rallumer{bouton, client};
        // Both handlers leave `lue` empty, so no signal follows them.
        try {
            lue = api::instance::resoudre_marque(client);
        } catch (const api::instance::PasUneInstance& e) {
            message->setText(e.message());
        } catch (const HorsLigne&) {
            message->setText(QStringLiteral("Adresse injoignable. Vérifiez l'orthographe et votre connexion."));
        }
    }
    // Emitted after the block: the client is closed and the button enabled before a slot runs, so
    // the cleanup does not depend on what the slot does with this screen.
    if (lue) Q_EMIT rattache(url, *lue);
}

void EcranRattachement::essayer_la_demo() {
    // `verifier` reads the address back from the field, where it stays visible to the user.
    champ->setText(adresse_de_la_demo());
    verifier();
}

}  // namespace ui::rattachement
