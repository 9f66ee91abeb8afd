// CTest label: bureau_usage
// Payments recorded as the office does it, on the demo school viewed as a whole (both schools):
// from a row of « Impayés », « Enregistrer le versement… » opens the payments form on that pupil,
// his school and that instalment; « Espèces » typed and « Enregistrer » clicked, the instance
// holds the payment dated today for that pupil, and the home's « Encaissé ce mois » counts it. A
// new form chooses no pupil by itself, and a change of school empties the pupil instead of
// putting another child in his place. The instance refuses a payment without its day.
#include "ui/ressource/caisse_commun.h"

#include "api/etablissement.h"
#include "soutien/jour_des_essais.h"
#include "ui/etablissement/impayes.h"
#include "ui/kit/nombre.h"
#include "ui/ressource/ressource.h"

#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

long long entier_de(const Json& v) { return valeurs::entier_ou(v, -1); }

}  // namespace

TEST(CaisseVersements, UnVersementDepuisUnImpayeArriveDatePourCetEleveEtCompteCeMois) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(poste.demo.client->ecole.isEmpty()) << "the whole scope is viewed";
    const std::optional<long long> avant = encaisse_ce_mois(e);
    ASSERT_TRUE(avant.has_value()) << "the home shows « Encaissé ce mois »";

    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Impayés")));
    auto* impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
    ASSERT_NE(impayes, nullptr);
    ASSERT_TRUE(attendre([&] { return impayes->tableau->rowCount() > 0 && !impayes->lignes.empty(); }));
    // The first monthly instalment still owed that a payment can settle.
    int rang = -1;
    for (std::size_t r = 0; r < impayes->lignes.size() && rang < 0; ++r) {
        const api::etablissement::Impaye& l = impayes->lignes[r];
        if (l.soldable() && l.montant > 0 && l.type_paiement == QLatin1String("mensualite")) rang = static_cast<int>(r);
    }
    ASSERT_GE(rang, 0) << "the demo school has unpaid instalments";
    const api::etablissement::Impaye du = impayes->lignes[static_cast<std::size_t>(rang)];
    const std::optional<Json> inscription = poste.demo.miroir->lire(QStringLiteral("inscriptions"), du.inscription);
    ASSERT_TRUE(inscription.has_value());
    const QString ecole = texte_de(*inscription, "ecole");
    ASSERT_FALSE(ecole.isEmpty());

    cliquer_la_ligne(impayes->tableau, rang);
    QPushButton* enregistrer = bouton(e, QStringLiteral("Enregistrer le versement…"), 5000);
    ASSERT_NE(enregistrer, nullptr) << "a chosen unpaid row offers its payment";
    cliquer(enregistrer);
    ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }));
    FormulaireRessource* f = formulaire_montre(e);

    // The form holds that pupil, his school and that instalment.
    ASSERT_NE(f->choix_ecole, nullptr) << "two schools are viewed: the form names the school";
    EXPECT_EQ(f->choix_ecole->currentData().toString(), ecole) << f->choix_ecole->currentText().toStdString();
    auto* eleve = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("inscription")));
    ASSERT_NE(eleve, nullptr);
    EXPECT_EQ(eleve->currentData().toString(), du.inscription) << eleve->currentText().toStdString();
    auto* montant = qobject_cast<nombre::ChampNombre*>(f->widget(QStringLiteral("montant")));
    ASSERT_NE(montant, nullptr);
    EXPECT_EQ(entier_de(montant->valeur()), du.montant);
    EXPECT_EQ(entier_de(qobject_cast<nombre::ChampNombre*>(f->widget(QStringLiteral("mois")))->valeur()), du.mois);
    EXPECT_EQ(qobject_cast<QComboBox*>(f->widget(QStringLiteral("type_paiement")))->currentData().toString(),
              QStringLiteral("mensualite"));
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(taper_especes(f));
    QPointer<FormulaireRessource> garde(f);
    cliquer(f->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());

    // The instance holds it: that pupil, that instalment, dated today.
    const QString aujourdhui = soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate);
    Json trouve;
    ASSERT_TRUE(attendre([&] {
        for (const Json& v : lignes_du_serveur(QStringLiteral("encaissements")))
            if (texte_de(v, "inscription") == du.inscription && entier_de(valeurs::champ(v, "mois")) == du.mois &&
                entier_de(valeurs::champ(v, "montant")) == du.montant &&
                texte_de(v, "statut") == QLatin1String("paye") &&
                texte_de(v, "mode_paiement") == QLatin1String("especes"))
                trouve = v;
        return !trouve.is_null();
    }));
    EXPECT_EQ(texte_de(trouve, "date_paiement").left(10), aujourdhui) << trouve.dump();
    EXPECT_EQ(texte_de(trouve, "eleve_nom"), texte_de(*inscription, "eleve_nom")) << trouve.dump();
    EXPECT_EQ(texte_de(trouve, "ecole"), ecole);
    EXPECT_FALSE(texte_de(trouve, "numero_recu").isEmpty());

    // The home counts it in this month's receipts.
    EXPECT_EQ(encaisse_ce_mois(e, *avant + du.montant), *avant + du.montant);
}

