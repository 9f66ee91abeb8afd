#include "ui/kit/export.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <yaml-cpp/yaml.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextLayout>

#include <limits>
#include <vector>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "rendu/rendu_modele.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"

namespace export_ {

namespace {

bool debut_de_formule(QChar c) { return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r'; }

// A blank (any kind of space or line break) or a control or format character.
bool blanc_ou_controle(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

QString nettoye(QString t) {
    t.remove(QChar(0x202F));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

const QRegularExpression& nombre_simple() {
    static const QRegularExpression e(QStringLiteral(R"(^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$)"));
    return e;
}

const QRegularExpression& nombre_avec_exposant() {
    static const QRegularExpression e(
        QStringLiteral(R"(^\s*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)\s*$)"));
    return e;
}

// The table formats in which a spreadsheet evaluates a cell from its text: tab-separated text and
// the web page (which spreadsheets open as a sheet). A workbook's text cell never becomes a
// formula, and JSON and YAML are not opened by a spreadsheet.
bool evalue_depuis_le_texte(const QString& format_) { return format_ == u"tsv" || format_ == u"html"; }

bool classeur(const QString& format_) { return format_ == u"xlsx" || format_ == u"xls" || format_ == u"ods"; }

void verifier_largeurs(const QStringList& entetes, const Lignes& lignes) {
    for (qsizetype i = 0; i < lignes.size(); ++i)
        if (lignes[i].size() != entetes.size())
            throw Erreur(
                QStringLiteral("La ligne %1 compte %2 cellules pour %3 colonnes : le tableau ne peut pas être exporté.")
                    .arg(i + 1)
                    .arg(lignes[i].size())
                    .arg(entetes.size()));
}

// One record of delimited text, quoted as a spreadsheet expects.
QString enregistrement(const QStringList& champs, QChar separateur) {
    if (champs.size() == 1 && champs[0].isEmpty()) return QStringLiteral("\"\"\r\n");
    QStringList sortie;
    for (const QString& champ : champs) {
        if (champ.contains(separateur) || champ.contains(QLatin1Char('"')) || champ.contains(QLatin1Char('\r')) ||
            champ.contains(QLatin1Char('\n'))) {
            QString c = champ;
            c.replace(QLatin1String("\""), QLatin1String("\"\""));
            sortie << QLatin1Char('"') + c + QLatin1Char('"');
        } else {
            sortie << champ;
        }
    }
    return sortie.join(separateur) + QStringLiteral("\r\n");
}

// A real number in plain notation, never with an exponent (which a spreadsheet may not read back
// as the same number): the shortest decimals that read back as `x`.
QString reel_en_clair(double x) {
    char tampon[400];
    const auto fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed).ptr;
    return QString::fromLatin1(tampon, fin - tampon);
}

QString texte_tsv(const tableur::Valeur& v) {
    if (auto e = std::get_if<long long>(&v)) return QString::number(*e);
    if (auto d = std::get_if<double>(&v)) return reel_en_clair(*d);
    if (auto i = std::get_if<tableur::Imbrique>(&v)) return tableur::texte_imbrique(*i);
    return std::get<QString>(v);
}

// A real number as YAML 1.1 and 1.2 readers both take for a number: a decimal point always, before
// the exponent too (1e-07 is a text to a YAML 1.1 reader, 1.0e-07 a number), the exponent signed.
QString reel_yaml(double x) {
    char tampon[64];
    const auto fin = std::to_chars(tampon, tampon + sizeof tampon, x).ptr;
    std::string s(tampon, fin);
    const auto e = s.find('e');
    const std::string mantisse = s.substr(0, e);
    if (mantisse.find('.') == std::string::npos) s.insert(e == std::string::npos ? s.size() : e, ".0");
    return QString::fromStdString(s);
}

Json json_de(const tableur::Valeur& v) {
    if (auto e = std::get_if<long long>(&v)) return Json(*e);
    if (auto d = std::get_if<double>(&v)) return Json(*d);
    if (auto i = std::get_if<tableur::Imbrique>(&v)) return i->valeur;
    return Json(json::utf8(std::get<QString>(v)));
}

QString echappe_html(QString t) {
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    t.replace(QLatin1Char('\''), QLatin1String("&#x27;"));
    return t;
}

QString nom_de_feuille(const QString& titre) {
    QString nom = valeurs::debut(titre.isEmpty() ? QStringLiteral("Feuille") : titre, 31);
    for (QChar& c : nom)
        if (QStringView(u"[]:*?/\\").contains(c)) c = u'_';
    return nom;
}

// Writes the whole file in one step, created with the user's usual mode as any file a person
// saves for others (the mask the user started the workstation with, not the workstation's own
// private one; a file replaced keeps its own); a failure names the file and its cause.
void ecrire(const QString& chemin, const QByteArray& octets) {
    const bool nouveau = !QFileInfo::exists(chemin);
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly)) throw EcritureImpossible(chemin, f.errorString());
    if (f.write(octets) != octets.size()) {
        const QString cause = f.errorString();
        f.cancelWriting();
        throw EcritureImpossible(chemin, cause);
    }
    if (!f.commit()) throw EcritureImpossible(chemin, f.errorString());
    if (nouveau) config::restreindre(chemin, config::mode_partage());
}

// A text as a YAML double-quoted scalar. Every character that YAML cannot hold as it is, or that a
// YAML 1.1 reader takes for a line break (controls, DEL, the C1 controls, the line and paragraph
// separators, a byte-order mark, the non-characters), goes out as an escape; the other letters,
// accents included, as they are.
QString guillemets_yaml(const QString& t) {
    QString s = QStringLiteral("\"");
    for (const char32_t c : t.toUcs4()) {
        switch (c) {
        case U'"': s += QStringLiteral("\\\""); continue;
        case U'\\': s += QStringLiteral("\\\\"); continue;
        case U'\n': s += QStringLiteral("\\n"); continue;
        case U'\r': s += QStringLiteral("\\r"); continue;
        case U'\t': s += QStringLiteral("\\t"); continue;
        default: break;
        }
        const bool tel_quel = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xD7FF && c != 0x2028 && c != 0x2029) ||
                              (c >= 0xE000 && c <= 0xFFFD && c != 0xFEFF) || (c >= 0x10000 && c <= 0x10FFFF);
        if (tel_quel)
            s += QString::fromUcs4(&c, 1);
        else if (c <= 0xFF)
            s += QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        else if (c <= 0xFFFF)
            s += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        else
            s += QStringLiteral("\\U%1").arg(static_cast<uint>(c), 8, 16, QLatin1Char('0'));
    }
    return s + QLatin1Char('"');
}

// A number cell goes out as a plain scalar, which reads back as a number; every text is
// double-quoted, so that "12", "oui" or "null" in a text column stays a text.
QString scalaire_yaml(const tableur::Valeur& v) {
    if (auto e = std::get_if<long long>(&v)) return QString::number(*e);
    if (auto d = std::get_if<double>(&v)) return reel_yaml(*d);
    // A nested list or map in JSON's flow form, which YAML reads as the same list or map.
    if (auto i = std::get_if<tableur::Imbrique>(&v))
        return json::qstring(json::ecrire(i->valeur, json::Forme{-1, ", ", ": ", false}));
    return guillemets_yaml(std::get<QString>(v));
}

// The rows as a sequence of maps, one line per cell, keys in the header's order.
QByteArray yaml_de(const QStringList& tetes, const QList<QList<tableur::Valeur>>& rangs) {
    if (rangs.isEmpty()) return QByteArrayLiteral("[]\n");
    QString sortie;
    for (const auto& rang : rangs) {
        if (rang.isEmpty()) {
            sortie += QStringLiteral("- {}\n");
            continue;
        }
        for (int c = 0; c < rang.size(); ++c)
            sortie += (c == 0 ? QStringLiteral("- ") : QStringLiteral("  ")) + guillemets_yaml(tetes.value(c)) +
                      QStringLiteral(": ") + scalaire_yaml(rang[c]) + QLatin1Char('\n');
    }
    return sortie.toUtf8();
}

const FormatTableur* format_de_code(const QString& code) {
    for (const FormatTableur& f : FORMATS_TABLEUR)
        if (code == QLatin1String(f.code)) return &f;
    return nullptr;
}

}  // namespace

