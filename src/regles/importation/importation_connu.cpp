// The school's mirror as an import sees it: each (resource, school flag) read once, the years in
// order, the classes of a year, the archive rule and the lists of the template.
#include "regles/importation/importation.h"
#include "socle/litteral.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <QDate>

#include <algorithm>

namespace importation {

namespace {

using litteral::u;

// The text form of one field of a row ("" when it is missing or null).
QString champ(const Json& ligne, std::string_view cle) { return valeurs::texte_de(ligne, cle); }

bool vrai(const Json& ligne, std::string_view cle) {
    const Json& v = valeurs::champ(ligne, cle);
    return !valeurs::vide(v);
}

// Gives one entry per row, in row order; a row without the field adds an empty text instead of
// being skipped.
QStringList valeurs_de(const std::vector<Json>& lignes, std::string_view cle) {
    QStringList sortie;
    sortie.reserve(static_cast<qsizetype>(lignes.size()));
    for (const Json& l : lignes) sortie << champ(l, cle);
    return sortie;
}

}  // namespace

Connu::Connu(miroir::Miroir& miroir, const QString& ecole)
    : Connu([&miroir](const QString& ressource, const QString& e) { return miroir.lister(ressource, e); }, ecole) {}

Connu::Connu(Lecteur lecteur, const QString& ecole) : lecteur_(std::move(lecteur)), ecole_(ecole) {}

// The flag is enough in the key because ecole_ does not change after construction. The returned
// reference survives later reads, since a std::map does not move its entries, but oublier() ends
// it.
const std::vector<Json>& Connu::lister(const QString& ressource, bool de_l_ecole) {
    const std::pair<QString, bool> cle{ressource, de_l_ecole};
    if (const auto it = cache_.find(cle); it != cache_.end()) return it->second;
    // A failure leaves the cache as it was: the caller hears of it, and the next call reads again.
    std::vector<Json> lignes = lecteur_(ressource, de_l_ecole ? ecole_ : QString());
    return cache_.emplace(cle, std::move(lignes)).first->second;
}

// Sorts a copy, so the cached rows keep the order in which they were read.
std::vector<Json> Connu::annees() {
    std::vector<Json> sortie = lister(u("annees-scolaires"));
    // By start date (ISO texts sort as days), the undated after every dated year.
    std::stable_sort(sortie.begin(), sortie.end(), [](const Json& a, const Json& b) {
        const QString da = champ(a, "date_debut");
        const QString db = champ(b, "date_debut");
        // Two undated years compare as equal, which gives std::stable_sort the strict order it
        // needs and leaves them in read order. Starts "", "2024-09-01", "2023-09-01" come out as
        // 2023, 2024, then the undated one.
        if (da.isEmpty() || db.isEmpty()) return !da.isEmpty() && db.isEmpty();
        return da < db;
    });
    return sortie;
}

// The identifier must be in the form _cle_id gives: a year whose id is the number 12 is found by
// "12".
std::optional<Json> Connu::annee(const QString& identifiant) {
    for (const Json& a : annees()) {
        if (_cle_id(valeurs::champ(a, "id")) == identifiant) return a;
    }
    return std::nullopt;
}

std::vector<Json> Connu::classes(const QString& annee) {
    std::vector<Json> sortie;
    for (const Json& c : lister(u("classes"))) {
        if (_cle_id(valeurs::champ(c, "annee_scolaire")) == annee) sortie.push_back(c);
    }
    return sortie;
}

// The year's own school name wins, then the school it points to, then the chosen school. An
// unknown year falls straight back to the chosen one.
QString Connu::ecole_de_l_annee(const QString& annee_) {
    QString ecole = ecole_;
    if (const std::optional<Json> a = annee(annee_)) {
        const QString nom = champ(*a, "ecole_nom");
        if (!nom.isEmpty()) return nom;
        if (!_cle_id(valeurs::champ(*a, "ecole")).isEmpty()) ecole = _cle_id(valeurs::champ(*a, "ecole"));
    }
    return nom_de_l_ecole(ecole);
}

QString Connu::pays_de_l_ecole(const QString& annee_) {
    QString ecole = ecole_;
    if (const std::optional<Json> a = annee(annee_); a && !_cle_id(valeurs::champ(*a, "ecole")).isEmpty())
        ecole = _cle_id(valeurs::champ(*a, "ecole"));
    // The search below covers every school, since the year may belong to another than the chosen
    // one.
    if (ecole.isEmpty()) return {};
    for (const Json& e : lister(u("ecoles"), false))
        if (_cle_id(valeurs::champ(e, "id")) == ecole) return champ(e, "pays");
    return {};
}

QString Connu::nom_de_l_ecole(const QString& ecole) {
    if (ecole.isEmpty()) return {};
    for (const Json& e : lister(u("ecoles"), false))
        if (_cle_id(valeurs::champ(e, "id")) == ecole) return champ(e, "nom");
    return {};
}

// Comparing with the first school found is enough, as any second school differs from it. Years
// without a school are passed over.
bool Connu::plusieurs_ecoles() {
    QString premiere;
    for (const Json& a : lister(u("annees-scolaires"))) {
        const QString ecole = _cle_id(valeurs::champ(a, "ecole"));
        if (ecole.isEmpty()) continue;
        if (premiere.isEmpty()) premiere = ecole;
        if (ecole != premiere) return true;
    }
    return false;
}

// Dates are compared as ISO texts. With an open year starting 2025-09-01, a year ending 2025-07-05
// is past and one ending 2025-09-01 is not.
bool annee_d_archive(const std::optional<Json>& annee, const std::vector<Json>& annees) {
    if (!annee || !annee->is_object() || annee->empty()) return false;
    if (vrai(*annee, "est_active")) return false;
    QString repere = jour_de_l_ecole::aujourdhui().toString(Qt::ISODate);
    // The first open year in the list sets the mark in place of today's date.
    for (const Json& a : annees) {
        if (vrai(a, "est_active")) {
            repere = champ(a, "date_debut");
            break;
        }
    }
    return champ(*annee, "date_fin") < repere;
}

tableur::Listes listes_du_modele(Connu& connu, const QString& annee) {
    tableur::Listes sortie;
    // Without a year no class is listed, because an empty key would match the classes whose own
    // year is empty.
    sortie.append({u("classes"), annee.isEmpty() ? QStringList() : valeurs_de(connu.classes(annee), "nom")});
    sortie.append({u("annees"), valeurs_de(connu.annees(), "libelle")});
    // Posts and subjects are read for every school, the other lists for the chosen school.
    sortie.append({u("postes"), valeurs_de(connu.lister(u("postes"), false), "nom")});
    sortie.append({u("matieres"), valeurs_de(connu.lister(u("matieres"), false), "nom")});
    sortie.append({u("parcours"), valeurs_de(connu.lister(u("lmd-parcours")), "code")});
    return sortie;
}

}  // namespace importation
