/*
 * Checks passwords and runs sign-in sessions over three tables: accounts with a salted PBKDF2
 * result and a JSON profile, tokens, and application names per session. A sign-in goes from
 * connecter through verifier to ouvrir_session, and emettre then stores a short-lived access token
 * and a refresh token under one random family. The database receives only the SHA-256 of a token,
 * so a lookup hashes what the client presents. Each refresh spends the old token and issues a new
 * pair in the same family, which lets a second use of a spent token end the whole session. For a
 * request, compte turns an access token into a Compte, whose methods then answer questions of
 * scope and rights. creer_tables has to run before anything else touches the tables.
 */
#include "serveur/acces.h"

#include <algorithm>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "catalogue/ressources.h"
#include "socle/erreurs.h"

#include <algorithm>
#include <iostream>
#include <semaphore>
#include <thread>

namespace instance {

namespace {

// Stored beside each account's salt, so changing this value leaves existing passwords verifiable:
// verifier derives with the stored count, and this one serves new derivations.
constexpr int ITERATIONS = 100000;

// Lowercase, two digits per byte, high half first: the byte 0xA7 gives "a7". Stored hashes are
// compared as text, so a change of case or order would make the existing ones unmatchable.
std::string hexa(const unsigned char* octets, std::size_t n) {
    static const char chiffres[] = "0123456789abcdef";
    std::string t;
    t.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        t.push_back(chiffres[octets[i] >> 4]);
        t.push_back(chiffres[octets[i] & 15]);
    }
    return t;
}

std::string aleatoire_hexa(std::size_t n) {
    std::vector<unsigned char> octets(n);
    if (RAND_bytes(octets.data(), static_cast<int>(n)) != 1)
        throw Erreur(QStringLiteral("La source d'aléa du système ne répond pas."));
    return hexa(octets.data(), n);
}

// A token: 32 random bytes in base64url without padding.
std::string jeton() {
    unsigned char octets[32];
    if (RAND_bytes(octets, sizeof octets) != 1)
        throw Erreur(QStringLiteral("La source d'aléa du système ne répond pas."));
    return base64url(octets, sizeof octets);
}

// The salt goes in as its hexadecimal text, not as the bytes it encodes. Decoding it first would
// give another key and refuse the passwords already stored.
std::string deriver(const std::string& mot_de_passe, const std::string& sel, int iterations) {
    unsigned char cle[32];
    if (PKCS5_PBKDF2_HMAC(mot_de_passe.data(), static_cast<int>(mot_de_passe.size()),
                          reinterpret_cast<const unsigned char*>(sel.data()), static_cast<int>(sel.size()), iterations,
                          EVP_sha256(), sizeof cle, cle) != 1)
        throw Erreur(QStringLiteral("La dérivation du mot de passe a échoué."));
    return hexa(cle, sizeof cle);
}

// The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both sides. Its
// duration does not depend on where the first difference lies, unlike that of ==.
bool egaux(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// These numbers are stored in jetons.etat, and some SQL here writes 0 directly for ACTIF, so they
// can't be renumbered without converting the table. UTILISE marks a refresh token already
// exchanged, REVOQUE a token of a closed session.
enum Etat : int { ACTIF = 0, UTILISE = 1, REVOQUE = 2 };

}  // namespace

std::string base64url(const unsigned char* octets, std::size_t n) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string t;
    // At most 4 bits wait between two bytes, so 12 are in use at the peak. Older bits overflow off
    // the top of the 32-bit buffer, and the & 63 masks hide those still in it.
    std::uint32_t tampon = 0;
    int bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        tampon = (tampon << 8) | octets[i];
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            t.push_back(alphabet[(tampon >> bits) & 63]);
        }
    }
    // Leftover bits are padded with zeros on the right. The single byte 0xFF first gives 63, '_',
    // then its last two bits become 48, 'w', hence "_w". A 32-byte token ends with 4 such bits and
    // is 43 characters long.
    if (bits > 0) t.push_back(alphabet[(tampon << (6 - bits)) & 63]);
    return t;
}

// No salt here: the result is the key under which a token is looked up, so equal texts must always
// give equal hashes.
std::string empreinte(const std::string& texte) {
    unsigned char h[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(texte.data()), texte.size(), h);
    return hexa(h, sizeof h);
}

// Looks only at the listed schools: an empty list gives false, and acces_total is not consulted,
// so a caller that honours it must test it separately.
bool Compte::dans_le_perimetre(const std::string& ecole) const {
    for (const std::string& e : ecoles)
        if (e == ecole) return true;
    return false;
}

