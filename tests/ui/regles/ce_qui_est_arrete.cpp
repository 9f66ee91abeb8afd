// CTest label: ce_qui_est_arrete
// What was stopped stays. One year walked on the school set up unlike the demo (January to
// December in three terms, a cycle on 100 with a 25/75 formula, a level with coefficients 4, 1
// and 0, another level on 20 with a plain mean): each term marked and stopped; between the stops
// a pupil moved to a class of another level, a pupil gone, a coefficient changed, a mark added to
// a stopped term. After every step, every reading of every stopped term — the card rows the
// council lists, the printed card (the workstation's « Bulletin » view shows the same document),
// the record's results and its chart period after period, « Direction »'s « Moyennes par
// classe » — is checked against the cards this test computed itself at that term's stop from the
// API's rows. Then the year's transition: its averages from the three stopped cards (each term
// weighing the same) and its proposals against half the scale and against a 12/20 threshold of
// the cycle, carried for a school that is not the account's first. Last, the demo's closed year
// refuses every write, and nonsense thresholds and terms are refused at their field.
#include "ui/regles/soutien_arrets.h"

#include "catalogue/ressources.h"
#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "soutien/ecole_autre.h"
#include "soutien/fabrique_ecole.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>

namespace {

using attendues::Fraction;
using essai_bulletins::texte;
using soutien::EcoleAutre;

using essai_arrets::Arret;
using essai_arrets::centiemes;
using essai_arrets::tout_lire;

struct CeQuiEstArrete : essai_arrets::SuiteDesArrets {
    static inline std::vector<QString> classes;
};

using A = CeQuiEstArrete;

// The year walked, every reading of every stopped term checked after each step (once per
// process: the transition's case walks it first when run alone).
void marcher() {
    using A = CeQuiEstArrete;
    const EcoleAutre* e = A::e;
    const auto noter = &A::noter;
    const auto appeler = &A::appeler;
    const auto lignes = &A::lignes;
    const auto j = &A::j;
    auto& arrets = A::arrets;
    auto& direction = A::direction;
    const auto arreter = &A::arreter;
    // The year walked: the school's next one, January to December 2027, in three terms, with a
    // class on 100 under the cycle's 25/75 formula, another of the same level, and one of the
    // other level on 20 under a plain mean. It is not the open year yet: each of its terms takes
    // marks until it is locked.
    const soutien::FabriqueEcole f(*A::instance, QStringLiteral("L'année de l'essai"));
    A::annee = f.creer(
        QStringLiteral("annees-scolaires"),
        Json{{"libelle", "2027"}, {"date_debut", "2027-01-01"}, {"date_fin", "2027-12-31"}, {"ecole", j(e->ecole)}});
    const std::vector<QString> termes = f.periodes(e->ecole, A::annee, "trimestre",
                                                   {{"Trimestre 1", "2027-01-04", "2027-03-26"},
                                                    {"Trimestre 2", "2027-04-12", "2027-06-25"},
                                                    {"Trimestre 3", "2027-09-06", "2027-12-17"}},
                                                   0);
    const auto classe = [&](const char* nom, const QString& niveau, const QString& filiere, const char* sur,
                            const QString& formule) {
        Json corps{{"nom", nom},
                   {"niveau", j(niveau)},
                   {"capacite", 40},
                   {"annee_scolaire", j(A::annee)},
                   {"ecole", j(e->ecole)}};
        if (!filiere.isEmpty()) corps["filiere"] = j(filiere);
        if (sur) corps["note_sur"] = sur;
        if (!formule.isEmpty()) corps["formule_moyenne"] = j(formule);
        return f.creer(QStringLiteral("classes"), corps);
    };
    const QString c100 = classe("Première R7", e->niveau_coefficients, {}, nullptr, {});
    const QString cbis = classe("Première R7 bis", e->niveau_coefficients, {}, nullptr, {});
    const QString c20 = classe("Seconde RS7", e->niveau_filieres, e->filiere, "20.00", e->formule_simple);
    A::classes = {c100, cbis, c20};
    f.enseignant(e->ecole, A::annee, "Fousseyni", "Coulibaly", A::classes, {e->mathematiques, e->francais, e->eps});
    std::map<QString, std::vector<QString>> eleves;
    const auto eleve = [&](const QString& c, const char* prenom, const char* nom, const char* sexe) {
        return f.eleve(e->ecole, A::annee, c, prenom, nom, sexe, "2013-03-02", eleves);
    };
    for (const auto& [prenom, nom, sexe] : {std::tuple{"Djeneba", "Sow", "F"},
                                            {"Lassana", "Kanté", "M"},
                                            {"Nana", "Doumbia", "F"},
                                            {"Yacouba", "Sanogo", "M"},
                                            {"Oumou", "Tall", "F"},
                                            {"Siaka", "Konaté", "M"}})
        eleve(c100, prenom, nom, sexe);
    for (const auto& [prenom, nom, sexe] :
         {std::tuple{"Assitan", "Fofana", "F"}, {"Modibo", "Guindo", "M"}, {"Hawa", "Kouyaté", "F"}})
        eleve(cbis, prenom, nom, sexe);
    for (const auto& [prenom, nom, sexe] : {std::tuple{"Mamadou", "Dicko", "M"},
                                            {"Bintou", "Haïdara", "F"},
                                            {"Cheick", "Diakité", "M"},
                                            {"Aïssata", "Bagayoko", "F"},
                                            {"Souleymane", "Ballo", "M"}})
        eleve(c20, prenom, nom, sexe);
    const std::map<QString, QString> inscriptions = f.inscriptions(A::annee);
    const std::vector<QString>& p = eleves.at(c100);
    const std::vector<QString>& q = eleves.at(c20);
    const std::vector<QString>& r = eleves.at(cbis);
    const QString& t1 = termes[0];
    const QString& t2 = termes[1];
    const QString& t3 = termes[2];

    // Term 1 marked in the three classes, then stopped.
    noter(c100, e->mathematiques, t1, "Devoir T1", "devoir", "2027-01-20", "100", "1",
          {{p[0], "55"}, {p[1], "72"}, {p[2], "64"}, {p[3], "48"}, {p[4], "81"}, {p[5], "69"}});
    noter(c100, e->mathematiques, t1, "Composition T1", "composition", "2027-03-10", "100", "1",
          {{p[0], "60"}, {p[1], "75"}, {p[2], "58"}, {p[3], "52"}, {p[4], "77"}, {p[5], "71"}});
    const QString dictee = noter(c100, e->francais, t1, "Dictée T1", "devoir", "2027-02-03", "20", "1",
                                 {{p[0], "11"}, {p[1], "16"}, {p[2], "13"}, {p[3], "9"}, {p[4], "14"}, {p[5], "12"}});
    noter(c100, e->eps, t1, "Endurance T1", "devoir", "2027-02-10", "100", "1",
          {{p[0], "90"}, {p[1], "40"}, {p[2], "70"}, {p[3], "85"}, {p[4], "30"}, {p[5], "66"}});
    noter(cbis, e->mathematiques, t1, "Devoir T1", "devoir", "2027-01-21", "100", "1",
          {{r[0], "66"}, {r[1], "58"}, {r[2], "73"}});
    noter(cbis, e->francais, t1, "Rédaction T1", "devoir", "2027-02-04", "100", "1",
          {{r[0], "61"}, {r[1], "79"}, {r[2], "50"}});
    noter(c20, e->mathematiques, t1, "Devoir T1", "devoir", "2027-01-22", "20", "1",
          {{q[0], "12"}, {q[1], "9.5"}, {q[2], "15"}, {q[3], "11"}, {q[4], "17"}});
    noter(c20, e->francais, t1, "Rédaction T1", "devoir", "2027-02-05", "20", "1",
          {{q[0], "13"}, {q[1], "10"}, {q[2], "8"}, {q[3], "14"}, {q[4], "12.5"}});
    for (const QString& c : {c100, cbis, c20}) arrets.push_back(arreter(c, t1));
    tout_lire();

    // A pupil moved to the class of the other level (other coefficients, on 20).
    const auto deplace =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/") + inscriptions.at(p[4]) + "/",
                Json{{"classe", j(c20)}});
    ASSERT_EQ(deplace.statut, 200) << deplace.corps.toStdString();
    tout_lire();

