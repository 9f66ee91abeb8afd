// CTest label: journal
// The process entry: the real program started, quit and killed; the start sequence run by child
// processes whose window fails, or whose slots and threads fail while the loop runs.
#include "ui/cadre/app.h"

#include "socle/erreurs.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"
#include "stockage/config.h"
#include "stockage/journal.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/fenetre.h"
#include "ui/kit/widgets.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

// The folder the program is expected to create under XDG_DATA_HOME. The journal paths below and
// the obstacle placed in the way of the journal are built from it, so a renamed data folder is
// changed here once.
const QString DONNEES = QStringLiteral("Mirevo Bureau");

QString lire(const QString& chemin) { return soutien::lire_fichier(chemin); }

// The data folder of the program under a test folder used as XDG_DATA_HOME.
struct Poste {
    // A fresh folder for each test, so the journals hold the lines of one run. The tests declare
    // the Poste before the child process, which is therefore destroyed first, while its folder
    // still exists.
    soutien::DossierTemporaire racine;
    QString donnees() const { return racine.fichier(DONNEES); }
    QString journal() const { return donnees() + QStringLiteral("/journal/mirevo-bureau.log"); }
    QString plantages() const { return donnees() + QStringLiteral("/journal/plantages.log"); }
};

// Polled by the tests, so the file is read again on each call. The newline in the pattern makes
// sure the whole start line has reached the file before a test counts or matches lines.
bool a_demarre(const Poste& poste) { return lire(poste.journal()).contains(QStringLiteral(" démarré.\n")); }

TEST(Programme, demarre_hors_ecran_cree_son_dossier_pour_l_utilisateur_seul_et_quitte_proprement) {
    Poste poste;
    soutien::Enfant programme(soutien::programme_bureau(), {}, soutien::environnement_enfant(poste.racine.chemin()));
    ASSERT_TRUE(programme.attendre_que([&] { return a_demarre(poste); })) << lire(poste.journal()).toStdString();
    // Octal modes: 0700 lets the owner alone enter a folder, 0600 lets the owner alone read and
    // write a file. Group and others must get nothing.
    EXPECT_EQ(soutien::mode(poste.donnees()), 0700);
    EXPECT_EQ(soutien::mode(poste.donnees() + QStringLiteral("/journal")), 0700);
    EXPECT_EQ(soutien::mode(poste.journal()), 0600);
    EXPECT_EQ(soutien::mode(poste.plantages()), 0600);
    const QStringList lignes = lire(poste.journal()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one line: an ordinary start writes no warning beside its start line. The pattern
    // below is anchored at both ends and holds the version number, so it must follow each version
    // change.
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(
                "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} INFO mirevo_bureau \\[principal\\] Mirevo Ostrane "
                "0\\.26\\.0 démarré\\.$"))
            .match(lignes[0])
            .hasMatch())
        << lignes[0].toStdString();

    // A session's end: the windows close, the loop ends in the ordinary way.
    programme.signaler(SIGTERM);
    const soutien::Issue issue = programme.fin();
    ASSERT_TRUE(issue.termine);
    // No signal and status 0 together show that SIGTERM was handled. Left to its default action it
    // would kill the process, and the signal here would be SIGTERM instead of 0.
    EXPECT_EQ(issue.signal, 0);
    EXPECT_EQ(issue.code, 0) << issue.erreurs.constData();
    // The crash log exists from the start, since its mode was checked above, but an ordinary end
    // leaves it empty.
    EXPECT_TRUE(lire(poste.plantages()).isEmpty());
}

