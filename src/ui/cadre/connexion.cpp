#include "ui/cadre/connexion.h"

#include "api/instance.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/url.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "ui/kit/colonne.h"
#include "ui/kit/logo.h"
#include "ui/kit/occupation.h"
#include "ui/kit/role.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ui::connexion {

namespace {

QLabel* etiquette(const QString& texte, const QString& nom_objet) {
    auto* label = new QLabel(texte);
    label->setTextFormat(Qt::PlainText);
    if (!nom_objet.isEmpty()) label->setObjectName(nom_objet);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// During the wait for the browser, installed over the busy scope's own filter (so it sees every
// event first): a release over one of the veil's buttons runs its action ("Annuler" cancels the
// wait, "Copier l'adresse" copies it), Escape or a close of a window cancels. The release is
// judged by where it happened on the screen, since the busy scope eats the press at the window,
// before any button could take it. Every event goes on to the busy scope, which eats the input
// and puts the close off until the wait has ended.
class GuetDAnnulation : public QObject {
public:
    explicit GuetDAnnulation(api::oauth::Annulation& annulation) : annulation_(annulation) {
        qApp->installEventFilter(this);
    }
    ~GuetDAnnulation() override { qApp->removeEventFilter(this); }

    void ajouter(QPushButton* bouton, std::function<void()> action) {
        if (bouton) boutons_.append({QPointer<QPushButton>(bouton), std::move(action)});
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        switch (evenement->type()) {
        case QEvent::MouseButtonRelease: {
            auto* souris = static_cast<QMouseEvent*>(evenement);
            if (souris->button() != Qt::LeftButton) break;
            // The system hands the release to the window, where the busy scope eats it: there
            // it is judged by its place on the screen. Sent to a widget directly, by the widget.
            const bool a_la_fenetre = objet->isWindowType();
            if (!a_la_fenetre && !objet->isWidgetType()) break;
            const QPoint ecran = souris->globalPosition().toPoint();
            for (const auto& [bouton, action] : boutons_) {
                if (!bouton || !bouton->isVisible()) continue;
                const QRect zone(bouton->mapToGlobal(QPoint(0, 0)), bouton->size());
                if ((a_la_fenetre && zone.contains(ecran)) ||
                    (!a_la_fenetre && (objet == bouton || bouton->isAncestorOf(static_cast<QWidget*>(objet))))) {
                    action();
                    break;
                }
            }
            break;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) annulation_.annuler();
            break;
        case QEvent::Close:
            if (objet->isWidgetType() && static_cast<QWidget*>(objet)->isWindow()) annulation_.annuler();
            break;
        default: break;
        }
        return false;
    }

private:
    api::oauth::Annulation& annulation_;
    QList<std::pair<QPointer<QPushButton>, std::function<void()>>> boutons_;
};

// A button of the veil, under its plate, centred on `decalage` from the middle; nullptr when no
// veil is up (a window not shown).
QPushButton* bouton_du_voile(const QString& texte, const QString& nom, int rang) {
    occupation::Voile* voile = occupation::voile_courant();
    if (!voile) return nullptr;
    auto* bouton = new QPushButton(texte, voile);
    bouton->setObjectName(nom);
    bouton->setAutoDefault(true);  // Return presses it, as Space does
    // Over the dimmed screen the button keeps the plate's own ground, so that it reads alone.
    bouton->setStyleSheet(QStringLiteral("QPushButton { background-color: ") + theme::Theme::actuel().fond_2 +
                          QStringLiteral("; }"));
    bouton->adjustSize();
    const QRectF plaque = voile->plaque();
    bouton->move(int(plaque.center().x()) - bouton->width() / 2,
                 int(plaque.bottom()) + 12 + rang * (bouton->height() + 8));
    bouton->show();
    return bouton;
}

// The address to copy, on the veil under its buttons, selectable and read-only.
QLineEdit* adresse_du_voile(const QString& adresse, int rang) {
    occupation::Voile* voile = occupation::voile_courant();
    if (!voile) return nullptr;
    auto* champ = new QLineEdit(adresse, voile);
    champ->setObjectName(QStringLiteral("AdresseNavigateur"));
    champ->setReadOnly(true);
    const int largeur = std::min(voile->width() - 48, 560);
    champ->resize(std::max(120, largeur), champ->sizeHint().height());
    champ->setCursorPosition(0);
    const QRectF plaque = voile->plaque();
    champ->move(int(plaque.center().x()) - champ->width() / 2,
                int(plaque.bottom()) + 12 + rang * (champ->height() + 12));
    champ->show();
    return champ;
}

}  // namespace

EcranConnexion::EcranConnexion(api::client::ClientApi& client_, const QString& nom_etablissement,
                               const std::optional<api::instance::Marque>& marque, QWidget* parent)
    : QWidget(parent),
      client(client_) {
    // The column scrolls rather than squeezes: at the smallest window, with a long message and
    // the address to copy, no widget is ever pressed under its height or over its neighbour.
    auto* defilement = new QScrollArea(this);
    defilement->setObjectName(QStringLiteral("DefilementConnexion"));
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    // The scroll area only carries the column: Tab goes straight to the fields.
    defilement->setFocusPolicy(Qt::NoFocus);
    auto* contenu = new QWidget();
    contenu->setObjectName(QStringLiteral("ContenuConnexion"));
    defilement->setWidget(contenu);
    defilement->viewport()->setAutoFillBackground(false);
    contenu->setAutoFillBackground(false);
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(defilement);
    QVBoxLayout* colonne = colonne::colonne_centree(contenu);
    // The logotype drawn for the theme in use: the dark variant's light letters vanish on the light one.
    marque_visuelle = logo::logo(marque, theme::Theme::actuel().est_sombre());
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
    role::poser(bouton, role::PRINCIPAL);
    colonne->addWidget(bouton);
    bouton_navigateur = new QPushButton(QStringLiteral("Se connecter avec le navigateur"));
    bouton_navigateur->hide();
    colonne->addWidget(bouton_navigateur);

    message = etiquette(QString(), QString());
    message->setProperty("role", QStringLiteral("erreur"));
    colonne->addWidget(message);
    attentes = etiquette(QString(), QStringLiteral("SousTitre"));
    attentes->setObjectName(QStringLiteral("EcrituresEnAttente"));
    attentes->hide();
    colonne->addWidget(attentes);
    adresse_navigateur = new QLineEdit();
    adresse_navigateur->setObjectName(QStringLiteral("AdresseACopier"));
    adresse_navigateur->setReadOnly(true);
    adresse_navigateur->hide();
    colonne->addWidget(adresse_navigateur);

    bouton_changer = new QPushButton(QStringLiteral("Changer d'établissement"));
    bouton_changer->setProperty("role", QStringLiteral("discret"));
    colonne->addWidget(bouton_changer);
    // Outside a dialog a button answers Space alone: Return and Enter press the one that has the
    // keyboard too.
    for (QPushButton* b : {bouton, bouton_navigateur, bouton_changer}) b->setAutoDefault(true);

    // Return in the identifier goes on to the password while it is empty, and signs in once both
    // are filled (a remembered identifier and a typed password); Return in the password signs in.
    connect(identifiant, &QLineEdit::returnPressed, this, [this] {
        if (!identifiant->text().trimmed().isEmpty() && !mot_de_passe->text().isEmpty())
            entrer();
        else
            mot_de_passe->setFocus(Qt::TabFocusReason);
    });
    connect(mot_de_passe, &QLineEdit::returnPressed, this, &EcranConnexion::entrer);
    connect(bouton, &QPushButton::clicked, this, &EcranConnexion::entrer);
    connect(bouton_navigateur, &QPushButton::clicked, this, &EcranConnexion::entrer_par_le_navigateur);
    connect(bouton_changer, &QPushButton::clicked, this, &EcranConnexion::changer);
}

bool est_demo_locale(const QString& url) {
    const url::Adresse a = url::decouper(url);
    if (!a.valide || !config::HOTES_LOCAUX.contains(a.hote.toLower())) return false;
    const std::optional<int> port = a.numero_de_port();
    return port && *port == PORT_DEMO_LOCALE;
}

void EcranConnexion::proposer_la_demo() {
    identifiant->setText(config::DEMO_IDENTIFIANT);
    mot_de_passe->setText(config::DEMO_MOT_DE_PASSE);
    aide_demo->setText(QStringLiteral("Compte de démonstration : ") + config::DEMO_IDENTIFIANT + QStringLiteral(" / ") +
                       config::DEMO_MOT_DE_PASSE + QStringLiteral(". Les données sont remises à zéro chaque nuit."));
    aide_demo->show();
}

void EcranConnexion::proposer_la_demo(const QString& identifiant_demo, const QString& mot_de_passe_demo) {
    if (identifiant_demo.isEmpty()) return;
    identifiant->setText(identifiant_demo);
    mot_de_passe->setText(mot_de_passe_demo);
    aide_demo->setText(QStringLiteral("Compte de démonstration : ") + identifiant_demo + QStringLiteral(" / ") +
                       mot_de_passe_demo + QStringLiteral(". Appuyez sur « Se connecter »."));
    aide_demo->show();
}

void EcranConnexion::proposer_oauth(const Json& oauth2_, const QString& client_id_) {
    oauth2 = oauth2_;
    client_id = client_id_;
    bouton_navigateur->show();
    role::poser(bouton_navigateur, role::PRINCIPAL);
    role::poser(bouton, QString());
}

QString EcranConnexion::phrase_des_attentes(int n) {
    if (n <= 0) return {};
    if (n == 1) return QStringLiteral("1 écriture attend sur ce poste : elle partira après la connexion.");
    return compte_fr::entier(n) +
           QStringLiteral(" écritures attendent sur ce poste : elles partiront après la connexion.");
}

void EcranConnexion::dire_les_attentes(int n) {
    attentes->setText(phrase_des_attentes(n));
    attentes->setVisible(n > 0);
}

void EcranConnexion::entrer() {
    const QString nom = identifiant->text().trimmed();
    const QString secret = mot_de_passe->text();
    if (nom.isEmpty() || secret.isEmpty()) {
        message->setText(QStringLiteral("Renseignez votre identifiant et votre mot de passe."));
        (nom.isEmpty() ? identifiant : mot_de_passe)->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!bouton->isEnabled()) return;
    bouton->setEnabled(false);
    message->clear();
    bool reussi = false;
    {
        // The password goes once it has served, or once the instance refused the credentials;
        // after a passing fault it stays, so that trying again is one key.
        bool vider = true;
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
            vider = e.statut == 401 || e.est_rejet();
            if (e.statut == 401)
                message->setText(QStringLiteral("Identifiant ou mot de passe incorrect."));
            else if (e.statut == 429 && !e.message().isEmpty())
                // Sign-ins held back after repeated failures: the instance says for how long.
                message->setText(e.message());
            else if (api::instance::passagere(e) || dynamic_cast<const ReponseIllisible*>(&e))
                message->setText(api::instance::PANNE_PASSAGERE);
            else
                message->setText(e.message().isEmpty() ? QStringLiteral("La connexion a échoué.") : e.message());
        } catch (const Coupure&) {
            vider = false;
            message->setText(api::instance::PANNE_PASSAGERE);
        } catch (const HorsLigne&) {
            vider = false;
            message->setText(phrase_hors_ligne.isEmpty() ? INJOIGNABLE : phrase_hors_ligne);
        }
    }
    if (reussi) {
        Q_EMIT connecte(&client, nom);
        return;
    }
    // Refused: the keyboard goes back to the password (emptied, or kept after a passing fault),
    // never to a button that would leave the school; Return there tries again.
    mot_de_passe->setFocus(Qt::OtherFocusReason);
}

