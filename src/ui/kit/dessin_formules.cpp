/*
 * Turns a LaTeX formula into PNG bytes. On a memo miss, png calls dessiner, which has placer parse
 * the text and lay it out as nested boxes, then paints them. In a box, y grows downward from the
 * baseline, hauteur and profondeur are the extents above and below it, and a child's x and y place
 * its origin in its parent. The layout functions recurse through placer_noeud, with a Style that
 * carries the size down. Fonts and memo belong to the window thread, which disponible checks
 * first.
 */
#include "ui/kit/dessin_formules.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <list>

namespace dessin_formules {

namespace {

using formules::Classe;
using formules::Face;
using formules::Noeud;
using Genre = Noeud::Genre;

// Glyphs are taken at a large pixel size and scaled down, so that the layout does not depend on
// hinting or on the density of any device.
constexpr int TAILLE_REFERENCE = 1000;
// Scripts shrink by this factor per level, down to this many levels.
constexpr double REDUCTION = 0.7;
constexpr int NIVEAUX = 3;
// The largest image drawn, in pixels on either side.
constexpr double COTE_MAX = 8192.0;

// The four fonts are built on the first call and kept. That call needs a running GUI application,
// which placer has checked before any layout starts.
const QFont& police(Face face) {
    static const auto faite = [](bool oblique, bool grasse) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(TAILLE_REFERENCE);
        f.setStyle(oblique ? QFont::StyleOblique : QFont::StyleNormal);
        f.setWeight(grasse ? QFont::Bold : QFont::Normal);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        return f;
    };
    static const QFont droite = faite(false, false), oblique = faite(true, false), grasse = faite(false, true),
                       grasse_oblique = faite(true, true);
    switch (face) {
    case Face::Oblique: return oblique;
    case Face::Grasse: return grasse;
    case Face::GrasseOblique: return grasse_oblique;
    case Face::Droite: break;
    }
    return droite;
}

// The height of the mathematical axis (the middle of the minus sign), in ems.
double axe_em() {
    // Measured once on the glyph itself, whose centre has a negative y because it lies above the
    // baseline; 0.25 em serves when the glyph has no ink.
    static const double a = [] {
        QPainterPath p;
        p.addText(0, 0, police(Face::Droite), QStringLiteral("−"));
        const QRectF r = p.boundingRect();
        return r.isEmpty() ? 0.25 : -r.center().y() / TAILLE_REFERENCE;
    }();
    return a;
}

struct Style {
    int niveau = 0;
    bool affichage = false;
    double base = 13.0;
    // With base 13, levels 0 to 3 give 13, 9.1, 6.37 and about 4.46; deeper levels keep that last
    // size.
    double taille() const { return base * std::pow(REDUCTION, std::min(niveau, NIVEAUX)); }
    Style plus_petit(int n = 1) const { return Style{niveau + n, false, base}; }
};

Boite vide(Genre genre = Genre::Liste) {
    Boite b;
    b.genre = genre;
    return b;
}

// A text in a face at a size: its glyphs as a path, its advance, its inked height and depth.
Boite glyphes(const QString& texte, Face face, double taille) {
    const QFont& f = police(face);
    const double k = taille / TAILLE_REFERENCE;
    QPainterPath chemin;
    chemin.addText(0, 0, f, texte);
    Boite b = vide(Genre::Symbole);
    b.trace = QTransform::fromScale(k, k).map(chemin);
    const QRectF r = b.trace.boundingRect();
    b.largeur = QFontMetricsF(f).horizontalAdvance(texte) * k;
    // A slanted glyph can lean past its advance; the width takes in that overhang so that the next
    // box does not run into it.
    if (face == Face::Oblique || face == Face::GrasseOblique) b.largeur = std::max(b.largeur, r.right());
    b.hauteur = std::max(0.0, -r.top());
    b.profondeur = std::max(0.0, r.bottom());
    return b;
}

// A filled rectangle, for bars.
QPainterPath barre(double x, double y, double largeur, double epaisseur) {
    QPainterPath p;
    p.addRect(QRectF(x, y, largeur, epaisseur));
    return p;
}

// Turns a line into the outline of its stroke, since peindre only fills paths and the painter has
// no pen.
QPainterPath trait(const QPainterPath& ligne, double epaisseur) {
    QPainterPathStroker s;
    s.setWidth(epaisseur);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(ligne);
}

// The class by which a box is spaced from its neighbours.
Classe classe_de(const Noeud& n) {
    switch (n.genre) {
    case Genre::Symbole: return n.classe;
    case Genre::Scripts:
    // Scripts and limits take the class of their base, so a sum with bounds is still spaced as an
    // operator.
    case Genre::Limites: return classe_de(n.enfants.front());
    default: return Classe::Ordinaire;
    }
}

// White space between two neighbours, in ems, as TeX spaces them; only the thin space of operators
// survives in scripts.
double espace_entre(Classe gauche, Classe droite, bool script) {
    // At size 18 these are 3, 4 and 5 units: in a = b + c, 5 on each side of the equals sign and 4
    // on each side of the plus.
    const double fine = 3.0 / 18.0, moyenne = 4.0 / 18.0, epaisse = 5.0 / 18.0;
    if (gauche == Classe::Operateur && (droite == Classe::Ordinaire || droite == Classe::Operateur)) return fine;
    if (droite == Classe::Operateur && (gauche == Classe::Ordinaire || gauche == Classe::Fermante)) return fine;
    if (script) return 0.0;
    if (gauche == Classe::Relation || droite == Classe::Relation)
        return gauche == droite || gauche == Classe::Ouvrante || droite == Classe::Fermante ||
                       droite == Classe::Ponctuation
                   ? 0.0
                   : epaisse;
    if (gauche == Classe::Binaire || droite == Classe::Binaire) return moyenne;
    if (gauche == Classe::Ponctuation) return fine;
    return 0.0;
}

Boite placer_noeud(const Noeud& n, const Style& style);

Boite placer_liste(const Noeud& n, const Style& style) {
    // The classes of the children that are not white space, a binary sign with nothing to bind on
    // either side made ordinary (a unary minus, a sign before a relation or at the end).
    std::vector<Classe> classes;
    for (const Noeud& enfant : n.enfants)
        if (enfant.genre != Genre::Espace) classes.push_back(classe_de(enfant));
    // Goes left to right and rewrites in place, so each sign sees the settled class of its left
    // neighbour: in a + − b the plus stays binary and the minus turns ordinary, which keeps it
    // tight against b.
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (classes[i] != Classe::Binaire) continue;
        const auto g = i == 0 ? std::optional<Classe>() : std::optional<Classe>(classes[i - 1]);
        const auto d = i + 1 == classes.size() ? std::optional<Classe>() : std::optional<Classe>(classes[i + 1]);
        if (!g || *g == Classe::Binaire || *g == Classe::Relation || *g == Classe::Ouvrante ||
            *g == Classe::Operateur || *g == Classe::Ponctuation || !d || *d == Classe::Relation ||
            *d == Classe::Fermante || *d == Classe::Ponctuation)
            classes[i] = Classe::Ordinaire;
    }
    Boite b = vide();
    std::size_t rang = 0;
    for (const Noeud& enfant : n.enfants) {
        const bool espace = enfant.genre == Genre::Espace;
        // rang indexes classes, which has no entry for white space, so it advances only on the
        // other children. The gap due to the classes is therefore still added when an explicit
        // space lies between two neighbours.
        if (!espace && rang > 0)
            b.largeur += espace_entre(classes[rang - 1], classes[rang], style.niveau > 0) * style.taille();
        Boite e = placer_noeud(enfant, style);
        e.x = b.largeur;
        b.largeur += e.largeur;
        b.hauteur = std::max(b.hauteur, e.hauteur);
        b.profondeur = std::max(b.profondeur, e.profondeur);
        b.enfants.push_back(std::move(e));
        if (!espace) ++rang;
    }
    return b;
}

