// CTest label: grand_livre
// The ledger screen of a workstation without network, on a mirror of its own, opened from the
// workspace's menu: the period chosen and listed, the subtitle and the footer, the screen's amounts
// and their tone, the search from the menu, the two menus, the class restriction from its chart,
// the thread and its keyboard, the export (names, formats, an existing file, a folder that cannot
// be written), the screen without mirror, and the silence on the network.
#include "api/client.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/gestes_cadre.h"
#include "soutien/jour_des_essais.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using ui::grand_livre::EcranGrandLivre;

namespace {

Json annee(const char* id, const char* libelle, int debut, bool active) {
    return Json{{"id", id},
                {"libelle", libelle},
                {"date_debut", std::to_string(debut) + "-10-01"},
                {"date_fin", std::to_string(debut + 1) + "-06-30"},
                {"est_active", active},
                {"ecole", "E1"}};
}

Json compte(const char* id, const char* numero, const char* intitule, const char* type) {
    return Json{{"id", id}, {"numero", numero}, {"intitule", intitule}, {"type_compte", type}};
}

struct L {
    const char* compte;
    const char* debit;
    const char* credit;
    const char* libelle = "";
};

Json ecriture(const std::string& id, const char* date, std::vector<L> lignes, const char* statut = "validee",
              const char* cree = "2025-01-01T08:00:00Z") {
    Json l = Json::array();
    for (const L& x : lignes)
        // Each line names its account as the server sends it: by its identifier and its number.
        l.push_back(Json{{"compte", x.compte},
                         {"compte_numero", std::string(x.compte).substr(1)},
                         {"libelle", x.libelle},
                         {"debit", x.debit},
                         {"credit", x.credit}});
    return Json{{"id", id},
                {"date", date},
                {"libelle", "Écriture " + id},
                {"numero_piece", "OD-" + id},
                {"statut", statut},
                {"created_at", cree},
                {"lignes", l},
                {"ecole", "E1"}};
}

// The years of the small school, 2025-2026 the open one.
std::vector<Json> trois_annees() {
    return {annee("a1", "2025-2026", 2025, true), annee("a2", "2024-2025", 2024, false),
            annee("a3", "2023-2024", 2023, false)};
}

// A small school kept on a workstation without network: three years, a chart of accounts where
// 411, 4111 and 4411 share digits, and a journal of 2024-2025 with a draft, an entry of 2023-2024,
// and an unbalanced-looking pair of rounding lines on 4411; its workspace, whose menu lists the
// ledger, opened by `ouvrir`.
struct Poste {
    soutien::EspaceSurMiroir poste{{QStringLiteral("grand_livre")}};
    EcranGrandLivre* ecran = nullptr;

    explicit Poste(const std::vector<Json>& annees = trois_annees()) {
        poste.mort.ecole = QStringLiteral("E1");
        poste.capacites.ressources << QStringLiteral("annees-scolaires") << QStringLiteral("comptes-comptables")
                                   << QStringLiteral("ecritures");
        poser(QStringLiteral("annees-scolaires"), annees);
        poser(QStringLiteral("comptes-comptables"),
              {compte("c411", "411", "Clients", "actif"), compte("c4111", "4111", "Élèves et familles", "actif"),
               compte("c4411", "4411", "État, impôts", "passif"), compte("c521", "521", "Banque", "actif"),
               compte("c571", "571", "Caisse", "actif"), compte("c7061", "7061", "Frais de scolarité", "produit"),
               compte("c601", "601", "Achats", "charge")});
        poser(QStringLiteral("ecritures"),
              {ecriture("e1", "2024-11-05", {{"c571", "1500", "0", "Versement"}, {"c7061", "0", "1500"}}, "validee",
                        "2024-11-05T10:00:00Z"),
               ecriture("e2", "2024-10-02", {{"c4111", "80000", "0"}, {"c7061", "0", "80000"}}),
               ecriture("e3", "2024-11-05", {{"c571", "0", "400"}, {"c601", "400", "0"}}, "validee",
                        "2024-11-05T09:00:00Z"),
               ecriture("e4", "2025-02-01", {{"c411", "0.40", "0"}, {"c4411", "0.40", "0"}, {"c521", "0", "0.80"}}),
               ecriture("e5", "2025-03-01", {{"c601", "99999", "0"}, {"c521", "0", "99999"}}, "brouillard"),
               ecriture("e6", "2023-12-01", {{"c521", "85000", "0"}, {"c4111", "0", "85000"}})});
    }
    void poser(const QString& nom, const std::vector<Json>& lignes) const { poste.miroir->poser(nom, lignes); }

