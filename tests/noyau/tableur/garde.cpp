// CTest label: archives_xml
// The guard of outside archives and XML parts: declarations found whatever the encoding, sizes
// taken before anything is inflated, reads bounded by the declared size, entry names and counts
// checked, nesting bounded.
#include "soutien/fabrique_archives.h"

#include "regles/tableur/tableur_archives.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <string>

using namespace essai_archives;
using tableur::Archive;
using tableur::Sorte;

namespace {

QByteArray x(const char* texte) { return QByteArray(texte); }

QByteArray en_utf16_avec_marque(const QString& texte) {
    QStringEncoder vers(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return vers(texte);
}

// The sentence of the FichierIllisible a call raises, "" when it raises none, "absent" for the
// missing-member error.
template <class F> std::string issue(F&& f) {
    try {
        f();
        return {};
    } catch (const tableur::MembreAbsent&) {
        return "absent";
    } catch (const FichierIllisible& e) {
        return e.message().toStdString();
    }
}

const std::string LOURD = "Ce classeur est anormalement lourd une fois ouvert : il n'est pas lu.";
const std::string CHEMINS = "Ce classeur contient des chemins de fichiers anormaux : il n'est pas lu.";
const std::string DECLARATIONS = "Ce classeur contient des déclarations que Mirevo ne lit pas.";
const std::string ENDOMMAGE = "Ce classeur est endommagé : il n'est pas lu.";

}  // namespace

TEST(SansDeclarations, les_declarations_vues_quel_que_soit_l_encodage) {
    const char* doctype = "<?xml version=\"1.0\"?><!DOCTYPE feuille><feuille/>";
    struct Cas {
        QByteArray contenu;
        bool attendu;
        const char* quoi;
    };
    const Cas cas[] = {
        {x(doctype), false, "un DOCTYPE sans sous-ensemble interne"},
        {en_utf16_avec_marque(QString::fromLatin1("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE f><f/>")),
         false, "le même en UTF-16 avec sa marque"},
        {x("<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r>&b;</r>"), false, "des entités déclarées"},
        {x("<!DOCTYPE r SYSTEM \"http://ailleurs.example/r.dtd\"><r/>"), false, "une définition externe"},
        {x("<r a=\"&amp;\">&amp;&#10;&lt;</r>"), true, "les entités prédéfinies et les références de caractère"},
        {x("<r>&inconnue;</r>"), true, "une entité jamais déclarée"},
        {x("<r><c>coupé"), true, "une partie coupée"},
        {x("<r></s><!DOCTYPE r><r/>"), true, "une faute avant le DOCTYPE"},
        {QByteArray(), true, "un membre vide"},
    };
    for (const Cas& c : cas) EXPECT_EQ(tableur::sans_declarations(c.contenu), c.attendu) << c.quoi;
}

TEST(FluxXml, encodages_et_profondeur) {
    // Windows-1252 is not read: the part is damaged, not decoded as something else.
    const QByteArray cp1252 = x("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>caf\xe9</r>");
    EXPECT_EQ(issue([&] {
                  tableur::FluxXml flux(cp1252);
                  while (flux.suivant() != QXmlStreamReader::EndDocument) {
                  }
              }),
              ENDOMMAGE);
    const QByteArray latin1 = x("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xe9</r>");
    tableur::FluxXml lu(latin1);
    QString texte;
    while (lu.suivant() != QXmlStreamReader::EndDocument)
        if (lu.lecteur().isCharacters()) texte += lu.lecteur().text();
    EXPECT_EQ(texte, QString::fromUtf8("café"));

    const auto imbrique = [](int n) {
        QByteArray o;
        for (int i = 0; i < n; ++i) o += "<e>";
        for (int i = 0; i < n; ++i) o += "</e>";
        return o;
    };
    const auto lire = [](const QByteArray& o, Sorte sorte = Sorte::classeur) {
        return issue([&] {
            tableur::FluxXml flux(o, sorte);
            int plus_profond = 0;
            while (flux.suivant() != QXmlStreamReader::EndDocument)
                plus_profond = std::max(plus_profond, flux.profondeur());
            if (plus_profond == 0) throw std::logic_error("rien lu");
        });
    };
    EXPECT_EQ(lire(imbrique(256)), "");
    EXPECT_EQ(lire(imbrique(257)), ENDOMMAGE);
    EXPECT_EQ(lire(imbrique(100000)), ENDOMMAGE);
    EXPECT_EQ(lire(imbrique(257), Sorte::document), "Ce document est endommagé : il n'est pas lu.");
    // A malformed part is damage too.
    EXPECT_EQ(lire(x("<r><c></r>")), ENDOMMAGE);
}

TEST(Partie, tailles_declarees_et_lectures_bornees) {
    const QByteArray feuille = x("<?xml version=\"1.0\"?><feuille><c>1</c></feuille>");
    QByteArray octets = archive(
        {{"xl/workbook.xml", feuille}, {"xl/sheet1.xml", x("<!DOCTYPE f><f/>")}, {"xl/vide.xml", QByteArray()}});
    {
        Archive a(octets);
        EXPECT_EQ(a.noms(), (QStringList{"xl/workbook.xml", "xl/sheet1.xml", "xl/vide.xml"}));
        EXPECT_EQ(tableur::_partie(a, QStringLiteral("xl/workbook.xml")), feuille);
        EXPECT_EQ(a.taille_declaree(QStringLiteral("xl/workbook.xml")), feuille.size());
        EXPECT_EQ(issue([&] { tableur::_partie(a, QStringLiteral("xl/sheet1.xml")); }), DECLARATIONS);
        EXPECT_TRUE(tableur::_partie(a, QStringLiteral("xl/vide.xml")).isEmpty());
        // A member it does not hold: the archive's own error, which is no FichierIllisible.
        EXPECT_EQ(issue([&] { tableur::_partie(a, QStringLiteral("xl/styles.xml")); }), "absent");
        EXPECT_EQ(issue([&] { a.taille_declaree(QStringLiteral("XL/workbook.xml")); }), "absent");
    }
    // Declared one byte over the cap: refused on the directory's word, nothing inflated (the few
    // bytes there would otherwise read as damage).
    QByteArray lourd = octets;
    declarer_taille(lourd, 0, static_cast<std::uint32_t>(tableur::OCTETS_MAX_PAR_PARTIE + 1));
    EXPECT_EQ(issue([&] { Archive(lourd).lire(QStringLiteral("xl/workbook.xml")); }), LOURD);
    // Declared smaller than what the data inflates to: never read past the declared size.
    QByteArray court = octets;
    declarer_taille(court, 0, 10);
    EXPECT_EQ(issue([&] { Archive(court).lire(QStringLiteral("xl/workbook.xml")); }), ENDOMMAGE);
    // A bit flipped in the compressed data: the checksum fails.
    QByteArray abime = archive({{"xl/workbook.xml", QByteArray(4000, 'a') + feuille}});
    abime[abime.indexOf("xl/workbook.xml") + 40] =
        static_cast<char>(abime[abime.indexOf("xl/workbook.xml") + 40] ^ 0x10);
    EXPECT_EQ(issue([&] { Archive(abime).lire(QStringLiteral("xl/workbook.xml")); }), ENDOMMAGE);
    // Bytes that are no archive.
    EXPECT_EQ(issue([&] { Archive(x("PK\x03\x04 pas une archive")); }), ENDOMMAGE);
    EXPECT_EQ(issue([&] { Archive(x("PK\x03\x04"), Sorte::document); }),
              "Ce document est endommagé : il n'est pas lu.");
}

TEST(Partie, la_plus_grosse_partie_permise_se_lit) {
    // 200 MiB stored as they are (a ratio of one): the cap itself is read.
    QByteArray grand(static_cast<qsizetype>(tableur::OCTETS_MAX_PAR_PARTIE), ' ');
    grand.replace(0, 6, "<r/>  ");
    const QByteArray octets = archive({{"content.xml", grand, true}});
    grand = QByteArray();
    Archive a(octets, Sorte::document);
    const QByteArray lu = tableur::_partie(a, QStringLiteral("content.xml"));
    EXPECT_EQ(lu.size(), tableur::OCTETS_MAX_PAR_PARTIE);
    EXPECT_TRUE(lu.startsWith("<r/>"));
}

TEST(Archive, entrees_rapports_et_chemins) {
    // 10,000 entries are read, 10,001 are damage.
    const auto entrees = [](int n) {
        std::vector<Membre> m;
        m.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) m.push_back({"m/" + std::to_string(i), QByteArray(), true});
        return archive(m);
    };
    EXPECT_EQ(Archive(entrees(tableur::ENTREES_MAX)).noms().size(), tableur::ENTREES_MAX);
    EXPECT_EQ(issue([&] { Archive a(entrees(tableur::ENTREES_MAX + 1)); }), ENDOMMAGE);

