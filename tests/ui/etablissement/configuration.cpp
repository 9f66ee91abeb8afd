// CTest label: administration
// The set-up screen on its own: its nine doors before the workspace says which screens it has,
// then only those it has, on rows of three with no hole and equal columns; a door's click; the
// steps of a served set-up as the table reads them (state badge and its tone, scope, the
// explanation standing in for an empty detail), the subtitle with and without a year and a next
// step, a view without steps, and rows that open nothing.
// No workspace opens over a bare server: the screen is loaded and read again here as the workspace
// loads it on opening and reads it again on F5; its doors are clicked.
#include "ui/etablissement/configuration.h"

#include "soutien/clavier_souris.h"
#include "soutien/serveur_json.h"
#include "ui/kit/portes.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using portes::Place;
using ui::etablissement::EcranConfiguration;

QString sous_titre(const EcranConfiguration& e) { return e.entete->sous_titre->text(); }

// A step as the server writes it.
Json etape(const char* titre, bool fait, bool bloquant, const char* detail, const char* explication) {
    return Json{{"cle", "x"},   {"titre", titre},   {"explication", explication},
                {"fait", fait}, {"detail", detail}, {"bloquant", bloquant}};
}

Json vue(const char* annee, const char* suivante) {
    return Json{{"ecole_nom", "Les Filaos"},
                {"annee", annee},
                {"etapes", Json::array({etape("Année scolaire ouverte", true, true, "2025-2026", "L'année."),
                                        etape("Emploi du temps", false, false, "", "Les créneaux de la semaine."),
                                        etape("Classes de l'année", false, true, "0 classe", "Chaque classe."),
                                        etape("Budget de l'année", true, false, "1 budget", "Le budget.")})},
                {"total", 9},
                {"faites", 5},
                {"taux", 56},
                {"suivante", suivante}};
}

struct Montre {
    EcranConfiguration& e;
    explicit Montre(EcranConfiguration& ecran) : e(ecran) {
        e.resize(1024, 600);
        e.show();
        QApplication::processEvents();
    }
    ~Montre() { e.hide(); }
};

const QStringList NEUF = {"Cycles", "Niveaux", "Filières", "Matières",         "Coefficients",
                          "Postes", "Rôles",   "Moyennes", "Seuils de passage"};

TEST(ConfigurationPortes, neuf_puis_celles_que_l_espace_ouvre_sans_trou) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranConfiguration e(&client, nullptr);
    Montre m(e);
    QList<Place> attendu;
    for (int i = 0; i < NEUF.size(); ++i) attendu.append({i / 3, i % 3, NEUF[i]});
    EXPECT_EQ(portes::places(e.grille), attendu);
    EXPECT_EQ(e.grille->horizontalSpacing(), 18);
    EXPECT_EQ(e.grille->verticalSpacing(), 18);
    // Above the table, at the very top of the body, on a screen tall enough for both (a short one
    // puts the table's first rows first).
    e.resize(1024, 1400);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(e.corps->itemAt(0)->widget(), e.grille->parentWidget());
    EXPECT_EQ(e.grille->parentWidget(), e.zone_portes);
    e.resize(1024, 600);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    for (const auto* c : std::as_const(e.cartes)) {
        EXPECT_EQ(portes::chiffre(c), std::nullopt) << portes::titre(c).toStdString();
        EXPECT_EQ(portes::bouton(c)->text(), QStringLiteral("Ouvrir"));
        EXPECT_EQ(portes::bouton(c)->property("role").toString(), QStringLiteral("discret"));
    }
    const auto* phrase = e.cartes[0]->findChild<QLabel*>(QStringLiteral("SousTitre"));
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(phrase->text(), QStringLiteral("Premier cycle, second cycle, lycée, professionnel\u2026"));
    EXPECT_TRUE(phrase->wordWrap());

    // The workspace has neither streams nor posts: seven cards on rows of three, three and one;
    // the list still loads (here it finds no server).
    QSet<QString> codes;
    for (const auto& p : EcranConfiguration::ENTREES()) codes.insert(p.code);
    codes.remove(QStringLiteral("r:filieres"));
    codes.remove(QStringLiteral("r:postes"));
    codes.insert(QStringLiteral("accueil"));
    e.poser_codes_ouvrables(codes);
    e.charger();
    EXPECT_EQ(e.bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
    const QStringList sept = {"Cycles", "Niveaux",  "Matières",         "Coefficients",
                              "Rôles",  "Moyennes", "Seuils de passage"};
    attendu.clear();
    for (int i = 0; i < sept.size(); ++i) attendu.append({i / 3, i % 3, sept[i]});
    EXPECT_EQ(portes::places(e.grille), attendu);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.grille->columnStretch(i), 1) << i;
    QApplication::processEvents();
    const int largeur = e.cartes[0]->width();
    EXPECT_GT(largeur, 0);
    for (const auto* c : std::as_const(e.cartes)) EXPECT_NEAR(c->width(), largeur, 1) << portes::titre(c).toStdString();
    EXPECT_NEAR(e.cartes[1]->x() - e.cartes[0]->x(), e.cartes[2]->x() - e.cartes[1]->x(), 1);
    EXPECT_EQ(e.cartes[6]->x(), e.cartes[0]->x());

    // A set that holds none of the nine codes: no card.
    e.poser_codes_ouvrables({QStringLiteral("accueil")});
    e.charger();
    EXPECT_EQ(e.grille->count(), 0);
}

