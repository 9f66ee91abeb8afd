// The one form of every catalogue resource: a page that draws the resource's fields, a label
// above each, two by two from a width of 520 pixels and one by one below; fills them from a
// mirror row or from the defaults of a creation; locks what may not change; and hands the body
// of the write to the screen that opened it, which closes the form or writes its refusal in it.
// The form never writes anything itself.
//
// Also here: the fields that only the form uses (a Markdown text with its preview, a date that
// may stay empty, several rows ticked) and the readers that turn a stored value into a text or a
// date.
#pragma once

#include "api/annees.h"
#include "catalogue/ressources.h"
#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/modale.h"

#include <QDate>
#include <QDateEdit>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace carte {
class Carte;
}
namespace markdown {
class ApercuMarkdown;
}
namespace nombre {
class ChampNombre;
}
namespace miroir {
class Miroir;
}
namespace selecteur {
class Selecteur;
}

namespace formulaire {

// The field kinds whose block spans both columns.
inline const QStringList PLEINE_LARGEUR = {QStringLiteral("texte_long"), QStringLiteral("markdown"),
                                           QStringLiteral("photo"), QStringLiteral("refs")};
// The most check boxes a multiple choice shows.
inline constexpr int MAX_CASES = 50;
// Referenced resources whose rows live in one school year (each carries `annee_scolaire`).
inline const QSet<QString> ANNUELLES = {QStringLiteral("conges"),      QStringLiteral("periodes"),
                                        QStringLiteral("classes"),     QStringLiteral("programmes"),
                                        QStringLiteral("budgets"),     QStringLiteral("inscriptions"),
                                        QStringLiteral("evaluations"), QStringLiteral("bulletins")};
// Referenced resource → the key of its rows that names their class: such a list is bounded by
// the class chosen in the form.
inline const QHash<QString, QString> PAR_CLASSE = {{QStringLiteral("eleves"), QStringLiteral("classe")},
                                                   {QStringLiteral("inscriptions"), QStringLiteral("classe")}};
// Form resources in which the chosen class bounds no other list: an enrolment's class is the one
// the pupil is placed in, and bounding the pupils by it would hide the pupil being enrolled.
inline const QSet<QString> SANS_CASCADE = {QStringLiteral("inscriptions")};
// The first words of an empty list, by referenced resource ("Rien à choisir" for the others).
extern const QHash<QString, QString> AUCUN;
inline const QString RIEN_A_CHOISIR = QStringLiteral("Rien à choisir");
// Item data of the first and the last entry of the form's own year choice.
inline const QString ANNEE_OUVERTE{};
inline const QString TOUTES_LES_ANNEES = QStringLiteral("*");

// A stored value as a text: none gives "", a boolean "Oui" or "Non", a text itself, a number its
// decimal writing with a point.
QString _texte(const Json& valeur);
// A stored date or time-stamp as the calendar date written in it (no time-zone conversion); none
// for an empty value or a text that is no ISO date (`yyyy-MM-dd`, optionally followed by T or a
// space and a time, an offset after it allowed).
std::optional<QDate> _date(const Json& valeur);

// A long text written in Markdown, with a preview under it opened on demand.
class ChampMarkdown : public QWidget {
    Q_OBJECT
public:
    explicit ChampMarkdown(QWidget* parent = nullptr);
    // A part of the field taking the keyboard is shown (`_montrer`).
    bool eventFilter(QObject* objet, QEvent* evenement) override;

    // The editor holds `_texte(valeur)`.
    void poser(const Json& valeur);
    // The text without white space at either end.
    QString texte() const;
    // The form's lock: only the editor turns read-only; the text stays selectable and the
    // preview can still be opened. The widget itself is never disabled by it.
    void activer(bool actif);
    bool est_actif() const;

    QPlainTextEdit* saisie;
    QPushButton* bouton_apercu;
    markdown::ApercuMarkdown* apercu;

private:
    void _basculer(bool visible);
    void _rafraichir();
    // In a scrolled form, the whole field brought into view when it fits, else `partie` whole.
    void _montrer(QWidget* partie);
};

// A date that may stay empty: its smallest date stands for none and shows "—".
class DateFacultative : public QDateEdit {
    Q_OBJECT
public:
    static inline const QDate VIDE{2000, 1, 1};

