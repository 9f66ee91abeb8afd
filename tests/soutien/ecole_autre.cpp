/*
 * Makes the whole school by posting rows one after another, each id returned going into the rows
 * that follow. The order matters: formulas come before the cycle that names one, the cycle before
 * its streams, levels and school, and the active term before any evaluation. `fabriquer` fills one
 * `EcoleAutre`, and the `Fabrique` wrappers read the school, year and term from it while adding
 * pupils and evaluations to its maps. The marks are chosen so that a wrong weighting, stream or
 * scale changes an average or breaks a tie.
 */
#include "ecole_autre.h"

#include "fabrique_ecole.h"

namespace soutien {

namespace {

// The fixture's writes, and the ids they give kept in `e`.
class Fabrique : public FabriqueEcole {
public:
    // The text names this school to the base class, beside the instance it writes to.
    explicit Fabrique(const InstanceDemo& instance) : FabriqueEcole(instance, QStringLiteral("L'école de l'essai")) {}

    // Reads `e.ecole` and `e.annee`, so both must be set before the first pupil. All pupils share
    // one birth date, and `e.eleves` is handed over for the base to fill.
    QString eleve(EcoleAutre& e, const QString& classe, const char* prenom, const char* nom, const char* sexe) const {
        return FabriqueEcole::eleve(e.ecole, e.annee, classe, prenom, nom, sexe, "2014-05-12", e.eleves);
    }

    // An evaluation of the marked term with its marks (through the grid of marks).
    QString evaluation(EcoleAutre& e, const QString& classe, const QString& matiere, const char* titre,
                       const char* type, const char* date, const char* bareme, const char* coefficient,
                       const std::vector<NoteEssai>& notes) const {
        // The qualified name is required: this method hides the base's `evaluation`. The term is
        // always `e.periode`, so an evaluation posted before it is set would carry an empty term.
        const QString id =
            FabriqueEcole::evaluation(classe, matiere, e.periode, titre, type, date, bareme, coefficient, notes);
        // The first evaluation of a class creates its entry. A class with no evaluation, such as
        // the fees' class, has no key here, so look it up with `find` or `count` rather than `at`.
        e.evaluations[classe].push_back(id);
        return id;
    }
};

Json j(const QString& t) { return json::utf8(t); }

// Returns the filled school by value. The steps can't be reordered freely, since an id used before
// its row is made is just an empty string.
EcoleAutre fabriquer(const InstanceDemo& instance) {
    const Fabrique f(instance);
    EcoleAutre e;

    // The formulas, the cycle marked on 100 and its streams.
    e.formule_2575 = f.creer(QStringLiteral("formules-moyenne"),
                             Json{{"nom", "Contrôle continu 25 %, épreuve 75 %"},
                                  {"code", "cc25-ep75"},
                                  {"ordre", 10},
                                  {"mode", "blocs"},
                                  {"poids_controle_continu", EcoleAutre::POIDS_CC},
                                  {"poids_epreuve", EcoleAutre::POIDS_EPREUVE},
                                  {"description", "Les devoirs pour un quart, les compositions pour trois quarts."}});
    // In `plat` mode both block weights are sent as 0. Only the class on 20 names this formula.
    e.formule_simple = f.creer(QStringLiteral("formules-moyenne"), Json{{"nom", "Moyenne de toutes les notes"},
                                                                        {"code", "toutes"},
                                                                        {"ordre", 11},
                                                                        {"mode", "plat"},
                                                                        {"poids_controle_continu", 0},
                                                                        {"poids_epreuve", 0}});
    // The cycle carries the scale of 100 and the 25/75 formula, which the class on 100 relies on
    // by sending neither.
    e.cycle = f.creer(QStringLiteral("cycles"), Json{{"nom", "Cycle des Rôniers"},
                                                     {"code", "RON"},
                                                     {"ordre", 20},
                                                     {"bareme_defaut", "100.00"},
                                                     {"formule_defaut", j(e.formule_2575)},
                                                     {"enseignant_unique", false},
                                                     {"a_des_filieres", true},
                                                     {"eleves_ont_un_compte", false}});
    e.filiere = f.creer(QStringLiteral("filieres"),
                        Json{{"nom", "Sciences des Rôniers"}, {"code", "RSC"}, {"cycle", j(e.cycle)}});
    e.autre_filiere = f.creer(QStringLiteral("filieres"),
                              Json{{"nom", "Lettres des Rôniers"}, {"code", "RLE"}, {"cycle", j(e.cycle)}});

    // The school and its year, January to December.
    f.ecole(EcoleAutre::NOM_ECOLE, EcoleAutre::SIGLE, "Bamako", e.cycle, EcoleAutre::ANNEE, EcoleAutre::DEBUT,
            EcoleAutre::FIN, e.ecole, e.annee);
    // The terms leave gaps between them, from 28 March to 12 April and from 27 June to 31 August.
    e.periodes = f.periodes(e.ecole, e.annee, "trimestre",
                            {{"Trimestre 1", "2026-01-05", "2026-03-27"},
                             {"Trimestre 2", "2026-04-13", "2026-06-26"},
                             {"Trimestre 3", "2026-09-01", "2026-12-31"}},
                            2);
    // The marks below are dated from 5 October to 8 December, inside this last term. A new
    // evaluation should stay between 1 September and 31 December.
    e.periode = e.periodes.back();

    // The subjects of the demo, and the levels' coefficients.
    e.mathematiques = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
    // The subjects are looked up by code and not created, so the demo must already hold MATH, FR
    // and EPS.
    e.francais = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("FR"));
    e.eps = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("EPS"));
    e.niveau_coefficients =
        f.creer(QStringLiteral("niveaux"), Json{{"nom", "Rôniers première"}, {"ordre", 40}, {"cycle", j(e.cycle)}});
    e.niveau_filieres =
        f.creer(QStringLiteral("niveaux"), Json{{"nom", "Rôniers seconde"}, {"ordre", 41}, {"cycle", j(e.cycle)}});
    // An empty `filiere` is sent as null, which makes the row without stream. `valeur` is a `Json`
    // and not a string so that a null coefficient can be sent too.
    const auto coefficient = [&](const QString& niveau, const QString& matiere, const QString& filiere,
                                 const Json& valeur) {
        f.creer(QStringLiteral("matieres-niveau"), Json{{"matiere", j(matiere)},
                                                        {"niveau", j(niveau)},
                                                        {"filiere", filiere.isEmpty() ? Json() : j(filiere)},
                                                        {"coefficient", valeur},
                                                        {"heures_hebdo", "2.00"}});
    };
    coefficient(e.niveau_coefficients, e.mathematiques, {}, "4.00");
    coefficient(e.niveau_coefficients, e.francais, {}, "1.00");
    // With a coefficient of 0, the sports marks must not move an average, however far apart they
    // are: 40 and 10 for the two tied pupils.
    coefficient(e.niveau_coefficients, e.eps, {}, "0.00");
    // The stream's row weighs, else the row without stream; another stream's row does not; an
    // empty coefficient weighs 1.
    coefficient(e.niveau_filieres, e.mathematiques, {}, "5.00");
    // The class's own stream has this row, so Mathematics weighs 2 there and not 5.
    coefficient(e.niveau_filieres, e.mathematiques, e.filiere, "2.00");
    coefficient(e.niveau_filieres, e.francais, {}, "3.00");
    // This row belongs to the other stream, so French keeps the 3 of the row without stream.
    coefficient(e.niveau_filieres, e.francais, e.autre_filiere, "1.00");
    coefficient(e.niveau_filieres, e.eps, {}, Json());

