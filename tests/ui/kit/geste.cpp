// CTest label: export
// The export gesture of a screen: the save dialog answered through the modal seam, the format
// chosen from the filter and the name, the extension given, and the banner's sentence.
#include "ui/kit/export.h"

#include "api/capacites.h"
#include "api/client.h"
#include "lecteur.h"
#include "soutien/soutien.h"
#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>

using namespace export_;

namespace {

// Checks the naming functions alone, with no dialog and no file written. The filter string is
// compared whole, so adding, renaming or reordering a format has to be reflected here.
TEST(ExportGeste, FiltresFormatsEtExtensions) {
    EXPECT_EQ(
        filtres_de_tous_les_formats(),
        QStringLiteral("Tableur CSV (*.csv);;PDF (*.pdf);;Excel (.xlsx) (*.xlsx);;Excel 97-2003 (.xls) (*.xls);;"
                       "LibreOffice (.ods) (*.ods);;TSV (.tsv) (*.tsv);;JSON (.json) (*.json);;YAML (.yaml) (*.yaml);;"
                       "Page web (.html) (*.html)"));
    // No label begins another, so that the label a filter begins with names one format.
    for (const auto& a : FORMATS_TABLEUR) {
        for (const auto& b : FORMATS_TABLEUR) {
            // An entry is recognised by its address, not its label, so two entries with the same
            // label would still be caught.
            if (&a == &b) continue;
            EXPECT_FALSE(QString::fromUtf8(b.libelle).startsWith(QString::fromUtf8(a.libelle)));
        }
    }

    // `typé` is the path as the dialog returns it, `format` the format expected from it and the
    // filter, `ecrit` the path once that format's extension is in place.
    struct Cas {
        QString typé;
        QString filtre;
        const char* format;
        QString ecrit;
    };
    const QString xlsx = QStringLiteral("Excel (.xlsx) (*.xlsx)");
    const QString xls = QStringLiteral("Excel 97-2003 (.xls) (*.xls)");
    // A filter other than CSV beats the name: liste.csv under the xlsx filter gives liste.xlsx.
    // Under the CSV filter, or with none, a known extension in the name decides, in either case:
    // liste.PDF gives "pdf". An unknown or absent one falls back to csv. Only a suffix of the file
    // name counts, so the dots of /d.v2/ and of .liste are no extension, and liste.tar.json keeps
    // its .tar.
    const QList<Cas> cas = {
        {QStringLiteral("/d/liste.csv"), xlsx, "xlsx", QStringLiteral("/d/liste.xlsx")},
        {QStringLiteral("/d/liste.csv"), xls, "xls", QStringLiteral("/d/liste.xls")},
        {QStringLiteral("/d/liste.csv"), FILTRE_PDF, "pdf", QStringLiteral("/d/liste.pdf")},
        {QStringLiteral("/d/liste.ods"), FILTRE_CSV, "ods", QStringLiteral("/d/liste.ods")},
        {QStringLiteral("/d/liste.PDF"), FILTRE_CSV, "pdf", QStringLiteral("/d/liste.pdf")},
        {QStringLiteral("/d/liste.txt"), FILTRE_CSV, "csv", QStringLiteral("/d/liste.csv")},
        {QStringLiteral("/d/liste"), FILTRE_CSV, "csv", QStringLiteral("/d/liste.csv")},
        {QStringLiteral("/d/liste.YAML"), QString(), "yaml", QStringLiteral("/d/liste.yaml")},
        {QStringLiteral("/d/liste.tar.json"), QString(), "json", QStringLiteral("/d/liste.tar.json")},
        {QStringLiteral("/d.v2/liste"), QString(), "csv", QStringLiteral("/d.v2/liste.csv")},
        {QStringLiteral("/d/.liste"), QString(), "csv", QStringLiteral("/d/.liste.csv")},
        {QStringLiteral("/d/liste.html"), QStringLiteral("Page web (.html) (*.html)"), "html",
         QStringLiteral("/d/liste.html")},
    };
    for (const Cas& c : cas) {
        const QString format = format_choisi(c.typé, c.filtre);
        EXPECT_EQ(format, QLatin1String(c.format)) << c.typé.toStdString() << " / " << c.filtre.toStdString();
        // Takes the format just computed, as the export does, so a wrong choice shows here as a
        // wrong path too. An extension already there is replaced, never doubled: liste.txt becomes
        // liste.csv.
        EXPECT_EQ(avec_extension(c.typé, extension_du_format(format)), c.ecrit) << c.typé.toStdString();
    }
    // The expected path starts from the home folder read at run time, so the test does not depend
    // on the account that runs it.
    EXPECT_EQ(dans_les_documents(QStringLiteral("Élèves-2026-03-15"), QStringLiteral("csv")),
              QDir::homePath() + QStringLiteral("/Documents/Élèves-2026-03-15.csv"));
}

// A screen whose banner the test reads.
class EcranEssai : public ecran::EcranMetier {
public:
    // Both pointers go straight to the base class. The fixture's members outlive the screen, which
    // is a local variable of each test.
    EcranEssai(api::client::ClientApi* client, const capacites::Capacites* capacites)
        : EcranMetier(QStringLiteral("Essai"), client, capacites) {}

protected:
    // Nothing to fill in: the tests only look at the banner.
    void peupler(const ecran::Demande&) override {}
};

// GoogleTest builds a new fixture for each test, so the folder starts empty and the counters at
// zero every time.
class Geste : public ::testing::Test {
protected:
    // The dialog answers `reponse` with `filtre`, and remembers what it was asked.
    modale::Guichet guichet(const QString& reponse, const QString& filtre) {
        modale::Guichet g;
        // The answer is captured by value but the records are written through `this`, so the seam
        // must not be used after the fixture is gone. An empty `reponse` plays the cancelled
        // dialog.
        g.fichier_et_filtre_a_enregistrer = [this, reponse, filtre](QWidget* parent, const QString& titre,
                                                                    const QString& chemin, const QString& filtres) {
            demande_vue = {titre, chemin, filtres};
            parent_vu = parent;
            return std::pair{reponse, filtre};
        };
        // Replacing a file the extension leads to, which the dialog never showed: yes.
        g.executer = [this](QDialog&) {
            ++questions;
            return static_cast<int>(QDialog::Accepted);
        };
        return g;
    }

