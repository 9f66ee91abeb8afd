// CTest label: regard
// The viewing scope over the demo school pulled from mirevo-instance: a closed past year on the
// absences list (its own rows, one per pupil, no creation), and the same school and year viewed
// again by the next workspace from what the configuration kept. With MIREVO_CAPTURE_ARCHIVE set
// (under a virtual X server), the absences screen under the archive banner is saved there.
#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<api::client::ClientApi> sans_reseau(const QString& racine) {
    return std::make_unique<api::client::ClientApi>(racine, std::nullopt,
                                                    [](const api::client::Requete&) -> api::client::Reponse {
                                                        throw HorsLigne(QStringLiteral("Connexion refusée."));
                                                    });
}

}  // namespace

TEST(Instance, l_annee_close_des_absences_puis_le_meme_regard_au_redemarrage) {
    soutien::InstanceDemo instance;
    instance.poser_taille_page(1000);
    soutien::DossierTemporaire dossier;
    const QString cle = QStringLiteral("127.0.0.1:%1|%2").arg(instance.port()).arg(instance.identifiant());

    // The whole school pulled into the mirror, as the first download leaves it, the person kept in
    // the read cache.
    api::client::ClientApi en_ligne(instance.racine_api());
    en_ligne.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites capacites =
        capacites::depuis_reponse(en_ligne.get(QStringLiteral("/capacites/"), {}, false));
    cache::Cache cache(dossier.chemin(), cle);
    cache.poser(instance.racine_api(), QStringLiteral("/moi/"), en_ligne.get(QStringLiteral("/moi/")));
    attente::FileDattente file(dossier.chemin(), cle);
    miroir::Miroir miroir(dossier.chemin(), cle);
    const synchro::Rapport rapport = synchro::tirer(en_ligne, miroir, capacites.ressources);
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();
    api::instance::Marque marque;
    marque.nom = QStringLiteral("Mirevo");

    // The window's way of keeping and handing back the view of an account.
    const auto options = [&] {
        espace::OptionsEspace o;
        o.dossier = dossier.chemin();
        o.regard = annees::retenu(config::charger(dossier.chemin()).regards, cle);
        o.retenir = [&](const std::optional<QString>& ecole, const QString& annee) {
            config::Configuration c = config::charger(dossier.chemin());
            if (!c.regards.is_object()) c.regards = Json::object();
            c.regards[json::utf8(cle)] =
                Json{{"ecole", json::utf8(ecole.value_or(QString()))}, {"annee", json::utf8(annee)}};
            config::enregistrer(c, dossier.chemin());
        };
        return o;
    };

    auto client = sans_reseau(instance.racine_api());
    auto espace_ =
        std::make_unique<espace::Espace>(client.get(), &capacites, &marque, &cache, &file, &miroir, nullptr, options());
    espace_->resize(1280, 800);
    espace_->setAttribute(Qt::WA_DontShowOnScreen);
    soutien::montrer(*espace_);
    ASSERT_NE(espace_->selecteur, nullptr);
    ASSERT_NE(espace_->selecteur_annee, nullptr);
    ASSERT_TRUE(client->annee && client->annee->active);
    const QString ouverte = client->annee->libelle;
    auto* absences = soutien::ouvrir_la_liste_par_la_palette(*espace_, ressources::trouver(u"absences")->titre);
    ASSERT_NE(absences, nullptr);
    ASSERT_TRUE(absences->par_eleve);
    EXPECT_GT(absences->lignes.size(), 0u);
    EXPECT_TRUE(absences->bouton_nouveau->isEnabled());

    // One school, then its closed past year.
    const QString ecole = espace_->selecteur->itemData(1).toString();
    ASSERT_TRUE(soutien::prendre_au_rang(espace_->selecteur, 1));
    ASSERT_EQ(client->ecole, ecole);
    QString passee;
    for (const annees::AnneeRegardee& a : essai::acces(*espace_)._annees_proposees())
        if (a.cloturee) passee = a.libelle;
    ASSERT_FALSE(passee.isEmpty());
    ASSERT_TRUE(soutien::prendre_la_donnee(espace_->selecteur_annee, passee));
    const QString id_passee = client->annee->id_de(ecole);
    EXPECT_EQ(espace_->bandeau_annee->texte(),
              QStringLiteral("Année ") + passee + QStringLiteral(" — archive, clôturée : lecture seule"));
    EXPECT_EQ(espace_->ecran_courant(), absences);
    ASSERT_GT(absences->lignes.size(), 0u);
    EXPECT_TRUE(absences->bouton_nouveau->isVisibleTo(absences));
    EXPECT_FALSE(absences->bouton_nouveau->isEnabled());
    EXPECT_EQ(absences->bouton_nouveau->toolTip(), annees::lecture_seule(*client));

    // The picture: one row per pupil under the archive banner, the status bar saying the
    // workstation offline and its copy complete.
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        soutien::attendre([&] { return espace_->barre->texte().startsWith(QStringLiteral("● Hors ligne")); }, 20000))
        << espace_->barre->texte().toStdString();
    EXPECT_FALSE(espace_->barre->texte().contains(widgets::BarreEtat::COPIE_INCOMPLETE, Qt::CaseInsensitive))
        << espace_->barre->texte().toStdString();
    soutien::DossierTemporaire images;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_ARCHIVE");
    const QImage image = demande.isEmpty() ? espace_->grab().toImage() : soutien::image_au_theme_du_poste(*espace_);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(demande.isEmpty() ? images.fichier(QStringLiteral("archive.png")) : demande, "PNG"));
    EXPECT_TRUE(espace_->bandeau_annee->isVisible());

    // The detail of that year holds that year's absences only.
    const std::vector<Json> dans_le_miroir =
        miroir.lister(QStringLiteral("absences"), ecole, Json(), QString(), std::nullopt, QStringList{id_passee});
    soutien::cliquer(absences->bouton_detail);
    ASSERT_TRUE(absences->bouton_detail->isChecked());
    ASSERT_EQ(absences->lignes.size(), dans_le_miroir.size());
    for (const Json& l : absences->lignes) EXPECT_EQ(valeurs::texte_de(l, "annee_scolaire"), id_passee);
    EXPECT_FALSE(absences->bouton_nouveau->isEnabled());
    soutien::cliquer(absences->bouton_detail);
    ASSERT_FALSE(absences->bouton_detail->isChecked());

    // The next workspace, on a new client, views the same school and year.
    espace_.reset();
    client = sans_reseau(instance.racine_api());
    espace_ =
        std::make_unique<espace::Espace>(client.get(), &capacites, &marque, &cache, &file, &miroir, nullptr, options());
    EXPECT_EQ(client->ecole, ecole);
    ASSERT_TRUE(client->annee);
    EXPECT_EQ(client->annee->libelle, passee);
    EXPECT_EQ(espace_->selecteur->currentData().toString(), ecole);
    EXPECT_EQ(espace_->selecteur_annee->currentData().toString(), passee);
    EXPECT_FALSE(espace_->bandeau_annee->texte().isEmpty());
    // And back to the open year from its banner.
    espace_->setAttribute(Qt::WA_DontShowOnScreen);
    soutien::montrer(*espace_);
    soutien::cliquer(espace_->bandeau_annee->bouton());
    EXPECT_EQ(client->annee->libelle, ouverte);
    EXPECT_EQ(annees::retenu(config::charger(dossier.chemin()).regards, cle),
              (std::pair<QString, QString>{ecole, ouverte}));
}
