// CTest label: bureau_usage_suite
// « Encaisser » from a pupil's record fills the payment form as « Enregistrer le versement… » of
// the unpaid list does: the pupils list, a pupil opened by a double click, « Encaisser » clicked;
// the form holds his enrolment and school, the first instalment he still owes (type, month,
// year) and what remains of it.
#include "ui/ressource/caisse_commun.h"

#include "soutien/espace_sur_miroir_donne.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/nombre.h"
#include "ui/ressource/ressource.h"

#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>

using namespace caisse;

TEST(BureauEncaisserDeLaFiche, LeFormulaireEstRempliCommeDepuisLesImpayes) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);

    // The first pupil of the list who still owes an instalment.
    Json du;
    fiche::FicheEleve* f = soutien::premiere_fiche_qui(e, *eleves, 15, [&](fiche::FicheEleve& g) {
        du = Json();
        for (const Json& l : g.fiche["echeancier"])
            if (du.is_null() && valeurs::entier_ou(valeurs::champ(l, "montant_du"), 0) >
                                    valeurs::entier_ou(valeurs::champ(l, "montant_verse"), 0))
                du = l;
        return !du.is_null() && !g.bouton_encaisser->isHidden();
    });
    ASSERT_NE(f, nullptr) << "none of the first pupils owes an instalment";
    const QString inscription = texte_de(valeurs::champ(f->fiche, "inscription"), "id");
    const QDate limite = QDate::fromString(texte_de(du, "date_limite").left(10), Qt::ISODate);
    const bool frais = texte_de(du, "libelle").startsWith(QStringLiteral("Frais"));

    cliquer(f->bouton_encaisser);
    ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }));
    FormulaireRessource* form = formulaire_montre(e);
    auto* eleve = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("inscription")));
    ASSERT_NE(eleve, nullptr);
    EXPECT_EQ(eleve->currentData().toString(), inscription);
    auto* type = qobject_cast<QComboBox*>(form->widget(QStringLiteral("type_paiement")));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentData().toString(), frais ? QStringLiteral("inscription") : QStringLiteral("mensualite"));
    const auto entier = [&](const char* cle) {
        auto* champ = qobject_cast<nombre::ChampNombre*>(form->widget(QString::fromLatin1(cle)));
        return champ ? valeurs::entier_ou(champ->valeur(), -1) : -1;
    };
    EXPECT_EQ(entier("montant"), valeurs::entier_ou(valeurs::champ(du, "montant_du"), 0) -
                                     valeurs::entier_ou(valeurs::champ(du, "montant_verse"), 0));
    EXPECT_EQ(entier("mois"), frais ? 0 : limite.month());
    EXPECT_EQ(entier("annee"), limite.year());
    // Left by Escape, the payment given up when the form asks.
    QPointer<FormulaireRessource> garde(form);
    soutien::ReponseAuDialogue reponse(QStringLiteral("Fermer sans enregistrer"));
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
}