    // The classes: on 100 without a scale nor a formula (the cycle's apply), on 20 with a stream,
    // the fees' class.
    e.classe_100 = f.creer(QStringLiteral("classes"), Json{{"nom", "Première R"},
                                                           {"niveau", j(e.niveau_coefficients)},
                                                           {"capacite", 40},
                                                           {"annee_scolaire", j(e.annee)},
                                                           {"ecole", j(e.ecole)}});
    // The class names its own scale and formula, which differ from the cycle's 100 and 25/75.
    e.classe_20 = f.creer(QStringLiteral("classes"), Json{{"nom", "Seconde R Sciences"},
                                                          {"niveau", j(e.niveau_filieres)},
                                                          {"filiere", j(e.filiere)},
                                                          {"note_sur", "20.00"},
                                                          {"formule_moyenne", j(e.formule_simple)},
                                                          {"capacite", 40},
                                                          {"annee_scolaire", j(e.annee)},
                                                          {"ecole", j(e.ecole)}});
    e.classe_frais = f.creer(QStringLiteral("classes"), Json{{"nom", "Première R bis"},
                                                             {"niveau", j(e.niveau_coefficients)},
                                                             {"capacite", 30},
                                                             {"tarif_mensuel", EcoleAutre::MENSUALITE},
                                                             {"frais_inscription", EcoleAutre::FRAIS_INSCRIPTION},
                                                             {"annee_scolaire", j(e.annee)},
                                                             {"ecole", j(e.ecole)}});

    // A teacher of every subject of the two marked classes.
    e.enseignant = f.enseignant(e.ecole, e.annee, "Bakary", "Samaké", {e.classe_100, e.classe_20},
                                {e.mathematiques, e.francais, e.eps});

