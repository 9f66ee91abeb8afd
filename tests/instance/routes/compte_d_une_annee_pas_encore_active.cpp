// CTest label: l_archive_telle_qu_elle_etait
// What a school counts around the closure of its year, on the school set up unlike the demo (its
// year « 2026 » over by now). The school's head count (`nb_eleves` of its row) reads the pupils of
// 2026 on its last day, and keeps reading them once 2026 is closed while its next year « 2027 » is
// not active yet; once 2027 is made active it reads 2027. The progress line of « Passage d'année »
// is the chosen class's: the pupils it held on the year's last day, and those of them enrolled in
// the receiving year. Both checked after each step of the years after 2026 against the test's own
// count from the enrolment rows.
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

using soutien::EcoleAutre;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
long long n(const Json& l, const char* cle) { return valeurs::entier(valeurs::champ(l, cle)).value_or(-1); }

class CompteDUneAnneePasEncoreActive : public soutien::EssaiSurInstance<CompteDUneAnneePasEncoreActive> {
protected:
    static void SetUpTestSuite() {
        instance_ = new InstanceDemo;
        e_ = &soutien::creer_ecole_autre(*instance_);
    }
    Json lire(const QString& chemin) {
        const auto r = appeler(QStringLiteral("GET"), chemin);
        EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.toStdString();
        return r.json;
    }

    // The pupils of each class of the year `annee` on `fin`, counted here from the enrolment rows:
    // each validated enrolment whose pupil had come by then and was not away that day.
    std::map<QString, std::set<QString>> classes_le(const QString& annee, const QString& fin) {
        std::map<QString, std::set<QString>> classes;
        for (const Json& c : lignes_de_l_ecole(QStringLiteral("classes"), e_->ecole))
            if (t(c, "annee_scolaire") == annee) classes[t(c, "id")];
        for (const Json& i : lignes_de_l_ecole(QStringLiteral("inscriptions"), e_->ecole)) {
            if (t(i, "annee_scolaire") != annee || t(i, "statut") != QLatin1String("validee")) continue;
            if (t(i, "date_inscription").left(10) > fin || !classes.count(t(i, "classe"))) continue;
            bool absent = false;
            for (const Json& so : valeurs::champ(i, "sorties")) {
                const QString depart = t(so, "depart").left(10), retour = t(so, "retour").left(10);
                absent = absent || (depart <= fin && (retour.isEmpty() || retour > fin));
            }
            if (!absent) classes[t(i, "classe")].insert(t(i, "eleve"));
        }
        return classes;
    }

    // The pupils holding an enrolment (not cancelled) of the year `annee`.
    std::set<QString> inscrits_en(const QString& annee) {
        std::set<QString> eleves;
        for (const Json& i : lignes_de_l_ecole(QStringLiteral("inscriptions"), e_->ecole))
            if (t(i, "annee_scolaire") == annee && t(i, "statut") != QLatin1String("annulee"))
                eleves.insert(t(i, "eleve"));
        return eleves;
    }

    long long presents_le(const QString& annee, const QString& fin) {
        std::set<QString> eleves;
        for (const auto& [c, siens] : classes_le(annee, fin)) eleves.insert(siens.begin(), siens.end());
        return static_cast<long long>(eleves.size());
    }

    long long nb_eleves() { return n(lire(QStringLiteral("/ressources/ecoles/%1/").arg(e_->ecole)), "nb_eleves"); }

    static inline const EcoleAutre* e_ = nullptr;
};

TEST_F(CompteDUneAnneePasEncoreActive, l_ecole_et_la_reconduction_comptent_l_annee_qu_elles_montrent) {
    const std::map<QString, std::set<QString>> classes = classes_le(e_->annee, QString::fromLatin1(EcoleAutre::FIN));
    std::set<QString> de_2026;
    for (const auto& [c, eleves] : classes) de_2026.insert(eleves.begin(), eleves.end());
    ASSERT_GE(classes.size(), 3u);
    ASSERT_GT(de_2026.size(), 10u);
    // The fixture's classes differ in size: a whole-school total cannot pass for one class's.
    ASSERT_NE(classes.at(e_->classe_20).size(), de_2026.size());
    ASSERT_EQ(nb_eleves(), static_cast<long long>(de_2026.size()));

    QString suivante;
    const auto verifier = [&](const char* apres) {
        SCOPED_TRACE(apres);
        if (suivante.isEmpty())
            for (const Json& a : lignes_de_l_ecole(QStringLiteral("annees-scolaires"), e_->ecole))
                if (t(a, "libelle") == QLatin1String("2027")) suivante = t(a, "id");
        ASSERT_FALSE(suivante.isEmpty());
        const Json an = lire(QStringLiteral("/ressources/annees-scolaires/%1/").arg(suivante));
        // Until 2027 is made active the school counts 2026 as it stood (the next year's own
        // enrolments are not the school's yet); 2027 active, its pupils of today (everything
        // written so far is dated today or earlier); 2027 closed in turn, 2027 as it stood.
        const bool active = valeurs::champ(an, "est_active") == Json(true);
        const bool close = valeurs::champ(an, "cloturee") == Json(true);
        const long long attendu = close    ? presents_le(suivante, t(an, "date_fin").left(10))
                                  : active ? presents_le(suivante, QStringLiteral("9999-12-31"))
                                           : static_cast<long long>(de_2026.size());
        EXPECT_EQ(nb_eleves(), attendu) << (close ? "2027 close" : active ? "2027 active" : "2027 pas encore active");
        const std::set<QString> recus = inscrits_en(suivante);
        for (const auto& [classe, eleves] : classes) {
            long long faits = 0;
            for (const QString& eleve : eleves) faits += recus.count(eleve) ? 1 : 0;
            const Json p = lire(QStringLiteral("/passage-annee/?ecole=%1&source=%2&cible=%3&classe=%4")
                                    .arg(e_->ecole, e_->annee, suivante, classe));
            ASSERT_EQ(t(p, "classe"), classe);
            const Json& avancement = valeurs::champ(p, "avancement");
            EXPECT_EQ(n(avancement, "total"), static_cast<long long>(eleves.size())) << classe.toStdString();
            EXPECT_EQ(n(avancement, "faits"), faits) << classe.toStdString();
            EXPECT_EQ(n(avancement, "taux"), eleves.empty() ? 0 : faits * 100 / static_cast<long long>(eleves.size()));
        }
    };
    std::set<std::string> vues;
    try {
        soutien::vivre_les_annees_apres(*instance_, *e_, [&](const char* etape) {
            vues.insert(etape);
            verifier(etape);
        });
    } catch (const Erreur& erreur) {
        FAIL() << erreur.what();
    }
    // The steps between the closure and the next year made active were all checked.
    EXPECT_TRUE(vues.count("la clôture") && vues.count("le passage d'année après la clôture") &&
                vues.count("la clôture de l'année suivante"));
}

}  // namespace
