#include "recherche.h"

#include "base.h"
#include "erreurs.h"
#include "miroir.h"
#include "texte.h"
#include "valeurs.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace recherche {

namespace {

QString u(const char* texte) {
    return QString::fromUtf8(texte);
}

// A value as the search reads it: "" when missing, null, empty, zero or false; otherwise its
// plain text form (a number in plain decimal).
QString en_texte(const Json& ligne, const QString& cle) {
    const Json& v = valeurs::champ(ligne, json::utf8(cle));
    return valeurs::vide(v) ? QString() : valeurs::texte(v);
}

// One search in progress: the folded words, the cap, the results so far and what the person
// rule needs of them.
class Recolte {
public:
    Recolte(const QString& terme, const QStringList& seules) : seules_(seules) {
        const QString plie = texte::plat(terme);
        mots_ = valeurs::mots(plie);
        QString sans_espaces = plie;
        sans_espaces.remove(QLatin1Char(' '));
        if (mots_.isEmpty() || valeurs::longueur(sans_espaces) < MIN_TERME)
            mots_.clear();
        plafond_ = seules.isEmpty() ? MAX_PAR_CIBLE : MAX_DANS_LE_CONTEXTE;
    }

    // Whether a search runs at all.
    bool active() const { return !mots_.isEmpty(); }
    const QStringList& mots() const { return mots_; }
    bool cherche(const Cible& cible) const { return seules_.isEmpty() || seules_.contains(cible.ressource); }

    // Offers one row of the target; false once the target has its cap of results.
    bool offrir(const Cible& cible, const Json& ligne, int& trouves) {
        QStringList valeurs_cherchees;
        for (const QString& cle : cible.cles)
            valeurs_cherchees.append(en_texte(ligne, cle));
        const QString corpus = texte::plat(valeurs_cherchees.join(QLatin1Char(' ')));
        for (const QString& m : mots_)
            if (!corpus.contains(m))
                return true;

        // One result per person: not when the person herself is listed, not twice through
        // rows of this target.
        QString personne;
        const auto lien = PERSONNE_DE().constFind(cible.ressource);
        if (lien != PERSONNE_DE().cend()) {
            personne = en_texte(ligne, lien->first);
            if (identifiants_.contains({lien->second, personne}))
                return true;
            if (!personne.isEmpty() && personnes_.contains({cible.ressource, personne}))
                return true;
        }

        Resultat r{.ressource = cible.ressource,
                   .genre = cible.genre,
                   .identifiant = en_texte(ligne, QStringLiteral("id")),
                   .titre = valeurs_cherchees.value(0),
                   .personne = personne};
        if (r.titre.isEmpty())
            r.titre = r.identifiant;
        QStringList details;
        for (const QString& cle : cible.details) {
            const QString v = en_texte(ligne, cle);
            if (!v.isEmpty())
                details.append(v);
        }
        r.sous_titre = details.join(QStringLiteral(" · "));
        identifiants_.insert({r.ressource, r.identifiant});
        if (!personne.isEmpty())
            personnes_.insert({r.ressource, personne});
        resultats_.append(std::move(r));
        return ++trouves < plafond_;
    }

    QList<Resultat> resultats() && { return std::move(resultats_); }

private:
    QStringList seules_;
    QStringList mots_;
    int plafond_ = MAX_PAR_CIBLE;
    QList<Resultat> resultats_;
    QSet<std::pair<QString, QString>> identifiants_; // (resource, id) of every result
    QSet<std::pair<QString, QString>> personnes_;    // (resource, person) of results with a person
};

// ---- The mirror road ----

std::string utf8(const QString& s) {
    return json::utf8(s);
}

// The year set: distinct non-empty identifiers, in order.
QStringList ensemble(const QStringList& annees) {
    QStringList e;
    for (const QString& a : annees)
        if (!a.isEmpty() && !e.contains(a))
            e.append(a);
    return e;
}

// The words are looked for in SQL, over the search text of each row: the folded text of every
// value written under one of the target's searched keys, anywhere in the row's JSON (the values of
// the years under `par_annee` included, since the viewed year may show them). It holds at least
// what the exact rule reads, so it never drops a row that matches; the rows it keeps are decoded
// and the exact rule decides. A row whose searched values cannot be read so without decoding it
// (a value holding an escaped character, a list, an object or a real number) has no search text
// and is always kept. A key written inside a text value is escaped there, so only real keys are
// found.
//
// Reading the JSON of a whole school at every keystroke costs more than the palette can wait, so
// the search texts of each table are kept in temporary tables of the connection, taken again
// whenever the base has changed since they were taken: a commit by another connection
// (`data_version`), a write on this one (`total_changes`).

constexpr const char* FONCTION_TEXTE = "mirevo_texte_de_recherche";
constexpr const char* PREFIXE_TEXTES = "mirevo_recherche_";

// The searched keys of a target, each between double quotes, with their searchers. Kept by SQLite
// across the rows of a statement.
struct Cles {
    std::vector<std::string> motifs;
    std::vector<std::boyer_moore_horspool_searcher<std::string::const_iterator>> chercheurs;

