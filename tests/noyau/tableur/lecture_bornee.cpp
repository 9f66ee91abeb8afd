// CTest label: import_suite
// The readers of a school's own files within their bounds: a CSV field or line past the reader's
// bound refused with its line in French (an unclosed quote said so), a hidden first sheet passed
// over in xlsx, ods and xls alike, a 1904 workbook whose plain numbers stay what they are, the report's
// text columns kept as text under a row's tone, a shared-string list refused on its declared count
// and a web page's document type read whole.
#include "fabrique_classeurs.h"

#include "regles/importation/importation.h"
#include "regles/modeles/import_modele.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_modele.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "regles/tableur/tableur_xlsx.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/litteral.h"

#include <QMap>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using litteral::u;
using tableur::Valeur;

namespace {

// The sentence a reading refuses with, "" when it reads.
QString refus(const QString& nom, const QByteArray& octets) {
    try {
        tableur::lire(nom, octets);
    } catch (const FichierIllisible& e) {
        return e.message();
    }
    return {};
}

QString mal_forme(const QString& reste) { return u("Le fichier CSV est mal formé : ") + reste; }

}  // namespace

TEST(LectureBornee, chaque_refus_du_csv_dit_sa_ligne_en_francais) {
    const QByteArray long_champ(tableur::CHAMP_CSV_MAX + 1, 'x');
    const QString case_longue =
        u(", une case dépasse ") + compte_fr::entier(tableur::CHAMP_CSV_MAX) + u(" caractères.");
    const QString ligne_longue = u(" dépasse ") + compte_fr::entier(tableur::LIGNE_CSV_MAX) + u(" caractères.");
    // One line of short fields, past the line bound, with semicolons and with tabs.
    const QByteArray champs_courts = QByteArray("a;").repeated(tableur::LIGNE_CSV_MAX / 2 + 1);
    const QByteArray champs_tabules = QByteArray("a\t").repeated(tableur::LIGNE_CSV_MAX / 2 + 1);
    struct Cas {
        const char* quoi;
        QString nom;
        QByteArray octets;
        QString attendu;
    };
    const std::vector<Cas> cas{
        {"a quote opened on line 3 and never closed", u("f.csv"), "Nom;Prénom\nA;B\nC;\"ouvert " + long_champ,
         mal_forme(u("le guillemet ouvert à la ligne 3 n'est jamais refermé."))},
        {"the same with CR LF line ends", u("f.csv"), "Nom;Prénom\r\nA;B\r\nC;\"ouvert " + long_champ,
         mal_forme(u("le guillemet ouvert à la ligne 3 n'est jamais refermé."))},
        {"after a quoted field over two lines", u("f.csv"), "Nom;Prénom;Note\nA;\"deux\nlignes\";C\nD;\"x" + long_champ,
         mal_forme(u("le guillemet ouvert à la ligne 4 n'est jamais refermé."))},
        {"after the separator's line", u("f.csv"), "sep=;\nNom;Prénom\nA;\"x" + long_champ,
         mal_forme(u("le guillemet ouvert à la ligne 3 n'est jamais refermé."))},
        {"a bare field too long on line 2", u("f.csv"), "Nom;Prénom\nA;" + long_champ + "\n",
         mal_forme(u("à la ligne 2") + case_longue)},
        {"a quoted field closed too far", u("f.tsv"), "Nom\tPrénom\n\"" + long_champ + "\"\tB\n",
         mal_forme(u("à la ligne 2") + case_longue)},
        {"one line of short fields past the line bound", u("f.csv"), "Nom;Prénom\n" + champs_courts,
         mal_forme(u("la ligne 2") + ligne_longue)},
        {"the same, the separator given", u("f.tsv"), "Nom\tPrénom\n" + champs_tabules,
         mal_forme(u("la ligne 2") + ligne_longue)},
        {"the same past the lines the separator is guessed from", u("f.csv"),
         QByteArray("Nom;Prénom\n") + QByteArray("A;B\n").repeated(40) + champs_courts,
         mal_forme(u("la ligne 42") + ligne_longue)},
        // Within the bounds: a short quote left open reads to the end, as before.
        {"a short open quote", u("f.csv"), "Nom;Prénom\nA;\"ouvert\nsans fin", QString()},
    };
    for (const Cas& c : cas) EXPECT_EQ(refus(c.nom, c.octets), c.attendu) << c.quoi;
    // Each refusal is French: no word of the parser's own.
    for (const Cas& c : cas) EXPECT_FALSE(refus(c.nom, c.octets).contains(u("field"))) << c.quoi;
}

