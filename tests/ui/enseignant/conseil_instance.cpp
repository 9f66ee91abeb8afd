// CTest label: conseil
// The council against the demo instance, opened from the account's workspace: three lines kept offline as three edits,
// a correction that stays one edit, nothing to save twice, and online one line of three refused because it changed on
// the server meanwhile, the two others written with their retained words.
#include "ui/enseignant/conseil.h"

#include "api/client.h"
#include "gestes_conseil.h"
#include "socle/valeurs.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "soutien/temps_de_l_espace.h"
#include "stockage/attente.h"

#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using conseil::PageConseil;

TEST(ConseilInstance, hors_ligne_puis_un_refus_sur_trois) {
    // The workspace starts no synchronisation of its own: one coming back with the instance would
    // bring the card changed elsewhere into the mirror before the save, and nothing would be refused.
    const soutien::TempsDeLEspace temps;
    soutien::InstanceDemo instance;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    essai_ressource::Banc banc;
    banc.poser(QStringLiteral("periodes"), client.pages(QStringLiteral("/ressources/periodes/")));
    banc.poser(QStringLiteral("bulletins"), client.pages(QStringLiteral("/ressources/bulletins/")));
    attente::FileDattente file(banc.dossier.chemin(), essai_ressource::COMPTE);
    // The report cards opened in the account's workspace, whose saves go through the queue.
    soutien::EspaceOuvert espace(&client, nullptr, banc.miroir.get(), banc.dossier.chemin(), QSize(1366, 768), nullptr,
                                 &file);
    ressource::EcranRessource* ecran = soutien::ouvrir_la_liste(*espace.e, QStringLiteral("bulletins"));
    ASSERT_NE(ecran, nullptr);

    // A class and a term that is not locked, with at least three pupils.
    QString classe, periode;
    for (const Json& b : banc.miroir->lister(QStringLiteral("bulletins"))) {
        const auto p = banc.miroir->lire(QStringLiteral("periodes"), valeurs::texte_de(b, "periode"));
        if (p && valeurs::champ(*p, "verrouillee") != true) {
            classe = valeurs::texte_de(b, "classe");
            periode = valeurs::texte_de(b, "periode");
            break;
        }
    }
    ASSERT_FALSE(classe.isEmpty()) << "the demo instance seeds report cards of an open term";
    auto page = std::make_unique<PageConseil>(ecran, classe, periode);
    essai_conseil::montrer(*page);
    ASSERT_GE(page->bulletins.size(), 3u);

    // Offline: three edits, one per line, and the sentence in the warning tone.
    instance.arreter();
    for (int i = 0; i < 3; ++i) essai_conseil::decider(*page, i, QStringLiteral("Redouble"));
    essai_conseil::enregistrer(*page);
    ASSERT_EQ(file.nombre(), 3);
    for (const auto& op : file.file()) EXPECT_TRUE(op.identifiant.startsWith(QStringLiteral("modif:")));
    EXPECT_EQ(page->bandeau->texte(), QStringLiteral("3 bulletins gardés sur ce poste, envoyés au retour du réseau."));
    EXPECT_EQ(page->bandeau->ton, QStringLiteral("alerte"));
    essai_conseil::decider(*page, 1, QStringLiteral("Admis par rachat"));
    essai_conseil::enregistrer(*page);
    EXPECT_EQ(file.nombre(), 3);
    essai_conseil::enregistrer(*page);
    EXPECT_EQ(page->bandeau->texte(), QStringLiteral("Rien de modifié."));
    file.vider();

    // Online again: one card changed on the server meanwhile is refused, the two others are
    // written and come back with what the instance retains.
    instance.redemarrer();
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    banc.poser(QStringLiteral("bulletins"), client.pages(QStringLiteral("/ressources/bulletins/")));
    page = std::make_unique<PageConseil>(ecran, classe, periode);
    essai_conseil::montrer(*page);
    const Json change = page->bulletins.at(2);
    client.envoyer(QStringLiteral("PATCH"),
                   QStringLiteral("/ressources/bulletins/") + valeurs::texte_de(change, "id") + QStringLiteral("/"),
                   Json{{"appreciation_conseil", "Vu ailleurs"}});
    for (int i = 0; i < 3; ++i) essai_conseil::decider(*page, i, QStringLiteral("Exclu"));
    essai_conseil::enregistrer(*page);
    const QString nom = valeurs::texte_de(change, "eleve_nom");
    EXPECT_EQ(page->bandeau->texte(), QStringLiteral("2 bulletins enregistrés · 1 refusé par l'établissement : ") +
                                          nom +
                                          QStringLiteral(" : quelqu'un l'a modifiée entre-temps ; voici sa version."));
    EXPECT_EQ(file.nombre(), 0);
    const Json ecrit = client.get(QStringLiteral("/ressources/bulletins/") +
                                  valeurs::texte_de(page->bulletins.at(0), "id") + QStringLiteral("/"));
    EXPECT_EQ(ecrit.value("decision_conseil", ""), "Exclu");
    EXPECT_EQ(ecrit.value("decision_retenue", ""), "Exclu");
}

}  // namespace
