// The grades screen: the class, subject and period chosen once at the top, two tabs sharing the
// choice (« Saisie »: the evaluations of the choice and the grid of one of them; « Moyennes »:
// the server's averages with its formula), the rules a grid of marks is checked by before it is
// sent, and the page that creates an evaluation (online only).
#pragma once

#include "api/enseignant_notes.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QVBoxLayout;

namespace fiche {
class FicheEleve;
}
namespace nombre {
class ChampNombre;
}
namespace widgets {
class MenuContextuel;
}
namespace trio {
class Trio;
}
namespace moyennes {
class PanneauMoyennes;
}

namespace notes {

// --- The rules of a grid of marks --------------------------------------------------------------

// "notes:" and the evaluation: the one write-road identifier of an evaluation's grid.
QString identifiant_operation(const QString& evaluation);

inline const QString PAS_UN_NOMBRE = QStringLiteral("Ce n'est pas un nombre.");

// What the server would refuse, pupil by pupil, in the order the refused lines came (a later
// line of a pupil replaces his earlier message). Absent pupils and blank marks are skipped; a
// mark is read exactly (a comma read as a point, the decimal-arithmetic syntax, infinities and
// not-a-number words included) and must lie between 0 and the scale, both included.
QList<std::pair<QString, QString>> verifier(const QList<api::enseignant::LigneSaisie>& lignes, double bareme);

// --- Constants ---------------------------------------------------------------------------------

inline const QStringList COLONNES_EVALUATIONS = {QStringLiteral("Intitulé"), QStringLiteral("Type"),
                                                 QStringLiteral("Date"), QStringLiteral("Saisies"),
                                                 QStringLiteral("État")};
inline const QStringList COLONNES_GRILLE = {QStringLiteral("Élève"), QStringLiteral("Matricule"),
                                            QStringLiteral("Note"), QStringLiteral("Absent"),
                                            QStringLiteral("Appréciation")};
inline constexpr int COL_NOTE = 2;
inline constexpr int COL_ABSENT = 3;
inline constexpr int COL_APPRECIATION = 4;
// Every cell of a grid line carries its pupil's identifier under this role.
inline constexpr int ROLE_ELEVE = Qt::UserRole + 61;
// The mark cell's text as the server gave it ("12.5"): read back as it is while the cell still
// shows it.
inline constexpr int ROLE_SERVIE = Qt::UserRole + 62;
// Every cell of a line out of the pupil's stay carries true under this role.
inline constexpr int ROLE_HORS_SEJOUR = Qt::UserRole + 63;
// What the absence cell of a line out of the pupil's stay says, and the sentence under its cells:
// a mark typed in the class on a day his stay was elsewhere (a move recorded later and dated
// before the paper), kept and shown, counted nowhere.
inline const QString HORS_SEJOUR = QStringLiteral("Hors séjour");
inline const QString HORS_SEJOUR_PHRASE =
    QStringLiteral("Cet élève n'était pas dans la classe ce jour-là : sa note est gardée, elle ne compte pas.");

// The evaluation types, (code, label), in the order offered.
const QList<std::pair<QString, QString>>& TYPES();

inline const QString CHOISISSEZ = QStringLiteral("Choisissez une évaluation, ou ouvrez-en une.");
inline const QString SANS_MATIERE = QStringLiteral("Aucune matière que vous notez dans cette classe.");
inline const QString AUCUNE_EVALUATION = QStringLiteral("Aucune évaluation ici : ouvrez-en une.");
inline const QString GRILLE_JAMAIS_LUE =
    QStringLiteral("Sans réseau, et cette grille n'a jamais été lue sur ce poste.");
inline const QString CREER_HORS_LIGNE =
    QStringLiteral("Créer une évaluation demande le réseau — la saisie des notes, elle, se fait hors ligne. "
                   "Réessayez quand la connexion sera là.");
// A creation whose answer was cut on its way back: the server may have made it; it waits in the
// queue, which the server answers as it did (one evaluation, whatever the number of sendings).
inline const QString CREATION_SANS_REPONSE =
    QStringLiteral("L'évaluation est gardée sur ce poste : la réponse de l'établissement a été coupée, elle sera "
                   "confirmée au retour de la connexion.");
inline const QString EN_ATTENTE = QStringLiteral(" · saisie gardée sur ce poste, en attente du réseau");
inline const QString LUE_SANS_RESEAU = QStringLiteral(" · lue sans réseau");
inline const QString VALIDEE = QStringLiteral("validée : les notes sont définitives");
inline const QString VERROUILLEE = QStringLiteral("période verrouillée : les notes sont figées");
inline const QString REPARTITION = QStringLiteral("Répartition des notes (sur ");
inline const QString GARDER_AILLEURS = QStringLiteral("Garder celle d'ailleurs");
inline const QString GARDER_LA_MIENNE = QStringLiteral("Garder la mienne");

// A mark typed in the grid as the grid writes the server's: two decimals after a comma (« 7.5 »
// and « 7,5 » read « 7,50 », « 16 » reads « 16,00 »); a text that is no number stays as it is.
QString note_ecrite(const QString& tapee);
// A line's mark in words: « absent », « sans note », or the mark as the grid writes it, then its
// appreciation in guillemets when it has one.
QString saisie_en_mots(const api::enseignant::LigneSaisie& ligne);
// The sentence of a line changed elsewhere: the pupil, what the server holds, what this
// workstation sent.
QString phrase_du_conflit(const api::enseignant::ConflitNote& conflit);
// Said of a save asked while the conflict band waits and nothing else changed: nothing goes.
QString rien_n_est_envoye();

// The scale in its shortest general form ("20", "12.5").
QString bareme_court(double bareme);
// « 25 notes saisies sur 28 · 1 absent »: marks entered (present pupils only), lines, absents;
// the lines out of their pupil's stay are not the class's and are not counted.
QString ligne_de_compte(const QList<api::enseignant::LigneSaisie>& lignes);

inline const QString INTITULE_REQUIS = QStringLiteral("L'intitulé est requis.");
// What the grid beside the evaluation list keeps at least when the list takes its width.
inline constexpr int LARGEUR_MIN_GRILLE = 460;

class EcranNotes;

// --- The grade entry panel ---------------------------------------------------------------------

class PanneauSaisie : public QWidget {
    Q_OBJECT
    friend struct essai::Acces<PanneauSaisie>;

public:
    explicit PanneauSaisie(EcranNotes* ecran, QWidget* parent = nullptr);

