// CTest label: export
// The delimited and JSON exports: the number test, the safe-cell rule, the CSV and TSV bytes,
// the JSON order, the web page escaping, and a file that cannot be written.
#include "ui/kit/export.h"

#include "socle/erreurs.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace export_;

namespace {

// U+202F, the narrow no-break space that groups thousands in the figures below. It is built from
// its code point because in the source it would look like an ordinary space.
const QString NNBSP = QString(QChar(0x202F));

// A text that opens with =, @, a tab, a carriage return, + or - gets a leading apostrophe, so that
// a spreadsheet shows it instead of running it as a formula. A sign is let through only when the
// whole text is a plain number: "-12,5" stays, a lone "-" becomes "'-". Blanks before the = do not
// hide it: " =1" is marked too.
TEST(ExportCellules, RegleDesCellulesSures) {
    struct Cas {
        QString entree;
        QString attendu;
    };
    const QList<Cas> cas = {
        {QString(), QString()},
        {QStringLiteral("=1+1"), QStringLiteral("'=1+1")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\tabc"), QStringLiteral("'\tabc")},
        {QStringLiteral("\rabc"), QStringLiteral("'\rabc")},
        {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("'=HYPERLINK(\"x\")")},
        {QStringLiteral("+3"), QStringLiteral("+3")},
        {QStringLiteral("-125000"), QStringLiteral("-125000")},
        {QStringLiteral("-12,5"), QStringLiteral("-12,5")},
        {QStringLiteral("-125") + NNBSP + QStringLiteral("000"),
         QStringLiteral("-125") + NNBSP + QStringLiteral("000")},
        {QStringLiteral("-"), QStringLiteral("'-")},
        {QStringLiteral("-1e5"), QStringLiteral("'-1e5")},
        {QStringLiteral("-inf"), QStringLiteral("'-inf")},
        {QStringLiteral("+Inf"), QStringLiteral("'+Inf")},
        {QStringLiteral("-infinity"), QStringLiteral("'-infinity")},
        {QStringLiteral("+NaN"), QStringLiteral("'+NaN")},
        {QStringLiteral(" =1"), QStringLiteral("' =1")},
        {QStringLiteral("Dupont"), QStringLiteral("Dupont")},
    };
    for (const Cas& c : cas) EXPECT_EQ(cellule_sure(c.entree), c.attendu) << c.entree.toStdString();
    // Blanks around the number are tolerated, but an exponent or a second decimal point is not.
    EXPECT_TRUE(est_un_nombre(QStringLiteral(" 12,5\t")));
    EXPECT_FALSE(est_un_nombre(QStringLiteral("1e5")));
    EXPECT_FALSE(est_un_nombre(QStringLiteral("1.2.3")));
}

// Grouping spaces go, a comma counts as the decimal mark, and a value without a fractional part
// becomes an integer: "12,0" gives 12, "12,5" stays a double. What cannot be read comes back as
// the text received, inner space included, as "1 2x" shows. This conversion is looser than
// est_un_nombre: it takes "1e3" as 1000.
TEST(ExportCellules, ConversionDesNombres) {
    EXPECT_EQ(nombre(QStringLiteral("125") + NNBSP + QStringLiteral("000")), tableur::Valeur(125000LL));
    EXPECT_EQ(nombre(QStringLiteral("12,0")), tableur::Valeur(12LL));
    EXPECT_EQ(nombre(QStringLiteral("12,5")), tableur::Valeur(12.5));
    EXPECT_EQ(nombre(QStringLiteral("007")), tableur::Valeur(7LL));
    EXPECT_EQ(nombre(QStringLiteral("1e3")), tableur::Valeur(1000LL));
    EXPECT_EQ(nombre(QStringLiteral("-")), tableur::Valeur(QStringLiteral("-")));
    EXPECT_EQ(nombre(QStringLiteral("1 2x")), tableur::Valeur(QStringLiteral("1 2x")));
    EXPECT_EQ(nombre(QStringLiteral("inf")), tableur::Valeur(QStringLiteral("inf")));
    EXPECT_EQ(nombre(QString()), tableur::Valeur(QString()));
}

TEST(ExportCsv, OctetsDuFichier) {
    soutien::DossierTemporaire d;
    const QString chemin = d.fichier(QStringLiteral("t.csv"));
    csv_du_tableau(
        chemin, {QStringLiteral("Nom"), QStringLiteral("=Note"), QStringLiteral("Montant")},
        {{QStringLiteral("a;b"), QStringLiteral("dit \"oui\""), QStringLiteral("1") + NNBSP + QStringLiteral("200,50")},
         {QStringLiteral("1") + NNBSP + QStringLiteral("200"), QStringLiteral("l1\nl2"), QStringLiteral("007")},
         {QString(), QStringLiteral("-"), QStringLiteral("1 2 x")}},
        QSet<int>{2});
    // Column 2 is the number column: it loses its grouping spaces even when the rest is not a
    // number ("1 2 x" gives "12x"), and keeps its decimal comma and leading zeros. Column 0 is
    // text, so its U+202F stays. A semicolon, a double quote or a line feed puts the cell in
    // quotes, with inner quotes doubled.
    const QByteArray attendu = QByteArray("\xEF\xBB\xBF") + QStringLiteral("Nom;'=Note;Montant\r\n"
                                                                           "\"a;b\";\"dit \"\"oui\"\"\";1200,50\r\n"
                                                                           "1\u202F200;\"l1\nl2\";007\r\n"
                                                                           ";'-;12x\r\n")
                                                                .toUtf8();
    EXPECT_EQ(d.lire(QStringLiteral("t.csv")), attendu);
    // The finished file must carry the permissions the helper gives for the umask, so a writer
    // that leaves a temporary file's narrower mode in place fails here.
    EXPECT_EQ(soutien::mode(chemin), soutien::mode_sous_le_umask());

    // One column with an empty cell gives a line of two double quotes; no value and an empty set
    // of number columns give the same file.
    csv_du_tableau(chemin, {QStringLiteral("A")}, {{QString()}}, std::nullopt);
    // The literal is cut after \xBF because a hex escape takes every hex digit that follows:
    // joined to the next piece, the A of the header would be read as part of the escape.
    EXPECT_EQ(d.lire(QStringLiteral("t.csv")), QByteArray("\xEF\xBB\xBF"
                                                          "A\r\n\"\"\r\n"));
    csv_du_tableau(d.fichier(QStringLiteral("u.csv")), {QStringLiteral("A")}, {{QString()}}, QSet<int>{});
    EXPECT_EQ(d.lire(QStringLiteral("u.csv")), d.lire(QStringLiteral("t.csv")));
}

TEST(ExportTableur, TsvEtJson) {
    soutien::DossierTemporaire d;
    const QStringList entetes = {QStringLiteral("Zèbre"), QStringLiteral("=Alpha"), QStringLiteral("Montant")};
    const Lignes lignes = {
        {QStringLiteral("=HYPERLINK(1)"), QStringLiteral("é\tà"), QStringLiteral("12,5")},
        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("125") + NNBSP + QStringLiteral("000")},
        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("-")},
    };
    tableur_du_tableau(d.fichier(QStringLiteral("t.tsv")), QStringLiteral("tsv"), entetes, lignes, QSet<int>{2});
    // Here the decimal mark is a point, where the CSV keeps the comma. The "-" of the number
    // column does not convert, so it stays text and gets the apostrophe.
    EXPECT_EQ(QString::fromUtf8(d.lire(QStringLiteral("t.tsv"))), QStringLiteral("Zèbre\t'=Alpha\tMontant\r\n"
                                                                                 "'=HYPERLINK(1)\t\"é\tà\"\t12.5\r\n"
                                                                                 "x\ty\t125000\r\n"
                                                                                 "x\ty\t'-\r\n"));

