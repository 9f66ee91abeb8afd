// CTest label: l_annee_close_est_close
// A closed school year is a wall. Every resource of the schema says how its row finds its year and
// every write road of the instance says where it meets the wall: a road or a resource missing from
// those tables fails here. Then, on the school set up unlike the demo, its year of January to
// December closed: every generic write and every row action on a row of it is refused with the
// year's sentence and changes nothing; its own row no longer changes; no year of a school overlaps
// another of the same school; the history import's new archive enrolment still passes, a change of
// an enrolment carrying a result does not.
#include "catalogue/ressources.h"
#include "donnees/cloture.h"
#include "donnees/schema.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/ecole_autre.h"
#include "soutien/essai_sur_instance.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using soutien::EcoleAutre;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// The address of a row action (« /ressources/x/{id}/y/ ») for the row `id`.
QString adresse_de(const QString& motif, const QString& id) {
    QString a = motif;
    a.replace(QStringLiteral("{id}"), id);
    return a.startsWith(QStringLiteral("/api/v1")) ? a.mid(7) : a;
}

// The catalogue's actions that are not plain writes of a row: « METHOD /motif/ » -> resource.
std::map<std::string, std::vector<const ressources::Action*>>
actions_du_catalogue(std::map<std::string, std::string>& de) {
    std::map<std::string, std::vector<const ressources::Action*>> par_ressource;
    for (const ressources::Ressource& r : ressources::CATALOGUE())
        for (const ressources::Action& a : r.actions) {
            std::string url = a.url.toStdString();
            if (url.rfind("/api/v1", 0) == 0) url = url.substr(7);
            de[a.methode.toUpper().toStdString() + " " + url] = r.nom.toStdString();
            par_ressource[r.nom.toStdString()].push_back(&a);
        }
    return par_ressource;
}

class AnneeClose : public soutien::EssaiSurInstance<AnneeClose> {
protected:
    static void SetUpTestSuite() {
        instance_ = new InstanceDemo;
        e_ = &soutien::creer_ecole_autre(*instance_);
    }
    // The rows of a resource in the shared school (and of no school), every page.
    std::vector<Json> de_l_ecole(const QString& ressource) { return lignes_de_l_ecole(ressource, e_->ecole); }
    Json ligne(const std::string& ressource, const QString& id) {
        return appeler(QStringLiteral("GET"), QStringLiteral("/ressources/%1/%2/").arg(q(ressource), id)).json;
    }
    // Closes the shared school's year (once), having first given it a voucher of June.
    const Json& annee_close() {
        if (!close_.is_null()) return close_;
        const auto piece = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/pieces-comptables/"),
                                   Json{{"ecole", e_->ecole.toStdString()},
                                        {"annee_scolaire", e_->annee.toStdString()},
                                        {"date", "2026-06-20"},
                                        {"type_piece", "depense"},
                                        {"libelle", "Craies et cahiers"},
                                        {"montant", 12000},
                                        {"mode_paiement", "especes"}});
        EXPECT_EQ(piece.statut, 201) << piece.corps.toStdString();
        // Rows of more kinds in the year: a payment, an absence, a budget, an assignment.
        const QString paye = e_->eleves.at(e_->classe_frais).front();
        const QString absent = e_->eleves.at(e_->classe_100).front();
        const std::vector<std::pair<QString, Json>> lignes_de_l_annee = {
            {QStringLiteral("encaissements"), Json{{"inscription", e_->inscriptions.at(paye).toStdString()},
                                                   {"type_paiement", "inscription"},
                                                   {"montant", EcoleAutre::FRAIS_INSCRIPTION},
                                                   {"annee", 2026},
                                                   {"mode_paiement", "especes"},
                                                   {"date_paiement", "2026-02-03"}}},
            {QStringLiteral("absences"),
             Json{{"classe", e_->classe_100.toStdString()}, {"eleve", absent.toStdString()}, {"date", "2026-03-10"}}},
            {QStringLiteral("budgets"), Json{{"annee_scolaire", e_->annee.toStdString()}, {"budget_prevu", 500000}}},
            {QStringLiteral("affectations-enseignant"),
             Json{{"enseignant", e_->enseignant.toStdString()}, {"classe", e_->classe_frais.toStdString()}}},
        };
        for (const auto& [nom, corps] : lignes_de_l_annee) {
            const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/%1/").arg(nom), corps);
            EXPECT_EQ(r.statut, 201) << nom.toStdString() << " " << r.corps.toStdString();
        }
        // A pupil come without his enrolment of the year, whose past the import will write.
        const auto venu = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                                  Json{{"nom", "Archive"},
                                       {"prenom", "Awa"},
                                       {"sexe", "F"},
                                       {"date_naissance", "2014-09-30"},
                                       {"ecole", e_->ecole.toStdString()},
                                       {"classe", e_->classe_frais.toStdString()}});
        EXPECT_EQ(venu.statut, 201) << venu.corps.toStdString();
        venu_ = t(venu.json, "id");
        for (const Json& i : de_l_ecole(QStringLiteral("inscriptions")))
            if (t(i, "eleve") == venu_) {
                const auto sans =
                    appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/inscriptions/%1/").arg(t(i, "id")));
                EXPECT_EQ(sans.statut, 204) << sans.corps.toStdString();
            }
        const auto r =
            appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(e_->annee),
                    Json::object());
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        close_ = ligne("annees-scolaires", e_->annee);
        EXPECT_EQ(valeurs::champ(close_, "cloturee"), true);
        return close_;
    }
    static inline const EcoleAutre* e_ = nullptr;
    static inline Json close_;
    static inline QString venu_;
};

