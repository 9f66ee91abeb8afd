// CTest label: formules
#include "regles/formules/formules.h"

#include <gtest/gtest.h>

using formules::Formule;

namespace {

// The place of a formula in formules is the number its image carries in texte: the second one is
// formule:1.
struct Cas {
    const char* entree;
    const char* texte;
    std::vector<Formule> formules;
};

// The flag tells a formula set on its own line (true) from one inside a sentence (false); it is
// part of the comparison, so a right source with the wrong kind fails.
Formule ligne(const char* latex) { return Formule{QString::fromUtf8(latex), false}; }
Formule bloc(const char* latex) { return Formule{QString::fromUtf8(latex), true}; }

}  // namespace

TEST(Preparer, CutsFormulasOutAndLeavesTheRestAsWritten) {
    // The list keeps the source as written, while the image text is made fit for one line: a [b]
    // stays in the list but shows as a (b), and the line break of $$a\nb$$ becomes a space.
    // Numbers run on across both kinds, and $x$$y$ is two inline formulas, not an opening $$.
    const std::vector<Cas> cas = {
        {"Soit $x$.", "Soit ![x](formule:0).", {ligne("x")}},
        {"$$x$$", "\n\n![x](formule:0)\n\n", {bloc("x")}},
        {"\\[a\\]", "\n\n![a](formule:0)\n\n", {bloc("a")}},
        {"\\(a\\) \\[b\\]", "![a](formule:0) \n\n![b](formule:1)\n\n", {ligne("a"), bloc("b")}},
        {"$x$$y$", "![x](formule:0)![y](formule:1)", {ligne("x"), ligne("y")}},
        {"\\$5 et $x$", "\\$5 et ![x](formule:0)", {ligne("x")}},
        {"`$x$` et $y$", "`$x$` et ![y](formule:0)", {ligne("y")}},
        {"```\n$a$\n``` puis $b$", "```\n$a$\n``` puis ![b](formule:0)", {ligne("b")}},
        {"$a `b` c$", "![a `b` c](formule:0)", {ligne("a `b` c")}},
        {"$b\\$c$", "![b\\$c](formule:0)", {ligne("b\\$c")}},
        {"$$ x + 1 $$ fin", "\n\n![x + 1](formule:0)\n\n fin", {bloc("x + 1")}},
        {"$$a\nb$$", "\n\n![a b](formule:0)\n\n", {bloc("a\nb")}},
        {"$a [b]$", "![a (b)](formule:0)", {ligne("a [b]")}},
        {"$\\frac{a}{b}$ et $\\sqrt{2}$",
         "![\\frac{a}{b}](formule:0) et ![\\sqrt{2}](formule:1)",
         {ligne("\\frac{a}{b}"), ligne("\\sqrt{2}")}},
    };
    for (const auto& c : cas) {
        const auto [texte, liste] = formules::preparer(QString::fromUtf8(c.entree));
        EXPECT_EQ(texte, QString::fromUtf8(c.texte)) << c.entree;
        EXPECT_EQ(liste, c.formules) << c.entree;
    }
}

// White space just inside a dollar stops it from pairing: in prix $5 et $6 the second dollar
// follows a space, so it closes nothing. An inline formula may not cross a line break, though a $$
// block may. The text must then come back unchanged.
TEST(Preparer, DelimitersThatDoNotPairHoldNoFormula) {
    for (const char* entree : {"$ x$", "$x $", "prix $5 et $6", "$a\nb$", "$$ $$", "\\( \\)", "$$", "",
                               "$\\frac{a}{b}\\$", "un \\$ seul", "$x", "`$x$`"}) {
        const auto [texte, liste] = formules::preparer(QString::fromUtf8(entree));
        EXPECT_EQ(texte, QString::fromUtf8(entree)) << entree;
        EXPECT_TRUE(liste.empty()) << entree;
    }
    // Unicode white space counts as white space at either end.
    const QString insecable = QStringLiteral("$\u00a0x$");
    EXPECT_TRUE(formules::preparer(insecable).second.empty());
}

TEST(Preparer, ImageAddressesFollowThePrefix) {
    const auto [texte, liste] = formules::preparer(QStringLiteral("$a$ $b$ $c$"));
    ASSERT_EQ(liste.size(), 3u);
    // Three formulas are numbered 0, 1 and 2, so the last address ends in 2. The prefix is also
    // pinned to its literal value because the expected texts of the other tests write it by hand.
    EXPECT_TRUE(texte.contains(formules::PREFIXE + QStringLiteral("2)")));
    EXPECT_EQ(formules::PREFIXE, QStringLiteral("formule:"));
}

TEST(Alt, StaysOnOneLineAndCannotBreakTheImage) {
    // A closing bracket would end the image text early, and a final backslash would escape the
    // bracket that closes it. In the last case, dropping one backslash and trimming leaves another
    // at the end, so both steps repeat until x remains.
    const std::vector<std::pair<const char*, const char*>> cas = {
        {"a\nb", "a b"},
        {"a [b]", "a (b)"},
        {"x \\", "x"},
        {"x\\\\", "x"},
        {" \t a \n\n b ", "a b"},
        {"\\frac{1}{2}", "\\frac{1}{2}"},
        // A trim that uncovers another final backslash: that one goes too.
        {"x \\ \\", "x"},
    };
    for (const auto& [entree, attendu] : cas)
        EXPECT_EQ(formules::_alt(QString::fromUtf8(entree)), QString::fromUtf8(attendu)) << entree;
}

// A command ends where its letters end: \le is replaced, but \leq and \left, which begin alike,
// are kept, and \big( loses its command though no space follows. The double space after mod is the
// replacement's own space followed by the one in the source.
TEST(Traduire, ReplacesOnlyWholeCommandsOfTheTable) {
    const std::vector<std::pair<const char*, const char*>> cas = {
        {"a \\le b", "a \\leq b"},
        {"a \\leq b", "a \\leq b"},
        {"\\left( x \\right)", "\\left( x \\right)"},
        {"\\bigl\\{ x \\bigr\\}", "\\{ x \\}"},
        {"\\displaystyle x", "x"},
        {"\\tfrac12", "\\frac12"},
        {"\\dfrac{a}{b}", "\\frac{a}{b}"},
        {"\\lvert x \\rvert", "| x |"},
        {"\\lVert x\\rVert", "\\Vert x\\Vert"},
        {"p \\implies q \\iff \\lnot r", "p \\Rightarrow q \\Leftrightarrow \\neg r"},
        {"a \\bmod b", "a \\ \\mathrm{mod}\\  b"},
        {"\\textbf{v}", "\\mathbf{v}"},
        {"\\geometry", "\\geometry"},
        {"\\displaystyle", ""},
        {"\\big(", "("},
    };
    for (const auto& [entree, attendu] : cas)
        EXPECT_EQ(formules::traduire(QString::fromUtf8(entree)), QString::fromUtf8(attendu)) << entree;
    // These two sizes pin the alias table: adding or removing an alias, or changing the length of
    // the pmod entry, must be matched here.
    EXPECT_EQ(formules::ALIAS().size(), 31);
    EXPECT_EQ(formules::ALIAS().value(QStringLiteral("pmod")).size(), 16);
}
