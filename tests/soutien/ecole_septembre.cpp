/*
 * Builds a school marked on 40, with streams in its upper levels, by a chain of writes where each
 * takes ids returned by earlier ones. A small class derived from the shared factory fixes what
 * this school repeats, such as the birth date, the scale and the first semester, and passes the
 * rest to the base. The builder makes the cycle with its streams and levels first, then the
 * school, its semesters, classes, teacher and pupils, and the marks last. The outcome is handed
 * out once per instance, through the function at the end.
 */
#include "ecole_septembre.h"

#include "fabrique_ecole.h"

namespace soutien {

namespace {

Json j(const QString& t) { return json::utf8(t); }

// The fixture's writes, and the ids they give kept in `e`.
class Fabrique : public FabriqueEcole {
public:
    // The text goes to the base class as its label; this class adds no state of its own, so its
    // methods can be const and write what they learn into the `e` they are given.
    explicit Fabrique(const InstanceDemo& instance) : FabriqueEcole(instance, QStringLiteral("L'école de septembre")) {}

    // Reads the year and school from `e`, so it can be called only after the school has been made.
    QString classe(const EcoleSeptembre& e, const char* nom, const QString& niveau, const QString& filiere) const {
        Json corps{{"nom", nom},
                   {"niveau", j(niveau)},
                   {"capacite", 35},
                   {"annee_scolaire", j(e.annee)},
                   {"ecole", j(e.ecole)}};
        // For a class without a stream the key is left out of the body altogether, rather than
        // sent with an empty id.
        if (!filiere.isEmpty()) corps["filiere"] = j(filiere);
        return creer(QStringLiteral("classes"), corps);
    }
    // Takes `e` by non-const reference because the base method receives `e.eleves` to record the
    // pupil under his class. The base name is qualified since this method hides it.
    QString eleve(EcoleSeptembre& e, const QString& classe, const char* prenom, const char* nom,
                  const char* sexe) const {
        return FabriqueEcole::eleve(e.ecole, e.annee, classe, prenom, nom, sexe, "2012-03-09", e.eleves);
    }
    // An evaluation of the first semester and its marks, one per pupil in the order given.
    void evaluation(const EcoleSeptembre& e, const QString& classe, const QString& matiere, const char* titre,
                    const char* type, const char* date, const std::vector<QString>& eleves,
                    const std::vector<const char*>& valeurs_) const {
        // Stops at the shorter of the two lists, so a pupil beyond the last mark gets no mark and
        // a mark beyond the last pupil is dropped.
        std::vector<NoteEssai> notes;
        for (std::size_t k = 0; k < eleves.size() && k < valeurs_.size(); ++k)
            notes.push_back(NoteEssai{eleves[k], QString::fromLatin1(valeurs_[k])});
        // The scale of 40 is the cycle's default written again as text: the two must change
        // together. The semesters must exist already, as front() on an empty list is undefined.
        FabriqueEcole::evaluation(classe, matiere, e.semestres.front(), titre, type, date, "40", "1", notes);
    }
};

// Later steps read ids that earlier ones put in `e`, so moving a step up would send empty ids.
EcoleSeptembre fabriquer(const InstanceDemo& instance) {
    const Fabrique f(instance);
    EcoleSeptembre e;
    e.formule = f.creer(QStringLiteral("formules-moyenne"), Json{{"nom", "Moyenne des Baobabs"},
                                                                 {"code", "baobabs"},
                                                                 {"ordre", 12},
                                                                 {"mode", "plat"},
                                                                 {"poids_controle_continu", 0},
                                                                 {"poids_epreuve", 0}});
    // Carries the formula's id, hence made after it; `a_des_filieres` is true because two streams
    // are attached to this cycle just below.
    e.cycle = f.creer(QStringLiteral("cycles"), Json{{"nom", "Cycle des Baobabs"},
                                                     {"code", "BAO"},
                                                     {"ordre", 30},
                                                     {"bareme_defaut", "40.00"},
                                                     {"formule_defaut", j(e.formule)},
                                                     {"enseignant_unique", false},
                                                     {"a_des_filieres", true},
                                                     {"eleves_ont_un_compte", false}});
    e.sciences = f.creer(QStringLiteral("filieres"),
                         Json{{"nom", "Sciences des Baobabs"}, {"code", "BSC"}, {"cycle", j(e.cycle)}});
    e.lettres = f.creer(QStringLiteral("filieres"),
                        Json{{"nom", "Lettres des Baobabs"}, {"code", "BLE"}, {"cycle", j(e.cycle)}});
    // Orders that follow those of other cycles' levels: the next order is not the next level.
    e.niveau_1 = f.creer(QStringLiteral("niveaux"), Json{{"nom", "Baobab un"}, {"ordre", 5}, {"cycle", j(e.cycle)}});
    // With orders 5, 7 and 9, a search for the level after the first by 5 + 1 finds none in this
    // cycle; it has to take the next higher order within the cycle.
    e.niveau_2 = f.creer(QStringLiteral("niveaux"), Json{{"nom", "Baobab deux"}, {"ordre", 7}, {"cycle", j(e.cycle)}});
    e.niveau_3 = f.creer(QStringLiteral("niveaux"), Json{{"nom", "Baobab trois"}, {"ordre", 9}, {"cycle", j(e.cycle)}});

    f.ecole(EcoleSeptembre::NOM_ECOLE, EcoleSeptembre::SIGLE, "Ségou", e.cycle, EcoleSeptembre::ANNEE,
            EcoleSeptembre::DEBUT, EcoleSeptembre::FIN, e.ecole, e.annee);
    // The semesters adjoin, 31 January then 1 February, and together cover the whole year. Their
    // outer dates repeat DEBUT and FIN by hand.
    e.semestres =
        f.periodes(e.ecole, e.annee, "semestre",
                   {{"Semestre 1", "2026-09-01", "2027-01-31"}, {"Semestre 2", "2027-02-01", "2027-07-31"}}, 0);
    e.mathematiques = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
    e.francais = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("FR"));

