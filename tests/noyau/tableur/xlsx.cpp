// CTest label: classeurs
// The xlsx reader: the sheet it chooses, the values of its cells, the 1904 date system, where rows
// and cells land, the caps on rows and shared strings, and the files it refuses.
#include "fabrique_classeurs.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"
#include "regles/tableur/tableur_valeurs.h"
#include "regles/tableur/tableur_xlsx.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

using essai_classeurs::FeuilleXlsx;
using tableur::Valeur;

namespace {

using litteral::u;

// Gives the refusal's sentence, or an empty string when the workbook is read. Another kind of
// exception is not caught and fails the test.
QString refus(const QByteArray& octets) {
    try {
        tableur::_lire_xlsx(octets);
    } catch (const FichierIllisible& e) {
        return e.message();
    }
    return {};
}

// The text sits inside the cell, so a sheet made of this row needs no shared-strings part.
const std::string A1_NOM = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nom</t></is></c></row>";

const QString TROP = QStringLiteral("Le classeur dépasse 20 000 lignes : découpez-le en plusieurs fichiers.");

}  // namespace

// Names that announce help are set aside first, whatever their capitals; visibility decides among
// the rest. In the last case the only visible sheet is « Aide », yet the first hidden sheet is
// read instead.
TEST(LectureXlsx, FeuilleChoisie) {
    struct Cas {
        // Each sheet is given as its name, its state and its rows; an empty state counts as
        // visible.
        std::vector<FeuilleXlsx> feuilles;
        QString attendue;
    };
    const std::vector<Cas> cas{
        {{{"Aide", "", A1_NOM}, {"Élèves", "", A1_NOM}}, u("Élèves")},
        {{{"LISEZ-MOI", "visible", A1_NOM}, {"Consignes", "", A1_NOM}, {"Données", "", A1_NOM}}, u("Données")},
        {{{"Cachée", "hidden", A1_NOM}, {"Élèves", "", A1_NOM}}, u("Élèves")},
        {{{"Cachée", "hidden", A1_NOM}, {"Très cachée", "veryHidden", A1_NOM}, {"Aide", "", A1_NOM}}, u("Cachée")},
    };
    for (const Cas& c : cas) {
        const auto [lignes, nom] = tableur::_lire_xlsx(essai_classeurs::xlsx(c.feuilles));
        EXPECT_EQ(nom, c.attendue);
        // Every sheet holds the same row, so only the name tells which one was chosen.
        EXPECT_EQ(lignes, (QList<QList<Valeur>>{{u("Nom")}}));
    }
}

TEST(LectureXlsx, ValeursDesCellules) {
    // The shared strings given below are « zéro » and «  un  ». Index 1 takes the second with its
    // spaces kept; 7 and -1 point outside the list and give an empty text. Of the booleans, only «
    // 1 » is true: the word « true » reads as false.
    const std::string cellules =
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>7</v></c><c r=\"C1\" t=\"s\"><v>-1</v></c>"
        "<c r=\"D1\" t=\"b\"><v>1</v></c><c r=\"E1\" t=\"b\"><v>0</v></c><c r=\"F1\" t=\"b\"><v>true</v></c>"
        "<c r=\"G1\"><v>12.50</v></c><c r=\"H1\"><v>3.0</v></c><c r=\"I1\"><v>1E15</v></c><c r=\"J1\"><v>mot</v></c>"
        "<c r=\"K1\"><v></v></c><c r=\"L1\" t=\"e\"><v>#N/A</v></c><c r=\"M1\" t=\"str\"><v>calcul</v></c>"
        "<c r=\"N1\" t=\"d\"><v>2014-03-12</v></c><c r=\"O1\" "
        "t=\"inlineStr\"><is><r><t>Ko</t></r><r><t>ffi</t></r></is></c>"
        "<c r=\"P1\" t=\"n\"/><c r=\"Q1\"><v>70000000</v></c></row>";
    const auto [lignes, nom] = tableur::_lire_xlsx(essai_classeurs::xlsx({{"Élèves", "", cellules}}, {"zéro", " un "}));
    // A whole number becomes an integer even when written « 3.0 »; a number cell holding a word
    // keeps the word. An error cell reads as empty, an ISO date of type « d » stays text, and the
    // runs « Ko » and « ffi » are joined.
    const QList<Valeur> attendues{u(" un "),  QString(), QString(), true,      false,     false,       12.5,
                                  3LL,        1e15,      u("mot"),  QString(), QString(), u("calcul"), u("2014-03-12"),
                                  u("Koffi"), QString(), 70000000LL};
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_EQ(lignes[0], attendues);
    // Whole as it is, 1E15 stays a double, unlike 3.0 above.
    EXPECT_TRUE(std::holds_alternative<double>(lignes[0][8]));
    // Without a shared-strings part, every shared string is empty.
    const auto sans = tableur::_lire_xlsx(essai_classeurs::xlsx({{"Élèves", "", cellules}})).first;
    EXPECT_EQ(sans[0][0], Valeur(QString()));
}

