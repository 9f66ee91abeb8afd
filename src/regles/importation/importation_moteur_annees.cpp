// What every kind asks of a line: the school year and the class a cell names (with the French
// sentences of a name not found, ambiguous or close to another), and the identifier a write carries.
#include "regles/importation/importation_moteur.h"
#include "socle/litteral.h"

#include "socle/valeurs.h"

#include <QUuid>

#include <algorithm>
#include <string>

namespace importation {

namespace {

using litteral::u;

QString nom_de(const Json& ligne, std::string_view cle) { return valeurs::texte_de(ligne, cle); }

QStringList noms_de(const std::vector<Json>& lignes, std::string_view cle) {
    QStringList sortie;
    for (const Json& l : lignes) sortie << nom_de(l, cle);
    return sortie;
}

// The characters of the matching blocks of a[alo, ahi) and b[blo, bhi): the longest common block
// (the earliest in `a`, then in `b`), then the same on the parts left and right of it.
qsizetype en_commun(const std::u32string& a, const std::u32string& b) {
    // Half-open bounds of a pair of stretches still to compare, one in each text.
    struct Tranche {
        size_t alo, ahi, blo, bhi;
    };
    // An explicit stack replaces recursion. The order in which stretches are taken does not
    // matter, since only the sum of the block lengths is kept.
    std::vector<Tranche> a_voir{{0, a.size(), 0, b.size()}};
    // Both rows are allocated once for the whole of `b` and shared by all stretches, so each
    // stretch must reset the cells it reads. The extra cell is there because column j is stored at
    // index j + 1.
    std::vector<size_t> precedente(b.size() + 1), courante(b.size() + 1);
    qsizetype total = 0;
    while (!a_voir.empty()) {
        const Tranche t = a_voir.back();
        a_voir.pop_back();
        size_t meilleure = 0, debut_a = t.alo, debut_b = t.blo;
        // Lengths of the common blocks ending at (i, j), one row of `a` at a time (index j + 1).
        std::fill(precedente.begin() + static_cast<std::ptrdiff_t>(t.blo),
                  precedente.begin() + static_cast<std::ptrdiff_t>(t.bhi) + 1, 0);
        for (size_t i = t.alo; i < t.ahi; ++i) {
            // The cell left of the first column must be zero: it may still hold a length from an
            // earlier stretch, which would extend a block beyond this one's left bound.
            courante[t.blo] = 0;
            for (size_t j = t.blo; j < t.bhi; ++j) {
                // A block grows along the diagonal. For « 6e A » and « 6e B », k goes 1, 2, 3 over
                // the shared « 6e  » (its space included), then falls to 0 at A against B.
                const size_t k = a[i] == b[j] ? precedente[j] + 1 : 0;
                courante[j + 1] = k;
                // The strict comparison keeps the first block met among equals, which gives the
                // earliest in `a`, then in `b`. With >= the last would win, and the parts left and
                // right of it could differ.
                if (k > meilleure) {
                    meilleure = k;
                    // i is the last character of the block, so its start is k - 1 places back: i =
                    // 2 and k = 3 give 0.
                    debut_a = i + 1 - k;
                    debut_b = j + 1 - k;
                }
            }
            // The row just filled becomes the previous one; the other is overwritten on the next
            // pass.
            std::swap(precedente, courante);
        }
        // Without a common character there is nothing to split, which is also what ends the
        // descent.
        if (meilleure == 0) continue;
        total += static_cast<qsizetype>(meilleure);
        // A side is kept only when it is non-empty in both texts, as an empty stretch can match
        // nothing. Each kept stretch is shorter than the one it came from, so the loop ends.
        if (t.alo < debut_a && t.blo < debut_b) a_voir.push_back({t.alo, debut_a, t.blo, debut_b});
        if (debut_a + meilleure < t.ahi && debut_b + meilleure < t.bhi)
            a_voir.push_back({debut_a + meilleure, t.ahi, debut_b + meilleure, t.bhi});
    }
    return total;
}

}  // namespace

double similarite(const QString& a, const QString& b) {
    const std::u32string pa = a.toStdU32String();
    const std::u32string pb = b.toStdU32String();
    const size_t longueurs = pa.size() + pb.size();
    // Two empty names count as identical, and the division by zero is avoided.
    if (longueurs == 0) return 1.0;
    // « 6e A » and « 6e B » share 3 characters out of 4 + 4, hence 2 × 3 / 8 = 0.75.
    return 2.0 * static_cast<double>(en_commun(pa, pb)) / static_cast<double>(longueurs);
}

QString nom_proche(const QString& nom, const QStringList& noms) {
    QString proche;
    // Below any possible score, so the first candidate that reaches the threshold is taken without
    // being compared with the still empty `proche`.
    double meilleure = -1.0;
    for (const QString& candidat : noms) {
        // The candidate goes first on purpose: equal blocks are chosen by their place in the first
        // text, so swapping the arguments may change the score.
        const double s = similarite(candidat, nom);
        if (s < 0.6) continue;
        if (s > meilleure || (s == meilleure && valeurs::comparer(candidat, proche) > 0)) {
            meilleure = s;
            proche = candidat;
        }
    }
    return proche;
}

// ---- Years ----

Trouvaille Moteur::trouver_annee(const tableur::Valeur& valeur) {
    const QString cle_annee = tableur::cle_d_annee(valeur);
    if (cle_annee.isEmpty()) return {std::nullopt, u("Année scolaire : obligatoire, et vide ici.")};
    const std::vector<Json> annees = connu.annees();
    // These pointers look into `annees`, which must stay unchanged until the found row is copied
    // into the result.
    std::vector<const Json*> trouvees;
    // A key that starts with a dash holds only the end of a school year: « -2024 » would match any
    // label key ending in « -2024 ».
    const bool seule = cle_annee.startsWith(QLatin1Char('-'));
    for (const Json& a : annees) {
        const QString cle = tableur::cle_d_annee(nom_de(a, "libelle"));
        // A bare year designates the school year that ends in it.
        if (cle == cle_annee || (seule && cle.endsWith(cle_annee))) trouvees.push_back(&a);
    }
    if (trouvees.size() == 1) return {*trouvees.front(), QString()};
    const QStringList connues = noms_de(annees, "libelle");
    return {std::nullopt, u("L'année « ") + tableur::texte(valeur) +
                              u(" » n'existe pas pour l'école (années connues sur ce poste : ") +
                              (connues.isEmpty() ? u("aucune") : connues.join(u(", "))) + u(").")};
}

QString Moteur::libelle_annee(const QString& annee_) {
    if (const std::optional<Json> a = connu.annee(annee_)) return nom_de(*a, "libelle");
    return u("l'année choisie");
}

// ---- Classes ----

const IndexClasses& Moteur::classes(const QString& annee_) {
    // The index is kept per year for the engine's life, so classes that reach the mirror after the
    // first question about a year are not seen by this engine.
    if (const auto it = index_classes_.find(annee_); it != index_classes_.end()) return it->second;
    IndexClasses index;
    index.toutes = connu.classes(annee_);
    // Sorted before the keys are filled, so that the lists quoted in the error sentences come out
    // in name order too.
    std::stable_sort(index.toutes.begin(), index.toutes.end(), [](const Json& x, const Json& y) {
        return valeurs::comparer(nom_de(x, "nom"), nom_de(y, "nom")) < 0;
    });
    for (const Json& c : index.toutes) {
        const QString nom = nom_de(c, "nom");
        index.exactes[tableur::cle_de_classe(nom)].push_back(c);
        index.laches[tableur::cle_de_classe_lache(nom)].push_back(c);
    }
    // Inserting another year in a std::map moves no existing entry, so the returned reference
    // stays valid as long as the engine. A year without classes is stored as well, with an empty
    // index.
    return index_classes_.emplace(annee_, std::move(index)).first->second;
}

Trouvaille Moteur::trouver_classe(const QString& nom, const QString& annee_) {
    const IndexClasses& index = classes(annee_);
    const std::vector<Json>* trouvees = nullptr;
    // The lax key is tried only when the exact one finds nothing, so a class written exactly is
    // not made ambiguous by looser neighbours.
    if (const auto it = index.exactes.find(tableur::cle_de_classe(nom));
        it != index.exactes.end() && !it->second.empty())
        trouvees = &it->second;
    else if (const auto l = index.laches.find(tableur::cle_de_classe_lache(nom)); l != index.laches.end())
        trouvees = &l->second;
    if (trouvees && trouvees->size() == 1) return {trouvees->front(), QString()};
    // The year's label only for a sentence: it reads the school's years again.
    const QString libelle = libelle_annee(annee_);
    if (trouvees && trouvees->size() > 1) {
        return {std::nullopt, u("« ") + nom + u(" » désigne plusieurs classes en ") + libelle + u(" (") +
                                  noms_de(*trouvees, "nom").join(u(", ")) + u(") : écrivez le nom exact.")};
    }
    // A class of that name in another school, the same school year: said so, with the school the
    // import writes to, rather than « unknown ».
    const QString cle_du_nom = tableur::cle_de_classe(nom);
    // Reached only when neither key matched in the year asked for. This walks the mirror's
    // classes, and its years again for each one of the same name, a cost paid only by lines
    // already in error.
    for (const Json& autre : connu.lister(u("classes"), false)) {
        if (tableur::cle_de_classe(nom_de(autre, "nom")) != cle_du_nom) continue;
        const QString son_annee = _cle_id(valeurs::champ(autre, "annee_scolaire"));
        // The classes of this year have just been searched through the index.
        if (son_annee == annee_) continue;
        bool meme_libelle = false;
        // The two years have different identifiers, so only their labels can tell that they are
        // the same school year.
        for (const Json& a : connu.lister(u("annees-scolaires"), false))
            if (_cle_id(valeurs::champ(a, "id")) == son_annee) meme_libelle = nom_de(a, "libelle") == libelle;
        QString son_ecole = nom_de(autre, "ecole_nom");
        if (son_ecole.isEmpty()) son_ecole = connu.nom_de_l_ecole(_cle_id(valeurs::champ(autre, "ecole")));
        // The sentence needs both facts; otherwise the search goes on with the next class of that
        // name.
        if (!meme_libelle || son_ecole.isEmpty()) continue;
        const QString ici = connu.ecole_de_l_annee(annee_);
        return {std::nullopt, u("« ") + nom + u(" » est une classe de ") + son_ecole + u(", pas de ") +
                                  (ici.isEmpty() ? u("l'école de l'import") : ici) + u(" en ") + libelle +
                                  u(" : importez ces élèves dans leur école (son année dans « Année »).")};
    }
    // With no class at all there is nothing to suggest or list, hence a separate sentence.
    if (index.toutes.empty()) {
        return {std::nullopt, u("La classe « ") + nom + u(" » n'existe pas en ") + libelle +
                                  u(" : aucune classe de cette année n'est sur ce poste.")};
    }
    const QStringList noms = noms_de(index.toutes, "nom");
    const QString proche = nom_proche(nom, noms);
    QString suite;
    if (!proche.isEmpty()) {
        suite = u(" Vouliez-vous dire « ") + proche + u(" » ?");
    } else {
        // At most ten names are quoted: with 12 classes, the first ten in name order, then « … ».
        suite = u(" Classes de ") + libelle + u(" : ") + noms.mid(0, 10).join(u(", ")) +
                (noms.size() > 10 ? u("…") : QString()) + u(".");
    }
    return {std::nullopt, u("La classe « ") + nom + u(" » n'existe pas en ") + libelle + u(".") + suite};
}

// ---- Identifiers ----

QString Moteur::nouvel_identifiant(LigneLue& ligne) const {
    // The system's secure source, in canonical lower-case form.
    const QString identifiant = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Kept in the plan because later lines that designate this one read it back from there through
    // `identifiant_de`.
    ligne.plan["identifiant"] = json::depuis(identifiant);
    return identifiant;
}

QString Moteur::identifiant_de(const LigneLue& ligne, const LignesDeLaLecture& lignes) const {
    // An earlier line of the file takes precedence over a mirror row.
    if (ligne.cible_ligne) {
        const LigneLue* designee = lignes.value(*ligne.cible_ligne, nullptr);
        if (!designee) return {};
        return _cle_id(valeurs::champ(designee->plan, "identifiant"));
    }
    if (!ligne.cible) return {};
    return _cle_id(valeurs::champ(*ligne.cible, "id"));
}

QString Moteur::identifiant_de(const LigneLue& ligne) const {
    // A line that was given no map is resolved against an empty one: its mirror row is still
    // found, while a reference to an earlier line gives "". It is static because the call takes a
    // reference.
    static const LignesDeLaLecture aucune;
    return identifiant_de(ligne, ligne.lignes ? *ligne.lignes : aucune);
}

}  // namespace importation
