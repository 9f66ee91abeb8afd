// A change of school on the large lists, as the window lives it: the pupils list and
// « Encaissements » of the demo instance's school (`MIREVO_BANC_ELEVES`, 20,000 pupils by default),
// each screen opened from the workspace's menu and its school picked in the workspace's chooser as
// a person picks it (a click, the school's name typed, Return), one school then the other, in
// turn. Measured: the time from the click to the table drawn, and the window's longest hold meanwhile (the longest gap
// between two turns of a call posted every 20 ms, less its 20 ms); and a key typed in the pupils field, once its pause
// is over; « Encaissements » opened from the palette, its school changed and back (with the memory after), and its
// cash form opened by « Nouveau »; and the changes after a day's work (the other screens visited, the cash form
// opened, a payment written before each change). Targets: a hold of 100 ms at most. Baseline of the same run: the
// mirror's own read of the rows the screen shows, decoded, on the same thread.
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "commun/tenue.h"
#include "socle/valeurs.h"
#include "soutien/choix_a_la_souris.h"
#include "soutien/espace_ouvert.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tuple>

namespace {

int eleves() {
    const int n = qEnvironmentVariableIntValue("MIREVO_BANC_ELEVES");
    return n > 0 ? n : 20000;
}

banc::Ecole& ecole() {
    static banc::Ecole e(eleves());
    return e;
}

// The schools of the mirror, the largest first.
QStringList ecoles() {
    banc::Ecole& e = ecole();
    std::vector<std::pair<long long, QString>> par_taille;
    for (const Json& l : e.miroir->lister(QStringLiteral("ecoles"))) {
        const QString id = valeurs::texte_de(l, "id");
        par_taille.emplace_back(-e.miroir->compter(QStringLiteral("eleves"), id, Json(), e.annees()), id);
    }
    std::sort(par_taille.begin(), par_taille.end());
    QStringList r;
    for (const auto& [n, id] : par_taille) r << id;
    return r;
}

// The workspace over the large school's mirror, shown as the window shows it, on `ecran`
// opened from the menu (its rows loaded); none when it did not open.
struct Session {
    api::instance::Marque marque;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<espace::Espace> espace;
    ressource::EcranRessource* ecran = nullptr;

    // On the screen `nom` opened by the dispatcher, or on the home when `nom` is empty.
    explicit Session(const QString& nom) {
        banc::Ecole& e = ecole();
        marque.nom = QStringLiteral("Mirevo");
        file = std::make_unique<attente::FileDattente>(e.dossier.path(), e.cle);
        espace::OptionsEspace options;
        options.dossier = e.dossier.path();
        espace = std::make_unique<espace::Espace>(e.client.get(), &e.capacites, &marque, e.cache.get(), file.get(),
                                                  e.miroir.get(), nullptr, options);
        espace->setAttribute(Qt::WA_DontShowOnScreen);
        espace->resize(1280, 800);
        espace->show();
        QApplication::setActiveWindow(espace.get());
        if (nom.isEmpty()) return;
        espace->executer(QStringLiteral("aller:r:") + nom);
        ecran = qobject_cast<ressource::EcranRessource*>(espace->ecran_courant());
        if (ecran) charge();
    }
    ~Session() {
        // The synchronisation the workspace started on hearing the link ends first.
        chargement::arreter_tous();
        espace.reset();
        file->fermer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Until the screen's rows are read and drawn (60 s at most).
    bool charge() {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limite) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!ecran->en_chargement() && ecran->servi.has_value()) return true;
        }
        return false;
    }
};

// The chooser's rank of each school, the largest first.
std::vector<int> rangs_des_ecoles(selecteur::Selecteur& choix) {
    banc::Ecole& e = ecole();
    std::vector<int> rangs;
    for (const QString& id : ecoles())
        for (const Json& l : e.miroir->lister(QStringLiteral("ecoles")))
            if (valeurs::texte_de(l, "id") == id)
                for (int i = 0; i < choix.count(); ++i)
                    if (choix.itemText(i) == valeurs::texte_de(l, "nom")) rangs.push_back(i);
    return rangs;
}

// A payment written as a save from a record writes it: its row in the mirror (kept as the
// window's own) and its write queued for the server, on the window thread.
void ecrire_un_paiement(Session& session, const QString& ecole_id, int rang) {
    banc::Ecole& e = ecole();
    static std::optional<Json> modele;
    if (!modele) {
        const std::vector<Json> un =
            e.miroir->lister(QStringLiteral("encaissements"), ecole_id, Json(), {}, 1, e.annees());
        modele = un.empty() ? Json::object() : un.front();
    }
    Json ligne = *modele;
    const QString id = QStringLiteral("banc-journee-") + QString::number(rang);
    ligne["id"] = id.toStdString();
    e.miroir->poser(QStringLiteral("encaissements"), std::vector<Json>{ligne}, true);
    session.file->empiler(QStringLiteral("Encaissement"), QStringLiteral("POST"), QStringLiteral("/api/encaissements"),
                          ligne, id, QStringLiteral("encaissements"), id, true);
}

