// CTest label: import_historique_parents
// A past-years table and a parents table run against the demo instance through the import writer,
// online and then with the instance stopped: after the replay the enrolments and the family
// accounts (their children under `eleves` and `enfants` alike) are on the server once, and a
// telephone the server refuses stops its line only.
#include "moteur_essai.h"
#include "regles/importation/importation_historique.h"
#include "regles/importation/importation_parents.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/importation_ecrivain.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

using essai::lire;
using essai::u;
using Rangee = QList<tableur::Valeur>;

namespace {

// The constructor of Poste reads `ecoles`, `classes` and `eleves` back from the mirror under these
// names, and takes the first school without checking that there is one.
const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"),
                         u("eleves"), u("inscriptions"),     u("parents")};

// The test's station. The test reaches pupils through their index in `eleves`, so index k names
// the same pupil in a table, in a matricule and in an expected list of children.
struct Poste : soutien::PosteEnLigne {
    QString ecole, passee;
    Json classe;               // a class of the closed year
    std::vector<Json> eleves;  // pupils of the school with a matricule

    // The order matters: the pull fills the mirror, the first school found there becomes the
    // client's, and only then are the years asked for through that client. `passee` is the second
    // year of the pair returned and decides which class is kept below.
    Poste() : PosteEnLigne(TIREES) {
        tirer();
        ecole = valeurs::texte_de(miroir.lister(u("ecoles")).front(), "id");
        client.ecole = ecole;
        passee = valeurs::texte_de(soutien::annees_de(client, ecole).second, "id");
        // `classe` starts as a null Json, and the null check keeps the first class that matches.
        // With no class in that year it stays null, which the test checks before using it.
        for (const Json& c : miroir.lister(u("classes"), ecole))
            if (valeurs::texte_de(c, "annee_scolaire") == passee && classe.is_null()) classe = c;
        // Pupils without a matricule are left out because the parents table names children by
        // matricule. An index therefore counts the kept pupils only, in mirror order.
        for (const Json& e : miroir.lister(u("eleves"), ecole))
            if (!valeurs::texte_de(e, "matricule").isEmpty()) eleves.push_back(e);
    }
    // `at` throws when the index is out of range, hence the minimum of six pupils asserted at the
    // start of the test.
    QString matricule(std::size_t k) const { return valeurs::texte_de(eleves.at(k), "matricule"); }
    QString id(std::size_t k) const { return valeurs::texte_de(eleves.at(k), "id"); }
    // The enrolments of a pupil in the closed year, on the server.
    int inscriptions(const QString& eleve) {
        // Each row adds 1 only when both the pupil and the year match. The rows come through the
        // client, not from the mirror, so an enrolment sent twice would give 2.
        int n = 0;
        for (const Json& i : soutien::toutes(client, u("inscriptions")))
            n += valeurs::texte_de(i, "eleve") == eleve && valeurs::texte_de(i, "annee_scolaire") == passee;
        return n;
    }
    // Numbers are compared with `meme_numero` rather than as text: `70554433` has to find the
    // account entered as `+223 70 55 44 33`. All matches are returned, so that a duplicate account
    // shows in the size.
    std::vector<Json> parents_de_telephone(const QString& telephone) {
        std::vector<Json> sortie;
        for (const Json& p : soutien::toutes(client, u("parents")))
            if (importation::meme_numero(valeurs::texte_de(p, "telephone"), telephone)) sortie.push_back(p);
        return sortie;
    }