    // Takes a new choice and reads its evaluations again (nothing asked for an incomplete one).
    void relire(const std::optional<api::enseignant::Classe>& classe,
                const std::optional<api::enseignant::Matiere>& matiere,
                const std::optional<api::enseignant::Periode>& periode);
    // Redraws the list from `evaluations`, selects the current evaluation's row (else the first),
    // and opens the selected evaluation when it is not the one on screen.
    void dessiner_la_liste();
    // Opens the new-evaluation page for the current choice.
    void nouvelle();
    // Opens an evaluation's grid: its mark table, from the server or the read cache.
    void ouvrir(const QString& identifiant);
    // Empties the grid side and says why in the line above it.
    void vider_la_grille(const QString& message);
    // Builds the list's right-click menu at a viewport position (shown at once unless offscreen).
    widgets::MenuContextuel* menu_de_la_liste(const QPoint& position);

    // The grid read back exactly as shown: marks trimmed with a decimal point, appreciations
    // trimmed, the mark of an absent line kept.
    QList<api::enseignant::LigneSaisie> lignes() const;
    // Whether the grid on show holds lines typed and not saved (neither sent nor queued).
    bool saisie_non_enregistree() const;
    // The lines typed on the grid on show and not saved, kept as the draft of its evaluation, each
    // with the line it was typed over (the draft forgotten when there are none): kept on disk as
    // each mark, absence or appreciation is typed, given back the next time that grid is opened.
    void garder_la_saisie();
    // Checks the grid, then hands to the write road under "notes:<evaluation>" the lines changed
    // on this workstation, each with the state it replaces (the server's when the grid was read).
    void enregistrer();
    // Settles the open evaluation's line of `eleve` changed elsewhere: the server's state kept
    // (nothing sent), or this workstation's written over it at once. False when that pupil's line
    // is not in conflict.
    bool garder(const QString& eleve, bool la_mienne);
    // The grid's right-click menu at a viewport position (built, not shown).
    widgets::MenuContextuel* menu_de_la_grille(const QPoint& position);
    void basculer_l_absence(int rang);
    // Empties a mark or an appreciation; false (nothing changed) anywhere else.
    bool effacer(int rang, int colonne);
    // The same value on every present pupil (every pupil for the appreciation), or only where
    // the cell is blank.
    void remplir(int colonne, const QString& valeur, bool seulement_vides = false);

