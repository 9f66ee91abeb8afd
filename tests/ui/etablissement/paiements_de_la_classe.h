// CTest label: argent_exact
// What the money tests share: a tab clicked by its title, a list's row opened by a double click, and a class's record
// opened as a person opens it (« Classes » from the menu, the class's row clicked, « Ouvrir la fiche ») on its «
// Paiements » tab.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "socle/valeurs.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace argent_essai {

// The tab of `onglets` titled `titre` clicked.
inline void cliquer_l_onglet(QTabWidget* onglets, const QString& titre) {
    for (int i = 0; i < onglets->count(); ++i)
        if (onglets->tabText(i) == titre)
            QTest::mouseClick(onglets->tabBar(), Qt::LeftButton, Qt::NoModifier,
                              onglets->tabBar()->tabRect(i).center());
    QApplication::processEvents();
}

// A list's row double-clicked where its name is written; false when the list does not show it.
inline bool ouvrir_la_ligne(ressource::EcranRessource& ecran, const QString& identifiant) {
    for (int r = 0; r < static_cast<int>(ecran.lignes.size()) && r < ecran.tableau->rowCount(); ++r) {
        if (valeurs::texte_de(ecran.lignes[static_cast<std::size_t>(r)], "id") != identifiant) continue;
        const QModelIndex index = ecran.tableau->model()->index(r, 1);
        ecran.tableau->scrollTo(index);
        const QPoint ici = ecran.tableau->visualRect(index).center();
        QTest::mouseClick(ecran.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
        QTest::mouseDClick(ecran.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
        return true;
    }
    return false;
}

// A list's row double-clicked where its name is written; the screen it opens (null when the list
// does not show it or nothing else opens).
inline QWidget* ouvrir_la_ligne(espace::Espace& e, ressource::EcranRessource& ecran, const QString& identifiant) {
    if (!ouvrir_la_ligne(ecran, identifiant)) return nullptr;
    QWidget* ouvert = nullptr;
    inscriptions_essai::attendre([&] {
        ouvert = e.ecran_courant();
        return ouvert && ouvert != &ecran;
    });
    return ouvert;
}

// The first visible pill under `racine` whose text satisfies `voulue`.
inline widgets::Pastille* pastille(QWidget* racine, const std::function<bool(const QString&)>& voulue) {
    for (widgets::Pastille* p : racine->findChildren<widgets::Pastille*>())
        if (p->isVisible() && voulue(p->text())) return p;
    return nullptr;
}

// The first visible pill under `racine` that says what is left to pay (« … restants », « Soldé »).
inline widgets::Pastille* pastille_du_reste(QWidget* racine) {
    return pastille(racine, [](const QString& t) {
        return t.endsWith(QStringLiteral("restants")) || t == QStringLiteral("Soldé");
    });
}

// The record of `classe` opened from « Classes », its « Paiements » tab clicked: the record and
// its tabs in `fiche` and `onglets` (call it under ASSERT_NO_FATAL_FAILURE).
inline void ouvrir_les_paiements_de_la_classe(espace::Espace& e, const QString& classe,
                                              fiche_classe::FicheClasse*& fiche, QTabWidget*& onglets) {
    using inscriptions_essai::attendre;
    ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("r:classes")));
    ressource::EcranRessource* classes = nullptr;
    ASSERT_TRUE(attendre([&] {
        classes = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
        return classes && classes->tableau->rowCount() > 0;
    }));
    ASSERT_TRUE(inscriptions_essai::cliquer_la_ligne(*classes, classe));
    QPushButton* ouvrir = parcours::bouton(e, QStringLiteral("Ouvrir la fiche"), 5000);
    ASSERT_NE(ouvrir, nullptr);
    inscriptions_essai::cliquer(ouvrir);
    fiche = nullptr;
    ASSERT_TRUE(attendre([&] {
        for (auto* f : e.findChildren<fiche_classe::FicheClasse*>())
            if (f->isVisible() && !f->est_finie()) fiche = f;
        return fiche != nullptr;
    }));
    onglets = fiche->findChild<QTabWidget*>();
    ASSERT_NE(onglets, nullptr);
    ASSERT_TRUE(attendre([&] {
        for (int i = 0; i < onglets->count(); ++i)
            if (onglets->tabText(i) == QStringLiteral("Paiements")) return true;
        return false;
    }));
    cliquer_l_onglet(onglets, QStringLiteral("Paiements"));
}

}  // namespace argent_essai
