// CTest label: moyennes_exactes
// A term's average and rank as every place shows them, against the test's own computation from
// the API's rows (`matieres-niveau.coefficient`, the evaluations' `bareme` and `coefficient`, the
// class's `note_sur` and formula): the stored card once stopped, the pupil record, the grades
// screen's subject averages (« Moyennes »), the printed card's text (« Coef. », its lines, its
// average and rank) and the year transition's proposal; on the school set up unlike the demo (a
// level on 100 with coefficients 4, 1 and 0 and a formula 25/75, a level with streams, an
// evaluation on 40 in a class on 20) and on the demo's classes.
#include "soutien/moyennes_attendues.h"
#include "ui/regles/soutien_bulletins.h"

#include "catalogue/regroupement.h"
#include "soutien/ecole_autre.h"
#include "soutien/sejour_attendu.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using essai_bulletins::id;
using essai_bulletins::texte;
using essai_bulletins::texte_du_pdf;
using soutien::EcoleAutre;

struct MoyennesExactes : ::testing::Test {
    static inline std::unique_ptr<soutien::InstanceDemo> instance;
    static inline std::unique_ptr<api::client::ClientApi> direction;
    static inline QString jeton;
    static inline const EcoleAutre* autre = nullptr;
    static void SetUpTestSuite() {
        instance = std::make_unique<soutien::InstanceDemo>();
        direction = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
        jeton = instance->jeton();
        autre = &soutien::creer_ecole_autre(*instance);
    }
    static void TearDownTestSuite() {
        autre = nullptr;
        direction.reset();
        instance.reset();
    }
    static std::vector<Json> lignes(const QString& ressource) {
        return direction->pages(QStringLiteral("/ressources/") + ressource + QStringLiteral("/"));
    }
    static Json ligne(const QString& ressource, const QString& identifiant) {
        return direction->get(QStringLiteral("/ressources/%1/%2/").arg(ressource, identifiant));
    }
    // The demo's class of that name in its open year.
    static Json classe_demo(const QString& nom) {
        for (const Json& c : lignes(QStringLiteral("classes")))
            if (texte(c, "nom") == nom && texte(c, "annee_libelle") == QLatin1String("2026-2027")) return c;
        return Json();
    }
    static Json periode_de_rang(const QString& classe, long long rang) {
        for (const Json& p : direction->get(QStringLiteral("/periodes/?classe=") + classe))
            if (valeurs::champ(p, "ordre") == rang) return p;
        return Json();
    }
    // The rows the computation reads, for a class and a term.
    static attendues::Lignes rangs(const QString& classe, const QString& periode) {
        attendues::Lignes r;
        r.classe = ligne(QStringLiteral("classes"), classe);
        if (const QString f = texte(r.classe, "formule_moyenne"); !f.isEmpty())
            r.formule = ligne(QStringLiteral("formules-moyenne"), f);
        r.matieres_niveau = lignes(QStringLiteral("matieres-niveau"));
        for (const Json& e : lignes(QStringLiteral("evaluations")))
            if (texte(e, "classe") == classe && texte(e, "periode") == periode) r.evaluations.push_back(e);
        std::set<QString> ids;
        for (const Json& e : r.evaluations) ids.insert(texte(e, "id"));
        // A pupil who had left the school by the term's day (its last, or today while it runs)
        // is not ranked with the class.
        const Json p = ligne(QStringLiteral("periodes"), periode);
        const QDate jour = std::min(soutien::jour_de_la_ligne(p, "date_fin"), instance->horloge().toUTC().date());
        std::set<QString> partis;
        for (const Json& el : lignes(QStringLiteral("eleves")))
            if (valeurs::champ(el, "sorties").is_array() && !soutien::dans_l_ecole_le(el, jour))
                partis.insert(texte(el, "id"));
        for (const Json& n : lignes(QStringLiteral("notes")))
            if (ids.count(texte(n, "evaluation")) && !partis.count(texte(n, "eleve")))
                r.notes[texte(n, "evaluation")].push_back(n);
        return r;
    }
    static QString rang_ecrit(long long r) {
        return r == 1 ? QStringLiteral("1er") : QString::number(r) + QLatin1Char('e');
    }
    static QString point(long long centiemes) { return attendues::ecrite(centiemes).replace(',', '.'); }
};

