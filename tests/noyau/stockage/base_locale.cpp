// CTest label: stockage
// The local base file: settings of every connection, one check per path and run, the damaged
// file set aside and the queue, the refusals and the receipt book salvaged from it.
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

using soutien::DossierTemporaire;

namespace {

QStringList mis_de_cote(const DossierTemporaire& d) {
    return QDir(d.chemin()).entryList({QStringLiteral("base-locale.sqlite3.corrompue-*")}, QDir::Files, QDir::Name);
}

QString premier_texte(base::Connexion& c, std::string_view sql) {
    base::Requete r = c.preparer(sql);
    return r.pas() ? r.qtexte(0) : QString();
}

// A base of the current layout holding two waiting writes, one refusal, one receipt-book row and
// one mirror row, written without WAL so that the file alone holds everything.
QString base_garnie(const DossierTemporaire& d) {
    const QString chemin = d.fichier(attente::NOM_FICHIER);
    soutien::sql_brut(
        chemin, "CREATE TABLE attente (id TEXT NOT NULL, compte TEXT NOT NULL, cree_le REAL NOT NULL, "
                "libelle TEXT NOT NULL, methode TEXT NOT NULL, url TEXT NOT NULL, corps TEXT NOT NULL, "
                "tentatives INTEGER NOT NULL DEFAULT 0, dernier_echec TEXT NOT NULL DEFAULT '', "
                "ressource TEXT NOT NULL DEFAULT '', objet TEXT NOT NULL DEFAULT '', "
                "creation INTEGER NOT NULL DEFAULT 0, rang INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (compte, id));"
                "INSERT INTO attente (id, compte, cree_le, libelle, methode, url, corps, rang) VALUES "
                "('op1', 'A', 10, 'Paiement', 'POST', '/encaissements/', '{\"montant\": 5}', 1),"
                "('op2', 'A', 20, 'Appel', 'POST', '/appels/', '{}', 2);"
                "CREATE TABLE rejets (id TEXT NOT NULL, compte TEXT NOT NULL, le REAL NOT NULL, "
                "libelle TEXT NOT NULL, raison TEXT NOT NULL, ressource TEXT NOT NULL DEFAULT '', "
                "objet TEXT NOT NULL DEFAULT '', PRIMARY KEY (compte, id));"
                "INSERT INTO rejets (id, compte, le, libelle, raison) VALUES ('op0', 'A', 5, 'Vieux', 'Refusé');"
                "CREATE TABLE carnet_recus (compte TEXT NOT NULL, prefixe TEXT NOT NULL, suivant INTEGER NOT NULL, "
                "PRIMARY KEY (compte, prefixe));"
                "INSERT INTO carnet_recus VALUES ('A', 'R-', 42);"
                "CREATE TABLE r_eleves (compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, "
                "charge TEXT NOT NULL, local INTEGER NOT NULL DEFAULT 0, generation INTEGER, "
                "PRIMARY KEY (compte, id));"
                "INSERT INTO r_eleves (compte, id, charge) VALUES ('A', 'e1', '{\"id\": \"e1\"}');");
    return chemin;
}

}  // namespace

