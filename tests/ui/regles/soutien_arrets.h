// CTest label: ce_qui_est_arrete
// What the tests of stopped report cards share: a class's term as the test computed it itself at
// its stop from the API's rows, the suite's instance and the school set up unlike the demo, and
// every reading of a stopped term checked against that computation (the card rows the council
// lists, the printed card, the record's chart period after period, « Moyennes » subject by
// subject and « Direction »'s « Moyennes par classe »).
#pragma once

#include "soutien/moyennes_attendues.h"
#include "ui/regles/soutien_bulletins.h"

#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "soutien/ecole_autre.h"

#include <QDate>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace essai_arrets {

using attendues::Fraction;
using essai_bulletins::texte;

inline QString rang_ecrit(long long r) {
    return r == 1 ? QStringLiteral("1er") : QString::number(r) + QLatin1Char('e');
}

inline long long centiemes(const Json& v) {
    const std::optional<double> d = valeurs::reel(v);
    return d ? std::llround(*d * 100) : -1;
}

// A class's term as the test computed it at its stop.
struct Arret {
    QString classe, periode, periode_nom, fin;
    Fraction bareme{20, 1};
    struct Carte {
        std::optional<long long> moyenne;  // hundredths, on the class's scale
        long long rang = 0;
        std::map<QString, attendues::Ligne> lignes;  // subject -> line
    };
    std::map<QString, Carte> cartes;  // pupil -> his card
    std::optional<long long> moyenne_classe;
};

// The suite's demo instance, the head's client and the school set up unlike the demo.
struct SuiteDesArrets : ::testing::Test {
    static inline std::unique_ptr<soutien::InstanceDemo> instance;
    static inline std::unique_ptr<api::client::ClientApi> direction;
    static inline QString jeton;
    static inline const soutien::EcoleAutre* e = nullptr;
    static inline QString echec;
    static inline std::vector<Arret> arrets;  // every stopped term, in the order stopped
    static inline QString annee;              // the year walked

    static void connecter() {
        direction = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
        jeton = instance->jeton();
    }
    static void SetUpTestSuite() {
        instance = std::make_unique<soutien::InstanceDemo>();
        connecter();
        try {
            e = &soutien::creer_ecole_autre(*instance);
        } catch (const Erreur& erreur) {
            echec = erreur.message();
        }
    }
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
    static Json j(const QString& t) { return json::utf8(t); }

    // An evaluation of a term with its marks: {pupil, mark}.
    static QString noter(const QString& classe, const QString& matiere, const QString& periode, const char* titre,
                         const char* type, const char* date, const char* bareme, const char* coefficient,
                         const std::vector<std::pair<QString, const char*>>& notes) {
        const Json ev = direction->post(QStringLiteral("/evaluations/"), Json{{"classe", j(classe)},
                                                                              {"matiere", j(matiere)},
                                                                              {"periode", j(periode)},
                                                                              {"titre", titre},
                                                                              {"type_eval", type},
                                                                              {"date", date},
                                                                              {"bareme", bareme},
                                                                              {"coefficient", coefficient}});
        Json l = Json::array();
        for (const auto& [eleve, valeur] : notes) l.push_back(Json{{"eleve", j(eleve)}, {"valeur", valeur}});
        direction->post(QStringLiteral("/evaluations/") + texte(ev, "id") + QStringLiteral("/notes/"),
                        Json{{"notes", l}});
        return texte(ev, "id");
    }