    explicit Cles(std::string_view texte) {
        std::size_t debut = 0;
        while (debut <= texte.size()) {
            const std::size_t fin = std::min(texte.find(' ', debut), texte.size());
            if (fin > debut)
                motifs.push_back('"' + std::string(texte.substr(debut, fin - debut)) + '"');
            debut = fin + 1;
        }
        // The searchers point into `motifs`, which no longer changes.
        for (const std::string& m : motifs)
            chercheurs.emplace_back(m.cbegin(), m.cend());
    }
};

bool blanc_json(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Appends the folded form of a value's UTF-8 text.
void plier(std::string_view brut, std::string& sortie) {
    const bool ascii =
        std::all_of(brut.begin(), brut.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (char c : brut)
            sortie.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
        return;
    }
    const QByteArray plie = texte::plat(QString::fromUtf8(brut.data(), static_cast<qsizetype>(brut.size()))).toUtf8();
    sortie.append(plie.constData(), static_cast<std::size_t>(plie.size()));
}

// The search text of a row, or false when it cannot be read without decoding the row.
bool texte_de_recherche(std::string_view charge, const Cles& cles, std::string& sortie) {
    sortie.clear();
    const std::size_t n = charge.size();
    for (std::size_t k = 0; k < cles.motifs.size(); ++k) {
        std::size_t depart = 0;
        while (depart < n) {
            const auto a = cles.chercheurs[k](charge.begin() + static_cast<std::ptrdiff_t>(depart), charge.end()).first;
            if (a == charge.end())
                break;
            const std::size_t debut = static_cast<std::size_t>(a - charge.begin());
            depart = debut + 1;
            std::size_t p = debut + cles.motifs[k].size();
            while (p < n && blanc_json(charge[p]))
                ++p;
            if (p >= n || charge[p] != ':')
                continue; // a value that reads like the key, not the key
            ++p;
            while (p < n && blanc_json(charge[p]))
                ++p;
            if (p >= n)
                break;
            std::string_view valeur;
            if (charge[p] == '"') {
                // A value holding an escape reads otherwise once decoded.
                const std::size_t q = charge.find_first_of("\"\\", p + 1);
                if (q == std::string_view::npos || charge[q] == '\\')
                    return false;
                valeur = charge.substr(p + 1, q - p - 1);
            } else if (charge[p] == '{' || charge[p] == '[') {
                return false;
            } else {
                std::size_t q = p;
                while (q < n && charge[q] != ',' && charge[q] != '}' && charge[q] != ']' && !blanc_json(charge[q]))
                    ++q;
                valeur = charge.substr(p, q - p);
                const bool nombre = !valeur.empty() && (valeur[0] == '-' || (valeur[0] >= '0' && valeur[0] <= '9'));
                if (nombre && valeur.find_first_of(".eE") != std::string_view::npos)
                    return false;
            }
            if (!sortie.empty())
                sortie.push_back(' ');
            plier(valeur, sortie);
        }
    }
    return true;
}

void sql_texte(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* charge = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int longueur = sqlite3_value_bytes(argv[0]);
    if (!charge) {
        sqlite3_result_null(ctx);
        return;
    }
    auto* cles = static_cast<Cles*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<Cles> nouvelles;
    try {
        if (!cles) {
            const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            nouvelles = std::make_unique<Cles>(
                std::string_view(texte ? texte : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))));
            cles = nouvelles.get();
        }
        thread_local std::string tampon;
        if (texte_de_recherche(std::string_view(charge, static_cast<std::size_t>(longueur)), *cles, tampon))
            sqlite3_result_text(ctx, tampon.data(), static_cast<int>(tampon.size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_null(ctx);
    } catch (const std::exception&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (nouvelles)
        sqlite3_set_auxdata(ctx, 1, nouvelles.release(), [](void* p) { delete static_cast<Cles*>(p); });
}

// plat(valeur): the folded text of a value, as every search and sort of the workstation folds.
void sql_plat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        QString texte;
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_INTEGER:
            texte = QString::number(sqlite3_value_int64(argv[0]));
            break;
        case SQLITE_FLOAT:
            texte = valeurs::texte(Json(sqlite3_value_double(argv[0])));
            break;
        default:
            texte = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                      sqlite3_value_bytes(argv[0]));
            break;
        }
        const QByteArray plie = texte::plat(texte).toUtf8();
        sqlite3_result_text(ctx, plie.constData(), static_cast<int>(plie.size()), SQLITE_TRANSIENT);
    } catch (const std::exception&) {
        sqlite3_result_error_nomem(ctx);
    }
}

