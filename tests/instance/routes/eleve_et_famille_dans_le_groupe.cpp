// CTest label: l_eleve_et_sa_famille_dans_le_groupe
// A group's year walked from a seed: three schools set up through the API unlike the demo (Douala
// in Cameroon, Abidjan in Côte d'Ivoire, Parakou in Benin, a September–June year, each with its
// own monthly fee and registration fee), three siblings of one family and a pupil of another,
// enrolled on the year's first day, then random steps on random days (the instance's clock moved
// on): a change of school, a change and back on one day, a departure and a return, a month paid
// late or ahead, the rest of his year paid ahead, the registration fee paid, a credit left in a
// school he moved from given back from his record read there, an enrolment cancelled (the one
// that holds a pupil, or one he left for another school of the group), and, his enrolment
// cancelled, a pupil who leaves, comes back, pays what his other enrolments ask or enters another
// school of the group; late, at most once, a school's year closed and, in the next year, part of a
// debt of the closed year received. The test keeps its own model of the year, which the API never
// feeds: each pupil is held, at the end of each day, by one enrolment of one school (a change and
// back on one day leaves the enrolment he had; a cancelled enrolment holds him on no day); each
// month is billed once, by the enrolment that holds him on the first day of the month he is in the
// group, at that school's fee (the month he left a cancelled enrolment in is billed by the school
// he went to); a cancelled enrolment owes nothing and what it was paid is to be given back; a
// school's credit pays no other's debt. After every step, every reading of the table of figures is
// checked against the model: each pupil's record (the enrolment it stands on, what is left, the
// credit, the schedule's dues by enrolment, the credits left in the schools he moved from, a
// closed year's arrears by enrolment), each family on the whole perimeter and on each school's
// scope (« Versé cette année », « Reste à payer », « Avoir (trop-perçu) », « À rembourser », a
// closed year's « Arriérés » and « Avoir »), each school's « Direction », « Écoles », « Mes
// classes » and « Finances », and today's cash after a closed year's debt is received. A failing
// seed is printed; MIREVO_GRAINES="7 8 9" replays others.
#include "soutien/fabrique_ecole.h"
#include "soutien/graines.h"
#include "soutien/instance_a_l_horloge.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/soutien.h"

#include "stockage/miroir.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
long long entier(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
Json j(const QString& t) { return json::utf8(t); }

// The francs a figure's text gives (« 194 000 F »), its digits only.
long long francs(const QString& t) {
    long long n = 0;
    for (const QChar c : t)
        if (c.isDigit()) n = n * 10 + c.digitValue();
    return n;
}

struct Ecole {
    QString nom, ecole, annee;
    std::vector<QString> classes;        // its classes, the first one entered on a change of school
    std::vector<long long> mensualites;  // each class's monthly fee
    long long frais = 0;
};

// --- The model ------------------------------------------------------------------------------

struct Inscrit {
    QString id;  // the enrolment's id on the API
    int ecole = 0;
    long long frais = 0;
    std::vector<std::pair<QDate, int>> classes;  // from each day, the class (of its school) he is in
    bool annulee = false;                        // cancelled: a stay that did not take place
    int classe() const { return classes.back().second; }
};
struct Tenue {
    QDate de;  // from the end of that day
    int inscription = 0;
};
struct Absence {
    QDate depart, retour;  // retour null: not back
};
struct Versement {
    QString id;
    int inscription = 0;
    QDate jour, mois;  // mois null: the registration fee
    long long montant = 0;
    bool rendu = false;
};
struct Enfant {
    QString id, prenom;
    int famille = 0;
    std::vector<Inscrit> inscriptions;
    std::vector<Tenue> tenues;
    std::vector<Absence> absences;
    std::map<int, long long> payes;                         // enrolment -> paid
    std::map<std::pair<int, QDate>, long long> payes_mois;  // (enrolment, month's first day) -> paid naming it
    std::set<int> frais_payes;                              // the enrolments whose registration fee was paid
    std::vector<Versement> versements;                      // his settled payments in the walk, in their order

    bool absent_le(const QDate& d) const {
        for (const Absence& a : absences)
            if (a.depart <= d && (!a.retour.isValid() || d < a.retour)) return true;
        return false;
    }
    // The enrolment that holds him at the end of `d` (-1: none, or away that day).
    int tenant(const QDate& d) const {
        int r = -1;
        for (const Tenue& t : tenues)
            if (t.de <= d) r = t.inscription;
        return r < 0 || absent_le(d) || inscriptions[r].annulee ? -1 : r;
    }
    // The enrolment his row stands on: his last one, away or not.
    int courante() const { return tenues.back().inscription; }
    // The enrolment his record stands on: the one his row stands on; that one cancelled, his latest
    // one standing of a year still open (the school `clos` has closed its year; -1: none closed);
    // -1: none.
    int au_dossier(int clos) const {
        if (!inscriptions[courante()].annulee) return courante();
        for (int k = static_cast<int>(inscriptions.size()) - 1; k >= 0; --k)
            if (!inscriptions[k].annulee && inscriptions[k].ecole != clos) return k;
        return -1;
    }
};

struct Modele {
    std::vector<Ecole>* ecoles = nullptr;
    QDate debut, fin;
    std::vector<Enfant> enfants;

    std::vector<QDate> mois() const {
        std::vector<QDate> r;
        for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) r.push_back(m);
        return r;
    }
    // The enrolment that bills the month: the one holding him on its first day in the group.
    static int facture(const Enfant& e, const QDate& premier) {
        for (QDate d = premier; d < premier.addMonths(1); d = d.addDays(1))
            if (const int k = e.tenant(d); k >= 0) return k;
        return -1;
    }
    // The month's fee: that of the class he is in from the month of his last change of class to
    // come by then (his first class's before any).
    long long mensualite(const Enfant& e, int k, const QDate& mois) const {
        const Inscrit& i = e.inscriptions[k];
        int classe = i.classes.front().second;
        for (const auto& [jour, c] : i.classes)
            if (QDate(jour.year(), jour.month(), 1) <= mois) classe = c;
        return (*ecoles)[i.ecole].mensualites[classe];
    }
    // His first enrolment not cancelled whose registration fee is not paid (-1: none).
    static int frais_a_payer(const Enfant& e) {
        for (std::size_t k = 0; k < e.inscriptions.size(); ++k)
            if (!e.inscriptions[k].annulee && e.inscriptions[k].frais > 0 &&
                !e.frais_payes.contains(static_cast<int>(k)))
                return static_cast<int>(k);
        return -1;
    }
    long long du(const Enfant& e, int k) const {
        if (e.inscriptions[k].annulee) return 0;
        long long d = e.inscriptions[k].frais;
        for (const QDate& m : mois())
            if (facture(e, m) == k) d += mensualite(e, k, m);
        return d;
    }
    // The enrolment `k` cancelled: entered from a standing one, the move did not take place and
    // the stay he left goes on (its enrolment holds him until his next move, his row back on it
    // when none came after).
    static void annuler_le_mouvement(Enfant& e, int k) {
        for (std::size_t t = 1; t < e.tenues.size(); ++t)
            if (e.tenues[t].inscription == k && !e.inscriptions[e.tenues[t - 1].inscription].annulee) {
                e.tenues.erase(e.tenues.begin() + static_cast<std::ptrdiff_t>(t));
                return;
            }
    }
    long long paye(const Enfant& e, int k) const {
        const auto it = e.payes.find(k);
        return it == e.payes.end() ? 0 : it->second;
    }
    long long reste(const Enfant& e, int k) const { return std::max(0LL, du(e, k) - paye(e, k)); }
    long long credit(const Enfant& e, int k) const { return std::max(0LL, paye(e, k) - du(e, k)); }
};

// --- The walk -------------------------------------------------------------------------------

struct Groupe : soutien::InstanceALHorloge, ::testing::WithParamInterface<unsigned> {
    std::vector<Ecole> ecoles;
    QDate debut, fin;
    std::vector<QString> familles;  // parent ids

