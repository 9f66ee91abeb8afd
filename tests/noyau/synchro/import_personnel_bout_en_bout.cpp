// CTest label: import_personnel
// Teachers with their classes and staff with their posts imported against the demo instance,
// online and with the instance stopped then replayed: each person and assignment reaches the
// server once, the teachers' file run again adds no assignment, and a refused e-mail is told.
#include "noyau/importation/ecole_personnel.h"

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

using namespace personnel_essai;

namespace {

// `deux_postes()` crosses four of these in the mirror: the classes, the subjects, the subjects of
// each level and the assignments already made. Without one of them it would find no free post, or
// take a held one for free.
const QStringList TIREES{u("ecoles"),      u("annees-scolaires"), u("classes"),
                         u("enseignants"), u("personnel"),        u("postes"),
                         u("matieres"),    u("matieres-niveau"),  u("affectations-enseignant")};
// Column names for the teachers' rows, matched by position: each row below gives its six cells in
// this order, with an empty string where it has nothing to say.
const QStringList PROFS{u("nom"), u("prenom"), u("email"), u("type_contrat"), u("salaire_mensuel"), u("affectations")};
// The same for the staff, whose rows have five cells and name a post instead of classes.
const QStringList AGENTS{u("nom"), u("prenom"), u("telephone"), u("poste"), u("salaire_mensuel")};

// The school, the open year and the pull come from `PosteDeLAnneeOuverte`; this adds the search
// for free posts, the run of a table and a count on the server.
struct Poste : soutien::PosteDeLAnneeOuverte {
    Poste() : PosteDeLAnneeOuverte(TIREES) {}
    // « 6e Z : Mathématiques ; 6e Z : Français »: two posts of the open year on the programme that
    // nobody holds, in a class opened on the server for the test (the seed staffs every subject of
    // its classes), read from the mirror.
    QString deux_postes() {
        // The model must have a level, because the programme is looked up by level: a class
        // without one could offer no subject.
        Json modele;
        for (const Json& c : miroir.lister(u("classes"), ecole)) {
            if (valeurs::texte_de(c, "annee_scolaire") == annee && !valeurs::texte_de(c, "niveau").isEmpty()) {
                modele = c;
                break;
            }
        }
        // The new class keeps the model's year and level, so it has the same programme, but nobody
        // teaches in it. The fields removed are the model's identity and what belongs to that
        // class alone, such as its head teacher and its room.
        Json corps = modele;
        for (const char* cle : {"id", "updated_at", "effectif", "professeur_principal", "professeur_principal_nom",
                                "niveau_nom", "annee_libelle", "salle"})
            corps.erase(cle);
        corps["nom"] = "Classe d'essai Z";
        const soutien::InstanceDemo::Reponse creee =
            instance.appeler(u("POST"), u("/ressources/classes/"), corps, instance.jeton());
        EXPECT_EQ(creee.statut, 201) << creee.corps.toStdString();
        // The class was opened on the server directly; the search below reads the mirror and would
        // not see it without this pull.
        tirer();
        // The two sets have different keys: `programme` holds (level, subject) pairs, `pris` holds
        // (class, subject) pairs. A subject is taught at a level, but a post is held in one class.
        std::set<std::pair<QString, QString>> programme, pris;
        for (const Json& mn : miroir.lister(u("matieres-niveau")))
            programme.insert({valeurs::texte_de(mn, "niveau"), valeurs::texte_de(mn, "matiere")});
        for (const Json& a : miroir.lister(u("affectations-enseignant"), ecole))
            pris.insert({valeurs::texte_de(a, "classe"), valeurs::texte_de(a, "matiere")});
        QStringList segments;
        for (const Json& c : miroir.lister(u("classes"), ecole)) {
            if (valeurs::texte_de(c, "annee_scolaire") != annee) continue;
            for (const Json& m : miroir.lister(u("matieres"))) {
                const QString id_m = valeurs::texte_de(m, "id");
                // A post is free when the subject is on the programme of the class's level and
                // that very class has no assignment for it. The same subject held in another class
                // of the level does not count.
                if (programme.count({valeurs::texte_de(c, "niveau"), id_m}) &&
                    !pris.count({valeurs::texte_de(c, "id"), id_m})) {
                    segments << valeurs::texte_de(c, "nom") + u(" : ") + valeurs::texte_de(m, "nom");
                    // This leaves the loop over the subjects only; the same test after it leaves
                    // the loop over the classes. Both are needed to stop at two.
                    if (segments.size() == 2) break;
                }
            }
            if (segments.size() == 2) break;
        }
        // Two segments give one « ; », while one or none gives no separator. That is why the
        // callers count the « ; » before they go on.
        return segments.join(u(" ; "));
    }
    // Takes the engine by its base, so that teachers and staff go through the same road. The
    // lines' statuses are not checked here, as one of the tables holds a line meant to stay in
    // error.
    importation::Bilan importer(importation::MoteurPersonnes& moteur, const Table& table,
                                importation::Ecrivain& ecrivain, importation::Lecture* lue = nullptr) {
        importation::Lecture lecture = lire(moteur, table);
        importation::Bilan bilan = importation::executer(moteur, lecture, ecrivain.fonction());
        if (lue) *lue = lecture;
        return bilan;
    }
    // Counts on the server, not in the mirror, and by exact value: a duplicate shows as 2, a lost
    // row as 0.
    int sur_le_serveur(const QString& ressource, const char* cle, const QString& valeur) {
        int n = 0;
        for (const Json& l : soutien::toutes(client, ressource)) n += valeurs::texte_de(l, cle) == valeur ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(ImportPersonnelEnLigne, EnseignantsAvecClassesEtPersonnelPuisLeMemeFichierDeNouveau) {
    Poste p;
    const QString postes = p.deux_postes();
    ASSERT_EQ(postes.count(QChar(u';')), 1) << postes.toStdString();
    // Issa is complete and carries both posts; Lassina is a « Vacataire » with an empty pay cell.
    // One table thus holds a line to create and a line to keep back.
    const Table profs{PROFS,
                      {{u("Zérbo"), u("Issa"), u("issa.zerbo@exemple.ml"), u("Salarié"), u("150000"), postes},
                       {u("Zérbo"), u("Lassina"), u("lassina.zerbo@exemple.ml"), u("Vacataire"), u(""), u("")}}};
    {
        // Each block builds its own writer, `Connu` and engine, so none of these objects carries
        // anything from one import to the next.
        importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
        importation::Connu connu(p.miroir, p.ecole);
        importation::MoteurEnseignants moteur(connu, p.annee);
        importation::Lecture lecture;
        importation::Bilan b = p.importer(moteur, profs, ecrivain, &lecture);
        // The hourly teacher without a rate stays in error; the other leaves with its posts.
        EXPECT_EQ(b.crees, 1) << b.phrase().toStdString();
        EXPECT_EQ(b.erreurs, 1);
        // The first line is Issa's. The server's row is sought by the id of the plan, and the
        // assignments by that same id, which shows that they were tied to the right person.
        const QString id = valeurs::texte_de(lecture.lignes[0].plan, "identifiant");
        EXPECT_EQ(p.sur_le_serveur(u("enseignants"), "id", id), 1);
        EXPECT_EQ(p.sur_le_serveur(u("affectations-enseignant"), "enseignant", id), 2);
    }
    // The posts are written in small letters and in capitals without accents, as offices type
    // them; both lines must still be created.
    const Table agents{AGENTS,
                       {{u("Sidibé"), u("Awa"), u("76 44 33 22"), u("comptable"), u("90000")},
                        {u("Koné"), u("Mariam"), u("66 44 33 22"), u("SECRETAIRE"), u("80000")}}};
    {
        importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
        importation::Connu connu(p.miroir, p.ecole);
        importation::MoteurPersonnel moteur(connu);
        EXPECT_EQ(p.importer(moteur, agents, ecrivain).phrase(), u("2 créés"));
        // The number typed as « 76 44 33 22 » is stored with the country's code, so the search has
        // to use the full form.
        EXPECT_EQ(p.sur_le_serveur(u("personnel"), "telephone", u("+223 76 44 33 22")), 1);
    }
    // The same teachers' file again, over the mirror pulled back: no assignment is added.
    p.tirer();
    {
        importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
        importation::Connu connu(p.miroir, p.ecole);
        importation::MoteurEnseignants moteur(connu, p.annee);
        // Read and run here without `importer()`, since the status must be looked at in between
        // and the run needs a choice for the line.
        importation::Lecture lecture = lire(moteur, profs);
        EXPECT_EQ(lecture.lignes[0].statut, importation::DOUBLON) << lecture.lignes[0].message().toStdString();
        const QString id = valeurs::texte_de(*lecture.lignes[0].cible, "id");
        // The duplicate is to be updated, not passed over. Its row still names the two posts, yet
        // the teacher must keep two assignments, not four, and the e-mail must still belong to one
        // teacher.
        importation::executer(moteur, lecture, ecrivain.fonction(), {{2, importation::METTRE_A_JOUR}});
        EXPECT_EQ(p.sur_le_serveur(u("affectations-enseignant"), "enseignant", id), 2);
        EXPECT_EQ(p.sur_le_serveur(u("enseignants"), "email", u("issa.zerbo@exemple.ml")), 1);
    }
    // An e-mail another teacher holds on the server, unknown to this mirror.
    const soutien::InstanceDemo::Reponse pris = p.instance.appeler(u("POST"), u("/ressources/enseignants/"),
                                                                   Json{{"nom", "Traoré"},
                                                                        {"prenom", "Sali"},
                                                                        {"email", "pris@exemple.ml"},
                                                                        {"type_contrat", "salarie"},
                                                                        {"salaire_mensuel", 100000},
                                                                        {"ecole", json::utf8(p.ecole)}},
                                                                   p.instance.jeton());
    // No pull follows this creation, so the engine has no means to see the clash: the refusal
    // tested below has to come from the server.
    ASSERT_EQ(pris.statut, 201) << pris.corps.toStdString();
    {
        importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
        importation::Connu connu(p.miroir, p.ecole);
        importation::MoteurEnseignants moteur(connu, p.annee);
        const importation::Bilan b = p.importer(
            moteur, {PROFS, {{u("Dao"), u("Ami"), u("pris@exemple.ml"), u("Salarié"), u("120000"), u("")}}}, ecrivain);
        ASSERT_EQ(b.lignes.size(), 1);
        EXPECT_EQ(b.lignes[0].statut, u("Erreur"));
        EXPECT_TRUE(b.lignes[0].message.startsWith(u("L'établissement a refusé : ")))
            << b.lignes[0].message.toStdString();
        // The reason must name the field, so that the user knows which cell of the row to correct.
        EXPECT_TRUE(b.lignes[0].message.contains(u("email : "))) << b.lignes[0].message.toStdString();
    }
}

TEST(ImportPersonnelHorsLigne, LaFileRejoueChaquePersonneEtChaqueAffectationUneFois) {
    Poste p;
    // Called before the instance stops, because it opens a class on the server and pulls it back.
    const QString postes = p.deux_postes();
    ASSERT_EQ(postes.count(QChar(u';')), 1) << postes.toStdString();
    p.instance.arreter();
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    // Declared outside the block, as the teacher's id is needed again after the replay.
    importation::Lecture profs;
    {
        importation::Connu connu(p.miroir, p.ecole);
        importation::MoteurEnseignants moteur(connu, p.annee);
        p.importer(
            moteur,
            {PROFS, {{u("Zanoumé"), u("Issa"), u("issa.zanoume@exemple.ml"), u("Salarié"), u("150000"), postes}}},
            ecrivain, &profs);
    }
    {
        importation::Connu connu(p.miroir, p.ecole);
        importation::MoteurPersonnel moteur(connu);
        p.importer(moteur, {AGENTS, {{u("Zanoumé"), u("Awa"), u("76 12 12 12"), u("Comptable"), u("90000")}}},
                   ecrivain);
    }
    // One teacher, two assignments and one member of staff: 1 + 2 + 1 = 4 operations, gathered in
    // one queue by two imports that share a writer.
    EXPECT_EQ(p.file.nombre(), 4);
    p.instance.redemarrer();
    // The second replay must change nothing: the counts below would show a person or an assignment
    // sent twice.
    synchro::rejouer(p.client, p.file, &p.miroir);
    synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(p.file.nombre(), 0);
    // The id in the plan before any contact with the server is the one the server ends up with.
    // The assignments waiting in the queue could therefore name their teacher before he existed
    // there.
    const QString id = valeurs::texte_de(profs.lignes[0].plan, "identifiant");
    EXPECT_EQ(p.sur_le_serveur(u("enseignants"), "id", id), 1);
    EXPECT_EQ(p.sur_le_serveur(u("affectations-enseignant"), "enseignant", id), 2);
    EXPECT_EQ(p.sur_le_serveur(u("personnel"), "telephone", u("+223 76 12 12 12")), 1);
}
