// CTest label: l_archive_telle_qu_elle_etait
// A closed year reads as it stood on its last day. On the school set up unlike the demo (its year
// of January to December, over by now), every reading of that year is taken and checked against
// the test's own count from its enrolment rows: each class's `effectif` and its list of pupils,
// « Direction » of that year, each pupil's class of that year on his row and on his record. Then
// the year's pupils go on: some by « Passage d'année » before the closure, the year closed, others
// by `POST /ressources/inscriptions/` and by « Passage d'année » after it; the next year is made
// active and walked (a change of class, a departure, enrolments into the year after), then closed
// too. After each step every reading of the first year is what it was.
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/ecole_autre.h"
#include "soutien/essai_sur_instance.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using soutien::EcoleAutre;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
std::string s(const QString& q) { return q.toStdString(); }

// What one year reads, every road of it.
struct Lecture {
    std::map<QString, long long> effectifs;           // class -> `effectif` of its row
    std::map<QString, std::set<QString>> listes;      // class -> /classes/<id>/eleves/
    std::map<QString, QString> classe_de_l_annee;     // pupil -> his row's `par_annee` entry of the year
    std::map<QString, QString> classe_de_la_fiche;    // pupil -> his record's enrolment of the year: class
    std::map<QString, QString> inscription_de_fiche;  // pupil -> that enrolment's id
    long long direction_eleves = -1, direction_classes = -1;

    bool operator==(const Lecture&) const = default;
};

std::string dire(const Lecture& l) {
    std::string r;
    for (const auto& [c, n] : l.effectifs) r += s(c) + "=" + std::to_string(n) + " ";
    r += "| listes ";
    for (const auto& [c, e] : l.listes) r += s(c) + ":" + std::to_string(e.size()) + " ";
    r += "| lignes ";
    for (const auto& [e, c] : l.classe_de_l_annee) r += s(e).substr(0, 6) + ">" + s(c).substr(0, 6) + " ";
    r += "| fiches ";
    for (const auto& [e, c] : l.classe_de_la_fiche) r += s(e).substr(0, 6) + ">" + s(c).substr(0, 6) + " ";
    r += "| direction " + std::to_string(l.direction_eleves) + " élèves " + std::to_string(l.direction_classes) +
         " classes";
    return r;
}

class ArchiveTelleQuElleEtait : public soutien::EssaiSurInstance<ArchiveTelleQuElleEtait> {
protected:
    static void SetUpTestSuite() {
        instance_ = new InstanceDemo;
        e_ = &soutien::creer_ecole_autre(*instance_);
    }
    Json poster(const QString& chemin, const Json& corps) {
        const auto r = appeler(QStringLiteral("POST"), chemin, corps);
        EXPECT_TRUE(r.statut == 200 || r.statut == 201) << s(chemin) << " " << r.corps.toStdString();
        return r.json;
    }
    Json changer(const QString& chemin, const Json& corps) {
        const auto r = appeler(QStringLiteral("PATCH"), chemin, corps);
        EXPECT_EQ(r.statut, 200) << s(chemin) << " " << r.corps.toStdString();
        return r.json;
    }
    Json lire(const QString& chemin) {
        const auto r = appeler(QStringLiteral("GET"), chemin);
        EXPECT_EQ(r.statut, 200) << s(chemin) << " " << r.corps.toStdString();
        return r.json;
    }
    std::vector<Json> de_l_ecole(const QString& ressource) { return lignes_de_l_ecole(ressource, e_->ecole); }

    // Every reading of the year `annee`.
    Lecture lecture(const QString& annee) {
        Lecture l;
        std::set<QString> eleves;
        for (const Json& c : de_l_ecole(QStringLiteral("classes"))) {
            if (t(c, "annee_scolaire") != annee) continue;
            const QString id = t(c, "id");
            l.effectifs[id] = valeurs::entier(valeurs::champ(c, "effectif")).value_or(-1);
            std::set<QString>& liste = l.listes[id];
            const Json lus = lire(QStringLiteral("/classes/%1/eleves/?taille=1000").arg(id));
            for (const Json& e : valeurs::champ(lus, "results")) {
                liste.insert(t(e, "id"));
                eleves.insert(t(e, "id"));
            }
        }
        for (const Json& e : de_l_ecole(QStringLiteral("eleves"))) {
            const QString id = t(e, "id");
            const Json& entree = valeurs::champ(valeurs::champ(e, "par_annee"), s(annee).c_str());
            if (entree.is_object()) l.classe_de_l_annee[id] = t(entree, "classe");
        }
        for (const QString& id : eleves) {
            const Json fiche = lire(QStringLiteral("/eleves/%1/").arg(id));
            for (const Json& i : valeurs::champ(valeurs::champ(fiche, "scolarite"), "inscriptions"))
                if (t(i, "annee_scolaire") == annee) {
                    l.classe_de_la_fiche[id] = t(i, "classe");
                    l.inscription_de_fiche[id] = t(i, "id");
                }
        }
        const Json d = lire(QStringLiteral("/direction/?ecole=%1&annee=%2").arg(e_->ecole, annee));
        l.direction_eleves = valeurs::entier(valeurs::champ(d, "eleves")).value_or(-1);
        l.direction_classes = valeurs::entier(valeurs::champ(d, "classes")).value_or(-1);
        return l;
    }

