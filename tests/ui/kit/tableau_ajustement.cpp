// CTest label: tableau
// Column fitting: the sharing arithmetic, the measure of a column, the fitting of a shown table,
// and the hand resize that stops it.
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include "soutien/impression.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QWindow>

using tableau::Cellule;

namespace {

std::vector<int> partage(std::vector<int> largeurs, int disponible, int etire, std::vector<bool> incompressibles,
                         std::vector<bool> cachees = {}) {
    if (cachees.empty()) cachees.assign(largeurs.size(), false);
    int total = 0;
    for (int l : largeurs) total += l;
    tableau::repartir(largeurs, disponible - total, etire, incompressibles, cachees);
    return largeurs;
}

std::vector<int> retreci(std::vector<int> largeurs, const std::vector<int>& planchers,
                         const std::vector<bool>& incompressibles, int disponible) {
    tableau::retrecir(largeurs, planchers, incompressibles, disponible);
    return largeurs;
}

void tourner() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(Ajustement, LaPlaceQuiResteVaAuxColonnesDeTexte) {
    // Text (stretched), text, number: weights 600, 100, 0; shares 497 and 82; the lost pixel to the stretched one.
    EXPECT_EQ(partage({200, 100, 120}, 1000, 0, {false, false, true}), (std::vector<int>{698, 182, 120}));
    // A number column given as the stretched one takes part with triple weight; the other number keeps its width.
    EXPECT_EQ(partage({100, 100, 100}, 500, 0, {true, false, true}), (std::vector<int>{250, 150, 100}));
    // No text column: everything to the stretched one. A hidden column takes nothing.
    EXPECT_EQ(partage({80, 90}, 400, 1, {true, true}), (std::vector<int>{80, 320}));
    EXPECT_EQ(partage({100, 0, 100}, 600, 2, {false, true, false}, {false, true, false}),
              (std::vector<int>{200, 0, 400}));
}

TEST(Ajustement, LaPlaceQuiManqueEstPriseAuxTextesPuisAuxColonnesFixes) {
    // Two text columns yield in one round; the pixel the ceilings leave is not handed back.
    EXPECT_EQ(retreci({320, 320, 150}, {112, 56, 56}, {false, false, true}, 500), (std::vector<int>{192, 157, 150}));
    // The text column reaches its floor; the fixed columns then yield too.
    EXPECT_EQ(retreci({150, 200, 150}, {112, 56, 56}, {false, true, true}, 300), (std::vector<int>{112, 101, 86}));
    // Nothing can yield: the widths stay and the table scrolls.
    EXPECT_EQ(retreci({56, 56, 56, 56, 56}, {112, 56, 56, 56, 56}, {false, false, false, false, false}, 200),
              (std::vector<int>(5, 56)));
    // A floor raised by a widget holds; each column gives the ceiling of its share.
    EXPECT_EQ(retreci({200, 200}, {112, 180}, {false, false}, 300), (std::vector<int>{118, 181}));
    EXPECT_EQ(retreci({400, 200}, {112, 180}, {false, false}, 250), (std::vector<int>{112, 180}));
}

TEST(Ajustement, ColonneEtireeEtLargeurUtile) {
    EXPECT_EQ(tableau::colonne_etiree(1, {false, false, false}), 1);
    EXPECT_EQ(tableau::colonne_etiree(5, {false, false, false}), 0);
    EXPECT_EQ(tableau::colonne_etiree(-1, {true, false, false}), 1);
    EXPECT_EQ(tableau::colonne_etiree(0, {true, false, false}), 1);
    EXPECT_EQ(tableau::colonne_etiree(2, {true, true, true}), 0);
    // 30 rows of 34 px under a 30 px header in a 600 px table, the bar not shown yet: its width is kept for it.
    EXPECT_EQ(tableau::largeur_utile(800, 30 * 34, 600 - 30, false, 15), 785);
    EXPECT_EQ(tableau::largeur_utile(800, 30 * 34, 600 - 30, true, 15), 800);
    EXPECT_EQ(tableau::largeur_utile(800, 10 * 34, 600 - 30, false, 15), 800);
    EXPECT_EQ(tableau::largeur_utile(10, 30 * 34, 570, false, 15), 0);
}

TEST(Ajustement, MesureDUneColonne) {
    QTableWidget t;
    tableau::habiller(&t, {"Photo", "Vide", "État", "Liste", "Nom", "Long"});
    t.setRowCount(260);
    const QFontMetrics entete(t.horizontalHeader()->font());
    const int photo = entete.horizontalAdvance(QStringLiteral("PHOTO"));
    // A thumbnail column: the header plus 20, at least 44, whatever the rows below hold.
    tableau::poser_cellule(&t, 0, 0, QStringLiteral("  "));
    tableau::poser_cellule(&t, 1, 0, Cellule{.fixe = true, .initiales = "AD"});
    tableau::poser_cellule(&t, 2, 0, QString(400, QLatin1Char('W')));
    EXPECT_EQ(tableau::largeur_du_contenu(&t, 0), (std::pair{std::max(44, photo + 20), true}));
    // Empty cells only: the header plus 32, compressible.
    tableau::poser_cellule(&t, 0, 1, QString());
    EXPECT_EQ(tableau::largeur_du_contenu(&t, 1),
              (std::pair{entete.horizontalAdvance(QStringLiteral("VIDE")) + 32, false}));
    // A badge: its whole width with the dot, fixed.
    tableau::poser_cellule(&t, 0, 2, Cellule{.texte = "Partiellement payée", .ton = "alerte"});
    QFont pastille(t.font());
    pastille.setPointSizeF(9.5);
    pastille.setWeight(QFont::DemiBold);
    const int badge = QFontMetrics(pastille).horizontalAdvance(QStringLiteral("Partiellement payée")) + 33;
    EXPECT_EQ(tableau::largeur_du_contenu(&t, 2),
              (std::pair{std::max(badge, entete.horizontalAdvance("ÉTAT")) + 32, true}));
    // A declared widget width: the column is at least that wide, and fixed.
    tableau::poser_cellule(&t, 3, 3, Cellule{.largeur = 180});
    EXPECT_EQ(tableau::largeur_du_contenu(&t, 3), (std::pair{180, true}));
    // Text in the cell's own font; only the first 200 rows count.
    tableau::poser_cellule(&t, 0, 4, Cellule{.texte = "Awa Diop", .fort = true});
    tableau::poser_cellule(&t, 250, 4, QString(300, QLatin1Char('W')));
    QFont fort(t.font());
    fort.setWeight(QFont::DemiBold);
    EXPECT_EQ(tableau::largeur_du_contenu(&t, 4),
              (std::pair{std::max(QFontMetrics(fort).horizontalAdvance(QStringLiteral("Awa Diop")),
                                  entete.horizontalAdvance(QStringLiteral("NOM"))) +
                             32,
                         false}));
    // A long text is measured whole here; the fitting caps it at 320 before sharing.
    QString long_;
    while (QFontMetrics(t.font()).horizontalAdvance(long_) < 400) long_ += QLatin1Char('m');
    tableau::poser_cellule(&t, 0, 5, long_);
    EXPECT_EQ(tableau::largeur_du_contenu(&t, 5).first, QFontMetrics(t.font()).horizontalAdvance(long_) + 32);
}

namespace {

// A shown table with a name (text), a class (text), an amount (number), a state (badge).
struct TableMontree {
    QTableWidget t;
    explicit TableMontree(int largeur = 900, int hauteur = 400) {
        tableau::habiller(&t, {"Élève", "Classe", "Montant", "État"});
        t.resize(largeur, hauteur);
        t.show();
        tourner();
    }
    void remplir(int lignes, const QString& etat = QStringLiteral("Payé")) {
        t.setRowCount(lignes);
        for (int r = 0; r < lignes; ++r) {
            tableau::poser_cellule(&t, r, 0, Cellule{.texte = QStringLiteral("Élève n° %1").arg(r), .fort = true});
            tableau::poser_cellule(&t, r, 1, QStringLiteral("6e B"));
            tableau::poser_cellule(&t, r, 2, tableau::cellule_pour("montant", 125000));
            tableau::poser_cellule(&t, r, 3, tableau::cellule_pour("statut", etat.toStdString()));
        }
    }
    std::vector<int> largeurs() const {
        std::vector<int> l;
        for (int c = 0; c < t.columnCount(); ++c) l.push_back(t.columnWidth(c));
        return l;
    }
};

int borne(int w) { return std::min(std::max(w, tableau::LARGEUR_MIN), tableau::LARGEUR_MAX); }

}  // namespace

TEST(Ajustement, UneTableRempliePrendSesLargeurs) {
    TableMontree m;
    // Empty, the table keeps its starting modes.
    EXPECT_EQ(m.t.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    m.remplir(5);
    tourner();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.t.horizontalHeader()->sectionResizeMode(c), QHeaderView::Interactive) << c;
    const std::vector<int> l = m.largeurs();
    int total = 0;
    for (int w : l) total += w;
    EXPECT_EQ(total, m.t.viewport()->width());
    // The number and the badge keep their measured widths; the two text columns share the rest,
    // the name with triple weight.
    const int mesure0 = borne(tableau::largeur_du_contenu(&m.t, 0).first);
    const int mesure1 = borne(tableau::largeur_du_contenu(&m.t, 1).first);
    EXPECT_EQ(l[2], borne(tableau::largeur_du_contenu(&m.t, 2).first));
    EXPECT_EQ(l[3], borne(tableau::largeur_du_contenu(&m.t, 3).first));
    const double part0 = double(l[0] - mesure0) / (3.0 * mesure0);
    const double part1 = double(l[1] - mesure1) / mesure1;
    EXPECT_NEAR(part0, part1, 2.0 / mesure1);
    EXPECT_TRUE(m.t.property("pastilles_serrees").value<QList<int>>().isEmpty());
    EXPECT_FALSE(m.t.property("ajustement").toBool());
}

TEST(Ajustement, UneTableEtroiteSerreSesPastillesEtDefile) {
    TableMontree m(200);
    m.remplir(3, QStringLiteral("Partiellement payée, en retard de trois mois"));
    tourner();
    // The floors: the name its own width (under twice the least width), the class and the amount
    // their header's whole label, the state its badge drawn tight.
    const QString etat = m.t.item(0, 3)->text();
    const int serree =
        widgets::largeur_pastille(etat, widgets::police_pastille(m.t.font()), false) + 2 * tableau::MARGE_SERREE;
    int planchers = std::min(2 * tableau::LARGEUR_MIN, m.largeurs()[0]) +
                    std::max({tableau::LARGEUR_MIN, tableau::largeur_de_l_entete(&m.t, 3), serree});
    for (int c = 1; c < 3; ++c) planchers += std::max(tableau::LARGEUR_MIN, tableau::largeur_de_l_entete(&m.t, c));
    const int cadre = m.t.width() - m.t.viewport()->width();

    // A little wider than the floors: every column gives what it can, the badge's too, and the
    // table holds in its width.
    m.t.resize(planchers + 12 + cadre, m.t.height());
    tourner();
    EXPECT_EQ(m.t.property("pastilles_serrees").value<QList<int>>(), QList<int>{3});
    std::vector<int> l = m.largeurs();
    EXPECT_LE(l[0] + l[1] + l[2] + l[3], m.t.viewport()->width());
    EXPECT_GE(l[1], std::max(tableau::LARGEUR_MIN, tableau::largeur_de_l_entete(&m.t, 1)));
    EXPECT_GE(l[2], std::max(tableau::LARGEUR_MIN, tableau::largeur_de_l_entete(&m.t, 2)));
    EXPECT_GT(tableau::largeur_de_l_entete(&m.t, 1), tableau::LARGEUR_MIN);

    // Narrower than the floors: the table scrolls sideways anyway, so no column is cut: each
    // keeps what its content needs, within the bound.
    m.t.resize(planchers - 40 + cadre, m.t.height());
    tourner();
    l = m.largeurs();
    EXPECT_GT(l[0] + l[1] + l[2] + l[3], m.t.viewport()->width());
    for (int c = 0; c < 4; ++c) {
        const int mesure = tableau::largeur_du_contenu(&m.t, c).first;
        EXPECT_EQ(l[static_cast<std::size_t>(c)], std::max(borne(mesure), tableau::largeur_de_l_entete(&m.t, c))) << c;
    }
}

TEST(Ajustement, ColonnesCacheesEtTableSansColonne) {
    QTableWidget vide;
    EXPECT_TRUE(tableau::ajuster(&vide).isEmpty());
    EXPECT_FALSE(vide.property("ajustement").isValid());
    EXPECT_FALSE(vide.property("pastilles_serrees").isValid());

    TableMontree m;
    m.remplir(2);
    tourner();
    m.t.setColumnHidden(0, true);
    const int avant = m.t.columnWidth(0);
    const QList<int> l = tableau::ajuster(&m.t, 0);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0], 0);
    EXPECT_EQ(m.t.columnWidth(0), avant);
    // Column 1, the first visible one, is stretched in place of the hidden one: it takes all that is left.
    EXPECT_EQ(l[1] + l[2] + l[3], m.t.viewport()->width());
    EXPECT_EQ(l[2], borne(tableau::largeur_du_contenu(&m.t, 2).first));
}

