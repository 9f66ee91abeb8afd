// CTest label: bureau_usage
// The ledger of a school year as the accountant reads it, on one school of the demo: the school
// chosen in the workspace's selector, « Grand livre » opened from its panel entry, each year of
// that school chosen in the period list by a click. The fee accounts of the year (class 706)
// hold every fee the school collected in that year, the enrolment fees of September included,
// and the footer gives the debit and credit balances apart, equal when debits equal credits.
#include "ui/ressource/caisse_commun.h"

#include "ui/etablissement/grand_livre.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// A whole amount as the ledger writes it ("1 250 000", "-85 000").
long long francs_de(const QString& texte) {
    QString chiffres;
    for (const QChar c : texte)
        if (c.isDigit() || (c == QLatin1Char('-') && chiffres.isEmpty())) chiffres += c;
    return chiffres.toLongLong();
}

// Picks the entry `rang` of a plain drop-down list as the mouse does: a click opens it, a click
// on the entry takes it.
bool choisir_dans_la_liste(QComboBox* liste, int rang) {
    cliquer(liste);
    QAbstractItemView* vue = liste->view();
    if (!attendre([&] { return vue->isVisible(); }, 5000)) return false;
    const QModelIndex i = vue->model()->index(rang, liste->modelColumn());
    vue->scrollTo(i);
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, Qt::NoModifier, vue->visualRect(i).center());
    attendre([&] { return !vue->isVisible(); }, 5000);
    return liste->currentIndex() == rang;
}

}  // namespace

TEST(CaisseGrandLivre, LesFraisDeChaqueAnneeEgalentCeQueLAnneeAEncaisse) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_NE(e.selecteur, nullptr);
    int rang_ecole = 0;
    while (rang_ecole < e.selecteur->count() && e.selecteur->itemData(rang_ecole).toString().isEmpty()) ++rang_ecole;
    ASSERT_TRUE(choisir(e.selecteur, rang_ecole));
    const QString ecole = e.selecteur->itemData(rang_ecole).toString();
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Grand livre")));
    auto* livre = qobject_cast<ui::grand_livre::EcranGrandLivre*>(e.ecran_courant());
    ASSERT_NE(livre, nullptr);
    ASSERT_TRUE(attendre([&] { return livre->tableau->rowCount() > 0; }));

    const std::vector<Json> versements = lignes_du_serveur(QStringLiteral("encaissements"));
    // The receiving year in preparation has collected nothing yet.
    QStringList a_venir;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (texte_de(a, "etat") == QLatin1String("a_venir")) a_venir << texte_de(a, "id");
    int annees_vues = 0;
    for (int rang = 0; rang < livre->choix_annee->count(); ++rang) {
        const QString annee = livre->choix_annee->itemData(rang).toString();
        if (annee.isEmpty() || a_venir.contains(annee)) continue;  // « Toutes périodes »
        SCOPED_TRACE(livre->choix_annee->itemText(rang).toStdString());
        ASSERT_TRUE(choisir_dans_la_liste(livre->choix_annee, rang));
        ++annees_vues;

        // What the school collected in that year, on the server.
        long long encaisse = 0;
        for (const Json& v : versements)
            if (texte_de(v, "ecole") == ecole && texte_de(v, "annee_scolaire") == annee &&
                texte_de(v, "statut") == QLatin1String("paye"))
                encaisse += valeurs::entier_ou(valeurs::champ(v, "montant"), 0);
        ASSERT_GT(encaisse, 0);

        // The fee accounts as the table shows them, and the footer beside the rows.
        long long frais = 0, debiteurs = 0, crediteurs = 0;
        auto* t = livre->tableau;
        for (int l = 0; l < t->rowCount(); ++l) {
            const QString numero = t->item(l, 0)->text();
            const long long debit = francs_de(t->item(l, 2)->text()), credit = francs_de(t->item(l, 3)->text());
            if (numero.startsWith(QStringLiteral("706"))) frais += credit - debit;
            (debit >= credit ? debiteurs : crediteurs) += debit >= credit ? debit - credit : credit - debit;
        }
        EXPECT_EQ(frais, encaisse) << "the ledger's fees are the year's collected fees";

        const QString pied = livre->pied->text();
        const QRegularExpression forme(QStringLiteral("^Total débit (.+) F · crédit (.+) F · soldes débiteurs (.+) F · "
                                                      "soldes créditeurs (.+) F$"));
        const QRegularExpressionMatch m = forme.match(pied);
        ASSERT_TRUE(m.hasMatch()) << pied.toStdString();
        EXPECT_EQ(francs_de(m.captured(1)), francs_de(m.captured(2))) << "a balanced journal";
        EXPECT_EQ(francs_de(m.captured(3)), debiteurs) << pied.toStdString();
        EXPECT_EQ(francs_de(m.captured(4)), crediteurs) << pied.toStdString();
        EXPECT_EQ(francs_de(m.captured(3)), francs_de(m.captured(4))) << pied.toStdString();
    }
    EXPECT_EQ(annees_vues, 2) << "the demo school has its running year and the last one";
}

