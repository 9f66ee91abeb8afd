// CTest label: socle
#include "socle/erreurs.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Compared byte for byte with a saved default configuration, so field order, the two-space indent,
// empty containers on one line and the lack of a final newline all count. A new field or a changed
// default must be copied here.
const char* const BLANCHE = R"({
  "instance_url": "",
  "identifiant": "",
  "langue": "",
  "fonctions_connues": [],
  "revision_connue": 0,
  "ressources_connues": [],
  "oauth2_connu": {},
  "version_connue": "",
  "carnet": {},
  "colonne_repliee": false,
  "mode": "sombre",
  "fenetre": "",
  "graphiques": {},
  "devise_connue": "",
  "modes_paiement_connus": [],
  "regards": {}
})";

// A configuration with only its address set, the rest at defaults. The address is taken as given,
// so trailing slashes and capitals reach the methods under test.
config::Configuration attachee(const char* adresse) {
    config::Configuration c;
    c.instance_url = QString::fromUtf8(adresse);
    return c;
}

}  // namespace

TEST(Configuration, LaConfigurationBlancheSEcritExactementEtSeRelitEgale) {
    soutien::DossierTemporaire tmp;
    // Saving returns the full path of the file written, which the permission check below reuses.
    const QString ecrit = config::enregistrer({}, tmp.chemin());
    EXPECT_EQ(ecrit, tmp.fichier(QStringLiteral("configuration.json")));
    EXPECT_EQ(tmp.lire(QStringLiteral("configuration.json")), QByteArray(BLANCHE));
    EXPECT_EQ(soutien::mode(ecrit), 0600);
    EXPECT_EQ(config::charger(tmp.chemin()), config::Configuration{});

    // A folder without a configuration file is not an error: it gives the defaults. With no
    // instance address, the API root is only its path and the account key is the identifier alone,
    // with its case kept.
    const config::Configuration sans_fichier = config::charger(tmp.fichier(QStringLiteral("ailleurs")));
    EXPECT_EQ(sans_fichier, config::Configuration{});
    EXPECT_FALSE(sans_fichier.est_rattache());
    EXPECT_EQ(sans_fichier.racine_api(), QStringLiteral("/api/v1"));
    EXPECT_EQ(sans_fichier.cle_compte(QStringLiteral("Marie@Ecole")), QStringLiteral("Marie@Ecole"));
}

TEST(Configuration, UnFichierInutilisableDonneLaConfigurationBlancheSansEtreTouche) {
    struct Cas {
        const char* quoi;
        QByteArray contenu;
    };
    // Most samples carry a readable "clair", which differs from the default "sombre", so a loader
    // that saved part of a bad file would fail here. The byte order mark alone spoils valid JSON.
    // In the UTF-8 samples, C3 lacks its continuation byte, and ED A0 80 encodes a surrogate,
    // which UTF-8 forbids.
    const std::vector<Cas> cas = {
        {"un tableau", R"([{"mode": "clair"}])"},
        {"un texte", R"("clair")"},
        {"un nombre", "12"},
        {"null", "null"},
        {"rien", ""},
        {"du JSON invalide", R"({"mode": "clair",})"},
        {"une marque d'ordre des octets", "\xEF\xBB\xBF{\"mode\": \"clair\"}"},
        {"de l'UTF-8 invalide", "{\"mode\": \"clair\", \"fenetre\": \"\xC3\x28\"}"},
        {"un substitut encodé", "{\"mode\": \"clair\", \"fenetre\": \"\xED\xA0\x80\"}"},
        {"du Latin-1", "{\"mode\": \"clair\", \"devise_connue\": \"\xE9\"}"},
    };
    for (const Cas& c : cas) {
        soutien::DossierTemporaire tmp;
        tmp.ecrire(QStringLiteral("configuration.json"), c.contenu);
        EXPECT_EQ(config::charger(tmp.chemin()), config::Configuration{}) << c.quoi;
        // Loading must not repair or replace the bad file, so its bytes stay available.
        EXPECT_EQ(tmp.lire(QStringLiteral("configuration.json")), c.contenu) << c.quoi;
    }
    // A folder standing where the file should be; a named pipe, which would block a reader.
    soutien::DossierTemporaire tmp;
    // Writing a file below this name turns `configuration.json` itself into a folder.
    tmp.ecrire(QStringLiteral("configuration.json/dedans"), "x");
    EXPECT_EQ(config::charger(tmp.chemin()), config::Configuration{});
    soutien::DossierTemporaire tube;
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a loader
    // that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tube.fichier(QStringLiteral("configuration.json"))).constData(), 0600), 0);
    EXPECT_EQ(config::charger(tube.chemin()), config::Configuration{});
}

