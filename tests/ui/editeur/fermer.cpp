// CTest label: import_suite
// The template editor's « Fermer » and Escape: a template left unchanged, or just saved, closes at
// once; one with changes not saved asks, keeps the page and its changes on « Annuler », and goes
// only when the person chooses to throw them away.
#include "ui/editeur/editeur.h"

#include "ui/kit/modale.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

using namespace essai_editeur;

namespace {

// A stored certificate whose name a person can type back with plain keys.
Json certificat() {
    return Json{{"nom", "Certificat"},
                {"type_document", "certificat_scolarite"},
                {"mise_en_page", mise_en_page::defaut(QStringLiteral("certificat_scolarite"))}};
}

// The questions asked, answered with `reponse` (the dialogs block; a person answers them).
struct Questions {
    int posees = 0;
    QString derniere;
    int reponse = QDialog::Rejected;
    modale::GuichetTemporaire guichet{modale::Guichet{.executer = [this](QDialog& d) {
        ++posees;
        derniere = d.windowTitle();
        return reponse;
    }}};
};

}  // namespace

TEST(EditeurFermer, sans_changement_ferme_avec_changement_demande) {
    struct Cas {
        const char* nom;
        bool par_echap;
    } cas[] = {{"Fermer", false}, {"Échap", true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Questions q;
        const auto fermer = [&](Banc& b) {
            if (c.par_echap) {
                b.e->nom->setFocus();
                QTest::keyClick(b.e->nom, Qt::Key_Escape);
            } else {
                b.cliquer(QStringLiteral("Fermer"));
            }
        };

        // Opened and left as it is: nothing to lose, no question.
        {
            Banc b(certificat());
            fermer(b);
            EXPECT_EQ(q.posees, 0);
            EXPECT_TRUE(b.e->est_finie());
        }

        // A name typed: the question comes; « Annuler » keeps the page and what was typed.
        {
            Banc b(certificat());
            b.nommer(QStringLiteral("Certificat maison"));
            fermer(b);
            EXPECT_EQ(q.posees, 1);
            EXPECT_FALSE(b.e->est_finie());
            EXPECT_EQ(b.e->nom->text(), QStringLiteral("Certificat maison"));

            // Typed back to what it was: nothing left to lose.
            b.nommer(QStringLiteral("Certificat"));
            fermer(b);
            EXPECT_EQ(q.posees, 1);
            EXPECT_TRUE(b.e->est_finie());
        }

        // Changed again, and thrown away on purpose.
        {
            Banc autre(certificat());
            autre.nommer(QStringLiteral("Autre"));
            q.reponse = QDialog::Accepted;
            fermer(autre);
            EXPECT_EQ(q.posees, 2);
            EXPECT_TRUE(autre.e->est_finie());
        }
    }
}

TEST(EditeurFermer, apres_l_enregistrement_ferme_sans_demander) {
    Questions q;
    Banc b(nullptr, {{QStringLiteral("e1"), QStringLiteral("Collège Ouest")}}, QStringLiteral("e1"));
    int envois = 0;
    QObject::connect(b.e.get(), &editeur_modele::EditeurModele::enregistre, b.e.get(),
                     [&](const Json&, const QString&) { ++envois; });
    b.nommer(QStringLiteral("Certificat maison"));
    b.cliquer(QStringLiteral("Enregistrer"));
    ASSERT_EQ(envois, 1);
    b.cliquer(QStringLiteral("Fermer"));
    EXPECT_EQ(q.posees, 0);
    EXPECT_TRUE(b.e->est_finie());
}

TEST(EditeurFermer, un_enregistrement_refuse_laisse_les_changements_a_garder) {
    Questions q;
    Banc b(nullptr, {{QStringLiteral("e1"), QStringLiteral("Collège Ouest")}}, QStringLiteral("e1"));
    QObject::connect(
        b.e.get(), &editeur_modele::EditeurModele::enregistre, b.e.get(),
        [&](const Json&, const QString&) { b.e->refuser_l_enregistrement(QStringLiteral("Refusé par le serveur.")); });
    b.nommer(QStringLiteral("Certificat maison"));
    b.cliquer(QStringLiteral("Enregistrer"));
    b.cliquer(QStringLiteral("Fermer"));
    EXPECT_EQ(q.posees, 1);
    EXPECT_FALSE(b.e->est_finie());
}
