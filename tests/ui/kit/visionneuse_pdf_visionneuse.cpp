// CTest label: visionneuse_pdf
// The PDF viewer page: its subtitle (file name and page count), the first page saved as a PNG
// image, the PDF saved elsewhere, printing that fits each page in the sheet with its proportions at
// no more than 300 dpi, and its buttons reached and pressed from the keyboard alone at 1024 × 600.
#include "soutien/soutien.h"
#include "ui/kit/document.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPen>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <vector>

namespace {

// A PDF whose pages have the given sizes in points, each framed by a black line along its edges.
void ecrire_pdf(const QString& chemin, const std::vector<QSizeF>& pages) {
    QPdfWriter ecrivain(chemin);
    ecrivain.setResolution(72);
    const auto mise = [](QSizeF t) {
        return QPageLayout(QPageSize(t, QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    ecrivain.setPageLayout(mise(pages.front()));
    QPainter peintre(&ecrivain);
    for (size_t k = 0; k < pages.size(); ++k) {
        if (k > 0) {
            ecrivain.setPageLayout(mise(pages[k]));
            ecrivain.newPage();
        }
        peintre.setPen(QPen(Qt::black, 6));
        peintre.drawRect(QRectF(QPointF(3, 3), pages[k] - QSizeF(6, 6)));
    }
}

// A one-page PDF written by hand with the given media box (what no writer of Qt makes).
void ecrire_pdf_a_la_main(const QString& chemin, const QByteArray& boite) {
    QByteArray corps = "%PDF-1.4\n";
    QList<qsizetype> places;
    const auto objet = [&](const QByteArray& o) {
        places << corps.size();
        corps += o;
    };
    objet("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    objet("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    objet("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox " + boite + " >>\nendobj\n");
    const qsizetype xref = corps.size();
    corps += "xref\n0 4\n0000000000 65535 f \n";
    for (const qsizetype p : places) corps += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    corps += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(corps);
}

QString dans(const soutien::DossierTemporaire& d, const QString& chemin) {
    const QString complet = QDir(d.chemin()).filePath(chemin);
    QDir().mkpath(QFileInfo(complet).path());
    return complet;
}

// Whether a pixel is painted dark (what a page leaves unpainted is transparent).
bool fonce(QRgb p) { return qAlpha(p) > 128 && qGray(p) < 128; }

// The smallest rectangle holding the dark pixels of an image.
QRect sombre(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (fonce(image.pixel(x, y))) r = r.united(QRect(x, y, 1, 1));
    return r;
}

// The width and height of every image a PDF file holds, from its objects' dictionaries.
std::vector<QSize> images_du_pdf(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString texte = QString::fromLatin1(f.readAll());
    static const QRegularExpression image(
        QStringLiteral("/Subtype\\s*/Image[^>]*?/Width\\s+(\\d+)[^>]*?/Height\\s+(\\d+)"));
    std::vector<QSize> tailles;
    for (auto it = image.globalMatch(texte); it.hasNext();) {
        const auto m = it.next();
        tailles.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return tailles;
}

}  // namespace

TEST(VisionneusePdf, sous_titre_du_nom_et_des_pages_et_premiere_page_en_image) {
    soutien::DossierTemporaire d;
    struct Cas {
        int pages;
        QString attendu;
    };
    for (const Cas& c :
         {Cas{1, QStringLiteral("Bulletin.pdf · 1 page")}, Cas{2, QStringLiteral("Bulletin.pdf · 2 pages")},
          Cas{0, QStringLiteral("Bulletin.pdf · 0 page")}}) {
        const QString chemin = dans(d, QString::number(c.pages) + QStringLiteral("/Bulletin.pdf"));
        if (c.pages > 0)
            ecrire_pdf(chemin, std::vector<QSizeF>(static_cast<size_t>(c.pages), QSizeF(595, 842)));
        else
            d.ecrire(QString::number(c.pages) + QStringLiteral("/Bulletin.pdf"), "pas un PDF");
        document::ApercuPdf apercu(chemin, QStringLiteral("Bulletin"));
        EXPECT_EQ(apercu.sous_titre->text(), c.attendu);
        EXPECT_TRUE(apercu.sous_titre->isVisibleTo(&apercu));
        EXPECT_EQ(apercu.pages(), c.pages);
        EXPECT_GE(apercu.vue->minimumHeight(), 240);
    }

    // A page 595 points wide at 1600 px is 1600 × 2264; a page of under a point wide counts as one
    // point wide (at 2 px, 2 × 1684 instead of 2 × 6736).
    const QString a4 = dans(d, QStringLiteral("a4/Bulletin.pdf"));
    ecrire_pdf(a4, {QSizeF(595, 842)});
    const QString etroite = dans(d, QStringLiteral("etroite.pdf"));
    ecrire_pdf_a_la_main(etroite, "[0 0 0.25 842]");
    document::ApercuPdf fine(etroite, QStringLiteral("Étroite"));
    EXPECT_EQ(fine.image_de_la_page(0, 2).size(), QSize(2, 1684));

    auto* apercu = new document::ApercuPdf(a4, QStringLiteral("Bulletin de Awa"));
    EXPECT_EQ(apercu->image_de_la_page(0).size(), QSize(1600, 2264));
    EXPECT_TRUE(apercu->image_de_la_page(1).isNull());
    // "Enregistrer en image…": a cancelled dialog writes and says nothing; a chosen path gets the
    // first page as a PNG, said with that path.
    QString repondre;
    QString titre, propose, filtre;
    modale::Guichet g;
    g.fichier_a_enregistrer = [&](QWidget*, const QString& t, const QString& chemin, const QString& f) {
        titre = t;
        propose = chemin;
        filtre = f;
        return repondre;
    };
    modale::GuichetTemporaire guichet(g);
    QTest::mouseClick(apercu->bouton_image, Qt::LeftButton);
    EXPECT_EQ(titre, QStringLiteral("Enregistrer en image"));
    EXPECT_TRUE(apercu->bandeau->texte().isEmpty());
    EXPECT_FALSE(apercu->bandeau->isVisibleTo(apercu));

    repondre = dans(d, QStringLiteral("sortie/page.png"));
    const QString image = repondre;
    QTest::mouseClick(apercu->bouton_image, Qt::LeftButton);
    EXPECT_EQ(filtre, QStringLiteral("Image PNG (*.png)"));
    EXPECT_EQ(QFileInfo(propose).fileName(), QStringLiteral("Bulletin-de-Awa.png"));
    const QImage relue(image, "PNG");
    EXPECT_EQ(relue.size(), QSize(1600, 2264));
    EXPECT_EQ(apercu->bandeau->texte(), QStringLiteral("Enregistré : ") + image);
    // The PDF itself, under its own caption, said with the chosen path.
    repondre = dans(d, QStringLiteral("sortie/copie.pdf"));
    QTest::mouseClick(apercu->bouton_enregistrer, Qt::LeftButton);
    EXPECT_EQ(titre, QStringLiteral("Enregistrer le PDF"));
    EXPECT_EQ(apercu->bandeau->texte(), QStringLiteral("Enregistré : ") + repondre);
    EXPECT_EQ(d.lire(QStringLiteral("sortie/copie.pdf")), d.lire(QStringLiteral("a4/Bulletin.pdf")));
    delete apercu;
    // The shown file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(a4) && QFileInfo::exists(image));
}

TEST(VisionneusePdf, l_impression_garde_les_proportions_de_chaque_page_au_centre_de_la_feuille) {
    soutien::DossierTemporaire d;
    struct Cas {
        const char* nom;
        std::vector<QSizeF> pages;
        QRectF attendu;  // on an A4 sheet of 595 × 842 points
    };
    const double carte = 595.0 * 153 / 243, a5 = 595.0 * 420 / 595;
    for (const Cas& c : {
             Cas{"carte", {QSizeF(243, 153)}, QRectF(0, (842 - carte) / 2, 595, carte)},
             Cas{"a5_paysage", {QSizeF(595, 420)}, QRectF(0, (842 - a5) / 2, 595, a5)},
             Cas{"trois", {QSizeF(595, 842), QSizeF(595, 842), QSizeF(595, 842)}, QRectF(0, 0, 595, 842)},
         }) {
        const QString source = dans(d, QString::fromLatin1(c.nom) + QStringLiteral(".pdf"));
        const QString sortie = dans(d, QString::fromLatin1(c.nom) + QStringLiteral("-imprime.pdf"));
        ecrire_pdf(source, c.pages);
        bool a4_sans_marge = false;
        modale::Guichet g;
        g.executer = [&](QDialog& dialogue) {
            auto* impression = qobject_cast<QPrintDialog*>(&dialogue);
            if (!impression) return static_cast<int>(QDialog::Rejected);
            const QPageLayout mise = impression->printer()->pageLayout();
            a4_sans_marge = dialogue.windowTitle() == QStringLiteral("Imprimer") &&
                            mise.pageSize().id() == QPageSize::A4 && mise.orientation() == QPageLayout::Portrait &&
                            mise.margins() == QMarginsF(0, 0, 0, 0);
            impression->printer()->setOutputFormat(QPrinter::PdfFormat);
            impression->printer()->setOutputFileName(sortie);
            return static_cast<int>(QDialog::Accepted);
        };
        modale::GuichetTemporaire guichet(g);
        document::ApercuPdf apercu(source, QStringLiteral("Document"));
        QTest::mouseClick(apercu.bouton_imprimer, Qt::LeftButton);
        EXPECT_TRUE(a4_sans_marge) << c.nom;
        EXPECT_EQ(apercu.bandeau->texte(), QStringLiteral("Envoyé à l'imprimante.")) << c.nom;

        QPdfDocument imprime;
        ASSERT_EQ(imprime.load(sortie), QPdfDocument::Error::None) << c.nom;
        ASSERT_EQ(imprime.pageCount(), static_cast<int>(c.pages.size())) << c.nom;
        for (int p = 0; p < imprime.pageCount(); ++p) {
            EXPECT_EQ(imprime.pagePointSize(p).toSize(), QSize(595, 842)) << c.nom;
            const QImage feuille = imprime.render(p, QSize(595, 842));
            const QRect r = sombre(feuille);
            // The page's inside stays white.
            EXPECT_FALSE(fonce(feuille.pixel(r.center()))) << c.nom;
            EXPECT_NEAR(r.left(), c.attendu.left(), 2) << c.nom;
            EXPECT_NEAR(r.top(), c.attendu.top(), 2) << c.nom;
            EXPECT_NEAR(r.width(), c.attendu.width(), 2) << c.nom;
            EXPECT_NEAR(r.height(), c.attendu.height(), 2) << c.nom;
        }
        // Each page rasterised at no more than 300 dpi of the sheet: at most 2481 px across A4.
        const std::vector<QSize> images = images_du_pdf(sortie);
        ASSERT_EQ(images.size(), c.pages.size()) << c.nom;
        for (const QSize& t : images) {
            EXPECT_LE(t.width(), 2481) << c.nom;
            EXPECT_GE(t.width(), 2400) << c.nom;
        }
    }
}

TEST(VisionneusePdf, a_1024_sur_600_les_boutons_se_prennent_au_clavier) {
    soutien::DossierTemporaire d;
    const QString source = dans(d, QStringLiteral("Reçu-12.pdf"));
    ecrire_pdf(source, {QSizeF(595, 842), QSizeF(595, 842)});
    auto* apercu = new document::ApercuPdf(source, QStringLiteral("Reçu"));
    apercu->open();
    QWidget* fenetre = apercu->window();
    fenetre->resize(1024, 600);
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre));
    const std::vector<QPushButton*> ordre = {apercu->bouton_image, apercu->bouton_enregistrer, apercu->bouton_imprimer,
                                             apercu->bouton_fermer};
    // The row reads from left to right in that order, every button whole inside the window.
    for (size_t k = 0; k < ordre.size(); ++k) {
        const QRect place(ordre[k]->mapTo(fenetre, QPoint(0, 0)), ordre[k]->size());
        EXPECT_TRUE(ordre[k]->isVisible()) << ordre[k]->text().toStdString();
        EXPECT_TRUE(fenetre->rect().contains(place)) << ordre[k]->text().toStdString();
        if (k > 0) {
            EXPECT_LT(ordre[k - 1]->mapTo(fenetre, QPoint(0, 0)).x(), place.x());
        }
    }
    EXPECT_GE(apercu->vue->height(), 240);

    // Tab from the view reaches the buttons in the row's order.
    QTest::mouseClick(apercu->vue->viewport(), Qt::LeftButton);
    int tabulations = 0;
    while (!apercu->bouton_image->hasFocus() && tabulations++ < 20)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(apercu->bouton_image->hasFocus());
    for (size_t k = 1; k < ordre.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(ordre[k]->hasFocus()) << ordre[k]->text().toStdString();
    }
    // Space on a focused button presses it: "Enregistrer en image…" asks for a path.
    QString titre;
    modale::Guichet g;
    g.fichier_a_enregistrer = [&](QWidget*, const QString& t, const QString&, const QString&) {
        titre = t;
        return QString();
    };
    modale::GuichetTemporaire guichet(g);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(apercu->bouton_image->hasFocus());
    QTest::keyClick(apercu->bouton_image, Qt::Key_Space);
    EXPECT_EQ(titre, QStringLiteral("Enregistrer en image"));
    // And "Fermer" closes the page.
    QPointer<document::ApercuPdf> garde(apercu);
    bool fermee = false;
    QObject::connect(apercu, &modale::Page::rejected, [&] { fermee = true; });
    for (int k = 0; k < 3; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(apercu->bouton_fermer->hasFocus());
    QTest::keyClick(apercu->bouton_fermer, Qt::Key_Space);
    EXPECT_TRUE(fermee);
    EXPECT_FALSE(fenetre->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
}
