#include "stockage/recherche.h"
#include "socle/litteral.h"

#include "socle/erreurs.h"
#include "socle/texte.h"
#include "socle/valeurs.h"
#include "stockage/base.h"
#include "stockage/miroir.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace recherche {

namespace {

using litteral::u;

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
        if (mots_.isEmpty() || valeurs::longueur(sans_espaces) < MIN_TERME) mots_.clear();
        plafond_ = seules.isEmpty() ? MAX_PAR_CIBLE : MAX_DANS_LE_CONTEXTE;
    }

    // Whether a search runs at all.
    bool active() const { return !mots_.isEmpty(); }
    const QStringList& mots() const { return mots_; }
    bool cherche(const Cible& cible) const { return seules_.isEmpty() || seules_.contains(cible.ressource); }

    // Offers one row of the target; false once the target has its cap of results.
    bool offrir(const Cible& cible, const Json& ligne, int& trouves) {
        QStringList valeurs_cherchees;
        for (const QString& cle : cible.cles) valeurs_cherchees.append(en_texte(ligne, cle));
        const QString corpus = texte::plat(valeurs_cherchees.join(QLatin1Char(' ')));
        for (const QString& m : mots_)
            if (!corpus.contains(m)) return true;

        // One result per person: not when the person herself is listed, not twice through
        // rows of this target.
        QString personne;
        const auto lien = PERSONNE_DE().constFind(cible.ressource);
        if (lien != PERSONNE_DE().cend()) {
            personne = en_texte(ligne, lien->first);
            if (identifiants_.contains({lien->second, personne})) return true;
            if (!personne.isEmpty() && personnes_.contains({cible.ressource, personne})) return true;
        }

        Resultat r{.ressource = cible.ressource,
                   .genre = cible.genre,
                   .identifiant = en_texte(ligne, QStringLiteral("id")),
                   .titre = valeurs_cherchees.value(0),
                   .personne = personne};
        if (r.titre.isEmpty()) r.titre = r.identifiant;
        QStringList details;
        for (const QString& cle : cible.details) {
            const QString v = en_texte(ligne, cle);
            if (!v.isEmpty()) details.append(v);
        }
        r.sous_titre = details.join(QStringLiteral(" · "));
        identifiants_.insert({r.ressource, r.identifiant});
        if (!personne.isEmpty()) personnes_.insert({r.ressource, personne});
        resultats_.append(std::move(r));
        return ++trouves < plafond_;
    }

    QList<Resultat> resultats() && { return std::move(resultats_); }

private:
    QStringList seules_;
    QStringList mots_;
    int plafond_ = MAX_PAR_CIBLE;
    QList<Resultat> resultats_;
    QSet<std::pair<QString, QString>> identifiants_;  // (resource, id) of every result
    QSet<std::pair<QString, QString>> personnes_;     // (resource, person) of results with a person
};

// ---- The mirror road ----

std::string utf8(const QString& s) { return json::utf8(s); }

// The year set: distinct non-empty identifiers, in order.
QStringList ensemble(const QStringList& annees) {
    QStringList e;
    for (const QString& a : annees)
        if (!a.isEmpty() && !e.contains(a)) e.append(a);
    return e;
}

// The words are looked for in the search texts the mirror keeps beside the rows of each target
// (`miroir::Miroir::textes`), as this connection last read them: one text per row, holding the
// row's matching text as the rule above makes it, then the same for each year of its `par_annee`,
// one per line. A row whose text holds every word is a candidate; it is read, shown in the viewed
// year, and the rule above decides. The texts hold at least what the rule reads in any viewed year, so no row that
// matches is ever left out.

// plat(valeur): the folded text of a value, as every search and sort of the workstation folds.
void sql_plat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        QString texte;
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL: sqlite3_result_null(ctx); return;
        case SQLITE_INTEGER: texte = QString::number(sqlite3_value_int64(argv[0])); break;
        case SQLITE_FLOAT: texte = valeurs::texte(Json(sqlite3_value_double(argv[0]))); break;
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

