// CTest label: rentabilite
// The profitability screen over answers written by hand: the summary cards and their detail
// lines, the statement per year and per month (its rounding, its months, its tones), the charts
// shown, hidden and named, the break-even tiles, the class table, and what two loads leave.
#include "rentabilite_commun.h"

#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/simulateur.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

using namespace essai_rentabilite;
using ui::etablissement::EcranRentabilite;

// U+2212, the sign of the operator column. The amounts expected below carry an ASCII hyphen
// instead, as in "-30 F", so the two cannot be swapped.
const QString MOINS = QStringLiteral("\u2212");

// Reads the sentence and the three cards after a first answer, then serves a second answer that
// differs by one key, to show that the colour of the cash line follows the sign of its amount.
TEST(RentabiliteFaits, LaPhraseLesTroisCartesEtLeursLignes) {
    Banc b(reponse());
    EcranRentabilite& e = *b.ecran;
    // The checks below read widgets filled from an answer, so the test stops here when none was
    // received.
    ASSERT_TRUE(e.servi.has_value());
    EXPECT_EQ(
        e.phrase->text(),
        QStringLiteral("Sur douze mois à partir de la rentrée. Les mois passés comptent ce qui a eu lieu (fiches de "
                       "paie, dépenses) ; les mois à venir, ce qui est prévu (salaires, dépenses récurrentes). Déjà "
                       "réalisé : 900 000 F de charges sur 2 200 000 F."));
    const auto c = cartes(e);
    // Stops the test before c[0] to c[2] are indexed on a shorter list.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0]->etiquette->text(), QStringLiteral("PRODUITS DE L'ANNÉE"));
    EXPECT_EQ(c[0]->valeur->text(), QStringLiteral("3 000 000 F"));
    EXPECT_EQ(c[1]->valeur->text(), QStringLiteral("2 200 000 F"));
    EXPECT_EQ(c[2]->valeur->text(), QStringLiteral("800 000 F"));
    EXPECT_EQ(c[2]->precision->text(), QStringLiteral("si toute la scolarité due est payée"));
    EXPECT_TRUE(c[0]->precision->isHidden());
    // The first three lines make up the card's total: 2 400 000 + 300 000 + 300 000 = 3 000 000.
    // The collected fees come last and stay out of that sum.
    const QStringList produits = {QStringLiteral("Scolarité due|2 400 000 F"), QStringLiteral("Ventes|300 000 F"),
                                  QStringLiteral("Autres recettes|300 000 F"),
                                  QStringLiteral("Scolarité encaissée|1 800 000 F")};
    // These add up to the charges card: 1 500 000 + 300 000 + 400 000 = 2 200 000.
    const QStringList charges = {QStringLiteral("Salaires bruts|1 500 000 F"),
                                 QStringLiteral("Charges patronales|300 000 F"), QStringLiteral("Dépenses|400 000 F")};
    // Label and amount are joined into one string per line, so a single comparison fixes the
    // wording, the figures, the order and the number of lines.
    for (int i = 0; i < 2; ++i) {
        QStringList lu;
        for (const LigneDetail& l : details(c[i])) {
            lu << l.libelle + QLatin1Char('|') + l.montant;
            EXPECT_EQ(ton_de(l.valeur), QString());
        }
        EXPECT_EQ(lu, i == 0 ? produits : charges);
    }
    // A negative cash result colours its own line only; the result itself stays green.
    const auto resultat = details(c[2]);
    ASSERT_EQ(resultat.size(), 1);
    EXPECT_EQ(resultat[0].libelle, QStringLiteral("Avec ce qui est encaissé"));
    EXPECT_EQ(resultat[0].montant, QStringLiteral("-200 000 F"));
    EXPECT_EQ(ton_de(resultat[0].valeur), QStringLiteral("erreur"));
    EXPECT_TRUE(c[2]->valeur->styleSheet().contains(encre("ok")));
    EXPECT_FALSE(c[0]->valeur->styleSheet().contains(QStringLiteral("color")));
    // A positive one leaves its line uncoloured.
    Json positif = reponse();
    positif["resultat_encaisse"] = 50000;
    b.servir_et_actualiser(positif);
    // The cards are looked up again after the reload, because the pointers in c date from the
    // first answer.
    const auto apres = details(cartes(e)[2]);
    ASSERT_EQ(apres.size(), 1);
    EXPECT_EQ(ton_de(apres[0].valeur), QString());
}

