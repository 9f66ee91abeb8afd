// The series of the screens outside the catalogue that read one pupil, one class or one transition:
// the class payments tab, the pupil record, the marks screen's distribution and the year
// transition. They count what the server decided and decide nothing themselves.
#include "regles/series/series.h"

#include "regles/series/series_interne.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace series {

using namespace interne;

namespace {

// A double brought into the range of an int, for the floors of shares of unruly counts.
int entier_borne(double x) {
    // NaN is the one value that differs from itself. It has to be caught first, because clamping
    // would let it through and converting it to int is undefined.
    if (!(x == x)) return 0;
    return static_cast<int>(std::clamp(x, -1e9, 1e9));
}

// A value as text, empty when missing: a name or a label as written.
QString texte_ou_rien(const Json& v) { return v.is_null() ? QString() : valeurs::texte(v); }

}  // namespace

// ---- whole percentages and class payments ----

std::vector<int> pour_cent_entiers(const std::vector<double>& comptes) {
    // Shares out 100 points by largest remainder: each count gets the floor of its exact
    // percentage, then the points still missing go to the largest fractions. Counts of 1, 1 and 1
    // give 33 each, and the missing point makes 34, 33 and 33.
    const double total = std::accumulate(comptes.begin(), comptes.end(), 0.0);
    std::vector<int> entiers(comptes.size(), 0);
    // A zero or non-finite total has no shares to compute, so each part stays at 0 and the result
    // then sums to 0, not 100.
    if (total == 0.0 || !std::isfinite(total)) return entiers;
    std::vector<double> restes(comptes.size());
    double somme = 0.0;
    for (std::size_t i = 0; i < comptes.size(); ++i) {
        const double exact = comptes[i] / total * 100;
        const double plancher = std::floor(exact);
        entiers[i] = entier_borne(plancher);
        restes[i] = exact - plancher;
        somme += entiers[i];
    }
    std::vector<std::size_t> ordre(comptes.size());
    std::iota(ordre.begin(), ordre.end(), std::size_t{0});
    // The sort is stable, so equal remainders favour the earlier entry and the same counts give
    // the same result each time.
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return restes[a] > restes[b]; });
    // The clamp keeps the loop below within `ordre` and gives at most one extra point to each
    // entry.
    const double manquants = std::clamp(100.0 - somme, 0.0, static_cast<double>(ordre.size()));
    for (std::size_t k = 0; k < static_cast<std::size_t>(manquants); ++k) entiers[ordre[k]] += 1;
    return entiers;
}

Donnees paiements_de_la_classe(const std::vector<std::pair<QString, bool>>& colonnes,
                               const std::vector<std::vector<MoisDeClasse>>& eleves) {
    // The position of a state here is also its position in `comptes` and in `d.barres`, so the
    // three orders must change together.
    static const QString ETATS[3] = {QStringLiteral("soldee"), QStringLiteral("partielle"), QStringLiteral("retard")};
    Donnees d;
    d.barres = {Serie{QStringLiteral("Soldés"), {}, QStringLiteral("ok")},
                Serie{QStringLiteral("Partiels"), {}, QStringLiteral("alerte")},
                Serie{QStringLiteral("En retard"), {}, QStringLiteral("erreur")}};
    d.courbes = {Serie{QStringLiteral("Recouvrement"), {}, QStringLiteral("accent")}};
    d.unite = QStringLiteral(" %");
    for (std::size_t i = 0; i < colonnes.size(); ++i) {
        // Columns whose flag is false are left out entirely, label included.
        if (!colonnes[i].second) continue;
        std::vector<double> comptes(3, 0.0);
        double du = 0.0, verse = 0.0;
        bool atteinte = false;
        for (const auto& mois : eleves) {
            // A pupil's row may be shorter than the list of columns; such a pupil does not count
            // for this month.
            if (i >= mois.size()) continue;
            atteinte = true;
            const MoisDeClasse& m = mois[i];
            // A month in another state adds to no bar, yet its amounts still enter the recovery
            // rate below. The bars are therefore shares of the pupils in these three states alone.
            for (int k = 0; k < 3; ++k)
                if (m.etat == ETATS[k]) comptes[static_cast<std::size_t>(k)] += 1;
            du += m.du;
            verse += m.verse;
        }
        // A column that no pupil reaches is skipped before its label is added, which keeps the
        // labels, the three bars and the curve the same length.
        if (!atteinte) continue;
        d.libelles << colonnes[i].first;
        // With 5 settled, 2 partial and 1 late, the exact shares are 62.5, 25 and 12.5. The floors
        // sum to 99, and the tie on .5 goes to the first, giving 63, 25 and 12.
        const std::vector<int> parts = pour_cent_entiers(comptes);
        for (std::size_t k = 0; k < 3; ++k) d.barres[k].valeurs.push_back(parts[k]);
        // The rate compares amounts, not pupils: 150 paid of 200 due gives 75. When nothing is
        // due, the point is drawn at 0 to avoid dividing by zero.
        d.courbes[0].valeurs.push_back(du == 0.0 ? 0.0 : valeurs::arrondi_pair(verse / du * 100));
    }
    return d;
}

