// CTest label: grande_ecole
// The head's and the cash desk's figures (/direction/, /finances/, /impayes/) are those that a
// straightforward reading of the school's rows gives: every row read whole through the resource
// addresses, and summed here.
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/sejour_attendu.h"

#include "donnees/bureau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

using soutien::InstanceDemo;

namespace {

// A field that is not a string reads as empty text, so a null status or date fails the comparisons
// below instead of throwing.
std::string t(const Json& ligne, const char* cle) {
    const Json& v = valeurs::champ(ligne, cle);
    return v.is_string() ? v.get<std::string>() : std::string();
}
std::string i(const Json& ligne, const char* cle) { return soutien::id(valeurs::champ(ligne, cle)).toStdString(); }

struct Attendu {
    // `paye` adds the payments of validated enrolments only, while `valides` adds each paid row of
    // the year whatever the state of its enrolment, so the two can differ.
    long long inscrits = 0, classes = 0, enseignants = 0, du = 0, paye = 0, valides = 0;
    long long presents = 0;  // of those enrolled, the pupils in the school on the day (a year ended: its last)
    long long impayes = 0, lignes_impayees = 0;
    std::map<std::string, long long> par_mois;  // "YYYY-MM" -> paid that month, any year of the school
    std::map<std::string, long long> absences;  // "YYYY-MM-DD" -> absences of the scope
};

// The figures of one school's open year, from its rows.
Attendu calculer(api::client::ClientApi& client, const QString& ecole, const std::string& annee,
                 const std::string& debut, const std::string& fin, const std::string& jour) {
    Attendu a;
    const auto dans = [&](const Json& l) {
        return i(l, "ecole") == ecole.toStdString() && i(l, "annee_scolaire") == annee;
    };
    for (const Json& c : soutien::toutes(client, QStringLiteral("classes"))) a.classes += dans(c);
    // A set, because a teacher with several assignments in the year counts once.
    std::set<std::string> profs;
    for (const Json& x : soutien::toutes(client, QStringLiteral("affectations-enseignant")))
        if (dans(x)) profs.insert(i(x, "enseignant"));
    a.enseignants = static_cast<long long>(profs.size());
    // Enrolment id -> (payment type, month, year) -> sum paid, so that several payments naming the
    // same instalment add up.
    std::map<std::string, std::map<std::tuple<std::string, int, int>, long long>> payes;
    std::map<std::string, long long> total_paye;
    for (const Json& v : soutien::toutes(client, QStringLiteral("encaissements"))) {
        if (t(v, "statut") != "paye" || i(v, "ecole") != ecole.toStdString()) continue;
        // Summed before the year is tested: the monthly chart reaches back twelve months and can
        // cross into an earlier school year. A payment of 2026-01-12 goes under "2026-01".
        a.par_mois[t(v, "date_paiement").substr(0, 7)] += soutien::n(v, "montant");
        if (!dans(v)) continue;
        // Fees are filed under month 0 and year 0 whatever the row carries, the key by which they
        // are looked up further down.
        const bool frais = t(v, "type_paiement") == "inscription";
        payes[i(v, "inscription")][{t(v, "type_paiement"), frais ? 0 : int(soutien::n(v, "mois")),
                                    frais ? 0 : int(soutien::n(v, "annee"))}] += soutien::n(v, "montant");
        // Takes payments of every type, including those that name no instalment of the schedule;
        // what the named ones leave over is worked out from this total.
        total_paye[i(v, "inscription")] += soutien::n(v, "montant");
        a.valides += soutien::n(v, "montant");
    }
    for (const Json& x : soutien::toutes(client, QStringLiteral("absences")))
        if (dans(x)) ++a.absences[t(x, "date").substr(0, 10)];
    const auto mois = instance::bureau::mois_scolaires(debut, fin);
    for (const Json& x : soutien::toutes(client, QStringLiteral("inscriptions"))) {
        if (!dans(x) || t(x, "statut") != "validee") continue;
        const std::string id = i(x, "id");
        const long long frais = soutien::n(x, "frais_inscription"), scolarite = soutien::n(x, "montant_scolarite");
        // The discount is held between nothing and the whole schooling, so the net amount cannot
        // go below zero.
        const long long remise = std::clamp(soutien::n(x, "remise"), 0LL, scolarite);
        ++a.inscrits;
        // ISO dates compare as text in date order, so `std::min` gives the earlier day.
        if (soutien::dans_l_ecole_le(x, QDate::fromString(QString::fromStdString(std::min(jour, fin)), Qt::ISODate)))
            ++a.presents;
        a.du += frais;
        a.paye += total_paye[id];
        auto& siens = payes[id];
        std::string le = t(x, "date_inscription").substr(0, 10);
        // An enrolment without a full ten-character date owes its fees from the year's first day.
        if (le.size() != 10) le = debut;
        // The fees, then each month (the schooling less the discount over the months, the
        // remainder on the last); each payment first to what it names, the rest to the open
        // instalments in order; late from the day after the due day.
        std::vector<std::pair<std::string, long long>> dus{{le, frais}};
        std::vector<long long> nommes{siens[{"inscription", 0, 0}]};
        // For example, 100000 over 9 months gives 11111 a month and 11112 on the last. Without
        // months the loop does not run, so nothing is divided by zero.
        const long long net = scolarite - remise, n = static_cast<long long>(mois.size());
        for (long long k = 0; k < n; ++k) {
            const auto [m, an] = mois[static_cast<std::size_t>(k)];
            // A month of which he spent no day in the school is not owed.
            dus.emplace_back(std::to_string(an) + "-" + instance::bureau::deux(m) + "-" +
                                 instance::bureau::deux(instance::bureau::jour_d_echeance()),
                             soutien::doit_le_mois(x, m, an) ? net / n + (k == n - 1 ? net % n : 0) : 0);
            a.du += dus.back().second;
            // Pushed even for a month owed at 0, since `dus` and `nommes` are read by the same
            // index, the fees being at 0.
            nommes.push_back(siens[{"mensualite", m, an}]);
        }
        std::vector<long long> restes;
        long long pose = 0;
        for (std::size_t k = 0; k < dus.size(); ++k) {
            // A named payment covers at most its own instalment. With 5000 due and 7000 paid for
            // that month, 5000 is placed and 2000 stays free for the others.
            const long long pris = std::min(nommes[k], dus[k].second);
            restes.push_back(dus[k].second - pris);
            pose += pris;
        }
        // Free money is the excess over named instalments plus whatever named a month that is not
        // owed or not in the schedule. In the example, the 2000 brings the next open instalment of
        // 5000 down to 3000.
        long long libre = total_paye[id] - pose;
        for (long long& r : restes) {
            const long long part = std::min(libre, r);
            r -= part;
            libre -= part;
        }
        // Compared with today even when the year has ended, and strictly: an instalment due today
        // is not late yet.
        for (std::size_t k = 0; k < dus.size(); ++k)
            if (dus[k].first < jour && restes[k] > 0) {
                a.impayes += restes[k];
                // Counts instalments, not pupils: one pupil with three late months adds three.
                ++a.lignes_impayees;
            }
    }
    return a;
}

}  // namespace