    // The pupils, enrolled with their class.
    const QString& c100 = e.classe_100;
    const QString p1 = f.eleve(e, c100, "Issa", "Traoré", "M");
    const QString p2 = f.eleve(e, c100, "Awa", "Sidibé", "F");
    const QString p3 = f.eleve(e, c100, "Sékou", "Camara", "M");
    const QString p4 = f.eleve(e, c100, "Mariam", "Touré", "F");
    const QString p5 = f.eleve(e, c100, "Oumar", "Dembélé", "M");
    const QString p6 = f.eleve(e, c100, "Rokia", "Maïga", "F");
    const QString& c20 = e.classe_20;
    const QString q1 = f.eleve(e, c20, "Aminata", "Diallo", "F");
    const QString q2 = f.eleve(e, c20, "Boubacar", "Sangaré", "M");
    const QString q3 = f.eleve(e, c20, "Fatoumata", "Coulibaly", "F");
    const QString q4 = f.eleve(e, c20, "Moussa", "Keïta", "M");
    const QString q5 = f.eleve(e, c20, "Kadiatou", "Bah", "F");
    f.eleve(e, e.classe_frais, "Ibrahim", "Koné", "M");
    f.eleve(e, e.classe_frais, "Salimata", "Diarra", "F");
    f.eleve(e, e.classe_frais, "Adama", "Cissé", "M");
    // Read once after the last pupil is created; a pupil added below this line would be missing
    // from the map.
    e.inscriptions = f.inscriptions(e.annee);
    e.sans_francais = p1;
    // Tied at 70.75: Mathematics 80 and 70 give 72.5, French 60 and 65 give 63.75, and (4 × 72.5 +
    // 63.75) / 5 = 70.75. The other pupil has 70 and 73.75, hence (280 + 73.75) / 5 = 70.75. A
    // plain mean of the marks would separate them.
    e.egal_1 = p2;
    e.egal_2 = p3;
    e.absent = p4;
    // His lines are 12.5, 13 and 8.75 with weights 2, 3 and 1: (25 + 39 + 8.75) / 6 = 12.125,
    // which falls exactly on a half when rounded to two decimals.
    e.demi = q1;
    // Tied at 73 / 6: lines of 13, 11 and 14 give 26 + 33 + 14, and lines of 14, 10 and 15 give 28
    // + 30 + 15. Weighing Mathematics 5 instead of 2 would break the tie.
    e.egal_20_1 = q2;
    e.egal_20_2 = q3;

    // The marks of the class on 100: Mathematics' exam weighs 2; a French test on 50; no French
    // for the first pupil; the fourth absent from the Mathematics exam.
    const auto v = [](const QString& eleve, const char* valeur) {
        return NoteEssai{eleve, QString::fromLatin1(valeur)};
    };
    // An absence is a note without a value, which differs from a mark of 0 and from leaving the
    // pupil out of the list.
    const auto absent = [](const QString& eleve) { return NoteEssai{eleve, std::nullopt}; };
    f.evaluation(e, c100, e.mathematiques, "Devoir de mathématiques", "devoir", "2026-10-05", "100", "1",
                 {v(p1, "56"), v(p2, "80"), v(p3, "70"), v(p4, "64"), v(p5, "90"), v(p6, "60")});
    f.evaluation(e, c100, e.mathematiques, "Composition de mathématiques", "composition", "2026-12-07", "100", "2",
                 {v(p1, "51"), v(p2, "70"), v(p3, "70"), absent(p4), v(p5, "85"), v(p6, "62")});
    // On 50, so 30 counts as 60 on 100. The first pupil is left out here and in the French exam,
    // not marked absent.
    f.evaluation(e, c100, e.francais, "Dictée", "devoir", "2026-10-12", "50", "1",
                 {v(p2, "30"), v(p3, "35"), v(p4, "20"), v(p5, "45"), v(p6, "25")});
    f.evaluation(e, c100, e.francais, "Composition de français", "composition", "2026-12-08", "100", "1",
                 {v(p2, "65"), v(p3, "75"), v(p4, "50"), v(p5, "80"), v(p6, "58")});
    f.evaluation(e, c100, e.eps, "Course", "devoir", "2026-10-20", "100", "1",
                 {v(p1, "95"), v(p2, "40"), v(p3, "10"), v(p4, "88"), v(p5, "70"), v(p6, "99")});

    // The class on 20: a Mathematics test on 40; the fourth pupil absent in French.
    f.evaluation(e, c20, e.mathematiques, "Interrogation sur 40", "interrogation", "2026-10-06", "40", "1",
                 {v(q1, "25"), v(q2, "30"), v(q3, "28"), v(q4, "20"), v(q5, "36")});
    // Coefficient 2 against 1 for the test on 40: marks of 30/40 and 12/20 give (15 + 2 × 12) / 3
    // = 13.
    f.evaluation(e, c20, e.mathematiques, "Devoir de mathématiques", "devoir", "2026-11-10", "20", "2",
                 {v(q1, "12.50"), v(q2, "12"), v(q3, "14"), v(q4, "9"), v(q5, "16")});
    f.evaluation(e, c20, e.francais, "Rédaction", "devoir", "2026-11-12", "20", "1",
                 {v(q1, "13"), v(q2, "11"), v(q3, "10"), absent(q4), v(q5, "6.25")});
    f.evaluation(e, c20, e.eps, "Saut en longueur", "devoir", "2026-11-20", "20", "1",
                 {v(q1, "8.75"), v(q2, "14"), v(q3, "15"), v(q4, "12"), v(q5, "13")});
    return e;
}

}  // namespace

// Callers share one kept school per instance, so a test that changes its rows changes them for the
// others.
const EcoleAutre& creer_ecole_autre(const InstanceDemo& instance) {
    return une_fois_par_instance<EcoleAutre>(instance, fabriquer);
}

}  // namespace soutien
