// The palette's command list and the screens that detail a figure.
//
// Everything the workstation can do has a command string, so that it can be found by typing in
// the palette (Ctrl K), bound to a key (the shortcut table) or carried by a right-click entry;
// the workspace's one dispatcher carries them all out. A command string is a plain word
// (`synchroniser`, `aide`...) or a prefix ending with a colon followed by an argument:
// `aller:` + screen code, `nouveau:` + screen code, `geste:` + screen code + ":" + rank of the
// list gesture, `conseil:` + screen code, `ecole:` + school id ("" for the whole scope),
// `annee:` + year label, `groupe:` + rail rank from 1, `ligne:` + resource + ":" + row id.
//
// Plain functions over plain values: no GUI type, no state kept between calls. Every comparison
// of texts typed by the person is made on folded text (`texte::plat`).
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace commandes {

// Folded fragments of a figure's label, each with the screen codes that detail it, preferred
// first ("r:" + resource name for a catalogue resource's screen).
extern const std::vector<std::pair<QString, QStringList>> SOURCES_DES_CHIFFRES;

// The code of the screen that details the figure labelled `libelle`, among the codes that can be
// opened here; the empty text when there is none.
QString source_du_chiffre(const QString& libelle, const QStringList& ouvrables);

// One command of the palette.
struct Commande {
    QString id{};         // the command string handed to the dispatcher
    QString libelle{};    // the row's text
    QString genre{};      // its kind, searched like the label
    QString mots{};       // further search words, separated by spaces; never shown
    QString raccourci{};  // its key in portable notation, "" when the row shows none
    QString detail{};     // shown at the right in place of the kind (a screen's rail group)

    bool operator==(const Commande&) const = default;
};

using Paires = QList<std::pair<QString, QString>>;

// The palette prefixes: ">" the commands alone, "@" the changes of school, "#" the classes.
const Paires& PREFIXES();
// What completes the frequent commands, in order; "nouveau" stands for the open list's creation.
const QStringList& FREQUENTES_PAR_DEFAUT();

// The mode a term's prefix selects ("commandes", "ecoles", "classes", or "" for everything) and
// the rest of the term to search.
std::pair<QString, QString> analyser(const QString& terme);
// The commands that hold every word of the term, best first; equal ranks keep the order given.
// A term without words returns every command.
QList<Commande> filtrer(const QList<Commande>& commandes, const QString& terme);

// One screen of the left column, for the palette.
struct Ecran {
    QString code{};
    QString libelle{};
    QString groupe{};  // the group's label, or "label · section" when the section differs
};

// What the workspace knows when the palette opens.
struct Contexte {
    QList<Ecran> entrees{};      // the visible screens, in rail order
    Paires creables{};           // (code, title) of the lists where this person may create
    Paires gestes{};             // (command string, label) of the list gestures this person may run
    Paires ecoles{};             // (identifier, name) of the account's schools
    QString code_courant{};      // the open screen, "" when none
    bool sombre = true;          // the theme is dark
    bool replie = false;         // the pane is folded
    bool choix_ecole = false;    // there is a school selector
    bool synchronisable = true;  // there is a write queue
    int refusees = 0;            // the refused writes it keeps
    Paires annees{};             // (label, reading) of the other years the year selector offers
};

// Every command the palette offers, in reading order: screens, roll call, creations, gestures,
// the workstation's own commands, changes of school, changes of year.
QList<Commande> construire(const Contexte& contexte = {});

// Use counts of this workstation by command string, in order of first use.
using Usages = QList<std::pair<QString, int>>;
// The string a command is counted under: the whole string for `aller:`, `nouveau:`, `geste:` and
// plain words, the word before the first colon otherwise (every `ecole:...` counts as `ecole`).
QString cle_d_usage(const QString& commande);

// What the palette proposes when nothing is typed: (recent screens, frequent commands), each at
// most `nombre` commands taken from `commandes`, none in both lists.
std::pair<QList<Commande>, QList<Commande>> suggestions(const QList<Commande>& commandes, const QStringList& recents,
                                                        const Usages& usages, const QString& code_courant = {},
                                                        int nombre = 6);
// The commands whose kind is one of `genres`, in their order.
QList<Commande> des_genres(const QList<Commande>& commandes, const QSet<QString>& genres);

}  // namespace commandes
