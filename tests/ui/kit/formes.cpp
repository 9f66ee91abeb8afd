// CTest label: export_fidele_suite
// The forms of an export read back where a person's program would read them: formula-like texts
// behind blanks and control characters kept inert in CSV, TSV and the web page; a text that looks
// like an OOXML escape kept as written in xlsx (decoded as a spreadsheet decodes it); control
// characters of every kind read back by a YAML reader; and every file created with the mode the
// user's umask gives, as any file a person saves.
#include "ui/kit/export.h"

#include "lecteur.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace export_;

namespace {

// What a spreadsheet evaluates when it opens a cell: the text with its leading blanks and control
// characters stripped, as LibreOffice strips them; a formula when that begins with one of its signs.
bool formule_vivante(const QString& cellule) {
    qsizetype i = 0;
    while (i < cellule.size() && (cellule[i].isSpace() || cellule[i].category() == QChar::Other_Control)) ++i;
    return i < cellule.size() && QStringView(u"=+-@").contains(cellule[i]);
}

const QStringList FORMULES = {
    QStringLiteral(" =1+1"),
    QStringLiteral("\t=1+1"),
    QStringLiteral("\n=1+1"),
    QStringLiteral("\r\n=HYPERLINK(\"http://exemple.invalid\";\"ici\")"),
    QString(QChar(0x00A0)) + QStringLiteral("@SUM(1)"),
    QString(QChar(0x0001)) + QStringLiteral("-2+3"),
    QString(QChar(0x3000)) + QStringLiteral("+A1"),
};

TEST(FideleFormes, FormulesDerriereDesBlancsRestentInertes) {
    soutien::DossierTemporaire d;
    TableauAffiche t;
    t.entetes = {QStringLiteral("Texte"), QStringLiteral(" =Titre")};
    for (const QString& f : FORMULES) t.lignes << QStringList{f, QStringLiteral("x")};
    // A number behind blanks stays a number: nothing to guard.
    t.lignes << QStringList{QStringLiteral(" -12,5"), QStringLiteral("x")};
    t.titre = QStringLiteral("Formules");
    for (const char* format : {"csv", "tsv", "html"}) {
        const QString chemin = d.fichier(QStringLiteral("f.") + QLatin1String(format));
        ASSERT_EQ(exporter_vers(chemin, QLatin1String(format), t).ton, QStringLiteral("info")) << format;
        const QString texte = QString::fromUtf8(d.lire(QStringLiteral("f.") + QLatin1String(format)));
        QStringList lus;
        if (format == std::string_view("csv")) lus = lecteur::champs(texte.mid(1), u';');
        if (format == std::string_view("tsv")) lus = lecteur::champs(texte, u'\t');
        if (format == std::string_view("html")) {
            static const QRegularExpression cellule(QStringLiteral("<t[hd][^>]*>([^<]*)</t[hd]>"),
                                                    QRegularExpression::DotMatchesEverythingOption);
            for (const auto& m : cellule.globalMatch(texte))
                lus << m.captured(1)
                           .replace(QStringLiteral("&#x27;"), QStringLiteral("'"))
                           .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        }
        ASSERT_EQ(lus.size(), 2 * (FORMULES.size() + 2)) << format;
        EXPECT_EQ(lus[1], QStringLiteral("' =Titre")) << format;
        for (qsizetype i = 0; i < FORMULES.size(); ++i) {
            const QString lu = lus[2 * (i + 1)];
            EXPECT_EQ(lu, QLatin1Char('\'') + FORMULES[i]) << format << " case " << i;
            EXPECT_FALSE(formule_vivante(lu)) << format << " case " << i;
        }
        EXPECT_EQ(lus[2 * (FORMULES.size() + 1)], QStringLiteral(" -12,5")) << format;
    }
}

// A text of an xlsx cell as a spreadsheet reads it: each _xHHHH_ is the character of that code.
QString decode_ooxml(const QString& t) {
    static const QRegularExpression e(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString sortie;
    qsizetype apres = 0;
    for (const auto& m : e.globalMatch(t)) {
        sortie += t.mid(apres, m.capturedStart() - apres);
        sortie += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        apres = m.capturedEnd();
    }
    return sortie + t.mid(apres);
}

TEST(FideleFormes, EchappementsOoxmlGardesTelsQuEcrits) {
    const QStringList textes = {QStringLiteral("_x000D_"), QStringLiteral("a_x000A_b"), QStringLiteral("_x005F_x0041_"),
                                QStringLiteral("_X000d_"), QStringLiteral("_x00_"),     QStringLiteral("__x0041__")};
    QStringList entetes = {QStringLiteral("_x0041_")};
    Lignes lignes;
    for (const QString& t : textes) lignes << QStringList{t};
    const QByteArray octets = octets_du_tableau(QStringLiteral("xlsx"), entetes, lignes);
    QStringList lus;
    for (const auto& c : lecteur::cellules(lecteur::entree(octets, "xl/worksheets/sheet1.xml")))
        if (c.type == u"inlineStr") lus << decode_ooxml(c.texte);
    EXPECT_EQ(lus, entetes + textes);
}

TEST(FideleFormes, CaracteresDeControleLusParYaml) {
    const QStringList textes = {QStringLiteral("a\x7F"
                                               "b"),
                                QString(QChar(0x0085)) + QStringLiteral("suivant"),
                                QString(QChar(0x0080)) + QString(QChar(0x009F)),
                                QStringLiteral("tab\tfin\r\nligne"),
                                QString(QChar(0x2028)) + QString(QChar(0x2029)),
                                QString(QChar(0x0001)) + QString(QChar(0x001B)) + QStringLiteral("échappé"),
                                QStringLiteral("\"guillemets\" et \\ barre"),
                                QStringLiteral("😀 Zoé")};
    Lignes lignes;
    for (const QString& t : textes) lignes << QStringList{t, QStringLiteral("12,5")};
    const QByteArray octets = octets_du_tableau(
        QStringLiteral("yaml"), {QStringLiteral("Texte\x7F"), QStringLiteral("N")}, lignes, QSet<int>{1});
    YAML::Node doc;
    ASSERT_NO_THROW(doc = YAML::Load(octets.toStdString())) << octets.toStdString();
    ASSERT_TRUE(doc.IsSequence());
    ASSERT_EQ(doc.size(), static_cast<size_t>(textes.size()));
    // Every character YAML cannot hold as it is goes out escaped: the file is printable text.
    for (const char32_t c : QString::fromUtf8(octets).toUcs4()) {
        const bool imprimable = c == 0x9 || c == 0xA || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xD7FF) ||
                                (c >= 0xE000 && c <= 0xFFFD && c != 0xFEFF) || (c >= 0x10000 && c <= 0x10FFFF);
        EXPECT_TRUE(imprimable) << std::hex << static_cast<unsigned>(c);
    }
    for (size_t i = 0; i < doc.size(); ++i) {
        EXPECT_EQ(QString::fromStdString(doc[i]["Texte\x7F"].as<std::string>()), textes[static_cast<qsizetype>(i)])
            << i;
        EXPECT_EQ(doc[i]["N"].as<double>(), 12.5);
        EXPECT_EQ(doc[i]["N"].Tag(), "?");
    }
    // A byte-order mark inside a text goes out escaped (yaml-cpp drops it when it reads it back).
    const QByteArray bom = octets_du_tableau(QStringLiteral("yaml"), {QStringLiteral("T")},
                                             {{QString(QChar(0xFEFF)) + QStringLiteral("bom")}});
    EXPECT_EQ(bom, QByteArrayLiteral("- \"T\": \"\\ufeffbom\"\n"));
    // No row: an empty sequence.
    const YAML::Node vide =
        YAML::Load(octets_du_tableau(QStringLiteral("yaml"), {QStringLiteral("A")}, {}).toStdString());
    EXPECT_TRUE(vide.IsSequence());
    EXPECT_EQ(vide.size(), 0u);
}

// Sets the process's umask for its own life.
struct Umask {
    mode_t avant;
    explicit Umask(mode_t m) : avant(::umask(m)) {}
    ~Umask() { ::umask(avant); }
};

TEST(FideleFormes, LesFichiersSuiventLeUmask) {
    soutien::DossierTemporaire d;
    TableauAffiche t;
    t.entetes = {QStringLiteral("Nom"), QStringLiteral("Montant")};
    t.lignes = {{QStringLiteral("Zoé"), QStringLiteral("12,5")}};
    t.nombres = QSet<int>{1};
    t.titre = QStringLiteral("Élèves");
    QStringList formats = {QStringLiteral("csv"), QStringLiteral("pdf")};
    for (const FormatTableur& f : FORMATS_TABLEUR) formats << QLatin1String(f.code);
    for (const mode_t masque : {mode_t(022), mode_t(027), mode_t(077)}) {
        const Umask u(masque);
        for (const QString& format : formats) {
            const QString chemin = d.fichier(QStringLiteral("m%1.").arg(masque, 0, 8) + format);
            ASSERT_EQ(exporter_vers(chemin, format, t).ton, QStringLiteral("info")) << format.toStdString();
            struct stat s {};
            ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &s), 0);
            EXPECT_EQ(s.st_mode & 0777, 0666 & ~masque) << format.toStdString() << " umask " << std::oct << masque;
        }
    }
    // A file written again keeps the mode it had.
    const QString chemin = d.fichier(QStringLiteral("garde.csv"));
    {
        const Umask u(022);
        ASSERT_EQ(exporter_vers(chemin, QStringLiteral("csv"), t).ton, QStringLiteral("info"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0640), 0);
    const Umask u(077);
    ASSERT_EQ(exporter_vers(chemin, QStringLiteral("csv"), t).ton, QStringLiteral("info"));
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0640u);
}

}  // namespace
