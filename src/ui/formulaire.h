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

#include "annees.h"
#include "json.h"
#include "ressources.h"
#include "ui/modale.h"

#include <QDate>
#include <QDateEdit>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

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

namespace markdown {
class ApercuMarkdown;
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

    // The editor holds `_texte(valeur)`.
    void poser(const Json& valeur);
    // The text without white space at either end.
    QString texte() const;
    // The form's lock: only the editor turns read-only; the text stays selectable and the
    // preview can still be opened. The widget itself is never disabled by it.
    void activer(bool actif);
    bool est_actif() const;

    void _basculer(bool visible);
    void _rafraichir();

    QPlainTextEdit* saisie;
    QPushButton* bouton_apercu;
    markdown::ApercuMarkdown* apercu;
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

    // "Nouveau" for a creation, "Modifier" for a modification.
    QString titre_court() const override;

    // Lays the blocks on `colonnes` (1 or 2) columns; the number of grid rows used.
    int _disposer(int colonnes);
    // A label above the widget, " *" after a required field's label.
    static QWidget* _bloc(const ressources::Champ& champ, QWidget* widget);
    // The input widget of a field, by its kind.
    static QWidget* _widget_pour(const ressources::Champ& champ);

    // Fills every field from the row (none: a creation), locks what may not change and says
    // whether the row still waits for the network.
    void poser(const Json& ligne);
    void _poser_valeur(const ressources::Champ& champ, const Json& valeur);
    Json _lire_valeur(const ressources::Champ& champ) const;

    // The body of the write, from the widgets as they stand.
    Json corps_du_formulaire() const;
    // The labels of what must still be entered, "École" first.
    QStringList manquants(const Json& corps) const;
    // The save button's slot: says what is missing, or disables the button and emits the body.
    virtual void valider();
    // The host's answers: the write was refused (the form stays open with its values), or taken.
    void refuser(const QString& message);
    void fermer();

    // The school whose rows the lists offer and which the body names.
    QString ecole_du_formulaire() const;
    // The resource's own school-year field, or none.
    const ressources::Champ* _annee_du_formulaire_champ() const;
    // The year a new row of `ecole` belongs to; empty while the reference lists are not read.
    QString _annee_de_creation(const QString& ecole) const;
    // The reference lists, the form's year choice and their cascade are read from the mirror by
    // the operations below, which the constructor calls in order; until the lists are read they
    // leave every list as it was built.
    void _remplir_les_annees();
    void _remplir_references(const QString& sauf = {}, const std::optional<QSet<QString>>& seulement = {});
    void _relier_la_cascade();
    void _sur_ecole();
    void _ajouter_la_valeur_hors_liste(const ressources::Champ& champ, QComboBox* liste, const Json& valeur);

    // The input of a field, none for a key the resource does not have.
    const Saisie* saisie(const QString& cle) const;
    QWidget* widget(const QString& cle) const;

    const ressources::Ressource ressource;
    miroir::Miroir* const miroir;
    const QString ecole;
    Json ligne;
    std::optional<annees::AnneeRegardee> annee_regardee;
    Json defauts;
    QString courant;
    // Every catalogue field's input, in catalogue order.
    std::vector<Saisie> saisies;
    QGridLayout* grille = nullptr;
    // Every block in display order, and whether it spans both columns.
    std::vector<std::pair<QWidget*, bool>> _blocs;
    selecteur::Selecteur* choix_ecole = nullptr;
    selecteur::Selecteur* choix_annee = nullptr;
    int _colonnes = 0;
    QLabel* etat = nullptr;
    QPushButton* bouton_annuler = nullptr;
    QPushButton* bouton_enregistrer = nullptr;

Q_SIGNALS:
    void enregistre(const Json& corps);

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void activer(const Saisie& saisie, bool actif);

    int rangees_ = 0;
};

} // namespace formulaire
