// CTest label: le_maitre_et_sa_classe
// A card names the teachers of its own term: on the demo school, through the API with the head's
// account, the year walked as the school lives it: today's term marked and its cards stopped; the
// class's master (its principal teacher) replaced by another teacher of the school; the next term
// reached (the instance's clock moved to its first day), marked and its cards stopped. Each card,
// read again at the end as its row reads and as its PDF prints, is signed by the master who held
// the class when its term was stopped, the first term's still by the first; each line names who
// teaches its subject in the class, as the assignments' rows say.
#include "soutien/instance_demo.h"

#include "socle/valeurs.h"
#include "soutien/soutien.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
Json j(const QString& s) { return json::utf8(s); }

// The text of a PDF as poppler's pdftotext reads it.
QString texte_du_pdf(const soutien::DossierTemporaire& dossier, const QByteArray& pdf) {
    static int n = 0;
    const QString nom = QStringLiteral("bulletin-%1.pdf").arg(++n);
    dossier.ecrire(nom, pdf);
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), dossier.fichier(nom), QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QString nom_de(const InstanceDemo& instance, const QString& enseignant) {
    const auto r =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/enseignants/%1/").arg(enseignant), nullptr,
                         instance.jeton());
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    return t(r.json, "nom_complet");
}

Json ligne_de(const InstanceDemo& instance, const QString& ressource, const QString& id) {
    const auto r = instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/%1/%2/").arg(ressource, id),
                                    nullptr, instance.jeton());
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    return r.json;
}

// An evaluation of the term (its first day plus ten) marked for every pupil of the class, then the
// term's cards stopped: the cards written.
std::vector<Json> noter_et_arreter(const InstanceDemo& instance, const QString& classe, const QString& matiere,
                                   const QString& periode) {
    const Json p = ligne_de(instance, QStringLiteral("periodes"), periode);
    const QString jour = QDate::fromString(t(p, "date_debut").left(10), Qt::ISODate).addDays(10).toString(Qt::ISODate);
    const auto creee = instance.appeler(QStringLiteral("POST"), QStringLiteral("/evaluations/"),
                                        Json{{"classe", j(classe)},
                                             {"matiere", j(matiere)},
                                             {"periode", j(periode)},
                                             {"titre", "Dictée du trimestre"},
                                             {"type_eval", "devoir"},
                                             {"date", j(jour)},
                                             {"bareme", "20.00"},
                                             {"coefficient", "1.00"}},
                                        instance.jeton());
    EXPECT_TRUE(creee.statut == 200 || creee.statut == 201) << creee.corps.toStdString();
    const auto eleves = instance.appeler(QStringLiteral("GET"), QStringLiteral("/classes/%1/eleves/").arg(classe),
                                         nullptr, instance.jeton());
    EXPECT_EQ(eleves.statut, 200) << eleves.corps.toStdString();
    Json lignes = Json::array();
    int k = 0;
    const Json liste = eleves.json.is_array() ? eleves.json : eleves.json.value("results", Json::array());
    for (const Json& e : liste)
        lignes.push_back(Json{{"eleve", e["id"]}, {"valeur", std::to_string(8 + (k++ % 9))}, {"absent", false}});
    EXPECT_FALSE(lignes.empty());
    const auto notees =
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/evaluations/%1/notes/").arg(t(creee.json, "id")),
                         Json{{"notes", lignes}}, instance.jeton());
    EXPECT_EQ(notees.statut, 200) << notees.corps.toStdString();
    const auto arret = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/bulletins/arreter/"),
                                        Json{{"classe", j(classe)}, {"periode", j(periode)}}, instance.jeton());
    EXPECT_EQ(arret.statut, 200) << arret.corps.toStdString();
    std::vector<Json> cartes;
    for (const Json& b : arret.json.value("bulletins", Json::array())) cartes.push_back(b);
    return cartes;
}

}  // namespace

