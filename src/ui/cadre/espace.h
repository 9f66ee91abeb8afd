// The workspace: three columns (the rail, the context panel, the work column with the breadcrumb
// bar over the stack of screens and pages) and the status bar. This file declares the registry of
// menu screens, the workspace's constants (the step of the history in `etape.h`, the gesture
// tables in `gestes.h`), the context panel, the breadcrumb bar, the screen stack, and the workspace's breadcrumb path.
// The panel, the bar and the stack only draw and report by signals; the workspace decides.
#pragma once

#include "api/annees.h"
#include "api/enseignant.h"
#include "catalogue/commandes.h"
#include "catalogue/menu.h"
#include "socle/horloge.h"
#include "socle/json.h"
#include "synchro/synchro.h"
#include "ui/cadre/etape.h"
#include "ui/cadre/gestes.h"
#include "ui/cadre/repartiteur.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLineEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QThread;
class QTimer;

namespace api::instance {
struct Marque;
}
namespace widgets {
class Bandeau;
class BarreEtat;
class Rail;
}  // namespace widgets
namespace selecteur {
class Selecteur;
}
namespace ui::classes {
class EcranClasses;
}
namespace ui::recherche {
class PaletteRecherche;
}

namespace espace {

// ---- The registry of menu screens ----------------------------------------------------------

// The factories of menu screens and their registry (`ecran::Fabrique`, `ecran::Registre`).
using ecran::Fabrique;
using ecran::fabrique;
using ecran::Registre;

// The workspace's own entries and the establishment screens, merged once: `propres` in order,
// then each entry of `etablissement` in its own order; a code held by both keeps its place among
// the own entries and takes the establishment's factory.
Registre fusionner(const Registre& propres, const Registre& etablissement);

// The registry: 24 codes, the 11 own ones then the 13 establishment ones. A screen whose module
// is not built yet is made as a placeholder that says so (EcranAVenir).
const Registre& ECRANS();
// The registry's codes, in order.
QStringList codes_du_registre();
// The factory of a code; nullptr for a code the registry does not hold.
const Fabrique* fabrique_de(const QString& code);

// Placeholder of a screen whose module is not on this workstation yet: its title, and one
// sentence in the body. It loads nothing and never fails.
class EcranAVenir : public ecran::EcranMetier {
    Q_OBJECT
public:
    static inline const QString PHRASE = QStringLiteral("Cet écran n'est pas encore disponible sur ce poste.");

    EcranAVenir(const QString& code, const QString& titre, api::client::ClientApi* client,
                const capacites::Capacites* capacites, cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    const QString code;

protected:
    void peupler(const ecran::Demande& demande) override;
};

// ---- Constants -----------------------------------------------------------------------------

inline constexpr int LARGEUR_VOLET = 230;
inline constexpr int LARGEUR_ETROITE = 960;
inline constexpr int ANTI_REBOND_SECONDES = 20;
// The synchronisation a return of the network asks for waits only this long after the previous
// start: the queue kept offline leaves within seconds of the instance's first answer.
inline constexpr int RETOUR_APRES_MS = 3000;
inline constexpr int PERIODE_SYNCHRO_MS = 300000;
inline const QString TOUT_LE_PERIMETRE = QStringLiteral("Tout mon périmètre");

// ---- The context panel ---------------------------------------------------------------------

class Volet : public QFrame {
    Q_OBJECT
public:
    explicit Volet(QWidget* parent = nullptr);

    // Shows the group's label in capitals and its entries under the titles of their sections;
    // emits nothing and leaves no current row.
    void remplir(const menu::Groupe& groupe, const QList<menu::Entree>& entrees);
    // Makes the first row of that code the current one (which emits `ouvre` when it changed).
    void choisir(const QString& code);
    // The openable codes, in display order.
    QStringList codes() const;

    QLabel* titre;
    QListWidget* liste;
    // The code of each row of `liste`; empty for a section title.
    QStringList codes_des_lignes;

Q_SIGNALS:
    void ouvre(const QString& code);

private:
    void _sur_ligne(int rang);
};

// ---- The breadcrumb bar --------------------------------------------------------------------

// One link of the path: its label and its rank in the history (-1: a landmark).
using Maillon = std::pair<QString, int>;

class FilAriane : public QFrame {
    Q_OBJECT
public:
    static constexpr int HAUTEUR = 38;

    explicit FilAriane(QWidget* parent = nullptr);

