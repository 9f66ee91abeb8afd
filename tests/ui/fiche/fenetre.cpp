// CTest label: fiche_classe
// The class record window opened from the classes list of a workspace: its tabs by what the
// instance serves and what the account may read, and a page of the workspace that never resizes,
// whose payments tab reads when shown and is reached from the keyboard.
#include "commun.h"
#include "espace_classe.h"
#include "ui/fiche/paiements_classe.h"

#include "api/capacites.h"
#include "soutien/attente.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <gtest/gtest.h>

using essai_classe::Banc;
using fiche_classe::FicheClasse;

namespace {

QString M(const char* s) { return QString::fromUtf8(s); }

// A click on the tab of rank `rang`, as the person makes it.
void cliquer_l_onglet(QTabWidget* onglets, int rang) {
    QTabBar* barre = onglets->tabBar();
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(rang).center());
}

}  // namespace

TEST(FicheClasse, onglets_selon_les_capacites_et_les_droits) {
    Banc banc;
    const Json classe = banc.classe();
    // What the instance answers of its capacities; and the same without the payments of a class.
    const capacites::Capacites servies =
        capacites::depuis_reponse(banc.client.get(QStringLiteral("/capacites/"), {}, false));
    ASSERT_TRUE(servies.sert(QStringLiteral("paiements_classe")));
    capacites::Capacites sans = servies;
    sans.fonctions.remove(QStringLiteral("paiements_classe"));
    struct Cas {
        const char* nom;
        const capacites::Capacites* capacites;
        std::optional<QStringList> droits;  // none: the demo school's head
        bool paiements;
    };
    const std::vector<Cas> cas = {
        {"servi_sans_restriction", &servies, std::nullopt, true},
        {"resultats", &servies, QStringList{QStringLiteral("scolarite"), QStringLiteral("compta_resultats")}, true},
        {"recouvrement", &servies, QStringList{QStringLiteral("compta_recouvrement")}, true},
        {"scolarite_seule", &servies, QStringList{QStringLiteral("scolarite")}, false},
        {"non_servi", &sans, std::nullopt, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::optional<api::client::ClientApi> role;
        if (c.droits) role.emplace(banc.compte(c.nom, *c.droits));
        soutien::EspaceOuvert poste(role ? &*role : &banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin(),
                                    QSize(1366, 768), c.capacites);
        FicheClasse* f = essai_classe::ouvrir(*poste.e, classe);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->voit_les_paiements(), c.paiements);
        const QStringList attendus =
            c.paiements
                ? QStringList{M("Élèves (0)"), QStringLiteral("Paiements"), QStringLiteral("Enseignants"),
                              QStringLiteral("Emploi du temps")}
                : QStringList{M("Élèves (0)"), QStringLiteral("Enseignants"), QStringLiteral("Emploi du temps")};
        EXPECT_EQ(essai_fiche::titres_des_onglets(*f), attendus);
        EXPECT_EQ(f->onglets->currentIndex(), 0);
        EXPECT_EQ(f->paiements != nullptr, c.paiements);
        // Opening the record reads nothing of the server: the payments tab reads when shown.
        if (f->paiements) {
            EXPECT_FALSE(f->paiements->charge);
        }
        EXPECT_TRUE(f->bandeau->isHidden());
    }
}

TEST(FicheClasse, une_page_de_l_espace_ne_change_jamais_de_taille) {
    Banc banc;
    const Json classe = banc.classe();
    soutien::EspaceOuvert poste(&banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin(), QSize(1000, 700));
    espace::Espace& e = *poste.e;
    FicheClasse* f = essai_classe::ouvrir(e, classe);
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->isWindow());
    ASSERT_NE(f->paiements, nullptr);
    // The line down and nothing kept: the payments tab, read when shown, never was.
    banc.instance.arreter();
    const QSize avant = f->size();
    cliquer_l_onglet(f->onglets, 1);
    ASSERT_EQ(f->onglets->currentWidget(), f->paiements);
    cliquer_l_onglet(f->onglets, 2);
    cliquer_l_onglet(f->onglets, 1);
    EXPECT_EQ(f->size(), avant);
    ASSERT_TRUE(soutien::attendre([&] { return f->paiements->charge; }, 5000));
    EXPECT_EQ(f->paiements->avis->text(), paiements_classe::JAMAIS_LUE);
    // From the keyboard alone: Tab reaches the tabs, then the view toggle (its checked button, as a
    // group of exclusive buttons does), the arrow key moves to "Sur l'année" and shows the year.
    const auto tabuler_jusqu_a = [&](QWidget* cible) {
        QWidget* w = QApplication::focusWidget();
        for (int i = 0; i < 80 && w != cible; ++i) {
            QTest::keyClick(w ? w : f, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (!w) return w;
        }
        return w;
    };
    ASSERT_EQ(tabuler_jusqu_a(f->onglets->tabBar()), f->onglets->tabBar());
    QWidget* w = tabuler_jusqu_a(f->paiements->bouton_mois);
    ASSERT_EQ(w, f->paiements->bouton_mois);
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), f->paiements->bouton_annee);
    EXPECT_EQ(f->paiements->pile->currentWidget(), f->paiements->annuel);
    EXPECT_TRUE(f->paiements->bouton_annee->isChecked());
    QTest::keyClick(f->paiements->bouton_annee, Qt::Key_Escape);
    EXPECT_TRUE(f->est_finie());
}
