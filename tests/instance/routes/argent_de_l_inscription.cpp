// CTest label: un_jour_une_ecole
// A payment belongs to the enrolment it pays: booked in that enrolment's school and year (or, that
// year closed, in its school's open exercise), naming one of that year's instalments, whatever
// school, year, month or kind of value a client sends; and no write clears what a family owes.
// On two schools of a group set up unlike the demo (Lomé and Kinshasa, October–July years, a
// closed 2025-2026 with debts, a fee of their own) and on the demo's rows:
// - another school's `ecole` or year, a month or a registration year of another school year, are
//   refused at their field and write nothing; numbers sent as text are those numbers;
// - a closed year's debt received in the open exercise settles its year's oldest instalment owed
//   and is cancelled;
// - a closed year's debt is read once on the record of a pupil with no open-year enrolment (the
//   arrear the schedule stands on says so);
// - an enrolment's amounts sent as [] or {} are refused, sent as "" or null read its class's fees
//   again; its date is never cleared; every field of the instance's own schema refuses a list or
//   an object, and a yes-or-no is never cleared;
// - an account of one school reads that school's share of a pupil who left it.
// Every expectation is counted here from the API's rows.
#include "soutien/ecoles_lome_kinshasa.h"
#include "soutien/essai_sur_instance.h"
#include "soutien/lectures_demo.h"

#include "donnees/schema.h"
#include "socle/json.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using soutien::EcolesLomeKinshasa;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
long long n(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }
Json j(const QString& s) { return json::utf8(s); }

class ArgentDeLInscription : public soutien::EssaiSurInstance<ArgentDeLInscription> {
protected:
    static void SetUpTestSuite() { instance_ = new InstanceDemo; }

    const EcolesLomeKinshasa& groupe() { return soutien::creer_ecoles_lome_kinshasa(*instance_); }
    Json lire(const QString& chemin) {
        const auto r = appeler(QStringLiteral("GET"), chemin);
        EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.toStdString();
        return r.json;
    }
    Json ligne(const char* ressource, const QString& id) {
        return lire(QStringLiteral("/ressources/%1/%2/").arg(QString::fromLatin1(ressource), id));
    }
    std::vector<Json> toutes(const QString& ressource) {
        std::vector<Json> lignes;
        QString chemin = QStringLiteral("/ressources/%1/?taille=1000").arg(ressource);
        while (!chemin.isEmpty()) {
            const Json page = lire(chemin);
            for (const Json& l : valeurs::champ(page, "results")) lignes.push_back(l);
            const QString suite = t(page, "next");
            chemin = suite.isEmpty() ? QString() : suite.mid(suite.indexOf(QStringLiteral("/api/v1/")) + 7);
        }
        return lignes;
    }
    // The pupil's enrolment of `annee`.
    Json inscription_de(const QString& eleve, const QString& annee) {
        for (const Json& i : toutes(QStringLiteral("inscriptions")))
            if (t(i, "eleve") == eleve && t(i, "annee_scolaire") == annee) return i;
        ADD_FAILURE() << "aucune inscription de " << eleve.toStdString() << " en " << annee.toStdString();
        return Json::object();
    }
    // The payments of an enrolment, of every state.
    std::vector<Json> versements_de(const QString& inscription) {
        std::vector<Json> siens;
        for (const Json& v : toutes(QStringLiteral("encaissements")))
            if (t(v, "inscription") == inscription) siens.push_back(v);
        return siens;
    }
    long long paye(const QString& inscription) {
        long long total = 0;
        for (const Json& v : versements_de(inscription))
            if (t(v, "statut") == QStringLiteral("paye")) total += n(v, "montant");
        return total;
    }
    // The months an October–July year bills, from its dates: each month from its first day's to
    // its last day's.
    static int mois_de(const Json& annee) {
        const QDate d = QDate::fromString(t(annee, "date_debut"), Qt::ISODate);
        const QDate f = QDate::fromString(t(annee, "date_fin"), Qt::ISODate);
        return (f.year() - d.year()) * 12 + f.month() - d.month() + 1;
    }
    // What a whole year's enrolment owes: its fees and its schooling less its discount.
    static long long du_de(const Json& i) {
        const long long scolarite = n(i, "montant_scolarite");
        return n(i, "frais_inscription") + scolarite - std::clamp(n(i, "remise"), 0LL, scolarite);
    }
    // What « Impayés » of the open year says a closed year of the school is still owed.
    long long du_des_arrieres(const QString& ecole, const QString& annee) {
        const Json impayes = lire(QStringLiteral("/impayes/?ecole=%1").arg(ecole));
        for (const Json& a : valeurs::champ(impayes, "arrieres"))
            if (t(a, "annee_scolaire") == annee) return n(a, "total_du");
        return 0;
    }
    // The same, counted from the rows: each validated enrolment of the year that was there all
    // year (the fixture's are), its dues less its settled payments, never below nought.
    long long du_clos(const QString& annee) {
        long long du = 0;
        for (const Json& i : toutes(QStringLiteral("inscriptions")))
            if (t(i, "annee_scolaire") == annee && t(i, "statut") == QStringLiteral("validee"))
                du += std::max(0LL, du_de(i) - paye(t(i, "id")));
        return du;
    }
    QString aujourdhui() { return instance_->horloge().toUTC().date().toString(Qt::ISODate); }
    // A refusal at the field `cle`, with a sentence.
    static void refuse_au_champ(const InstanceDemo::Reponse& r, const char* cle, const std::string& quoi) {
        EXPECT_EQ(r.statut, 400) << quoi << " " << r.corps.toStdString();
        const Json& champ = valeurs::champ(valeurs::champ(r.json, "champs"), cle);
        ASSERT_TRUE(champ.is_array() && !champ.empty()) << quoi << " " << r.corps.toStdString();
        EXPECT_FALSE(valeurs::texte_ou_vide(champ[0]).isEmpty()) << quoi;
    }
};

