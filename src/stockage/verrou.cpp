/*
 * Guards local secrets behind an unlock code: a JSON file holds, for an account, a salt, a
 * verifier of the code and its failure counters, and the same code yields the key that seals and
 * opens secrets. Nothing is remembered between calls; an operation on an entry reads the file
 * afresh, and a change rewrites it whole. `poser`, `definir` and `durcir` create entries,
 * `essayer` checks a code while counting failures, and the key it returns feeds `desceller_avec`.
 * A new entry takes a new salt and so a new key, which means values sealed before must be opened
 * with the old key and sealed again. The remaining code judges how strong a code is and asks the
 * system whether the disk underneath is encrypted.
 */
#include "stockage/verrou.h"

#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "stockage/config.h"

#include <QChar>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace verrou {

namespace {

// =========================================================================================
// Small byte helpers

// Bytes from the system's secure random source.
QByteArray hasard(int n) {
    QByteArray b(n, '\0');
    // A failed draw throws, so a buffer still full of zeros can't pass for a salt or a nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1) {
        throw Erreur(QStringLiteral("La source de hasard du système ne répond pas."));
    }
    return b;
}

// Lower-case hexadecimal of bytes.
QByteArray hexa(const QByteArray& b) { return b.toHex(); }

// Strict hexadecimal reading (either case, an even number of digits); nothing otherwise.
std::optional<QByteArray> depuis_hexa(const std::string& texte) {
    // Refusing odd lengths first is what lets the loop read `texte[i + 1]` without a bounds check.
    if (texte.size() % 2 != 0) return std::nullopt;
    auto valeur = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    QByteArray sortie;
    sortie.reserve(static_cast<qsizetype>(texte.size() / 2));
    for (size_t i = 0; i < texte.size(); i += 2) {
        const int h = valeur(texte[i]);
        const int l = valeur(texte[i + 1]);
        if (h < 0 || l < 0) return std::nullopt;
        // The first digit of a pair is the high half: "aF" gives 10 and 15, so (10 << 4) | 15 =
        // 175, the byte 0xAF.
        sortie.append(static_cast<char>((h << 4) | l));
    }
    return sortie;
}

