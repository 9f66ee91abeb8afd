// CTest label: export
// The workbook, YAML and PDF exports read back by independent readers: the OpenDocument file by
// the test reader, the Excel 97-2003 file by FreeXL, the YAML by yaml-cpp, the PDF by QtPdf.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "ui/kit/export.h"

#include "lecteur.h"
#include "soutien/soutien.h"

#include <freexl.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>

using namespace export_;

namespace {

// Writes small tables to a temporary folder through tableur_du_tableau, tableur::ecrire_xls and
// pdf_du_tableau, then opens the files with outside readers and compares what comes back. One
// sample, Exemple, feeds the ods, xls and yaml tests; attendus() gives the cells that both
// workbook tests expect from it, so the two must be changed together. lire_xls and lire_pdf copy
// what their library reads into plain structs, and the tests check that the file opened before
// they look at its content. The tests share no state: each one has its own DossierTemporaire.
const QString NNBSP = QString(QChar(0x202F));

// One table for every workbook format: a formula-like text in a header and in a cell, texts
// that look like numbers in text columns, runs of spaces, a tab, a line break, an accent, and in
// the number column a grouped integer, a decimal comma, a lone "-", a leading zero.
struct Exemple {
    QStringList entetes = {QStringLiteral("Nom"), QStringLiteral("=Note"), QStringLiteral("Montant")};
    Lignes lignes = {
        {QStringLiteral("=HYPERLINK(1)"), QStringLiteral("  deux  espaces\tet tab "),
         QStringLiteral("125") + NNBSP + QStringLiteral("000")},
        {QStringLiteral("Zoé"), QStringLiteral("l1\nl2"), QStringLiteral("12,5")},
        {QStringLiteral("x"), QString(), QStringLiteral("-")},
        {QStringLiteral("007"), QStringLiteral("12"), QStringLiteral("007")},
    };
    // Column indexes count from 0, so only "Montant" holds numbers. The last row shows the effect:
    // "007" stays a text in column 0 and becomes 7 in column 2.
    QSet<int> nombres = {2};
    // 42 characters, with a slash near the end. Both workbook tests expect a sheet name of 31 T,
    // so the name is cut before the slash is reached.
    QString titre = QString(QLatin1Char('T')).repeated(40) + QStringLiteral("/x");
};

// What each cell must read back as: a text, a whole number, a real number, or nothing.
struct Attendu {
    // The kind has no default value, so it comes first in each braces list of attendus().
    enum { Texte, Entier, Reel, Vide } sorte;
    QString texte;
    // Compared for Entier and Reel only; the other kinds leave it at 0.
    double nombre = 0;
};

// Row 0 is the header row, so row r here is row r - 1 of Exemple::lignes. The tests walk this grid
// by position, and a column added to the sample needs a cell in each row here.
QList<QList<Attendu>> attendus() {
    using A = Attendu;
    // In the number column "125 000", grouped with U+202F, gives 125000, "12,5" gives 12.5 and
    // "007" gives 7, while a lone "-" is no number and stays a text. The empty string gives an
    // empty cell, not an empty text.
    return {
        // Workbook text cells never become formulas: every text as it was written.
        {{A::Texte, QStringLiteral("Nom")}, {A::Texte, QStringLiteral("=Note")}, {A::Texte, QStringLiteral("Montant")}},
        {{A::Texte, QStringLiteral("=HYPERLINK(1)")},
         {A::Texte, QStringLiteral("  deux  espaces\tet tab ")},
         {A::Entier, {}, 125000}},
        {{A::Texte, QStringLiteral("Zoé")}, {A::Texte, QStringLiteral("l1\nl2")}, {A::Reel, {}, 12.5}},
        {{A::Texte, QStringLiteral("x")}, {A::Vide, {}}, {A::Texte, QStringLiteral("-")}},
        {{A::Texte, QStringLiteral("007")}, {A::Texte, QStringLiteral("12")}, {A::Entier, {}, 7}},
    };
}

TEST(ExportOds, ReluParLeLecteur) {
    soutien::DossierTemporaire d;
    const Exemple e;
    const QString chemin = d.fichier(QStringLiteral("t.ods"));
    tableur_du_tableau(chemin, QStringLiteral("ods"), e.entetes, e.lignes, e.nombres, e.titre);
    EXPECT_EQ(soutien::mode(chemin), soutien::mode_sous_le_umask());
    const QByteArray octets = d.lire(QStringLiteral("t.ods"));

    // The media type is the first entry, stored, at the fixed place where it is looked for.
    const QByteArray type = "application/vnd.oasis.opendocument.spreadsheet";
    const QStringList entrees = lecteur::entrees(octets);
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_FALSE(entrees.isEmpty());
    EXPECT_EQ(entrees.first(), QStringLiteral("mimetype"));
    EXPECT_EQ(lecteur::methodes(octets).first(), ZIP_CM_STORE);
    // A local file header in a zip is 30 bytes long and the entry's name follows it. The 8 letters
    // of "mimetype" fill bytes 30 to 37, so the content can start at 38 only if the entry has no
    // extra field, and is readable there only because it is stored uncompressed.
    EXPECT_EQ(octets.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(octets.mid(38, type.size()), type);
    EXPECT_TRUE(entrees.contains(QStringLiteral("META-INF/manifest.xml")));
    EXPECT_TRUE(lecteur::entree(octets, "META-INF/manifest.xml").contains("manifest:full-path=\"content.xml\""));

    const lecteur::Table table = lecteur::table_ods(lecteur::entree(octets, "content.xml"));
    EXPECT_EQ(table.nom, QString(QLatin1Char('T')).repeated(31));
    const auto voulu = attendus();
    // The sizes are checked with ASSERT here and for each row below, since the loops index both
    // grids with the same r and c.
    ASSERT_EQ(table.lignes.size(), voulu.size());
    for (int r = 0; r < voulu.size(); ++r) {
        ASSERT_EQ(table.lignes[r].size(), voulu[r].size()) << r;
        for (int c = 0; c < voulu[r].size(); ++c) {
            const auto& lu = table.lignes[r][c];
            const auto& a = voulu[r][c];
            switch (a.sorte) {
            case Attendu::Texte:
                EXPECT_EQ(lu.type, QStringLiteral("string")) << r << ',' << c;
                EXPECT_EQ(lu.texte, a.texte) << r << ',' << c;
                break;
            case Attendu::Entier:
            // OpenDocument has one "float" type for whole and real numbers, so both kinds share
            // this check; the .xls test tells them apart.
            case Attendu::Reel:
                EXPECT_EQ(lu.type, QStringLiteral("float")) << r << ',' << c;
                EXPECT_EQ(lu.texte.toDouble(), a.nombre) << r << ',' << c;
                break;
            case Attendu::Vide: EXPECT_TRUE(lu.type.isEmpty()) << r << ',' << c;
            }
        }
    }

    // Characters that XML cannot hold are left out rather than making the file unreadable.
    tableur_du_tableau(chemin, QStringLiteral("ods"), {QStringLiteral("A")}, {{QStringLiteral("a\u0001b<&>")}});
    // The second export went to the same path, so this reads the replaced file. It was given
    // neither number columns nor a title, hence the default sheet name expected below.
    const auto autre = lecteur::table_ods(lecteur::entree(d.lire(QStringLiteral("t.ods")), "content.xml"));
    ASSERT_EQ(autre.lignes.size(), 2);
    EXPECT_EQ(autre.lignes[1][0].texte, QStringLiteral("ab<&>"));
    EXPECT_EQ(autre.nom, QStringLiteral("Feuille"));
}

// The cells of the first sheet of an .xls file as FreeXL reads them.
struct LuParFreeXL {
    // Stays false when FreeXL refuses the file, which tells a failed opening from an empty sheet.
    bool ouvert = false;
    unsigned biff = 0;
    QString feuille;
    unsigned lignes = 0;
    unsigned short colonnes = 0;
    QList<QList<std::pair<int, QString>>> cellules;  // FreeXL type, text or number as text
    // Same rows and columns as cellules; 0 where the cell is not a number.
    QList<QList<double>> nombres;
};

// Returns plain copies, so nothing in the result depends on the FreeXL handle once it is closed.
LuParFreeXL lire_xls(const QString& chemin) {
    LuParFreeXL lu;
    const void* poignee = nullptr;
    if (freexl_open(QFile::encodeName(chemin).constData(), &poignee) != FREEXL_OK) return lu;
    lu.ouvert = true;
    freexl_get_info(poignee, FREEXL_BIFF_VERSION, &lu.biff);
    const char* nom = nullptr;
    // The name belongs to FreeXL; fromUtf8 copies it while the handle is still open.
    if (freexl_get_worksheet_name(poignee, 0, &nom) == FREEXL_OK && nom) lu.feuille = QString::fromUtf8(nom);
    // The dimensions and the cells are those of the active sheet, so the selection comes before
    // both.
    freexl_select_active_worksheet(poignee, 0);
    freexl_worksheet_dimensions(poignee, &lu.lignes, &lu.colonnes);
    for (unsigned r = 0; r < lu.lignes; ++r) {
        lu.cellules.emplaceBack();
        lu.nombres.emplaceBack();
        for (unsigned short c = 0; c < lu.colonnes; ++c) {
            FreeXL_CellValue v;
            // v is not initialised, so a failed read sets a type that matches none of the
            // FREEXL_CELL constants: the two conversions below are skipped and the type checks of
            // the tests fail.
            if (freexl_get_cell_value(poignee, r, c, &v) != FREEXL_OK) v.type = 0;
            QString texte;
            double nombre = 0;
            if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                texte = QString::fromUtf8(v.value.text_value);
            // value is a union: the type decides which member may be read.
            if (v.type == FREEXL_CELL_INT) nombre = v.value.int_value;
            if (v.type == FREEXL_CELL_DOUBLE) nombre = v.value.double_value;
            lu.cellules.last().append({v.type, texte});
            lu.nombres.last().append(nombre);
        }
    }
    freexl_close(poignee);
    return lu;
}

TEST(ExportXls, ReluParFreeXL) {
    soutien::DossierTemporaire d;
    const Exemple e;
    const QString chemin = d.fichier(QStringLiteral("t.xls"));
    tableur_du_tableau(chemin, QStringLiteral("xls"), e.entetes, e.lignes, e.nombres, e.titre);
    EXPECT_EQ(soutien::mode(chemin), soutien::mode_sous_le_umask());
    EXPECT_TRUE(d.lire(QStringLiteral("t.xls")).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));

    const LuParFreeXL lu = lire_xls(chemin);
    ASSERT_TRUE(lu.ouvert);
    EXPECT_EQ(lu.biff, unsigned(FREEXL_BIFF_VER_8));
    EXPECT_EQ(lu.feuille, QString(QLatin1Char('T')).repeated(31));
    const auto voulu = attendus();
    // With the column count below, this makes lu.cellules a full grid of 5 rows by 3 columns, safe
    // to index in the loops.
    ASSERT_EQ(lu.lignes, unsigned(voulu.size()));
    ASSERT_EQ(lu.colonnes, 3);
    for (int r = 0; r < voulu.size(); ++r) {
        for (int c = 0; c < 3; ++c) {
            const auto& [type, texte] = lu.cellules[r][c];
            const auto& a = voulu[r][c];
            switch (a.sorte) {
            case Attendu::Texte:
                // lire_xls accepts both text types, but the export is expected to put its texts in
                // the shared string table.
                EXPECT_EQ(type, FREEXL_CELL_SST_TEXT) << r << ',' << c;
                EXPECT_EQ(texte, a.texte) << r << ',' << c;
                break;
            // Whole numbers and reals are distinct cell types here: 125000 and 7 must come back as
            // integers, 12.5 as a double.
            case Attendu::Entier:
                EXPECT_EQ(type, FREEXL_CELL_INT) << r << ',' << c;
                EXPECT_EQ(lu.nombres[r][c], a.nombre) << r << ',' << c;
                break;
            case Attendu::Reel:
                EXPECT_EQ(type, FREEXL_CELL_DOUBLE) << r << ',' << c;
                EXPECT_EQ(lu.nombres[r][c], a.nombre) << r << ',' << c;
                break;
            case Attendu::Vide: EXPECT_EQ(type, FREEXL_CELL_NULL) << r << ',' << c;
            }
        }
    }
}

TEST(ExportXls, GrandClasseurEtLimites) {
    // Texts long enough to be continued over several records, a character outside the basic
    // plane among them, a number too large for the compact form, and a workbook past the size
    // that the header's own table of sectors can map.
    soutien::DossierTemporaire d;
    QList<QList<tableur::Valeur>> lignes = {{QStringLiteral("Texte"), QStringLiteral("Nombre")}};
    const QString motif = QStringLiteral("é😀abc");
    // The motif is 6 UTF-16 units long, the emoji taking two, so each text has at least 3,000. The
    // varying repeat count and the number in front shift the place where a text is split, so that
    // cuts can fall at different points of the motif.
    for (int i = 0; i < 1300; ++i)
        lignes.append({QString::number(i) + motif.repeated(500 + i % 7), static_cast<long long>(i) * 10000000000LL});
    const QByteArray octets = tableur::ecrire_xls(QStringLiteral("Grand"), lignes);
    // The limit is 109 × 128 × 512 = 7,143,424 bytes. Without this check, a shorter sample would
    // still pass while no longer reaching the large-file case.
    ASSERT_GT(octets.size(), 109LL * 128 * 512);
    d.ecrire(QStringLiteral("g.xls"), octets);

    const LuParFreeXL lu = lire_xls(d.fichier(QStringLiteral("g.xls")));
    ASSERT_TRUE(lu.ouvert);
    ASSERT_EQ(lu.lignes, 1301u);
    // 0 to 6 cover each value of i % 7, and 1299 is the last row. The header takes row 0, so text
    // i is read at i + 1.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 777, 1299}) {
        EXPECT_EQ(lu.cellules[i + 1][0].second, QString::number(i) + motif.repeated(500 + i % 7)) << i;
        // 0 fits the compact integer form; from i = 1 the value is 10,000,000,000 or more, beyond
        // 32 bits, and is stored as a double.
        EXPECT_EQ(lu.cellules[i + 1][1].first, i == 0 ? FREEXL_CELL_INT : FREEXL_CELL_DOUBLE) << i;
        // An exact comparison holds, as the largest value, 1299 × 1e10, is well below 2^53.
        EXPECT_EQ(lu.nombres[i + 1][1], i * 1e10) << i;
    }

