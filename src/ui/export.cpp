/*
 * Turns a displayed table, made of headers, rows of text and the set of columns that hold numbers,
 * into a file. exporter asks for the path, settles the format and the extension, then hands over
 * to exporter_vers, which calls the CSV, PDF or general writer. The general writer first gives
 * each cell a type, through nombre for number columns, then encodes the rows for the chosen
 * format. Every writer builds its bytes in memory and ends in ecrire, whose failures become
 * EcritureImpossible; exporter_vers turns that one type into a message and lets other errors
 * through.
 */
#include "ui/export.h"

#include <charconv>
#include <cmath>

#include <yaml-cpp/yaml.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "config.h"
#include "erreurs.h"
#include "json.h"
#include "tableur.h"
#include "ui/ecran.h"
#include "ui/modale.h"
#include "valeurs.h"

namespace export_ {

namespace {

// The first characters that can make a spreadsheet read a cell as a formula, with tab and carriage
// return included. cellule_sure asks this of the first character only.
bool debut_de_formule(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Brings a displayed number to the form the patterns below expect: thousands spaces of three kinds
// removed, decimal comma turned into a point, so "1 234,5" gives "1234.5". A text with several
// commas ends up with several points, which neither pattern accepts, and so stays a text.
QString nettoye(QString t) {
    t.remove(QChar(0x202F));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

// Accepts "12", "12.", ".5" and a sign, but no exponent: "-1e5" is not a plain number here, so
// cellule_sure quotes it. The expression is static, hence compiled once.
const QRegularExpression& nombre_simple() {
    static const QRegularExpression e(QStringLiteral(R"(^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$)"));
    return e;
}

// Like nombre_simple with an optional exponent. Group 1 holds the number without the white space
// around it, which is what nombre parses.
const QRegularExpression& nombre_avec_exposant() {
    static const QRegularExpression e(QStringLiteral(R"(^\s*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)\s*$)"));
    return e;
}

// The formats of octets_du_tableau whose texts go through cellule_sure. JSON, YAML and HTML keep
// their texts as they are; CSV has its own writer, which applies cellule_sure to every cell.
bool ouvert_par_un_tableur(const QString& format_) {
    return format_ == u"xlsx" || format_ == u"xls" || format_ == u"ods" || format_ == u"tsv";
}

// Stops at the first row whose width differs from the headers', and names it counting from 1. The
// YAML and JSON writers index the headers by cell position and depend on this check having passed.
void verifier_largeurs(const QStringList& entetes, const Lignes& lignes) {
    for (qsizetype i = 0; i < lignes.size(); ++i)
        if (lignes[i].size() != entetes.size())
            throw Erreur(QStringLiteral("La ligne %1 compte %2 cellules pour %3 colonnes : le tableau ne peut pas être exporté.")
                             .arg(i + 1).arg(lignes[i].size()).arg(entetes.size()));
}

// One record of delimited text, quoted as a spreadsheet expects.
QString enregistrement(const QStringList& champs, QChar separateur) {
    // A lone empty field would give a blank line, which many readers skip; the pair of quotes
    // keeps it as a record.
    if (champs.size() == 1 && champs[0].isEmpty()) return QStringLiteral("\"\"\r\n");
    QStringList sortie;
    for (const QString& champ : champs) {
        // Quotes are added only when the field holds the separator, a quote or a line break. Inner
        // quotes are doubled: with ";" as separator, a;"b" becomes "a;""b""".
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


// The bare text of a typed cell, with no thousands separator in whole numbers. TSV, HTML and the
// numbers of YAML share it. The last line is reached only when the cell is neither an integer nor
// a real.
QString texte_tsv(const tableur::Valeur& v) {
    if (auto e = std::get_if<long long>(&v)) return QString::number(*e);
    if (auto d = std::get_if<double>(&v)) return tableur::texte_du_reel(*d);
    return std::get<QString>(v);
}

// Numbers stay JSON numbers; a text stays a string even when it looks like a number.
Json json_de(const tableur::Valeur& v) {
    if (auto e = std::get_if<long long>(&v)) return Json(*e);
    if (auto d = std::get_if<double>(&v)) return Json(*d);
    return Json(json::utf8(std::get<QString>(v)));
}

QString echappe_html(QString t) {
    // The ampersand must go first: done later, it would escape the entities just written and turn
    // "&lt;" into "&amp;lt;".
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    t.replace(QLatin1Char('\''), QLatin1String("&#x27;"));
    return t;
}

QString nom_de_feuille(const QString& titre) {
    // Excel refuses sheet names above 31 characters and the characters replaced below. Each one is
    // swapped for a single underscore, so the length settled here does not grow. An empty title
    // gives "Feuille".
    QString nom = valeurs::debut(titre.isEmpty() ? QStringLiteral("Feuille") : titre, 31);
    for (QChar& c : nom)
        if (QStringView(u"[]:*?/\\").contains(c)) c = u'_';
    return nom;
}

// Writes the whole file in one step, user-only; a failure names the file and its cause.
void ecrire(const QString& chemin, const QByteArray& octets) {
    try {
        config::ecrire_atomique(chemin, octets);
    } catch (const Erreur& e) {
        // The cause is wrapped with the path in a type of its own, which lets exporter_vers tell a
        // failed write from a refused table.
        throw EcritureImpossible(chemin, e.message());
    }
}

// A number cell goes out as a plain scalar, which reads back as a number; every text is
// double-quoted, so that "12", "oui" or "null" in a text column stays a text.
void scalaire_yaml(YAML::Emitter& sortie, const tableur::Valeur& v) {
    if (std::holds_alternative<long long>(v) || std::holds_alternative<double>(v))
        sortie << json::utf8(texte_tsv(v));
    else
        sortie << YAML::DoubleQuoted << json::utf8(std::get<QString>(v));
}

QByteArray yaml_de(const QStringList& tetes, const QList<QList<tableur::Valeur>>& rangs) {
    YAML::Emitter sortie;
    // Keeps accented letters as they are instead of escape sequences.
    sortie.SetOutputCharset(YAML::EmitNonAscii);
    sortie << YAML::BeginSeq;
    for (const auto& rang : rangs) {
        sortie << YAML::BeginMap;
        for (int c = 0; c < rang.size(); ++c) {
            // DoubleQuoted holds for the next scalar only, so it is given again for each key and
            // each text. A header such as "12" or "oui" thus stays a string key.
            sortie << YAML::Key << YAML::DoubleQuoted << json::utf8(tetes[c]) << YAML::Value;
            scalaire_yaml(sortie, rang[c]);
        }
        sortie << YAML::EndMap;
    }
    sortie << YAML::EndSeq;
    // The emitter records an error instead of throwing, so its state is checked once the sequence
    // is closed and before the text is used.
    if (!sortie.good())
        throw Erreur(QStringLiteral("Le tableau ne peut pas être écrit en YAML : %1.")
                         .arg(QString::fromStdString(sortie.GetLastError())));
    return QByteArray(sortie.c_str(), static_cast<qsizetype>(sortie.size())) + '\n';
}

// What Qt's reader of web pages leaves out of the style, set on the table itself: the cells'
// padding (4 points above and below, 5 at the sides, in the document's pixels, 96 to the inch),
// and numbers kept on one line, never broken at their thousands spaces.
void mettre_en_page(QTextDocument& document, const QSet<int>& nombres) {
    // One point is 96/72, about 1.33 pixels: the 4 points above and below make about 5.33 pixels
    // and the 5 at the sides about 6.67.
    const qreal point = 96.0 / 72.0;
    QTextBlockFormat insecable;
    insecable.setNonBreakableLines(true);
    // Only frames directly under the root are visited, which is enough for the page of
    // html_du_tableau, where the table sits straight in the body.
    for (QTextFrame* cadre : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(cadre);
        if (!table) continue;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cellule = table->cellAt(r, c);
                // This is a copy of the cell's format: it keeps what the HTML had set, and the new
                // padding takes effect only through setFormat below.
                QTextTableCellFormat f = cellule.format().toTableCellFormat();
                f.setTopPadding(4 * point);
                f.setBottomPadding(4 * point);
                f.setLeftPadding(5 * point);
                f.setRightPadding(5 * point);
                cellule.setFormat(f);
                if (!nombres.contains(c)) continue;
                // The selection runs from the first to the last position of the cell, so each
                // paragraph in it is reached. Merging adds the one property and leaves the right
                // alignment in place, where setting the format would replace it.
                QTextCursor curseur = cellule.firstCursorPosition();
                curseur.setPosition(cellule.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                curseur.mergeBlockFormat(insecable);
            }
        }
    }
}

// Points into FORMATS_TABLEUR, so the caller must not delete it. An unknown code gives nullptr,
// which extension_du_format handles.
const FormatTableur* format_de_code(const QString& code) {
    for (const FormatTableur& f : FORMATS_TABLEUR)
        if (code == QLatin1String(f.code)) return &f;
    return nullptr;
}

}  // namespace

// A full stop is added only when the cause does not already end with one. The path is also kept
// apart in chemin, for a caller that needs it without the sentence.
EcritureImpossible::EcritureImpossible(const QString& chemin_, const QString& cause)
    : Erreur(QStringLiteral("Impossible d'écrire ") + chemin_ + QStringLiteral(" : ") + cause +
             (cause.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."))),
      chemin(chemin_) {}

// Judges the cleaned text, so "-1 250,50" is a number, while "12 F" and "1e5" are not.
bool est_un_nombre(const QString& texte) {
    const QString t = nettoye(texte);
    return nombre_simple().match(t).hasMatch();
}

// A text that starts like a formula gets a leading apostrophe: "=A1+1" becomes "'=A1+1" and
// "-5+A1" becomes "'-5+A1". A plain signed number such as "-5" is left alone, otherwise negative
// amounts would turn into text. The empty case returns first because front() needs at least one
// character.
QString cellule_sure(const QString& valeur) {
    if (valeur.isEmpty()) return valeur;
    if (debut_de_formule(valeur.front()) && !est_un_nombre(valeur)) return QLatin1Char('\'') + valeur;
    return valeur;
}

// Tries an integer, then a real, and gives back the text exactly as received, spaces included,
// when neither fits.
tableur::Valeur nombre(const QString& texte) {
    const auto m = nombre_avec_exposant().match(nettoye(texte));
    if (!m.hasMatch()) return texte;
    const std::string s = json::utf8(m.captured(1));
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped. front() is
    // valid because the pattern requires at least one digit.
    const char* debut = s.data() + (s.front() == '+' ? 1 : 0);
    const char* fin = s.data() + s.size();
    // Only a text without point or exponent is tried as an integer. One too large for long long,
    // such as "12345678901234567890", fails here and goes on to be read as a real.
    if (s.find_first_of(".eE") == std::string::npos) {
        long long e = 0;
        if (std::from_chars(debut, fin, e).ec == std::errc()) return e;
    }
    double d = 0;
    // A value out of the range of double, such as "1e999", stays a text.
    if (std::from_chars(debut, fin, d).ec != std::errc() || !std::isfinite(d)) return texte;
    // A whole real goes out as an integer: "12,0" gives 12 and "1e3" gives 1000. The bound lies
    // just under the largest long long, about 9.22e18, so the conversion cannot overflow.
    if (d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<long long>(d);
    return d;
}

// Cells stay texts here, unlike in octets_du_tableau: nothing goes through nombre, and the decimal
// comma is kept beside the ";" separator.
void csv_du_tableau(const QString& chemin, const QStringList& entetes, const Lignes& lignes,
                    const Nombres& nombres) {
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    QString texte;
    QStringList champs;
    for (const QString& e : entetes) champs << cellule_sure(e);
    texte += enregistrement(champs, u';');
    for (const QStringList& ligne : lignes) {
        champs.clear();
        for (int c = 0; c < ligne.size(); ++c) {
            QString cellule = ligne[c];
            // Thousands spaces are removed from number columns only: "1 234,5" goes out as
            // "1234,5", whereas a name keeps its spaces. This comes before cellule_sure, which
            // then judges the text really written.
            if (colonnes.contains(c)) {
                cellule.remove(QChar(0x202F));
                cellule.remove(QLatin1Char(' '));
            }
            champs << cellule_sure(cellule);
        }
        texte += enregistrement(champs, u';');
    }
    // The UTF-8 byte order mark lets spreadsheets such as Excel recognise the encoding; without it
    // accented letters may be misread.
    ecrire(chemin, QByteArray("\xEF\xBB\xBF") + texte.toUtf8());
}

QByteArray octets_du_tableau(const QString& format_, const QStringList& entetes, const Lignes& lignes,
                             const Nombres& nombres, const QString& titre) {
    const bool sur = ouvert_par_un_tableur(format_);
    auto neutre = [sur](const QString& t) { return sur ? cellule_sure(t) : t; };
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    // Checked before any cell is converted, so a table with a row of the wrong width yields no
    // bytes at all.
    verifier_largeurs(entetes, lignes);
    QStringList tetes;
    for (const QString& e : entetes) tetes << neutre(e);
    QList<QList<tableur::Valeur>> rangs;
    for (const QStringList& ligne : lignes) {
        QList<tableur::Valeur> rang;
        for (int c = 0; c < ligne.size(); ++c) {
            // Only the columns declared as numbers are parsed. Elsewhere "0042" stays a text and
            // keeps its zeros.
            tableur::Valeur v = colonnes.contains(c) ? nombre(ligne[c]) : tableur::Valeur(ligne[c]);
            // A cell of a number column that could not be read is still a text, and is treated
            // like the others. A value that was parsed skips this, so -5 stays a number.
            if (auto t = std::get_if<QString>(&v)) v = neutre(*t);
            rang << v;
        }
        rangs << rang;
    }
    if (format_ == u"xlsx" || format_ == u"ods" || format_ == u"xls") {
        tableur::FeuilleEcrite f;
        f.nom = nom_de_feuille(titre);
        QList<tableur::Valeur> tete;
        for (const QString& e : tetes) tete << e;
        // The first operand adds one row, the headers; the second appends all the rows of rangs.
        // The three workbook formats share this content and differ only in the writer called.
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
            // Each row becomes an object whose keys are the headers; the width check above makes
            // every tetes[c] valid.
            for (int c = 0; c < rang.size(); ++c) objet[json::utf8(tetes[c])] = json_de(rang[c]);
            tableau.push_back(std::move(objet));
        }
        return QByteArray::fromStdString(json::ecrire(tableau, json::Forme{-1, ", ", ": ", false}));
    }
    if (format_ == u"html") {
        Lignes textes;
        for (const auto& rang : rangs) {
            QStringList champs;
            // The page gets the typed values turned back into text, so the integer shown as "1
            // 234" reads "1234". pdf_du_tableau hands html_du_tableau the displayed texts instead
            // and keeps their spaces.
            for (const auto& v : rang) champs << texte_tsv(v);
            textes << champs;
        }
        return html_du_tableau(nom_de_feuille(titre), QString(), tetes, textes, nombres).toUtf8();
    }
    // Also reached with "csv" or "pdf", which have their own writers. It is a plain Erreur, so
    // exporter_vers does not turn it into a message.
    throw Erreur(QStringLiteral("Le format d'export « %1 » n'est pas disponible.").arg(format_));
}

void tableur_du_tableau(const QString& chemin, const QString& format_, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres, const QString& titre) {
    // Built whole in memory first: a refused table leaves any earlier file untouched.
    const QByteArray octets = octets_du_tableau(format_, entetes, lignes, nombres, titre);
    ecrire(chemin, octets);
}

// Builds a complete page, used both as the HTML export and as the source of the PDF. The title,
// the subtitle, the headers and the cells all pass through echappe_html, so a "<" in a cell is
// displayed and does not open a tag.
QString html_du_tableau(const QString& titre, const QString& sous_titre, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres) {
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    // Marks the header and the cells of a number column with the class "n", which the style aligns
    // right in a fixed-width font.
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
        p << QStringLiteral("<th") << classe(c) << QStringLiteral(">") << echappe_html(entetes[c]) << QStringLiteral("</th>");
    p << QStringLiteral("</tr></thead><tbody>");
    for (const QStringList& ligne : lignes) {
        p << QStringLiteral("<tr>");
        for (int c = 0; c < ligne.size(); ++c)
            p << QStringLiteral("<td") << classe(c) << QStringLiteral(">") << echappe_html(ligne[c]) << QStringLiteral("</td>");
        p << QStringLiteral("</tr>");
    }
    p << QStringLiteral("</tbody></table></body></html>");
    return p.join(QString());
}

void pdf_du_tableau(const QString& chemin, const QString& titre, const QString& sous_titre,
                    const QStringList& entetes, const Lignes& lignes, const Nombres& nombres) {
    QTextDocument document;
    document.setHtml(html_du_tableau(titre, sous_titre, entetes, lignes, nombres));
    // Must follow setHtml, which creates the table this call formats.
    mettre_en_page(document, nombres.value_or(QSet<int>()));
    // Printed beside, in a folder of our own, then put in place in one step: the printer says
    // nothing when it cannot write, and a half-printed file must never stand under the name.
    QTemporaryDir dossier;
    if (!dossier.isValid())
        throw EcritureImpossible(chemin, QStringLiteral("aucun dossier temporaire n'est disponible pour composer le PDF"));
    const QString provisoire = dossier.filePath(QStringLiteral("export.pdf"));
    {
        // The inner block destroys the printer before the file is read back, so that the output is
        // finished and closed by then.
        QPrinter imprimante(QPrinter::HighResolution);
        imprimante.setOutputFormat(QPrinter::PdfFormat);
        imprimante.setOutputFileName(provisoire);
        const auto orientation =
            entetes.size() > COLONNES_EN_PORTRAIT ? QPageLayout::Landscape : QPageLayout::Portrait;
        imprimante.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(12, 12, 12, 12),
                                             QPageLayout::Millimeter));
        document.print(&imprimante);
    }
    QFile imprime(provisoire);
    // These checks stand in for the error the printer does not report: the file must open, hold
    // something and, further down, start with the PDF signature. Until all pass, the target is not
    // touched.
    if (!imprime.open(QIODevice::ReadOnly) || imprime.size() == 0)
        throw EcritureImpossible(chemin, QStringLiteral("le PDF n'a pas pu être composé"));
    const QByteArray octets = imprime.readAll();
    if (!octets.startsWith("%PDF"))
        throw EcritureImpossible(chemin, QStringLiteral("le PDF n'a pas pu être composé"));
    ecrire(chemin, octets);
}

// ---- The export gesture of a screen ----

QString filtres_de_tous_les_formats() {
    // Each entry has the form "label (*.ext)" and Qt's file dialogs expect ";;" between them.
    // format_choisi recognises a format by the label at the start of its filter, so the label must
    // stay first.
    QStringList filtres = {FILTRE_CSV, FILTRE_PDF};
    for (const FormatTableur& f : FORMATS_TABLEUR)
        filtres << QString::fromUtf8(f.libelle) + QStringLiteral(" (*.") + QLatin1String(f.extension) + QLatin1Char(')');
    return filtres.join(QStringLiteral(";;"));
}

// The order decides: a filter naming a spreadsheet format wins over the typed extension, then PDF
// by filter or extension, then the other known extensions, then CSV. With a filter that matches
// none of these labels, "notes.PDF" gives "pdf", since the extension is compared in lower case.
QString format_choisi(const QString& cible, const QString& filtre) {
    for (const FormatTableur& f : FORMATS_TABLEUR)
        if (filtre.startsWith(QString::fromUtf8(f.libelle))) return QLatin1String(f.code);
    const QString extension = QFileInfo(cible).suffix().toLower();
    if (filtre.startsWith(QLatin1String("PDF")) || extension == u"pdf") return QStringLiteral("pdf");
    for (const FormatTableur& f : FORMATS_TABLEUR)
        if (extension == QLatin1String(f.extension)) return QLatin1String(f.code);
    return QStringLiteral("csv");
}

// A code absent from the table serves as its own extension.
QString extension_du_format(const QString& format_) {
    if (const FormatTableur* f = format_de_code(format_)) return QLatin1String(f->extension);
    return format_;
}

// Replaces the last extension of the name or adds one: with "csv", "/a/notes.ods" becomes
// "/a/notes.csv" and "/a/.profil" becomes "/a/.profil.csv".
QString avec_extension(const QString& cible, const QString& extension) {
    const qsizetype barre = cible.lastIndexOf(QLatin1Char('/'));
    const qsizetype debut_du_nom = barre + 1;
    qsizetype point = cible.lastIndexOf(QLatin1Char('.'));
    // The dots a name begins with (".profil") do not start an extension.
    qsizetype premier = debut_du_nom;
    while (premier < cible.size() && cible[premier] == u'.') ++premier;
    // Also discards a dot that belongs to a folder: in "/a.b/notes" the last dot is at 2 and the
    // name starts at 5, so the extension is added at the end.
    if (point < premier) point = -1;
    const QString souche = point < 0 ? cible : cible.left(point);
    return souche + QLatin1Char('.') + extension;
}

// Only composes a path to propose; the folder is neither checked nor created here.
QString dans_les_documents(const QString& nom, const QString& extension) {
    return QDir::homePath() + QStringLiteral("/Documents/") + nom + QLatin1Char('.') + extension;
}

CompteRendu exporter_vers(const QString& cible, const QString& format_, const TableauAffiche& t,
                          const QString& unite) {
    try {
        if (format_ == u"csv")
            csv_du_tableau(cible, t.entetes, t.lignes, t.nombres);
        else if (format_ == u"pdf")
            pdf_du_tableau(cible, t.titre, t.sous_titre, t.entetes, t.lignes, t.nombres);
        else
            tableur_du_tableau(cible, format_, t.entetes, t.lignes, t.nombres, t.titre);
    } catch (const EcritureImpossible& e) {
        return {e.message(), QStringLiteral("erreur")};
    }
    // unite must be given in the singular and form its plural with an "s": 1 gives "(1 ligne)" and
    // 3 gives "(3 lignes)" for "ligne".
    const qsizetype n = t.lignes.size();
    return {QStringLiteral("Exporté : ") + cible + QStringLiteral(" (") + QString::number(n) + QLatin1Char(' ') + unite +
                (n > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(")."),
            QStringLiteral("info")};
}

std::optional<CompteRendu> exporter(QWidget* parent, const DemandeExport& demande) {
    const auto [chemin, filtre] =
        modale::fichier_et_filtre_a_enregistrer(parent, demande.titre_du_dialogue, demande.chemin_propose, demande.filtres);
    // An empty path means the dialog gave no file: nothing is written, and the empty optional
    // tells exporter_et_dire to stay silent.
    if (chemin.isEmpty()) return std::nullopt;
    // A request may bring its own rule for the format; otherwise format_choisi decides. The
    // extension is then made to agree with that format, whatever was typed.
    const QString format_ = demande.format ? demande.format(chemin, filtre) : format_choisi(chemin, filtre);
    const QString cible = avec_extension(chemin, extension_du_format(format_));
    // The table is read now that the dialog has closed: what the screen shows at this moment.
    return exporter_vers(cible, format_, demande.tableau ? demande.tableau() : TableauAffiche{}, demande.unite);
}

// Shows the outcome on the screen, success or failed write alike, with the tone chosen by
// exporter_vers.
void exporter_et_dire(ecran::EcranMetier* ecran, const DemandeExport& demande) {
    if (const auto compte_rendu = exporter(static_cast<QWidget*>(ecran), demande))
        ecran->dire(compte_rendu->texte, compte_rendu->ton);
}

}  // namespace export_
