// CTest label: import_modele
// The template file both ways, and the decoding and bounding of texts.
#include "commun.h"

#include "regles/modeles/mise_en_page.h"

#include <gtest/gtest.h>

using namespace essai_import;
namespace im = import_modele;

namespace {

const std::string PAS_UN_MODELE = "Ce JSON n'est pas un modèle Mirevo (« Exporter… » d'un poste).";
const std::string MAL_FORME = "Ce JSON est mal formé.";

// The image refers to a stored file by name, which is the case export has to empty: that name
// means nothing on another computer.
Json image_du_modele() {
    return Json{{"type", "image"},
                {"x", 10},
                {"y", 10},
                {"l", 30},
                {"h", 20},
                {"source", "fichier"},
                {"fichier", "cachet-ecole.png"}};
}

}  // namespace

TEST(FichierModele, l_export_octet_pour_octet) {
    // The margin, the thickness and the colour are left out on purpose: they must appear in the
    // output after the keys given here. The values 10, 20.5, 100.0 and 0 check that each number
    // keeps its written form.
    const Json modele{
        {"version", 1},
        {"page", {{"format", "a4_portrait"}}},
        {"blocs",
         Json::array(
             {Json{{"type", "ligne"}, {"x", 10}, {"y", 20.5}, {"l", 100.0}, {"h", 0}, {"nom", "Trait sous l'été"}}})}};
    const QByteArray fichier = im::exporter(modele, u("certificat_scolarite"));
    const QByteArray attendu = "{\n"
                               " \"mirevo_modele\": 1,\n"
                               " \"type_document\": \"certificat_scolarite\",\n"
                               " \"mise_en_page\": {\n"
                               "  \"version\": 1,\n"
                               "  \"page\": {\n"
                               "   \"format\": \"a4_portrait\",\n"
                               "   \"marge\": 0\n"
                               "  },\n"
                               "  \"blocs\": [\n"
                               "   {\n"
                               "    \"type\": \"ligne\",\n"
                               "    \"x\": 10,\n"
                               "    \"y\": 20.5,\n"
                               "    \"l\": 100.0,\n"
                               "    \"h\": 0,\n"
                               "    \"nom\": \"Trait sous l'\xc3\xa9t\xc3\xa9\",\n"
                               "    \"epaisseur\": 0.4,\n"
                               "    \"couleur\": \"#1F2430\"\n"
                               "   }\n"
                               "  ]\n"
                               " }\n"
                               "}";
    EXPECT_EQ(fichier, attendu);
    // An empty list stays on its line.
    EXPECT_TRUE(im::exporter(Json{{"page", {{"format", "carte"}}}, {"blocs", Json::array()}}, u("carte"))
                    .contains("  \"blocs\": [],\n"));
}

TEST(FichierModele, les_images_du_modele_ne_voyagent_pas) {
    const Json texte{{"type", "texte"}, {"x", 10}, {"y", 40}, {"l", 80}, {"h", 10}, {"contenu", "{eleve.nom}"}};
    // The image comes first so that its removal on import moves the text block from index 1 to
    // index 0, which the last assertion relies on.
    const Json modele{{"page", {{"format", "a4_portrait"}}}, {"blocs", Json::array({image_du_modele(), texte})}};
    const Json avant = modele;
    const QByteArray fichier = im::exporter(modele, u("certificat_scolarite"));
    EXPECT_EQ(modele, avant);  // the editor's template keeps its image
    const Json ecrit = *json::lire(fichier);
    // ASSERT stops the test here, before blocks that might not exist are indexed below.
    ASSERT_EQ(ecrit["mise_en_page"]["blocs"].size(), 2u);
    EXPECT_EQ(ecrit["mise_en_page"]["blocs"][0]["fichier"], "");
    // Export keeps the image block and its source and only empties the file name. It is the import
    // that drops the block, so the written file has two blocks and the template read back has one.
    EXPECT_EQ(ecrit["mise_en_page"]["blocs"][0]["source"], "fichier");

    const im::Import relu = im::_modele(fichier);
    EXPECT_EQ(relu.nature, u("modele"));
    EXPECT_EQ(relu.type_document, u("certificat_scolarite"));
    ASSERT_EQ(relu.modele["blocs"].size(), 1u);
    // The text block is compared with the written one, not with the original, because export has
    // already completed its missing style fields.
    EXPECT_EQ(relu.modele["blocs"][0], ecrit["mise_en_page"]["blocs"][1]);
}