bool Compte::peut_lire(std::string_view ressource) const {
    // An absent list and an empty one differ: without a list nothing is restricted, while an empty
    // list opens only resources that are unknown to the catalogue or name no reading right.
    if (!droits) return true;
    const ressources::Ressource* r = ressources::trouver(QString::fromUtf8(ressource.data(), ressource.size()));
    if (!r || r->droits_lecture.isEmpty()) return true;
    for (const std::string& d : *droits)
        if (r->droits_lecture.contains(QString::fromStdString(d))) return true;
    return false;
}

bool Compte::peut_ecrire(std::string_view ressource) const {
    if (!droits) return true;
    const ressources::Ressource* r = ressources::trouver(QString::fromUtf8(ressource.data(), ressource.size()));
    if (!r) return true;
    QStringList liste;
    for (const std::string& d : *droits) liste << QString::fromStdString(d);
    // Unlike reading, where one shared right is enough, the decision is left to the resource,
    // which receives the whole list of rights.
    return r->modifiable_par(liste);
}

std::string ecriture_refusee(std::string_view ressource) {
    const ressources::Ressource* r = ressources::trouver(QString::fromUtf8(ressource.data(), ressource.size()));
    // A resource missing from the catalogue is shown under its raw name, so the message never
    // lacks a subject.
    const std::string titre = r ? r->titre.toStdString() : std::string(ressource);
    return "Vos droits ne vous permettent pas de modifier « " + titre + " ».";
}

std::string lecture_refusee(std::string_view ressource) {
    const ressources::Ressource* r = ressources::trouver(QString::fromUtf8(ressource.data(), ressource.size()));
    const std::string titre = r ? r->titre.toStdString() : std::string(ressource);
    return "Vos droits ne vous permettent pas de lire « " + titre + " ».";
}

Acces::Acces(Base& base, Temps& temps, int duree_acces_s) : base_(base), temps_(temps), duree_acces_s_(duree_acces_s) {}

void Acces::creer_tables() {
    // IF NOT EXISTS lets this run at every start, but it also means that a column added here will
    // not appear in a table that already exists.
    base_.executer(
        "CREATE TABLE IF NOT EXISTS comptes_acces ("
        " identifiant TEXT PRIMARY KEY, sel TEXT NOT NULL, empreinte TEXT NOT NULL, iterations INTEGER NOT NULL,"
        " profil TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS jetons ("
        " empreinte TEXT PRIMARY KEY, genre TEXT NOT NULL, compte TEXT NOT NULL, famille TEXT NOT NULL,"
        " expire_us INTEGER NOT NULL, etat INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX IF NOT EXISTS jetons_familles ON jetons (famille);"
        "CREATE TABLE IF NOT EXISTS appareils (famille TEXT PRIMARY KEY, application TEXT NOT NULL);");
}

// Creates the account or overwrites it, with a fresh salt each time. Salt, hash and count are
// replaced together, since verifier needs all three from the same derivation. Tokens already
// issued are not touched.
void Acces::poser_compte(const std::string& identifiant, const std::string& mot_de_passe, const Json& profil) {
    const std::string sel = aleatoire_hexa(16);
    auto q = base_.preparer(
        "INSERT INTO comptes_acces (identifiant, sel, empreinte, iterations, profil) VALUES (?1, ?2, ?3, ?4, ?5)"
        " ON CONFLICT (identifiant) DO UPDATE SET sel = excluded.sel, empreinte = excluded.empreinte,"
        " iterations = excluded.iterations, profil = excluded.profil");
    q.lier(1, identifiant)
        .lier(2, sel)
        .lier(3, deriver(mot_de_passe, sel, ITERATIONS))
        .lier(4, std::int64_t{ITERATIONS});
    q.lier(5, json::compact(profil));
    q.faire();
}

void Acces::garder_seulement(const std::string& identifiant) {
    garder_seulement(std::vector<std::string>{identifiant});
}

void Acces::garder_seulement(const std::vector<std::string>& identifiants) {
    // Names are gathered first and the SELECT is closed by its block, so no row is deleted from
    // the table while it is being read. An empty list of names to keep removes every account.
    std::vector<std::string> partants;
    {
        auto q = base_.preparer("SELECT identifiant FROM comptes_acces");
        while (q.pas())
            if (std::find(identifiants.begin(), identifiants.end(), q.texte(0)) == identifiants.end())
                partants.push_back(q.texte(0));
    }
    for (const std::string& p : partants) {
        auto c = base_.preparer("DELETE FROM comptes_acces WHERE identifiant = ?1");
        c.lier(1, p);
        c.faire();
        auto j = base_.preparer("DELETE FROM jetons WHERE compte = ?1");
        j.lier(1, p);
        j.faire();
    }
}

