// CTest label: stockage_suite
// The read cache: one account at a time, dated entries read back offline with their age in
// words, and a damaged file read as empty and rewritten whole.
#include "soutien/soutien.h"
#include "stockage/cache.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using cache::Cache;
using soutien::DossierTemporaire;
using soutien::HorlogeFactice;

namespace {

// The two accounts share one host and differ only after the bar, so a test that switches between
// them shows that the whole account text is compared, not just the instance.
const QString A = QStringLiteral("https://ecole.example|awa");
const QString B = QStringLiteral("https://ecole.example|binta");
const QString RACINE = QStringLiteral("https://ecole.example/api/v1");
const QString CLASSES = QStringLiteral("/mes-classes/");

// Parses what is on disk without going through Cache, so a test sees what was really written and
// not what an instance holds in memory. Text that does not parse gives a null Json.
Json fichier(const DossierTemporaire& d) { return json::lire(d.lire(cache::NOM_FICHIER)).value_or(Json()); }

}  // namespace

TEST(CacheLecture, CleDUneEntree) {
    EXPECT_EQ(cache::cle(RACINE, CLASSES), QStringLiteral("https_ecole_example_api_v1_mes_classes"));
    // The optional third argument is joined to the key like one more path segment, so the same
    // path with and without it makes two separate entries.
    EXPECT_EQ(cache::cle(RACINE, CLASSES, QStringLiteral("12")),
              QStringLiteral("https_ecole_example_api_v1_mes_classes_12"));
    // Only ASCII letters and digits survive, in lower case. Each run of other characters becomes
    // one underscore, and none is left at either end. An accented letter counts as a separator:
    // "://É" collapses into the single underscore of "http_cole", and "/élèves/" leaves "l_ves".
    EXPECT_EQ(cache::cle(QStringLiteral("HTTP://École.Example:8443/api/v1"), QStringLiteral("/élèves/"),
                         QStringLiteral("12|2024-2025")),
              QStringLiteral("http_cole_example_8443_api_v1_l_ves_12_2024_2025"));
    // Input made of separators alone leaves nothing, so the key is empty, not an underscore.
    EXPECT_EQ(cache::cle(QStringLiteral("--"), QStringLiteral("//")), QString());
}

TEST(CacheLecture, LesEntreesGardentLeurDateEtSeRelisentHorsLigne) {
    DossierTemporaire d;
    const QString dossier = d.fichier(QStringLiteral("donnees"));
    HorlogeFactice h;
    const Json classes = {{{"id", "c1"}, {"nom", "6e A — Mathématiques"}}};
    {
        Cache c(dossier, A, h);
        EXPECT_FALSE(c.lire(RACINE, CLASSES));
        c.poser(RACINE, CLASSES, classes);
        // The clock counts in milliseconds, so the second entry is dated 1.5 s after the first.
        // The two dates must stay apart for the check on the first entry's date to mean anything.
        h.avancer(1500);
        c.poser(RACINE, CLASSES, Json::array(), QStringLiteral("12"));
        // A read right after a write returns the payload unchanged, and the later write under "12"
        // has not replaced it.
        EXPECT_EQ(c.lire(RACINE, CLASSES)->charge, classes);
    }
    EXPECT_EQ(soutien::mode(dossier + QStringLiteral("/") + cache::NOM_FICHIER), 0600);

    // A later run, without network: the entry comes back with its time.
    h.avancer(86400 * 1000LL);
    const Cache relu(dossier, A, h);
    const auto entree = relu.lire(RACINE, CLASSES);
    ASSERT_TRUE(entree);
    EXPECT_EQ(entree->charge, classes);
    // This is the clock's value at the first write, in seconds. Neither the second write nor the
    // reopening has moved it.
    EXPECT_DOUBLE_EQ(entree->horodatage, 1767225600.0);
    EXPECT_EQ(entree->libelle_age(h), QStringLiteral("hier"));
    EXPECT_TRUE(relu.lire(RACINE, CLASSES, QStringLiteral("12")));
    // A path that was never stored gives no entry, even though the file belongs to the right
    // account.
    EXPECT_FALSE(relu.lire(RACINE, QStringLiteral("/mes-eleves/")));
    // Written compact, accented letters as they are.
    QFile f(dossier + QStringLiteral("/") + cache::NOM_FICHIER);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texte = f.readAll();
    EXPECT_TRUE(texte.startsWith("{\"compte\":\"https://ecole.example|awa\",\"entrees\":{"));
    EXPECT_TRUE(texte.contains("6e A — Mathématiques"));
}

