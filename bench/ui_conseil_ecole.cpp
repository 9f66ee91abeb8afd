// Benchmarks of the label grande_ecole_vues.
// The class council page of the demo instance's large school (10,000 pupils by default,
// MIREVO_BANC_ELEVES=N), on report cards the instance itself drew up from its own marks: every
// class of the first school and year closed for the term of its compositions
// (POST /ressources/bulletins/arreter/), then the report cards pulled into the mirror as the
// synchronisation pulls them.
//
// The council's first open of a session, as a person asks it: each time a new session's
// workspace over a new connection to the mirror, shown on its home, then the palette's line
// « Conseil de classe — Bulletins » run through the workspace's dispatcher (Ctrl+K, « conseil »,
// Enter): the report cards screen opened and the page built, opened and drawn (timed to the first
// paint of its table once shown and the gesture returned; `premiere_ms` is the very first open of
// the process, nothing of it warm; `peinte_ms`, the mean time to that first paint alone, the
// gesture perhaps still loading the screen under the page). Then the page reopened over the same screen by the same
// line. Target: the first open under 0.5 s, drawn once, the window never held over 100 ms meanwhile
// (`tenue_fenetre_max_ms`: the longest span between two ticks of a 20 ms timer of the window thread, less its 20 ms,
// from the open until half a second after the first paint; `dessins`, the paints of the table over that span;
// `mises_en_page`, the times the page laid its lines out). Baseline of the same run: the mirror's listing of every
// report card of the school and year viewed, decoded.
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "commun/tenue.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/inscriptions.h"
#include "ui/enseignant/accueil.h"
#include "ui/enseignant/conseil.h"
#include "ui/kit/ecran.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 10000 : n.toInt();
}

// Turns the event loop, deferred deletes included, until the screen shown has loaded (60 s at most).
void laisser_charger(espace::Espace& s) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; std::chrono::steady_clock::now() < limite; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* ecran = qobject_cast<ecran::EcranMetier*>(s.ecran_courant());
        auto* accueil = qobject_cast<accueil::EcranAccueil*>(s.ecran_courant());
        if ((!ecran || (!ecran->en_chargement() && !(accueil && accueil->chiffres_en_attente()))) && i >= 3) return;
    }
}

struct Conseil {
    banc::Ecole e{eleves_demandes()};
    QString ecole, classe, periode;
    long long effectif = 0;
    int arretes = 0;
    api::instance::Marque marque;
    std::unique_ptr<attente::FileDattente> file;
    espace::OptionsEspace options;

    Conseil() {
        ecole = e.compte.ecoles.isEmpty() ? QString() : e.compte.ecoles.first().id;
        e.client->ecole = ecole;
        const QStringList an = e.annees();
        // Every class of the school and year closed for the term of its marks: the biggest class
        // is the one with the most report cards.
        for (const Json& c : e.miroir->lister(QStringLiteral("classes"), ecole, Json(), {}, std::nullopt, an)) {
            const QString id = valeurs::texte(valeurs::champ(c, "id"));
            const std::vector<Json> evaluations =
                e.miroir->lister(QStringLiteral("evaluations"), ecole, Json{{"classe", json::utf8(id)}}, {}, 1, an);
            if (evaluations.empty()) continue;
            const QString terme = valeurs::texte(valeurs::champ(evaluations.front(), "periode"));
            const Json reponse = e.client->post(QStringLiteral("/ressources/bulletins/arreter/"),
                                                Json{{"classe", json::utf8(id)}, {"periode", json::utf8(terme)}});
            const long long n = valeurs::entier_ou(valeurs::champ(reponse, "arretes"), 0);
            arretes += static_cast<int>(n);
            if (n > effectif) {
                effectif = n;
                classe = id;
                periode = terme;
            }
        }
        synchro::tirer(*e.client, *e.miroir, {QStringLiteral("bulletins")});
        std::fprintf(stderr, "[conseil] plus grande classe : %lld élèves ; %d bulletins arrêtés par l'instance\n",
                     effectif, arretes);
        marque.nom = QStringLiteral("Mirevo");
        file = std::make_unique<attente::FileDattente>(e.dossier.path(), e.cle);
        options.dossier = e.dossier.path();
    }
    ~Conseil() { file->fermer(); }

    // A new session's workspace over `m`, shown, its home loaded.
    std::unique_ptr<espace::Espace> session(miroir::Miroir* m) {
        auto s = std::make_unique<espace::Espace>(e.client.get(), &e.capacites, &marque, e.cache.get(), file.get(), m,
                                                  nullptr, options);
        s->setAttribute(Qt::WA_DontShowOnScreen);
        s->resize(1280, 800);
        s->show();
        laisser_charger(*s);
        return s;
    }

    double lecture_du_miroir_ms() {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            e.miroir->lister(QStringLiteral("bulletins"), ecole, Json(), {}, std::nullopt, e.annees()));
        return banc::depuis_ms(t0);
    }
};

std::unique_ptr<Conseil>& courant() {
    static std::unique_ptr<Conseil> c;
    return c;
}

Conseil& conseil() {
    if (!courant()) courant() = std::make_unique<Conseil>();
    return *courant();
}

// Counts the paints of the council's table, wherever the page is shown.
struct Peintures : QObject {
    int n = 0;
    std::chrono::steady_clock::time_point premiere{};
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() != QEvent::Paint || !qobject_cast<QTableWidget*>(objet->parent())) return false;
        for (QObject* o = objet->parent(); o; o = o->parent())
            if (qobject_cast<conseil::PageConseil*>(o)) {
                if (n++ == 0) premiere = std::chrono::steady_clock::now();
                break;
            }
        return false;
    }
};

// The council page shown, none when no page is open.
conseil::PageConseil* page_ouverte() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<conseil::PageConseil*>(w)) return p;
    return nullptr;
}

