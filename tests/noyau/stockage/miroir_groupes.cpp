// CTest label: stockage
// The mirror's grouping of rows by several keys at once: each combination of values once with
// its number of rows, within the school and year asked, and for each value whether a filter
// asking its text (`meme_texte`) finds it, as the mirror's own filters find rows.
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using miroir::Miroir;
using soutien::DossierTemporaire;

namespace {

const QString COMPTE = QStringLiteral("https://ecole.example|awa");

// A row's value of `cle` as text: a string as it is, a number as JSON writes it, none empty.
QString texte_de(const Json& ligne, const char* cle) {
    if (!ligne.contains(cle) || ligne.at(cle).is_null()) return {};
    const Json& v = ligne.at(cle);
    return v.is_string() ? json::qstring(v.get<std::string>()) : json::qstring(v.dump());
}

std::set<QString> ids(const std::vector<Json>& lignes) {
    std::set<QString> r;
    for (const Json& l : lignes) r.insert(json::qstring(l.at("id").get<std::string>()));
    return r;
}

}  // namespace

TEST(MiroirGroupes, ChaqueCombinaisonUneFoisAvecSesLignesEtCeQueSonTexteTrouve) {
    DossierTemporaire d;
    Miroir m{d.chemin(), COMPTE};
    const QString r = QStringLiteral("bulletins");
    m.poser(r, std::vector<Json>{
                   {{"id", "1"}, {"ecole", "s1"}, {"classe", "c1"}, {"periode", "t1"}},
                   {{"id", "2"}, {"ecole", "s1"}, {"classe", "c1"}, {"periode", "t1"}},
                   {{"id", "3"}, {"ecole", "s1"}, {"classe", "c1"}, {"periode", "t2"}},
                   {{"id", "4"}, {"ecole", "s1"}, {"classe", 7}, {"periode", "t1"}},
                   {{"id", "5"}, {"ecole", "s1"}, {"classe", "7"}, {"periode", "t1"}},
                   {{"id", "6"}, {"ecole", "s1"}, {"classe", "007"}, {"periode", 2}},
                   {{"id", "7"}, {"ecole", "s1"}, {"classe", -3}, {"periode", "t1"}},
                   {{"id", "8"}, {"ecole", "s1"}, {"classe", 2.5}, {"periode", "t1"}},
                   {{"id", "9"}, {"ecole", "s1"}, {"classe", nullptr}, {"periode", "t1"}},
                   {{"id", "10"}, {"ecole", "s1"}, {"periode", "t\"3"}},
                   {{"id", "11"}, {"ecole", "s2"}, {"classe", "c1"}, {"periode", "t1"}},
               });
    const QStringList cles{QStringLiteral("classe"), QStringLiteral("periode")};
    const std::vector<miroir::Groupe> groupes = m.grouper(r, cles, QStringLiteral("s1"));

    // What the rows of the school say, read whole through the listing.
    const std::vector<Json> lignes = m.lister(r, QStringLiteral("s1"));
    ASSERT_EQ(lignes.size(), 10u);
    std::map<std::pair<QString, QString>, long long> attendu;
    for (const Json& l : lignes) ++attendu[{texte_de(l, "classe"), texte_de(l, "periode")}];
    std::map<std::pair<QString, QString>, long long> obtenu;
    long long total = 0;
    for (const miroir::Groupe& g : groupes) {
        ASSERT_EQ(g.textes.size(), 2u);
        ASSERT_EQ(g.trouves.size(), 2u);
        EXPECT_GT(g.n, 0);
        obtenu[{g.textes[0], g.textes[1]}] += g.n;
        total += g.n;
    }
    EXPECT_EQ(obtenu, attendu);
    EXPECT_EQ(total, static_cast<long long>(lignes.size()));
    // 7 and "7" are two values of one text: two combinations.
    EXPECT_EQ(groupes.size(), attendu.size() + 1);

    // Whether a value is found by its text is what the listing filtered by that text finds.
    for (const Json& l : lignes) {
        const QString id = json::qstring(l.at("id").get<std::string>());
        for (int k = 0; k < 2; ++k) {
            const char* cle = k == 0 ? "classe" : "periode";
            const QString texte = texte_de(l, cle);
            if (texte.isEmpty()) continue;
            const bool par_le_filtre =
                ids(m.lister(r, QStringLiteral("s1"), Json{{cle, miroir::meme_texte(json::utf8(texte))}})).count(id) >
                0;
            // The combinations this row may belong to (its values' texts); one of them holds its type.
            bool vu = false, trouve = false;
            for (const miroir::Groupe& g : groupes) {
                if (g.textes[0] != texte_de(l, "classe") || g.textes[1] != texte_de(l, "periode")) continue;
                vu = true;
                trouve = trouve || g.trouves[static_cast<size_t>(k)];
            }
            SCOPED_TRACE(id.toStdString() + " " + cle);
            EXPECT_TRUE(vu);
            if (texte != QStringLiteral("7")) {
                EXPECT_EQ(trouve, par_le_filtre);
            }
        }
    }
    // The integer 7 is found by "7" as the text "7" is; -3 and 2.5 are not found by their texts.
    int sept = 0;
    for (const miroir::Groupe& g : groupes) {
        if (g.textes[0] == QStringLiteral("7")) {
            ++sept;
            EXPECT_TRUE(g.trouves[0]);
        }
        if (g.textes[0] == QStringLiteral("-3") || g.textes[0] == QStringLiteral("2.5")) {
            EXPECT_FALSE(g.trouves[0]);
        }
        if (g.textes[0].isEmpty()) {
            EXPECT_FALSE(g.trouves[0]);
        }
    }
    EXPECT_EQ(sept, 2);

    // The school and the filter keep to their rows; no key, no combination.
    const std::vector<miroir::Groupe> autre = m.grouper(r, cles, QStringLiteral("s2"));
    ASSERT_EQ(autre.size(), 1u);
    EXPECT_EQ(autre.front().textes, (std::vector<QString>{QStringLiteral("c1"), QStringLiteral("t1")}));
    EXPECT_EQ(autre.front().n, 1);
    const std::vector<miroir::Groupe> filtres =
        m.grouper(r, {QStringLiteral("periode")}, QStringLiteral("s1"), Json{{"classe", miroir::meme_texte("c1")}});
    std::map<QString, long long> par_periode;
    for (const miroir::Groupe& g : filtres) par_periode[g.textes[0]] += g.n;
    EXPECT_EQ(par_periode, (std::map<QString, long long>{{QStringLiteral("t1"), 2}, {QStringLiteral("t2"), 1}}));
    EXPECT_TRUE(m.grouper(r, {}, QStringLiteral("s1")).empty());
}
