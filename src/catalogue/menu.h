// The left column of the workspace, free of any GUI toolkit: the record of one entry, the rail
// groups with the sections of the web back-office under which entries are listed, the icon
// tables, the four entries the workstation adds by itself, the parent and child relations
// between resources, and the rules that choose, prune and group the entries.
//
// Codes are of two kinds: a screen served by the server is a plain word (`accueil`, `eleves`);
// the screen of a mirror resource is PREFIXE_RESSOURCE followed by the catalogue name
// (`r:eleves`). A server code never starts with the prefix.
//
// Everything here is immutable data built once, and pure functions over it.
#pragma once

#include "catalogue/ressources.h"
#include "socle/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace menu {

inline constexpr const char* PREFIXE_RESSOURCE = "r:";

// One line of the column, ready to draw.
struct Entree {
    QString code{};
    QString libelle{};
    QString description{};
    QString sens{};     // the icon's meaning, a key of ICONES()
    QString section{};  // the back-office section it is listed under; set by `grouper`

    // The icon proper to the code, else the icon of the meaning, else "".
    QString fichier_icone() const;
    bool operator==(const Entree&) const = default;
};

// One section of the back-office sidebar and the codes it lists, in reading order.
struct Section {
    QString libelle{};  // may be empty
    QStringList codes{};
    bool operator==(const Section&) const = default;
};

// One icon of the rail: a trade and its sections.
struct Groupe {
    QString cle{};
    QString libelle{};
    QString sens{};
    QList<Section> sections{};
    bool bas = false;  // its icon stands at the bottom of the rail

    QString fichier_icone() const;
    // Every code of its sections, section after section.
    QStringList codes() const;
    bool operator==(const Groupe&) const = default;
};

// One item of the account's navigation as the server decides it (`navigation` of /moi/).
struct Rubrique {
    QString code{};
    QString libelle{};
    QString description{};
    QString icone{};  // a meaning word
    // From one item of the answer; missing or ill-typed texts read as "".
    static Rubrique depuis(const Json& objet);
};

// Meaning word to icon name (21 rows), and the icon proper to a code (101 rows).
const QHash<QString, QString>& ICONES();
const QHash<QString, QString>& ICONES_DES_ENTREES();
// The five rail groups, in order; the group of last resort, never among them.
const QList<Groupe>& GROUPES();
const Groupe& AUTRES();

// The entries the workstation adds by itself.
const Entree& ENTREE_APPEL();
const Entree& ENTREE_GRAND_LIVRE();
const Entree& ENTREE_CAHIER();
const Entree& ENTREE_EQUIPE();

using Paires = QList<std::pair<QString, QString>>;

// (child, parent) resources whose child rows open from a row of the parent, hidden from the
// panel when the parent's screen is there; the one pair that opens so but stays in the panel;
// the child's field holding the parent row's identifier when the form does not tell it.
const Paires& SOUS_PAGES();
const Paires& AUSSI_AU_VOLET();
const QHash<QString, QString>& CHAMP_DU_PARENT();
// Served screen code to the resource whose mirror screen replaces it.
const QHash<QString, QString>& REMPLACES_PAR_LE_MIROIR();
// The column when the server sends no navigation: (function the instance must serve, entry).
const QList<std::pair<QString, Entree>>& REPLI();
// First path segment of a back-office page to the resource that shows it.
const Paires& LIENS_DU_WEB();

// The codes of the "Université" sections, for schools that teach an LMD cycle.
QSet<QString> codes_universite();
// The entries without the university ones, in order.
QList<Entree> sans_l_universite(const QList<Entree>& entrees);
// The resources that open from a row of `parent` (a name without prefix), in order.
QStringList enfants_de(const QString& parent);
// The key of the child's field that holds the parent row's identifier: CHAMP_DU_PARENT(), else
// the child's form field that refers to the parent resource; "" when there is none.
QString champ_du_parent(const QString& enfant, const QString& parent);

// Without the served screens whose replacing mirror screen is also listed.
QList<Entree> sans_les_doublons(const QList<Entree>& entrees);
// Without the resource screens the menu does not offer to `droits` (ressources::Ressource::offerte_a);
// the served screens and the other entries stay.
QList<Entree> offertes(const QList<Entree>& entrees, const ressources::Droits& droits);
// Without the resource screens whose parent's screen is listed.
QList<Entree> sans_les_sous_pages(const QList<Entree>& entrees);

using Sert = std::function<bool(const QString& fonction)>;

// The entries of the server's navigation that the workstation can open (`codes_connus`), or,
// when the navigation is empty, the fallback column under its conditions.
QList<Entree> entrees_pour(const QList<Rubrique>& navigation, const Sert& sert, bool est_enseignant,
                           const QStringList& codes_connus);
// Each of the four added entries under its conditions: a list of one entry, or empty.
QList<Entree> entree_appel(const Sert& sert, const ressources::Droits& droits, bool est_enseignant);
QList<Entree> entree_cahier(const QStringList& servies, const ressources::Droits& droits);
QList<Entree> entree_equipe(const QStringList& servies, const ressources::Droits& droits);
QList<Entree> entree_grand_livre(const QStringList& servies, const ressources::Droits& droits);
// One entry per catalogue resource served and readable with these rights, in catalogue order.
QList<Entree> entrees_ressources(const QStringList& servies, const ressources::Droits& droits);

// The catalogue group of a resource entry ("" for a server code or an unknown resource).
QString groupe_du_catalogue(const Entree& entree);
// The rail's groups in order, each with its panel's entries carrying their section titles;
// groups that receive nothing are left out; what no group takes ends under AUTRES().
QList<std::pair<Groupe, QList<Entree>>> grouper(const QList<Entree>& entrees);

// The (resource, row identifier) a back-office page link leads to, or none.
std::optional<std::pair<QString, QString>> cible_du_lien(const QString& lien);

}  // namespace menu