// When the search texts of a table were taken: for which account, in which state of the base.
struct Empreinte {
    std::string compte;
    long long version = -1;
    long long changements = -1;
    bool operator==(const Empreinte&) const = default;
};

// What the search keeps for one connection; it lives as long as the connection.
struct Connexion {
    std::map<std::string, Empreinte> textes; // by table
};

std::mutex& verrou() {
    static std::mutex m;
    return m;
}

std::map<sqlite3*, Connexion*>& connexions() {
    static std::map<sqlite3*, Connexion*> c;
    return c;
}

// Called by SQLite when the connection closes.
void oublier(void* p) {
    auto* connexion = static_cast<Connexion*>(p);
    {
        const std::lock_guard<std::mutex> garde(verrou());
        auto& c = connexions();
        for (auto i = c.begin(); i != c.end(); ++i) {
            if (i->second == connexion) {
                c.erase(i);
                break;
            }
        }
    }
    delete connexion;
}

Connexion* connexion_de(sqlite3* base) {
    const std::lock_guard<std::mutex> garde(verrou());
    const auto i = connexions().find(base);
    return i == connexions().end() ? nullptr : i->second;
}

std::string guillemets(const std::string& nom) {
    return '"' + nom + '"';
}

// Rows per block of search texts.
constexpr int PAR_BLOC = 256;

// Takes again, when the base changed since, the search texts of the account's rows of a table: one
// text per row, in the order of the rows, and the same texts gathered by blocks of rows, so that
// most rows are passed over a block at a time.
void tenir_les_textes(base::Connexion& base, Connexion& connexion, const std::string& table, const Cible& cible,
                      const Empreinte& maintenant) {
    Empreinte& prise = connexion.textes[table];
    if (prise == maintenant)
        return;
    prise = Empreinte();
    const std::string textes = guillemets(PREFIXE_TEXTES + table);
    const std::string blocs = guillemets(PREFIXE_TEXTES + table + "_blocs");
    base.executer("DROP TABLE IF EXISTS temp." + textes + "; DROP TABLE IF EXISTS temp." + blocs);
    base::Requete q =
        base.preparer_une("CREATE TEMP TABLE " + textes + " AS SELECT rowid AS rid, " + FONCTION_TEXTE +
                          "(charge, ?) AS texte FROM main." + table + " WHERE +compte = ? ORDER BY rowid");
    q.lier(1, cible.cles.join(QLatin1Char(' ')));
    q.lier(2, maintenant.compte);
    q.executer();
    // A row without a search text makes its block always searched.
    base.executer("CREATE TEMP TABLE " + blocs +
                  " AS SELECT min(rowid) AS debut, max(rowid) AS fin, max(texte IS NULL) AS toujours, "
                  "group_concat(texte, char(10)) AS texte FROM temp." +
                  textes + " GROUP BY (rowid - 1) / " + std::to_string(PAR_BLOC) + " ORDER BY 1");
    // Inside the caller's transaction, what was taken may be rolled back with it.
    if (!base.en_transaction())
        prise = maintenant;
}

