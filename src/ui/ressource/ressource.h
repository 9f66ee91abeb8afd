// The screen of every catalogue resource: a full-width table read from the mirror only, a search
// box and a toolbar above it, the per-pupil view of the marks and absences, the rights that show
// or hide the write controls, and the selection of rows. The catalogue says the columns and the
// fields; the screen draws them. Its writing half (form, saving, deletion, actions, exports,
// record windows, the row menu), the column filter and sort choices, the charts and the map come
// with their own modules: their handlers are wired here and do nothing until then.
#pragma once

#include "catalogue/ressources.h"
#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/carte.h"
#include "ui/kit/ecran.h"
#include "ui/kit/export.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QIcon;
class QLineEdit;
class QPushButton;
class QTimer;

namespace formulaire {
class FormulaireRessource;
}
namespace widgets {
class BarreOutils;
class MenuContextuel;
}  // namespace widgets
namespace vignettes {
class Vignettes;
}

namespace ressource {

// Path prefix of the catalogue resources in the instance's API.
inline const QString PREFIXE = QStringLiteral("/ressources/");
// The height no chart of the overview row exceeds.
inline constexpr int HAUTEUR_ENSEMBLE = 290;
// The height of the map of the shown rows.
inline constexpr int HAUTEUR_CARTE = 360;
// What a chart card adds above its chart: its title and insets.
inline constexpr int HAUTEUR_TITRE_DE_CARTE = 48;
// What the first cell of a row waiting in the queue says.
inline const QString A_ENVOYER = QStringLiteral("À envoyer au retour du réseau.");
inline const QString SANS_MIROIR = QStringLiteral("Le miroir n'est pas ouvert.");

// The map of the shown rows (the maps module's widget) and the row of the overview's chart cards.
using CarteGeo = carte::Carte;
using Rangee = graphiques::Rangee;

// The sort key of a cell value: numbers (group 0) by value, then texts and truth values (group 1)
// in folded order, then the empty (group 2).
struct CleDeTri {
    int groupe = 2;
    double nombre = 0.0;
    QString texte{};
    bool operator<(const CleDeTri& autre) const;
    bool operator==(const CleDeTri& autre) const;
};
CleDeTri _cle_de_tri(const Json& valeur);
// The display text of a value in sentences and titles: none is empty, truth values "oui" and "non",
// anything else its plain text form.
QString _texte(const Json& valeur);
// The readable reason of a refusal: the body's `message` (else the refusal's own), then " — " and
// the fields of its `champs` in the server's order ("Libellé : texte texte; cle : texte"), each
// named by its label in `libelles` when it has one there (its key otherwise; none for the
// refusals of no field). A message that is only an HTTP reason phrase gives way to the refusal's.
QString _raison(const ErreurApi& erreur, const QHash<QString, QString>& libelles = {});
// The labels a person reads for the keys of a resource's rows: its form's fields, then its
// columns, then the school and the school year.
QHash<QString, QString> _libelles_des_champs(const ressources::Ressource& ressource);
// Whether a value counts as given: not null, empty text, zero or false (a list or an object does).
bool donnee(const Json& valeur);
// Every member of `dessous`, then those of `dessus` over them.
void superposer(Json& dessous, const Json& dessus);
// A text as it is, any other value in its text form: how a row's identifier reads.
QString texte_ou_id(const Json& valeur);
// A value made safe as one segment of an API path: empty for none, empty text, zero or false;
// every byte but ASCII letters, digits and "-._~" percent-encoded.
QString _segment(const Json& valeur);
// The sentences of the writing half.
inline const QString CONFLIT = QStringLiteral(
    "L'établissement a répondu : quelqu'un a modifié cette ligne entre-temps ; voici sa version. Refaites votre "
    "geste si vous le maintenez.");
inline const QString PREFIXE_REPONSE = QStringLiteral("L'établissement a répondu : ");
inline const QString NI_FILE_NI_MIROIR =
    QStringLiteral("Ce poste n'a ni file ni miroir : rien ne peut être enregistré.");
inline const QString CHOISIR_L_ECOLE =
    QStringLiteral("Choisissez l'école de ce versement (en haut de la fenêtre) : chaque école a son carnet de reçus.");
// The gesture a payment just taken offers beside its sentence.
inline const QString VOIR_LE_RECU = QStringLiteral("Voir le reçu");
inline const QString ANNEE_ILLISIBLE = QStringLiteral("L'année du versement n'est pas un nombre.");
// Whether the overview of the resource starts unfolded (the person's remembered choice in the
// configuration, else the catalogue's default), and remembering that choice (written only when it
// changes; a configuration that cannot be read or written is passed over in silence).
bool _vue_d_ensemble_ouverte(const ressources::Ressource& ressource);
// The person's remembered choice for the overview of the screen `nom` (a resource's name), none
// when he never chose or it cannot be read.
std::optional<bool> vue_d_ensemble_choisie(const QString& nom);
void _garder_la_vue_d_ensemble(const QString& nom, bool ouverte);
// The folder of the configuration those two read and write: the data folder unless set (tests).
void poser_le_dossier_de_configuration(const QString& dossier);

class EcranRessource : public ecran::EcranMetier {
    Q_OBJECT
public:
    EcranRessource(const ressources::Ressource& ressource, api::client::ClientApi* client,
                   const capacites::Capacites* capacites, cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    // The (key, header) pairs of the table: the per-pupil ones while `par_eleve`, the catalogue's otherwise.
    const ressources::Paires& colonnes() const;

    // --- Rights and selection ---
    QString figee_par_l_annee() const;
    const Json* ligne_courante() const;
    // Selects the first shown row whose `id`, as text, is `identifiant`; clears the selection
    // when no shown row has it.
    void selectionner(const QString& identifiant);

    void retirer_les_filtres();
    // Filters the table to the rows the clicked category (and series) of `donnees` counts.
    void filtrer_depuis_le_graphique(const ressources::Graphe& graphe, const series::Donnees& donnees,
                                     const QString& categorie, const QString& serie);
    virtual widgets::MenuContextuel* menu_contextuel(const QPoint& position);
    virtual void ouvrir_fiche();
    virtual void nouveau(const QVariantMap& defauts = {});
    virtual void modifier();
    virtual void ouvrir_les_enfants(const QString& enfant);
    virtual void decider(const ressources::Action& action);
    virtual bool ouvrir_le_conseil();
    virtual void supprimer();
    virtual void ouvrir_pdf();
    virtual void ouvrir_pdf_du_groupe();
    virtual void importer();
    // A writing gesture asked by its key or the palette while the viewed year is closed: refused
    // with the year's sentence in the band, rather than silently.
    bool executer_commande(const QString& commande) override;
    virtual void exporter(const std::optional<QList<int>>& rangs = std::nullopt);

    // --- Export of the displayed table (ressource_menu.cpp) ---
    // The table as shown: every column title, and for the displayed rows (or the table rows
    // `rangs`, in the order given, those out of range skipped) the text of every cell; the
    // positions of the columns where an exported cell reads as a number.
    export_::TableauAffiche tableau_affiche(const std::optional<QList<int>>& rangs = std::nullopt) const;
    // What an export of the whole table writes: every row the search and the column filters keep,
    // in the table's order, read from the mirror beyond the rows the table shows when it is cut.
    export_::TableauAffiche tableau_a_exporter();
    // Writes the displayed table (or the rows `rangs`) to `cible`, in the format the filter names,
    // else the one of the file's extension; the outcome in the banner.
    void exporter_vers(const QString& cible, const QString& filtre = QString(),
                       const std::optional<QList<int>>& rangs = std::nullopt);
    // The line a PDF export prints under its title: the count line (`compte` when given, the
    // screen's otherwise), the search, today's date.
    QString bandeau_du_contexte(const QString& compte = QString()) const;

    // --- Forms and record windows ---
    void ouvrir_la_fiche_de(const QString& type_fiche, const Json& ligne, bool garder = false);

    // --- Writing rows without a form (ressource_sans_formulaire.cpp) ---
    // For pages that write this screen's rows themselves: they show, emit and reload nothing,
    // and return the sentence to say, or the empty text when the write was sent or kept.
    // `creer` keeps the body's own `id` when it has one; `ressource_` names another entry.
    QString creer(const Json& corps, const ressources::Ressource* ressource_ = nullptr);
    // Changes a row the mirror holds ("Cette ligne n'est plus sur ce poste." otherwise);
    // `affichage`: values written to the mirror only, never sent.
    QString modifier_la_ligne(const QString& identifiant, const Json& changements, const Json& affichage = Json());
    static inline const QString LIGNE_ABSENTE = QStringLiteral("Cette ligne n'est plus sur ce poste.");
    static inline const QString CONFLIT_RENDU = QStringLiteral("quelqu'un l'a modifiée entre-temps ; voici sa version");

    // The sentence of a group document asked from a row that does not name its group.
    static inline const QString SANS_GROUPE = QStringLiteral("Cette ligne ne dit pas à quel groupe elle appartient.");

    // The template editor (its own module).
    virtual void ouvrir_l_editeur_de_modele(const Json& ligne);
    // The open form, none when there is none.
    formulaire::FormulaireRessource* formulaire_ouvert() const;

    // --- Saving through the write road ---
    // The slot of the form's `enregistre`: the saving under the busy pill.
    void enregistrer(const Json& corps);
    // The labels the server joins to a row (`classe_nom`, `type_libelle`...), from the mirror.
    Json libelles_des_references(const Json& corps, const ressources::Ressource* autre = nullptr);
    // A synchronisation that ends while a write gesture runs does not reload the screen under it:
    // the reload waits for the end of the gesture.
    bool relire_apres_synchro() const override;

    QAbstractButton* bouton(page::Bouton quoi) const override;
    QLineEdit* champ_de_recherche() const override;

    const ressources::Ressource& ressource;
    const bool regroupable;
    bool par_eleve;
    QString periode_du_releve;

    std::vector<Json> toutes;
    std::vector<Json> lignes;
    QString courant;
    QStringList courants;
    std::map<QString, QSet<QString>> filtres;
    std::pair<QString, bool> tri;
    QPointer<QWidget> formulaire;
    QPointer<QWidget> fiche;
    vignettes::Vignettes* vignettes = nullptr;
    // Set once a write of a batch is kept in the queue: the batch's next writes wait there too
    // without trying the network. The batch's writer resets it before and after the batch.
    bool lot_hors_ligne = false;
    // Only the rows whose keys hold these values (a page of sub-pages); an empty object: every row.
    Json filtre_parent = Json::object();

    QPushButton* bouton_nouveau;
    QLineEdit* recherche;
    QComboBox* choix_periode = nullptr;
    QPushButton* bouton_detail = nullptr;
    QPushButton* bouton_fiche_eleve = nullptr;
    QPushButton* bouton_fiche = nullptr;
    QPushButton* bouton_modifier;
    QList<std::pair<QString, QPushButton*>> boutons_enfants;
    QList<std::pair<const ressources::Action*, QPushButton*>> boutons_actions;
    QPushButton* bouton_conseil = nullptr;
    QPushButton* bouton_supprimer;
    QPushButton* bouton_pdf = nullptr;
    QPushButton* bouton_pdf_groupe = nullptr;
    QPushButton* bouton_importer = nullptr;
    QPushButton* bouton_exporter;
    QPushButton* bouton_graphique = nullptr;
    QPushButton* bouton_tout_voir = nullptr;
    QPushButton* bouton_carte = nullptr;
    CarteGeo* carte_positions = nullptr;
    Rangee* carte_graphique = nullptr;
    widgets::BarreOutils* barre;
    // The list: a view over the model of the shown rows' cells.
    tableau::Vue* tableau;
    tableau::Vue* table;  // the same table, under its older name
    // The identifiers of the selected rows' table rows are read through `lignes`.

    // --- Rows let go once left ---
    // Of the resource screens the workspace shows one at a time, the last ones left keep their
    // rows (this many, besides the one on show); an older one lets them go and reads them again
    // from the mirror when it is shown again.
    static constexpr int ECRANS_QUITTES_GARDES = 2;
    // Whether the screen let its rows go since its last reading.
    bool lignes_laissees() const { return lignes_laissees_; }

    // What the screen asked of the mirror since it was built: reads of lists, counts and single rows.
    struct Lectures {
        int lister = 0;
        int compter = 0;
        int lire = 0;
    } lectures;

Q_SIGNALS:
    // The rows were read again from the mirror (after a synchronisation, a gesture, F5): a page
    // opened over the screen that shows them follows.
    void lignes_relues();

protected:
    void peupler(const ecran::Demande& demande) override;
    void _sur_selection() override;
    void resizeEvent(QResizeEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    void hideEvent(QHideEvent* evenement) override;

    // What a screen built on this one redraws or narrows in its own way.
    // The years to read; none means every year (a child page reads a whole history).
    std::optional<QStringList> _annees() const;
    virtual void _filtrer(const QString& texte);
    virtual void _dessiner_tableau();
    virtual void _appliquer_droits();
    void _ouvrir_formulaire(const Json& ligne, const Json& defauts = Json());

private:
    friend struct essai::Acces<EcranRessource>;
    // The child page sizes its inner screen's table as the screen does.
    friend class PageDesEnfants;

    // --- Reading the mirror ---
    // Lets every row go (on the reading thread), and reads them again at the next showing;
    // nothing while a load, a gesture, a form or a page over the screen needs them.
    void _laisser_les_lignes();
    bool lignes_laissees_ = false;
    std::vector<Json> _par_eleve(const ecran::Demande& demande);
    void _remplir_les_periodes(const QString& ecole);
    // The rows with the labels of the references they lack, read through `m` (the window's mirror,
    // or the reading thread's beside the window); `lus` counts the rows read for them.
    using Libelles = std::function<std::vector<Json>(std::vector<Json>, miroir::Miroir&, int&)>;
    Libelles _avec_les_libelles() const;
    const std::vector<Json>& _autres_lignes(const QString& nom);
    // Every row of a cut table, read beside the window (the window paints meanwhile) when they are
    // not held yet.
    const std::vector<Json>& _toutes();
    bool _tronque() const;
    // Whether the overview's charts are shown (and then read every row of a cut table).
    bool _graphique_montre() const;
    // Every row of a cut table read beside the window with their search texts, the window going
    // on; the search is made again over them when they come. Nothing when they are held or read.
    void _lire_les_toutes_plus_tard();
    bool _toutes_en_lecture = false;
    // Drawn again by every load: a reading beside the window for an earlier load is not taken.
    quint64 _numero_de_chargement = 0;
    // A load's reading beside the window is under way: a search typed meanwhile waits for it.
    bool _chargement_a_cote = false;
    // The charts are counted beside the window over the rows held: a filtering asked meanwhile
    // waits for their end (`_filtrage_differe`), then is made.
    bool _dessin_a_cote = false;
    bool _filtrage_differe = false;
    // The search and the column filters of a long list are made beside the window (the window
    // paints, keys typed meanwhile are kept for after): a load, a chart or another filtering asked
    // meanwhile waits for their end as above.
    bool _filtrage_a_cote = false;
    static constexpr size_t FILTRAGE_A_COTE_DES = 2000;

    // --- Search, sort and drawing ---
    void _sur_recherche(const QString& texte);
    void _trier();
    // Sorts `rangees` as the table is sorted; `suivants`, when given, in the same order.
    void _trier(std::vector<Json>& rangees, std::vector<size_t>* suivants = nullptr) const;
    QString _valeur_affichee(const QString& cle, const Json& ligne) const;
    // Why the table shows no row: nothing yet, nothing for the search or the filters, or nothing
    // this account may read.
    QString _pourquoi_vide(const QString& recherche, bool sans_recherche) const;
    vignettes::Vignettes* _vignettes();
    void _sur_vignette(const QString& adresse, const QPixmap& pixmap);
    int _colonne_etiree() const;
    // The first column of the table that shows key `cle`, or -1.
    int _colonne_de(QStringView cle) const;
    void _masquer_les_vignettes_vides();
    void _masquer_l_ecole();
    void _ajuster();

    // --- Handlers of the gestures that come with their own modules (nothing yet) ---
    void _sur_periode(int rang);
    void _basculer_le_detail(bool detail);
    void _ouvrir_la_fiche_de_l_eleve();
    void _double_clic();
    void _ouvrir_filtre(int colonne);
    // --- Overview charts and map of the shown rows (ressource_apercu.cpp, ressource_carte.cpp) ---
    // The charts of the display mode: those of mode "" and of the current mode (`eleve` while
    // one pupil per row, `detail` otherwise); every chart of a resource that cannot be grouped.
    QList<ressources::Graphe> _graphes() const;
    // The rows the charts count (the shown ones, the search and filters over every row of the
    // resource when the table is cut) and whether they are all the resource's rows. The shown
    // rows, or every row of a cut table that nothing narrows, are handed over where they are.
    // What narrows the rows of the view: the search's words and the column filters, with the
    // columns' types their shown values are written in. A copy is read on any thread.
    struct Tamis {
        QStringList mots;
        std::map<QString, QSet<QString>> filtres;
        QHash<QString, QString> types;
        // Whether a row's search text `texte` (none: it has none) holds every word (`chercheurs`,
        // made of `mots`); whether row `ligne` passes the column filters; both.
        static bool a_les_mots(const std::vector<QStringMatcher>& chercheurs, const QString* texte);
        bool passe_les_filtres(const Json& ligne) const;
        bool garde(const std::vector<QStringMatcher>& chercheurs, const QString* texte, const Json& ligne) const {
            return a_les_mots(chercheurs, texte) && passe_les_filtres(ligne);
        }
        std::vector<QStringMatcher> chercheurs() const;
        bool vide() const { return mots.isEmpty() && filtres.empty(); }
    };
    Tamis _tamis() const;
    struct LignesDuGraphique {
        std::vector<Json> gardees;                  // the rows of a cut table that pass
        const std::vector<Json>* source = nullptr;  // else the rows themselves
        bool tout = true;
        // Rows still to narrow (`_lignes_du_graphique(true)`): `source` through `tamis`, the
        // search texts of its rows in `textes`, by `choisir` wherever it runs.
        std::optional<Tamis> tamis;
        const std::vector<QString>* textes = nullptr;
        void choisir();
        const std::vector<Json>& comptees() const { return source ? *source : gardees; }
    };
    // `plus_tard`: the rows of a cut table that a search or a filter narrows are left to choose
    // (`choisir`), for a work beside the window.
    LignesDuGraphique _lignes_du_graphique(bool plus_tard = false);
    void _montrer_graphique(bool visible);
    void _montrer_carte(bool visible);
    void _dessiner_carte();
    void _dessiner_graphique();
    void _sur_clic_droit(const QPoint& position);

    // --- Row menu (ressource_menu.cpp) ---
    // What one does with ONE row in another screen than this list (a payment for an enrolment,
    // the roll call of a class), when the workspace holding the screen has that screen.
    void _gestes_du_metier(widgets::MenuContextuel* menu, const Json& ligne);
    // The filter of column `cle` keeps every value it kept (else every value the loaded rows
    // show) except `valeur`.
    void _exclure(const QString& cle, int colonne, const QString& valeur);

    // --- Sort and column filters (ressource_filtres.cpp) ---
    // Sorts on a column, in the asked direction, or the reverse of its current one when none.
    void _trier_par(int colonne, std::optional<bool> descendant = std::nullopt);
    // The header marks the column and direction of `tri`, or no column when the rows are in no
    // column's order (Qt's own default marks the first column, descending).
    void _marquer_le_tri();
    // Sets (a set) or lifts (none) the filter of one column, marks its title, filters again.
    void _filtrer_par(const QString& cle, int colonne, const std::optional<QSet<QString>>& gardees);

    // --- Forms and record windows ---
    void _sur_fermeture(int resultat);
    void _modifier_depuis_une_fiche(const QString& ressource, const QString& identifiant);
    void _ouvrir_une_autre_fiche(const QString& type_fiche, const QString& identifiant);
    void _sur_fermeture_de_la_fiche(int resultat);
    // --- Server actions on rows and on the list (ressource_actions.cpp) ---
    // Carries out an asked decision on the list, or on every chosen row in table order: one write
    // per target through the write road, the rows answered into the mirror, then the link state,
    // the reload and the outcome. `formulaire`: the small form the values came from, or none.
    void _decider_avec(const ressources::Action& action, const Json& corps,
                       formulaire::FormulaireRessource* formulaire);
    // Whom a decision's small form is for: the school whose rows it offers (the workspace's,
    // else the one the chosen rows share) and the words that name them under its title (the
    // row's label, or the number of rows, then that school's name).
    struct Cibles {
        QString ecole;
        QString noms;
    };
    Cibles _cibles_du_geste(bool liste) const;

    // One write alone (a template, one of its images, a journal entry): the batch flag is reset
    // before and after it, so that an earlier queued write does not keep this one off the network.
    QString _une_ecriture(const std::function<QString()>& ecrire);

    // --- Row and group documents (ressource_documents.cpp) ---
    // Obtains the document at the API path `chemin` and shows it under `titre`, or says why not
    // in the banner (and tells the link state then).
    void _montrer_le_document(const QString& chemin, const QString& titre);

    // The journal entry window (its own module).
    virtual void _nouvelle_ecriture();

    // --- Saving through the write road ---
    // `corps` null: the open form's body.
    void _enregistrer(Json corps = Json());
    bool _est_un_conflit(const ErreurApi& erreur, const QString& identifiant);
    void _sur_refus(const ErreurApi& erreur, const QString& identifiant);
    // The receipt number of a new payment into `corps`, from the book this workstation holds for
    // the payment's school; false (said in the form) when refused. With no book held yet: unless
    // `demander`, nothing is asked and `a_ouvrir` gets the school (the payment is queued first);
    // with `demander`, the book is asked of the server, HorsLigne passing up.
    bool _numeroter(formulaire::FormulaireRessource& formulaire, Json& corps, bool demander, QString& a_ouvrir);
    void _afficher_comme_le_serveur(Json& ligne);
    QString _ecole_du_versement(const Json& corps);

    long long _total = 0;
    std::optional<std::vector<Json>> _toutes_completes;
    // Made on the reading thread by a load, for its first drawing: the shown rows' copy that
    // `lignes` takes when no search narrows them, and their cells, row after row, for the columns
    // and types they were made with. Taken (or dropped) by the filtering that follows the load.
    struct Preparees {
        std::vector<Json> lignes;
        tableau::ModeleDeCellules::Cellules cellules;
        ressources::Paires colonnes;
        std::vector<QString> types;
    };
    std::optional<Preparees> _preparees;
    // The charts' figures counted beside the window by a load over every row it read, one per
    // chart of `_graphes()` (none where that chart draws nothing), with the failures met, for
    // that load's first drawing of the charts only.
    struct SeriesPretes {
        quint64 chargement = 0;
        std::vector<std::shared_ptr<const series::Donnees>> donnees;
        QStringList echecs;
    };
    std::optional<SeriesPretes> _series_pretes;
    // A chart of `_graphes()` to count: its title and its series (none: it waits for one).
    struct SerieAFaire {
        QString titre;
        std::optional<series::FonctionSerie> fonction;
    };
    // The charts of the display mode with a copy of their series, taken on the window thread.
    std::vector<SerieAFaire> _series_a_faire() const;
    // Each chart's figures over `comptees` (`tout`: every row of the resource), and the sentence
    // of each failure, naming the resource `nom`: safe on any thread.
    static SeriesPretes compter_les_series(const std::vector<SerieAFaire>& a_faire, const std::vector<Json>& comptees,
                                           const series::Autres& autres, bool tout, const QString& nom);
    // The rows of the resource `nom` of `ecole` and `annees` in `lues`, read there from `m` the first
    // time they are asked (on the thread of `m`); a reading that fails counts as no row, until
    // the next load.
    static const std::vector<Json>& autre_lue(miroir::Miroir& m, std::map<QString, std::vector<Json>>& lues,
                                              const QString& nom, const QString& ecole, const QStringList& annees);
    // The cells of `toutes` made beside the window by the load, kept for the view (a search, a
    // filter or a sort draws its rows from them), with the rows they were made for.
    std::optional<Preparees> _cellules_de_toutes;
    const Json* _cellules_pour = nullptr;
    // Rows of the view handed away together, to be let go on the reading thread: the caller adds
    // the other resources' rows and the search texts when they go too.
    struct LignesRendues {
        std::vector<Json> toutes, lignes;
        std::optional<std::vector<Json>> completes;
        std::optional<Preparees> preparees, cellules;
        std::map<QString, std::vector<Json>> autres;
        std::vector<QString> textes_toutes, textes_completes;
    };
    // Moves `toutes`, `lignes`, the complete rows, the prepared rows and the cells of `toutes` into
    // the rows handed away, and leaves them empty.
    LignesRendues _rendre_les_lignes();
    // Whether the first rows of `_toutes_completes` are those of `toutes` (read together).
    bool _completes_prolongent_toutes = false;
    // For each row of `lignes` while they are drawn, its rank in `toutes` (none: not one of them).
    std::optional<std::vector<size_t>> _origine_des_lignes;
    // The cells of `lignes` made beside the window by the filtering, for the columns and types of
    // `_cellules_de_toutes`, while they are drawn (none: made by the drawing).
    tableau::ModeleDeCellules::Cellules _cellules_des_lignes;
    // Whether the cells the load made for `toutes` are those of these columns and types.
    bool _cellules_de_toutes_pour(const ressources::Paires& cols, const std::vector<QString>& types) const;
    // Sorts `rangees` (and `suivants` alike) on `tri`: safe on any thread.
    static void trier_les_lignes(std::vector<Json>& rangees, std::vector<size_t>* suivants,
                                 const std::pair<QString, bool>& tri, bool par_eleve);
    // The shown value of column `cle` of `ligne` (the filters' value), under `types`.
    static QString valeur_affichee(const QHash<QString, QString>& types, const QString& cle, const Json& ligne);
    static constexpr size_t HORS_DE_TOUTES = static_cast<size_t>(-1);
    // The cells of `lignes_` for `cols` under `types`, row after row: safe on any thread.
    static std::vector<tableau::Cellule> cellules_de(const std::vector<Json>& lignes_, const ressources::Paires& cols,
                                                     const std::vector<QString>& types, const QString& libelle);
    // Appends the cells of one row to `cellules`; `cles` are the keys of `cols`.
    static void ajouter_cellules(std::vector<tableau::Cellule>& cellules, const Json& ligne,
                                 const ressources::Paires& cols, const std::vector<std::string>& cles,
                                 const std::vector<QString>& types, const QString& libelle);
    QTimer* _minuteur_recherche;
    // Made at the first key typed in the search field: the charts are drawn again when it runs out.
    QTimer* _minuteur_des_graphiques = nullptr;
    QHash<QString, QString> _types;
    QHash<QString, QList<std::pair<int, int>>> _cellules_d_image;
    // The pictures of the rows beyond the first ones, read from disk a slice per turn of the event
    // loop after a drawing: the window is not held by thousands of files read at once.
    static constexpr int VIGNETTES_TOUT_DE_SUITE = 60;
    std::deque<std::tuple<int, int, QString>> _vignettes_a_poser;
    QTimer* _minuteur_vignettes = nullptr;
    void _poser_des_vignettes();
    // Sets the picture of a cell that still shows `adresse`, and paints it again.
    void _poser_l_icone(int r, int c, const QString& adresse, const QIcon& icone);
    // The row menu built by the last right click (shown or not), until the next one.
    QPointer<QObject> _dernier_menu;
    // The column filter open over the table, if any: a new one closes it.
    QPointer<QObject> _filtre_ouvert;
    // The mirror's filter of `filtre_parent` (null when empty): each value matched by its text form.
    Json _filtre_du_parent() const;
    std::map<QString, std::vector<Json>> _autres;
    // The other resources the charts asked for: a load reads them again beside the window.
    QStringList _autres_voulues;
    QHBoxLayout* _rangee_graphiques = nullptr;

    // The reading itself, under `peupler`, which keeps the choice and the scroll of the same view.
    void _peupler(const ecran::Demande& demande);
    // Runs a write gesture, then the reload a synchronisation asked for meanwhile.
    void geste(const std::function<void()>& travail);
    int gestes_ = 0;
    mutable bool recharge_differee_ = false;

    // The folded search texts of a list of rows, computed once per load and kept beside it.
    const std::vector<QString>& textes_de(const std::vector<Json>& source);
    // The same texts of `source` made of the values under `cles`: safe on any thread.
    static std::vector<QString> textes_plies(const std::vector<Json>& source, const std::vector<std::string>& cles);
    std::vector<Json> lister(const QString& nom, const QString& ecole, const Json& filtre, const QString& ordre,
                             std::optional<long long> limite);
    QString ecole_lue(const QString& ecole) const;

    ecran::Demande demande_chargee_;
    std::vector<QString> textes_toutes_;
    std::vector<QString> textes_completes_;
    bool textes_toutes_prets_ = false;
    bool textes_completes_prets_ = false;
};

// The file-name stem of a text, as every export names its file.
using export_::export_nom;
// The rows a write's answer carries: the object under `cle` when given, else the answer itself;
// an object with a non-empty `id` is one row, a list gives its objects with such an `id`.
std::vector<Json> _lignes_rendues(const Json& charge, const QString& cle);
// The tail of an outcome sentence: " — " and the values of the answer the action's `retour`
// names ("12 notes versées", "identifiant u-17"), joined by ", "; empty when there is none.
QString _retour(const ressources::Action& action, const Json& charge);
// Whether an action cannot be undone and is asked for first (its look is "danger").
bool _est_un_danger(const ressources::Action& action);

// The screen factory of a catalogue resource; each screen it makes is named "Ecran_" followed by
// the resource's name with every "-" replaced by "_".
ecran::Fabrique fabriquer(const ressources::Ressource& ressource);
QString nom_d_ecran(const ressources::Ressource& ressource);

// The rows of `enfant` that belong to one row of `parent_ecran`'s resource, as a page over the
// current view; its inner screen loads at once.
class PageDesEnfants : public modale::Page {
    Q_OBJECT
public:
    static constexpr int LARGEUR_PAGE = 1200;
    // The longest breadcrumb text shown whole.
    static constexpr int TITRE_COURT_MAX = 44;

    PageDesEnfants(ecran::EcranMetier* parent_ecran, const ressources::Ressource& enfant, const QString& champ,
                   const Json& ligne);

    // The child's title, " · " and the parent row's name, cut to 43 characters and "…" when longer
    // than 44.
    QString titre_court() const override;

    // The name of the parent row in the titles: its label, else its `nom`, else its `libelle`, else "—".
    const QString nom_parent;
    const ressources::Ressource& enfant;
    EcranRessource* ecran;
};

// The name of a parent row as a child page shows it.
QString nom_de_la_ligne_parente(const ressources::Ressource* parent, const Json& ligne);

}  // namespace ressource
