// CTest label: import_modele
// The text of Word and OpenDocument files, made in the test with libzip: paragraphs in document
// order whatever the prefix, runs joined, the archive bounded before anything is inflated, the XML
// refused when it declares anything or is damaged.
#include "commun.h"

#include "soutien/fabrique_archives.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace essai_import;
using namespace essai_archives;
namespace im = import_modele;

namespace {

// refus returns the message as UTF-8 and the tests compare it whole, so one changed space or
// apostrophe in the wording fails them. Each sentence also tells which stage refused: the archive
// here, then the unfolded size, the declarations, and last the XML itself.
const std::string PAS_OUVERT = "Ce document ne s'ouvre pas : il est peut-être endommagé.";
const std::string VOLUMINEUX = "Ce document est anormalement volumineux une fois ouvert.";
const std::string DECLARATIONS = "Ce document contient des déclarations que Mirevo ne lit pas.";
const std::string ENDOMMAGE = "Ce document est endommagé.";

// Inserts corps as it stands, without escaping or checking, so a case can hand over broken markup
// such as unclosed paragraphs or an undeclared entity. The tags in corps must use the same prefix
// as prefixe, the only one the root declares.
QByteArray docx(const QByteArray& corps, const char* prefixe = "w") {
    const QByteArray p(prefixe);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><" + p + ":document xmlns:" + p +
           "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><" + p + ":body>" + corps + "</" + p +
           ":body></" + p + ":document>";
}

// Same raw insertion as docx; only the office and text prefixes are declared, so an element of
// another prefix in texte would need its own declaration.
QByteArray odt(const QByteArray& texte) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>" +
           texte + "</office:text></office:body></office:document-content>";
}

// Calls the gathering step directly, so empty paragraphs at the end still show as line breaks in
// the result, while lire_octets strips the spaces around its text.
QString mot(const QByteArray& archive_docx) {
    return im::_paragraphes(archive_docx, u("word/document.xml"), im::W, u("p"), u("t"));
}
// With nullopt no text element is named: what is written anywhere inside a paragraph counts, spans
// and notes included, whereas mot takes only the t elements.
QString texte_odt(const QByteArray& archive_odt) {
    return im::_paragraphes(archive_odt, u("content.xml"), im::TEXT, u("p"), std::nullopt);
}

// The document is entry 1 of the archive, counting from 0. The case that falsifies its declared
// size relies on this order.
QByteArray fichier_docx(const QByteArray& document) {
    return archive({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document}});
}

}  // namespace

TEST(Documents, les_paragraphes_de_word) {
    struct Cas {
        QByteArray corps;
        const char* prefixe;
        QString lignes;
        const char* quoi;
    };
    // Lines are joined by one line break, in the order the paragraphs open. Three paragraphs of
    // which two are empty therefore give "abc" and two breaks, and a paragraph inside a text box
    // is read twice: once within the outer line, then alone on the next.
    const Cas cas[] = {
        {"<w:p><w:r><w:t>Certificat pour {eleve.</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>nom}</w:t></w:r></w:p>", "w",
         u("Certificat pour {eleve.nom}"), "un champ coupé entre deux runs"},
        {"<x:p><x:r><x:t>Préfixe</x:t></x:r></x:p>", "x", u("Préfixe"), "le préfixe ne compte pas"},
        {"<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p><w:p/><w:p/>", "w", u("abc\n\n"),
         "tabulations et sauts de ligne n'ajoutent rien, paragraphes vides"},
        {"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B1</w:t></w:r></w:p>"
         "</w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
         "w", u("A1\nB1\nA2"), "chaque cellule sa ligne"},
        {"<w:p><w:r><w:t>avant </w:t></w:r><w:r><w:txbxContent><w:p><w:r><w:t>boîte</w:t></w:r></w:p>"
         "</w:txbxContent></w:r><w:r><w:t> après</w:t></w:r></w:p>",
         "w", u("avant boîte après\nboîte"), "une zone de texte dans sa ligne et à part"},
        {"<w:p><w:del><w:r><w:delText>supprimé</w:delText></w:r></w:del><w:r><w:instrText>PAGE</w:instrText>"
         "<w:t>gardé</w:t></w:r></w:p>",
         "w", u("gardé"), "ni texte supprimé ni instruction de champ"},
        {"<w:p><w:r><w:t>x<w:b/>après l'enfant</w:t></w:r></w:p>", "w", u("x"), "le texte avant le premier enfant"},
    };
    for (const Cas& c : cas) EXPECT_EQ(mot(fichier_docx(docx(c.corps, c.prefixe))), c.lignes) << c.quoi;

    // The Strict form is another namespace: no paragraph, nothing left.
    const QByteArray strict = "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body><w:p>"
                              "<w:r><w:t>strict</w:t></w:r></w:p></w:body></w:document>";
    EXPECT_EQ(refus([&] { im::lire_octets(u("s.docx"), fichier_docx(strict)); }),
              "Le fichier ne contient pas de texte.");
    // Goes in by the file name: an extension in capitals still selects the Word reading, and the
    // spaces around the paragraph's text are gone from the result.
    EXPECT_EQ(im::lire_octets(u("Lettre.DOCX"), fichier_docx(docx("<w:p><w:r><w:t> Bonjour </w:t></w:r></w:p>"))).texte,
              u("Bonjour"));
}

