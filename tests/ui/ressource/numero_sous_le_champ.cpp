// CTest label: noms_comme_on_les_ecrit
// A family's number typed in its form: one that the telephone library finds valid neither for
// the school's country (a school of Senegal) nor by its own code is said under its field and
// nothing is sent; corrected, or another country's number written with its code, the form sends.
#include "ui/ressource/soutien_formulaire.h"

#include "soutien/numero_tape.h"

#include <gtest/gtest.h>

#include <QPushButton>

using formulaire::FormulaireRessource;
using ressources::Champ;
using namespace soutien_formulaire;

TEST(NumeroSousLeChamp, UnNumeroQuiNEnEstPasUnEstDitSousSonChamp) {
    MiroirDEcoles m(Json::array({{{"id", "dk"}, {"nom", "Lycée de la Médina — Dakar"}, {"pays", "Sénégal"}}}));
    ressources::Ressource r = ressource_de({Champ{.cle = "telephone", .libelle = "Téléphone"}});
    r.nom = QStringLiteral("parents");
    FormulaireRessource f(r, &m.miroir, QStringLiteral("dk"), Json());
    struct Cas {
        const char* tape;
        bool envoye;
    };
    for (const Cas& c : {Cas{"77 12 34", false}, Cas{"77 123 45 67 89", false}, Cas{"7712345", false},
                         Cas{"77 123 45 67", true}, Cas{"223 76 40 12 18", true}}) {
        SCOPED_TRACE(c.tape);
        // Typed over what the field held, then « Enregistrer » clicked.
        const soutien::NumeroTape t =
            soutien::taper_le_numero(f, QStringLiteral("telephone"), QString::fromUtf8(c.tape));
        ASSERT_TRUE(t.champ);
        EXPECT_EQ(t.envoyes.size(), c.envoye ? 1u : 0u);
        if (c.envoye) {
            ASSERT_EQ(t.envoyes.size(), 1u);
            EXPECT_EQ(t.envoyes.back()["telephone"], c.tape);
            EXPECT_FALSE(t.plainte_vue);
            // The screen took the write: the form is ready again.
            f.refuser(QString());
        } else {
            EXPECT_TRUE(t.plainte_vue);
            EXPECT_TRUE(t.plainte.contains(QString::fromUtf8(c.tape))) << t.plainte.toStdString();
            EXPECT_TRUE(t.plainte.contains(QStringLiteral("Sénégal"))) << t.plainte.toStdString();
            EXPECT_TRUE(f.bouton_enregistrer->isEnabled());
        }
    }
}
