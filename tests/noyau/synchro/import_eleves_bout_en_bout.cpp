// CTest label: import_eleves
// Pupils imported against the demo instance, through the writer and the write road: what the
// server makes of them (the enrolment, the family account, the matricule) once pulled back into
// the mirror; a refused matricule and the line after it; the lines to send again while the server
// fails; and an import without network, replayed once the instance is back.
#include "noyau/importation/ecole_eleves.h"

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

using namespace eleves_essai;

namespace {

// The resources `tirer()` brings into the mirror. `inscriptions` and `parents` are among them
// because the first test reads there the rows the server makes by itself, which no import line
// writes.
const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"),
                         u("eleves"), u("inscriptions"),     u("parents")};
// The cells of a `Rangee` are matched to these names by position, so a column moved here must move
// in `rangee()` too.
const QStringList COLONNES{u("matricule"),      u("nom"),    u("prenom"),     u("sexe"),
                           u("date_naissance"), u("classe"), u("tuteur_nom"), u("tuteur_telephone")};

// The station of these tests: it picks a school, its open year and one class name that every
// generated row uses, then offers the import and the reading back from the server.
struct Poste : soutien::PosteEnLigne {
    QString ecole;
    QString annee;
    QString classe;     // the name of a class of the open year
    QString classe_id;  // its id

    // The order matters: the school is read from the mirror, so the pull comes first, and the
    // client is given that school before it is asked for the school's years. The mirror must hold
    // at least one school, since `front()` is called without a check.
    Poste() : PosteEnLigne(TIREES) {
        tirer();
        const std::vector<Json> ecoles = miroir.lister(u("ecoles"));
        ecole = valeurs::texte_de(ecoles.front(), "id");
        client.ecole = ecole;
        annee = valeurs::texte_de(soutien::annees_de(client, ecole).first, "id");
        // The first class of the open year is enough. If none matches, `classe` and `classe_id`
        // stay empty, which the first test rules out before it imports.
        for (const Json& c : miroir.lister(u("classes"), ecole))
            if (valeurs::texte_de(c, "annee_scolaire") == annee) {
                classe = valeurs::texte_de(c, "nom");
                classe_id = valeurs::texte_de(c, "id");
                break;
            }
    }
    // Analyses and runs the table with a fresh engine over the mirror as it is now.
    importation::Bilan importer(const QList<Rangee>& rangees, importation::Ecrivain& ecrivain,
                                importation::Lecture* lue = nullptr) {
        importation::Connu connu(miroir, ecole);
        importation::MoteurEleves moteur(connu, annee);
        importation::Lecture lecture = lire(moteur, {COLONNES, rangees});
        // Every line must pass the analysis as a creation, so that an error or a delay found later
        // in the `Bilan` comes from the write and not from the reading of the table. The `PRIS-01`
        // row passes here too, because only the server knows that matricule.
        for (const importation::LigneLue& l : lecture.lignes)
            EXPECT_EQ(l.statut, importation::CREER) << l.message().toStdString();
        importation::Bilan bilan = importation::executer(moteur, lecture, ecrivain.fonction());
        // Copied after the run, so that the caller can take the `identifiant` from each line's
        // plan and look for the same pupil in the mirror, the queue or the server.
        if (lue) *lue = lecture;
        return bilan;
    }
    // Asks the server through the client, not the mirror, so it also counts rows that no pull has
    // brought back yet. The match is exact, accents included.
    std::vector<Json> du_serveur(const QString& ressource, const char* cle, const QString& valeur) {
        std::vector<Json> sortie;
        for (const Json& l : soutien::toutes(client, ressource))
            if (valeurs::texte_de(l, cle) == valeur) sortie.push_back(l);
        return sortie;
    }
    // Sex, birth date and class are the same for every row: pupils of one test differ by their
    // names, their matricule and their guardian alone. A guardian left out gives two empty cells,
    // not a shorter row.
    Rangee rangee(const char* matricule, const char* nom, const char* prenom, const char* tuteur = "",
                  const char* telephone = "") const {
        return {u(matricule), u(nom), u(prenom), u("F"), u("03/05/2014"), classe, u(tuteur), u(telephone)};
    }
};

}  // namespace

