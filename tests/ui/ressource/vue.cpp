// CTest label: regard
// The double view of the marks and absences (one row per pupil or the detail, the period the
// marks count, what a double click opens), the sort on one column and the column filter popup
// of the resource screen.
#include "ouvert.h"

#include "soutien/clavier_souris.h"

#include "ui/fiche/fiche_eleve.h"

#include "catalogue/regroupement.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "ui/ressource/filtre.h"
#include "ui/ressource/formulaire.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using essai_ressource::Banc;
using essai_ressource::BancOuvert;
using essai_ressource::chercher;
using essai_ressource::sous_titre;
using ressource::EcranRessource;

namespace {

// The first column the table shows.
int premiere_visible(const EcranRessource& e) {
    int c = 0;
    while (c < e.tableau->columnCount() - 1 && e.tableau->isColumnHidden(c)) ++c;
    return c;
}

QPoint centre(const EcranRessource& e, int rang, int colonne) {
    return e.tableau->visualRect(e.tableau->model()->index(rang, colonne)).center();
}

// The rows chosen as a person chooses them: a click on the first, Ctrl and a click on the others.
void choisir(EcranRessource& e, const QList<int>& rangs) {
    Qt::KeyboardModifiers touches = Qt::NoModifier;
    for (int r : rangs) {
        QTest::mouseClick(e.tableau->viewport(), Qt::LeftButton, touches, centre(e, r, premiere_visible(e)));
        touches = Qt::ControlModifier;
    }
}

// A double click on the row: its first press, then the second that makes it double.
void double_clic(EcranRessource& e, int rang) {
    QTest::mousePress(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, centre(e, rang, premiere_visible(e)));
    QTest::mouseRelease(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, centre(e, rang, premiere_visible(e)));
    QTest::mouseDClick(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, centre(e, rang, premiere_visible(e)));
    QCoreApplication::processEvents();
}

QStringList ids(const EcranRessource& e) {
    QStringList l;
    for (const Json& ligne : e.lignes) l << valeurs::texte_de(ligne, "id");
    return l;
}

QStringList entetes(const EcranRessource& e) {
    QStringList l;
    for (int c = 0; c < e.tableau->columnCount(); ++c) l << tableau::titre_de_la_colonne(e.tableau, c);
    return l;
}

QStringList titres_en_capitales(const ressources::Paires& colonnes) {
    QStringList l;
    for (const auto& [cle, titre] : colonnes) l << titre.toUpper();
    return l;
}

using essai_ressource::colonne_de;

Json evaluation(const char* id, const char* periode) {
    return Json{{"id", id},
                {"bareme", 20},
                {"coefficient", 1},
                {"periode", periode},
                {"classe_nom", "6e A"},
                {"date", "2025-11-0" + std::string(periode == std::string("p1") ? "3" : "9")},
                {"ecole", "E1"}};
}

Json note(const char* id, const char* eleve, const char* eval, Json valeur, const char* nom = "") {
    return Json{{"id", id},         {"eleve", eleve},   {"evaluation", eval},
                {"valeur", valeur}, {"eleve_nom", nom}, {"ecole", "E1"}};
}

// Three pupils of "6e A", two periods; a mark of a pupil the mirror does not hold.
void releve(Banc& banc) {
    banc.eleves(3, 0);
    banc.poser(QStringLiteral("periodes"),
               {Json{{"id", "p1"}, {"nom", "1er trimestre"}, {"ordre", 1}, {"ecole", "E1"}},
                Json{{"id", "p2"}, {"nom", "2e trimestre"}, {"ordre", 2}, {"ecole", "E1"}}});
    banc.poser(QStringLiteral("evaluations"), {evaluation("v1", "p1"), evaluation("v2", "p2")});
    banc.poser(QStringLiteral("notes"),
               {note("n1", "e00000", "v1", 10), note("n2", "e00000", "v2", 20), note("n3", "e00001", "v1", 14),
                note("n4", "e00002", "v2", 8), note("n5", "x9", "v2", 9.5, "Zoé Absente")});
}

filtre::FiltreColonne* popup_de(EcranRessource& e, int colonne) {
    return essai_ressource::ouvrir_le_filtre(e, colonne);
}

void cliquer(filtre::FiltreColonne* popup, const QString& texte) {
    if (!essai_ressource::cliquer_dans_le_filtre(popup, texte)) {
        ADD_FAILURE() << "no button " << texte.toStdString();
    }
}

// A value of the filter's list unticked as a person does it: a click on it, Space when still ticked.
void decocher(filtre::FiltreColonne* popup, int rang) {
    QListWidgetItem* item = popup->liste->item(rang);
    soutien::cliquer(popup->liste->viewport(), popup->liste->visualItemRect(item).center());
    if (item->checkState() == Qt::Checked) QTest::keyClick(popup->liste, Qt::Key_Space);
}

}  // namespace

