// CTest label: instance_robuste
// The brake and the tokens inside the instance, on a clock that moves when told: the window of a
// quarter of an hour, the delays that double up to their cap, a success that clears, a memory
// that stays bounded under a flood of names; and the log of a refresh token used again, which
// names the account and never a token.
#include "serveur/tentatives.h"
#include "serveur/acces.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using instance::Tentatives;

TEST(Tentatives, FenetreDelaisPlafonnesSuccesEtMemoireBornee) {
    soutien::HorlogeFactice horloge;
    instance::Temps temps(horloge);
    Tentatives t(temps);
    const std::string id = "direction", ip = "127.0.0.1";

    // Failures farther apart than the window never stop anything.
    for (int i = 0; i < 9; ++i) t.echec(id, ip);
    horloge.avancer(Tentatives::FENETRE_S * 1000 + 1000);
    for (int i = 0; i < 9; ++i) t.echec(id, ip);
    EXPECT_FALSE(t.attente(id, ip));
    t.echec(id, ip);
    ASSERT_TRUE(t.attente(id, ip));
    EXPECT_EQ(*t.attente(id, ip), 60);
    // The identifier is stopped from any address; one person's mistakes do not stop the address.
    EXPECT_EQ(t.attente(id, "127.0.0.9").value_or(0), 60);
    EXPECT_FALSE(t.attente("autre", ip));
    EXPECT_FALSE(t.attente_adresse(ip));
    EXPECT_FALSE(t.attente("autre", "127.0.0.9"));

    // Each new stop doubles, up to the cap.
    for (const std::int64_t attendu : {120, 240, 480, 900, 900}) {
        horloge.avancer(*t.attente(id, ip) * 1000 + 1000);
        EXPECT_FALSE(t.attente(id, ip));
        for (int i = 0; i < 10 && !t.attente(id, ip); ++i) t.echec(id, ip);
        EXPECT_EQ(t.attente(id, ip).value_or(0), attendu);
    }
    EXPECT_EQ(Tentatives::phrase(900), "Trop d'essais de connexion manqués : réessayez dans 15 minutes.");
    EXPECT_EQ(Tentatives::phrase(61), "Trop d'essais de connexion manqués : réessayez dans 2 minutes.");
    EXPECT_EQ(Tentatives::phrase(1), "Trop d'essais de connexion manqués : réessayez dans 1 minute.");

    // A flood of new names from many addresses: the memory stays bounded, the stop stays.
    for (int i = 0; i < 3 * static_cast<int>(Tentatives::CLES_MAX); ++i)
        t.echec("inconnu-" + std::to_string(i), "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    EXPECT_LE(t.cles(), 2 * Tentatives::CLES_MAX + 2);
    EXPECT_TRUE(t.attente(id, ip));

    // A success clears its identifier and its address.
    t.succes(id, ip);
    EXPECT_FALSE(t.attente(id, ip));
    t.echec(id, ip);
    EXPECT_FALSE(t.attente(id, ip));
}

TEST(Tentatives, LeRejeuDUnJetonEstNoteSansLeJeton) {
    soutien::HorlogeFactice horloge;
    instance::Temps temps(horloge);
    instance::Base base(":memory:");
    instance::Acces acces(base, temps, 900);
    acces.creer_tables();
    acces.poser_compte("direction", "mot de passe", Json::object());
    const auto premiere = acces.connecter("direction", "mot de passe");
    ASSERT_TRUE(premiere);
    const auto seconde = acces.rafraichir(premiere->value("refresh", ""));
    ASSERT_TRUE(seconde);
    ASSERT_TRUE(acces.compte(seconde->value("access", "")));

    std::ostringstream journal;
    std::streambuf* avant = std::cerr.rdbuf(journal.rdbuf());
    const auto rejeu = acces.rafraichir(premiere->value("refresh", ""));
    std::cerr.rdbuf(avant);
    EXPECT_FALSE(rejeu);
    EXPECT_FALSE(acces.compte(seconde->value("access", "")));
    EXPECT_FALSE(acces.rafraichir(seconde->value("refresh", "")));
    const std::string ligne = journal.str();
    EXPECT_NE(ligne.find("« direction »"), std::string::npos) << ligne;
    for (const Json* paire : {&*premiere, &*seconde})
        for (const char* cle : {"access", "refresh"})
            EXPECT_EQ(ligne.find(paire->value(cle, "")), std::string::npos) << ligne;
}