TEST(Programme, tue_par_sigsegv_laisse_son_releve_dans_plantages_log) {
    Poste poste;
    soutien::Enfant programme(soutien::programme_bureau(), {}, soutien::environnement_enfant(poste.racine.chemin()));
    // The signal waits for the start line; sent sooner, it could strike a process not yet ready to
    // write its record.
    ASSERT_TRUE(programme.attendre_que([&] { return a_demarre(poste); }));
    programme.signaler(SIGSEGV);
    const soutien::Issue issue = programme.fin();
    ASSERT_TRUE(issue.termine);
    // After writing its record the program must still die of the signal itself: an ordinary exit,
    // even with an error status, would give another value here.
    EXPECT_EQ(issue.signal, SIGSEGV);
    const QString releve = lire(poste.plantages());
    EXPECT_TRUE(releve.contains(QStringLiteral("=== Erreur fatale : signal 11 SIGSEGV"))) << releve.toStdString();
    // Expects a thread number, a name that is not empty, then at once a first stack line ending in
    // a hexadecimal address between brackets. A heading without any frame does not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Fil courant \\d+ « [^»]+ » \\(appel le plus récent en premier\\) :\n"
                                                  "[^\n]*\\[0x[0-9a-f]+\\]\n"))
                    .match(releve)
                    .hasMatch())
        << releve.toStdString();
    // The program's own functions are named in the stack.
    EXPECT_TRUE(releve.contains(QStringLiteral("mirevo-bureau("))) << releve.toStdString();
}

TEST(Programme, un_dossier_de_donnees_impossible_arrete_le_demarrage_avec_le_statut_1) {
    soutien::DossierTemporaire racine;
    // A plain file stands where the data home should be, so no folder can be created beneath it.
    // Unlike withdrawn permissions, this obstacle also holds when the tests run as root.
    racine.ecrire(QStringLiteral("fichier"), "pas un dossier");
    soutien::Enfant programme(soutien::programme_bureau(), {},
                              soutien::environnement_enfant(racine.fichier(QStringLiteral("fichier"))));
    const soutien::Issue issue = programme.fin();
    ASSERT_TRUE(issue.termine);
    EXPECT_EQ(issue.code, 1);
    EXPECT_TRUE(QString::fromUtf8(issue.erreurs).contains(QStringLiteral("Impossible de créer le dossier")))
        << issue.erreurs.constData();
}

// ----- The start sequence in child processes ----------------------------------------------------

SCENARIO_ENFANT(fenetre_qui_echoue) {
    // The window factory fails in place of building anything. Its return type is written out
    // because a body that only throws would be deduced as void, which does not convert to the
    // pointer a factory must return.
    return app::main(argc, argv, []() -> std::unique_ptr<Fenetre> {
        throw ValeurRefusee(QStringLiteral("La fenêtre n'a pas pu s'ouvrir."));
    });
}

TEST(Demarrage, une_fenetre_qui_echoue_finit_avec_le_statut_1_et_le_defaut_au_journal) {
    Poste poste;
    // The test binary runs itself again; the name after `--enfant=` must be that of a
    // SCENARIO_ENFANT above.
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=fenetre_qui_echoue")},
                           soutien::environnement_enfant(poste.racine.chemin()));
    const soutien::Issue issue = enfant.fin();
    ASSERT_TRUE(issue.termine);
    // An exception nobody caught would end in std::terminate and, by default, SIGABRT. Signal 0
    // with status 1 shows it was caught and turned into an ordinary failure.
    EXPECT_EQ(issue.signal, 0);
    EXPECT_EQ(issue.code, 1);
    const QStringList lignes = lire(poste.journal()).split(QLatin1Char('\n'));
    ASSERT_GE(lignes.size(), 3) << lire(poste.journal()).toStdString();
    EXPECT_TRUE(lignes[0].endsWith(QStringLiteral(" CRITICAL mirevo_bureau [principal] Exception non rattrapée")))
        << lignes[0].toStdString();
    EXPECT_EQ(lignes[1], QStringLiteral("ValeurRefusee : La fenêtre n'a pas pu s'ouvrir."));
    EXPECT_EQ(lignes[2], QStringLiteral("Lieu : démarrage du poste"));
    // The window never came: the start line was not written.
    EXPECT_FALSE(lire(poste.journal()).contains(QStringLiteral("démarré.")));
}