std::optional<Json> Acces::profil(const std::string& identifiant) {
    auto q = base_.preparer("SELECT profil FROM comptes_acces WHERE identifiant = ?1");
    q.lier(1, identifiant);
    if (!q.pas()) return std::nullopt;
    auto v = json::lire(q.vue(0));
    // No value means no such account, whereas an unreadable or non-object profile becomes an empty
    // object. Callers such as compte can therefore use find and value, which need an object.
    if (!v || !v->is_object()) return Json::object();
    return v;
}

std::optional<Json> Acces::connecter(const std::string& identifiant, const std::string& mot_de_passe) {
    if (!verifier(empreinte_du_compte(identifiant), mot_de_passe)) return std::nullopt;
    return ouvrir_session(identifiant);
}

std::optional<Acces::Empreinte> Acces::empreinte_du_compte(const std::string& identifiant) {
    auto q = base_.preparer("SELECT sel, empreinte, iterations FROM comptes_acces WHERE identifiant = ?1");
    q.lier(1, identifiant);
    if (!q.pas()) return std::nullopt;
    Empreinte e;
    e.sel = q.texte(0);
    e.attendue = q.texte(1);
    // The clamp happens in 64 bits, before the cast, so an out-of-range stored count can't wrap
    // around in an int. A negative one becomes 0, which verifier refuses.
    e.iterations = static_cast<int>(std::clamp<std::int64_t>(q.entier(2), 0, 100000000));
    return e;
}

// Uses no field of the object, so the slow derivation needs no database access: connecter reads
// the stored hash before calling it and opens the session after.
bool Acces::verifier(const std::optional<Empreinte>& empreinte, const std::string& mot_de_passe) {
    // Derivations at once: enough for a few honest sign-ins together, few enough that a crowd of
    // guessers leaves the processors to the other requests.
    static std::counting_semaphore<64> places(
        static_cast<std::ptrdiff_t>(std::clamp(std::thread::hardware_concurrency() / 4, 2u, 8u)));
    // Created before a place is taken: if the random source throws here, no place is lost.
    static const std::string sel_fictif = aleatoire_hexa(16);
    places.acquire();
    // Gives the place back on every way out, including when deriver throws. Without it, each
    // failure would take one place away for good, until all sign-ins blocked.
    struct Rendre {
        ~Rendre() { places.release(); }
    } rendre;
    // An unknown account costs a full derivation too, so the response time does not plainly tell
    // it from a wrong password.
    if (!empreinte) {
        (void)deriver(mot_de_passe, sel_fictif, ITERATIONS);
        return false;
    }
    if (empreinte->iterations <= 0) return false;
    return egaux(deriver(mot_de_passe, empreinte->sel, empreinte->iterations), empreinte->attendue);
}

// Does the slow half of a password change without the database; poser_empreinte then writes the
// result in one short UPDATE.
Acces::Empreinte Acces::empreinte_de(const std::string& mot_de_passe) {
    Empreinte e;
    e.sel = aleatoire_hexa(16);
    e.attendue = deriver(mot_de_passe, e.sel, ITERATIONS);
    e.iterations = ITERATIONS;
    return e;
}

bool Acces::poser_empreinte(const std::string& identifiant, const Empreinte& empreinte) {
    auto q =
        base_.preparer("UPDATE comptes_acces SET sel = ?2, empreinte = ?3, iterations = ?4 WHERE identifiant = ?1");
    q.lier(1, identifiant).lier(2, empreinte.sel).lier(3, empreinte.attendue);
    q.lier(4, std::int64_t{empreinte.iterations});
    q.faire();
    // False means that no account has this name: unlike poser_compte, this never creates one.
    // changements has to be read before another statement runs.
    return base_.changements() > 0;
}

bool Acces::poser_profil(const std::string& identifiant, const Json& profil) {
    auto q = base_.preparer("UPDATE comptes_acces SET profil = ?2 WHERE identifiant = ?1");
    q.lier(1, identifiant).lier(2, json::compact(profil));
    q.faire();
    return base_.changements() > 0;
}

Json Acces::ouvrir_session(const std::string& identifiant) {
    // Tokens long expired are forgotten at each sign-in.
    auto n = base_.preparer("DELETE FROM jetons WHERE expire_us < ?1");
    // Tokens stay for one more day after expiry, so a spent one presented in that time is still
    // recognised by rafraichir. The LL is needed because 86400 * 1000000 exceeds a 32-bit int.
    n.lier(1, temps_.maintenant_us() - 86400LL * 1000000);
    n.faire();
    return emettre(identifiant, aleatoire_hexa(16));
}