// The code of the report cards screen of the workspace `s`, empty when it has none.
QString code_des_bulletins(espace::Espace& s) {
    for (const QString& code : s.codes_des_ecrans)
        if (code.contains(QStringLiteral("bulletins"))) return code;
    return {};
}

// One open of the council as the palette's line asks it (« conseil:<code> » through the
// dispatcher): the page built, opened and its table painted, then half a second more of the
// window; the time to the first paint, the paints, the longest hold, the cards shown, the page's
// layouts and whether the page is that of the biggest class.
struct Ouverture {
    double ms = 0, tenue = 0, peinte = 0;
    int dessins = 0, mises_en_page = 0;
    double lignes = 0;
    bool ouverte = false;
};
Ouverture ouvrir(espace::Espace& s, const QString& code) {
    Ouverture o;
    Peintures peintures;
    qApp->installEventFilter(&peintures);
    o.tenue = banc::plus_longue_tenue_ms([&] {
        const auto t0 = std::chrono::steady_clock::now();
        s.executer(QStringLiteral("conseil:") + code);
        const auto limite = t0 + std::chrono::seconds(30);
        while (peintures.n == 0 && std::chrono::steady_clock::now() < limite)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        o.ms = banc::depuis_ms(t0);
        if (peintures.n > 0) o.peinte = std::chrono::duration<double, std::milli>(peintures.premiere - t0).count();
        if (qEnvironmentVariableIsSet("MIREVO_BANC_TENUES"))
            std::fprintf(stderr, "OUVERTURE %.6f %.6f\n", std::chrono::duration<double>(t0.time_since_epoch()).count(),
                         std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < fin) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    qApp->removeEventFilter(&peintures);
    o.dessins = peintures.n;
    if (conseil::PageConseil* page = page_ouverte()) {
        o.ouverte = true;
        o.lignes = static_cast<double>(page->bulletins.size());
        o.mises_en_page = page->dessins;
        page->fermer();
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return o;
}

// A new session each time: a new connection to the mirror, the workspace on its home.
void BM_ConseilPremiereOuverture(benchmark::State& state) {
    Conseil& c = conseil();
    double total = 0, base = 0, lignes = 0, tenue_max = 0, premiere = -1, dessins = 0, mises_en_page = 0, peinte = 0;
    bool ouverte = true;
    banc::Durees durees;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<miroir::Miroir>(c.e.dossier.path(), c.e.cle);
        auto s = c.session(m.get());
        const QString code = code_des_bulletins(*s);
        if (code.isEmpty()) {
            state.SkipWithError("no report cards screen in the workspace");
            return;
        }
        state.ResumeTiming();
        const Ouverture o = ouvrir(*s, code);
        if (premiere < 0) premiere = o.ms;
        peinte += o.peinte;
        tenue_max = std::max(tenue_max, o.tenue);
        dessins = std::max(dessins, static_cast<double>(o.dessins));
        mises_en_page = std::max(mises_en_page, static_cast<double>(o.mises_en_page));
        lignes = o.lignes;
        ouverte = ouverte && o.ouverte;
        total += o.ms;
        durees.ajouter(o.ms);
        base += c.lecture_du_miroir_ms();
        state.SetIterationTime(o.ms / 1000.0);
        s.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    banc::rapporter(state, total, base, "lecture_ms", 500, lignes);
    durees.poser(state);
    state.counters["premiere_ms"] = premiere;
    state.counters["peinte_ms"] = peinte / static_cast<double>(state.iterations());
    state.counters["dessins"] = dessins;
    state.counters["mises_en_page"] = mises_en_page;
    state.counters["page_ouverte"] = ouverte ? 1 : 0;
    state.counters["tenue_fenetre_max_ms"] = tenue_max;
    state.counters["objectif_tenue_ms"] = 100;
    state.counters["effectif_classe"] = static_cast<double>(c.effectif);
    state.counters["bulletins_arretes"] = c.arretes;
}

// Reopened: the same workspace, screen and connection as the open before.
void BM_ConseilRouvert(benchmark::State& state) {
    Conseil& c = conseil();
    auto s = c.session(c.e.miroir.get());
    const QString code = code_des_bulletins(*s);
    if (code.isEmpty()) {
        state.SkipWithError("no report cards screen in the workspace");
        return;
    }
    ouvrir(*s, code);
    double total = 0, base = 0, lignes = 0, tenue_max = 0, dessins = 0, mises_en_page = 0, peinte = 0;
    banc::Durees durees;
    for (auto _ : state) {
        const Ouverture o = ouvrir(*s, code);
        peinte += o.peinte;
        tenue_max = std::max(tenue_max, o.tenue);
        dessins = std::max(dessins, static_cast<double>(o.dessins));
        mises_en_page = std::max(mises_en_page, static_cast<double>(o.mises_en_page));
        lignes = o.lignes;
        total += o.ms;
        durees.ajouter(o.ms);
        base += c.lecture_du_miroir_ms();
        state.SetIterationTime(o.ms / 1000.0);
    }
    banc::rapporter(state, total, base, "lecture_ms", 500, lignes);
    durees.poser(state);
    state.counters["dessins"] = dessins;
    state.counters["mises_en_page"] = mises_en_page;
    state.counters["peinte_ms"] = peinte / static_cast<double>(state.iterations());
    state.counters["tenue_fenetre_max_ms"] = tenue_max;
    state.counters["objectif_tenue_ms"] = 100;
}

}  // namespace

// The first open first, before anything of the page is warm in the process.
BENCHMARK(BM_ConseilPremiereOuverture)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConseilRouvert)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] {
            ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-conseil-ecole"));
            inscriptions::inscrire_les_pages();
        },
        [] { courant().reset(); });
}
