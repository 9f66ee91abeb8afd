// The vocabulary of the import: the six kinds of list a school brings, every column each expects
// with its header synonyms, help and example, the closed lists of choices, the association of a
// file's headers with a kind's columns, and which required columns a file still lacks. Built once,
// never changed.
#include "regles/tableur/tableur_vocabulaire.h"
#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"

namespace tableur {

namespace {

using litteral::u;

// Turns a braced list of literals into a QStringList in the order written. For synonyms the order
// has no effect, as they end up in a set, but the instructions of a kind are kept as a sequence.
QStringList l(std::initializer_list<const char*> textes) {
    QStringList r;
    for (const char* t : textes) r << u(t);
    return r;
}

// Option is filled by position, so code, label and synonyms must stay in the order its fields are
// declared. Options whose code and label say enough, like M and F, leave the synonyms out.
Option o(const char* code, const char* libelle, std::initializer_list<const char*> synonymes = {}) {
    return Option{u(code), u(libelle), l(synonymes)};
}

// A column: code, header label, nature, required, synonyms, help, example.
Colonne c(const char* code, const char* libelle, const char* nature, bool requise,
          std::initializer_list<const char*> synonymes, QString aide = {}, QString exemple = {}) {
    // The fields not set here (options, liste, au_modele) keep the defaults Colonne declares; the
    // avec_ helpers below or the caller change them on the returned copy.
    Colonne r;
    r.cle = u(code);
    r.libelle = u(libelle);
    r.nature = u(nature);
    r.requise = requise;
    r.synonymes = l(synonymes);
    r.aide = std::move(aide);
    r.exemple = std::move(exemple);
    return r;
}

// Takes the column by value and returns the changed copy, so helpers can be nested around c(...)
// inside an initialiser. Options already in the column are replaced, not extended.
Colonne avec_options(Colonne col, const QList<Option>& options) {
    col.options = options;
    return col;
}

// Adds to the synonyms the column already has, unlike avec_options, which replaces. It serves for
// synonyms computed at run time, which the literal list of c cannot hold.
Colonne avec_synonymes(Colonne col, const QStringList& synonymes) {
    col.synonymes << synonymes;
    return col;
}

// Ties the column to a list by its name, such as "classes" or "postes". Those values belong to the
// school and cannot be written out here, as the closed lists of avec_options are.
Colonne avec_liste(Colonne col, const char* liste) {
    col.liste = u(liste);
    return col;
}

// Code, label and synonyms all go through the same key function, so a header may use any of the
// three. Being a set, it absorbs texts that give the same key, such as a synonym repeating its
// column's code: "annee" is both in HISTORIQUE.
QSet<QString> cles_de(const QString& code, const QString& libelle, const QStringList& synonymes) {
    QSet<QString> r{cle(code), cle(libelle)};
    for (const QString& s : synonymes) r.insert(cle(s));
    // A text that keys to nothing must not stay: the empty key would make a blank header or cell
    // match this column or option.
    r.remove(QString());
    return r;
}

// The order of the parts becomes the order of the columns, and that order matters twice: it lays
// out the template and its example line, and it decides in `associer` which column takes a header
// that two of them claim.
QList<Colonne> joindre(std::initializer_list<QList<Colonne>> parties) {
    QList<Colonne> r;
    for (const QList<Colonne>& p : parties) r += p;
    return r;
}

TypeImport type(const char* code, const char* titre, const char* unite, const char* unites, const char* description,
                QList<Colonne> colonnes, const char* feuille, std::initializer_list<const char*> consignes) {
    // Filled by position: these values must follow the order in which TypeImport declares its
    // fields. Five of them are plain texts, so two swapped by mistake would still compile.
    return TypeImport{u(code),    u(titre),    u(unite), u(unites), u(description), std::move(colonnes),
                      u(feuille), l(consignes)};
}

}  // namespace

// ---- Records ----

QSet<QString> Option::cles() const { return cles_de(code, libelle, synonymes); }
// Inside this class the field `cle` hides the function of the same name, which is why the keying
// is done by the free function cles_de. The set is rebuilt at each call, so a loop over many cells
// should keep the result.
QSet<QString> Colonne::cles() const { return cles_de(cle, libelle, synonymes); }

// Looks a column up by its exact code, not by its key or label. The pointer aims into `colonnes`,
// so it holds as long as this TypeImport does; an unknown code gives nullptr, which the caller
// must test.
const Colonne* TypeImport::colonne(const QString& code_) const {
    for (const Colonne& col : colonnes)
        if (col.cle == code_) return &col;
    return nullptr;
}

// Keeps the columns the template shows. Those with au_modele false, such as nom_complet or
// post_nom, are left out here but are still recognised by `associer` when a school's own file has
// them.
QList<Colonne> TypeImport::colonnes_du_modele() const {
    QList<Colonne> r;
    for (const Colonne& col : colonnes)
        if (col.au_modele) r << col;
    return r;
}

// Same filter and same order as colonnes_du_modele, so that example i stands under column i:
// change both together. A column without an example gives an empty text rather than nothing, which
// keeps the places. For ELEVES the line begins with an empty matricule, then Dalomé, Nafina, F.
QStringList TypeImport::exemple() const {
    QStringList r;
    for (const Colonne& col : colonnes)
        if (col.au_modele) r << col.exemple;
    return r;
}

// The French name shown for a nature. Several natures share one name when the difference concerns
// the reading alone: "nom" and "texte" both give Texte, "date" and "date_naissance" both give
// Date.
QString libelle_de_nature(const QString& nature) {
    static const QMap<QString, QString> NATURES{
        {u("texte"), u("Texte")},
        {u("nom"), u("Texte")},
        {u("date"), u("Date")},
        {u("date_naissance"), u("Date")},
        {u("sexe"), u("M ou F")},
        {u("telephone"), u("Téléphone")},
        {u("email"), u("E-mail")},
        {u("entier"), u("Nombre entier")},
        {u("note"), u("Nombre")},
        {u("choix"), u("Liste")},
        {u("liste"), u("Liste séparée par des virgules")},
        {u("classe"), u("Nom de classe")},
        {u("oui_non"), u("Oui ou non")},
    };
    // A nature missing from the table is called Texte, in line with `lire_valeur`, which reads any
    // other nature as a text. A new nature with a reader of its own therefore needs its entry
    // above.
    return NATURES.value(nature, u("Texte"));
}

// ---- Shared lists and help ----

const QList<Option>& LIENS() {
    // Built on the first call and kept for the whole run, like the other lists below, so
    // references and pointers to it stay valid. "oncle" and "tante" are filed under tuteur: such a
    // relative is recorded as the guardian, not as "autre".
    static const QList<Option> L{o("pere", "Père", {"papa", "father", "pere de l eleve"}),
                                 o("mere", "Mère", {"maman", "mother"}),
                                 o("tuteur", "Tuteur", {"tuteur legal", "tutrice", "guardian", "oncle", "tante"}),
                                 o("autre", "Autre", {"other"})};
    return L;
}

// `choix` gives the first option a cell names, so a synonym must belong to one option only. Mind
// the single letters: "a" stands for admis, "r" for redouble and "e" for exclu, and a new option
// cannot take them again.
const QList<Option>& RESULTATS() {
    static const QList<Option> R{
        o("admis", "Admis",
          {"admise", "passe", "passant", "passante", "passage", "promu", "promue", "adm", "reussi", "reussite", "a",
           "admis en classe superieure", "passed"}),
        o("redouble", "Redouble",
          {"redoublant", "redoublante", "redoublement", "redoubler", "red", "r", "double", "reprend", "repeat"}),
        o("exclu", "Exclu", {"exclue", "exclusion", "renvoye", "renvoyee", "renvoi", "e", "expelled"}),
        o("reoriente", "Réorienté", {"reorientee", "reorientation", "oriente", "orientee"}),
        o("transfere", "Transféré",
          {"transferee", "transfert", "parti", "partie", "quitte", "a quitte l ecole", "depart"}),
    };
    return R;
}

// The code "horaire" is shown as Vacataire. "cdi" is a synonym of salarie here and the code of an
// option in DUREES: the same cell text gives "salarie" in the Contrat column and "cdi" in the
// Durée du contrat column.
const QList<Option>& CONTRATS() {
    static const QList<Option> C{
        o("salarie", "Salarié", {"salariee", "permanent", "permanente", "mensuel", "fonctionnaire", "cdi", "salaried"}),
        o("horaire", "Vacataire",
          {"payé à l'heure", "paye a l heure", "horaire", "vacation", "a l heure", "hourly", "contractuel"}),
    };
    return C;
}

// The length of the contract, asked in a column apart from its kind (CONTRATS), since a salaried
// teacher may be on either.
const QList<Option>& DUREES() {
    static const QList<Option> D{o("cdi", "CDI", {"indetermine", "duree indeterminee"}),
                                 o("cdd", "CDD", {"determine", "duree determinee"})};
    return D;
}

// These texts are built at program start, while the columns that copy them are built on first
// call. The kinds must therefore not be asked for from the static initialiser of another file,
// which could run before this one.
const QString SEXE_AIDE = u("M ou F. Compris aussi : H, G, garçon, fille, masculin, féminin.");
const QString DATE_AIDE = u("JJ/MM/AAAA (12/03/2014). Une cellule au format date d'Excel convient aussi.");
const QString TEL_AIDE = u("Avec ou sans indicatif. Sans indicatif, le numéro est lu dans le pays de l'école. "
                           "Espaces, points et tirets acceptés.");
const QString TELEPHONE_EXEMPLE = u("+223 70 12 34 56");

// For a required column, the columns that can stand in for it; `manquantes` reads it. The entry of
// "classe" counts for HISTORIQUE alone, the one kind where that column is required. The exchange
// goes one way: nom and prenom together do not make nom_complet present, nor need they, as it is
// optional.
const QMap<QString, QStringList>& REMPLACANTES() {
    static const QMap<QString, QStringList> R{
        {u("nom"), {u("nom_complet")}}, {u("prenom"), {u("nom_complet")}}, {u("classe"), {u("parcours")}}};
    return R;
}

// ---- Shared columns ----

// The headers of a full name in one cell, of whom `qui` says (« du tuteur », « parent »…): each
// order offices write (« Prénom et nom du tuteur », « Nom et prénoms du parent »…), keyed.
QStringList noms_entiers(const QStringList& qui) {
    // Eleven forms, each placed before and after the words of `qui`, make 22 headers per entry: «
    // du tuteur » gives "prenom et nom du tuteur" and "du tuteur prenom et nom", and so on. The
    // forms go through QLatin1String, so they must stay without accents or other characters beyond
    // ASCII.
    QStringList s;
    for (const QString& de : qui)
        for (const char* forme :
             {"prenom et nom", "prenoms et nom", "prenom nom", "prenoms nom", "nom et prenom", "nom et prenoms",
              "noms et prenoms", "nom prenom", "nom prenoms", "nom complet", "noms"})
            s << QLatin1String(forme) + QLatin1Char(' ') + de << de + QLatin1Char(' ') + QLatin1String(forme);
    return s;
}

// The four name columns shared by the six kinds. `unite` is one person of the list, in the
// singular and without accent ("eleve", "agent"), since it is pasted into the synonyms and given
// its plural "s" here.
QList<Colonne> _personne(const QString& unite) {
    // Optional itself, yet its presence excuses the absence of both nom and prenom (REMPLACANTES).
    // The plural "noms" belongs to this column, while the singular "nom" is the code of the
    // surname column.
    Colonne complet = c("nom_complet", "Nom et prénom", "texte", false,
                        {"nom et prenom", "nom et prenoms", "noms et prenoms", "prenom et nom", "prenoms et nom",
                         "nom prenom", "nom prenoms", "prenom nom", "nom complet", "full name", "name", "noms"},
                        u("Le nom et le prénom dans une seule cellule : le mot en MAJUSCULES est le nom ; sinon "
                          "l'ordre de l'en-tête décide."));
    // The bare word is a full name too: a column headed « Élève » in a list of pupils holds the
    // pupil's name. In PARENTS, where `unite` is "parent", the same header feeds the column of the
    // children instead.
    complet.synonymes << unite << u("nom de l ") + unite + u("s") << u("identite");
    // The full name of the person the list is of (« Prénom et nom du parent », « Nom et prénoms
    // de l'agent »), and for the parents the guardian's.
    QStringList qui{u("du ") + unite, u("de l ") + unite, unite};
    // In a list of parents the guardian is the person of the line, so « Nom et prénom du tuteur »
    // must feed nom_complet. In the lists of pupils and students the same header feeds tuteur_nom.
    if (unite == QLatin1String("parent")) qui << u("du tuteur") << u("tuteur") << u("du parent d eleve");
    complet.synonymes << noms_entiers(qui);
    // Recognised in a file but not offered in the template, which asks for the surname and the
    // first name in two cells and so leaves no doubt about which is which.
    complet.au_modele = false;
    // Required, though a file with a full name column passes without it: see `manquantes`.
    Colonne nom = c("nom", "Nom", "nom", true, {"nom de famille", "last name", "lastname", "surname", "family name"},
                    u("Le nom de famille. Écrit en majuscules, il est remis en forme (DALOMÉ → Dalomé)."), u("Dalomé"));
    // "nom de l eleve" means the surname alone, whereas "nom de l eleves", added above, means the
    // full name. A synonym put in both columns would go to the full name, which comes first in the
    // returned list.
    nom.synonymes << u("nom de l ") + unite << u("nom ") + unite;
    Colonne prenom = c("prenom", "Prénom", "nom", true, {"prenoms", "first name", "firstname", "given name"},
                       u("Le ou les prénoms."), u("Nafina"));
    prenom.synonymes << u("prenom de l ") + unite << u("prenom ") + unite << u("prénom(s)");
    // The Congolese post-name, kept behind the surname (« Kabasele » and « Mbuyi » give « Kabasele
    // Mbuyi »).
    Colonne post_nom =
        c("post_nom", "Post-nom", "nom", false, {"postnom", "post nom", "post noms", "postnoms"},
          u("Le post-nom, gardé avec le nom de famille (KABASELE et MBUYI → Kabasele Mbuyi)."), u("Mbuyi"));
    post_nom.synonymes << u("post nom de l ") + unite << u("post nom ") + unite;
    // Left out of the template since it concerns some schools only; a file that has the column is
    // still understood.
    post_nom.au_modele = false;
    // The order is the one `associer` tries, the full name first. In the template, once the two
    // hidden columns are dropped, it leaves Nom then Prénom.
    return {complet, nom, post_nom, prenom};
}

// The nature is "sexe" and not "choix", so the cells go to the reader `sexe`, which understands
// more spellings than the two options. These have no synonyms for that reason.
const Colonne& _SEXE() {
    static const Colonne C = avec_options(
        c("sexe", "Sexe", "sexe", true, {"genre", "sex", "gender", "m f", "g f", "h f"}, SEXE_AIDE, u("F")),
        {o("M", "M"), o("F", "F")});
    return C;
}

// The nature "date_naissance" adds bounds to a plain date: a day after today or before 1900 is
// refused. The column is optional, but without it a pupil with no matricule cannot be recognised
// by name and birth date.
const Colonne& _NAISSANCE() {
    static const Colonne C = c("date_naissance", "Date de naissance", "date_naissance", false,
                               {"ne le", "nee le", "ne e le", "naissance", "date naiss", "dt naissance", "birth date",
                                "birthdate", "date of birth", "dob", "date de naiss"},
                               DATE_AIDE + u(" Sert aussi à reconnaître un élève déjà présent."), u("12/03/2014"));
    return C;
}

const Colonne& _INSCRIPTION() {
    // The lambda lets au_modele be changed before the column becomes const. The same pattern
    // serves below for the kinds that adapt a shared column.
    static const Colonne C = [] {
        Colonne c_ = c("date_inscription", "Date d'inscription", "date", false,
                       {"inscrit le", "inscrite le", "inscrit e le", "date inscription", "date d inscription",
                        "arrivee", "arrive le", "enrolment date", "enrollment date"},
                       DATE_AIDE + u(" Le jour où l'élève entre à l'école : il doit les mois à partir de celui-ci. "
                                     "Vide : la date choisie pour l'import."),
                       u("01/10/2026"));
        // Found in a school's file but not asked for in the template: an empty date falls back on
        // the one chosen for the import, which suits a whole list. ELEVES is the only kind that
        // includes this column.
        c_.au_modele = false;
        return c_;
    }();
    return C;
}

const Colonne& _LIEU() {
    // The empty braces hold the place of the help, so that the example that follows is not taken
    // for it. "ne a" is the place and "ne le" the date: the two headers differ by that one word.
    static const Colonne C =
        c("lieu_naissance", "Lieu de naissance", "texte", false,
          {"lieu", "ne a", "nee a", "lieu naiss", "birth place", "place of birth"}, {}, u("Bamako"));
    return C;
}

const Colonne& _MATRICULE() {
    // No example is given, so the cell stays blank in the template's sample line, as the help
    // invites the school to leave it. In PARENTS there is no such column, and the header «
    // Matricule » feeds the children there.
    static const Colonne C =
        c("matricule", "Matricule", "texte", false,
          {"numero matricule", "n matricule", "no matricule", "num matricule", "mle", "id eleve", "identifiant",
           "student id", "numero eleve", "numero etudiant", "n etudiant", "ine"},
          u("Facultatif. Vide : Mirevo en attribue un. Rempli, il identifie l'élève : réimporter le même fichier ne "
            "crée pas de doublon."));
    return C;
}

const Colonne& _NATIONALITE() {
    static const Colonne C = c("nationalite", "Nationalité", "texte", false, {"nationality", "pays"},
                               u("Vide : celle par défaut de l'école."), u("Malienne"));
    return C;
}

const Colonne& _ADRESSE() {
    static const Colonne C = c("adresse", "Adresse", "texte", false, {"domicile", "address", "residence", "habitation"},
                               {}, u("Toukalé, rue 300"));
    return C;
}

const Colonne& _CLASSE() {
    // Not required here because a default class can be chosen at import, or a course and level can
    // designate it. HISTORIQUE and ETUDIANTS work on copies with their own help, so a change here
    // reaches them except for the fields they overwrite.
    static const Colonne C = avec_liste(
        c("classe", "Classe", "classe", false,
          {"classe actuelle", "class", "groupe", "division", "salle de classe", "section"},
          u("Le nom de la classe tel qu'il est dans Mirevo pour l'année choisie (6e A, CM2 B…). Obligatoire, sauf si "
            "une classe par défaut est choisie à l'import. « 6ème A » et « 6e a » désignent la même classe."),
          u("6e A")),
        "classes");
    return C;
}

const Colonne& _PARCOURS() {
    // "specialite" means the course in the lists that include this column; in ENSEIGNANTS, which
    // does not, the same header means the subjects taught.
    static const Colonne C = avec_liste(
        c("parcours", "Parcours", "texte", false,
          {"filiere", "mention", "specialite", "programme", "formation", "parcours type"},
          u("Université : le code ou le nom du parcours (LIC-INFO, Licence Informatique). Avec le niveau, il désigne "
            "la classe quand la colonne Classe est vide.")),
        "parcours");
    return C;
}

const Colonne& _NIVEAU() {
    // "promotion" is also a synonym of the year in HISTORIQUE, where the year comes first and
    // takes the header. In ETUDIANTS, which has no such column, « Promotion » gives the level.
    static const Colonne C =
        avec_liste(c("niveau", "Niveau", "texte", false, {"annee d etude", "annee etude", "level", "promotion"},
                     u("Université : L1, L2, L3, M1, M2 — ou le nom du niveau dans Mirevo (Licence 1).")),
                   "niveaux");
    return C;
}

const QList<Colonne>& _TUTEUR() {
    // None of the four is required, so a list without guardians can be imported. In these lists a
    // bare « Téléphone », « Contact » or « Numéro » means the guardian's number: there is no
    // column for the pupil's own. A synonym shared with a column placed before these would be lost
    // to it.
    static const QList<Colonne> G{
        avec_synonymes(
            c("tuteur_nom", "Nom du tuteur", "texte", false,
              {"tuteur", "parent", "nom du parent", "nom tuteur", "responsable", "nom du tuteur legal",
               "pere ou tuteur", "guardian", "parent name", "guardian name", "personne a prevenir"},
              u("Prénom et nom du parent ou du tuteur. Le mot en MAJUSCULES est le nom, où qu'il soit ; sans "
                "majuscules, le prénom d'abord, sauf si l'en-tête met le nom d'abord (« Nom et prénom du tuteur »). "
                "Les titres (M., Mme, El Hadj, Hadja, Adja…) sont ôtés. Un compte famille est créé ; deux frères et "
                "sœurs avec le même tuteur et le même téléphone partagent le même compte."),
              u("Sékoba Dalomé")),
            noms_entiers({u("du tuteur"), u("du parent"), u("tuteur"), u("parent")})),
        avec_options(c("tuteur_lien", "Lien du tuteur", "choix", false,
                       {"lien", "lien de parente", "qualite", "relation"},
                       u("Père, Mère, Tuteur ou Autre. Vide : Tuteur."), u("Père")),
                     LIENS()),
        c("tuteur_telephone", "Téléphone du tuteur", "telephone", false,
          {"telephone", "tel", "tel tuteur", "telephone parent", "tel parent", "contact", "portable", "numero", "phone",
           "mobile", "cellulaire", "telephone du parent",
           // As the offices' own lists head the guardian's number.
           "contact parent", "contact du parent", "contact parents", "contact tuteur", "contact du tuteur",
           "tel du parent", "tel du tuteur", "tel parents", "telephone tuteur", "telephone du tuteur",
           "telephone parents", "numero parent", "numero du parent", "numero tuteur", "numero du tuteur"},
          TEL_AIDE, TELEPHONE_EXEMPLE),
        c("tuteur_quartier", "Quartier du tuteur", "texte", false, {"quartier"}, {}, u("Toukalé")),
    };
    return G;
}

const QList<Colonne>& _COMPTE() {
    // The contact details of a member of staff, for ENSEIGNANTS and PERSONNEL. PARENTS writes its
    // own pair, with more synonyms for the number and a different help.
    static const QList<Colonne> G{
        c("telephone", "Téléphone", "telephone", false,
          {"tel", "portable", "contact", "numero", "phone", "mobile", "cellulaire"}, TEL_AIDE, TELEPHONE_EXEMPLE),
        c("email", "E-mail", "email", false, {"courriel", "mail", "adresse email", "adresse e mail", "e mail"},
          u("Doit être unique : deux comptes ne partagent pas une adresse.")),
    };
    return G;
}

const QList<Colonne>& _CONTRAT() {
    // `requise` speaks of headers, not of cells: a need that hangs on another cell, like the end
    // date for a CDD, can only be told in the help here, and the column stays optional.
    static const QList<Colonne> G{
        c("date_debut_contrat", "Début du contrat", "date", false,
          {"date d embauche", "embauche", "date d entree", "entree", "debut", "date de prise de service",
           "prise de service", "hire date", "start date"},
          DATE_AIDE, u("01/10/2020")),
        avec_options(c("duree_contrat", "Durée du contrat", "choix", false,
                       {"type de contrat cdi cdd", "duree", "contrat cdi cdd"}, u("CDI ou CDD."), u("CDI")),
                     DUREES()),
        c("date_fin_contrat", "Fin du contrat", "date", false, {"date de fin", "fin", "end date"},
          u("Obligatoire pour un CDD.")),
        c("numero_inps", "N° INPS", "texte", false,
          {"inps", "cnss", "numero inps", "numero cnss", "securite sociale", "ipres", "cnps"},
          u("Le numéro de sécurité sociale (INPS, CNSS, IPRES…).")),
        c("numero_wave", "Numéro Wave", "telephone", false, {"wave", "numero wave"},
          u("Pour le versement du salaire par Wave.")),
    };
    return G;
}

// ---- The six kinds ----

const TypeImport& ELEVES() {
    // The inner braces make lists of single columns, since joindre takes lists; _personne and
    // _TUTEUR already give some. The matricule comes first and the guardian's columns last, in the
    // template as in the search of `associer`.
    static const TypeImport T =
        type("eleves", "Élèves", "élève", "élèves",
             "La liste des élèves, inscrits dans une classe de l'année choisie — la rentrée, ou une année passée.",
             joindre({{_MATRICULE()},
                      _personne(u("eleve")),
                      {_SEXE(), _NAISSANCE(), _LIEU(), _NATIONALITE(), _CLASSE(), _ADRESSE(), _INSCRIPTION()},
                      _TUTEUR()}),
             "Élèves",
             {"Une ligne par élève. La première ligne nomme les colonnes : gardez-la.",
              "Les colonnes peuvent être dans un autre ordre, et porter d'autres noms (« Prénom », « First name », « "
              "Né le »…) "
              ": vous les associerez à l'import.",
              "La ligne d'exemple en gris est ignorée si vous la laissez telle quelle.",
              "Un élève déjà présent (même matricule, ou même nom et même date de naissance) n'est pas recréé : vous "
              "choisissez de l'ignorer ou de mettre sa fiche à jour."});
    return T;
}

const TypeImport& ETUDIANTS() {
    static const TypeImport T = [] {
        // A copy: _CLASSE() returns a shared constant that ELEVES uses as it stands.
        Colonne classe = _CLASSE();
        classe.aide = u("Facultatif si le parcours et le niveau sont donnés. Le nom de la classe (L1 Informatique, "
                        "groupe de TD…).");
        // The shared example, « 6e A », is a secondary school class and would mislead in a
        // university's sample line.
        classe.exemple.clear();
        return type(
            "etudiants", "Étudiants", "étudiant", "étudiants",
            "Les étudiants de l'université, inscrits dans leur parcours et leur niveau pour l'année choisie.",
            joindre({{_MATRICULE()},
                     _personne(u("etudiant")),
                     {_SEXE(), _NAISSANCE(), _LIEU(), _NATIONALITE(), _PARCOURS(), _NIVEAU(), classe, _ADRESSE()},
                     _TUTEUR()}),
            "Étudiants",
            {"Une ligne par étudiant. La première ligne nomme les colonnes : gardez-la.",
             "La classe se désigne par son nom, ou par le parcours et le niveau (L1, L2…).",
             "L'inscription pédagogique (les UE suivies) se fait ensuite, depuis la maquette."});
    }();
    return T;
}

const TypeImport& HISTORIQUE() {
    static const TypeImport T = [] {
        // The year is a column here because one file may mix several: a pupil has one line per
        // year. Being first, it also wins the header « Promotion » over the level.
        const Colonne annee = avec_liste(
            c("annee", "Année scolaire", "texte", true,
              {"annee", "annee scolaire", "annee academique", "session", "school year", "year", "promotion"},
              u("Le libellé de l'année dans Mirevo : 2022-2023 (2022/2023 et 22-23 sont compris). L'année doit exister "
                "pour l'école."),
              u("2023-2024")),
            "annees");
        Colonne classe = _CLASSE();
        // Required, but a file with the course column passes instead (REMPLACANTES), which is how
        // a university designates the class. `manquantes` does not ask for the level in that case.
        classe.requise = true;
        classe.aide = u("La classe de cette année-là, telle qu'elle existe dans Mirevo pour cette année (à "
                        "l'université : ou bien le parcours et le niveau).");
        // The classes to accept depend on the year each line names, so the column is not tied to
        // the one list "classes" as the shared column is.
        classe.liste.clear();
        // The nature "note" keeps the scale written in the cell: « 12,5/20 » is read as 12.5 and
        // 20, while « 12,45 » has no scale.
        const Colonne moyenne =
            c("moyenne", "Moyenne annuelle", "note", false,
              {"moyenne", "moy", "moy annuelle", "moyenne generale", "moyenne de l annee", "mga", "average", "gpa",
               "note annuelle"},
              u("Sur le barème de la classe (sur 20, sur 10). « 12,5/20 » est converti si la classe est notée sur 10."),
              u("12,45"));
        const Colonne resultat = avec_options(
            c("resultat", "Décision", "choix", false,
              {"decision", "resultat", "decision de fin d annee", "decision du conseil", "passage", "result",
               "statut fin d annee", "observation"},
              u("Admis, Redouble, Exclu, Réorienté ou Transféré. Compris aussi : passe, passant, redoublant, renvoyé…"),
              u("Admis")),
            RESULTATS());
        return type(
            "historique", "Historique des années passées", "inscription passée", "inscriptions passées",
            "Les archives de l'école : qui était dans quelle classe, quelle année, avec quelle moyenne et quelle "
            "décision de fin d'année.",
            joindre({{annee, _MATRICULE()},
                     _personne(u("eleve")),
                     {_SEXE(), _NAISSANCE(), _LIEU(), classe, _PARCOURS(), _NIVEAU(), moyenne, resultat}}),
            "Historique",
            {"Une ligne par élève ET par année : un élève resté quatre ans dans l'école occupe quatre lignes, une par "
             "année.",
             "L'année doit exister dans Mirevo, et la classe dans cette année. Une inscription d'une année passée ne "
             "crée aucune dette : sa scolarité est posée à zéro.",
             "Le parcours se reconstitue tout seul : d'une année à l'autre, l'inscription suivante devient « passage » "
             "ou « redoublant ».",
             "Un élève reconnu (même matricule, ou même nom et même date de naissance) n'est pas recréé ; une "
             "inscription déjà présente pour la même année est ignorée ou mise à jour, selon votre choix."});
    }();
    return T;
}

const TypeImport& PARENTS() {
    // The person of the line is the parent, so the number is under "telephone" and not
    // "tuteur_telephone", and headers such as « Contact du tuteur » lead to it. A phone or an
    // e-mail is needed, but `requise` cannot express "one of the two": both are optional and the
    // help states the rule. The children are required, since the account is attached through them.
    static const TypeImport T = type(
        "parents", "Parents", "parent", "parents",
        "Les familles : un compte par parent, rattaché à ses enfants déjà inscrits.",
        joindre(
            {_personne(u("parent")),
             {c("telephone", "Téléphone", "telephone", false,
                {"tel", "portable", "contact", "numero", "phone", "mobile", "cellulaire", "numero de telephone",
                 // As the offices' own lists head a parent's number.
                 "contact parent", "contact du parent", "contact tuteur", "contact du tuteur", "tel parent",
                 "tel du parent", "tel tuteur", "tel du tuteur", "telephone parent", "telephone du parent",
                 "telephone tuteur", "telephone du tuteur", "numero parent", "numero du parent"},
                TEL_AIDE + u(" Un téléphone ou un e-mail est exigé."), TELEPHONE_EXEMPLE),
              c("email", "E-mail", "email", false, {"courriel", "mail", "adresse email", "adresse e mail", "e mail"},
                u("Sert d'identifiant au portail familles.")),
              avec_options(c("lien", "Lien", "choix", false, {"lien de parente", "qualite", "relation"},
                             u("Père, Mère, Tuteur ou Autre."), u("Père")),
                           LIENS()),
              c("enfants", "Enfants (matricules)", "liste", true,
                {"enfant", "eleve", "eleves", "matricule", "matricules", "matricule eleve", "matricules des enfants",
                 "children", "enfants"},
                u("Les matricules des enfants, séparés par des virgules (ou leurs prénom et nom, s'ils sont uniques "
                  "dans l'école)."),
                u("QTX-2026-0001")),
              c("profession", "Profession", "texte", false, {"metier", "occupation", "job"}, {}, u("Commerçant")),
              c("quartier", "Quartier", "texte", false, {}, {}, u("Toukalé")),
              c("adresse", "Adresse", "texte", false, {"domicile", "address"}),
              c("numero_wave", "Numéro Wave", "telephone", false, {"wave", "numero wave"},
                u("Pour les paiements par Wave."))}}),
        "Parents",
        {"Une ligne par parent. Un parent de plusieurs enfants : une seule ligne, les matricules séparés par des "
         "virgules.",
         "Un parent déjà présent (même téléphone ou même e-mail) n'est pas recréé : ses nouveaux enfants lui sont "
         "rattachés.",
         "Le compte naît sans mot de passe : le parent l'active lui-même par « Mot de passe oublié »."});
    return T;
}

const TypeImport& ENSEIGNANTS() {
    // Salary and hourly rate are both optional columns, as which one is needed depends on the
    // contract in each line. The classes are of nature "texte" and not "liste": « 6e A :
    // Mathématiques ; 5e B : Mathématiques, Physique » would be cut at the commas as well as the
    // semicolon, and Physique would lose its class.
    static const TypeImport T = type(
        "enseignants", "Enseignants", "enseignant", "enseignants",
        "L'équipe pédagogique : un compte par enseignant, son contrat, ses matières — et, si vous le voulez, ses "
        "classes.",
        joindre(
            {_personne(u("enseignant")),
             _COMPTE(),
             {avec_options(c("type_contrat", "Contrat", "choix", true,
                             {"type de contrat", "statut", "type", "contract"},
                             u("Salarié (payé au mois) ou Vacataire (payé à l'heure)."), u("Salarié")),
                           CONTRATS()),
              c("salaire_mensuel", "Salaire mensuel", "entier", false,
                {"salaire", "salaire de base", "remuneration", "salary"},
                u("Obligatoire pour un salarié. En francs, sans décimales."), u("150000")),
              c("taux_horaire", "Taux horaire", "entier", false,
                {"taux", "tarif horaire", "prix de l heure", "hourly rate"}, u("Obligatoire pour un vacataire.")),
              avec_liste(c("matieres", "Matières", "liste", false,
                           {"matiere", "specialite", "specialites", "discipline", "disciplines", "matieres enseignees",
                            "subjects"},
                           u("Les matières enseignées, par leur nom ou leur code, séparées par des virgules."),
                           u("Mathématiques, Physique")),
                         "matieres"),
              c("affectations", "Classes", "texte", false,
                {"classes", "affectation", "affectations", "classes tenues", "classes et matieres"},
                u("Facultatif. Les classes de l'année choisie, avec leurs matières : « 6e A : Mathématiques ; 5e B : "
                  "Mathématiques, Physique ». Une classe seule (« CM2 A ») fait du maître le titulaire de toutes "
                  "les matières, dans un cycle à enseignant unique."),
                u("6e A : Mathématiques ; 5e B : Mathématiques")),
              c("diplome", "Diplôme", "texte", false, {"diplomes", "qualification", "degree"}, {},
                u("Licence de mathématiques")),
              c("fonction", "Fonction", "texte", false, {"poste", "titre", "role"}, u("Vide : Enseignant."))},
             _CONTRAT()}),
        "Enseignants",
        {"Une ligne par enseignant.",
         "Un enseignant déjà présent (même e-mail ou même téléphone) n'est pas recréé : vous choisissez de l'ignorer "
         "ou de mettre sa fiche à jour.",
         "Le compte naît sans mot de passe : l'enseignant l'active par « Mot de passe oublié »."});
    return T;
}

const TypeImport& PERSONNEL() {
    // Unlike a teacher, a member of this staff has no choice of contract kind, so the monthly
    // salary is required outright. The post is required too and takes the header « Fonction »,
    // which in ENSEIGNANTS is a column of its own with « Poste » as a synonym.
    static const TypeImport T = type(
        "personnel", "Personnel administratif", "membre du personnel", "membres du personnel",
        "Le personnel administratif : secrétariat, comptabilité, surveillance, entretien…",
        joindre(
            {_personne(u("agent")),
             _COMPTE(),
             {avec_liste(c("poste", "Poste", "texte", true, {"fonction", "emploi", "job", "intitule du poste"},
                           u("Le nom d'un poste déclaré dans Mirevo (Secrétaire, Comptable, Gardien…)."),
                           u("Secrétaire")),
                         "postes"),
              c("salaire_mensuel", "Salaire mensuel", "entier", true,
                {"salaire", "salaire de base", "remuneration", "salary"}, u("En francs, sans décimales."), u("90000"))},
             _CONTRAT()}),
        "Personnel",
        {"Une ligne par personne.",
         "Une personne déjà présente (même e-mail ou même téléphone) n'est pas recréée : vous choisissez de l'ignorer "
         "ou de mettre sa fiche à jour."});
    return T;
}

const QList<const TypeImport*>& TYPES() {
    // The first call builds the six kinds. The pointers aim at constants that live until the
    // program ends, so they may be kept. A new kind must be added here, or type_import will not
    // find it.
    static const QList<const TypeImport*> T{&ELEVES(),  &ETUDIANTS(),   &HISTORIQUE(),
                                            &PARENTS(), &ENSEIGNANTS(), &PERSONNEL()};
    return T;
}

// Compares the exact code ("eleves"), not the title, and gives nullptr for an unknown one, which
// the caller must test.
const TypeImport* type_import(const QString& code) {
    for (const TypeImport* t : TYPES())
        if (t->code == code) return t;
    return nullptr;
}

// Gives the codes of the required columns that are still lacking, in the order of the kind.
// `associees` holds the column codes the headers feed, `fournies` those whose value comes from
// elsewhere, such as a default class. For HISTORIQUE with annee, nom_complet, sexe and parcours
// associated, the result is empty.
QStringList manquantes(const TypeImport& type_import_, const QSet<QString>& associees, const QSet<QString>& fournies) {
    QStringList r;
    for (const Colonne& col : type_import_.colonnes) {
        if (!col.requise || associees.contains(col.cle) || fournies.contains(col.cle)) continue;
        bool remplacee = false;
        // A column without an entry in the table gets an empty list, so the loop does not run and
        // it stays missing. The substitute must be fed by a header: finding it in `fournies` does
        // not count.
        for (const QString& autre : REMPLACANTES().value(col.cle)) remplacee = remplacee || associees.contains(autre);
        if (!remplacee) r << col.cle;
    }
    return r;
}

// Maps the position of a header in the file to the code of the column it feeds; a header that
// matches nothing is absent from the map. Headers are taken from left to right, and each gets the
// first free column whose keys contain its own key exactly. With two columns headed « Téléphone »
// in ELEVES, the first becomes tuteur_telephone and the second stays unassociated.
QMap<int, QString> associer(const QStringList& entetes, const TypeImport& type_import) {
    QMap<int, QString> association;
    // A report of the workstation, corrected and brought back: its own three columns feed nothing
    // (« Statut » would otherwise be taken for the teachers' contract).
    int debut = 0;
    // The size is tested first, so the three reads are within the list. Positions are not shifted
    // after the skip: Ligne, Statut, Message, Nom, Prénom gives 3 for nom and 4 for prenom, the
    // true places in the file.
    if (entetes.size() >= 3 && _cle_entete(entetes[0]) == QLatin1String("ligne") &&
        _cle_entete(entetes[1]) == QLatin1String("statut") && _cle_entete(entetes[2]) == QLatin1String("message"))
        debut = 3;
    QSet<QString> prises;
    for (int p = debut; p < entetes.size(); ++p) {
        const QString k = _cle_entete(entetes[p]);
        // A blank header is passed over but still counts in p, so the positions after it remain
        // right.
        if (k.isEmpty()) continue;
        for (const Colonne& c : type_import.colonnes) {
            // A column already taken is skipped, not the header: the search goes on, and a later
            // column sharing the synonym may still receive it. Testing `prises` first also spares
            // building the keys of that column.
            if (prises.contains(c.cle) || !c.cles().contains(k)) continue;
            association.insert(p, c.cle);
            prises.insert(c.cle);
            // One header feeds one column. Without this stop, a synonym shared by two columns
            // would fill both and the later insert would overwrite the earlier at the same
            // position.
            break;
        }
    }
    return association;
}

}  // namespace tableur