// Mbuyi's Kinshasa enrolment of the open year: a payment sent with Lomé's school or year, a month
// of another year, a registration year of another school year, or amounts that are no number, is
// refused at its field and writes nothing; the same payment sent with numbers as text is taken,
// in Kinshasa, for what it names.
TEST_F(ArgentDeLInscription, un_versement_est_de_l_ecole_et_de_l_annee_de_son_inscription) {
    const EcolesLomeKinshasa& g = groupe();
    const Json i = inscription_de(g.mbuyi, g.kinshasa.annee);
    const QString id = t(i, "id");
    ASSERT_EQ(t(i, "ecole"), g.kinshasa.ecole);
    const Json base{{"inscription", j(id)},
                    {"type_paiement", "mensualite"},
                    {"mois", 11},
                    {"annee", 2026},
                    {"montant", 10000},
                    {"mode_paiement", "especes"},
                    {"date_paiement", j(aujourdhui())}};
    struct Cas {
        const char* quoi;
        Json ajout;
        const char* champ;
    };
    const std::vector<Cas> cas = {
        {"l'école de Lomé", Json{{"ecole", j(g.lome.ecole)}, {"annee_scolaire", j(g.lome.annee)}}, "ecole"},
        {"l'année de Lomé", Json{{"annee_scolaire", j(g.lome.annee)}}, "annee_scolaire"},
        {"l'année close de Kinshasa", Json{{"annee_scolaire", j(g.kinshasa.annee_close)}}, "annee_scolaire"},
        {"janvier 2026", Json{{"mois", 1}, {"annee", 2026}}, "mois"},
        {"août 2027", Json{{"mois", 8}, {"annee", 2027}}, "mois"},
        {"janvier 2027 en texte d'une autre année", Json{{"mois", "1"}, {"annee", "2028"}}, "mois"},
        {"des frais de 2029", Json{{"type_paiement", "inscription"}, {"mois", nullptr}, {"annee", 2029}}, "annee"},
        {"un montant []", Json{{"montant", Json::array()}}, "montant"},
        {"un montant {}", Json{{"montant", Json::object()}}, "montant"},
        {"un montant \"\"", Json{{"montant", ""}}, "montant"},
        {"un montant null", Json{{"montant", nullptr}}, "montant"},
        {"un mois []", Json{{"mois", Json::array()}}, "mois"},
        {"une année {}", Json{{"annee", Json::object()}}, "annee"},
    };
    const std::size_t avant = versements_de(id).size();
    for (const Cas& c : cas) {
        Json corps = base;
        for (const auto& [k, v] : c.ajout.items()) corps[k] = v;
        refuse_au_champ(appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), corps), c.champ,
                        c.quoi);
    }
    EXPECT_EQ(versements_de(id).size(), avant) << "un versement refusé n'écrit rien";

    // Numbers as text, its own school and year named: taken in Kinshasa, as the numbers they are.
    Json texte = base;
    texte["mois"] = "1";
    texte["annee"] = " 2027 ";
    texte["montant"] = "25000";
    texte["ecole"] = j(g.kinshasa.ecole);
    texte["annee_scolaire"] = j(g.kinshasa.annee);
    const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), texte);
    ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    const Json v = ligne("encaissements", t(r.json, "id"));
    EXPECT_EQ(valeurs::champ(v, "montant"), Json(25000));
    EXPECT_EQ(valeurs::champ(v, "mois"), Json(1));
    EXPECT_EQ(valeurs::champ(v, "annee"), Json(2027));
    EXPECT_EQ(t(v, "ecole"), g.kinshasa.ecole);
    EXPECT_EQ(t(v, "annee_scolaire"), g.kinshasa.annee);
    EXPECT_TRUE(t(v, "numero_recu").contains(g.kinshasa.sigle)) << t(v, "numero_recu").toStdString();
    // Nothing of it in Lomé's books.
    for (const Json& e : toutes(QStringLiteral("ecritures")))
        if (t(e, "encaissement") == t(v, "id")) EXPECT_EQ(t(e, "ecole"), g.kinshasa.ecole) << json::compact(e);
    // Without a school, it is the enrolment's as well.
    Json sans = base;
    sans["mois"] = 2;
    sans["annee"] = 2027;
    const auto r2 = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), sans);
    ASSERT_EQ(r2.statut, 201) << r2.corps.toStdString();
    EXPECT_EQ(t(r2.json, "ecole"), g.kinshasa.ecole);
    EXPECT_EQ(paye(id), 25000 + 10000);
}

