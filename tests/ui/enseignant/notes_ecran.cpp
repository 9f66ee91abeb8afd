// CTest label: notes
// The grades screen offscreen against the demo instance, signed in as its demonstration teacher:
// the chooser (one `change` after both lists, the active term on arrival, nothing kept offline),
// the evaluation list and its grid side, the averages with the server's formula, the
// new-evaluation page online and offline, the keyboard commands, and what a trio change, a
// creation, an offline read, a refusal and a synchronisation leave on screen.
#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/jours_de_classe.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/moyennes.h"
#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"
#include "ui/kit/nombre.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace api::enseignant;
using api::client::ClientApi;
using notes::EcranNotes;
using soutien::InstanceDemo;

const QString MORT = QStringLiteral("http://127.0.0.1:9/api/v1");  // nothing listens there

// What a network signal said, in order.
struct Reseau {
    std::vector<std::pair<bool, QString>> dits;
    template <class E> explicit Reseau(E* emetteur) {
        QObject::connect(emetteur, &E::reseau, emetteur,
                         [this](bool en_ligne, const QString& d) { dits.emplace_back(en_ligne, d); });
    }
    int count() const { return static_cast<int>(dits.size()); }
    bool dernier_en_ligne() const { return dits.back().first; }
};

QString texte(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }

// The demonstration teacher in his workspace, the grades opened from its panel; `avec_miroir`
// as the workspace's bench takes it.
struct Poste {
    parcours::PosteEnseignant poste;
    InstanceDemo& instance = poste.instance;
    std::unique_ptr<ClientApi>& client = poste.client;
    cache::Cache& cache = *poste.cache;
    attente::FileDattente& file = *poste.file;
    capacites::Capacites& capacites = poste.capacites;
    espace::Espace& espace = *poste.espace;
    EcranNotes* ecran = nullptr;

    explicit Poste(bool avec_miroir = false) : poste(avec_miroir) {}
    // The grades' row of the panel clicked; false when the screen did not load.
    bool ouvrir() {
        if (!parcours::ouvrir_le_code(espace, QStringLiteral("notes"))) return false;
        ecran = qobject_cast<EcranNotes*>(espace.pages->currentWidget());
        return ecran && parcours::attendre([this] { return ecran->servi.has_value(); });
    }
    // A key where the workspace takes it, as on the workstation.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
        QTest::keyClick(&espace, cle, modificateurs);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // A tab of the screen clicked: 0 the entry, 1 the averages.
    void onglet(int rang) {
        soutien::cliquer(ecran->onglets->tabBar(), ecran->onglets->tabBar()->tabRect(rang).center());
    }
};

struct Notes : ::testing::Test, Poste {
    void SetUp() override { ASSERT_TRUE(ouvrir()) << (ecran ? ecran->bandeau->texte().toStdString() : ""); }

    notes::PanneauSaisie& saisie() { return *ecran->saisie; }
    trio::Trio& trio() { return *ecran->trio; }
    int rang_choisi() {
        const auto rangs = saisie().liste->selectionModel()->selectedRows();
        return rangs.isEmpty() ? -1 : rangs.first().row();
    }
    notes::NouvelleEvaluation* page_ouverte() {
        const auto pages = espace.findChildren<notes::NouvelleEvaluation*>();
        for (auto* p : pages)
            if (!p->est_finie()) return p;
        return nullptr;
    }
};