// The two systems place the same serial 1,462 days apart: 40248 is 11 March 2010 in one and 12
// March 2014 in the other.
TEST(LectureXlsx, SystemeDe1904) {
    // A workbook saved in the 1904 date system: its plain numbers (a mark, a fee, a serial without
    // a date format) read as they are; only its date cells count from 1 January 1904.
    const std::string cellules =
        "<row r=\"1\"><c><v>40248</v></c><c><v>150000</v></c><c><v>3000000</v></c><c t=\"b\"><v>1</v></c>"
        "<c t=\"str\"><v>40248</v></c><c><v>0.5</v></c><c><v>40248.5</v></c><c><v>12.5</v></c>"
        "<c s=\"1\"><v>40248</v></c></row>";
    // Two cell formats, counted from 0: only a cell with `s="1"` takes the built-in day format 14.
    const std::string styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    for (const bool systeme_1904 : {false, true}) {
        const auto lignes = tableur::_lire_xlsx(essai_classeurs::xlsx_style(cellules, styles, systeme_1904)).first;
        // A single list serves both passes, and only its last value depends on the system. A
        // conversion applied to plain numbers would change the others.
        const QList<Valeur> attendues{40248LL, 150000LL,   3000000LL,
                                      true,    u("40248"), 0.5,
                                      40248.5, 12.5,       systeme_1904 ? QDate(2014, 3, 12) : QDate(2010, 3, 11)};
        EXPECT_EQ(lignes, QList<QList<Valeur>>{attendues}) << systeme_1904;
    }
}

// A row's number and a cell's letters decide where it lands, and gaps are filled. Row 5 after row
// 2 leaves rows 3 and 4 empty; the row without a number then becomes the sixth.
TEST(LectureXlsx, PlaceDesLignesEtDesCellules) {
    const std::string trous =
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
        "<row r=\"2\"/><row r=\"5\"><c r=\"CB5\"><v>79</v></c><c r=\"CC5\"><v>80</v></c>"
        "<c r=\"ABCDEFGHIJKLMNOPQRST5\"><v>9</v></c></row><row><c><v>6</v></c><c><v>7</v></c></row>";
    const auto lignes = tableur::_lire_xlsx(essai_classeurs::xlsx({{"F", "", trous}})).first;
    ASSERT_EQ(lignes.size(), 6);
    EXPECT_EQ(lignes[0], (QList<Valeur>{1LL, QString(), 3LL}));
    EXPECT_TRUE(lignes[1].isEmpty() && lignes[2].isEmpty() && lignes[3].isEmpty());
    // CB is column 79 counted from 0, the last one kept, so the row has 80 values. CC falls
    // outside, and so does the twenty-letter reference, whose column number would overflow an
    // integer if computed to the end.
    EXPECT_EQ(lignes[4].size(), 80);
    EXPECT_EQ(lignes[4].back(), Valeur(79LL));
    EXPECT_EQ(lignes[5], (QList<Valeur>{6LL, 7LL}));

    // Letters count in base 26 from A = 1, less one at the end: CB is 3 × 26 + 2 − 1 = 79. A
    // reference without letters gives -1.
    for (const auto& [reference, colonne] : std::vector<std::pair<const char*, int>>{
             {"A1", 0}, {"Z9", 25}, {"AA1", 26}, {"CB1", 79}, {"XFD1", 16383}, {"1", -1}})
        EXPECT_EQ(tableur::_colonne_de(QString::fromLatin1(reference)), colonne) << reference;

    // Cells without reference follow the values held, never past 80.
    std::string longue = "<row r=\"1\">";
    for (int i = 0; i < 200; ++i) longue += "<c><v>1</v></c>";
    // A last cell sends the reader back to the first column once the row is full. Only the width
    // is checked here, not which value A1 ends with.
    longue += "<c r=\"A1\"><v>2</v></c></row>";
    EXPECT_EQ(tableur::_lire_xlsx(essai_classeurs::xlsx({{"F", "", longue}})).first[0].size(), 80);
}