const unsigned char* u8(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Wipes a buffer that held key material.
void effacer_octets(QByteArray& b) {
    // OPENSSL_cleanse is used because a plain memset on a buffer about to be dropped may be
    // optimised away. A QByteArray shares its bytes between copies and `data()` detaches them, so
    // the wipe reaches the stored bytes only when `b` is their sole holder.
    if (!b.isEmpty()) OPENSSL_cleanse(b.data(), static_cast<size_t>(b.size()));
    b.clear();
}

// Returns the 32 raw bytes of the MAC. It serves both as the sealing tag and as the block
// generator of `flux`, so a change here makes existing sealed values unopenable.
QByteArray hmac_sha256(const QByteArray& cle_, const QByteArray& donnees) {
    QByteArray sortie(32, '\0');
    unsigned int longueur = 0;
    const unsigned char* r =
        HMAC(EVP_sha256(), cle_.constData(), static_cast<int>(cle_.size()), u8(donnees),
             static_cast<size_t>(donnees.size()), reinterpret_cast<unsigned char*>(sortie.data()), &longueur);
    if (r == nullptr || longueur != 32) throw Erreur(QStringLiteral("Le calcul d'une empreinte a échoué."));
    return sortie;
}

// =========================================================================================
// The file

// Internal refusal of a derivation (parameters out of bounds, derivation refused): callers turn
// it into a wrong code.
struct DerivationImpossible : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString chemin_fichier(const QString& dossier) {
    return config::dossier_ou_donnees(dossier) + QLatin1Char('/') + QLatin1String(NOM_FICHIER);
}

// The file's object; an empty object when it is missing, unreadable, not UTF-8, not JSON or not
// an object.
Json lire_fichier(const QString& dossier) {
    QFile f(chemin_fichier(dossier));
    if (!f.open(QIODevice::ReadOnly)) return Json::object();
    const QByteArray contenu = f.readAll();
    // `readAll` returns whatever it could read before an error, so the error state is tested
    // before a partial content is parsed.
    if (f.error() != QFileDevice::NoError) return Json::object();
    auto j = json::lire(contenu);
    if (!j || !j->is_object()) return Json::object();
    return std::move(*j);
}

// Replaces the entries of all accounts at once: callers pass the object they got from
// `lire_fichier` with their change applied, not a lone entry.
void ecrire_fichier(const QString& dossier, const Json& verrous) {
    config::ecrire_atomique(chemin_fichier(dossier), json::octets(json::ligne_echappee(verrous)));
}

// Returns a pointer into `verrous`, valid only while that object lives and the entry is neither
// erased nor replaced. The entry may be of any JSON type; `objet_de` is the variant for callers
// that read its fields.
const Json* entree_de(const Json& verrous, const QString& compte) {
    const auto it = verrous.find(json::utf8(compte));
    return it == verrous.end() ? nullptr : &*it;
}

const Json* objet_de(const Json& verrous, const QString& compte) {
    const Json* e = entree_de(verrous, compte);
    return e != nullptr && e->is_object() ? e : nullptr;
}

// Anything but an exact KDF string counts as PBKDF2, a missing "kdf" included, since the older
// entries carry no such field.
bool est_scrypt(const Json& entree) {
    const auto it = entree.find("kdf");
    return it != entree.end() && it->is_string() && it->get_ref<const std::string&>() == KDF;
}

// Derivations take the code's UTF-8 bytes as typed, neither trimmed nor normalised. Changing this
// would make stored verifiers stop matching for codes the change affects.
QByteArray octets_du_code(const QString& code) { return code.toUtf8(); }

// The salt of an entry; DerivationImpossible when missing or not hexadecimal.
QByteArray sel_de(const Json& entree) {
    const auto it = entree.find("sel");
    if (it == entree.end() || !it->is_string()) throw DerivationImpossible("sel illisible");
    auto sel = depuis_hexa(it->get_ref<const std::string&>());
    if (!sel) throw DerivationImpossible("sel illisible");
    return *sel;
}

// The scrypt cost settings: `n` is the work factor, `r` the block size, `p` the parallelism.
// Memory use grows with n × r.
struct Parametres {
    long long n;
    long long r;
    long long p;
};

// The scrypt parameters of an entry, nothing for a PBKDF2 entry. Throws when they cannot be read
// or are out of bounds.
std::optional<Parametres> parametres(const Json& entree) {
    if (!est_scrypt(entree)) return std::nullopt;
    // Reads one setting as a number or as a string made only of ASCII digits, so "16384" passes
    // while "+16384" and " 16384" are refused. A missing setting is an error, not a default:
    // guessing one would derive a different key.
    auto lire = [&](const char* nom) -> long long {
        const auto it = entree.find(nom);
        if (it == entree.end()) throw DerivationImpossible("paramètres scrypt hors bornes");
        std::optional<long long> v;
        if (it->is_number() || it->is_boolean()) {
            v = valeurs::entier(*it);
        } else if (it->is_string()) {
            const std::string& s = it->get_ref<const std::string&>();
            if (!s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                v = valeurs::entier(*it);
            }
        }
        if (!v) throw DerivationImpossible("paramètres scrypt hors bornes");
        return *v;
    };
    const Parametres p{lire("n"), lire("r"), lire("p")};
    // A power of two has a single bit set, so n & (n - 1) is 0: 16384 & 16383 = 0, whereas 12000 &
    // 11999 is not. The test n >= 2 comes first because 0 would pass the bit test too.
    const bool puissance = p.n >= 2 && p.n <= 1048576 && (p.n & (p.n - 1)) == 0;
    // These bounds limit what an entry from the file can demand. At the maximum, n = 1048576 and r
    // = 32, scrypt's 128 × n × r bytes already come to 4 GiB.
    if (!puissance || p.r < 1 || p.r > 32 || p.p < 1 || p.p > 16) {
        throw DerivationImpossible("paramètres scrypt hors bornes");
    }
    return p;
}

// 96 bytes of one scrypt derivation: the verifier (32) then the sealing key (64).
QByteArray scrypt(const QByteArray& code, const QByteArray& sel, const Parametres& p) {
    QByteArray sortie(96, '\0');
    // Memory ceiling handed to OpenSSL: twice the 128 × r × n bytes scrypt needs, plus 1 MiB for
    // its smaller buffers. With n = 16384 and r = 8 that is 33554432 + 1048576 bytes for a need of
    // about 16 MiB. Passing 0 would select the library's own default limit, which refuses larger
    // settings that `parametres` accepts.
    const uint64_t plafond = 256ULL * static_cast<uint64_t>(p.r) * static_cast<uint64_t>(p.n) + 1048576ULL;
    const int ok =
        EVP_PBE_scrypt(code.constData(), static_cast<size_t>(code.size()), u8(sel), static_cast<size_t>(sel.size()),
                       static_cast<uint64_t>(p.n), static_cast<uint64_t>(p.r), static_cast<uint64_t>(p.p), plafond,
                       reinterpret_cast<unsigned char*>(sortie.data()), 96);
    if (ok != 1) {
        effacer_octets(sortie);
        throw DerivationImpossible("dérivation scrypt refusée");
    }
    return sortie;
}

// PBKDF2 with SHA-256 produces 32 bytes at a time and each such block costs ITERATIONS rounds, so
// a longer output takes proportionally longer.
QByteArray pbkdf2(const QByteArray& code, const QByteArray& sel, int longueur) {
    QByteArray sortie(longueur, '\0');
    const int ok =
        PKCS5_PBKDF2_HMAC(code.constData(), static_cast<int>(code.size()), u8(sel), static_cast<int>(sel.size()),
                          ITERATIONS, EVP_sha256(), longueur, reinterpret_cast<unsigned char*>(sortie.data()));
    if (ok != 1) throw DerivationImpossible("dérivation PBKDF2 refusée");
    return sortie;
}

// The label appended to the salt for the sealing key of a PBKDF2 entry (11 ASCII bytes).
const QByteArray ETIQUETTE_SCELLEMENT = QByteArrayLiteral("scellement:");

// The PBKDF2 verifier of older entries, as 64 lower-case hexadecimal digits.
QByteArray hacher(const QByteArray& code, const QByteArray& sel) { return hexa(pbkdf2(code, sel, 32)); }

// The verifier (hexadecimal) and sealing key of a code for an entry. For a PBKDF2 entry the key
// is a second derivation, paid only by those who need it.
struct Derive {
    // Hexadecimal text, the form in which the file stores the verifier.
    QByteArray empreinte;
    // Raw bytes. Empty means "not derived yet", which `deriver` and `verifier_entree` test before
    // paying for the second PBKDF2 run.
    QByteArray cle;
};

// Tells the two kinds of entry apart. Scrypt gives 96 bytes in one run: the first 32 become the
// 64-digit verifier, the other 64 the key. PBKDF2 gives the verifier alone and leaves `cle` empty.
// Throws DerivationImpossible on a bad salt or bad settings, which the callers catch.
Derive deriver_verificateur(const Json& entree, const QByteArray& code) {
    const QByteArray sel = sel_de(entree);
    if (const auto p = parametres(entree)) {
        QByteArray brut = scrypt(code, sel, *p);
        Derive d{hexa(brut.left(32)), brut.mid(32)};
        // `left` and `mid` made copies, so the block they came from still holds the key and has to
        // be wiped separately.
        effacer_octets(brut);
        return d;
    }
    return Derive{hacher(code, sel), {}};
}

// The label changes the salt and so makes the key independent of the verifier. With the bare salt,
// the first 32 bytes of the key would be the very verifier written in the file, because PBKDF2
// computes its first block the same way whatever the length asked for.
QByteArray cle_pbkdf2(const Json& entree, const QByteArray& code) {
    return pbkdf2(code, sel_de(entree) + ETIQUETTE_SCELLEMENT, LONGUEUR_CLE);
}

// Derives without judging: a wrong code gives a key as well, only a different one.
Derive deriver(const Json& entree, const QByteArray& code) {
    Derive d = deriver_verificateur(entree, code);
    if (d.cle.isEmpty()) d.cle = cle_pbkdf2(entree, code);
    return d;
}

// A new scrypt entry and its sealing key.
std::pair<Json, QByteArray> entree_neuve(const QString& code) {
    // Drawn anew at each call, so setting the same code twice gives two unrelated verifiers and
    // keys.
    const QByteArray sel = hasard(16);
    QByteArray brut = scrypt(octets_du_code(code), sel, Parametres{SCRYPT_N, SCRYPT_R, SCRYPT_P});
    Json entree = Json::object();
    entree["sel"] = hexa(sel).toStdString();
    entree["empreinte"] = hexa(brut.left(32)).toStdString();
    entree["kdf"] = KDF;
    // The settings are stored beside the verifier and read back by `parametres`, so raising the
    // SCRYPT constants later leaves existing entries usable.
    entree["n"] = SCRYPT_N;
    entree["r"] = SCRYPT_R;
    entree["p"] = SCRYPT_P;
    QByteArray cle_ = brut.mid(32);
    effacer_octets(brut);
    return {std::move(entree), cle_};
}

// Constant-time comparison of the derived verifier with the stored text.
bool memes_empreintes(const QByteArray& derivee, const Json& stockee) {
    if (!stockee.is_string()) return false;
    const std::string& s = stockee.get_ref<const std::string&>();
    if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return false;
    // The comparison below reads `s.size()` bytes on both sides, hence equal lengths first. It is
    // exact: the derived text is 64 lower-case digits, and a stored verifier in capitals does not
    // match.
    if (s.size() != static_cast<size_t>(derivee.size())) return false;
    return CRYPTO_memcmp(s.data(), derivee.constData(), s.size()) == 0;
}

// The sealing key when the code is right for the entry; nothing otherwise, damaged entries
// included. Never throws. Without `avec_cle`, the key of a PBKDF2 entry (its second derivation)
// is not computed and an empty key stands for a right code.
std::optional<QByteArray> verifier_entree(const Json& entree, const QString& code, bool avec_cle = true) {
    // Whatever goes wrong below, from a missing salt to a refused derivation, comes out as a wrong
    // code. In `essayer`, a damaged entry therefore uses up attempts like a mistyped code.
    try {
        if (!entree.is_object()) return std::nullopt;
        const auto stockee = entree.find("empreinte");
        if (stockee == entree.end() || !stockee->is_string()) return std::nullopt;
        const QByteArray octets = octets_du_code(code);
        Derive d = deriver_verificateur(entree, octets);
        if (!memes_empreintes(d.empreinte, *stockee)) {
            effacer_octets(d.cle);
            return std::nullopt;
        }
        // An empty key returned from here still means a right code: callers must test the
        // optional, not whether the key is empty.
        if (d.cle.isEmpty() && avec_cle) d.cle = cle_pbkdf2(entree, octets);
        return d.cle;
    } catch (...) {
        return std::nullopt;
    }
}

// Passing false spares a PBKDF2 entry its second derivation. A scrypt entry yields its key anyway,
// so it is wiped here rather than left in memory.
bool code_juste(const Json& entree, const QString& code) {
    auto cle_ = verifier_entree(entree, code, false);
    if (!cle_) return false;
    effacer_octets(*cle_);
    return true;
}

// =========================================================================================
// Counters

// Clamped so that the arithmetic on a hand-edited count stays defined.
constexpr long long BORNE_ECHECS = 1LL << 30;

FichierIllisible compteurs_illisibles() {
    return FichierIllisible(QStringLiteral(
        "Les compteurs d'essais du code de déverrouillage sont illisibles : connectez-vous en ligne pour "
        "choisir un nouveau code."));
}

long long lire_echecs(const Json& entree) {
    const auto it = entree.find("echecs");
    // A missing or blank counter is the normal state of an entry without failures: `essayer`
    // erases both counters after a success.
    if (it == entree.end() || valeurs::vide(*it)) return 0;
    std::optional<long long> v;
    if (it->is_number() || it->is_boolean()) {
        v = valeurs::entier(*it);
    } else if (it->is_string()) {
        v = valeurs::entier(*it);
    }
    // A counter that is present but unreadable throws instead of counting as 0, since 0 would hand
    // back the full number of attempts.
    if (!v) throw compteurs_illisibles();
    return std::clamp(*v, -BORNE_ECHECS, BORNE_ECHECS);
}

// The instant, in seconds on the same clock as `essayer`'s, before which an attempt is refused;
// 0.0 means no wait.
double lire_pas_avant(const Json& entree) {
    const auto it = entree.find("pas_avant");
    if (it == entree.end() || valeurs::vide(*it)) return 0.0;
    std::optional<double> v;
    if (it->is_number() || it->is_boolean() || it->is_string()) v = valeurs::reel(*it);
    if (!v) throw compteurs_illisibles();
    return *v;
}

// =========================================================================================
// Code rules

// Characters with the Unicode Lowercase or Uppercase property outside the letter categories Ll
// and Lu (Other_Lowercase, Other_Uppercase).
struct Plage {
    // Both bounds belong to the range, so a single character is written with `debut` equal to
    // `fin`.
    char32_t debut;
    char32_t fin;
};
constexpr Plage AUTRES_MINUSCULES[] = {
    {0xAA, 0xAA},     {0xBA, 0xBA},     {0x2B0, 0x2B8},     {0x2C0, 0x2C1},     {0x2E0, 0x2E4},     {0x345, 0x345},
    {0x37A, 0x37A},   {0x1D2C, 0x1D6A}, {0x1D78, 0x1D78},   {0x1D9B, 0x1DBF},   {0x2071, 0x2071},   {0x207F, 0x207F},
    {0x2090, 0x209C}, {0x2170, 0x217F}, {0x24D0, 0x24E9},   {0x2C7C, 0x2C7D},   {0xA69C, 0xA69D},   {0xA770, 0xA770},
    {0xA7F8, 0xA7F9}, {0xAB5C, 0xAB5F}, {0x10780, 0x10780}, {0x10783, 0x10785}, {0x10787, 0x107B0}, {0x107B2, 0x107BA},
};
constexpr Plage AUTRES_MAJUSCULES[] = {
    {0x2160, 0x216F}, {0x24B6, 0x24CF}, {0x1F130, 0x1F149}, {0x1F150, 0x1F169}, {0x1F170, 0x1F189},
};

template <size_t N> bool dans(const Plage (&plages)[N], char32_t c) {
    return std::any_of(std::begin(plages), std::end(plages),
                       [c](const Plage& p) { return c >= p.debut && c <= p.fin; });
}

bool minuscule(char32_t c) { return QChar::category(c) == QChar::Letter_Lowercase || dans(AUTRES_MINUSCULES, c); }
bool majuscule(char32_t c) { return QChar::category(c) == QChar::Letter_Uppercase || dans(AUTRES_MAJUSCULES, c); }
// Numeric type Decimal or Digit (the digits of every script, superscript digits).
bool chiffre(char32_t c) { return QChar::digitValue(c) >= 0; }
// Neither a letter, nor a number, nor white space: punctuation, symbols, marks, controls.
bool autre(char32_t c) { return !QChar::isLetter(c) && !QChar::isNumber(c) && !valeurs::blanc(c); }

// Counts characters as code points rather than UTF-16 units: an emoji outside the basic plane is
// one character here, while `QString::size` would say 2.
std::u32string points(const QString& texte) {
    const QList<uint> u = texte.toUcs4();
    return std::u32string(u.begin(), u.end());
}

// The set drops repeats: "abca" has 3 distinct characters, and the empty string 0.
size_t distincts(const std::u32string& p) { return std::set<char32_t>(p.begin(), p.end()).size(); }

// =========================================================================================
// Sealing

QByteArray flux(const QByteArray& cle_chiffre, const QByteArray& nonce, qsizetype longueur) {
    // Stretches a 32-byte key into a key stream: block i is the HMAC of the nonce followed by i,
    // until `longueur` is covered. For 40 bytes, two blocks make 64 and the last 24 are cut off,
    // hence the 32 spare bytes reserved. The same key and nonce give the same stream, which is
    // what lets `desceller_avec` undo the sealing.
    QByteArray sortie;
    sortie.reserve(longueur + 32);
    quint64 compteur = 0;
    while (sortie.size() < longueur) {
        QByteArray bloc = nonce;
        // Appends the counter as 8 bytes, highest first: 258 ends in 01 02. This order is part of
        // the sealed format.
        for (int k = 7; k >= 0; --k) bloc.append(static_cast<char>((compteur >> (8 * k)) & 0xFF));
        sortie.append(hmac_sha256(cle_chiffre, bloc));
        ++compteur;
    }
    sortie.truncate(longueur);
    return sortie;
}

// `b` must be at least as long as `a`, as the loop reads both at the same index; the callers draw
// a stream of exactly the right length. Applying the same stream twice restores the input, so one
// function serves both directions.
QByteArray xor_octets(const QByteArray& a, const QByteArray& b) {
    QByteArray sortie(a.size(), '\0');
    for (qsizetype i = 0; i < a.size(); ++i) sortie[i] = static_cast<char>(a[i] ^ b[i]);
    return sortie;
}

// base64url with its "=" pad, as the sealer writes it: a multiple of four characters of the
// URL-safe alphabet, at most two "=" and only at the end. Nothing otherwise.
std::optional<QByteArray> depuis_base64url(const QString& texte) {
    if (texte.size() % 4 != 0) return std::nullopt;
    qsizetype bourrage = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const char16_t c = texte[i].unicode();
        const bool alphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (c == '=') {
            // Once a "=" has been seen, any other character is refused by the branch below: "QQ=="
            // passes, "QQ=A" does not.
            ++bourrage;
        } else if (!alphabet || bourrage > 0) {
            return std::nullopt;
        }
    }
    if (bourrage > 2) return std::nullopt;
    // By default `fromBase64` skips characters it does not know and decodes the rest, so the
    // strict check has to come before it. An empty text passes as zero bytes; `desceller_avec`
    // rejects that by its size.
    return QByteArray::fromBase64(texte.toLatin1(), QByteArray::Base64UrlEncoding);
}

