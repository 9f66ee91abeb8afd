// CTest label: etablissement_caisse
// The cash desk's reads against the demo instance: the unpaid list of a large school checked
// against the dues recomputed from the enrolments and payments the same instance serves, the
// year's figures against those payments, the receipts newest first, rows that cannot be settled
// before revision 9, reads kept and served offline, refusals that reach the caller though an
// answer is kept, the sections /moi/ opens per rights, and a past year kept apart.
#include "api/annees.h"
#include "api/client.h"
#include "api/etablissement.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/sejour_attendu.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QDate>

#include <map>
#include <set>

namespace {

using namespace api::etablissement;
using api::client::ClientApi;
using soutien::InstanceDemo;

using soutien::annees_de;
using soutien::COMPTABLE;
using soutien::connecte;
using soutien::id;
using soutien::MDP_ROLES;
using soutien::n;
using soutien::toutes;
using soutien::VIE_SCOLAIRE;

// What a school's validated enrolments of a year owe on `jour`, recomputed from the served rows:
// the registration fee due on the day of the enrolment, then the schooling in equal months from
// the year's first month to its last (the remainder on the last month, the discount taken off the
// last months first), each due on the 10th. Only settled payments count, the fee whatever month
// it names. Gives (instalments due and not fully paid, what they still owe).
std::pair<long long, long long> dettes(const std::vector<Json>& inscriptions, const std::vector<Json>& paiements,
                                       const Json& annee, const QDate& jour) {
    std::map<std::tuple<QString, QString, long long, long long>, long long> paye;
    std::map<QString, long long> tout;  // by enrolment
    for (const Json& p : paiements) {
        if (p["statut"] != "paye") continue;
        const bool frais = p["type_paiement"] == "inscription";
        paye[{id(p["inscription"]), id(p["type_paiement"]), frais ? 0 : n(p, "mois"), frais ? 0 : n(p, "annee")}] +=
            n(p, "montant");
        tout[id(p["inscription"])] += n(p, "montant");
    }
    const QDate debut = QDate::fromString(id(annee["date_debut"]), Qt::ISODate);
    const QDate fin = QDate::fromString(id(annee["date_fin"]), Qt::ISODate);
    std::vector<QDate> mois;
    for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) mois.push_back(m);
    long long lignes = 0, du = 0;
    for (const Json& i : inscriptions) {
        if (i["statut"] != "validee" || id(i["annee_scolaire"]) != id(annee["id"])) continue;
        const QString ins = id(i["id"]);
        // The fees, due on the day of the enrolment, then each month, due on its 10th: the
        // schooling less the discount over the months, the remainder on the last.
        std::vector<std::pair<QDate, long long>> dus{
            {QDate::fromString(id(i["date_inscription"]).left(10), Qt::ISODate), n(i, "frais_inscription")}};
        std::vector<long long> nommes{paye[{ins, QStringLiteral("inscription"), 0, 0}]};
        const long long scolarite = n(i, "montant_scolarite");
        const long long net = scolarite - std::clamp(n(i, "remise"), 0LL, scolarite);
        const long long k = static_cast<long long>(mois.size());
        for (long long m = 0; m < k; ++m) {
            const QDate x = mois[static_cast<std::size_t>(m)];
            // A month of which he spent no day in the school is not owed.
            dus.emplace_back(QDate(x.year(), x.month(), 10),
                             soutien::doit_le_mois(i, x.month(), x.year()) ? net / k + (m == k - 1 ? net % k : 0) : 0);
            nommes.push_back(paye[{ins, QStringLiteral("mensualite"), x.month(), x.year()}]);
        }
        // Each payment first to what it names, the rest to the open instalments in order.
        std::vector<long long> restes;
        long long pose = 0;
        for (std::size_t m = 0; m < dus.size(); ++m) {
            const long long pris = std::min(nommes[m], dus[m].second);
            restes.push_back(dus[m].second - pris);
            pose += pris;
        }
        long long libre = tout[ins] - pose;
        for (long long& r : restes) {
            const long long part = std::min(libre, r);
            r -= part;
            libre -= part;
        }
        // Late from the day after the due day.
        for (std::size_t m = 0; m < dus.size(); ++m)
            if (dus[m].first.isValid() && dus[m].first < jour && restes[m] > 0) {
                ++lignes;
                du += restes[m];
            }
    }
    return {lignes, du};
}