TEST(BaseLocale, NouvelleBaseEnWalEtReserveeALUtilisateur) {
    DossierTemporaire d;
    const QString dossier = d.fichier(QStringLiteral("donnees/profond"));
    const QString chemin = dossier + QStringLiteral("/") + attente::NOM_FICHIER;
    base::Connexion c = attente::ouvrir_la_base(chemin);
    c.executer("CREATE TABLE t (x); INSERT INTO t VALUES (1)");

    EXPECT_EQ(premier_texte(c, "PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(premier_texte(c, "PRAGMA synchronous"), QStringLiteral("1"));  // NORMAL
    EXPECT_EQ(premier_texte(c, "PRAGMA busy_timeout"), QStringLiteral("10000"));
    EXPECT_EQ(premier_texte(c, "PRAGMA secure_delete"), QStringLiteral("1"));
    EXPECT_EQ(premier_texte(c, "PRAGMA page_size"), QStringLiteral("16384"));
    EXPECT_FALSE(c.en_transaction());

    base::Connexion seconde = attente::ouvrir_la_base(chemin);  // modes are set again at every opening
    EXPECT_EQ(soutien::mode(dossier), 0700);
    for (const char* suffixe : {"", "-wal", "-shm"}) {
        const QString fichier = chemin + QString::fromLatin1(suffixe);
        ASSERT_TRUE(QFileInfo::exists(fichier)) << suffixe;
        EXPECT_EQ(soutien::mode(fichier), 0600) << suffixe;
    }
}

TEST(BaseLocale, LaConnexionNeSertQueLeFilQuiLaOuverte) {
    DossierTemporaire d;
    base::Connexion c = attente::ouvrir_la_base(d.fichier(attente::NOM_FICHIER));
    bool refusee = false;
    std::thread autre([&] {
        try {
            c.executer("SELECT 1");
        } catch (const Erreur& e) {
            refusee = e.message().contains(QStringLiteral("autre fil"));
        }
    });
    autre.join();
#ifdef NDEBUG
    GTEST_SKIP() << "the owner check is made in debug builds";
#else
    EXPECT_TRUE(refusee);
#endif
}

TEST(BaseLocale, UnFichierQuiNestPasUneBaseEstMisDeCote) {
    DossierTemporaire d;
    const QString chemin = d.fichier(attente::NOM_FICHIER);
    d.ecrire(attente::NOM_FICHIER, QByteArray("ceci n'est pas une base. ").repeated(400));
    d.ecrire(attente::NOM_FICHIER + QStringLiteral("-wal"), QByteArray("journal").repeated(1000));
    soutien::JournalCapture journal;

    attente::FileDattente file(d.chemin(), QStringLiteral("A"));

    const QStringList cote = mis_de_cote(d);
    // The base and its companions, side by side; its log untouched.
    ASSERT_EQ(cote.size(), 3) << cote.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(
        cote[0].contains(QRegularExpression(QStringLiteral("^base-locale\\.sqlite3\\.corrompue-\\d{8}-\\d{6}$"))));
    EXPECT_EQ(cote[1], cote[0] + QStringLiteral("-shm"));
    EXPECT_EQ(cote[2], cote[0] + QStringLiteral("-wal"));
    EXPECT_EQ(d.lire(cote[2]), QByteArray("journal").repeated(1000));
    EXPECT_EQ(d.lire(cote[0]).left(12), QByteArray("ceci n'est p"));
    EXPECT_EQ(journal.erreurs_contenant(QStringLiteral("Base locale abîmée : mise de côté sous ") + cote[0] +
                                        QStringLiteral(", reconstruite.")),
              1);
    EXPECT_EQ(file.nombre(), 0);
    file.empiler(QStringLiteral("Essai"), QStringLiteral("POST"), QStringLiteral("/x/"), Json::object());
    EXPECT_EQ(file.nombre(), 1);
    EXPECT_EQ(soutien::valeur_brute(chemin, "PRAGMA page_size"), QStringLiteral("16384"));  // made anew
}

// A base made before the pages grew keeps its own size, and its rows.
TEST(BaseLocale, UneBaseExistanteGardeLaTailleDeSesPages) {
    DossierTemporaire d;
    const QString chemin = base_garnie(d);
    const QString avant = soutien::valeur_brute(chemin, "PRAGMA page_size");
    ASSERT_NE(avant, QStringLiteral("16384"));

    attente::FileDattente file(d.chemin(), QStringLiteral("A"));
    file.empiler(QStringLiteral("Essai"), QStringLiteral("POST"), QStringLiteral("/x/"), Json::object());

    EXPECT_TRUE(mis_de_cote(d).isEmpty());
    EXPECT_EQ(file.nombre(), 3);
    EXPECT_EQ(soutien::valeur_brute(chemin, "PRAGMA page_size"), avant);
}

TEST(BaseLocale, UneSeuleVerificationParCheminEtParExecution) {
    DossierTemporaire d;
    const QString chemin = d.fichier(attente::NOM_FICHIER);
    d.ecrire(attente::NOM_FICHIER, QByteArray("pas une base, pas une base, pas une base, pas une base"));
    { base::Connexion premiere = attente::ouvrir_la_base(chemin); }
    ASSERT_EQ(mis_de_cote(d).size(), 1);
    // Damaged again during the run: no second check, whatever the way the path is written.
    QFile::remove(chemin + QStringLiteral("-wal"));
    QFile::remove(chemin + QStringLiteral("-shm"));
    d.ecrire(attente::NOM_FICHIER, QByteArray("de nouveau illisible, de nouveau illisible, de nouveau"));
    ASSERT_TRUE(QFile::link(d.chemin(), d.fichier(QStringLiteral("lien"))));
    const QString par_le_lien = d.fichier(QStringLiteral("lien/")) + attente::NOM_FICHIER;
    const QString relatif = QDir::current().relativeFilePath(chemin);
    for (const QString& ecriture : {chemin, par_le_lien, relatif}) {
        try {
            base::Connexion c = attente::ouvrir_la_base(ecriture);
            c.executer("SELECT 1 FROM sqlite_master");
        } catch (const base::ErreurBase&) {
            // the file is read without being checked first, and it is not a base
        }
    }
    EXPECT_EQ(mis_de_cote(d).size(), 1);
}

TEST(BaseLocale, UneBaseVerrouilleeParUnAutreEstSaine) {
    DossierTemporaire d;
    const QString chemin = d.fichier(attente::NOM_FICHIER);
    soutien::sql_brut(chemin, "CREATE TABLE t (x); INSERT INTO t VALUES (1)");
    base::Connexion verrou(chemin);
    verrou.executer("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO t VALUES (2)");
    attente::interne::poser_delai_verification_ms(20);
    const bool saine = attente::interne::saine(chemin);
    attente::interne::poser_delai_verification_ms(10000);
    EXPECT_TRUE(saine);
    verrou.executer("ROLLBACK");

    DossierTemporaire autre;
    autre.ecrire(attente::NOM_FICHIER, QByteArray("SQLite format 3 mais rien derrière, rien du tout, rien"));
    EXPECT_FALSE(attente::interne::saine(autre.fichier(attente::NOM_FICHIER)));
}

TEST(BaseLocale, LaFileEtLeCarnetSontSauvesQuandLesRefusSontIllisibles) {
    DossierTemporaire d;
    const QString chemin = base_garnie(d);
    soutien::abimer_la_table(chemin, "rejets");
    soutien::JournalCapture journal;

    attente::FileDattente file(d.chemin(), QStringLiteral("A"));

    ASSERT_EQ(mis_de_cote(d).size(), 1);
    const auto ops = file.file();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].identifiant, QStringLiteral("op1"));
    EXPECT_EQ(ops[0].corps, Json({{"montant", 5}}));
    EXPECT_EQ(ops[1].identifiant, QStringLiteral("op2"));
    EXPECT_TRUE(file.rejets().empty());
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT suivant FROM carnet_recus WHERE compte = 'A'"),
              QStringLiteral("42"));
    EXPECT_EQ(journal.erreurs_contenant(QStringLiteral("Table rejets illisible dans la base abîmée : non recopiée.")),
              1);
    EXPECT_EQ(journal.erreurs_contenant(QStringLiteral("illisible")), 1);
    // The mirror is not salvaged: it comes back from the server.
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'r_eleves'"),
              QStringLiteral("0"));
}

