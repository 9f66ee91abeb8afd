// CTest label: navigation_regles
// The search across the school, on both roads: over a function that lists rows, and over the
// mirror's tables where SQLite folds and tests the values. Every rule is checked on both, and the
// two are compared on a generated school.
#include "stockage/recherche.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"
#include "stockage/base.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <map>
#include <memory>

using namespace recherche;

namespace {

using Lignes = std::map<QString, std::vector<Json>>;

// Keeps the order of the results, so comparing with a list checks the ranking as well as the
// content.
QStringList titres(const QList<Resultat>& l) {
    QStringList t;
    for (const Resultat& r : l) t.append(r.titre);
    return t;
}

// Collapses each run of equal resources into one name. A resource whose results were split by
// another's would appear twice, so a comparison also proves that the targets are not interleaved.
QStringList ressources_de(const QList<Resultat>& l) {
    QStringList t;
    for (const Resultat& r : l)
        if (t.isEmpty() || t.last() != r.ressource) t.append(r.ressource);
    return t;
}

// A mirror in a fresh data folder, filled with the given rows.
struct Ecole {
    // Declared before the mirror because members are built in this order and destroyed in reverse:
    // the mirror needs the folder's path to open, and is gone before the folder object is.
    soutien::DossierTemporaire dossier;
    miroir::Miroir m{dossier.chemin(), "c"};
    explicit Ecole(const Lignes& lignes = {}) {
        for (const auto& [r, l] : lignes) m.poser(r, l);
    }
};

// Stores a row as another writer would have: JSON text as given.
void poser_brut(miroir::Miroir& m, const QString& ressource, const std::string& id, const std::string& charge) {
    // A table name cannot be a bound parameter, so it is joined into the SQL text; the values are
    // bound.
    const std::string t = m.table(ressource).toStdString();
    // ?1 serves twice, as the account and as the key of the subquery, so one binding covers both.
    // The subquery gives NULL for an account that has no number yet; the test that uses this
    // helper calls `poser` first.
    base::Requete q = m.connexion().preparer_une(
        "INSERT INTO " + t +
        " (compte, id, ecole_id, updated_at, charge, n_compte) VALUES (?1, ?2, NULL, '', ?3, "
        "(SELECT numero FROM numeros_de_compte WHERE compte = ?1))");
    q.lier(1, m.compte());
    q.lier(2, id);
    // The text goes in verbatim, without passing through `Json`, which would normalise the spaces
    // and escapes that the test wants to keep.
    q.lier(3, charge);
    q.executer();
}

enum class Route { liste, miroir };

// Runs a search on the chosen road over the same rows.
class Recherche : public ::testing::TestWithParam<Route> {
protected:
    // Filled by each test before it searches; both roads answer from it, so the same expectations
    // hold for the two.
    Lignes lignes;
    // Counts the rows' listings on the list road only; it stays at 0 on the mirror road.
    int appels = 0;

    // Hides the namespace's function of the same name inside the fixture, hence the qualified
    // `recherche::chercher` calls in the body.
    QList<Resultat> chercher(const QString& terme, const QStringList& seules = {}) {
        if (GetParam() == Route::liste) {
            return recherche::chercher(
                [this](const QString& r) {
                    ++appels;
                    // `find` rather than `[]`: asking for a resource without rows must not add an
                    // empty entry to `lignes`, which would then differ from `poses_`.
                    const auto i = lignes.find(r);
                    return i == lignes.end() ? std::vector<Json>() : i->second;
                },
                terme, seules);
        }
        // One mirror for as long as the rows stay the same.
        if (!ecole_ || poses_ != lignes) {
            // The null test above covers a first search with no rows at all, when `poses_` and
            // `lignes` are both empty and equal. Any difference in the rows, even one field, gives
            // a whole new folder and mirror, so no row of the former set can linger.
            ecole_ = std::make_unique<Ecole>(lignes);
            poses_ = lignes;
        }
        // The empty scope sets no limit of school or year, which the list road has no argument
        // for.
        return recherche::chercher(ecole_->m, terme, {}, seules);
    }

private:
    std::unique_ptr<Ecole> ecole_;
    Lignes poses_;
};

// The identifier and the matricule both derive from `n`: 2 gives "e2" and "M2", so a term such as
// "m2" singles out one pupil.
Json eleve(int n, const char* nom, const char* classe = "6e A") {
    return {{"id", "e" + std::to_string(n)},
            {"nom_complet", nom},
            {"matricule", "M" + std::to_string(n)},
            {"classe_nom", classe}};
}

}  // namespace

