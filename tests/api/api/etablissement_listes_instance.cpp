// CTest label: etablissement_listes
// The scope lists and the head's, school life's and notification views against the demo
// instance: counts checked against the rows the same instance serves under /ressources/, the
// server's search and class filter, class labels over the whole scope and within one school, the
// list missing before revision 11, the head's amounts withheld without the right, absences of a
// large school and their counts, and notifications the same whatever year is viewed.
#include "api/annees.h"
#include "api/client.h"
#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/lectures_demo.h"
#include "soutien/sejour_attendu.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace api::etablissement;
using api::client::ClientApi;
using soutien::InstanceDemo;

using soutien::COMPTABLE;
using soutien::connecte;
using soutien::id;
using soutien::MDP_ROLES;
using soutien::toutes;

std::set<QString> annees_ouvertes(ClientApi& client) {
    std::set<QString> ids;
    for (const Json& a : toutes(client, QStringLiteral("annees-scolaires")))
        if (a["est_active"] == true) ids.insert(id(a["id"]));
    return ids;
}

struct Demo : ::testing::Test {
    InstanceDemo instance;
    ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    Json moi = client.get(QStringLiteral("/moi/"));
    QString ecole = id(moi["ecoles"][0]["id"]);
};

TEST_F(Demo, eleves_du_perimetre_recherche_au_dela_des_200_et_filtre_de_classe) {
    const std::set<QString> ouvertes = annees_ouvertes(client);
    // pupil -> enrolment, of the pupils in the school today by their stay (one gone is in no list)
    std::map<QString, Json> validees;
    const QDate aujourdhui = instance.horloge().toUTC().date();
    for (const Json& i : toutes(client, QStringLiteral("inscriptions")))
        if (i["statut"] == "validee" && ouvertes.count(id(i["annee_scolaire"])) &&
            soutien::dans_l_ecole_le(i, aujourdhui))
            validees[id(i["eleve"])] = i;
    ASSERT_GT(validees.size(), 200u);

    const auto [tous, total, provenance] = eleves(client);
    EXPECT_TRUE(provenance.en_ligne());
    ASSERT_EQ(tous.size(), 200);
    EXPECT_EQ(total, static_cast<long long>(validees.size()));
    std::set<QString> montres;
    for (const EleveInscrit& e : tous) {
        ASSERT_TRUE(validees.count(e.identifiant)) << e.nom_complet.toStdString();
        EXPECT_EQ(e.classe, id(validees[e.identifiant]["classe_nom"]));
        EXPECT_FALSE(e.matricule.isEmpty());
        EXPECT_GE(e.reste_a_payer, 0);
        montres.insert(e.identifiant);
    }

    // A pupil left out of the first 200, found by his surname, accents and case aside.
    QString absent;
    for (const auto& [eleve, inscription] : validees)
        if (!montres.count(eleve)) absent = eleve;
    ASSERT_FALSE(absent.isEmpty());
    const Json fiche = client.get(QStringLiteral("/ressources/eleves/") + absent + QLatin1Char('/'));
    const QString nom = id(fiche["nom"]);
    const auto [trouves, total_trouves, p2] = eleves(
        client, nullptr, Parametres{{QStringLiteral("q"), QStringLiteral("  ") + nom.toUpper() + QStringLiteral(" ")}});
    EXPECT_GE(total_trouves, 1);
    EXPECT_LT(total_trouves, total);
    bool vu = false;
    for (const EleveInscrit& e : trouves) {
        vu = vu || e.identifiant == absent;
        EXPECT_TRUE(e.nom_complet.contains(nom, Qt::CaseInsensitive)) << e.nom_complet.toStdString();
    }
    EXPECT_TRUE(vu);
    // One letter is no search: the server ignores it.
    EXPECT_EQ(std::get<1>(eleves(client, nullptr, Parametres{{QStringLiteral("q"), nom.left(1)}})), total);

    // A class narrows the list to its pupils.
    const QString classe = id(validees[absent]["classe"]);
    const auto [de_la_classe, total_classe, p3] =
        eleves(client, nullptr, Parametres{{QStringLiteral("classe"), classe}});
    long long attendus = 0;
    for (const auto& [eleve, inscription] : validees) attendus += id(inscription["classe"]) == classe;
    EXPECT_EQ(total_classe, attendus);
    EXPECT_EQ(de_la_classe.size(), attendus);
    for (const EleveInscrit& e : de_la_classe) EXPECT_EQ(e.classe, id(validees[absent]["classe_nom"]));
}