TEST(BaseLocale, UnCarnetAbsentEstIgnoreSansMessage) {
    DossierTemporaire d;
    const QString chemin = base_garnie(d);
    soutien::sql_brut(chemin, "DROP TABLE carnet_recus");
    soutien::abimer_la_table(chemin, "r_eleves");
    soutien::JournalCapture journal;

    attente::FileDattente file(d.chemin(), QStringLiteral("A"));

    EXPECT_EQ(file.nombre(), 2);
    EXPECT_EQ(file.rejets().size(), 1u);
    EXPECT_EQ(journal.erreurs_contenant(QStringLiteral("illisible")), 0);
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'carnet_recus'"),
              QStringLiteral("0"));
}

TEST(BaseLocale, UneDefinitionPieegeNestPasExecutee) {
    DossierTemporaire d;
    const QString chemin = base_garnie(d);
    // A definition that the base itself loads (it reads only the first statement) but that would
    // run a second statement if it were executed as a script.
    soutien::sql_brut(chemin,
                      "PRAGMA writable_schema=ON;"
                      "UPDATE sqlite_master SET sql = sql || '; CREATE TABLE pirate (x)' WHERE name = 'attente';");
    soutien::abimer_la_table(chemin, "r_eleves");
    soutien::JournalCapture journal;

    attente::FileDattente file(d.chemin(), QStringLiteral("A"));

    EXPECT_EQ(journal.erreurs_contenant(QStringLiteral("Table attente illisible dans la base abîmée : non recopiée.")),
              1);
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'pirate'"),
              QStringLiteral("0"));
    EXPECT_EQ(file.nombre(), 0);          // not copied; the queue made its own table
    EXPECT_EQ(file.rejets().size(), 1u);  // the other tables are still salvaged
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT suivant FROM carnet_recus"), QStringLiteral("42"));
}

