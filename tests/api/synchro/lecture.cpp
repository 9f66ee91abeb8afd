// CTest label: instantane
// Reading the snapshot stream, message by message, on streams written by hand (a replacement
// transport serves them): what is a reading failure, when the essential signal fires, the
// resume point and the query, protected rows, a stop between two messages.
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace api::client;

namespace {

const QString COMPTE = QStringLiteral("ecole.example|direction");

// A client whose only answer is `flux` (status 200), keeping the addresses asked.
struct Faux {
    // Held by shared pointers because the transport keeps copies of them. A client made earlier
    // thus sees a stream set later by servir(), and the addresses it asks can be read from here.
    std::shared_ptr<std::vector<QString>> urls = std::make_shared<std::vector<QString>>();
    std::shared_ptr<QByteArray> flux = std::make_shared<QByteArray>();

    ClientApi client() const {
        return ClientApi(QStringLiteral("https://ecole.example/api/v1"),
                         Jetons(QStringLiteral("a"), QStringLiteral("r")),
                         [urls = urls, flux = flux](const Requete& r) {
                             // The address is recorded but does not influence the answer: whatever
                             // is asked, the same stream is served, so one client can be run
                             // several times on it.
                             urls->push_back(r.url);
                             Reponse rep;
                             rep.statut = 200;
                             rep.corps = *flux;
                             return rep;
                         });
    }
    // Replaces the previous stream instead of adding to it. Each message gets its own line end,
    // the last included, so an empty string becomes an empty line in the stream, as one of the
    // unreadable cases needs.
    void servir(const std::vector<std::string>& lignes) const {
        flux->clear();
        for (const std::string& l : lignes) *flux += QByteArray::fromStdString(l) + '\n';
    }
};

// Announces 3 classes while the batch below holds 2. The readings that use both still succeed, so
// the announced number is not a total that the rows must reach.
const std::string PLAN = R"({"plan":[{"ressource":"classes","lignes":3},{"ressource":"eleves","lignes":2}]})";
const std::string DEBUT_CLASSES = R"({"ressource":"classes","horodatage":"2026-01-01T00:00:00.000001Z"})";
// The cursor "12" is what the mirror must hold as its resume point when the reading breaks off
// after this batch.
const std::string LOT_CLASSES =
    R"({"ressource":"classes","lignes":[{"id":"c1","nom":"6e A"},{"id":"c2","nom":"6e B"}],"apres":"12"})";
const std::string FIN_CLASSES = R"({"ressource":"classes","fini":true})";
const std::string DEBUT_ELEVES = R"({"ressource":"eleves","horodatage":"2026-01-01T00:00:00.000002Z"})";
const std::string LOT_ELEVES = R"({"ressource":"eleves","lignes":[{"id":"e1"},{"id":"e2"}],"apres":"40"})";
const std::string FIN_ELEVES = R"({"ressource":"eleves","fini":true})";
// A stream without this message counts as cut short, even if the answer itself ended normally with
// status 200; the last test relies on it.
const std::string FIN = R"({"fin":true})";

// The order matters: a reading stopped before any resource is complete reports the first of this
// list.
const QStringList RESSOURCES = {QStringLiteral("classes"), QStringLiteral("eleves")};

}  // namespace

