// CTest label: donnees_justes
// The demo instance's own words and days: a school year's state in the server's words (a year
// being prepared is `a_venir`, in a new base and in a base an earlier build seeded), and a day a
// holiday closes for a class offering no roll call and taking no added lesson, said with the
// holiday's name, while the other classes keep theirs.
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"

#include <QDate>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace {

using soutien::InstanceDemo;

std::vector<Json> lignes(const InstanceDemo& i, const QString& ressource) { return i.lignes(ressource); }

QString t(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }

TEST(JoursInstance, les_etats_d_une_annee_sont_ceux_du_serveur_meme_dans_une_base_ancienne) {
    InstanceDemo i;
    const auto compter = [&] {
        std::map<QString, int> etats;
        for (const Json& a : lignes(i, QStringLiteral("annees-scolaires"))) {
            ++etats[t(a, "etat")];
            if (t(a, "etat") == QLatin1String("a_venir")) {
                EXPECT_NE(valeurs::champ(a, "est_active"), Json(true));
                EXPECT_NE(valeurs::champ(a, "cloturee"), Json(true));
            }
        }
        return etats;
    };
    const std::map<QString, int> neuve = compter();
    EXPECT_EQ(neuve, (std::map<QString, int>{{"a_venir", 1}, {"cloturee", 2}, {"en_cours", 2}}));
    QString avant;
    for (const Json& a : lignes(i, QStringLiteral("annees-scolaires")))
        if (t(a, "etat") == QLatin1String("a_venir")) avant = t(a, "updated_at");

    // A base an earlier build seeded wrote another word for that year (a base no person edits).
    ASSERT_EQ(i.arreter(), 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(i.base().toUtf8().constData(), &db), SQLITE_OK);
        char* erreur = nullptr;
        EXPECT_EQ(sqlite3_exec(db,
                               "UPDATE lignes SET charge = replace(charge, '\"a_venir\"', '\"en_preparation\"') "
                               "WHERE ressource = 'annees-scolaires' AND charge LIKE '%\"a_venir\"%'",
                               nullptr, nullptr, &erreur),
                  SQLITE_OK)
            << (erreur ? erreur : "");
        sqlite3_free(erreur);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
    i.redemarrer();
    EXPECT_EQ(compter(), neuve);
    for (const Json& a : lignes(i, QStringLiteral("annees-scolaires")))
        if (t(a, "etat") == QLatin1String("a_venir")) {
            EXPECT_GT(t(a, "updated_at"), avant);
        }
}

