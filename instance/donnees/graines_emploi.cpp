// The seed of the classes' weeks: timetables and assignments, compositions and their marks,
// homework, the notifications of the accounts, and the lessons checked in by their teachers.
#include "donnees/graines_interne.h"
#include "serveur/temps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace instance::graines::interne {

namespace {

// Fills each class's timetable and assignments, then marks, homework, notifications and checked-in
// lessons, out of the schools, classes and pupils that earlier steps left in memory. Nearly
// everything is computed from ranks by modulo arithmetic, and the random draws supply identifiers,
// marks, distances and headings. Most rows go through sem.poser, which completes their display
// fields, while notifications are inserted directly. The pupils, their lists per class and
// un_paiement must be filled beforehand by the families and payments steps. Marks and check-ins
// use generators of their own beside the common one, so the order and number of draws on the
// common one matter to whatever is seeded later.
const char* const JOURS[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi"};

}  // namespace

// The week of each class with its teachers and their assignments, and two marked compositions per class and year.
void Graine::emplois_du_temps_et_notes() {
    // Derived from the same seed as the common draw but altered by a constant, so the marks are
    // repeatable without following the sequence of the common draw. The default must stay equal to
    // the one used when no seed is given, or an unseeded run would change its marks.
    Alea notes(o.graine.value_or(20260101) ^ 0x6e6f746573ULL);
    // Divisor of the mark bounds below, which are 6/20 and 19/20 of the scale, counted in quarter
    // points. A scale of 20 gives 24 to 76 quarters, that is 6.00 to 19.00; a scale of 10 gives 12
    // to 38, that is 3.00 to 9.50.
    const int pas_note = 20;
    for (int e = 0; e < 2; ++e) {
        Ecole& ec = ecoles[e];
        // Used as a modulus below, so the school needs at least one teacher by the time this step
        // runs.
        const int T = static_cast<int>(ec.enseignants.size());
        for (std::size_t c = 0; c < ec.classes.size(); ++c) {
            const Classe& cl = ec.classes[c];
            // A set, because the same teacher may meet the class twice for the same subject in the
            // week: the pair then gives a single assignment row.
            std::set<std::pair<int, int>> affectations;  // (teacher, subject)
            for (int slot = 0; slot < 10; ++slot) {
                // Teacher (class + slot) modulo a staff larger than the classes: no one is in two
                // classes at once.
                const int t = (static_cast<int>(c) + slot) % T;
                // The subject moves three places per slot while the teacher moves one. With 8
                // subjects, for example, class 1 would take subjects 1, 4, 7, then 2.
                const int m = (static_cast<int>(c) + slot * 3) % static_cast<int>(matieres.size());
                affectations.insert({t, m});
                // The ten slots are five days of two lessons: slot / 2 picks the day and slot % 2
                // the hour, so slot 5 is Wednesday at 10:15. The room is found by the class's own
                // rank, which requires salles to run parallel to classes.
                sem.poser("creneaux", Json{{"id", a.uuid()},
                                           {"classe", cl.id},
                                           {"jour", JOURS[slot / 2]},
                                           {"heure_debut", slot % 2 == 0 ? "08:00" : "10:15"},
                                           {"heure_fin", slot % 2 == 0 ? "10:00" : "12:15"},
                                           {"matiere", matieres[m]},
                                           {"enseignant", ec.enseignants[t]},
                                           {"salle", ec.salles[c]},
                                           {"nature", "cours"},
                                           {"valable_du", nullptr},
                                           {"valable_au", nullptr},
                                           {"annee_scolaire", ec.courante.id},
                                           {"ecole", ec.id}});
            }
            // The first pair of the set becomes the main teacher, so each class has exactly one.
            // The set is sorted by teacher index, so this is not necessarily the teacher of the
            // first slot: with 8 teachers, class 3 starts with teacher 3 but reaches teacher 0 at
            // slot 5, and teacher 0 is the main one.
            bool principal = true;
            for (const auto& [t, m] : affectations) {
                sem.poser("affectations-enseignant", Json{{"id", a.uuid()},
                                                          {"enseignant", ec.enseignants[t]},
                                                          {"classe", cl.id},
                                                          {"matiere", matieres[m]},
                                                          {"est_principal", principal},
                                                          {"annee_scolaire", ec.courante.id},
                                                          {"ecole", ec.id}});
                principal = false;
            }
        }
        // Two compositions per class and year, French and mathematics, marked.
        for (int k = 0; k < 2; ++k) {
            // References to one year or the other, without copying. The classes, the year and the
            // pupil lists must be chosen by the same k, since qui[c] is read with the rank of the
            // class in that year's list.
            const auto& classes = k == 0 ? ec.classes_precedentes : ec.classes;
            const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
            const auto& qui = k == 0 ? membres_prec[e] : membres[e];
            // The closed year is marked in its third term, the running year in its first.
            const int periode = k == 0 ? 2 : 0;
            for (std::size_t c = 0; c < classes.size(); ++c) {
                // Three indices in a row: the class holds a rank in its school's levels, which
                // gives a rank in the common level list, whose cycle gives the marking scale.
                const int bareme = cycles[niveaux[ec.niveaux[classes[c].niveau]].cycle].bareme;
                // The titles are fixed by m, so the first two entries of matieres have to stay
                // French and mathematics, in that order.
                for (int m = 0; m < 2; ++m) {
                    // The two papers are aimed at consecutive days, but a weekend day falls back
                    // to the Friday: if day 45 is a Saturday, both are dated that same Friday.
                    const std::string jour = jour_ouvre(decaler(an_.debuts_periodes[periode], 45 + m));
                    // The id is copied into a string at once because the row returned by poser
                    // lasts only until the next call, and the marks below call it again. The count
                    // of entries includes absent pupils, who get a row too.
                    const std::string evaluation = sem.poser(
                        "evaluations",
                        Json{{"id", a.uuid()},
                             {"titre", std::string("Composition de ") + (m == 0 ? "français" : "mathématiques")},
                             {"date", jour},
                             {"classe", classes[c].id},
                             {"matiere", matieres[m]},
                             {"periode", an_.periodes[periode]},
                             {"bareme", std::to_string(bareme) + ".00"},
                             {"statut", "validee"},
                             {"nb_saisies", qui[c].size()},
                             {"annee_scolaire", an_.id},
                             {"ecole", ec.id}})["id"];
                    for (const std::string& eleve : qui[c]) {
                        // The marks from a draw of their own: the rows drawn before them (the
                        // payments up to this month) vary with the day, and a pupil's marks do
                        // not. The common draw still moves as it did, so that every row drawn
                        // after keeps its values.
                        const int plus_bas = bareme * 4 * 6 / pas_note, plus_haut = bareme * 4 * 19 / pas_note;
                        a.chance(0.03);
                        a.entre(plus_bas, plus_haut);
                        // Absence and mark are both drawn for every pupil, even an absent one, so
                        // that one absence does not shift the marks of the pupils after him.
                        const bool absent = notes.chance(0.03);
                        const int quarts = notes.entre(plus_bas, plus_haut);
                        const double valeur = quarts / 4.0;
                        // Brought back to 20 so that the same thresholds serve every scale. On a
                        // scale of 10, 31 quarters are written "7.75" and count as 15.5 out of 20,
                        // hence "Bien".
                        const double sur20 = valeur * 20.0 / bareme;
                        // An absent pupil has a null mark, not a zero, and his drawn value is
                        // dropped. The decimals are built from whole quarters, which keeps exactly
                        // two digits.
                        sem.poser("notes", Json{{"id", a.uuid()},
                                                {"evaluation", evaluation},
                                                {"eleve", eleve},
                                                {"valeur", absent ? Json()
                                                                  : Json(std::to_string(quarts / 4) + "." +
                                                                         (quarts % 4 == 0   ? "00"
                                                                          : quarts % 4 == 1 ? "25"
                                                                          : quarts % 4 == 2 ? "50"
                                                                                            : "75"))},
                                                {"absent", absent},
                                                {"appreciation", absent        ? "Absent"
                                                                 : sur20 >= 16 ? "Très bien"
                                                                 : sur20 >= 14 ? "Bien"
                                                                 : sur20 >= 12 ? "Assez bien"
                                                                 : sur20 >= 10 ? "Passable"
                                                                               : "Insuffisant"},
                                                {"annee_scolaire", an_.id},
                                                {"ecole", ec.id}});
                    }
                }
            }
        }
    }
}

// A few homework assignments per school, some still to hand in; the notifications of the
// demonstration account and of the accountant, some read, leading to web pages.
void Graine::devoirs_et_notifications() {
    // Read by class rank together with types below: both lists need an entry for each rank the
    // loop reaches, which stops at six.
    const char* const titres[] = {"Exercices de la leçon 4",
                                  "Exposé sur le fleuve Niger",
                                  "Rédaction",
                                  "Problèmes de proportionnalité",
                                  "Lecture suivie",
                                  "Carte du Mali"};
    const char* const types[] = {"maison", "projet", "maison", "exercice", "maison", "projet"};
    // The due date is 3c - 5 days from today: classes 0 and 1 were due 5 and 2 days ago, class 2
    // is due tomorrow and class 5 in ten days. This mixes finished homework with some still to
    // hand in.
    for (const Ecole& ec : ecoles)
        for (std::size_t c = 0; c < ec.classes.size() && c < 6; ++c)
            sem.poser("devoirs", Json{{"id", a.uuid()},
                                      {"classe", ec.classes[c].id},
                                      {"matiere", matieres[c % matieres.size()]},
                                      {"titre", titres[c]},
                                      {"type_devoir", types[c]},
                                      {"date_donne", decaler(aujourdhui, -7 - static_cast<int>(c))},
                                      {"date_remise", decaler(aujourdhui, 3 * static_cast<int>(c) - 5)},
                                      {"description", ""},
                                      {"annee_scolaire", ec.courante.id},
                                      {"ecole", ec.id}});
    // The text of one notification before it is tied to an account. An empty lien means that it
    // leads to no page.
    struct Avis {
        const char* type;
        const char* libelle;
        const char* titre;
        std::string corps, lien;
        bool lu;
    };
    // Needs at least one pupil, as do the middle and last pupils linked below.
    const Eleve& premier = eleves.front();
    const std::string nom_premier = premier.prenom + " " + premier.nom;
    // Listed from the newest to the oldest, since the position in the list sets the age of each
    // notice. Inserting one makes all those after it nine hours older.
    const std::vector<Avis> demo = {
        {"paiement", "Paiement", "Versement enregistré", "Un versement a été enregistré au guichet.",
         "/paiements/" + un_paiement + "/", false},
        {"absence", "Absence", "Absence signalée", nom_premier + " est absent(e) ce matin.",
         "/eleves/" + premier.id + "/", false},
        {"inscription", "Inscription", "Nouvelle inscription", "Une inscription attend sa validation.",
         "/eleves/" + eleves[eleves.size() / 2].id + "/", false},
        {"systeme", "Système", "Rapport mensuel disponible", "Le rapport du mois est prêt sur le site.",
         "/tableau-de-bord/rapports/mensuel/", false},
        {"paiement", "Paiement", "Impayés de plus de 60 jours", "Des familles ont plus de deux mois de retard.",
         "/impayes/", true},
        {"absence", "Absence", "Justificatif reçu", "Un justificatif d'absence attend d'être traité.",
         "/eleves/" + eleves.back().id + "/", true},
        {"systeme", "Système", "Sauvegarde effectuée", "La sauvegarde de la nuit s'est bien passée.", "", true},
        {"inscription", "Inscription", "Dossier complété", nom_premier + " : dossier complet.",
         "/eleves/" + premier.id + "/", true},
        {"paiement", "Paiement", "Reçu réimprimé", "Un reçu a été réimprimé.", "/paiements/" + un_paiement + "/",
         false},
        {"systeme", "Système", "Nouvelle année préparée", "L'année suivante peut être préparée.", "", true},
        {"absence", "Absence", "Retards répétés", nom_premier + " est arrivé(e) en retard trois fois.",
         "/eleves/" + premier.id + "/", false},
        {"systeme", "Système", "Bienvenue", "Votre espace de direction est prêt.", "", true},
    };
    const std::vector<Avis> compta = {
        {"paiement", "Paiement", "Caisse du jour", "La caisse du jour est à clôturer.", "/encaissements/", false},
        {"paiement", "Paiement", "Versement annulé", "Un versement a été annulé.", "/paiements/" + un_paiement + "/",
         true},
        {"systeme", "Système", "Bienvenue", "Votre espace de comptabilité est prêt.", "", true},
    };
    // Read once, so that the notices of both accounts are spaced from the same instant.
    const std::int64_t maintenant = s.temps.maintenant_us();
    for (const auto& [compte, avis] : {std::pair{o.identifiant, &demo}, std::pair{COMPTABLE, &compta}})
        for (std::size_t k = 0; k < avis->size(); ++k) {
            const Avis& v = (*avis)[k];
            // Each notice is nine hours older than the one before, in microseconds: the first is
            // dated now and the twelfth 99 hours ago. The cast comes first so that the product is
            // computed in 64 bits.
            Json ligne{{"id", a.uuid()},
                       {"compte", compte},
                       {"type_notif", v.type},
                       {"type_display", v.libelle},
                       {"titre", v.titre},
                       {"corps", v.corps},
                       {"lien", v.lien},
                       {"lu", v.lu},
                       {"created_at", temps::texte(maintenant - static_cast<std::int64_t>(k) * 9 * 3600 * 1000000LL)}};
            // Inserted without the Semoir, so no display field is completed and the row is not
            // kept for references; this is why type_display is supplied by hand above.
            s.lignes.inserer("notifications", ligne, s.temps.estampille());
        }
}

// The lessons of the last school days (today excepted) of the first two classes of each school,
// with the teacher's check-ins at the opening and the closing: some inside the school's
// presence radius, some outside, some with one check-in only, some with none. A draw of its
// own, so that every row drawn before keeps its values.
void Graine::seances_pointees() {
    Alea b(o.graine.value_or(20260101) + 4503);
    // Writes a coordinate with seven decimals, about a centimetre on the ground, and with a point
    // whatever the locale. A conversion that does not fit the buffer gives "0".
    const auto decimal7 = [](double x) {
        char tampon[32];
        const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 7);
        return ec == std::errc() ? std::string(tampon, fin) : std::string("0");
    };
    // About 111,195 metres, from the same Earth radius as the distance below, so that a point
    // placed at a given distance is measured back at nearly that distance.
    constexpr double METRES_PAR_DEGRE = 6371000.0 * 3.14159265358979323846 / 180.0;
    // Great-circle distance by the haversine formula, rounded to whole metres.
    const auto distance = [](double lat1, double lon1, double lat2, double lon2) {
        constexpr double rad = 3.14159265358979323846 / 180.0;
        const double s1 = std::sin((lat2 - lat1) * rad / 2.0), s2 = std::sin((lon2 - lon1) * rad / 2.0);
        const double h = s1 * s1 + std::cos(lat1 * rad) * std::cos(lat2 * rad) * s2 * s2;
        return static_cast<long long>(std::nearbyint(2.0 * 6371000.0 * std::asin(std::sqrt(h))));
    };
    for (int e = 0; e < 2; ++e) {
        Ecole& ec = ecoles[e];
        // The coordinates are kept as text in the school's row. A missing key counts as 0, but a
        // text that is not a number makes stod throw.
        const double lat0 = std::stod(ec.ligne.value("latitude", "0"));
        const double lon0 = std::stod(ec.ligne.value("longitude", "0"));
        const long long rayon = ec.ligne.value("rayon_presence_m", 100);
        // A position `metres` from the school, towards `cap` degrees from the north.
        const auto vers = [&](double metres, double cap) {
            const double c = cap * 3.14159265358979323846 / 180.0;
            // The cosine of the heading goes north and the sine east, on ground taken as flat,
            // which is enough for a few hundred metres. A degree of longitude shrinks with the
            // cosine of the latitude, hence the second division: 100 metres north are about 0.0009
            // degrees, and 100 metres east at latitude 60 would be twice as many.
            return std::pair{lat0 + metres * std::cos(c) / METRES_PAR_DEGRE,
                             lon0 + metres * std::sin(c) /
                                        (METRES_PAR_DEGRE * std::cos(lat0 * 3.14159265358979323846 / 180.0))};
        };
        const int T = static_cast<int>(ec.enseignants.size());
        std::string jour = aujourdhui;
        int rang = 0;
        for (int d = 0; d < 6; ++d) {
            // Steps back from the previous lesson day, not from today, so the six days are
            // distinct. From a Monday it gives Friday, then Thursday; fixed offsets from today
            // would give that Friday three times.
            jour = jour_ouvre(decaler(jour, -1));
            for (std::size_t c = 0; c < std::min<std::size_t>(2, ec.classes.size()); ++c, ++rang) {
                // The same formulas as in the timetable, with d in place of the slot. As d stays
                // below ten, the teacher and subject are always a pair already assigned to this
                // class.
                const int t = (static_cast<int>(c) + d) % T;
                const int m = (static_cast<int>(c) + d * 3) % static_cast<int>(matieres.size());
                // This local s hides the member s for the rest of the loop body.
                Json s{{"id", b.uuid()},
                       {"classe", ec.classes[c].id},
                       {"matiere", matieres[m]},
                       {"enseignant", ec.enseignants[t]},
                       {"date", jour},
                       {"heure_debut", "08:00"},
                       {"heure_fin", "10:00"},
                       {"duree_heures", "2.00"},
                       {"contenu_traite", "Leçon " + std::to_string(d + 1)},
                       {"travail_donne", d % 2 ? "Exercices 1 à 4" : ""},
                       {"annee_scolaire", ec.courante.id},
                       {"ecole", ec.id}};
                // 0: both inside; 1: opening inside, closing outside; 2: opening outside
                // alone; 3: no check-in at all.
                const int cas = rang % 4;
                // The status depends on the opening check-in alone: a closing made outside the
                // radius leaves the lesson "valide".
                std::string statut = "valide";
                if (cas != 3) {
                    // With a radius of 100 metres, an opening outside is 300 to 700 metres away
                    // and one inside 10 to 60. The radius must be at least 17 metres, or the upper
                    // bound of the inside draw would fall below 10.
                    const double loin =
                        cas == 2 ? rayon * 3.0 + b.entre(0, 400) : b.entre(10, static_cast<int>(rayon * 6 / 10));
                    const auto [la, lo] = vers(loin, b.entre(0, 359));
                    s["latitude_debut"] = decimal7(la);
                    s["longitude_debut"] = decimal7(lo);
                    // Measured from the computed position instead of copying the drawn distance,
                    // so that the row agrees with its own coordinates.
                    s["distance_ecole_m"] = distance(lat0, lon0, la, lo);
                    if (cas == 2) statut = "rejetee";
                } else {
                    statut = "saisie";
                    s["distance_ecole_m"] = nullptr;
                }
                // Only cases 0 and 1 have a closing; the other rows carry no closing keys at all.
                // With a radius of 100 metres, the closing is 5 to 80 metres away in case 0 and
                // 200 to 800 in case 1. Its distance is not stored.
                if (cas == 0 || cas == 1) {
                    const double loin =
                        cas == 1 ? rayon * 2.0 + b.entre(0, 600) : b.entre(5, static_cast<int>(rayon * 8 / 10));
                    const auto [la, lo] = vers(loin, b.entre(0, 359));
                    s["latitude_fin"] = decimal7(la);
                    s["longitude_fin"] = decimal7(lo);
                }
                s["statut"] = statut;
                sem.poser("seances", std::move(s));
            }
        }
    }
}

}  // namespace instance::graines::interne
