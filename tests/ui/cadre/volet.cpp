// CTest label: espace
// The context panel: its rows (section titles and entries), what it emits, and what it never does.
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"

#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <gtest/gtest.h>

namespace {

using espace::Volet;
using menu::Entree;
using menu::Groupe;

// The label is derived from the code, so expected row texts can be written by hand: code a1 shows
// as "Libellé a1". An empty section stands for an entry that asks for no title row.
Entree entree(const QString& code, const QString& section, const QString& description = {}) {
    Entree e;
    e.code = code;
    e.libelle = QStringLiteral("Libellé ") + code;
    e.description = description;
    e.section = section;
    return e;
}

// The fixture keeps one panel per test and records in ouverts the codes it emits through ouvre, in
// order. A test can thus check both what was opened and that nothing was.
class VoletTest : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&volet, &Volet::ouvre, &volet, [this](const QString& code) { ouverts.append(code); });
        groupe.libelle = QStringLiteral("Scolarité");
    }
    // Reads the rows as shown, section titles included, so the indexes are those of the list
    // widget and not those of the entries.
    QStringList textes() const {
        QStringList t;
        for (int i = 0; i < volet.liste->count(); ++i) t.append(volet.liste->item(i)->text());
        return t;
    }

    Volet volet;
    Groupe groupe;
    QStringList ouverts;
};

TEST_F(VoletTest, un_volet_neuf_est_vide_et_de_largeur_fixe) {
    EXPECT_EQ(volet.objectName(), QStringLiteral("Volet"));
    // Equal minimum and maximum widths keep a layout from stretching or squeezing the panel. With
    // no horizontal scroll bar, a label too long for that width ends in an ellipsis.
    EXPECT_EQ(volet.minimumWidth(), espace::LARGEUR_VOLET);
    EXPECT_EQ(volet.maximumWidth(), espace::LARGEUR_VOLET);
    EXPECT_EQ(volet.titre->objectName(), QStringLiteral("TitreVolet"));
    EXPECT_EQ(volet.liste->objectName(), QStringLiteral("ListeVolet"));
    EXPECT_EQ(volet.liste->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(volet.liste->textElideMode(), Qt::ElideRight);
    EXPECT_TRUE(volet.codes().isEmpty());
    EXPECT_EQ(volet.liste->currentRow(), -1);
}

// Titles follow the changes of section in the given order; every row has its code.
TEST_F(VoletTest, les_titres_suivent_les_changements_de_section) {
    struct Cas {
        const char* nom;
        QList<Entree> entrees;
        QStringList textes;
        QStringList codes;
    };
    // A title depends only on the row before it: in A, B, A the section A is titled twice, not
    // merged. Passing to an empty section adds no row, so "y" comes directly after "a1".
    const QList<Cas> cas = {
        {"A, A, B",
         {entree("a1", "Élèves"), entree("a2", "Élèves"), entree("b1", "Paiements")},
         {"ÉLÈVES", "Libellé a1", "Libellé a2", "PAIEMENTS", "Libellé b1"},
         {"", "a1", "a2", "", "b1"}},
        {"A, B, A",
         {entree("a1", "Élèves"), entree("b1", "Paiements"), entree("a2", "Élèves")},
         {"ÉLÈVES", "Libellé a1", "PAIEMENTS", "Libellé b1", "ÉLÈVES", "Libellé a2"},
         {"", "a1", "", "b1", "", "a2"}},
        {"sans section d'abord, puis sans section après A",
         {entree("x", ""), entree("a1", "Élèves"), entree("y", "")},
         {"Libellé x", "ÉLÈVES", "Libellé a1", "Libellé y"},
         {"x", "", "a1", "y"}},
        {"aucune entrée", {}, {}, {}},
    };
    // The same panel is refilled for every case, so a row left over from the previous filling
    // would break the comparisons. The last case must bring it back to no rows at all.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        volet.remplir(groupe, c.entrees);
        EXPECT_EQ(volet.titre->text(), QStringLiteral("SCOLARITÉ"));
        EXPECT_EQ(textes(), c.textes);
        EXPECT_EQ(volet.codes_des_lignes, c.codes);
        // The code list runs parallel to the rows, with an empty string at a title. Row lookups by
        // index rely on the two having the same length.
        EXPECT_EQ(volet.codes_des_lignes.size(), volet.liste->count());
        QStringList attendus;
        for (const QString& code : c.codes)
            if (!code.isEmpty()) attendus.append(code);
        EXPECT_EQ(volet.codes(), attendus);
        for (int i = 0; i < volet.liste->count(); ++i) {
            QListWidgetItem* ligne = volet.liste->item(i);
            // A title carries no item flags, so neither mouse nor keyboard can select it; the
            // "section" mark in its user data tells it from an entry.
            if (c.codes.at(i).isEmpty()) {
                EXPECT_EQ(ligne->flags(), Qt::NoItemFlags);
                EXPECT_EQ(ligne->data(Qt::UserRole).toString(), QStringLiteral("section"));
                EXPECT_TRUE(ligne->toolTip().isEmpty());
            } else {
                EXPECT_TRUE(ligne->flags() & Qt::ItemIsSelectable);
                EXPECT_TRUE(ligne->flags() & Qt::ItemIsEnabled);
            }
        }
        EXPECT_EQ(volet.liste->currentRow(), -1);
    }
    // Four fillings in a row have emitted nothing: filling must not look like a choice by the
    // user.
    EXPECT_TRUE(ouverts.isEmpty());
}

