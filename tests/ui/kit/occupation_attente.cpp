// CTest label: occupation
// The network wait: a fake exchange of a chosen length on its worker, the window thread alive.
#include "fenetre_d_essai.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "soutien/soutien.h"
#include "ui/kit/occupation.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using essai::Fenetre;

// Runs `a_chaque_tour` on the window thread every few milliseconds while a wait is looping,
// until it returns true, then lets the exchange end. Bounded so that a fault cannot hang.
class Echange {
public:
    // The probe ticks only while the window thread runs an event loop, so each call of `tour_`
    // shows that the wait is looping at that moment.
    explicit Echange(std::function<bool(qint64 ecoule_ms)> a_chaque_tour) : tour_(std::move(a_chaque_tour)) {
        sonde_.setInterval(5);
        QObject::connect(&sonde_, &QTimer::timeout, &sonde_, [this] {
            // The probe goes on ticking after the release, until the wait has returned. This keeps
            // `tour_` from being called again and the semaphore from being released twice.
            if (fini_) return;
            // `tour_` is asked first, so it still sees the turn on which the five-second bound
            // ends the exchange.
            if (tour_(depart_.elapsed()) || depart_.elapsed() > 5000) {
                fini_ = true;
                feu_.release();
            }
        });
    }
    // The exchange itself, for the worker: blocks until released.
    int operator()() {
        // To be called on the worker only: on the window thread it would block the very loop that
        // lets the probe tick, and never return. One release is given, so one call can pass.
        feu_.acquire();
        return 42;
    }
    // Called just before the wait, so the elapsed time handed to `tour_` includes the first
    // stretch, when the window thread blocks without a loop.
    void lancer() {
        depart_.start();
        sonde_.start();
    }
    qint64 ecoule() const { return depart_.elapsed(); }

private:
    std::function<bool(qint64)> tour_;
    QTimer sonde_;
    QElapsedTimer depart_;
    // Starts with no permit, so the worker blocks at once. It is the only member the worker
    // touches; `fini_` stays on the window thread and can be a plain bool.
    QSemaphore feu_;
    bool fini_ = false;
};

TEST(Attente, un_echange_court_ne_montre_rien_et_ne_tourne_pas_de_boucle) {
    Fenetre f;
    bool livre = false;
    // A witness: any event processing during the wait would run this call and set `livre`.
    QTimer::singleShot(0, [&] { livre = true; });
    const int r = occupation::attendre_resultat([] { return 5; });
    EXPECT_EQ(r, 5);
    EXPECT_FALSE(livre);  // the window thread only blocked: no event was processed
    EXPECT_FALSE(essai::curseur_pose());
    EXPECT_TRUE(essai::voiles(f).isEmpty());
    // Runs the pending call while `livre`, which it captures by reference, still exists.
    QCoreApplication::processEvents();
}

TEST(Attente, un_echange_plus_long_montre_le_curseur_occupe_et_rend_le_clic_apres) {
    Fenetre f;
    Qt::CursorShape vu = Qt::ArrowCursor;
    bool clique = false;
    // The first turn sends the click and the key and returns false, so the loop turns at least
    // once more with them pending; the next turn ends the exchange.
    Echange echange([&](qint64) {
        if (!clique) {
            vu = essai::curseur();
            essai::cliquer(f);
            essai::taper(f);
            clique = true;
            return false;
        }
        return true;
    });
    echange.lancer();
    EXPECT_EQ(occupation::attendre_resultat([&] { return echange(); }), 42);
    EXPECT_EQ(vu, Qt::BusyCursor);
    EXPECT_FALSE(essai::curseur_pose());
    QCoreApplication::processEvents();
    // Kept during the wait, given back after it.
    EXPECT_EQ(f.clics, 1);
    EXPECT_EQ(f.saisie->text(), QStringLiteral("a"));
    EXPECT_TRUE(essai::voiles(f).isEmpty());  // well under the pill's delay
}

