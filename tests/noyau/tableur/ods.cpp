// CTest label: classeurs
// The OpenDocument reader: repetitions capped before they are expanded, the values of its cells,
// the sheet it chooses, the row limit and the files it refuses.
#include "fabrique_classeurs.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ods.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

using tableur::Valeur;

namespace {

using litteral::u;

// The sentence of the refusal, or an empty text when the workbook is read, so a file wrongly
// accepted can't match an expected sentence.
QString refus(const QByteArray& octets) {
    try {
        tableur::_lire_ods(octets);
    } catch (const FichierIllisible& e) {
        return e.message();
    }
    return {};
}

// `nom` and `lignes` go into the XML as they are: a caller must write any "&" or "<" already
// escaped.
std::string feuille(const std::string& nom, const std::string& lignes) {
    return "<table:table table:name=\"" + nom + "\">" + lignes + "</table:table>";
}
// `attributs` is glued to the quote that ends the previous attribute, so it must begin with a
// space; the same holds for `rang`.
std::string texte(const std::string& t, const std::string& attributs = "") {
    return "<table:table-cell office:value-type=\"string\"" + attributs + "><text:p>" + t +
           "</text:p></table:table-cell>";
}
std::string rang(const std::string& cellules, const std::string& attributs = "") {
    return "<table:table-row" + attributs + ">" + cellules + "</table:table-row>";
}

// The text in UTF-16, little end first, after its byte order mark.
QByteArray utf16le(const QString& t) {
    // The units are copied as they lie in memory, which is little end first only on a
    // little-endian machine. The size counts units, hence the doubling.
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
}

const QString OUVRE_PAS = QStringLiteral(
    "Ce classeur LibreOffice ne s'ouvre pas : il est peut-être protégé par un mot de passe ou endommagé.");

}  // namespace

TEST(LectureOds, RepetitionsPlafonnees) {
    // Filled and empty rows and cells, repeated far too often, 0 times or a negative number of
    // times. Each row has its own letter, so the result shows which one was kept, cut or dropped.
    const std::string corps = feuille(
        "Élèves",
        rang("<table:table-cell table:number-columns-repeated=\"16384\"/>", " table:number-rows-repeated=\"1000000\"") +
            rang(texte("x"), " table:number-rows-repeated=\"5\"") +
            rang(texte("z"), " table:number-rows-repeated=\"0\"") + rang("", " table:number-rows-repeated=\"0\"") +
            rang(texte("y", " table:number-columns-repeated=\"3\"") +
                 texte("n", " table:number-columns-repeated=\"-2\"")) +
            rang(texte("w", " table:number-columns-repeated=\"500\"") + texte("perdu")) +
            rang(texte("a") + "<table:table-cell/>" + texte(" ") + texte("b") +
                 "<table:table-cell><text:p>\u200B</text:p></table:table-cell>"));
    const auto [lignes, nom] = tableur::_lire_ods(essai_classeurs::ods(corps));
    EXPECT_EQ(nom, u("Élèves"));
    // 1 for the million empty rows, 5 for "x", none for "z", 1 for the empty row repeated 0 times,
    // then "y", "w" and "a": 10 rows.
    ASSERT_EQ(lignes.size(), 10);
    // An empty row counts once whatever its repetition, so the rows after it move up: "x" is at
    // index 1, not 1,000,000.
    EXPECT_TRUE(lignes[0].isEmpty());
    // A filled row repeated is as many rows: none of them is lost.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(lignes[i], QList<Valeur>{u("x")}) << i;
    EXPECT_TRUE(lignes[6].isEmpty());  // the empty row repeated 0 times
    // The cell repeated -2 times adds nothing to the row.
    EXPECT_EQ(lignes[7], (QList<Valeur>{u("y"), u("y"), u("y")}));
    // A row holds 80 cells at most: the 500 "w" are cut there, and "perdu", which comes after
    // them, is dropped.
    EXPECT_EQ(lignes[8], QList<Valeur>(80, u("w")));
    // The empty cell between filled ones keeps its place, so "b" stays in its column, and the
    // single space is kept as it is. The last cell, with only a zero-width space, is taken as
    // empty and dropped from the row's end.
    EXPECT_EQ(lignes[9], (QList<Valeur>{u("a"), QString(), u(" "), u("b")}));
    // A count that isn't a number refuses the whole workbook, with the sentence used for a damaged
    // one.
    EXPECT_EQ(refus(essai_classeurs::ods(feuille("F", rang(texte("a"), " table:number-rows-repeated=\"deux\"")))),
              OUVRE_PAS);
}