TEST(RentabiliteFaits, LeCompteDeResultatParAnEtParMois) {
    // One answer and what the statement makes of it: the number of months served, the two yearly
    // totals, then the texts and the tone expected.
    struct Cas {
        long long mois;
        long long produits;
        long long resultat;
        QString produits_mois;
        QString resultat_an;
        QString resultat_mois;
        QString ton;
    };
    // Monthly amounts are the yearly ones divided by the months served, with halves going to the
    // even number: 42 / 12 = 3.5 gives 4, 30 / 12 = 2.5 gives 2, -30 / 12 = -2.5 gives -2. With 0
    // months the divisor is 12 (1200 gives 100); with 10 it is 10 (1200 gives 120). A result of
    // exactly 0 takes the "ok" tone.
    const Cas cas[] = {
        {12, 3000000, 0, QStringLiteral("250 000 F"), QStringLiteral("0 F"), QStringLiteral("0 F"),
         QStringLiteral("ok")},
        {12, 1000006, -30, QStringLiteral("83 334 F"), QStringLiteral("-30 F"), QStringLiteral("-2 F"),
         QStringLiteral("erreur")},
        {12, 42, 30, QStringLiteral("4 F"), QStringLiteral("30 F"), QStringLiteral("2 F"), QStringLiteral("ok")},
        {0, 1200, 1200, QStringLiteral("100 F"), QStringLiteral("1 200 F"), QStringLiteral("100 F"),
         QStringLiteral("ok")},
        {10, 1200, -1200, QStringLiteral("120 F"), QStringLiteral("-1 200 F"), QStringLiteral("-120 F"),
         QStringLiteral("erreur")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.produits);
        Json r = reponse();
        r["mois"] = c.mois;
        r["produits"]["total"] = c.produits;
        // The charges stay those of reponse(), so the totals no longer balance. The result row has
        // to show the served value, not one recomputed from the rows above it.
        r["resultat"] = c.resultat;
        Banc b(r);
        QGridLayout* g = b.ecran->grille_detail;
        EXPECT_EQ(texte_en(g, 0, 2), QStringLiteral("PAR AN"));
        EXPECT_EQ(texte_en(g, 0, 3), QStringLiteral("PAR MOIS"));
        // The heading row leaves the operator column empty; a placeholder label there would fail.
        EXPECT_EQ(g->itemAtPosition(0, 0), nullptr);
        EXPECT_EQ(texte_en(g, 1, 3), c.produits_mois);
        EXPECT_EQ(texte_en(g, 5, 0), QStringLiteral("="));
        EXPECT_EQ(texte_en(g, 5, 1), QStringLiteral("Résultat"));
        EXPECT_EQ(etiquette_en(g, 5, 1)->objectName(), QStringLiteral("TitreCarte"));
        EXPECT_EQ(texte_en(g, 5, 2), c.resultat_an);
        EXPECT_EQ(texte_en(g, 5, 3), c.resultat_mois);
        for (int col = 2; col <= 3; ++col) {
            // The yearly and monthly results share one tone, taken from the sign of the result,
            // while the four rows above stay uncoloured even when it is negative.
            EXPECT_EQ(ton_de(etiquette_en(g, 5, col)), c.ton);
            EXPECT_TRUE(etiquette_en(g, 5, col)->styleSheet().contains(QStringLiteral("font-weight: 600;")));
            for (int rang = 1; rang <= 4; ++rang) EXPECT_EQ(ton_de(etiquette_en(g, rang, col)), QString());
        }
    }
    // The rows, their operators (the minus sign, not the hyphen) and the spare width in the labels.
    Banc b(reponse());
    QGridLayout* g = b.ecran->grille_detail;
    // Divided by 12 months: 400 000 gives 33 333.33, shown as 33 333, and 800 000 gives 66 666.67,
    // shown as 66 667.
    const QStringList attendu = {QStringLiteral("|Produits de l'année|3 000 000 F|250 000 F"),
                                 MOINS + QStringLiteral("|Salaires bruts|1 500 000 F|125 000 F"),
                                 MOINS + QStringLiteral("|Charges patronales (INPS)|300 000 F|25 000 F"),
                                 MOINS + QStringLiteral("|Dépenses|400 000 F|33 333 F"),
                                 QStringLiteral("=|Résultat|800 000 F|66 667 F")};
    QStringList lu;
    for (int rang = 1; rang <= 5; ++rang)
        lu << texte_en(g, rang, 0) + QLatin1Char('|') + texte_en(g, rang, 1) + QLatin1Char('|') + texte_en(g, rang, 2) +
                  QLatin1Char('|') + texte_en(g, rang, 3);
    EXPECT_EQ(lu, attendu);
    EXPECT_EQ(g->columnStretch(1), 1);
}