// A closed year's debt (Afi's, Lomé's 2025-2026, of which she holds no enrolment of the open year):
// a month or a registration year of another school year is refused, never turned into another
// instalment; another school's open year is refused; received today in Lomé's open exercise for a
// month of the closed year, it settles that year's oldest instalment owed and is cancelled. Her
// record reads the debt once.
TEST_F(ArgentDeLInscription, la_dette_d_une_annee_close_se_recoit_pour_ce_qu_elle_nomme) {
    const EcolesLomeKinshasa& g = groupe();
    const Json i = inscription_de(g.afi, g.lome.annee_close);
    const QString id = t(i, "id");
    const Json an = ligne("annees-scolaires", g.lome.annee_close);
    ASSERT_EQ(valeurs::champ(an, "cloturee"), Json(true));
    const long long reste = du_de(i) - paye(id);
    ASSERT_GT(reste, 30000);

    // Her record: the debt once, on the schedule or among the arrears, never both.
    const auto une_fois = [&](const QString& eleve, const QString& inscription, long long attendu) {
        const Json fiche = lire(QStringLiteral("/eleves/%1/").arg(eleve));
        long long lu = 0;
        int fois = 0;
        bool au_calendrier = false;
        for (const Json& e : valeurs::champ(fiche, "echeancier"))
            au_calendrier = au_calendrier || t(e, "inscription") == inscription;
        if (au_calendrier) {
            lu += n(fiche, "reste_a_payer");
            ++fois;
        }
        // An arrear that says its enrolment is the schedule's is read there, not again.
        for (const Json& a : valeurs::champ(fiche, "arrieres"))
            if (t(a, "inscription") == inscription) {
                if (valeurs::champ(a, "dans_l_echeancier") == true) {
                    EXPECT_TRUE(au_calendrier) << json::compact(fiche);
                    continue;
                }
                lu += n(a, "reste_a_payer");
                ++fois;
            }
        EXPECT_EQ(fois, 1) << json::compact(fiche);
        EXPECT_EQ(lu, attendu) << json::compact(fiche);
    };
    une_fois(g.afi, id, reste);

    const Json base{{"inscription", j(id)},
                    {"type_paiement", "mensualite"},
                    {"mois", 5},
                    {"annee", 2026},
                    {"montant", 20000},
                    {"mode_paiement", "especes"},
                    {"date_paiement", j(aujourdhui())}};
    struct Cas {
        const char* quoi;
        Json ajout;
        const char* champ;
    };
    const std::vector<Cas> cas = {
        {"janvier 2027", Json{{"mois", 1}, {"annee", 2027}}, "mois"},
        {"des frais de 2027", Json{{"type_paiement", "inscription"}, {"mois", nullptr}, {"annee", 2027}}, "annee"},
        {"l'année ouverte de Kinshasa", Json{{"annee_scolaire", j(g.kinshasa.annee)}}, "annee_scolaire"},
        {"l'école de Kinshasa", Json{{"ecole", j(g.kinshasa.ecole)}}, "ecole"},
    };
    const std::size_t avant = versements_de(id).size();
    for (const Cas& c : cas) {
        Json corps = base;
        for (const auto& [k, v] : c.ajout.items()) corps[k] = v;
        refuse_au_champ(appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), corps), c.champ,
                        c.quoi);
    }
    EXPECT_EQ(versements_de(id).size(), avant);
    une_fois(g.afi, id, reste);

    // May 2026, received today in Lomé's open exercise (named, or not): it settles the oldest
    // instalment of that year still owed, as the record names it, and is cancelled.
    Json premiere;
    const Json sa_fiche = lire(QStringLiteral("/eleves/%1/").arg(g.afi));
    for (const Json& a : valeurs::champ(sa_fiche, "arrieres"))
        if (t(a, "inscription") == id) premiere = valeurs::champ(a, "echeance");
    ASSERT_TRUE(premiere.is_object());
    for (const bool nommee : {true, false}) {
        SCOPED_TRACE(nommee ? "l'exercice ouvert nommé" : "sans année");
        Json corps = base;
        if (nommee) corps["annee_scolaire"] = j(g.lome.annee);
        const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), corps);
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        const Json v = ligne("encaissements", t(r.json, "id"));
        EXPECT_EQ(t(v, "type_paiement"), t(premiere, "type_paiement"));
        if (t(premiere, "type_paiement") == QStringLiteral("mensualite")) {
            EXPECT_EQ(n(v, "mois"), n(premiere, "mois"));
            EXPECT_EQ(n(v, "annee"), n(premiere, "annee"));
        }
        EXPECT_EQ(t(v, "ecole"), g.lome.ecole);
        EXPECT_EQ(t(v, "annee_scolaire"), g.lome.annee_close) << "le versement est de l'année de sa dette";
        une_fois(g.afi, id, reste - 20000);
        // « Impayés » of the open year counts it at once among the closed year's debts.
        EXPECT_EQ(du_des_arrieres(g.lome.ecole, g.lome.annee_close), du_clos(g.lome.annee_close));
        for (const Json& e : toutes(QStringLiteral("ecritures")))
            if (t(e, "encaissement") == t(v, "id")) EXPECT_EQ(t(e, "annee_scolaire"), g.lome.annee) << json::compact(e);
        const auto annule =
            appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/%1/annuler/").arg(t(v, "id")),
                    Json::object());
        ASSERT_EQ(annule.statut, 200) << annule.corps.toStdString();
        EXPECT_EQ(t(ligne("encaissements", t(v, "id")), "statut"), QStringLiteral("annule"));
        une_fois(g.afi, id, reste);
    }
    // The payment the closed year itself recorded still does not cancel.
    for (const Json& v : versements_de(id))
        if (t(v, "date_paiement").left(4) == QStringLiteral("2025")) {
            const auto r =
                appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/%1/annuler/").arg(t(v, "id")),
                        Json::object());
            EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
        }

    // Kossi, passed on to the open year: his closed debt among the arrears only, once.
    const Json ik = inscription_de(g.kossi, g.lome.annee_close);
    une_fois(g.kossi, t(ik, "id"), du_de(ik) - paye(t(ik, "id")));
}

