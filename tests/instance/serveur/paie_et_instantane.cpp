// CTest label: fiabilite_suite
// Two writes and one read that must keep to the account: a payslip changes by its bonus only, and
// not at all in a closed year; the snapshot plan announces only the rows the account will get.
#include "reglages.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>

#include <map>
#include <set>
#include <string>
#include <vector>

using soutien::InstanceDemo;

namespace {

// Logs a role account in, all of them with the same password, and returns its access token. A
// reply without "access" gives an empty text, which the tests check before they go on.
QString jeton(const InstanceDemo& instance, const char* identifiant) {
    const auto r = instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                    Json{{"username", identifiant}, {"password", MIREVO_ROLES_MOT_DE_PASSE}});
    return QString::fromStdString(r.json.value("access", ""));
}

// Reads a single page of at most 1000 rows and follows no other page; a reply without "results"
// gives an empty list.
std::vector<Json> lignes(const InstanceDemo& instance, const QString& nom, const QString& jeton) {
    std::vector<Json> l;
    const auto r = instance.appeler(
        QStringLiteral("GET"), QStringLiteral("/ressources/") + nom + QStringLiteral("/?taille=1000"), nullptr, jeton);
    for (const Json& e : r.json.value("results", Json::array())) l.push_back(e);
    return l;
}

// Reads one payslip again from the server, so that the checks bear on what it now serves and not
// on the reply to a change.
Json ligne(const InstanceDemo& instance, const QString& id, const QString& jeton) {
    return instance
        .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/fiches-paie/") + id + QStringLiteral("/"), nullptr,
                 jeton)
        .json;
}

// Returns the whole reply, status included, because refusals are as much expected here as
// successes.
InstanceDemo::Reponse modifier(const InstanceDemo& instance, const QString& id, const Json& corps,
                               const QString& jeton) {
    return instance.appeler(QStringLiteral("PATCH"),
                            QStringLiteral("/ressources/fiches-paie/") + id + QStringLiteral("/"), corps, jeton);
}

// The fallback of -1 keeps a missing amount apart from an amount of zero.
long long entier(const Json& l, const char* k) { return valeurs::entier_ou(valeurs::champ(l, k), -1); }

}  // namespace

