// CTest label: noms_des_registres
// A number typed in the form of every resource whose number a family or a colleague is called at
// (the families', the pupils' guardian's, the teachers', the staff's), in a school of Benin and in
// a school of Côte d'Ivoire: a number of the eight digits of before the country's change is said
// under its field with the way the country writes it today (for Benin, the number itself with
// « 01 » before it), and nothing is sent; the ten digits of today are sent.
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

namespace {

QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

}  // namespace

TEST(NumeroDAujourdhuiSousLeChamp, ChaqueChampDeNumeroAuBeninEtEnCoteDIvoire) {
    MiroirDEcoles m(
        Json::array({{{"id", "bj"}, {"nom", "CEG Les Cocotiers — Parakou"}, {"pays", "Bénin"}},
                     {{"id", "ci"}, {"nom", "Groupe scolaire Les Flamboyants — Abidjan"}, {"pays", "Côte d'Ivoire"}}}));
    struct Cas {
        const char* ecole;
        const char* pays;
        const char* tape;
        bool envoye;
    };
    const Cas cas[] = {
        {"bj", "Bénin", "97 12 34 99", false},
        {"bj", "Bénin", "+229 61 22 33 44", false},
        {"bj", "Bénin", "21 34 99 00", false},
        {"bj", "Bénin", "01 97 12 34 99", true},
        {"bj", "Bénin", "+229 01 61 22 33 44", true},
        {"ci", "Côte d'Ivoire", "08 09 10 11", false},
        {"ci", "Côte d'Ivoire", "+225 48 09 10 11", false},
        {"ci", "Côte d'Ivoire", "07 08 09 10 11", true},
    };
    QStringList vues;
    for (const ressources::Ressource& catalogue : ressources::CATALOGUE()) {
        const QString cle = tableur::champ_du_telephone(catalogue.nom);
        if (cle.isEmpty()) continue;
        vues << catalogue.nom;
        SCOPED_TRACE(catalogue.nom.toStdString());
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
            const QString texte = plainte->text();
            EXPECT_TRUE(texte.contains(QString::fromUtf8(c.tape))) << texte.toStdString();
            EXPECT_TRUE(texte.contains(QString::fromUtf8("ont dix chiffres"))) << texte.toStdString();
            // Benin's number today: « 01 » and its eight digits, by pairs.
            QString huit = chiffres_de(QString::fromUtf8(c.tape)).right(8);
            QString attendu = QStringLiteral("01");
            for (qsizetype i = 0; i < huit.size(); i += 2) attendu += QLatin1Char(' ') + huit.mid(i, 2);
            if (QLatin1String(c.ecole) == QLatin1String("bj"))
                EXPECT_TRUE(texte.contains(QString::fromUtf8("« ") + attendu + QString::fromUtf8(" »")))
                    << texte.toStdString();
        }
    }
    for (const char* r : {"parents", "eleves", "enseignants", "personnel"})
        EXPECT_TRUE(vues.contains(QString::fromUtf8(r))) << r;
}
