// The seed of the schools: the two schools and their years, terms, holidays and products, the
// classes of both years and the teachers of each school.
#include "donnees/graines_interne.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace instance::graines::interne {

// The two schools (kept back: written last with their head counts), their two years with three terms each,
// holidays and products.
void Graine::ecoles_et_annees() {
    ecoles.resize(2);
    ecoles[0].nom = "Les Baobabs — Hamdallaye";
    ecoles[0].sigle = "LBH";
    // Levels are positions in the seed's `niveaux` list, not identifiers. Classe::niveau is in
    // turn a position in this list, so reading a class's level takes two lookups.
    ecoles[0].niveaux = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    ecoles[1].nom = "Les Baobabs — Kalaban Coura";
    ecoles[1].sigle = "LBK";
    ecoles[1].niveaux = {6, 7, 8, 9, 10, 11};
    const char* const directions[] = {"Mme Fatoumata Diarra", "M. Seydou Coulibaly"};
    const char* const positions[][2] = {{"12.6392000", "-8.0029000"}, {"12.5655000", "-7.9750000"}};
    for (int e = 0; e < 2; ++e) {
        Ecole& ec = ecoles[e];
        ec.id = a.uuid();
        Json cycles_ecole = Json::array();
        // Several levels share a cycle. The set lets each cycle through once, so the school's
        // `cycles` array holds one identifier per cycle, in the order its levels first reach it.
        std::set<int> vus;
        for (int n : ec.niveaux)
            if (vus.insert(niveaux[n].cycle).second) cycles_ecole.push_back(cycles[niveaux[n].cycle].id);
        ec.ligne = Json{{"id", ec.id},
                        {"nom", ec.nom},
                        {"sigle", ec.sigle},
                        {"directeur", directions[e]},
                        {"adresse", e == 0 ? "Rue 340, porte 12" : "Route de Kalaban, près du marché"},
                        {"quartier", e == 0 ? "Hamdallaye ACI 2000" : "Kalaban Coura"},
                        {"ville", "Bamako"},
                        {"pays", "Mali"},
                        {"telephone", e == 0 ? "+223 20 22 41 17" : "+223 20 28 63 05"},
                        {"email", e == 0 ? "hamdallaye@lesbaobabs.example" : "kalaban@lesbaobabs.example"},
                        {"numero_autorisation", e == 0 ? "0457/MEN-SG" : "1183/MEN-SG"},
                        {"annee_creation", e == 0 ? 2004 : 2012},
                        {"latitude", positions[e][0]},
                        {"longitude", positions[e][1]},
                        {"rayon_presence_m", 150},
                        {"cycles", cycles_ecole},
                        // The second school's logo was replaced on the web and its old
                        // address answers 404, as happens on a real instance.
                        {"logo", "/api/v1/ressources/ecoles/" + ec.id + (e == 0 ? "/logo/" : "/logo-2019/")},
                        {"nb_eleves", 0}};
        // The row is held with `nb_eleves` at 0. Its identifier is already fixed, so the years,
        // terms and products below can refer to the school before its row is written.
        sem.retenir("ecoles", ec.ligne);
        // k = 0 fills the previous year and k = 1 the current one. Both follow the same path, and
        // only the start year and the state flags differ.
        for (int k = 0; k < 2; ++k) {
            Annee& an_ = k == 0 ? ec.precedente : ec.courante;
            // Y is the calendar year in which the current school year opens. With Y = 2025, k = 0
            // gives 2024 and the label "2024-2025", and k = 1 gives 2025 and "2025-2026".
            const int debut = Y - 1 + k;
            an_.id = a.uuid();
            an_.libelle = std::to_string(debut) + "-" + std::to_string(debut + 1);
            an_.debut = date(debut, 10, 1);
            an_.fin = date(debut + 1, 6, 30);
            // Of the two years laid down here for a school, the current one alone is active and
            // the previous one is closed. annee_en_preparation later adds a third year to the
            // first school that is neither.
            sem.poser("annees-scolaires", Json{{"id", an_.id},
                                               {"libelle", an_.libelle},
                                               {"date_debut", an_.debut},
                                               {"date_fin", an_.fin},
                                               {"est_active", k == 1},
                                               {"cloturee", k == 0},
                                               {"etat", k == 0 ? "cloturee" : "en_cours"},
                                               {"ecole", ec.id}});
            // First and last day of each term. The terms do not touch: there is a gap from 21
            // December to 5 January and another from 29 March to 6 April.
            const std::string bornes[3][2] = {{date(debut, 10, 1), date(debut, 12, 20)},
                                              {date(debut + 1, 1, 6), date(debut + 1, 3, 28)},
                                              {date(debut + 1, 4, 7), date(debut + 1, 6, 30)}};
            for (int t = 0; t < 3; ++t) {
                // A term stays active until the next one starts, not until its own last day, so a
                // gap belongs to the term before it: on 25 December the first term is still
                // active. The third has no successor and stays active after 30 June, and before 1
                // October no term is. The dates are compared as text, so `aujourdhui` must have
                // the format that date() gives.
                const bool active = k == 1 && aujourdhui >= bornes[t][0] && (t == 2 || aujourdhui < bornes[t + 1][0]);
                an_.periodes.push_back(sem.poser("periodes", Json{{"id", a.uuid()},
                                                                  {"annee_scolaire", an_.id},
                                                                  {"nom", t == 0   ? "1er trimestre"
                                                                          : t == 1 ? "2e trimestre"
                                                                                   : "3e trimestre"},
                                                                  {"type_periode", "trimestre"},
                                                                  {"ordre", t + 1},
                                                                  {"date_debut", bornes[t][0]},
                                                                  {"date_fin", bornes[t][1]},
                                                                  {"est_active", active},
                                                                  {"ecole", ec.id}})["id"]);
                // Kept in step with `periodes`: entry t of both lists describes the same term, so
                // the two must grow together.
                an_.debuts_periodes.push_back(bornes[t][0]);
            }
            // The holiday fills the first gap exactly, from the day after the first term ends to
            // the day before the second begins. Moving a bound in `bornes` means moving these
            // dates too.
            sem.poser("conges", Json{{"id", a.uuid()},
                                     {"annee_scolaire", an_.id},
                                     {"nom", "Congés de fin d'année"},
                                     {"type_conge", "vacances"},
                                     {"date_debut", date(debut, 12, 21)},
                                     {"date_fin", date(debut + 1, 1, 5)},
                                     {"ecole", ec.id}});
        }
        // Products belong to the school and not to a year, hence their place outside the loop over
        // years: three rows per school.
        for (const auto& [nom, prix] : std::vector<std::pair<const char*, int>>{
                 {"Tenue scolaire", 7500}, {"Cantine (mois)", 10000}, {"Transport (mois)", 12500}})
            sem.poser("produits", Json{{"id", a.uuid()},
                                       {"nom", nom},
                                       {"type_produit", "service"},
                                       {"prix_vente", prix},
                                       {"ecole", ec.id}});
    }
}

