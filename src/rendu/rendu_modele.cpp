/*
 * Paints a completed template on a QPainter, one block after another. `dessiner` has the template
 * completed, walks its blocks and hands each one to the painter of its kind. Those painters read
 * their settings through the `interne` readers, which supply defaults or throw ValeurRefusee, and
 * turn millimetres into pixels by multiplying by `echelle`. A painter that changes the clip, pen,
 * brush or transform saves and restores the QPainter around its work, so that a block's settings
 * do not reach the next one.
 */
#include "rendu/rendu_modele.h"

#include "rendu/rendu_modele_interne.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rendu_modele {

// The grades table also takes its family from the "sans" entry, without going through a block's
// `police`, and "sans" is the default of text blocks: that key has to stay.
const QMap<QString, QString> FAMILLES = {
    {QStringLiteral("sans"), QStringLiteral("DejaVu Sans")},
    {QStringLiteral("serif"), QStringLiteral("DejaVu Serif")},
    {QStringLiteral("mono"), QStringLiteral("DejaVu Sans Mono")},
};

// "gauche" is the code `_texte` falls back on, so without that entry a text block with no `align`
// would be refused.
const QMap<QString, Qt::Alignment> ALIGN = {
    {QStringLiteral("gauche"), Qt::AlignLeft},
    {QStringLiteral("centre"), Qt::AlignHCenter},
    {QStringLiteral("droite"), Qt::AlignRight},
    {QStringLiteral("justifie"), Qt::AlignJustify},
};

namespace interne {

// Gives a reference, not a copy: into `bloc` when the key is there, so it lives no longer than the
// block, else to one static null shared by all calls.
const Json& valeur(const Json& bloc, const char* cle) {
    static const Json nul;
    const auto it = bloc.find(cle);
    return it == bloc.end() ? nul : *it;
}

double nombre(const Json& bloc, const char* cle, double defaut) {
    const Json& v = valeur(bloc, cle);
    if (v.is_null()) return defaut;
    // NaN is passed as the fallback so that a value that does not read can be told from a real
    // number; it is refused below along with the infinities, before it can reach the geometry.
    const double lu = mise_en_page::_nombre(v, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(lu) || std::isinf(lu))
        throw ValeurRefusee(
            QStringLiteral("Le réglage « %1 » d'un bloc du modèle n'est pas un nombre.").arg(QString::fromLatin1(cle)));
    return lu;
}

double position(const Json& bloc, const char* cle) {
    // Tested here because `nombre` would turn a missing coordinate into its default, 0, and the
    // block would land on the page's edge instead of being refused.
    if (valeur(bloc, cle).is_null())
        throw ValeurRefusee(
            QStringLiteral("Un bloc du modèle n'a pas de position « %1 ».").arg(QString::fromLatin1(cle)));
    return nombre(bloc, cle, 0.0);
}

double longueur(const Json& bloc, const char* cle) {
    const Json& v = valeur(bloc, cle);
    // Wider than the null test of `nombre`: an empty text counts as no length here, where `nombre`
    // would try to read it as a number.
    if (valeurs::vide(v)) return 0.0;
    return nombre(bloc, cle, 0.0);
}

bool vrai(const Json& bloc, const char* cle, bool defaut) {
    // Looked up directly rather than through `valeur`, which gives null both for a missing key and
    // for a null one: here only the missing key takes `defaut`, and a null that is present is
    // judged by its emptiness.
    const auto it = bloc.find(cle);
    if (it == bloc.end()) return defaut;
    return !valeurs::vide(*it);
}

QString texte(const Json& bloc, const char* cle, const QString& defaut) {
    const Json& v = valeur(bloc, cle);
    if (v.is_null()) return defaut;
    return valeurs::texte(v);
}

Json objet(const QMap<QString, QString>& valeurs) {
    Json o = Json::object();
    for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) o[json::utf8(it.key())] = json::utf8(it.value());
    return o;
}

}  // namespace interne

using namespace interne;