Boite placer_fraction(const Noeud& n, const Style& style) {
    const double s = style.taille();
    // In a block the parts keep the full size but lose the block setting, so a fraction nested in
    // them shrinks its own parts by one level.
    const Style parties = style.affichage ? Style{style.niveau, false, style.base} : style.plus_petit();
    Boite num = placer_noeud(n.enfants.at(0), parties);
    Boite den = placer_noeud(n.enfants.at(1), parties);
    const double epaisseur = 0.06 * s, ecart = (style.affichage ? 0.16 : 0.1) * s, marge = 0.1 * s;
    const double axe = axe_em() * s;
    Boite b = vide(Genre::Fraction);
    b.largeur = std::max(num.largeur, den.largeur) + 2 * marge;
    num.x = (b.largeur - num.largeur) / 2;
    den.x = (b.largeur - den.largeur) / 2;
    // In a block with s = 10, an axis at 2.5, a numerator of depth 2 and a denominator of height
    // 7, num.y is -(2.5 + 0.3 + 1.6 + 2) = -6.4 and den.y is 6.4: both parts stay 1.6 away from
    // the bar.
    num.y = -(axe + epaisseur / 2 + ecart + num.profondeur);
    den.y = -(axe - epaisseur / 2 - ecart - den.hauteur);
    b.hauteur = -num.y + num.hauteur;
    b.profondeur = den.y + den.profondeur;
    b.trace = barre(0.05 * s, -axe - epaisseur / 2, b.largeur - 0.1 * s, epaisseur);
    b.enfants.push_back(std::move(num));
    b.enfants.push_back(std::move(den));
    return b;
}

