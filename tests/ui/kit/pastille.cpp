// CTest label: kit
// The status pill: its width, and where its capsule, dot and text are painted.
#include "enregistreur.h"
#include "soutien/impression.h"
#include "soutien/theme_pose.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

using kit_tests::Enregistreur;
using kit_tests::Trace;

namespace {

// The cast is needed because instance() returns a QCoreApplication pointer, while the theme is
// applied to a QApplication. One must already exist when a test calls this, since the result is
// dereferenced unchecked.
QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// The pointers borrow traces held by the recorder, so a Dessin is valid only as long as its
// Enregistreur. Null means that nothing of that kind was drawn, which is how a pill without a dot
// shows up.
struct Dessin {
    const Trace* capsule = nullptr;
    const Trace* point = nullptr;
    const Trace* texte = nullptr;
};

// The style sheet may fill the label with a transparent background first: the capsule is the
// first shape drawn with a visible brush.
Dessin lire(Enregistreur& e) {
    Dessin d{nullptr, e.premiere(Trace::Ellipse), e.premiere(Trace::Texte)};
    for (const Trace& t : e.traces()) {
        // Both brush tests count: a default QBrush has style NoBrush but an opaque black colour,
        // so alpha alone would accept an unfilled shape.
        if (t.genre == Trace::Forme && t.brosse.style() != Qt::NoBrush && t.brosse.color().alpha() > 0) {
            d.capsule = &t;
            break;
        }
    }
    return d;
}

// Paints a pill widget, shown at `largeur` (its hinted width when 0), into a recorder.
Dessin peindre(widgets::Pastille& p, Enregistreur& e, int largeur = 0) {
    p.setAttribute(Qt::WA_DontShowOnScreen);
    p.show();
    // Resizing comes after show(), which polishes the widget, so the hint is read with its final
    // style.
    p.resize(largeur ? largeur : p.sizeHint().width(), widgets::HAUTEUR_PASTILLE);
    p.render(&e, QPoint(), QRegion(), {});  // the pill's own painting, no window background
    return lire(e);
}

}  // namespace

TEST(Pastille, LaLargeurEstLAvancePlusLesMarges) {
    const QFont police = widgets::police_pastille(QFont("IBM Plex Sans"));
    EXPECT_DOUBLE_EQ(police.pointSizeF(), 9.5);
    EXPECT_EQ(police.weight(), QFont::DemiBold);
    // With no text the width is the fixed part alone: 22 of margins plus 11 for the dot and its
    // gap.
    EXPECT_EQ(widgets::largeur_pastille("", police), 33);
    EXPECT_EQ(widgets::largeur_pastille("", police, false), 22);
    const int avance = QFontMetrics(police).horizontalAdvance("17 en attente");
    EXPECT_EQ(widgets::largeur_pastille("17 en attente", police), avance + 33);
    EXPECT_EQ(widgets::largeur_pastille("17 en attente", police, false), avance + 22);
}

TEST(Pastille, CapsulePointEtTexteALeurPlace) {
    const theme::Theme& t = theme::appliquer(app(), "sombre");
    widgets::Pastille p("Payé", "ok");
    EXPECT_EQ(p.height(), 22);
    EXPECT_EQ(p.sizeHint(), QSize(widgets::largeur_pastille("Payé", p.font()), 22));
    Enregistreur e;
    const Dessin d = peindre(p, e);
    ASSERT_TRUE(d.capsule && d.point && d.texte);
    const int w = p.sizeHint().width();
    // The frame is one pixel narrower and lower than the widget: 21 high, radius 10.5.
    EXPECT_EQ(d.capsule->cadre, QRectF(0, 0, w - 1, 21));
    // This point is the centre of the right-hand arc: one radius in from the frame's right edge,
    // at half its height.
    EXPECT_TRUE(d.capsule->chemin.contains(QPointF(w - 1 - 10.5, 10.5)));
    EXPECT_FALSE(d.capsule->chemin.contains(QPointF(1, 1)));  // rounded corners
    EXPECT_EQ(d.capsule->brosse.color(), widgets::couleur(t.ok_fond));
    // The dot spans y 8 to 13, so its centre is at 10.5, the middle of the 21 high frame.
    EXPECT_EQ(d.point->cadre, QRectF(9, 8, 5, 5));
    EXPECT_EQ(d.point->brosse.color(), QColor(t.ok));
    // The text starts after the left margin of 9 and the 11 taken by the dot (5) and the gap
    // behind it (6).
    EXPECT_DOUBLE_EQ(d.texte->origine.x(), 20.0);
    EXPECT_EQ(d.texte->texte, "Payé");
    EXPECT_EQ(d.texte->stylo.color(), QColor(t.ok));
}

TEST(Pastille, SansPointLeTexteCommenceALaMarge) {
    theme::appliquer(app(), "sombre");
    widgets::Pastille avec("Conflit", "erreur");
    widgets::Pastille sans("Conflit", "erreur", false);
    EXPECT_EQ(sans.sizeHint().width(), avec.sizeHint().width() - 11);
    Enregistreur e;
    const Dessin d = peindre(sans, e);
    // The dot is left out of this check because its absence is what the test expects.
    ASSERT_TRUE(d.capsule && d.texte);
    EXPECT_EQ(d.point, nullptr);
    // Without the dot the text moves left from 20 to 9, the same 11 pixels the width loses.
    EXPECT_DOUBLE_EQ(d.texte->origine.x(), 9.0);
}

