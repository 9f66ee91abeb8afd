// Rows read from the mirror: decoded on several threads, read one by one, and the screens' lists, counts and sums.
#include "stockage/miroir.h"

#include "socle/valeurs.h"
#include "stockage/geo.h"
#include "stockage/miroir_interne.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace miroir {

using interne::cles_en_colonnes;
using interne::colonne_de;
using interne::extraction;
using interne::FONCTION_VALEUR;
using interne::lire_ligne;
using interne::utf8;

namespace {

// ---- the breathing callback; decoding on several threads ----

constexpr size_t SEUIL_PARALLELE = 1500;
constexpr size_t FILS_DE_DECODAGE = 8;

std::mutex respiration_verrou;
std::shared_ptr<const std::function<void()>>& respiration() {
    static std::shared_ptr<const std::function<void()>> fonction;
    return fonction;
}

std::shared_ptr<const std::function<void()>> respiration_courante() {
    const std::lock_guard<std::mutex> garde(respiration_verrou);
    return respiration();
}

// ---- names ----

bool dans(std::string_view x, const auto& liste) { return std::find(liste.begin(), liste.end(), x) != liste.end(); }

// ---- a quick reading of one plain value of a row, for the sums ----

// The value of a top-level key of a stored row when it is a plain one: a string without escapes,
// an integer of up to 18 digits, true or false, as json_extract gives them. Anything else (no such
// key, null, a decimal number, an escape, an object, a text that is not an object) gives NULL, and
// the caller's json_extract says: this only spares SQLite's parsing of the whole row.
class LectureRapide {
public:
    LectureRapide(const char* texte, size_t n) : p_(texte), fin_(texte + n) {}

