// The general ledger computed from the mirror's journal and chart of accounts: the balance of
// every account moved in a period, the thread of one account with its running balance, the
// footer totals, and which entries count at all. Pure functions, exact decimals throughout.
#pragma once

#include "socle/decimal.h"
#include "socle/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace grand_livre {

// Account types of debit sense; every other type, an empty one included, is of credit sense.
inline const QStringList DEBITEURS = {QStringLiteral("actif"), QStringLiteral("charge")};

// Un compte mouvementé : ce qui y est entré, sorti, et ce qu'il en reste.
struct SoldeCompte {
    QString compte;  // identifier as the lines name it, empty when they name none
    QString numero;
    QString intitule;
    QString type_compte;  // "actif" when the chart of accounts gives none
    Decimal debit;
    Decimal credit;

    // Debit - credit for a debit-sense account, credit - debit otherwise.
    Decimal solde() const;
};

// Une ligne d'un compte, et le solde après elle.
struct Mouvement {
    QString date;       // first ten characters of the entry's date, as text
    QString ecriture;   // the entry's label
    QString reference;  // voucher number, else the entry's reference
    QString libelle;    // the line's own label
    Decimal debit;
    Decimal credit;
    Decimal solde;  // running balance after this line, in the account's sense
};

struct Totaux {
    Decimal debit;
    Decimal credit;
    Decimal solde;  // the accounts' balances, each in its own sense
    // The balances by sign: the sum of the accounts whose debit exceeds their credit (debit -
    // credit), and of those whose credit exceeds their debit (credit - debit). Equal when the
    // debits and the credits are.
    Decimal soldes_debiteurs;
    Decimal soldes_crediteurs;
};

using Periode = std::pair<std::optional<QDate>, std::optional<QDate>>;

// Whether an entry counts in the ledger: a draft does not, nor a waiting body sent unvalidated.
bool au_livre(const Json& ecriture);
// Bounds of a school-year row; (none, none) for none or an empty row: all periods. The year as
// the school keeps it: its bounds widened to every entry of `ecritures` that names that year
// (`annee_scolaire`), such as the enrolment fees received in September before the year opens.
Periode periode_de(const Json& annee, const std::vector<Json>& ecritures = {});

// Every account with a line in the period (bounds inclusive, none open), searched on number
// and label by `terme`, sorted by number as text (stable).
std::vector<SoldeCompte> grand_livre(const std::vector<Json>& ecritures, const std::vector<Json>& comptes,
                                     std::optional<QDate> debut = std::nullopt, std::optional<QDate> fin = std::nullopt,
                                     const QString& terme = {});
// The lines of one account identifier, by date then creation time (stable), with their running
// balance from 0.
std::vector<Mouvement> mouvements(const std::vector<Json>& ecritures, const QString& compte, const QString& type_compte,
                                  std::optional<QDate> debut = std::nullopt, std::optional<QDate> fin = std::nullopt);
Totaux totaux(const std::vector<SoldeCompte>& soldes);

// Readers shared by the functions above and the ledger's chart series.
// An amount with a point for decimals, blanks around ignored; anything else is 0.
Decimal _montant(const Json& valeur);
// The ISO date in the first ten characters of the value's text, or none.
std::optional<QDate> _date(const Json& valeur);
bool _dans_la_periode(const Json& ecriture, std::optional<QDate> debut, std::optional<QDate> fin);

}  // namespace grand_livre
