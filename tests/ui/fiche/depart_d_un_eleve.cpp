// CTest label: entrees_et_sorties
// A pupil « Désactiver »d on the demo school's workstation as the secretary does it: his row
// chosen in the pupils list, the list's button, its question and its form (the reason chosen, the
// school that takes him typed), then F9 and F5. The pupils list says him « Inactif »; his record
// keeps on its schedule the months he was in the school and none after, and issues his leaving
// certificate; his class's record leaves him out, its payments tab keeps him for those months (a
// dash under each month after); the roll call of a later school day leaves him out, also without
// network once the departure reached the workstation's copy; so do the grid of an evaluation
// made for a school day of a term not stopped yet and, once a mark is typed on it, the council of
// that term's cards stopped after he left. « Réactiver » brings him back in the list and in his
// class. Each reading is checked against the test's own computation from the API's rows: who is
// in the class on the day (his enrolment not cancelled, his departures), and the months he owes
// (one day of the month at least in the school).
#include "soutien/banc_des_parcours.h"
#include "ui/fiche/commun.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_page.h"
#include "soutien/graphiques_de_liste.h"
#include "soutien/jours_de_classe.h"
#include "soutien/sejour_attendu.h"
#include "ui/cadre/chargement.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/conseil.h"
#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/fiche/paiements_classe.h"
#include "ui/kit/document.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using parcours::attendre;
using parcours::texte_de;
using soutien::repondre_par;

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// What the API says of the school, read afresh after each step.
struct Lignes {
    std::map<QString, Json> eleves;                 // by id
    std::map<QString, std::vector<Json>> inscrits;  // the enrolments of each class

    static Lignes lire() {
        Lignes l;
        for (const Json& e : parcours::lignes_du_serveur(QStringLiteral("eleves"))) l.eleves[texte_de(e, "id")] = e;
        for (const Json& i : parcours::lignes_du_serveur(QStringLiteral("inscriptions")))
            l.inscrits[texte_de(i, "classe")].push_back(i);
        return l;
    }
    // The names of the pupils in the class on `jour`: an enrolment of the class in which he is in
    // the school that day.
    std::multiset<QString> presents(const QString& classe, const QDate& jour) const {
        std::multiset<QString> noms;
        const auto it = inscrits.find(classe);
        if (it == inscrits.end()) return noms;
        for (const Json& i : it->second) {
            if (!soutien::dans_l_ecole_le(i, jour)) continue;
            const auto e = eleves.find(texte_de(i, "eleve"));
            if (e != eleves.end()) noms.insert(texte_de(e->second, "nom_complet"));
        }
        return noms;
    }
    // His validated enrolment in the class.
    Json inscription(const QString& classe, const QString& eleve) const {
        const auto it = inscrits.find(classe);
        if (it != inscrits.end())
            for (const Json& i : it->second)
                if (texte_de(i, "eleve") == eleve && texte_de(i, "statut") == QLatin1String("validee")) return i;
        return Json();
    }
};

