// « Se déconnecter » after a day's work on the demo instance's large school (20,000 pupils by
// default, MIREVO_BANC_ELEVES=N), as a person asks it: the whole window driven offscreen (signed
// in, the unlock code typed, the first download let to its end), « Élèves » and « Encaissements »
// opened from the menu, then « Se déconnecter » run through the workspace's dispatcher (the
// palette's command). Measured: the window's longest hold from the command until « Connexion »
// is shown and one second more (`tenue_max_ms`: the longest span between two ticks of a 20 ms
// timer of the window thread, less its 20 ms; target 100 ms at most), and the time to
// « Connexion » (`connexion_ms`). Baseline of the same run: the former road's work on the window
// thread, the mirror's emptying of the same rows (`vider_ms`, on a copy of the local base taken
// just before the command).
#include "commun/ecran.h"
#include "commun/fenetre_au_code.h"
#include "commun/instance.h"
#include "commun/mesure.h"
#include "commun/premier_chargement.h"
#include "commun/tenue.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/verrou.h"
#include "ui/enseignant/accueil.h"
#include "ui/kit/ecran.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

int eleves_demandes() {
    const QByteArray n = qgetenv("MIREVO_BANC_ELEVES");
    return n.isEmpty() ? 20000 : n.toInt();
}

template <class T> T* page(Fenetre& f) { return qobject_cast<T*>(f.pages->currentWidget()); }

// Until the screen shown has loaded (the home's figures too), 60 s at most.
bool charge(espace::Espace& e) {
    return banc::attendre(
        [&] {
            auto* ecran = qobject_cast<ecran::EcranMetier*>(e.ecran_courant());
            auto* accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
            return !ecran || (!ecran->en_chargement() && !(accueil && accueil->chiffres_en_attente()));
        },
        60000);
}

// The local base copied as it stands (its log folded first), for the baseline's emptying.
bool copier_la_base(const QString& de, const QString& vers) {
    miroir::Miroir m(de);
    m.connexion().executer("PRAGMA wal_checkpoint(TRUNCATE)");
    m.fermer();
    return QFile::copy(de + QLatin1Char('/') + attente::NOM_FICHIER, vers + QLatin1Char('/') + attente::NOM_FICHIER);
}

void BM_SeDeconnecterApresUneJournee(benchmark::State& state) {
    static banc::Instance instance(eleves_demandes(), [] {});
    if (!instance.pret()) {
        state.SkipWithError("L'instance de démonstration n'a pas démarré.");
        return;
    }
    api::trousseau::poser_magasin(std::make_shared<banc::MagasinSimple>());
    double tenue = 0, connexion = 0, vider = 0;
    banc::Durees tenues, bases;
    for (auto _ : state) {
        QTemporaryDir dossier, copie;
        banc::FenetreAuCode au_code = banc::fenetre_au_code(instance.adresse(), dossier.path());
        if (au_code.faute) {
            state.SkipWithError(au_code.faute);
            return;
        }
        std::unique_ptr<Fenetre> fenetre = std::move(au_code.fenetre);
        au_code.code->valider();
        if (!banc::attendre([&] { return page<espace::Espace>(*fenetre) != nullptr; }, 120000)) {
            state.SkipWithError("L'espace ne s'est pas ouvert.");
            return;
        }
        espace::Espace* espace = page<espace::Espace>(*fenetre);
        if (!banc::attendre([&] { return !chargement::en_cours(espace->fil_synchro); }, 300000) || !charge(*espace)) {
            state.SkipWithError("Le premier chargement n'a pas fini.");
            return;
        }
        // The day's work: the pupils, then the payments.
        for (const char* ecran : {"aller:r:eleves", "aller:r:encaissements"}) {
            espace->executer(QString::fromLatin1(ecran));
            charge(*espace);
        }
        const QString cle = fenetre->compte;
        if (!copier_la_base(dossier.path(), copie.path())) {
            state.SkipWithError("La base locale n'a pas pu être copiée.");
            return;
        }

        std::chrono::steady_clock::time_point montree{};
        const double t = banc::plus_longue_tenue_ms([&] {
            const auto t0 = std::chrono::steady_clock::now();
            espace->executer(QStringLiteral("deconnexion"));
            banc::attendre([&] { return page<ui::connexion::EcranConnexion>(*fenetre) != nullptr; }, 120000);
            montree = std::chrono::steady_clock::now();
            connexion += std::chrono::duration<double, std::milli>(montree - t0).count();
            const auto fin = montree + std::chrono::seconds(1);
            banc::attendre([&] { return std::chrono::steady_clock::now() >= fin; });
        });
        tenue = std::max(tenue, t);
        tenues.ajouter(t);
        state.SetIterationTime(t / 1000.0);

        // The former road: the same rows emptied on this thread.
        {
            miroir::Miroir m(copie.path(), cle);
            const auto t0 = std::chrono::steady_clock::now();
            m.vider();
            const double ms = banc::depuis_ms(t0);
            m.fermer();
            vider += ms;
            bases.ajouter(ms);
        }
        std::fprintf(stderr, "[déconnexion] tenue %.0f ms\n", t);
        // The emptying beside the window ends before the folder goes.
        { miroir::Miroir attendu(dossier.path(), cle); }
        fenetre->close();
        fenetre.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tenue_max_ms"] = tenue;
    state.counters["connexion_ms"] = connexion / n;
    state.counters["vider_ms"] = vider / n;
    state.counters["objectif_tenue_ms"] = 100;
    tenues.poser(state, "tenue_ms");
    bases.poser(state, "vider_ms");
}

}  // namespace

BENCHMARK(BM_SeDeconnecterApresUneJournee)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return banc::principal_ecran(argc, argv); }
