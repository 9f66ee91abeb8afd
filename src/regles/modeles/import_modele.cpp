// The entry of `import_modele`: the extension, the bounded read, the template file in both
// directions, the decoding and the bounding of texts.
#include "regles/modeles/import_modele.h"
#include "socle/litteral.h"

#include "regles/modeles/import_modele_interne.h"
#include "regles/modeles/mise_en_page.h"
#include "socle/valeurs.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace import_modele {

namespace {

using litteral::u;

// Being [[noreturn]], it lets callers go on without a return after a refusal: `_modele`
// dereferences `lu` right after refusing an empty one.
[[noreturn]] void refuser(const QString& phrase) { throw ImportImpossible(phrase); }

// The bytes of a file of at most OCTETS_MAX bytes, never more than one byte past it read; the
// weight sentence beyond, the system's error when it cannot be read.
QByteArray lire_borne(const QString& chemin) {
    // The one byte above the limit is what tells a file of exactly OCTETS_MAX bytes, accepted,
    // from a longer one.
    constexpr qint64 plafond = OCTETS_MAX + 1;
    const QByteArray nom = QFile::encodeName(chemin);
    const int fd = ::open(nom.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), chemin.toStdString());
    // Closes the descriptor on every way out from here on, the exceptions included; it is built
    // only once the opening has succeeded.
    struct Fermeture {
        int fd;
        ~Fermeture() { ::close(fd); }
    } fermeture{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::system_error(errno, std::generic_category(), chemin.toStdString());
    // A regular file declares its size: one too heavy is refused before a byte of it is read.
    if (S_ISREG(st.st_mode) && st.st_size > OCTETS_MAX) refuser(u("Fichier trop lourd (8 Mo au plus)."));
    QByteArray octets;
    qint64 lus = 0;
    while (lus < plafond) {
        // Reads go by steps of 1 MiB at most, the last one shortened, so the buffer grows with
        // what is really read and never beyond `plafond`.
        const qint64 pas = std::min<qint64>(plafond - lus, 1 << 20);
        octets.resize(static_cast<qsizetype>(lus + pas));
        const ssize_t r = ::read(fd, octets.data() + lus, static_cast<size_t>(pas));
        if (r < 0) {
            // An interrupted read has added nothing to `lus`: the next turn asks for the same
            // bytes again.
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), chemin.toStdString());
        }
        if (r == 0) break;
        lus += r;
    }
    // A file that grew, or one that declares no size: what was read tells.
    if (lus > OCTETS_MAX) refuser(u("Fichier trop lourd (8 Mo au plus)."));
    // The buffer was enlarged before each read; the part the last read left unfilled is cut off.
    octets.resize(static_cast<qsizetype>(lus));
    return octets;
}

// Whether the JSON text nests arrays and objects deeper than `maximum` (strings skipped).
bool trop_profond(const std::string& texte, int maximum) {
    // A counter rather than recursion, so that the check costs no stack itself. Opening and
    // closing signs are not matched by kind: malformed text is left for `json::lire` to refuse.
    // With a maximum of 2, "[[[" is refused at its third bracket.
    int profondeur = 0;
    bool chaine = false;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (chaine) {
            // The character after a backslash is skipped, otherwise an escaped quote would end the
            // string and the brackets behind it would be counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                chaine = false;
        } else if (c == '"') {
            chaine = true;
        } else if (c == '[' || c == '{') {
            if (++profondeur > maximum) return true;
        } else if (c == ']' || c == '}') {
            --profondeur;
        }
    }
    return false;
}

