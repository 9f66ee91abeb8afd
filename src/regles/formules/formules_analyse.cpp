// The parser of the drawn subset of TeX into a tree of boxes. Anything outside the subset gives no
// tree, so that the formula stays written as typed.
#include "regles/formules/formules.h"

#include <QHash>

namespace formules {

namespace {

using Genre = Noeud::Genre;

using Paires = std::initializer_list<std::pair<const char*, const char16_t*>>;

// What a command draws and how it behaves. A null `texte` means that the command's own name is
// drawn, as for `\sin`. `commande` copies the other members into the node, except that an oblique
// face gives way to the font in force.
struct Symbole {
    const char16_t* texte;
    Classe classe;
    Face face = Face::Oblique;
    bool grand = false;
    bool limites = false;
};

// Commands that stand for one symbol. Greek capitals and all but letters are upright.
const QHash<QString, Symbole>& SYMBOLES() {
    static const QHash<QString, Symbole> table = [] {
        QHash<QString, Symbole> t;
        const auto ord = Classe::Ordinaire;
        const auto droite = Face::Droite;
        // These entries keep the oblique default face, so they follow the font commands as Latin
        // letters do: `\mathbf{\alpha}` comes out bold.
        for (const auto& [nom, texte] :
             Paires{{"alpha", u"α"},      {"beta", u"β"},     {"gamma", u"γ"},  {"delta", u"δ"},   {"epsilon", u"ϵ"},
                    {"varepsilon", u"ε"}, {"zeta", u"ζ"},     {"eta", u"η"},    {"theta", u"θ"},   {"vartheta", u"ϑ"},
                    {"iota", u"ι"},       {"kappa", u"κ"},    {"lambda", u"λ"}, {"mu", u"μ"},      {"nu", u"ν"},
                    {"xi", u"ξ"},         {"pi", u"π"},       {"varpi", u"ϖ"},  {"rho", u"ρ"},     {"varrho", u"ϱ"},
                    {"sigma", u"σ"},      {"varsigma", u"ς"}, {"tau", u"τ"},    {"upsilon", u"υ"}, {"phi", u"ϕ"},
                    {"varphi", u"φ"},     {"chi", u"χ"},      {"psi", u"ψ"},    {"omega", u"ω"}})
            t.insert(QString::fromLatin1(nom), Symbole{texte, ord});
        // With an explicit upright face these stay upright whatever font command surrounds them.
        // The keys `%`, `$`, `#`, `&` and `_` are the escaped forms such as `\%`; typed bare,
        // those characters are refused or, for `_`, start a subscript. The key `|` is the command
        // `\|`, the double bar.
        for (const auto& [nom, texte] :
             Paires{{"Gamma", u"Γ"},  {"Delta", u"Δ"},    {"Theta", u"Θ"},    {"Lambda", u"Λ"},     {"Xi", u"Ξ"},
                    {"Pi", u"Π"},     {"Sigma", u"Σ"},    {"Upsilon", u"Υ"},  {"Phi", u"Φ"},        {"Psi", u"Ψ"},
                    {"Omega", u"Ω"},  {"infty", u"∞"},    {"partial", u"∂"},  {"nabla", u"∇"},      {"forall", u"∀"},
                    {"exists", u"∃"}, {"nexists", u"∄"},  {"emptyset", u"∅"}, {"varnothing", u"∅"}, {"neg", u"¬"},
                    {"angle", u"∠"},  {"triangle", u"△"}, {"ldots", u"…"},    {"dots", u"…"},       {"cdots", u"⋯"},
                    {"vdots", u"⋮"},  {"ddots", u"⋱"},    {"prime", u"′"},    {"degree", u"°"},     {"hbar", u"ℏ"},
                    {"ell", u"ℓ"},    {"aleph", u"ℵ"},    {"Re", u"ℜ"},       {"Im", u"ℑ"},         {"wp", u"℘"},
                    {"vert", u"|"},   {"Vert", u"‖"},     {"|", u"‖"},        {"backslash", u"\\"}, {"%", u"%"},
                    {"$", u"$"},      {"#", u"#"},        {"&", u"&"},        {"_", u"_"},          {"surd", u"√"},
                    {"star", u"⋆"},   {"S", u"§"},        {"checkmark", u"✓"}})
            t.insert(QString::fromLatin1(nom), Symbole{texte, ord, droite});
        // clang-format off
        for (const auto& [nom, texte] : Paires{
                 {"leq", u"≤"}, {"geq", u"≥"}, {"neq", u"≠"}, {"ne", u"≠"}, {"approx", u"≈"}, {"equiv", u"≡"},
                 {"sim", u"∼"}, {"simeq", u"≃"}, {"cong", u"≅"}, {"propto", u"∝"}, {"in", u"∈"}, {"notin", u"∉"},
                 {"ni", u"∋"}, {"subset", u"⊂"}, {"supset", u"⊃"}, {"subseteq", u"⊆"}, {"supseteq", u"⊇"}, {"ll", u"≪"},
                 {"gg", u"≫"}, {"perp", u"⊥"}, {"parallel", u"∥"}, {"mid", u"∣"}, {"to", u"→"}, {"rightarrow", u"→"},
                 {"leftarrow", u"←"}, {"gets", u"←"}, {"Rightarrow", u"⇒"}, {"Leftarrow", u"⇐"},
                 {"Leftrightarrow", u"⇔"}, {"leftrightarrow", u"↔"}, {"mapsto", u"↦"}, {"longrightarrow", u"⟶"},
                 {"Longrightarrow", u"⟹"}, {"longleftrightarrow", u"⟷"}, {"Longleftrightarrow", u"⟺"},
                 {"uparrow", u"↑"}, {"downarrow", u"↓"}, {"nearrow", u"↗"}, {"searrow", u"↘"}, {"iff", u"⟺"},
                 {"nsubseteq", u"⊈"}, {"models", u"⊨"}})
            t.insert(QString::fromLatin1(nom), Symbole{texte, Classe::Relation, droite});
        for (const auto& [nom, texte] : Paires{
                 {"pm", u"±"}, {"mp", u"∓"}, {"times", u"×"}, {"div", u"÷"}, {"cdot", u"⋅"}, {"ast", u"∗"},
                 {"circ", u"∘"}, {"bullet", u"∙"}, {"cup", u"∪"}, {"cap", u"∩"}, {"setminus", u"∖"}, {"wedge", u"∧"},
                 {"land", u"∧"}, {"vee", u"∨"}, {"lor", u"∨"}, {"oplus", u"⊕"}, {"otimes", u"⊗"}})
            t.insert(QString::fromLatin1(nom), Symbole{texte, Classe::Binaire, droite});
        // clang-format on
        t.insert(QStringLiteral("{"), Symbole{u"{", Classe::Ouvrante, droite});
        // The key is the command `\}`, a brace to draw; a bare brace just closes a group and never
        // reaches this table.
        t.insert(QStringLiteral("}"), Symbole{u"}", Classe::Fermante, droite});
        t.insert(QStringLiteral("langle"), Symbole{u"⟨", Classe::Ouvrante, droite});
        t.insert(QStringLiteral("rangle"), Symbole{u"⟩", Classe::Fermante, droite});
        t.insert(QStringLiteral("lfloor"), Symbole{u"⌊", Classe::Ouvrante, droite});
        t.insert(QStringLiteral("rfloor"), Symbole{u"⌋", Classe::Fermante, droite});
        t.insert(QStringLiteral("lceil"), Symbole{u"⌈", Classe::Ouvrante, droite});
        t.insert(QStringLiteral("rceil"), Symbole{u"⌉", Classe::Fermante, droite});
        // Big operators: limits below and above, except the integrals, whose scripts stand beside.
        // clang-format off
        for (const auto& [nom, texte] : Paires{
                 {"sum", u"∑"}, {"prod", u"∏"}, {"coprod", u"∐"}, {"bigcup", u"⋃"}, {"bigcap", u"⋂"},
                 {"bigoplus", u"⨁"}, {"bigotimes", u"⨂"}})
            t.insert(QString::fromLatin1(nom), Symbole{texte, Classe::Operateur, droite, true, true});
        // clang-format on
        for (const auto& [nom, texte] : Paires{{"int", u"∫"}, {"iint", u"∬"}, {"iiint", u"∭"}, {"oint", u"∮"}})
            t.insert(QString::fromLatin1(nom), Symbole{texte, Classe::Operateur, droite, true, false});
        // Function names, upright; some take their limits below.
        for (const char* nom : {"sin",  "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
                                "tanh", "ln",  "log", "exp", "det", "dim", "ker",    "deg",    "arg",    "Pr"})
            t.insert(QString::fromLatin1(nom), Symbole{nullptr, Classe::Operateur, droite});
        // Limits below, yet not marked as big: the name is written at normal size with its
        // subscript under it, as in `\lim_{x \to 0}`.
        for (const char* nom : {"lim", "max", "min", "sup", "inf", "gcd"})
            t.insert(QString::fromLatin1(nom), Symbole{nullptr, Classe::Operateur, droite, false, true});
        return t;
    }();
    return table;
}

// White space commands, in ems.
const QHash<QString, double>& ESPACES() {
    static const QHash<QString, double> table{
        {QStringLiteral(" "), 1.0 / 3.0},  {QStringLiteral(","), 1.0 / 6.0},  {QStringLiteral(":"), 2.0 / 9.0},
        {QStringLiteral(";"), 5.0 / 18.0}, {QStringLiteral("!"), -1.0 / 6.0}, {QStringLiteral("quad"), 1.0},
        {QStringLiteral("qquad"), 2.0},    {QStringLiteral("enspace"), 0.5},  {QStringLiteral("thinspace"), 1.0 / 6.0}};
    return table;
}

// The value is the accent's name, which goes into the node's `texte`, not a character to draw.
// Wide and narrow forms share one name, so `\widehat{AB}` and `\hat{AB}` give the same tree.
const QHash<QString, QString>& ACCENTS() {
    static const QHash<QString, QString> table{
        {QStringLiteral("vec"), QStringLiteral("vec")},     {QStringLiteral("overrightarrow"), QStringLiteral("vec")},
        {QStringLiteral("hat"), QStringLiteral("hat")},     {QStringLiteral("widehat"), QStringLiteral("hat")},
        {QStringLiteral("bar"), QStringLiteral("bar")},     {QStringLiteral("overline"), QStringLiteral("bar")},
        {QStringLiteral("tilde"), QStringLiteral("tilde")}, {QStringLiteral("widetilde"), QStringLiteral("tilde")},
        {QStringLiteral("dot"), QStringLiteral("dot")},     {QStringLiteral("ddot"), QStringLiteral("ddot")}};
    return table;
}

// The letters `\mathbb` accepts; any other letter refuses the whole formula.
const QHash<QChar, QString>& ENSEMBLES() {
    static const QHash<QChar, QString> table{{u'N', QStringLiteral("ℕ")},
                                             {u'Z', QStringLiteral("ℤ")},
                                             {u'Q', QStringLiteral("ℚ")},
                                             {u'R', QStringLiteral("ℝ")},
                                             {u'C', QStringLiteral("ℂ")}};
    return table;
}

// Bounds the recursion, and with it the depth of the tree `encre` walks. Calls of `suite` and
// `atome` are counted, not braces: a plain group nested in another costs two levels. With one for
// the outermost list and one for the innermost symbol, 23 nested groups around an `x` use 2 × 23 +
// 2 = 48 and pass; a 24th is refused.
constexpr int PROFONDEUR_MAX = 48;

// Called without children, it gives the empty list that stands for an absent script or limit.
Noeud liste(std::vector<Noeud> enfants = {}) {
    Noeud n;
    n.genre = Genre::Liste;
    n.enfants = std::move(enfants);
    return n;
}

// `limites` is left false here; `commande` sets it afterwards for the symbols that need it.
Noeud symbole(QString texte, Classe classe, Face face, bool grand = false) {
    Noeud n;
    n.genre = Genre::Symbole;
    n.texte = std::move(texte);
    n.classe = classe;
    n.face = face;
    n.grand = grand;
    return n;
}

// A refusal travels as an exception inside the parser only; `analyser` turns it into no value.
struct Refus {};

// A recursive descent parser over a single position, `i_`. `suite` reads a list, `atome` one
// element, `commande` what follows a backslash, and `argument` what a command or script applies
// to; they call one another for nested parts. Each leaves `i_` just after what it read, save that
// `suite` stops in front of `\right`. There is no backtracking: the first thing outside the subset
// throws `Refus` and ends the parse. An object serves for one call of `tout`.
class Analyseur {
public:
    explicit Analyseur(const QString& source) : s_(source) {}