TEST(ImportEnLigne, LeServeurInscritEtOuvreLeCompteFamille) {
    Poste p;
    ASSERT_FALSE(p.classe.isEmpty());
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::Lecture lecture;
    // The sisters' surname is written with and without its accent while the guardian and number
    // are identical, so they must end in one account. The third row has the opposite shape: a
    // matricule of its own and no guardian.
    const importation::Bilan b = p.importer({p.rangee("", "Zérbo", "Awa", "ZERBO Ousmane", "70 11 22 33"),
                                             p.rangee("", "Zerbo", "Binta", "ZERBO Ousmane", "70 11 22 33"),
                                             p.rangee("IMP-0003", "Kéïtaba", "Chaka")},
                                            ecrivain, &lecture);
    EXPECT_EQ(b.phrase(), u("3 créés"));
    // Nothing is left to send: the three lines were all settled online.
    EXPECT_EQ(p.file.nombre(), 0);

    // The enrolments and the family account are made on the server's side, so the mirror is pulled
    // again before they are looked for.
    p.tirer();
    // Kept in the order of the table: `ids[0]` and `ids[1]` are the sisters, `ids[2]` is the pupil
    // without a guardian.
    QStringList ids;
    for (const importation::LigneLue& l : lecture.lignes) {
        const QString id = valeurs::texte_de(l.plan, "identifiant");
        ids << id;
        const std::optional<Json> eleve = p.miroir.lire(u("eleves"), id);
        ASSERT_TRUE(eleve.has_value()) << l.numero;
        // A missing `_local` counts as false. The offline test below expects true for a row that
        // is still waiting to be sent.
        EXPECT_FALSE(eleve->value("_local", false));
        EXPECT_EQ(valeurs::texte_de(*eleve, "classe_nom"), p.classe);
        // The server's matricule where the file gave none.
        EXPECT_FALSE(valeurs::texte_de(*eleve, "matricule").isEmpty());
        // Counted rather than merely found, so that a second enrolment of the same pupil fails as
        // surely as a missing one.
        int inscrit = 0;
        for (const Json& i : p.miroir.lister(u("inscriptions"), p.ecole))
            if (valeurs::texte_de(i, "eleve") == id) {
                ++inscrit;
                EXPECT_EQ(valeurs::texte_de(i, "annee_scolaire"), p.annee);
                EXPECT_EQ(valeurs::texte_de(i, "statut"), u("validee"));
                EXPECT_EQ(valeurs::texte_de(i, "classe_nom"), p.classe);
            }
        EXPECT_EQ(inscrit, 1) << l.numero;
    }
    EXPECT_EQ(valeurs::texte_de(*p.miroir.lire(u("eleves"), ids[2]), "matricule"), u("IMP-0003"));
    // One family account for the two sisters, none for the pupil without a guardian.
    int comptes = 0;
    for (const Json& parent : p.miroir.lister(u("parents"), p.ecole)) {
        const Json& enfants = valeurs::champ(parent, "enfants");
        if (enfants.is_array() &&
            std::find(enfants.begin(), enfants.end(), Json(json::utf8(ids[0]))) != enfants.end()) {
            ++comptes;
            // The comparison covers the whole array and its order: Awa, then Binta, and nobody
            // else.
            EXPECT_EQ(enfants, Json::array({json::utf8(ids[0]), json::utf8(ids[1])}));
            // The account bears the guardian's surname, « ZERBO » re-cased as « Zerbo », and not
            // the accented « Zérbo » of the first child's row.
            EXPECT_EQ(valeurs::texte_de(parent, "nom"), u("Zerbo"));
            EXPECT_EQ(valeurs::texte_de(parent, "telephone"), u("+223 70 11 22 33"));  // the school's form
        }
        // Checked on every account of the school, not just the sisters': no family may hold the
        // third pupil.
        EXPECT_FALSE(enfants.is_array() &&
                     std::find(enfants.begin(), enfants.end(), Json(json::utf8(ids[2]))) != enfants.end());
    }
    EXPECT_EQ(comptes, 1);
}