TEST(PaieFigee, LaFicheDUneAnneeCloseNeChangePasEtLaCouranteNeChangeQueSesPrimes) {
    InstanceDemo instance;
    const QString comptable = jeton(instance, MIREVO_COMPTABLE_IDENTIFIANT);
    ASSERT_FALSE(comptable.isEmpty());
    // Identifiers of the closed years. A payslip counts as closed or current by looking up its
    // annee_scolaire here.
    std::set<std::string> closes;
    for (const Json& a : lignes(instance, QStringLiteral("annees-scolaires"), comptable))
        if (valeurs::champ(a, "cloturee") == Json(true)) closes.insert(valeurs::texte_de(a, "id").toStdString());
    // Without a closed year the first half of the test would have nothing to refuse.
    ASSERT_FALSE(closes.empty());

    // A payslip of the current year: the month generated when none is there yet.
    std::vector<Json> fiches = lignes(instance, QStringLiteral("fiches-paie"), comptable);
    // Captures fiches by reference, so the second call sees the list read again after the
    // generation. It skips paid payslips, which take no change even in an open year, and returns a
    // null Json when none fits.
    const auto ouverte = [&] {
        for (const Json& f : fiches)
            if (!closes.count(valeurs::texte_de(f, "annee_scolaire").toStdString()) &&
                valeurs::champ(f, "statut") != "payee")
                return f;
        return Json();
    };
    // The generation runs only when needed, for the month of the school's own day; the list must
    // be read again afterwards for ouverte to find the new rows.
    if (ouverte().is_null()) {
        const QDate jour = soutien::aujourdhui_a_l_ecole();
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/generer/"),
                         Json{{"mois", jour.month()}, {"annee", jour.year()}}, comptable);
        fiches = lignes(instance, QStringLiteral("fiches-paie"), comptable);
    }
    // The payslip must be both paid and in a closed year; when several are, the last one in the
    // list is kept.
    Json close;
    for (const Json& f : fiches)
        if (closes.count(valeurs::texte_de(f, "annee_scolaire").toStdString()) &&
            valeurs::champ(f, "statut") == "payee")
            close = f;
    ASSERT_TRUE(close.is_object());
    const Json courante = ouverte();
    ASSERT_TRUE(courante.is_object());

    // The closed year: every change is refused with its sentence, the row stays as it was.
    const QString id_close = valeurs::texte_de(close, "id");
    // The full row before the attempts. It is compared only after all of them, payment included,
    // so a change let through by any one shows.
    const Json avant = ligne(instance, id_close, comptable);
    // The bonus is among them although an open year accepts it: here the closed year alone must be
    // enough to refuse.
    const std::vector<Json> tentatives = {
        Json{{"montant_net", 1}},
        Json{{"primes", 5000}},
        Json{{"montant_brut", 9999999}, {"beneficiaire", "quelqu-un"}},
        Json{{"statut", "brouillon"}},
    };
    for (const Json& corps : tentatives) {
        const auto r = modifier(instance, id_close, corps, comptable);
        EXPECT_EQ(r.statut, 409) << json::compact(corps);
        const std::string detail = r.json.value("detail", "");
        // Only the end of the sentence is compared; what comes before "est close" is left free.
        EXPECT_NE(detail.find("est close : ses fiches de paie ne se modifient plus."), std::string::npos) << detail;
    }
    // Payment has an address of its own, apart from the PATCH, so the closing must be enforced
    // there too.
    const auto payer = instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/") + id_close + QStringLiteral("/payer/"),
        Json::object(), comptable);
    EXPECT_EQ(payer.statut, 409);
    EXPECT_EQ(ligne(instance, id_close, comptable), avant);

    // The current year: a paid payslip takes no change either.
    for (const Json& f : fiches) {
        // Skips to the first payslip that is paid in a year still open; the break below stops
        // after that one. Its refusal has another sentence than that of a closed year.
        if (closes.count(valeurs::texte_de(f, "annee_scolaire").toStdString()) ||
            valeurs::champ(f, "statut") != "payee")
            continue;
        const QString payee = valeurs::texte_de(f, "id");
        const Json tel_quel = ligne(instance, payee, comptable);
        const auto refus = modifier(instance, payee, Json{{"primes", 5000}}, comptable);
        EXPECT_EQ(refus.statut, 409) << refus.corps.toStdString();
        EXPECT_EQ(refus.json.value("detail", ""), "Cette fiche de paie est déjà payée : elle ne se modifie plus.");
        EXPECT_EQ(ligne(instance, payee, comptable), tel_quel);
        break;
    }

    // The current year: only the bonus is taken; the gross, the deductions on it, the net and the
    // lines follow it.
    const QString id = valeurs::texte_de(courante, "id");
    const Json a = ligne(instance, id, comptable);
    // One accepted field among seven that are not. The expected 200 means that the others are
    // ignored, not that they make the request fail; the checks below then show that none of them
    // was stored.
    const auto r = modifier(instance, id,
                            Json{{"primes", 20000},
                                 {"montant_net", 1},
                                 {"montant_brut", 9999999},
                                 {"retenues", 0},
                                 {"beneficiaire", "quelqu-un"},
                                 {"beneficiaire_nom", "Quelqu'un"},
                                 {"statut", "payee"},
                                 {"lignes", Json::array()}},
                            comptable);
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    const Json b = ligne(instance, id, comptable);
    EXPECT_EQ(entier(b, "primes"), 20000);
    for (const char* k : {"beneficiaire", "beneficiaire_nom", "statut", "mois", "annee", "annee_scolaire", "ecole"})
        EXPECT_EQ(valeurs::champ(b, k), valeurs::champ(a, k)) << k;
    // The old bonus is taken out of the old gross before the new one goes in. With a gross of
    // 200000 that includes 5000 of bonus: 200000 - 5000 + 20000 = 215000.
    const long long brut = entier(a, "montant_brut") - entier(a, "primes") + 20000;
    // The check of the deductions that follows compares thousandths, to stay in whole numbers: for
    // a gross of 215000, 215000 * 36 = 7740000, so 7740 is exact. The margin of 500 thousandths is
    // half a franc, the most that rounding to the nearest can move.
    EXPECT_EQ(entier(b, "montant_brut"), brut);
    // 3.6 % of the new gross, to the nearest franc.
    EXPECT_LE(std::llabs(entier(b, "retenues") * 1000 - brut * 36), 500) << entier(b, "retenues");
    // With a gross of 215000 and 7740 of deductions, the net is 207260, not the 1 that was sent.
    EXPECT_EQ(entier(b, "montant_net"), brut - entier(b, "retenues"));
    // The lines must add up to the totals: the gains to the gross, the employee's share of the
    // contributions to the deductions. An empty list, as the request sent, would leave both sums
    // at zero and fail.
    long long gains = 0, parts = 0;
    for (const Json& l : b.value("lignes", Json::array())) {
        if (valeurs::champ(l, "nature") == "gain") gains += valeurs::entier_ou(valeurs::champ(l, "montant"), 0);
        if (valeurs::champ(l, "nature") == "cotisation")
            parts += valeurs::entier_ou(valeurs::champ(l, "montant_salarial"), 0);
    }
    EXPECT_EQ(gains, brut);
    EXPECT_EQ(parts, entier(b, "retenues"));
    // Never below nothing.
    const auto negatives = modifier(instance, id, Json{{"primes", -216000}}, comptable);
    EXPECT_EQ(negatives.statut, 400);
    // The refusal names the faulty field as a key of "champs", beside the status.
    EXPECT_TRUE(negatives.json.value("champs", Json::object()).contains("primes")) << negatives.corps.toStdString();
    // The refused change left the bonus of the earlier accepted one in place.
    EXPECT_EQ(entier(ligne(instance, id, comptable), "primes"), 20000);
}