TEST(ConfigurationPortes, ouvrir_sur_coefficients_demande_son_entree) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranConfiguration e(&client, nullptr);
    Montre m(e);
    QSignalSpy ouvertes(&e, &EcranConfiguration::ouvrir_entree);
    ASSERT_TRUE(portes::ouvrir(e.grille, QStringLiteral("Coefficients")));
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes[0][0].toString(), QStringLiteral("r:matieres-niveau"));
    ASSERT_TRUE(portes::ouvrir(e.grille, QStringLiteral("Seuils de passage")));
    EXPECT_EQ(ouvertes.last()[0].toString(), QStringLiteral("r:seuils-passage"));
}

TEST(ConfigurationEtapes, les_cellules_et_le_sous_titre_d_une_vue_servie) {
    soutien::ServeurJson serveur(vue("2025-2026", "Classes de l'année"));
    EcranConfiguration e(&serveur.client, nullptr);
    Montre m(e);
    QSignalSpy reseau(&e, &ecran::EcranMetier::reseau);
    e.charger();
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    ASSERT_FALSE(reseau.isEmpty());
    EXPECT_TRUE(reseau.last()[0].toBool());
    EXPECT_EQ(sous_titre(e), QStringLiteral("Les Filaos · 2025-2026 · 5 étapes sur 9 — 56 % · prochaine : Classes de "
                                            "l'année"));
    QStringList entetes;
    for (int c = 0; c < e.tableau->columnCount(); ++c) entetes << tableau::titre_de_la_colonne(e.tableau, c);
    EXPECT_EQ(entetes.join('|').toLower(), QStringLiteral("étape|état|détail|portée"));
    const struct {
        QString titre, etat, ton, detail, portee;
    } attendu[] = {
        {"Année scolaire ouverte", "Fait", "ok", "2025-2026", "Indispensable"},
        {"Emploi du temps", "À faire", "alerte", "Les créneaux de la semaine.", "Confort"},
        {"Classes de l'année", "À faire", "erreur", "0 classe", "Indispensable"},
        {"Budget de l'année", "Fait", "ok", "1 budget", "Confort"},
    };
    ASSERT_EQ(e.tableau->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const auto& a = attendu[r];
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 0), a.titre);
        EXPECT_EQ(e.tableau->model()->index(r, 0).data(Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 1), a.etat);
        EXPECT_EQ(soutien::cellule_lue(e.tableau, r, 1).ton, a.ton);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 2), a.detail);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 3), a.portee);
    }
    // No card shows a figure, whatever the view.
    for (const auto* c : std::as_const(e.cartes)) EXPECT_EQ(portes::chiffre(c), std::nullopt);

    // No year, no next step: from the name straight to the count, the rate last.
    serveur.servir(vue("", ""));
    e.recharger();
    EXPECT_EQ(sous_titre(e), QStringLiteral("Les Filaos · 5 étapes sur 9 — 56 %"));

    // No step: the table emptied, the screen's own sentence.
    serveur.servir(Json{{"ecole_nom", "Les Filaos"}, {"etapes", Json::array()}, {"total", 0}});
    e.recharger();
    EXPECT_EQ(e.tableau->rowCount(), 0);
    EXPECT_EQ(sous_titre(e), QStringLiteral("Aucune école dans votre périmètre."));
}

TEST(ConfigurationEtapes, une_etape_n_ouvre_rien) {
    soutien::ServeurJson serveur(vue("2025-2026", "Classes de l'année"));
    EcranConfiguration e(&serveur.client, nullptr);
    Montre m(e);
    e.charger();
    ASSERT_EQ(e.tableau->rowCount(), 4);
    QSignalSpy ressources(&e, &ui::etablissement::EcranTableau::ouvrir_ressource);
    QSignalSpy entrees(&e, &EcranConfiguration::ouvrir_entree);
    const QPoint ici = e.tableau->visualRect(e.tableau->model()->index(1, 0)).center();
    QTest::mouseClick(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::keyClick(e.tableau, Qt::Key_Return);
    EXPECT_EQ(ressources.size(), 0);
    EXPECT_EQ(entrees.size(), 0);
    EXPECT_TRUE(e.bandeau->isHidden());
    // Its menu: no "Ouvrir", the common gestures only.
    widgets::MenuContextuel* menu = e.menu_contextuel(ici);
    QStringList gestes;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) gestes << a->text();
    EXPECT_FALSE(gestes.join('|').contains(QStringLiteral("Ouvrir"))) << gestes.join('|').toStdString();
    EXPECT_TRUE(gestes.join('|').contains(QStringLiteral("Actualiser"))) << gestes.join('|').toStdString();
    delete menu;
}

}  // namespace