// An enrolment's amounts: a list or an object refused at the field; "" or null read its class's
// fees again, as at its creation (the monthly fee over the months its year bills); its date is not
// cleared. What the family owes stays what it was.
TEST_F(ArgentDeLInscription, ce_qu_une_famille_doit_ne_se_vide_pas) {
    const EcolesLomeKinshasa& g = groupe();
    const Json i = inscription_de(g.mbuyi, g.kinshasa.annee);
    const QString chemin = QStringLiteral("/ressources/inscriptions/%1/").arg(t(i, "id"));
    const Json classe = ligne("classes", g.kinshasa.classe);
    const Json an = ligne("annees-scolaires", g.kinshasa.annee);
    const long long scolarite = n(classe, "tarif_mensuel") * mois_de(an);
    const long long frais = n(classe, "frais_inscription");
    ASSERT_EQ(n(i, "montant_scolarite"), scolarite);
    ASSERT_EQ(n(i, "frais_inscription"), frais);
    for (const char* cle : {"montant_scolarite", "frais_inscription"}) {
        for (const Json& forme : {Json::array(), Json::object()}) {
            SCOPED_TRACE(std::string(cle) + " " + json::compact(forme));
            refuse_au_champ(appeler(QStringLiteral("PATCH"), chemin, Json{{cle, forme}}), cle, cle);
        }
        // Another amount, then cleared: the class's again.
        ASSERT_EQ(appeler(QStringLiteral("PATCH"), chemin, Json{{cle, "1000"}}).statut, 200);
        EXPECT_EQ(n(lire(chemin), cle), 1000) << "un nombre en texte est ce nombre";
        for (const Json& forme : {Json(""), Json(nullptr), Json("  ")}) {
            SCOPED_TRACE(std::string(cle) + " " + json::compact(forme));
            const auto r = appeler(QStringLiteral("PATCH"), chemin, Json{{cle, forme}});
            ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
            EXPECT_EQ(n(lire(chemin), cle), std::string(cle) == "frais_inscription" ? frais : scolarite);
        }
    }
    for (const Json& forme : {Json::array(), Json::object(), Json(""), Json(nullptr)})
        refuse_au_champ(appeler(QStringLiteral("PATCH"), chemin, Json{{"date_inscription", forme}}), "date_inscription",
                        "date " + json::compact(forme));
    EXPECT_EQ(t(lire(chemin), "date_inscription").left(10), t(i, "date_inscription").left(10));
    // The year's « Active »: neither cleared nor given a list.
    const QString annee = QStringLiteral("/ressources/annees-scolaires/%1/").arg(g.kinshasa.annee);
    for (const Json& forme : {Json::array(), Json::object(), Json(""), Json(nullptr)})
        refuse_au_champ(appeler(QStringLiteral("PATCH"), annee, Json{{"est_active", forme}}), "est_active",
                        "est_active " + json::compact(forme));
    EXPECT_EQ(valeurs::champ(lire(annee), "est_active"), Json(true));
}