Boite placer_racine(const Noeud& n, const Style& style) {
    const double s = style.taille();
    Boite radicande = placer_noeud(n.enfants.at(0), style);
    const double epaisseur = 0.06 * s, ecart = 0.12 * s;
    const double haut = std::max(radicande.hauteur, 0.7 * s) + ecart;
    const double bas = std::max(radicande.profondeur, 0.05 * s);
    const double signe = 0.5 * s + 0.1 * (haut + bas);
    Boite b = vide(Genre::Racine);
    double decalage = 0.0;
    std::optional<Boite> indice;
    if (n.enfants.size() > 1) {
        indice = placer_noeud(n.enfants.at(1), style.plus_petit(2));
        // The index ends above the sign's foot, at 0.55 of the sign's width. With signe = 6.2 that
        // is 3.41: an index 5 wide pushes the sign right by 1.59 and starts at 0, while one
        // narrower than 3.41 causes no shift.
        decalage = std::max(0.0, indice->largeur - 0.55 * signe);
        indice->x = decalage + 0.55 * signe - indice->largeur;
        indice->y = -(0.4 * (haut + bas) - bas + indice->profondeur);
    }
    QPainterPath ligne;
    ligne.moveTo(decalage + 0.05 * signe, -0.45 * (haut + bas) + bas);
    ligne.lineTo(decalage + 0.25 * signe, -0.5 * (haut + bas) + bas);
    ligne.lineTo(decalage + 0.55 * signe, bas);
    ligne.lineTo(decalage + signe, -haut);
    ligne.lineTo(decalage + signe + radicande.largeur + 0.1 * s, -haut);
    b.trace = trait(ligne, epaisseur);
    radicande.x = decalage + signe + 0.05 * s;
    b.largeur = radicande.x + radicande.largeur + 0.1 * s;
    b.hauteur = haut + epaisseur;
    b.profondeur = bas + epaisseur / 2;
    b.enfants.push_back(std::move(radicande));
    if (indice) {
        // A tall index can rise above the bar, so the height is settled only once it is known.
        b.hauteur = std::max(b.hauteur, -indice->y + indice->hauteur);
        b.enfants.push_back(std::move(*indice));
    }
    return b;
}

