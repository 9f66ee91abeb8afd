// CTest label: ecriture
// The verdicts on a replayed write, the proof that a refused edit had gone through, and the
// sentence of a synchronisation report.
#include "synchro/synchro.h"

#include <gtest/gtest.h>

using synchro::Rapport;
using synchro::Verdict;

namespace {

// Each operation carries the same identifier, so a verdict in these tests can vary only with the
// method, the body and the error. The default body is an empty object, not null.
attente::Operation op(const char* methode, Json corps = Json::object()) {
    attente::Operation o;
    o.identifiant = QStringLiteral("op");
    o.methode = QString::fromUtf8(methode);
    o.corps = std::move(corps);
    return o;
}

// The message is fixed, which leaves the status and the body as the only inputs that change from
// one refusal to the next.
ErreurApi erreur(int statut, Json corps = Json::object()) {
    return ErreurApi(statut, QStringLiteral("refus"), std::move(corps));
}

Json conflit(Json serveur) { return Json{{"erreur", "conflit"}, {"serveur", std::move(serveur)}}; }

}  // namespace

TEST(Verdicts, TableDesStatuts) {
    struct Cas {
        int statut;
        std::vector<const char*> methodes;
        Verdict verdict;
    };
    // The lower-case "delete" stands beside "DELETE" so that each status is also tried with a
    // method written in another case.
    const std::vector<const char*> toutes = {"POST", "PATCH", "PUT", "DELETE", "delete"};
    // 404 and 410 split by method: a replayed DELETE that finds no row has reached its goal, while
    // a PATCH, PUT or POST on a missing row has written nothing and stays a refusal.
    const std::vector<Cas> cas = {
        {401, toutes, synchro::SESSION},
        {408, toutes, synchro::PLUS_TARD},
        {425, toutes, synchro::PLUS_TARD},
        {429, toutes, synchro::PLUS_TARD},
        {500, toutes, synchro::PLUS_TARD},
        {502, toutes, synchro::PLUS_TARD},
        {503, toutes, synchro::PLUS_TARD},
        {0, toutes, synchro::PLUS_TARD},    // unreadable or too large
        {302, toutes, synchro::PLUS_TARD},  // below 400
        {404, {"DELETE", "delete", "Delete"}, synchro::REUSSI},
        {410, {"DELETE", "delete"}, synchro::REUSSI},
        {404, {"PATCH", "PUT", "POST"}, synchro::REFUS},
        {410, {"PATCH", "PUT", "POST"}, synchro::REFUS},
        {409, {"POST", "DELETE", "PATCH", "PUT"}, synchro::REFUS},  // no proof in the body
        {400, toutes, synchro::REFUS},
        {403, toutes, synchro::REFUS},
        {422, toutes, synchro::REFUS},
        {418, toutes, synchro::REFUS},
        {499, toutes, synchro::REFUS},
    };
    for (const Cas& c : cas) {
        for (const char* m : c.methodes) {
            SCOPED_TRACE(std::to_string(c.statut) + " " + m);
            // The operation has a real field to compare but the error's body is an empty object,
            // so the 409 row tests a conflict without any server row.
            EXPECT_EQ(synchro::issue(op(m, {{"montant", 1}}), erreur(c.statut)), c.verdict);
        }
    }
    EXPECT_EQ(synchro::nom(synchro::PLUS_TARD), "plus_tard");
    EXPECT_EQ(synchro::nom(synchro::REUSSI), "reussi");
}

TEST(Verdicts, ConflitDejaApplique) {
    // The "ecole" sent differs from the server's, and "fait_le" and "si_inchange_depuis" are
    // absent there. Success is still expected, so these keys must stay out of the comparison;
    // "montant" and "note" carry the proof, 150 matching "150.00".
    const Json envoye = {{"fait_le", "2026-01-01T10:00:00+01:00"}, {"ecole", "e1"},  {"id", "p1"},
                         {"si_inchange_depuis", "2025-12-01"},     {"montant", 150}, {"note", "ok"}};
    const Json serveur = {{"id", "p1"}, {"montant", "150.00"}, {"note", "ok"}, {"ecole", "e9"}};
    EXPECT_EQ(synchro::issue(op("PATCH", envoye), erreur(409, conflit(serveur))), synchro::REUSSI);
    EXPECT_EQ(synchro::issue(op("put", envoye), erreur(409, conflit(serveur))), synchro::REUSSI);
    // The same body and the same server row give a refusal for a POST: matching fields count as
    // proof for PATCH and PUT only.
    EXPECT_EQ(synchro::issue(op("POST", envoye), erreur(409, conflit(serveur))), synchro::REFUS);
    // One differing field is enough to lose the proof, even though "montant" still agrees.
    Json autre = serveur;
    autre["note"] = "ko";
    EXPECT_EQ(synchro::issue(op("PATCH", envoye), erreur(409, conflit(autre))), synchro::REFUS);
    EXPECT_EQ(synchro::issue(op("PATCH", envoye), erreur(409, Json{{"erreur", "conflit"}})), synchro::REFUS);
    // A "serveur" that is not an object must end in a refusal, like a missing one.
    EXPECT_EQ(synchro::issue(op("PATCH", envoye), erreur(409, conflit(Json::array()))), synchro::REFUS);
    // Bookkeeping keys alone prove nothing.
    const Json tenue = {{"fait_le", "x"}, {"ecole", "e1"}, {"id", "p1"}};
    // Both sides are the same object here, so equality alone cannot decide: at least one key
    // outside the bookkeeping ones has to match.
    EXPECT_EQ(synchro::issue(op("PATCH", tenue), erreur(409, conflit(tenue))), synchro::REFUS);
    EXPECT_FALSE(synchro::deja_applique(Json::object(), serveur));
    EXPECT_FALSE(synchro::deja_applique(Json::array(), serveur));
    // A sent key the server lacks.
    EXPECT_FALSE(synchro::deja_applique({{"montant", 150}, {"absente", nullptr}}, serveur));
}

