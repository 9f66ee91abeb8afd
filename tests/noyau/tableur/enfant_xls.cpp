// CTest label: classeurs
// The legacy reader's child process seen from the workstation: the frames it writes, read back
// whole or refused, and the bounds the reader keeps on it (time, size, the way it ends). Stand-in
// children are this test program started again, each writing what one fault would.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/trames_xls.h"
#include "socle/litteral.h"
#include "soutien/enfant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

using tableur::Valeur;
using trames_xls::Genre;

namespace {

using litteral::u;

// The reader's wording is compared whole, so a change to the sentence there has to be made here
// too. Both the abnormal ends and the broken frames are expected to give it.
const char* const NE_S_OUVRE_PAS = "Ce fichier Excel (.xls) ne s'ouvre pas.";

// A pipe may take only part of the bytes, so the loop resumes at `fait` until all are gone. An
// error or a zero return gives up silently. Nothing is buffered in the process, so what was
// written is already in the pipe when a scenario kills itself or hangs.
void ecrire_tout(const std::string& s) {
    std::size_t fait = 0;
    while (fait < s.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, s.data() + fait, s.size() - fait);
        if (n <= 0) return;
        fait += static_cast<std::size_t>(n);
    }
}

// A sheet "Élèves" of one row holding `cellule`, then the end.
std::string une_ligne(const std::string& cellule = "KOFFI") {
    // With the default cell the stream is 38 bytes. Each frame has a 5-byte header (one for the
    // kind, four for the length), so the sheet takes 5 + 1 + 8 = 14 (the accented letters count
    // two bytes each), the row 5, the text 5 + 5 = 10 and the end 5 + 4 = 9. The scenarios below
    // cut at offsets counted from this layout, so a change here shifts their faults.
    std::string s;
    trames_xls::ecrire(s, Genre::Feuille, std::string(1, '\0') + "Élèves");
    trames_xls::ecrire(s, Genre::Ligne);
    trames_xls::ecrire(s, Genre::Texte, cellule);
    trames_xls::ecrire_fin(s, 1);
    return s;
}

// Gives the refusal's sentence, or an empty string when the workbook was read, so an unexpected
// success fails the comparison with the expected sentence. Any other exception passes through and
// fails the test.
QString refus(const QByteArray& octets, const tableur::LecteurXls& lecteur) {
    try {
        tableur::_lire_xls_par(octets, lecteur);
    } catch (const FichierIllisible& e) {
        return e.message();
    }
    return {};
}

// The child is this same test program, told by an argument such as `--enfant=xls_tue` which
// scenario to play. The default bounds, 30 s and 128 MiB, are wide so that a small scenario is
// judged on its own fault and not on a limit.
tableur::LecteurXls enfant(const char* scenario, int delai_ms = 30000, qint64 octets_max = qint64{128} << 20) {
    tableur::LecteurXls l;
    l.programme = soutien::Enfant::moi_meme();
    l.arguments = {u("--enfant=") + u(scenario)};
    l.delai_ms = delai_ms;
    l.octets_max = octets_max;
    return l;
}

}  // namespace