    // The empty braces make an empty QString, which means no stream.
    e.classe_1a = f.classe(e, "Baobab 1 A", e.niveau_1, {});
    e.classe_1b = f.classe(e, "Baobab 1 B", e.niveau_1, {});
    e.classe_2s = f.classe(e, "Baobab 2 Sciences", e.niveau_2, e.sciences);
    e.classe_2l = f.classe(e, "Baobab 2 Lettres", e.niveau_2, e.lettres);
    // The third level has a sciences class only: pupils of the second level's letters class find
    // no class of their stream above them.
    e.classe_3s = f.classe(e, "Baobab 3 Sciences", e.niveau_3, e.sciences);

    // A teacher of both subjects in every class.
    f.enseignant(e.ecole, e.annee, "Siaka", "Dembélé",
                 {e.classe_1a, e.classe_1b, e.classe_2s, e.classe_2l, e.classe_3s}, {e.mathematiques, e.francais});

    // Made in the order written, as a braced list is evaluated from left to right; the marks below
    // rely on that order.
    const std::vector<QString> a = {
        f.eleve(e, e.classe_1a, "Seydou", "Konaté", "M"), f.eleve(e, e.classe_1a, "Nana", "Coulibaly", "F"),
        f.eleve(e, e.classe_1a, "Lassana", "Doumbia", "M"), f.eleve(e, e.classe_1a, "Hawa", "Sanogo", "F")};
    // Made apart and left out of `a`, so neither evaluation of this class gives him a mark, though
    // he is enrolled like the others.
    e.sans_note = f.eleve(e, e.classe_1a, "Karim", "Bagayoko", "M");
    const std::vector<QString> b = {f.eleve(e, e.classe_1b, "Djénéba", "Fofana", "F"),
                                    f.eleve(e, e.classe_1b, "Modibo", "Kanté", "M"),
                                    f.eleve(e, e.classe_1b, "Assitan", "Diakité", "F")};
    const std::vector<QString> s2 = {f.eleve(e, e.classe_2s, "Bakary", "Togola", "M"),
                                     f.eleve(e, e.classe_2s, "Oumou", "Sylla", "F"),
                                     f.eleve(e, e.classe_2s, "Drissa", "Goïta", "M")};
    const std::vector<QString> l2 = {f.eleve(e, e.classe_2l, "Fanta", "Camara", "F"),
                                     f.eleve(e, e.classe_2l, "Yacouba", "Diarra", "M"),
                                     f.eleve(e, e.classe_2l, "Mariam", "Ballo", "F")};
    const std::vector<QString> s3 = {f.eleve(e, e.classe_3s, "Adama", "Keïta", "M"),
                                     f.eleve(e, e.classe_3s, "Aïssata", "Touré", "F")};
    // Asked for once the last pupil is made, so that no enrolment is missed.
    e.inscriptions = f.inscriptions(e.annee);

    // On 40, marks that rank every class without a tie; in each class of a level with streams a
    // pupil whose average is under half the scale (he repeats).
    f.evaluation(e, e.classe_1a, e.mathematiques, "Devoir 1", "devoir", "2026-10-06", a, {"30", "22", "14", "35"});
    // With both subjects weighing the same, the averages are 28, 26.5, 16 and 29.5: Hawa, Seydou,
    // Nana, then Lassana, who is under 20.
    f.evaluation(e, e.classe_1a, e.francais, "Composition 1", "composition", "2026-12-08", a, {"26", "31", "18", "24"});
    f.evaluation(e, e.classe_1b, e.mathematiques, "Devoir 1", "devoir", "2026-10-07", b, {"28", "12", "33"});
    // On the same reckoning the averages are 26.5, 14 and 27: Assitan leads Djénéba by half a
    // point, so a small change to one mark can swap or tie them.
    f.evaluation(e, e.classe_1b, e.francais, "Composition 1", "composition", "2026-12-09", b, {"25", "16", "21"});
    // Half the scale is 20, so Oumou, at 12, is the one below it here.
    f.evaluation(e, e.classe_2s, e.mathematiques, "Devoir 1", "devoir", "2026-10-08", s2, {"34", "12", "25"});
    f.evaluation(e, e.classe_2l, e.francais, "Devoir 1", "devoir", "2026-10-08", l2, {"29", "24", "10"});
    // Both marks are above 20, so no pupil of this class falls under half the scale.
    f.evaluation(e, e.classe_3s, e.mathematiques, "Devoir 1", "devoir", "2026-10-09", s3, {"27", "32"});
    return e;
}

}  // namespace

// Codes such as BAO are fixed, so the builder is meant to run a single time for an instance.
const EcoleSeptembre& creer_ecole_septembre(const InstanceDemo& instance) {
    return une_fois_par_instance<EcoleSeptembre>(instance, fabriquer);
}

}  // namespace soutien
