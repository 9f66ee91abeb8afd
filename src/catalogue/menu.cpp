/*
 * Describes the left column in one raw table and turns what the server and the resource catalogue
 * offer into grouped entries for it. Candidates come from `entrees_pour`, `entrees_ressources` and
 * the `entree_...` functions; the `sans_...` filters and `offertes` drop some without reordering
 * the rest, and `grouper` then sets the order of the table. Two filters, for duplicates and for
 * sub-pages, judge an entry by the others present, so they need the combined list and not one
 * source at a time. The tables are built on first call and handed out by reference, valid until
 * the process ends.
 */
#include "catalogue/menu.h"
#include "socle/litteral.h"

#include "socle/valeurs.h"

#include <vector>

namespace menu {

namespace {

// The raw types hold bare literals so that the table stays readable; `GROUPES` and
// `ICONES_DES_ENTREES` convert them once to the types used elsewhere.
struct Code {
    const char* code;
    const char* icone;  // "" for none
};

struct SectionBrute {
    // Empty for a group whose codes stand under no heading. `codes_universite` recognises one
    // section by this very text.
    const char* titre;
    std::vector<Code> codes;
};

struct GroupeBrut {
    // Also compared with the group that a catalogue resource declares, which is how `grouper`
    // places resources that no section lists.
    const char* cle;
    const char* libelle;
    // A key of `ICONES`, not an icon name: `billets` leads to `cash-stack`.
    const char* sens;
    bool bas;
    std::vector<SectionBrute> sections;
};

// The rail: groups, sections and codes in reading order, each code with its own icon.
const std::vector<GroupeBrut>& rail() {
    // A served screen and the resource screen that may replace it, such as `eleves` and
    // `r:eleves`, stand side by side, so whichever one survives `sans_les_doublons` appears at the
    // same place. A code belongs in one section: `grouper` places it at its first appearance and
    // ignores later ones.
    static const std::vector<GroupeBrut> groupes = {
        {"tableau_de_bord",
         "Tableau de bord",
         "tableau",
         false,
         {{"", {{"accueil", "house"}, {"direction", "speedometer2"}}}}},
        {"scolarite",
         "Scolarité",
         "eleve",
         false,
         {
             {"Écoles",
              {{"ecoles", "buildings"},
               {"r:ecoles", "buildings"},
               {"classes", "door-open"},
               {"r:classes", "door-open"},
               {"emploi_du_temps", "calendar-week"},
               {"r:creneaux", "clock"},
               {"r:changements-edt", "arrow-left-right"},
               {"r:annees-scolaires", "calendar-range"},
               {"r:periodes", "calendar-range"},
               {"r:conges", "calendar-check"}}},
             {"Élèves",
              {{"eleves", "mortarboard"},
               {"r:eleves", "mortarboard"},
               {"r:inscriptions", "person-plus"},
               {"r:documents-delivres", "award"}}},
             {"Parents", {{"parents", "people"}, {"r:parents", "people"}}},
             {"Enseignants",
              {{"enseignants", "person-workspace"},
               {"r:enseignants", "person-workspace"},
               {"equipe", "diagram-3"},
               {"r:affectations-enseignant", "person-lines-fill"},
               {"r:personnel", "person-badge"},
               {"r:affectations-surveillance", "eye"}}},
             {"Programmes",
              {{"r:programmes", "book"}, {"r:chapitres", ""}, {"r:sections", ""}, {"r:sous-sections", ""}}},
             {"Notes & bulletins",
              {{"notes", "pencil-square"},
               {"r:bulletins", "file-earmark-text"},
               {"r:evaluations", "clipboard-check"},
               {"r:notes", "list-ol"}}},
             {"Absences & devoirs",
              {{"appel", "check2-square"},
               {"absences", "calendar-x"},
               {"r:absences", "calendar-x"},
               {"r:justificatifs-absence", "file-earmark-text"},
               {"r:devoirs", "journal-bookmark"},
               {"r:remises-devoir", "list-check"},
               {"seances", "easel"},
               {"r:seances", "easel"},
               {"cahier", "journal-text"}}},
             {"Université",
              {{"r:lmd-composantes", "bank"},
               {"r:lmd-rattachements", "person-vcard"},
               {"r:lmd-domaines", "diagram-2"},
               {"r:lmd-mentions", "diagram-2"},
               {"r:lmd-parcours", "signpost-split"},
               {"r:lmd-habilitations", "award"},
               {"r:lmd-maquettes", "diagram-3"},
               {"r:lmd-elements", "list-ol"},
               {"r:lmd-epreuves", "clipboard-check"},
               {"r:lmd-compositions", "diagram-3"},
               {"r:lmd-reglements", "file-ruled"},
               {"r:lmd-seuils-mention", "award"},
               {"r:lmd-regles-decision", "list-check"},
               {"r:cours-communs", "share"},
               {"r:lmd-inscriptions-pedagogiques", "person-check"},
               {"r:lmd-resultats", "award"},
               {"r:lmd-jurys", "people"},
               {"r:lmd-decisions-jury", "check2-square"},
               {"r:lmd-pages-chercheur", "person-vcard"},
               {"r:lmd-pages-composante", "building"},
               {"r:cles-site-public", "key"}}},
         }},
        {"finances",
         "Finances",
         "billets",
         false,
         {
             {"Paiements",
              {{"encaissements", "cash-coin"},
               {"r:encaissements", "cash-coin"},
               {"impayes", "exclamation-triangle"},
               {"r:ventes", "cart"},
               {"r:produits", "box-seam"},
               {"r:transactions-wave", "phone"}}},
             {"Comptabilité",
              {{"finances", "bar-chart"},
               {"rentabilite", "graph-up-arrow"},
               {"pieces", "receipt"},
               {"r:pieces-comptables", "receipt"},
               {"r:categories-depense", "tags"},
               {"r:depenses-recurrentes", "arrow-repeat"},
               {"r:ecritures", "pencil-square"},
               {"grand_livre", "book-half"},
               {"r:comptes-comptables", "list-ol"},
               {"r:journaux", "journal-text"},
               {"r:budgets", "piggy-bank"},
               {"r:budgets-categorie", "piggy-bank"}}},
             {"Paie", {{"r:fiches-paie", "file-earmark-text"}}},
         }},
        {"systeme",
         "Système",
         "curseurs",
         false,
         {
             {"Configuration",
              {{"configuration", "gear"},
               {"r:cycles", "layers"},
               {"r:niveaux", "bar-chart-steps"},
               {"r:filieres", "signpost-split"},
               {"r:matieres", "book"},
               {"r:matieres-niveau", "list-ol"},
               {"r:formules-moyenne", "calculator"},
               {"r:seuils-passage", "bar-chart-steps"},
               {"r:salles", ""},
               {"r:postes", "briefcase"},
               {"r:ecoles-externes", "building"},
               {"r:modeles-paie", "sliders"},
               {"r:rubriques-paie", "sliders"},
               {"r:modeles-documents", "file-earmark-text"},
               {"r:marque", "palette"}}},
             {"Administration",
              {{"administration", "shield-lock"},
               {"passage_annee", "arrow-right-circle"},
               {"r:comptes", "person-gear"},
               {"r:affectations-ecole", "buildings"},
               {"r:roles", "key"}}},
         }},
        {"moi",
         "Mon espace",
         "personne",
         true,
         {{"", {{"paie", "wallet2"}, {"notifications", "bell"}, {"profil", "person-circle"}}}}},
    };
    return groupes;
}

using litteral::u;

// Keeps the order written and any repeated first or second member, which a hash would lose;
// `enfants_de` relies on both.
Paires paires(std::initializer_list<std::pair<const char*, const char*>> liste) {
    Paires p;
    for (const auto& [a, b] : liste) p.append({u(a), u(b)});
    return p;
}

// Leaves the section at its default, since it is known only once `grouper` has found the code in
// the table.
Entree entree(const char* code, const char* libelle, const char* description, const char* sens) {
    return {.code = u(code), .libelle = u(libelle), .description = u(description), .sens = u(sens)};
}

// Its length is what the functions below cut from a code to get the bare resource name, `r:eleves`
// giving `eleves`.
const QString& prefixe() {
    static const QString p = u(PREFIXE_RESSOURCE);
    return p;
}

// Holding one of the listed rights is enough. Absent rights and an empty set are opposite cases:
// the first lets everything through, the second refuses whatever is asked.
bool a_un_droit(const ressources::Droits& droits, std::initializer_list<const char*> parmi) {
    if (!droits) return true;
    for (const char* d : parmi)
        if (droits->contains(u(d))) return true;
    return false;
}

// Gives the `entree_...` functions a list of one to return beside their empty list, so that a
// caller can append either result without a test.
QList<Entree> seule(const Entree& e) { return {e}; }

}  // namespace

// Turns a sense, the general notion an entry or a group carries, into an icon name. Groups have no
// other source of icon; entries come here when their code has none of its own.
const QHash<QString, QString>& ICONES() {
    static const QHash<QString, QString> icones = [] {
        QHash<QString, QString> h;
        for (const auto& [sens, icone] : paires({{"maison", "house"},
                                                 {"calendrier", "calendar-week"},
                                                 {"cloche", "bell"},
                                                 {"graphique", "bar-chart"},
                                                 {"boussole", "compass"},
                                                 {"curseurs", "sliders"},
                                                 {"absence", "calendar-x"},
                                                 {"grille", "grid-3x3-gap"},
                                                 {"carnet", "journal-text"},
                                                 {"personne", "person-circle"},
                                                 {"eleve", "mortarboard"},
                                                 {"tableau", "grid-1x2"},
                                                 {"batiment", "buildings"},
                                                 {"reglages", "layers"},
                                                 {"horloge", "clock"},
                                                 {"monnaie", "cash-coin"},
                                                 {"alerte", "exclamation-triangle"},
                                                 {"famille", "people"},
                                                 {"billets", "cash-stack"},
                                                 {"enseignant", "person-workspace"},
                                                 {"universite", "bank"}}))
            h.insert(sens, icone);
        return h;
    }();
    return icones;
}

// Read from the same table as the groups, so a code added there gets its place and its icon
// together.
const QHash<QString, QString>& ICONES_DES_ENTREES() {
    static const QHash<QString, QString> icones = [] {
        QHash<QString, QString> h;
        // A code with an empty icon, such as `r:chapitres`, gets no key at all, and
        // `Entree::fichier_icone` then falls back on its sense.
        for (const GroupeBrut& g : rail())
            for (const SectionBrute& s : g.sections)
                for (const Code& c : s.codes)
                    if (*c.icone) h.insert(u(c.code), u(c.icone));
        // A sub-page that no section lists.
        h.insert(QStringLiteral("r:images-modeles"), QStringLiteral("file-earmark-text"));
        return h;
    }();
    return icones;
}

// The public form of the raw table, with groups, sections and codes in the same order; `grouper`
// and `codes_universite` walk this one.
const QList<Groupe>& GROUPES() {
    static const QList<Groupe> groupes = [] {
        QList<Groupe> l;
        for (const GroupeBrut& g : rail()) {
            Groupe groupe{.cle = u(g.cle), .libelle = u(g.libelle), .sens = u(g.sens), .bas = g.bas};
            for (const SectionBrute& s : g.sections) {
                Section section{.libelle = u(s.titre)};
                for (const Code& c : s.codes) section.codes.append(u(c.code));
                groupe.sections.append(section);
            }
            l.append(groupe);
        }
        return l;
    }();
    return groupes;
}

// Kept out of `GROUPES` because it has no codes of its own: `grouper` adds it last, and only when
// some entry found no place.
const Groupe& AUTRES() {
    static const Groupe autres{
        .cle = QStringLiteral("autres"), .libelle = QStringLiteral("Autres"), .sens = QStringLiteral("boussole")};
    return autres;
}

// The code is listed in the table with its own icon, `check2-square`, so the sense given here
// serves only if that icon is taken away.
const Entree& ENTREE_APPEL() {
    static const Entree e =
        entree("appel", "Appel du jour",
               "Une classe, un jour : présent, retard, absent — devant la classe, sans réseau", "absence");
    return e;
}

// Being no catalogue code, it passes `offertes` unexamined; the check of rights is made in
// `entree_grand_livre`, before the entry joins a list.
const Entree& ENTREE_GRAND_LIVRE() {
    static const Entree e =
        entree("grand_livre", "Grand livre",
               "Le solde de chaque compte, et le fil d'un compte — depuis le miroir, sans réseau", "billets");
    return e;
}

const Entree& ENTREE_CAHIER() {
    static const Entree e = entree(
        "cahier", "Cahier de textes",
        "Ce qui a été fait en classe, séance par séance, et ce qui est donné à faire — depuis le miroir", "carnet");
    return e;
}

const Entree& ENTREE_EQUIPE() {
    static const Entree e =
        entree("equipe", "Équipe pédagogique",
               "Une classe, une matière, un enseignant — sur un seul écran, à la rentrée", "enseignant");
    return e;
}

// Pairs of (sub-page, parent), both as bare resource names without the prefix. Parents may be
// sub-pages themselves: `lmd-epreuves` is under `lmd-elements`, which is under `lmd-maquettes`. A
// new pair has two effects at once: `enfants_de` lists the child, and `sans_les_sous_pages` hides
// its entry when the parent is present.
const Paires& SOUS_PAGES() {
    static const Paires p = paires({
        {"periodes", "annees-scolaires"},
        {"chapitres", "programmes"},
        {"sections", "chapitres"},
        {"sous-sections", "sections"},
        {"matieres-niveau", "niveaux"},
        {"seuils-passage", "cycles"},
        {"justificatifs-absence", "absences"},
        {"remises-devoir", "devoirs"},
        {"budgets-categorie", "budgets"},
        {"affectations-ecole", "comptes"},
        {"images-modeles", "modeles-documents"},
        {"affectations-enseignant", "enseignants"},
        {"changements-edt", "classes"},
        {"lmd-mentions", "lmd-domaines"},
        {"lmd-parcours", "lmd-mentions"},
        {"lmd-habilitations", "lmd-parcours"},
        {"lmd-elements", "lmd-maquettes"},
        {"lmd-epreuves", "lmd-elements"},
        {"lmd-decisions-jury", "lmd-jurys"},
        {"lmd-rattachements", "lmd-composantes"},
        {"lmd-pages-composante", "lmd-composantes"},
        {"lmd-seuils-mention", "lmd-reglements"},
        {"lmd-regles-decision", "lmd-reglements"},
        {"lmd-compositions", "lmd-elements"},
    });
    return p;
}

// Children that are reached from their parent and yet keep their own entry: `enfants_de` reads
// this table, `sans_les_sous_pages` does not. Moving a pair from here to `SOUS_PAGES` would take
// its entry out of the column.
const Paires& AUSSI_AU_VOLET() {
    static const Paires p = paires({{"notes", "evaluations"}});
    return p;
}

// Keyed by the child alone, so the answer is the same whatever parent is asked about; it takes
// precedence over the fields of the catalogue.
const QHash<QString, QString>& CHAMP_DU_PARENT() {
    static const QHash<QString, QString> h = {{QStringLiteral("notes"), QStringLiteral("evaluation")}};
    return h;
}

// Served code first, then the bare name of the resource that replaces it. The two may differ, as
// with `pieces` and `pieces-comptables`. A screen with no row here, such as `paie`, stays beside
// the resource screens.
const QHash<QString, QString>& REMPLACES_PAR_LE_MIROIR() {
    static const QHash<QString, QString> h = [] {
        QHash<QString, QString> r;
        for (const auto& [servi, ressource] : paires({{"eleves", "eleves"},
                                                      {"parents", "parents"},
                                                      {"enseignants", "enseignants"},
                                                      {"absences", "absences"},
                                                      {"encaissements", "encaissements"},
                                                      {"pieces", "pieces-comptables"},
                                                      {"classes", "classes"},
                                                      {"seances", "seances"},
                                                      {"ecoles", "ecoles"}}))
            r.insert(servi, ressource);
        return r;
    }();
    return h;
}

// Used when the server sends no navigation. The first member is the function the server must
// offer, empty when none is needed; `notes` depends on `classes`, so that function appears twice,
// which a list allows and a hash would not.
const QList<std::pair<QString, Entree>>& REPLI() {
    static const QList<std::pair<QString, Entree>> repli = {
        {QString(), entree("accueil", "Accueil", "Vos cours du jour", "maison")},
        {QStringLiteral("classes"), entree("classes", "Mes classes", "Vos élèves, classe par classe", "grille")},
        {QStringLiteral("emploi_du_temps"),
         entree("emploi_du_temps", "Emploi du temps", "Votre semaine entière", "calendrier")},
        {QStringLiteral("classes"), entree("notes", "Notes", "Saisir les notes, et lire les moyennes", "carnet")},
        {QStringLiteral("paie"), entree("paie", "Ma paie", "Heures validées et bulletins", "monnaie")},
        {QString(), entree("profil", "Mon profil", "Votre compte, ce poste, cette instance", "personne")},
    };
    return repli;
}

// The first segment of a web path, then the resource it opens. Several segments may lead to one
// resource, as `eleves` and `enfants` do; a segment without a row makes `cible_du_lien` give
// nothing.
const Paires& LIENS_DU_WEB() {
    static const Paires p = paires({
        {"eleves", "eleves"},
        {"enfants", "eleves"},
        {"parents", "parents"},
        {"enseignants", "enseignants"},
        {"classes", "classes"},
        {"devoirs", "devoirs"},
        {"conges", "conges"},
        {"absences", "absences"},
        {"justificatifs", "justificatifs-absence"},
        {"seances", "seances"},
        {"paiements", "encaissements"},
        {"encaissements", "encaissements"},
        {"evaluations", "evaluations"},
        {"bulletins", "bulletins"},
    });
    return p;
}

// The icon of the code wins over that of the sense: the ledger entry shows `book-half` although
// its sense `billets` would give `cash-stack`. When neither table knows the entry the result is
// empty.
QString Entree::fichier_icone() const {
    const QString propre = ICONES_DES_ENTREES().value(code);
    if (!propre.isEmpty()) return propre;
    return ICONES().value(sens);
}

QString Groupe::fichier_icone() const { return ICONES().value(sens); }

// Flattens the sections in reading order, without their titles.
QStringList Groupe::codes() const {
    QStringList tous;
    for (const Section& s : sections) tous += s.codes;
    return tous;
}

// The icon received here becomes the sense of an entry in `entrees_pour`, so it is looked up as a
// key of `ICONES` and a direct icon name would not be found there.
Rubrique Rubrique::depuis(const Json& objet) {
    return {.code = valeurs::texte_de(objet, "code"),
            .libelle = valeurs::texte_de(objet, "libelle"),
            .description = valeurs::texte_de(objet, "description"),
            .icone = valeurs::texte_de(objet, "icone")};
}

// Finds the section by its displayed title. Renaming it in the table without changing the text
// here would leave the set empty, and `sans_l_universite` would then remove nothing.
QSet<QString> codes_universite() {
    QSet<QString> codes;
    for (const Groupe& g : GROUPES())
        for (const Section& s : g.sections)
            if (s.libelle == QStringLiteral("Université"))
                for (const QString& c : s.codes) codes.insert(c);
    return codes;
}

// Goes by membership of the section and not by the look of the code, because `r:cours-communs` and
// `r:cles-site-public` belong to it without carrying `lmd-`.
QList<Entree> sans_l_universite(const QList<Entree>& entrees) {
    const QSet<QString> universite = codes_universite();
    QList<Entree> gardees;
    for (const Entree& e : entrees)
        if (!universite.contains(e.code)) gardees.append(e);
    return gardees;
}

// Takes and returns bare resource names, direct children only, in table order: `lmd-reglements`
// gives `lmd-seuils-mention` then `lmd-regles-decision`. For grandchildren the caller has to ask
// again with each child.
QStringList enfants_de(const QString& parent) {
    QStringList enfants;
    for (const Paires* table : {&SOUS_PAGES(), &AUSSI_AU_VOLET()})
        for (const auto& [enfant, son_parent] : *table)
            if (son_parent == parent) enfants.append(enfant);
    return enfants;
}

QString champ_du_parent(const QString& enfant, const QString& parent) {
    const auto i = CHAMP_DU_PARENT().constFind(enfant);
    if (i != CHAMP_DU_PARENT().cend()) return *i;
    // Without a fixed answer, the first field of the child that refers to the parent is taken, so
    // the order of fields in the catalogue decides when several do.
    if (const ressources::Ressource* r = ressources::trouver(enfant))
        for (const ressources::Champ& c : r->champs)
            if (c.ref == parent) return c.cle;
    // Reached when the child is no known resource or none of its fields refers to the parent;
    // callers must expect the empty text.
    return QString();
}

// Two passes are needed because a resource screen may come after the served screen it replaces.
// With `pieces` and `r:pieces-comptables` both present the first is dropped; with `pieces` alone
// it stays, so the person does not lose the subject.
QList<Entree> sans_les_doublons(const QList<Entree>& entrees) {
    QSet<QString> du_miroir;
    for (const Entree& e : entrees)
        if (e.code.startsWith(prefixe())) du_miroir.insert(e.code.mid(prefixe().size()));
    QList<Entree> gardees;
    for (const Entree& e : entrees) {
        const auto i = REMPLACES_PAR_LE_MIROIR().constFind(e.code);
        if (i != REMPLACES_PAR_LE_MIROIR().cend() && du_miroir.contains(*i)) continue;
        gardees.append(e);
    }
    return gardees;
}

// A sub-page is hidden only if its direct parent is in the list, since it would otherwise be out
// of reach. With `r:chapitres` and `r:sections` but no `r:programmes`, the chapters stay and the
// sections go.
QList<Entree> sans_les_sous_pages(const QList<Entree>& entrees) {
    QSet<QString> presents;
    for (const Entree& e : entrees) presents.insert(e.code);
    QSet<QString> caches;
    // Parents are sought among all the entries received, not among those kept. That is what hides
    // a whole chain: given `r:programmes`, `r:chapitres` and `r:sections`, the last one goes
    // because the chapters were present, although they are hidden too.
    for (const auto& [enfant, parent] : SOUS_PAGES())
        if (presents.contains(prefixe() + parent)) caches.insert(prefixe() + enfant);
    QList<Entree> gardees;
    for (const Entree& e : entrees)
        if (!caches.contains(e.code)) gardees.append(e);
    return gardees;
}

// A navigation from the server is followed in its order and with its wording; `sert` and
// `est_enseignant` then play no part. The built-in list serves only when that navigation is empty.
QList<Entree> entrees_pour(const QList<Rubrique>& navigation, const Sert& sert, bool est_enseignant,
                           const QStringList& codes_connus) {
    const QSet<QString> connus(codes_connus.begin(), codes_connus.end());
    QList<Entree> entrees;
    if (!navigation.isEmpty()) {
        // The server has decided; only what this workstation cannot open is left out.
        for (const Rubrique& r : navigation)
            if (connus.contains(r.code))
                entrees.append({.code = r.code, .libelle = r.libelle, .description = r.description, .sens = r.icone});
        // Returned even when nothing was kept: a navigation made only of codes unknown here gives
        // an empty list, not the built-in one.
        return entrees;
    }
    for (const auto& [fonction, e] : REPLI()) {
        // A missing `sert` counts as a server that offers nothing, which leaves the entries
        // without a function, `accueil` and `profil`.
        if (!fonction.isEmpty() && !(sert && sert(fonction))) continue;
        // The pay screen asks for two things: the function `paie`, tested just above, and a
        // teacher's account.
        if (e.code == QStringLiteral("paie") && !est_enseignant) continue;
        if (connus.contains(e.code)) entrees.append(e);
    }
    return entrees;
}

// The server must offer the function in every case. After that a teacher needs no right, while
// anyone else needs one of the two named, or absent rights, which `a_un_droit` accepts.
QList<Entree> entree_appel(const Sert& sert, const ressources::Droits& droits, bool est_enseignant) {
    if (!(sert && sert(QStringLiteral("appel")))) return {};
    if (est_enseignant || a_un_droit(droits, {"vie_scolaire", "scolarite"})) return seule(ENTREE_APPEL());
    return {};
}

// Tied to the resource `seances` being served, under its bare name, and not to a function of the
// server as the roll call is.
QList<Entree> entree_cahier(const QStringList& servies, const ressources::Droits& droits) {
    if (servies.contains(QStringLiteral("seances")) && a_un_droit(droits, {"vie_scolaire", "direction", "scolarite"}))
        return seule(ENTREE_CAHIER());
    return {};
}

// Depends on the teacher assignments being served, and on the single right `scolarite`; being a
// teacher opens nothing here, unlike for the roll call.
QList<Entree> entree_equipe(const QStringList& servies, const ressources::Droits& droits) {
    if (servies.contains(QStringLiteral("affectations-enseignant")) && a_un_droit(droits, {"scolarite"}))
        return seule(ENTREE_EQUIPE());
    return {};
}

// Follows the entries of `ecritures`: without that resource among those served, holding the right
// is not enough.
QList<Entree> entree_grand_livre(const QStringList& servies, const ressources::Droits& droits) {
    if (servies.contains(QStringLiteral("ecritures")) && a_un_droit(droits, {"compta_resultats"}))
        return seule(ENTREE_GRAND_LIVRE());
    return {};
}

// The choice by served resources and rights is left to `ressources::disponibles`. Its order shows
// in the column only for resources that no section lists, as `grouper` reorders the others.
QList<Entree> entrees_ressources(const QStringList& servies, const ressources::Droits& droits) {
    QList<Entree> entrees;
    for (const ressources::Ressource* r : ressources::disponibles(servies, droits))
        entrees.append({.code = r->code(), .libelle = r->titre, .description = r->description, .sens = r->icone});
    return entrees;
}

// Filters catalogue screens alone. A code without the prefix, or one whose name the catalogue does
// not know, gives a null resource and is kept, so this cannot stand in for the checks made by the
// `entree_...` functions.
QList<Entree> offertes(const QList<Entree>& entrees, const ressources::Droits& droits) {
    QList<Entree> gardees;
    for (const Entree& e : entrees) {
        const ressources::Ressource* r =
            e.code.startsWith(prefixe()) ? ressources::trouver(QStringView(e.code).mid(prefixe().size())) : nullptr;
        if (!r || r->offerte_a(droits)) gardees.append(e);
    }
    return gardees;
}

// The empty text means "no group" and equals no key of the table, so such an entry ends in
// `AUTRES` unless a section names its code.
QString groupe_du_catalogue(const Entree& entree) {
    if (!entree.code.startsWith(prefixe())) return QString();
    const ressources::Ressource* r = ressources::trouver(QStringView(entree.code).mid(prefixe().size()));
    return r ? r->groupe : QString();
}

// Places entries in three steps: by the codes of the sections, then by the catalogue's group, then
// whatever remains in `AUTRES`. `places` carries the codes already used from one step to the next.
// An entry is not lost for want of a section, and a new resource can appear before the table knows
// it.
QList<std::pair<Groupe, QList<Entree>>> grouper(const QList<Entree>& entrees) {
    // Where several entries share a code, the last one stands for it.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < entrees.size(); ++i) index.insert(entrees[i].code, i);
    QSet<QString> places;
    QList<std::pair<Groupe, QList<Entree>>> resultat;
    for (const Groupe& groupe : GROUPES()) {
        QList<Entree> siennes;
        for (const Section& section : groupe.sections) {
            for (const QString& code : section.codes) {
                const auto i = index.constFind(code);
                if (i == index.cend() || places.contains(code)) continue;
                Entree copie = entrees[*i];
                // The title is written on a copy, as the entries received are constant; it tells
                // the display where one section ends and the next begins.
                copie.section = section.libelle;
                siennes.append(copie);
                places.insert(code);
            }
        }
        // Resources that no section names close the group of their catalogue, untitled.
        for (const Entree& e : entrees) {
            // Runs inside the loop over groups, after this group's sections, so these entries come
            // below the listed ones. A code named by a section of a later group is taken here
            // first if its catalogue group is this one.
            if (places.contains(e.code) || groupe_du_catalogue(e) != groupe.cle) continue;
            Entree copie = e;
            copie.section.clear();
            siennes.append(copie);
            places.insert(e.code);
        }
        // A group without entries is left out, so the column shows no empty heading.
        if (!siennes.isEmpty()) resultat.append({groupe, siennes});
    }
    QList<Entree> restantes;
    for (const Entree& e : entrees)
        if (!places.contains(e.code)) restantes.append(e);
    if (!restantes.isEmpty()) resultat.append({AUTRES(), restantes});
    return resultat;
}

// "/eleves/3f2a9c10-77de?onglet=notes" gives (`eleves`, "3f2a9c10-77de"), and a path starting with
// "/paiements/" leads to `encaissements`. Segments after the second are ignored. The link must be
// a path: with a scheme and a host in front, the first segment would be the scheme, which no row
// names.
std::optional<std::pair<QString, QString>> cible_du_lien(const QString& lien) {
    const QString chemin = lien.section(QLatin1Char('?'), 0, 0);
    // Skipping empty parts keeps a leading or doubled slash from shifting the positions read
    // below.
    const QStringList morceaux = chemin.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (morceaux.size() < 2) return std::nullopt;
    const QString& segment = morceaux[0];
    const QString& identifiant = morceaux[1];
    QString ressource;
    for (const auto& [debut, nom] : LIENS_DU_WEB()) {
        if (debut == segment) {
            ressource = nom;
            break;
        }
    }
    if (ressource.isEmpty()) return std::nullopt;
    // The length test refuses short words that happen to use hexadecimal letters only, such as
    // "add" in "/eleves/add", which the next test would accept.
    if (valeurs::longueur(identifiant) < 8) return std::nullopt;
    // Lower case serves the comparison alone; the identifier is returned as the link wrote it.
    for (QChar c : identifiant.toLower())
        if (!QStringView(u"0123456789abcdef-").contains(c)) return std::nullopt;
    return std::pair{ressource, identifiant};
}

}  // namespace menu
