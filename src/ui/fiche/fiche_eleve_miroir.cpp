// The pupil's record rebuilt from the mirror, and the three writers of a record's values.
#include "ui/fiche/fiche_eleve.h"

#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/tableau.h"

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
    const Json* courante = nullptr;
    for (const Json& i : inscriptions)
        if (valeurs::champ(i, "statut") == "validee") {
            courante = &i;
            break;
        }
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

    return Json{{"eleve", std::move(eleve)},
                {"tuteur", std::move(tuteur)},
                {"inscription", std::move(inscription)},
                {"echeancier", nullptr},
                {"reste_a_payer", nullptr},
                {"resultats", nullptr},
                {"periodes", Json::array()},
                {"absences", Json{{"heures", nullptr}, {"lignes", liste(absences, MAX_LIGNES)}}},
                {"scolarite", Json{{"inscriptions", liste(inscriptions, inscriptions.size())},
                                   {"versements", liste(versements, MAX_LIGNES)}}}};
}

}  // namespace fiche