TEST(BaseLocale, SeuleUneCreationDeLaTableAttendueEstAcceptee) {
    struct Cas {
        const char* definition;
        const char* nom;
        bool acceptee;
    };
    const Cas cas[] = {
        {"CREATE TABLE attente (id TEXT PRIMARY KEY, x)", "attente", true},
        {"  create table IF NOT EXISTS \"attente\"(id)", "attente", true},
        {"CREATE TABLE [rejets] (id)", "rejets", true},
        {"CREATE TABLE `carnet_recus` (compte)", "carnet_recus", true},
        {"CREATE TABLE pirate (id)", "attente", false},
        {"CREATE TABLE attente_bis (id)", "attente", false},
        {"CREATE TABLE attente AS SELECT 1", "attente", false},
        {"CREATE TABLE ancienne.attente (id)", "attente", false},
        {"CREATE TEMP TABLE attente (id)", "attente", false},
        {"CREATE VIEW attente AS SELECT 1", "attente", false},
        {"CREATE TRIGGER attente AFTER INSERT ON x BEGIN SELECT 1; END", "attente", false},
        {"DROP TABLE attente", "attente", false},
        {"", "attente", false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(attente::interne::definition_acceptable(c.definition, c.nom), c.acceptee) << c.definition;
    }
}

TEST(BaseLocale, UneFileDeLAncienneFormeGardeSesColonnesEtEstCompletee) {
    DossierTemporaire d;
    const QString chemin = d.fichier(attente::NOM_FICHIER);
    // The layout of older versions: the identifier alone as key, no rank, no resource.
    soutien::sql_brut(chemin,
                      "CREATE TABLE attente (id TEXT PRIMARY KEY, compte TEXT NOT NULL, cree_le REAL NOT NULL, "
                      "libelle TEXT NOT NULL, methode TEXT NOT NULL, url TEXT NOT NULL, corps TEXT NOT NULL, "
                      "tentatives INTEGER NOT NULL DEFAULT 0, dernier_echec TEXT NOT NULL DEFAULT '');"
                      "INSERT INTO attente (id, compte, cree_le, libelle, methode, url, corps, tentatives) VALUES "
                      "('c', 'A', 30, 'Trois', 'POST', '/x/', '{}', 2),"
                      "('a', 'A', 10, 'Un', 'POST', '/x/', '{}', 0),"
                      "('b', 'A', 20, 'Deux', 'POST', '/x/', 'pas du json', 0);"
                      "CREATE TABLE rejets (id TEXT PRIMARY KEY, compte TEXT NOT NULL, le REAL NOT NULL, "
                      "libelle TEXT NOT NULL, raison TEXT NOT NULL, ressource TEXT NOT NULL DEFAULT '', "
                      "objet TEXT NOT NULL DEFAULT '');"
                      "INSERT INTO rejets (id, compte, le, libelle, raison) VALUES ('r', 'A', 1, 'R', 'non');"
                      "CREATE TABLE r_notes (compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, "
                      "charge TEXT NOT NULL, local INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (compte, id));");
    soutien::abimer_la_table(chemin, "r_notes");

    for (int ouverture = 0; ouverture < 2; ++ouverture) {
        attente::FileDattente file(d.chemin(), QStringLiteral("A"));
        const auto ops = file.file();
        ASSERT_EQ(ops.size(), 3u);
        EXPECT_EQ(ops[0].identifiant, QStringLiteral("a"));
        EXPECT_EQ(ops[1].identifiant, QStringLiteral("b"));
        EXPECT_EQ(ops[1].corps, Json::object());  // a body that is not JSON reads as empty
        EXPECT_EQ(ops[2].identifiant, QStringLiteral("c"));
        EXPECT_EQ(ops[2].tentatives, 2);
        EXPECT_TRUE(ops[2].ressource.isEmpty() && ops[2].objet.isEmpty() && !ops[2].creation);
        EXPECT_EQ(
            soutien::valeur_brute(chemin, "SELECT group_concat(rang) FROM (SELECT rang FROM attente ORDER BY id)"),
            QStringLiteral("1,2,3"));
        EXPECT_EQ(file.rejets().size(), 1u);
    }
    // Both tables are now keyed by account and identifier.
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT group_concat(name) FROM pragma_table_info('attente') WHERE pk > 0"),
              QStringLiteral("id,compte"));
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT group_concat(name) FROM pragma_table_info('rejets') WHERE pk > 0"),
              QStringLiteral("id,compte"));
}

