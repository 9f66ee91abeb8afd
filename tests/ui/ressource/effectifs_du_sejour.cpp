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
#include "soutien/banc_des_parcours.h"

#include "socle/compte_fr.h"
#include "socle/monnaie.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_page.h"
#include "soutien/graphiques_de_liste.h"
#include "soutien/sejour_attendu.h"
#include "ui/enseignant/accueil.h"
#include "ui/etablissement/finances.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using parcours::attendre;
using parcours::texte_de;

std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// The API's rows of the school, read afresh.
struct Lignes {
    std::set<QString> annees;                       // the open years of the account's schools
    std::map<QString, std::vector<Json>> inscrits;  // the open years' enrolments of each class

    static Lignes lire() {
        Lignes l;
        for (const Json& a : parcours::lignes_du_serveur(QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "est_active") == Json(true)) l.annees.insert(texte_de(a, "id"));
        for (const Json& i : parcours::lignes_du_serveur(QStringLiteral("inscriptions")))
            if (l.annees.contains(texte_de(i, "annee_scolaire"))) l.inscrits[texte_de(i, "classe")].push_back(i);
        return l;
    }
    // The pupils of the class in the school on `jour`.
    std::set<QString> presents(const QString& classe, const QDate& jour) const {
        std::set<QString> ids;
        const auto it = inscrits.find(classe);
        if (it != inscrits.end())
            for (const Json& i : it->second)
                if (soutien::dans_l_ecole_le(i, jour)) ids.insert(texte_de(i, "eleve"));
        return ids;
    }
    // The pupils of the open years in their school on `jour`.
    std::set<QString> presents(const QDate& jour) const {
        std::set<QString> ids;
        for (const auto& [classe, siennes] : inscrits)
            for (const QString& id : presents(classe, jour)) ids.insert(id);
        return ids;
    }
};

long long entier(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }

// What an enrolment owes over its pupil's stay in the year `annee` (a row of
// `annees-scolaires`): its registration fee and, for each month of the year he is in the
// school one day at least, his share of the schooling, or a class change's monthly fee from the
// month of that change.
long long du_du_sejour(const Json& inscription, const Json& annee) {
    const QDate debut = soutien::jour_de_la_ligne(annee, "date_debut"),
                fin = soutien::jour_de_la_ligne(annee, "date_fin");
    std::vector<QDate> mois;
    for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) mois.push_back(m);
    const long long net = entier(inscription, "montant_scolarite") - entier(inscription, "remise");
    const long long n = static_cast<long long>(mois.size());
    long long du = entier(inscription, "frais_inscription");
    for (std::size_t k = 0; k < mois.size(); ++k) {
        if (!soutien::doit_le_mois(inscription, mois[k].month(), mois[k].year())) continue;
        long long part = k + 1 == mois.size() ? net - (net / n) * (n - 1) : net / n;
        QDate depuis;
        const Json& paliers = valeurs::champ(inscription, "paliers");
        if (paliers.is_array())
            for (const Json& p : paliers) {
                const QDate le = soutien::jour_de_la_ligne(p, "jour");
                if (le.isValid() && QDate(le.year(), le.month(), 1) <= mois[k] && (!depuis.isValid() || le > depuis)) {
                    depuis = le;
                    part = entier(p, "mensualite");
                }
            }
        du += part;
    }
    return du;
}

// The money of the open years' enrolments, from their rows.
struct Argent {
    long long du = 0, paye = 0, reste = 0, credit = 0, a_rembourser = 0;
    std::map<QString, long long> reste_par_classe;  // by class name
};
Argent argent_des_lignes() {
    std::map<QString, Json> annees;
    for (const Json& a : parcours::lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == Json(true)) annees[texte_de(a, "id")] = a;
    Argent r;
    for (const Json& i : parcours::lignes_du_serveur(QStringLiteral("inscriptions"))) {
        const auto a = annees.find(texte_de(i, "annee_scolaire"));
        if (a == annees.end()) continue;
        const long long paye = entier(i, "montant_paye");
        if (texte_de(i, "statut") == QLatin1String("annulee")) {
            r.a_rembourser += paye;
            continue;
        }
        if (texte_de(i, "statut") != QLatin1String("validee")) continue;
        const long long du = du_du_sejour(i, a->second);
        r.du += du;
        r.paye += paye;
        r.reste += std::max(0LL, du - paye);
        r.credit += std::max(0LL, paye - du);
        r.reste_par_classe[texte_de(i, "classe_nom")] += std::max(0LL, du - paye);
    }
    return r;
}