// =========================================================================================
// Disk encryption

// The target of a symbolic link as written in it (relative targets stay relative).
QString cible_du_lien(const QString& lien) {
#if defined(Q_OS_UNIX)
    QByteArray tampon(4096, '\0');
    const ssize_t n =
        ::readlink(QFile::encodeName(lien).constData(), tampon.data(), static_cast<size_t>(tampon.size()));
    // `readlink` cuts a long target without saying so and adds no final zero. A full buffer may
    // therefore be a truncated path and is treated as unreadable; `chemin_reel` then keeps the
    // link as it is.
    if (n < 0 || n >= tampon.size()) return {};
    return QFile::decodeName(tampon.left(n));
#else
    return QFileInfo(lien).symLinkTarget();
#endif
}

// The absolute path with every symbolic link resolved, component by component; a missing part,
// or a link to something missing, is kept as it is written (as realpath does when not strict).
QString chemin_reel(const QString& chemin) {
    // `restants` holds the parts still to walk and `resolu` the path resolved so far, which no
    // longer goes through a link that could be followed. A link puts its target's parts at the
    // head of the queue, so links inside targets are resolved in turn.
    QStringList restants = QDir::fromNativeSeparators(QFileInfo(chemin).absoluteFilePath()).split(QLatin1Char('/'));
    QString resolu = QStringLiteral("/");
    int liens = 0;
    while (!restants.isEmpty()) {
        const QString partie = restants.takeFirst();
        if (partie.isEmpty() || partie == QLatin1String(".")) continue;
        if (partie == QLatin1String("..")) {
            // Goes up from the resolved path, so after a link ".." leads to the parent of the
            // link's target, as the system itself does. At the root it stays at "/".
            resolu = QFileInfo(resolu).path();
            continue;
        }
        const QString candidat =
            resolu.endsWith(QLatin1Char('/')) ? resolu + partie : resolu + QLatin1Char('/') + partie;
        // The limit of 40 links ends loops, such as a link to itself: past it, links are kept as
        // plain names and the queue drains.
        const QString cible = QFileInfo(candidat).isSymLink() && liens < 40 ? cible_du_lien(candidat) : QString();
        if (cible.isEmpty()) {
            resolu = candidat;
            continue;
        }
        ++liens;
        // For /data pointing to "mnt/x", the path /data/f leaves the parts mnt, x, f. `resolu` is
        // still the folder holding the link, "/", so the relative target starts from the right
        // place and the result is /mnt/x/f. An absolute target restarts from the root instead.
        restants = QDir::fromNativeSeparators(cible).split(QLatin1Char('/')) + restants;
        if (QDir::isAbsolutePath(cible)) resolu = QStringLiteral("/");
    }
    return resolu;
}