    // A pupil gone: his enrolment cancelled, his row inactive.
    const auto parti =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/") + inscriptions.at(p[5]) + "/",
                Json{{"statut", "annulee"}});
    ASSERT_EQ(parti.statut, 200) << parti.corps.toStdString();
    appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + p[5] + "/",
            Json{{"is_active", false}, {"motif_inactif", "depart"}});
    tout_lire();

    // Mathematics weighs 3 instead of 4 on the level.
    QString ligne_maths;
    for (const Json& m : lignes(QStringLiteral("matieres-niveau")))
        if (texte(m, "niveau") == e->niveau_coefficients && texte(m, "matiere") == e->mathematiques)
            ligne_maths = texte(m, "id");
    ASSERT_FALSE(ligne_maths.isEmpty());
    const auto coefficient =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/matieres-niveau/") + ligne_maths + "/",
                Json{{"coefficient", "3.00"}});
    ASSERT_EQ(coefficient.statut, 200) << coefficient.corps.toStdString();
    tout_lire();

    // A mark added to the stopped term (not locked yet), then the term locked.
    noter(c100, e->francais, t1, "Récitation T1", "devoir", "2027-03-12", "20", "1",
          {{p[0], "20"}, {p[1], "3"}, {p[2], "19"}, {p[3], "18"}});
    tout_lire();
    direction->post(QStringLiteral("/ressources/periodes/") + t1 + QStringLiteral("/verrouiller/"), Json::object());
    tout_lire();
    // The locked grid still holds every mark given, those of the pupils moved or gone since.
    {
        long long donnees = 0, lues = 0;
        for (const Json& n : lignes(QStringLiteral("notes")))
            donnees += texte(n, "evaluation") == dictee && !valeurs::champ(n, "valeur").is_null() ? 1 : 0;
        const Json grille = direction->get(QStringLiteral("/evaluations/") + dictee + QStringLiteral("/notes/"));
        std::set<QString> eleves_de_la_grille;
        for (const Json& l : valeurs::champ(grille, "lignes")) {
            lues += valeurs::champ(l, "valeur").is_null() ? 0 : 1;
            eleves_de_la_grille.insert(texte(l, "eleve"));
        }
        EXPECT_EQ(donnees, 6);
        EXPECT_EQ(lues, donnees);
        EXPECT_TRUE(eleves_de_la_grille.count(p[4]) && eleves_de_la_grille.count(p[5]));
    }

    // Term 2: the moved pupil marked in his new class; stopped.
    noter(c100, e->mathematiques, t2, "Devoir T2", "devoir", "2027-04-20", "100", "1",
          {{p[0], "62"}, {p[1], "70"}, {p[2], "66"}, {p[3], "57"}});
    noter(c100, e->francais, t2, "Composition T2", "composition", "2027-06-10", "100", "1",
          {{p[0], "58"}, {p[1], "81"}, {p[2], "49"}, {p[3], "63"}});
    noter(cbis, e->mathematiques, t2, "Devoir T2", "devoir", "2027-04-21", "100", "1",
          {{r[0], "70"}, {r[1], "52"}, {r[2], "64"}});
    noter(c20, e->mathematiques, t2, "Devoir T2", "devoir", "2027-04-22", "20", "1",
          {{q[0], "13"}, {q[1], "10"}, {q[2], "16"}, {q[3], "9"}, {q[4], "15"}, {p[4], "14.5"}});
    noter(c20, e->eps, t2, "Course T2", "devoir", "2027-05-05", "20", "1",
          {{q[0], "15"}, {q[1], "12"}, {q[2], "11"}, {q[3], "16"}, {q[4], "10"}, {p[4], "18"}});
    for (const QString& c : {c100, cbis, c20}) arrets.push_back(arreter(c, t2));
    tout_lire();

    // A second move, within the level; French weighs 2; a mark added to term 2.
    const auto second =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/") + inscriptions.at(p[3]) + "/",
                Json{{"classe", j(cbis)}});
    ASSERT_EQ(second.statut, 200) << second.corps.toStdString();
    for (const Json& m : lignes(QStringLiteral("matieres-niveau")))
        if (texte(m, "niveau") == e->niveau_coefficients && texte(m, "matiere") == e->francais)
            appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/matieres-niveau/") + texte(m, "id") + "/",
                    Json{{"coefficient", "2.00"}});
    noter(c20, e->francais, t2, "Rédaction T2", "devoir", "2027-06-02", "20", "1",
          {{q[0], "4"}, {q[1], "19"}, {p[4], "2"}});
    tout_lire();

    // Term 3 marked: stopped.
    noter(c100, e->mathematiques, t3, "Composition T3", "composition", "2027-12-01", "100", "1",
          {{p[0], "47"}, {p[1], "88"}, {p[2], "61"}});
    noter(c100, e->eps, t3, "Course T3", "devoir", "2027-10-05", "100", "1",
          {{p[0], "75"}, {p[1], "62"}, {p[2], "54"}});
    noter(cbis, e->mathematiques, t3, "Devoir T3", "devoir", "2027-10-07", "100", "1",
          {{r[0], "68"}, {r[1], "74"}, {r[2], "59"}, {p[3], "62"}});
    noter(c20, e->mathematiques, t3, "Devoir T3", "devoir", "2027-10-08", "20", "1",
          {{q[0], "11"}, {q[1], "14"}, {q[2], "9"}, {q[3], "12"}, {q[4], "16"}, {p[4], "13"}});
    for (const QString& c : {c100, cbis, c20}) arrets.push_back(arreter(c, t3));
    tout_lire();

    // Marks and coefficients move again: the three stopped terms still read as stopped.
    noter(c100, e->mathematiques, t3, "Devoir après l'arrêt", "devoir", "2027-12-01", "100", "1",
          {{p[0], "100"}, {p[1], "0"}});
    appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/matieres-niveau/") + ligne_maths + "/",
            Json{{"coefficient", "7.00"}});
    tout_lire();
}