// Decodes each sequence to its code point instead of only looking at the shape of the bytes,
// because `_decoder` takes a failure here as the sign of an older encoding.
bool utf8_strict(const QByteArray& o, qsizetype debut) {
    const auto n = o.size();
    qsizetype i = debut;
    while (i < n) {
        const auto c = static_cast<unsigned char>(o[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int suite = 0;
        char32_t cp = 0;
        // The lead byte gives the number of bytes that follow. C0 and C1 could only begin overlong
        // forms, and F5 and above only values past U+10FFFF, so they are refused at once.
        if (c >= 0xC2 && c <= 0xDF)
            suite = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            suite = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            suite = 3, cp = c & 0x07;
        else
            return false;
        if (i + suite >= n) return false;
        for (int k = 1; k <= suite; ++k) {
            const auto d = static_cast<unsigned char>(o[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82, then to 0x20AC,
            // the euro sign.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses what the lead byte alone does not rule out: overlong forms (E0 80 80 would give
        // 0), surrogates, and values past U+10FFFF.
        if ((suite == 2 && cp < 0x800) || (suite == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += suite + 1;
    }
    return true;
}

}  // namespace

const QStringList EXTENSIONS_IMAGE{u(".png"), u(".jpg"), u(".jpeg"), u(".webp")};
const QStringList EXTENSIONS_TEXTE{u(".docx"), u(".odt"), u(".html"), u(".htm"), u(".txt"), u(".md")};
// Must stay below the two lists it is built from: within one source file, these objects are
// initialised in the order of their definitions.
const QStringList EXTENSIONS = QStringList{u(".json")} + EXTENSIONS_IMAGE + QStringList{u(".pdf")} + EXTENSIONS_TEXTE;
const QString W = u("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString TEXT = u("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A 0 in the table marks an octet that Windows-1252 leaves unassigned. Octet 0 also returns 0, so
// a caller has to tell the two apart.
char16_t windows_1252(unsigned char octet) {
    static const char16_t TABLE[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (octet >= 0x80 && octet <= 0x9F) return TABLE[octet - 0x80];
    return octet;
}

QString filtre() {
    QStringList motifs;
    for (const QString& e : EXTENSIONS) motifs << u("*") + e;
    return u("Modèles, images et documents (") + motifs.join(QLatin1Char(' ')) + u(");;Tous (*)");
}

QString _extension(const QString& nom) {
    const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
    // Covers both a name without a dot (-1) and one whose only dot comes first: ".json" has no
    // extension, "plan.v2.PDF" has ".pdf".
    if (point <= 0) return {};
    return nom.mid(point).toLower();
}

Import lire(const QString& chemin) {
    const QString nom = QFileInfo(chemin).fileName();
    const QString extension = _extension(nom);
    // Checked on the name alone, before the file is opened: a refused extension costs no read.
    if (!EXTENSIONS.contains(extension))
        refuser(u("« ") + (extension.isEmpty() ? nom : extension) +
                u(" » ne se reprend pas : modèle Mirevo (.json), image, PDF, Word, LibreOffice, page web ou texte."));
    return lire_octets(nom, lire_borne(chemin));
}

Import lire_octets(const QString& nom, const QByteArray& octets) {
    const QString extension = _extension(nom);
    Import r;
    if (extension == u(".json")) return _modele(octets);
    if (EXTENSIONS_IMAGE.contains(extension) || extension == u(".pdf")) {
        r.nature = u("fond");
        r.image = octets;
        return r;
    }
    r.nature = u("texte");
    // Word keeps its text in "t" elements inside the paragraph, hence the name given; for
    // OpenDocument none is given, and all the paragraph's text is taken.
    if (extension == u(".docx"))
        r.texte = _borner(_paragraphes(octets, u("word/document.xml"), W, u("p"), u("t")));
    else if (extension == u(".odt"))
        r.texte = _borner(_paragraphes(octets, u("content.xml"), TEXT, u("p"), std::nullopt));
    else if (extension == u(".html") || extension == u(".htm"))
        r.texte = _borner(_texte_html(_decoder(octets)));
    else if (extension == u(".txt") || extension == u(".md"))
        r.texte = _borner(_decoder(octets));
    else
        refuser(u("« ") + (extension.isEmpty() ? nom : extension) +
                u(" » ne se reprend pas : modèle Mirevo (.json), image, PDF, Word, LibreOffice, page web ou texte."));
    return r;
}

Import _modele(const QByteArray& octets) {
    const std::string texte = json::utf8(_decoder(octets));
    if (trop_profond(texte, PROFONDEUR_JSON_MAX)) refuser(u("Ce JSON est trop imbriqué pour être lu."));
    const std::optional<Json> lu = json::lire(texte);
    if (!lu) refuser(u("Ce JSON est mal formé."));
    if (!lu->is_object() || !lu->contains("mise_en_page"))
        refuser(u("Ce JSON n'est pas un modèle Mirevo (« Exporter… » d'un poste)."));
    // Only what is read is kept; a template that is not an object is read as an empty one.
    Json fichier = Json::object();
    if (lu->contains("type_document")) fichier["type_document"] = (*lu)["type_document"];
    const Json& modele = (*lu)["mise_en_page"];
    fichier["mise_en_page"] = modele.is_object() ? modele : Json::object();
    mise_en_page::ModeleImporte relu;
    try {
        relu = mise_en_page::relire(fichier);
    } catch (const ValeurRefusee& e) {
        refuser(u("Ce modèle ne passe pas : ") + e.message());
    }
    // Done before `valider`, so that what is validated is what is handed back, with "blocs"
    // present.
    if (!relu.mise_en_page.contains("blocs") || valeurs::vide(relu.mise_en_page["blocs"]))
        relu.mise_en_page["blocs"] = Json::array();
    const QStringList fautes = mise_en_page::valider(relu.mise_en_page, relu.type_document);
    if (!fautes.isEmpty()) refuser(u("Ce modèle ne passe pas : ") + fautes.mid(0, 3).join(QLatin1Char(' ')));
    Import r;
    r.nature = u("modele");
    r.modele = std::move(relu.mise_en_page);
    r.type_document = relu.type_document;
    return r;
}

QByteArray exporter(const Json& modele, const QString& type_document) {
    return json::octets(mise_en_page::exporter(type_document, modele));
}

QString _decoder(const QByteArray& octets) {
    const qsizetype debut = octets.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The strict test comes first because Windows-1252 accepts nearly any bytes and would garble
    // UTF-8. The other way round, "été" in Windows-1252 (E9 74 E9) fails it, since 74 cannot
    // follow E9.
    if (utf8_strict(octets, debut)) return QString::fromUtf8(octets.constData() + debut, octets.size() - debut);
    QString t;
    t.reserve(octets.size());
    bool windows = true;
    for (const char c : octets) {
        const char16_t x = windows_1252(static_cast<unsigned char>(c));
        // A single unassigned octet, such as 0x81, drops what was converted so far and has the
        // whole file read as Latin-1, which gives every octet a character.
        if (x == 0 && c != '\0') {
            windows = false;
            break;
        }
        t.append(QChar(x));
    }
    if (windows) return t;
    return QString::fromLatin1(octets);
}

QString _borner(const QString& texte) {
    QString t = texte;
    // Comes before the folding: a carriage return left between two line feeds would reset `suite`,
    // and the blank lines of a Windows file would never be folded.
    t.replace(u("\r\n"), u("\n"));
    QString plie;
    plie.reserve(t.size());
    qsizetype suite = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char('\n')) {
            // Four line feeds in a row count 1, 2, 3, 4 and only the first two are kept, which
            // leaves one blank line.
            if (++suite > 2) continue;
        } else {
            suite = 0;
        }
        plie.append(c);
    }
    // Trimmed before the test for emptiness, so that a file of blanks alone is refused; the cut
    // comes last, so blanks removed here do not use up SIGNES_MAX.
    plie = valeurs::sans_blancs(plie);
    if (plie.isEmpty()) refuser(u("Le fichier ne contient pas de texte."));
    return valeurs::debut(plie, SIGNES_MAX);
}

}  // namespace import_modele