// The classes of both years (one name, one level each) and the teachers of each school.
void Graine::classes_et_enseignants() {
    // One class per 25 pupils, rounded up, with a floor of four: 125 pupils give 149 / 25 = 5
    // classes, 126 give 150 / 25 = 6, and 10 still give 4.
    nombre_classes = std::max(4, (nombre_eleves + 24) / 25);
    // The first school takes 55 % of the classes, rounded up, and the second takes the rest. For 6
    // classes, (330 + 99) / 100 = 4, leaving 2; for 4 classes, 319 / 100 = 3, leaving 1. With at
    // least four classes the result already lies within the two bounds, which guarantee each
    // school a class should the floor above change.
    classes_a = std::max(1, std::min(nombre_classes - 1, (nombre_classes * 55 + 99) / 100));
    for (int e = 0; e < 2; ++e) {
        Ecole& ec = ecoles[e];
        const int n = e == 0 ? classes_a : nombre_classes - classes_a;
        const int L = static_cast<int>(ec.niveaux.size());
        for (int k = 0; k < n; ++k) {
            Classe c;
            // Classes are dealt out level by level, and the letter moves on after each full round.
            // In the first school L is 9, so k = 0 to 8 open an A class at each level and k = 9
            // opens the B class of the first level. When n is below L, the last levels get no
            // class.
            c.niveau = k % L;
            c.lettre = k / L;
            std::string lettre(1, static_cast<char>('A' + c.lettre % 26));
            // Past Z the letters start again with a number: index 26 gives "A2", 27 "B2" and 52
            // "A3". Names thus stay unique within a school's year, which the sort in
            // annee_en_preparation relies on for a fixed order.
            if (c.lettre >= 26) lettre += std::to_string(c.lettre / 26 + 1);
            c.nom = niveaux[ec.niveaux[c.niveau]].nom + " " + lettre;
            ec.classes.push_back(c);
            // Rooms run parallel to the classes: ecrire_classes reads room c for class c, in both
            // years.
            ec.salles.push_back("Salle " + std::to_string(k + 1));
        }
        // The copy is taken while the classes have only a name, level and letter. From here on the
        // two lists are separate, so each year's class gets its own identifier and head count,
        // while the same index still means the same name in both.
        ec.classes_precedentes = ec.classes;
        // One teacher more than there are classes, and at least three. The list is therefore never
        // empty when ecrire_classes and parcours_universitaires take a remainder by its size, and
        // every class of a year written by ecrire_classes gets a different head teacher.
        const int T = std::max(3, n + 1);
        // The number in the e-mail address is e * 1000 + t + 1, so the first school starts at 1
        // and the second at 1001. The addresses stay distinct up to 1000 teachers in the first
        // school.
        for (int t = 0; t < T; ++t) {
            const bool femme = a.chance(0.45);
            const std::string prenom = femme ? a.parmi(PRENOMS_F) : a.parmi(PRENOMS_M);
            const std::string nom = a.parmi(NOMS);
            // This one draw decides the whole contract, so that its fields agree: a salaried
            // teacher has a monthly salary, contributions, a "cdi" and an hourly rate of 0, and an
            // hourly one has the rate of 2500, a "cdd" and no salary.
            const bool salarie = a.chance(0.6);
            // The values in the braces are drawn from left to right, as the language guarantees
            // for a braced list. Moving a field that draws, or adding one, changes the rows drawn
            // after it. The salary draws only for salaried teachers: a draw of 4 gives 175000 +
            // 20000 = 195000. Only the identifier is kept in `enseignants`.
            ec.enseignants.push_back(sem.poser(
                "enseignants", Json{{"id", a.uuid()},
                                    {"prenom", prenom},
                                    {"nom", nom},
                                    {"email", "enseignant" + std::to_string(e * 1000 + t + 1) + "@lesbaobabs.example"},
                                    {"telephone", a.telephone()},
                                    {"type_contrat", salarie ? "salarie" : "horaire"},
                                    {"taux_horaire", salarie ? 0 : 2500},
                                    {"salaire_mensuel", salarie ? 175000 + 5000 * a.entre(0, 10) : 0},
                                    {"soumis_aux_cotisations", salarie},
                                    {"fonction", "Enseignant" + std::string(femme ? "e" : "")},
                                    {"diplome", a.chance(0.5) ? "Licence" : "DEF + diplôme de l'IFM"},
                                    {"duree_contrat", salarie ? "cdi" : "cdd"},
                                    {"date_debut_contrat", date(Y - a.entre(0, 8), 10, 1)},
                                    {"situation_familiale", a.chance(0.7) ? "marie" : "celibataire"},
                                    {"enfants_a_charge", a.entre(0, 5)},
                                    {"est_cadre", false},
                                    {"ecole", ec.id}})["id"]);
        }
    }
}

