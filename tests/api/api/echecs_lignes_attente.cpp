// CTest label: client
// The failure kinds, the line cutter, the form encoding and the waiting hook.
#include "api/client.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <thread>

using namespace api::client;

// Within the tested statuses, a definitive rejection is a 4xx answer other than 401, 408 and 429.
// 499 and 500 mark the upper edge, and 0, a failure that carries no HTTP status, is not a
// rejection either.
TEST(Echecs, RejetDefinitifSelonLeStatut) {
    for (int s : {400, 403, 404, 409, 422, 499}) EXPECT_TRUE(ErreurApi(s, QStringLiteral("x")).est_rejet()) << s;
    for (int s : {401, 408, 429, 500, 503, 302, 200, 0})
        EXPECT_FALSE(ErreurApi(s, QStringLiteral("x")).est_rejet()) << s;
}

// An omitted body, an empty array, an empty string and null all end up as an empty object, so
// `corps` reads the same for each of them. A list with content is kept as it came, although it is
// not an object.
TEST(Echecs, CorpsVideDevientObjetVide) {
    EXPECT_EQ(ErreurApi(500, QStringLiteral("M")).corps, Json::object());
    EXPECT_EQ(ErreurApi(400, QStringLiteral("M"), Json::array()).corps, Json::object());
    EXPECT_EQ(ErreurApi(400, QStringLiteral("M"), Json("")).corps, Json::object());
    EXPECT_EQ(ErreurApi(400, QStringLiteral("M"), Json()).corps, Json::object());
    const Json liste = Json::array({"a"});
    EXPECT_EQ(ErreurApi(400, QStringLiteral("M"), liste).corps, liste);
    EXPECT_STREQ(ErreurApi(404, QStringLiteral("M")).what(), "404: M");
}

TEST(Echecs, TropVolumineuxEstUnRefusDuPoste) {
    // Built from the byte cap alone: the status stays 0, which is why `est_rejet()` is false, and
    // the message derives its megabytes from the cap.
    const TropVolumineux t(PLAFOND_PDF);
    EXPECT_EQ(t.statut, 0);
    EXPECT_FALSE(t.est_rejet());
    EXPECT_EQ(t.corps, Json::object());
    EXPECT_EQ(t.message(), QStringLiteral("Réponse trop volumineuse (plus de 20 Mo)."));
    EXPECT_EQ(TropVolumineux(PLAFOND_JSON).message(), QStringLiteral("Réponse trop volumineuse (plus de 50 Mo)."));
    EXPECT_EQ(TropVolumineux(PLAFOND_IMAGE).message(), QStringLiteral("Réponse trop volumineuse (plus de 5 Mo)."));
    const ErreurApi* e = &t;  // an ErreurApi like any other, never a HorsLigne
    EXPECT_NE(dynamic_cast<const TropVolumineux*>(e), nullptr);
}

