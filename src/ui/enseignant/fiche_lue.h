// The record of a pupil the teacher teaches, opened read only over the screen that lists him: « Mes
// classes », the grade grid and the roll call open it the same way (a double click, Return or the
// right-click « Ouvrir la fiche » on his row), when the catalogue lets the account's rights open it.
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QTableView;

namespace ecran {
class EcranMetier;
}
namespace fiche {
class FicheEleve;
}

namespace fiche_lue {

inline const QString OUVRIR_LA_FICHE = QStringLiteral("Ouvrir la fiche");

// Who a row of a list names: enough for the record's head before the server's answer.
struct Eleve {
    QString identifiant{};
    QString nom_complet{};
    QString matricule{};
    QString nom{};
    QString prenom{};
};

// Whether the account's rights (none known: every right) open a pupil's record.
bool ouvre_les_fiches(const std::optional<QSet<QString>>& droits);

// Opens the record of `eleve` over `ecran`, read with the screen's client, cache, mirror and rights,
// after closing the record `ouverte` held; `ouverte` then holds the new one, which tells the screen
// where what it shows came from. Nothing for a pupil without identifier or rights that do not open
// a record (null then).
fiche::FicheEleve* ouvrir(ecran::EcranMetier& ecran, QPointer<fiche::FicheEleve>& ouverte, const Eleve& eleve);

// What a list gives for its row `rang`: the pupil it names, none outside its rows.
using EleveDuRang = std::function<std::optional<Eleve>(int rang)>;

// A table one reads: a double click, Return and the right-click « Ouvrir » on a row open the record
// of the pupil it names (`ouverte` as for `ouvrir`); `apres` is given each record opened.
void brancher(QTableView* tableau, ecran::EcranMetier& ecran, QPointer<fiche::FicheEleve>& ouverte,
              EleveDuRang eleve_du_rang, std::function<void(fiche::FicheEleve*)> apres = {});

}  // namespace fiche_lue
