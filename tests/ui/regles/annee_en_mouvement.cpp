// CTest label: annee_en_mouvement
// The school's year as it moves, walked as a school lives it on a school whose year runs from
// September to July in two semesters (a cycle on 40 with two streams): pupils marked, the cards
// stopped, a pupil moved to another class by each road (his enrolment, his pupil row), before or
// after the first stop, marked again, the cards stopped again; then the year transition. Every
// figure is checked against the test's own computation from the API's rows: one card per pupil
// in his enrolment's class, « Ne sur N » with N the class's cards, the class mean, the pupil's
// record and printed card, the class's count and pupils, the transition's proposals.
#include "soutien/moyennes_attendues.h"
#include "ui/regles/soutien_bulletins.h"

#include "socle/erreurs.h"
#include "soutien/ecole_septembre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

using essai_bulletins::texte;
using essai_bulletins::texte_du_pdf;
using soutien::EcoleSeptembre;

struct AnneeEnMouvement : ::testing::Test {
    static inline std::unique_ptr<soutien::InstanceDemo> instance;
    static inline std::unique_ptr<api::client::ClientApi> direction;
    static inline QString jeton;
    static inline const EcoleSeptembre* e = nullptr;
    static inline QString echec;
    static void SetUpTestSuite() {
        instance = std::make_unique<soutien::InstanceDemo>();
        direction = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
        jeton = instance->jeton();
        try {
            e = &soutien::creer_ecole_septembre(*instance);
        } catch (const Erreur& erreur) {
            echec = erreur.message();
        }
    }
    // A school that could not be made fails every case.
    void SetUp() override { ASSERT_NE(e, nullptr) << echec.toStdString(); }
    static void TearDownTestSuite() {
        e = nullptr;
        direction.reset();
        instance.reset();
    }
    static std::vector<Json> lignes(const QString& ressource) {
        return direction->pages(QStringLiteral("/ressources/") + ressource + QStringLiteral("/"));
    }
    static Json ligne(const QString& ressource, const QString& identifiant) {
        return direction->get(QStringLiteral("/ressources/%1/%2/").arg(ressource, identifiant));
    }
    static soutien::InstanceDemo::Reponse appeler(const QString& methode, const QString& chemin, const Json& corps) {
        return instance->appeler(methode, chemin, corps, jeton);
    }
    static Json arreter(const QString& classe, const QString& periode) {
        return direction->post(QStringLiteral("/ressources/bulletins/arreter/"),
                               Json{{"classe", json::utf8(classe)}, {"periode", json::utf8(periode)}});
    }
    static QString rang_ecrit(long long r) {
        return r == 1 ? QStringLiteral("1er") : QString::number(r) + QLatin1Char('e');
    }

    // The pupils a class holds by the API's enrolments: those of its year, not cancelled.
    static std::set<QString> inscrits(const QString& classe) {
        const QString annee = texte(ligne(QStringLiteral("classes"), classe), "annee_scolaire");
        std::set<QString> r;
        for (const Json& i : lignes(QStringLiteral("inscriptions")))
            if (texte(i, "classe") == classe && texte(i, "annee_scolaire") == annee &&
                texte(i, "statut") != QLatin1String("annulee"))
                r.insert(texte(i, "eleve"));
        return r;
    }

    // The rows of a class's cards for a term: its pupils' marks of the term, those of its own
    // evaluations and those a pupil brought from the class he left during the term.
    static attendues::Lignes rangs(const QString& classe, const QString& periode) {
        const std::set<QString> siens = inscrits(classe);
        attendues::Lignes r;
        r.classe = ligne(QStringLiteral("classes"), classe);
        if (const QString f = texte(r.classe, "formule_moyenne"); !f.isEmpty())
            r.formule = ligne(QStringLiteral("formules-moyenne"), f);
        r.matieres_niveau = lignes(QStringLiteral("matieres-niveau"));
        std::map<QString, Json> du_terme;
        for (const Json& ev : lignes(QStringLiteral("evaluations")))
            if (texte(ev, "periode") == periode) du_terme[texte(ev, "id")] = ev;
        std::set<QString> vues;
        for (const Json& n : lignes(QStringLiteral("notes"))) {
            const auto ev = du_terme.find(texte(n, "evaluation"));
            if (ev == du_terme.end() || !siens.count(texte(n, "eleve"))) continue;
            if (vues.insert(ev->first).second) r.evaluations.push_back(ev->second);
            r.notes[ev->first].push_back(n);
        }
        return r;
    }
};

