// CTest label: entrees_sures
// The resource form against mirevo-instance, as a person fills it: a setting the server refuses
// as making no sense (a class marked on 0, a cycle on 0, a formula by blocks weighing nothing)
// has the server's own sentence under its field, and under that field alone, besides the
// sentence under the fields; put right and saved again, the complaint goes with the form. With
// MIREVO_CAPTURE_PLAINTES naming a folder, each refused form is saved there as pictures at
// 1024×600 and 1366×768.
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

const QStringList TIREES = {QStringLiteral("ecoles"),  QStringLiteral("annees-scolaires"),
                            QStringLiteral("classes"), QStringLiteral("niveaux"),
                            QStringLiteral("cycles"),  QStringLiteral("formules-moyenne")};

}  // namespace

TEST(PlaintesAuChamp, LaPhraseDuServeurSousSonChamp) {
    Poste p(TIREES, QSize(1280, 800));
    struct Cas {
        const char* ressource;
        Json saisi;          // what is typed or chosen in the form
        const char* champ;   // the field the server complains of
        const char* phrase;  // its sentence
        Json corrige;        // what makes sense instead
    };
    const Cas cas[] = {
        {"classes", {{"note_sur", "0"}}, "note_sur", "Un nombre plus grand que 0 est attendu.", {{"note_sur", "10"}}},
        {"cycles",
         {{"bareme_defaut", "0"}},
         "bareme_defaut",
         "Un nombre plus grand que 0 est attendu.",
         {{"bareme_defaut", "20"}}},
        {"formules-moyenne",
         {{"mode", "blocs"}, {"poids_controle_continu", "0"}, {"poids_epreuve", "0"}},
         "poids_epreuve",
         "Le contrôle continu et l'épreuve ne peuvent pas peser 0 ensemble.",
         {{"poids_epreuve", "100"}}},
    };
    for (const Cas& c : cas) {
        const QString nom = QString::fromLatin1(c.ressource);
        ressource::EcranRessource* e = p.ecran(nom);
        ASSERT_NE(e, nullptr) << c.ressource;
        ASSERT_FALSE(e->lignes.empty()) << c.ressource;
        const QString id = valeurs::texte_de(e->lignes.front(), "id");
        // The server's own words for that body.
        const auto direct = p.instance.appeler(
            QStringLiteral("PATCH"), QStringLiteral("/ressources/") + nom + QLatin1Char('/') + id + QLatin1Char('/'),
            c.saisi, p.instance.jeton());
        ASSERT_EQ(direct.statut, 400) << c.ressource << " " << direct.corps.toStdString();
        ASSERT_EQ(direct.json["champs"][c.champ], Json::array({c.phrase})) << direct.corps.toStdString();

        formulaire::FormulaireRessource* f = modifier(*e, id);
        ASSERT_NE(f, nullptr) << c.ressource;
        ASSERT_TRUE(enregistrer(*e, c.saisi)) << c.ressource;
        ASSERT_EQ(e->formulaire_ouvert(), f) << c.ressource;
        QLabel* plainte = f->plaintes.value(QString::fromLatin1(c.champ));
        ASSERT_NE(plainte, nullptr);
        EXPECT_TRUE(plainte->isVisible()) << c.ressource;
        EXPECT_EQ(plainte->text(), QString::fromUtf8(c.phrase)) << c.ressource;
        // Under the field it names: the field's own block holds it.
        EXPECT_EQ(plainte->parentWidget(), f->widget(QString::fromLatin1(c.champ))->parentWidget());
        for (auto it = f->plaintes.cbegin(); it != f->plaintes.cend(); ++it)
            if (!direct.json["champs"].contains(it.key().toStdString())) {
                EXPECT_FALSE(it.value()->isVisible()) << c.ressource << " " << it.key().toStdString();
            }
        if (const QString dossier = qEnvironmentVariable("MIREVO_CAPTURE_PLAINTES"); !dossier.isEmpty())
            for (const QSize taille : {QSize(1024, 600), QSize(1366, 768)}) {
                f->window()->resize(taille);
                QApplication::processEvents();
                f->window()->grab().save(dossier + QStringLiteral("/%1-%2.png").arg(nom).arg(taille.width()));
            }
        // The sentence under the fields still says it all.
        EXPECT_TRUE(f->bandeau->texte().contains(QString::fromUtf8(c.phrase))) << f->bandeau->texte().toStdString();

        // Put right: taken, the form gone.
        ASSERT_TRUE(enregistrer(*e, c.corrige)) << c.ressource;
        EXPECT_EQ(e->formulaire_ouvert(), nullptr) << c.ressource << " " << e->bandeau->texte().toStdString();
    }
}
