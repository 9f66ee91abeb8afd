// CTest label: direction
// The dashboard on views played by a local server: a view naming no school, an amount served
// without its rate, a refusal with the charts still drawn, and rights not declared. No workspace
// opens over a bare server: the screen is loaded as the workspace loads it on opening and on a
// change of school, and read again as on F5.
#include "ui/etablissement/direction_commun.h"

#include "soutien/ressource_sur_miroir.h"

#include "socle/monnaie.h"
#include "soutien/acces/enseignant.h"
#include "soutien/acces/etablissement.h"
#include "soutien/serveur_json.h"

#include <gtest/gtest.h>

namespace {

using essai_direction::chiffres;
using essai_direction::titres;
using ui::etablissement::EcranDirection;

struct Poste {
    soutien::ServeurJson serveur;
    essai_ressource::Banc banc;
    EcranDirection ecran{&serveur.client, nullptr, nullptr};

    Poste() {
        monnaie::definir();
        serveur.client.ecole = QStringLiteral("e1");
        banc.poser(QStringLiteral("eleves"), {Json{{"id", "p1"}, {"ecole", "e1"}, {"classe_nom", "6e A"}},
                                              Json{{"id", "p2"}, {"ecole", "e1"}, {"classe_nom", "6e A"}}});
        ecran.miroir = banc.miroir.get();
        ecran.resize(1280, 800);
    }
};

TEST(DirectionVues, SansEcoleNiTauxEtUnRefus) {
    Poste p;
    p.serveur.servir(
        Json{{"ecole", ""}, {"eleves", 2}, {"classes", 1}, {"enseignants", 1}, {"reste_a_recouvrer", 1250000}});
    p.ecran.charger();
    EXPECT_EQ(p.ecran.entete->sous_titre->text(), EcranDirection::VIDE);
    const auto c = chiffres(p.ecran);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[3].valeur, QStringLiteral("1 250 000 F"));
    EXPECT_EQ(c[4].valeur, QStringLiteral("\u2014"));
    EXPECT_EQ(titres(p.ecran), QStringList{"Effectifs"});

    // Neither amount: three cards, no dash, no zero.
    p.serveur.client.ecole = QStringLiteral("e2");
    p.serveur.servir(Json{{"ecole_nom", "École B"}, {"eleves", 0}, {"classes", 0}, {"enseignants", 0}});
    p.ecran.charger();
    EXPECT_EQ(chiffres(p.ecran).size(), 3u);
    EXPECT_EQ(p.ecran.entete->sous_titre->text(), QStringLiteral("École B"));

    // A refusal: the sentence in the banner, the charts drawn all the same.
    p.serveur.client.ecole = QStringLiteral("e1");
    const QByteArray corps = R"({"detail": "Vous n'avez pas accès à ce tableau de bord."})";
    p.serveur.repondre("HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nConnection: close\r\n"
                       "Content-Length: " +
                       QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
    p.ecran.charger();
    EXPECT_EQ(p.ecran.bandeau->texte(),
              ecran::PREFIXE_REFUS + QStringLiteral("Vous n'avez pas accès à ce tableau de bord."));
    EXPECT_EQ(titres(p.ecran), QStringList{"Effectifs"});
}

TEST(DirectionVues, LesDroitsDecidentDesGraphiquesDArgent) {
    Poste p;
    p.banc.poser(QStringLiteral("encaissements"),
                 {Json{{"id", "r1"}, {"ecole", "e1"}, {"date_paiement", "2026-01-05"}, {"montant", 1000}}});
    p.serveur.servir(Json{{"ecole_nom", "École A"}, {"eleves", 2}, {"classes", 1}, {"enseignants", 1}});
    p.ecran.charger();
    EXPECT_EQ(titres(p.ecran), (QStringList{"Effectifs", "Encaissements"}));
    EXPECT_TRUE(essai::acces(p.ecran)._peut({QStringLiteral("compta_resultats")}));
    p.ecran.droits = QSet<QString>{QStringLiteral("scolarite")};
    p.ecran.recharger();
    EXPECT_EQ(titres(p.ecran), QStringList{"Effectifs"});
    EXPECT_FALSE(essai::acces(p.ecran)._peut({QStringLiteral("compta_saisie"), QStringLiteral("compta_resultats")}));
    EXPECT_TRUE(essai::acces(p.ecran)._peut(EcranDirection::DROITS_TERRAIN));
}

}  // namespace
