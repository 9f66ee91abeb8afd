// CTest label: classes_cahier
// The text-book screen over a mirror fixture: the class chooser, the summary line, the cells,
// opening a session (double click, Return), the right-click menu, and the exports (the format
// from the filter and the name, the CSV bytes, a PDF QtPdf reads, a folder that cannot be written,
// and the file the extension leads to, replaced only when the person says so).
#include "ui/enseignant/cahier.h"

#include "api/capacites.h"
#include "api/client.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using ui::cahier::EcranCahier;

// Twelve validated sessions of 6e A from 1 to 12 January (the 5th without hour), one declared and
// one rejected; one validated session of 5e B; none for the class without name.
std::vector<Json> seances() {
    std::vector<Json> v;
    for (int jour = 1; jour <= 12; ++jour) {
        const std::string date = "2026-01-" + std::string(jour < 10 ? "0" : "") + std::to_string(jour);
        v.push_back(Json{{"id", "s" + std::to_string(jour)},
                         {"classe", "c1"},
                         {"statut", "valide"},
                         {"date", date},
                         {"heure_debut", jour == 5 ? "" : date + "T08:00:00+00:00"},
                         {"matiere_nom", "Français"},
                         {"enseignant_nom", "Awa Ndiaye"},
                         {"chapitre_titre", jour % 2 ? "Le récit" : ""},
                         {"chapitre_libre", "Révisions"},
                         {"contenu_traite", "Lecture; questions"},
                         {"travail_donne", jour == 12 ? "=SOMME(A1)" : "Exercice " + std::to_string(jour)}});
    }
    v.push_back(Json{{"id", "attente"}, {"classe", "c1"}, {"statut", "saisie"}, {"date", "2026-01-13"}});
    v.push_back(Json{{"id", "rejet"}, {"classe", "c1"}, {"statut", "rejetee"}, {"date", "2026-01-13"}});
    v.push_back(Json{{"id", "b1"},
                     {"classe", "c0"},
                     {"statut", "valide"},
                     {"date", "2026-01-09"},
                     {"heure_debut", "2026-01-09T10:15:00+00:00"},
                     {"matiere_nom", "Anglais"}});
    return v;
}

// The text book's menu: the home and the text book.
const QStringList MENU = {QStringLiteral("accueil"), QStringLiteral("cahier")};

// The screens' clock on 2026-01-12, which no person sets: the export's proposed name says it.
void caler(espace::Espace& e, horloge::Horloge& h) {
    for (ecran::EcranMetier* ecran : e.findChildren<ecran::EcranMetier*>()) ecran->horloge = &h;
}

// The workstation offline on the fixture's mirror, the text book not opened yet.
struct Cahier : ::testing::Test {
    soutien::DossierTemporaire dossier;  // where the exports go
    soutien::HorlogeFactice horloge{1768219200000 /* 2026-01-12T12:00:00Z */};
    soutien::EspaceSurMiroir poste{MENU};
    miroir::Miroir& miroir = *poste.miroir;
    EcranCahier* ecran = nullptr;
    QList<std::pair<QString, QVariantMap>> ouvertures;

    Cahier() {
        miroir.poser(QStringLiteral("classes"),
                     std::vector<Json>{Json{{"id", "c1"}, {"nom", "6e A"}}, Json{{"id", "c2"}, {"nom", ""}},
                                       Json{{"id", "c0"}, {"nom", "5e B"}}});
        miroir.poser(QStringLiteral("seances"), seances());
        espace::Espace& e = poste.ouvrir();
        // The text book made (not opened) before the clock is set on the workspace's screens.
        ecran = qobject_cast<EcranCahier*>(e.ecran_de(QStringLiteral("cahier")));
        caler(e, horloge);
        QObject::connect(ecran, &EcranCahier::ouvrir_ressource, [this](const QString& nom, const QVariantMap& d) {
            ouvertures.append({nom, d});
        });
    }
    // The text book's row of the panel clicked.
    void ouvrir() { ASSERT_EQ(poste.ouvrir_le_code<EcranCahier>(QStringLiteral("cahier")), ecran); }

    QString sous_titre() const { return ecran->entete->sous_titre->text(); }
    QString cellule(int r, int c) const { return soutien::texte_de_cellule(ecran->tableau, r, c); }
    // The class taken from the chooser by the keyboard.
    void choisir(const QString& classe) {
        soutien::prendre(ecran->selecteur_classe, ecran->selecteur_classe->findData(classe), poste.espace.get());
    }
    QPoint centre(int rang) const {
        return ecran->tableau->visualRect(ecran->tableau->model()->index(rang, 1)).center();
    }
    // « Exporter » clicked.
    void exporter() { soutien::cliquer(ecran->bouton_exporter); }
};