Boite placer_scripts(const Noeud& n, const Style& style) {
    const double s = style.taille();
    Boite base = placer_noeud(n.enfants.at(0), style);
    Boite bas = placer_noeud(n.enfants.at(1), style.plus_petit());
    Boite haut = placer_noeud(n.enfants.at(2), style.plus_petit());
    // Three children are required, as at() throws otherwise. An empty list marks an absent script,
    // which must not count in the box's extents.
    const bool a_bas = !n.enfants.at(1).enfants.empty() || n.enfants.at(1).genre != Genre::Liste;
    const bool a_haut = !n.enfants.at(2).enfants.empty() || n.enfants.at(2).genre != Genre::Liste;
    double monte = std::max({base.hauteur - 0.25 * s, 0.38 * s, haut.profondeur + 0.12 * s});
    double descend = std::max({base.profondeur + 0.05 * s, 0.15 * s, bas.hauteur - 0.44 * s});
    if (a_bas && a_haut) {
        // jeu is the clear height between the two scripts. With s = 10, monte 5, upper depth 1,
        // lower height 5 and descend 1.5, it is 4 - 3.5 = 0.5, so the lower script goes down by 1
        // more to reach the minimum of 1.5.
        const double jeu = (monte - haut.profondeur) - (bas.hauteur - descend);
        if (jeu < 0.15 * s) descend += 0.15 * s - jeu;
    }
    Boite b = vide(Genre::Scripts);
    const double x = base.largeur + 0.03 * s;
    haut.x = x;
    haut.y = -monte;
    // An integral's lower script tucks under its slant.
    bas.x = base.trace.isEmpty() || n.enfants.at(0).texte != QStringLiteral("∫") ? x : x - 0.25 * base.largeur;
    bas.y = descend;
    b.largeur = std::max(a_haut ? haut.x + haut.largeur : 0.0, a_bas ? bas.x + bas.largeur : 0.0);
    b.largeur = std::max(b.largeur, base.largeur) + 0.03 * s;
    b.hauteur = std::max(base.hauteur, a_haut ? monte + haut.hauteur : 0.0);
    b.profondeur = std::max(base.profondeur, a_bas ? descend + bas.profondeur : 0.0);
    b.enfants.push_back(std::move(base));
    b.enfants.push_back(std::move(bas));
    b.enfants.push_back(std::move(haut));
    return b;
}

Boite placer_limites(const Noeud& n, const Style& style) {
    const double s = style.taille();
    Boite op = placer_noeud(n.enfants.at(0), style);
    Boite bas = placer_noeud(n.enfants.at(1), style.plus_petit());
    Boite haut = placer_noeud(n.enfants.at(2), style.plus_petit());
    const double ecart = 0.12 * s;
    Boite b = vide(Genre::Limites);
    b.largeur = std::max({op.largeur, bas.largeur, haut.largeur});
    op.x = (b.largeur - op.largeur) / 2;
    bas.x = (b.largeur - bas.largeur) / 2;
    haut.x = (b.largeur - haut.largeur) / 2;
    b.hauteur = op.hauteur;
    b.profondeur = op.profondeur;
    // Width tells whether a limit is present: an empty list has width 0, and the gap must not be
    // added for it.
    if (haut.largeur > 0) {
        haut.y = -(op.hauteur + ecart + haut.profondeur);
        b.hauteur = -haut.y + haut.hauteur;
    }
    if (bas.largeur > 0) {
        bas.y = op.profondeur + ecart + bas.hauteur;
        b.profondeur = bas.y + bas.profondeur;
    }
    b.enfants.push_back(std::move(op));
    b.enfants.push_back(std::move(bas));
    b.enfants.push_back(std::move(haut));
    return b;
}