// Every field of the instance's own schema that holds one value (a number, a date, an hour, a
// reference, a yes or no) refuses a list and an object on a row of the demo, at its field, and
// the row keeps its value; a yes-or-no the row holds is not cleared.
TEST_F(ArgentDeLInscription, chaque_champ_refuse_une_valeur_d_un_autre_genre) {
    using instance::Genre;
    int refuses = 0, champs_vus = 0;
    std::set<std::string> ressources_vues;
    std::set<QString> ouvertes;
    for (const Json& a : toutes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "cloturee") != true && valeurs::champ(a, "est_active") == true)
            ouvertes.insert(t(a, "id"));
    for (const instance::Ressource* r : instance::Schema::demo().ordre()) {
        if (!r->modifie()) continue;
        const auto page = appeler(QStringLiteral("GET"),
                                  QStringLiteral("/ressources/%1/?taille=200").arg(QString::fromStdString(r->nom)));
        if (page.statut != 200) continue;
        const Json& lignes = valeurs::champ(page.json, "results");
        if (!lignes.is_array() || lignes.empty()) continue;
        // A row of an open year where the rows have years (a closed year's refuses every change).
        Json avant = lignes[0];
        for (const Json& l : lignes)
            if (ouvertes.count(t(l, "annee_scolaire"))) {
                avant = l;
                break;
            }
        const QString chemin = QStringLiteral("/ressources/%1/%2/").arg(QString::fromStdString(r->nom), t(avant, "id"));
        for (const instance::Champ& c : r->champs) {
            if (c.lecture_seule || c.creation_seule || c.systeme) continue;
            const bool un = c.genre == Genre::entier || c.genre == Genre::decimal || c.genre == Genre::date ||
                            c.genre == Genre::date_facultative || c.genre == Genre::heure || c.genre == Genre::ref ||
                            c.genre == Genre::booleen;
            if (!un) continue;
            ++champs_vus;
            std::vector<Json> formes = {Json::array(), Json::object(), Json::array({1})};
            if (c.genre == Genre::booleen) {
                formes.push_back("");
                if (valeurs::champ(avant, c.cle.c_str()).is_boolean()) formes.push_back(nullptr);
            }
            for (const Json& forme : formes) {
                const std::string quoi = r->nom + "." + c.cle + " = " + json::compact(forme);
                const auto rep = appeler(QStringLiteral("PATCH"), chemin, Json{{c.cle, forme}});
                EXPECT_NE(rep.statut, 200) << quoi << " " << rep.corps.toStdString();
                if (rep.statut == 400) {
                    const Json& champ = valeurs::champ(valeurs::champ(rep.json, "champs"), c.cle.c_str());
                    EXPECT_TRUE(champ.is_array() && !champ.empty()) << quoi << " " << rep.corps.toStdString();
                    ++refuses;
                    ressources_vues.insert(r->nom);
                }
            }
        }
        const auto apres = appeler(QStringLiteral("GET"), chemin);
        ASSERT_EQ(apres.statut, 200) << chemin.toStdString();
        for (const instance::Champ& c : r->champs)
            EXPECT_EQ(valeurs::champ(apres.json, c.cle.c_str()), valeurs::champ(avant, c.cle.c_str()))
                << r->nom << "." << c.cle;
    }
    EXPECT_GT(champs_vus, 100);
    EXPECT_GT(refuses, 200) << "des champs refusés à leur place";
    for (const char* nom : {"inscriptions", "classes", "enseignants", "annees-scolaires", "personnel"})
        EXPECT_TRUE(ressources_vues.count(nom)) << nom;
}