using M = AnneeEnMouvement;

// The cards of one term, by class then pupil.
std::map<QString, std::map<QString, std::vector<Json>>> cartes_du_terme(const QString& periode) {
    std::map<QString, std::map<QString, std::vector<Json>>> r;
    for (const Json& b : M::lignes(QStringLiteral("bulletins")))
        if (texte(b, "periode") == periode) r[texte(b, "classe")][texte(b, "eleve")].push_back(b);
    return r;
}

// What a class shows of a stopped term, against the computation: one card per pupil it enrols
// and none for another, each pupil's average and « Ne sur N », the class mean of its cards, the
// record and the printed card.
void les_cartes_de(const QString& classe, const QString& periode) {
    SCOPED_TRACE(texte(M::ligne(QStringLiteral("classes"), classe), "nom").toStdString());
    const std::set<QString> siens = M::inscrits(classe);
    const attendues::Classe attendu = attendues::calculer(M::rangs(classe, periode));
    const auto cartes = cartes_du_terme(periode);
    const auto it = cartes.find(classe);
    ASSERT_NE(it, cartes.end());
    std::set<QString> tenues;
    for (const auto& [eleve, siennes] : it->second) {
        tenues.insert(eleve);
        EXPECT_EQ(siennes.size(), 1u) << eleve.toStdString();
    }
    EXPECT_EQ(tenues, siens);
    // No pupil holds a card of the term in two classes.
    for (const QString& eleve : siens)
        for (const auto& [autre, par_eleve] : cartes)
            if (autre != classe) {
                EXPECT_FALSE(par_eleve.count(eleve)) << eleve.toStdString();
            }

    const long long n = static_cast<long long>(siens.size());
    attendues::Fraction somme;
    long long avec_moyenne = 0;
    for (const QString& eleve : siens) {
        if (!it->second.count(eleve)) continue;
        const Json& b = it->second.at(eleve).front();
        SCOPED_TRACE(texte(b, "eleve_nom").toStdString());
        EXPECT_EQ(valeurs::entier(valeurs::champ(b, "effectif")).value_or(-1), n);
        const auto el = attendu.eleves.find(eleve);
        if (el == attendu.eleves.end() || !el->second.moyenne) {
            EXPECT_TRUE(valeurs::champ(b, "moyenne").is_null());
            EXPECT_EQ(texte(b, "rang"), QString());
            continue;
        }
        const auto moyenne = attendues::Fraction::de_json(valeurs::champ(b, "moyenne"));
        ASSERT_TRUE(moyenne.has_value());
        EXPECT_EQ(moyenne->centiemes(), *el->second.moyenne);
        EXPECT_EQ(texte(b, "rang"), M::rang_ecrit(el->second.rang));
        EXPECT_LE(el->second.rang, n);
        somme = somme + attendues::Fraction::de_centiemes(*el->second.moyenne);
        ++avec_moyenne;

        // The record: the same average and rank over as many pupils.
        const Json fiche = M::direction->get(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        const Json& resultats = valeurs::champ(fiche, "resultats");
        const auto sur_la_fiche = attendues::Fraction::de_json(valeurs::champ(resultats, "moyenne"));
        ASSERT_TRUE(sur_la_fiche.has_value());
        EXPECT_EQ(sur_la_fiche->centiemes(), *el->second.moyenne);
        EXPECT_EQ(valeurs::entier(valeurs::champ(resultats, "rang")).value_or(0), el->second.rang);
        EXPECT_EQ(valeurs::entier(valeurs::champ(resultats, "effectif")).value_or(0), n);

        // The printed card: « Rang : Ne sur N ».
        const QString pdf =
            QString(texte_du_pdf(*M::instance, QStringLiteral("/ressources/bulletins/") + texte(b, "id") + "/pdf/",
                                 M::jeton))
                .simplified();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Rang : ") + M::rang_ecrit(el->second.rang) + QStringLiteral(" sur ") +
                                 QString::number(n)))
            << pdf.toStdString();
    }
    EXPECT_GT(avec_moyenne, 0);
}

