// CTest label: apercu
// The overview row of a resource screen: which charts a display mode draws, the rows they count
// (the whole resource behind a cut table, `tout`), the cards placed and their heights, a series
// that throws, a click that filters the table, lifting the filters, other resources read once
// per load, and the open or closed overview remembered per resource. Each list opened from the
// palette of a workspace over its mirror, searched by typing, filtered by its columns' filters and
// by clicks on its bars.
#include "apercu_banc.h"
#include "ui/series/ouvert.h"

#include "soutien/acces/ressource.h"
#include "soutien/clavier_souris.h"
#include "soutien/stockage.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsRectItem>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <stdexcept>

using essai_apercu::BancOuvert;
using essai_apercu::chercher;
using essai_apercu::titres_des_cartes;

namespace {

// A record with one non-zero bar per label.
series::Donnees un_par_libelle(int n) {
    series::Couples c;
    for (int i = 0; i < n; ++i) c.emplace_back(QStringLiteral("L%1").arg(i), 1.0);
    return series::en_donnees(c);
}

series::FonctionSerie fixe(int n) {
    return [n](const series::Lignes&, const series::Autres&, bool, std::optional<QDate>) {
        return std::optional<series::Donnees>(un_par_libelle(n));
    };
}

// Receipts: `n` rows, the first `especes` paid in cash, the others by cheque, on the dates given in turn.
std::vector<Json> encaissements(int n, int especes, const std::vector<std::string>& dates) {
    std::vector<Json> lignes;
    for (int i = 0; i < n; ++i) {
        const bool e = i < especes;
        lignes.push_back(Json{{"id", "p" + std::to_string(i)},
                              {"numero_recu", "R-" + std::to_string(10000 + i)},
                              {"date_paiement", dates[static_cast<size_t>(i) % dates.size()]},
                              {"mode", e ? "especes" : "cheque"},
                              {"mode_libelle", e ? "Espèces" : "Chèque"},
                              {"montant", "1000.00"},
                              {"classe_nom", i % 2 ? "6e A" : "5e B"},
                              {"ecole", "E1"}});
    }
    return lignes;
}

graphiques::Toile* toile_de(ressource::EcranRessource& e, int rang) {
    QWidget* carte = essai::acces(e)._rangee_graphiques()->itemAt(rang)->widget();
    return carte ? carte->findChild<graphiques::Toile*>(QStringLiteral("Graphique")) : nullptr;
}

// The viewport point over the part of the bar of `categorie` that the set `serie` draws, where
// the chart draws it (stacked parts one over the other, a lying chart's bars along y); (-1, -1)
// when the chart has no such bar. The chart laid out and its bars grown first.
QPoint sur_le_segment(graphiques::Toile* toile, const QString& categorie, const QString& serie) {
    QChart* chart = toile->chart();
    // A chart never laid out leaves no bar to find: the caller reads the point it gets.
    static_cast<void>(QTest::qWaitFor([&] { return toile->isVisible() && chart->plotArea().width() > 10; }, 5000));
    if (chart->animationOptions() != QChart::NoAnimation) QTest::qWait(chart->animationDuration() + 100);
    const int rang = static_cast<int>(toile->libelles.indexOf(categorie));
    if (rang < 0) return {-1, -1};
    for (QAbstractSeries* s : chart->series()) {
        auto* barres = static_cast<QAbstractBarSeries*>(s);
        const bool empile = qobject_cast<QStackedBarSeries*>(s) || qobject_cast<QHorizontalStackedBarSeries*>(s);
        const bool couchee = barres->type() == QAbstractSeries::SeriesTypeHorizontalBar ||
                             barres->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar;
        const QList<QBarSet*> ensembles = barres->barSets();
        double dessous = 0;
        for (qsizetype k = 0; k < ensembles.size(); ++k) {
            const double v = ensembles[k]->at(rang);
            if (ensembles[k]->label() != serie) {
                if (empile) dessous += v;
                continue;
            }
            const double largeur = empile ? 0 : barres->barWidth() / static_cast<double>(ensembles.size());
            const double place =
                empile ? rang : rang - barres->barWidth() / 2 + largeur * (static_cast<double>(k) + 0.5);
            const double hauteur = dessous + v / 2;
            QPoint ici;
            // The bars are laid out a turn of the event loop after the plot area: a bar is a
            // rectangle item that takes the press.
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    const QPointF p =
                        chart->mapToPosition(couchee ? QPointF(hauteur, place) : QPointF(place, hauteur), s);
                    ici = toile->mapFromScene(chart->mapToScene(p));
                    for (QGraphicsItem* item : toile->items(ici))
                        if (dynamic_cast<QGraphicsRectItem*>(item) && (item->acceptedMouseButtons() & Qt::LeftButton))
                            return true;
                    return false;
                },
                5000));
            return ici;
        }
    }
    return {-1, -1};
}

