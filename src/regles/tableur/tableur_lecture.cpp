// Reading a list file: the format it comes in, named or found in its content, and the reader that
// format goes through, up to the one table every format ends in.
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_json.h"
#include "regles/tableur/tableur_ods.h"
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/tableur_xlsx.h"
#include "regles/tableur/tableur_yaml.h"
#include "socle/litteral.h"

namespace tableur {

using litteral::u;

// ---- Reading a list file: its follower ----

namespace {
// The follower of the read running on this thread, or null when nobody follows it. Being
// thread_local, it lets reads on different threads each keep their own follower without locking.
thread_local const Suivi* suivi_du_fil = nullptr;
}  // namespace

LectureAnnulee::LectureAnnulee() : Erreur(u("Lecture annulée : le fichier n'est pas lu.")) {}

// Keeps the pointer found in place and installs the address of `suivi`, so followers can nest. The
// Suivi is not copied and must outlive this object.
SuiviDeLecture::SuiviDeLecture(const Suivi& suivi) : avant_(suivi_du_fil) { suivi_du_fil = &suivi; }

// Puts the earlier follower back, also when an exception unwinds the scope. Objects must therefore
// end in the reverse order of their creation, on the thread that made them.
SuiviDeLecture::~SuiviDeLecture() { suivi_du_fil = avant_; }

// The stop question comes before the progress call, so a cancelled read reports no further
// progress. The exception leaves through the reader that called, and `_lire_ods` has no catch
// clause for it.
void _pas(qint64 fait, qint64 total) {
    const Suivi* suivi = suivi_du_fil;
    if (!suivi) return;
    if (suivi->arreter && suivi->arreter()) throw LectureAnnulee();
    if (suivi->avancer) suivi->avancer(fait, total);
}

// ---- Reading a list file: the format and its reader ----

const QList<Format>& FORMATS() {
    static const QList<Format> F{
        {u("xlsx"), u("Excel (.xlsx)"), u("xlsx")},    {u("xls"), u("Excel 97-2003 (.xls)"), u("xls")},
        {u("ods"), u("LibreOffice (.ods)"), u("ods")}, {u("csv"), u("CSV (.csv)"), u("csv")},
        {u("tsv"), u("TSV (.tsv)"), u("tsv")},         {u("json"), u("JSON (.json)"), u("json")},
        {u("yaml"), u("YAML (.yaml)"), u("yaml")},
    };
    return F;
}

const QMap<QString, QString>& LIBELLES_FORMATS() {
    static const QMap<QString, QString> L = [] {
        QMap<QString, QString> l;
        for (const Format& f : FORMATS()) l.insert(f.code, f.libelle);
        return l;
    }();
    return L;
}

const QMap<QString, QString>& PAR_EXTENSION() {
    static const QMap<QString, QString> P = [] {
        QMap<QString, QString> p;
        for (const Format& f : FORMATS()) p.insert(f.extension, f.code);
        // Each Format carries one extension, so the aliases are added by hand: "liste.yml" is read
        // as yaml, "liste.txt" as csv.
        p.insert(u("xlsm"), u("xlsx"));
        p.insert(u("txt"), u("csv"));
        p.insert(u("yml"), u("yaml"));
        return p;
    }();
    return P;
}

namespace {

bool zip(const QByteArray& o) { return o.startsWith(QByteArrayLiteral("PK\x03\x04")); }
bool ole(const QByteArray& o) { return o.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")); }

}  // namespace

QString format_du_fichier(const QString& nom, const QByteArray& octets) {
    const QString n = nom.toLower();
    // The signature is tested before the name: a workbook saved as "liste.csv" still goes to a
    // workbook reader.
    if (zip(octets)) {
        const bool ods = n.endsWith(u(".ods")) || n.endsWith(u(".odt")) || octets.left(200).contains("opendocument");
        return ods ? u("ods") : u("xlsx");
    }
    if (ole(octets)) return u("xls");
    // Only the part after the last dot counts: "classe.6e.CSV" gives "csv". Without a dot the
    // extension is empty, has no entry in the map, and falls back to csv.
    const qsizetype point = n.lastIndexOf(QLatin1Char('.'));
    const QString extension = point < 0 ? QString() : n.mid(point + 1);
    return PAR_EXTENSION().value(extension, u("csv"));
}

Tableau lire(const QString& nom, const QByteArray& octets, const TypeImport* type_import, const QString& format) {
    if (octets.isEmpty()) throw FichierIllisible(u("Le fichier est vide."));
    const QString choisi = format.isEmpty() ? format_du_fichier(nom, octets) : format;
    // This catches an unknown code given by the caller, since `format_du_fichier` returns only
    // known ones. It also means the last branch below receives csv or tsv and nothing else.
    if (!LIBELLES_FORMATS().contains(choisi))
        throw FichierIllisible(u("Format non reconnu : choisissez-le dans la liste."));
    const bool classeur_zip = choisi == u("xlsx") || choisi == u("ods");
    // The choice may rest on the extension alone: plain text named "liste.xlsx" gets this far as
    // xlsx and is stopped here for want of the ZIP signature.
    if ((classeur_zip && !zip(octets)) || (choisi == u("xls") && !ole(octets)))
        throw FichierIllisible(
            u("Ce fichier n'est pas un ") + LIBELLES_FORMATS().value(choisi) +
            u(" : il est peut-être endommagé, ou d'un autre format — choisissez le bon dans la liste."));
    // Holds the rows and the sheet's name. The text formats fill only the rows, so the name stays
    // empty for them.
    FeuilleLue lu;
    if (choisi == u("xlsx"))
        lu = _lire_xlsx(octets);
    else if (choisi == u("ods"))
        lu = _lire_ods(octets);
    else if (choisi == u("xls"))
        lu = _lire_xls(octets);
    else if (choisi == u("json"))
        lu.first = _lire_json(octets);
    else if (choisi == u("yaml"))
        lu.first = _lire_yaml(octets);
    else
        lu.first = rangees_csv(octets, choisi == u("tsv") ? u("\t") : QString());
    Tableau tableau = _tableau(lu.first, lu.second, type_import);
    // The encoding remark concerns formats whose bytes are text; a workbook's bytes are a
    // container and are not examined.
    if (choisi == u("csv") || choisi == u("tsv") || choisi == u("json") || choisi == u("yaml"))
        if (const QString r = _remarque_d_encodage(octets); !r.isEmpty()) tableau.remarques << r;
    return tableau;
}

}  // namespace tableur