TEST_F(Notes, le_trio_change_une_fois_apres_les_deux_listes_et_choisit_la_periode_en_cours) {
    ASSERT_GE(trio().classes.size(), 2);
    EXPECT_EQ(trio().choix_classe->currentIndex(), 0);
    // On arrival: the active term is current, and only its label says so.
    const auto periode = trio().periode();
    ASSERT_TRUE(periode.has_value());
    EXPECT_TRUE(periode->active);
    int en_cours = 0;
    for (int i = 0; i < trio().choix_periode->count(); ++i)
        if (trio().choix_periode->itemText(i).endsWith(trio::EN_COURS)) {
            ++en_cours;
            EXPECT_EQ(i, trio().choix_periode->currentIndex());
        }
    EXPECT_EQ(en_cours, 1);
    EXPECT_EQ(trio().choix_classe->itemText(0),
              trio().classes[0].nom + QStringLiteral(" · ") + trio().classes[0].ecole);

    // A class change: one `change`, once both lists are in.
    std::vector<std::pair<qsizetype, qsizetype>> vus;
    QObject::connect(&trio(), &trio::Trio::change, &trio(),
                     [&] { vus.emplace_back(trio().matieres.size(), trio().periodes.size()); });
    soutien::prendre(trio().choix_classe, 1, &espace);
    ASSERT_EQ(vus.size(), 1u);
    EXPECT_GT(vus[0].first, 0);
    EXPECT_EQ(vus[0].second, 3);
    EXPECT_EQ(matieres_de(*client, trio().classes[1]).first, trio().matieres);
    // The subtitle follows the choice.
    const auto [c, m, p] = trio().courant();
    EXPECT_EQ(ecran->entete->sous_titre->text(), c->nom + QStringLiteral(" · ") + c->ecole + QStringLiteral(" · ") +
                                                     m->nom + QStringLiteral(" · ") + p->nom);
    // A subject change: one `change`, no list read again.
    if (trio().choix_matiere->count() > 1) {
        const auto avant = trio().periodes;
        soutien::prendre(trio().choix_matiere, 1, &espace);
        EXPECT_EQ(vus.size(), 2u);
        EXPECT_EQ(trio().periodes, avant);
    }

    // An unreachable server with nothing kept: empty lists, one `change`, (class, none, none).
    ClientApi mort(MORT);
    trio::Trio seul;
    int changes = 0;
    QObject::connect(&seul, &trio::Trio::change, &seul, [&] { ++changes; });
    seul.peupler(&mort, nullptr, {trio().classes[0]});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(seul.matieres.isEmpty());
    EXPECT_TRUE(seul.periodes.isEmpty());
    EXPECT_EQ(seul.choix_matiere->count(), 0);
    const auto [sc, sm, sp] = seul.courant();
    EXPECT_TRUE(sc.has_value());
    EXPECT_FALSE(sm.has_value());
    EXPECT_FALSE(sp.has_value());
    // No class at all: one `change`, nothing chosen.
    seul.peupler(&mort, nullptr, {});
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(std::get<0>(seul.courant()).has_value());
}

