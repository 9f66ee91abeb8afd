/*
 * Turns a server failure on a replayed operation into a verdict, and puts the counts of a
 * synchronisation into one sentence. Status and method settle most verdicts in issue; only a 409
 * to a PATCH or PUT looks at the bodies, through deja_applique, which hands each pair of values to
 * meme_valeur. That one tries the strict egaux first, then decimal numbers, then texts. Nothing
 * here keeps state between calls, and the four replay and pull entry points at the end only throw
 * Erreur.
 */
#include "synchro.h"

#include "decimal.h"
#include "valeurs.h"

#include <optional>
#include <utility>

namespace synchro {

namespace {

const QString SEPARATEUR = QStringLiteral(" · ");

bool est_nombre(const Json& v) { return v.is_number(); }

// A boolean read as the number it equals (true 1, false 0) for the plain equality.
std::optional<double> reel_plain(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number_float()) return v.get<double>();
    if (v.is_number_unsigned()) return static_cast<double>(v.get<unsigned long long>());
    if (v.is_number_integer()) return static_cast<double>(v.get<long long>());
    return std::nullopt;
}

// Equality as the data itself means it: same kind and value, any number against any number,
// a boolean against 1 or 0; arrays in order and objects by key, member by member.
bool egaux(const Json& a, const Json& b) {
    const bool a_num = est_nombre(a) || a.is_boolean();
    const bool b_num = est_nombre(b) || b.is_boolean();
    // Same-kind pairs are compared in their own type, because a double merges neighbouring
    // integers beyond 2^53; only mixed kinds go through reel_plain.
    if (a_num && b_num) {
        if (a.is_boolean() && b.is_boolean()) return a.get<bool>() == b.get<bool>();
        if (a.is_number_integer() && b.is_number_integer() && !a.is_number_unsigned() && !b.is_number_unsigned()) {
            return a.get<long long>() == b.get<long long>();
        }
        if (a.is_number_unsigned() && b.is_number_unsigned()) {
            return a.get<unsigned long long>() == b.get<unsigned long long>();
        }
        // Both sides are known to be numbers or booleans here, so reel_plain has a value to
        // dereference.
        return *reel_plain(a) == *reel_plain(b);
    }
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    if (a.is_string() && b.is_string()) return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            // The recursion stays strict: inside an array or object, 150 and "150.00" differ here,
            // though meme_valeur accepts them as a direct pair.
            if (!egaux(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b is enough to prove that b has no extra key.
        if (a.size() != b.size()) return false;
        for (const auto& [cle, valeur] : a.items()) {
            const auto it = b.find(cle);
            if (it == b.end() || !egaux(valeur, *it)) return false;
        }
        return true;
    }
    return false;
}

// A JSON number, or a text that holds a decimal number (white space around allowed).
std::optional<Decimal> nombre(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return Decimal(v.get<long long>());
    if (v.is_number_unsigned()) {
        // Goes through text because an unsigned value above the long long maximum would not
        // survive the conversion used for signed ones.
        return Decimal::lire(QString::number(v.get<unsigned long long>()));
    }
    if (v.is_number_float()) return Decimal::depuis_reel(v.get<double>());
    if (v.is_string()) return Decimal::lire(valeurs::sans_blancs(json::chaine(v)));
    return std::nullopt;
}

QString texte_de_comparaison(const Json& v) { return v.is_null() ? QString() : valeurs::texte(v); }

// The "s" is added from 2 upwards, so 0 and 1 stay singular: "0 reçue", "2 reçues". An invariable
// wording passes false.
QString morceau(int n, const QString& mot, bool pluriel_possible = true) {
    return QString::number(n) + QLatin1Char(' ') + mot + (pluriel_possible && n > 1 ? QStringLiteral("s") : QString());
}

}  // namespace

std::string_view nom(Verdict verdict) {
    switch (verdict) {
    case Verdict::reussi: return "reussi";
    case Verdict::refus: return "refus";
    case Verdict::session: return "session";
    case Verdict::plus_tard: return "plus_tard";
    }
    return "plus_tard";
}

Proteges fixes(QSet<QString> identifiants) {
    return [ids = std::move(identifiants)] { return ids; };
}

QString Rapport::libelle() const {
    QStringList pieces;
    if (envoyees != 0) pieces << morceau(envoyees, QStringLiteral("envoyée"));
    if (abandonnees != 0) pieces << morceau(abandonnees, QStringLiteral("refusée"));
    // Waiting operations alone give no sentence: 3 left with nothing sent, refused or pulled, no
    // error and no session to renew yields "".
    if (restantes != 0 && (a_travaille() || session_a_renouveler || !erreurs.isEmpty())) {
        pieces << morceau(restantes, QStringLiteral("en attente"), false);
    }
    // Tests the resources pulled, not the rows, so a pull that brought nothing new still shows "0
    // reçue".
    if (ressources != 0) pieces << morceau(tirees, QStringLiteral("reçue"));
    if (session_a_renouveler) pieces << QStringLiteral("session à renouveler");
    if (!erreurs.isEmpty()) pieces << morceau(static_cast<int>(erreurs.size()), QStringLiteral("erreur"));
    return pieces.join(SEPARATEUR);
}

Verdict issue(const attente::Operation& operation, const ErreurApi& erreur) {
    const int statut = erreur.statut;
    const QString methode = operation.methode.toUpper();
    if (statut == 401) return SESSION;
    // Must come before the final REFUS, which would give up operations that 408, 425 or 429 merely
    // postpone. A status below 400, 0 included, also keeps the operation queued.
    if (statut == 408 || statut == 425 || statut == 429 || statut >= 500 || statut < 400) return PLUS_TARD;
    if ((statut == 404 || statut == 410) && methode == QLatin1String("DELETE")) return REUSSI;
    if (statut == 409 && (methode == QLatin1String("PATCH") || methode == QLatin1String("PUT"))) {
        const Json& serveur = valeurs::champ(erreur.corps, "serveur");
        if (deja_applique(operation.corps, serveur)) return REUSSI;
    }
    return REFUS;
}

bool deja_applique(const Json& envoye, const Json& serveur) {
    if (!envoye.is_object() || !serveur.is_object()) return false;
    int comparees = 0;
    for (const auto& [cle, valeur] : envoye.items()) {
        // Skipped keys do not count as compared: a body of only {"id": 7} ends with comparees at 0
        // and proves nothing.
        if (HORS_COMPARAISON.contains(json::qstring(cle))) continue;
        const auto it = serveur.find(cle);
        // A sent key must exist on the server side even when its value is null; extra server keys
        // are ignored.
        if (it == serveur.end() || !meme_valeur(valeur, *it)) return false;
        ++comparees;
    }
    return comparees > 0;
}

bool meme_valeur(const Json& a, const Json& b) {
    if (egaux(a, b)) return true;
    // Stops a boolean from matching through its text form; true against 1 has already passed in
    // egaux.
    if (a.is_boolean() || b.is_boolean()) return false;
    const auto x = nombre(a);
    const auto y = nombre(b);
    if (x && y) return *x == *y;
    return texte_de_comparaison(a) == texte_de_comparaison(b);
}

namespace {
// Being noreturn, it lets the callers below that return a value end without a return statement.
[[noreturn]] void pas_encore() { throw Erreur(QStringLiteral("La synchronisation n'est pas encore construite sur ce poste.")); }
}  // namespace

Rapport rejouer(api::client::ClientApi&, attente::FileDattente&, miroir::Miroir*, const Arret&) { pas_encore(); }
Rapport tirer(api::client::ClientApi&, miroir::Miroir&, const QStringList&, Rapport*, const Proteges&,
              const Progression&, long long, const Arret&) {
    pas_encore();
}
bool par_instantane(api::client::ClientApi&, miroir::Miroir&, const QStringList&, Rapport&, const Proteges&,
                    const Progression&, const Arret&, std::function<void()>) {
    pas_encore();
}
Rapport synchroniser(api::client::ClientApi&, attente::FileDattente&, miroir::Miroir&, const QStringList&, long long,
                     const Progression&, const Arret&, bool) {
    pas_encore();
}

}  // namespace synchro