TEST(Pastille, UnTonInconnuPeintEnNeutre) {
    const soutien::ThemePose clair("clair");
    const theme::Theme& t = clair.theme();
    for (const char* ton : {"info", "", "neutre"}) {
        widgets::Pastille p("Brouillon", ton);
        // Each tone needs a fresh recorder, since lire keeps the first matching trace and would
        // otherwise return the previous tone's.
        Enregistreur e;
        const Dessin d = peindre(p, e);
        ASSERT_TRUE(d.capsule && d.point && d.texte) << ton;
        EXPECT_EQ(d.capsule->brosse.color(), widgets::couleur(t.fond_3)) << ton;
        EXPECT_EQ(d.point->brosse.color(), QColor(t.texte_faible)) << ton;
        EXPECT_EQ(d.texte->stylo.color(), QColor(t.texte_faible)) << ton;
    }
}

TEST(Pastille, EtireeLaCapsuleSAllongeEtLeContenuResteAGauche) {
    theme::appliquer(app(), "sombre");
    QWidget rangee;
    auto* disposition = new QHBoxLayout(&rangee);
    disposition->setContentsMargins(0, 0, 0, 0);
    // The row owns both the pill and the layout through Qt parenting, so neither is deleted by
    // hand.
    auto* p = new widgets::Pastille("Payé", "ok", true, &rangee);
    // The expanding policy lets the layout stretch the pill to the full 300 pixels instead of
    // leaving it at its hinted width.
    p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    disposition->addWidget(p);
    rangee.setAttribute(Qt::WA_DontShowOnScreen);
    rangee.resize(300, 22);
    rangee.show();
    ASSERT_EQ(p->width(), 300);
    Enregistreur e;
    // Rendered directly because peindre would first resize the pill back to its hinted width.
    p->render(&e, QPoint(), QRegion(), {});
    const Dessin d = lire(e);
    ASSERT_TRUE(d.capsule && d.point && d.texte);
    EXPECT_EQ(d.capsule->cadre, QRectF(0, 0, 299, 21));
    EXPECT_EQ(d.point->cadre.left(), 9);
    EXPECT_DOUBLE_EQ(d.texte->origine.x(), 20.0);
}

TEST(Pastille, UnTexteTropLongEstCoupeSansPointsDeSuspension) {
    theme::appliquer(app(), "sombre");
    Enregistreur e(400, 40);
    QPainter peintre(&e);
    const QFont police = widgets::police_pastille(QFont("IBM Plex Sans"));
    const QString long_texte = "Une très longue raison de refus venue du serveur";
    // The shared paint function is called on a rectangle away from the origin, so the expected
    // positions below also prove that its x and y offsets are applied.
    widgets::peindre_pastille(peintre, QRectF(10, 5, 80, 22), long_texte, "alerte", police);
    peintre.end();
    const Dessin d = lire(e);
    ASSERT_TRUE(d.texte);
    EXPECT_EQ(d.texte->texte, long_texte);  // no ellipsis added
    // The whole string is handed to the painter, so the clip is the only thing keeping it inside
    // the capsule.
    ASSERT_TRUE(d.texte->decoupe_active);
    EXPECT_EQ(d.texte->decoupe.boundingRect(), QRect(30, 5, 51, 22));  // x 10+9+11, right edge 90-9
}

TEST(Pastille, LEtatDuPeintreEstRendu) {
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter peintre(&image);
    // Pen, brush, font and antialiasing are all set to values unlike the pill's own, so any
    // setting left behind by the painting shows in the comparisons.
    const QPen stylo(QColor(1, 2, 3), 3);
    const QBrush brosse(QColor(4, 5, 6), Qt::Dense4Pattern);
    const QFont police("DejaVu Sans", 17);
    peintre.setPen(stylo);
    peintre.setBrush(brosse);
    peintre.setFont(police);
    peintre.setRenderHint(QPainter::Antialiasing, false);
    widgets::peindre_pastille(peintre, QRectF(0, 0, 120, 22), "Payé", "ok", widgets::police_pastille(police));
    EXPECT_EQ(peintre.pen(), stylo);
    EXPECT_EQ(peintre.brush(), brosse);
    EXPECT_EQ(peintre.font(), police);
    EXPECT_FALSE(peintre.renderHints().testFlag(QPainter::Antialiasing));
}

TEST(Pastille, UnAutreModeChangeLesCouleursAuProchainRendu) {
    const theme::Theme& sombre = theme::appliquer(app(), "sombre");
    widgets::Pastille p("3 en attente", "alerte");
    Enregistreur avant;
    const Dessin d1 = peindre(p, avant);
    ASSERT_TRUE(d1.capsule);
    // The dark colour is checked before the next theme is applied, so the comparison does not
    // depend on what the reference holds afterwards.
    EXPECT_EQ(d1.capsule->brosse.color(), widgets::couleur(sombre.alerte_fond));
    const QSize taille = p.size();
    const theme::Theme& clair = theme::appliquer(app(), "clair");
    Enregistreur apres;
    // No resize here, unlike in peindre: the size check below then shows that a theme change alone
    // leaves the pill's dimensions as they were.
    p.render(&apres, QPoint(), QRegion(), {});
    const Dessin d2 = lire(apres);
    ASSERT_TRUE(d2.capsule && d2.point);
    EXPECT_EQ(d2.capsule->brosse.color(), widgets::couleur(clair.alerte_fond));
    EXPECT_EQ(d2.point->brosse.color(), QColor(clair.alerte));
    EXPECT_EQ(p.size(), taille);
    EXPECT_EQ(p.ton, "alerte");
    // A screen reuses the pill: new text, new tone, new hinted width.
    p.setText("Conflit");
    p.ton = "erreur";
    EXPECT_EQ(p.sizeHint().width(), widgets::largeur_pastille("Conflit", p.font()));
    // The theme is set on the whole application, so the dark one is put back for whatever runs
    // next in this process.
    theme::appliquer(app(), "sombre");
}
