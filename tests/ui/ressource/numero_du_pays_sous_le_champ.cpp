// CTest label: noms_et_heures_du_pays
// A number typed in the form of every resource whose number a family or a colleague is called at
// (each resource of the catalogue that has such a field: the families', the pupils' guardian's,
// the teachers', the staff's), in a school of Niger and in a school of Guinea: a number of the
// wrong length for the school's country is said under its field, naming that country, and
// nothing is sent; the country's own number is sent.
#include "ui/ressource/soutien_formulaire.h"

#include "catalogue/ressources.h"
#include "regles/tableur/tableur_telephones.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
    for (const ressources::Ressource& catalogue : ressources::CATALOGUE()) {
        const QString cle = tableur::champ_du_telephone(catalogue.nom);
        if (cle.isEmpty()) continue;
        vues << catalogue.nom;
        SCOPED_TRACE(catalogue.nom.toStdString());
        // The resource's number field alone in the form.
        ressources::Ressource r = ressource_de({});
        r.nom = catalogue.nom;
        for (const ressources::Champ& c : catalogue.champs)
            if (c.cle == cle) r.champs << c;
        ASSERT_EQ(r.champs.size(), 1);
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(c.pays) + " : " + c.tape);
            FormulaireRessource f(r, &m.miroir, QString::fromUtf8(c.ecole), Json());
            std::vector<Json> envoyes;
            QObject::connect(&f, &FormulaireRessource::enregistre,
                             [&](const Json& corps) { envoyes.push_back(corps); });
            auto* champ = static_cast<QLineEdit*>(f.widget(cle));
            ASSERT_NE(champ, nullptr);
            montrer(champ);
            QTest::mouseClick(champ, Qt::LeftButton);
            QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(champ, QString::fromUtf8(c.tape));
            QTest::mouseClick(f.bouton_enregistrer, Qt::LeftButton);
            EXPECT_EQ(envoyes.size(), c.envoye ? 1u : 0u);
            QLabel* plainte = f.plaintes.value(cle);
            if (c.envoye) {
                EXPECT_TRUE(!plainte || !plainte->isVisible());
                continue;
            }
            ASSERT_NE(plainte, nullptr);
            EXPECT_TRUE(plainte->isVisible());
            EXPECT_TRUE(plainte->text().contains(QString::fromUtf8(c.tape))) << plainte->text().toStdString();
            EXPECT_TRUE(plainte->text().contains(QString::fromUtf8("ce n'est pas un numéro valable (") +
                                                 QString::fromUtf8(c.pays) + QLatin1Char(')')))
                << plainte->text().toStdString();
        }
    }
    for (const char* r : {"parents", "eleves", "enseignants", "personnel"})
        EXPECT_TRUE(vues.contains(QString::fromUtf8(r))) << r;
}
