// CTest label: classeurs
// Workbooks made in the tests: xlsx and ods parts zipped with libzip, and legacy xls workbooks
// written by the export's writer, then taken apart record by record to add a sheet or change the
// date system.
#pragma once

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_archives.h"
#include "regles/tableur/tableur_ecriture.h"
#include "soutien/fabrique_archives.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace essai_classeurs {

inline const char* const NS_M = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct FeuilleXlsx {
    std::string nom;
    std::string etat;     // "" for none
    std::string donnees;  // the inside of <sheetData>
};

// An xlsx of the sheets in order, each at xl/worksheets/sheetN.xml, with its shared strings.
inline QByteArray xlsx(const std::vector<FeuilleXlsx>& feuilles, const std::vector<std::string>& partagees = {},
                       bool date1904 = false, const std::string& ns = NS_M) {
    std::string classeur = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns +
                           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    if (date1904) classeur += "<workbookPr date1904=\"1\"/>";
    classeur += "<sheets>";
    std::string liens = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<essai_archives::Membre> membres;
    for (std::size_t i = 0; i < feuilles.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        classeur += "<sheet name=\"" + feuilles[i].nom + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"" +
                    (feuilles[i].etat.empty() ? "" : " state=\"" + feuilles[i].etat + "\"") + "/>";
        liens += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        membres.push_back(
            {"xl/worksheets/sheet" + n + ".xml",
             QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + ns +
                                       "\"><sheetData>" + feuilles[i].donnees + "</sheetData></worksheet>")});
    }
    classeur += "</sheets></workbook>";
    liens += "</Relationships>";
    membres.push_back({"xl/workbook.xml", QByteArray::fromStdString(classeur)});
    membres.push_back({"xl/_rels/workbook.xml.rels", QByteArray::fromStdString(liens)});
    if (!partagees.empty()) {
        std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + ns + "\">";
        for (const std::string& s : partagees) sst += "<si><t>" + s + "</t></si>";
        sst += "</sst>";
        membres.push_back({"xl/sharedStrings.xml", QByteArray::fromStdString(sst)});
    }
    return essai_archives::archive(membres);
}

// The one-sheet xlsx of `donnees` (sheet "F") with a styles part holding `styles` (the inside of
// <styleSheet>) at `chemin`, which the workbook's relationships name when `lie`.
inline QByteArray xlsx_style(const std::string& donnees, const std::string& styles, bool date1904 = false,
                             const std::string& chemin = "xl/styles.xml", bool lie = true) {
    const QByteArray base = xlsx({{"F", "", donnees}}, {}, date1904);
    const tableur::Archive a(base);
    QByteArray liens = a.lire(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (lie) {
        const std::string cible = chemin.rfind("xl/", 0) == 0 ? chemin.substr(3) : "/" + chemin;
        liens.replace("</Relationships>",
                      QByteArray::fromStdString("<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/"
                                                "officeDocument/2006/relationships/styles\" Target=\"" +
                                                cible + "\"/></Relationships>"));
    }
    const std::string feuille_de_styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" +
                                          std::string(NS_M) + "\">" + styles + "</styleSheet>";
    return essai_archives::archive({{"xl/workbook.xml", a.lire(QStringLiteral("xl/workbook.xml"))},
                                    {"xl/_rels/workbook.xml.rels", liens},
                                    {"xl/worksheets/sheet1.xml", a.lire(QStringLiteral("xl/worksheets/sheet1.xml"))},
                                    {chemin, QByteArray::fromStdString(feuille_de_styles)}});
}

// An ods whose content.xml holds `corps` inside <office:spreadsheet>.
inline QByteArray ods(const std::string& corps) {
    const std::string contenu =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>" +
        corps + "</office:spreadsheet></office:body></office:document-content>";
    return essai_archives::archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                                    {"content.xml", QByteArray::fromStdString(contenu)}});
}

// ---- Legacy workbooks ----

// One BIFF record.
struct Enregistrement {
    unsigned type;
    QByteArray donnees;
};

// The Workbook stream of a compound file as the export writes it (one stream, contiguous).
inline QByteArray flux_du_classeur(const QByteArray& xls) {
    using essai_archives::lu32;
    const qsizetype fat = lu32(xls, 0x2C), difat = lu32(xls, 0x48), repertoire = lu32(xls, 0x30);
    const qsizetype debut = 512 * (1 + fat + difat);
    const qsizetype taille = lu32(xls, 512 * (1 + repertoire) + 128 + 120);
    return xls.mid(debut, taille);
}

inline std::vector<Enregistrement> enregistrements(const QByteArray& flux) {
    std::vector<Enregistrement> r;
    for (qsizetype p = 0; p + 4 <= flux.size();) {
        const unsigned type = static_cast<unsigned char>(flux[p]) | (static_cast<unsigned char>(flux[p + 1]) << 8);
        const unsigned n = static_cast<unsigned char>(flux[p + 2]) | (static_cast<unsigned char>(flux[p + 3]) << 8);
        if (type == 0 && n == 0) break;  // the padding
        r.push_back({type, flux.mid(p + 4, n)});
        p += 4 + n;
    }
    return r;
}

inline QByteArray joindre(const std::vector<Enregistrement>& e) {
    QByteArray o;
    for (const Enregistrement& x : e) {
        o.append(static_cast<char>(x.type & 0xff)).append(static_cast<char>(x.type >> 8));
        o.append(static_cast<char>(x.donnees.size() & 0xff)).append(static_cast<char>(x.donnees.size() >> 8));
        o += x.donnees;
    }
    return o;
}