    DemandeExport demande(int lignes) {
        DemandeExport d;
        d.chemin_propose = dossier.fichier(QStringLiteral("Liste-2026-03-15.csv"));
        // The table is handed over as a function, which lets `lectures` count when it is really
        // read: not at all after a cancel, once for each attempt to write.
        d.tableau = [this, lignes] {
            ++lectures;
            TableauAffiche t;
            t.entetes = {QStringLiteral("Nom"), QStringLiteral("Montant")};
            for (int i = 0; i < lignes; ++i) t.lignes.append({QStringLiteral("N%1").arg(i), QStringLiteral("1 200")});
            // Column 1, counted from 0, holds numbers: its text "1 200" must come out as 1200 in
            // the ODS cell and the CSV line checked below.
            t.nombres = QSet<int>{1};
            t.titre = QStringLiteral("Liste");
            // The same text whatever `lignes` is: a banner that took its count from here instead
            // of from the rows would fail with two rows.
            t.sous_titre = QStringLiteral("3 lignes");
            return t;
        };
        return d;
    }

    soutien::DossierTemporaire dossier;
    QStringList demande_vue;
    QWidget* parent_vu = nullptr;
    int lectures = 0;
    int questions = 0;
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    capacites::Capacites capacites;
};

TEST_F(Geste, ExporteEtLeDitDansLeBandeau) {
    EcranEssai ecran(&client, &capacites);
    // The name says csv and the filter ods: the filter wins, so liste.ods is written and liste.csv
    // must not appear.
    const QString choisi = dossier.fichier(QStringLiteral("liste.csv"));
    {
        // The inner block destroys `g` before the loop below puts another seam in place.
        modale::GuichetTemporaire g(guichet(choisi, QStringLiteral("LibreOffice (.ods) (*.ods)")));
        exporter_et_dire(&ecran, demande(2));
    }
    EXPECT_EQ(parent_vu, &ecran);
    EXPECT_EQ(demande_vue,
              (QStringList{QStringLiteral("Exporter le tableau"),
                           dossier.fichier(QStringLiteral("Liste-2026-03-15.csv")), filtres_de_tous_les_formats()}));
    const QString ecrit = dossier.fichier(QStringLiteral("liste.ods"));
    EXPECT_EQ(ecran.bandeau->texte(), QStringLiteral("Exporté : ") + ecrit + QStringLiteral(" (2 lignes)."));
    EXPECT_EQ(ecran.bandeau->ton, QStringLiteral("info"));
    EXPECT_FALSE(dossier.existe(QStringLiteral("liste.csv")));
    // An ODS file is a ZIP archive whose cells are in content.xml, so the check reads what was
    // really written.
    const auto table = lecteur::table_ods(lecteur::entree(dossier.lire(QStringLiteral("liste.ods")), "content.xml"));
    // The header and two rows. It is an ASSERT because the next lines index into the table.
    ASSERT_EQ(table.lignes.size(), 3);
    EXPECT_EQ(table.lignes[1][1].type, QStringLiteral("float"));
    EXPECT_EQ(table.lignes[1][1].texte, QStringLiteral("1200"));

    // The count and its unit: none and one are singular.
    struct Cas {
        int lignes;
        const char* unite;
        const char* fin;
    };
    for (const Cas& c :
         {Cas{0, "ligne", " (0 ligne)."}, Cas{1, "séance", " (1 séance)."}, Cas{12, "séance", " (12 séances)."}}) {
        // Every row writes cahier.pdf, so from the second one on the file is already there; the
        // seam's `executer` accepts a replacement if asked.
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("cahier")), FILTRE_PDF));
        DemandeExport d = demande(c.lignes);
        d.unite = QString::fromUtf8(c.unite);
        const auto compte_rendu = exporter(&ecran, d);
        // The result is empty when the dialog is cancelled, so it is checked before being
        // dereferenced.
        ASSERT_TRUE(compte_rendu);
        EXPECT_EQ(compte_rendu->texte, QStringLiteral("Exporté : ") + dossier.fichier(QStringLiteral("cahier.pdf")) +
                                           QString::fromUtf8(c.fin));
        EXPECT_EQ(compte_rendu->ton, QStringLiteral("info"));
        EXPECT_TRUE(dossier.lire(QStringLiteral("cahier.pdf")).startsWith("%PDF"));
    }

    // A screen's own format rule: the ledger's, where only "pdf" in the filter or the name counts.
    modale::GuichetTemporaire g(
        guichet(dossier.fichier(QStringLiteral("grand.ods")), QStringLiteral("Tableur (*.csv)")));
    DemandeExport d = demande(1);
    // The screen's rule takes the place of the common one. Neither "Tableur (*.csv)" nor grand.ods
    // mentions pdf, so the answer is csv and the file becomes grand.csv, where the table of cases
    // above keeps ods for an .ods name under the CSV filter.
    d.format = [](const QString& cible, const QString& filtre) {
        return filtre.contains(QLatin1String("pdf"), Qt::CaseInsensitive) || cible.endsWith(QLatin1String(".pdf"))
                   ? QStringLiteral("pdf")
                   : QStringLiteral("csv");
    };
    EXPECT_EQ(exporter(&ecran, d)->texte, QStringLiteral("Exporté : ") + dossier.fichier(QStringLiteral("grand.csv")) +
                                              QStringLiteral(" (1 ligne)."));
    // A UTF-8 byte order mark, then the headers at once, without the title. A \x escape swallows
    // every hexadecimal digit after it: "Nom" ends it, but a header beginning with A to F would
    // need the literal split.
    EXPECT_TRUE(dossier.lire(QStringLiteral("grand.csv")).startsWith("\xEF\xBB\xBFNom;Montant\r\nN0;1200\r\n"));
}

