// CTest label: parcours
// Two journeys of everyday reading, on the demo instance in a shown workspace: the teacher's home
// says as many classes and pupils as he then finds class by class in « Mes classes », and says the
// same again after F5; the head finds a pupil of the school-office list by typing part of his name,
// narrows the list to his class from the keyboard, and a double click on his row says in French
// why his record does not open there.
#include "soutien/banc_des_parcours.h"

#include "socle/compte_fr.h"
#include "soutien/clavier_souris.h"
#include "ui/enseignant/accueil.h"
#include "ui/enseignant/classes.h"
#include "ui/etablissement/listes_bureau.h"
#include "ui/kit/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::cliquer;

// The figure cards of the home, label (as the card writes it, in capitals) to value.
QMap<QString, QString> chiffres_de(const accueil::EcranAccueil& ecran) {
    QMap<QString, QString> r;
    for (const widgets::CarteChiffre* c : ecran.chiffres->findChildren<widgets::CarteChiffre*>())
        r[c->etiquette->text()] = c->valeur->text();
    return r;
}

}  // namespace

TEST(ParcoursAccueil, LesChiffresDuProfesseurSontCeuxQuIlTrouveClasseParClasse) {
    parcours::PosteEnseignant poste;
    espace::Espace& e = *poste.espace;
    accueil::EcranAccueil* accueil = nullptr;
    ASSERT_TRUE(attendre([&] {
        accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
        return accueil && chiffres_de(*accueil).size() >= 2 && !accueil->liste_jour->text().isEmpty();
    }));
    const QMap<QString, QString> vus = chiffres_de(*accueil);
    const QString jour = accueil->liste_jour->text();
    ASSERT_TRUE(vus.contains(QStringLiteral("CLASSES"))) << vus.keys().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(vus.contains(QStringLiteral("ÉLÈVES")));

    // F5 reads the home again: the same figures and the same day.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_F5);
    ASSERT_TRUE(attendre([&] {
        accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
        return accueil && chiffres_de(*accueil).size() >= 2;
    }));
    EXPECT_EQ(chiffres_de(*accueil), vus);
    EXPECT_EQ(accueil->liste_jour->text(), jour);

    // Then « Mes classes », each class clicked in turn: its pupils are the rows of the table.
    ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("classes")));
    auto* classes = dynamic_cast<ui::classes::EcranClasses*>(e.ecran_courant());
    ASSERT_NE(classes, nullptr);
    ASSERT_TRUE(attendre([&] { return classes->liste->count() > 0; }));
    long long eleves = 0;
    for (int r = 0; r < classes->liste->count(); ++r) {
        QListWidgetItem* ligne = classes->liste->item(r);
        classes->liste->scrollToItem(ligne);
        cliquer(classes->liste->viewport(), classes->liste->visualItemRect(ligne).center());
        // The table shows the pupils of the class its line announces (« 6e A · 32 »).
        const int annonces = ligne->text().section(QStringLiteral(" · "), -1).toInt();
        ASSERT_TRUE(attendre([&] { return classes->tableau->rowCount() == annonces; }))
            << ligne->text().toStdString() << " : " << classes->tableau->rowCount();
        eleves += classes->tableau->rowCount();
    }
    EXPECT_EQ(vus.value(QStringLiteral("CLASSES")), compte_fr::entier(classes->liste->count()));
    EXPECT_EQ(vus.value(QStringLiteral("ÉLÈVES")), compte_fr::entier(eleves));
}