    tableur_du_tableau(d.fichier(QStringLiteral("t.json")), QStringLiteral("json"), entetes, lignes, QSet<int>{2});
    const QByteArray octets = d.lire(QStringLiteral("t.json"));
    EXPECT_FALSE(octets.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(octets.contains("Zèbre")) << "non-ASCII kept as it is";
    const auto doc = json::lire(octets);
    // This must stop the test on failure, since the lines below dereference the document and index
    // its three rows.
    ASSERT_TRUE(doc && doc->is_array() && doc->size() == 3);
    std::vector<std::string> cles;
    for (auto it = (*doc)[0].begin(); it != (*doc)[0].end(); ++it) cles.push_back(it.key());
    // The keys follow the column order; sorted ones would start with "=Alpha". Neither this key
    // nor the formula text below takes the apostrophe, which belongs to the delimited formats.
    EXPECT_EQ(cles, (std::vector<std::string>{"Zèbre", "=Alpha", "Montant"}));
    EXPECT_EQ((*doc)[0]["Zèbre"], "=HYPERLINK(1)");
    EXPECT_TRUE((*doc)[0]["Montant"].is_number_float());
    EXPECT_EQ((*doc)[0]["Montant"].get<double>(), 12.5);
    EXPECT_TRUE((*doc)[1]["Montant"].is_number_integer());
    EXPECT_EQ((*doc)[1]["Montant"].get<long long>(), 125000);
    EXPECT_EQ((*doc)[2]["Montant"], "-");
}

// Title, subtitle and cells are all escaped, both kinds of quote included. A number column is
// marked with class "n" on its header and its cells, and its figure keeps the grouping space for
// display.
TEST(ExportTableur, PageWebEchappee) {
    const QString html =
        html_du_tableau(QStringLiteral("A & B"), QStringLiteral("<i>"), {QStringLiteral("N"), QStringLiteral("M")},
                        {{QStringLiteral("<script>'\""), QStringLiteral("1\u202F000")}}, QSet<int>{1});
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>A &amp; B</h1><div class=\"sous\">&lt;i&gt;</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;script&gt;&#x27;&quot;</td><td class=\"n\">1\u202F000</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>N</th><th class=\"n\">M</th>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
}

// A failed export must throw Erreur and leave the disk as it was: no new file appears, and one
// already there keeps its content.
TEST(ExportEchecs, FichierImpossibleAEcrireOuTableauRefuse) {
    soutien::DossierTemporaire d;
    // A path under a plain file: no folder can be made there, even by root.
    d.ecrire(QStringLiteral("fichier"), "x");
    const QString chemin = d.fichier(QStringLiteral("fichier/t.csv"));
    for (const QString& format : {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("json")}) {
        try {
            if (format == u"csv")
                csv_du_tableau(chemin, {QStringLiteral("A")}, {{QStringLiteral("1")}});
            else
                tableur_du_tableau(chemin, format, {QStringLiteral("A")}, {{QStringLiteral("1")}});
            // Reached only when the export returns without throwing.
            ADD_FAILURE() << "an unwritable path was reported written: " << format.toStdString();
        } catch (const Erreur& e) {
            // The message names the full path, then a reason whose wording is left free, and
            // closes with a full stop.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossible d'écrire ") + chemin + QStringLiteral(" : ")))
                << e.what();
            EXPECT_TRUE(e.message().endsWith(QLatin1Char('.'))) << e.what();
        }
        EXPECT_FALSE(QFile::exists(chemin));
    }
    // A row that does not match the headers is refused before anything is written.
    d.ecrire(QStringLiteral("t.json"), "avant");
    // Two headers against a row of one cell; the old content read back next shows that the check
    // comes before the file is opened for writing.
    EXPECT_THROW(tableur_du_tableau(d.fichier(QStringLiteral("t.json")), QStringLiteral("json"),
                                    {QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("1")}}),
                 Erreur);
    EXPECT_EQ(d.lire(QStringLiteral("t.json")), QByteArray("avant"));
    // An unknown format is refused even with no header and no row, and leaves no empty file
    // behind.
    EXPECT_THROW(tableur_du_tableau(d.fichier(QStringLiteral("t.x")), QStringLiteral("inconnu"), {}, {}), Erreur);
    EXPECT_FALSE(d.existe(QStringLiteral("t.x")));
}

}  // namespace