// The classes, written now that their head counts are known.
void Graine::ecrire_classes() {
    for (int e = 0; e < 2; ++e) {
        Ecole& ec = ecoles[e];
        for (int k = 0; k < 2; ++k) {
            // Taken by reference because the identifier drawn below is stored back in the class.
            // The years and teachers must already exist, since the rows refer to both.
            auto& classes = k == 0 ? ec.classes_precedentes : ec.classes;
            const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
            for (std::size_t c = 0; c < classes.size(); ++c) {
                Classe& cl = classes[c];
                // Two steps from class to level: in the second school cl.niveau = 1 gives
                // ec.niveaux[1] = 7, hence niveaux[7]. Using cl.niveau directly on `niveaux` would
                // be right for the first school only.
                const Niveau& nv = niveaux[ec.niveaux[cl.niveau]];
                cl.id = a.uuid();
                // The cycle sets the fees, the marking scale and the averaging formula: a scale of
                // 20 is written "20.00", cycle 0 uses the simple formula and the others the one by
                // blocks. Only cycle 2 carries a field of study, and elsewhere it is null. Head
                // teacher and room depend on the index alone, so a class keeps both from one year
                // to the next.
                sem.poser("classes", Json{{"id", cl.id},
                                          {"annee_scolaire", an_.id},
                                          {"nom", cl.nom},
                                          {"niveau", nv.id},
                                          {"filiere", nv.cycle == 2 ? Json(filiere_sciences) : Json()},
                                          {"capacite", 40},
                                          {"tarif_mensuel", cycles[nv.cycle].tarif},
                                          {"frais_inscription", cycles[nv.cycle].inscription},
                                          {"note_sur", std::to_string(cycles[nv.cycle].bareme) + ".00"},
                                          {"formule_moyenne", nv.cycle == 0 ? formule_simple : formule_blocs},
                                          {"professeur_principal", ec.enseignants[c % ec.enseignants.size()]},
                                          {"salle", ec.salles[c]},
                                          {"effectif", cl.effectif},
                                          {"ecole", ec.id}});
            }
        }
    }
}