    // One row more than 65,536, then one column more than 256. The cells are default-built: the
    // count alone must be refused.
    EXPECT_THROW(tableur::ecrire_xls(QString(), QList<QList<tableur::Valeur>>(65537)), Erreur);
    EXPECT_THROW(tableur::ecrire_xls(QString(), {QList<tableur::Valeur>(257)}), Erreur);
    // An empty sheet is still a workbook.
    d.ecrire(QStringLiteral("v.xls"), tableur::ecrire_xls(QString(), {}));
    const LuParFreeXL vide = lire_xls(d.fichier(QStringLiteral("v.xls")));
    EXPECT_TRUE(vide.ouvert);
    EXPECT_EQ(vide.feuille, QStringLiteral("Feuille"));
}

TEST(ExportYaml, OrdreEtTypes) {
    soutien::DossierTemporaire d;
    const Exemple e;
    const QString chemin = d.fichier(QStringLiteral("t.yaml"));
    tableur_du_tableau(chemin, QStringLiteral("yaml"), e.entetes, e.lignes, e.nombres, e.titre);
    const QByteArray octets = d.lire(QStringLiteral("t.yaml"));
    EXPECT_TRUE(octets.contains("Zoé")) << "non-ASCII written as it is";
    EXPECT_FALSE(octets.startsWith("\xEF\xBB\xBF"));

    const YAML::Node doc = YAML::Load(octets.toStdString());
    ASSERT_TRUE(doc.IsSequence());
    // The headers become the keys of each row's map, so only the four data rows are counted.
    ASSERT_EQ(doc.size(), 4u);
    std::vector<std::string> cles;
    for (const auto& paire : doc[0]) cles.push_back(paire.first.as<std::string>());
    EXPECT_EQ(cles, (std::vector<std::string>{"Nom", "=Note", "Montant"})) << "header order, texts left as they are";
    // A plain scalar (tag "?") is a number to a YAML reader; a quoted one (tag "!") a text.
    struct Cas {
        int ligne;
        const char* cle;
        const char* valeur;
        bool nombre;
    };
    // The empty cell is expected as a quoted empty text, not as a null, and the decimal comma
    // becomes a point, without which 12,5 would not read as a number.
    const QList<Cas> cas = {
        {0, "Nom", "=HYPERLINK(1)", false}, {0, "=Note", "  deux  espaces\tet tab ", false},
        {0, "Montant", "125000", true},     {1, "Montant", "12.5", true},
        {1, "=Note", "l1\nl2", false},      {2, "=Note", "", false},
        {2, "Montant", "-", false},         {3, "Nom", "007", false},
        {3, "=Note", "12", false},          {3, "Montant", "7", true},
    };
    for (const Cas& c : cas) {
        const YAML::Node v = doc[c.ligne][c.cle];
        ASSERT_TRUE(v.IsScalar()) << c.ligne << ' ' << c.cle;
        EXPECT_EQ(v.as<std::string>(), c.valeur) << c.ligne << ' ' << c.cle;
        // as<std::string>() gives the same text for 12 and "12", so only the tag shows whether the
        // value was quoted.
        EXPECT_EQ(v.Tag(), c.nombre ? "?" : "!") << c.ligne << ' ' << c.cle;
    }
    tableur_du_tableau(chemin, QStringLiteral("yaml"), {QStringLiteral("A")}, {});
    EXPECT_EQ(YAML::Load(d.lire(QStringLiteral("t.yaml")).toStdString()).size(), 0u);
}

