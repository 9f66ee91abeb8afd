// CTest label: saisie_jamais_perdue
// An import's writes against a server the workstation already knows silent (its link said lost):
// a server that accepts connections and never answers; every write of the run is kept in the
// queue without a single connection to it, each in the order it came, and told kept.
#include "api/client.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

TEST(ImportSansLiaison, LesLignesVontDansLaFileSansAttendreLeServeurMuet) {
    soutien::ServeurBrut muet([](soutien::ServeurBrut& serveur, int, const QByteArray&) { serveur.attendre_arret(); });
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client(QString::fromUtf8(muet.adresse()) + QStringLiteral("/api/v1"));
    client.ecole = QStringLiteral("ecole-1");
    client.poser_liaison_perdue(true);
    attente::FileDattente file(dossier.chemin(), QStringLiteral("essai"));
    miroir::Miroir miroir(dossier.chemin(), QStringLiteral("essai"));
    importation::Ecrivain ecrivain(client, file, miroir);
    const QStringList noms{QStringLiteral("Diarra"), QStringLiteral("Traoré"), QStringLiteral("Coulibaly")};
    for (const QString& nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        importation::Ecriture e;
        e.ressource = QStringLiteral("parents");
        e.methode = QStringLiteral("POST");
        e.corps = Json{{"nom", json::utf8(nom)}, {"prenom", "Awa"}, {"telephone", "70000000"}};
        e.libelle = QStringLiteral("Parent ") + nom;
        const importation::Reponse r = ecrivain(e);
        EXPECT_EQ(r.resultat, importation::Resultat::garde) << r.raison.toStdString();
    }
    EXPECT_EQ(muet.connexions(), 0);
    const std::vector<attente::Operation> gardees = file.file();
    ASSERT_EQ(gardees.size(), static_cast<std::size_t>(noms.size()));
    for (qsizetype i = 0; i < noms.size(); ++i)
        EXPECT_EQ(json::chaine(gardees.at(static_cast<std::size_t>(i)).corps.value("nom", Json())), noms.at(i));
    file.fermer();
    miroir.fermer();
}