TEST(CacheLecture, AgeEnMots) {
    HorlogeFactice h;
    const double maintenant = h.epoque_s();
    struct Cas {
        double jours;
        const char* libelle;
        bool avertir;
    };
    // Age is cut down to whole days, not rounded: 1.99 is still "hier" and 41.5 gives 41. The
    // warning begins at exactly 3.0 days, so 2.99 has none. An entry dated two days in the future
    // counts as age zero.
    const Cas cas[] = {{0.0, "aujourd'hui", false},   {0.99, "aujourd'hui", false},    {1.0, "hier", false},
                       {1.99, "hier", false},         {2.0, "il y a 2 jours", false},  {2.99, "il y a 2 jours", false},
                       {3.0, "il y a 3 jours", true}, {41.5, "il y a 41 jours", true}, {-2.0, "aujourd'hui", false}};
    for (const Cas& c : cas) {
        // The date is worked back from the fixed clock: for 41.5 days it is 3,585,600 s before
        // now.
        const cache::Entree e{Json(1), maintenant - c.jours * 86400.0};
        EXPECT_EQ(e.libelle_age(h), QString::fromUtf8(c.libelle)) << c.jours;
        EXPECT_EQ(e.merite_un_avertissement(h), c.avertir) << c.jours;
        EXPECT_GE(e.age_jours(h), 0.0);
    }
    // A date of zero means that the date is unknown. It must read as age zero, because counting
    // from the epoch would give decades and raise a warning.
    const cache::Entree sans_date{Json(1), 0.0};
    EXPECT_EQ(sans_date.age_jours(h), 0.0);
    EXPECT_EQ(sans_date.libelle_age(h), QStringLiteral("aujourd'hui"));
}

TEST(CacheLecture, UnFichierDAutruiEstIgnorePuisRemplace) {
    DossierTemporaire d;
    {
        Cache b(d.chemin(), B);
        b.poser(RACINE, CLASSES, Json{{"de", "binta"}});
    }
    Cache a(d.chemin(), A);
    // The file names another account, so none of its entries are served, although the key asked
    // for is present in it.
    EXPECT_FALSE(a.lire(RACINE, CLASSES));
    EXPECT_EQ(fichier(d)["compte"], "https://ecole.example|binta");  // not touched by the reading
    a.poser(RACINE, QStringLiteral("/mes-eleves/"), Json::array());
    const Json f = fichier(d);
    EXPECT_EQ(f["compte"], "https://ecole.example|awa");
    // One entry, not two: the first write for this account drops the other account's entries
    // instead of adding to them.
    EXPECT_EQ(f["entrees"].size(), 1u);

    // No `compte` at all is not the empty account.
    d.ecrire(cache::NOM_FICHIER, R"({"entrees": {"x": {"charge": 1, "horodatage": 5}}})");
    // The key built from "x" and an empty path is "x", which does exist in the file. Only the
    // account check can make this read fail.
    EXPECT_FALSE(Cache(d.chemin(), QString()).lire(QStringLiteral("x"), QString()));
}

TEST(CacheLecture, UnFichierAbimeSeLitVideEtEstRecritEntier) {
    DossierTemporaire d;
    {
        Cache c(d.chemin(), A);
        c.poser(RACINE, CLASSES, Json{{"classes", Json::array({1, 2, 3})}});
    }
    const QByteArray complet = d.lire(cache::NOM_FICHIER);
    // The fourth sample is valid JSON with the right account, so only the type of `entrees` makes
    // it unusable. The others fail earlier: cut short, not JSON, an array at the top, invalid
    // UTF-8, and no bytes at all.
    for (const QByteArray& abime : {complet.left(complet.size() / 2), QByteArray("pas du JSON"), QByteArray("[1, 2]"),
                                    QByteArray("{\"compte\": \"https://ecole.example|awa\", \"entrees\": [1]}"),
                                    QByteArray("\xff\xfe{}"), QByteArray()}) {
        d.ecrire(cache::NOM_FICHIER, abime);
        Cache c(d.chemin(), A);
        EXPECT_FALSE(c.lire(RACINE, CLASSES)) << abime.toStdString();
        c.poser(RACINE, QStringLiteral("/mes-heures/"), Json{{"h", 2}});
        const Json f = fichier(d);
        ASSERT_TRUE(f.is_object()) << abime.toStdString();
        // Nothing is salvaged from the damaged text, so the rewritten file holds just the entry
        // stored after it.
        EXPECT_EQ(f["entrees"].size(), 1u);
        EXPECT_EQ(soutien::mode(d.fichier(cache::NOM_FICHIER)), 0600);
    }
    // The atomic writes leave no temporary file behind.
    EXPECT_EQ(QDir(d.chemin()).entryList(QDir::Files | QDir::Hidden), QStringList({cache::NOM_FICHIER}));
}

