// CTest label: ecriture
// What a screen asks for, and the decision to reload only when that changed.
#include "synchro/perimetre.h"
#include "api/annees.h"
#include "api/client.h"
#include "socle/erreurs.h"

#include <gtest/gtest.h>

using perimetre::Demande;
using perimetre::Rechargement;
using Issue = perimetre::Rechargement::Issue;

// Only the search text and the class make a request filtered and reach its parameters. The search
// is trimmed first and needs at least two characters: "  a \t" shrinks to "a" and is dropped,
// while " ab " is sent as "ab".
TEST(Demande, ParametresEtFiltre) {
    struct Cas {
        const char* nom;
        Demande demande;
        bool filtree;
        Json params;
    };
    // The letter outside the basic plane takes two UTF-16 units in a QString, so a plain size()
    // would give 2 and let it through. Its case expects it to count as one character, below the
    // minimum of two.
    const std::vector<Cas> cas = {
        {"vide", Demande{}, false, Json::object()},
        {"un caractère", Demande{.recherche = QStringLiteral("a")}, false, Json::object()},
        {"un caractère entouré d'espaces", Demande{.recherche = QStringLiteral("  a \t")}, false, Json::object()},
        {"deux lettres entourées d'espaces", Demande{.recherche = QStringLiteral(" ab ")}, true, Json{{"q", "ab"}}},
        {"deux lettres accentuées", Demande{.recherche = QStringLiteral("éè")}, true, Json{{"q", "éè"}}},
        {"une lettre hors du plan de base", Demande{.recherche = QStringLiteral("𝒜")}, false, Json::object()},
        {"classe seule", Demande{.classe = QStringLiteral("c1")}, true, Json{{"classe", "c1"}}},
        {"les deux", Demande{.recherche = QStringLiteral("Diallo"), .classe = QStringLiteral("c1")}, true,
         Json{{"q", "Diallo"}, {"classe", "c1"}}},
        {"école et année n'y vont jamais",
         Demande{
             .ecole = QStringLiteral("e1"), .recherche = QStringLiteral("xy"), .annee = QStringLiteral("2023-2024")},
         true, Json{{"q", "xy"}}},
        {"école et année seules", Demande{.ecole = QStringLiteral("e1"), .annee = QStringLiteral("2023-2024")}, false,
         Json::object()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.demande.filtree(), c.filtree);
        EXPECT_EQ(c.demande.params(), c.params);
        EXPECT_EQ(c.demande.params().dump(), c.params.dump());  // key order too
    }
}

