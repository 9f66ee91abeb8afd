/*
 * Creates a school of eight pupils in two classes, going from the most general row to the most
 * particular. Each write returns an id that later writes carry: the formula goes into the cycle,
 * the cycle into the level and the school, then the terms, classes, teacher, pupils and marks
 * follow. The dates come from the instance's clock, so the whole calendar moves with it. The
 * public function hands the builder to the once-per-instance helper, and the result gathers the
 * ids tests need.
 */
#include "ecole_senegal.h"

#include "fabrique_ecole.h"

namespace soutien {

namespace {

// Ids are held as QString and pass through here each time one goes into a request body.
Json j(const QString& t) { return json::utf8(t); }
// Returns a string by value, so a c_str() taken straight from the call is good only until the end
// of that full expression.
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// The order of the steps matters: the lambdas below capture `e` by reference and read its ids when
// called, so the school, year and level must be set before the first class is made.
EcoleSenegal fabriquer(const InstanceDemo& instance) {
    const FabriqueEcole f(instance, QStringLiteral("L'école du Sénégal"));
    EcoleSenegal e;
    // The first October to come by the instance's clock.
    const QDate aujourdhui = instance.horloge().toUTC().date();
    // The comparison includes 1 October itself, which keeps the year's first day strictly after
    // today: on 2026-09-30 y is 2026, on 2026-10-01 it is already 2027.
    const int y = aujourdhui.year() + (aujourdhui >= QDate(aujourdhui.year(), 10, 1) ? 1 : 0);
    e.debut = QDate(y, 10, 1);
    e.fin = QDate(y + 1, 7, 31);
    // The terms leave days that belong to none: 21 December to 2 January and 1 to 9 April. The
    // first opens on `debut` and the last closes on `fin`, so a change to either date must be made
    // here too.
    e.bornes = {{QDate(y, 10, 1), QDate(y, 12, 20)},
                {QDate(y + 1, 1, 3), QDate(y + 1, 3, 31)},
                {QDate(y + 1, 4, 10), QDate(y + 1, 7, 31)}};

    const QString formule = f.creer(QStringLiteral("formules-moyenne"), Json{{"nom", "Moyenne des Fromagers"},
                                                                             {"code", "fromagers"},
                                                                             {"ordre", 14},
                                                                             {"mode", "plat"},
                                                                             {"poids_controle_continu", 0},
                                                                             {"poids_epreuve", 0}});
    // The default scale of 20 is the one the evaluations below are marked on.
    e.cycle = f.creer(QStringLiteral("cycles"), Json{{"nom", "Élémentaire des Fromagers"},
                                                     {"code", "FRO"},
                                                     {"ordre", 40},
                                                     {"bareme_defaut", "20.00"},
                                                     {"formule_defaut", j(formule)},
                                                     {"enseignant_unique", false},
                                                     {"a_des_filieres", false},
                                                     {"eleves_ont_un_compte", false}});
    e.niveau =
        f.creer(QStringLiteral("niveaux"), Json{{"nom", "CE2 des Fromagers"}, {"ordre", 3}, {"cycle", j(e.cycle)}});
    // Kept in a named string because the call below takes a bare pointer to its characters; that
    // call also fills `e.ecole` and `e.annee`, empty until then.
    const std::string libelle = std::to_string(y) + "-" + std::to_string(y + 1);
    f.ecole(EcoleSenegal::NOM_ECOLE, EcoleSenegal::SIGLE, "Thiès", e.cycle, libelle.c_str(), iso(e.debut).c_str(),
            iso(e.fin).c_str(), e.ecole, e.annee, EcoleSenegal::PAYS);
    std::vector<std::array<std::string, 3>> textes;
    const char* noms[] = {"Premier trimestre", "Deuxième trimestre", "Troisième trimestre"};
    // The loop runs on the size of `e.bornes`, so `noms` must hold a name for each pair of dates
    // there.
    for (std::size_t k = 0; k < e.bornes.size(); ++k)
        textes.push_back({noms[k], iso(e.bornes[k].first), iso(e.bornes[k].second)});
    // This list only points into `textes`, so it is filled in a second loop, once `textes` has
    // stopped growing. Taking the pointers in the first loop would leave them dangling when a
    // push_back moved the strings.
    std::vector<std::array<const char*, 3>> bornes;
    for (const auto& t : textes) bornes.push_back({t[0].c_str(), t[1].c_str(), t[2].c_str()});
    e.trimestres = f.periodes(e.ecole, e.annee, "trimestre", bornes, 0);
    // The subjects are looked up by code, not made: they must already exist on the instance.
    e.mathematiques = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
    e.francais = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("FR"));