TEST_F(Notes, la_liste_des_evaluations_et_la_grille_de_la_premiere) {
    const auto [c, m, p] = trio().courant();
    const QList<Evaluation> attendues = evaluations_de(*client, *c, *m, *p).first;
    ASSERT_EQ(saisie().evaluations, attendues);
    ASSERT_EQ(saisie().liste->rowCount(), attendues.size());
    for (int r = 0; r < attendues.size(); ++r) {
        const Evaluation& e = attendues[r];
        EXPECT_EQ(texte(saisie().liste, r, 0), e.titre);
        EXPECT_EQ(texte(saisie().liste, r, 1), e.type_libelle);
        EXPECT_EQ(texte(saisie().liste, r, 3), QString::number(e.nb_saisies));
        EXPECT_TRUE(saisie().liste->item(r, 3)->textAlignment() & Qt::AlignRight);
        EXPECT_EQ(saisie().liste->item(r, 4)->data(tableau::ROLE_TON).toString(),
                  e.statut == QStringLiteral("validee") ? QStringLiteral("ok") : QStringLiteral("alerte"));
    }
    // The first is selected and its grid is on the right, the class's pupils in it.
    EXPECT_EQ(rang_choisi(), 0);
    EXPECT_EQ(saisie().ouverte, attendues[0].identifiant);
    ASSERT_TRUE(saisie().tableau.has_value());
    EXPECT_EQ(saisie().grille->rowCount(), c->effectif);
    EXPECT_TRUE(saisie().entete->text().startsWith(attendues[0].titre));
    EXPECT_TRUE(saisie().bouton_nouvelle->isEnabled());
    EXPECT_TRUE(saisie().bouton_nouvelle->toolTip().isEmpty());

    // Without a type label the type code shows; without a status label the code, as an alert.
    saisie().evaluations = {
        Evaluation{.identifiant = QStringLiteral("sans-libelles"), .titre = QStringLiteral("Brut")}};
    saisie().dessiner_la_liste();
    EXPECT_EQ(texte(saisie().liste, 0, 1), QStringLiteral("devoir"));
    EXPECT_EQ(texte(saisie().liste, 0, 3), QStringLiteral("0"));
    EXPECT_EQ(texte(saisie().liste, 0, 4), QStringLiteral("brouillon"));
    EXPECT_EQ(saisie().liste->item(0, 4)->data(tableau::ROLE_TON).toString(), QStringLiteral("alerte"));

    // The list menu: on a row, the entry to mark it, the copies, then the creation. F5 reads the
    // list again.
    touche(Qt::Key_F5);
    ASSERT_TRUE(parcours::attendre([&] { return saisie().evaluations == attendues; }));
    const QRect ligne0 = saisie().liste->visualRect(saisie().liste->model()->index(0, 0));
    const QStringList sur_ligne = saisie().menu_de_la_liste(ligne0.center())->libelles();
    EXPECT_EQ(sur_ligne.first(), QStringLiteral("Saisir les notes"));
    EXPECT_EQ(sur_ligne.last(), QStringLiteral("Nouvelle évaluation…"));
    EXPECT_TRUE(sur_ligne.contains(QStringLiteral("Copier la ligne")));
    const QStringList dessous =
        saisie().menu_de_la_liste(QPoint(5, saisie().liste->viewport()->height() - 2))->libelles();
    if (saisie().liste->rowAt(saisie().liste->viewport()->height() - 2) < 0) {
        EXPECT_EQ(dessous, QStringList{QStringLiteral("Nouvelle évaluation…")});
    }
}

TEST_F(Notes, le_bouton_flottant_ne_couvre_pas_l_enregistrement_sur_un_petit_ecran) {
    // The workspace at 1024 x 600 with the panel open: the floating search button once sat over
    // "Enregistrer les notes".
    espace.resize(1024, 600);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_FALSE(espace.replie);
    QPushButton* bouton = espace.bouton_flottant;
    ASSERT_NE(bouton, nullptr);
    ASSERT_TRUE(bouton->isVisible());
    QPushButton* enregistrer = saisie().bouton_enregistrer;
    ASSERT_TRUE(enregistrer->isVisible());
    const QRect flottant(bouton->mapTo(espace.pages, QPoint(0, 0)), bouton->size());
    const QRect cible(enregistrer->mapTo(espace.pages, QPoint(0, 0)), enregistrer->size());
    EXPECT_FALSE(flottant.intersects(cible)) << cible.x() << "+" << cible.width() << " vs " << flottant.x();
    EXPECT_LE(cible.right(), espace.pages->width());
}

