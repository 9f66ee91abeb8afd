// CTest label: formules
#include "regles/formules/formules.h"

#include <gtest/gtest.h>

using formules::Noeud;

namespace {

// A compact writing of a tree: symbols as themselves, a list in brackets, other boxes by name.
QString decrire(const Noeud& n) {
    using G = Noeud::Genre;
    QStringList enfants;
    // Children are written before their parent, so decrire recurses as deep as the tree is nested.
    for (const Noeud& e : n.enfants) enfants << decrire(e);
    switch (n.genre) {
    // A list of one child is written as that child, so the braces of \frac{a}{b} leave no trace:
    // frac(a/,b/). An empty list gives [], which is how an absent script shows in the expected
    // texts.
    case G::Liste: return enfants.size() == 1 ? enfants.front() : QLatin1Char('[') + enfants.join(u' ') + u']';
    case G::Symbole:
        return n.texte + (n.face == formules::Face::Oblique ? QStringLiteral("/") : QString()) +
               (n.face == formules::Face::Grasse ? QStringLiteral("*") : QString());
    case G::Espace: return QStringLiteral("_");
    case G::Fraction: return QStringLiteral("frac(") + enfants.join(u',') + u')';
    case G::Racine: return QStringLiteral("sqrt(") + enfants.join(u',') + u')';
    case G::Scripts: return QStringLiteral("scripts(") + enfants.join(u',') + u')';
    case G::Limites: return QStringLiteral("limites(") + enfants.join(u',') + u')';
    case G::Delimite:
        // The delimiters follow the words left and right without a separator, so \left\{ x \right.
        // reads left{x/right. with the final dot as the right delimiter.
        return QStringLiteral("left") + n.gauche + enfants.join(u',') + QStringLiteral("right") + n.droite;
    case G::Accent: return n.texte + u'(' + enfants.join(u',') + u')';
    }
    // There is no default case, and each case returns, so only a genre that the switch does not
    // name gets here.
    return {};
}

// The source goes through traduire before the parser, as aliases such as \tfrac must first become
// \frac. A refused formula yields the word aucun instead of a tree.
QString arbre(const char* latex) {
    const auto n = formules::analyser(formules::traduire(QString::fromUtf8(latex)));
    return n ? decrire(*n) : QStringLiteral("aucun");
}

}  // namespace

// Letters are oblique ("/"), digits, names and Greek capitals upright, bold marked "*".
TEST(Analyser, BuildsTheBoxTreeOfTheSubset) {
    // Scripts and limits list the base, then the lower part, then the upper one: x^2 would read
    // scripts(x/,[],2), with [] holding the lower place. A root lists its content before its
    // index, so \sqrt[3]{x} gives sqrt(x/,3).
    const std::vector<std::pair<const char*, const char*>> cas = {
        {"\\frac{a}{b}", "frac(a/,b/)"},
        {"ab", "[a/ b/]"},
        {"\\tfrac12", "frac(1,2)"},
        {"\\sum_{i=1}^{n} i^2", "[limites(∑,[i/ = 1],n/) scripts(i/,[],2)]"},
        {"\\int_0^1 x\\,dx", "[scripts(∫,0,1) x/ _ d/ x/]"},
        {"\\sqrt[3]{x}", "sqrt(x/,3)"},
        {"\\sqrt2", "sqrt(2)"},
        {"\\left( \\frac{1}{2} \\right)", "left(frac(1,2)right)"},
        {"\\left\\{ x \\right.", "left{x/right."},
        {"\\vec{AB}", "vec([A/ B/])"},
        {"\\hat x + \\bar{y}", "[hat(x/) + bar(y/)]"},
        {"\\lim_{x \\to 0} \\frac{\\sin x}{x}", "[limites(lim,[x/ → 0],[]) frac([sin x/],x/)]"},
        {"x_i^2", "scripts(x/,i/,2)"},
        {"x^{a^{b^c}}", "scripts(x/,[],scripts(a/,[],scripts(b/,[],c/)))"},
        {"\\mathbb{R} \\setminus \\mathbb{Q}", "[ℝ ∖ ℚ]"},
        {"\\mathbb Z", "ℤ"},
        {"\\mathrm{d}x", "[d x/]"},
        {"\\mathbf{v} \\cdot \\textbf{w}", "[v* ⋅ w*]"},
        {"\\text{si } x \\geq 0", "[si  x/ ≥ 0]"},
        {"\\alpha + \\Omega", "[α/ + Ω]"},
        {"a \\lvert b \\rvert", "[a/ | b/ |]"},
        {"\\displaystyle \\frac{a}{b}", "frac(a/,b/)"},
        {"x \\rightarrow y", "[x/ → y/]"},
        {"^2", "scripts([],[],2)"},
    };
    for (const auto& [latex, attendu] : cas) EXPECT_EQ(arbre(latex), QString::fromUtf8(attendu)) << latex;
}

TEST(Analyser, RefusesWhatLiesOutsideTheSubset) {
    // One fault refuses the whole formula; no partial tree comes back. The list mixes unsupported
    // commands, doubled scripts, unclosed or missing groups, and sources that draw nothing:
    // \displaystyle is translated to an empty text and so falls with the empty formula.
    for (const char* latex : {"\\begin{cases} a & b \\end{cases}",
                              "\\boxed{x}",
                              "\\cancel{x}",
                              "\\color{red}{x}",
                              "a \\\\ b",
                              "a & b",
                              "\\inconnue",
                              "x^2^3",
                              "x_1_2",
                              "{a",
                              "a}",
                              "\\frac{a}",
                              "\\displaystyle",
                              "",
                              "{}",
                              "\\,",
                              "\\left( x",
                              "x \\right)",
                              "\\mathbb{X}",
                              "\\sqrt[3",
                              "\\text{a",
                              "x^",
                              "\\left\\foo x \\right)",
                              "50 %",
                              "\\"})
        EXPECT_EQ(arbre(latex), QStringLiteral("aucun")) << latex;
}

TEST(Analyser, DeepNestingIsRefusedWithoutCrashing) {
    // The 5000 braces are balanced around a plain x, so depth alone is the ground for refusal.
    // Both sources go straight to analyser, without traduire, and must return no tree rather than
    // exhaust the stack.
    const QString profond = QString(5000, u'{') + u'x' + QString(5000, u'}');
    EXPECT_FALSE(formules::analyser(profond));
    EXPECT_FALSE(formules::analyser(QString(5000, u'\\')));
}