    QVBoxLayout* zone_histogramme;
    // The lines of the open evaluation the server did not replace because they had changed
    // elsewhere, each kept with the refusal until the teacher keeps one of its two states.
    QList<api::enseignant::ConflitNote> conflits;
    // Over the grid while there are conflicts: each one's sentence and its two buttons.
    QWidget* bandeau_conflits;

    EcranNotes* const ecran;
    std::optional<api::enseignant::Classe> classe;
    std::optional<api::enseignant::Matiere> matiere;
    std::optional<api::enseignant::Periode> periode;
    QList<api::enseignant::Evaluation> evaluations;
    std::optional<api::enseignant::TableauSaisie> tableau;
    QString courante;  // the evaluation kept selected across redraws
    QString ouverte;   // the evaluation whose grid is on the grid side ("" when emptied)
    QPushButton* bouton_nouvelle;
    QTableWidget* liste;
    QLabel* entete;
    QTableWidget* grille;
    QLabel* compte;
    QPushButton* bouton_enregistrer;
    QSplitter* partage;
    // The record of a pupil last opened from the grid (a double click or Return on his name or
    // matricule, the menu's « Ouvrir la fiche »), while it is open.
    QPointer<fiche::FicheEleve> fiche;

private:
    void _sur_selection();
    // Opens the record of the pupil of the grid's row `rang`, read only; false when the rights
    // open no record or the row names nobody.
    bool _ouvrir_la_fiche(int rang);
    void _sur_creation(const api::enseignant::Evaluation& evaluation);
    void _dessiner_la_grille(bool en_ligne, bool en_attente);
    void _sur_cellule(QTableWidgetItem* item);
    void _marquer(const QList<std::pair<QString, QString>>& refus);
    std::optional<QList<api::enseignant::LigneSaisie>> _lignes_en_attente(const QString& evaluation) const;
    // The state each pupil's line replaces in a write: the server's when the grid was read, or
    // the one a write still waiting for this evaluation named.
    QMap<QString, api::enseignant::LigneSaisie> _remplacees() const;
    // The conflicts kept with the refusal of this evaluation's writes.
    QList<api::enseignant::ConflitNote> _conflits_gardes(const QString& evaluation) const;
    // Writes `conflits` back with the refusal (forgotten once none is left).
    void _ranger_les_conflits();
    // Marks the conflicting lines and rebuilds the band over the grid.
    void _dessiner_les_conflits();
    // The server wrote the other lines and refused those changed elsewhere: its grid is drawn,
    // the refused lines are kept with both states.
    void _sur_conflit(const Json& reponse);
    // Some lines refused, the others written (the grid as it now stands under `serveur`): that
    // grid is the one typed over, and the refused lines, still on screen, are kept as a draft.
    void _sur_refus_en_partie(const Json& reponse);
    // After a replay: the open evaluation's conflicts, if the replay brought some.
    void _apres_le_rejeu();
    // Stores the grid the server answered in the read cache, where its reading falls back.
    void _garder_en_cache(const Json& charge);
    // The lines as the server gave them when the grid was read (the base of the next write).
    QList<api::enseignant::LigneSaisie> lues_;
    void _compter();
    // The draft of `evaluation`, if one was kept: its lines put back on the grid just drawn
    // (still not saved), and the draft forgotten.
    void _reprendre_la_saisie(const QString& evaluation);
    // The draft's lines typed over a line that moved on the server since: kept as conflicts (with
    // the refusals when there is a queue) and drawn in the band.
    void _garder_les_conflits_du_brouillon(const QList<api::enseignant::ConflitNote>& changees);
    // Without a read cache, the drafts live as long as the screen.
    QMap<QString, Json> brouillons_;
    // The next redraw of the list opens its evaluation's grid again even if it is on show (a
    // reload reads it afresh).
    bool relire_la_grille_ = false;
    QPointer<widgets::MenuContextuel> menu_grille_;
    QPointer<widgets::MenuContextuel> menu_;  // the list's last menu, replaced by the next
    int ouvertures_ = 0;                      // grids opened so far

