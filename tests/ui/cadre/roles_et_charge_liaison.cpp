// CTest label: roles_et_charge
// The status bar tells the truth while nobody writes: an idle workspace asks the school's public
// address every half minute or so, so that the instance stopping turns the bar « Hors ligne »
// within a minute, without any request of the person; while the instance answers, the bar stays
// online and each question costs the instance one request.
#include "ui/api/roles_et_charge_relais.h"

#include "api/instance.h"
#include "soutien/acces/cadre.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/sonde.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using soutien::InstanceDemo;

namespace {

// A clock that moves when told, for the single shots the workspace arms (its idle and offline
// probes): each fires once the clock reaches its time, in order.
class Minuteries {
public:
    Minuteries() {
        const espace::Minuterie armer = [this](QObject* contexte, int ms, std::function<void()> fin) {
            armees_.push_back({maintenant_ + ms, QPointer<QObject>(contexte), std::move(fin)});
        };
        espace::poser_la_minuterie_de_veille(armer);
        espace::poser_la_minuterie_de_sonde(armer);
    }
    ~Minuteries() {
        espace::poser_la_minuterie_de_veille({});
        espace::poser_la_minuterie_de_sonde({});
    }

    // The shots armed and not fired yet.
    size_t en_attente() const { return armees_.size(); }
    // The delay of the first shot waiting, from now (-1: none).
    long long prochaine() const {
        long long d = -1;
        for (const Armee& a : armees_)
            if (d < 0 || a.quand - maintenant_ < d) d = a.quand - maintenant_;
        return d;
    }

    // Moves the clock `ms` forward, firing each shot due on the way; after each, waits while
    // `occupe` (a question out on its own thread) and lets its answer arrive.
    void avancer(long long ms, const std::function<bool()>& occupe) {
        const long long but = maintenant_ + ms;
        for (;;) {
            auto premiere = armees_.end();
            for (auto it = armees_.begin(); it != armees_.end(); ++it)
                if (it->quand <= but && (premiere == armees_.end() || it->quand < premiere->quand)) premiere = it;
            if (premiere == armees_.end()) break;
            Armee a = std::move(*premiere);
            armees_.erase(premiere);
            maintenant_ = a.quand;
            if (!a.contexte) continue;
            a.fin();
            roles::attendre([&] { return !occupe(); }, 20000);
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        }
        maintenant_ = but;
    }

private:
    struct Armee {
        long long quand;
        QPointer<QObject> contexte;
        std::function<void()> fin;
    };
    long long maintenant_ = 0;
    std::vector<Armee> armees_;
};

}  // namespace

TEST(RolesLiaison, SansRienEcrireLaBarreDitHorsLigneMoinsDUneMinuteApresLArret) {
    Minuteries minuteries;
    soutien::OptionsInstance petite;
    petite.eleves = 12;
    InstanceDemo instance(petite);
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites c = api::instance::lire_capacites(client);
    cache::Cache cache(dossier.chemin(), instance.identifiant());
    api::instance::Marque marque;
    espace::OptionsEspace options;
    options.dossier = dossier.chemin();
    // No queue and no mirror: nothing is written nor synchronised beside the probe.
    auto e = std::make_unique<espace::Espace>(&client, &c, &marque, &cache, nullptr, nullptr, nullptr, options);
    e->resize(1280, 800);
    e->show();
    QApplication::setActiveWindow(e.get());
    roles::attendre([] { return false; }, 300);
    const auto lien = [&] { return e->barre->zone_liaison()->text(); };
    ASSERT_TRUE(essai::acces(*e)._etait_en_ligne());
    ASSERT_TRUE(lien().contains(QStringLiteral("En ligne"))) << lien().toStdString();

    // Idle and online, a question waits, half a minute away at most.
    ASSERT_GT(minuteries.prochaine(), 0);
    EXPECT_LE(minuteries.prochaine(), 30000);

    // While the instance answers, two minutes of questions leave the bar online, at one request
    // per question, one per idle period at most.
    const long long servies = instance.requetes_servies();
    const auto occupe = [&] { return chargement::en_cours(essai::acces(*e)._fil_sonde()); };
    minuteries.avancer(120000, occupe);
    EXPECT_TRUE(essai::acces(*e)._etait_en_ligne());
    EXPECT_TRUE(lien().contains(QStringLiteral("En ligne"))) << lien().toStdString();
    const long long questions = instance.requetes_servies() - servies;
    EXPECT_GE(questions, 2);
    EXPECT_LE(questions, 120000 / sonde::VEILLE_MS + 1);
    EXPECT_GT(minuteries.prochaine(), 0);

    // The instance stops; nobody writes: within a minute the bar says so.
    ASSERT_EQ(instance.arreter(), 0);
    minuteries.avancer(60000, occupe);
    ASSERT_TRUE(roles::attendre([&] { return !essai::acces(*e)._etait_en_ligne(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(lien().contains(QStringLiteral("Hors ligne"))) << lien().toStdString();

    // It starts again: the offline probe brings the bar back online by itself.
    instance.redemarrer();
    minuteries.avancer(120000, occupe);
    ASSERT_TRUE(roles::attendre([&] { return essai::acces(*e)._etait_en_ligne(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(lien().contains(QStringLiteral("En ligne"))) << lien().toStdString();
    e.reset();
    client.fermer();
}
