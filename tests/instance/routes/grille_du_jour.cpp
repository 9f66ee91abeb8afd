// CTest label: d_une_ecole_a_l_autre
// An evaluation's grid holds the pupils in its class on its date, on the Senegalese school (its
// year from October, the instance's clock moved through it): a pupil moved to the other class
// since is in it and his mark is taken; a pupil enrolled after that date, or moved into the
// class after it, is not. The test computes each grid's pupils from the API's enrolment rows:
// the class on the day (the row's class, or the class left by a change of class dated after
// it), the enrolment not cancelled, the pupil in the school that day.
#include "soutien/devoir_a_la_date.h"
#include "soutien/ecole_senegal.h"
#include "soutien/instance_demo.h"
#include "soutien/sejour_attendu.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using soutien::InstanceDemo;

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

struct GrilleDuJour : ::testing::Test {
    InstanceDemo instance;
    QString jeton;
    const soutien::EcoleSenegal* e = nullptr;

    QDate aujourdhui() const { return instance.horloge().toUTC().date(); }
    void aller(const QDate& jour) {
        const QDate a = aujourdhui();
        if (jour <= a) return;
        instance.avancer_horloge(static_cast<qint64>(a.daysTo(jour)) * 86400000LL);
        jeton = instance.jeton();
    }
    InstanceDemo::Reponse appeler(const char* methode, const QString& chemin, const Json& corps = nullptr) const {
        return instance.appeler(QString::fromLatin1(methode), chemin, corps, jeton);
    }
    Json lire(const QString& chemin) const {
        const auto r = appeler("GET", chemin);
        EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.toStdString();
        return r.json;
    }

