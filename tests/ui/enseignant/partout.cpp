// CTest label: bulletins_justes
// One average and one rank wherever a report card's figure shows, on a class marked on 10 and one
// marked on 20 of the demo instance, each given a control of coefficient 3 on a scale of its own
// beside its exams, under the formula by blocks and under the plain mean: the stored card, the
// council page, the pupil record, the grades screen's averages, the printed card (its PDF's text)
// and the year transition's proposal give the same figure; the card's lines give its total and
// their words are judged on the class's scale; « Arrêter les bulletins » run twice leaves one card
// per pupil and term.
#include "ui/regles/soutien_bulletins.h"

#include "soutien/impression.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/ressource_sur_miroir.h"
#include "soutien/sejour_attendu.h"
#include "ui/enseignant/conseil.h"

#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

using namespace essai_bulletins;

struct Partout : ::testing::Test {
    static inline std::unique_ptr<soutien::InstanceDemo> instance;
    static inline std::unique_ptr<api::client::ClientApi> direction;
    static inline QString jeton;
    static void SetUpTestSuite() {
        instance = std::make_unique<soutien::InstanceDemo>();
        direction = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
        jeton = instance->jeton();
    }
    static void TearDownTestSuite() {
        direction.reset();
        instance.reset();
    }

    static std::vector<Json> lignes(const QString& ressource) {
        return direction->pages(QStringLiteral("/ressources/") + ressource + QStringLiteral("/"));
    }

    // The class of that name in the open year of its school, and its open year's first term.
    static Json classe(const QString& nom) {
        for (const Json& c : lignes(QStringLiteral("classes")))
            if (texte(c, "nom") == nom && texte(c, "annee_libelle") == QLatin1String("2026-2027")) return c;
        return Json();
    }
    static Json premier_trimestre(const Json& classe) {
        for (const Json& p : direction->get(QStringLiteral("/periodes/?classe=") + id(classe["id"])))
            if (valeurs::champ(p, "ordre") == 1) return p;
        return Json();
    }
};

// A control out of 10 with a coefficient of 3 in the class's first subject, every pupil marked
// but one absent, the marks drawn from the pupil's rank (with quarters).
void ajouter_un_controle(api::client::ClientApi& c, const Json& classe, const Json& periode) {
    const Json matieres = c.get(QStringLiteral("/classes/") + id(classe["id"]) + QStringLiteral("/matieres/"));
    ASSERT_TRUE(matieres.is_array() && !matieres.empty());
    const Json e = c.post(QStringLiteral("/evaluations/"), Json{{"classe", classe["id"]},
                                                                {"matiere", matieres.front()["id"]},
                                                                {"periode", periode["id"]},
                                                                {"titre", "Interrogation écrite"},
                                                                {"type_eval", "interrogation"},
                                                                {"date", texte(periode, "date_debut").toStdString()},
                                                                {"bareme", "10"},
                                                                {"coefficient", "3"}});
    const QString chemin = QStringLiteral("/evaluations/") + id(e["id"]) + QStringLiteral("/notes/");
    Json notes = Json::array();
    int k = 0;
    const Json grille = c.get(chemin);
    for (const Json& l : valeurs::champ(grille, "lignes")) {
        const bool absent = k == 2;
        const int quarts = 12 + (k * 13) % 28;  // 3,00 to 9,75
        notes.push_back(Json{{"eleve", l["eleve"]},
                             {"valeur", absent ? Json() : Json(QString::number(quarts / 4.0, 'f', 2).toStdString())},
                             {"absent", absent},
                             {"appreciation", ""}});
        ++k;
    }
    c.post(chemin, Json{{"notes", notes}});
}

// The printed card's subject lines, read from its text: each subject's name followed by its
// coefficient, average, rank and words (the school's template's columns).
struct LigneImprimee {
    double coefficient = 0, moyenne = 0;
    QString appreciation;
};