TEST(LectureBornee, une_premiere_feuille_cachee_est_passee_en_xlsx_ods_et_xls) {
    const QList<QList<Valeur>> eleves{{u("Nom"), u("Prénom")}, {u("Sow"), u("Awa")}, {u("Diop"), u("Ali")}};
    const QList<QList<Valeur>> cachee{{u("Ancien"), u("Tableau")}, {u("Ne"), u("pas lire")}};

    tableur::FeuilleEcrite f1;
    f1.nom = u("Ancienne liste");
    f1.lignes = cachee;
    f1.cachee = true;
    tableur::FeuilleEcrite f2;
    f2.nom = u("Élèves");
    f2.lignes = eleves;
    const QByteArray xlsx = tableur::ecrire_xlsx({f1, f2});

    // As LibreOffice hides a sheet: through its table style among the automatic styles.
    const auto rangee = [](const QList<Valeur>& l) {
        std::string r = "<table:table-row>";
        for (const Valeur& v : l)
            r += "<table:table-cell office:value-type=\"string\"><text:p>" + tableur::texte(v).toStdString() +
                 "</text:p></table:table-cell>";
        return r + "</table:table-row>";
    };
    std::string corps = "<table:table table:name=\"Ancienne liste\" table:style-name=\"ta2\">";
    for (const auto& l : cachee) corps += rangee(l);
    corps += "</table:table><table:table table:name=\"Élèves\" table:style-name=\"ta1\">";
    for (const auto& l : eleves) corps += rangee(l);
    corps += "</table:table>";
    const std::string contenu =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:automatic-styles>"
        "<style:style style:name=\"ta1\" style:family=\"table\"><style:table-properties table:display=\"true\"/>"
        "</style:style><style:style style:name=\"ta2\" style:family=\"table\">"
        "<style:table-properties table:display=\"false\"/></style:style></office:automatic-styles>"
        "<office:body><office:spreadsheet>" +
        corps + "</office:spreadsheet></office:body></office:document-content>";
    const QByteArray ods =
        essai_archives::archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                                 {"content.xml", QByteArray::fromStdString(contenu)}});

    // The legacy workbook's hidden sheet holds numbers only (the test's writer keeps the strings
    // of the last sheet).
    const QByteArray xls =
        essai_classeurs::xls({{u("Ancienne liste"), {{1LL, 2LL}, {3LL, 4LL}}}, {u("Élèves"), eleves}}, false, {true});

    const tableur::Tableau de_xlsx = tableur::lire(u("eleves.xlsx"), xlsx, &tableur::ELEVES());
    const tableur::Tableau de_ods = tableur::lire(u("eleves.ods"), ods, &tableur::ELEVES());
    const tableur::Tableau de_xls = tableur::lire(u("eleves.xls"), xls, &tableur::ELEVES());
    for (const tableur::Tableau* t : {&de_xlsx, &de_ods, &de_xls}) {
        EXPECT_EQ(t->feuille, u("Élèves"));
        EXPECT_EQ(t->entetes, (QStringList{u("Nom"), u("Prénom")}));
        ASSERT_EQ(t->lignes.size(), 2);
        EXPECT_EQ(t->lignes[0].first, 2);
        EXPECT_EQ(tableur::texte(t->lignes[0].second.value(0)), u("Sow"));
        EXPECT_EQ(tableur::texte(t->lignes[1].second.value(1)), u("Ali"));
    }
}

TEST(LectureBornee, un_classeur_de_1904_garde_ses_notes_et_ses_montants) {
    // Row 1 the header; row 2 a mark, a fee and a birth date under a date format.
    const std::string donnees =
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>Note</t></is></c><c t=\"inlineStr\"><is><t>Frais</t></is></c>"
        "<c t=\"inlineStr\"><is><t>Date de naissance</t></is></c></row>"
        "<row r=\"2\"><c><v>12.5</v></c><c><v>150000</v></c><c s=\"1\"><v>40248</v></c></row>";
    const std::string styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    for (const bool systeme_1904 : {false, true}) {
        const tableur::Tableau t =
            tableur::lire(u("notes.xlsx"), essai_classeurs::xlsx_style(donnees, styles, systeme_1904));
        ASSERT_EQ(t.lignes.size(), 1);
        const QList<Valeur>& l = t.lignes[0].second;
        EXPECT_EQ(l.value(0), Valeur(12.5)) << systeme_1904;
        EXPECT_EQ(l.value(1), Valeur(150000LL)) << systeme_1904;
        EXPECT_EQ(l.value(2), Valeur(systeme_1904 ? QDate(2014, 3, 12) : QDate(2010, 3, 11))) << systeme_1904;
        EXPECT_EQ(tableur::texte(l.value(0)), u("12.5"));
    }
}

