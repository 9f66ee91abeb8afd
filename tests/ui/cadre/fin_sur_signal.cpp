// CTest label: rien_perdu
// Every end of the program leaves its line in the log: a SIGTERM (or SIGINT, SIGHUP) sent while a
// question is up under a busy scope, asked from a zero-time timer as the roll call asks on F5, ends
// the program with status 0, the signal named in its log, nothing in the crash file, and the
// writes waiting in the queue still there; a close of the window names itself.
#include "soutien/enfant.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "ui/cadre/app.h"
#include "ui/cadre/fenetre.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString DONNEES = QStringLiteral("Mirevo Bureau");
const QString COMPTE = QStringLiteral("essai|enseignant");

QString lire(const QString& chemin) { return soutien::lire_fichier(chemin); }

struct Poste {
    soutien::DossierTemporaire racine;
    QString donnees() const { return racine.fichier(DONNEES); }
    QString journal() const { return donnees() + QStringLiteral("/journal/mirevo-bureau.log"); }
    QString plantages() const { return donnees() + QStringLiteral("/journal/plantages.log"); }
    QString repere() const { return racine.fichier(QStringLiteral("question-montree")); }
    // The folder of the account's queue the program holds open.
    QString file() const { return racine.fichier(QStringLiteral("file")); }
};

// The argument `--<cle>=<valeur>` of the child, empty when absent.
using soutien::argument;

}  // namespace

// The workstation with two writes waiting in an account's queue; once its window is shown, the
// question asked under the busy scope « Actualisation… » from a zero-time timer, as the roll call
// does; the file `--repere` is written once the question is on show, and nobody answers it.
SCENARIO_ENFANT(question_sous_le_voile) {
    const QString donnees = argument(argc, argv, QStringLiteral("file"));
    QDir().mkpath(donnees);
    const QString repere = argument(argc, argv, QStringLiteral("repere"));
    attente::FileDattente file(donnees, COMPTE);
    file.empiler(QStringLiteral("Appel — 6e A"), QStringLiteral("POST"), QStringLiteral("/appel/"),
                 Json{{"lignes", Json::array()}});
    file.empiler(QStringLiteral("Notes — Devoir"), QStringLiteral("POST"), QStringLiteral("/notes/"),
                 Json{{"notes", Json::array()}});
    const int code = app::main(argc, argv, [&repere]() {
        auto fenetre = std::make_unique<Fenetre>();
        Fenetre* f = fenetre.get();
        QTimer::singleShot(50, f, [f, repere] {
            occupation::occupe(f, QStringLiteral("Actualisation…"), [f, repere] {
                QTimer::singleShot(0, f, [f, repere] {
                    auto* guet = new QTimer(f);
                    QObject::connect(guet, &QTimer::timeout, guet, [guet, repere] {
                        if (!QApplication::activeModalWidget()) return;
                        guet->stop();
                        QFile marque(repere);
                        if (marque.open(QIODevice::WriteOnly)) marque.write("ok");
                    });
                    guet->start(10);
                    modale::confirmer(
                        f, QStringLiteral("Appel du jour"),
                        QStringLiteral("Des statuts marqués ne sont pas clôturés : actualiser quand même ?"),
                        QStringLiteral("Actualiser sans clôturer"));
                });
            });
        });
        return fenetre;
    });
    file.fermer();
    return code;
}

TEST(FinSurSignal, UnSignalSousUneQuestionFinitLeProgrammeEtLeDitAuJournal) {
    for (const auto& [sig, nom] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(nom);
        Poste poste;
        soutien::Enfant enfant(soutien::Enfant::moi_meme(),
                               {QStringLiteral("--enfant=question_sous_le_voile"),
                                QStringLiteral("--file=") + poste.file(), QStringLiteral("--repere=") + poste.repere()},
                               soutien::environnement_enfant(poste.racine.chemin()));
        ASSERT_TRUE(enfant.attendre_que([&] { return QFile::exists(poste.repere()); }, 60000))
            << lire(poste.journal()).toStdString();
        enfant.signaler(sig);
        const soutien::Issue issue = enfant.fin(60000);
        ASSERT_TRUE(issue.termine) << "le programme ne finit pas sous sa question";
        EXPECT_EQ(issue.signal, 0);
        EXPECT_EQ(issue.code, 0) << issue.erreurs.constData();
        const QString journal = lire(poste.journal());
        EXPECT_TRUE(journal.contains(QStringLiteral("Fin demandée par le signal ") + QString::fromLatin1(nom)))
            << journal.toStdString();
        EXPECT_TRUE(journal.contains(QStringLiteral("Mirevo Ostrane arrêté (sur un signal, statut 0).")))
            << journal.toStdString();
        EXPECT_TRUE(lire(poste.plantages()).isEmpty());
        // What waited in the queue is still there, whole.
        attente::FileDattente file(poste.file(), COMPTE);
        EXPECT_EQ(file.nombre(), 2);
        file.fermer();
    }
}

// A window closed by a close of its own leaves its line, and the program's end its own.
SCENARIO_ENFANT(fenetre_fermee) {
    return app::main(argc, argv, []() {
        auto fenetre = std::make_unique<Fenetre>();
        Fenetre* f = fenetre.get();
        QTimer::singleShot(50, f, [f] { f->close(); });
        return fenetre;
    });
}

TEST(FinSurSignal, LaFermetureDeLaFenetreSeDitAuJournal) {
    Poste poste;
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=fenetre_fermee")},
                           soutien::environnement_enfant(poste.racine.chemin()));
    const soutien::Issue issue = enfant.fin(60000);
    ASSERT_TRUE(issue.termine);
    EXPECT_EQ(issue.code, 0) << issue.erreurs.constData();
    const QString journal = lire(poste.journal());
    EXPECT_TRUE(journal.contains(QStringLiteral("Fenêtre principale fermée."))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("Mirevo Ostrane arrêté (fenêtre fermée, statut 0).")))
        << journal.toStdString();
}
