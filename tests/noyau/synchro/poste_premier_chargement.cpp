// CTest label: grande_ecole_suite
// The first download of a school decodes each row once: the stream's batches and the catch-up
// pull after them, as the workstation runs them, decode as many rows as they store, and the
// search texts, the key columns and the lists of schools and years come with the rows (reading
// them afterwards decodes nothing). A table filled without its indexes (more than a few hundred
// rows) gets them back without a row read again.
#include "api/capacites.h"
#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/decodages.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const QString COMPTE = QStringLiteral("127.0.0.1|direction");

// The rows the mirror holds per resource, counted by SQL alone.
std::map<QString, long long> stockees(miroir::Miroir& m, const QStringList& ressources) {
    std::map<QString, long long> n;
    for (const QString& r : ressources) {
        base::Requete q = m.connexion().preparer("SELECT count(*) FROM " + m.table(r).toStdString());
        n[r] = q.pas() ? q.entier(0) : 0;
    }
    return n;
}

}  // namespace

TEST(PremierChargementPoste, ChaqueLigneDecodeeUneSeuleFois) {
    soutien::OptionsInstance options;
    options.eleves = 700;  // the pupils' table is filled without its indexes, built at its end
    soutien::InstanceDemo instance(options);
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const QStringList ressources =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false)).ressources;
    ASSERT_TRUE(ressources.contains("eleves"));
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);

    const long long avant = miroir::lignes_decodees();
    synchro::Rapport rapport;
    ASSERT_TRUE(synchro::par_instantane(client, m, ressources, rapport, {}, {}, {}, {}));
    // The pull of what changed since, which the first download runs after the stream.
    synchro::tirer(client, m, ressources, &rapport);
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join('\n').toStdString();
    const long long decodees = miroir::lignes_decodees() - avant;

    const std::map<QString, long long> n = stockees(m, ressources);
    long long total = 0;
    for (const auto& [r, k] : n) total += k;
    ASSERT_GE(n.at("eleves"), 700);  // more than a few hundred: filled without its indexes
    EXPECT_EQ(rapport.tirees, total);
    // Each stored row decoded once: not twice, nor re-read to fill a column after it went in.
    EXPECT_EQ(decodees, total);

    // What the screens read first after the download: nothing left to decode for it.
    const long long apres = miroir::lignes_decodees();
    const Json premier = m.lister("eleves", {}, Json(), {}, 1).at(0);
    EXPECT_EQ(miroir::lignes_decodees() - apres, 1);  // the one row listed, read back
    const long long puis = miroir::lignes_decodees();
    for (const QString& r : ressources) m.textes(r);
    const QString ecole = valeurs::texte_de(premier, "ecole");
    ASSERT_FALSE(ecole.isEmpty());
    EXPECT_GT(m.compter("eleves", ecole), 0);
    EXPECT_EQ(miroir::lignes_decodees(), puis);

    // A second run finds nothing missing: no request, nothing decoded.
    synchro::Rapport encore;
    ASSERT_TRUE(synchro::par_instantane(client, m, ressources, encore, {}, {}, {}, {}));
    EXPECT_EQ(encore.tirees, 0);
    EXPECT_EQ(miroir::lignes_decodees(), puis);
}
