// CTest label: ecrans_usage
// Every page of the teacher's menu on a school computer's window (1016 x 560), opened by its rail
// entry and its panel row against the demo instance: its first rows in view, no text cut without
// its tooltip, nothing past the window's edge, the main table's columns of « Mes classes », the
// text book, the roll call and the timetable whole without a sideways scroll; and what the page shows reads as a person
// reads it: no ISO date, no decimal point, no run of spaces, read from the visible texts (labels, buttons, choosers,
// cells in view).
#include "soutien/banc_des_parcours.h"
#include "ui/kit/base_mesures.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

using namespace petits_ecrans;

namespace {

// The texts a person reads on the screen shown: its labels, buttons and choosers in view, and
// the cells of its tables in view.
QStringList textes_visibles(QWidget* ecran) {
    QStringList textes;
    for (QWidget* w : visibles(ecran)) {
        if (auto* l = qobject_cast<QLabel*>(w))
            textes << l->text();
        else if (auto* e = qobject_cast<widgets::EtiquetteElidee*>(w))
            textes << e->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            textes << b->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            textes << c->currentText();
        else if (auto* t = qobject_cast<QTableView*>(w); t && t->model()) {
            const QRect vue = t->viewport()->rect();
            for (int r = 0; r < t->model()->rowCount(); ++r)
                for (int c = 0; c < t->model()->columnCount(); ++c) {
                    if (t->isColumnHidden(c) || t->isRowHidden(r)) continue;
                    const QModelIndex i = t->model()->index(r, c);
                    if (!vue.intersects(t->visualRect(i))) continue;
                    textes << i.data(Qt::DisplayRole).toString();
                }
        }
    }
    return textes;
}

// The raw values among `textes`, one sentence each.
QStringList valeurs_brutes(const QStringList& textes) {
    static const QRegularExpression iso(QStringLiteral("\\b\\d{4}-\\d{2}-\\d{2}\\b"));
    // A decimal point between figures, not a version number (« 0.26.0 »).
    static const QRegularExpression point(QStringLiteral("(?<![\\d.])\\d+\\.\\d+(?![\\d.])"));
    // A gap of several spaces inside a figure or between two words (« 144  375 », « En  congé »).
    static const QRegularExpression blancs(QStringLiteral("\\w[ \\x{00A0}\\x{202F}]{2,}\\w"));
    QStringList fautes;
    for (const QString& t : textes) {
        if (t.contains(iso)) fautes << QStringLiteral("date ISO : « %1 »").arg(t);
        if (t.contains(point)) fautes << QStringLiteral("point décimal : « %1 »").arg(t);
        if (t.contains(blancs)) fautes << QStringLiteral("espaces doublés : « %1 »").arg(t);
    }
    return fautes;
}

// The main table's columns whole: no sideways scroll.
QStringList colonnes_entieres(QWidget* ecran) {
    QTableView* t = tableau_de(ecran);
    if (!t || !t->model() || t->model()->rowCount() == 0) return {};
    // The table is fitted on the turns of the event loop after its fill: on a busy machine the
    // check waits for the fitting a person sees, a little later.
    attendre([&] { return t->horizontalScrollBar()->maximum() == 0; }, 3000);
    if (t->horizontalScrollBar()->maximum() > 0)
        return {QStringLiteral("le tableau %1 défile de côté (%2 px cachés)")
                    .arg(nom(t))
                    .arg(t->horizontalScrollBar()->maximum())};
    return {};
}

}  // namespace

TEST(PagesDeLEnseignant, ChaquePageSeLitAuPremierEcranDuPetitPoste) {
    parcours::PosteEnseignant poste(/*avec_miroir=*/true);
    espace::Espace& e = *poste.espace;
    e.resize(PETITE_FENETRE);
    tourner(100);
    const QStringList codes = codes_du_menu(e);
    ASSERT_FALSE(codes.isEmpty());
    // The pages whose table must show its columns whole (the grade grid keeps the pupil's name in
    // view and brings its other cells as the keyboard reaches them).
    const QStringList entieres = {QStringLiteral("classes"), QStringLiteral("cahier"), QStringLiteral("appel"),
                                  QStringLiteral("emploi_du_temps")};
    for (const QString& voulu : entieres)
        EXPECT_TRUE(codes.contains(voulu))
            << voulu.toStdString() << " n'est pas dans son menu : " << codes.join(' ').toStdString();
    int vus = 0;
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        if (!ouvrir(e, code)) {
            ADD_FAILURE() << code.toStdString() << " ne s'ouvre pas par le rail et le volet";
            continue;
        }
        ++vus;
        QWidget* ecran = e.pages->currentWidget();
        QStringList fautes = fautes_de_l_ecran(e);
        if (entieres.contains(code)) fautes += colonnes_entieres(ecran);
        fautes += valeurs_brutes(textes_visibles(ecran));
        EXPECT_TRUE(fautes.isEmpty()) << code.toStdString() << " à 1016 x 560 :\n  "
                                      << fautes.join(QStringLiteral("\n  ")).toStdString();
    }
    EXPECT_EQ(vus, codes.size());
}
