// CTest label: tableau
// Dressing a table, writing cells into it and aligning its header.
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"

#include "soutien/impression.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

using tableau::Cellule;

namespace {

// Dresses real QTableWidget objects and reads back through Qt's own getters what the tableau
// functions left in them. Each test builds its own table and calls habiller first, because that
// call creates the columns which poser_cellule and aligner_entete then work on. Cells are checked
// through their data roles, where an invalid variant means that nothing was stored. The helper
// turns the integer from textAlignment into flags, so that it compares directly with combinations
// such as AlignRight | AlignVCenter.
Qt::Alignment alignement(const QTableWidgetItem* item) { return Qt::Alignment(item->textAlignment()); }

}  // namespace

TEST(Ecriture, HabillerDonneLEnteteLesModesEtLaMecanique) {
    QTableWidget t;
    // With no third argument the stretched column is the first, hence the 0 expected of the
    // header, the property and the Ajusteur below.
    tableau::habiller(&t, {"Nom", "Matricule", "Sexe", "Élève"});
    // Fatal on purpose: horizontalHeaderItem returns null for a missing column, and the next lines
    // dereference it.
    ASSERT_EQ(t.columnCount(), 4);
    EXPECT_EQ(t.horizontalHeaderItem(0)->text(), "NOM");
    EXPECT_EQ(t.horizontalHeaderItem(1)->text(), "MATRICULE");
    // The accented letters must be capitalised too, which an ASCII-only conversion would miss.
    EXPECT_EQ(t.horizontalHeaderItem(3)->text(), "ÉLÈVE");
    QHeaderView* h = t.horizontalHeader();
    EXPECT_EQ(h->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(h->sectionResizeMode(1), QHeaderView::ResizeToContents);
    EXPECT_EQ(h->sectionResizeMode(2), QHeaderView::ResizeToContents);
    // A stretched last section would take the leftover width that belongs to column 0.
    EXPECT_FALSE(h->stretchLastSection());
    EXPECT_FALSE(h->highlightSections());
    // isHidden rather than isVisible: the table is never shown, so isVisible would be false for a
    // header nobody had hidden.
    EXPECT_TRUE(t.verticalHeader()->isHidden());
    EXPECT_EQ(t.verticalHeader()->defaultSectionSize(), theme::Theme::actuel().ligne);
    EXPECT_EQ(t.iconSize(), QSize(26, 26));
    EXPECT_TRUE(t.alternatingRowColors());
    EXPECT_FALSE(t.showGrid());
    EXPECT_FALSE(t.wordWrap());
    EXPECT_EQ(t.horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_EQ(t.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(t.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(t.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_NE(qobject_cast<tableau::PeintreDeCellules*>(t.itemDelegate()), nullptr);
    EXPECT_EQ(t.property("etire").toInt(), 0);
    // findChildren walks the QObject tree, so the Ajusteur must descend from the table, which also
    // ties its lifetime to it.
    const auto ajusteurs = t.findChildren<tableau::Ajusteur*>();
    ASSERT_EQ(ajusteurs.size(), 1);
    EXPECT_EQ(ajusteurs[0]->etire(), 0);
}

TEST(Ecriture, LaPoliceDeLEntete) {
    // Table size, then expected header size. The two cases lose 1.5 and 2.5 points, so subtracting
    // a constant would fail one of them.
    for (const auto& [taille, attendue] : {std::pair{9.0, 7.5}, std::pair{13.0, 10.5}}) {
        QTableWidget t;
        QFont f = t.font();
        f.setPointSizeF(taille);
        // Set before dressing, since the header's size is worked out from the table's font.
        t.setFont(f);
        tableau::habiller(&t, {"Nom"});
        const QFont entete = t.horizontalHeader()->font();
        EXPECT_DOUBLE_EQ(entete.pointSizeF(), attendue) << taille;
        EXPECT_EQ(entete.weight(), QFont::DemiBold);
        // The type gives the next value its meaning: 109 is a percentage here, 9% wider than
        // normal, and would be a length under AbsoluteSpacing.
        EXPECT_EQ(entete.letterSpacingType(), QFont::PercentageSpacing);
        EXPECT_DOUBLE_EQ(entete.letterSpacing(), 109.0);
    }
}

TEST(Ecriture, UnSecondHabillageRemplaceLePremier) {
    QTableWidget t;
    tableau::habiller(&t, {"Nom", "Classe"});
    // Goes from two columns to three and moves the stretch from column 0 to column 1, so anything
    // kept from the first call shows up below.
    tableau::habiller(&t, {"Date", "Élève", "Montant"}, 1);
    EXPECT_EQ(t.columnCount(), 3);
    EXPECT_EQ(t.horizontalHeaderItem(1)->text(), "ÉLÈVE");
    EXPECT_EQ(t.property("etire").toInt(), 1);
    EXPECT_EQ(t.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    // Column 0 was stretched by the first dressing and must have gone back to fitting its
    // contents.
    EXPECT_EQ(t.horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    const auto ajusteurs = t.findChildren<tableau::Ajusteur*>();
    // An Ajusteur left over from the first dressing would make this two.
    ASSERT_EQ(ajusteurs.size(), 1);
    EXPECT_EQ(ajusteurs[0]->etire(), 1);
    EXPECT_NE(qobject_cast<tableau::PeintreDeCellules*>(t.itemDelegate()), nullptr);
}

TEST(Ecriture, PoserCelluleDonneSesRolesEtSesPolices) {
    QTableWidget t;
    tableau::habiller(&t, {"A", "B", "C", "D", "E", "F"});
    // The row has to exist beforehand: poser_cellule does not add rows, as the end of this test
    // checks.
    t.setRowCount(1);

    tableau::poser_cellule(&t, 0, 0, QStringLiteral("Dakar"));
    const QTableWidgetItem* simple = t.item(0, 0);
    EXPECT_EQ(simple->text(), "Dakar");
    for (int role : {tableau::ROLE_TON, tableau::ROLE_FIXE, tableau::ROLE_IMAGE, tableau::ROLE_INITIALES,
                     tableau::ROLE_LARGEUR, int(Qt::FontRole), int(Qt::TextAlignmentRole)}) {
        // Invalid is stricter than false or empty: a plain text stores none of these roles, so the
        // view's own font and alignment apply.
        EXPECT_FALSE(simple->data(role).isValid()) << role;
    }

    tableau::poser_cellule(&t, 0, 1, Cellule{.texte = "12", .nombre = true, .fort = true});
    const QTableWidgetItem* fort = t.item(0, 1);
    EXPECT_EQ(alignement(fort), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(fort->font().weight(), QFont::DemiBold);
    // Only the weight departs from the table's font; the families stay the same.
    EXPECT_EQ(fort->font().families(), t.font().families());
    EXPECT_TRUE(fort->data(tableau::ROLE_FIXE).toBool());

    tableau::poser_cellule(&t, 0, 2, Cellule{.texte = "R-001", .code = true});
    const QTableWidgetItem* code = t.item(0, 2);
    // A code is aligned left explicitly, unlike the plain text above, which has no alignment role.
    EXPECT_EQ(alignement(code), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(code->font().families(), theme::familles(theme::Theme::actuel().police_chiffre));
    EXPECT_EQ(code->font().styleHint(), QFont::Monospace);
    // The code font changes family but keeps the table's size, so codes sit level with their
    // neighbours.
    EXPECT_EQ(code->font().pointSizeF(), t.font().pointSizeF());
    EXPECT_TRUE(code->data(tableau::ROLE_FIXE).toBool());

    tableau::poser_cellule(&t, 0, 3, Cellule{.texte = "16/09/2026", .fixe = true});
    const QTableWidgetItem* fixe = t.item(0, 3);
    EXPECT_TRUE(fixe->data(tableau::ROLE_FIXE).toBool());
    // fixe on its own sets its role and nothing else, neither font nor alignment.
    EXPECT_FALSE(fixe->data(Qt::FontRole).isValid());
    EXPECT_FALSE(fixe->data(Qt::TextAlignmentRole).isValid());

    // A tone and a number combine: the badge keeps its tone and still aligns right.
    tableau::poser_cellule(&t, 0, 4, Cellule{.texte = "Payé", .ton = "ok", .nombre = true});
    const QTableWidgetItem* badge = t.item(0, 4);
    EXPECT_EQ(badge->data(tableau::ROLE_TON).toString(), "ok");
    EXPECT_EQ(alignement(badge), Qt::AlignRight | Qt::AlignVCenter);

    tableau::poser_cellule(&t, 0, 5, Cellule{.image = "/m/a.jpg", .initiales = "AD", .largeur = 120});
    const QTableWidgetItem* image = t.item(0, 5);
    EXPECT_EQ(image->data(tableau::ROLE_IMAGE).toString(), "/m/a.jpg");
    EXPECT_EQ(image->data(tableau::ROLE_INITIALES).toString(), "AD");
    EXPECT_EQ(image->data(tableau::ROLE_LARGEUR).toInt(), 120);
    // Giving a width does not make the cell fixe; the two roles are independent.
    EXPECT_FALSE(image->data(tableau::ROLE_FIXE).isValid());

    // A plain text over a badge leaves nothing of it.
    tableau::poser_cellule(&t, 0, 4, QStringLiteral("Payé"));
    // Fetched again rather than read through badge, which would dangle if the write had put a new
    // item in place. The text is the same as before, so only the roles can tell the two writes
    // apart.
    EXPECT_FALSE(t.item(0, 4)->data(tableau::ROLE_TON).isValid());
    EXPECT_FALSE(t.item(0, 4)->data(Qt::TextAlignmentRole).isValid());

    // Outside the table: nothing written, nothing broken.
    tableau::poser_cellule(&t, 1, 0, QStringLiteral("x"));
    // Six columns are numbered 0 to 5, so 6 is the first one outside.
    tableau::poser_cellule(&t, 0, 6, QStringLiteral("x"));
    tableau::poser_cellule(&t, -1, 0, QStringLiteral("x"));
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.columnCount(), 6);
}

TEST(Ecriture, AlignerLEnteteSurLaPremiereLigne) {
    QTableWidget t;
    tableau::habiller(&t, {"Nom", "État", "Montant", "Code"});
    // Five cells for four columns: the last one has no header to align and must neither fail nor
    // add a column.
    tableau::aligner_entete(&t, {Cellule{"Awa"}, Cellule{.texte = "Payé", .ton = "ok"},
                                 Cellule{.texte = "12", .nombre = true}, Cellule{.texte = "X1", .code = true},
                                 Cellule{.texte = "9", .nombre = true}});
    // Even a plain cell gives its header an explicit left alignment, because Qt centres horizontal
    // headers by default.
    EXPECT_EQ(alignement(t.horizontalHeaderItem(0)), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(alignement(t.horizontalHeaderItem(1)), Qt::AlignLeft | Qt::AlignVCenter);
    // The header follows its figures to the right; the tone and the code on either side leave
    // theirs on the left.
    EXPECT_EQ(alignement(t.horizontalHeaderItem(2)), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(alignement(t.horizontalHeaderItem(3)), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(t.columnCount(), 4);
}