TEST(Caisse, impayes_d_une_grande_ecole_et_chiffres_de_l_annee_recomptes_depuis_les_ressources) {
    soutien::OptionsInstance options;
    options.eleves = 2000;
    InstanceDemo instance(options);
    ClientApi client = connecte(instance, COMPTABLE, MDP_ROLES);
    const QString ecole = id(client.get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
    ASSERT_FALSE(ecole.isEmpty());
    client.ecole = ecole;
    const Json annee = annees_de(client, ecole).first;
    ASSERT_TRUE(annee.is_object());
    const std::vector<Json> inscriptions = toutes(client, QStringLiteral("inscriptions"), ecole);
    std::vector<Json> paiements;
    for (const Json& p : toutes(client, QStringLiteral("encaissements"), ecole))
        if (id(p["annee_scolaire"]) == id(annee["id"])) paiements.push_back(p);

    const auto [recouvrement, provenance] = impayes(client);
    EXPECT_TRUE(provenance.en_ligne());
    ASSERT_EQ(recouvrement.lignes.size(), 200);
    EXPECT_GT(recouvrement.total, 200);
    const auto [attendues, du] = dettes(inscriptions, paiements, annee, instance.horloge().date());
    EXPECT_EQ(recouvrement.total, attendues);
    EXPECT_EQ(recouvrement.total_du, du);
    bool frais_d_inscription = false;
    for (qsizetype i = 0; i < recouvrement.lignes.size(); ++i) {
        const Impaye& l = recouvrement.lignes[i];
        SCOPED_TRACE(l.libelle.toStdString());
        EXPECT_TRUE(l.soldable());
        EXPECT_GT(l.montant, 0);
        EXPECT_FALSE(l.eleve.isEmpty());
        EXPECT_FALSE(l.classe.isEmpty());
        EXPECT_EQ(l.jours_retard, QDate::fromString(l.date_limite, Qt::ISODate).daysTo(instance.horloge().date()));
        if (i > 0) {
            EXPECT_LE(recouvrement.lignes[i - 1].date_limite, l.date_limite);  // oldest first
        }
        if (l.type_paiement == QLatin1String("inscription")) {
            frais_d_inscription = true;
            EXPECT_EQ(l.mois, 0);
        } else {
            EXPECT_EQ(l.type_paiement, QStringLiteral("mensualite"));
            EXPECT_GE(l.mois, 1);
            EXPECT_LE(l.mois, 12);
        }
    }
    EXPECT_TRUE(frais_d_inscription);

    // The year's figures agree with the same enrolments and payments.
    long long validees = 0, attendu = 0, paye = 0, valides = 0;
    std::set<QString> siennes;
    std::map<QString, long long> du_de, paye_de;  // by enrolment
    for (const Json& i : inscriptions)
        if (i["statut"] == "validee" && id(i["annee_scolaire"]) == id(annee["id"])) {
            ++validees;
            const long long avant = attendu;
            // The fees, and the schooling less the discount in equal months (the remainder on the
            // last), each month of which the pupil spent no day in the school left out.
            attendu += n(i, "frais_inscription");
            const long long net = n(i, "montant_scolarite") - n(i, "remise");
            std::vector<QDate> mois;
            const QDate debut = soutien::jour_de_la_ligne(annee, "date_debut"),
                        fin = soutien::jour_de_la_ligne(annee, "date_fin");
            for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) mois.push_back(m);
            const long long nb = static_cast<long long>(mois.size());
            for (long long k = 0; k < nb; ++k)
                if (soutien::doit_le_mois(i, mois[k].month(), mois[k].year()))
                    attendu += net / nb + (k == nb - 1 ? net % nb : 0);
            du_de[id(i["id"])] = attendu - avant;
            siennes.insert(id(i["id"]));
        }
    for (const Json& p : paiements)
        if (p["statut"] == "paye") {
            valides += n(p, "montant");
            if (siennes.count(id(p["inscription"]))) {
                paye += n(p, "montant");
                paye_de[id(p["inscription"])] += n(p, "montant");
            }
        }
    // What is left: each enrolment's, never below zero (one paid beyond what he owes lowers no
    // one else's debt: his credit).
    long long reste = 0;
    for (const auto& [i, du] : du_de) reste += std::max(0LL, du - paye_de[i]);
    const Finances f = finances(client).first;
    EXPECT_FALSE(f.ecole.isEmpty());
    EXPECT_EQ(f.inscriptions, validees);
    EXPECT_EQ(f.total_du, attendu);
    EXPECT_EQ(f.total_paye, paye);
    EXPECT_EQ(f.reste_a_recouvrer, reste);
    EXPECT_EQ(f.taux_recouvrement, paye * 100 / attendu);
    EXPECT_EQ(f.encaissements_valides, valides);
    EXPECT_GT(f.taux_recouvrement, 0);
    EXPECT_LT(f.taux_recouvrement, 100);
}

