// CTest label: annee_en_mouvement
// A class created since sign-in, in the open year of one of the account's schools, with pupils
// enrolled in it: « Tout mon périmètre » counts them at once after the next synchronisation (F9)
// — the home's « Élèves » and « Classes », the pupils' list and the palette — as the API's rows
// say.
#include "soutien/banc_des_parcours.h"
#include "soutien/gestes_cadre.h"
#include "soutien/jour_des_essais.h"
#include "soutien/sejour_attendu.h"
#include "ui/cadre/palette.h"
#include "ui/ressource/ressource.h"

#include "ui/cadre/chargement.h"
#include "ui/kit/widgets.h"

#include <QDate>

#include <map>

#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <set>

using namespace parcours;

namespace {

// The whole number a card writes.
std::optional<long long> chiffre_de_carte(QWidget& fenetre, const QString& libelle) {
    for (widgets::CarteChiffre* c : fenetre.findChildren<widgets::CarteChiffre*>())
        if (c->isVisible() && c->etiquette->text().compare(libelle, Qt::CaseInsensitive) == 0) {
            QString n;
            for (const QChar ch : c->valeur->text())
                if (ch.isDigit()) n += ch;
            return n.toLongLong();
        }
    return std::nullopt;
}

// The pupils and classes of the open years, by the API's rows: validated enrolments holding their
// pupil in the school today (or on the year's last day when it ended before), classes.
std::pair<long long, long long> du_serveur() {
    std::map<QString, QDate> ouvertes;
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true) {
            const QDate fin = soutien::jour_de_la_ligne(a, "date_fin");
            ouvertes[texte_de(a, "id")] = fin.isValid() && fin < aujourdhui ? fin : aujourdhui;
        }
    std::set<QString> eleves;
    for (const Json& i : lignes_du_serveur(QStringLiteral("inscriptions")))
        if (ouvertes.count(texte_de(i, "annee_scolaire")) && texte_de(i, "statut") == QLatin1String("validee") &&
            soutien::dans_l_ecole_le(i, ouvertes.at(texte_de(i, "annee_scolaire"))))
            eleves.insert(texte_de(i, "eleve"));
    long long classes = 0;
    for (const Json& c : lignes_du_serveur(QStringLiteral("classes")))
        classes += ouvertes.count(texte_de(c, "annee_scolaire")) ? 1 : 0;
    return {static_cast<long long>(eleves.size()), classes};
}

}  // namespace

TEST(AnneeEnMouvementPerimetre, UneClasseCreeeDepuisLaConnexionEstDuPerimetre) {
    Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_TRUE(p.demo.client->ecole.isEmpty()) << "the whole perimeter is viewed";
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Accueil")));
    ASSERT_TRUE(attendre([&] { return chiffre_de_carte(e, QStringLiteral("Élèves")).has_value(); }, 60000));

    // Elsewhere, a class of a school's open year and three pupils enrolled with it.
    soutien::InstanceDemo& instance = essai_commandes::instance();
    Json annee;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true) annee = a;
    ASSERT_TRUE(annee.is_object());
    QString niveau;
    for (const Json& c : lignes_du_serveur(QStringLiteral("classes")))
        if (texte_de(c, "annee_scolaire") == texte_de(annee, "id")) niveau = texte_de(c, "niveau");
    const auto ecrire = [&](const QString& ressource, const Json& corps) {
        const auto r = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/") + ressource + "/", corps,
                                        instance.jeton());
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        return texte_de(r.json, "id");
    };
    const QString classe = ecrire(QStringLiteral("classes"), Json{{"nom", "Classe Tamarinier"},
                                                                  {"niveau", json::utf8(niveau)},
                                                                  {"capacite", 30},
                                                                  {"annee_scolaire", annee["id"]},
                                                                  {"ecole", annee["ecole"]}});
    for (const char* prenom : {"Zoumana", "Tenin", "Bourama"})
        ecrire(QStringLiteral("eleves"), Json{{"prenom", prenom},
                                              {"nom", "Tamarinier"},
                                              {"sexe", "M"},
                                              {"date_naissance", "2015-02-02"},
                                              {"classe", json::utf8(classe)},
                                              {"annee_scolaire", annee["id"]},
                                              {"ecole", annee["ecole"]}});
    const auto [eleves, classes] = du_serveur();

    // F9: the home counts them.
    soutien::presser(e, Qt::Key_F9);
    ASSERT_TRUE(attendre([&] { return !chargement::en_cours(e.fil_synchro); }, 60000));
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Accueil")));
    std::optional<long long> lus_eleves, lues_classes;
    attendre(
        [&] {
            lus_eleves = chiffre_de_carte(e, QStringLiteral("Élèves"));
            lues_classes = chiffre_de_carte(e, QStringLiteral("Classes"));
            return lus_eleves == eleves && lues_classes == classes;
        },
        60000);
    EXPECT_EQ(lus_eleves, eleves);
    EXPECT_EQ(lues_classes, classes);

    // The pupils' list finds them by their name.
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:eleves")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(liste, nullptr);
    cliquer(liste->recherche);
    QTest::keyClicks(liste->recherche, QStringLiteral("Tamarinier"));
    EXPECT_TRUE(attendre([&] { return liste->lignes.size() == 3u; }, 30000)) << liste->lignes.size();
    for (const Json& l : liste->lignes) EXPECT_EQ(texte_de(l, "classe"), classe);

    // The palette finds the class.
    cliquer(e.bouton_flottant);
    ASSERT_TRUE(attendre([&] { return e.palette && e.palette->isVisible(); }, 5000));
    QApplication::setActiveWindow(e.palette);
    QTest::keyClicks(e.palette->champ, QStringLiteral("Tamarinier"));
    EXPECT_TRUE(attendre(
        [&] {
            for (int i = 0; i < e.palette->liste->count(); ++i)
                if (e.palette->liste->item(i)->text().contains(QStringLiteral("Classe Tamarinier"))) return true;
            return false;
        },
        20000))
        << e.palette->textes().join('\n').toStdString();
    QTest::keyClick(e.palette->champ, Qt::Key_Escape);
}