    // `connu` is rebuilt at each call because it reads a resource once and keeps the list: a
    // shared one would miss rows that came later. `lecture` is handed back to the caller, who
    // reads the warnings and the planned identifiers from it.
    importation::Bilan historique(const QList<Rangee>& rangees, importation::Ecrivain& ecrivain,
                                  importation::Lecture& lecture) {
        importation::Connu connu(miroir, ecole);
        importation::MoteurHistorique moteur(connu, passee, std::nullopt, Json{{"annee_fixe", true}});
        lecture = lire(moteur,
                       {u("matricule"), u("nom"), u("prenom"), u("sexe"), u("classe"), u("moyenne"), u("resultat"),
                        u("date_naissance")},
                       rangees);
        return importation::executer(moteur, lecture, ecrivain.fonction(), {}, importation::METTRE_A_JOUR);
    }
    // Unlike the past-years run, no choice is passed here for accounts already held, so the
    // default of `executer` applies.
    importation::Bilan parents(const QList<Rangee>& rangees, importation::Ecrivain& ecrivain,
                               importation::Lecture& lecture) {
        importation::Connu connu(miroir, ecole);
        importation::MoteurParents moteur(connu);
        lecture = lire(moteur, {u("nom"), u("prenom"), u("telephone"), u("enfants")}, rangees);
        return importation::executer(moteur, lecture, ecrivain.fonction());
    }
    // The cells are matched by position with the keys listed in `historique`, so both must change
    // together. An empty matricule stands for a pupil new to the school. Passing `{}` with only
    // two names would select the overload below and mean pupil 0: give the average as well.
    Rangee passe(const QString& matricule, const char* nom, const char* prenom, const char* moyenne = "",
                 const char* resultat = "") const {
        return {matricule,  u(nom),      u(prenom),      u("F"), valeurs::texte_de(classe, "nom"),
                u(moyenne), u(resultat), u("03/05/2012")};
    }
    // A known pupil's line, under his own names.
    Rangee passe(std::size_t k, const char* moyenne = "", const char* resultat = "") const {
        const Json& e = eleves.at(k);
        return {matricule(k),
                valeurs::texte_de(e, "nom"),
                valeurs::texte_de(e, "prenom"),
                valeurs::texte_de(e, "sexe"),
                valeurs::texte_de(classe, "nom"),
                u(moyenne),
                u(resultat),
                u("")};
    }
};

// The order of the list is kept, so the comparisons below check the order in which children were
// joined as well as who they are.
QStringList ids_de(const Json& liste) {
    QStringList sortie;
    for (const Json& e : liste) sortie << importation::_cle_id(e);
    return sortie;
}

}  // namespace