// Its exception leaves the thread's body, so the base class has to catch it. The class name is
// part of the journal text expected below: renaming the class means changing that text too.
class FilQuiEchoue : public journal::FilSurveille {
protected:
    void executer() override { throw ErreurApi(503, QStringLiteral("Service indisponible")); }
};

// Written by the patient thread and read by the main one, hence atomic. It is global so that it
// can still be read once the thread object is deleted.
std::atomic<bool> patient_interrompu{false};

class FilPatient : public journal::FilSurveille {
protected:
    void executer() override {
        while (!isInterruptionRequested()) QThread::msleep(1);
        // Reached only after an interruption request, so true proves the thread was asked to stop
        // and had the time to leave its loop.
        patient_interrompu = true;
    }
};

// One line per fact, in the form that `dit` reads back. The brackets keep an empty text distinct
// from a line that was never printed, and std::endl flushes each line at once, in case the child
// dies later.
void dire(const char* quoi, const QString& texte) {
    std::cout << quoi << " : [" << texte.toStdString() << "]" << std::endl;
}

// Calls `suite` once `condition` holds, checked on the window thread's loop.
void quand(QObject* contexte, std::function<bool()> condition, std::function<void()> suite) {
    // The timer belongs to `contexte`, so the polling ends with it and `suite` is not called on a
    // destroyed window.
    auto* guet = new QTimer(contexte);
    QObject::connect(guet, &QTimer::timeout, contexte, [guet, condition, suite] {
        if (!condition()) return;
        // Stopped before `suite` runs: should that open a loop of its own, the timer cannot fire a
        // second time. The deletion is deferred because this code runs inside the timer's own
        // signal.
        guet->stop();
        guet->deleteLater();
        suite();
    });
    guet->start(5);
}

// A fault while the window is being built, one in a slot, one in a background thread; a thread
// still running at quit.
SCENARIO_ENFANT(fautes_en_marche) {
    // Becomes null by itself when the thread object is deleted, which is how the last line printed
    // tells a released thread from one still kept.
    QPointer<QThread> patient;
    const int code = app::main(argc, argv, [&patient]() {
        // Delivered by a local loop while the window does not exist yet: told to nobody.
        QEventLoop boucle;
        QTimer::singleShot(0, [] { throw ValeurRefusee(QStringLiteral("Panne pendant la construction.")); });
        // The quit is put off by one more timer, so that the throwing slot has had its turn before
        // the loop ends. The loop must survive that exception to get there.
        QTimer::singleShot(0, &boucle, [&boucle] { QTimer::singleShot(0, &boucle, &QEventLoop::quit); });
        boucle.exec();

        // French for display, Qt's own texts included; new files for their owner only.
        dire("langue", QLocale().name());
        dire("annuler", QCoreApplication::translate("QPlatformTheme", "Cancel"));
        QFile essai(config::dossier_donnees() + QStringLiteral("/essai-du-masque"));
        if (essai.open(QIODevice::WriteOnly)) essai.close();
        dire("masque", QString::number(soutien::mode(essai.fileName()), 8));

        auto fenetre = std::make_unique<Fenetre>();
        Fenetre* f = fenetre.get();
        patient = chargement::garder(new FilPatient());
        patient->setObjectName(QStringLiteral("fil-patient"));
        patient->start();
        // Fires once a loop runs after this factory has returned. The banner is printed before the
        // throw, so "départ" shows what the construction fault left in it: nothing.
        QTimer::singleShot(0, f, [f] {
            dire("départ", f->bandeau_erreur->texte());
            throw ErreurApi(500, QStringLiteral("Panne dans un créneau."));
        });
        quand(
            f, [f] { return !f->bandeau_erreur->texte().isEmpty(); },
            [f] {
                dire("créneau", f->bandeau_erreur->texte());
                auto* fil = static_cast<FilQuiEchoue*>(chargement::garder(new FilQuiEchoue()));
                fil->setObjectName(QStringLiteral("fil-echoue"));
                fil->start();
                // The banner still holds the 500 fault at this point, so waiting for any text
                // would succeed at once; "503" singles out the thread's own fault.
                quand(
                    f, [f] { return f->bandeau_erreur->texte().contains(QStringLiteral("503")); },
                    [f] {
                        dire("fil", f->bandeau_erreur->texte());
                        // The window closes while the patient thread is still running, which
                        // leaves its stopping to the end of `app::main`.
                        f->close();
                    });
            });
        return fenetre;
    });
    // The thread was asked to stop before `main` returned, then released.
    std::cout << "patient : [" << (patient_interrompu ? "interrompu" : "en cours") << (patient ? ", gardé" : "") << "]"
              << std::endl;
    return code;
}

