// The text of a web page: the project's own tokenizer, which reports start tags, end tags and
// text as Python's html.parser does (character references converted, script and style read as raw
// text, comments, declarations and processing instructions reporting nothing), and the reader that
// keeps the text outside the ignored elements and breaks it into lines at the block elements.
// Every search runs forward from where the last one ended, so that a page is read in linear time
// whatever it holds.
#include "regles/modeles/import_modele.h"
#include "socle/litteral.h"

#include "regles/modeles/import_modele_interne.h"
#include "socle/valeurs.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace import_modele {

namespace {

using litteral::u;

bool lettre(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool chiffre(QChar c) { return c >= u'0' && c <= u'9'; }
bool hexa(QChar c) { return chiffre(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// "\s" of a Unicode regular expression.
bool espace(QChar c) { return valeurs::blanc(c.unicode()); }

// ---- character references ----

const Entite* entite(QStringView nom) {
    std::string cle;
    cle.reserve(static_cast<std::size_t>(nom.size()));
    for (const QChar c : nom) {
        if (c.unicode() >= 0x80) return nullptr;
        cle.push_back(static_cast<char>(c.unicode()));
    }
    const Entite* fin = ENTITES + NOMBRE_ENTITES;
    const Entite* e = std::lower_bound(
        ENTITES, fin, cle, [](const Entite& a, const std::string& b) { return std::strcmp(a.nom, b.c_str()) < 0; });
    return e != fin && cle == e->nom ? e : nullptr;
}

// A code point no reference may give: it is dropped.
bool interdit(char32_t n) {
    return (n >= 0x1 && n <= 0x8) || (n >= 0xE && n <= 0x1F) || (n >= 0x7F && n <= 0x9F) ||
           (n >= 0xFDD0 && n <= 0xFDEF) || n == 0xB || (n & 0xFFFE) == 0xFFFE;
}

void numerique(QString& sortie, char32_t n) {
    if (n == 0) {
        sortie.append(QChar(0xFFFD));
    } else if (n == 0x0D) {
        sortie.append(QLatin1Char('\r'));
    } else if (n >= 0x80 && n <= 0x9F) {
        const char16_t c = windows_1252(static_cast<unsigned char>(n));
        sortie.append(QChar(c ? c : static_cast<char16_t>(n)));
    } else if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF) {
        sortie.append(QChar(0xFFFD));
    } else if (!interdit(n)) {
        sortie.append(QString::fromUcs4(&n, 1));
    }
}

}  // namespace

std::size_t _nombre_entites() { return NOMBRE_ENTITES; }

QString _remplacer_references(const QString& t) {
    if (!t.contains(QLatin1Char('&'))) return t;
    QString s;
    s.reserve(t.size());
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        if (t[i] != u'&') {
            s.append(t[i++]);
            continue;
        }
        if (i + 1 < n && t[i + 1] == u'#') {
            const bool hex = i + 2 < n && (t[i + 2] == u'x' || t[i + 2] == u'X');
            qsizetype j = i + 2;
            qsizetype debut = j;
            if (j < n && chiffre(t[j])) {
                while (j < n && chiffre(t[j])) ++j;
            } else if (hex && j + 1 < n && hexa(t[j + 1])) {
                debut = ++j;
                while (j < n && hexa(t[j])) ++j;
            } else {
                s.append(t[i++]);
                continue;
            }
            char32_t valeur = 0;
            for (qsizetype k = debut; k < j; ++k) {
                const int d = chiffre(t[k]) ? t[k].unicode() - u'0' : (t[k].toLower().unicode() - u'a' + 10);
                valeur = valeur * (hex && debut == i + 3 ? 16 : 10) + static_cast<char32_t>(d);
                if (valeur > 0x10FFFF) valeur = 0x110000;  // saturated: any longer number is beyond
            }
            numerique(s, valeur);
            i = (j < n && t[j] == u';') ? j + 1 : j;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && j - i - 1 < 32) {
            const QChar c = t[j];
            if (c == u'\t' || c == u'\n' || c == u'\f' || c == u' ' || c == u'<' || c == u'&' || c == u'#' || c == u';')
                break;
            ++j;
        }
        if (j == i + 1) {
            s.append(t[i++]);
            continue;
        }
        if (j < n && t[j] == u';') ++j;
        const QStringView nom = QStringView(t).mid(i + 1, j - i - 1);
        if (const Entite* e = entite(nom)) {
            s.append(QString::fromUtf8(e->valeur));
        } else {
            bool trouve = false;
            for (qsizetype x = nom.size() - 1; x > 1; --x)
                if (const Entite* p = entite(nom.first(x))) {
                    s.append(QString::fromUtf8(p->valeur));
                    s.append(nom.mid(x));
                    trouve = true;
                    break;
                }
            if (!trouve) {
                s.append(QLatin1Char('&'));
                s.append(nom);
            }
        }
        i = j;
    }
    return s;
}

namespace {

// ---- the reader of the events ----

class Texte {
public:
    void debut(const QString& balise) {
        if (IGNORES().contains(balise))
            ++ignore_;
        else if (BLOCS().contains(balise))
            morceaux_.append(QLatin1Char('\n'));
    }
    void fin(const QString& balise) {
        if (IGNORES().contains(balise)) {
            if (ignore_ > 0) --ignore_;
        } else if (BLOCS().contains(balise)) {
            morceaux_.append(QLatin1Char('\n'));
        }
    }
    void donnees(QStringView d) {
        if (ignore_ > 0) return;
        bool dans_blanc = false;
        for (const QChar c : d) {
            if (c == u' ' || c == u'\t') {
                if (!dans_blanc) morceaux_.append(QLatin1Char(' '));
                dans_blanc = true;
            } else {
                morceaux_.append(c);
                dans_blanc = false;
            }
        }
    }
    const QString& morceaux() const { return morceaux_; }

private:
    static const QSet<QString>& IGNORES() {
        static const QSet<QString> e{u("head"), u("noscript"), u("script"), u("style"), u("template"), u("title")};
        return e;
    }
    static const QSet<QString>& BLOCS() {
        static const QSet<QString> e{u("br"), u("div"), u("h1"), u("h2"), u("h3"),      u("h4"),
                                     u("h5"), u("h6"),  u("li"), u("p"),  u("section"), u("tr")};
        return e;
    }
    QString morceaux_;
    int ignore_ = 0;
};

// ---- the tokenizer ----

class Jetons {
public:
    Jetons(const QString& page, Texte& lecteur) : t_(page), n_(page.size()), l_(lecteur) {}

