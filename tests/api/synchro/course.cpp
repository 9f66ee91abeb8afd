// CTest label: instantane
// One whole synchronisation against the demo instance: the queue pushed first, then the snapshot
// for what was never pulled, then the paged pull; and the runs that stop before the pull.
#include "api/api/appui.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>

using namespace api::client;
using soutien::InstanceDemo;

namespace {

const QString COMPTE = QStringLiteral("127.0.0.1|direction");

// Gives the index of the first target that starts with `debut`. Since rfind is given position 0,
// it can only match at the very start, so this is a prefix test. When nothing matches, the result
// is cibles.size(), which is greater than the index of any real target; the order checks below
// rely on that.
size_t position(const std::vector<std::string>& cibles, const std::string& debut) {
    const auto it =
        std::find_if(cibles.begin(), cibles.end(), [&](const std::string& c) { return c.rfind(debut, 0) == 0; });
    return static_cast<size_t>(it - cibles.begin());
}

}  // namespace

TEST(Synchronisation, PousseDAbordPuisInstantanePuisPagesSansRienAChanger) {
    InstanceDemo instance;
    // `temoin` is not given the relay's transport, so its own reads stay out of relais.cibles()
    // and relais.nombre(). Only the requests of `client` are counted.
    ClientApi temoin = appui::connecte(instance);
    appui::Relais relais(instance.port());
    ClientApi client = appui::meme_session(temoin, relais.transport());
    const QStringList ressources = {QStringLiteral("ecoles"), QStringLiteral("classes"), QStringLiteral("eleves"),
                                    QStringLiteral("encaissements")};
    // Declared before the mirror and the queue that are opened in it, so it is destroyed after
    // both.
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    attente::FileDattente file(dossier.chemin(), COMPTE);

    // A class of a year still open (a closed year takes no write).
    std::set<std::string> closes;
    // Closed years are gathered by id first; the loop on the classes then keeps the first one
    // whose year is not in that set.
    const Json annees = temoin.get(QStringLiteral("/ressources/annees-scolaires/"));
    for (const Json& a : annees["results"])
        if (a.value("cloturee", false) == true) closes.insert(a.value("id", std::string()));
    Json classe;
    const Json classes = temoin.get(QStringLiteral("/ressources/classes/"));
    for (const Json& c : classes["results"])
        if (!closes.count(c.value("annee_scolaire", std::string()))) {
            classe = c;
            break;
        }
    // `classe` stays null when every listed class belongs to a closed year. The test must stop
    // here then, as the id read next is needed for the address of the write.
    ASSERT_TRUE(classe.is_object());
    const QString id = json::chaine(classe["id"]);
    // The write is only queued. Nothing here puts "Terminale Z" in the mirror, which is still
    // empty, so finding that name there after the run shows that it came back from the server.
    file.empiler(QStringLiteral("Classe renommée"), QStringLiteral("PATCH"),
                 QStringLiteral("/ressources/classes/") + id + QStringLiteral("/"), Json{{"nom", "Terminale Z"}}, {},
                 QStringLiteral("classes"), id);

    // The 50 given here is the value that m.revision_tiree() must return at the end of the run.
    // The last argument says whether the snapshot may be used; the next test passes it as false in
    // one case.
    const synchro::Rapport rapport = synchro::synchroniser(client, file, m, ressources, 50, {}, {}, true);
    EXPECT_EQ(rapport.envoyees, 1);
    EXPECT_EQ(rapport.restantes, 0);
    EXPECT_FALSE(rapport.hors_ligne);
    EXPECT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();
    // Adds up the server's counts over the four resources while checking the mirror one resource
    // at a time, so a surplus in one cannot hide a lack in another.
    long long au_serveur = 0;
    for (const QString& r : ressources) {
        const long long n = appui::au_serveur(temoin, r);
        au_serveur += n;
        EXPECT_EQ(m.compter(r), n) << r.toStdString();
    }
    // Every row came once, by the snapshot: the pull that followed found nothing to change.
    EXPECT_EQ(rapport.tirees, au_serveur);
    // The mirror started empty, so there was no older row for the run to remove.
    EXPECT_EQ(rapport.retirees, 0);
    EXPECT_EQ(m.lire(QStringLiteral("classes"), id).value()["nom"], "Terminale Z");
    // Push, then the snapshot, then the pages.
    const std::vector<std::string> cibles = relais.cibles();
    const size_t envoi = position(cibles, "/ressources/classes/" + id.toStdString());
    const size_t flux = position(cibles, "/instantane/");
    // The "/?" ending asks for the list address with its query. The PATCH goes to a row of
    // "classes", so it cannot be taken for a page of the first resource, "ecoles".
    const size_t pages = position(cibles, "/ressources/" + ressources.first().toStdString() + "/?");
    EXPECT_LT(envoi, flux);
    EXPECT_LT(flux, pages);
    // Closes the chain: position() returns cibles.size() for a missing target, so this bound
    // together with the two comparisons above proves that all three requests were really made.
    EXPECT_LT(pages, cibles.size());
    EXPECT_EQ(m.revision_tiree(), 50);

    // The next run asks the snapshot for nothing: every resource has its time-stamp.
    const synchro::Rapport suivant = synchro::synchroniser(client, file, m, ressources, 50, {}, {}, true);
    // The relay counts over both runs: 1 after the second means that it sent no snapshot request
    // of its own.
    EXPECT_EQ(relais.nombre("/instantane/"), 1u);
    EXPECT_EQ(suivant.tirees, 0);
    // A resource counts as done even when its pages bring no row: `tirees` is 0 while `ressources`
    // is still 4.
    EXPECT_EQ(suivant.ressources, ressources.size());
}

