// CTest label: l_annee_close_est_close
// The screens of a closed year offer no writing gesture: on the demo's closed 2025-2026, taken in
// the workspace's year chooser, the pupils list and the classes list show no « Modifier », no
// « Supprimer » and none of their row actions (« Changer de classe », « Désactiver »), and
// « Nouveau » waits with the reason; asked anyway by its key (Ctrl+N, F2, Suppr), each gesture
// opens nothing and the band says why; the row's right-click menu offers none of them. The open
// year taken again offers them. A list's writing command taken from the palette on the closed year
// (« Arrêter les bulletins ») writes nothing and says the same.
#include "caisse_commun.h"
#include "catalogue/ressources.h"
#include "soutien/gestes_bureau.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/postes_des_commandes.h"
#include "ui/cadre/espace.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeySequence>
#include <gtest/gtest.h>
#include <memory>

using namespace caisse;

namespace {

void laisser_peupler(int ms = 600) {
    QDeadlineTimer fin(ms);
    while (!fin.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The year of that label taken in the workspace's chooser, as a person takes it.
bool regarder_l_annee(espace::Espace& e, const QString& libelle) {
    if (!e.selecteur_annee) return false;
    for (int i = 0; i < e.selecteur_annee->count(); ++i)
        if (e.selecteur_annee->itemText(i).contains(libelle)) return soutien::prendre_au_rang(e.selecteur_annee, i);
    return false;
}

// The demo's closed year and its open one, as the server holds them.
std::pair<QString, QString> annees_de_la_demo() {
    QString close, ouverte;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires"))) {
        if (valeurs::champ(a, "cloturee") == true && close.isEmpty()) close = texte_de(a, "libelle");
        if (valeurs::champ(a, "est_active") == true && ouverte.isEmpty()) ouverte = texte_de(a, "libelle");
    }
    return {close, ouverte};
}

bool un_geste_d_ecriture_visible(ressource::EcranRessource& e) {
    bool visible = e.bouton_modifier->isVisibleTo(&e) || e.bouton_supprimer->isVisibleTo(&e) ||
                   (e.bouton_nouveau->isVisibleTo(&e) && e.bouton_nouveau->isEnabled());
    for (const auto& [action, b] : e.boutons_actions) visible = visible || b->isVisibleTo(&e);
    return visible;
}

}  // namespace

TEST(AnneeCloseEcrans, UneAnneeCloseNOffreAucunGesteDEcritureEtSaToucheDitPourquoi) {
    essai_commandes::Demo& demo = essai_commandes::direction();
    const auto [close, ouverte] = annees_de_la_demo();
    ASSERT_FALSE(close.isEmpty()) << "la démo a une année close";
    ASSERT_FALSE(ouverte.isEmpty());
    const QString raison = QStringLiteral("Année ") + close + QStringLiteral(" clôturée : lecture seule");
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);

    for (const char* code : {"r:eleves", "r:classes"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(ouvrir_le_code(*e, QString::fromLatin1(code)));
        auto* liste = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
        ASSERT_NE(liste, nullptr);
        ASSERT_TRUE(regarder_l_annee(*e, close));
        ASSERT_TRUE(attendre([&] { return liste->tableau->rowCount() > 0; }));
        laisser_peupler();
        // A row chosen as a person chooses it.
        soutien::cliquer_la_cellule(liste->tableau, liste->tableau->model()->index(0, 1));
        ASSERT_FALSE(liste->courant.isEmpty());

        EXPECT_FALSE(un_geste_d_ecriture_visible(*liste));
        EXPECT_TRUE(liste->bouton_nouveau->isVisibleTo(liste));
        EXPECT_EQ(liste->bouton_nouveau->toolTip(), raison);
        if (QString::fromLatin1(code) == QStringLiteral("r:eleves")) {
            QStringList actions;
            for (const auto& [action, b] : liste->boutons_actions) actions << action->libelle;
            EXPECT_TRUE(actions.contains(QStringLiteral("Changer de classe"))) << actions.join(", ").toStdString();
        }

        // Asked by its key anyway: no form, the band says why.
        for (const auto& [touche, mods] : {std::pair<Qt::Key, Qt::KeyboardModifiers>{Qt::Key_N, Qt::ControlModifier},
                                           {Qt::Key_F2, Qt::NoModifier},
                                           {Qt::Key_Delete, Qt::NoModifier}}) {
            SCOPED_TRACE(QKeySequence(touche | mods).toString().toStdString());
            liste->bandeau->poser(QString(), QStringLiteral("info"));
            liste->tableau->setFocus();
            QTest::keyClick(liste->tableau, touche, mods);
            laisser_peupler(200);
            EXPECT_EQ(formulaire_montre(*e), nullptr);
            EXPECT_EQ(liste->bandeau->texte(), raison);
        }

        // The row's menu offers nothing that writes the year.
        const QPoint ici = liste->tableau->visualRect(liste->tableau->model()->index(0, 1)).center();
        std::unique_ptr<widgets::MenuContextuel> menu(liste->menu_contextuel(ici));
        ASSERT_NE(menu, nullptr);
        const QStringList entrees = menu->libelles();
        EXPECT_FALSE(entrees.isEmpty());
        for (const QString& entree : entrees)
            for (const QString& ecrit :
                 {QStringLiteral("Modifier"), QStringLiteral("Supprimer"), QStringLiteral("Changer de classe"),
                  QStringLiteral("Désactiver"), QStringLiteral("Nouveau")})
                EXPECT_FALSE(entree.startsWith(ecrit)) << entrees.join(", ").toStdString();

        // The open year taken again: the gestures are there.
        ASSERT_TRUE(regarder_l_annee(*e, ouverte));
        ASSERT_TRUE(attendre([&] { return liste->tableau->rowCount() > 0; }));
        laisser_peupler();
        soutien::cliquer_la_cellule(liste->tableau, liste->tableau->model()->index(0, 1));
        EXPECT_TRUE(liste->bouton_nouveau->isEnabled());
        EXPECT_TRUE(liste->bouton_modifier->isVisibleTo(liste));
    }

    // A list's writing command asked from the palette on the closed year: the screen opens, the
    // command writes nothing and its band says why.
    const ressources::Ressource* bulletins = ressources::PAR_NOM().value(QStringLiteral("bulletins"), nullptr);
    ASSERT_NE(bulletins, nullptr);
    const ressources::Action* arreter = nullptr;
    for (const ressources::Action& a : bulletins->actions)
        if (a.sur_la_liste() && !arreter) arreter = &a;
    ASSERT_NE(arreter, nullptr);
    ASSERT_TRUE(regarder_l_annee(*e, close));
    laisser_peupler();
    ASSERT_TRUE(soutien::commander(*e, arreter->libelle + QStringLiteral(" — ") + bulletins->titre));
    ressource::EcranRessource* liste = nullptr;
    ASSERT_TRUE(attendre([&] {
        liste = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
        return liste && liste->ressource.nom == QStringLiteral("bulletins") && liste->bandeau->texte() == raison;
    })) << (liste ? liste->bandeau->texte().toStdString() : std::string());
    laisser_peupler(200);
    EXPECT_EQ(formulaire_montre(*e), nullptr);
    EXPECT_EQ(qobject_cast<QDialog*>(QApplication::activeModalWidget()), nullptr);
    e.reset();
}
