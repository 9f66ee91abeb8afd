// CTest label: export
// The xlsx writer: cells, worksheet and package, and a workbook export read back.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "ui/kit/export.h"

#include "lecteur.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <cmath>

using tableur::Valeur;

namespace {

TEST(ExportXlsx, LettresEtCellules) {
    // Columns count from 0 and the letters have no zero digit: 26 numbers take one letter (0 to
    // 25) and the next 676 take two (26 to 701), so 702 is the first with three.
    const QList<std::pair<int, const char*>> lettres = {{0, "A"},   {25, "Z"},   {26, "AA"},  {51, "AZ"},
                                                        {53, "BB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [rang, texte] : lettres) EXPECT_EQ(tableur::lettres(rang), QLatin1String(texte));

    using tableur::cellule_xml;
    const QString r = QStringLiteral("B3");
    EXPECT_EQ(cellule_xml(r, std::monostate{}, 0), QString());
    // An empty value under style 0 writes no cell at all; under another style the cell is written
    // without content, which keeps its format.
    EXPECT_EQ(cellule_xml(r, QString(), 3), QStringLiteral("<c r=\"B3\" s=\"3\"/>"));
    EXPECT_EQ(cellule_xml(r, true, 3), QStringLiteral("<c r=\"B3\" s=\"3\" t=\"b\"><v>1</v></c>"));
    // A number under the general format takes the amounts' format (whole, or with its fraction).
    EXPECT_EQ(cellule_xml(r, 70000000LL, 0), QStringLiteral("<c r=\"B3\" s=\"36\"><v>70000000</v></c>"));
    EXPECT_EQ(cellule_xml(r, 70000000LL, 1), QStringLiteral("<c r=\"B3\" s=\"1\"><v>70000000</v></c>"));
    // Style 3 is the text format: the number goes out as a string, its digits unchanged.
    EXPECT_EQ(cellule_xml(r, 70000000LL, 3),
              QStringLiteral("<c r=\"B3\" s=\"3\" t=\"inlineStr\"><is><t>70000000</t></is></c>"));
    // Whole or fractional is judged on the value, not on how it is written: 12.0 takes style 36
    // while -0.1 takes 45.
    EXPECT_EQ(cellule_xml(r, 12.0, 0), QStringLiteral("<c r=\"B3\" s=\"36\"><v>12.0</v></c>"));
    EXPECT_EQ(cellule_xml(r, -0.1, 0), QStringLiteral("<c r=\"B3\" s=\"45\"><v>-0.1</v></c>"));
    EXPECT_EQ(cellule_xml(r, *Decimal::lire(u"12.50"), 0), QStringLiteral("<c r=\"B3\" s=\"45\"><v>12.50</v></c>"));
    // A date-time is its serial number, its time as the fraction of the day, under the date-time
    // format; in a text cell, the text a person reads, its time kept.
    EXPECT_EQ(cellule_xml(r, QDateTime(QDate(2014, 3, 12), QTime(8, 30)), 0),
              QStringLiteral("<c r=\"B3\" s=\"18\"><v>41710.354166666664</v></c>"));
    // The whole part counts days, 41710 here. In the date-time above, 08:30 adds 8.5 / 24 =
    // 0.354166…, and the style is 18 instead of 9.
    EXPECT_EQ(cellule_xml(r, QDate(2014, 3, 12), 0), QStringLiteral("<c r=\"B3\" s=\"9\"><v>41710</v></c>"));
    EXPECT_EQ(cellule_xml(r, QDateTime(QDate(2014, 3, 12), QTime(8, 30)), 3),
              QStringLiteral("<c r=\"B3\" s=\"3\" t=\"inlineStr\"><is><t>12/03/2014 08:30</t></is></c>"));
    // Before 1 March 1900 the serials miscount: the day goes out as text.
    EXPECT_EQ(cellule_xml(r, QDate(1900, 2, 28), 0),
              QStringLiteral("<c r=\"B3\" t=\"inlineStr\"><is><t>28/02/1900</t></is></c>"));
    // A number that is not finite has no number form: an empty cell.
    EXPECT_EQ(cellule_xml(r, std::nan(""), 0), QString());
    EXPECT_EQ(cellule_xml(r, -HUGE_VAL, 3), QStringLiteral("<c r=\"B3\" s=\"3\"/>"));
    EXPECT_EQ(cellule_xml(r, QStringLiteral(" a&<\"b"), 0),
              QStringLiteral("<c r=\"B3\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a&amp;&lt;\"b</t></is></c>"));
    // A tab inside the text does not call for xml:space, unlike the leading space above or the
    // line break below.
    EXPECT_EQ(cellule_xml(r, QStringLiteral("a\tb"), 0),
              QStringLiteral("<c r=\"B3\" t=\"inlineStr\"><is><t>a\tb</t></is></c>"));
    EXPECT_TRUE(cellule_xml(r, QStringLiteral("a\nb"), 0).contains(QStringLiteral("xml:space=\"preserve\"")));
    // A character XML cannot hold is left out, a carriage return kept as a reference: the sheet
    // stays well-formed and the text reads back whole.
    EXPECT_EQ(cellule_xml(r, QStringLiteral("a\u0001b\rc\uFFFF"), 0),
              QStringLiteral("<c r=\"B3\" t=\"inlineStr\"><is><t>ab&#13;c</t></is></c>"));
    // In an attribute the quote would end the value, and a parser turns a raw line break into a
    // space, hence the references for both.
    EXPECT_EQ(tableur::attr(QStringLiteral("\"a&b\"\n")), QStringLiteral("&quot;a&amp;b&quot;&#10;"));
}

TEST(ExportXlsx, Feuille) {
    tableur::FeuilleEcrite f;
    f.nom = QStringLiteral("F");
    f.lignes = {{QStringLiteral("Nom"), std::monostate{}, QStringLiteral("Code")},
                {QString(QStringLiteral("x")).repeated(20), QString(), QString()},
                {QString(QStringLiteral("y")).repeated(80)}};
    // Three cases: no value for the first column, a given width for the second, no entry at all
    // for the third. The given one is kept; the others are worked out from the texts, the 80
    // characters giving 60.0 and the longest text of the third, "Code", giving 10.0.
    f.largeurs = {std::nullopt, 26.0};
    f.colonnes_texte = {2};
    f.styles = {{0, QStringLiteral("erreur")}, {1, QStringLiteral("inconnu")}, {2, QStringLiteral("ok")}};
    f.listes = {{1, QStringLiteral("Listes!$A$1:$A$3"), QString(QLatin1Char('m')).repeated(300)}};
    // The first tooltip is aimed at column 1, which already has a list. It is dropped, since a
    // column carries one validation here, and the count stays at 2.
    f.bulles = {{1, QStringLiteral("ignorée"), QStringLiteral("x")},
                {2, QString(QLatin1Char('t')).repeated(40), QStringLiteral("a\"b")}};
    const QString xml = tableur::feuille_xml(f, true);
    // The whole start of the sheet is compared because the order of the elements matters: the
    // format fixes views, default row height, columns and then data. The pane keeps row 1, the
    // header, in place while the rest scrolls.
    EXPECT_TRUE(xml.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships\"><sheetViews><sheetView workbookViewId=\"0\" tabSelected=\"1\">"
                       "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/><selection "
                       "pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>"
                       "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
                       "<cols><col min=\"1\" max=\"1\" width=\"60.0\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
                       "width=\"26.0\" customWidth=\"1\"/>"
                       "<col min=\"3\" max=\"3\" width=\"10.0\" customWidth=\"1\" style=\"3\"/></cols>")))
        << xml.toStdString();
    // Row 0 is the header whatever `styles` says; an unknown style falls to the text column rule.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Nom</t></is></c><c r=\"B1\" s=\"1\"/>")));
    // Three outcomes in one row: A2 has no style because "inconnu" is not known, B2 is missing
    // because it is empty under style 0, and C2 is written though empty because its column is
    // text.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>xxxxxxxxxxxxxxxxxxxx</t></is></c><c r=\"C2\" "
                       "s=\"3\"/></row>")));
    // The rules start at row 2, below the header, and run for 20000 rows, well past the data, so
    // that rows filled in later are covered. The 300-character message is cut to 255 and the
    // 40-character title to 32.
    EXPECT_TRUE(xml.contains(
        QStringLiteral(
            "<dataValidations count=\"2\"><dataValidation type=\"list\" allowBlank=\"1\" showErrorMessage=\"1\" "
            "errorStyle=\"warning\" errorTitle=\"Valeur inconnue\" error=\"") +
        QString(QLatin1Char('m')).repeated(255) +
        QStringLiteral("\" sqref=\"B2:B20001\"><formula1>Listes!$A$1:$A$3</formula1></dataValidation>"
                       "<dataValidation allowBlank=\"1\" showInputMessage=\"1\" promptTitle=\"") +
        QString(QLatin1Char('t')).repeated(32) +
        QStringLiteral("\" prompt=\"a&quot;b\" sqref=\"C2:C20001\"/></dataValidations></worksheet>")));

    // No rows: no columns, no pane, an empty sheetData.
    tableur::FeuilleEcrite vide;
    vide.nom = QStringLiteral("V");
    const QString x = tableur::feuille_xml(vide, false);
    EXPECT_TRUE(x.contains(QStringLiteral("<sheetView workbookViewId=\"0\"></sheetView>")));
    EXPECT_TRUE(
        x.endsWith(QStringLiteral("<sheetFormatPr defaultRowHeight=\"15\"/><sheetData></sheetData></worksheet>")));
}