// An account of one school reads, of a pupil who left it for another school of the group, that
// school's share only, as his family's record does: the enrolment there, what is left on it, its
// class; the whole group's account reads the other school's too.
TEST_F(ArgentDeLInscription, un_compte_d_une_ecole_lit_la_part_de_son_ecole) {
    const QString jeton = instance_->jeton(soutien::VIE_SCOLAIRE, soutien::MDP_ROLES);
    // Its school: the one of every class it reads.
    const auto r =
        instance_->appeler(QStringLiteral("GET"), QStringLiteral("/ressources/classes/?taille=1000"), nullptr, jeton);
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    std::set<QString> vues;
    for (const Json& c : valeurs::champ(r.json, "results")) vues.insert(t(c, "ecole"));
    ASSERT_EQ(vues.size(), 1u) << "un compte d'une seule école";
    const QString sienne = *vues.begin();
    // A pupil of that school's open year, owing there, moved today to another school of the demo
    // with a class of the open year.
    std::map<QString, Json> annees;
    for (const Json& a : toutes(QStringLiteral("annees-scolaires"))) annees[t(a, "id")] = a;
    const auto ouverte = [&](const QString& annee) {
        return valeurs::champ(annees[annee], "est_active") == true && valeurs::champ(annees[annee], "cloturee") != true;
    };
    // A school of the demo (not one another test of this file made), with a class of its open year.
    const EcolesLomeKinshasa& g = groupe();
    QString autre, classe_autre;
    for (const Json& c : toutes(QStringLiteral("classes")))
        if (autre.isEmpty() && t(c, "ecole") != sienne && t(c, "ecole") != g.lome.ecole &&
            t(c, "ecole") != g.kinshasa.ecole && ouverte(t(c, "annee_scolaire"))) {
            autre = t(c, "ecole");
            classe_autre = t(c, "id");
        }
    ASSERT_FALSE(autre.isEmpty());
    Json partie;
    for (const Json& i : toutes(QStringLiteral("inscriptions")))
        if (partie.is_null() && t(i, "ecole") == sienne && t(i, "statut") == QStringLiteral("validee") &&
            ouverte(t(i, "annee_scolaire")) && du_de(i) > paye(t(i, "id")) &&
            valeurs::champ(i, "transfert_vers").is_null() && valeurs::champ(i, "sorties").empty())
            partie = i;
    ASSERT_TRUE(partie.is_object());
    const QString eleve = t(partie, "eleve");
    const auto move = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/%1/").arg(eleve),
                              Json{{"ecole", j(autre)}, {"classe", j(classe_autre)}});
    ASSERT_EQ(move.statut, 200) << move.corps.toStdString();

    // What the group's account reads of each enrolment: its cost over his stay there.
    const Json groupe = lire(QStringLiteral("/eleves/%1/").arg(eleve));
    std::map<QString, long long> reste_par_ecole;
    for (const Json& l : valeurs::champ(valeurs::champ(groupe, "scolarite"), "inscriptions")) {
        if (t(l, "statut") != QStringLiteral("validee") || !ouverte(t(l, "annee_scolaire"))) continue;
        const Json row = ligne("inscriptions", t(l, "id"));
        reste_par_ecole[t(row, "ecole")] += std::max(0LL, n(l, "montant_total") - paye(t(l, "id")));
    }
    ASSERT_EQ(reste_par_ecole.count(sienne), 1u);
    ASSERT_EQ(reste_par_ecole.count(autre), 1u);
    EXPECT_EQ(n(groupe, "reste_a_payer"), reste_par_ecole[sienne] + reste_par_ecole[autre]);

    const auto la_sienne =
        instance_->appeler(QStringLiteral("GET"), QStringLiteral("/eleves/%1/").arg(eleve), nullptr, jeton);
    ASSERT_EQ(la_sienne.statut, 200) << la_sienne.corps.toStdString();
    const Json& f = la_sienne.json;
    EXPECT_EQ(n(f, "reste_a_payer"), reste_par_ecole[sienne]) << json::compact(f);
    EXPECT_EQ(t(valeurs::champ(f, "inscription"), "id"), t(partie, "id"));
    EXPECT_EQ(t(valeurs::champ(f, "eleve"), "classe_nom"), t(ligne("classes", t(partie, "classe")), "nom"));
    for (const Json& e : valeurs::champ(f, "echeancier")) EXPECT_EQ(t(e, "ecole"), sienne) << json::compact(e);
    for (const Json& l : valeurs::champ(valeurs::champ(f, "scolarite"), "inscriptions"))
        EXPECT_EQ(t(ligne("inscriptions", t(l, "id")), "ecole"), sienne) << json::compact(l);
}

}  // namespace