    // Only the name and the monthly fee vary; both classes ask the same registration fee of 10000.
    const auto classe = [&](const char* nom, int mensualite) {
        return f.creer(QStringLiteral("classes"), Json{{"nom", nom},
                                                       {"niveau", j(e.niveau)},
                                                       {"capacite", 40},
                                                       {"tarif_mensuel", mensualite},
                                                       {"frais_inscription", EcoleSenegal::FRAIS_INSCRIPTION},
                                                       {"annee_scolaire", j(e.annee)},
                                                       {"ecole", j(e.ecole)}});
    };
    e.classe_a = classe("CE2 Thiès", EcoleSenegal::MENSUALITE_A);
    e.classe_b = classe("CE2 Mbour", EcoleSenegal::MENSUALITE_B);
    f.enseignant(e.ecole, e.annee, "Ousmane", "Ndiaye", {e.classe_a, e.classe_b}, {e.mathematiques, e.francais});

    const auto eleve = [&](const QString& c, const char* prenom, const char* nom, const char* sexe) {
        return f.eleve(e.ecole, e.annee, c, prenom, nom, sexe, "2017-02-11", e.eleves);
    };
    // A braced list is evaluated from left to right, so the pupils are made in the order written
    // and `a[k]` matches the k-th mark given below.
    const std::vector<QString> a = {eleve(e.classe_a, "Awa", "Diop", "F"), eleve(e.classe_a, "Moussa", "Fall", "M"),
                                    eleve(e.classe_a, "Fatou", "Sow", "F"), eleve(e.classe_a, "Cheikh", "Ba", "M"),
                                    eleve(e.classe_a, "Aminata", "Gueye", "F")};
    const std::vector<QString> b = {eleve(e.classe_b, "Ibrahima", "Sarr", "M"),
                                    eleve(e.classe_b, "Khady", "Ndour", "F"), eleve(e.classe_b, "Modou", "Faye", "M")};
    // Asked for after the last pupil of both classes, so that all eight enrolments exist by then.
    e.inscriptions = f.inscriptions(e.annee);

    // Marks of the first term, one evaluation in each class, that rank every pupil.
    const std::string jour = iso(e.debut.addDays(20));
    // Pairs pupils and marks by index over the pupils' count, so `v` needs at least as many marks
    // as there are pupils.
    const auto notes = [](const std::vector<QString>& eleves, const std::vector<const char*>& v) {
        std::vector<NoteEssai> r;
        for (std::size_t k = 0; k < eleves.size(); ++k) r.push_back(NoteEssai{eleves[k], QString::fromLatin1(v[k])});
        return r;
    };
    // Dated 21 October, twenty days into the first term. The marks 15, 9, 12, 17 and 6 put Cheikh
    // first, then Awa, Fatou, Moussa and Aminata.
    f.evaluation(e.classe_a, e.mathematiques, e.trimestres.front(), "Devoir de calcul", "devoir", jour.c_str(), "20",
                 "1", notes(a, {"15", "9", "12", "17", "6"}));
    f.evaluation(e.classe_b, e.mathematiques, e.trimestres.front(), "Devoir de calcul", "devoir", jour.c_str(), "20",
                 "1", notes(b, {"13", "16", "8"}));
    return e;
}

}  // namespace

// The builder posts fixed names and codes, so it must not run again for each test that asks for
// the school.
const EcoleSenegal& creer_ecole_senegal(const InstanceDemo& instance) {
    return une_fois_par_instance<EcoleSenegal>(instance, fabriquer);
}

}  // namespace soutien