// ---- pupil record ----

namespace {

// Shared by both schedules below so that they look alike. The labels and the two lists must have
// the same length, since they are matched by position.
Donnees du_et_verse(QStringList libelles, std::vector<double> dus, std::vector<double> verses) {
    Donnees d;
    d.libelles = std::move(libelles);
    d.barres = {Serie{QStringLiteral("Dû"), std::move(dus), QStringLiteral("faible")},
                Serie{QStringLiteral("Versé"), std::move(verses), QStringLiteral("ok")}};
    d.unite = monnaie::unite();
    return d;
}

}  // namespace

Donnees echeancier_de_la_fiche(const Lignes& echeances) {
    QStringList libelles;
    std::vector<double> dus, verses;
    for (const Json& e : echeances) {
        libelles << _texte(lire(e, "libelle"));
        dus.push_back(_nombre(lire(e, "montant_du")));
        verses.push_back(_nombre(lire(e, "montant_verse")));
    }
    return du_et_verse(std::move(libelles), std::move(dus), std::move(verses));
}

Donnees echeancier_depuis_le_miroir(const Json& inscription, const Lignes& versements, const Json& annee,
                                    std::optional<QDate> aujourdhui) {
    // Without an enrolment or a year there is no schedule to compute, and the chart is empty.
    if (valeurs::vide(inscription) || valeurs::vide(annee) || !inscription.is_object()) return Donnees{};
    // Copies: a row of the mirror is never changed by a chart.
    Json complete = inscription;
    // Status and year are filled in just when empty; values already present are kept.
    if (valeurs::vide(lire(complete, "statut"))) complete["statut"] = "validee";
    if (valeurs::vide(lire(complete, "annee_scolaire"))) complete["annee_scolaire"] = lire(annee, "id");
    // This is a reference into `complete`, which must therefore stay unchanged while the payments
    // are filled in.
    const Json& id = lire(complete, "id");
    Lignes payes;
    payes.reserve(versements.size());
    for (const Json& v : versements) {
        if (!v.is_object()) continue;
        Json p = v;
        // A payment that names no enrolment is attributed to this one. A payment that names
        // another keeps it, so the monthly calculation can still tell them apart.
        if (valeurs::vide(lire(p, "inscription"))) p["inscription"] = id;
        payes.push_back(std::move(p));
    }
    QStringList libelles;
    std::vector<double> dus, verses;
    for (const Echeance& e : recouvrement_par_mois({complete}, payes, annee, aujourdhui)) {
        libelles << e.libelle;
        dus.push_back(e.attendu);
        verses.push_back(e.encaisse);
    }
    return du_et_verse(std::move(libelles), std::move(dus), std::move(verses));
}