TEST_F(CeQuiEstArrete, une_annee_arretee_trimestre_apres_trimestre) {
    marcher();
    EXPECT_EQ(arrets.size(), 9u);
}

// The year's average from the stopped cards: the mean of the term averages a pupil holds a card
// of (each brought to his class's scale), each term weighing the same; « Admis » at the cycle's
// threshold and above, « Redouble » below; half the scale without a threshold. Carried for this
// school, which is not the account's first, by naming it in the body as the workstation does.
// The pupils are those the transition lists (the year's on its last day, or on its first while it
// has not begun), their cards read whatever day the instance is at.
TEST_F(CeQuiEstArrete, le_passage_lit_les_cartes_et_le_seuil_du_cycle) {
    if (arrets.empty()) marcher();
    ASSERT_EQ(arrets.size(), 9u);
    const QString suivante =
        texte(direction->post(QStringLiteral("/ressources/annees-scolaires/"), Json{{"libelle", "2028"},
                                                                                    {"date_debut", "2028-01-01"},
                                                                                    {"date_fin", "2028-12-31"},
                                                                                    {"ecole", j(e->ecole)}}),
              "id");
    for (const auto& [nom, niveau, filiere] : {std::tuple{"Première R8", e->niveau_coefficients, QString()},
                                               std::tuple{"Seconde RS8", e->niveau_filieres, e->filiere}}) {
        Json corps{{"nom", nom},
                   {"niveau", j(niveau)},
                   {"capacite", 40},
                   {"annee_scolaire", j(suivante)},
                   {"ecole", j(e->ecole)}};
        if (!filiere.isEmpty()) corps["filiere"] = j(filiere);
        direction->post(QStringLiteral("/ressources/classes/"), corps);
    }
    // What the cards give, pupil by pupil: the card of each term, on its class's scale.
    const auto annuelle = [&](const QString& eleve, const Fraction& bareme) -> std::optional<long long> {
        Fraction somme;
        long long n = 0;
        for (const Arret& a : arrets)
            if (const auto c = a.cartes.find(eleve); c != a.cartes.end() && c->second.moyenne) {
                somme = somme + Fraction::de_centiemes(*c->second.moyenne) * bareme / a.bareme;
                ++n;
            }
        if (n == 0) return std::nullopt;
        return (somme / Fraction{n, 1}).centiemes();
    };
    std::map<QString, QString> eleve_de;
    for (const Json& i : lignes(QStringLiteral("inscriptions"))) eleve_de[texte(i, "id")] = texte(i, "eleve");

    const auto proposer = [&](const Fraction& seuil_sur_20, bool avec_seuil) -> long long {
        long long admis = 0, redoublants = 0;
        for (const QString& classe : classes) {
            const Json cl = ligne(QStringLiteral("classes"), classe);
            SCOPED_TRACE(texte(cl, "nom").toStdString());
            Fraction bareme{20, 1};
            if (const auto b = Fraction::de_json(valeurs::champ(cl, "note_sur")); b && !b->nul())
                bareme = *b;
            else
                bareme = Fraction{EcoleAutre::BAREME_CYCLE, 1};
            // No `?ecole=`: the school is the one the transition names.
            const Json pr = direction->get(QStringLiteral("/passage-annee/"), {{QStringLiteral("ecole"), e->ecole},
                                                                               {QStringLiteral("source"), annee},
                                                                               {QStringLiteral("classe"), classe}});
            EXPECT_EQ(texte(pr, "cible"), suivante);
            for (const Json& l : valeurs::champ(pr, "lignes")) {
                SCOPED_TRACE(texte(l, "eleve_nom").toStdString());
                const std::optional<long long> m = annuelle(eleve_de[texte(l, "inscription")], bareme);
                if (!m) {
                    EXPECT_TRUE(valeurs::champ(l, "moyenne").is_null());
                    continue;
                }
                EXPECT_EQ(centiemes(valeurs::champ(l, "moyenne")), *m);
                // The threshold on the class's scale.
                const Fraction seuil = seuil_sur_20 * bareme / Fraction{20, 1};
                const bool passe = Fraction::de_centiemes(*m).n * seuil.d >= seuil.n * Fraction::de_centiemes(*m).d;
                EXPECT_EQ(texte(l, "decision"), passe ? QStringLiteral("Admis") : QStringLiteral("Redouble"))
                    << (avec_seuil ? "seuil du cycle" : "moitié du barème");
                (passe ? admis : redoublants) += 1;
            }
        }
        EXPECT_GT(admis, 0);
        return redoublants;
    };
    const long long sous_la_moitie = proposer(Fraction{10, 1}, false);
    // « Seuils de passage »: 12 on 20 for the cycle.
    const auto seuil =
        appeler(QStringLiteral("POST"), QStringLiteral("/ressources/seuils-passage/"),
                Json{{"cycle", j(e->cycle)}, {"moyenne_min", "12.00"}, {"note_sur", "20.00"}, {"ecole", j(e->ecole)}});
    ASSERT_EQ(seuil.statut, 201) << seuil.corps.toStdString();
    // Some pass half the scale and not the cycle's threshold: they repeat now.
    EXPECT_GT(proposer(Fraction{12, 1}, true), sous_la_moitie);

    // Carried over for this school, named in the body only.
    const Json pr = direction->get(QStringLiteral("/passage-annee/"), {{QStringLiteral("ecole"), e->ecole},
                                                                       {QStringLiteral("source"), annee},
                                                                       {QStringLiteral("classe"), classes[2]}});
    Json envoi = Json::array();
    for (const Json& l : valeurs::champ(pr, "lignes"))
        if (!valeurs::champ(l, "classe_cible").is_null())
            envoi.push_back(Json{{"inscription", l["inscription"]},
                                 {"resultat", texte(l, "decision") == QLatin1String("Redouble") ? "redouble" : "admis"},
                                 {"classe", l["classe_cible"]}});
    ASSERT_FALSE(envoi.empty());
    const auto fait =
        appeler(QStringLiteral("POST"), QStringLiteral("/passage-annee/"),
                Json{{"ecole", j(e->ecole)}, {"source", j(annee)}, {"cible", j(suivante)}, {"lignes", envoi}});
    ASSERT_EQ(fait.statut, 200) << fait.corps.toStdString();
    EXPECT_EQ(valeurs::entier(valeurs::champ(fait.json, "crees")).value_or(-1), static_cast<long long>(envoi.size()));
    long long portes = 0;
    for (const Json& i : lignes(QStringLiteral("inscriptions")))
        portes += texte(i, "annee_scolaire") == suivante ? 1 : 0;
    EXPECT_EQ(portes, static_cast<long long>(envoi.size()));
}