    // The workspace opened (`sans_miroir`: on a workstation that never downloaded), the ledger
    // built in it, not shown yet.
    espace::Espace& espace(bool sans_miroir = false) {
        espace::Espace& e = poste.ouvrir(sans_miroir);
        ecran = qobject_cast<EcranGrandLivre*>(e.ecran_de(QStringLiteral("grand_livre")));
        return e;
    }
    // The ledger opened from its row of the panel, the year of the workspace `libelle` chosen in
    // its chooser when given.
    EcranGrandLivre* ouvrir(const QString& libelle = QString(), bool sans_miroir = false) {
        if (!poste.espace) espace(sans_miroir);
        ecran = poste.ouvrir_le_code<EcranGrandLivre>(QStringLiteral("grand_livre"));
        if (ecran && !libelle.isEmpty()) voir(libelle);
        return ecran;
    }
    // The year `libelle` taken in the workspace's year chooser, from the keyboard: the ledger
    // open is read again for it.
    void voir(const QString& libelle) {
        selecteur::Selecteur* choix = poste.espace->selecteur_annee;
        ASSERT_NE(choix, nullptr);
        const int rang = choix->findData(libelle);
        ASSERT_GE(rang, 0) << libelle.toStdString();
        soutien::prendre(choix, rang, poste.espace.get());
        soutien::attendre([&] { return !ecran->en_chargement(); }, 5000);
        QApplication::processEvents();
    }
    // F5 where the workspace takes it.
    void actualiser() { soutien::actualiser(*poste.espace); }