// Runs each TEST_P below twice, once per road; the suffix in the test's name tells which road
// failed.
INSTANTIATE_TEST_SUITE_P(Routes, Recherche, ::testing::Values(Route::liste, Route::miroir),
                         [](const auto& info) { return info.param == Route::liste ? "Liste" : "Miroir"; });

TEST_P(Recherche, TermesTropCourts) {
    lignes["eleves"] = {eleve(1, "A B"), eleve(2, "Éa")};
    // The length is judged on the letters left once spaces are set aside: "  a  " counts one, and
    // "é" counts one although it takes two bytes in UTF-8.
    for (const char* terme : {"", "a", "  a  ", "   ", "é", "\t"}) EXPECT_TRUE(chercher(terme).isEmpty()) << terme;
    // On the list road, a term too short is refused before any resource is listed.
    EXPECT_EQ(appels, 0);
    // Two letters apart: both must be there.
    EXPECT_EQ(titres(chercher("a b")), QStringList{"A B"});
    // The words are looked for independently, so their order in the term does not matter.
    EXPECT_EQ(titres(chercher("b a")), QStringList{"A B"});
    EXPECT_EQ(titres(chercher("ea")), QStringList{"Éa"});
}

TEST_P(Recherche, MotsPlisPartoutDansLesValeurs) {
    // The first pupil's class has the same name as the class stored below. The expected list holds
    // a single title, so a search that also read the pupils' `classe_nom` would fail here.
    lignes["eleves"] = {eleve(1, "Aïssata Traoré", "Sixième A"), eleve(2, "Moussa Diarra"),
                        eleve(3, "Jean-François N'Diaye")};
    lignes["classes"] = {{{"id", "k1"}, {"nom", "Sixième A"}, {"niveau_nom", "6e"}, {"ecole_nom", "Lycée"}}};
    const QStringList attendu = {"Sixième A"};
    // Words match anywhere in the folded value, not only at its start: "ème six" becomes "eme" and
    // "six", both inside "sixieme a", and "XIÈ" becomes "xie".
    for (const char* terme : {"SIXIEME", "sixieme", "Sixième", "a sixieme", "ème six", "XIÈ"})
        EXPECT_EQ(titres(chercher(terme)), attendu) << terme;
    EXPECT_EQ(titres(chercher("traore AISSATA")), QStringList{"Aïssata Traoré"});
    EXPECT_EQ(titres(chercher("FRANÇOIS n'di")), QStringList{"Jean-François N'Diaye"});
    // The matricule is searched: it finds the pupil; the class name is only shown.
    const QList<Resultat> m = chercher("m2");
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0], (Resultat{.ressource = "eleves",
                              .genre = "Élève",
                              .identifiant = "e2",
                              .titre = "Moussa Diarra",
                              .sous_titre = "6e A · M2"}));
    // Each word exists in the school, but in two different pupils; one row has to hold them all.
    EXPECT_TRUE(chercher("ssata diarra").isEmpty());
}

TEST_P(Recherche, PlafondsParCible) {
    std::vector<Json> eleves, parents;
    // Fifty rows on each side exceed both caps: 8 per target when everything is searched (8 + 8 =
    // 16), 40 when the one resource is named. The order checked is that of storage: sorted by
    // identifier as text, "e10" would come third, before "e2".
    for (int i = 0; i < 50; ++i) {
        eleves.push_back(eleve(i, "Konaté élève"));
        parents.push_back({{"id", "p" + std::to_string(i)}, {"nom_complet", "Famille Konaté"}});
    }
    lignes["eleves"] = eleves;
    lignes["parents"] = parents;
    const QList<Resultat> tout = chercher("konate");
    ASSERT_EQ(tout.size(), 16);
    EXPECT_EQ(ressources_de(tout), (QStringList{"eleves", "parents"}));
    // The first eight in the order of the rows.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tout[i].identifiant, "e" + QString::number(i));
    const QList<Resultat> familles = chercher("konate", {"parents"});
    EXPECT_EQ(familles.size(), 40);
    EXPECT_EQ(ressources_de(familles), QStringList{"parents"});
    // A restriction that matches no target gives nothing; it does not fall back to searching
    // everything.
    EXPECT_TRUE(chercher("konate", {"inconnue"}).isEmpty());
}