TEST_F(Demo, familles_classes_ecoles_et_enseignants_du_perimetre) {
    client.ecole = ecole;
    const auto [tuteurs, total, p] = parents(client);
    ASSERT_FALSE(tuteurs.isEmpty());
    EXPECT_EQ(total, tuteurs.size());
    for (const Tuteur& t : tuteurs) {
        ASSERT_FALSE(t.enfants.isEmpty()) << t.nom_complet.toStdString();
        for (const QString& enfant : t.enfants) {
            const QStringList morceaux = enfant.split(SEPARATEUR);
            ASSERT_EQ(morceaux.size(), 2) << enfant.toStdString();
            EXPECT_FALSE(morceaux[0].isEmpty());
            EXPECT_FALSE(morceaux[1].isEmpty());
        }
        EXPECT_FALSE(t.lien.isEmpty());
    }
    // A guardian found by name; a family of the other school only is not listed here.
    const Tuteur premier = tuteurs.first();
    const auto [trouves, n, p2] = parents(client, nullptr, Parametres{{QStringLiteral("q"), premier.nom_complet}});
    EXPECT_TRUE(trouves.contains(premier));
    client.ecole.clear();
    EXPECT_GT(std::get<1>(parents(client)), total);

    // Classes: the school's name over the whole scope, the class alone within one school.
    const auto [toutes_classes, total_classes, p3] = classes_etablissement(client);
    ASSERT_FALSE(toutes_classes.isEmpty());
    EXPECT_EQ(total_classes, toutes_classes.size());
    std::set<QString> ecoles_vues;
    for (const ClasseBreve& c : toutes_classes) {
        EXPECT_EQ(c.libelle(), c.nom + SEPARATEUR + c.ecole);
        ecoles_vues.insert(c.ecole);
    }
    EXPECT_EQ(ecoles_vues.size(), 2u);
    client.ecole = ecole;
    const QList<ClasseBreve> siennes = std::get<0>(classes_etablissement(client));
    ASSERT_FALSE(siennes.isEmpty());
    EXPECT_LT(siennes.size(), toutes_classes.size());
    for (const ClasseBreve& c : siennes) EXPECT_EQ(c.libelle(), c.nom);

    // Schools with their head counts; teachers of the school with their classes.
    client.ecole.clear();
    const auto [ecoles_, total_ecoles, p4] = ecoles(client);
    ASSERT_EQ(ecoles_.size(), 2);
    EXPECT_EQ(total_ecoles, 2);
    long long effectif = 0;
    for (const EcoleDuPerimetre& e : ecoles_) {
        EXPECT_FALSE(e.nom.isEmpty());
        EXPECT_FALSE(e.directeur.isEmpty());
        EXPECT_GT(e.classes, 0);
        EXPECT_GT(e.enseignants, 0);
        effectif += e.eleves;
    }
    EXPECT_EQ(effectif, std::get<1>(eleves(client)));
    client.ecole = ecole;
    const auto [profs, total_profs, p5] = enseignants(client);
    ASSERT_FALSE(profs.isEmpty());
    EXPECT_EQ(total_profs, profs.size());
    for (const EnseignantDuPerimetre& e : profs) {
        EXPECT_GT(e.classes, 0);
        EXPECT_FALSE(e.matieres.isEmpty());
        EXPECT_FALSE(e.contrat.isEmpty());
    }
}