// Returns the text between the brackets of the line labelled `quoi`, possibly empty, or "<rien>"
// if there is no such line. The label enters the pattern unescaped, so it must hold no regular
// expression sign.
QString dit(const QByteArray& sortie, const char* quoi) {
    const QRegularExpression ligne(QStringLiteral("^%1 : \\[(.*)\\]$").arg(QString::fromUtf8(quoi)),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = ligne.match(QString::fromUtf8(sortie));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<rien>");
}

TEST(Demarrage, les_defauts_en_marche_sont_journalises_et_dits_dans_le_bandeau_la_boucle_continue) {
    struct Cas {
        bool journal_possible;
    };
    for (const Cas c : {Cas{true}, Cas{false}}) {
        Poste poste;
        // A file takes the name of the journal folder, so the log cannot be opened there, while
        // the data folder around it stays usable.
        if (!c.journal_possible) poste.racine.ecrire(DONNEES + QStringLiteral("/journal"), "un fichier à sa place");
        // A system in English: the program sets French for display itself.
        QProcessEnvironment env = soutien::environnement_enfant(poste.racine.chemin());
        // LC_ALL outranks LANG and the other LC_ variables, so the French expected below cannot
        // come from the machine running the test.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=fautes_en_marche")}, env);
        const soutien::Issue issue = enfant.fin();
        ASSERT_TRUE(issue.termine);
        EXPECT_EQ(issue.signal, 0);
        EXPECT_EQ(issue.code, 0) << issue.erreurs.constData();
        EXPECT_EQ(dit(issue.sortie, "langue"), QStringLiteral("fr_FR"));
        EXPECT_EQ(dit(issue.sortie, "annuler"), QStringLiteral("Annuler"));
        EXPECT_EQ(dit(issue.sortie, "masque"), QStringLiteral("600"));
        EXPECT_EQ(dit(issue.sortie, "départ"), QString());
        EXPECT_EQ(
            dit(issue.sortie, "créneau"),
            journal::phrase_du_defaut(QStringLiteral("ErreurApi"), QStringLiteral("500: Panne dans un créneau.")));
        EXPECT_EQ(dit(issue.sortie, "fil"),
                  journal::phrase_du_defaut(QStringLiteral("ErreurApi"), QStringLiteral("503: Service indisponible")));
        // The exact text also excludes ", gardé": the thread was both interrupted and deleted by
        // the time `app::main` returned.
        EXPECT_EQ(dit(issue.sortie, "patient"), QStringLiteral("interrompu"));

        // Without a log file the records go to the standard error stream.
        const QString texte = c.journal_possible ? lire(poste.journal()) : QString::fromUtf8(issue.erreurs);
        EXPECT_EQ(QFile::exists(poste.journal()), c.journal_possible);
        // Three faults, three records: the construction, the slot and the thread. With a log file,
        // two of them carry [principal] and the third the name of its thread.
        EXPECT_EQ(texte.count(QStringLiteral("Exception non rattrapée")), 3) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("ValeurRefusee : Panne pendant la construction.")));
        EXPECT_TRUE(texte.contains(QStringLiteral("ErreurApi : 500: Panne dans un créneau.\nLieu : événement ")))
            << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("ErreurApi : 503: Service indisponible\n"
                                                  "Lieu : corps du fil FilQuiEchoue « fil-echoue »")))
            << texte.toStdString();
        if (c.journal_possible) {
            EXPECT_TRUE(
                texte.contains(QStringLiteral(" CRITICAL mirevo_bureau [fil-echoue] Exception non rattrapée\n")));
            EXPECT_EQ(texte.count(QStringLiteral(" CRITICAL mirevo_bureau [principal] Exception non rattrapée\n")), 2);
        }
    }
}

