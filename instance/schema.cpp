/*
 * Describes the resources the instance serves, their fields, references and display values, and
 * indexes them for lookup. The data take one path: `table` writes the definitions,
 * `selon_le_catalogue` aligns their display fields with the workstation's catalogue, and the
 * `Schema` constructor adds the school and year references before building its indexes. These
 * indexes hold addresses of resources and fields inside the schema's own table, so the table must
 * not grow once they are built. `Schema::demo` runs the whole path once and hands out the same
 * schema afterwards.
 */
#include "schema.h"

#include "ressources.h"

#include <algorithm>
#include <set>

namespace instance {

namespace {

using G = Genre;
// The three flags are separate bits so that a field can combine them with `|`; a further one would
// have to be 8, the next free bit. A field with none of them passes 0.
constexpr int REQUIS = 1;
// Marks a single field, unlike the property `lecture_seule` of a resource, which is set beside its
// name. In `bulletins`, for instance, the average and the rank carry this flag while the council's
// remark does not.
constexpr int LECTURE = 2;
// Usually joined to `REQUIS` for the link to a parent row, such as the programme of a chapter.
// Alone, as on the `annee_scolaire` of `classes`, it marks a field tied to the creation without
// making it required.
constexpr int CREATION = 4;

// The base of the other builders: it sets the key, the kind and the three flags, and leaves the
// rest as `Champ` defines it. A field made by `f` alone therefore has no target, and the schema
// draws no link from it.
Champ f(std::string cle, Genre genre, int drapeaux) {
    Champ c;
    c.cle = std::move(cle);
    c.genre = genre;
    // Each flag is tested by its own bit: `REQUIS | CREATION` is 5, so 5 & 1 and 5 & 4 are
    // non-zero while 5 & 2 is 0, giving a required field, settable at creation and not read-only.
    c.requis = (drapeaux & REQUIS) != 0;
    c.lecture_seule = (drapeaux & LECTURE) != 0;
    c.creation_seule = (drapeaux & CREATION) != 0;
    return c;
}

// A reference to one row of the resource `cible`. The target is given by name, as a text, since
// the resources are not indexed yet when the table is written; a misspelt name raises no error and
// is simply passed over when the dependency order is worked out.
Champ ref(std::string cle, std::string cible, int drapeaux, std::string cle_cible = "id") {
    Champ c = f(std::move(cle), G::ref, drapeaux);
    c.cible = std::move(cible);
    // The key of the target row that the value stands for. It is `id` unless stated: the `role` of
    // `comptes` and of `postes` points to `roles` by `code`, so those rows hold the code of the
    // role and not its identifier.
    c.cle_cible = std::move(cle_cible);
    return c;
}

// A reference to several rows of one resource, such as the classes of a shared course. It counts
// like a single reference for the links and for the dependency order, because both look at `cible`
// and not at the kind.
Champ refs(std::string cle, std::string cible, int drapeaux) {
    Champ c = f(std::move(cle), G::refs, drapeaux);
    // Setting the target is what sets this apart from `codes`, which uses the same kind but takes
    // its values from a fixed list.
    c.cible = std::move(cible);
    return c;
}

// A field holding one code of a fixed list. `liste` is taken by value and moved in, so a shared
// list such as `MODES_PAIEMENT` is copied for each field that uses it and the shared constant
// stays intact.
Champ choix(std::string cle, Choix liste, int drapeaux, std::string defaut = {}) {
    Champ c = f(std::move(cle), G::choix, drapeaux);
    c.choix = std::move(liste);
    // An empty text stands for no default. The value is stored as given, so the caller must pass a
    // code of `liste`, as "paye" for the status of `encaissements`, and not its label "Payé".
    c.defaut = std::move(defaut);
    return c;
}

// A list of codes taken among fixed choices.
Champ codes(std::string cle, Choix liste, int drapeaux) {
    // Has the kind of a list of references but leaves `cible` empty. This empty target keeps the
    // field out of the links and of the dependency order, so code that meets the kind `refs` must
    // look at `cible` before treating the values as row identifiers.
    Champ c = f(std::move(cle), G::refs, drapeaux);
    c.choix = std::move(liste);
    return c;
}

// For a decimal whose number of decimals matters: 7 for the latitude and longitude of a school, 3
// for the payroll rates. The decimals written with `f` keep the number that `Champ` gives them.
Champ decimal(std::string cle, int decimales, int drapeaux) {
    Champ c = f(std::move(cle), G::decimal, drapeaux);
    c.decimales = decimales;
    return c;
}

Ressource R(std::string nom, Proprietes proprietes, std::vector<Champ> champs, std::vector<Affichage> affichages) {
    // Aggregate initialisation follows the order in which `Ressource` declares its members;
    // reordering them there would need the same change here. The school and year references are
    // not added at this point but by `completer`, once the table is whole.
    return Ressource{std::move(nom), proprietes, std::move(champs), std::move(affichages)};
}

// Choice lists shared by several resources.
const Choix MODES_PAIEMENT = {{"especes", "Espèces"},
                              {"wave", "Wave"},
                              {"orange_money", "Orange Money"},
                              {"moov_money", "Moov Money"},
                              {"mtn_money", "MTN Mobile Money"},
                              {"free_money", "Free Money"},
                              {"virement", "Virement"},
                              {"cheque", "Chèque"}};
// Used by both `enseignants` and `personnel`: a code added or renamed here changes the two forms
// together. The first text of each pair is the code a row stores, the second the label shown, so a
// label can be reworded without touching rows while a code cannot.
const Choix SITUATIONS_FAMILIALES = {
    {"celibataire", "Célibataire"}, {"marie", "Marié(e)"}, {"divorce", "Divorcé(e)"}, {"veuf", "Veuf, veuve"}};
// The `nature` of a payroll line. The display field `nature_libelle` draws its text from here, so
// the explanation in brackets is part of what is shown, not a note for the reader of the code.
const Choix NATURES_RUBRIQUE = {{"gain", "Gain (ajouté au brut)"},
                                {"cotisation", "Cotisation ou taxe (salariale et/ou patronale)"},
                                {"impot", "Impôt sur le revenu (barème)"}};
// The `base` of a payroll line, shown through `base_libelle`. The list is a matter of codes and
// labels alone: no amount is computed in the schema.
const Choix ASSIETTES_RUBRIQUE = {{"brut", "Brut"},
                                  {"brut_plafonne", "Brut plafonné"},
                                  {"imposable", "Brut imposable"},
                                  {"net_imposable", "Net imposable"},
                                  {"fixe", "Montant fixe"},
                                  {"salaire_base", "Salaire de base"}};
// The codes of the field `arrondi`. As the labels put it, an amount of 12347.6 would give 12348 to
// the nearest franc or to the franc above, 12347 to the franc below, 12340 to the ten below and
// 12300 to the hundred below.
const Choix ARRONDIS_RUBRIQUE = {{"franc", "Au franc le plus proche"},
                                 {"franc_inferieur", "Au franc inférieur"},
                                 {"franc_superieur", "Au franc supérieur"},
                                 {"dizaine_inferieure", "À la dizaine inférieure"},
                                 {"centaine_inferieure", "À la centaine inférieure"}};
// The codes of the field `famille_mode`. "No effect" has a code of its own, `aucune`, so a row
// that states it can be told from one where the optional field was left out.
const Choix FAMILLE_RUBRIQUE = {{"aucune", "Aucune"},
                                {"quotient", "Quotient familial"},
                                {"reduction_taux", "Réduction en % selon les parts"},
                                {"reduction_montant", "Réduction en montant selon les parts"}};
// Serves both `mesure_1` and `mesure_2` of the decision rules, so the two conditions of a rule
// choose among the same measures. Each is completed by a comparator and a value of the same
// number: `moyenne`, `>=` and 10 read as an average of at least 10.
const Choix MESURES_LMD = {{"moyenne", "Moyenne sur 20"},
                           {"note_min_enfant", "Plus basse note des enfants"},
                           {"credits_acquis", "Crédits acquis"},
                           {"part_credits_acquis", "Part des crédits acquis (%)"},
                           {"enfants_valides", "Enfants validés"},
                           {"part_enfants_valides", "Part des enfants validés (%)"},
                           {"enfants_eliminatoires", "Enfants sous la note éliminatoire"},
                           {"part_zeros", "Part des éléments notés zéro (%)"}};
// The code is the operator in plain characters and the label the sign shown: `>=` appears as ≥,
// and `==` as a single =. Rows hold the codes, so a comparison must be made on these and not on
// the signs.
const Choix COMPARATEURS_LMD = {{">=", "≥"}, {">", ">"}, {"<=", "≤"}, {"<", "<"}, {"==", "="}};
// Code and label are the same text, accents and apostrophes included, so changing the spelling of
// a name changes the stored value as well. `ecoles` and `modeles-paie` share the list, which keeps
// a school's country and that of a payroll model comparable as text; `ecoles-externes` holds its
// country as free text instead.
const Choix PAYS = {{"Mali", "Mali"},
                    {"Sénégal", "Sénégal"},
                    {"Côte d'Ivoire", "Côte d'Ivoire"},
                    {"Burkina Faso", "Burkina Faso"},
                    {"Niger", "Niger"},
                    {"Guinée", "Guinée"},
                    {"Guinée-Bissau", "Guinée-Bissau"},
                    {"Togo", "Togo"},
                    {"Bénin", "Bénin"},
                    {"Mauritanie", "Mauritanie"},
                    {"Cameroun", "Cameroun"},
                    {"Tchad", "Tchad"},
                    {"Gabon", "Gabon"},
                    {"Congo", "Congo"},
                    {"Centrafrique", "Centrafrique"},
                    {"Guinée équatoriale", "Guinée équatoriale"},
                    {"RD Congo", "RD Congo"},
                    {"France", "France"}};

// The resources, in the order of the workstation's catalogue, then the vocabularies of the
// university screens that only forms refer to.
std::vector<Ressource> table() {
    // An entry gives the name, the properties that differ from the defaults, the fields, then the
    // display values as {key, source, field}. With a third text, the value comes from that field
    // of the referenced row; without one, a choice source gives its label; `nom_complet` has
    // neither. A display value may rest on another: `classe_nom` of `documents-delivres` reads
    // `classe_nom` of the pupil, itself read from the class. The order of the entries counts, as
    // it decides between resources that are ready together in the dependency order. Property
    // initialisers must follow their declaration order.
    return {
        R("absences", {.par_annee = true},
          {
              ref("classe", "classes", REQUIS),
              ref("eleve", "eleves", REQUIS),
              f("date", G::date, REQUIS),
              choix("type_absence", {{"absence", "Absence"}, {"retard", "Retard"}}, 0),
              choix("moment", {{"journee", "Journée"}, {"matin", "Matin"}, {"apres_midi", "Après-midi"}}, 0),
              f("minutes_retard", G::entier, 0),
              ref("matiere", "matieres", 0),
              f("commentaire", G::texte_long, 0),
              choix("statut",
                    {{"non_justifiee", "Non justifiée"},
                     {"en_attente", "Justificatif en attente"},
                     {"justifiee", "Justifiée"}},
                    0, "non_justifiee"),
          },
          {{"eleve_nom", "eleve", "nom_complet"},
           {"classe_nom", "classe", "nom"},
           {"type_libelle", "type_absence", ""},
           {"moment_libelle", "moment", ""},
           {"statut_libelle", "statut", ""}}),
        R("devoirs", {.par_annee = true},
          {
              ref("classe", "classes", REQUIS),
              ref("matiere", "matieres", 0),
              f("titre", G::texte, REQUIS),
              choix("type_devoir",
                    {{"maison", "Devoir maison"},
                     {"exercice", "Exercice"},
                     {"controle", "Devoir surveillé"},
                     {"projet", "Projet"}},
                    0),
              f("date_donne", G::date, 0),
              f("date_remise", G::date, REQUIS),
              f("bareme", G::decimal, 0),
              f("coefficient", G::decimal, 0),
              f("description", G::texte_long, 0),
          },
          {{"classe_nom", "classe", "nom"}, {"matiere_nom", "matiere", "nom"}, {"type_libelle", "type_devoir", ""}}),
        R("justificatifs-absence", {.par_annee = true},
          {
              ref("absence", "absences", REQUIS | CREATION),
              f("motif", G::texte_long, REQUIS),
              f("piece_jointe", G::photo, 0),
              choix("statut", {{"en_attente", "En attente"}, {"accepte", "Accepté"}, {"refuse", "Refusé"}}, 0,
                    "en_attente"),
          },
          {{"eleve_nom", "absence", "eleve_nom"},
           {"statut_libelle", "statut", ""},
           {"date_absence", "absence", "date"}}),
        R("remises-devoir", {.par_annee = true},
          {
              ref("devoir", "devoirs", REQUIS | CREATION),
              ref("eleve", "eleves", REQUIS | CREATION),
              f("fichier", G::photo, 0),
              f("commentaire", G::texte_long, 0),
              f("note", G::decimal, 0),
              f("appreciation", G::texte_long, 0),
              choix("statut", {{"rendue", "Rendue"}, {"corrigee", "Corrigée"}}, 0, "rendue"),
          },
          {{"devoir_titre", "devoir", "titre"},
           {"eleve_nom", "eleve", "nom_complet"},
           {"statut_libelle", "statut", ""}}),
        R("seances", {.par_annee = true, .lecture_seule = true},
          {
              ref("classe", "classes", REQUIS),
              ref("matiere", "matieres", 0),
              ref("enseignant", "enseignants", 0),
              f("date", G::date, 0),
              ref("chapitre", "chapitres", 0),
              choix("statut", {{"saisie", "Saisie"}, {"valide", "Validée"}, {"rejetee", "Rejetée"}}, 0, "saisie"),
          },
          {{"classe_nom", "classe", "nom"},
           {"matiere_nom", "matiere", "nom"},
           {"enseignant_nom", "enseignant", "nom_complet"},
           {"chapitre_titre", "chapitre", "titre"},
           {"statut_display", "statut", ""},
           {"statut_display", "statut", ""}}),
        R("evaluations", {.par_annee = true, .lecture_seule = true},
          {
              ref("classe", "classes", REQUIS),
              ref("matiere", "matieres", 0),
              ref("periode", "periodes", 0),
              f("date", G::date, 0),
              f("titre", G::texte, 0),
              f("bareme", G::decimal, 0),
              choix("statut", {{"brouillon", "Brouillon"}, {"validee", "Validée"}}, 0, "brouillon"),
          },
          {{"classe_nom", "classe", "nom"},
           {"matiere_nom", "matiere", "nom"},
           {"periode_nom", "periode", "nom"},
           {"statut_display", "statut", ""},
           {"statut_display", "statut", ""}}),
        R("notes", {.par_annee = true, .lecture_seule = true},
          {
              ref("evaluation", "evaluations", REQUIS),
              ref("eleve", "eleves", REQUIS),
              f("valeur", G::decimal, 0),
              f("absent", G::booleen, 0),
          },
          {{"eleve_nom", "eleve", "nom_complet"}}),
        R("bulletins", {.par_annee = true, .creation = false, .suppression = false},
          {
              f("eleve_nom", G::texte, LECTURE),
              f("moyenne", G::texte, LECTURE),
              f("rang", G::texte, LECTURE),
              f("appreciation", G::texte, LECTURE),
              f("decision", G::texte, LECTURE),
              f("appreciation_conseil", G::texte_long, 0),
              f("decision_conseil", G::texte, 0),
              ref("eleve", "eleves", REQUIS),
              ref("classe", "classes", REQUIS),
              ref("periode", "periodes", REQUIS),
          },
          {{"periode_nom", "periode", "nom"}, {"classe_nom", "classe", "nom"}, {"eleve_nom", "eleve", "nom_complet"}}),
        R("eleves", {},
          {
              f("prenom", G::texte, REQUIS),
              f("nom", G::texte, REQUIS),
              choix("sexe", {{"M", "Masculin"}, {"F", "Féminin"}}, REQUIS),
              f("date_naissance", G::date, REQUIS),
              f("lieu_naissance", G::texte, 0),
              f("nationalite", G::texte, 0),
              f("matricule", G::texte, 0),
              ref("classe", "classes", REQUIS),
              f("photo", G::photo, 0),
              f("adresse", G::texte_long, 0),
              f("tuteur_nom", G::texte, 0),
              choix("tuteur_lien",
                    {{"", "—"}, {"pere", "Père"}, {"mere", "Mère"}, {"tuteur", "Tuteur"}, {"autre", "Autre"}}, 0),
              f("tuteur_telephone", G::texte, 0),
              f("tuteur_quartier", G::texte, 0),
              choix("etat", {{"actif", "Actif"}, {"inactif", "Inactif"}}, 0, "actif"),
          },
          {{"nom_complet", "", ""},
           {"classe_nom", "classe", "nom"},
           {"sexe_libelle", "sexe", ""},
           {"etat_libelle", "etat", ""}}),
        R("parents", {},
          {
              f("prenom", G::texte, REQUIS),
              f("nom", G::texte, REQUIS),
              f("email", G::texte, 0),
              f("telephone", G::texte, 0),
              f("photo", G::photo, 0),
              choix("lien", {{"pere", "Père"}, {"mere", "Mère"}, {"tuteur", "Tuteur"}, {"autre", "Autre"}}, 0),
              f("profession", G::texte, 0),
              f("quartier", G::texte, 0),
              f("adresse", G::texte_long, 0),
          },
          {{"nom_complet", "", ""}, {"lien_libelle", "lien", ""}}),
        R("inscriptions", {.par_annee = true},
          {
              ref("eleve", "eleves", REQUIS | CREATION),
              ref("classe", "classes", REQUIS),
              choix("type_inscription",
                    {{"nouveau", "Nouveau"},
                     {"passage", "Passage"},
                     {"redoublant", "Redoublant"},
                     {"transfert_interne", "Transfert interne"},
                     {"transfert_externe", "Transfert externe"}},
                    0),
              ref("ecole_origine", "ecoles-externes", 0),
              ref("ecole_destination", "ecoles-externes", 0),
              f("frais_inscription", G::entier, 0),
              f("montant_scolarite", G::entier, 0),
              f("remise", G::entier, 0),
              f("motif_remise", G::texte, 0),
              f("date_inscription", G::date, 0),
              choix("statut", {{"en_attente", "En attente"}, {"validee", "Validée"}, {"annulee", "Annulée"}}, 0),
          },
          {{"eleve_nom", "eleve", "nom_complet"},
           {"classe_nom", "classe", "nom"},
           {"type_libelle", "type_inscription", ""},
           {"statut_libelle", "statut", ""}}),
        R("documents-delivres", {.modification = false, .suppression = false},
          {
              choix("type_document",
                    {{"certificat_scolarite", "Certificat de scolarité"},
                     {"attestation_reussite", "Attestation de réussite"},
                     {"certificat_radiation", "Certificat de radiation (exeat)"}},
                    REQUIS | CREATION),
              ref("eleve", "eleves", REQUIS | CREATION),
          },
          {{"type_document_libelle", "type_document", ""},
           {"eleve_nom", "eleve", "nom_complet"},
           {"classe_nom", "eleve", "classe_nom"}}),
        R("enseignants", {},
          {
              f("prenom", G::texte, REQUIS),
              f("nom", G::texte, REQUIS),
              f("email", G::texte, 0),
              f("telephone", G::texte, 0),
              f("photo", G::photo, 0),
              choix("type_contrat", {{"horaire", "Vacataire (horaire)"}, {"salarie", "Salarié"}}, REQUIS),
              f("taux_horaire", G::entier, 0),
              f("salaire_mensuel", G::entier, 0),
              f("soumis_aux_cotisations", G::booleen, 0),
              f("fonction", G::texte, 0),
              f("diplome", G::texte, 0),
              choix("duree_contrat", {{"cdi", "CDI"}, {"cdd", "CDD"}}, 0),
              f("date_debut_contrat", G::date, 0),
              f("date_fin_contrat", G::date, 0),
              f("numero_inps", G::texte, 0),
              f("numero_wave", G::texte, 0),
              choix("situation_familiale", SITUATIONS_FAMILIALES, 0),
              f("enfants_a_charge", G::entier, 0),
              f("est_cadre", G::booleen, 0),
          },
          {{"nom_complet", "", ""}, {"type_contrat_libelle", "type_contrat", ""}}),
        R("affectations-enseignant", {.par_annee = true},
          {
              ref("enseignant", "enseignants", REQUIS),
              ref("classe", "classes", REQUIS),
              ref("matiere", "matieres", 0),
              f("est_principal", G::booleen, 0),
          },
          {{"enseignant_nom", "enseignant", "nom_complet"},
           {"classe_nom", "classe", "nom"},
           {"matiere_nom", "matiere", "nom"}}),
        R("classes", {.par_annee = true},
          {
              ref("annee_scolaire", "annees-scolaires", CREATION),
              f("nom", G::texte, REQUIS),
              ref("niveau", "niveaux", REQUIS),
              ref("filiere", "filieres", 0),
              f("capacite", G::entier, 0),
              f("tarif_mensuel", G::entier, 0),
              f("frais_inscription", G::entier, 0),
              f("note_sur", G::decimal, 0),
              ref("formule_moyenne", "formules-moyenne", REQUIS),
              ref("professeur_principal", "enseignants", 0),
              f("salle", G::texte, 0),
          },
          {{"niveau_nom", "niveau", "nom"},
           {"professeur_principal_nom", "professeur_principal", "nom_complet"},
           {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("creneaux", {.par_annee = true},
          {
              ref("classe", "classes", REQUIS | CREATION),
              choix("jour",
                    {{"lundi", "Lundi"},
                     {"mardi", "Mardi"},
                     {"mercredi", "Mercredi"},
                     {"jeudi", "Jeudi"},
                     {"vendredi", "Vendredi"},
                     {"samedi", "Samedi"}},
                    REQUIS),
              f("heure_debut", G::heure, REQUIS),
              f("heure_fin", G::heure, REQUIS),
              ref("matiere", "matieres", 0),
              ref("enseignant", "enseignants", 0),
              f("salle", G::texte, 0),
              choix("nature",
                    {{"cours", "Cours"},
                     {"cm", "Cours magistral"},
                     {"td", "Travaux dirigés"},
                     {"tp", "Travaux pratiques"}},
                    0),
              f("valable_du", G::date_facultative, 0),
              f("valable_au", G::date_facultative, 0),
          },
          {{"classe_nom", "classe", "nom"},
           {"jour_libelle", "jour", ""},
           {"matiere_nom", "matiere", "nom"},
           {"enseignant_nom", "enseignant", "nom_complet"},
           {"nature_libelle", "nature", ""}}),
        // Written by the lesson change page, not by the resource form (which edits the reason
        // only): the class, the day and the lesson's times come with the creation.
        R("changements-edt", {.creation = false, .creation_par_le_poste = true},
          {
              ref("classe", "classes", LECTURE),
              f("motif", G::texte, 0),
              ref("creneau", "creneaux", 0),
              ref("matiere", "matieres", 0),
              ref("enseignant", "enseignants", 0),
              f("date", G::date, 0),
              choix("nature", {{"annule", "Cours annulé"}, {"modifie", "Cours modifié"}, {"ajoute", "Cours ajouté"}},
                    0),
              choix("scenario",
                    {{"annulation", "Annulation"},
                     {"remplacement", "Remplacement de l'enseignant"},
                     {"autre_cours", "Un autre cours à la place"},
                     {"deplacement", "Cours déplacé"},
                     {"echange", "Échange de deux cours"},
                     {"rattrapage", "Cours ajouté"},
                     {"autre", "Autre changement"}},
                    0),
              f("groupe", G::texte, 0),
              f("heure_debut", G::heure, 0),
              f("heure_fin", G::heure, 0),
              f("salle", G::texte, 0),
          },
          {{"classe_nom", "classe", "nom"},
           {"scenario_libelle", "scenario", ""},
           {"nature_libelle", "nature", ""},
           {"matiere_nom", "matiere", "nom"},
           {"enseignant_nom", "enseignant", "nom_complet"},
           {"creneau_libelle", "creneau", ""}}),
        R("remplacements", {},
          {
              ref("absent", "enseignants", REQUIS),
              ref("remplacant", "enseignants", REQUIS),
              ref("classe", "classes", 0),
              f("date_debut", G::date, REQUIS),
              f("date_fin", G::date, REQUIS),
              f("motif", G::texte, 0),
          },
          {{"absent_nom", "absent", "nom_complet"},
           {"remplacant_nom", "remplacant", "nom_complet"},
           {"classe_nom", "classe", "nom"}}),
        R("annees-scolaires", {.suppression = false},
          {
              f("libelle", G::texte, REQUIS),
              f("date_debut", G::date, REQUIS),
              f("date_fin", G::date, REQUIS),
              f("est_active", G::booleen, 0),
          },
          {}),
        R("cycles", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
              f("ordre", G::entier, REQUIS),
              f("bareme_defaut", G::decimal, REQUIS),
              ref("formule_defaut", "formules-moyenne", 0),
              f("enseignant_unique", G::booleen, 0),
              f("a_des_filieres", G::booleen, 0),
              f("eleves_ont_un_compte", G::booleen, 0),
              f("description", G::texte_long, 0),
          },
          {}),
        R("niveaux", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("ordre", G::entier, REQUIS),
              ref("cycle", "cycles", REQUIS),
          },
          {{"cycle_nom", "cycle", "nom"}}),
        R("filieres", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
              ref("cycle", "cycles", REQUIS),
              f("description", G::texte_long, 0),
          },
          {{"cycle_nom", "cycle", "nom"}}),
        R("matieres", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
          },
          {}),
        R("periodes", {.par_annee = true},
          {
              ref("annee_scolaire", "annees-scolaires", CREATION),
              f("nom", G::texte, REQUIS),
              choix("type_periode", {{"trimestre", "Trimestre"}, {"semestre", "Semestre"}}, REQUIS),
              f("ordre", G::entier, REQUIS),
              f("date_debut", G::date, REQUIS),
              f("date_fin", G::date, REQUIS),
              f("est_active", G::booleen, 0),
          },
          {{"type_libelle", "type_periode", ""}, {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("conges", {.par_annee = true},
          {
              ref("annee_scolaire", "annees-scolaires", CREATION),
              f("nom", G::texte, REQUIS),
              choix("type_conge",
                    {{"vacances", "Vacances"}, {"ferie", "Jour férié"}, {"exceptionnel", "Congé exceptionnel"}},
                    REQUIS),
              f("date_debut", G::date, REQUIS),
              f("date_fin", G::date, REQUIS),
              f("description", G::texte_long, 0),
              refs("cycles", "cycles", 0),
              refs("classes", "classes", 0),
          },
          {{"type_libelle", "type_conge", ""}, {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("postes", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              ref("role", "roles", REQUIS, "code"),
              f("description", G::texte_long, 0),
          },
          {{"role_nom", "role", "nom"}}),
        R("produits", {},
          {
              f("nom", G::texte, REQUIS),
              choix("type_produit", {{"produit", "Produit"}, {"service", "Service"}}, REQUIS),
              f("prix_vente", G::entier, REQUIS),
              f("prix_achat", G::entier, 0),
              f("stock_actuel", G::entier, 0),
              f("description", G::texte_long, 0),
          },
          {{"type_libelle", "type_produit", ""}}),
        R("ventes", {.par_annee = true, .suppression = false},
          {
              ref("produit", "produits", REQUIS),
              ref("eleve", "eleves", 0),
              f("acheteur_nom", G::texte, 0),
              f("quantite", G::entier, REQUIS),
              f("prix_unitaire", G::entier, REQUIS),
              choix("mode_paiement", MODES_PAIEMENT, REQUIS),
              f("notes", G::texte_long, 0),
              choix("statut", {{"payee", "Payée"}, {"annulee", "Annulée"}}, 0, "payee"),
          },
          {{"produit_nom", "produit", "nom"},
           {"eleve_nom", "eleve", "nom_complet"},
           {"statut_libelle", "statut", ""},
           {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("encaissements", {.par_annee = true, .suppression = false},
          {
              ref("inscription", "inscriptions", REQUIS | CREATION),
              choix("type_paiement", {{"mensualite", "Mensualité"}, {"inscription", "Frais d'inscription"}},
                    REQUIS | CREATION),
              f("montant", G::entier, REQUIS | CREATION),
              f("mois", G::entier, CREATION),
              f("annee", G::entier, REQUIS | CREATION),
              choix("mode_paiement", MODES_PAIEMENT, REQUIS | CREATION),
              f("reference", G::texte, 0),
              f("observation", G::texte_long, 0),
              f("numero_recu", G::texte, 0),
              choix("statut", {{"paye", "Payé"}, {"annule", "Annulé"}, {"rembourse", "Remboursé"}}, 0, "paye"),
          },
          {{"eleve_nom", "inscription", "eleve_nom"},
           {"classe_nom", "inscription", "classe_nom"},
           {"type_libelle", "type_paiement", ""},
           {"mode_libelle", "mode_paiement", ""},
           {"statut_libelle", "statut", ""}}),
        R("pieces-comptables", {.par_annee = true},
          {
              f("date", G::date, REQUIS),
              choix("type_piece", {{"depense", "Dépense"}, {"recette", "Recette"}}, REQUIS),
              f("libelle", G::texte, REQUIS),
              f("montant", G::entier, REQUIS),
              ref("categorie", "categories-depense", 0),
              choix("mode_paiement", MODES_PAIEMENT, REQUIS),
              f("reference", G::texte, 0),
              f("justificatif", G::photo, 0),
              f("notes", G::texte_long, 0),
          },
          {{"type_libelle", "type_piece", ""},
           {"categorie_nom", "categorie", "nom"},
           {"mode_libelle", "mode_paiement", ""},
           {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("categories-depense", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
              choix("type_categorie", {{"depense", "Dépense"}, {"recette", "Recette"}}, REQUIS),
              f("description", G::texte_long, 0),
          },
          {{"type_libelle", "type_categorie", ""}}),
        R("depenses-recurrentes", {},
          {
              f("libelle", G::texte, REQUIS),
              f("montant", G::entier, REQUIS),
              ref("categorie", "categories-depense", 0),
              choix("frequence", {{"mensuel", "Mensuelle"}, {"trimestriel", "Trimestrielle"}, {"annuel", "Annuelle"}},
                    REQUIS),
              f("jour_generation", G::entier, REQUIS),
              choix("mode_paiement", MODES_PAIEMENT, REQUIS),
              f("date_debut", G::date, REQUIS),
              f("date_fin", G::date, 0),
          },
          {{"frequence_libelle", "frequence", ""}}),
        R("ecoles", {.par_ecole = false, .suppression = false},
          {
              f("nom", G::texte, REQUIS),
              f("sigle", G::texte, 0),
              f("directeur", G::texte, 0),
              f("adresse", G::texte, 0),
              f("quartier", G::texte, 0),
              f("ville", G::texte, 0),
              choix("pays", PAYS, 0),
              f("telephone", G::texte, 0),
              f("email", G::texte, 0),
              f("numero_autorisation", G::texte, 0),
              f("annee_creation", G::entier, 0),
              decimal("latitude", 7, 0),
              decimal("longitude", 7, 0),
              f("rayon_presence_m", G::entier, 0),
              refs("cycles", "cycles", REQUIS),
              f("annee_libelle", G::texte, CREATION),
              f("annee_date_debut", G::date, REQUIS | CREATION),
              f("annee_date_fin", G::date, REQUIS | CREATION),
              f("logo", G::photo, 0),
          },
          {}),
        R("salles", {},
          {
              f("nom", G::texte, REQUIS),
              choix("type_salle",
                    {{"amphi", "Amphithéâtre"},
                     {"cours", "Salle de cours"},
                     {"td", "Salle de TD"},
                     {"tp", "Salle de TP"},
                     {"informatique", "Salle informatique"},
                     {"labo", "Laboratoire"},
                     {"autre", "Autre"}},
                    REQUIS),
              f("capacite", G::entier, 0),
              f("batiment", G::texte, 0),
              f("equipements", G::texte_long, 0),
              f("active", G::booleen, 0),
          },
          {{"type_libelle", "type_salle", ""}}),
        R("seuils-passage", {},
          {
              ref("cycle", "cycles", REQUIS),
              f("moyenne_min", G::decimal, REQUIS),
              f("note_sur", G::decimal, REQUIS),
          },
          {{"cycle_nom", "cycle", "nom"}}),
        R("programmes", {.par_annee = true},
          {
              ref("matiere", "matieres", REQUIS),
              ref("niveau", "niveaux", REQUIS),
              ref("annee_scolaire", "annees-scolaires", REQUIS),
          },
          {{"matiere_nom", "matiere", "nom"},
           {"niveau_nom", "niveau", "nom"},
           {"annee_scolaire_nom", "annee_scolaire", "libelle"}}),
        R("chapitres", {.par_annee = true},
          {
              ref("programme", "programmes", REQUIS | CREATION),
              f("ordre", G::entier, 0),
              f("titre", G::texte, REQUIS),
              f("volume_horaire", G::decimal, 0),
              f("objectifs", G::markdown, 0),
              f("description", G::markdown, 0),
              f("termine", G::booleen, 0),
          },
          {}),
        R("sections", {.par_annee = true},
          {
              ref("chapitre", "chapitres", REQUIS | CREATION),
              f("ordre", G::entier, 0),
              f("titre", G::texte, REQUIS),
              f("objectifs", G::markdown, 0),
              f("prerequis", G::markdown, 0),
              f("contenu", G::markdown, 0),
          },
          {}),
        R("sous-sections", {.par_annee = true},
          {
              ref("section", "sections", REQUIS | CREATION),
              f("ordre", G::entier, 0),
              f("titre", G::texte, REQUIS),
              f("contenu", G::markdown, 0),
          },
          {}),
        R("personnel", {},
          {
              f("prenom", G::texte, REQUIS),
              f("nom", G::texte, REQUIS),
              f("email", G::texte, 0),
              f("telephone", G::texte, 0),
              f("photo", G::photo, 0),
              ref("poste", "postes", REQUIS),
              f("salaire_mensuel", G::entier, REQUIS),
              choix("duree_contrat", {{"cdi", "CDI"}, {"cdd", "CDD"}}, 0),
              f("date_debut_contrat", G::date, 0),
              f("date_fin_contrat", G::date, 0),
              f("rythme_saisonnier", G::booleen, 0),
              f("mois_debut_periode_activite", G::entier, 0),
              f("mois_fin_periode_activite", G::entier, 0),
              f("numero_inps", G::texte, 0),
              f("numero_wave", G::texte, 0),
              choix("situation_familiale", SITUATIONS_FAMILIALES, 0),
              f("enfants_a_charge", G::entier, 0),
              f("est_cadre", G::booleen, 0),
              f("est_actif", G::booleen, 0),
          },
          {{"nom_complet", "", ""}, {"poste_nom", "poste", "nom"}, {"ecole_nom", "ecole", "nom"}}),
        R("affectations-surveillance", {.par_annee = true},
          {
              ref("user", "comptes", REQUIS),
              ref("annee_scolaire", "annees-scolaires", REQUIS),
              f("toute_ecole", G::booleen, 0),
              f("est_actif", G::booleen, 0),
          },
          {{"surveillant_nom", "user", "nom_complet"}}),
        R("comptes", {.suppression = false},
          {
              f("first_name", G::texte, REQUIS),
              f("last_name", G::texte, REQUIS),
              f("email", G::texte, REQUIS),
              f("telephone", G::texte, 0),
              ref("role", "roles", REQUIS, "code"),
              choix("sexe", {{"M", "Masculin"}, {"F", "Féminin"}}, 0),
              f("date_naissance", G::date, 0),
              f("photo", G::photo, 0),
              f("is_active", G::booleen, 0),
          },
          {{"nom_complet", "", ""}, {"role_nom", "role", "nom"}}),
        R("affectations-ecole", {},
          {
              ref("user", "comptes", REQUIS),
              ref("ecole", "ecoles", REQUIS),
              choix("role",
                    {{"directeur", "Directeur"},
                     {"comptable", "Comptable"},
                     {"aide_comptable", "Aide-comptable"},
                     {"enseignant", "Enseignant"},
                     {"surveillant", "Surveillant"},
                     {"personnel", "Personnel"}},
                    REQUIS),
              f("est_actif", G::booleen, 0),
          },
          {{"ecole_nom", "ecole", "nom"}, {"role_libelle", "role", ""}, {"utilisateur_nom", "user", "nom_complet"}}),
        R("roles", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
              f("ordre", G::entier, 0),
              f("description", G::texte_long, 0),
              f("acces_360", G::booleen, 0),
              f("back_office", G::booleen, 0),
              f("direction", G::booleen, 0),
              f("scolarite", G::booleen, 0),
              f("vie_scolaire", G::booleen, 0),
              f("familles", G::booleen, 0),
              f("compta_saisie", G::booleen, 0),
              f("compta_recouvrement", G::booleen, 0),
              f("compta_resultats", G::booleen, 0),
              f("espace_famille", G::booleen, 0),
              f("espace_eleve", G::booleen, 0),
          },
          {}),
        R("matieres-niveau", {.par_ecole = false},
          {
              ref("matiere", "matieres", REQUIS),
              ref("niveau", "niveaux", REQUIS),
              ref("filiere", "filieres", 0),
              f("coefficient", G::decimal, 0),
              f("heures_hebdo", G::decimal, 0),
          },
          {{"matiere_nom", "matiere", "nom"}, {"niveau_nom", "niveau", "nom"}}),
        R("formules-moyenne", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
              f("ordre", G::entier, 0),
              choix("mode",
                    {{"plat", "Toutes les notes pèsent pareil"}, {"blocs", "Contrôle continu et épreuve, pondérés"}},
                    0),
              f("poids_controle_continu", G::entier, 0),
              f("poids_epreuve", G::entier, 0),
              f("description", G::texte_long, 0),
          },
          {}),
        R("ecoles-externes", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("ville", G::texte, REQUIS),
              f("pays", G::texte, 0),
          },
          {}),
        R("marque", {.par_ecole = false, .creation = false, .suppression = false},
          {
              f("nom", G::texte, REQUIS),
              f("nom_long", G::texte, 0),
              f("expediteur", G::texte, 0),
              f("couleur_primaire", G::texte, 0),
              f("couleur_secondaire", G::texte, 0),
              f("pied_de_page", G::texte_long, 0),
              f("url_mentions_legales", G::texte, 0),
              f("url_confidentialite", G::texte, 0),
              f("logo", G::photo, 0),
              f("favicon", G::photo, 0),
              codes("modes_paiement", MODES_PAIEMENT, 0),
          },
          {}),
        R("modeles-documents", {},
          {
              ref("ecole", "ecoles", REQUIS | CREATION),
              choix("type_document",
                    {{"carte", "Carte scolaire"},
                     {"bulletin", "Bulletin de notes"},
                     {"certificat_scolarite", "Certificat de scolarité"},
                     {"attestation_reussite", "Attestation de réussite"},
                     {"certificat_radiation", "Certificat de radiation"}},
                    REQUIS | CREATION),
              f("nom", G::texte, REQUIS),
              f("est_actif", G::booleen, 0),
          },
          {{"type_libelle", "type_document", ""}, {"ecole_nom", "ecole", "nom"}}),
        R("images-modeles", {},
          {
              ref("modele", "modeles-documents", REQUIS | CREATION),
              f("nom", G::texte, 0),
              f("fichier", G::photo, 0),
          },
          {}),
        R("modeles-paie", {.par_ecole = false},
          {
              choix("pays", PAYS, REQUIS),
              f("date_effet", G::date, REQUIS),
              f("libelle", G::texte, 0),
              f("libelle_immatriculation", G::texte, 0),
              f("compte_remuneration", G::texte, REQUIS),
              f("compte_net", G::texte, REQUIS),
              f("a_verifier", G::booleen, 0),
              f("notes", G::texte_long, 0),
              f("est_figee", G::booleen, LECTURE),
          },
          {}),
        R("rubriques-paie", {.par_ecole = false},
          {
              ref("modele", "modeles-paie", REQUIS | CREATION),
              f("code", G::texte, REQUIS),
              f("libelle", G::texte, REQUIS),
              choix("nature", NATURES_RUBRIQUE, REQUIS),
              choix("base", ASSIETTES_RUBRIQUE, REQUIS),
              f("ordre", G::entier, 0),
              decimal("taux_salarial", 3, 0),
              decimal("taux_patronal", 3, 0),
              f("montant_salarial", G::entier, 0),
              f("montant_patronal", G::entier, 0),
              f("plafond", G::entier, 0),
              choix("arrondi", ARRONDIS_RUBRIQUE, 0),
              f("groupe_arrondi", G::texte, 0),
              f("deductible", G::booleen, 0),
              f("reservee_aux_cadres", G::booleen, 0),
              f("soumis_cotisations", G::booleen, 0),
              f("imposable", G::booleen, 0),
              f("compte_charge", G::texte, 0),
              f("compte_tiers", G::texte, 0),
              choix("type_bareme", {{"progressif", "Progressif"}, {"forfaitaire", "Forfaitaire"}}, 0),
              choix("periodicite", {{"mensuelle", "Mensuel"}, {"annuelle", "Annuel"}}, 0),
              f("bareme", G::texte_long, 0),
              decimal("abattement_taux", 3, 0),
              f("abattement_plafond", G::entier, 0),
              choix("famille_mode", FAMILLE_RUBRIQUE, 0),
              f("bareme_famille", G::texte_long, 0),
              f("parts_base", G::decimal, 0),
              f("parts_conjoint", G::decimal, 0),
              f("parts_par_enfant", G::decimal, 0),
              f("parts_max", G::decimal, 0),
              f("a_verifier", G::booleen, 0),
              f("source", G::texte_long, 0),
          },
          {{"modele_libelle", "modele", "titre"}, {"nature_libelle", "nature", ""}, {"base_libelle", "base", ""}}),
        R("comptes-comptables", {.par_ecole = false, .suppression = false},
          {
              f("numero", G::texte, REQUIS | CREATION),
              f("intitule", G::texte, REQUIS),
              f("type_libelle", G::texte, LECTURE),
              f("intitule_officiel", G::texte, LECTURE),
              choix("type_compte",
                    {{"actif", "Actif"}, {"passif", "Passif"}, {"charge", "Charge"}, {"produit", "Produit"}}, 0),
              f("niveau", G::entier, LECTURE),
              f("imputable", G::booleen, LECTURE),
              f("is_active", G::booleen, 0),
          },
          {}),
        R("journaux", {.par_ecole = false, .suppression = false},
          {
              f("code", G::texte, REQUIS),
              f("intitule", G::texte, REQUIS),
              choix("type_journal",
                    {{"achats", "Achats"},
                     {"ventes", "Ventes"},
                     {"tresorerie", "Trésorerie"},
                     {"paie", "Paie"},
                     {"od", "Opérations diverses"}},
                    REQUIS),
              ref("compte", "comptes-comptables", 0),
              f("is_active", G::booleen, 0),
          },
          {{"type_libelle", "type_journal", ""}, {"compte_numero", "compte", "numero"}}),
        R("ecritures", {.par_annee = true},
          {
              ref("journal", "journaux", 0),
              // Required for a manual entry, which the workstation types in its own window.
              f("date", G::date, 0),
              f("libelle", G::texte, 0),
              f("reference", G::texte, 0),
              f("numero_piece", G::texte, LECTURE),
              choix("statut", {{"brouillard", "Brouillard"}, {"validee", "Validée"}}, LECTURE, "brouillard"),
              f("created_at", G::texte, LECTURE),
              f("automatique", G::booleen, LECTURE),
              f("saisi_par_nom", G::texte, LECTURE),
          },
          {{"statut_libelle", "statut", ""},
           {"annee_libelle", "annee_scolaire", "libelle"},
           {"journal_code", "journal", "code"}}),
        R("budgets", {.par_annee = true},
          {
              ref("annee_scolaire", "annees-scolaires", REQUIS),
              f("budget_prevu", G::entier, 0),
              f("notes", G::texte_long, 0),
          },
          {{"annee_libelle", "annee_scolaire", "libelle"}}),
        R("budgets-categorie", {.par_annee = true},
          {
              ref("budget", "budgets", REQUIS | CREATION),
              ref("categorie", "categories-depense", REQUIS),
              f("montant_prevu", G::entier, 0),
          },
          {{"categorie_nom", "categorie", "nom"}}),
        R("fiches-paie", {.par_annee = true, .creation = false, .suppression = false},
          {
              f("primes", G::entier, 0),
              choix("statut", {{"brouillon", "Brouillon"}, {"validee", "Validée"}, {"payee", "Payée"}}, 0, "brouillon"),
          },
          {{"statut_libelle", "statut", ""}, {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("transactions-wave", {.par_annee = true, .creation = false, .suppression = false, .lecture_seule = true},
          {
              choix("statut", {{"en_attente", "En attente"}, {"reussie", "Réussie"}, {"echouee", "Échouée"}}, 0,
                    "en_attente"),
          },
          {{"statut_libelle", "statut", ""}, {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("lmd-composantes", {},
          {
              ref("type_composante", "lmd-types-composante", REQUIS),
              ref("parent", "lmd-composantes", 0),
              f("nom", G::texte, REQUIS),
              f("sigle", G::texte, 0),
              f("code", G::texte, REQUIS),
              ref("responsable", "enseignants", 0),
          },
          {{"type_libelle", "type_composante", "libelle"}, {"responsable_nom", "responsable", "nom_complet"}}),
        R("lmd-rattachements", {},
          {
              ref("composante", "lmd-composantes", REQUIS | CREATION),
              ref("enseignant", "enseignants", REQUIS),
              ref("grade", "lmd-grades", 0),
              f("principal", G::booleen, 0),
          },
          {{"enseignant_nom", "enseignant", "nom_complet"}}),
        R("lmd-domaines", {.par_ecole = false},
          {
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
          },
          {}),
        R("lmd-mentions", {.par_ecole = false},
          {
              ref("domaine", "lmd-domaines", REQUIS),
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
          },
          {{"domaine_nom", "domaine", "nom"}}),
        R("lmd-parcours", {},
          {
              ref("mention", "lmd-mentions", REQUIS),
              ref("diplome", "lmd-diplomes", REQUIS),
              ref("cycle", "cycles", REQUIS),
              ref("composante", "lmd-composantes", 0),
              f("nom", G::texte, REQUIS),
              f("code", G::texte, REQUIS),
              f("specialite", G::texte, 0),
              f("option", G::texte, 0),
              choix("finalite",
                    {{"generale", "Générale"}, {"professionnelle", "Professionnelle"}, {"recherche", "Recherche"}}, 0),
              ref("filiere", "filieres", 0),
              ref("responsable", "enseignants", 0),
          },
          {{"diplome_libelle", "diplome", "libelle"}, {"mention_nom", "mention", "nom"}}),
        R("lmd-habilitations", {},
          {
              ref("parcours", "lmd-parcours", REQUIS | CREATION),
              f("autorite", G::texte, REQUIS),
              f("reference", G::texte, 0),
              f("date_debut", G::date, REQUIS),
              f("date_fin", G::date, 0),
          },
          {}),
        R("lmd-maquettes", {.par_annee = true},
          {
              ref("parcours", "lmd-parcours", REQUIS | CREATION),
              ref("annee_scolaire", "annees-scolaires", REQUIS),
              ref("reglement", "lmd-reglements", REQUIS),
          },
          {{"parcours_nom", "parcours", "nom"}, {"annee_libelle", "annee_scolaire", "libelle"}}),
        R("lmd-elements", {.par_annee = true},
          {
              ref("version", "lmd-maquettes", REQUIS | CREATION),
              ref("parent", "lmd-elements", CREATION),
              f("obligatoire", G::booleen, CREATION),
              ref("type_noeud", "lmd-types-noeud", REQUIS),
              f("code", G::texte, REQUIS),
              f("intitule", G::texte, REQUIS),
              f("credits", G::decimal, 0),
              f("coefficient", G::decimal, 0),
              ref("matiere", "matieres", 0),
              ref("niveau", "niveaux", 0),
              ref("nature", "lmd-natures-ue", 0),
              ref("categorie", "lmd-categories-ue", 0),
              f("choix_min", G::entier, 0),
              f("choix_max", G::entier, 0),
              f("heures_cm", G::decimal, 0),
              f("heures_td", G::decimal, 0),
              f("heures_tp", G::decimal, 0),
              f("heures_tpe", G::decimal, 0),
              choix("strategie_note",
                    {{"ponderee", "Moyenne pondérée"},
                     {"arithmetique", "Arithmétique"},
                     {"minimum", "Plus basse note"},
                     {"cc_integral", "Contrôle continu intégral"}},
                    0),
              f("seuil_validation", G::decimal, 0),
              f("note_eliminatoire", G::decimal, 0),
              f("groupe_compensation", G::texte, 0),
          },
          {{"type_code", "type_noeud", "code"}}),
        R("lmd-epreuves", {.par_annee = true},
          {
              ref("noeud", "lmd-elements", REQUIS | CREATION),
              f("intitule", G::texte, REQUIS),
              choix("nature",
                    {{"ecrit", "Écrit"},
                     {"oral", "Oral"},
                     {"tp", "Travaux pratiques"},
                     {"rapport", "Rapport, projet"},
                     {"soutenance", "Soutenance"}},
                    0),
              choix("mode", {{"cc", "Contrôle continu"}, {"examen", "Examen terminal"}}, 0),
              f("poids", G::decimal, REQUIS),
              choix("sessions",
                    {{"deux", "Normale et rattrapage"},
                     {"normale", "Normale seulement"},
                     {"rattrapage", "Rattrapage seulement"}},
                    0),
              f("bareme", G::decimal, 0),
          },
          {}),
        R("lmd-reglements", {.creation = false},
          {
              f("nom", G::texte, REQUIS),
              f("texte_source", G::texte, 0),
              f("credits_par_semestre", G::entier, 0),
              f("heures_par_credit", G::entier, 0),
              f("seuil_validation", G::decimal, 0),
              f("seuil_semestre", G::decimal, 0),
              f("note_eliminatoire", G::decimal, 0),
              choix("compensation_semestre",
                    {{"aucune", "Aucune"},
                     {"libre", "Entre toutes les UE"},
                     {"categorie", "Entre UE de même catégorie"},
                     {"groupe", "Par bloc de compétences"},
                     {"calcul", "Pour la moyenne seulement"}},
                    0),
              f("plancher_compensation", G::decimal, 0),
              f("compensation_annuelle", G::booleen, 0),
              choix("rattrapage",
                    {{"aucun", "Aucun"}, {"semestriel", "Après chaque semestre"}, {"annuel", "Une session annuelle"}},
                    0),
              choix("note_retenue", {{"derniere", "La dernière"}, {"meilleure", "La meilleure"}}, 0),
              choix("absence_injustifiee",
                    {{"zero", "Zéro"}, {"defaillant", "Défaillant"}, {"neutralisee", "Neutralisée"}}, 0),
          },
          {}),
        R("lmd-seuils-mention", {.par_ecole = false},
          {
              ref("reglement", "lmd-reglements", REQUIS | CREATION),
              choix("echelle", {{"mention", "Mention du diplôme"}, {"cote", "Cote (lettre)"}}, REQUIS),
              f("libelle", G::texte, REQUIS),
              f("cote", G::texte, 0),
              f("note_min", G::decimal, 0),
              f("part_cohorte", G::entier, 0),
              f("points", G::decimal, 0),
              f("ordre", G::entier, REQUIS),
          },
          {}),
        R("lmd-regles-decision", {.par_ecole = false},
          {
              ref("reglement", "lmd-reglements", REQUIS | CREATION),
              ref("type_noeud", "lmd-types-noeud", REQUIS),
              f("ordre", G::entier, REQUIS),
              choix("mesure_1", MESURES_LMD, CREATION),
              choix("comparateur_1", COMPARATEURS_LMD, CREATION),
              f("valeur_1", G::decimal, CREATION),
              choix("mesure_2", MESURES_LMD, CREATION),
              choix("comparateur_2", COMPARATEURS_LMD, CREATION),
              f("valeur_2", G::decimal, CREATION),
              ref("resultat", "lmd-types-resultat", REQUIS),
              f("sur_derogation", G::booleen, 0),
          },
          {{"resultat_code", "resultat", "code"}, {"type_noeud_code", "type_noeud", "code"}}),
        R("lmd-compositions", {.par_ecole = false, .creation = false, .suppression = false, .lecture_seule = true},
          {
              ref("parent", "lmd-elements", LECTURE),
              ref("enfant", "lmd-elements", LECTURE),
              f("obligatoire", G::booleen, LECTURE),
              f("ordre", G::entier, LECTURE),
              f("credits", G::decimal, LECTURE),
              f("coefficient", G::decimal, LECTURE),
          },
          {{"enfant_nom", "enfant", "intitule"}}),
        R("cours-communs", {.par_annee = true},
          {
              f("intitule", G::texte, REQUIS),
              refs("classes", "classes", REQUIS),
              ref("matiere", "matieres", 0),
              ref("enseignant", "enseignants", 0),
              f("salle", G::texte, 0),
              refs("noeuds", "lmd-elements", 0),
          },
          {}),
        R("lmd-inscriptions-pedagogiques", {.lecture_seule = true},
          {
              ref("inscription", "inscriptions", 0),
              ref("noeud", "lmd-elements", 0),
          },
          {{"inscription_nom", "inscription", "eleve_nom"}, {"noeud_code", "noeud", "code"}}),
        R("lmd-resultats", {.lecture_seule = true},
          {
              ref("inscription", "inscriptions", 0),
              ref("noeud", "lmd-elements", 0),
              ref("resultat", "lmd-types-resultat", 0),
          },
          {{"eleve_nom", "inscription", "eleve_nom"},
           {"noeud_intitule", "noeud", "intitule"},
           {"resultat_code", "resultat", "code"}}),
        R("lmd-jurys", {.par_annee = true},
          {
              ref("version", "lmd-maquettes", REQUIS | CREATION),
              ref("noeud", "lmd-elements", REQUIS),
              choix("session", {{"normale", "Normale"}, {"rattrapage", "Rattrapage"}, {"speciale", "Spéciale"}}, 0),
              f("date", G::date, REQUIS),
              ref("president", "enseignants", REQUIS),
              refs("membres", "enseignants", 0),
              f("quorum", G::entier, 0),
          },
          {{"noeud_intitule", "noeud", "intitule"}}),
        R("lmd-decisions-jury", {.par_annee = true, .suppression = false},
          {
              ref("jury", "lmd-jurys", REQUIS | CREATION),
              ref("resultat_calcule", "lmd-resultats", REQUIS | CREATION),
              ref("resultat", "lmd-types-resultat", REQUIS),
              f("note_retenue", G::decimal, 0),
              f("points_jury", G::decimal, 0),
              f("motif", G::texte_long, REQUIS),
              f("erreur_materielle", G::booleen, 0),
          },
          {}),
        R("lmd-pages-chercheur", {.creation = false, .suppression = false},
          {
              f("titre", G::texte, 0),
              f("biographie", G::texte_long, 0),
              f("themes_recherche", G::texte_long, 0),
              f("publications", G::texte_long, 0),
              f("site_web", G::texte, 0),
              f("orcid", G::texte, 0),
              f("google_scholar", G::texte, 0),
              f("email_public", G::booleen, 0),
              ref("enseignant", "enseignants", 0),
          },
          {{"enseignant_nom", "enseignant", "nom_complet"}}),
        R("lmd-pages-composante", {.suppression = false},
          {
              ref("composante", "lmd-composantes", REQUIS | CREATION),
              f("presentation", G::texte_long, 0),
              f("axes_recherche", G::texte_long, 0),
              f("contact", G::texte, 0),
          },
          {{"composante_nom", "composante", "nom"}}),
        R("cles-site-public", {.suppression = false},
          {
              f("libelle", G::texte, REQUIS | CREATION),
              f("secret", G::texte, LECTURE),
          },
          {}),
        R("lmd-types-composante", {.par_ecole = false}, {f("libelle", G::texte, REQUIS), f("code", G::texte, 0)}, {}),
        R("lmd-grades", {.par_ecole = false}, {f("libelle", G::texte, REQUIS), f("code", G::texte, 0)}, {}),
        R("lmd-diplomes", {.par_ecole = false}, {f("libelle", G::texte, REQUIS), f("code", G::texte, 0)}, {}),
        R("lmd-types-noeud", {.par_ecole = false}, {f("libelle", G::texte, REQUIS), f("code", G::texte, 0)}, {}),
        R("lmd-natures-ue", {.par_ecole = false}, {f("libelle", G::texte, REQUIS), f("code", G::texte, 0)}, {}),
        R("lmd-categories-ue", {.par_ecole = false}, {f("libelle", G::texte, REQUIS), f("code", G::texte, 0)}, {}),
        R("lmd-types-resultat", {.par_ecole = false}, {f("libelle", G::texte, REQUIS), f("code", G::texte, 0)}, {}),
    };
}

// Every row of a resource of one school carries its school, and every row of a resource of one
// year its school year: both are references the instance checks like any other.
void completer(Ressource& r) {
    // The field is added when the entry does not declare it. `affectations-ecole` and
    // `modeles-documents` declare their own `ecole`, as a required field, and keep it; adding a
    // second one would leave two fields under the same key, of which `champ` would find the first.
    if (r.proprietes.par_ecole && !r.champ("ecole")) {
        // Neither required nor tied to the creation, unlike the year added below. As an ordinary
        // reference, it takes part in the links, so `liens_vers("ecoles")` also lists the
        // resources that do not mention the school in the table.
        r.champs.push_back(ref("ecole", "ecoles", 0));
        // Tells a field added here from one the table declares. `back()` is the field just
        // appended, so this line must stay directly after the `push_back`.
        r.champs.back().systeme = true;
    }
    // Independent of the school test: a resource with both properties receives both fields, the
    // school first. `classes`, `periodes` and `budgets`, among others, declare the year themselves
    // and are left as they are.
    if (r.proprietes.par_annee && !r.champ("annee_scolaire")) {
        // The flag ties the year to the creation of the row. The display value `annee_libelle` of
        // `ventes` depends on this added field, since that entry names `annee_scolaire` as a
        // source without declaring it.
        r.champs.push_back(ref("annee_scolaire", "annees-scolaires", CREATION));
        r.champs.back().systeme = true;
    }
}

} // namespace

// Looks the field up by its exact key and gives null when there is none, which `completer` and
// `selon_le_catalogue` use as a test. The pointer aims inside `champs`: appending a field may move
// them all and leave it dangling.
const Champ* Ressource::champ(std::string_view cle) const {
    for (const Champ& c : champs)
        if (c.cle == cle)
            return &c;
    return nullptr;
}

// Takes over the table, then works in an order that matters: complete the fields, index the names,
// collect the links, and sort by dependency. The later steps store addresses of what the first one
// may still move, and the sort looks names up in the index.
Schema::Schema(std::vector<Ressource> ressources) : ressources_(std::move(ressources)) {
    // Must come before any address of a field is taken: `completer` appends to `champs`, which can
    // reallocate it. From here on, neither the resources nor their fields change.
    for (Ressource& r : ressources_)
        completer(r);
    // The index points to the elements of `ressources_` rather than to copies, so a resource found
    // by name is the same object as the one in the links and in the dependency order, and can be
    // compared by address.
    for (const Ressource& r : ressources_)
        par_nom_.emplace(r.nom, &r);
    // Turns the references round: for each target, the fields that point to it. The `jury` field
    // of `lmd-decisions-jury`, for instance, is stored under "lmd-jurys". A resource that refers
    // to itself, as `lmd-elements` does through `parent`, appears among its own links, and two
    // fields with the same target give two entries.
    for (const Ressource& r : ressources_)
        for (const Champ& c : r.champs)
            if (!c.cible.empty())
                liens_[c.cible].push_back(Lien{&r, &c});

    // Dependency order: repeatedly take the first resource of the table whose references are
    // all placed; a cycle (none in the table) falls back on the table's order.
    std::set<const Ressource*> places;
    // Tells whether a resource can be placed now. It captures `places` by reference and so sees it
    // grow: the same resource may be refused on one turn and accepted on a later one.
    const auto pret = [&](const Ressource& r) {
        for (const Champ& c : r.champs) {
            // Fields without a target demand nothing. A reference to the resource itself must be
            // skipped as well, or `lmd-composantes`, whose `parent` is another component, would
            // wait for its own placing and never be ready.
            if (c.cible.empty() || c.cible == r.nom)
                continue;
            // A target that is not in the schema gives null and does not block: it could never be
            // placed, and waiting for it would send the resource to the fallback. `trouver` reads
            // the index filled above, which must therefore be complete by now.
            const Ressource* cible = trouver(c.cible);
            if (cible && !places.count(cible))
                return false;
        }
        // Also reached at once by a resource without any reference, which is how the sort gets its
        // first elements.
        return true;
    };
    // Each turn places exactly one resource, so the loop ends after as many turns as there are
    // resources. The result puts a target before what refers to it: `formules-moyenne` comes
    // before `cycles`, and `cycles` before `niveaux`, although the table lists them the other way
    // round for the first pair.
    while (ordre_.size() < ressources_.size()) {
        const Ressource* choisi = nullptr;
        // The search restarts from the top of the table on each turn, because the last placing may
        // have freed a resource passed over earlier. This also makes the order repeatable: among
        // those ready, the one written first in the table is taken.
        for (const Ressource& r : ressources_)
            if (!places.count(&r) && pret(r)) {
                choisi = &r;
                // Stopping at the first match is what gives the table's order its say; going on
                // would keep the last ready resource instead.
                break;
            }
        // Reached when everything left waits for something else left. Taking the first unplaced
        // resource breaks the deadlock, at the price of one reference pointing forward; the normal
        // rule applies again on the next turn.
        if (!choisi)
            for (const Ressource& r : ressources_)
                if (!places.count(&r)) {
                    // One is sure to be found, since the loop condition says that fewer resources
                    // are placed than exist. `choisi` is thus not null after this search.
                    choisi = &r;
                    break;
                }
        // The set answers whether a resource is placed and the vector keeps the sequence. Both
        // must be updated on the same turn: the set drives `pret`, while the size of the vector
        // ends the loop.
        places.insert(choisi);
        ordre_.push_back(choisi);
    }
}

namespace {

// The display fields the workstation's catalogue draws from a referenced row or from a choice
// label take the catalogue's definition; those it leaves to the server stay as the table says.
std::vector<Ressource> selon_le_catalogue(std::vector<Ressource> ressources) {
    // The parameter is the function's own copy, so the entries are changed in place and returned.
    // This runs before the schema exists, hence before `completer` has added the school and year
    // fields.
    for (Ressource& r : ressources) {
        // The catalogue has its own `Ressource` type and Qt strings, distinct from those of the
        // instance; the two are matched by the name of the resource, converted for the lookup.
        const ressources::Ressource* entree = ressources::trouver(QString::fromStdString(r.nom));
        // A resource the catalogue does not know keeps the display values written in the table.
        if (!entree)
            continue;
        for (const ressources::Affichage& a : entree->affichages) {
            // The catalogue only says that such a value comes from the server, without a source to
            // copy, so the table remains the one place that defines it.
            if (a.origine == ressources::Affichage::Origine::serveur)
                continue;
            // Searched among the fields the table declares. For `ventes`, the source
            // `annee_scolaire` is not there yet, so a catalogue definition built on it is passed
            // over and the table's own `annee_libelle` stands.
            const Champ* source = r.champ(a.source.toStdString());
            const bool reference = a.origine == ressources::Affichage::Origine::reference;
            // The source must exist and have the kind the origin calls for: a single reference for
            // a value read from another row, a choice for a label. A list, of references or of
            // codes, fits neither case, and the table's definition is then left alone.
            if (!source || (reference ? source->genre != Genre::ref : source->genre != Genre::choix))
                continue;
            // Follows the convention of the table: the third text names the field of the
            // referenced row, and stays empty for the label of a choice.
            const Affichage voulu{a.cle.toStdString(), a.source.toStdString(),
                                  reference ? a.champ.toStdString() : std::string()};
            // Compared by key alone, so a definition with another source or another field still
            // counts as the same display value and is replaced rather than doubled.
            const auto meme = std::find_if(r.affichages.begin(), r.affichages.end(),
                                           [&](const Affichage& x) { return x.cle == voulu.cle; });
            // A key the table lacks is appended; an existing one is overwritten where it stands,
            // which keeps its place in the list. `source` stays valid through both, since it
            // points into `champs` and not into `affichages`.
            if (meme == r.affichages.end())
                r.affichages.push_back(voulu);
            else
                *meme = voulu;
        }
    }
    return ressources;
}

} // namespace

// Gives the one schema built from the table. The returned reference is valid until the program
// ends, so callers may keep it, along with the resources and fields found through it.
const Schema& Schema::demo() {
    // Built on the first call, and by one thread if several arrive together, as the language
    // guarantees for a local static. The table reads the choice lists declared at the top of the
    // file, so calling this while another file's globals are being initialised could find those
    // lists not yet built.
    static const Schema s(selon_le_catalogue(table()));
    return s;
}

// Finds a resource by its exact name, case included, and gives null for an unknown one. A name
// that comes from a request has to be tested, as the routes do before answering 404.
const Ressource* Schema::trouver(std::string_view nom) const {
    const auto it = par_nom_.find(nom);
    return it == par_nom_.end() ? nullptr : it->second;
}

// Lists the fields that refer to the resource `nom`, as a writer needs to know before a row is
// removed or renumbered. For "budgets" the table gives one link, the `budget` field of
// `budgets-categorie`.
const std::vector<Lien>& Schema::liens_vers(std::string_view nom) const {
    // A reference has to point to something that outlives the call, so the resources nobody refers
    // to, and unknown names, share this one empty list. The two cases look the same to the caller.
    static const std::vector<Lien> aucun;
    // `find` rather than the index operator, which would add an entry for each unknown name and is
    // not available on a constant map.
    const auto it = liens_.find(nom);
    return it == liens_.end() ? aucun : it->second;
}

namespace schema {

// Gives the label of a code, as "Orange Money" for `orange_money` in the payment modes. The search
// goes through the list in order, which is enough for lists this short.
std::string libelle(const Choix& choix, std::string_view code) {
    for (const auto& [c, l] : choix)
        if (c == code)
            return l;
    // An unknown code gives an empty text and no error, so a caller that must tell a bad code from
    // a blank label has to check the code itself.
    return {};
}

// Opens to other files the list that is otherwise private to this one, so that they label payment
// modes with the same codes as `encaissements`, `ventes` and the other resources that use it. No
// copy is made, and the reference lasts as long as the program.
const Choix& modes_de_paiement() {
    return MODES_PAIEMENT;
}

} // namespace schema

} // namespace instance