// A compound file holding `flux` as its stream named `nom` (at most 63 KiB).
inline QByteArray compose(QByteArray flux, const QString& nom = QStringLiteral("Workbook")) {
    if (flux.size() < 4096) flux.append(QByteArray(4096 - flux.size(), '\0'));
    const qsizetype taille = flux.size();
    flux.append(QByteArray((512 - taille % 512) % 512, '\0'));
    const auto w = static_cast<std::uint32_t>(flux.size() / 512);
    if (w > 126) throw std::logic_error("trop long");
    QByteArray o = QByteArray::fromHex("D0CF11E0A1B11AE1");
    o.append(QByteArray(16, '\0'));
    const auto u16 = [&](unsigned v) { o.append(static_cast<char>(v & 0xff)).append(static_cast<char>(v >> 8)); };
    const auto u32 = [&](std::uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
    u16(0x3E), u16(3), u16(0xFFFE), u16(9), u16(6);
    o.append(QByteArray(6, '\0'));
    u32(0), u32(1), u32(1 + w), u32(0), u32(4096), u32(0xFFFFFFFE), u32(0), u32(0xFFFFFFFE), u32(0);
    u32(0);
    for (int i = 1; i < 109; ++i) u32(0xFFFFFFFF);
    // FAT: sector 0 is the FAT, 1..w the stream, w+1 the directory.
    u32(0xFFFFFFFD);
    for (std::uint32_t i = 1; i <= w; ++i) u32(i < w ? i + 1 : 0xFFFFFFFE);
    u32(0xFFFFFFFE);
    for (std::uint32_t i = w + 2; i < 128; ++i) u32(0xFFFFFFFF);
    o += flux;
    const auto entree = [&](const QString& nom, unsigned sorte, std::uint32_t enfant, std::uint32_t debut,
                            std::uint32_t t) {
        const qsizetype depart = o.size();
        for (QChar c : nom) u16(c.unicode());
        u16(0);
        o.append(QByteArray(64 - (o.size() - depart), '\0'));
        u16(nom.isEmpty() ? 0 : static_cast<unsigned>((nom.size() + 1) * 2));
        o.append(static_cast<char>(sorte)).append(static_cast<char>(nom.isEmpty() ? 0 : 1));
        u32(0xFFFFFFFF), u32(0xFFFFFFFF), u32(enfant);
        o.append(QByteArray(36, '\0'));
        u32(debut), u32(t), u32(0);
    };
    entree(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    entree(nom, 2, 0xFFFFFFFF, 1, static_cast<std::uint32_t>(taille));
    entree(QString(), 0, 0xFFFFFFFF, 0, 0);
    entree(QString(), 0, 0xFFFFFFFF, 0, 0);
    return o;
}

// The value of every date cell of a one-sheet workbook of the export replaced, in order, by a
// serial of `series`.
inline QByteArray avec_series(const QByteArray& xls, const std::vector<double>& series) {
    auto e = enregistrements(flux_du_classeur(xls));
    std::size_t k = 0;
    bool feuille = false;
    for (Enregistrement& r : e) {
        if (r.type == 0x0809) feuille = r.donnees.size() >= 4 && r.donnees[2] == 0x10;
        if (!feuille || r.type != 0x0203 || k >= series.size()) continue;
        std::memcpy(r.donnees.data() + 6, &series[k++], 8);
    }
    return compose(joindre(e));
}

// The records of a workbook written by the export: its globals (up to their EOF), its sheet.
inline std::pair<std::vector<Enregistrement>, std::vector<Enregistrement>> parties(const QByteArray& xls) {
    const std::vector<Enregistrement> e = enregistrements(flux_du_classeur(xls));
    std::size_t k = 0;
    while (k < e.size() && e[k].type != 0x000A) ++k;
    return {{e.begin(), e.begin() + static_cast<std::ptrdiff_t>(k + 1)},
            {e.begin() + static_cast<std::ptrdiff_t>(k + 1), e.end()}};
}

// A legacy workbook of several sheets, each written by the export alone; the strings are those of
// the last sheet (the others should hold numbers and dates only). `date1904` changes the date
// system the globals declare, `cachees` the sheets marked hidden.
inline QByteArray xls(const std::vector<std::pair<QString, QList<QList<tableur::Valeur>>>>& feuilles,
                      bool date1904 = false, const std::vector<bool>& cachees = {}) {
    std::vector<std::vector<Enregistrement>> flux_feuilles;
    std::vector<Enregistrement> globales, declarations;
    for (const auto& [nom, lignes] : feuilles) {
        auto [g, f] = parties(tableur::ecrire_xls(nom, lignes));
        flux_feuilles.push_back(f);
        for (const Enregistrement& r : g)
            if (r.type == 0x0085) declarations.push_back(r);
        globales = g;
    }
    std::vector<Enregistrement> tete;
    for (Enregistrement r : globales) {
        if (r.type == 0x0022 && date1904) r.donnees = QByteArray::fromHex("0100");
        if (r.type == 0x0085) {
            for (std::size_t i = 0; i < declarations.size(); ++i) {
                if (i < cachees.size() && cachees[i]) declarations[i].donnees[4] = 1;
                tete.push_back(declarations[i]);
            }
            continue;
        }
        tete.push_back(r);
    }
    // Each sheet's place in the stream, written into its declaration.
    qsizetype place = joindre(tete).size();
    std::size_t rang = 0;
    for (Enregistrement& r : tete) {
        if (r.type != 0x0085) continue;
        essai_archives::ecrit32(r.donnees, 0, static_cast<std::uint32_t>(place));
        place += joindre(flux_feuilles[rang++]).size();
    }
    QByteArray flux = joindre(tete);
    for (const auto& f : flux_feuilles) flux += joindre(f);
    return compose(flux);
}

}  // namespace essai_classeurs
