// The keyboard shortcuts of the workstation, written once: the workspace binds its keys from this
// table, the help page lists it by group, and the palette and the right-click menus write beside
// a command the key this table gives it. Nothing else decides which key a command has.
//
// Keys are in Qt's portable notation only ("Ctrl+Shift+S"); the interface kit turns them into the
// system's notation for display. Plain data, no GUI type; any thread may read it.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace raccourcis {

// Who answers a key.
inline constexpr const char* PARTOUT = "partout";  // the workspace, whatever screen is open
inline constexpr const char* ECRAN = "ecran";      // the open screen or page, when it knows how
inline constexpr const char* TABLEAU = "tableau";  // the table that has the focus (bound by each table)
inline constexpr const char* PAGE = "page";        // a record window or a form over the screen
inline constexpr const char* LOCAL = "local";      // one screen, which binds it itself

// One command, its keys, and what the help says of it.
struct Raccourci {
    QStringList touches{};                          // at least one; the first is the one shown
    QString commande{};                             // the command string handed to the dispatcher
    QString libelle{};                              // the row's label in the help
    QString groupe{};                               // one of GROUPES()
    QString portee = QString::fromLatin1(PARTOUT);  // who answers
    QString note{};                                 // a remark shown with the row
    QString resume{};                               // shown in place of the keys: pieces joined by "…"
    bool cache = false;                             // bound, but not listed in the help

    bool operator==(const Raccourci&) const = default;
};

// The six help groups, in order.
const QStringList& GROUPES();
// The scopes whose keys the workspace binds itself.
const QSet<QString>& BRANCHEES();
// The whole table, in order: 38 rows.
const QList<Raccourci>& RACCOURCIS();

// The row of a command, or none.
const Raccourci* raccourci(const QString& commande);
// The key shown for a command (the first of its row), or "" when it has no row.
QString touche(const QString& commande);
// The (key, command) pairs the workspace binds itself, in table order.
QList<std::pair<QString, QString>> a_brancher();
// The help's groups with their visible rows, in the order of GROUPES(), empty groups included.
QList<std::pair<QString, QList<Raccourci>>> par_groupe();

}  // namespace raccourcis
