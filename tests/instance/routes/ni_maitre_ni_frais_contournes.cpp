// CTest label: aucune_route_autour
// Two rules no road goes around. One teacher per subject of a class, a one-master class's master
// for all: the timetable's weekly lessons, their changes and a day's changes are judged by it as
// the assignments are, refused at the teacher with a sentence naming who holds the subject. And a
// new enrolment bills its class's fees on every road that makes one unless they are given: the
// expected amounts computed here from the class's and the year's rows, on the school set up unlike
// the demo and on the demo's own school.
#include "soutien/ecole_un_maitre.h"

#include "socle/json.h"
#include "socle/valeurs.h"

#include <gtest/gtest.h>

#include <QDate>

#include <optional>
#include <string>
#include <vector>

using soutien::EcoleAutre;
using soutien::EcoleUnMaitre;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
// Json holds UTF-8 std::string, so a QString passes through here on its way into a body, and comes
// back out of a row through the helper above.
std::string s(const QString& t) { return t.toStdString(); }

// One instance and one set-up school serve both tests, so rows created by one test are still there
// for the other. That is why the checks compare counts before and after a request, or look rows up
// by id, instead of expecting fixed totals.
class NiMaitreNiFraisContournes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        instance_ = new InstanceDemo;
        // The school's description is only borrowed: it is built on the instance, so the instance
        // must exist first, and the teardown deletes the instance alone.
        u_ = &soutien::creer_ecole_un_maitre(*instance_);
    }
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
    }
    InstanceDemo::Reponse appeler(const QString& methode, const QString& chemin, const Json& corps = nullptr) {
        // gtest builds a new fixture object for each test, so the token is fetched at the first
        // call of a test and reused for the rest of it.
        if (jeton_.isEmpty()) jeton_ = instance_->jeton();
        return instance_->appeler(methode, chemin, corps, jeton_);
    }
    // The status is not checked here: a failed read shows only in what the caller then compares.
    Json ligne(const QString& ressource, const QString& id) {
        return appeler(QStringLiteral("GET"), QStringLiteral("/ressources/%1/%2/").arg(ressource, id)).json;
    }
    // One page is read, of at most 1000 rows, so the counts taken with it hold for a school that
    // stays under that number in the resource. The status is checked with EXPECT because gtest's
    // ASSERT macros need a function returning void.
    std::vector<Json> toutes(const QString& ressource, const QString& ecole) {
        const auto r = appeler(QStringLiteral("GET"),
                               QStringLiteral("/ressources/%1/?ecole=%2&taille=1000").arg(ressource, ecole));
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        std::vector<Json> lignes;
        for (const Json& l : valeurs::champ(r.json, "results")) lignes.push_back(l);
        return lignes;
    }
    static inline InstanceDemo* instance_ = nullptr;
    static inline const EcoleUnMaitre* u_ = nullptr;
    QString jeton_;
};

