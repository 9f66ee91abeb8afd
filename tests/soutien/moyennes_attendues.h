// CTest label: moyennes_exactes
// The term averages and ranks a class's cards must show, computed here from the API's own rows
// (the class's `note_sur`, `niveau`, `filiere` and formula, the rows of `formules-moyenne` and
// `matieres-niveau`, the evaluations' `bareme`, `coefficient` and type, the marks) in exact
// fractions, each figure rounded half to even once at two places: a subject's average from its
// marks, the general average from the subject averages weighted by the level's coefficients.
#pragma once

#include "socle/valeurs.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace attendues {

// An exact fraction.
struct Fraction {
    __int128 n = 0, d = 1;

    static __int128 pgcd(__int128 a, __int128 b) {
        if (a < 0) a = -a;
        while (b != 0) {
            const __int128 r = a % b;
            a = b;
            b = r;
        }
        return a == 0 ? 1 : a;
    }
    static Fraction de(__int128 n, __int128 d) {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        const __int128 g = pgcd(n, d);
        return {n / g, d / g};
    }
    // "12.50", "4", "0.5"; none when it is no plain decimal.
    static std::optional<Fraction> lire(const QString& t) {
        const QString s = t.trimmed();
        if (s.isEmpty()) return std::nullopt;
        __int128 n = 0, d = 1;
        bool point = false, chiffre = false;
        for (const QChar c : s) {
            if (c == QLatin1Char('.') && !point) {
                point = true;
            } else if (c.isDigit()) {
                n = n * 10 + (c.unicode() - '0');
                if (point) d *= 10;
                chiffre = true;
            } else {
                return std::nullopt;
            }
        }
        if (!chiffre) return std::nullopt;
        return de(n, d);
    }
    static std::optional<Fraction> de_json(const Json& v) {
        if (v.is_null()) return std::nullopt;
        if (v.is_number_integer()) return Fraction{v.get<long long>(), 1};
        return lire(valeurs::texte(v));
    }
    friend Fraction operator+(Fraction a, Fraction b) { return de(a.n * b.d + b.n * a.d, a.d * b.d); }
    friend Fraction operator*(Fraction a, Fraction b) { return de(a.n * b.n, a.d * b.d); }
    friend Fraction operator/(Fraction a, Fraction b) { return de(a.n * b.d, a.d * b.n); }
    bool nul() const { return n == 0; }
    // Hundredths, half to even.
    long long centiemes() const {
        const __int128 x = n * 100;
        __int128 q = x / d, r = x % d;
        if (r * 2 > d || (r * 2 == d && q % 2 != 0)) ++q;
        return static_cast<long long>(q);
    }
    static Fraction de_centiemes(long long c) { return de(c, 100); }
};

// « 6,75 » from hundredths.
inline QString ecrite(long long centiemes) {
    return QStringLiteral("%1,%2").arg(centiemes / 100).arg(centiemes % 100, 2, 10, QLatin1Char('0'));
}

struct Ligne {
    long long moyenne = 0;       // hundredths, on the class's scale
    Fraction coefficient{1, 1};  // its weight in the general average
};

struct Eleve {
    std::map<QString, Ligne> lignes;   // subject -> line
    std::optional<long long> moyenne;  // hundredths
    long long rang = 0;
};

struct Classe {
    Fraction bareme{20, 1};
    std::map<QString, Eleve> eleves;
};

// The rows the computation reads.
struct Lignes {
    Json classe;
    Json formule;                                // the class's row of `formules-moyenne` (null: plain mean)
    std::vector<Json> matieres_niveau;           // every row
    std::vector<Json> evaluations;               // the class's evaluations of the term
    std::map<QString, std::vector<Json>> notes;  // evaluation -> its marks (eleve, valeur, absent)
};

inline QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }

inline Classe calculer(const Lignes& r) {
    Classe c;
    if (const auto s = Fraction::de_json(valeurs::champ(r.classe, "note_sur")); s && !s->nul()) c.bareme = *s;
    const bool blocs = t(r.formule, "mode") == QLatin1String("blocs");
    const long long wc = valeurs::entier_ou(valeurs::champ(r.formule, "poids_controle_continu"), 0);
    const long long we = valeurs::entier_ou(valeurs::champ(r.formule, "poids_epreuve"), 0);
    // The level's weights: the stream's row, else the row without stream; none or empty: 1.
    std::map<QString, std::optional<Fraction>> sans, avec;
    for (const Json& m : r.matieres_niveau) {
        if (t(m, "niveau") != t(r.classe, "niveau")) continue;
        const auto coef = Fraction::de_json(valeurs::champ(m, "coefficient"));
        if (t(m, "filiere").isEmpty())
            sans[t(m, "matiere")] = coef;
        else if (t(m, "filiere") == t(r.classe, "filiere"))
            avec[t(m, "matiere")] = coef;
    }
    const auto poids = [&](const QString& matiere) {
        if (const auto it = avec.find(matiere); it != avec.end()) return it->second.value_or(Fraction{1, 1});
        if (const auto it = sans.find(matiere); it != sans.end()) return it->second.value_or(Fraction{1, 1});
        return Fraction{1, 1};
    };
    struct Part {
        Fraction somme, poids;
        bool vue = false;
    };
    std::map<QString, std::map<QString, std::pair<Part, Part>>> parts;  // pupil -> subject -> (cc, exams)
    for (const Json& e : r.evaluations) {
        const auto b = Fraction::de_json(valeurs::champ(e, "bareme"));
        if (!b || b->nul()) continue;
        auto k = Fraction::de_json(valeurs::champ(e, "coefficient"));
        if (!k || k->nul()) k = Fraction{1, 1};
        const QString type = t(e, "type_eval");
        const bool epreuve = type == QLatin1String("composition") || type == QLatin1String("examen");
        const auto it = r.notes.find(t(e, "id"));
        if (it == r.notes.end()) continue;
        for (const Json& n : it->second) {
            if (valeurs::champ(n, "absent") == true) continue;
            const auto v = Fraction::de_json(valeurs::champ(n, "valeur"));
            if (!v) continue;
            auto& [cc, ep] = parts[t(n, "eleve")][t(e, "matiere")];
            Part& p = epreuve ? ep : cc;
            p.somme = p.somme + *v * c.bareme / *b * *k;
            p.poids = p.poids + *k;
            p.vue = true;
        }
    }
    for (const auto& [eleve, matieres] : parts) {
        Eleve& el = c.eleves[eleve];
        Fraction points, total;
        for (const auto& [matiere, x] : matieres) {
            const auto& [cc, ep] = x;
            Fraction m;
            if (!blocs || !cc.vue || !ep.vue)
                m = (cc.somme + ep.somme) / (cc.poids + ep.poids);
            else
                m = (cc.somme / cc.poids * Fraction{wc, 1} + ep.somme / ep.poids * Fraction{we, 1}) /
                    Fraction{wc + we, 1};
            Ligne l{m.centiemes(), poids(matiere)};
            if (!l.coefficient.nul()) {
                points = points + Fraction::de_centiemes(l.moyenne) * l.coefficient;
                total = total + l.coefficient;
            }
            el.lignes[matiere] = l;
        }
        if (!total.nul()) el.moyenne = (points / total).centiemes();
    }
    for (auto& [eleve, el] : c.eleves) {
        if (!el.moyenne) continue;
        el.rang = 1;
        for (const auto& [autre, a] : c.eleves)
            if (a.moyenne && *a.moyenne > *el.moyenne) ++el.rang;
    }
    return c;
}

}  // namespace attendues