TEST_P(Recherche, UnePersonneUneFois) {
    lignes["eleves"] = {eleve(1, "Awa Coulibaly")};
    // The `eleve` key decides who a row is about, not the name, which is the same in all six. A
    // missing key (i4) and a null one (i5) both mean nobody known, so these rows are never merged
    // with each other.
    lignes["inscriptions"] = {
        {{"id", "i1"}, {"eleve", "e1"}, {"eleve_nom", "Awa Coulibaly"}, {"classe_nom", "5e"}},
        {{"id", "i2"}, {"eleve", "e2"}, {"eleve_nom", "Awa Coulibaly"}, {"classe_nom", "5e"}},
        {{"id", "i3"}, {"eleve", "e2"}, {"eleve_nom", "Awa Coulibaly"}, {"classe_nom", "4e"}},
        {{"id", "i4"}, {"eleve_nom", "Awa Coulibaly"}, {"statut_libelle", "Validée"}},
        {{"id", "i5"}, {"eleve", nullptr}, {"eleve_nom", "Awa Coulibaly"}},
        {{"id", "i6"}, {"eleve", "e3"}, {"eleve_nom", "Awa Coulibaly"}},
    };
    const QList<Resultat> r = chercher("coulibaly");
    QStringList ids;
    for (const Resultat& x : r) ids.append(x.identifiant);
    // i1 belongs to a pupil found; i3 is the second enrolment of e2; those without a pupil stay.
    EXPECT_EQ(ids, (QStringList{"e1", "i2", "i4", "i5", "i6"}));
    EXPECT_EQ(r[1].personne, "e2");
    EXPECT_EQ(r[2].personne, "");
    // This row has no class name: the absent part is left out of the detail, without a separator
    // in its place.
    EXPECT_EQ(r[2].sous_titre, "Validée");
    // Passed-over rows do not count towards the cap.
    std::vector<Json> beaucoup;
    // Twenty rows of a pupil already found come before the one of a new pupil. A cap of 8 that
    // counted rows read, or a query limited to the first few matches, would stop before reaching
    // "z".
    for (int i = 0; i < 20; ++i)
        beaucoup.push_back({{"id", "j" + std::to_string(i)}, {"eleve", "e1"}, {"eleve_nom", "Awa Coulibaly"}});
    beaucoup.push_back({{"id", "z"}, {"eleve", "e9"}, {"eleve_nom", "Awa Coulibaly"}});
    // The changed rows make the next search on the mirror road build a new base.
    lignes["inscriptions"] = beaucoup;
    EXPECT_EQ(chercher("coulibaly").last().identifiant, "z");
}

TEST_P(Recherche, TitreEtLigneDeDetail) {
    // Empty text, 0 and false count as absent. The title then falls back to the identifier (r2,
    // r3), and an amount of 0 leaves only "Awa" in the detail, whereas 25000 is shown. The
    // reference is what "wave" matches, yet it appears in neither.
    lignes["encaissements"] = {
        {{"id", "r1"}, {"numero_recu", 1042}, {"reference", "WAVE-77"}, {"eleve_nom", "Awa"}, {"montant", 0}},
        {{"id", "r2"}, {"numero_recu", ""}, {"reference", "WAVE-78"}, {"montant", 25000}},
        {{"id", "r3"}, {"numero_recu", false}, {"reference", "WAVE-79"}},
    };
    // A numeric identifier comes out as text, "7", and the empty type label is skipped, leaving
    // the price alone.
    lignes["produits"] = {{{"id", 7}, {"nom", "Tenue WAVE"}, {"type_libelle", ""}, {"prix_vente", 4500.5}}};
    const QList<Resultat> r = chercher("wave");
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].titre, "1042");
    EXPECT_EQ(r[0].sous_titre, "Awa");
    EXPECT_EQ(r[1].titre, "r2");
    EXPECT_EQ(r[1].sous_titre, "25000");
    EXPECT_EQ(r[2].titre, "r3");
    EXPECT_EQ(r[2].sous_titre, "");
    EXPECT_EQ(r[3], (Resultat{.ressource = "produits",
                              .genre = "Produit",
                              .identifiant = "7",
                              .titre = "Tenue WAVE",
                              .sous_titre = "4500.5"}));
    // A receipt is found by its number too.
    EXPECT_EQ(titres(chercher("1042")), QStringList{"1042"});
}