TEST_F(Cahier, les_classes_du_miroir_le_resume_et_les_cellules) {
    QList<std::pair<bool, QString>> dits;
    QObject::connect(ecran, &ecran::EcranMetier::reseau, [&](bool en_ligne, const QString& detail) {
        dits.append({en_ligne, detail});
    });
    EXPECT_EQ(ecran->titre(), QStringLiteral("Cahier de textes"));
    ouvrir();
    ASSERT_TRUE(ecran->servi.has_value());
    EXPECT_EQ(dits, (QList<std::pair<bool, QString>>{{true, QString()}}));

    // In the mirror's order on the name; a class without name under its identifier.
    ASSERT_EQ(ecran->selecteur_classe->count(), 3);
    EXPECT_EQ(ecran->selecteur_classe->itemText(0), QStringLiteral("c2"));
    EXPECT_EQ(ecran->selecteur_classe->itemText(1), QStringLiteral("5e B"));
    EXPECT_EQ(ecran->selecteur_classe->itemText(2), QStringLiteral("6e A"));
    EXPECT_EQ(ecran->classes(), (QStringList{"c2", "c0", "c1"}));
    EXPECT_EQ(ecran->selecteur_classe->currentIndex(), 0);
    EXPECT_EQ(sous_titre(), QStringLiteral("c2 · aucune séance validée"));
    EXPECT_EQ(ecran->tableau->rowCount(), 0);

    choisir(QStringLiteral("c1"));
    EXPECT_EQ(sous_titre(), QStringLiteral("6e A · 12 séances validées"));
    ASSERT_EQ(ecran->tableau->rowCount(), 12);
    ASSERT_EQ(ecran->pages.size(), 12);
    EXPECT_EQ(
        (QStringList{cellule(0, 0), cellule(0, 1), cellule(0, 2), cellule(0, 3), cellule(0, 4), cellule(0, 5)}),
        (QStringList{"12/01/2026 08:00", "Français", "Awa Ndiaye", "Révisions", "Lecture; questions", "=SOMME(A1)"}));
    EXPECT_EQ(cellule(1, 3), QStringLiteral("Le récit"));
    // Days written as every list writes them, never in ISO form; without hour, the day alone and
    // no trailing space; newest first, not validated left out.
    EXPECT_EQ(cellule(7, 0), QStringLiteral("05/01/2026"));
    EXPECT_EQ(cellule(11, 0), QStringLiteral("01/01/2026 08:00"));
    EXPECT_EQ(ecran->pages.first().identifiant, QStringLiteral("s12"));
    EXPECT_TRUE(ecran->tableau->wordWrap());
    EXPECT_FALSE(ecran->tableau->isSortingEnabled());

    choisir(QStringLiteral("c0"));
    EXPECT_EQ(sous_titre(), QStringLiteral("5e B · 1 séance validée"));
    EXPECT_EQ(cellule(0, 0), QStringLiteral("09/01/2026 10:15"));

    // A reload (F5) makes the first class current again and draws it.
    poste.touche(Qt::Key_F5);
    EXPECT_EQ(ecran->selecteur_classe->currentIndex(), 0);
    EXPECT_EQ(sous_titre(), QStringLiteral("c2 · aucune séance validée"));

    // A workstation that never downloaded (no mirror), then one whose mirror holds no class.
    soutien::EspaceSurMiroir autre(MENU);
    autre.ouvrir(/*sans_miroir=*/true);
    EcranCahier* sans = autre.ouvrir_le_code<EcranCahier>(QStringLiteral("cahier"));
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans->entete->sous_titre->text(),
              QStringLiteral("Le miroir n'est pas ouvert : synchronisez une première fois."));
    autre.ouvrir();
    sans = autre.ouvrir_le_code<EcranCahier>(QStringLiteral("cahier"));
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans->entete->sous_titre->text(), QStringLiteral("Aucune classe dans le miroir."));
    EXPECT_EQ(sans->selecteur_classe->count(), 0);
}

