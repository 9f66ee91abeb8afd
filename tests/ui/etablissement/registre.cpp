// CTest label: espace
// The registry of menu screens, its merge rule, the placeholder of a screen not built yet, and
// the gesture tables.
#include "ui/etablissement/registre.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/etablissement.h"

#include "api/capacites.h"
#include "api/client.h"

#include "ui/kit/widgets.h"
#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace {

using espace::Registre;

// Checks the registry of screens by code, the merge that builds such a registry from two lists,
// and the tables keyed by gesture words. The tests go from the whole list of codes, to a merge on
// small made-up registries, to screens really built through their factories, and end with the
// tables. No server is started: factories receive a client pointed at a loopback address and no
// cache, so what is asserted of a screen must hold without an answer from the network.
TEST(Registre, vingt_quatre_codes_les_onze_propres_puis_les_treize_de_l_etablissement) {
    // List equality depends on order: the first eleven codes must come before the other thirteen,
    // so moving a code fails here just as removing one does.
    const QStringList attendus = {"accueil",       "classes",       "emploi_du_temps", "notes",        "appel",
                                  "grand_livre",   "cahier",        "equipe",          "paie",         "profil",
                                  "passage_annee", "encaissements", "impayes",         "finances",     "rentabilite",
                                  "eleves",        "parents",       "direction",       "ecoles",       "enseignants",
                                  "absences",      "configuration", "administration",  "notifications"};
    EXPECT_EQ(espace::codes_du_registre(), attendus);
    // The lookup takes the bare code: "eleves" has a factory, the prefixed "r:eleves" has none. An
    // unknown code gives a null pointer, not a placeholder, so a caller must test the result
    // before calling through it.
    EXPECT_EQ(espace::fabrique_de(QStringLiteral("r:eleves")), nullptr);
    EXPECT_EQ(espace::fabrique_de(QStringLiteral("inconnu")), nullptr);
}

TEST(Registre, sur_un_conflit_l_etablissement_gagne_et_garde_la_place) {
    int propre = 0, etablissement = 0;
    // Each factory only counts its calls, through a reference to a local counter that must outlive
    // the registries. Returning null avoids building a screen.
    auto compter = [](int& n) {
        return [&n](api::client::ClientApi*, const capacites::Capacites*, cache::Cache*) -> ecran::EcranMetier* {
            ++n;
            return nullptr;
        };
    };
    const Registre propres = {{"a", compter(propre)}, {"b", compter(propre)}};
    const Registre autres = {{"c", compter(etablissement)}, {"a", compter(etablissement)}};
    // Merging [a, b] with [c, a] gives [a, b, c]: the duplicate adds no fourth entry, "a" stays at
    // index 0, and "c" goes to the end.
    const Registre r = espace::fusionner(propres, autres);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.at(0).first, QStringLiteral("a"));
    EXPECT_EQ(r.at(1).first, QStringLiteral("b"));
    EXPECT_EQ(r.at(2).first, QStringLiteral("c"));
    // The codes alone cannot tell whose factory was kept for "a", so it is called and the counters
    // show which one ran.
    r.at(0).second(nullptr, nullptr, nullptr);
    EXPECT_EQ(etablissement, 1);
    EXPECT_EQ(propre, 0);
}

// The registry's codes whose screen is built.
TEST(Registre, un_ecran_pas_encore_construit_le_dit) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    capacites::Capacites capacites;
    // The establishment module's own screens are real screens now; every other code is a placeholder.
    QStringList construits;
    for (const auto& [code, fabrique_] : ui::etablissement::ECRANS_ETABLISSEMENT()) construits.append(code);
    EXPECT_TRUE(construits.contains(QStringLiteral("encaissements")));
    for (const QString& code : espace::codes_du_registre()) {
        if (construits.contains(code)) continue;
        SCOPED_TRACE(code.toStdString());
        const espace::Fabrique* fabrique = espace::fabrique_de(code);
        ASSERT_NE(fabrique, nullptr);
        // The factory hands over a raw pointer. With no parent widget to delete the screen, the
        // unique pointer is its sole owner.
        std::unique_ptr<ecran::EcranMetier> ecran((*fabrique)(&client, &capacites, nullptr));
        ASSERT_NE(ecran, nullptr);
        EXPECT_EQ(ecran->parent(), nullptr);
        EXPECT_FALSE(ecran->titre().isEmpty());
        // A screen whose module is built is tested with that module.
        if (!qobject_cast<espace::EcranAVenir*>(ecran.get())) continue;
        bool dit = false;
        for (auto* etiquette : ecran->contenu->findChildren<QLabel*>())
            dit = dit || etiquette->text() == espace::EcranAVenir::PHRASE;
        // A screen whose module is built never says it is still to come.
        if (!qobject_cast<espace::EcranAVenir*>(ecran.get())) {
            EXPECT_FALSE(dit);
            continue;
        }
        EXPECT_TRUE(dit);
        // The state is read straight after the call, with no event loop run between, so a
        // placeholder must count as served before charger() returns and leave its banner hidden.
        ecran->charger();
        EXPECT_TRUE(ecran->servi.has_value());
        EXPECT_TRUE(ecran->bandeau->isHidden());
    }
    std::unique_ptr<ecran::EcranMetier> eleves(
        (*espace::fabrique_de(QStringLiteral("eleves")))(&client, &capacites, nullptr));
    EXPECT_EQ(eleves->titre(), QStringLiteral("Élèves"));
    // The screens built so far are no placeholders.
    for (const char* code : {"accueil", "emploi_du_temps", "grand_livre", "classes", "cahier"}) {
        std::unique_ptr<ecran::EcranMetier> e(
            (*espace::fabrique_de(QString::fromLatin1(code)))(&client, &capacites, nullptr));
        EXPECT_EQ(qobject_cast<espace::EcranAVenir*>(e.get()), nullptr) << code;
    }
}

TEST(Registre, tables_des_gestes) {
    // Works for tables of different value types. A word with no row yields a default-constructed
    // value, here an empty list or string.
    const auto trouver = [](const auto& table, const QString& mot) {
        for (const auto& [cle, valeur] : table)
            if (cle == mot) return valeur;
        return decltype(table.first().second){};
    };
    EXPECT_EQ(trouver(espace::BOUTONS_DES_GESTES(), QStringLiteral("pdf")),
              QList<page::Bouton>{page::Bouton::imprimer});
    EXPECT_EQ(trouver(espace::BOUTONS_DES_GESTES(), QStringLiteral("ouvrir")),
              QList<page::Bouton>{page::Bouton::ouvrir});
    EXPECT_EQ(trouver(espace::LIBELLES_DES_GESTES(), QStringLiteral("pdf")),
              (QStringList{"PDF", "Imprimer", "Voir le reçu", "Voir la fiche PDF", "Aperçu"}));
    EXPECT_TRUE(trouver(espace::BOUTONS_DES_GESTES(), QStringLiteral("chercher")).isEmpty());
    EXPECT_EQ(espace::ABSENTS().size(), 9);
    EXPECT_EQ(trouver(espace::ABSENTS(), QStringLiteral("chercher")), QStringLiteral("Pas de recherche sur cet écran"));
}

}  // namespace
