// CTest label: parcours
// A journal entry written as a person does it, on the demo school: the school chosen in the
// workspace's selector, the « Écritures » screen opened from its rail group and panel entry, its
// « Nouveau » button clicked, the label typed, each line's account picked by typing its number in
// the chooser, the line's label and amount typed into the table's cells after a click. « Valider
// l'écriture » clicked sends a balanced entry to the server; an unbalanced one shows the French
// refusal, leaves the buttons off and sends nothing; an entry typed while the whole scope is viewed
// waits for its school, kept as typed, and is sent once the school is chosen in the window.
#include "soutien/banc_des_parcours.h"

#include "soutien/acces/pages.h"
#include "soutien/clavier_souris.h"
#include "ui/etablissement/saisie_ecriture.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;
using saisie_ecriture::NouvelleEcriture;

namespace {

using parcours::saisie_montree;

// The school chosen in the workspace's selector first (an entry belongs to one school's books),
// then the screen, its « Nouveau ».
NouvelleEcriture* ouvrir_la_saisie(espace::Espace& e, bool choisir_l_ecole = true) {
    if (choisir_l_ecole && e.selecteur && e.selecteur->isVisible()) {
        int rang = 0;
        while (rang < e.selecteur->count() && e.selecteur->itemData(rang).toString().isEmpty()) ++rang;
        if (!choisir(e.selecteur, rang)) return nullptr;
    }
    if (!ouvrir_du_volet(e, QStringLiteral("Écritures"))) return nullptr;
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    if (!nouveau) return nullptr;
    cliquer(nouveau);
    attendre([&] { return saisie_montree(e) != nullptr; });
    return saisie_montree(e);
}

// Clicks the cell (`rang`, `colonne`) of the lines' table and types `texte` into it, then Tab.
void taper_dans_la_cellule(QTableWidget* t, int rang, int colonne, const QString& texte) {
    t->scrollTo(t->model()->index(rang, colonne));
    cliquer_ou_est_la_souris(t->viewport(), t->visualRect(t->model()->index(rang, colonne)).center());
    QTest::keyClicks(clavier(), texte);
    QTest::keyClick(clavier(), Qt::Key_Tab);
}

struct Ligne {
    int compte;  // rank of the account in the chooser
    const char* libelle;
    const char* debit;
    const char* credit;
};

// Types one line: the account chosen by typing its number in the chooser's search, then the
// label, the debit and the credit typed into their cells.
void taper_la_ligne(NouvelleEcriture* p, int rang, const Ligne& l) {
    auto* choix = qobject_cast<selecteur::Selecteur*>(p->tableau->cellWidget(rang, saisie_ecriture::COL_COMPTE));
    ASSERT_NE(choix, nullptr);
    ASSERT_GT(choix->count(), l.compte);
    const QString numero = choix->itemText(l.compte).section(QStringLiteral(" — "), 0, 0);
    cliquer(choix);
    ASSERT_TRUE(attendre([&] { return choix->fenetre() && choix->fenetre()->isVisible(); }));
    QTest::keyClicks(clavier(), numero);
    QTest::keyClick(clavier(), Qt::Key_Return);
    ASSERT_TRUE(attendre([&] { return !choix->fenetre()->isVisible(); }));
    ASSERT_EQ(choix->currentIndex(), l.compte) << choix->currentText().toStdString();
    taper_dans_la_cellule(p->tableau, rang, saisie_ecriture::COL_LIBELLE, QString::fromLatin1(l.libelle));
    if (*l.debit) taper_dans_la_cellule(p->tableau, rang, saisie_ecriture::COL_DEBIT, QString::fromLatin1(l.debit));
    if (*l.credit) taper_dans_la_cellule(p->tableau, rang, saisie_ecriture::COL_CREDIT, QString::fromLatin1(l.credit));
}

std::vector<Json> ecritures_du_serveur(const QString& libelle) {
    std::vector<Json> r;
    for (const Json& l : lignes_du_serveur(QStringLiteral("ecritures")))
        if (texte_de(l, "libelle") == libelle) r.push_back(l);
    return r;
}

// The texts of the visible labels and banners of the page.
QString ce_que_dit(QWidget* p) {
    QStringList textes;
    for (widgets::Bandeau* b : p->findChildren<widgets::Bandeau*>())
        if (b->isVisible()) textes << b->texte();
    return textes.join(QLatin1Char('\n'));
}

}  // namespace