TEST(Vue, releve_par_eleve_periodes_et_bascule_du_detail) {
    BancOuvert banc;
    releve(banc);
    auto* e = banc.ouvrir(QStringLiteral("notes"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->par_eleve);
    EXPECT_FALSE(e->bouton_detail->isChecked());
    EXPECT_EQ(e->choix_periode->currentText(), QStringLiteral("Toute l'année"));
    EXPECT_EQ(e->choix_periode->count(), 3);
    EXPECT_EQ(ids(*e), (QStringList{"e00000", "e00001", "e00002", "x9"}));
    EXPECT_EQ(e->lignes[0]["moyenne"], "15,00");
    // The pupil's button: shown, and usable with exactly one row chosen.
    EXPECT_TRUE(e->bouton_fiche_eleve->isVisibleTo(e));
    EXPECT_FALSE(e->bouton_fiche_eleve->isEnabled());
    choisir(*e, {1});
    EXPECT_TRUE(e->bouton_fiche_eleve->isEnabled());
    choisir(*e, {1, 2});
    EXPECT_FALSE(e->bouton_fiche_eleve->isEnabled());

    // A period counts only its evaluations; "Toute l'année" counts them all again.
    ASSERT_TRUE(soutien::prendre_la_donnee(e->choix_periode, QStringLiteral("p1")));
    EXPECT_EQ(e->periode_du_releve, QStringLiteral("p1"));
    EXPECT_EQ(ids(*e), (QStringList{"e00000", "e00001"}));
    EXPECT_EQ(e->lignes[0]["moyenne"], "10,00");
    ASSERT_TRUE(soutien::prendre_au_rang(e->choix_periode, 0));
    EXPECT_EQ(e->periode_du_releve, QString());
    EXPECT_EQ(e->lignes.size(), 4u);

    // The detail: the catalogue's columns, no filter left, the catalogue's first sort, no row chosen.
    ASSERT_TRUE(soutien::prendre_la_donnee(e->choix_periode, QStringLiteral("p2")));
    ASSERT_EQ(e->colonnes()[2].first, QStringLiteral("classe_nom"));
    ASSERT_EQ(soutien::texte_de_cellule(e->tableau, 0, 2), QStringLiteral("6e A"));
    std::unique_ptr<widgets::MenuContextuel> menu(e->menu_contextuel(centre(*e, 0, 2)));
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu.get(), menu->entree(QStringLiteral("Filtrer sur « 6e A »")),
                                              QPoint(100, 100)));
    menu.reset();
    ASSERT_FALSE(e->filtres.empty());
    choisir(*e, {0});
    soutien::cliquer(e->bouton_detail);
    EXPECT_FALSE(e->par_eleve);
    const ressources::Ressource& notes = *ressources::trouver(QStringLiteral("notes"));
    EXPECT_EQ(entetes(*e), titres_en_capitales(notes.colonnes));
    EXPECT_TRUE(e->filtres.empty());
    EXPECT_EQ(e->tri, (std::pair<QString, bool>{QStringLiteral("eleve_nom"), false}));
    EXPECT_TRUE(e->courant.isEmpty());
    EXPECT_TRUE(e->courants.isEmpty());
    EXPECT_TRUE(e->choix_periode->isHidden());
    EXPECT_FALSE(e->bouton_fiche_eleve->isVisibleTo(e));
    ASSERT_EQ(e->lignes.size(), 5u);
    QStringList noms;
    for (const Json& l : e->lignes) noms << valeurs::texte_de(l, "eleve_nom");
    QStringList triee = noms;
    std::stable_sort(triee.begin(), triee.end(), [](const QString& a, const QString& b) {
        return ressource::_cle_de_tri(json::utf8(a)) < ressource::_cle_de_tri(json::utf8(b));
    });
    EXPECT_EQ(noms, triee);

    // Back: the pupils' columns, unsorted, with the period still chosen.
    soutien::cliquer(e->bouton_detail);
    EXPECT_TRUE(e->par_eleve);
    EXPECT_EQ(entetes(*e), titres_en_capitales(regroupement::COLONNES().value(QStringLiteral("notes"))));
    EXPECT_TRUE(e->tri.first.isEmpty());
    EXPECT_FALSE(e->choix_periode->isHidden());
    EXPECT_EQ(e->periode_du_releve, QStringLiteral("p2"));
    EXPECT_EQ(e->choix_periode->currentData().toString(), QStringLiteral("p2"));
    EXPECT_EQ(ids(*e), (QStringList{"e00000", "e00002", "x9"}));
}