    void SetUp() override {
        InstanceALHorloge::SetUp();
        jeton = instance->jeton();
        try {
            const soutien::FabriqueEcole f(*instance, QStringLiteral("Le groupe des trois écoles"));
            const QDate a = aujourdhui();
            const int y = a.year() + (a >= QDate(a.year(), 9, 1) ? 1 : 0);
            debut = QDate(y, 9, 1);
            fin = QDate(y + 1, 6, 30);
            const std::string libelle = std::to_string(y) + "-" + std::to_string(y + 1);
            const soutien::NiveauDUnCycle premier = soutien::premier_niveau_d_un_cycle(*instance);
            const QString niveau = premier.niveau, cycle = premier.cycle;
            ASSERT_FALSE(cycle.isEmpty());
            struct Def {
                const char *nom, *sigle, *ville, *pays, *classe, *autre_classe;
                long long mensualite, autre_mensualite, frais;
            };
            const std::array<Def, 3> defs{{
                {"Collège Les Palmiers — Douala", "CLPD", "Douala", "Cameroun", "CM1 Bonamoussadi", "CM1 Akwa", 15000,
                 17500, 10000},
                {"Groupe scolaire Lagune — Abidjan", "GSLA", "Abidjan", "Côte d'Ivoire", "CM1 Cocody", nullptr, 18000,
                 0, 12000},
                {"École La Colline — Parakou", "ELCP", "Parakou", "Bénin", "CM1 Zongo", nullptr, 9000, 0, 6000},
            }};
            for (const Def& d : defs) {
                Ecole e;
                e.nom = QString::fromUtf8(d.nom);
                e.frais = d.frais;
                f.ecole(d.nom, d.sigle, d.ville, cycle, libelle.c_str(), iso(debut).c_str(), iso(fin).c_str(), e.ecole,
                        e.annee, d.pays);
                for (const auto& [nom_classe, tarif] :
                     {std::pair{d.classe, d.mensualite}, std::pair{d.autre_classe, d.autre_mensualite}}) {
                    if (!nom_classe) continue;
                    e.classes.push_back(f.creer(QStringLiteral("classes"), Json{{"nom", nom_classe},
                                                                                {"niveau", j(niveau)},
                                                                                {"capacite", 40},
                                                                                {"tarif_mensuel", tarif},
                                                                                {"frais_inscription", d.frais},
                                                                                {"annee_scolaire", j(e.annee)},
                                                                                {"ecole", j(e.ecole)}}));
                    e.mensualites.push_back(tarif);
                }
                // Three terms.
                f.periodes(e.ecole, e.annee, "trimestre",
                           {{"Trimestre 1", iso(debut).c_str(), iso(QDate(y, 12, 20)).c_str()},
                            {"Trimestre 2", iso(QDate(y + 1, 1, 4)).c_str(), iso(QDate(y + 1, 3, 31)).c_str()},
                            {"Trimestre 3", iso(QDate(y + 1, 4, 1)).c_str(), iso(fin).c_str()}},
                           0);
                ecoles.push_back(e);
            }
        } catch (const Erreur& erreur) {
            FAIL() << erreur.message().toStdString();
        }
    }

    // A class `nom` of the year `annee` of the school, of its first class's level (16 000 a month,
    // 10 000 of fees): its id (empty when refused).
    QString classe_de(const Ecole& ecole, const QString& annee, const char* nom) const {
        const Json premiere = lire(QStringLiteral("/ressources/classes/") + ecole.classes[0] + QStringLiteral("/"));
        const auto classe = appeler("POST", QStringLiteral("/ressources/classes/"),
                                    Json{{"nom", nom},
                                         {"niveau", valeurs::champ(premiere, "niveau")},
                                         {"capacite", 40},
                                         {"tarif_mensuel", 16000},
                                         {"frais_inscription", 10000},
                                         {"annee_scolaire", j(annee)},
                                         {"ecole", j(ecole.ecole)}});
        EXPECT_EQ(classe.statut, 201) << classe.corps.toStdString();
        return classe.statut == 201 ? texte(classe.json, "id") : QString();
    }

