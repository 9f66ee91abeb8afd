// CTest label: d_une_ecole_a_l_autre
// The head counts the demo school's workstation shows, after a departure, a departure followed by
// a return and a cancelled enrolment written through the API: the home's « Élèves » and each
// class's « EFFECTIF » in the « Classes » list, then, a pupil « Désactiver »d from the pupils list,
// his class's « EFFECTIF » at once (no F9). Each figure is computed here from the API's rows: a
// pupil counts on a day when one of his enrolments of an open year holds him in the school that
// day (not cancelled, entered, not between a departure and its return), each once across the
// account's schools. Beside them, the money: « Finances »' cards and « Inscriptions »' chart
// « Reste à payer, par classe » against each enrolment's due computed here from its row (its
// registration fee and the months of its pupil's stay, the year's schooling less the discount in
// equal months with the remainder on the last, a change of class's monthly fee from its month)
// and what it was paid: what is left never below zero for an enrolment, what was paid beyond
// its due the credit, what cancelled enrolments were paid the money to give back.
#include "chiffres_du_sejour.h"

namespace {

using namespace chiffres_du_sejour;

}  // namespace

TEST(EffectifsDuSejour, LAccueilEtLesClassesComptentLesElevesPresentsCeJour) {
    const QDate aujourdhui = essai_commandes::instance().horloge().date();
    // Four pupils of one class of the open year, present today.
    const Lignes avant = Lignes::lire();
    ASSERT_FALSE(avant.annees.empty());
    QString classe;
    std::vector<std::pair<QString, QString>> quatre;  // (pupil, enrolment)
    for (const auto& [c, siennes] : avant.inscrits) {
        quatre.clear();
        for (const Json& i : siennes)
            if (soutien::dans_l_ecole_le(i, aujourdhui) && quatre.size() < 4)
                quatre.emplace_back(texte_de(i, "eleve"), texte_de(i, "id"));
        if (quatre.size() == 4 && avant.presents(c, aujourdhui).size() >= 6) {
            classe = c;
            break;
        }
    }
    ASSERT_FALSE(classe.isEmpty()) << "no class of six pupils present today";
    const QString eleves = QStringLiteral("/ressources/eleves/");
    // The first leaves today; the second leaves and comes back; the third's enrolment is cancelled.
    const soutien::InstanceDemo::Reponse parti = ecrire(eleves + quatre[0].first + QStringLiteral("/"),
                                                        Json{{"is_active", false}, {"date_depart", iso(aujourdhui)}});
    ASSERT_EQ(parti.statut, 200) << parti.corps.toStdString();
    ASSERT_EQ(ecrire(eleves + quatre[1].first + QStringLiteral("/"), Json{{"is_active", false}}).statut, 200);
    ASSERT_EQ(ecrire(eleves + quatre[1].first + QStringLiteral("/"), Json{{"is_active", true}}).statut, 200);
    const soutien::InstanceDemo::Reponse annulee =
        ecrire(QStringLiteral("/ressources/inscriptions/") + quatre[2].second + QStringLiteral("/"),
               Json{{"statut", "annulee"}});
    ASSERT_EQ(annulee.statut, 200) << annulee.corps.toStdString();

    const Lignes apres = Lignes::lire();
    ASSERT_EQ(apres.presents(classe, aujourdhui).size(), avant.presents(classe, aujourdhui).size() - 2);

    parcours::Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    // The home, as the workspace opens on it.
    accueil::EcranAccueil* accueil = nullptr;
    ASSERT_TRUE(attendre([&] {
        accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
        return accueil && !accueil->en_chargement() && !accueil->chiffres_en_attente() &&
               !carte_de(*accueil, QStringLiteral("Élèves")).isEmpty();
    }));
    EXPECT_EQ(carte_de(*accueil, QStringLiteral("Élèves")),
              compte_fr::entier(static_cast<long long>(apres.presents(aujourdhui).size())));

    // Each class of the open year in the « Classes » list.
    const std::map<QString, QString> vus = effectifs_montres(e);
    for (const auto& [c, siennes] : apres.inscrits) {
        SCOPED_TRACE(c.toStdString());
        ASSERT_TRUE(vus.contains(c));
        EXPECT_EQ(vus.at(c), compte_fr::entier(static_cast<long long>(apres.presents(c, aujourdhui).size())));
    }

    // The fourth « Désactiver »d from the pupils list: his class's count follows at once.
    ressource::EcranRessource* liste = liste_de(e, QStringLiteral("r:eleves"));
    ASSERT_NE(liste, nullptr);
    const QString quatrieme = quatre[3].first;
    {
        const int rang = soutien::rang_de_la_ligne(*liste, quatrieme);
        ASSERT_GE(rang, 0);
        const QModelIndex index = soutien::premiere_cellule(*liste, rang);
        liste->tableau->scrollTo(index);
        soutien::cliquer_la_cellule(liste->tableau, index);
        ASSERT_EQ(liste->courant, quatrieme);
        modale::GuichetTemporaire guichet(soutien::repondre_par(QStringLiteral("Désactiver")));
        ASSERT_TRUE(soutien::cliquer_l_action(*liste, QStringLiteral("Désactiver")));
        formulaire::FormulaireRessource* form = soutien::formulaire_ouvert(e);
        ASSERT_NE(form, nullptr);
        auto* motif = qobject_cast<QComboBox*>(form->widget(QStringLiteral("motif_inactif")));
        ASSERT_NE(motif, nullptr);
        ASSERT_TRUE(parcours::choisir_au_clavier(motif, motif->findData(QStringLiteral("transfert"))));
        QPointer<formulaire::FormulaireRessource> garde(form);
        soutien::cliquer(form->bouton_enregistrer);
        ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
            << (garde ? garde->bandeau->texte().toStdString() : std::string());
        EXPECT_EQ(liste->bandeau->texte(), QStringLiteral("Désactiver : fait."));
    }
    const Lignes enfin = Lignes::lire();
    ASSERT_FALSE(enfin.presents(classe, aujourdhui).contains(quatrieme));
    const std::map<QString, QString> ensuite = effectifs_montres(e);
    ASSERT_TRUE(ensuite.contains(classe));
    EXPECT_EQ(ensuite.at(classe), compte_fr::entier(static_cast<long long>(enfin.presents(classe, aujourdhui).size())));
}