// The mount table writes space, tab, new line and backslash as "\" and three octal digits.
QString sans_echappements(const QString& champ) {
    if (!champ.contains(QLatin1Char('\\'))) return champ;
    QString sortie;
    for (qsizetype i = 0; i < champ.size(); ++i) {
        // An escape is decoded only when three characters follow the backslash; otherwise it is
        // copied as it stands. "\040" accumulates 0, 4, then 4 × 8 + 0 = 32, a space.
        if (champ[i] == QLatin1Char('\\') && i + 3 < champ.size()) {
            bool octal = true;
            int v = 0;
            for (int k = 1; k <= 3; ++k) {
                const QChar c = champ[i + k];
                if (c < QLatin1Char('0') || c > QLatin1Char('7')) {
                    octal = false;
                    break;
                }
                v = v * 8 + (c.unicode() - '0');
            }
            // Three octal digits can reach 511 ("\777"), which is no byte: such a sequence stays
            // as written.
            if (octal && v < 256) {
                sortie += QChar(v);
                i += 3;
                continue;
            }
        }
        sortie += champ[i];
    }
    return sortie;
}

// Meant for the kernel's one-line attribute files, whose final new line is trimmed. A missing file
// and an empty one both give an empty string.
QString lire_petit_fichier(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

// Looks for a dm-crypt layer at this device or under it, going down through "slaves", where the
// kernel lists the devices this one is built on. A logical volume dm-1 has no CRYPT- identifier
// itself, but its slave dm-0, the opened LUKS container, has one, so the answer is true. One
// encrypted branch is enough, and the depth limit keeps the recursion finite.
bool crypte(const QString& blocs, const QString& nom, int profondeur) {
    if (profondeur > 8) return false;
    const QString dossier = blocs + QLatin1Char('/') + nom;
    if (lire_petit_fichier(dossier + QStringLiteral("/dm/uuid")).startsWith(QLatin1String("CRYPT-"))) return true;
    const QDir esclaves(dossier + QStringLiteral("/slaves"));
    if (!QFileInfo(esclaves.path()).isDir()) return false;
    // Only the names are used: each device is looked up again directly under `blocs`, without
    // following the links found in "slaves".
    const QStringList noms =
        esclaves.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    return std::any_of(noms.begin(), noms.end(), [&](const QString& n) { return crypte(blocs, n, profondeur + 1); });
}

const QString LUKS = QStringLiteral("LUKS");

QString outil(Systeme s) {
    switch (s) {
    case Systeme::MacOS: return QStringLiteral("FileVault");
    case Systeme::Windows: return QStringLiteral("BitLocker");
    // Covers Linux and also a system that was not recognised.
    default: return LUKS;
    }
}

// The drive ("C:") of a Windows path; empty for a share or a path without a drive letter.
QString lecteur(const QString& chemin) {
    const QString natif = QDir::toNativeSeparators(chemin);
    // Accepts one ASCII letter followed by a colon: "c:\Users" gives "C:", "\\server\share" gives
    // nothing. `chiffrement_du_disque` places the result between quotes in a PowerShell script, so
    // nothing else of the path may get through here.
    if (natif.size() >= 2 && natif[1] == QLatin1Char(':') &&
        ((natif[0] >= QLatin1Char('A') && natif[0] <= QLatin1Char('Z')) ||
         (natif[0] >= QLatin1Char('a') && natif[0] <= QLatin1Char('z')))) {
        return natif.left(2).toUpper();
    }
    return {};
}

}  // namespace