TEST(Configuration, LectureTolerante) {
    soutien::DossierTemporaire tmp;
    tmp.ecrire(QStringLiteral("configuration.json"), R"({"mode": "clair"})");
    config::Configuration attendue;
    attendue.mode = QStringLiteral("clair");
    EXPECT_EQ(config::charger(tmp.chemin()), attendue);

    // Members in any order; a member of the wrong type is dropped, its field keeps its default.
    tmp.ecrire(QStringLiteral("configuration.json"), R"({
        "regards": "pas un objet", "revision_connue": 7, "mode": 3, "colonne_repliee": true,
        "fonctions_connues": ["notes", 2], "ressources_connues": ["eleves", "classes"],
        "oauth2_connu": {"client_id": "x"}, "modes_paiement_connus": [["esp", "Espèces"]],
        "instance_url": "https://nord.example.org"})");
    const config::Configuration c = config::charger(tmp.chemin());
    EXPECT_EQ(c.instance_url, QStringLiteral("https://nord.example.org"));
    EXPECT_EQ(c.revision_connue, 7);
    EXPECT_TRUE(c.colonne_repliee);
    EXPECT_EQ(c.mode, QStringLiteral("sombre"));
    EXPECT_EQ(c.regards, Json::object());
    // One item of the wrong type drops the whole list: "notes" is not kept on its own.
    EXPECT_TRUE(c.fonctions_connues.isEmpty());
    EXPECT_EQ(c.ressources_connues, (QStringList{QStringLiteral("eleves"), QStringLiteral("classes")}));
    // For members that hold free JSON only the outer type matters, so the inside comes back as it
    // was read.
    EXPECT_EQ(c.oauth2_connu, Json({{"client_id", "x"}}));
    EXPECT_EQ(c.modes_paiement_connus, Json::parse(R"([["esp", "Espèces"]])"));
    // The written file has the fields in their own order.
    config::enregistrer(c, tmp.chemin());
    // This relies on Json keeping members in the order they were read. The input above had them
    // shuffled, so matching CHAMPS proves that saving imposes the order.
    const Json relu = *json::lire(tmp.lire(QStringLiteral("configuration.json")));
    std::vector<std::string> cles;
    for (auto it = relu.begin(); it != relu.end(); ++it) cles.push_back(it.key());
    EXPECT_EQ(cles, std::vector<std::string>(config::CHAMPS.begin(), config::CHAMPS.end()));
}