    // Stops a class's cards of a term and computes, from the API's rows of that moment, what each
    // card must say: the pupils the stop gave a card, their marks of the term that the
    // evaluations' grids show for them (in this class and any class they came from), the class's
    // formula, scale and level's coefficients.
    static Arret arreter(const QString& classe, const QString& periode) {
        const Json a = direction->post(QStringLiteral("/ressources/bulletins/arreter/"),
                                       Json{{"classe", j(classe)}, {"periode", j(periode)}});
        std::set<QString> siens;
        for (const Json& b : valeurs::champ(a, "bulletins")) siens.insert(texte(b, "eleve"));
        attendues::Lignes r;
        r.classe = ligne(QStringLiteral("classes"), classe);
        QString f = texte(r.classe, "formule_moyenne");
        if (f.isEmpty()) {
            const Json niveau = ligne(QStringLiteral("niveaux"), texte(r.classe, "niveau"));
            f = texte(ligne(QStringLiteral("cycles"), texte(niveau, "cycle")), "formule_defaut");
        }
        if (!f.isEmpty()) r.formule = ligne(QStringLiteral("formules-moyenne"), f);
        r.matieres_niveau = lignes(QStringLiteral("matieres-niveau"));
        std::map<QString, Json> du_terme;
        for (const Json& ev : lignes(QStringLiteral("evaluations")))
            if (texte(ev, "periode") == periode) du_terme[texte(ev, "id")] = ev;
        // A mark counts where its grid shows it for its pupil in the class, not on a line told out
        // of his stay.
        std::map<QString, std::set<QString>> montrees;  // evaluation -> the pupils its grid lists
        const auto montree = [&](const QString& evaluation, const QString& eleve) {
            auto it = montrees.find(evaluation);
            if (it == montrees.end()) {
                std::set<QString> l;
                const Json g = direction->get(QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"));
                for (const Json& x : valeurs::champ(g, "lignes"))
                    if (valeurs::champ(x, "hors_sejour") != Json(true)) l.insert(texte(x, "eleve"));
                it = montrees.emplace(evaluation, std::move(l)).first;
            }
            return it->second.count(eleve) > 0;
        };
        std::set<QString> vues;
        for (const Json& n : lignes(QStringLiteral("notes"))) {
            const auto ev = du_terme.find(texte(n, "evaluation"));
            if (ev == du_terme.end() || !siens.count(texte(n, "eleve"))) continue;
            if (!montree(ev->first, texte(n, "eleve"))) continue;
            if (vues.insert(ev->first).second) r.evaluations.push_back(ev->second);
            r.notes[ev->first].push_back(n);
        }
        const attendues::Classe c = attendues::calculer(r);
        Arret arret;
        arret.classe = classe;
        arret.periode = periode;
        const Json p = ligne(QStringLiteral("periodes"), periode);
        arret.periode_nom = texte(p, "nom");
        arret.fin = texte(p, "date_fin");
        arret.bareme = c.bareme;
        Fraction somme;
        long long n = 0;
        for (const QString& eleve : siens) {
            Arret::Carte carte;
            if (const auto it = c.eleves.find(eleve); it != c.eleves.end()) {
                carte.moyenne = it->second.moyenne;
                carte.rang = it->second.rang;
                carte.lignes = it->second.lignes;
            }
            if (carte.moyenne) {
                somme = somme + Fraction::de_centiemes(*carte.moyenne);
                ++n;
            }
            arret.cartes[eleve] = carte;
        }
        if (n > 0) arret.moyenne_classe = (somme / Fraction{n, 1}).centiemes();
        return arret;
    }

    // The rows a rule of the workstation reads its rows through, from the API.
    static moyenne_generale::Lecteur lecteur() {
        auto rangees = std::make_shared<std::map<QString, std::map<QString, Json>>>();
        for (const char* r : {"classes", "niveaux", "cycles", "formules-moyenne", "matieres"})
            for (const Json& l : lignes(QString::fromLatin1(r))) (*rangees)[QString::fromLatin1(r)][texte(l, "id")] = l;
        return [rangees](const QString& ressource, const QString& id) -> std::optional<Json> {
            const auto r = rangees->find(ressource);
            if (r == rangees->end()) return std::nullopt;
            const auto l = r->second.find(id);
            if (l == r->second.end()) return std::nullopt;
            return l->second;
        };
    }
};

// The rows every reading is checked from, read anew from the API.
struct Rangees {
    std::vector<Json> bulletins, notes, evaluations, periodes, matieres_niveau;
    moyenne_generale::Lecteur lecteur;
    std::map<QString, QString> noms_matieres;
    Rangees() {
        using S = SuiteDesArrets;
        bulletins = S::lignes(QStringLiteral("bulletins"));
        notes = S::lignes(QStringLiteral("notes"));
        evaluations = S::lignes(QStringLiteral("evaluations"));
        for (const Json& p : S::lignes(QStringLiteral("periodes")))
            if (texte(p, "annee_scolaire") == S::annee) periodes.push_back(p);
        matieres_niveau = S::lignes(QStringLiteral("matieres-niveau"));
        for (const Json& m : S::lignes(QStringLiteral("matieres"))) noms_matieres[texte(m, "id")] = texte(m, "nom");
        lecteur = S::lecteur();
    }
};

// Every reading of one stopped term against what its stop computed.
inline void lire(const Arret& arret, const Rangees& r) {
    using S = SuiteDesArrets;
    const Json cl = S::ligne(QStringLiteral("classes"), arret.classe);
    SCOPED_TRACE((texte(cl, "nom") + QStringLiteral(" · ") + arret.periode_nom).toStdString());
    const long long n = static_cast<long long>(arret.cartes.size());
    const QString bareme = QString::number(static_cast<long long>(arret.bareme.n / arret.bareme.d));
    // The card rows (the council lists them).
    std::map<QString, Json> lues;
    for (const Json& b : r.bulletins)
        if (texte(b, "periode") == arret.periode && texte(b, "classe") == arret.classe) lues[texte(b, "eleve")] = b;
    std::set<QString> tenues, attendues_;
    for (const auto& [eleve, b] : lues) tenues.insert(eleve);
    for (const auto& [eleve, c] : arret.cartes) attendues_.insert(eleve);
    EXPECT_EQ(tenues, attendues_);
    // The term's cards of every class: the chart reads those of the classes its pupil was marked in.
    std::vector<Json> des_classes;
    for (const Json& b : r.bulletins)
        if (texte(b, "periode") == arret.periode) des_classes.push_back(b);
    for (const auto& [eleve, carte] : arret.cartes) {
        const auto b = lues.find(eleve);
        if (b == lues.end()) continue;
        SCOPED_TRACE(texte(b->second, "eleve_nom").toStdString());
        EXPECT_EQ(valeurs::entier(valeurs::champ(b->second, "effectif")).value_or(-1), n);
        if (!carte.moyenne) {
            EXPECT_TRUE(valeurs::champ(b->second, "moyenne").is_null());
            continue;
        }
        EXPECT_EQ(centiemes(valeurs::champ(b->second, "moyenne")), *carte.moyenne);
        EXPECT_EQ(texte(b->second, "rang"), rang_ecrit(carte.rang));
        ASSERT_TRUE(arret.moyenne_classe.has_value());
        EXPECT_EQ(centiemes(valeurs::champ(b->second, "moyenne_classe")), *arret.moyenne_classe);
        std::map<QString, Json> sur_la_carte;
        for (const Json& l : valeurs::champ(b->second, "lignes")) sur_la_carte[texte(l, "matiere")] = l;
        EXPECT_EQ(sur_la_carte.size(), carte.lignes.size());
        for (const auto& [matiere, l] : carte.lignes) {
            const auto s = sur_la_carte.find(matiere);
            ASSERT_NE(s, sur_la_carte.end()) << matiere.toStdString();
            EXPECT_EQ(centiemes(valeurs::champ(s->second, "moyenne")), l.moyenne) << matiere.toStdString();
            EXPECT_EQ(centiemes(valeurs::champ(s->second, "coefficient")), l.coefficient.centiemes())
                << matiere.toStdString();
        }

        // The printed card, which the workstation's « Bulletin » view shows.
        const QString pdf =
            essai_bulletins::texte_du_pdf(
                *S::instance, QStringLiteral("/ressources/bulletins/") + texte(b->second, "id") + "/pdf/", S::jeton)
                .simplified();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Moyenne : ") + attendues::ecrite(*carte.moyenne) +
                                 QStringLiteral(" / ") + bareme))
            << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Rang : ") + rang_ecrit(carte.rang) + QStringLiteral(" sur ") +
                                 QString::number(n)))
            << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Effectif : ") + QString::number(n))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Moyenne de la classe : ") + attendues::ecrite(*arret.moyenne_classe)))
            << pdf.toStdString();
        for (const auto& [matiere, l] : carte.lignes) {
            // The subject's line: its name, coefficient and average, in this order.
            const qsizetype ou = pdf.indexOf(r.noms_matieres.at(matiere));
            ASSERT_GE(ou, 0) << matiere.toStdString();
            const QString suite = pdf.mid(ou, 60);
            const QString coefficient =
                QString::number(static_cast<double>(l.coefficient.n) / static_cast<double>(l.coefficient.d))
                    .replace(QLatin1Char('.'), QLatin1Char(','));
            EXPECT_TRUE(
                suite.contains(QLatin1Char(' ') + coefficient + QLatin1Char(' ') + attendues::ecrite(l.moyenne)))
                << suite.toStdString();
        }

        // The record's chart, period after period, on 20, from his rows and the cards.
        std::vector<Json> siennes, ses_cartes;
        for (const Json& note : r.notes)
            if (texte(note, "eleve") == eleve) siennes.push_back(note);
        for (const Json& c : r.bulletins)
            if (texte(c, "eleve") == eleve) ses_cartes.push_back(c);
        const series::Donnees d = series::moyennes_par_periode(siennes, r.evaluations, r.periodes, r.lecteur,
                                                               r.matieres_niveau, ses_cartes, des_classes);
        const qsizetype k = d.libelles.indexOf(arret.periode_nom);
        ASSERT_GE(k, 0);
        ASSERT_FALSE(d.courbes.empty());
        const long long sur_20 = (Fraction::de_centiemes(*carte.moyenne) * Fraction{20, 1} / arret.bareme).centiemes();
        EXPECT_EQ(std::llround(d.courbes.front().valeurs[static_cast<std::size_t>(k)] * 100), sur_20);
    }

    // « Moyennes », subject by subject: the cards' pupils, each with his card's line.
    for (const Json& m : S::direction->get(QStringLiteral("/classes/") + arret.classe + QStringLiteral("/matieres/"))) {
        const QString matiere = texte(m, "id");
        SCOPED_TRACE(texte(m, "nom").toStdString());
        const Json lu =
            S::direction->get(QStringLiteral("/classes/") + arret.classe + QStringLiteral("/moyennes/?matiere=") +
                              matiere + QStringLiteral("&periode=") + arret.periode);
        std::set<QString> listes;
        for (const Json& l : valeurs::champ(lu, "eleves")) {
            const QString eleve = texte(l, "eleve");
            listes.insert(eleve);
            const auto c = arret.cartes.find(eleve);
            if (c == arret.cartes.end()) continue;
            const auto sa = c->second.lignes.find(matiere);
            if (sa == c->second.lignes.end())
                EXPECT_TRUE(valeurs::champ(l, "moyenne").is_null()) << texte(l, "nom_complet").toStdString();
            else
                EXPECT_EQ(centiemes(valeurs::champ(l, "moyenne")), sa->second.moyenne)
                    << texte(l, "nom_complet").toStdString();
        }
        EXPECT_EQ(listes, attendues_);
    }

    // « Direction »'s « Moyennes par classe » over that term: the class mean its cards print.
    if (arret.moyenne_classe) {
        const auto [nom, d] = series::moyennes_de_la_derniere_periode(
            r.notes, r.evaluations, r.periodes, QDate::fromString(arret.fin, Qt::ISODate), r.bulletins);
        EXPECT_EQ(nom, arret.periode_nom);
        const long long attendue =
            (Fraction::de_centiemes(*arret.moyenne_classe) * Fraction{20, 1} / arret.bareme).centiemes();
        bool vue = false;
        for (const auto& [classe, valeur] : d.couples())
            if (classe == texte(cl, "nom")) {
                vue = true;
                EXPECT_EQ(std::llround(valeur * 100), attendue);
            }
        EXPECT_TRUE(vue);
    }
}

// Every stopped term of the suite read anew.
inline void tout_lire() {
    const Rangees r;
    for (const Arret& a : SuiteDesArrets::arrets) lire(a, r);
}

}  // namespace essai_arrets
