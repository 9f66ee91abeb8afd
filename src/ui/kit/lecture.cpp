#include "ui/kit/lecture.h"

#include "stockage/journal.h"
#include "ui/kit/fils.h"
#include "ui/kit/occupation.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace lecture {

namespace {

std::atomic<long long> travaux{0};

// How long a reading thread waits without work before it ends, its connection closed with it.
constexpr int INACTIF_MS = 5000;

struct Travail {
    std::function<void(miroir::Miroir&)> faire;
    std::function<void(std::exception_ptr)> fin;
};

// The reading thread of one mirror: its works in order, over its own connection.
class Lecteur : public journal::FilSurveille {
public:
    Lecteur(const QString& dossier, const QString& compte) : dossier_(dossier), compte_(compte) {
        setObjectName(QStringLiteral("mirevo-lecture"));
    }

    // False once the thread decided to end: the caller makes another.
    bool poster(Travail travail) {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            if (fini_) return false;
            file_.push_back(std::move(travail));
        }
        reveil_.notify_one();
        return true;
    }

protected:
    void executer() override {
        std::unique_ptr<miroir::Miroir> miroir;
        int inactif_ms = 0;
        for (;;) {
            std::optional<Travail> pris;
            {
                std::unique_lock<std::mutex> garde(verrou_);
                // A stop wakes the wait (`reveiller`); an interruption request alone is seen at the
                // next look.
                reveil_.wait_for(garde, std::chrono::milliseconds(100),
                                 [this] { return !file_.empty() || isInterruptionRequested(); });
                if (file_.empty()) {
                    inactif_ms += 100;
                    if (isInterruptionRequested() || inactif_ms >= INACTIF_MS) {
                        fini_ = true;
                        return;
                    }
                    continue;
                }
                pris = std::move(file_.front());
                file_.pop_front();
            }
            inactif_ms = 0;
            std::exception_ptr erreur;
            try {
                if (isInterruptionRequested())
                    throw std::runtime_error("Le poste se ferme : la lecture n'a pas eu lieu.");
                if (!miroir) {
                    miroir = std::make_unique<miroir::Miroir>(dossier_, compte_);
                    // Its reads are whole lists, decoded into a screen's rows at once: through
                    // the page cache rather than a map of the file, whose pages passed over would
                    // stay in the process's resident memory as long as the thread lives.
                    miroir->connexion().executer("PRAGMA mmap_size=0");
                }
                pris->faire(*miroir);
                travaux.fetch_add(1);
            } catch (...) {
                erreur = std::current_exception();
                // A connection that failed is opened again for the next work.
                miroir.reset();
            }
            pris->fin(erreur);
        }
    }

    void reveiller() override {
        // Taken, so that the wait cannot miss the request between its look and its sleep.
        { const std::lock_guard<std::mutex> garde(verrou_); }
        reveil_.notify_all();
    }

private:
    const QString dossier_;
    const QString compte_;
    std::mutex verrou_;
    std::condition_variable reveil_;
    std::deque<Travail> file_;  // under verrou_
    bool fini_ = false;         // under verrou_
};

// The reading threads by folder and account. Window thread only.
std::map<std::pair<QString, QString>, QPointer<Lecteur>>& lecteurs() {
    static std::map<std::pair<QString, QString>, QPointer<Lecteur>> m;
    return m;
}

}  // namespace

long long travaux_a_cote() { return travaux.load(); }

namespace detail {

bool hors_de_la_fenetre() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread() && !QCoreApplication::closingDown();
}

void poster(miroir::Miroir& miroir, std::function<void(miroir::Miroir&)> travail,
            std::function<void(std::exception_ptr)> fin) {
    QPointer<Lecteur>& lecteur = lecteurs()[{miroir.dossier(), miroir.compte()}];
    for (;;) {
        if (!lecteur || lecteur->isFinished()) {
            lecteur = fils::garder(new Lecteur(miroir.dossier(), miroir.compte()));
            lecteur->start();
        }
        if (lecteur->poster(Travail{travail, fin})) return;
        lecteur = nullptr;  // it was ending: another one
    }
}

void attendre_la_fin(const std::shared_ptr<std::atomic<bool>>& pret) {
    occupation::attendre([pret] {
        while (!pret->load()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    });
}

}  // namespace detail

}  // namespace lecture
