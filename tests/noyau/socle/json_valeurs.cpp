// CTest label: socle
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

// Insertion order is kept: "z" stays first, where sorted keys would begin with "a". 12.0 and 12
// are equal as numbers but must be written back differently.
TEST(Json, GardeOrdreDesClesEtEntiersDistinctsDesReels) {
    auto j = json::lire(std::string_view(R"({"z": 1, "a": 12.0, "m": 12})"));
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(j->begin().key(), "z");
    EXPECT_EQ(json::compact(*j), R"({"z":1,"a":12.0,"m":12})");
    // Malformed text and empty input both give an empty optional, so a caller has to test the
    // result before using it.
    EXPECT_FALSE(json::lire(std::string_view("{pas du json")).has_value());
    EXPECT_FALSE(json::lire(QByteArray()).has_value());
}

// compact() puts no space between elements and indente() leaves an empty object as {}.
// ligne_echappee() stays on one line in pure ASCII, so 🙂 (U+1F642), beyond U+FFFF, becomes the
// surrogate pair d83d de42.
TEST(Json, LesTroisFormesDEcriture) {
    Json j = Json::object();
    j["nom"] = "Élève";
    j["liste"] = Json::array({1, 2.5, "é🙂"});
    j["vide"] = Json::object();
    EXPECT_EQ(json::compact(j), "{\"nom\":\"Élève\",\"liste\":[1,2.5,\"é🙂\"],\"vide\":{}}");
    EXPECT_EQ(json::indente(j, 2),
              "{\n  \"nom\": \"Élève\",\n  \"liste\": [\n    1,\n    2.5,\n    \"é🙂\"\n  ],\n  \"vide\": {}\n}");
    EXPECT_EQ(json::ligne_echappee(j),
              "{\"nom\": \"\\u00c9l\\u00e8ve\", \"liste\": [1, 2.5, \"\\u00e9\\ud83d\\ude42\"], \"vide\": {}}");
}

TEST(Json, EchappementsDesCaracteresDeControleEtUtf8Invalide) {
    // The two writers differ on 0x7F: compact() leaves it as it is, ligne_echappee() escapes it.
    // Both escape 0x01.
    const Json j = std::string("a\"b\\c\n\t\x01\x7f");
    EXPECT_EQ(json::compact(j), "\"a\\\"b\\\\c\\n\\t\\u0001\x7f\"");
    EXPECT_EQ(json::ligne_echappee(j), "\"a\\\"b\\\\c\\n\\t\\u0001\\u007f\"");
    // A malformed byte never makes the writer throw: it becomes U+FFFD.
    const Json casse = std::string("x\xff"
                                   "y");
    EXPECT_EQ(json::compact(casse), "\"x\xEF\xBF\xBDy\"");
    EXPECT_EQ(json::qstring(json::utf8(QStringLiteral("Ça"))), QStringLiteral("Ça"));
    // A leading U+FEFF is a character of the value, not a mark to drop.
    EXPECT_EQ(json::qstring("\xEF\xBB\xBF"
                            "a"),
              QChar(0xFEFF) + QStringLiteral("a"));
    // The same character arriving as a JSON escape, through the parser, must be kept too.
    EXPECT_EQ(json::chaine(*json::lire(std::string_view("\"\\ufeffa\""))), QChar(0xFEFF) + QStringLiteral("a"));
}

