// CTest label: export_fidele
// The three workbooks the workstation writes (xlsx, ods, xls), given a table of values that
// spreadsheet programs are known to read wrongly, read back by readers of their own: the xlsx and
// the ods by the test reader, the xls by FreeXL. A date-time keeps its time, dates are dates under
// a day/month/year format, booleans are booleans, formula-like texts stay as they were written, a
// text too long for a cell is cut at the same place in the three, and a number that is not finite
// is an empty cell.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"

#include "soutien/soutien.h"
#include "ui/kit/lecteur.h"

#include <freexl.h>
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>

using tableur::Valeur;

namespace {

// What a cell must read back as.
struct Attendu {
    enum Sorte { DateHeure, Date, Booleen, Texte, Nombre, Vide } sorte;
    QString texte;  // a text's, or a date's in ISO form
    double nombre = 0;
};

struct Cas {
    const char* nom;
    Valeur valeur;
    Attendu attendu;
};

const QString LONG = QString(40000, QLatin1Char('a'));
// A character outside the basic plane across the cut: kept out whole, never halved.
const QString PAIRE_A_LA_COUPE = QString(tableur::TEXTE_MAX - 1, QLatin1Char('b')) + QStringLiteral("😀 fin");

QList<Cas> cas() {
    using A = Attendu;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"date-heure",
         QDateTime(QDate(2026, 3, 15), QTime(8, 30)),
         {A::DateHeure, QStringLiteral("2026-03-15T08:30:00")}},
        {"date", QDate(2026, 3, 15), {A::Date, QStringLiteral("2026-03-15")}},
        {"vrai", true, {A::Booleen, QStringLiteral("1")}},
        {"faux", false, {A::Booleen, QStringLiteral("0")}},
        {"egal", QStringLiteral("=Note"), {A::Texte, QStringLiteral("=Note")}},
        {"tiret", QStringLiteral("-"), {A::Texte, QStringLiteral("-")}},
        {"arobase", QStringLiteral("@x"), {A::Texte, QStringLiteral("@x")}},
        {"somme", QStringLiteral("=SUM(1;2)"), {A::Texte, QStringLiteral("=SUM(1;2)")}},
        {"long", LONG, {A::Texte, QString(tableur::TEXTE_MAX, QLatin1Char('a'))}},
        {"paire", PAIRE_A_LA_COUPE, {A::Texte, QString(tableur::TEXTE_MAX - 1, QLatin1Char('b'))}},
        {"nan", nan, {A::Vide, {}}},
        {"plus-infini", inf, {A::Vide, {}}},
        {"moins-infini", -inf, {A::Vide, {}}},
        {"reel", 12.5, {A::Nombre, {}, 12.5}},
    };
}

// The header row, then one row per case: its name, then its value.
QList<QList<Valeur>> lignes(const QList<Cas>& tous = cas()) {
    QList<QList<Valeur>> l = {{QStringLiteral("Cas"), QStringLiteral("Valeur")}};
    for (const Cas& c : tous) l.append({QString::fromLatin1(c.nom), c.valeur});
    return l;
}

// The cases whose text FreeXL can read: a text continued over more than one CONTINUE record is
// beyond it (and makes it read past its buffer), so the long ones are read by the test reader.
bool lisible_par_freexl(const Cas& c) { return !tableur::trop_long(c.valeur) && c.attendu.texte.size() < 8000; }

// A serial number of days of the 1900 date system as the date and time it stands for.
QDateTime depuis_la_serie(double serie) {
    const double jours = std::floor(serie);
    const auto ms = static_cast<qint64>(std::llround((serie - jours) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(jours)), QTime(0, 0)).addMSecs(ms);
}