TEST(CacheLecture, EntreesMalFormees) {
    DossierTemporaire d;
    // The entry names are already in key form, so reading a name with an empty path reaches that
    // entry directly.
    d.ecrire(cache::NOM_FICHIER, R"({"compte": "https://ecole.example|awa", "entrees": {
        "liste": [1, 2], "nombre": 3, "vide": {}, "sans_charge": {"horodatage": 5},
        "date_nulle": {"charge": 1, "horodatage": null}, "date_texte": {"charge": 2, "horodatage": "hier"},
        "date_chiffree": {"charge": 3, "horodatage": "1767225600.5"}, "date_liste": {"charge": 4, "horodatage": [1]},
        "charge_nulle": {"charge": null, "horodatage": 1}}})");
    HorlogeFactice h;
    Cache c(d.chemin(), A, h);
    // An entry must be an object with a `charge` member. A date alone is not enough.
    for (const char* absente : {"liste", "nombre", "vide", "sans_charge"}) {
        EXPECT_FALSE(c.lire(QString::fromLatin1(absente), QString())) << absente;
    }
    // An unusable date does not cost the payload: the entry is still served, with date zero, and
    // so reads as today's without a warning.
    for (const char* sans_date : {"date_nulle", "date_texte", "date_liste"}) {
        const auto e = c.lire(QString::fromLatin1(sans_date), QString());
        ASSERT_TRUE(e) << sans_date;
        EXPECT_EQ(e->horodatage, 0.0);
        EXPECT_EQ(e->libelle_age(h), QStringLiteral("aujourd'hui"));
        EXPECT_FALSE(e->merite_un_avertissement(h));
    }
    // A number written as text is accepted as a date, fraction included.
    EXPECT_DOUBLE_EQ(c.lire(QStringLiteral("date_chiffree"), QString())->horodatage, 1767225600.5);
    // A `charge` that is present but null is a real payload, unlike a missing one, which hides the
    // entry.
    EXPECT_TRUE(c.lire(QStringLiteral("charge_nulle"), QString())->charge.is_null());
}

TEST(CacheLecture, UnDisqueQuiRefuseNeCouteRien) {
    DossierTemporaire d;
    // A folder that is a file: no one can write there, root included.
    d.ecrire(QStringLiteral("un_fichier"), "x");
    Cache c(d.fichier(QStringLiteral("un_fichier")), A);
    EXPECT_NO_THROW(c.poser(RACINE, CLASSES, Json(2)));
    EXPECT_EQ(c.lire(RACINE, CLASSES)->charge, 2);  // kept in memory for this run
    EXPECT_NO_THROW(c.vider());
    // Emptying the cache also clears the memory copy, even when there is no file to remove.
    EXPECT_FALSE(c.lire(RACINE, CLASSES));
    EXPECT_NO_THROW(cache::migrer(d.fichier(QStringLiteral("un_fichier")), QStringLiteral("awa"), A));
}

TEST(CacheLecture, ViderEtMigrer) {
    DossierTemporaire d;
    Cache c(d.chemin(), A);
    c.vider();  // no file yet
    c.poser(RACINE, CLASSES, Json(1));
    c.vider();
    EXPECT_FALSE(d.existe(cache::NOM_FICHIER));
    EXPECT_FALSE(c.lire(RACINE, CLASSES));

    const QString ancien = QStringLiteral("awa");
    {
        Cache vieux(d.chemin(), ancien);
        vieux.poser(RACINE, CLASSES, Json{{"classes", "toutes"}});
    }
    const QByteArray avant = d.lire(cache::NOM_FICHIER);
    // Three calls that must leave the file byte for byte as it was: no old account, the same
    // account on both sides, and an old account that does not own the file.
    cache::migrer(d.chemin(), QString(), A);
    cache::migrer(d.chemin(), ancien, ancien);
    cache::migrer(d.chemin(), B, A);
    EXPECT_EQ(d.lire(cache::NOM_FICHIER), avant);

    cache::migrer(d.chemin(), ancien, A);
    Json f = fichier(d);
    Json attendu = json::lire(avant).value();
    attendu["compte"] = json::utf8(A);
    EXPECT_EQ(f, attendu);  // only the account changed
    EXPECT_EQ(Cache(d.chemin(), A).lire(RACINE, CLASSES)->charge, Json({{"classes", "toutes"}}));
    cache::migrer(d.chemin(), ancien, A);  // a second time: nothing to do
    EXPECT_EQ(fichier(d), attendu);

    // Migration leaves a damaged file alone, whereas storing an entry would replace it.
    d.ecrire(cache::NOM_FICHIER, "tronqué");
    EXPECT_NO_THROW(cache::migrer(d.chemin(), ancien, A));
    EXPECT_EQ(d.lire(cache::NOM_FICHIER), QByteArray("tronqué"));
}
