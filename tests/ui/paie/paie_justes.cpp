// CTest label: bureau_justes
// A payslip adds up the same way for every kind of employee (staff, salaried teacher, teacher paid
// by the hour), as the demo instance serves it, as the pay screen's payslip lists it and as its
// PDF writes it: the gross holds the bonuses, the deductions are taken on that gross, the net is
// the gross less them and never above it; a paid payslip takes no more bonus.
#include "reglages.h"
#include "regles/bulletin_paie.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/lectures_demo.h"
#include "ui/paie/paie.h"

#include <QBuffer>
#include <QDate>
#include <QPdfDocument>
#include <gtest/gtest.h>

#include <map>

namespace {

using soutien::InstanceDemo;

QString jeton_de(const InstanceDemo& instance, const char* identifiant, const char* mot_de_passe) {
    return QString::fromStdString(instance
                                      .appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                               Json{{"username", identifiant}, {"password", mot_de_passe}})
                                      .json.value("access", ""));
}

std::vector<Json> fiches(const InstanceDemo& instance, const QString& chemin, const QString& jeton) {
    std::vector<Json> lignes;
    const Json page = instance.appeler(QStringLiteral("GET"), chemin, nullptr, jeton).json;
    if (page.is_object() && page.contains("results"))
        for (const Json& f : page["results"]) lignes.push_back(f);
    return lignes;
}

// The kind of employee a payslip pays: by the hour when it counts hours, else its beneficiary's.
QString sorte(const Json& f) {
    if (!valeurs::champ(f, "heures").is_null()) return QStringLiteral("vacataire");
    return valeurs::texte_ou_vide(f, "beneficiaire_type");
}

QString pdf(const InstanceDemo& instance, const QString& id, const QString& jeton) {
    const auto r =
        instance.appeler(QStringLiteral("GET"),
                         QStringLiteral("/ressources/fiches-paie/") + id + QStringLiteral("/pdf/"), nullptr, jeton);
    EXPECT_EQ(r.statut, 200) << r.corps.left(200).toStdString();
    QBuffer tampon;
    tampon.setData(r.corps);
    tampon.open(QIODevice::ReadOnly);
    QPdfDocument d;
    d.load(&tampon);
    QString t;
    for (int p = 0; p < d.pageCount(); ++p) t += d.getAllText(p).text() + QLatin1Char(' ');
    return t.simplified();
}

// "209 175": the PDF's grouping (a plain space).
QString groupe(long long x) {
    QString s = QString::number(x);
    for (int i = s.size() - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(' '));
    return s;
}

}  // namespace