TEST(CaisseVersements, UnNouveauVersementNeChoisitPersonneEtUnChangementDEcoleVideLEleve) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Encaissements")));
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr);
    cliquer(nouveau);
    ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }));
    FormulaireRessource* f = formulaire_montre(e);
    auto* eleve = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("inscription")));
    ASSERT_NE(eleve, nullptr);
    EXPECT_TRUE(eleve->currentData().toString().isEmpty())
        << "no pupil chosen by itself: " << eleve->currentText().toStdString();

    ASSERT_NE(f->choix_ecole, nullptr);
    ASSERT_GE(f->choix_ecole->count(), 3) << "two schools and « — »";
    // Each school in turn: a pupil picked in the first, then the second school chosen.
    ASSERT_TRUE(choisir(f->choix_ecole, 1));
    int rang = 0;
    while (rang < eleve->count() && eleve->itemData(rang).toString().isEmpty()) ++rang;
    ASSERT_LT(rang, eleve->count()) << "the first school has enrolments";
    const QString choisi = eleve->itemData(rang).toString();
    ASSERT_TRUE(choisir(eleve, rang));
    ASSERT_EQ(eleve->currentData().toString(), choisi);
    auto* montant = qobject_cast<nombre::ChampNombre*>(f->widget(QStringLiteral("montant")));
    ASSERT_TRUE(tabuler_jusqu_a(montant));
    QTest::keyClicks(clavier(), QStringLiteral("17500"));

    ASSERT_TRUE(choisir(f->choix_ecole, 2));
    EXPECT_TRUE(eleve->currentData().toString().isEmpty())
        << "the pupil of the other school is emptied, not swapped: " << eleve->currentText().toStdString();
    EXPECT_EQ(eleve->findData(choisi), -1) << "the second school's list has no pupil of the first";

    // « Enregistrer » then says what is missing, and nothing leaves.
    const qsizetype attentes = poste.file.nombre();
    cliquer(f->bouton_enregistrer);
    EXPECT_FALSE(f->est_finie());
    EXPECT_TRUE(f->bandeau->texte().contains(QStringLiteral("Élève (inscription)")))
        << f->bandeau->texte().toStdString();
    EXPECT_EQ(poste.file.nombre(), attentes);
}

// The instance takes a payment with its day and refuses one without it, naming the field.
TEST(CaisseVersements, LInstanceRefuseUnVersementSansSaDate) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    const QString jeton = i.jeton();
    QString inscription, annee_scolaire;
    for (const Json& l : lignes_du_serveur(QStringLiteral("inscriptions")))
        if (inscription.isEmpty()) {
            inscription = texte_de(l, "id");
            annee_scolaire = texte_de(l, "annee_scolaire");
        }
    ASSERT_FALSE(inscription.isEmpty());
    // The month paid is the first of the enrolment's school year, whatever today's date.
    QDate debut;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (texte_de(a, "id") == annee_scolaire) debut = QDate::fromString(texte_de(a, "date_debut"), Qt::ISODate);
    ASSERT_TRUE(debut.isValid()) << annee_scolaire.toStdString();
    const Json corps{{"inscription", inscription.toStdString()},
                     {"type_paiement", "mensualite"},
                     {"montant", 4100},
                     {"mois", debut.month()},
                     {"annee", debut.year()},
                     {"mode_paiement", "especes"}};

    const auto refus = i.appeler(QStringLiteral("POST"), QStringLiteral("/encaissements/"), corps, jeton);
    EXPECT_EQ(refus.statut, 400) << refus.corps.toStdString();
    EXPECT_FALSE(texte_de(refus.json, "detail").isEmpty()) << refus.corps.toStdString();
    EXPECT_TRUE(valeurs::champ(refus.json, "champs").contains("date_paiement")) << refus.corps.toStdString();

    Json date = corps;
    date["date_paiement"] = "2026-02-03";
    const auto pris = i.appeler(QStringLiteral("POST"), QStringLiteral("/encaissements/"), date, jeton);
    ASSERT_EQ(pris.statut, 201) << pris.corps.toStdString();
    EXPECT_EQ(texte_de(pris.json, "date_paiement").left(10), QStringLiteral("2026-02-03"));
}