namespace {

// The entry of a closed list named by a setting; an empty or missing setting takes `defaut`.
template <typename T>
T parmi(const QMap<QString, T>& table, const Json& bloc, const char* cle, const QString& defaut, const char* quoi) {
    const Json& v = valeur(bloc, cle);
    // A value that is not a string is compared by its text form, so a number put in place of a
    // code is refused with that number quoted in the message.
    const QString code = valeurs::vide(v) ? defaut : (v.is_string() ? json::chaine(v) : valeurs::texte(v));
    const auto it = table.find(code);
    if (it == table.end())
        throw ValeurRefusee(
            QStringLiteral("%1 inconnue dans un bloc du modèle : %2.").arg(QString::fromUtf8(quoi), code));
    return *it;
}

QColor couleur(const Json& bloc, const char* cle, const char* defaut) {
    const Json& v = valeur(bloc, cle);
    // A text that QColor does not know gives an invalid colour and no exception, unlike an unknown
    // `police` or `align`.
    return QColor(valeurs::vide(v) ? QString::fromLatin1(defaut) : valeurs::texte(v));
}

}  // namespace

QRectF _rect(const Json& bloc, double echelle) {
    // At 4 pixels per millimetre, a block at x 10 with l 50 starts at pixel 40 and is 200 pixels
    // wide.
    return QRectF(position(bloc, "x") * echelle, position(bloc, "y") * echelle,
                  std::max(longueur(bloc, "l"), 0.0) * echelle, std::max(longueur(bloc, "h"), 0.0) * echelle);
}

QPen _stylo(const Json& bloc, double echelle) {
    QPen stylo(couleur(bloc, "couleur", "#1F2430"));
    stylo.setStyle(Qt::SolidLine);
    // The width is in millimetres like the rest of the geometry: the default 0.4 gives 1.6 pixels
    // at `echelle` 4.
    stylo.setWidthF(nombre(bloc, "epaisseur", 0.4) * echelle);
    return stylo;
}

namespace {

// Qt gives a font a whole number of pixels on its device: 11 points are 15.6 px at 4 px/mm and
// come out as 16, 3 % too wide. Texts are therefore laid out on a surface of ten pixels per point
// (720 dots per inch), where every size of a tenth of a point is a whole number of pixels, and
// painted scaled to the painter's device: a line has the same length and breaks at the same words
// in the editor's image and in the PDF.
constexpr double DPI_MISE_EN_LIGNE = 720.0;

QPaintDevice* surface_de_mise_en_ligne() {
    // One pixel is enough, since the image serves for its resolution and is not painted on: 720 /
    // 0.0254 rounds to 28346 dots per metre. It is static because the layouts keep a pointer to
    // it.
    static QImage surface = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int points = static_cast<int>(std::lround(DPI_MISE_EN_LIGNE / 0.0254));
        i.setDotsPerMeterX(points);
        i.setDotsPerMeterY(points);
        return i;
    }();
    return &surface;
}

}  // namespace

void sans_ligatures(QFont& police) { police.setLetterSpacing(QFont::PercentageSpacing, 100.02); }

