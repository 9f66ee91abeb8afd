// CTest label: creneaux
// The weekly-slot form of the resource screen against the demo instance, as the head of school:
// the screen opens the slot form; a clash the form could not see (a slot written meanwhile by
// another client) is refused by the instance in the rule's own words, shown in the form's banner,
// the form staying open; and the instance refuses a clashing write field by field.
#include "ui/enseignant/creneau.h"

#include "api/capacites.h"
#include "api/client.h"
#include "catalogue/ressources.h"
#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using soutien::InstanceDemo;

QString id_de(const Json& v) { return valeurs::texte_ou_vide(v); }

TEST(CreneauxInstance, un_chevauchement_venu_d_ailleurs_est_refuse_dans_le_formulaire) {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    ressource::poser_le_dossier_de_configuration(dossier.chemin());
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    miroir::Miroir miroir(dossier.chemin(), QStringLiteral("demo|direction"));
    attente::FileDattente file(dossier.chemin(), QStringLiteral("demo|direction"));
    for (const char* r : {"ecoles", "annees-scolaires", "classes", "matieres", "enseignants", "creneaux"})
        miroir.poser(QString::fromLatin1(r),
                     client.pages(QStringLiteral("/ressources/") + QString::fromLatin1(r) + QLatin1Char('/')));
    const capacites::Capacites capacites =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));

    // A class of the open year and a free hour of its Wednesday.
    const std::vector<Json> siens = miroir.lister(QStringLiteral("creneaux"));
    ASSERT_FALSE(siens.empty());
    const Json& modele = siens.front();
    const QString classe = id_de(modele["classe"]);
    for (const Json& c : siens)
        if (id_de(c["classe"]) == classe && id_de(c["jour"]) == QStringLiteral("mercredi")) {
            ASSERT_GE(valeurs::texte_de(c, "heure_debut"), QStringLiteral("08:00"));
        }

    client.ecole = id_de(modele["ecole"]);
    // The head's workspace on these stores, its first synchronisation over before the form opens;
    // the weekly slots opened from its panel.
    cache::Cache cache(dossier.chemin(), QStringLiteral("demo|direction"));
    api::instance::Marque marque;
    espace::OptionsEspace options;
    options.dossier = dossier.chemin();
    espace::Espace espace(&client, &capacites, &marque, &cache, &file, &miroir, nullptr, options);
    espace.resize(1280, 800);
    soutien::montrer(espace);
    ASSERT_TRUE(soutien::attendre([&] { return espace.bouton_synchro->isEnabled(); }, 60000));
    auto* ecran = soutien::ouvrir_du_panneau<ressource::EcranRessource>(espace, QStringLiteral("r:creneaux"));
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(soutien::attendre([&] { return ecran->servi.has_value(); }, 20000));
    ecran->nouveau(QVariantMap{{QStringLiteral("classe"), classe},
                               {QStringLiteral("jour"), QStringLiteral("mercredi")},
                               {QStringLiteral("heure_debut"), QStringLiteral("06:00")},
                               {QStringLiteral("heure_fin"), QStringLiteral("07:00")}});
    auto* f = qobject_cast<emploi_souple::FormulaireCreneau*>(ecran->formulaire_ouvert());
    ASSERT_NE(f, nullptr) << "the screen of the weekly slots opens the slot form";
    EXPECT_TRUE(f->conflits.empty());

    // Meanwhile another workstation writes the class's Wednesday at that hour.
    const auto ailleurs = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/creneaux/"),
                                           Json{{"classe", classe.toStdString()},
                                                {"jour", "mercredi"},
                                                {"heure_debut", "06:30"},
                                                {"heure_fin", "07:30"},
                                                {"matiere", modele["matiere"]},
                                                {"salle", "Préau"},
                                                {"ecole", modele["ecole"]},
                                                {"annee_scolaire", modele["annee_scolaire"]}},
                                           instance.jeton());
    ASSERT_EQ(ailleurs.statut, 201) << ailleurs.corps.toStdString();

    soutien::cliquer(f->bouton_enregistrer);
    QApplication::processEvents();
    ASSERT_EQ(ecran->formulaire_ouvert(), f) << "the form stays open";
    EXPECT_TRUE(f->bandeau->texte().contains(QStringLiteral("Chevauche le cours de 06:30 à 07:30.")))
        << f->bandeau->texte().toStdString();
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_TRUE(file.file().empty()) << "a refusal is never queued";
    ressource::poser_le_dossier_de_configuration(QString());
}

TEST(CreneauxInstance, l_instance_juge_les_creneaux_comme_le_formulaire) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const auto liste =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/creneaux/?taille=1000"), nullptr, jeton);
    ASSERT_EQ(liste.statut, 200);
    const Json& c = liste.json["results"][0];
    // The same class, day and hours as a stored slot.
    Json corps{{"classe", c["classe"]},
               {"jour", c["jour"]},
               {"heure_debut", c["heure_debut"]},
               {"heure_fin", c["heure_fin"]},
               {"matiere", c["matiere"]},
               {"ecole", c["ecole"]},
               {"annee_scolaire", c["annee_scolaire"]}};
    const auto refus = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/creneaux/"), corps, jeton);
    ASSERT_EQ(refus.statut, 400) << refus.corps.toStdString();
    const std::string attendu = "Chevauche le cours de " + occurrences::hhmm(c["heure_debut"]).toStdString() + " à " +
                                occurrences::hhmm(c["heure_fin"]).toStdString() + ".";
    EXPECT_EQ(refus.json["champs"]["heure_debut"], attendu);
    EXPECT_EQ(refus.json["detail"], "Ce créneau chevauche ce qui est déjà pris : " + attendu);
    EXPECT_EQ(refus.json["message"], refus.json["detail"]);
    // Edge against edge passes; a change of the stored slot onto itself passes too.
    corps["heure_debut"] = "06:00";
    corps["heure_fin"] = c["heure_debut"];
    EXPECT_EQ(instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/creneaux/"), corps, jeton).statut,
              201);
    const auto soi = instance.appeler(QStringLiteral("PATCH"),
                                      QStringLiteral("/ressources/creneaux/") + id_de(c["id"]) + QLatin1Char('/'),
                                      Json{{"salle", "B12"}}, jeton);
    EXPECT_EQ(soi.statut, 200) << soi.corps.toStdString();
}

}  // namespace