TEST(LectureBornee, les_colonnes_du_fichier_restent_du_texte_sous_le_ton_de_chaque_ligne) {
    const QStringList entetes{u("Téléphone"), u("Matricule")};
    const QList<tableur::LigneDuRapport> lignes{
        {2, {u("0770001122"), u("00123")}, u("Créé"), QString()},
        {3, {u("0770001123"), u("00124")}, u("Erreur"), u("Sexe : obligatoire, et vide ici.")},
        {4, {u("0770001124"), u("00125")}, u("Ignoré"), QString()},
        {5, {u("0770001125"), u("00126")}, importation::NON_IMPORTEE, u("Import annulé avant cette ligne.")},
    };
    const QByteArray octets = tableur::rapport_xlsx(entetes, lignes);

    // Read back by the workstation's own reader: the digits as typed, leading zeros kept.
    const tableur::Tableau lu = tableur::lire(u("rapport.xlsx"), octets);
    ASSERT_EQ(lu.lignes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lu.lignes[i].second.value(3), Valeur(u("077000112") + QString::number(2 + i))) << i;
        EXPECT_EQ(lu.lignes[i].second.value(4), Valeur(u("0012") + QString::number(3 + i))) << i;
    }

    // Each cell of the file's columns carries a text number format ("@", 49), whatever its row's
    // tone: what a person types there again stays text.
    const tableur::Archive archive(octets);
    QList<int> formats;  // by cell-format index
    {
        QXmlStreamReader x(archive.lire(u("xl/styles.xml")));
        bool dans_cellxfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u("cellXfs")) dans_cellxfs = true;
            if (x.isEndElement() && x.name() == u("cellXfs")) dans_cellxfs = false;
            if (dans_cellxfs && x.isStartElement() && x.name() == u("xf"))
                formats << x.attributes().value(u("numFmtId")).toInt();
        }
    }
    QMap<QString, int> styles_des_cellules;
    {
        QXmlStreamReader x(archive.lire(u("xl/worksheets/sheet1.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u("c"))
                styles_des_cellules.insert(x.attributes().value(u("r")).toString(),
                                           x.attributes().value(u("s")).toInt());
        }
    }
    int vues = 0;
    for (int rang = 2; rang <= 5; ++rang)
        for (const QString& colonne : {u("D"), u("E")}) {
            const QString reference = colonne + QString::number(rang);
            ASSERT_TRUE(styles_des_cellules.contains(reference)) << reference.toStdString();
            const int s = styles_des_cellules.value(reference);
            ASSERT_LT(s, formats.size()) << reference.toStdString();
            EXPECT_EQ(formats[s], 49) << reference.toStdString();
            ++vues;
        }
    EXPECT_EQ(vues, 8);
    // The tones are still there: the error row does not look like the created one.
    EXPECT_NE(styles_des_cellules.value(u("D2")), styles_des_cellules.value(u("D3")));
}

TEST(LectureBornee, une_liste_de_chaines_trop_longue_est_refusee_sur_le_compte_qu_elle_declare) {
    // A few strings, each list declaring how many it holds: refused on the count alone past the
    // bound, before one is held; at the bound, read.
    const auto avec = [](long long declare) {
        const std::string sst = "<?xml version=\"1.0\"?><sst xmlns=\"" + std::string(essai_classeurs::NS_M) +
                                "\" count=\"" + std::to_string(declare) + "\" uniqueCount=\"" +
                                std::to_string(declare) + "\"><si><t>Nom</t></si><si><t>Sow</t></si></sst>";
        const QByteArray x = essai_classeurs::xlsx(
            {{"F", "", "<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"2\"><c t=\"s\"><v>1</v></c></row>"}});
        const tableur::Archive a(x);
        return essai_archives::archive({{"xl/workbook.xml", a.lire(u("xl/workbook.xml"))},
                                        {"xl/_rels/workbook.xml.rels", a.lire(u("xl/_rels/workbook.xml.rels"))},
                                        {"xl/worksheets/sheet1.xml", a.lire(u("xl/worksheets/sheet1.xml"))},
                                        {"xl/sharedStrings.xml", QByteArray::fromStdString(sst)}});
    };
    EXPECT_EQ(refus(u("f.xlsx"), avec(2100000)),
              u("Ce classeur est anormalement lourd une fois ouvert : il n'est pas lu."));
    EXPECT_EQ(refus(u("f.xlsx"), avec(tableur::CHAINES_PARTAGEES_MAX)), QString());
    EXPECT_EQ(tableur::_chaines_partagees(tableur::Archive(avec(tableur::CHAINES_PARTAGEES_MAX))),
              (QStringList{u("Nom"), u("Sow")}));
}

TEST(LectureBornee, une_page_web_avec_sa_dtd_ne_laisse_rien_de_sa_declaration) {
    const auto page = [](const char* html) {
        return import_modele::_borner(import_modele::_texte_html(QString::fromUtf8(html)));
    };
    struct Cas {
        const char* html;
        const char* texte;
    };
    for (const Cas& c : std::vector<Cas>{
             {"<!DOCTYPE html [\n<!ENTITY ecole \"Lycée\">\n<!ENTITY nom \"B\">\n]>\n<p>Bonjour</p>", "Bonjour"},
             {"<!doctype html [ <!ATTLIST p a CDATA \"]\"> ] >a<p>b</p>", "a\nb"},
             {"<!DOCTYPE html><p>Bonjour</p>", "Bonjour"},
         })
        EXPECT_EQ(page(c.html), QString::fromUtf8(c.texte)) << c.html;
    EXPECT_FALSE(page("<!DOCTYPE html [ <!ENTITY e \"x\"> ]><p>Bonjour</p>").contains(u("]>")));
}
