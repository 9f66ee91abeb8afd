// CTest label: enseignant_usage
// The timetable as the demo teacher meets it: one demo instance for the executable's timetable
// tests, its clock moved to the first Tuesday after today that no holiday of the school closes
// (the teacher's dated changes written again around it), the workstation's timetable clock on
// the same instant, and the teacher's (or the head's) whole workspace on a mirror pulled with his
// rights, shown at the size asked.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/emploi.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QDateTime>
#include <QSize>

#include <memory>

namespace essai_emploi_usage {

// Whether a holiday row of the instance closes `jour`.
inline bool ferme(const std::vector<Json>& conges, const QDate& jour) {
    const QString iso = jour.toString(Qt::ISODate);
    for (const Json& c : conges) {
        const QString debut = valeurs::texte_ou_vide(c, "date_debut").left(10);
        const QString fin = valeurs::texte_ou_vide(c, "date_fin").left(10);
        if (!debut.isEmpty() && debut <= iso && iso <= (fin.isEmpty() ? debut : fin)) return true;
    }
    return false;
}

// The instance of the timetable tests, its clock on a teaching Tuesday.
inline soutien::InstanceDemo& instance() {
    static soutien::InstanceDemo i;
    static const bool cale = [] {
        i.poser_taille_page(1000);
        const Json page =
            i.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/conges/?taille=1000"), nullptr, i.jeton())
                .json;
        std::vector<Json> conges;
        if (page.is_object() && page.contains("results"))
            for (const Json& c : page["results"]) conges.push_back(c);
        const QDate aujourdhui = i.horloge().date();
        QDate mardi = aujourdhui.addDays(1);
        while (mardi.dayOfWeek() != Qt::Tuesday || ferme(conges, mardi) || ferme(conges, mardi.addDays(-1)))
            mardi = mardi.addDays(1);
        i.avancer_horloge(aujourdhui.daysTo(mardi) * 86400LL * 1000);
        return true;
    }();
    (void)cale;
    return i;
}

// The instance's today, and the instant the workstation's timetable reads as now.
inline QDate aujourdhui() { return instance().horloge().date(); }

// A signed-in account with a mirror pulled with its rights and a whole workspace shown at `taille`
// as the active window; the timetable's clock on the instance's.
struct Poste {
    soutien::HorlogeFactice horloge{instance().horloge().toMSecsSinceEpoch()};
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<miroir::Miroir> miroir;
    Json moi;  // what /moi/ answered
    api::enseignant::Compte compte;
    std::unique_ptr<espace::Espace> espace;

    explicit Poste(const QString& identifiant, const QString& mot_de_passe, QSize taille = {1024, 600}) {
        soutien::InstanceDemo& i = instance();
        emploi::poser_l_horloge(&horloge);
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client = std::make_unique<api::client::ClientApi>(i.racine_api());
        client->connecter(identifiant, mot_de_passe);
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        moi = client->get(QStringLiteral("/moi/"));
        compte = api::enseignant::Compte::depuis(moi);
        marque.nom = QStringLiteral("Mirevo");
        const QString cle = QStringLiteral("demo|") + compte.identifiant;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), cle);
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), cle);
        // As the sign-in keeps it.
        if (moi.is_object()) miroir->poser_profil(moi);
        const synchro::Rapport rapport =
            synchro::tirer(*client, *miroir, essai_commandes::servies_a(capacites, compte));
        if (!rapport.erreurs.isEmpty()) throw Erreur(rapport.erreurs.join(QLatin1Char('\n')));
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        espace = std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), nullptr, miroir.get(),
                                                  nullptr, options);
        espace->setAttribute(Qt::WA_DontShowOnScreen, QGuiApplication::platformName() == QLatin1String("offscreen"));
        espace->resize(taille);
        espace->show();
        QApplication::setActiveWindow(espace.get());
        QApplication::processEvents();
    }
    ~Poste() {
        espace.reset();
        if (miroir) miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
        emploi::poser_l_horloge(nullptr);
    }
    Poste(const Poste&) = delete;
    Poste& operator=(const Poste&) = delete;

    // The teacher row /moi/ names (empty for an account that is no teacher) and its name.
    QString enseignant_id() const { return valeurs::texte_ou_vide(valeurs::champ(moi, "enseignant"), "id"); }
    QString enseignant_nom() const { return valeurs::texte_ou_vide(valeurs::champ(moi, "enseignant"), "nom_complet"); }

    // The timetable opened from the side panel as a person opens it; null when it did not open.
    emploi::EcranEmploiDuTemps* emploi_du_temps() {
        if (!parcours::ouvrir_du_volet(*espace, emploi::EcranEmploiDuTemps::TITRE)) return nullptr;
        auto* e = qobject_cast<emploi::EcranEmploiDuTemps*>(espace->ecran_courant());
        if (e) parcours::attendre([&] { return e->servi.has_value(); });
        QApplication::processEvents();
        return e;
    }
};

inline Poste enseignant(QSize taille = {1024, 600}) {
    return Poste(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE, taille);
}

}  // namespace essai_emploi_usage