TEST(InstantaneDuPerimetre, LePlanCompteLesLignesEnvoyees) {
    InstanceDemo instance;
    const QString vie_scolaire = jeton(instance, MIREVO_VIE_SCOLAIRE_IDENTIFIANT);
    ASSERT_FALSE(vie_scolaire.isEmpty());
    const auto capacites =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/capacites/"), nullptr, vie_scolaire);
    QStringList noms;
    // A resource may be listed as a plain text or as an object with its "nom"; both forms are
    // read.
    for (const Json& r : capacites.json.value("ressources", Json::array()))
        noms << QString::fromStdString(r.is_string() ? r.get<std::string>() : r.value("nom", ""));
    // Guards the comparisons below, which would say little about a short list.
    ASSERT_GT(noms.size(), 10);

    // Asks for the snapshot of all the names with the given token and returns, for each resource,
    // the rows announced and the rows sent. The reply is a text with one JSON object per line: the
    // plan, blocks of rows, and an end mark.
    const auto plan_et_envoi = [&](const QString& jeton) {
        const auto r =
            instance.appeler(QStringLiteral("GET"),
                             QStringLiteral("/instantane/?ressources=") + noms.join(QLatin1Char(',')), nullptr, jeton);
        EXPECT_EQ(r.statut, 200);
        // A plan entry without a count gives -1, which no number of sent rows can equal; a
        // resource sent but not announced keeps 0 on the first side. Both show up when the two
        // sides are compared.
        std::map<std::string, std::pair<long long, long long>> comptes;  // resource -> (announced, sent)
        bool fin = false;
        for (const QByteArray& texte : r.corps.split('\n')) {
            if (texte.isEmpty()) continue;
            const auto l = json::lire(texte.toStdString());
            // Lines that are not JSON objects are skipped here; a cut reply is caught by the end
            // mark instead.
            if (!l || !l->is_object()) continue;
            if (l->contains("plan"))
                for (const Json& e : (*l)["plan"]) comptes[e.value("ressource", "")].first = e.value("lignes", -1LL);
            else if (l->contains("lignes") && (*l)["lignes"].is_array())
                comptes[l->value("ressource", "")].second += static_cast<long long>((*l)["lignes"].size());
            // Once seen, the end mark stays seen. It is checked after the loop, so counts from an
            // unfinished reply do not pass.
            fin = fin || l->value("fin", false);
        }
        EXPECT_TRUE(fin);
        return comptes;
    };
    const auto restreint = plan_et_envoi(vie_scolaire);
    // The same names are asked with the instance's own token, so the two maps can be compared
    // resource by resource.
    const auto entier_ = plan_et_envoi(instance.jeton());
    ASSERT_FALSE(restreint.empty());
    int moindres = 0;
    for (const auto& [nom, c] : restreint) {
        EXPECT_EQ(c.first, c.second) << nom;
        // Counts the resources for which the restricted account is announced strictly fewer rows;
        // one missing from the other map is not counted.
        if (const auto e = entier_.find(nom); e != entier_.end() && c.first < e->second.first) ++moindres;
    }
    // The account of one school is announced fewer rows than the head's for the per-school lists.
    for (const char* nom : {"eleves", "absences"}) {
        // Stops the test before at() is called on a missing name, which would throw.
        ASSERT_TRUE(restreint.count(nom)) << nom;
        EXPECT_LT(restreint.at(nom).first, entier_.at(nom).first) << nom;
    }
    EXPECT_GT(moindres, 3);
}