    void lire() {
        qsizetype i = 0;
        while (i < n_) {
            qsizetype j;
            if (brut_.isEmpty()) {
                j = suivant(u'<', i, memo_inf_);
                if (j < 0) j = n_;
            } else {
                j = fin_brute(i);
                if (j < 0) return;  // raw text never closed: nothing more is reported
            }
            if (i < j) donnees(i, j, brut_.isEmpty());
            i = j;
            if (i == n_) break;
            qsizetype k;
            if (i + 1 < n_ && lettre(t_[i + 1]))
                k = balise_ouvrante(i);
            else if (commence(i, u"</"))
                k = balise_fermante(i);
            else if (commence(i, u"<!--"))
                k = commentaire(i);
            else if (commence(i, u"<?"))
                k = fin_apres(u'>', i + 2);
            else if (commence(i, u"<!"))
                k = declaration(i);
            else if (i + 1 < n_) {
                donnees(i, i + 1, true);
                k = i + 1;
            } else {
                break;
            }
            if (k < 0) {
                // An unfinished construct at the end of the page is text, to its next ">" (or "<").
                k = suivant(u'>', i + 1, memo_sup_);
                if (k < 0) {
                    k = suivant(u'<', i + 1, memo_inf_);
                    if (k < 0) k = i + 1;
                } else {
                    k += 1;
                }
                donnees(i, k, brut_.isEmpty());
            }
            i = k;
        }
        if (i < n_ && brut_.isEmpty()) donnees(i, n_, true);
    }

private:
    // The first `c` at or after `depuis`, remembered so that later searches reuse it.
    struct Memo {
        qsizetype depuis = -1;
        qsizetype trouve = -1;
        qsizetype debut_trouve = -1;
    };
    qsizetype suivant(QChar c, qsizetype depuis, Memo& m) const {
        if (m.depuis >= 0 && depuis >= m.depuis && (m.trouve < 0 || depuis <= m.trouve)) return m.trouve;
        qsizetype p = depuis;
        while (p < n_ && t_[p] != c) ++p;
        m.depuis = depuis;
        m.trouve = p < n_ ? p : -1;
        return m.trouve;
    }
    qsizetype suivant_de(QChar c, qsizetype depuis) {
        Memo& m = c == u'\'' ? memo_apostrophe_ : c == u'"' ? memo_guillemet_ : c == u'>' ? memo_sup_ : memo_inf_;
        return suivant(c, depuis, m);
    }
    qsizetype fin_apres(QChar c, qsizetype depuis) {
        const qsizetype p = suivant_de(c, depuis);
        return p < 0 ? -1 : p + 1;
    }
    bool commence(qsizetype i, const char16_t* motif) const {
        for (qsizetype k = 0; motif[k]; ++k)
            if (i + k >= n_ || t_[i + k] != QChar(motif[k])) return false;
        return true;
    }
    // The first position at or after `p` where `arret` holds (n_ when none), remembered: a scan
    // that starts inside the run found last time ends where it did.
    template <class Arret> qsizetype premier(qsizetype p, Memo& m, Arret arret) const {
        if (m.depuis >= 0 && p >= m.depuis && p <= m.trouve) return m.trouve;
        qsizetype q = p;
        while (q < n_ && !arret(q)) ++q;
        m.depuis = p;
        m.trouve = q;
        return q;
    }
    qsizetype blancs(qsizetype p) const {
        return premier(p, memo_blancs_, [this](qsizetype q) { return !espace(t_[q]); });
    }