TEST(LectureOds, ValeursDesCellules) {
    // One cell for each rule, in the order of `attendues` below. Where the typed value and the
    // shown text differ, the result tells which of them was read.
    const std::string c =
        "<table:table-cell office:value-type=\"float\" office:value=\"70000000.0\"><text:p>70 000 "
        "000</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"12.50\"/>"
        "<table:table-cell office:value-type=\"percentage\" office:value=\"0.125\"><text:p>12,5 "
        "%</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"currency\" office:value=\"150000\"/>"
        "<table:table-cell office:value-type=\"float\"><text:p>9</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2014-03-12T08:30:00\"/>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2014-13-45\"/>"
        "<table:table-cell><text:p>Ligne 1</text:p><text:p>Ligne <text:span>2</text:span></text:p></table:table-cell>"
        "<table:table-cell><text:p>ab<text:line-break/>cd</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"boolean\" "
        "office:boolean-value=\"true\"><text:p>VRAI</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-spanned=\"2\"><text:p>fusion</text:p></table:table-cell>"
        "<table:covered-table-cell/><table:covered-table-cell><text:p>dessous</text:p></table:covered-table-cell>";
    // The row sits inside a header rows element, which must be looked into like the table itself.
    const auto lignes = tableur::_lire_ods(essai_classeurs::ods(feuille("F", "<table:table-header-rows>" + rang(c) +
                                                                                 "</table:table-header-rows>")))
                            .first;
    // Numbers come from the value attribute, as text: "70000000.0" loses its empty decimals,
    // "12.50" stays as written, and a float with no value is empty even if it shows "9". A date
    // loses its time, and the impossible 2014-13-45 stays text. A boolean gives its shown word.
    // Paragraphs are joined by a line end, but a line break element adds nothing: "abcd". Covered
    // cells keep their column, and their text if they have one.
    const QList<Valeur> attendues{
        u("70000000"),         u("12.50"), u("0.125"), u("150000"), QString(), QDate(2014, 3, 12), u("2014-13-45"),
        u("Ligne 1\nLigne 2"), u("abcd"),  u("VRAI"),  u("fusion"), QString(), u("dessous")};
    EXPECT_EQ(lignes, QList<QList<Valeur>>{attendues});
}

TEST(LectureOds, FeuilleChoisie) {
    // Each sheet expected below holds just this "Nom" row, and each sheet passed over holds
    // another word.
    const std::string une = rang(texte("Nom"));
    struct Cas {
        std::string corps;
        QString attendue;
    };
    // "Aide" is passed over when "Élèves" follows it, but chosen when the only other sheet is
    // "LISTES".
    for (const Cas& c : std::vector<Cas>{
             {feuille("Aide", rang(texte("aide"))) + feuille("Élèves", une), u("Élèves")},
             {feuille("Aide", une) + feuille("LISTES", rang(texte("liste"))), u("Aide")},
             // A hidden sheet is passed over, as in every workbook format.
             {"<table:table table:name=\"Masquée\" table:display=\"false\">" + rang(texte("cachée")) +
                  "</table:table>" + feuille("Autre", une),
              u("Autre")},
             // Hidden and nothing else: the first sheet.
             {"<table:table table:name=\"Masquée\" table:display=\"false\">" + une + "</table:table>", u("Masquée")},
         }) {
        const auto [lignes, nom] = tableur::_lire_ods(essai_classeurs::ods(c.corps));
        EXPECT_EQ(nom, c.attendue);
        // The name alone could be right with another sheet's rows, so the rows are checked too.
        EXPECT_EQ(lignes, QList<QList<Valeur>>{{u("Nom")}});
    }
}

