// The pupil's record rebuilt from the mirror, and the three writers of a record's values.
#include "ui/fiche/fiche_eleve.h"

#include "regles/sejour.h"
#include "regles/series/series.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/tableau.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

namespace fiche {

namespace {

// The text of a key of a row, "" when missing, null or empty.
Json texte_de_la_cle(const Json& ligne, std::string_view cle) {
    const Json& v = valeurs::champ(ligne, cle);
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return Json("");
    return v;
}

Json liste(const std::vector<Json>& lignes, std::size_t plafond) {
    Json l = Json::array();
    for (std::size_t i = 0; i < lignes.size() && i < plafond; ++i) l.push_back(lignes[i]);
    return l;
}

// What his family owes, as the copy holds it: every validated enrolment of his in an open year,
// in every school of the group; what is left and the credit add up enrolment by
// enrolment (a school's credit pays no other school's debt), and each line of the schedule names
// its school when he has been in more than one or it is not the school his row is in. The copy
// knows no due day: a line not settled has no limit and, its month begun, no state. Null when
// the copy holds no such enrolment of his.
struct Argent {
    Json echeancier = nullptr, reste = nullptr, credit = nullptr;
};
Argent argent_du_miroir(miroir::Miroir& miroir, const std::vector<Json>& inscriptions,
                        const std::vector<Json>& versements, const Json& eleve) {
    std::vector<std::pair<const Json*, Json>> dues;  // each enrolment with its year
    for (auto it = inscriptions.rbegin(); it != inscriptions.rend(); ++it) {
        if (valeurs::champ(*it, "statut") != "validee") continue;
        const QString annee = valeurs::texte_ou_vide(valeurs::champ(*it, "annee_scolaire"));
        const std::optional<Json> an =
            annee.isEmpty() ? std::nullopt : miroir.lire(QStringLiteral("annees-scolaires"), annee);
        if (an && valeurs::champ(*an, "est_active") == true) dues.emplace_back(&*it, *an);
    }
    Argent a;
    if (dues.empty()) return a;
    std::set<QString> ecoles;
    for (const auto& [i, an] : dues) ecoles.insert(valeurs::texte_ou_vide(valeurs::champ(*i, "ecole")));
    const QString la_sienne = valeurs::texte_ou_vide(valeurs::champ(eleve, "ecole"));
    const QDate jour = jour_de_l_ecole::aujourdhui();
    Json lignes = Json::array();
    long long reste = 0, credit = 0;
    for (const auto& [i, an] : dues) {
        const QString id = valeurs::texte_ou_vide(valeurs::champ(*i, "id"));
        const QString ecole = valeurs::texte_ou_vide(valeurs::champ(*i, "ecole"));
        const std::vector<series::MoisFacture> mois = series::mois_de_scolarite(an);
        reste += series::reste_de_l_inscription(*i, mois);
        credit += series::credit_de_l_inscription(*i, mois);
        QString nom_ecole;
        if (ecoles.size() > 1 || ecole != la_sienne) {
            const std::optional<Json> e = ecole.isEmpty() ? std::nullopt : miroir.lire(QStringLiteral("ecoles"), ecole);
            nom_ecole = e ? valeurs::texte_ou_vide(valeurs::champ(*e, "nom")) : QString();
        }
        series::Lignes siens;
        for (const Json& v : versements)
            if (valeurs::texte_ou_vide(valeurs::champ(v, "inscription")) == id) siens.push_back(v);
        const std::vector<series::Echeance> echeances = series::recouvrement_par_mois({*i}, siens, an, jour);
        const sejour::Sejour sien = sejour::depuis(*i);
        for (std::size_t k = 0; k < echeances.size(); ++k) {
            const series::Echeance& e = echeances[k];
            QString libelle = QStringLiteral("Frais d'inscription");
            if (k == 0) {
                if (e.attendu <= 0) continue;
            } else {
                // A month outside his stay is not on his schedule.
                const auto [m, annee] = mois[k - 1];
                if (!sejour::doit_le_mois(sien, m, annee)) continue;
                libelle = QStringLiteral("Mensualité ") + e.libelle;
            }
            if (!nom_ecole.isEmpty()) libelle += QStringLiteral(" \u00B7 ") + nom_ecole;
            const bool soldee = e.encaisse >= e.attendu, partielle = !soldee && e.encaisse > 0;
            const bool a_venir = !soldee && !partielle && k > 0 && !e.echu;
            lignes.push_back(Json{{"libelle", json::utf8(libelle)},
                                  {"date_limite", nullptr},
                                  {"montant_du", static_cast<long long>(e.attendu)},
                                  {"montant_verse", static_cast<long long>(e.encaisse)},
                                  {"statut", soldee      ? "Soldée"
                                             : partielle ? "Partielle"
                                             : a_venir   ? "À venir"
                                                         : ""},
                                  {"ton", soldee      ? "mint"
                                          : partielle ? "amber"
                                          : a_venir   ? "violet"
                                                      : ""},
                                  {"inscription", json::utf8(id)},
                                  {"ecole", json::utf8(ecole)},
                                  {"ecole_nom", json::utf8(nom_ecole)}});
        }
    }
    a.echeancier = std::move(lignes);
    a.reste = reste;
    a.credit = credit;
    return a;
}

}  // namespace

QString _texte(const Json& valeur) {
    if (valeur.is_null()) return QString();
    return valeurs::texte(valeur);
}

QString _montant(const Json& valeur) {
    const Json nombre = valeurs::vide(valeur) ? Json(0) : valeur;
    return tableau::nombre_lisible(nombre) + QLatin1Char(' ') + monnaie::symbole();
}

QString _ou_tiret(const Json& valeur) {
    const QString t = valeurs::sans_blancs(_texte(valeur));
    return t.isEmpty() ? QStringLiteral("\u2014") : t;
}

Json depuis_le_miroir(miroir::Miroir* miroir, const Json& ligne) {
    const QString identifiant = valeurs::texte_ou_vide(valeurs::champ(ligne, "id"));
    const Json cle_eleve = miroir::meme_texte(json::utf8(identifiant));

    std::vector<Json> inscriptions;
    if (miroir) inscriptions = miroir->lister(QStringLiteral("inscriptions"), QString(), Json{{"eleve", cle_eleve}});
    // The enrolment the record stands on, as the server's record chooses it: his latest validated
    // one of an open year in the school his row is in (not one he left for another school), else
    // his latest validated one of an open year, else his latest validated one.
    std::stable_sort(inscriptions.begin(), inscriptions.end(), [](const Json& a, const Json& b) {
        return valeurs::texte_ou_vide(valeurs::champ(a, "date_inscription")) >
               valeurs::texte_ou_vide(valeurs::champ(b, "date_inscription"));
    });
    const auto ouverte = [miroir](const Json& i) {
        const QString annee = valeurs::texte_ou_vide(valeurs::champ(i, "annee_scolaire"));
        const std::optional<Json> an =
            annee.isEmpty() || !miroir ? std::nullopt : miroir->lire(QStringLiteral("annees-scolaires"), annee);
        return an && valeurs::champ(*an, "est_active") == true && valeurs::champ(*an, "cloturee") != true;
    };
    const QString sa_propre = valeurs::texte_ou_vide(valeurs::champ(ligne, "ecole"));
    const Json* courante = nullptr;
    for (const Json& i : inscriptions)
        if (!courante && valeurs::champ(i, "statut") == "validee" && ouverte(i) &&
            valeurs::texte_ou_vide(valeurs::champ(i, "ecole")) == sa_propre &&
            !valeurs::champ(i, "transfert_vers").is_object())
            courante = &i;
    for (const Json& i : inscriptions)
        if (!courante && valeurs::champ(i, "statut") == "validee" && ouverte(i)) courante = &i;
    for (const Json& i : inscriptions)
        if (!courante && valeurs::champ(i, "statut") == "validee") courante = &i;
    if (!courante && !inscriptions.empty()) courante = &inscriptions.front();

    std::vector<Json> versements;
    if (miroir)
        for (const Json& i : inscriptions) {
            const Json cle = miroir::meme_texte(json::utf8(valeurs::texte_ou_vide(valeurs::champ(i, "id"))));
            for (Json& v : miroir->lister(QStringLiteral("encaissements"), QString(), Json{{"inscription", cle}}))
                if (valeurs::champ(v, "statut") != "annule") versements.push_back(std::move(v));
        }

    std::vector<Json> absences;
    if (miroir)
        absences =
            miroir->lister(QStringLiteral("absences"), QString(), Json{{"eleve", cle_eleve}}, QStringLiteral("-date"));

    Json eleve = ligne.is_object() ? ligne : Json::object();
    eleve["classe_nom"] = texte_de_la_cle(ligne, "classe_nom");
    eleve["statut_libelle"] = "";
    eleve["ton"] = "";

    Json tuteur = nullptr;
    if (!valeurs::texte_ou_vide(valeurs::champ(ligne, "tuteur_nom")).isEmpty())
        tuteur = Json{{"nom_complet", texte_de_la_cle(ligne, "tuteur_nom")},
                      {"lien_libelle", texte_de_la_cle(ligne, "tuteur_lien_libelle")},
                      {"telephone", texte_de_la_cle(ligne, "tuteur_telephone")},
                      {"quartier", texte_de_la_cle(ligne, "tuteur_quartier")},
                      {"profession", ""}};

    Json inscription = nullptr;
    if (courante)
        inscription = Json{{"classe_nom", texte_de_la_cle(*courante, "classe_nom")},
                           {"annee_libelle", texte_de_la_cle(*courante, "annee_libelle")},
                           {"statut_libelle", texte_de_la_cle(*courante, "statut_libelle")},
                           {"date_inscription", valeurs::champ(*courante, "date_inscription")},
                           {"id", valeurs::champ(*courante, "id")}};

    Argent argent;
    if (miroir) argent = argent_du_miroir(*miroir, inscriptions, versements, eleve);

    return Json{{"eleve", std::move(eleve)},
                {"tuteur", std::move(tuteur)},
                {"inscription", std::move(inscription)},
                {"echeancier", std::move(argent.echeancier)},
                {"reste_a_payer", std::move(argent.reste)},
                {"credit", std::move(argent.credit)},
                {"resultats", nullptr},
                {"periodes", Json::array()},
                {"absences", Json{{"heures", nullptr}, {"lignes", liste(absences, MAX_LIGNES)}}},
                {"scolarite", Json{{"inscriptions", liste(inscriptions, inscriptions.size())},
                                   {"versements", liste(versements, MAX_LIGNES)}}}};
}

}  // namespace fiche