// Goes through three answers on one screen: no months and an unnamed year, then the full answer,
// then no years. It checks that a card can be hidden and come back, and that a hidden card's
// layout is emptied.
TEST(RentabiliteFaits, LesGraphiquesDesMoisEtDesAnnees) {
    Json sans_mois = reponse();
    sans_mois["par_mois"] = Json::array();
    sans_mois["historique"] = Json::array({Json{{"annee", "a1"}, {"libelle", ""}, {"courante", true}}});
    Banc b(sans_mois);
    EcranRentabilite& e = *b.ecran;
    EXPECT_TRUE(e.mensuel->isHidden());
    // Hiding the card is not enough: its layout must be empty too, or an old chart would still be
    // there when the card is shown again.
    EXPECT_EQ(e.graphique_mensuel->count(), 0);
    ASSERT_FALSE(e.annuel->isHidden());
    graphiques::Toile* annees = graphique(e.graphique_annuel);
    ASSERT_NE(annees, nullptr);
    EXPECT_EQ(annees->libelles, QStringList{QStringLiteral("a1")});  // a year without label: its identifier
    EXPECT_EQ(annees->minimumHeight(), graphiques::HAUTEUR);

    // Months served at the next load: the card and its chart come back; a month without label
    // is named by its number.
    b.servir_et_actualiser(reponse());
    EXPECT_FALSE(e.mensuel->isHidden());
    graphiques::Toile* mois = graphique(e.graphique_mensuel);
    ASSERT_NE(mois, nullptr);
    EXPECT_EQ(mois->libelles,
              (QStringList{QStringLiteral("sept. 26"), QStringLiteral("10"), QStringLiteral("nov. 26")}));
    EXPECT_EQ(mois->minimumHeight(), 300);
    EXPECT_TRUE(mois->tsv.contains(QStringLiteral("Scolarité due")));
    // Either way of writing the thousands is accepted, since the check is about the sum being in
    // the chart's data and not about its format.
    EXPECT_TRUE(mois->tsv.contains(QStringLiteral("175000")) || mois->tsv.contains(QStringLiteral("175 000")))
        << mois->tsv.toStdString();  // the collected fees and the other receipts of September
    // The chart is fetched again because the pointer above belongs to the earlier load.
    annees = graphique(e.graphique_annuel);
    ASSERT_NE(annees, nullptr);
    EXPECT_EQ(annees->libelles, (QStringList{QStringLiteral("2025-2026"), QStringLiteral("2026-2027")}));

    // No year at all: the card goes.
    Json sans_annees = reponse();
    sans_annees["historique"] = Json::array();
    b.servir_et_actualiser(sans_annees);
    EXPECT_TRUE(e.annuel->isHidden());
    EXPECT_EQ(e.graphique_annuel->count(), 0);
}

