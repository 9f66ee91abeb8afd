/*
 * Builds the shortcut table once, at static initialisation, and answers lookups by command from
 * it. Rows come from one small builder, with the nine rail rows generated by a loop and spliced in
 * after the first four. Lookups go through a hash made on first use that stores pointers into the
 * finished table, so the first lookup has to come after the table is filled: an index built
 * earlier would stay empty for the whole run.
 */
#include "raccourcis.h"

#include <QHash>

namespace raccourcis {

namespace {

using L = QStringList;

// Leaves `resume` empty and `cache` false; a row that needs either sets it afterwards, as the rail
// rows do. The texts go through fromUtf8 because many hold accents.
Raccourci rangee(L touches, const char* commande, const char* libelle, const char* groupe, const char* portee,
                 const char* note = "") {
    Raccourci r;
    r.touches = std::move(touches);
    r.commande = QString::fromUtf8(commande);
    r.libelle = QString::fromUtf8(libelle);
    r.groupe = QString::fromUtf8(groupe);
    r.portee = QString::fromUtf8(portee);
    r.note = QString::fromUtf8(note);
    return r;
}

// Plain pointers need no run-time construction, so they are ready when table() runs during static
// initialisation. Rows and GROUPES share them, so a row's group always equals an entry of GROUPES
// exactly.
const char* const CHERCHER = "Chercher et commander";
const char* const NAVIGUER = "Naviguer";
const char* const ECRAN = "Travailler sur un écran";
const char* const LISTE = "Travailler sur une liste";
const char* const FICHES = "Fiches et formulaires";
const char* const POSTE = "Le poste";

// One row per rail group, "Ctrl+1" to "Ctrl+9"; the help shows the first one for all nine.
std::vector<Raccourci> groupes_du_rail() {
    std::vector<Raccourci> rangees;
    for (int n = 1; n <= 9; ++n) {
        const QString chiffre = QString::number(n);
        // The empty command is a placeholder, replaced just below because it depends on the digit.
        Raccourci r = rangee({QStringLiteral("Ctrl+") + chiffre}, "", "Ouvrir le groupe n du rail", NAVIGUER, "partout",
                             "dans l'ordre du rail, du haut vers le bas");
        r.commande = QStringLiteral("groupe:") + chiffre;
        // For n = 1 the row is "Ctrl+1", "groupe:1", visible, with the summary covering all nine;
        // for n = 3 it is "Ctrl+3", "groupe:3", hidden and without summary.
        r.resume = n == 1 ? QStringLiteral("Ctrl+1 … Ctrl+9") : QString();
        r.cache = n != 1;
        rangees.push_back(std::move(r));
    }
    return rangees;
}

// Order matters, since it becomes the order of RACCOURCIS: four opening rows at indexes 0 to 3,
// the rail rows at 4 to 12, then the rest from 13.
std::vector<Raccourci> table() {
    std::vector<Raccourci> t = {
        rangee({"Ctrl+K", "Ctrl+Shift+P"}, "palette", "Palette : chercher et commander", CHERCHER, "partout",
               "un nom, une classe, un reçu, ou une commande ; «\u00a0>\u00a0» les commandes seules, «\u00a0@\u00a0» "
               "les écoles, «\u00a0#\u00a0» les classes"),
        rangee({"F1", "Ctrl+/"}, "aide", "Cette aide des raccourcis", CHERCHER, "partout"),
        rangee({"Alt+Left"}, "precedent", "Précédent", NAVIGUER, "partout", "aussi le bouton « précédent » de la souris"),
        rangee({"Alt+Right"}, "suivant", "Suivant", NAVIGUER, "partout", "aussi le bouton « suivant » de la souris"),
    };
    for (Raccourci& r : groupes_du_rail()) t.push_back(std::move(r));
    const std::vector<Raccourci> suite = {
        rangee({"Ctrl+PgUp"}, "entree_precedente", "Écran précédent du volet", NAVIGUER, "partout"),
        rangee({"Ctrl+PgDown"}, "entree_suivante", "Écran suivant du volet", NAVIGUER, "partout"),
        rangee({"Ctrl+B"}, "repli", "Replier ou déplier le volet", NAVIGUER, "partout"),
        rangee({"Ctrl+,"}, "profil", "Mon profil", NAVIGUER, "partout"),
        rangee({"Ctrl+N"}, "nouveau", "Nouveau", ECRAN, "ecran", "une ligne de la liste ouverte, quand votre rôle peut créer"),
        rangee({"Ctrl+F"}, "chercher", "Chercher dans l'écran", ECRAN, "ecran",
               "le champ de recherche de la liste, texte sélectionné"),
        rangee({"F5", "Ctrl+R"}, "actualiser", "Actualiser l'écran", ECRAN, "ecran", "relit ce poste ; F9 va chercher au serveur"),
        rangee({"Ctrl+E"}, "exporter", "Exporter le tableau", ECRAN, "ecran", "en CSV ou en PDF, tel qu'il est affiché"),
        rangee({"Ctrl+I"}, "importer", "Importer depuis un fichier", ECRAN, "ecran"),
        rangee({"Ctrl+P"}, "pdf", "PDF de la ligne, imprimer", ECRAN, "ecran",
               "le reçu, le bulletin, la fiche — à voir, enregistrer, imprimer"),
        rangee({"Ctrl+G"}, "graphique", "Montrer ou masquer le graphique", ECRAN, "ecran"),
        rangee({"Ctrl+Return"}, "cloturer", "Clôturer l'appel", ECRAN, "local", "sur l'écran de l'appel"),
        rangee({"Return"}, "ouvrir", "Ouvrir la ligne choisie", LISTE, "tableau",
               "sa fiche quand elle en a une ; comme un double-clic"),
        rangee({"F2"}, "modifier", "Modifier la ligne choisie", LISTE, "ecran"),
        rangee({"Del"}, "supprimer", "Supprimer la sélection", LISTE, "ecran", "toujours après confirmation"),
        rangee({"Ctrl+C"}, "copier", "Copier la sélection", LISTE, "tableau", "en colonnes, prêtes à coller dans un tableur"),
        rangee({"Ctrl+A"}, "tout", "Tout sélectionner", LISTE, "tableau"),
        rangee({"Menu"}, "menu", "Menu du clic droit", LISTE, "tableau", "aussi Maj+F10"),
        rangee({"Esc"}, "echap", "Vider la recherche, sinon fermer la page", FICHES, "page"),
        rangee({"Ctrl+W"}, "fermer", "Fermer la page", FICHES, "page"),
        rangee({"Ctrl+S"}, "enregistrer", "Enregistrer le formulaire", FICHES, "page", "le bouton principal de la page"),
        rangee({"F9", "Ctrl+Shift+S"}, "synchroniser", "Synchroniser maintenant", POSTE, "partout",
               "envoie ce qui attend, puis tire ce qui a changé"),
        rangee({"Ctrl+Shift+E"}, "ecole", "Changer d'école", POSTE, "partout"),
        rangee({"Ctrl+Shift+L"}, "mode", "Mode clair ou sombre", POSTE, "partout"),
        rangee({"Ctrl+L"}, "verrouiller", "Verrouiller le poste", POSTE, "partout",
               "le code du poste le rouvre, sans rien perdre"),
    };
    for (const Raccourci& r : suite) t.push_back(r);
    return t;
}

// The pointers stay valid because RACCOURCIS is const and never reallocates. Each command must be
// unique: insert replaces, so with a duplicate the later row would hide the earlier one.
const QHash<QString, const Raccourci*>& par_commande() {
    static const QHash<QString, const Raccourci*> index = [] {
        QHash<QString, const Raccourci*> h;
        for (const Raccourci& r : RACCOURCIS) h.insert(r.commande, &r);
        return h;
    }();
    return index;
}

}  // namespace

const QStringList GROUPES = {QString::fromUtf8(CHERCHER), QString::fromUtf8(NAVIGUER), QString::fromUtf8(ECRAN),
                             QString::fromUtf8(LISTE),    QString::fromUtf8(FICHES),   QString::fromUtf8(POSTE)};

// The table also uses "tableau" and "local", left out here: "copier" (Ctrl+C) and "cloturer"
// (Ctrl+Return) are therefore not among the keys these scopes cover.
const QStringList BRANCHEES = {QStringLiteral("partout"), QStringLiteral("ecran"), QStringLiteral("page")};

const std::vector<Raccourci> RACCOURCIS = table();

// The match is exact and case-sensitive. Hidden rows are indexed too, so "groupe:4" finds its row.
const Raccourci* raccourci(const QString& commande) { return par_commande().value(commande, nullptr); }

// Alternatives are ignored: "synchroniser" gives "F9", not "Ctrl+Shift+S".
QString touche(const QString& commande) {
    const Raccourci* r = raccourci(commande);
    return r && !r->touches.isEmpty() ? r->touches.first() : QString();
}

}  // namespace raccourcis