// Reading goes on to row 20 050, though the refusal speaks of 20 000 lines. The rows between 1 and
// 20 050 are filled in, so the size equals the last row's number.
TEST(LectureXlsx, LimiteDesLignes) {
    const auto ligne = [](const std::string& r) { return "<row r=\"" + r + "\"><c><v>1</v></c></row>"; };
    const auto lignes = tableur::_lire_xlsx(essai_classeurs::xlsx({{"F", "", A1_NOM + ligne("20050")}})).first;
    EXPECT_EQ(lignes.size(), 20050);
    EXPECT_EQ(lignes.back(), QList<Valeur>{1LL});
    // Thirty nines fit no built-in integer, yet the answer must be that the sheet has too many
    // lines, not that it is damaged.
    for (const std::string& r : {std::string("20051"), std::string(30, '9')})
        EXPECT_EQ(refus(essai_classeurs::xlsx({{"F", "", ligne(r)}})), TROP) << r;
    // Rows without numbers count too.
    std::string sans_numero;
    // Even empty rows advance the position, so 20 051 of them are refused though none holds a
    // value.
    for (int i = 0; i < 20051; ++i) sans_numero += "<row/>";
    EXPECT_EQ(refus(essai_classeurs::xlsx({{"F", "", sans_numero}})), TROP);
}

// The cap is on the entries in the shared-strings part, whether or not a cell uses them: the only
// sheet here has its text inline.
TEST(LectureXlsx, ChainesPartageesPlafonnees) {
    const auto avec = [](int n) {
        std::string sst = "<?xml version=\"1.0\"?><sst xmlns=\"" + std::string(essai_classeurs::NS_M) + "\">";
        sst.reserve(static_cast<std::size_t>(n) * 16 + 200);
        for (int i = 0; i < n; ++i) sst += "<si><t>a</t></si>";
        sst += "</sst>";
        QByteArray x = essai_classeurs::xlsx({{"F", "", A1_NOM}});
        // The archive is rebuilt from the parts of an ordinary workbook, with a shared-strings
        // part of the wanted size put beside them.
        return essai_archives::archive(
            {{"xl/workbook.xml", tableur::Archive(x).lire(u("xl/workbook.xml"))},
             {"xl/_rels/workbook.xml.rels", tableur::Archive(x).lire(u("xl/_rels/workbook.xml.rels"))},
             {"xl/worksheets/sheet1.xml", tableur::Archive(x).lire(u("xl/worksheets/sheet1.xml"))},
             {"xl/sharedStrings.xml", QByteArray::fromStdString(sst)}});
    };
    // Exactly the maximum is read whole; one entry more refuses the workbook.
    EXPECT_EQ(tableur::_chaines_partagees(tableur::Archive(avec(tableur::CHAINES_PARTAGEES_MAX))).size(),
              tableur::CHAINES_PARTAGEES_MAX);
    EXPECT_EQ(refus(avec(tableur::CHAINES_PARTAGEES_MAX + 1)),
              u("Ce classeur est anormalement lourd une fois ouvert : il n'est pas lu."));
}

