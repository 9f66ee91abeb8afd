// CTest label: export_fidele
// The export of a displayed table in each of its nine forms, read back: formula-like texts made
// inert where a spreadsheet evaluates a cell from its text (CSV, TSV, web page) and written as
// they are everywhere else, the text too long for a workbook cell cut the same way in the three
// workbooks and said in the closing sentence, numbers that TSV and YAML readers read as numbers,
// and the displayed texts (a date-time with its time) kept.
#include "regles/tableur/tableur.h"
#include "socle/json.h"
#include "ui/kit/export.h"

#include "lecteur.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>

using namespace export_;

namespace {

const QString LONG = QString(40000, QLatin1Char('z'));

// Headers and rows as a screen shows them: formula-like texts, a date-time, a text too long for a
// workbook cell, and in the number column a very small and a very large number and a decimal comma.
TableauAffiche tableau() {
    TableauAffiche t;
    t.entetes = {QStringLiteral("Nom"), QStringLiteral("=Note"), QStringLiteral("Montant")};
    t.lignes = {
        {QStringLiteral("=SUM(1;2)"), QStringLiteral("-"), QStringLiteral("1e-7")},
        {QStringLiteral("@x"), LONG, QStringLiteral("1e21")},
        {QStringLiteral("Zoé"), QStringLiteral("15/03/2026 08:30"), QStringLiteral("12,5")},
    };
    t.nombres = QSet<int>{2};
    t.titre = QStringLiteral("Élèves");
    t.sous_titre = QStringLiteral("6e A");
    return t;
}

// The texts of the table as each form must give them back: every header and text cell in reading
// order, as written (`garde` false) or made inert (true).
QStringList textes_attendus(bool garde, bool coupe) {
    const QString apostrophe = garde ? QStringLiteral("'") : QString();
    return {QStringLiteral("Nom"),
            apostrophe + QStringLiteral("=Note"),
            QStringLiteral("Montant"),
            apostrophe + QStringLiteral("=SUM(1;2)"),
            apostrophe + QStringLiteral("-"),
            apostrophe + QStringLiteral("@x"),
            coupe ? QString(tableur::TEXTE_MAX, QLatin1Char('z')) : LONG,
            QStringLiteral("Zoé"),
            QStringLiteral("15/03/2026 08:30")};
}

QStringList textes_xlsx(const QByteArray& octets) {
    QStringList t;
    for (const auto& c : lecteur::cellules(lecteur::entree(octets, "xl/worksheets/sheet1.xml")))
        if (c.type == u"inlineStr") t << c.texte;
    return t;
}

QStringList textes_ods(const QByteArray& octets) {
    QStringList t;
    for (const auto& ligne : lecteur::table_ods(lecteur::entree(octets, "content.xml")).lignes)
        for (const auto& c : ligne)
            if (c.type == u"string") t << c.texte;
    return t;
}

QStringList sans_nombres(const QStringList& champs_lus, const QSet<QString>& nombres) {
    QStringList t;
    for (const QString& c : champs_lus)
        if (!nombres.contains(c)) t << c;
    return t;
}

TEST(AffichageFidele, FormulesEtTextesLongsDansChaqueForme) {
    soutien::DossierTemporaire d;
    const TableauAffiche t = tableau();
    struct Cas {
        const char* format;
        bool garde;  // formula-like texts made inert
        bool coupe;  // the long text cut to what a workbook cell holds
    };
    const QList<Cas> cas = {{"xlsx", false, true},  {"ods", false, true},  {"xls", false, true},
                            {"csv", true, false},   {"tsv", true, false},  {"html", true, false},
                            {"json", false, false}, {"yaml", false, false}};
    for (const Cas& c : cas) {
        const QString format = QLatin1String(c.format);
        const QString chemin = d.fichier(QStringLiteral("t.") + format);
        const CompteRendu compte_rendu = exporter_vers(chemin, format, t);
        EXPECT_EQ(compte_rendu.ton, QStringLiteral("info")) << c.format;
        // Said when cut, and only then.
        const QString fin = QStringLiteral("Exporté : ") + chemin + QStringLiteral(" (3 lignes).");
        if (c.coupe) {
            EXPECT_EQ(
                compte_rendu.texte,
                fin + QStringLiteral(
                          " 1 texte a été coupé à 32 767 caractères, le plus long que tient une cellule de classeur."))
                << c.format;
        } else
            EXPECT_EQ(compte_rendu.texte, fin) << c.format;

        const QByteArray octets = d.lire(QStringLiteral("t.") + format);
        QStringList lus;
        if (format == u"xlsx") lus = textes_xlsx(octets);
        if (format == u"ods") lus = textes_ods(octets);
        // The legacy workbook's texts from its shared strings: the long one is beyond FreeXL (see
        // the workbook tests), which reads the rest of it there.
        if (format == u"xls") lus = lecteur::textes_xls(octets);
        const QSet<QString> nombres = {QStringLiteral("1e-7"),
                                       QStringLiteral("1e21"),
                                       QStringLiteral("12,5"),
                                       QStringLiteral("0.0000001"),
                                       QStringLiteral("1000000000000000000000"),
                                       QStringLiteral("12.5")};
        if (format == u"csv") lus = sans_nombres(lecteur::champs(QString::fromUtf8(octets.mid(3)), u';'), nombres);
        if (format == u"tsv") lus = sans_nombres(lecteur::champs(QString::fromUtf8(octets), u'\t'), nombres);
        if (format == u"html") {
            static const QRegularExpression cellule(QStringLiteral("<t[hd][^>]*>([^<]*)</t[hd]>"));
            for (const auto& m : cellule.globalMatch(QString::fromUtf8(octets)))
                lus << m.captured(1).replace(QStringLiteral("&#x27;"), QStringLiteral("'"));
            lus = sans_nombres(lus, nombres);
        }
        if (format == u"json") {
            const auto doc = json::lire(octets);
            ASSERT_TRUE(doc && doc->is_array()) << c.format;
            lus = t.entetes;
            for (const auto& ligne : *doc)
                for (auto it = ligne.begin(); it != ligne.end(); ++it)
                    if (it->is_string()) lus << QString::fromStdString(it->get<std::string>());
        }
        if (format == u"yaml") {
            const YAML::Node doc = YAML::Load(octets.toStdString());
            ASSERT_TRUE(doc.IsSequence()) << c.format;
            for (const auto& paire : doc[0]) lus << QString::fromStdString(paire.first.as<std::string>());
            for (const auto& ligne : doc)
                for (const auto& paire : ligne)
                    if (paire.second.Tag() == "!") lus << QString::fromStdString(paire.second.as<std::string>());
        }
        EXPECT_EQ(lus, textes_attendus(c.garde, c.coupe)) << c.format;
    }
}

TEST(AffichageFidele, NombresDeTsvEtDeYaml) {
    soutien::DossierTemporaire d;
    const TableauAffiche t = tableau();
    // TSV: plain notation with a decimal point, never an exponent.
    tableur_du_tableau(d.fichier(QStringLiteral("t.tsv")), QStringLiteral("tsv"), t.entetes, t.lignes, t.nombres);
    const QStringList lignes = QString::fromUtf8(d.lire(QStringLiteral("t.tsv"))).split(QStringLiteral("\r\n"));
    ASSERT_GE(lignes.size(), 4);
    EXPECT_TRUE(lignes[1].endsWith(QStringLiteral("\t0.0000001"))) << lignes[1].toStdString();
    EXPECT_TRUE(lignes[2].endsWith(QStringLiteral("\t1000000000000000000000")));
    EXPECT_TRUE(lignes[3].endsWith(QStringLiteral("\t12.5")));

    // YAML: every real number matches the float form of YAML 1.1, which needs a decimal point and
    // a signed exponent, and that of YAML 1.2; and yaml-cpp reads it back as that number.
    tableur_du_tableau(d.fichier(QStringLiteral("t.yaml")), QStringLiteral("yaml"), t.entetes, t.lignes, t.nombres);
    const QByteArray octets = d.lire(QStringLiteral("t.yaml"));
    const YAML::Node doc = YAML::Load(octets.toStdString());
    ASSERT_EQ(doc.size(), 3u);
    static const QRegularExpression yaml_1_1(QStringLiteral(R"(^[-+]?([0-9][0-9_]*)?\.[0-9.]*([eE][-+][0-9]+)?$)"));
    static const QRegularExpression yaml_1_2(
        QStringLiteral(R"(^[-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?$)"));
    const QList<std::pair<const char*, double>> attendus = {{"1.0e-07", 1e-7}, {"1.0e+21", 1e21}, {"12.5", 12.5}};
    for (int i = 0; i < 3; ++i) {
        const YAML::Node v = doc[i]["Montant"];
        const QString ecrit = QString::fromStdString(v.as<std::string>());
        EXPECT_EQ(ecrit, QLatin1String(attendus[i].first));
        EXPECT_EQ(v.Tag(), "?") << "a plain scalar";
        EXPECT_TRUE(yaml_1_1.match(ecrit).hasMatch()) << ecrit.toStdString();
        EXPECT_TRUE(yaml_1_2.match(ecrit).hasMatch()) << ecrit.toStdString();
        EXPECT_EQ(v.as<double>(), attendus[i].second);
    }
}

TEST(AffichageFidele, PdfDuTableauLuParQtPdf) {
    soutien::DossierTemporaire d;
    TableauAffiche t = tableau();
    t.lignes[1][1] = QStringLiteral("long ") + QString(300, QLatin1Char('y'));  // wrapped in its column
    const QString chemin = d.fichier(QStringLiteral("t.pdf"));
    pdf_du_tableau(chemin, t.titre, t.sous_titre, t.entetes, t.lignes, t.nombres);
    QPdfDocument document;
    ASSERT_EQ(document.load(chemin), QPdfDocument::Error::None);
    QString texte;
    for (int p = 0; p < document.pageCount(); ++p) texte += document.getAllText(p).text();
    // Formula-like texts as they were written (a PDF computes nothing), the date-time with its time.
    for (const QString& attendu : {QStringLiteral("=SUM(1;2)"), QStringLiteral("@x"),
                                   QStringLiteral("15/03/2026 08:30"), QStringLiteral("Élèves"), QStringLiteral("6e A"),
                                   QStringLiteral("=NOTE"), QStringLiteral("12,5"), QStringLiteral("1e21")})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();
    EXPECT_EQ(QString(texte).remove(QRegularExpression(QStringLiteral("\\s"))).count(QLatin1Char('y')), 300)
        << "the wrapped text whole, once";
}

}  // namespace