TEST(ParcoursBureauEcriture, UneEcritureEquilibreeTapeeArriveAuServeur) {
    Poste poste;
    NouvelleEcriture* p = ouvrir_la_saisie(*poste.e);
    ASSERT_NE(p, nullptr);
    const QString libelle = QStringLiteral("Regularisation caisse parcours");
    cliquer(p->libelle);
    ASSERT_EQ(clavier(), p->libelle);
    QTest::keyClicks(clavier(), libelle);
    taper_la_ligne(p, 0, {1, "Caisse", "25000", ""});
    ASSERT_FALSE(HasFailure());
    taper_la_ligne(p, 1, {2, "Contrepartie", "", "25000"});
    ASSERT_FALSE(HasFailure());
    // The accounts the person picked, as the choosers now hold them.
    QString comptes[2];
    for (int rang = 0; rang < 2; ++rang)
        comptes[rang] = qobject_cast<selecteur::Selecteur*>(p->tableau->cellWidget(rang, saisie_ecriture::COL_COMPTE))
                            ->currentData()
                            .toString();
    EXPECT_TRUE(p->totaux->text().endsWith(QStringLiteral("équilibrée"))) << p->totaux->text().toStdString();

    ASSERT_TRUE(p->bouton_enregistrer->isEnabled()) << ce_que_dit(p).toStdString();
    QPointer<NouvelleEcriture> garde(p);
    cliquer(p->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); })) << ce_que_dit(p).toStdString();
    std::vector<Json> trouvees;
    ASSERT_TRUE(attendre([&] {
        trouvees = ecritures_du_serveur(libelle);
        return !trouvees.empty();
    }));
    ASSERT_EQ(trouvees.size(), 1u);
    const Json& ecrite = trouvees.front();
    EXPECT_EQ(texte_de(ecrite, "statut"), QStringLiteral("validee"));
    ASSERT_TRUE(ecrite.contains("lignes") && ecrite["lignes"].is_array() && ecrite["lignes"].size() == 2)
        << ecrite.dump();
    const struct {
        QString compte, libelle, debit, credit;
    } attendues[] = {{comptes[0], QStringLiteral("Caisse"), QStringLiteral("25000"), QStringLiteral("0")},
                     {comptes[1], QStringLiteral("Contrepartie"), QStringLiteral("0"), QStringLiteral("25000")}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Json& l = ecrite["lignes"][i];
        EXPECT_EQ(texte_de(l, "compte"), attendues[i].compte);
        EXPECT_EQ(texte_de(l, "libelle"), attendues[i].libelle);
        EXPECT_EQ(texte_de(l, "debit").toDouble(), attendues[i].debit.toDouble());
        EXPECT_EQ(texte_de(l, "credit").toDouble(), attendues[i].credit.toDouble());
    }
}

TEST(ParcoursBureauEcriture, UneEcritureDesequilibreeEstRefuseeEnFrancaisSansRienEnvoyer) {
    Poste poste;
    NouvelleEcriture* p = ouvrir_la_saisie(*poste.e);
    ASSERT_NE(p, nullptr);
    const QString libelle = QStringLiteral("Ecart parcours");
    cliquer(p->libelle);
    QTest::keyClicks(clavier(), libelle);
    taper_la_ligne(p, 0, {1, "Caisse", "5000", ""});
    ASSERT_FALSE(HasFailure());
    taper_la_ligne(p, 1, {2, "Contrepartie", "", "3000"});
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(ce_que_dit(p), QStringLiteral("L'écriture n'est pas équilibrée : 5 000 au débit contre 3 000 au crédit "
                                            "(écart de 2 000)."));
    EXPECT_FALSE(p->bouton_enregistrer->isEnabled());
    EXPECT_FALSE(p->bouton_brouillard->isEnabled());
    // The person clicks the button anyway, then presses Return in the label: the page stays.
    cliquer(p->bouton_enregistrer);
    cliquer(p->libelle);
    QTest::keyClick(clavier(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(p->est_finie());
    EXPECT_EQ(saisie_montree(*poste.e), p);
    EXPECT_EQ(poste.file.nombre(), 0);
    EXPECT_TRUE(ecritures_du_serveur(libelle).empty());
}

// Opened while the whole scope is viewed, the entry names no school yet: the window asks it, keeps
// its buttons off and says why, and keeps everything typed; the school then chosen in the
// window's own chooser, the same button sends it.
TEST(ParcoursBureauEcriture, SansEcoleLeRefusEstDitEtLaSaisieGardeeJusquAuChoixDeLEcole) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_NE(e.selecteur, nullptr);
    ASSERT_TRUE(e.selecteur->currentData().toString().isEmpty()) << "the whole scope is viewed";
    NouvelleEcriture* p = ouvrir_la_saisie(e, false);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->ecole, nullptr);
    const QString libelle = QStringLiteral("Dotation sans ecole parcours");
    cliquer(p->libelle);
    QTest::keyClicks(clavier(), libelle);
    taper_la_ligne(p, 0, {1, "Dotation", "8000", ""});
    ASSERT_FALSE(HasFailure());
    taper_la_ligne(p, 1, {2, "Contrepartie", "", "8000"});
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(p->bouton_enregistrer->isEnabled());

    QPointer<NouvelleEcriture> garde(p);
    cliquer(p->bouton_enregistrer);
    QApplication::processEvents();
    ASSERT_TRUE(garde);
    EXPECT_FALSE(p->est_finie());
    EXPECT_EQ(ce_que_dit(p), saisie_ecriture::ECOLE_REQUISE) << ce_que_dit(p).toStdString();
    EXPECT_EQ(p->libelle->text(), libelle);
    EXPECT_EQ(essai::acces(p)._texte(0, saisie_ecriture::COL_DEBIT), QStringLiteral("8000"));
    EXPECT_EQ(essai::acces(p)._texte(1, saisie_ecriture::COL_CREDIT), QStringLiteral("8000"));
    EXPECT_EQ(poste.file.nombre(), 0);
    EXPECT_TRUE(ecritures_du_serveur(libelle).empty());

    ASSERT_TRUE(choisir(p->ecole, 1));
    ASSERT_TRUE(garde) << "choosing the school keeps the page";
    ASSERT_EQ(saisie_montree(e), p);
    cliquer(p->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); })) << (garde ? ce_que_dit(p).toStdString() : "");
    EXPECT_TRUE(attendre([&] { return ecritures_du_serveur(libelle).size() == 1; }));
}