TEST(Verdicts, ComparaisonDesValeurs) {
    struct Cas {
        Json a, b;
        bool meme;
    };
    // Numeric text compares by value ("1e2" equals 100) and null equals the empty string, but
    // false does not. A boolean equals 1 or 0, never the text "true". Dates stay plain text, so a
    // day differs from the same day at midnight. Arrays depend on order, objects do not.
    const std::vector<Cas> cas = {
        {150, "150.00", true},
        {150, 150.0, true},
        {"150", " 150 ", true},
        {"1e2", 100, true},
        {150, "151", false},
        {true, "true", false},
        {true, 1, true},
        {false, 0, true},
        {true, 1.0, true},
        {false, "", false},
        {true, true, true},
        {nullptr, "", true},
        {nullptr, nullptr, true},
        {"", nullptr, true},
        {"2026-01-05", "2026-01-05T00:00:00", false},
        {"Awa", "Awa", true},
        {"Awa", "awa", false},
        {Json::array({1, 2}), Json::array({1.0, 2}), true},
        {Json::array({1, 2}), Json::array({2, 1}), false},
        {Json{{"a", 1}, {"b", 2}}, Json{{"b", 2}, {"a", 1}}, true},
        {Json{{"a", 1}}, Json{{"a", "1"}}, false},  // members compare plainly
        {3, "trois", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.a.dump() + " / " + c.b.dump());
        EXPECT_EQ(synchro::meme_valeur(c.a, c.b), c.meme);
    }
}

TEST(Rapport, Phrases) {
    struct Cas {
        const char* nom;
        Rapport rapport;
        const char* phrase;
        // Kept apart from the sentence because the two can disagree: pending rows, errors or a
        // finished session may give a text while no work was done.
        bool travail;
    };
    // Starts from a default report, so each case sets only the counters it is about.
    auto rapport = [](auto&& remplir) {
        Rapport r;
        remplir(r);
        return r;
    };
    const std::vector<Cas> cas = {
        {"rien", Rapport{}, "", false},
        {"tout le cycle", rapport([](Rapport& r) {
             r.envoyees = 2;
             r.abandonnees = 1;
             r.restantes = 3;
             // The received part appears because resources were pulled, but the number shown is
             // "tirees", left untouched here: hence "0 reçue" and not 5.
             r.ressources = 5;
         }),
         "2 envoyées · 1 refusée · 3 en attente · 0 reçue", true},
        {"seulement en attente, hors ligne", rapport([](Rapport& r) {
             r.restantes = 3;
             // Being offline silences the pending count: the same 3 rows are announced in the next
             // case, where this flag is not set.
             r.hors_ligne = true;
         }),
         "", false},
        {"en attente et session finie", rapport([](Rapport& r) {
             r.restantes = 3;
             r.session_a_renouveler = true;
         }),
         "3 en attente · session à renouveler", false},
        {"une envoyée", rapport([](Rapport& r) { r.envoyees = 1; }), "1 envoyée", true},
        {"deux erreurs", rapport([](Rapport& r) {
             // The sentence gives the number of errors, not their texts.
             r.erreurs = {QStringLiteral("a"), QStringLiteral("b")};
         }),
         "2 erreurs", false},
        {"une erreur et une en attente", rapport([](Rapport& r) {
             r.erreurs = {QStringLiteral("a")};
             r.restantes = 1;
         }),
         "1 en attente · 1 erreur", false},
        {"reçues au pluriel", rapport([](Rapport& r) {
             r.ressources = 1;
             r.tirees = 1200;
             r.abandonnees = 2;
         }),
         "2 refusées · 1\u202F200 reçues", true},  // thousands grouped the French way
        {"une ressource sans ligne", rapport([](Rapport& r) { r.ressources = 1; }), "0 reçue", true},
        {"session seule", rapport([](Rapport& r) { r.session_a_renouveler = true; }), "session à renouveler", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.rapport.libelle(), QString::fromUtf8(c.phrase));
        EXPECT_EQ(c.rapport.a_travaille(), c.travail);
    }
    // The trailing call matters: fixes returns a callable, and it is the set this callable yields
    // that is compared.
    EXPECT_EQ(synchro::fixes({QStringLiteral("e1")})(), QSet<QString>{QStringLiteral("e1")});
}