// On the demo's school too: its open year's terms stopped for a class (those that hold marks),
// the transition's averages are the means of each listed pupil's cards of the year (each brought
// to the class's scale, each term weighing the same), its proposals against the cycle's threshold
// or half the scale.
TEST_F(CeQuiEstArrete, le_passage_de_la_demo_lit_ses_cartes) {
    // The open year of the demo's first school, and its class with the most marks.
    const std::vector<Json> ecoles = lignes(QStringLiteral("ecoles"));
    ASSERT_FALSE(ecoles.empty());
    QString ecole, an;
    for (const Json& a : lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && texte(a, "ecole") == texte(ecoles.front(), "id")) {
            ecole = texte(a, "ecole");
            an = texte(a, "id");
        }
    ASSERT_FALSE(an.isEmpty());
    std::set<QString> termes;
    for (const Json& pe : lignes(QStringLiteral("periodes")))
        if (texte(pe, "annee_scolaire") == an) termes.insert(texte(pe, "id"));
    std::map<QString, long long> notes_par_classe;
    std::map<QString, QString> classe_de_l_evaluation;
    for (const Json& ev : lignes(QStringLiteral("evaluations")))
        if (termes.count(texte(ev, "periode"))) classe_de_l_evaluation[texte(ev, "id")] = texte(ev, "classe");
    for (const Json& n : lignes(QStringLiteral("notes")))
        if (const auto c = classe_de_l_evaluation.find(texte(n, "evaluation")); c != classe_de_l_evaluation.end())
            ++notes_par_classe[c->second];
    QString classe;
    long long plus = 0;
    for (const auto& [c, n] : notes_par_classe)
        if (n > plus && texte(ligne(QStringLiteral("classes"), c), "annee_scolaire") == an) {
            classe = c;
            plus = n;
        }
    ASSERT_FALSE(classe.isEmpty());
    // Each term that holds marks stopped for the class (one without any is refused, and counts none).
    for (const QString& pe : termes)
        appeler(QStringLiteral("POST"), QStringLiteral("/ressources/bulletins/arreter/"),
                Json{{"classe", j(classe)}, {"periode", j(pe)}});

    std::map<QString, Fraction> baremes;  // class -> its scale, from its row
    for (const Json& c : lignes(QStringLiteral("classes"))) {
        const auto b = Fraction::de_json(valeurs::champ(c, "note_sur"));
        baremes[texte(c, "id")] = b && !b->nul() ? *b : Fraction{20, 1};
    }
    const Json cl = ligne(QStringLiteral("classes"), classe);
    const Fraction bareme = baremes.at(classe);
    // The class's pass mark on its scale: its cycle's threshold, else half the scale.
    Fraction seuil = bareme / Fraction{2, 1};
    const QString cycle = texte(ligne(QStringLiteral("niveaux"), texte(cl, "niveau")), "cycle");
    for (const Json& sp : lignes(QStringLiteral("seuils-passage")))
        if (texte(sp, "cycle") == cycle) {
            const auto m = Fraction::de_json(valeurs::champ(sp, "moyenne_min"));
            const auto sur = Fraction::de_json(valeurs::champ(sp, "note_sur"));
            if (m && sur && !sur->nul()) {
                seuil = *m * bareme / *sur;
                break;
            }
        }
    std::map<QString, std::vector<Json>> cartes;  // pupil -> his cards of the year
    for (const Json& b : lignes(QStringLiteral("bulletins")))
        if (termes.count(texte(b, "periode"))) cartes[texte(b, "eleve")].push_back(b);
    std::map<QString, QString> eleve_de;
    for (const Json& i : lignes(QStringLiteral("inscriptions"))) eleve_de[texte(i, "id")] = texte(i, "eleve");

    const Json pr = direction->get(
        QStringLiteral("/passage-annee/"),
        {{QStringLiteral("ecole"), ecole}, {QStringLiteral("source"), an}, {QStringLiteral("classe"), classe}});
    ASSERT_EQ(texte(pr, "classe"), classe);
    long long lues = 0;
    for (const Json& l : valeurs::champ(pr, "lignes")) {
        SCOPED_TRACE(texte(l, "eleve_nom").toStdString());
        Fraction somme;
        long long n = 0;
        for (const Json& b : cartes[eleve_de[texte(l, "inscription")]])
            if (const auto m = Fraction::de_json(valeurs::champ(b, "moyenne")); m) {
                const auto sa = baremes.find(texte(b, "classe"));
                somme = somme + *m * bareme / (sa == baremes.end() ? Fraction{20, 1} : sa->second);
                ++n;
            }
        if (n == 0) {
            EXPECT_TRUE(valeurs::champ(l, "moyenne").is_null());
            continue;
        }
        ++lues;
        const long long attendue = (somme / Fraction{n, 1}).centiemes();
        EXPECT_EQ(centiemes(valeurs::champ(l, "moyenne")), attendue);
        const Fraction m = Fraction::de_centiemes(attendue);
        EXPECT_EQ(texte(l, "decision"),
                  m.n * seuil.d >= seuil.n * m.d ? QStringLiteral("Admis") : QStringLiteral("Redouble"));
    }
    EXPECT_GT(lues, 0);
}