// The figure cards of a screen, label (in capitals) to value.
std::map<QString, QString> cartes_de(QWidget& ecran) {
    std::map<QString, QString> r;
    for (const widgets::CarteChiffre* c : ecran.findChildren<widgets::CarteChiffre*>())
        if (c->isVisible()) r[c->etiquette->text()] = c->valeur->text();
    return r;
}

soutien::InstanceDemo::Reponse ecrire(const QString& chemin, const Json& corps) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    return i.appeler(QStringLiteral("PATCH"), chemin, corps, i.jeton());
}

// The column of the list headed `titre`, -1 when none.
int colonne_de(const ressource::EcranRessource& liste, const QString& titre) {
    for (int c = 0; c < liste.tableau->model()->columnCount(); ++c)
        if (tableau::titre_de_la_colonne(liste.tableau, c).compare(titre, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// The list of a menu code shown, its rows read.
ressource::EcranRessource* liste_de(espace::Espace& e, const QString& code) {
    if (!parcours::ouvrir_le_code(e, code)) return nullptr;
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (liste && !attendre([&] { return !liste->en_chargement() && !liste->lignes.empty(); })) return nullptr;
    return liste;
}

// Each class's « EFFECTIF » as the « Classes » list shows it, by class id.
std::map<QString, QString> effectifs_montres(espace::Espace& e) {
    std::map<QString, QString> vus;
    ressource::EcranRessource* classes = liste_de(e, QStringLiteral("r:classes"));
    EXPECT_NE(classes, nullptr);
    if (!classes) return vus;
    const int c = colonne_de(*classes, QStringLiteral("Effectif"));
    EXPECT_GE(c, 0);
    if (c < 0) return vus;
    for (const Json& l : classes->lignes) {
        const int r = soutien::rang_de_la_ligne(*classes, texte_de(l, "id"));
        if (r >= 0) vus[texte_de(l, "id")] = soutien::texte_de_cellule(classes->tableau, r, c);
    }
    return vus;
}

// The figure of the home's card `libelle`; empty when no card says it.
QString carte_de(const accueil::EcranAccueil& ecran, const QString& libelle) {
    for (QWidget* w : ecran.bord->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w); c && c->etiquette->text() == libelle.toUpper())
            return c->valeur->text();
    return {};
}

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
    const auto f = [](long long v) { return monnaie::francs(Json(v)); };

    parcours::Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("finances")));
    auto* finances = qobject_cast<ui::etablissement::EcranFinances*>(e.ecran_courant());
    ASSERT_NE(finances, nullptr);
    std::map<QString, QString> vus;
    ASSERT_TRUE(attendre([&] {
        vus = cartes_de(*finances);
        return !finances->en_chargement() && vus.contains(QStringLiteral("À REMBOURSER"));
    })) << vus.size();
    EXPECT_EQ(vus[QStringLiteral("ATTENDU SUR L'ANNÉE")], f(attendu.du));
    EXPECT_EQ(vus[QStringLiteral("DÉJÀ VERSÉ")], f(attendu.paye));
    EXPECT_EQ(vus[QStringLiteral("RESTE À RECOUVRER")], f(attendu.reste));
    EXPECT_EQ(vus[QStringLiteral("TROP-PERÇU")], f(attendu.credit));
    EXPECT_EQ(vus[QStringLiteral("À REMBOURSER")], f(attendu.a_rembourser));
    // They add up: what is due less what was paid is what is left less the credit.
    EXPECT_EQ(attendu.du - attendu.paye, attendu.reste - attendu.credit);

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