    // Over 1 MiB and over 500 times its compressed size: too heavy, whatever it holds; under
    // 1 MiB any ratio is read.
    const QByteArray deux_mio(2 * 1024 * 1024, '\0'), demi_mio(512 * 1024, '\0');
    const QByteArray octets = archive({{"gros.xml", deux_mio}, {"petit.xml", demi_mio}});
    Archive a(octets);
    EXPECT_EQ(issue([&] { a.lire(QStringLiteral("gros.xml")); }), LOURD);
    EXPECT_EQ(a.lire(QStringLiteral("petit.xml")), demi_mio);

    // Names that would point elsewhere or hide a character, and a name given twice.
    for (const std::string& nom : {std::string("../x"), std::string("/x"), std::string("a\\b"), std::string("a\x01z"),
                                   std::string("xl/../../etc")}) {
        // Written under a plain name of the same length, then renamed in place: libzip itself
        // refuses to write some of these.
        const std::string sage(nom.size(), 'q');
        QByteArray o = archive({{"ok.xml", x("<r/>")}, {sage, x("<r/>")}});
        renommer(o, sage, nom);
        EXPECT_EQ(issue([&] { Archive z(o); }), CHEMINS) << nom;
        EXPECT_EQ(issue([&] { Archive z(o, Sorte::document); }),
                  "Ce document contient des chemins de fichiers anormaux : il n'est pas lu.")
            << nom;
    }
    QByteArray deux_fois = archive({{"a.xml", x("<r/>")}, {"b.xml", x("<s/>")}});
    renommer(deux_fois, "b.xml", "a.xml");
    EXPECT_EQ(issue([&] { Archive z(deux_fois); }), CHEMINS);
}