    // The same year as its enrolment rows tell it on its last day, counted here: each validated
    // enrolment whose pupil had come by then and was not away on that day.
    Lecture attendue(const QString& annee, const QString& fin) {
        Lecture l;
        for (const Json& c : de_l_ecole(QStringLiteral("classes")))
            if (t(c, "annee_scolaire") == annee) {
                l.effectifs[t(c, "id")] = 0;
                l.listes[t(c, "id")];
            }
        for (const Json& i : de_l_ecole(QStringLiteral("inscriptions"))) {
            if (t(i, "annee_scolaire") != annee || t(i, "statut") != QLatin1String("validee")) continue;
            if (t(i, "date_inscription").left(10) > fin) continue;
            bool absent = false;
            for (const Json& so : valeurs::champ(i, "sorties")) {
                const QString depart = t(so, "depart").left(10), retour = t(so, "retour").left(10);
                absent = absent || (depart <= fin && (retour.isEmpty() || retour > fin));
            }
            if (absent || !l.effectifs.count(t(i, "classe"))) continue;
            const QString eleve = t(i, "eleve"), classe = t(i, "classe");
            ++l.effectifs[classe];
            l.listes[classe].insert(eleve);
            l.classe_de_l_annee[eleve] = classe;
            l.classe_de_la_fiche[eleve] = classe;
            l.inscription_de_fiche[eleve] = t(i, "id");
        }
        l.direction_classes = static_cast<long long>(l.effectifs.size());
        l.direction_eleves = 0;
        for (const auto& [c, n] : l.effectifs) l.direction_eleves += n;
        return l;
    }

    static inline const EcoleAutre* e_ = nullptr;
};

