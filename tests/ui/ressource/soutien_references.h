// CTest label: references
// What the reference-list tests share: a mirror pulled from a demo instance (two schools, each
// with a closed year and an open one), read back through small helpers, and counters of what a
// list does (its refills, its change signals).
#pragma once

#include "api/client.h"
#include "catalogue/ressources.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/kit/ecran.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace soutien_references {

inline const QString COMPTE = QStringLiteral("127.0.0.1|demo");
inline const QStringList TIREES = {
    QStringLiteral("ecoles"),      QStringLiteral("annees-scolaires"), QStringLiteral("cycles"),
    QStringLiteral("niveaux"),     QStringLiteral("filieres"),         QStringLiteral("classes"),
    QStringLiteral("eleves"),      QStringLiteral("inscriptions"),     QStringLiteral("matieres"),
    QStringLiteral("enseignants"), QStringLiteral("formules-moyenne"), QStringLiteral("salles")};

// A school's two years as the instance makes them.
struct Annees {
    QString ouverte, ouverte_libelle, cloturee, cloturee_libelle;
};

// The instance, stopped once its rows are pulled into the mirror.
struct Demo {
    Demo() {
        soutien::InstanceDemo instance;
        api::client::ClientApi client(instance.racine_api());
        client.connecter(instance.identifiant(), instance.mot_de_passe());
        const synchro::Rapport r = synchro::tirer(client, miroir, TIREES);
        EXPECT_TRUE(r.inacheves.isEmpty());
        EXPECT_TRUE(r.erreurs.isEmpty());
    }

    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir{dossier.chemin(), COMPTE};

    // The schools' identifiers, ordered by name.
    QStringList ecoles() {
        QStringList ids;
        for (const Json& e : miroir.lister(QStringLiteral("ecoles"), {}, Json(), QStringLiteral("nom")))
            ids << valeurs::texte_de(e, "id");
        return ids;
    }
    Annees annees(const QString& ecole) {
        Annees a;
        for (const Json& l : miroir.lister(QStringLiteral("annees-scolaires"), ecole)) {
            if (valeurs::texte_de(l, "etat") == QLatin1String("a_venir")) continue;  // neither
            const bool ouverte = valeurs::champ(l, "est_active") == Json(true);
            (ouverte ? a.ouverte : a.cloturee) = valeurs::texte_de(l, "id");
            (ouverte ? a.ouverte_libelle : a.cloturee_libelle) = valeurs::texte_de(l, "libelle");
        }
        return a;
    }
    // The identifiers of the rows of `ressource` in `ecole` ordered by `ordre`, kept by `garder`.
    template <class F> QStringList ids(const QString& ressource, const QString& ecole, const QString& ordre, F garder) {
        QStringList r;
        for (const Json& l : miroir.lister(ressource, ecole, Json(), ordre))
            if (garder(l)) r << valeurs::texte_de(l, "id");
        return r;
    }
    QStringList classes_de(const QString& ecole, const QString& annee) {
        return ids(QStringLiteral("classes"), ecole, QStringLiteral("nom"),
                   [&](const Json& l) { return valeurs::texte_de(l, "annee_scolaire") == annee; });
    }
    // A third year of the school, to come after the open one.
    // The school's seeded year in preparation; "" when it has none.
    QString annee_en_preparation(const QString& ecole) {
        for (const Json& l : miroir.lister(QStringLiteral("annees-scolaires"), ecole))
            if (valeurs::texte_de(l, "etat") == QLatin1String("a_venir")) return valeurs::texte_de(l, "id");
        return {};
    }
    QString ajouter_une_annee(const QString& ecole, const QString& id, const QString& libelle) {
        miroir.poser(QStringLiteral("annees-scolaires"), Json::array({{{"id", json::utf8(id)},
                                                                       {"libelle", json::utf8(libelle)},
                                                                       {"date_debut", "2099-10-01"},
                                                                       {"date_fin", "2100-06-30"},
                                                                       {"est_active", false},
                                                                       {"cloturee", false},
                                                                       {"ecole", json::utf8(ecole)}}}));
        return id;
    }
};

// The year label following "2025-2026": "2026-2027".
inline QString libelle_suivant(const QString& libelle) {
    const int debut = libelle.left(4).toInt();
    return QStringLiteral("%1-%2").arg(debut + 1).arg(debut + 2);
}

inline const ressources::Ressource& catalogue(const char16_t* nom) {
    const ressources::Ressource* r = ressources::trouver(nom);
    EXPECT_NE(r, nullptr);
    return *r;
}

// A resource drawn from these fields alone.
inline ressources::Ressource ressource_de(QList<ressources::Champ> champs, bool par_ecole = true) {
    ressources::Ressource r;
    r.nom = QStringLiteral("essais");
    r.titre = QStringLiteral("Essais");
    r.champs = std::move(champs);
    r.par_ecole = par_ecole;
    return r;
}

inline QComboBox* liste(const formulaire::FormulaireRessource& f, const QString& cle) {
    auto* l = qobject_cast<QComboBox*>(f.widget(cle));
    EXPECT_NE(l, nullptr) << cle.toStdString();
    return l;
}
inline QStringList donnees(const QComboBox* l) {
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->itemData(i).toString();
    return r;
}
inline QStringList libelles(const QComboBox* l) {
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->itemText(i);
    return r;
}
// The entry of that data taken from the keyboard, as a person takes it.
inline void choisir(QComboBox* l, const QString& donnee) {
    ASSERT_GE(l->findData(donnee), 0) << donnee.toStdString();
    ASSERT_TRUE(soutien::prendre_la_donnee(l, donnee)) << donnee.toStdString();
}

// What a list did since the counter was made, or since `zero`: its refills (a refill clears
// the list, which its model reports whether the list's signals are blocked or not) and its
// `currentIndexChanged`.
struct Compteur {
    explicit Compteur(QComboBox* l) {
        QObject::connect(l->model(), &QAbstractItemModel::rowsRemoved, l, [this] { ++remplissages; });
        QObject::connect(l, &QComboBox::currentIndexChanged, l, [this] { ++signaux; });
    }
    void zero() { remplissages = signaux = 0; }
    int remplissages = 0;
    int signaux = 0;
};

// A screen opening the forms, its client viewing `annee`.
struct EcranDEssai : ecran::EcranMetier {
    explicit EcranDEssai(api::client::ClientApi* client)
        : ecran::EcranMetier(QStringLiteral("Essais"), client, nullptr) {}
    void peupler(const ecran::Demande&) override {}
};
struct Banniere {
    explicit Banniere(std::optional<annees::AnneeRegardee> annee) { client.annee = std::move(annee); }
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    EcranDEssai ecran{&client};
};

// The viewed year of that label over the mirror's years.
inline annees::AnneeRegardee regardee(miroir::Miroir& m, const QString& libelle) {
    const auto choix = annees::regardables(m.lister(QStringLiteral("annees-scolaires")));
    const auto trouvee = annees::trouver(choix, libelle);
    EXPECT_TRUE(trouvee.has_value()) << libelle.toStdString();
    return trouvee.value_or(annees::AnneeRegardee{});
}

}  // namespace soutien_references