TEST_F(Cahier, une_seance_s_ouvre_au_double_clic_et_a_l_entree_et_le_menu_du_clic_droit) {
    ouvrir();
    choisir(QStringLiteral("c1"));
    ASSERT_EQ(ecran->tableau->rowCount(), 12);

    // A double click on the third row.
    QWidget* vue = ecran->tableau->viewport();
    const QPoint p = centre(2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, p, vue->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vue, &e);
    }
    ASSERT_EQ(ouvertures.size(), 1);
    EXPECT_EQ(ouvertures[0].first, QStringLiteral("seances"));
    EXPECT_EQ(ouvertures[0].second, (QVariantMap{{QStringLiteral("_voir"), QStringLiteral("s10")}}));

    // Return while the table has the focus opens the chosen row.
    soutien::cliquer(ecran->tableau->viewport(), centre(0));
    ASSERT_TRUE(ecran->tableau->hasFocus());
    QTest::keyClick(ecran->tableau, Qt::Key_Return);
    ASSERT_EQ(ouvertures.size(), 2);
    EXPECT_EQ(ouvertures[1].second.value(QStringLiteral("_voir")).toString(), QStringLiteral("s12"));

    // Nothing chosen (the chosen row clicked again with Ctrl): Return opens nothing.
    QTest::mouseClick(ecran->tableau->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0));
    ASSERT_TRUE(ecran->tableau->selectionModel()->selectedRows().isEmpty());
    QTest::keyClick(ecran->tableau, Qt::Key_Return);
    EXPECT_EQ(ouvertures.size(), 2);

    // Below the last row: the two entries of the screen only. On a row: open, then the copies.
    const QRect derniere = ecran->tableau->visualRect(ecran->tableau->model()->index(11, 0));
    std::unique_ptr<widgets::MenuContextuel> dessous(ecran->menu_contextuel(QPoint(5, derniere.bottom() + 20)));
    EXPECT_EQ(dessous->libelles(), (QStringList{"Exporter le cahier…", "Actualiser"}));
    EXPECT_FALSE(dessous->actions().first()->isSeparator());
    std::unique_ptr<widgets::MenuContextuel> dessus(ecran->menu_contextuel(centre(3)));
    const QStringList libelles = dessus->libelles();
    ASSERT_GE(libelles.size(), 4);
    EXPECT_EQ(libelles.first(), QStringLiteral("Ouvrir la séance"));
    EXPECT_TRUE(libelles.contains(QStringLiteral("Copier la ligne")));
    EXPECT_EQ(libelles.mid(libelles.size() - 2), (QStringList{"Exporter le cahier…", "Actualiser"}));
    ASSERT_TRUE(soutien::prendre_dans_le_menu(dessus.get(), dessus->entree(QStringLiteral("Ouvrir la séance")),
                                              ecran->tableau->viewport()->mapToGlobal(centre(3))));
    ASSERT_EQ(ouvertures.size(), 3);
    EXPECT_EQ(ouvertures[2].second.value(QStringLiteral("_voir")).toString(), QStringLiteral("s9"));
}

// The save dialog answers (path, filter) and remembers what it was asked; the question of
// replacing a file is answered `remplacer`.
struct Exports : Cahier {
    QStringList demande_vue;
    int questions = 0;
    QString question;
    bool remplacer = true;

    modale::Guichet guichet(const QString& chemin, const QString& filtre) {
        modale::Guichet g;
        g.fichier_et_filtre_a_enregistrer = [this, chemin, filtre](QWidget*, const QString& titre,
                                                                   const QString& propose, const QString& filtres) {
            demande_vue = {titre, propose, filtres};
            return std::pair{chemin, filtre};
        };
        g.executer = [this](QDialog& d) {
            ++questions;
            for (QLabel* l : d.findChildren<QLabel*>()) question += l->text() + QLatin1Char('\n');
            return static_cast<int>(remplacer ? QDialog::Accepted : QDialog::Rejected);
        };
        return g;
    }
    QString banniere() const { return ecran->bandeau->texte(); }
};

const QString PDF = QStringLiteral("PDF (*.pdf)");
const QString CSV = QStringLiteral("Tableur (*.csv)");