    // His enrolments as his record lists them.
    std::vector<Json> siennes(const QString& eleve) const {
        const Json f = lire(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        const Json& l = valeurs::champ(valeurs::champ(f, "scolarite"), "inscriptions");
        return l.is_array() ? std::vector<Json>(l.begin(), l.end()) : std::vector<Json>();
    }

    // A pupil enrolled on the year's first day in the school `k`: the model's child.
    Enfant inscrire(Modele& m, int k, const char* prenom, const char* telephone) {
        Enfant e;
        e.prenom = QString::fromUtf8(prenom);
        Json corps{{"prenom", prenom},
                   {"nom", "Ngono"},
                   {"sexe", "F"},
                   {"date_naissance", "2016-03-12"},
                   {"classe", j(ecoles[k].classes[0])},
                   {"annee_scolaire", j(ecoles[k].annee)},
                   {"date_inscription", iso(m.debut)},
                   {"ecole", j(ecoles[k].ecole)}};
        if (telephone) {
            corps["tuteur_nom"] = "Jeanne Ngono";
            corps["tuteur_telephone"] = telephone;
        }
        const auto r = appeler("POST", QStringLiteral("/ressources/eleves/"), corps);
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        e.id = texte(r.json, "id");
        for (const Json& i : siennes(e.id))
            e.inscriptions.push_back(Inscrit{texte(i, "id"), k, ecoles[k].frais, {{m.debut, 0}}});
        EXPECT_EQ(e.inscriptions.size(), 1u);
        e.tenues.push_back(Tenue{m.debut, 0});
        return e;
    }

    // His row moved to the school `k` today: the new enrolment the record lists, or none when he
    // came back today to the one he had left today.
    void changer(Enfant& e, int k) {
        const QDate jour = aujourdhui();
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"),
                               Json{{"ecole", j(ecoles[k].ecole)}, {"classe", j(ecoles[k].classes[0])}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        // Back the same day to the class of the enrolment he had left that day: it holds him again,
        // and the one of the day's school is a stay that did not take place.
        if (e.tenues.size() >= 2 && e.tenues.back().de == jour &&
            !e.inscriptions[e.tenues[e.tenues.size() - 2].inscription].annulee &&
            e.inscriptions[e.tenues[e.tenues.size() - 2].inscription].ecole == k &&
            e.inscriptions[e.tenues[e.tenues.size() - 2].inscription].classe() == 0) {
            e.inscriptions[e.tenues.back().inscription].annulee = true;
            e.tenues.pop_back();
            return;
        }
        std::set<QString> connues;
        for (const Inscrit& i : e.inscriptions) connues.insert(i.id);
        QString nouvelle;
        for (const Json& i : siennes(e.id))
            if (!connues.contains(texte(i, "id")) && texte(i, "statut") == QStringLiteral("validee"))
                nouvelle = texte(i, "id");
        ASSERT_FALSE(nouvelle.isEmpty());
        // Enrolled already in the group that year, no second registration fee; every enrolment of
        // his cancelled, the class's fee.
        const bool dans_le_groupe =
            std::any_of(e.inscriptions.begin(), e.inscriptions.end(), [](const Inscrit& i) { return !i.annulee; });
        e.inscriptions.push_back(Inscrit{nouvelle, k, dans_le_groupe ? 0 : ecoles[k].frais, {{jour, 0}}});
        e.tenues.push_back(Tenue{jour, static_cast<int>(e.inscriptions.size()) - 1});
    }

    void payer(Enfant& e, int k, const char* type, const QDate& mois, long long montant) {
        Json v{{"inscription", j(e.inscriptions[k].id)},
               {"type_paiement", type},
               {"montant", montant},
               {"mode_paiement", "especes"},
               {"date_paiement", iso(aujourdhui())},
               {"ecole", j(ecoles[e.inscriptions[k].ecole].ecole)}};
        if (mois.isValid()) {
            v["mois"] = mois.month();
            v["annee"] = mois.year();
        } else {
            v["annee"] = debut.year();
        }
        const auto r = appeler("POST", QStringLiteral("/ressources/encaissements/"), v);
        ASSERT_EQ(r.statut, 201) << v.dump() << " " << r.corps.toStdString();
        e.payes[k] += montant;
        if (mois.isValid()) e.payes_mois[{k, mois}] += montant;
        e.versements.push_back(Versement{texte(r.json, "id"), k, aujourdhui(), mois, montant});
    }

    // The enrolments he left for another school of the group (none of them cancelled, none of
    // the closed school `clos`) that hold a credit, by the model.
    static std::map<QString, long long> laisses_en_avoir(const Modele& m, const Enfant& e, int clos) {
        std::map<QString, long long> r;
        for (std::size_t k = 0; k < e.inscriptions.size(); ++k)
            if (static_cast<int>(k) != e.courante() && !e.inscriptions[k].annulee && e.inscriptions[k].ecole != clos)
                if (const long long c = m.credit(e, static_cast<int>(k)); c > 0) r[e.inscriptions[k].id] = c;
        return r;
    }

    // A credit he left in a school he moved from given back from his record read there: the payment
    // its record names is the model's (of his payments there no larger than the credit, the latest
    // paid; none told apart when two share that day), refunded. "" when there is none to give back.
    std::string rendre_un_avoir(Modele& m, Enfant& e) {
        for (const auto& [id, credit] : laisses_en_avoir(m, e, -1)) {
            int k = 0;
            while (e.inscriptions[k].id != id) ++k;
            Versement* v = nullptr;
            for (Versement& x : e.versements)
                if (x.inscription == k && !x.rendu && x.montant <= credit && (!v || x.jour >= v->jour)) v = &x;
            const bool ex_aequo =
                v && std::count_if(e.versements.begin(), e.versements.end(), [&](const Versement& x) {
                         return x.inscription == k && !x.rendu && x.montant <= credit && x.jour == v->jour;
                     }) > 1;
            const Ecole& la = ecoles[e.inscriptions[k].ecole];
            const Json f = lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/?ecole=") + la.ecole);
            Json lu;
            for (const Json& a : valeurs::champ(f, "avoirs_laisses"))
                if (texte(a, "inscription") == id) lu = valeurs::champ(a, "versement_a_rendre");
            if (!v) {
                EXPECT_TRUE(lu.is_null()) << lu.dump();
                continue;
            }
            if (ex_aequo) continue;
            EXPECT_EQ(texte(lu, "id"), v->id);
            const auto r = appeler("PATCH", QStringLiteral("/ressources/encaissements/") + v->id + QStringLiteral("/"),
                                   Json{{"statut", "rembourse"}});
            EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
            if (r.statut != 200) return "";
            v->rendu = true;
            e.payes[k] -= v->montant;
            if (v->mois.isValid())
                e.payes_mois[{k, v->mois}] -= v->montant;
            else
                e.frais_payes.erase(k);
            return std::to_string(v->montant) + " laissés à " + la.nom.toStdString();
        }
        return "";
    }

    // Every reading of the table against the model; `clos` the school whose year is closed (its
    // label `annee_close`), -1: none.
    void verifier(const Modele& m, const std::string& etape, int clos = -1, const QString& annee_close = {}) {
        SCOPED_TRACE(etape);
        const QDate jour = aujourdhui();
        for (const Enfant& e : m.enfants) {
            SCOPED_TRACE(e.prenom.toStdString());
            const Json f = lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/"));
            const int sur = e.au_dossier(clos);
            EXPECT_EQ(texte(valeurs::champ(f, "inscription"), "id"), sur < 0 ? QString() : e.inscriptions[sur].id);
            // His row is of the school, class and year of the enrolment that holds him (the home
            // of each school counts its rows of its year).
            const Ecole& la_sienne = ecoles[e.inscriptions[e.courante()].ecole];
            const Json ligne = lire(QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"));
            EXPECT_EQ(texte(ligne, "ecole"), la_sienne.ecole);
            EXPECT_EQ(texte(ligne, "classe"), la_sienne.classes[e.inscriptions[e.courante()].classe()]);
            EXPECT_EQ(texte(ligne, "annee_scolaire"), la_sienne.annee);
            // Out of his class while the enrolment of his row is cancelled (the workstation's home
            // counts his row out by it), in it otherwise.
            EXPECT_EQ(valeurs::champ(ligne, "sans_inscription") == true, e.inscriptions[e.courante()].annulee)
                << "sans_inscription";
            // His record sums his enrolments standing in the open years (a cancelled one is a stay
            // that did not take place); none there, his latest one of the closed year. The closed
            // year's debt and credit are read enrolment by enrolment beside it.
            std::vector<int> ouvertes, closes;
            for (std::size_t k = 0; k < e.inscriptions.size(); ++k)
                if (!e.inscriptions[k].annulee)
                    (e.inscriptions[k].ecole == clos ? closes : ouvertes).push_back(static_cast<int>(k));
            if (ouvertes.empty() && !closes.empty()) ouvertes.push_back(closes.back());
            long long reste = 0, credit = 0;
            std::map<QString, long long> dus;
            for (const int k : ouvertes) {
                reste += m.reste(e, k);
                credit += m.credit(e, k);
                if (const long long d = m.du(e, k); d > 0) dus[e.inscriptions[k].id] = d;
            }
            EXPECT_EQ(entier(f, "reste_a_payer"), reste);
            EXPECT_EQ(entier(f, "credit"), credit);
            std::map<QString, std::pair<long long, long long>> arrieres, lus;
            for (const int k : closes)
                if (m.reste(e, k) > 0 || m.credit(e, k) > 0)
                    arrieres[e.inscriptions[k].id] = {m.reste(e, k), m.credit(e, k)};
            for (const Json& a : valeurs::champ(f, "arrieres"))
                lus[texte(a, "inscription")] = {entier(a, "reste_a_payer"), entier(a, "credit")};
            EXPECT_EQ(lus, arrieres) << "arriérés";
            std::map<QString, long long> au_dossier;
            for (const Json& l : valeurs::champ(f, "echeancier"))
                au_dossier[texte(l, "inscription")] += entier(l, "montant_du");
            EXPECT_EQ(au_dossier, dus);
            // What he left in credit in the schools he moved from, named on his record.
            std::map<QString, long long> laisses;
            for (const Json& a : valeurs::champ(f, "avoirs_laisses"))
                laisses[texte(a, "inscription")] = entier(a, "credit");
            EXPECT_EQ(laisses, laisses_en_avoir(m, e, clos)) << "avoirs laissés";
            // The record opens from every school he was in.
            for (const Inscrit& i : e.inscriptions) {
                EXPECT_EQ(appeler("GET", QStringLiteral("/eleves/") + e.id + QStringLiteral("/?ecole=") +
                                             ecoles[i.ecole].ecole)
                              .statut,
                          200);
            }
        }
        // Each family, on the whole perimeter and on each school's scope.
        for (std::size_t fa = 0; fa < familles.size(); ++fa)
            for (int portee = -1; portee < static_cast<int>(ecoles.size()); ++portee) {
                long long verse = 0, reste = 0, credit = 0, a_rendre = 0, arrieres = 0, avoir_clos = 0;
                bool y_fut = portee < 0;
                for (const Enfant& e : m.enfants) {
                    if (e.famille != static_cast<int>(fa)) continue;
                    for (std::size_t k = 0; k < e.inscriptions.size(); ++k) {
                        const Inscrit& i = e.inscriptions[k];
                        if (portee >= 0 && i.ecole != portee) continue;
                        y_fut = true;
                        if (i.annulee) {
                            // Paid for a stay that did not take place: to be given back.
                            if (i.ecole != clos) a_rendre += m.paye(e, static_cast<int>(k));
                        } else if (i.ecole == clos) {
                            arrieres += m.reste(e, static_cast<int>(k));
                            avoir_clos += m.credit(e, static_cast<int>(k));
                        } else {
                            verse += m.paye(e, static_cast<int>(k));
                            reste += m.reste(e, static_cast<int>(k));
                            credit += m.credit(e, static_cast<int>(k));
                        }
                    }
                }
                if (!y_fut) continue;
                SCOPED_TRACE("famille " + std::to_string(fa) + " portée " + std::to_string(portee));
                QString chemin = QStringLiteral("/parents/") + familles[fa] + QStringLiteral("/");
                if (portee >= 0) chemin += QStringLiteral("?ecole=") + ecoles[portee].ecole;
                const Json fiche = lire(chemin);
                std::map<QString, long long> chiffres;
                for (const Json& o : valeurs::champ(fiche, "onglets"))
                    for (const Json& b : valeurs::champ(o, "blocs"))
                        for (const Json& c : valeurs::champ(b, "chiffres"))
                            chiffres[texte(c, "libelle")] = francs(texte(c, "valeur"));
                EXPECT_EQ(chiffres[QStringLiteral("Versé cette année")], verse);
                EXPECT_EQ(chiffres[QStringLiteral("Reste à payer")], reste);
                EXPECT_EQ(chiffres[QStringLiteral("Avoir (trop-perçu)")], credit);
                EXPECT_EQ(chiffres[QStringLiteral("À rembourser")], a_rendre);
                if (clos >= 0) {
                    EXPECT_EQ(chiffres[QStringLiteral("Arriérés ") + annee_close], arrieres);
                    EXPECT_EQ(chiffres[QStringLiteral("Avoir (trop-perçu) ") + annee_close], avoir_clos);
                }
            }
        // Each school's head counts and money.
        const Json liste_ecoles = lire(QStringLiteral("/ecoles/"));
        for (std::size_t k = 0; k < ecoles.size(); ++k) {
            // A closed year's school reads its next year now (its pupils' debts are above).
            if (static_cast<int>(k) == clos) continue;
            const Ecole& ec = ecoles[k];
            SCOPED_TRACE(ec.nom.toStdString());
            long long presents = 0, du = 0, paye = 0, reste = 0, credit = 0, a_rendre = 0;
            std::map<QString, long long> par_classe;
            for (const QString& c : ec.classes) par_classe[c] = 0;
            for (const Enfant& e : m.enfants) {
                if (const int t = e.tenant(jour); t >= 0 && e.inscriptions[t].ecole == static_cast<int>(k)) {
                    ++presents;
                    ++par_classe[ec.classes[e.inscriptions[t].classe()]];
                }
                for (std::size_t i = 0; i < e.inscriptions.size(); ++i)
                    if (e.inscriptions[i].ecole != static_cast<int>(k)) {
                    } else if (e.inscriptions[i].annulee) {
                        // Paid to a stay that did not take place: to be given back, not paid.
                        a_rendre += m.paye(e, static_cast<int>(i));
                    } else {
                        du += m.du(e, static_cast<int>(i));
                        paye += m.paye(e, static_cast<int>(i));
                        reste += m.reste(e, static_cast<int>(i));
                        credit += m.credit(e, static_cast<int>(i));
                    }
            }
            EXPECT_EQ(entier(lire(QStringLiteral("/direction/?ecole=") + ec.ecole), "eleves"), presents);
            for (const Json& l : valeurs::champ(liste_ecoles, "ecoles"))
                if (texte(l, "id") == ec.ecole) {
                    EXPECT_EQ(entier(l, "eleves"), presents) << "Écoles";
                }
            std::map<QString, long long> mes;
            const Json mes_classes = lire(QStringLiteral("/mes-classes/?ecole=") + ec.ecole);
            for (const Json& c : valeurs::champ(mes_classes, "classes")) mes[texte(c, "id")] = entier(c, "effectif");
            EXPECT_EQ(mes, par_classe) << "Mes classes";
            const Json finances = lire(QStringLiteral("/finances/?ecole=") + ec.ecole);
            EXPECT_EQ(entier(finances, "total_du"), du);
            EXPECT_EQ(entier(finances, "total_paye"), paye);
            EXPECT_EQ(entier(finances, "reste_a_recouvrer"), reste);
            EXPECT_EQ(entier(finances, "credit"), credit);
            EXPECT_EQ(entier(finances, "a_rembourser"), a_rendre);
        }
    }

    // An empty model of the group's year, the clock at its first day.
    Modele au_debut() {
        Modele m;
        m.ecoles = &ecoles;
        m.debut = debut;
        m.fin = fin;
        aller(debut);
        return m;
    }

    // The year after the one of `ec`, from the day after its end, active or not.
    soutien::InstanceDemo::Reponse ouvrir_la_suivante(const Ecole& ec, bool active) {
        return appeler("POST", QStringLiteral("/ressources/annees-scolaires/"),
                       Json{{"ecole", j(ec.ecole)},
                            {"libelle", "Suivante"},
                            {"date_debut", iso(fin.addDays(1))},
                            {"date_fin", iso(fin.addYears(1))},
                            {"est_active", active}});
    }
    // Two days after the year's end, the year of `ec` closed.
    void clore(const Ecole& ec) {
        aller(fin.addDays(2));
        const auto close =
            appeler("POST", QStringLiteral("/ressources/annees-scolaires/") + ec.annee + QStringLiteral("/cloturer/"),
                    Json::object());
        EXPECT_EQ(close.statut, 200) << close.corps.toStdString();
    }
    // The year of `ec` closed and the next one opened: the closed year's label.
    QString clore_l_annee(const Ecole& ec) {
        clore(ec);
        const auto suivante = ouvrir_la_suivante(ec, true);
        EXPECT_EQ(suivante.statut, 201) << suivante.corps.toStdString();
        return texte(lire(QStringLiteral("/ressources/annees-scolaires/") + ec.annee + "/"), "libelle");
    }

    // The year of the school `clos` ended and closed, the next one opened; then, in the next year,
    // part of a debt of the closed year received today: on today's cash, off the arrears.
    template <class Tirer> void cloturer(Modele& m, int clos, Tirer& tirer, std::ostringstream& journal) {
        const Ecole& ec = ecoles[clos];
        const QString libelle = clore_l_annee(ec);
        if (HasFailure()) return;
        journal << iso(aujourdhui()) << " clôture de l'année de " << ec.nom.toStdString() << "\n";
        verifier(m, journal.str(), clos, libelle);
        if (HasFailure()) return;

        // What the closed year still asks: its registration fee or a month billed there and not
        // wholly paid naming it.
        struct Dette {
            Enfant* e;
            int k;
            QDate mois;  // null: the registration fee
            long long manque;
        };
        std::vector<Dette> dettes;
        for (Enfant& e : m.enfants)
            for (std::size_t k = 0; k < e.inscriptions.size(); ++k) {
                const Inscrit& i = e.inscriptions[k];
                if (i.annulee || i.ecole != clos || m.reste(e, static_cast<int>(k)) == 0) continue;
                if (!e.frais_payes.contains(static_cast<int>(k)) && i.frais > 0)
                    dettes.push_back({&e, static_cast<int>(k), QDate(), i.frais});
                for (const QDate& mo : m.mois())
                    if (Modele::facture(e, mo) == static_cast<int>(k))
                        if (const long long manque =
                                m.mensualite(e, static_cast<int>(k), mo) - e.payes_mois[{static_cast<int>(k), mo}];
                            manque > 0)
                            dettes.push_back({&e, static_cast<int>(k), mo, manque});
            }
        if (dettes.empty()) return;
        const Dette d = dettes[static_cast<std::size_t>(tirer(static_cast<int>(dettes.size())))];
        const long long montant = tirer(3) == 0 ? d.manque / 2 : d.manque;
        Json v{{"inscription", j(d.e->inscriptions[d.k].id)},
               {"type_paiement", d.mois.isValid() ? "mensualite" : "inscription"},
               {"annee", d.mois.isValid() ? d.mois.year() : debut.year()},
               {"montant", montant},
               {"mode_paiement", "especes"},
               {"date_paiement", iso(aujourdhui())}};
        if (d.mois.isValid()) v["mois"] = d.mois.month();
        const auto r = appeler("POST", QStringLiteral("/encaissements/"), v);
        ASSERT_EQ(r.statut, 201) << v.dump() << " " << r.corps.toStdString();
        d.e->payes[d.k] += montant;
        if (d.mois.isValid())
            d.e->payes_mois[{d.k, d.mois}] += montant;
        else
            d.e->frais_payes.insert(d.k);
        const QString recu = texte(r.json, "id");
        bool dans_la_caisse = false;
        const Json caisse = lire(QStringLiteral("/encaissements/?ecole=") + ec.ecole);
        for (const Json& l : valeurs::champ(caisse, "encaissements"))
            dans_la_caisse = dans_la_caisse || (texte(l, "id") == recu && entier(l, "montant") == montant);
        journal << iso(aujourdhui()) << " " << d.e->prenom.toStdString() << " paie " << montant
                << " de l'année close\n";
        EXPECT_TRUE(dans_la_caisse) << journal.str() << caisse.dump().substr(0, 2000);
        verifier(m, journal.str(), clos, libelle);
    }

    void parcourir(unsigned graine) {
        std::mt19937 hasard(graine);
        const auto tirer = [&](int n) { return static_cast<int>(hasard() % static_cast<unsigned>(n)); };
        Modele m = au_debut();
        // Three siblings of one family, one pupil of another, the first of each family with its guardian.
        const std::array<std::pair<const char*, int>, 4> qui{{{"Awa", 0}, {"Brice", 0}, {"Carine", 0}, {"Denis", 1}}};
        for (const auto& [prenom, famille] : qui) {
            const bool premier = m.enfants.empty() || m.enfants.back().famille != famille;
            Enfant e = inscrire(m, tirer(4) == 0 ? 1 + tirer(2) : 0, prenom,
                                premier ? (famille == 0 ? "+237 6 77 12 34 56" : "+237 6 99 88 77 66") : nullptr);
            if (HasFatalFailure() || e.id.isEmpty()) return;
            e.famille = famille;
            m.enfants.push_back(e);
        }
        for (int fa = 0; fa < 2; ++fa) {
            QString parent;
            Json ids = Json::array();
            for (const Enfant& e : m.enfants)
                if (e.famille == fa) {
                    ids.push_back(j(e.id));
                    if (parent.isEmpty())
                        parent = texte(
                            valeurs::champ(lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/")), "tuteur"),
                            "id");
                }
            ASSERT_FALSE(parent.isEmpty());
            const auto r = appeler("PATCH", QStringLiteral("/ressources/parents/") + parent + QStringLiteral("/"),
                                   Json{{"enfants", ids}});
            ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
            familles.push_back(parent);
        }
        verifier(m, "inscrits le " + iso(debut));
        if (HasFailure()) return;

        std::ostringstream journal;
        int annulees = 0;  // two at most in a history
        for (int pas = 0; pas < 16 && aujourdhui() < fin.addDays(-30); ++pas) {
            aller(aujourdhui().addDays(3 + tirer(24)));
            const QDate jour = aujourdhui();
            Enfant& e = m.enfants[static_cast<std::size_t>(tirer(static_cast<int>(m.enfants.size())))];
            // The enrolment of the school his row is in cancelled, no stay holds him: he may still
            // leave and come back, pay what his other enrolments ask, or enter another school of
            // the group.
            const bool sans_sejour = e.inscriptions[e.courante()].annulee;
            const int sa_ligne = e.inscriptions[e.courante()].ecole;
            const int ici = e.tenant(jour) >= 0 ? e.inscriptions[e.tenant(jour)].ecole : -1;
            const int geste = tirer(10);
            std::string fait;
            if (e.absent_le(jour)) {
                // Away: back today.
                const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"),
                                       Json{{"is_active", true}});
                ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
                e.absences.back().retour = jour;
                fait = "revient";
            } else if (sans_sejour && geste < 4) {
                // From no stay to another school of the group: a stay begins there today.
                const int vers = (sa_ligne + 1 + tirer(2)) % 3;
                changer(e, vers);
                fait = "entre, sans inscription qui tienne, à " + ecoles[vers].nom.toStdString();
            } else if (!sans_sejour && geste < 2) {
                const int vers = (ici + 1 + tirer(2)) % 3;
                changer(e, vers);
                fait = "change pour " + ecoles[vers].nom.toStdString();
            } else if (!sans_sejour && geste < 4) {
                const int vers = (ici + 1 + tirer(2)) % 3;
                changer(e, vers);
                if (HasFatalFailure()) return;
                changer(e, ici);
                fait = "change pour " + ecoles[vers].nom.toStdString() + " et revient le jour même";
            } else if (!sans_sejour && geste == 9 && ecoles[ici].classes.size() > 1) {
                // A change of class within his school.
                Inscrit& i = e.inscriptions[e.tenant(jour)];
                const int vers = (i.classe() + 1) % static_cast<int>(ecoles[ici].classes.size());
                const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"),
                                       Json{{"classe", j(ecoles[ici].classes[vers])}});
                ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
                i.classes.emplace_back(jour, vers);
                fait = "passe en classe " + std::to_string(vers);
            } else if (geste == 8 && annulees < 2) {
                // An enrolment of his cancelled, he was never there: the one that holds him, or one
                // he left for another school of the group (what it billed and what it was paid go
                // with it; the month he left it in is the next school's if he was there that month).
                // One he left is drawn first, two times in three.
                std::vector<int> quittees;
                for (int k = 0; k < static_cast<int>(e.inscriptions.size()); ++k)
                    if (k != e.courante() && !e.inscriptions[static_cast<std::size_t>(k)].annulee)
                        quittees.push_back(k);
                int k = ici >= 0 ? e.tenant(jour) : -1;
                if (!quittees.empty() && (k < 0 || tirer(3) != 0))
                    k = quittees[static_cast<std::size_t>(tirer(static_cast<int>(quittees.size())))];
                if (k < 0) continue;
                Inscrit& i = e.inscriptions[static_cast<std::size_t>(k)];
                const auto r =
                    appeler("PATCH", QStringLiteral("/ressources/inscriptions/") + i.id + QStringLiteral("/"),
                            Json{{"statut", "annulee"}});
                ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
                i.annulee = true;
                ++annulees;
                QDate quittee;  // the day he left it: the day the next enrolment holds him from
                for (std::size_t t = 0; t + 1 < e.tenues.size(); ++t)
                    if (e.tenues[t].inscription == k) quittee = e.tenues[t + 1].de;
                Modele::annuler_le_mouvement(e, k);
                fait = k == e.courante() ? "voit son inscription à " + ecoles[i.ecole].nom.toStdString() + " annulée"
                                         : "voit annulée son inscription à " + ecoles[i.ecole].nom.toStdString() +
                                               ", quittée le " + iso(quittee);
            } else if (geste == 4) {
                const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"),
                                       Json{{"is_active", false}});
                ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
                e.absences.push_back(Absence{jour, QDate()});
                fait = "part";
            } else if (geste >= 6 && std::any_of(m.enfants.begin(), m.enfants.end(), [&](Enfant& x) {
                           // The first pupil with a credit left to give back, him or another.
                           fait = rendre_un_avoir(m, x);
                           if (!fait.empty()) fait = "— l'avoir de " + x.prenom.toStdString() + " rendu : " + fait;
                           return !fait.empty();
                       })) {
            } else if (const int f = Modele::frais_a_payer(e); geste == 5 && f >= 0) {
                // The registration fee his first enrolment standing asks.
                payer(e, f, "inscription", QDate(), e.inscriptions[static_cast<std::size_t>(f)].frais);
                e.frais_payes.insert(f);
                fait =
                    "paie ses frais à " + ecoles[e.inscriptions[static_cast<std::size_t>(f)].ecole].nom.toStdString();
            } else if ((geste == 5 || geste == 6) && e.tenant(jour) >= 0) {
                // The rest of his year paid ahead where he is: every month it bills not wholly paid.
                const int k = e.tenant(jour);
                for (const QDate& mo : m.mois())
                    if (Modele::facture(e, mo) == k)
                        if (const long long manque = m.mensualite(e, k, mo) - e.payes_mois[{k, mo}]; manque > 0) {
                            payer(e, k, "mensualite", mo, manque);
                            if (HasFatalFailure()) return;
                        }
                fait = "paie d'avance le reste de son année à " + ecoles[e.inscriptions[k].ecole].nom.toStdString();
            } else {
                // A month billed and not wholly paid naming it: late, due, or ahead.
                std::vector<std::pair<int, QDate>> ouverts;
                for (const QDate& mo : m.mois())
                    if (const int k = Modele::facture(e, mo); k >= 0 && e.payes_mois[{k, mo}] < m.mensualite(e, k, mo))
                        ouverts.emplace_back(k, mo);
                if (ouverts.empty()) continue;
                const auto [k, mo] = ouverts[static_cast<std::size_t>(
                    tirer(static_cast<int>(std::min<std::size_t>(ouverts.size(), 6))))];
                const long long manque = m.mensualite(e, k, mo) - e.payes_mois[{k, mo}];
                payer(e, k, "mensualite", mo, tirer(3) == 0 ? manque / 2 : manque);
                fait = "paie " + iso(mo).substr(0, 7) + " à " + ecoles[e.inscriptions[k].ecole].nom.toStdString();
            }
            if (HasFatalFailure()) return;
            journal << iso(jour) << " " << e.prenom.toStdString() << " " << fait << "\n";
            verifier(m, journal.str());
            if (HasFailure()) return;
        }
        if (tirer(4) != 0) {
            cloturer(m, tirer(3), tirer, journal);
            if (HasFailure()) return;
        }
        // The walk, told so that a seed's history can be read back.
        std::cout << "graine " << graine << " :\n" << journal.str();
    }
};

// After the year of Douala is closed: a pupil who owes it reads his debt on his record's
// arrears and his family's « Arriérés », counted here from the model; part of it received today,
// in the next year, is on today's « Encaissements » of the school and comes off both.
struct GroupeClos : Groupe {};

TEST_F(GroupeClos, LaDetteDeLAnneeCloseSeLitEtSeRecoitAujourdhui) {
    if (HasFatalFailure()) return;
    Modele m = au_debut();
    Enfant e = inscrire(m, 0, "Awa", "+237 6 77 12 34 56");
    ASSERT_FALSE(e.id.isEmpty());
    payer(e, 0, "inscription", QDate(), e.inscriptions[0].frais);
    if (HasFatalFailure()) return;
    const QString famille =
        texte(valeurs::champ(lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/")), "tuteur"), "id");
    ASSERT_FALSE(famille.isEmpty());

    // The year ended and closed; the next one opened.
    const Ecole& douala = ecoles[0];
    const QString libelle = clore_l_annee(douala);
    ASSERT_FALSE(HasFailure());

    const auto lire_les_arrieres = [&] {
        const Json f = lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/"));
        long long reste = -1;
        for (const Json& a : valeurs::champ(f, "arrieres"))
            if (texte(a, "inscription") == e.inscriptions[0].id) reste = entier(a, "reste_a_payer");
        long long famille_doit = 0;
        const Json fiche = lire(QStringLiteral("/parents/") + famille + QStringLiteral("/"));
        for (const Json& o : valeurs::champ(fiche, "onglets"))
            for (const Json& b : valeurs::champ(o, "blocs"))
                for (const Json& c : valeurs::champ(b, "chiffres"))
                    if (texte(c, "libelle") == QStringLiteral("Arriérés ") + libelle)
                        famille_doit = francs(texte(c, "valeur"));
        return std::pair(reste, famille_doit);
    };
    EXPECT_EQ(lire_les_arrieres(), std::pair(m.reste(e, 0), m.reste(e, 0)));

    // September received today, booked in the open exercise: on today's cash, off the debt.
    const long long part = douala.mensualites[0];
    const auto r = appeler("POST", QStringLiteral("/encaissements/"),
                           Json{{"inscription", j(e.inscriptions[0].id)},
                                {"type_paiement", "mensualite"},
                                {"mois", debut.month()},
                                {"annee", debut.year()},
                                {"montant", part},
                                {"mode_paiement", "especes"},
                                {"date_paiement", iso(aujourdhui())}});
    ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    e.payes[0] += part;
    const QString recu = texte(r.json, "id");
    ASSERT_FALSE(recu.isEmpty()) << r.corps.toStdString();
    bool dans_la_caisse = false;
    const Json caisse = lire(QStringLiteral("/encaissements/?ecole=") + douala.ecole);
    for (const Json& v : valeurs::champ(caisse, "encaissements"))
        dans_la_caisse = dans_la_caisse || (texte(v, "id") == recu && entier(v, "montant") == part);
    EXPECT_TRUE(dans_la_caisse) << caisse.dump().substr(0, 2000);
    EXPECT_EQ(lire_les_arrieres(), std::pair(m.reste(e, 0), m.reste(e, 0)));
}

// A pupil enrolled into the next year by an enrolment is that year's pupil once the year he was in
// is closed: his row's class and year are those of the new enrolment (the lists and counts of the
// next year read his row), whether he was enrolled before the closure (the next year still to
// come) or after it (the form sends no year: the class gives it). A pupil of the closed year with
// no enrolment of the next one stays there; the next year's class counts the rows it holds, the
// closed year's class what it held on its last day.
TEST_F(GroupeClos, LInscritDeLAnneeSuivanteEnEstApresLaCloture) {
    if (HasFatalFailure()) return;
    Modele m = au_debut();
    const Ecole& douala = ecoles[0];
    std::vector<Enfant> enfants;
    for (const char* prenom : {"Awa", "Brice", "Carine"}) {
        enfants.push_back(inscrire(m, 0, prenom, nullptr));
        ASSERT_FALSE(enfants.back().id.isEmpty());
    }
    const Enfant &awa = enfants[0], &brice = enfants[1], &carine = enfants[2];
    aller(fin.addDays(-5));
    const auto suivante = ouvrir_la_suivante(douala, false);
    ASSERT_EQ(suivante.statut, 201) << suivante.corps.toStdString();
    const QString annee = texte(suivante.json, "id");
    const QString cm2 = classe_de(douala, annee, "CM2 Bonamoussadi");
    ASSERT_FALSE(cm2.isEmpty());
    std::map<QString, QString> nouvelles;  // pupil -> his enrolment of the next year
    const auto inscrire_en_cm2 = [&](const Enfant& e) {
        const auto r = appeler("POST", QStringLiteral("/ressources/inscriptions/"),
                               Json{{"eleve", j(e.id)},
                                    {"classe", j(cm2)},
                                    {"date_inscription", iso(fin.addDays(1))},
                                    {"statut", "validee"},
                                    {"ecole", j(douala.ecole)}});
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        EXPECT_EQ(texte(r.json, "annee_scolaire"), annee);
        nouvelles[e.id] = texte(r.json, "id");
    };
    // Carine enrolled while the year runs: her row stays in it.
    inscrire_en_cm2(carine);
    if (HasFatalFailure()) return;
    const auto sa_ligne = [&](const Enfant& e) {
        const Json l = lire(QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/"));
        return std::pair(texte(l, "classe"), texte(l, "annee_scolaire"));
    };
    const std::pair ici(douala.classes[0], douala.annee), la(cm2, annee);
    EXPECT_EQ(sa_ligne(carine), ici);

    clore(douala);
    ASSERT_FALSE(HasFailure());
    // Awa enrolled after the closure.
    inscrire_en_cm2(awa);
    if (HasFatalFailure()) return;
    EXPECT_EQ(sa_ligne(awa), la);
    EXPECT_EQ(sa_ligne(carine), la);
    EXPECT_EQ(sa_ligne(brice), ici);
    // The open year's class counts the rows it holds, the closed year's what it held on its last
    // day (the three of them), and each pupil's record stands on his enrolment of the year his row
    // names.
    EXPECT_EQ(entier(lire(QStringLiteral("/ressources/classes/") + cm2 + QStringLiteral("/")), "effectif"), 2);
    EXPECT_EQ(
        entier(lire(QStringLiteral("/ressources/classes/") + douala.classes[0] + QStringLiteral("/")), "effectif"),
        static_cast<long long>(enfants.size()));
    for (const Enfant& e : enfants) {
        const Json f = lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/"));
        EXPECT_EQ(texte(valeurs::champ(f, "inscription"), "id"),
                  nouvelles.count(e.id) ? nouvelles[e.id] : e.inscriptions[0].id)
            << e.prenom.toStdString();
    }
}

// A history too rare for the seeds, walked step by step against the same model: a pupil moved
// from Douala to Abidjan early in December, that enrolment cancelled (the move did not take place:
// he is in Douala again), then moving to Parakou later in the month: December is Douala's alone;
// Douala's enrolment cancelled in turn, December is Parakou's, where he spent its last days.
struct GroupeRare : Groupe {};

TEST_F(GroupeRare, LeMoisDUnMouvementAnnuleResteALEcoleQuiLeFacture) {
    if (HasFatalFailure()) return;
    Modele m = au_debut();
    m.enfants.push_back(inscrire(m, 0, "Awa", nullptr));
    Enfant& e = m.enfants.back();
    ASSERT_FALSE(e.id.isEmpty());
    const auto annuler = [&](int k) {
        const auto r = appeler("PATCH", QStringLiteral("/ressources/inscriptions/") + e.inscriptions[k].id + "/",
                               Json{{"statut", "annulee"}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        e.inscriptions[k].annulee = true;
        Modele::annuler_le_mouvement(e, k);
    };
    aller(QDate(debut.year(), 12, 5));
    changer(e, 1);
    ASSERT_FALSE(HasFatalFailure());
    aller(QDate(debut.year(), 12, 10));
    annuler(1);
    ASSERT_FALSE(HasFatalFailure());
    aller(QDate(debut.year(), 12, 20));
    changer(e, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(e.inscriptions.size(), 3u);
    verifier(m, "son passage à Abidjan annulé, passé de Douala à Parakou le 20/12");
    aller(QDate(debut.year() + 1, 1, 10));
    annuler(0);
    ASSERT_FALSE(HasFatalFailure());
    verifier(m, "son inscription à Douala annulée le 10/01");
}

// Awa paid her fees and September to November in Douala, then moved to Abidjan on 01/11: Douala
// holds a credit (its dues over her stay less her payments there, from the model). Her record, read
// on Douala's scope, names that enrolment's credit and the payment it gives back whole (of her
// payments there no larger than it, the latest paid, found here in the record's payment rows); the
// refund marks that payment refunded, and every reading of the model (her record, her family on
// each scope, each school's « Finances ») follows it; Douala's cash of the day lists it refunded and
// its journal books the refund today. A second refund her credit no longer covers is refused.
struct GroupeQuitte : Groupe {};

TEST_F(GroupeQuitte, LAvoirLaisseALEcoleQuitteeSeRendDepuisSaFiche) {
    if (HasFatalFailure()) return;
    Modele m = au_debut();
    m.enfants.push_back(inscrire(m, 0, "Awa", "+237 6 77 12 34 56"));
    Enfant& e = m.enfants.back();
    ASSERT_FALSE(e.id.isEmpty());
    familles.push_back(
        texte(valeurs::champ(lire(QStringLiteral("/eleves/") + e.id + QStringLiteral("/")), "tuteur"), "id"));
    ASSERT_FALSE(familles.back().isEmpty());
    const Ecole& douala = ecoles[0];
    aller(debut.addDays(1));
    payer(e, 0, "inscription", QDate(), e.inscriptions[0].frais);
    e.frais_payes.insert(0);
    for (int k = 0; k < 3; ++k) {
        aller(debut.addDays(5 + 12 * k));
        payer(e, 0, "mensualite", debut.addMonths(k), douala.mensualites[0]);
    }
    if (HasFatalFailure()) return;
    aller(debut.addMonths(2));
    changer(e, 1);
    if (HasFatalFailure()) return;
    const long long avoir = m.credit(e, 0);
    ASSERT_GT(avoir, 0) << "Douala holds a credit";
    verifier(m, "parti à Abidjan");

    const QString chemin = QStringLiteral("/eleves/") + e.id + QStringLiteral("/?ecole=") + douala.ecole;
    const auto laisses = [&] {
        std::map<QString, std::pair<long long, QString>> lus;  // enrolment -> (credit, payment to give back)
        const Json f = lire(chemin);
        for (const Json& a : valeurs::champ(f, "avoirs_laisses"))
            lus[texte(a, "inscription")] = {entier(a, "credit"), texte(valeurs::champ(a, "versement_a_rendre"), "id")};
        return lus;
    };
    // The payment the credit gives back whole: of her settled payments there no larger than it, the
    // latest paid.
    Json attendu;
    const Json avant = lire(chemin);
    for (const Json& v : valeurs::champ(valeurs::champ(avant, "scolarite"), "versements"))
        if (texte(v, "inscription") == e.inscriptions[0].id && texte(v, "statut") == QStringLiteral("paye") &&
            entier(v, "montant") <= avoir &&
            (attendu.is_null() || texte(v, "date_paiement") > texte(attendu, "date_paiement")))
            attendu = v;
    ASSERT_TRUE(attendu.is_object());
    const QString rendu = texte(attendu, "id");
    EXPECT_EQ(laisses(), (std::map<QString, std::pair<long long, QString>>{{e.inscriptions[0].id, {avoir, rendu}}}));

    const auto r = appeler("PATCH", QStringLiteral("/ressources/encaissements/") + rendu + QStringLiteral("/"),
                           Json{{"statut", "rembourse"}});
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    e.payes[0] -= entier(attendu, "montant");
    verifier(m, "avoir rendu");
    EXPECT_EQ(texte(lire(QStringLiteral("/ressources/encaissements/") + rendu + QStringLiteral("/")), "statut"),
              QStringLiteral("rembourse"));
    std::map<QString, std::pair<long long, QString>> restants;
    if (m.credit(e, 0) > 0) restants[e.inscriptions[0].id] = {m.credit(e, 0), QString()};
    auto lus = laisses();
    for (auto& [i, l] : lus) l.second.clear();
    EXPECT_EQ(lus, restants);
    // Today's cash of Douala lists it refunded; its journal books the refund today.
    bool dans_la_caisse = false;
    const Json caisse = lire(QStringLiteral("/encaissements/?ecole=") + douala.ecole);
    for (const Json& v : valeurs::champ(caisse, "encaissements"))
        dans_la_caisse =
            dans_la_caisse || (texte(v, "id") == rendu && texte(v, "statut") == QStringLiteral("rembourse"));
    EXPECT_TRUE(dans_la_caisse);
    long long rendu_ce_jour = 0;
    for (const Json& ecriture : soutien::toutes_les_lignes(*instance, QStringLiteral("ecritures")))
        if (texte(ecriture, "encaissement") == rendu &&
            texte(ecriture, "date") == QString::fromStdString(iso(aujourdhui())))
            for (const Json& l : valeurs::champ(ecriture, "lignes"))
                rendu_ce_jour += static_cast<long long>(valeurs::reel(valeurs::champ(l, "credit")).value_or(0.0));
    EXPECT_EQ(rendu_ce_jour, entier(attendu, "montant")) << "le remboursement au journal du jour";

    // Another of her payments there, which no credit covers any more: refused, nothing changes.
    const Json apres = lire(chemin);
    for (const Json& v : valeurs::champ(valeurs::champ(apres, "scolarite"), "versements"))
        if (texte(v, "inscription") == e.inscriptions[0].id && texte(v, "statut") == QStringLiteral("paye") &&
            entier(v, "montant") > m.credit(e, 0)) {
            const auto refus =
                appeler("PATCH", QStringLiteral("/ressources/encaissements/") + texte(v, "id") + QStringLiteral("/"),
                        Json{{"statut", "rembourse"}});
            EXPECT_EQ(refus.statut, 409) << refus.corps.toStdString();
            break;
        }
    verifier(m, "second remboursement refusé");
}

// A pupil enrolled into a year still to come while his year runs: his row stays in his class of
// today, and names his class of each year he holds a standing enrolment in (`par_annee`),
// whichever road enrolled him (« Inscriptions › Nouveau », the year transition), following a
// change of that enrolment's class and dropping the year once it is cancelled. What each row
// should name is computed here from the API's enrolment rows, and a copy fed with the API's pupil
// rows lists him in each of those years.
TEST_F(GroupeClos, LInscritDUneAnneeAVenirEstDansSesListesPendantLaSienne) {
    if (HasFatalFailure()) return;
    Modele m = au_debut();
    const Ecole& douala = ecoles[0];
    std::vector<Enfant> enfants;
    for (const char* prenom : {"Awa", "Brice", "Carine", "Daouda"}) {
        enfants.push_back(inscrire(m, 0, prenom, nullptr));
        ASSERT_FALSE(enfants.back().id.isEmpty());
    }
    const Enfant &awa = enfants[0], &brice = enfants[1], &carine = enfants[2];
    aller(debut.addMonths(3));
    const auto suivante = ouvrir_la_suivante(douala, false);
    ASSERT_EQ(suivante.statut, 201) << suivante.corps.toStdString();
    const QString annee = texte(suivante.json, "id");
    std::vector<QString> cm2;
    for (const char* nom : {"CM2 Bonamoussadi", "CM2 Akwa"}) {
        cm2.push_back(classe_de(douala, annee, nom));
        ASSERT_FALSE(cm2.back().isEmpty());
    }
    const auto inscrire_en = [&](const Enfant& e, const QString& classe) {
        const auto r = appeler("POST", QStringLiteral("/ressources/inscriptions/"),
                               Json{{"eleve", j(e.id)},
                                    {"classe", j(classe)},
                                    {"date_inscription", iso(fin.addDays(1))},
                                    {"statut", "validee"},
                                    {"ecole", j(douala.ecole)}});
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        return texte(r.json, "id");
    };
    // Carine by « Inscriptions › Nouveau »; Awa too, then cancelled; Brice into one class, then
    // moved to the other; the fourth by the year transition.
    inscrire_en(carine, cm2[0]);
    const QString d_awa = inscrire_en(awa, cm2[1]);
    const QString de_brice = inscrire_en(brice, cm2[0]);
    if (HasFailure()) return;
    EXPECT_EQ(appeler("PATCH", QStringLiteral("/ressources/inscriptions/") + d_awa + QStringLiteral("/"),
                      Json{{"statut", "annulee"}})
                  .statut,
              200);
    EXPECT_EQ(appeler("PATCH", QStringLiteral("/ressources/inscriptions/") + de_brice + QStringLiteral("/"),
                      Json{{"classe", j(cm2[1])}})
                  .statut,
              200);
    const auto passage = appeler("POST", QStringLiteral("/passage-annee/"),
                                 Json{{"ecole", j(douala.ecole)},
                                      {"source", j(douala.annee)},
                                      {"cible", j(annee)},
                                      {"lignes", Json::array({Json{{"inscription", j(enfants[3].inscriptions[0].id)},
                                                                   {"classe", j(cm2[0])},
                                                                   {"resultat", "admis"}}})}});
    EXPECT_EQ(passage.statut, 200) << passage.corps.toStdString();
    EXPECT_EQ(entier(passage.json, "crees"), 1) << passage.corps.toStdString();
    if (HasFailure()) return;

    // What the enrolment rows say: year -> pupil -> his class there.
    std::map<QString, std::map<QString, QString>> attendus;
    std::set<QString> miens;
    for (const Enfant& e : enfants) miens.insert(e.id);
    const Json page = lire(QStringLiteral("/ressources/inscriptions/?taille=1000"));
    for (const Json& i : valeurs::champ(page, "results"))
        if (miens.count(texte(i, "eleve")) && texte(i, "statut") != QStringLiteral("annulee") &&
            !valeurs::champ(i, "transfert_vers").is_object())
            attendus[texte(i, "annee_scolaire")][texte(i, "eleve")] = texte(i, "classe");
    ASSERT_EQ(attendus[annee].size(), 3u);  // Carine, Brice, the fourth
    ASSERT_EQ(attendus[douala.annee].size(), 4u);

    // Each row stays in his class of today, and names his class of each year he is enrolled in,
    // the entry of another year than his row's naming that year.
    std::vector<Json> lignes;
    for (const Enfant& e : enfants) {
        SCOPED_TRACE(e.prenom.toStdString());
        lignes.push_back(lire(QStringLiteral("/ressources/eleves/") + e.id + QStringLiteral("/")));
        const Json& l = lignes.back();
        EXPECT_EQ(texte(l, "classe"), douala.classes[0]);
        EXPECT_EQ(texte(l, "annee_scolaire"), douala.annee);
        std::map<QString, QString> siennes, nommees;
        for (const auto& [an, eleves] : attendus)
            if (eleves.count(e.id)) siennes[an] = eleves.at(e.id);
        const Json& par_annee = valeurs::champ(l, "par_annee");
        if (par_annee.is_object())
            for (const auto& [an, entree] : par_annee.items()) {
                const QString cet_an = QString::fromStdString(an);
                nommees[cet_an] = texte(entree, "classe");
                if (cet_an != douala.annee) {
                    EXPECT_EQ(texte(entree, "annee_scolaire"), cet_an);
                }
            }
        EXPECT_EQ(nommees, siennes);
    }
    // A copy fed with those rows lists each year's pupils with that year's class, counted alike,
    // and each pupil once when both years are viewed together.
    soutien::DossierTemporaire dossier;
    miroir::Miroir copie(dossier.chemin(), QStringLiteral("compte"));
    const QString eleves = QStringLiteral("eleves");
    copie.poser(eleves, lignes);
    for (const auto& [an, les_siens] : attendus) {
        SCOPED_TRACE(an.toStdString());
        std::map<QString, QString> lus;
        for (const Json& l : copie.lister(eleves, douala.ecole, Json(), QStringLiteral("nom"), std::nullopt, {an}))
            lus[texte(l, "id")] = texte(l, "classe");
        EXPECT_EQ(lus, les_siens);
        EXPECT_EQ(copie.compter(eleves, douala.ecole, Json(), {an}), static_cast<long long>(les_siens.size()));
    }
    const QStringList les_deux = {douala.annee, annee};
    EXPECT_EQ(copie.lister(eleves, douala.ecole, Json(), QString(), std::nullopt, les_deux).size(), enfants.size());
    EXPECT_EQ(copie.compter(eleves, douala.ecole, Json(), les_deux), static_cast<long long>(enfants.size()));
    copie.fermer();
}

TEST_P(Groupe, ChaqueLectureDeLEleveEtDeSaFamilleSuitLeModeleDeLAnnee) {
    if (HasFatalFailure()) return;
    parcourir(GetParam());
    if (HasFailure()) ADD_FAILURE() << "graine en échec : " << GetParam() << " (MIREVO_GRAINES=" << GetParam() << ")";
}

// Six seeds in the label (12 cancels an enrolment its pupil left in the month he entered it,
// its fee paid; 17 has a pupil leave and come back after his cancellation, then enter another
// school and owe it at its closure; 18 has one pay a school he left after his cancellation and
// enter it again); MIREVO_GRAINES (« 7 8 9 ») gives others, for a longer run or a replay.
std::vector<unsigned> graines() { return soutien::graines_ou({213, 4021, 77, 17, 12, 18}); }

INSTANTIATE_TEST_SUITE_P(Graines, Groupe, ::testing::ValuesIn(graines()));

}  // namespace
