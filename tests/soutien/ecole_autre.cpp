#include "ecole_autre.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <mutex>
#include <optional>

namespace soutien {

namespace {

// A mark of a line: a value, or the pupil absent; no line at all when he has no mark.
struct Note {
    QString eleve;
    std::optional<QString> valeur;  // none: absent
};

class Fabrique {
public:
    explicit Fabrique(const InstanceDemo& instance) : instance_(instance), jeton_(instance.jeton()) {}

    // A write that must succeed: its answer's body.
    Json ecrire(const QString& methode, const QString& chemin, const Json& corps) const {
        const InstanceDemo::Reponse r = instance_.appeler(methode, chemin, corps, jeton_);
        if (r.statut != 200 && r.statut != 201)
            throw Erreur(QStringLiteral("L'école de l'essai : %1 %2 refusé (%3) : %4")
                             .arg(methode, chemin)
                             .arg(r.statut)
                             .arg(QString::fromUtf8(r.corps)));
        return r.json;
    }
    QString creer(const QString& ressource, const Json& corps) const {
        return valeurs::texte_de(
            ecrire(QStringLiteral("POST"), QStringLiteral("/ressources/%1/").arg(ressource), corps), "id");
    }
    // The id of the row of `ressource` whose `cle` is `valeur` (the first 1,000 rows).
    QString trouver(const QString& ressource, const char* cle, const QString& valeur) const {
        for (const Json& l : instance_.lignes(ressource))
            if (valeurs::texte_de(l, cle) == valeur) return valeurs::texte_de(l, "id");
        throw Erreur(QStringLiteral("L'école de l'essai : aucune ligne de %1 où %2 vaut %3.")
                         .arg(ressource, QString::fromLatin1(cle), valeur));
    }

    QString eleve(EcoleAutre& e, const QString& classe, const char* prenom, const char* nom, const char* sexe) const {
        const Json l = ecrire(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                              Json{{"prenom", prenom},
                                   {"nom", nom},
                                   {"sexe", sexe},
                                   {"date_naissance", "2014-05-12"},
                                   {"classe", json::utf8(classe)},
                                   {"annee_scolaire", json::utf8(e.annee)},
                                   {"ecole", json::utf8(e.ecole)}});
        const QString id = valeurs::texte_de(l, "id");
        e.eleves[classe].push_back(id);
        return id;
    }