// =========================================================================================
// The file

QByteArray poser(const QString& dossier, const QString& compte, const QString& code) {
    // An empty reason means the code is accepted. The check comes before the file is read, so a
    // refusal changes nothing.
    const QString raison = code_acceptable(code);
    if (!raison.isEmpty()) throw ValeurRefusee(raison);
    Json verrous = lire_fichier(dossier);
    auto [entree, cle_] = entree_neuve(code);
    // The mark `a_renouveler` looks for: an entry without this exact value is reported as due for
    // a new code.
    entree["forme"] = FORME;
    if (est_une_phrase(code)) entree["genre"] = "phrase";
    // Replaces the account's entry entirely, so earlier failures and any pending wait disappear
    // with it.
    verrous[json::utf8(compte)] = std::move(entree);
    ecrire_fichier(dossier, verrous);
    return cle_;
}

// Applies only the historical minimum length, not `code_acceptable`, and writes neither "forme"
// nor "genre". `a_renouveler` therefore answers true for its entries. The key is wiped, not
// returned: a caller that needs it goes through `essayer` or `cle`.
void definir(const QString& dossier, const QString& compte, const QString& code) {
    if (valeurs::longueur(code) < LONGUEUR_MIN_HISTORIQUE) {
        throw ValeurRefusee(QStringLiteral("Le code fait au moins ") + QString::number(LONGUEUR_MIN_HISTORIQUE) +
                            QStringLiteral(" caractères."));
    }
    Json verrous = lire_fichier(dossier);
    auto neuve = entree_neuve(code);
    effacer_octets(neuve.second);
    verrous[json::utf8(compte)] = std::move(neuve.first);
    ecrire_fichier(dossier, verrous);
}

bool existe(const QString& dossier, const QString& compte) {
    // The pointer is compared within the same expression as the temporary object it points into;
    // kept in a variable, it would dangle. A damaged entry that is not an object still counts as
    // existing here.
    return entree_de(lire_fichier(dossier), compte) != nullptr;
}

bool a_renouveler(const QString& dossier, const QString& compte) {
    const Json verrous = lire_fichier(dossier);
    const Json* e = objet_de(verrous, compte);
    if (e == nullptr) return false;
    const auto it = e->find("forme");
    // An account without an entry has nothing to renew and was answered false above; an entry with
    // no "forme", or another value, is to be renewed.
    return it == e->end() || *it != Json(FORME);
}

bool a_durcir(const QString& dossier, const QString& compte) {
    const Json verrous = lire_fichier(dossier);
    const Json* e = objet_de(verrous, compte);
    return e != nullptr && !est_scrypt(*e);
}

bool est_phrase_posee(const QString& dossier, const QString& compte) {
    const Json verrous = lire_fichier(dossier);
    const Json* e = objet_de(verrous, compte);
    if (e == nullptr) return false;
    const auto it = e->find("genre");
    return it != e->end() && *it == Json("phrase");
}

// Moves a PBKDF2 entry to scrypt under the same code. Returns nothing, and writes nothing, when
// there is no entry, when it is already scrypt or when the code is wrong. The old salt is
// overwritten, so a caller with sealed values must obtain the old key beforehand in order to open
// them and seal them with the returned one.
std::optional<QByteArray> durcir(const QString& dossier, const QString& compte, const QString& code) {
    Json verrous = lire_fichier(dossier);
    const Json* ancienne = objet_de(verrous, compte);
    if (ancienne == nullptr || est_scrypt(*ancienne)) return std::nullopt;
    if (!code_juste(*ancienne, code)) return std::nullopt;
    auto [entree, cle_] = entree_neuve(code);
    // Only these two marks carry over, since the code itself has not changed. The failure counters
    // are dropped: the code has just proved right.
    for (const char* nom : {"forme", "genre"}) {
        const auto it = ancienne->find(nom);
        if (it != ancienne->end()) entree[nom] = *it;
    }
    // `ancienne` points to the entry replaced here, so it must not be read after this line.
    verrous[json::utf8(compte)] = std::move(entree);
    ecrire_fichier(dossier, verrous);
    return cle_;
}

// Derives the key without comparing the verifier: a wrong code gives a key that fails the tag
// check in `desceller_avec`. Nothing is returned only when the entry is absent or the derivation
// impossible.
std::optional<QByteArray> cle(const QString& dossier, const QString& compte, const QString& code) {
    const Json verrous = lire_fichier(dossier);
    const Json* e = objet_de(verrous, compte);
    if (e == nullptr) return std::nullopt;
    try {
        Derive d = deriver(*e, octets_du_code(code));
        return d.cle;
    } catch (...) {
        return std::nullopt;
    }
}

void effacer(const QString& dossier, const QString& compte) {
    Json verrous = lire_fichier(dossier);
    // The file is rewritten only if an entry was really removed.
    if (verrous.erase(json::utf8(compte)) > 0) ecrire_fichier(dossier, verrous);
}