TEST(LectureInstantane, CeQuiNeSeLitPasArreteLeFluxEtGardeCeQuiEstRange) {
    const struct {
        const char* nom;
        std::string ligne;
    } cas[] = {
        {"une liste", "[1,2]"},
        {"un nombre", "42"},
        {"une ligne vide", ""},
        {"un texte JSON tronqué", R"({"ressource":"classes","lignes":[)"},
        {"un lot sans curseur", R"({"ressource":"classes","lignes":[]})"},
        {"un lot dont les lignes ne sont pas une liste", R"({"ressource":"classes","lignes":{},"apres":"13"})"},
        {"un lot d'une autre ressource", R"({"ressource":"eleves","lignes":[],"apres":"1"})"},
        {"une fin d'une autre ressource", R"({"ressource":"eleves","fini":true})"},
        {"un nom de ressource qui n'est pas un texte", R"({"ressource":7,"fini":true})"},
        {"un second plan sans nombre de lignes", R"({"plan":[{"ressource":"classes"}]})"},
        {"un second plan au nombre écrit en texte", R"({"plan":[{"ressource":"classes","lignes":"3"}]})"},
        {"un second plan qui n'est pas une liste", R"({"plan":{"classes":3}})"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        Faux faux;
        // The bad line comes while "classes" is open and has one batch stored, which is why
        // messages about "eleves" are wrong at this point. The valid end that follows would give
        // "classes" its time-stamp if the reading went on past the bad line.
        faux.servir({PLAN, DEBUT_CLASSES, LOT_CLASSES, c.ligne, FIN_CLASSES, FIN});
        ClientApi client = faux.client();
        synchro::Rapport rapport;
        EXPECT_THROW(instantane::charger(client, m, RESSOURCES, rapport), instantane::FluxIllisible);
        // The batch before the bad line stays, with its cursor; the resource is still to load.
        EXPECT_EQ(m.compter(QStringLiteral("classes")), 2);
        // Stops the test before the dereference below when no resume point was stored.
        ASSERT_TRUE(m.etat_instantane().has_value());
        EXPECT_EQ(m.etat_instantane()->apres, QStringLiteral("12"));
        EXPECT_TRUE(m.depuis(QStringLiteral("classes")).isEmpty());
        // The caller falls back on the pages.
        synchro::Rapport autre;
        // The same stream is served again and breaks again, but par_instantane must absorb
        // FluxIllisible and return true, which lets the caller go on to the pages. It returns
        // false for a requested stop.
        EXPECT_TRUE(synchro::par_instantane(client, m, RESSOURCES, autre));
    }
}

TEST(LectureInstantane, LeSignalEssentielUneSeuleFoisAuBonMoment) {
    // `au` is the message (counted from 1) during which the signal must come.
    const struct {
        const char* nom;
        // The limit is tested on both sides: a resource of 10000 rows is waited for, one of 10001
        // is not. With 10000 classes and 20000 eleves, the signal comes at the end of "classes",
        // without waiting for "eleves".
        std::vector<std::string> lignes;
        int au;
    } cas[] = {
        {"rien d'essentiel dans le plan",
         {R"({"plan":[{"ressource":"classes","lignes":10001}]})", DEBUT_CLASSES, FIN_CLASSES, FIN},
         1},
        {"un plan vide", {R"({"plan":[]})", FIN}, 1},
        {"10000 lignes sont essentielles",
         {R"({"plan":[{"ressource":"classes","lignes":10000},{"ressource":"eleves","lignes":20000}]})", DEBUT_CLASSES,
          LOT_CLASSES, FIN_CLASSES, DEBUT_ELEVES, LOT_ELEVES, FIN_ELEVES, FIN},
         4},
        {"le dernier essentiel échoue",
         {PLAN, DEBUT_CLASSES, FIN_CLASSES, DEBUT_ELEVES, R"({"ressource":"eleves","echec":"base occupée"})", FIN},
         5},
        {"sans plan, à la première fin", {DEBUT_CLASSES, LOT_CLASSES, FIN_CLASSES, DEBUT_ELEVES, FIN_ELEVES, FIN}, 3},
        {"l'essentiel jamais fini avant la fin du flux", {PLAN, DEBUT_CLASSES, FIN_CLASSES, FIN}, 4},
        {"un second plan recommence le compte",
         {PLAN, DEBUT_CLASSES, FIN_CLASSES, R"({"plan":[{"ressource":"eleves","lignes":2}]})", DEBUT_ELEVES, FIN_ELEVES,
          FIN},
         6},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        Faux faux;
        faux.servir(c.lignes);
        ClientApi client = faux.client();
        synchro::Rapport rapport;
        int lus = 0;  // messages read so far: the stop question follows each one but the end
        // A list and not a flag, so that a second signal or one at the wrong message both show up
        // in the comparison.
        std::vector<int> signaux;
        // True in each case, even when a resource reports a failure or never comes: what decides
        // is that the stream reached its end message.
        EXPECT_TRUE(instantane::charger(
            client, m, RESSOURCES, rapport, {}, {},
            [&] {
                ++lus;
                // Never asks to stop; the callback is used only as a message counter.
                return false;
            },
            [&] { signaux.push_back(lus + 1); }));
        // The signal for message n comes before the stop question of that message, when n - 1 have
        // been counted, hence the + 1. For 10000 classes: plan, start and batch make `lus` 3, then
        // the end of "classes" fires the signal, recorded as 4. The end message has no stop
        // question, but the three before it give 4 in the same way.
        EXPECT_EQ(signaux, std::vector<int>{c.au});
    }
}

TEST(LectureInstantane, PointDeRepriseEtRequete) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    Faux faux;
    ClientApi client = faux.client();
    // Of these ten, "b", "e" and "j" get a time-stamp below and so drop out of the query. The
    // seven others stay in their order, joined by commas that are encoded as %2C.
    const QStringList dix = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    m.noter_depuis(QStringLiteral("b"), QStringLiteral("t"));
    m.noter_depuis(QStringLiteral("e"), QStringLiteral("t"));
    m.noter_depuis(QStringLiteral("j"), QStringLiteral("t"));
    const QString base =
        QStringLiteral("https://ecole.example/api/v1/instantane/?ressources=a%2Cc%2Cd%2Cf%2Cg%2Ch%2Ci");

    // An end message alone is a complete stream. It gives no resource a time-stamp, so the
    // following calls still ask for the same seven names.
    faux.servir({FIN});
    synchro::Rapport rapport;
    ASSERT_TRUE(instantane::charger(client, m, dix, rapport));
    EXPECT_EQ(faux.urls->back(), base);

    // A resume point on a resource still to load adds `reprise` and `apres` to the query, the
    // space of the cursor being encoded as a plus sign. "d" also stays in the list of resources.
    m.noter_instantane(QStringLiteral("d"), QStringLiteral("curseur 9"), QStringLiteral("h0"), 77);
    ASSERT_TRUE(instantane::charger(client, m, dix, rapport));
    EXPECT_EQ(faux.urls->back(), base + QStringLiteral("&reprise=d&apres=curseur+9"));

    m.noter_instantane(QStringLiteral("e"), QStringLiteral("curseur 9"), QStringLiteral("h0"), 77);
    ASSERT_TRUE(instantane::charger(client, m, dix, rapport));
    EXPECT_EQ(faux.urls->back(), base);  // its resource is loaded already

    // An empty cursor asks the resource from its start, yet its start keeps the stored
    // time-stamp and generation: the rows stored before stay at its end.
    m.poser(QStringLiteral("classes"), std::vector<Json>{Json{{"id", "c0"}}}, false, 77);
    m.noter_instantane(QStringLiteral("classes"), QString(), QStringLiteral("h0"), 77);
    faux.servir({PLAN, DEBUT_CLASSES, LOT_CLASSES, FIN_CLASSES, FIN});
    synchro::Rapport repris;
    ASSERT_TRUE(instantane::charger(client, m, RESSOURCES, repris));
    // With an empty cursor neither `reprise` nor `apres` is sent, although a resume point is
    // stored.
    EXPECT_EQ(faux.urls->back(),
              QStringLiteral("https://ecole.example/api/v1/instantane/?ressources=classes%2Celeves"));
    // The stored "h0" wins over the time-stamp carried by the start message of this stream.
    EXPECT_EQ(m.depuis(QStringLiteral("classes")), QStringLiteral("h0"));
    // "c0" from before plus "c1" and "c2" from the batch. Had the start opened a new generation,
    // "c0" would be gone and `retirees` would be 1.
    EXPECT_EQ(m.compter(QStringLiteral("classes")), 3);
    EXPECT_EQ(repris.retirees, 0);
    EXPECT_EQ(repris.ressources, 1);
    EXPECT_TRUE(m.depuis(QStringLiteral("eleves")).isEmpty());  // in the plan, never come
}