// The pointer moved to `ici` of `w`, as the platform tells it to the window (the workspace is
// shown offscreen, where QTest cannot move the system's pointer).
void survoler(QWidget* w, QPoint ici) {
    QMouseEvent mouvement(QEvent::MouseMove, QPointF(ici), w->mapToGlobal(QPointF(ici)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(w, &mouvement);
    QCoreApplication::processEvents();
}

// A click of the mouse on that part of the bar of `categorie`, the pointer brought over it first.
void cliquer(graphiques::Toile* toile, const QString& categorie, const QString& serie) {
    const QPoint ici = sur_le_segment(toile, categorie, serie);
    ASSERT_GE(ici.x(), 0) << categorie.toStdString() << " / " << serie.toStdString();
    survoler(toile->viewport(), ici);
    QTest::mouseClick(toile->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QCoreApplication::processEvents();
}

// The column of that key filtered as a person filters it: its header clicked, « Rien », each
// value of `gardees` ticked by a click (and Space when still unticked), « Appliquer ».
void garder(ressource::EcranRessource& e, const QString& cle, const QSet<QString>& gardees) {
    int colonne = -1;
    for (int c = 0; c < e.colonnes().size(); ++c)
        if (e.colonnes().at(c).first == cle) colonne = c;
    ASSERT_GE(colonne, 0) << cle.toStdString();
    filtre::FiltreColonne* popup = essai_ressource::ouvrir_le_filtre(e, colonne);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(essai_ressource::cliquer_dans_le_filtre(popup, QStringLiteral("Rien")));
    for (int i = 0; i < popup->liste->count(); ++i) {
        QListWidgetItem* item = popup->liste->item(i);
        if (!gardees.contains(item->text())) continue;
        soutien::cliquer(popup->liste->viewport(), popup->liste->visualItemRect(item).center());
        if (item->checkState() != Qt::Checked) QTest::keyClick(popup->liste, Qt::Key_Space);
        ASSERT_EQ(item->checkState(), Qt::Checked) << item->text().toStdString();
    }
    ASSERT_TRUE(essai_ressource::cliquer_dans_le_filtre(popup, QStringLiteral("Appliquer")));
}

QStringList titres_des_colonnes(const ressource::EcranRessource& e) {
    QStringList t;
    for (int c = 0; c < e.tableau->columnCount(); ++c) t << tableau::titre_de_la_colonne(e.tableau, c);
    return t;
}

}  // namespace

TEST(VueDEnsemble, sans_graphique_ni_rangee_ni_boutons) {
    BancOuvert banc;
    banc.poser(QStringLiteral("matieres"), {Json{{"id", "m1"}, {"nom", "Histoire"}, {"ecole", "E1"}}});
    auto* e = banc.ouvrir(QStringLiteral("matieres"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->carte_graphique, nullptr);
    EXPECT_EQ(essai::acces(*e)._rangee_graphiques(), nullptr);
    EXPECT_EQ(e->bouton_graphique, nullptr);
    EXPECT_EQ(e->bouton_tout_voir, nullptr);
    // No button reaches them here: called as their buttons would, they must do nothing.
    essai::acces(*e)._dessiner_graphique();
    essai::acces(*e)._montrer_graphique(true);
    e->retirer_les_filtres();
    EXPECT_EQ(e->lignes.size(), 1u);
}

TEST(VueDEnsemble, les_graphiques_du_mode_d_affichage) {
    BancOuvert banc;
    for (const char* nom :
         {"absences_par_jour", "absences_heures_par_classe", "absences_par_statut", "absences_par_classe_eleves",
          "encaissements_par_mois_et_mode", "recouvrement_de_l_annee", "encaissements_par_classe"})
        banc.serie(QString::fromUtf8(nom), fixe(2));
    banc.poser(QStringLiteral("eleves"), {Json{{"id", "e1"}, {"nom_complet", "Awa Traoré"}, {"ecole", "E1"}}});
    banc.poser(QStringLiteral("absences"),
               {Json{{"id", "a1"}, {"eleve", "e1"}, {"date", "2026-12-01"}, {"type", "absence"}, {"ecole", "E1"}}});
    auto* absences = banc.ouvrir(QStringLiteral("absences"));
    ASSERT_NE(absences, nullptr);
    ASSERT_TRUE(absences->par_eleve);
    EXPECT_EQ(titres_des_cartes(*absences), (QStringList{QStringLiteral("Absences et retards, par classe"),
                                                         QStringLiteral("Heures manquées, par classe")}));
    ASSERT_NE(absences->bouton_detail, nullptr);
    soutien::cliquer(absences->bouton_detail);
    ASSERT_TRUE(absences->bouton_detail->isChecked());
    EXPECT_EQ(titres_des_cartes(*absences),
              (QStringList{QStringLiteral("Quatorze derniers jours"), QStringLiteral("Heures manquées, par classe"),
                           QStringLiteral("Par statut")}));
    soutien::cliquer(absences->bouton_detail);
    ASSERT_FALSE(absences->bouton_detail->isChecked());
    EXPECT_EQ(titres_des_cartes(*absences).size(), 2);

    // A resource that cannot be grouped draws every chart of its entry.
    banc.poser(QStringLiteral("encaissements"), encaissements(3, 1, {"2026-09-10"}));
    auto* e = banc.ouvrir(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->regroupable);
    EXPECT_EQ(essai::acces(*e)._graphes().size(), 3);
    EXPECT_EQ(titres_des_cartes(*e),
              (QStringList{QStringLiteral("Par mois et par mode"), QStringLiteral("Recouvrement de l'année"),
                           QStringLiteral("Par classe")}));
    EXPECT_FALSE(e->carte_graphique->isHidden());
}

TEST(VueDEnsemble, un_tableau_coupe_compte_toutes_les_lignes_de_la_demande) {
    BancOuvert banc;
    // 6000 receipts, 5600 in cash: more than the table's 5000 rows either way.
    banc.poser(QStringLiteral("encaissements"), encaissements(6000, 5600, {"2026-09-10", "2026-10-03"}));
    size_t comptees = 0;
    std::optional<bool> tout;
    banc.serie(QStringLiteral("encaissements_par_mois_et_mode"),
               [&](const series::Lignes& l, const series::Autres&, bool t, std::optional<QDate>) {
                   comptees = l.size();
                   tout = t;
                   return std::optional<series::Donnees>(un_par_libelle(1));
               });
    auto* e = banc.ouvrir(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(essai::acces(*e)._tronque());
    EXPECT_EQ(e->lignes.size(), 5000u);
    EXPECT_EQ(comptees, 6000u);
    EXPECT_EQ(tout, true);

    chercher(*e, QStringLiteral("especes"));
    EXPECT_EQ(e->lignes.size(), 5000u);  // the table stops at its limit
    EXPECT_EQ(comptees, 5600u);          // the charts do not
    EXPECT_EQ(tout, false);

    // A column filter over the cut table: counted over every row of the resource as well.
    chercher(*e, QString());
    garder(*e, QStringLiteral("mode_libelle"), QSet<QString>{QStringLiteral("Chèque")});
    EXPECT_EQ(comptees, 400u);
    EXPECT_EQ(tout, false);

    // A child list (bounded by its parent row): never the whole.
    auto enfant = banc.ecran(QStringLiteral("encaissements"));
    enfant->filtre_parent = Json{{"mode", "cheque"}};
    enfant->charger();
    EXPECT_EQ(comptees, 400u);
    EXPECT_EQ(tout, false);
}

TEST(VueDEnsemble, cartes_placees_hauteurs_et_series_qui_echouent) {
    BancOuvert banc;
    banc.poser(QStringLiteral("encaissements"), encaissements(4, 2, {"2026-09-10"}));
    // The first chart counts cash receipts only; the second draws twelve horizontal bars.
    banc.serie(QStringLiteral("encaissements_par_mois_et_mode"),
               [](const series::Lignes& l, const series::Autres&, bool, std::optional<QDate>) {
                   double n = 0;
                   for (const Json& r : l) n += r.value("mode", "") == "especes";
                   return std::optional<series::Donnees>(series::en_donnees({{QStringLiteral("Espèces"), n}}));
               });
    banc.serie(QStringLiteral("recouvrement_de_l_annee"), fixe(3));
    banc.serie(QStringLiteral("encaissements_par_classe"), fixe(12));
    auto* e = banc.ouvrir(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(essai::acces(*e)._rangee_graphiques()->count(), 3);
    // Only what a chart draws beyond the standard height is cut down to the row's.
    EXPECT_EQ(toile_de(*e, 1)->minimumHeight(), graphiques::HAUTEUR);
    EXPECT_EQ(toile_de(*e, 1)->maximumHeight(), ressource::HAUTEUR_ENSEMBLE);
    EXPECT_EQ(toile_de(*e, 2)->minimumHeight(), ressource::HAUTEUR_ENSEMBLE);
    EXPECT_EQ(toile_de(*e, 2)->maximumHeight(), ressource::HAUTEUR_ENSEMBLE);
    EXPECT_TRUE(toile_de(*e, 0)->chart()->title().isEmpty());  // the card carries the title
    // Filter columns but no row classifier: drawn, not clickable.
    EXPECT_FALSE(toile_de(*e, 1)->cliquable());
    EXPECT_EQ(toile_de(*e, 1)->cursor().shape(), Qt::ArrowCursor);

    // The first chart with nothing to show: the next one takes its three parts.
    chercher(*e, QStringLiteral("cheque"));
    EXPECT_EQ(titres_des_cartes(*e),
              (QStringList{QStringLiteral("Recouvrement de l'année"), QStringLiteral("Par classe")}));
    EXPECT_EQ(essai::acces(*e)._rangee_graphiques()->stretch(0), 3);
    EXPECT_EQ(essai::acces(*e)._rangee_graphiques()->stretch(1), 2);

    // A throwing series: left out, said in the log, the others placed; a series one value short is
    // drawn without its last category.
    banc.serie(
        QStringLiteral("recouvrement_de_l_annee"),
        [](const series::Lignes&, const series::Autres&, bool, std::optional<QDate>) -> std::optional<series::Donnees> {
            throw std::runtime_error("colonne absente");
        });
    banc.serie(QStringLiteral("encaissements_par_classe"),
               [](const series::Lignes&, const series::Autres&, bool, std::optional<QDate>) {
                   series::Donnees d = un_par_libelle(3);
                   d.barres[0].valeurs.pop_back();  // one value short
                   return std::optional<series::Donnees>(d);
               });
    {
        soutien::JournalCapture journal;
        chercher(*e, QString());
        EXPECT_EQ(titres_des_cartes(*e),
                  (QStringList{QStringLiteral("Par mois et par mode"), QStringLiteral("Par classe")}));
        ASSERT_EQ(journal.lignes().size(), 1) << journal.lignes().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(journal.lignes()[0].contains(QStringLiteral("colonne absente")));
        EXPECT_TRUE(journal.lignes()[0].contains(QStringLiteral("Recouvrement de l'année")));
        EXPECT_EQ(journal.niveaux(), (QList<QtMsgType>{QtWarningMsg}));
    }

    // Nothing to show anywhere: the row hides, the overview stays on; the search cleared brings it back.
    banc.serie(QStringLiteral("encaissements_par_classe"), {});  // not registered: left out
    chercher(*e, QStringLiteral("cheque"));
    EXPECT_TRUE(e->carte_graphique->isHidden());
    EXPECT_TRUE(e->bouton_graphique->isChecked());
    EXPECT_EQ(essai::acces(*e)._rangee_graphiques()->count(), 0);
    chercher(*e, QString());
    EXPECT_FALSE(e->carte_graphique->isHidden());
    EXPECT_EQ(essai::acces(*e)._rangee_graphiques()->count(), 1);
}

TEST(VueDEnsemble, un_clic_filtre_le_tableau_et_les_filtres_se_retirent) {
    BancOuvert banc;
    // September: two in cash, one by cheque; October: one in cash.
    std::vector<Json> lignes = encaissements(4, 2, {"2026-09-10", "2026-09-24", "2026-09-15", "2026-10-02"});
    lignes[2]["mode"] = "especes";
    lignes[2]["mode_libelle"] = "Espèces";
    lignes[1]["mode"] = "cheque";
    lignes[1]["mode_libelle"] = "Chèque";
    banc.poser(QStringLiteral("encaissements"), lignes);
    int lectures_autres = 0;
    banc.serie(QStringLiteral("encaissements_par_mois_et_mode"),
               [&](const series::Lignes& l, const series::Autres& autres, bool, std::optional<QDate>) {
                   ++lectures_autres;
                   autres(QStringLiteral("inscriptions"));
                   // A resource the mirror cannot read gives no row, and the chart is still drawn.
                   if (!autres(QStringLiteral("ressource-inconnue")).empty()) throw std::logic_error("lue");
                   return std::optional<series::Donnees>(series::par_mois_empile(l, QStringLiteral("date_paiement"),
                                                                                 QStringLiteral("mode_libelle"), {}, 12,
                                                                                 QDate(2026, 12, 15)));
               });
    // A cross table whose smaller classes are gathered into « Autres », where no row is classed.
    banc.serie(QStringLiteral("recouvrement_de_l_annee"),
               [](const series::Lignes& l, const series::Autres&, bool, std::optional<QDate>) {
                   series::Donnees d = series::croise(l, QStringLiteral("classe_nom"), QStringLiteral("mode_libelle"));
                   d.libelles = {QStringLiteral("5e B"), series::AUTRES};
                   for (series::Serie& s : d.barres) s.valeurs = {1.0, 1.0};
                   const series::Classeur interne = d.classer;
                   d.classer = [interne](const Json& r) -> std::optional<QString> {
                       const auto c = interne(r);
                       return c == QStringLiteral("5e B") ? c : std::nullopt;
                   };
                   return std::optional<series::Donnees>(d);
               });
    banc.serie(QStringLiteral("encaissements_par_classe"), {});  // these two charts alone
    auto* e = banc.ouvrir(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(essai::acces(*e)._rangee_graphiques()->count(), 2);
    graphiques::Toile* mois = toile_de(*e, 0);
    ASSERT_TRUE(mois->cliquable());
    EXPECT_EQ(mois->indice(), QStringLiteral("Cliquer pour filtrer le tableau"));
    // The pointer over September's cash part: the hand, and the tooltip that says the click.
    const QPoint sur_septembre = sur_le_segment(mois, series::libelle_mois(2026, 9), QStringLiteral("Espèces"));
    ASSERT_GE(sur_septembre.x(), 0);
    survoler(mois->viewport(), sur_septembre + QPoint(1, 0));
    survoler(mois->viewport(), sur_septembre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mois->viewport()->cursor().shape() == Qt::PointingHandCursor; }, 2000));
    EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral("<br/>Cliquer pour filtrer le tableau</p>")))
        << QToolTip::text().toStdString();
    const QStringList avant = titres_des_colonnes(*e);

    // « Autres » counts no classifiable row: nothing changes.
    graphiques::Toile* croisee = toile_de(*e, 1);
    ASSERT_TRUE(croisee->libelles.contains(series::AUTRES)) << croisee->libelles.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(croisee->chart()->series().isEmpty());
    cliquer(croisee, series::AUTRES,
            static_cast<QAbstractBarSeries*>(croisee->chart()->series()[0])->barSets()[0]->label());
    EXPECT_TRUE(e->filtres.empty());
    EXPECT_EQ(e->lignes.size(), 4u);

    // A header filter on another column stays (the 5e B receipts, September's cash ones: a filter
    // that keeps every value is no filter); September's cash segment filters date and mode.
    garder(*e, QStringLiteral("classe_nom"), QSet<QString>{QStringLiteral("5e B")});
    ASSERT_EQ(e->lignes.size(), 2u);
    cliquer(toile_de(*e, 0), series::libelle_mois(2026, 9), QStringLiteral("Espèces"));
    EXPECT_EQ(e->lignes.size(), 2u);
    for (const Json& l : e->lignes) EXPECT_EQ(l["mode_libelle"], "Espèces");
    ASSERT_EQ(e->filtres.count(QStringLiteral("date_paiement")), 1u);
    EXPECT_EQ(e->filtres.at(QStringLiteral("date_paiement")).size(), 2);
    EXPECT_EQ(e->filtres.at(QStringLiteral("mode_libelle")), QSet<QString>{QStringLiteral("Espèces")});
    EXPECT_EQ(e->filtres.size(), 3u);
    const QStringList marques = titres_des_colonnes(*e);
    EXPECT_TRUE(marques[0].startsWith(QStringLiteral("● "))) << marques[0].toStdString();
    EXPECT_EQ(marques.filter(QStringLiteral("● ")).size(), 3);
    EXPECT_FALSE(e->bouton_tout_voir->isHidden());
    // The clicked chart went at the redraw, once control came back to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(essai::acces(*e)._rangee_graphiques()->count(), 2);

    // Lifting the filters by their button keeps the search.
    chercher(*e, QStringLiteral("cheque"));
    EXPECT_TRUE(e->lignes.empty());
    soutien::cliquer(e->bouton_tout_voir);
    EXPECT_TRUE(e->filtres.empty());
    EXPECT_EQ(titres_des_colonnes(*e), avant);
    EXPECT_EQ(e->recherche->text(), QStringLiteral("cheque"));
    EXPECT_EQ(e->lignes.size(), 2u);
    EXPECT_TRUE(e->bouton_tout_voir->isHidden());

    // Other resources: read once per load, however many redraws; again after a reload by F5.
    const int lus = e->lectures.lister;
    chercher(*e, QStringLiteral("6e"));
    chercher(*e, QString());
    EXPECT_EQ(e->lectures.lister, lus);
    EXPECT_GE(lectures_autres, 4);
    essai_ressource::actualiser(*e);
    soutien::attendre([&] { return !e->en_chargement(); }, 10000);
    const int apres = e->lectures.lister;
    EXPECT_GT(apres, lus);
    chercher(*e, QStringLiteral("6e"));
    EXPECT_EQ(e->lectures.lister, apres);

    // A segment of a chart without a series column: only the category's column is filtered,
    // whatever the mode of the rows (the 5e B receipts are all in cash, the cheque segment clicked).
    chercher(*e, QString());
    cliquer(toile_de(*e, 1), QStringLiteral("5e B"), QStringLiteral("Chèque"));
    ASSERT_EQ(e->filtres.size(), 1u);
    EXPECT_EQ(e->filtres.count(QStringLiteral("numero_recu")), 1u);
    EXPECT_EQ(e->lignes.size(), 2u);
    for (const Json& l : e->lignes) EXPECT_EQ(l["classe_nom"], "5e B");
}

TEST(VueDEnsemble, fermer_la_vue_d_ensemble_se_retient_pour_la_ressource) {
    BancOuvert banc;
    banc.poser(QStringLiteral("encaissements"), encaissements(3, 1, {"2026-09-10"}));
    int appels = 0;
    banc.serie(QStringLiteral("encaissements_par_classe"),
               [&](const series::Lignes&, const series::Autres&, bool, std::optional<QDate>) {
                   ++appels;
                   return std::optional<series::Donnees>(un_par_libelle(2));
               });
    // That chart alone.
    banc.serie(QStringLiteral("encaissements_par_mois_et_mode"), {});
    banc.serie(QStringLiteral("recouvrement_de_l_annee"), {});
    {
        auto* e = banc.ouvrir(QStringLiteral("encaissements"));
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->bouton_graphique->isChecked());
        EXPECT_EQ(appels, 1);
        soutien::cliquer(e->bouton_graphique);
        ASSERT_FALSE(e->bouton_graphique->isChecked());
        EXPECT_TRUE(e->carte_graphique->isHidden());
        // Closed: nothing is computed; « Retirer les filtres » still follows the filters.
        garder(*e, QStringLiteral("mode_libelle"), QSet<QString>{QStringLiteral("Chèque")});
        EXPECT_EQ(appels, 1);
        EXPECT_FALSE(e->bouton_tout_voir->isHidden());
    }
    // The workstation opened again: the list shows its overview closed, and computes nothing.
    banc.espace.reset();
    auto* suivant = banc.ouvrir(QStringLiteral("encaissements"));
    ASSERT_NE(suivant, nullptr);
    EXPECT_FALSE(suivant->bouton_graphique->isChecked());
    EXPECT_TRUE(suivant->carte_graphique->isHidden());
    EXPECT_EQ(appels, 1);
    soutien::cliquer(suivant->bouton_graphique);
    EXPECT_EQ(appels, 2);
    EXPECT_FALSE(suivant->carte_graphique->isHidden());
    EXPECT_EQ(titres_des_cartes(*suivant), QStringList{QStringLiteral("Par classe")});
    // Another resource keeps its own choice.
    auto* eleves = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    EXPECT_TRUE(eleves->bouton_graphique->isChecked());
}