TEST(FichierModele, les_refus) {
    const std::string PASSE_PAS = "Ce modèle ne passe pas : ";
    // The position and size are valid, leaving the unknown type as the only thing to report for
    // each block.
    const auto bloc_inconnu = [](const char* type) {
        return Json{{"type", type}, {"x", 1}, {"y", 1}, {"l", 1}, {"h", 1}};
    };
    Json cinq = Json::array();
    for (const char* t : {"a", "b", "c", "d", "e"}) cinq.push_back(bloc_inconnu(t));
    // The page format is given because a message about it would otherwise take one of the three
    // places in the sentence.
    const Json cinq_fautes{{"type_document", "carte"},
                           {"mise_en_page", {{"page", {{"format", "carte"}}}, {"blocs", cinq}}}};
    struct Cas {
        QByteArray fichier;
        std::string phrase;
    };
    // The cases follow the order of the checks: text that does not parse, then JSON that is not an
    // object with a mise_en_page, then the messages of the validation behind a common prefix. A
    // bare 12 is valid JSON, so it falls in the second group, and a numeric type is turned into
    // text before being looked up.
    const Cas cas[] = {
        {"", MAL_FORME},
        {"{\"mise_en_page\": {}", MAL_FORME},
        {"[1, 2]", PAS_UN_MODELE},
        {"12", PAS_UN_MODELE},
        {"\"modèle\"", PAS_UN_MODELE},
        {"{\"mirevo_modele\": 1, \"type_document\": \"carte\"}", PAS_UN_MODELE},
        // Without a type: the empty type, which no template suits.
        {"{\"mise_en_page\": {\"page\": {\"format\": \"carte\"}}}", PASSE_PAS + "Type de document inconnu : «  »."},
        {"{\"type_document\": 12, \"mise_en_page\": {}}", PASSE_PAS + "Type de document inconnu : « 12 »."},
        // A template that is not an object is read as an empty one, then validated.
        {"{\"type_document\": \"carte\", \"mise_en_page\": \"rien\"}",
         PASSE_PAS + "Format de page inconnu : « None »."},
        {"{\"type_document\": \"carte\", \"mise_en_page\": {\"page\": {\"format\": \"carte\"}, \"blocs\": \"x\"}}",
         PASSE_PAS + "La liste des blocs manque."},
        // Five faults: the first three only.
        {QByteArray::fromStdString(json::compact(cinq_fautes)),
         PASSE_PAS + "Bloc 1 : type inconnu « a ». Bloc 2 : type inconnu « b ». Bloc 3 : type inconnu « c »."},
        // Nesting far too deep for a template: refused before it is parsed.
        {QByteArray("{\"mise_en_page\": ") + QByteArray(100000, '['), "Ce JSON est trop imbriqué pour être lu."},
    };
    // Only the first 80 bytes are printed on failure, since the last case holds 100,000 brackets.
    for (const Cas& c : cas) EXPECT_EQ(refus([&] { im::_modele(c.fichier); }), c.phrase) << c.fichier.left(80).data();

    // Neither a version nor blocks are needed; a mark and Windows-1252 are read.
    const im::Import sans_version = im::_modele(
        "\xEF\xBB\xBF{\"type_document\": \"carte\", \"mise_en_page\": {\"page\": {\"format\": \"carte\"}}}");
    // A missing list of blocks becomes an empty one, and so does null in the next case. normaliser
    // leaves a null list as it is, so the import does this conversion itself. A list given as text
    // is still refused, as shown above.
    EXPECT_EQ(sans_version.modele["blocs"], Json::array());
    EXPECT_EQ(sans_version.modele["version"], 1);
    // A lone 0xE9 byte is not valid UTF-8, so the whole file is read again as Windows-1252, where
    // it is é.
    const im::Import windows = im::_modele("{\"type_document\": \"carte\", \"nom\": \"\xE9t\xE9\", \"mise_en_page\": "
                                           "{\"page\": {\"format\": \"carte\"}, \"blocs\": null}}");
    EXPECT_EQ(windows.modele["blocs"], Json::array());
}