TEST(Documents, les_paragraphes_d_opendocument) {
    // The heading is a text:h, not a text:p, so "Titre" must not appear in the result. The space,
    // tab and line-break elements hold no text, which is why "Un" and "deux" end up touching,
    // while " fin", written after the span closes, must be kept.
    const QByteArray texte =
        "<text:h text:outline-level=\"1\">Titre</text:h>"
        "<text:p>Un<text:s/>deux<text:tab/>trois<text:line-break/>quatre <text:span>en gras</text:span> fin</text:p>"
        "<text:p>Note<text:note><text:note-body><text:p>bas de page</text:p></text:note-body></text:note></text:p>"
        "<text:list><text:list-item><text:p>puce</text:p></text:list-item></text:list>";
    // The note's paragraph lies inside another one, so its text comes out both at the end of the
    // outer line and as a line of its own.
    EXPECT_EQ(texte_odt(archive(
                  {{"mimetype", "application/vnd.oasis.opendocument.text", true}, {"content.xml", odt(texte)}})),
              u("Undeuxtroisquatre en gras fin\nNotebas de page\nbas de page\npuce"));
}

TEST(Documents, l_archive_bornee_avant_d_etre_ouverte) {
    // Two entries whose declared sizes add up to exactly the bound: read. One more byte: refused
    // before anything is inflated (the declared size of the other entry is a lie nobody reads).
    const QByteArray document = docx("<w:p><w:r><w:t>lu</w:t></w:r></w:p>");
    QByteArray juste = archive({{"word/document.xml", document}, {"word/media/grand.bin", "x"}});
    // Index 1 is the media entry, which really holds one byte. With the true size of the document
    // added, the declared total is exactly OCTETS_DEPLIES_MAX, so the bound itself is still
    // accepted.
    declarer_taille(juste, 1, static_cast<std::uint32_t>(im::OCTETS_DEPLIES_MAX - document.size()));
    EXPECT_EQ(mot(juste), u("lu"));
    QByteArray trop = juste;
    declarer_taille(trop, 1, static_cast<std::uint32_t>(im::OCTETS_DEPLIES_MAX - document.size() + 1));
    EXPECT_EQ(refus([&] { mot(trop); }), VOLUMINEUX);
    // Paragraphs nested in paragraphs repeat their text in every line: 200 levels over 200,000
    // characters would unfold into 40 million, refused before they are gathered.
    const QByteArray gigogne = docx(QByteArray("<w:p>").repeated(200) + "<w:r><w:t>" + QByteArray(200000, 'a') +
                                    "</w:t></w:r>" + QByteArray("</w:p>").repeated(200));
    EXPECT_EQ(refus([&] { mot(fichier_docx(gigogne)); }), VOLUMINEUX);
    const QByteArray moitie = docx(QByteArray("<w:p>").repeated(100) + "<w:r><w:t>" + QByteArray(200000, 'a') +
                                   "</w:t></w:r>" + QByteArray("</w:p>").repeated(100));
    // Each of the 100 nested paragraphs yields the 200,000 characters, and 99 breaks join them:
    // 20,000,099 in all. The limit on gathered text thus lies above this and below the 40 million
    // of the previous case.
    EXPECT_EQ(mot(fichier_docx(moitie)).size(), 100 * 200000 + 99);
    // The entry to read lying about its own size is damage.
    QByteArray menteur = fichier_docx(document);
    // Ten bytes too many keep the total far under the bound, so the refusal comes from reading the
    // entry and not from the check of the sizes.
    declarer_taille(menteur, 1, static_cast<std::uint32_t>(document.size() + 10));
    EXPECT_EQ(refus([&] { mot(menteur); }), PAS_OUVERT);
}

TEST(Documents, les_refus) {
    // Without WriteBom the encoder emits no byte order mark; the assertion after the loop checks
    // that the mark is really there.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray entier = docx("<w:p><w:r><w:t>coupé</w:t></w:r></w:p>");
    // The document without its XML declaration, for a declaration of another encoding or a DOCTYPE.
    const QByteArray racine = entier.mid(entier.indexOf("?>") + 2);
    // In UTF-16 each of these ASCII letters is followed by a zero byte, so a search of the raw
    // bytes for "<!DOCTYPE" would miss this declaration.
    const QByteArray doctype_utf16 =
        utf16(u("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE w:document>") + QString::fromUtf8(racine));
    struct Cas {
        QByteArray fichier;
        std::string phrase;
        const char* quoi;
    };
    // The phrase expected shows which check must win: a DOCTYPE is reported as a declaration even
    // when it is empty. In the last case the 300 opening tags have no closing ones, so the XML is
    // not well formed whatever depth a reader allows.
    const Cas cas[] = {
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 un vieux document Word", PAS_OUVERT, "pas une archive"},
        {archive({{"word/autre.xml", entier}}), PAS_OUVERT, "sans word/document.xml"},
        {fichier_docx("<!DOCTYPE w:document>" + racine), DECLARATIONS, "un DOCTYPE vide"},
        {fichier_docx(doctype_utf16), DECLARATIONS, "un DOCTYPE en UTF-16"},
        {fichier_docx("<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + racine), DECLARATIONS,
         "une entité externe"},
        {fichier_docx(entier.left(entier.size() / 2)), ENDOMMAGE, "coupé au milieu"},
        {fichier_docx(docx("<w:p><w:r><w:t>&inconnue;</w:t></w:r></w:p>")), ENDOMMAGE, "une entité non déclarée"},
        {fichier_docx(docx(QByteArray("<w:p>").repeated(300))), ENDOMMAGE, "imbriqué sans fin"},
    };
    for (const Cas& c : cas) EXPECT_EQ(refus([&] { mot(c.fichier); }), c.phrase) << c.quoi;
    ASSERT_TRUE(doctype_utf16.startsWith("\xFF\xFE"));
    // The archive cut short: its directory is gone.
    const QByteArray complet = fichier_docx(entier);
    // A zip file ends with a record of at least 22 bytes that locates its directory. Cutting 30
    // bytes removes it whole, as well as the end of the directory when the archive has no comment.
    EXPECT_EQ(refus([&] { mot(complet.left(complet.size() - 30)); }), PAS_OUVERT);
}
