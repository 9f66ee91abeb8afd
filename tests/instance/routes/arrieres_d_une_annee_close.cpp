// CTest label: l_annee_close_est_close
// What a family still owed at a year's closure stays owed and shown from the open year: the
// pupil's record names the closed year's arrears beside the open year's schedule, the family's
// record gives them and a closed year's credit as figures naming the year, and « Impayés » of the
// open year says each closed year's debts. A payment of the debt received today can be cancelled,
// and a payment the credit covers given back, both booked today in the open exercise, while a
// payment the closed year recorded, or one beyond the credit, cannot. Every expectation is counted
// here from the API's rows (enrolments, payments), on the school set up unlike the demo (its year
// of January to December closed with a pupil owing and another paid beyond his dues, a next year
// opened where the first is enrolled again) and on the demo's closed 2025-2026.
#include "soutien/ecole_autre.h"
#include "soutien/essai_sur_instance.h"

#include "socle/json.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using soutien::EcoleAutre;
using soutien::InstanceDemo;

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
long long n(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }

// The digits of a figure's text (« 12 500 F » -> 12500).
long long chiffres_de(const QString& texte) {
    QString c;
    for (const QChar ch : texte)
        if (ch.isDigit()) c += ch;
    return c.toLongLong();
}

class ArrieresDUneAnneeClose : public soutien::EssaiSurInstance<ArrieresDUneAnneeClose> {
protected:
    static void SetUpTestSuite() { instance_ = new InstanceDemo; }
    Json lire(const QString& chemin) {
        const auto r = appeler(QStringLiteral("GET"), chemin);
        EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.toStdString();
        return r.json;
    }
    QString creer(const QString& ressource, const Json& corps) {
        const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/%1/").arg(ressource), corps);
        EXPECT_EQ(r.statut, 201) << ressource.toStdString() << " " << r.corps.toStdString();
        return t(r.json, "id");
    }
    // Every row of a resource, page after page.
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
    // What each enrolment's settled payments brought.
    std::map<QString, long long> payes() {
        std::map<QString, long long> par_inscription;
        for (const Json& v : toutes(QStringLiteral("encaissements")))
            if (t(v, "statut") == QStringLiteral("paye")) par_inscription[t(v, "inscription")] += n(v, "montant");
        return par_inscription;
    }
    // What a validated enrolment of a whole year owes: its fees and its schooling less its
    // discount. Only for a pupil there from the year's first day who never left.
    static bool toute_l_annee(const Json& inscription, const Json& annee) {
        const Json& sorties = valeurs::champ(inscription, "sorties");
        return t(inscription, "statut") == QStringLiteral("validee") &&
               t(inscription, "date_inscription").left(10) <= t(annee, "date_debut") &&
               (!sorties.is_array() || sorties.empty()) && valeurs::champ(inscription, "paliers").empty();
    }
    static long long du_de(const Json& inscription) {
        const long long scolarite = n(inscription, "montant_scolarite");
        return n(inscription, "frais_inscription") + scolarite - std::clamp(n(inscription, "remise"), 0LL, scolarite);
    }
    // The figures of a family's record: label -> amount.
    std::map<QString, long long> chiffres_de_la_famille(const QString& parent, const QString& ecole) {
        std::map<QString, long long> figures;
        const Json fiche = lire(QStringLiteral("/parents/%1/?ecole=%2").arg(parent, ecole));
        for (const Json& onglet : valeurs::champ(fiche, "onglets"))
            for (const Json& bloc : valeurs::champ(onglet, "blocs"))
                for (const Json& f : valeurs::champ(bloc, "chiffres"))
                    figures[t(f, "libelle")] = chiffres_de(t(f, "valeur"));
        return figures;
    }
    // « Impayés » of the open year: its closed years' debts, by year.
    std::map<QString, Json> arrieres_des_impayes(const QString& ecole) {
        std::map<QString, Json> par_annee;
        const Json impayes = lire(QStringLiteral("/impayes/?ecole=%1").arg(ecole));
        for (const Json& a : valeurs::champ(impayes, "arrieres")) par_annee[t(a, "annee_scolaire")] = a;
        return par_annee;
    }
};