TEST_P(Recherche, ToutesLesCiblesDansLOrdre) {
    for (const Cible& c : CIBLES()) {
        Json ligne = {{"id", c.ressource.toStdString()}};
        for (const QString& cle : c.cles) ligne[cle.toStdString()] = "x";
        // Written after the loop, which would otherwise overwrite it with "x". The first key of a
        // target has to be among those searched, or its row would be missing from the results.
        ligne[c.cles.first().toStdString()] = "Zébulon " + c.ressource.toStdString();
        lignes[c.ressource] = {ligne};
    }
    QStringList attendu;
    for (const Cible& c : CIBLES()) attendu.append(c.ressource);
    const QList<Resultat> r = chercher("zebulon");
    EXPECT_EQ(ressources_de(r), attendu);
    // Screens may rely on the order of the targets; the seventh is pinned here by its label.
    EXPECT_EQ(r[6].genre, "Compte");
    // The pupils' row also holds "zebulon" but not "matieres", so only one of the two resources
    // allowed answers.
    EXPECT_EQ(titres(chercher("zebulon matieres", {"matieres", "eleves"})), QStringList{"Zébulon matieres"});
}

TEST(RechercheTables, ContexteDUnEcran) {
    // The prefix "r:" is removed before the lookup, and "pieces" is another name for
    // "pieces-comptables". A screen that is not a search target, such as "r:notes", gives an empty
    // context. The second argument replaces the prefix, as in "m/eleves" with "m/".
    EXPECT_EQ(contexte_de("r:pieces-comptables"), "pieces-comptables");
    EXPECT_EQ(contexte_de("pieces"), "pieces-comptables");
    EXPECT_EQ(contexte_de("eleves"), "eleves");
    EXPECT_EQ(contexte_de("r:inscriptions"), "inscriptions");
    EXPECT_EQ(contexte_de("r:notes"), "");
    EXPECT_EQ(contexte_de("accueil"), "");
    EXPECT_EQ(contexte_de("emploi_du_temps"), "");
    EXPECT_EQ(contexte_de(""), "");
    EXPECT_EQ(contexte_de("m/eleves", "m/"), "eleves");
    EXPECT_EQ(CIBLES().size(), 12);
    EXPECT_EQ(LIBELLES().size(), 12);
    EXPECT_EQ(LIBELLES().value("parents"), "Familles");
}

TEST(RechercheTables, LigneSansIdentifiant) {
    // A listed row without `id` (the mirror never stores one) is titled by nothing.
    const Lister lister = [](const QString& r) {
        return r == "encaissements" ? std::vector<Json>{{{"reference", "WAVE-80"}}} : std::vector<Json>();
    };
    const QList<Resultat> r = recherche::chercher(lister, "wave");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0], (Resultat{.ressource = "encaissements", .genre = "Reçu"}));
}

