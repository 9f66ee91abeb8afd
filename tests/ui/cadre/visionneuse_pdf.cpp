// CTest label: documents_suite
// The PDF viewer on a document of many pages from the demo instance, a class's pupil cards opened
// from the pupils' list of the account's workspace: it is named by the document's title, not by
// its kept copy, counts its pages, and zooms, fits and turns the pages by its buttons and by the
// keyboard.
#include "soutien/poste_demo.h"

#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "stockage/config.h"
#include "ui/cadre/espace.h"
#include "ui/kit/document.h"
#include "ui/kit/modale.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPdfView>
#include <QPushButton>
#include <QSize>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>

using litteral::u;

TEST(DocumentsVisionneuse, le_titre_du_document_le_compte_des_pages_le_zoom_et_les_pages_au_clavier) {
    essai_ressource::PosteDemo poste({u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves")});
    // A pupil of the class with the most pupils: its cards are one a page.
    std::map<QString, int> effectifs;
    for (const Json& e : poste.banc.miroir->lister(u("eleves"))) ++effectifs[valeurs::texte_de(e, "classe")];
    QString classe;
    int pages = 0;
    for (const auto& [c, n] : effectifs)
        if (n > pages) {
            classe = c;
            pages = n;
        }
    ASSERT_GT(pages, 2);
    QString nom;
    for (const Json& e : poste.banc.miroir->lister(u("eleves")))
        if (valeurs::texte_de(e, "classe") == classe) nom = valeurs::texte_de(e, "matricule");
    ASSERT_FALSE(nom.isEmpty());
    // The pupils' list opened from the workspace's menu, as a person opens it.
    ressource::EcranRessource* e = poste.ouvrir(u("eleves"), QSize(1280, 900));
    ASSERT_NE(e, nullptr);
    espace::Espace& espace = *poste.bureau->e;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&espace));
    // The pupil found by the search (its matricule) and chosen by the mouse, then « Cartes de la classe ».
    QTest::mouseClick(e->recherche, Qt::LeftButton);
    QTest::keyClicks(e->recherche, nom);
    QTest::keyClick(e->recherche, Qt::Key_Return);
    soutien::attendre([&] { return e->tableau->rowCount() >= 1; }, 5000);
    ASSERT_GE(e->tableau->rowCount(), 1);
    QTest::mouseClick(e->tableau->viewport(), Qt::LeftButton, {},
                      e->tableau->visualRect(e->tableau->model()->index(0, 1)).center());
    ASSERT_TRUE(e->bouton_pdf_groupe && e->bouton_pdf_groupe->isEnabled());
    QTest::mouseClick(e->bouton_pdf_groupe, Qt::LeftButton);
    document::ApercuPdf* apercu = nullptr;
    soutien::attendre(
        [&] {
            for (auto* a : espace.findChildren<document::ApercuPdf*>())
                if (!a->est_finie()) apercu = a;
            return apercu != nullptr;
        },
        10000);
    ASSERT_NE(apercu, nullptr) << e->bandeau->texte().toStdString();
    const QString titre = apercu->titre->text();
    EXPECT_TRUE(titre.startsWith(u("Cartes de la classe · "))) << titre.toStdString();
    // The viewer takes the list's place in the workspace's window.
    ASSERT_TRUE(soutien::attendre([&] { return apercu->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(apercu->window()));
    EXPECT_EQ(apercu->window(), espace.window());
    ASSERT_EQ(apercu->pages(), pages);
    // Named by what it is, not by the kept copy's name.
    EXPECT_EQ(apercu->sous_titre->text(),
              document::nom_de_fichier(titre) + u(" · ") + QString::number(pages) + u(" pages"));
    EXPECT_FALSE(apercu->sous_titre->text().startsWith(u("document-")));
    EXPECT_EQ(apercu->titre->text(), titre);
    const QString sur = u(" sur ") + QString::number(pages);
    EXPECT_EQ(apercu->position->text(), u("Page 1") + sur);
    EXPECT_FALSE(apercu->bouton_page_precedente->isEnabled());

    // The keys, from the view itself.
    apercu->vue->setFocus();
    QTest::keyClick(apercu->vue, Qt::Key_PageDown);
    soutien::attendre([&] { return apercu->position->text() == u("Page 2") + sur; }, 3000);
    EXPECT_EQ(apercu->position->text(), u("Page 2") + sur);
    QTest::keyClick(apercu->vue, Qt::Key_PageDown);
    soutien::attendre([&] { return apercu->position->text() == u("Page 3") + sur; }, 3000);
    EXPECT_EQ(apercu->position->text(), u("Page 3") + sur);
    QTest::keyClick(apercu->vue, Qt::Key_PageUp);
    soutien::attendre([&] { return apercu->position->text() == u("Page 2") + sur; }, 3000);
    EXPECT_EQ(apercu->position->text(), u("Page 2") + sur);
    EXPECT_TRUE(apercu->bouton_page_precedente->isEnabled());

    const double ajuste = apercu->zoom();
    EXPECT_EQ(apercu->vue->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    QTest::keyClick(apercu->vue, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(apercu->vue->zoomMode(), QPdfView::ZoomMode::Custom);
    EXPECT_NEAR(apercu->zoom(), ajuste * document::ApercuPdf::PAS_DE_ZOOM, 0.01);
    QTest::keyClick(apercu->vue, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(apercu->vue, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(apercu->zoom(), ajuste / document::ApercuPdf::PAS_DE_ZOOM, 0.01);
    // The page read stays the page read.
    EXPECT_EQ(apercu->position->text(), u("Page 2") + sur);
    QTest::keyClick(apercu->vue, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(apercu->vue->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    EXPECT_NEAR(apercu->zoom(), ajuste, 0.01);

    // The buttons, by the mouse: to the last page, which has no next one.
    QTest::mouseClick(apercu->bouton_zoom_plus, Qt::LeftButton);
    EXPECT_NEAR(apercu->zoom(), ajuste * document::ApercuPdf::PAS_DE_ZOOM, 0.01);
    QTest::mouseClick(apercu->bouton_ajuster, Qt::LeftButton);
    EXPECT_EQ(apercu->vue->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    for (int i = 0; i < pages && apercu->bouton_page_suivante->isEnabled(); ++i)
        QTest::mouseClick(apercu->bouton_page_suivante, Qt::LeftButton);
    soutien::attendre([&] { return apercu->position->text() == u("Page ") + QString::number(pages) + sur; }, 3000);
    EXPECT_EQ(apercu->position->text(), u("Page ") + QString::number(pages) + sur);
    EXPECT_FALSE(apercu->bouton_page_suivante->isEnabled());

    // « Enregistrer sous… » writes a copy for others: under the common umask 022, 0644, while the
    // kept copy stays the user's. (The workstation's start is done here as its entry does it.)
    const mode_t masque = ::umask(022);
    config::masquer_le_processus();
    const QString copie = poste.banc.dossier.fichier(u("cle-usb/cartes.pdf"));
    QDir().mkpath(QFileInfo(copie).absolutePath());
    modale::Guichet g;
    g.fichier_a_enregistrer = [&](QWidget*, const QString&, const QString&, const QString&) { return copie; };
    modale::GuichetTemporaire guichet(g);
    QTest::mouseClick(apercu->bouton_enregistrer, Qt::LeftButton);
    EXPECT_EQ(apercu->bandeau->texte(), u("Enregistré : ") + copie);
    const auto mode = [](const QString& f) { return static_cast<int>(QFile(f).permissions()); };
    EXPECT_EQ(mode(copie), static_cast<int>(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                            QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(mode(apercu->fichier),
              static_cast<int>(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    ::umask(masque);
}