// Every resource of the schema is in the wall's table, and every write road of the instance too
// (the catalogue's actions meet it in their one wrapper).
TEST_F(AnneeClose, aucune_route_ni_ressource_ne_manque_a_la_table) {
    std::set<std::string> du_schema;
    for (const instance::Ressource* r : instance::Schema::demo().ordre()) {
        du_schema.insert(r->nom);
        EXPECT_TRUE(instance::cloture::chemins().count(r->nom)) << "ressource sans chemin vers son année : " << r->nom;
    }
    for (const auto& [nom, chemin] : instance::cloture::chemins()) {
        EXPECT_TRUE(du_schema.count(nom)) << "chemin d'une ressource inconnue : " << nom;
        if (chemin.hors_annee) continue;
        const instance::Ressource* r = instance::Schema::demo().trouver(nom);
        if (!r) continue;
        EXPECT_TRUE(chemin.propre || !chemin.par.empty() || !chemin.dates.empty() || chemin.mois) << nom;
        for (const std::string& k : chemin.par) {
            const instance::Champ* c = r->champ(k);
            EXPECT_TRUE(c && !c->cible.empty()) << nom << "." << k << " ne nomme aucune ligne";
        }
        for (const std::string& k : chemin.dates) EXPECT_TRUE(r->champ(k)) << nom << "." << k;
        if (chemin.propre) {
            EXPECT_TRUE(r->proprietes.par_annee) << nom;
        }
    }

    std::map<std::string, std::string> actions;
    actions_du_catalogue(actions);
    int ecritures = 0;
    for (const std::string& texte : instance_->routes()) {
        if (texte.rfind("GET ", 0) == 0) continue;
        ++ecritures;
        EXPECT_TRUE(instance::cloture::routes().count(texte) || actions.count(texte))
            << "route d'écriture absente de la table de la clôture : " << texte;
    }
    EXPECT_GT(ecritures, 20);
}

