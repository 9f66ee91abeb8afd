// CTest label: menu_ligne
// The right-click menu of a resource screen's row: the selection a right click makes, the
// families of entries and their order, what a cell's value filters, the keys shown, the entries
// read from the toolbar's rights, the per-pupil view and the gestures made in other screens.
#include "ouvert.h"

#include "soutien/clavier_souris.h"

#include "api/annees.h"
#include "api/client.h"
#include "soutien/acces/ressource.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidgetAction>
#include <gtest/gtest.h>

using essai_ressource::Banc;
using essai_ressource::BancOuvert;
using ressource::EcranRessource;
using widgets::MenuContextuel;

namespace {

QPoint centre(const EcranRessource& e, int rang, int colonne) {
    return e.tableau->visualRect(e.tableau->model()->index(rang, colonne)).center();
}

// A point of the viewport below the last row.
QPoint sous_la_derniere(const EcranRessource& e) {
    const int derniere = e.tableau->rowCount() - 1;
    return QPoint(5, e.tableau->rowViewportPosition(derniere) + e.tableau->rowHeight(derniere) + 6);
}

// The rows chosen as a person chooses them: a click on the first, Ctrl and a click on the others.
void choisir(EcranRessource& e, const QList<int>& rangs) {
    Qt::KeyboardModifiers touches = Qt::NoModifier;
    for (int r : rangs) {
        QTest::mouseClick(e.tableau->viewport(), Qt::LeftButton, touches, centre(e, r, 1));
        touches = Qt::ControlModifier;
    }
}

// The entry taken from the menu as a person takes it: the menu shown, the arrows, Return.
void prendre(MenuContextuel* menu, QAction* a) {
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu, a, QPoint(100, 100)));
}

// The menu as one text: the labels in order, " | " between entries, " — " for a separator.
QString forme(const MenuContextuel* menu) {
    QString texte;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            texte += QStringLiteral(" — ");
            continue;
        }
        if (!texte.isEmpty() && !texte.endsWith(QStringLiteral(" — "))) texte += QStringLiteral(" | ");
        texte += a->property("libelle").toString();
    }
    return texte;
}

QAction* entree(const MenuContextuel* menu, const QString& libelle) {
    for (QAction* a : menu->actions())
        if (a->property("libelle").toString() == libelle) return a;
    return nullptr;
}

// The requests a screen sends to the workspace, as (name, defaults).
struct Ouvertures {
    explicit Ouvertures(EcranRessource* e) {
        QObject::connect(e, &EcranRessource::ouvrir_ressource, e,
                         [this](const QString& nom, const QVariantMap& defauts) {
                             recues.append({nom, defauts});
                         });
    }
    QList<std::pair<QString, QVariantMap>> recues;
};

Json eleve(const std::string& id, const std::string& nom, const std::string& classe, const std::string& matricule) {
    return Json{{"id", id},     {"nom", nom}, {"nom_complet", nom}, {"classe", classe}, {"matricule", matricule},
                {"ecole", "E1"}};
}

}  // namespace