Json Acces::emettre(const std::string& identifiant, const std::string& famille) {
    const std::int64_t maintenant = temps_.maintenant_us();
    const std::string acces = jeton();
    const std::string rafraichissement = jeton();
    auto q = base_.preparer(
        "INSERT INTO jetons (empreinte, genre, compte, famille, expire_us, etat) VALUES (?1, ?2, ?3, ?4, ?5, 0)");
    q.lier(1, empreinte(acces)).lier(2, "acces").lier(3, identifiant).lier(4, famille);
    // Widened before multiplying: a lifetime of 3600 s is already 3,600,000,000 µs, beyond a
    // 32-bit int.
    q.lier(5, maintenant + static_cast<std::int64_t>(duree_acces_s_) * 1000000);
    q.faire();
    auto r = base_.preparer(
        "INSERT INTO jetons (empreinte, genre, compte, famille, expire_us, etat) VALUES (?1, ?2, ?3, ?4, ?5, 0)");
    r.lier(1, empreinte(rafraichissement)).lier(2, "rafraichissement").lier(3, identifiant).lier(4, famille);
    r.lier(5, maintenant + DUREE_RAFRAICHISSEMENT_S * 1000000);
    r.faire();
    // The one moment when both tokens exist in clear: with only their hashes stored, they can't be
    // given out again later.
    return Json{{"access", acces}, {"refresh", rafraichissement}};
}

std::optional<Json> Acces::rafraichir(const std::string& rafraichissement) {
    std::string compte, famille;
    std::int64_t etat = 0, expire_us = 0;
    {
        auto q = base_.preparer("SELECT compte, famille, expire_us, etat FROM jetons WHERE empreinte = ?1 AND genre = "
                                "'rafraichissement'");
        q.lier(1, empreinte(rafraichissement));
        if (!q.pas()) return std::nullopt;
        compte = q.texte(0);
        famille = q.texte(1);
        expire_us = q.entier(2);
        etat = q.entier(3);
    }
    // Tested before expiry, so a spent token ends its session even when it is out of date. The
    // update also turns that token from UTILISE to REVOQUE, so presenting it a third time just
    // fails below, with no new message.
    if (etat == UTILISE) {
        auto u = base_.preparer("UPDATE jetons SET etat = ?2 WHERE famille = ?1 AND etat <> ?2");
        u.lier(1, famille).lier(2, std::int64_t{REVOQUE});
        u.faire();
        // Neither the token nor its family's key: the account, and what was ended.
        std::cerr << "mirevo-instance : un jeton de rafraîchissement déjà tourné a été présenté de nouveau ; la "
                     "session de « "
                  << compte << " » est révoquée (" << base_.changements() << " jetons)." << std::endl;
        return std::nullopt;
    }
    if (etat != ACTIF || expire_us <= temps_.maintenant_us()) return std::nullopt;
    // Spending the old token and inserting the new pair belong together: otherwise a failure in
    // emettre could leave the client with a spent token and no replacement. valider is reached
    // only once both are done.
    Base::Transaction t(base_);
    // The state is tested again inside the UPDATE. If two requests present the same token and both
    // read ACTIF above, only one changes the row; the other sees 0 changes and gets no pair.
    auto u = base_.preparer("UPDATE jetons SET etat = ?2 WHERE empreinte = ?1 AND etat = 0");
    u.lier(1, empreinte(rafraichissement)).lier(2, std::int64_t{UTILISE});
    u.faire();
    if (base_.changements() != 1) return std::nullopt;
    Json paire = emettre(compte, famille);
    t.valider();
    return paire;
}

// Works from any refresh token of the session, even a spent or expired one, and closes the access
// tokens of the family with it. An unknown token is silently ignored.
void Acces::revoquer(const std::string& rafraichissement) {
    std::string famille;
    {
        auto q = base_.preparer("SELECT famille FROM jetons WHERE empreinte = ?1 AND genre = 'rafraichissement'");
        q.lier(1, empreinte(rafraichissement));
        if (!q.pas()) return;
        famille = q.texte(0);
    }
    auto u = base_.preparer("UPDATE jetons SET etat = ?2 WHERE famille = ?1");
    u.lier(1, famille).lier(2, std::int64_t{REVOQUE});
    u.faire();
}

