#include "donnees/arrieres.h"

#include "donnees/bureau.h"
#include "donnees/lignes.h"

namespace instance::arrieres {

std::vector<Arriere> de_l_eleve(Services& s, const std::string& eleve) {
    std::vector<Arriere> siens;
    for (Json& i : s.lignes.du_pupille("inscriptions", eleve)) {
        if (bureau::champ(i, "eleve") != eleve || bureau::texte(i, "statut") != "validee") continue;
        const auto an = s.lignes.lire("annees-scolaires", bureau::champ(i, "annee_scolaire"));
        if (!an || valeurs::champ(*an, "cloturee") != true) continue;
        Arriere a;
        a.du = bureau::du_de_l_inscription(s, i);
        for (const Json& v : s.lignes.referencants("encaissements", "inscription", false, bureau::champ(i, "id")))
            if (bureau::texte(v, "statut") == "paye") a.paye += bureau::entier(v, "montant");
        if (a.reste() == 0 && a.credit() == 0) continue;
        a.inscription = std::move(i);
        a.annee = *an;
        siens.push_back(std::move(a));
    }
    std::stable_sort(siens.begin(), siens.end(), [](const Arriere& x, const Arriere& y) {
        return bureau::texte(x.annee, "date_debut") < bureau::texte(y.annee, "date_debut");
    });
    return siens;
}

std::optional<Json> versement_a_rendre(Services& s, const Arriere& a) {
    if (a.credit() == 0) return std::nullopt;
    std::optional<Json> choisi;
    for (Json& v : s.lignes.referencants("encaissements", "inscription", false, bureau::champ(a.inscription, "id"))) {
        if (bureau::texte(v, "statut") != "paye" || bureau::entier(v, "montant") > a.credit()) continue;
        if (choisi && bureau::texte(v, "date_paiement") < bureau::texte(*choisi, "date_paiement")) continue;
        choisi = std::move(v);
    }
    return choisi;
}

std::vector<Json> annees_closes(Services& s, const std::vector<std::string>& ecoles) {
    std::vector<Json> closes;
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (valeurs::champ(a, "cloturee") == true && bureau::parmi(ecoles, bureau::champ(a, "ecole")))
            closes.push_back(std::move(a));
    std::stable_sort(closes.begin(), closes.end(), [](const Json& x, const Json& y) {
        return bureau::texte(x, "date_debut") < bureau::texte(y, "date_debut");
    });
    return closes;
}

std::string libelle_des_arrieres(const Json& annee) { return "Arriérés " + bureau::texte(annee, "libelle"); }

std::string libelle_de_l_avoir(const Json& annee) { return "Avoir (trop-perçu) " + bureau::texte(annee, "libelle"); }

}  // namespace instance::arrieres