// A delimiter's glyph stretched to cover `haut` above and `bas` below the baseline.
Boite delimiteur(const QString& texte, double haut, double bas, double s) {
    // A dot asks for no visible delimiter on that side; the empty box has width 0, which
    // placer_delimite tests to leave out the padding as well.
    if (texte == QStringLiteral(".")) return vide(Genre::Symbole);
    Boite g = glyphes(texte, Face::Droite, s);
    const double voulu = haut + bas, naturel = g.hauteur + g.profondeur;
    if (naturel <= 0) return g;
    const double f = std::max(1.0, voulu / naturel);
    // Width grows a fifth as fast as height and stops at 1.8: a glyph made 3 times taller becomes
    // 1.4 times wider.
    const double fx = std::min(1.8, 1.0 + 0.2 * (f - 1.0));
    QTransform t;
    // QTransform applies the last call first: the glyph's top is brought to 0, scaled, then moved
    // to -haut, so that its foot lands at bas.
    t.translate(0, -haut);
    t.scale(fx, f);
    t.translate(0, g.hauteur);
    if (f > 1.0) {
        g.trace = t.map(g.trace);
        g.largeur *= fx;
        g.hauteur = haut;
        g.profondeur = bas;
    }
    return g;
}

Boite placer_delimite(const Noeud& n, const Style& style) {
    const double s = style.taille();
    Boite contenu = placer_noeud(n.enfants.at(0), style);
    const double axe = axe_em() * s;
    // Half the height of the delimiters, equal on both sides of the axis. With s = 10, an axis at
    // 2.5 and contents 7 high and 4 deep, it is max(4.5, 6.5) + 0.5 = 7, so they reach 9.5 above
    // the baseline and 4.5 below.
    const double demi = std::max(contenu.hauteur - axe, contenu.profondeur + axe) + 0.05 * s;
    Boite gauche = delimiteur(n.gauche, axe + demi, demi - axe, s);
    Boite droite = delimiteur(n.droite, axe + demi, demi - axe, s);
    Boite b = vide(Genre::Delimite);
    b.trace = gauche.trace;
    contenu.x = gauche.largeur + (gauche.largeur > 0 ? 0.05 * s : 0.0);
    const double xd = contenu.x + contenu.largeur + (droite.largeur > 0 ? 0.05 * s : 0.0);
    b.trace.addPath(droite.trace.translated(xd, 0));
    b.largeur = xd + droite.largeur;
    b.hauteur = std::max({contenu.hauteur, gauche.hauteur, droite.hauteur});
    b.profondeur = std::max({contenu.profondeur, gauche.profondeur, droite.profondeur});
    b.enfants.push_back(std::move(contenu));
    return b;
}

Boite placer_accent(const Noeud& n, const Style& style) {
    const double s = style.taille();
    Boite dessous = placer_noeud(n.enfants.at(0), style);
    const double epaisseur = 0.05 * s, ecart = 0.1 * s;
    // The line on which the accent rests. The minimum height keeps it at least 0.6 s above the
    // baseline over low contents.
    const double y = -(std::max(dessous.hauteur, 0.5 * s) + ecart);
    const double largeur = std::max(dessous.largeur, 0.4 * s);
    dessous.x = (largeur - dessous.largeur) / 2;
    Boite b = vide(Genre::Accent);
    double dessus = 0.0;
    const QString& genre = n.texte;
    if (genre == u"bar") {
        b.trace = barre(0.05 * s, y - epaisseur, largeur - 0.1 * s, epaisseur);
        dessus = epaisseur;
    } else if (genre == u"vec") {
        const double pointe = 0.12 * s;
        QPainterPath fleche;
        fleche.moveTo(0.05 * s, y - pointe);
        fleche.lineTo(largeur - 0.05 * s, y - pointe);
        fleche.moveTo(largeur - 0.05 * s - pointe, y - 2 * pointe);
        fleche.lineTo(largeur - 0.05 * s, y - pointe);
        fleche.lineTo(largeur - 0.05 * s - pointe, y);
        b.trace = trait(fleche, epaisseur);
        dessus = 2 * pointe + epaisseur;
    } else if (genre == u"hat") {
        QPainterPath chevron;
        // The hat stops widening at 0.8 s and stays centred over wider contents; the tilde does
        // likewise at 0.9 s.
        const double h = 0.15 * s, l = std::min(largeur, 0.8 * s);
        chevron.moveTo((largeur - l) / 2, y);
        chevron.lineTo(largeur / 2, y - h);
        chevron.lineTo((largeur + l) / 2, y);
        b.trace = trait(chevron, epaisseur);
        dessus = h + epaisseur;
    } else if (genre == u"tilde") {
        QPainterPath vague;
        const double h = 0.1 * s, l = std::min(largeur, 0.9 * s), x0 = (largeur - l) / 2;
        vague.moveTo(x0, y);
        vague.cubicTo(x0 + l / 3, y - 2 * h, x0 + 2 * l / 3, y + h, x0 + l, y - h);
        b.trace = trait(vague, epaisseur);
        dessus = 2 * h + epaisseur;
    } else {
        const double r = 0.05 * s;
        // An accent name not matched above ends here and gets one dot; only ddot gets two, their
        // centres 2.4 radii either side of the middle.
        const int points = genre == u"ddot" ? 2 : 1;
        for (int i = 0; i < points; ++i) {
            const double cx = largeur / 2 + (points == 2 ? (i == 0 ? -1.5 : 1.5) * r * 1.6 : 0.0);
            b.trace.addEllipse(QPointF(cx, y - r), r, r);
        }
        dessus = 2 * r;
    }
    b.largeur = largeur;
    b.hauteur = -y + dessus;
    b.profondeur = dessous.profondeur;
    b.enfants.push_back(std::move(dessous));
    return b;
}