    // The class an enrolment row held its pupil in on `jour`, from its changes of class.
    static QString classe_le(const Json& i, const QDate& jour) {
        QString classe = texte(i, "classe");
        QDate plus_tot;
        const Json& p = valeurs::champ(i, "paliers");
        if (p.is_array())
            for (const Json& x : p) {
                const QDate le = soutien::jour_de_la_ligne(x, "jour");
                if (le > jour && (!plus_tot.isValid() || le < plus_tot)) {
                    plus_tot = le;
                    classe = texte(x, "de");
                }
            }
        return classe;
    }
    // The pupils of the class on the day, from every enrolment of the school's year.
    std::vector<QString> inscriptions;
    std::set<QString> attendus(const QString& classe, const QDate& jour) const {
        std::set<QString> r;
        for (const QString& id : inscriptions) {
            const Json i = lire(QStringLiteral("/ressources/inscriptions/") + id + QStringLiteral("/"));
            if (texte(i, "annee_scolaire") == e->annee && classe_le(i, jour) == classe &&
                soutien::dans_l_ecole_le(i, jour))
                r.insert(texte(i, "eleve"));
        }
        return r;
    }
    QString evaluation(const QString& classe, const QDate& le) const {
        return soutien::poster_un_devoir([this](auto... a) { return appeler(a...); }, classe, e->mathematiques,
                                         e->trimestres.front(), le, "Devoir de novembre");
    }
    std::set<QString> grille(const QString& evaluation) const {
        std::set<QString> r;
        const Json g = lire(QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"));
        for (const Json& l : valeurs::champ(g, "lignes")) r.insert(texte(l, "eleve"));
        return r;
    }
};

TEST_F(GrilleDuJour, LesElevesDeLaClasseCeJourLaDeplacesDepuisOuNon) {
    try {
        e = &soutien::creer_ecole_senegal(instance);
    } catch (const Erreur& erreur) {
        FAIL() << erreur.message().toStdString();
    }
    jeton = instance.jeton();
    ASSERT_GE(e->eleves.at(e->classe_a).size(), 2u);
    const QDate le = e->bornes[0].first.addDays(35);
    ASSERT_LT(le, e->bornes[0].second.addDays(-15));
    aller(le);
    const QString devoir_a = evaluation(e->classe_a, le);
    const QString devoir_b = evaluation(e->classe_b, le);

    // Ten days later: one pupil moved to the other class, another enrolled in the first.
    aller(le.addDays(10));
    const QString parti = e->eleves.at(e->classe_a).front();
    {
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + parti + QStringLiteral("/"),
                               Json{{"classe", json::utf8(e->classe_b)}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    }
    const auto n = appeler("POST", QStringLiteral("/ressources/eleves/"),
                           Json{{"prenom", "Fatou"},
                                {"nom", "Ndiaye"},
                                {"sexe", "F"},
                                {"date_naissance", "2016-04-02"},
                                {"classe", json::utf8(e->classe_a)},
                                {"annee_scolaire", json::utf8(e->annee)},
                                {"date_inscription", iso(aujourdhui())},
                                {"ecole", json::utf8(e->ecole)}});
    ASSERT_EQ(n.statut, 201) << n.corps.toStdString();
    const QString venu = texte(n.json, "id");
    for (const auto& [eleve, inscription] : e->inscriptions) inscriptions.push_back(inscription);
    inscriptions.push_back(
        texte(valeurs::champ(lire(QStringLiteral("/eleves/") + venu + QStringLiteral("/")), "inscription"), "id"));
    aller(le.addDays(15));

    // Each grid: its class on its date.
    const std::set<QString> de_a = attendus(e->classe_a, le), de_b = attendus(e->classe_b, le);
    EXPECT_TRUE(de_a.count(parti));
    EXPECT_FALSE(de_a.count(venu));
    EXPECT_FALSE(de_b.count(parti));
    EXPECT_EQ(grille(devoir_a), de_a);
    EXPECT_EQ(grille(devoir_b), de_b);
    // A grid of today holds the classes as they are now.
    EXPECT_EQ(grille(evaluation(e->classe_a, aujourdhui())), attendus(e->classe_a, aujourdhui()));

    // A mark for every pupil of the grid, the moved one too, is taken and read back.
    Json notes = Json::array();
    int k = 0;
    for (const QString& el : de_a)
        notes.push_back(Json{{"eleve", json::utf8(el)}, {"valeur", std::to_string(8 + k++ % 9)}, {"absent", false}});
    const auto r =
        appeler("POST", QStringLiteral("/evaluations/") + devoir_a + QStringLiteral("/notes/"), Json{{"notes", notes}});
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    const Json g = lire(QStringLiteral("/evaluations/") + devoir_a + QStringLiteral("/notes/"));
    std::set<QString> notes_lues;
    for (const Json& l : valeurs::champ(g, "lignes"))
        if (!valeurs::champ(l, "valeur").is_null()) notes_lues.insert(texte(l, "eleve"));
    EXPECT_EQ(notes_lues, de_a);
    // The one enrolled after its date is not of it: alone, his line is refused and nothing is
    // written; beside the others, his line is refused naming him and why, and theirs are written.
    const Json sa_ligne{{"eleve", json::utf8(venu)}, {"valeur", "12"}, {"absent", false}};
    const QString refusee = QStringLiteral("1 ligne refusée : Fatou Ndiaye (Cet élève n'est pas de la classe). ");
    {
        const auto r = appeler("POST", QStringLiteral("/evaluations/") + devoir_a + QStringLiteral("/notes/"),
                               Json{{"notes", Json::array({sa_ligne})}});
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        EXPECT_EQ(texte(r.json, "detail"), refusee + QStringLiteral("Rien n'est enregistré."));
    }
    Json autres = Json::array({sa_ligne});
    std::map<QString, std::string> voulues;
    for (const QString& el : de_a) {
        voulues[el] = std::to_string(3 + k++ % 9) + ".50";
        autres.push_back(Json{{"eleve", json::utf8(el)}, {"valeur", voulues[el]}, {"absent", false}});
    }
    const auto m = appeler("POST", QStringLiteral("/evaluations/") + devoir_a + QStringLiteral("/notes/"),
                           Json{{"notes", autres}});
    EXPECT_EQ(m.statut, 400) << m.corps.toStdString();
    EXPECT_EQ(texte(m.json, "detail"), refusee + QStringLiteral("Les autres sont enregistrées."))
        << m.corps.toStdString();
    EXPECT_EQ(texte(valeurs::champ(m.json, "erreurs"), venu.toStdString().c_str()),
              QStringLiteral("Cet élève n'est pas de la classe."));
    const Json relue = lire(QStringLiteral("/evaluations/") + devoir_a + QStringLiteral("/notes/"));
    for (const Json& l : valeurs::champ(relue, "lignes")) {
        const QString el = texte(l, "eleve");
        EXPECT_NE(el, venu);
        if (voulues.count(el)) {
            EXPECT_EQ(texte(l, "valeur"), QString::fromStdString(voulues[el])) << el.toStdString();
        }
    }
}

}  // namespace