// The first school's receiving year, in preparation: its classes copied from the current year's,
// without head teachers, nobody enrolled yet. Drawn last, from a generator of its own, so that every row drawn before
// keeps the values it always had.
void Graine::annee_en_preparation() {
    // The same seed option always gives the same stream here, and the constant sets it apart from
    // the main one. With no option given, the default seed is used.
    Alea b(o.graine.value_or(20260101) ^ 0x70617373616765ULL);
    Ecole& ec = ecoles[0];
    const int debut = Y + 1;
    const std::string id = b.uuid();
    // Neither active nor closed, which distinguishes it from the two years of ecoles_et_annees. It
    // receives classes but no terms or holidays.
    sem.poser("annees-scolaires", Json{{"id", id},
                                       {"libelle", std::to_string(debut) + "-" + std::to_string(debut + 1)},
                                       {"date_debut", date(debut, 10, 1)},
                                       {"date_fin", date(debut + 1, 6, 30)},
                                       {"est_active", false},
                                       {"cloturee", false},
                                       {"etat", "a_venir"},
                                       {"ecole", ec.id}});
    // The classes are read back from the stored rows, so ecrire_classes must have run before. Each
    // school has its own year identifiers, so this one test leaves out both the previous year and
    // the second school.
    std::vector<Json> courantes;
    for (Json& c : s.lignes.toutes("classes"))
        if (c.value("annee_scolaire", std::string()) == ec.courante.id) courantes.push_back(std::move(c));
    // Identifiers are drawn in the order of this list. Sorting by name, which is unique within the
    // year, ties each class to the same draw whatever order the rows came in.
    std::sort(courantes.begin(), courantes.end(), [](const Json& x, const Json& y) {
        return x.value("nom", std::string()) < y.value("nom", std::string());
    });
    // Four fields are replaced. The others, such as level, fees, capacity and room, carry over
    // unchanged from the current year.
    for (Json& c : courantes) {
        c["id"] = b.uuid();
        c["annee_scolaire"] = id;
        c["effectif"] = 0;
        c["professeur_principal"] = nullptr;  // named once the year opens
        sem.poser("classes", std::move(c));
    }
}