// On the closed year every generic write of each of its rows and every row action on it is
// refused with the year's sentence, and no row changes.
TEST_F(AnneeClose, chaque_ecriture_d_une_annee_close_est_refusee) {
    const Json& an = annee_close();
    const QString debut = QStringLiteral("L'année scolaire ") + t(an, "libelle") + QStringLiteral(" est close : ");
    std::map<std::string, std::string> de;
    const auto actions = actions_du_catalogue(de);

    // The year's rows, resource by resource, found by their own roads to the year as the test
    // reads them: the year field, else the class, enrolment, evaluation or term they name.
    std::set<QString> classes, inscriptions, evaluations, periodes, eleves;
    for (const Json& c : de_l_ecole(QStringLiteral("classes")))
        if (t(c, "annee_scolaire") == e_->annee) classes.insert(t(c, "id"));
    ASSERT_FALSE(classes.empty());
    std::map<std::string, std::vector<Json>> rangees;
    for (const auto& [nom, chemin] : instance::cloture::chemins()) {
        if (chemin.hors_annee) continue;
        for (const Json& l : de_l_ecole(q(nom))) {
            const bool de_l_annee = t(l, "annee_scolaire") == e_->annee || classes.count(t(l, "classe")) ||
                                    inscriptions.count(t(l, "inscription")) || evaluations.count(t(l, "evaluation"));
            if (!de_l_annee) continue;
            rangees[nom].push_back(l);
        }
        if (nom == "inscriptions")
            for (const Json& l : rangees[nom]) inscriptions.insert(t(l, "id"));
    }
    for (const Json& l : rangees["evaluations"]) evaluations.insert(t(l, "id"));
    for (const Json& l : de_l_ecole(QStringLiteral("notes")))
        if (evaluations.count(t(l, "evaluation")) && t(l, "annee_scolaire") != e_->annee) rangees["notes"].push_back(l);
    for (auto it = rangees.begin(); it != rangees.end();) it = it->second.empty() ? rangees.erase(it) : std::next(it);
    for (const char* nom : {"classes", "inscriptions", "periodes", "evaluations", "notes", "eleves",
                            "pieces-comptables", "encaissements", "absences", "budgets", "affectations-enseignant"})
        EXPECT_FALSE(rangees[nom].empty()) << nom;

    int refus = 0;
    const auto refusee = [&](const QString& geste, const InstanceDemo::Reponse& r, const QString& phrase = {}) {
        SCOPED_TRACE(geste.toStdString());
        ++refus;
        EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
        // A journal entry keeps the sentence of its exercise.
        const QString exercice = QStringLiteral("L'exercice ") + t(an, "libelle") + QStringLiteral(" est clos : ");
        const QString detail = t(r.json, "detail");
        EXPECT_TRUE(detail.startsWith(phrase.isEmpty() ? debut : phrase) ||
                    (phrase.isEmpty() && detail.startsWith(exercice)))
            << r.corps.toStdString();
    };
    for (const auto& [nom, lignes] : rangees) {
        const instance::Ressource* r = instance::Schema::demo().trouver(nom);
        ASSERT_TRUE(r) << nom;
        const Json& l = lignes.front();
        const QString id = t(l, "id");
        const QString chemin = QStringLiteral("/ressources/%1/%2/").arg(q(nom), id);
        const auto& cles = instance::cloture::chemins().at(nom).cles;
        // A change: of the keys that tie it to its year when it has such keys, else of nothing.
        Json corps = Json::object();
        for (const std::string& k : cles) corps[k] = valeurs::champ(l, k.c_str());
        if (r->modifie()) refusee(q(nom) + " modifier", appeler(QStringLiteral("PATCH"), chemin, corps));
        // A pupil's row is of his class's year for his class and his departure only.
        if (!cles.empty()) continue;
        if (r->supprime()) refusee(q(nom) + " supprimer", appeler(QStringLiteral("DELETE"), chemin));
        if (r->cree() && nom != "notes") {
            Json copie = Json::object();
            for (const instance::Champ& c : r->champs)
                if (l.contains(c.cle) && !c.lecture_seule) copie[c.cle] = l[c.cle];
            for (const char* k : {"ecole", "annee_scolaire", "lignes"})
                if (l.contains(k)) copie[k] = l[k];
            copie["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            for (const char* k : {"matricule", "code", "nom", "libelle", "reference"})
                if (copie.contains(k) && copie[k].is_string()) copie[k] = copie[k].get<std::string>() + " bis";
            const auto reponse = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/%1/").arg(q(nom)), copie);
            if (reponse.statut != 400) {
                refusee(q(nom) + " créer", reponse);
            } else {
                ADD_FAILURE() << nom << " : " << reponse.corps.toStdString();
            }
        }
        const auto trouvees = actions.find(nom);
        if (trouvees == actions.end()) continue;
        for (const ressources::Action* a : trouvees->second) {
            if (!a->url.contains(QStringLiteral("{id}/"))) continue;
            const QString motif = a->url;
            if (motif == QStringLiteral("/ressources/%1/{id}/").arg(q(nom))) continue;  // a plain change, above
            refusee(q(nom) + " " + a->libelle, appeler(a->methode.toUpper(), adresse_de(motif, id), Json::object()));
        }
    }
    EXPECT_GT(refus, 30);

    // Nothing changed: every row as it was (its time-stamp and its values).
    for (const auto& [nom, lignes] : rangees) {
        const Json apres = ligne(nom, t(lignes.front(), "id"));
        EXPECT_EQ(apres, lignes.front()) << nom;
    }
    // No row of the resources came to the year either.
    for (const char* nom : {"classes", "inscriptions", "pieces-comptables", "periodes"}) {
        std::size_t n = 0;
        for (const Json& l : de_l_ecole(q(nom)))
            if (t(l, "annee_scolaire") == e_->annee) ++n;
        EXPECT_EQ(n, rangees[nom].size()) << nom;
    }

    // A voucher dated in the closed year is refused whichever year it names; a pupil into one of
    // its classes too, and a pupil of it moved to another class.
    const auto piece = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/pieces-comptables/"),
                               Json{{"ecole", e_->ecole.toStdString()},
                                    {"date", "2026-06-21"},
                                    {"type_piece", "depense"},
                                    {"libelle", "Après la clôture"},
                                    {"montant", 1000},
                                    {"mode_paiement", "especes"}});
    EXPECT_NE(piece.statut, 201) << piece.corps.toStdString();

    // The demo's closed exercise: a voucher dated within it, sent without a year (the open one
    // is taken), is refused by its date; its journal entries take no change nor deletion.
    Json demo_close;
    for (const Json& a : instance_->lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "cloturee") == true && t(a, "ecole") != e_->ecole) demo_close = a;
    ASSERT_TRUE(demo_close.is_object());
    const QString debut_demo =
        QStringLiteral("L'année scolaire ") + t(demo_close, "libelle") + QStringLiteral(" est close : ");
    refusee(QStringLiteral("pièce datée dans l'exercice clos"),
            appeler(QStringLiteral("POST"), QStringLiteral("/ressources/pieces-comptables/"),
                    Json{{"ecole", valeurs::champ(demo_close, "ecole")},
                         {"date", t(demo_close, "date_fin").toStdString()},
                         {"type_piece", "depense"},
                         {"libelle", "Facture de juin"},
                         {"montant", 1000},
                         {"mode_paiement", "especes"}}),
            debut_demo);
    Json entree;
    for (const Json& l : instance_->lignes(QStringLiteral("ecritures")))
        if (t(l, "ecole") == t(demo_close, "ecole") && t(l, "date") >= t(demo_close, "date_debut") &&
            t(l, "date") <= t(demo_close, "date_fin") && entree.is_null())
            entree = l;
    ASSERT_TRUE(entree.is_object()) << "la démo a des écritures de son exercice clos";
    const QString chemin_entree = QStringLiteral("/ressources/ecritures/%1/").arg(t(entree, "id"));
    refusee(QStringLiteral("écriture renommée"),
            appeler(QStringLiteral("PATCH"), chemin_entree, Json{{"libelle", "Renommée après la clôture"}}),
            debut_demo);
    refusee(QStringLiteral("écriture supprimée"), appeler(QStringLiteral("DELETE"), chemin_entree), debut_demo);
    EXPECT_EQ(ligne("ecritures", t(entree, "id")), entree);
    const auto eleve = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                               Json{{"nom", "Tard"},
                                    {"prenom", "Venu"},
                                    {"sexe", "M"},
                                    {"date_naissance", "2015-03-02"},
                                    {"ecole", e_->ecole.toStdString()},
                                    {"classe", e_->classe_frais.toStdString()},
                                    {"annee_scolaire", e_->annee.toStdString()}});
    refusee(QStringLiteral("nouvel élève"), eleve);
    const QString un_eleve = e_->eleves.at(e_->classe_100).front();
    refusee(QStringLiteral("changer de classe"),
            appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/%1/").arg(un_eleve),
                    Json{{"classe", e_->classe_20.toStdString()}}));
    // His other facts still change (his row is not of a year).
    const Json avant = ligne("eleves", un_eleve);
    const auto adresse = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/%1/").arg(un_eleve),
                                 Json{{"adresse", "Quartier Sogoniko"}});
    EXPECT_EQ(adresse.statut, 200) << adresse.corps.toStdString();
    EXPECT_EQ(t(ligne("eleves", un_eleve), "classe"), t(avant, "classe"));
}

