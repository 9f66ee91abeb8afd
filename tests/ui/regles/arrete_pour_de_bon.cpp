// CTest label: arrete_pour_de_bon
// What was stopped stays stopped, through a power cut of the server too. A year walked on the
// school set up unlike the demo (two semesters, a class on 100 with coefficients 4, 1 and 0 under
// the cycle's 25/75 formula, a class of another level on 20 under a plain mean): each semester
// marked and stopped; after the stop, then after each later change (a coefficient, a late mark, a
// moved pupil, the semester locked), the instance is killed (SIGKILL) and started again on its
// base, and before and after each start every reading of every stopped term — the card rows, the
// printed card, the record's chart period after period, « Moyennes » subject by subject and
// « Direction »'s « Moyennes par classe » — is checked against what this test computed itself
// from the API's rows at that term's stop. Then the demo's first term, its cards stopped by the
// seed, through a start after new pupils were enrolled.
#include "ui/regles/soutien_arrets.h"

#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "soutien/ecole_autre.h"
#include "soutien/fabrique_ecole.h"

#include <QDate>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <set>
#include <sys/types.h>
#include <tuple>

namespace {

using attendues::Fraction;
using essai_bulletins::texte;
using essai_bulletins::texte_du_pdf;
using soutien::EcoleAutre;

using essai_arrets::Arret;
using essai_arrets::centiemes;
using essai_arrets::lire;
using essai_arrets::Rangees;

struct ArretePourDeBon : essai_arrets::SuiteDesArrets {
    // The power cut: the instance killed without a word, then started again on its base.
    static void couper_et_relancer() {
        const auto pid = static_cast<pid_t>(instance->pid());
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGKILL);
        instance->redemarrer();
        connecter();
    }

    // An evaluation of coefficient 1 with its marks: {pupil, mark}.
    static QString noter(const QString& classe, const QString& matiere, const QString& periode, const char* titre,
                         const char* type, const char* date, const char* bareme,
                         const std::vector<std::pair<QString, const char*>>& notes) {
        return SuiteDesArrets::noter(classe, matiere, periode, titre, type, date, bareme, "1", notes);
    }
};

using A = ArretePourDeBon;

// Every stopped term read, then the power cut and every stopped term read again.
void lire_puis_couper(const char* etape) {
    SCOPED_TRACE(etape);
    {
        SCOPED_TRACE("avant la coupure");
        const Rangees r;
        for (const Arret& a : A::arrets) lire(a, r);
    }
    A::couper_et_relancer();
    SCOPED_TRACE("après la coupure");
    const Rangees r;
    for (const Arret& a : A::arrets) lire(a, r);
}

