// CTest label: ce_qui_est_arrete
// The report cards' overview says its pass mark on the scale of the classes it counts: on the
// school set up unlike the demo's (a cycle on 40), a class marked on 10 whose cards are stopped,
// then the cards screen searched as a person types: « Taux de réussite » says « ≥ 5 » for that
// class's cards, half the scale of one class on 40 for another's, and « la moitié du barème » over
// cards of several scales; each bar is the share of the cards shown that reach half their class's
// scale. What is expected is computed here from the API's rows.
#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/ecole_septembre.h"
#include "soutien/fabrique_ecole.h"
#include "soutien/instance_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "synchro/synchro.h"
#include "ui/kit/graphiques.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
Json j(const QString& s) { return json::utf8(s); }

// The title of the overview's pass-rate card, empty when none is shown.
QString titre_de_la_reussite(ressource::EcranRessource& e) {
    for (widgets::Carte* c : e.findChildren<widgets::Carte*>(QStringLiteral("CarteGraphique")))
        if (c->isVisibleTo(&e) && c->etiquette_titre &&
            c->etiquette_titre->text().startsWith(QStringLiteral("Taux de réussite")))
            return c->etiquette_titre->text();
    return {};
}

// What the card's title must say of the cards a table shows: half their classes' one scale, or
// the words of several scales.
QString titre_attendu(const std::vector<Json>& cartes, const std::map<QString, double>& baremes) {
    std::set<double> lus;
    for (const Json& b : cartes) {
        const auto it = baremes.find(t(b, "classe"));
        lus.insert(it == baremes.end() ? 20.0 : it->second);
    }
    if (lus.size() > 1) return QStringLiteral("Taux de réussite (≥ la moitié du barème)");
    return QStringLiteral("Taux de réussite (≥ ") +
           QString::number(*lus.begin() / 2, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(')');
}

TEST(ReussiteAuBareme, le_taux_de_reussite_dit_son_seuil_au_bareme_des_classes) {
    soutien::InstanceDemo instance;
    const soutien::EcoleSeptembre& e = soutien::creer_ecole_septembre(instance);
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());

    // A class of the first level marked on 10, three pupils, a mark each, its cards stopped; the
    // first level's class A (on the cycle's 40) stopped too.
    const soutien::FabriqueEcole f(instance, QStringLiteral("L'essai du taux de réussite"));
    const QString sur_10 = f.creer(QStringLiteral("classes"), Json{{"nom", "Fromager D10"},
                                                                   {"niveau", j(e.niveau_1)},
                                                                   {"capacite", 30},
                                                                   {"note_sur", "10.00"},
                                                                   {"annee_scolaire", j(e.annee)},
                                                                   {"ecole", j(e.ecole)}});
    f.enseignant(e.ecole, e.annee, "Fanta", "Traoré", {sur_10}, {e.mathematiques});
    std::map<QString, std::vector<QString>> eleves;
    for (const auto& [prenom, nom] : {std::pair{"Awa", "Sidibé"}, {"Moussa", "Cissé"}, {"Kadiatou", "Keita"}})
        f.eleve(e.ecole, e.annee, sur_10, prenom, nom, "F", "2014-05-02", eleves);
    const std::vector<QString>& p = eleves.at(sur_10);
    f.evaluation(sur_10, e.mathematiques, e.semestres[0], "Devoir D10", "devoir", "2026-10-12", "10", "1",
                 {{p[0], QStringLiteral("4.5")}, {p[1], QStringLiteral("5")}, {p[2], QStringLiteral("8")}});
    for (const QString& classe : {sur_10, e.classe_1a})
        client.post(QStringLiteral("/ressources/bulletins/arreter/"),
                    Json{{"classe", j(classe)}, {"periode", j(e.semestres[0])}});
    std::map<QString, double> baremes;  // class -> its scale, from its row
    for (const Json& c : client.pages(QStringLiteral("/ressources/classes/"))) {
        const auto s = valeurs::reel(valeurs::champ(c, "note_sur"));
        baremes[t(c, "id")] = s && *s > 0 ? *s : 20.0;
    }
    std::map<QString, Json> cartes;  // id -> the API's card row
    for (const Json& b : client.pages(QStringLiteral("/ressources/bulletins/"))) cartes[t(b, "id")] = b;

    // The cards screen on the direction's copy.
    essai_ressource::Banc banc;
    const QStringList ressources =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false)).ressources;
    const synchro::Rapport rapport = synchro::tirer(client, *banc.miroir, ressources);
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join('\n').toStdString();
    const std::vector<Json> annees_ = banc.miroir->lister("annees-scolaires");
    // The school viewed and its year.
    client.ecole = e.ecole;
    for (const annees::AnneeRegardee& a : annees::regardables(annees_, e.ecole))
        if (a.libelle == QLatin1String(soutien::EcoleSeptembre::ANNEE)) client.annee = a;
    ASSERT_TRUE(client.annee.has_value());
    auto ecran = banc.ecran(QStringLiteral("bulletins"), &client);
    ASSERT_TRUE(ecran);
    ecran->show();
    QApplication::setActiveWindow(ecran.get());
    ecran->charger();
    ASSERT_TRUE(ecran->bouton_graphique);
    if (!ecran->bouton_graphique->isChecked()) QTest::mouseClick(ecran->bouton_graphique, Qt::LeftButton);

    // The rows the table shows, as the API gives them.
    const auto montrees = [&] {
        std::vector<Json> l;
        for (const Json& b : ecran->lignes)
            if (const auto it = cartes.find(t(b, "id")); it != cartes.end()) l.push_back(it->second);
        return l;
    };
    // Typed in the search field as a person types, then the charts drawn for the rows found.
    const auto chercher = [&](const QString& mots) {
        ecran->recherche->setFocus();
        QTest::keyClick(ecran->recherche, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ecran->recherche, Qt::Key_Backspace);
        if (!mots.isEmpty()) QTest::keyClicks(ecran->recherche, mots);
    };
    const auto lire = [&](const QString& mots, std::size_t combien) {
        SCOPED_TRACE(mots.toStdString());
        chercher(mots);
        ASSERT_TRUE(soutien::attendre(
            [&] {
                const std::vector<Json> l = montrees();
                return (combien == 0 || l.size() == combien) && !l.empty() &&
                       titre_de_la_reussite(*ecran) == titre_attendu(l, baremes);
            },
            20000))
            << titre_de_la_reussite(*ecran).toStdString();
    };
    // The class on 10: « ≥ 5 ».
    lire(QStringLiteral("Fromager"), p.size());
    EXPECT_EQ(titre_de_la_reussite(*ecran), QStringLiteral("Taux de réussite (≥ 5)"));
    // The class on 40: half its scale.
    lire(QStringLiteral("Baobab"), 0);
    // Every card shown: several scales.
    lire(QString(), 0);
}

}  // namespace