// The closed year's own row no longer changes; its closure again changes nothing; no two years
// of a school overlap.
TEST_F(AnneeClose, la_ligne_de_l_annee_close_est_figee) {
    const Json avant = annee_close();
    const QString chemin = QStringLiteral("/ressources/annees-scolaires/%1/").arg(e_->annee);
    const QString debut = QStringLiteral("L'année scolaire ") + t(avant, "libelle") + QStringLiteral(" est close : ");
    for (const Json& corps : {Json{{"cloturee", false}}, Json{{"est_active", true}}, Json{{"date_fin", "2027-07-31"}},
                              Json{{"date_debut", "2025-12-01"}}}) {
        SCOPED_TRACE(json::compact(corps));
        const auto r = appeler(QStringLiteral("PATCH"), chemin, corps);
        EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
        EXPECT_TRUE(t(r.json, "detail").startsWith(debut)) << r.corps.toStdString();
    }
    const auto supprimer = appeler(QStringLiteral("DELETE"), chemin);
    EXPECT_TRUE(supprimer.statut == 409 || supprimer.statut == 405) << supprimer.corps.toStdString();
    const auto encore = appeler(QStringLiteral("POST"), chemin + QStringLiteral("cloturer/"), Json::object());
    EXPECT_EQ(encore.statut, 200) << encore.corps.toStdString();
    EXPECT_EQ(ligne("annees-scolaires", e_->annee), avant);

    // A year of the same school over part of it is refused at its dates; the next one is taken.
    const auto chevauche = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/"),
                                   Json{{"ecole", e_->ecole.toStdString()},
                                        {"libelle", "2026 bis"},
                                        {"date_debut", "2026-09-01"},
                                        {"date_fin", "2027-06-30"}});
    EXPECT_EQ(chevauche.statut, 400) << chevauche.corps.toStdString();
    EXPECT_EQ(
        t(chevauche.json, "detail"),
        QStringLiteral("Cette année scolaire chevauche « 2026 » de la même école (du 01/01/2026 au 31/12/2026)."));
    const auto suivante = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/"),
                                  Json{{"ecole", e_->ecole.toStdString()},
                                       {"libelle", "2027"},
                                       {"date_debut", "2027-01-01"},
                                       {"date_fin", "2027-12-31"}});
    EXPECT_EQ(suivante.statut, 201) << suivante.corps.toStdString();
    // The year transition writes no enrolment into the closed year.
    const auto avant_elle = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/"),
                                    Json{{"ecole", e_->ecole.toStdString()},
                                         {"libelle", "2025"},
                                         {"date_debut", "2025-01-01"},
                                         {"date_fin", "2025-12-31"}});
    ASSERT_EQ(avant_elle.statut, 201) << avant_elle.corps.toStdString();
    const auto passage = appeler(QStringLiteral("POST"), QStringLiteral("/passage-annee/"),
                                 Json{{"ecole", e_->ecole.toStdString()},
                                      {"source", t(avant_elle.json, "id").toStdString()},
                                      {"cible", e_->annee.toStdString()},
                                      {"lignes", Json::array()}});
    EXPECT_EQ(passage.statut, 409) << passage.corps.toStdString();
    EXPECT_TRUE(t(passage.json, "detail").startsWith(debut)) << passage.corps.toStdString();
    // Moved over the closed year, the open one is refused as well.
    const auto recule =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/annees-scolaires/%1/").arg(t(suivante.json, "id")),
                Json{{"date_debut", "2026-12-01"}});
    EXPECT_EQ(recule.statut, 400) << recule.corps.toStdString();
}

