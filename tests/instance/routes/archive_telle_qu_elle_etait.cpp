// CTest label: l_archive_telle_qu_elle_etait
// A closed year reads as it stood on its last day. On the school set up unlike the demo (its year
// of January to December, over by now), every reading of that year is taken and checked against
// the test's own count from its enrolment rows: each class's `effectif` and its list of pupils,
// « Direction » of that year, each pupil's class of that year on his row and on his record. Then
// the year's pupils go on: some by « Passage d'année » before the closure, the year closed, others
// by `POST /ressources/inscriptions/` and by « Passage d'année » after it; the next year is made
// active and walked (a change of class, a departure, enrolments into the year after), then closed
// too. After each step every reading of the first year is what it was.
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/annees_apres_l_archive.h"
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

    try {
        soutien::vivre_les_annees_apres(*instance_, *e_, pareille);
    } catch (const Erreur& erreur) {
        FAIL() << erreur.what();
    }
}

}  // namespace
