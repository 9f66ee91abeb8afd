// CTest label: stockage_suite
// The account partition of the mirror: erasing one account, moving the older key once.
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using miroir::Miroir;
using soutien::DossierTemporaire;

namespace {

// A and B are two accounts of one server. `ANCIEN` is the older form of A's key, the login without
// the server in front, from which the rows are moved.
const QString A = QStringLiteral("https://ecole.example|awa");
const QString B = QStringLiteral("https://ecole.example|binta");
const QString ANCIEN = QStringLiteral("awa");

// Puts something in each kind of state the tests look at: rows, pull mark, pull and snapshot
// progress, revision and profile. An erasure or a move that forgets one of them then shows. The
// prefix keeps the identifiers of two accounts apart, "a" giving `ae1`, `ae2` and `an1`.
void garnir(Miroir& m, const std::string& prefixe) {
    m.poser(QStringLiteral("eleves"), std::vector<Json>{{{"id", prefixe + "e1"}}, {{"id", prefixe + "e2"}}}, false, 1);
    m.poser(QStringLiteral("notes"), std::vector<Json>{{{"id", prefixe + "n1"}}});
    // Only `eleves` gets this mark. `notes` gets a pull state instead, which is why
    // `ressources_tirees` is expected to list `eleves` alone.
    m.noter_depuis(QStringLiteral("eleves"), QStringLiteral("t1"));
    m.noter_tirage(QStringLiteral("notes"), QStringLiteral("p2"), QStringLiteral("t1"), 1, true, 1);
    m.noter_instantane(QStringLiteral("notes"), QStringLiteral("n1"), QStringLiteral("t1"), 1);
    m.noter_revision(5);
    m.poser_profil(Json{{"identifiant", prefixe}});
}

// Reads the table over its own connection, past the `Miroir`, so the check does not depend on the
// class under test. A table name cannot be bound and is pasted into the statement: pass literals
// only. COUNT(*) gives one row even without a match, so the result of `pas` is not needed.
int lignes_de(const QString& chemin, const char* table, const QString& compte) {
    base::Connexion c(chemin);
    base::Requete r = c.preparer(std::string("SELECT COUNT(*) FROM ") + table + " WHERE compte = ?");
    r.lier(1, compte);
    r.pas();
    return static_cast<int>(r.entier(0));
}

}  // namespace

TEST(Partition, ViderUnCompteLaisseLesAutresIntacts) {
    DossierTemporaire d;
    {
        Miroir ancien_run(d.chemin(), B);
        garnir(ancien_run, "b");
        ancien_run.poser(QStringLiteral("classes"), std::vector<Json>{{{"id", "c1"}}});  // a table of an earlier run
    }
    Miroir a(d.chemin(), A);
    garnir(a, "a");
    // This object never touches `classes`, whose row came from the B mirror closed above. `vider`
    // therefore has to find the tables in the base and not among those it has used itself.
    Miroir b(d.chemin(), B);
    // The read cache and the queue live in the same folder as the mirror, which is what makes it
    // worth checking that `vider` leaves them alone.
    cache::Cache cache_a(d.chemin(), A);
    cache_a.poser(QStringLiteral("https://ecole.example/api/v1"), QStringLiteral("/mes-classes/"), Json::array({1}));
    attente::FileDattente file_b(d.chemin(), B);
    file_b.empiler(QStringLiteral("Paiement"), QStringLiteral("POST"), QStringLiteral("/x/"), Json::object());
    // A table of an unsafe name holding B's rows is never named in a statement.
    soutien::sql_brut(a.chemin(), "CREATE TABLE \"r_a-b\" (compte TEXT, id TEXT, charge TEXT);"
                                  "INSERT INTO \"r_a-b\" VALUES ('https://ecole.example|binta', 'x', '{}');"
                                  "CREATE TABLE \"r_a b\" (compte TEXT);");
    // The two tables with a dash or a space in their name are absent from the list, though they
    // start with `r_`. The others come in the order they were created.
    EXPECT_EQ(a.tables_de_ressources(),
              QStringList({QStringLiteral("r_eleves"), QStringLiteral("r_notes"), QStringLiteral("r_classes")}));

    b.vider();

    // Rows are not enough: a pull mark or a revision left behind would describe rows that are no
    // longer there.
    EXPECT_EQ(b.compter(QStringLiteral("eleves")), 0);
    EXPECT_EQ(b.compter(QStringLiteral("classes")), 0);
    EXPECT_TRUE(b.ressources_tirees().isEmpty());
    EXPECT_FALSE(b.profil());
    EXPECT_EQ(b.revision_tiree(), 0);
    EXPECT_FALSE(b.etat_tirage(QStringLiteral("notes")));
    EXPECT_FALSE(b.etat_instantane());
    // Everything of A stays, and the tables too.
    EXPECT_EQ(a.compter(QStringLiteral("eleves")), 2);
    EXPECT_EQ(a.compter(QStringLiteral("notes")), 1);
    EXPECT_EQ(a.ressources_tirees(), QStringList({QStringLiteral("eleves")}));
    EXPECT_EQ(a.revision_tiree(), 5);
    EXPECT_EQ(a.profil(), Json({{"identifiant", "a"}}));
    EXPECT_TRUE(a.etat_tirage(QStringLiteral("notes")));
    EXPECT_TRUE(a.etat_instantane());
    EXPECT_EQ(soutien::valeur_brute(a.chemin(), "SELECT COUNT(*) FROM \"r_a-b\""), QStringLiteral("1"));
    // The queue and the read cache are not the mirror's to erase.
    EXPECT_EQ(file_b.nombre(), 1);
    EXPECT_TRUE(cache::Cache(d.chemin(), A)
                    .lire(QStringLiteral("https://ecole.example/api/v1"), QStringLiteral("/mes-classes/")));
    // The log was folded back into the base.
    EXPECT_EQ(QFileInfo(a.chemin() + QStringLiteral("-wal")).size(), 0);
}