// The search texts of one table as a connection last read them, held in memory between searches
// (about 70 bytes a row): every text after the other, each ended by a NUL, with the rowid and the
// start of each. They are read again, whole, when the mirror's mark of the table's texts
// (`Miroir::version_des_textes`) is no longer the one they were read under.
struct TextesLus {
    long long version = 0;
    bool lus = false;
    std::string tout;
    std::vector<long long> rids;
    std::vector<std::size_t> debuts;
};

// What the search keeps for one connection: it goes when the connection closes.
struct Connexion {
    std::map<std::string, TextesLus> tables;
};

// Never destroyed: a base still open when the program ends closes after every static object is
// gone, and its closing comes back here.
std::mutex& verrou() {
    static auto* m = new std::mutex;
    return *m;
}

std::map<sqlite3*, std::unique_ptr<Connexion>>& connexions() {
    static auto* c = new std::map<sqlite3*, std::unique_ptr<Connexion>>;
    return *c;
}

// Called by SQLite when the connection closes (or at once, when the function cannot be made).
void oublier(void* p) {
    std::unique_ptr<Connexion> partie;
    const std::lock_guard<std::mutex> garde(verrou());
    const auto i = connexions().find(static_cast<sqlite3*>(p));
    if (i != connexions().end()) {
        partie = std::move(i->second);
        connexions().erase(i);
    }
}

Connexion* connexion_de(sqlite3* base) {
    const std::lock_guard<std::mutex> garde(verrou());
    const auto i = connexions().find(base);
    return i == connexions().end() ? nullptr : i->second.get();
}

TextesLus& textes_lus(base::Connexion& base, Connexion& connexion, const std::string& textes, long long version) {
    TextesLus& t = connexion.tables[textes];
    if (t.lus && t.version == version) return t;
    t = TextesLus();
    base::Requete q = base.preparer("SELECT rid, texte FROM main." + textes + " ORDER BY rid");
    while (q.pas()) {
        t.rids.push_back(q.entier(0));
        t.debuts.push_back(t.tout.size());
        t.tout.append(q.texte(1));
        t.tout.push_back('\0');
    }
    t.debuts.push_back(t.tout.size());
    t.tout.shrink_to_fit();
    t.version = version;
    t.lus = true;
    return t;
}

// The rowids whose text holds every word, in order, handed one by one to `prendre` until it says
// to stop. The longest word is looked for through the whole table's texts at once; each row it is
// found in is then checked for the other words.
void candidats(const TextesLus& t, const QStringList& mots, const std::function<bool(long long)>& prendre) {
    std::vector<std::string> m;
    for (const QString& mot : mots) m.push_back(utf8(mot));
    std::sort(m.begin(), m.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    const char* const debut = t.tout.data();
    const std::size_t n = t.tout.size();
    std::size_t pos = 0;
    while (pos < n) {
        const void* trouve = memmem(debut + pos, n - pos, m.front().data(), m.front().size());
        if (!trouve) return;
        const auto o = static_cast<std::size_t>(static_cast<const char*>(trouve) - debut);
        const auto k =
            static_cast<std::size_t>(std::upper_bound(t.debuts.begin(), t.debuts.end(), o) - t.debuts.begin()) - 1;
        const std::string_view texte(debut + t.debuts[k], t.debuts[k + 1] - t.debuts[k] - 1);
        pos = t.debuts[k + 1];
        bool tous = true;
        for (std::size_t i = 1; i < m.size() && tous; ++i) tous = texte.find(m[i]) != std::string_view::npos;
        if (tous && !prendre(t.rids[k])) return;
    }
}

// The year condition of one pupil row read by its number: the mirror's, or any year of its list,
// its own year column or not (the years bound three times).
std::string filtre_annee_de_ses_annees() {
    return "(" + miroir::FILTRE_ANNEE + " OR (" + std::string(miroir::COLONNE_ANNEES) + " IS NOT NULL AND " +
           miroir::FONCTION_DANS + "(" + std::string(miroir::COLONNE_ANNEES) + ", {marques})))";
}

// One of them, when the account sees it in the school and the year viewed (the mirror's own
// conditions).

std::string ligne_vue(const std::string& table, bool ecole, qsizetype annees, bool par_annee) {
    std::string sql = "SELECT charge FROM main." + table + " WHERE rowid = ? AND n_compte = ?";
    if (ecole) sql += " AND " + miroir::FILTRE_ECOLE;
    if (annees > 0)
        sql += " AND " + miroir::avec_marques(par_annee ? filtre_annee_de_ses_annees() : miroir::FILTRE_ANNEE,
                                              static_cast<size_t>(annees));
    return sql;
}

// The folded forms of the code points below U+0370 (ASCII, Latin and its extensions, the combining
// marks), made once by `texte::plat` itself. A text made of these alone folds as its characters
// fold one by one: their lower-case mappings need no context, and the only marks among them are
// non-spacing ones, which folding drops wherever canonical ordering would have put them.
constexpr char32_t PLIS_CONNUS = 0x370;

const std::array<std::string, PLIS_CONNUS>& plis() {
    static const std::array<std::string, PLIS_CONNUS> table = [] {
        std::array<std::string, PLIS_CONNUS> t;
        for (char32_t c = 0; c < PLIS_CONNUS; ++c) t[c] = texte::plat(QString::fromUcs4(&c, 1)).toUtf8().toStdString();
        return t;
    }();
    return table;
}

// Appends the folded form of a UTF-8 text made only of those code points; false, with `sortie`
// as it was, for any other text (another script, an invalid sequence), which `texte::plat` folds.
bool plier_vite(std::string_view s, std::string& sortie) {
    const std::size_t avant = sortie.size();
    const auto& table = plis();
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            sortie.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : static_cast<char>(c));
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xCD && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            const char32_t cp = (static_cast<char32_t>(c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            if (cp < PLIS_CONNUS) {
                sortie += table[cp];
                i += 2;
                continue;
            }
        }
        sortie.resize(avant);
        return false;
    }
    return true;
}

