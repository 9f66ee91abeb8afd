// The class council: one class for one period on one page, the pupils in rank order with their
// average, rank and proposal, and the council's own appreciation and decision of each report card.
// This part holds the page's tables and its three rules, which know nothing of any widget.
#pragma once

#include "socle/json.h"
#include "stockage/miroir.h"
#include "ui/kit/modale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ressource {
class EcranRessource;
}

namespace conseil {

// The usual decisions, offered first in every decision list; any other text may still be typed.
const QStringList& DECISIONS_USUELLES();
// The table's headers, and which column holds what.
const QStringList& COLONNES();
inline constexpr int RANG = 0;
inline constexpr int ELEVE = 1;
inline constexpr int MOYENNE = 2;
inline constexpr int PROPOSITION = 3;
inline constexpr int APPRECIATION = 4;
inline constexpr int DECISION = 5;
// The text whose width, plus RETRAIT_DECISION pixels, sizes the decision column.
inline const QString MESURE_DECISION = QStringLiteral("Admis par rachat");
inline constexpr int RETRAIT_DECISION = 70;

// The report cards that make the council's lines, one per pupil, in rank order (ranks as
// numbers), the unranked last by folded name. A pupil with two cards keeps the first in that
// order. The input is not changed.
QList<Json> lignes_du_conseil(const QList<Json>& bulletins);

// What one line sends: `appreciation_conseil` and `decision_conseil` when their trimmed text
// differs from the stored one (an erased word is sent as ""); an empty object when nothing moved.
Json changements(const Json& avant, const QString& appreciation, const QString& decision);

// What the mirror row of a line written here shows until the server recomputes it:
// `appreciation_retenue` and `decision_retenue`, the council's word when it spoke, else the
// proposal as stored.
Json retenues(const Json& avant, const Json& corps);

// A whole class for one period on one page, read from the mirror only, written line by line
// through the report cards screen that opened it.
class PageConseil : public modale::Page {
    Q_OBJECT
public:
    // `a_l_ouverture`: the lines are read now but laid out by `ouvrir`, once the page stands where
    // it is shown (its lines' widgets then styled once, not again when the page moves there).
    PageConseil(ressource::EcranRessource* ecran, const QString& classe = {}, const QString& periode = {},
                bool a_l_ouverture = false);
    // Opens the page, then lays out the lines read by the constructor, if it left them.
    void ouvrir();

    QString classe() const;
    QString periode() const;

    // Draws the chosen class and period from the mirror.
    void dessiner();
    // The council's appreciation and decision of line `rang` as they stand on screen.
    std::pair<QString, QString> valeurs(int rang) const;

    // The lines whose council words changed, with what each sends.
    std::vector<std::pair<Json, Json>> modifiees() const;
    void enregistrer();

    // Closing (« Fermer », Escape, Ctrl+W) with lines typed and not saved asks first; a plain
    // close otherwise.
    void fermer();
    bool abandonner() override {
        fermer();
        return true;
    }
    // Council words changed and not saved are typed work not sent.
    QString travail_non_envoye() const override;
    // F5 reads the report cards' screen again, and the page follows it.
    bool relire_la_page() override;

    ressource::EcranRessource* ecran;
    miroir::Miroir* miroir;
    const bool peut_ecrire;
    std::vector<Json> bulletins;
    bool verrouillee = false;
    // The times the page laid its table out (its lines made again).
    int dessins = 0;
    QComboBox* choix_classe;
    QComboBox* choix_periode;
    QLabel* etat;
    QTableWidget* tableau;
    QPushButton* bouton_enregistrer;

private:
    // The school and year viewed, which every read of the report cards keeps to.
    QString _ecole() const;
    QStringList _annees() const;
    // The classes, schools and terms of the school's report cards of the year viewed, grouped by
    // the mirror (no card read whole), and the classes' names: read once per gesture.
    void _lire_les_choix();
    std::vector<miroir::Groupe> _groupes;
    std::vector<std::pair<QString, QString>> _classes;  // identifier, name
    void _remplir_les_choix(const QString& classe, const QString& periode);
    // The terms of the chosen class's school; `voulue` stays chosen when listed, else the term of
    // the same name, else the first.
    void _remplir_les_periodes(const QString& voulue);
    // Another class: its terms, then its page.
    void _sur_classe();
    // The chosen class's cards of the chosen term in the council's order, and whether the term is
    // locked, read beside the window.
    std::pair<std::vector<Json>, bool> _lire() const;
    // Lays those lines out in the table.
    void _poser(std::vector<Json> lignes, bool fermee);
    void _sur_choix(int rang = 0);
    QComboBox* _liste_des_decisions(const Json& bulletin, bool ecrit);
    void _sur_modification();
    void _dire_l_etat();
    // The screen's rows were read again: the page shows the cards as the mirror now holds them,
    // unless lines are typed and not saved.
    void _suivre();

    bool _en_cours = false;
    std::optional<std::pair<std::vector<Json>, bool>> _a_poser;  // lines read, laid out at `ouvrir`
    bool _relire_a_l_ouverture = false;                          // the screen's rows were read again before `ouvrir`
    QString _nom_de_periode;                                     // the term last chosen, kept by name across classes

    // Typed values of the lines refused for another reason than an edit conflict, put back after
    // the redraw so that they stay counted as modified.
    void _remettre(const std::vector<std::pair<QString, std::pair<QString, QString>>>& saisies);
};

// Registers the council among the pages a resource screen opens (key « conseil »): the class and
// the term of the row it is opened from, when it has them.
void inscrire();

}  // namespace conseil
