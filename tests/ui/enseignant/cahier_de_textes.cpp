// CTest label: enseignant_usage_suite
// The teacher's « Cahier de textes »: after his first download, his class chosen in the chooser
// shows every validated lesson of that class, as the school holds them; a class he does not teach
// shows none of its lessons, and the instance refuses him any of them, one by one as in a list,
// while it serves him one of his own.
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "soutien/lectures_demo.h"
#include "soutien/selecteur_clavier.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/cahier.h"
#include "ui/kit/selecteur.h"

#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using parcours::attendre;
using parcours::texte_de;

// The validated lessons of each class, identifier to what was done in class, as the head reads
// the school.
std::map<QString, std::map<QString, QString>> validees_par_classe(const std::vector<Json>& seances) {
    std::map<QString, std::map<QString, QString>> r;
    for (const Json& l : seances)
        if (texte_de(l, "statut") == QStringLiteral("valide"))
            r[texte_de(l, "classe")][texte_de(l, "id")] = texte_de(l, "contenu_traite");
    return r;
}

// What the screen shows: each row's lesson (the screen's page of that row) to the text of its
// « Fait en classe » cell.
std::map<QString, QString> montrees(const ui::cahier::EcranCahier& ecran) {
    std::map<QString, QString> r;
    const auto* t = ecran.tableau;
    for (int i = 0; i < t->rowCount() && i < ecran.pages.size(); ++i)
        r[ecran.pages.at(i).identifiant] = t->item(i, 4) ? t->item(i, 4)->text() : QString();
    return r;
}

}  // namespace

TEST(SuiteCahier, LEnseignantLitLeCahierDeSesClassesEtPasDesAutres) {
    parcours::PosteEnseignant poste(/*avec_miroir=*/true);
    api::client::ClientApi direction(poste.instance.racine_api());
    direction.connecter(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE);
    const std::vector<Json> seances = soutien::toutes(direction, QStringLiteral("seances"));
    const auto validees = validees_par_classe(seances);
    const auto [mien, provenance] = api::enseignant::enseignement(*poste.client);
    std::set<QString> siennes;
    for (const api::enseignant::Classe& c : mien.classes) siennes.insert(c.identifiant);

    // The class of his with the most validated lessons, and one of another teacher that has some.
    QString sienne, autre;
    for (const auto& [classe, chap] : validees) {
        if (siennes.count(classe) && (sienne.isEmpty() || chap.size() > validees.at(sienne).size())) sienne = classe;
        if (!siennes.count(classe) && autre.isEmpty()) autre = classe;
    }
    ASSERT_FALSE(sienne.isEmpty()) << "one of his classes has validated lessons";
    ASSERT_FALSE(autre.isEmpty()) << "a class he does not teach has validated lessons";

    // His first download over (the workspace's synchronisation after the sign-in).
    ASSERT_TRUE(attendre(
        [&] {
            return poste.espace->bouton_synchro->isEnabled() && poste.miroir->compter(QStringLiteral("seances")) > 0;
        },
        60000));
    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("cahier")));
    auto* ecran = qobject_cast<ui::cahier::EcranCahier*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    selecteur::Selecteur* choix = ecran->selecteur_classe;
    ASSERT_TRUE(attendre([&] { return choix->count() > 0; }));

    // His class, chosen as a person does: every validated lesson of it.
    // The chooser may name classes of other years alike: the entry taken by its rank, from the keyboard.
    ASSERT_NO_FATAL_FAILURE(soutien::prendre(choix, choix->findData(sienne), poste.espace.get()));
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }));
    EXPECT_EQ(ecran->tableau->rowCount(), static_cast<int>(validees.at(sienne).size()));
    EXPECT_EQ(montrees(*ecran), validees.at(sienne));
    EXPECT_EQ(ecran->entete->sous_titre->text(),
              ui::cahier::resume(choix->currentText(), static_cast<qsizetype>(validees.at(sienne).size())));

    // A class he does not teach, when the chooser offers it: none of its lessons.
    if (const int rang = choix->findData(autre); rang >= 0) {
        ASSERT_NO_FATAL_FAILURE(soutien::prendre(choix, rang, poste.espace.get()));
        QApplication::processEvents();
        EXPECT_EQ(ecran->tableau->rowCount(), 0);
        EXPECT_EQ(ecran->entete->sous_titre->text(), ui::cahier::resume(choix->currentText(), 0));
    }

    // The instance: one of his lessons served, any lesson of another class refused, as an unknown one.
    QString une_sienne, une_autre;
    for (const Json& l : seances) {
        const QString classe = texte_de(l, "classe");
        if (classe == sienne && une_sienne.isEmpty()) une_sienne = texte_de(l, "id");
        if (classe == autre && une_autre.isEmpty()) une_autre = texte_de(l, "id");
    }
    const QString refus = QStringLiteral("Vos droits ne vous permettent pas de lire « Séances ».");
    const Json lue = poste.client->get(QStringLiteral("/ressources/seances/") + une_sienne + QStringLiteral("/"));
    EXPECT_EQ(texte_de(lue, "classe"), sienne);
    for (const QString& id : {une_autre, QStringLiteral("inconnue")}) {
        SCOPED_TRACE(id.toStdString());
        try {
            poste.client->get(QStringLiteral("/ressources/seances/") + id + QStringLiteral("/"));
            ADD_FAILURE() << "served";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 403);
            EXPECT_EQ(e.message(), refus);
        }
    }
}