void EcranConnexion::entrer_par_le_navigateur() {
    if (!bouton_navigateur->isEnabled()) return;
    bouton_navigateur->setEnabled(false);
    message->setText(ATTENTE_NAVIGATEUR);
    adresse_a_copier.clear();
    adresse_navigateur->clear();
    adresse_navigateur->hide();
    repaint();
    QPointer<EcranConnexion> moi(this);
    std::optional<api::client::Jetons> paire;
    {
        struct Rallumer {
            QPointer<EcranConnexion> ecran;
            ~Rallumer() {
                if (ecran) ecran->bouton_navigateur->setEnabled(true);
            }
        } rallumer{moi};
        api::oauth::Annulation annulation;
        try {
            occupation::occupe(this, ATTENTE_NAVIGATEUR, true, [&] {
                // What this wait puts on the veil goes with it.
                QList<QPointer<QWidget>> poses;
                struct Retirer {
                    QList<QPointer<QWidget>>& w;
                    ~Retirer() {
                        for (const QPointer<QWidget>& p : w) delete p.data();
                    }
                } retirer{poses};
                GuetDAnnulation guet(annulation);
                QPushButton* annuler = bouton_du_voile(QStringLiteral("Annuler"), QStringLiteral("AnnulerAttente"), 0);
                poses.append(annuler);
                guet.ajouter(annuler, [&annulation] { annulation.annuler(); });
                // No browser opened: said at once, and the address offered to copy; the wait
                // goes on, for a browser opened by hand on this computer.
                const auto sans_navigateur = [&, moi](const QString& adresse) {
                    if (!moi) return;
                    adresse_a_copier = adresse;
                    message->setText(SANS_NAVIGATEUR_MESSAGE);
                    adresse_navigateur->setText(adresse);
                    adresse_navigateur->setCursorPosition(0);
                    adresse_navigateur->show();
                    occupation::dire(SANS_NAVIGATEUR);
                    QPushButton* copier =
                        bouton_du_voile(QStringLiteral("Copier l'adresse"), QStringLiteral("CopierAdresse"), 1);
                    poses.append(copier);
                    guet.ajouter(copier, [adresse] {
                        if (QClipboard* presse = QGuiApplication::clipboard()) presse->setText(adresse);
                    });
                    poses.append(adresse_du_voile(adresse, 3));
                };
                // Between two polls of the loopback port the window lives: it paints, runs its
                // timers and queued calls (a rotated token kept, a fault said), and the guard
                // above hears the veil's buttons; the busy scope eats the rest of the input.
                paire = api::oauth::autoriser(
                    client, oauth2, client_id, ouvreur, attente, &annulation,
                    [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }, sans_navigateur);
            });
        } catch (const ErreurApi& e) {
            if (moi) message->setText(e.message().isEmpty() ? QStringLiteral("L'autorisation a échoué.") : e.message());
            return;
        } catch (const HorsLigne& e) {
            if (moi) {
                QString texte = annulation.annulee() ? e.message() : QStringLiteral("Pas de réponse : ") + e.message();
                // The address stays offered once the wait is over.
                if (!adresse_a_copier.isEmpty()) texte += QLatin1Char(' ') + SANS_NAVIGATEUR_MESSAGE;
                message->setText(texte);
            }
            return;
        }
    }
    if (!moi) return;
    client.poser_jetons(*paire);
    client.oauth2 = oauth2;
    client.client_id = client_id;
    QString nom;
    try {
        const Json moi_lu = client.get(QStringLiteral("/moi/"));
        const Json& utilisateur = moi_lu.is_object() ? valeurs::champ(moi_lu, "utilisateur") : moi_lu;
        if (utilisateur.is_object()) {
            const Json& username = valeurs::champ(utilisateur, "username");
            if (!valeurs::vide(username)) nom = valeurs::texte(username);
        }
    } catch (const ErreurApi&) {
    } catch (const HorsLigne&) {
    }
    if (!moi) return;
    if (nom.isEmpty()) {
        message->setText(QStringLiteral("Connecté, mais l'instance n'a pas dit qui vous êtes."));
        return;
    }
    message->clear();
    Q_EMIT connecte(&client, nom);
}

}  // namespace ui::connexion
