// The overview charts above the tables: for each resource that has one, its charts in display
// order, each naming the chart series that counts it.
#include "catalogue/ressources.h"

namespace ressources::tables {

namespace {

// One chart: its form, its title, the series that counts it and the columns a click filters;
// `serie` the column a click on a stacked series filters in addition, `mode` the grouping of
// the table it shows in.
Graphe g(QString genre, QString titre, QString fonction, QStringList filtre = {}, QString serie = {},
         QString mode = {}) {
    // The parameter names shift on the way in: `fonction` fills the field `serie`, and the
    // parameter `serie` fills `filtre_serie`. Most arguments are plain texts, so two swapped ones
    // still compile. The designated initializers have to follow the order in which Graphe declares
    // its fields. The parameters are taken by value and moved, so the literals of the table below
    // are converted once and not copied again.
    return {.genre = std::move(genre),
            .titre = std::move(titre),
            .serie = std::move(fonction),
            .filtre = std::move(filtre),
            .filtre_serie = std::move(serie),
            .mode = std::move(mode)};
}

}  // namespace

// Builds the whole table anew at each call, as a list of pairs so that the written order is kept.
// A series name does not identify a chart: "budgets_consomme" serves both "budgets" and
// "budgets-categorie", and "notes_distribution" appears twice under "notes", filtering `moyenne`
// in mode "eleve" and `valeur` in mode "detail". Renaming a series therefore means changing each
// entry that uses it.
QList<std::pair<QString, QList<Graphe>>> graphes() {
    // Arguments are positional, so a chart with a mode but no series column passes `{}` in
    // between, as "absences_par_statut" does to reach "detail". In
    // "encaissements_par_mois_et_mode" a click filters `date_paiement`, and `mode_libelle` in
    // addition; "absences_par_classe_eleves" is stacked too but filters `classe_nom` alone.
    // "paie_par_mois" needs two columns, `annee` and `mois`, to name one month. Only "absences"
    // and "notes" set a mode.
    return {
        {"encaissements",
         {g("empile", "Par mois et par mode", "encaissements_par_mois_et_mode", {"date_paiement"}, "mode_libelle"),
          g("groupees", "Recouvrement de l'année", "recouvrement_de_l_annee", {"numero_recu"}),
          g("repartition", "Par classe", "encaissements_par_classe", {"classe_nom"})}},
        {"pieces-comptables",
         {g("groupees", "Recettes, dépenses et solde cumulé", "pieces_solde_cumule", {"date"}, "type_libelle"),
          g("disque", "Dépenses par catégorie", "pieces_depenses_par_categorie", {"categorie_nom"})}},
        {"budgets",
         {g("groupees", "Prévu et consommé, par année", "budgets_par_annee", {"annee_libelle"}),
          g("disque", "Consommé et reste", "budgets_consomme")}},
        {"budgets-categorie",
         {g("groupees_couche", "Prévu et réalisé, par catégorie", "budgets_par_categorie", {"categorie_nom"}),
          g("disque", "Consommé et reste", "budgets_consomme")}},
        {"fiches-paie", {g("groupees", "Masse salariale par mois", "paie_par_mois", {"annee", "mois"})}},
        {"ventes",
         {g("barres", "Par mois", "ventes_par_mois", {"date_vente"}),
          g("repartition", "Par produit", "ventes_par_produit", {"produit_nom"})}},
        {"eleves",
         {g("empile_couche", "Par niveau et par sexe", "eleves_par_niveau_et_sexe", {"classe_nom"}, "sexe_libelle"),
          g("repartition", "Par classe", "eleves_par_classe", {"classe_nom"})}},
        {"inscriptions",
         {g("empile_couche", "Nouveaux et réinscrits, par classe", "inscriptions_par_classe_et_type", {"classe_nom"},
            "type_libelle"),
          g("repartition", "Reste à payer, par classe", "inscriptions_reste_par_classe", {"classe_nom"})}},
        {"classes", {g("groupees_couche", "Remplissage : effectif et capacité", "classes_remplissage", {"nom"})}},
        {"absences",
         {g("empile", "Quatorze derniers jours", "absences_par_jour", {"date"}, "type_libelle", "detail"),
          g("repartition", "Heures manquées, par classe", "absences_heures_par_classe", {"classe_nom"}, {}, "detail"),
          g("disque", "Par statut", "absences_par_statut", {"statut_libelle"}, {}, "detail"),
          g("empile_couche", "Absences et retards, par classe", "absences_par_classe_eleves", {"classe_nom"}, {},
            "eleve"),
          g("repartition", "Heures manquées, par classe", "absences_heures_par_classe", {"classe_nom"}, {}, "eleve")}},
        {"justificatifs-absence",
         {g("empile", "Par semaine et par statut", "justificatifs_par_semaine", {"date_absence"}, "statut_libelle"),
          g("disque", "Par statut", "justificatifs_par_statut", {"statut_libelle"})}},
        {"notes",
         {g("histogramme", "Moyennes sur 20", "notes_distribution", {"moyenne"}, {}, "eleve"),
          g("repartition", "Moyenne par classe", "notes_moyenne_par_classe", {"classe_nom"}, {}, "eleve"),
          g("histogramme", "Notes ramenées sur 20", "notes_distribution", {"valeur"}, {}, "detail")}},
        {"bulletins",
         {g("repartition", "Moyenne par classe", "bulletins_moyenne_par_classe", {"classe_nom"}),
          g("repartition", "Taux de réussite (≥ 10)", "bulletins_reussite", {"classe_nom"})}},
        {"evaluations",
         {g("barres", "Par mois", "evaluations_par_mois", {"date"}),
          g("repartition", "Par matière", "evaluations_par_matiere", {"matiere_nom"})}},
        {"seances",
         {g("empile", "Par semaine et par statut", "seances_par_semaine", {"date"}, "statut_display"),
          g("groupees", "Heures prévues et faites", "seances_prevues_faites", {"date"}),
          g("repartition", "Heures faites, par enseignant", "seances_heures_par_enseignant", {"enseignant_nom"})}},
    };
}

// Both names are also keys of graphes(). The two lists are kept by hand, so a resource renamed in
// one has to be renamed in the other.
QSet<QString> graphes_replies() { return {"classes", "evaluations"}; }

}  // namespace ressources::tables