    explicit DateFacultative(QWidget* parent = nullptr);

    // None empties the field; a date is shown (one at or before VIDE empties it too).
    void poser(const std::optional<QDate>& jour);
    std::optional<QDate> valeur() const;

protected:
    // An empty field's calendar opens at today's month, not at January 2000.
    void mousePressEvent(QMouseEvent* evenement) override;
    // Delete and Backspace empty the field.
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    void tourner_le_calendrier_vers_aujourdhui();
};

// Several rows of a resource, ticked: one box per proposed row, on two columns, at most
// MAX_CASES. The identifiers that a stored value holds but that no box carries (beyond the
// fiftieth row, a row of another year, a row not in the mirror) could not be unticked by the
// person: they are kept in the value, and the field says so under its boxes, as it says when the
// proposed rows were cut.
class ChoixMultiples : public QWidget {
    Q_OBJECT
public:
    explicit ChoixMultiples(QWidget* parent = nullptr);

    // One box per (identifier, label) pair, in order, the first MAX_CASES only. A box is ticked
    // when its identifier was ticked before, or is a stored one kept without a box until now. A
    // ticked stored identifier whose box goes is kept without a box; any other tick whose row is
    // no longer proposed is forgotten.
    void remplir(const ressources::Paires& lignes);
    // Ticks exactly the boxes of these identifiers (compared by their text form); none or an
    // empty list ticks nothing. The identifiers without a box are kept, as stored.
    void poser(const Json& valeurs);
    // The value: the identifiers of the ticked boxes in box order, then those kept without a box.
    QStringList valeurs() const;
    // The ticked boxes alone, and the stored identifiers kept without a box.
    QStringList cochees() const;
    const QStringList& gardees() const { return gardees_; }

    QGridLayout* grille;
    // Identifier → box, in the order of the last fill.
    std::vector<std::pair<QString, QCheckBox*>> cases;
    // Under the boxes: what the boxes do not show (hidden when nothing).
    QLabel* note;

private:
    void dire_ce_qui_manque();

    int proposees_ = 0;
    QSet<QString> posees_;
    QStringList gardees_;
};

// A coordinate as a number field gives it back: none and "" give none; a number itself; a text
// read as a decimal with a point (an exponent and surrounding blanks allowed); anything else
// (a decimal comma, another type) none.
std::optional<double> _flottant(const Json& valeur);

// A school's position: a map on which a click places the pin and writes the two coordinate
// fields of the form, which stay the form's (hidden while the map serves, shown when it
// cannot), and which move the pin and its radius circle when they are typed.
class ChampPosition : public QWidget {
    Q_OBJECT
public:
    // The circle drawn when no radius is typed, as for a school without one on the maps.
    static constexpr int RAYON_PAR_DEFAUT = 100;

    explicit ChampPosition(std::optional<QString> dossier = std::nullopt, QWidget* parent = nullptr);

    // Follows the form's widgets of `latitude`, `longitude` and `rayon_presence_m` (each may be
    // none) and hides the blocks of the two coordinates; the map then shows what they hold.
    void relier(nombre::ChampNombre* latitude, nombre::ChampNombre* longitude, nombre::ChampNombre* rayon);
    // The map cannot serve: the coordinate blocks are shown, for good.
    void montrer_les_champs();

    QLabel* aide;
    carte::Carte* carte;
    nombre::ChampNombre* latitude = nullptr;
    nombre::ChampNombre* longitude = nullptr;
    nombre::ChampNombre* rayon = nullptr;

private:
    void _depuis_la_carte(double lat, double lon);
    void _depuis_les_champs();
};

// How a field's value goes in and out of its widget, by the widget's class.
enum class Sorte {
    photo,
    multiples,
    markdown,
    texte_long,
    nombre,
    date_facultative,
    date,
    heure,
    case_a_cocher,
    liste,
    ligne,
    aucune,
};

// The sort of a widget: its classes tested from the most particular to the most general (the
// number field is a line edit, the optional date a date field, the selector a list).
Sorte sorte_de(const QWidget* widget);

// One field's input widget, with the field's kind and the widget's sort kept beside it.
struct Saisie {
    QString cle;
    QString type;
    QWidget* widget = nullptr;
    Sorte sorte = Sorte::aucune;
};

class FormulaireRessource : public modale::Page {
    Q_OBJECT
public:
    // From this width of the form on, its blocks go on two columns.
    static constexpr int LARGEUR_DEUX_COLONNES = 520;

