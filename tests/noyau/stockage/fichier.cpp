// CTest label: verrou
#include "noyau/socle/aide.h"
#include "socle/erreurs.h"
#include "stockage/verrou.h"

#include <QDir>
#include <QRegularExpression>

using namespace aide_verrou;
using Strings = std::vector<std::string>;

namespace {

QStringList temporaires(const QString& dossier) {
    return QDir(dossier).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

}  // namespace

// A new code: a salted scrypt verifier with the real parameters, one line, user-only, the other
// accounts kept; the verifier and the key are the two parts of one derivation.
TEST(VerrouFichier, PoserEcritUnVerificateurScryptSurUneLigne) {
    soutien::DossierTemporaire d;
    const QString autre = QStringLiteral("https://école.example|élève");
    poser_fichier(d, Json{{json::utf8(autre), {{"sel", "00"}, {"empreinte", "11"}}}});

    const QByteArray cle = verrou::poser(d.chemin(), COMPTE, QStringLiteral("582931"));
    ASSERT_EQ(cle.size(), 64);

    const QByteArray brut = d.lire(QStringLiteral("verrou.json"));
    EXPECT_FALSE(brut.contains('\n'));
    EXPECT_TRUE(brut.startsWith("{\"https://\\u00e9cole.example|\\u00e9l\\u00e8ve\": {\"sel\": \"00\", "));
    const QRegularExpression forme(
        QStringLiteral("^\\{.*\\}, \"https://lycee\\.example\\|amina\": \\{\"sel\": \"[0-9a-f]{32}\", \"empreinte\": "
                       "\"[0-9a-f]{64}\", "
                       "\"kdf\": \"scrypt\", \"n\": 65536, \"r\": 8, \"p\": 1, \"forme\": 2\\}\\}$"));
    EXPECT_TRUE(forme.match(QString::fromLatin1(brut)).hasMatch()) << brut.constData();
    EXPECT_EQ(soutien::mode(d.fichier(QStringLiteral("verrou.json"))), 0600);
    EXPECT_TRUE(temporaires(d.chemin()).isEmpty());

    const Json entree = fichier(d)[json::utf8(COMPTE)];
    const QByteArray sel = QByteArray::fromHex(QByteArray::fromStdString(entree["sel"].get<std::string>()));
    const QByteArray attendu = scrypt_brut(QStringLiteral("582931"), sel, 65536, 8, 1);
    EXPECT_EQ(entree["empreinte"].get<std::string>(), attendu.left(32).toHex().toStdString());
    EXPECT_EQ(cle, attendu.mid(32));

    EXPECT_TRUE(verrou::existe(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::a_renouveler(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::a_durcir(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::est_phrase_posee(d.chemin(), COMPTE));
    EXPECT_TRUE(verrou::existe(d.chemin(), autre));

    // `cle` does not check the code: a wrong one gives another key of the same length.
    const auto fausse = verrou::cle(d.chemin(), COMPTE, QStringLiteral("582932"));
    ASSERT_TRUE(fausse.has_value());
    EXPECT_EQ(fausse->size(), 64);
    EXPECT_NE(*fausse, cle);
    EXPECT_FALSE(verrou::cle(d.chemin(), QStringLiteral("inconnu"), QStringLiteral("582931")).has_value());
}

// A passphrase is recorded as such, and a new code replaces the entry and its counters.
TEST(VerrouFichier, PoserUnePhraseRemplaceLEntreeEtSesCompteurs) {
    soutien::DossierTemporaire d;
    Json ancienne = entree_scrypt(QStringLiteral("123456"));
    ancienne["echecs"] = 3;
    ancienne["pas_avant"] = 1e10;
    poser_fichier(d, Json{{json::utf8(COMPTE), ancienne}});

    // A refused code changes nothing and says why.
    const QByteArray avant = d.lire(QStringLiteral("verrou.json"));
    try {
        verrou::poser(d.chemin(), COMPTE, QStringLiteral("111111"));
        ADD_FAILURE() << "code accepté";
    } catch (const ValeurRefusee& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Un seul chiffre répété se devine du premier coup."));
    }
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), avant);

    const QString phrase = QStringLiteral("la Cigale chanta tout l'été");
    verrou::poser(d.chemin(), COMPTE, phrase);
    const Json entree = fichier(d)[json::utf8(COMPTE)];
    EXPECT_EQ(cles(entree), (Strings{"sel", "empreinte", "kdf", "n", "r", "p", "forme", "genre"}));
    EXPECT_EQ(entree["genre"], "phrase");
    EXPECT_NE(entree["sel"], ancienne["sel"]);
    EXPECT_TRUE(verrou::est_phrase_posee(d.chemin(), COMPTE));
    EXPECT_TRUE(verrou::verifier(d.chemin(), COMPTE, phrase));
}

// Reading is tolerant: whatever the file holds, it reads as no code, and the next write replaces
// it with the entries written since.
TEST(VerrouFichier, UnFichierAbimeSeLitCommeSansCode) {
    const std::vector<QByteArray> contenus = {QByteArray(),
                                              QByteArray("[]"),
                                              QByteArray("pas du json"),
                                              QByteArray("{\"a\": \"\xff\xfe\"}"),
                                              QByteArray("{\"https://lycee.example|amina\": {\"sel\": "),
                                              QByteArray("42")};
    for (const QByteArray& contenu : contenus) {
        soutien::DossierTemporaire d;
        d.ecrire(QStringLiteral("verrou.json"), contenu);
        SCOPED_TRACE(contenu.toStdString());
        EXPECT_FALSE(verrou::existe(d.chemin(), COMPTE));
        EXPECT_FALSE(verrou::a_renouveler(d.chemin(), COMPTE));
        EXPECT_FALSE(verrou::verifier(d.chemin(), COMPTE, QStringLiteral("123456")));
        EXPECT_FALSE(verrou::cle(d.chemin(), COMPTE, QStringLiteral("123456")).has_value());
        verrou::effacer(d.chemin(), COMPTE);  // nothing to remove: not rewritten
        EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), contenu);
    }
    soutien::DossierTemporaire vide;
    EXPECT_FALSE(verrou::existe(vide.chemin(), COMPTE));