TEST_F(VoletTest, infobulles_et_icones_des_entrees) {
    Entree eleves = entree("eleves", "Élèves", QStringLiteral("Les élèves inscrits"));
    Entree inconnue = entree("zz-inconnue", "Élèves");
    volet.remplir(groupe, {eleves, inconnue});
    // Row 0 is the section title, so the two entries are rows 1 and 2. Without a description the
    // tooltip is the label alone, with no dangling dash.
    EXPECT_EQ(volet.liste->item(1)->toolTip(), QStringLiteral("Libellé eleves — Les élèves inscrits"));
    EXPECT_EQ(volet.liste->item(2)->toolTip(), QStringLiteral("Libellé zz-inconnue"));
    ASSERT_FALSE(eleves.fichier_icone().isEmpty());
    EXPECT_FALSE(volet.liste->item(1)->icon().isNull());
    EXPECT_TRUE(volet.liste->item(2)->icon().isNull());
}

TEST_F(VoletTest, choisir_emet_une_fois_et_rien_pour_un_code_absent) {
    // This makes five rows: title 0, the two a1 at 1 and 2, title 3, and b1 at 4.
    volet.remplir(groupe, {entree("a1", "Élèves"), entree("a1", "Élèves"), entree("b1", "Paiements")});
    volet.choisir(QStringLiteral("a1"));
    EXPECT_EQ(ouverts, QStringList{QStringLiteral("a1")});
    EXPECT_EQ(volet.liste->currentRow(), 1);  // the first row of that code
    // Choosing the entry that is already current emits nothing again, and an unknown code is
    // ignored, so the count stays at 1.
    volet.choisir(QStringLiteral("a1"));
    volet.choisir(QStringLiteral("inconnu"));
    EXPECT_EQ(ouverts.size(), 1);
    // An entry reached opens: a click on its row.
    soutien::montrer(volet);
    soutien::cliquer_la_cellule(volet.liste, volet.liste->model()->index(4, 0));
    EXPECT_EQ(ouverts.last(), QStringLiteral("b1"));
    // The empty code makes the first title current: nothing is opened.
    volet.choisir(QString());
    EXPECT_EQ(volet.liste->currentRow(), 0);
    EXPECT_EQ(ouverts.size(), 2);
    // A new filling forgets the current row without emitting.
    volet.remplir(groupe, {entree("c1", "")});
    EXPECT_EQ(volet.liste->currentRow(), -1);
    EXPECT_EQ(ouverts.size(), 2);
    // The single entry has no section, hence no title row and no empty code to match: the same
    // call that gave row 0 above now leaves no current row.
    volet.choisir(QString());
    EXPECT_EQ(volet.liste->currentRow(), -1);
}

}  // namespace