TEST(ParcoursBureauListes, UnEleveTrouveParSonNomPuisSaClasseSOuvreDUnDoubleClic) {
    // The head on a workstation that holds no copy of the school yet: the office's lists read the
    // server.
    essai_commandes::Demo demo(essai_commandes::instance().identifiant(), essai_commandes::instance().mot_de_passe(),
                               /*tirer=*/false);
    std::unique_ptr<espace::Espace> poste = demo.espace();
    essai_commandes::montrer(*poste);
    espace::Espace& e = *poste;
    ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("eleves")));
    auto* liste = dynamic_cast<ui::etablissement::EcranScolarite*>(e.ecran_courant());
    ASSERT_NE(liste, nullptr);
    ASSERT_TRUE(attendre([&] { return liste->tableau->rowCount() >= 5; }));
    const int avant = liste->tableau->rowCount();

    // A pupil of the list, and the first four letters of his last name typed into the search.
    const int rang = std::min(4, avant - 1);
    const QString nom = soutien::texte_de_cellule(liste->tableau, rang, 0);
    const QString classe = soutien::texte_de_cellule(liste->tableau, rang, 2);
    const QString identifiant = liste->affichees[static_cast<std::size_t>(rang)].identifiant;
    const QString frappe = parcours::sans_accents(nom.section(QLatin1Char(' '), -1)).left(4);
    ASSERT_GE(frappe.size(), 2) << nom.toStdString();
    cliquer(liste->champ);
    ASSERT_EQ(QApplication::focusWidget(), liste->champ);
    QTest::keyClicks(liste->champ, frappe);
    const auto lignes_montrees = [&] {
        QStringList noms;
        for (int r = 0; r < liste->tableau->rowCount(); ++r) noms << soutien::texte_de_cellule(liste->tableau, r, 0);
        return noms;
    };
    ASSERT_TRUE(attendre([&] { return liste->tableau->rowCount() < avant && lignes_montrees().contains(nom); }))
        << frappe.toStdString() << " : " << lignes_montrees().join(QLatin1Char('|')).toStdString();

    // His class taken in the class list with the arrows and Return: only that class's rows stay.
    ASSERT_TRUE(liste->filtre && liste->filtre->isVisible());
    const int entree = liste->filtre->findText(classe, Qt::MatchStartsWith);
    ASSERT_GT(entree, 0) << classe.toStdString();
    ASSERT_TRUE(parcours::choisir_au_clavier(liste->filtre, entree));
    ASSERT_TRUE(attendre([&] {
        if (liste->tableau->rowCount() == 0 || !lignes_montrees().contains(nom)) return false;
        for (int r = 0; r < liste->tableau->rowCount(); ++r)
            if (soutien::texte_de_cellule(liste->tableau, r, 2) != classe) return false;
        return true;
    })) << classe.toStdString();

    // A double click on his row: his record lives in the school's copy, which this workstation
    // does not hold yet; the screen says so in French and stays.
    int ici = -1;
    for (int r = 0; r < liste->tableau->rowCount(); ++r)
        if (liste->affichees[static_cast<std::size_t>(r)].identifiant == identifiant) ici = r;
    ASSERT_GE(ici, 0);
    tableau::Vue* t = liste->tableau;
    t->scrollTo(t->model()->index(ici, 0));
    // A double click as the window system delivers it to a widget: a click, then the second press.
    const QPoint centre = t->visualRect(t->model()->index(ici, 0)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(attendre([&] { return liste->bandeau->texte() == ui::etablissement::NON_OUVRABLE; }))
        << liste->bandeau->texte().toStdString();
    EXPECT_EQ(e.ecran_courant(), liste);
}

// A school taken in the header's chooser: the keyboard comes back to the chooser, where a person
// goes on with Tab, and never to nowhere.
TEST(ParcoursSelecteurs, ApresLeChoixDUneEcoleLeClavierRevientAuChoix) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(attendre([&] { return e.selecteur && e.selecteur->isVisible() && e.selecteur->count() >= 3; }));
    const int avant = e.selecteur->currentIndex();
    const int rang = avant == 1 ? 2 : 1;
    ASSERT_TRUE(parcours::choisir(e.selecteur, rang));
    ASSERT_TRUE(attendre([&] { return e.selecteur->currentIndex() == rang && QApplication::focusWidget(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "personne");
    EXPECT_EQ(QApplication::focusWidget(), e.selecteur) << QApplication::focusWidget()->metaObject()->className() << " "
                                                        << QApplication::focusWidget()->objectName().toStdString();
    parcours::choisir(e.selecteur, avant);
}
