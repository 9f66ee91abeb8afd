// CTest label: noms_des_registres
// A number typed in the form of every resource whose number a family or a colleague is called at
// (the families', the pupils' guardian's, the teachers', the staff's), in a school of Benin and in
// a school of Côte d'Ivoire: a number of the eight digits of before the country's change is said
// under its field with the way the country writes it today (for Benin, the number itself with
// « 01 » before it), and nothing is sent; the ten digits of today are sent.
#include "ui/ressource/soutien_formulaire.h"

#include "catalogue/ressources.h"
#include "regles/tableur/tableur_telephones.h"
#include "soutien/chiffres.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using formulaire::FormulaireRessource;
using namespace soutien_formulaire;

using soutien::chiffres_de;

TEST(NumeroDAujourdhuiSousLeChamp, ChaqueChampDeNumeroAuBeninEtEnCoteDIvoire) {
    MiroirDEcoles m(
        Json::array({{{"id", "bj"}, {"nom", "CEG Les Cocotiers — Parakou"}, {"pays", "Bénin"}},
                     {{"id", "ci"}, {"nom", "Groupe scolaire Les Flamboyants — Abidjan"}, {"pays", "Côte d'Ivoire"}}}));
    numero_dans_chaque_formulaire(
        m,
        {
            {"bj", "Bénin", "97 12 34 99", false},
            {"bj", "Bénin", "+229 61 22 33 44", false},
            {"bj", "Bénin", "21 34 99 00", false},
            {"bj", "Bénin", "01 97 12 34 99", true},
            {"bj", "Bénin", "+229 01 61 22 33 44", true},
            {"ci", "Côte d'Ivoire", "08 09 10 11", false},
            {"ci", "Côte d'Ivoire", "+225 48 09 10 11", false},
            {"ci", "Côte d'Ivoire", "07 08 09 10 11", true},
        },
        [](const CasDeNumero& c, const QString& texte) {
            EXPECT_TRUE(texte.contains(QString::fromUtf8(c.tape))) << texte.toStdString();
            EXPECT_TRUE(texte.contains(QString::fromUtf8("ont dix chiffres"))) << texte.toStdString();
            // Benin's number today: « 01 » and its eight digits, by pairs.
            QString huit = chiffres_de(QString::fromUtf8(c.tape)).right(8);
            QString attendu = QStringLiteral("01");
            for (qsizetype i = 0; i < huit.size(); i += 2) attendu += QLatin1Char(' ') + huit.mid(i, 2);
            if (QLatin1String(c.ecole) == QLatin1String("bj"))
                EXPECT_TRUE(texte.contains(QString::fromUtf8("« ") + attendu + QString::fromUtf8(" »")))
                    << texte.toStdString();
        });
}