TEST(Attente, un_long_echange_montre_une_pastille_apres_le_delai) {
    Fenetre f;
    // The wait is given no window, so the test makes sure first that `f` is the active one.
    ASSERT_EQ(QApplication::activeWindow(), &f);
    qint64 apparue = -1;
    int pastilles = 0;
    QString texte;
    Echange echange([&](qint64 ecoule) {
        const QList<occupation::Voile*> v = essai::voiles(f);
        // Polls until a veil exists. If none comes, `apparue` stays at -1 and the lower bound
        // below fails.
        if (v.isEmpty()) return false;
        apparue = ecoule;
        pastilles = essai::voiles_visibles(f);
        texte = v.first()->texte;
        EXPECT_FALSE(v.first()->plein);
        EXPECT_NE(v.first(), occupation::voile_courant());
        return true;
    });
    echange.lancer();
    occupation::attendre_resultat([&] { return echange(); });
    EXPECT_GE(apparue, occupation::SANS_BOUCLE_MS + occupation::PASTILLE_APRES_MS - 5);
    EXPECT_LT(apparue, 5000);
    EXPECT_EQ(pastilles, 1);
    EXPECT_EQ(texte, occupation::CHARGEMENT);
    EXPECT_EQ(occupation::voile_courant(), nullptr);
    EXPECT_EQ(essai::voiles_visibles(f), 0);  // gone with the answer
    // The pill is hidden as soon as the wait returns, but the object may remain until its deferred
    // deletion has run; hence visible veils are counted before this call and existing ones after
    // it.
    essai::vider_les_suppressions();
    EXPECT_TRUE(essai::voiles(f).isEmpty());
}

TEST(Attente, dans_une_portee_pas_de_pastille_le_voile_de_la_portee_tourne) {
    Fenetre f;
    int plus_de_voiles = 0;
    int angle_initial = -1;
    int angle_final = -1;
    occupation::occupe(&f, QStringLiteral("Ouverture…"), true, [&] {
        // An ASSERT inside a lambda leaves only the lambda. `angle_initial` would then still be -1
        // and fail the check on 90 below.
        ASSERT_NE(occupation::voile_courant(), nullptr);
        angle_initial = occupation::voile_courant()->angle;
        Echange echange([&](qint64 ecoule) {
            plus_de_voiles = std::max(plus_de_voiles, static_cast<int>(essai::voiles(f).size()));
            // Lasts 100 ms beyond the moment a pill would be due, so a count that stays at 1 means
            // that only the scope's own veil was there.
            return ecoule > occupation::SANS_BOUCLE_MS + occupation::PASTILLE_APRES_MS + 100;
        });
        echange.lancer();
        occupation::attendre_resultat([&] { return echange(); });
        angle_final = occupation::voile_courant()->angle;
        EXPECT_EQ(essai::curseur(), Qt::WaitCursor);  // the wait popped its own cursor only
    });
    EXPECT_EQ(plus_de_voiles, 1);
    EXPECT_EQ(angle_initial, 90);
    EXPECT_NE(angle_final, angle_initial);
    EXPECT_FALSE(essai::curseur_pose());
}

// A type the waiting code cannot know: catching it by this name shows that the failure was not
// rebuilt as a plain ErreurApi on its way.
class EchecDEssai : public ErreurApi {
public:
    using ErreurApi::ErreurApi;
};

TEST(Attente, l_echec_sur_l_ouvrier_arrive_au_demandeur_tel_quel) {
    Fenetre f;
    const void* lance = nullptr;
    for (const bool long_echange : {false, true}) {
        SCOPED_TRACE(long_echange ? "avec la boucle" : "sans boucle");
        QSemaphore feu;
        // In the long case the worker needs this release, which can come only from a loop turning
        // during the wait. In the short case the call stays pending until processEvents() below.
        QTimer::singleShot(long_echange ? 60 : 0, [&] { feu.release(); });
        try {
            occupation::attendre([&] {
                if (long_echange) feu.acquire();
                try {
                    throw EchecDEssai(409, QStringLiteral("Cette classe a changé entre-temps."), Json{{"detail", "x"}});
                } catch (const EchecDEssai& e) {
                    // The bare throw that follows passes on this same object, where `throw e`
                    // would make a copy at another address. The window thread reads `lance` only
                    // once the wait has ended.
                    lance = &e;
                    throw;
                }
            });
            FAIL() << "l'échec n'est pas arrivé";
        } catch (const EchecDEssai& e) {
            EXPECT_EQ(&e, lance);
            EXPECT_EQ(e.statut, 409);
            EXPECT_EQ(e.message(), QStringLiteral("Cette classe a changé entre-temps."));
        }
        EXPECT_FALSE(essai::curseur_pose());
        essai::cliquer(f);
        QCoreApplication::processEvents();
        // In the short case the worker took no permit. Taking it here proves that the delayed
        // release has run, before the semaphore it refers to goes out of scope.
        if (!long_echange) feu.acquire();
    }
    EXPECT_EQ(f.clics, 2);  // the filter was gone each time
}

TEST(Attente, par_le_crochet_du_client_l_echec_garde_son_type_et_sa_phrase) {
    api::client::poser_l_attente(occupation::attendre);
    QSemaphore feu;
    QTimer::singleShot(50, [&] { feu.release(); });
    try {
        // The return type is written out because the body only throws and would otherwise be
        // deduced as void.
        api::client::attendre([&]() -> int {
            feu.acquire();
            throw TropVolumineux(api::client::PLAFOND_IMAGE);
        });
        FAIL() << "l'échec n'est pas arrivé";
    } catch (const TropVolumineux& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Réponse trop volumineuse (plus de 5 Mo)."));
    }
    // Takes the hook off again, so that the tests that follow do not go through it.
    api::client::poser_l_attente({});
}