    void valeur_de(std::string_view cle, sqlite3_context* ctx) {
        espaces();
        if (!octet('{')) return;
        for (;;) {
            espaces();
            if (p_ >= fin_ || *p_ != '"') return;
            ++p_;
            const char* debut = p_;
            if (!fin_de_chaine()) return;
            const std::string_view nom(debut, static_cast<size_t>(p_ - debut));
            ++p_;
            if (nom.find('\\') != std::string_view::npos) return;
            espaces();
            if (!octet(':')) return;
            espaces();
            if (nom == cle) {
                rendre(ctx);
                return;
            }
            if (!passer(0)) return;
            espaces();
            if (octet(',')) continue;
            return;  // the end of the object, or an unreadable text: json_extract says
        }
    }

private:
    void espaces() {
        while (p_ < fin_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool octet(char c) {
        if (p_ >= fin_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    // Inside a string: to its closing quote (escapes skipped).
    bool fin_de_chaine() {
        while (p_ < fin_) {
            const char* q = static_cast<const char*>(std::memchr(p_, '"', static_cast<size_t>(fin_ - p_)));
            if (!q) return false;
            // The quote closes the string unless an odd run of backslashes precedes it.
            size_t barres = 0;
            for (const char* b = q; b > p_ && b[-1] == '\\'; --b) ++barres;
            p_ = q;
            if (barres % 2 == 0) return true;
            ++p_;
        }
        return false;
    }
    bool passer(int profondeur) {
        if (p_ >= fin_ || profondeur > 64) return false;
        switch (*p_) {
        case '"':
            ++p_;
            if (!fin_de_chaine()) return false;
            ++p_;
            return true;
        case '{':
        case '[': {
            const char fermante = *p_ == '{' ? '}' : ']';
            ++p_;
            espaces();
            if (octet(fermante)) return true;
            for (;;) {
                espaces();
                if (fermante == '}') {
                    if (!passer(profondeur + 1)) return false;  // the key
                    espaces();
                    if (!octet(':')) return false;
                    espaces();
                }
                if (!passer(profondeur + 1)) return false;
                espaces();
                if (octet(',')) continue;
                return octet(fermante);
            }
        }
        default:
            while (p_ < fin_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && *p_ != ' ' && *p_ != '\n' && *p_ != '\r' &&
                   *p_ != '\t') {
                ++p_;
            }
            return true;
        }
    }
    void rendre(sqlite3_context* ctx) {
        if (p_ >= fin_) return;
        if (*p_ == '"') {
            const char* debut = ++p_;
            for (; p_ < fin_ && *p_ != '"'; ++p_) {
                if (*p_ == '\\' || static_cast<unsigned char>(*p_) < 0x20) return;
            }
            if (p_ >= fin_) return;
            sqlite3_result_text(ctx, debut, static_cast<int>(p_ - debut), SQLITE_TRANSIENT);
            return;
        }
        const auto litteral = [&](std::string_view mot) {
            return static_cast<size_t>(fin_ - p_) >= mot.size() && std::memcmp(p_, mot.data(), mot.size()) == 0 &&
                   (static_cast<size_t>(fin_ - p_) == mot.size() || std::strchr(",}] \n\r\t", p_[mot.size()]));
        };
        if (litteral("true")) {
            sqlite3_result_int(ctx, 1);
            return;
        }
        if (litteral("false")) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        const char* debut = p_;
        if (p_ < fin_ && *p_ == '-') ++p_;
        const char* chiffres = p_;
        while (p_ < fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
        const size_t n = static_cast<size_t>(p_ - chiffres);
        if (n == 0 || n > 18 || (n > 1 && *chiffres == '0')) return;
        if (p_ < fin_ && !std::strchr(",}] \n\r\t", *p_)) return;  // a decimal, an exponent, or worse
        long long v = 0;
        if (std::from_chars(debut, p_, v).ec != std::errc()) return;
        sqlite3_result_int64(ctx, v);
    }

    const char* p_;
    const char* fin_;
};

}  // namespace

namespace interne {

void sql_valeur(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_TEXT) return;
    const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const size_t n = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
    const auto* cle = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const size_t nc = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
    if (!texte || !cle) return;
    LectureRapide(texte, n).valeur_de(std::string_view(cle, nc), ctx);
}

void sql_dans(sqlite3_context* ctx, int n, sqlite3_value** argv) {
    sqlite3_result_int(ctx, 0);
    if (n < 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) return;
    const auto* debut = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!debut) return;
    const std::string_view liste(debut, static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    for (int i = 1; i < n; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_TEXT) continue;
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        if (!t) continue;
        const std::string_view texte(t, static_cast<size_t>(sqlite3_value_bytes(argv[i])));
        // Each place the text is found, preceded and followed by the separator.
        for (size_t p = liste.find(texte, 1); p != std::string_view::npos; p = liste.find(texte, p + 1)) {
            const size_t fin = p + texte.size();
            if (liste[p - 1] == LISTE_SEPARATEUR && fin < liste.size() && liste[fin] == LISTE_SEPARATEUR) {
                sqlite3_result_int(ctx, 1);
                return;
            }
        }
    }
}

}  // namespace interne

namespace {

// A key's value for a sum: the quick reading first, SQLite's own when it cannot say. A dotted key
// (a path into nested objects) is left to SQLite, and so is an empty one (SQLite refuses its path).
std::string extraction_rapide(const std::string& cle) {
    if (cle.empty() || cle.find('.') != std::string::npos) return extraction(cle);
    return "coalesce(" + std::string(FONCTION_VALEUR) + "(charge, '" + cle + "'), " + extraction(cle) + ")";
}

// The value of a top-level key of a row: its plain column when the resource keeps one, the
// JSON function otherwise.
std::string valeur_de(std::string_view ressource, const std::string& cle, bool rapide = false) {
    for (const auto c : cles_en_colonnes(ressource)) {
        if (c == cle) return colonne_de(c);
    }
    return rapide ? extraction_rapide(cle) : extraction(cle);
}

// The year set: texts, empty ones dropped, each once at its first place.
QStringList ensemble(const QStringList& annees) {
    QStringList resultat;
    for (const QString& a : annees) {
        if (!a.isEmpty() && !resultat.contains(a)) resultat << a;
    }
    return resultat;
}

std::string terme_de_tri(std::string_view ressource, const QString& terme) {
    QString t = valeurs::sans_blancs(terme);
    bool descendant = false;
    while (t.startsWith(QLatin1Char('-'))) {
        descendant = true;
        t.remove(0, 1);
    }
    const std::string cle = utf8(cle_sure(t));
    std::string expression = valeur_de(ressource, cle);
    if (cle == "jour") {
        std::string cas = "CASE " + expression;
        for (size_t k = 0; k < ORDRE_DES_JOURS.size(); ++k) {
            cas += " WHEN '" + std::string(ORDRE_DES_JOURS[k]) + "' THEN " + std::to_string(k);
        }
        expression = cas + " ELSE 99 END";
    }
    return expression + (descendant ? " DESC" : " ASC");
}

}  // namespace

// ---- breathing and decoding ----

void poser_la_respiration(std::function<void()> fonction) {
    auto nouvelle = fonction ? std::make_shared<const std::function<void()>>(std::move(fonction)) : nullptr;
    const std::lock_guard<std::mutex> garde(respiration_verrou);
    respiration() = std::move(nouvelle);
}

namespace {

// Rows decoded as they are read: the reading thread hands over runs of texts with the places their
// rows take in the result, and a few threads decode them meanwhile (a short read is decoded by the
// reading thread alone). `apres` is applied to each row on the thread that decodes it. The reading
// thread calls the breathing function once per 500 rows it hands over.
class Decodage {
public:
    static constexpr size_t PAR_MORCEAU = 100;  // small runs: the threads finish close together
    static constexpr size_t PAR_RESPIRATION = 500;

    struct Morceau {
        std::vector<size_t> places;
        std::vector<std::string_view> textes;
        // What the views point into when the reader cannot keep the texts: one buffer for the run
        // (one allocation, freed by the decoding thread without contending with the reader).
        std::string tampon;
        std::vector<std::pair<size_t, size_t>> bornes;

        void copier(size_t place, std::string_view texte) {
            places.push_back(place);
            bornes.emplace_back(tampon.size(), texte.size());
            tampon.append(texte);
        }
        // The views over the buffer, made where the run ends up (moving a short buffer moves its
        // characters).
        void fermer() {
            if (bornes.empty()) return;
            textes.clear();
            for (const auto& [debut, longueur] : bornes) textes.emplace_back(tampon.data() + debut, longueur);
        }
    };

    Decodage(size_t n, std::function<void(Json&)> apres)
        : lignes_(n),
          presentes_(n, false),
          apres_(std::move(apres)),
          respirer_(respiration_courante()) {
        const size_t possibles = std::min<size_t>(FILS_DE_DECODAGE, std::thread::hardware_concurrency());
        if (n < SEUIL_PARALLELE || possibles < 2) return;
        const size_t morceaux = (n + PAR_MORCEAU - 1) / PAR_MORCEAU;
        for (size_t f = 0; f + 1 < possibles && f + 1 < morceaux; ++f) {
            try {
                aides_.emplace_back([this] { aider(); });
            } catch (const std::system_error&) {
                break;  // no more threads: the reading thread decodes the rest
            }
        }
    }
    Decodage(const Decodage&) = delete;
    Decodage& operator=(const Decodage&) = delete;
    ~Decodage() { arreter(); }

    // One breath per 500 rows handed over.
    void donner(Morceau morceau) {
        if (respirer_) {
            const size_t avant = donnees_ / PAR_RESPIRATION;
            donnees_ += morceau.places.size();
            for (size_t k = avant; k < donnees_ / PAR_RESPIRATION; ++k) (*respirer_)();
        }
        if (aides_.empty()) {
            decoder(morceau);
            return;
        }
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            file_.push_back(std::move(morceau));
        }
        signal_.notify_one();
    }

    // Once everything is handed over: the rows in their places, those never handed over left out.
    std::vector<Json> finir() {
        for (;;) {
            Morceau m;
            {
                const std::lock_guard<std::mutex> garde(verrou_);
                if (file_.empty()) break;
                m = std::move(file_.front());
                file_.pop_front();
            }
            decoder(m);
        }
        arreter();
        if (erreur_) std::rethrow_exception(erreur_);
        if (std::find(presentes_.begin(), presentes_.end(), false) == presentes_.end()) return std::move(lignes_);
        std::vector<Json> gardees;
        for (size_t i = 0; i < lignes_.size(); ++i) {
            if (presentes_[i]) gardees.push_back(std::move(lignes_[i]));
        }
        return gardees;
    }

private:
    void aider() {
        for (;;) {
            Morceau m;
            {
                std::unique_lock<std::mutex> garde(verrou_);
                signal_.wait(garde, [this] { return !file_.empty() || fini_; });
                if (file_.empty()) return;
                m = std::move(file_.front());
                file_.pop_front();
            }
            decoder(m);
        }
    }

    void decoder(Morceau& m) {
        if (echec_.load()) return;
        m.fermer();
        try {
            for (size_t k = 0; k < m.textes.size(); ++k) {
                Json& ligne = lignes_[m.places[k]];
                ligne = lire_ligne(m.textes[k]);
                if (apres_) apres_(ligne);
                presentes_[m.places[k]] = true;  // distinct places: no two threads share an element
            }
        } catch (...) {
            const std::lock_guard<std::mutex> garde(verrou_);
            if (!erreur_) erreur_ = std::current_exception();
            echec_ = true;
        }
    }

    void arreter() {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            fini_ = true;
        }
        signal_.notify_all();
        for (std::thread& t : aides_) t.join();
        aides_.clear();
    }

    std::vector<Json> lignes_;
    size_t donnees_ = 0;
    std::deque<bool> presentes_;  // not vector<bool>: threads write neighbouring elements
    std::function<void(Json&)> apres_;
    std::shared_ptr<const std::function<void()>> respirer_;
    std::vector<std::thread> aides_;
    std::mutex verrou_;
    std::condition_variable signal_;
    std::deque<Morceau> file_;
    bool fini_ = false;
    std::atomic<bool> echec_{false};
    std::exception_ptr erreur_;
};

// Decodes `charges`, applying `apres` to each row as it is decoded (on the decoding thread).
std::vector<Json> relire_et(const std::vector<std::string>& charges, std::function<void(Json&)> apres) {
    Decodage decodage(charges.size(), std::move(apres));
    for (size_t debut = 0; debut < charges.size(); debut += Decodage::PAR_MORCEAU) {
        Decodage::Morceau m;
        for (size_t i = debut; i < std::min(charges.size(), debut + Decodage::PAR_MORCEAU); ++i) {
            m.places.push_back(i);
            m.textes.emplace_back(charges[i]);
        }
        decodage.donner(std::move(m));
    }
    return decodage.finir();
}

}  // namespace

std::vector<Json> relire(const std::vector<std::string>& charges) { return relire_et(charges, {}); }

std::optional<Json> Miroir::lire(const QString& ressource, const QString& identifiant) {
    const std::string t = utf8(table(ressource));
    base::Requete r = connexion_.preparer("SELECT charge FROM " + t + " WHERE n_compte = ? AND id = ?");
    r.lier(1, numero_).lier(2, identifiant);
    if (!r.pas()) return std::nullopt;
    return lire_ligne(r.texte(0));
}

QByteArray Miroir::empreinte(const QString& ressource) {
    const std::string t = utf8(table(ressource));
    QCryptographicHash marque(QCryptographicHash::Sha1);
    base::Requete q = connexion_.preparer("SELECT id, charge, local FROM " + t + " WHERE n_compte = ? ORDER BY id");
    q.lier(1, numero_);
    const auto ajouter = [&marque](std::string_view texte) {
        // Each text with its length ahead: no two lists of texts give the same bytes.
        const auto n = static_cast<quint64>(texte.size());
        marque.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        marque.addData(QByteArrayView(texte.data(), static_cast<qsizetype>(texte.size())));
    };
    while (q.pas()) {
        ajouter(q.texte(0));
        ajouter(q.texte(1));
        ajouter(q.entier(2) ? "1" : "0");
    }
    return marque.result();
}

// ---- queries ----

std::string avec_marques(std::string_view modele, size_t n) {
    std::string marques;
    for (size_t k = 0; k < n; ++k) marques += k ? ", ?" : "?";
    std::string sql(modele);
    for (size_t pos; (pos = sql.find("{marques}")) != std::string::npos;) sql.replace(pos, 9, marques);
    return sql;
}

// The other form of an identifier a filter compares: the text of a whole number, the whole
// number a text of digits writes (without a leading zero, within 64 bits); none for anything else.
Json meme_texte(const Json& valeur) { return Json{{MEME_TEXTE, valeur}}; }

static std::optional<Json> autre_forme(const Json& valeur) {
    if (valeur.is_number_integer()) return Json(valeur.dump());
    if (!valeur.is_string()) return std::nullopt;
    const std::string& t = valeur.get_ref<const std::string&>();
    if (t.empty() || t.size() > 18 || (t.size() > 1 && t[0] == '0')) return std::nullopt;
    long long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return Json(n);
}

Miroir::Conditions Miroir::conditions(const QString& ecole, const Json& filtre, const QStringList& annees,
                                      const QString& ressource) const {
    using Partie = Conditions::Partie;
    // The filter's conditions, common to every part.
    Partie filtre_sql;
    if (filtre.is_object()) {
        const bool avec_par_annee = dans(utf8(ressource), AVEC_PAR_ANNEE);
        for (const auto& [cle_brute, donnee] : filtre.items()) {
            const std::string cle = utf8(cle_sure(json::qstring(cle_brute)));
            const std::string expression = valeur_de(utf8(ressource), cle);
            // A value asked by its text form (`meme_texte`) also matches its other form.
            const bool par_texte = donnee.is_object() && donnee.size() == 1 && donnee.contains(MEME_TEXTE);
            const Json& valeur = par_texte ? donnee.at(MEME_TEXTE) : donnee;
            if (avec_par_annee && dans(cle, CLES_PAR_ANNEE)) {
                filtre_sql.sql += " AND (" + expression +
                                  " = ? OR EXISTS (SELECT 1 FROM json_each(charge, "
                                  "'$.par_annee') WHERE json_extract(value, '$." +
                                  cle + "') = ?))";
                filtre_sql.parametres.push_back(valeur);
                filtre_sql.parametres.push_back(valeur);
            } else if (const std::optional<Json> autre = par_texte ? autre_forme(valeur) : std::nullopt) {
                // A key and its text read the same: 42 matches 42 and "42".
                filtre_sql.sql += " AND " + expression + " IN (?, ?)";
                filtre_sql.parametres.push_back(valeur);
                filtre_sql.parametres.push_back(*autre);
            } else {
                filtre_sql.sql += " AND " + expression + " = ?";
                filtre_sql.parametres.push_back(valeur);
            }
        }
    }
    const Json numero(numero_);
    const Json e(utf8(ecole));
    std::vector<Json> ans;
    for (const QString& a : annees) ans.emplace_back(utf8(a));
    // The school's two parts, the years' two parts (or one part without condition).
    std::vector<Partie> ecoles;
    if (ecole.isEmpty()) {
        ecoles.push_back({});
    } else {
        ecoles.push_back({" AND " + std::string(ECOLE_PAR_LA_COLONNE), {e}, {}, {}});
        ecoles.push_back({" AND " + std::string(ECOLE_PAR_LA_LIGNE), {e}, {}, {}});
    }
    std::vector<Partie> periodes;
    if (ans.empty()) {
        periodes.push_back({});
    } else {
        periodes.push_back({" AND " + avec_marques(ANNEE_PAR_LA_COLONNE, ans.size()), ans, {}, {}});
        periodes.push_back({" AND " + avec_marques(ANNEE_PAR_LA_LIGNE, ans.size()), ans, {}, {}});
    }
    Conditions c;
    auto ajouter = [&](const Partie& pe, const Partie& pa) {
        Partie p{"n_compte = ?" + pe.sql + pa.sql + filtre_sql.sql, {numero}, {}, {}};
        for (const Partie* source : {&pe, &pa, static_cast<const Partie*>(&filtre_sql)}) {
            p.parametres.insert(p.parametres.end(), source->parametres.begin(), source->parametres.end());
        }
        c.parties.push_back(std::move(p));
    };
    // With both filters: the school by its column or by the row, each in the years' column; then
    // the rows without a year column, of either kind of school.
    for (const Partie& pe : ecoles) ajouter(pe, periodes.front());
    if (periodes.size() > 1 && dans(utf8(ressource), AVEC_PAR_ANNEE)) {
        // The rows without a year column, and the other years named by the rows with one, by the
        // years' side table: each school part read from its covering index (year 0 for the rows
        // of every year), the year and the school texts turned into their numbers once per
        // statement.
        const std::string cote = std::string(PREFIXE_ANNEES) + utf8(nom_table(ressource));
        const std::string numeros(NUMEROS_ANNEES_ECOLES);
        const std::string numero_de = "(SELECT numero FROM " + numeros + " WHERE texte = ?)";
        std::vector<Partie> ecoles_cote(ecole.isEmpty() ? 1 : 2);
        if (!ecole.isEmpty()) {
            ecoles_cote[0].sql = " AND n_ecole = " + numero_de;
            ecoles_cote[1].sql = " AND n_ecole IS NULL AND (l_ecoles IS NULL OR mirevo_dans(l_ecoles, ?))";
            ecoles_cote[0].parametres = ecoles_cote[1].parametres = {e};
        }
        // An entry of a row whose own year column is one of the years viewed is left to the
        // column's part: the row is read once.
        const std::string hors_de_la_sienne = " AND (n_propre IS NULL OR n_propre NOT IN (SELECT numero FROM " +
                                              numeros + " WHERE " + avec_marques("texte IN ({marques})", ans.size()) +
                                              "))";
        for (const Partie& pe : ecoles_cote) {
            Partie p;
            const std::string ou = "n_compte = ? AND n_annee IN (SELECT 0 UNION ALL SELECT numero FROM " + numeros +
                                   " WHERE " + avec_marques("texte IN ({marques})", ans.size()) + ")" + pe.sql +
                                   hors_de_la_sienne;
            p.sql = "n_compte = ? AND rowid IN (SELECT rid FROM " + cote + " WHERE " + ou + ")" + filtre_sql.sql;
            p.parametres = {numero, numero};
            p.parametres.insert(p.parametres.end(), ans.begin(), ans.end());
            p.parametres.insert(p.parametres.end(), pe.parametres.begin(), pe.parametres.end());
            p.parametres.insert(p.parametres.end(), ans.begin(), ans.end());
            p.parametres.insert(p.parametres.end(), filtre_sql.parametres.begin(), filtre_sql.parametres.end());
            if (filtre_sql.sql.empty()) {
                // Counted year by year from the index alone, every year first (`compter` counts a
                // row of two of the years viewed once).
                for (size_t k = 0; k <= ans.size(); ++k) {
                    std::vector<Json> liste = {numero};
                    if (k > 0) liste.push_back(ans[k - 1]);
                    liste.insert(liste.end(), pe.parametres.begin(), pe.parametres.end());
                    // Year 0 is only ever a row without a year of its own.
                    if (k > 0) liste.insert(liste.end(), ans.begin(), ans.end());
                    p.par_annee.emplace_back(
                        "SELECT COUNT(*) FROM " + cote +
                            " AS s WHERE n_compte = ? AND n_annee = " + (k > 0 ? numero_de : std::string("0")) +
                            pe.sql + (k > 0 ? hors_de_la_sienne : std::string()),
                        std::move(liste));
                }
                p.annees = ans;
            }
            c.parties.push_back(std::move(p));
        }
    } else if (periodes.size() > 1) {
        Partie toute_l_ecole;
        if (!ecole.isEmpty()) toute_l_ecole = {" AND " + FILTRE_ECOLE, {e, e}, {}, {}};
        ajouter(toute_l_ecole, periodes.back());
        // The rows of a year of their own that are of a year viewed too, by their own index.
        if (dans(utf8(ressource), DE_PLUSIEURS_ANNEES)) {
            std::vector<Json> deux_fois = ans;
            deux_fois.insert(deux_fois.end(), ans.begin(), ans.end());
            ajouter(toute_l_ecole,
                    Partie{" AND " + avec_marques(ANNEE_D_AUTRES_ANNEES, ans.size()), deux_fois, {}, {}});
        }
    }
    return c;
}

std::vector<Json> Miroir::Conditions::tous_les_parametres() const {
    std::vector<Json> tous;
    for (const Partie& p : parties) tous.insert(tous.end(), p.parametres.begin(), p.parametres.end());
    return tous;
}

namespace {

// The numbers of the rows of `table` that the conditions' parts keep, found by the indexes: one
// SELECT of their rowid a part, joined by UNION ALL (bound with `tous_les_parametres`).
template <class Parties> std::string numeros_des_parties(const Parties& parties, const std::string& table) {
    std::string r;
    for (const auto& p : parties)
        r += (r.empty() ? "SELECT rowid FROM " : " UNION ALL SELECT rowid FROM ") + table + " WHERE " + p.sql;
    return r;
}

}  // namespace

namespace {

void lier_tout(base::Requete& r, const std::vector<Json>& parametres) {
    int i = 1;
    for (const Json& p : parametres) r.lier(i++, p);
}

}  // namespace

std::vector<Json> Miroir::lister(const QString& ressource, const QString& ecole, const Json& filtre,
                                 const QString& ordre, std::optional<long long> limite, const QStringList& annees) {
    const std::string t = utf8(table(ressource));
    const QStringList ans = ensemble(annees);
    const std::string r = utf8(ressource);
    const Conditions c = conditions(ecole, filtre, ans, ressource);
    // Each order term, its expression then its direction.
    std::vector<std::pair<std::string, std::string_view>> termes;
    if (!ordre.isEmpty()) {
        for (const QString& terme : ordre.split(QLatin1Char(','))) {
            std::string complet = terme_de_tri(r, terme);
            const bool descendant = complet.ends_with(" DESC");
            complet.resize(complet.size() - (descendant ? 5 : 4));
            termes.emplace_back(std::move(complet), descendant ? "DESC" : "ASC");
        }
    }
    // First the row numbers in order (the sort then carries a key and a number, not whole rows),
    // then the rows themselves; both in one read transaction, so that they see the same base.
    // One part: its order may come straight from an index. Several: each part selects its sort
    // values beside the row number, and the union is sorted on them.
    std::string sql;
    if (c.parties.size() == 1) {
        sql = "SELECT rowid FROM " + t + " WHERE " + c.parties.front().sql + " ORDER BY ";
        for (const auto& [expression, sens] : termes) sql += expression + " " + std::string(sens) + ", ";
        sql += "rowid";
    } else {
        for (const Conditions::Partie& p : c.parties) {
            if (!sql.empty()) sql += " UNION ALL ";
            sql += "SELECT rowid";
            for (const auto& terme : termes) sql += ", " + terme.first;
            sql += " FROM " + t + " WHERE " + p.sql;
        }
        sql += " ORDER BY ";
        for (size_t k = 0; k < termes.size(); ++k)
            sql += std::to_string(k + 2) + " " + std::string(termes[k].second) + ", ";
        sql += "1";
    }
    if (limite && *limite >= 0) sql += " LIMIT " + std::to_string(*limite);

    // The projection is made on the decoding threads, row by row.
    std::function<void(Json&)> projection;
    if (!ans.isEmpty()) {
        projection = [ans](Json& l) { projeter_l_annee(l, ans); };
    } else if (dans(utf8(ressource), AVEC_PAR_ANNEE) && filtre.is_object()) {
        const Json& classe = valeurs::champ(filtre, "classe");
        if (!valeurs::vide(classe)) {
            projection = [texte = valeurs::texte(classe)](Json& l) { projeter_la_classe(l, texte); };
        }
    }
    std::optional<Decodage> decodage;
    auto lire_les_lignes = [&] {
        std::vector<long long> numeros;
        {
            base::Requete q = connexion_.preparer(sql);
            lier_tout(q, c.tous_les_parametres());
            while (q.pas()) numeros.push_back(q.entier(0));
        }
        decodage.emplace(numeros.size(), projection);
        if (numeros.empty()) return;
        // All the rows in one statement, in storage order (the pages are then read one after the
        // other), each decoded into its place while the next ones are read.
        std::string liste = "[";
        std::unordered_map<long long, size_t> place;
        place.reserve(numeros.size());
        for (size_t i = 0; i < numeros.size(); ++i) {
            if (i) liste += ',';
            liste += std::to_string(numeros[i]);
            place.emplace(numeros[i], i);
        }
        liste += ']';
        base::Requete q =
            connexion_.preparer("SELECT rowid, charge FROM " + t + " WHERE rowid IN (SELECT value FROM json_each(?))");
        q.lier_statique(1, liste);
        Decodage::Morceau m;
        while (q.pas()) {
            const auto it = place.find(q.entier(0));
            if (it == place.end()) continue;
            m.copier(it->second, q.texte(1));
            if (m.places.size() == Decodage::PAR_MORCEAU) decodage->donner(std::exchange(m, {}));
        }
        if (!m.places.empty()) decodage->donner(std::move(m));
    };
    if (connexion_.en_transaction()) {
        lire_les_lignes();
    } else {
        connexion_.executer("BEGIN");
        try {
            lire_les_lignes();
            connexion_.executer("COMMIT");
        } catch (...) {
            connexion_.annuler();
            throw;
        }
    }
    return decodage->finir();
}

namespace {

// A count's statement: its text and parameters, and for each part read from the years' side
// table its number of year columns and the statement that counts each of its rows once.
struct Comptage {
    struct Cote {
        size_t annees = 0;
        std::string une_fois;
        std::vector<Json> parametres;
    };
    std::string sql;
    std::vector<Json> parametres;
    std::vector<Cote> cotes;
};

// The statements of the counts without a filter, made once for the process: they depend only on
// the account's number, the table, the school and the years, and a screen counts the same again
// at each load.
std::mutex verrou_des_comptages;
std::unordered_map<std::string, std::shared_ptr<const Comptage>>& comptages() {
    static auto* c = new std::unordered_map<std::string, std::shared_ptr<const Comptage>>;
    return *c;
}

}  // namespace

long long Miroir::compter(const QString& ressource, const QString& ecole, const Json& filtre,
                          const QStringList& annees) {
    const std::string t = utf8(table(ressource));
    const bool sans_filtre = !filtre.is_object() || filtre.empty();
    std::string cle;
    std::shared_ptr<const Comptage> comptage;
    if (sans_filtre) {
        cle = std::to_string(numero_) + '\x1f' + t + '\x1f' + utf8(ecole);
        for (const QString& a : annees) cle += '\x1f' + utf8(a);
        const std::lock_guard<std::mutex> garde(verrou_des_comptages);
        if (const auto it = comptages().find(cle); it != comptages().end()) comptage = it->second;
    }
    if (!comptage) {
        const Conditions c = conditions(ecole, filtre, ensemble(annees), ressource);
        auto fait = std::make_shared<Comptage>();
        // One statement: the resource table's parts summed, then the count of each year of each
        // part read from the years' side table.
        fait->sql = "SELECT 0";
        for (const Conditions::Partie& p : c.parties) {
            if (!p.par_annee.empty()) continue;
            fait->sql += " + (SELECT COUNT(*) FROM " + t + " WHERE " + p.sql + ")";
            fait->parametres.insert(fait->parametres.end(), p.parametres.begin(), p.parametres.end());
        }
        for (const Conditions::Partie& p : c.parties) {
            if (p.par_annee.empty()) continue;
            Comptage::Cote cote;
            cote.annees = p.par_annee.size();
            // Each row counted at the first of the years viewed it names: a year's rows without
            // any of the earlier years, looked for by the row's key.
            cote.une_fois = "SELECT 0";
            for (size_t k = 0; k < p.par_annee.size(); ++k) {
                const auto& [annee, leurs] = p.par_annee[k];
                fait->sql += ", (" + annee + ")";
                fait->parametres.insert(fait->parametres.end(), leurs.begin(), leurs.end());
                cote.une_fois += " + (" + annee;
                cote.parametres.insert(cote.parametres.end(), leurs.begin(), leurs.end());
                if (k > 1) {
                    cote.une_fois += " AND NOT EXISTS (SELECT 1 FROM " + std::string(PREFIXE_ANNEES) + t +
                                     " AS d WHERE d.rid = s.rid AND d.n_annee IN (SELECT numero FROM " +
                                     std::string(NUMEROS_ANNEES_ECOLES) + " WHERE " +
                                     avec_marques("texte IN ({marques})", k - 1) + "))";
                    cote.parametres.insert(cote.parametres.end(), p.annees.begin(),
                                           p.annees.begin() + static_cast<std::ptrdiff_t>(k - 1));
                }
                cote.une_fois += ")";
            }
            fait->cotes.push_back(std::move(cote));
        }
        comptage = fait;
        if (sans_filtre) {
            const std::lock_guard<std::mutex> garde(verrou_des_comptages);
            if (comptages().size() >= 256) comptages().clear();
            comptages().emplace(cle, comptage);
        }
    }
    // The sum of the year counts is the count when at most one of the years viewed has rows in a
    // part; otherwise that part is counted again, each row once (none without `exacte`).
    auto lire = [&](bool exacte) -> std::optional<long long> {
        base::Requete r = connexion_.preparer(comptage->sql);
        lier_tout(r, comptage->parametres);
        if (!r.pas()) return 0;
        long long n = r.entier(0);
        int colonne = 1;
        for (const Comptage::Cote& cote : comptage->cotes) {
            long long somme = 0;
            int annees_tenues = 0;
            for (size_t k = 0; k < cote.annees; ++k) {
                const long long de_l_annee = r.entier(colonne++);
                somme += de_l_annee;
                if (k > 0 && de_l_annee > 0) ++annees_tenues;
            }
            if (annees_tenues > 1) {
                if (!exacte) return std::nullopt;
                base::Requete une_fois = connexion_.preparer(cote.une_fois);
                lier_tout(une_fois, cote.parametres);
                somme = une_fois.pas() ? une_fois.entier(0) : 0;
            }
            n += somme;
        }
        return n;
    };
    if (connexion_.en_transaction()) return *lire(true);
    if (const std::optional<long long> n = lire(false)) return *n;
    // Its two statements in one read transaction, so that they see the same base.
    connexion_.executer("BEGIN");
    try {
        const long long n = *lire(true);
        connexion_.executer("COMMIT");
        return n;
    } catch (...) {
        connexion_.annuler();
        throw;
    }
}

std::map<QString, Somme> Miroir::sommer(const QString& ressource, const QString& cle, const QString& par,
                                        const QString& ecole, const Json& filtre, const QStringList& annees) {
    return sommer_hors(ressource, cle, par, {}, {}, ecole, filtre, annees);
}

std::map<QString, Somme> Miroir::sommer_hors(const QString& ressource, const QString& cle, const QString& par,
                                             const QString& ecartee, const QStringList& valeurs, const QString& ecole,
                                             const Json& filtre, const QStringList& annees) {
    const std::string t = utf8(table(ressource));
    const Conditions c = conditions(ecole, filtre, ensemble(annees), ressource);
    const std::string nom_ressource = utf8(ressource);
    const std::string valeur = valeur_de(nom_ressource, utf8(cle_sure(cle)), true);
    const std::string groupe = par.isEmpty() ? std::string("''") : valeur_de(nom_ressource, utf8(cle_sure(par)), true);
    // The rows' numbers first, found by the indexes; then the rows in storage order (their pages
    // read one after the other rather than in the index's order), the two values taken out of each
    // ("LIMIT -1" keeps SQLite from folding the inner query back), so that the grouping sorts
    // small records rather than whole rows.
    const std::string numeros = numeros_des_parties(c.parties, t);
    // The values left out are compared to the key's value taken out of each row beside the two
    // others, in the same pass; a row without the key (NULL) is kept.
    std::string ecart, hors;
    std::vector<Json> parametres = c.tous_les_parametres();
    if (!valeurs.isEmpty()) {
        ecart = ", " + valeur_de(nom_ressource, utf8(cle_sure(ecartee)), true) + " AS ecart";
        hors = " WHERE ecart IS NULL OR ecart NOT IN (" +
               avec_marques("{marques}", static_cast<size_t>(valeurs.size())) + ")";
        for (const QString& v : valeurs) parametres.emplace_back(utf8(v));
    }
    base::Requete r = connexion_.preparer("SELECT groupe, TOTAL(CAST(valeur AS REAL)) AS somme, COUNT(*) AS n FROM "
                                          "(SELECT " +
                                          groupe + " AS groupe, " + valeur + " AS valeur" + ecart + " FROM " + t +
                                          " WHERE rowid IN (" + numeros + ") LIMIT -1)" + hors + " GROUP BY groupe");
    lier_tout(r, parametres);
    std::map<QString, Somme> resultat;
    while (r.pas()) resultat[r.nul(0) ? QString() : r.qtexte(0)] = Somme{r.reel(1), r.entier(2)};
    return resultat;
}

std::vector<Groupe> Miroir::grouper(const QString& ressource, const QStringList& cles, const QString& ecole,
                                    const Json& filtre, const QStringList& annees) {
    if (cles.isEmpty()) return {};
    const std::string t = utf8(table(ressource));
    const Conditions c = conditions(ecole, filtre, ensemble(annees), ressource);
    const std::string nom_ressource = utf8(ressource);
    // The rows' numbers by the indexes, then the rows in storage order, as `sommer` reads them.
    const std::string numeros = numeros_des_parties(c.parties, t);
    std::string valeurs_, groupes;
    for (qsizetype k = 0; k < cles.size(); ++k) {
        const std::string v = "v" + std::to_string(k);
        valeurs_ += (k ? ", " : "") + valeur_de(nom_ressource, utf8(cle_sure(cles[k])), true) + " AS " + v;
        groupes += (k ? ", " : "") + v;
    }
    base::Requete r = connexion_.preparer("SELECT " + groupes + ", COUNT(*) AS n FROM (SELECT " + valeurs_ + " FROM " +
                                          t + " WHERE rowid IN (" + numeros + ") LIMIT -1) GROUP BY " + groupes);
    lier_tout(r, c.tous_les_parametres());
    std::vector<Groupe> resultat;
    const int n = static_cast<int>(cles.size());
    while (r.pas()) {
        Groupe g;
        g.textes.reserve(static_cast<size_t>(n));
        g.trouves.reserve(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const QString texte = r.nul(k) ? QString() : r.qtexte(k);
            // A filter by the text form compares the text, and the whole number its digits write.
            bool trouve = r.type(k) == SQLITE_TEXT;
            if (r.type(k) == SQLITE_INTEGER) {
                const std::optional<Json> forme = autre_forme(Json(utf8(texte)));
                trouve = forme && forme->is_number_integer() && forme->get<long long>() == r.entier(k);
            }
            g.textes.push_back(texte);
            g.trouves.push_back(trouve);
        }
        g.n = r.entier(n);
        resultat.push_back(std::move(g));
    }
    return resultat;
}

std::vector<Json> Miroir::locaux(const QString& ressource) {
    const std::string t = utf8(table(ressource));
    std::vector<std::string> charges;
    {
        base::Requete r =
            connexion_.preparer("SELECT charge FROM " + t + " WHERE n_compte = ? AND local = 1 ORDER BY rowid");
        r.lier(1, numero_);
        while (r.pas()) charges.emplace_back(r.texte(0));
    }
    return relire(charges);
}

std::optional<long long> Miroir::distance_m(const Json& lat1, const Json& lon1, const Json& lat2, const Json& lon2) {
    if (geo_) return geo::distance_sql(connexion_, lat1, lon1, lat2, lon2);
    return geo::distance_m(lat1, lon1, lat2, lon2);
}

}  // namespace miroir
