// CTest label: commandes
// The keys of the workspace: each key of the shortcut table bound once, the first row of a key
// winning, the platform's Back key on the command of the table, nothing heard behind the lock
// screen, and Delete and Escape left to the field that has the keyboard.
#include "soutien/postes_des_commandes.h"

#include "socle/raccourcis.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/repartiteur.h"
#include "ui/kit/modale.h"
#include "ui/ressource/formulaire.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeySequence>
#include <QLineEdit>
#include <QSet>
#include <QShortcut>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace essai_commandes;

TEST(Touches, chaque_touche_des_lignes_de_l_espace_est_branchee_une_fois) {
    Hors poste;
    auto espace = poste.espace();
    QSet<QString> attendues;
    for (const raccourcis::Raccourci& r : raccourcis::RACCOURCIS()) {
        for (const QString& t : r.touches) {
            const QString cle = repartiteur::portable(t);
            if (raccourcis::BRANCHEES().contains(r.portee)) {
                attendues.insert(cle);
                ASSERT_TRUE(espace->repartiteur().raccourcis.contains(cle)) << t.toStdString();
                EXPECT_EQ(espace->repartiteur().raccourcis.value(cle)->key().toString(QKeySequence::PortableText), cle);
            } else {
                // The tables' keys and the roll call's own stay with the widgets that use them.
                EXPECT_FALSE(espace->repartiteur().raccourcis.contains(cle)) << t.toStdString();
            }
        }
    }
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Back))
        attendues.insert(k.toString(QKeySequence::PortableText));
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Forward))
        attendues.insert(k.toString(QKeySequence::PortableText));
    EXPECT_EQ(QSet<QString>(espace->repartiteur().raccourcis.keyBegin(), espace->repartiteur().raccourcis.keyEnd()),
              attendues);
    // One QShortcut per key, no more.
    EXPECT_EQ(espace->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly).size(), attendues.size());
}

TEST(Touches, la_premiere_ligne_d_une_touche_la_garde_et_retour_va_a_precedent) {
    QWidget parent;
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    soutien::montrer(parent);
    QStringList recus;
    const auto branches = repartiteur::brancher(
        &parent,
        {{QStringLiteral("Ctrl+J"), QStringLiteral("premiere")},
         {QStringLiteral("Ctrl+J"), QStringLiteral("seconde")},
         {QString(), QStringLiteral("illisible")},
         {QStringLiteral("F7"), QStringLiteral("autre")}},
        [&](const QString& touche, const QString& commande) { recus << touche + QLatin1Char('=') + commande; });
    EXPECT_EQ(branches.keys(), (QStringList{QStringLiteral("Ctrl+J"), QStringLiteral("F7")}));
    QTest::keyClick(&parent, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(recus, QStringList{QStringLiteral("Ctrl+J=premiere")});

    // The platform's Back key that the table already holds stays the table's, once.
    Hors poste;
    auto espace = poste.espace();
    montrer(*espace);
    const QStringList retour = [] {
        QStringList l;
        for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Back))
            l << k.toString(QKeySequence::PortableText);
        return l;
    }();
    if (!retour.contains(QStringLiteral("Alt+Left"))) {
        GTEST_SKIP() << "Alt+Left is not Back on this platform";
    }
    QShortcut* alt = espace->repartiteur().raccourcis.value(QStringLiteral("Alt+Left"));
    ASSERT_NE(alt, nullptr);
    int sur_alt_gauche = 0;
    for (QShortcut* s : espace->findChildren<QShortcut*>())
        sur_alt_gauche += s->key() == QKeySequence(QStringLiteral("Alt+Left")) ? 1 : 0;
    EXPECT_EQ(sur_alt_gauche, 1);
    const int avant = espace->repartiteur().usage(QStringLiteral("precedent"));
    QTest::keyClick(espace.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("precedent")), avant + 1);
}