Donnees moyennes_par_periode(const Lignes& notes, const Lignes& evaluations, const Lignes& periodes,
                             const moyenne_generale::Lecteur& ligne_de, const Lignes& matieres_niveau,
                             const Lignes& bulletins, const Lignes& cartes_des_classes) {
    std::vector<const Json*> ordre;
    for (const Json& p : periodes) ordre.push_back(&p);
    // Sorts by start date, then by `ordre` when the dates are equal. Both the points of the curve
    // and the search in `terme_de_la_carte` rely on this order.
    std::stable_sort(ordre.begin(), ordre.end(), [](const Json* a, const Json* b) {
        const int c = valeurs::comparer(texte_plein(lire(*a, "date_debut")), texte_plein(lire(*b, "date_debut")));
        if (c != 0) return c < 0;
        return _nombre(lire(*a, "ordre")) < _nombre(lire(*b, "ordre"));
    });
    QHash<QString, const Json*> par_id;
    for (const Json& e : evaluations) par_id.insert(texte_plein(lire(e, "id")), &e);
    // The pupil's marks and their evaluations, period by period.
    struct Periode {
        Lignes evaluations, notes;
        QSet<QString> vues;
    };
    QHash<QString, Periode> par_periode;
    for (const Json& n : notes) {
        const auto e = par_id.constFind(texte_plein(lire(n, "evaluation")));
        // A mark whose evaluation is not in the list has no period, so it is ignored.
        if (e == par_id.cend()) continue;
        Periode& p = par_periode[texte_plein(lire(**e, "periode"))];
        // Several marks may point to one evaluation. It is added once per period so that the
        // calculation does not see it twice.
        if (!p.vues.contains(e.key())) {
            p.vues.insert(e.key());
            p.evaluations.push_back(**e);
        }
        p.notes.push_back(n);
    }
    const moyenne_generale::Lecteur sans_base = [](const QString&, const QString&) { return std::optional<Json>(); };
    // When the caller gives no reader, one that finds nothing takes its place, so the calls below
    // need no test of their own.
    const moyenne_generale::Lecteur& lecteur = ligne_de ? ligne_de : sans_base;
    QHash<QString, double> moyenne_de;  // period -> the pupil's average on 20
    // A card of another school of the group, of its own year's term: drawn at the term of these
    // that its term falls to (the last one begun by its last day), this school's own card first.
    QSet<QString> siennes_ici;
    for (const Json& b : bulletins) siennes_ici.insert(texte_plein(lire(b, "periode")));
    const auto terme_de_la_carte = [&](const QString& periode) -> QString {
        // A card whose term is among these periods stays on it; the search by dates is for terms
        // from elsewhere.
        for (const Json* p : ordre)
            if (texte_plein(lire(*p, "id")) == periode) return periode;
        const std::optional<Json> autre =
            periode.isEmpty() ? std::nullopt : lecteur(QStringLiteral("periodes"), periode);
        const QString fin = autre ? texte_plein(lire(*autre, "date_fin")).left(10) : QString();
        // Dates are compared as ten-character text. If the term's end is missing or shorter, the
        // card keeps its own term, which matches no period here and so draws no point.
        if (fin.size() != 10) return periode;
        QString r;
        for (const Json* p : ordre) {
            const QString debut = texte_plein(lire(*p, "date_debut")).left(10);
            // The last match wins because `ordre` is sorted by start. With terms starting on
            // 2024-09-01, 2024-12-01 and 2025-03-01, a card whose term ends on 2025-02-15 goes to
            // the second.
            if (debut.size() == 10 && debut <= fin) r = texte_plein(lire(*p, "id"));
        }
        return r.isEmpty() ? periode : r;
    };
    for (const Json& b : bulletins) {
        const std::optional<double> m = valeurs::reel(lire(b, "moyenne"));
        if (!m) continue;
        const QString sien = texte_plein(lire(b, "periode"));
        const QString terme = terme_de_la_carte(sien);
        // A card moved to a term that already has a card of its own is dropped, whichever comes
        // first in the list.
        if (terme != sien && siennes_ici.contains(terme)) continue;
        double bareme = valeurs::reel_ou(lire(b, "bareme"), 0.0);
        // A card without a usable scale takes that of its class. If the class cannot be read
        // either, an empty row is passed on.
        if (bareme <= 0) {
            const QString classe = texte_plein(lire(b, "classe"));
            bareme = moyenne_generale::bareme_de_la_classe(
                (classe.isEmpty() ? std::nullopt : lecteur(QStringLiteral("classes"), classe))
                    .value_or(Json::object()));
        }
        moyenne_de.insert(terme, moyenne_generale::sur_20(*m, bareme));
    }
    for (auto it = par_periode.cbegin(); it != par_periode.cend(); ++it) {
        // A term that already has an average from a card is not computed again from marks.
        if (moyenne_de.contains(it.key())) continue;
        // The class he ends the term in: that of his last evaluation by date.
        const Json* derniere = &it->evaluations.front();
        // The test accepts equality, so of several evaluations on the same date the last in the
        // list decides. The list has at least one entry, because a period is created just before
        // its first evaluation is added.
        for (const Json& e : it->evaluations)
            if (valeurs::comparer(texte_plein(lire(e, "date")), texte_plein(lire(*derniere, "date"))) >= 0)
                derniere = &e;
        const QString classe = texte_plein(lire(*derniere, "classe"));
        // That class's cards of the term are stopped and none is his: no point of his.
        bool arretee = false;
        for (const Json& b : cartes_des_classes)
            arretee =
                arretee || (texte_plein(lire(b, "classe")) == classe && texte_plein(lire(b, "periode")) == it.key());
        if (arretee) continue;
        const Json ligne =
            (classe.isEmpty() ? std::nullopt : lecteur(QStringLiteral("classes"), classe)).value_or(Json::object());
        // The general average is computed on this pupil's evaluations and marks for the term
        // alone, with the class row and the reader supplying the rest.
        const moyenne_generale::Classement c =
            moyenne_generale::classer(ligne, it->evaluations, it->notes, lecteur, matieres_niveau);
        // The marks are those of one pupil, so the first average found is taken and the loop
        // stops.
        for (const auto& [eleve, el] : c.eleves)
            if (el.moyenne) {
                // On 20 exactly, rounded half to even once.
                moyenne_de.insert(it.key(),
                                  moyenne_generale::sur_20(*el.moyenne, moyenne_generale::bareme_de_la_classe(ligne)));
                break;
            }
    }
    Donnees d;
    Serie moyennes{QStringLiteral("Moyenne /20"), {}, QStringLiteral("accent")};
    for (const Json* p : ordre) {
        const auto s = moyenne_de.constFind(texte_plein(lire(*p, "id")));
        // A term without an average gets neither label nor point, so the curve joins the
        // neighbouring terms instead of falling to zero.
        if (s == moyenne_de.cend()) continue;
        QString libelle = texte_ou_rien(lire(*p, "nom"));
        const QString annee = texte_ou_rien(lire(*p, "annee_libelle"));
        // A nine-character year label is shortened to two digits on each side: from "2024-2025",
        // positions 2 and 7 give " 24-25" after the term's name. Any other length adds nothing.
        if (valeurs::longueur(annee) == 9) {
            const QList<uint> points = annee.toUcs4();
            const auto deux = [&](qsizetype depuis) {
                return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + depuis), 2);
            };
            libelle += QLatin1Char(' ') + deux(2) + QLatin1Char('-') + deux(7);
        }
        d.libelles << libelle;
        moyennes.valeurs.push_back(*s);
    }
    d.courbes.push_back(std::move(moyennes));
    d.unite = QStringLiteral(" /20");
    return d;
}