    void donnees(qsizetype i, qsizetype j, bool convertir) {
        const QStringView vue = QStringView(t_).mid(i, j - i);
        if (convertir && vue.contains(QLatin1Char('&')))
            l_.donnees(_remplacer_references(vue.toString()));
        else
            l_.donnees(vue);
    }

    // The name of a tag from `p` (a letter there): its end.
    qsizetype nom(qsizetype p) const {
        return premier(p + 1, memo_nom_, [this](qsizetype q) {
            const QChar c = t_[q];
            return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u' ' || c == u'/' || c == u'>' ||
                   c == QChar(0);
        });
    }
    // Blanks and slashes not followed by ">".
    qsizetype separateurs(qsizetype p) const {
        return premier(p, memo_separateurs_, [this](qsizetype q) {
            return !(espace(t_[q]) || (t_[q] == u'/' && !(q + 1 < n_ && t_[q + 1] == u'>')));
        });
    }
    // One attribute from `p`, its value and what follows it; -1 when none starts there.
    qsizetype attribut(qsizetype p) {
        if (p >= n_ || p == 0) return -1;
        const QChar avant = t_[p - 1];
        if (!(avant == u'\'' || avant == u'"' || avant == u'/' || espace(avant))) return -1;
        const QChar c0 = t_[p];
        if (espace(c0) || c0 == u'/' || c0 == u'>') return -1;
        qsizetype q = p + 1;
        q = premier(q, memo_nom_attribut_,
                    [this](qsizetype r) { return espace(t_[r]) || t_[r] == u'/' || t_[r] == u'=' || t_[r] == u'>'; });
        // The value: blanks, "=" signs, blanks, then a quoted or bare value, giving back "=" and
        // blanks when a quote is never closed.
        const qsizetype egal = blancs(q);
        qsizetype fin_egal = egal;
        while (fin_egal < n_ && t_[fin_egal] == u'=') ++fin_egal;
        for (qsizetype e = fin_egal; e > egal; --e) {
            const qsizetype apres = blancs(e);
            for (qsizetype r = apres; r >= e; --r) {
                const qsizetype v = valeur(r);
                if (v >= 0) return separateurs(v);
            }
        }
        return separateurs(q);
    }
    // Where the attributes that follow one another from `p` end (`p` itself when none starts
    // there). Each start position is followed once: a later tag whose attributes run into the
    // same positions takes the end found, so that a page of unfinished tags is read in linear time.
    qsizetype fin_de_chaine(qsizetype p) {
        // A position where no attribute starts is told at once.
        if (const auto connu = chaines_.constFind(p); connu != chaines_.constEnd()) return *connu;
        qsizetype fin = p;
        qsizetype a = attribut(fin);
        if (a < 0) return fin;
        std::vector<qsizetype> parcours{fin};
        fin = a;
        while (true) {
            if (const auto connu = chaines_.constFind(fin); connu != chaines_.constEnd()) {
                fin = *connu;
                break;
            }
            a = attribut(fin);
            parcours.push_back(fin);
            if (a < 0) break;
            fin = a;
        }
        for (const qsizetype q : parcours) chaines_.insert(q, fin);
        return fin;
    }

    // A value at `r`: its end, -1 when a quote opens there and never closes.
    qsizetype valeur(qsizetype r) {
        if (r < n_ && (t_[r] == u'\'' || t_[r] == u'"')) {
            const qsizetype f = suivant_de(t_[r], r + 1);
            return f < 0 ? -1 : f + 1;
        }
        return premier(r, memo_valeur_, [this](qsizetype q) { return t_[q] == u'>' || espace(t_[q]); });
    }