TEST(Attente, une_fermeture_demandee_pendant_l_attente_se_fait_une_fois_apres) {
    Fenetre f;
    bool demande = false;
    bool encore_visible = false;
    Echange echange([&](qint64) {
        // Two requests in one turn, then a further turn before the window is looked at: it must
        // still be visible, and the two must end as a single closing.
        if (!demande) {
            f.close();
            f.close();
            demande = true;
            return false;
        }
        encore_visible = f.isVisible();
        return true;
    });
    echange.lancer();
    occupation::attendre_resultat([&] { return echange(); });
    EXPECT_TRUE(encore_visible);
    EXPECT_EQ(f.fermetures, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.fermetures, 1);
}

TEST(Attente, d_un_autre_fil_l_echange_se_fait_sur_place) {
    std::thread::id appelant;
    std::thread::id execute;
    // On a thread other than the window's there is no loop to keep alive, so the work runs
    // directly on the caller. join() comes before the two identifiers are compared.
    std::thread([&] {
        appelant = std::this_thread::get_id();
        occupation::attendre([&] { execute = std::this_thread::get_id(); });
    }).join();
    EXPECT_EQ(execute, appelant);
    // From the window thread, on a worker of its own name.
    QString nom;
    occupation::attendre([&] { nom = QThread::currentThread()->objectName(); });
    EXPECT_EQ(nom, QStringLiteral("mirevo-requete"));
}

TEST(Attente, les_attentes_s_imbriquent_et_se_defont_dans_l_ordre_inverse) {
    Fenetre f;
    std::vector<QString> ordre;
    Echange exterieur([&](qint64) {
        // Only the first turn opens the inner wait. That wait runs on top of the outer one's loop,
        // in the same call stack, so the outer one cannot return before it.
        if (ordre.empty()) {
            ordre.push_back(QStringLiteral("dedans"));
            Echange interieur([](qint64 ecoule) { return ecoule > 40; });
            interieur.lancer();
            occupation::attendre_resultat([&] { return interieur(); });
            ordre.push_back(QStringLiteral("dedans fini"));
            EXPECT_EQ(essai::curseur(), Qt::BusyCursor);  // the outer wait's cursor is still up
        }
        return true;
    });
    exterieur.lancer();
    occupation::attendre_resultat([&] { return exterieur(); });
    ordre.push_back(QStringLiteral("dehors fini"));
    EXPECT_EQ(ordre, (std::vector<QString>{QStringLiteral("dedans"), QStringLiteral("dedans fini"),
                                           QStringLiteral("dehors fini")}));
    EXPECT_FALSE(essai::curseur_pose());
}

// Inside a busy scope, a breath that falls due while an exchange runs is taken on the window
// thread's own loop level, before the wait's local loop would have turned; a breath not yet due,
// or no scope at all, leaves the pending events to that local loop.
TEST(Attente, une_respiration_due_se_prend_pendant_l_echange) {
    struct Cas {
        const char* nom;
        bool dans_une_portee;
        qint64 avance_ms;
        int niveau_de_boucle;
    };
    // Level 0 means that the pending call ran with no event loop entered, straight from a breath;
    // level 1 means that it ran in the wait's local loop.
    const Cas cas[] = {{"respiration due", true, occupation::RESPIRATION_MS, 0},
                       {"respiration pas encore due", true, 0, 1},
                       {"hors d'une portée", false, occupation::RESPIRATION_MS, 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::HorlogeFactice horloge;
        occupation::poser_l_horloge(&horloge);
        Fenetre f;
        int niveau = -1;
        std::atomic<bool> servi{false};
        const auto echanger = [&] {
            // A breath is taken before the clock moves, so `avance_ms` alone decides whether the
            // next one is due. The call below is posted after it, or this breath would already run
            // it.
            occupation::respirer();
            horloge.avancer(c.avance_ms);
            QTimer::singleShot(0, [&] {
                niveau = QThread::currentThread()->loopLevel();
                servi = true;
            });
            // The exchange lasts until the window thread has run the pending call.
            occupation::attendre([&] {
                while (!servi.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        };
        if (c.dans_une_portee)
            occupation::occupe(&f, echanger);
        else
            echanger();
        EXPECT_EQ(niveau, c.niveau_de_boucle);
        // The clock is local to this round, so its pointer is withdrawn before it is destroyed.
        occupation::poser_l_horloge(nullptr);
    }
}

}  // namespace
