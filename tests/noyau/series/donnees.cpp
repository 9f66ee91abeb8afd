// CTest label: series
#include "regles/series/series.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

#include <cmath>

using series::Donnees;
using series::Serie;

// Checks the chart record and the helpers that fill it: its text export, its test for having
// nothing to draw, its label and value pairs, then the row classifier and the tones given to parts
// or to series. Labels form one shared axis, and each series holds its values by position on it.
// The lists may differ in length, so several cases give a series fewer or more values than there
// are labels. Most records are built by hand, which leaves each expectation resting on a few
// literal values.
TEST(Donnees, TsvCommeUnTableurLeColle) {
    Donnees d;
    d.libelles = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars")};
    d.barres = {Serie{QStringLiteral("Recettes"), {1500, 0}, QStringLiteral("ok")}};
    d.courbes = {Serie{QStringLiteral("Solde"), {1500, 1499.5, -12.5}, QString()}};
    // The bars have no third value, so March exports 0 and keeps its cell. Bars come before
    // curves, and the header opens with an empty cell above the labels.
    EXPECT_EQ(d.tsv(), QStringLiteral("\tRecettes\tSolde\njanv.\t1500\t1500\nfévr.\t0\t1499.50\nmars\t0\t-12.50"));

    // Whole values with all their digits; others on two decimals of the stored value.
    struct Cas {
        double valeur;
        const char* texte;
    };
    // 0.125 and 0.375 are exact in binary, so the tie goes to the even digit: 0.12 and 0.38. 2.675
    // is stored slightly below itself and gives 2.67. Negative zero loses its sign, and 1e16 is
    // written without an exponent.
    const Cas cas[] = {{3.0, "3"},      {-0.0, "0"},     {1e16, "10000000000000000"},
                       {7.0, "7"},      {-3.0, "-3"},    {2.5, "2.50"},
                       {0.125, "0.12"}, {0.375, "0.38"}, {2.675, "2.67"}};
    for (const Cas& c : cas) {
        Donnees un;
        un.libelles = {QStringLiteral("x")};
        un.barres = {Serie{QStringLiteral("v"), {c.valeur}, QString()}};
        EXPECT_EQ(un.tsv(), QStringLiteral("\tv\nx\t") + QString::fromLatin1(c.texte)) << c.texte;
    }

    Donnees rien;
    EXPECT_EQ(rien.tsv(), QString());
    rien.barres = {Serie{QStringLiteral("X"), {}, QString()}};
    // A series without labels still exports its header; only a record with neither gives empty
    // text.
    EXPECT_EQ(rien.tsv(), QStringLiteral("\tX"));
    Donnees libelles_seuls;
    libelles_seuls.libelles = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(libelles_seuls.tsv(), QStringLiteral("\na\nb"));
    EXPECT_TRUE(libelles_seuls.vide());
    EXPECT_TRUE(libelles_seuls.couples().empty());
}

TEST(Donnees, TsvSansTabulationNiSautDansLesLibelles) {
    Donnees d;
    d.libelles = {QStringLiteral("6e\tA"), QStringLiteral("ligne\nsuivante"), QStringLiteral("retour\r")};
    d.barres = {Serie{QStringLiteral("Nom\tà\ntrous"), {1, 2, 3}, QString()}};
    const QString t = d.tsv();
    // Each tab, line feed or carriage return inside a name becomes one space. The final space of
    // "retour " shows that the cell is not trimmed afterwards.
    EXPECT_EQ(t, QStringLiteral("\tNom à trous\n6e A\t1\nligne suivante\t2\nretour \t3"));
    // Every line has as many cells as the header.
    for (const QString& l : t.split(QLatin1Char('\n'))) EXPECT_EQ(l.count(QLatin1Char('\t')), 1) << l.toStdString();
}