TEST_F(ArretePourDeBon, une_annee_arretee_traverse_les_coupures) {
    const soutien::FabriqueEcole f(*instance, QStringLiteral("L'année des coupures"));
    annee = f.creer(QStringLiteral("annees-scolaires"), Json{{"libelle", "2027 (coupures)"},
                                                             {"date_debut", "2027-01-01"},
                                                             {"date_fin", "2027-12-31"},
                                                             {"ecole", j(e->ecole)}});
    const std::vector<QString> termes =
        f.periodes(e->ecole, annee, "semestre",
                   {{"Semestre 1", "2027-01-04", "2027-06-25"}, {"Semestre 2", "2027-09-06", "2027-12-17"}}, 0);
    const auto classe = [&](const char* nom, const QString& niveau, const QString& filiere, const char* sur,
                            const QString& formule) {
        Json corps{{"nom", nom},
                   {"niveau", j(niveau)},
                   {"capacite", 40},
                   {"annee_scolaire", j(annee)},
                   {"ecole", j(e->ecole)}};
        if (!filiere.isEmpty()) corps["filiere"] = j(filiere);
        if (sur) corps["note_sur"] = sur;
        if (!formule.isEmpty()) corps["formule_moyenne"] = j(formule);
        return f.creer(QStringLiteral("classes"), corps);
    };
    const QString c100 = classe("Première C", e->niveau_coefficients, {}, nullptr, {});
    const QString c20 = classe("Seconde C", e->niveau_filieres, e->filiere, "20.00", e->formule_simple);
    f.enseignant(e->ecole, annee, "Adama", "Traoré", {c100, c20}, {e->mathematiques, e->francais, e->eps});
    std::map<QString, std::vector<QString>> eleves;
    for (const auto& [prenom, nom, sexe] : {std::tuple{"Adamou", "Cissé", "M"},
                                            {"Hadiza", "Maïga", "F"},
                                            {"Ramatou", "Issa", "F"},
                                            {"Boubacar", "Hama", "M"},
                                            {"Zeinabou", "Garba", "F"}})
        f.eleve(e->ecole, annee, c100, prenom, nom, sexe, "2012-05-04", eleves);
    for (const auto& [prenom, nom, sexe] : {std::tuple{"Moussa", "Abdou", "M"},
                                            {"Aïchatou", "Souley", "F"},
                                            {"Ibrahim", "Kané", "M"},
                                            {"Mariama", "Yacouba", "F"}})
        f.eleve(e->ecole, annee, c20, prenom, nom, sexe, "2011-09-14", eleves);
    const std::map<QString, QString> inscriptions = f.inscriptions(annee);
    const std::vector<QString>& p = eleves.at(c100);
    const std::vector<QString>& q = eleves.at(c20);
    const QString& s1 = termes[0];
    const QString& s2 = termes[1];

    // Semester 1 marked in both classes, then stopped.
    noter(c100, e->mathematiques, s1, "Devoir S1", "devoir", "2027-01-20", "100",
          {{p[0], "55"}, {p[1], "72"}, {p[2], "64"}, {p[3], "48"}, {p[4], "81"}});
    noter(c100, e->mathematiques, s1, "Composition S1", "composition", "2027-06-10", "100",
          {{p[0], "60"}, {p[1], "75"}, {p[2], "58"}, {p[3], "52"}, {p[4], "77"}});
    noter(c100, e->francais, s1, "Dictée S1", "devoir", "2027-02-03", "20",
          {{p[0], "11"}, {p[1], "16"}, {p[2], "13"}, {p[3], "9"}, {p[4], "14"}});
    noter(c100, e->eps, s1, "Endurance S1", "devoir", "2027-02-10", "100",
          {{p[0], "90"}, {p[1], "40"}, {p[2], "70"}, {p[3], "85"}, {p[4], "30"}});
    noter(c20, e->mathematiques, s1, "Devoir S1", "devoir", "2027-01-22", "20",
          {{q[0], "12"}, {q[1], "9.5"}, {q[2], "15"}, {q[3], "11"}});
    noter(c20, e->francais, s1, "Rédaction S1", "devoir", "2027-02-05", "20",
          {{q[0], "13"}, {q[1], "10"}, {q[2], "8"}, {q[3], "14"}});
    for (const QString& c : {c100, c20}) arrets.push_back(arreter(c, s1));
    lire_puis_couper("semestre 1 arrêté");

    // Mathematics weighs 2 instead of 4 on the level.
    QString ligne_maths;
    for (const Json& m : lignes(QStringLiteral("matieres-niveau")))
        if (texte(m, "niveau") == e->niveau_coefficients && texte(m, "matiere") == e->mathematiques)
            ligne_maths = texte(m, "id");
    ASSERT_FALSE(ligne_maths.isEmpty());
    const auto coefficient =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/matieres-niveau/") + ligne_maths + "/",
                Json{{"coefficient", "2.00"}});
    ASSERT_EQ(coefficient.statut, 200) << coefficient.corps.toStdString();
    lire_puis_couper("coefficient changé");

    // A late evaluation of the stopped semester, marked.
    noter(c100, e->francais, s1, "Récitation S1", "devoir", "2027-06-12", "20",
          {{p[0], "20"}, {p[1], "3"}, {p[2], "19"}, {p[3], "18"}, {p[4], "1"}});
    lire_puis_couper("note tardive");

    // A pupil moved to the class of the other level.
    const auto deplace =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/") + inscriptions.at(p[1]) + "/",
                Json{{"classe", j(c20)}});
    ASSERT_EQ(deplace.statut, 200) << deplace.corps.toStdString();
    lire_puis_couper("élève déplacé");

    // The semester locked.
    direction->post(QStringLiteral("/ressources/periodes/") + s1 + QStringLiteral("/verrouiller/"), Json::object());
    lire_puis_couper("semestre 1 verrouillé");

    // Semester 2: the moved pupil marked in her new class; stopped; then a coefficient again.
    noter(c100, e->mathematiques, s2, "Devoir S2", "devoir", "2027-09-20", "100",
          {{p[0], "62"}, {p[2], "66"}, {p[3], "57"}, {p[4], "70"}});
    noter(c20, e->mathematiques, s2, "Devoir S2", "devoir", "2027-09-22", "20",
          {{q[0], "13"}, {q[1], "10"}, {q[2], "16"}, {q[3], "9"}, {p[1], "14.5"}});
    noter(c20, e->eps, s2, "Course S2", "devoir", "2027-10-05", "20",
          {{q[0], "15"}, {q[1], "12"}, {q[2], "11"}, {q[3], "16"}, {p[1], "18"}});
    for (const QString& c : {c100, c20}) arrets.push_back(arreter(c, s2));
    lire_puis_couper("semestre 2 arrêté");
    appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/matieres-niveau/") + ligne_maths + "/",
            Json{{"coefficient", "5.00"}});
    lire_puis_couper("coefficient changé encore");
    EXPECT_EQ(arrets.size(), 4u);
}

