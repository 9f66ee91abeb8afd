// CTest label: etablissement_dossiers
// The pupil record, the class grid and the year transition as the demo instance computes them
// from its rows: the record's sections, kept for offline; another school's pupil or class unknown;
// the grid's months under their columns and its totals; a carry-over into a new year that enrols
// each pupil once however often it is posted.
#include "api/client.h"
#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"

#include <gtest/gtest.h>

namespace {

using namespace api::etablissement;
using api::client::ClientApi;
using soutien::InstanceDemo;

// Built on the first call and then shared by every test in the process, so accounts, years and
// enrolments written by one test remain for those that follow. A test that stops the instance has
// to start it again.
InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

// A workstation for one test: a client logged in to the shared instance, with a cache of its own.
// Member order matters, since the cache is opened on the path of the directory declared above it
// and must be destroyed before that directory.
struct Poste {
    soutien::DossierTemporaire dossier;
    ClientApi client{demo().racine_api()};
    cache::Cache cache{dossier.chemin(), QStringLiteral("demo")};
    Poste() { client.connecter(demo().identifiant(), demo().mot_de_passe()); }
    // Asks the server on each call, so callers store the result in client.ecole once instead of
    // calling it again.
    QString premiere_ecole() { return valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id"); }
    // Takes the bare resource name and adds the slashes itself: "eleves" becomes
    // /ressources/eleves/.
    Json lignes(const QString& ressource) {
        return client.pages(QStringLiteral("/ressources/") + ressource + QLatin1Char('/'));
    }
};

TEST(DossiersInstance, la_fiche_d_un_eleve_tiree_de_ses_lignes_et_gardee_pour_hors_ligne) {
    Poste p;
    p.client.ecole = p.premiere_ecole();
    // One row is enough, as any pupil of the school will do; the page size of 1 keeps the answer
    // small.
    const Json eleve = p.client.get(QStringLiteral("/ressources/eleves/"),
                                    {{QStringLiteral("taille"), QStringLiteral("1")}})["results"][0];
    const QString id = valeurs::texte_de(eleve, "id");
    // This online read must come first and be given the cache, because it leaves the copy that the
    // offline read at the end depends on.
    const auto [fiche, provenance] = fiche_eleve(p.client, &p.cache, id);
    EXPECT_TRUE(provenance.en_ligne());
    for (const char* section : {"eleve", "tuteur", "inscription", "echeancier", "reste_a_payer", "resultats",
                                "absences", "scolarite", "documents"})
        EXPECT_TRUE(fiche.contains(section)) << section;
    EXPECT_EQ(fiche["eleve"]["nom_complet"],
              valeurs::texte_de(eleve, "prenom").toStdString() + " " + valeurs::texte_de(eleve, "nom").toStdString());
    EXPECT_EQ(fiche["eleve"]["matricule"], eleve["matricule"]);
    // The balance is what the schedule still owes, instalment by instalment.
    long long reste = 0;
    ASSERT_TRUE(fiche["echeancier"].is_array());
    // With an empty schedule the sum below would be 0 and the balance check would prove little.
    ASSERT_FALSE(fiche["echeancier"].empty());
    // Each instalment is floored at 0 before adding, so an overpayment on one does not reduce
    // another. With 10000 due and 12000 paid, then 10000 due and 4000 paid, the balance is 0 +
    // 6000 = 6000, not 4000.
    for (const Json& e : fiche["echeancier"])
        reste += std::max(0LL, valeurs::entier_ou(e["montant_du"], 0) - valeurs::entier_ou(e["montant_verse"], 0));
    EXPECT_EQ(fiche["reste_a_payer"], reste);
    // Every enrolment and every settled payment of the pupil.
    long long inscriptions = 0;
    // Counted from the raw enrolment rows, which gives a figure independent of the record being
    // checked.
    for (const Json& i : p.lignes(QStringLiteral("inscriptions")))
        if (i["eleve"] == eleve["id"]) ++inscriptions;
    EXPECT_EQ(static_cast<long long>(fiche["scolarite"]["inscriptions"].size()), inscriptions);
    EXPECT_TRUE(fiche["inscription"].is_object());
    EXPECT_FALSE(fiche["scolarite"]["versements"].empty());

    // Offline: the record kept, unchanged.
    demo().arreter();
    // Same client, cache and pupil as before, with the instance stopped: the record can now come
    // from nowhere but the cache.
    const auto [gardee, hors_ligne] = fiche_eleve(p.client, &p.cache, id);
    // Restarted before the checks, so that a failed expectation does not leave the shared instance
    // down for the next tests.
    demo().redemarrer();
    EXPECT_FALSE(hors_ligne.en_ligne());
    EXPECT_EQ(gardee, fiche);
}

TEST(DossiersInstance, l_eleve_et_la_classe_d_une_autre_ecole_sont_inconnus) {
    Poste p;
    const Json ecoles = p.client.get(QStringLiteral("/moi/"))["ecoles"];
    // A second school is needed, otherwise there would be no pupil or class outside the new
    // account's scope.
    ASSERT_GE(ecoles.size(), 2u);
    const std::string premiere = valeurs::texte_de(ecoles[0], "id").toStdString();
    // The account is attached to the first school alone. The client p keeps the wider account and
    // serves to find the foreign ids and, at the end, to show that they do exist.
    demo().creer_compte(Json{
        {"identifiant", "dossiers-une-ecole"}, {"mot_de_passe", "dossiers-mdp"}, {"ecoles", Json::array({premiere})}});
    ClientApi une(demo().racine_api());
    une.connecter(QStringLiteral("dossiers-une-ecole"), QStringLiteral("dossiers-mdp"));
    // Each loop keeps the last row belonging to another school; which one it is does not matter.
    // The assertions after them guard against an empty id, which would make the 404 below
    // meaningless.
    QString eleve, classe;
    for (const Json& e : p.lignes(QStringLiteral("eleves")))
        if (valeurs::texte_de(e, "ecole").toStdString() != premiere) eleve = valeurs::texte_de(e, "id");
    for (const Json& c : p.lignes(QStringLiteral("classes")))
        if (valeurs::texte_de(c, "ecole").toStdString() != premiere) classe = valeurs::texte_de(c, "id");
    ASSERT_FALSE(eleve.isEmpty());
    ASSERT_FALSE(classe.isEmpty());
    // No cache is passed, so the outcome rests on the server's answer. The third id contains a
    // slash and a space and must end as an unknown pupil like the others.
    const std::function<void()> appels[] = {[&] { fiche_eleve(une, nullptr, eleve); },
                                            [&] { paiements_classe(une, nullptr, classe); },
                                            [&] { fiche_eleve(une, nullptr, QStringLiteral("a/b c")); }};
    for (const auto& appel : appels) {
        try {
            appel();
            // Reached when the call returns normally: the test must fail then, as no exception
            // would otherwise go unnoticed.
            ADD_FAILURE() << "servi hors du périmètre";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 404);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    // The whole scope reads both.
    EXPECT_FALSE(fiche_eleve(p.client, nullptr, eleve).first.empty());
}

TEST(DossiersInstance, la_grille_d_une_classe_mois_sous_leurs_colonnes_et_totaux) {
    Poste p;
    p.client.ecole = p.premiere_ecole();
    const QString classe =
        valeurs::texte_de(p.client.get(QStringLiteral("/classes-etablissement/"))["classes"][0], "id");
    // The raw answer for the same class, used as the reference against which the typed grid is
    // compared.
    const Json brute = p.client.get(QStringLiteral("/classes/") + classe + QStringLiteral("/paiements/"));
    const auto [s, provenance] = paiements_classe(p.client, &p.cache, classe);
    // The loops below would pass without checking anything on an empty grid, so pupils and columns
    // are both required first.
    ASSERT_FALSE(s.eleves.isEmpty());
    ASSERT_FALSE(s.colonnes.isEmpty());
    EXPECT_GT(s.mensualite, 0);
    const Json& colonnes = brute["colonnes"];
    long long du = 0, verse = 0, reste = 0, en_retard = 0;
    bool echu = false, a_venir = false;
    for (const ElevePaye& e : s.eleves) {
        SCOPED_TRACE(e.nom.toStdString());
        // One month per column is what lets the index n address the pupil's months, the typed
        // columns and the raw columns together. It is an assertion because a shorter list would be
        // read out of bounds below.
        ASSERT_EQ(e.mois.size(), s.colonnes.size());
        for (qsizetype n = 0; n < e.mois.size(); ++n) {
            EXPECT_EQ(e.mois[n].mois, colonnes[static_cast<std::size_t>(n)]["mois"]);
            EXPECT_EQ(e.mois[n].annee, colonnes[static_cast<std::size_t>(n)]["annee"]);
            // A month not yet elapsed is never late.
            if (!s.colonnes[n].second) {
                EXPECT_NE(e.mois[n].etat, QStringLiteral("retard"));
            }
        }
        du += e.du;
        verse += e.verse;
        reste += e.reste;
        en_retard += e.etat == QLatin1String("retard") ? 1 : 0;
    }
    // The conditional picks which flag to set: an elapsed column sets echu. The grid must hold at
    // least one such column.
    for (const auto& [libelle, c] : s.colonnes) (c ? echu : a_venir) = true;
    EXPECT_TRUE(echu);
    // The class totals must equal the sums over the pupils, to the unit.
    EXPECT_EQ(s.du, du);
    EXPECT_EQ(s.verse, verse);
    EXPECT_EQ(s.reste, reste);
    EXPECT_EQ(s.en_retard, en_retard);
    // Every pupil is either up to date or late, so the two counts add up to the whole class.
    EXPECT_EQ(s.a_jour + s.en_retard, s.eleves.size());
    EXPECT_TRUE(brute["bilan"]["du"].is_string());  // some amounts travel as decimal texts
}

TEST(DossiersInstance, le_passage_vers_une_nouvelle_annee_inscrit_une_seule_fois) {
    Poste p;
    p.client.ecole = p.premiere_ecole();
    // Called without years or class, so the server chooses the pair itself.
    const Json proposee = passage(p.client);
    ASSERT_TRUE(proposee["annees"].is_array());
    ASSERT_GE(proposee["annees"].size(), 2u);
    // The default pair: the running year towards the first school's year in preparation, where
    // nobody is enrolled yet.
    const QString courante = valeurs::texte_de(proposee, "source");
    ASSERT_FALSE(courante.isEmpty());
    ASSERT_FALSE(valeurs::texte_de(proposee, "cible").isEmpty());
    for (const Json& l : proposee["lignes"]) EXPECT_EQ(l["deja_inscrit"], false) << l.dump();

    // A year after the running one, with one class of the level after the first class's.
    const Json source = passage(p.client, courante);
    const QString premiere_classe = valeurs::texte_de(source, "classe");
    ASSERT_FALSE(premiere_classe.isEmpty());
    const Json la_classe = p.client.get(QStringLiteral("/ressources/classes/") + premiere_classe + QLatin1Char('/'));
    const Json niveau = p.client.get(QStringLiteral("/ressources/niveaux/") + valeurs::texte_de(la_classe, "niveau") +
                                     QLatin1Char('/'));
    QString suivant;
    // The next level is found by rank: from a class whose level has order 3, the level of order 4
    // is kept. Without one there would be nowhere to promote the pupils, hence the assertion after
    // the loop.
    for (const Json& n : p.lignes(QStringLiteral("niveaux")))
        if (valeurs::entier_ou(n["ordre"], 0) == valeurs::entier_ou(niveau["ordre"], 0) + 1)
            suivant = valeurs::texte_de(n, "id");
    ASSERT_FALSE(suivant.isEmpty());
    // A brand new year guarantees that nobody is enrolled in it, so the counts below start from 0.
    const Json annee =
        p.client.post(QStringLiteral("/ressources/annees-scolaires/"), Json{{"libelle", "2099-2100"},
                                                                            {"date_debut", "2099-10-01"},
                                                                            {"date_fin", "2100-06-30"},
                                                                            {"ecole", p.client.ecole.toStdString()}});
    const QString nouvelle = valeurs::texte_de(annee, "id");
    ASSERT_FALSE(nouvelle.isEmpty());
    // The only class of the new year sits one level up. Promoted pupils therefore have exactly one
    // destination, and those repeating have none.
    const Json accueil =
        p.client.post(QStringLiteral("/ressources/classes/"), Json{{"nom", "Classe d'accueil"},
                                                                   {"niveau", suivant.toStdString()},
                                                                   {"formule_moyenne", la_classe["formule_moyenne"]},
                                                                   {"tarif_mensuel", 10000},
                                                                   {"frais_inscription", 5000},
                                                                   {"annee_scolaire", nouvelle.toStdString()},
                                                                   {"ecole", p.client.ecole.toStdString()}});
    const QString id_accueil = valeurs::texte_de(accueil, "id");

    const Json proposition = passage(p.client, courante, nouvelle, premiere_classe);
    EXPECT_EQ(proposition["source"], courante.toStdString());
    EXPECT_EQ(proposition["cible"], nouvelle.toStdString());
    // The whole array is compared, so an extra class or an extra key in the entry would fail.
    EXPECT_EQ(proposition["classes_cible"],
              Json::array({Json{{"id", id_accueil.toStdString()}, {"nom", "Classe d'accueil"}}}));
    std::vector<Json> cochees;
    long long admis = 0;
    for (const Json& l : proposition["lignes"]) {
        EXPECT_EQ(l["deja_inscrit"], false);
        if (l["redouble"] == true) {
            EXPECT_EQ(l["sans_classe"], true);  // no class of the same level next year
            EXPECT_EQ(l["ton"], "coral");
        } else {
            ++admis;
            EXPECT_EQ(l["classe_cible"], id_accueil.toStdString());
            EXPECT_EQ(l["ton"], "mint");
            // A pupil may have no average and still be promoted. When there is one, it must reach
            // half the scale: at least 10 on a scale of 20.
            if (l["moyenne"].is_number()) {
                EXPECT_GE(l["moyenne"].get<double>(), l["bareme"].get<double>() / 2);
            }
        }
        // Every line is posted as "admis", repeating pupils included, with the class proposed for
        // it. Those for whom no class was found are expected among the ignored lines, not as an
        // error.
        cochees.push_back(
            Json{{"inscription", l["inscription"]}, {"resultat", "admis"}, {"classe", l["classe_cible"]}});
    }
    ASSERT_GT(admis, 0);
    const long long lignes = static_cast<long long>(cochees.size());

    const Json une = reconduire(p.client, courante, nouvelle, cochees);
    // With 30 lines of which 4 repeat, the first post creates 26 and ignores 4.
    EXPECT_EQ(une["crees"], admis);
    EXPECT_EQ(une["ignores"], lignes - admis);
    EXPECT_EQ(une["cible_libelle"], "2099-2100");
    // The identical post again: everyone promoted is already enrolled, so nothing is created and
    // all the lines count as ignored, 0 and 30 in the same example.
    const Json deux = reconduire(p.client, courante, nouvelle, cochees);
    EXPECT_EQ(deux["crees"], 0);
    EXPECT_EQ(deux["ignores"], lignes);
    // Counts the stored enrolments themselves, so duplicates would show even if both answers
    // reported the right figures.
    long long dans_la_nouvelle = 0;
    for (const Json& i : p.lignes(QStringLiteral("inscriptions")))
        if (valeurs::texte_de(i, "annee_scolaire") == nouvelle) ++dans_la_nouvelle;
    EXPECT_EQ(dans_la_nouvelle, admis);
    // Read again after the two posts, the progress must count each pupil once.
    const Json apres = passage(p.client, courante, nouvelle, premiere_classe);
    EXPECT_EQ(apres["avancement"]["faits"], admis);

    // A receiving year of another school is refused with its field.
    try {
        // The source year is valid and the list is empty, which leaves the unknown receiving year
        // as the reason for the refusal. It is a 400 for a bad field, unlike the 404 given for an
        // unknown pupil or class.
        reconduire(p.client, courante, QStringLiteral("inconnue"), {});
        ADD_FAILURE() << "accepté";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
    }
}

}  // namespace
