// CTest label: argent_un_seul_compte
// The resource forms against mirevo-instance, as the office fills them: a setting of money or of
// the school that makes no sense (a discount above the schooling, a sigle another school has) is
// refused by the server, and the form shows the server's own sentence under
// that field; put right and saved again, the form goes.
#include "poste_des_plaintes.h"

#include "socle/valeurs.h"
#include "soutien/gestes_formulaire.h"
#include "ui/ressource/formulaire.h"

#include <QApplication>
#include <QLabel>
#include <QSize>
#include <gtest/gtest.h>

using essai_enregistrement::enregistrer;
using essai_enregistrement::modifier;
using essai_plaintes::Poste;

namespace {

const QStringList TIREES = {QStringLiteral("ecoles"),       QStringLiteral("annees-scolaires"),
                            QStringLiteral("classes"),      QStringLiteral("niveaux"),
                            QStringLiteral("cycles"),       QStringLiteral("formules-moyenne"),
                            QStringLiteral("inscriptions"), QStringLiteral("eleves")};

long long entier(const Json& l, const char* cle) {
    const Json& v = valeurs::champ(l, cle);
    if (v.is_string()) return static_cast<long long>(valeurs::reel_ou(v, 0.0));
    return valeurs::entier_ou(v, 0);
}

}  // namespace

TEST(PlaintesDeLArgent, LaPhraseDuServeurSousSonChamp) {
    Poste p(TIREES, QSize(1366, 768));
    const QString jeton = p.instance.jeton();
    // The rows the cases change, as their lists show them.
    const auto lignes_de = [&](const QString& nom) {
        ressource::EcranRessource* e = p.ecran(nom);
        return e ? e->lignes : std::vector<Json>();
    };
    const std::vector<Json> ecoles = lignes_de(QStringLiteral("ecoles"));
    ASSERT_GE(ecoles.size(), 2u);
    Json inscription;
    for (const Json& i : lignes_de(QStringLiteral("inscriptions")))
        if (valeurs::texte_de(i, "statut") == QLatin1String("validee") && entier(i, "montant_scolarite") > 0) {
            inscription = i;
            break;
        }
    ASSERT_TRUE(inscription.is_object());
    const long long scolarite = entier(inscription, "montant_scolarite");

    struct Cas {
        const char* nom;
        QString ressource, id;
        Json saisi;         // what is typed or chosen in the form
        const char* champ;  // the field the server complains of
        Json corrige;
    };
    const std::vector<Cas> cas = {
        {"une remise au-delà de la scolarité",
         "inscriptions",
         valeurs::texte_de(inscription, "id"),
         {{"remise", std::to_string(scolarite + 1)}},
         "remise",
         {{"remise", std::to_string(scolarite)}}},
        {"le sigle d'une autre école",
         "ecoles",
         valeurs::texte_de(ecoles[1], "id"),
         {{"sigle", valeurs::champ(ecoles[0], "sigle")}},
         "sigle",
         {{"sigle", valeurs::champ(ecoles[1], "sigle")}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ressource::EcranRessource* e = p.ecran(c.ressource);
        ASSERT_NE(e, nullptr);
        // The server's own words for that body.
        const auto direct = p.instance.appeler(
            QStringLiteral("PATCH"),
            QStringLiteral("/ressources/") + c.ressource + QLatin1Char('/') + c.id + QLatin1Char('/'), c.saisi, jeton);
        ASSERT_EQ(direct.statut, 400) << direct.corps.toStdString();
        const Json& phrases = direct.json["champs"][c.champ];
        ASSERT_TRUE(phrases.is_array() && !phrases.empty()) << direct.corps.toStdString();
        const QString phrase = QString::fromStdString(phrases.front().get<std::string>());

        formulaire::FormulaireRessource* f = modifier(*e, c.id);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(enregistrer(*e, c.saisi));
        ASSERT_EQ(e->formulaire_ouvert(), f) << e->bandeau->texte().toStdString();
        QLabel* plainte = f->plaintes.value(QString::fromLatin1(c.champ));
        ASSERT_NE(plainte, nullptr) << f->bandeau->texte().toStdString();
        EXPECT_TRUE(plainte->isVisible());
        EXPECT_EQ(plainte->text(), phrase);
        EXPECT_EQ(plainte->parentWidget(), f->widget(QString::fromLatin1(c.champ))->parentWidget());

        // Put right: taken, the form gone.
        ASSERT_TRUE(enregistrer(*e, c.corrige));
        EXPECT_EQ(e->formulaire_ouvert(), nullptr) << e->bandeau->texte().toStdString();
    }
}