TEST(GrandeInstanceVues, ChiffresDeLaDirectionEtDeLaCaisseTiresDesLignes) {
    InstanceDemo instance;
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    // The day comes from the instance's clock, which the expected lateness and presence must
    // follow.
    const std::string jour = instance.horloge().date().toString(Qt::ISODate).toStdString();
    const std::vector<Json> ecoles = soutien::toutes(client, QStringLiteral("ecoles"));
    ASSERT_GE(ecoles.size(), 1u);
    for (const Json& e : ecoles) {
        const QString ecole = soutien::id(valeurs::champ(e, "id"));
        SCOPED_TRACE(ecole.toStdString());
        const Json annee = soutien::annees_de(client, ecole).first;
        if (annee.is_null()) continue;
        const std::string debut = t(annee, "date_debut"), fin_annee = t(annee, "date_fin").substr(0, 10);
        // The charts stop at this capped day, but `calculer` is given the uncapped end of the year
        // because the schedule needs all its months.
        const std::string fin = std::min(jour, fin_annee);
        const Attendu a = calculer(client, ecole, i(annee, "id"), debut, fin_annee, jour);
        // These guards keep the equalities below from passing on zeros alone.
        ASSERT_GT(a.inscrits, 0);
        ASSERT_GT(a.valides, 0);
        ASSERT_GT(a.lignes_impayees, 0);

        const api::client::Params p{{QStringLiteral("ecole"), ecole}};
        const Json d = client.get(QStringLiteral("/direction/"), p);
        EXPECT_EQ(d["eleves"], a.presents);
        EXPECT_EQ(d["classes"], a.classes);
        EXPECT_EQ(d["enseignants"], a.enseignants);
        // When more was paid than is due, nothing remains to recover, rather than a negative sum.
        EXPECT_EQ(d["reste_a_recouvrer"], std::max(0LL, a.du - a.paye));
        // Whole percent, rounded down: 2 paid of 3 due gives 66.
        EXPECT_EQ(d["taux_recouvrement"], a.du > 0 ? a.paye * 100 / a.du : 0);
        // The twelve months and fourteen days ending on the scope's last day.
        const Json& recu = d["graphiques"]["encaissements"];
        ASSERT_EQ(recu.size(), 12u);
        const QDate dernier = QDate::fromString(QString::fromStdString(fin), Qt::ISODate);
        long long vus = 0;
        for (int k = 0; k < 12; ++k) {
            // `addMonths` falls back to the month's last day when needed (31 March less one month
            // is still in February), so no month is skipped or repeated.
            const std::string m = dernier.addMonths(k - 11).toString(QStringLiteral("yyyy-MM")).toStdString();
            const auto it = a.par_mois.find(m);
            EXPECT_EQ(recu[k]["valeur"], it == a.par_mois.end() ? 0 : it->second) << m;
            vus += recu[k]["valeur"].get<long long>();
        }
        EXPECT_GT(vus, 0);
        const Json& absents = d["graphiques"]["absences"];
        ASSERT_EQ(absents.size(), 14u);
        for (int k = 0; k < 14; ++k) {
            const std::string j = dernier.addDays(k - 13).toString(Qt::ISODate).toStdString();
            const auto it = a.absences.find(j);
            EXPECT_EQ(absents[k]["valeur"], it == a.absences.end() ? 0 : it->second) << j;
        }

        const Json f = client.get(QStringLiteral("/finances/"), p);
        // Here all validated enrolments count, including pupils who have left, unlike `eleves`
        // above.
        EXPECT_EQ(f["inscriptions"], a.inscrits);
        EXPECT_EQ(f["total_du"], a.du);
        EXPECT_EQ(f["total_paye"], a.paye);
        EXPECT_EQ(f["encaissements_valides"], a.valides);

        const Json im = client.get(QStringLiteral("/impayes/"), p);
        EXPECT_EQ(im["total_du"], a.impayes);
        EXPECT_EQ(im["total_lignes"], a.lignes_impayees);
        long long montre = 0;
        for (const Json& l : im["impayes"]) montre += l["montant"].get<long long>();
        // The list stops at 200 rows while the totals cover them all, so its sum may fall short of
        // the total but not exceed it.
        EXPECT_LE(montre, a.impayes);
        EXPECT_EQ(im["impayes"].size(), std::min<std::size_t>(200, static_cast<std::size_t>(a.lignes_impayees)));
    }
}