TEST(RentabiliteFaits, LeSeuilDeRentabilite) {
    // The three inputs are Json and not integers so that a case can serve null, which the screen
    // must tell apart from 0.
    struct Cas {
        Json marge;
        Json manquants;
        Json cout;
        QString legende;
        QString valeur;
        QString ton;
        QString par_eleve;
    };
    // A margin of exactly 0 already counts as above the threshold. At -3 the tile shows the 3
    // pupils missing, not the negative margin. A null margin keeps the caption and tone of the
    // first case, with a dash as its figure.
    const Cas cas[] = {
        {0, 0, 91667, QStringLiteral("AU-DESSUS DU SEUIL"), QStringLiteral("0"), QStringLiteral("ok"),
         QStringLiteral("rapporte 125 000 F\ncoûte 91 667 F")},
        {-3, 3, 91667, QStringLiteral("IL EN MANQUE"), QStringLiteral("3"), QStringLiteral("erreur"),
         QStringLiteral("rapporte 125 000 F\ncoûte 91 667 F")},
        {nullptr, nullptr, nullptr, QStringLiteral("AU-DESSUS DU SEUIL"), QStringLiteral("\u2014"),
         QStringLiteral("ok"), QStringLiteral("rapporte 125 000 F\ncoûte \u2014")},
    };
    for (const Cas& c : cas) {
        Json r = reponse();
        // The minimum of 20 and the 24 enrolled are left as they are, even beside a margin of -3.
        // The caption and figure must therefore come from the fields replaced here, not from
        // comparing 24 with 20.
        r["marge_eleves"] = c.marge;
        r["eleves_manquants"] = c.manquants;
        r["cout_par_eleve"] = c.cout;
        Banc b(r);
        QGridLayout* g = b.ecran->grille_seuil;
        // Two cases share a caption, so the trace adds the figure to tell which one failed.
        SCOPED_TRACE(c.legende.toStdString() + " " + c.valeur.toStdString());
        EXPECT_EQ(texte_en(g, 0, 0), QStringLiteral("ÉLÈVES MINIMUM"));
        EXPECT_EQ(texte_en(g, 1, 0), QStringLiteral("20"));
        EXPECT_EQ(texte_en(g, 0, 1), QStringLiteral("ÉLÈVES INSCRITS"));
        EXPECT_EQ(texte_en(g, 1, 1), QStringLiteral("24"));
        EXPECT_EQ(texte_en(g, 0, 2), c.legende);
        EXPECT_EQ(texte_en(g, 1, 2), c.valeur);
        EXPECT_EQ(ton_de(etiquette_en(g, 1, 2)), c.ton);
        EXPECT_EQ(texte_en(g, 0, 3), QStringLiteral("PAR ÉLÈVE"));
        EXPECT_EQ(texte_en(g, 1, 3), c.par_eleve);
        // The fourth column is left out: it holds a text of two lines rather than a single figure.
        for (int col = 0; col < 3; ++col) EXPECT_EQ(etiquette_en(g, 1, col)->objectName(), QStringLiteral("Chiffre"));
        EXPECT_EQ(ton_de(etiquette_en(g, 1, 0)), QString());
        EXPECT_EQ(g->columnStretch(3), 1);
        EXPECT_EQ(
            b.ecran->seuil_phrase->text(),
            QStringLiteral("Le nombre d'élèves qui, au tarif moyen de l'école, couvre les charges que les ventes et "
                           "recettes ne couvrent pas."));
    }
    // Without minimum: an empty grid and the sentence that says why; a minimum again brings the tiles back.
    Json sans = reponse();
    // This key alone decides: the other break-even fields are still served, yet no tile may be
    // built from them.
    sans["eleves_minimum"] = nullptr;
    Banc b(sans);
    EXPECT_EQ(b.ecran->grille_seuil->count(), 0);
    EXPECT_EQ(b.ecran->seuil_phrase->text(),
              QStringLiteral("Aucun élève inscrit : le seuil se calcule sur le tarif moyen des inscrits."));
    b.servir_et_actualiser(reponse());
    // Four captions and four values. A higher count would mean that tiles of an earlier load were
    // left in the grid.
    EXPECT_EQ(b.ecran->grille_seuil->count(), 8);
    EXPECT_TRUE(b.ecran->seuil_phrase->text().startsWith(QStringLiteral("Le nombre d'élèves qui")));
}

