// CTest label: bureau_usage
// The unpaid list as the office meets it on a 1366×768 screen, on the demo school in a shown
// workspace: opened from its rail group and panel entry, no cell of its table is cut while the
// table is wide enough (each text, header or badge fits its column); the picture of the window
// goes to MIREVO_CAPTURE_IMPAYES when it is set (doc/impayes-1366.png), otherwise into a
// temporary folder.
#include "soutien/banc_des_parcours.h"

#include "soutien/clavier_souris.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "ui/etablissement/impayes.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

// The cells of the visible rows whose content is wider than their column, as "row, column: text".
QStringList cellules_coupees(QTableView* t) {
    QStringList coupees;
    const QAbstractItemModel* m = t->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (t->isColumnHidden(c)) continue;
        const int place = t->columnWidth(c);
        if (const QString entete = tableau::titre_de_la_colonne(t, c); !entete.isEmpty()) {
            const int w = QFontMetrics(t->horizontalHeader()->font()).horizontalAdvance(entete);
            if (w + tableau::MARGE_COLONNE > place) coupees << QStringLiteral("titre %1: %2").arg(c).arg(entete);
        }
        for (int r = 0; r < m->rowCount(); ++r) {
            const tableau::CelluleLue lue = soutien::cellule_lue(t, r, c);
            if (lue.texte.isEmpty() || t->isRowHidden(r)) continue;
            int w = 0;
            if (!lue.ton.isEmpty()) {
                w = widgets::largeur_pastille(lue.texte, widgets::police_pastille(t->font())) + tableau::MARGE;
            } else {
                const QVariant police = m->index(r, c).data(Qt::FontRole);
                w = QFontMetrics(police.isValid() ? police.value<QFont>() : t->font()).horizontalAdvance(lue.texte) +
                    tableau::MARGE_COLONNE;
            }
            if (w > place) coupees << QStringLiteral("%1, %2: %3").arg(r).arg(c).arg(lue.texte);
        }
    }
    return coupees;
}

}  // namespace

TEST(BureauSuiviListe, LesImpayesA1366PixelsNeCoupentAucuneCellule) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    QApplication::processEvents();
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Impayés")));
    auto* ecran = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    auto* t = ecran->tableau;
    ASSERT_TRUE(attendre([&] { return t->rowCount() > 0; })) << ecran->bandeau->texte().toStdString();
    // The columns are fitted once the table has its size (a queued fitting).
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

    // The table is wide enough for its content: the natural widths fit the viewport.
    int naturel = 0;
    for (int c = 0; c < t->columnCount(); ++c)
        if (!t->isColumnHidden(c)) naturel += std::min(tableau::largeur_du_contenu(t, c).first, 10000);
    ASSERT_LE(naturel, t->viewport()->width()) << "the test's premise: room is left at 1366 px";
    const QStringList coupees = cellules_coupees(t);
    EXPECT_TRUE(coupees.isEmpty()) << coupees.join(QLatin1Char('\n')).toStdString();

    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_IMPAYES");
    const QImage image = demande.isEmpty() ? e.grab().toImage() : soutien::image_au_theme_du_poste(e);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1366 * image.devicePixelRatio());
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("impayes-1366.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}