// The demo's first term, its cards stopped by the seed: new pupils enrolled in its classes today,
// the instance killed and started again; every card of the term reads as before, its printed
// count too, and « Moyennes » of the term lists the cards' pupils, not the newcomers.
TEST_F(ArretePourDeBon, le_premier_trimestre_de_la_demo_traverse_une_coupure) {
    QString an;
    for (const Json& a : lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && an.isEmpty() && texte(a, "ecole") != e->ecole)
            an = texte(a, "id");
    ASSERT_FALSE(an.isEmpty());
    QString terme;
    for (const Json& pe : lignes(QStringLiteral("periodes")))
        if (texte(pe, "annee_scolaire") == an && valeurs::entier(valeurs::champ(pe, "ordre")) == 1)
            terme = texte(pe, "id");
    ASSERT_FALSE(terme.isEmpty());
    const auto cartes_du_terme = [&] {
        std::map<QString, Json> r;
        for (const Json& b : lignes(QStringLiteral("bulletins")))
            if (texte(b, "periode") == terme) r[texte(b, "id")] = b;
        return r;
    };
    const std::map<QString, Json> avant = cartes_du_terme();
    ASSERT_FALSE(avant.empty());
    // The class with the most cards of the term, and one of its cards with an average.
    std::map<QString, long long> par_classe;
    for (const auto& [id, b] : avant) ++par_classe[texte(b, "classe")];
    QString classe;
    for (const auto& [c, n] : par_classe)
        if (classe.isEmpty() || n > par_classe[classe]) classe = c;
    const Json cl = ligne(QStringLiteral("classes"), classe);
    std::set<QString> siens;
    Json suivie;
    for (const auto& [id, b] : avant)
        if (texte(b, "classe") == classe) {
            siens.insert(texte(b, "eleve"));
            if (suivie.is_null() && !valeurs::champ(b, "moyenne").is_null()) suivie = b;
        }
    ASSERT_TRUE(suivie.is_object());

    // Three pupils enrolled in the class now, from the year's first day (a term computed again
    // would count them).
    const Json an_ligne = ligne(QStringLiteral("annees-scolaires"), an);
    for (const char* prenom : {"Tenin", "Awa", "Salif"}) {
        const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                               Json{{"prenom", prenom},
                                    {"nom", "Nouveau"},
                                    {"sexe", std::string(prenom) == "Salif" ? "M" : "F"},
                                    {"date_naissance", "2015-02-02"},
                                    {"classe", j(classe)},
                                    {"annee_scolaire", j(an)},
                                    {"date_inscription", valeurs::champ(an_ligne, "date_debut")},
                                    {"ecole", cl["ecole"]}});
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    }
    for (int coupure = 0; coupure < 2; ++coupure) {
        couper_et_relancer();
        SCOPED_TRACE("coupure " + std::to_string(coupure + 1));
        const std::map<QString, Json> apres = cartes_du_terme();
        ASSERT_EQ(apres.size(), avant.size());
        for (const auto& [id, b] : avant) {
            const auto l = apres.find(id);
            ASSERT_NE(l, apres.end());
            SCOPED_TRACE(texte(b, "eleve_nom").toStdString());
            for (const char* k : {"eleve", "classe", "effectif", "moyenne", "rang", "moyenne_classe", "lignes",
                                  "points", "coefficients", "bareme", "updated_at"})
                EXPECT_EQ(valeurs::champ(l->second, k), valeurs::champ(b, k)) << k;
        }
        const QString pdf =
            texte_du_pdf(*instance, QStringLiteral("/ressources/bulletins/") + texte(suivie, "id") + "/pdf/", jeton)
                .simplified();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Effectif : ") + texte(suivie, "effectif"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Rang : ") + texte(suivie, "rang") + QStringLiteral(" sur ") +
                                 texte(suivie, "effectif")))
            << pdf.toStdString();
        for (const Json& m : direction->get(QStringLiteral("/classes/") + classe + QStringLiteral("/matieres/"))) {
            const Json lu =
                direction->get(QStringLiteral("/classes/") + classe + QStringLiteral("/moyennes/?matiere=") +
                               texte(m, "id") + QStringLiteral("&periode=") + terme);
            std::set<QString> listes;
            for (const Json& l : valeurs::champ(lu, "eleves")) listes.insert(texte(l, "eleve"));
            EXPECT_EQ(listes, siens) << texte(m, "nom").toStdString();
        }
    }
}

