// CTest label: familles_et_frontieres
// An exported workbook's amounts carry a number format: each amount cell's style, read back from
// the archive as a spreadsheet reads it (the cell's `s`, its cell format in styles.xml, the
// format's code, built-in or declared), is not "General"; the texts and the header stay as they
// were.
#include "regles/tableur/tableur_archives.h"
#include "ui/kit/export.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The built-in number formats of the spreadsheet format that a plain export may name.
QString format_integre(int id) {
    static const QMap<int, QString> F{
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")},         {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},   {4, QStringLiteral("#,##0.00")},  {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},  {14, QStringLiteral("mm-dd-yy")}, {49, QStringLiteral("@")}};
    return F.value(id, QStringLiteral("?"));
}

struct Classeur {
    QMap<QString, int> styles;            // cell reference -> its `s` (0 when none)
    QMap<QString, QString> valeurs;       // cell reference -> its <v>
    QList<int> formats_des_styles;        // cellXfs, in order: numFmtId
    QMap<int, QString> formats_declares;  // numFmtId -> formatCode

    QString format_de(const QString& reference) const {
        const int s = styles.value(reference, 0);
        if (s < 0 || s >= formats_des_styles.size()) return QStringLiteral("?");
        const int id = formats_des_styles[s];
        return formats_declares.contains(id) ? formats_declares.value(id) : format_integre(id);
    }
};

Classeur lire(const QByteArray& octets) {
    Classeur c;
    const tableur::Archive archive(octets);
    const QString feuille = QString::fromUtf8(tableur::_partie(archive, QStringLiteral("xl/worksheets/sheet1.xml")));
    static const QRegularExpression CELLULE(QStringLiteral(R"re(<c r="([A-Z]+[0-9]+)"([^>]*?)(/>|>(.*?)</c>))re"));
    static const QRegularExpression STYLE(QStringLiteral(R"re(\ss="([0-9]+)")re"));
    static const QRegularExpression VALEUR(QStringLiteral(R"re(<v>([^<]*)</v>)re"));
    for (auto it = CELLULE.globalMatch(feuille); it.hasNext();) {
        const auto m = it.next();
        const auto s = STYLE.match(m.captured(2));
        c.styles.insert(m.captured(1), s.hasMatch() ? s.captured(1).toInt() : 0);
        const auto v = VALEUR.match(m.captured(4));
        if (v.hasMatch()) c.valeurs.insert(m.captured(1), v.captured(1));
    }
    const QString styles = QString::fromUtf8(tableur::_partie(archive, QStringLiteral("xl/styles.xml")));
    static const QRegularExpression DECLARE(QStringLiteral(R"re(<numFmt numFmtId="([0-9]+)" formatCode="([^"]*)")re"));
    for (auto it = DECLARE.globalMatch(styles); it.hasNext();) {
        const auto m = it.next();
        c.formats_declares.insert(m.captured(1).toInt(), m.captured(2));
    }
    const qsizetype debut = styles.indexOf(QStringLiteral("<cellXfs"));
    const qsizetype fin = styles.indexOf(QStringLiteral("</cellXfs>"));
    static const QRegularExpression XF(QStringLiteral(R"re(<xf numFmtId="([0-9]+)")re"));
    for (auto it = XF.globalMatch(styles.mid(debut, fin - debut)); it.hasNext();)
        c.formats_des_styles << it.next().captured(1).toInt();
    return c;
}

}  // namespace

TEST(MontantsXlsx, LesMontantsExportesPortentUnFormatDeNombre) {
    // A list of payments as a screen exports it: its amounts' columns are the number columns.
    const QStringList entetes{QStringLiteral("Élève"), QStringLiteral("Montant"), QStringLiteral("Reste"),
                              QStringLiteral("Mode")};
    const export_::Lignes lignes{
        {QStringLiteral("Koné Awa"), QStringLiteral("150 000"), QStringLiteral("0"), QStringLiteral("Espèces")},
        {QStringLiteral("Traoré Moussa"), QStringLiteral("1 250 000"), QStringLiteral("12 500,50"),
         QStringLiteral("Wave")},
        {QStringLiteral("Diallo Fanta"), QStringLiteral("75 000"), QStringLiteral("7,25"),
         QStringLiteral("Orange Money")}};
    const QByteArray octets = export_::octets_du_tableau(QStringLiteral("xlsx"), entetes, lignes, QSet<int>{1, 2},
                                                         QStringLiteral("Encaissements"));
    const Classeur c = lire(octets);
    ASSERT_FALSE(c.formats_des_styles.isEmpty());
    for (int rang = 0; rang < lignes.size(); ++rang) {
        for (const char* colonne : {"B", "C"}) {
            const QString reference = QLatin1String(colonne) + QString::number(rang + 2);
            SCOPED_TRACE(reference.toStdString());
            // A number cell, its value the amount the screen showed (blanks off, decimal point).
            ASSERT_TRUE(c.valeurs.contains(reference));
            const QString montre = lignes[rang][colonne[0] == 'B' ? 1 : 2];
            const double attendu =
                QString(montre).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            EXPECT_DOUBLE_EQ(c.valeurs.value(reference).toDouble(), attendu);
            const QString format = c.format_de(reference);
            EXPECT_NE(format, QStringLiteral("General"));
            EXPECT_NE(format, QStringLiteral("?"));
            EXPECT_NE(format, QStringLiteral("@"));
            // Thousands grouped; the decimals shown when the amount has some.
            EXPECT_TRUE(format.startsWith(QStringLiteral("#,##0"))) << format.toStdString();
            EXPECT_EQ(format.contains(QStringLiteral(".00")),
                      attendu != static_cast<double>(static_cast<long long>(attendu)))
                << format.toStdString();
        }
        // The texts keep the general format.
        EXPECT_EQ(c.format_de(QStringLiteral("A%1").arg(rang + 2)), QStringLiteral("General"));
    }
}
