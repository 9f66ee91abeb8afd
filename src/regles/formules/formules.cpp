/*
 * Pulls LaTeX out of Markdown and rewrites it for the parser. `preparer` scans the text once with
 * `motif`, replaces each formula by an image whose alternative text comes from `_alt`, and lists
 * the formulas as they were typed, trimmed. `traduire` is a separate later step, applied to one
 * formula at a time, which swaps command names through the `ALIAS` table. The tables and patterns
 * are built on first use and then shared read-only.
 */
#include "regles/formules/formules.h"

#include <QRegularExpression>

namespace formules {

namespace {

// What is searched in a Markdown text: code first, then an escaped dollar, then the four kinds of
// formula. The dot matches line feeds; `\s` is any Unicode white space.
const QRegularExpression& motif() {
    // The order of the alternatives matters: code is swallowed whole, so the dollars in `$x$`
    // between backquotes are not seen, and `$$` is tried before `$`. A single-dollar formula may
    // not start or end with white space, so "5 $ ou 6 $" holds none; inside it a backslash takes
    // the next character with it, so `\$` does not close the formula.
    static const QRegularExpression m(
        QStringLiteral(R"((?P<code>```.*?```|`[^`\n]*`)|\\\$|\$\$(?P<bloc>.+?)\$\$|\\\[(?P<bloc2>.+?)\\\])"
                       R"(|\\\((?P<ligne2>.+?)\\\)|\$(?P<ligne>(?!\s)(?:[^$\n\\]|\\.)*?(?<!\s))\$)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    return m;
}

// A LaTeX command: a backslash and the longest run of ASCII letters after it.
const QRegularExpression& commande() {
    // Taking the longest run keeps `\left` and `\leq` from being read as `\le` followed by
    // letters.
    static const QRegularExpression m(QStringLiteral(R"(\\([A-Za-z]+))"));
    return m;
}

const QRegularExpression& blancs() {
    static const QRegularExpression m(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
    return m;
}

}  // namespace

const QHash<QString, QString>& ALIAS() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t{
            {QStringLiteral("le"), QStringLiteral("\\leq")},
            {QStringLiteral("ge"), QStringLiteral("\\geq")},
            {QStringLiteral("implies"), QStringLiteral("\\Rightarrow")},
            {QStringLiteral("iff"), QStringLiteral("\\Leftrightarrow")},
            {QStringLiteral("lnot"), QStringLiteral("\\neg")},
            {QStringLiteral("tfrac"), QStringLiteral("\\frac")},
            {QStringLiteral("dfrac"), QStringLiteral("\\frac")},
            {QStringLiteral("lvert"), QStringLiteral("|")},
            {QStringLiteral("rvert"), QStringLiteral("|")},
            {QStringLiteral("lVert"), QStringLiteral("\\Vert")},
            {QStringLiteral("rVert"), QStringLiteral("\\Vert")},
            {QStringLiteral("textbf"), QStringLiteral("\\mathbf")},
            {QStringLiteral("textit"), QStringLiteral("\\mathit")},
            {QStringLiteral("bmod"), QStringLiteral("\\ \\mathrm{mod}\\ ")},
            {QStringLiteral("pmod"), QStringLiteral("\\ \\mathrm{mod}\\ ")},
        };
        // Sizing and limit-placement commands are replaced by nothing: `\big(` becomes `(`.
        for (const char* nom : {"displaystyle", "textstyle", "limits", "nolimits", "big", "Big", "bigg", "Bigg", "bigl",
                                "bigr", "Bigl", "Bigr", "biggl", "biggr", "Biggl", "Biggr"})
            t.insert(QString::fromLatin1(nom), QString());
        return t;
    }();
    return table;
}

QString _alt(const QString& latex) {
    QString texte = latex;
    // A square bracket left in the text could end the image's alternative text too early: `a[1]`
    // becomes `a(1)`.
    texte.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    texte = texte.split(blancs(), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // A final backslash would escape the image's closing bracket; trimming may uncover another
    // one (« x \\ \\ »), so both go until neither is left.
    for (QString avant; avant != texte;) {
        avant = texte;
        while (texte.endsWith(QLatin1Char('\\'))) texte.chop(1);
        texte = texte.trimmed();
    }
    return texte;
}

QString traduire(const QString& latex) {
    QString sortie;
    qsizetype depuis = 0;
    auto it = commande().globalMatch(latex);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto trouve = ALIAS().constFind(m.captured(1));
        // `depuis` stays put for a command without an alias, so it is copied with the next
        // stretch. In `\alpha \le b`, `\alpha ` is copied when `\le` is met, giving `\alpha \leq
        // b`. Replacements are not scanned again.
        if (trouve == ALIAS().constEnd()) continue;
        sortie += QStringView(latex).mid(depuis, m.capturedStart() - depuis);
        sortie += *trouve;
        depuis = m.capturedEnd();
    }
    sortie += QStringView(latex).mid(depuis);
    return sortie.trimmed();
}

std::pair<QString, std::vector<Formule>> preparer(const QString& markdown) {
    std::pair<QString, std::vector<Formule>> resultat;
    auto& [texte, liste] = resultat;
    qsizetype depuis = 0;
    auto it = motif().globalMatch(markdown);
    while (it.hasNext()) {
        const auto m = it.next();
        texte += QStringView(markdown).mid(depuis, m.capturedStart() - depuis);
        depuis = m.capturedEnd();
        QString latex;
        bool bloc = false;
        if (m.hasCaptured(u"bloc"))
            latex = m.captured(u"bloc"), bloc = true;
        else if (m.hasCaptured(u"bloc2"))
            latex = m.captured(u"bloc2"), bloc = true;
        else if (m.hasCaptured(u"ligne2"))
            latex = m.captured(u"ligne2");
        else if (m.hasCaptured(u"ligne"))
            latex = m.captured(u"ligne");
        latex = latex.trimmed();
        if (latex.isEmpty()) {
            // Code, an escaped dollar, or delimiters holding nothing: copied as written.
            texte += m.captured(0);
            continue;
        }
        // The number is the list's size before the push below, hence the formula's own index: `$x$
        // et \(y\)` gives `![x](formule:0) et ![y](formule:1)`.
        const QString image = QStringLiteral("![") + _alt(latex) + QStringLiteral("](") + PREFIXE +
                              QString::number(static_cast<qlonglong>(liste.size())) + QLatin1Char(')');
        // The blank lines make a block formula a paragraph of its own, even when it was typed in
        // the middle of a sentence.
        texte += bloc ? QStringLiteral("\n\n") + image + QStringLiteral("\n\n") : image;
        liste.push_back(Formule{latex, bloc});
    }
    texte += QStringView(markdown).mid(depuis);
    return resultat;
}

}  // namespace formules
