/*
 * Keeps the workstation's keyboard shortcuts in one table, from which both the key bindings and
 * the help are drawn. The table and its index by command are built together on first use and do
 * not change afterwards. `raccourci` and `touche` look a command up through the index,
 * `a_brancher` lists the keys to connect, and `par_groupe` arranges the visible rows for the help.
 * A row's scope decides whether it is connected here, and its `cache` flag only whether the help
 * shows it.
 */
#include "socle/raccourcis.h"

#include <QHash>

namespace raccourcis {

namespace {

// The help groups. Plain character arrays, so that no static initialiser depends on another's.
constexpr const char* CHERCHER = "Chercher et commander";
constexpr const char* NAVIGUER = "Naviguer";
constexpr const char* SUR_UN_ECRAN = "Travailler sur un écran";
constexpr const char* SUR_UNE_LISTE = "Travailler sur une liste";
constexpr const char* FICHES = "Fiches et formulaires";
constexpr const char* POSTE = "Le poste";

// Builds one row from plain literals. They are decoded as UTF-8 because the labels, groups and
// notes carry accents; scope and note may be left out.
Raccourci ligne(QStringList touches, const char* commande, const char* libelle, const char* groupe,
                const char* portee = PARTOUT, const char* note = "") {
    return {.touches = std::move(touches),
            .commande = QString::fromUtf8(commande),
            .libelle = QString::fromUtf8(libelle),
            .groupe = QString::fromUtf8(groupe),
            .portee = QString::fromUtf8(portee),
            .note = QString::fromUtf8(note)};
}

// Ctrl+1 to Ctrl+9 open the groups of the rail; the help shows them as one line.
QList<Raccourci> groupes_du_rail() {
    QList<Raccourci> rangs;
    for (int n = 1; n <= 9; ++n) {
        const QString chiffre = QString::number(n);
        Raccourci r = ligne({QStringLiteral("Ctrl+") + chiffre}, "", "Ouvrir le groupe n du rail", NAVIGUER, PARTOUT,
                            "dans l'ordre du rail, du haut vers le bas");
        // The command carries the digit, so the nine rows stay distinct in the index: Ctrl+3 gives
        // `groupe:3`.
        r.commande = QStringLiteral("groupe:") + chiffre;
        // The first row stands for all nine in the help through its `resume`. The others are
        // hidden there, but `a_brancher` does not look at `cache` and still lists their keys.
        if (n == 1)
            r.resume = QStringLiteral("Ctrl+1 … Ctrl+9");
        else
            r.cache = true;
        rangs.append(r);
    }
    return rangs;
}

// Order matters twice: rows appear in the help in this order within their group, and the first key
// of a row is the one `touche` returns. Each command must be unique, since the index keeps one row
// per command.
QList<Raccourci> construire_table() {
    QList<Raccourci> t;
    t << ligne({"Ctrl+K", "Ctrl+Shift+P"}, "palette", "Palette : chercher et commander", CHERCHER, PARTOUT,
               "un nom, une classe, un reçu, ou une commande ; «\u00a0>\u00a0» les commandes seules, "
               "«\u00a0@\u00a0» les écoles, «\u00a0#\u00a0» les classes");
    t << ligne({"F1", "Ctrl+/"}, "aide", "Cette aide des raccourcis", CHERCHER);
    t << ligne({"Alt+Left"}, "precedent", "Précédent", NAVIGUER, PARTOUT, "aussi le bouton « précédent » de la souris");
    t << ligne({"Alt+Right"}, "suivant", "Suivant", NAVIGUER, PARTOUT, "aussi le bouton « suivant » de la souris");
    t << groupes_du_rail();
    t << ligne({"Ctrl+PgUp"}, "entree_precedente", "Écran précédent du volet", NAVIGUER);
    t << ligne({"Ctrl+PgDown"}, "entree_suivante", "Écran suivant du volet", NAVIGUER);
    t << ligne({"Ctrl+B"}, "repli", "Replier ou déplier le volet", NAVIGUER);
    t << ligne({"Ctrl+,"}, "profil", "Mon profil", NAVIGUER);
    t << ligne({"Ctrl+N"}, "nouveau", "Nouveau", SUR_UN_ECRAN, ECRAN,
               "une ligne de la liste ouverte, quand votre rôle peut créer");
    t << ligne({"Ctrl+F"}, "chercher", "Chercher dans l'écran", SUR_UN_ECRAN, ECRAN,
               "le champ de recherche de la liste, texte sélectionné");
    t << ligne({"F5", "Ctrl+R"}, "actualiser", "Actualiser l'écran", SUR_UN_ECRAN, ECRAN,
               "relit ce poste ; F9 va chercher au serveur");
    t << ligne({"Ctrl+E"}, "exporter", "Exporter le tableau", SUR_UN_ECRAN, ECRAN,
               "en CSV ou en PDF, tel qu'il est affiché");
    t << ligne({"Ctrl+I"}, "importer", "Importer depuis un fichier", SUR_UN_ECRAN, ECRAN);
    t << ligne({"Ctrl+P"}, "pdf", "PDF de la ligne, imprimer", SUR_UN_ECRAN, ECRAN,
               "le reçu, le bulletin, la fiche — à voir, enregistrer, imprimer");
    t << ligne({"Ctrl+G"}, "graphique", "Montrer ou masquer le graphique", SUR_UN_ECRAN, ECRAN);
    // A `LOCAL` row, like the `TABLEAU` ones below, is in the help but not in what `a_brancher`
    // returns.
    t << ligne({"Ctrl+Return"}, "cloturer", "Clôturer l'appel", SUR_UN_ECRAN, LOCAL, "sur l'écran de l'appel");
    t << ligne({"Return"}, "ouvrir", "Ouvrir la ligne choisie", SUR_UNE_LISTE, TABLEAU,
               "sa fiche quand elle en a une ; comme un double-clic");
    t << ligne({"F2"}, "modifier", "Modifier la ligne choisie", SUR_UNE_LISTE, ECRAN);
    t << ligne({"Del"}, "supprimer", "Supprimer la sélection", SUR_UNE_LISTE, ECRAN, "toujours après confirmation");
    t << ligne({"Ctrl+C"}, "copier", "Copier la sélection", SUR_UNE_LISTE, TABLEAU,
               "en colonnes, prêtes à coller dans un tableur");
    t << ligne({"Ctrl+A"}, "tout", "Tout sélectionner", SUR_UNE_LISTE, TABLEAU);
    t << ligne({"Menu"}, "menu", "Menu du clic droit", SUR_UNE_LISTE, TABLEAU, "aussi Maj+F10");
    t << ligne({"Esc"}, "echap", "Vider la recherche, sinon fermer la page", FICHES, PAGE);
    t << ligne({"Ctrl+W"}, "fermer", "Fermer la page", FICHES, PAGE);
    t << ligne({"Ctrl+S"}, "enregistrer", "Enregistrer le formulaire", FICHES, PAGE, "le bouton principal de la page");
    t << ligne({"F9", "Ctrl+Shift+S"}, "synchroniser", "Synchroniser maintenant", POSTE, PARTOUT,
               "envoie ce qui attend, puis tire ce qui a changé");
    t << ligne({"Ctrl+Shift+E"}, "ecole", "Changer d'école", POSTE);
    t << ligne({"Ctrl+Shift+L"}, "mode", "Mode clair ou sombre", POSTE);
    t << ligne({"Ctrl+L"}, "verrouiller", "Verrouiller le poste", POSTE, PARTOUT,
               "le code du poste le rouvre, sans rien perdre");
    return t;
}

// The rows with their index by command. `rangs` must stay declared before `par_commande`: members
// are initialised in declaration order, and the index is computed by reading the rows.
struct Table {
    QList<Raccourci> rangs = construire_table();
    QHash<QString, qsizetype> par_commande = [this] {
        QHash<QString, qsizetype> index;
        // Stores positions in the list, not pointers; a command entered twice would keep the later
        // row.
        for (qsizetype i = 0; i < rangs.size(); ++i) index.insert(rangs[i].commande, i);
        return index;
    }();
};

// Built at the first call and kept for the process, so the references and pointers handed out from
// it stay valid.
const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

// The group titles in the order the help shows them. They come from the same constants as the
// rows' `groupe`, which `par_groupe` compares as text: a new group has to be added here too, or
// its rows would not appear.
const QStringList& GROUPES() {
    static const QStringList groupes = [] {
        QStringList g;
        for (const char* titre : {CHERCHER, NAVIGUER, SUR_UN_ECRAN, SUR_UNE_LISTE, FICHES, POSTE})
            g.append(QString::fromUtf8(titre));
        return g;
    }();
    return groupes;
}

// The scopes whose keys `a_brancher` returns; a row of another scope is skipped there.
const QSet<QString>& BRANCHEES() {
    static const QSet<QString> portees = {QString::fromLatin1(PARTOUT), QString::fromLatin1(ECRAN),
                                          QString::fromLatin1(PAGE)};
    return portees;
}

const QList<Raccourci>& RACCOURCIS() { return table().rangs; }

// Null for an unknown command. Otherwise the pointer leads into the static table: the caller
// neither frees nor changes it.
const Raccourci* raccourci(const QString& commande) {
    const Table& t = table();
    const auto i = t.par_commande.constFind(commande);
    return i == t.par_commande.cend() ? nullptr : &t.rangs[*i];
}

// The main key of a command, « F5 » for `actualiser`, which also has Ctrl+R; an empty text when
// the command is unknown or has no key.
QString touche(const QString& commande) {
    const Raccourci* r = raccourci(commande);
    return r && !r->touches.isEmpty() ? r->touches.first() : QString();
}

// One (key, command) pair for each key, in table order: `palette` yields two, one for Ctrl+K and
// one for Ctrl+Shift+P.
QList<std::pair<QString, QString>> a_brancher() {
    QList<std::pair<QString, QString>> paires;
    for (const Raccourci& r : RACCOURCIS()) {
        if (!BRANCHEES().contains(r.portee)) continue;
        for (const QString& t : r.touches) paires.append({t, r.commande});
    }
    return paires;
}

// Goes through the whole table once for each title, so groups follow `GROUPES` and rows keep the
// table's order. A group without visible rows would still be listed, with an empty list.
QList<std::pair<QString, QList<Raccourci>>> par_groupe() {
    QList<std::pair<QString, QList<Raccourci>>> groupes;
    for (const QString& titre : GROUPES()) {
        QList<Raccourci> rangs;
        for (const Raccourci& r : RACCOURCIS())
            if (r.groupe == titre && !r.cache) rangs.append(r);
        groupes.append({titre, rangs});
    }
    return groupes;
}

}  // namespace raccourcis
