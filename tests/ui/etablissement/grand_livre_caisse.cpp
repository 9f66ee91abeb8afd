// CTest label: bureau_usage_suite
// The ledger follows the cash desk: on one school of the demo, a payment recorded on the
// workstation (from a row of « Impayés », « Enregistrer le versement… », « Espèces »,
// « Enregistrer ») and then cancelled (« Encaissements », its row, « Annuler le versement »)
// moves the cash account 571 and the tuition account 7061 of « Grand livre » by its amount, and
// its cancellation moves them back, once the rail's synchronisation has run.
#include "ui/ressource/caisse_commun.h"

#include "api/etablissement.h"
#include "soutien/clavier_souris.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/etablissement/impayes.h"
#include "ui/ressource/ressource.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

long long francs(const QString& texte) {
    QString chiffres;
    for (const QChar c : texte)
        if (c.isDigit() || (c == QLatin1Char('-') && chiffres.isEmpty())) chiffres += c;
    return chiffres.toLongLong();
}

// The balances (debit minus credit) of the accounts 571 and 7061 as the ledger shows them, after
// a synchronisation from the rail and the ledger opened afresh from its panel entry.
std::pair<long long, long long> soldes_du_livre(espace::Espace& e, bool synchroniser) {
    if (synchroniser) {
        attendre([&] { return e.bouton_synchro->isEnabled(); });
        cliquer(e.bouton_synchro);
        QApplication::processEvents();
        attendre([&] { return e.bouton_synchro->isEnabled(); });
    }
    if (!ouvrir_du_volet(e, QStringLiteral("Grand livre"))) return {-1, -1};
    auto* livre = qobject_cast<ui::grand_livre::EcranGrandLivre*>(e.ecran_courant());
    if (!livre || !attendre([&] { return livre->tableau->rowCount() > 0; })) return {-1, -1};
    essai_commandes::taper(clavier() ? clavier() : livre, Qt::Key_F5);
    attendre([&] { return livre->tableau->rowCount() > 0; });
    long long caisse = 0, mensualites = 0;
    for (int l = 0; l < livre->tableau->rowCount(); ++l) {
        const QString numero = soutien::texte_de_cellule(livre->tableau, l, 0);
        const long long net = francs(soutien::texte_de_cellule(livre->tableau, l, 2)) -
                              francs(soutien::texte_de_cellule(livre->tableau, l, 3));
        if (numero == QLatin1String("571")) caisse += net;
        if (numero == QLatin1String("7061")) mensualites += net;
    }
    return {caisse, mensualites};
}

}  // namespace

TEST(BureauGrandLivreCaisse, UnVersementPuisSonAnnulationFontBougerLeGrandLivre) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_NE(e.selecteur, nullptr);
    int rang_ecole = 0;
    while (rang_ecole < e.selecteur->count() && e.selecteur->itemData(rang_ecole).toString().isEmpty()) ++rang_ecole;
    ASSERT_TRUE(choisir(e.selecteur, rang_ecole));
    ASSERT_NE(e.bouton_synchro, nullptr);
    const auto avant = soldes_du_livre(e, false);
    ASSERT_GE(avant.first, 0);

    // A payment from the unpaid list, in cash.
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Impayés")));
    auto* impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
    ASSERT_NE(impayes, nullptr);
    ASSERT_TRUE(attendre([&] { return impayes->tableau->rowCount() > 0 && !impayes->lignes.empty(); }));
    int rang = -1;
    for (std::size_t r = 0; r < impayes->lignes.size() && rang < 0; ++r) {
        const api::etablissement::Impaye& l = impayes->lignes[r];
        if (l.soldable() && l.montant > 0 && l.type_paiement == QLatin1String("mensualite")) rang = static_cast<int>(r);
    }
    ASSERT_GE(rang, 0);
    const long long montant = impayes->lignes[static_cast<std::size_t>(rang)].montant;
    const QString inscription = impayes->lignes[static_cast<std::size_t>(rang)].inscription;
    cliquer_la_ligne(impayes->tableau, rang);
    QPushButton* enregistrer = bouton(e, QStringLiteral("Enregistrer le versement…"), 5000);
    ASSERT_NE(enregistrer, nullptr);
    cliquer(enregistrer);
    ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }));
    FormulaireRessource* f = formulaire_montre(e);
    ASSERT_TRUE(taper_especes(f));
    QPointer<FormulaireRessource> garde(f);
    cliquer(f->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
    Json verse;
    ASSERT_TRUE(attendre([&] {
        for (const Json& v : lignes_du_serveur(QStringLiteral("encaissements")))
            if (texte_de(v, "inscription") == inscription && texte_de(v, "statut") == QLatin1String("paye") &&
                valeurs::entier_ou(valeurs::champ(v, "montant"), 0) == montant &&
                texte_de(v, "mode_paiement") == QLatin1String("especes"))
                verse = v;
        return !verse.is_null();
    }));

    // The ledger holds it: cash debited, tuition credited.
    const auto apres = soldes_du_livre(e, true);
    EXPECT_EQ(apres.first, avant.first + montant);
    EXPECT_EQ(apres.second, avant.second - montant);

    // Its cancellation from the payments list.
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Encaissements")));
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] {
        for (const Json& l : ecran->lignes)
            if (texte_de(l, "id") == texte_de(verse, "id")) return true;
        return false;
    }));
    int ligne = -1;
    for (std::size_t r = 0; r < ecran->lignes.size(); ++r)
        if (texte_de(ecran->lignes[r], "id") == texte_de(verse, "id")) ligne = static_cast<int>(r);
    cliquer_la_ligne(ecran->tableau, ligne);
    QPushButton* annuler = bouton(e, QStringLiteral("Annuler le versement"), 5000);
    ASSERT_NE(annuler, nullptr);
    {
        modale::GuichetTemporaire guichet(repondre_par(QStringLiteral("Annuler le versement")));
        cliquer(annuler);
        QApplication::processEvents();
    }
    ASSERT_TRUE(attendre([&] {
        return texte_de(ligne_du_serveur(QStringLiteral("encaissements"), texte_de(verse, "id")), "statut") ==
               QLatin1String("annule");
    }));
    const auto annule = soldes_du_livre(e, true);
    EXPECT_EQ(annule.first, avant.first);
    EXPECT_EQ(annule.second, avant.second);
}
