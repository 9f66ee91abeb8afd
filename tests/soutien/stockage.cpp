/*
 * Reaches base files below the stores' own code and captures Qt's log. The raw helpers each open a
 * connection for the length of one call. The capture side replaces Qt's message handler, and
 * `noter` fills one process-wide record under its lock, which the `JournalCapture` methods then
 * read.
 */
#include "stockage.h"

#include "stockage/base.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <stdexcept>

namespace soutien {

void sql_brut(const QString& chemin, std::string_view sql) {
    base::Connexion c(chemin);
    c.executer(sql);
}

QString valeur_brute(const QString& chemin, std::string_view sql) {
    base::Connexion c(chemin);
    base::Requete r = c.preparer(sql);
    return r.pas() ? r.qtexte(0) : QString();
}

void abimer_la_table(const QString& chemin, std::string_view table) {
    long long page = 0;
    long long taille = 0;
    {
        base::Connexion c(chemin);
        // Brings pages still in the write-ahead log into the main file; otherwise a later read
        // could take the intact copy from the log and miss the damage.
        c.executer("PRAGMA wal_checkpoint(TRUNCATE)");
        base::Requete r = c.preparer("SELECT rootpage FROM sqlite_master WHERE name = ?");
        r.lier(1, table);
        if (!r.pas()) throw std::runtime_error("table absente");
        page = r.entier(0);
        base::Requete t = c.preparer("PRAGMA page_size");
        t.pas();
        taille = t.entier(0);
    }
    QFile f(chemin);
    if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("fichier illisible");
    // SQLite numbers pages from 1: with 4096-byte pages, root page 3 starts at byte 8192.
    f.seek((page - 1) * taille);
    f.write(QByteArray(static_cast<int>(taille), '\xAB'));
}

namespace {

// The four lists grow together, so one index means the same message in each.
struct Capture {
    QMutex verrou;
    QStringList messages;
    QList<QtMsgType> types;
    QStringList categories;
    QStringList textes;
    QtMessageHandler precedent = nullptr;
};

// Qt's handler is a plain function without a context argument, so its state has to be reachable
// statically.
Capture& capture() {
    static Capture c;
    return c;
}

// Nothing is passed on to the previous handler: captured messages are kept here only.
void noter(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
    Capture& c = capture();
    QMutexLocker garde(&c.verrou);
    c.messages << QString::fromUtf8(contexte.category ? contexte.category : "") + QStringLiteral(": ") + message;
    c.types << type;
    c.categories << QString::fromUtf8(contexte.category ? contexte.category : "");
    c.textes << message;
}

}  // namespace

JournalCapture::JournalCapture() {
    Capture& c = capture();
    QMutexLocker garde(&c.verrou);
    c.messages.clear();
    c.types.clear();
    c.categories.clear();
    c.textes.clear();
    // Installed with the lock still held, so a message from another thread waits until the lists
    // are cleared and `precedent` is stored.
    c.precedent = qInstallMessageHandler(noter);
}

JournalCapture::~JournalCapture() { qInstallMessageHandler(capture().precedent); }

QStringList JournalCapture::messages() const {
    QMutexLocker garde(&capture().verrou);
    return capture().messages;
}

int JournalCapture::erreurs_contenant(const QString& texte) const {
    QMutexLocker garde(&capture().verrou);
    int n = 0;
    for (qsizetype i = 0; i < capture().messages.size(); ++i) {
        // Searches the prefixed form, so `texte` may match the category too, whereas `contenant`
        // looks at the bare message.
        if (capture().types[i] == QtCriticalMsg && capture().messages[i].contains(texte)) ++n;
    }
    return n;
}

int JournalCapture::contenant(const QString& texte) const {
    QMutexLocker garde(&capture().verrou);
    int n = 0;
    // Adds 0 or 1: a message holding `texte` twice counts once.
    for (const QString& t : std::as_const(capture().textes)) n += t.contains(texte);
    return n;
}

QStringList JournalCapture::lignes(const QString& categorie) const {
    QMutexLocker garde(&capture().verrou);
    QStringList l;
    for (qsizetype i = 0; i < capture().textes.size(); ++i)
        if (capture().categories[i] == categorie) l << capture().textes[i];
    return l;
}

QList<QtMsgType> JournalCapture::niveaux(const QString& categorie) const {
    QMutexLocker garde(&capture().verrou);
    QList<QtMsgType> l;
    for (qsizetype i = 0; i < capture().types.size(); ++i)
        if (capture().categories[i] == categorie) l << capture().types[i];
    return l;
}

}  // namespace soutien