TEST(LectureInstantane, FinDeResourceRetireLesNonRevusSaufProtegesEtLocaux) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    // Both rows are stored as coming from the server, without the local mark, so only the
    // protected set can save "c2" from being overwritten.
    m.poser(QStringLiteral("classes"),
            std::vector<Json>{Json{{"id", "vieille"}}, Json{{"id", "c2"}, {"nom", "locale"}}});
    // Marked local by the last argument and left out of the protected set, so its survival depends
    // on that mark alone.
    m.poser(QStringLiteral("classes"), std::vector<Json>{Json{{"id", "creee-ici"}}}, true);
    Faux faux;
    faux.servir(
        {PLAN, DEBUT_CLASSES,
         R"({"ressource":"classes","lignes":[{"id":"c1"},17,{"nom":"sans id"},{"id":"c2","nom":"serveur"}],"apres":"3"})",
         FIN_CLASSES, FIN});
    ClientApi client = faux.client();
    synchro::Rapport rapport;
    int lectures = 0;
    ASSERT_TRUE(instantane::charger(client, m, RESSOURCES, rapport, [&] {
        // Counts how often the protected set is asked for. It is read again at each step, since a
        // set taken once at the start would miss a row whose write is queued while the stream is
        // being read.
        ++lectures;
        return QSet<QString>{QStringLiteral("c2")};
    }));
    EXPECT_EQ(lectures, 2);          // at the batch and at the end of the resource
    EXPECT_EQ(rapport.tirees, 1);    // c1 only: the number, the row without id and the protected row are not stored
    EXPECT_EQ(rapport.retirees, 1);  // "vieille"
    // The server's version of "c2" was in the batch, yet the mirror keeps its own: a protected row
    // is neither overwritten nor removed.
    EXPECT_EQ(m.lire(QStringLiteral("classes"), QStringLiteral("c2")).value()["nom"], "locale");
    EXPECT_TRUE(m.lire(QStringLiteral("classes"), QStringLiteral("creee-ici")).has_value());
    EXPECT_FALSE(m.lire(QStringLiteral("classes"), QStringLiteral("vieille")).has_value());
}