TEST(MenuLigne, un_clic_droit_choisit_la_ligne_hors_du_choix_et_garde_le_choix_dedans) {
    BancOuvert banc;
    banc.eleves(5, 2);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->tableau->rowCount(), 5);

    // Outside a choice of three: only the touched row is chosen, and the menu acts on it alone.
    choisir(*e, {0, 1, 2});
    ASSERT_EQ(e->courants.size(), 3);
    std::unique_ptr<MenuContextuel> seul(e->menu_contextuel(centre(*e, 4, 1)));
    EXPECT_EQ(widgets::lignes_choisies(e->tableau), QList<int>{4});
    EXPECT_EQ(e->courants, QStringList{QStringLiteral("e00004")});
    EXPECT_EQ(
        forme(seul.get()),
        QStringLiteral("Ouvrir la fiche | Modifier… — Changer de classe… | Changer d'école… | Désactiver… | "
                       "Réactiver | Ouvrir un compte… — PDF de la ligne | Cartes de la classe — Copier « Awa Nom00004 "
                       "» | Copier la "
                       "ligne | Copier avec les titres de colonnes — Filtrer sur « Awa Nom00004 » | Exclure « Awa "
                       "Nom00004 » — Exporter le tableau… | Actualiser — Supprimer…"));
    EXPECT_TRUE(entree(seul.get(), QStringLiteral("Supprimer…"))->property("danger").toBool());

    // Inside the choice: it stays, the counts come from the buttons, the deletion is last and red.
    choisir(*e, {0, 1, 2});
    std::unique_ptr<MenuContextuel> trois(e->menu_contextuel(centre(*e, 1, 2)));
    EXPECT_EQ(widgets::lignes_choisies(e->tableau), (QList<int>{0, 1, 2}));
    const QStringList libelles = trois->libelles();
    EXPECT_TRUE(libelles.contains(QStringLiteral("Exporter les 3 lignes choisies…")));
    EXPECT_TRUE(libelles.contains(QStringLiteral("Copier les 3 lignes")));
    EXPECT_TRUE(libelles.contains(QStringLiteral("Changer de classe (3)…")));
    EXPECT_EQ(libelles.last(), QStringLiteral("Supprimer (3)…"));
    EXPECT_TRUE(entree(trois.get(), QStringLiteral("Supprimer (3)…"))->property("danger").toBool());
    // What waits for one row is greyed, as its button is.
    EXPECT_FALSE(entree(trois.get(), QStringLiteral("Modifier…"))->isEnabled());
    EXPECT_FALSE(entree(trois.get(), QStringLiteral("PDF de la ligne"))->isEnabled());
    EXPECT_TRUE(entree(trois.get(), QStringLiteral("Supprimer (3)…"))->isEnabled());

    // Below the last row: the creation, the exports and the refresh; the choice stays as it was.
    std::unique_ptr<MenuContextuel> vide(e->menu_contextuel(sous_la_derniere(*e)));
    EXPECT_EQ(
        forme(vide.get()),
        QStringLiteral("Nouveau — Élèves… — Exporter les 3 lignes choisies… | Exporter le tableau… | Actualiser"));
    EXPECT_EQ(widgets::lignes_choisies(e->tableau), (QList<int>{0, 1, 2}));
    // A filter (taken from a cell's menu) adds its removal.
    ASSERT_EQ(soutien::texte_de_cellule(e->tableau, 2, 3), QStringLiteral("6e A"));
    std::unique_ptr<MenuContextuel> cellule(e->menu_contextuel(centre(*e, 2, 3)));
    prendre(cellule.get(), entree(cellule.get(), QStringLiteral("Filtrer sur « 6e A »")));
    ASSERT_EQ(e->tableau->rowCount(), 3);
    ASSERT_TRUE(e->courants.isEmpty());
    std::unique_ptr<MenuContextuel> filtre(e->menu_contextuel(sous_la_derniere(*e)));
    EXPECT_EQ(
        forme(filtre.get()),
        QStringLiteral("Nouveau — Élèves… | Retirer les filtres de colonnes — Exporter le tableau… | Actualiser"));
    prendre(filtre.get(), entree(filtre.get(), QStringLiteral("Retirer les filtres de colonnes")));
    EXPECT_TRUE(e->filtres.empty());
    EXPECT_EQ(e->tableau->rowCount(), 5);
    EXPECT_EQ(tableau::titre_de_la_colonne(e->tableau, 3), QStringLiteral("CLASSE"));
}

TEST(MenuLigne, nouveau_dans_une_annee_close_dit_pourquoi_sans_ouvrir_de_formulaire) {
    BancOuvert banc;
    essai_ressource::deux_annees(banc);
    espace::Espace& poste = banc.poste();
    ASSERT_TRUE(essai_ressource::regarder_l_annee(poste, QStringLiteral("2024-2025")));
    auto* e = banc.ouvrir(QStringLiteral("absences"));
    ASSERT_NE(e, nullptr);
    soutien::cliquer(e->bouton_detail);
    ASSERT_TRUE(e->bouton_detail->isChecked());
    ASSERT_TRUE(e->bouton_nouveau->isVisibleTo(e));
    ASSERT_FALSE(e->bouton_nouveau->isEnabled());
    std::unique_ptr<MenuContextuel> menu(e->menu_contextuel(QPoint(5, 5)));
    QAction* nouveau = entree(menu.get(), QStringLiteral("Nouveau — Absences…"));
    ASSERT_NE(nouveau, nullptr);
    EXPECT_TRUE(nouveau->isEnabled());
    prendre(menu.get(), nouveau);
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Année 2024-2025 clôturée : lecture seule"));
    // The open year taken in the chooser: the form opens.
    ASSERT_TRUE(essai_ressource::regarder_l_annee(poste, QStringLiteral("2025-2026")));
    menu.reset(e->menu_contextuel(QPoint(5, 5)));
    prendre(menu.get(), entree(menu.get(), QStringLiteral("Nouveau — Absences…")));
    EXPECT_NE(e->formulaire_ouvert(), nullptr);
    menu.reset();
}