TEST(PaieJuste, ChaqueSorteDEmployeSuitLaMemeRegleALInstanceALEcranEtAuPdf) {
    InstanceDemo instance;
    instance.poser_taille_page(1000);
    const QString comptable = jeton_de(instance, MIREVO_COMPTABLE_IDENTIFIANT, MIREVO_ROLES_MOT_DE_PASSE);
    const QString prof = jeton_de(instance, MIREVO_DEMO_ENSEIGNANT_IDENTIFIANT, MIREVO_DEMO_ENSEIGNANT_MOT_DE_PASSE);
    ASSERT_FALSE(comptable.isEmpty());
    ASSERT_FALSE(prof.isEmpty());
    // This month's payslips, generated (drafts), beside the seeded paid ones.
    const QDate jour = soutien::aujourdhui_a_l_ecole();
    instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/generer/"),
                     Json{{"mois", jour.month()}, {"annee", jour.year()}}, comptable);

    std::vector<Json> toutes = fiches(instance, QStringLiteral("/ressources/fiches-paie/?taille=1000"), comptable);
    // The hourly teacher's own payslips (« Ma paie »).
    const std::vector<Json> siennes = fiches(instance, QStringLiteral("/fiches-paie/?taille=1000"), prof);
    toutes.insert(toutes.end(), siennes.begin(), siennes.end());

    std::map<QString, int> vues, avec_prime;
    std::map<QString, Json> exemple;
    for (const Json& f : toutes) {
        const QString qui = sorte(f);
        SCOPED_TRACE((qui + QLatin1Char(' ') + valeurs::texte_de(f, "id")).toStdString());
        ++vues[qui];
        const bulletin_paie::Montants m = bulletin_paie::lire(f);
        EXPECT_TRUE(bulletin_paie::juste(m)) << f.dump();
        EXPECT_LE(m.net, m.brut);
        if (m.primes > 0) {
            ++avec_prime[qui];
            exemple.emplace(qui, f);
        }
        // Its lines say the same: the earnings are the gross; each deduction is taken on the
        // gross at its rate; the deductions are the payslip's.
        const Json& lignes = valeurs::champ(f, "lignes");
        if (!lignes.is_array() || lignes.empty()) continue;
        long long gains = 0, parts = 0;
        for (const Json& l : lignes) {
            if (valeurs::champ(l, "nature") == "gain") {
                gains += soutien::n(l, "montant");
                continue;
            }
            parts += soutien::n(l, "montant_salarial");
            const bulletin_paie::Taux t = bulletin_paie::taux_de(valeurs::champ(l, "taux_salarial"));
            if (t <= 0) continue;
            EXPECT_EQ(soutien::n(l, "base"), m.brut) << l.dump();
            EXPECT_EQ(soutien::n(l, "montant_salarial"), bulletin_paie::au_taux(m.brut, t)) << l.dump();
        }
        EXPECT_EQ(gains, m.brut);
        EXPECT_EQ(parts, m.retenues);
    }
    for (const char* qui : {"personnel", "enseignant", "vacataire"}) {
        SCOPED_TRACE(qui);
        EXPECT_GT(vues[QString::fromLatin1(qui)], 0);
        ASSERT_GT(avec_prime[QString::fromLatin1(qui)], 0);
        // A payslip with a bonus, on the screen and in its PDF: the gross holds the bonus, the
        // net is below it.
        const Json& f = exemple[QString::fromLatin1(qui)];
        const bulletin_paie::Montants m = bulletin_paie::lire(f);
        const QList<QStringList> rangs = ui::paie::lignes_du_bulletin(f);
        QString brut_ecran, net_ecran, retenues_ecran;
        for (const QStringList& r : rangs) {
            if (r.at(0) == QStringLiteral("Brut")) brut_ecran = r.at(3);
            if (r.at(0) == QStringLiteral("Net à payer")) {
                net_ecran = r.at(3);
                retenues_ecran = r.at(4);
            }
        }
        EXPECT_EQ(brut_ecran, ui::paie::_somme(Json(m.paie + m.primes)));
        EXPECT_EQ(net_ecran, ui::paie::_somme(Json(m.brut - m.retenues)));
        EXPECT_EQ(retenues_ecran, QStringLiteral("−") + ui::paie::_somme(Json(m.retenues)));
        const QString texte = pdf(instance, valeurs::texte_de(f, "id"), comptable);
        EXPECT_TRUE(texte.contains(QStringLiteral("Brut : ") + groupe(m.paie + m.primes))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("Net à payer : ") + groupe(m.brut - m.retenues)))
            << texte.toStdString();
    }
}

TEST(PaieJuste, UneFichePayeeNePrendPlusDePrime) {
    InstanceDemo instance;
    instance.poser_taille_page(1000);
    const QString comptable = jeton_de(instance, MIREVO_COMPTABLE_IDENTIFIANT, MIREVO_ROLES_MOT_DE_PASSE);
    const QDate jour = soutien::aujourdhui_a_l_ecole();
    instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/generer/"),
                     Json{{"mois", jour.month()}, {"annee", jour.year()}}, comptable);
    std::map<QString, bool> closes;
    for (const Json& a : fiches(instance, QStringLiteral("/ressources/annees-scolaires/?taille=100"), comptable))
        closes[valeurs::texte_de(a, "id")] = valeurs::champ(a, "cloturee") == true;
    // A payslip of the open year, paid through its action, then offered a bonus.
    QString id;
    for (const Json& f : fiches(instance, QStringLiteral("/ressources/fiches-paie/?taille=1000"), comptable))
        if (!closes[valeurs::texte_de(f, "annee_scolaire")] && valeurs::champ(f, "statut") != "payee") {
            id = valeurs::texte_de(f, "id");
            break;
        }
    ASSERT_FALSE(id.isEmpty());
    const QString chemin = QStringLiteral("/ressources/fiches-paie/") + id + QLatin1Char('/');
    const auto payee =
        instance.appeler(QStringLiteral("POST"), chemin + QStringLiteral("payer/"), Json::object(), comptable);
    ASSERT_EQ(payee.statut, 200) << payee.corps.toStdString();
    const Json avant = instance.appeler(QStringLiteral("GET"), chemin, nullptr, comptable).json;
    ASSERT_EQ(valeurs::champ(avant, "statut"), "payee");
    for (const Json& corps : {Json{{"primes", 10000}}, Json{{"primes", 0}}, Json{{"statut", "brouillon"}}}) {
        SCOPED_TRACE(corps.dump());
        const auto r = instance.appeler(QStringLiteral("PATCH"), chemin, corps, comptable);
        EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
        EXPECT_EQ(r.json.value("detail", ""), "Cette fiche de paie est déjà payée : elle ne se modifie plus.");
        EXPECT_EQ(instance.appeler(QStringLiteral("GET"), chemin, nullptr, comptable).json, avant);
    }
}