namespace {

// Sends a mouse event through the window system, as a real mouse would, so that the
// application knows which buttons are down.
void souris(QWidget* cible, QEvent::Type type, const QPoint& point, Qt::MouseButtons boutons) {
    QWindow* fenetre = cible->window()->windowHandle();
    ASSERT_NE(fenetre, nullptr);
    const QPointF local = cible->mapTo(cible->window(), point);
    QMouseEvent evenement(type, local, local, cible->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, boutons, Qt::NoModifier);
    QApplication::sendEvent(fenetre, &evenement);
}

}  // namespace

TEST(Ajustement, UnReglageALaMainArreteLAjustement) {
    TableMontree m;
    m.remplir(5);
    tourner();
    ASSERT_FALSE(m.t.property("regle_a_la_main").toBool());

    // The program sets a width, no button down: the fitting goes on and puts its width back.
    const int ajustee = m.t.columnWidth(1);
    m.t.setColumnWidth(1, ajustee + 40);
    EXPECT_FALSE(m.t.property("regle_a_la_main").toBool());
    m.remplir(6);
    tourner();
    EXPECT_EQ(m.t.columnWidth(1), ajustee);

    // The widths the fitting sets itself never count as the hand's, even with the button down.
    QHeaderView* h = m.t.horizontalHeader();
    const QPoint bord(h->sectionViewportPosition(1) + h->sectionSize(1) - 1, h->height() / 2);
    m.t.setColumnWidth(1, ajustee + 40);
    souris(h->viewport(), QEvent::MouseButtonPress, QPoint(5, h->height() / 2), Qt::LeftButton);
    ASSERT_TRUE(QApplication::mouseButtons().testFlag(Qt::LeftButton));
    tableau::ajuster(&m.t, 0);
    EXPECT_EQ(m.t.columnWidth(1), ajustee);
    EXPECT_FALSE(m.t.property("regle_a_la_main").toBool());
    souris(h->viewport(), QEvent::MouseButtonRelease, QPoint(5, h->height() / 2), Qt::NoButton);

    // The user drags the border of column 1.
    souris(h->viewport(), QEvent::MouseButtonPress, bord, Qt::LeftButton);
    souris(h->viewport(), QEvent::MouseMove, bord + QPoint(60, 0), Qt::LeftButton);
    souris(h->viewport(), QEvent::MouseButtonRelease, bord + QPoint(60, 0), Qt::NoButton);
    EXPECT_TRUE(m.t.property("regle_a_la_main").toBool());
    const std::vector<int> choisies = m.largeurs();
    EXPECT_NE(choisies[1], ajustee);

    // From then on neither a fill, nor a resize, nor a sort fits the table again.
    m.remplir(8);
    m.t.resize(700, 400);
    m.t.sortItems(1);
    tourner();
    EXPECT_EQ(m.largeurs(), choisies);
}