// The day's work before the changes: « Élèves » and the home visited from the menu, back on the
// screen, its cash form opened by « Nouveau » and left by Escape.
void travailler_une_journee(Session& session, const QString& nom) {
    for (const QString& ecran :
         {QStringLiteral("aller:r:eleves"), QStringLiteral("aller:accueil"), QStringLiteral("aller:r:") + nom}) {
        session.espace->executer(ecran);
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < fin) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            auto* m = qobject_cast<ecran::EcranMetier*>(session.espace->ecran_courant());
            if (!m || !m->en_chargement()) break;
        }
    }
    session.charge();
    if (!session.ecran->bouton_nouveau) return;
    soutien::cliquer(session.ecran->bouton_nouveau);
    QPointer<formulaire::FormulaireRessource> f;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!f && std::chrono::steady_clock::now() < limite) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (auto* p : session.espace->findChildren<formulaire::FormulaireRessource*>())
            if (p->isVisible() && !p->est_finie()) f = p;
    }
    if (f) QTest::keyClick(f.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// `journee`: a day's work first, and a payment written before each change (the change's first
// moment comes after a write, as at the end of a day).
void changer_d_ecole(benchmark::State& state, const QString& nom, bool journee = false) {
    banc::Ecole& e = ecole();
    const QStringList deux = ecoles();
    const ressources::Ressource* r = ressources::trouver(nom);
    if (deux.size() < 2 || !r) {
        state.SkipWithError("the demo instance serves fewer than two schools, or no such resource");
        return;
    }
    Session session(nom);
    if (!session.ecran || !session.espace->selecteur) {
        state.SkipWithError("the screen or the school chooser did not open");
        return;
    }
    const std::vector<int> rangs = rangs_des_ecoles(*session.espace->selecteur);
    if (rangs.size() < 2) {
        state.SkipWithError("the chooser does not name two schools");
        return;
    }
    ressource::EcranRessource& ecran = *session.ecran;
    // Started on the second school, so that the first turn changes it.
    parcours::choisir(session.espace->selecteur, rangs[1]);
    session.charge();
    if (journee) travailler_une_journee(session, nom);
    double total = 0, total_base = 0, tenue = 0, lignes = 0;
    int tour = 0;
    for (auto _ : state) {
        const int vers = tour++ % 2;
        if (journee) {
            ecrire_un_paiement(session, deux[1 - vers], tour);
            QCoreApplication::processEvents();
        }
        double ms = 0;
        const double t = banc::plus_longue_tenue_ms([&] {
            const auto t0 = std::chrono::steady_clock::now();
            parcours::choisir(session.espace->selecteur, rangs[static_cast<std::size_t>(vers)]);
            session.charge();
            ms = banc::depuis_ms(t0);
            QCoreApplication::processEvents();
        });
        tenue = std::max(tenue, t);
        lignes = ecran.tableau->rowCount();
        total += ms;
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> lues = e.miroir->lister(nom, r->par_ecole ? deux[vers] : QString(), Json(), r->ordre,
                                                        miroir::MAX_LIGNES, e.annees());
        benchmark::DoNotOptimize(lues.size());
        total_base += banc::depuis_ms(t0);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_du_miroir", 100, lignes);
    state.counters["tenue_max_ms"] = tenue;
    state.counters["memoire_mib"] = banc::memoire_mib();
}

void BM_ChangementDEcoleEleves(benchmark::State& state) { changer_d_ecole(state, QStringLiteral("eleves")); }
void BM_ChangementDEcoleEncaissements(benchmark::State& state) {
    changer_d_ecole(state, QStringLiteral("encaissements"));
}
void BM_ChangementDEcoleApresUneJournee(benchmark::State& state) {
    changer_d_ecole(state, QStringLiteral("encaissements"), true);
}

// What tells two lists of rows apart at a glance: their length, their first and last rows' ids.
std::tuple<std::size_t, QString, QString> signature(const std::vector<Json>& lignes) {
    if (lignes.empty()) return {0, {}, {}};
    return {lignes.size(), valeurs::texte_de(lignes.front(), "id"), valeurs::texte_de(lignes.back(), "id")};
}

// A key typed in the pupils field of the largest school, its pause over: the text of the field
// changed (one letter, then two, then none, in turn) and the table drawn again for it, against the
// same baseline. Measured: the time to the table drawn and the window's longest hold.
void BM_FrappeDansLeChampDesEleves(benchmark::State& state) {
    banc::Ecole& e = ecole();
    const QStringList deux = ecoles();
    const ressources::Ressource* r = ressources::trouver(QStringLiteral("eleves"));
    if (deux.isEmpty() || !r) {
        state.SkipWithError("no school or no pupils list");
        return;
    }
    auto ecran = std::make_unique<ressource::EcranRessource>(*r, e.client.get(), nullptr);
    ecran->miroir = e.miroir.get();
    ecran->resize(1280, 800);
    ecran->show();
    e.client->ecole = deux[0];
    ecran->charger();
    QCoreApplication::processEvents();
    const QStringList textes = {QStringLiteral("a"), QStringLiteral("ar"), QString()};
    double total = 0, total_base = 0, tenue = 0, lignes = 0;
    int tour = 0;
    for (auto _ : state) {
        const QString texte = textes[tour++ % textes.size()];
        double ms = 0;
        const auto avant = signature(ecran->lignes);
        tenue = std::max(tenue, banc::plus_longue_tenue_ms([&] {
                             const auto t0 = std::chrono::steady_clock::now();
                             // Typed as a person types: a letter, another, then both rubbed out.
                             if (texte.isEmpty()) {
                                 QTest::keyClick(ecran->recherche, Qt::Key_Backspace);
                                 QTest::keyClick(ecran->recherche, Qt::Key_Backspace);
                             } else {
                                 QTest::keyClick(ecran->recherche, texte.back().toLatin1());
                             }
                             // Its pause over, the rows shown change (at most 5 s); the window is
                             // watched one second after the key whatever comes.
                             const auto fin = t0 + std::chrono::seconds(1);
                             const auto limite = t0 + std::chrono::seconds(5);
                             bool changees = false;
                             while (std::chrono::steady_clock::now() < (changees ? fin : limite)) {
                                 QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                                 if (!changees && !ecran->en_chargement() && signature(ecran->lignes) != avant) {
                                     changees = true;
                                     ms = banc::depuis_ms(t0);
                                 }
                             }
                             if (!changees) ms = banc::depuis_ms(t0);
                         }));
        lignes = ecran->tableau->rowCount();
        total += ms;
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> lues =
            e.miroir->lister(QStringLiteral("eleves"), deux[0], Json(), r->ordre, miroir::MAX_LIGNES, e.annees());
        benchmark::DoNotOptimize(lues.size());
        total_base += banc::depuis_ms(t0);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_du_miroir", 100, lignes);
    state.counters["tenue_max_ms"] = tenue;
}

// « Encaissements » as a person opens it in a new workspace: the palette's line « Aller à
// Encaissements » chosen by its keys, its rows drawn; then its school picked in the chooser (a
// click, the name typed, Return), the other school, and back. Measured: the time to the table
// drawn on opening, the window's longest hold while it opens and while its school changes, and
// the resident memory after the change and back. Baseline of the same run: the mirror's own read
// of every payment of the school, decoded, on the same thread.
void BM_EncaissementsDeLaPalette(benchmark::State& state) {
    banc::Ecole& e = ecole();
    const QStringList deux = ecoles();
    const ressources::Ressource* r = ressources::trouver(QStringLiteral("encaissements"));
    if (deux.size() < 2 || !r) {
        state.SkipWithError("the demo instance serves fewer than two schools, or no payments list");
        return;
    }
    double total = 0, total_base = 0, tenue_ouverture = 0, tenue_changement = 0, memoire = 0, avant = 0, lignes = 0;
    double anonyme = 0, fichiers = 0;
    for (auto _ : state) {
        Session session{QString()};
        QCoreApplication::processEvents();
        avant = std::max(avant, banc::memoire_mib());
        if (!session.espace->selecteur) {
            state.SkipWithError("the school chooser did not open");
            return;
        }
        const std::vector<int> rangs = rangs_des_ecoles(*session.espace->selecteur);
        if (rangs.size() < 2) {
            state.SkipWithError("the chooser does not name two schools");
            return;
        }
        QCoreApplication::processEvents();
        double ms = 0;
        bool ouvert = false;
        tenue_ouverture =
            std::max(tenue_ouverture, banc::plus_longue_tenue_ms([&] {
                         const auto t0 = std::chrono::steady_clock::now();
                         ouvert = soutien::aller_par_la_palette(*session.espace, QStringLiteral("Encaissements"));
                         session.ecran = qobject_cast<ressource::EcranRessource*>(session.espace->ecran_courant());
                         if (ouvert && session.ecran) ouvert = session.charge();
                         ms = banc::depuis_ms(t0);
                         QCoreApplication::processEvents();
                     }));
        if (!ouvert || !session.ecran) {
            state.SkipWithError("« Encaissements » did not open from the palette");
            return;
        }
        const int courante = session.espace->selecteur->currentIndex();
        const int autre = courante == rangs[0] ? rangs[1] : rangs[0];
        for (const int vers : {autre, courante})
            tenue_changement = std::max(tenue_changement, banc::plus_longue_tenue_ms([&] {
                                            parcours::choisir(session.espace->selecteur, vers);
                                            session.charge();
                                            QCoreApplication::processEvents();
                                        }));
        lignes = session.ecran->tableau->rowCount();
        memoire = std::max(memoire, banc::memoire_mib());
        anonyme = std::max(anonyme, banc::memoire_mib("RssAnon:"));
        fichiers = std::max(fichiers, banc::memoire_mib("RssFile:"));
        total += ms;
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<Json> lues =
            e.miroir->lister(QStringLiteral("encaissements"), deux[0], Json(), r->ordre, std::nullopt, e.annees());
        benchmark::DoNotOptimize(lues.size());
        total_base += banc::depuis_ms(t0);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_du_miroir", 100, lignes);
    state.counters["tenue_ouverture_ms"] = tenue_ouverture;
    state.counters["tenue_changement_ms"] = tenue_changement;
    state.counters["memoire_mib"] = memoire;
    state.counters["memoire_sur_l_accueil_mib"] = avant;
    // Of the resident memory after the round trip: the program's own, and the files mapped (the
    // mirror's base read through its connections' maps).
    state.counters["memoire_propre_mib"] = anonyme;
    state.counters["memoire_fichiers_mib"] = fichiers;
}

// The cash form opened as a person opens it from « Encaissements » of the largest school:
// « Nouveau » clicked, the form shown with its pupil list (every enrolment of the school, by name,
// class and matricule), then Escape. Measured: the time to the form shown and the window's longest
// hold meanwhile. Baseline of the same run: the mirror's read of the school's enrolments and pupils,
// decoded, on the same thread.
void BM_FormulaireDEncaissement(benchmark::State& state) {
    banc::Ecole& e = ecole();
    const QStringList deux = ecoles();
    if (deux.isEmpty()) {
        state.SkipWithError("no school");
        return;
    }
    Session session(QStringLiteral("encaissements"));
    if (!session.ecran || !session.espace->selecteur || !session.ecran->bouton_nouveau) {
        state.SkipWithError("the payments list or its chooser did not open");
        return;
    }
    const std::vector<int> rangs = rangs_des_ecoles(*session.espace->selecteur);
    if (rangs.empty() || !parcours::choisir(session.espace->selecteur, rangs[0]) || !session.charge()) {
        state.SkipWithError("the school was not chosen");
        return;
    }
    double total = 0, total_base = 0, tenue = 0, lignes = 0;
    for (auto _ : state) {
        double ms = 0;
        QPointer<formulaire::FormulaireRessource> f;
        tenue = std::max(tenue, banc::plus_longue_tenue_ms([&] {
                             const auto t0 = std::chrono::steady_clock::now();
                             soutien::cliquer(session.ecran->bouton_nouveau);
                             const auto limite = t0 + std::chrono::seconds(30);
                             while (!f && std::chrono::steady_clock::now() < limite) {
                                 QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                                 for (auto* p : session.espace->findChildren<formulaire::FormulaireRessource*>())
                                     if (p->isVisible() && !p->est_finie()) f = p;
                             }
                             ms = banc::depuis_ms(t0);
                             QCoreApplication::processEvents();
                         }));
        if (!f) {
            state.SkipWithError("the form did not open");
            return;
        }
        if (auto* liste = qobject_cast<QComboBox*>(f->widget(QStringLiteral("inscription")))) lignes = liste->count();
        QTest::keyClick(f.data(), Qt::Key_Escape);
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (f && !f->est_finie() && std::chrono::steady_clock::now() < fin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        total += ms;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(e.miroir->lister(QStringLiteral("inscriptions"), deux[0]).size());
        benchmark::DoNotOptimize(e.miroir->lister(QStringLiteral("eleves"), deux[0]).size());
        total_base += banc::depuis_ms(t0);
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, total_base, "ms_lecture_du_miroir", 100, lignes);
    state.counters["tenue_max_ms"] = tenue;
}

}  // namespace

BENCHMARK(BM_FormulaireDEncaissement)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncaissementsDeLaPalette)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrappeDansLeChampDesEleves)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangementDEcoleEleves)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangementDEcoleEncaissements)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangementDEcoleApresUneJournee)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(argc, argv, [] {
        ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-changement-d-ecole"));
        ecole();
    });
}
