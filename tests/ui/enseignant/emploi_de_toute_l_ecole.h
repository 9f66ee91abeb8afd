// CTest label: grande_ecole_sans_delai
// The demo school's whole timetable on its screen: the screen's clock on the first school day of
// the demo calendar from the instance's today on, at 10:00 (no person can move it); the slots,
// classes, teachers, levels, holidays, changes and years pulled into a local copy; the default year
// chosen; the screen shown at 1280 × 800 and loaded from that copy.
#pragma once

#include "api/annees.h"
#include "api/client.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/ressource_sur_miroir.h"
#include "synchro/synchro.h"
#include "ui/enseignant/emploi.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace essai_emploi {

inline QDate premier_jour_de_classe(const soutien::InstanceDemo& instance) {
    const std::vector<Json> conges = soutien::conges_de(instance);
    QDate jour = instance.horloge().date();
    while (jour.dayOfWeek() > 5 || soutien::en_conge(conges, jour)) jour = jour.addDays(1);
    return jour;
}

inline QPushButton* bouton_du_mode(emploi::EcranEmploiDuTemps& e, const QString& mode) {
    for (const auto& [code, b] : e.boutons_mode)
        if (code == mode) return b;
    return nullptr;
}

struct EmploiDeTouteLEcole {
    soutien::InstanceDemo instance;
    QDate jour = premier_jour_de_classe(instance);
    soutien::HorlogeFactice horloge{QDateTime(jour, QTime(10, 0)).toMSecsSinceEpoch()};
    essai_ressource::Banc banc;
    api::client::ClientApi client{instance.racine_api()};
    std::unique_ptr<emploi::EcranEmploiDuTemps> ecran;

    EmploiDeTouteLEcole() { emploi::poser_l_horloge(&horloge); }
    ~EmploiDeTouteLEcole() {
        ecran.reset();
        emploi::poser_l_horloge(nullptr);
    }

    // Signs in, pulls the copy and opens the screen; call under ASSERT_NO_FATAL_FAILURE.
    void ouvrir() {
        client.connecter(instance.identifiant(), instance.mot_de_passe());
        const synchro::Rapport rapport = synchro::tirer(
            client, *banc.miroir,
            {"creneaux", "classes", "enseignants", "niveaux", "conges", "changements-edt", "annees-scolaires"});
        ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join('\n').toStdString();
        const std::vector<Json> annees_ = banc.miroir->lister("annees-scolaires");
        client.annee = annees::par_defaut(annees::regardables(annees_), annees_);
        ASSERT_TRUE(client.annee.has_value());
        ecran = std::make_unique<emploi::EcranEmploiDuTemps>(&client, nullptr, nullptr);
        ecran->miroir = banc.miroir.get();
        ecran->resize(1280, 800);
        ecran->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ecran.get()));
        ecran->charger();
        ASSERT_TRUE(ecran->servi.has_value());
    }
};

}  // namespace essai_emploi