    Noeud tout() {
        Noeud n = suite(Fin::Texte);
        if (i_ < s_.size()) throw Refus{};
        return n;
    }

private:
    // What ends a list: the end of the source, `}`, the `]` of a root's index, or `\right`.
    // Meeting the wrong end is a refusal, except for `]`, which elsewhere is an ordinary symbol.
    enum class Fin { Texte, Accolade, Crochet, Right };

    // A reference, not a copy: the source must outlive the parser, as the parameter of `analyser`
    // does.
    const QString& s_;
    qsizetype i_ = 0;
    int profondeur_ = 0;
    // The font set by the innermost `\mathrm`, `\mathbf` or `\mathit`. No value is not the same as
    // upright: it means oblique ASCII letters and upright digits.
    std::optional<Face> face_;

    // Takes one level of depth for the length of a scope; the destructor gives it back on every
    // way out, a `Refus` passing through included.
    struct Garde {
        explicit Garde(int& p) : p_(p) {
            if (++p_ > PROFONDEUR_MAX) throw Refus{};
        }
        ~Garde() { --p_; }
        int& p_;
    };

    bool fini() const { return i_ >= s_.size(); }
    // Must not be called at the end of the source; callers test `fini` first, again after each
    // `blancs`.
    QChar courant() const { return s_.at(i_); }

