// CTest label: d_une_ecole_a_l_autre
// The head counts the demo school's workstation shows, after a departure, a departure followed by
// a return and a cancelled enrolment written through the API: the home's « Élèves » and each
// class's « EFFECTIF » in the « Classes » list, then, a pupil « Désactiver »d from the pupils list,
// his class's « EFFECTIF » at once (no F9). Each figure is computed here from the API's rows: a
// pupil counts on a day when one of his enrolments of an open year holds him in the school that
// day (not cancelled, entered, not between a departure and its return), each once across the
// account's schools.
#include "soutien/banc_des_parcours.h"

#include "socle/compte_fr.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_page.h"
#include "soutien/sejour_attendu.h"
#include "ui/enseignant/accueil.h"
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
        bool clique = false;
        for (const auto& [action, bouton] : liste->boutons_actions)
            if (action->libelle == QStringLiteral("Désactiver") && bouton->isVisible() && bouton->isEnabled()) {
                soutien::cliquer(bouton);
                clique = true;
            }
        ASSERT_TRUE(clique);
        formulaire::FormulaireRessource* form = nullptr;
        ASSERT_TRUE(attendre([&] {
            for (auto* f : e.findChildren<formulaire::FormulaireRessource*>())
                if (f->isVisible() && !f->est_finie()) form = f;
            return form != nullptr;
        }));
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
