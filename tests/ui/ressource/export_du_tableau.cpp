// CTest label: menu_ligne
// The export of a resource screen's table as it is shown: which rows and columns, the texts of
// the cells, the number columns, the format from the filter and the name, the file's extension,
// the banner's sentences, the PDF's orientation and context line, the proposed name.
#include "ui/ressource/ouvert.h"

#include "soutien/clavier_souris.h"
#include "soutien/jour_des_essais.h"

#include "catalogue/regroupement.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using essai_ressource::Banc;
using essai_ressource::BancOuvert;
using essai_ressource::chercher;
using ressource::EcranRessource;

namespace {

// Gives the school's day in the form that closes the context line, such as 15/03/2026, so the PDF
// test can append it to the sentences it expects.
QString aujourd_hui() { return soutien::aujourdhui_a_l_ecole().toString(QStringLiteral("dd/MM/yyyy")); }

// The lines of a CSV the export wrote, each cut at ";" (no cell of these tests is quoted).
QList<QStringList> csv(const QString& chemin) {
    QFile f(chemin);
    // A file that cannot be opened gives an empty list, so a caller must check the size before it
    // reads lu[0].
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray octets = f.readAll();
    // The byte order mark is expected at the head, and its three bytes are then dropped. Left in,
    // they would stick to the first header cell and break the comparison with the titles.
    EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBF"));
    octets.remove(0, 3);
    QList<QStringList> lignes;
    // Skipping empty parts keeps a closing line break from counting as a line: a header and twelve
    // rows give 13, not 14.
    for (const QString& l : QString::fromUtf8(octets).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lignes << l.split(QLatin1Char(';'));
    return lignes;
}

// Looks a row up by its record's id in e.lignes, so a test need not assume the order in which the
// screen sorts. The result also serves as the row number in the table, and -1 says the id is
// absent.
int rang_de(const EcranRessource& e, const std::string& id) {
    for (int r = 0; r < static_cast<int>(e.lignes.size()); ++r)
        if (e.lignes[static_cast<size_t>(r)]["id"] == id) return r;
    return -1;
}

// 128 pupils, the last 12 in "6e A", searched for "6e A".
EcranRessource* douze_sur_128(BancOuvert& banc) {
    // Pupils are numbered from 0, so those in « 6e A » are 116 to 127. The PDF test relies on this
    // when it looks for Nom00116.
    banc.eleves(128, 116);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    if (e) chercher(*e, QStringLiteral("6e A"));
    return e;
}

}  // namespace

TEST(ExportAffiche, rangs_colonnes_images_et_nombres) {
    BancOuvert banc;
    banc.eleves(5, 2);
    banc.poser(QStringLiteral("inscriptions"),
               {Json{{"id", "i1"}, {"eleve_nom", "Awa"}, {"montant_scolarite", 150000}, {"ecole", "E1"}},
                Json{{"id", "i2"}, {"eleve_nom", "Binta"}, {"ecole", "E1"}}});
    banc.poser(QStringLiteral("absences"),
               {Json{{"id", "a1"}, {"eleve", "e00001"}, {"date", "2026-01-12"}, {"ecole", "E1"}}});
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    const ressources::Ressource& r = *ressources::trouver(QStringLiteral("eleves"));
    QStringList titres;
    for (const auto& [cle, titre] : r.colonnes) titres << titre;

    // Out of range skipped, the others in the order given, twice gives twice.
    export_::TableauAffiche t = e->tableau_affiche(QList<int>{3, -1, 0, 99, 3});
    EXPECT_EQ(t.entetes, titres);
    // Five rows are shown, so -1 and 99 fall out of {3, -1, 0, 99, 3} and rows 3, 0, 3 remain. The
    // size is asserted because the lines below index into the result.
    ASSERT_EQ(t.lignes.size(), 3);
    EXPECT_EQ(t.lignes[0][1], QStringLiteral("Awa Nom00003"));
    EXPECT_EQ(t.lignes[1][1], QStringLiteral("Awa Nom00000"));
    EXPECT_EQ(t.lignes[2], t.lignes[0]);
    // The photo column is hidden (no pupil has one) and still exported, empty.
    ASSERT_EQ(r.colonnes[0].first, QStringLiteral("photo"));
    EXPECT_TRUE(e->tableau->isColumnHidden(0));
    for (const QStringList& l : t.lignes) EXPECT_EQ(l[0], QString());
    // An empty list is no row at all, not the whole table.
    t = e->tableau_affiche(QList<int>{});
    // A call without an argument exports the whole table, so an empty list has to stay distinct
    // from no list. The headers are still filled in, which is what lets a file hold the header
    // alone.
    EXPECT_EQ(t.entetes, titres);
    EXPECT_TRUE(t.lignes.isEmpty());
    // Shown, the photo column exports empty cells too.
    banc.poser(QStringLiteral("eleves"), {Json{{"id", "e00001"},
                                               {"nom", "Nom00001"},
                                               {"nom_complet", "Awa Nom00001"},
                                               {"photo", "/media/photos/e1.jpg"},
                                               {"ecole", "E1"}}});
    // The table must be refreshed after the mirror changes: whether the photo column is hidden
    // depends on the records shown.
    essai_ressource::actualiser(*e);
    EXPECT_FALSE(e->tableau->isColumnHidden(0));
    t = e->tableau_affiche();
    // Posting e00001 alone updates that pupil and leaves the other four in place, hence still five
    // rows.
    ASSERT_EQ(t.lignes.size(), 5);
    for (const QStringList& l : t.lignes) EXPECT_EQ(l[0], QString());

    // Number columns from the exported rows only.
    auto* inscriptions = banc.ouvrir(QStringLiteral("inscriptions"));
    ASSERT_NE(inscriptions, nullptr);
    // Pins the position of the amount, since the index 4 is written out in the checks below.
    ASSERT_EQ(inscriptions->colonnes()[4].first, QStringLiteral("montant_scolarite"));
    const int avec = rang_de(*inscriptions, "i1");
    const int sans = rang_de(*inscriptions, "i2");
    // i1 holds an amount and i2 does not, so column 4 counts as a number column when i1 is
    // exported and drops out when i2 is exported alone, though both stand in the same table.
    EXPECT_EQ(inscriptions->tableau_affiche(QList<int>{avec}).nombres, QSet<int>{4});
    EXPECT_EQ(inscriptions->tableau_affiche(QList<int>{sans}).nombres, QSet<int>{});
    // The cell is compared with the text the table displays, not with the raw 150000. Indexing the
    // export with avec works because an export without a list keeps the table's row order.
    EXPECT_EQ(inscriptions->tableau_affiche().lignes[avec][4],
              soutien::texte_de_cellule(inscriptions->tableau, avec, 4));

    // One row per pupil exports the per-pupil columns; the detail, the catalogue's.
    auto* absences = banc.ouvrir(QStringLiteral("absences"));
    ASSERT_NE(absences, nullptr);
    // The screen opens grouped by pupil, and the first half of this check depends on it; the click
    // on the detail button below leaves that mode.
    ASSERT_TRUE(absences->par_eleve);
    QStringList par_eleve;
    for (const auto& [cle, titre] : regroupement::COLONNES().value(QStringLiteral("absences"))) par_eleve << titre;
    t = absences->tableau_affiche();
    EXPECT_EQ(t.entetes, par_eleve);
    ASSERT_EQ(t.lignes.size(), 1);
    // The absence itself carries just the pupil's id, e00001, so the name exported here is the one
    // the screen found for that id.
    EXPECT_EQ(t.lignes[0][0], QStringLiteral("Awa Nom00001"));
    soutien::cliquer(absences->bouton_detail);
    ASSERT_TRUE(absences->bouton_detail->isChecked());
    QStringList detail;
    for (const auto& [cle, titre] : ressources::trouver(QStringLiteral("absences"))->colonnes) detail << titre;
    EXPECT_EQ(absences->tableau_affiche().entetes, detail);
}

TEST(ExportAffiche, format_du_filtre_extension_et_phrases) {
    BancOuvert banc;
    auto* e = douze_sur_128(banc);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->lignes.size(), 12u);
    const QString xlsx = QStringLiteral("Excel (.xlsx) (*.xlsx)");
    struct Cas {
        const char* tape;
        QString filtre;
        const char* ecrit;
    };
    int n = 0;
    // Taken together the cases give the rule. A filter other than CSV decides the format, so
    // liste.csv under the Excel filter becomes liste.xlsx. Under the CSV filter a known extension
    // in the name wins, whatever its case (liste.PDF gives liste.pdf), while an unknown one or
    // none ends in .csv.
    for (const Cas& c :
         {Cas{"liste.csv", xlsx, "liste.xlsx"}, Cas{"liste.csv", export_::FILTRE_PDF, "liste.pdf"},
          Cas{"liste.ods", export_::FILTRE_CSV, "liste.ods"}, Cas{"liste.PDF", export_::FILTRE_CSV, "liste.pdf"},
          Cas{"liste.txt", export_::FILTRE_CSV, "liste.csv"}, Cas{"liste", export_::FILTRE_CSV, "liste.csv"}}) {
        // A folder per case lets the listing below prove that exactly one file was written and
        // that nothing was left under the typed name.
        const QString dossier = banc.dossier.fichier(QStringLiteral("cas%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(dossier));
        e->exporter_vers(dossier + QLatin1Char('/') + QLatin1String(c.tape), c.filtre);
        const QString ecrit = dossier + QLatin1Char('/') + QLatin1String(c.ecrit);
        EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{QLatin1String(c.ecrit)}) << c.tape;
        EXPECT_GT(QFile(ecrit).size(), 0) << c.tape;
        EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Exporté : ") + ecrit + QStringLiteral(" (12 lignes)."))
            << c.tape;
        EXPECT_EQ(e->bandeau->ton, QStringLiteral("info")) << c.tape;
    }

    // A target that cannot be written: the system's sentence, whatever the format.
    QFile bloc(banc.dossier.fichier(QStringLiteral("bloc")));
    ASSERT_TRUE(bloc.open(QIODevice::WriteOnly));
    bloc.close();
    for (const auto& [filtre, extension] :
         {std::pair{export_::FILTRE_CSV, "csv"}, std::pair{xlsx, "xlsx"}, std::pair{export_::FILTRE_PDF, "pdf"}}) {
        // The name asked for is liste.csv in all three rounds, yet the sentence must name the file
        // with the filter's extension: the extension is settled before the write is tried.
        const QString cible = banc.dossier.fichier(QStringLiteral("bloc/liste.") + QLatin1String(extension));
        e->exporter_vers(banc.dossier.fichier(QStringLiteral("bloc/liste.csv")), filtre);
        const QString debut = QStringLiteral("Impossible d'écrire ") + cible + QStringLiteral(" : ");
        EXPECT_TRUE(e->bandeau->texte().startsWith(debut)) << e->bandeau->texte().toStdString();
        // The reason that follows the colon is worded by the system and differs between platforms,
        // so the test checks that there is one and not what it says.
        EXPECT_GT(e->bandeau->texte().size(), debut.size()) << extension;
        EXPECT_EQ(e->bandeau->ton, QStringLiteral("erreur")) << extension;
    }

    // No row: the header alone; one row, « ligne » without s.
    e->exporter_vers(banc.dossier.fichier(QStringLiteral("vide.csv")), export_::FILTRE_CSV, QList<int>{});
    // French keeps the singular for zero, so 0 and 1 both read « ligne » and 12 reads « lignes ».
    EXPECT_TRUE(e->bandeau->texte().endsWith(QStringLiteral(" (0 ligne).")));
    EXPECT_EQ(csv(banc.dossier.fichier(QStringLiteral("vide.csv"))).size(), 1);
    e->exporter_vers(banc.dossier.fichier(QStringLiteral("une.csv")), export_::FILTRE_CSV, QList<int>{5});
    EXPECT_TRUE(e->bandeau->texte().endsWith(QStringLiteral(" (1 ligne).")));

    // The CSV read back is the table as shown, header and cells, but for the picture column
    // (« Photo »), which holds no text and is left out of a file.
    e->exporter_vers(banc.dossier.fichier(QStringLiteral("tout.csv")));
    const QList<QStringList> lu = csv(banc.dossier.fichier(QStringLiteral("tout.csv")));
    ASSERT_EQ(lu.size(), 13);
    QStringList titres;
    QList<int> ecrites;
    // Collects the titles expected in the file and, in ecrites, the table index of the columns
    // kept. Both are needed because leaving out a column shifts the ones after it: position k in
    // the file is table column ecrites[k].
    for (int c = 0; c < e->colonnes().size(); ++c)
        if (!tableau::colonne_d_image(e->colonnes()[c].first)) {
            titres << e->colonnes()[c].second;
            ecrites << c;
        }
    // Exactly one column may be missing; without this check, a wider exclusion would shrink the
    // expected header along with the file's and pass.
    ASSERT_EQ(ecrites.size(), e->colonnes().size() - 1);
    EXPECT_EQ(lu[0], titres);
    for (int r = 0; r < 12; ++r) {
        QStringList montre;
        for (const int c : ecrites) montre << soutien::texte_de_cellule(e->tableau, r, c);
        EXPECT_EQ(lu[r + 1], montre) << r;
    }
    EXPECT_EQ(lu[1][3], QStringLiteral("Féminin"));
    // File column 4 is table column 5, because the picture column at the front is not written.
    EXPECT_EQ(lu[1][4], soutien::texte_de_cellule(e->tableau, 0, 5));
    EXPECT_TRUE(lu[1][4].contains(QLatin1Char('/')));  // the date as it reads, not the server's
}

TEST(ExportAffiche, pdf_orientation_et_ligne_du_contexte) {
    BancOuvert banc;
    auto* e = douze_sur_128(banc);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->bandeau_du_contexte(), QStringLiteral("12 lignes sur 128 · recherche « 6e A » · ") + aujourd_hui());
    chercher(*e, QStringLiteral("   "));
    // A search made of spaces counts as none: the total stands alone, without « sur 128 » and
    // without the search's part.
    EXPECT_EQ(e->bandeau_du_contexte(), QStringLiteral("128 lignes · ") + aujourd_hui());
    chercher(*e, QStringLiteral("6e A"));
    const QString chemin = banc.dossier.fichier(QStringLiteral("eleves.pdf"));
    // No filter is given here, so the format comes from the .pdf in the name.
    e->exporter_vers(chemin);
    ASSERT_EQ(e->bandeau->ton, QStringLiteral("info")) << e->bandeau->texte().toStdString();
    QPdfDocument document;
    ASSERT_EQ(document.load(chemin), QPdfDocument::Error::None);
    // Only the first page is read, which is where the context line and the first of the twelve
    // pupils must stand.
    const QString texte = document.getAllText(0).text();
    EXPECT_TRUE(texte.contains(QStringLiteral("12 lignes sur 128"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Awa Nom00116"))) << texte.toStdString();

    // Seven columns lie in landscape, six stand in portrait.
    banc.poser(QStringLiteral("documents-delivres"), {Json{{"id", "d1"}, {"reference", "CS-1"}, {"ecole", "E1"}}});
    banc.poser(QStringLiteral("inscriptions"), {Json{{"id", "i1"}, {"eleve_nom", "Awa"}, {"ecole", "E1"}}});
    for (const auto& [nom, paysage] : {std::pair{"documents-delivres", true}, std::pair{"inscriptions", false}}) {
        auto* ecran = banc.ouvrir(QString::fromUtf8(nom));
        ASSERT_NE(ecran, nullptr) << nom;
        // Checks the premise before the orientation: a column added to either list fails here,
        // with the list's name, rather than as a puzzling page shape.
        ASSERT_EQ(ecran->colonnes().size(), paysage ? 7 : 6) << nom;
        const QString pdf = banc.dossier.fichier(QString::fromUtf8(nom) + QStringLiteral(".pdf"));
        ecran->exporter_vers(pdf, export_::FILTRE_PDF);
        QPdfDocument lu;
        ASSERT_EQ(lu.load(pdf), QPdfDocument::Error::None) << nom;
        const QSizeF page = lu.pagePointSize(0);
        // One comparison covers both cases, since paysage is also the expected result of width
        // greater than height.
        EXPECT_EQ(page.width() > page.height(), paysage) << nom;
    }
}

TEST(ExportAffiche, nom_propose_et_lignes_choisies) {
    struct Cas {
        const char* texte;
        const char* nom;
    };
    // Runs of spaces and separators shrink to one hyphen and are trimmed at the ends, while
    // accents and digits stay. So " a · b : c " gives a-b-c, and a text with nothing else in it
    // falls back to « document ».
    for (const Cas& c : {Cas{"Notes / 6e 2026-03-15", "Notes-6e-2026-03-15"},
                         Cas{"Élèves 2026-03-15", "Élèves-2026-03-15"}, Cas{" a · b : c ", "a-b-c"},
                         Cas{"Reçus -- mars", "Reçus-mars"}, Cas{"/ : ·", "document"}, Cas{"", "document"}})
        EXPECT_EQ(ressource::export_nom(QString::fromUtf8(c.texte)), QString::fromUtf8(c.nom)) << c.texte;

    Banc banc;
    // The catalogue's entry is copied so that the changed title, picked for its slash, stays
    // within this test.
    ressources::Ressource notes = *ressources::trouver(QStringLiteral("notes"));
    notes.titre = QStringLiteral("Notes / 6e");
    EcranRessource ecran(notes, nullptr, nullptr);
    ecran.miroir = banc.miroir.get();
    QStringList demandes;
    QString reponse;
    QString filtre_choisi;
    modale::Guichet guichet;
    // The answers are captured by reference and read when the dialog is asked for. Both strings
    // are empty at first, which stands for a cancelled dialog; they are filled further down for
    // the second export.
    guichet.fichier_et_filtre_a_enregistrer = [&](QWidget*, const QString& titre, const QString& chemin,
                                                  const QString& filtres) {
        demandes = {titre, chemin, filtres};
        return std::pair{reponse, filtre_choisi};
    };
    // This lives until the end of the test, so it also answers the dialog of the second screen
    // below.
    modale::GuichetTemporaire g(guichet);
    // « Exporter… » clicked; the system's file dialog is answered by the test's counter.
    ecran.resize(1280, 800);
    // The widget is laid out and takes clicks as if shown, without a window appearing on the
    // desktop.
    ecran.setAttribute(Qt::WA_DontShowOnScreen);
    soutien::montrer(ecran);
    soutien::cliquer(ecran.bouton_exporter);
    EXPECT_EQ(demandes,
              (QStringList{QStringLiteral("Exporter le tableau"),
                           export_::dans_les_documents(QStringLiteral("Notes-6e-") +
                                                           soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate),
                                                       QStringLiteral("csv")),
                           export_::filtres_de_tous_les_formats()}));
    EXPECT_TRUE(ecran.bandeau->texte().isEmpty());  // cancelled: nothing said, nothing written

    // The menu's export of the chosen rows: those rows, in table order.
    BancOuvert poste;
    poste.eleves(6, 0);
    auto* e = poste.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    // Aims at column 1 because column 0 is the photo column, hidden when no pupil has a picture,
    // and a hidden cell has no area to click.
    const auto cellule = [&](int r) { return e->tableau->visualRect(e->tableau->model()->index(r, 1)).center(); };
    // The rows are chosen in the order 4, 1, 2 on purpose: the names read back at the end must
    // come as 1, 2, 4, so click order cannot pass for table order.
    QTest::mouseClick(e->tableau->viewport(), Qt::LeftButton, Qt::NoModifier, cellule(4));
    for (int r : {1, 2}) QTest::mouseClick(e->tableau->viewport(), Qt::LeftButton, Qt::ControlModifier, cellule(r));
    std::unique_ptr<widgets::MenuContextuel> menu(e->menu_contextuel(cellule(2)));
    QAction* exporter = menu->entree(QStringLiteral("Exporter les 3 lignes choisies…"));
    ASSERT_NE(exporter, nullptr);
    // The answer must be in place before the menu entry is triggered. It has no extension, and the
    // CSV filter turns « choix » into choix.csv.
    reponse = banc.dossier.fichier(QStringLiteral("choix"));
    filtre_choisi = export_::FILTRE_CSV;
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu.get(), exporter, QPoint(100, 100)));
    menu.reset();
    const QString ecrit = banc.dossier.fichier(QStringLiteral("choix.csv"));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Exporté : ") + ecrit + QStringLiteral(" (3 lignes)."));
    const QList<QStringList> lu = csv(ecrit);
    ASSERT_EQ(lu.size(), 4);
    // The names are the file's first column: the picture column is not written.
    EXPECT_EQ(lu[0][0], QStringLiteral("Élève"));
    EXPECT_EQ(lu[1][0], QStringLiteral("Awa Nom00001"));
    EXPECT_EQ(lu[2][0], QStringLiteral("Awa Nom00002"));
    EXPECT_EQ(lu[3][0], QStringLiteral("Awa Nom00004"));
}