// The shared school's 2026 closed: a pupil owing on it, enrolled again in 2027, reads his arrears
// on his record beside his 2027 schedule; another, paid beyond his dues, keeps his credit; the
// family of both reads them as figures naming 2026; « Impayés » of 2027 says 2026's debts.
TEST_F(ArrieresDUneAnneeClose, une_dette_et_un_avoir_de_l_annee_close_restent_montres) {
    const EcoleAutre& e = soutien::creer_ecole_autre(*instance_);
    const QDate jour = instance_->horloge().toUTC().date();
    ASSERT_GT(jour.toString(Qt::ISODate), QString::fromLatin1(EcoleAutre::FIN)) << "l'année 2026 est finie";
    const QString doit = e.eleves.at(e.classe_frais).front();
    const QString avance = e.eleves.at(e.classe_frais).back();
    ASSERT_NE(doit, avance);
    const Json inscription_doit = lire(QStringLiteral("/ressources/inscriptions/%1/").arg(e.inscriptions.at(doit)));
    const Json inscription_avance = lire(QStringLiteral("/ressources/inscriptions/%1/").arg(e.inscriptions.at(avance)));
    const auto verser = [&](const Json& inscription, long long montant, const char* le) {
        creer(QStringLiteral("encaissements"), Json{{"inscription", t(inscription, "id").toStdString()},
                                                    {"type_paiement", "mensualite"},
                                                    {"mois", 2},
                                                    {"annee", 2026},
                                                    {"montant", montant},
                                                    {"mode_paiement", "especes"},
                                                    {"date_paiement", le}});
    };
    verser(inscription_doit, 20000, "2026-02-05");
    // The other pays his year, then the same 7 000 once more: a credit of a whole payment.
    verser(inscription_avance, du_de(inscription_avance), "2026-03-09");
    verser(inscription_avance, 7000, "2026-03-10");
    const QString parent =
        creer(QStringLiteral("parents"), Json{{"prenom", "Fanta"},
                                              {"nom", "Diarra"},
                                              {"lien", "mere"},
                                              {"ecole", e.ecole.toStdString()},
                                              {"enfants", {doit.toStdString(), avance.toStdString()}}});
    const auto close =
        appeler(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(e.annee),
                Json::object());
    ASSERT_EQ(close.statut, 200) << close.corps.toStdString();
    const QString ouverte = creer(QStringLiteral("annees-scolaires"), Json{{"ecole", e.ecole.toStdString()},
                                                                           {"libelle", "2027"},
                                                                           {"date_debut", "2027-01-01"},
                                                                           {"date_fin", "2027-12-31"},
                                                                           {"est_active", true}});
    const QString classe_2027 = creer(QStringLiteral("classes"), Json{{"nom", "Terminale R"},
                                                                      {"niveau", e.niveau_coefficients.toStdString()},
                                                                      {"capacite", 30},
                                                                      {"tarif_mensuel", 10000},
                                                                      {"frais_inscription", 3000},
                                                                      {"annee_scolaire", ouverte.toStdString()},
                                                                      {"ecole", e.ecole.toStdString()}});
    // Passed on to 2027 by the year transition, which enrols him there.
    const auto passage =
        appeler(QStringLiteral("POST"), QStringLiteral("/passage-annee/"),
                Json{{"ecole", e.ecole.toStdString()},
                     {"source", e.annee.toStdString()},
                     {"cible", ouverte.toStdString()},
                     {"lignes", Json::array({Json{{"inscription", t(inscription_doit, "id").toStdString()},
                                                  {"classe", classe_2027.toStdString()}}})}});
    ASSERT_EQ(passage.statut, 200) << passage.corps.toStdString();
    QString inscription_2027;
    for (const Json& i : toutes(QStringLiteral("inscriptions")))
        if (t(i, "eleve") == doit && t(i, "annee_scolaire") == ouverte) inscription_2027 = t(i, "id");
    ASSERT_FALSE(inscription_2027.isEmpty());

    // Counted from the rows: each 2026 enrolment's dues less its settled payments.
    const Json an = lire(QStringLiteral("/ressources/annees-scolaires/%1/").arg(e.annee));
    const std::map<QString, long long> paye = payes();
    const auto paye_de = [&](const Json& i) {
        const auto it = paye.find(t(i, "id"));
        return it == paye.end() ? 0LL : it->second;
    };
    ASSERT_TRUE(toute_l_annee(inscription_doit, an));
    ASSERT_TRUE(toute_l_annee(inscription_avance, an));
    const long long reste = du_de(inscription_doit) - paye_de(inscription_doit);
    const long long avoir = paye_de(inscription_avance) - du_de(inscription_avance);
    ASSERT_GT(reste, 0);
    ASSERT_EQ(avoir, 7000);

    // His record: the 2027 schedule, and 2026's arrears beside it, with the first instalment owed.
    const Json fiche = lire(QStringLiteral("/eleves/%1/").arg(doit));
    EXPECT_EQ(t(valeurs::champ(fiche, "inscription"), "id"), inscription_2027);
    const Json& arrieres = valeurs::champ(fiche, "arrieres");
    ASSERT_EQ(arrieres.size(), 1u) << json::compact(fiche);
    EXPECT_EQ(t(arrieres[0], "inscription"), t(inscription_doit, "id"));
    EXPECT_EQ(t(arrieres[0], "annee_libelle"), QString::fromLatin1(EcoleAutre::ANNEE));
    EXPECT_EQ(n(arrieres[0], "reste_a_payer"), reste);
    EXPECT_EQ(n(arrieres[0], "credit"), 0);
    // The payment named February and paid beyond it: the rest went to the registration fee, so
    // January, whole, is the first owed (the schooling less the discount in twelve equal months,
    // the remainder on December).
    ASSERT_GE(20000, n(inscription_doit, "frais_inscription") + 15000);
    const Json& echeance = valeurs::champ(arrieres[0], "echeance");
    EXPECT_EQ(t(echeance, "type_paiement"), QStringLiteral("mensualite"));
    EXPECT_EQ(n(echeance, "mois"), 1);
    EXPECT_EQ(n(echeance, "annee"), 2026);
    EXPECT_EQ(n(echeance, "reste"), (n(inscription_doit, "montant_scolarite") - n(inscription_doit, "remise")) / 12);
    // The other, in no open year, reads his 2026 schedule and its credit.
    const Json fiche_avance = lire(QStringLiteral("/eleves/%1/").arg(avance));
    EXPECT_EQ(n(fiche_avance, "credit"), avoir);
    EXPECT_EQ(n(fiche_avance, "reste_a_payer"), 0);

    // The family: both, each naming the year.
    const auto figures = chiffres_de_la_famille(parent, e.ecole);
    EXPECT_EQ(figures.count(QStringLiteral("Arriérés 2026")) ? figures.at(QStringLiteral("Arriérés 2026")) : -1, reste);
    EXPECT_EQ(figures.count(QStringLiteral("Avoir (trop-perçu) 2026"))
                  ? figures.at(QStringLiteral("Avoir (trop-perçu) 2026"))
                  : -1,
              avoir);

    // « Impayés » of 2027 says 2026's debts: every validated 2026 enrolment's dues less its
    // payments, each never below nought (all of its instalments are past).
    long long du_2026 = 0;
    for (const Json& i : toutes(QStringLiteral("inscriptions")))
        if (t(i, "annee_scolaire") == e.annee && t(i, "statut") == QStringLiteral("validee")) {
            ASSERT_TRUE(toute_l_annee(i, an)) << json::compact(i);
            du_2026 += std::max(0LL, du_de(i) - paye_de(i));
        }
    const auto dites = arrieres_des_impayes(e.ecole);
    ASSERT_EQ(dites.count(e.annee), 1u);
    EXPECT_EQ(t(dites.at(e.annee), "annee_libelle"), QString::fromLatin1(EcoleAutre::ANNEE));
    EXPECT_EQ(n(dites.at(e.annee), "total_du"), du_2026);
    EXPECT_GT(n(dites.at(e.annee), "total_lignes"), 0);
    // The open year's own list stays its own.
    const Json impayes = lire(QStringLiteral("/impayes/?ecole=%1").arg(e.ecole));
    for (const Json& l : valeurs::champ(impayes, "impayes"))
        EXPECT_NE(t(l, "inscription"), t(inscription_doit, "id")) << json::compact(l);

    // A payment of the debt received today, then cancelled: its entry and its cancellation's both
    // stand in the open exercise, today, and the debt is what it was. A payment the year itself
    // recorded still does not cancel.
    const QString aujourdhui = jour.toString(Qt::ISODate);
    const auto recu = appeler(QStringLiteral("POST"), QStringLiteral("/encaissements/"),
                              Json{{"inscription", t(inscription_doit, "id").toStdString()},
                                   {"type_paiement", "mensualite"},
                                   {"mois", 1},
                                   {"annee", 2026},
                                   {"montant", 4000},
                                   {"mode_paiement", "especes"},
                                   {"date_paiement", aujourdhui.toStdString()}});
    ASSERT_EQ(recu.statut, 201) << recu.corps.toStdString();
    const QString versement = t(recu.json, "id");
    const auto reste_de_la_fiche = [&] {
        const Json f = lire(QStringLiteral("/eleves/%1/").arg(doit));
        const Json& a = valeurs::champ(f, "arrieres");
        return a.is_array() && a.size() == 1 ? n(a[0], "reste_a_payer") : -1;
    };
    EXPECT_EQ(reste_de_la_fiche(), reste - 4000);
    const auto annule = appeler(QStringLiteral("POST"),
                                QStringLiteral("/ressources/encaissements/%1/annuler/").arg(versement), Json::object());
    ASSERT_EQ(annule.statut, 200) << annule.corps.toStdString();
    EXPECT_EQ(t(lire(QStringLiteral("/ressources/encaissements/%1/").arg(versement)), "statut"),
              QStringLiteral("annule"));
    int entrees = 0;
    for (const Json& l : toutes(QStringLiteral("ecritures")))
        if (t(l, "encaissement") == versement) {
            ++entrees;
            EXPECT_EQ(t(l, "annee_scolaire"), ouverte) << json::compact(l);
            EXPECT_EQ(t(l, "date"), aujourdhui) << json::compact(l);
        }
    EXPECT_EQ(entrees, 2) << "le versement et son annulation";
    EXPECT_EQ(reste_de_la_fiche(), reste);
    QString de_l_annee;
    for (const Json& v : toutes(QStringLiteral("encaissements")))
        if (t(v, "inscription") == t(inscription_doit, "id") && t(v, "statut") == QStringLiteral("paye"))
            de_l_annee = t(v, "id");
    ASSERT_FALSE(de_l_annee.isEmpty());
    const auto refusee =
        appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/%1/annuler/").arg(de_l_annee),
                Json::object());
    EXPECT_EQ(refusee.statut, 409) << refusee.corps.toStdString();
    EXPECT_TRUE(t(refusee.json, "detail").startsWith(QStringLiteral("L'année scolaire 2026 est close : ")))
        << refusee.corps.toStdString();
    EXPECT_EQ(t(lire(QStringLiteral("/ressources/encaissements/%1/").arg(de_l_annee)), "statut"),
              QStringLiteral("paye"));

    // The credit given back: the payment it covers refunded today, booked in the open exercise;
    // the record and the family no longer show it. A payment beyond the credit is not refunded.
    QString de_trop, du_an;
    for (const Json& v : toutes(QStringLiteral("encaissements")))
        if (t(v, "inscription") == t(inscription_avance, "id") && t(v, "statut") == QStringLiteral("paye"))
            (n(v, "montant") <= avoir ? de_trop : du_an) = t(v, "id");
    ASSERT_FALSE(de_trop.isEmpty());
    ASSERT_FALSE(du_an.isEmpty());
    const auto trop = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/encaissements/%1/").arg(du_an),
                              Json{{"statut", "rembourse"}});
    EXPECT_EQ(trop.statut, 409) << trop.corps.toStdString();
    EXPECT_TRUE(t(trop.json, "detail").startsWith(QStringLiteral("L'année scolaire 2026 est close : ")))
        << trop.corps.toStdString();
    const auto rendu = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/encaissements/%1/").arg(de_trop),
                               Json{{"statut", "rembourse"}});
    ASSERT_EQ(rendu.statut, 200) << rendu.corps.toStdString();
    EXPECT_EQ(t(lire(QStringLiteral("/ressources/encaissements/%1/").arg(du_an)), "statut"), QStringLiteral("paye"));
    Json remboursement;
    for (const Json& l : toutes(QStringLiteral("ecritures")))
        if (t(l, "encaissement") == de_trop && t(l, "date") == aujourdhui) remboursement = l;
    ASSERT_TRUE(remboursement.is_object());
    EXPECT_EQ(t(remboursement, "annee_scolaire"), ouverte);
    EXPECT_EQ(n(lire(QStringLiteral("/eleves/%1/").arg(avance)), "credit"), 0);
    EXPECT_EQ(chiffres_de_la_famille(parent, e.ecole).count(QStringLiteral("Avoir (trop-perçu) 2026")), 0u);
}