    qsizetype balise_ouvrante(qsizetype i) {
        // Where the whole tag ends.
        const qsizetype fin_nom = nom(i + 1);
        qsizetype j = fin_nom;
        while (j < n_ && (espace(t_[j]) || t_[j] == u'/')) ++j;
        j = blancs(fin_de_chaine(j));
        qsizetype fin;
        const QChar suite = j < n_ ? t_[j] : QChar(0);
        if (j >= n_) return -1;
        if (suite == u'>')
            fin = j + 1;
        else if (suite == u'/') {
            if (j + 1 < n_ && t_[j + 1] == u'>')
                fin = j + 2;
            else
                return -1;
        } else if (lettre(suite) || suite == u'=') {
            return -1;
        } else {
            fin = j > i ? j : i + 1;
        }
        // The name and the attributes again, up to what closes the tag.
        const QString balise = QStringView(t_).mid(i + 1, fin_nom - i - 1).toString().toLower();
        const qsizetype k = fin_de_chaine(separateurs(fin_nom));
        // What is left between the attributes and the end, blanks aside: ">" or "/>".
        qsizetype r = blancs(k);
        qsizetype f = fin;
        while (f > r && espace(t_[f - 1])) --f;
        const QStringView reste = QStringView(t_).mid(r, f - r);
        if (reste != u">" && reste != u"/>") {
            donnees(i, fin, false);
            return fin;
        }
        l_.debut(balise);
        if (reste == u"/>") {
            l_.fin(balise);
        } else if (balise == u"script" || balise == u"style") {
            brut_ = balise;
        }
        return fin;
    }

    // Whether an end tag "</ name >" (blanks allowed) stands at `i`; its name and end.
    bool fermante_simple(qsizetype i, QString& balise, qsizetype& fin) const {
        qsizetype p = blancs(i + 2);
        if (p >= n_ || !lettre(t_[p])) return false;
        const qsizetype debut = p;
        while (p < n_ &&
               (lettre(t_[p]) || chiffre(t_[p]) || t_[p] == u'-' || t_[p] == u'.' || t_[p] == u':' || t_[p] == u'_'))
            ++p;
        const qsizetype nom_fin = p;
        p = blancs(p);
        if (p >= n_ || t_[p] != u'>') return false;
        balise = QStringView(t_).mid(debut, nom_fin - debut).toString().toLower();
        fin = p + 1;
        return true;
    }

    qsizetype balise_fermante(qsizetype i) {
        const qsizetype sup = suivant_de(u'>', i + 1);
        if (sup < 0) return -1;
        QString balise;
        qsizetype fin = 0;
        if (fermante_simple(i, balise, fin)) {
            if (!brut_.isEmpty() && balise != brut_) {
                donnees(i, sup + 1, false);
                return sup + 1;
            }
            l_.fin(balise);
            brut_.clear();
            return fin;
        }
        if (!brut_.isEmpty()) {
            donnees(i, sup + 1, false);
            return sup + 1;
        }
        if (i + 2 >= n_ || !lettre(t_[i + 2])) {
            if (commence(i, u"</>")) return i + 3;
            return fin_apres(u'>', i + 2);
        }
        const qsizetype fin_nom = nom(i + 2);
        l_.fin(QStringView(t_).mid(i + 2, fin_nom - i - 2).toString().toLower());
        return fin_apres(u'>', separateurs(fin_nom));
    }

    // Where the first "--", blanks, ">" at or after `depart` ends; -1 when there is none.
    qsizetype commentaire(qsizetype i) {
        const qsizetype depart = i + 4;
        Memo& m = memo_commentaire_;
        if (m.depuis >= 0 && depart >= m.depuis && (m.trouve < 0 || depart <= m.debut_trouve)) return m.trouve;
        qsizetype p = depart;
        m.depuis = depart;
        while (true) {
            const qsizetype sup = suivant_de(u'>', p);
            if (sup < 0) {
                m.trouve = -1;
                return -1;
            }
            qsizetype q = sup;
            while (q > depart && espace(t_[q - 1])) --q;
            if (q - 2 >= depart && t_[q - 1] == u'-' && t_[q - 2] == u'-') {
                m.debut_trouve = q - 2;
                m.trouve = sup + 1;
                return m.trouve;
            }
            p = sup + 1;
        }
    }