TEST(Valeurs, VideEtFormeTexte) {
    // Zero counts as empty whether integer or real, as do false, null and anything of no length.
    for (const char* v : {"null", "false", "0", "0.0", "\"\"", "[]", "{}"}) {
        EXPECT_TRUE(valeurs::vide(*json::lire(std::string_view(v)))) << v;
    }
    // Content is not examined: a string of one space, a list holding 0 and an object holding null
    // are all non-empty.
    for (const char* v : {"true", "1", "0.1", "\" \"", "[0]", "{\"a\":null}"}) {
        EXPECT_FALSE(valeurs::vide(*json::lire(std::string_view(v)))) << v;
    }
    struct Cas {
        const char* json;
        const char* texte;
    };
    // Booleans and null take the forms True, False and None, and 12.0 keeps its decimal. A string
    // loses its quotes at the top level but keeps them inside a list.
    for (const Cas& c :
         {Cas{"12", "12"}, Cas{"12.0", "12.0"}, Cas{"true", "True"}, Cas{"false", "False"}, Cas{"null", "None"},
          Cas{"\"abc\"", "abc"}, Cas{"[1, \"a\"]", "[1, \"a\"]"}, Cas{"0.1", "0.1"}, Cas{"-3.5", "-3.5"}}) {
        EXPECT_EQ(valeurs::texte(*json::lire(std::string_view(c.json))), QString::fromUtf8(c.texte)) << c.json;
    }
}