TEST(MenuLigne, filtrer_et_exclure_la_valeur_de_la_cellule) {
    BancOuvert banc;
    const QString debut = QStringLiteral("Aminata Fatoumata Binta Dia");
    ASSERT_EQ(debut.size(), 27);
    const QString long1 = debut + QStringLiteral("llo-Traoré-Ba");
    const QString long2 = debut + QStringLiteral("llo-Traoré-Bo");
    const QString juste = QStringLiteral("Boubacar Keita Sow Diarra Ba");
    ASSERT_EQ(long1.size(), 40);
    ASSERT_EQ(juste.size(), 28);
    banc.poser(QStringLiteral("classes"), {Json{{"id", "c1"}, {"nom", "6e A"}}, Json{{"id", "c2"}, {"nom", "5e B"}},
                                           Json{{"id", "c3"}, {"nom", "4e C"}}});
    banc.poser(QStringLiteral("eleves"),
               {eleve("a", long1.toStdString(), "c1", "M-1"), eleve("b", long2.toStdString(), "c2", ""),
                eleve("c", juste.toStdString(), "c3", "M-3"), eleve("d", "Dado", "c1", ""),
                eleve("f", "Fanta", "c3", "M-5")});
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->tableau->rowCount(), 5);
    const auto rang_de = [&](const std::string& id) {
        for (int r = 0; r < static_cast<int>(e->lignes.size()); ++r)
            if (e->lignes[static_cast<size_t>(r)]["id"] == id) return r;
        return -1;
    };
    const auto ids = [&] {
        QStringList l;
        for (const Json& ligne : e->lignes) l << QString::fromStdString(ligne["id"].get<std::string>());
        l.sort();
        return l;
    };

    // 40 characters: the first 27 and "…" shown, the whole text filtered.
    std::unique_ptr<MenuContextuel> menu(e->menu_contextuel(centre(*e, rang_de("a"), 1)));
    ASSERT_NE(entree(menu.get(), QStringLiteral("Exclure « ") + debut + QStringLiteral("… »")), nullptr);
    prendre(menu.get(), entree(menu.get(), QStringLiteral("Filtrer sur « ") + debut + QStringLiteral("… »")));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(tableau::titre_de_la_colonne(e->tableau, 1), QStringLiteral("● ÉLÈVE"));
    e->retirer_les_filtres();
    // 28 characters are shown whole.
    menu.reset(e->menu_contextuel(centre(*e, rang_de("c"), 1)));
    EXPECT_NE(entree(menu.get(), QStringLiteral("Filtrer sur « ") + juste + QStringLiteral(" »")), nullptr);

    // An empty cell: nothing between the quotes, and the empty rows kept.
    menu.reset(e->menu_contextuel(centre(*e, rang_de("b"), 2)));
    prendre(menu.get(), entree(menu.get(), QStringLiteral("Filtrer sur «  »")));
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    e->retirer_les_filtres();
    EXPECT_EQ(tableau::titre_de_la_colonne(e->tableau, 2), QStringLiteral("MATRICULE"));

    // "Exclure" twice on one column: both values go.
    menu.reset(e->menu_contextuel(centre(*e, rang_de("a"), 3)));
    prendre(menu.get(), entree(menu.get(), QStringLiteral("Exclure « 6e A »")));
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("f")}));
    menu.reset(e->menu_contextuel(centre(*e, rang_de("b"), 3)));
    prendre(menu.get(), entree(menu.get(), QStringLiteral("Exclure « 5e B »")));
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("c"), QStringLiteral("f")}));
    EXPECT_EQ(e->filtres.at(QStringLiteral("classe_nom")), QSet<QString>{QStringLiteral("4e C")});
    EXPECT_EQ(tableau::titre_de_la_colonne(e->tableau, 3), QStringLiteral("● CLASSE"));
}

