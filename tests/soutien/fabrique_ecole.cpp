/*
 * Builds a school on a running instance through its HTTP API: the school with its year, then
 * periods, teachers, pupils and marked evaluations. Writes pass through ecrire, which turns a
 * refusal into an exception, so a builder that returns has had its requests accepted. The ids the
 * server answers are the only link between the steps: a caller hands those of the school, year,
 * classes and subjects to the later calls, so the school comes first. Nothing is rolled back when
 * a step throws; rows already created stay on the instance.
 */
#include "fabrique_ecole.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <utility>

namespace soutien {

namespace {

// Qt text enters a JSON body through this conversion; the plain C strings below go in directly.
Json j(const QString& t) { return json::utf8(t); }

}  // namespace

// The token is taken once, here, and serves the requests sent by ecrire; the label qui only opens
// error messages.
FabriqueEcole::FabriqueEcole(const InstanceDemo& instance, QString qui)
    : instance_(instance),
      jeton_(instance.jeton()),
      qui_(std::move(qui)) {}

// Also used for reading a single row, with a null body. The answer's JSON is returned as parsed,
// so callers pick the id or field they need.
Json FabriqueEcole::ecrire(const QString& methode, const QString& chemin, const Json& corps) const {
    const InstanceDemo::Reponse r = instance_.appeler(methode, chemin, corps, jeton_);
    // Both codes count as success, whichever the method; any other status stops the building at
    // its first refusal.
    if (r.statut != 200 && r.statut != 201)
        throw Erreur(QStringLiteral("%1 : %2 %3 refusé (%4) : %5")
                         .arg(qui_, methode, chemin)
                         .arg(r.statut)
                         .arg(QString::fromUtf8(r.corps)));
    return r.json;
}

// Gives back the new row's id as text, the form the other builders take as a reference.
QString FabriqueEcole::creer(const QString& ressource, const Json& corps) const {
    return valeurs::texte_de(ecrire(QStringLiteral("POST"), QStringLiteral("/ressources/%1/").arg(ressource), corps),
                             "id");
}

// Compares as text over the listed rows; with duplicates the first one wins. No match throws
// rather than returning an empty id that a later request would carry.
QString FabriqueEcole::trouver(const QString& ressource, const char* cle, const QString& valeur) const {
    for (const Json& l : instance_.lignes(ressource))
        if (valeurs::texte_de(l, cle) == valeur) return valeurs::texte_de(l, "id");
    throw Erreur(QStringLiteral("%1 : aucune ligne de %2 où %3 vaut %4.")
                     .arg(qui_, ressource, QString::fromLatin1(cle), valeur));
}

// Results go out through ecole and annee. Pass annee empty: the final check only sees whether it
// holds something, not whether this call filled it.
void FabriqueEcole::ecole(const char* nom, const char* sigle, const char* ville, const QString& cycle,
                          const char* annee_libelle, const char* debut, const char* fin, QString& ecole, QString& annee,
                          const char* pays) const {
    ecole = creer(QStringLiteral("ecoles"), Json{{"nom", nom},
                                                 {"sigle", sigle},
                                                 {"ville", ville},
                                                 {"pays", pays},
                                                 {"cycles", Json::array({j(cycle)})},
                                                 {"annee_libelle", annee_libelle},
                                                 {"annee_date_debut", debut},
                                                 {"annee_date_fin", fin}});
    // The year is not posted separately: its label and dates went with the school, and its id is
    // found by looking for the year attached to that school. Should several match, the last is
    // kept.
    for (const Json& a : instance_.lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::texte_de(a, "ecole") == ecole) annee = valeurs::texte_de(a, "id");
    if (annee.isEmpty()) throw Erreur(QStringLiteral("%1 n'a pas d'année.").arg(qui_));
}

// The ids come back in the order of bornes, whose entries are name, start and end. ordre counts
// from 1 while active counts from 0: with three entries and active = 1, the orders are 1, 2, 3 and
// the second is active. An index past the end leaves none active.
std::vector<QString> FabriqueEcole::periodes(const QString& ecole, const QString& annee, const char* type_periode,
                                             const std::vector<std::array<const char*, 3>>& bornes,
                                             std::size_t active) const {
    std::vector<QString> ids;
    for (std::size_t p = 0; p < bornes.size(); ++p)
        ids.push_back(creer(QStringLiteral("periodes"), Json{{"annee_scolaire", j(annee)},
                                                             {"nom", bornes[p][0]},
                                                             {"type_periode", type_periode},
                                                             {"ordre", static_cast<int>(p) + 1},
                                                             {"date_debut", bornes[p][1]},
                                                             {"date_fin", bornes[p][2]},
                                                             {"est_active", p == active},
                                                             {"ecole", j(ecole)}}));
    return ids;
}

QString FabriqueEcole::enseignant(const QString& ecole, const QString& annee, const char* prenom, const char* nom,
                                  const std::vector<QString>& classes, const std::vector<QString>& matieres) const {
    const QString id = creer(QStringLiteral("enseignants"), Json{{"prenom", prenom},
                                                                 {"nom", nom},
                                                                 {"type_contrat", "horaire"},
                                                                 {"taux_horaire", 2500},
                                                                 {"ecole", j(ecole)}});
    // One assignment per pair of class and subject: 2 classes and 3 subjects make 6, of which 2
    // are principal, the first subject in each class. With no subjects the inner loop never runs,
    // so front() is not called on an empty list.
    for (const QString& classe : classes)
        for (const QString& matiere : matieres)
            creer(QStringLiteral("affectations-enseignant"), Json{{"enseignant", j(id)},
                                                                  {"classe", j(classe)},
                                                                  {"matiere", j(matiere)},
                                                                  {"est_principal", matiere == matieres.front()},
                                                                  {"annee_scolaire", j(annee)}});
    return id;
}

QString FabriqueEcole::eleve(const QString& ecole, const QString& annee, const QString& classe, const char* prenom,
                             const char* nom, const char* sexe, const char* date_naissance,
                             std::map<QString, std::vector<QString>>& eleves) const {
    // Enrolled for the year's first day, as a school's pupils are before its year opens.
    const Json an =
        ecrire(QStringLiteral("GET"), QStringLiteral("/ressources/annees-scolaires/%1/").arg(annee), Json());
    const QString id = creer(QStringLiteral("eleves"), Json{{"prenom", prenom},
                                                            {"nom", nom},
                                                            {"sexe", sexe},
                                                            {"date_naissance", date_naissance},
                                                            {"classe", j(classe)},
                                                            {"annee_scolaire", j(annee)},
                                                            {"date_inscription", valeurs::champ(an, "date_debut")},
                                                            {"ecole", j(ecole)}});
    // Recorded only once the server has accepted the pupil; the class's list is created at its
    // first pupil and keeps creation order.
    eleves[classe].push_back(id);
    return id;
}

// Takes two requests, since the marks are posted under the id the first one returns. If the marks
// are refused, the evaluation remains without them.
QString FabriqueEcole::evaluation(const QString& classe, const QString& matiere, const QString& periode,
                                  const char* titre, const char* type, const char* date, const char* bareme,
                                  const char* coefficient, const std::vector<NoteEssai>& notes) const {
    const Json ev = ecrire(QStringLiteral("POST"), QStringLiteral("/evaluations/"),
                           Json{{"classe", j(classe)},
                                {"matiere", j(matiere)},
                                {"periode", j(periode)},
                                {"titre", titre},
                                {"type_eval", type},
                                {"date", date},
                                {"bareme", bareme},
                                {"coefficient", coefficient}});
    const QString id = valeurs::texte_de(ev, "id");
    // A mark without a value is sent as null with absent true, whereas "0" is a real mark with
    // absent false. Starting from an explicit array makes an empty list of marks go out as [] and
    // not null.
    Json lignes = Json::array();
    for (const NoteEssai& n : notes)
        lignes.push_back(Json{{"eleve", j(n.eleve)},
                              {"valeur", n.valeur ? Json(j(*n.valeur)) : Json()},
                              {"absent", !n.valeur.has_value()}});
    ecrire(QStringLiteral("POST"), QStringLiteral("/evaluations/%1/notes/").arg(id), Json{{"notes", lignes}});
    return id;
}

// Maps a pupil's id to that of their enrolment in the given year. Rows of other years are skipped
// here, after the whole list is read; if a pupil had two in the year, the later row would replace
// the earlier.
std::map<QString, QString> FabriqueEcole::inscriptions(const QString& annee) const {
    std::map<QString, QString> par_eleve;
    for (const Json& i : instance_.lignes(QStringLiteral("inscriptions")))
        if (valeurs::texte_de(i, "annee_scolaire") == annee)
            par_eleve[valeurs::texte_de(i, "eleve")] = valeurs::texte_de(i, "id");
    return par_eleve;
}

}  // namespace soutien