// The history import's road: a new archive enrolment of the closed year (class, result, annual
// average, no fee) is written; a change of an existing enrolment carrying a result is refused.
TEST_F(AnneeClose, l_archive_passe_par_sa_propre_route) {
    annee_close();
    const QString eleve = e_->eleves.at(e_->classe_20).front();
    const QString inscription = e_->inscriptions.at(eleve);
    const Json avant = ligne("inscriptions", inscription);
    const auto change =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/%1/").arg(inscription),
                Json{{"classe", e_->classe_100.toStdString()}, {"resultat", "admis"}});
    EXPECT_EQ(change.statut, 409) << change.corps.toStdString();
    const auto moyenne =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/%1/").arg(inscription),
                Json{{"moyenne_annuelle", "19.99"}});
    EXPECT_EQ(moyenne.statut, 409) << moyenne.corps.toStdString();
    EXPECT_EQ(ligne("inscriptions", inscription), avant);

    // The pupil come without his enrolment, archived in the closed year's class by the import's
    // own write.
    const QString venu = venu_;
    ASSERT_FALSE(venu.isEmpty());
    const auto archive = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/inscriptions/"),
                                 Json{{"eleve", venu.toStdString()},
                                      {"classe", e_->classe_100.toStdString()},
                                      {"statut", "validee"},
                                      {"frais_inscription", 0},
                                      {"montant_scolarite", 0},
                                      {"resultat", "admis"},
                                      {"moyenne_annuelle", "12.50"}});
    EXPECT_EQ(archive.statut, 201) << archive.corps.toStdString();
    EXPECT_EQ(t(archive.json, "annee_scolaire"), e_->annee);
    // With a fee it is no archive: refused.
    const auto payante = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/inscriptions/"),
                                 Json{{"eleve", venu.toStdString()},
                                      {"classe", e_->classe_20.toStdString()},
                                      {"statut", "validee"},
                                      {"frais_inscription", 5000},
                                      {"resultat", "admis"}});
    EXPECT_EQ(payante.statut, 409) << payante.corps.toStdString();

    // A pupil new to the school, brought by the history import with that year's result: his row
    // and an archive enrolment that bills nothing. Without a result he is a new pupil: refused.
    Json nouveau{{"prenom", "Afi"},
                 {"nom", "Zinsou"},
                 {"sexe", "F"},
                 {"date_naissance", "2012-05-03"},
                 {"classe", e_->classe_100.toStdString()},
                 {"annee_scolaire", e_->annee.toStdString()},
                 {"ecole", e_->ecole.toStdString()}};
    const auto sans_resultat = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"), nouveau);
    EXPECT_EQ(sans_resultat.statut, 409) << sans_resultat.corps.toStdString();
    nouveau["resultat"] = "admis";
    nouveau["moyenne_annuelle"] = "14.00";
    const auto archive_eleve = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"), nouveau);
    ASSERT_EQ(archive_eleve.statut, 201) << archive_eleve.corps.toStdString();
    const QString afi = t(archive_eleve.json, "id");
    std::vector<Json> siennes;
    for (const Json& i : de_l_ecole(QStringLiteral("inscriptions")))
        if (t(i, "eleve") == afi) siennes.push_back(i);
    ASSERT_EQ(siennes.size(), 1u);
    EXPECT_EQ(t(siennes[0], "annee_scolaire"), e_->annee);
    EXPECT_EQ(t(siennes[0], "statut"), QStringLiteral("validee"));
    EXPECT_EQ(t(siennes[0], "resultat"), QStringLiteral("admis"));
    EXPECT_EQ(valeurs::entier(valeurs::champ(siennes[0], "frais_inscription")).value_or(-1), 0);
    EXPECT_EQ(valeurs::entier(valeurs::champ(siennes[0], "montant_scolarite")).value_or(-1), 0);
}

}  // namespace