TEST_F(Exports, le_format_vient_du_filtre_ou_du_nom_et_le_fichier_en_prend_l_extension) {
    ouvrir();
    choisir(QStringLiteral("c1"));
    struct Cas {
        QString tape;
        QString filtre;
        QString ecrit;
        QByteArray debut;
    };
    const QByteArray bom = "\xEF\xBB\xBF";
    const QList<Cas> cas = {
        {QStringLiteral("Cahier.pdf"), CSV, QStringLiteral("Cahier.csv"), bom},
        {QStringLiteral("releve.CSV"), PDF, QStringLiteral("releve.csv"), bom},
        {QStringLiteral("cahier.txt"), PDF, QStringLiteral("cahier.pdf"), "%PDF"},
        {QStringLiteral("cahier"), PDF, QStringLiteral("cahier.pdf"), "%PDF"},
        {QStringLiteral("tableur"), CSV, QStringLiteral("tableur.csv"), bom},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tape.toStdString());
        QFile::remove(dossier.fichier(c.ecrit));
        modale::GuichetTemporaire g(guichet(dossier.fichier(c.tape), c.filtre));
        exporter();
        EXPECT_EQ(banniere(),
                  QStringLiteral("Exporté : ") + dossier.fichier(c.ecrit) + QStringLiteral(" (12 séances)."));
        EXPECT_EQ(ecran->bandeau->ton, QStringLiteral("info"));
        EXPECT_TRUE(dossier.lire(c.ecrit).startsWith(c.debut));
        if (c.tape != c.ecrit) {
            EXPECT_FALSE(dossier.existe(c.tape));
        }
    }
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(demande_vue,
              (QStringList{QStringLiteral("Exporter le cahier de textes"),
                           QDir::homePath() + QStringLiteral("/Documents/Cahier-de-textes-6e-A-2026-01-12.pdf"),
                           QStringLiteral("PDF (*.pdf);;Tableur (*.csv)")}));

    // The CSV: byte-order mark, ";", the day without the hour, every line of the class whatever
    // is selected, a formula made inert.
    soutien::cliquer(ecran->tableau->viewport(), centre(3));
    const QByteArray csv = dossier.lire(QStringLiteral("tableur.csv"));
    EXPECT_TRUE(csv.startsWith(
        bom + QByteArray("Date;Matière;Enseignant;Chapitre;Fait en classe;Travail donné\r\n"
                         "2026-01-12;Français;Awa Ndiaye;Révisions;\"Lecture; questions\";'=SOMME(A1)\r\n"
                         "2026-01-11;Français;Awa Ndiaye;Le récit;")))
        << csv.left(300).toStdString();
    EXPECT_EQ(csv.count("\r\n"), 13);
    EXPECT_FALSE(csv.contains("08:00"));
    EXPECT_TRUE(csv.contains("\r\n2026-01-05;"));

    // The PDF: QtPdf opens it, the heading names the class, the summary line under it.
    QPdfDocument document;
    ASSERT_EQ(document.load(dossier.fichier(QStringLiteral("cahier.pdf"))), QPdfDocument::Error::None);
    ASSERT_GE(document.pageCount(), 1);
    const QString texte = document.getAllText(0).text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Cahier de textes — 6e A"))) << texte.left(200).toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("6e A · 12 séances validées")));
    EXPECT_TRUE(texte.contains(QStringLiteral("2026-01-12")));
    const QSizeF page = document.pagePointSize(0);
    EXPECT_LT(page.width(), page.height());  // six columns print in portrait
}

