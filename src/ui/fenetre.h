// The main window of the workstation: one full-window screen at a time out of a stack, the
// error band above it, its remembered geometry, and the start order up to the sign-in.
//
// The start order, and why it is ordered so: (1) read the configuration, without which there is
// no address to ask; (2) attach the workstation to an instance when it is not attached; (3) ask
// the instance what it serves and whether this workstation is still recent enough; (4) sign the
// account in; (5) open the workspace. Steps 3 and 4 tolerate the absence of network; only the
// very first sign-in needs it, for lack of anything local to open.
#pragma once

#include "api/client.h"
#include "api/instance.h"
#include "capacites.h"
#include "config.h"
#include "json.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace widgets {
class Bandeau;
}
class QLabel;
class QStackedWidget;

namespace fenetre {

inline constexpr QSize TAILLE_MINIMALE{720, 480};
inline constexpr QSize TAILLE_INITIALE{1100, 720};

// The screen that ends the start road when the instance requires a newer workstation: the
// instance's sentence in plain text, and the one update path that suits the install channel.
class EcranMiseAJour : public QWidget {
    Q_OBJECT
public:
    EcranMiseAJour(const QString& message, const QString& url, const QString& instance_url = {},
                   QWidget* parent = nullptr);
    // Opens `adresse` (strictly parsed); nothing when it is empty. The anchor's target is ignored.
    void _ouvrir(const QString& href = {});

    QString adresse;         // what activating the link opens; empty: nothing
    QLabel* lien = nullptr;  // the link label, when there is one
};

}  // namespace fenetre

class Fenetre : public QMainWindow {
    Q_OBJECT
public:
    // `dossier`: the data folder (the user's when empty). Runs the start order up to the first
    // screen that asks something; does not show itself.
    explicit Fenetre(const QString& dossier = QString());
    ~Fenetre() override;

    // Says `texte` in the error band at the top of the window, above every page, without
    // blocking anything; the band's "Fermer" empties and hides it.
    void signaler(const QString& texte);

    // Shows a full-window screen and destroys the transit screens under it.
    void _afficher(QWidget* widget);
    // Writes the named keys (an object, in its order) into a fresh read of the file, and into
    // the in-memory copy; the keys of other components survive.
    void _enregistrer_reglages(const Json& changements);
    // Keeps the viewed school and year of an account (`ecole` empty: none).
    void _retenir_le_regard(const QString& cle, const QString& ecole, const QString& annee);
    QString _dossier() const;
    // The account key of `identifiant`, after moving once what older versions kept under the
    // identifier alone.
    QString _migrer(const QString& identifiant);

    // The start order.
    void _ouvrir_rattachement();
    void _sur_rattachement(const QString& url, const api::instance::Marque& marque);
    void _retenir_la_monnaie(const api::instance::Marque& marque);
    void _relire_la_monnaie();
    void _ouvrir_connexion();
    void _ecran_de_connexion(const QString& message = {});
    bool _peut_ouvrir_sans_reseau();
    void _ouvrir_verrou();
    void _sur_connexion(api::client::ClientApi* client, const QString& identifiant);
    void _changer_d_etablissement();

    // What follows a sign-in or an offline opening (the workspace) is plugged here; by default a
    // page says it comes in a later version. Called with the account key.
    std::function<QWidget*(Fenetre&, const QString& compte)> suite_de_l_ouverture;

    // The error band and the page stack under it.
    QPointer<widgets::Bandeau> bandeau_erreur;
    QPointer<QStackedWidget> pages;
    // The configuration in use, kept in step with every key the window writes.
    config::Configuration configuration;
    api::instance::Marque marque;
    capacites::Capacites capacites;
    std::unique_ptr<api::client::ClientApi> client;
    QString compte;
    bool en_ligne = false;

Q_SIGNALS:
    void session_perdue();

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    void placer();
    void ouvrir_le_compte(const QString& cle);
    QString dossier_;
};
