/*
 * Fills a base with a demonstration school group and, separately, corrects the rows of a base
 * already filled. One Graine holds the state of a seeding: the options, the day it runs, a shared
 * generator of draws and the identifiers that one step leaves for the next. Its steps therefore
 * run in a fixed order, and a draw added to the shared generator shifts those that follow it. The
 * helpers at the top handle days as YYYY-MM-DD texts, whose alphabetical order is their calendar
 * order. mettre_a_jour uses none of this state and works from the stored rows.
 */
#include "donnees/graines.h"

#include "donnees/graines_interne.h"
#include "donnees/metier.h"
#include "serveur/temps.h"

#include <cstdint>
#include <string>

namespace instance::graines {

namespace interne {

// Two digits keep months and days comparable as text: 7 gives "07", which sorts before "12" where
// a bare "7" would not. Meant for numbers from 0 up.
std::string deux(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Nothing checks the day against the month, so the caller passes a day that exists: date(2025, 3,
// 9) gives "2025-03-09".
std::string date(int a, int m, int j) { return std::to_string(a) + "-" + deux(m) + "-" + deux(j); }

// The date `jours` days after a date, in the civil calendar.
std::string decaler(const std::string& d, int jours) {
    // Noon UTC stands for the day. `d` must be a readable date, since the value read is
    // dereferenced straight away.
    const auto us = temps::lire(d + "T12:00:00Z");
    // The product is made in 64 bits because microseconds soon outgrow 32: forty days are already
    // 3 456 000 000 000. A negative `jours` goes back in time.
    return temps::date(*us + static_cast<std::int64_t>(jours) * 86400LL * 1000000LL);
}

// A school day at or before the date: Monday to Friday, outside the end-of-year holiday that every
// seeded year holds (21 December to 5 January), so that nothing is seeded on a day without class.
std::string jour_ouvre(const std::string& d) {
    // Saturday 2026-01-03 falls in the holiday and becomes 2025-12-20, again a Saturday, then
    // Friday 2025-12-19, which is kept. The longest walk takes three passes, so the limit of four
    // is not what ends it.
    std::string j = d;
    for (int i = 0; i < 4; ++i) {
        const std::string mois_jour = j.substr(5);
        // The holiday is tested again at each pass, before the weekday, since stepping back over a
        // weekend can enter it: Sunday 2024-01-07 goes to the 6th, then the 5th, which becomes
        // 2023-12-20.
        if (mois_jour >= "12-21")
            j = j.substr(0, 5) + "12-20";
        else if (mois_jour <= "01-05")
            j = std::to_string(std::stoi(j.substr(0, 4)) - 1) + "-12-20";
        const auto us = *temps::lire(j + "T12:00:00Z");
        const long long jours = us / (86400LL * 1000000LL);
        // The division above drops the half day of noon and leaves whole days since 1970-01-01.
        // Day 4, 5 January 1970, gives (4 + 3) % 7 = 0, a Monday.
        const int semaine = static_cast<int>((jours + 3) % 7);  // 0 = Monday (1970-01-01 was a Thursday)
        if (semaine < 5) break;
        j = decaler(j, -1);
    }
    return j;
}

// Members are initialised in the order the class declares them, so `aujourdhui` has to be declared
// before `an` and `mois`, and those two before `Y`. `Y` is the calendar year in which the running
// school year began, with September as the turn: March 2026 gives 2025, October 2026 gives 2026.
// Without a seed in the options the draws start from a fixed one, but the dates still follow the
// clock. A pupil count of zero or less falls back to ELEVES_DEMO.
Graine::Graine(Services& s, const Options& o)
    : s(s),
      o(o),
      a(o.graine.value_or(20260101)),
      sem(s),
      nombre_eleves(o.eleves > 0 ? o.eleves : ELEVES_DEMO),
      aujourdhui(temps::date(s.temps.maintenant_us())),
      an(std::stoi(aujourdhui.substr(0, 4))),
      mois(std::stoi(aujourdhui.substr(5, 2))),
      Y(mois >= 9 ? an : an - 1) {}

// The order is part of the result. Later steps read the lists filled by earlier ones, and
// pieces_ventes_et_paies also reads products, teachers and staff back from the base, so these rows
// must be written before it. A new step that draws from `a` belongs after the existing ones, or
// needs its own generator, to leave their values unchanged.
Json Graine::semer() {
    communs();
    ecoles_et_annees();
    classes_et_enseignants();
    familles_et_eleves();
    ecrire_classes();
    scolarites_et_paiements();
    emplois_du_temps_et_notes();
    absences();
    // The profile is kept aside because seeding goes on after it; it is what the caller receives
    // at the end.
    Json compte = personnel_et_compte();
    devoirs_et_notifications();
    // Drawn last, so that the rows drawn before keep the values they always had.
    absences_de_l_annee_passee();
    journal_comptable();
    seances_pointees();
    // Drawn after everything else, from generators of their own.
    pieces_ventes_et_paies();
    comptes_de_l_equipe();
    annee_en_preparation();
    parcours_universitaires();
    return compte;
}

// The set-up shared by the whole instance: formulas, cycles, levels, streams, subjects, roles, posts, spending
// categories, outside schools, the brand and the university vocabularies.
void Graine::communs() {
    // The identifiers of both formulas are kept because the cycles below name them as their
    // default.
    formule_simple = sem.poser("formules-moyenne", Json{{"id", a.uuid()},
                                                        {"nom", "Moyenne simple"},
                                                        {"code", "simple"},
                                                        {"ordre", 1},
                                                        {"mode", "plat"},
                                                        {"poids_controle_continu", 0},
                                                        {"poids_epreuve", 0},
                                                        {"description", "Toutes les notes pèsent pareil."}})["id"];
    // The two weights add up to 100 and are repeated in words in the description, so they change
    // together.
    formule_blocs = sem.poser("formules-moyenne",
                              Json{{"id", a.uuid()},
                                   {"nom", "Contrôle continu et composition"},
                                   {"code", "blocs"},
                                   {"ordre", 2},
                                   {"mode", "blocs"},
                                   {"poids_controle_continu", 40},
                                   {"poids_epreuve", 60},
                                   {"description", "Les devoirs comptent pour 40 %, la composition pour 60 %."}})["id"];
    cycles = {Cycle{a.uuid(), 10, 12500, 15000}, Cycle{a.uuid(), 20, 17500, 20000}, Cycle{a.uuid(), 20, 25000, 25000}};
    const char* const noms_cycles[] = {"Premier cycle de l'enseignement fondamental",
                                       "Second cycle de l'enseignement fondamental", "Lycée"};
    const char* const codes_cycles[] = {"F1", "F2", "LYC"};
    // The name and code arrays run parallel to `cycles`, and the position decides the rest: the
    // first cycle has a single teacher and the simple formula, and only the third has streams and
    // pupil accounts. The scale is stored as text with two decimals, 20 becoming "20.00".
    for (int c = 0; c < 3; ++c)
        sem.poser("cycles", Json{{"id", cycles[c].id},
                                 {"nom", noms_cycles[c]},
                                 {"code", codes_cycles[c]},
                                 {"ordre", c + 1},
                                 {"bareme_defaut", std::to_string(cycles[c].bareme) + ".00"},
                                 {"formule_defaut", c == 0 ? formule_simple : formule_blocs},
                                 {"enseignant_unique", c == 0},
                                 {"a_des_filieres", c == 2},
                                 {"eleves_ont_un_compte", c == 2},
                                 {"description", ""}});
    const char* const noms_niveaux[] = {"1re année", "2e année", "3e année", "4e année",  "5e année",  "6e année",
                                        "7e année",  "8e année", "9e année", "10e année", "11e année", "Terminale"};
    for (int n = 0; n < 12; ++n) {
        // `cycle` is a position in `cycles`, not an identifier: the 7e année (n = 6) gets 1 and
        // the 10e année (n = 9) gets 2. The row written below stores the identifier found at that
        // position.
        Niveau nv{a.uuid(), noms_niveaux[n], n < 6 ? 0 : n < 9 ? 1 : 2};
        sem.poser("niveaux", Json{{"id", nv.id}, {"nom", nv.nom}, {"ordre", n + 1}, {"cycle", cycles[nv.cycle].id}});
        niveaux.push_back(nv);
    }
    // Only this stream's identifier is kept for later steps; the two others are just written.
    filiere_sciences =
        sem.poser("filieres",
                  Json{{"id", a.uuid()}, {"nom", "Sciences exactes"}, {"code", "TSE"}, {"cycle", cycles[2].id}})["id"];
    sem.poser("filieres",
              Json{{"id", a.uuid()}, {"nom", "Sciences expérimentales"}, {"code", "TSEXP"}, {"cycle", cycles[2].id}});
    sem.poser("filieres",
              Json{{"id", a.uuid()}, {"nom", "Lettres et langues"}, {"code", "TLL"}, {"cycle", cycles[2].id}});
    const char* const noms_matieres[] = {"Français",
                                         "Mathématiques",
                                         "Histoire-Géographie",
                                         "Sciences physiques",
                                         "Sciences de la vie et de la Terre",
                                         "Anglais",
                                         "Éducation physique et sportive",
                                         "Éducation civique et morale",
                                         "Bambara",
                                         "Informatique"};
    const char* const codes_matieres[] = {"FR", "MATH", "HG", "PC", "SVT", "ANG", "EPS", "ECM", "BAM", "INFO"};
    // The position in `matieres` must stay that of the two arrays above, because the programme
    // below finds a subject's code and weight by the same index.
    for (int m = 0; m < 10; ++m)
        matieres.push_back(sem.poser(
            "matieres", Json{{"id", a.uuid()}, {"nom", noms_matieres[m]}, {"code", codes_matieres[m]}})["id"]);
    // The programme of each level: French and mathematics weigh double; the primary levels learn
    // Bambara and civics, English from the 4th year and computing in the 6th; the lower secondary
    // levels every subject; the upper secondary ones all but Bambara and civics. Their identifiers
    // come from a stream of their own, so that the rest of the school stays as the seed made it.
    Alea p(o.graine.value_or(20260101) ^ 0x70726f6772616dULL);
    // A pair left out draws no identifier. The levels get 7, 7, 7, 8, 8 and 9 subjects in primary,
    // 10 each in lower secondary and 8 each in upper secondary: 100 rows in all.
    for (int n = 0; n < 12; ++n) {
        for (int m = 0; m < 10; ++m) {
            const std::string code = codes_matieres[m];
            const bool primaire = n < 6, lycee = n >= 9;
            if (primaire && ((code == "PC") || (code == "ANG" && n < 3) || (code == "INFO" && n < 5))) continue;
            if (lycee && (code == "BAM" || code == "ECM")) continue;
            // French and mathematics are recognised by being the first two subjects, so reordering
            // the arrays would move their weight. Their coefficient is 2.00 up to the 9th year and
            // 3.00 after it. A first-year class gets 2 × 6 + 5 × 2 = 22 hours a week.
            const bool majeure = m < 2;
            sem.poser("matieres-niveau", Json{{"id", p.uuid()},
                                              {"matiere", matieres[static_cast<std::size_t>(m)]},
                                              {"niveau", niveaux[static_cast<std::size_t>(n)].id},
                                              {"filiere", nullptr},
                                              {"coefficient", majeure ? (lycee ? "3.00" : "2.00") : "1.00"},
                                              {"heures_hebdo", majeure ? (primaire ? "6.00" : "4.00") : "2.00"}});
        }
    }
    // The table is filled by position: a flag inserted or moved here shifts the rights of each
    // role below without a compile error, since they are all booleans.
    struct {
        const char* nom;
        const char* code;
        bool direction, scolarite, vie_scolaire, familles, saisie, recouvrement, resultats;
    } const roles[] = {{"Promoteur", "promoteur", true, true, true, true, true, true, true},
                       {"Direction", "direction", true, true, true, true, false, false, true},
                       {"Secrétariat", "secretariat", false, true, true, true, false, false, false},
                       {"Comptabilité", "comptable", false, false, false, false, true, true, true},
                       {"Enseignant", "enseignant", false, false, false, false, false, false, false}};
    int ordre_role = 0;
    // `acces_360` follows the `direction` flag, so the first two roles have it. `back_office` is
    // true for each of the five, even the teacher, whose seven flags are all false.
    for (const auto& r : roles)
        sem.poser("roles", Json{{"id", a.uuid()},
                                {"nom", r.nom},
                                {"code", r.code},
                                {"ordre", ++ordre_role},
                                {"description", ""},
                                {"acces_360", r.direction},
                                {"back_office", true},
                                {"direction", r.direction},
                                {"scolarite", r.scolarite},
                                {"vie_scolaire", r.vie_scolaire},
                                {"familles", r.familles},
                                {"compta_saisie", r.saisie},
                                {"compta_recouvrement", r.recouvrement},
                                {"compta_resultats", r.resultats},
                                {"espace_famille", false},
                                {"espace_eleve", false},
                                {"systeme", true}});
    // A post names its role by code, not by identifier, so "comptable" and "secretariat" must
    // match codes in the table above.
    poste_comptable = sem.poser("postes", Json{{"id", a.uuid()}, {"nom", "Comptable"}, {"role", "comptable"}})["id"];
    poste_secretaire =
        sem.poser("postes", Json{{"id", a.uuid()}, {"nom", "Secrétaire"}, {"role", "secretariat"}})["id"];
    // The vouchers find their category by this exact name, so renaming one here would detach them.
    // The code is the first three bytes, not letters: "Électricité et eau" gives "Él", its
    // accented letter taking two bytes in UTF-8. A new name must not have a multi-byte letter cut
    // at the third byte.
    for (const char* c : {"Fournitures", "Entretien et réparations", "Électricité et eau", "Salaires"})
        sem.poser(
            "categories-depense",
            Json{{"id", a.uuid()}, {"nom", c}, {"code", std::string(c).substr(0, 3)}, {"type_categorie", "depense"}});
    for (const char* e : {"Lycée Askia Mohamed", "École fondamentale de Bozola", "Complexe scolaire Le Flamboyant"})
        sem.poser("ecoles-externes", Json{{"id", a.uuid()}, {"nom", e}, {"ville", "Bamako"}});
    sem.poser("marque", Json{{"id", a.uuid()},
                             {"nom", "Les Baobabs"},
                             {"nom_long", "Groupe scolaire Les Baobabs"},
                             {"expediteur", "secretariat@lesbaobabs.example"},
                             {"couleur_primaire", "#0F6E5A"},
                             {"couleur_secondaire", "#E0A526"},
                             {"pied_de_page", "Groupe scolaire Les Baobabs — Bamako"},
                             {"modes_paiement", Json::array({"especes", "wave", "orange_money", "virement"})}});
    const std::vector<std::pair<std::string, std::vector<const char*>>> vocabulaires = {
        {"lmd-types-composante", {"Faculté", "UFR", "Institut", "Département"}},
        {"lmd-grades", {"Assistant", "Maître-assistant", "Maître de conférences", "Professeur titulaire"}},
        {"lmd-diplomes", {"Licence", "Master", "Doctorat"}},
        {"lmd-types-noeud", {"Semestre", "Unité d'enseignement", "Élément constitutif", "Groupe d'options"}},
        {"lmd-natures-ue", {"Fondamentale", "Méthodologique", "Transversale", "Découverte"}},
        {"lmd-categories-ue", {"Obligatoire", "Optionnelle"}},
        {"lmd-types-resultat", {"Admis", "Ajourné", "Admis par compensation", "Exclu"}}};
    // The code is the label's position in its own list, starting again at 1 for each vocabulary:
    // "Licence" is "1", "Doctorat" is "3". Inserting a label in the middle renumbers those after
    // it.
    for (const auto& [ressource, libelles] : vocabulaires) {
        int i = 0;
        for (const char* l : libelles)
            sem.poser(ressource, Json{{"id", a.uuid()}, {"libelle", l}, {"code", std::to_string(++i)}});
    }
}

}  // namespace interne

// The Graine lasts only for this expression; its lists and generators are gone once the profile is
// returned.
Json semer(Services& s, const Options& o) { return interne::Graine(s, o).semer(); }

// Can be run again: a year already renamed no longer matches and is not rewritten, so it gets no
// new stamp. The head counts are recomputed at each call.
void mettre_a_jour(Services& s) {
    for (Json& a : s.lignes.toutes("annees-scolaires")) {
        // A missing or non-text state is passed over before get<std::string>, which would throw on
        // a null.
        const auto etat = a.find("etat");
        if (etat == a.end() || !etat->is_string() || etat->get<std::string>() != "en_preparation") continue;
        a["etat"] = "a_venir";
        s.lignes.ecrire("annees-scolaires", a);
    }
    // Each school's head count, from its enrolments.
    for (const Json& e : s.lignes.toutes("ecoles")) metier::compter_les_eleves(s, texte_id(e.value("id", Json())));
}

}  // namespace instance::graines