// Takes the table once and reads it after two more loads, so the screen has to refill the same
// widget and not replace it.
TEST(RentabiliteFaits, LeTableauDesClasses) {
    Banc b(reponse());
    auto* t = b.ecran->tableau;
    ASSERT_EQ(t->columnCount(), 7);
    QStringList entetes;
    for (int c = 0; c < t->columnCount(); ++c) entetes << t->horizontalHeaderItem(c)->text();
    // Compared in capitals, so the wording and order of the headers are fixed but not their case.
    EXPECT_EQ(entetes.join(u'|').toUpper(),
              QStringLiteral("CLASSE|ÉLÈVES|MINIMUM|TARIF PAR ÉLÈVE|SCOLARITÉ DUE|PART DES CHARGES|MARGE"));
    ASSERT_EQ(t->rowCount(), 2);
    // The figures agree with one another: 32 pupils at 125 000 make 4 000 000 due, and less a
    // share of 1 100 000 the margin is 2 900 000.
    const QStringList premiere = {
        QStringLiteral("6e A \u00B7 Sixième"), QStringLiteral("32 / 40"),     QStringLiteral("18"),
        QStringLiteral("125 000 F"),           QStringLiteral("4 000 000 F"), QStringLiteral("1 100 000 F"),
        QStringLiteral("2 900 000 F")};
    // Here 8 pupils at 125 000 make 1 000 000, which is below the share of 1 100 000, hence the
    // margin of -100 000. With no level to show, the name stands without a separator.
    const QStringList seconde = {QStringLiteral("CM2"),         QStringLiteral("8"),
                                 QStringLiteral("\u2014"),      QStringLiteral("125 000 F"),
                                 QStringLiteral("1 000 000 F"), QStringLiteral("1 100 000 F"),
                                 QStringLiteral("-100 000 F")};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(cellule(t, 0, c), premiere[c]) << c;
        EXPECT_EQ(cellule(t, 1, c), seconde[c]) << c;
    }
    EXPECT_EQ(ton_cellule(t, 0, 2), QStringLiteral("ok"));
    EXPECT_EQ(ton_cellule(t, 1, 2), QStringLiteral("alerte"));  // no minimum, not paying for itself
    EXPECT_EQ(ton_cellule(t, 1, 6), QString());                 // a negative margin is not coloured
    // Numbers on the right under right-aligned headers; the class and its minimum on the left.
    EXPECT_TRUE(t->item(0, 6)->textAlignment() & Qt::AlignRight);
    // The mask looks at the right-alignment bit alone, so a vertical flag set beside it does not
    // matter.
    EXPECT_TRUE(t->horizontalHeaderItem(1)->textAlignment() & Qt::AlignRight);
    EXPECT_FALSE(t->horizontalHeaderItem(2)->textAlignment() & Qt::AlignRight);
    EXPECT_FALSE(t->horizontalHeaderItem(0)->textAlignment() & Qt::AlignRight);

    // A class with capacity 0 shows its pupils alone; a rentable class without minimum a green dash.
    Json r = reponse();
    r["classes"] = Json::array({classe("c3", "CP", "", 12, 0, nullptr, true, 0)});
    b.servir_et_actualiser(r);
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(cellule(t, 0, 1), QStringLiteral("12"));
    EXPECT_EQ(cellule(t, 0, 2), QStringLiteral("\u2014"));
    // The text is the same dash as CM2's above; the tone is what separates a class that pays for
    // itself from one that does not.
    EXPECT_EQ(ton_cellule(t, 0, 2), QStringLiteral("ok"));

    r["classes"] = Json::array();
    b.servir_et_actualiser(r);
    // The one row left is the message, not a class, so a row count of 1 does not prove that a
    // class was served.
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(cellule(t, 0, 0), QStringLiteral("Aucune classe cette année."));
    EXPECT_EQ(t->item(0, 1), nullptr);
}

