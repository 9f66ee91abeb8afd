// CTest label: rien_en_vol_par_les_ecrans
// The instance keeps a write's name with the write itself: ended by SIGKILL right after it applied
// a write the workstation named, before that write was committed with its name and answered, the
// instance is started again on its base; the workstation, which got no answer, replays its queue,
// and the server holds the write once. The writes are a subject the server numbers itself (nothing
// in its body tells it from a second one) and a payment with an identifier drawn here, each on the
// demo school and on the other school of the shared set-up.
#include "api/client.h"
#include "api/envoi.h"
#include "socle/valeurs.h"
#include "soutien/ecole_autre.h"
#include "soutien/geste_de_paiement.h"
#include "soutien/instance_demo.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QUuid>

#include <functional>

namespace {

QString texte(const Json& ligne, const char* cle) { return valeurs::texte_ou_vide(ligne, cle); }

// The rows of `ressource` for which `quoi` holds.
int combien(const soutien::InstanceDemo& instance, const QString& ressource,
            const std::function<bool(const Json&)>& quoi) {
    int n = 0;
    for (const Json& l : soutien::toutes_les_lignes(instance, ressource))
        if (quoi(l)) ++n;
    return n;
}

struct Ecriture {
    api::envoi::Geste geste{};
    QString ressource{};
    std::function<bool(const Json&)> est_elle{};
};

Ecriture matiere(const QString& nom) {
    Ecriture e;
    e.geste.libelle = QStringLiteral("Nouvelle matière");
    e.geste.methode = QStringLiteral("POST");
    e.geste.url = QStringLiteral("/ressources/matieres/");
    e.geste.ressource = QStringLiteral("matieres");
    e.geste.corps = Json{{"nom", json::utf8(nom)}, {"code", json::utf8(nom.left(3).toUpper())}};
    e.ressource = QStringLiteral("matieres");
    e.est_elle = [nom](const Json& l) { return texte(l, "nom") == nom; };
    return e;
}

// A payment of a month's fee on the enrolment `inscription`, as « Encaissements › Nouveau »
// saves it, for the month of `jour`.
Ecriture paiement(const QString& inscription, long long montant, const QDate& jour) {
    Ecriture e;
    EXPECT_FALSE(inscription.isEmpty());
    e.geste = soutien::geste_de_paiement(inscription, montant, jour);
    const QString id = e.geste.identifiant;
    e.ressource = QStringLiteral("encaissements");
    e.est_elle = [id, montant](const Json& l) {
        return texte(l, "id") == id && valeurs::texte_ou_vide(l, "montant").toDouble() == static_cast<double>(montant);
    };
    return e;
}

enum class Sorte { matiere, paiement_demo, paiement_autre };

void une_fois_apres_la_fin_du_serveur(Sorte sorte) {
    soutien::InstanceDemo instance;
    const QString compte = instance.identifiant();
    struct Cas {
        QString inscription;  // of the payment
        QDate jour;           // the payment's day: within the year of its school
    };
    Cas cas{{}, instance.horloge().date()};
    if (sorte == Sorte::paiement_demo)
        cas.inscription = soutien::inscription_d_une_classe_ouverte(instance, instance.jeton());
    if (sorte == Sorte::paiement_autre) {
        const soutien::EcoleAutre& autre = soutien::creer_ecole_autre(instance);
        cas.inscription = autre.inscriptions.empty() ? QString() : autre.inscriptions.begin()->second;
        cas.jour = QDate::fromString(QString::fromLatin1(soutien::EcoleAutre::DEBUT), Qt::ISODate).addMonths(2);
    }
    const int rang = static_cast<int>(sorte) + 1;
    {
        [&] {
            const Ecriture e = sorte == Sorte::matiere ? matiere(QStringLiteral("Coupee%1").arg(QChar(u'A' + rang)))
                                                       : paiement(cas.inscription, 2000 + rang, cas.jour);
            SCOPED_TRACE(e.geste.url.toStdString() + " " + cas.inscription.toStdString());
            ASSERT_EQ(combien(instance, e.ressource, e.est_elle), 0);
            soutien::DossierTemporaire dossier;
            attente::FileDattente file(dossier.chemin(), compte);
            api::client::ClientApi client =
                soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
            // The next named write ends the instance once applied, before anything is answered.
            instance.finir_apres_la_prochaine_ecriture();
            const api::envoi::Resultat resultat = api::envoi::poser(client, file, e.geste);
            EXPECT_TRUE(resultat.differe);
            ASSERT_EQ(file.nombre(), 1);
            // The name it went under: the replay sends it again under the same one.
            const QString nom = file.file().front().cle_d_ecriture();
            instance.redemarrer();
            // What the instance applied without committing it with its name is not there.
            EXPECT_EQ(combien(instance, e.ressource, e.est_elle), 0);

            const synchro::Rapport rapport = synchro::rejouer(client, file, nullptr);
            EXPECT_EQ(rapport.envoyees, 1);
            EXPECT_EQ(rapport.abandonnees, 0) << rapport.messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(file.nombre(), 0);
            EXPECT_EQ(combien(instance, e.ressource, e.est_elle), 1);
            // Sent once more under that name (an answer lost again), it is answered as it was and
            // not applied again.
            client.envoyer(e.geste.methode, e.geste.url, e.geste.corps, nom);
            EXPECT_EQ(combien(instance, e.ressource, e.est_elle), 1);
            // A second replay finds nothing left to send.
            EXPECT_EQ(synchro::rejouer(client, file, nullptr).envoyees, 0);
            EXPECT_EQ(combien(instance, e.ressource, e.est_elle), 1);
        }();
    }
}

}  // namespace

// A stop of the server between applying a write and answering it does not double it.
TEST(EcritureAppliqueeSansReponse, une_matiere_numerotee_par_le_serveur) {
    une_fois_apres_la_fin_du_serveur(Sorte::matiere);
}

TEST(EcritureAppliqueeSansReponse, un_encaissement_de_l_ecole_de_demonstration) {
    une_fois_apres_la_fin_du_serveur(Sorte::paiement_demo);
}

TEST(EcritureAppliqueeSansReponse, un_encaissement_de_l_ecole_montee_autrement) {
    une_fois_apres_la_fin_du_serveur(Sorte::paiement_autre);
}
