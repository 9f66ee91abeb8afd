// The main window of the workstation: one full-window screen at a time out of a stack, the
// error band above it, its remembered geometry, and the start order up to the sign-in. It owns
// the session (`session.h`: sign-in, tokens, lock, and the open account's state, `etat_du_compte.h`)
// and the opening (`ouverture.h`: the first download, the workspace's building), and wires them:
// both see the window only as their host (`hote.h`), and are handed the account's state.
//
// The start order, and why it is ordered so: (1) read the configuration, without which there is
// no address to ask; (2) attach the workstation to an instance when it is not attached; (3) ask
// the instance what it serves and whether this workstation is still recent enough; (4) sign the
// account in; (5) open the workspace. Steps 3 and 4 tolerate the absence of network; only the
// very first sign-in needs it, for lack of anything local to open.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/horloge.h"
#include "socle/json.h"
#include "stockage/config.h"
#include "ui/cadre/hote.h"
#include "ui/kit/acces.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace widgets {
class Bandeau;
}
namespace espace {
class Espace;
}
namespace attente {
class FileDattente;
}
namespace miroir {
class Miroir;
}
namespace cache {
class Cache;
}
namespace ui::verrou {
class EcranVerrou;
}
class QApplication;
class QLabel;
class QStackedWidget;
class QThread;

namespace fenetre {
class Ouverture;
class Session;
struct Contact;

inline constexpr QSize TAILLE_MINIMALE{720, 480};
inline constexpr QSize TAILLE_INITIALE{1100, 720};
// The frame a window manager is taken to draw around the window before the real one is known
// (title bar above, thin borders elsewhere).
inline constexpr QMargins CADRE_PROBABLE{4, 36, 4, 4};

// An instance started at the same time as the window (the run command starts both) may not listen
// yet: a first ask of the start that fails at once is asked again, every PAUSE_DU_CONTACT_MS, for
// PREMIER_CONTACT_MS, before the start goes on offline. A first ask that took longer (a silent
// network) is not asked again.
inline constexpr int PREMIER_CONTACT_MS = 3000;
inline constexpr int PAUSE_DU_CONTACT_MS = 250;
inline constexpr int CONTACT_LENT_MS = 1000;
// With a local copy and an unlock code, the window's own question waits no longer than this for
// an answer: a silent instance is then asked on a thread, the unlock screen shown meanwhile.
inline constexpr double ATTENTE_DU_CONTACT_SECONDES = 1.5;
// The clock of that wait, for every window built afterwards (nullptr: the system's).
void poser_l_horloge_du_contact(horloge::Horloge* horloge);

// Where a window of client size `voulue` goes so that its frame (`cadre` around the client
// area) lies inside `disponible`: the size bounded by the area less the frame, never below
// `minimale`, the frame centred in the area. Returns the client geometry.
QRect placement_qui_tient(const QSize& voulue, const QRect& disponible, const QMargins& cadre,
                          const QSize& minimale = TAILLE_MINIMALE);
// Whether the frame of the client geometry `client` (with `cadre` around) lies inside `disponible`.
bool tient(const QRect& client, const QRect& disponible, const QMargins& cadre);

// The screen that ends the start road when the instance requires a newer workstation: the
// instance's sentence in plain text, and the one update path that suits the install channel.
class EcranMiseAJour : public QWidget {
    Q_OBJECT
public:
    EcranMiseAJour(const QString& message, const QString& url, const QString& instance_url = {},
                   QWidget* parent = nullptr);

    QString adresse;         // what activating the link opens; empty: nothing
    QLabel* lien = nullptr;  // the link label, when there is one

private:
    // Opens `adresse` (strictly parsed); nothing when it is empty. The anchor's target is ignored.
    void _ouvrir(const QString& href = {});
    friend struct essai::Acces<EcranMiseAJour>;
};

}  // namespace fenetre

class Fenetre : public QMainWindow, public fenetre::Hote {
    Q_OBJECT
public:
    // `dossier`: the data folder (the user's when empty). Runs the start order up to the first
    // screen that asks something; does not show itself.
    explicit Fenetre(const QString& dossier = QString());
    ~Fenetre() override;

    // Says `texte` in the error band at the top of the window, above every page, without
    // blocking anything; the band's "Fermer" empties and hides it.
    void signaler(const QString& texte);

    // The session's sealing key (none: rotated tokens are not kept).
    std::optional<QByteArray> cle_scellement() const;
    void poser_cle_scellement(const std::optional<QByteArray>& cle);

    // The session and the opening the window owns.
    fenetre::Session& session();
    // Opens the workspace of the account `identifiant`, after its first download when needed.
    void ouvrir_espace(const QString& identifiant) override;

