// CTest label: ecrans_usage
// The palette finds what its hint promises, in the account's scope, and a jump shows its row: the
// head, a search left in the pupils' list, picks another pupil in the palette and lands on his
// record, his row chosen in the list; the teacher's « Camara » finds the pupil of his class of that
// name and opens his record over « Mes classes »; a class prefix with words that find nothing says
// a sentence.
#include "soutien/banc_des_parcours.h"
#include "ui/cadre/palette.h"
#include "ui/enseignant/classes.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/ressource.h"

#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

// The palette opened by the floating search button, `texte` typed into its field.
ui::recherche::PaletteRecherche* chercher(espace::Espace& e, const QString& texte) {
    cliquer(e.bouton_flottant);
    if (!attendre([&] { return e.palette && e.palette->isVisible(); }, 5000)) return nullptr;
    // The offscreen platform gives no keyboard to a new window by itself.
    QApplication::setActiveWindow(e.palette);
    QTest::keyClicks(e.palette->champ, texte);
    QApplication::processEvents();
    return e.palette;
}

// ↓ pressed in the palette until its current row reads `contient`; false when none does.
bool descendre_jusqu_a(ui::recherche::PaletteRecherche* p, const QString& contient) {
    for (int i = 0; i <= p->liste->count(); ++i) {
        if (p->liste->currentItem() && p->liste->currentItem()->text().contains(contient)) return true;
        QTest::keyClick(p->champ, Qt::Key_Down);
    }
    return false;
}

// The pupil's record shown over the workspace, none when no record is up.
fiche::FicheEleve* fiche_montree(espace::Espace& e) {
    for (fiche::FicheEleve* f : e.findChildren<fiche::FicheEleve*>())
        if (f->isVisible()) return f;
    return nullptr;
}

}  // namespace

TEST(PaletteQuiTrouve, UnSautMontreSaLigneQuelleQueSoitLaRechercheLaissee) {
    Poste poste;
    espace::Espace& e = *poste.e;
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"), 6);
    ASSERT_NE(eleves, nullptr);
    ASSERT_GT(eleves->lignes.size(), 6u);
    const Json premier = eleves->lignes.front();
    const Json autre = eleves->lignes.at(6);
    const QString nom_premier = valeurs::texte_de(premier, "nom_complet");
    const QString nom_autre = valeurs::texte_de(autre, "nom_complet");
    ASSERT_NE(nom_premier, nom_autre);

    // The list narrowed to the first pupil by its search, left so.
    cliquer(eleves->recherche);
    QTest::keyClicks(eleves->recherche, sans_accents(nom_premier));
    ASSERT_TRUE(attendre([&] {
        for (const Json& l : eleves->lignes)
            if (valeurs::texte_de(l, "id") == valeurs::texte_de(autre, "id")) return false;
        return !eleves->lignes.empty();
    }));

    // The other pupil picked in the palette: his record, his row chosen, no false sentence.
    ui::recherche::PaletteRecherche* p = chercher(e, sans_accents(nom_autre));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(descendre_jusqu_a(p, nom_autre + QStringLiteral("  —  Élève"))) << p->textes().join('\n').toStdString();
    QTest::keyClick(p->champ, Qt::Key_Return);
    fiche::FicheEleve* f = nullptr;
    EXPECT_TRUE(attendre([&] { return (f = fiche_montree(e)) != nullptr; })) << eleves->bandeau->texte().toStdString();
    EXPECT_EQ(eleves->courant, valeurs::texte_de(autre, "id"));
    EXPECT_FALSE(eleves->bandeau->texte().contains(QStringLiteral("Cette ligne n'est pas")))
        << eleves->bandeau->texte().toStdString();
    if (f) QTest::keyClick(f, Qt::Key_Escape);
}

TEST(PaletteQuiTrouve, LEnseignantTrouveUnEleveDeSaClasseEtOuvreSaFiche) {
    PosteEnseignant poste(/*avec_miroir=*/true);
    espace::Espace& e = *poste.espace;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("classes")));
    ASSERT_TRUE(attendre([&] { return poste.miroir->compter(QStringLiteral("eleves")) > 0; }, 60000));
    // A pupil of his classes named Camara (the demo's « Cheick Camara »).
    QString camara;
    QString identifiant;
    for (const Json& l : poste.miroir->lister(QStringLiteral("eleves")))
        if (valeurs::texte_de(l, "nom_complet").contains(QStringLiteral("Camara")) && camara.isEmpty()) {
            camara = valeurs::texte_de(l, "nom_complet");
            identifiant = valeurs::texte_de(l, "id");
        }
    ASSERT_FALSE(camara.isEmpty()) << "aucun élève Camara dans ses classes";

    ui::recherche::PaletteRecherche* p = chercher(e, QStringLiteral("Camara"));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(descendre_jusqu_a(p, camara + QStringLiteral("  —  Élève"))) << p->textes().join('\n').toStdString();
    QTest::keyClick(p->champ, Qt::Key_Return);
    fiche::FicheEleve* f = nullptr;
    ASSERT_TRUE(attendre([&] { return (f = fiche_montree(e)) != nullptr; }));
    // Over « Mes classes », as from the class's list.
    EXPECT_TRUE(qobject_cast<ui::classes::EcranClasses*>(f->origine.data()) != nullptr);
    EXPECT_EQ(valeurs::texte_de(f->ligne, "id"), identifiant);
    QTest::keyClick(f, Qt::Key_Escape);
}

TEST(PaletteQuiTrouve, UnPrefixeSuiviDeMotsQuiNeTrouventRienLeDit) {
    Poste poste;
    espace::Espace& e = *poste.e;
    struct Cas {
        QString texte;
        bool phrase;  // the sentence alone
    };
    for (const Cas& cas : {Cas{QStringLiteral("#1re zzq"), true}, Cas{QStringLiteral("@zzq"), true},
                           Cas{QStringLiteral("zzq"), true}, Cas{QStringLiteral("#"), false}}) {
        SCOPED_TRACE(cas.texte.toStdString());
        ui::recherche::PaletteRecherche* p = chercher(e, cas.texte);
        ASSERT_NE(p, nullptr);
        const QStringList textes = p->textes();
        EXPECT_FALSE(textes.isEmpty()) << "une liste vide, sans phrase";
        EXPECT_EQ(textes == QStringList{ui::recherche::AUCUN_RESULTAT}, cas.phrase) << textes.join('\n').toStdString();
        QTest::keyClick(p->champ, Qt::Key_Escape);
        ASSERT_TRUE(attendre([&] { return !e.palette || !e.palette->isVisible(); }, 5000));
        QApplication::setActiveWindow(&e);
    }
}
