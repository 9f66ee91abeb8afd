// CTest label: argent_exact
// What a family owes, read from the instance's views on schools whose years run otherwise than
// the demo's: the schooling of a pupil created with his class is the monthly fee over the months
// of that class's year; after payments (one more than its month, one of part of a month, one more
// than all that is due), what is left for a pupil, a class and a school is one figure on
// the unpaid list, the pupil's record (its schedule and its schooling tab), the class's payments,
// the pupils' list, « Finances » and « Direction ». Each expectation is computed here from the
// API's rows: the year's dates, the class's fees, the enrolments and the payments.
#include "soutien/ecole_autre_argent.h"
#include "soutien/instance_demo.h"
#include "soutien/sejour_attendu.h"

#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <map>

namespace {

using soutien::EcoleArgent;
using soutien::InstanceDemo;
using soutien::argent::demander;
using soutien::argent::texte;

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

long long entier(const Json& l, const char* cle) {
    const Json& v = valeurs::champ(l, cle);
    if (v.is_string()) return static_cast<long long>(valeurs::reel_ou(v, 0.0));
    return valeurs::entier_ou(v, 0);
}

// A payment of the table: its amount and the month it names (0: the registration fee), of the
// calendar year `annee`.
struct Versement {
    int eleve;  // rank of the pupil
    long long montant;
    int mois, annee;
};

struct Cas {
    const char* nom;
    const char* libelle;
    const char* debut;
    const char* fin;
    long long tarif, frais;
    int eleves;
    std::vector<Versement> versements;
};

// The months a year row bills, counted from its two dates.
long long mois_de_l_annee(const Json& annee) {
    const QDate d = QDate::fromString(texte(annee, "date_debut"), Qt::ISODate);
    const QDate f = QDate::fromString(texte(annee, "date_fin"), Qt::ISODate);
    return (f.year() - d.year()) * 12 + f.month() - d.month() + 1;
}

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class ArgentExact : public ::testing::TestWithParam<Cas> {};

TEST_P(ArgentExact, UnSeulRestePartout) {
    const Cas& c = GetParam();
    const QString jeton = demo().jeton();
    soutien::ReglagesEcoleArgent r;
    r.nom = QStringLiteral("École ") + QString::fromUtf8(c.nom);
    r.sigle = QStringLiteral("E") + QString::fromUtf8(c.nom).left(3).toUpper();
    r.annee_libelle = QString::fromUtf8(c.libelle);
    r.debut = QString::fromUtf8(c.debut);
    r.fin = QString::fromUtf8(c.fin);
    r.tarif_mensuel = c.tarif;
    r.frais_inscription = c.frais;
    r.eleves = c.eleves;
    const EcoleArgent e = soutien::creer_ecole_argent(demo(), jeton, r);
    std::vector<Json> inscriptions;
    for (const QString& el : e.eleves) {
        inscriptions.push_back(soutien::inscription_de(demo(), jeton, e, el));
        ASSERT_TRUE(inscriptions.back().is_object()) << "pas d'inscription pour " << el.toStdString();
    }
    for (const Versement& v : c.versements)
        soutien::payer(demo(), jeton, inscriptions[static_cast<std::size_t>(v.eleve)], v.montant, v.mois, v.annee);

    // The rows: the year, the class, the enrolments and the payments as the API lists them.
    Json annee, classe;
    for (const Json& a : soutien::argent::lignes(demo(), jeton, QStringLiteral("annees-scolaires")))
        if (texte(a, "id") == e.annee) annee = a;
    for (const Json& k : soutien::argent::lignes(demo(), jeton, QStringLiteral("classes"), "&ecole=" + e.ecole))
        if (texte(k, "id") == e.classe) classe = k;
    ASSERT_TRUE(annee.is_object() && classe.is_object());
    const long long mois = mois_de_l_annee(annee);
    std::map<QString, long long> paye;
    for (const Json& v : soutien::argent::lignes(demo(), jeton, QStringLiteral("encaissements"), "&ecole=" + e.ecole))
        if (texte(v, "statut") == QLatin1String("paye")) paye[texte(v, "inscription")] += entier(v, "montant");
    std::map<QString, long long> reste;  // by pupil
    long long reste_ecole = 0;
    for (std::size_t k = 0; k < e.eleves.size(); ++k) {
        const Json i = soutien::inscription_de(demo(), jeton, e, e.eleves[k]);
        // Billed: the monthly fee over the months of the class's year; the class's fees.
        EXPECT_EQ(entier(i, "montant_scolarite"), entier(classe, "tarif_mensuel") * mois) << c.nom;
        EXPECT_EQ(entier(i, "frais_inscription"), entier(classe, "frais_inscription")) << c.nom;
        // Owed: the fees and each month of the year he spent a day of in the school (from his
        // enrolment's day), the schooling less the discount split over all the year's months.
        long long du = entier(i, "frais_inscription");
        {
            const long long net = entier(i, "montant_scolarite") - entier(i, "remise");
            const QDate d = QDate::fromString(texte(annee, "date_debut"), Qt::ISODate);
            for (long long m = 0; m < mois; ++m) {
                const QDate x = QDate(d.year(), d.month(), 1).addMonths(static_cast<int>(m));
                if (soutien::doit_le_mois(i, x.month(), x.year())) du += net / mois + (m == mois - 1 ? net % mois : 0);
            }
        }
        const long long sien = std::max(0LL, du - paye[texte(i, "id")]);
        reste[e.eleves[k]] = sien;
        reste_ecole += sien;
    }

    // The unpaid list: every month of the school is due by now (the years are over or end this
    // month), so what it lists for a pupil is all he has left but his registration fees: they
    // fall due on the day of his enrolment and are late from the day after. What is left
    // of them: their due less what names them, then less what the pupil paid beyond the months
    // his payments name (money beyond an instalment goes to the first ones still open).
    std::map<QString, long long> frais_ouverts;  // by pupil
    for (std::size_t k = 0; k < e.eleves.size(); ++k) {
        const Json i = soutien::inscription_de(demo(), jeton, e, e.eleves[k]);
        const long long n = mois;
        const long long scolarite = entier(i, "montant_scolarite");
        const QDate d = QDate::fromString(texte(annee, "date_debut"), Qt::ISODate);
        std::map<std::pair<long long, long long>, long long> nomme;  // (month, year), 0 for the fees
        long long tout = 0;
        for (const Json& v :
             soutien::argent::lignes(demo(), jeton, QStringLiteral("encaissements"), "&ecole=" + e.ecole)) {
            if (texte(v, "statut") != QLatin1String("paye") || texte(v, "inscription") != texte(i, "id")) continue;
            tout += entier(v, "montant");
            if (texte(v, "type_paiement") == QLatin1String("inscription"))
                nomme[{0, 0}] += entier(v, "montant");
            else
                nomme[{entier(v, "mois"), entier(v, "annee")}] += entier(v, "montant");
        }
        const long long frais = entier(i, "frais_inscription");
        long long pose = std::min(nomme[{0, 0}], frais);
        for (long long m = 0; m < n; ++m) {
            const QDate x = QDate(d.year(), d.month(), 1).addMonths(static_cast<int>(m));
            const long long du =
                soutien::doit_le_mois(i, x.month(), x.year()) ? scolarite / n + (m == n - 1 ? scolarite % n : 0) : 0;
            pose += std::min(nomme[{x.month(), x.year()}], du);
        }
        const long long ouverts = frais - std::min(nomme[{0, 0}], frais);
        // Fees due on the enrolment's day are late from the day after: those of a pupil enrolled
        // today are not on the unpaid list yet.
        const bool du_jour =
            QDate::fromString(texte(i, "date_inscription").left(10), Qt::ISODate) >= demo().horloge().toUTC().date();
        frais_ouverts[e.eleves[k]] = du_jour ? ouverts - std::min(ouverts, std::max(0LL, tout - pose)) : 0;
    }
    const Json impayes = demander(demo(), jeton, "GET", "/impayes/?ecole=" + e.ecole);
    std::map<QString, long long> liste;
    for (const Json& l : impayes["impayes"]) {
        EXPECT_GT(entier(l, "montant"), 0) << l.dump();
        for (std::size_t k = 0; k < inscriptions.size(); ++k)
            if (texte(l, "inscription") == texte(inscriptions[k], "id")) liste[e.eleves[k]] += entier(l, "montant");
    }
    long long frais_du_jour = 0;
    for (const auto& [el, f] : frais_ouverts) frais_du_jour += f;
    EXPECT_EQ(entier(impayes, "total_du"), reste_ecole - frais_du_jour) << c.nom;

    // The class's payments.
    const Json classe_paie = demander(demo(), jeton, "GET", "/classes/" + e.classe + "/paiements/");
    std::map<QString, long long> de_la_classe;
    for (const Json& l : classe_paie["eleves"]) de_la_classe[texte(l, "eleve")] = entier(l, "reste");
    EXPECT_EQ(entier(classe_paie["bilan"], "reste"), reste_ecole) << c.nom;

    // The pupils' list.
    std::map<QString, long long> de_la_liste;
    const Json liste_eleves = demander(demo(), jeton, "GET", "/eleves/?ecole=" + e.ecole + "&taille=1000");
    for (const Json& l : liste_eleves["eleves"]) de_la_liste[texte(l, "id")] = entier(l, "reste_a_payer");

    for (std::size_t k = 0; k < e.eleves.size(); ++k) {
        const QString& el = e.eleves[k];
        SCOPED_TRACE(std::string(c.nom) + " élève " + std::to_string(k));
        EXPECT_EQ(liste[el], reste[el] - frais_ouverts[el]);
        EXPECT_EQ(de_la_classe[el], reste[el]);
        EXPECT_EQ(de_la_liste[el], reste[el]);
        // The record: what is left, the schedule's dues and payments, its schooling tab's payments.
        const Json fiche = demander(demo(), jeton, "GET", "/eleves/" + el + "/");
        EXPECT_EQ(entier(fiche, "reste_a_payer"), reste[el]);
        long long du_echeancier = 0, verse_echeancier = 0;
        for (const Json& ech : fiche["echeancier"]) {
            du_echeancier += entier(ech, "montant_du");
            verse_echeancier += entier(ech, "montant_verse");
        }
        const Json& i = inscriptions[k];
        EXPECT_EQ(du_echeancier, entier(i, "frais_inscription") + entier(classe, "tarif_mensuel") * mois);
        long long verse_scolarite = 0;
        for (const Json& l : fiche["scolarite"]["inscriptions"])
            if (texte(l, "id") == texte(i, "id")) verse_scolarite += entier(l, "montant_paye");
        EXPECT_EQ(verse_scolarite, paye[texte(i, "id")]);
        // What the payments cover, instalment by instalment, adds up to all they brought, up to
        // what the year asks.
        EXPECT_EQ(verse_echeancier, std::min(paye[texte(i, "id")], du_echeancier));
    }

    // « Finances » and « Direction » of the school.
    EXPECT_EQ(entier(demander(demo(), jeton, "GET", "/finances/?ecole=" + e.ecole), "reste_a_recouvrer"), reste_ecole);
    EXPECT_EQ(entier(demander(demo(), jeton, "GET", "/direction/?ecole=" + e.ecole), "reste_a_recouvrer"), reste_ecole);
}

INSTANTIATE_TEST_SUITE_P(
    Annees, ArgentExact,
    ::testing::Values(
        // January–December, 15 000 a month, 5 000 of fees: 15 000 paid on an 11 250 month would
        // be the old price; here on a 15 000 one, then more than a month on another.
        Cas{"Janvier",
            "2026",
            "2026-01-05",
            "2026-12-18",
            15000,
            5000,
            2,
            {{0, 15000, 1, 2026}, {0, 5000, 0, 2026}, {1, 20000, 3, 2026}}},
        // September–June, no fees: a payment larger than its month, one of part of a month.
        Cas{"Septembre",
            "2025-2026",
            "2025-09-01",
            "2026-06-30",
            12500,
            0,
            2,
            {{0, 26000, 9, 2025}, {1, 7000, 6, 2026}}},
        // February–November, 1 000 a month: one pupil pays more than all he owes (left 0, the
        // other's debt whole), the other pays part of his fees.
        Cas{"Fevrier", "2026", "2026-02-02", "2026-11-27", 1000, 2500, 2, {{0, 20000, 2, 2026}, {1, 1000, 0, 2026}}}),
    [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// A school whose record was made before its creation-only fields existed (a seeded one) takes a
// change of one field alone.
TEST(EcolesModifiables, UneEcoleSemeeChangeDeTelephone) {
    const QString jeton = demo().jeton();
    const std::vector<Json> ecoles = soutien::argent::lignes(demo(), jeton, QStringLiteral("ecoles"));
    ASSERT_FALSE(ecoles.empty());
    const QString id = texte(ecoles.front(), "id");
    const auto r =
        demo().appeler("PATCH", "/ressources/ecoles/" + id + "/", Json{{"telephone", "+223 20 22 33 44"}}, jeton);
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    for (const Json& e : soutien::argent::lignes(demo(), jeton, QStringLiteral("ecoles")))
        if (texte(e, "id") == id) {
            EXPECT_EQ(texte(e, "telephone"), QStringLiteral("+223 20 22 33 44"));
        }
    // The creation's own fields are still asked of a creation.
    const auto sans = demo().appeler("POST", "/ressources/ecoles/",
                                     Json{{"nom", "École sans rentrée"}, {"cycles", ecoles.front()["cycles"]}}, jeton);
    EXPECT_EQ(sans.statut, 400) << sans.corps.toStdString();
}

}  // namespace