    // `ligne` null for a creation; `defauts` an object of field values for a new row (null: none).
    // `parent` is the opening screen: the viewed year is read from its client. `largeur` serves
    // forms derived from this one.
    FormulaireRessource(const ressources::Ressource& ressource, miroir::Miroir* miroir, const QString& ecole = {},
                        const Json& ligne = Json(), QWidget* parent = nullptr, const Json& defauts = Json(),
                        int largeur = modale::LARGEUR);

    // "Nouveau" for a creation, "Modifier" for a modification, an action's label for its form.
    QString titre_court() const override;

    // Fills every field from the row (none: a creation), locks what may not change and says
    // whether the row still waits for the network.
    void poser(const Json& ligne);
    void poser_valeur(const ressources::Champ& champ, const Json& valeur);

    // The body of the write, from the widgets as they stand.
    Json corps_du_formulaire() const;
    // The labels of what must still be entered, "École" first.
    QStringList manquants(const Json& corps) const;
    // The save button's slot: says what is missing, or disables the button and emits the body.
    virtual void valider();
    // The host's answers: the write was refused (the form stays open with its values), or taken.
    void refuser(const QString& message);
    // Refused with the server's complaints by field (`champs` of its refusal: field key to a
    // sentence or a list of sentences): each shown under its field, the message under the fields.
    void refuser(const QString& message, const Json& champs);
    void fermer();

    // What was typed or chosen since the form was first shown, and not saved, is work not sent.
    QString travail_non_envoye() const override;

    // The school whose rows the lists offer and which the body names.
    QString ecole_du_formulaire() const;
    // The years whose rows the yearly lists offer; none: no year bound.
    std::optional<QSet<QString>> annees_retenues() const;
    // The class chosen in the form that bounds this field's list; empty when none does.
    QString classe_choisie(const ressources::Champ& champ) const;
    // The one sentence an empty list shows.
    QString pourquoi_vide(const ressources::Champ& champ) const;
    // The input of a field, none for a key the resource does not have.
    const Saisie* saisie(const QString& cle) const;
    QWidget* widget(const QString& cle) const;

    const ressources::Ressource ressource;
    miroir::Miroir* const miroir;

private:
    // The schools the account writes for (identifier, name), before `ecole` which they may fill.
    const std::vector<std::pair<QString, QString>> ecoles_du_compte_;

public:
    const QString ecole;
    Json ligne;
    std::optional<annees::AnneeRegardee> annee_regardee;
    Json defauts;
    QString courant;
    // Every catalogue field's input, in catalogue order.
    std::vector<Saisie> saisies;
    QGridLayout* grille = nullptr;
    selecteur::Selecteur* choix_ecole = nullptr;
    selecteur::Selecteur* choix_annee = nullptr;
    // The map of a resource with both `latitude` and `longitude`, or none.
    ChampPosition* carte = nullptr;
    // Under a payment's month number, the month in words (« octobre »), or the registration fee.
    QLabel* mois_en_lettres = nullptr;
    // What a new class's fields took from its level's cycle (`note_sur`, `formule_moyenne`), as
    // the body writes it: a field still holding it follows the next level chosen.
    std::map<QString, QString> defauts_du_cycle;
    QLabel* etat = nullptr;
    // Under a field the server complained of, its complaint (made at the first one, hidden again
    // when the form is sent anew).
    QHash<QString, QLabel*> plaintes;
    QPushButton* bouton_annuler = nullptr;
    QPushButton* bouton_enregistrer = nullptr;

Q_SIGNALS:
    void enregistre(const Json& corps);

protected:
    void resizeEvent(QResizeEvent* evenement) override;
    // The values first shown are what the form compares with to tell typed work.
    void showEvent(QShowEvent* evenement) override;
    // Escape typed in one of the form's fields stays the field's: the form keeps what was typed
    // (elsewhere, on a button say, Escape abandons it as it does any page).
    void keyPressEvent(QKeyEvent* evenement) override;

