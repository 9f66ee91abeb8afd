/*
 * Builds two schools whose pupils owe money on a closed year, by replaying the school calendar
 * over the API. The first year and its class are created, pupils enrolled and part payments
 * recorded; then the year is closed, the next one opened, and two pupils passed on before one of
 * them changes school. The steps share an EcoleDuGroupe per school, which `ecole` begins and
 * `ouvrir_la_suivante` completes, so their order cannot be changed freely. The whole is made once
 * per instance.
 */
#include "ecoles_lome_kinshasa.h"

#include "fabrique_ecole.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <map>
#include <vector>

namespace soutien {

namespace {

Json j(const QString& t) { return json::utf8(t); }

// Filled by position, closed year first: Lomé's {20000, 15000, 25000, 12000} is 20000 a month and
// 15000 to register in 2025-2026, then 25000 and 12000 in 2026-2027.
struct Tarifs {
    long long mensuel_close, frais_close, mensuel, frais;
};

// A school with its closed-to-be year and class; its open year is added after the closure.
EcoleDuGroupe ecole(const FabriqueEcole& f, const QString& cycle, const QString& niveau, const char* nom,
                    const char* sigle, const char* ville, const char* pays, const char* classe, const Tarifs& t) {
    EcoleDuGroupe e;
    e.nom = QString::fromUtf8(nom);
    e.sigle = QString::fromUtf8(sigle);
    // This call fills `e.ecole` and `e.annee_close`, which the class just below needs. `annee` and
    // `classe` stay empty until ouvrir_la_suivante.
    f.ecole(nom, sigle, ville, cycle, EcolesLomeKinshasa::CLOSE, "2025-10-01", "2026-07-31", e.ecole, e.annee_close,
            pays);
    e.classe_close = f.creer(QStringLiteral("classes"), Json{{"nom", classe},
                                                             {"niveau", j(niveau)},
                                                             {"capacite", 40},
                                                             {"tarif_mensuel", t.mensuel_close},
                                                             {"frais_inscription", t.frais_close},
                                                             {"annee_scolaire", j(e.annee_close)},
                                                             {"ecole", j(e.ecole)}});
    return e;
}

// `inscription` is the id of an enrolment, not of a pupil, so a payment counts for one pupil in
// one year. The dates used, in November 2025, lie inside the year that is closed later.
void payer(const FabriqueEcole& f, const QString& inscription, long long montant, const char* le) {
    f.creer(QStringLiteral("encaissements"), Json{{"inscription", j(inscription)},
                                                  {"type_paiement", "inscription"},
                                                  {"annee", 2025},
                                                  {"montant", montant},
                                                  {"mode_paiement", "especes"},
                                                  {"date_paiement", le}});
}

// The year closed, the next one opened with a class of its own fee.
void ouvrir_la_suivante(const FabriqueEcole& f, const QString& niveau, EcoleDuGroupe& e, const char* classe,
                        const Tarifs& t) {
    // Closes the year before the next is created as the active one. Pupils and payments of
    // 2025-2026 must therefore be written before this call.
    f.ecrire(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(e.annee_close),
             Json::object());
    e.annee = f.creer(QStringLiteral("annees-scolaires"), Json{{"ecole", j(e.ecole)},
                                                               {"libelle", EcolesLomeKinshasa::OUVERTE},
                                                               {"date_debut", "2026-10-01"},
                                                               {"date_fin", "2027-07-31"},
                                                               {"est_active", true}});
    // Takes the same level as the closed class; the name and the two fees are what differ.
    e.classe = f.creer(QStringLiteral("classes"), Json{{"nom", classe},
                                                       {"niveau", j(niveau)},
                                                       {"capacite", 40},
                                                       {"tarif_mensuel", t.mensuel},
                                                       {"frais_inscription", t.frais},
                                                       {"annee_scolaire", j(e.annee)},
                                                       {"ecole", j(e.ecole)}});
}

// Carries one enrolment from the closed year into the open class. It needs the `annee` and
// `classe` set by ouvrir_la_suivante, and both belong to the same school as the source.
void passer(const FabriqueEcole& f, const EcoleDuGroupe& e, const QString& inscription) {
    f.ecrire(QStringLiteral("POST"), QStringLiteral("/passage-annee/"),
             Json{{"ecole", j(e.ecole)},
                  {"source", j(e.annee_close)},
                  {"cible", j(e.annee)},
                  {"lignes", Json::array({Json{{"inscription", j(inscription)}, {"classe", j(e.classe)}}})}});
}

EcolesLomeKinshasa fabriquer(const InstanceDemo& instance) {
    const FabriqueEcole f(instance, QStringLiteral("Les écoles de Lomé et Kinshasa"));
    const NiveauDUnCycle n = premier_niveau_d_un_cycle(instance);
    // Checked before anything is written, so a demo without a usable level leaves no half-made
    // school behind.
    if (n.cycle.isEmpty()) throw Erreur(QStringLiteral("Aucun niveau de la démo n'a de cycle."));
    const Tarifs lome{20000, 15000, 25000, 12000}, kinshasa{40000, 30000, 45000, 35000};
    EcolesLomeKinshasa g;
    g.lome = ecole(f, n.cycle, n.niveau, EcolesLomeKinshasa::LOME, "CAL", "Lomé", "Togo", "4e Agbodrafo", lome);
    g.kinshasa = ecole(f, n.cycle, n.niveau, EcolesLomeKinshasa::KINSHASA, "CLK", "Kinshasa", "RD Congo", "5e Lisanga",
                       kinshasa);
    std::map<QString, std::vector<QString>> eleves;
    g.afi = f.eleve(g.lome.ecole, g.lome.annee_close, g.lome.classe_close, "Afi", "MENSAH", "F", "2012-03-14", eleves);
    g.kossi =
        f.eleve(g.lome.ecole, g.lome.annee_close, g.lome.classe_close, "Kossi", "AMEGAH", "M", "2012-06-02", eleves);
    g.edem = f.eleve(g.kinshasa.ecole, g.kinshasa.annee_close, g.kinshasa.classe_close, "Edem", "KPODAR", "M",
                     "2011-11-20", eleves);
    // Maps a pupil's id to that pupil's enrolment in the closed year. Read once the three pupils
    // exist; `at` throws if one of them has no enrolment, which stops the fixture at once.
    const std::map<QString, QString> lome_close = f.inscriptions(g.lome.annee_close);
    const std::map<QString, QString> kinshasa_close = f.inscriptions(g.kinshasa.annee_close);
    // Each pays part of his registration fee during the year.
    payer(f, lome_close.at(g.afi), 10000, "2025-11-05");
    // Kossi pays 5000 of Lomé's 15000 and still owes 10000 of that fee; Afi, with 10000 paid, owes
    // 5000, and Edem, with 20000 paid of Kinshasa's 30000, owes 10000.
    payer(f, lome_close.at(g.kossi), 5000, "2025-11-06");
    payer(f, kinshasa_close.at(g.edem), 20000, "2025-11-07");
    ouvrir_la_suivante(f, n.niveau, g.lome, "3e Agbodrafo", lome);
    ouvrir_la_suivante(f, n.niveau, g.kinshasa, "4e Lisanga", kinshasa);
    // Afi is left out on purpose of the passage: her debt stays on a year with no enrolment after
    // it.
    passer(f, g.lome, lome_close.at(g.kossi));
    passer(f, g.kinshasa, kinshasa_close.at(g.edem));
    // Edem goes to Lomé today.
    f.ecrire(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/%1/").arg(g.edem),
             Json{{"ecole", j(g.lome.ecole)}, {"classe", j(g.lome.classe)}});
    // Comes after Kinshasa's new year is open, since its `annee` and `classe` are empty before;
    // Mbuyi has no enrolment in the closed year.
    g.mbuyi =
        f.eleve(g.kinshasa.ecole, g.kinshasa.annee, g.kinshasa.classe, "Mbuyi", "KABEYA", "M", "2012-01-09", eleves);
    return g;
}

}  // namespace

const EcolesLomeKinshasa& creer_ecoles_lome_kinshasa(const InstanceDemo& instance) {
    return une_fois_par_instance<EcolesLomeKinshasa>(instance, fabriquer);
}

}  // namespace soutien
