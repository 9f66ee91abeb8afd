// A school made through the demo instance's API for the money tests: its own school year (any
// first and last day, labelled as asked), a class at a monthly fee and registration fees of its
// own, pupils created with that class as « Nouvel élève » makes them (the instance enrols them),
// and payments posted as the cash desk posts them. Every id a test needs is kept; the figures
// the tests expect are read back from the API's rows, not from these parameters.
#pragma once

#include "instance_demo.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien.h"

#include <QString>

#include <vector>

namespace soutien {

struct EcoleArgent {
    QString ecole, annee, classe;
    std::vector<QString> eleves;  // in the order they were created
};

struct ReglagesEcoleArgent {
    QString nom = QStringLiteral("École Sankoré du Fleuve");
    QString sigle = QStringLiteral("ESF");  // its receipts are numbered with it
    QString annee_libelle = QStringLiteral("2026");
    QString debut = QStringLiteral("2026-01-05");
    QString fin = QStringLiteral("2026-12-18");
    QString classe = QStringLiteral("CM1 Fleuve");
    long long tarif_mensuel = 15000;
    long long frais_inscription = 5000;
    int eleves = 2;
};

namespace argent {

inline Json demander(const InstanceDemo& instance, const QString& jeton, const QString& methode, const QString& chemin,
                     const Json& corps = nullptr) {
    const auto r = instance.appeler(methode, chemin, corps, jeton);
    if (r.statut < 200 || r.statut >= 300)
        throw Erreur(methode + QLatin1Char(' ') + chemin + QStringLiteral(" : ") + QString::number(r.statut) +
                     QLatin1Char(' ') + QString::fromUtf8(r.corps));
    return r.json;
}

// The rows of a resource, all of them (1 000 at most), as the API lists them.
inline std::vector<Json> lignes(const InstanceDemo& instance, const QString& jeton, const QString& ressource,
                                const QString& filtre = {}) {
    const Json r = demander(instance, jeton, QStringLiteral("GET"),
                            QStringLiteral("/ressources/") + ressource + QStringLiteral("/?taille=1000") + filtre);
    std::vector<Json> v;
    for (const Json& l : r.value("results", Json::array())) v.push_back(l);
    return v;
}

inline QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
// An amount of a row, given as a number or as its text ("15000.00").
inline long long entier(const Json& l, const char* cle) {
    const Json& v = valeurs::champ(l, cle);
    if (v.is_string()) return static_cast<long long>(valeurs::reel_ou(v, 0.0));
    return valeurs::entier_ou(v, 0);
}

}  // namespace argent

// Makes the school, its class and its pupils; the demonstration account's token `jeton`.
inline EcoleArgent creer_ecole_argent(const InstanceDemo& instance, const QString& jeton,
                                      const ReglagesEcoleArgent& r = {}) {
    using argent::demander;
    using argent::texte;
    const QString POST = QStringLiteral("POST");
    // A cycle, a level and a formula of the demo (they belong to no school).
    const std::vector<Json> niveaux = argent::lignes(instance, jeton, QStringLiteral("niveaux"));
    const std::vector<Json> formules = argent::lignes(instance, jeton, QStringLiteral("formules-moyenne"));
    if (niveaux.empty() || formules.empty()) throw Erreur(QStringLiteral("La démo n'a ni niveau ni formule."));
    const Json& niveau = niveaux.front();

    EcoleArgent e;
    const Json ecole = demander(instance, jeton, POST, QStringLiteral("/ressources/ecoles/"),
                                Json{{"nom", json::utf8(r.nom)},
                                     {"sigle", json::utf8(r.sigle)},
                                     {"cycles", Json::array({niveau["cycle"]})},
                                     {"telephone", "+223 20 00 00 00"},
                                     {"annee_libelle", json::utf8(r.annee_libelle)},
                                     {"annee_date_debut", json::utf8(r.debut)},
                                     {"annee_date_fin", json::utf8(r.fin)}});
    e.ecole = texte(ecole, "id");
    for (const Json& a : argent::lignes(instance, jeton, QStringLiteral("annees-scolaires")))
        if (texte(a, "ecole") == e.ecole) e.annee = texte(a, "id");
    if (e.annee.isEmpty()) throw Erreur(QStringLiteral("L'école créée n'a pas d'année scolaire."));
    const Json classe = demander(instance, jeton, POST, QStringLiteral("/ressources/classes/"),
                                 Json{{"nom", json::utf8(r.classe)},
                                      {"niveau", niveau["id"]},
                                      {"formule_moyenne", formules.front()["id"]},
                                      {"annee_scolaire", json::utf8(e.annee)},
                                      {"ecole", json::utf8(e.ecole)},
                                      {"capacite", 40},
                                      {"tarif_mensuel", r.tarif_mensuel},
                                      {"frais_inscription", r.frais_inscription}});
    e.classe = texte(classe, "id");
    static const char* const PRENOMS[] = {"Aminata", "Bakary", "Fanta", "Drissa", "Kadiatou", "Seydou"};
    for (int k = 0; k < r.eleves; ++k) {
        const Json el = demander(instance, jeton, POST, QStringLiteral("/ressources/eleves/"),
                                 Json{{"prenom", PRENOMS[k % 6]},
                                      {"nom", "Traoré"},
                                      {"sexe", k % 2 ? "M" : "F"},
                                      {"date_naissance", "2016-03-0" + std::to_string(1 + k % 9)},
                                      {"classe", json::utf8(e.classe)},
                                      {"annee_scolaire", json::utf8(e.annee)},
                                      // Enrolled for the year's first day: he owes the whole year.
                                      {"date_inscription", json::utf8(r.debut)},
                                      {"ecole", json::utf8(e.ecole)}});
        e.eleves.push_back(texte(el, "id"));
    }
    return e;
}

// The validated enrolment of a pupil (as the API lists enrolments), null when none.
inline Json inscription_de(const InstanceDemo& instance, const QString& jeton, const EcoleArgent& e,
                           const QString& eleve) {
    for (const Json& i :
         argent::lignes(instance, jeton, QStringLiteral("inscriptions"), QStringLiteral("&ecole=") + e.ecole))
        if (argent::texte(i, "eleve") == eleve && argent::texte(i, "statut") == QLatin1String("validee")) return i;
    return nullptr;
}

// A settled payment as the cash desk posts it: a month's (`mois` 1–12) or the registration
// fee's (`mois` 0).
inline Json payer(const InstanceDemo& instance, const QString& jeton, const Json& inscription, long long montant,
                  int mois, int annee, const QString& le = QStringLiteral("2026-12-01")) {
    Json corps{{"inscription", inscription["id"]},
               {"type_paiement", mois == 0 ? "inscription" : "mensualite"},
               {"montant", montant},
               {"annee", annee},
               {"mode_paiement", "especes"},
               {"date_paiement", json::utf8(le)},
               {"ecole", inscription["ecole"]}};
    if (mois > 0) corps["mois"] = mois;
    return argent::demander(instance, jeton, QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"),
                            corps);
}

}  // namespace soutien