TEST(MenuLigne, touches_et_entrees_lues_sur_la_barre) {
    BancOuvert banc;
    banc.eleves(3, 0);
    banc.poser(QStringLiteral("documents-delivres"), {Json{{"id", "d1"}, {"reference", "CS-1"}, {"eleve_nom", "Awa"}}});
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    std::unique_ptr<MenuContextuel> menu(e->menu_contextuel(centre(*e, 0, 1)));
    struct Cas {
        const char* libelle;
        const char* touche;  // portable notation; "" for none
    };
    for (const Cas& c :
         {Cas{"Ouvrir la fiche", "Return"}, Cas{"Modifier…", "F2"}, Cas{"PDF de la ligne", "Ctrl+P"},
          Cas{"Exporter le tableau…", "Ctrl+E"}, Cas{"Actualiser", "F5"}, Cas{"Copier la ligne", "Ctrl+C"},
          Cas{"Changer de classe…", ""}, Cas{"Cartes de la classe", ""}, Cas{"Réactiver", ""}}) {
        const QString libelle = QString::fromUtf8(c.libelle);
        QAction* a = entree(menu.get(), libelle);
        ASSERT_NE(a, nullptr) << c.libelle;
        const QString touche = widgets::texte_de_touche(QString::fromUtf8(c.touche));
        EXPECT_EQ(a->text(), touche.isEmpty() ? libelle : libelle + QLatin1Char('\t') + touche) << c.libelle;
    }
    EXPECT_EQ(widgets::texte_de_touche(QStringLiteral("F2")), widgets::touche_de(QStringLiteral("modifier")));
    // The red line carries its key on a label of its own.
    auto* suppression = qobject_cast<QWidgetAction*>(entree(menu.get(), QStringLiteral("Supprimer…")));
    ASSERT_NE(suppression, nullptr);
    QStringList textes;
    for (const QLabel* l : suppression->defaultWidget()->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.contains(widgets::texte_de_touche(QStringLiteral("Del")))) << textes.join('|').toStdString();

    // A list gesture keeps its toolbar button but has no row entry.
    auto* documents = banc.ouvrir(QStringLiteral("documents-delivres"));
    ASSERT_NE(documents, nullptr);
    ASSERT_EQ(documents->boutons_actions.size(), 1);
    EXPECT_TRUE(documents->boutons_actions.first().second->isVisibleTo(documents));
    menu.reset(documents->menu_contextuel(centre(*documents, 0, 0)));
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Délivrer à toute la classe")), nullptr);
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Délivrer à toute la classe…")), nullptr);
    EXPECT_NE(entree(menu.get(), QStringLiteral("PDF de la ligne")), nullptr);
    // No modification nor deletion on that list: no entry for them.
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Modifier…")), nullptr);
    EXPECT_EQ(menu->libelles().last(), QStringLiteral("Actualiser"));

    // A role that may not change the pupils: the toolbar hides the write buttons, the menu too.
    BancOuvert vie;
    vie.eleves(3, 0);
    vie.profil["droits_effectifs"] = Json::array({"vie_scolaire"});
    e = vie.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    menu.reset(e->menu_contextuel(centre(*e, 1, 1)));
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Modifier…")), nullptr);
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Supprimer…")), nullptr);
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Changer de classe…")), nullptr);
    EXPECT_NE(entree(menu.get(), QStringLiteral("Ouvrir la fiche")), nullptr);
    menu.reset();
}

