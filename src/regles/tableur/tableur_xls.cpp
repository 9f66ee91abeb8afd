// Excel 97-2003 workbooks, read by FreeXL in a child process (`mirevo-xls`): a damaged file that
// brings FreeXL down, or makes it spin or leak, ends that process only. The bytes go to a user-only
// temporary file, handed to the child as its standard input and removed as soon as the child is
// started; the child writes the cells in the frames of `trames_xls.h`, read back here under a
// bound on time and on size. What it writes on its standard error (a sanitizer's report, a
// library's complaint) goes to the log once it has ended, its first ERREURS_MAX bytes.
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/trames_xls.h"
#include "socle/heritage.h"
#include "socle/litteral.h"
#include "stockage/journal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <cmath>

MIREVO_CATEGORIE(journal_xls, "mirevo_bureau.xls")

namespace tableur {

namespace {

using litteral::u;

// The child's standard error kept for the log, at most; the rest is counted.
constexpr qsizetype ERREURS_MAX = 16 * 1024;
// The child's pipes are read in slices this long, its standard error drained at each.
constexpr int TRANCHE_MS = 50;

// The child's standard error, its first ERREURS_MAX bytes kept.
struct Erreurs {
    QByteArray gardees;
    qint64 omises = 0;
    void prendre(const QByteArray& morceau) {
        const qsizetype place = std::max<qsizetype>(0, ERREURS_MAX - gardees.size());
        gardees += morceau.left(place);
        omises += std::max<qsizetype>(0, morceau.size() - place);
    }
    // One entry of the log, when the child wrote anything.
    void journaliser(const QString& programme) const {
        if (gardees.isEmpty()) return;
        QString texte = QString::fromUtf8(gardees).trimmed();
        if (omises > 0) texte += u("\n… (%1 octets de plus omis)").arg(omises);
        qCWarning(journal_xls).noquote() << u("Le lecteur de classeurs .xls (%1) a écrit sur sa sortie d'erreur :\n%2")
                                                .arg(QFileInfo(programme).fileName(), texte);
    }
};

QString phrase_ne_s_ouvre_pas() { return u("Ce fichier Excel (.xls) ne s'ouvre pas."); }
// Without its reader the workstation still reads the same workbook saved as .xlsx.
QString phrase_sans_lecteur() {
    return u("Ce fichier est au vieux format Excel (.xls) : ouvrez-le dans Excel et enregistrez-le au format .xlsx, "
             "puis recommencez.");
}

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

// The rows gathered from the child's frames, in the order the format fixes: the sheet, then each
// row and its cells, then the end. Any other order is a bad frame.
class Assemblage {
public:
    void recevoir(const trames_xls::Trame& t) {
        using trames_xls::Genre;
        if (fini_) throw trames_xls::TrameInvalide("frame after the end");
        if (!feuille_ && t.genre != Genre::Feuille) throw trames_xls::TrameInvalide("no sheet frame first");
        switch (t.genre) {
        case Genre::Feuille:
            if (feuille_ || t.charge.isEmpty()) throw trames_xls::TrameInvalide("sheet frame");
            feuille_ = true;
            systeme_1904_ = t.charge[0] == '\1';
            nom_ = QString::fromUtf8(t.charge.sliced(1));
            return;
        case Genre::Ligne:
            if (lignes_.size() >= LIGNES_XLS_MAX || trop_) throw trames_xls::TrameInvalide("too many rows");
            lignes_.append(QList<Valeur>());
            return;
        case Genre::TropDeLignes: trop_ = true; return;
        case Genre::Fin:
            if (trames_xls::fin(t.charge) != static_cast<std::uint32_t>(lignes_.size()))
                throw trames_xls::TrameInvalide("row count");
            fini_ = true;
            return;
        default: break;
        }
        if (lignes_.isEmpty() || trop_) throw trames_xls::TrameInvalide("cell outside a row");
        QList<Valeur>& ligne = lignes_.back();
        if (ligne.size() >= COLONNES_MAX) throw trames_xls::TrameInvalide("too many cells");
        ligne.append(valeur(t));
    }

    bool fini() const { return fini_; }
    bool trop() const { return trop_; }
    FeuilleLue feuille() { return {std::move(lignes_), nom_}; }

private:
    Valeur valeur(const trames_xls::Trame& t) const {
        using trames_xls::Genre;
        switch (t.genre) {
        case Genre::Entier: return static_cast<long long>(trames_xls::entier(t.charge));
        case Genre::Reel: {
            const double d = trames_xls::reel(t.charge);
            if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9e18) return static_cast<long long>(d);
            return d;
        }
        case Genre::Texte: return QString::fromUtf8(t.charge);
        case Genre::Date: {
            const QString texte = QString::fromUtf8(t.charge);
            if (const auto d = date_de_freexl(texte, systeme_1904_)) return *d;
            return texte;
        }
        default: return QString();
        }
    }