std::map<QString, LigneImprimee> lignes_imprimees(const QString& pdf, const std::vector<QString>& matieres) {
    std::map<QString, LigneImprimee> r;
    const QString plat = QString(pdf).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    for (const QString& m : matieres) {
        const QRegularExpression ligne(QRegularExpression::escape(m) +
                                       QStringLiteral(" (\\d+(?:,\\d+)?) (\\d+,\\d\\d) \\d+(?:er|e) "
                                                      "(Très bien|Assez bien|Bien|Passable|Insuffisant)"));
        const QRegularExpressionMatch t = ligne.match(plat);
        if (!t.hasMatch()) continue;
        const auto nombre = [&](int i) { return t.captured(i).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
        r[m] = LigneImprimee{nombre(1), nombre(2), t.captured(3)};
    }
    return r;
}

QString dans(const QString& texte, const QString& motif) {
    const QRegularExpressionMatch m = QRegularExpression(motif).match(texte);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Every place of one class, under each formula the school may choose.
void partout(const char* nom_classe, double sur) {
    auto& direction = Partout::direction;
    auto& instance = Partout::instance;
    const QString& jeton = Partout::jeton;
    const auto lignes = [](const QString& r) { return Partout::lignes(r); };
    // The formulas the school may choose.
    QString blocs, plat;
    for (const Json& f : lignes(QStringLiteral("formules-moyenne")))
        (texte(f, "mode") == QLatin1String("blocs") ? blocs : plat) = id(f["id"]);
    ASSERT_FALSE(blocs.isEmpty());
    ASSERT_FALSE(plat.isEmpty());

    const struct {
        const char* classe;
        double sur;
    } cl{nom_classe, sur};
    {
        const Json c = Partout::classe(QString::fromUtf8(cl.classe));
        ASSERT_TRUE(c.is_object()) << cl.classe;
        ASSERT_DOUBLE_EQ(moyenne_generale::bareme_de_la_classe(c), cl.sur);
        const Json p = Partout::premier_trimestre(c);
        ASSERT_TRUE(p.is_object()) << cl.classe;
        ajouter_un_controle(*direction, c, p);
        // The class's marks of the term and the rows the rule reads.
        std::vector<Json> evaluations;
        for (const Json& e : lignes(QStringLiteral("evaluations")))
            if (texte(e, "classe") == id(c["id"]) && texte(e, "periode") == id(p["id"])) evaluations.push_back(e);
        std::set<QString> ids;
        for (const Json& e : evaluations) ids.insert(id(e["id"]));
        // The term's pupils are the class's on its day (its last, or today while it runs): one
        // gone from the school by then is on no card, one who left after it keeps his.
        const QDate aujourdhui = instance->horloge().toUTC().date();
        const QDate fin_du_terme = QDate::fromString(texte(p, "date_fin").left(10), Qt::ISODate);
        const QDate jour_du_terme = fin_du_terme.isValid() && fin_du_terme < aujourdhui ? fin_du_terme : aujourdhui;
        std::set<QString> partis;
        long long du_terme = 0;
        for (const Json& i : lignes(QStringLiteral("inscriptions"))) {
            if (texte(i, "classe") != id(c["id"]) || texte(i, "statut") != QStringLiteral("validee")) continue;
            Json sans_entree = i;
            sans_entree.erase("date_inscription");  // one who came later holds his card of the term
            if (soutien::dans_l_ecole_le(sans_entree, jour_du_terme))
                ++du_terme;
            else
                partis.insert(texte(i, "eleve"));
        }
        std::vector<Json> notes;
        for (const Json& n : lignes(QStringLiteral("notes")))
            if (ids.count(texte(n, "evaluation")) && !partis.count(texte(n, "eleve"))) notes.push_back(n);
        std::map<QString, Json> rangs;
        for (const char* r : {"matieres", "formules-moyenne", "niveaux", "cycles"})
            for (const Json& l : lignes(QString::fromLatin1(r)))
                rangs[QString::fromLatin1(r) + QLatin1Char('/') + id(l["id"])] = l;
        for (const QString& formule : {blocs, plat}) {
            SCOPED_TRACE(std::string(cl.classe) + (formule == blocs ? " par blocs" : " en moyenne simple"));
            direction->envoyer(QStringLiteral("PATCH"), QStringLiteral("/ressources/classes/") + id(c["id"]) + "/",
                               Json{{"formule_moyenne", formule.toStdString()}});
            // Stopped twice: one card per pupil of the class and term.
            for (int fois = 0; fois < 2; ++fois)
                direction->post(QStringLiteral("/ressources/bulletins/arreter/"),
                                Json{{"classe", c["id"]}, {"periode", p["id"]}});
            const std::vector<Json> toutes = lignes(QStringLiteral("bulletins"));
            std::vector<Json> cartes;
            std::map<std::pair<QString, QString>, int> par_eleve;
            for (const Json& b : toutes) {
                ++par_eleve[{texte(b, "eleve"), texte(b, "periode")}];
                if (texte(b, "classe") == id(c["id"]) && texte(b, "periode") == id(p["id"])) cartes.push_back(b);
            }
            for (const auto& [cle, n] : par_eleve) EXPECT_EQ(n, 1) << cle.first.toStdString();
            ASSERT_EQ(static_cast<long long>(cartes.size()), du_terme);

            // The stored cards follow the marks by the one rule; ranks follow the averages.
            Json classe_lue = c;
            classe_lue["formule_moyenne"] = formule.toStdString();
            const moyenne_generale::Classement attendu = moyenne_generale::classer(
                classe_lue, evaluations, notes,
                [&](const QString& r, const QString& i) -> std::optional<Json> {
                    const auto it = rangs.find(r + QLatin1Char('/') + i);
                    return it == rangs.end() ? std::nullopt : std::optional<Json>(it->second);
                },
                lignes(QStringLiteral("matieres-niveau")));
            ASSERT_GT(attendu.classes, 3);
            for (const Json& b : cartes) {
                const auto a = attendu.eleves.find(texte(b, "eleve"));
                ASSERT_NE(a, attendu.eleves.end());
                ASSERT_TRUE(a->second.moyenne);
                EXPECT_EQ(texte(b, "moyenne"), QString::number(*a->second.moyenne, 'f', 2))
                    << texte(b, "eleve_nom").toStdString();
                EXPECT_EQ(texte(b, "rang"), moyenne_generale::rang_ecrit(a->second.rang));
                EXPECT_EQ(texte(b, "appreciation"), moyenne_generale::appreciation(*a->second.moyenne, cl.sur));
            }

            // The council page: the same average and rank on each line, in rank order.
            essai_ressource::Banc banc;
            banc.poser(QStringLiteral("periodes"), lignes(QStringLiteral("periodes")));
            banc.poser(QStringLiteral("bulletins"), toutes);
            soutien::EspaceOuvert espace(direction.get(), nullptr, banc.miroir.get(), banc.dossier.chemin());
            ressource::EcranRessource* ecran = soutien::ouvrir_la_liste(*espace.e, QStringLiteral("bulletins"));
            ASSERT_NE(ecran, nullptr);
            conseil::PageConseil conseil(ecran, id(c["id"]), id(p["id"]));
            ASSERT_EQ(conseil.tableau->rowCount(), static_cast<int>(cartes.size()));
            std::map<QString, std::pair<QString, QString>> au_conseil;  // pupil's name -> average, rank
            double avant = 1e9;
            for (int r = 0; r < conseil.tableau->rowCount(); ++r) {
                const QString m = soutien::texte_de_cellule(conseil.tableau, r, conseil::MOYENNE);
                au_conseil[soutien::texte_de_cellule(conseil.tableau, r, conseil::ELEVE)] = {
                    m, soutien::texte_de_cellule(conseil.tableau, r, conseil::RANG)};
                const double v = QString(m).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                EXPECT_LE(v, avant) << "line " << r;
                avant = v;
            }

            // Two pupils followed through every place: the first and the last.
            std::vector<Json> suivies = cartes;
            std::sort(suivies.begin(), suivies.end(), [](const Json& a, const Json& b) {
                return texte(a, "moyenne").toDouble() > texte(b, "moyenne").toDouble();
            });
            suivies = {suivies.front(), suivies.back()};
            const Json proposition = direction->get(QStringLiteral("/passage-annee/?source=") +
                                                    texte(c, "annee_scolaire") + QStringLiteral("&classe=") +
                                                    id(c["id"]) + QStringLiteral("&ecole=") + texte(c, "ecole"));
            const Json matieres =
                direction->get(QStringLiteral("/classes/") + id(c["id"]) + QStringLiteral("/matieres/"));
            std::map<QString, std::map<QString, double>> ecran_des_notes;  // subject's name -> pupil -> average
            std::vector<QString> noms;
            for (const Json& m : matieres) {
                noms.push_back(texte(m, "nom"));
                const Json lu =
                    direction->get(QStringLiteral("/classes/") + id(c["id"]) + QStringLiteral("/moyennes/?matiere=") +
                                   id(m["id"]) + QStringLiteral("&periode=") + id(p["id"]));
                for (const Json& l : valeurs::champ(lu, "eleves"))
                    if (const auto v = valeurs::reel(valeurs::champ(l, "moyenne")))
                        ecran_des_notes[texte(m, "nom")][texte(l, "eleve")] = *v;
            }
            for (const Json& b : suivies) {
                const QString nom = texte(b, "eleve_nom");
                SCOPED_TRACE(nom.toStdString());
                const double moyenne = texte(b, "moyenne").toDouble();
                const QString ecrite = moyenne_generale::ecrite(moyenne);
                const QString rang = texte(b, "rang");
                EXPECT_EQ(au_conseil[nom], std::make_pair(ecrite, rang));

                // The pupil record.
                const Json fiche = direction->get(QStringLiteral("/eleves/") + texte(b, "eleve") + QStringLiteral("/"));
                const Json& resultats = valeurs::champ(fiche, "resultats");
                EXPECT_DOUBLE_EQ(valeurs::reel(valeurs::champ(resultats, "moyenne")).value_or(-1), moyenne);
                EXPECT_EQ(moyenne_generale::rang_ecrit(valeurs::entier(valeurs::champ(resultats, "rang")).value_or(0)),
                          rang);

                // The year transition: the term is the year's only marked one.
                double passage = -1;
                for (const Json& l : valeurs::champ(proposition, "lignes"))
                    if (texte(l, "eleve_nom") == nom)
                        passage = valeurs::reel(valeurs::champ(l, "moyenne")).value_or(-1);
                EXPECT_DOUBLE_EQ(passage, moyenne);

                // The printed card: its total, its rank, its lines giving that total, each line
                // the grades screen's figure and its words on the class's scale.
                const QString pdf =
                    texte_du_pdf(*instance, QStringLiteral("/ressources/bulletins/") + id(b["id"]) + "/pdf/", jeton);
                ASSERT_FALSE(pdf.isEmpty());
                const QString sur = QString::number(cl.sur);
                EXPECT_EQ(dans(pdf, QStringLiteral("Moyenne : (\\d+,\\d\\d) / ") + sur), ecrite) << pdf.toStdString();
                EXPECT_EQ(dans(pdf, QStringLiteral("Rang : (\\S+) sur")), rang);
                const std::map<QString, LigneImprimee> imprimees = lignes_imprimees(pdf, noms);
                ASSERT_FALSE(imprimees.empty()) << pdf.toStdString();
                double points = 0, coefficients = 0;
                for (const auto& [matiere, l] : imprimees) {
                    SCOPED_TRACE(matiere.toStdString());
                    points += l.moyenne * l.coefficient;
                    coefficients += l.coefficient;
                    EXPECT_EQ(l.appreciation, moyenne_generale::appreciation(l.moyenne, cl.sur));
                    const auto vu = ecran_des_notes[matiere].find(texte(b, "eleve"));
                    ASSERT_NE(vu, ecran_des_notes[matiere].end());
                    EXPECT_DOUBLE_EQ(vu->second, l.moyenne);
                }
                EXPECT_EQ(moyenne_generale::ecrite(points / coefficients), ecrite);
            }
        }
    }
}

TEST_F(Partout, une_classe_sur_10_donne_la_meme_moyenne_et_le_meme_rang_partout) { partout("6e année A", 10); }

TEST_F(Partout, une_classe_sur_20_donne_la_meme_moyenne_et_le_meme_rang_partout) { partout("7e année A", 20); }

// A line of 7,75 on a class marked on 10 is « Bien », never « Insuffisant »: the words of a
// class's printed card follow its own scale.
TEST_F(Partout, une_ligne_sur_10_est_jugee_sur_10) {
    const Json c = classe(QStringLiteral("5e année A"));
    ASSERT_TRUE(c.is_object());
    ASSERT_DOUBLE_EQ(moyenne_generale::bareme_de_la_classe(c), 10);
    const Json p = premier_trimestre(c);
    const Json matieres = direction->get(QStringLiteral("/classes/") + id(c["id"]) + QStringLiteral("/matieres/"));
    ASSERT_TRUE(matieres.is_array() && !matieres.empty());
    // A subject of the class with no mark yet, given one exam where every pupil has 7,75 / 10.
    std::set<QString> notees;
    for (const Json& e : lignes(QStringLiteral("evaluations")))
        if (texte(e, "classe") == id(c["id"]) && texte(e, "periode") == id(p["id"])) notees.insert(texte(e, "matiere"));
    Json matiere;
    for (const Json& m : matieres)
        if (!notees.count(id(m["id"]))) matiere = m;
    ASSERT_TRUE(matiere.is_object());
    const Json e = direction->post(QStringLiteral("/evaluations/"), Json{{"classe", c["id"]},
                                                                         {"matiere", matiere["id"]},
                                                                         {"periode", p["id"]},
                                                                         {"titre", "Composition"},
                                                                         {"type_eval", "composition"},
                                                                         {"date", texte(p, "date_debut").toStdString()},
                                                                         {"bareme", "10"},
                                                                         {"coefficient", "1"}});
    const QString chemin = QStringLiteral("/evaluations/") + id(e["id"]) + QStringLiteral("/notes/");
    Json notes = Json::array();
    const Json grille = direction->get(chemin);
    for (const Json& l : valeurs::champ(grille, "lignes"))
        notes.push_back(Json{{"eleve", l["eleve"]}, {"valeur", "7.75"}, {"absent", false}, {"appreciation", ""}});
    direction->post(chemin, Json{{"notes", notes}});
    direction->post(QStringLiteral("/ressources/bulletins/arreter/"), Json{{"classe", c["id"]}, {"periode", p["id"]}});
    Json carte;
    for (const Json& b : lignes(QStringLiteral("bulletins")))
        if (texte(b, "classe") == id(c["id"]) && texte(b, "periode") == id(p["id"]) && !texte(b, "rang").isEmpty())
            carte = b;
    ASSERT_TRUE(carte.is_object());
    const QString pdf =
        texte_du_pdf(*instance, QStringLiteral("/ressources/bulletins/") + id(carte["id"]) + "/pdf/", jeton);
    const auto imprimees = lignes_imprimees(pdf, {texte(matiere, "nom")});
    ASSERT_EQ(imprimees.size(), 1u) << pdf.toStdString();
    const LigneImprimee& l = imprimees.begin()->second;
    EXPECT_DOUBLE_EQ(l.moyenne, 7.75);
    EXPECT_EQ(l.appreciation, QStringLiteral("Bien"));
    // The card's own word follows the class's scale too.
    EXPECT_EQ(texte(carte, "appreciation"), moyenne_generale::appreciation(texte(carte, "moyenne").toDouble(), 10));
}

}  // namespace