TEST(Configuration, LesClesDAutresComposantsSurviventALaReecriture) {
    soutien::DossierTemporaire tmp;
    tmp.ecrire(QStringLiteral("configuration.json"),
               R"({"tuiles": {"fond": "satellite"}, "mode": "clair", "zz_futur": [1, 2.0]})");
    config::Configuration c = config::charger(tmp.chemin());
    // A key that is not a field is still kept on load and can be read by name.
    EXPECT_EQ(c.valeur("tuiles"), Json({{"fond", "satellite"}}));
    c.identifiant = QStringLiteral("marie");
    config::enregistrer(c, tmp.chemin());
    const QByteArray texte = tmp.lire(QStringLiteral("configuration.json"));
    // Foreign keys come after the last field, in the order they were read and with the same
    // indent. 2.0 must not become 2, or another component's value would change its number type.
    EXPECT_TRUE(texte.endsWith("  \"regards\": {},\n  \"tuiles\": {\n    \"fond\": \"satellite\"\n  },\n"
                               "  \"zz_futur\": [\n    1,\n    2.0\n  ]\n}"))
        << texte.constData();
    const config::Configuration relue = config::charger(tmp.chemin());
    EXPECT_EQ(relue, c);
    EXPECT_EQ(relue.mode, QStringLiteral("clair"));

    // A component's own key set by name goes to the file too; a field refuses an unfitting type.
    EXPECT_TRUE(c.poser("colonne_repliee", true));
    // A refused value returns false and leaves the field as it was: the revision is still 0 after
    // the reload below. Text is not converted to a number, and an array does not pass for an
    // object.
    EXPECT_FALSE(c.poser("revision_connue", "3"));
    EXPECT_FALSE(c.poser("graphiques", Json::array()));
    EXPECT_TRUE(c.poser("graphiques", Json({{"recus", false}})));
    // A key that is not a field has no type to respect, so it is accepted and saved with the rest.
    EXPECT_TRUE(c.poser("carte", Json({{"zoom", 12}})));
    config::enregistrer(c, tmp.chemin());
    const config::Configuration encore = config::charger(tmp.chemin());
    EXPECT_TRUE(encore.colonne_repliee);
    EXPECT_EQ(encore.revision_connue, 0);
    EXPECT_EQ(encore.valeur("graphiques"), Json({{"recus", false}}));
    EXPECT_EQ(encore.valeur("carte"), Json({{"zoom", 12}}));
    // An unknown name gives null, not an exception.
    EXPECT_TRUE(encore.valeur("absente").is_null());
}

TEST(Configuration, LesLettresAccentueesSEcriventEnUtf8EtUnRecordPleinFaitLAllerRetour) {
    soutien::DossierTemporaire tmp;
    config::Configuration c = attachee("https://nord.example.org");
    c.identifiant = QStringLiteral("Zoé");
    c.fonctions_connues = {QStringLiteral("notes"), QStringLiteral("paie")};
    c.revision_connue = 12;
    c.version_connue = QStringLiteral("3.4.1");
    c.devise_connue = QStringLiteral("€");
    c.modes_paiement_connus = Json::parse(R"([["esp", "Espèces"], ["chq", "Chèque"]])");
    // The member name itself holds an accented letter, so the round trip covers keys as well as
    // values.
    c.regards = Json::parse(R"({"nord.example.org|Zoé": {"ecole": "École du Nord", "annee": "2025-2026"}})");
    c.fenetre = QStringLiteral("AdnQywADAAA=");
    c.carnet = Json::parse(R"({"ecole": "e1", "dernier": 41})");
    config::enregistrer(c, tmp.chemin());
    const QByteArray texte = tmp.lire(QStringLiteral("configuration.json"));
    // E2 82 AC is the euro sign in UTF-8. It must appear as raw bytes, not as an escape.
    EXPECT_TRUE(texte.contains("\"devise_connue\": \"\xE2\x82\xAC\"")) << texte.constData();
    // The literal is cut after \x89 because the next letter, c, is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_TRUE(texte.contains("\"ecole\": \"\xC3\x89"
                               "cole du Nord\""));
    EXPECT_FALSE(texte.contains("\\u"));
    EXPECT_FALSE(texte.endsWith('\n'));
    EXPECT_EQ(config::charger(tmp.chemin()), c);
}