    // Spaces typed in a formula have no width, as in TeX; visible ones come from commands or `~`.
    void blancs() {
        while (!fini() && courant().isSpace()) ++i_;
    }

    QString nom_de_commande() {
        // At the backslash: a run of ASCII letters, or one other character.
        ++i_;
        // A backslash that ends the source names nothing.
        if (fini()) throw Refus{};
        const qsizetype debut = i_;
        while (!fini() && ((courant() >= u'a' && courant() <= u'z') || (courant() >= u'A' && courant() <= u'Z'))) ++i_;
        // No letter followed, so the name is that one character: `\,` gives ",". With letters the
        // name stops at the first other character: `\frac12` gives "frac" and leaves "12". A
        // double backslash gives a name found in no table, hence a refusal.
        if (i_ == debut) ++i_;
        return s_.mid(debut, i_ - debut);
    }

    Face face_lettre() const { return face_.value_or(Face::Oblique); }
    // For digits, names and non-ASCII letters: bold inside `\mathbf`, upright otherwise. They do
    // not slant inside `\mathit`, where `face_` is oblique.
    Face face_droite() const {
        return face_ == Face::Grasse || face_ == Face::GrasseOblique ? Face::Grasse : Face::Droite;
    }

    // A list of atoms with their scripts, up to the end `fin`.
    Noeud suite(Fin fin) {
        Garde g(profondeur_);
        std::vector<Noeud> enfants;
        for (;;) {
            blancs();
            if (fini()) {
                // The source ended inside a group, an index or a `\left`: `{x` is refused.
                if (fin != Fin::Texte) throw Refus{};
                break;
            }
            const QChar c = courant();
            // Consumed here, so the caller goes on after the brace. A `}` that closes nothing, or
            // comes inside an index or a `\left`, is refused.
            if (c == u'}') {
                if (fin != Fin::Accolade) throw Refus{};
                ++i_;
                break;
            }
            // Outside an index the bracket goes on to `atome` as a closing symbol. Brackets need
            // not pair, so both `[0, 1]` and `]0, 1[` are read.
            if (c == u']' && fin == Fin::Crochet) {
                ++i_;
                break;
            }
            // The letter test keeps `\rightarrow` from being taken for `\right`. The command is
            // left unread for `delimite`, which skips it and reads the delimiter after it.
            if (c == u'\\' && s_.mid(i_, 6) == QStringLiteral("\\right") &&
                !(i_ + 6 < s_.size() && s_.at(i_ + 6).isLetter())) {
                if (fin != Fin::Right) throw Refus{};
                break;
            }
            if (c == u'^' || c == u'_') {
                // A script belongs to the element just read, which is taken back out of the list
                // and wrapped. With nothing before it, as in `{}^2` or `^2 x`, the base is an
                // empty list or the empty group.
                Noeud base = enfants.empty() ? liste() : std::move(enfants.back());
                if (!enfants.empty()) enfants.pop_back();
                // Looks at the base node alone: `\sum_n` puts n below the sign, while in
                // `{\sum}_n` the base is a list, whose flag is false, and n stands beside it.
                const bool limites = base.limites;
                enfants.push_back(scripts(std::move(base), limites));
                continue;
            }
            enfants.push_back(atome());
        }
        return liste(std::move(enfants));
    }

