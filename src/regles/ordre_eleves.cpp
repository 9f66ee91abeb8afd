/*
 * Orders pupils through a chain of keys, each consulted only when the one before it ties: surname,
 * first name, then, for rows, `matricule` and `id`. The row overload of `comparer` extracts the
 * names and hands them to the string overload, and `avant` turns its sign into the ordering that
 * `trier` gives to a stable sort.
 */
#include "regles/ordre_eleves.h"

#include "socle/valeurs.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace ordre_eleves {

namespace {

// One collator per thread: the instance serves from several.
const QCollator& collation() {
    thread_local const QCollator c = [] {
        QCollator f(QLocale(QLocale::French, QLocale::France));
        f.setCaseSensitivity(Qt::CaseSensitive);
        // Runs of digits compare as numbers, so a matricule ending in 9 comes before the same one
        // ending in 10.
        f.setNumericMode(true);
        return f;
    }();
    return c;
}

QString nom_de(const Json& ligne) { return valeurs::texte_ou_vide(ligne, "nom").trimmed(); }
QString prenom_de(const Json& ligne) { return valeurs::texte_ou_vide(ligne, "prenom").trimmed(); }

}  // namespace

int comparer(const QString& nom_a, const QString& prenom_a, const QString& nom_b, const QString& prenom_b) {
    const int n = collation().compare(nom_a.trimmed(), nom_b.trimmed());
    if (n != 0) return n;
    return collation().compare(prenom_a.trimmed(), prenom_b.trimmed());
}

int comparer(const Json& a, const Json& b) {
    QString na = nom_de(a), pa = prenom_de(a), nb = nom_de(b), pb = prenom_de(b);
    if (na.isEmpty() && pa.isEmpty()) na = valeurs::texte_ou_vide(a, "nom_complet");
    if (nb.isEmpty() && pb.isEmpty()) nb = valeurs::texte_ou_vide(b, "nom_complet");
    if (const int c = comparer(na, pa, nb, pb); c != 0) return c;
    // Homonyms: by their matricules, then by their identifiers, so that every list ranks them alike.
    if (const int c = collation().compare(valeurs::texte_ou_vide(a, "matricule").trimmed(),
                                          valeurs::texte_ou_vide(b, "matricule").trimmed());
        c != 0)
        return c;
    // A plain comparison, outside the collation: "10" comes before "9" here, which is enough since
    // it only has to be the same order every time.
    return QString::compare(valeurs::texte(valeurs::champ(a, "id")), valeurs::texte(valeurs::champ(b, "id")));
}

bool avant(const Json& a, const Json& b) { return comparer(a, b) < 0; }

void trier(std::vector<Json>& eleves) { std::stable_sort(eleves.begin(), eleves.end(), avant); }

}  // namespace ordre_eleves