TEST(JoursInstance, un_jour_de_conge_d_une_classe_n_a_ni_appel_ni_cours_ajoute) {
    InstanceDemo i;
    const QString jeton = i.jeton();
    // Two classes of the open year of one school.
    QString annee, ecole;
    for (const Json& a : lignes(i, QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == Json(true) && annee.isEmpty()) {
            annee = t(a, "id");
            ecole = t(a, "ecole");
        }
    std::vector<Json> classes;
    for (const Json& c : lignes(i, QStringLiteral("classes")))
        if (t(c, "annee_scolaire") == annee) classes.push_back(c);
    ASSERT_GE(classes.size(), 2u);
    const QString fermee = t(classes[0], "id"), ouverte = t(classes[1], "id");
    QDate jour = i.horloge().date().addDays(14);
    while (jour.dayOfWeek() > 5) jour = jour.addDays(1);
    const QString iso = jour.toString(Qt::ISODate);
    const auto cree = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/conges/"),
                                Json{{"nom", "Sortie au musée"},
                                     {"type_conge", "exceptionnel"},
                                     {"date_debut", json::utf8(iso)},
                                     {"date_fin", json::utf8(iso)},
                                     {"annee_scolaire", json::utf8(annee)},
                                     {"ecole", json::utf8(ecole)},
                                     {"classes", Json::array({json::utf8(fermee)})}},
                                jeton);
    ASSERT_TRUE(cree.statut == 201 || cree.statut == 200) << cree.corps.toStdString();
    const QString raison = QStringLiteral("Sortie au musée, le ") + jour.toString(QStringLiteral("dd/MM/yyyy"));

    struct Cas {
        QString classe;
        QString date;
        bool ferme;
    };
    for (const Cas& c : {Cas{fermee, iso, true}, Cas{ouverte, iso, false},
                         Cas{fermee, jour.addDays(7).toString(Qt::ISODate), false}}) {
        const QString chemin = QStringLiteral("/classes/") + c.classe + QStringLiteral("/appel/");
        const auto lu = i.appeler(QStringLiteral("GET"), chemin + QStringLiteral("?date=") + c.date, nullptr, jeton);
        ASSERT_EQ(lu.statut, 200) << lu.corps.toStdString();
        EXPECT_EQ(valeurs::champ(lu.json, "lignes").empty(), c.ferme) << c.date.toStdString();
        EXPECT_EQ(t(valeurs::champ(lu.json, "conge"), "nom"), c.ferme ? QStringLiteral("Sortie au musée") : QString());
        const auto clos = i.appeler(QStringLiteral("POST"), chemin,
                                    Json{{"date", json::utf8(c.date)}, {"lignes", Json::array()}}, jeton);
        if (c.ferme) {
            EXPECT_EQ(clos.statut, 409);
            EXPECT_EQ(t(clos.json, "detail"), raison + QStringLiteral(" : pas de cours, donc pas d'appel ce jour-là."));
        } else {
            EXPECT_EQ(clos.statut, 200) << clos.corps.toStdString();
        }

        // A lesson added that day, as the timetable writes it.
        const auto ajout = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"),
                                     Json{{"classe", json::utf8(c.classe)},
                                          {"date", json::utf8(c.date)},
                                          {"nature", "ajoute"},
                                          {"scenario", "rattrapage"},
                                          {"heure_debut", "19:00"},
                                          {"heure_fin", "19:30"},
                                          {"salle", ""},
                                          {"motif", ""}},
                                     jeton);
        if (c.ferme) {
            EXPECT_EQ(ajout.statut, 400) << ajout.corps.toStdString();
            EXPECT_EQ(t(valeurs::champ(ajout.json, "champs"), "date"),
                      raison + QStringLiteral(" : pas de cours ce jour-là."))
                << ajout.corps.toStdString();
        } else {
            EXPECT_TRUE(ajout.statut == 201 || ajout.statut == 200) << ajout.corps.toStdString();
        }
    }
}

}  // namespace

// Every dated row the instance seeds (absences, compositions, checked-in lessons) falls on a school
// day: Monday to Saturday (the timetable has Saturday lessons) outside its school's holidays, so
// that a holiday's home says no absence today and a teacher declares no lesson given in them.
TEST(JoursInstance, rien_n_est_seme_un_jour_sans_classe) {
    InstanceDemo i;
    std::map<QString, std::vector<std::pair<QDate, QDate>>> conges;
    for (const Json& c : lignes(i, QStringLiteral("conges")))
        conges[t(c, "ecole")].emplace_back(QDate::fromString(t(c, "date_debut"), Qt::ISODate),
                                           QDate::fromString(t(c, "date_fin"), Qt::ISODate));
    ASSERT_FALSE(conges.empty());
    for (const char* ressource : {"absences", "evaluations", "seances"}) {
        const std::vector<Json> rangs = lignes(i, QString::fromLatin1(ressource));
        int datees = 0;
        for (const Json& l : rangs) {
            const QDate jour = QDate::fromString(t(l, "date").left(10), Qt::ISODate);
            if (!jour.isValid()) continue;
            ++datees;
            EXPECT_LE(jour.dayOfWeek(), 6) << ressource << " " << t(l, "date").toStdString();
            for (const auto& [debut, fin] : conges[t(l, "ecole")])
                EXPECT_FALSE(jour >= debut && jour <= fin) << ressource << " " << t(l, "date").toStdString();
        }
        EXPECT_GT(datees, 0) << ressource;
    }
}