// The rows whose search text holds every word (the words are its parameters), in the order they
// entered the mirror.
std::string candidats(const std::string& table, qsizetype mots) {
    auto tous_les_mots = [mots](const std::string& texte) {
        std::string t;
        for (qsizetype i = 1; i <= mots; ++i)
            t += (i > 1 ? " AND instr(" : "instr(") + texte + ", ?" + std::to_string(i) + ") > 0";
        return t;
    };
    return "SELECT x.rid FROM temp." + guillemets(PREFIXE_TEXTES + table + "_blocs") + " AS b CROSS JOIN temp." +
           guillemets(PREFIXE_TEXTES + table) + " AS x ON x.rowid BETWEEN b.debut AND b.fin WHERE (b.toujours OR (" +
           tous_les_mots("b.texte") + ")) AND (x.texte IS NULL OR (" + tous_les_mots("x.texte") +
           ")) ORDER BY b.rowid, x.rowid";
}

// One of them, when the account sees it in the school and the year viewed (the mirror's own
// conditions). Read row by row rather than joined, so that SQLite never walks the whole table to
// prepare the join.
std::string ligne_vue(const std::string& table, bool ecole, qsizetype annees) {
    std::string sql = "SELECT charge FROM main." + table + " WHERE rowid = ? AND compte = ?";
    if (ecole)
        sql += " AND " + miroir::FILTRE_ECOLE;
    if (annees > 0)
        sql += " AND " + miroir::avec_marques(miroir::FILTRE_ANNEE, static_cast<size_t>(annees));
    return sql;
}

} // namespace

const QList<Cible>& CIBLES() {
    static const QList<Cible> cibles = {
        {u("eleves"), u("Élève"), {u("nom_complet"), u("matricule")}, {u("classe_nom"), u("matricule")}},
        {u("parents"), u("Parent"), {u("nom_complet"), u("telephone")}, {u("telephone"), u("quartier")}},
        {u("enseignants"), u("Enseignant"), {u("nom_complet")}, {u("type_contrat_libelle"), u("telephone")}},
        {u("personnel"), u("Personnel"), {u("nom_complet")}, {u("poste_nom")}},
        {u("classes"), u("Classe"), {u("nom")}, {u("niveau_nom"), u("ecole_nom")}},
        {u("encaissements"), u("Reçu"), {u("numero_recu"), u("reference")}, {u("eleve_nom"), u("montant")}},
        {u("comptes"), u("Compte"), {u("nom_complet"), u("email"), u("telephone")}, {u("role_nom"), u("email")}},
        {u("ecoles"), u("École"), {u("nom"), u("sigle"), u("ville")}, {u("ville"), u("quartier")}},
        {u("pieces-comptables"), u("Pièce"), {u("libelle"), u("reference")}, {u("date"), u("montant")}},
        {u("produits"), u("Produit"), {u("nom")}, {u("type_libelle"), u("prix_vente")}},
        {u("matieres"), u("Matière"), {u("nom"), u("code")}, {u("code")}},
        {u("inscriptions"), u("Inscription"), {u("eleve_nom")}, {u("classe_nom"), u("statut_libelle")}},
    };
    return cibles;
}

const QHash<QString, QString>& LIBELLES() {
    static const QHash<QString, QString> libelles = {
        {u("eleves"), u("Élèves")},
        {u("parents"), u("Familles")},
        {u("enseignants"), u("Enseignants")},
        {u("personnel"), u("Personnel")},
        {u("classes"), u("Classes")},
        {u("encaissements"), u("Encaissements")},
        {u("comptes"), u("Comptes")},
        {u("ecoles"), u("Écoles")},
        {u("pieces-comptables"), u("Pièces comptables")},
        {u("produits"), u("Produits")},
        {u("matieres"), u("Matières")},
        {u("inscriptions"), u("Inscriptions")},
    };
    return libelles;
}

const QHash<QString, std::pair<QString, QString>>& PERSONNE_DE() {
    static const QHash<QString, std::pair<QString, QString>> liens = {{u("inscriptions"), {u("eleve"), u("eleves")}}};
    return liens;
}

const QHash<QString, QString>& RESSOURCE_DE_LA_SECTION() {
    static const QHash<QString, QString> sections = {
        {u("eleves"), u("eleves")},
        {u("parents"), u("parents")},
        {u("enseignants"), u("enseignants")},
        {u("classes"), u("classes")},
        {u("encaissements"), u("encaissements")},
        {u("ecoles"), u("ecoles")},
        {u("personnel"), u("personnel")},
        {u("pieces"), u("pieces-comptables")},
    };
    return sections;
}