// The demo's closed year takes no write of any kind, with the one sentence; the open year still
// takes the same writes.
TEST_F(CeQuiEstArrete, une_annee_close_ne_prend_aucune_ecriture) {
    Json close;
    for (const Json& a : lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "cloturee") == true) close = a;
    ASSERT_TRUE(close.is_object()) << "la démo a une année close";
    const QString annee = texte(close, "id");
    // The sentence names the gesture and the resource as the screens name them: the catalogue's
    // title of the list, « Nouveau », « Modifier » or the action's label.
    const auto phrase_de = [&](const QString& methode, const QString& chemin) {
        const QStringList parties = chemin.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const ressources::Ressource* entree = parties.size() > 1 ? ressources::trouver(parties[1]) : nullptr;
        if (!entree) return QString();
        QString geste = methode == QStringLiteral("PATCH") ? QStringLiteral("Modifier") : QStringLiteral("Nouveau");
        for (const ressources::Action& a : entree->actions)
            if (QString(a.url).remove(QStringLiteral("/api/v1")) == chemin) geste = a.libelle;
        return QStringLiteral("L'année scolaire ") + texte(close, "libelle") + QStringLiteral(" est close : « ") +
               geste + QStringLiteral(" » n'y est plus permis sur « ") + entree->titre + QStringLiteral(" ».");
    };
    Json classe, inscription, periode, carte;
    for (const Json& c : lignes(QStringLiteral("classes")))
        if (texte(c, "annee_scolaire") == annee && classe.is_null()) classe = c;
    ASSERT_TRUE(classe.is_object());
    for (const Json& i : lignes(QStringLiteral("inscriptions")))
        if (texte(i, "annee_scolaire") == annee && inscription.is_null()) inscription = i;
    for (const Json& pe : lignes(QStringLiteral("periodes")))
        if (texte(pe, "annee_scolaire") == annee && periode.is_null()) periode = pe;
    for (const Json& b : lignes(QStringLiteral("bulletins")))
        if (texte(b, "annee_scolaire") == annee && carte.is_null()) carte = b;
    // A pupil of another school than the closed class's.
    QString etranger;
    for (const Json& el : lignes(QStringLiteral("eleves")))
        if (texte(el, "ecole") != texte(classe, "ecole") && etranger.isEmpty()) etranger = texte(el, "id");
    ASSERT_FALSE(etranger.isEmpty());

    struct Cas {
        const char* nom;
        QString methode, chemin;
        Json corps;
    };
    std::vector<Cas> cas = {
        {"tarif de la classe", "PATCH", "/ressources/classes/" + texte(classe, "id") + "/", Json{{"tarif_mensuel", 1}}},
        {"nom de la classe", "PATCH", "/ressources/classes/" + texte(classe, "id") + "/", Json{{"nom", "Autre nom"}}},
        {"nouvelle période", "POST", "/ressources/periodes/",
         Json{{"nom", "Trimestre 4"},
              {"type_periode", "trimestre"},
              {"ordre", 9},
              {"annee_scolaire", j(annee)},
              {"date_debut", texte(close, "date_debut").toStdString()},
              {"date_fin", texte(close, "date_fin").toStdString()}}},
        {"inscription d'un élève d'une autre école", "POST", "/ressources/inscriptions/",
         Json{{"eleve", j(etranger)},
              {"classe", classe["id"]},
              {"statut", "validee"},
              {"type_inscription", "nouveau"},
              {"annee_scolaire", j(annee)},
              {"ecole", classe["ecole"]}}},
        {"nouvelle classe", "POST", "/ressources/classes/",
         Json{{"nom", "Classe de trop"},
              {"niveau", classe["niveau"]},
              {"annee_scolaire", j(annee)},
              {"ecole", classe["ecole"]}}},
    };
    if (inscription.is_object())
        cas.push_back(
            {"remise", "PATCH", "/ressources/inscriptions/" + texte(inscription, "id") + "/", Json{{"remise", 1000}}});
    if (periode.is_object()) {
        cas.push_back({"dates d'une période", "PATCH", "/ressources/periodes/" + texte(periode, "id") + "/",
                       Json{{"nom", "Renommée"}}});
        cas.push_back({"arrêt des bulletins", "POST", "/ressources/bulletins/arreter/",
                       Json{{"classe", classe["id"]}, {"periode", periode["id"]}}});
    }
    if (carte.is_object())
        cas.push_back({"appréciation du conseil", "PATCH", "/ressources/bulletins/" + texte(carte, "id") + "/",
                       Json{{"appreciation_conseil", "Changée après la clôture"}}});
    const Json classe_avant = ligne(QStringLiteral("classes"), texte(classe, "id"));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto r = appeler(c.methode, c.chemin, c.corps);
        EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
        const QString phrase = phrase_de(c.methode, c.chemin);
        EXPECT_FALSE(phrase.isEmpty()) << c.chemin.toStdString();
        EXPECT_EQ(texte(r.json, "detail"), phrase) << r.corps.toStdString();
    }
    const Json classe_apres = ligne(QStringLiteral("classes"), texte(classe, "id"));
    EXPECT_EQ(valeurs::champ(classe_apres, "tarif_mensuel"), valeurs::champ(classe_avant, "tarif_mensuel"));
    EXPECT_EQ(texte(classe_apres, "nom"), texte(classe_avant, "nom"));
    if (inscription.is_object()) {
        EXPECT_EQ(valeurs::champ(ligne(QStringLiteral("inscriptions"), texte(inscription, "id")), "remise"),
                  valeurs::champ(inscription, "remise"));
    }

    // The open year of the same school takes a change of its class.
    for (const Json& c : lignes(QStringLiteral("classes"))) {
        const Json an = ligne(QStringLiteral("annees-scolaires"), texte(c, "annee_scolaire"));
        if (texte(c, "ecole") != texte(classe, "ecole") || valeurs::champ(an, "cloturee") == true) continue;
        const auto r = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/classes/") + texte(c, "id") + "/",
                               Json{{"capacite", valeurs::champ(c, "capacite")}});
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        break;
    }
}

}  // namespace

