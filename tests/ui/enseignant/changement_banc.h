// CTest label: changement
// The lesson change tests' bench: a demo instance signed in as the head of school, the
// mirror filled with what the page reads, the queue, and a lesson of the school (one of its
// weekly slots on its next day) to change.
#pragma once

#include "api/client.h"
#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/enseignant/changement.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace changement_tests {

inline const QString CHANGEMENTS = QStringLiteral("changements-edt");

inline QString id_de(const Json& v) { return valeurs::texte_ou_vide(v); }

// Deletes the page at the end of the test unless it is already gone.
struct Garde {
    QPointer<emploi_souple::PageChangement> page;
    ~Garde() { delete page.data(); }
    emploi_souple::PageChangement* operator->() const { return page.data(); }
};

// The signals `fait` of a page, as received.
struct Fait {
    std::vector<std::pair<QString, bool>> recus;
    explicit Fait(emploi_souple::PageChangement* page) {
        QObject::connect(page, &emploi_souple::PageChangement::fait,
                         [this](const QString& message, bool differe) { recus.emplace_back(message, differe); });
    }
};

struct Banc {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client{instance.racine_api()};
    miroir::Miroir miroir{dossier.chemin(), QStringLiteral("demo|direction")};
    attente::FileDattente file{dossier.chemin(), QStringLiteral("demo|direction")};
    Json creneau;  // a weekly slot of the school, with a subject and a teacher

    // `sauf_le_samedi`: a weekday lesson, whose day after is a school day of the same week.
    explicit Banc(bool sauf_le_samedi = false) {
        client.connecter(instance.identifiant(), instance.mot_de_passe());
        tirer();
        for (const Json& c : miroir.lister(QStringLiteral("creneaux")))
            if (!id_de(c["matiere"]).isEmpty() && !id_de(c["enseignant"]).isEmpty() &&
                occurrences::vaut_le(c, lundi()) && !(sauf_le_samedi && id_de(c["jour"]) == QStringLiteral("samedi"))) {
                creneau = c;
                break;
            }
        client.ecole = id_de(creneau["ecole"]);
    }
    // The mirror as a pull leaves it (`vers`, else the bench's own).
    void tirer(miroir::Miroir* vers = nullptr) {
        for (const char* r : {"ecoles", "annees-scolaires", "classes", "matieres", "niveaux", "matieres-niveau",
                              "enseignants", "creneaux", "changements-edt"})
            (vers ? *vers : miroir)
                .poser(QString::fromLatin1(r),
                       client.pages(QStringLiteral("/ressources/") + QString::fromLatin1(r) + QLatin1Char('/')));
    }
    // A Monday of the school year, far from the instance's own changes.
    static QDate lundi() { return occurrences::lundi_de(soutien::aujourdhui_a_l_ecole()).addDays(21); }
    QDate jour() const {
        const int rang = occurrences::JOURS.indexOf(id_de(creneau.is_null() ? Json() : creneau["jour"]));
        return lundi().addDays(rang < 0 ? 0 : rang);
    }
    emploi_souple::Contexte contexte() { return {&miroir, &client, &file}; }
    // The body of a cancellation of the slot's lesson that day.
    Json annulation(const QString& motif = QStringLiteral("Grève")) const {
        return Json{{"classe", creneau["classe"]}, {"date", jour().toString(Qt::ISODate).toStdString()},
                    {"creneau", creneau["id"]},    {"nature", "annule"},
                    {"scenario", "annulation"},    {"motif", motif.toStdString()}};
    }
    // The dated lesson the agenda would hand to the page, with the change rows of the mirror applied.
    Json lecon() {
        const auto liste = occurrences::occurrences(miroir.lister(QStringLiteral("creneaux")),
                                                    miroir.lister(CHANGEMENTS), jour(), jour());
        for (const Json& o : liste)
            if (id_de(o["creneau"]) == id_de(creneau["id"])) return o;
        return Json();
    }
    // One request to the instance with a fresh token.
    soutien::InstanceDemo::Reponse appeler(const QString& methode, const QString& chemin, const Json& corps = nullptr) {
        return instance.appeler(methode, chemin, corps, instance.jeton());
    }
    // The server's change rows of the lesson's class on a day.
    std::vector<Json> changements_du(const QDate& jour_) {
        std::vector<Json> lignes;
        for (const Json& l : client.pages(QStringLiteral("/ressources/changements-edt/")))
            if (id_de(l["classe"]) == id_de(creneau["classe"]) &&
                id_de(l["date"]).left(10) == jour_.toString(Qt::ISODate))
                lignes.push_back(l);
        return lignes;
    }
};

}  // namespace changement_tests
