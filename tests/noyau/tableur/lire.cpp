// CTest label: lecture_formats
// One entry for every list file: the format chosen, else read from the content, else from the
// extension, CSV last; a workbook format checked against the content; every reader's rows made
// into the one table.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"
#include "soutien/fabrique_archives.h"

#include <gtest/gtest.h>

#include <string>

using tableur::Valeur;

namespace {

using litteral::u;

std::string refus(const QString& nom, const QByteArray& octets, const QString& format = {}) {
    try {
        tableur::lire(nom, octets, nullptr, format);
        return "(lu)";
    } catch (const FichierIllisible& e) {
        return e.message().toStdString();
    }
}

const QList<QList<Valeur>> LIGNES{{u("Nom"), u("Prénom")}, {u("Dalomé"), u("Nafina")}};

QByteArray xlsx() {
    tableur::FeuilleEcrite f;
    f.nom = u("Élèves");
    f.lignes = LIGNES;
    return tableur::ecrire_xlsx({f});
}

// An OpenDocument text without any table.
QByteArray odt_sans_tableau() {
    return essai_archives::archive(
        {{"mimetype", "application/vnd.oasis.opendocument.text", true},
         {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
                         "<text:p>Bonjour</text:p></office:text></office:body></office:document-content>"}});
}

std::string xlsx_phrase(const char* libelle) {
    return std::string("Ce fichier n'est pas un ") + libelle +
           " : il est peut-être endommagé, ou d'un autre format — choisissez le bon dans la liste.";
}

}  // namespace

