/*
 * Computes subject averages, general averages and ranks from evaluations and marks, then words
 * them for display. The class's formula, subject coefficients and scale are worked out first and
 * handed to classer, which sums marks per pupil and subject in decimal arithmetic and divides only
 * at the end, rounding to two places. annee combines the results of several periods, and both end
 * with ranger, which needs all averages to be known. The last functions bring an average to a
 * scale of 20 and give its appreciation, pass decision and written form.
 */
#include "regles/moyenne_generale.h"

#include "socle/decimal.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <cmath>

namespace moyenne_generale {

namespace {

QString id_de(const Json& ligne, std::string_view cle) { return valeurs::texte_de(ligne, cle); }

using D = Decimal;

// Without trailing zeros (1.50 -> 1.5, 100.00 -> 1E+2), so that products stay short.
D reduit(const D& d) {
    __int128 c = d.coefficient();
    int e = d.exposant();
    // Zero must leave here, since it is divisible by 10 for ever and the loop below would not end.
    if (c == 0) return D(0);
    while (c % 10 == 0) {
        c /= 10;
        ++e;
    }
    return D::depuis_parties(c, e);
}

// A decimal of a row (a text "12.50" or a number), none when it is no finite number.
std::optional<D> decimal_de(const Json& v) {
    if (v.is_string()) {
        const auto d = D::lire(valeurs::sans_blancs(json::qstring(v.get<std::string>())));
        return d ? std::optional<D>(reduit(*d)) : std::nullopt;
    }
    if (v.is_number_integer()) return D(v.get<long long>());
    if (v.is_number()) {
        const auto r = valeurs::reel(v);
        if (!r || !std::isfinite(*r)) return std::nullopt;
        const auto d = D::depuis_reel(*r);
        return d ? std::optional<D>(reduit(*d)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<D> depuis(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const auto d = D::depuis_reel(x);
    return d ? std::optional<D>(reduit(*d)) : std::nullopt;
}

// a / b rounded half to even at two places, as a binary real (whose shortest writing is that).
double deux_places(const D& a, const D& b) { return D::diviser(a, b, 2).vers_reel(); }

// Euclid's algorithm: for 20 and 50 the remainders lead to 10. Both arguments are positive where
// it is called.
long long pgcd(long long a, long long b) {
    while (b != 0) {
        const long long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The ranks of the pupils who have an average: one more than the number of greater averages.
void ranger(Classement& r) {
    r.classes = 0;
    for (auto& [eleve, el] : r.eleves) {
        // Reset first, so ranking the same result again does not add to old ranks. A pupil without
        // an average keeps rank 0 and is not counted in `classes`.
        el.rang = 0;
        if (!el.moyenne) continue;
        ++r.classes;
        // Equal averages share a rank and the following ranks are skipped: 15, 12, 12 and 10 give
        // 1, 2, 2 and 4.
        el.rang = 1;
        for (const auto& [autre, a] : r.eleves)
            if (a.moyenne && *a.moyenne > *el.moyenne) ++el.rang;
    }
}

}  // namespace

Formule formule(const Json& ligne) {
    Formule f;
    if (!ligne.is_object()) return f;
    if (const QString nom = valeurs::texte_de(ligne, "nom"); !nom.isEmpty()) f.nom = nom;
    f.poids_cc = valeurs::entier_ou(valeurs::champ(ligne, "poids_controle_continu"), 0);
    f.poids_epreuve = valeurs::entier_ou(valeurs::champ(ligne, "poids_epreuve"), 0);
    // The block mode is kept only with weights that are not negative and have a positive sum,
    // because classer divides by that sum. Otherwise the formula falls back to the plain weighted
    // average.
    f.blocs = valeurs::texte_de(ligne, "mode") == QLatin1String("blocs") && f.poids_cc >= 0 && f.poids_epreuve >= 0 &&
              f.poids_cc + f.poids_epreuve > 0;
    return f;
}

Formule formule_de_la_classe(const Json& classe, const Lecteur& lire) {
    // The class's own formula comes first, then the default of the cycle reached through its
    // level. A missing link anywhere on that path ends in the default Formule and not in an error.
    QString id = id_de(classe, "formule_moyenne");
    if (id.isEmpty())
        if (const auto n = lire(QStringLiteral("niveaux"), id_de(classe, "niveau")))
            if (const auto c = lire(QStringLiteral("cycles"), id_de(*n, "cycle"))) id = id_de(*c, "formule_defaut");
    if (id.isEmpty()) return {};
    const std::optional<Json> r = lire(QStringLiteral("formules-moyenne"), id);
    return r ? formule(*r) : Formule{};
}

double bareme_de_la_classe(const Json& classe) {
    const double sur = valeurs::reel(valeurs::champ(classe, "note_sur")).value_or(20.0);
    // A zero, negative or NaN scale fails this test and becomes 20, so later divisions have a
    // positive divisor.
    return sur > 0 ? sur : 20.0;
}

bool est_epreuve(const QString& type_eval) {
    return type_eval == QLatin1String("composition") || type_eval == QLatin1String("examen");
}

std::optional<double> valeur(const Json& note) {
    // An absence gives no value, which differs from a mark of 0: the first is left out of
    // averages, the second lowers them.
    if (!valeurs::vide(valeurs::champ(note, "absent"))) return std::nullopt;
    const Json& v = valeurs::champ(note, "valeur");
    if (v.is_null()) return std::nullopt;
    return valeurs::reel(v);
}

Coefficient coefficients_de_la_classe(const Json& classe, const std::vector<Json>& matieres_niveau) {
    const QString niveau = id_de(classe, "niveau");
    const QString filiere = id_de(classe, "filiere");
    // subject -> (coefficient of the row without stream, of the class's stream's row)
    std::map<QString, std::pair<std::optional<Json>, std::optional<Json>>> rangs;
    for (const Json& r : matieres_niveau) {
        // A class without a level matches no row, and its subjects then all weigh 1.
        if (niveau.isEmpty() || id_de(r, "niveau") != niveau) continue;
        const QString de = id_de(r, "filiere");
        auto& [sans, avec] = rangs[id_de(r, "matiere")];
        // A row for another stream is ignored, and among rows of the same sort the last one read
        // stays.
        if (de.isEmpty())
            sans = valeurs::champ(r, "coefficient");
        else if (de == filiere)
            avec = valeurs::champ(r, "coefficient");
    }
    std::map<QString, double> poids;
    for (const auto& [matiere, r] : rangs) {
        // The stream's row wins as soon as it exists: with 3 in the general row and 5 in the
        // stream's, the weight is 5. If the stream's coefficient is empty the weight is 1, not the
        // general row's 3.
        const std::optional<Json>& retenu = r.second ? r.second : r.first;
        // An empty coefficient weighs 1.
        const std::optional<D> c = retenu ? decimal_de(*retenu) : std::nullopt;
        // Zero is a legitimate weight and is kept; only unreadable or negative coefficients turn
        // into 1.
        poids[matiere] = c && !c->est_negatif() ? c->vers_reel() : 1.0;
    }
    return [poids = std::move(poids)](const QString& matiere) {
        const auto it = poids.find(matiere);
        return it == poids.end() ? 1.0 : it->second;
    };
}

// Worked case on a class scale of 20: 15 out of 20 and 40 out of 50, both with coefficient 1. L is
// 100, the factors are 20 x 5 = 100 and 20 x 2 = 40, the sum is 1500 + 1600 = 3100, and 3100 /
// (100 x 2) = 15.5.
Classement classer(const std::vector<Json>& evaluations, const std::vector<Json>& notes, const Formule& formule,
                   const Coefficient& coefficient, double bareme) {
    const D sur = depuis(bareme).value_or(D(20));
    struct Evaluation {
        QString matiere;
        D coefficient, facteur;  // facteur: the class's scale x (L / the evaluation's scale)
        bool epreuve;
    };
    // Each mark brought to the class's scale is v x S / B: over the least common multiple L of
    // the evaluations' scales (as whole numbers of their last place), every term is a decimal
    // v x S x (L / B), and each sum is exact.
    struct Lue {
        QString id, matiere;
        D bareme, coefficient;
        bool epreuve;
    };
    std::vector<Lue> lues;
    int exposant = 0;  // of the scales' last place
    for (const Json& e : evaluations) {
        // An evaluation without a scale counts no mark; a coefficient missing or zero counts one.
        const std::optional<D> b = decimal_de(valeurs::champ(e, "bareme"));
        std::optional<D> c = decimal_de(valeurs::champ(e, "coefficient"));
        if (!c || c->est_zero()) c = D(1);
        // Skipping the evaluation here keeps it out of par_id, so its marks are ignored further
        // down. It also guarantees positive scales and coefficients to everything that follows.
        if (!b || b->est_zero() || b->est_negatif() || c->est_negatif()) continue;
        lues.push_back({id_de(e, "id"), id_de(e, "matiere"), *b, *c, est_epreuve(id_de(e, "type_eval"))});
        exposant = std::min(exposant, b->exposant());
    }
    // Each scale as a whole number of that last place; L their least common multiple.
    constexpr long long PLAFOND = 1000000000000LL;
    std::vector<long long> unites;
    long long commun = 1;
    bool exact = exposant >= -6;
    for (const Lue& l : lues) {
        if (!exact) break;
        __int128 u = l.bareme.coefficient();
        // Brings every scale to the same unit. With 12.5 and 20 the last place is a tenth, so they
        // become 125 and 200, whose least common multiple is 1000, that is L = 100. The loop stops
        // past the ceiling, which keeps the product within its type.
        for (int i = exposant; i < l.bareme.exposant() && u <= PLAFOND; ++i) u *= 10;
        if (u > PLAFOND) {
            exact = false;
            break;
        }
        const long long b = static_cast<long long>(u);
        const long long g = pgcd(commun, b);
        // The comparison is made by division so that the multiplication below cannot overflow and
        // `commun` stays within the ceiling.
        if (commun / g > PLAFOND / b) {
            exact = false;
            break;
        }
        commun = commun / g * b;
        unites.push_back(b);
    }
    std::map<QString, Evaluation> par_id;
    for (std::size_t i = 0; i < lues.size(); ++i) {
        const Lue& l = lues[i];
        // v x S / B = v x S x (L / B) / L, L / B a whole number; past the limits, S / B at 30 places.
        const D facteur = exact ? reduit(sur * D(commun / unites[i])) : reduit(D::diviser(sur, l.bareme, 30));
        par_id[l.id] = {l.matiere, l.coefficient, facteur, l.epreuve};
    }
    struct Somme {
        D cc, cc_poids, ep, ep_poids;  // sums over L
        bool a_cc = false, a_ep = false;
    };
    std::map<QString, std::map<QString, Somme>> sommes;  // pupil -> subject -> sums
    for (const Json& n : notes) {
        const auto e = par_id.find(id_de(n, "evaluation"));
        if (e == par_id.end() || !valeurs::vide(valeurs::champ(n, "absent"))) continue;
        const Json& brute = valeurs::champ(n, "valeur");
        if (brute.is_null()) continue;
        const std::optional<D> v = decimal_de(brute);
        if (!v) continue;
        // The entry is created only once the mark has proved usable, so a pupil with no countable
        // mark does not appear in the result at all.
        Somme& s = sommes[id_de(n, "eleve")][e->second.matiere];
        const D terme = reduit(*v * e->second.facteur * e->second.coefficient);
        if (e->second.epreuve) {
            s.ep += terme;
            s.ep_poids += e->second.coefficient;
            s.a_ep = true;
        } else {
            s.cc += terme;
            s.cc_poids += e->second.coefficient;
            s.a_cc = true;
        }
    }
    // L itself: commun x 10^exposant.
    const D l = exact ? reduit(D::depuis_parties(commun, exposant)) : D(1);
    Classement r;
    for (const auto& [eleve, par_matiere] : sommes) {
        Eleve& el = r.eleves[eleve];
        D points, poids;
        for (const auto& [matiere, x] : par_matiere) {
            Matiere m;
            // The divisors are positive: a part is computed only if it has a mark, and each
            // coefficient retained is above zero.
            if (x.a_cc) m.controle_continu = deux_places(x.cc, l * x.cc_poids);
            if (x.a_ep) m.epreuve = deux_places(x.ep, l * x.ep_poids);
            // Block weights apply only when the subject has both kinds of marks; with one kind
            // alone, its plain average stands for the subject.
            if (!formule.blocs || !(x.a_cc && x.a_ep)) {
                m.moyenne = deux_places(x.cc + x.ep, l * (x.cc_poids + x.ep_poids));
            } else {
                // (cc x wc + ep x we) / (wc + we), each part over its own weights.
                const D wc(formule.poids_cc), we(formule.poids_epreuve);
                // Cross-multiplying by the other part's weights leaves a single division, so the
                // two rounded partial averages are not reused. With parts worth 12 and 15 and
                // weights 40 and 60, the result is (480 + 900) / 100 = 13.8.
                m.moyenne = deux_places(x.cc * x.ep_poids * wc + x.ep * x.cc_poids * we,
                                        l * x.cc_poids * x.ep_poids * (wc + we));
            }
            double c = coefficient ? coefficient(matiere) : 1.0;
            if (!std::isfinite(c) || c < 0) c = 1.0;
            const D cd = depuis(c).value_or(D(1));
            // Points start from the subject average already rounded to two places, so they match
            // what is displayed: 13.80 with coefficient 4 gives 55.2.
            const D ligne = *depuis(*m.moyenne) * cd;
            m.coefficient = c;
            m.points = ligne.vers_reel();
            // A subject with coefficient 0 keeps its own average and zero points but does not
            // enter the general average.
            if (!cd.est_zero()) {
                points += ligne;
                poids += cd;
            }
            el.matieres.emplace(matiere, m);
        }
        // A pupil whose subjects all have coefficient 0 gets no general average and hence no rank.
        if (!poids.est_zero()) {
            el.moyenne = deux_places(points, poids);
            el.points = points.vers_reel();
            el.coefficients = poids.vers_reel();
        }
    }
    ranger(r);
    return r;
}

Classement classer(const Json& classe, const std::vector<Json>& evaluations, const std::vector<Json>& notes,
                   const Lecteur& lire, const std::vector<Json>& matieres_niveau) {
    return classer(evaluations, notes, formule_de_la_classe(classe, lire),
                   coefficients_de_la_classe(classe, matieres_niveau), bareme_de_la_classe(classe));
}

Classement annee(const std::vector<Classement>& periodes) {
    std::map<QString, std::pair<std::vector<double>, std::vector<double>>> par_eleve;
    for (const Classement& p : periodes)
        for (const auto& [eleve, el] : p.eleves)
            if (el.moyenne) {
                // Every period weighs the same, and one without an average is left out instead of
                // counting as zero: 12, none and 14 give 13.
                par_eleve[eleve].first.push_back(*el.moyenne);
                par_eleve[eleve].second.push_back(1.0);
            }
    Classement r;
    for (const auto& [eleve, s] : par_eleve) r.eleves[eleve].moyenne = moyenne_ponderee(s.first, s.second);
    ranger(r);
    return r;
}

std::optional<double> moyenne_ponderee(const std::vector<double>& valeurs_, const std::vector<double>& poids) {
    D somme, total;
    // The shorter list sets the number of pairs, and a pair with an unusable value or a weight not
    // above zero is passed over.
    for (std::size_t i = 0; i < valeurs_.size() && i < poids.size(); ++i) {
        const std::optional<D> v = depuis(valeurs_[i]), p = depuis(poids[i]);
        if (!v || !p || p->est_zero() || p->est_negatif()) continue;
        somme += *v * *p;
        total += *p;
    }
    if (total.est_zero()) return std::nullopt;
    return deux_places(somme, total);
}

double sur_20(double moyenne, double bareme) {
    // Written as a negation so that NaN is replaced too.
    if (!(bareme > 0)) bareme = 20.0;
    const std::optional<D> m = depuis(moyenne), b = depuis(bareme);
    if (!m || !b) return valeurs::arrondi_pair(moyenne * 20.0 / bareme, 2);
    return deux_places(*m * D(20), *b);
}

QString appreciation(double moyenne, double bareme) {
    // The thresholds apply to the rounded average: 15.996 out of 20 becomes 16.00 and earns "Très
    // bien". admis rounds the same way, so 9.996 passes.
    const double sur20 = sur_20(moyenne, bareme);
    return sur20 >= 16   ? QStringLiteral("Très bien")
           : sur20 >= 14 ? QStringLiteral("Bien")
           : sur20 >= 12 ? QStringLiteral("Assez bien")
           : sur20 >= 10 ? QStringLiteral("Passable")
                         : QStringLiteral("Insuffisant");
}

bool admis(double moyenne, double bareme) { return sur_20(moyenne, bareme) >= 10; }

QString rang_ecrit(long long rang) {
    return rang == 1 ? QStringLiteral("1er") : QString::number(rang) + QLatin1Char('e');
}

QString ecrite(double valeur) {
    const std::optional<D> d = depuis(valeur);
    QString t = d ? d->fixe(2) : QString::number(valeurs::arrondi_pair(valeur, 2), 'f', 2);
    // A tiny negative value would round to a zero with a minus sign, which is dropped before the
    // point becomes a comma. 12.5 is written 12,50.
    if (t == QLatin1String("-0.00")) t = QStringLiteral("0.00");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace moyenne_generale