TEST(LectureOds, LigneRemplieAuDelaDeLaLimite) {
    // 20,020 rows are held; empty rows past them are passed over, a filled one refuses the file.
    const std::string tete = rang(texte("Nom"));
    // The loop starts at 1, so `vides` is one row short of the limit, and `tete` with it fills the
    // limit exactly.
    std::string vides;
    for (int i = 1; i < tableur::LIGNES_ODS_MAX; ++i) vides += rang("<table:table-cell/>");
    // The two rows added at the end go past the limit but are empty, so the file is still read.
    const auto lignes =
        tableur::_lire_ods(essai_classeurs::ods(feuille("F", tete + vides + rang("") + rang("")))).first;
    EXPECT_EQ(lignes.size(), tableur::LIGNES_ODS_MAX);
    EXPECT_EQ(lignes.front(), QList<Valeur>{u("Nom")});
    // One empty row is taken off the front of `vides`, which puts "z" on the very last row held,
    // number 20,020: it must be kept.
    EXPECT_EQ(tableur::_lire_ods(essai_classeurs::ods(feuille(
                                     "F", tete + vides.substr(rang("<table:table-cell/>").size()) + rang(texte("z")))))
                  .first.back(),
              QList<Valeur>{u("z")});
    // Here `vides` is whole and the filled row is number 20,021, one too many. The sentence speaks
    // of 20,000 lines, a little under the rows really held.
    EXPECT_EQ(refus(essai_classeurs::ods(feuille("F", tete + vides + rang(texte("perdue"))))),
              u("Le classeur dépasse 20 000 lignes : découpez-le en plusieurs fichiers."));
    // A help sheet too long is no matter when a data sheet follows.
    EXPECT_EQ(tableur::_lire_ods(
                  essai_classeurs::ods(feuille("Aide", tete + vides + rang(texte("x"))) + feuille("Élèves", tete)))
                  .second,
              u("Élèves"));
}

TEST(LectureOds, ClasseursRefuses) {
    struct Cas {
        QByteArray octets;
        QString phrase;
    };
    // In order: bytes that only begin like an archive, a workbook of another format, content that
    // isn't XML, XML cut short, a document without a sheet, then three with a document type
    // declaration. The long comments push it past 140,000 bytes, where a search of the beginning
    // alone would miss it; in UTF-16 a zero byte also follows each of its letters, so a search for
    // the plain ASCII word would fail.
    const std::vector<Cas> cas{
        {QByteArray("PK\x03\x04 rien"), OUVRE_PAS},
        {essai_classeurs::xlsx({{"F", "", ""}}), OUVRE_PAS},
        {essai_archives::archive({{"content.xml", QByteArray("\x8f\x12 chiffré \x01\x02")}}), OUVRE_PAS},
        {essai_archives::archive({{"content.xml", "<office:document-content><table:table>"}}), OUVRE_PAS},
        {essai_classeurs::ods("<table:named-expressions/>"), u("Ce classeur ne contient aucune feuille.")},
        {essai_archives::archive(
             {{"content.xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>"}}),
         u("Ce classeur contient des déclarations que Mirevo ne lit pas.")},
        // A declaration far down a long prolog, and one in a document of UTF-16 text.
        {essai_archives::archive({{"content.xml", "<?xml version=\"1.0\"?><!--" + QByteArray(200000, 'c') +
                                                      "--><!DOCTYPE x SYSTEM \"file:///etc/passwd\"><x/>"}}),
         u("Ce classeur contient des déclarations que Mirevo ne lit pas.")},
        {essai_archives::archive({{"content.xml", utf16le(u("<!--") + QString(70001, QLatin1Char('c')) +
                                                          u("--><!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>"))}}),
         u("Ce classeur contient des déclarations que Mirevo ne lit pas.")},
    };
    // The position is printed on failure, since the cases have no name.
    for (std::size_t i = 0; i < cas.size(); ++i) EXPECT_EQ(refus(cas[i].octets), cas[i].phrase) << i;
}