    // The scripts of a base, from a `^` or `_`: at most one of each.
    Noeud scripts(Noeud base, bool limites) {
        std::optional<Noeud> bas, haut;
        for (;;) {
            blancs();
            if (fini() || (courant() != u'^' && courant() != u'_')) break;
            // Subscript and superscript may come in either order: `x_1^2` and `x^2_1` give the
            // same tree. A second one of the same kind, as in `x^a^b`, is ambiguous and refused;
            // `{x^a}^b` is accepted.
            auto& cible = courant() == u'^' ? haut : bas;
            if (cible) throw Refus{};
            ++i_;
            cible = argument();
        }
        Noeud n;
        n.genre = limites ? Genre::Limites : Genre::Scripts;
        // Three children in a fixed order, present or not, so that a reader of the tree can find
        // each by its index.
        n.enfants.push_back(std::move(base));
        n.enfants.push_back(bas ? std::move(*bas) : liste());
        n.enfants.push_back(haut ? std::move(*haut) : liste());
        return n;
    }

    // The argument of a command or a script: a group, a command or one character.
    Noeud argument() {
        blancs();
        if (fini()) throw Refus{};
        if (courant() == u'{') {
            ++i_;
            return suite(Fin::Accolade);
        }
        // Something must stand here: `x^}` and `x^^2` are refused.
        if (courant() == u'}' || courant() == u'^' || courant() == u'_') throw Refus{};
        // Without braces the argument is a single element: `x^12` raises just the 1, and `\frac12`
        // is one half.
        return atome();
    }

