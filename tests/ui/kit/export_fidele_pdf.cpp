// CTest label: export_fidele
// The PDF of a table laid out by its own painter, read back by QtPdf: the header row on every
// page, every row once and whole, a row taller than a page carried over the next ones; and the PDF
// laid out beside the window under the veil, whose "Annuler" stops a table of 20,000 rows and
// leaves no file.
#include "ui/kit/export.h"
#include "ui/kit/occupation.h"

#include "fenetre_d_essai.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <thread>

using namespace export_;

namespace {

struct Pages {
    QList<QSizeF> tailles;
    QStringList textes;
};

Pages lire_pdf(const QString& chemin) {
    Pages p;
    QPdfDocument document;
    if (document.load(chemin) != QPdfDocument::Error::None) return p;
    for (int i = 0; i < document.pageCount(); ++i) {
        p.tailles << document.pagePointSize(i);
        p.textes << document.getAllText(i).text();
    }
    return p;
}

// Ten columns, the first a unique label, the last a number column.
QStringList entetes_dix() {
    QStringList e;
    for (int c = 0; c < 9; ++c) e << QStringLiteral("Colonne%1").arg(c);
    return e << QStringLiteral("Montant");
}

QStringList ligne_dix(int r) {
    QStringList l = {QStringLiteral("R%1x").arg(r, 5, 10, QLatin1Char('0'))};
    for (int c = 1; c < 9; ++c) l << QStringLiteral("v%1").arg(c);
    return l << QStringLiteral("1\u202F%1,50").arg(r % 1000, 3, 10, QLatin1Char('0'));
}

TEST(PdfFidele, PagesEnTetesEtRangees) {
    soutien::DossierTemporaire d;
    Lignes lignes;
    for (int r = 0; r < 300; ++r) lignes << ligne_dix(r);
    // A row taller than a page: 150 lines in one cell.
    QStringList haute = ligne_dix(300);
    QStringList lignes_hautes;
    for (int i = 0; i < 150; ++i) lignes_hautes << QStringLiteral("H%1h").arg(i, 3, 10, QLatin1Char('0'));
    haute[1] = lignes_hautes.join(QLatin1Char('\n'));
    lignes << haute << ligne_dix(301);
    const QString chemin = d.fichier(QStringLiteral("t.pdf"));
    pdf_du_tableau(chemin, QStringLiteral("Titre"), QStringLiteral("Sous-titre"), entetes_dix(), lignes, QSet<int>{9});
    const Pages p = lire_pdf(chemin);
    ASSERT_GT(p.textes.size(), 3);

    static const QRegularExpression etiquette(QStringLiteral("R(\\d{5})x"));
    static const QRegularExpression haut(QStringLiteral("H(\\d{3})h"));
    QList<int> vues, hautes;
    for (int i = 0; i < p.textes.size(); ++i) {
        // Landscape A4 beyond six columns, the header row on every page, the heading on the first only.
        EXPECT_NEAR(p.tailles[i].width(), 842, 2) << i;
        EXPECT_NEAR(p.tailles[i].height(), 595, 2) << i;
        for (const QString& e : entetes_dix()) EXPECT_TRUE(p.textes[i].contains(e.toUpper())) << "page " << i;
        EXPECT_EQ(p.textes[i].contains(QStringLiteral("Sous-titre")), i == 0) << i;
        for (const auto& m : etiquette.globalMatch(p.textes[i])) vues << m.captured(1).toInt();
        for (const auto& m : haut.globalMatch(p.textes[i])) hautes << m.captured(1).toInt();
    }
    // Every row once, in order, none lost at a page end; every line of the tall row once, in order.
    QList<int> toutes(302);
    std::iota(toutes.begin(), toutes.end(), 0);
    EXPECT_EQ(vues, toutes);
    QList<int> toutes_hautes(150);
    std::iota(toutes_hautes.begin(), toutes_hautes.end(), 0);
    EXPECT_EQ(hautes, toutes_hautes);
    EXPECT_TRUE(p.textes.join(QString()).contains(QStringLiteral("1\u202F299,50")) ||
                p.textes.join(QString()).contains(QStringLiteral("1 299,50")));
}

TEST(PdfFidele, AnnulerVingtMilleLignesNeLaisseAucunFichier) {
    soutien::DossierTemporaire d;
    essai::Fenetre fenetre;
    TableauAffiche t;
    t.entetes = entetes_dix();
    for (int r = 0; r < 20000; ++r) t.lignes << ligne_dix(r);
    t.nombres = QSet<int>{9};
    t.titre = QStringLiteral("Grand");
    const QString cible = d.fichier(QStringLiteral("grand.pdf"));

    // Once the work has begun and said so, a click on the veil's "Annuler", as the system sends it.
    qint64 fait_au_clic = -1, total = 0;
    QString texte_du_voile;
    QTimer guet;
    guet.setInterval(5);
    bool clic_sur_la_fenetre = false;
    QObject::connect(&guet, &QTimer::timeout, &guet, [&] {
        occupation::Voile* voile = occupation::voile_courant();
        if (fait_au_clic >= 0 && !clic_sur_la_fenetre) {
            // A click on the window's own button meanwhile is thrown away. Posted on a later turn:
            // queued clicks of one device share their point.
            essai::cliquer(fenetre);
            clic_sur_la_fenetre = true;
        }
        if (!voile || !voile->avancement || voile->avancement->fait() == 0 || fait_au_clic >= 0) return;
        fait_au_clic = voile->avancement->fait();
        total = voile->avancement->total();
        texte_du_voile = voile->texte;
        auto* bouton = voile->findChild<QPushButton*>(QStringLiteral("annuler_le_travail"));
        ASSERT_NE(bouton, nullptr);
        EXPECT_EQ(bouton->text(), occupation::ANNULER);
        const QPoint centre = bouton->mapTo(&fenetre, bouton->rect().center());
        const QPointF ecran(fenetre.mapToGlobal(centre));
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                fenetre.windowHandle(),
                new QMouseEvent(type, QPointF(centre), ecran, Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    });
    guet.start();
    const CompteRendu compte_rendu = exporter_vers(cible, QStringLiteral("pdf"), t, QStringLiteral("ligne"), &fenetre);
    guet.stop();

    EXPECT_EQ(compte_rendu.texte, EXPORT_ANNULE);
    EXPECT_EQ(compte_rendu.ton, QStringLiteral("info"));
    EXPECT_GT(fait_au_clic, 0);
    EXPECT_LT(fait_au_clic, total) << "cancelled before its end";
    EXPECT_EQ(texte_du_voile, MISE_EN_PAGE_PDF);
    EXPECT_FALSE(QFile::exists(cible));
    EXPECT_TRUE(QDir(d.chemin()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(fenetre.clics, 0);
    EXPECT_EQ(occupation::voile_courant(), nullptr);
    EXPECT_EQ(occupation::profondeur(), 0);
    essai::vider_les_suppressions();
    EXPECT_EQ(essai::voiles_visibles(fenetre), 0);
    EXPECT_FALSE(essai::curseur_pose());
}

TEST(PdfFidele, TravailACote) {
    essai::Fenetre fenetre;
    // On a worker thread of its own, the window painting meanwhile; its progress on the veil.
    QString fil;
    double part_vue = -1;
    std::atomic<bool> vu{false};
    QTimer regard;
    regard.setInterval(5);
    QObject::connect(&regard, &QTimer::timeout, &regard, [&] {
        occupation::Voile* voile = occupation::voile_courant();
        if (vu.load() || !voile || !voile->avancement || !voile->avancement->part()) return;
        part_vue = *voile->avancement->part();
        vu.store(true);
    });
    regard.start();
    occupation::travailler_a_cote(&fenetre, QStringLiteral("Travail…"), [&](occupation::Avancement& a) {
        fil = QThread::currentThread()->objectName();
        a.poser_total(4);
        a.poser_fait(1);
        while (!vu.load()) QThread::msleep(1);  // until the window thread has looked
    });
    regard.stop();
    EXPECT_EQ(fil, QStringLiteral("mirevo-travail"));
    EXPECT_EQ(part_vue, 0.25);

    // Escape cancels; the work ends by its own failure, which reaches the caller as it was.
    struct Arrete : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    QTimer echap;
    echap.setInterval(5);
    QObject::connect(&echap, &QTimer::timeout, &echap, [&] {
        if (occupation::voile_courant())
            QCoreApplication::postEvent(fenetre.windowHandle(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    echap.start();
    EXPECT_THROW(occupation::travailler_a_cote(&fenetre, QStringLiteral("Travail…"),
                                               [&](occupation::Avancement& a) {
                                                   while (!a.annule()) QThread::msleep(1);
                                                   throw Arrete("arrêté");
                                               }),
                 Arrete);
    echap.stop();
    EXPECT_EQ(occupation::profondeur(), 0);

    // Off the window thread, in place.
    std::thread autre([&] {
        occupation::travailler_a_cote(nullptr, QString(),
                                      [&](occupation::Avancement&) { fil = QThread::currentThread()->objectName(); });
    });
    autre.join();
    EXPECT_NE(fil, QStringLiteral("mirevo-travail"));
}

}  // namespace
