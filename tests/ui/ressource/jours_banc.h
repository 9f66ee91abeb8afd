// CTest label: donnees_justes
// The bench of the holiday, year and pupil-order tests: a demo instance of their own whose
// clock stands on a day a one-day holiday of the teacher's school closes (a school day he teaches,
// created for the test, whatever the date it runs on), and an account's whole workspace on a
// mirror pulled with its rights, with a write queue, every screen reading today on a clock set
// to the day asked.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/kit/ecran.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTest>

#include <memory>

namespace jours {

inline soutien::InstanceDemo& instance() {
    static soutien::InstanceDemo i;
    return i;
}

// The day the test holiday closes, a school day a week later, the teacher's school and the
// holiday's name and reason as the screens write it.
struct Calendrier {
    QDate ferme;
    QDate ouvert;
    QString ecole;
    QString nom = QStringLiteral("Journée pédagogique");
    QString raison;
};

// Made once: the holiday created by the head on the first day after today that the teacher
// teaches and no holiday covers (nor the same day a week later), the instance's clock moved there.
inline const Calendrier& calendrier() {
    static const Calendrier c = [] {
        soutien::InstanceDemo& i = instance();
        i.poser_taille_page(1000);
        api::client::ClientApi prof =
            soutien::connecte(i, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
        const api::enseignant::Compte compte = api::enseignant::qui_suis_je(prof).first;
        if (compte.ecoles.isEmpty()) throw Erreur(QStringLiteral("le professeur n'a pas d'école"));
        Calendrier r;
        r.ecole = compte.ecoles.first().id;
        QSet<int> jours;
        for (const Json& l : prof.get(QStringLiteral("/emploi-du-temps/")))
            jours.insert(static_cast<int>(valeurs::entier_ou(valeurs::champ(l, "jour"), -1)));
        const std::vector<Json> conges = soutien::conges_de(i);
        const QDate aujourdhui = i.horloge().date();
        QDate d = aujourdhui.addDays(1);
        while (!jours.contains(d.dayOfWeek() - 1) || d.dayOfWeek() > 5 || soutien::en_conge(conges, d) ||
               soutien::en_conge(conges, d.addDays(7)))
            d = d.addDays(1);
        r.ferme = d;
        r.ouvert = d.addDays(7);
        QString annee;
        const Json annees = i.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/annees-scolaires/?taille=100"),
                                      nullptr, i.jeton())
                                .json;
        for (const Json& a : valeurs::champ(annees, "results"))
            if (valeurs::texte_ou_vide(a, "ecole") == r.ecole && valeurs::champ(a, "est_active") == Json(true))
                annee = valeurs::texte_ou_vide(a, "id");
        const QString iso = d.toString(Qt::ISODate);
        const auto cree = i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/conges/"),
                                    Json{{"nom", json::utf8(r.nom)},
                                         {"type_conge", "exceptionnel"},
                                         {"date_debut", json::utf8(iso)},
                                         {"date_fin", json::utf8(iso)},
                                         {"annee_scolaire", json::utf8(annee)},
                                         {"ecole", json::utf8(r.ecole)}},
                                    i.jeton());
        if (cree.statut != 201 && cree.statut != 200)
            throw Erreur(QStringLiteral("congé refusé : ") + QString::fromUtf8(cree.corps));
        r.raison = r.nom + QStringLiteral(", le ") + d.toString(QStringLiteral("dd/MM/yyyy"));
        i.avancer_horloge(aujourdhui.daysTo(d) * 86400LL * 1000);
        return r;
    }();
    return c;
}

// Ten in the morning of a day, on the workstation's clock.
inline qint64 matin(const QDate& jour) { return QDateTime(jour, QTime(10, 0)).toMSecsSinceEpoch(); }

// An account's workspace on a mirror pulled with its rights, shown as the active window.
struct Poste {
    soutien::HorlogeFactice horloge;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
    api::enseignant::Compte compte;
    std::unique_ptr<espace::Espace> espace;

    Poste(const QString& identifiant, const QString& mot_de_passe, const QString& ecole = {}) {
        soutien::InstanceDemo& i = instance();
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client = std::make_unique<api::client::ClientApi>(i.racine_api());
        client->connecter(identifiant, mot_de_passe);
        // The school a person chose in the selector on an earlier day.
        client->ecole = ecole;
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        const Json moi = client->get(QStringLiteral("/moi/"));
        compte = api::enseignant::Compte::depuis(moi);
        marque.nom = QStringLiteral("Mirevo");
        const QString cle = QStringLiteral("demo|") + compte.identifiant;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), cle);
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), cle);
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), cle);
        if (moi.is_object()) miroir->poser_profil(moi);
        const synchro::Rapport rapport =
            synchro::tirer(*client, *miroir, essai_commandes::servies_a(capacites, compte));
        if (!rapport.erreurs.isEmpty()) throw Erreur(rapport.erreurs.join(QLatin1Char('\n')));
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        espace = std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(),
                                                  miroir.get(), nullptr, options);
        espace->setAttribute(Qt::WA_DontShowOnScreen, QGuiApplication::platformName() == QLatin1String("offscreen"));
        espace->resize(1280, 800);
        espace->show();
        QApplication::setActiveWindow(espace.get());
        QApplication::processEvents();
    }
    ~Poste() {
        espace.reset();
        if (file) file->fermer();
        if (miroir) miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }
    Poste(const Poste&) = delete;
    Poste& operator=(const Poste&) = delete;

    // Every screen of the workspace reads today on this workstation's clock, set to that instant
    // (a clock no person sets).
    void regler(qint64 ms) {
        horloge.poser(ms);
        // Every screen made first (each is made at its first opening), so that each takes the clock.
        for (const QString& code : espace->codes_des_ecrans) espace->ecran_de(code);
        for (ecran::EcranMetier* e : espace->findChildren<ecran::EcranMetier*>()) e->horloge = &horloge;
    }

    // The screen shown now, as the class asked; null when it is another.
    template <class Ecran> Ecran* ecran() const { return qobject_cast<Ecran*>(espace->ecran_courant()); }

    // F5 on the screen shown: it is read again.
    void actualiser() {
        QWidget* e = espace->ecran_courant();
        if (!e) return;
        e->setFocus();
        essai_commandes::taper(QApplication::focusWidget() ? QApplication::focusWidget() : e, Qt::Key_F5);
        QApplication::processEvents();
    }
};

inline std::unique_ptr<Poste> enseignant() {
    return std::make_unique<Poste>(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
}

inline std::unique_ptr<Poste> direction(const QString& ecole) {
    return std::make_unique<Poste>(instance().identifiant(), instance().mot_de_passe(), ecole);
}

}  // namespace jours