    // A field's value as its widget holds it (what the body carries for it).
    Json _lire_valeur(const ressources::Champ& champ) const;

private:
    friend struct essai::Acces<FormulaireRessource>;

    // Lays the blocks on `colonnes` (1 or 2) columns; the number of grid rows used.
    int _disposer(int colonnes);
    // A label above the widget, " *" after a required field's label.
    static QWidget* _bloc(const ressources::Champ& champ, QWidget* widget);
    // The input widget of a field, by its kind.
    static QWidget* _widget_pour(const ressources::Champ& champ);

    // The resource's own school-year field, or none.
    const ressources::Champ* _annee_du_formulaire_champ() const;
    // The rows a reference field may offer for that school: the mirror's rows of the school,
    // ordered by the field's label key, bounded by the retained years (yearly resources), the
    // class chosen in the form (pupils, enrolments) and the school's cycles when the field says
    // so. Needs a mirror.
    // The rows are those read once for the form (`_lues`), pointed at, not copied.
    std::vector<const Json*> _lignes_de_reference(const ressources::Champ& champ, const QString& ecole) const;
    // What the reference lists of one school offer, read from the mirror beside the window once
    // for the form (the window paints meanwhile): each list's rows in its label's order by
    // (resource, school), and the pupils' matricules by school. The cascades filter them again.
    struct ListesLues {
        std::map<std::pair<QString, QString>, std::vector<Json>> lignes;
        std::map<QString, QHash<QString, QString>> matricules;
    };
    mutable ListesLues _lues;
    // Reads in one go, beside the window, what the form's lists of `ecole` need and `_lues` does
    // not hold yet.
    void _lire_les_listes(const QString& ecole) const;
    // The years of the school (of every school when empty), latest start first.
    std::vector<Json> _annees(const QString& ecole) const;
    // On a payment's pupil list, among `lignes` (the school's enrolments): those of a closed year
    // that still owe, of pupils who hold no enrolment of the retained years (gone at that year's
    // end), so that their debt is received in the open year.
    std::vector<const Json*> _arrieres_a_encaisser(const ressources::Champ& champ,
                                                   const std::vector<const Json*>& lignes,
                                                   const QSet<QString>& retenues, const QString& ecole) const;
    // The school's open year; empty unless exactly one of its years is open.
    QString _annee_ouverte(const QString& ecole) const;
    // The label of a year of the mirror; empty when unknown.
    QString _libelle_annee(const QString& identifiant) const;
    // The year a new row of `ecole` belongs to: the banner's year while an archive is viewed,
    // the open year otherwise.
    QString _annee_de_creation(const QString& ecole) const;
    // The year choice, rebuilt for the form's school (its signals blocked; no list re-read).
    void _remplir_les_annees();
    // Refills the reference lists, but the field `sauf`, and only those referring to
    // `seulement` when given; a list keeps its choice when it still offers it, and emits one
    // `currentIndexChanged` after its refill only when it lost it.
    void _remplir_references(const QString& sauf = {}, const std::optional<QSet<QString>>& seulement = {});
    // Year choice, own year field and class fields re-read the lists that depend on them.
    void _relier_la_cascade();
    void _sur_ecole();
    // The matricule of each pupil of the school (all schools for none), by the pupil's id.
    QHash<QString, QString> _matricules(const QString& ecole) const;
    // Writes the month of a payment in words under its number.
    void _dire_le_mois();
    // A value the list does not offer, appended under its name when the mirror holds its row.
    void _ajouter_la_valeur_hors_liste(const ressources::Champ& champ, QComboBox* liste, const Json& valeur);

    // Every block in display order, and whether it spans both columns.
    std::vector<std::pair<QWidget*, bool>> _blocs;
    int _colonnes = 0;

    void activer(const Saisie& saisie, bool actif);

    int rangees_ = 0;
    // The body of the write as the form was first shown (none before).
    std::optional<Json> corps_montre_;
};

}  // namespace formulaire