    QString sous_titre() const { return ecran->entete->sous_titre->text(); }
    QStringList colonne(QTableWidget* t, int c) const {
        QStringList r;
        for (int i = 0; i < t->rowCount(); ++i) r << soutien::texte_de_cellule(t, i, c);
        return r;
    }
    QStringList numeros() const { return colonne(ecran->tableau, 0); }
    int rang(const QString& numero) const { return static_cast<int>(numeros().indexOf(numero)); }
    QPoint centre(QTableWidget* t, int r) const { return t->visualRect(t->model()->index(r, 1)).center(); }
    // A click on the row of account `numero` (with `touches` held).
    void cliquer(const QString& numero, Qt::KeyboardModifiers touches = Qt::NoModifier) const {
        auto* t = ecran->tableau;
        t->scrollTo(t->model()->index(rang(numero), 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, touches, centre(t, rang(numero)));
        QApplication::processEvents();
    }
    // The search field typed over.
    void rechercher(const QString& texte) const { soutien::taper(ecran->recherche, texte); }
    // The period `rang` taken in the screen's drop-down by the arrows.
    void periode(int rang) const { ASSERT_TRUE(soutien::choisir_au_clavier(ecran->choix_annee, rang)); }
};

// The menu a right click at `ici` of `table`'s rows brings up (the screen builds a new one each
// time): the last one made.
widgets::MenuContextuel* clic_droit(EcranGrandLivre& e, QTableWidget* table, QPoint ici) {
    QContextMenuEvent evenement(QContextMenuEvent::Mouse, ici, table->viewport()->mapToGlobal(ici));
    QApplication::sendEvent(table->viewport(), &evenement);
    QApplication::processEvents();
    const QList<widgets::MenuContextuel*> menus = e.findChildren<widgets::MenuContextuel*>();
    return menus.isEmpty() ? nullptr : menus.last();
}

// The point over the middle of the lying bar of the category that begins with `debut`, in the
// chart of balances per class.
QPoint sur_la_classe(QChartView* vue, const QString& debut) {
    auto* serie = qobject_cast<QAbstractBarSeries*>(vue->chart()->series().value(0));
    auto* axe = qobject_cast<QBarCategoryAxis*>(vue->chart()->axes(Qt::Vertical).value(0));
    if (!serie || !axe) return {-1, -1};
    const QStringList categories = axe->categories();
    int rang = -1;
    for (int i = 0; i < categories.size() && rang < 0; ++i)
        if (categories[i].startsWith(debut)) rang = i;
    if (rang < 0) return {-1, -1};
    const double v = serie->barSets().value(0)->at(rang);
    const QPointF p = vue->chart()->mapToPosition(QPointF(v / 2, rang), serie);
    return vue->mapFromScene(vue->chart()->mapToScene(p));
}

QStringList elements(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

}  // namespace

TEST(GrandLivre, periodes_listees_et_premiere_choisie) {
    {
        Poste p;
        ASSERT_NE(p.ouvrir(QStringLiteral("2024-2025")), nullptr);
        EXPECT_EQ(elements(p.ecran->choix_annee),
                  (QStringList{"Toutes périodes", "2025-2026", "2024-2025", "2023-2024"}));
        EXPECT_EQ(p.ecran->choix_annee->currentIndex(), 2);
        EXPECT_TRUE(p.sous_titre().endsWith(QStringLiteral(" · 2024-2025"))) << p.sous_titre().toStdString();
        // The draft of 2024-2025 and the entry of 2023-2024 are out.
        EXPECT_EQ(p.numeros(), (QStringList{"411", "4111", "4411", "521", "571", "601", "7061"}));
        EXPECT_EQ(p.colonne(p.ecran->tableau, 2).at(p.rang("601")), QStringLiteral("400"));
    }
    // The year the workspace views when it opens: the open one, the latest start of two open; with
    // none open, the latest that has begun (2025-2026, without entries); a mirror without years
    // shows all periods.
    struct Cas {
        std::vector<const char*> actives;
        bool sans_annees;
        QString attendue;
        QString sous_titre;
    };
    const Cas cas[] = {{{"a3"}, false, "2023-2024", "2 comptes mouvementés · 2023-2024"},
                       {{"a3", "a2"}, false, "2024-2025", "7 comptes mouvementés · 2024-2025"},
                       {{}, false, "2025-2026", "Aucune écriture sur cette période."},
                       {{}, true, "Toutes périodes", "7 comptes mouvementés · Toutes périodes"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendue.toStdString());
        std::vector<Json> lignes;
        if (!c.sans_annees) {
            lignes = {annee("a1", "2025-2026", 2025, false), annee("a2", "2024-2025", 2024, false),
                      annee("a3", "2023-2024", 2023, false)};
            for (Json& l : lignes)
                for (const char* id : c.actives)
                    if (l["id"] == id) l["est_active"] = true;
        }
        Poste p(lignes);
        ASSERT_NE(p.ouvrir(), nullptr);
        EXPECT_EQ(p.ecran->choix_annee->currentText(), c.attendue);
        EXPECT_EQ(p.sous_titre(), c.sous_titre);
    }
}

TEST(GrandLivre, sous_titre_pied_et_montants) {
    Poste p;
    ASSERT_NE(p.ouvrir(QStringLiteral("2024-2025")), nullptr);
    EXPECT_EQ(p.sous_titre(), QStringLiteral("7 comptes mouvementés · 2024-2025"));
    // 81 900.80 on each side; the balances by sign: 81 500.80 of debit balances, as many of credit.
    EXPECT_EQ(p.ecran->pied->text(), QStringLiteral("Total débit 81 901 F · crédit 81 901 F · "
                                                    "soldes débiteurs 81 501 F · soldes créditeurs 81 501 F"));
    // 521 is credited 0.80: -0.80 reads "-1"; 4411 (liability) is debited 0.40: -0.40 reads "0",
    // both in the error tone, which follows the exact value.
    const auto cellule = [&](const char* numero) { return p.ecran->tableau->item(p.rang(numero), 4); };
    EXPECT_EQ(cellule("4411")->text(), QStringLiteral("0"));
    EXPECT_EQ(cellule("4411")->data(tableau::ROLE_TON).toString(), QStringLiteral("erreur"));
    EXPECT_EQ(cellule("521")->text(), QStringLiteral("-1"));
    EXPECT_EQ(cellule("521")->data(tableau::ROLE_TON).toString(), QStringLiteral("erreur"));
    EXPECT_EQ(cellule("4111")->text(), QStringLiteral("80 000"));
    EXPECT_TRUE(cellule("4111")->data(tableau::ROLE_TON).toString().isEmpty());

    p.rechercher(QStringLiteral("Caisse"));
    EXPECT_EQ(p.sous_titre(), QStringLiteral("1 compte mouvementé · 2024-2025"));
    EXPECT_EQ(p.ecran->pied->text(), QStringLiteral("Total débit 1 500 F · crédit 400 F · soldes débiteurs 1 100 F · "
                                                    "soldes créditeurs 0 F"));
    p.rechercher(QStringLiteral("FRAIS"));
    EXPECT_EQ(p.numeros(), QStringList{"7061"});
    p.rechercher(QStringLiteral("  57"));
    EXPECT_EQ(p.numeros(), QStringList{"571"});
    p.rechercher(QStringLiteral("44"));
    EXPECT_EQ(p.sous_titre(), QStringLiteral("1 compte mouvementé · 2024-2025"));
    p.rechercher(QStringLiteral("zzz"));
    EXPECT_EQ(p.ecran->tableau->rowCount(), 0);
    EXPECT_EQ(p.sous_titre(), QStringLiteral("Aucune écriture sur cette période."));
    EXPECT_TRUE(p.ecran->pied->text().isEmpty());
    // The whole journal: the 2023-2024 entry comes in, the draft stays out.
    p.rechercher(QString());
    p.periode(0);
    EXPECT_EQ(p.sous_titre(), QStringLiteral("7 comptes mouvementés · Toutes périodes"));
    EXPECT_EQ(p.ecran->pied->text(), QStringLiteral("Total débit 166 901 F · crédit 166 901 F · "
                                                    "soldes débiteurs 86 500 F · soldes créditeurs 86 500 F"));
}

TEST(GrandLivre, montants_de_l_ecran) {
    const std::pair<const char*, const char*> cas[] = {{"1250000.40", "1 250 000"},
                                                       {"-85000", "-85 000"},
                                                       {"-0.40", "0"},
                                                       {"2.5", "2"},
                                                       {"3.5", "4"},
                                                       {"-2.5", "-2"},
                                                       {"999.5", "1 000"},
                                                       {"0", "0"}};
    for (const auto& [valeur, texte] : cas)
        EXPECT_EQ(ui::grand_livre::francs(*Decimal::lire(QString::fromUtf8(valeur))), QString::fromUtf8(texte))
            << valeur;
    EXPECT_EQ(ui::grand_livre::export_nom(QStringLiteral("Grand livre 2025-03-31")),
              QStringLiteral("Grand-livre-2025-03-31"));
    EXPECT_EQ(ui::grand_livre::export_nom(QStringLiteral(" a / b  : c ")), QStringLiteral("a-b-c"));
    EXPECT_EQ(ui::grand_livre::export_nom(QStringLiteral("/:*")), QStringLiteral("document"));
}

TEST(GrandLivre, menus_et_recherche_du_compte) {
    Poste p;
    ASSERT_NE(p.ouvrir(QStringLiteral("2024-2025")), nullptr);
    auto* t = p.ecran->tableau;
    const QPoint sur_411 = p.centre(t, p.rang("411"));
    widgets::MenuContextuel* menu = clic_droit(*p.ecran, t, sur_411);
    ASSERT_NE(menu, nullptr);
    const QStringList libelles = menu->libelles();
    ASSERT_GE(libelles.size(), 4);
    EXPECT_EQ(libelles.mid(0, 2), (QStringList{"Voir le fil du compte", "Chercher le compte 411"}));
    EXPECT_EQ(libelles.mid(libelles.size() - 2), (QStringList{"Exporter le grand livre…", "Actualiser"}));
    // The right click chose the row, whose thread shows.
    EXPECT_EQ(p.ecran->fil.size(), 1u);
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu, menu->entree(QStringLiteral("Chercher le compte")),
                                              t->viewport()->mapToGlobal(sur_411)));
    EXPECT_EQ(p.ecran->recherche->text(), QStringLiteral("411"));
    EXPECT_EQ(p.numeros(), (QStringList{"411", "4111", "4411"}));