    // Enables the arrows and replaces the path. The old path's widgets are deleted later, never
    // at once: this runs inside the click of one of them.
    void poser(const QList<Maillon>& maillons, bool peut_reculer, bool peut_avancer);
    // The whole path as one text, links joined by " › ".
    QString texte() const;

    QPushButton* bouton_precedent;
    QPushButton* bouton_suivant;

Q_SIGNALS:
    void aller(int rang);
    void precedent();
    void suivant();

private:
    QPushButton* _fleche(const QString& texte, const QString& infobulle);

    QHBoxLayout* _h;
    QHBoxLayout* _chemin;
};

// ---- The stack of screens and pages --------------------------------------------------------

class PileDesEcrans : public QStackedWidget {
    Q_OBJECT
public:
    static constexpr int MARGE = 24;

    explicit PileDesEcrans(QWidget* parent = nullptr);

    // Makes `bouton` the widget floating at the bottom right, above every page.
    void poser_flottant(QWidget* bouton);

    QPointer<QWidget> flottant;

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void _placer(int rang = 0);
};

// ---- The workspace -------------------------------------------------------------------------

// A rail group with its entries in panel order.
using GroupeEtEntrees = std::pair<menu::Groupe, QList<menu::Entree>>;

// Keeps, for the next launch, the school viewed (none: the whole scope) and the year label.
using Retenir = std::function<void(const std::optional<QString>& ecole, const QString& annee)>;

// Sets the class that a menu screen shows: the first item of its class chooser whose data is
// `classe`, else the rank of the record of that identifier among its classes. False when the
// screen has no chooser or does not list the class.
bool choisir_la_classe(QWidget* ecran, const QString& classe);

// ==== Synchronisation control and network state (bodies in espace_synchro.cpp) ====

// Arms a single shot: calls `fin` after `ms` milliseconds, unless `contexte` is gone by then.
using Minuterie = std::function<void(QObject* contexte, int ms, std::function<void()> fin)>;
// The clock of the 20-second gap between two starts and the arming of postponed starts, taken by
// every workspace at its construction. Tests put a fake clock and a recording arming here before
// they build a workspace; nullptr and an empty function put the real ones back.
void poser_le_temps(horloge::Horloge* horloge, Minuterie minuterie);
horloge::Horloge* horloge_du_temps();
Minuterie minuterie_du_temps();
// The arming of the offline probe's single shots, apart from the anti-bounce's, taken by every
// workspace at its construction; an empty function puts the real one back.
void poser_la_minuterie_de_sonde(Minuterie minuterie);
Minuterie minuterie_de_sonde();
// The same for the idle probe's single shots (the question asked while online and quiet).
void poser_la_minuterie_de_veille(Minuterie minuterie);
Minuterie minuterie_de_veille();

// ==== End of the synchronisation block ====

// What the window hands over besides the shared stores.
struct OptionsEspace {
    // The school and year label this account viewed last; either may be empty.
    std::pair<QString, QString> regard{};
    Retenir retenir{};
    // A first download still running, which the workspace takes as its synchronisation.
    QThread* chargement = nullptr;
    // The instance is known silent at the opening: the link starts lost, the probe asks for it.
    bool liaison_perdue = false;
    // The data folder whose configuration holds the fold of the panel (empty: the user's).
    QString dossier{};
    // Asked by "synchronise now" first: true when the capabilities were missing, have now come,
    // and whoever holds them opens the account again with them (the synchronisation then waits).
    std::function<bool()> redemander_capacites{};
};

// The three-column shell of one open account: the icon rail, the context panel, the work column
// (breadcrumb bar, archive banner, stack of screens and pages) and the status bar. It builds
// every menu screen once, opens each on demand and keeps the history of what was shown, like a
// browser. It shares the window's stores; it owns none of them.
class Espace : public QWidget, public modale::Navigateur, public repartiteur::Lieu {
    Q_OBJECT
    // Whether the window's lock screen stands over the workspace: behind it the workspace hears
    // no key. Also written by its name, by the window.
    Q_PROPERTY(bool verrouille READ verrouille WRITE poser_verrouille)
public:
    // Builds the whole workspace, screens included, and opens the first group's first screen.
    Espace(api::client::ClientApi* client, const capacites::Capacites* capacites, const api::instance::Marque* marque,
           cache::Cache* cache = nullptr, attente::FileDattente* file = nullptr, miroir::Miroir* miroir = nullptr,
           QWidget* parent = nullptr, OptionsEspace options = {});
    // A bare shell with none of its parts: the fields are set by whoever uses it.
    explicit Espace(QWidget* parent = nullptr);
    ~Espace() override;

