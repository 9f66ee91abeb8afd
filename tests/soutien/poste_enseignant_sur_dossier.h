// The demo teacher's workspace on a data folder of the test's choosing, against an instance at a
// given address, shown: what a program killed or ended leaves in that folder (its read cache, its
// queue, its drafts) is what this workspace starts from. Its screens can be put on a clock of a
// chosen school day.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"

#include <QApplication>
#include <QDateTime>

#include <memory>

namespace soutien {

struct PosteEnseignantSurDossier : QObject {
    static inline const QString CLE = QStringLiteral("demo|") + config::DEMO_ENSEIGNANT_IDENTIFIANT;

    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<espace::Espace> espace;
    soutien::HorlogeFactice horloge;

    PosteEnseignantSurDossier(const QString& racine, const QString& dossier, QObject* parent = nullptr)
        : QObject(parent) {
        ressource::poser_le_dossier_de_configuration(dossier);
        client = std::make_unique<api::client::ClientApi>(racine);
        client->connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        cache = std::make_unique<cache::Cache>(dossier, CLE);
        file = std::make_unique<attente::FileDattente>(dossier, CLE);
        espace::OptionsEspace options;
        options.dossier = dossier;
        espace = std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(), nullptr,
                                                  nullptr, options);
        espace->resize(1280, 800);
        espace->show();
        QApplication::setActiveWindow(espace.get());
        QApplication::processEvents();
    }
    ~PosteEnseignantSurDossier() override {
        espace.reset();
        file->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }

    // Every screen built and put on a clock of `jour` at ten.
    void poser_le_jour(const QDate& jour) {
        horloge.poser(QDateTime(jour, QTime(10, 0)).toMSecsSinceEpoch());
        for (const QString& code : espace->codes_des_ecrans) espace->ecran_de(code);
        for (ecran::EcranMetier* e : espace->findChildren<ecran::EcranMetier*>()) e->horloge = &horloge;
    }

    // The roll call on `jour`, a day with lessons (the instance's clock moved there), the screens on
    // a clock of that day.
    appel::EcranAppel* ouvrir_l_appel(const QDate& jour) {
        poser_le_jour(jour);
        if (!parcours::ouvrir_le_code(*espace, QStringLiteral("appel"))) return nullptr;
        auto* ecran = qobject_cast<appel::EcranAppel*>(espace->pages->currentWidget());
        if (!ecran || !parcours::attendre([&] { return ecran->tableau->rowCount() > 0 && ecran->appel.has_value(); }))
            return nullptr;
        return ecran;
    }
};

}  // namespace soutien
