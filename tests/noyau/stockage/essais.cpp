// CTest label: verrou
#include "noyau/socle/aide.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/verrou.h"

using namespace aide_verrou;

namespace {

verrou::Essai essai(bool ok, int restants, double attente, bool epuise = false, bool trop_tot = false) {
    verrou::Essai e;
    e.ok = ok;
    e.restants = restants;
    e.attente = attente;
    e.epuise = epuise;
    e.trop_tot = trop_tot;
    return e;
}

}  // namespace

namespace verrou {
// Failures print the fields, never the key.
void PrintTo(const Essai& e, std::ostream* os) {
    *os << "{ok " << e.ok << ", restants " << e.restants << ", attente " << e.attente << ", epuise " << e.epuise
        << ", trop_tot " << e.trop_tot << "}";
}
}  // namespace verrou

// The worked sequence on a real entry: a wrong code, a right one during the wait (not examined),
// then the right one at the end of the wait (examined: the test is strictly before).
TEST(VerrouEssais, UnEchecPuisLAttentePuisLeBonCode) {
    soutien::DossierTemporaire d;
    const QString code = QStringLiteral("582931");
    const QByteArray cle = verrou::poser(d.chemin(), COMPTE, code);

    EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, QStringLiteral("582930"), 1000.0), essai(false, 4, 1.0));
    const QByteArray apres_echec = d.lire(QStringLiteral("verrou.json"));
    EXPECT_TRUE(apres_echec.endsWith("\"forme\": 2, \"echecs\": 1, \"pas_avant\": 1001.0}}"))
        << apres_echec.constData();

    const verrou::Essai tot = verrou::essayer(d.chemin(), COMPTE, code, 1000.5);
    EXPECT_EQ(tot, essai(false, 4, 0.5, false, true));
    EXPECT_FALSE(tot.cle.has_value());
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), apres_echec);

    const verrou::Essai juste = verrou::essayer(d.chemin(), COMPTE, code, 1001.0);
    EXPECT_EQ(juste, essai(true, 5, 0.0));
    EXPECT_EQ(juste.cle, cle);
    const Json entree = fichier(d)[json::utf8(COMPTE)];
    EXPECT_FALSE(entree.contains("echecs"));
    EXPECT_FALSE(entree.contains("pas_avant"));
    EXPECT_EQ(soutien::mode(d.fichier(QStringLiteral("verrou.json"))), 0600);

    // A right code on an entry without counters leaves the file untouched.
    const QByteArray propre = d.lire(QStringLiteral("verrou.json"));
    EXPECT_TRUE(verrou::essayer(d.chemin(), COMPTE, code, 5000.0).ok);
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), propre);
}

// Five wrong codes in a row, each typed once its wait is over on the injected clock: the waits
// grow 1, 5, 15, 30 seconds, and the fifth erases the entry (the other accounts stay).
TEST(VerrouEssais, LeCinquiemeEchecEffaceLEntree) {
    soutien::DossierTemporaire d;
    soutien::HorlogeFactice horloge;
    poser_fichier(d, Json{{"autre", {{"sel", "00"}, {"empreinte", "00"}}}});
    verrou::poser(d.chemin(), COMPTE, QStringLiteral("204816"));
    const QString faux = QStringLiteral("204817");

    const std::vector<std::pair<int, double>> attendus = {{4, 1.0}, {3, 5.0}, {2, 15.0}, {1, 30.0}};
    for (size_t i = 0; i < attendus.size(); ++i) {
        const auto [restants, attente] = attendus[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, faux, std::nullopt, horloge), essai(false, restants, attente));
        const Json entree = fichier(d)[json::utf8(COMPTE)];
        EXPECT_EQ(entree["echecs"], static_cast<int>(i + 1));
        EXPECT_DOUBLE_EQ(entree["pas_avant"].get<double>(), horloge.epoque_s() + attente);
        // Just before the end of the wait the attempt is not examined, even with the right code.
        horloge.avancer(static_cast<qint64>(attente * 1000) - 250);
        EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, QStringLiteral("204816"), std::nullopt, horloge),
                  essai(false, restants, 0.25, false, true));
        horloge.avancer(250);
    }
    EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, faux, std::nullopt, horloge), essai(false, 0, 0.0, true));
    EXPECT_FALSE(verrou::existe(d.chemin(), COMPTE));
    EXPECT_TRUE(verrou::existe(d.chemin(), QStringLiteral("autre")));

    // Erased: the right code as well gives "exhausted", and nothing is written.
    const QByteArray apres = d.lire(QStringLiteral("verrou.json"));
    EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, QStringLiteral("204816"), std::nullopt, horloge),
              essai(false, 0, 0.0, true));
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), apres);
}

TEST(VerrouEssais, SansEntreeLeCodeEstEpuiseSansRienEcrire) {
    soutien::DossierTemporaire d;
    EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, QStringLiteral("123456"), 0.0), essai(false, 0, 0.0, true));
    EXPECT_FALSE(d.existe(QStringLiteral("verrou.json")));

    poser_fichier(d, Json{{json::utf8(COMPTE), Json::array()}});
    const QByteArray avant = d.lire(QStringLiteral("verrou.json"));
    EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, QStringLiteral("123456"), 0.0), essai(false, 0, 0.0, true));
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), avant);
    EXPECT_FALSE(verrou::verifier(d.chemin(), COMPTE, QStringLiteral("123456")));
}