TEST(Vue, double_clic_fiche_de_l_eleve_formulaire_ou_rien) {
    BancOuvert banc;
    releve(banc);
    banc.poser(
        QStringLiteral("absences"),
        {Json{
            {"id", "a1"}, {"eleve", "e00001"}, {"date", "2026-01-12"}, {"type_absence", "absence"}, {"ecole", "E1"}}});
    auto* e = banc.ouvrir(QStringLiteral("notes"));
    ASSERT_NE(e, nullptr);
    // A pupil the mirror does not hold: the record gets the bare identifier.
    ASSERT_EQ(valeurs::texte_de(e->lignes[3], "id"), QStringLiteral("x9"));
    double_clic(*e, 3);
    auto* fiche = qobject_cast<::fiche::FicheEleve*>(e->fiche.data());
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(fiche->ligne, (Json{{"id", "x9"}}));
    // A pupil it holds: the mirror's row, by the pupil's button.
    QApplication::setActiveWindow(banc.espace.get());
    choisir(*e, {1});
    soutien::cliquer(e->bouton_fiche_eleve);
    fiche = qobject_cast<::fiche::FicheEleve*>(e->fiche.data());
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(fiche->ligne["nom_complet"], "Awa Nom00001");
    // Closed by Escape, as a person leaves it.
    QTest::keyClick(fiche, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(banc.espace.get());

    // The read-only grades in detail: nothing opens.
    soutien::cliquer(e->bouton_detail);
    ASSERT_TRUE(e->bouton_detail->isChecked());
    choisir(*e, {0});
    ASSERT_FALSE(e->courant.isEmpty());
    double_clic(*e, 0);
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);
    EXPECT_TRUE(e->fiche.isNull());

    // The absences in detail: the absence's form.
    auto* absences = banc.ouvrir(QStringLiteral("absences"));
    ASSERT_NE(absences, nullptr);
    soutien::cliquer(absences->bouton_detail);
    ASSERT_TRUE(absences->bouton_detail->isChecked());
    choisir(*absences, {0});
    double_clic(*absences, 0);
    ASSERT_NE(absences->formulaire_ouvert(), nullptr);
    EXPECT_EQ(absences->formulaire_ouvert()->courant, QStringLiteral("a1"));
}