TEST(Textes, le_decodage) {
    struct Cas {
        QByteArray octets;
        QString texte;
    };
    // UTF-8 is tried strictly on the whole input, and one invalid sequence sends everything to
    // Windows-1252. That is why the three bytes ED A0 80 give three characters, the last being €,
    // the Windows-1252 meaning of 0x80. A byte with no meaning there, such as 0x81, keeps its own
    // value as code point.
    const Cas cas[] = {
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", u("été")},
        {"\x80 et \xE9", u("€ et é")},                                         // Windows-1252
        {"\x81\xE9", QString(QChar(0x81)) + QChar(0xE9)},                      // 0x81: Latin-1
        {"\xC0\xAF", QString(QChar(0xC0)) + QChar(0xAF)},                      // an overlong form is not UTF-8
        {"\xED\xA0\x80", QString(QChar(0xED)) + QChar(0xA0) + QChar(0x20AC)},  // nor an encoded surrogate
        {"\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    // The input is shown in hexadecimal because most of these bytes cannot be printed.
    for (const Cas& c : cas) EXPECT_EQ(im::_decoder(c.octets), c.texte) << c.octets.toHex().data();
}

TEST(Textes, le_bornage) {
    struct Cas {
        QString entree;
        QString sortie;
    };
    // CRLF pairs become line feeds before long runs are cut to two: three CRLF in a row first give
    // three line feeds, then two. In the other order they would not be recognised as a run. The
    // ends are trimmed too, non-breaking spaces included, but a lone carriage return inside the
    // text stays.
    const Cas cas[] = {
        {u("un\r\ndeux\r\n"), u("un\ndeux")},       {u("a\n\n\n\n\nb"), u("a\n\nb")},
        {u("a\n \n\n \nb"), u("a\n \n\n \nb")},  // lines of spaces are not empty lines
        {u("\n\n  \u00a0titre\t\n\n"), u("titre")}, {u("a\rb"), u("a\rb")},
        {u("a\r\n\r\n\r\nb"), u("a\n\nb")},
    };
    for (const Cas& c : cas) EXPECT_EQ(im::_borner(c.entree), c.sortie) << c.entree.toStdString();
    // Text made only of white space is empty once trimmed, so it is refused rather than returned
    // as an empty text. The non-breaking space and the line separator U+2028 count as white space.
    for (const char* vide : {"", " \n\n \t", "\u00a0\u2028"})
        EXPECT_EQ(refus([&] { im::_borner(u(vide)); }), "Le fichier ne contient pas de texte.") << vide;

    // 4000 code points, an astral character never cut in two.
    QString long_texte;
    // The cycling alphabet makes a cut at the wrong place, or a skipped character, visible in the
    // comparison, which a single repeated letter would hide.
    for (int i = 0; i < 10000; ++i) long_texte.append(QChar(u'a' + i % 26));
    EXPECT_EQ(im::_borner(long_texte), long_texte.left(4000));
    const QString rire = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString astral;
    for (int i = 0; i < 4001; ++i) astral += rire;
    const QString borne = im::_borner(u("x") + astral);
    // The limit counts code points, while size counts UTF-16 units. The x and 3999 emoji make 4000
    // code points, and each emoji takes two units, hence 7999. The leading x puts the pairs at odd
    // offsets, so a cut at an even number of units would leave half a character.
    EXPECT_EQ(borne.size(), 1 + 2 * 3999);
    EXPECT_TRUE(borne.endsWith(rire));
}