// The sentence tells how far the reader got: an archive or workbook part it cannot read, a
// workbook listing no sheet, a listed sheet whose part is absent, or a sheet part that is
// malformed.
TEST(LectureXlsx, ClasseursRefuses) {
    const QString ouvre_pas =
        u("Ce classeur Excel ne s'ouvre pas : il est peut-être protégé par un mot de passe ou endommagé.");
    const QByteArray bon = essai_classeurs::xlsx({{"F", "", A1_NOM}});
    QByteArray sans_feuille = bon;
    // Old and new names have the same length. The workbook still lists its sheet, but the part it
    // leads to is no longer found.
    essai_archives::renommer(sans_feuille, "xl/worksheets/sheet1.xml", "xl/worksheets/sheet9.xml");
    QByteArray sans_classeur = bon;
    essai_archives::renommer(sans_classeur, "xl/workbook.xml", "xl/workbook.xmk");
    struct Cas {
        QByteArray octets;
        QString phrase;
    };
    // A workbook in the other spreadsheet namespace opens, but its sheets are not recognised, so
    // it is refused as having none. A sheet is damaged when its XML is broken, here by an unclosed
    // cell, and also when a row number is not a number.
    const std::vector<Cas> cas{
        {QByteArray("PK\x03\x04 pas une archive"), ouvre_pas},
        {QByteArray("Nom;Prénom\n"), ouvre_pas},
        {sans_classeur, ouvre_pas},
        {essai_archives::archive({{"xl/workbook.xml", "<workbook><sheets>"}}), ouvre_pas},
        {essai_classeurs::xlsx({{"F", "", A1_NOM}}, {}, false, "http://purl.oclc.org/ooxml/spreadsheetml/main"),
         u("Ce classeur ne contient aucune feuille.")},
        {essai_classeurs::xlsx({}), u("Ce classeur ne contient aucune feuille.")},
        {sans_feuille, u("La feuille du classeur est introuvable dans le fichier.")},
        {essai_classeurs::xlsx({{"F", "", "<row><c><v>1</v></row>"}}),
         u("La feuille du classeur est endommagée : rouvrez-le dans Excel et enregistrez-le de nouveau.")},
        {essai_classeurs::xlsx({{"F", "", "<row r=\"x\"/>"}}),
         u("La feuille du classeur est endommagée : rouvrez-le dans Excel et enregistrez-le de nouveau.")},
    };
    for (std::size_t i = 0; i < cas.size(); ++i) EXPECT_EQ(refus(cas[i].octets), cas[i].phrase) << i;
    // The workbook that the two renamed copies start from does read, so their refusals come from
    // the renaming alone.
    EXPECT_EQ(refus(bon), QString());
}

namespace {

// A styles part: custom formats, a cell-style format and a differential format that must not count,
// then the cell formats each cell's `s` names by index.
const std::string STYLES = "<numFmts count=\"6\">"
                           "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
                           "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy hh:mm\"/>"
                           "<numFmt numFmtId=\"166\" formatCode=\"0.00\"/>"
                           "<numFmt numFmtId=\"167\" formatCode=\"&quot;jour&quot; 0\"/>"
                           "<numFmt numFmtId=\"168\" formatCode=\"[h]:mm\"/>"
                           "<numFmt numFmtId=\"169\" formatCode=\"h:mm\"/>"
                           "</numFmts>"
                           "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellStyleXfs>"
                           "<cellXfs count=\"9\">"
                           "<xf numFmtId=\"0\" xfId=\"1\"/>"  // 0: general, though its cell style is a date
                           "<xf numFmtId=\"14\"/>"            // 1: the built-in day
                           "<xf numFmtId=\"164\"/>"           // 2
                           "<xf numFmtId=\"165\"/>"           // 3
                           "<xf numFmtId=\"166\"/>"           // 4
                           "<xf numFmtId=\"167\"/>"           // 5
                           "<xf numFmtId=\"168\"/>"           // 6
                           "<xf numFmtId=\"169\"/>"           // 7
                           "<xf numFmtId=\"22\"/>"            // 8: the built-in day and time
                           "</cellXfs>"
                           "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"0\" formatCode=\"yyyy\"/></dxf></dxfs>";

// UTC keeps the expected instants the same whatever the time zone of the machine running the
// tests.
QDateTime utc(int a, int m, int j, int h, int mn) { return QDateTime(QDate(a, m, j), QTime(h, mn), Qt::UTC); }

}  // namespace

