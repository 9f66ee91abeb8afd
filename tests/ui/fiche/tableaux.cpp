// CTest label: fiche_onglets
// The schooling, grades and absences tabs of the pupil's record: their cards, their tables' rows
// and heights, where a row leads, and the keyboard at 1024 × 600.
#include "ui/fiche/fiche_onglets_banc.h"

#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace essai_onglets;

namespace {

// Gathers the text of the labels named SousTitre at any depth under the card, hidden ones
// included, so comparing the whole list also catches a sentence that appears twice.
QStringList sous_titres(const widgets::Carte* c) {
    QStringList l;
    for (QLabel* s : c->findChildren<QLabel*>(QStringLiteral("SousTitre"))) l << s->text();
    return l;
}

// Opens a row's context menu without a real mouse: the event carries the centre of the row's first
// cell, in viewport coordinates and again in screen coordinates. It goes to the viewport, because
// visualRect answers in that widget's coordinates. sendEvent delivers at once, so the last menu is
// read only after the table has handled the event.
widgets::MenuContextuel* menu_de(QTableWidget* t, int rang) {
    const QPoint ici = t->visualRect(t->model()->index(rang, 0)).center();
    QContextMenuEvent evenement(QContextMenuEvent::Mouse, ici, t->viewport()->mapToGlobal(ici));
    QApplication::sendEvent(t->viewport(), &evenement);
    return widgets::dernier_menu(t);
}

// The day stays one digit from 1 to 9 whatever k is, so the date is always well formed: k = 8
// gives 2026-11-09 and k = 9 wraps to 2026-11-01.
Json absence(int k, bool avec_id) {
    Json a = Json{{"date", "2026-11-0" + std::to_string(1 + k % 9)},
                  {"type_libelle", "Absence"},
                  {"moment_libelle", "Matin"},
                  {"matiere_nom", ""},
                  {"heures", 3},
                  {"statut_libelle", "Non justifiée"},
                  {"motif", ""}};
    // Without an identifier the key is missing altogether, not present and empty.
    if (avec_id) a["id"] = "a" + std::to_string(k);
    return a;
}

// Checks the schooling tab first with a bare record, then with one filled so that every status,
// the row limit and the height limit are met, and last after a reload of that same record.
TEST(FicheScolarite, InscriptionsEtVersements) {
    Banc banc;
    auto vide = banc.fiche(fiche_de_base());
    widgets::Carte* inscriptions = essai_onglets::carte(vide->page_scolarite, QStringLiteral("Inscriptions"));
    ASSERT_TRUE(inscriptions);
    EXPECT_EQ(table_de(inscriptions), nullptr);
    // An empty list keeps its card, with one sentence in place of the table.
    EXPECT_EQ(sous_titres(inscriptions), (QStringList{"Aucune inscription."}));
    ASSERT_TRUE(essai_onglets::carte(vide->page_scolarite, QStringLiteral("Versements")));

    // The statuses differ in capitals, and one ends with a space, so the tones expected below hold
    // only if neither affects the choice. "Reportée" stands for a status outside the three known
    // ones and gets the neutral tone.
    Json r = fiche_de_base();
    for (const char* statut : {"Validée", "en attente ", "ANNULÉE", "Reportée"})
        r["scolarite"]["inscriptions"].push_back(Json{{"annee_libelle", "2026-2027"},
                                                      {"classe_nom", "CM2 A"},
                                                      {"statut_libelle", statut},
                                                      {"montant_total", 150000}});
    // Row 1 alone receives a class identifier; row 0 keeps just the class name, which is not
    // enough to make it a link.
    r["scolarite"]["inscriptions"][1]["classe"] = "c1";
    // 150 payments go past the 100 rows the table shows. Only the first has a purpose of its own;
    // the others leave it empty, so that column must fall back on the type's label.
    for (int k = 0; k < 150; ++k)
        r["scolarite"]["versements"].push_back(Json{{"id", "v" + std::to_string(k)},
                                                    {"numero_recu", "R-" + std::to_string(k)},
                                                    {"objet", k ? "" : "Frais de dossier"},
                                                    {"type_libelle", "Mensualité"},
                                                    {"date_paiement", "2026-10-02"},
                                                    {"montant", 1500000}});
    auto f = banc.fiche(r);
    QTableWidget* ti = table_de(essai_onglets::carte(f->page_scolarite, QStringLiteral("Inscriptions")));
    ASSERT_TRUE(ti);
    QStringList tons;
    for (int rang = 0; rang < ti->rowCount(); ++rang) tons << ti->item(rang, 4)->data(tableau::ROLE_TON).toString();
    EXPECT_EQ(tons, (QStringList{"ok", "alerte", "erreur", "neutre"}));
    // Thousands are grouped with U+202F, the narrow no-break space; an ordinary space would fail
    // the comparison.
    EXPECT_EQ(ti->item(0, 5)->text(), QStringLiteral("150\u202F000"));
    // The enrolments carry no value for this column, and a missing amount reads as 0.
    EXPECT_EQ(ti->item(0, 6)->text(), QStringLiteral("0"));
    // 34 pixels a row plus 44: four rows make 180, under the 360 limit.
    EXPECT_EQ(ti->maximumHeight(), 4 * 34 + 44);
    // Only the enrolment with a class leads somewhere: "Ouvrir" on it alone.
    EXPECT_EQ(ti->toolTip(), QStringLiteral("Double-cliquez sur une ligne pour l'ouvrir"));
    EXPECT_FALSE(menu_de(ti, 0)->libelles().contains(QStringLiteral("Ouvrir")));
    EXPECT_TRUE(menu_de(ti, 1)->libelles().contains(QStringLiteral("Ouvrir")));

    QTableWidget* tv = table_de(essai_onglets::carte(f->page_scolarite, QStringLiteral("Versements")));
    ASSERT_TRUE(tv);
    EXPECT_EQ(tv->rowCount(), 100);
    // 100 rows would need 100 * 34 + 44 = 3444 pixels, so the limit of 360 applies and the rest
    // scrolls.
    EXPECT_EQ(tv->maximumHeight(), 360);
    EXPECT_EQ(tv->item(0, 2)->text(), QStringLiteral("Frais de dossier"));
    EXPECT_EQ(tv->item(1, 2)->text(), QStringLiteral("Mensualité"));
    EXPECT_EQ(tv->item(0, 0)->text(), QStringLiteral("02/10/2026"));
    EXPECT_EQ(tv->item(0, 5)->text(), QStringLiteral("1\u202F500\u202F000"));
    EXPECT_EQ(tv->property("etire").toInt(), 1);
    // A double-click on a payment asks for its receipt.
    QSignalSpy liens(f, &fiche::FicheEleve::encaisser);
    // An item view takes a double click only on the index that was pressed just before, hence a
    // plain click first, at the very same point.
    const QPoint ici = tv->visualRect(tv->model()->index(2, 1)).center();
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(tv->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    // One signal for the two gestures together: the plain click must not ask for the receipt as
    // well.
    ASSERT_EQ(liens.count(), 1);
    EXPECT_EQ(liens.last().at(0).toString(), QStringLiteral("encaissements"));
    // Row 2 leads to v2, so the rows keep the order in which the payments were given.
    EXPECT_EQ(liens.last().at(1).toMap(), (QVariantMap{{QStringLiteral("_voir"), QStringLiteral("v2")}}));

    // A reload by F5, back on the record, leaves one set of cards on each tab.
    ASSERT_TRUE(banc.dernier().revenir_a(f));
    soutien::actualiser(*banc.dernier().e);
    // Widgets handed to deleteLater remain children of their page until this event is delivered.
    // Without this line, cards already replaced could still be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(combien(f->page_scolarite, QStringLiteral("Inscriptions")), 1);
    EXPECT_EQ(combien(f->page_scolarite, QStringLiteral("Versements")), 1);
    EXPECT_EQ(combien(f->page_absences, QStringLiteral("Absences et retards")), 1);
    // The grades card's title changes with the results, so this tab's cards are counted whatever
    // their title.
    EXPECT_EQ(f->page_notes->findChildren<widgets::Carte*>().size(), 1u);
}

TEST(FicheAbsences, HauteursEtLignesSansLien) {
    Banc banc;
    struct Cas {
        int lignes;
        int hauteur;
    };
    // The same rule on both sides of the limit: 1 * 34 + 44 = 78, 9 * 34 + 44 = 350, and 10 rows
    // would make 384, brought down to 360.
    for (const Cas& cas : {Cas{1, 78}, Cas{9, 350}, Cas{10, 360}}) {
        Json r = fiche_de_base();
        for (int k = 0; k < cas.lignes; ++k) r["absences"]["lignes"].push_back(absence(k, true));
        auto f = banc.fiche(r);
        QTableWidget* t = table_de(essai_onglets::carte(f->page_absences, QStringLiteral("Absences et retards")));
        ASSERT_TRUE(t);
        // Equal minimum and maximum fix the height, so the layout can neither squeeze nor stretch
        // the table.
        EXPECT_EQ(t->minimumHeight(), cas.hauteur);
        EXPECT_EQ(t->maximumHeight(), cas.hauteur);
        EXPECT_EQ(t->item(0, 5)->data(tableau::ROLE_TON).toString(), QStringLiteral("erreur"));
    }
    // Lines without an identifier: no tooltip, no "Ouvrir", the copy entries still.
    Json r = fiche_de_base();
    r["absences"]["lignes"] = Json::array({absence(0, false), absence(1, false)});
    auto f = banc.fiche(r);
    QTableWidget* t = table_de(essai_onglets::carte(f->page_absences, QStringLiteral("Absences et retards")));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->toolTip().isEmpty());
    const QStringList entrees = menu_de(t, 0)->libelles();
    EXPECT_FALSE(entrees.contains(QStringLiteral("Ouvrir")));
    EXPECT_FALSE(entrees.isEmpty());
    auto vide = banc.fiche(fiche_de_base());
    EXPECT_EQ(sous_titres(essai_onglets::carte(vide->page_absences, QStringLiteral("Absences et retards"))),
              (QStringList{"Aucune absence."}));
}

TEST(FicheNotes, LeTitreDesResultatsEtLesNotesDeLEleve) {
    Banc banc;
    Json r = fiche_de_base();
    // The number of pupils is left out and one average is null, to see how gaps are shown next to
    // real values.
    r["resultats"] = Json{{"periode_nom", "Trimestre 1"},
                          {"moyenne", 12.5},
                          {"rang", 3},
                          {"matieres", Json::array({Json{{"matiere", "Français"},
                                                         {"coefficient", 0},
                                                         {"moyenne_devoirs", nullptr},
                                                         {"composition", 11},
                                                         {"moyenne", 12.25},
                                                         {"appreciation", "Bien"}}})}};
    auto f = banc.fiche(r);
    // 12.5 is written with a comma and two decimals, and the missing class size becomes a dash
    // after the rank.
    const QString titre = QStringLiteral("Résultats — Trimestre 1 · moyenne 12,50 / 20 · rang 3 / —");
    widgets::Carte* c = essai_onglets::carte(f->page_notes, titre);
    ASSERT_TRUE(c) << titre_de(cartes_de(f->page_notes).front()).toStdString();
    QTableWidget* t = table_de(c);
    ASSERT_TRUE(t);
    // A coefficient of 0 is shown as it is: the subject stays on the card, out of the average.
    EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("0"));
    // A null average shows a dash, which keeps it apart from the real 0 in the column before.
    EXPECT_EQ(t->item(0, 2)->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(t->item(0, 4)->text(), QStringLiteral("12,25"));
    QSignalSpy liens(f, &fiche::FicheEleve::encaisser);
    const QPoint ici = t->visualRect(t->model()->index(0, 0)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    ASSERT_EQ(liens.count(), 1);
    EXPECT_EQ(liens.last().at(0).toString(), QStringLiteral("notes"));
    const QVariantMap demande = liens.last().at(1).toMap();
    // The request carries the pupil's identifier as a filter, so the grades screen can open on
    // this pupil alone.
    EXPECT_EQ(demande.value(QStringLiteral("_filtre")).toMap(),
              (QVariantMap{{QStringLiteral("eleve"), QStringLiteral("e1")}}));
    EXPECT_EQ(demande.value(QStringLiteral("_titre")).toString(), QStringLiteral("Awa Diarra"));

    // A rank without an average: the period alone; no period: "période"; no results: the sentence.
    r["resultats"]["moyenne"] = nullptr;
    // The rank of 3 is still in the record here, yet the title must drop it along with the
    // average.
    r["resultats"].erase("periode_nom");
    auto g = banc.fiche(r);
    EXPECT_TRUE(essai_onglets::carte(g->page_notes, QStringLiteral("Résultats — période")));
    auto h = banc.fiche(fiche_de_base());
    widgets::Carte* notes = essai_onglets::carte(h->page_notes, QStringLiteral("Notes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(sous_titres(notes),
              (QStringList{"Aucune période de notation en cours — ou le serveur est hors de portée."}));
}

// One Tab where the focus stands.
void tabuler(QWidget& fenetre) {
    // Nothing may hold the focus yet, in which case the key goes to the given widget instead of a
    // null pointer.
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici ? ici : &fenetre, Qt::Key_Tab);
}

// Walks the four tabs with keys alone, in one window whose focus carries over from one tab to the
// next. Each tab is given at least one row beforehand, since a tab without rows would have no
// table to reach.
TEST(FicheOngletsClavier, A1024Sur600ChaqueOngletSAtteintAuClavier) {
    Banc banc;
    Json r = fiche_de_base();
    r["echeancier"].push_back(Json{{"libelle", "Inscription"}, {"montant_du", 25000}, {"montant_verse", 25000}});
    r["scolarite"]["inscriptions"].push_back(Json{{"annee_libelle", "2026-2027"}, {"classe", "c1"}});
    r["scolarite"]["versements"].push_back(Json{{"id", "v1"}, {"numero_recu", "R-1"}});
    r["resultats"] = Json{{"periode_nom", "T1"}, {"matieres", Json::array({Json{{"matiere", "Maths"}}})}};
    r["absences"]["lignes"].push_back(absence(0, true));
    auto f = banc.fiche(r);
    ASSERT_NE(f, nullptr);
    QWidget& fenetre = *banc.dernier().e->window();
    fenetre.resize(1024, 600);
    // Qt reports a focus widget only in an active window, so the window must be on screen and
    // activated before the first Tab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    QApplication::setActiveWindow(&fenetre);
    QTabBar* barre = f->onglets->tabBar();
    // The limit of 40 turns a focus that never arrives into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 40 && QApplication::focusWidget() != barre; ++i) tabuler(*f);
    ASSERT_EQ(QApplication::focusWidget(), barre);
    QSignalSpy liens(f, &fiche::FicheEleve::encaisser);
    for (int onglet = 0; onglet < 4; ++onglet) {
        if (onglet > 0) {
            // The focus was left in the previous tab's table, so Tab has to come round to the bar
            // again before Right can move one tab on.
            for (int i = 0; i < 40 && QApplication::focusWidget() != barre; ++i) tabuler(*f);
            QTest::keyClick(barre, Qt::Key_Right);
        }
        ASSERT_EQ(f->onglets->currentIndex(), onglet);
        // Tab reaches the tab's first table, which shows inside the window; Return follows its row.
        QWidget* page = f->onglets->currentWidget();
        QTableWidget* atteinte = nullptr;
        for (int i = 0; i < 40 && !atteinte; ++i) {
            tabuler(*f);
            atteinte = qobject_cast<QTableWidget*>(QApplication::focusWidget());
            // A table outside the current page does not count; the search goes on from there.
            if (atteinte && !page->isAncestorOf(atteinte)) atteinte = nullptr;
        }
        ASSERT_TRUE(atteinte) << onglet;
        // Only the table's top left pixel is tested, in the record's coordinates: a table partly
        // cut off at the bottom still passes.
        const QRect ou(atteinte->mapTo(f, QPoint(0, 0)), QSize(1, 1));
        EXPECT_TRUE(f->rect().intersects(ou)) << onglet;
        // The spy keeps its signals from one tab to the next, so each tab is judged by what it
        // adds: 0 for the first, then 1 each, 3 at the end.
        const int avant = static_cast<int>(liens.count());
        QTest::keyClick(atteinte, Qt::Key_Space);
        QTest::keyClick(atteinte, Qt::Key_Return);
        // The schedule's rows lead nowhere; every other first table's row leads somewhere.
        EXPECT_EQ(static_cast<int>(liens.count()), avant + (onglet == 0 ? 0 : 1)) << onglet;
    }
}

}  // namespace