// The second school's university programmes: a licence and a master cycle with their levels, one
// mention and field of study each for computing and mathematics, three programmes and the running
// year's licence and master classes (no pupil yet). Their identifiers come from a stream of their
// own, so that every other row of the seed stays as it was.
void Graine::parcours_universitaires() {
    // The constant differs from the one in annee_en_preparation, so the two streams start from
    // different seeds.
    Alea p(o.graine.value_or(20260101) ^ 0x756e6976657273ULL);
    const Ecole& ec = ecoles[1];
    // Diploma identifiers by label, read from rows that must already be there. A label that is
    // absent yields an empty identifier below, not an error, so the labels in `parcours` must
    // match these rows to the letter.
    std::map<std::string, std::string> diplomes;
    for (const Json& d : s.lignes.toutes("lmd-diplomes")) diplomes[d.value("libelle", "")] = d.value("id", "");
    // The two amounts are not part of the cycle rows: they are used further down as the fees of
    // the classes.
    struct CycleLmd {
        const char *nom, *code;
        int ordre, tarif, inscription;
    } const cycles_lmd[] = {{"Licence", "LIC", 4, 35000, 50000}, {"Master", "MAS", 5, 45000, 75000}};
    std::string ids_cycles[2];
    for (int c = 0; c < 2; ++c)
        ids_cycles[c] = sem.poser("cycles", Json{{"id", p.uuid()},
                                                 {"nom", cycles_lmd[c].nom},
                                                 {"code", cycles_lmd[c].code},
                                                 {"ordre", cycles_lmd[c].ordre},
                                                 {"bareme_defaut", "20.00"},
                                                 {"formule_defaut", formule_blocs},
                                                 {"enseignant_unique", false},
                                                 {"a_des_filieres", true},
                                                 {"eleves_ont_un_compte", true},
                                                 {"description", ""}})["id"];
    // `cycle` is an index in `cycles_lmd` and `ids_cycles`, not in the seed's own `cycles`.
    struct NiveauLmd {
        const char* nom;
        int cycle;
    } const niveaux_lmd[] = {{"Licence 1", 0}, {"Licence 2", 0}, {"Licence 3", 0}, {"Master 1", 1}, {"Master 2", 1}};
    // The new levels are kept by name here and not added to `niveaux`, so the positions held in
    // Ecole::niveaux keep their meaning. The classes below look them up by this name, and a name
    // not in the map would give an empty identifier.
    std::map<std::string, std::string> ids_niveaux;
    // Numbering carries on after the existing levels, since the counter is raised before use:
    // after 12 levels, Licence 1 gets 13 and Master 2 gets 17.
    int ordre = static_cast<int>(niveaux.size());
    for (const NiveauLmd& n : niveaux_lmd)
        ids_niveaux[n.nom] =
            sem.poser("niveaux",
                      Json{{"id", p.uuid()}, {"nom", n.nom}, {"ordre", ++ordre}, {"cycle", ids_cycles[n.cycle]}})["id"];
    const std::string domaine =
        sem.poser("lmd-domaines", Json{{"id", p.uuid()}, {"nom", "Sciences et technologies"}, {"code", "ST"}})["id"];
    struct Filiere {
        const char *mention, *code, *filiere, *code_filiere;
        std::string id_mention, id_filiere;
    };
    Filiere filieres[] = {{"Informatique", "INF", "Informatique", "INFO", {}, {}},
                          {"Mathématiques", "MATH", "Mathématiques", "MATH", {}, {}}};
    // By reference, because the identifiers drawn here are read again by the programmes and
    // classes below. Both fields of study hang on the licence cycle, ids_cycles[0].
    for (Filiere& f : filieres) {
        f.id_mention = sem.poser(
            "lmd-mentions", Json{{"id", p.uuid()}, {"domaine", domaine}, {"nom", f.mention}, {"code", f.code}})["id"];
        f.id_filiere = sem.poser(
            "filieres",
            Json{{"id", p.uuid()}, {"nom", f.filiere}, {"code", f.code_filiere}, {"cycle", ids_cycles[0]}})["id"];
    }
    // The master has no field of study of its own: its classes are told apart by their level alone.
    struct Parcours {
        const char *code, *nom, *diplome, *finalite;
        int cycle, filiere;  // filiere: index in `filieres`, or -1
    } const parcours[] = {{"LIC-INFO", "Licence informatique", "Licence", "generale", 0, 0},
                          {"LIC-MATH", "Licence mathématiques", "Licence", "generale", 0, 1},
                          {"MAS-INFO", "Master informatique", "Master", "professionnelle", 1, -1}};
    for (std::size_t i = 0; i < std::size(parcours); ++i) {
        const Parcours& pc = parcours[i];
        // A programme always needs a mention, even without a field of study, and then falls back
        // on the first, computing. MAS-INFO has -1, so it gets the mention "Informatique" and a
        // null field of study, which is why the row tests pc.filiere and not f. A mathematics
        // master would need an index for its mention.
        const int f = pc.filiere < 0 ? 0 : pc.filiere;
        sem.poser("lmd-parcours", Json{{"id", p.uuid()},
                                       {"mention", filieres[f].id_mention},
                                       {"diplome", diplomes[pc.diplome]},
                                       {"cycle", ids_cycles[pc.cycle]},
                                       {"nom", pc.nom},
                                       {"code", pc.code},
                                       {"specialite", ""},
                                       {"option", ""},
                                       {"finalite", pc.finalite},
                                       {"filiere", pc.filiere < 0 ? Json() : Json(filieres[pc.filiere].id_filiere)},
                                       {"responsable", ec.enseignants[i % ec.enseignants.size()]},
                                       {"ecole", ec.id}});
    }
    // `cycle` repeats what the level already implies and is used for the fees, so the two must
    // agree: "Master 1" goes with 1 and is charged 45000 a month and 75000 on enrolment.
    struct ClasseLmd {
        const char *nom, *niveau;
        int filiere;  // index in `filieres`, or -1
        int cycle;
    } const classes_lmd[] = {{"Licence 1 informatique", "Licence 1", 0, 0},
                             {"Licence 2 informatique", "Licence 2", 0, 0},
                             {"Licence 1 mathématiques", "Licence 1", 1, 0},
                             {"Master 1 informatique", "Master 1", -1, 1}};
    // No room yet: the school's rooms are those of its fundamental and lycée classes.
    std::size_t k = 0;
    // Head teachers are taken from the start of the school's list and wrap round: with three
    // teachers, the fourth class gets the first one again. These classes exist only as rows and do
    // not join `ec.classes`.
    for (const ClasseLmd& c : classes_lmd)
        sem.poser("classes", Json{{"id", p.uuid()},
                                  {"annee_scolaire", ec.courante.id},
                                  {"nom", c.nom},
                                  {"niveau", ids_niveaux[c.niveau]},
                                  {"filiere", c.filiere < 0 ? Json() : Json(filieres[c.filiere].id_filiere)},
                                  {"capacite", 60},
                                  {"tarif_mensuel", cycles_lmd[c.cycle].tarif},
                                  {"frais_inscription", cycles_lmd[c.cycle].inscription},
                                  {"note_sur", "20.00"},
                                  {"formule_moyenne", formule_blocs},
                                  {"professeur_principal", ec.enseignants[k++ % ec.enseignants.size()]},
                                  {"salle", ""},
                                  {"effectif", 0},
                                  {"ecole", ec.id}});
}

}  // namespace instance::graines::interne