TEST(Lignes, CoupeesAuxSautsDeLigneQuelsQueSoientLesMorceaux) {
    struct Cas {
        std::vector<QByteArray> morceaux;
        std::vector<QByteArray> lignes;
    };
    // Only a line feed cuts, so the carriage return stays in "un\r". In the first case "b" is held
    // until "c\n" completes it as "bc", and the unfinished "d" is still delivered at the end. A
    // final line feed adds no empty line after it.
    const std::vector<Cas> cas = {
        {{"a\nb", "c\n", "d"}, {"a", "bc", "d"}},
        {{"\n\n"}, {"", ""}},
        {{"x\n"}, {"x"}},
        {{"un\r\n", "deux"}, {"un\r", "deux"}},
        {{"", "", "seul"}, {"seul"}},
        {{"{\"a\":", "1}", "\n{\"b\"", ":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}},
        {{}, {}},
    };
    for (const Cas& c : cas) EXPECT_EQ(decouper(c.morceaux), c.lignes);
}

TEST(Lignes, UneLigneInacheveeAuDelaDuPlafondEstRefusee) {
    // The cap is inclusive: 11 pending bytes are refused, 10 are accepted.
    EXPECT_THROW(decouper({QByteArray(11, 'x')}, 10), TropVolumineux);
    EXPECT_EQ(decouper({QByteArray(10, 'x')}, 10).size(), 1u);
    // A complete line may pass the cap by at most the chunk that completes it.
    EXPECT_EQ(decouper({QByteArray(8, 'x'), QByteArray(8, 'y') + "\n"}, 10).size(), 1u);
    // The real cap: 50 MiB and one byte without a line feed, in 1 MiB chunks.
    Decoupeur d;
    const QByteArray mio(1048576, 'z');
    const auto rien = [](const QByteArray&) { return true; };
    // 50 × 1,048,576 bytes reach the cap exactly and must all pass, the decoupeur accumulating
    // them from call to call; only then does the refusal below come from the single extra byte.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(d.ajouter(mio.constData(), static_cast<size_t>(mio.size()), rien));
    try {
        d.ajouter("z", 1, rien);
        FAIL() << "pas de refus";
    } catch (const TropVolumineux& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Réponse trop volumineuse (plus de 50 Mo)."));
    }
}

TEST(Lignes, LeConsommateurPeutSArreter) {
    Decoupeur d;
    std::vector<QByteArray> vues;
    // Returning false stops the cutting: the second line makes `vues.size() < 2` false, so "c" is
    // never handed over and `ajouter` returns false.
    const bool suite = d.ajouter("a\nb\nc\n", 6, [&](const QByteArray& l) {
        vues.push_back(l);
        return vues.size() < 2;
    });
    EXPECT_FALSE(suite);
    EXPECT_EQ(vues, (std::vector<QByteArray>{"a", "b"}));
}

TEST(Encodage, ValeursDeRequeteEtDeFormulaire) {
    // The plus of the time zone must become %2B, since a bare plus means a space in form encoding.
    EXPECT_EQ(encoder({{QStringLiteral("modifie_depuis"), QStringLiteral("2026-01-05T08:00:00.123+01:00")}}),
              QByteArray("modifie_depuis=2026-01-05T08%3A00%3A00.123%2B01%3A00"));
    // A space becomes a plus, "é" is escaped as its two UTF-8 bytes, and a null value still writes
    // its key as "n=".
    EXPECT_EQ(encoder({{QStringLiteral("q"), QStringLiteral("élève a&b=c/d ~_-.")}, {QStringLiteral("n"), QString()}}),
              QByteArray("q=%C3%A9l%C3%A8ve+a%26b%3Dc%2Fd+~_-.&n="));
}

TEST(Encodage, PhrasesDeStatut) {
    EXPECT_EQ(raison(404), QStringLiteral("Not Found"));
    EXPECT_EQ(raison(400), QStringLiteral("Bad Request"));
    EXPECT_EQ(raison(502), QStringLiteral("Bad Gateway"));
    EXPECT_EQ(raison(429), QStringLiteral("Too Many Requests"));
    // No standard phrase exists for 599, so only a non-empty fallback is required.
    EXPECT_FALSE(raison(599).isEmpty());
}

TEST(Attente, LeCrochetPoseSertChaqueEchangePuisSurPlaceRevient) {
    const auto ici = std::this_thread::get_id();
    std::thread::id ailleurs;
    int appels = 0;
    poser_l_attente([&](const std::function<void()>& f) {
        ++appels;
        std::thread t(f);
        // The id is read before `join()`, after which the thread object no longer identifies any
        // thread.
        ailleurs = t.get_id();
        t.join();
    });
    std::thread::id vu;
    EXPECT_EQ(attendre([&] {
                  vu = std::this_thread::get_id();
                  return 7;
              }),
              7);
    EXPECT_EQ(vu, ailleurs);
    EXPECT_NE(vu, ici);
    // The failure raised on the worker comes back unchanged in the caller's thread.
    try {
        attendre([]() -> int { throw ErreurApi(409, QStringLiteral("conflit"), Json{{"erreur", "conflit"}}); });
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 409);
        EXPECT_EQ(e.corps["erreur"], "conflit");
    }
    // This lambda returns void, where the two before it return int: both forms go through the
    // hook.
    EXPECT_THROW(attendre([] { throw HorsLigne(QStringLiteral("x")); }), HorsLigne);
    EXPECT_EQ(appels, 3);
    // An empty hook restores execution in the caller's thread. The hook set above captures locals
    // by reference, so it must not outlast this test.
    poser_l_attente({});
    attendre([&] { vu = std::this_thread::get_id(); });
    EXPECT_EQ(vu, ici);
    EXPECT_EQ(appels, 3);
}