TEST(Donnees, VideEtCouples) {
    Donnees d;
    d.libelles = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    d.barres = {Serie{QStringLiteral("s"), {0, 0, 0}, QString()}};
    // Three labels over zeros still count as nothing to draw: the values decide, not the labels.
    EXPECT_TRUE(d.vide());
    d.courbes = {Serie{QStringLiteral("c"), {0, 4, 0}, QString()}};
    EXPECT_FALSE(d.vide());  // a lone curve point
    d.courbes.clear();
    d.barres[0].valeurs = {0, -1, 0};
    EXPECT_FALSE(d.vide());  // a negative value

    d.barres[0].valeurs = {1, 2};
    EXPECT_EQ(d.couples().size(), 2u);  // stops at the shorter list
    d.barres[0].valeurs = {1, 2, 3, 4};
    const auto c = d.couples();
    // Three labels meet four values: the fourth has no label and is dropped.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2], (std::pair<QString, double>{QStringLiteral("c"), 3.0}));
    d.courbes = d.barres;
    d.barres.clear();
    EXPECT_TRUE(d.couples().empty());  // curves are never a ring
}

TEST(Donnees, EnDonneesEtTons) {
    const series::Couples paires = {
        {QStringLiteral("Validée"), 3}, {QStringLiteral("—"), 1}, {QStringLiteral("Rejetée"), 2}};
    // The last argument names the row field that the classifier reads. A missing or empty field
    // goes to "—" here because that label is among the pairs.
    Donnees d = series::en_donnees(paires, QStringLiteral("Absences"), QStringLiteral("accent"), QString(),
                                   QStringLiteral("statut_libelle"));
    EXPECT_EQ(d.libelles, (QStringList{"Validée", "—", "Rejetée"}));
    ASSERT_EQ(d.barres.size(), 1u);
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{3.0, 1.0, 2.0}));
    ASSERT_TRUE(d.classer);
    EXPECT_EQ(d.classer(ligne(R"({"statut_libelle": "Rejetée"})")), QStringLiteral("Rejetée"));
    EXPECT_EQ(d.classer(ligne(R"({})")), QStringLiteral("—"));
    EXPECT_EQ(d.classer(ligne(R"({"statut_libelle": ""})")), QStringLiteral("—"));
    // A text that matches no label gets no class; it does not fall back on "—".
    EXPECT_EQ(d.classer(ligne(R"({"statut_libelle": "Autre"})")), std::nullopt);
    EXPECT_FALSE(d.classer_serie);

    const Donnees sans_tiret =
        series::en_donnees({{QStringLiteral("a"), 1}}, {}, QStringLiteral("accent"), {}, QStringLiteral("k"));
    EXPECT_EQ(sans_tiret.classer(ligne(R"({"k": null})")), std::nullopt);
    const Donnees donne = series::en_donnees({{QStringLiteral("a"), 1}}, {}, QStringLiteral("accent"), {},
                                             QStringLiteral("k"), [](const Json&) { return QStringLiteral("a"); });
    // A function passed explicitly wins over the field: "zzz" is no label, yet the row is classed
    // under "a".
    EXPECT_EQ(donne.classer(ligne(R"({"k": "zzz"})")), QStringLiteral("a"));
    // Without a field or a function there is no classifier, so a caller has to test for one before
    // using it.
    EXPECT_FALSE(series::en_donnees(paires).classer);
    EXPECT_TRUE(series::en_donnees({}).vide());

    series::_tons_des_statuts(d);
    EXPECT_TRUE(d.tons.isEmpty());  // "—" has no tone: none of the parts takes one
    Donnees deux = series::en_donnees({{QStringLiteral("Validée"), 1}, {QStringLiteral("Rejetée"), 1}});
    // Both labels have a tone, so the list is filled in label order.
    EXPECT_EQ(series::_tons_des_statuts(deux).tons, (QStringList{"ok", "erreur"}));
    Donnees aucun = series::en_donnees({});
    EXPECT_TRUE(series::_tons_des_statuts(aucun).tons.isEmpty());

    Donnees empile;
    empile.barres = {Serie{QStringLiteral("En attente"), {1}, QString()},
                     Serie{QStringLiteral("validée"), {1}, QString()}};
    empile.courbes = {Serie{QStringLiteral("Retard"), {1}, QStringLiteral("accent")}};
    QHash<QString, QString> tons;
    for (const auto& [libelle, ton] : series::TONS_STATUT) tons.insert(libelle, ton);
    // Here tones go to the bar series by exact name, one by one: "En attente" takes its tone
    // although its neighbour finds none.
    series::avec_les_tons(empile, tons);
    EXPECT_EQ(empile.barres[0].ton, QStringLiteral("alerte"));
    EXPECT_EQ(empile.barres[1].ton, QString());  // case differs: its own tone kept
    EXPECT_EQ(empile.courbes[0].ton, QStringLiteral("accent"));
}
