// CTest label: rien_perdu
// The instance that is not there yet, or not any more: a window started while the instance is
// still starting opens on « Connexion » once it answers within the first contact's wait (and on
// the lock screen when it never does); the queue kept offline leaves within ten seconds of the
// instance's return, whether the cut was found by a request or by a synchronisation, after one
// probe or after the probe's delays reached their longest; online and idle, a silent stop is told
// within ten seconds.
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/poste_du_compte.h"
#include "soutien/temps_de_l_espace.h"
#include "stockage/attente.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/sonde.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using essai::laisser_passer;
using soutien::InstanceDemo;

namespace {

// The clock of the first contact's wait: the instance starts during the first pause, when asked.
class HorlogeDuDemarrage : public soutien::HorlogeFactice {
public:
    explicit HorlogeDuDemarrage(InstanceDemo& instance, bool demarre) : instance_(instance), demarre_(demarre) {}
    void dormir(qint64 ms) override {
        ++pauses;
        if (demarre_ && !instance_.pid()) instance_.redemarrer();
        soutien::HorlogeFactice::dormir(ms);
    }
    int pauses = 0;

private:
    InstanceDemo& instance_;
    bool demarre_;
};

struct HorlogeDuContactPosee {
    explicit HorlogeDuContactPosee(horloge::Horloge* h) { fenetre::poser_l_horloge_du_contact(h); }
    ~HorlogeDuContactPosee() { fenetre::poser_l_horloge_du_contact(nullptr); }
};

}  // namespace

TEST(Retours, UneInstanceQuiDemarreLentementOuvreSurLaConnexion) {
    struct Cas {
        const char* nom;
        bool demarre;
    };
    for (const Cas& c : {Cas{"l'instance démarre pendant l'attente", true}, Cas{"l'instance ne vient pas", false}}) {
        SCOPED_TRACE(c.nom);
        InstanceDemo instance(essai::petite_ecole());
        essai::Poste poste(instance);
        // A first start with a code: the next one could open offline behind the lock screen.
        poste.ouvrir_avec_un_code();
        poste.fenetre->close();
        poste.fenetre.reset();
        laisser_passer();
        ASSERT_EQ(instance.arreter(), 0);

        HorlogeDuDemarrage horloge(instance, c.demarre);
        HorlogeDuContactPosee posee(&horloge);
        Fenetre& f = poste.ouvrir();
        EXPECT_GE(horloge.pauses, 1);
        if (c.demarre) {
            ASSERT_NE(essai::page<ui::connexion::EcranConnexion>(f), nullptr)
                << poste.ce_que_dit_la_fenetre().toStdString();
            EXPECT_TRUE(f.en_ligne);
            // Never longer than the first contact's wait.
            EXPECT_LE(horloge.attendu_ms(), fenetre::PREMIER_CONTACT_MS);
        } else {
            EXPECT_NE(essai::page<ui::verrou::EcranVerrou>(f), nullptr) << poste.ce_que_dit_la_fenetre().toStdString();
            EXPECT_FALSE(f.en_ligne);
            EXPECT_GE(horloge.attendu_ms(), fenetre::PREMIER_CONTACT_MS);
            EXPECT_LE(horloge.attendu_ms(), fenetre::PREMIER_CONTACT_MS + fenetre::PAUSE_DU_CONTACT_MS);
        }
    }
}