void _texte(QPainter& peintre, const Json& bloc, double echelle, const QMap<QString, QString>& valeurs_) {
    const QRectF boite = _rect(bloc, echelle);
    // Painter pixels per layout unit. At `echelle` 4 this is 4 × 25.4 / 720, about 0.141, so 12
    // points, 120 units in the layout, are drawn about 16.9 pixels high.
    const double facteur = echelle * 25.4 / DPI_MISE_EN_LIGNE;
    QTextDocument document;
    // The layout measures its fonts on this device and not on the painter's; without it the line
    // breaks would depend on the output's resolution.
    document.documentLayout()->setPaintDevice(surface_de_mise_en_ligne());
    QFont police(parmi(FAMILLES, bloc, "police", QStringLiteral("sans"), "Police"));
    police.setPointSizeF(nombre(bloc, "taille", 11.0));
    police.setBold(vrai(bloc, "gras", false));
    police.setItalic(vrai(bloc, "italique", false));
    police.setUnderline(vrai(bloc, "souligne", false));
    // With no hinting here and design metrics below, the widths of letters grow in proportion to
    // their size, which the scaled painting relies on.
    police.setHintingPreference(QFont::PreferNoHinting);
    sans_ligatures(police);
    document.setDefaultFont(police);
    document.setUseDesignMetrics(true);
    // A QTextDocument has a margin of its own by default, which would shift the text inside its
    // box and narrow its lines.
    document.setDocumentMargin(0);
    // The box width brought back to layout units: 200 pixels at `echelle` 4 become about 1417.
    document.setTextWidth(boite.width() / facteur);
    const Qt::Alignment alignement = parmi(ALIGN, bloc, "align", QStringLiteral("gauche"), "Alignement");
    QTextOption option(alignement);
    // A word longer than the line is broken inside rather than running out of the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    const double interligne = nombre(bloc, "interligne", 1.3);
    const QColor encre = couleur(bloc, "couleur", "#1F2430");
    // The text has to be in place before the cursor selects the document: the block format below
    // is merged into the paragraphs that exist at that moment.
    document.setPlainText(mise_en_page::remplir(valeur(bloc, "contenu"), objet(valeurs_)));
    QTextCursor curseur(&document);
    curseur.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignement);
    // Proportional height is a percentage, so an `interligne` of 1.3 is passed as 130.
    format.setLineHeight(interligne * 100.0, QTextBlockFormat::ProportionalHeight);
    curseur.mergeBlockFormat(format);

    peintre.save();
    // The clip is set before the translation and the scaling because `boite` is in painter pixels.
    // Text taller than the box is cut at its edge.
    peintre.setClipRect(boite);
    peintre.translate(boite.topLeft());
    peintre.scale(facteur, facteur);
    QAbstractTextDocumentLayout::PaintContext contexte;
    // Plain text carries no colour of its own, so the layout draws it in the palette's text
    // colour.
    contexte.palette.setColor(QPalette::Text, encre);
    document.documentLayout()->draw(&peintre, contexte);
    peintre.restore();
}

void _image(QPainter& peintre, const Json& bloc, double echelle, const QMap<QString, QImage>& images) {
    QString cle = texte(bloc, "source", QString());
    // A block whose source is "fichier" with file 12 looks for the image under "fichier:12", the
    // form of the keys in `Feuille::images`.
    if (cle == QLatin1String("fichier")) cle = QStringLiteral("fichier:") + texte(bloc, "fichier", QString());
    const auto it = images.find(cle);
    // An absent or null image leaves its place empty and does not stop the sheet.
    if (it == images.end() || it->isNull()) return;
    const QRectF boite = _rect(bloc, echelle);
    QRectF cible = boite;
    if (vrai(bloc, "ajuster", true)) {
        // The largest size that fits with the proportions kept, then centred: an image of 200 ×
        // 100 in a box of 100 × 100 becomes 100 × 50 and starts 25 below the top. With `ajuster`
        // off, the image is stretched to the whole box.
        const QSizeF taille = QSizeF(it->size()).scaled(boite.size(), Qt::KeepAspectRatio);
        cible = QRectF(boite.left() + (boite.width() - taille.width()) / 2,
                       boite.top() + (boite.height() - taille.height()) / 2, taille.width(), taille.height());
    }
    peintre.drawImage(cible, *it);
}