QString contexte_de(const QString& code, const QString& prefixe_ressource) {
    const QString candidat =
        code.startsWith(prefixe_ressource) ? code.mid(prefixe_ressource.size()) : RESSOURCE_DE_LA_SECTION().value(code);
    return LIBELLES().contains(candidat) ? candidat : QString();
}

QList<Resultat> chercher(const Lister& lister, const QString& terme, const QStringList& seules) {
    Recolte recolte(terme, seules);
    if (!recolte.active())
        return {};
    for (const Cible& cible : CIBLES()) {
        if (!recolte.cherche(cible))
            continue;
        int trouves = 0;
        for (const Json& ligne : lister(cible.ressource))
            if (!recolte.offrir(cible, ligne, trouves))
                break;
    }
    return std::move(recolte).resultats();
}

void installer(sqlite3* base) {
    if (connexion_de(base))
        return;
    auto refus = [base] {
        return Erreur(QStringLiteral("La recherche n'a pas pu s'installer sur la base locale : ") +
                      QString::fromUtf8(sqlite3_errmsg(base)) + QLatin1Char('.'));
    };
    constexpr int drapeaux = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(base, "plat", 1, drapeaux, nullptr, sql_plat, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        throw refus();
    // The connection's bookkeeping goes with this function: SQLite hands it back to `oublier` when
    // the connection closes (or at once, when the function cannot be made).
    auto* connexion = new Connexion;
    if (sqlite3_create_function_v2(base, FONCTION_TEXTE, 2, drapeaux, connexion, sql_texte, nullptr, nullptr,
                                   oublier) != SQLITE_OK)
        throw refus();
    // The search texts (about 60 bytes a row) stay in the temporary schema's own cache rather than
    // going back and forth to its file; the mirror's cache is not touched.
    char* erreur = nullptr;
    sqlite3_exec(base, "PRAGMA temp.cache_size = -65536", nullptr, nullptr, &erreur);
    sqlite3_free(erreur);
    const std::lock_guard<std::mutex> garde(verrou());
    connexions()[base] = connexion;
}

QList<Resultat> chercher(miroir::Miroir& miroir, const QString& terme, const Portee& portee,
                         const QStringList& seules) {
    Recolte recolte(terme, seules);
    if (!recolte.active())
        return {};
    base::Connexion& base = miroir.connexion();
    installer(base.natif());
    Connexion& connexion = *connexion_de(base.natif());
    Empreinte maintenant{.compte = utf8(miroir.compte()), .changements = sqlite3_total_changes64(base.natif())};
    {
        base::Requete version = base.preparer("PRAGMA main.data_version");
        if (version.pas())
            maintenant.version = version.entier(0);
    }
    const QStringList annees = ensemble(portee.annees);
    for (const Cible& cible : CIBLES()) {
        if (!recolte.cherche(cible))
            continue;
        const std::string table = utf8(miroir.table(cible.ressource));
        tenir_les_textes(base, connexion, table, cible, maintenant);
        base::Requete trouvees = base.preparer(candidats(table, recolte.mots().size()));
        for (qsizetype i = 0; i < recolte.mots().size(); ++i)
            trouvees.lier(static_cast<int>(i + 1), recolte.mots()[i]);
        base::Requete vue = base.preparer(ligne_vue(table, !portee.ecole.isEmpty(), annees.size()));
        int i = 1;
        vue.lier(++i, maintenant.compte);
        if (!portee.ecole.isEmpty()) {
            vue.lier(++i, portee.ecole);
            vue.lier(++i, portee.ecole);
        }
        for (int fois = 0; fois < 2 && !annees.isEmpty(); ++fois)
            for (const QString& a : annees)
                vue.lier(++i, a);
        int trouves = 0;
        while (trouvees.pas()) {
            vue.reinitialiser();
            vue.lier(1, trouvees.entier(0));
            if (!vue.pas())
                continue; // not in the school or the year viewed
            std::optional<Json> ligne = json::lire(vue.texte(0));
            if (!ligne)
                continue; // a damaged row is not a result
            if (!annees.isEmpty())
                miroir::projeter_l_annee(*ligne, annees);
            if (!recolte.offrir(cible, *ligne, trouves))
                break;
        }
    }
    return std::move(recolte).resultats();
}

} // namespace recherche