// ---- marks screen ----

Donnees histogramme_d_une_evaluation(const QStringList& valeurs_, double bareme) {
    // A scale of zero, infinity or NaN cannot be cut into classes, so 20 is used.
    const double sur = (std::isfinite(bareme) && bareme != 0.0) ? bareme : 20.0;
    std::vector<std::optional<double>> notes;
    for (const QString& brute : valeurs_) {
        QString t = valeurs::sans_blancs(brute);
        if (t.isEmpty()) continue;
        // Marks may be typed with a decimal comma, while the number reader is given a dot.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const auto v = nombre_de_texte(json::utf8(t));
        // Text that is not a number and marks outside 0 to the scale are left out of the count.
        if (v && *v >= 0 && *v <= sur) notes.push_back(*v);
    }
    std::vector<double> bornes;
    // Eleven bounds make ten equal classes: a scale of 15 gives 0, 1.5, 3 and so on up to 15.
    // Multiplying before dividing brings the last bound back to the scale, so full marks land in
    // the last class.
    for (int i = 0; i <= 10; ++i) bornes.push_back(valeurs::arrondi_pair(sur * i / 10, 2));
    return en_donnees(histogramme(notes, bornes), QStringLiteral("Élèves"));
}

// ---- year transition ----

Donnees decisions_de_passage(const Lignes& lignes) {
    static const std::pair<QString, QString> PARTS[4] = {{QStringLiteral("Admis"), QStringLiteral("ok")},
                                                         {QStringLiteral("Redouble"), QStringLiteral("alerte")},
                                                         {QStringLiteral("Déjà inscrit"), QStringLiteral("faible")},
                                                         {QStringLiteral("Sans classe"), QStringLiteral("erreur")}};
    // Uses the same positions as PARTS, which gives the name and tone of each count.
    double comptes[4] = {0, 0, 0, 0};
    for (const Json& l : lignes) {
        const auto vrai = [&](std::string_view cle) { return !valeurs::vide(lire(l, std::string(cle))); };
        const Json& decision = lire(l, "decision");
        // The order of the tests sets the priority, and each row is counted once: a pupil already
        // enrolled who also repeats counts as "Déjà inscrit". A row matching none of the tests
        // counts as "Admis".
        if (vrai("deja_inscrit"))
            comptes[2] += 1;
        else if (vrai("sans_classe"))
            comptes[3] += 1;
        else if (vrai("redouble") || (decision.is_string() && decision.get_ref<const std::string&>() == "Redouble"))
            comptes[1] += 1;
        else
            comptes[0] += 1;
    }
    Donnees d;
    Serie eleves{QStringLiteral("Élèves"), {}, QString()};
    for (int k = 0; k < 4; ++k) {
        // An empty category is skipped for label, value and tone together, which keeps the three
        // lists aligned.
        if (comptes[k] == 0) continue;
        d.libelles << PARTS[k].first;
        eleves.valeurs.push_back(comptes[k]);
        d.tons << PARTS[k].second;
    }
    d.barres.push_back(std::move(eleves));
    return d;
}

}  // namespace series
