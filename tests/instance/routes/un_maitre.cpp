// CTest label: le_maitre_et_sa_classe
// A primary class held by one master, on the school set up unlike the demo's with its one-teacher
// cycle (`ecole_un_maitre`), through the API as each account reads it: the master assigned the
// class without a subject sees every subject of its level (as the level's rows define them),
// is told so by « Mes classes », creates an evaluation in each and marks it, as the grid then reads; he takes the roll
// call; the one teacher of the cycle's other class, assigned one subject, marks every subject of his level too; the
// head marks any class of its schools. A second teacher for a subject of a class is refused at the subject, by a
// sentence naming the one who holds it.
#include "soutien/ecole_un_maitre.h"

#include "socle/valeurs.h"

#include <gtest/gtest.h>

#include <set>

using soutien::EcoleUnMaitre;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
Json j(const QString& s) { return json::utf8(s); }

// The subjects of a level as its rows define them (no stream: the classes here have none).
std::set<QString> matieres_du_niveau(const InstanceDemo& instance, const QString& niveau) {
    std::set<QString> r;
    for (const Json& m : instance.lignes(QStringLiteral("matieres-niveau")))
        if (t(m, "niveau") == niveau && t(m, "filiere").isEmpty()) r.insert(t(m, "matiere"));
    return r;
}

std::set<QString> matieres_vues(const InstanceDemo& instance, const QString& jeton, const QString& classe) {
    const auto r =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/classes/%1/matieres/").arg(classe), nullptr, jeton);
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    std::set<QString> vues;
    if (r.json.is_array())
        for (const Json& m : r.json) vues.insert(t(m, "id"));
    return vues;
}

QString jeton_de(const InstanceDemo& instance, const char* identifiant, const char* mot_de_passe) {
    return soutien::connecte(instance, QString::fromUtf8(identifiant), QString::fromUtf8(mot_de_passe)).jetons()->acces;
}

}  // namespace

TEST(UnMaitre, LeMaitreNoteChaqueMatiereEtFaitLAppelLaDirectionAussi) {
    InstanceDemo instance;
    const EcoleUnMaitre& u = soutien::creer_ecole_un_maitre(instance);
    const QString maitre = jeton_de(instance, EcoleUnMaitre::IDENTIFIANT, EcoleUnMaitre::MOT_DE_PASSE);
    const std::set<QString> du_niveau = matieres_du_niveau(instance, u.niveau);
    ASSERT_EQ(du_niveau.size(), 3u);

    // Every subject of the level, for the master and for the head.
    EXPECT_EQ(matieres_vues(instance, maitre, u.classe), du_niveau);
    EXPECT_EQ(matieres_vues(instance, instance.jeton(), u.classe), du_niveau);
    // « Mes classes » tells the master what he teaches there: each of them, by name.
    {
        const auto r = instance.appeler(QStringLiteral("GET"), QStringLiteral("/mes-classes/"), nullptr, maitre);
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        std::set<QString> dites, noms;
        for (const Json& a : valeurs::champ(r.json, "affectations"))
            if (t(a, "classe_id") == u.classe) {
                dites.insert(t(a, "matiere_id"));
                noms.insert(t(a, "matiere_nom"));
            }
        EXPECT_EQ(dites, du_niveau);
        std::set<QString> attendus;
        for (const Json& m : instance.lignes(QStringLiteral("matieres")))
            if (du_niveau.count(t(m, "id"))) attendus.insert(t(m, "nom"));
        EXPECT_EQ(noms, attendus);
    }

    // An evaluation in each subject, marked by the master: the grid reads each mark on its pupil.
    int rang = 0;
    for (const QString& matiere : du_niveau) {
        SCOPED_TRACE(matiere.toStdString());
        const auto creee = instance.appeler(QStringLiteral("POST"), QStringLiteral("/evaluations/"),
                                            Json{{"classe", j(u.classe)},
                                                 {"matiere", j(matiere)},
                                                 {"periode", j(u.ecole->periode)},
                                                 {"titre", "Dictée du lundi"},
                                                 {"type_eval", "devoir"},
                                                 {"date", "2026-09-14"},
                                                 {"bareme", "10.00"},
                                                 {"coefficient", "1.00"}},
                                            maitre);
        ASSERT_TRUE(creee.statut == 200 || creee.statut == 201) << creee.corps.toStdString();
        const QString evaluation = t(creee.json, "id");
        Json lignes = Json::array();
        std::map<QString, double> tapees;
        for (std::size_t k = 0; k < u.eleves.size(); ++k) {
            const double note = 4 + static_cast<double>((k + static_cast<std::size_t>(rang)) % 6);
            tapees[u.eleves[k]] = note;
            lignes.push_back(
                Json{{"eleve", j(u.eleves[k])}, {"valeur", QString::number(note).toStdString()}, {"absent", false}});
        }
        const QString chemin = QStringLiteral("/evaluations/%1/notes/").arg(evaluation);
        const auto notees = instance.appeler(QStringLiteral("POST"), chemin, Json{{"notes", lignes}}, maitre);
        ASSERT_EQ(notees.statut, 200) << notees.corps.toStdString();
        const auto lue = instance.appeler(QStringLiteral("GET"), chemin, nullptr, maitre);
        ASSERT_EQ(lue.statut, 200) << lue.corps.toStdString();
        int vues = 0;
        for (const Json& l : lue.json.value("lignes", Json::array())) {
            const auto tapee = tapees.find(t(l, "eleve"));
            if (tapee == tapees.end()) continue;
            EXPECT_EQ(valeurs::reel(valeurs::champ(l, "valeur")).value_or(-1), tapee->second);
            ++vues;
        }
        EXPECT_EQ(vues, static_cast<int>(u.eleves.size()));
        ++rang;
    }

    // The roll call of his class: read, closed with one pupil absent, read back.
    const QString appel = QStringLiteral("/classes/%1/appel/").arg(u.classe);
    const auto lu =
        instance.appeler(QStringLiteral("GET"), appel + QStringLiteral("?date=2026-09-15"), nullptr, maitre);
    ASSERT_EQ(lu.statut, 200) << lu.corps.toStdString();
    EXPECT_EQ(lu.json.value("lignes", Json::array()).size(), u.eleves.size());
    const auto close = instance.appeler(
        QStringLiteral("POST"), appel,
        Json{{"date", "2026-09-15"}, {"lignes", Json::array({Json{{"eleve", j(u.eleves[0])}, {"statut", "absent"}}})}},
        maitre);
    ASSERT_EQ(close.statut, 200) << close.corps.toStdString();
    for (const Json& l : close.json.value("lignes", Json::array()))
        EXPECT_EQ(t(l, "statut"), t(l, "eleve") == u.eleves[0] ? QStringLiteral("absent") : QStringLiteral("present"));

    // The head creates an evaluation in the class too.
    const auto direction = instance.appeler(QStringLiteral("POST"), QStringLiteral("/evaluations/"),
                                            Json{{"classe", j(u.classe)},
                                                 {"matiere", j(*du_niveau.begin())},
                                                 {"periode", j(u.ecole->periode)},
                                                 {"titre", "Évaluation de la direction"},
                                                 {"type_eval", "devoir"},
                                                 {"date", "2026-09-16"},
                                                 {"bareme", "10.00"},
                                                 {"coefficient", "1.00"}},
                                            instance.jeton());
    EXPECT_TRUE(direction.statut == 200 || direction.statut == 201) << direction.corps.toStdString();
}

