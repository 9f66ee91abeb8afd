// The series that the ledger, the unpaid fees, the finances and the head's dashboard call
// directly, on the toolbox's readers and aggregations.
#include "regles/moyenne_generale.h"
#include "regles/series/series.h"
#include "regles/series/series_periode.h"

#include "regles/compta/grand_livre.h"
#include "regles/series/series_interne.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace series {

using namespace interne;

// ---- ledger ----

Lignes ecritures_de_la_periode(const Lignes& ecritures, std::optional<QDate> debut, std::optional<QDate> fin) {
    Lignes gardees;
    for (const Json& e : ecritures) {
        const auto jour = _date_de(lire(e, "date"));
        // Both bounds are inclusive and either may be missing. An entry whose date does not read
        // is kept just when neither bound is given, since it cannot be placed inside a period.
        if (jour ? (!debut || *jour >= *debut) && (!fin || *jour <= *fin) : !debut && !fin) gardees.push_back(e);
    }
    return gardees;
}

Donnees livre_soldes_par_classe(const Lignes& ecritures) {
    Couples soldes = soldes_par_classe(ecritures);
    // The group labelled TIRET is taken out before the labels and values are built, so it leaves
    // no bar behind.
    std::erase_if(soldes, [](const auto& c) { return c.first == TIRET; });
    return en_donnees(soldes, QStringLiteral("Solde"), QStringLiteral("accent"), monnaie::unite());
}

Donnees livre_tresorerie(const Lignes& ecritures, std::optional<QDate> fin, std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    // The twelve months end at `fin`, or today when `fin` is later or missing, so the curve does
    // not run into the future.
    return tresorerie_cumulee(ecritures, 12, fin ? std::min(*fin, jour) : jour);
}

Donnees livre_tresorerie_de_la_periode(const Lignes& ecritures, QDate debut, QDate fin) {
    // Counts calendar months with both ends included: 15/11/2024 to 03/02/2025 gives 12 + 2 - 11 +
    // 1 = 4. The day of the month plays no part.
    const int mois = (fin.year() - debut.year()) * 12 + fin.month() - debut.month() + 1;
    // A period ending in a month before its first one, or longer than MAX_BARRES months, falls
    // back to twelve months ending at `fin`.
    if (mois < 1 || mois > MAX_BARRES) return tresorerie_cumulee(ecritures, 12, fin);
    return tresorerie_cumulee(ecritures, mois, fin);
}

// Keeps one point per day, the balance after the last movement of that day in the order of `fil`.
// The caller's order therefore decides both which balance stands and how the points follow each
// other.
Couples solde_du_fil(const std::vector<::grand_livre::Mouvement>& fil, int maximum) {
    Couples jours;
    QHash<QString, std::size_t> rang;
    for (const ::grand_livre::Mouvement& m : fil) {
        const auto jour = _date_de(Json(json::utf8(m.date)));
        if (!jour) continue;
        const QString libelle = jour->toString(QStringLiteral("dd/MM/yy"));
        const double solde = m.solde.vers_reel();
        // `rang` holds the position of each label in `jours`. The positions stay right because
        // `jours` is only appended to until the loop is over.
        const auto trouve = rang.constFind(libelle);
        if (trouve == rang.cend()) {
            rang.insert(libelle, jours.size());
            jours.emplace_back(libelle, solde);
        } else {
            // A later movement of the same day overwrites the point: balances of 100, 80 and 120
            // on one day leave a single point at 120.
            jours[*trouve].second = solde;
        }
    }
    // The maximum is floored at zero before the cast, because a negative int turned into a size_t
    // would be huge and nothing would be trimmed.
    const auto n = static_cast<std::size_t>(std::max(0, maximum));
    // Trimming from the front keeps the last `n` days of the thread; a maximum of zero empties the
    // result.
    if (jours.size() > n) jours.erase(jours.begin(), jours.end() - static_cast<std::ptrdiff_t>(n));
    return jours;
}

// ---- unpaid fees and budget parts ----