TEST(RechercheMiroir, CompteEcoleEtAnnee) {
    // The rows cover each way of carrying a school or a year: a single value, a list, an empty
    // list, or nothing. A row without a school passes the school filter, but an empty `ecoles`
    // list (e) belongs to no school and is kept out. For years the empty list (g) passes like an
    // absent value.
    Ecole ecole({{"eleves",
                  {
                      {{"id", "a"}, {"nom_complet", "Awa Sidibé"}, {"ecole", "s1"}, {"annee_scolaire", "y1"}},
                      {{"id", "b"}, {"nom_complet", "Bintou Sidibé"}, {"ecole", "s2"}, {"annee_scolaire", "y1"}},
                      {{"id", "c"}, {"nom_complet", "Cheick Sidibé"}, {"annee_scolaire", "y2"}},
                      {{"id", "d"}, {"nom_complet", "Djeneba Sidibé"}, {"ecoles", {"s2", "s3"}}},
                      {{"id", "e"}, {"nom_complet", "Ely Sidibé"}, {"ecoles", Json::array()}},
                      {{"id", "f"}, {"nom_complet", "Fanta Sidibé"}, {"annees_scolaires", {"y2"}}},
                      {{"id", "g"}, {"nom_complet", "Goundo Sidibé"}, {"annees_scolaires", Json::array()}},
                  }}});
    // Opened on the same folder under another account: the two share the base, and neither may see
    // the other's rows.
    miroir::Miroir autre(ecole.dossier.chemin(), "autre compte");
    autre.poser("eleves", std::vector<Json>{{{"id", "z"}, {"nom_complet", "Zoumana Sidibé"}}});
    auto vus = [](miroir::Miroir& m, const Portee& p) {
        QStringList ids;
        for (const Resultat& r : chercher(m, "sidibe", p, {"eleves"})) ids.append(r.identifiant);
        return ids;
    };
    EXPECT_EQ(vus(ecole.m, {}), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(vus(autre, {}), QStringList{"z"});
    EXPECT_EQ(vus(ecole.m, {.ecole = "s2"}), (QStringList{"b", "c", "d", "f", "g"}));
    EXPECT_EQ(vus(ecole.m, {.annees = {"y2"}}), (QStringList{"c", "d", "e", "f", "g"}));
    // Empty and repeated years are harmless: this reads as "y1" alone, which drops c and f, both
    // of "y2".
    EXPECT_EQ(vus(ecole.m, {.annees = {"", "y1", "y1"}}), (QStringList{"a", "b", "d", "e", "g"}));
    // Both filters must pass: b and d fall on the school, e on its empty list, while c, f and g
    // have no school and a year that fits.
    EXPECT_EQ(vus(ecole.m, {.ecole = "s1", .annees = {"y1", "y2"}}), (QStringList{"a", "c", "f", "g"}));
}

TEST(RechercheMiroir, LAnneeRegardeeEtLesFormesDeCharge) {
    // The pupil shows as he was in the viewed year: matched and detailed on that year's values.
    const Json awa = {{"id", "a"},
                      {"nom_complet", "Awa Keita"},
                      {"matricule", "M-2025"},
                      {"classe_nom", "5e B"},
                      {"par_annee", {{"y0", {{"classe_nom", "6e A"}, {"matricule", "ANCIEN-7"}}}}}};
    Ecole ecole({{"eleves", {awa}}});
    miroir::Miroir& m = ecole.m;
    // The row is projected onto the year before it is matched, so the old matricule finds it and
    // today's does not. Without a year the reverse holds, as the searches below check.
    const auto r0 = chercher(m, "ancien", {.annees = {"y0"}});
    ASSERT_EQ(r0.size(), 1);
    EXPECT_EQ(r0[0].sous_titre, "6e A · ANCIEN-7");
    EXPECT_TRUE(chercher(m, "m-2025", {.annees = {"y0"}}).isEmpty());
    EXPECT_EQ(chercher(m, "m-2025").value(0).sous_titre, "5e B · M-2025");
    EXPECT_TRUE(chercher(m, "ancien").isEmpty());

    // Rows written by other writers: spaces after the colons, escaped characters, nested keys.
    m.poser("parents",
            std::vector<Json>{{{"id", "p1"}, {"nom_complet", "Oumou \"Maman\" Sangaré"}, {"telephone", "+223 70"}}});
    // The indented dump puts line breaks and a space after each colon in the stored text.
    poser_brut(m, "parents", "p2",
               Json{{"id", "p2"}, {"nom_complet", "Mariam Sangaré"}, {"telephone", "76 12"}}.dump(2));
    // The nested `nom_complet` comes first and must be ignored: only the top-level one counts, so
    // "sira" finds p3 and "sangare" does not. The space before the last colon would defeat a
    // search for the key glued to its colon.
    poser_brut(m, "parents", "p3", R"({"id": "p3", "contact": {"nom_complet": "Sangaré"}, "nom_complet" :"Sira"})");
    // In a raw string the escape stays as six characters in the stored text, and has to be decoded
    // before the accent can be folded.
    poser_brut(m, "parents", "p4", R"({"id": "p4", "nom_complet": "Sangar\u00e9 Kadia"})");
    auto ids = [&](const char* terme) {
        QStringList l;
        for (const Resultat& r : chercher(m, terme, {}, {"parents"})) l.append(r.identifiant);
        return l;
    };
    EXPECT_EQ(ids("sangare"), (QStringList{"p1", "p2", "p4"}));
    // The quotes are stored as escapes in the JSON, so they match only if the value is decoded.
    EXPECT_EQ(ids("\"maman\""), QStringList{"p1"});
    // The two words are in different fields, the name and the telephone: a row is matched on its
    // searched values together.
    EXPECT_EQ(ids("mariam 12"), QStringList{"p2"});
    EXPECT_EQ(ids("sira"), QStringList{"p3"});
    EXPECT_EQ(ids("kadia sangare"), QStringList{"p4"});

    // A resource never stored has no rows; a term too short reads nothing.
    EXPECT_TRUE(chercher(m, "sangare", {}, {"comptes"}).isEmpty());
    EXPECT_TRUE(chercher(m, "s").isEmpty());
}

TEST(RechercheMiroir, FonctionPlatDansSQLite) {
    Ecole ecole;
    // Called directly because no search has run on this connection yet, and the SQL below needs
    // `plat` to be registered.
    installer(ecole.m.connexion().natif());
    installer(ecole.m.connexion().natif());  // a second time changes nothing
    base::Requete q = ecole.m.connexion().preparer("SELECT plat('Élèves NOËL'), plat(12), plat(1.5), plat(NULL)");
    ASSERT_TRUE(q.pas());
    EXPECT_EQ(q.qtexte(0), "eleves noel");
    EXPECT_EQ(q.qtexte(1), "12");
    EXPECT_EQ(q.qtexte(2), "1.5");
    // NULL stays NULL instead of becoming an empty text.
    EXPECT_TRUE(q.nul(3));
}

TEST(RechercheMiroir, BaseIllisible) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), "c");
    // Takes the name of the pupils' table but lacks its columns, so the query fails. That must
    // surface as an error, unlike a resource never stored, which simply has no rows.
    m.connexion().executer("CREATE TABLE r_eleves (compte TEXT)");  // not a mirror table
    EXPECT_THROW(chercher(m, "awa"), Erreur);
}