// The page sizes and the text of a PDF as QtPdf reads it.
struct LuParQtPdf {
    QPdfDocument::Error erreur = QPdfDocument::Error::Unknown;
    QList<QSizeF> pages;
    QString texte;
};

// When the load fails the page count is 0, so the loop does not run and only erreur says what
// happened; the tests check it first where they look at the text.
LuParQtPdf lire_pdf(const QString& chemin) {
    LuParQtPdf lu;
    QPdfDocument document;
    lu.erreur = document.load(chemin);
    for (int p = 0; p < document.pageCount(); ++p) {
        lu.pages << document.pagePointSize(p);
        lu.texte += document.getAllText(p).text();
    }
    return lu;
}

TEST(ExportPdf, OrientationEtTexte) {
    soutien::DossierTemporaire d;
    // The two counts are run through the same checks; the page expected for each follows from
    // COLONNES_EN_PORTRAIT below.
    for (int colonnes : {6, 7}) {
        QStringList entetes;
        QStringList ligne;
        for (int c = 0; c < colonnes; ++c) {
            entetes << QStringLiteral("Col%1").arg(c);
            ligne << QStringLiteral("v%1").arg(c);
        }
        ligne[0] = QStringLiteral("<b>gras</b> & co");
        const QString chemin = d.fichier(QStringLiteral("t%1.pdf").arg(colonnes));
        pdf_du_tableau(chemin, QStringLiteral("Élèves"), QStringLiteral("6e A · 15/03/2026"), entetes, {ligne},
                       QSet<int>{1});
        EXPECT_EQ(soutien::mode(chemin), soutien::mode_sous_le_umask());
        const LuParQtPdf lu = lire_pdf(chemin);
        ASSERT_EQ(lu.erreur, QPdfDocument::Error::None) << colonnes;
        ASSERT_EQ(lu.pages.size(), 1) << colonnes;
        // A4 in points of 1/72 inch, rounded from 595.28 × 841.89, hence the tolerance of 2 below.
        const QSizeF a4 = colonnes > COLONNES_EN_PORTRAIT ? QSizeF(842, 595) : QSizeF(595, 842);
        EXPECT_NEAR(lu.pages[0].width(), a4.width(), 2) << colonnes;
        EXPECT_NEAR(lu.pages[0].height(), a4.height(), 2) << colonnes;
        EXPECT_TRUE(lu.texte.contains(QStringLiteral("<b>gras</b> & co"))) << "a tag in a cell is shown as text";
        EXPECT_TRUE(lu.texte.contains(QStringLiteral("Élèves")));
        EXPECT_TRUE(lu.texte.contains(QStringLiteral("6e A · 15/03/2026")));
        // The case is ignored because the PDF may show its headers in capitals.
        EXPECT_TRUE(lu.texte.contains(QStringLiteral("col0"), Qt::CaseInsensitive));
    }

    // An empty table still has its heading and its header row.
    const QString vide = d.fichier(QStringLiteral("vide.pdf"));
    pdf_du_tableau(vide, QStringLiteral("Titre"), QStringLiteral("Sous-titre"), {QStringLiteral("Entête")}, {});
    const LuParQtPdf lu = lire_pdf(vide);
    ASSERT_EQ(lu.erreur, QPdfDocument::Error::None);
    EXPECT_TRUE(lu.texte.contains(QStringLiteral("Titre")));
    EXPECT_TRUE(lu.texte.contains(QStringLiteral("Sous-titre")));
    EXPECT_TRUE(lu.texte.contains(QStringLiteral("Entête"), Qt::CaseInsensitive));

    // A long table is broken over several pages.
    Lignes longues(400, {QStringLiteral("ligne")});
    pdf_du_tableau(vide, QStringLiteral("Titre"), QString(), {QStringLiteral("A")}, longues);
    // The 400 rows were written over the previous PDF, so the count is that of the long table.
    EXPECT_GT(lire_pdf(vide).pages.size(), 1);
}

TEST(ExportPdf, DossierImpossibleAEcrire) {
    soutien::DossierTemporaire d;
    // A regular file stands where the path needs a folder, so the write fails whatever the user's
    // rights, even for root.
    d.ecrire(QStringLiteral("fichier"), "x");
    const QString chemin = d.fichier(QStringLiteral("fichier/t.pdf"));
    // A try block rather than EXPECT_THROW, because the message and the path carried by the
    // exception are checked too.
    try {
        pdf_du_tableau(chemin, QStringLiteral("T"), QString(), {QStringLiteral("A")}, {{QStringLiteral("1")}});
        ADD_FAILURE() << "an unwritable PDF was reported written";
    } catch (const EcritureImpossible& e) {
        // Only the start is compared: the reason after the colon is left free.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossible d'écrire ") + chemin + QStringLiteral(" : ")))
            << e.what();
        EXPECT_EQ(e.chemin, chemin);
    }
    EXPECT_FALSE(QFile::exists(chemin));
}

}  // namespace