// The matching text of a row (the rule's step 7) in UTF-8, the values of `annee` laid over the
// row's when given.
void corpus(const Cible& cible, const std::vector<std::string>& cles, const Json& ligne, const Json* annee,
            std::string& sortie) {
    auto valeur = [&](qsizetype k) -> const Json& {
        const std::string& c = cles[static_cast<std::size_t>(k)];
        if (annee) {
            const auto i = annee->find(c);
            if (i != annee->end()) return *i;
        }
        return valeurs::champ(ligne, c);
    };
    const std::size_t avant = sortie.size();
    bool vite = true;
    for (qsizetype k = 0; k < cible.cles.size() && vite; ++k) {
        if (k > 0) sortie.push_back(' ');
        const Json& v = valeur(k);
        if (valeurs::vide(v)) continue;
        vite = v.is_string() ? plier_vite(v.get_ref<const std::string&>(), sortie)
                             : plier_vite(utf8(valeurs::texte(v)), sortie);
    }
    if (vite) return;
    sortie.resize(avant);
    QStringList valeurs_cherchees;
    for (qsizetype k = 0; k < cible.cles.size(); ++k) {
        const Json& v = valeur(k);
        valeurs_cherchees.append(valeurs::vide(v) ? QString() : valeurs::texte(v));
    }
    sortie += texte::plat(valeurs_cherchees.join(QLatin1Char(' '))).toUtf8().toStdString();
}

}  // namespace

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
    if (!recolte.active()) return {};
    for (const Cible& cible : CIBLES()) {
        if (!recolte.cherche(cible)) continue;
        int trouves = 0;
        for (const Json& ligne : lister(cible.ressource))
            if (!recolte.offrir(cible, ligne, trouves)) break;
    }
    return std::move(recolte).resultats();
}

const Cible* cible_de_la_table(const QString& table) {
    for (const Cible& c : CIBLES())
        if (miroir::nom_table(c.ressource) == table) return &c;
    return nullptr;
}

std::string regle(const Cible& cible) {
    // The version of the texts' form: changed whenever the texts would be made otherwise (the form
    // below, the folding), so that a base keeping texts of another form makes them again.
    return "1 " + utf8(cible.cles.join(QLatin1Char(' ')));
}