TEST_F(Exports, sans_classe_et_dossier_impossible_a_ecrire) {
    // A workstation whose mirror holds no class.
    soutien::EspaceSurMiroir autre(MENU);
    espace::Espace& ouvert = autre.ouvrir();
    ouvert.ecran_de(QStringLiteral("cahier"));  // made before the clock is set on its screens
    caler(ouvert, horloge);
    EcranCahier* vide = autre.ouvrir_le_code<EcranCahier>(QStringLiteral("cahier"));
    ASSERT_NE(vide, nullptr);
    std::swap(ecran, vide);  // the exports below go through the empty one
    {
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("vide.csv")), CSV));
        exporter();
    }
    EXPECT_EQ(demande_vue.value(1), QDir::homePath() + QStringLiteral("/Documents/Cahier-de-textes-2026-01-12.pdf"));
    EXPECT_EQ(banniere(), QStringLiteral("Exporté : ") + dossier.fichier(QStringLiteral("vide.csv")) +
                              QStringLiteral(" (0 séance)."));
    EXPECT_EQ(dossier.lire(QStringLiteral("vide.csv")),
              QByteArray("\xEF\xBB\xBF"
                         "Date;Matière;Enseignant;Chapitre;Fait en classe;Travail donné\r\n"));
    {
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("vide")), PDF));
        exporter();
    }
    QPdfDocument document;
    ASSERT_EQ(document.load(dossier.fichier(QStringLiteral("vide.pdf"))), QPdfDocument::Error::None);
    // The heading is the title and the dash, and nothing after it.
    const QString texte = document.getAllText(0).text();
    EXPECT_TRUE(texte.contains(QStringLiteral("Cahier de textes —"))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("Cahier de textes — c"))) << texte.toStdString();

    // A folder that is a file: the writer's reason, in the error tone; the screen keeps its data.
    std::swap(ecran, vide);
    QApplication::setActiveWindow(poste.espace.get());
    ouvrir();
    choisir(QStringLiteral("c0"));
    dossier.ecrire(QStringLiteral("fichier"), "x");
    for (const QString& filtre : {PDF, CSV}) {
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("fichier/cahier")), filtre));
        exporter();
        const QString cible = dossier.fichier(QStringLiteral("fichier/cahier.") + (filtre == PDF ? "pdf" : "csv"));
        EXPECT_TRUE(banniere().startsWith(QStringLiteral("Impossible d'écrire ") + cible + QStringLiteral(" : ")))
            << banniere().toStdString();
        EXPECT_GT(banniere().size(), (QStringLiteral("Impossible d'écrire ") + cible + QStringLiteral(" : .")).size());
        EXPECT_EQ(ecran->bandeau->ton, QStringLiteral("erreur"));
    }
    EXPECT_EQ(ecran->pages.size(), 1);

    // Cancelled: nothing written, nothing said (F5 first hides the banner).
    poste.touche(Qt::Key_F5);
    ASSERT_TRUE(ecran->bandeau->isHidden());
    modale::GuichetTemporaire g(guichet(QString(), PDF));
    exporter();
    EXPECT_TRUE(ecran->bandeau->isHidden());
}

TEST_F(Exports, le_fichier_ou_mene_l_extension_n_est_remplace_qu_avec_l_accord) {
    ouvrir();
    choisir(QStringLiteral("c1"));
    dossier.ecrire(QStringLiteral("cahier.pdf"), "ancien");

    // "cahier.txt" chosen, "cahier.pdf" would be written over: asked, refused, kept.
    remplacer = false;
    {
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("cahier.txt")), PDF));
        exporter();
    }
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(question.contains(QStringLiteral("« cahier.pdf » existe déjà"))) << question.toStdString();
    EXPECT_EQ(dossier.lire(QStringLiteral("cahier.pdf")), QByteArray("ancien"));
    EXPECT_FALSE(dossier.existe(QStringLiteral("cahier.txt")));
    EXPECT_EQ(banniere(), export_::EXPORT_ANNULE);

    // Accepted: replaced in one step, nothing else left in the folder.
    remplacer = true;
    {
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("cahier.txt")), PDF));
        exporter();
    }
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(dossier.lire(QStringLiteral("cahier.pdf")).startsWith("%PDF"));
    QStringList fichiers = QDir(dossier.chemin()).entryList(QDir::Files | QDir::Hidden);
    fichiers.removeIf([](const QString& f) { return f.startsWith(QStringLiteral("base-locale.sqlite3")); });
    EXPECT_EQ(fichiers, (QStringList{QStringLiteral("cahier.pdf")}));

    // The name the dialog showed and confirmed itself, or a name leading to no file: no question.
    {
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("cahier.pdf")), PDF));
        exporter();
    }
    {
        modale::GuichetTemporaire g(guichet(dossier.fichier(QStringLiteral("neuf.txt")), CSV));
        exporter();
    }
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(dossier.existe(QStringLiteral("neuf.csv")));
}

TEST(NomDExport, une_souche_de_nom_de_fichier) {
    const QList<std::pair<QString, QString>> cas = {
        {QStringLiteral("Cahier de textes 6e A 2026-01-12"), QStringLiteral("Cahier-de-textes-6e-A-2026-01-12")},
        {QStringLiteral("Cahier de textes  2026-01-12"), QStringLiteral("Cahier-de-textes-2026-01-12")},
        {QStringLiteral("  Élèves / 2nde (S) : liste  "), QStringLiteral("Élèves-2nde-S-liste")},
        {QStringLiteral("a--b__c.d"), QStringLiteral("a-b__c.d")},
        {QStringLiteral("../../etc"), QStringLiteral("....etc")},
        {QStringLiteral("?*<>|"), QStringLiteral("document")},
        {QString(), QStringLiteral("document")},
    };
    for (const auto& [texte, souche] : cas) EXPECT_EQ(export_::export_nom(texte), souche) << texte.toStdString();
}

}  // namespace