    // Outside the rows: only the screen's two entries, with no separator above them.
    const int sous = t->rowViewportPosition(t->rowCount() - 1) + t->rowHeight(t->rowCount() - 1) + 2;
    ASSERT_LT(sous, t->viewport()->height());
    widgets::MenuContextuel* dehors = clic_droit(*p.ecran, t, QPoint(4, sous));
    ASSERT_NE(dehors, nullptr);
    EXPECT_NE(dehors, menu);
    EXPECT_EQ(dehors->libelles(), (QStringList{"Exporter le grand livre…", "Actualiser"}));
    EXPECT_FALSE(dehors->actions().first()->isSeparator());
    // The thread's menu holds the copy only, and nothing off its rows.
    widgets::MenuContextuel* du_fil = clic_droit(*p.ecran, p.ecran->tableau_fil, QPoint(4, 4));
    ASSERT_NE(du_fil, nullptr);
    EXPECT_NE(du_fil, dehors);
    EXPECT_TRUE(du_fil->libelles().isEmpty());
}

TEST(GrandLivre, classe_choisie_et_fil_du_compte) {
    Poste p;
    ASSERT_NE(p.ouvrir(QStringLiteral("2024-2025")), nullptr);
    // The thread of 571: oldest first by date then creation time, running balance in its sense.
    p.cliquer("571");
    ASSERT_EQ(p.ecran->tableau_fil->rowCount(), 2);
    EXPECT_EQ(p.colonne(p.ecran->tableau_fil, 1), (QStringList{"Écriture e3", "Écriture e1"}));
    EXPECT_EQ(p.colonne(p.ecran->tableau_fil, 4), (QStringList{"", "1 500"}));
    EXPECT_EQ(p.colonne(p.ecran->tableau_fil, 5), (QStringList{"400", ""}));
    EXPECT_EQ(p.colonne(p.ecran->tableau_fil, 6), (QStringList{"-400", "1 100"}));
    EXPECT_EQ(soutien::cellule_lue(p.ecran->tableau_fil, 0, 6).ton, QStringLiteral("erreur"));

    // The bar of class 5 clicked in the overview's chart of balances per class.
    QChartView* classes = nullptr;
    for (graphiques::Toile* toile : p.ecran->zone_graphiques->findChildren<graphiques::Toile*>())
        if (toile->property("titre").toString().startsWith(QStringLiteral("Soldes par classe"))) classes = toile;
    ASSERT_NE(classes, nullptr);
    ASSERT_TRUE(classes->isVisible());
    QTest::qWait(450);  // the bars grow for 350 ms
    const QPoint barre = sur_la_classe(classes, QStringLiteral("5"));
    ASSERT_TRUE(classes->viewport()->rect().contains(barre));
    QTest::mouseClick(classes->viewport(), Qt::LeftButton, Qt::NoModifier, barre);
    QApplication::processEvents();
    EXPECT_EQ(p.numeros(), (QStringList{"521", "571"}));
    EXPECT_EQ(p.ecran->bouton_classe->text(), QStringLiteral("Classe 5 · tout voir"));
    EXPECT_FALSE(p.ecran->bouton_classe->isHidden());
    EXPECT_TRUE(p.ecran->fil.empty());
    EXPECT_EQ(p.ecran->tableau_fil->rowCount(), 0);
    // The restriction holds across a change of period.
    p.periode(0);
    EXPECT_EQ(p.numeros(), (QStringList{"521", "571"}));
    soutien::cliquer(p.ecran->bouton_classe);
    EXPECT_EQ(p.numeros().size(), 7);
    EXPECT_TRUE(p.ecran->bouton_classe->isHidden());
    EXPECT_TRUE(p.ecran->classe_choisie.isEmpty());

    // Several rows chosen, which the table's single choice leaves to the program alone (no click
    // makes it): the topmost one's thread.
    p.periode(2);
    QItemSelectionModel* choix = p.ecran->tableau->selectionModel();
    const auto ligne = [&](int r) {
        return QItemSelection(p.ecran->tableau->model()->index(r, 0), p.ecran->tableau->model()->index(r, 4));
    };
    choix->select(ligne(p.rang("7061")), QItemSelectionModel::ClearAndSelect);
    choix->select(ligne(p.rang("4111")), QItemSelectionModel::Select);
    EXPECT_EQ(p.colonne(p.ecran->tableau_fil, 1), QStringList{"Écriture e2"});

    // Enter on the balances: the thread fills and the keyboard goes to its oldest line. The row
    // chosen, then the whole journal taken, which empties the thread and keeps the row.
    p.cliquer("7061");
    ASSERT_EQ(p.ecran->tableau_fil->rowCount(), 2);
    p.periode(0);
    ASSERT_EQ(p.ecran->tableau_fil->rowCount(), 0);
    // Tab from the period's drop-down to the balances, then Return.
    for (int k = 0; k < 20 && QApplication::focusWidget() != p.ecran->tableau; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), p.ecran->tableau);
    ASSERT_EQ(p.ecran->tableau_fil->rowCount(), 0);
    QTest::keyClick(p.ecran->tableau, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(p.ecran->tableau_fil->rowCount(), 2);
    EXPECT_EQ(p.ecran->focusWidget(), p.ecran->tableau_fil);
    EXPECT_EQ(widgets::lignes_choisies(p.ecran->tableau_fil), QList<int>{0});
    EXPECT_EQ(soutien::texte_de_cellule(p.ecran->tableau_fil, 0, 0), QStringLiteral("02/10/2024"));
}