TEST(BaseLocale, UnRangExistantNestPasRecalcule) {
    DossierTemporaire d;
    const QString chemin = d.fichier(attente::NOM_FICHIER);
    soutien::sql_brut(chemin,
                      "CREATE TABLE attente (id TEXT PRIMARY KEY, compte TEXT NOT NULL, cree_le REAL NOT NULL, "
                      "libelle TEXT NOT NULL, methode TEXT NOT NULL, url TEXT NOT NULL, corps TEXT NOT NULL, "
                      "tentatives INTEGER NOT NULL DEFAULT 0, dernier_echec TEXT NOT NULL DEFAULT '', "
                      "ressource TEXT NOT NULL DEFAULT '', objet TEXT NOT NULL DEFAULT '', "
                      "rang INTEGER NOT NULL DEFAULT 0);"
                      "INSERT INTO attente (id, compte, cree_le, libelle, methode, url, corps, rang) VALUES "
                      "('tard', 'A', 50, 'T', 'POST', '/x/', '{}', 7), ('tot', 'A', 10, 'E', 'POST', '/x/', '{}', 9);");
    attente::FileDattente file(d.chemin(), QStringLiteral("A"));
    const auto ops = file.file();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].identifiant, QStringLiteral("tard"));
    EXPECT_EQ(soutien::valeur_brute(chemin, "SELECT group_concat(rang) FROM (SELECT rang FROM attente ORDER BY id)"),
              QStringLiteral("7,9"));
    EXPECT_EQ(
        soutien::valeur_brute(chemin, "SELECT COUNT(*) FROM pragma_table_info('attente') WHERE name = 'creation'"),
        QStringLiteral("1"));
}