    // ---- The stores (shared, not owned) ----
    api::client::ClientApi* client = nullptr;
    Retenir retenir{};
    const capacites::Capacites* capacites = nullptr;
    const api::instance::Marque* marque = nullptr;
    cache::Cache* cache = nullptr;
    miroir::Miroir* miroir = nullptr;
    attente::FileDattente* file = nullptr;

    // ---- The synchronisation state ----
    QPointer<QThread> fil_synchro{};

    // ---- The palette's memory ----
    QStringList recents{};
    QPointer<ui::recherche::PaletteRecherche> palette{};

    // ---- The person and what is viewed ----
    std::optional<api::enseignant::Compte> compte{};
    selecteur::Selecteur* selecteur = nullptr;
    selecteur::Selecteur* selecteur_annee = nullptr;
    widgets::Bandeau* bandeau_annee = nullptr;

    // ---- The fold of the panel ----
    bool replie = false;

    // ---- Screens and history ----
    PileDesEcrans* pages = nullptr;
    QPushButton* bouton_flottant = nullptr;
    QList<Etape> historique{};
    int position = -1;
    // For each page shown over a screen, the widget that had the keyboard when it came.
    QHash<QWidget*, QPointer<QWidget>> clavier_avant_;
    QList<menu::Entree> cachees{};
    QList<menu::Entree> entrees{};
    // The screens made so far: a screen is made at its first opening (`ecran_de`), not with the
    // workspace, which bounds the workspace's opening and its memory to the screens a person opens.
    QMap<QString, ecran::EcranMetier*> ecrans{};
    // Every code that gets a screen, panel entries then hidden sub-pages, made or not yet.
    QStringList codes_des_ecrans{};
    // Screens made since construction.
    int ecrans_faits = 0;
    QList<GroupeEtEntrees> groupes{};

    // ---- The frame ----
    widgets::Rail* rail = nullptr;
    QPushButton* bouton_repli = nullptr;
    QPushButton* bouton_synchro = nullptr;
    QPushButton* bouton_recherche = nullptr;
    QPushButton* bouton_aide = nullptr;
    QPushButton* bouton_mode = nullptr;
    Volet* volet = nullptr;
    widgets::BarreEtat* barre = nullptr;
    FilAriane* fil = nullptr;

    // ---- Entries and grouping ----
    bool est_universitaire();

    // ---- Opening screens and the history ----
    // Whether the code gets a screen here, made or still to make.
    bool a_l_ecran(const QString& code) const override;
    // The screen of the code, made now when this is its first use; nullptr for a code without one.
    ecran::EcranMetier* ecran_de(const QString& code) override;
    void sur_groupe(const QString& cle) override;
    void empiler(modale::Page* page) override;
    void retirer_la_page(modale::Page* page) override;
    void empiler(QWidget* page);
    void retirer_la_page(QWidget* page);
    void precedent() override;
    void suivant() override;
    void aller_au_rang(int rang) override;

    // ---- The breadcrumb path ----
    // The (group label, screen label) of a menu code: its panel entry, else its hidden entry
    // with the group of its parent resource; ("", code) for a code found nowhere.
    std::pair<QString, QString> libelle_de(const QString& code) const override;

    // ---- Search and opening rows ----
    QString contexte_courant() const;
    void rechercher(const QString& texte = QString(), const QString& contexte = QString()) override;
    void ouvrir_la_ligne(const QString& nom, const QString& identifiant) override;
    bool sait_ouvrir(const QString& nom, const QVariantMap& defauts = {}) const override;
    QWidget* page_montree() const override { return ecran_courant(); }
    void aller_a_la_classe(const QString& code, const QString& classe);
    QWidget* ecran_courant() const override;
    QString code_courant() const override;

    // ---- The fold of the panel ----
    void basculer_repli() override;