// A departure dated back before an evaluation, then a return: that evaluation's grid no longer
// lists the pupil, and his mark there weighs nowhere: not in the grid's count, not in « Moyennes »,
// not on his record, not on the card the next stop writes; his marks of the days he was in the
// school still count.
TEST_F(ArretePourDeBon, une_note_que_la_grille_ne_montre_pas_ne_pese_nulle_part) {
    const QDate aujourdhui = instance->horloge().date();
    std::vector<std::string> jours;  // kept alive for the fabric's C strings
    const auto jour = [&](int d) {
        jours.push_back(aujourdhui.addDays(d).toString(Qt::ISODate).toStdString());
        return jours.back();
    };
    jours.reserve(16);
    const soutien::FabriqueEcole f(*instance, QStringLiteral("Le collège du départ"));
    QString ecole;
    const std::string debut = jour(-150), fin = jour(200);
    f.ecole("Collège du Fleuve — Niamey", "CFN", "Niamey", e->cycle, "Année du départ", debut.c_str(), fin.c_str(),
            ecole, annee, "Niger");
    const std::string t_debut = jour(-140), t_fin = jour(150);
    const QString terme =
        f.periodes(ecole, annee, "semestre", {{"Semestre en cours", t_debut.c_str(), t_fin.c_str()}}, 0).front();
    const QString classe = f.creer(QStringLiteral("classes"), Json{{"nom", "6e A"},
                                                                   {"niveau", j(e->niveau_filieres)},
                                                                   {"filiere", j(e->filiere)},
                                                                   {"note_sur", "20.00"},
                                                                   {"formule_moyenne", j(e->formule_simple)},
                                                                   {"capacite", 40},
                                                                   {"annee_scolaire", j(annee)},
                                                                   {"ecole", j(ecole)}});
    f.enseignant(ecole, annee, "Issoufou", "Moussa", {classe}, {e->mathematiques, e->francais});
    std::map<QString, std::vector<QString>> eleves;
    for (const char* prenom : {"Abdoulaye", "Fati", "Hamidou", "Rakia", "Sani", "Zara"})
        f.eleve(ecole, annee, classe, prenom, "Ibrahim", "M", "2014-01-10", eleves);
    const std::vector<QString>& p = eleves.at(classe);
    const QString& parti = p[2];
    const std::string d1 = jour(-60), d2 = jour(-20), d3 = jour(-50);
    noter(classe, e->mathematiques, terme, "Devoir 1", "devoir", d1.c_str(), "20",
          {{p[0], "12"}, {p[1], "9"}, {p[2], "4"}, {p[3], "15"}, {p[4], "11"}, {p[5], "7"}});
    const QString cachee = noter(classe, e->mathematiques, terme, "Devoir 2", "devoir", d2.c_str(), "20",
                                 {{p[0], "10"}, {p[1], "14"}, {p[2], "13"}, {p[3], "8"}, {p[4], "16"}, {p[5], "12"}});
    noter(classe, e->francais, terme, "Dictée", "devoir", d3.c_str(), "20",
          {{p[0], "13"}, {p[1], "11"}, {p[2], "7"}, {p[3], "9"}, {p[4], "14"}, {p[5], "10"}});

    // He left thirty days ago (written today), and is back today.
    const std::string depart = jour(-30);
    const auto sortie = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + parti + "/",
                                Json{{"is_active", false}, {"date_depart", depart}, {"motif_inactif", "depart"}});
    ASSERT_EQ(sortie.statut, 200) << sortie.corps.toStdString();
    const auto retour = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + parti + "/",
                                Json{{"is_active", true}});
    ASSERT_EQ(retour.statut, 200) << retour.corps.toStdString();

    // The grid of the evaluation he was away for lists the five others, and counts their marks;
    // the mark typed for him is kept, on a line of its own told out of his stay.
    const Json grille = direction->get(QStringLiteral("/evaluations/") + cachee + QStringLiteral("/notes/"));
    std::set<QString> listes, hors_sejour;
    long long notees = 0;
    for (const Json& l : valeurs::champ(grille, "lignes")) {
        if (valeurs::champ(l, "hors_sejour") == Json(true)) {
            hors_sejour.insert(texte(l, "eleve"));
            continue;
        }
        listes.insert(texte(l, "eleve"));
        notees += valeurs::champ(l, "valeur").is_null() ? 0 : 1;
    }
    EXPECT_FALSE(listes.count(parti));
    EXPECT_EQ(listes.size(), 5u);
    EXPECT_EQ(hors_sejour, std::set<QString>{parti});
    EXPECT_EQ(valeurs::entier(valeurs::champ(valeurs::champ(grille, "evaluation"), "nb_saisies")).value_or(-1), notees);
    for (const Json& ev : direction->pages(QStringLiteral("/evaluations/"), {{QStringLiteral("classe"), classe}}))
        if (texte(ev, "id") == cachee) {
            EXPECT_EQ(valeurs::entier(valeurs::champ(ev, "nb_saisies")).value_or(-1), notees);
        }

    // « Moyennes » in Mathematics: his average from the mark the grids show, 4 of the first.
    const Json maths = direction->get(QStringLiteral("/classes/") + classe + QStringLiteral("/moyennes/?matiere=") +
                                      e->mathematiques + QStringLiteral("&periode=") + terme);
    bool vu = false;
    for (const Json& l : valeurs::champ(maths, "eleves"))
        if (texte(l, "eleve") == parti) {
            vu = true;
            EXPECT_EQ(centiemes(valeurs::champ(l, "moyenne")), 400);
        }
    EXPECT_TRUE(vu);

    // Another left five days ago and is still away: the term's stop (on today) gives him no card.
    const QString absent = p[5];
    const std::string depart_absent = jour(-5);
    const auto sortie_absent =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + absent + "/",
                Json{{"is_active", false}, {"date_depart", depart_absent}, {"motif_inactif", "depart"}});
    ASSERT_EQ(sortie_absent.statut, 200) << sortie_absent.corps.toStdString();

    // His record, read before the stop: the term's average of what the grids show, as the stop
    // then writes it on his card (computed here from the grids' marks).
    const Json resultats =
        valeurs::champ(direction->get(QStringLiteral("/eleves/") + parti + QStringLiteral("/")), "resultats");
    const Arret arret = arreter(classe, terme);
    ASSERT_TRUE(arret.cartes.count(parti));
    const Arret::Carte& sienne = arret.cartes.at(parti);
    ASSERT_TRUE(sienne.moyenne.has_value());
    ASSERT_TRUE(sienne.lignes.count(e->mathematiques));
    EXPECT_EQ(sienne.lignes.at(e->mathematiques).moyenne, 400);
    EXPECT_EQ(centiemes(valeurs::champ(resultats, "moyenne")), *sienne.moyenne) << json::compact(resultats);

    // The card the stop wrote, and every reading of the term.
    arrets.push_back(arret);
    const Rangees r;
    lire(arret, r);

    // The one away has no card of the term, hence no figure of it on his record nor point on his
    // chart, though his marks stand.
    EXPECT_FALSE(arret.cartes.count(absent));
    std::vector<Json> siennes, du_terme;
    for (const Json& n : r.notes)
        if (texte(n, "eleve") == absent) siennes.push_back(n);
    EXPECT_EQ(siennes.size(), 3u);
    for (const Json& b : r.bulletins) {
        EXPECT_NE(texte(b, "eleve"), absent);
        if (texte(b, "periode") == terme) du_terme.push_back(b);
    }
    const series::Donnees d =
        series::moyennes_par_periode(siennes, r.evaluations, r.periodes, r.lecteur, r.matieres_niveau, {}, du_terme);
    EXPECT_FALSE(d.libelles.contains(QStringLiteral("Semestre en cours"))) << d.libelles.join(u',').toStdString();
    const Json sans_carte =
        valeurs::champ(direction->get(QStringLiteral("/eleves/") + absent + QStringLiteral("/")), "resultats");
    EXPECT_TRUE(valeurs::champ(sans_carte, "moyenne").is_null()) << json::compact(sans_carte);
}

}  // namespace
