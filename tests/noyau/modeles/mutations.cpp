// CTest label: import_modele
// Random damage, from a fixed seed and for a bounded time, on a Word document, an OpenDocument
// text and a web page: flipped bits, cut files, repeated spans, sizes edited in the central
// directory, markup characters thrown in. Whatever the damage, the import ends in a bounded text
// or an ImportImpossible sentence: never a crash, a hang or memory beyond the caps (the
// sanitizers watch the rest).
#include "commun.h"

#include "soutien/fabrique_archives.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

using namespace essai_import;
using namespace essai_archives;
namespace im = import_modele;

namespace {

struct Bilan {
    int textes = 0;
    int refus = 0;
};

void importer(const char* nom, const QByteArray& octets, Bilan& bilan) {
    try {
        const im::Import lu = im::lire_octets(u(nom), octets);
        EXPECT_EQ(lu.nature, u("texte"));
        EXPECT_FALSE(lu.texte.isEmpty());
        EXPECT_LE(lu.texte.size(), 2 * im::SIGNES_MAX);
        ++bilan.textes;
    } catch (const ImportImpossible& e) {
        EXPECT_TRUE(e.message().endsWith(QLatin1Char('.'))) << e.message().toStdString();
        ++bilan.refus;
    }
}

class Alea {
public:
    explicit Alea(unsigned graine) : g_(graine) {}
    qsizetype entre(qsizetype a, qsizetype b) {
        return std::uniform_int_distribution<qsizetype>(a, std::max(a, b))(g_);
    }

    // One damage among the usual ones; `archive` adds the edits of the central directory.
    QByteArray abimer(QByteArray o, bool archive_zip) {
        if (o.isEmpty()) return o;
        switch (entre(0, archive_zip ? 5 : 4)) {
        case 0:
            for (qsizetype k = 0, n = entre(1, 8); k < n; ++k) {
                const qsizetype p = entre(0, o.size() - 1);
                o[p] = static_cast<char>(o[p] ^ (1 << entre(0, 7)));
            }
            break;
        case 1: o.truncate(entre(0, o.size() - 1)); break;
        case 2: {
            const QByteArray morceau = o.mid(entre(0, o.size() - 1), entre(1, 200));
            o.insert(entre(0, o.size()), morceau.repeated(static_cast<int>(entre(1, 60))));
            break;
        }
        case 3: {
            static const char* const MARQUES[] = {
                "<",  ">",         "&",   "&#",           "&amp",     "</",   "<!--", "-->",     "\"",     "'",
                "/>", "<![CDATA[", "]]>", "<!DOCTYPE x>", "<script>", "\xC3", "<p>",  "</head>", "<head>", "\x00"};
            for (qsizetype k = 0, n = entre(1, 10); k < n; ++k) {
                const char* m = MARQUES[entre(0, std::size(MARQUES) - 1)];
                o.insert(entre(0, o.size()), QByteArray(m, m[0] ? qsizetype(std::strlen(m)) : 1));
            }
            break;
        }
        case 4: o.remove(entre(0, o.size() - 1), entre(1, 64)); break;
        default: {
            const std::vector<qsizetype> centrales = entetes_centrales(o);
            if (centrales.empty()) break;
            const qsizetype h = centrales[static_cast<std::size_t>(entre(0, qsizetype(centrales.size()) - 1))];
            const qsizetype champ = std::array<qsizetype, 4>{16, 20, 24, 42}[static_cast<std::size_t>(entre(0, 3))];
            if (h + champ + 4 <= o.size())
                ecrit32(o, h + champ, static_cast<std::uint32_t>(entre(0, 1) ? entre(0, 0xFFFFFFFF) : entre(0, 4096)));
            break;
        }
        }
        return o;
    }

private:
    std::mt19937 g_;
};

}  // namespace

TEST(Mutations, toute_issue_est_un_texte_ou_une_phrase) {
    const QByteArray corps_word = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                                  "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                                  "<w:p><w:r><w:t>Certificat de {eleve.</w:t></w:r><w:r><w:t>nom}</w:t></w:r></w:p>"
                                  "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                                  "<w:p><w:r><w:t xml:space=\"preserve\"> Fait le {date.jour} &amp; signé "
                                  "</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray corps_odt =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
        "<text:h>Titre</text:h><text:p>Un<text:s/>deux <text:span>trois</text:span></text:p>"
        "<text:p>Note<text:note><text:p>bas</text:p></text:note></text:p></office:text></office:body>"
        "</office:document-content>";
    const QByteArray word = archive({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", corps_word}});
    const QByteArray odt =
        archive({{"mimetype", "application/vnd.oasis.opendocument.text", true}, {"content.xml", corps_odt}});
    const QByteArray html = "<!DOCTYPE html><html><head><title>T</title><style>p{}</style></head><body>"
                            "<h1>Titre &eacute;</h1><p class='a' id=\"b\">Un&nbsp;texte<br/>suite &#233;</p>"
                            "<script>if (a < b) x = '</p>';</script><!-- note --><ul><li>un</li><li>deux</li></ul>"
                            "<table><tr><td>1</td></tr></table></body></html>";

    Bilan bilan;
    importer("a.docx", word, bilan);
    importer("a.odt", odt, bilan);
    importer("a.html", html, bilan);
    ASSERT_EQ(bilan.textes, 3);

    Alea alea(20261228);
    QElapsedTimer temps;
    temps.start();
    // A bounded number of tries, cut short when the sanitizers make them slow.
    for (int essai = 0; essai < 6000 && temps.elapsed() < 60000; ++essai) {
        switch (essai % 4) {
        case 0: importer("m.docx", alea.abimer(word, true), bilan); break;
        case 1: importer("m.odt", alea.abimer(odt, true), bilan); break;
        case 2: importer("m.html", alea.abimer(html, false), bilan); break;
        default: {
            // The XML of the part damaged, then packed again: the XML reader meets it.
            importer("x.docx", archive({{"word/document.xml", alea.abimer(alea.abimer(corps_word, false), false)}}),
                     bilan);
            break;
        }
        }
    }
    // Damage of every kind was met: both outcomes occur.
    EXPECT_GT(bilan.textes, 100);
    EXPECT_GT(bilan.refus, 100);
}