void _qr(QPainter& peintre, const Json& bloc, double echelle, const QMap<QString, QString>& valeurs_) {
    const QString contenu = mise_en_page::remplir(valeur(bloc, "contenu"), objet(valeurs_)).trimmed();
    // Left out here because `symbole_qr` throws on an empty text, and a field with no value for
    // this pupil may well fill to nothing.
    if (contenu.isEmpty()) return;
    const SymboleQr symbole = symbole_qr(contenu);
    const QRectF boite = _rect(bloc, echelle);
    // The shorter side decides, so modules stay square: 21 modules in a box of 84 × 100 pixels are
    // 4 pixels each. The symbol sits at the box's top left corner, and the lower bound of 1 keeps
    // the division from having a zero divisor.
    const double module = std::min(boite.width(), boite.height()) / std::max(symbole.cote, 1);
    // Rows `i` go down and columns `j` go right. Each square is 0.01 pixel larger than its module
    // so that neighbours overlap; edges that merely touch could show a thin light line once
    // antialiased.
    QList<QRectF> carres;
    for (int i = 0; i < symbole.cote; ++i)
        for (int j = 0; j < symbole.cote; ++j)
            if (symbole.sombre(i, j))
                carres.append(
                    QRectF(boite.left() + j * module, boite.top() + i * module, module + 0.01, module + 0.01));
    peintre.save();
    // An outline would widen the dark modules into the light ones.
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleur(bloc, "couleur", "#000000"));
    peintre.drawRects(carres.constData(), static_cast<int>(carres.size()));
    peintre.restore();
}

void _cadre(QPainter& peintre, const Json& bloc, double echelle) {
    const QRectF boite = _rect(bloc, echelle);
    const QPen stylo = _stylo(bloc, echelle);
    // Qt centres a stroke on its path, so the rectangle is drawn in by half the pen: a pen of 1.6
    // pixels moves each side by 0.8 and its outer edge falls on the block's box.
    const double demi = stylo.widthF() / 2;
    peintre.save();
    peintre.setPen(stylo);
    const Json& fond = valeur(bloc, "fond");
    // With no `fond` the inside is not painted, and the blocks drawn before stay visible through
    // the frame.
    if (valeurs::vide(fond))
        peintre.setBrush(Qt::NoBrush);
    else
        peintre.setBrush(QBrush(QColor(valeurs::texte(fond))));
    // The radius is in millimetres too; AbsoluteSize below makes Qt read it as a length and not as
    // a percentage of the sides.
    const double rayon = nombre(bloc, "arrondi", 0.0) * echelle;
    peintre.drawRoundedRect(boite.adjusted(demi, demi, -demi, -demi), rayon, rayon, Qt::AbsoluteSize);
    peintre.restore();
}

void _ligne(QPainter& peintre, const Json& bloc, double echelle) {
    const QPointF debut(position(bloc, "x") * echelle, position(bloc, "y") * echelle);
    const double l = longueur(bloc, "l");
    const double h = longueur(bloc, "h");
    // A line is horizontal or vertical, along the longer of the two lengths, the other being
    // ignored; equal lengths give a horizontal line.
    const QPointF fin =
        h > l ? QPointF(debut.x(), debut.y() + h * echelle) : QPointF(debut.x() + l * echelle, debut.y());
    peintre.save();
    peintre.setPen(_stylo(bloc, echelle));
    peintre.drawLine(debut, fin);
    peintre.restore();
}