TEST(LireUnFichier, format_devine_par_le_contenu_puis_l_extension) {
    const QByteArray zip = xlsx();
    const QByteArray ods = tableur::ecrire_ods(u("Feuille"), LIGNES);
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 le reste", 17);
    const QByteArray texte("Nom;Prénom\n");
    struct Cas {
        const char* nom;
        QByteArray octets;
        const char* format;
    };
    const QList<Cas> cas{
        {"liste.csv", zip, "xlsx"},
        {"liste.docx", zip, "xlsx"},
        {"liste.xlsm", zip, "xlsx"},
        {"liste.ODS", zip, "ods"},
        {"liste.odt", zip, "ods"},
        {"liste.xlsx", ods, "ods"},
        {"liste.csv", ole, "xls"},
        {"", ole, "xls"},
        {"liste.YML", texte, "yaml"},
        {"liste.yaml", texte, "yaml"},
        {"liste.TXT", texte, "csv"},
        {"liste.tsv", texte, "tsv"},
        {"liste.dat", texte, "csv"},
        {"liste", texte, "csv"},
        {"", texte, "csv"},
        {"liste.xls", texte, "xls"},
        {"archive.tar.JSON", texte, "json"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(tableur::format_du_fichier(u(c.nom), c.octets), u(c.format));
    }
    // The three tables behind the guess.
    ASSERT_EQ(tableur::FORMATS().size(), 7);
    EXPECT_EQ(tableur::FORMATS().first().libelle, u("Excel (.xlsx)"));
    EXPECT_EQ(tableur::LIBELLES_FORMATS().keys(), (QStringList{"csv", "json", "ods", "tsv", "xls", "xlsx", "yaml"}));
    EXPECT_EQ(tableur::PAR_EXTENSION().size(), 10);
}

TEST(LireUnFichier, contenu_verifie_et_lecteur_choisi) {
    const QByteArray zip = xlsx();
    // An empty file before anything else, a format chosen or not.
    for (const char* format : {"", "xlsx", "csv", "yaml", "XLSX"})
        EXPECT_EQ(refus(u("liste.xlsx"), {}, u(format)), "Le fichier est vide.") << format;
    EXPECT_EQ(refus(u("liste.xlsx"), zip, u("XLSX")), "Format non reconnu : choisissez-le dans la liste.");

    // A workbook named .csv is read as the workbook it is, with its sheet.
    const tableur::Tableau t = tableur::lire(u("liste.csv"), zip);
    EXPECT_EQ(t.feuille, u("Élèves"));
    EXPECT_EQ(t.entetes, (QStringList{"Nom", u("Prénom")}));
    ASSERT_EQ(t.lignes.size(), 1);
    EXPECT_EQ(t.lignes[0].first, 2);
    // A ZIP named .odt goes to the OpenDocument reader: an Excel archive does not open there, and an
    // OpenDocument text without tables holds no sheet.
    EXPECT_EQ(refus(u("liste.odt"), zip),
              "Ce classeur LibreOffice ne s'ouvre pas : il est peut-être protégé par un mot de passe ou endommagé.");
    EXPECT_EQ(refus(u("lettre.odt"), odt_sans_tableau()), "Ce classeur ne contient aucune feuille.");
    EXPECT_EQ(
        tableur::lire(u("liste.bin"), tableur::ecrire_ods(u("Classe"), {{u("Nom"), u("Age")}, {u("A"), 12LL}})).feuille,
        u("Classe"));

    // The OLE signature goes to the legacy reader whatever the name.
    const tableur::Tableau xls = tableur::lire(u("liste.csv"), tableur::ecrire_xls(u("Ancien"), LIGNES));
    EXPECT_EQ(xls.feuille, u("Ancien"));
    EXPECT_EQ(xls.entetes, (QStringList{"Nom", u("Prénom")}));

    // Text whose name or choice says workbook is refused with the format's label; chosen as CSV
    // it is read as text.
    const QByteArray csv("Nom;Prénom\nDalomé;Nafina\n");
    EXPECT_EQ(refus(u("liste.xlsx"), csv), xlsx_phrase("Excel (.xlsx)"));
    EXPECT_EQ(refus(u("liste.xls"), "<html><table></table></html>"), xlsx_phrase("Excel 97-2003 (.xls)"));
    EXPECT_EQ(refus(u("liste.csv"), csv, u("ods")), xlsx_phrase("LibreOffice (.ods)"));
    EXPECT_EQ(refus(u("liste.csv"), zip.mid(1), u("xlsx")), xlsx_phrase("Excel (.xlsx)"));
    for (const char* nom : {"liste.csv", "liste.TXT", "liste.dat", "liste"}) {
        const tableur::Tableau c = tableur::lire(u(nom), csv);
        EXPECT_EQ(c.entetes, (QStringList{"Nom", u("Prénom")})) << nom;
        EXPECT_EQ(c.feuille, QString());
    }
    EXPECT_EQ(tableur::lire(u("liste.xlsx"), csv, nullptr, u("csv")).lignes.size(), 1);
    // A tab-separated file keeps its commas and semicolons inside the fields.
    const tableur::Tableau tsv = tableur::lire(u("liste.tsv"), "Nom\tPrénom\nDalomé; N\tNafina, A\n");
    EXPECT_EQ(tsv.lignes[0].second, (QList<Valeur>{u("Dalomé; N"), u("Nafina, A")}));

    // JSON and YAML go to their readers, whose rows make the same table.
    for (const auto& [nom, octets] :
         {std::pair{"liste.json",
                    QByteArray(R"({"titre": "6e A", "eleves": [{"Nom": "Dalomé", "Prénom": "Nafina"}]})")},
          std::pair{"liste.YML", QByteArray("titre: 6e A\neleves:\n  - {Nom: Dalomé, Prénom: Nafina}\n")}}) {
        const tableur::Tableau j = tableur::lire(u(nom), octets);
        EXPECT_EQ(j.entetes, (QStringList{"Nom", u("Prénom")})) << nom;
        ASSERT_EQ(j.lignes.size(), 1);
        EXPECT_EQ(j.lignes[0].first, 2);
        EXPECT_EQ(j.feuille, QString());
    }
    // A reader's refusal passes through unchanged.
    EXPECT_EQ(refus(u("liste.json"), "[\n{\"Nom\": }"), "Le fichier JSON est mal formé (ligne 2).");
}

TEST(LireUnFichier, exemple_du_modele_ecarte_quel_que_soit_le_format) {
    // The template's header and its example row, written as a JSON list of lists under a title:
    // the header is found on row 2, and the example row set aside as row 3.
    const tableur::TypeImport& eleves = tableur::ELEVES();
    Json lignes = Json::array({Json::array({"Liste des élèves"})});
    Json entete = Json::array(), exemple = Json::array();
    for (const tableur::Colonne& c : eleves.colonnes_du_modele()) {
        entete.push_back(json::utf8(c.libelle));
        exemple.push_back(json::utf8(c.exemple));
    }
    lignes.push_back(entete);
    lignes.push_back(exemple);
    lignes.push_back(Json::array({"Dalomé", "Nafina"}));
    const tableur::Tableau t =
        tableur::lire(u("modele.json"), QByteArray::fromStdString(json::compact(lignes)), &eleves);
    EXPECT_EQ(t.exemple_ignore, 3);
    ASSERT_EQ(t.lignes.size(), 1);
    EXPECT_EQ(t.lignes[0].first, 4);
}
