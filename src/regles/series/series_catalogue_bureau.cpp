// The catalogue's money, pupil and enrolment series under the names its chart entries give them.
#include "regles/series/series_interne.h"

namespace series::interne {

// Builds the list that links each chart name to the function computing its series, in the order of
// the table. Every function shares one signature, so callers can run any of them the same way,
// even those that ignore some of the arguments.
std::vector<std::pair<QString, FonctionSerie>> series_du_bureau() {
    using Serie_ = Donnees (*)(const Lignes&, const Autres&, bool, std::optional<QDate>);
    // Adding a series takes one line here and a function with exactly this signature. Names are
    // read as Latin-1 below, so they should stay plain ASCII.
    const std::pair<const char*, Serie_> table[] = {
        {"encaissements_par_mois_et_mode", &encaissements_par_mois_et_mode},
        {"recouvrement_de_l_annee", &recouvrement_de_l_annee},
        {"encaissements_par_classe", &encaissements_par_classe},
        {"pieces_solde_cumule", &pieces_solde_cumule},
        {"pieces_depenses_par_categorie", &pieces_depenses_par_categorie},
        {"budgets_par_annee", &budgets_par_annee},
        {"budgets_par_categorie", &budgets_par_categorie},
        {"budgets_consomme", &budgets_consomme},
        {"paie_par_mois", &paie_par_mois},
        {"ventes_par_mois", &ventes_par_mois},
        {"ventes_par_produit", &ventes_par_produit},
        {"eleves_par_niveau_et_sexe", &eleves_par_niveau_et_sexe},
        {"eleves_par_classe", &eleves_par_classe},
        {"inscriptions_par_classe_et_type", &inscriptions_par_classe_et_type},
        {"inscriptions_reste_par_classe", &inscriptions_reste_par_classe},
        {"classes_remplissage", &classes_remplissage},
    };
    std::vector<std::pair<QString, FonctionSerie>> series;
    // The function pointer is captured by value because the table disappears on return. The
    // wrapper's optional is always filled, even when the series itself is empty.
    for (const auto& [nom, serie] : table)
        series.emplace_back(QString::fromLatin1(nom),
                            [serie](const Lignes& lignes, const Autres& autres, bool tout,
                                    std::optional<QDate> aujourdhui) -> std::optional<Donnees> {
                                return serie(lignes, autres, tout, aujourdhui);
                            });
    return series;
}

}  // namespace series::interne