TEST(ClasseursFideles, Xlsx) {
    tableur::FeuilleEcrite f;
    f.nom = QStringLiteral("Cas");
    f.lignes = lignes();
    const QByteArray octets = tableur::ecrire_xlsx({f});
    const QStringList formats = lecteur::formats_des_cellules(lecteur::entree(octets, "xl/styles.xml"));
    ASSERT_FALSE(formats.isEmpty());
    QMap<QString, lecteur::Cellule> cellules;
    for (const auto& c : lecteur::cellules(lecteur::entree(octets, "xl/worksheets/sheet1.xml")))
        cellules.insert(c.reference, c);
    ASSERT_FALSE(cellules.isEmpty());

    const auto tous = cas();
    for (int i = 0; i < tous.size(); ++i) {
        const Cas& c = tous[i];
        const QString reference = QStringLiteral("B%1").arg(i + 2);
        const Attendu& a = c.attendu;
        if (a.sorte == Attendu::Vide) {
            EXPECT_FALSE(cellules.contains(reference)) << c.nom;
            continue;
        }
        ASSERT_TRUE(cellules.contains(reference)) << c.nom;
        const lecteur::Cellule& lu = cellules[reference];
        switch (a.sorte) {
        case Attendu::DateHeure:
        case Attendu::Date: {
            EXPECT_EQ(lu.type, QStringLiteral("n")) << c.nom;
            ASSERT_LT(lu.style, formats.size()) << c.nom;
            EXPECT_EQ(formats[lu.style],
                      a.sorte == Attendu::Date ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm"))
                << c.nom;
            const QDateTime quand = depuis_la_serie(lu.texte.toDouble());
            if (a.sorte == Attendu::Date) {
                EXPECT_EQ(lu.texte, QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 15)))) << "a whole day";
                EXPECT_EQ(quand.date().toString(Qt::ISODate), a.texte);
            } else {
                EXPECT_EQ(quand.toString(Qt::ISODate), a.texte);
            }
            break;
        }
        case Attendu::Booleen:
            EXPECT_EQ(lu.type, QStringLiteral("b")) << c.nom;
            EXPECT_EQ(lu.texte, a.texte) << c.nom;
            break;
        case Attendu::Texte:
            EXPECT_EQ(lu.type, QStringLiteral("inlineStr")) << c.nom;
            EXPECT_EQ(lu.texte, a.texte) << c.nom;
            break;
        case Attendu::Nombre:
            EXPECT_EQ(lu.type, QStringLiteral("n")) << c.nom;
            EXPECT_EQ(lu.texte.toDouble(), a.nombre) << c.nom;
            break;
        case Attendu::Vide: break;
        }
    }

    // A date keeps the look of its row, and in a text column it stays the text a person reads,
    // its time included.
    tableur::FeuilleEcrite styles;
    styles.nom = QStringLiteral("S");
    styles.lignes = {{QStringLiteral("Quand"), QStringLiteral("Texte")},
                     {QDate(2026, 3, 15)},
                     {std::monostate{}, QDateTime(QDate(2026, 3, 15), QTime(8, 30))}};
    styles.styles = {{1, QStringLiteral("erreur")}};
    styles.colonnes_texte = {1};
    const QString xml = tableur::feuille_xml(styles, true);
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<c r=\"A2\" s=\"%1\"><v>46096</v></c>").arg(tableur::indice_de_date(6, false))));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<c r=\"B3\" s=\"3\" t=\"inlineStr\"><is><t>15/03/2026 08:30</t></is></c>")))
        << xml.toStdString();
    // The nine named styles, each also with the date, date-time, text and the two amounts' formats.
    EXPECT_TRUE(tableur::styles_xml().contains(QStringLiteral("<cellXfs count=\"54\">")));
}

TEST(ClasseursFideles, Ods) {
    const QByteArray octets = tableur::ecrire_ods(QStringLiteral("Cas"), lignes());
    const QByteArray contenu = lecteur::entree(octets, "content.xml");
    const lecteur::Table table = lecteur::table_ods(contenu);
    const QMap<QString, QString> donnees = lecteur::styles_de_donnees(contenu);
    const auto tous = cas();
    ASSERT_EQ(table.lignes.size(), tous.size() + 1);
    for (int i = 0; i < tous.size(); ++i) {
        const Cas& c = tous[i];
        const Attendu& a = c.attendu;
        ASSERT_EQ(table.lignes[i + 1].size(), 2) << c.nom;
        const lecteur::Cellule& lu = table.lignes[i + 1][1];
        switch (a.sorte) {
        case Attendu::DateHeure:
        case Attendu::Date:
            EXPECT_EQ(lu.type, QStringLiteral("date")) << c.nom;
            EXPECT_EQ(lu.texte, a.texte) << c.nom;
            EXPECT_EQ(donnees.value(lu.style_nomme), a.sorte == Attendu::Date
                                                         ? QStringLiteral("date-style:day/month/year")
                                                         : QStringLiteral("date-style:day/month/year hours:minutes"))
                << c.nom;
            break;
        case Attendu::Booleen:
            EXPECT_EQ(lu.type, QStringLiteral("boolean")) << c.nom;
            EXPECT_EQ(lu.texte, a.texte == u"1" ? QStringLiteral("true") : QStringLiteral("false")) << c.nom;
            EXPECT_EQ(donnees.value(lu.style_nomme), QStringLiteral("boolean-style:boolean")) << c.nom;
            break;
        case Attendu::Texte:
            EXPECT_EQ(lu.type, QStringLiteral("string")) << c.nom;
            EXPECT_EQ(lu.texte, a.texte) << c.nom;
            break;
        case Attendu::Nombre:
            EXPECT_EQ(lu.type, QStringLiteral("float")) << c.nom;
            EXPECT_EQ(lu.texte.toDouble(), a.nombre) << c.nom;
            break;
        case Attendu::Vide: EXPECT_TRUE(lu.type.isEmpty()) << c.nom; EXPECT_TRUE(lu.texte.isEmpty()) << c.nom;
        }
    }
}