TEST(ExportXlsx, Paquet) {
    QList<tableur::FeuilleEcrite> feuilles(3);
    // 30 letters plus "&é" make 32 characters, one more than the 31 a sheet name may have, so "é"
    // goes. The cut has to come before escaping: applied to "&amp;" it would break the entity.
    feuilles[0].nom = QString(QLatin1Char('n')).repeated(30) + QStringLiteral("&é");
    feuilles[0].lignes = {{QStringLiteral("œuvre")}};
    feuilles[1].nom = QStringLiteral("Deux");
    feuilles[2].nom = QStringLiteral("Trois");
    feuilles[2].cachee = true;
    const QByteArray octets = tableur::ecrire_xlsx(feuilles);
    EXPECT_EQ(lecteur::entrees(octets),
              (QStringList{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                           QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                           QStringLiteral("xl/styles.xml"), QStringLiteral("xl/worksheets/sheet1.xml"),
                           QStringLiteral("xl/worksheets/sheet2.xml"), QStringLiteral("xl/worksheets/sheet3.xml")}));
    const QString classeur = QString::fromUtf8(lecteur::entree(octets, "xl/workbook.xml"));
    EXPECT_TRUE(classeur.contains(QStringLiteral("<sheet name=\"") + QString(QLatin1Char('n')).repeated(30) +
                                  QStringLiteral("&amp;\" sheetId=\"1\" r:id=\"rId1\"/>")));
    EXPECT_TRUE(classeur.contains(
        QStringLiteral("<sheet name=\"Trois\" sheetId=\"3\" r:id=\"rId3\" state=\"hidden\"/></sheets></workbook>")));
    // The sheets take rId1 to rId3, the numbers xl/workbook.xml refers to, so the styles link
    // comes after them: its number is the count of sheets plus one.
    const QString liens = QString::fromUtf8(lecteur::entree(octets, "xl/_rels/workbook.xml.rels"));
    EXPECT_TRUE(liens.contains(QStringLiteral(
        "Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>")));
    EXPECT_EQ(QString::fromUtf8(lecteur::entree(octets, "xl/styles.xml")), tableur::styles_xml());
    EXPECT_EQ(QString::fromUtf8(lecteur::entree(octets, "xl/worksheets/sheet1.xml")),
              tableur::feuille_xml(feuilles[0], true));
    EXPECT_EQ(QString::fromUtf8(lecteur::entree(octets, "xl/worksheets/sheet3.xml")),
              tableur::feuille_xml(feuilles[2], false));
    EXPECT_EQ(QString::fromUtf8(lecteur::entree(octets, "[Content_Types].xml")).count(QStringLiteral("worksheet+xml")),
              3);
    EXPECT_EQ(lecteur::entrees(tableur::ecrire_xlsx({feuilles[1]})).size(), 6);
}

