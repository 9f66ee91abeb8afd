// The manual journal entry window: a header (date, label, reference, and the journal when open
// journals are known), a table of lines (account, label, debit, credit) and the running totals
// with the gap. Both sending buttons light up only when the entry passes the instance's own rule
// and has a label. The window never talks to the instance: it hands the request body to its
// opener, which creates the entry and tells the window a refusal, which keeps the window open
// with everything typed. Also here: how the journal entries screen opens it and creates the entry.
#pragma once

#include "api/envoi.h"
#include "regles/compta/ecriture.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/modale.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableWidget;

namespace ressource {
class EcranRessource;
}
namespace selecteur {
class Selecteur;
}

namespace saisie_ecriture {

inline const QStringList COLONNES = {QStringLiteral("Compte"), QStringLiteral("Libellé"), QStringLiteral("Débit"),
                                     QStringLiteral("Crédit")};
inline constexpr int COL_COMPTE = 0;
inline constexpr int COL_LIBELLE = 1;
inline constexpr int COL_DEBIT = 2;
inline constexpr int COL_CREDIT = 3;
inline constexpr int LIGNES_AU_DEPART = 2;

inline const QString LIBELLE_REQUIS = QStringLiteral("Le libellé est requis.");
inline const QString ECOLE_REQUISE = QStringLiteral("Choisissez l'école de cette écriture.");
inline const QString ENREGISTREE = QStringLiteral("Écriture enregistrée.");
inline const QString GARDEE =
    QStringLiteral("Sans réseau : écriture gardée sur ce poste, envoyée au retour de la connexion.");

class NouvelleEcriture : public modale::Page {
    Q_OBJECT
public:
    // `comptes`: rows of the chart of accounts (only those that take entries are offered, by
    // number as text); `journaux`: journal rows (the open ones are offered, "OD" first).
    // `ecoles`: the schools to choose among when the view holds several (none: the school is the
    // one viewed, and the window asks nothing).
    explicit NouvelleEcriture(const std::vector<Json>& comptes, QWidget* parent = nullptr,
                              const std::vector<Json>& journaux = {}, const std::vector<Json>& ecoles = {});

    void ajouter_ligne();
    // Fills the existing line `rang` (an entry taken up again): the account of that identifier
    // ("—" when none has it), the label, and the amounts (empty for zero or nothing).
    void poser_ligne(int rang, const QString& compte, const QString& libelle, const Json& debit, const Json& credit);
    // One line per row, empty rows included.
    QList<ecriture::Ligne> lignes() const;
    void valider() { _envoyer(true); }
    void garder_au_brouillard() { _envoyer(false); }
    // Called by the opener while it handles `enregistre`: the entry was refused with this
    // sentence (by the instance unless `de_l_etablissement` is false: this workstation could not
    // record it); the window stays open with everything typed and says it.
    void refuser(const QString& message, bool de_l_etablissement = true);
    // What is typed and not sent (the header, a line, the journal or school changed since the
    // window showed), for the question the workspace asks before the window closes, the account
    // signs out or the school or year viewed changes; empty when nothing would be lost.
    QString travail_non_envoye() const override;

    std::vector<Json> comptes;
    // The school of the entry, shown only when the view holds several; the body names it.
    selecteur::Selecteur* ecole = nullptr;
    selecteur::Selecteur* journal;
    QDateEdit* date;
    QLineEdit* libelle;
    QLineEdit* reference;
    QTableWidget* tableau;
    QPushButton* bouton_ligne;
    QLabel* totaux = nullptr;
    QPushButton* bouton_brouillard = nullptr;
    QPushButton* bouton_enregistrer = nullptr;

protected:
    void showEvent(QShowEvent* evenement) override;

Q_SIGNALS:
    // The body of the new entry (ecriture::corps), just before the page finishes, unless the
    // opener refuses it meanwhile.
    void enregistre(const Json& corps);

private:
    friend struct essai::Acces<NouvelleEcriture>;
    // The text of a cell, read as the entry reads it.
    QString _texte(int rang, int colonne) const;
    void _recompter();
    void _envoyer(bool valider);
    // Everything the window holds typed, in one comparable list.
    QStringList _saisie() const;

    std::optional<QString> refus_;
    bool refus_de_l_etablissement_ = true;
    // What the window held when it first showed (nothing typed yet).
    std::optional<QStringList> saisie_montree_;
};

// What creating one entry gave: the instance's refusal sentence (empty when the write was sent
// or kept), and the write road's own result.
struct Creation {
    QString refus;
    api::envoi::Resultat resultat;
};

// Creates one row of the screen's resource without form: sent through the write road, or kept in
// the queue when no answer came; the mirror holds it at once (the instance's row, else the body
// marked local). A refusal writes nothing.
Creation creer(ressource::EcranRessource& ecran, const Json& corps);

// The labels of the keys an entry's refusal may name.
QHash<QString, QString> libelles_des_champs();
// The sentence of an entry's refusal, its fields named by those labels.
QString raison(const ErreurApi& erreur);

// The window of a new entry over the screen's mirror (nothing without one): the chart of
// accounts in number order, the journals, and the schools when the whole scope is viewed; each entry it hands over is
// created, a refusal sent back to it, and the screen reloaded and told the outcome of that write.
NouvelleEcriture* ouvrir(ressource::EcranRessource& ecran);

// Registers the entry window among the pages a resource screen opens (key « ecriture »).
void inscrire();

}  // namespace saisie_ecriture