    // A member that is not an object exists, and is no entry for anything else.
    soutien::DossierTemporaire d;
    poser_fichier(d, Json{{json::utf8(COMPTE), "abîmé"}});
    EXPECT_TRUE(verrou::existe(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::a_renouveler(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::a_durcir(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::est_phrase_posee(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::cle(d.chemin(), COMPTE, QStringLiteral("123456")).has_value());
    EXPECT_FALSE(verrou::durcir(d.chemin(), COMPTE, QStringLiteral("123456")).has_value());

    // The next write keeps only what reads as a file: here, the new entry alone.
    soutien::DossierTemporaire abime;
    abime.ecrire(QStringLiteral("verrou.json"), "pas du json");
    verrou::definir(abime.chemin(), COMPTE, QStringLiteral("1234"));
    EXPECT_EQ(cles(fichier(abime)), (Strings{json::utf8(COMPTE)}));
}

// The older floor of `definir`, counted in characters, and the entry it writes (to renew).
TEST(VerrouFichier, DefinirEcritUneEntreeARenouveler) {
    soutien::DossierTemporaire d;
    for (const QString& court : {QStringLiteral("123"), QStringLiteral("éèà")}) {
        try {
            verrou::definir(d.chemin(), COMPTE, court);
            ADD_FAILURE() << "accepté : " << court.toStdString();
        } catch (const ValeurRefusee& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Le code fait au moins 4 caractères."));
        }
    }
    EXPECT_FALSE(d.existe(QStringLiteral("verrou.json")));

    verrou::definir(d.chemin(), COMPTE, QStringLiteral("1234"));
    EXPECT_EQ(cles(fichier(d)[json::utf8(COMPTE)]), (Strings{"sel", "empreinte", "kdf", "n", "r", "p"}));
    EXPECT_TRUE(verrou::a_renouveler(d.chemin(), COMPTE));
    EXPECT_FALSE(verrou::a_durcir(d.chemin(), COMPTE));
    EXPECT_EQ(soutien::mode(d.fichier(QStringLiteral("verrou.json"))), 0600);

    // A folder that cannot hold the file: the failure of the write reaches the caller.
    d.ecrire(QStringLiteral("pas-un-dossier"), "x");
    EXPECT_THROW(verrou::definir(d.fichier(QStringLiteral("pas-un-dossier")), COMPTE, QStringLiteral("1234")), Erreur);
}

// The kinds of entry as the window asks about them.
TEST(VerrouFichier, QuestionsSurLaFormeLeKdfEtLeGenre) {
    soutien::DossierTemporaire d;
    const Json base = {{"sel", "00"}, {"empreinte", "00"}};
    struct Cas {
        Json ajout;
        bool renouveler;
        bool durcir;
        bool phrase;
    };
    const std::vector<Cas> cas = {
        {Json::object(), true, true, false},
        {{{"forme", 1}}, true, true, false},
        {{{"forme", 3}}, true, true, false},
        {{{"forme", "2"}}, true, true, false},
        {{{"forme", 2}}, false, true, false},
        {{{"kdf", "scrypt"}, {"forme", 2}}, false, false, false},
        {{{"kdf", "SCRYPT"}, {"forme", 2}}, false, true, false},
        {{{"kdf", "pbkdf2"}, {"forme", 2}, {"genre", "phrase"}}, false, true, true},
        {{{"kdf", "scrypt"}, {"genre", "Phrase"}}, true, false, false},
    };
    Json verrous = Json::object();
    for (size_t i = 0; i < cas.size(); ++i) {
        Json e = base;
        e.update(cas[i].ajout);
        verrous["compte" + std::to_string(i)] = e;
    }
    poser_fichier(d, verrous);
    for (size_t i = 0; i < cas.size(); ++i) {
        const QString compte = QStringLiteral("compte") + QString::number(i);
        SCOPED_TRACE(cas[i].ajout.dump());
        EXPECT_EQ(verrou::a_renouveler(d.chemin(), compte), cas[i].renouveler);
        EXPECT_EQ(verrou::a_durcir(d.chemin(), compte), cas[i].durcir);
        EXPECT_EQ(verrou::est_phrase_posee(d.chemin(), compte), cas[i].phrase);
    }
    EXPECT_FALSE(verrou::a_renouveler(d.chemin(), QStringLiteral("absent")));
    EXPECT_FALSE(verrou::a_durcir(d.chemin(), QStringLiteral("absent")));
}

namespace {

// Reference values of the older derivation (PBKDF2-HMAC-SHA256, 200000 iterations) for the code
// below and the salt 00 01 .. 0f, computed with another implementation.
const QString CODE_ANCIEN = QStringLiteral("une vieille phrase");
const char EMPREINTE_ANCIENNE[] = "4bc88ba00525eec773b9b1ce1dcb1d71b8190938e18b78f2b50a4baf9ca33152";
const char CLE_ANCIENNE[] =
    "cf6f60dc3ec1d4197431f06d4a52ac21eae65cc1682ca9c4513c13db52ee8ac5839b6f78c7d0dfdcf1ebdcbe479b384ef605535396688085c"
    "728cfde1d40724a";

Json entree_ancienne() { return Json{{"sel", SEL.toHex().toStdString()}, {"empreinte", EMPREINTE_ANCIENNE}}; }

}  // namespace

// An entry of an older version is recognised and opens with its own key: PBKDF2 over the salt
// followed by the sealing label, so that tokens sealed under it still open.
TEST(VerrouFichier, UneEntreePbkdf2OuvreAvecSaCle) {
    soutien::DossierTemporaire d;
    Json ancienne = entree_ancienne();
    ancienne["echecs"] = 1;
    poser_fichier(d, Json{{json::utf8(COMPTE), ancienne}});
    EXPECT_TRUE(verrou::a_durcir(d.chemin(), COMPTE));
    EXPECT_TRUE(verrou::a_renouveler(d.chemin(), COMPTE));

    const verrou::Essai essai = verrou::essayer(d.chemin(), COMPTE, CODE_ANCIEN, 0.0);
    EXPECT_TRUE(essai.ok);
    ASSERT_TRUE(essai.cle.has_value());
    EXPECT_EQ(essai.cle->toHex(), QByteArray(CLE_ANCIENNE));
    // The attempt neither hardens nor renews the entry: it only drops its counters.
    EXPECT_EQ(fichier(d)[json::utf8(COMPTE)], entree_ancienne());
}

// The first right code rewrites it as scrypt, keeping "forme" and "genre" and dropping the
// counters; a wrong code changes nothing.
TEST(VerrouFichier, UneEntreePbkdf2EstDurcie) {
    soutien::DossierTemporaire d;
    Json ancienne = entree_ancienne();
    ancienne["genre"] = "phrase";
    ancienne["forme"] = 1;
    ancienne["echecs"] = 2;
    ancienne["pas_avant"] = 0;
    poser_fichier(d, Json{{json::utf8(COMPTE), ancienne}, {"autre", entree_scrypt(QStringLiteral("x"))}});

    const QByteArray avant = d.lire(QStringLiteral("verrou.json"));
    EXPECT_FALSE(verrou::durcir(d.chemin(), COMPTE, QStringLiteral("une autre phrase")).has_value());
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), avant);

    const auto neuve = verrou::durcir(d.chemin(), COMPTE, CODE_ANCIEN);
    ASSERT_TRUE(neuve.has_value());
    EXPECT_EQ(neuve->size(), 64);
    EXPECT_NE(neuve->toHex(), QByteArray(CLE_ANCIENNE));
    const Json verrous = fichier(d);
    EXPECT_EQ(cles(verrous), (Strings{json::utf8(COMPTE), "autre"}));
    const Json entree = verrous[json::utf8(COMPTE)];
    EXPECT_EQ(cles(entree), (Strings{"sel", "empreinte", "kdf", "n", "r", "p", "forme", "genre"}));
    EXPECT_EQ(entree["kdf"], "scrypt");
    EXPECT_EQ(entree["n"], 65536);
    EXPECT_EQ(entree["forme"], 1);
    EXPECT_NE(entree["sel"], ancienne["sel"]);
    EXPECT_FALSE(verrou::a_durcir(d.chemin(), COMPTE));
    EXPECT_TRUE(verrou::a_renouveler(d.chemin(), COMPTE));
    EXPECT_TRUE(verrou::est_phrase_posee(d.chemin(), COMPTE));

    // The new entry opens with the code and gives the new key.
    const verrou::Essai essai = verrou::essayer(d.chemin(), COMPTE, CODE_ANCIEN, 0.0);
    EXPECT_TRUE(essai.ok);
    EXPECT_EQ(essai.cle, neuve);

    // A current entry or no entry: nothing to harden.
    const QByteArray apres = d.lire(QStringLiteral("verrou.json"));
    EXPECT_FALSE(verrou::durcir(d.chemin(), COMPTE, CODE_ANCIEN).has_value());
    EXPECT_FALSE(verrou::durcir(d.chemin(), QStringLiteral("absent"), CODE_ANCIEN).has_value());
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), apres);
}