    // Expects `i_` on a character that is not white space; `suite` and `argument` see to it. An
    // opening brace gives a list node, so a group counts as one element for the script that
    // follows.
    Noeud atome() {
        Garde g(profondeur_);
        const QChar c = courant();
        if (c == u'{') {
            ++i_;
            return suite(Fin::Accolade);
        }
        if (c == u'\\') return commande();
        ++i_;
        // ASCII letters are variables and follow the font in force, oblique by default; others,
        // such as `é`, are upright, or bold inside `\mathbf`.
        if (c.isLetter())
            return symbole(QString(c), Classe::Ordinaire, c.unicode() < 128 ? face_lettre() : face_droite());
        // The full stop goes with the digits, so `3.14` gets no punctuation spacing; the comma
        // below is punctuation.
        if (c.isDigit() || c == u'.') return symbole(QString(c), Classe::Ordinaire, face_droite());
        switch (c.unicode()) {
        case u'+': return symbole(QStringLiteral("+"), Classe::Binaire, Face::Droite);
        // The typed hyphen becomes a true minus sign.
        case u'-': return symbole(QStringLiteral("−"), Classe::Binaire, Face::Droite);
        case u'*': return symbole(QStringLiteral("∗"), Classe::Binaire, Face::Droite);
        case u'=':
        case u'<':
        case u'>':
        case u':': return symbole(QString(c), Classe::Relation, Face::Droite);
        case u'(':
        case u'[': return symbole(QString(c), Classe::Ouvrante, Face::Droite);
        case u')':
        case u']': return symbole(QString(c), Classe::Fermante, Face::Droite);
        case u',':
        case u';': return symbole(QString(c), Classe::Ponctuation, Face::Droite);
        case u'!':
        case u'?':
        // Ordinary because the same character opens and closes: in `|x|` nothing tells the two
        // apart. `\left|` and `\right|` do.
        case u'|':
        case u'/':
        case u'@':
        case u'"': return symbole(QString(c), Classe::Ordinaire, Face::Droite);
        // A symbol of the list, not a superscript node.
        case u'\'': return symbole(QStringLiteral("′"), Classe::Ordinaire, Face::Droite);
        case u'~': {
            Noeud n;
            n.genre = Genre::Espace;
            n.espace = 1.0 / 3.0;
            return n;
        }
        // A non-ASCII sign typed directly is ordinary: `≤` is drawn, but without the relation
        // class that `\leq` has. Characters outside the Basic Multilingual Plane come as surrogate
        // halves, which are not printable, and are refused.
        default:
            // `&`, `#`, `%`, `$` and anything else unexpected are outside the subset.
            if (c.unicode() < 128 || c.isSpace() || !c.isPrint()) throw Refus{};
            return symbole(QString(c), Classe::Ordinaire, Face::Droite);
        }
    }

