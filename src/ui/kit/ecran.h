// The base of every business screen: one frame (header, banner, scrolling body) and one load
// life cycle. A screen says what it wants to see (`demande`) and how to show it (`peupler`); the
// base loads only when what is asked differs from what was last shown with success, and says the
// absence of network and the server's refusals in the banner, never in a dialog. It knows neither
// the workspace nor any screen: the workspace reaches a screen only through the members below.
#pragma once

#include "synchro/perimetre.h"
#include "ui/kit/page.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace journal {
struct Defaut;
}

class QAbstractButton;
class QAbstractItemView;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace api::client {
class ClientApi;
}
namespace capacites {
struct Capacites;
}
namespace cache {
class Cache;
}
namespace attente {
class FileDattente;
}
namespace miroir {
class Miroir;
}
namespace horloge {
class Horloge;
}
namespace widgets {
class EnTetePage;
class Bandeau;
}  // namespace widgets

namespace ecran {

using perimetre::Demande;

// Margins of the body content: left, top, right, bottom.
inline constexpr int MARGES_CORPS[4] = {32, 16, 32, 20};
// The workspace's floating search button (52 px, 24 px from the stack's right and bottom edges)
// sits over the bottom right corner of every screen: a row of buttons along a screen's bottom
// keeps this much room at its right, beyond the body's own margin.
inline constexpr int PLACE_DU_BOUTON_FLOTTANT = 24 + 52 + 12 - MARGES_CORPS[2];
// Rows of a screen's main table that show on its first screen, whatever the height.
inline constexpr int LIGNES_EN_VUE = 5;
// The room the main table keeps free at its right, so that the floating button covers none of
// its cells nor its scroll bar: the button's left edge, a gap, less the body's own right margin.
inline constexpr int MARGE_DU_TABLEAU = 24 + 52 + 8 - MARGES_CORPS[2];
// A load that lasts at least this long is logged as slow.
inline constexpr double SEUIL_ECRAN_LENT_SECONDES = 2.0;

inline const QString EN_COURS = QStringLiteral("Chargement…");
inline const QString RIEN_EN_MEMOIRE =
    QStringLiteral("Pas de connexion, et rien en mémoire : ouvrez une fois le poste avec du réseau.");
inline const QString RECHERCHE_HORS_LIGNE =
    QStringLiteral("La recherche demande le réseau. Effacez-la pour retrouver la dernière liste connue.");
// Detail of the network state after a load that got no answer.
inline const QString AUCUNE_DONNEE = QStringLiteral("aucune donnée enregistrée");
inline const QString PREFIXE_REFUS = QStringLiteral("L'établissement a répondu : ");
// What a screen says when its load failed on a fault of the program: the fault's kind and text,
// and where its detail is.
QString phrase_du_defaut(const journal::Defaut& defaut);

class EcranMetier : public QWidget, public page::PageDuPoste {
    Q_OBJECT
public:
    // `titre` is the screen class's title, shown in the header from the start.
    EcranMetier(const QString& titre, api::client::ClientApi* client, const capacites::Capacites* capacites,
                cache::Cache* cache = nullptr, QWidget* parent = nullptr);
    ~EcranMetier() override;

    // --- What a screen class redefines ---

    // The header's title.
    const QString& titre() const { return titre_; }
    // After a synchronisation that changed something: reload the open screen (true) or only
    // mark it stale (false).
    virtual bool relire_apres_synchro() const { return true; }
    // Banner texts: while a load runs; offline with a demand not filtered; offline and filtered.
    virtual QString en_cours() const { return EN_COURS; }
    virtual QString rien_en_memoire() const { return RIEN_EN_MEMOIRE; }
    virtual QString recherche_hors_ligne() const { return RECHERCHE_HORS_LIGNE; }

    // What the screen wants to see, now: the client's school (empty when unset) and viewed year.
    virtual Demande demande() const;

    // What the workspace finds on a screen besides its page members (page::PageDuPoste: the
    // button a gesture presses, its own handling of a gesture word): its search field.
    virtual QLineEdit* champ_de_recherche() const { return nullptr; }
    bool executer_commande(const QString& commande) override;
    // F5 reads the screen again now.
    bool relire_la_page() override;
    // A screen that offers gestures towards other screens takes the codes of every built screen.
    virtual bool veut_les_codes_ouvrables() const { return false; }
    virtual void poser_codes_ouvrables(const QSet<QString>& codes) { codes_ouvrables = codes; }
    // A screen that shows one class at a time: its class chooser, and the identifiers of its
    // classes in the chooser's order. None and empty for the others.
    virtual QComboBox* choix_classe() const { return nullptr; }
    virtual QStringList classes() const { return {}; }

    // --- The load life cycle ---

    // Loads when what is asked changed since the last success; not while a load of this screen
    // runs. Never redefined.
    void charger();
    // What is shown no longer counts: the next `charger` reads again.
    void invalider() { servi.reset(); }
    // Reads again now.
    void recharger();

    // The banner: an empty text hides it.
    void dire(const QString& texte, const QString& ton = QStringLiteral("alerte"));
    // The header's subtitle: what is being looked at; an empty text hides it.
    void preciser(const QString& texte);

    // Empties a row: every item taken out, its widgets deleted later, nested layouts included.
    static void vider(QBoxLayout* rangee);
    // A new plain-text label in the faint colour, wrapped, aligned to the left and the top.
    static QLabel* discret(const QString& texte);

