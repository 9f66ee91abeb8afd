/*
 * Fills and refreshes the workstation's local mirror on background threads, and shows the first
 * download on a screen. Telechargement tries, waits and resumes until nothing is missing, while
 * Synchronisation replays the write queue and pulls in a single pass; each opens the stores it
 * needs inside executer and closes them before its final signal. EcranPremierChargement creates
 * the download in demarrer and follows it through signals only. When the user enters before the
 * end, confier_le_fil passes the thread on, and the thread holds back fini until repris() is
 * called, a stop is asked or its wait runs out: whoever takes over connects first, then calls
 * repris().
 */
#include "ui/cadre/chargement.h"

#include "api/instance.h"
#include "catalogue/ressources.h"
#include "socle/compte_fr.h"
#include "socle/jour_de_l_ecole.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/appel_hors_ligne.h"
#include "synchro/instantane.h"
#include "ui/kit/colonne.h"
#include "ui/kit/role.h"

#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <typeinfo>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace chargement {

namespace {

// After a pull, a teacher's classes' pupils kept for his roll calls offline: the school's pupil
// list is not his to pull.
void garder_les_classes_pour_l_appel(api::client::ClientApi& client, miroir::Miroir& miroir) {
    // Both threads come here as the last step of a pull, and skip it when the report is offline or
    // a stop was asked. A failure here is not caught locally: it reaches the caller's handler and
    // counts as a failure of the whole pass.
    synchro::garder_les_classes_de_l_enseignant(client, &miroir,
                                                jour_de_l_ecole::aujourdhui().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

namespace {

MIREVO_CATEGORIE(journal_synchro, "mirevo_bureau.synchro")

// A thread's stores and client copy closed at its end, mirror first; a failure to close is
// not the thread's outcome and is let go.
void fermer_en_silence(miroir::Miroir* miroir, attente::FileDattente* file, api::client::ClientApi& client) {
    // Each close has its own try, so that one that fails does not leave the next ones open. The
    // pointers are null when opening failed, or when a synchronisation had no use for the mirror.
    try {
        if (miroir) miroir->fermer();
    } catch (...) {
    }
    try {
        if (file) file->fermer();
    } catch (...) {
    }
    try {
        client.fermer();
    } catch (...) {
    }
}

// The text of the failure being handled (inside a catch block only).
QString texte_de_l_echec() {
    // Rethrows the current exception to sort it by type; with none being handled, a bare throw
    // would end the process.
    try {
        throw;
    } catch (const Erreur& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("défaut inconnu");
    }
}

// Logs at error level, with the failure being handled and its stack; never throws.
void consigner(const QString& ligne) noexcept {
    // The catch is what makes noexcept tenable: an exception leaving this function would terminate
    // the program from inside an error handler.
    try {
        journal::erreur(journal_synchro(), ligne);
    } catch (...) {
    }
}

// "1 234 lignes reçues", grouped the French way; no plural at 0 and 1.
QString lignes_recues(int lignes) {
    // The same ending serves the noun and the participle: 0 gives "0 ligne reçue", 1 gives "1
    // ligne reçue", 2 gives "2 lignes reçues".
    const QString s = lignes > 1 ? QStringLiteral("s") : QString();
    return compte_fr::entier(lignes) + QStringLiteral(" ligne") + s + QStringLiteral(" reçue") + s;
}

QString ressources_en_clair(int ressources) {
    return compte_fr::entier(ressources) + QStringLiteral(" ressource") +
           (ressources > 1 ? QStringLiteral("s") : QString());
}

}  // namespace

namespace {

// The titles of the reference lists an instance serves beside the catalogue (the university's
// fixed vocabularies): rows that screens only choose from, never list.
const QList<std::pair<QString, QString>>& TITRES_DES_LISTES() {
    // Built at the first call and kept for the life of the process, so the reference returned
    // stays valid.
    static const QList<std::pair<QString, QString>> titres = {
        {QStringLiteral("lmd-categories-ue"), QStringLiteral("Catégories d'UE (LMD)")},
        {QStringLiteral("lmd-diplomes"), QStringLiteral("Diplômes (LMD)")},
        {QStringLiteral("lmd-grades"), QStringLiteral("Grades (LMD)")},
        {QStringLiteral("lmd-natures-ue"), QStringLiteral("Natures d'UE (LMD)")},
        {QStringLiteral("lmd-types-composante"), QStringLiteral("Types de composante (LMD)")},
        {QStringLiteral("lmd-types-noeud"), QStringLiteral("Types de nœud (LMD)")},
        {QStringLiteral("lmd-types-resultat"), QStringLiteral("Types de résultat (LMD)")},
    };
    return titres;
}

}  // namespace

// The wait before the next try, from the number of fruitless tries in a row: none after 0, the
// first delay after 1, twice that after 2, four times after 3, and so on up to the last delay.
int delai_de_reprise_ms(int echecs_de_suite) {
    if (echecs_de_suite <= 0) return 0;
    qint64 delai = PREMIER_DELAI_DE_REPRISE_MS;
    // Stopping as soon as the ceiling is reached keeps the doubling from overflowing, however
    // large the count; the final min trims the last doubling when it goes past the ceiling.
    for (int i = 1; i < echecs_de_suite && delai < DERNIER_DELAI_DE_REPRISE_MS; ++i) delai *= 2;
    return static_cast<int>(std::min<qint64>(delai, DERNIER_DELAI_DE_REPRISE_MS));
}

QStringList manquantes(miroir::Miroir& miroir, const QStringList& plan) { return instantane::a_charger(miroir, plan); }

// Looks in the catalogue first, then in the reference lists, and otherwise makes a title from the
// name itself: "salles-de-classe" becomes "Salles de classe". A resource unknown to this program
// therefore still has a readable label on the progress line.
QString libelle_de(const QString& ressource) {
    if (const ressources::Ressource* entree = ressources::trouver(ressource)) return entree->titre;
    for (const auto& [nom, titre] : TITRES_DES_LISTES())
        if (nom == ressource) return titre;
    QString texte = ressource;
    texte.replace(QLatin1Char('-'), QLatin1Char(' '));
    texte = texte.toLower();
    // An empty name has no first character to raise, and is returned empty.
    if (!texte.isEmpty()) texte[0] = texte[0].toUpper();
    return texte;
}

// ---- The first download --------------------------------------------------------------------

Telechargement::Telechargement(const api::client::ClientApi& client, const QString& dossier, const QString& compte,
                               const QStringList& ressources, QObject* parent, int revision, bool flux,
                               horloge::Horloge& horloge)
    : journal::FilSurveille(parent),
      client(client.copie()),
      dossier(dossier),
      revision(revision),
      compte(compte),
      ressources(ressources),
      flux(flux),
      horloge_(horloge),
      plan_(ressources),
      flux_(flux),
      revision_(revision) {
    // The members with a trailing underscore (plan_, flux_, revision_) start as the arguments
    // given and are what the download really uses, since lire_les_capacites may replace them. The
    // client is a copy of the caller's, closed by this thread at its end.
    setObjectName(QStringLiteral("premier chargement"));
    // The signals carry these two types from this thread to the window's, and Qt can only queue
    // arguments whose types are registered. The static makes the registration happen once for all
    // instances.
    static const int enregistre = [] {
        qRegisterMetaType<synchro::Rapport>();
        return qRegisterMetaType<capacites::Capacites>();
    }();
    Q_UNUSED(enregistre);
}

// To be called before start(): executer looks at the flag once, ahead of its first try.
void Telechargement::demander_les_capacites() { capacites_a_lire_ = true; }

// Asks the instance what it serves, with the same growing waits as the download. On success the
// plan, the stream choice and the revision are replaced together and the failure count goes back
// to 0, so the download begins with all its tries. Returns false when the tries are used up or a
// stop was asked during a wait.
bool Telechargement::lire_les_capacites(int& echecs_de_suite) {
    for (;;) {
        std::optional<capacites::Capacites> lues;
        try {
            lues = api::instance::demander_capacites(client);
        } catch (...) {
        }
        if (lues) {
            plan_ = lues->ressources;
            flux_ = lues->sert(instantane::FONCTION);
            revision_ = lues->revision;
            Q_EMIT capacites_lues(*lues);
            echecs_de_suite = 0;
            return true;
        }
        ++echecs_de_suite;
        if (echecs_de_suite >= ESSAIS_SANS_PROGRES) return false;
        const int delai = delai_de_reprise_ms(echecs_de_suite);
        // Nothing has been counted yet, hence the two zeros: the screen only shows that it
        // reconnects, and when.
        Q_EMIT reconnexion(0, 0, delai);
        if (!patienter(delai)) return false;
    }
}

void Telechargement::repris() { repris_ = true; }

// Asks the thread to go on behind the workspace. The lock shared with attendre_la_reprise leaves
// two outcomes only: either the request comes first and the thread will wait for repris() before
// it concludes, or the conclusion has begun and false tells the caller that the thread can no
// longer be handed over.
bool Telechargement::confier() {
    std::lock_guard garde(garde_conclusion_);
    if (conclusion_) return false;
    confie_ = true;
    return true;
}

// Sleeps in slices of at most 100 ms so that a stop is noticed quickly: 250 ms is slept as 100,
// 100 and 50. Returns false if a stop was asked, even with a wait of 0, which otherwise returns
// true at once.
bool Telechargement::patienter(int ms) {
    const qint64 fin = horloge_.monotone_ms() + ms;
    while (horloge_.monotone_ms() < fin) {
        if (isInterruptionRequested()) return false;
        horloge_.dormir(std::min<qint64>(100, fin - horloge_.monotone_ms()));
    }
    return !isInterruptionRequested();
}

void Telechargement::executer() {
#ifdef Q_OS_LINUX
    // On a single slow core the window thread goes first: the workspace builds and answers while
    // the download (and the decoding threads it starts, which inherit this) takes what is left.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), PRIORITE_RETENUE);
#endif
    synchro::Rapport rapport;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
    // Mirror, then queue, then the client copy: the thread holds no connection while it waits.
    auto fermer = [&] { fermer_en_silence(miroir.get(), file.get(), client); };
    // The queue opens before the mirror. If either fails there is nothing to resume from, so the
    // thread concludes without trying the network.
    try {
        file = std::make_unique<attente::FileDattente>(dossier, compte);
        miroir = std::make_unique<miroir::Miroir>(dossier, compte);
    } catch (...) {
        const QString texte = texte_de_l_echec();
        consigner(QStringLiteral("Premier chargement : miroir illisible."));
        miroir.reset();
        fermer();
        conclure(false, rapport, QStringLiteral("La base de ce poste ne s'ouvre pas : ") + texte);
        return;
    }

    // Tries until everything came, the sign-in ended, a stop was asked, a fault that is not
    // passing came, or ESSAIS_SANS_PROGRES tries in a row brought nothing: each try resumes from
    // what the mirror keeps, and only what is still missing is asked again.
    QString message;
    // Shared by the reading of the capacities and the download loop: it counts tries in a row
    // without progress, not tries in all.
    int echecs_de_suite = 0;
    if (capacites_a_lire_ && !lire_les_capacites(echecs_de_suite)) {
        fermer();
        conclure(false, rapport, api::instance::PANNE_PASSAGERE);
        return;
    }
    // plan is what the coming try asks for and shrinks from one try to the next; plan_ stays the
    // whole list, against which the missing part is measured.
    QStringList plan = plan_;
    // Measured before the first try, since an earlier run may have left part of the plan in the
    // mirror: counting from the full plan would take that old work for progress. If the mirror
    // cannot say, the full plan is used.
    qsizetype reste_avant = plan_.size();
    try {
        reste_avant = manquantes(*miroir, plan_).size();
    } catch (...) {
    }
    for (;;) {
        message.clear();
        bool passagere = false;
        // The report's row count adds up over all tries, so this try's share is the difference
        // from here.
        const int avant = rapport.tirees;
        try {
            charger(*miroir, *file, rapport, plan);
        } catch (const HorsLigne&) {
            rapport.hors_ligne = true;
            passagere = true;
            message = QStringLiteral("Le réseau est tombé pendant le téléchargement.");
        } catch (...) {
            // Any other exception is not passing: the loop ends on it, and this message is what
            // the screen shows.
            message = QStringLiteral("Le téléchargement s'est interrompu : ") + texte_de_l_echec();
            consigner(QStringLiteral("Premier chargement interrompu."));
            rapport.erreurs << message;
        }
        if (message.isEmpty() && rapport.session_a_renouveler) {
            message = QStringLiteral("La session a expiré pendant le téléchargement.");
        } else if (message.isEmpty() && (!rapport.erreurs.isEmpty() || !rapport.inacheves.isEmpty())) {
            // Errors take precedence over unfinished resources in the message, and only the first
            // three are named to keep it short.
            const QStringList& liste = rapport.erreurs.isEmpty() ? rapport.inacheves : rapport.erreurs;
            message = QStringLiteral("Une partie n'a pas pu venir (") + liste.mid(0, 3).join(QStringLiteral("; ")) +
                      QStringLiteral(").");
            // Failures worth retrying (5xx, 408, 429, an unreadable page) and unfinished
            // resources are passing; refusals never reach the report's errors.
            passagere = true;
        }
        // The ways out that need no look at the mirror: success, a failure that waiting does not
        // cure, an expired session, or a stop. The message as it stands then decides the
        // conclusion, empty meaning complete.
        if (message.isEmpty() || !passagere || rapport.session_a_renouveler || isInterruptionRequested()) break;
        QStringList reste;
        try {
            reste = manquantes(*miroir, plan_);
        } catch (...) {
            break;
        }
        // A resource reported unfinished is asked again even if the mirror does not list it as
        // missing; the test avoids asking for it twice.
        for (const QString& r : std::as_const(rapport.inacheves))
            if (!reste.contains(r)) reste << r;
        if (reste.isEmpty()) {
            // Only failures on resources already whole (a catch-up): nothing is missing.
            message.clear();
            break;
        }
        // A try that brought rows, or finished a resource (even an empty one), made progress.
        const bool progres = rapport.tirees > avant || reste.size() < reste_avant;
        // For example, with 8 resources missing before a try and 7 after it, the count returns to
        // 0 even if no row came, and the next try starts without delay. With 8 still missing and
        // no new row, the count rises and the wait lengthens.
        reste_avant = reste.size();
        echecs_de_suite = progres ? 0 : echecs_de_suite + 1;
        if (echecs_de_suite >= ESSAIS_SANS_PROGRES) break;
        const int delai = delai_de_reprise_ms(echecs_de_suite);
        // The second figure is how many resources are already whole: 10 planned and 3 left gives
        // 7. It is held at 0 or above because unfinished resources added to the rest could make it
        // longer than the plan.
        Q_EMIT reconnexion(rapport.tirees, std::max(0, static_cast<int>(plan_.size() - reste.size())), delai);
        if (!patienter(delai)) break;
        plan = reste;
        // The next try's report of failures describes that try alone; its counts go on adding up.
        rapport.erreurs.clear();
        rapport.inacheves.clear();
        rapport.hors_ligne = false;
    }
    fermer();
    conclure(message.isEmpty(), rapport, message);
}

// One try. With the stream, the snapshot comes first, and a false return from it ends the try
// there; otherwise the same plan is then pulled in the ordinary way. Without the stream, only the
// pull runs and the essential moment is never announced. Failures leave either in the report or as
// exceptions, both sorted by executer.
void Telechargement::charger(miroir::Miroir& miroir, attente::FileDattente& file, synchro::Rapport& rapport,
                             const QStringList& plan) {
    // Asked again at every page: the user may queue writes while the thread pulls.
    const synchro::Proteges proteges = [&file] { return file.objets_en_attente(); };
    const synchro::Progression progression = [this](const synchro::Avancement& a) { sur_avancement(a); };
    const synchro::Arret arret = [this] { return isInterruptionRequested(); };
    if (flux_) {
        if (!synchro::par_instantane(client, miroir, plan, rapport, proteges, progression, arret,
                                     [this] { sur_essentiel(); })) {
            return;
        }
    }
    QStringList a_tirer = plan;
    // The first round pulls the whole plan, the later ones only what the round before left
    // unfinished. The list is emptied before each round, so what it holds after the loop is what
    // the last round could not finish.
    for (int tour = 0; tour < MAX_TOURS; ++tour) {
        rapport.inacheves = QStringList();
        synchro::tirer(client, miroir, a_tirer, &rapport, proteges, progression, revision_, arret);
        if (rapport.inacheves.isEmpty() || isInterruptionRequested() || rapport.session_a_renouveler) break;
        a_tirer = rapport.inacheves;
    }
    if (!rapport.hors_ligne && !isInterruptionRequested()) garder_les_classes_pour_l_appel(client, miroir);
}

void Telechargement::sur_essentiel() {
    // A try resumed after a cut finds the small resources already there: said once only.
    if (essentiel_dit_) return;
    // The flag also makes attendre_la_reprise wait at the end, since the screen may have let the
    // user in from this moment.
    essentiel_dit_ = true;
    Q_EMIT essentiel();
}

void Telechargement::sur_avancement(const synchro::Avancement& a) {
    Q_EMIT avance(a.rang, a.total, a.ressource, a.lignes);
}

// The wait must come before the signals: emitted earlier, they could reach a screen that has let
// go of the thread, before the workspace has connected to it. The stores are closed by then, in
// every path of executer.
void Telechargement::conclure(bool complet, const synchro::Rapport& rapport, const QString& message) {
    attendre_la_reprise();
    Q_EMIT fini(complet, rapport.ressources, rapport.tirees, message);
    Q_EMIT bilan(rapport);
}

void Telechargement::attendre_la_reprise() {
    bool confie = false;
    {
        std::lock_guard garde(garde_conclusion_);
        // Set under the lock together with the reading of confie_, so that a confier() arriving
        // later is refused rather than accepted by a thread that will not wait for it.
        conclusion_ = true;
        confie = confie_;
    }
    // Nobody entered early, so nobody is about to take the thread over: the screen is still
    // connected and is told at once.
    if (!essentiel_dit_ && !confie) return;
    // The wait is bounded, so a thread that is never taken over still ends, and looks every 100 ms
    // for repris() or a stop.
    const qint64 fin = horloge_.monotone_ms() + static_cast<qint64>(ATTENTE_DE_LA_REPRISE_SECONDES * 1000.0);
    for (;;) {
        if (repris_) return;
        if (isInterruptionRequested() || horloge_.monotone_ms() >= fin) return;
        horloge_.dormir(100);
    }
}

// ---- The everyday synchronisation ----------------------------------------------------------

Synchronisation::Synchronisation(const api::client::ClientApi& client, const QString& dossier, const QString& compte,
                                 const QStringList& ressources, QObject* parent, int revision, bool flux)
    : journal::FilSurveille(parent),
      client(client.copie()),
      dossier(dossier),
      compte(compte),
      ressources(ressources),
      revision(revision),
      flux(flux) {
    setObjectName(QStringLiteral("synchronisation"));
}

void Synchronisation::sur_avancement(const synchro::Avancement& a) {
    Q_EMIT avance(a.rang, a.total, a.ressource, a.lignes);
}

void Synchronisation::executer() {
    const api::client::SousCoupe sous_la_coupe(coupe_);
    synchro::Rapport rapport;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
    try {
        file = std::make_unique<attente::FileDattente>(dossier, compte);
        const synchro::Arret arret = [this] { return isInterruptionRequested(); };
        // One replay of this account at a time in the process: another synchronisation still
        // running (a workspace rebuilt, a thread that outlived its stop) is waited for.
        const attente::TourDeRejeu tour(*file, arret);
        // If a stop was asked before the turn came, nothing is done and fini carries an empty
        // report. The turn is given back at the end of the try block, before the queue it was
        // taken on is closed.
        if (tour.pris()) {
            if (!ressources.isEmpty()) {
                miroir = std::make_unique<miroir::Miroir>(dossier, compte);
                rapport = synchro::synchroniser(
                    client, *file, *miroir, ressources, revision,
                    [this](const synchro::Avancement& a) { sur_avancement(a); }, arret, flux);
                // The replay alone needs no mirror: with no resource to pull, the queue is sent
                // when it holds something, and otherwise the network is left alone.
                if (!rapport.hors_ligne && !isInterruptionRequested()) garder_les_classes_pour_l_appel(client, *miroir);
            } else if (file->nombre() > 0) {
                rapport = synchro::rejouer(client, *file, nullptr, arret);
            }
        }
    } catch (...) {
        const QString texte = texte_de_l_echec();
        consigner(QStringLiteral("Synchronisation interrompue."));
        // Starts again from an empty report: the counts of a pass that failed midway are dropped
        // and only the failure is told.
        rapport = synchro::Rapport();
        rapport.erreurs << QStringLiteral("Synchronisation interrompue : ") + texte;
    }
    fermer_en_silence(miroir.get(), file.get(), client);
    // Emitted on every path, failure and refused turn included, so a listener can count on it to
    // know that the pass is over.
    Q_EMIT fini(rapport);
}

// ---- The first-download screen -------------------------------------------------------------

EcranPremierChargement::EcranPremierChargement(api::client::ClientApi* client, const QString& dossier,
                                               const QString& compte, const QStringList& ressources, QWidget* parent,
                                               int revision, bool flux)
    : QWidget(parent),
      client(client),
      dossier(dossier),
      compte(compte),
      ressources(ressources),
      revision(revision),
      flux(flux) {
    QVBoxLayout* colonne = colonne::colonne_centree(this);

    auto* titre = new QLabel(QStringLiteral("Première ouverture"), this);
    titre->setObjectName(QStringLiteral("TitrePage"));
    titre->setAlignment(Qt::AlignCenter);
    colonne->addWidget(titre);

    auto* sous_titre = new QLabel(
        QStringLiteral("Le poste télécharge votre école pour pouvoir travailler sans réseau. Vous entrerez dès que "
                       "l'essentiel sera là, et le reste continuera pendant que vous travaillez."),
        this);
    sous_titre->setObjectName(QStringLiteral("SousTitre"));
    sous_titre->setWordWrap(true);
    sous_titre->setAlignment(Qt::AlignCenter);
    colonne->addWidget(sous_titre);

    barre = new QProgressBar(this);
    // At least 1, because a QProgressBar with a range of 0 to 0 turns into an endless busy
    // animation.
    barre->setRange(0, std::max<int>(static_cast<int>(ressources.size()), 1));
    barre->setValue(0);
    barre->setTextVisible(false);
    barre->setFixedHeight(6);
    colonne->addWidget(barre);

    etape = new QLabel(QStringLiteral("Préparation…"), this);
    etape->setAlignment(Qt::AlignCenter);
    colonne->addWidget(etape);

    compteur = new QLabel(this);
    compteur->setObjectName(QStringLiteral("SousTitre"));
    compteur->setAlignment(Qt::AlignCenter);
    colonne->addWidget(compteur);

    message = new QLabel(this);
    message->setProperty("role", QStringLiteral("erreur"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    colonne->addWidget(message);

    auto* rangee = new QHBoxLayout();
    bouton_reessayer = new QPushButton(QStringLiteral("Réessayer"), this);
    role::poser(bouton_reessayer, role::PRINCIPAL);
    bouton_entrer = new QPushButton(QStringLiteral("Entrer avec ce qui est déjà là"), this);
    rangee->addWidget(bouton_reessayer);
    rangee->addWidget(bouton_entrer);
    // Outside a dialog a button answers Space alone: Return and Enter press the one that has the
    // keyboard too.
    for (QPushButton* b : {bouton_reessayer, bouton_entrer}) b->setAutoDefault(true);
    colonne->addLayout(rangee);

    connect(bouton_reessayer, &QPushButton::clicked, this, [this] { demarrer(); });
    connect(bouton_entrer, &QPushButton::clicked, this, [this] { _entrer(); });
    // Hidden until there is a choice to make: _sur_fini shows both after a failure,
    // _sur_reconnexion the second one only. Nothing is downloaded until demarrer is called.
    _boutons(false);
}

void EcranPremierChargement::demarrer() {
    // A second call while the thread works does nothing, so two downloads never run from this
    // screen at once.
    if (en_cours(QPointer<QThread>(fil.data()))) return;
    _confie = false;
    message->clear();
    _boutons(false);
    etape->setText(QStringLiteral("Préparation…"));
    // Created without a parent: the thread is not one of the screen's children, and so can outlive
    // it once handed over.
    auto* nouveau = garder(new Telechargement(*client, dossier, compte, ressources, nullptr, revision, flux,
                                              horloge ? *horloge : horloge::systeme()));
    fil = nouveau;
    if (_capacites_a_lire) {
        nouveau->demander_les_capacites();
        connect(nouveau, &Telechargement::capacites_lues, this, [this](const capacites::Capacites& lues) {
            _capacites_a_lire = false;
            Q_EMIT capacites_lues(lues);
        });
    }
    connect(nouveau, &Telechargement::avance, this, &EcranPremierChargement::_sur_avance);
    connect(nouveau, &Telechargement::essentiel, this, &EcranPremierChargement::_sur_essentiel);
    connect(nouveau, &Telechargement::fini, this, &EcranPremierChargement::_sur_fini);
    connect(nouveau, &Telechargement::reconnexion, this, &EcranPremierChargement::_sur_reconnexion);
    // Started after all the connections, so that no early signal is lost.
    nouveau->start();
}

// The qualified name is needed: inside the class, arreter alone would mean this method. After a
// hand-over the pointer is empty, so the thread passed on is not stopped from here.
void EcranPremierChargement::arreter() { chargement::arreter(QPointer<QThread>(fil.data())); }

// Gives the running download to the caller, or null if the user did not enter ahead of its end or
// the thread is gone. The screen forgets the thread and stops following its progress and its end;
// the caller connects to it, then calls repris() to let it conclude.
Telechargement* EcranPremierChargement::confier_le_fil() {
    if ((!_en_avance && !_confie) || fil.isNull()) return nullptr;
    Telechargement* confie = fil.data();
    fil.clear();
    disconnect(confie, &Telechargement::avance, this, &EcranPremierChargement::_sur_avance);
    disconnect(confie, &Telechargement::fini, this, &EcranPremierChargement::_sur_fini);
    disconnect(confie, &Telechargement::reconnexion, this, &EcranPremierChargement::_sur_reconnexion);
    return confie;
}

void EcranPremierChargement::_sur_essentiel() {
    // Entered already while it reconnected, and handed over: the workspace follows it; a later
    // essential moment must not open the workspace a second time.
    if (_confie || fil.isNull()) return;
    // Set before the signal, because a slot of termine may call confier_le_fil right away, and
    // that method checks it.
    _en_avance = true;
    Q_EMIT termine();
}

void EcranPremierChargement::_sur_avance(int rang, int total, const QString& ressource, int lignes) {
    barre->setRange(0, std::max(total, 1));
    // The rank counts from 1 and names the resource in progress, so the bar shows those before it:
    // rank 3 of 12 fills 2 parts out of 12.
    barre->setValue(rang - 1);
    etape->setText(libelle_de(ressource) + QStringLiteral(" · ") + QString::number(rang) + QStringLiteral(" sur ") +
                   QString::number(total));
    compteur->setText(lignes_recues(lignes));
}

void EcranPremierChargement::_sur_fini(bool complet, int ressources_tirees, int lignes, const QString& texte) {
    if (complet) {
        barre->setValue(barre->maximum());
        etape->setText(QStringLiteral("Terminé."));
        compteur->setText(lignes_recues(lignes) + QStringLiteral(" · ") + ressources_en_clair(ressources_tirees));
        Q_EMIT termine();
        return;
    }
    etape->setText(QStringLiteral("Interrompu."));
    message->setText(texte + QStringLiteral(" Ce qui est déjà descendu est gardé (") +
                     ressources_en_clair(ressources_tirees) +
                     QStringLiteral(") ; le reste viendra à la prochaine synchronisation. Vous pouvez réessayer "
                                    "maintenant, ou entrer avec ce qui est là — les tableaux seront incomplets "
                                    "jusque-là."));
    // The thread has concluded, so trying again and entering are both possible.
    _boutons(true);
}

void EcranPremierChargement::_sur_reconnexion(int lignes, int, int delai_ms) {
    etape->setText(QStringLiteral("Reconnexion…"));
    // Still true while the next try brings its rows: the text does not go stale.
    QString texte = QStringLiteral("Le réseau a coupé : le téléchargement reprend où il s'était arrêté. Ce qui est "
                                   "déjà descendu est gardé (") +
                    lignes_recues(lignes) + QStringLiteral(").");
    // A wait under one second is not announced, and a longer one is cut to whole seconds: 2500 ms
    // reads as 2 s.
    if (delai_ms >= 1000)
        texte += QStringLiteral(" Nouvel essai dans ") + QString::number(delai_ms / 1000) + QStringLiteral(" s.");
    message->setText(texte);
    // The thread tries again by itself, so a retry button would have no effect; entering is
    // offered because the download can go on behind the workspace.
    bouton_reessayer->setVisible(false);
    bouton_entrer->setVisible(true);
}

void EcranPremierChargement::_entrer() {
    // While the thread still works (it reconnects), it goes on behind the workspace.
    if (!_en_avance && en_cours(QPointer<QThread>(fil.data()))) _confie = fil->confier();
    // Emitted whatever confier() answered: if the thread was already concluding, the user still
    // enters, and confier_le_fil then has no thread to give.
    Q_EMIT termine();
}

void EcranPremierChargement::_boutons(bool visibles) {
    bouton_reessayer->setVisible(visibles);
    bouton_entrer->setVisible(visibles);
}

}  // namespace chargement