TEST_F(Geste, AnnuleOuImpossibleAEcrire) {
    EcranEssai ecran(&client, &capacites);
    // A sentence is put in the banner first, so that a cancel that said anything would show.
    ecran.dire(QStringLiteral("avant"), QStringLiteral("info"));
    {
        // Cancelled: nothing is read, written or said.
        modale::GuichetTemporaire g(guichet(QString(), QString()));
        EXPECT_FALSE(exporter(&ecran, demande(2)));
        exporter_et_dire(&ecran, demande(2));
    }
    EXPECT_EQ(lectures, 0);
    EXPECT_EQ(ecran.bandeau->texte(), QStringLiteral("avant"));
    // Hidden files are counted too, so a dotted temporary file left behind would be noticed.
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // A folder that cannot hold the file: the sentence in the error tone, never a success, for
    // every form.
    dossier.ecrire(QStringLiteral("fichier"), "x");
    // The filters come from the offered string itself, so a format added there is tried here as
    // well.
    const QStringList filtres = filtres_de_tous_les_formats().split(QStringLiteral(";;"));
    for (const QString& filtre : filtres) {
        // "fichier" is a plain file, so nothing can be created under it, whatever rights the test
        // runs with.
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("fichier/liste")), filtre));
        exporter_et_dire(&ecran, demande(3));
        const QString cible = avec_extension(dossier.fichier(QStringLiteral("fichier/liste")),
                                             extension_du_format(format_choisi(QStringLiteral("liste"), filtre)));
        // Only the start and the final full stop are fixed; the cause given between them is left
        // free.
        EXPECT_TRUE(
            ecran.bandeau->texte().startsWith(QStringLiteral("Impossible d'écrire ") + cible + QStringLiteral(" : ")))
            << ecran.bandeau->texte().toStdString();
        EXPECT_TRUE(ecran.bandeau->texte().endsWith(QLatin1Char('.')));
        EXPECT_EQ(ecran.bandeau->ton, QStringLiteral("erreur")) << filtre.toStdString();
        EXPECT_FALSE(QFile::exists(cible));
    }
    // The cancelled calls left the count at 0, so this is one reading for each of the filters,
    // even though every write failed.
    EXPECT_EQ(lectures, filtres.size());

    // Without its own answer for the filter, the seam's plain file answer is used, the name
    // deciding the format.
    modale::Guichet simple;
    // Only a path comes back, with no filter, so the .json of the name is all there is to choose
    // from.
    simple.fichier_a_enregistrer = [this](QWidget*, const QString&, const QString&, const QString&) {
        return dossier.fichier(QStringLiteral("simple.json"));
    };
    modale::GuichetTemporaire g(std::move(simple));
    exporter_et_dire(&ecran, demande(1));
    EXPECT_EQ(ecran.bandeau->texte(), QStringLiteral("Exporté : ") + dossier.fichier(QStringLiteral("simple.json")) +
                                          QStringLiteral(" (1 ligne)."));
}

}  // namespace