TEST(Touches, derriere_le_verrou_aucune_touche_n_agit) {
    Hors poste;
    auto espace = poste.espace();
    montrer(*espace);
    QShortcut* repli = espace->repartiteur().raccourcis.value(QStringLiteral("Ctrl+B"));
    ASSERT_NE(repli, nullptr);
    const bool avant = espace->replie;
    espace->setProperty("verrouille", true);  // as the window marks it while its lock screen is up
    QTest::keyClick(espace.get(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(espace.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(espace->replie, avant);
    EXPECT_TRUE(espace->repartiteur().usages.isEmpty());
    EXPECT_EQ(espace->palette, nullptr);
    espace->setProperty("verrouille", false);
    QTest::keyClick(espace.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_NE(espace->replie, avant);
}

namespace {

// Counts the presses of one key that reach a widget.
class Compteur : public QObject {
public:
    explicit Compteur(int touche) : touche_(touche) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == touche_) ++recues;
        return false;
    }
    int recues = 0;

private:
    int touche_;
};

}  // namespace

// A form open over its list, a chosen row behind it: Delete typed in each kind of field reaches
// the field, no deletion is asked, the list keeps its rows; Escape leaves the form alone.
TEST(Touches, suppr_et_echap_dans_les_champs_d_un_formulaire_restent_au_champ) {
    Demo& poste = direction();
    auto espace = poste.espace();
    montrer(*espace);
    int confirmations = 0;
    modale::GuichetTemporaire guichet(modale::Guichet{.executer = [&](QDialog&) {
        ++confirmations;
        return 0;
    }});
    struct Cas {
        const char* ressource;
        const char* champ;
        const char* sorte;
    };
    for (const Cas& cas :
         {Cas{"eleves", "nom", "QLineEdit"}, Cas{"encaissements", "montant", "nombre::ChampNombre"},
          Cas{"eleves", "date_naissance", "QDateEdit"}, Cas{"encaissements", "inscription", "QComboBox"}}) {
        const QString code = QStringLiteral("r:") + QString::fromLatin1(cas.ressource);
        auto* liste = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(code));
        ASSERT_NE(liste, nullptr) << cas.champ;
        espace->aller_a(code);
        ASSERT_GT(liste->tableau->rowCount(), 1) << cas.champ;
        const int lignes = liste->tableau->rowCount();
        soutien::cliquer_la_cellule(liste->tableau, liste->tableau->model()->index(0, 0));
        ASSERT_FALSE(liste->courant.isEmpty());
        ASSERT_TRUE(espace->executer(QStringLiteral("nouveau"))) << cas.champ;
        auto* f = liste->formulaire_ouvert();
        ASSERT_NE(f, nullptr) << cas.champ;
        QWidget* champ = f->widget(QString::fromLatin1(cas.champ));
        ASSERT_NE(champ, nullptr) << cas.champ;
        EXPECT_TRUE(champ->inherits(cas.sorte)) << cas.champ << " " << champ->metaObject()->className();
        champ->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == champ || champ->isAncestorOf(focus)) << cas.champ;
        auto* ligne = qobject_cast<QLineEdit*>(focus);
        const bool texte_libre = ligne && (qobject_cast<QLineEdit*>(champ) != nullptr);
        if (texte_libre) {
            soutien::taper(ligne, QStringLiteral("1234"));
            QTest::keyClick(ligne, Qt::Key_Home);
        }
        Compteur compteur(Qt::Key_Delete);
        focus->installEventFilter(&compteur);
        taper(focus, Qt::Key_Delete);
        focus->removeEventFilter(&compteur);
        EXPECT_EQ(compteur.recues, 1) << cas.champ;
        if (texte_libre) {
            EXPECT_EQ(ligne->text(), QStringLiteral("234")) << cas.champ;
        }
        EXPECT_EQ(confirmations, 0) << cas.champ;
        EXPECT_NE(annonce(*espace), QStringLiteral("Rien à supprimer ici")) << cas.champ;
        EXPECT_EQ(liste->formulaire_ouvert(), f) << cas.champ;
        EXPECT_EQ(liste->tableau->rowCount(), lignes) << cas.champ;
        EXPECT_FALSE(liste->courant.isEmpty()) << cas.champ;
        // Escape: the field's, then the form's own key; nothing is deleted.
        Compteur echap(Qt::Key_Escape);
        focus->installEventFilter(&echap);
        taper(focus, Qt::Key_Escape);
        focus->removeEventFilter(&echap);
        EXPECT_EQ(echap.recues, 1) << cas.champ;
        EXPECT_EQ(confirmations, 0) << cas.champ;
        EXPECT_EQ(liste->tableau->rowCount(), lignes) << cas.champ;
        // The form closed at the end of the case, as the screen that opened it closes it.
        if (liste->formulaire_ouvert()) liste->formulaire_ouvert()->reject();
        QApplication::processEvents();
    }
}