namespace {

using Temps = soutien::TempsDeLEspace;
using Armee = Temps::Armee;

bool attendre_que(const std::function<bool()>& condition, int ms = 30000) {
    QDeadlineTimer limite(ms);
    while (!condition()) {
        if (limite.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

TEST(Retours, LaFileRepartDansLesDixSecondesDuRetour) {
    enum class Indice { requete, synchronisation };
    struct Cas {
        Indice indice;
        int sondes_sans_reponse;  // probes that get no answer before the instance is back
    };
    const Cas cas[] = {
        {Indice::requete, 0}, {Indice::requete, 4}, {Indice::synchronisation, 0}, {Indice::synchronisation, 4}};
    Temps temps;
    InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    espace::Espace* e = poste.espace();
    ASSERT_NE(e, nullptr);
    // A pupil whose edit waits in the queue, and the path of its row.
    std::pair<QString, QString> eleve;
    {
        const Json liste = instance
                               .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=1"), nullptr,
                                        instance.jeton())
                               .json;
        ASSERT_TRUE(liste.is_object() && !liste["results"].empty());
        eleve.first = valeurs::texte(liste["results"][0]["id"]);
        eleve.second = QStringLiteral("/ressources/eleves/") + eleve.first + QStringLiteral("/");
    }
    int rang = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << int(c.indice) << " / " << c.sondes_sans_reponse);
        ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._rejeu_en_cours(); }));
        ASSERT_TRUE(essai::acces(e)._etait_en_ligne());
        ASSERT_EQ(instance.arreter(), 0);
        if (c.indice == Indice::requete) {
            EXPECT_THROW(fenetre.client->get(QStringLiteral("/moi/")), HorsLigne);
        } else {
            temps.horloge.avancer(60000);  // the periodic tick, its anti-bounce long past
            essai::acces(e)._tic_de_synchro();
            ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._rejeu_en_cours(); }));
        }
        ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._etait_en_ligne(); }));
        laisser_passer();
        for (int i = 0; i < c.sondes_sans_reponse; ++i) {
            const size_t avant = temps.sondes.size();
            ASSERT_GT(temps.tirer(temps.sondes), 0);
            ASSERT_TRUE(attendre_que([&] { return temps.sondes.size() == avant + 1; }));
        }
        // Offline, a write waits.
        const QString lieu = QStringLiteral("Kindia %1").arg(++rang);
        fenetre.file->empiler(QStringLiteral("Modifier l'élève"), QStringLiteral("PATCH"), eleve.second,
                              Json{{"lieu_naissance", json::utf8(lieu)}}, QString(), QStringLiteral("eleves"),
                              eleve.first);
        ASSERT_EQ(fenetre.file->nombre(), 1);

        // The instance answers again: the time from then to the synchronisation's start is the
        // pending probe's delay, then whatever the anti-bounce holds the return back.
        instance.redemarrer();
        const size_t rebonds_avant = temps.rebonds.size();
        const auto derniere = essai::acces(e)._derniere_synchro();
        int ecoule = temps.tirer(temps.sondes);
        ASSERT_GT(ecoule, 0);
        ASSERT_TRUE(attendre_que([&] { return essai::acces(e)._etait_en_ligne(); }));
        laisser_passer();
        if (essai::acces(e)._derniere_synchro() == derniere) {
            ASSERT_EQ(temps.rebonds.size(), rebonds_avant + 1)
                << "the return's synchronisation is neither started nor armed";
            ecoule += temps.tirer(temps.rebonds);
        }
        EXPECT_LE(ecoule, 10000);
        ASSERT_TRUE(attendre_que(
            [&] { return essai::acces(e)._derniere_synchro() != derniere && !essai::acces(e)._rejeu_en_cours(); }));
        laisser_passer();
        // The write left the queue and reached the server.
        EXPECT_EQ(fenetre.file->nombre(), 0);
        const Json lu = instance.appeler(QStringLiteral("GET"), eleve.second, nullptr, instance.jeton()).json;
        EXPECT_EQ(valeurs::texte(lu["lieu_naissance"]), lieu);
        EXPECT_TRUE(e->barre->zone_liaison()->text().contains(QStringLiteral("En ligne")))
            << e->barre->zone_liaison()->text().toStdString();
    }
}

TEST(Retours, UnArretSilencieuxSeDitDansLesDixSecondes) {
    Temps temps;
    InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    poste.ouvrir_avec_un_code();
    espace::Espace* e = poste.espace();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._rejeu_en_cours(); }));
    ASSERT_TRUE(essai::acces(e)._etait_en_ligne());
    ASSERT_FALSE(temps.veilles.empty());
    // Nobody makes a request; the instance stops: the next idle question, its delay within ten
    // seconds less the question's own time-out, finds it gone.
    ASSERT_EQ(instance.arreter(), 0);
    const int ms = temps.tirer(temps.veilles);
    EXPECT_LE(ms + static_cast<int>(sonde::DELAI_LECTURE_SECONDES * 1000), 10000);
    ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._etait_en_ligne(); }));
    laisser_passer();
    EXPECT_TRUE(e->barre->zone_liaison()->text().contains(QStringLiteral("Hors ligne")))
        << e->barre->zone_liaison()->text().toStdString();
}
