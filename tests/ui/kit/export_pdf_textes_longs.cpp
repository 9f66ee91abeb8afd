// CTest label: export_fidele_suite
// The PDF of a table whose one column holds very long texts, read back by QtPdf: the other
// columns keep widths that show their headers and cells whole on one line, the long texts wrap
// within a width of their own, nothing overlaps, and the pages stay few.
#include "ui/kit/export.h"

#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>

using namespace export_;

namespace {

// A text of `n` characters made of French words, so that it wraps at word boundaries.
QString long_texte(int n) {
    const QStringList mots = {QStringLiteral("exercices"), QStringLiteral("page"),     QStringLiteral("douze"),
                              QStringLiteral("relire"),    QStringLiteral("leçon"),    QStringLiteral("théorème"),
                              QStringLiteral("de"),        QStringLiteral("Pythagore")};
    QString t;
    for (int i = 0; t.size() < n; ++i) t += mots[i % mots.size()] + QLatin1Char(' ');
    return t.left(n).trimmed();
}

// The box around the characters `debut`..`debut + n` of a page's text.
QRectF boite(QPdfDocument& document, int page, int debut, int n) {
    QRectF r;
    for (const QPolygonF& p : document.getSelectionAtIndex(page, debut, n).bounds()) r = r.united(p.boundingRect());
    return r;
}

TEST(FidelePdf, UneCelluleLongueLaisseLesAutresColonnesLisibles) {
    soutien::DossierTemporaire d;
    const QStringList entetes = {QStringLiteral("Date"),    QStringLiteral("Classe"),  QStringLiteral("Matière"),
                                 QStringLiteral("Contenu"), QStringLiteral("Travail"), QStringLiteral("Durée")};
    struct Cas {
        int longueur;
        int pages_au_plus;
    };
    for (const Cas& c : {Cas{300, 1}, Cas{600, 1}}) {
        Lignes lignes;
        for (int r = 0; r < 10; ++r)
            lignes << QStringList{QStringLiteral("%1/03/2026").arg(10 + r),
                                  QStringLiteral("6e A"),
                                  QStringLiteral("Mathématiques"),
                                  r == 4 ? long_texte(c.longueur) : QStringLiteral("Cours %1 : le théorème").arg(r),
                                  QStringLiteral("Exercices p. %1").arg(40 + r),
                                  QStringLiteral("1 h")};
        const QString chemin = d.fichier(QStringLiteral("cahier-%1.pdf").arg(c.longueur));
        pdf_du_tableau(chemin, QStringLiteral("Cahier de textes"), QStringLiteral("6e A"), entetes, lignes);
        QPdfDocument document;
        ASSERT_EQ(document.load(chemin), QPdfDocument::Error::None);
        EXPECT_LE(document.pageCount(), c.pages_au_plus) << c.longueur;
        const QString texte = document.getAllText(0).text();
        // Every header whole on one line, each in a box of its own, left to right.
        QList<QRectF> boites;
        for (const QString& e : entetes) {
            const QString tete = e.toUpper();
            const qsizetype ou = texte.indexOf(tete);
            ASSERT_GE(ou, 0) << tete.toStdString() << " in\n" << texte.toStdString();
            boites << boite(document, 0, static_cast<int>(ou), static_cast<int>(tete.size()));
        }
        for (qsizetype i = 0; i < boites.size(); ++i) {
            EXPECT_LT(boites[i].height(), 2 * boites[0].height() + 1) << "one line: " << i;
            if (i > 0) {
                EXPECT_LE(boites[i - 1].right(), boites[i].left()) << "no overlap: " << i;
            }
        }
        // The short cells whole on one line, never cut into letters.
        for (const QString& court :
             {QStringLiteral("Mathématiques"), QStringLiteral("10/03/2026"), QStringLiteral("Exercices p. 40")}) {
            const qsizetype ou = texte.indexOf(court);
            ASSERT_GE(ou, 0) << court.toStdString() << " in\n" << texte.toStdString();
            const QRectF b = boite(document, 0, static_cast<int>(ou), static_cast<int>(court.size()));
            EXPECT_LT(b.height(), 2 * boites[0].height() + 1) << court.toStdString();
        }
        // The long text whole, once, over the pages.
        QString tout;
        for (int p = 0; p < document.pageCount(); ++p) tout += document.getAllText(p).text();
        tout.remove(QRegularExpression(QStringLiteral("\\s")));
        const QString attendu = QString(long_texte(c.longueur)).remove(QLatin1Char(' '));
        EXPECT_EQ(tout.count(attendu), 1) << c.longueur;
    }
}

}  // namespace
