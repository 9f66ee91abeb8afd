// CTest label: rien_ne_se_perd
// What the tests of typed pages asked before they are lost share: the demo account's window on a
// small demo school (two schools in its scope), its pupils' screen, the three gestures that would
// lose the typed page (the window manager's close box, the palette's sign-out, another school
// taken in the screen's searchable selector after Alt+Left back to the screen), and the questions answered
// through the kit's dialog seam by a click on one of their buttons.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_cadre.h"
#include "soutien/poste_du_compte.h"
#include "ui/cadre/espace.h"
#include "ui/kit/modale.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace question_avant_de_perdre {

enum class Geste { fermer, deconnecter, changer_d_ecole };

inline const char* nom(Geste g) {
    switch (g) {
    case Geste::fermer: return "fermeture de la fenêtre";
    case Geste::deconnecter: return "déconnexion";
    case Geste::changer_d_ecole: return "changement d'école";
    }
    return "";
}

// The questions asked through the seam: each shown and active, answered by a click on the button
// `reponse`; one left on show (the click missed) is counted and taken down.
struct Questions {
    QString reponse = QStringLiteral("Annuler");
    int posees = 0;
    int avalees = 0;
    QStringList textes;
    modale::GuichetTemporaire guichet{modale::Guichet{.executer = [this](QDialog& d) {
        ++posees;
        QStringList lus;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (!l->text().isEmpty()) lus << l->text();
        textes << lus.join(QLatin1Char('\n'));
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == reponse) {
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
                break;
            }
        QApplication::processEvents();
        if (d.isVisible()) {
            ++avalees;
            d.hide();
            return int(QDialog::Rejected);
        }
        return d.result();
    }}};
};

struct Poste {
    soutien::InstanceDemo instance{essai::petite_ecole()};
    essai::Poste poste{instance};

    Poste() { poste.ouvrir_avec_un_code(); }
    espace::Espace* espace() { return poste.espace(); }

    // The pupils' screen, opened from the side panel.
    ressource::EcranRessource* eleves() {
        espace::Espace* e = espace();
        if (!e || !parcours::ouvrir_le_code(*e, QStringLiteral("r:eleves"))) return nullptr;
        return qobject_cast<ressource::EcranRessource*>(e->pages->currentWidget());
    }

    // Makes the gesture as a person does; false when it could not be made.
    bool faire(Geste g) {
        espace::Espace* e = espace();
        if (!e) return false;
        switch (g) {
        case Geste::fermer: {
            QCloseEvent fermeture;
            QCoreApplication::sendEvent(poste.fenetre->windowHandle(), &fermeture);
            break;
        }
        case Geste::deconnecter:
            if (!soutien::commander(*e, QStringLiteral("Se déconnecter"))) return false;
            break;
        case Geste::changer_d_ecole: {
            // Back to the screen, whose header holds the school selector; the page stays open.
            soutien::presser(*e, Qt::Key_Left, Qt::AltModifier);
            if (!e->selecteur || !e->selecteur->isVisible()) return false;
            const int autre = e->selecteur->currentIndex() == 1 ? 2 : 1;
            if (autre >= e->selecteur->count()) return false;
            // Its list opened by a click, the school's name typed, Return (« Annuler » in the
            // question puts the school viewed back: the choice then does not hold, as meant).
            parcours::choisir(e->selecteur, autre);
            break;
        }
        }
        essai::laisser_passer();
        return true;
    }

    // Each gesture answered « Annuler »: asked once, the question naming `attendu`; the window,
    // the account, the school and `verifier`'s page stay as they were.
    void chaque_geste_demande_et_annuler_garde(const QString& attendu, const std::function<void()>& verifier) {
        for (const Geste g : {Geste::fermer, Geste::deconnecter, Geste::changer_d_ecole}) {
            SCOPED_TRACE(nom(g));
            espace::Espace* avant = espace();
            ASSERT_NE(avant, nullptr);
            const QString ecole = avant->client->ecole;
            Questions questions;
            ASSERT_TRUE(faire(g));
            ASSERT_EQ(questions.posees, 1);
            EXPECT_EQ(questions.avalees, 0);
            EXPECT_TRUE(questions.textes.value(0).contains(attendu)) << questions.textes.value(0).toStdString();
            EXPECT_TRUE(poste.fenetre->isVisible());
            EXPECT_EQ(espace(), avant);
            EXPECT_EQ(avant->client->ecole, ecole);
            verifier();
        }
    }

    // The close confirmed: asked once, the window closes.
    void fermer_sans_enregistrer() {
        Questions questions;
        questions.reponse = QStringLiteral("Fermer sans enregistrer");
        ASSERT_TRUE(faire(Geste::fermer));
        EXPECT_EQ(questions.posees, 1);
        EXPECT_FALSE(poste.fenetre->isVisible());
    }
};

// The page of kind `Page` a click on the screen's `bouton` shows (a form, the import page), or null
// when the button is not shown.
template <class Page> Page* page_du_bouton(espace::Espace& e, QPushButton* bouton) {
    if (!bouton || !bouton->isVisible()) return nullptr;
    soutien::cliquer(bouton);
    Page* page = nullptr;
    parcours::attendre([&] {
        for (Page* p : e.findChildren<Page*>())
            if (p->isVisible() && !p->est_finie()) page = p;
        return page != nullptr;
    });
    return page;
}

}  // namespace question_avant_de_perdre