// ----- Pieces of the sequence --------------------------------------------------------------------

TEST(Demarrage, mode_enregistre_applique_seulement_s_il_est_exactement_un_mode) {
    // The stored text must match exactly, with no trimming or change of case: "Clair" and " clair"
    // both fall back to "sombre", as do an empty or unknown value.
    const std::pair<const char*, const char*> cas[] = {
        {"clair", "clair"}, {"sombre", "sombre"}, {"Clair", "sombre"},
        {"", "sombre"},     {"bleu", "sombre"},   {" clair", "sombre"},
    };
    for (const auto& [enregistre, applique] : cas) {
        EXPECT_EQ(app::mode_a_appliquer(QString::fromUtf8(enregistre)), QLatin1String(applique)) << enregistre;
    }
}

TEST(Fenetre, signaler_ecrit_le_bandeau_du_haut_et_fermer_le_vide) {
    soutien::DossierTemporaire donnees;
    Fenetre fenetre(donnees.chemin());
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Mirevo Ostrane"));
    ASSERT_TRUE(fenetre.bandeau_erreur);
    // The window is not shown in this test, so isVisible would be false whatever the banner did;
    // isHidden reads the banner's own state.
    EXPECT_TRUE(fenetre.bandeau_erreur->isHidden());
    EXPECT_EQ(fenetre.bandeau_erreur->objectName(), QStringLiteral("bandeau_erreur"));

    fenetre.signaler(QStringLiteral("Un défaut du poste est survenu (Erreur)."));
    EXPECT_FALSE(fenetre.bandeau_erreur->isHidden());
    EXPECT_EQ(fenetre.bandeau_erreur->texte(), QStringLiteral("Un défaut du poste est survenu (Erreur)."));
    EXPECT_EQ(fenetre.bandeau_erreur->ton, QStringLiteral("erreur"));

    QPushButton* fermer = nullptr;
    for (QPushButton* b : fenetre.bandeau_erreur->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Fermer")) fermer = b;
    }
    ASSERT_NE(fermer, nullptr);
    fermer->click();
    EXPECT_TRUE(fenetre.bandeau_erreur->isHidden());
    EXPECT_TRUE(fenetre.bandeau_erreur->texte().isEmpty());
}

TEST(Registre, arreter_tous_interrompt_chaque_fil_garde_qui_est_ensuite_libere) {
    std::atomic<int> interrompus{0};
    QList<QPointer<QThread>> fils;
    for (int i = 0; i < 2; ++i) {
        QThread* fil = QThread::create([&interrompus] {
            while (!QThread::currentThread()->isInterruptionRequested()) QThread::msleep(1);
            ++interrompus;
        });
        fils << chargement::garder(fil);
        fil->start();
    }
    for (const QPointer<QThread>& fil : fils) EXPECT_TRUE(chargement::en_cours(fil));
    chargement::arreter_tous();
    // Read with no wait in between: `arreter_tous` must return only when the threads have
    // finished. They also hold a reference to this local counter, so none may outlive the test.
    EXPECT_EQ(interrompus.load(), 2);
    for (const QPointer<QThread>& fil : fils) EXPECT_FALSE(chargement::en_cours(fil));
    // Released on the window thread, then deleted.
    QCoreApplication::processEvents();
    // processEvents does not by itself carry out deleteLater outside a running loop, so the
    // deferred deletions are sent explicitly before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QThread>& fil : fils) EXPECT_TRUE(fil.isNull());
    chargement::arreter(fils[0]);  // destroyed: nothing to do
    EXPECT_FALSE(chargement::en_cours(nullptr));
}

}  // namespace
