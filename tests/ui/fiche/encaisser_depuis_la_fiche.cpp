// CTest label: bureau_usage_suite
// The payment form asked from a pupil's record, as a secretary works: « Encaisser » in the record
// opens the form over it, its month written in words under the number and its pupil list naming
// each pupil's class and matricule; « Annuler » comes back to the record; a save comes back to it
// too, read again with the payment, and offers the receipt in its banner. The record's class
// button opens the class's record over it, whose « Fermer » comes back to the pupil.
#include "ui/ressource/caisse_commun.h"

#include "soutien/espace_sur_miroir_donne.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/document.h"
#include "ui/kit/nombre.h"
#include "ui/ressource/ressource.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

long long reste_de(const Json& ligne) {
    return valeurs::entier_ou(valeurs::champ(ligne, "montant_du"), 0) -
           valeurs::entier_ou(valeurs::champ(ligne, "montant_verse"), 0);
}

// What the record's schedule says was paid in all.
long long verse(const Json& fiche) {
    long long total = 0;
    for (const Json& l : valeurs::champ(fiche, "echeancier"))
        total += valeurs::entier_ou(valeurs::champ(l, "montant_verse"), 0);
    return total;
}

}  // namespace

TEST(BureauResteAFiche, LeVersementDepuisLaFicheRevientALaFicheEtOffreLeRecu) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);

    // The first pupil of the list who still owes an instalment, his record opened by a double click.
    Json du;
    fiche::FicheEleve* f = soutien::premiere_fiche_qui(e, *eleves, 15, [&](fiche::FicheEleve& g) {
        du = Json();
        for (const Json& l : g.fiche["echeancier"])
            if (du.is_null() && reste_de(l) > 0) du = l;
        return !du.is_null() && !g.bouton_encaisser->isHidden();
    });
    ASSERT_NE(f, nullptr) << "none of the first pupils owes an instalment";
    QPointer<fiche::FicheEleve> garde_fiche(f);
    const long long avant = verse(f->fiche);
    const QDate limite = QDate::fromString(texte_de(du, "date_limite").left(10), Qt::ISODate);
    const bool frais = texte_de(du, "libelle").startsWith(QStringLiteral("Frais"));
    const QString matricule = texte_de(valeurs::champ(f->fiche, "eleve"), "matricule");
    const QString classe = texte_de(valeurs::champ(f->fiche, "inscription"), "classe_nom");
    ASSERT_FALSE(matricule.isEmpty());

    // « Encaisser »: the form over the record, its month in words, its pupils told apart.
    cliquer(f->bouton_encaisser);
    FormulaireRessource* form = nullptr;
    ASSERT_TRUE(attendre([&] { return (form = formulaire_montre(e)) != nullptr; }));
    EXPECT_EQ(e.ecran_courant(), form);
    ASSERT_NE(form->mois_en_lettres, nullptr);
    const QString mois_attendu = frais ? QStringLiteral("Frais d'inscription")
                                       : QLocale(QLocale::French).standaloneMonthName(limite.month()) +
                                             QLatin1Char(' ') + QString::number(limite.year());
    EXPECT_EQ(form->mois_en_lettres->text(), mois_attendu);
    EXPECT_TRUE(form->mois_en_lettres->isVisible());
    auto* eleve = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("inscription")));
    ASSERT_NE(eleve, nullptr);
    EXPECT_TRUE(eleve->currentText().endsWith(QStringLiteral(" — ") + classe + QStringLiteral(" · ") + matricule))
        << eleve->currentText().toStdString();
    QSet<QString> textes;
    for (int i = 1; i < eleve->count(); ++i) {
        EXPECT_FALSE(textes.contains(eleve->itemText(i))) << eleve->itemText(i).toStdString() << " twice";
        textes.insert(eleve->itemText(i));
    }
    // Another month typed reads in words at once.
    auto* mois = qobject_cast<nombre::ChampNombre*>(form->widget(QStringLiteral("mois")));
    ASSERT_NE(mois, nullptr);
    auto* annee = qobject_cast<nombre::ChampNombre*>(form->widget(QStringLiteral("annee")));
    ASSERT_NE(annee, nullptr);
    auto* type = qobject_cast<QComboBox*>(form->widget(QStringLiteral("type_paiement")));
    if (!frais) {
        cliquer(mois);
        QTest::keyClick(mois, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(mois, QStringLiteral("3"));
        EXPECT_EQ(form->mois_en_lettres->text(), QStringLiteral("mars ") + annee->text());
    }

    // « Annuler »: back on the record.
    QPointer<FormulaireRessource> garde(form);
    cliquer(form->bouton_annuler);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == f; }));
    ASSERT_FALSE(garde_fiche.isNull());

    // Again, and saved in cash: back on the record, read again with the payment, its receipt offered.
    cliquer(f->bouton_encaisser);
    ASSERT_TRUE(attendre([&] { return (form = formulaire_montre(e)) != nullptr; }));
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(taper_especes(form));
    garde = form;
    cliquer(form->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == f; }));
    ASSERT_TRUE(attendre([&] { return verse(f->fiche) == avant + reste_de(du); }))
        << verse(f->fiche) << " after " << avant;
    QPushButton* recu = f->bandeau->bouton();
    ASSERT_TRUE(f->bandeau->isVisible());
    ASSERT_TRUE(recu->isVisible());
    EXPECT_EQ(recu->text(), ressource::VOIR_LE_RECU);
    cliquer(recu);
    document::ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(attendre([&] { return (apercu = qobject_cast<document::ApercuPdf*>(e.ecran_courant())) != nullptr; }));
    EXPECT_TRUE(apercu->titre->text().startsWith(QStringLiteral("Reçu "))) << apercu->titre->text().toStdString();
    EXPECT_GE(apercu->pages(), 1);
    QPointer<document::ApercuPdf> garde_apercu(apercu);
    QTest::keyClick(apercu, Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return garde_apercu.isNull() || garde_apercu->est_finie(); }));
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == f; }));

    // The class's record over the pupil's; its « Fermer » comes back to him.
    ASSERT_FALSE(f->bouton_classe->isHidden());
    cliquer(f->bouton_classe);
    fiche_classe::FicheClasse* c = nullptr;
    ASSERT_TRUE(attendre([&] { return (c = qobject_cast<fiche_classe::FicheClasse*>(e.ecran_courant())) != nullptr; }));
    cliquer(c->bouton_fermer);
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == f; }));
    cliquer(f->bouton_fermer);
    EXPECT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
}