namespace {

// Nonsense refused at its field, with its sentence: a threshold off its scale or a scale past the
// cycle's, a second active term, overlapping terms of one year, a school's « Sigle » that differs
// from another's only by case or spaces, a pupil enrolled in a class of another school.
TEST_F(CeQuiEstArrete, l_absurde_est_refuse_a_son_champ) {
    Json autre_ecole;
    for (const Json& ec : lignes(QStringLiteral("ecoles")))
        if (texte(ec, "id") != e->ecole && !texte(ec, "sigle").isEmpty() && autre_ecole.is_null()) autre_ecole = ec;
    ASSERT_TRUE(autre_ecole.is_object());
    QString etranger;  // a pupil of that other school
    for (const Json& el : lignes(QStringLiteral("eleves")))
        if (texte(el, "ecole") == texte(autre_ecole, "id") && etranger.isEmpty()) etranger = texte(el, "id");
    ASSERT_FALSE(etranger.isEmpty());
    const QString& t1 = e->periodes[0];
    const QString& t2 = e->periodes[1];
    struct Cas {
        const char* nom;
        QString methode, chemin;
        Json corps;
        const char* champ;
        QString phrase;  // the sentence's start
    };
    const QString seuils = QStringLiteral("/ressources/seuils-passage/");
    const std::vector<Cas> cas = {
        {"seuil au-dessus de son barème", "POST", seuils,
         Json{{"cycle", j(e->cycle)}, {"moyenne_min", "25.00"}, {"note_sur", "20.00"}, {"ecole", j(e->ecole)}},
         "moyenne_min", QStringLiteral("La moyenne minimale doit être comprise entre 0 et 20.")},
        {"seuil négatif", "POST", seuils,
         Json{{"cycle", j(e->cycle)}, {"moyenne_min", "-1.00"}, {"note_sur", "20.00"}, {"ecole", j(e->ecole)}},
         "moyenne_min", QString()},
        {"barème du seuil au-delà de celui du cycle", "POST", seuils,
         Json{{"cycle", j(e->cycle)}, {"moyenne_min", "120.00"}, {"note_sur", "200.00"}, {"ecole", j(e->ecole)}},
         "note_sur", QStringLiteral("Le seuil se donne sur 100 au plus : c'est le barème du cycle.")},
        {"seconde période active", "PATCH", QStringLiteral("/ressources/periodes/") + t1 + "/",
         Json{{"est_active", true}}, "est_active",
         QStringLiteral("La période « Trimestre 3 » est déjà la période active")},
        {"période qui en chevauche une autre", "POST", QStringLiteral("/ressources/periodes/"),
         Json{{"nom", "Trimestre 2 bis"},
              {"type_periode", "trimestre"},
              {"ordre", 2},
              {"annee_scolaire", j(e->annee)},
              {"date_debut", "2026-05-04"},
              {"date_fin", "2026-07-31"},
              {"ecole", j(e->ecole)}},
         "date_debut", QStringLiteral("Ces dates chevauchent la période « Trimestre 2 »")},
        {"période étirée sur la suivante", "PATCH", QStringLiteral("/ressources/periodes/") + t2 + "/",
         Json{{"date_fin", "2026-09-15"}}, "date_debut",
         QStringLiteral("Ces dates chevauchent la période « Trimestre 3 »")},
        {"sigle d'une autre école en minuscules", "PATCH", QStringLiteral("/ressources/ecoles/") + e->ecole + "/",
         Json{{"sigle", (texte(autre_ecole, "sigle").toLower() + QStringLiteral("  ")).toStdString()}}, "sigle",
         QStringLiteral("Le sigle")},
        {"classe d'une autre école", "POST", QStringLiteral("/ressources/inscriptions/"),
         Json{{"eleve", j(etranger)},
              {"classe", j(e->classe_frais)},
              {"statut", "validee"},
              {"annee_scolaire", j(e->annee)},
              {"ecole", j(e->ecole)}},
         "classe", QStringLiteral("La classe « Première R bis » n'est pas de l'école de l'élève")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto r = appeler(c.methode, c.chemin, c.corps);
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        const Json& phrases = valeurs::champ(valeurs::champ(r.json, "champs"), c.champ);
        ASSERT_TRUE(phrases.is_array() && !phrases.empty()) << r.corps.toStdString();
        EXPECT_TRUE(valeurs::texte(phrases.front()).startsWith(c.phrase)) << r.corps.toStdString();
    }
    // Nothing was written: one active term, the same terms, the school's own sigle.
    long long actives = 0, termes = 0;
    for (const Json& pe : lignes(QStringLiteral("periodes")))
        if (texte(pe, "annee_scolaire") == e->annee) {
            ++termes;
            actives += valeurs::champ(pe, "est_active") == true ? 1 : 0;
        }
    EXPECT_EQ(actives, 1);
    EXPECT_EQ(termes, 3);
    EXPECT_EQ(texte(ligne(QStringLiteral("ecoles"), e->ecole), "sigle"), QString::fromLatin1(EcoleAutre::SIGLE));
    for (const Json& s : lignes(QStringLiteral("seuils-passage"))) EXPECT_NE(texte(s, "cycle"), e->cycle);
}

}  // namespace
