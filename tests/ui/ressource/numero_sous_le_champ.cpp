// CTest label: noms_comme_on_les_ecrit
// A family's number typed in its form: one that the telephone library finds valid neither for
// the school's country (a school of Senegal) nor by its own code is said under its field and
// nothing is sent; corrected, or another country's number written with its code, the form sends.
#include "ui/ressource/soutien_formulaire.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using formulaire::FormulaireRessource;
using ressources::Champ;
using namespace soutien_formulaire;

TEST(NumeroSousLeChamp, UnNumeroQuiNEnEstPasUnEstDitSousSonChamp) {
    MiroirDEcoles m(Json::array({{{"id", "dk"}, {"nom", "Lycée de la Médina — Dakar"}, {"pays", "Sénégal"}}}));
    ressources::Ressource r = ressource_de({Champ{.cle = "telephone", .libelle = "Téléphone"}});
    r.nom = QStringLiteral("parents");
    FormulaireRessource f(r, &m.miroir, QStringLiteral("dk"), Json());
    std::vector<Json> envoyes;
    QObject::connect(&f, &FormulaireRessource::enregistre, [&](const Json& c) { envoyes.push_back(c); });
    auto* champ = static_cast<QLineEdit*>(f.widget(QStringLiteral("telephone")));
    ASSERT_NE(champ, nullptr);
    struct Cas {
        const char* tape;
        bool envoye;
    };
    for (const Cas& c : {Cas{"77 12 34", false}, Cas{"77 123 45 67 89", false}, Cas{"7712345", false},
                         Cas{"77 123 45 67", true}, Cas{"223 76 40 12 18", true}}) {
        SCOPED_TRACE(c.tape);
        const std::size_t avant = envoyes.size();
        // Typed over what the field held, then « Enregistrer » clicked.
        montrer(champ);
        QTest::mouseClick(champ, Qt::LeftButton);
        QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(champ, QString::fromUtf8(c.tape));
        QTest::mouseClick(f.bouton_enregistrer, Qt::LeftButton);
        EXPECT_EQ(envoyes.size(), avant + (c.envoye ? 1 : 0));
        QLabel* plainte = f.plaintes.value(QStringLiteral("telephone"));
        if (c.envoye) {
            EXPECT_EQ(envoyes.back()["telephone"], c.tape);
            EXPECT_TRUE(!plainte || !plainte->isVisible());
            // The screen took the write: the form is ready again.
            f.refuser(QString());
        } else {
            ASSERT_NE(plainte, nullptr);
            EXPECT_TRUE(plainte->isVisible());
            EXPECT_TRUE(plainte->text().contains(QString::fromUtf8(c.tape))) << plainte->text().toStdString();
            EXPECT_TRUE(plainte->text().contains(QStringLiteral("Sénégal"))) << plainte->text().toStdString();
            EXPECT_TRUE(f.bouton_enregistrer->isEnabled());
        }
    }
}