TEST_F(Notes, sans_trio_complet_rien_n_est_demande_et_l_annee_close_ferme_la_creation) {
    // A screen whose client reaches nothing: any request would raise and be told to `reseau`.
    ClientApi mort(MORT);
    EcranNotes autre(&mort, &capacites, nullptr);
    Reseau reseau(static_cast<ecran::EcranMetier*>(&autre));
    const auto [c, m, p] = trio().courant();
    // A class with no subject, which no class of the instance is: the panels read as the trio
    // reads them then.
    autre.saisie->relire(c, std::nullopt, p);
    EXPECT_EQ(reseau.count(), 0);
    EXPECT_EQ(autre.saisie->entete->text(), notes::SANS_MATIERE);
    EXPECT_FALSE(autre.saisie->bouton_nouvelle->isEnabled());
    EXPECT_EQ(autre.saisie->liste->rowCount(), 0);
    autre.moyennes->relire(&mort, nullptr, c, std::nullopt, p);
    EXPECT_EQ(reseau.count(), 0);
    EXPECT_EQ(autre.moyennes->precision->text(), moyennes::SANS_MATIERE);

    // A closed year viewed (the server's state: no year of the instance is closed), F5: the list
    // is read, the creation is closed and says why, and Ctrl+N opens nothing.
    client->annee = annees::AnneeRegardee{.libelle = QStringLiteral("2025-2026"), .cloturee = true};
    touche(Qt::Key_F5);
    ASSERT_TRUE(parcours::attendre([&] { return saisie().liste->rowCount() > 0 && ecran->servi.has_value(); }));
    EXPECT_FALSE(saisie().bouton_nouvelle->isEnabled());
    EXPECT_EQ(saisie().bouton_nouvelle->toolTip(), QStringLiteral("Année 2025-2026 clôturée : lecture seule"));
    touche(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(page_ouverte(), nullptr);
}

TEST_F(Notes, les_moyennes_du_serveur_avec_sa_formule_et_rien_de_l_ancien_choix) {
    Reseau reseau(static_cast<ecran::EcranMetier*>(ecran));
    onglet(1);
    ASSERT_EQ(ecran->onglets->currentWidget(), ecran->moyennes);
    const auto [c, m, p] = trio().courant();
    const Moyennes servies = moyennes_de(*client, *c, *m, *p).first;
    auto* t = ecran->moyennes->tableau;
    ASSERT_EQ(t->rowCount(), servies.lignes.size());
    ASSERT_GT(t->rowCount(), 0);
    EXPECT_EQ(ecran->moyennes->precision->text(),
              QStringLiteral("Notes sur ") + QString::number(c->note_sur) + QStringLiteral(" · ") + servies.calcul);
    for (int r = 0; r < t->rowCount(); ++r) {
        EXPECT_EQ(texte(t, r, 0), servies.lignes[r].nom_complet);
        EXPECT_EQ(texte(t, r, 4), moyennes::note(servies.lignes[r].moyenne));
        EXPECT_TRUE(t->item(r, 4)->textAlignment() & Qt::AlignRight);
    }
    ASSERT_GE(reseau.count(), 1);
    EXPECT_TRUE(reseau.dernier_en_ligne());

    // The lock shown is the answer's term's: a fixture whose term is locked (a server's answer).
    Moyennes figee = servies;
    figee.periode.verrouillee = true;
    figee.lignes = {
        LigneMoyenne{.nom_complet = QStringLiteral("Sans note")},
        LigneMoyenne{.nom_complet = QStringLiteral("Zéro"), .controle_continu = 0.0, .epreuve = 12.5, .moyenne = 0.0}};
    ecran->moyennes->remplir(figee);
    EXPECT_TRUE(ecran->moyennes->precision->text().endsWith(QStringLiteral(" · période verrouillée")));
    EXPECT_EQ(texte(t, 0, 4), QStringLiteral("—"));
    EXPECT_EQ(texte(t, 1, 4), QStringLiteral("0,00"));
    EXPECT_EQ(texte(t, 1, 3), QStringLiteral("12,50"));

    // Against the instance, a locked term once the clock has moved past it.
    instance.avancer_horloge(200LL * 86400 * 1000);
    client->connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    touche(Qt::Key_F5);
    ASSERT_TRUE(parcours::attendre([&] { return ecran->servi.has_value() && trio().choix_periode->count() > 0; }));
    ASSERT_TRUE(soutien::choisir_au_clavier(trio().choix_periode, 0));
    EXPECT_TRUE(ecran->moyennes->precision->text().endsWith(QStringLiteral(" · période verrouillée")))
        << ecran->moyennes->precision->text().toStdString();
    EXPECT_GT(t->rowCount(), 0);

    // A refusal: the banner says it, the table and the header of the earlier choice go.
    QStringList erreurs;
    QObject::connect(ecran->moyennes, &moyennes::PanneauMoyennes::erreur, &espace,
                     [&](const QString& phrase) { erreurs.append(phrase); });
    // A subject the teacher does not teach, which no chooser offers: the server's refusal.
    ecran->moyennes->relire(client.get(), &cache, c, Matiere{.identifiant = QStringLiteral("pas-la-sienne")}, p);
    ASSERT_EQ(erreurs.size(), 1);
    EXPECT_TRUE(erreurs.last().startsWith(QStringLiteral("L'établissement a répondu : ")));
    EXPECT_EQ(ecran->bandeau->texte(), erreurs.last());
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_TRUE(ecran->moyennes->precision->text().isEmpty());

    // Offline with nothing kept for this choice: emptied, and the header says why. F5 reads the
    // trio's choice again first; then a subject never read, which no chooser offers.
    touche(Qt::Key_F5);
    ASSERT_TRUE(parcours::attendre([&] { return t->rowCount() > 0; }));
    instance.arreter();
    ecran->moyennes->relire(client.get(), &cache, c, Matiere{.identifiant = QStringLiteral("jamais-lue")}, p);
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_EQ(ecran->moyennes->precision->text(), moyennes::JAMAIS_LUES);
    EXPECT_FALSE(reseau.dernier_en_ligne());
    // Read once, it comes back offline: F5 again.
    touche(Qt::Key_F5);
    EXPECT_TRUE(parcours::attendre([&] { return t->rowCount() > 0; }));
}

TEST_F(Notes, creer_une_evaluation_hors_ligne_refuse_puis_en_ligne_une_seule_fois) {
    const auto [c, m, p] = trio().courant();
    // Ctrl+N opens the page on the entry tab; the scale starts at the class's own.
    touche(Qt::Key_N, Qt::ControlModifier);
    notes::NouvelleEvaluation* page = page_ouverte();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bareme_champ->valeur(), Json(QString::number(c->note_sur).toStdString() + ".00"));
    EXPECT_EQ(page->coefficient_champ->valeur(), Json("1.00"));
    EXPECT_EQ(page->type_champ->currentData().toString(), QStringLiteral("devoir"));
    EXPECT_EQ(page->date_champ->date(), soutien::aujourdhui_a_l_ecole());

    soutien::taper(page->titre_champ, QStringLiteral("   "));
    soutien::cliquer(page->bouton_creer);
    EXPECT_EQ(page->bandeau->texte(), notes::INTITULE_REQUIS);
    EXPECT_FALSE(page->est_finie());

    // Offline: said, nothing queued, the page stays with what was typed, the reference kept.
    soutien::taper(page->titre_champ, QStringLiteral("  Contrôle surprise  "));
    const QString reference = page->reference;
    instance.arreter();
    for (int fois = 0; fois < 2; ++fois) {
        soutien::cliquer(page->bouton_creer);
        EXPECT_EQ(page->bandeau->texte(), notes::CREER_HORS_LIGNE);
        EXPECT_FALSE(page->est_finie());
        EXPECT_TRUE(file.objets_en_attente().isEmpty());
    }
    EXPECT_EQ(page->titre_champ->text(), QStringLiteral("  Contrôle surprise  "));
    EXPECT_EQ(page->reference, reference);

    // Online again: created with that same reference, listed and selected, its grid opened.
    instance.redemarrer();
    int creee = 0;
    QObject::connect(page, &notes::NouvelleEvaluation::creee, page, [&] { ++creee; });
    soutien::cliquer(page->bouton_creer);
    ASSERT_EQ(creee, 1);
    const QString id = saisie().courante;
    ASSERT_FALSE(id.isEmpty());
    ASSERT_GE(rang_choisi(), 0);
    EXPECT_EQ(saisie().evaluations[rang_choisi()].identifiant, id);
    EXPECT_EQ(texte(saisie().liste, rang_choisi(), 0), QStringLiteral("Contrôle surprise"));
    EXPECT_EQ(saisie().ouverte, id);
    EXPECT_TRUE(saisie().entete->text().startsWith(QStringLiteral("Contrôle surprise")));
    EXPECT_EQ(saisie().grille->rowCount(), c->effectif);
    ClientApi direction(instance.racine_api());
    direction.connecter(instance.identifiant(), instance.mot_de_passe());
    const Json ligne = direction.get(QStringLiteral("/ressources/evaluations/") + id + QLatin1Char('/'));
    EXPECT_EQ(QString::fromStdString(ligne.value("reference_client", "")), reference);
    int fois = 0;
    for (const Evaluation& e : saisie().evaluations)
        if (e.titre == QStringLiteral("Contrôle surprise")) ++fois;
    EXPECT_EQ(fois, 1);

    // A second page draws its own reference; a class without a scale starts at 20.
    Classe sans = *c;
    sans.note_sur = 0;
    notes::NouvelleEvaluation autre(sans, *m, *p, &saisie());
    EXPECT_NE(autre.reference, reference);
    EXPECT_EQ(autre.bareme_champ->valeur(), Json("20.00"));
    // A refusal shows the instance's detail.
    autre.resize(800, 600);
    autre.show();
    QApplication::processEvents();
    soutien::taper(autre.titre_champ, QStringLiteral("x"));
    soutien::taper(autre.bareme_champ, QStringLiteral("0"));
    soutien::cliquer(autre.bouton_creer);
    EXPECT_TRUE(autre.bandeau->texte().startsWith(QStringLiteral("L'établissement a répondu : ")))
        << autre.bandeau->texte().toStdString();
    EXPECT_FALSE(autre.est_finie());
}

