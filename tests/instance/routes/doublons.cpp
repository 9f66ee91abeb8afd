// CTest label: bulletins_justes
// One report card per pupil and term on the demo instance: « Arrêter les bulletins » run again
// rewrites the cards there, never adds; a base an earlier build left with two cards for a pupil
// and term keeps the latest one at the next start, as it was written: its figures and its
// council's words (a start computes no card again).
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace {

using soutien::InstanceDemo;

std::vector<Json> lignes(const InstanceDemo& i, const QString& ressource) { return i.lignes(ressource); }

QString t(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }

// The cards of each pupil and term.
std::map<std::pair<QString, QString>, std::vector<Json>> par_eleve(const InstanceDemo& i) {
    std::map<std::pair<QString, QString>, std::vector<Json>> r;
    for (const Json& b : lignes(i, QStringLiteral("bulletins"))) r[{t(b, "eleve"), t(b, "periode")}].push_back(b);
    return r;
}

void executer(const InstanceDemo& i, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(i.base().toUtf8().constData(), &db), SQLITE_OK);
    char* erreur = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erreur), SQLITE_OK) << (erreur ? erreur : "");
    sqlite3_free(erreur);
    EXPECT_EQ(sqlite3_changes(db), 1) << sql;
    sqlite3_close(db);
}

TEST(BulletinsDoublons, arreter_deux_fois_laisse_un_bulletin_par_eleve_et_periode) {
    InstanceDemo i;
    const QString jeton = i.jeton();
    const auto avant = par_eleve(i);
    ASSERT_FALSE(avant.empty());
    std::size_t cartes = 0;
    for (const auto& [cle, l] : avant) {
        EXPECT_EQ(l.size(), 1u);
        cartes += l.size();
    }
    // Every class of the open term, stopped twice.
    std::map<QString, QString> classes;  // class -> its open term
    for (const Json& p : lignes(i, QStringLiteral("periodes")))
        if (valeurs::champ(p, "est_active") == true)
            for (const Json& c : lignes(i, QStringLiteral("classes")))
                if (t(c, "annee_scolaire") == t(p, "annee_scolaire")) classes[t(c, "id")] = t(p, "id");
    ASSERT_FALSE(classes.empty());
    for (int fois = 0; fois < 2; ++fois)
        for (const auto& [classe, periode] : classes) {
            const auto r = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/bulletins/arreter/"),
                                     Json{{"classe", classe.toStdString()}, {"periode", periode.toStdString()}}, jeton);
            EXPECT_TRUE(r.statut == 200 || r.statut == 409) << r.corps.toStdString();
        }
    const auto apres = par_eleve(i);
    std::size_t encore = 0;
    for (const auto& [cle, l] : apres) {
        EXPECT_EQ(l.size(), 1u) << cle.first.toStdString();
        encore += l.size();
    }
    EXPECT_EQ(encore, cartes);
}

TEST(BulletinsDoublons, une_base_qui_en_tient_deux_garde_la_derniere) {
    InstanceDemo i;
    // A card of the open term with an average: its pupil gets two more, one older and one newer.
    Json carte;
    for (const Json& p : lignes(i, QStringLiteral("periodes")))
        if (valeurs::champ(p, "est_active") == true && carte.is_null())
            for (const Json& b : lignes(i, QStringLiteral("bulletins")))
                if (t(b, "periode") == t(p, "id") && !t(b, "moyenne").isEmpty()) {
                    carte = b;
                    break;
                }
    ASSERT_TRUE(carte.is_object());
    const std::string id = t(carte, "id").toStdString();
    ASSERT_EQ(i.arreter(), 0);
    const auto copie = [&](const char* nouvel, long long decalage, const char* quand, const char* champs) {
        executer(i, std::string("INSERT INTO lignes (ressource, id, ecole, annee, reference_client, modifie_us, "
                                "charge, lien, resume) SELECT ressource, '") +
                        nouvel + "', ecole, annee, reference_client, modifie_us + (" + std::to_string(decalage) +
                        "), json_set(charge, '$.id', '" + nouvel + "', '$.updated_at', '" + quand + "'" + champs +
                        "), lien, resume FROM lignes WHERE ressource = 'bulletins' AND id = '" + id + "'");
    };
    copie("bulletin-ancien", -1000000, "2000-01-01T00:00:00.000000Z", ", '$.moyenne', '1.00', '$.rang', '24e'");
    copie("bulletin-nouveau", 1000000, "2999-01-01T00:00:00.000000Z",
          ", '$.moyenne', '0.50', '$.rang', '30e', '$.appreciation_conseil', 'Vu au conseil'");
    i.redemarrer();
    const auto cartes = par_eleve(i);
    const auto siennes = cartes.find({t(carte, "eleve"), t(carte, "periode")});
    ASSERT_NE(siennes, cartes.end());
    ASSERT_EQ(siennes->second.size(), 1u);
    const Json& gardee = siennes->second.front();
    EXPECT_EQ(t(gardee, "id"), QStringLiteral("bulletin-nouveau"));
    EXPECT_EQ(t(gardee, "appreciation_conseil"), QStringLiteral("Vu au conseil"));
    // A stopped card is a record: the start computes it no more, its figures stay as written.
    EXPECT_EQ(t(gardee, "moyenne"), QStringLiteral("0.50"));
    EXPECT_EQ(t(gardee, "rang"), QStringLiteral("30e"));
    for (const auto& [cle, l] : cartes) EXPECT_EQ(l.size(), 1u) << cle.first.toStdString();
}

}  // namespace