Donnees impayes_par_classe(const Lignes& lignes) {
    // The rows are rebuilt with the class already turned into text, so rows without a class share
    // one label when they are grouped. The amount is passed on as it was read.
    Lignes par_classe;
    par_classe.reserve(lignes.size());
    for (const Json& l : lignes)
        par_classe.push_back(Json{{"classe", json::utf8(_texte(lire(l, "classe")))}, {"montant", lire(l, "montant")}});
    // Its classifier reads a row's class as written above: "—" for none or an empty text.
    return repartition_bornee(par_classe, QStringLiteral("classe"), QStringLiteral("montant"), MAX_COUCHEES,
                              QStringLiteral("Dû"), QStringLiteral("alerte"), monnaie::unite());
}

Donnees impayes_par_tranche(const Lignes& lignes) {
    Donnees d = en_donnees(par_tranche(lignes, QStringLiteral("jours_retard"), QStringLiteral("montant")),
                           QStringLiteral("Dû"), QStringLiteral("erreur"), monnaie::unite());
    // Tones go by position beside the slices returned by `par_tranche`, so a change in their
    // number or order has to be carried here too.
    d.tons = {QStringLiteral("alerte"), QStringLiteral("alerte"), QStringLiteral("erreur"), QStringLiteral("erreur")};
    // Finds a row's slice from its own days late, so that a row can be matched to the bar that
    // counts it.
    d.classer = [](const Json& ligne) -> std::optional<QString> { return tranche_de(lire(ligne, "jours_retard")); };
    return d;
}

Lignes parts_de_l_annee(const Lignes& parts, const Lignes& budgets, const Lignes& annees) {
    Lignes gardees;
    // Parts carry a budget and not a year, so the year is reached in two steps: the active year
    // selects its budgets, then those budgets select the parts. Without an active year the result
    // is empty.
    const auto annee = annee_active(annees);
    if (!annee) return gardees;
    const QString id = texte_plein(lire(*annee, "id"));
    QSet<QString> de_l_annee;
    for (const Json& b : budgets)
        if (texte_plein(lire(b, "annee_scolaire")) == id) de_l_annee.insert(texte_plein(lire(b, "id")));
    for (const Json& p : parts)
        if (de_l_annee.contains(texte_plein(lire(p, "budget")))) gardees.push_back(p);
    return gardees;
}

// ---- head's dashboard ----

std::pair<QString, Donnees> seances_de_la_semaine(const Lignes& seances, std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    // Runs parallel to `seances`, one entry per row even when the date does not read, so the
    // second pass can use the same index without parsing again.
    std::vector<std::optional<QDate>> jours;
    jours.reserve(seances.size());
    std::optional<QDate> dernier;
    for (const Json& s : seances) {
        const auto d = _date_de(lire(s, "date"));
        jours.push_back(d);
        // Sessions after today cannot choose the week, though they may still be counted in it
        // below.
        if (d && *d <= jour && (!dernier || *d > *dernier)) dernier = d;
    }
    if (!dernier) return {QString(), Donnees{}};
    // The week shown is that of the latest session held by today. If today is Wednesday 12/03/2025
    // and that session was on Friday 07/03, the week runs from 03/03 to 09/03.
    const QDate lundi = _lundi(*dernier), dimanche = lundi.addDays(6);
    Lignes de_la_semaine;
    for (std::size_t i = 0; i < seances.size(); ++i)
        if (jours[i] && *jours[i] >= lundi && *jours[i] <= dimanche) de_la_semaine.push_back(seances[i]);
    const QString nom =
        lundi == _lundi(jour) ? QStringLiteral("Cette semaine") : QStringLiteral("Semaine du ") + libelle_jour(lundi);
    Donnees d = en_donnees(repartition(de_la_semaine, QStringLiteral("statut_display")), QStringLiteral("Séances"),
                           QStringLiteral("accent"), {}, QStringLiteral("statut_display"));
    _tons_des_statuts(d);
    return {nom, std::move(d)};
}