void migrer(const QString& dossier, const QString& ancien, const QString& nouveau) {
    if (ancien.isEmpty() || ancien == nouveau) return;
    Json verrous = lire_fichier(dossier);
    const std::string a = json::utf8(ancien);
    const std::string n = json::utf8(nouveau);
    const auto it = verrous.find(a);
    // An entry already present under the new name wins, and the old one then stays where it is.
    if (it == verrous.end() || verrous.contains(n)) return;
    // Taken out before the erase, which invalidates `it`. The counters travel with the entry, so a
    // change of name does not give attempts back.
    Json entree = std::move(*it);
    verrous.erase(a);
    verrous[n] = std::move(entree);
    ecrire_fichier(dossier, verrous);
}

// =========================================================================================
// Counted attempts

Essai essayer(const QString& dossier, const QString& compte, const QString& code, std::optional<double> maintenant,
              const horloge::Horloge& horloge) {
    // A caller may supply the time; otherwise it is the clock's seconds since the epoch. The value
    // is compared with "pas_avant", which stays in the file from one run to the next, so it must
    // be on the same scale.
    const double instant = maintenant ? *maintenant : horloge.epoque_s();
    Json verrous = lire_fichier(dossier);
    const std::string cle_compte = json::utf8(compte);
    const auto it = verrous.find(cle_compte);
    // No usable entry gives the same answer as a last failed attempt, so callers handle both cases
    // alike.
    if (it == verrous.end() || !it->is_object()) {
        Essai e;
        e.restants = 0;
        e.epuise = true;
        return e;
    }
    // A reference into `verrous`: changes made through it are saved when the whole object is
    // written.
    Json& entree = *it;
    // Both counters are read before the code is tried. If either is unreadable, FichierIllisible
    // leaves the function here with the file untouched.
    const long long echecs = lire_echecs(entree);
    const double pas_avant = lire_pas_avant(entree);

    // Too early: the code is not even derived, and the attempt costs nothing. With "pas_avant" at
    // 1000 and the time at 970, `attente` is 30 seconds; at exactly 1000 the attempt goes ahead.
    if (instant < pas_avant) {
        Essai e;
        e.restants = static_cast<int>(MAX_ECHECS - echecs);
        e.attente = pas_avant - instant;
        e.trop_tot = true;
        return e;
    }

    if (auto cle_ = verifier_entree(entree, code)) {
        // With no failure on record there is nothing to clear, and an ordinary unlock does not
        // write to the disk.
        if (echecs != 0 || pas_avant != 0.0) {
            entree.erase("echecs");
            entree.erase("pas_avant");
            ecrire_fichier(dossier, verrous);
        }
        Essai e;
        e.ok = true;
        e.restants = MAX_ECHECS;
        e.cle = std::move(cle_);
        return e;
    }

    const long long compte_echecs = echecs + 1;
    // The last failure erases the entry and with it the salt, so the key can no longer be derived
    // from any code, the right one included.
    if (compte_echecs >= MAX_ECHECS) {
        verrous.erase(cle_compte);
        ecrire_fichier(dossier, verrous);
        Essai e;
        e.restants = 0;
        e.epuise = true;
        return e;
    }
    // The delay is indexed by the count that includes this failure: the first one reads DELAIS[1].
    // Counts past the table reuse its last delay, and the lower bound covers a negative count
    // found in the file.
    const auto position = static_cast<size_t>(std::clamp<long long>(compte_echecs, 0, DELAIS.size() - 1));
    const double attente = DELAIS[position];
    entree["echecs"] = compte_echecs;
    // Stored as an instant rather than a duration, so the wait keeps running while the program is
    // closed.
    entree["pas_avant"] = instant + attente;
    // Saved before the result is returned, so that quitting after a failure does not cancel it.
    ecrire_fichier(dossier, verrous);
    Essai e;
    e.restants = static_cast<int>(MAX_ECHECS - compte_echecs);
    e.attente = attente;
    return e;
}

// Only answers yes or no: unlike `essayer`, it neither consults nor changes the failure counters.
bool verifier(const QString& dossier, const QString& compte, const QString& code) {
    const Json verrous = lire_fichier(dossier);
    const Json* e = objet_de(verrous, compte);
    if (e == nullptr) return false;
    return code_juste(*e, code);
}

// =========================================================================================
// Code rules