// What the child received on its standard input, and whether the temporary folder was already
// empty when it read it.
SCENARIO_ENFANT(xls_echo) {
    std::string recu;
    char morceau[4096];
    // Reads until the end of input, so the reader has to give the child a standard input that
    // ends. The bytes come back as the first cell, which lets the test compare them with what it
    // sent.
    for (ssize_t n; (n = ::read(STDIN_FILENO, morceau, sizeof morceau)) > 0;) recu.append(morceau, n);
    const bool vide = QDir(QDir::tempPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::string s;
    trames_xls::ecrire(s, Genre::Feuille, std::string(1, '\0') + (vide ? "vide" : "occupé"));
    trames_xls::ecrire(s, Genre::Ligne);
    trames_xls::ecrire(s, Genre::Texte, recu);
    trames_xls::ecrire_entier(s, -7);
    trames_xls::ecrire_reel(s, 12.5);
    trames_xls::ecrire_reel(s, 12.0);
    trames_xls::ecrire(s, Genre::Vide);
    trames_xls::ecrire(s, Genre::Ligne);
    trames_xls::ecrire(s, Genre::Date, "2014-03-12 18:30:00");
    trames_xls::ecrire(s, Genre::Date, "pas une date");
    trames_xls::ecrire_fin(s, 2);
    ecrire_tout(s);
    return 0;
}
SCENARIO_ENFANT(xls_tue) {
    // The first 12 bytes stop inside the 14-byte sheet frame, so the reader is left with an
    // incomplete frame when the signal ends the child.
    ecrire_tout(une_ligne().substr(0, 12));
    std::raise(SIGKILL);
    return 0;
}
SCENARIO_ENFANT(xls_bloque) {
    ecrire_tout(une_ligne().substr(0, 12));
    // The output stays open and silent far longer than the 1500 ms the test allows, so it is the
    // reader's time limit that has to end the wait.
    std::this_thread::sleep_for(std::chrono::hours(1));
    return 0;
}
SCENARIO_ENFANT(xls_deborde) {
    std::string s;
    // The explicit length 2 keeps the leading zero byte: built from the literal alone, the string
    // would stop there and be empty. The payload is that byte followed by the name "F".
    trames_xls::ecrire(s, Genre::Feuille, std::string("\0F", 2));
    ecrire_tout(s);
    // Each text frame weighs 200,005 bytes, so the 4 MiB (4,194,304 bytes) set by the test are
    // passed during the 21st cell. The row and cell counts stay within their limits, which leaves
    // size as the only reason to refuse.
    const std::string texte(200000, 'x');
    for (int r = 0; r < tableur::LIGNES_XLS_MAX; ++r) {
        s.clear();
        trames_xls::ecrire(s, Genre::Ligne);
        for (int c = 0; c < tableur::COLONNES_MAX; ++c) trames_xls::ecrire(s, Genre::Texte, texte);
        ecrire_tout(s);
    }
    return 0;
}
SCENARIO_ENFANT(xls_echoue) {
    // The frames are complete and correct here: only the exit code 1 tells the reader that the
    // result must not be kept.
    ecrire_tout(une_ligne());
    return 1;
}
SCENARIO_ENFANT(xls_genre_inconnu) {
    ecrire_tout(une_ligne().substr(0, 13) + std::string("Q\0\0\0\0", 5));
    return 0;
}
SCENARIO_ENFANT(xls_sans_fin) {
    const std::string s = une_ligne();
    // Nine bytes is exactly the end frame, a 5-byte header and a 4-byte count. What remains is
    // whole frames and a normal exit, so the missing end alone must cause the refusal.
    ecrire_tout(s.substr(0, s.size() - 9));
    return 0;
}
SCENARIO_ENFANT(xls_trame_coupee) {
    const std::string s = une_ligne();
    // Leaves the end frame with two of the four bytes of its count.
    ecrire_tout(s.substr(0, s.size() - 2));
    return 0;
}
SCENARIO_ENFANT(xls_apres_la_fin) {
    std::string s = une_ligne();
    trames_xls::ecrire(s, Genre::Ligne);
    ecrire_tout(s);
    return 0;
}
SCENARIO_ENFANT(xls_compte_faux) {
    std::string s = une_ligne();
    s.resize(s.size() - 9);
    // The true end frame is replaced by one announcing 3 rows where a single one was sent.
    trames_xls::ecrire_fin(s, 3);
    ecrire_tout(s);
    return 0;
}
SCENARIO_ENFANT(xls_cellule_sans_ligne) {
    std::string s;
    trames_xls::ecrire(s, Genre::Feuille, std::string("\0F", 2));
    trames_xls::ecrire(s, Genre::Texte, "x");
    trames_xls::ecrire_fin(s, 0);
    ecrire_tout(s);
    return 0;
}
SCENARIO_ENFANT(xls_trop_de_cellules) {
    std::string s;
    trames_xls::ecrire(s, Genre::Feuille, std::string("\0F", 2));
    trames_xls::ecrire(s, Genre::Ligne);
    // The `<=` writes one cell more than the limit in a single row.
    for (int c = 0; c <= tableur::COLONNES_MAX; ++c) trames_xls::ecrire_entier(s, c);
    trames_xls::ecrire_fin(s, 1);
    ecrire_tout(s);
    return 0;
}
SCENARIO_ENFANT(xls_trop_de_lignes) {
    std::string s;
    trames_xls::ecrire(s, Genre::Feuille, std::string("\0F", 2));
    for (int r = 0; r <= tableur::LIGNES_XLS_MAX; ++r) trames_xls::ecrire(s, Genre::Ligne);
    // The announced count matches the rows sent, one more than the limit, so the refusal can come
    // only from the limit and not from a wrong count.
    trames_xls::ecrire_fin(s, tableur::LIGNES_XLS_MAX + 1);
    ecrire_tout(s);
    return 0;
}
SCENARIO_ENFANT(xls_sans_feuille) {
    std::string s;
    trames_xls::ecrire(s, Genre::Ligne);
    trames_xls::ecrire_fin(s, 1);
    ecrire_tout(s);
    return 0;
}
SCENARIO_ENFANT(xls_ligne_au_dela) {
    std::string s = une_ligne();
    s.resize(s.size() - 9);
    // This frame is how a child says that the sheet has more rows than it may send. The reader
    // answers with the sentence about splitting the workbook, unlike a child that simply sends too
    // many rows, which gets the general refusal.
    trames_xls::ecrire(s, Genre::TropDeLignes);
    trames_xls::ecrire_fin(s, 1);
    ecrire_tout(s);
    return 0;
}

TEST(TramesXls, AllerRetourEtTramesRefusees) {
    std::string s;
    trames_xls::ecrire(s, Genre::Feuille, std::string(1, '\1') + "Élèves");
    trames_xls::ecrire(s, Genre::Ligne);
    // Too large for 32 bits, so a narrowed integer would show on the way back. The -0.125 that
    // follows is exact in binary, which allows a strict comparison.
    trames_xls::ecrire_entier(s, -9000000000LL);
    trames_xls::ecrire_reel(s, -0.125);
    trames_xls::ecrire(s, Genre::Texte, std::string(trames_xls::CHARGE_MAX + 10, 'a'));
    trames_xls::ecrire_fin(s, 1);
    const QByteArray o = QByteArray::fromStdString(s);
    // Given byte by byte, a frame comes out only once whole.
    qsizetype position = 0;
    // An incomplete frame gives an empty result and leaves `position` where it was, so a caller
    // can try again from the same place once more bytes have come.
    for (qsizetype k = 0; k < trames_xls::ENTETE + 8; ++k) EXPECT_FALSE(trames_xls::suivante(o.left(k), position));
    EXPECT_EQ(position, 0);
    const auto f = trames_xls::suivante(o, position);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->genre, Genre::Feuille);
    // The first payload byte is a flag and not part of the name, hence the `sliced(1)`. From here
    // each call moves `position` past one frame, so the checks must follow the order of writing.
    EXPECT_EQ(QString::fromUtf8(f->charge.sliced(1)), u("Élèves"));
    EXPECT_EQ(trames_xls::suivante(o, position)->genre, Genre::Ligne);
    EXPECT_EQ(trames_xls::entier(trames_xls::suivante(o, position)->charge), -9000000000LL);
    EXPECT_EQ(trames_xls::reel(trames_xls::suivante(o, position)->charge), -0.125);
    EXPECT_EQ(trames_xls::suivante(o, position)->charge.size(), trames_xls::CHARGE_MAX);  // cut when written
    EXPECT_EQ(trames_xls::fin(trames_xls::suivante(o, position)->charge), 1u);
    EXPECT_EQ(position, o.size());
    EXPECT_FALSE(trames_xls::suivante(o, position));

    // Refused from the header on, before the payload arrives.
    const std::vector<std::pair<const char*, QByteArray>> fautes{
        {"genre inconnu", QByteArray("Q", 1)},
        {"octet nul", QByteArray(1, '\0')},
        {"ligne avec une charge", QByteArray("L\1\0\0\0", 5)},
        {"entier de quatre octets", QByteArray("I\4\0\0\0", 5)},
        {"fin de huit octets", QByteArray("Z\10\0\0\0", 5)},
        {"texte trop long", QByteArray("T\1\0\4\0", 5)},
        {"longueur énorme", QByteArray("D\377\377\377\377", 5)},
    };
    // Lengths are little-endian: `T\1\0\4\0` announces 1 + 4 × 65536 = 262,145 bytes, and `\10` is
    // octal for 8. With only the header or the kind byte present, a throw shows that the fault is
    // found without waiting for the payload.
    for (const auto& [quoi, octets] : fautes) {
        qsizetype p = 0;
        EXPECT_THROW(trames_xls::suivante(octets, p), trames_xls::TrameInvalide) << quoi;
    }
}

