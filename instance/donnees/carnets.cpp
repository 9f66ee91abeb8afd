/*
 * Opens receipt books and gives or checks the receipt number of each payment, with two SQLite
 * tables behind it: `carnets` holds a row per book with its highest rank, `recus` a row per number
 * issued. A number that comes with a payment is taken apart and checked against both tables; a
 * payment without one gets the next rank of the instance's own book, counted in memory in
 * `derniers_`. Either way the number is then recorded in `recus` and the book's `dernier` raised,
 * which is what the memory counter is read back from. The tables must exist before any other call.
 */
#include "donnees/carnets.h"

#include "donnees/heure_de_l_ecole.h"
#include "serveur/routeur.h"

#include <charconv>

namespace instance {

namespace {

Json liste(const std::string& phrase) { return Json::array({phrase}); }

[[noreturn]] void refuser_numero(const std::string& phrase) {
    throw refus::champs(Json{{"numero_recu", liste(phrase)}});
}

bool que_des_chiffres(std::string_view t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string deux_chiffres(long long n) {
    std::string t = std::to_string(n);
    return t.size() < 2 ? "0" + t : t;
}

// The parts of "REC-<SIGLE>-<année>-P<code>-<NNNNN>", read from the end (a short code may hold
// hyphens).
struct Numero {
    std::string sigle, annee, code;
    long long rang = 0;
};

// Reads from the right because only the short code may hold hyphens. "REC-A-B-2024-P01-00001" has
// its last three hyphens at 16, 12 and 7, which leaves "A-B" as the short code, then 2024, 01 and
// rank 1. Each position must be at least 4, past the hyphen of "REC-", which also keeps the `- 1`
// of the next search from wrapping below zero.
std::optional<Numero> decomposer(const std::string& t) {
    if (t.rfind("REC-", 0) != 0) return std::nullopt;
    const std::size_t p4 = t.rfind('-');
    if (p4 == std::string::npos || p4 < 4) return std::nullopt;
    const std::size_t p3 = t.rfind('-', p4 - 1);
    if (p3 == std::string::npos || p3 < 4) return std::nullopt;
    const std::size_t p2 = t.rfind('-', p3 - 1);
    if (p2 == std::string::npos || p2 < 4) return std::nullopt;
    Numero n;
    n.sigle = t.substr(4, p2 - 4);
    n.annee = t.substr(p2 + 1, p3 - p2 - 1);
    const std::string code = t.substr(p3 + 1, p4 - p3 - 1);
    const std::string rang = t.substr(p4 + 1);
    if (n.sigle.empty() || n.annee.size() != 4 || !que_des_chiffres(n.annee) || code.size() < 2 || code[0] != 'P' ||
        rang.size() < 5 || rang.size() > 12 || !que_des_chiffres(rang))
        return std::nullopt;
    n.code = code.substr(1);
    // The result is not checked because it cannot fail: the text is all digits and at most 12
    // long, which fits a long long. "00000" passes the tests above and is turned away here, ranks
    // starting at 1.
    std::from_chars(rang.data(), rang.data() + rang.size(), n.rang);
    if (n.rang <= 0) return std::nullopt;
    return n;
}

}  // namespace

Carnets::Carnets(Base& base, Lignes& lignes, Temps& temps) : base_(base), lignes_(lignes), temps_(temps) {}

void Carnets::creer_tables() {
    base_.executer(
        "CREATE TABLE IF NOT EXISTS carnets ("
        " id TEXT PRIMARY KEY, ecole TEXT NOT NULL, code TEXT NOT NULL, sigle TEXT NOT NULL, nom TEXT NOT NULL,"
        " client TEXT NOT NULL, compte TEXT NOT NULL, dernier INTEGER NOT NULL DEFAULT 0, cree_us INTEGER NOT NULL,"
        " UNIQUE (ecole, code));"
        "CREATE TABLE IF NOT EXISTS recus ("
        " numero TEXT PRIMARY KEY, ecole TEXT NOT NULL, code TEXT NOT NULL, rang INTEGER NOT NULL,"
        " paiement TEXT NOT NULL);");
}

Json Carnets::ouvrir(const Compte& compte, const Json& corps) {
    Json champs = Json::object();
    QString nom = QStringLiteral("Ce poste");
    if (const auto it = corps.find("nom"); it != corps.end() && !it->is_null()) {
        if (!it->is_string())
            champs["nom"] = liste("Un texte est attendu.");
        else if (!json::qstring(it->get<std::string>()).trimmed().isEmpty())
            nom = json::qstring(it->get<std::string>()).trimmed();
    }
    // At most 100 characters, counted as the workstation counts them (code points).
    const auto points = nom.toUcs4();
    // The cut is made on code points, so a character that takes two UTF-16 units is never split in
    // half.
    if (points.size() > 100) nom = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 100);
    std::string client = "bureau";
    if (const auto it = corps.find("client"); it != corps.end() && it->is_string() && !it->get<std::string>().empty())
        client = it->get<std::string>().substr(0, 40);
    std::string ecole;
    if (const auto it = corps.find("ecole"); it != corps.end() && !it->is_null()) {
        ecole = texte_id(*it);
        if (ecole.empty()) champs["ecole"] = liste("L'identifiant d'une école est attendu.");
    } else if (compte.ecoles.size() == 1) {
        ecole = compte.ecoles.front();
    } else {
        champs["ecole"] = liste("Précisez l'école du carnet : chaque école a le sien.");
    }
    // Complaints about `nom` and `ecole` are gathered first, so one answer carries both.
    if (!champs.empty()) throw refus::champs(std::move(champs));
    // Asked before the school is read, so a school outside the account's scope gets the same 403
    // whether it exists or not.
    if (!compte.dans_le_perimetre(ecole)) throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
    const auto ligne = lignes_.lire("ecoles", ecole);
    if (!ligne) throw refus::champs(Json{{"ecole", liste("Aucune école « " + ecole + " ».")}});
    const std::string sigle = texte_id(ligne->value("sigle", Json()));
    if (sigle.empty())
        throw refus::simple(409, "Cette école n'a pas de sigle : renseignez-le avant d'ouvrir un carnet de reçus.");

