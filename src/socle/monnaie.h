// The currency and the payment modes of the instance, as the workstation shows them. The
// values are process-wide, set on the window thread from what the instance declares.
#pragma once

#include "socle/json.h"

#include <QList>
#include <QString>

#include <utility>

namespace monnaie {

using Mode = std::pair<QString, QString>;  // code, label
using Modes = QList<Mode>;

// Every payment mode the workstation knows, in order: the labels of any mode a row may carry.
inline const Modes TOUS_LES_MODES = {
    {QStringLiteral("especes"), QStringLiteral("Espèces")},
    {QStringLiteral("wave"), QStringLiteral("Wave")},
    {QStringLiteral("orange_money"), QStringLiteral("Orange Money")},
    {QStringLiteral("moov_money"), QStringLiteral("Moov Money")},
    {QStringLiteral("mtn_money"), QStringLiteral("MTN Mobile Money")},
    {QStringLiteral("free_money"), QStringLiteral("Free Money")},
    {QStringLiteral("virement"), QStringLiteral("Virement")},
    {QStringLiteral("cheque"), QStringLiteral("Chèque")},
};

// Sets the symbol and the proposed modes. `modes` is null, or an array whose items are either
// objects with `code` and `libelle` (as `/marque/` serves them) or [code, label] pairs (as the
// configuration keeps them). Empty or absent values give the defaults ("F", six modes).
void definir(const QString& symbole = {}, const Json& modes = Json());

// The current currency symbol ("F" until the instance declares one); never empty or padded.
QString symbole();
// The symbol a document writes: "F CFA" for exactly "F", the symbol itself otherwise.
QString symbole_long();
// The unit of a money chart: a space, then the symbol (" F").
QString unite();
// A whole amount followed by the symbol: "125 000 F". Null or a non-number gives 0; a fraction
// is truncated toward zero; digits are grouped by three with plain spaces.
QString francs(const Json& valeur);
// The current modes as [[code, label], ...], the form the configuration keeps.
Json modes_connus();

// The modes a payment form proposes; a `courant` code outside them is appended, so that a
// reopened row keeps its mode.
Modes modes_proposes(const QString& courant = {});

}  // namespace monnaie
