// The rules of a manual journal entry: its lines, how a typed amount reads, which accounts take
// a line, the checks the instance would make, and the body that creates the entry. No state.
#pragma once

#include "socle/decimal.h"
#include "socle/json.h"

#include <QList>
#include <QString>

#include <vector>

namespace ecriture {

// One line of an entry. Amounts are exact decimals.
struct Ligne {
    QString compte;   // identifier of the chosen account row, empty when none is chosen
    QString libelle;  // the line's own label
    Decimal debit;
    Decimal credit;

    // No account and both amounts zero; a label alone does not fill a line.
    bool vide() const { return compte.isEmpty() && debit.est_zero() && credit.est_zero(); }
    friend bool operator==(const Ligne&, const Ligne&) = default;
};

// The amount typed the French way ("1 500,50" is 1500.50): plain and narrow no-break spaces
// dropped, a comma for the decimal point. Anything unreadable (letters, "1.500,50", another
// space inside, infinity, a number too long to hold) is 0; never throws.
Decimal montant(const QString& valeur);
// The same for a value of any kind, written as text first (null, false, 0 and "" give 0).
Decimal montant(const Json& valeur);

// What the instance would refuse, as one sentence; empty when the entry is acceptable.
QString verifier(const QList<Ligne>& lignes);

// A decimal for a message: to the nearest whole number (a half to the even one), grouped by
// three with plain spaces, no symbol ("1 234 568", "-1 500").
QString francs(const Decimal& valeur);

// Whether an account row of the chart of accounts receives entries.
bool imputable(const Json& compte);
// The rows that receive entries, in the order given.
std::vector<Json> comptes_imputables(const std::vector<Json>& comptes);

// The body that creates the entry under the journal-entry resource. Empty lines are left
// out; amounts go as texts with a point, as read ("1500.50", "0").
Json corps(const QString& date, const QString& libelle, const QString& reference, const QList<Ligne>& lignes,
           const QString& journal = {}, bool valider = false);

}  // namespace ecriture
