// OpenDocument spreadsheets read from their content.xml as a stream: the first data sheet's rows,
// every repetition the file declares capped before it is expanded.
#include "regles/tableur/tableur_ods.h"
#include "regles/tableur/tableur_archives.h"
#include "socle/litteral.h"

namespace tableur {

namespace {

using litteral::u;

// Elements are matched by namespace URI and not by prefix, because an XML document is free to bind
// any prefix to these names.
const QString NS_OFFICE = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString NS_TABLE = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString NS_TEXT = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString NS_STYLE = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");

QString phrase_ne_s_ouvre_pas() {
    return u("Ce classeur LibreOffice ne s'ouvre pas : il est peut-être protégé par un mot de passe ou endommagé.");
}

bool est(const QXmlStreamReader& x, const QString& ns, QLatin1StringView nom) {
    return x.name() == nom && x.namespaceUri() == ns;
}

// A repeat count: 1 when absent or empty, a whole number capped at `plafond` (a huge count is the
// cap, a negative one is 0); damage when it is not a whole number.
int repetitions(QStringView t, int plafond) {
    if (t.isEmpty()) return 1;
    bool negatif = false;
    if (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) {
        negatif = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    if (t.isEmpty()) throw ArchiveEndommagee(phrase_ne_s_ouvre_pas());
    qint64 v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) throw ArchiveEndommagee(phrase_ne_s_ouvre_pas());
        // Once the value passes the cap it stops growing, so a very long count cannot overflow,
        // yet the remaining digits are still checked. With a cap of 100, "12345" goes 1, 12, 123,
        // then stays, and 100 is returned; "123x" is still damage.
        if (v <= plafond) v = v * 10 + (c.unicode() - '0');
    }
    // A negative count becomes 0, which makes a cell or a filled row add nothing.
    if (negatif) return 0;
    return static_cast<int>(std::min<qint64>(v, plafond));
}

// The cell being read.
struct Cellule {
    int repete = 1;
    QString type;
    QString date_valeur, valeur;
    bool a_valeur = false;
    QStringList paragraphes;
    // Depth of open text:p elements; characters are collected only while it is above zero.
    int dans_p = 0;
};

// Chooses the stored value or the displayed text according to the declared type. Dates and numbers
// use their attribute, which does not depend on the display format; any other type uses its
// paragraphs, one per line.
Valeur valeur_de(const Cellule& c) {
    if (c.type == QLatin1String("date")) {
        // The first ten characters drop a time of day: "2024-03-05T10:00:00" gives 5 March 2024.
        // What does not form a valid date is returned as that shortened text.
        const QString jour = c.date_valeur.left(10);
        const QDate d = QDate::fromString(jour, Qt::ISODate);
        if (d.isValid() && jour.size() == 10) return d;
        return jour;
    }
    if (c.type == QLatin1String("float") || c.type == QLatin1String("percentage") ||
        c.type == QLatin1String("currency")) {
        QString v = c.valeur;
        // A whole number written as "12.0" becomes "12"; "12.50" is left alone.
        if (v.endsWith(QLatin1String(".0"))) v.chop(2);
        return v;
    }
    return c.paragraphes.join(QLatin1Char('\n'));
}

}  // namespace