// The timetable's roads against a one-master class and a subject already held.
TEST_F(NiMaitreNiFraisContournes, un_cours_se_donne_au_nom_de_qui_tient_sa_matiere) {
    const EcoleAutre& e = *u_->ecole;
    // The three ids are all QString and nothing stops them being swapped: the order is teacher,
    // class, subject. The year is the set-up school's in every row.
    const auto creneau = [&](const QString& enseignant, const QString& classe, const QString& matiere, const char* jour,
                             const char* debut, const char* fin) {
        return Json{{"classe", s(classe)},         {"jour", jour},
                    {"heure_debut", debut},        {"heure_fin", fin},
                    {"matiere", s(matiere)},       {"enseignant", s(enseignant)},
                    {"annee_scolaire", s(e.annee)}};
    };
    struct Cas {
        const char* quoi;
        Json corps;
        const char* tenant;  // null: taken
    };
    // Each row has a slot of its own (Monday at 8 and at 10, the other days at 8), so a refusal
    // cannot come from two of these lessons overlapping. The second and last rows pair the same
    // teacher with the same subject: refused in the master's class, taken in the other, since a
    // subject is held class by class.
    const std::vector<Cas> cas = {
        {"l'EPS d'un autre dans la classe du maître", creneau(u_->second, u_->classe, e.eps, "lundi", "08:00", "09:00"),
         EcoleUnMaitre::NOM_MAITRE},
        {"les mathématiques d'un autre dans la classe du maître",
         creneau(u_->second, u_->classe, e.mathematiques, "mardi", "08:00", "09:00"), EcoleUnMaitre::NOM_MAITRE},
        {"la matière tenue par un autre",
         creneau(u_->maitre, u_->classe_seconde, e.mathematiques, "mercredi", "08:00", "09:00"),
         EcoleUnMaitre::NOM_SECOND},
        {"l'EPS du maître dans sa classe", creneau(u_->maitre, u_->classe, e.eps, "lundi", "10:00", "11:00"), nullptr},
        {"les mathématiques de qui les tient",
         creneau(u_->second, u_->classe_seconde, e.mathematiques, "jeudi", "08:00", "09:00"), nullptr},
    };
    // Filled by the one accepted row under the master's name, his EPS on Monday from 10:00 to
    // 11:00. The other row naming him is expected to be refused and never reaches the assignment.
    QString du_maitre;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Counted anew for each row, because the accepted ones add to the total; a refusal must
        // leave it where it was.
        const std::size_t avant = toutes(QStringLiteral("creneaux"), e.ecole).size();
        const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/creneaux/"), c.corps);
        if (!c.tenant) {
            EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
            if (t(c.corps, "enseignant") == u_->maitre) du_maitre = t(r.json, "id");
            continue;
        }
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        // Only the start of the sentence is fixed: it must open with the holder's name, not with
        // that of the teacher who was sent.
        EXPECT_TRUE(t(r.json, "detail").startsWith(QString::fromUtf8(c.tenant))) << r.corps.toStdString();
        // The refusal must also be attached to the teacher field, as a list of messages, and not
        // only given as a general detail.
        EXPECT_TRUE(valeurs::champ(valeurs::champ(r.json, "champs"), "enseignant").is_array()) << r.corps.toStdString();
        EXPECT_EQ(toutes(QStringLiteral("creneaux"), e.ecole).size(), avant);
    }
    // The change below and two of the day's changes are built on this id, so the test stops here
    // when the lesson was not made.
    ASSERT_FALSE(du_maitre.isEmpty());

    // The master's lesson given to another by a change of the weekly row: refused, as it was.
    const Json avant = ligne(QStringLiteral("creneaux"), du_maitre);
    // The body carries the teacher alone, so the refusal has to be reached from the class and
    // subject of the stored row.
    const auto change = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/creneaux/%1/").arg(du_maitre),
                                Json{{"enseignant", s(u_->second)}});
    EXPECT_EQ(change.statut, 400) << change.corps.toStdString();
    EXPECT_TRUE(t(change.json, "detail").startsWith(QString::fromUtf8(EcoleUnMaitre::NOM_MAITRE)))
        << change.corps.toStdString();
    EXPECT_EQ(ligne(QStringLiteral("creneaux"), du_maitre), avant);

    // A day's change: a lesson added, or the master's lesson of a Monday, under another's name.
    QDate lundi(2026, 3, 2);
    while (lundi.dayOfWeek() != 1) lundi = lundi.addDays(1);
    // The master's lesson is weekly on Monday, so the date must be a Monday for the change to fall
    // on it. 2 March 2026 already is one and the loop leaves it alone; starting from Thursday 5
    // March it would stop on the 9th.
    const std::string jour = s(lundi.toString(Qt::ISODate));
    struct Jour {
        const char* quoi;
        Json corps;
        bool prise;
    };
    // The room change names no teacher, so the lesson stays the master's and is taken. It comes
    // last because it leaves a change of that lesson on that day, and the refused one before it
    // must be judged without it.
    const std::vector<Jour> jours = {
        {"un cours ajouté d'un autre",
         Json{{"classe", s(u_->classe)},
              {"date", jour},
              {"nature", "ajoute"},
              {"heure_debut", "14:00"},
              {"heure_fin", "15:00"},
              {"matiere", s(e.francais)},
              {"enseignant", s(u_->second)}},
         false},
        {"le cours du maître donné à un autre",
         Json{{"classe", s(u_->classe)},
              {"date", jour},
              {"nature", "modifie"},
              {"creneau", s(du_maitre)},
              {"enseignant", s(u_->second)}},
         false},
        {"le cours du maître dans une autre salle",
         Json{{"classe", s(u_->classe)},
              {"date", jour},
              {"nature", "modifie"},
              {"creneau", s(du_maitre)},
              {"salle", "Préau"}},
         true},
    };
    for (const Jour& c : jours) {
        SCOPED_TRACE(c.quoi);
        const std::size_t avant_jour = toutes(QStringLiteral("changements-edt"), e.ecole).size();
        const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"), c.corps);
        if (c.prise) {
            EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
            continue;
        }
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        EXPECT_TRUE(t(r.json, "detail").startsWith(QString::fromUtf8(EcoleUnMaitre::NOM_MAITRE)))
            << r.corps.toStdString();
        EXPECT_EQ(toutes(QStringLiteral("changements-edt"), e.ecole).size(), avant_jour);
    }
}