// The demo's closed 2025-2026: every pupil enrolled again in 2026-2027 who owes on it from a whole
// year reads it on his record, and « Impayés » of the open year says what the closed year's own
// list counts.
TEST_F(ArrieresDUneAnneeClose, les_arrieres_de_la_demo_se_lisent_de_l_annee_ouverte) {
    std::map<QString, Json> annees;
    for (const Json& a : toutes(QStringLiteral("annees-scolaires"))) annees[t(a, "id")] = a;
    const std::map<QString, long long> paye = payes();
    std::map<QString, std::vector<Json>> par_eleve;
    for (const Json& i : toutes(QStringLiteral("inscriptions")))
        if (t(i, "statut") == QStringLiteral("validee")) par_eleve[t(i, "eleve")].push_back(i);
    int vus = 0;
    for (const auto& [eleve, siennes] : par_eleve) {
        const Json* close = nullptr;
        bool ouverte = false;
        for (const Json& i : siennes) {
            const Json& an = annees[t(i, "annee_scolaire")];
            if (valeurs::champ(an, "cloturee") == true) close = &i;
            if (valeurs::champ(an, "est_active") == true && valeurs::champ(an, "cloturee") != true) ouverte = true;
        }
        if (!close || !ouverte || !toute_l_annee(*close, annees[t(*close, "annee_scolaire")])) continue;
        const auto p = paye.find(t(*close, "id"));
        const long long reste = du_de(*close) - (p == paye.end() ? 0 : p->second);
        if (reste <= 0) continue;
        if (++vus > 6) break;
        SCOPED_TRACE(eleve.toStdString());
        const Json fiche = lire(QStringLiteral("/eleves/%1/").arg(eleve));
        const Json& arrieres = valeurs::champ(fiche, "arrieres");
        ASSERT_EQ(arrieres.size(), 1u);
        EXPECT_EQ(t(arrieres[0], "inscription"), t(*close, "id"));
        EXPECT_EQ(t(arrieres[0], "annee_libelle"), t(annees[t(*close, "annee_scolaire")], "libelle"));
        EXPECT_EQ(n(arrieres[0], "reste_a_payer"), reste);
    }
    EXPECT_GT(vus, 0) << "des élèves de la démo doivent encore sur l'année close";

    for (const auto& [id, an] : annees) {
        if (valeurs::champ(an, "cloturee") != true) continue;
        const QString ecole = t(an, "ecole");
        const Json sienne = lire(QStringLiteral("/impayes/?ecole=%1&annee=%2").arg(ecole, id));
        const auto dites = arrieres_des_impayes(ecole);
        ASSERT_EQ(dites.count(id), 1u) << t(an, "libelle").toStdString();
        EXPECT_EQ(n(dites.at(id), "total_du"), n(sienne, "total_du"));
        EXPECT_EQ(n(dites.at(id), "total_lignes"), n(sienne, "total_lignes"));
        // Its own list says no other year's.
        EXPECT_TRUE(valeurs::champ(sienne, "arrieres").empty());
    }
}

}  // namespace