TEST(ImportHistoriqueParentsEnLigne, ArchivesEtFamillesPuisHorsLigne) {
    Poste p;
    ASSERT_FALSE(p.classe.is_null());
    ASSERT_GE(p.eleves.size(), 6u);
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);

    // Online: a pupil new to the school, created in the closed year; a known pupil, enrolled or
    // updated there.
    importation::Lecture lecture;
    importation::Bilan b =
        p.historique({p.passe({}, "Zinsou", "Afi", "14/20", "Admis"), p.passe(0, "8", "Redouble")}, ecrivain, lecture);
    EXPECT_EQ(b.erreurs, 0) << b.lignes[0].message.toStdString() << " / " << b.lignes[1].message.toStdString();
    // The 7.00 is fixed while the scale is read from the class: it holds for a class marked out of
    // 10, where 14 × 10 / 20 = 7.
    EXPECT_EQ(lecture.lignes[0].avertissements.value(0),
              u("Moyenne 14/20 convertie en 7.00/") + valeurs::texte(p.classe["note_sur"]) + u(", le barème de ") +
                  valeurs::texte_de(p.classe, "nom") + u("."));
    const QString afi = valeurs::texte_de(lecture.lignes[0].plan, "identifiant");
    EXPECT_EQ(p.inscriptions(afi), 1);
    EXPECT_EQ(p.inscriptions(p.id(0)), 1);

    // Online parents: a new account, the same parent without his country code, an account the
    // server holds and this mirror does not know (refused), and the next line still runs.
    ASSERT_EQ(p.instance
                  .appeler("POST", "/ressources/parents/",
                           Json{{"prenom", "Tiémoko"},
                                {"nom", "Sanou"},
                                {"telephone", "+223 70 66 66 66"},
                                {"ecole", json::utf8(p.ecole)}},
                           p.instance.jeton())
                  .statut,
              201);
    b = p.parents({{u("Kane"), u("Bintou"), u("+223 70 55 44 33"), p.matricule(1)},
                   {u("Kane"), u("Bintou"), u("70 55 44 33"), p.matricule(2)},
                   {u("Sanou"), u("Tiémoko"), u("70 66 66 66"), p.matricule(3)},
                   {u("Kane"), u("Aminata"), u("70 55 44 34"), p.matricule(4)}},
                  ecrivain, lecture);
    ASSERT_EQ(b.lignes.size(), 4);
    EXPECT_EQ(b.lignes[2].statut, u("Erreur"));
    EXPECT_TRUE(b.lignes[2].message.startsWith(u("L'établissement a refusé : "))) << b.lignes[2].message.toStdString();
    EXPECT_EQ(b.crees, 2);
    EXPECT_EQ(b.mis_a_jour, 1);
    std::vector<Json> bintou = p.parents_de_telephone(u("70554433"));
    ASSERT_EQ(bintou.size(), 1u);
    EXPECT_EQ(ids_de(bintou[0]["eleves"]), (QStringList{p.id(1), p.id(2)}));
    EXPECT_EQ(bintou[0]["enfants"], bintou[0]["eleves"]);

    // Offline: both tables wait in the queue, in file order, and reach the server once.
    p.tirer();
    // The pull comes before the stop, while the server still answers: both offline tables are then
    // matched against the mirror alone.
    p.instance.arreter();
    importation::Ecrivain sans_reseau(p.client, p.file, p.miroir);
    importation::Lecture archives, familles;
    b = p.historique({p.passe({}, "Zinsou", "Kodjo", "9,5"), p.passe(5, "", "Admis")}, sans_reseau, archives);
    EXPECT_EQ(b.differees, 2);
    // The first line adds a child to an account already on the server. The third joins an account
    // that is itself still waiting in the queue, so it depends on the second being replayed first.
    b = p.parents({{u("Kane"), u("Bintou"), u("70554433"), p.matricule(5)},
                   {u("Dembélé"), u("Salif"), u("+223 70 11 00 99"), p.matricule(4)},
                   {u("Dembélé"), u("Salif"), u("70110099"), p.matricule(3)}},
                  sans_reseau, familles);
    EXPECT_EQ(b.differees, 3);
    EXPECT_EQ(b.phrase().endsWith(u("— sans réseau : gardé sur ce poste, envoyé au retour de la connexion")), true);
    p.instance.redemarrer();
    // Replayed twice on purpose: a second pass that sent anything again would show in the exact
    // counts below.
    synchro::rejouer(p.client, p.file, &p.miroir);
    synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(p.file.nombre(), 0);

    // The identifier comes from the plan made offline, so finding the enrolment under it shows
    // that the server kept the one chosen on the station.
    const QString kodjo = valeurs::texte_de(archives.lignes[0].plan, "identifiant");
    EXPECT_EQ(p.inscriptions(kodjo), 1);
    EXPECT_EQ(p.inscriptions(p.id(5)), 1);
    bintou = p.parents_de_telephone(u("70554433"));
    ASSERT_EQ(bintou.size(), 1u);
    // The child added offline follows the two joined online instead of replacing them.
    EXPECT_EQ(ids_de(bintou[0]["eleves"]), (QStringList{p.id(1), p.id(2), p.id(5)}));
    EXPECT_EQ(bintou[0]["enfants"], bintou[0]["eleves"]);
    const std::vector<Json> salif = p.parents_de_telephone(u("70110099"));
    ASSERT_EQ(salif.size(), 1u);
    // Pupil 4 comes first because his line does. He is also the child on Aminata Kane's line, so
    // one pupil may belong to two family accounts.
    EXPECT_EQ(ids_de(salif[0]["enfants"]), (QStringList{p.id(4), p.id(3)}));
    EXPECT_EQ(salif[0]["enfants"], salif[0]["eleves"]);
}
