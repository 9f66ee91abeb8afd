#include "regles/moyenne_generale.h"

#include "socle/valeurs.h"

#include <algorithm>

namespace moyenne_generale {

namespace {

QString id_de(const Json& ligne, std::string_view cle) { return valeurs::texte_de(ligne, cle); }

double arrondi(double x) { return valeurs::arrondi_pair(x, 2); }

// The ranks of the pupils who have an average: one more than the number of greater averages.
void ranger(Classement& r) {
    r.classes = 0;
    for (auto& [eleve, el] : r.eleves) {
        el.rang = 0;
        if (!el.moyenne) continue;
        ++r.classes;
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
    f.blocs = valeurs::texte_de(ligne, "mode") == QLatin1String("blocs") && f.poids_cc >= 0 && f.poids_epreuve >= 0 &&
              f.poids_cc + f.poids_epreuve > 0;
    return f;
}

Formule formule_de_la_classe(const Json& classe, const Lecteur& lire) {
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
    return sur > 0 ? sur : 20.0;
}

bool est_epreuve(const QString& type_eval) {
    return type_eval == QLatin1String("composition") || type_eval == QLatin1String("examen");
}

std::optional<double> valeur(const Json& note) {
    if (!valeurs::vide(valeurs::champ(note, "absent"))) return std::nullopt;
    const Json& v = valeurs::champ(note, "valeur");
    if (v.is_null()) return std::nullopt;
    return valeurs::reel(v);
}

Classement classer(const std::vector<Json>& evaluations, const std::vector<Json>& notes, const Formule& formule,
                   const Coefficient& coefficient, double bareme) {
    struct Evaluation {
        QString matiere;
        double bareme, coefficient;
        bool epreuve;
    };
    std::map<QString, Evaluation> par_id;
    for (const Json& e : evaluations) {
        // An evaluation without a scale counts no mark; a coefficient missing or zero counts one.
        const double b = valeurs::reel(valeurs::champ(e, "bareme")).value_or(0.0);
        double c = valeurs::reel(valeurs::champ(e, "coefficient")).value_or(0.0);
        if (c == 0.0) c = 1.0;
        if (!(b > 0) || !(c > 0)) continue;
        par_id[id_de(e, "id")] = {id_de(e, "matiere"), b, c, est_epreuve(id_de(e, "type_eval"))};
    }
    struct Somme {
        double cc = 0, cc_poids = 0, ep = 0, ep_poids = 0;
    };
    std::map<QString, std::map<QString, Somme>> sommes;  // pupil -> subject -> sums
    for (const Json& n : notes) {
        const auto e = par_id.find(id_de(n, "evaluation"));
        const std::optional<double> v = e == par_id.end() ? std::nullopt : valeur(n);
        if (!v) continue;
        Somme& s = sommes[id_de(n, "eleve")][e->second.matiere];
        const double ramenee = *v * bareme / e->second.bareme;
        (e->second.epreuve ? s.ep : s.cc) += ramenee * e->second.coefficient;
        (e->second.epreuve ? s.ep_poids : s.cc_poids) += e->second.coefficient;
    }
    Classement r;
    for (const auto& [eleve, par_matiere] : sommes) {
        Eleve& el = r.eleves[eleve];
        double points = 0, poids = 0;
        for (const auto& [matiere, x] : par_matiere) {
            Matiere m;
            std::optional<double> cc, ep, moyenne;
            if (x.cc_poids > 0) cc = x.cc / x.cc_poids;
            if (x.ep_poids > 0) ep = x.ep / x.ep_poids;
            if (!formule.blocs)
                moyenne = (x.cc + x.ep) / (x.cc_poids + x.ep_poids);
            else if (cc && ep)
                moyenne =
                    (*cc * static_cast<double>(formule.poids_cc) + *ep * static_cast<double>(formule.poids_epreuve)) /
                    static_cast<double>(formule.poids_cc + formule.poids_epreuve);
            else
                moyenne = cc ? cc : ep;
            if (cc) m.controle_continu = arrondi(*cc);
            if (ep) m.epreuve = arrondi(*ep);
            m.moyenne = arrondi(*moyenne);
            double c = coefficient ? coefficient(matiere) : 1.0;
            if (!(c > 0)) c = 1.0;
            points += *m.moyenne * c;
            poids += c;
            el.matieres.emplace(matiere, m);
        }
        if (poids > 0) el.moyenne = arrondi(points / poids);
    }
    ranger(r);
    return r;
}

Classement classer(const Json& classe, const std::vector<Json>& evaluations, const std::vector<Json>& notes,
                   const Lecteur& lire) {
    std::map<QString, double> coefficients;
    const Coefficient coefficient = [&](const QString& matiere) {
        const auto it = coefficients.find(matiere);
        if (it != coefficients.end()) return it->second;
        const std::optional<Json> m = matiere.isEmpty() ? std::nullopt : lire(QStringLiteral("matieres"), matiere);
        const double c = m ? valeurs::reel(valeurs::champ(*m, "coefficient")).value_or(1.0) : 1.0;
        return coefficients[matiere] = c > 0 ? c : 1.0;
    };
    return classer(evaluations, notes, formule_de_la_classe(classe, lire), coefficient, bareme_de_la_classe(classe));
}

Classement annee(const std::vector<Classement>& periodes) {
    std::map<QString, std::pair<double, int>> sommes;
    for (const Classement& p : periodes)
        for (const auto& [eleve, el] : p.eleves)
            if (el.moyenne) {
                auto& [somme, nombre] = sommes[eleve];
                somme += *el.moyenne;
                ++nombre;
            }
    Classement r;
    for (const auto& [eleve, s] : sommes) r.eleves[eleve].moyenne = arrondi(s.first / s.second);
    ranger(r);
    return r;
}

QString appreciation(double moyenne, double bareme) {
    if (!(bareme > 0)) bareme = 20.0;
    // Compared on 20, rounded as stored, so that 14,00 / 20 and 7,00 / 10 read the same word.
    const double sur20 = arrondi(moyenne * 20.0 / bareme);
    return sur20 >= 16   ? QStringLiteral("Très bien")
           : sur20 >= 14 ? QStringLiteral("Bien")
           : sur20 >= 12 ? QStringLiteral("Assez bien")
           : sur20 >= 10 ? QStringLiteral("Passable")
                         : QStringLiteral("Insuffisant");
}

bool admis(double moyenne, double bareme) {
    if (!(bareme > 0)) bareme = 20.0;
    return arrondi(moyenne * 20.0 / bareme) >= 10;
}

QString rang_ecrit(long long rang) {
    return rang == 1 ? QStringLiteral("1er") : QString::number(rang) + QLatin1Char('e');
}

QString ecrite(double valeur) {
    QString t = QString::number(arrondi(valeur), 'f', 2);
    if (t == QLatin1String("-0.00")) t = QStringLiteral("0.00");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace moyenne_generale