    // Looks the name up in the tables, then among the commands that take arguments; an unknown
    // name refuses the formula. The source must have gone through `traduire` first: `\le` and
    // `\dfrac` are not known here, only `\leq` and `\frac` are.
    Noeud commande() {
        const QString nom = nom_de_commande();
        if (const auto e = ESPACES().constFind(nom); e != ESPACES().constEnd()) {
            Noeud n;
            n.genre = Genre::Espace;
            n.espace = *e;
            return n;
        }
        if (const auto s = SYMBOLES().constFind(nom); s != SYMBOLES().constEnd()) {
            const Symbole& sym = *s;
            Face face = sym.face;
            // Oblique in the table means a letter, whose face follows the font in force; the other
            // entries keep their own.
            if (face == Face::Oblique) face = face_lettre();
            Noeud n = symbole(sym.texte ? QString::fromUtf16(sym.texte) : nom, sym.classe, face, sym.grand);
            n.limites = sym.limites;
            return n;
        }
        if (const auto a = ACCENTS().constFind(nom); a != ACCENTS().constEnd()) {
            Noeud n;
            n.genre = Genre::Accent;
            n.texte = *a;
            // The accent covers the whole argument: in `\vec{AB}` its child is the list of A and
            // B.
            n.enfants.push_back(argument());
            return n;
        }
        if (nom == u"frac") {
            Noeud n;
            n.genre = Genre::Fraction;
            // Two separate statements, so that the numerator is read before the denominator.
            n.enfants.push_back(argument());
            n.enfants.push_back(argument());
            return n;
        }
        if (nom == u"sqrt") {
            Noeud n;
            n.genre = Genre::Racine;
            blancs();
            // The index is typed before the radicand but stored after it: `\sqrt[3]{x}` gives the
            // children x, 3. The radicand is thus child 0 with or without an index, and the number
            // of children tells whether there is one.
            std::optional<Noeud> indice;
            if (!fini() && courant() == u'[') {
                ++i_;
                indice = suite(Fin::Crochet);
            }
            n.enfants.push_back(argument());
            if (indice) n.enfants.push_back(std::move(*indice));
            return n;
        }
        if (nom == u"left") return delimite();
        if (nom == u"mathbb") {
            // Read as raw text, so `\mathbb{R}` and `\mathbb R` both work, and a command inside
            // the braces is refused.
            const QString lettres = texte_brut();
            std::vector<Noeud> enfants;
            for (const QChar l : lettres) {
                if (l.isSpace()) continue;
                const auto e = ENSEMBLES().constFind(l);
                if (e == ENSEMBLES().constEnd()) throw Refus{};
                enfants.push_back(symbole(*e, Classe::Ordinaire, Face::Droite));
            }
            return liste(std::move(enfants));
        }
        if (nom == u"mathrm" || nom == u"mathbf" || nom == u"mathit") {
            // Saved and put back so that fonts nest: in `\mathrm{a \mathbf{b} c}`, c is upright
            // again. The inner font replaces the outer one, they do not add up:
            // `\mathbf{\mathit{x}}` is oblique, not bold.
            const std::optional<Face> avant = face_;
            face_ = nom == u"mathrm" ? Face::Droite : nom == u"mathbf" ? Face::Grasse : Face::Oblique;
            Noeud n = argument();
            face_ = avant;
            return n;
        }
        if (nom == u"text" || nom == u"textrm" || nom == u"operatorname") {
            const QString texte = texte_brut();
            // Text made of white space alone gives an empty list. Otherwise `\text` and `\textrm`
            // keep their outer spaces, which part the words from the formula in `x \text{ si } y`,
            // while an operator name is trimmed. The font in force does not apply here.
            if (texte.trimmed().isEmpty()) return liste();
            return symbole(nom == u"operatorname" ? texte.trimmed() : texte,
                           nom == u"operatorname" ? Classe::Operateur : Classe::Ordinaire, Face::Droite);
        }
        throw Refus{};
    }