bool est_une_phrase(const QString& code) {
    // An empty code is classed as a phrase, which leads `code_acceptable` to its "empty" message
    // rather than to the one about missing digits.
    if (code.isEmpty()) return true;
    // Only ASCII digits make a numeric code; a digit of another script makes it a phrase.
    return !std::all_of(code.begin(), code.end(),
                        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString code_acceptable(const QString& code) {
    const std::u32string p = points(code);
    if (est_une_phrase(code)) {
        if (valeurs::sans_blancs(code).isEmpty()) return QStringLiteral("Le code ne peut pas être vide.");
        if (p.size() < static_cast<size_t>(LONGUEUR_MIN_PHRASE)) {
            // A short entry containing a digit, such as "12a4", is taken for a mistyped numeric
            // code and gets the message about digits instead of the one about phrase length.
            if (p.size() <= static_cast<size_t>(LONGUEUR_MIN) && std::any_of(p.begin(), p.end(), chiffre)) {
                return QStringLiteral("Le code ne contient que des chiffres.");
            }
            return QStringLiteral("Une phrase de passe fait au moins ") + QString::number(LONGUEUR_MIN_PHRASE) +
                   QStringLiteral(" caractères (ou choisissez un code de ") + QString::number(LONGUEUR_MIN) +
                   QStringLiteral(" chiffres).");
        }
        // Lower case first, so that alternating "Aa" counts as one letter. Repeating "abc" gives 3
        // distinct characters, below 5, whatever its length.
        if (distincts(points(code.toLower())) < 5) return QStringLiteral("Cette phrase répète trop les mêmes lettres.");
        return {};
    }
    if (p.size() < static_cast<size_t>(LONGUEUR_MIN)) {
        return QStringLiteral("Le code fait au moins ") + QString::number(LONGUEUR_MIN) + QStringLiteral(" chiffres.");
    }
    // "000000" has one distinct digit and is refused; "000001" has two and passes.
    if (distincts(p) == 1) return QStringLiteral("Un seul chiffre répété se devine du premier coup.");
    return {};
}

// Estimates the strength in bits: useful length times log2 of the alphabet size. "482915" gives 6
// × log2(10), about 19.9 bits.
double entropie(const QString& code) {
    if (code.isEmpty()) return 0.0;
    const std::u32string p = points(code);
    int alphabet = 10;
    if (est_une_phrase(code)) {
        auto un = [&](bool (*classe)(char32_t)) { return std::any_of(p.begin(), p.end(), classe); };
        // Each class present adds its size once. "Le chat dort" has lower case, upper case and a
        // space: 26 + 26 + 1 = 53.
        alphabet = (un(minuscule) ? 26 : 0) + (un(majuscule) ? 26 : 0) + (un(chiffre) ? 10 : 0) +
                   (un(valeurs::blanc) ? 1 : 0) + (un(autre) ? 32 : 0);
        // Letters without case, Chinese ones for instance, belong to none of the five classes and
        // can leave the sum at 0, whose logarithm is minus infinity. The floor of 2 counts one bit
        // per useful character.
        alphabet = std::max(alphabet, 2);
    }
    // Each distinct character counts at most twice, so repetition stops adding strength: "111122"
    // has 2 distinct digits, hence 4 useful characters out of 6 and about 13.3 bits.
    const size_t utile = std::min(p.size(), 2 * distincts(p));
    return static_cast<double>(utile) * std::log2(static_cast<double>(alphabet));
}

std::pair<int, QString> force(const QString& code) {
    // Rank 0 is reserved for codes that are empty or refused; an accepted code gets at least rank
    // 1 below, however few its bits.
    if (code.isEmpty() || !code_acceptable(code).isEmpty()) {
        return {0, QString::fromUtf8(PALIERS[0].mot)};
    }
    const double bits = entropie(code);
    int rang = 1;
    // Keeps the last tier whose threshold is reached, which relies on PALIERS being sorted by
    // rising threshold.
    for (size_t i = 0; i < PALIERS.size(); ++i) {
        if (PALIERS[i].seuil <= bits) rang = std::max(static_cast<int>(i), 1);
    }
    return {rang, QString::fromUtf8(PALIERS[static_cast<size_t>(rang)].mot)};
}

// =========================================================================================
// Sealing

QString sceller_avec(const QByteArray& cle_, const QString& secret) {
    // The key is used in two halves, the first 32 bytes for the key stream and the rest for the
    // tag. What gets encoded is the 16-byte nonce, the encrypted text, then the 32-byte tag: a
    // 5-byte secret makes 53 bytes, or 72 base64 characters after the prefix.
    const QByteArray clair = secret.toUtf8();
    // Fresh for each sealing: two secrets under the same key and nonce would share one key stream,
    // and combining them would reveal their difference.
    const QByteArray nonce = hasard(16);
    const QByteArray chiffre_ = xor_octets(clair, flux(cle_.left(32), nonce, clair.size()));
    const QByteArray corps = nonce + chiffre_;
    // The tag covers the nonce as well as the encrypted text, so a change to either is noticed
    // before anything is decrypted.
    const QByteArray tag = hmac_sha256(cle_.mid(32), corps);
    return QLatin1String(PREFIXE_SCELLE) + QString::fromLatin1((corps + tag).toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> desceller_avec(const QByteArray& cle_, const QString& scelle) {
    try {
        if (!est_scelle(scelle)) return std::nullopt;
        // `sizeof` counts the constant's final zero, hence the - 1.
        const QString texte = scelle.mid(static_cast<qsizetype>(sizeof(PREFIXE_SCELLE) - 1));
        const auto brut = depuis_base64url(texte);
        // 48 is the 16-byte nonce plus the 32-byte tag, the size of a sealed empty secret; below
        // it the slices that follow would overlap.
        if (!brut || brut->size() < 48) return std::nullopt;
        const QByteArray corps = brut->left(brut->size() - 32);
        const QByteArray tag = brut->right(32);
        const QByteArray attendu = hmac_sha256(cle_.mid(32), corps);
        // A wrong key, a truncated value and an altered one all stop here with the same answer,
        // before decryption.
        if (CRYPTO_memcmp(attendu.constData(), tag.constData(), 32) != 0) return std::nullopt;
        const QByteArray nonce = corps.left(16);
        const QByteArray chiffre_ = corps.mid(16);
        QByteArray clair = xor_octets(chiffre_, flux(cle_.left(32), nonce, chiffre_.size()));
        // Stateless makes a UTF-8 sequence cut off at the end an error; otherwise the decoder
        // would wait for more bytes and report nothing.
        QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // `decode` returns a deferred result, and the conversion takes place on assignment to a
        // QString. With `auto`, it would run after `clair` is wiped, and `hasError` would be asked
        // too soon.
        QString secret = decodeur.decode(clair);
        effacer_octets(clair);
        if (decodeur.hasError()) return std::nullopt;
        return secret;
    } catch (...) {
        return std::nullopt;
    }
}

// Looks at the prefix alone: true does not mean that the value is intact or that a given key opens
// it.
bool est_scelle(const QString& valeur) { return valeur.startsWith(QLatin1String(PREFIXE_SCELLE), Qt::CaseSensitive); }

bool est_scelle(const std::optional<QString>& valeur) { return valeur && est_scelle(*valeur); }

QString sceller(const QString& dossier, const QString& compte, const QString& code, const QString& secret) {
    auto cle_ = cle(dossier, compte, code);
    // Nothing comes back for a missing entry and for an impossible derivation alike. Throwing
    // keeps the caller from storing the secret unsealed.
    if (!cle_) throw ValeurRefusee(QStringLiteral("Aucun code posé pour ce compte."));
    QString scelle = sceller_avec(*cle_, secret);
    effacer_octets(*cle_);
    return scelle;
}

// A missing entry, a wrong code and a damaged value all give nothing, and no failure is counted.
std::optional<QString> desceller(const QString& dossier, const QString& compte, const QString& code,
                                 const QString& scelle) {
    auto cle_ = cle(dossier, compte, code);
    if (!cle_) return std::nullopt;
    auto secret = desceller_avec(*cle_, scelle);
    effacer_octets(*cle_);
    return secret;
}

// =========================================================================================
// Disk encryption

Systeme systeme_courant() {
#if defined(Q_OS_MACOS)
    return Systeme::MacOS;
#elif defined(Q_OS_WIN)
    return Systeme::Windows;
#elif defined(Q_OS_LINUX)
    return Systeme::Linux;
#else
    return Systeme::Autre;
#endif
}

// Runs a program directly, without a shell, and returns its output only if it ended normally with
// code 0 in time. `delai_ms` covers starting and running together.
std::optional<QString> commande(const QStringList& arguments, int delai_ms) {
    if (arguments.isEmpty() || arguments.first().isEmpty()) return std::nullopt;
    QElapsedTimer chrono;
    chrono.start();
    QProcess processus;
    processus.setProgram(arguments.first());
    processus.setArguments(arguments.mid(1));
    // With empty input, a program that asks a question reads an end of file instead of waiting for
    // an answer until the deadline.
    processus.setStandardInputFile(QProcess::nullDevice());
    processus.setStandardErrorFile(QProcess::nullDevice());
    processus.start(QIODevice::ReadOnly);
    if (!processus.waitForStarted(delai_ms)) {
        if (processus.state() != QProcess::NotRunning) {
            processus.kill();
            processus.waitForFinished(1000);
        }
        return std::nullopt;
    }
    // What is left of the budget: with 3000 ms allowed and 200 spent starting, 2800 remain. It is
    // floored at 0 because a negative value would make `waitForFinished` wait without limit.
    const qint64 reste = std::max<qint64>(0, delai_ms - chrono.elapsed());
    if (!processus.waitForFinished(static_cast<int>(reste))) {
        processus.kill();
        // Gives the killed process a moment to end before the QProcess object is destroyed.
        processus.waitForFinished(1000);
        return std::nullopt;
    }
    if (processus.exitStatus() != QProcess::NormalExit || processus.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(processus.readAllStandardOutput());
}

std::optional<bool> linux_chiffre(const QString& chemin, const QString& racine) {
    // Links are resolved first, because the mount table has to be searched for where the data
    // really is: a folder in the home directory may point to another disk.
    const QString cible = chemin_reel(chemin);
    QFile table(racine + QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray contenu = table.readAll();
    if (table.error() != QFileDevice::NoError) return std::nullopt;

    QString meilleur;
    QString source;
    const QStringList lignes = QString::fromUtf8(contenu).split(QLatin1Char('\n'));
    for (const QString& ligne : lignes) {
        // Optional fields of varying number come before " - ", so the type and the source are
        // counted from this mark. In "36 25 254:0 / /home rw shared:1 - ext4 /dev/mapper/home rw",
        // field 4 is /home, and after the mark field 1 is /dev/mapper/home.
        const qsizetype separateur = ligne.indexOf(QLatin1String(" - "));
        const QStringList champs = valeurs::mots(ligne);
        if (separateur < 0 || champs.size() < 5) continue;
        // Decoded only after the line is split into words, as a decoded space would cut the path
        // in two.
        const QString point = sans_echappements(champs[4]);
        const QStringList apres = valeurs::mots(ligne.mid(separateur + 3));
        if (apres.size() < 2) continue;
        QString base = point;
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        // The added "/" keeps /home from covering /homework. The root was reduced to an empty
        // `base`, so it covers any absolute path.
        const bool couvre = cible == point || cible.startsWith(base + QLatin1Char('/'));
        // The longest mount point is the closest one to the file. On a tie the later line wins,
        // since a later mount on the same point hides the earlier one.
        if (couvre && valeurs::longueur(point) >= valeurs::longueur(meilleur)) {
            meilleur = point;
            source = sans_echappements(apres[1]);
        }
    }
    // Network shares, memory file systems and other sources that are not a device give "unknown"
    // rather than "not encrypted".
    if (!source.startsWith(QLatin1String("/dev/"))) return std::nullopt;
    // /dev/mapper names are usually links to the kernel's own names, such as dm-0, and
    // /sys/class/block lists devices under the latter.
    const QString nom = QFileInfo(chemin_reel(racine + source)).fileName();
    const QString blocs = racine + QStringLiteral("/sys/class/block");
    if (nom.isEmpty() || !QFileInfo::exists(blocs + QLatin1Char('/') + nom)) return std::nullopt;
    return crypte(blocs, nom, 0);
}

std::optional<bool> chiffrement_du_disque(const QString& chemin, const Sonde& sonde) {
    const QString lieu = chemin.isEmpty() ? QDir::homePath() : chemin;
    // The caller may supply its own runner, which then replaces the real processes for both system
    // commands below.
    const Commande executer =
        sonde.executer ? sonde.executer : Commande([](const QStringList& a) { return commande(a); });
    switch (sonde.systeme) {
    case Systeme::MacOS: {
        const auto sortie = executer({QStringLiteral("fdesetup"), QStringLiteral("status")});
        if (!sortie) return std::nullopt;
        // Any other output of a successful command counts as not encrypted; only a failed command
        // is unknown.
        return sortie->contains(QLatin1String("FileVault is On"));
    }
    case Systeme::Linux: return linux_chiffre(lieu, sonde.racine);
    case Systeme::Windows: {
        // The volume's BitLockerProtection property, readable by an ordinary account through the
        // shell (manage-bde needs administrator rights). Only the drive letter enters the script.
        const QString volume = lecteur(lieu);
        if (volume.isEmpty()) return std::nullopt;
        const QString script = QStringLiteral("(New-Object -ComObject Shell.Application).NameSpace('") + volume +
                               QStringLiteral("').Self.ExtendedProperty('System.Volume.BitLockerProtection')");
        const auto sortie = executer({QStringLiteral("powershell.exe"), QStringLiteral("-NoProfile"),
                                      QStringLiteral("-NonInteractive"), QStringLiteral("-Command"), script});
        if (!sortie) return std::nullopt;
        bool lu = false;
        const int valeur = sortie->trimmed().toInt(&lu);
        // `toInt` returns 0 on failure, and 0 is a real state below: without this test, an empty
        // answer would be read as a disk that is not encrypted.
        if (!lu) return std::nullopt;
        // 1 on, 3 encrypting, 6 on and locked; 0 not encryptable, 2 off, 4 decrypting,
        // 5 suspended (key in the clear), 8 waiting for activation (key in the clear).
        switch (valeur) {
        case 1:
        case 3:
        case 6: return true;
        case 0:
        case 2:
        case 4:
        case 5:
        case 8: return false;
        // A state not listed is reported as unknown, not guessed either way.
        default: return std::nullopt;
        }
    }
    case Systeme::Autre: return std::nullopt;
    }
    return std::nullopt;
}

QString avis_chiffrement_du_disque(std::optional<bool> etat, bool detecter, const Sonde& sonde) {
    // Detection runs only when the caller has no answer of its own, and it looks at the disk
    // holding the home folder.
    if (detecter && !etat) etat = chiffrement_du_disque({}, sonde);
    const QString nom = outil(sonde.systeme);
    if (etat && *etat) {
        return QStringLiteral("Disque chiffré par le système (%1) : les données gardées pour le hors-ligne sont "
                              "protégées si le poste est emporté.")
            .arg(nom);
    }
    if (etat && !*etat) {
        return QStringLiteral("Le disque de ce poste n'est pas chiffré. Activez %1 : le code de déverrouillage "
                              "arrête qui s'assoit devant le poste, pas qui emporte le disque.")
            .arg(nom);
    }
    // Reached when the state is still unknown: the text recommends encryption without claiming
    // that it is missing.
    return QStringLiteral("Chiffrement du disque non vérifiable d'ici. Il est recommandé (%1) : c'est lui qui "
                          "protège les données gardées pour le hors-ligne si le poste est emporté.")
        .arg(nom);
}

}  // namespace verrou