EcritureImpossible::EcritureImpossible(const QString& chemin_, const QString& cause)
    : Erreur(QStringLiteral("Impossible d'écrire ") + chemin_ + QStringLiteral(" : ") + cause +
             (cause.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."))),
      chemin(chemin_) {}

bool est_un_nombre(const QString& texte) {
    const QString t = nettoye(texte);
    return nombre_simple().match(t).hasMatch();
}

QString cellule_sure(const QString& valeur) {
    if (valeur.isEmpty()) return valeur;
    // A spreadsheet strips the blanks and control characters a text begins with before it reads
    // a formula: the sign is looked for past them.
    qsizetype i = 0;
    while (i < valeur.size() && blanc_ou_controle(valeur[i])) ++i;
    const bool formule = debut_de_formule(valeur.front()) || (i < valeur.size() && debut_de_formule(valeur[i]));
    if (formule && !est_un_nombre(valeur)) return QLatin1Char('\'') + valeur;
    return valeur;
}

tableur::Valeur nombre(const QString& texte) {
    const auto m = nombre_avec_exposant().match(nettoye(texte));
    if (!m.hasMatch()) return texte;
    const std::string s = json::utf8(m.captured(1));
    const char* debut = s.data() + (s.front() == '+' ? 1 : 0);
    const char* fin = s.data() + s.size();
    if (s.find_first_of(".eE") == std::string::npos) {
        long long e = 0;
        if (std::from_chars(debut, fin, e).ec == std::errc()) return e;
    }
    double d = 0;
    if (std::from_chars(debut, fin, d).ec != std::errc() || !std::isfinite(d)) return texte;
    if (d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<long long>(d);
    return d;
}

void csv_du_tableau(const QString& chemin, const QStringList& entetes, const Lignes& lignes, const Nombres& nombres) {
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    QString texte;
    QStringList champs;
    for (const QString& e : entetes) champs << cellule_sure(e);
    texte += enregistrement(champs, u';');
    for (const QStringList& ligne : lignes) {
        champs.clear();
        for (int c = 0; c < ligne.size(); ++c) {
            QString cellule = ligne[c];
            if (colonnes.contains(c)) {
                cellule.remove(QChar(0x202F));
                cellule.remove(QLatin1Char(' '));
            }
            champs << cellule_sure(cellule);
        }
        texte += enregistrement(champs, u';');
    }
    ecrire(chemin, QByteArray("\xEF\xBB\xBF") + texte.toUtf8());
}

QByteArray octets_du_tableau(const QString& format_, const QStringList& entetes, const Lignes& lignes,
                             const Nombres& nombres, const QString& titre, const Nombres& dates) {
    const bool sur = evalue_depuis_le_texte(format_);
    auto neutre = [sur](const QString& t) { return sur ? cellule_sure(t) : t; };
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    // Days are date cells in a workbook only: the text formats keep the day as the screen writes it.
    const QSet<int> jours = classeur(format_) ? dates.value_or(QSet<int>()) : QSet<int>();
    verifier_largeurs(entetes, lignes);
    QStringList tetes;
    for (const QString& e : entetes) tetes << neutre(e);
    QList<QList<tableur::Valeur>> rangs;
    for (const QStringList& ligne : lignes) {
        QList<tableur::Valeur> rang;
        for (int c = 0; c < ligne.size(); ++c) {
            tableur::Valeur v = colonnes.contains(c) ? nombre(ligne[c]) : tableur::Valeur(ligne[c]);
            if (jours.contains(c))
                if (const QDate jour = QDate::fromString(ligne[c].trimmed(), QStringLiteral("dd/MM/yyyy"));
                    jour.isValid())
                    v = jour;
            if (auto t = std::get_if<QString>(&v)) v = neutre(*t);
            rang << v;
        }
        rangs << rang;
    }
    if (classeur(format_)) {
        tableur::FeuilleEcrite f;
        f.nom = nom_de_feuille(titre);
        QList<tableur::Valeur> tete;
        for (const QString& e : tetes) tete << e;
        f.lignes << tete << rangs;
        if (format_ == u"ods") return tableur::ecrire_ods(f.nom, f.lignes);
        if (format_ == u"xls") return tableur::ecrire_xls(f.nom, f.lignes);
        return tableur::ecrire_xlsx({f});
    }
    if (format_ == u"yaml") return yaml_de(tetes, rangs);
    if (format_ == u"tsv") {
        QString texte = enregistrement(tetes, u'\t');
        for (const auto& rang : rangs) {
            QStringList champs;
            for (const auto& v : rang) champs << texte_tsv(v);
            texte += enregistrement(champs, u'\t');
        }
        return texte.toUtf8();
    }
    if (format_ == u"json") {
        Json tableau = Json::array();
        for (const auto& rang : rangs) {
            Json objet = Json::object();
            for (int c = 0; c < rang.size(); ++c) objet[json::utf8(tetes[c])] = json_de(rang[c]);
            tableau.push_back(std::move(objet));
        }
        return QByteArray::fromStdString(json::ecrire(tableau, json::Forme{-1, ", ", ": ", false}));
    }
    if (format_ == u"html") {
        Lignes textes;
        for (const auto& rang : rangs) {
            QStringList champs;
            for (const auto& v : rang) champs << texte_tsv(v);
            textes << champs;
        }
        return html_du_tableau(nom_de_feuille(titre), QString(), tetes, textes, nombres).toUtf8();
    }
    throw Erreur(QStringLiteral("Le format d'export « %1 » n'est pas disponible.").arg(format_));
}

void tableur_du_tableau(const QString& chemin, const QString& format_, const QStringList& entetes, const Lignes& lignes,
                        const Nombres& nombres, const QString& titre, const Nombres& dates) {
    // Built whole in memory first: a refused table leaves any earlier file untouched.
    const QByteArray octets = octets_du_tableau(format_, entetes, lignes, nombres, titre, dates);
    ecrire(chemin, octets);
}

QString html_du_tableau(const QString& titre, const QString& sous_titre, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres) {
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    auto classe = [&](int c) { return colonnes.contains(c) ? QStringLiteral(" class=\"n\"") : QString(); };
    QStringList p;
    p << QStringLiteral("<html><head><meta charset=\"utf-8\"><style>\n")
      << QStringLiteral("body { font-family: sans-serif; font-size: 9pt; color: #111; }\n")
      << QStringLiteral("h1 { font-size: 14pt; margin: 0 0 2pt 0; }\n")
      << QStringLiteral(".sous { color: #555; margin-bottom: 10pt; }\n")
      << QStringLiteral("table { border-collapse: collapse; width: 100%; }\n")
      << QStringLiteral("th { text-align: left; font-size: 8pt; letter-spacing: .04em; text-transform: uppercase;\n")
      << QStringLiteral("     color: #555; border-bottom: 1.5pt solid #111; padding: 4pt 5pt; }\n")
      << QStringLiteral("td { border-bottom: .5pt solid #ccc; padding: 4pt 5pt; }\n")
      << QStringLiteral("th.n, td.n { text-align: right; font-family: monospace; }\n")
      << QStringLiteral("</style></head><body>");
    p << QStringLiteral("<h1>") << echappe_html(titre) << QStringLiteral("</h1><div class=\"sous\">")
      << echappe_html(sous_titre) << QStringLiteral("</div><table><thead><tr>");
    for (int c = 0; c < entetes.size(); ++c)
        p << QStringLiteral("<th") << classe(c) << QStringLiteral(">") << echappe_html(entetes[c])
          << QStringLiteral("</th>");
    p << QStringLiteral("</tr></thead><tbody>");
    for (const QStringList& ligne : lignes) {
        p << QStringLiteral("<tr>");
        for (int c = 0; c < ligne.size(); ++c)
            p << QStringLiteral("<td") << classe(c) << QStringLiteral(">") << echappe_html(ligne[c])
              << QStringLiteral("</td>");
        p << QStringLiteral("</tr>");
    }
    p << QStringLiteral("</tbody></table></body></html>");
    return p.join(QString());
}

namespace {

// The fixed print colours of a table on paper, independent of the screen theme.
const QColor ENCRE(0x11, 0x11, 0x11);
const QColor ENCRE_DOUCE(0x55, 0x55, 0x55);
const QColor FILET(0xCC, 0xCC, 0xCC);

// The page of a PDF table and what it is drawn with. Lengths are in the writer's device units;
// `pt` converts points to them.
struct Page {
    qreal pt = 1;
    qreal largeur = 0;  // the printable width and height
    qreal hauteur = 0;
    QFont titre, corps, entete, chiffres, entete_chiffres;
    qreal marge_v = 0, marge_h = 0;  // a cell's padding: 4 points above and below, 5 at the sides
};

QFont police(const QString& nom, QFont::StyleHint repli, qreal points, QPaintDevice* support) {
    QFont f(theme::familles(nom).value(0, nom), -1);
    f.setFamilies(theme::familles(nom));
    f.setStyleHint(repli);
    f.setPointSizeF(points);
    f.setKerning(true);
    rendu_modele::sans_ligatures(f);
    // Metrics as the paper has them: the writer's resolution, not the screen's.
    return QFont(f, support);
}

// A cell text as a text layout reads it: its line breaks as line separators.
QString lignes_de(const QString& texte) {
    QString t = texte;
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return t;
}

// The widest line of `texte`.
qreal avance(const QFontMetricsF& m, const QString& texte) {
    if (!texte.contains(QLatin1Char('\n')) && !texte.contains(QLatin1Char('\r'))) return m.horizontalAdvance(texte);
    qreal plus = 0;
    for (const QString& ligne : lignes_de(texte).split(QChar::LineSeparator))
        plus = std::max(plus, m.horizontalAdvance(ligne));
    return plus;
}

// The column widths, from what each column wants (`voulues`: its header and its typical text, the
// longest for a number column) and the width its longest text would take (`longues`, capped):
// when they all fit, the spare width goes first to the columns whose longest text would wrap, up
// to that width, and what is left is shared in proportion; otherwise the number columns (never
// broken) keep theirs and the others share what is left, the narrow ones whole and the wide ones
// in proportion to their width.
std::vector<qreal> largeurs_des_colonnes(const std::vector<qreal>& voulues, const std::vector<qreal>& longues,
                                         const QSet<int>& nombres, qreal largeur) {
    const auto n = voulues.size();
    std::vector<qreal> l = voulues;
    if (n == 0) return l;
    qreal somme = 0;
    for (qreal v : voulues) somme += v;
    if (somme <= largeur) {
        qreal reste = largeur - somme, manques = 0;
        for (size_t c = 0; c < n; ++c) manques += std::max<qreal>(0, longues[c] - voulues[c]);
        if (manques > 0) {
            const qreal part = std::min<qreal>(1, reste / manques);
            for (size_t c = 0; c < n; ++c) {
                const qreal donne = std::max<qreal>(0, longues[c] - voulues[c]) * part;
                l[c] += donne;
                reste -= donne;
            }
        }
        if (reste > 0) {
            qreal total = 0;
            for (qreal v : l) total += v;
            for (qreal& v : l) v += reste * (total > 0 ? v / total : 1.0 / static_cast<qreal>(n));
        }
        return l;
    }
    qreal reste = largeur;
    std::vector<size_t> libres;
    for (size_t c = 0; c < n; ++c) {
        if (nombres.contains(static_cast<int>(c)))
            reste -= voulues[c];
        else
            libres.push_back(c);
    }
    if (reste <= 0 || libres.empty()) {
        for (qreal& v : l) v = v * largeur / somme;
        return l;
    }
    // Water filling: a column narrower than its fair share keeps its width.
    bool change = true;
    while (change && !libres.empty()) {
        change = false;
        const qreal part = reste / static_cast<qreal>(libres.size());
        for (auto it = libres.begin(); it != libres.end();) {
            if (voulues[*it] <= part) {
                reste -= voulues[*it];
                it = libres.erase(it);
                change = true;
            } else {
                ++it;
            }
        }
    }
    qreal larges = 0;
    for (size_t c : libres) larges += voulues[c];
    for (size_t c : libres) l[c] = reste * voulues[c] / larges;
    return l;
}

// The most of the printable width a text column may want.
constexpr qreal PART_D_UNE_COLONNE = 0.45;

// One cell of the row being laid out: a single line drawn at once, or a wrapped layout.
struct CelluleMiseEnPage {
    std::unique_ptr<QTextLayout> mise_en_page;
    qreal hauteur = 0;
};

}  // namespace

ExportAnnule::ExportAnnule() : Erreur(EXPORT_ANNULE) {}

qsizetype textes_trop_longs(const QStringList& entetes, const Lignes& lignes) {
    qsizetype n = 0;
    for (const QString& e : entetes) n += e.size() > tableur::TEXTE_MAX;
    for (const QStringList& ligne : lignes)
        for (const QString& c : ligne) n += c.size() > tableur::TEXTE_MAX;
    return n;
}

void pdf_du_tableau(const QString& chemin, const QString& titre, const QString& sous_titre, const QStringList& entetes,
                    const Lignes& lignes, const Nombres& nombres_, occupation::Avancement* avancement) {
    const QSet<int> nombres = nombres_.value_or(QSet<int>());
    const auto colonnes = static_cast<int>(entetes.size());
    const auto rangs = static_cast<qint64>(lignes.size());
    // Two passes over the rows: measuring, then drawing.
    if (avancement) avancement->poser_total(2 * rangs + 1);
    auto voir_si_annule = [avancement] {
        if (avancement && avancement->annule()) throw ExportAnnule();
    };

    // Printed beside, in a folder of our own, then put in place in one step: a half-printed or
    // cancelled file must never stand under the name.
    QTemporaryDir dossier;
    if (!dossier.isValid())
        throw EcritureImpossible(chemin,
                                 QStringLiteral("aucun dossier temporaire n'est disponible pour composer le PDF"));
    const QString provisoire = dossier.filePath(QStringLiteral("export.pdf"));
    {
        QPdfWriter sortie(provisoire);
        sortie.setResolution(1200);
        sortie.setCreator(QStringLiteral("Mirevo"));
        sortie.setTitle(titre);
        const auto orientation = colonnes > COLONNES_EN_PORTRAIT ? QPageLayout::Landscape : QPageLayout::Portrait;
        sortie.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QPainter peintre;
        if (!peintre.begin(&sortie)) throw EcritureImpossible(chemin, QStringLiteral("le PDF n'a pas pu être composé"));

        Page p;
        p.pt = sortie.resolution() / 72.0;
        const QRect zone = sortie.pageLayout().paintRectPixels(sortie.resolution());
        p.largeur = zone.width();
        p.hauteur = zone.height();
        const QString sans = QStringLiteral("IBM Plex Sans");
        const QString mono = QStringLiteral("IBM Plex Mono");
        p.titre = police(sans, QFont::SansSerif, 14, &sortie);
        p.titre.setBold(true);
        p.corps = police(sans, QFont::SansSerif, 9, &sortie);
        p.chiffres = police(mono, QFont::Monospace, 9, &sortie);
        p.entete = police(sans, QFont::SansSerif, 8, &sortie);
        p.entete_chiffres = police(mono, QFont::Monospace, 8, &sortie);
        p.marge_v = 4 * p.pt;
        p.marge_h = 5 * p.pt;
        const QFontMetricsF m_corps(p.corps), m_chiffres(p.chiffres), m_entete(p.entete),
            m_entete_chiffres(p.entete_chiffres);
        auto metriques = [&](int c, bool tete) -> const QFontMetricsF& {
            if (tete) return nombres.contains(c) ? m_entete_chiffres : m_entete;
            return nombres.contains(c) ? m_chiffres : m_corps;
        };
        auto police_de = [&](int c, bool tete) -> const QFont& {
            if (tete) return nombres.contains(c) ? p.entete_chiffres : p.entete;
            return nombres.contains(c) ? p.chiffres : p.corps;
        };

        // First pass: the width of every text, kept for the second pass.
        QStringList tetes;
        for (const QString& e : entetes) tetes << e.toUpper();
        std::vector<qreal> tete(static_cast<size_t>(colonnes), 0), plus_longues(static_cast<size_t>(colonnes), 0);
        std::vector<float> avances(static_cast<size_t>(rangs * colonnes), 0);
        for (int c = 0; c < colonnes; ++c) tete[c] = avance(metriques(c, true), tetes[c]);
        for (qint64 r = 0; r < rangs; ++r) {
            const QStringList& ligne = lignes[r];
            for (int c = 0; c < colonnes && c < ligne.size(); ++c) {
                const qreal a = avance(metriques(c, false), ligne[c]);
                avances[static_cast<size_t>(r * colonnes + c)] = static_cast<float>(a);
                plus_longues[c] = std::max(plus_longues[c], a);
            }
            if (avancement) {
                avancement->poser_fait(r + 1);
                voir_si_annule();
            }
        }
        // A text column wants its header and its typical text (four cells in five are no wider),
        // never more than its share of the page: one very long cell wraps in its own column
        // instead of squeezing the others. A number column wants its widest figure.
        const qreal jeu = 2 * p.marge_h + p.pt;  // the padding, and a point of slack against rounding
        const qreal plafond = colonnes > 1 ? PART_D_UNE_COLONNE * p.largeur : p.largeur;
        std::vector<qreal> voulues(static_cast<size_t>(colonnes), 0), longues(static_cast<size_t>(colonnes), 0);
        std::vector<float> remplies;
        for (int c = 0; c < colonnes; ++c) {
            if (nombres.contains(c)) {
                voulues[c] = longues[c] = std::max(tete[c], plus_longues[c]) + jeu;
                continue;
            }
            remplies.clear();
            for (qint64 r = 0; r < rangs; ++r)
                if (const float a = avances[static_cast<size_t>(r * colonnes + c)]; a > 0) remplies.push_back(a);
            qreal typique = 0;
            if (!remplies.empty()) {
                const auto rang = static_cast<size_t>(std::ceil(0.8 * static_cast<double>(remplies.size()))) - 1;
                std::nth_element(remplies.begin(), remplies.begin() + static_cast<std::ptrdiff_t>(rang),
                                 remplies.end());
                typique = remplies[rang];
            }
            voulues[c] = std::min(std::max(tete[c], typique) + jeu, std::max(plafond, tete[c] + jeu));
            longues[c] = std::max(voulues[c], std::min(plus_longues[c] + jeu, plafond));
        }
        const std::vector<qreal> largeurs = largeurs_des_colonnes(voulues, longues, nombres, p.largeur);
        std::vector<qreal> gauches(static_cast<size_t>(colonnes) + 1, 0);
        for (int c = 0; c < colonnes; ++c) gauches[c + 1] = gauches[c] + largeurs[c];
        const qreal largeur_table = gauches[colonnes];

        // Lays out the cells of a row: a text that fits on one line is drawn as it is, any other
        // is wrapped within its column (at a word, or anywhere in a word too long for it).
        auto disposer = [&](const QStringList& textes, bool tete, const float* mesures,
                            std::vector<CelluleMiseEnPage>& cellules) {
            qreal haut = 0;
            cellules.resize(static_cast<size_t>(colonnes));
            for (int c = 0; c < colonnes; ++c) {
                CelluleMiseEnPage& cellule = cellules[c];
                cellule.mise_en_page.reset();
                const QString texte = textes.value(c);
                const QFontMetricsF& m = metriques(c, tete);
                const qreal interieur = largeurs[c] - 2 * p.marge_h;
                const qreal a = mesures ? mesures[c] : avance(m, texte);
                const bool simple =
                    a <= interieur && !texte.contains(QLatin1Char('\n')) && !texte.contains(QLatin1Char('\r'));
                if (simple) {
                    cellule.hauteur = m.height();
                } else {
                    auto mise = std::make_unique<QTextLayout>(lignes_de(texte), police_de(c, tete), &sortie);
                    QTextOption option(nombres.contains(c) ? Qt::AlignRight : Qt::AlignLeft);
                    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                    mise->setTextOption(option);
                    mise->setCacheEnabled(true);
                    mise->beginLayout();
                    qreal y = 0;
                    for (QTextLine ligne = mise->createLine(); ligne.isValid(); ligne = mise->createLine()) {
                        ligne.setLineWidth(interieur);
                        ligne.setPosition(QPointF(0, y));
                        y += ligne.height();
                    }
                    mise->endLayout();
                    cellule.hauteur = y;
                    cellule.mise_en_page = std::move(mise);
                }
                haut = std::max(haut, cellule.hauteur);
            }
            return haut + 2 * p.marge_v;
        };
        // Draws the part of a laid-out row from `de` to `a` (counted from the row's top) with that
        // part's top at `y`: the lines of text whose top falls in it, and the rule under the row
        // when its end does.
        auto dessiner = [&](const QStringList& textes, bool tete, const float* mesures,
                            const std::vector<CelluleMiseEnPage>& cellules, qreal y, qreal hauteur, qreal de = 0,
                            qreal a = std::numeric_limits<qreal>::max()) {
            peintre.setPen(tete ? ENCRE_DOUCE : ENCRE);
            const qreal haut = y - de;  // where the row's top would be
            for (int c = 0; c < colonnes; ++c) {
                const CelluleMiseEnPage& cellule = cellules[c];
                const qreal x = gauches[c] + p.marge_h;
                if (cellule.mise_en_page) {
                    const QTextLayout& mise = *cellule.mise_en_page;
                    for (int i = 0; i < mise.lineCount(); ++i) {
                        const QTextLine ligne = mise.lineAt(i);
                        const qreal dessus = p.marge_v + ligne.y();
                        if (dessus >= de && dessus < a) ligne.draw(&peintre, QPointF(x, haut + p.marge_v));
                    }
                    continue;
                }
                const QString texte = textes.value(c);
                if (texte.isEmpty() || p.marge_v < de || p.marge_v >= a) continue;
                peintre.setFont(police_de(c, tete));
                const QFontMetricsF& m = metriques(c, tete);
                qreal gauche = x;
                if (nombres.contains(c))
                    gauche = gauches[c + 1] - p.marge_h - (mesures ? mesures[c] : avance(m, texte));
                peintre.drawText(QPointF(gauche, haut + p.marge_v + m.ascent()), texte);
            }
            if (hauteur > a) return;
            peintre.setPen(QPen(tete ? ENCRE : FILET, (tete ? 1.5 : 0.5) * p.pt));
            const qreal bas = haut + hauteur;
            peintre.drawLine(QPointF(0, bas), QPointF(largeur_table, bas));
        };

        // The heading, on the first page only.
        qreal y = 0;
        peintre.setPen(ENCRE);
        peintre.setFont(p.titre);
        const QRectF place_titre = peintre.boundingRect(QRectF(0, 0, p.largeur, p.hauteur), Qt::TextWordWrap, titre);
        peintre.drawText(QRectF(0, 0, p.largeur, place_titre.height()), Qt::TextWordWrap, titre);
        y += place_titre.height() + 2 * p.pt;
        peintre.setPen(ENCRE_DOUCE);
        peintre.setFont(p.corps);
        if (!sous_titre.isEmpty()) {
            const QRectF place = peintre.boundingRect(QRectF(0, y, p.largeur, p.hauteur), Qt::TextWordWrap, sous_titre);
            peintre.drawText(QRectF(0, y, p.largeur, place.height()), Qt::TextWordWrap, sous_titre);
            y += place.height();
        } else {
            y += m_corps.height();
        }
        y += 10 * p.pt;

        std::vector<CelluleMiseEnPage> tete_cellules, cellules;
        const qreal hauteur_tete = disposer(tetes, true, nullptr, tete_cellules);
        dessiner(tetes, true, nullptr, tete_cellules, y, hauteur_tete);
        y += hauteur_tete;
        bool rangee_sur_la_page = false;
        auto nouvelle_page = [&] {
            if (!sortie.newPage()) throw EcritureImpossible(chemin, QStringLiteral("le PDF n'a pas pu être composé"));
            dessiner(tetes, true, nullptr, tete_cellules, 0, hauteur_tete);
            y = hauteur_tete;
            rangee_sur_la_page = false;
        };

        // Second pass: each row whole on a page, a new page with its header when it does not fit.
        for (qint64 r = 0; r < rangs; ++r) {
            const QStringList& ligne = lignes[r];
            const float* mesures = avances.data() + r * colonnes;
            const qreal hauteur = disposer(ligne, false, ligne.size() >= colonnes ? mesures : nullptr, cellules);
            if (y + hauteur > p.hauteur && rangee_sur_la_page) nouvelle_page();
            if (y + hauteur <= p.hauteur) {
                dessiner(ligne, false, ligne.size() >= colonnes ? mesures : nullptr, cellules, y, hauteur);
                y += hauteur;
            } else {
                // Taller than a page: drawn over as many pages as it takes, each showing the next
                // slice of it under the header, cut between whole lines of text.
                const qreal ligne_de_texte = m_corps.lineSpacing();
                qreal montre = 0;
                for (;;) {
                    qreal tranche = p.hauteur - y;
                    if (hauteur - montre > tranche)
                        tranche = std::max(ligne_de_texte,
                                           std::floor((tranche - p.marge_v) / ligne_de_texte) * ligne_de_texte);
                    dessiner(ligne, false, nullptr, cellules, y, hauteur, montre, montre + tranche);
                    if (montre + tranche >= hauteur) {
                        y += hauteur - montre;
                        break;
                    }
                    montre += tranche;
                    voir_si_annule();
                    nouvelle_page();
                }
            }
            rangee_sur_la_page = true;
            if (avancement) {
                avancement->poser_fait(rangs + r + 1);
                voir_si_annule();
            }
        }
        if (!peintre.end()) throw EcritureImpossible(chemin, QStringLiteral("le PDF n'a pas pu être composé"));
    }
    voir_si_annule();
    QFile imprime(provisoire);
    if (!imprime.open(QIODevice::ReadOnly) || imprime.size() == 0)
        throw EcritureImpossible(chemin, QStringLiteral("le PDF n'a pas pu être composé"));
    const QByteArray octets = imprime.readAll();
    if (!octets.startsWith("%PDF")) throw EcritureImpossible(chemin, QStringLiteral("le PDF n'a pas pu être composé"));
    ecrire(chemin, octets);
    if (avancement) avancement->poser_fait(2 * rangs + 1);
}

// ---- The export gesture of a screen ----

QString filtres_de_tous_les_formats() {
    QStringList filtres = {FILTRE_CSV, FILTRE_PDF};
    for (const FormatTableur& f : FORMATS_TABLEUR)
        filtres << QString::fromUtf8(f.libelle) + QStringLiteral(" (*.") + QLatin1String(f.extension) +
                       QLatin1Char(')');
    return filtres.join(QStringLiteral(";;"));
}

QString format_choisi(const QString& cible, const QString& filtre) {
    for (const FormatTableur& f : FORMATS_TABLEUR)
        if (filtre.startsWith(QString::fromUtf8(f.libelle))) return QLatin1String(f.code);
    const QString extension = QFileInfo(cible).suffix().toLower();
    if (filtre.startsWith(QLatin1String("PDF")) || extension == u"pdf") return QStringLiteral("pdf");
    for (const FormatTableur& f : FORMATS_TABLEUR)
        if (extension == QLatin1String(f.extension)) return QLatin1String(f.code);
    return QStringLiteral("csv");
}

QString extension_du_format(const QString& format_) {
    if (const FormatTableur* f = format_de_code(format_)) return QLatin1String(f->extension);
    return format_;
}

QString avec_extension(const QString& cible, const QString& extension) {
    const qsizetype barre = cible.lastIndexOf(QLatin1Char('/'));
    const qsizetype debut_du_nom = barre + 1;
    qsizetype point = cible.lastIndexOf(QLatin1Char('.'));
    // The dots a name begins with (".profil") do not start an extension.
    qsizetype premier = debut_du_nom;
    while (premier < cible.size() && cible[premier] == u'.') ++premier;
    if (point < premier) point = -1;
    const QString souche = point < 0 ? cible : cible.left(point);
    return souche + QLatin1Char('.') + extension;
}

QString dans_les_documents(const QString& nom, const QString& extension) {
    return QDir::homePath() + QStringLiteral("/Documents/") + nom + QLatin1Char('.') + extension;
}

QString export_nom(const QString& texte) {
    QString garde;
    // Composed first: a letter typed with a combining accent stays one letter.
    for (const char32_t c : texte.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'_' || c == U'-' || c == U'.' || c == U' ')
            garde += QString::fromUcs4(&c, 1);
    }
    garde = garde.trimmed();
    garde.replace(QLatin1Char(' '), QLatin1Char('-'));
    static const QRegularExpression tirets(QStringLiteral("-{2,}"));
    garde.replace(tirets, QStringLiteral("-"));
    return garde.isEmpty() ? QStringLiteral("document") : garde;
}

QString question_remplacer(const QString& cible) {
    return QStringLiteral("« ") + QFileInfo(cible).fileName() + QStringLiteral(" » existe déjà dans ") +
           QDir::toNativeSeparators(QFileInfo(cible).absolutePath()) + QStringLiteral(". Le remplacer ?");
}

namespace {

// The table without its picture columns, which a file cannot show: the column numbers of the
// numbers and days follow.
TableauAffiche sans_images(const TableauAffiche& t) {
    const QSet<int> images = t.images.value_or(QSet<int>());
    if (images.isEmpty()) return t;
    TableauAffiche r = t;
    QList<int> gardees;
    for (int c = 0; c < t.entetes.size(); ++c)
        if (!images.contains(c)) gardees << c;
    const auto garder = [&](const QStringList& l) {
        QStringList g;
        for (const int c : gardees) g << l.value(c);
        return g;
    };
    const auto renumeroter = [&](const Nombres& n) -> Nombres {
        if (!n) return n;
        QSet<int> s;
        for (int i = 0; i < gardees.size(); ++i)
            if (n->contains(gardees[i])) s.insert(i);
        return s;
    };
    r.entetes = garder(t.entetes);
    r.lignes.clear();
    for (const QStringList& l : t.lignes) r.lignes << garder(l);
    r.nombres = renumeroter(t.nombres);
    r.dates = renumeroter(t.dates);
    r.images = std::nullopt;
    return r;
}

}  // namespace

CompteRendu exporter_vers(const QString& cible, const QString& format_, const TableauAffiche& affiche,
                          const QString& unite, QWidget* fenetre) {
    const TableauAffiche t = sans_images(affiche);
    try {
        if (format_ == u"csv") {
            csv_du_tableau(cible, t.entetes, t.lignes, t.nombres);
        } else if (format_ == u"pdf") {
            occupation::travailler_a_cote(fenetre, MISE_EN_PAGE_PDF, [&](occupation::Avancement& avancement) {
                pdf_du_tableau(cible, t.titre, t.sous_titre, t.entetes, t.lignes, t.nombres, &avancement);
            });
        } else {
            tableur_du_tableau(cible, format_, t.entetes, t.lignes, t.nombres, t.titre, t.dates);
        }
    } catch (const EcritureImpossible& e) {
        return {e.message(), QStringLiteral("erreur")};
    } catch (const ExportAnnule& e) {
        return {e.message(), QStringLiteral("info")};
    }
    const qsizetype n = t.lignes.size();
    QString texte = QStringLiteral("Exporté : ") + cible + QStringLiteral(" (") + QString::number(n) +
                    QLatin1Char(' ') + unite + (n > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(").");
    if (t.affichees >= 0 && t.affichees < n)
        texte += QStringLiteral(" L'écran n'en montre que ") + QString::number(t.affichees) +
                 QStringLiteral(" : le fichier tient toutes celles que gardent la recherche et les filtres.");
    if (classeur(format_)) {
        if (const qsizetype coupes = textes_trop_longs(t.entetes, t.lignes); coupes > 0)
            texte += (coupes > 1 ? QStringLiteral(" %1 textes ont été coupés").arg(coupes)
                                 : QStringLiteral(" 1 texte a été coupé")) +
                     QStringLiteral(" à 32 767 caractères, le plus long que tient une cellule de classeur.");
    }
    return {texte, QStringLiteral("info")};
}

std::optional<CompteRendu> exporter(QWidget* parent, const DemandeExport& demande) {
    const auto [chemin, filtre] = modale::fichier_et_filtre_a_enregistrer(parent, demande.titre_du_dialogue,
                                                                          demande.chemin_propose, demande.filtres);
    if (chemin.isEmpty()) return std::nullopt;
    const QString format_ = demande.format ? demande.format(chemin, filtre) : format_choisi(chemin, filtre);
    const QString cible = avec_extension(chemin, extension_du_format(format_));
    // The dialog confirmed replacing what it showed, never the file the extension leads to.
    if (cible != chemin && QFileInfo::exists(cible) &&
        !modale::confirmer(parent, TITRE_REMPLACER, question_remplacer(cible), QStringLiteral("Remplacer")))
        return CompteRendu{EXPORT_ANNULE, QStringLiteral("info")};
    // The table is read now that the dialog has closed: what the screen shows at this moment.
    return exporter_vers(cible, format_, demande.tableau ? demande.tableau() : TableauAffiche{}, demande.unite, parent);
}

void exporter_et_dire(ecran::EcranMetier* ecran, const DemandeExport& demande) {
    // The keyboard goes back where the person was (the list, the export button) once the dialog
    // and the work are over, never to whatever widget the window found first.
    const QPointer<QWidget> avant = QApplication::focusWidget();
    const auto rendre_le_clavier = [&avant] {
        if (avant && avant->isVisible() && avant->isEnabled() && QApplication::focusWidget() != avant)
            avant->setFocus(Qt::OtherFocusReason);
    };
    const auto compte_rendu = exporter(static_cast<QWidget*>(ecran), demande);
    if (compte_rendu) ecran->dire(compte_rendu->texte, compte_rendu->ton);
    rendre_le_clavier();
}

}  // namespace export_