TEST(MenuLigne, par_eleve_puis_gestes_faits_dans_d_autres_ecrans) {
    // A workspace that has the roll call and the text book, not the timetable, nor the payments.
    BancOuvert banc;
    banc.eleves(3, 0);
    banc.poser(QStringLiteral("absences"),
               {Json{{"id", "a1"}, {"eleve", "e00001"}, {"date", "2026-01-12"}, {"ecole", "E1"}},
                Json{{"id", "a2"}, {"eleve", "e00002"}, {"date", "2026-01-13"}, {"ecole", "E1"}}});
    banc.poser(QStringLiteral("inscriptions"), {Json{{"id", "i1"}, {"eleve_nom", "Awa Nom00001"}, {"ecole", "E1"}}});
    banc.capacites.fonctions << QStringLiteral("appel");
    banc.capacites.fonctions.remove(QStringLiteral("emploi_du_temps"));
    banc.sans << QStringLiteral("encaissements");

    // Per pupil: the pupil's record first, and nothing made elsewhere.
    auto* absences = banc.ouvrir(QStringLiteral("absences"));
    ASSERT_NE(absences, nullptr);
    ASSERT_TRUE(absences->par_eleve);
    ASSERT_EQ(absences->tableau->rowCount(), 2);
    std::unique_ptr<MenuContextuel> menu(absences->menu_contextuel(centre(*absences, 0, 0)));
    EXPECT_EQ(menu->libelles().first(), QStringLiteral("Ouvrir la fiche de l'élève"));
    EXPECT_TRUE(menu->actions().first()->isEnabled());
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Modifier…")), nullptr);

    // A class row: the roll call and the text book the workspace has, not the timetable it lacks.
    auto* classes = banc.ouvrir(QStringLiteral("classes"));
    ASSERT_NE(classes, nullptr);
    ASSERT_GE(classes->tableau->rowCount(), 1);
    const std::string classe = classes->lignes.front()["id"];
    Ouvertures ouvertures(classes);
    menu.reset(classes->menu_contextuel(centre(*classes, 0, 0)));
    EXPECT_NE(entree(menu.get(), QStringLiteral("Faire l'appel")), nullptr);
    EXPECT_NE(entree(menu.get(), QStringLiteral("Cahier de textes")), nullptr);
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Emploi du temps")), nullptr);
    EXPECT_TRUE(forme(menu.get()).contains(QStringLiteral(" — Faire l'appel | Cahier de textes — ")));
    prendre(menu.get(), entree(menu.get(), QStringLiteral("Faire l'appel")));
    ASSERT_EQ(ouvertures.recues.size(), 1);
    EXPECT_EQ(ouvertures.recues[0].first, QString());
    EXPECT_EQ(ouvertures.recues[0].second, (QVariantMap{{QStringLiteral("_entree"), QStringLiteral("appel")},
                                                        {QStringLiteral("classe"), QString::fromStdString(classe)}}));
    menu.reset();
    // Outside a workspace: no gesture of other screens. A list no workspace holds, loaded as the
    // window that holds it loads it.
    auto hors = banc.ecran(QStringLiteral("classes"));
    hors->charger();
    menu.reset(hors->menu_contextuel(centre(*hors, 0, 0)));
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Faire l'appel")), nullptr);
    menu.reset();

    // An enrolment: "Encaisser…" only when the workspace has the payments, which then opens a
    // new payment tied to it.
    auto* inscriptions = banc.ouvrir(QStringLiteral("inscriptions"));
    ASSERT_NE(inscriptions, nullptr);
    menu.reset(inscriptions->menu_contextuel(centre(*inscriptions, 0, 0)));
    EXPECT_EQ(entree(menu.get(), QStringLiteral("Encaisser…")), nullptr);
    menu.reset();
    BancOuvert caisse;
    caisse.eleves(3, 0);
    caisse.poser(QStringLiteral("inscriptions"), {Json{{"id", "i1"}, {"eleve_nom", "Awa Nom00001"}, {"ecole", "E1"}}});
    inscriptions = caisse.ouvrir(QStringLiteral("inscriptions"));
    ASSERT_NE(inscriptions, nullptr);
    Ouvertures paiements(inscriptions);
    menu.reset(inscriptions->menu_contextuel(centre(*inscriptions, 0, 0)));
    ASSERT_NE(entree(menu.get(), QStringLiteral("Encaisser…")), nullptr);
    prendre(menu.get(), entree(menu.get(), QStringLiteral("Encaisser…")));
    menu.reset();
    ASSERT_EQ(paiements.recues.size(), 1);
    EXPECT_EQ(paiements.recues[0].first, QStringLiteral("encaissements"));
    const QVariantMap defauts = paiements.recues[0].second;
    EXPECT_EQ(defauts, (QVariantMap{{QStringLiteral("inscription"), QStringLiteral("i1")}}));
    auto* encaissements = qobject_cast<EcranRessource*>(caisse.espace->ecran_de(QStringLiteral("r:encaissements")));
    ASSERT_NE(encaissements, nullptr);
    ASSERT_NE(encaissements->formulaire_ouvert(), nullptr);
    ASSERT_EQ(caisse.espace->ecran_courant(), encaissements->formulaire_ouvert());
    EXPECT_EQ(encaissements->formulaire_ouvert()->corps_du_formulaire()["inscription"], "i1");
    soutien::cliquer(encaissements->formulaire_ouvert()->bouton_annuler);
    QApplication::setActiveWindow(caisse.espace.get());

    // A payment's document is its receipt.
    caisse.poser(QStringLiteral("encaissements"), {Json{{"id", "p1"}, {"montant", 15000}, {"ecole", "E1"}}});
    essai_ressource::actualiser(*encaissements);
    ASSERT_GE(encaissements->tableau->rowCount(), 1);
    menu.reset(encaissements->menu_contextuel(centre(*encaissements, 0, 0)));
    EXPECT_NE(entree(menu.get(), QStringLiteral("Voir le reçu")), nullptr);
    EXPECT_EQ(entree(menu.get(), QStringLiteral("PDF de la ligne")), nullptr);
    menu.reset();
}