TEST(Caisse, recus_du_plus_recent_au_plus_ancien_et_avant_la_revision_9_rien_n_est_soldable) {
    soutien::OptionsInstance options;
    options.autres = {QStringLiteral("--revision"), QStringLiteral("8")};
    InstanceDemo instance(options);
    ClientApi client = connecte(instance, COMPTABLE, MDP_ROLES);
    EXPECT_EQ(client.get(QStringLiteral("/capacites/"), {}, false)["revision"], 8);
    const QString ecole = id(client.get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
    client.ecole = ecole;

    const Recouvrement r = impayes(client).first;
    ASSERT_FALSE(r.lignes.isEmpty());
    for (const Impaye& l : r.lignes) {
        EXPECT_FALSE(l.soldable()) << l.libelle.toStdString();
        EXPECT_TRUE(l.inscription.isEmpty());
        EXPECT_FALSE(l.libelle.isEmpty());
        EXPECT_GT(l.montant, 0);
    }

    // The payments of the school's open year, newest first, each with its labels.
    const Json annee = annees_de(client, ecole).first;
    std::map<QString, Json> servis;
    for (const Json& p : toutes(client, QStringLiteral("encaissements"), ecole))
        if (id(p["annee_scolaire"]) == id(annee["id"])) servis[id(p["id"])] = p;
    const auto [recus, provenance] = encaissements(client);
    EXPECT_TRUE(provenance.en_ligne());
    ASSERT_EQ(static_cast<std::size_t>(recus.size()), servis.size());
    std::set<QString> statuts;
    QString precedente = QStringLiteral("9999");
    for (const Encaissement& e : recus) {
        SCOPED_TRACE(e.identifiant.toStdString());
        ASSERT_TRUE(servis.count(e.identifiant));
        const Json& p = servis[e.identifiant];
        const QString date = id(p["date_paiement"]);
        EXPECT_LE(date, precedente);
        precedente = date;
        EXPECT_EQ(e.montant, n(p, "montant"));
        EXPECT_EQ(e.numero_recu, id(p["numero_recu"]));
        EXPECT_FALSE(e.numero_recu.isEmpty());
        EXPECT_FALSE(e.eleve.isEmpty());
        EXPECT_FALSE(e.classe.isEmpty());
        EXPECT_FALSE(e.type_paiement.isEmpty());
        EXPECT_FALSE(e.mode_paiement.isEmpty());
        EXPECT_FALSE(e.statut_libelle.isEmpty());
        statuts.insert(e.statut);
    }
    EXPECT_EQ(statuts,
              (std::set<QString>{QStringLiteral("paye"), QStringLiteral("annule"), QStringLiteral("rembourse")}));
}

// A payment made offline shows the pupil, the class and the mode the server shows for it: the
// catalogue's display rules read the columns the instance serves.
TEST(Caisse, un_versement_fait_hors_ligne_montre_les_colonnes_que_l_instance_sert) {
    InstanceDemo instance;
    ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const Json servi = client.get(QStringLiteral("/ressources/encaissements/"),
                                  {{QStringLiteral("taille"), QStringLiteral("1")}})["results"][0];
    ASSERT_TRUE(servi.is_object());
    Json local{{"id", "local-1"},
               {"inscription", servi["inscription"]},
               {"type_paiement", servi["type_paiement"]},
               {"montant", servi["montant"]},
               {"mois", servi["mois"]},
               {"annee", servi["annee"]},
               {"mode_paiement", servi["mode_paiement"]},
               {"statut", servi["statut"]}};
    const ressources::Ressource* r = ressources::trouver(u"encaissements");
    ASSERT_NE(r, nullptr);
    ressources::remplir_affichages(*r, local, [&](const QString& ressource, const QString& cle, const Json& valeur) {
        if (cle != QLatin1String("id")) return std::optional<Json>();
        const Json ligne =
            client.get(QStringLiteral("/ressources/") + ressource + QLatin1Char('/') + id(valeur) + QLatin1Char('/'));
        return ligne.is_object() ? std::optional<Json>(ligne) : std::nullopt;
    });
    for (const char* cle : {"eleve_nom", "classe_nom", "type_libelle", "mode_libelle"}) {
        SCOPED_TRACE(cle);
        EXPECT_FALSE(id(servi[cle]).isEmpty());
        EXPECT_EQ(local[cle], servi[cle]);
    }
    // Every display column the workstation fills itself reads as the server's.
    for (const ressources::Affichage& a : r->affichages)
        if (a.origine != ressources::Affichage::Origine::serveur) {
            EXPECT_EQ(local[a.cle.toStdString()], servi[a.cle.toStdString()]) << a.cle.toStdString();
        }
}

TEST(Caisse, gardees_puis_servies_hors_ligne_refus_transmis_et_annee_passee_a_part) {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    ClientApi client = connecte(instance, COMPTABLE, MDP_ROLES);
    cache::Cache cache(dossier.chemin(), COMPTABLE);
    const Json moi = client.get(QStringLiteral("/moi/"));
    const QString ecole = id(moi["ecoles"][0]["id"]);
    const QString autre = id(moi["ecoles"][1]["id"]);
    ASSERT_FALSE(autre.isEmpty());

    // The sections /moi/ lists follow the rights: the accountant has the three, school life none.
    const auto sections = [](const Json& m) {
        std::set<std::string> codes;
        for (const Json& s : m["navigation"]) codes.insert(s["code"].get<std::string>());
        return codes;
    };
    for (const char* code : {"encaissements", "impayes", "finances"}) EXPECT_TRUE(sections(moi).count(code)) << code;
    ClientApi vie = connecte(instance, VIE_SCOLAIRE, MDP_ROLES);
    const std::set<std::string> siennes = sections(vie.get(QStringLiteral("/moi/")));
    EXPECT_TRUE(siennes.count("absences"));
    for (const char* code : {"encaissements", "impayes", "finances"}) EXPECT_FALSE(siennes.count(code)) << code;

    // Without the right, or for a school outside the account's: 403 and its sentence, though an
    // answer is kept under the same key.
    cache::Cache cache_vie(dossier.chemin(), VIE_SCOLAIRE);
    const Json garde{{"impayes", Json::array({Json{{"eleve_nom", "ancien"}}})}, {"total_lignes", 1}};
    cache_vie.poser(vie.racine(), QStringLiteral("/impayes/"), garde);
    try {
        impayes(vie, &cache_vie);
        ADD_FAILURE() << "a view refused was served";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 403);
        EXPECT_EQ(e.message(), QStringLiteral("Votre compte n'a pas le droit d'ouvrir « Impayés »."));
    }
    EXPECT_EQ(cache_vie.lire(vie.racine(), QStringLiteral("/impayes/"))->charge, garde);
    EXPECT_THROW(encaissements(vie), ErreurApi);
    EXPECT_THROW(finances(vie), ErreurApi);
    instance.creer_compte(Json{{"identifiant", "caisse-une-ecole"},
                               {"mot_de_passe", "caisse-mdp"},
                               {"droits", Json::array({"compta_saisie", "compta_recouvrement", "compta_resultats"})},
                               {"ecoles", Json::array({ecole.toStdString()})}});
    ClientApi une = connecte(instance, QStringLiteral("caisse-une-ecole"), QStringLiteral("caisse-mdp"));
    EXPECT_FALSE(impayes(une).first.lignes.isEmpty());
    une.ecole = autre;
    try {
        finances(une);
        ADD_FAILURE() << "a school outside the scope was served";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 403);
        EXPECT_EQ(e.message(), QStringLiteral("Cette école n'est pas dans votre périmètre."));
    }

    // A past year viewed in one school: asked with `annee`, kept apart from the open year.
    client.ecole = ecole;
    const auto [ouverte, close] = annees_de(client, ecole);
    ASSERT_TRUE(close.is_object());
    const Recouvrement courant = impayes(client, &cache).first;
    client.annee = annees::AnneeRegardee{
        .libelle = id(close["libelle"]), .ids = {id(close["id"])}, .par_ecole = {{ecole, id(close["id"])}}};
    const Recouvrement passe = impayes(client, &cache).first;
    const int debut_passe = QDate::fromString(id(close["date_debut"]), Qt::ISODate).year();
    ASSERT_FALSE(passe.lignes.isEmpty());
    for (const Impaye& l : passe.lignes) EXPECT_TRUE(l.annee == debut_passe || l.annee == debut_passe + 1) << l.annee;
    EXPECT_NE(passe, courant);
    const auto kept =
        cache.lire(client.racine(), QStringLiteral("/impayes/"), ecole + QLatin1Char('|') + id(close["id"]));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->charge["total_lignes"], passe.total);
    EXPECT_EQ(cache.lire(client.racine(), QStringLiteral("/impayes/"), ecole)->charge["total_lignes"], courant.total);
    const QList<Encaissement> recus_passes = encaissements(client, &cache).first;
    client.annee.reset();
    const QList<Encaissement> recus = encaissements(client, &cache).first;
    const Finances chiffres = finances(client, &cache).first;
    ASSERT_FALSE(recus.isEmpty());
    for (const Encaissement& e : recus_passes) EXPECT_FALSE(recus.contains(e));

    // The instance stopped: the kept records, said to be today's; without cache, offline.
    instance.arreter();
    const auto [gardes, provenance] = encaissements(client, &cache);
    EXPECT_EQ(gardes, recus);
    EXPECT_FALSE(provenance.en_ligne());
    EXPECT_EQ(provenance.libelle(), QStringLiteral("dernière mise à jour aujourd'hui"));
    EXPECT_EQ(impayes(client, &cache).first, courant);
    EXPECT_EQ(finances(client, &cache).first, chiffres);
    EXPECT_THROW(encaissements(client), HorsLigne);
    EXPECT_THROW(impayes(client), HorsLigne);
    client.ecole = autre;  // nothing kept for the other school
    EXPECT_THROW(finances(client, &cache), HorsLigne);
}

}  // namespace
