// CTest label: export_fidele_suite
// The export of a list longer than the screen shows: every row that the search and the column
// filters keep is written, read from the mirror beyond the rows drawn, in the table's order, and
// the closing sentence says how many were written and how many the screen shows.
#include "soutien/ressource_sur_miroir.h"

#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "stockage/miroir.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using essai_ressource::Banc;

namespace {

// The records of a CSV the export wrote, each cut at ";" (no cell of these rows is quoted).
QList<QStringList> csv(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray octets = f.readAll();
    if (octets.startsWith("\xEF\xBB\xBF")) octets.remove(0, 3);
    QList<QStringList> lignes;
    for (const QString& l : QString::fromUtf8(octets).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lignes << l.split(QLatin1Char(';'));
    return lignes;
}

TEST(FideleListes, DouzeMilleLignesExporteesDepuisUnEcranQuiEnMontreCinqMille) {
    Banc banc;
    const int total = 12000, debut_6a = 4500;  // 7,500 pupils in "6e A"
    banc.eleves(total, debut_6a);
    // The pupils' list opened from the menu of a workspace over that mirror, with no server.
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_ressource::COMPTE, banc.miroir.get(), nullptr,
                                        nullptr, {QStringLiteral("eleves"), QStringLiteral("classes")});
    auto* e = soutien::ouvrir_liste_au_menu(*poste.espace, QStringLiteral("r:eleves"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->tableau->rowCount(), miroir::MAX_LIGNES);

    QString reponse;
    modale::Guichet guichet;
    guichet.fichier_et_filtre_a_enregistrer = [&](QWidget*, const QString&, const QString&, const QString&) {
        return std::pair{reponse, export_::FILTRE_CSV};
    };
    modale::GuichetTemporaire g(guichet);
    const int colonne_nom = [&] {
        for (int c = 0; c < e->colonnes().size(); ++c)
            if (e->colonnes()[c].first == u"nom_complet") return c;
        return -1;
    }();
    ASSERT_GE(colonne_nom, 0);

    struct Cas {
        const char* recherche;
        int attendues;
        int premiere;  // the rank of the first pupil written
    };
    for (const Cas& c : {Cas{"", total, 0}, Cas{"6e A", total - debut_6a, debut_6a}}) {
        QTest::mouseClick(e->recherche, Qt::LeftButton);
        QTest::keyClick(e->recherche, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e->recherche, Qt::Key_Delete);
        QTest::keyClicks(e->recherche, QLatin1String(c.recherche));
        QTest::keyClick(e->recherche, Qt::Key_Return);
        const int montrees = std::min(c.attendues, miroir::MAX_LIGNES);
        const QString premier =
            QStringLiteral("Awa Nom") + QString::number(c.premiere).rightJustified(5, QLatin1Char('0'));
        // (QTRY_ checks report to QtTest only: under GoogleTest a bounded wait, then the check.)
        soutien::attendre(
            [&] {
                return e->tableau->rowCount() == montrees &&
                       soutien::texte_de_cellule(e->tableau, 0, colonne_nom) == premier;
            },
            5000);
        ASSERT_EQ(e->tableau->rowCount(), montrees) << c.recherche;
        ASSERT_EQ(soutien::texte_de_cellule(e->tableau, 0, colonne_nom), premier) << c.recherche;

        reponse = banc.dossier.fichier(QStringLiteral("liste-%1.csv").arg(c.attendues));
        QTest::mouseClick(e->bouton_exporter, Qt::LeftButton);
        EXPECT_EQ(e->bandeau->texte(),
                  QStringLiteral("Exporté : ") + reponse + QStringLiteral(" (%1 lignes).").arg(c.attendues) +
                      QStringLiteral(" L'écran n'en montre que %1 : le fichier tient toutes celles "
                                     "que gardent la recherche et les filtres.")
                          .arg(montrees))
            << c.recherche;
        const QList<QStringList> lu = csv(reponse);
        ASSERT_EQ(lu.size(), c.attendues + 1) << c.recherche;
        // The file's own column of names (its picture column, « Photo », is not written).
        const int colonne_fichier = static_cast<int>(lu[0].indexOf(e->colonnes()[colonne_nom].second));
        ASSERT_GE(colonne_fichier, 0) << lu[0].join(QLatin1Char('|')).toStdString();
        // Every kept row once, in the table's order, beyond the drawn ones as well.
        for (int r = 0; r < c.attendues; ++r) {
            const QString attendu =
                QStringLiteral("Awa Nom") + QString::number(c.premiere + r).rightJustified(5, QLatin1Char('0'));
            ASSERT_EQ(lu[r + 1].value(colonne_fichier), attendu) << c.recherche << " row " << r;
        }
    }

    // A list that the screen shows whole says nothing more.
    QTest::mouseClick(e->recherche, Qt::LeftButton);
    QTest::keyClick(e->recherche, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e->recherche, QStringLiteral("Nom0000"));
    QTest::keyClick(e->recherche, Qt::Key_Return);
    soutien::attendre([&] { return e->tableau->rowCount() == 10; }, 5000);
    ASSERT_EQ(e->tableau->rowCount(), 10);
    reponse = banc.dossier.fichier(QStringLiteral("dix.csv"));
    QTest::mouseClick(e->bouton_exporter, Qt::LeftButton);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Exporté : ") + reponse + QStringLiteral(" (10 lignes)."));
    EXPECT_EQ(csv(reponse).size(), 11);
}

}  // namespace