TEST_F(Notes, raccourcis_de_la_saisie_seulement) {
    // Ctrl+S presses "Enregistrer les notes" only when it is enabled: not on the evaluation the
    // screen opens with, whose grid is closed, but on the draft, whose grid is still written.
    int clics = 0;
    QObject::connect(saisie().bouton_enregistrer, &QPushButton::clicked, [&] { ++clics; });
    int brouillon = -1;
    for (int r = 0; r < saisie().evaluations.size() && brouillon < 0; ++r)
        if (saisie().evaluations[r].modifiable) brouillon = r;
    ASSERT_GE(brouillon, 0);
    ASSERT_FALSE(saisie().evaluations[0].modifiable);
    ASSERT_FALSE(saisie().bouton_enregistrer->isEnabled());
    touche(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clics, 0);
    soutien::cliquer_la_cellule(saisie().liste, saisie().liste->model()->index(brouillon, 0));
    ASSERT_TRUE(saisie().bouton_enregistrer->isEnabled());
    touche(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clics, 1);
    // On the averages tab, neither command is the screen's.
    onglet(1);
    ASSERT_EQ(ecran->onglets->currentWidget(), ecran->moyennes);
    touche(Qt::Key_N, Qt::ControlModifier);
    touche(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(ecran->executer_commande(QStringLiteral("nouveau")));
    EXPECT_FALSE(ecran->executer_commande(QStringLiteral("enregistrer")));
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(page_ouverte(), nullptr);
    onglet(0);
    EXPECT_EQ(ecran->onglets->currentIndex(), 0);
    EXPECT_FALSE(ecran->executer_commande(QStringLiteral("autre")));
}

TEST_F(Notes, un_nouveau_trio_ouvre_sa_grille_et_la_meme_liste_ne_rouvre_rien) {
    ASSERT_GE(trio().choix_matiere->count(), 1);
    // The draft, the grid still written, opened by a click on its row.
    for (int r = 0; r < saisie().evaluations.size(); ++r)
        if (saisie().evaluations[r].modifiable) {
            soutien::cliquer_la_cellule(saisie().liste, saisie().liste->model()->index(r, 0));
            break;
        }
    const QString premiere = saisie().ouverte;
    ASSERT_FALSE(premiere.isEmpty());
    // Text typed on the grid, not saved: listing the same evaluation again keeps it.
    ASSERT_TRUE(soutien::saisir_la_cellule(saisie().grille, 0, notes::COL_APPRECIATION, QStringLiteral("gardée")));
    onglet(1);
    onglet(0);
    EXPECT_EQ(saisie().ouverte, premiere);
    EXPECT_EQ(texte(saisie().grille, 0, notes::COL_APPRECIATION), QStringLiteral("gardée"));

    // Another class: the first row stays the selected row, yet its grid is the new list's.
    soutien::prendre(trio().choix_classe, 1, &espace);
    ASSERT_FALSE(saisie().evaluations.isEmpty());
    EXPECT_EQ(rang_choisi(), 0);
    EXPECT_EQ(saisie().ouverte, saisie().evaluations[0].identifiant);
    EXPECT_NE(saisie().ouverte, premiere);
    ASSERT_TRUE(saisie().tableau.has_value());
    EXPECT_EQ(saisie().tableau->evaluation.identifiant, saisie().ouverte);
    EXPECT_EQ(saisie().grille->rowCount(), trio().classes[1].effectif);

    // Offline, a grid never read says so and holds nothing of the earlier one.
    const QString lue = saisie().ouverte;
    instance.arreter();
    for (int r = 0; r < saisie().evaluations.size(); ++r)
        if (saisie().evaluations[r].identifiant != lue) {
            soutien::cliquer_la_cellule(saisie().liste, saisie().liste->model()->index(r, 0));
            break;
        }
    if (saisie().evaluations.size() > 1) {
        EXPECT_EQ(saisie().entete->text(), notes::GRILLE_JAMAIS_LUE);
        EXPECT_EQ(saisie().grille->rowCount(), 0);
        EXPECT_FALSE(saisie().tableau.has_value());
    }
}

TEST(NotesSynchro, une_synchronisation_rend_l_ecran_perime_sans_le_recharger) {
    // The screen in the teacher's workspace with his mirror, once its first download is done, on
    // its second class, with text typed on the grid.
    Poste poste(/*avec_miroir=*/true);
    ASSERT_TRUE(parcours::attendre([&] {
        return poste.espace.bouton_synchro->isEnabled() && poste.poste.miroir->compter(QStringLiteral("conges")) > 0;
    }));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_TRUE(poste.ouvrir());
    EcranNotes* vu = poste.ecran;
    soutien::prendre(vu->trio->choix_classe, 1, &poste.espace);
    // Its draft, the grid still written, opened by a click on its row.
    for (int r = 0; r < vu->saisie->evaluations.size(); ++r)
        if (vu->saisie->evaluations[r].modifiable) {
            soutien::cliquer_la_cellule(vu->saisie->liste, vu->saisie->liste->model()->index(r, 0));
            break;
        }
    ASSERT_GT(vu->saisie->grille->rowCount(), 0);
    ASSERT_TRUE(
        soutien::saisir_la_cellule(vu->saisie->grille, 0, notes::COL_APPRECIATION, QStringLiteral("non enregistrée")));
    ASSERT_TRUE(vu->servi.has_value());

    // Someone at the school office renames a holiday: the next synchronisation pulls it.
    const InstanceDemo& instance = poste.instance;
    // A holiday of an open year: a closed year's rows no longer change.
    std::vector<Json> conges;
    {
        QSet<QString> closes;
        for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "cloturee") == true) closes.insert(valeurs::texte_ou_vide(a, "id"));
        for (const Json& c : soutien::conges_de(instance))
            if (!closes.contains(valeurs::texte_ou_vide(c, "annee_scolaire"))) conges.push_back(c);
    }
    ASSERT_FALSE(conges.empty());
    const QString id = valeurs::texte_ou_vide(conges.front(), "id");
    const auto renomme = instance.appeler(
        QStringLiteral("PATCH"), QStringLiteral("/ressources/conges/") + id + u'/',
        Json{{"nom", json::utf8(valeurs::texte_ou_vide(conges.front(), "nom") + QStringLiteral(" (renommé)"))}},
        instance.jeton());
    ASSERT_EQ(renomme.statut, 200) << renomme.corps.toStdString();
    soutien::cliquer(poste.espace.bouton_synchro);
    // Not reloaded: the class, the grid and what was typed stay; only the demand is forgotten.
    ASSERT_TRUE(parcours::attendre([&] { return !vu->servi.has_value(); }));
    ASSERT_TRUE(parcours::attendre([&] { return poste.espace.bouton_synchro->isEnabled(); }));
    EXPECT_EQ(vu->trio->choix_classe->currentIndex(), 1);
    EXPECT_EQ(texte(vu->saisie->grille, 0, notes::COL_APPRECIATION), QStringLiteral("non enregistrée"));
    EXPECT_FALSE(vu->servi.has_value());
}

}  // namespace
