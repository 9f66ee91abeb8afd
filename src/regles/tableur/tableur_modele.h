#pragma once
// The workbooks the import writes for the school: the template of a kind, with its CSV twin, and
// the report of an import.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_vocabulaire.h"

namespace tableur {

// ---- The import template and the import report ----

// Lists of values the school already has, by list name, in the order given.
using Listes = QList<std::pair<QString, QStringList>>;

// The template of a kind: the data sheet (header, required columns marked " *", the grey example
// row, drop-down lists and prompts), the help sheet "Aide", and the hidden sheet "Listes" when a
// column offers a list. `ecole` is shown in the help's title when given.
QList<FeuilleEcrite> feuilles_du_modele(const TypeImport& type_import, const Listes& listes = {},
                                        const QString& ecole = {});
QByteArray modele_xlsx(const TypeImport& type_import, const Listes& listes = {}, const QString& ecole = {});
// The template as CSV text: U+FEFF, then the labels and the examples, ";"-separated, CR LF.
QString modele_csv(const TypeImport& type_import);

// One line of an import report: its number in the file, its values, the outcome word, the message.
struct LigneDuRapport {
    int numero = 0;
    QList<Valeur> valeurs;
    QString statut;
    QString message;
};
// The one sheet of the report: « Ligne », « Statut », « Message », then the file's columns, each
// line toned by its outcome word; named after the first 31 characters of `titre`.
FeuilleEcrite feuille_du_rapport(const QStringList& entetes, const QList<LigneDuRapport>& lignes,
                                 const QString& titre = QStringLiteral("Rapport"));
QByteArray rapport_xlsx(const QStringList& entetes, const QList<LigneDuRapport>& lignes,
                        const QString& titre = QStringLiteral("Rapport"));

}  // namespace tableur