TEST_F(ArchiveTelleQuElleEtait, l_annee_close_se_lit_comme_a_son_dernier_jour) {
    const QString annee = e_->annee, fin = QString::fromLatin1(EcoleAutre::FIN);
    const Lecture gardee = lecture(annee);
    const Lecture comptee = attendue(annee, fin);
    // The readings agree with the rows before anything moves; the pupils of the year's rows that
    // are in no class on its last day (one whose enrolment was taken away) have an entry all the
    // same: only the enrolled are compared.
    ASSERT_EQ(gardee.effectifs, comptee.effectifs) << dire(gardee);
    ASSERT_EQ(gardee.listes, comptee.listes) << dire(gardee);
    ASSERT_EQ(gardee.classe_de_la_fiche, comptee.classe_de_la_fiche) << dire(gardee);
    ASSERT_EQ(gardee.inscription_de_fiche, comptee.inscription_de_fiche);
    ASSERT_EQ(gardee.direction_eleves, comptee.direction_eleves) << dire(gardee);
    ASSERT_EQ(gardee.direction_classes, comptee.direction_classes);
    for (const auto& [eleve, classe] : comptee.classe_de_l_annee)
        ASSERT_EQ(gardee.classe_de_l_annee.at(eleve), classe) << s(eleve);
    ASSERT_GT(comptee.direction_eleves, 10);

    const auto pareille = [&](const char* apres) {
        SCOPED_TRACE(apres);
        const Lecture lue = lecture(annee);
        EXPECT_EQ(lue.effectifs, gardee.effectifs) << dire(lue) << "\nattendu " << dire(gardee);
        EXPECT_EQ(lue.listes, gardee.listes) << dire(lue);
        EXPECT_EQ(lue.classe_de_l_annee, gardee.classe_de_l_annee) << dire(lue) << "\nattendu " << dire(gardee);
        EXPECT_EQ(lue.classe_de_la_fiche, gardee.classe_de_la_fiche) << dire(lue);
        EXPECT_EQ(lue.inscription_de_fiche, gardee.inscription_de_fiche);
        EXPECT_EQ(lue.direction_eleves, gardee.direction_eleves);
        EXPECT_EQ(lue.direction_classes, gardee.direction_classes);
    };

    // The next two years, with their classes.
    const auto an = [&](const char* libelle, const char* debut, const char* fin_) {
        return t(poster(QStringLiteral("/ressources/annees-scolaires/"),
                        Json{{"ecole", s(e_->ecole)}, {"libelle", libelle}, {"date_debut", debut}, {"date_fin", fin_}}),
                 "id");
    };
    const auto classe = [&](const QString& de, const char* nom) {
        return t(poster(QStringLiteral("/ressources/classes/"), Json{{"nom", nom},
                                                                     {"niveau", s(e_->niveau_coefficients)},
                                                                     {"annee_scolaire", s(de)},
                                                                     {"ecole", s(e_->ecole)},
                                                                     {"tarif_mensuel", 12000},
                                                                     {"frais_inscription", 3000}}),
                 "id");
    };
    const QString suivante = an("2027", "2027-01-01", "2027-12-31");
    const QString apres = an("2028", "2028-01-01", "2028-12-31");
    const QString suite_a = classe(suivante, "Kalaban suite A"), suite_b = classe(suivante, "Kalaban suite B");
    const QString troisieme = classe(apres, "Kalaban troisième");

    // « Passage d'année » of the class on 100 before the closure.
    // (after the closure its lines carry no decision: the closed year's enrolments take none).
    const auto passer = [&](const QString& de, const QString& vers, const char* resultat) {
        Json lignes = Json::array();
        for (const QString& eleve : e_->eleves.at(de))
            if (e_->inscriptions.count(eleve))
                lignes.push_back(
                    Json{{"inscription", s(e_->inscriptions.at(eleve))}, {"classe", s(vers)}, {"resultat", resultat}});
        const Json fait = poster(QStringLiteral("/passage-annee/?ecole=") + e_->ecole,
                                 Json{{"source", s(annee)}, {"cible", s(suivante)}, {"lignes", lignes}});
        EXPECT_EQ(valeurs::entier(valeurs::champ(fait, "crees")).value_or(-1), static_cast<long long>(lignes.size()))
            << json::compact(fait);
    };
    passer(e_->classe_100, suite_a, "admis");
    pareille("le passage d'année avant la clôture");

    poster(QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(annee), Json::object());
    pareille("la clôture");

    // The class on 20 carried by enrolments, the fees' class by « Passage d'année », after it.
    const auto inscrire = [&](const QString& eleve, const QString& vers, const QString& de) {
        return t(poster(QStringLiteral("/ressources/inscriptions/"), Json{{"eleve", s(eleve)},
                                                                          {"classe", s(vers)},
                                                                          {"annee_scolaire", s(de)},
                                                                          {"ecole", s(e_->ecole)},
                                                                          {"statut", "validee"},
                                                                          {"frais_inscription", 3000},
                                                                          {"montant_scolarite", 144000}}),
                 "id");
    };
    std::map<QString, QString> en_2027;
    for (const QString& eleve : e_->eleves.at(e_->classe_20)) en_2027[eleve] = inscrire(eleve, suite_b, suivante);
    pareille("les inscriptions dans l'année suivante");
    passer(e_->classe_frais, suite_b, "");
    pareille("le passage d'année après la clôture");

    // The next year lived: made active, a pupil moved to another class, one gone, two enrolled
    // into the year after; then closed.
    changer(QStringLiteral("/ressources/annees-scolaires/%1/").arg(suivante), Json{{"est_active", true}});
    pareille("l'année suivante active");
    const QString deplace = e_->eleves.at(e_->classe_20).front();
    changer(QStringLiteral("/ressources/inscriptions/%1/").arg(en_2027.at(deplace)), Json{{"classe", s(suite_a)}});
    const QString parti = e_->eleves.at(e_->classe_20).back();
    changer(QStringLiteral("/ressources/eleves/%1/").arg(parti), Json{{"is_active", false}});
    pareille("un changement de classe et un départ dans l'année suivante");
    for (const QString& eleve : {e_->eleves.at(e_->classe_100).front(), deplace}) inscrire(eleve, troisieme, apres);
    pareille("des inscriptions dans l'année d'après");
    poster(QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(suivante), Json::object());
    pareille("la clôture de l'année suivante");
}

}  // namespace