Boite placer_noeud(const Noeud& n, const Style& style) {
    const double s = style.taille();
    switch (n.genre) {
    case Genre::Liste: return placer_liste(n, style);
    case Genre::Symbole: {
        if (!n.grand) return glyphes(n.texte, n.face, s);
        // A big operator, larger in a block, centred on the axis.
        Boite g = glyphes(n.texte, n.face, s * (style.affichage ? 1.6 : 1.2));
        // The axis is that of the surrounding size s, not of the enlarged glyph, so the operator
        // lines up with its neighbours. A glyph 10 high and 4 deep has its centre at 3; with the
        // axis at 2.5 it moves down 0.5 and becomes 9.5 high and 4.5 deep.
        const double decalage = (g.hauteur - g.profondeur) / 2 - axe_em() * s;
        g.trace.translate(0, decalage);
        g.hauteur -= decalage;
        g.profondeur += decalage;
        return g;
    }
    case Genre::Espace: {
        Boite b = vide(Genre::Espace);
        b.largeur = n.espace * s;
        return b;
    }
    case Genre::Fraction: return placer_fraction(n, style);
    case Genre::Racine: return placer_racine(n, style);
    case Genre::Scripts: return placer_scripts(n, style);
    case Genre::Limites: return placer_limites(n, style);
    case Genre::Delimite: return placer_delimite(n, style);
    case Genre::Accent: return placer_accent(n, style);
    }
    return vide();
}

// Origins add up from parent to child, so moving a box moves its whole subtree.
void peindre(QPainter& p, const Boite& b, QPointF origine) {
    const QPointF ici = origine + QPointF(b.x, b.y);
    if (!b.trace.isEmpty()) p.fillPath(b.trace.translated(ici), p.brush());
    for (const Boite& e : b.enfants) peindre(p, e, ici);
}

// The memo of drawings.
struct Cle {
    // The key holds every argument of dessiner; if one were left out, png could return a picture
    // made for other settings.
    QString latex;
    QString couleur;
    double taille;
    double dpi;
    bool bloc;
    bool operator==(const Cle&) const = default;
};

size_t qHash(const Cle& c, size_t graine = 0) {
    return qHashMulti(graine, c.latex, c.couleur, c.taille, c.dpi, c.bloc);
}

constexpr std::size_t CAPACITE = 512;

// A least-recently-used cache. index points into ordre, whose iterators stay valid when entries
// are moved or others removed. An empty result is kept as well, so a formula that cannot be drawn
// is not tried again while its entry lasts.
struct Memo {
    using Entree = std::pair<Cle, std::optional<QByteArray>>;
    std::list<Entree> ordre;  // most recently used first
    QHash<Cle, std::list<Entree>::iterator> index;
    std::size_t dessins = 0;
};