TEST(UnMaitre, LeSeulEnseignantDUnCycleAUnMaitreNoteToutSonNiveau) {
    InstanceDemo instance;
    const EcoleUnMaitre& u = soutien::creer_ecole_un_maitre(instance);
    // The second class's one teacher, assigned Mathématiques only, under an account of his own.
    instance.creer_compte(Json{{"identifiant", "second-ce2"},
                               {"mot_de_passe", "second-mirevo"},
                               {"droits", Json::array({"enseignement"})},
                               {"ecoles", Json::array({j(u.ecole->ecole)})},
                               {"enseignant", j(u.second)}});
    const QString second = jeton_de(instance, "second-ce2", "second-mirevo");
    EXPECT_EQ(matieres_vues(instance, second, u.classe_seconde), matieres_du_niveau(instance, u.niveau));
    // The master's class is not his.
    const auto ailleurs =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/classes/%1/matieres/").arg(u.classe), nullptr, second);
    EXPECT_EQ(ailleurs.statut, 403) << ailleurs.corps.toStdString();
}

TEST(UnMaitre, UnSecondEnseignantPourUneMatiereEstRefuseEnNommantLePremier) {
    InstanceDemo instance;
    const EcoleUnMaitre& u = soutien::creer_ecole_un_maitre(instance);
    const auto avant = instance.lignes(QStringLiteral("affectations-enseignant"));
    const auto r = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/affectations-enseignant/"),
                                    Json{{"enseignant", j(u.maitre)},
                                         {"classe", j(u.classe_seconde)},
                                         {"matiere", j(u.ecole->mathematiques)},
                                         {"annee_scolaire", j(u.ecole->annee)}},
                                    instance.jeton());
    ASSERT_EQ(r.statut, 400) << r.corps.toStdString();
    const Json& matiere = valeurs::champ(valeurs::champ(r.json, "champs"), "matiere");
    ASSERT_TRUE(matiere.is_array() && !matiere.empty()) << r.corps.toStdString();
    EXPECT_TRUE(t(Json{{"x", matiere.front()}}, "x").startsWith(QString::fromUtf8(EcoleUnMaitre::NOM_SECOND)))
        << r.corps.toStdString();
    EXPECT_EQ(instance.lignes(QStringLiteral("affectations-enseignant")).size(), avant.size());
    // Changing the holder of the subject is no second teacher: accepted.
    QString tenue;
    for (const Json& a : avant)
        if (t(a, "classe") == u.classe_seconde && t(a, "matiere") == u.ecole->mathematiques) tenue = t(a, "id");
    ASSERT_FALSE(tenue.isEmpty());
    const auto change =
        instance.appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/affectations-enseignant/%1/").arg(tenue),
                         Json{{"enseignant", j(u.maitre)}}, instance.jeton());
    EXPECT_EQ(change.statut, 200) << change.corps.toStdString();
}