// After a departure and a cancelled enrolment, « Finances » shows what is left, the credit and
// the money to give back, its figures adding up, and « Inscriptions »' chart what each class has
// left to pay, by the stay rule.
TEST(EffectifsDuSejour, FinancesEtInscriptionsLisentLArgentDuSejour) {
    const QDate aujourdhui = essai_commandes::instance().horloge().date();
    const Lignes avant = Lignes::lire();
    // A pupil who leaves today, and another whose enrolment is cancelled.
    std::vector<std::pair<QString, QString>> deux;
    for (const auto& [c, siennes] : avant.inscrits)
        for (const Json& i : siennes)
            if (soutien::dans_l_ecole_le(i, aujourdhui) && deux.size() < 2 &&
                (deux.empty() || entier(i, "montant_paye") > 0))
                deux.emplace_back(texte_de(i, "eleve"), texte_de(i, "id"));
    ASSERT_EQ(deux.size(), 2u);
    ASSERT_EQ(ecrire(QStringLiteral("/ressources/eleves/") + deux[0].first + QStringLiteral("/"),
                     Json{{"is_active", false}, {"date_depart", iso(aujourdhui)}})
                  .statut,
              200);
    ASSERT_EQ(ecrire(QStringLiteral("/ressources/inscriptions/") + deux[1].second + QStringLiteral("/"),
                     Json{{"statut", "annulee"}})
                  .statut,
              200);
    const Argent attendu = argent_des_lignes();
    ASSERT_GT(attendu.a_rembourser, 0);

    parcours::Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_NO_FATAL_FAILURE(verifier_les_finances(e, attendu));

    // « Inscriptions »' chart: each class shown with what its enrolments have left to pay.
    ressource::EcranRessource* inscriptions = liste_de(e, QStringLiteral("r:inscriptions"));
    ASSERT_NE(inscriptions, nullptr);
    std::map<QString, double> barres;
    ASSERT_TRUE(attendre([&] {
        barres = soutien::barres_du_graphique(*inscriptions, QStringLiteral("Reste à payer, par classe"));
        return !barres.empty();
    }));
    for (const auto& [classe, reste] : barres) {
        if (!attendu.reste_par_classe.contains(classe)) continue;  // the classes gathered
        EXPECT_EQ(static_cast<long long>(reste), attendu.reste_par_classe.at(classe)) << classe.toStdString();
    }
    int nommees = 0;
    for (const auto& [classe, reste] : barres) nommees += attendu.reste_par_classe.contains(classe) ? 1 : 0;
    EXPECT_GE(nommees, 2);
}