// How the counters are read back: empty values count 0, numbers are cut, texts hold numbers, and
// an unreadable counter stops the attempt before the code is examined.
TEST(VerrouEssais, LectureDesCompteurs) {
    const QString code = QStringLiteral("975310");
    const QString faux = QStringLiteral("975311");
    struct Cas {
        const char* nom;
        Json echecs;
        Json pas_avant;
        double instant;
        verrou::Essai attendu;
        long long echecs_apres;
    };
    const Json absent = Json(Json::value_t::discarded);
    const std::vector<Cas> cas = {
        {"vides", "", Json(), 100.0, essai(false, 4, 1.0), 1},
        {"faux-et-liste", false, Json::array(), 100.0, essai(false, 4, 1.0), 1},
        {"objet-vide-et-zero", Json::object(), 0, 100.0, essai(false, 4, 1.0), 1},
        {"texte", " 2 ", absent, 100.0, essai(false, 2, 15.0), 3},
        {"fraction", 2.7, absent, 100.0, essai(false, 2, 15.0), 3},
        {"vrai", true, absent, 100.0, essai(false, 3, 5.0), 2},
        {"attente-passee", 2, 50.0, 100.0, essai(false, 2, 15.0), 3},
        {"attente-en-texte", 1, "100.5", 100.0, essai(false, 4, 0.5, false, true), 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::DossierTemporaire d;
        Json entree = entree_scrypt(code);
        if (!c.echecs.is_discarded()) entree["echecs"] = c.echecs;
        if (!c.pas_avant.is_discarded()) entree["pas_avant"] = c.pas_avant;
        poser_fichier(d, Json{{json::utf8(COMPTE), entree}});
        EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, faux, c.instant), c.attendu);
        const Json apres = fichier(d)[json::utf8(COMPTE)];
        EXPECT_EQ(valeurs::entier(apres["echecs"]).value_or(-99), c.echecs_apres);
        if (!c.attendu.trop_tot) {
            EXPECT_DOUBLE_EQ(apres["pas_avant"].get<double>(), c.instant + c.attendu.attente);
        }
    }

    const std::vector<std::pair<Json, Json>> illisibles = {
        {"abc", absent}, {"2.5", absent}, {Json::array({1}), absent}, {absent, Json{{"a", 1}}}, {absent, "demain"}};
    for (const auto& [echecs, pas_avant] : illisibles) {
        soutien::DossierTemporaire d;
        Json entree = entree_scrypt(code);
        if (!echecs.is_discarded()) entree["echecs"] = echecs;
        if (!pas_avant.is_discarded()) entree["pas_avant"] = pas_avant;
        poser_fichier(d, Json{{json::utf8(COMPTE), entree}});
        const QByteArray avant = d.lire(QStringLiteral("verrou.json"));
        try {
            verrou::essayer(d.chemin(), COMPTE, code, 100.0);
            ADD_FAILURE() << "compteurs acceptés : " << entree.dump();
        } catch (const FichierIllisible& e) {
            EXPECT_TRUE(e.message().endsWith(QLatin1Char('.')));
        }
        EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), avant);
    }
}

// A damaged entry counts as a wrong code, even with the right one, so that the attempts end by
// erasing it.
TEST(VerrouEssais, UneEntreeAbimeeCompteCommeUnMauvaisCode) {
    soutien::DossierTemporaire d;
    const QString code = QStringLiteral("975310");
    Json entree = entree_scrypt(code);
    entree["n"] = 3;
    entree["echecs"] = 3;
    poser_fichier(d, Json{{json::utf8(COMPTE), entree}});
    EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, code, 10.0), essai(false, 1, 30.0));
    EXPECT_EQ(verrou::essayer(d.chemin(), COMPTE, code, 40.0), essai(false, 0, 0.0, true));
    EXPECT_FALSE(verrou::existe(d.chemin(), COMPTE));
}

// The uncounted check ignores the wait and writes nothing; two results that differ only by their
// key are equal.
TEST(VerrouEssais, VerifierNeCompteRienEtLaCleNEntrePasDansLEgalite) {
    soutien::DossierTemporaire d;
    const QString code = QStringLiteral("975310");
    Json entree = entree_scrypt(code);
    entree["echecs"] = 2;
    entree["pas_avant"] = 1e12;
    poser_fichier(d, Json{{json::utf8(COMPTE), entree}});
    const QByteArray avant = d.lire(QStringLiteral("verrou.json"));
    EXPECT_TRUE(verrou::verifier(d.chemin(), COMPTE, code));
    EXPECT_FALSE(verrou::verifier(d.chemin(), COMPTE, QStringLiteral("975311")));
    EXPECT_EQ(d.lire(QStringLiteral("verrou.json")), avant);

    verrou::Essai a = essai(true, 5, 0.0);
    verrou::Essai b = a;
    a.cle = QByteArray(64, 'a');
    b.cle = QByteArray(64, 'b');
    EXPECT_TRUE(a == b);
    b.restants = 4;
    EXPECT_FALSE(a == b);
}