TEST(GrandLivre, exports) {
    Poste p;
    ASSERT_NE(p.ouvrir(QStringLiteral("2024-2025")), nullptr);
    soutien::DossierTemporaire dossier;
    const QString d = dossier.chemin() + QLatin1Char('/');
    std::pair<QString, QString> reponse;
    int questions = 0;
    bool accepte = false;
    modale::Guichet g;
    g.fichier_et_filtre_a_enregistrer = [&](QWidget*, const QString& titre, const QString& chemin,
                                            const QString& filtres) {
        EXPECT_EQ(titre, QStringLiteral("Exporter le grand livre"));
        EXPECT_EQ(filtres, QStringLiteral("Tableur (*.csv);;PDF (*.pdf)"));
        EXPECT_TRUE(chemin.endsWith(QStringLiteral("/Documents/Grand-livre-") +
                                    soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate) + QStringLiteral(".csv")))
            << chemin.toStdString();
        return reponse;
    };
    // The question answered from the keyboard: Tab from « Annuler » to « Remplacer » and Return,
    // or Escape; the window manager then gives the workspace its keyboard back.
    g.executer = [&](QDialog& question) {
        ++questions;
        const int r = accepte ? soutien::repondre_au_clavier(question, {Qt::Key_Tab, Qt::Key_Return})
                              : soutien::repondre_au_clavier(question, {Qt::Key_Escape});
        QApplication::setActiveWindow(p.poste.espace.get());
        return r;
    };
    modale::GuichetTemporaire guichet(g);
    const auto lire = [](const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto exporter = [&] { soutien::cliquer(p.ecran->bouton_exporter); };

    reponse = {d + QStringLiteral("bilan.txt"), QStringLiteral("Tableur (*.csv)")};
    exporter();
    EXPECT_EQ(p.ecran->bandeau->texte(), QStringLiteral("Exporté : ") + d + QStringLiteral("bilan.csv (7 lignes)."));
    const QByteArray csv = lire(d + QStringLiteral("bilan.csv"));
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBFN°;Intitulé;Débit;Crédit;Solde\r\n411;Clients;0;0;0\r\n"))
        << csv.left(80).toStdString();
    EXPECT_TRUE(csv.contains("4111;Élèves et familles;80000;0;80000\r\n")) << csv.toStdString();
    EXPECT_FALSE(QFile::exists(d + QStringLiteral("bilan.txt")));

    reponse = {d + QStringLiteral("bilan.csv"), QStringLiteral("PDF (*.pdf)")};
    exporter();
    EXPECT_TRUE(lire(d + QStringLiteral("bilan.pdf")).startsWith("%PDF"));
    reponse = {d + QStringLiteral("livre.pdf"), QStringLiteral("Tableur (*.csv)")};
    exporter();
    EXPECT_TRUE(lire(d + QStringLiteral("livre.pdf")).startsWith("%PDF"));
    EXPECT_EQ(questions, 0);

    // A file already bears the final name the dialog never showed: asked first, a refusal writes
    // nothing; the same name as chosen is not asked again. F5 first, which takes the last
    // sentence away.
    reponse = {d + QStringLiteral("bilan.txt"), QStringLiteral("Tableur (*.csv)")};
    QFile ancien(d + QStringLiteral("bilan.csv"));
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ancien.write("ancien");
    ancien.close();
    p.actualiser();
    ASSERT_TRUE(p.ecran->bandeau->texte().isEmpty());
    exporter();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(lire(d + QStringLiteral("bilan.csv")), QByteArray("ancien"));
    EXPECT_TRUE(p.ecran->bandeau->texte().isEmpty());
    accepte = true;
    exporter();
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(lire(d + QStringLiteral("bilan.csv")).contains("4111;"));
    reponse = {d + QStringLiteral("bilan.csv"), QStringLiteral("Tableur (*.csv)")};
    exporter();
    EXPECT_EQ(questions, 2);

    // An empty ledger writes the title row alone.
    p.rechercher(QStringLiteral("zzz"));
    reponse = {d + QStringLiteral("vide.csv"), QStringLiteral("Tableur (*.csv)")};
    exporter();
    EXPECT_TRUE(p.ecran->bandeau->texte().endsWith(QStringLiteral("vide.csv (0 ligne).")));
    EXPECT_EQ(lire(d + QStringLiteral("vide.csv")), QByteArray("\xEF\xBB\xBFN°;Intitulé;Débit;Crédit;Solde\r\n"));

    // A folder that cannot be written (a file stands in its place, which stops root too).
    p.rechercher(QString());
    QFile bouchon(d + QStringLiteral("bouchon"));
    ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
    bouchon.close();
    reponse = {d + QStringLiteral("bouchon/bilan.csv"), QStringLiteral("Tableur (*.csv)")};
    exporter();
    EXPECT_TRUE(p.ecran->bandeau->texte().startsWith(QStringLiteral("Impossible d'écrire ") + d +
                                                     QStringLiteral("bouchon/bilan.csv : ")))
        << p.ecran->bandeau->texte().toStdString();
    EXPECT_FALSE(p.ecran->bandeau->texte().endsWith(QLatin1Char('.')));
    EXPECT_EQ(p.ecran->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(p.ecran->tableau->rowCount(), 7);

    // A cancelled dialog does nothing.
    p.actualiser();
    ASSERT_TRUE(p.ecran->bandeau->texte().isEmpty()) << p.ecran->bandeau->texte().toStdString();
    reponse = {};
    exporter();
    EXPECT_TRUE(p.ecran->bandeau->texte().isEmpty());
}

TEST(GrandLivre, sans_miroir_et_sans_parler_du_reseau) {
    {
        Poste p;
        ASSERT_NE(p.ouvrir(QString(), true), nullptr);
        EXPECT_EQ(p.sous_titre(), QStringLiteral("Le miroir n'est pas ouvert : synchronisez une première fois."));
        EXPECT_TRUE(p.ecran->servi.has_value());
        p.rechercher(QStringLiteral("411"));
        EXPECT_EQ(p.ecran->tableau->rowCount(), 0);
        EXPECT_EQ(p.sous_titre(), QStringLiteral("Aucune écriture sur cette période."));
    }
    // Read from the mirror only, the ledger never tells the workspace the link is up.
    Poste p;
    p.espace();
    ASSERT_NE(p.ecran, nullptr);
    int reseau = 0;
    QObject::connect(p.ecran, &ecran::EcranMetier::reseau, [&reseau] { ++reseau; });
    ASSERT_NE(p.ouvrir(QStringLiteral("2024-2025")), nullptr);
    p.rechercher(QStringLiteral("4"));
    p.periode(1);
    // A refill brings the period back to the first choice and keeps the search.
    p.actualiser();
    EXPECT_EQ(reseau, 0);
    EXPECT_EQ(p.ecran->choix_annee->currentText(), QStringLiteral("2024-2025"));
    EXPECT_EQ(p.ecran->recherche->text(), QStringLiteral("4"));
    EXPECT_EQ(p.numeros(), (QStringList{"411", "4111", "4411"}));
}
