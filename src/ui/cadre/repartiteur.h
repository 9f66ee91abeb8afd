// The command road of the workspace: the binding of a list of keys, once each, the reading of the
// members a screen or page offers (page::PageDuPoste), and the workspace's dispatcher (`Repartiteur`), which the
// workspace owns and hands every gesture to: keys, palette lines, menu entries, Escape, F5, the search field of what is
// in view, the workspace's own commands and the right-click menus. Window thread only.
#pragma once

#include "api/annees.h"
#include "api/enseignant.h"
#include "catalogue/commandes.h"
#include "catalogue/menu.h"
#include "ui/cadre/etape.h"
#include "ui/kit/page.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QLineEdit;
class QListWidget;
class QObject;
class QShortcut;
class QWidget;

namespace api::client {
class ClientApi;
}
namespace attente {
class FileDattente;
}
namespace capacites {
struct Capacites;
}
namespace ecran {
class EcranMetier;
}
namespace widgets {
class BarreEtat;
class MenuContextuel;
}  // namespace widgets

namespace repartiteur {

// Binds each (key in portable notation, command) pair on `parent`, in order: a key Qt cannot read
// and a key already bound are passed over, so the first pair of a key wins. `quand` is called with
// the key as bound and the pair's command each time the key fires. The shortcuts are children of
// `parent`; the map holds them by their key's portable text.
QMap<QString, QShortcut*> brancher(QWidget* parent, const QList<std::pair<QString, QString>>& paires,
                                   const std::function<void(const QString& touche, const QString& commande)>& quand);

// The portable text of a key as Qt reads it back ("" when Qt cannot read it).
QString portable(const QString& touche);

// The button `quoi` of a screen or page (page::PageDuPoste::bouton); nullptr when it has none.
QAbstractButton* bouton_de(QWidget* cible, page::Bouton quoi);
// The screen or page's own handling of a gesture word (page::PageDuPoste::executer_commande).
bool executer_commande(QWidget* cible, const QString& commande);
// F2 where the keyboard stands in an editable cell of `cible`: that cell's editor opened.
bool editer_la_cellule(QWidget* cible);
// The search field of a screen or page (the screen's accessor, else that of a screen it holds),
// whether shown or not; nullptr when none.
QLineEdit* champ_de_recherche(QWidget* cible);
// The screen a page carries (the child list's `ecran`), or nullptr.
QWidget* ecran_porte(QWidget* page);

// The workspace as its dispatcher sees it (the workspace, `espace.h`, is the one such place): what
// it reads of the screens, the history, the panel and the account, and what it asks the workspace
// to do. What the dispatcher tells the workspace goes back by the dispatcher's signals.
class Lieu {
public:
    // The workspace as a widget: the parent of the keys, menus and veils.
    virtual QWidget* comme_widget() = 0;
    // ---- What it reads ----
    virtual const QMap<QString, ecran::EcranMetier*>& ecrans_deja_faits() const = 0;
    virtual const QStringList& codes_a_ecran() const = 0;
    virtual const QList<std::pair<menu::Groupe, QList<menu::Entree>>>& groupes_du_rail() const = 0;
    virtual const capacites::Capacites* capacites_servies() const = 0;
    virtual const std::optional<api::enseignant::Compte>& compte_ouvert() const = 0;
    virtual api::client::ClientApi* client_du_compte() const = 0;
    // The account's queue of writes (none: the workspace does not synchronise).
    virtual attente::FileDattente* file_d_attente() const = 0;
    virtual bool est_replie() const = 0;
    // The screen or page shown in the stack (nullptr without a stack).
    virtual QWidget* page_en_vue() const = 0;
    virtual widgets::BarreEtat* barre_d_etat() const = 0;
    // The panel's list, the code of each of its rows, its openable codes (none without a panel).
    virtual QListWidget* liste_du_volet() const = 0;
    virtual QStringList codes_des_lignes_du_volet() const = 0;
    virtual QStringList codes_du_volet() const = 0;
    virtual QWidget* fil_d_ariane() const = 0;
    virtual const QList<espace::Etape>& etapes() const = 0;
    virtual int rang_de_l_etape() const = 0;
    virtual bool verrouille() const = 0;
    virtual bool a_l_ecran(const QString& code) const = 0;
    virtual QString code_courant() const = 0;
    virtual QWidget* ecran_courant() const = 0;
    virtual std::pair<QString, QString> libelle_de(const QString& code) const = 0;
    virtual bool a_le_choix_de_l_ecole() const = 0;
    virtual QList<annees::AnneeRegardee> annees_a_choisir() const = 0;
    // ---- What it asks ----
    virtual ecran::EcranMetier* ecran_de(const QString& code) = 0;
    virtual void aller_a(const QString& code) = 0;
    // Goes to the entry as `aller_a` does, its screen shown but not loaded: the caller loads it.
    virtual void aller_a_sans_charger(const QString& code) { aller_a(code); }
    virtual void sur_groupe(const QString& cle) = 0;
    virtual void precedent() = 0;
    virtual void suivant() = 0;
    virtual void aller_au_rang(int rang) = 0;
    virtual void rechercher(const QString& texte = QString(), const QString& contexte = QString()) = 0;
    virtual void ouvrir_la_ligne(const QString& nom, const QString& identifiant) = 0;
    virtual void basculer_repli() = 0;
    virtual void synchroniser_maintenant() = 0;
    virtual bool choisir_l_ecole(const QString& identifiant) = 0;
    virtual bool choisir_l_annee(const QString& libelle) = 0;
    // Asked before a gesture that would throw typed work away; true when nothing is lost.
    virtual bool laisser_perdre(const QString& titre, const QString& bouton) = 0;

protected:
    Lieu() = default;
    ~Lieu() = default;
};

// The one dispatcher of one workspace: it owns the bound keys and the count of dispatched
// commands, acts through the workspace's screens, history and selectors, and says by its
// signals what the workspace is to do on its own.
class Repartiteur : public QObject {
    Q_OBJECT
public:
    // A child of `parent` (the workspace itself), serving `lieu` for its whole life.
    Repartiteur(Lieu& lieu, QObject* parent);