TEST(RechercheMiroir, MemesResultatsQueLaListe) {
    // A generated school, searched on both roads with terms drawn from its own values.
    const QStringList prenoms = {"Awa", "Aïssata", "Moussa", "Éloïse", "Fodé", "Jean-Noël", "Mariam", "Ousmane"};
    const QStringList noms = {"Traoré", "Diarra", "KEÏTA", "Coulibaly", "N'Diaye", "Sangaré", "Cissé", "Touré"};
    // A fixed seed repeats the same draws from run to run, so a failure can be replayed.
    QRandomGenerator alea(20260101);
    auto pris = [&](const QStringList& l) { return l[alea.bounded(l.size())]; };
    Lignes lignes;
    for (int i = 0; i < 300; ++i) {
        const std::string nom = (pris(prenoms) + " " + pris(noms)).toStdString();
        lignes["eleves"].push_back({{"id", "e" + std::to_string(i)},
                                    {"nom_complet", nom},
                                    {"matricule", "MAT-" + std::to_string(1000 + i)},
                                    {"classe_nom", i % 2 ? "6e A" : "5e B"},
                                    {"date_naissance", "2012-03-0" + std::to_string(i % 9 + 1)}});
        // Drawn among 400 identifiers for 300 pupils: some enrolments point to a listed pupil,
        // some to nobody listed, and some share a pupil, which exercises the rule of one result
        // per person.
        lignes["inscriptions"].push_back({{"id", "i" + std::to_string(i)},
                                          {"eleve", "e" + std::to_string(alea.bounded(400))},
                                          {"eleve_nom", nom},
                                          {"statut_libelle", i % 3 ? "Validée" : ""}});
        // Null references (one in four) and zero amounts (one in five) bring the absent-value
        // rules into the comparison.
        lignes["encaissements"].push_back({{"id", "r" + std::to_string(i)},
                                           {"numero_recu", 5000 + i},
                                           {"reference", i % 4 ? Json("OM-" + std::to_string(i)) : Json()},
                                           {"eleve_nom", nom},
                                           {"montant", (i % 5) * 12500}});
        // Escapes and key-like texts outside the searched values, now and then inside them.
        Json parent = {{"id", "p" + std::to_string(i)},
                       {"nom_complet", (pris(prenoms) + " " + pris(noms)).toStdString()},
                       {"telephone", "+223 7" + std::to_string(i)},
                       {"note", i % 3 ? "\"nom_complet\": \"Awa Traoré\"\nà rappeler" : ""}};
        // Quotes inside a searched value, for 18 of the 300 families (0, 17, up to 289).
        if (i % 17 == 0) parent["nom_complet"] = parent["nom_complet"].get<std::string>() + " \"Maman\"";
        lignes["parents"].push_back(parent);
    }
    // Built once the rows are complete, since the mirror is filled in the constructor; the lister
    // reads the same map.
    Ecole ecole(lignes);
    const recherche::Lister lister = [&](const QString& r) {
        const auto i = lignes.find(r);
        return i == lignes.end() ? std::vector<Json>() : i->second;
    };
    // Chosen to reach different rules: "mat-10" fits 100 pupils and overflows the cap, "5012" is a
    // number, "e j" has two one-letter words, "6e" is a class name, and the last term holds a lone
    // quote.
    QStringList termes = {"awa",     "traore", "keita awa", "mat-10",   "om-1",   "5012", "+223 71",
                          "n'diaye", "noel",   "e j",       "ise",      "ou",     "zz",   "validee",
                          "oumou",   "6e",     "maman",     "rappeler", "\"maman"};
    // The first 2 to 4 letters of a first name with the last 3 of a surname, for instance "Mou
    // rra", which fits Moussa Diarra.
    for (int i = 0; i < 10; ++i) termes.append(pris(prenoms).left(2 + alea.bounded(3)) + " " + pris(noms).right(3));
    for (const QString& t : termes) {
        for (const QStringList& seules : {QStringList(), QStringList{"inscriptions", "parents"}}) {
            const QList<Resultat> attendu = recherche::chercher(lister, t, seules);
            // Whole results are compared in order, so titles, details and the rows kept under the
            // cap must agree too, both with and without a restriction.
            EXPECT_EQ(chercher(ecole.m, t, {}, seules), attendu) << t.toStdString();
        }
    }
}

