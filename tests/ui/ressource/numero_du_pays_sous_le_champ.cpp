// CTest label: noms_et_heures_du_pays
// A number typed in the form of every resource whose number a family or a colleague is called at
// (each resource of the catalogue that has such a field: the families', the pupils' guardian's,
// the teachers', the staff's), in a school of Niger and in a school of Guinea: a number of the
// wrong length for the school's country is said under its field, naming that country, and
// nothing is sent; the country's own number is sent.
#include "ui/ressource/soutien_formulaire.h"

#include "soutien/numero_tape.h"

#include <gtest/gtest.h>

using formulaire::FormulaireRessource;
using namespace soutien_formulaire;

TEST(NumeroDuPaysSousLeChamp, ChaqueChampDeNumeroDansLesEcolesDuNigerEtDeGuinee) {
    MiroirDEcoles m(Json::array({{{"id", "ne"}, {"nom", "CES Dan Kassawa — Niamey"}, {"pays", "Niger"}},
                                 {{"id", "gn"}, {"nom", "Groupe scolaire Kaloum — Conakry"}, {"pays", "Guinée"}}}));
    struct Cas {
        const char* ecole;
        const char* pays;
        const char* tape;
        bool envoye;
    };
    const Cas cas[] = {
        {"ne", "Niger", "96 12 345", false},    {"ne", "Niger", "96 12 34 56 7", false},
        {"ne", "Niger", "622123456", false},    {"ne", "Niger", "96 12 34 56", true},
        {"gn", "Guinée", "622 12 34 5", false}, {"gn", "Guinée", "96 12 34 56", false},
        {"gn", "Guinée", "622 12 34 56", true},
    };
    QStringList vues;
    for (const soutien::FormulaireDuNumero& n : soutien::formulaires_du_numero()) {
        vues << n.ressource.nom;
        SCOPED_TRACE(n.ressource.nom.toStdString());
        ASSERT_EQ(n.ressource.champs.size(), 1);
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(c.pays) + " : " + c.tape);
            FormulaireRessource f(n.ressource, &m.miroir, QString::fromUtf8(c.ecole), Json());
            const soutien::NumeroTape t = soutien::taper_le_numero(f, n.cle, QString::fromUtf8(c.tape));
            ASSERT_TRUE(t.champ);
            EXPECT_EQ(t.envoyes.size(), c.envoye ? 1u : 0u);
            if (c.envoye) {
                EXPECT_FALSE(t.plainte_vue);
                continue;
            }
            EXPECT_TRUE(t.plainte_vue);
            EXPECT_TRUE(t.plainte.contains(QString::fromUtf8(c.tape))) << t.plainte.toStdString();
            EXPECT_TRUE(t.plainte.contains(QString::fromUtf8("ce n'est pas un numéro valable (") +
                                           QString::fromUtf8(c.pays) + QLatin1Char(')')))
                << t.plainte.toStdString();
        }
    }
    for (const char* r : {"parents", "eleves", "enseignants", "personnel"})
        EXPECT_TRUE(vues.contains(QString::fromUtf8(r))) << r;
}