std::vector<Acces::Appareil> Acces::appareils(const std::string& identifiant) {
    // Only a session with an active, unexpired refresh token is listed, since that is what can
    // still be renewed. ORDER BY 3 is the third column, the latest access expiry, so the most
    // recently renewed session normally comes first.
    auto q = base_.preparer("SELECT j.famille, COALESCE(a.application, ''),"
                            " (SELECT MAX(k.expire_us) FROM jetons k WHERE k.famille = j.famille AND k.genre = 'acces')"
                            " FROM jetons j LEFT JOIN appareils a ON a.famille = j.famille"
                            " WHERE j.compte = ?1 AND j.genre = 'rafraichissement' AND j.etat = ?2 AND j.expire_us > ?3"
                            " GROUP BY j.famille ORDER BY 3 DESC, j.famille");
    q.lier(1, identifiant).lier(2, std::int64_t{ACTIF}).lier(3, temps_.maintenant_us());
    std::vector<Appareil> r;
    while (q.pas())
        r.push_back({q.texte(0), q.texte(1), q.entier(2) - static_cast<std::int64_t>(duree_acces_s_) * 1000000});
    return r;
}

// Tests neither state nor expiry, so an answer does not prove that the token is still valid;
// compte does that. An unknown token gives an empty string, which fermer would take as every
// session of the account.
std::string Acces::famille_de_l_acces(const std::string& acces) {
    auto q = base_.preparer("SELECT famille FROM jetons WHERE empreinte = ?1 AND genre = 'acces'");
    q.lier(1, empreinte(acces));
    return q.pas() ? q.texte(0) : std::string();
}

void Acces::nommer_appareil(const std::string& rafraichissement, const std::string& application) {
    auto q = base_.preparer("SELECT famille FROM jetons WHERE empreinte = ?1 AND genre = 'rafraichissement'");
    q.lier(1, empreinte(rafraichissement));
    if (!q.pas()) return;
    // Keyed by family rather than by token, so the name survives refreshes, which keep the family.
    // Naming the same session again replaces the earlier name.
    auto n = base_.preparer("INSERT OR REPLACE INTO appareils (famille, application) VALUES (?1, ?2)");
    n.lier(1, q.texte(0)).lier(2, application);
    n.faire();
}

// An empty family closes all sessions of the account. The account is part of the condition in both
// cases, so a family belonging to someone else changes nothing. The result counts tokens, not
// sessions: one sign-in followed by one refresh gives 4.
std::int64_t Acces::fermer(const std::string& identifiant, const std::string& famille) {
    auto u = base_.preparer(famille.empty()
                                ? "UPDATE jetons SET etat = ?2 WHERE compte = ?1 AND etat <> ?2"
                                : "UPDATE jetons SET etat = ?2 WHERE compte = ?1 AND etat <> ?2 AND famille = ?3");
    u.lier(1, identifiant).lier(2, std::int64_t{REVOQUE});
    // ?3 exists only in the second query, so it is bound only there.
    if (!famille.empty()) u.lier(3, famille);
    u.faire();
    return base_.changements();
}

std::optional<Compte> Acces::compte(const std::string& acces) {
    std::string identifiant;
    {
        auto q = base_.preparer("SELECT compte, expire_us, etat FROM jetons WHERE empreinte = ?1 AND genre = 'acces'");
        q.lier(1, empreinte(acces));
        // pas must come first, as the columns can be read only once there is a row. A token
        // expiring exactly now is already refused.
        if (!q.pas() || q.entier(2) != ACTIF || q.entier(1) <= temps_.maintenant_us()) return std::nullopt;
        identifiant = q.texte(0);
    }
    Compte c;
    c.identifiant = identifiant;
    // Read again at each call, so a changed profile applies to tokens already issued, and a
    // deleted account stops them.
    const auto p = profil(identifiant);
    if (!p) return std::nullopt;
    // Only the JSON value true counts; a missing key, the text "true" or the number 1 gives false.
    c.acces_total = p->value("acces_total", Json()) == true;
    if (const auto it = p->find("ecoles"); it != p->end() && it->is_array())
        for (const Json& e : *it)
            if (e.is_string()) c.ecoles.push_back(e.get<std::string>());
    if (const auto it = p->find("droits_effectifs"); it != p->end() && it->is_array()) {
        // Created even if the array is empty, because peut_lire and peut_ecrire take an absent
        // list as no restriction.
        c.droits.emplace();
        for (const Json& d : *it)
            if (d.is_string()) c.droits->push_back(d.get<std::string>());
    }
    return c;
}

// Setting the expiry to now is enough, because compte refuses a time equal to the present. Refresh
// tokens keep their own expiry, so clients can obtain a new pair without signing in again.
void Acces::expirer_les_acces() {
    auto u = base_.preparer("UPDATE jetons SET expire_us = ?1 WHERE genre = 'acces' AND expire_us > ?1");
    u.lier(1, temps_.maintenant_us());
    u.faire();
}

}  // namespace instance