TEST_F(Demo, direction_cinq_chiffres_pris_des_vues_de_caisse_et_retenus_sans_le_droit) {
    client.ecole = ecole;
    const auto [chiffres, provenance] = direction(client);
    EXPECT_TRUE(provenance.en_ligne());
    EXPECT_FALSE(chiffres.ecole.isEmpty());
    EXPECT_GT(chiffres.eleves, 0);
    EXPECT_GT(chiffres.classes, 0);
    EXPECT_GT(chiffres.enseignants, 0);
    const Finances f = finances(client).first;
    // Its pupils are those in the school today by their stay (a departed one is among the year's
    // enrolments the finances count, not among its pupils).
    const std::set<QString> ouvertes = annees_ouvertes(client);
    long long presents = 0, validees = 0;
    for (const Json& i : toutes(client, QStringLiteral("inscriptions")))
        if (i["statut"] == "validee" && ouvertes.count(id(i["annee_scolaire"])) && id(i["ecole"]) == ecole) {
            ++validees;
            if (soutien::dans_l_ecole_le(i, instance.horloge().toUTC().date())) ++presents;
        }
    EXPECT_EQ(validees, f.inscriptions);
    EXPECT_EQ(chiffres.eleves, presents);
    ASSERT_TRUE(chiffres.reste_a_recouvrer.has_value());
    ASSERT_TRUE(chiffres.taux_recouvrement.has_value());
    EXPECT_EQ(*chiffres.reste_a_recouvrer, f.reste_a_recouvrer);
    EXPECT_EQ(*chiffres.taux_recouvrement, f.taux_recouvrement);
    // Receipts per month of the twelve ending with the instance's month, counted from the
    // school's settled payments of any year; the open year's are all among them.
    ASSERT_TRUE(chiffres.encaissements.has_value());
    const QDate aujourdhui = instance.horloge().date();
    static const char* const MOIS[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                       "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    std::map<QString, double> par_mois;
    for (const Json& v : toutes(client, QStringLiteral("encaissements"), ecole))
        if (valeurs::texte_de(v, "statut") == QStringLiteral("paye"))
            par_mois[valeurs::texte_de(v, "date_paiement").left(7)] +=
                static_cast<double>(valeurs::entier_ou(valeurs::champ(v, "montant"), 0));
    Serie douze;
    double recu = 0;
    for (int k = 11; k >= 0; --k) {
        const QDate m = aujourdhui.addMonths(-k);
        douze.emplace_back(QString::fromUtf8(MOIS[m.month() - 1]), par_mois[m.toString(QStringLiteral("yyyy-MM"))]);
        recu += douze.back().second;
    }
    EXPECT_EQ(*chiffres.encaissements, douze);
    EXPECT_GE(std::llround(recu), f.encaissements_valides);
    EXPECT_GT(f.encaissements_valides, 0);
    // Absences per day of the fourteen ending on the instance's today, counted from the school's
    // absence rows of the open year.
    std::map<QString, double> par_jour;
    for (const Json& a : toutes(client, QStringLiteral("absences"), ecole))
        if (ouvertes.count(id(a["annee_scolaire"]))) par_jour[valeurs::texte_de(a, "date").left(10)] += 1;
    const QDate jour = instance.horloge().date();
    Serie attendus;
    double absents = 0;
    for (int k = 13; k >= 0; --k) {
        const QDate d = jour.addDays(-k);
        attendus.emplace_back(d.toString(QStringLiteral("dd/MM")), par_jour[d.toString(Qt::ISODate)]);
        absents += attendus.back().second;
    }
    EXPECT_EQ(chiffres.absences, attendus);
    // The demo school has absences over its last school days: when the fourteen days hold some
    // (not all in the holidays), some are counted.
    const std::vector<Json> conges = soutien::conges_de(instance);
    int jours_de_classe = 0;
    for (int k = 13; k >= 1; --k) {
        const QDate d = jour.addDays(-k);
        if (d.dayOfWeek() <= 5 && !soutien::en_conge(conges, d)) ++jours_de_classe;
    }
    if (jours_de_classe >= 3) {
        EXPECT_GT(absents, 0) << jours_de_classe << " school days";
    }

    // Without the right to the year's results, both amounts are withheld: none, not 0.
    instance.creer_compte(Json{
        {"identifiant", "tete-sans-compta"}, {"mot_de_passe", "tete-mdp"}, {"droits", Json::array({"direction"})}});
    ClientApi tete = connecte(instance, QStringLiteral("tete-sans-compta"), QStringLiteral("tete-mdp"));
    tete.ecole = ecole;
    const Indicateurs retenus = direction(tete).first;
    EXPECT_EQ(retenus.eleves, chiffres.eleves);
    EXPECT_EQ(retenus.reste_a_recouvrer, std::nullopt);
    EXPECT_EQ(retenus.taux_recouvrement, std::nullopt);
    EXPECT_THROW(finances(tete), ErreurApi);
    std::set<std::string> sections;
    const Json moi_tete = tete.get(QStringLiteral("/moi/"));
    for (const Json& s : moi_tete["navigation"]) sections.insert(s["code"].get<std::string>());
    EXPECT_TRUE(sections.count("direction"));
    EXPECT_TRUE(sections.count("ecoles"));
    for (const char* code : {"eleves", "parents", "absences", "encaissements", "finances"})
        EXPECT_FALSE(sections.count(code)) << code;
}

TEST_F(Demo, notifications_du_compte_les_memes_quelle_que_soit_l_annee) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), instance.identifiant());
    const auto [siennes, provenance] = notifications(client, &cache);
    ASSERT_GE(siennes.size(), 12);
    EXPECT_TRUE(provenance.en_ligne());
    bool lues = false, non_lues = false, eleve = false, paiement = false;
    for (qsizetype i = 0; i < siennes.size(); ++i) {
        const Notification& n = siennes[i];
        if (i > 0) {
            EXPECT_GE(siennes[i - 1].quand, n.quand);  // newest first
        }
        (n.lue ? lues : non_lues) = true;
        eleve = eleve || n.lien.startsWith(QStringLiteral("/eleves/"));
        paiement = paiement || n.lien.startsWith(QStringLiteral("/paiements/"));
        EXPECT_FALSE(n.titre.isEmpty());
        EXPECT_FALSE(n.type_libelle.isEmpty());
    }
    EXPECT_TRUE(lues && non_lues && eleve && paiement);
    // The server pages them; the reader takes the first page only.
    const api::client::Params cinq{{QStringLiteral("taille"), QStringLiteral("5")}};
    const Json premiere = client.get(QStringLiteral("/notifications/"), cinq);
    EXPECT_EQ(premiere["results"].size(), 5u);
    EXPECT_TRUE(premiere["next"].is_string());
    const Json derniere = client.get(QStringLiteral("/notifications/"),
                                     {cinq[0], {QStringLiteral("page"), QString::number((siennes.size() + 4) / 5)}});
    EXPECT_EQ(static_cast<qsizetype>(derniere["results"].size()), siennes.size() - 5 * ((siennes.size() - 1) / 5));
    EXPECT_TRUE(derniere["next"].is_null());
    EXPECT_TRUE(client
                    .get(QStringLiteral("/notifications/"),
                         {cinq[0], {QStringLiteral("page"), QStringLiteral("99999999999999")}})["results"]
                    .empty());
    // The accountant reads his own.
    ClientApi compta = connecte(instance, COMPTABLE, MDP_ROLES);
    const QList<Notification> autres = notifications(compta).first;
    ASSERT_FALSE(autres.isEmpty());
    for (const Notification& n : autres) EXPECT_FALSE(siennes.contains(n));

    // A past year viewed in a chosen school: the same list, kept under the school alone.
    QString close;
    for (const Json& a : toutes(client, QStringLiteral("annees-scolaires"), ecole))
        if (id(a["ecole"]) == ecole && a["est_active"] != true) close = id(a["id"]);
    ASSERT_FALSE(close.isEmpty());
    client.ecole = ecole;
    client.annee =
        annees::AnneeRegardee{.libelle = QStringLiteral("passée"), .ids = {close}, .par_ecole = {{ecole, close}}};
    EXPECT_EQ(notifications(client, &cache).first, siennes);
    EXPECT_TRUE(cache.lire(client.racine(), QStringLiteral("/notifications/"), ecole).has_value());
    EXPECT_FALSE(
        cache.lire(client.racine(), QStringLiteral("/notifications/"), ecole + QLatin1Char('|') + close).has_value());
    // The year-scoped views follow it.
    const VieScolaire passee = absences(client, &cache).first;
    EXPECT_TRUE(
        cache.lire(client.racine(), QStringLiteral("/absences/"), ecole + QLatin1Char('|') + close).has_value());
    client.annee.reset();
    EXPECT_NE(absences(client).first, passee);
}