// The months a school year bills: from the month of its first day to that of its last.
long long mois_de(const Json& annee) {
    const QDate d = QDate::fromString(t(annee, "date_debut"), Qt::ISODate);
    const QDate f = QDate::fromString(t(annee, "date_fin"), Qt::ISODate);
    // Both end months count whole, whatever the day. From October 2025 to July 2026: 1 × 12 + (7 -
    // 10) + 1 = 10 months.
    return (f.year() - d.year()) * 12LL + (f.month() - d.month()) + 1;
}

// Every road that makes an enrolment bills its class's fees unless given, on both schools.
TEST_F(NiMaitreNiFraisContournes, une_inscription_facture_les_frais_de_sa_classe) {
    const EcoleAutre& e = *u_->ecole;
    // The demo's own school: its active year and a class of it with a fee.
    Json demo_classe;
    for (const Json& a : instance_->lignes(QStringLiteral("annees-scolaires"))) {
        if (t(a, "ecole") == e.ecole || valeurs::champ(a, "est_active") != true ||
            valeurs::champ(a, "cloturee") == true)
            continue;
        // The first class with a monthly fee is kept and later ones are ignored. The fee must be
        // above zero, or an enrolment billed nothing would match the expected amount. A year
        // without such a class lets the next one be tried.
        for (const Json& c : toutes(QStringLiteral("classes"), t(a, "ecole")))
            if (t(c, "annee_scolaire") == t(a, "id") && valeurs::entier_ou(valeurs::champ(c, "tarif_mensuel"), 0) > 0 &&
                demo_classe.is_null())
                demo_classe = c;
        if (demo_classe.is_object()) break;
    }
    ASSERT_TRUE(demo_classe.is_object()) << "une classe payante de l'année active de la démo";
    const Json autre_classe = ligne(QStringLiteral("classes"), e.classe_frais);
    // Same reason as above: with a zero enrolment fee, a fee left unbilled would pass for the
    // right one.
    ASSERT_GT(valeurs::entier_ou(valeurs::champ(autre_classe, "frais_inscription"), 0), 0);

    // Shared by both ways of creating a pupil, so that no two first names are the same.
    int n = 0;
    // A pupil of the class with no enrolment left: his row made, the enrolment it made removed.
    const auto sans_inscription = [&](const Json& classe) {
        // Creating a pupil with a class enrols him as well. That enrolment is deleted so that the
        // one posted later is the only one he has, and the amounts read are those of the road
        // under test.
        const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                               Json{{"nom", "Kouadio"},
                                    {"prenom", "Élève " + std::to_string(++n)},
                                    {"sexe", "M"},
                                    {"date_naissance", "2014-02-11"},
                                    {"ecole", valeurs::champ(classe, "ecole")},
                                    {"classe", valeurs::champ(classe, "id")}});
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        const QString id = t(r.json, "id");
        for (const Json& i : toutes(QStringLiteral("inscriptions"), t(classe, "ecole")))
            if (t(i, "eleve") == id) {
                const auto d =
                    appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/inscriptions/%1/").arg(t(i, "id")));
                EXPECT_EQ(d.statut, 204) << d.corps.toStdString();
            }
        return id;
    };
    struct Cas {
        const char* quoi;
        // Points at one of the two class rows above, which must outlive the table.
        const Json* classe;
        bool par_l_eleve;  // the pupil's own road (his row with his class and year)
        // Used twice: copied into the request body, then read again to work out the expected
        // amounts.
        Json donnes;       // amounts given in the body
    };
    // An empty string and a null count as not given, so the class's fees are expected. A zero is a
    // given amount: the fourth row expects 0, 1000 and 250, whatever the class charges.
    const std::vector<Cas> cas = {
        {"inscription sans montants, école à part", &autre_classe, false, Json::object()},
        {"inscription sans montants, démo", &demo_classe, false, Json::object()},
        {"inscription aux montants vides, démo", &demo_classe, false,
         Json{{"frais_inscription", ""}, {"montant_scolarite", nullptr}}},
        {"inscription aux frais donnés, école à part", &autre_classe, false,
         Json{{"frais_inscription", 0}, {"montant_scolarite", "1000"}, {"remise", 250}}},
        {"élève venu avec sa classe, école à part", &autre_classe, true, Json::object()},
        {"élève venu avec sa classe, démo", &demo_classe, true, Json::object()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const Json& classe = *c.classe;
        const Json an = ligne(QStringLiteral("annees-scolaires"), t(classe, "annee_scolaire"));
        QString eleve;
        if (c.par_l_eleve) {
            const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                                   Json{{"nom", "Yao"},
                                        {"prenom", "Venu " + std::to_string(++n)},
                                        {"sexe", "F"},
                                        {"date_naissance", "2014-06-01"},
                                        {"ecole", valeurs::champ(classe, "ecole")},
                                        {"classe", valeurs::champ(classe, "id")},
                                        {"annee_scolaire", valeurs::champ(classe, "annee_scolaire")}});
            ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
            eleve = t(r.json, "id");
        } else {
            eleve = sans_inscription(classe);
            Json corps{{"eleve", s(eleve)},
                       {"classe", valeurs::champ(classe, "id")},
                       {"statut", "validee"},
                       {"type_inscription", "nouveau"}};
            // Copied as they stand, so the empty string and the null really travel in the request.
            for (const auto& [k, v] : c.donnes.items()) corps[k] = v;
            const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/inscriptions/"), corps);
            ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        }
        std::optional<Json> sienne;
        for (const Json& i : toutes(QStringLiteral("inscriptions"), t(classe, "ecole")))
            if (t(i, "eleve") == eleve) sienne = i;
        ASSERT_TRUE(sienne.has_value());
        // Gives the expected amount: the one sent, or the class's when the key is missing, null or
        // an empty string.
        const auto montant = [&](const char* k, long long de_la_classe) {
            const Json& donne = valeurs::champ(c.donnes, k);
            const bool absent = donne.is_null() || (donne.is_string() && donne.get<std::string>().empty());
            return absent ? de_la_classe : valeurs::entier_ou(donne, -1);
        };
        // The fallback of -1 makes a missing or unreadable amount differ from an expected zero.
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(*sienne, "frais_inscription"), -1),
                  montant("frais_inscription", valeurs::entier_ou(valeurs::champ(classe, "frais_inscription"), 0)));
        // Tuition is the monthly fee times the months of the class's own year: 15000 over ten
        // months gives 150000.
        EXPECT_EQ(
            valeurs::entier_ou(valeurs::champ(*sienne, "montant_scolarite"), -1),
            montant("montant_scolarite", valeurs::entier_ou(valeurs::champ(classe, "tarif_mensuel"), 0) * mois_de(an)));
        // The discount has no source in the class: it is zero unless given.
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(*sienne, "remise"), -1), montant("remise", 0));
    }
}

}  // namespace