TEST(Partition, LAncienneCleNeSeDeplaceQuUneFoisEtVersUneCleVide) {
    DossierTemporaire d;
    Miroir vieux(d.chemin(), ANCIEN);
    garnir(vieux, "v");
    vieux.poser(QStringLiteral("eleves"), std::vector<Json>{{{"id", "commun"}, {"version", "ancienne"}}});
    Miroir neuf(d.chemin(), A);
    // The new key already has a row and, below, a revision, but neither a profile nor a pull. Rows
    // alone do not prevent the move.
    neuf.poser(QStringLiteral("eleves"), std::vector<Json>{{{"id", "commun"}, {"version", "nouvelle"}}});
    neuf.noter_revision(9);  // a `forme` row under both keys

    // An empty source and the key itself are both without effect: the single row is still there.
    neuf.migrer_compte(QString());
    neuf.migrer_compte(A);
    EXPECT_EQ(neuf.compter(QStringLiteral("eleves")), 1);

    neuf.migrer_compte(ANCIEN);
    // `ve1` and `ve2` arrive beside the existing `commun`, which makes 3. Where both keys hold the
    // same row, the new key's version wins, and so does its revision 9 over the older 5.
    EXPECT_EQ(neuf.compter(QStringLiteral("eleves")), 3);
    EXPECT_EQ(neuf.lire(QStringLiteral("eleves"), QStringLiteral("commun"))->at("version"), "nouvelle");
    EXPECT_EQ(neuf.compter(QStringLiteral("notes")), 1);
    EXPECT_EQ(neuf.ressources_tirees(), QStringList({QStringLiteral("eleves")}));
    EXPECT_EQ(neuf.profil(), Json({{"identifiant", "v"}}));
    EXPECT_TRUE(neuf.etat_tirage(QStringLiteral("notes")));
    EXPECT_TRUE(neuf.etat_instantane());
    EXPECT_EQ(neuf.revision_tiree(), 9);
    // What collided stays under the older key.
    EXPECT_EQ(vieux.compter(QStringLiteral("eleves")), 1);
    EXPECT_EQ(vieux.lire(QStringLiteral("eleves"), QStringLiteral("commun"))->at("version"), "ancienne");
    EXPECT_EQ(vieux.revision_tiree(), 5);

    // Once the key holds a profile or a pull, nothing moves any more.
    vieux.poser(QStringLiteral("eleves"), std::vector<Json>{{{"id", "tardif"}}});
    // The first move brought a profile and a pull mark to the new key, so this one does nothing.
    // `tardif` stays with `commun` under the older key, which makes 2 there and still 3 here.
    neuf.migrer_compte(ANCIEN);
    EXPECT_EQ(vieux.compter(QStringLiteral("eleves")), 2);
    EXPECT_EQ(neuf.compter(QStringLiteral("eleves")), 3);
}

TEST(Partition, RienNeBougeQuandLaCleADejaUnProfilOuUnTirage) {
    // Each of the two conditions is tried alone, with a fresh folder each time, because either one
    // must be enough to prevent the move.
    for (const bool par_profil : {true, false}) {
        DossierTemporaire d;
        Miroir vieux(d.chemin(), ANCIEN);
        garnir(vieux, "v");
        Miroir neuf(d.chemin(), A);
        if (par_profil) {
            neuf.poser_profil(Json{{"identifiant", "awa"}});
        } else {
            // The mark is on `classes`, which the older key does not hold: a pull of any resource
            // counts, not just of those to be moved.
            neuf.noter_depuis(QStringLiteral("classes"), QStringLiteral("t"));
        }
        neuf.migrer_compte(ANCIEN);
        // The three checks go together: nothing came to the new key, and neither the rows nor the
        // `synchro` line left the older one, so the move was not half done.
        EXPECT_EQ(neuf.compter(QStringLiteral("eleves")), 0) << par_profil;
        EXPECT_EQ(lignes_de(neuf.chemin(), "synchro", ANCIEN), 1) << par_profil;
        EXPECT_EQ(vieux.compter(QStringLiteral("eleves")), 2) << par_profil;
    }
}

// A closed mirror must throw on reading. An answer of 0 would look like an account without pupils.
TEST(Partition, UnMiroirFermeNeSertPlus) {
    DossierTemporaire d;
    Miroir m(d.chemin(), A);
    m.fermer();
    EXPECT_THROW(m.compter(QStringLiteral("eleves")), base::ErreurBase);
    EXPECT_THROW(m.depuis(QStringLiteral("eleves")), base::ErreurBase);
}
