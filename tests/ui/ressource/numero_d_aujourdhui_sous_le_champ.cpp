// CTest label: noms_des_registres
// A number typed in the form of every resource whose number a family or a colleague is called at
// (the families', the pupils' guardian's, the teachers', the staff's), in a school of Benin and in
// a school of Côte d'Ivoire: a number of the eight digits of before the country's change is said
// under its field with the way the country writes it today (for Benin, the number itself with
// « 01 » before it), and nothing is sent; the ten digits of today are sent.
#include "ui/ressource/soutien_formulaire.h"

#include "soutien/numero_tape.h"

#include <gtest/gtest.h>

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
            const QString& texte = t.plainte;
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