    QList<QList<Valeur>> lignes_;
    QString nom_;
    bool feuille_ = false;
    bool systeme_1904_ = false;
    bool trop_ = false;
    bool fini_ = false;
};

// The child, killed and waited for whatever way the reading ends.
struct Enfant {
    QProcess processus;
    ~Enfant() {
        if (processus.state() != QProcess::NotRunning) {
            processus.kill();
            processus.waitForFinished(5000);
        }
    }
};

// The running program's folder, without a QCoreApplication when there is none.
QString dossier_du_programme() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

}  // namespace

QString _programme_xls() {
    const QString voisin = dossier_du_programme() + QStringLiteral("/mirevo-xls");
    if (QFileInfo(voisin).isExecutable()) return voisin;
#ifdef MIREVO_LECTEUR_XLS_CONSTRUIT
    // The tests and benchmarks run from folders of their own in the build tree.
    return QString::fromUtf8(MIREVO_LECTEUR_XLS_CONSTRUIT);
#else
    return voisin;
#endif
}

FeuilleLue _lire_xls_par(const QByteArray& octets, const LecteurXls& lecteur) {
    if (!QFileInfo(lecteur.programme).isExecutable()) throw FichierIllisible(phrase_sans_lecteur());
    Enfant enfant;
    QProcess& p = enfant.processus;
    {
        QTemporaryFile fichier;  // created readable and writable by the user only
        if (!fichier.open() || fichier.write(octets) != octets.size() || !fichier.flush())
            throw FichierIllisible(phrase_ne_s_ouvre_pas());
        fichier.close();
        p.setProgram(lecteur.programme);
        p.setArguments(lecteur.arguments);
        p.setStandardInputFile(fichier.fileName());  // opened by `start`, before it returns
        // The child receives its three channels only, none of the workstation's descriptors, in a
        // session of its own without the terminal the workstation may have been started from.
        heritage::a_part(p);
        p.start(QIODevice::ReadOnly);
        fichier.remove();
    }
    QElapsedTimer temps;
    temps.start();
    const auto reste = [&] { return static_cast<int>(std::max<qint64>(0, lecteur.delai_ms - temps.elapsed())); };
    if (!p.waitForStarted(std::max(1, reste())))
        throw FichierIllisible(p.error() == QProcess::FailedToStart ? phrase_sans_lecteur() : phrase_ne_s_ouvre_pas());

    Erreurs erreurs;
    // Whatever way the reading ends, what the child said goes to the log.
    struct Journaliser {
        Erreurs& erreurs;
        QProcess& p;
        QString programme;
        ~Journaliser() {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
            erreurs.prendre(p.readAllStandardError());
            erreurs.journaliser(programme);
        }
    } journaliser{erreurs, p, lecteur.programme};
    Assemblage assemblage;
    QByteArray tampon;
    qint64 recus = 0;
    try {
        for (bool ouvert = true; ouvert;) {
            if (reste() == 0) throw FichierIllisible(phrase_ne_s_ouvre_pas());
            ouvert = p.waitForReadyRead(std::min(reste(), TRANCHE_MS)) || p.state() != QProcess::NotRunning;
            erreurs.prendre(p.readAllStandardError());
            const QByteArray morceau = p.readAllStandardOutput();
            recus += morceau.size();
            if (recus > lecteur.octets_max) throw FichierIllisible(phrase_ne_s_ouvre_pas());
            tampon += morceau;
            qsizetype position = 0;
            while (const auto t = trames_xls::suivante(tampon, position)) assemblage.recevoir(*t);
            tampon.remove(0, position);
        }
    } catch (const trames_xls::TrameInvalide&) {
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    }
    // (waitForFinished is false for a child already ended)
    if (p.state() != QProcess::NotRunning) p.waitForFinished(std::max(1, reste()));
    if (p.state() != QProcess::NotRunning || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !tampon.isEmpty() || !assemblage.fini())
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    // A filled row past those read would be lost without a word: the file is refused instead.
    if (assemblage.trop()) throw FichierIllisible(phrase_trop_de_lignes());
    return assemblage.feuille();
}

FeuilleLue _lire_xls(const QByteArray& octets) {
    LecteurXls lecteur;
    lecteur.programme = _programme_xls();
    return _lire_xls_par(octets, lecteur);
}

}  // namespace tableur