    // ---- Typed work not yet sent (bodies in espace_saisies.cpp) ----
    // What the screens and pages of the workspace hold typed and not sent, one sentence each.
    QStringList travail_non_envoye() const;
    // Asked before a gesture that would throw typed work away (the window's close, the sign-out,
    // a change of school or year): true when nothing would be lost, when the person confirms with
    // `bouton`, or when the program is ending on a signal; « Annuler » keeps everything (false).
    bool laisser_perdre(const QString& titre, const QString& bouton) override;
    // The program ends on a signal: every screen and page keeps what it can of its typed work as a
    // draft (page::PageDuPoste::garder_en_brouillon).
    void garder_les_brouillons();

    // ==== Synchronisation control and network state (bodies in espace_synchro.cpp) ====
    // The rail button and the command: a forced synchronisation, at once.
    void synchroniser_maintenant() override;

    // ---- The link followed both ways (bodies in espace_reseau.cpp) ----
    // A request of the workspace's own client reached the instance or got no answer.
    void sur_liaison(bool repondu);

    // ---- School and year selectors (bodies in selecteurs.cpp) ----
    // Makes the entry of that school current (empty: the whole scope), which switches as a click
    // does; false without selector or without that school.
    bool choisir_l_ecole(const QString& identifiant) override;
    // Makes the entry of that year label current, which switches as a click does; false without
    // selector or without that label.
    bool choisir_l_annee(const QString& libelle) override;
    // The open year (the default of the proposed years) made current through the year selector.
    void revenir_a_l_annee_ouverte();

    // ==== Commands and gestures (the dispatcher, repartiteur.h) ====
    // Hands a key, palette line or menu entry to the dispatcher; true when something was done.
    bool executer(const QString& commande);
    // The dispatcher of this workspace's gestures.
    repartiteur::Repartiteur& repartiteur() const;
    // Whether the account has a real choice of schools, and the years one can view here.
    bool a_le_choix_de_l_ecole() const override;
    QList<annees::AnneeRegardee> annees_a_choisir() const override;
    // Whether the window's lock screen stands over the workspace.
    bool verrouille() const override { return verrouille_; }
    void poser_verrouille(bool oui) { verrouille_ = oui; }

