// The one table of keyboard shortcuts: every key of the workstation is written here once, in
// Qt's portable notation ("Ctrl+Shift+S"); the workspace binds them, the help lists them, and
// the menus and the palette write them beside their commands.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace raccourcis {

struct Raccourci {
    QStringList touches;  // at least one; the first is the one shown beside the command
    QString commande;
    QString libelle;
    QString groupe;
    QString portee = QStringLiteral("partout");
    QString note;
    QString resume;
    bool cache = false;
};

// The help groups, in their order.
extern const QStringList GROUPES;
// The scopes whose keys the workspace binds itself.
extern const QStringList BRANCHEES;
// The table, in its order (the nine rail rows after `suivant`).
extern const std::vector<Raccourci> RACCOURCIS;

// The row of `commande`, nullptr when the table has none.
const Raccourci* raccourci(const QString& commande);
// The first key of `commande`, in portable notation; empty when the table has no row for it.
QString touche(const QString& commande);

}  // namespace raccourcis