TEST(Vue, l_entete_ouvert_dit_l_ordre_des_lignes) {
    // A list opens in its catalogue's order; the header marks that column and direction, or none,
    // and never a column the rows are not in the order of. The posed rows are in no order, and
    // their first column's order differs from the list's.
    struct Cas {
        const char* ressource;
        const char* cle;
        bool descendant;
        std::vector<Json> lignes;
    };
    const std::vector<Cas> cas = {
        {"conges",
         "date_debut",
         false,
         {Json{{"id", "c1"}, {"nom", "Toussaint"}, {"date_debut", "2026-10-30"}, {"date_fin", "2026-11-02"}},
          Json{{"id", "c2"}, {"nom", "Pâques"}, {"date_debut", "2027-04-03"}, {"date_fin", "2027-04-11"}},
          Json{{"id", "c3"}, {"nom", "Noël"}, {"date_debut", "2026-12-19"}, {"date_fin", "2027-01-03"}}}},
        {"documents-delivres",
         "delivre_le",
         true,
         {Json{{"id", "d1"}, {"reference", "CS-2026-0001"}, {"delivre_le", "2026-09-14"}},
          Json{{"id", "d2"}, {"reference", "CS-2026-0003"}, {"delivre_le", "2026-10-02"}},
          Json{{"id", "d3"}, {"reference", "CS-2026-0002"}, {"delivre_le", "2026-11-20"}}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ressource);
        BancOuvert banc;
        std::vector<Json> lignes = c.lignes;
        for (Json& l : lignes) l["ecole"] = "E1";
        banc.poser(QString::fromUtf8(c.ressource), lignes);
        auto* e = banc.ouvrir(QString::fromUtf8(c.ressource));
        ASSERT_NE(e, nullptr);
        // The rows as the list's order puts them: by the key's text, in its direction.
        std::vector<Json> attendues = lignes;
        std::stable_sort(attendues.begin(), attendues.end(), [&](const Json& a, const Json& b) {
            const QString ta = valeurs::texte_de(a, c.cle), tb = valeurs::texte_de(b, c.cle);
            return c.descendant ? tb < ta : ta < tb;
        });
        QStringList ordre;
        for (const Json& l : attendues) ordre << valeurs::texte_de(l, "id");
        ASSERT_EQ(ids(*e), ordre);
        const QHeaderView* entete = e->tableau->horizontalHeader();
        ASSERT_TRUE(entete->isSortIndicatorShown());
        EXPECT_EQ(entete->sortIndicatorSection(), colonne_de(*e, QString::fromUtf8(c.cle)));
        EXPECT_EQ(entete->sortIndicatorOrder(), c.descendant ? Qt::DescendingOrder : Qt::AscendingOrder);

        // A click on the header of its first column and on the order's own opens their menus;
        // Escape closes them unsorted: the mark stays where the rows' order is.
        for (const int colonne : {0, colonne_de(*e, QString::fromUtf8(c.cle))}) {
            const QPointer<filtre::FiltreColonne> popup = popup_de(*e, colonne);
            ASSERT_NE(popup, nullptr);
            QTest::keyClick(popup, Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_TRUE(!popup || !popup->isVisible());
            EXPECT_EQ(ids(*e), ordre);
            EXPECT_EQ(entete->sortIndicatorSection(), colonne_de(*e, QString::fromUtf8(c.cle)));
            EXPECT_EQ(entete->sortIndicatorOrder(), c.descendant ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    }
}

TEST(Vue, tri_sur_la_valeur_gardee) {
    BancOuvert banc;
    const auto paiement = [](const char* id, Json montant, const char* date) {
        return Json{{"id", id}, {"montant", montant}, {"date_paiement", date}, {"ecole", "E1"}};
    };
    // Loaded newest first (the catalogue's order): p1 p2 p3 p4 p5 p6.
    banc.poser(QStringLiteral("encaissements"),
               {paiement("p1", 10, "2026-03-06"), paiement("p2", 9, "2026-03-05"), paiement("p3", "12,5", "2026-03-04"),
                paiement("p4", "12.5", "2026-03-03"), paiement("p5", nullptr, "2026-03-02"),
                paiement("p6", 9, "2026-03-01")});
    auto* e = banc.ouvrir(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(ids(*e), (QStringList{"p1", "p2", "p3", "p4", "p5", "p6"}));
    const int montant = colonne_de(*e, QStringLiteral("montant"));
    choisir(*e, {0, 3});
    ASSERT_TRUE(essai_ressource::trier(*e, QStringLiteral("montant"), false));
    // Numbers by value (9 before 10, the text 12.5 among them), then texts, then the empty; ties kept.
    EXPECT_EQ(ids(*e), (QStringList{"p2", "p6", "p1", "p4", "p3", "p5"}));
    EXPECT_EQ(e->tableau->horizontalHeader()->sortIndicatorSection(), montant);
    EXPECT_EQ(e->tableau->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // The current row is chosen again at its new place; the choice of two shrinks to it.
    EXPECT_EQ(e->courants, QStringList{QStringLiteral("p1")});
    EXPECT_EQ(widgets::lignes_choisies(e->tableau), QList<int>{2});
    // An explicit direction stays; none asked reverses; descending puts the empty first.
    ASSERT_TRUE(essai_ressource::trier(*e, QStringLiteral("montant"), false));
    EXPECT_FALSE(e->tri.second);
    // No gesture sorts without a direction: the default of the sort itself, called so.
    essai::acces(e)._trier_par(montant);
    EXPECT_EQ(ids(*e), (QStringList{"p5", "p3", "p4", "p1", "p2", "p6"}));
    EXPECT_EQ(e->tableau->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    essai::acces(e)._trier_par(montant);
    EXPECT_FALSE(e->tri.second);
    // Another column starts ascending; dates as their text.
    essai::acces(e)._trier_par(colonne_de(*e, QStringLiteral("date_paiement")));
    EXPECT_EQ(ids(*e), (QStringList{"p6", "p5", "p4", "p3", "p2", "p1"}));

    // The pupils' average sorts on its number, not on its text.
    BancOuvert autre;
    releve(autre);
    autre.poser(QStringLiteral("notes"), {note("n6", "e00002", "v1", 11)});  // e00002: (8 + 11) / 2 = 9,5
    autre.poser(QStringLiteral("eleves"), {Json{{"id", "e00003"}, {"nom_complet", "Sans Note"}, {"ecole", "E1"}}});
    autre.poser(QStringLiteral("notes"), {note("n7", "e00003", "v1", nullptr)});
    auto* notes = autre.ouvrir(QStringLiteral("notes"));
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(essai_ressource::trier(*notes, QStringLiteral("moyenne"), false));
    QStringList moyennes;
    for (const Json& l : notes->lignes) moyennes << valeurs::texte_de(l, "moyenne");
    EXPECT_EQ(moyennes, (QStringList{"9,50", "9,50", "14,00", "15,00", "—"}));
}

TEST(Vue, filtre_de_colonne_rien_tout_et_valeurs_cachees) {
    BancOuvert banc;
    banc.eleves(6, 3);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    const int classe = colonne_de(*e, QStringLiteral("classe_nom"));

    filtre::FiltreColonne* popup = popup_de(*e, classe);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->valeurs, (QStringList{"5e B", "6e A"}));
    cliquer(popup, QStringLiteral("Rien"));
    cliquer(popup, QStringLiteral("Appliquer"));
    EXPECT_TRUE(e->lignes.empty());
    EXPECT_EQ(e->tableau->rowCount(), 0);
    EXPECT_EQ(tableau::titre_de_la_colonne(e->tableau, classe), QStringLiteral("● CLASSE"));
    EXPECT_EQ(sous_titre(*e), QStringLiteral("0 ligne sur 6"));

    // Opened again: what the filter keeps is ticked (here nothing); "Tout" lifts it.
    popup = popup_de(*e, classe);
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < popup->liste->count(); ++i) EXPECT_EQ(popup->liste->item(i)->checkState(), Qt::Unchecked);
    cliquer(popup, QStringLiteral("Tout"));
    cliquer(popup, QStringLiteral("Appliquer"));
    EXPECT_TRUE(e->filtres.empty());
    EXPECT_EQ(tableau::titre_de_la_colonne(e->tableau, classe), QStringLiteral("CLASSE"));
    EXPECT_EQ(e->lignes.size(), 6u);

    // Keeping one value through the popup, then a search: the hidden value is still listed.
    popup = popup_de(*e, classe);
    decocher(popup, 0);
    ASSERT_EQ(popup->liste->item(0)->checkState(), Qt::Unchecked);
    cliquer(popup, QStringLiteral("Appliquer"));
    EXPECT_EQ(e->filtres.at(QStringLiteral("classe_nom")), QSet<QString>{QStringLiteral("6e A")});
    EXPECT_EQ(e->lignes.size(), 3u);
    chercher(*e, QStringLiteral("Nom00005"));
    EXPECT_EQ(e->lignes.size(), 1u);
    popup = popup_de(*e, classe);
    EXPECT_EQ(popup->valeurs, (QStringList{"5e B", "6e A"}));
    EXPECT_EQ(popup->liste->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(popup->liste->item(1)->checkState(), Qt::Checked);
    // The popup's sort buttons sort the table on its column.
    cliquer(popup, QStringLiteral("Trier Z → A"));
    EXPECT_EQ(e->tri, (std::pair<QString, bool>{QStringLiteral("classe_nom"), true}));

    // An image column only knows the empty mark: shown once a pupil has a photo.
    banc.poser(QStringLiteral("eleves"), {Json{{"id", "e00001"},
                                               {"nom", "Nom00001"},
                                               {"nom_complet", "Awa Nom00001"},
                                               {"classe", "c2"},
                                               {"photo", "/media/photos/e1.jpg"},
                                               {"ecole", "E1"}}});
    QApplication::setActiveWindow(banc.espace.get());
    essai_ressource::actualiser(*e);
    ASSERT_FALSE(e->tableau->isColumnHidden(colonne_de(*e, QStringLiteral("photo"))));
    popup = popup_de(*e, colonne_de(*e, QStringLiteral("photo")));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->valeurs, QStringList{filtre::VIDE});
}
