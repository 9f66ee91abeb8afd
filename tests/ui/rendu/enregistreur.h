// CTest label: rendu
// A paint device that records what is painted on it instead of drawing: the texts (with their
// place and colour), the rectangles (with their pen and brush), the lines and the image targets,
// in device pixels, clip ignored. It shows what a drawing asked for, even what a clip would hide.
#pragma once

#include <QColor>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <memory>
#include <vector>

namespace essai_rendu {

struct TexteTrace {
    QString texte;
    QPointF point;
    QColor couleur;
    bool gras;
};
struct RectangleTrace {
    QRectF rect;
    QColor stylo;   // invalid when there is no pen
    QColor brosse;  // invalid when there is no brush
    double epaisseur;
};
struct Trace {
    std::vector<TexteTrace> textes;
    std::vector<RectangleTrace> rectangles;
    std::vector<QLineF> lignes;
    std::vector<QRectF> images;
};

class MoteurEnregistreur : public QPaintEngine {
public:
    explicit MoteurEnregistreur(Trace& trace) : QPaintEngine(QPaintEngine::AllFeatures), trace_(trace) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& etat) override {
        if (etat.state() & QPaintEngine::DirtyPen) stylo_ = etat.pen();
        if (etat.state() & QPaintEngine::DirtyBrush) brosse_ = etat.brush();
        if (etat.state() & QPaintEngine::DirtyTransform) transformation_ = etat.transform();
        if (etat.state() & QPaintEngine::DirtyFont) police_ = etat.font();
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
        trace_.images.push_back(transformation_.mapRect(r));
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        trace_.images.push_back(transformation_.mapRect(r));
    }
    void drawTextItem(const QPointF& p, const QTextItem& t) override {
        trace_.textes.push_back({t.text(), transformation_.map(p), stylo_.color(), t.font().bold()});
    }
    using QPaintEngine::drawRects;
    void drawRects(const QRectF* r, int n) override {
        for (int k = 0; k < n; ++k)
            trace_.rectangles.push_back({transformation_.mapRect(r[k]),
                                         stylo_.style() == Qt::NoPen ? QColor() : stylo_.color(),
                                         brosse_.style() == Qt::NoBrush ? QColor() : brosse_.color(), stylo_.widthF()});
    }
    using QPaintEngine::drawLines;
    void drawLines(const QLineF* l, int n) override {
        for (int k = 0; k < n; ++k) trace_.lignes.push_back(transformation_.map(l[k]));
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

private:
    Trace& trace_;
    QPen stylo_;
    QBrush brosse_;
    QFont police_;
    QTransform transformation_;
};

// A page of `largeur` × `hauteur` pixels at `echelle` pixels per millimetre.
class Enregistreur : public QPaintDevice {
public:
    Enregistreur(int largeur, int hauteur, double echelle)
        : largeur_(largeur),
          hauteur_(hauteur),
          dpi_(echelle * 25.4),
          moteur_(new MoteurEnregistreur(trace)) {}
    ~Enregistreur() override = default;
    QPaintEngine* paintEngine() const override { return moteur_.get(); }
    Trace trace;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return largeur_;
        case PdmHeight: return hauteur_;
        case PdmWidthMM: return static_cast<int>(largeur_ * 25.4 / dpi_);
        case PdmHeightMM: return static_cast<int>(hauteur_ * 25.4 / dpi_);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return static_cast<int>(dpi_ + 0.5);
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int largeur_;
    int hauteur_;
    double dpi_;
    std::unique_ptr<MoteurEnregistreur> moteur_;
};

}  // namespace essai_rendu