TEST(ClasseursFideles, XlsParFreeXL) {
    soutien::DossierTemporaire d;
    QList<Cas> tous, longs;
    for (const Cas& c : cas()) (lisible_par_freexl(c) ? tous : longs).append(c);
    ASSERT_EQ(longs.size(), 2);
    // The long texts cut as in the other workbooks, read from the shared strings.
    QStringList attendus = {QStringLiteral("Cas"), QStringLiteral("Valeur")};
    for (const Cas& c : longs) attendus << QString::fromLatin1(c.nom) << c.attendu.texte;
    EXPECT_EQ(lecteur::textes_xls(tableur::ecrire_xls(QStringLiteral("Longs"), lignes(longs))), attendus);

    d.ecrire(QStringLiteral("cas.xls"), tableur::ecrire_xls(QStringLiteral("Cas"), lignes(tous)));
    const void* poignee = nullptr;
    ASSERT_EQ(freexl_open(QFile::encodeName(d.fichier(QStringLiteral("cas.xls"))).constData(), &poignee), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(poignee, 0), FREEXL_OK);
    unsigned rangs = 0;
    unsigned short colonnes = 0;
    freexl_worksheet_dimensions(poignee, &rangs, &colonnes);
    ASSERT_EQ(rangs, unsigned(tous.size() + 1));
    for (int i = 0; i < tous.size(); ++i) {
        const Cas& c = tous[i];
        const Attendu& a = c.attendu;
        FreeXL_CellValue v;
        ASSERT_EQ(freexl_get_cell_value(poignee, static_cast<unsigned>(i + 1), 1, &v), FREEXL_OK) << c.nom;
        switch (a.sorte) {
        case Attendu::DateHeure:
            EXPECT_EQ(v.type, FREEXL_CELL_DATETIME) << c.nom;
            if (v.type == FREEXL_CELL_DATETIME) {
                EXPECT_EQ(QString::fromUtf8(v.value.text_value),
                          QString(a.texte).replace(QLatin1Char('T'), QLatin1Char(' ')));
            }
            break;
        case Attendu::Date:
            EXPECT_EQ(v.type, FREEXL_CELL_DATE) << c.nom;
            if (v.type == FREEXL_CELL_DATE) {
                EXPECT_EQ(QString::fromUtf8(v.value.text_value), a.texte);
            }
            break;
        case Attendu::Booleen:
            // FreeXL gives a boolean cell as the whole number it holds; never the text "oui".
            EXPECT_EQ(v.type, FREEXL_CELL_INT) << c.nom;
            if (v.type == FREEXL_CELL_INT) {
                EXPECT_EQ(v.value.int_value, a.texte.toInt()) << c.nom;
            }
            break;
        case Attendu::Texte:
            EXPECT_EQ(v.type, FREEXL_CELL_SST_TEXT) << c.nom;
            if (v.type == FREEXL_CELL_SST_TEXT) {
                EXPECT_EQ(QString::fromUtf8(v.value.text_value), a.texte) << c.nom;
            }
            break;
        case Attendu::Nombre:
            EXPECT_EQ(v.type, FREEXL_CELL_DOUBLE) << c.nom;
            if (v.type == FREEXL_CELL_DOUBLE) {
                EXPECT_EQ(v.value.double_value, a.nombre) << c.nom;
            }
            break;
        case Attendu::Vide: EXPECT_EQ(v.type, FREEXL_CELL_NULL) << c.nom;
        }
    }
    freexl_close(poignee);

    // The booleans are boolean records (BOOLERR, 0x0205), not numbers that happen to be 0 and 1.
    const QByteArray octets = d.lire(QStringLiteral("cas.xls"));
    EXPECT_TRUE(octets.contains(QByteArray::fromHex("05020800") + QByteArray::fromHex("03000100")));
}

}  // namespace