void _tableau_notes(QPainter& peintre, const Json& bloc, double echelle, const std::vector<Json>& notes) {
    QMap<QString, QString> libelles;
    for (const mise_en_page::Code& c : mise_en_page::COLONNES_NOTES) libelles.insert(c.code, c.libelle);
    QStringList colonnes;
    const Json& demandees = valeur(bloc, "colonnes");
    // Keeps the template's column order and drops the codes that COLONNES_NOTES does not have;
    // when none is left, not even the heading row is drawn.
    if (demandees.is_array())
        for (const Json& c : demandees)
            if (c.is_string() && libelles.contains(json::chaine(c))) colonnes.append(json::chaine(c));
    if (colonnes.isEmpty()) return;
    const QRectF boite = _rect(bloc, echelle);
    QFont police(FAMILLES.value(QStringLiteral("sans")));
    police.setPointSizeF(nombre(bloc, "taille", 9.0));
    sans_ligatures(police);

    peintre.save();
    peintre.setClipRect(boite);
    peintre.setFont(police);
    // Taken from the painter once its font is set, so the heights and widths are in the pixels of
    // its own device.
    const QFontMetrics mesure = peintre.fontMetrics();
    const double hauteur = 1.5 * mesure.height();
    static const QStringList LARGES = {QStringLiteral("matiere"), QStringLiteral("appreciation"),
                                       QStringLiteral("enseignant")};
    std::vector<double> largeurs;
    double somme = 0;
    // Text columns weigh 3 and the others 1: "matiere" with two other columns makes a sum of 5,
    // hence 60 %, 20 % and 20 % of the width.
    for (const QString& c : colonnes) somme += LARGES.contains(c) ? 3 : 1;
    for (const QString& c : colonnes) largeurs.push_back(boite.width() * (LARGES.contains(c) ? 3 : 1) / somme);
    QPen grille(QColor(QStringLiteral("#8A909C")));
    grille.setWidthF(0.2 * echelle);
    const QColor encre = couleur(bloc, "couleur", "#1F2430");
    const Json& fond_entete = valeur(bloc, "entete_fond");
    const QColor fond = QColor(valeurs::vide(fond_entete) ? QStringLiteral("#E9EDF2") : valeurs::texte(fond_entete));

    double y = boite.top();
    // Row 0 is the heading and row `rang` shows `notes[rang - 1]`, which is why the loop goes up
    // to the size itself; with no grades the heading is still drawn.
    for (size_t rang = 0; rang <= notes.size(); ++rang) {
        double x = boite.left();
        // Filled before the cells so that the grid lines are drawn over the background.
        if (rang == 0) peintre.fillRect(QRectF(boite.left(), y, boite.width(), hauteur), fond);
        for (qsizetype k = 0; k < colonnes.size(); ++k) {
            const double largeur = largeurs[static_cast<size_t>(k)];
            const QRectF cellule(x, y, largeur, hauteur);
            peintre.setPen(grille);
            peintre.setBrush(Qt::NoBrush);
            peintre.drawRect(cellule);
            peintre.setPen(encre);
            const QString texte_ =
                rang == 0 ? libelles.value(colonnes[k])
                          : valeurs::texte_ou_vide(valeurs::champ(notes[rang - 1], json::utf8(colonnes[k])));
            // `echelle` pixels are one millimetre: the text is shortened to the cell less one
            // millimetre on both sides, the same margins as the drawing rectangle below.
            const QString court = mesure.elidedText(texte_, Qt::ElideRight, static_cast<int>(largeur - 2 * echelle));
            peintre.drawText(cellule.adjusted(echelle, 0, -echelle, 0), Qt::AlignVCenter | Qt::AlignLeft, court);
            x += largeur;
        }
        y += hauteur;
        // Rows starting below the box are not drawn; one that straddles its lower edge is cut by
        // the clip.
        if (y > boite.top() + boite.height()) break;
    }
    peintre.restore();
}

void dessiner(QPainter& peintre, const Feuille& feuille, double echelle) {
    // The completed template is a local value, and the blocks handed to the painters are
    // references into it.
    const Json modele = mise_en_page::normaliser(feuille.mise_en_page);
    peintre.setRenderHint(QPainter::Antialiasing, true);
    peintre.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Json& blocs = valeur(modele, "blocs");
    if (!blocs.is_array()) return;
    for (const Json& bloc : blocs) {
        if (!bloc.is_object()) throw ValeurRefusee(QStringLiteral("Un bloc du modèle n'est pas un objet."));
        const QString genre = json::chaine(valeur(bloc, "type"));
        if (genre == QLatin1String("texte"))
            _texte(peintre, bloc, echelle, feuille.valeurs);
        else if (genre == QLatin1String("image"))
            _image(peintre, bloc, echelle, feuille.images);
        else if (genre == QLatin1String("qr"))
            _qr(peintre, bloc, echelle, feuille.valeurs);
        else if (genre == QLatin1String("cadre"))
            _cadre(peintre, bloc, echelle);
        else if (genre == QLatin1String("ligne"))
            _ligne(peintre, bloc, echelle);
        else if (genre == QLatin1String("tableau_notes"))
            _tableau_notes(peintre, bloc, echelle, feuille.notes);
    }
}

}  // namespace rendu_modele