// Walks content.xml once, keeping its place by element depth: `profondeur_feuille` and
// `profondeur_ligne` hold the depth of the open sheet and row, and -1 means outside. Cells gather
// into `ligne`, rows into `lignes`. Damage becomes FichierIllisible, while a cancellation from
// `_pas` goes through unchanged.
FeuilleLue _lire_ods(const QByteArray& octets) {
    QByteArray contenu;
    try {
        const Archive archive(octets, Sorte::classeur);
        contenu = _partie(archive, u("content.xml"));
    } catch (const ArchiveEndommagee&) {
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    } catch (const MembreAbsent&) {
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    }

    // The sheet read: the first one, while it is hidden or a help sheet, until a shown data sheet
    // comes (the rule of every workbook format). A sheet is hidden by its table style, declared
    // before the sheets among the automatic styles.
    QSet<QString> styles_caches;
    QString style_de_table;  // the table style being declared, while one is
    bool une_feuille = false, definitive = false, debordee = false;
    int profondeur_feuille = -1;
    QString nom;
    QList<QList<Valeur>> lignes;
    int profondeur_ligne = -1, repete_ligne = 1;
    QList<Valeur> ligne;
    bool dans_c = false;
    Cellule c;

    const auto fin_de_ligne = [&] {
        while (!ligne.isEmpty() && texte(ligne.back()).isEmpty()) ligne.removeLast();
        // Trailing empty cells are gone by now, so an empty list means a blank row. It is kept
        // once whatever its repeat count, since sheets often end in a huge run of repeated blank
        // rows.
        const int copies = ligne.isEmpty() ? 1 : repete_ligne;
        for (int k = 0; k < copies; ++k) {
            // Past the limit, blank rows are dropped quietly and only a filled one marks the sheet
            // as too long.
            if (lignes.size() < LIGNES_ODS_MAX)
                lignes.append(ligne);
            else if (!ligne.isEmpty())
                debordee = true;
        }
        ligne.clear();
        if (lignes.size() % 256 == 0) _pas(lignes.size(), LIGNES_ODS_MAX);
    };

    try {
        FluxXml flux(contenu, Sorte::classeur);
        QXmlStreamReader& x = flux.lecteur();
        for (auto t = flux.suivant(); t != QXmlStreamReader::EndDocument; t = flux.suivant()) {
            if (t == QXmlStreamReader::StartElement) {
                const int p = flux.profondeur();
                if (profondeur_feuille < 0 && est(x, NS_STYLE, QLatin1StringView("style"))) {
                    const QXmlStreamAttributes a = x.attributes();
                    // Styles of other families clear the name, so their properties cannot hide a
                    // sheet.
                    style_de_table = a.value(NS_STYLE, QLatin1String("family")) == QLatin1String("table")
                                         ? a.value(NS_STYLE, QLatin1String("name")).toString()
                                         : QString();
                    continue;
                }
                if (!style_de_table.isEmpty() && est(x, NS_STYLE, QLatin1StringView("table-properties"))) {
                    if (x.attributes().value(NS_TABLE, QLatin1String("display")) == QLatin1String("false"))
                        styles_caches.insert(style_de_table);
                    continue;
                }
                if (est(x, NS_TABLE, QLatin1StringView("table"))) {
                    const QXmlStreamAttributes a = x.attributes();
                    const QString n = a.value(NS_TABLE, QLatin1String("name")).toString();
                    // A sheet counts as hidden through its style or through a display attribute of
                    // its own.
                    const bool cachee =
                        styles_caches.contains(a.value(NS_TABLE, QLatin1String("style-name")).toString()) ||
                        a.value(NS_TABLE, QLatin1String("display")) == QLatin1String("false");
                    const bool lue = !_feuille_d_aide(n) && !cachee;
                    // The first sheet is taken whatever it is, as a fallback; later ones only
                    // until a shown data sheet has been found. With a help sheet, a hidden sheet
                    // and two data sheets, the first is read, the second skipped, the third
                    // replaces the first and the fourth is skipped.
                    if (!une_feuille || (!definitive && lue)) {
                        // A shown data sheet after hidden or help sheets replaces what the first one gave.
                        une_feuille = true;
                        definitive = lue;
                        profondeur_feuille = p;
                        nom = n;
                        lignes.clear();
                        // An overflow in the sheet being replaced must not condemn the one that
                        // replaces it.
                        debordee = false;
                        profondeur_ligne = -1;
                        dans_c = false;
                        ligne.clear();
                        continue;
                    }
                }
                // Sheets that were not taken leave the depth at -1, so all their content is
                // skipped here.
                if (profondeur_feuille < 0) continue;
                if (profondeur_ligne < 0) {
                    // The row's depth is recorded and not assumed, so rows inside groups or header
                    // blocks are read like the others.
                    if (!est(x, NS_TABLE, QLatin1StringView("table-row"))) continue;
                    profondeur_ligne = p;
                    // The cap is one above the limit on purpose: a single filled row repeated too
                    // often must still reach the overflow branch. Capped at the limit itself, it
                    // would be cut without an error.
                    repete_ligne = repetitions(x.attributes().value(NS_TABLE, QLatin1String("number-rows-repeated")),
                                               LIGNES_ODS_MAX + 1);
                    ligne.clear();
                } else if (p == profondeur_ligne + 1) {
                    // Cells covered by a merge are counted too, so that the cells after them keep
                    // their column.
                    if (!est(x, NS_TABLE, QLatin1StringView("table-cell")) &&
                        !est(x, NS_TABLE, QLatin1StringView("covered-table-cell")))
                        continue;
                    dans_c = true;
                    c = Cellule{};
                    const QXmlStreamAttributes a = x.attributes();
                    c.repete = repetitions(a.value(NS_TABLE, QLatin1String("number-columns-repeated")),
                                           _COLONNES_REPETEES_MAX);
                    c.type = a.value(NS_OFFICE, QLatin1String("value-type")).toString();
                    c.date_valeur = a.value(NS_OFFICE, QLatin1String("date-value")).toString();
                    c.valeur = a.value(NS_OFFICE, QLatin1String("value")).toString();
                } else if (dans_c && est(x, NS_TEXT, QLatin1StringView("p"))) {
                    // Only the outermost paragraph opens a new entry. An empty one adds an empty
                    // string, which keeps the blank line in the cell's text.
                    if (c.dans_p++ == 0) c.paragraphes << QString();
                }
            } else if (t == QXmlStreamReader::Characters) {
                // One paragraph may arrive in several pieces, around spans for instance, hence the
                // appending.
                if (dans_c && c.dans_p > 0) c.paragraphes.back() += x.text();
            } else if (t == QXmlStreamReader::EndElement) {
                const int p = flux.profondeur() + 1;  // depth of the element that ends
                if (est(x, NS_STYLE, QLatin1StringView("style"))) style_de_table.clear();
                if (profondeur_feuille < 0) continue;
                if (p == profondeur_feuille) {
                    if (profondeur_ligne >= 0) fin_de_ligne();
                    profondeur_feuille = -1;
                    profondeur_ligne = -1;
                    continue;
                }
                if (profondeur_ligne < 0) continue;
                if (dans_c && p > profondeur_ligne + 1 && est(x, NS_TEXT, QLatin1StringView("p"))) {
                    --c.dans_p;
                } else if (dans_c && p == profondeur_ligne + 1) {
                    dans_c = false;
                    // Repetition stops at the columns left: if three remain, a cell repeated 50
                    // times is added three times. Whatever lies beyond COLONNES_MAX is left out
                    // without an error.
                    const int place = std::min<int>(c.repete, COLONNES_MAX - static_cast<int>(ligne.size()));
                    if (place > 0) {
                        const Valeur v = valeur_de(c);
                        for (int k = 0; k < place; ++k) ligne.append(v);
                    }
                } else if (p == profondeur_ligne) {
                    // The row is closed at its own end tag, once all its cells are in, so trimming
                    // and repetition apply to the complete row.
                    profondeur_ligne = -1;
                    fin_de_ligne();
                }
            }
        }
    } catch (const ArchiveEndommagee&) {
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    }
    if (!une_feuille) throw FichierIllisible(u("Ce classeur ne contient aucune feuille."));
    // Judged only after the whole stream, because a later data sheet may replace the overflowing
    // one and clear the flag.
    if (debordee) throw FichierIllisible(phrase_trop_de_lignes());
    return {lignes, nom};
}

}  // namespace tableur