// The scrypt parameters are read back from the entry and must lie within their bounds; a damaged
// entry behaves as a wrong code and never throws.
TEST(VerrouFichier, ParametresRelusEtEntreesAbimees) {
    soutien::DossierTemporaire d;
    const QString code = QStringLiteral("135790");
    Json verrous = Json::object();
    auto avec = [&](const std::string& nom, Json entree, bool juste) {
        verrous[nom] = std::move(entree);
        return std::pair{nom, juste};
    };
    std::vector<std::pair<std::string, bool>> cas;
    cas.push_back(avec("n2", entree_scrypt(code, 2, 1, 1), true));
    cas.push_back(avec("bornes-hautes-r-p", entree_scrypt(code, 4, 32, 16), true));
    Json texte = entree_scrypt(code, 2, 1, 1);
    texte["n"] = "2";
    texte["p"] = 1.9;  // the fraction is cut off
    cas.push_back(avec("textes-et-fractions", texte, true));
    const Json valide = entree_scrypt(code, 4, 1, 1);
    auto altere = [&](const char* membre, Json valeur) {
        Json e = valide;
        e[membre] = std::move(valeur);
        return e;
    };
    cas.push_back(avec("n65537", altere("n", 65537), false));
    cas.push_back(avec("n1", altere("n", 1), false));
    cas.push_back(avec("n2097152", altere("n", 2097152), false));
    // Within bounds, but scrypt itself refuses n = 2^20 with r = 1 (n must stay below 2^(16 r)).
    cas.push_back(avec("n1048576-r1", altere("n", 1048576), false));
    cas.push_back(avec("r0", altere("r", 0), false));
    cas.push_back(avec("r33", altere("r", 33), false));
    cas.push_back(avec("p17", altere("p", 17), false));
    cas.push_back(avec("n-texte-decimal", altere("n", "4.0"), false));
    cas.push_back(avec("n-liste", altere("n", Json::array({4})), false));
    cas.push_back(avec("sel-pas-hexa", altere("sel", "zz"), false));
    cas.push_back(avec("sel-nombre", altere("sel", 12), false));
    cas.push_back(avec(
        "empreinte-majuscules",
        altere("empreinte", QString::fromStdString(valide["empreinte"].get<std::string>()).toUpper().toStdString()),
        false));
    cas.push_back(avec("empreinte-non-ascii", altere("empreinte", "é"), false));
    cas.push_back(avec("empreinte-nombre", altere("empreinte", 7), false));
    Json sans_sel = valide;
    sans_sel.erase("sel");
    cas.push_back(avec("sans-sel", sans_sel, false));
    poser_fichier(d, verrous);

    for (const auto& [nom, juste] : cas) {
        SCOPED_TRACE(nom);
        const QString compte = QString::fromStdString(nom);
        EXPECT_EQ(verrou::verifier(d.chemin(), compte, code), juste);
        EXPECT_EQ(verrou::essayer(d.chemin(), compte, code, 0.0).ok, juste);
        if (juste) {
            EXPECT_FALSE(verrou::verifier(d.chemin(), compte, QStringLiteral("135791")));
        }
    }
    // A damaged entry gives no key.
    EXPECT_FALSE(verrou::cle(d.chemin(), QStringLiteral("n65537"), code).has_value());
    EXPECT_FALSE(verrou::cle(d.chemin(), QStringLiteral("sans-sel"), code).has_value());
}