TEST(Configuration, UnEchecDEnregistrementLaisseLAncienFichier) {
    soutien::DossierTemporaire tmp;
    config::Configuration ancienne;
    ancienne.mode = QStringLiteral("clair");
    config::enregistrer(ancienne, tmp.chemin());
    const QByteArray avant = tmp.lire(QStringLiteral("configuration.json"));

    // A file-size limit makes the write fail as a full disk does.
    struct rlimit limite {};
    ::getrlimit(RLIMIT_FSIZE, &limite);
    // Going over the file-size limit raises SIGXFSZ, which kills the process by default. With the
    // signal ignored, the write fails with an error that the code can report.
    auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit petite = limite;
    // The limit equals the size of the present file, so the larger one, with its 4096-character
    // field, cannot be written in full. Only the soft limit is lowered, so the process may raise
    // it again afterwards.
    petite.rlim_cur = static_cast<rlim_t>(avant.size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &petite), 0);
    config::Configuration nouvelle;
    nouvelle.fenetre = QString(4096, QLatin1Char('A'));
    EXPECT_THROW(config::enregistrer(nouvelle, tmp.chemin()), Erreur);
    ::setrlimit(RLIMIT_FSIZE, &limite);
    // The limit and the signal handler belong to the whole process, so both are put back before
    // the checks and before other tests write files.
    std::signal(SIGXFSZ, ancien_signal);

    // The old file must survive byte for byte, which rules out truncating it and writing in place.
    EXPECT_EQ(tmp.lire(QStringLiteral("configuration.json")), avant);
    EXPECT_TRUE(QDir(tmp.chemin()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(config::charger(tmp.chemin()), ancienne);
}

TEST(Configuration, SansDossierDonneLeDossierDesDonnees) {
    soutien::DossierTemporaire tmp;
    // Must be set before the first call without a folder, or the test would read and write the
    // real configuration of whoever runs it.
    soutien::VariablePosee xdg("XDG_DATA_HOME", QFile::encodeName(tmp.chemin()));
    const QString attendu = tmp.fichier(QStringLiteral("Mirevo Bureau/configuration.json"));
    EXPECT_EQ(config::chemin(), attendu);
    // Nothing has been saved yet, so asking for the path is enough to create the folder, open to
    // its owner only.
    EXPECT_EQ(soutien::mode(tmp.fichier(QStringLiteral("Mirevo Bureau"))), 0700);
    config::Configuration c;
    c.mode = QStringLiteral("clair");
    EXPECT_EQ(config::enregistrer(c), attendu);
    EXPECT_EQ(config::charger().mode, QStringLiteral("clair"));
    // A folder given by the caller is used directly, without the application's subfolder, and its
    // final slash is not doubled.
    EXPECT_EQ(config::chemin(tmp.chemin() + QStringLiteral("/")), tmp.fichier(QStringLiteral("configuration.json")));
}

TEST(Configuration, RacineDeLApi) {
    EXPECT_EQ(attachee("https://nord.example.org").racine_api(), QStringLiteral("https://nord.example.org/api/v1"));
    // All trailing slashes are removed before the API path is added, not just one.
    EXPECT_EQ(attachee("https://nord.example.org///").racine_api(), QStringLiteral("https://nord.example.org/api/v1"));
    EXPECT_EQ(attachee("http://localhost:8000/").racine_api(), QStringLiteral("http://localhost:8000/api/v1"));
    EXPECT_TRUE(attachee("https://nord.example.org").est_rattache());
}

TEST(Configuration, CleDuCompte) {
    struct Cas {
        const char* instance;
        const char* identifiant;
        const char* cle;
    };
    for (const Cas& c : {
             Cas{"https://Nord.Example.org", "Marie.Dupont@x.fr", "nord.example.org|Marie.Dupont@x.fr"},
             Cas{"https://nord.example.org:8443/", "marie", "nord.example.org:8443|marie"},
             Cas{"https://nord.example.org:9443", "marie", "nord.example.org:9443|marie"},
             Cas{"https://Admin@Nord.example.org", "marie", "admin@nord.example.org|marie"},
             Cas{"http://[::1]:8000", "marie", "[::1]:8000|marie"},
             Cas{"https://nord.example.org", " marie ", "nord.example.org| marie "},
             Cas{"https://nord.example.org", "", ""}, Cas{"", "", ""}, Cas{"", "marie", "marie"},
             Cas{"nord.example.org", "marie", "marie"},  // no "//": no authority
             Cas{"https://[::1/x", "marie", "marie"},    // cannot be split
         }) {
        EXPECT_EQ(attachee(c.instance).cle_compte(QString::fromUtf8(c.identifiant)), QString::fromUtf8(c.cle))
            << c.instance << " " << c.identifiant;
    }
}