    // Shows a full-window screen and destroys the transit screens under it.
    void afficher(QWidget* widget) override;
    // Writes the named keys (an object, in its order) into a fresh read of the file, and into
    // the in-memory copy; the keys of other components survive.
    void enregistrer_reglages(const Json& changements) override;
    // Keeps the viewed school and year of an account (`ecole` empty: none).
    void retenir_le_regard(const QString& cle, const QString& ecole, const QString& annee) override;
    QString dossier_de_donnees() const override;
    // The account key of `identifiant`, after moving once what older versions kept under the
    // identifier alone.
    QString migrer(const QString& identifiant) override;
    // The sign-in screen, with `message` said on it.
    void ecran_de_connexion(const QString& message = {}) override;
    // Keeps capabilities read from the instance: the safe OAuth addresses, and the configuration
    // when the instance said who it is. Nothing read (a passing fault) never comes here.
    void retenir_les_capacites(const capacites::Capacites& lues) override;
    // When the capabilities could not be read yet, asks them once more; true when they came.
    bool redemander_les_capacites() override;
    bool redemander_les_capacites_a_cote() override;
    // Tells, once, in the band, each set-aside of a base of this window's data folder made since
    // the last call; true when there was one.
    bool dire_les_mises_de_cote() override;
    espace::Espace* espace_visible() const override;
    QList<espace::Espace*> espaces() const;
    void connecter_l_espace(espace::Espace* espace) override;
    // What a previous workspace held open, and the copies older versions kept for all accounts.
    void fermer_la_session_precedente() override;
    void effacer_l_heritage() override;

    // The window as its session and opening see it.
    QWidget* comme_widget() override;
    QStackedWidget* pile() const override;
    widgets::Bandeau* bandeau() const override;
    const horloge::Horloge* horloge_du_verrou() const override;
    void dire_la_session_perdue() override;

    // The error band and the page stack under it.
    QPointer<widgets::Bandeau> bandeau_erreur;
    QPointer<QStackedWidget> pages;

private:
    // Made before the account's state below, which the session owns.
    QString dossier_;
    std::unique_ptr<fenetre::Session> session_;

public:
    // The open account's state (etat_du_compte.h), owned by the session, under the names it had
    // when the window held it.
    config::Configuration& configuration;
    api::instance::Marque& marque;
    capacites::Capacites& capacites;
    std::unique_ptr<api::client::ClientApi>& client;
    std::unique_ptr<attente::FileDattente>& file;
    std::unique_ptr<miroir::Miroir>& miroir;
    std::unique_ptr<cache::Cache>& cache;
    QString& compte;
    bool& en_ligne;
    bool& capacites_a_redemander;
    bool& connexion_en_ligne;
    // The clock the unlock screens count their attempts by (the system's when none).
    const horloge::Horloge* horloge_verrou = nullptr;
    // How long forgetting an account waits for each background thread to stop. A reader left
    // running would open the account's copy again and wait for its emptying, and the window would
    // wait for that reader when the workspace goes.
    int attente_des_fils_ms = 5000;

Q_SIGNALS:
    void session_perdue();

protected:
    void closeEvent(QCloseEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

public:
    // Brings the frame (title bar included) back inside the available area of the window's
    // screen when it does not fit; nothing when it does. Run after the first show, when the
    // window manager's frame becomes known.
    void ajuster_au_cadre();

private:
    void placer();
    // The school's accent (of `marque`) over the theme of the current mode; nothing without one.
    void appliquer_l_accent();
    // Keeps `marque` with the configuration, for the next start.
    void retenir_la_marque();
    void afficher_verrou_de_changement(const QString& cle);
    void changer_d_etablissement_confirme(const QString& cle);
    // The writes waiting in the account's queue (the open one, or one opened to count).
    int attentes_du_compte(const QString& cle);
    bool cadre_verifie_ = false;
    std::unique_ptr<fenetre::Ouverture> ouverture_;
    // The start's question to a silent instance, asked again on a thread beside the unlock
    // screen (none once answered or given up), and the capabilities it brought once a workspace
    // was open, given to the next re-ask.
    std::shared_ptr<fenetre::Contact> contact_;
    QThread* fil_contact_ = nullptr;
    std::optional<capacites::Capacites> capacites_en_reserve_;

private:
    // The start order.
    void _ouvrir_rattachement();
    void _sur_rattachement(const QString& url, const api::instance::Marque& marque);
    void _retenir_la_monnaie(const api::instance::Marque& marque);
    void _relire_la_monnaie();
    void _ouvrir_connexion();
    bool _prendre_les_capacites_en_reserve();
    void _demander_a_cote();
    void _sur_contact();
    // The update screen when the instance requires a newer workstation; false when it does not.
    bool _exiger_la_version(const std::optional<api::instance::ExigenceVersion>& exigence);
    // The switch of light and dark modes.
    void _changer_de_mode(const QString& mode);
    void _changer_de_mode_sans_voile(espace::Espace* ancien, QApplication& application, const QString& mode);
    // Logout, change of school, and the erasure both end in.
    void _sur_deconnexion();
    void _changer_d_etablissement();
    void _oublier_le_compte();
    friend struct essai::Acces<Fenetre>;
};