TEST(RechercheMiroir, LesTextesSuiventLaBase) {
    // The search texts are kept between searches; any change of the base is seen by the next one.
    Ecole ecole({{"eleves", {eleve(1, "Awa Traoré"), eleve(2, "Moussa Diarra")}}});
    miroir::Miroir& fenetre = ecole.m;
    auto ids = [&](const char* terme) {
        QStringList l;
        for (const Resultat& r : chercher(fenetre, terme)) l.append(r.identifiant);
        return l;
    };
    EXPECT_EQ(ids("awa"), QStringList{"e1"});

    // A write on this connection.
    fenetre.modifier_localement("eleves", "e2", {{"nom_complet", "Awa Keïta"}});
    EXPECT_EQ(ids("awa"), (QStringList{"e1", "e2"}));
    EXPECT_EQ(ids("keita"), QStringList{"e2"});

    // A commit by another connection (the synchronisation's).
    {
        // The block closes this second connection before the next search. Its commit is not among
        // the changes made by the window's own connection, so counting those would miss it.
        miroir::Miroir synchro(ecole.dossier.chemin(), "c");
        synchro.poser("eleves", std::vector<Json>{eleve(3, "Awa Cissé")});
        synchro.retirer("eleves", {"e1"});
    }
    EXPECT_EQ(ids("awa"), (QStringList{"e2", "e3"}));

    // What a rolled-back transaction wrote is not kept.
    fenetre.connexion().executer("BEGIN");
    fenetre.poser("eleves", std::vector<Json>{eleve(4, "Awa Sow")});
    EXPECT_EQ(ids("sow"), QStringList{"e4"});
    fenetre.modifier_localement("eleves", "e3", {{"nom_complet", "Fanta Cissé"}});
    EXPECT_EQ(ids("fanta"), QStringList{"e3"});
    fenetre.connexion().executer("ROLLBACK");
    EXPECT_TRUE(ids("sow").isEmpty());
    // The renaming of e3 was undone as well: its former text must be back, not only the added
    // pupil gone.
    EXPECT_EQ(ids("awa cisse"), QStringList{"e3"});
}

TEST(RechercheMiroir, UneConnexionNeuveNHeritePasDesTextes) {
    // A connection opened after another was closed, even at the same address, starts afresh.
    for (int tour = 0; tour < 2; ++tour) {
        // The base is closed at the end of each turn, so the next one may get the same address.
        // Texts kept by address alone would answer "Famille 0" on the second turn.
        Ecole ecole({{"parents", {{{"id", "p"}, {"nom_complet", "Famille " + std::to_string(tour)}}}}});
        const QList<Resultat> r = chercher(ecole.m, "famille");
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].titre, "Famille " + QString::number(tour));
    }
}