// Every case becomes one cell of a single row, read once under each date system. A number turns
// into a date only if its cell format is a date format and its serial falls within the range
// allowed.
TEST(LectureXlsx, DatesParLeurFormat) {
    struct Cas {
        const char* v;
        const char* s;  // the `s` attribute, "" for none
        // The values expected from the same cell when day 0 is that of the 1900 system, then of
        // the 1904 one.
        Valeur en_1900, en_1904;
    };
    // A day format drops the fraction: 41700.75 is still 2 March 2014. A day-and-time format keeps
    // it: .604166666664 of a day is 14:30, and .999999999, under a millisecond from midnight,
    // rounds to the next day. Formats 9 and « x » name no entry of the nine, so the number stays.
    // Serials below 1 stay numbers too, even in the 1904 system. 2958465 is the last day of 9999
    // in the 1900 system; counted from 1904 it would pass that day, so it stays a number.
    const std::vector<Cas> cas{
        {"41700", "1", QDate(2014, 3, 2), QDate(2018, 3, 3)},
        {"41700", "2", QDate(2014, 3, 2), QDate(2018, 3, 3)},
        {"41700.75", "2", QDate(2014, 3, 2), QDate(2018, 3, 3)},
        {"41700.5", "3", utc(2014, 3, 2, 12, 0), utc(2018, 3, 3, 12, 0)},
        {"41700", "3", utc(2014, 3, 2, 0, 0), utc(2018, 3, 3, 0, 0)},
        {"41700.604166666664", "8", utc(2014, 3, 2, 14, 30), utc(2018, 3, 3, 14, 30)},
        {"41700.999999999", "3", utc(2014, 3, 3, 0, 0), utc(2018, 3, 4, 0, 0)},
        // Numbers that stay numbers, the same in either system: only a date cell is counted from
        // the workbook's day 0.
        {"41700", "4", 41700LL, 41700LL},
        {"41700", "5", 41700LL, 41700LL},
        {"41700", "0", 41700LL, 41700LL},
        {"41700", "", 41700LL, 41700LL},
        {"41700", "9", 41700LL, 41700LL},
        {"41700", "x", 41700LL, 41700LL},
        {"1.5", "6", 1.5, 1.5},
        {"0.5", "7", 0.5, 0.5},
        {"41700.5", "7", 41700.5, 41700.5},
        {"0.5", "1", 0.5, 0.5},
        {"0", "1", 0LL, 0LL},
        {"-3", "1", -3LL, -3LL},
        {"1e300", "1", 1e300, 1e300},
        // The first days of the 1900 system, its fictitious 29 February read as the 28th.
        {"1", "1", QDate(1900, 1, 1), QDate(1904, 1, 2)},
        {"59", "1", QDate(1900, 2, 28), QDate(1904, 2, 29)},
        {"60", "1", QDate(1900, 2, 28), QDate(1904, 3, 1)},
        {"61", "1", QDate(1900, 3, 1), QDate(1904, 3, 2)},
        // Past the last day, a plain number, left as it is.
        {"2958465", "1", QDate(9999, 12, 31), 2958465LL},
        {"2958466", "1", 2958466LL, 2958466LL},
    };
    std::string ligne = "<row r=\"1\">";
    // Cells carry no reference, so the place in the row is the index in the list. The row must
    // stay within the 80 columns read: 26 cases and the three cells added below make 29.
    for (const Cas& c : cas)
        ligne += std::string("<c") + (*c.s ? std::string(" s=\"") + c.s + "\"" : "") + "><v>" + c.v + "</v></c>";
    // A text, a boolean and a formula's text under a date format stay what they are.
    ligne += "<c s=\"1\" t=\"inlineStr\"><is><t>12/03/2014</t></is></c><c s=\"1\" t=\"b\"><v>1</v></c>"
             "<c s=\"1\" t=\"str\"><v>41700</v></c></row>";
    for (const bool systeme_1904 : {false, true}) {
        const auto lignes = tableur::_lire_xlsx(essai_classeurs::xlsx_style(ligne, STYLES, systeme_1904)).first;
        ASSERT_EQ(lignes.size(), 1);
        // Stops the test before the loop if a cell was lost, since the values are then taken by
        // index.
        ASSERT_EQ(lignes[0].size(), static_cast<qsizetype>(cas.size() + 3));
        for (std::size_t i = 0; i < cas.size(); ++i)
            EXPECT_EQ(lignes[0][static_cast<qsizetype>(i)], systeme_1904 ? cas[i].en_1904 : cas[i].en_1900)
                << i << ' ' << cas[i].v << " s=" << cas[i].s << ' ' << systeme_1904;
        // The three cells after the cases keep their own type in both systems: the date format
        // applies to numbers alone, and the formula's « 41700 » remains text.
        EXPECT_EQ(lignes[0].mid(static_cast<qsizetype>(cas.size())),
                  (QList<Valeur>{u("12/03/2014"), true, u("41700")}));
    }
    // A date cell reads, in a date column, as the day its serial named before.
    const auto lignes = tableur::_lire_xlsx(essai_classeurs::xlsx_style(ligne, STYLES)).first;
    // The date cell and the bare serial 41700 must give the same day, so a column mixing both
    // forms is read alike.
    EXPECT_EQ(tableur::date_fr(lignes[0][0]), tableur::date_fr(Valeur(41700LL)));
    EXPECT_EQ(tableur::texte(lignes[0][0]), u("02/03/2014"));
}

