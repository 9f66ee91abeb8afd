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
    numero_dans_chaque_formulaire(m,
                                  {
                                      {"ne", "Niger", "96 12 345", false},
                                      {"ne", "Niger", "96 12 34 56 7", false},
                                      {"ne", "Niger", "622123456", false},
                                      {"ne", "Niger", "96 12 34 56", true},
                                      {"gn", "Guinée", "622 12 34 5", false},
                                      {"gn", "Guinée", "96 12 34 56", false},
                                      {"gn", "Guinée", "622 12 34 56", true},
                                  },
                                  [](const CasDeNumero& c, const QString& texte) {
                                      EXPECT_TRUE(texte.contains(QString::fromUtf8(c.tape))) << texte.toStdString();
                                      EXPECT_TRUE(texte.contains(QString::fromUtf8("ce n'est pas un numéro valable (") +
                                                                 QString::fromUtf8(c.pays) + QLatin1Char(')')))
                                          << texte.toStdString();
                                  });
}
