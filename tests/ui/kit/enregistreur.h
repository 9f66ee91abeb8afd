// CTest label: kit
// A paint device that records what is drawn on it (shapes, texts, pictures, with the brush, pen
// and font of the moment), so that tests check geometry rather than glyph pixels.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTextItem>

#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <vector>

namespace kit_tests {

// Stands in for a drawing surface and keeps a list of what was painted. A QPainter opened on
// Enregistreur obtains its Moteur through paintEngine; Qt announces state changes to updateState,
// which remembers them, and each drawing call appends a Trace combining its geometry, mapped by
// the current transform, with the remembered state. Tests then read traces() or premiere(). Traces
// add up from one painter to the next, since begin does not clear them.
struct Trace {
    enum Genre { Forme, Ellipse, Texte, Image } genre;
    QRectF cadre;         // bounding rectangle of the shape or picture
    QPainterPath chemin;  // the path of a shape
    QPointF origine;      // start of the base line of a text
    // For a picture, the pixmap's own size instead, such as "52x52".
    QString texte;
    QBrush brosse;
    QPen stylo;
    QFont police;
    QRegion decoupe;  // clip in device coordinates when clipping is on
    // When false, decoupe may still hold an earlier clip and means nothing.
    bool decoupe_active = false;
};

class Moteur : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating transforms and the like, so coordinates
    // arrive untransformed and the engine maps them itself.
    Moteur() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the flagged parts are read; the others keep their last value.
    void updateState(const QPaintEngineState& etat) override {
        if (etat.state() & DirtyBrush) brosse_ = etat.brush();
        if (etat.state() & DirtyPen) stylo_ = etat.pen();
        if (etat.state() & DirtyFont) police_ = etat.font();
        if (etat.state() & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) {
            decoupe_active_ = etat.isClipEnabled() && etat.clipOperation() != Qt::NoClip;
            // A clip path is reduced to its bounding box, rounded outwards: 0.5 to 9.5 becomes 0
            // to 10.
            if (etat.state() & DirtyClipPath) decoupe_ = QRegion(etat.clipPath().boundingRect().toAlignedRect());
            if (etat.state() & DirtyClipRegion) decoupe_ = etat.clipRegion();
        }
        if (etat.state() & DirtyTransform) transformation_ = etat.transform();
    }
    void drawPath(const QPainterPath& chemin) override {
        const QPainterPath p = transformation_.map(chemin);
        traces.push_back(nouvelle(Trace::Forme, p.boundingRect(), p));
    }
    void drawEllipse(const QRectF& r) override {
        // Under a rotation this is the box around the turned frame, larger than the ellipse's own.
        const QRectF m = transformation_.mapRect(r);
        traces.push_back(nouvelle(Trace::Ellipse, m, {}));
    }
    // Leaves the mapping to drawPath, so that it happens once. The mode is ignored: polylines and
    // polygons alike are recorded as Forme.
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode) override {
        QPolygonF polygone;
        for (int i = 0; i < n; ++i) polygone << points[i];
        QPainterPath p;
        p.addPolygon(polygone);
        drawPath(p);
    }
    // cadre is where the picture lands, while texte tells the pixmap's resolution; the source
    // rectangle is not kept.
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF&) override {
        Trace t = nouvelle(Trace::Image, transformation_.mapRect(r), {});
        t.texte = QString::number(pm.width()) + QLatin1Char('x') + QString::number(pm.height());
        traces.push_back(t);
    }
    void drawTextItem(const QPointF& p, const QTextItem& element) override {
        Trace t = nouvelle(Trace::Texte, {}, {});
        t.origine = transformation_.map(p);
        t.texte = element.text();
        // The item's own font replaces the remembered one, as it is the font this piece of text is
        // drawn with.
        t.police = element.font();
        traces.push_back(t);
    }

    std::vector<Trace> traces;

private:
    Trace nouvelle(Trace::Genre genre, const QRectF& cadre, const QPainterPath& chemin) const {
        // Positional, so it must follow the field order of Trace; the two empty braces are origine
        // and texte, filled in by the callers.
        Trace t{genre, cadre, chemin, {}, {}, brosse_, stylo_, police_, decoupe_, decoupe_active_};
        return t;
    }
    QBrush brosse_;
    QPen stylo_;
    QFont police_;
    QRegion decoupe_;
    bool decoupe_active_ = false;
    QTransform transformation_;
};

class Enregistreur : public QPaintDevice {
public:
    Enregistreur(int largeur = 400, int hauteur = 100) : largeur_(largeur), hauteur_(hauteur) {}
    QPaintEngine* paintEngine() const override { return &moteur_; }
    std::vector<Trace>& traces() { return moteur_.traces; }
    // Null when nothing of that kind was drawn. The pointer goes into the vector, so further
    // painting may invalidate it.
    const Trace* premiere(Trace::Genre genre) const {
        for (const Trace& t : moteur_.traces) {
            if (t.genre == genre) return &t;
        }
        return nullptr;
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return largeur_;
        case PdmHeight: return hauteur_;
        // Pixels to millimetres at 96 dpi, in whole numbers: 400 * 254 / 960 gives 105.
        case PdmWidthMM: return largeur_ * 254 / 960;
        case PdmHeightMM: return hauteur_ * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this by the same scale, which yields a ratio of 1.
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int largeur_;
    int hauteur_;
    // Mutable because paintEngine is const yet must hand out an engine that can be written to.
    mutable Moteur moteur_;
};

}  // namespace kit_tests