// A class's count and list of pupils follow its enrolments.
void les_effectifs_de(const QString& classe) {
    const std::set<QString> siens = M::inscrits(classe);
    const Json c = M::ligne(QStringLiteral("classes"), classe);
    SCOPED_TRACE(texte(c, "nom").toStdString());
    EXPECT_EQ(valeurs::entier(valeurs::champ(c, "effectif")).value_or(-1), static_cast<long long>(siens.size()));
    std::set<QString> listes;
    for (const Json& l : M::direction->pages(QStringLiteral("/classes/") + classe + QStringLiteral("/eleves/")))
        listes.insert(texte(l, "id"));
    EXPECT_EQ(listes, siens);
    for (const Json& el : M::lignes(QStringLiteral("eleves"))) {
        if (texte(el, "classe") == classe) {
            EXPECT_TRUE(siens.count(texte(el, "id"))) << texte(el, "nom").toStdString();
        }
        if (siens.count(texte(el, "id"))) {
            EXPECT_EQ(texte(el, "classe"), classe) << texte(el, "nom").toStdString();
        }
    }
}

struct Deplacement {
    const char* nom;
    bool par_inscription;  // else by his pupil row
    bool apres_un_arret;   // the cards of both classes stopped once before he moves
};

struct Deplacements : AnneeEnMouvement, ::testing::WithParamInterface<Deplacement> {};

TEST_P(Deplacements, une_carte_par_eleve_dans_la_classe_de_son_inscription) {
    const Deplacement& cas = GetParam();
    const QString& depart = e->classe_1a;
    const QString& arrivee = e->classe_1b;
    const QString& s1 = e->semestres.front();
    const QString eleve = e->eleves.at(depart).front();
    const QString inscription = e->inscriptions.at(eleve);

    if (cas.apres_un_arret) {
        arreter(depart, s1);
        arreter(arrivee, s1);
        les_cartes_de(depart, s1);
        les_cartes_de(arrivee, s1);
    }

    // He changes class.
    const auto r =
        cas.par_inscription
            ? appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/") + inscription + "/",
                      Json{{"classe", json::utf8(arrivee)}})
            : appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + eleve + "/",
                      Json{{"classe", json::utf8(arrivee)}});
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    EXPECT_EQ(texte(ligne(QStringLiteral("eleves"), eleve), "classe"), arrivee);
    EXPECT_EQ(texte(ligne(QStringLiteral("inscriptions"), inscription), "classe"), arrivee);
    EXPECT_EQ(texte(ligne(QStringLiteral("eleves"), eleve), "classe_nom"), QStringLiteral("Baobab 1 B"));
    les_effectifs_de(depart);
    les_effectifs_de(arrivee);

    // A mark in his new class, and one in his former class after he left.
    std::vector<QString> nouveaux(e->eleves.at(arrivee));
    nouveaux.push_back(eleve);
    Json notes = Json::array();
    const char* valeurs_[] = {"20", "30", "11", "39"};
    for (std::size_t k = 0; k < nouveaux.size(); ++k)
        notes.push_back(Json{{"eleve", json::utf8(nouveaux[k])}, {"valeur", valeurs_[k % 4]}, {"absent", false}});
    const Json ev = direction->post(QStringLiteral("/evaluations/"), Json{{"classe", json::utf8(arrivee)},
                                                                          {"matiere", json::utf8(e->mathematiques)},
                                                                          {"periode", json::utf8(s1)},
                                                                          {"titre", "Devoir 2"},
                                                                          {"type_eval", "devoir"},
                                                                          {"date", "2027-01-12"},
                                                                          {"bareme", "40"},
                                                                          {"coefficient", "2"}});
    direction->post(QStringLiteral("/evaluations/") + texte(ev, "id") + QStringLiteral("/notes/"),
                    Json{{"notes", notes}});

    const Json a1 = arreter(depart, s1);
    const Json a2 = arreter(arrivee, s1);
    EXPECT_EQ(valeurs::entier(valeurs::champ(a2, "arretes")).value_or(-1),
              static_cast<long long>(inscrits(arrivee).size()));
    EXPECT_EQ(valeurs::entier(valeurs::champ(a1, "arretes")).value_or(-1),
              static_cast<long long>(inscrits(depart).size()));
    les_cartes_de(depart, s1);
    les_cartes_de(arrivee, s1);
    // His marks of the term, in both classes, count on his one card.
    const attendues::Lignes siennes = rangs(arrivee, s1);
    std::set<QString> classes_notees;
    for (const Json& ev2 : siennes.evaluations)
        for (const Json& n : siennes.notes.at(texte(ev2, "id")))
            if (texte(n, "eleve") == eleve) classes_notees.insert(texte(ev2, "classe"));
    EXPECT_EQ(classes_notees, (std::set<QString>{depart, arrivee}));
    les_effectifs_de(depart);
    les_effectifs_de(arrivee);

    // Stopping the former class again leaves him without a card there.
    arreter(depart, s1);
    les_cartes_de(depart, s1);
    les_cartes_de(arrivee, s1);
}