    // The highest code is read and the new row inserted in one transaction, so that the code
    // computed still follows the last one when it is written. UNIQUE (ecole, code) refuses a
    // duplicate in any case.
    Base::Transaction t(base_);
    long long suivant = 1;
    {
        auto q = base_.preparer("SELECT max(CAST(code AS INTEGER)) FROM carnets WHERE ecole = ?1");
        q.lier(1, ecole);
        // max() gives one row holding null when the school has no book, and `suivant` then stays
        // 1. With the instance's own "00" alone it is 0 + 1, so a workstation never gets "00".
        // Codes are compared as integers because as text "100" would sort before "99".
        if (q.pas() && !q.nul(0)) suivant = q.entier(0) + 1;
    }
    if (suivant < 1) suivant = 1;
    const std::string id = nouvel_identifiant();
    const std::string code = deux_chiffres(suivant);
    auto q = base_.preparer("INSERT INTO carnets (id, ecole, code, sigle, nom, client, compte, dernier, cree_us)"
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)");
    q.lier(1, id).lier(2, ecole).lier(3, code).lier(4, sigle).lier(5, json::utf8(nom)).lier(6, client);
    q.lier(7, compte.identifiant).lier(8, temps_.maintenant_us());
    q.faire();
    t.valider();
    return Json{{"id", id},         {"code", code},       {"sigle", sigle}, {"ecole", ecole}, {"nom", json::utf8(nom)},
                {"client", client}, {"dernier_numero", 0}};
}

// The first call for a school reads `dernier` from its "00" book, creating the book if needed;
// later calls only add one in memory. Nothing is stored here: `numeroter` writes the rank back,
// and drops the entry when a "00" number arrives from outside, so that the next call reads the
// table again.
long long Carnets::rang_de_l_instance(const std::string& ecole, const std::string& sigle) {
    auto it = derniers_.find(ecole);
    if (it == derniers_.end()) {
        // -1 means that no book was found, since 0 is the value of a book that has issued nothing.
        long long dernier = -1;
        {
            auto q = base_.preparer("SELECT dernier FROM carnets WHERE ecole = ?1 AND code = ?2");
            q.lier(1, ecole).lier(2, std::string_view(CODE_DE_L_INSTANCE));
            if (q.pas()) dernier = q.entier(0);
        }
        if (dernier < 0) {
            auto c =
                base_.preparer("INSERT INTO carnets (id, ecole, code, sigle, nom, client, compte, dernier, cree_us)"
                               " VALUES (?1, ?2, ?3, ?4, 'Instance', 'instance', '', 0, ?5)");
            c.lier(1, nouvel_identifiant()).lier(2, ecole).lier(3, std::string_view(CODE_DE_L_INSTANCE)).lier(4, sigle);
            c.lier(5, temps_.maintenant_us());
            c.faire();
            dernier = 0;
        }
        it = derniers_.emplace(ecole, dernier).first;
    }
    return ++it->second;
}

// Opens no transaction itself, so the row in `recus` and the book's counter are written together
// only if the caller holds one.
void Carnets::numeroter(Json& paiement, const std::string& ecole, const std::string& sigle, const std::string& id) {
    if (sigle.empty())
        throw refus::simple(409, "Cette école n'a pas de sigle : ses reçus ne peuvent pas être numérotés.");
    // A reference into the payment, created as null when the key is missing; assigning it below is
    // what hands the number back to the caller.
    Json& champ = paiement["numero_recu"];
    Numero n;
    std::string numero;
    if (champ.is_null() || (champ.is_string() && champ.get<std::string>().empty())) {
        // No number: the next one of the instance's own book, where nobody else numbers.
        long long annee = 0;
        if (const auto it = paiement.find("annee"); it != paiement.end() && it->is_number_integer())
            annee = it->get<long long>();
        // A year that is missing or not four digits long would give a number that `decomposer`
        // rejects, so the current year at the school is used instead.
        if (annee < 1000 || annee > 9999) annee = std::stoll(heure::aujourdhui(lignes_, temps_, ecole).substr(0, 4));
        n = Numero{sigle, std::to_string(annee), CODE_DE_L_INSTANCE, rang_de_l_instance(ecole, sigle)};
        // Padding is a minimum: 42 gives "00042", while 123456 keeps its six digits.
        std::string rang = std::to_string(n.rang);
        while (rang.size() < 5) rang.insert(rang.begin(), '0');
        numero = "REC-" + sigle + "-" + n.annee + "-P" + n.code + "-" + rang;
        champ = numero;
    } else {
        if (!champ.is_string()) refuser_numero("Un numéro de reçu (texte) est attendu.");
        numero = champ.get<std::string>();
        const auto lu = decomposer(numero);
        if (!lu) refuser_numero("Numéro de reçu illisible : la forme attendue est REC-SIGLE-ANNÉE-Pcode-NNNNN.");
        n = *lu;
        if (n.sigle != sigle)
            refuser_numero("Ce reçu n'est pas de cette école : son sigle devrait être « " + sigle + " ».");
        {
            auto q = base_.preparer("SELECT 1 FROM carnets WHERE ecole = ?1 AND code = ?2");
            q.lier(1, ecole).lier(2, n.code);
            if (!q.pas()) refuser_numero("Aucun carnet « P" + n.code + " » n'a été ouvert pour cette école.");
        }
        {
            auto q = base_.preparer("SELECT 1 FROM recus WHERE numero = ?1");
            q.lier(1, numero);
            if (q.pas()) refuser_numero("Le reçu " + numero + " a déjà été délivré.");
        }
        // A number of the instance's own book given by hand: its counter is read again.
        if (n.code == CODE_DE_L_INSTANCE) derniers_.erase(ecole);
    }
    // `numero` is the primary key, so the table itself also refuses a number issued twice.
    auto r = base_.preparer("INSERT INTO recus (numero, ecole, code, rang, paiement) VALUES (?1, ?2, ?3, ?4, ?5)");
    r.lier(1, numero).lier(2, ecole).lier(3, n.code).lier(4, static_cast<std::int64_t>(n.rang)).lier(5, id);
    r.faire();
    // Numbers may arrive out of order, and the counter must not go back: with `dernier` at 12,
    // rank 9 leaves 12. A "00" number given by hand at rank 10 after 3 makes the next automatic
    // one 11.
    auto u = base_.preparer("UPDATE carnets SET dernier = max(dernier, ?3) WHERE ecole = ?1 AND code = ?2");
    u.lier(1, ecole).lier(2, n.code).lier(3, static_cast<std::int64_t>(n.rang));
    u.faire();
}

}  // namespace instance