    // An evaluation of the marked term with its marks (through the grid of marks).
    QString evaluation(EcoleAutre& e, const QString& classe, const QString& matiere, const char* titre,
                       const char* type, const char* date, const char* bareme, const char* coefficient,
                       const std::vector<Note>& notes) const {
        const Json ev = ecrire(QStringLiteral("POST"), QStringLiteral("/evaluations/"),
                               Json{{"classe", json::utf8(classe)},
                                    {"matiere", json::utf8(matiere)},
                                    {"periode", json::utf8(e.periode)},
                                    {"titre", titre},
                                    {"type_eval", type},
                                    {"date", date},
                                    {"bareme", bareme},
                                    {"coefficient", coefficient}});
        const QString id = valeurs::texte_de(ev, "id");
        Json lignes = Json::array();
        for (const Note& n : notes)
            lignes.push_back(Json{{"eleve", json::utf8(n.eleve)},
                                  {"valeur", n.valeur ? Json(json::utf8(*n.valeur)) : Json()},
                                  {"absent", !n.valeur.has_value()}});
        ecrire(QStringLiteral("POST"), QStringLiteral("/evaluations/%1/notes/").arg(id), Json{{"notes", lignes}});
        e.evaluations[classe].push_back(id);
        return id;
    }

private:
    const InstanceDemo& instance_;
    QString jeton_;
};

Json j(const QString& t) { return json::utf8(t); }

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
    e.formule_simple = f.creer(QStringLiteral("formules-moyenne"), Json{{"nom", "Moyenne de toutes les notes"},
                                                                        {"code", "toutes"},
                                                                        {"ordre", 11},
                                                                        {"mode", "plat"},
                                                                        {"poids_controle_continu", 0},
                                                                        {"poids_epreuve", 0}});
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
    e.ecole = f.creer(QStringLiteral("ecoles"), Json{{"nom", EcoleAutre::NOM_ECOLE},
                                                     {"sigle", EcoleAutre::SIGLE},
                                                     {"ville", "Bamako"},
                                                     {"pays", "Mali"},
                                                     {"cycles", Json::array({j(e.cycle)})},
                                                     {"annee_libelle", EcoleAutre::ANNEE},
                                                     {"annee_date_debut", EcoleAutre::DEBUT},
                                                     {"annee_date_fin", EcoleAutre::FIN}});
    for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::texte_de(a, "ecole") == e.ecole) e.annee = valeurs::texte_de(a, "id");
    if (e.annee.isEmpty()) throw Erreur(QStringLiteral("L'école de l'essai n'a pas d'année."));
    const char* const trimestres[][3] = {{"Trimestre 1", "2026-01-05", "2026-03-27"},
                                         {"Trimestre 2", "2026-04-13", "2026-06-26"},
                                         {"Trimestre 3", "2026-09-01", "2026-12-31"}};
    for (int t = 0; t < 3; ++t)
        e.periodes.push_back(f.creer(QStringLiteral("periodes"), Json{{"annee_scolaire", j(e.annee)},
                                                                      {"nom", trimestres[t][0]},
                                                                      {"type_periode", "trimestre"},
                                                                      {"ordre", t + 1},
                                                                      {"date_debut", trimestres[t][1]},
                                                                      {"date_fin", trimestres[t][2]},
                                                                      {"est_active", t == 2},
                                                                      {"ecole", j(e.ecole)}}));
    e.periode = e.periodes.back();