INSTANTIATE_TEST_SUITE_P(Routes, Deplacements,
                         ::testing::Values(Deplacement{"inscription_avant_l_arret", true, false},
                                           Deplacement{"inscription_apres_l_arret", true, true},
                                           Deplacement{"fiche_avant_l_arret", false, false},
                                           Deplacement{"fiche_apres_l_arret", false, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A pupil row moved to a class of another year is refused with a sentence that names his enrolment.
TEST_F(AnneeEnMouvement, la_fiche_refuse_la_classe_d_une_autre_annee) {
    const Json an =
        direction->post(QStringLiteral("/ressources/annees-scolaires/"), Json{{"libelle", "2027-2028"},
                                                                              {"date_debut", "2027-09-01"},
                                                                              {"date_fin", "2028-07-31"},
                                                                              {"ecole", json::utf8(e->ecole)}});
    const Json plus_tard =
        direction->post(QStringLiteral("/ressources/classes/"), Json{{"nom", "Baobab 2 Sciences 2027"},
                                                                     {"niveau", json::utf8(e->niveau_2)},
                                                                     {"filiere", json::utf8(e->sciences)},
                                                                     {"annee_scolaire", texte(an, "id").toStdString()},
                                                                     {"ecole", json::utf8(e->ecole)}});
    const QString eleve = e->eleves.at(e->classe_1a).front();
    const auto r = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + eleve + "/",
                           Json{{"classe", texte(plus_tard, "id").toStdString()}});
    EXPECT_EQ(r.statut, 400);
    const QString phrase = texte(r.json, "detail");
    EXPECT_TRUE(phrase.contains(QStringLiteral("inscription de 2026-2027")) && phrase.contains("Baobab 1 A"))
        << r.corps.toStdString();
    EXPECT_EQ(texte(ligne(QStringLiteral("eleves"), eleve), "classe"), e->classe_1a);
    EXPECT_EQ(texte(ligne(QStringLiteral("inscriptions"), e->inscriptions.at(eleve)), "classe"), e->classe_1a);

    // Enrolled in that year, his row goes there; each enrolment keeps its class.
    const Json inscription =
        direction->post(QStringLiteral("/ressources/inscriptions/"), Json{{"eleve", json::utf8(eleve)},
                                                                          {"classe", plus_tard["id"]},
                                                                          {"type_inscription", "passage"},
                                                                          {"statut", "validee"},
                                                                          {"annee_scolaire", an["id"]},
                                                                          {"ecole", json::utf8(e->ecole)}});
    const auto r2 = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + eleve + "/",
                            Json{{"classe", plus_tard["id"]}});
    EXPECT_EQ(r2.statut, 200) << r2.corps.toStdString();
    EXPECT_EQ(texte(ligne(QStringLiteral("eleves"), eleve), "classe"), texte(plus_tard, "id"));
    EXPECT_EQ(texte(ligne(QStringLiteral("inscriptions"), e->inscriptions.at(eleve)), "classe"), e->classe_1a);
    EXPECT_EQ(texte(ligne(QStringLiteral("inscriptions"), texte(inscription, "id")), "classe"), texte(plus_tard, "id"));
}

// The year transition. A school of one year: no receiving year, nobody counted as carried. Then
// the next year made with classes of the same cycle and of another cycle whose level orders come
// between and after: each pupil is proposed, from the API's rows, the next level of his own
// cycle (none past its last), in his own stream where that level has streams, the same level and
// stream when he repeats (under half the scale), and no decision without an average.
TEST_F(AnneeEnMouvement, le_passage_suit_le_cycle_et_la_filiere_de_l_eleve) {
    const QString annee = e->annee;
    const QString base = QStringLiteral("/passage-annee/?ecole=") + e->ecole;
    const Json seule = direction->get(base + QStringLiteral("&source=") + annee + QStringLiteral("&cible=") + annee +
                                      QStringLiteral("&classe=") + e->classe_2s);
    EXPECT_TRUE(valeurs::champ(seule, "cible").is_null());
    EXPECT_TRUE(valeurs::champ(seule, "annees_cible").empty());
    EXPECT_EQ(valeurs::entier(valeurs::champ(valeurs::champ(seule, "avancement"), "faits")).value_or(-1), 0);
    EXPECT_EQ(valeurs::entier(valeurs::champ(valeurs::champ(seule, "avancement"), "taux")).value_or(-1), 0);
    const auto refus =
        appeler(QStringLiteral("POST"), QStringLiteral("/passage-annee/?ecole=") + e->ecole,
                Json{{"source", json::utf8(annee)}, {"cible", json::utf8(annee)}, {"lignes", Json::array()}});
    EXPECT_EQ(refus.statut, 400) << refus.corps.toStdString();

    // The next year and its classes; another cycle whose levels' orders fall between this one's.
    const QString suivante =
        texte(direction->post(QStringLiteral("/ressources/annees-scolaires/"), Json{{"libelle", "2027-2028"},
                                                                                    {"date_debut", "2027-09-01"},
                                                                                    {"date_fin", "2028-07-31"},
                                                                                    {"ecole", json::utf8(e->ecole)}}),
              "id");
    const QString autre_cycle =
        texte(direction->post(QStringLiteral("/ressources/cycles/"), Json{{"nom", "Cycle des Karités"},
                                                                          {"code", "KAR"},
                                                                          {"ordre", 31},
                                                                          {"bareme_defaut", "20.00"},
                                                                          {"formule_defaut", json::utf8(e->formule)},
                                                                          {"enseignant_unique", false},
                                                                          {"a_des_filieres", false},
                                                                          {"eleves_ont_un_compte", false}}),
              "id");
    const auto niveau = [&](const char* nom, int ordre) {
        return texte(direction->post(QStringLiteral("/ressources/niveaux/"),
                                     Json{{"nom", nom}, {"ordre", ordre}, {"cycle", json::utf8(autre_cycle)}}),
                     "id");
    };
    const QString karite_6 = niveau("Karité six", 6), karite_8 = niveau("Karité huit", 8),
                  karite_10 = niveau("Karité dix", 10);
    const auto classe = [&](const char* nom, const QString& n, const QString& filiere) {
        Json corps{{"nom", nom},
                   {"niveau", json::utf8(n)},
                   {"capacite", 35},
                   {"annee_scolaire", json::utf8(suivante)},
                   {"ecole", json::utf8(e->ecole)}};
        if (!filiere.isEmpty()) corps["filiere"] = json::utf8(filiere);
        return texte(direction->post(QStringLiteral("/ressources/classes/"), corps), "id");
    };
    classe("Karité 6", karite_6, {});
    classe("Karité 8", karite_8, {});
    classe("Karité 10", karite_10, {});
    classe("Baobab 1 2027", e->niveau_1, {});
    classe("Baobab 2 Lettres 2027", e->niveau_2, e->lettres);
    classe("Baobab 2 Sciences 2027", e->niveau_2, e->sciences);
    classe("Baobab 3 Sciences 2027", e->niveau_3, e->sciences);

    // The rule, from the API's rows.
    std::map<QString, Json> niveaux;
    for (const Json& n : lignes(QStringLiteral("niveaux"))) niveaux[texte(n, "id")] = n;
    std::vector<Json> accueil;
    for (const Json& c : lignes(QStringLiteral("classes")))
        if (texte(c, "annee_scolaire") == suivante) accueil.push_back(c);
    const auto ordre = [&](const QString& n) { return valeurs::entier_ou(valeurs::champ(niveaux[n], "ordre"), 0); };
    const auto attendue = [&](const Json& depart, bool redouble) -> QString {
        QString vise = texte(depart, "niveau");
        if (!redouble) {
            vise.clear();
            for (const auto& [id, n] : niveaux)
                if (texte(n, "cycle") == texte(niveaux[texte(depart, "niveau")], "cycle") &&
                    ordre(id) > ordre(texte(depart, "niveau")) && (vise.isEmpty() || ordre(id) < ordre(vise)))
                    vise = id;
        }
        bool filieres = false;
        for (const Json& c : accueil)
            filieres = filieres || (texte(c, "niveau") == vise && !texte(c, "filiere").isEmpty());
        for (const Json& c : accueil)
            if (texte(c, "niveau") == vise && (!filieres || texte(c, "filiere") == texte(depart, "filiere")))
                return texte(c, "id");
        return QString();
    };

    long long redoublants = 0, sans_moyenne = 0, derniers = 0, lettres = 0;
    for (const QString& depart : {e->classe_1a, e->classe_1b, e->classe_2s, e->classe_2l, e->classe_3s}) {
        const Json cl = ligne(QStringLiteral("classes"), depart);
        SCOPED_TRACE(texte(cl, "nom").toStdString());
        const Json p = direction->get(base + QStringLiteral("&source=") + annee + QStringLiteral("&classe=") + depart);
        ASSERT_EQ(texte(p, "cible"), suivante);
        ASSERT_EQ(valeurs::champ(p, "annees_cible").size(), 1u);
        const attendues::Classe calcul = attendues::calculer(rangs(depart, e->semestres.front()));
        std::map<QString, QString> eleve_de;
        for (const Json& i : lignes(QStringLiteral("inscriptions"))) eleve_de[texte(i, "id")] = texte(i, "eleve");
        ASSERT_EQ(valeurs::champ(p, "lignes").size(), inscrits(depart).size());
        for (const Json& l : valeurs::champ(p, "lignes")) {
            SCOPED_TRACE(texte(l, "eleve_nom").toStdString());
            const auto el = calcul.eleves.find(eleve_de[texte(l, "inscription")]);
            if (el == calcul.eleves.end() || !el->second.moyenne) {
                ++sans_moyenne;
                EXPECT_TRUE(valeurs::champ(l, "decision").is_null());
                EXPECT_TRUE(valeurs::champ(l, "classe_cible").is_null());
                continue;
            }
            // Admitted from half the scale (40).
            const bool redouble = *el->second.moyenne < 2000;
            redoublants += redouble ? 1 : 0;
            EXPECT_EQ(texte(l, "decision"), redouble ? QStringLiteral("Redouble") : QStringLiteral("Admis"));
            const QString voulue = attendue(cl, redouble);
            EXPECT_EQ(texte(l, "classe_cible"), voulue);
            derniers += !redouble && depart == e->classe_3s ? 1 : 0;
            lettres += !redouble && depart == e->classe_2l ? 1 : 0;
        }
    }
    // The cases the table had to hold.
    EXPECT_GE(redoublants, 3);
    EXPECT_EQ(sans_moyenne, 1);
    EXPECT_EQ(derniers, 2);
    EXPECT_EQ(lettres, 2);

    // Carried over: the class of the sciences stream as proposed; the count says so.
    const Json p =
        direction->get(base + QStringLiteral("&source=") + annee + QStringLiteral("&classe=") + e->classe_2s);
    Json envoi = Json::array();
    for (const Json& l : valeurs::champ(p, "lignes"))
        envoi.push_back(Json{{"inscription", l["inscription"]},
                             {"resultat", texte(l, "decision") == QLatin1String("Redouble") ? "redouble" : "admis"},
                             {"classe", l["classe_cible"]}});
    const Json fait =
        direction->post(QStringLiteral("/passage-annee/?ecole=") + e->ecole,
                        Json{{"source", json::utf8(annee)}, {"cible", json::utf8(suivante)}, {"lignes", envoi}});
    const long long crees = valeurs::entier(valeurs::champ(fait, "crees")).value_or(-1);
    EXPECT_EQ(crees, static_cast<long long>(envoi.size()));
    long long dans_la_cible = 0, total = 0;
    std::set<QString> portes;
    for (const Json& i : lignes(QStringLiteral("inscriptions")))
        if (texte(i, "annee_scolaire") == suivante) portes.insert(texte(i, "eleve"));
    // The count is the class's: its pupils of the year, and those of them carried.
    for (const Json& i : lignes(QStringLiteral("inscriptions")))
        if (texte(i, "annee_scolaire") == annee && texte(i, "statut") == QLatin1String("validee") &&
            texte(i, "classe") == e->classe_2s) {
            ++total;
            dans_la_cible += portes.count(texte(i, "eleve")) ? 1 : 0;
        }
    const Json apres =
        direction->get(base + QStringLiteral("&source=") + annee + QStringLiteral("&classe=") + e->classe_2s);
    EXPECT_EQ(valeurs::entier(valeurs::champ(valeurs::champ(apres, "avancement"), "faits")).value_or(-1),
              dans_la_cible);
    EXPECT_EQ(valeurs::entier(valeurs::champ(valeurs::champ(apres, "avancement"), "total")).value_or(-1), total);
    EXPECT_EQ(dans_la_cible, crees);
}

// A formula's words give its weights as their shares of the whole.
TEST_F(AnneeEnMouvement, les_mots_d_une_formule_donnent_les_parts_de_ses_poids) {
    struct Cas {
        int cc, ep;
    };
    for (const Cas c : {Cas{1, 2}, Cas{40, 60}, Cas{2, 1}, Cas{3, 1}}) {
        SCOPED_TRACE(std::to_string(c.cc) + ":" + std::to_string(c.ep));
        const QString code = QStringLiteral("essai-%1-%2").arg(c.cc).arg(c.ep);
        const QString f = texte(direction->post(QStringLiteral("/ressources/formules-moyenne/"),
                                                Json{{"nom", json::utf8(QStringLiteral("Pondérée ") + code)},
                                                     {"code", json::utf8(code)},
                                                     {"ordre", 20 + c.cc},
                                                     {"mode", "blocs"},
                                                     {"poids_controle_continu", c.cc},
                                                     {"poids_epreuve", c.ep}}),
                                "id");
        const auto r = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/classes/") + e->classe_1a + "/",
                               Json{{"formule_moyenne", json::utf8(f)}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        const Json lu =
            direction->get(QStringLiteral("/classes/") + e->classe_1a + QStringLiteral("/moyennes/?matiere=") +
                           e->mathematiques + QStringLiteral("&periode=") + e->semestres.front());
        // The share of each weight in their sum, in whole percents.
        const long long part = std::lround(100.0 * c.cc / (c.cc + c.ep));
        const QString mots = texte(lu, "calcul_moyenne");
        EXPECT_TRUE(mots.contains(QStringLiteral(" : %1 % contrôle continu").arg(part))) << mots.toStdString();
        EXPECT_TRUE(mots.contains(QStringLiteral("+ %1 % épreuve").arg(100 - part))) << mots.toStdString();
    }
}

}  // namespace