    qsizetype declaration(qsizetype i) {
        if (commence(i, u"<![")) {
            qsizetype p = i + 3;
            if (p >= n_ || !lettre(t_[p])) return fin_apres(u'>', i + 2);
            const qsizetype debut = p;
            while (p < n_ && (lettre(t_[p]) || chiffre(t_[p]) || t_[p] == u'-' || t_[p] == u'_' || t_[p] == u'.')) ++p;
            const QString section = QStringView(t_).mid(debut, p - debut).toString().toLower();
            static const QStringList DOUBLES{u("temp"), u("cdata"), u("ignore"), u("include"), u("rcdata")};
            static const QStringList SIMPLES{u("if"), u("else"), u("endif")};
            if (!DOUBLES.contains(section) && !SIMPLES.contains(section)) return fin_apres(u'>', i + 2);
            const bool double_crochet = DOUBLES.contains(section);
            // "]", blanks, ("]", blanks,) ">"
            for (qsizetype q = i + 3;;) {
                const qsizetype sup = suivant_de(u'>', q);
                if (sup < 0) return -1;
                qsizetype r = sup;
                while (r > i + 3 && espace(t_[r - 1])) --r;
                if (r > i + 3 && t_[r - 1] == u']') {
                    if (!double_crochet) return sup + 1;
                    qsizetype s = r - 1;
                    while (s > i + 3 && espace(t_[s - 1])) --s;
                    if (s > i + 3 && t_[s - 1] == u']') return sup + 1;
                }
                q = sup + 1;
            }
        }
        if (i + 9 <= n_ && QStringView(t_).mid(i, 9).compare(u"<!doctype", Qt::CaseInsensitive) == 0) {
            const qsizetype sup = suivant_de(u'>', i + 9);
            if (sup < 0) return -1;
            // An internal subset ("[ <!ENTITY …> ]") ends the declaration at its "]" and ">", not
            // at the first ">" inside it: nothing of it is left as text.
            const qsizetype crochet = QStringView(t_).mid(i + 9, sup - i - 9).indexOf(u'[');
            if (crochet < 0) return sup + 1;
            for (qsizetype q = i + 9 + crochet + 1;;) {
                const qsizetype fermant = QStringView(t_).indexOf(u']', q);
                if (fermant < 0) return -1;
                qsizetype r = fermant + 1;
                while (r < n_ && espace(t_[r])) ++r;
                if (r < n_ && t_[r] == u'>') return r + 1;
                q = fermant + 1;
            }
        }
        return fin_apres(u'>', i + 2);
    }

    // The start of the end tag that closes the raw text ("</", blanks, the name in any case,
    // blanks, ">"); -1 when the page never closes it.
    qsizetype fin_brute(qsizetype i) {
        qsizetype p = i;
        while (true) {
            const qsizetype inf = suivant_de(u'<', p);
            if (inf < 0) return -1;
            QString balise;
            qsizetype fin = 0;
            if (inf + 1 < n_ && t_[inf + 1] == u'/' && fermante_simple(inf, balise, fin) && balise == brut_) return inf;
            p = inf + 1;
        }
    }

    const QString& t_;
    const qsizetype n_;
    Texte& l_;
    QString brut_;  // the element whose raw text is being read, empty otherwise
    Memo memo_inf_, memo_sup_, memo_apostrophe_, memo_guillemet_, memo_commentaire_;
    mutable Memo memo_blancs_, memo_nom_, memo_separateurs_, memo_nom_attribut_, memo_valeur_;
    QHash<qsizetype, qsizetype> chaines_;  // start of attributes -> where they end
};

bool fin_de_ligne(QChar c) {
    const char16_t x = c.unicode();
    return x == 0x0A || x == 0x0D || x == 0x0B || x == 0x0C || x == 0x1C || x == 0x1D || x == 0x1E || x == 0x85 ||
           x == 0x2028 || x == 0x2029;
}

}  // namespace

QString _texte_html(const QString& html) {
    Texte lecteur;
    Jetons(html, lecteur).lire();
    const QString& t = lecteur.morceaux();
    QStringList lignes;
    qsizetype debut = 0;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!fin_de_ligne(t[i])) continue;
        lignes << valeurs::sans_blancs(t.mid(debut, i - debut));
        if (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n') ++i;
        debut = i + 1;
    }
    if (debut < n) lignes << valeurs::sans_blancs(t.mid(debut));
    return lignes.join(QLatin1Char('\n'));
}

}  // namespace import_modele