std::string texte_de_recherche(const Cible& cible, const Json& ligne) {
    std::string texte;
    if (!ligne.is_object()) return texte;
    // The searched keys in UTF-8, made once per target of the table.
    static const std::vector<std::vector<std::string>> cles_des_cibles = [] {
        std::vector<std::vector<std::string>> t;
        for (const Cible& c : CIBLES()) {
            std::vector<std::string> cles;
            for (const QString& cle : c.cles) cles.push_back(utf8(cle));
            t.push_back(std::move(cles));
        }
        return t;
    }();
    std::vector<std::string> autres;
    const std::vector<std::string>* cles = &autres;
    const Cible* premiere = CIBLES().data();
    const Cible* apres = premiere + CIBLES().size();
    const std::less<const Cible*> avant;
    if (!avant(&cible, premiere) && avant(&cible, apres)) {
        cles = &cles_des_cibles[static_cast<std::size_t>(&cible - premiere)];
    } else {
        for (const QString& cle : cible.cles) autres.push_back(utf8(cle));
    }
    corpus(cible, *cles, ligne, nullptr, texte);
    // The row as each year of its `par_annee` shows it (any of them may be the viewed year).
    const auto par_annee = ligne.find("par_annee");
    if (par_annee != ligne.end() && par_annee->is_object()) {
        for (const auto& [annee, entree] : par_annee->items()) {
            if (!entree.is_object()) continue;
            texte.push_back('\n');
            corpus(cible, *cles, ligne, &entree, texte);
        }
    }
    return texte;
}

void installer(sqlite3* base) {
    if (connexion_de(base)) return;
    auto refus = [base] {
        return Erreur(QStringLiteral("La recherche n'a pas pu s'installer sur la base locale : ") +
                      QString::fromUtf8(sqlite3_errmsg(base)) + QLatin1Char('.'));
    };
    {
        const std::lock_guard<std::mutex> garde(verrou());
        connexions()[base] = std::make_unique<Connexion>();
    }
    // What the search keeps for the connection goes with this function: SQLite hands it back to
    // `oublier` when the connection closes (or at once, when the function cannot be made).
    constexpr int drapeaux = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(base, "plat", 1, drapeaux, base, sql_plat, nullptr, nullptr, oublier) != SQLITE_OK)
        throw refus();
}

QList<Resultat> chercher(miroir::Miroir& miroir, const QString& terme, const Portee& portee,
                         const QStringList& seules) {
    Recolte recolte(terme, seules);
    if (!recolte.active()) return {};
    base::Connexion& base = miroir.connexion();
    installer(base.natif());
    const QStringList annees = ensemble(portee.annees);
    const long long numero = miroir.numero_du_compte();
    for (const Cible& cible : CIBLES()) {
        if (!recolte.cherche(cible)) continue;
        const std::string table = utf8(miroir.table(cible.ressource));
        const std::string textes = utf8(miroir.textes(cible.ressource));
        const TextesLus& lus =
            textes_lus(base, *connexion_de(base.natif()), textes, miroir.version_des_textes(cible.ressource));
        // A pupil is of each year his `par_annee` names.
        const bool par_annee = std::find(miroir::AVEC_PAR_ANNEE.begin(), miroir::AVEC_PAR_ANNEE.end(),
                                         utf8(cible.ressource)) != miroir::AVEC_PAR_ANNEE.end();
        base::Requete vue = base.preparer(ligne_vue(table, !portee.ecole.isEmpty(), annees.size(), par_annee));
        int i = 1;
        vue.lier(++i, numero);
        if (!portee.ecole.isEmpty()) {
            vue.lier(++i, portee.ecole);
            vue.lier(++i, portee.ecole);
        }
        for (int fois = 0; fois < (par_annee ? 3 : 2) && !annees.isEmpty(); ++fois)
            for (const QString& a : annees) vue.lier(++i, a);
        int trouves = 0;
        candidats(lus, recolte.mots(), [&](long long rid) {
            vue.reinitialiser();
            vue.lier(1, rid);
            if (!vue.pas()) return true;  // gone, another account's, or not in the school or the year viewed
            std::optional<Json> ligne = json::lire(vue.texte(0));
            if (!ligne) return true;  // a damaged row is not a result
            if (!annees.isEmpty()) miroir::projeter_l_annee(*ligne, annees);
            return recolte.offrir(cible, *ligne, trouves);
        });
    }
    return std::move(recolte).resultats();
}

}  // namespace recherche
