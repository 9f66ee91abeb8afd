// CTest label: journal
// The fault sentence, the fault hooks on every kind of thread, and the crash dump.
#include "stockage/journal.h"

#include "socle/erreurs.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <stdexcept>
#include <thread>

namespace {

// Every expected sentence ends with this tail, so the table below holds only what stands between
// the parentheses.
const QString FIN = QStringLiteral(
    ". Le programme continue et votre travail est gardé ; le détail est dans le journal (Profil \u203A Ouvrir le "
    "journal).");

// Each row compares the whole sentence, not a fragment, so any change of wording in
// phrase_du_defaut shows up here. An empty type falls back to "Erreur", and a blank message leaves
// the type alone, without the colon.
TEST(PhraseDuDefaut, genre_et_premiere_ligne_du_message) {
    struct Cas {
        QString type;
        QString message;
        QString attendu;  // between the parentheses
    };
    // One message over the limit and one exactly on it: 200 characters are cut to 160, while 160
    // pass whole. Together they catch a limit that is off by one.
    const QString deux_cents(200, QLatin1Char('a'));
    const QString cent_soixante(160, QLatin1Char('b'));
    // 170 characters outside the BMP: two UTF-16 units each, cut by characters.
    QString emojis;
    // The loop gives 340 UTF-16 units and the row expects left(320), which is 160 whole
    // characters. A cut at 160 units would keep only 80 of them.
    for (int i = 0; i < 170; ++i) emojis += QString::fromUcs4(U"\U0001F4DA");
    // The message rows fix how its line is chosen: leading blank lines and spaces go, but the two
    // spaces after "Première ligne" stay. A carriage return before the line feed belongs to the
    // line end, and a no-break space counts as blank.
    const Cas cas[] = {
        {QStringLiteral("ErreurApi"), QStringLiteral("500: Le serveur a échoué."),
         QStringLiteral("ErreurApi : 500: Le serveur a échoué.")},
        {QStringLiteral("HorsLigne"), QString(), QStringLiteral("HorsLigne")},
        {QStringLiteral("HorsLigne"), QStringLiteral(" \t\n \u00A0"), QStringLiteral("HorsLigne")},
        {QStringLiteral("ValeurRefusee"), QStringLiteral("\n\n   Première ligne  \nseconde ligne\n"),
         QStringLiteral("ValeurRefusee : Première ligne  ")},
        {QStringLiteral("ValeurRefusee"), QStringLiteral("ligne\r\nautre"), QStringLiteral("ValeurRefusee : ligne")},
        {QStringLiteral("Erreur"), deux_cents, QStringLiteral("Erreur : ") + deux_cents.left(160)},
        {QStringLiteral("Erreur"), cent_soixante, QStringLiteral("Erreur : ") + cent_soixante},
        {QStringLiteral("Erreur"), emojis, QStringLiteral("Erreur : ") + emojis.left(320)},
        {QString(), QStringLiteral("sans genre"), QStringLiteral("Erreur : sans genre")},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(journal::phrase_du_defaut(c.type, c.message),
                  QStringLiteral("Un défaut du poste est survenu (") + c.attendu + QLatin1Char(')') + FIN)
            << c.message.toStdString();
    }
}

namespace essai {
// A class nested in a template inside a namespace has a qualified name with both "::" and "<int>"
// in it. Only the last part, "Panne", is expected as the type.
template <class T> struct Enveloppe {
    struct Panne : std::runtime_error {
        Panne() : std::runtime_error("panne enveloppée") {}
    };
};
}  // namespace essai

TEST(DefautEnCours, nomme_le_genre_sans_son_espace_de_noms) {
    // Throws through the callable and describes the result inside the handler, because
    // defaut_en_cours takes no exception argument and reads the one being handled.
    auto decrire = [](auto lancer) {
        try {
            lancer();
        } catch (...) {
            return journal::defaut_en_cours(QStringLiteral("essai"));
        }
        // Reached only when the callable does not throw. The empty Defaut then fails the type
        // comparison below.
        return journal::Defaut{};
    };
    struct Cas {
        journal::Defaut defaut;
        const char* type;
        const char* message;
    };
    // ErreurApi puts its status before the text, hence "503: ". The thrown int has no what() to
    // read, so its type is still named but its message is empty.
    const Cas cas[] = {
        {decrire([] { throw ErreurApi(503, QStringLiteral("Service indisponible")); }), "ErreurApi",
         "503: Service indisponible"},
        {decrire([] { throw std::runtime_error("à l'exécution"); }), "runtime_error", "à l'exécution"},
        {decrire([] { throw essai::Enveloppe<int>::Panne(); }), "Panne", "panne enveloppée"},
        {decrire([] { throw 42; }), "int", ""},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(c.defaut.type, QLatin1String(c.type));
        // The expected messages hold accents and must be decoded as UTF-8. Read as Latin-1, each
        // accented letter would become two characters.
        EXPECT_EQ(c.defaut.message, QString::fromUtf8(c.message));
        EXPECT_EQ(c.defaut.lieu, QStringLiteral("essai"));
        // Only the start of the first frame is checked, since function names and addresses change
        // from one build to the next.
        EXPECT_TRUE(c.defaut.pile.startsWith(QStringLiteral("  #0 "))) << c.defaut.pile.toStdString();
    }
}

// What the hooks told, and from which thread.
struct Avis {
    // The hook runs on whichever thread failed, so both lists are filled under this lock. The
    // tests read them without it, once the failing thread has been joined or waited for.
    QMutex verrou;
    QStringList phrases;
    // Grows together with phrases: entry i is the thread that delivered sentence i.
    QList<Qt::HANDLE> fils;
    // The hook captures this object by address, so it must be removed before the object goes away.
    void installer() {
        journal::installer_les_crochets([this](const QString& phrase) {
            QMutexLocker garde(&verrou);
            phrases << phrase;
            fils << QThread::currentThreadId();
        });
    }
};

// Gives each test its own log in a temporary folder and a hook that records what it is told.
class Crochets : public ::testing::Test {
protected:
    void SetUp() override {
        chemin_ = journal::installer_le_journal(dossier_.chemin());
        avis_.installer();
    }
    // An empty hook replaces the recording one while avis_ still exists. Left in place, it would
    // point into a destroyed fixture at the next failure.
    void TearDown() override { journal::installer_les_crochets({}); }
    // A log that cannot be opened reads as empty text, for which enregistrement returns an empty
    // list.
    QString contenu() const {
        QFile f(chemin_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The lines of the CRITICAL record of the uncaught failure, from its first line on.
    QStringList enregistrement(const QString& fil) const {
        const QStringList l = contenu().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < l.size(); ++i) {
            // Matching the end of the line leaves out whatever precedes the level. The thread name
            // between brackets picks the record of one thread.
            if (l[i].endsWith(QStringLiteral(" CRITICAL mirevo_bureau [") + fil +
                              QStringLiteral("] Exception non rattrapée"))) {
                // The list runs on to the end of the log, not just to the end of the record, so
                // tests check a minimum size and then read the lines by position.
                return l.mid(i);
            }
        }
        return {};
    }

    soutien::DossierTemporaire dossier_;
    QString chemin_;
    Avis avis_;
};

TEST_F(Crochets, un_defaut_est_ecrit_en_critique_puis_dit_en_une_phrase) {
    try {
        throw HorsLigne(QStringLiteral("Le serveur ne répond pas."));
    } catch (...) {
        journal::crochet(journal::defaut_en_cours(QStringLiteral("événement Timer adressé à QTimer")));
    }
    const QStringList l = enregistrement(QStringLiteral("principal"));
    // Lines up to l[4] are read next, so a shorter record must stop the test here: header, type
    // with message, place, stack title, first frame.
    ASSERT_GE(l.size(), 5) << contenu().toStdString();
    EXPECT_EQ(l[1], QStringLiteral("HorsLigne : Le serveur ne répond pas."));
    EXPECT_EQ(l[2], QStringLiteral("Lieu : événement Timer adressé à QTimer"));
    EXPECT_EQ(l[3], QStringLiteral("Pile (appel le plus récent en premier) :"));
    EXPECT_TRUE(l[4].startsWith(QStringLiteral("  #0 ")));
    ASSERT_EQ(avis_.phrases.size(), 1);
    EXPECT_EQ(avis_.phrases[0],
              journal::phrase_du_defaut(QStringLiteral("HorsLigne"), QStringLiteral("Le serveur ne répond pas.")));
}

TEST_F(Crochets, un_avertissement_qui_echoue_ne_fait_pas_echouer_le_crochet) {
    // Takes the place of the fixture's hook. The record must reach the log even when the notice
    // throws, so logging may not depend on the notice having succeeded.
    journal::installer_les_crochets([](const QString&) { throw std::runtime_error("relais détruit"); });
    try {
        throw ValeurRefusee(QStringLiteral("Valeur refusée."));
    } catch (...) {
        journal::crochet(journal::defaut_en_cours(QStringLiteral("essai")));  // returns normally
    }
    EXPECT_FALSE(enregistrement(QStringLiteral("principal")).isEmpty()) << contenu().toStdString();
}

// The exception leaves executer() and must be caught by FilSurveille: one that escaped a thread
// would end the process. The class name appears in the expected place line, so renaming the class
// changes that text.
class FilQuiEchoue : public journal::FilSurveille {
protected:
    void executer() override { throw ErreurApi(503, QStringLiteral("Service indisponible")); }
};

TEST_F(Crochets, fil_qt_qui_echoue_journal_a_son_nom_et_la_phrase_part_de_son_fil) {
    FilQuiEchoue fil;
    // Set before start() so that the thread bears this name from its first instruction. It is
    // expected both between the brackets and in the place line.
    fil.setObjectName(QStringLiteral("fil-essai"));
    bool fini = false;
    // Without a receiver object the lambda runs directly in the finishing thread. A plain bool is
    // enough because it is read only after wait() has returned.
    QObject::connect(&fil, &QThread::finished, [&fini] { fini = true; });
    fil.start();
    ASSERT_TRUE(fil.wait(QDeadlineTimer(20000)));
    EXPECT_TRUE(fini);
    const QStringList l = enregistrement(QStringLiteral("fil-essai"));
    ASSERT_GE(l.size(), 3) << contenu().toStdString();
    EXPECT_EQ(l[1], QStringLiteral("ErreurApi : 503: Service indisponible"));
    EXPECT_EQ(l[2], QStringLiteral("Lieu : corps du fil FilQuiEchoue « fil-essai »"));
    ASSERT_EQ(avis_.phrases.size(), 1);
    EXPECT_EQ(avis_.phrases[0],
              journal::phrase_du_defaut(QStringLiteral("ErreurApi"), QStringLiteral("503: Service indisponible")));
    // The sentence is delivered on the failing thread itself, so a receiver that touches the
    // interface has to pass it on to the window's thread.
    EXPECT_NE(avis_.fils[0], QThread::currentThreadId());
}

TEST_F(Crochets, fil_ordinaire_sa_sortie_voulue_ne_laisse_rien_son_echec_est_journalise) {
    // With glibc, pthread_exit unwinds the stack like an exception, and a catch (...) that
    // swallows it makes the process abort. executer_le_fil must therefore let it through and
    // record nothing.
    std::thread sortie(
        [] { journal::executer_le_fil(QStringLiteral("serveur de retour OAuth"), [] { ::pthread_exit(nullptr); }); });
    sortie.join();
    EXPECT_TRUE(enregistrement(QStringLiteral("oauth-retour")).isEmpty());
    EXPECT_TRUE(avis_.phrases.isEmpty());
    EXPECT_FALSE(contenu().contains(QStringLiteral("Exception non rattrapée")));

    // This thread names itself, within the 15 characters Linux allows. That name goes between the
    // brackets, while the text given to executer_le_fil becomes the place line.
    std::thread echec([] {
        ::pthread_setname_np(::pthread_self(), "oauth-retour");
        journal::executer_le_fil(QStringLiteral("serveur de retour OAuth"),
                                 [] { throw std::runtime_error("port déjà pris"); });
    });
    echec.join();
    const QStringList l = enregistrement(QStringLiteral("oauth-retour"));
    ASSERT_GE(l.size(), 3) << contenu().toStdString();
    EXPECT_EQ(l[1], QStringLiteral("runtime_error : port déjà pris"));
    EXPECT_EQ(l[2], QStringLiteral("Lieu : serveur de retour OAuth"));
    ASSERT_EQ(avis_.phrases.size(), 1);
    EXPECT_TRUE(avis_.phrases[0].contains(QStringLiteral("(runtime_error : port déjà pris)")));
}

// ----- The crash dump, in child processes -------------------------------------------------------

volatile int profondeur_sans_fin = 1;

// Uses up the stack. Each call holds at least the 256-byte buffer, so 8 MiB would be gone in at
// most 32768 calls. The volatile flag keeps the compiler from treating the recursion as endless
// and removing it.
int descendre(int n) {
    volatile char tampon[256];
    tampon[0] = static_cast<char>(n);
    if (profondeur_sans_fin == 0) return n;
    // Adding after the call keeps each frame alive; a plain tail call could be turned into a loop
    // that uses no stack.
    return descendre(n + 1) + tampon[0];
}

// An overflow raises a signal, not a C++ exception, so no handler around executer() can record it
// and the dump is the only trace.
class FilQuiDeborde : public journal::FilSurveille {
protected:
    void executer() override { descendre(0); }
};

// A thread overflows its stack: the dump is still written, from its alternate stack.
SCENARIO_ENFANT(debordement) {
    QCoreApplication application(argc, argv);
    // The folder comes from the parent test, which looks for journal/plantages.log in it once this
    // process is dead.
    journal::installer_le_journal(QString::fromLocal8Bit(argv[1]));
    FilQuiDeborde fil;
    fil.setObjectName(QStringLiteral("fil-deborde"));
    fil.start();
    fil.wait();
    // Reached only if the overflow did not kill the process; the parent expects SIGSEGV and would
    // then fail.
    return 0;
}

// The window thread aborts while a worker waits.
SCENARIO_ENFANT(abandon) {
    QCoreApplication application(argc, argv);
    journal::installer_le_journal(QString::fromLocal8Bit(argv[1]));
    // Set once the worker has its name. Without this wait the abort could come first, and the dump
    // would not show "fil-attente".
    std::atomic<bool> pret{false};
    std::thread attente([&pret] {
        ::pthread_setname_np(::pthread_self(), "fil-attente");
        pret = true;
        for (;;) QThread::msleep(1);
    });
    while (!pret.load()) QThread::yieldCurrentThread();
    std::abort();
}

// Each scenario runs in a child started from this same program, because the fatal signal would
// otherwise end the whole test run. The parent then checks how the child died and what it left on
// disk.
TEST(Plantage, le_signal_fatal_laisse_les_piles_de_chaque_fil_dans_plantages_log) {
    struct Cas {
        const char* scenario;
        int signal;
        const char* courant;  // name of the crashing thread
        const char* autre;    // name of another thread whose stack is written
    };
    // On Linux the main thread bears the program's file name cut to 15 characters, the length of
    // "test_noyau_jour". Renaming the test program changes this value.
    for (const Cas c : {Cas{"debordement", SIGSEGV, "fil-deborde", "test_noyau_jour"},
                        Cas{"abandon", SIGABRT, nullptr, "fil-attente"}}) {
        soutien::DossierTemporaire donnees;
        soutien::Enfant enfant(soutien::Enfant::moi_meme(),
                               {QStringLiteral("--enfant=") + QLatin1String(c.scenario), donnees.chemin()},
                               soutien::environnement_enfant(donnees.chemin()));
        const soutien::Issue issue = enfant.fin();
        ASSERT_TRUE(issue.termine) << c.scenario;
        EXPECT_EQ(issue.signal, c.signal) << c.scenario << " " << issue.erreurs.constData();
        const QString dump = QString::fromUtf8(donnees.lire(QStringLiteral("journal/plantages.log")));
        EXPECT_TRUE(dump.contains(QStringLiteral("=== Erreur fatale : signal %1 ").arg(c.signal)))
            << dump.toStdString();
        const QRegularExpression courant(
            QStringLiteral("\nFil courant \\d+ « ([^»]+) » \\(appel le plus récent en premier\\) :\n"));
        const QRegularExpressionMatch m = courant.match(dump);
        ASSERT_TRUE(m.hasMatch()) << dump.toStdString();
        // The abandon scenario gives nullptr: the header must be there, but its thread name is not
        // compared.
        if (c.courant) {
            EXPECT_EQ(m.captured(1), QLatin1String(c.courant));
        }
        if (c.autre) {
            // The second line of the pattern asks for an address, so a thread header with no frame
            // under it does not match.
            const QRegularExpression autre(
                QStringLiteral("\nFil \\d+ « %1 » :\n[^\n]+\\[0x").arg(QLatin1String(c.autre)));
            EXPECT_TRUE(autre.match(dump).hasMatch()) << dump.toStdString();
        }
        // Frames follow the header, most recent first, and the dump is closed.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("appel le plus récent en premier\\) :\n[^\n]+\\[0x[0-9a-f]+\\]\n"))
                .match(dump)
                .hasMatch())
            << dump.toStdString();
        // This closing line comes last, so its presence shows that the dump was not cut short by a
        // second fault.
        EXPECT_TRUE(dump.contains(QStringLiteral("=== Fin du relevé ===\n"))) << dump.toStdString();
        EXPECT_EQ(soutien::mode(donnees.fichier(QStringLiteral("journal/plantages.log"))), 0600);
    }
}

}  // namespace
