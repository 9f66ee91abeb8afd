// CTest label: bureau_usage
// A manual journal entry written while « Tout mon périmètre » is viewed, as the accountant does
// it: « Écritures » opened from its panel entry, « Nouveau » clicked; the window asks the school
// (the view holds two), keeps its buttons off and says why until one is chosen; the school picked
// in its chooser, « Valider l'écriture » sends the entry to that school's books. A refusal names
// the fields by the labels the person reads, never by their keys.
#include "ui/ressource/caisse_commun.h"

#include "api/client.h"
#include "soutien/clavier_souris.h"
#include "ui/etablissement/saisie_ecriture.h"
#include "ui/ressource/ressource.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

using namespace caisse;
using saisie_ecriture::NouvelleEcriture;

namespace {

using parcours::saisie_montree;

QString ce_que_dit(QWidget* p) {
    QStringList textes;
    for (widgets::Bandeau* b : p->findChildren<widgets::Bandeau*>())
        if (b->isVisible()) textes << b->texte();
    return textes.join(QLatin1Char('\n'));
}

// One line typed: its account picked by typing its number in the chooser, then its label and
// amounts typed into the cells after a click.
void taper_la_ligne(NouvelleEcriture* p, int rang, int compte, const QString& libelle, const QString& debit,
                    const QString& credit) {
    auto* choix = qobject_cast<selecteur::Selecteur*>(p->tableau->cellWidget(rang, saisie_ecriture::COL_COMPTE));
    ASSERT_NE(choix, nullptr);
    ASSERT_GT(choix->count(), compte);
    ASSERT_TRUE(choisir(choix, compte)) << choix->currentText().toStdString();
    const auto taper = [p, rang](int colonne, const QString& texte) {
        if (texte.isEmpty()) return;
        p->tableau->scrollTo(p->tableau->model()->index(rang, colonne));
        auto* t = p->tableau;
        cliquer_ou_est_la_souris(t->viewport(), t->visualRect(t->model()->index(rang, colonne)).center());
        QTest::keyClicks(clavier(), texte);
        QTest::keyClick(clavier(), Qt::Key_Tab);
    };
    taper(saisie_ecriture::COL_LIBELLE, libelle);
    taper(saisie_ecriture::COL_DEBIT, debit);
    taper(saisie_ecriture::COL_CREDIT, credit);
}

}  // namespace

TEST(CaisseEcritures, UneEcritureSaisieSurToutLePerimetreDemandeLEcoleEtArriveDansSesLivres) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_NE(e.selecteur, nullptr);
    ASSERT_TRUE(e.selecteur->currentData().toString().isEmpty()) << "« Tout mon périmètre » is viewed";
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Écritures")));
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr);
    cliquer(nouveau);
    ASSERT_TRUE(attendre([&] { return saisie_montree(e) != nullptr; }));
    NouvelleEcriture* p = saisie_montree(e);
    ASSERT_NE(p->ecole, nullptr) << "the view holds two schools: the window asks which";
    ASSERT_TRUE(p->ecole->isVisible());
    ASSERT_TRUE(p->ecole->currentData().toString().isEmpty());

    const QString libelle = QStringLiteral("Dotation perimetre caisse");
    cliquer(p->libelle);
    QTest::keyClicks(clavier(), libelle);
    taper_la_ligne(p, 0, 1, QStringLiteral("Dotation"), QStringLiteral("12000"), QString());
    ASSERT_FALSE(HasFailure());
    taper_la_ligne(p, 1, 2, QStringLiteral("Contrepartie"), QString(), QStringLiteral("12000"));
    ASSERT_FALSE(HasFailure());
    // Balanced and labelled, but no school yet: nothing can leave, and the window says why.
    EXPECT_TRUE(p->totaux->text().endsWith(QStringLiteral("équilibrée"))) << p->totaux->text().toStdString();
    EXPECT_FALSE(p->bouton_enregistrer->isEnabled());
    EXPECT_FALSE(p->bouton_brouillard->isEnabled());
    EXPECT_EQ(ce_que_dit(p), QStringLiteral("Choisissez l'école de cette écriture."));

    const QString ecole = p->ecole->itemData(2).toString();
    ASSERT_FALSE(ecole.isEmpty());
    ASSERT_TRUE(choisir(p->ecole, 2));
    ASSERT_TRUE(p->bouton_enregistrer->isEnabled()) << ce_que_dit(p).toStdString();
    QPointer<NouvelleEcriture> garde(p);
    cliquer(p->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); })) << (garde ? ce_que_dit(p).toStdString() : "");

    Json ecrite;
    ASSERT_TRUE(attendre([&] {
        for (const Json& l : lignes_du_serveur(QStringLiteral("ecritures")))
            if (texte_de(l, "libelle") == libelle) ecrite = l;
        return !ecrite.is_null();
    }));
    EXPECT_EQ(texte_de(ecrite, "ecole"), ecole) << ecrite.dump();
    EXPECT_EQ(texte_de(ecrite, "statut"), QStringLiteral("validee"));
    ASSERT_TRUE(valeurs::champ(ecrite, "lignes").is_array());
    EXPECT_EQ(valeurs::champ(ecrite, "lignes").size(), 2u);
}

// The instance's own refusal of an entry that names no school, told with the window's labels.
TEST(CaisseEcritures, UnRefusNommeLesChampsParLeursLibelles) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    api::client::ClientApi client(i.racine_api());
    client.connecter(i.identifiant(), i.mot_de_passe());
    try {
        client.post(QStringLiteral("/ressources/ecritures/"),
                    Json{{"libelle", "Sans ecole"}, {"date", "2026-01-10"}, {"lignes", Json::array()}});
        FAIL() << "an entry without a school over two schools is refused";
    } catch (const ErreurApi& erreur) {
        ASSERT_TRUE(valeurs::champ(erreur.corps, "champs").contains("ecole")) << erreur.corps.dump();
        const QString dit = saisie_ecriture::raison(erreur);
        EXPECT_TRUE(dit.contains(QStringLiteral("École : "))) << dit.toStdString();
        EXPECT_FALSE(dit.contains(QStringLiteral("ecole :"))) << dit.toStdString();
    }
}