    // Binds every key of the shortcut table, then the platform's Back and Forward keys, once each.
    void brancher_les_raccourcis();
    // The one dispatcher of keys, palette lines and menu entries; true when something was done.
    bool executer(const QString& commande);
    // How many times a usage key was dispatched (0 when never).
    int usage(const QString& cle) const;
    // The screen or page in view; for a page that carries a screen, that screen.
    QWidget* cible_des_gestes() const;
    // A gesture through the target's own handling or one of its buttons; true when done.
    bool geste_sur(QWidget* cible, const QString& commande);
    // The sign-out request of the workspace and of its screens: asks first when writes wait.
    void demander_la_deconnexion();
    // The palette's commands and the help page.
    QList<commandes::Commande> commandes() const;
    void aide();
    // The right-click menus: built without being shown, then shown.
    widgets::MenuContextuel* menu_du_rail(const QString& cle);
    void montrer_le_menu_du_rail(const QString& cle, const QPoint& position);
    widgets::MenuContextuel* menu_du_volet(const QPoint& position);
    void montrer_le_menu_du_volet(const QPoint& position);
    widgets::MenuContextuel* menu_du_fil();
    void montrer_le_menu_du_fil(const QPoint& position);

    // The bound keys, by their portable text; each key once.
    QMap<QString, QShortcut*> raccourcis{};
    // How many times each usage key was dispatched, in order of first use.
    commandes::Usages usages{};

Q_SIGNALS:
    // The sign-out confirmed, a change of light and dark modes asked, the lock asked.
    void deconnexion();
    void mode_demande(const QString& mode);
    void verrouiller();

private:
    // Whether pressing `bouton` on `cible` counts: enabled, and not hidden within the target.
    static bool _pressable(const QAbstractButton* bouton, const QWidget* cible);
    void _annoncer(const QString& texte);
    QLineEdit* _champ_de_recherche(QWidget* cible) const;
    bool _chercher_dans_l_ecran();
    bool _actualiser();
    QWidget* _page_courante() const;
    bool _echap();
    bool _fermer_la_page();
    bool _enregistrer_la_page();
    bool _entree_voisine(int pas);
    // Mode, school, year, sign-out and list gestures.
    void _basculer_mode();
    bool _changer_d_ecole();
    bool _changer_d_annee();
    void _se_deconnecter();
    bool _geste_de_liste(const QString& reste);

    Lieu& espace_;
    // Set while a sign-out already confirmed goes through the profile screen's button.
    bool _deconnexion_confirmee = false;
};

}  // namespace repartiteur