// A real is cut towards zero, so -7.9 gives -7 and not -8. A string may have blanks around it but
// must hold a whole number: "4.2" is refused although the number 7.9 is accepted. NaN has no
// integer and gives an empty optional.
TEST(Valeurs, NombresLusSansJamaisEchouer) {
    EXPECT_EQ(valeurs::entier(Json(7)), 7);
    EXPECT_EQ(valeurs::entier(Json(7.9)), 7);
    EXPECT_EQ(valeurs::entier(Json(-7.9)), -7);
    EXPECT_EQ(valeurs::entier(Json(" 42 ")), 42);
    EXPECT_FALSE(valeurs::entier(Json("4.2")).has_value());
    EXPECT_FALSE(valeurs::entier(Json("abc")).has_value());
    EXPECT_FALSE(valeurs::entier(Json()).has_value());
    EXPECT_FALSE(valeurs::entier(Json(std::nan(""))).has_value());
    // The fallback is returned when the value cannot be read as an integer, here an array.
    EXPECT_EQ(valeurs::entier_ou(Json::array(), -1), -1);
    EXPECT_DOUBLE_EQ(*valeurs::reel(Json("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(*valeurs::reel(Json(3)), 3.0);
    EXPECT_FALSE(valeurs::reel(Json::object()).has_value());
    const Json objet = {{"a", 1}, {"b", "x"}};
    EXPECT_EQ(valeurs::texte_de(objet, "a"), QStringLiteral("1"));
    // An absent key gives an empty text, and looking up a field in something that is not an object
    // gives null.
    EXPECT_EQ(valeurs::texte_de(objet, "absent"), QString());
    EXPECT_TRUE(valeurs::champ(Json(5), "a").is_null());
}

TEST(Valeurs, ArrondiAuPair) {
    struct Cas {
        double x;
        double attendu;
    };
    // Only exact halves go to the even neighbour: 0.5 to 0, 1.5 and 2.5 both to 2. 2.4999 and
    // 2.5001 go to the nearest. -0.0 equals 0.0 in this comparison, so the sign of zero is not
    // checked.
    for (const Cas& c :
         {Cas{0.5, 0}, Cas{1.5, 2}, Cas{2.5, 2}, Cas{-0.5, -0.0}, Cas{-1.5, -2}, Cas{2.4999, 2}, Cas{2.5001, 3}}) {
        EXPECT_EQ(valeurs::arrondi_pair(c.x), c.attendu) << c.x;
    }
    // Two places, decided on the exact binary value: 0.125 is exact and goes to the even 0.12;
    // 0.135 is stored just above, so it goes up.
    EXPECT_DOUBLE_EQ(valeurs::arrondi_pair(0.125, 2), 0.12);
    // 0.375 is also exact in binary: 37.5 hundredths is a true half and goes to the even 38.
    EXPECT_DOUBLE_EQ(valeurs::arrondi_pair(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(valeurs::arrondi_pair(0.135, 2), 0.14);
    EXPECT_DOUBLE_EQ(valeurs::arrondi_pair(2.675, 2), 2.67);  // 2.67499999...
    // -9.995 is stored slightly nearer zero than written, so it is no half and gives -9.99.
    EXPECT_DOUBLE_EQ(valeurs::arrondi_pair(-9.995, 2), -9.99);
    // The carry runs through to the units.
    EXPECT_DOUBLE_EQ(valeurs::arrondi_pair(9.999, 2), 10.0);
}

TEST(Valeurs, PointsDeCodeEtBlancs) {
    // Four UTF-16 units but three code points: the emoji takes two units, and a cut at 2 must not
    // split it.
    const QString s = QStringLiteral("a🙂b");
    EXPECT_EQ(valeurs::longueur(s), 3);
    EXPECT_EQ(valeurs::debut(s, 2), QStringLiteral("a🙂"));
    // U+FF5E sorts before U+1F642 by code point, after it in UTF-16 units.
    EXPECT_LT(valeurs::comparer(QStringLiteral("～"), QStringLiteral("🙂")), 0);
    EXPECT_EQ(valeurs::comparer(QStringLiteral("ab"), QStringLiteral("ab")), 0);
    EXPECT_LT(valeurs::comparer(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    // Only the ends are trimmed, of no-break and ideographic spaces as well; the space between x
    // and y remains.
    EXPECT_EQ(valeurs::sans_blancs(QString::fromUtf8("\u00a0\u202f x y\u3000\n")), QStringLiteral("x y"));
    // The em space separates words like a tab does, and blanks at the ends produce no empty word.
    EXPECT_EQ(valeurs::mots(QString::fromUtf8(" un\u2003deux\ttrois ")),
              (QStringList{QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois")}));
    EXPECT_FALSE(valeurs::blanc(U'\u200b'));  // zero-width space is not white space
}

TEST(Erreurs, TextesEtChamps) {
    // what() puts the status before the text while message() gives the text alone. The last
    // argument is read back as `definitif`.
    const ErreurApi e(403, QStringLiteral("Accès refusé."), Json{{"detail", "Accès refusé."}}, true);
    EXPECT_STREQ(e.what(), "403: Accès refusé.");
    EXPECT_EQ(e.message(), QStringLiteral("Accès refusé."));
    EXPECT_TRUE(e.definitif);
    // Built without a body, the error still carries an object, so its fields can be looked up.
    EXPECT_TRUE(ErreurApi(500, QStringLiteral("x")).corps.is_object());
    const TropVolumineux t(QStringLiteral("Réponse trop volumineuse."));
    // No HTTP status goes with this error, hence 0.
    EXPECT_EQ(t.statut, 0);
    const HorsLigne h(QStringLiteral("Connexion refusée"));
    EXPECT_STREQ(h.what(), "Connexion refusée");
}

TEST(Couches, LeNoyauNeChargeAucunModuleGraphique) {
    // The core and its tests link, of Qt, Core only, and the keyring layer's QtDBus (mapped
    // whenever the core is a shared library): no graphic module and no Network is mapped into
    // this process, nor the screens' library.
    QFile cartes(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(cartes.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(cartes.readAll());
    QSet<QString> modules;
    // Captures the module's name, "Core" from libQt6Core.so. A library is mapped in several
    // segments, and the set keeps each name once.
    const QRegularExpression motif(QStringLiteral("libQt6([A-Za-z]+)\\.so"));
    for (auto it = motif.globalMatch(texte); it.hasNext();) modules.insert(it.next().captured(1));
    // Guards the check below: if the pattern matched nothing, the set would be empty and the test
    // would pass without proving anything.
    EXPECT_TRUE(modules.contains(QStringLiteral("Core")));
    modules.remove(QStringLiteral("Core"));
    // Removed without being required, since it is not mapped in every build.
    modules.remove(QStringLiteral("DBus"));
    EXPECT_TRUE(modules.isEmpty()) << modules.values().join(QStringLiteral(", ")).toStdString();
    // The screens' library does not start with libQt6, so the pattern cannot see it and it is
    // searched for by name.
    EXPECT_FALSE(texte.contains(QStringLiteral("libmirevo_ui")));
}