TEST(ImportEnLigne, UnMatriculeRefuseEtDesLignesARenvoyer) {
    Poste p;
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    // A matricule the server holds and this mirror does not know yet.
    const soutien::InstanceDemo::Reponse pris = p.instance.appeler(u("POST"), u("/ressources/eleves/"),
                                                                   Json{{"nom", "Traoré"},
                                                                        {"prenom", "Issa"},
                                                                        {"sexe", "M"},
                                                                        {"date_naissance", "2013-01-01"},
                                                                        {"matricule", "PRIS-01"},
                                                                        {"classe", json::utf8(p.classe_id)},
                                                                        {"ecole", json::utf8(p.ecole)}},
                                                                   p.instance.jeton());
    // Without this row on the server, the refusal expected below would have no cause.
    ASSERT_EQ(pris.statut, 201) << pris.corps.toStdString();
    importation::Bilan b =
        p.importer({p.rangee("PRIS-01", "Yarabé", "Awa"), p.rangee("", "Yarabé", "Fanta")}, ecrivain);
    ASSERT_EQ(b.lignes.size(), 2);
    EXPECT_EQ(b.lignes[0].statut, u("Erreur"));
    EXPECT_TRUE(b.lignes[0].message.startsWith(u("L'établissement a refusé : Le matricule PRIS-01")))
        << b.lignes[0].message.toStdString();
    EXPECT_TRUE(b.lignes[0].message.contains(u(" — matricule : ")));
    EXPECT_EQ(b.lignes[1].statut, u("Créé"));
    // Only Fanta is there. The refused Awa left no row, and the pupil who holds the matricule is a
    // Traoré, outside this count.
    EXPECT_EQ(p.du_serveur(u("eleves"), "nom", u("Yarabé")).size(), 1u);

    // The server fails: each line is to send again, nothing of it in the mirror, nothing queued.
    p.instance.poser_pannes(0, 1.0, 0.0);
    importation::Lecture lecture;
    b = p.importer({p.rangee("", "Hémora", "Mariam"), p.rangee("", "Hémora", "Oumou")}, ecrivain, &lecture);
    // The failures surround this one import; they are lifted before the checks.
    p.instance.poser_pannes(0, 0.0, 0.0);
    EXPECT_EQ(b.a_renvoyer, 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(b.lignes[k].statut, u("À renvoyer"));
        EXPECT_FALSE(p.miroir.lire(u("eleves"), valeurs::texte_de(lecture.lignes[k].plan, "identifiant")).has_value());
    }
    EXPECT_EQ(p.file.nombre(), 0);
    // A server that fails is not a missing network: the lines come back as « À renvoyer » for the
    // user to send again, whereas a stopped instance, as in the next test, has them kept in the
    // queue.
    EXPECT_FALSE(ecrivain.hors_ligne());
}

TEST(ImportHorsLigne, LaFileGardeLesCreationsDansLOrdreEtLesRejoueUneFois) {
    Poste p;
    // Stopped only once `Poste` is built, because its constructor needs the instance for the pull
    // and for the years.
    p.instance.arreter();
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::Lecture lecture;
    const importation::Bilan b =
        p.importer({p.rangee("", "Zanoumé", "Awa"), p.rangee("", "Zanoumé", "Kadi"), p.rangee("", "Zanoumé", "Nana")},
                   ecrivain, &lecture);
    EXPECT_EQ(b.phrase(),
              u("0 créé · 3 à envoyer — sans réseau : gardé sur ce poste, envoyé au retour de la connexion"));
    const std::vector<attente::Operation> attente = p.file.file();
    ASSERT_EQ(attente.size(), 3u);
    // The queue must follow the order of the table, and each operation carries the id already in
    // the line's plan. The pupil is meanwhile in the mirror, marked `_local`.
    for (int k = 0; k < 3; ++k) {
        const QString id = valeurs::texte_de(lecture.lignes[k].plan, "identifiant");
        EXPECT_EQ(attente[k].identifiant, id);
        EXPECT_EQ(attente[k].methode, u("POST"));
        EXPECT_EQ(attente[k].url, u("/ressources/eleves/"));
        EXPECT_TRUE(p.miroir.lire(u("eleves"), id)->value("_local", false));
    }

    p.instance.redemarrer();
    // Replayed twice on purpose: the second pass must not create the pupils again, which the count
    // of one per given name checks below.
    synchro::rejouer(p.client, p.file, &p.miroir);
    synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(p.file.nombre(), 0);
    for (const char* prenom : {"Awa", "Kadi", "Nana"}) {
        int n = 0;
        for (const Json& e : p.du_serveur(u("eleves"), "nom", u("Zanoumé")))
            n += valeurs::texte_de(e, "prenom") == u(prenom) ? 1 : 0;
        EXPECT_EQ(n, 1) << prenom;
    }
}