TEST(ExportXlsx, TableauRelu) {
    soutien::DossierTemporaire d;
    const QString chemin = d.fichier(QStringLiteral("t.xlsx"));
    // Cells arrive as displayed text; the set names the columns, counted from 0, whose texts are
    // to be read as numbers. The title is longer than a sheet name may be, and its slash could not
    // stand in one.
    export_::tableur_du_tableau(chemin, QStringLiteral("xlsx"), {QStringLiteral("Nom"), QStringLiteral("Montant")},
                                {{QStringLiteral("=HYPERLINK(1)"), QStringLiteral("125\u202F000")},
                                 {QStringLiteral("Zoé"), QStringLiteral("12,5")},
                                 {QStringLiteral("x"), QStringLiteral("-")}},
                                QSet<int>{1}, QString(QLatin1Char('T')).repeated(40) + QStringLiteral("/x"));
    EXPECT_EQ(soutien::mode(chemin), soutien::mode_sous_le_umask());
    const QByteArray octets = d.lire(QStringLiteral("t.xlsx"));
    const auto cellules = lecteur::cellules(lecteur::entree(octets, "xl/worksheets/sheet1.xml"));
    // Two headings plus three rows of two make 8. The loop below indexes by position, so a
    // different count must stop the test.
    ASSERT_EQ(cellules.size(), 8);
    struct Attendu {
        const char* reference;
        const char* type;
        QString texte;
    };
    // In the number column the narrow space between thousands goes and the decimal comma becomes a
    // point. A text that is no number, "-", stays as text instead of being lost. "n" is the type
    // of a cell written without a t attribute.
    const QList<Attendu> attendus = {
        {"A1", "inlineStr", QStringLiteral("Nom")},
        {"B1", "inlineStr", QStringLiteral("Montant")},
        // A workbook's text cell never becomes a formula: written as it is.
        {"A2", "inlineStr", QStringLiteral("=HYPERLINK(1)")},
        {"B2", "n", QStringLiteral("125000")},
        {"A3", "inlineStr", QStringLiteral("Zoé")},
        {"B3", "n", QStringLiteral("12.5")},
        {"A4", "inlineStr", QStringLiteral("x")},
        {"B4", "inlineStr", QStringLiteral("-")},
    };
    for (int i = 0; i < attendus.size(); ++i) {
        EXPECT_EQ(cellules[i].reference, QLatin1String(attendus[i].reference));
        EXPECT_EQ(cellules[i].type, QLatin1String(attendus[i].type)) << attendus[i].reference;
        EXPECT_EQ(cellules[i].texte, attendus[i].texte) << attendus[i].reference;
    }
    const QString classeur = QString::fromUtf8(lecteur::entree(octets, "xl/workbook.xml"));
    EXPECT_TRUE(classeur.contains(QStringLiteral("<sheet name=\"") + QString(QLatin1Char('T')).repeated(31) +
                                  QLatin1Char('"')));

    // The path is the same, so the second export must replace the first. With no title and no rows
    // the workbook still has a sheet, named "Feuille".
    export_::tableur_du_tableau(chemin, QStringLiteral("xlsx"), {QStringLiteral("A")}, {});
    EXPECT_TRUE(QString::fromUtf8(lecteur::entree(d.lire(QStringLiteral("t.xlsx")), "xl/workbook.xml"))
                    .contains(QStringLiteral("<sheet name=\"Feuille\"")));
}

}  // namespace
