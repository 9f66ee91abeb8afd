// Excel 97-2003 workbooks read through FreeXL. FreeXL opens a path only: the bytes go to a
// user-only temporary file, removed as soon as FreeXL has opened it.
#include "regles/tableur.h"

#include <QFile>
#include <QTemporaryFile>

#include <freexl.h>

#include <cmath>

namespace tableur {

namespace {

QString u(const char* texte) { return QString::fromUtf8(texte); }

QString phrase_ne_s_ouvre_pas() { return u("Ce fichier Excel (.xls) ne s'ouvre pas."); }

// The workbook opened by FreeXL, closed whatever happens.
struct Poignee {
    const void* h = nullptr;
    ~Poignee() {
        if (h) freexl_close(h);
    }
};

// FreeXL gives a date cell as text (« 2014-03-12 », « 2014-03-12 08:30:00 », « 12:00:00 »), already
// under the workbook's date system. Its 1900 system names serial 60 « 1900-02-29 », a day the
// calendar lacks: that serial reads as 28 February 1900, as serial 59. A time alone stands on the
// system's day 0 (31 December 1899, or 1 January 1904).
std::optional<QDateTime> date_de_freexl(const QString& t, bool systeme_1904) {
    QDate jour = systeme_1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 31);
    QTime heure(0, 0);
    if (t.size() >= 10 && t[4] == QLatin1Char('-')) {
        const QString j = t.left(10);
        jour = j == QLatin1String("1900-02-29") ? QDate(1900, 2, 28) : QDate::fromString(j, Qt::ISODate);
        if (t.size() > 11) heure = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    } else {
        heure = QTime::fromString(t.left(8), QStringLiteral("HH:mm:ss"));
    }
    if (!jour.isValid() || !heure.isValid()) return std::nullopt;
    return QDateTime(jour, heure, Qt::UTC);
}

Valeur valeur_de(const FreeXL_CellValue& v, bool systeme_1904) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return static_cast<long long>(v.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        const double d = v.value.double_value;
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9e18) return static_cast<long long>(d);
        return d;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString t = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
        if (const auto d = date_de_freexl(t, systeme_1904)) return *d;
        return t;
    }
    default:
        return QString();
    }
}

}  // namespace

FeuilleLue _lire_xls(const QByteArray& octets) {
    Poignee p;
    {
        QTemporaryFile fichier;  // created readable and writable by the user only
        if (!fichier.open() || fichier.write(octets) != octets.size() || !fichier.flush())
            throw FichierIllisible(phrase_ne_s_ouvre_pas());
        const QByteArray chemin = QFile::encodeName(fichier.fileName());
        const int ouvert = freexl_open(chemin.constData(), &p.h);
        fichier.remove();
        if (ouvert != FREEXL_OK) throw FichierIllisible(phrase_ne_s_ouvre_pas());
    }
    unsigned info = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK || info != FREEXL_BIFF_PLAIN)
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    unsigned mode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(p.h, FREEXL_BIFF_DATEMODE, &mode);
    const bool systeme_1904 = mode == FREEXL_BIFF_DATEMODE_1904;
    unsigned feuilles = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_SHEET_COUNT, &feuilles) != FREEXL_OK || feuilles == 0)
        throw FichierIllisible(phrase_ne_s_ouvre_pas());

    unsigned short choisie = 0;
    QString nom;
    for (unsigned i = 0; i < feuilles && i < 65535; ++i) {
        const char* n = nullptr;
        if (freexl_get_worksheet_name(p.h, static_cast<unsigned short>(i), &n) != FREEXL_OK) continue;
        const QString texte_du_nom = n ? QString::fromUtf8(n) : QString();
        if (i == 0) nom = texte_du_nom;
        if (!_feuille_d_aide(texte_du_nom)) {
            choisie = static_cast<unsigned short>(i);
            nom = texte_du_nom;
            break;
        }
    }
    if (freexl_select_active_worksheet(p.h, choisie) != FREEXL_OK) throw FichierIllisible(phrase_ne_s_ouvre_pas());
    unsigned rangs = 0;
    unsigned short colonnes = 0;
    if (freexl_worksheet_dimensions(p.h, &rangs, &colonnes) != FREEXL_OK)
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    const unsigned lus = std::min<unsigned>(rangs, LIGNES_XLS_MAX);
    const unsigned short largeur = std::min<unsigned short>(colonnes, COLONNES_MAX);

    QList<QList<Valeur>> lignes;
    lignes.reserve(lus);
    FreeXL_CellValue v;
    for (unsigned r = 0; r < lus; ++r) {
        QList<Valeur> ligne;
        ligne.reserve(largeur);
        for (unsigned short c = 0; c < largeur; ++c) {
            if (freexl_get_cell_value(p.h, r, c, &v) != FREEXL_OK) v.type = FREEXL_CELL_NULL;
            ligne.append(valeur_de(v, systeme_1904));
        }
        lignes.append(std::move(ligne));
    }
    // A filled row past those read would be lost without a word: the file is refused instead.
    for (unsigned r = lus; r < rangs; ++r) {
        for (unsigned short c = 0; c < largeur; ++c) {
            if (freexl_get_cell_value(p.h, r, c, &v) != FREEXL_OK) continue;
            if (!texte(valeur_de(v, systeme_1904)).isEmpty()) throw FichierIllisible(phrase_trop_de_lignes());
        }
    }
    return {lignes, nom};
}

}  // namespace tableur
