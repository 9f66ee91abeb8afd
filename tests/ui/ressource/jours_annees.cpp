// CTest label: donnees_justes
// The year the first school prepares is a year to come wherever the workstation names it: the
// demo instance serves the server's word for it, and the year chooser, its banner and the command
// palette, reached by a person's gestures, write « à venir », never « archive ».
#include "ui/ressource/jours_banc.h"

#include "socle/raccourcis.h"
#include "ui/cadre/palette.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

// The label of the year the instance serves as to come in that school; empty when none.
QString annee_a_venir(const QString& ecole) {
    soutien::InstanceDemo& i = jours::instance();
    const Json page =
        i.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/annees-scolaires/?taille=100"), nullptr, i.jeton())
            .json;
    QString libelle;
    for (const Json& a : valeurs::champ(page, "results")) {
        const QString etat = valeurs::texte_ou_vide(a, "etat");
        // Only the server's words for a year's state.
        EXPECT_TRUE(etat == QLatin1String("a_venir") || etat == QLatin1String("en_cours") ||
                    etat == QLatin1String("cloturee"))
            << etat.toStdString();
        if (etat == QLatin1String("a_venir") && valeurs::texte_ou_vide(a, "ecole") == ecole)
            libelle = valeurs::texte_ou_vide(a, "libelle");
    }
    return libelle;
}

ui::recherche::PaletteRecherche* palette_montree(QWidget& fenetre) {
    for (auto* p : fenetre.findChildren<ui::recherche::PaletteRecherche*>())
        if (p->isVisible()) return p;
    return nullptr;
}

TEST(JoursAnnees, l_annee_en_preparation_est_a_venir_et_jamais_archive) {
    const jours::Calendrier& cal = jours::calendrier();
    const QString libelle = annee_a_venir(cal.ecole);
    ASSERT_FALSE(libelle.isEmpty());
    auto poste = jours::direction(cal.ecole);
    espace::Espace& e = *poste->espace;
    ASSERT_NE(e.selecteur_annee, nullptr);
    ASSERT_TRUE(attendre([&] { return e.selecteur_annee->count() > 1; }));

    // The chooser: the year to come named so.
    int rang = -1;
    for (int k = 0; k < e.selecteur_annee->count(); ++k)
        if (e.selecteur_annee->itemText(k).startsWith(libelle)) rang = k;
    ASSERT_GE(rang, 0);
    EXPECT_EQ(e.selecteur_annee->itemText(rang), libelle + QStringLiteral(" (à venir)"));

    // The palette, opened by its key, its year command typed: the year to come, not an archive.
    const QKeySequence touche(raccourcis::touche(QStringLiteral("palette")), QKeySequence::PortableText);
    QWidget* clavier = QApplication::focusWidget() ? QApplication::focusWidget() : &e;
    QTest::keyClick(clavier, touche[0].key(), touche[0].keyboardModifiers());
    ASSERT_TRUE(attendre([&] { return palette_montree(e) != nullptr; }));
    ui::recherche::PaletteRecherche* p = palette_montree(e);
    QTest::keyClicks(p->champ, QStringLiteral("Changer d'annee"));
    QApplication::processEvents();
    QStringList lignes;
    for (int k = 0; k < p->liste->count(); ++k)
        if (p->liste->item(k)->text().contains(libelle)) lignes << p->liste->item(k)->text();
    ASSERT_FALSE(lignes.isEmpty());
    for (const QString& l : lignes) {
        EXPECT_FALSE(l.contains(QStringLiteral("archive"))) << l.toStdString();
        EXPECT_TRUE(l.contains(QStringLiteral("à venir"))) << l.toStdString();
    }
    QTest::keyClick(p->champ, Qt::Key_Escape);
    QApplication::processEvents();

    // Chosen as a person does: its banner says a year to come.
    ASSERT_TRUE(parcours::choisir(e.selecteur_annee, rang));
    ASSERT_TRUE(attendre([&] { return e.bandeau_annee->isVisible(); }));
    EXPECT_EQ(e.bandeau_annee->texte(), QStringLiteral("Année ") + libelle + QStringLiteral(" — à venir"));
    EXPECT_FALSE(e.bandeau_annee->texte().contains(QStringLiteral("archive")));
}

}  // namespace