TEST(EnfantXls, FichierRetireAvantLaLectureEtValeursRendues) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QByteArray ancien = qgetenv("TMPDIR");
    // The child finds its temporary folder through this variable, so it must be set before the
    // reader starts it. Pointing it at a new folder makes "empty" a meaningful answer.
    qputenv("TMPDIR", QFile::encodeName(dossier.path()));
    const QByteArray octets("le contenu du classeur");
    const auto [lignes, nom] = tableur::_lire_xls_par(octets, enfant("xls_echo"));
    qputenv("TMPDIR", ancien);
    // A null value means the variable did not exist before. The line above would leave it set but
    // empty, so it is removed.
    if (ancien.isNull()) qunsetenv("TMPDIR");

    // The child read the bytes from a file no folder holds any more.
    EXPECT_EQ(nom, u("vide"));
    ASSERT_EQ(lignes.size(), 2);
    // A whole real comes back as an integer (12.0 gives 12), while 12.5 stays a real and an empty
    // cell becomes an empty string. On the next row, a date that does not parse is kept as text.
    EXPECT_EQ(lignes[0], (QList<Valeur>{QString::fromLatin1(octets), -7LL, 12.5, 12LL, QString()}));
    EXPECT_EQ(lignes[1], (QList<Valeur>{QDateTime(QDate(2014, 3, 12), QTime(18, 30), Qt::UTC), u("pas une date")}));
    EXPECT_TRUE(QDir(dossier.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(EnfantXls, FinsAnormalesRefusees) {
    struct Cas {
        const char* scenario;
        int delai_ms;
        qint64 octets_max;
        const char* phrase;
    };
    // Two cases change the bounds: `xls_bloque` has 1500 ms so that time runs out quickly, and
    // `xls_deborde` has 4 MiB with a longer delay so that size is reached first.
    const std::vector<Cas> cas{
        {"xls_tue", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_bloque", 1500, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_deborde", 60000, qint64{4} << 20, NE_S_OUVRE_PAS},
        {"xls_echoue", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_genre_inconnu", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_sans_fin", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_trame_coupee", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_apres_la_fin", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_compte_faux", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_cellule_sans_ligne", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_trop_de_cellules", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_trop_de_lignes", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_sans_feuille", 30000, qint64{128} << 20, NE_S_OUVRE_PAS},
        {"xls_ligne_au_dela", 30000, qint64{128} << 20,
         "Le classeur dépasse 20 000 lignes : découpez-le en plusieurs fichiers."},
    };
    const QByteArray octets("\xD0\xCF\x11\xE0", 4);
    for (const Cas& c : cas)
        EXPECT_EQ(refus(octets, enfant(c.scenario, c.delai_ms, c.octets_max)), u(c.phrase)) << c.scenario;
    // Nothing of a child stays open in the reader's process once it has answered.
    const auto ouverts = [] { return QDir(u("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System).size(); };
    // Measured after the cases above have run, so anything the process opens once and keeps is
    // already counted.
    const qsizetype avant = ouverts();
    for (const char* scenario : {"xls_tue", "xls_echoue", "xls_genre_inconnu"})
        EXPECT_EQ(refus(octets, enfant(scenario)), u(NE_S_OUVRE_PAS)) << scenario;
    EXPECT_EQ(tableur::_lire_xls_par(octets, enfant("xls_echo")).first.size(), 2);
    EXPECT_EQ(ouverts(), avant);
    // Without its reader program (or with one that cannot run), the workbook is to be saved as .xlsx.
    const QString sans_lecteur = u("Ce fichier est au vieux format Excel (.xls) : ouvrez-le dans Excel et "
                                   "enregistrez-le au format .xlsx, puis recommencez.");
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    QFile inerte(dossier.filePath(u("mirevo-xls")));
    ASSERT_TRUE(inerte.open(QIODevice::WriteOnly));
    inerte.write("pas un programme");
    inerte.close();
    // The execute bit lets the file pass for a program although its content is plain text. This
    // covers a failed start, beside the path where nothing exists.
    inerte.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& programme : {dossier.filePath(u("absent")), inerte.fileName()}) {
        tableur::LecteurXls l;
        l.programme = programme;
        EXPECT_EQ(refus(octets, l), sans_lecteur) << programme.toStdString();
    }
    // The stand-in that answers well is read, so the refusals above are the faults'.
    EXPECT_EQ(tableur::_lire_xls_par(octets, enfant("xls_echo")).first.size(), 2);
}

TEST(EnfantXls, ProgrammeDuLecteurTrouve) {
    const QFileInfo programme(tableur::_programme_xls());
    EXPECT_TRUE(programme.isExecutable()) << programme.filePath().toStdString();
    EXPECT_EQ(programme.fileName(), u("mirevo-xls"));
}
