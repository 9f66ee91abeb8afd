/*
 * Signs a person in either with a password or through the system browser, from one column of
 * widgets. Both ways work on the same client and, when they succeed, emit `connecte` with a name;
 * the failures handled here become a sentence in `message`. The long calls run inside
 * `occupation::occupe`, while small local guards relight the buttons on the way out. The browser
 * wait also processes events, so the code after it checks that the screen still exists.
 */
#include "ui/connexion.h"

#include "api/instance.h"
#include "config.h"
#include "erreurs.h"
#include "valeurs.h"
#include "ui/colonne.h"
#include "ui/logo.h"
#include "ui/occupation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ui::connexion {

namespace {

// Plain text format matters because some texts come from the instance: a name holding `<b>` is
// shown as typed instead of being read as markup. The label has no parent until a layout adopts
// it.
QLabel* etiquette(const QString& texte, const QString& nom_objet) {
    auto* label = new QLabel(texte);
    label->setTextFormat(Qt::PlainText);
    if (!nom_objet.isEmpty())
        label->setObjectName(nom_objet);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// During the wait for the browser, installed over the busy scope's own filter (so it sees every
// event first): a press of the veil's "Annuler", Escape, or a close of a window cancels the wait.
// It lets every event go on to the busy scope, which eats the input and puts the close off
// until the wait has ended.
class GuetDAnnulation : public QObject {
public:
    // Qt calls the application filter installed last before the others, so this object has to be
    // built once the busy scope has installed its own. Built earlier, it would hear only what that
    // filter lets through.
    GuetDAnnulation(api::oauth::Annulation& annulation, QPushButton* bouton)
        : annulation_(annulation), bouton_(bouton) {
        qApp->installEventFilter(this);
    }
    ~GuetDAnnulation() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        switch (evenement->type()) {
        case QEvent::MouseButtonRelease:
            // An application filter also sees events of objects that are not widgets, so the type
            // is tested before the cast. The ancestor test accepts a release delivered to a child
            // of the button, and the QPointer turns null if the button is deleted first.
            if (bouton_ && objet->isWidgetType() &&
                (objet == bouton_ || bouton_->isAncestorOf(static_cast<QWidget*>(objet))))
                annulation_.annuler();
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape)
                annulation_.annuler();
            break;
        case QEvent::Close:
            // Only a top-level window counts here; closing a widget inside one leaves the wait
            // running.
            if (objet->isWidgetType() && static_cast<QWidget*>(objet)->isWindow())
                annulation_.annuler();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Held by reference, so the Annulation has to outlive this filter.
    api::oauth::Annulation& annulation_;
    QPointer<QPushButton> bouton_;
};

// The veil's "Annuler", under its plate; nullptr when no veil is up (a window not shown).
QPushButton* bouton_d_annulation(api::oauth::Annulation& annulation) {
    occupation::Voile* voile = occupation::voile_courant();
    // Without a button the wait can still be cancelled: the filter accepts a null one and goes on
    // hearing Escape and the close of a window.
    if (!voile)
        return nullptr;
    auto* bouton = new QPushButton(QStringLiteral("Annuler"), voile);
    bouton->setObjectName(QStringLiteral("AnnulerAttente"));
    bouton->adjustSize();
    const QRectF plaque = voile->plaque();
    // Centred under the plate with a gap of 12 pixels: for a plate centred on x = 400 and a button
    // 100 wide, the left edge falls at 350.
    bouton->move(int(plaque.center().x()) - bouton->width() / 2, int(plaque.bottom()) + 12);
    bouton->show();
    // The lambda keeps a reference to `annulation`, so the button must be deleted before that
    // object goes; `Retirer` does this at the end of the wait.
    QObject::connect(bouton, &QPushButton::clicked, bouton, [&annulation] { annulation.annuler(); });
    return bouton;
}

}  // namespace

EcranConnexion::EcranConnexion(api::client::ClientApi& client_, const QString& nom_etablissement,
                               const std::optional<api::instance::Marque>& marque, QWidget* parent)
    : QWidget(parent), client(client_) {
    QVBoxLayout* colonne = colonne::colonne_centree(this);
    marque_visuelle = logo::logo(marque);
    colonne->addWidget(marque_visuelle, 0, Qt::AlignHCenter);
    colonne->addWidget(etiquette(QStringLiteral("Connexion"), QStringLiteral("TitrePage")));
    // The name passed in wins over the one in `marque`; with neither, the subtitle is an empty
    // label.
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

    // Return in the identifier goes on to the password; Return in the password signs in.
    connect(identifiant, &QLineEdit::returnPressed, this, [this] { mot_de_passe->setFocus(Qt::TabFocusReason); });
    connect(mot_de_passe, &QLineEdit::returnPressed, this, &EcranConnexion::entrer);
    connect(bouton, &QPushButton::clicked, this, &EcranConnexion::entrer);
    connect(bouton_navigateur, &QPushButton::clicked, this, &EcranConnexion::entrer_par_le_navigateur);
    connect(bouton_changer, &QPushButton::clicked, this, &EcranConnexion::changer);
}

// Filling the fields sends nothing: the sign-in still waits for the button or for Return.
void EcranConnexion::proposer_la_demo() {
    identifiant->setText(config::DEMO_IDENTIFIANT);
    mot_de_passe->setText(config::DEMO_MOT_DE_PASSE);
    aide_demo->setText(QStringLiteral("Compte de démonstration : ") + config::DEMO_IDENTIFIANT + QStringLiteral(" / ") +
                       config::DEMO_MOT_DE_PASSE + QStringLiteral(". Les données sont remises à zéro chaque nuit."));
    aide_demo->show();
}

// Both values are only stored here, and read when the browser button is pressed. Call this before
// `entrer_par_le_navigateur`, since until then `oauth2` is an empty object and `client_id` is
// empty.
void EcranConnexion::proposer_oauth(const Json& oauth2_, const QString& client_id_) {
    oauth2 = oauth2_;
    client_id = client_id_;
    bouton_navigateur->show();
    bouton_navigateur->setProperty("role", QStringLiteral("principal"));
    bouton->setProperty("role", QString());
}

void EcranConnexion::entrer() {
    // The identifier is trimmed but the password is not, since spaces at its ends may belong to
    // it: " anna " is sent as "anna".
    const QString nom = identifiant->text().trimmed();
    const QString secret = mot_de_passe->text();
    if (nom.isEmpty() || secret.isEmpty()) {
        message->setText(QStringLiteral("Renseignez votre identifiant et votre mot de passe."));
        return;
    }
    // Return in the password field calls this method without going through the button, so a
    // disabled button has to be tested here to stop a second attempt during the first.
    if (!bouton->isEnabled())
        return;
    bouton->setEnabled(false);
    message->clear();
    // Success is only noted inside the block. The signal goes out after it, so that receivers find
    // the button lit again and the password field already emptied.
    bool reussi = false;
    {
        // The password goes once it has served, or once the instance refused the credentials;
        // after a passing fault it stays, so that trying again is one key.
        bool vider = true;
        // Declared before the try, so it is destroyed after the handlers have run. It holds
        // `vider` by reference and therefore reads the value a handler has just set, not the
        // initial one.
        struct Rallumer {
            EcranConnexion* ecran;
            bool& vider;
            ~Rallumer() {
                ecran->bouton->setEnabled(true);
                if (vider) ecran->mot_de_passe->clear();
            }
        } rallumer{this, vider};
        try {
            occupation::occupe(this, QStringLiteral("Connexion…"), true, [&] { client.connecter(nom, secret); });
            reussi = true;
        } catch (const ErreurApi& e) {
            // The sentence is chosen in order: a 401 first, then a passing fault or an unreadable
            // answer, then the error's own message, with a general sentence when that is empty.
            vider = e.statut == 401 || e.est_rejet();
            if (e.statut == 401)
                message->setText(QStringLiteral("Identifiant ou mot de passe incorrect."));
            else if (api::instance::passagere(e) || dynamic_cast<const ReponseIllisible*>(&e))
                message->setText(api::instance::PANNE_PASSAGERE);
            else
                message->setText(e.message().isEmpty() ? QStringLiteral("La connexion a échoué.") : e.message());
        } catch (const Coupure&) {
            vider = false;
            message->setText(api::instance::PANNE_PASSAGERE);
        } catch (const HorsLigne&) {
            vider = false;
            message->setText(QStringLiteral("Établissement injoignable. La première connexion demande une connexion "
                                            "internet ; les suivantes fonctionneront hors ligne."));
        }
    }
    if (reussi)
        Q_EMIT connecte(&client, nom);
}

// Waits for the browser, stores the tokens in the client, then asks `/moi/` for the name that
// `connecte` needs. A second call during the wait returns at once, because the button is disabled.
void EcranConnexion::entrer_par_le_navigateur() {
    if (!bouton_navigateur->isEnabled())
        return;
    bouton_navigateur->setEnabled(false);
    message->setText(ATTENTE_NAVIGATEUR);
    // Painted now, because the call below keeps this function from returning to the event loop.
    repaint();
    // Events handled during the wait may destroy the screen. From there on `moi` is tested before
    // a member is touched, and the guard below holds a QPointer for the same reason.
    QPointer<EcranConnexion> moi(this);
    std::optional<api::client::Jetons> paire;
    {
        struct Rallumer {
            QPointer<EcranConnexion> ecran;
            ~Rallumer() {
                if (ecran) ecran->bouton_navigateur->setEnabled(true);
            }
        } rallumer{moi};
        // Declared outside the try so that the HorsLigne handler can still ask whether the wait
        // was cancelled.
        api::oauth::Annulation annulation;
        try {
            occupation::occupe(this, ATTENTE_NAVIGATEUR, true, [&] {
                QPointer<QPushButton> annuler = bouton_d_annulation(annulation);
                // Locals go in reverse order: the event filter is removed first, then this guard
                // deletes the button. If the veil has already deleted its child, the QPointer is
                // null and the delete does nothing.
                struct Retirer {
                    QPointer<QPushButton>& b;
                    ~Retirer() { delete b.data(); }
                } retirer{annuler};
                GuetDAnnulation guet(annulation, annuler);
                // Between two polls of the loopback port the window lives: it paints, runs its
                // timers and queued calls (a rotated token kept, a fault said), and the guard
                // above hears the cancel; the busy scope eats the rest of the input.
                paire = api::oauth::autoriser(client, oauth2, client_id, ouvreur, attente, &annulation,
                                              [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
            });
        } catch (const ErreurApi& e) {
            if (moi)
                message->setText(e.message().isEmpty() ? QStringLiteral("L'autorisation a échoué.") : e.message());
            return;
        } catch (const HorsLigne& e) {
            // A cancelled wait shows the exception's sentence alone; otherwise it is introduced as
            // a missing answer.
            if (moi)
                message->setText(annulation.annulee() ? e.message()
                                     : QStringLiteral("Pas de réponse : ") + e.message());
            return;
        }
    }
    if (!moi)
        return;
    // Both handlers return, so this runs only once `autoriser` has returned. The tokens are placed
    // first so that the request for `/moi/` is made by a signed-in client.
    client.poser_jetons(*paire);
    client.oauth2 = oauth2;
    client.client_id = client_id;
    QString nom;
    try {
        const Json moi_lu = client.get(QStringLiteral("/moi/"));
        // An answer that is not an object is taken as it is and fails the next test, leaving `nom`
        // empty. With {"utilisateur": {"username": "anna"}}, `nom` becomes "anna".
        const Json& utilisateur = moi_lu.is_object() ? valeurs::champ(moi_lu, "utilisateur") : moi_lu;
        if (utilisateur.is_object()) {
            const Json& username = valeurs::champ(utilisateur, "username");
            if (!valeurs::vide(username))
                nom = valeurs::texte(username);
        }
    } catch (const ErreurApi&) {
    } catch (const HorsLigne&) {
    }
    if (!moi)
        return;
    // A failed request, an answer of another shape and an empty username all end here: the client
    // holds its tokens, but `connecte` is not emitted.
    if (nom.isEmpty()) {
        message->setText(QStringLiteral("Connecté, mais l'instance n'a pas dit qui vous êtes."));
        return;
    }
    message->clear();
    Q_EMIT connecte(&client, nom);
}

}  // namespace ui::connexion
