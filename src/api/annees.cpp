/*
 * Groups the rows of school years by label, picks the label to view, and answers what the viewed
 * year means for reads, writes and dates. `regardables` builds the choices from raw rows;
 * `par_defaut` and `trouver` select among them. The functions that take a `ClientApi` only read
 * the year already placed on it. Nothing is kept between calls, and rows are read through
 * `texte_de` and `vrai_de`, so that falsy fields all read as empty text.
 */
#include "api/annees.h"

#include "api/client.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <map>

namespace annees {

bool vrai(const Json& valeur) { return !valeurs::vide(valeur); }

QString texte(const Json& valeur) { return vrai(valeur) ? valeurs::texte(valeur) : QString(); }

namespace {

const QString ANNEE = QStringLiteral("Année ");

QString texte_de(const Json& ligne, std::string_view cle) { return texte(valeurs::champ(ligne, cle)); }

bool vrai_de(const Json& ligne, std::string_view cle) { return vrai(valeurs::champ(ligne, cle)); }

// What `regardables` gathers for one label while it reads the rows.
struct Cumul {
    QStringList ids;
    // One entry for each entry of `ids`, in the same order; the two must grow together.
    std::vector<std::pair<QString, QString>> par_ecole;
    int actives = 0;
    int cloturees = 0;
    int a_venir = 0;
    QString debut;
};

QDate date_locale(const horloge::Horloge& horloge) { return jour_de_l_ecole::aujourdhui(horloge); }

// Year, month, day: the text sorts in the order of the dates.
QString iso(const QDate& date) { return date.toString(Qt::ISODate); }

}  // namespace

QString AnneeRegardee::etiquette() const {
    // The open state is tested first, so a label open in one school reads as open even where other
    // schools hold it as a past year.
    if (active) return ANNEE + libelle;
    if (a_venir) return ANNEE + libelle + QStringLiteral(" — à venir");
    if (cloturee) return ANNEE + libelle + QStringLiteral(" — archive, clôturée : lecture seule");
    return ANNEE + libelle + QStringLiteral(" — archive");
}

QString AnneeRegardee::libelle_court() const {
    if (active) return libelle;
    return libelle + QStringLiteral(" (") + (a_venir ? QStringLiteral("à venir") : QStringLiteral("archive")) +
           QLatin1Char(')');
}

// The first row wins when a school has the label twice.
QString AnneeRegardee::id_de(const QString& ecole) const {
    for (const auto& [e, id] : par_ecole) {
        if (e == ecole) return id;
    }
    return {};
}

// Covers the same fields as the defaulted equality, so equal records hash alike. Hashing a field
// that equality ignores would break lookups by key.
size_t qHash(const AnneeRegardee& a, size_t graine) noexcept {
    size_t h = qHashMulti(graine, a.libelle, a.active, a.cloturee, a.a_venir, a.debut);
    h = qHashRange(a.ids.begin(), a.ids.end(), h);
    return qHashRange(a.par_ecole.begin(), a.par_ecole.end(), h);
}

// Works in passes: rows are grouped by label, the open year of each school is found, open labels
// are completed with the schools they lack, then the records are built and sorted.
std::vector<AnneeRegardee> regardables(const std::vector<Json>& lignes, const QString& ecole,
                                       const horloge::Horloge& horloge) {
    const QString aujourdhui = iso(date_locale(horloge));
    std::vector<QString> ordre;  // labels in the order first met
    std::map<QString, Cumul> cumuls;
    // Rows actually read under each label. The completion below adds identifiers without touching
    // this count, so the tests for closed and to come compare with it and not with the size of
    // `ids`.
    std::map<QString, int> nombres;
    for (const Json& ligne : lignes) {
        if (!ligne.is_object() || !vrai_de(ligne, "id") || !vrai_de(ligne, "libelle")) continue;
        const QString sienne = texte_de(ligne, "ecole");
        // A row without a school passes whatever the filter.
        if (!ecole.isEmpty() && !sienne.isEmpty() && sienne != ecole) continue;
        const QString libelle = texte_de(ligne, "libelle");
        auto [it, nouveau] = cumuls.try_emplace(libelle);
        if (nouveau) ordre.push_back(libelle);
        Cumul& c = it->second;
        ++nombres[libelle];
        const QString id = texte_de(ligne, "id");
        c.ids.append(id);
        c.par_ecole.emplace_back(sienne, id);
        const bool ouverte = vrai_de(ligne, "est_active");
        const bool close = vrai_de(ligne, "cloturee");
        if (ouverte) ++c.actives;
        if (close) ++c.cloturees;
        const QString etat = texte_de(ligne, "etat");
        const QString debut = texte_de(ligne, "date_debut");
        // A stated `etat` decides alone. Without one, a row neither open nor closed counts as to
        // come when it starts after today: on 2025-06-10, a start of 2025-09-01 qualifies, a start
        // of 2025-06-10 does not.
        const bool a_venir = etat == QLatin1String("a_venir") ||
                             (etat.isEmpty() && !ouverte && !close && valeurs::comparer(debut, aujourdhui) > 0);
        if (a_venir) ++c.a_venir;
        if (valeurs::comparer(debut, c.debut) > 0) c.debut = debut;
    }
    // The open year of each school (the first met), so that an open label stands, in a school
    // whose open year is labelled otherwise (« 2026 » beside « 2026-2027 »), for that school's
    // own open year: the open year of every school is viewed together.
    std::vector<std::pair<QString, QString>> ouvertes;
    for (const Json& ligne : lignes) {
        if (!ligne.is_object() || !vrai_de(ligne, "id") || !vrai_de(ligne, "libelle") || !vrai_de(ligne, "est_active"))
            continue;
        const QString sienne = texte_de(ligne, "ecole");
        // A row without a school can't stand for the open year of one, so it is left out here
        // though it was grouped above.
        if (sienne.isEmpty() || (!ecole.isEmpty() && sienne != ecole)) continue;
        if (std::none_of(ouvertes.begin(), ouvertes.end(), [&](const auto& o) { return o.first == sienne; }))
            ouvertes.emplace_back(sienne, texte_de(ligne, "id"));
    }
    for (const QString& libelle : ordre) {
        Cumul& c = cumuls[libelle];
        if (c.actives == 0) continue;
        // With « 2026-2027 » open in school A and « 2026 » open in school B, each label ends up
        // with both identifiers. A school that already has a row under the label keeps that row,
        // even a closed one.
        for (const auto& [sienne, id] : ouvertes)
            if (std::none_of(c.par_ecole.begin(), c.par_ecole.end(),
                             [&](const auto& p) { return p.first == sienne; })) {
                c.ids.append(id);
                c.par_ecole.emplace_back(sienne, id);
            }
    }
    std::vector<AnneeRegardee> resultat;
    resultat.reserve(ordre.size());
    for (const QString& libelle : ordre) {
        Cumul& c = cumuls[libelle];
        const int n = nombres[libelle];
        AnneeRegardee a;
        a.libelle = libelle;
        // Moving out is fine because `ordre` holds each label once, so no `Cumul` is read again
        // after this loop.
        a.ids = std::move(c.ids);
        a.par_ecole = std::move(c.par_ecole);
        a.active = c.actives > 0;
        // `n` is at least 1 for any label in `ordre`, so an empty group can't pass for closed.
        a.cloturee = c.cloturees == n;
        a.a_venir = c.actives == 0 && c.a_venir == n;
        a.debut = c.debut;
        resultat.push_back(std::move(a));
    }
    // Labels compared as equal after equal starts keep the order in which they were met.
    std::stable_sort(resultat.begin(), resultat.end(), [](const AnneeRegardee& x, const AnneeRegardee& y) {
        const int d = valeurs::comparer(x.debut, y.debut);
        if (d != 0) return d > 0;
        return valeurs::comparer(x.libelle, y.libelle) > 0;
    });
    return resultat;
}

std::optional<AnneeRegardee> par_defaut(const std::vector<AnneeRegardee>& choix, const std::vector<Json>& lignes) {
    if (choix.empty()) return std::nullopt;
    std::map<QString, int> ouvertes;
    for (const Json& ligne : lignes) {
        // Counts rows whatever their school, including those a school filter kept out of `choix`.
        if (ligne.is_object() && vrai_de(ligne, "est_active")) ++ouvertes[texte_de(ligne, "libelle")];
    }
    const AnneeRegardee* meilleure = nullptr;
    // Below any real count, so that the first open label is taken even when `lignes` is empty and
    // every count is 0; the latest start then decides.
    int meilleur_compte = -1;
    for (const AnneeRegardee& a : choix) {
        if (!a.active) continue;
        const auto it = ouvertes.find(a.libelle);
        const int n = it == ouvertes.end() ? 0 : it->second;
        // The count goes first: a label open in three schools beats a later one open in a single
        // school. On a full tie the earlier entry of `choix` stays.
        if (!meilleure || n > meilleur_compte ||
            (n == meilleur_compte && valeurs::comparer(a.debut, meilleure->debut) > 0)) {
            meilleure = &a;
            meilleur_compte = n;
        }
    }
    if (meilleure) return *meilleure;
    // Relies on `choix` being sorted newest first, as `regardables` returns it: the first label
    // not to come is then the most recent one.
    for (const AnneeRegardee& a : choix) {
        if (!a.a_venir) return a;
    }
    return choix.front();
}

std::optional<AnneeRegardee> trouver(const std::vector<AnneeRegardee>& choix, const QString& libelle) {
    if (libelle.isEmpty()) return std::nullopt;
    for (const AnneeRegardee& a : choix) {
        if (a.libelle == libelle) return a;
    }
    return std::nullopt;
}

// ---- The viewed year in reads and writes ----

std::optional<AnneeRegardee> regardee(const api::client::ClientApi& client) { return client.annee; }

std::optional<QStringList> ids(const api::client::ClientApi& client) {
    // An empty list is turned into no filter, since a filter on no identifier would mean something
    // else.
    if (!client.annee || client.annee->ids.isEmpty()) return std::nullopt;
    return client.annee->ids;
}

QString empreinte(const api::client::ClientApi& client) { return client.annee ? client.annee->libelle : QString(); }

Json parametre(const api::client::ClientApi& client) {
    Json resultat = Json::object();
    const auto& annee = client.annee;
    // An empty school on the client means the whole perimeter, where one year identifier could not
    // stand for every school.
    if (!annee || annee->active || client.ecole.isEmpty()) return resultat;
    const QString id = annee->id_de(client.ecole);
    if (!id.isEmpty()) resultat["annee"] = json::utf8(id);
    return resultat;
}

std::vector<Json> lignes_regardees(const api::client::ClientApi& client, const std::vector<Json>& lignes) {
    std::vector<Json> objets;
    for (const Json& l : lignes) {
        if (l.is_object()) objets.push_back(l);
    }
    const auto voulus = ids(client);
    if (!voulus) return objets;
    std::vector<Json> retenues;
    for (const Json& l : objets) {
        const QString id = texte_de(l, "id");
        if (!id.isEmpty() && voulus->contains(id)) retenues.push_back(l);
    }
    // Falling back to all rows also affects `jour_de_reference`, which then takes the latest end
    // date among every school year given.
    return retenues.empty() ? objets : retenues;
}

std::optional<QDate> jour_de_reference(const api::client::ClientApi& client, const std::vector<Json>& lignes,
                                       const horloge::Horloge& horloge) {
    if (!client.annee || client.annee->active) return std::nullopt;
    std::optional<QDate> derniere;
    for (const Json& l : lignes_regardees(client, lignes)) {
        // The first ten characters are the date, so "2024-07-05T00:00:00" reads as 2024-07-05. A
        // missing or unreadable date is skipped.
        const QDate d = QDate::fromString(texte_de(l, "date_fin").left(10), Qt::ISODate);
        if (!d.isValid()) continue;
        if (!derniere || d > *derniere) derniere = d;
    }
    if (!derniere) return std::nullopt;
    // A past year counts from its own end; a year whose end is still ahead counts from today, so
    // the day returned is never in the future.
    return std::min(*derniere, date_locale(horloge));
}

QString lecture_seule(const api::client::ClientApi& client) {
    // Looks at `cloturee` alone, which requires every row of the label to be closed: one school
    // still unclosed leaves the text empty.
    if (client.annee && client.annee->cloturee) {
        return ANNEE + client.annee->libelle + QStringLiteral(" clôturée : lecture seule");
    }
    return {};
}

// An unknown account, or an entry that isn't an object, gives the same empty pair as one with
// nothing remembered.
std::pair<QString, QString> retenu(const Json& regards, const QString& compte) {
    if (!regards.is_object()) return {};
    const auto it = regards.find(json::utf8(compte));
    if (it == regards.end() || !it->is_object()) return {};
    return {texte_de(*it, "ecole"), texte_de(*it, "annee")};
}

}  // namespace annees