TEST(LectureInstantane, ArretEntreDeuxMessagesEtFluxInterrompu) {
    {
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        Faux faux;
        faux.servir({PLAN, DEBUT_CLASSES, LOT_CLASSES, FIN_CLASSES, FIN});
        ClientApi client = faux.client();
        synchro::Rapport rapport;
        // The stop is asked after the first message, the plan, so no resource has started and no
        // resume point can have been stored.
        EXPECT_FALSE(instantane::charger(client, m, RESSOURCES, rapport, {}, {}, [] { return true; }));
        EXPECT_EQ(rapport.inacheves, QStringList{QStringLiteral("classes")});  // the first missing
        EXPECT_FALSE(m.etat_instantane().has_value());
        // False tells the caller not to go on with the pages, unlike the true returned after an
        // unreadable stream.
        EXPECT_FALSE(synchro::par_instantane(client, m, RESSOURCES, rapport, {}, {}, [] { return true; }));
    }
    {
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        Faux faux;
        faux.servir({PLAN, DEBUT_CLASSES, LOT_CLASSES, FIN_CLASSES, DEBUT_ELEVES, FIN_ELEVES, FIN});
        ClientApi client = faux.client();
        synchro::Rapport rapport;
        int lus = 0;
        // The fourth message is the end of "classes" (plan, start, batch, end), so the stop falls
        // between two resources.
        EXPECT_FALSE(instantane::charger(client, m, RESSOURCES, rapport, {}, {}, [&] { return ++lus == 4; }));
        EXPECT_EQ(rapport.inacheves, QStringList{QStringLiteral("classes")});  // the one just ended
        // The resource is complete and has its time-stamp although the report lists it in
        // `inacheves`; a name in that list does not prove that the resource must be loaded again.
        EXPECT_FALSE(m.depuis(QStringLiteral("classes")).isEmpty());
    }
    {
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        Faux faux;
        // Ends after a batch, with no end of resource and no end message, as a broken download
        // would.
        faux.servir({PLAN, DEBUT_CLASSES, LOT_CLASSES});
        ClientApi client = faux.client();
        synchro::Rapport rapport;
        // Written as a try block because the message is checked too. Without ADD_FAILURE, a call
        // that returned normally would pass unnoticed.
        try {
            instantane::charger(client, m, RESSOURCES, rapport);
            ADD_FAILURE() << "un flux sans fin doit finir hors ligne";
        } catch (const HorsLigne& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Le téléchargement s'est arrêté avant la fin."));
        }
        // The batch received before the cut is kept with its cursor, which gives a later reading a
        // point to resume from.
        EXPECT_EQ(m.compter(QStringLiteral("classes")), 2);
        EXPECT_EQ(m.etat_instantane().value().apres, QStringLiteral("12"));
        // An interrupted stream passes through par_instantane as HorsLigne. It must not be turned
        // into a fall back on the pages, as an unreadable stream is.
        EXPECT_THROW(synchro::par_instantane(client, m, RESSOURCES, rapport), HorsLigne);
    }
}