    // The name of this screen's class, for the log and nothing else.
    QString nom_de_classe() const;

    api::client::ClientApi* client;
    const capacites::Capacites* capacites;
    cache::Cache* cache;
    widgets::EnTetePage* entete;
    widgets::Bandeau* bandeau;
    QWidget* contenu;
    QVBoxLayout* corps;
    QScrollArea* defilement;
    attente::FileDattente* file = nullptr;
    miroir::Miroir* miroir = nullptr;
    std::optional<QSet<QString>> droits;
    std::optional<Demande> servi;
    QSet<QString> codes_ouvrables;
    // The clock the load duration is measured on.
    horloge::Horloge* horloge;

    bool en_chargement() const { return en_chargement_; }

    // --- What comes first on a short screen ---

    // The table the screen is about: it keeps the height of its first rows (LIGNES_EN_VUE), so
    // that the body scrolls rather than squeezing it, keeps its right edge clear of the floating
    // button, and a row the keyboard reaches in it is scrolled into view of the body.
    void poser_tableau_principal(QAbstractItemView* tableau);
    QAbstractItemView* tableau_principal() const { return tableau_principal_; }
    // An overview above that table (a row of charts, a map) and the button that folds it.
    // `choisie`: the person's kept choice for this screen, none while he has not chosen;
    // `ouverte`: how it starts on a screen tall enough. Until the person presses the button, the
    // base folds the overview whenever the table's first rows would not show on the first screen
    // below it, and unfolds it again when they would; of several, the first given is unfolded
    // first. Without a button, the overview goes below the table on such a screen instead (below
    // the block of the table, in the layout that holds both; several in the order given) and back
    // to its own place when there is room again; one its screen hides is left alone.
    // `hauteur`: the height the overview takes once drawn, counted while it has never been shown.
    void poser_vue_d_ensemble(QWidget* zone, QAbstractButton* bouton, std::optional<bool> choisie, bool ouverte,
                              int hauteur = 0);
    // Whether an overview's button is being set by the height rule rather than by the person:
    // a screen that keeps the person's choice keeps nothing then.
    bool pliage_automatique() const { return pliage_automatique_; }

Q_SIGNALS:
    // The screen reached the server (true), or not, with a short detail of what is shown.
    void reseau(bool en_ligne, const QString& detail);

    // What a screen may ask of the workspace, each screen emitting those it needs; the workspace
    // connects them all to every screen it makes.
    // The person asked to sign out; emitted once the read cache was emptied.
    void deconnexion();
    // The write queue changed (a write queued, refused writes erased): its counts are read again.
    void file_changee();
    // Writes were sent that the server answers with rows of its own making (the family accounts
    // an import of pupils builds from their guardians): the copy catches up with a synchronisation.
    void synchronisation_voulue();
    // A list or a record to open, `defauts` its filter or the new record's values.
    void ouvrir_ressource(const QString& ressource, const QVariantMap& defauts);
    // A menu entry to go to, by its code.
    void ouvrir_entree(const QString& code);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    // Fetches and shows what the demand describes. HorsLigne and ErreurApi go out of it.
    virtual void peupler(const Demande& demande) = 0;
    // Called by the screen itself when the selected row of its table changes.
    virtual void _sur_selection() {}

private:
    // One load, and the only place that speaks of load failures.
    void _charger(const Demande& demande);

    // The height rule: the table's first rows, then the overview when there is room.
    void _regler_la_hauteur();
    void _plus_tard();
    // Scrolls the body so that the table's current row (and its header) are in view.
    void _montrer_la_ligne_courante();

    QString titre_;
    bool en_chargement_ = false;
    QAbstractItemView* tableau_principal_ = nullptr;
    struct Repliable {
        QWidget* zone = nullptr;
        QAbstractButton* bouton = nullptr;
        std::optional<bool> choisie;
        bool ouverte = true;
        int hauteur = 0;
        // The button's state as the height rule last left it: found otherwise, a person turned
        // it (his press still being handled, its choice not told yet).
        std::optional<bool> laissee;
        // Without a button: what followed the overview in its layout as the screen built it (a
        // widget or a nested layout), where it goes back to.
        QPointer<QObject> suivant;
        bool suivant_lu = false;
    };
    // Moves the overview `rang` of `vues_` below the table's block `bloc` of `boite`, or back.
    void _placer(int rang, QBoxLayout* boite, QWidget* bloc, bool dessous);
    QList<Repliable> vues_;
    bool pliage_automatique_ = false;
    bool reglage_prevu_ = false;
    // The floor last set on the main table, and the one its screen set of its own (when it sizes
    // its table itself), which a higher floor of ours never replaces.
    int plancher_pose_ = -1;
    int minimum_propre_ = 0;
};

// ---- What makes a menu screen -------------------------------------------------------------

// Makes a menu screen from the API client, the capabilities and the read cache, without parent
// (the workspace puts it into its stack).
using Fabrique = std::function<EcranMetier*(api::client::ClientApi*, const capacites::Capacites*, cache::Cache*)>;

template <class E> Fabrique fabrique() {
    return [](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        return static_cast<EcranMetier*>(new E(client, capacites, cache));
    };
}

// Menu codes with their factories, in registry order.
using Registre = QList<std::pair<QString, Fabrique>>;

}  // namespace ecran