// The same rules on a small journal: the year's period reaches back to the September entry that
// names the year, and not to one of another year; the footer's balances go by sign.
TEST(CaisseGrandLivre, LaPeriodeDeLAnneeEtLesSoldesParSens) {
    const Json annee{{"id", "a2"}, {"date_debut", "2025-10-01"}, {"date_fin", "2026-06-30"}};
    const auto ecriture = [](const char* id, const char* date, const char* an, const char* statut = "validee") {
        return Json{{"id", id},
                    {"date", date},
                    {"annee_scolaire", an},
                    {"statut", statut},
                    {"lignes", Json::array({Json{{"compte", "c571"}, {"debit", "100.00"}, {"credit", "0"}},
                                            Json{{"compte", "c7062"}, {"debit", "0"}, {"credit", "100.00"}}})}};
    };
    const struct {
        const char* nom;
        std::vector<Json> ecritures;
        const char* debut;
        const char* fin;
    } cas[] = {
        {"sans écriture", {}, "2025-10-01", "2026-06-30"},
        {"inscriptions de septembre", {ecriture("s", "2025-09-12", "a2")}, "2025-09-12", "2026-06-30"},
        {"une autre année", {ecriture("p", "2025-09-20", "a1")}, "2025-10-01", "2026-06-30"},
        {"un brouillard", {ecriture("b", "2025-09-05", "a2", "brouillard")}, "2025-10-01", "2026-06-30"},
        {"après la fin",
         {ecriture("j", "2026-07-15", "a2"), ecriture("s", "2025-09-12", "a2")},
         "2025-09-12",
         "2026-07-15"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const grand_livre::Periode p = grand_livre::periode_de(annee, c.ecritures);
        ASSERT_TRUE(p.first && p.second);
        EXPECT_EQ(p.first->toString(Qt::ISODate), QString::fromLatin1(c.debut));
        EXPECT_EQ(p.second->toString(Qt::ISODate), QString::fromLatin1(c.fin));
    }

    // Three accounts: 571 debited 1 500 and credited 400, 7062 credited 1 500, 411 debited 400.
    std::vector<grand_livre::SoldeCompte> soldes(3);
    soldes[0] = {
        .compte = "c571", .numero = "571", .intitule = {}, .type_compte = "actif", .debit = 1500, .credit = 400};
    soldes[1] = {.compte = "c7062",
                 .numero = "7062",
                 .intitule = {},
                 .type_compte = "produit",
                 .debit = {},
                 .credit = Decimal(1500)};
    soldes[2] = {
        .compte = "c411", .numero = "411", .intitule = {}, .type_compte = "actif", .debit = Decimal(400), .credit = {}};
    const grand_livre::Totaux t = grand_livre::totaux(soldes);
    EXPECT_EQ(t.debit, t.credit);
    EXPECT_EQ(t.soldes_debiteurs, Decimal(1500));
    EXPECT_EQ(t.soldes_crediteurs, Decimal(1500));
}