// The column of the list headed `titre` (the header writes it in capitals), -1 when none.
int colonne_de(const ressource::EcranRessource& liste, const QString& titre) {
    for (int c = 0; c < liste.tableau->model()->columnCount(); ++c)
        if (tableau::titre_de_la_colonne(liste.tableau, c).compare(titre, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// His state as the list shows it.
QString etat_montre(const ressource::EcranRessource& liste, const QString& eleve) {
    const int r = soutien::rang_de_la_ligne(liste, eleve), c = colonne_de(liste, QStringLiteral("État"));
    return r < 0 || c < 0 ? QString() : soutien::texte_de_cellule(liste.tableau, r, c);
}

// The pupils list shown, its rows read.
ressource::EcranRessource* liste_des_eleves(espace::Espace& e) {
    if (!parcours::ouvrir_le_code(e, QStringLiteral("r:eleves"))) return nullptr;
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (liste && !attendre([&] { return !liste->en_chargement() && !liste->lignes.empty(); })) return nullptr;
    return liste;
}

// F9 (the copy fetched again) until the copy holds the pupil's row in that state, then F5 on the
// screen shown.
bool synchroniser_puis_relire(parcours::Poste& p, const QString& eleve, bool actif) {
    soutien::presser(*p.e, Qt::Key_F9);
    const bool tiree = attendre(
        [&] {
            const std::optional<Json> l = p.demo.miroir->lire(QStringLiteral("eleves"), eleve);
            return l && (valeurs::champ(*l, "is_active") != false) == actif && !chargement::en_cours(p.e->fil_synchro);
        },
        120000);
    soutien::actualiser(*p.e);
    return tiree;
}

// The names the class record lists, and its pupils' tab title.
std::pair<std::multiset<QString>, QString> eleves_de_la_fiche(const fiche_classe::FicheClasse& f) {
    std::multiset<QString> noms;
    const QList<QTableWidget*> tables = essai_fiche::tables_de(f.onglets->widget(0));
    if (!tables.isEmpty())
        for (const QString& n : essai_fiche::colonne(tables.first(), 1)) noms.insert(n);
    return {noms, f.onglets->tabText(0)};
}

// The due date of each month of the record's schedule (« Mensualité … » rows), the month read
// from it.
std::map<std::pair<int, int>, QDate> limites_de_l_echeancier(const fiche::FicheEleve& f) {
    std::map<std::pair<int, int>, QDate> limites;
    for (QTableWidget* t : f.page_profil->findChildren<QTableWidget*>()) {
        if (tableau::titre_de_la_colonne(t, 0).compare(QStringLiteral("Échéance"), Qt::CaseInsensitive) != 0) continue;
        for (int r = 0; r < t->rowCount(); ++r) {
            if (!soutien::texte_de_cellule(t, r, 0).startsWith(QStringLiteral("Mensualité"))) continue;
            const QDate d = QDate::fromString(soutien::texte_de_cellule(t, r, 1), QStringLiteral("dd/MM/yyyy"));
            if (d.isValid()) limites[{d.year(), d.month()}] = d;
        }
    }
    return limites;
}

// The months of the record's schedule.
std::set<std::pair<int, int>> mois_de_l_echeancier(const fiche::FicheEleve& f) {
    std::set<std::pair<int, int>> mois;
    for (const auto& [m, limite] : limites_de_l_echeancier(f)) mois.insert(m);
    return mois;
}

// The roll call of the class for `jour`, chosen and typed as a person does; its pupils' names,
// none when a step failed (`raison` says which).
std::optional<std::multiset<QString>> appel_du_jour(espace::Espace& e, const QString& classe, const QDate& jour,
                                                    std::string& raison) {
    raison = "the roll call does not open";
    if (!parcours::ouvrir_le_code(e, QStringLiteral("appel"))) return std::nullopt;
    auto* ecran = qobject_cast<appel::EcranAppel*>(e.ecran_courant());
    raison = "the class is not offered";
    if (!ecran || !attendre([&] { return ecran->choix_classe_->findData(classe) >= 0; })) return std::nullopt;
    raison = "the class is not chosen";
    if (!ecran->classe() || ecran->classe()->identifiant != classe)
        if (!parcours::choisir(ecran->choix_classe_, ecran->choix_classe_->findData(classe))) return std::nullopt;
    QLineEdit* champ = ecran->choix_jour->findChild<QLineEdit*>();
    if (!champ) return std::nullopt;
    // A click in the field's text, the whole date typed, Return.
    QTest::mouseClick(champ, Qt::LeftButton, Qt::NoModifier, QPoint(8, champ->height() / 2));
    QApplication::processEvents();
    for (const QChar ch : jour.toString(QStringLiteral("dd/MM/yyyy")))
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    raison = "the day is not taken";
    if (!attendre([&] {
            return ecran->choix_jour->date() == jour && !ecran->en_chargement() &&
                   (!ecran->appel || ecran->appel->date.left(10) == iso(jour));
        })) {
        raison += ": " + ecran->choix_jour->date().toString(Qt::ISODate).toStdString();
        return std::nullopt;
    }
    raison = ecran->bandeau->texte().toStdString();
    std::multiset<QString> noms;
    for (int r = 0; r < ecran->tableau->rowCount(); ++r) noms.insert(soutien::texte_de_cellule(ecran->tableau, r, 0));
    return noms;
}

// A new evaluation of the class dated `jour`, made on the grades screen as a person does (the class
// chosen, « Nouvelle évaluation », its title typed, its date set by the arrows, « Créer »); the names of its
// grid, none when a step failed (`raison` says which). Its term is `periode`, chosen first; a mark
// is then typed and saved on its first line.
std::optional<std::multiset<QString>> grille_d_une_nouvelle_evaluation(espace::Espace& e, const QString& classe,
                                                                       const QDate& jour, const QString& periode,
                                                                       std::string& raison) {
    raison = "the grades screen does not open";
    if (!parcours::ouvrir_le_code(e, QStringLiteral("notes"))) return std::nullopt;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.ecran_courant());
    raison = "the class is not offered";
    if (!ecran || !attendre([&] { return ecran->trio->choix_classe->findData(classe) >= 0; })) return std::nullopt;
    raison = "the class is not chosen";
    if (!ecran->trio->classe() || ecran->trio->classe()->identifiant != classe)
        if (!parcours::choisir(ecran->trio->choix_classe, ecran->trio->choix_classe->findData(classe)))
            return std::nullopt;
    raison = "the term is not chosen";
    QComboBox* terme = ecran->trio->choix_periode;
    if (!attendre([&] { return terme->findData(periode) >= 0; }) ||
        (terme->currentData().toString() != periode && !parcours::choisir_au_clavier(terme, terme->findData(periode))))
        return std::nullopt;
    QPushButton* bouton = ecran->saisie->bouton_nouvelle;
    raison = "« Nouvelle évaluation » is not offered";
    if (!attendre([&] { return bouton->isVisible() && bouton->isEnabled() && !ecran->en_chargement(); }))
        return std::nullopt;
    soutien::cliquer(bouton);
    notes::NouvelleEvaluation* page = nullptr;
    raison = "its form does not open";
    if (!attendre([&] {
            for (auto* n : e.findChildren<notes::NouvelleEvaluation*>())
                if (n->isVisible() && !n->est_finie()) page = n;
            return page != nullptr;
        }))
        return std::nullopt;
    const QString titre = QStringLiteral("Interrogation du ") + jour.toString(QStringLiteral("dd/MM"));
    QTest::keyClicks(QApplication::focusWidget(), titre);
    // The date stepped by the arrows, year, month then day.
    raison = "its date is not taken";
    if (!soutien::dater(page->date_champ, jour)) return std::nullopt;
    QPointer<notes::NouvelleEvaluation> garde(page);
    soutien::cliquer(page->bouton_creer);
    if (!attendre([&] { return !garde || garde->est_finie(); })) {
        raison = "it is not made: " + (garde ? garde->bandeau->texte().toStdString() : std::string());
        return std::nullopt;
    }
    QString cree;
    for (const Json& ev : parcours::lignes_du_serveur(QStringLiteral("evaluations")))
        if (texte_de(ev, "classe") == classe && texte_de(ev, "titre") == titre) cree = texte_de(ev, "id");
    raison = "its grid does not open";
    notes::PanneauSaisie& saisie = *ecran->saisie;
    if (cree.isEmpty() || !attendre([&] { return saisie.ouverte == cree && saisie.grille->rowCount() > 0; }))
        return std::nullopt;
    std::multiset<QString> noms;
    for (int r = 0; r < saisie.grille->rowCount(); ++r) noms.insert(soutien::texte_de_cellule(saisie.grille, r, 0));
    // A mark typed on its first line and saved, that the term's cards have something to stop.
    raison = "the mark is not saved";
    if (!soutien::saisir_la_cellule(saisie.grille, 0, notes::COL_NOTE, QStringLiteral("14"))) return std::nullopt;
    soutien::cliquer(saisie.bouton_enregistrer);
    if (!attendre([&] {
            for (const Json& n : parcours::lignes_du_serveur(QStringLiteral("notes")))
                if (texte_de(n, "evaluation") == cree) return true;
            return false;
        }))
        return std::nullopt;
    return noms;
}

// The term's cards of the class stopped from the cards list as a person does (« Arrêter les
// bulletins », its class and term chosen, saved), then its council opened from one of them; the
// names the council lists, none when a step failed (`raison` says which).
std::optional<std::multiset<QString>> conseil_apres_un_arret(espace::Espace& e, const QString& classe,
                                                             const QString& periode, std::string& raison) {
    raison = "the cards list does not open";
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("bulletins"));
    if (!liste) return std::nullopt;
    raison = "« Arrêter les bulletins » is not offered";
    QPushButton* arreter = nullptr;
    for (const auto& [action, bouton] : liste->boutons_actions)
        if (action->libelle == QStringLiteral("Arrêter les bulletins") && bouton->isVisible() && bouton->isEnabled())
            arreter = bouton;
    if (!arreter) return std::nullopt;
    soutien::cliquer(arreter);
    formulaire::FormulaireRessource* form = nullptr;
    raison = "its form does not open";
    if (!attendre([&] {
            for (auto* f : e.findChildren<formulaire::FormulaireRessource*>())
                if (f->isVisible() && !f->est_finie()) form = f;
            return form != nullptr;
        }))
        return std::nullopt;
    // Each chosen as a person does: a click opens its list, its name is typed in the search, the
    // down arrow passes the rows of the same name before it (two schools' terms share names),
    // Return takes it.
    for (const auto& [cle, valeur] :
         {std::pair{QStringLiteral("classe"), classe}, std::pair{QStringLiteral("periode"), periode}}) {
        auto* choix = qobject_cast<selecteur::Selecteur*>(form->widget(cle));
        raison = "its " + cle.toStdString() + " is not chosen";
        if (!choix || !attendre([&] { return choix->findData(valeur) >= 0; })) return std::nullopt;
        const int voulu = choix->findData(valeur);
        const QString nom = choix->itemText(voulu);
        soutien::cliquer(choix);
        if (!attendre([&] { return choix->fenetre() && choix->fenetre()->isVisible(); }, 5000)) return std::nullopt;
        QTest::keyClicks(QApplication::focusWidget(), parcours::sans_accents(nom));
        for (int i = 0; i < voulu; ++i)
            if (choix->itemText(i) == nom) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        if (QApplication::activeWindow() != choix->window()) QApplication::setActiveWindow(choix->window());
        if (choix->currentIndex() != voulu) return std::nullopt;
    }
    QPointer<formulaire::FormulaireRessource> garde(form);
    soutien::cliquer(form->bouton_enregistrer);
    if (!attendre([&] { return !garde || garde->est_finie(); })) {
        raison = "the stop is refused: " + (garde ? garde->bandeau->texte().toStdString() : std::string());
        return std::nullopt;
    }
    // The list shows the class's cards of the term as the server holds them once the copy caught
    // up with the stop (it deletes the cards of pupils no longer in the class).
    std::set<QString> au_serveur;
    for (const Json& b : parcours::lignes_du_serveur(QStringLiteral("bulletins")))
        if (texte_de(b, "classe") == classe && texte_de(b, "periode") == periode) au_serveur.insert(texte_de(b, "id"));
    raison = "the list does not show the class's cards of the term as the server holds them";
    QString carte;
    if (!attendre(
            [&] {
                std::set<QString> listees;
                for (const Json& b : liste->lignes)
                    if (texte_de(b, "classe") == classe && texte_de(b, "periode") == periode)
                        listees.insert(carte = texte_de(b, "id"));
                return !listees.empty() && listees == au_serveur;
            },
            60000))
        return std::nullopt;
    const QModelIndex index = soutien::premiere_cellule(*liste, soutien::rang_de_la_ligne(*liste, carte));
    liste->tableau->scrollTo(index);
    soutien::cliquer_la_cellule(liste->tableau, index);
    raison = "the council does not open";
    soutien::cliquer(liste->bouton_conseil);
    conseil::PageConseil* page = nullptr;
    if (!attendre([&] {
            for (conseil::PageConseil* c : e.findChildren<conseil::PageConseil*>())
                if (!c->est_finie() && c->isVisible()) page = c;
            return page != nullptr && page->classe() == classe && page->tableau->rowCount() > 0;
        }))
        return std::nullopt;
    std::multiset<QString> noms;
    for (int r = 0; r < page->tableau->rowCount(); ++r)
        noms.insert(soutien::texte_de_cellule(page->tableau, r, conseil::ELEVE));
    QPointer<conseil::PageConseil> garde_page(page);
    soutien::touche(Qt::Key_Escape, Qt::NoModifier, page);
    attendre([&] { return !garde_page || garde_page->est_finie(); });
    return noms;
}

// The first school day after `jour` (Monday to Friday, no holiday).
QDate jour_de_classe_apres(const QDate& jour) {
    const std::vector<Json> conges = soutien::conges_de(essai_commandes::instance());
    QDate j = jour.addDays(1);
    while (j.dayOfWeek() > 5 || soutien::en_conge(conges, j)) j = j.addDays(1);
    return j;
}

}  // namespace