    // The text of a braced group taken as written: `\text{si } x > 0`.
    QString texte_brut() {
        blancs();
        if (fini() || courant() == u'\\' || courant() == u'}') throw Refus{};
        // Without braces the text is the one next character.
        if (courant() != u'{') return QString(s_.at(i_++));
        ++i_;
        QString texte;
        for (;;) {
            if (fini()) throw Refus{};
            const QChar c = courant();
            if (c == u'}') {
                ++i_;
                return texte;
            }
            // Nested groups are not read inside text, so the first bare `}` is the end.
            if (c == u'{') throw Refus{};
            // Just the escaped characters listed below are accepted, and they lose their
            // backslash: `\text{5\%}` gives "5%". Any other command inside text is refused.
            if (c == u'\\') {
                ++i_;
                if (fini() || !QStringLiteral("{}%$&_# ").contains(courant())) throw Refus{};
                texte += courant();
                ++i_;
                continue;
            }
            // A line feed or tab in the source becomes a plain space, so the text stays on one
            // line.
            texte += c.isSpace() ? QChar(u' ') : c;
            ++i_;
        }
    }

    // One delimiter after `\left` or `\right`: a character or a command; "." is none.
    QString delimiteur() {
        blancs();
        if (fini()) throw Refus{};
        const QChar c = courant();
        if (c == u'\\') {
            const QString nom = nom_de_commande();
            // Separate from `SYMBOLES` because few commands may serve as delimiters: `\left\alpha`
            // is refused.
            static const QHash<QString, QString> noms{
                {QStringLiteral("{"), QStringLiteral("{")},      {QStringLiteral("}"), QStringLiteral("}")},
                {QStringLiteral("|"), QStringLiteral("‖")},      {QStringLiteral("Vert"), QStringLiteral("‖")},
                {QStringLiteral("vert"), QStringLiteral("|")},   {QStringLiteral("langle"), QStringLiteral("⟨")},
                {QStringLiteral("rangle"), QStringLiteral("⟩")}, {QStringLiteral("lfloor"), QStringLiteral("⌊")},
                {QStringLiteral("rfloor"), QStringLiteral("⌋")}, {QStringLiteral("lceil"), QStringLiteral("⌈")},
                {QStringLiteral("rceil"), QStringLiteral("⌉")}};
            const auto d = noms.constFind(nom);
            if (d == noms.constEnd()) throw Refus{};
            return *d;
        }
        ++i_;
        // `<` and `>` are relations in a list but angle brackets here.
        if (QStringLiteral("()[]|./<>").contains(c))
            return c == u'<' ? QStringLiteral("⟨") : c == u'>' ? QStringLiteral("⟩") : QString(c);
        throw Refus{};
    }

    // The order of the calls follows the source. In `\left( x \right]`, `(` is read, then `suite`
    // reads x and stops at `\right`, which is skipped before `]` is read. The two delimiters need
    // not match. A nested `\left` uses up its own `\right` inside the inner call, so the outer one
    // finds the right partner.
    Noeud delimite() {
        Noeud n;
        n.genre = Genre::Delimite;
        n.gauche = delimiteur();
        n.enfants.push_back(suite(Fin::Right));
        nom_de_commande();  // `\right`, already recognised by `suite`
        n.droite = delimiteur();
        return n;
    }
};

}  // namespace

// White space does not count, so `\quad` alone has no ink.
bool encre(const Noeud& noeud) {
    if (noeud.genre == Genre::Symbole) return true;
    // A fraction or a root counts even with empty children, for its bar or its sign; so does a
    // pair of delimiters below as soon as one of them is not ".".
    if (noeud.genre == Genre::Racine || noeud.genre == Genre::Fraction) return true;
    if (noeud.genre == Genre::Delimite && (noeud.gauche != u"." || noeud.droite != u".")) return true;
    for (const Noeud& enfant : noeud.enfants)
        if (encre(enfant)) return true;
    return false;
}

// The one entry to the parser, and the place where `Refus` stops; other exceptions, such as a
// failed allocation, pass through. An empty source parses to an empty list and is then turned down
// by `encre`, so a caller gets no value both for a formula it cannot draw and for one with nothing
// to draw.
std::optional<Noeud> analyser(const QString& latex) {
    try {
        Noeud n = Analyseur(latex).tout();
        if (!encre(n)) return std::nullopt;
        return n;
    } catch (const Refus&) {
        return std::nullopt;
    }
}

}  // namespace formules
