// The years that follow the school set up unlike the demo (`EcoleAutre`, its year « 2026 » over by
// now), lived through its own API as a school lives them: the next year « 2027 » and the one after
// « 2028 » made with their classes; the class on 100 carried by « Passage d'année » before the
// closure of 2026; 2026 closed; the class on 20 carried by enrolments into 2027 and the fees' class
// by « Passage d'année » after the closure (its lines then carry no decision: the closed year's
// enrolments take none); 2027 made active; one of its pupils moved to its other class, one gone
// from the school, two enrolled into 2028; 2027 closed. `apres` is called after each step with
// its name, so that a test reads what it must find unchanged.
#pragma once

#include "ecole_autre.h"
#include "fabrique_ecole.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"

#include <QString>

#include <functional>
#include <map>

namespace soutien {

struct AnneesApresLArchive {
    QString suivante, apres;   // 2027 and 2028
    QString suite_a, suite_b;  // the classes of 2027
    QString troisieme;         // the class of 2028
    QString deplace, parti;    // moved to another class in 2027; gone from the school in 2027
};

inline AnneesApresLArchive vivre_les_annees_apres(const InstanceDemo& instance, const EcoleAutre& e,
                                                  const std::function<void(const char*)>& apres = {}) {
    const FabriqueEcole f(instance, QStringLiteral("L'école de l'essai"));
    const auto u = [](const QString& q) { return json::utf8(q); };
    const auto etape = [&](const char* nom) {
        if (apres) apres(nom);
    };
    AnneesApresLArchive a;
    const auto an = [&](const char* libelle, const char* debut, const char* fin) {
        return f.creer(QStringLiteral("annees-scolaires"),
                       Json{{"ecole", u(e.ecole)}, {"libelle", libelle}, {"date_debut", debut}, {"date_fin", fin}});
    };
    const auto classe = [&](const QString& de, const char* nom) {
        return f.creer(QStringLiteral("classes"), Json{{"nom", nom},
                                                       {"niveau", u(e.niveau_coefficients)},
                                                       {"annee_scolaire", u(de)},
                                                       {"ecole", u(e.ecole)},
                                                       {"tarif_mensuel", 12000},
                                                       {"frais_inscription", 3000}});
    };
    a.suivante = an("2027", "2027-01-01", "2027-12-31");
    a.apres = an("2028", "2028-01-01", "2028-12-31");
    a.suite_a = classe(a.suivante, "Kalaban suite A");
    a.suite_b = classe(a.suivante, "Kalaban suite B");
    a.troisieme = classe(a.apres, "Kalaban troisième");

    const auto passer = [&](const QString& de, const QString& vers, const char* resultat) {
        Json lignes = Json::array();
        for (const QString& eleve : e.eleves.at(de))
            if (e.inscriptions.count(eleve))
                lignes.push_back(
                    Json{{"inscription", u(e.inscriptions.at(eleve))}, {"classe", u(vers)}, {"resultat", resultat}});
        const Json fait = f.ecrire(QStringLiteral("POST"), QStringLiteral("/passage-annee/?ecole=") + e.ecole,
                                   Json{{"source", u(e.annee)}, {"cible", u(a.suivante)}, {"lignes", lignes}});
        if (valeurs::entier(valeurs::champ(fait, "crees")).value_or(-1) != static_cast<long long>(lignes.size()))
            throw Erreur(QStringLiteral("« Passage d'année » n'a pas inscrit toute la classe : ") +
                         QString::fromStdString(json::compact(fait)));
    };
    const auto inscrire = [&](const QString& eleve, const QString& vers, const QString& de) {
        return f.creer(QStringLiteral("inscriptions"), Json{{"eleve", u(eleve)},
                                                            {"classe", u(vers)},
                                                            {"annee_scolaire", u(de)},
                                                            {"ecole", u(e.ecole)},
                                                            {"statut", "validee"},
                                                            {"frais_inscription", 3000},
                                                            {"montant_scolarite", 144000}});
    };
    const auto clore = [&](const QString& annee) {
        f.ecrire(QStringLiteral("POST"), QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(annee),
                 Json::object());
    };

    passer(e.classe_100, a.suite_a, "admis");
    etape("le passage d'année avant la clôture");
    clore(e.annee);
    etape("la clôture");
    std::map<QString, QString> en_2027;
    for (const QString& eleve : e.eleves.at(e.classe_20)) en_2027[eleve] = inscrire(eleve, a.suite_b, a.suivante);
    etape("les inscriptions dans l'année suivante");
    passer(e.classe_frais, a.suite_b, "");
    etape("le passage d'année après la clôture");

    f.ecrire(QStringLiteral("PATCH"), QStringLiteral("/ressources/annees-scolaires/%1/").arg(a.suivante),
             Json{{"est_active", true}});
    etape("l'année suivante active");
    a.deplace = e.eleves.at(e.classe_20).front();
    f.ecrire(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/%1/").arg(en_2027.at(a.deplace)),
             Json{{"classe", u(a.suite_a)}});
    a.parti = e.eleves.at(e.classe_20).back();
    f.ecrire(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/%1/").arg(a.parti),
             Json{{"is_active", false}});
    etape("un changement de classe et un départ dans l'année suivante");
    for (const QString& eleve : {e.eleves.at(e.classe_100).front(), a.deplace}) inscrire(eleve, a.troisieme, a.apres);
    etape("des inscriptions dans l'année d'après");
    clore(a.suivante);
    etape("la clôture de l'année suivante");
    return a;
}

}  // namespace soutien