// The same cell is read in each case; it gives a date only when the styles part was found, and the
// number 41700 otherwise. Missing styles are therefore no reason to refuse the workbook.
TEST(LectureXlsx, PartieDesStyles) {
    const std::string ligne = "<row r=\"1\"><c s=\"1\"><v>41700</v></c></row>";
    const std::string styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    struct Cas {
        QByteArray octets;
        Valeur attendue;
    };
    const std::vector<Cas> cas{
        // Named by the relationships, at its usual place or elsewhere; at its usual place unnamed.
        {essai_classeurs::xlsx_style(ligne, styles), QDate(2014, 3, 2)},
        {essai_classeurs::xlsx_style(ligne, styles, false, "xl/mise_en_forme/s.xml"), QDate(2014, 3, 2)},
        {essai_classeurs::xlsx_style(ligne, styles, false, "xl/styles.xml", false), QDate(2014, 3, 2)},
        // Elsewhere and unnamed, or absent: no styles, numbers.
        {essai_classeurs::xlsx_style(ligne, styles, false, "xl/mise_en_forme/s.xml", false), 41700LL},
        {essai_classeurs::xlsx({{"F", "", ligne}}), 41700LL},
    };
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const auto lignes = tableur::_lire_xlsx(cas[i].octets).first;
        ASSERT_EQ(lignes.size(), 1) << i;
        EXPECT_EQ(lignes[0], QList<Valeur>{cas[i].attendue}) << i;
    }

    // A damaged styles part leaves the workbook unopenable, as its other parts do; too many cell
    // formats is too heavy.
    const QString ouvre_pas =
        u("Ce classeur Excel ne s'ouvre pas : il est peut-être protégé par un mot de passe ou endommagé.");
    // The `xf` element is never closed, so the part is not well-formed XML.
    EXPECT_EQ(refus(essai_classeurs::xlsx_style(ligne, "<cellXfs><xf numFmtId=\"14\"></cellXfs>")), ouvre_pas);
    // All entries are day formats, so the cell's index 1 gives a date as soon as there are two of
    // them.
    const auto formats = [](int n) {
        std::string xfs = "<cellXfs>";
        for (int i = 0; i < n; ++i) xfs += "<xf numFmtId=\"14\"/>";
        return xfs + "</cellXfs>";
    };
    // At the very maximum the formats still apply, which the date shows; one more and the workbook
    // is refused.
    EXPECT_EQ(
        tableur::_lire_xlsx(essai_classeurs::xlsx_style(ligne, formats(tableur::FORMATS_DE_CELLULES_MAX))).first[0][0],
        Valeur(QDate(2014, 3, 2)));
    EXPECT_EQ(refus(essai_classeurs::xlsx_style(ligne, formats(tableur::FORMATS_DE_CELLULES_MAX + 1))),
              u("Ce classeur est anormalement lourd une fois ouvert : il n'est pas lu."));
}