std::pair<QString, Donnees> moyennes_de_la_derniere_periode(const Lignes& notes, const Lignes& evaluations,
                                                            const Lignes& periodes, std::optional<QDate> aujourdhui,
                                                            const Lignes& bulletins) {
    const QDate jour = aujourd_hui(aujourdhui);
    // A period qualifies through an evaluation or a report card, so one whose marks are not at
    // hand can still be chosen by its cards.
    QSet<QString> avec_evaluations;
    for (const Json& e : evaluations) avec_evaluations.insert(texte_plein(lire(e, "periode")));
    for (const Json& b : bulletins) avec_evaluations.insert(texte_plein(lire(b, "periode")));
    const Json* choisie = nullptr;
    QString debut_choisi;
    for (const Json& p : periodes) {
        if (!avec_evaluations.contains(texte_plein(lire(p, "id")))) continue;
        const auto debut = _date_de(lire(p, "date_debut"));
        // A period that has not begun is passed over; one whose start does not read remains a
        // candidate.
        if (debut && *debut > jour) continue;
        const QString texte = texte_plein(lire(p, "date_debut"));
        // The latest start wins, compared as text. The comparison is strict, so of two periods
        // with the same start the first in the list is kept.
        if (!choisie || valeurs::comparer(texte, debut_choisi) > 0) {
            choisie = &p;
            debut_choisi = texte;
        }
    }
    if (!choisie) return {QString(), Donnees{}};
    const QString id = texte_plein(lire(*choisie, "id"));
    QHash<QString, const Json*> de_la_periode;
    for (const Json& e : evaluations)
        if (texte_plein(lire(e, "periode")) == id) de_la_periode.insert(texte_plein(lire(e, "id")), &e);
    struct Sommes {
        double notes = 0.0;
        double poids = 0.0;
    };
    Totaux ordre_des_classes;  // first appearance only, for a stable walk
    QHash<QString, Sommes> par_classe;
    for (const Json& n : notes) {
        const auto e = de_la_periode.constFind(texte_plein(lire(n, "evaluation")));
        if (e == de_la_periode.cend() || !valeurs::vide(lire(n, "absent"))) continue;
        const auto note = sur_20(lire(n, "valeur"), lire(**e, "bareme"));
        if (!note) continue;
        double poids = _nombre(lire(**e, "coefficient"));
        // A coefficient that reads as zero weighs 1, so the mark still counts. With 12/20 at
        // coefficient 2 and 5/10 at coefficient 0, the mean is (12 × 2 + 10 × 1) / 3 = 11.33.
        if (poids == 0.0) poids = 1.0;
        const QString classe = _texte(lire(**e, "classe_nom"));
        ordre_des_classes.ajouter(classe, 0.0);
        Sommes& s = par_classe[classe];
        s.notes += *note * poids;
        s.poids += poids;
    }
    // The classes stopped for the period: their cards' class mean, on 20.
    QHash<QString, double> arretees;
    for (const Json& b : bulletins) {
        if (texte_plein(lire(b, "periode")) != id) continue;
        const std::optional<double> m = valeurs::reel(lire(b, "moyenne_classe"));
        if (!m) continue;
        const QString classe = _texte(lire(b, "classe_nom"));
        ordre_des_classes.ajouter(classe, 0.0);
        // The card's scale is taken as 20 when it does not read. A later card of the same class
        // replaces the earlier value.
        arretees.insert(classe, moyenne_generale::sur_20(*m, valeurs::reel_ou(lire(b, "bareme"), 20.0)));
    }
    Couples moyennes;
    for (const auto& [classe, zero] : ordre_des_classes.entrees()) {
        // A mean taken from the cards takes precedence over the one computed from marks, so a
        // stopped class shows its stopped figure.
        if (const auto a = arretees.constFind(classe); a != arretees.cend()) {
            moyennes.emplace_back(classe, *a);
            continue;
        }
        const Sommes& s = par_classe[classe];
        // The weight test avoids a division by zero. Rounding comes once, after the weighted sum
        // is complete.
        if (s.poids != 0.0) moyennes.emplace_back(classe, valeurs::arrondi_pair(s.notes / s.poids, 2));
    }
    const Json& nom = lire(*choisie, "nom");
    const bool sans_nom = nom.is_null() || (nom.is_string() && nom.get_ref<const std::string&>().empty());
    return {sans_nom ? QString() : valeurs::texte(nom),
            en_donnees(_par_valeur(std::move(moyennes)), QStringLiteral("Moyenne /20"), QStringLiteral("accent"),
                       QStringLiteral(" /20"))};
}

}  // namespace series