TEST(DepartDUnEleve, DesactiveDeLaListeIlQuitteSaClasseEtGardeSesMoisDAvant) {
    parcours::Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const QDate aujourdhui = essai_commandes::instance().horloge().date();
    ressource::EcranRessource* liste = liste_des_eleves(e);
    ASSERT_NE(liste, nullptr);

    // A pupil the list shows « Actif », enrolled in a class of at least three pupils in the school.
    Lignes avant = Lignes::lire();
    QString eleve, classe, nom;
    for (const Json& l : liste->lignes) {
        const QString id = texte_de(l, "id"), c = texte_de(l, "classe");
        if (etat_montre(*liste, id) != QLatin1String("Actif") || avant.presents(c, aujourdhui).size() < 3) continue;
        const Json i = avant.inscription(c, id);
        if (i.is_null() || !soutien::dans_l_ecole_le(i, aujourdhui)) continue;
        eleve = id;
        classe = c;
        nom = texte_de(avant.eleves.at(id), "nom_complet");
        break;
    }
    ASSERT_FALSE(eleve.isEmpty()) << "no active pupil in a class of three";
    SCOPED_TRACE(nom.toStdString());

    // His row clicked, « Désactiver », its question answered, its form filled and saved.
    {
        const int rang = soutien::rang_de_la_ligne(*liste, eleve);
        const QModelIndex index = soutien::premiere_cellule(*liste, rang);
        liste->tableau->scrollTo(index);
        soutien::cliquer_la_cellule(liste->tableau, index);
        ASSERT_EQ(liste->courant, eleve);
        modale::GuichetTemporaire guichet(repondre_par(QStringLiteral("Désactiver")));
        ASSERT_TRUE(soutien::cliquer_l_action(*liste, QStringLiteral("Désactiver")));
        formulaire::FormulaireRessource* form = soutien::formulaire_ouvert(e);
        ASSERT_NE(form, nullptr);
        // The breadcrumb names the gesture.
        EXPECT_TRUE(e.fil->texte().endsWith(QStringLiteral(" › Désactiver"))) << e.fil->texte().toStdString();
        auto* motif = qobject_cast<QComboBox*>(form->widget(QStringLiteral("motif_inactif")));
        ASSERT_NE(motif, nullptr);
        ASSERT_TRUE(parcours::choisir_au_clavier(motif, motif->findData(QStringLiteral("transfert"))));
        auto* precision = qobject_cast<QLineEdit*>(form->widget(QStringLiteral("precision_inactif")));
        ASSERT_NE(precision, nullptr);
        soutien::taper(precision, QStringLiteral("Parti à Bobo-Dioulasso"));
        QPointer<formulaire::FormulaireRessource> garde(form);
        soutien::cliquer(form->bouton_enregistrer);
        ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
            << (garde ? garde->bandeau->texte().toStdString() : std::string());
        EXPECT_EQ(liste->bandeau->texte(), QStringLiteral("Désactiver : fait."));
    }

    // The API's rows: out from today, his enrolment carries the departure.
    const Lignes apres = Lignes::lire();
    EXPECT_EQ(valeurs::champ(apres.eleves.at(eleve), "is_active"), Json(false));
    EXPECT_EQ(texte_de(apres.eleves.at(eleve), "date_depart"), iso(aujourdhui));
    const Json sienne = apres.inscription(classe, eleve);
    ASSERT_FALSE(sienne.is_null());
    EXPECT_FALSE(soutien::dans_l_ecole_le(sienne, aujourdhui));

    // At once, before any synchronisation brings his enrolment's copy of the departure: his class's
    // record, from his record's class button, no longer lists him.
    {
        const auto presents = Lignes::lire().presents(classe, aujourdhui);
        auto* sa_fiche = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *liste, eleve));
        ASSERT_NE(sa_fiche, nullptr);
        ASSERT_TRUE(attendre([&] { return sa_fiche->bouton_classe && sa_fiche->bouton_classe->isVisible(); }));
        soutien::cliquer(sa_fiche->bouton_classe);
        fiche_classe::FicheClasse* fc = nullptr;
        ASSERT_TRUE(
            attendre([&] { return (fc = qobject_cast<fiche_classe::FicheClasse*>(e.ecran_courant())) != nullptr; }));
        const auto [noms, titre] = eleves_de_la_fiche(*fc);
        EXPECT_EQ(noms, presents);
        EXPECT_EQ(noms.count(nom), 0u);
        EXPECT_EQ(titre, QStringLiteral("Élèves (%1)").arg(presents.size()));
    }

    // F9 and F5: the list says him « Inactif ».
    ASSERT_TRUE(synchroniser_puis_relire(p, eleve, false));
    liste = liste_des_eleves(e);
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(etat_montre(*liste, eleve), QStringLiteral("Inactif"));
    // Its chart « Par classe » counts his class without him: still listed, he is in no bar.
    {
        const QString classe_nom = texte_de(sienne, "classe_nom");
        // The overview unfolded by its button when the list folded it; the charts of the list read
        // again are counted beside the window, the former ones shown meanwhile.
        ASSERT_TRUE(liste->bouton_graphique && liste->bouton_graphique->isVisible());
        if (!liste->bouton_graphique->isChecked()) soutien::cliquer(liste->bouton_graphique);
        ASSERT_TRUE(liste->bouton_graphique->isChecked());
        const auto attendus = static_cast<double>(apres.presents(classe, aujourdhui).size());
        std::map<QString, double> barres;
        attendre([&] {
            barres = soutien::barres_du_graphique(*liste, QStringLiteral("Par classe"));
            return !liste->en_chargement() && barres.contains(classe_nom) && barres[classe_nom] == attendus;
        });
        EXPECT_EQ(barres[classe_nom], attendus) << classe_nom.toStdString();
    }

    // His record: the months he was in the school stay on the schedule, none after; the leaving
    // certificate is offered and issued.
    const Json annee = [&] {
        for (const Json& a : parcours::lignes_du_serveur(QStringLiteral("annees-scolaires")))
            if (texte_de(a, "id") == texte_de(sienne, "annee_scolaire")) return a;
        return Json();
    }();
    ASSERT_FALSE(annee.is_null());
    std::set<std::pair<int, int>> dus;
    std::set<std::pair<int, int>> avant_lui;      // the months with a day before today (he is out from it)
    std::vector<std::pair<int, int>> de_l_annee;  // every month of the year, in order
    for (QDate m = soutien::jour_de_la_ligne(annee, "date_debut"); m <= soutien::jour_de_la_ligne(annee, "date_fin");
         m = QDate(m.year(), m.month(), 1).addMonths(1)) {
        de_l_annee.push_back({m.year(), m.month()});
        if (soutien::doit_le_mois(sienne, m.month(), m.year())) dus.insert({m.year(), m.month()});
        if (QDate(m.year(), m.month(), 1) < aujourdhui) avant_lui.insert({m.year(), m.month()});
    }
    EXPECT_EQ(dus, avant_lui) << "he owes the months begun before he left, and none after";
    auto* fiche = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *liste, eleve));
    ASSERT_NE(fiche, nullptr);
    ASSERT_TRUE(attendre([&] { return fiche->fiche.contains("echeancier") && !mois_de_l_echeancier(*fiche).empty(); }))
        <<
        [&] {
            QStringList t;
            for (QTableWidget* w : fiche->findChildren<QTableWidget*>())
                t << tableau::titre_de_la_colonne(w, 0) + QString::number(w->rowCount()) +
                         soutien::texte_de_cellule(w, 0, 0) + "/" + soutien::texte_de_cellule(w, 0, 1);
            return t.join("|").toStdString();
        }()
        << json::compact(fiche->fiche["echeancier"]);
    EXPECT_EQ(mois_de_l_echeancier(*fiche), dus);
    ASSERT_TRUE(fiche->bouton_documents->isVisible());
    ASSERT_TRUE(
        soutien::prendre_au_menu_du_bouton(fiche->bouton_documents, QStringLiteral("Certificat de radiation (exeat)")));
    document::ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(attendre([&] { return (apercu = qobject_cast<document::ApercuPdf*>(e.ecran_courant())) != nullptr; }))
        << fiche->bandeau->texte().toStdString();
    EXPECT_TRUE(apercu->titre->text().startsWith(QStringLiteral("Certificat de radiation")))
        << apercu->titre->text().toStdString();
    QPointer<document::ApercuPdf> garde_apercu(apercu);
    QTest::keyClick(apercu, Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == fiche; }));

    // His class's record, from his record's class button: the pupils in the school today.
    const auto presents = Lignes::lire().presents(classe, aujourdhui);
    EXPECT_EQ(presents.count(nom), 0u);
    soutien::cliquer(fiche->bouton_classe);
    fiche_classe::FicheClasse* fc = nullptr;
    ASSERT_TRUE(
        attendre([&] { return (fc = qobject_cast<fiche_classe::FicheClasse*>(e.ecran_courant())) != nullptr; }));
    {
        const auto [noms, titre] = eleves_de_la_fiche(*fc);
        EXPECT_EQ(noms, presents);
        EXPECT_EQ(titre, QStringLiteral("Élèves (%1)").arg(presents.size()));
    }
    // Its payments tab keeps him for what he owes: a state under each month he was in the school
    // once it has fallen due, a dash under each month after (and under one still « à venir »).
    ASSERT_NE(fc->paiements, nullptr);
    const std::map<std::pair<int, int>, QDate> limites = limites_de_l_echeancier(*fiche);
    {
        QTabBar* barre = fc->onglets->tabBar();
        QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier,
                          barre->tabRect(fc->onglets->indexOf(fc->paiements)).center());
        QTableWidget* g = fc->paiements->grille;
        ASSERT_TRUE(attendre([&] { return fc->paiements->charge && g->rowCount() > 0; }));
        int sa_ligne = -1;
        for (int r = 0; r < g->rowCount(); ++r)
            if (soutien::texte_de_cellule(g, r, 0) == nom) sa_ligne = r;
        ASSERT_GE(sa_ligne, 0);
        ASSERT_EQ(g->columnCount(), static_cast<int>(de_l_annee.size()) + 1);
        for (int k = 1; k < g->columnCount(); ++k) {
            const QString lu = soutien::texte_de_cellule(g, sa_ligne, k);
            const std::pair<int, int> mois = de_l_annee[static_cast<std::size_t>(k - 1)];
            const auto limite = limites.find(mois);
            const bool a_venir = limite != limites.end() && limite->second > aujourdhui;
            EXPECT_EQ(lu == QStringLiteral("\u2014"), !dus.count(mois) || a_venir) << k << " " << lu.toStdString();
        }
    }
    soutien::cliquer(fc->bouton_fermer);
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == fiche; }));
    soutien::cliquer(fiche->bouton_fermer);

    // The roll call of the next school day: the class without him.
    const QDate jour = jour_de_classe_apres(aujourdhui);
    {
        std::string raison;
        const auto lus = appel_du_jour(e, classe, jour, raison);
        ASSERT_TRUE(lus.has_value()) << raison;
        EXPECT_FALSE(lus->empty());
        EXPECT_EQ(*lus, Lignes::lire().presents(classe, jour));
        EXPECT_EQ(lus->count(nom), 0u);
    }

    // A new evaluation of his class in a term not stopped yet, made on the grades screen for a
    // school day after his departure: its grid without him. A mark typed on it; then the term's
    // cards stopped: the council lists the pupils in the school on the stop's day (the term's
    // last day, today while it runs), not him.
    {
        // The first term of his class's school still to end, and its first school day from the
        // next one on: the demo wrote every pupil an empty card of it ahead, his included.
        const Json cl = [&] {
            for (const Json& c : parcours::lignes_du_serveur(QStringLiteral("classes")))
                if (texte_de(c, "id") == classe) return c;
            return Json();
        }();
        QString periode;
        QDate debut, fin;
        for (const Json& t : parcours::lignes_du_serveur(QStringLiteral("periodes"))) {
            const QDate d = soutien::jour_de_la_ligne(t, "date_debut"), f = soutien::jour_de_la_ligne(t, "date_fin");
            if (texte_de(t, "ecole") != texte_de(cl, "ecole") ||
                texte_de(t, "annee_scolaire") != texte_de(cl, "annee_scolaire") || f < jour ||
                (!periode.isEmpty() && d >= debut))
                continue;
            periode = texte_de(t, "id");
            debut = d;
            fin = f;
        }
        ASSERT_FALSE(periode.isEmpty()) << "no term of his class left to stop";
        bool carte_d_avance = false;
        for (const Json& b : parcours::lignes_du_serveur(QStringLiteral("bulletins")))
            carte_d_avance = carte_d_avance || (texte_de(b, "periode") == periode && texte_de(b, "eleve") == eleve);
        EXPECT_TRUE(carte_d_avance) << "the demo wrote him no card of the term ahead";
        const QDate le_jour = jour_de_classe_apres(std::max(debut, jour).addDays(-1));
        ASSERT_LE(le_jour, fin);
        std::string raison;
        const auto lus = grille_d_une_nouvelle_evaluation(e, classe, le_jour, periode, raison);
        ASSERT_TRUE(lus.has_value()) << raison;
        EXPECT_FALSE(lus->empty());
        EXPECT_EQ(*lus, Lignes::lire().presents(classe, le_jour));
        EXPECT_EQ(lus->count(nom), 0u);
        const QDate arret = std::min(fin, aujourdhui);
        const auto conseil = conseil_apres_un_arret(e, classe, periode, raison);
        ASSERT_TRUE(conseil.has_value()) << raison;
        EXPECT_FALSE(conseil->empty());
        EXPECT_EQ(*conseil, Lignes::lire().presents(classe, arret));
        EXPECT_EQ(conseil->count(nom), 0u);
        // The cards the stop wrote: none for him.
        for (const Json& b : parcours::lignes_du_serveur(QStringLiteral("bulletins")))
            if (texte_de(b, "periode") == periode) {
                EXPECT_NE(texte_de(b, "eleve"), eleve);
            }
    }

    // Without network, on another school day never read: the roll call the copy gives.
    {
        const QDate plus_tard = jour_de_classe_apres(jour);
        const auto attendus = Lignes::lire().presents(classe, plus_tard);
        essai_commandes::instance().poser_pannes(0, 0.0, 1.0);
        std::string raison;
        const auto lus = appel_du_jour(e, classe, plus_tard, raison);
        essai_commandes::instance().poser_pannes(0, 0.0, 0.0);
        ASSERT_TRUE(lus.has_value()) << raison;
        EXPECT_FALSE(lus->empty());
        EXPECT_EQ(*lus, attendus);
        EXPECT_EQ(lus->count(nom), 0u);
    }

    // « Réactiver » from the list, F9 and F5: « Actif » again, and back in his class.
    liste = liste_des_eleves(e);
    ASSERT_NE(liste, nullptr);
    {
        const QModelIndex index = soutien::premiere_cellule(*liste, soutien::rang_de_la_ligne(*liste, eleve));
        liste->tableau->scrollTo(index);
        soutien::cliquer_la_cellule(liste->tableau, index);
        ASSERT_EQ(liste->courant, eleve);
        ASSERT_TRUE(soutien::cliquer_l_action(*liste, QStringLiteral("Réactiver")));
        ASSERT_TRUE(attendre([&] { return liste->bandeau->texte() == QStringLiteral("Réactiver : fait."); }))
            << liste->bandeau->texte().toStdString();
    }
    ASSERT_TRUE(synchroniser_puis_relire(p, eleve, true));
    liste = liste_des_eleves(e);
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(etat_montre(*liste, eleve), QStringLiteral("Actif"));
    const auto revenu = Lignes::lire().presents(classe, aujourdhui);
    EXPECT_EQ(revenu.count(nom), 1u);
    fiche = qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *liste, eleve));
    ASSERT_NE(fiche, nullptr);
    ASSERT_TRUE(attendre([&] { return fiche->bouton_classe->isVisible(); }));
    soutien::cliquer(fiche->bouton_classe);
    ASSERT_TRUE(
        attendre([&] { return (fc = qobject_cast<fiche_classe::FicheClasse*>(e.ecran_courant())) != nullptr; }));
    const auto [noms, titre] = eleves_de_la_fiche(*fc);
    EXPECT_EQ(noms, revenu);
    EXPECT_EQ(titre, QStringLiteral("Élèves (%1)").arg(revenu.size()));
}