TEST(VerrouFichier, MigrerEtEffacer) {
    soutien::DossierTemporaire d;
    Json ancienne = entree_scrypt(QStringLiteral("a"));
    ancienne["echecs"] = 2;
    ancienne["pas_avant"] = 5.5;
    const Json autre = {{"sel", "01"}, {"empreinte", "02"}};
    poser_fichier(d, Json{{"amina", ancienne}, {"karim", autre}, {"https://l.example|karim", 3}});

    // Nothing to do: no rewrite at all (the file keeps its exact bytes).
    const QByteArray avant = d.lire(QStringLiteral("verrou.json"));
    verrou::migrer(d.chemin(), QString(), QStringLiteral("https://l.example|amina"));
    verrou::migrer(d.chemin(), QStringLiteral("amina"), QStringLiteral("amina"));
    verrou::migrer(d.chemin(), QStringLiteral("absent"), QStringLiteral("https://l.example|absent"));
    verrou::migrer(d.chemin(), QStringLiteral("karim"), QStringLiteral("https://l.example|karim"));
    verrou::effacer(d.chemin(), QStringLiteral("absent"));
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), avant);

    verrou::migrer(d.chemin(), QStringLiteral("amina"), QStringLiteral("https://l.example|amina"));
    Json verrous = fichier(d);
    EXPECT_EQ(cles(verrous), (Strings{"karim", "https://l.example|karim", "https://l.example|amina"}));
    EXPECT_EQ(verrous["https://l.example|amina"], ancienne);
    EXPECT_EQ(verrous["karim"], autre);
    EXPECT_EQ(soutien::mode(d.fichier(QStringLiteral("verrou.json"))), 0600);

    verrou::effacer(d.chemin(), QStringLiteral("https://l.example|karim"));
    verrou::effacer(d.chemin(), QStringLiteral("karim"));
    EXPECT_EQ(cles(fichier(d)), (Strings{"https://l.example|amina"}));
}