    // The subjects of the demo, and the levels' coefficients.
    e.mathematiques = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
    e.francais = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("FR"));
    e.eps = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("EPS"));
    e.niveau_coefficients =
        f.creer(QStringLiteral("niveaux"), Json{{"nom", "Rôniers première"}, {"ordre", 40}, {"cycle", j(e.cycle)}});
    e.niveau_filieres =
        f.creer(QStringLiteral("niveaux"), Json{{"nom", "Rôniers seconde"}, {"ordre", 41}, {"cycle", j(e.cycle)}});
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
    coefficient(e.niveau_coefficients, e.eps, {}, "0.00");
    // The stream's row weighs, else the row without stream; another stream's row does not; an
    // empty coefficient weighs 1.
    coefficient(e.niveau_filieres, e.mathematiques, {}, "5.00");
    coefficient(e.niveau_filieres, e.mathematiques, e.filiere, "2.00");
    coefficient(e.niveau_filieres, e.francais, {}, "3.00");
    coefficient(e.niveau_filieres, e.francais, e.autre_filiere, "1.00");
    coefficient(e.niveau_filieres, e.eps, {}, Json());

    // The classes: on 100 without a scale nor a formula (the cycle's apply), on 20 with a stream,
    // the fees' class.
    e.classe_100 = f.creer(QStringLiteral("classes"), Json{{"nom", "Première R"},
                                                           {"niveau", j(e.niveau_coefficients)},
                                                           {"capacite", 40},
                                                           {"annee_scolaire", j(e.annee)},
                                                           {"ecole", j(e.ecole)}});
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
    e.enseignant = f.creer(QStringLiteral("enseignants"), Json{{"prenom", "Bakary"},
                                                               {"nom", "Samaké"},
                                                               {"type_contrat", "horaire"},
                                                               {"taux_horaire", 2500},
                                                               {"ecole", j(e.ecole)}});
    for (const QString& classe : {e.classe_100, e.classe_20})
        for (const QString& matiere : {e.mathematiques, e.francais, e.eps})
            f.creer(QStringLiteral("affectations-enseignant"), Json{{"enseignant", j(e.enseignant)},
                                                                    {"classe", j(classe)},
                                                                    {"matiere", j(matiere)},
                                                                    {"est_principal", matiere == e.mathematiques},
                                                                    {"annee_scolaire", j(e.annee)}});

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
    for (const Json& i : instance.lignes(QStringLiteral("inscriptions")))
        if (valeurs::texte_de(i, "annee_scolaire") == e.annee)
            e.inscriptions[valeurs::texte_de(i, "eleve")] = valeurs::texte_de(i, "id");
    e.sans_francais = p1;
    e.egal_1 = p2;
    e.egal_2 = p3;
    e.absent = p4;
    e.demi = q1;
    e.egal_20_1 = q2;
    e.egal_20_2 = q3;

    // The marks of the class on 100: Mathematics' exam weighs 2; a French test on 50; no French
    // for the first pupil; the fourth absent from the Mathematics exam.
    const auto v = [](const QString& eleve, const char* valeur) { return Note{eleve, QString::fromLatin1(valeur)}; };
    const auto absent = [](const QString& eleve) { return Note{eleve, std::nullopt}; };
    f.evaluation(e, c100, e.mathematiques, "Devoir de mathématiques", "devoir", "2026-10-05", "100", "1",
                 {v(p1, "56"), v(p2, "80"), v(p3, "70"), v(p4, "64"), v(p5, "90"), v(p6, "60")});
    f.evaluation(e, c100, e.mathematiques, "Composition de mathématiques", "composition", "2026-12-07", "100", "2",
                 {v(p1, "51"), v(p2, "70"), v(p3, "70"), absent(p4), v(p5, "85"), v(p6, "62")});
    f.evaluation(e, c100, e.francais, "Dictée", "devoir", "2026-10-12", "50", "1",
                 {v(p2, "30"), v(p3, "35"), v(p4, "20"), v(p5, "45"), v(p6, "25")});
    f.evaluation(e, c100, e.francais, "Composition de français", "composition", "2026-12-08", "100", "1",
                 {v(p2, "65"), v(p3, "75"), v(p4, "50"), v(p5, "80"), v(p6, "58")});
    f.evaluation(e, c100, e.eps, "Course", "devoir", "2026-10-20", "100", "1",
                 {v(p1, "95"), v(p2, "40"), v(p3, "10"), v(p4, "88"), v(p5, "70"), v(p6, "99")});

    // The class on 20: a Mathematics test on 40; the fourth pupil absent in French.
    f.evaluation(e, c20, e.mathematiques, "Interrogation sur 40", "interrogation", "2026-10-06", "40", "1",
                 {v(q1, "25"), v(q2, "30"), v(q3, "28"), v(q4, "20"), v(q5, "36")});
    f.evaluation(e, c20, e.mathematiques, "Devoir de mathématiques", "devoir", "2026-11-10", "20", "2",
                 {v(q1, "12.50"), v(q2, "12"), v(q3, "14"), v(q4, "9"), v(q5, "16")});
    f.evaluation(e, c20, e.francais, "Rédaction", "devoir", "2026-11-12", "20", "1",
                 {v(q1, "13"), v(q2, "11"), v(q3, "10"), absent(q4), v(q5, "6.25")});
    f.evaluation(e, c20, e.eps, "Saut en longueur", "devoir", "2026-11-20", "20", "1",
                 {v(q1, "8.75"), v(q2, "14"), v(q3, "15"), v(q4, "12"), v(q5, "13")});
    return e;
}

}  // namespace

const EcoleAutre& creer_ecole_autre(const InstanceDemo& instance) {
    static std::mutex verrou;
    static std::map<QString, EcoleAutre> faites;  // by the instance's base and port
    const std::lock_guard<std::mutex> garde(verrou);
    const QString cle = instance.base() + QLatin1Char('|') + QString::number(instance.port());
    const auto it = faites.find(cle);
    if (it != faites.end()) return it->second;
    return faites.emplace(cle, fabriquer(instance)).first->second;
}

}  // namespace soutien