    // ---- The workspace as its dispatcher sees it (repartiteur::Lieu) ----
    QWidget* comme_widget() override { return this; }
    const QMap<QString, ecran::EcranMetier*>& ecrans_deja_faits() const override { return ecrans; }
    const QStringList& codes_a_ecran() const override { return codes_des_ecrans; }
    const QList<GroupeEtEntrees>& groupes_du_rail() const override { return groupes; }
    const capacites::Capacites* capacites_servies() const override { return capacites; }
    const std::optional<api::enseignant::Compte>& compte_ouvert() const override { return compte; }
    api::client::ClientApi* client_du_compte() const override { return client; }
    attente::FileDattente* file_d_attente() const override { return file; }
    bool est_replie() const override { return replie; }
    QWidget* page_en_vue() const override { return pages ? pages->currentWidget() : nullptr; }
    widgets::BarreEtat* barre_d_etat() const override { return barre; }
    QListWidget* liste_du_volet() const override { return volet ? volet->liste : nullptr; }
    QStringList codes_des_lignes_du_volet() const override { return volet ? volet->codes_des_lignes : QStringList(); }
    QStringList codes_du_volet() const override { return volet ? volet->codes() : QStringList(); }
    QWidget* fil_d_ariane() const override { return fil; }
    const QList<Etape>& etapes() const override { return historique; }
    int rang_de_l_etape() const override { return position; }

public Q_SLOTS:
    // The target of the screens' requests to go to a menu entry.
    void aller_a(const QString& code) override;

public:
    void aller_a_sans_charger(const QString& code) override;

Q_SIGNALS:
    void deconnexion();
    void mode_demande(const QString& mode);
    void verrouiller();

protected:
    void mousePressEvent(QMouseEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private Q_SLOTS:
    // The screens' requests land here (connected by member pointer in `brancher`): the sign-out
    // request, handed to the dispatcher, and the other targets.
    void _demander_la_deconnexion();
    void _ouvrir_ressource_avec(const QString& nom, const QVariantMap& defauts);
    void _rafraichir_file();
    // Tells the status bar whether every resource of the plan is whole in the mirror; returns
    // the resources still missing, in the plan's order.
    QStringList _verifier_la_copie();

private:
    std::pair<QString, QString> libelle_de(const QString& code, QStringList& vus) const;
    void brancher(ecran::EcranMetier* ecran);
    // The dispatcher's signals, said again as the workspace's own.
    void relayer_le_repartiteur();

    repartiteur::Repartiteur* repartiteur_;
    QString dossier_;
    bool verrouille_ = false;

    // ---- The stores (shared, not owned) ----
    std::pair<QString, QString> _regard_retenu{};
    std::function<bool()> _redemander_capacites{};

    // ---- The synchronisation state ----
    bool _etait_en_ligne = false;
    std::optional<synchro::Rapport> _dernier_rapport{};
    bool _rejeu_en_cours = false;
    QTimer* _minuteur_synchro = nullptr;
    bool _synchro_a_refaire = false;
    bool _synchro_reportee = false;
    std::optional<qint64> _derniere_synchro{};  // monotonic milliseconds

    // ---- The person and what is viewed ----
    std::vector<Json> _lignes_annees{};
    QList<annees::AnneeRegardee> _annees_proposees{};

    // ---- The fold of the panel ----
    std::optional<int> _largeur{};

    // ---- Screens and history ----
    bool _dans_l_historique = false;

    // ---- Construction ----
    void _brancher_l_apercu_de_paie(ecran::EcranMetier* fiches);
    // Builds the screen of a menu code, given the account's rights, into the stack.
    ecran::EcranMetier* _poser_l_ecran(const QString& code);
    // The codes of the entries (and hidden sub-pages) noted as openable, each code once; the
    // screens made get the whole set.
    void _noter_les_codes();
    QSet<QString> _ouvrables{};
    // One rail entry per group, in their order (the earlier ones taken away first).
    void _poser_le_rail();
    // After a synchronisation: the account as the server now says it; a change of its rights or
    // of its menu redraws the menu, each screen under the new rights.
    void _suivre_les_droits();
    // While the zone of the school shown is not known (a teacher's first sign-in whose answers
    // were lost), asks it again once the server answered; a zone learned moves the day every
    // screen shows, which reads it again.
    void _suivre_le_fuseau();

    // ---- Entries and grouping ----
    QList<menu::Entree> _entrees();
    QList<menu::Entree> _visibles();
    void _regrouper_le_volet();

    // ---- Opening screens and the history ----
    // The factory of a menu code's screen; nullptr for a code none of the rules resolves.
    Fabrique _ecran_pour(const QString& code) const;
    void _ouvrir(const QString& code);
    // False while a screen is shown without its load (`aller_a_sans_charger`).
    bool _charger_en_ouvrant = true;
    void _montrer_l_ecran(ecran::EcranMetier* ecran, const QString& code);
    void _noter(const Etape& etape);
    void _montrer(const Etape etape);

    // ---- The breadcrumb path ----
    // Rebuilds the whole path from the history and hands it to the bar.
    void _dessiner_le_fil();

    // ---- Search and opening rows ----
    QPushButton* _poser_le_bouton_de_recherche();
    void _sur_bouton_flottant();
    void _dire_sur_l_ecran(const QString& texte, const QString& ton = QStringLiteral("alerte"));
    QString _pourquoi_pas(const QString& nom) const;
    // Whether a teacher's pupil opens over « Mes classes » (no pupils screen, rights that read records).
    bool _les_classes_ouvrent_les_fiches() const;
    void _ouvrir_la_liste(ecran::EcranMetier* ecran, const QString& nom, const QVariantMap& filtre,
                          const QString& titre);

    // ---- The fold of the panel ----
    void _appliquer_repli();

    // ==== Synchronisation control and network state (bodies in espace_synchro.cpp) ====
    // The link state as last reported: by a screen's load, or by the end of a synchronisation. A
    // return to online asks for a synchronisation; the periodic timer is made at the first call.
    void _sur_reseau(bool en_ligne, const QString& detail);
    // Follows a first download handed over still running: its progress, then its report as the
    // end of a synchronisation; then tells it that the workspace listens.
    void _suivre_le_chargement(QThread* chargement);
    // Asks for a synchronisation now: noted while a followed thread runs (redone at its end);
    // unforced, postponed (never lost) when the last start is less than 20 s old.
    void _rejouer(bool force = false, bool retour = false);
    // The postponed request: made only when still online.
    // `retour`: the postponed start is a return's, held back by RETOUR_APRES_MS only.
    void _rejouer_reporte(bool retour = false);
    // The server just answered the idle question: a write waiting in the queue goes now (after the
    // short wait of a return), whatever its place in the queue and however it got there (queued by
    // a thread, or folded into a write while it was under way). Not while a synchronisation runs; after one that
    // met failures worth retrying, only once the usual wait between two has passed.
    void _rejouer_ce_qui_attend();
    // Creates and starts the periodic timer once.
    void _minuteur_de_synchro();
    // A tick of the periodic timer: an unforced request, online only.
    void _tic_de_synchro();
    void _sur_avance_chargement(int rang, int total, const QString& ressource, int lignes);
    void _sur_avance_synchro(int rang, int total, const QString& ressource, int lignes);
    // The end of a synchronisation or of the followed download: the outcome in one line, the rail
    // button back, the open screen reloaded when something changed, the counters, a noted request.
    void _sur_fin_synchro(const synchro::Rapport& rapport);
    horloge::Horloge* _horloge = horloge_du_temps();
    Minuterie _minuterie = minuterie_du_temps();

    // ---- The link followed both ways (bodies in espace_reseau.cpp) ----
    // Sets the link state; a change is one line in the log. Offline, the probe starts (first
    // delay); online, a pending probe is dropped.
    void _poser_liaison(bool en_ligne);
    // Listens to the client's requests and to the system's reachability signal, once.
    void _ecouter_la_liaison();
    // Arms the next probe after `_delai_sonde_ms`; a later arming or a return online cancels it.
    void _armer_la_sonde();
    // Asks the instance, on a thread of its own, whether it answers (nothing when online, or
    // while a probe is out).
    void _sonder();
    // The probe's answer: online (and a synchronisation, under the anti-bounce) at the first
    // answer; otherwise the client hears whether the server was silent (`attendu`) or refused at
    // once, and the next probe comes twice as late, at most a minute.
    void _sur_sonde(bool repondu, bool attendu);
    // The system says the network changed: the probe starts again from its first delay.
    void _sur_joignabilite();
    Minuterie _minuterie_sonde = minuterie_de_sonde();
    // Online and idle, the same question every VEILLE_MS: no answer turns the link offline.
    void _armer_la_veille();
    void _veiller();
    void _sur_veille(bool repondu, bool attendu);
    Minuterie _minuterie_veille = minuterie_de_veille();
    int _generation_veille = 0;
    // Answers the workspace's own client got, and their count when the idle question left.
    int _reponses_entendues = 0;
    int _reponses_a_la_veille = 0;
    int _delai_sonde_ms = 0;
    int _generation_sonde = 0;
    QPointer<QThread> _fil_sonde{};
    bool _liaison_ecoutee = false;
    bool _joignabilite_systeme = false;

    // ---- School and year selectors (bodies in selecteurs.cpp) ----
    // The school selector, none when there is no school to choose (the single school is then set
    // on the client); it restores the remembered school without switching.
    selecteur::Selecteur* _fabriquer_selecteur();
    // The switch of the selector's entry `rang`: the client's school, the years of the new scope,
    // the remembered view, the panel, the tooltip, the status bar, the open screen reloaded.
    void _sur_ecole(int rang);
    QString _nom_de_l_ecole_regardee() const;
    void _dire_l_ecole(const QString& nom);
    // The year rows of the mirror and the years proposed for the viewed school.
    void _lire_les_annees();
    // Sets the client's year (the client's, else the remembered, else the open one); the year
    // selector when at least two years are proposed, else none.
    selecteur::Selecteur* _fabriquer_selecteur_annee();
    selecteur::Selecteur* _creer_le_selecteur_annee();
    void _garnir(selecteur::Selecteur* boite);
    // After a change of school: the same year label when the new scope has it, else its open
    // year; the selector refilled, or made now when the scope first offers two years.
    void _remplir_les_annees();
    void _sur_annee(int rang);
    // Whether a year is there to choose: a selector with at least two years.
    bool _annee_au_choix() const;
    // The archive banner and the year selector's tooltip.
    void _dire_l_annee();
    // What the banner adds while the school viewed (or a school of the perimeter) has its next year
    // not yet active: « Année … pas encore active : effectif de l'école compté sur … (archive). »;
    // "" otherwise.
    QString _annee_pas_encore_active() const;
    void _retenir_le_regard();
    // Puts the selectors into the header of a screen being shown.
    void _poser_les_selecteurs(ecran::EcranMetier* ecran);
    // Reloads the screen in view, if it is a screen, under the full veil saying `texte`.
    void _recharger_l_ecran_ouvert(const QString& texte);
    friend struct essai::Acces<Espace>;
};

}  // namespace espace
