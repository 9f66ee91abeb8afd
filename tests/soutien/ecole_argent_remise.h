// A school for the tests of what a family's payments cover, made through the demo instance's
// API once per instance: its own name and sigle, a September–July year around today (the months
// up to today's due, the others to come), a class at a monthly fee with registration fees, and
// two pupils created with that class, the first given a discount on his schooling. The figures
// the tests expect are read back from the API's rows, not from these settings.
#pragma once

#include "ecole_autre_argent.h"
#include "sejour_attendu.h"
#include "soutien/jour_des_essais.h"

#include <QDate>

#include <algorithm>

namespace soutien {

namespace argent {

// The tests' own reading of what a family's payments cover, written from the rows and not by
// the workstation's or the instance's code: the registration fees, due on the day of the
// enrolment, then each month of the year, due on its 10th, a month being the schooling less the
// discount over the months (the remainder on the last); each settled payment first to what it
// names, up to its due, the rest to the instalments still open in their order. Only the months of
// his stay are his (`sejour_attendu.h`).
struct Tranche {
    int mois = 0, annee = 0;  // mois 0: the registration fees
    QDate echeance;
    long long du = 0, verse = 0;
    long long reste() const { return du - verse; }
};

inline std::vector<Tranche> tranches(const Json& inscription, const Json& annee, const std::vector<Json>& paiements) {
    std::vector<Tranche> t;
    t.push_back({0, 0, QDate::fromString(texte(inscription, "date_inscription").left(10), Qt::ISODate),
                 entier(inscription, "frais_inscription"), 0});
    const QDate d = QDate::fromString(texte(annee, "date_debut"), Qt::ISODate);
    const QDate f = QDate::fromString(texte(annee, "date_fin"), Qt::ISODate);
    std::vector<std::pair<int, int>> mois;
    for (QDate m(d.year(), d.month(), 1); m <= f; m = m.addMonths(1)) mois.emplace_back(m.month(), m.year());
    const long long scolarite = entier(inscription, "montant_scolarite");
    const long long net = scolarite - std::clamp(entier(inscription, "remise"), 0LL, scolarite);
    const long long n = static_cast<long long>(mois.size());
    for (long long k = 0; k < n; ++k) {
        const auto [m, a] = mois[static_cast<std::size_t>(k)];
        // A month of which he spent no day in the school (before his enrolment's day, after a
        // departure) is not on his schedule.
        if (!doit_le_mois(inscription, m, a)) continue;
        t.push_back({m, a, QDate(a, m, 10), net / n + (k == n - 1 ? net % n : 0), 0});
    }
    long long tout = 0, pose = 0;
    std::vector<long long> nomme(t.size(), 0);
    for (const Json& p : paiements) {
        if (texte(p, "inscription") != texte(inscription, "id") || texte(p, "statut") != QLatin1String("paye"))
            continue;
        tout += entier(p, "montant");
        const bool frais = texte(p, "type_paiement") == QLatin1String("inscription");
        for (std::size_t k = 0; k < t.size(); ++k)
            if (frais ? k == 0 : (k > 0 && t[k].mois == entier(p, "mois") && t[k].annee == entier(p, "annee")))
                nomme[k] += entier(p, "montant");
    }
    for (std::size_t k = 0; k < t.size(); ++k) {
        t[k].verse = std::min(nomme[k], t[k].du);
        pose += t[k].verse;
    }
    long long libre = tout - pose;
    for (Tranche& x : t) {
        const long long part = std::min(libre, x.reste());
        x.verse += part;
        libre -= part;
    }
    return t;
}

// Its state on `jour`: late from the day after its due day.
inline QString etat(const Tranche& t, const QDate& jour) {
    if (t.verse >= t.du) return QStringLiteral("soldee");
    if (t.verse > 0) return QStringLiteral("partielle");
    return jour > t.echeance ? QStringLiteral("retard") : QStringLiteral("a_venir");
}

}  // namespace argent

struct EcoleRemise {
    EcoleArgent ecole;
    Json annee;                      // the year's row
    std::vector<Json> inscriptions;  // in the order of the pupils
};

// The school year from September to July that holds today (the coming one in August).
inline std::pair<QString, QString> annee_septembre_juillet(const QDate& aujourdhui) {
    const int debut = aujourdhui.month() >= 8 ? aujourdhui.year() : aujourdhui.year() - 1;
    return {QDate(debut, 9, 1).toString(Qt::ISODate), QDate(debut + 1, 7, 10).toString(Qt::ISODate)};
}

inline EcoleRemise creer_ecole_remise(const InstanceDemo& instance, const QString& jeton, const QString& nom,
                                      const QString& sigle, long long remise) {
    ReglagesEcoleArgent r;
    r.nom = nom;
    r.sigle = sigle;
    const auto [debut, fin] = annee_septembre_juillet(soutien::aujourdhui_a_l_ecole());
    r.debut = debut;
    r.fin = fin;
    r.annee_libelle = debut.left(4) + QLatin1Char('-') + fin.left(4);
    r.classe = QStringLiteral("6e Remise");
    r.tarif_mensuel = 12500;
    r.frais_inscription = 7500;
    r.eleves = 2;
    EcoleRemise e;
    e.ecole = creer_ecole_argent(instance, jeton, r);
    for (const Json& a : argent::lignes(instance, jeton, QStringLiteral("annees-scolaires")))
        if (argent::texte(a, "id") == e.ecole.annee) e.annee = a;
    for (const QString& el : e.ecole.eleves) e.inscriptions.push_back(inscription_de(instance, jeton, e.ecole, el));
    if (!e.inscriptions.empty() && e.inscriptions.front().is_object())
        e.inscriptions.front() = argent::demander(instance, jeton, QStringLiteral("PATCH"),
                                                  QStringLiteral("/ressources/inscriptions/") +
                                                      argent::texte(e.inscriptions.front(), "id") + QLatin1Char('/'),
                                                  Json{{"remise", remise}, {"motif_remise", "Fratrie"}});
    return e;
}

}  // namespace soutien
