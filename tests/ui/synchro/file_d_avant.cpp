// CTest label: bureau_usage_suite
// A payment queued offline by the previous release, whose body lacks the payment's day: its queue
// (file_d_avant.sql, the table and row as that release wrote them) replays once against the demo
// instance, dated the day it was queued; a second replay sends nothing more.
#include "soutien/banc_des_parcours.h"

#include "soutien/soutien.h"
#include "stockage/base.h"
#include "synchro/synchro.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace parcours;

TEST(BureauFileDAvant, UnVersementEnAttenteDeLaVersionPrecedenteSeRejoueUneFoisDate) {
    soutien::InstanceDemo& instance = essai_commandes::instance();
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    QString inscription;
    for (const Json& l : lignes_du_serveur(QStringLiteral("inscriptions")))
        if (inscription.isEmpty() && texte_de(l, "statut") == QLatin1String("validee")) inscription = texte_de(l, "id");
    ASSERT_FALSE(inscription.isEmpty());

    soutien::DossierTemporaire dossier;
    QFile sql(soutien::sources() + QStringLiteral("/tests/ui/synchro/file_d_avant.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    QString texte = QString::fromUtf8(sql.readAll());
    texte.replace(QStringLiteral("{inscription}"), inscription);
    {
        base::Connexion c(dossier.chemin() + QLatin1Char('/') + attente::NOM_FICHIER);
        c.executer(texte.toStdString());
    }
    attente::FileDattente file(dossier.chemin(), QStringLiteral("poste-d-avant"));
    ASSERT_EQ(file.nombre(), 1);

    const QString id = QStringLiteral("7c1e5a52-3f0b-4b8e-9d7a-2a61c0f4e913");
    const auto versements = [&] {
        std::vector<Json> r;
        for (const Json& v : lignes_du_serveur(QStringLiteral("encaissements")))
            if (texte_de(v, "id") == id || texte_de(v, "reference_client") == id) r.push_back(v);
        return r;
    };
    ASSERT_TRUE(versements().empty());

    const synchro::Rapport rapport = synchro::rejouer(client, file);
    EXPECT_EQ(file.nombre(), 0) << rapport.messages.join(QLatin1Char('|')).toStdString();
    std::vector<Json> faits = versements();
    ASSERT_EQ(faits.size(), 1u) << rapport.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texte_de(faits.front(), "date_paiement").left(10), QStringLiteral("2026-11-03")) << faits.front().dump();
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(faits.front(), "montant"), 0), 7300);

    synchro::rejouer(client, file);
    EXPECT_EQ(versements().size(), 1u) << "replayed once";
}