// The cards of a class and term as stored.
std::map<QString, Json> cartes(const std::vector<Json>& bulletins, const QString& classe, const QString& periode) {
    std::map<QString, Json> r;
    for (const Json& b : bulletins)
        if (texte(b, "classe") == classe && texte(b, "periode") == periode) r[texte(b, "eleve")] = b;
    return r;
}

// What every place shows of one class and term, against the computation.
void partout(const QString& classe, const QString& periode, const QString& nom_periode) {
    using M = MoyennesExactes;
    const attendues::Lignes rangs = M::rangs(classe, periode);
    const attendues::Classe attendu = attendues::calculer(rangs);
    ASSERT_FALSE(attendu.eleves.empty());
    const QString bareme =
        QString::number(static_cast<double>(attendu.bareme.n) / static_cast<double>(attendu.bareme.d));

    const Json arret = M::direction->post(QStringLiteral("/ressources/bulletins/arreter/"),
                                          Json{{"classe", json::utf8(classe)}, {"periode", json::utf8(periode)}});
    const std::map<QString, Json> stockees = cartes(M::lignes(QStringLiteral("bulletins")), classe, periode);
    EXPECT_EQ(valeurs::entier(valeurs::champ(arret, "arretes")).value_or(-1), static_cast<long long>(stockees.size()));

    // The stored card.
    for (const auto& [eleve, el] : attendu.eleves) {
        SCOPED_TRACE(eleve.toStdString());
        ASSERT_TRUE(stockees.count(eleve));
        const Json& b = stockees.at(eleve);
        if (!el.moyenne) {
            EXPECT_TRUE(valeurs::champ(b, "moyenne").is_null());
            continue;
        }
        EXPECT_EQ(texte(b, "moyenne"), M::point(*el.moyenne)) << texte(b, "eleve_nom").toStdString();
        EXPECT_EQ(texte(b, "rang"), M::rang_ecrit(el.rang)) << texte(b, "eleve_nom").toStdString();
    }

    // « Moyennes »: each subject's average, class by class.
    std::map<QString, QString> noms_matieres;
    for (const Json& m : M::direction->get(QStringLiteral("/classes/") + classe + QStringLiteral("/matieres/"))) {
        noms_matieres[texte(m, "id")] = texte(m, "nom");
        const Json lu = M::direction->get(QStringLiteral("/classes/") + classe + QStringLiteral("/moyennes/?matiere=") +
                                          texte(m, "id") + QStringLiteral("&periode=") + periode);
        for (const Json& l : valeurs::champ(lu, "eleves")) {
            const auto el = attendu.eleves.find(texte(l, "eleve"));
            const bool notee = el != attendu.eleves.end() && el->second.lignes.count(texte(m, "id"));
            if (!notee) {
                EXPECT_TRUE(valeurs::champ(l, "moyenne").is_null()) << texte(l, "nom_complet").toStdString();
                continue;
            }
            const auto v = attendues::Fraction::de_json(valeurs::champ(l, "moyenne"));
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(v->centiemes(), el->second.lignes.at(texte(m, "id")).moyenne)
                << texte(l, "nom_complet").toStdString() << " " << texte(m, "nom").toStdString();
        }
    }

    // The year transition: the mean of the terms' averages (the other terms computed the same way).
    std::map<QString, std::vector<long long>> par_terme;
    for (const Json& p : M::direction->get(QStringLiteral("/periodes/?classe=") + classe)) {
        const attendues::Classe c =
            texte(p, "id") == periode ? attendu : attendues::calculer(M::rangs(classe, texte(p, "id")));
        for (const auto& [eleve, el] : c.eleves)
            if (el.moyenne) par_terme[eleve].push_back(*el.moyenne);
    }
    const Json proposition = M::direction->get(QStringLiteral("/passage-annee/?source=") +
                                               texte(rangs.classe, "annee_scolaire") + QStringLiteral("&classe=") +
                                               classe + QStringLiteral("&ecole=") + texte(rangs.classe, "ecole"));
    std::map<QString, Json> proposees;  // pupil -> his line, by his enrolment in the class
    std::map<QString, QString> eleve_de;
    for (const Json& i : M::lignes(QStringLiteral("inscriptions")))
        if (texte(i, "classe") == classe) eleve_de[texte(i, "id")] = texte(i, "eleve");
    for (const Json& l : valeurs::champ(proposition, "lignes"))
        if (eleve_de.count(texte(l, "inscription"))) proposees[eleve_de.at(texte(l, "inscription"))] = l;

    std::set<QString> partis;  // pupils out of the school today
    for (const Json& e : M::lignes(QStringLiteral("eleves")))
        if (texte(e, "etat") != QStringLiteral("actif")) partis.insert(texte(e, "id"));

    // The record, the printed card and the transition, pupil by pupil.
    for (const auto& [eleve, el] : attendu.eleves) {
        if (!el.moyenne) continue;
        const Json& b = stockees.at(eleve);
        const QString nom = texte(b, "eleve_nom");
        SCOPED_TRACE(nom.toStdString());
        const Json fiche = M::direction->get(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        const Json& resultats = valeurs::champ(fiche, "resultats");
        EXPECT_EQ(texte(resultats, "periode_nom"), nom_periode);
        const auto sur_la_fiche = attendues::Fraction::de_json(valeurs::champ(resultats, "moyenne"));
        ASSERT_TRUE(sur_la_fiche.has_value());
        EXPECT_EQ(sur_la_fiche->centiemes(), *el.moyenne);
        EXPECT_EQ(valeurs::entier(valeurs::champ(resultats, "rang")).value_or(0), el.rang);
        // The record's subject lines carry the level's weights.
        for (const Json& m : valeurs::champ(resultats, "matieres")) {
            for (const auto& [matiere, l] : el.lignes)
                if (noms_matieres.count(matiere) && noms_matieres.at(matiere) == texte(m, "matiere")) {
                    const auto c = attendues::Fraction::de_json(valeurs::champ(m, "coefficient"));
                    ASSERT_TRUE(c.has_value()) << texte(m, "matiere").toStdString();
                    EXPECT_EQ(c->centiemes(), l.coefficient.centiemes()) << texte(m, "matiere").toStdString();
                }
        }

        // The printed card: its average and rank, and each line's « Coef. » and average.
        const QString pdf =
            texte_du_pdf(*M::instance, QStringLiteral("/ressources/bulletins/") + texte(b, "id") + "/pdf/", M::jeton);
        ASSERT_FALSE(pdf.isEmpty());
        const QString plat = QString(pdf).simplified();
        EXPECT_TRUE(plat.contains(QStringLiteral("Coef.")));
        EXPECT_TRUE(plat.contains(QStringLiteral("Moyenne : ") + attendues::ecrite(*el.moyenne) +
                                  QStringLiteral(" / ") + bareme))
            << plat.toStdString();
        EXPECT_TRUE(plat.contains(QStringLiteral("Rang : ") + M::rang_ecrit(el.rang) + QStringLiteral(" sur")))
            << plat.toStdString();
        for (const auto& [matiere, l] : el.lignes) {
            if (!noms_matieres.count(matiere)) continue;
            QString coef = QString::number(static_cast<double>(l.coefficient.n) / static_cast<double>(l.coefficient.d));
            coef.replace(QLatin1Char('.'), QLatin1Char(','));
            const QString attendue = QRegularExpression::escape(noms_matieres.at(matiere)) + QStringLiteral(" ") +
                                     QRegularExpression::escape(coef) + QStringLiteral(" ") +
                                     QRegularExpression::escape(attendues::ecrite(l.moyenne)) + QStringLiteral(" ");
            EXPECT_TRUE(QRegularExpression(attendue).match(plat).hasMatch()) << attendue.toStdString() << "\n"
                                                                             << plat.toStdString();
        }

        // The transition's proposal: every pupil still in the school (one gone since the term, as
        // the demo's pupil who left on the 1st of this month, is proposed nowhere).
        if (partis.count(eleve)) {
            EXPECT_FALSE(proposees.count(eleve));
            continue;
        }
        ASSERT_TRUE(proposees.count(eleve));
        const std::vector<long long>& termes = par_terme[eleve];
        attendues::Fraction somme;
        for (long long t : termes) somme = somme + attendues::Fraction::de_centiemes(t);
        const long long annee = (somme / attendues::Fraction{static_cast<long long>(termes.size()), 1}).centiemes();
        const auto propose = attendues::Fraction::de_json(valeurs::champ(proposees.at(eleve), "moyenne"));
        ASSERT_TRUE(propose.has_value());
        EXPECT_EQ(propose->centiemes(), annee);
    }
}

// The level on 100 with Mathématiques 4, Français 1 and EPS 0, its class created without a scale
// nor a formula (the cycle's 100 and 25/75): the pupil without French is weighed by his
// Mathematics alone.
TEST_F(MoyennesExactes, un_niveau_sur_100_aux_coefficients_4_1_et_0) {
    partout(autre->classe_100, autre->periode, QStringLiteral("Trimestre 3"));
    const attendues::Classe c = attendues::calculer(rangs(autre->classe_100, autre->periode));
    const attendues::Eleve& seul = c.eleves.at(autre->sans_francais);
    EXPECT_FALSE(seul.lignes.count(autre->francais));
    ASSERT_TRUE(seul.lignes.count(autre->eps));
    EXPECT_TRUE(seul.lignes.at(autre->eps).coefficient.nul());
    EXPECT_EQ(seul.moyenne, seul.lignes.at(autre->mathematiques).moyenne);
    // Equal averages share their rank.
    EXPECT_EQ(c.eleves.at(autre->egal_1).moyenne, c.eleves.at(autre->egal_2).moyenne);
    const std::map<QString, Json> b = cartes(lignes(QStringLiteral("bulletins")), autre->classe_100, autre->periode);
    EXPECT_EQ(texte(b.at(autre->egal_1), "rang"), texte(b.at(autre->egal_2), "rang"));
    // The printed card keeps the EPS line, of coefficient 0.
    const QString pdf = texte_du_pdf(
        *instance, QStringLiteral("/ressources/bulletins/") + texte(b.at(autre->sans_francais), "id") + "/pdf/", jeton);
    EXPECT_TRUE(QString(pdf).simplified().contains(QStringLiteral("Éducation physique et sportive 0 ")))
        << pdf.toStdString();
}

// The class on 20 of a stream: the stream's coefficient over the row without stream, an
// evaluation on 40, an absent pupil; one card's lines average x,xx5 exactly, read half to even.
TEST_F(MoyennesExactes, une_filiere_sur_20_avec_une_evaluation_sur_40) {
    partout(autre->classe_20, autre->periode, QStringLiteral("Trimestre 3"));
    const attendues::Lignes r = rangs(autre->classe_20, autre->periode);
    const attendues::Classe c = attendues::calculer(r);
    const attendues::Eleve& demi = c.eleves.at(autre->demi);
    attendues::Fraction points, poids;
    for (const auto& [m, l] : demi.lignes) {
        points = points + attendues::Fraction::de_centiemes(l.moyenne) * l.coefficient;
        poids = poids + l.coefficient;
    }
    const attendues::Fraction exacte = points / poids;
    ASSERT_EQ((exacte * attendues::Fraction{1000, 1}).d, 1);
    ASSERT_EQ((exacte * attendues::Fraction{1000, 1}).n % 10, 5) << "the lines do not average x,xx5";
    const long long pair = demi.moyenne.value_or(-1);
    EXPECT_EQ(pair % 2, 0);
    const std::map<QString, Json> b = cartes(lignes(QStringLiteral("bulletins")), autre->classe_20, autre->periode);
    EXPECT_EQ(texte(b.at(autre->demi), "moyenne"), point(pair));
    EXPECT_EQ(c.eleves.at(autre->egal_20_1).moyenne, c.eleves.at(autre->egal_20_2).moyenne);
    EXPECT_EQ(texte(b.at(autre->egal_20_1), "rang"), texte(b.at(autre->egal_20_2), "rang"));
}

// The demo's classes, term 1: on 10 (6e année A) and on 20 (7e année A), and 1re année A.
TEST_F(MoyennesExactes, les_classes_de_la_demo) {
    for (const char* nom : {"6e année A", "1re année A", "7e année A"}) {
        SCOPED_TRACE(nom);
        const Json c = classe_demo(QString::fromUtf8(nom));
        ASSERT_TRUE(c.is_object());
        const Json p = periode_de_rang(id(c["id"]), 1);
        ASSERT_TRUE(p.is_object());
        partout(id(c["id"]), id(p["id"]), texte(p, "nom"));
    }
}

// Cheick Konaté of 6e année A, term 1: (7,00 x 2 + 6,75 x 2 + 9,25) / 5 = 7,35, fifth.
TEST_F(MoyennesExactes, cheick_konate_a_7_35_et_le_5e_rang) {
    const Json c = classe_demo(QStringLiteral("6e année A"));
    ASSERT_TRUE(c.is_object());
    const Json p = periode_de_rang(id(c["id"]), 1);
    direction->post(QStringLiteral("/ressources/bulletins/arreter/"), Json{{"classe", c["id"]}, {"periode", p["id"]}});
    Json carte;
    for (const auto& [eleve, b] : cartes(lignes(QStringLiteral("bulletins")), id(c["id"]), id(p["id"])))
        if (texte(b, "eleve_nom") == QStringLiteral("Cheick Konaté")) carte = b;
    ASSERT_TRUE(carte.is_object());
    const attendues::Classe a = attendues::calculer(rangs(id(c["id"]), id(p["id"])));
    const attendues::Eleve& lui = a.eleves.at(texte(carte, "eleve"));
    EXPECT_EQ(lui.moyenne, 735);
    EXPECT_EQ(lui.rang, 5);
    EXPECT_EQ(texte(carte, "moyenne"), QStringLiteral("7.35"));
    EXPECT_EQ(texte(carte, "rang"), QStringLiteral("5e"));
}

// A class sent without a scale nor a formula takes its cycle's: on a level of the demo's cycle
// on 10, it is marked on 10.
TEST_F(MoyennesExactes, une_classe_sans_bareme_prend_celui_de_son_cycle) {
    const Json modele = classe_demo(QStringLiteral("6e année A"));
    const Json niveau = ligne(QStringLiteral("niveaux"), texte(modele, "niveau"));
    const Json cycle = ligne(QStringLiteral("cycles"), texte(niveau, "cycle"));
    ASSERT_EQ(attendues::Fraction::de_json(valeurs::champ(cycle, "bareme_defaut"))->centiemes(), 1000);
    const Json nouvelle =
        direction->post(QStringLiteral("/ressources/classes/"), Json{{"nom", "6e année Z"},
                                                                     {"niveau", modele["niveau"]},
                                                                     {"annee_scolaire", modele["annee_scolaire"]},
                                                                     {"ecole", modele["ecole"]}});
    EXPECT_EQ(attendues::Fraction::de_json(valeurs::champ(nouvelle, "note_sur"))->centiemes(), 1000);
    EXPECT_EQ(texte(nouvelle, "formule_moyenne"), texte(cycle, "formule_defaut"));
    // A scale sent is kept.
    const Json sur_20 =
        direction->post(QStringLiteral("/ressources/classes/"), Json{{"nom", "6e année Y"},
                                                                     {"niveau", modele["niveau"]},
                                                                     {"note_sur", "20"},
                                                                     {"formule_moyenne", modele["formule_moyenne"]},
                                                                     {"annee_scolaire", modele["annee_scolaire"]},
                                                                     {"ecole", modele["ecole"]}});
    EXPECT_EQ(attendues::Fraction::de_json(valeurs::champ(sur_20, "note_sur"))->centiemes(), 2000);
}

// The marks 6,25 and 13,00 of one subject average 9,625: the card, « Moyennes », the record and
// the marks' statement (« Relevé de notes ») all read the half to even 9,62.
TEST_F(MoyennesExactes, une_moyenne_en_x_xx5_se_lit_paire_partout) {
    const auto creer = [](const char* ressource, const Json& corps) {
        return texte(direction->post(QStringLiteral("/ressources/") + QString::fromLatin1(ressource) + "/", corps),
                     "id");
    };
    const QString classe = creer("classes", Json{{"nom", "Seconde R demi"},
                                                 {"niveau", json::utf8(autre->niveau_filieres)},
                                                 {"note_sur", "20"},
                                                 {"formule_moyenne", json::utf8(autre->formule_simple)},
                                                 {"annee_scolaire", json::utf8(autre->annee)},
                                                 {"ecole", json::utf8(autre->ecole)}});
    creer("affectations-enseignant", Json{{"enseignant", json::utf8(autre->enseignant)},
                                          {"classe", json::utf8(classe)},
                                          {"matiere", json::utf8(autre->mathematiques)},
                                          {"annee_scolaire", json::utf8(autre->annee)}});
    const QString eleve = creer("eleves", Json{{"prenom", "Salif"},
                                               {"nom", "Doumbia"},
                                               {"sexe", "M"},
                                               {"date_naissance", "2011-02-03"},
                                               // In the school from the term's first day, whatever
                                               // today is (the year ran through 2026).
                                               {"date_inscription", "2026-09-01"},
                                               {"classe", json::utf8(classe)},
                                               {"annee_scolaire", json::utf8(autre->annee)},
                                               {"ecole", json::utf8(autre->ecole)}});
    for (const char* note : {"6.25", "13.00"}) {
        const Json ev =
            direction->post(QStringLiteral("/evaluations/"), Json{{"classe", json::utf8(classe)},
                                                                  {"matiere", json::utf8(autre->mathematiques)},
                                                                  {"periode", json::utf8(autre->periode)},
                                                                  {"titre", std::string("Devoir ") + note},
                                                                  {"type_eval", "devoir"},
                                                                  {"date", "2026-10-01"},
                                                                  {"bareme", "20"},
                                                                  {"coefficient", "1"}});
        direction->post(QStringLiteral("/evaluations/") + texte(ev, "id") + QStringLiteral("/notes/"),
                        Json{{"notes", Json::array({Json{{"eleve", json::utf8(eleve)}, {"valeur", note}}})}});
    }
    const attendues::Classe a = attendues::calculer(rangs(classe, autre->periode));
    ASSERT_TRUE(a.eleves.count(eleve));
    const long long attendue = a.eleves.at(eleve).moyenne.value_or(-1);
    EXPECT_EQ(attendues::ecrite(attendue), QStringLiteral("9,62"));
    partout(classe, autre->periode, QStringLiteral("Trimestre 3"));

    // « Relevé de notes », a line per pupil: the same figure.
    const attendues::Lignes r = rangs(classe, autre->periode);
    std::vector<Json> notes;
    for (const auto& [ev, n] : r.notes) notes.insert(notes.end(), n.begin(), n.end());
    const std::vector<Json> releve =
        regroupement::releve_par_eleve(notes, r.evaluations, {ligne(QStringLiteral("eleves"), eleve)});
    ASSERT_EQ(releve.size(), 1u);
    EXPECT_EQ(texte(releve.front(), "moyenne"), attendues::ecrite(attendue));
}

}  // namespace