// The code's letters decide: a day, month or year makes a date, with hours a date and time, and
// hours alone leave a number.
TEST(LectureXlsx, NatureDesFormats) {
    using tableur::FormatDeNombre;
    // The letter m is a month or minutes depending on its neighbours: « mmmm » is a date, « mm:ss
    // » is not. Capitals count like small letters. Colours and language tags in brackets are
    // passed over, and in « 0 _d *y » the characters after the underscore and the star are layout,
    // not date letters. A semicolon inside quotes does not end the first section, so the « dd »
    // after « "a;b" » still makes a date.
    const std::vector<std::pair<const char*, FormatDeNombre>> cas{
        {"dd/mm/yyyy", FormatDeNombre::date},
        {"d-mmm-yy", FormatDeNombre::date},
        {"mmmm", FormatDeNombre::date},
        {"YYYY", FormatDeNombre::date},
        {"[$-40C]dddd d mmmm yyyy", FormatDeNombre::date},
        {"[Red]dd/mm/yyyy;@", FormatDeNombre::date},
        {"dd/mm/yyyy hh:mm", FormatDeNombre::date_heure},
        {"m/d/yy h:mm AM/PM", FormatDeNombre::date_heure},
        {"yyyy-mm-dd\"T\"hh:mm:ss", FormatDeNombre::date_heure},
        // Times alone stay numbers, and so do elapsed times.
        {"h:mm", FormatDeNombre::nombre},
        {"mm:ss", FormatDeNombre::nombre},
        {"hh:mm:ss AM/PM", FormatDeNombre::nombre},
        {"[h]:mm:ss", FormatDeNombre::nombre},
        {"[mm]:ss", FormatDeNombre::nombre},
        // Letters inside quotes, escaped or bracketed are no date.
        {"0.00", FormatDeNombre::nombre},
        {"\"jour\" 0", FormatDeNombre::nombre},
        {"\\d\\a\\y 0", FormatDeNombre::nombre},
        {"[$-409]0.00", FormatDeNombre::nombre},
        {"[Red]0;[Blue]-0", FormatDeNombre::nombre},
        {"0 _d *y", FormatDeNombre::nombre},
        {"0.00E+00", FormatDeNombre::nombre},
        {"General", FormatDeNombre::nombre},
        {"@", FormatDeNombre::nombre},
        {"", FormatDeNombre::nombre},
        // Only the first section counts.
        {"0;dd/mm/yyyy", FormatDeNombre::nombre},
        {"\"a;b\" dd", FormatDeNombre::date},
    };
    for (const auto& [code, nature] : cas)
        EXPECT_EQ(tableur::_nature_du_format(QString::fromUtf8(code)), nature) << code;
}