TEST(BulletinDeSaPeriode, ChaqueBulletinNommeLeMaitreDeSonTrimestre) {
    InstanceDemo instance;
    // The open year's terms of the demo's first school, by rank; the one being marked today.
    const std::vector<Json> ecoles = instance.lignes(QStringLiteral("ecoles"));
    ASSERT_FALSE(ecoles.empty());
    const QString ecole = t(ecoles.front(), "id");
    QString annee;
    for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
        if (t(a, "ecole") == ecole && valeurs::champ(a, "est_active") == true) annee = t(a, "id");
    ASSERT_FALSE(annee.isEmpty());
    std::vector<Json> periodes;
    for (const Json& p : instance.lignes(QStringLiteral("periodes")))
        if (t(p, "annee_scolaire") == annee) periodes.push_back(p);
    std::sort(periodes.begin(), periodes.end(), [](const Json& a, const Json& b) {
        return valeurs::entier(valeurs::champ(a, "ordre")) < valeurs::entier(valeurs::champ(b, "ordre"));
    });
    ASSERT_GE(periodes.size(), 2u);
    const QString aujourdhui = instance.horloge().date().toString(Qt::ISODate);
    std::size_t en_cours = 0;
    for (std::size_t i = 0; i < periodes.size(); ++i)
        if (t(periodes[i], "date_debut").left(10) <= aujourdhui) en_cours = i;
    ASSERT_LT(en_cours + 1, periodes.size()) << "no term after today's";
    const QString premier = t(periodes[en_cours], "id"), second = t(periodes[en_cours + 1], "id");

    // A class of that year whose master (its principal teacher) the rows name, and one of its
    // subjects.
    QString classe, maitre_1, matiere, maitre_2;
    for (const Json& c : instance.lignes(QStringLiteral("classes")))
        if (t(c, "annee_scolaire") == annee && !t(c, "professeur_principal").isEmpty()) {
            classe = t(c, "id");
            maitre_1 = t(c, "professeur_principal");
            break;
        }
    ASSERT_FALSE(classe.isEmpty());
    for (const Json& a : instance.lignes(QStringLiteral("affectations-enseignant")))
        if (t(a, "classe") == classe && !t(a, "matiere").isEmpty()) matiere = t(a, "matiere");
    ASSERT_FALSE(matiere.isEmpty());
    // The replacement: a teacher the school takes on.
    const auto nouvelle = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/enseignants/"),
                                           Json{{"prenom", "Mariam"},
                                                {"nom", "Ouattara"},
                                                {"type_contrat", "horaire"},
                                                {"taux_horaire", 2500},
                                                {"ecole", j(ecole)}},
                                           instance.jeton());
    ASSERT_TRUE(nouvelle.statut == 200 || nouvelle.statut == 201) << nouvelle.corps.toStdString();
    maitre_2 = t(nouvelle.json, "id");
    ASSERT_FALSE(maitre_2.isEmpty());
    const QString nom_1 = nom_de(instance, maitre_1), nom_2 = nom_de(instance, maitre_2);
    ASSERT_FALSE(nom_1.isEmpty());
    ASSERT_FALSE(nom_2.isEmpty());
    ASSERT_NE(nom_1, nom_2);

    // Today's term marked and its cards stopped.
    const std::vector<Json> cartes_1 = noter_et_arreter(instance, classe, matiere, premier);
    ASSERT_FALSE(cartes_1.empty());

    // The master replaced; the school moves on to the next term (the instance's clock to its first
    // day); marked and its cards stopped.
    const auto remplace =
        instance.appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/classes/%1/").arg(classe),
                         Json{{"professeur_principal", j(maitre_2)}}, instance.jeton());
    ASSERT_EQ(remplace.statut, 200) << remplace.corps.toStdString();
    ASSERT_EQ(t(ligne_de(instance, QStringLiteral("classes"), classe), "professeur_principal"), maitre_2);
    const QDate debut_2 = QDate::fromString(t(periodes[en_cours + 1], "date_debut").left(10), Qt::ISODate);
    instance.avancer_horloge(instance.horloge().date().daysTo(debut_2) * 86400LL * 1000);
    const std::vector<Json> cartes_2 = noter_et_arreter(instance, classe, matiere, second);
    ASSERT_FALSE(cartes_2.empty());

    // Who teaches each subject of the class, as its assignments' rows say (the master assigned
    // without a subject teaches those nobody holds).
    QString sans_matiere;
    std::map<QString, QString> enseignants;
    for (const Json& a : instance.lignes(QStringLiteral("affectations-enseignant")))
        if (t(a, "classe") == classe && t(a, "matiere").isEmpty()) sans_matiere = nom_de(instance, t(a, "enseignant"));
    for (const Json& m : instance.lignes(QStringLiteral("matieres"))) enseignants[t(m, "id")] = sans_matiere;
    for (const Json& a : instance.lignes(QStringLiteral("affectations-enseignant")))
        if (t(a, "classe") == classe && !t(a, "matiere").isEmpty())
            enseignants[t(a, "matiere")] = nom_de(instance, t(a, "enseignant"));

    // Every card of the class, read again now, as its row reads and as it prints.
    soutien::DossierTemporaire dossier;
    for (const auto& [cartes, signe, pas] :
         {std::tuple{&cartes_1, nom_1, nom_2}, std::tuple{&cartes_2, nom_2, nom_1}}) {
        for (const Json& b : *cartes) {
            SCOPED_TRACE((cartes == &cartes_1 ? "premier trimestre " : "second trimestre ") +
                         t(b, "eleve_nom").toStdString());
            const auto lue =
                instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/bulletins/%1/").arg(t(b, "id")),
                                 nullptr, instance.jeton());
            ASSERT_EQ(lue.statut, 200) << lue.corps.toStdString();
            EXPECT_EQ(t(lue.json, "periode"), cartes == &cartes_1 ? premier : second);
            EXPECT_EQ(t(lue.json, "professeur_principal_nom"), signe);
            const Json& lignes = valeurs::champ(lue.json, "lignes");
            ASSERT_TRUE(lignes.is_array());
            EXPECT_FALSE(lignes.empty());
            for (const Json& l : lignes)
                EXPECT_EQ(t(l, "enseignant_nom"), enseignants[t(l, "matiere")]) << t(l, "matiere_nom").toStdString();
            const auto pdf =
                instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/bulletins/%1/pdf/").arg(t(b, "id")),
                                 nullptr, instance.jeton());
            ASSERT_EQ(pdf.statut, 200);
            const QString imprime = texte_du_pdf(dossier, pdf.corps);
            ASSERT_FALSE(imprime.isEmpty());
            EXPECT_TRUE(imprime.contains(signe)) << imprime.toStdString();
            EXPECT_FALSE(imprime.contains(pas)) << imprime.toStdString();
        }
    }
}
