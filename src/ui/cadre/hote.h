// The window as its session and its opening see it: where they show their screens, where they
// say what went wrong, the data folder, the steps of the start they call again, and the messages
// of the account's life. The window (`fenetre.h`) is the one host; the session and the opening
// include this header, never the window's.
#pragma once

#include "api/capacites.h"
#include "socle/json.h"

#include <QString>

class QStackedWidget;
class QWidget;
namespace espace {
class Espace;
}
namespace horloge {
class Horloge;
}
namespace widgets {
class Bandeau;
}

namespace fenetre {

class Hote {
public:
    // The window as a widget: the parent of the busy veil, the context of deferred calls.
    virtual QWidget* comme_widget() = 0;
    // The page stack and the error band of the window (nullptr once gone).
    virtual QStackedWidget* pile() const = 0;
    virtual widgets::Bandeau* bandeau() const = 0;
    // The clock the unlock screens count their attempts by (the system's when none).
    virtual const horloge::Horloge* horloge_du_verrou() const = 0;

    // Shows a full-window screen and destroys the transit screens under it.
    virtual void afficher(QWidget* widget) = 0;
    // Opens the workspace of the account `identifiant`, after its first download when needed.
    virtual void ouvrir_espace(const QString& identifiant) = 0;
    // The sign-in screen, with `message` said on it.
    virtual void ecran_de_connexion(const QString& message = {}) = 0;
    // Writes the named keys into the settings file and into the configuration in use.
    virtual void enregistrer_reglages(const Json& changements) = 0;
    // Keeps the viewed school and year of an account (`ecole` empty: none).
    virtual void retenir_le_regard(const QString& cle, const QString& ecole, const QString& annee) = 0;
    virtual QString dossier_de_donnees() const = 0;
    // The account key of `identifiant`, after moving what older versions kept elsewhere.
    virtual QString migrer(const QString& identifiant) = 0;
    // Keeps capabilities read from the instance; asks them once more when they are owed.
    virtual void retenir_les_capacites(const capacites::Capacites& lues) = 0;
    virtual bool redemander_les_capacites() = 0;
    // The same, for a gesture of the open workspace (F9): the window never waits for the
    // instance; a question still to ask is asked beside it, its answer kept for the next gesture.
    virtual bool redemander_les_capacites_a_cote() = 0;
    // Tells each set-aside of a base made since the last call; true when there was one.
    virtual bool dire_les_mises_de_cote() = 0;
    virtual espace::Espace* espace_visible() const = 0;
    virtual void connecter_l_espace(espace::Espace* espace) = 0;
    // What a previous workspace held open, and the copies older versions kept for all accounts.
    virtual void fermer_la_session_precedente() = 0;
    virtual void effacer_l_heritage() = 0;
    // The session was lost (said from whatever thread learnt it).
    virtual void dire_la_session_perdue() = 0;

    // Messages of the account's life.
    static inline const QString TEXTE_CONNEXION = QStringLiteral("Mot de passe accepté — ouverture de votre espace…");
    static inline const QString TEXTE_OUVERTURE = QStringLiteral("Ouverture de votre espace…");
    static inline const QString TROP_D_ESSAIS =
        QStringLiteral("Trop d'essais : le code de ce poste a été effacé. Connectez-vous à l'établissement pour en "
                       "choisir un nouveau.");
    static inline const QString SESSION_PERDUE =
        QStringLiteral("Votre session a expiré, ou ce poste a été ouvert par son code : reconnectez-vous pour "
                       "synchroniser. Ce qui attend sur ce poste est gardé.");
    // A damaged local base set aside, told once in the band; offline, why the sign-in is asked.
    static inline const QString BASE_REFAITE = QStringLiteral(
        "La base locale était abîmée : elle a été mise de côté et refaite ; %1 écritures en attente ont été gardées.");
    static inline const QString BASE_REFAITE_HORS_LIGNE =
        QStringLiteral("La base locale de ce poste était abîmée : elle a été mise de côté et refaite, sans la copie de "
                       "l'établissement. Cette copie doit être téléchargée à nouveau, ce qui demande une connexion à "
                       "l'établissement : connectez-vous dès que le réseau revient.");
    static inline const QString PAS_DE_CODE = QStringLiteral(
        "Pas de code sur ce poste : il se pose à la connexion, et c'est lui qui rouvre un poste verrouillé.");

protected:
    Hote() = default;
    ~Hote() = default;
};

}  // namespace fenetre