TEST(Revision, avant_la_11_la_liste_des_classes_n_est_pas_servie) {
    soutien::OptionsInstance options;
    options.autres = {QStringLiteral("--revision"), QStringLiteral("10")};
    InstanceDemo instance(options);
    ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    try {
        classes_etablissement(client);
        ADD_FAILURE() << "the class list was served before revision 11";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 404);
    }
    EXPECT_FALSE(std::get<0>(eleves(client)).isEmpty());
}

TEST(Grande, absences_d_une_grande_ecole_bornees_et_comptees) {
    soutien::OptionsInstance options;
    options.eleves = 1500;
    InstanceDemo instance(options);
    ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const std::set<QString> ouvertes = annees_ouvertes(client);
    const std::vector<Json> toutes_absences = toutes(client, QStringLiteral("absences"));
    std::set<QString> retenues;
    for (const Json& a : toutes_absences)
        if (ouvertes.count(id(a["annee_scolaire"]))) retenues.insert(id(a["id"]));
    long long en_attente = 0, a_rendre = 0;
    for (const Json& j : toutes(client, QStringLiteral("justificatifs-absence")))
        en_attente += j["statut"] == "en_attente" && retenues.count(id(j["absence"]));
    const QString jour = instance.horloge().date().toString(Qt::ISODate);
    for (const Json& d : toutes(client, QStringLiteral("devoirs")))
        a_rendre += ouvertes.count(id(d["annee_scolaire"])) && id(d["date_remise"]) >= jour;

    const auto [v, provenance] = absences(client);
    EXPECT_TRUE(provenance.en_ligne());
    ASSERT_EQ(v.lignes.size(), 200);
    EXPECT_GT(v.total, 200);
    EXPECT_EQ(v.total, static_cast<long long>(retenues.size()));
    EXPECT_GT(v.a_traiter, 0);
    EXPECT_EQ(v.a_traiter, en_attente);
    EXPECT_GT(v.devoirs_a_rendre, 0);
    EXPECT_EQ(v.devoirs_a_rendre, a_rendre);
    const Json brut = client.get(QStringLiteral("/absences/"));
    EXPECT_EQ(v.a_traiter, brut["a_traiter"]);
    EXPECT_EQ(v.devoirs_a_rendre, brut["devoirs_a_rendre"]);
    for (qsizetype i = 0; i < v.lignes.size(); ++i) {
        const Absence& a = v.lignes[i];
        EXPECT_TRUE(retenues.count(a.identifiant));
        if (i > 0) {
            EXPECT_GE(v.lignes[i - 1].date, a.date);  // most recent first
        }
        EXPECT_FALSE(a.eleve.isEmpty());
        EXPECT_FALSE(a.classe.isEmpty());
        EXPECT_FALSE(a.statut_libelle.isEmpty());
        EXPECT_EQ(a.heures, a.type_absence == QLatin1String("retard") ? 0
                            : a.moment == QStringLiteral("Journée")   ? 8
                                                                      : 4);
    }
}

}  // namespace