namespace {

// What a family still owes on the closed year is received today, booked in the open exercise:
// the one write its records take. Dated another day, or beyond what is owed, it is refused.
TEST_F(AnneeClose, une_dette_de_l_annee_close_se_recoit_aujourd_hui) {
    const Json& an = annee_close();
    const QString debut = QStringLiteral("L'année scolaire ") + t(an, "libelle") + QStringLiteral(" est close : ");
    // The school's open year holding today: another test of the suite may have made it already
    // (no two years of a school overlap), else it is made here; either way the active one.
    const QString aujourd_hui = instance_->horloge().toUTC().date().toString(Qt::ISODate);
    QString ouverte;
    for (const Json& a : de_l_ecole(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "cloturee") != true && t(a, "date_debut") <= aujourd_hui &&
            aujourd_hui <= t(a, "date_fin"))
            ouverte = t(a, "id");
    if (ouverte.isEmpty()) {
        const auto cree = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/"),
                                  Json{{"ecole", e_->ecole.toStdString()},
                                       {"libelle", "2027"},
                                       {"date_debut", "2027-01-01"},
                                       {"date_fin", "2027-12-31"},
                                       {"est_active", true}});
        ASSERT_EQ(cree.statut, 201) << cree.corps.toStdString();
        ouverte = t(cree.json, "id");
    } else {
        const auto active =
            appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/annees-scolaires/%1/").arg(ouverte),
                    Json{{"est_active", true}});
        ASSERT_EQ(active.statut, 200) << active.corps.toStdString();
    }
    const QString eleve = e_->eleves.at(e_->classe_frais).back();
    const QString inscription = e_->inscriptions.at(eleve);
    const Json avant = ligne("inscriptions", inscription);
    const QDate jour = instance_->horloge().toUTC().date();

    // His record still shows what the closed year's enrolment owes, counted here from its rows:
    // its fees and schooling less its discount (he stayed the whole year), less its payments.
    const auto dossier = [&] {
        const auto r = appeler(QStringLiteral("GET"), QStringLiteral("/eleves/%1/").arg(eleve));
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        return r.json;
    };
    ASSERT_LE(t(avant, "date_inscription"), t(an, "date_debut"));
    long long paye = 0;
    for (const Json& v : de_l_ecole(QStringLiteral("encaissements")))
        if (t(v, "inscription") == inscription && t(v, "statut") == QStringLiteral("paye"))
            paye += valeurs::entier_ou(valeurs::champ(v, "montant"), 0);
    const long long du = valeurs::entier_ou(valeurs::champ(avant, "frais_inscription"), 0) +
                         valeurs::entier_ou(valeurs::champ(avant, "montant_scolarite"), 0) -
                         valeurs::entier_ou(valeurs::champ(avant, "remise"), 0);
    ASSERT_GT(du - paye, 1000);
    const Json fiche = dossier();
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(fiche, "reste_a_payer"), -1), du - paye);
    long long du_des_echeances = 0;
    for (const Json& e : valeurs::champ(fiche, "echeancier"))
        du_des_echeances += valeurs::entier_ou(valeurs::champ(e, "montant_du"), 0);
    EXPECT_EQ(du_des_echeances, du);

    const auto versement = [&](const QDate& le, long long montant) {
        return appeler(QStringLiteral("POST"), QStringLiteral("/encaissements/"),
                       Json{{"inscription", inscription.toStdString()},
                            {"type_paiement", "inscription"},
                            {"montant", montant},
                            {"annee", 2026},
                            {"mode_paiement", "especes"},
                            {"date_paiement", le.toString(Qt::ISODate).toStdString()}});
    };
    const auto hier = versement(jour.addDays(-1), 1000);
    EXPECT_EQ(hier.statut, 409) << hier.corps.toStdString();
    EXPECT_EQ(t(hier.json, "detail"), debut + QStringLiteral("ce qui y reste dû se reçoit à la date du jour."));
    const auto trop = versement(jour, 100000000);
    EXPECT_EQ(trop.statut, 409) << trop.corps.toStdString();
    EXPECT_TRUE(t(trop.json, "detail").startsWith(debut + QStringLiteral("il n'y reste dû que ")))
        << trop.corps.toStdString();

    const auto recu = versement(jour, 1000);
    ASSERT_EQ(recu.statut, 201) << recu.corps.toStdString();
    EXPECT_EQ(t(recu.json, "date_paiement"), jour.toString(Qt::ISODate));
    // Booked in the open exercise, on today's date.
    Json entree;
    for (const Json& e : de_l_ecole(QStringLiteral("ecritures")))
        if (t(e, "encaissement") == t(recu.json, "id")) entree = e;
    ASSERT_TRUE(entree.is_object());
    EXPECT_EQ(t(entree, "annee_scolaire"), ouverte);
    EXPECT_EQ(t(entree, "date"), jour.toString(Qt::ISODate));
    // What the enrolment has paid follows; nothing else of it changed.
    Json apres = ligne("inscriptions", inscription);
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(apres, "montant_paye"), 0),
              valeurs::entier_ou(valeurs::champ(avant, "montant_paye"), 0) + 1000);
    for (const char* k : {"classe", "statut", "frais_inscription", "montant_scolarite", "remise", "annee_scolaire"})
        EXPECT_EQ(valeurs::champ(apres, k), valeurs::champ(avant, k)) << k;
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(dossier(), "reste_a_payer"), -1), du - paye - 1000);
}

}  // namespace