TEST(Synchronisation, SansInstantaneLesPagesRemplissentLeMiroir) {
    InstanceDemo instance;
    ClientApi temoin = appui::connecte(instance);
    const QStringList ressources = {QStringLiteral("ecoles"), QStringLiteral("classes"), QStringLiteral("eleves")};
    const struct {
        const char* nom;
        bool flux;
        int refus;  // status of the snapshot's answer, 0 for none asked
    } cas[] = {{"une instance d'avant l'instantané", true, 404}, {"l'instantané non annoncé", false, 0}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The relay, the folder, the mirror and the client are new for each case, so neither
        // request counts nor stored time-stamps pass from one case to the next. Only the instance
        // and `temoin` are shared.
        appui::Relais relais(instance.port());
        if (c.refus) relais.refuser("/instantane/", c.refus);
        ClientApi client = appui::meme_session(temoin, relais.transport());
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        attente::FileDattente file(dossier.chemin(), COMPTE);
        // Must exist before the run, whose messages it is there to capture.
        soutien::JournalCapture journal;
        const synchro::Rapport rapport = synchro::synchroniser(client, file, m, ressources, 0, {}, {}, c.flux);
        // In the first case the snapshot is asked once, refused with 404 and not tried again; in
        // the second it is not asked at all.
        EXPECT_EQ(relais.nombre("/instantane/"), c.flux ? 1u : 0u);
        EXPECT_EQ(journal.contenant(QStringLiteral("Instantané refusé (404) : tirage par pages.")), c.refus ? 1 : 0);
        EXPECT_EQ(rapport.ressources, ressources.size());
        for (const QString& r : ressources) {
            // A stored time-stamp marks the resource as loaded, so the pages must leave one just
            // as the snapshot does.
            EXPECT_FALSE(m.depuis(r).isEmpty());
            EXPECT_EQ(m.compter(r), appui::au_serveur(temoin, r));
        }
    }
}

TEST(Synchronisation, PasDeTirageQuandLaSessionEstFinieLeReseauAbsentOuLArretDemande) {
    InstanceDemo instance;
    ClientApi temoin = appui::connecte(instance);
    const QStringList ressources = {QStringLiteral("ecoles"), QStringLiteral("classes")};
    // Kept in a variable because it also serves as the mark of the offline case in the checks
    // below.
    const int ferme = soutien::port_ferme();
    const struct {
        const char* nom;
        int port;
        bool perime;  // a sign-in the server no longer knows
        bool arret;
        int operations;
    } cas[] = {
        {"session finie pendant le rejeu", instance.port(), true, false, 1},
        {"réseau absent dès le départ", ferme, false, false, 3},
        {"arrêt demandé pendant l'instantané", instance.port(), false, true, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        appui::Relais relais(c.port);
        // The expired case carries made-up tokens; the others reuse those of `temoin`, so a
        // failure there cannot come from the sign-in.
        ClientApi client =
            c.perime ? ClientApi(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(c.port),
                                 Jetons(QStringLiteral("perime"), QStringLiteral("perime")), relais.transport())
                     : ClientApi(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(c.port), *temoin.jetons(),
                                 relais.transport());
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        attente::FileDattente file(dossier.chemin(), COMPTE);
        // The writes go to "conges", which is not among the resources to pull, so they cannot
        // disturb the count of requests for "ecoles" and "classes".
        for (int i = 0; i < c.operations; ++i) {
            file.empiler(QStringLiteral("École %1").arg(i), QStringLiteral("POST"),
                         QStringLiteral("/ressources/conges/"), Json{{"libelle", "Pont"}}, {},
                         QStringLiteral("conges"));
        }
        // The stop question reads the relay's live count. It answers true only once the snapshot
        // has been requested, which places the stop inside the snapshot and not before it.
        const synchro::Rapport rapport = synchro::synchroniser(
            client, file, m, ressources, 0, {}, [&] { return c.arret && relais.nombre("/instantane/") > 0; }, true);
        EXPECT_EQ(rapport.session_a_renouveler, c.perime);
        EXPECT_EQ(rapport.hors_ligne, c.port == ferme);
        // Neither an ended session nor a missing network may lose a write: 1 and 3 operations were
        // queued, and as many must remain.
        EXPECT_EQ(rapport.restantes, c.operations);
        EXPECT_EQ(rapport.ressources, 0);
        // No page of any resource was asked for; the snapshot only when the run got that far.
        EXPECT_EQ(relais.nombre("/ressources/ecoles/") + relais.nombre("/ressources/classes/"), 0u);
        EXPECT_EQ(relais.nombre("/instantane/"), c.arret ? 1u : 0u);
        // The stop comes before any resource is finished, so the report names the first one of the
        // list.
        if (c.arret) {
            EXPECT_EQ(rapport.inacheves, QStringList{QStringLiteral("ecoles")});
        }
        // Three writes are waiting but one request is seen: the replay stops at the first that
        // gets no answer, and the snapshot is not tried either.
        if (c.port == ferme) {
            EXPECT_EQ(relais.cibles().size(), 1u);  // the first write only
        }
    }
}
