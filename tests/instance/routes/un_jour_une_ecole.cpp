// CTest label: un_jour_une_ecole
// A pupil's year across a group of four schools set up unlike the demo (Lomé in Togo, N'Djamena
// in Chad, Kinshasa and Lubumbashi in the RD Congo, an October–July year, a fee of its own in each
// school), walked from a seed: three children of one guardian, « AGBEKO Komlan » on « +228 90 44 55
// 66 », created with his name and number in Lomé, N'Djamena and Kinshasa, then random steps on
// random days: a move by his row or by a « Transfert interne » enrolment (recorded on the day, or
// days later and dated earlier), the cancellation of either enrolment of a move, a departure
// (dated on the day or earlier) and a return into the same school or, that same day, into another
// one, a month paid; at the end two schools' years closed. The test keeps its own ledger of what
// it did (each enrolment's days, each departure), which the API never feeds, and after every step
// checks the invariants from the API's rows against it: on each day checked he is on the roll
// call of at most one class of the group, of exactly the one his ledger holds him in; his row, his
// school's list and every count name that class; each month of his stays is billed exactly once,
// by the enrolment that holds him at the end of the first day of it he is in the group, and what
// each enrolment costs is its months at its school's fee; each payment is in its enrolment's
// school; the guardian is one family. A failing seed is printed; MIREVO_GRAINES="7 8 9" replays
// others.
#include "soutien/ecoles_de_quatre_pays.h"
#include "soutien/graines.h"
#include "soutien/instance_a_l_horloge.h"
#include "soutien/lignes_de_l_instance.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace {

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
long long entier(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
Json j(const QString& t) { return json::utf8(t); }

const char* const TUTEUR = "AGBEKO Komlan";
const char* const NUMERO = "+228 90 44 55 66";

// --- The ledger -----------------------------------------------------------------------------

// One enrolment's days: from `de` (included) to `a` (excluded; null: still in it).
struct Sejour {
    QString inscription;
    int ecole = 0;
    QDate de, a;
    bool annule = false;  // a cancelled enrolment no stay went on from: none of its days
};
struct Absence {
    QDate depart, retour;  // retour null: not back
};
struct Versement {
    QString id, inscription;
    int ecole = 0;
};
struct Enfant {
    QString id, prenom;
    std::vector<Sejour> sejours;  // in their order, each move ending one and beginning the next
    std::vector<Absence> absences;
    std::vector<Versement> versements;
    std::set<std::pair<QString, QDate>> payes;  // (enrolment, month) paid

    bool absent_le(const QDate& d) const {
        return std::any_of(absences.begin(), absences.end(),
                           [&](const Absence& x) { return x.depart <= d && (!x.retour.isValid() || d < x.retour); });
    }
    // The stay that holds him at the end of `d` (-1: none, or away that day).
    int tenant(const QDate& d) const {
        if (absent_le(d)) return -1;
        for (std::size_t k = 0; k < sejours.size(); ++k) {
            const Sejour& s = sejours[k];
            if (!s.annule && s.de <= d && (!s.a.isValid() || d < s.a)) return static_cast<int>(k);
        }
        return -1;
    }
    // The stay his row stands on: the one still going on.
    const Sejour& courant() const { return sejours.back(); }
    bool parti() const { return !absences.empty() && !absences.back().retour.isValid(); }
    // The first day a move or a departure may be dated on: the day after the stay he is in began,
    // or after his last return.
    QDate premier_jour_possible() const {
        QDate r = courant().de;
        for (const Absence& x : absences)
            if (x.retour.isValid() && x.retour > r) r = x.retour;
        return r.addDays(1);
    }
    // The enrolment that bills the month: the one that holds him at the end of the first day of it
    // he is in the group (empty: none).
    QString facture(const QDate& premier) const {
        for (QDate d = premier; d < premier.addMonths(1); d = d.addDays(1))
            if (const int k = tenant(d); k >= 0) return sejours[static_cast<std::size_t>(k)].inscription;
        return {};
    }
    int ecole_de(const QString& inscription) const {
        for (const Sejour& s : sejours)
            if (s.inscription == inscription) return s.ecole;
        return -1;
    }
};

// --- The walk -------------------------------------------------------------------------------

struct UnJourUneEcole : soutien::InstanceALHorloge, ::testing::WithParamInterface<unsigned> {
    soutien::EcolesDeQuatrePays g;
    std::vector<Enfant> enfants;
    std::set<QDate> a_revoir;       // the days whose roll calls the next check reads
    std::vector<std::string> clos;  // the schools whose year is closed (their ids)
    std::ostringstream journal;

    void SetUp() override {
        InstanceALHorloge::SetUp();
        jeton = instance->jeton();
        try {
            g = soutien::creer_ecoles_de_quatre_pays(*instance, aujourdhui());
        } catch (const Erreur& erreur) {
            FAIL() << erreur.message().toStdString();
        }
        aller(g.debut);
    }

    std::vector<QDate> mois() const {
        std::vector<QDate> r;
        for (QDate m = g.debut; m <= g.fin; m = m.addMonths(1)) r.push_back(m);
        return r;
    }
    const soutien::EcoleDuGroupe& ecole(int k) const { return g.ecoles[static_cast<std::size_t>(k)]; }

    std::vector<Json> siennes(const QString& eleve) const {
        const Json f = lire(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        const Json& l = valeurs::champ(valeurs::champ(f, "scolarite"), "inscriptions");
        return l.is_array() ? std::vector<Json>(l.begin(), l.end()) : std::vector<Json>();
    }

    // A pupil created today in the school `k` with the guardian's name and number (none: no
    // guardian): the ledger's child.
    Enfant creer(int k, const char* prenom, bool tuteur = true) {
        Enfant e;
        e.prenom = QString::fromUtf8(prenom);
        Json corps{{"prenom", prenom},
                   {"nom", "Agbeko"},
                   {"sexe", "M"},
                   {"date_naissance", "2014-05-20"},
                   {"classe", j(ecole(k).classe)},
                   {"annee_scolaire", j(ecole(k).annee)},
                   {"date_inscription", iso(aujourdhui())},
                   {"ecole", j(ecole(k).ecole)}};
        if (tuteur) {
            corps["tuteur_nom"] = TUTEUR;
            corps["tuteur_telephone"] = NUMERO;
        }
        const auto r = appeler("POST", QStringLiteral("/ressources/eleves/"), corps);
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        e.id = texte(r.json, "id");
        for (const Json& i : siennes(e.id)) e.sejours.push_back(Sejour{texte(i, "id"), k, aujourdhui(), {}});
        EXPECT_EQ(e.sejours.size(), 1u);
        a_revoir.insert(aujourdhui());
        journal << iso(aujourdhui()) << " " << prenom << " entre à " << ecole(k).nom.toStdString() << "\n";
        return e;
    }

    // The new enrolment his record lists after a move.
    QString nouvelle(const Enfant& e) const {
        std::set<QString> connues;
        for (const Sejour& s : e.sejours) connues.insert(s.inscription);
        QString r;
        for (const Json& i : siennes(e.id))
            if (!connues.contains(texte(i, "id")) && texte(i, "statut") == QStringLiteral("validee"))
                r = texte(i, "id");
        return r;
    }

    // His move to the school `k`: by his row today, or by a « Transfert interne » enrolment dated
    // `le` (today, or a day gone by: recorded late).
    void changer(Enfant& e, int k, bool par_inscription, const QDate& le) {
        QString id;
        if (par_inscription) {
            const auto r = appeler("POST", QStringLiteral("/ressources/inscriptions/"),
                                   Json{{"eleve", j(e.id)},
                                        {"classe", j(ecole(k).classe)},
                                        {"type_inscription", "transfert_interne"},
                                        {"date_inscription", iso(le)},
                                        {"annee_scolaire", j(ecole(k).annee)},
                                        {"ecole", j(ecole(k).ecole)}});
            ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
            id = texte(r.json, "id");
        } else {
            const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"),
                                   Json{{"ecole", j(ecole(k).ecole)}, {"classe", j(ecole(k).classe)}});
            ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
            id = nouvelle(e);
        }
        ASSERT_FALSE(id.isEmpty());
        e.sejours.back().a = le;
        e.sejours.push_back(Sejour{id, k, le, {}});
        for (QDate d = le.addDays(-1); d <= aujourdhui(); d = d.addDays(1)) a_revoir.insert(d);
        journal << iso(aujourdhui()) << " " << e.prenom.toStdString() << " passe à " << ecole(k).nom.toStdString()
                << (par_inscription ? " par une inscription" : " par sa fiche")
                << (le == aujourdhui() ? std::string() : " datée du " + iso(le)) << "\n";
    }

    // The enrolment of his stay `k` cancelled. Entered from a stay that stands, the move did not
    // take place: that stay goes on to where this one ended. Else none of its days were his.
    void annuler(Enfant& e, std::size_t k) {
        const auto r = appeler(
            "PATCH", QStringLiteral("/ressources/inscriptions/") + e.sejours[k].inscription + QStringLiteral("/"),
            Json{{"statut", "annulee"}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        journal << iso(aujourdhui()) << " " << e.prenom.toStdString() << " voit annulée son inscription à "
                << ecole(e.sejours[k].ecole).nom.toStdString() << " du " << iso(e.sejours[k].de) << "\n";
        for (QDate d = e.sejours[k].de.addDays(-1);
             d <= (e.sejours[k].a.isValid() ? e.sejours[k].a : aujourdhui()) && d <= aujourdhui(); d = d.addDays(1))
            a_revoir.insert(d);
        if (k > 0 && !e.sejours[k - 1].annule && e.sejours[k - 1].a == e.sejours[k].de) {
            e.sejours[k - 1].a = e.sejours[k].a;
            e.sejours.erase(e.sejours.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            e.sejours[k].annule = true;
        }
    }

    // His departure dated `le`, written by either key of his state: `is_active` (what « Désactiver »
    // sends) or its word `etat`.
    void partir(Enfant& e, const QDate& le, bool par_l_etat = false) {
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"),
                               par_l_etat ? Json{{"etat", "inactif"}, {"date_depart", iso(le)}}
                                          : Json{{"is_active", false}, {"date_depart", iso(le)}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        e.absences.push_back(Absence{le, {}});
        for (QDate d = le.addDays(-1); d <= aujourdhui(); d = d.addDays(1)) a_revoir.insert(d);
        journal << iso(aujourdhui()) << " " << e.prenom.toStdString() << " part le " << iso(le)
                << (par_l_etat ? " (etat)" : "") << "\n";
    }

    void revenir(Enfant& e, bool par_l_etat = false) {
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"),
                               par_l_etat ? Json{{"etat", "actif"}} : Json{{"is_active", true}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        e.absences.back().retour = aujourdhui();
        a_revoir.insert(aujourdhui().addDays(-1));
        a_revoir.insert(aujourdhui());
        journal << iso(aujourdhui()) << " " << e.prenom.toStdString() << " revient" << (par_l_etat ? " (etat)" : "")
                << "\n";
    }

    // The month `premier` paid whole to the enrolment that bills it, naming its school.
    void payer(Enfant& e, const QDate& premier) {
        const QString inscription = e.facture(premier);
        const int k = e.ecole_de(inscription);
        ASSERT_GE(k, 0);
        const auto r = appeler("POST", QStringLiteral("/ressources/encaissements/"),
                               Json{{"inscription", j(inscription)},
                                    {"type_paiement", "mensualite"},
                                    {"mois", premier.month()},
                                    {"annee", premier.year()},
                                    {"montant", ecole(k).mensualite},
                                    {"mode_paiement", "especes"},
                                    {"date_paiement", iso(aujourdhui())},
                                    {"ecole", j(ecole(k).ecole)}});
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        e.versements.push_back(Versement{texte(r.json, "id"), inscription, k});
        e.payes.insert({inscription, premier});
        journal << iso(aujourdhui()) << " " << e.prenom.toStdString() << " paie " << iso(premier).substr(0, 7) << " à "
                << ecole(k).nom.toStdString() << "\n";
    }

    // The invariants, read from the API against the ledger.
    void verifier(const std::string& etape) {
        SCOPED_TRACE(journal.str() + "— " + etape);
        const QDate jour = aujourdhui();
        const bool apres_l_annee = jour > g.fin;
        a_revoir.insert(jour <= g.fin ? jour : g.fin);
        // Each day checked: on the roll call of exactly the class the ledger holds him in.
        for (const QDate& d : a_revoir) {
            if (d < g.debut || d > g.fin || d > jour) continue;
            std::map<QString, std::set<int>> appeles;  // pupil -> the schools whose roll call lists him
            std::set<int> fermees;                     // the schools closed that day
            for (int k = 0; k < static_cast<int>(g.ecoles.size()); ++k) {
                const Json appel = lire(QStringLiteral("/classes/") + ecole(k).classe +
                                        QStringLiteral("/appel/?date=") + QString::fromStdString(iso(d)));
                if (valeurs::champ(appel, "conge").is_object()) fermees.insert(k);
                for (const Json& l : valeurs::champ(appel, "lignes")) appeles[texte(l, "eleve")].insert(k);
            }
            for (const Enfant& e : enfants) {
                const int t = e.tenant(d);
                std::set<int> attendu;
                if (t >= 0 && !fermees.contains(e.sejours[static_cast<std::size_t>(t)].ecole))
                    attendu.insert(e.sejours[static_cast<std::size_t>(t)].ecole);
                EXPECT_EQ(appeles[e.id], attendu) << e.prenom.toStdString() << " à l'appel du " << iso(d);
            }
        }
        a_revoir.clear();

        std::map<int, std::set<QString>> presents;  // school -> the pupils in it today
        for (const Enfant& e : enfants) {
            SCOPED_TRACE(e.prenom.toStdString());
            if (const int t = e.tenant(std::min(jour, g.fin)); t >= 0)
                presents[e.sejours[static_cast<std::size_t>(t)].ecole].insert(e.id);
            // His row names the school and class of the stay that goes on, in or away.
            const Json ligne = lire(QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"));
            EXPECT_EQ(texte(ligne, "ecole"), ecole(e.courant().ecole).ecole) << "école de sa fiche";
            EXPECT_EQ(texte(ligne, "classe"), ecole(e.courant().ecole).classe) << "classe de sa fiche";
            EXPECT_NE(valeurs::champ(ligne, "sans_inscription"), Json(true));
            EXPECT_EQ(valeurs::champ(ligne, "is_active") != false, !e.parti()) << "is_active";

            // Each month of his stays billed once, by the enrolment the ledger says.
            std::map<QString, QString> attendus;  // « YYYY-MM » -> enrolment
            for (const QDate& m : mois())
                if (const QString i = e.facture(m); !i.isEmpty())
                    attendus[QString::fromStdString(iso(m).substr(0, 7))] = i;
            const Json f = lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/"));
            if (!apres_l_annee) {
                std::map<QString, std::vector<QString>> factures;
                for (const Json& l : valeurs::champ(f, "echeancier"))
                    if (!texte(l, "libelle").startsWith(QStringLiteral("Frais")) && entier(l, "montant_du") > 0)
                        factures[texte(l, "date_limite").left(7)].push_back(texte(l, "inscription"));
                std::map<QString, std::vector<QString>> voulus;
                for (const auto& [m, i] : attendus) voulus[m] = {i};
                EXPECT_EQ(factures, voulus) << "mois facturés";
            }
            // What each enrolment costs: its registration fee and its months at its school's fee
            // (a cancelled one, or one that bills nothing, none).
            std::map<QString, long long> couts, lus;
            for (const Sejour& s : e.sejours) {
                if (s.annule) {
                    couts[s.inscription] = 0;
                    continue;
                }
                const Json i = lire(QStringLiteral("/ressources/inscriptions/") + s.inscription + QStringLiteral("/"));
                couts[s.inscription] = entier(i, "frais_inscription");
                EXPECT_EQ(texte(i, "ecole"), ecole(s.ecole).ecole);
            }
            for (const auto& [m, i] : attendus) couts[i] += ecole(e.ecole_de(i)).mensualite;
            for (const Json& i : valeurs::champ(valeurs::champ(f, "scolarite"), "inscriptions"))
                if (couts.contains(texte(i, "id")) && entier(i, "montant_total") != 0)
                    lus[texte(i, "id")] = entier(i, "montant_total");
            for (auto it = couts.begin(); it != couts.end();) it = it->second == 0 ? couts.erase(it) : std::next(it);
            EXPECT_EQ(lus, couts) << "montant de chaque inscription";
            // Each payment in the books of its enrolment's school.
            for (const Versement& v : e.versements) {
                const Json l = lire(QStringLiteral("/ressources/encaissements/") + v.id + QStringLiteral("/"));
                EXPECT_EQ(texte(l, "ecole"), ecole(v.ecole).ecole) << "école du paiement " << v.id.toStdString();
                EXPECT_EQ(texte(l, "inscription"), v.inscription);
            }
        }
        // Every list and count of each school names the pupils the ledger holds there today.
        if (!apres_l_annee) {
            const Json liste_ecoles = lire(QStringLiteral("/ecoles/"));
            for (int k = 0; k < static_cast<int>(g.ecoles.size()); ++k) {
                const soutien::EcoleDuGroupe& ec = ecole(k);
                SCOPED_TRACE(ec.nom.toStdString());
                const long long n = static_cast<long long>(presents[k].size());
                EXPECT_EQ(entier(lire(QStringLiteral("/direction/?ecole=") + ec.ecole), "eleves"), n) << "Direction";
                for (const Json& l : valeurs::champ(liste_ecoles, "ecoles"))
                    if (texte(l, "id") == ec.ecole) {
                        EXPECT_EQ(entier(l, "eleves"), n) << "Écoles";
                    }
                EXPECT_EQ(
                    entier(lire(QStringLiteral("/ressources/ecoles/") + ec.ecole + QStringLiteral("/")), "nb_eleves"),
                    n)
                    << "nb_eleves";
                const Json mes_classes = lire(QStringLiteral("/mes-classes/?ecole=") + ec.ecole);
                for (const Json& c : valeurs::champ(mes_classes, "classes"))
                    if (texte(c, "id") == ec.classe) {
                        EXPECT_EQ(entier(c, "effectif"), n) << "Mes classes";
                    }
                std::set<QString> listes, de_la_classe;
                const Json liste = lire(QStringLiteral("/eleves/?ecole=") + ec.ecole);
                for (const Json& l : valeurs::champ(liste, "eleves")) {
                    listes.insert(texte(l, "id"));
                    if (texte(l, "classe") == ec.classe) de_la_classe.insert(texte(l, "id"));
                }
                EXPECT_EQ(listes, presents[k]) << "Élèves de l'école";
                EXPECT_EQ(de_la_classe, presents[k]) << "Élèves de sa classe";
            }
        }
    }

    // One guardian, one family: his children's records name one account, the only one of the
    // group at his number, which holds them all.
    void une_famille(const std::vector<const Enfant*>& siens) {
        std::set<QString> tuteurs;
        for (const Enfant* e : siens)
            tuteurs.insert(
                texte(valeurs::champ(lire(QStringLiteral("/eleves/") + e->id + QStringLiteral("/")), "tuteur"), "id"));
        EXPECT_EQ(tuteurs.size(), 1u) << "comptes de la famille";
        std::vector<Json> a_son_numero;
        for (const Json& p : soutien::toutes_les_lignes(*instance, QStringLiteral("parents"))) {
            QString chiffres;
            for (const QChar c : texte(p, "telephone"))
                if (c.isDigit()) chiffres += c;
            if (chiffres.endsWith(QStringLiteral("90445566"))) a_son_numero.push_back(p);
        }
        ASSERT_EQ(a_son_numero.size(), 1u) << "comptes parents au " << NUMERO;
        std::set<QString> tenus;
        for (const Json& x : valeurs::champ(a_son_numero[0], "enfants")) tenus.insert(valeurs::texte(x));
        for (const Enfant* e : siens) EXPECT_TRUE(tenus.contains(e->id)) << e->prenom.toStdString();
        EXPECT_TRUE(tuteurs.contains(texte(a_son_numero[0], "id")));
    }

    // The years of two schools ended and closed: what the ledger says holds still.
    template <class Tirer> void clore_deux(Tirer& tirer) {
        aller(g.fin.addDays(2));
        const int premier = tirer(4), second = (premier + 1 + tirer(3)) % 4;
        for (const int k : {premier, second}) {
            const auto r = appeler(
                "POST", QStringLiteral("/ressources/annees-scolaires/") + ecole(k).annee + QStringLiteral("/cloturer/"),
                Json::object());
            ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
            journal << iso(aujourdhui()) << " clôture de l'année de " << ecole(k).nom.toStdString() << "\n";
        }
        verifier("après les deux clôtures");
    }

    void parcourir(unsigned graine) {
        std::mt19937 hasard(graine);
        const auto tirer = [&](int n) { return static_cast<int>(hasard() % static_cast<unsigned>(n)); };
        for (const auto& [prenom, k] : {std::pair{"Koffi", 0}, std::pair{"Ablavi", 1}, std::pair{"Mawuli", 2}}) {
            enfants.push_back(creer(k, prenom));
            if (HasFatalFailure() || enfants.back().id.isEmpty()) return;
        }
        verifier("inscrits le " + iso(g.debut));
        une_famille({&enfants[0], &enfants[1], &enfants[2]});
        if (HasFailure()) return;

        int annulations = 0;
        for (int pas = 0; pas < 14 && aujourdhui() < g.fin.addDays(-25); ++pas) {
            aller(aujourdhui().addDays(3 + tirer(20)));
            const QDate jour = aujourdhui();
            Enfant& e = enfants[static_cast<std::size_t>(tirer(static_cast<int>(enfants.size())))];
            const int ici = e.courant().ecole;
            const int ailleurs = (ici + 1 + tirer(3)) % 4;
            // A day in the past the gesture may be dated on (recorded late), else today.
            const auto jour_passe = [&] {
                const QDate premier = e.premier_jour_possible();
                if (premier >= jour || tirer(2) == 0) return jour;
                return jour.addDays(-tirer(static_cast<int>(std::min<qint64>(premier.daysTo(jour), 12)) + 1));
            };
            const int geste = tirer(10);
            if (e.parti()) {
                revenir(e, tirer(2) == 0);
                // Back, and that same day into another school of the group.
                if (!HasFatalFailure() && geste < 5) changer(e, ailleurs, geste < 2, jour);
            } else if (geste < 2) {
                changer(e, ailleurs, false, jour);
            } else if (geste < 4) {
                changer(e, ailleurs, true, jour_passe());
            } else if (geste < 6 && annulations < 2 && e.sejours.size() > 1) {
                // Either enrolment of a move: the one he is in (entered from a stay that stands), or
                // one he left.
                std::vector<std::size_t> possibles;
                for (std::size_t k = 0; k < e.sejours.size(); ++k) {
                    const Sejour& s = e.sejours[k];
                    if (s.annule) continue;
                    if (k + 1 < e.sejours.size() || (k > 0 && !e.sejours[k - 1].annule && e.sejours[k - 1].a == s.de))
                        possibles.push_back(k);
                }
                if (possibles.empty()) continue;
                annuler(e, possibles[static_cast<std::size_t>(tirer(static_cast<int>(possibles.size())))]);
                ++annulations;
            } else if (geste < 7) {
                const QDate le = jour_passe();
                partir(e, le, tirer(2) == 0);
            } else {
                std::vector<QDate> dus;
                for (const QDate& m : mois())
                    if (const QString i = e.facture(m); !i.isEmpty() && !e.payes.contains({i, m})) dus.push_back(m);
                if (dus.empty()) continue;
                payer(e, dus[static_cast<std::size_t>(tirer(static_cast<int>(std::min<std::size_t>(dus.size(), 5))))]);
            }
            if (HasFatalFailure()) return;
            verifier("pas " + std::to_string(pas));
            if (HasFailure()) return;
        }
        clore_deux(tirer);
        if (HasFailure()) return;
        une_famille({&enfants[0], &enfants[1], &enfants[2]});
        std::cout << "graine " << graine << " :\n" << journal.str();
    }
};

TEST_P(UnJourUneEcole, ChaqueJourUneClasseChaqueMoisUneEcoleUneFamille) {
    if (HasFatalFailure()) return;
    parcourir(GetParam());
    if (HasFailure()) ADD_FAILURE() << "graine en échec : " << GetParam() << " (MIREVO_GRAINES=" << GetParam() << ")";
}

// The label's seeds; MIREVO_GRAINES (« 7 8 9 ») gives others, for a longer run or a replay.
std::vector<unsigned> graines() { return soutien::graines_ou({1, 2, 3, 5, 8}); }
INSTANTIATE_TEST_SUITE_P(Graines, UnJourUneEcole, ::testing::ValuesIn(graines()));

// --- The histories measured ------------------------------------------------------------------

struct UnJourUneEcoleMesure : UnJourUneEcole {
    int annee() const { return g.debut.year(); }
};

// Mbuyi, in Kinshasa (his fee and October paid), moved to Lubumbashi on 07/12 by his row, the
// Lubumbashi « Transfert interne » enrolment cancelled on 09/12: the move did not take place. His
// row is in Kinshasa's class again, counted there, and Kinshasa bills every month October–July,
// each once.
TEST_F(UnJourUneEcoleMesure, LeMouvementAnnuleRendLeSejourQuIlFinissait) {
    if (HasFatalFailure()) return;
    enfants.push_back(creer(2, "Mbuyi", false));
    Enfant& e = enfants.back();
    ASSERT_FALSE(e.id.isEmpty());
    const auto frais = appeler("POST", QStringLiteral("/ressources/encaissements/"),
                               Json{{"inscription", j(e.sejours[0].inscription)},
                                    {"type_paiement", "inscription"},
                                    {"annee", annee()},
                                    {"montant", ecole(2).frais},
                                    {"mode_paiement", "especes"},
                                    {"date_paiement", iso(aujourdhui())},
                                    {"ecole", j(ecole(2).ecole)}});
    ASSERT_EQ(frais.statut, 201) << frais.corps.toStdString();
    payer(e, g.debut);
    ASSERT_FALSE(HasFatalFailure());
    aller(QDate(annee(), 12, 7));
    changer(e, 3, false, aujourdhui());
    ASSERT_FALSE(HasFatalFailure());
    verifier("passé à Lubumbashi le 07/12");
    aller(QDate(annee(), 12, 9));
    annuler(e, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(e.sejours.size(), 1u);
    verifier("son inscription à Lubumbashi annulée le 09/12");
    for (const QDate& m : mois()) EXPECT_EQ(e.facture(m), e.sejours[0].inscription) << iso(m);
    // Once more in January: the months to come still Kinshasa's.
    aller(QDate(annee() + 1, 1, 12));
    verifier("en janvier");
}

// The same cancelled move made by a « Transfert interne » enrolment dated two days before it was
// recorded, then the enrolment he left cancelled in turn (a month later): from his first day he is
// in one class of the group each day, and each month is billed once.
TEST_F(UnJourUneEcoleMesure, LesDeuxInscriptionsDUnMouvementAnnuleesTourATour) {
    if (HasFatalFailure()) return;
    enfants.push_back(creer(0, "Edem", false));
    Enfant& e = enfants.back();
    ASSERT_FALSE(e.id.isEmpty());
    aller(QDate(annee(), 11, 14));
    changer(e, 1, true, QDate(annee(), 11, 12));
    ASSERT_FALSE(HasFatalFailure());
    aller(QDate(annee(), 12, 3));
    changer(e, 2, false, aujourdhui());
    ASSERT_FALSE(HasFatalFailure());
    verifier("Lomé, N'Djamena, Kinshasa");
    // N'Djamena's cancelled: Lomé's stay goes on until he went to Kinshasa.
    aller(QDate(annee(), 12, 10));
    annuler(e, 1);
    ASSERT_FALSE(HasFatalFailure());
    verifier("N'Djamena annulée");
    // Then Lomé's, which he entered from none: Kinshasa is his first stay, from 03/12.
    aller(QDate(annee() + 1, 1, 10));
    annuler(e, 0);
    ASSERT_FALSE(HasFatalFailure());
    verifier("Lomé annulée");
}

// Mawuli left Kinshasa on 18/01 and came back on 08/03, into Lubumbashi that same day: Kinshasa
// bills October–January, Lubumbashi March–July (March he spends there from the 8th), February
// nobody.
TEST_F(UnJourUneEcoleMesure, LeMoisDuRetourDansUneAutreEcoleEstFacture) {
    if (HasFatalFailure()) return;
    enfants.push_back(creer(2, "Mawuli", false));
    Enfant& e = enfants.back();
    ASSERT_FALSE(e.id.isEmpty());
    aller(QDate(annee() + 1, 1, 20));
    partir(e, QDate(annee() + 1, 1, 18));
    ASSERT_FALSE(HasFatalFailure());
    aller(QDate(annee() + 1, 3, 8));
    revenir(e);
    ASSERT_FALSE(HasFatalFailure());
    changer(e, 3, false, aujourdhui());
    ASSERT_FALSE(HasFatalFailure());
    verifier("revenu à Lubumbashi le 08/03");
    EXPECT_EQ(e.facture(QDate(annee() + 1, 3, 1)), e.sejours[1].inscription);
    EXPECT_TRUE(e.facture(QDate(annee() + 1, 2, 1)).isEmpty());
    // The same by a « Transfert interne » enrolment, for a child back in Lomé and gone on to
    // N'Djamena the day he came back.
    enfants.push_back(creer(0, "Sena", false));
    Enfant& s = enfants.back();
    ASSERT_FALSE(s.id.isEmpty());
    aller(QDate(annee() + 1, 3, 20));
    partir(s, aujourdhui());
    ASSERT_FALSE(HasFatalFailure());
    aller(QDate(annee() + 1, 4, 9));
    revenir(s);
    ASSERT_FALSE(HasFatalFailure());
    changer(s, 1, true, aujourdhui());
    ASSERT_FALSE(HasFatalFailure());
    verifier("Sena revenu à N'Djamena le 09/04");
}

// A pupil who enters a school and moves on that very day: the month is billed once, by the school
// he moved to.
TEST_F(UnJourUneEcoleMesure, EntreEtRepartiLeMemeJour) {
    if (HasFatalFailure()) return;
    aller(QDate(annee(), 11, 10));
    enfants.push_back(creer(0, "Yao", false));
    Enfant& e = enfants.back();
    ASSERT_FALSE(e.id.isEmpty());
    changer(e, 1, false, aujourdhui());
    ASSERT_FALSE(HasFatalFailure());
    verifier("entré à Lomé et passé à N'Djamena le 10/11");
    EXPECT_EQ(e.facture(QDate(annee(), 11, 1)), e.sejours[1].inscription);
}

// « AGBEKO Komlan » on « +228 90 44 55 66 », given with children created in Lomé, N'Djamena and
// Kinshasa, is one family account, the one his number finds; a fourth child in Lubumbashi joins
// it, and a parent account opened with that number is refused.
TEST_F(UnJourUneEcoleMesure, UnTuteurUneFamilleDansLeGroupe) {
    if (HasFatalFailure()) return;
    for (const auto& [prenom, k] : {std::pair{"Koffi", 0}, std::pair{"Ablavi", 1}, std::pair{"Mawuli", 2}}) {
        enfants.push_back(creer(k, prenom));
        ASSERT_FALSE(enfants.back().id.isEmpty());
    }
    une_famille({&enfants[0], &enfants[1], &enfants[2]});
    const auto r = appeler("POST", QStringLiteral("/ressources/parents/"),
                           Json{{"prenom", "Komlan"},
                                {"nom", "Agbeko"},
                                {"telephone", NUMERO},
                                {"lien", "pere"},
                                {"ecole", j(ecole(3).ecole)}});
    EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
    EXPECT_NE(r.corps.indexOf("Ce numéro est déjà celui d'un autre compte parent."), -1) << r.corps.toStdString();
    aller(QDate(annee(), 10, 20));
    enfants.push_back(creer(3, "Esso"));
    ASSERT_FALSE(enfants.back().id.isEmpty());
    une_famille({&enfants[0], &enfants[1], &enfants[2], &enfants[3]});
    verifier("quatre enfants d'un tuteur");
}

}  // namespace