TEST(Demande, EgaliteExacte) {
    const Demande base{QStringLiteral("e1"), QStringLiteral("ab"), QStringLiteral("c1"), QStringLiteral("2024-2025")};
    EXPECT_EQ(Demande{}, (Demande{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(base, base);
    Demande espace = base;
    espace.recherche += QLatin1Char(' ');
    // Equality compares the raw text, while params() trims it. One trailing space therefore makes
    // a different request, although both produce the same parameters.
    EXPECT_NE(espace, base);
    EXPECT_EQ(espace.params(), base.params());
    // Changes one field at a time through a pointer to member, so a field left out of the
    // comparison would fail here. The added "x" guarantees a new value: "e1" becomes "E1x".
    for (auto champ : {&Demande::ecole, &Demande::recherche, &Demande::classe, &Demande::annee}) {
        Demande autre = base;
        autre.*champ = (base.*champ).toUpper() + QStringLiteral("x");
        EXPECT_NE(autre, base);
    }
    Demande casse = base;
    // Only the letter case differs, so a comparison that ignored case would fail here.
    casse.ecole = QStringLiteral("E1");
    EXPECT_NE(casse, base);
}

TEST(Demande, DuClientEcoleEtAnneeRegardees) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    // A new client has no school or year chosen, and the request leaves both empty instead of
    // filling in a default.
    EXPECT_EQ(perimetre::demande(client), Demande{});
    client.ecole = QStringLiteral("e2");
    // The regarded year carries a label and a list of identifiers. Only the label "2023-2024"
    // reaches the request; "a1" does not appear in it.
    client.annee = annees::AnneeRegardee{QStringLiteral("2023-2024"), {QStringLiteral("a1")}};
    EXPECT_EQ(perimetre::demande(client, QStringLiteral("ab"), QStringLiteral("c")),
              (Demande{QStringLiteral("e2"), QStringLiteral("ab"), QStringLiteral("c"), QStringLiteral("2023-2024")}));
}

// A screen that loads what its request asks for, as the screen base drives it.
struct Ecran {
    Rechargement rechargement;
    // Read again through a callback, not copied once, so a change made during a load can be
    // noticed when that load ends.
    Demande actuelle;
    int chargements = 0;
    int replanifies = 0;
    bool echouer = false;
    std::function<void()> pendant;  // what happens while the load waits for the server

    // The third callback only counts the rescheduling and loads nothing, so a test must call
    // ouvrir() again to play the scheduled load.
    Issue ouvrir() {
        return rechargement.demander([this] { return actuelle; },
                                     [this](const Demande&) {
                                         ++chargements;
                                         if (pendant) {
                                             // The hook is moved out and cleared before it runs
                                             // because it may call ouvrir() again or be replaced.
                                             // It thus fires once, and the running closure stays
                                             // alive in the local variable.
                                             auto p = std::move(pendant);
                                             pendant = nullptr;
                                             p();
                                         }
                                         // Thrown after the count and the hook, so a failed
                                         // attempt still counts as a load.
                                         if (echouer) throw HorsLigne(QStringLiteral("Pas de réseau."));
                                     },
                                     [this] { ++replanifies; });
    }
};

TEST(Rechargement, SeulementQuandLaDemandeChange) {
    Ecran e;
    // Nothing served is not the same as an empty request served. This is why the first opening
    // loads even though the current request equals Demande{}.
    EXPECT_FALSE(e.rechargement.servi());
    EXPECT_EQ(e.ouvrir(), Issue::chargee);
    EXPECT_EQ(e.ouvrir(), Issue::inchangee);
    EXPECT_EQ(e.chargements, 1);

    // Another school, another year: the request differs, the screen reloads.
    e.actuelle.ecole = QStringLiteral("e2");
    EXPECT_EQ(e.ouvrir(), Issue::chargee);
    e.actuelle.annee = QStringLiteral("2023-2024");
    EXPECT_EQ(e.ouvrir(), Issue::chargee);
    EXPECT_EQ(e.ouvrir(), Issue::inchangee);
    EXPECT_EQ(e.chargements, 3);
    EXPECT_EQ(e.rechargement.servi(), e.actuelle);

    // Invalidated after a write: the same request loads again at the next opening.
    e.rechargement.invalider();
    EXPECT_EQ(e.ouvrir(), Issue::chargee);
    EXPECT_EQ(e.chargements, 4);
    // Reloading now is invalidating then loading.
    EXPECT_EQ(e.rechargement.recharger([&] { return e.actuelle; }, [&](const Demande&) { ++e.chargements; }),
              Issue::chargee);
    EXPECT_EQ(e.chargements, 5);
    EXPECT_EQ(e.replanifies, 0);
}

TEST(Rechargement, UnEchecLaisseLaDemandeServieInchangee) {
    Ecran e;
    e.ouvrir();
    e.actuelle.recherche = QStringLiteral("Traoré");
    e.echouer = true;
    EXPECT_THROW(e.ouvrir(), HorsLigne);
    // The served request is still the empty one from the first opening. Had the failed request
    // been recorded, the next opening would find no difference and never retry.
    EXPECT_EQ(e.rechargement.servi(), Demande{});
    // The in-progress mark must be cleared when the loader throws, or later openings would be
    // taken for requests made during a load.
    EXPECT_FALSE(e.rechargement.en_cours());
    e.echouer = false;
    EXPECT_EQ(e.ouvrir(), Issue::chargee);  // the next opening tries again
    EXPECT_EQ(e.rechargement.servi()->recherche, QStringLiteral("Traoré"));
}

TEST(Rechargement, DemandePendantUnChargement) {
    Ecran e;
    // A second request to load arrives while the first waits for the server: nothing more.
    Issue pendant = Issue::chargee;
    // Opens again from inside the running load. The result variable starts at chargee, so finding
    // en_cours also proves that the hook ran.
    e.pendant = [&] { pendant = e.ouvrir(); };
    EXPECT_EQ(e.ouvrir(), Issue::chargee);
    EXPECT_EQ(pendant, Issue::en_cours);
    EXPECT_EQ(e.chargements, 1);
    EXPECT_EQ(e.replanifies, 0);

    // The user changes the search meanwhile: one more load is scheduled.
    e.actuelle.recherche = QStringLiteral("ab");
    // The load has already received "ab" when the current text becomes "abc". The served request
    // must stay "ab", what was really loaded, and the difference seen at the end causes one
    // rescheduling.
    e.pendant = [&] { e.actuelle.recherche = QStringLiteral("abc"); };
    EXPECT_EQ(e.ouvrir(), Issue::chargee);
    EXPECT_EQ(e.replanifies, 1);
    EXPECT_EQ(e.rechargement.servi()->recherche, QStringLiteral("ab"));
    // Stands for the scheduled load. Nothing changes while it runs, so the rescheduling count
    // stays at 1.
    EXPECT_EQ(e.ouvrir(), Issue::chargee);
    EXPECT_EQ(e.rechargement.servi()->recherche, QStringLiteral("abc"));
    EXPECT_EQ(e.replanifies, 1);
}