// Reloads the same answer, then a different one, and counts the widgets after each load: a block
// added without removing its predecessor would raise one of these counts.
TEST(RentabiliteFaits, DeuxChargementsDeSuiteNeLaissentQueLeDernier) {
    Banc b(reponse());
    EcranRentabilite& e = *b.ecran;
    Json autre = reponse();
    autre["ecole_nom"] = "Les Flamboyants";
    autre["annee_libelle"] = "";
    autre["produits"]["total"] = 4100000;
    for (int i = 0; i < 2; ++i) {
        b.servir_et_actualiser(i == 0 ? reponse() : autre);
        // A widget released with deleteLater stays a child of the screen until its deferred delete
        // is processed. Without this line the findChildren counts below could still include the
        // charts of the previous load.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(e.blocs->nombre(), 3);
        EXPECT_EQ(cartes(e).size(), 3);
        // Two headings, then five rows of four cells: 22 items.
        EXPECT_EQ(e.grille_detail->count(), 2 + 5 * 4);
        EXPECT_EQ(e.grille_detail->rowCount(), 6);
        EXPECT_EQ(e.graphique_mensuel->count(), 1);
        EXPECT_EQ(e.graphique_annuel->count(), 1);
        EXPECT_EQ(e.grille_seuil->count(), 8);
        EXPECT_EQ(e.tableau->rowCount(), 2);
        // Searches the whole screen and not just the two layouts, so a chart taken out of its
        // layout but never destroyed is found as well.
        EXPECT_EQ(e.findChildren<graphiques::Toile*>().size(), 2);
        EXPECT_EQ(e.findChildren<ui::etablissement::Simulateur*>().size(), 1);
    }
    // The last answer's figures, and a subtitle without an empty year label.
    EXPECT_EQ(cartes(e)[0]->valeur->text(), QStringLiteral("4 100 000 F"));
    EXPECT_EQ(texte_en(e.grille_detail, 1, 2), QStringLiteral("4 100 000 F"));
    EXPECT_EQ(e.entete->sous_titre->text(), QStringLiteral("Les Flamboyants"));
}

TEST(RentabiliteFaits, LeSimulateurSelonLaProjectionEtLesCapacites) {
    // A case pairs what the server can do with the projection it sends; `montre` says whether the
    // simulator is expected on the screen.
    struct Cas {
        const char* quoi;
        bool sert;
        Json projection;
        bool montre;
    };
    const Json bonne = reponse()["projection"];
    Json nulle = bonne;
    // A pupil who brings in nothing makes the projection unusable, though the object is present
    // and its other fields are unchanged.
    nulle["produit_par_eleve"] = 0;
    const Cas cas[] = {
        {"servie et utilisable", true, bonne, true},
        {"sans la fonction", false, bonne, false},
        {"sans projection", true, nullptr, false},
        {"un élève qui ne rapporte rien", true, nulle, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        Json r = reponse();
        r["projection"] = c.projection;
        capacites::Capacites caps = avec_projection();
        // The answer still holds a usable projection, so the missing function alone must hide the
        // simulator.
        if (!c.sert) caps.fonctions.remove(QStringLiteral("projection"));
        Banc b(r, caps);
        // isHidden reports the widget's own state, whether or not its window and parents are
        // shown, which isVisible would not.
        EXPECT_EQ(!b.ecran->simulateur->isHidden(), c.montre);
        if (c.montre) {
            // The spaces inside the amount are U+202F and U+00A0, written as escapes because they
            // look like ordinary spaces in the source. The text after the free places is left
            // unchecked.
            EXPECT_TRUE(b.ecran->simulateur->hypotheses->text().startsWith(
                QStringLiteral("Chaque élève de plus rapporte 125\u202F000\u00A0F par an ; 8 places libres")));
        }
    }
}

TEST(RentabiliteFaits, SansAnneeOuverteSeulementLaPhrase) {
    Banc b(reponse());
    EcranRentabilite& e = *b.ecran;
    EXPECT_EQ(e.entete->sous_titre->text(), QStringLiteral("Les Baobabs \u00B7 2026-2027"));
    // Created after the bench's first load, so the single signal expected below is the one of the
    // reload.
    QSignalSpy reseau(&e, &EcranRentabilite::reseau);
    // Nothing but the name and a null year is served, so the screen has to stop at the year before
    // it reads totals, months or classes.
    b.servir_et_actualiser(Json{{"ecole_nom", "Les Baobabs"}, {"annee", nullptr}});
    ASSERT_EQ(reseau.size(), 1);
    // Having no open year is a valid answer: the load is reported as successful, with an empty
    // detail, and not as a network failure.
    EXPECT_TRUE(reseau.at(0).at(0).toBool());
    EXPECT_EQ(reseau.at(0).at(1).toString(), QString());
    EXPECT_EQ(e.entete->sous_titre->text(), QStringLiteral("Les Baobabs"));
    EXPECT_FALSE(e.vide->isHidden());
    EXPECT_EQ(e.vide->text(), EcranRentabilite::AUCUNE_ANNEE);
    EXPECT_TRUE(e.contenu->isHidden());
    // The hidden content keeps what the earlier load put in it.
    EXPECT_EQ(cartes(e).size(), 3);
}

}  // namespace