Memo& memo() {
    static Memo m;
    return m;
}

std::optional<QByteArray> dessiner(const QString& latex, const QString& couleur, double taille, double dpi, bool bloc) {
    const QColor teinte = QColor::fromString(couleur);
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!teinte.isValid() || !(taille > 0) || !(dpi > 0) || !std::isfinite(taille) || !std::isfinite(dpi))
        return std::nullopt;
    const auto boite = placer(latex, taille, bloc);
    if (!boite) return std::nullopt;
    // Layout sizes are in points, 72 to the inch: at 144 dpi the scale is 2, and text laid out at
    // 13 points takes 26 pixels per em.
    const double echelle = dpi / 72.0;
    const double l = boite->largeur * echelle, h = (boite->hauteur + boite->profondeur) * echelle;
    if (l > COTE_MAX || h > COTE_MAX) return std::nullopt;
    // The coverage is painted first, then given the colour: every inked pixel is exactly of that
    // colour, only its opacity varies along the anti-aliased edges.
    QImage couverture(std::max(1, static_cast<int>(std::ceil(l))), std::max(1, static_cast<int>(std::ceil(h))),
                      QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, which would show as stray coverage.
    couverture.fill(Qt::transparent);
    {
        QPainter p(&couverture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.scale(echelle, echelle);
        // Puts the baseline hauteur below the top edge, so that the top of the box meets the top
        // of the image.
        peindre(p, *boite, QPointF(0, boite->hauteur));
    }
    // Not premultiplied, so that the colour is stored whole even where the opacity is low.
    QImage image(couverture.size(), QImage::Format_ARGB32);
    // rgb() drops any transparency of the colour asked for; opacity comes from the coverage alone.
    const QRgb rgb = teinte.rgb();
    for (int y = 0; y < couverture.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(couverture.constScanLine(y));
        auto* cible = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < couverture.width(); ++x)
            cible[x] = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), qAlpha(source[x]));
    }
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    if (!image.save(&tampon, "PNG")) return std::nullopt;
    return octets;
}

}  // namespace

bool disponible() {
    // Fonts need the application of a window system, and the memo is the window thread's.
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application && QThread::currentThread() == application->thread();
}

std::optional<Boite> placer(const QString& latex, double taille, bool bloc) {
    if (!disponible()) return std::nullopt;
    const auto arbre = formules::analyser(formules::traduire(latex));
    if (!arbre) return std::nullopt;
    // A block starts 1.2 times larger: 13 becomes 15.6.
    Boite b = placer_noeud(*arbre, Style{0, bloc, taille * (bloc ? 1.2 : 1.0)});
    // A formula made only of spaces has neither height nor depth and yields no box.
    if (!(b.largeur > 0) || !(b.hauteur + b.profondeur > 0)) return std::nullopt;
    return b;
}

std::optional<QByteArray> png(const QString& latex, const QString& couleur, double taille, double dpi, bool bloc) {
    // A size that is not a number would never meet its own key again.
    if (std::isnan(taille) || std::isnan(dpi) || !disponible()) return std::nullopt;
    Memo& m = memo();
    const Cle cle{latex, couleur, taille, dpi, bloc};
    if (const auto trouve = m.index.constFind(cle); trouve != m.index.constEnd()) {
        m.ordre.splice(m.ordre.begin(), m.ordre, *trouve);
        return m.ordre.front().second;
    }
    ++m.dessins;
    auto resultat = dessiner(latex, couleur, taille, dpi, bloc);
    m.ordre.emplace_front(cle, resultat);
    m.index.insert(cle, m.ordre.begin());
    // The 513th entry pushes out the one unused for longest. Its index goes first, because the key
    // is read from the entry itself.
    if (m.ordre.size() > CAPACITE) {
        m.index.remove(m.ordre.back().first);
        m.ordre.pop_back();
    }
    return resultat;
}

// Counts the memo's misses, failed drawings included; answers served from the memo are left out.
std::size_t dessins_effectues() { return memo().dessins; }

}  // namespace dessin_formules
