// The search across the whole school: a name, a registration number, a telephone, a receipt
// number, and the pupil, the family, the teacher, the class or the receipt is found wherever it
// lives, in the local mirror, without network. Words are matched on folded text (`texte::plat`),
// so that a name typed without its accents or capitals finds the stored one.
//
// Two roads apply the same rules: `chercher` over a function that lists a resource's rows, and
// `chercher` over the mirror, which looks for the words in the search texts the mirror keeps
// beside each row of the targets (made when the row is written), so that the rows of a whole
// school are neither read nor folded again at every keystroke.
#pragma once

#include "socle/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace miroir {
class Miroir;
}

namespace recherche {

// One result: a row of one of the targets.
struct Resultat {
    QString ressource{};    // the target's resource name
    QString genre{};        // its kind, a singular label ("Élève")
    QString identifiant{};  // the row's id, "" when it has none
    QString titre{};
    QString sous_titre{};  // the detail line, may be empty
    QString personne{};    // for an enrolment, the pupil's id; "" for every other target

    bool operator==(const Resultat&) const = default;
};

// One search target: a resource, the kind of its results, the keys searched (the first gives the
// title) and the keys of the detail line.
struct Cible {
    QString ressource{};
    QString genre{};
    QStringList cles{};
    QStringList details{};
};

// The twelve targets, in search order; their plural labels (section titles, context button).
const QList<Cible>& CIBLES();
const QHash<QString, QString>& LIBELLES();
// For a target whose rows stand for a person who has rows of her own: (key of the person's id in
// the row, resource of the person).
const QHash<QString, std::pair<QString, QString>>& PERSONNE_DE();
// The targets of the workspace's own list screens, whose codes carry no prefix.
const QHash<QString, QString>& RESSOURCE_DE_LA_SECTION();

inline constexpr int MIN_TERME = 2;              // fewest folded characters, spaces left out
inline constexpr int MAX_PAR_CIBLE = 8;          // results per target across the whole school
inline constexpr int MAX_DANS_LE_CONTEXTE = 40;  // results per target when bounded to some targets

// The target a screen shows (a resource name of CIBLES()), or "" when it has none.
QString contexte_de(const QString& code, const QString& prefixe_ressource = QStringLiteral("r:"));

// The rows of a resource, in their order.
using Lister = std::function<std::vector<Json>(const QString& ressource)>;

// The results for `terme`, target by target in the order of CIBLES() and within a target in the
// order of the rows. An empty `seules` searches every target (8 results each at most); otherwise
// only those targets (40 each at most). A term too short or without words gives no result, and
// `lister` is not called. What `lister` throws reaches the caller.
QList<Resultat> chercher(const Lister& lister, const QString& terme, const QStringList& seules = {});

// What the mirror's rows are read for: the school being viewed ("" for the whole scope) and the
// identifiers of the year being viewed (empty: every year).
struct Portee {
    QString ecole{};
    QStringList annees{};
};

// Registers on a connection the SQL function `plat(valeur)`, the folded text of a value, and the
// place where the search keeps, until the connection closes, the search texts it last read.
// Idempotent; fails with a French sentence (`Erreur`) when SQLite refuses the function.
void installer(sqlite3* base);

// ---- the search texts the mirror keeps ----

// The target whose rows a mirror table holds (by the table's name, `miroir::nom_table`), or null.
const Cible* cible_de_la_table(const QString& table);
// The form the texts of a target are made in: a base keeping texts of another form (an older
// workstation's) makes them again.
std::string regle(const Cible& cible);
// The search text of a row of the target: its matching text (the searched values joined by a
// space, folded), then the same for each year of its `par_annee` as that year would show the row,
// one per line. It holds at least what `chercher` matches in any viewed year.
std::string texte_de_recherche(const Cible& cible, const Json& ligne);

// The same search over the mirror of the account, for the rows it sees in that school and year,
// pupils shown as they were in the viewed year. The words are looked for in the search texts the
// mirror keeps up to date as it writes (`miroir::Miroir::textes`), held in memory by the
// connection and read again, table by table, only when that table's texts changed; only the rows
// whose text holds every word are read. The base's failures reach the caller.
QList<Resultat> chercher(miroir::Miroir& miroir, const QString& terme, const Portee& portee = {},
                         const QStringList& seules = {});

}  // namespace recherche