    // The screen resumes the grid once its waiting write left the queue.
    friend class EcranNotes;

    // A loaded grid whose evaluation the server still takes marks for.
    bool _modifiable() const;
    // Whether the grid's line `rang` is out of its pupil's stay (read only, counted nowhere).
    bool _hors_sejour(int rang) const;
    // The grid on show no longer says it waits for the network once its write left the queue.
    void _reprendre_l_attente();
    // Gives the evaluation list the width its columns need (titles, types and dates whole), as far
    // as the grid keeps LARGEUR_MIN_GRILLE pixels; narrower, the list sets columns aside until the
    // grid's names, marks and absences are whole beside it.
    void _faire_tenir_la_liste();
    QTimer* _minuteur_histogramme;
    // Redraws the distribution card from the grid on screen; run by the timer's timeout.
    void _dessiner_l_histogramme();
    bool _remplissage = false;
};

// --- The new-evaluation page -------------------------------------------------------------------

class NouvelleEvaluation : public modale::Page {
    Q_OBJECT
public:
    NouvelleEvaluation(const api::enseignant::Classe& classe, const api::enseignant::Matiere& matiere,
                       const api::enseignant::Periode& periode, PanneauSaisie* panneau);

    // Checks the title, sends the creation straight to the server, finishes on success; offline or
    // refused, says so and stays open with what was typed.
    void creer();

    const api::enseignant::Classe classe;
    const api::enseignant::Matiere matiere;
    const api::enseignant::Periode periode;
    PanneauSaisie* const panneau;
    // The creation's client reference: drawn once for the page and sent again by every press
    // until one succeeds, so that a retry after a lost answer creates nothing twice.
    const QString reference;
    QLineEdit* titre_champ;
    QComboBox* type_champ;
    QDateEdit* date_champ;
    nombre::ChampNombre* bareme_champ;
    nombre::ChampNombre* coefficient_champ;
    QPushButton* bouton_creer;
    // Under each field, by the key the server names it with, its complaint about the field
    // (hidden while there is none).
    QMap<QString, QLabel*> plaintes;

    // Escape, or the page given up, asks before throwing away what was typed.
    bool abandonner() override;
    // What was typed and not created yet is typed work not sent.
    QString travail_non_envoye() const override;

Q_SIGNALS:
    void creee(const api::enseignant::Evaluation& evaluation);

private:
    // What the fields hold, to tell whether anything was typed since the page opened.
    QString _etat() const;
    QString etat_initial_;
};

// --- The screen --------------------------------------------------------------------------------

class EcranNotes : public ecran::EcranMetier {
    Q_OBJECT
public:
    static inline const QString TITRE = QStringLiteral("Notes");
    static inline const QString RIEN_EN_MEMOIRE =
        QStringLiteral("Pas de connexion, et vos classes n'ont pas encore été lues une première fois.");
    static inline const QString SANS_CLASSE = QStringLiteral("Aucune classe ne vous est affectée cette année.");

    EcranNotes(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
               QWidget* parent = nullptr);

    // A synchronisation only makes the screen stale: reloading it would stand it again on its
    // first class and drop marks typed but not saved.
    bool relire_apres_synchro() const override { return false; }
    // The write queue was replayed while the screen was on show.
    void apres_le_rejeu() override;
    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }
    // "nouveau" (Ctrl+N) and "enregistrer" (Ctrl+S), on the « Saisie » tab, when their button is
    // enabled; "supprimer" (Delete) empties the grid's current mark or appreciation when the grid
    // has the keyboard focus.
    bool executer_commande(const QString& commande) override;
    QAbstractButton* bouton(page::Bouton quoi) const override;
    QComboBox* choix_classe() const override;
    QStringList classes() const override;
    // Marks or appreciations typed in the grid and not saved are typed work not sent.
    QString travail_non_envoye() const override;
    // They are kept as the draft of their evaluation, given back when its grid opens again.
    void garder_en_brouillon() override;

    trio::Trio* trio;
    QTabWidget* onglets;
    PanneauSaisie* saisie;
    moyennes::PanneauMoyennes* moyennes;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _relire();
};

}  // namespace notes
