// Rows written into the mirror: taken apart for storing, stored or replaced, changed locally, removed and purged.
#include "stockage/miroir.h"

#include "socle/valeurs.h"
#include "stockage/geo.h"
#include "stockage/miroir_interne.h"
#include "stockage/recherche.h"

#include <unordered_map>

namespace miroir {

using interne::champs_de;
using interne::ChampsDeLigne;
using interne::CHANGER_LA_VERSION;
using interne::cles_en_colonnes;
using interne::colonne_de;
using interne::ecrire_ligne;
using interne::position_de;
using interne::texte_utf8;
using interne::utf8;

namespace {

// How a key's column is filled for one row: the value bound as it is, or (for a list, an object,
// a real, an integer beyond SQLite's own, a text holding a NUL, or a row the general library
// wrote) SQLite's own reading of the stored text, so that both stay exactly the same.
bool par_sqlite(const Json* v) {
    if (!v) return false;
    switch (v->type()) {
    case Json::value_t::null:
    case Json::value_t::boolean: return false;
    case Json::value_t::number_integer: return v->get<long long>() == INT64_MIN;
    case Json::value_t::number_unsigned:
        return v->get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX);
    case Json::value_t::string: return v->get_ref<const std::string&>().find('\0') != std::string::npos;
    default: return true;
    }
}

// The row's position (longitude, latitude) when its resource carries one and both values read as
// numbers.
std::optional<std::pair<double, double>> coordonnees(const Position& p, const Json& ligne) {
    const Json& lat = valeurs::champ(ligne, p.latitude);
    const Json& lon = valeurs::champ(ligne, p.longitude);
    if (lat.is_null() || lon.is_null()) return std::nullopt;
    if (!(lat.is_number() || lat.is_string()) || !(lon.is_number() || lon.is_string())) return std::nullopt;
    const auto y = valeurs::reel(lat);
    const auto x = valeurs::reel(lon);
    if (!x || !y) return std::nullopt;
    return std::make_pair(*x, *y);
}

std::vector<LignePreparee> preparer_lignes(std::string_view r, const Json* debut, const Json* fin) {
    const std::vector<std::string_view> cles = cles_en_colonnes(r);
    const Position* position = position_de(r);
    const recherche::Cible* cible =
        recherche::cible_de_la_table(nom_table(QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size()))));
    std::vector<const Json*> valeurs_cles(cles.size());  // per key column: the value, or null when absent
    std::vector<LignePreparee> preparees;
    preparees.reserve(static_cast<size_t>(fin - debut));
    // A value's text, the string itself when it is one.
    auto texte = [](const Json& v) { return v.is_string() ? v.get_ref<const std::string&>() : texte_utf8(v); };
    interne::compter_les_decodages(fin - debut);
    for (const Json* l = debut; l != fin; ++l) {
        if (!l->is_object()) continue;
        const ChampsDeLigne champs = champs_de(*l, cles, valeurs_cles);
        if (!champs.id || valeurs::vide(*champs.id)) continue;
        LignePreparee& p = preparees.emplace_back();
        p.id = texte(*champs.id);
        if (champs.ecole && !valeurs::vide(*champs.ecole)) {
            p.ecole = texte(*champs.ecole);
        } else if (champs.ecole_id && !valeurs::vide(*champs.ecole_id)) {
            p.ecole = texte(*champs.ecole_id);
        }
        if (champs.mise_a_jour && !valeurs::vide(*champs.mise_a_jour)) p.mise_a_jour = texte(*champs.mise_a_jour);
        p.ecoles = interne::liste_des_ecoles(champs);
        // A row of one school that names others too (a family whose children were in several
        // schools of the group) is of each of them: its own school joins its list, which the
        // school filter then reads.
        if (p.ecole && p.ecoles && p.ecoles->size() > 1) {
            const std::string sienne = LISTE_SEPARATEUR + *p.ecole + LISTE_SEPARATEUR;
            if (p.ecoles->find(sienne) == std::string::npos) *p.ecoles += *p.ecole + LISTE_SEPARATEUR;
            p.ecole.reset();
        }
        p.annees = interne::liste_des_annees(champs);
        p.par_sqlite = !ecrire_ligne(*l, p.charge);
        for (size_t k = 0; k < cles.size() && !p.par_sqlite; ++k) p.par_sqlite = par_sqlite(valeurs_cles[k]);
        if (!p.par_sqlite) {
            p.cles.reserve(cles.size());
            for (const Json* v : valeurs_cles) p.cles.push_back(v ? *v : Json());
        }
        if (position) p.position = coordonnees(*position, *l);
        if (cible) p.texte = recherche::texte_de_recherche(*cible, *l);
    }
    return preparees;
}

}  // namespace

std::vector<LignePreparee> preparer(const QString& ressource, const Json& lignes) {
    if (!lignes.is_array()) return {};
    const auto& liste = lignes.get_ref<const Json::array_t&>();
    return preparer_lignes(utf8(ressource), liste.data(), liste.data() + liste.size());
}

int Miroir::poser(const QString& ressource, const std::vector<Json>& lignes, bool local,
                  std::optional<long long> generation) {
    return poser_preparees(ressource, preparer_lignes(utf8(ressource), lignes.data(), lignes.data() + lignes.size()),
                           local, generation);
}

int Miroir::poser(const QString& ressource, const Json& lignes, bool local, std::optional<long long> generation) {
    return poser_preparees(ressource, preparer(ressource, lignes), local, generation);
}

bool Miroir::cle_presente(const std::string& table) {
    // The catalogue is read again only when its version changed (any connection's DDL changes it).
    long long version = 0;
    {
        base::Requete q = connexion_.preparer("PRAGMA schema_version");
        if (q.pas()) version = q.entier(0);
    }
    const auto connue = cles_vues_.find(table);
    if (connue != cles_vues_.end() && connue->second.first == version) return connue->second.second;
    base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
    q.lier(1, table + "_cle");
    const bool presente = q.pas();
    cles_vues_[table] = {version, presente};
    return presente;
}

int Miroir::poser_preparees(const QString& ressource, const std::vector<LignePreparee>& lignes, bool local,
                            std::optional<long long> generation) {
    const QString nom = table(ressource);
    // Nothing to write: no transaction is opened.
    if (lignes.empty()) return 0;
    const std::string t = utf8(nom);
    const std::string r = utf8(ressource);
    const std::vector<std::string_view> cles = cles_en_colonnes(r);
    const size_t n_cles = cles.size();

    // Prepared statements, stepped once per row inside one transaction: with SQLite this is quicker
    // than statements of many rows, whose VALUES lists are materialised first.
    // Parameters: ?1 the account, ?2 the id, ?3 the school, ?4 updated_at, ?5 the text, ?6 local,
    // ?7 the generation, ?8 the account's number, then the key columns' values (?9, ?10...), then
    // the rowid of a row this object knows it stored, then the lists of schools and of years. Each statement has a
    // second form for the rare row whose key values are left to SQLite's own reading of the stored text (json_extract
    // on ?5); the first form never parses the text.
    const int p_rowid = static_cast<int>(9 + n_cles);
    const int p_ecoles = p_rowid + 1;
    const int p_annees = p_rowid + 2;
    const std::string listes = ", " + std::string(COLONNE_ECOLES) + ", " + std::string(COLONNE_ANNEES);
    const std::string valeurs_des_listes = ", ?" + std::to_string(p_ecoles) + ", ?" + std::to_string(p_annees);
    const std::string listes_affectees = ", " + std::string(COLONNE_ECOLES) + " = ?" + std::to_string(p_ecoles) + ", " +
                                         std::string(COLONNE_ANNEES) + " = ?" + std::to_string(p_annees);
    const std::string listes_inchangees = " AND " + std::string(COLONNE_ECOLES) + " IS ?" + std::to_string(p_ecoles) +
                                          " AND " + std::string(COLONNE_ANNEES) + " IS ?" + std::to_string(p_annees);
    struct Instructions {
        std::string insertion, ajout, recherche, mise_a_jour, remplacement;
    };
    auto instructions = [&](bool par_le_texte) {
        std::string noms;
        std::string valeurs_sql;
        std::string affectations = listes_affectees;
        std::string inchangees = listes_inchangees;
        for (size_t k = 0; k < cles.size(); ++k) {
            const std::string c = colonne_de(cles[k]);
            const std::string valeur =
                par_le_texte ? "json_extract(?5, '$." + std::string(cles[k]) + "')" : "?" + std::to_string(9 + k);
            noms += ", " + c;
            valeurs_sql += ", " + valeur;
            affectations += ", " + c + " = " + valeur;
            inchangees += " AND " + c + " IS " + valeur + " AND typeof(" + c + ") = typeof(" + valeur + ")";
        }
        const std::string ajout =
            "INSERT INTO " + t + " (compte, id, ecole_id, updated_at, charge, local, generation, n_compte" + noms +
            listes + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8" + valeurs_sql + valeurs_des_listes + ")";
        const std::string mise_a_jour = "UPDATE " + t +
                                        " SET ecole_id = ?3, updated_at = ?4, charge = ?5, local = ?6, "
                                        "generation = COALESCE(?7, generation)" +
                                        affectations;
        return Instructions{ajout + " ON CONFLICT (n_compte, id) DO NOTHING", ajout,
                            "SELECT rowid, ecole_id IS ?3" + inchangees + ", charge IS ?5 FROM " + t +
                                " WHERE n_compte = ?8 AND id = ?2",
                            mise_a_jour + " WHERE n_compte = ?8 AND id = ?2",
                            mise_a_jour + " WHERE rowid = ?" + std::to_string(p_rowid) +
                                " AND n_compte = ?8 AND id = ?2"};
    };
    const bool avec_position = geo_ && position_de(r);
    int ecrites = 0;
    connexion_.transaction([&] {
        // A table left without its unique key: by this object, for a first fill, the rows are only
        // appended; by another (a fill under way elsewhere, or cut short by a crash), its indexes
        // are built first, inside this transaction.
        std::unordered_map<std::string, long long>* ajoutees = nullptr;
        const auto sans_cle = sans_cle_.find(t);
        if (!cle_presente(t)) {
            if (sans_cle != sans_cle_.end()) {
                SansCle& etat = sans_cle->second;
                ajoutees = &etat.rangees;
                if (local || !generation || (etat.generation && *etat.generation != *generation)) {
                    etat.melee = true;
                } else {
                    etat.generation = generation;
                }
            } else {
                tables_.remove(nom);
                table(ressource);
            }
        } else if (sans_cle != sans_cle_.end()) {
            sans_cle_.erase(sans_cle);  // built again by another connection
        }
        struct Requetes {
            std::optional<base::Requete> insertion, recherche, mise_a_jour;
        };
        auto preparer_requetes = [&](const Instructions& i) {
            Requetes q;
            if (ajoutees) {
                q.insertion.emplace(connexion_.preparer(i.ajout));
                q.mise_a_jour.emplace(connexion_.preparer(i.remplacement));
            } else {
                q.insertion.emplace(connexion_.preparer(i.insertion));
                q.recherche.emplace(connexion_.preparer(i.recherche));
                q.mise_a_jour.emplace(connexion_.preparer(i.mise_a_jour));
            }
            return q;
        };
        Requetes directes = preparer_requetes(instructions(false));
        std::optional<Requetes> par_le_texte;
        // A row already stored whose school and key columns stay as they are (a page pulled again,
        // a row changed in its other values) is rewritten in place: no index is touched.
        std::optional<base::Requete> reecriture;
        if (!ajoutees) {
            reecriture.emplace(connexion_.preparer(
                "UPDATE " + t +
                " SET updated_at = ?2, charge = ?3, local = ?4, generation = COALESCE(?5, generation) "
                "WHERE rowid = ?1"));
        }
        std::optional<base::Requete> position;
        if (avec_position) {
            position.emplace(connexion_.preparer(
                ajoutees ? "UPDATE " + t + " SET position = MakePoint(?, ?, ?) WHERE rowid = ?"
                         : "UPDATE " + t + " SET position = MakePoint(?, ?, ?) WHERE n_compte = ? AND id = ?"));
        }
        // The search text of a row goes in beside it; an unchanged JSON keeps its text.
        std::optional<base::Requete> texte;
        if (recherche::cible_de_la_table(nom)) {
            texte.emplace(connexion_.preparer("INSERT OR REPLACE INTO " + std::string(PREFIXE_TEXTES) + t +
                                              " (rid, texte) VALUES (?, ?)"));
        }
        bool textes_ecrits = false;
        auto poser_le_texte = [&](const LignePreparee& l, long long rid) {
            if (!texte) return;
            textes_ecrits = true;
            texte->lier(1, rid).lier_statique(2, l.texte ? std::string_view(*l.texte) : std::string_view());
            texte->executer();
            texte->reinitialiser();
        };
        const long long drapeau_local = local ? 1 : 0;
        for (const LignePreparee& l : lignes) {
            // SQLite reads the row's text again for its key columns.
            if (l.par_sqlite) interne::compter_les_decodages(1);
            if (l.par_sqlite && !par_le_texte) par_le_texte.emplace(preparer_requetes(instructions(true)));
            Requetes& q = l.par_sqlite ? *par_le_texte : directes;
            auto lier = [&](base::Requete& q) {
                q.lier_statique(1, compte_utf8_).lier_statique(2, l.id);
                if (l.ecole) {
                    q.lier_statique(3, *l.ecole);
                } else {
                    q.lier(3, nullptr);
                }
                q.lier_statique(4, l.mise_a_jour).lier_statique(5, l.charge);
                q.lier(6, drapeau_local).lier(7, generation).lier(8, numero_);
                for (const auto& [i, liste] : {std::pair{p_ecoles, &l.ecoles}, std::pair{p_annees, &l.annees}}) {
                    if (*liste) {
                        q.lier_statique(i, **liste);
                    } else {
                        q.lier(i, nullptr);
                    }
                }
                if (l.par_sqlite) return;
                for (size_t k = 0; k < l.cles.size(); ++k) {
                    const int i = static_cast<int>(9 + k);
                    const Json& v = l.cles[k];
                    if (v.is_string()) {
                        q.lier_statique(i, v.get_ref<const std::string&>());
                    } else {
                        q.lier(i, v);
                    }
                }
            };
            ++ecrites;
            if (ajoutees) {
                // The row this object stored under this identifier, when it is still there, is
                // replaced; otherwise the row is appended.
                const auto [connue, nouvelle] = ajoutees->try_emplace(l.id, 0);
                bool remplacee = false;
                if (!nouvelle) {
                    lier(*q.mise_a_jour);
                    q.mise_a_jour->lier(p_rowid, connue->second);
                    q.mise_a_jour->executer();
                    q.mise_a_jour->reinitialiser();
                    remplacee = connexion_.changements() > 0;
                }
                if (!remplacee) {
                    lier(*q.insertion);
                    q.insertion->executer();
                    q.insertion->reinitialiser();
                    connue->second = connexion_.dernier_rowid();
                }
                poser_le_texte(l, connue->second);
                if (position && l.position) {
                    position->lier(1, l.position->first).lier(2, l.position->second).lier(3, geo::SRID);
                    position->lier(4, connue->second);
                    position->executer();
                    position->reinitialiser();
                }
                continue;
            }
            lier(*q.insertion);
            q.insertion->executer();
            q.insertion->reinitialiser();
            if (connexion_.changements() > 0) {
                poser_le_texte(l, connexion_.dernier_rowid());
                continue;
            }
            // Stored already.
            std::optional<long long> en_place;
            long long rangee = 0;
            bool meme_charge = false;
            lier(*q.recherche);
            if (q.recherche->pas()) {
                rangee = q.recherche->entier(0);
                if (q.recherche->entier(1) != 0) en_place = rangee;
                meme_charge = q.recherche->entier(2) != 0;
            }
            q.recherche->reinitialiser();
            if (en_place) {
                reecriture->lier(1, *en_place).lier_statique(2, l.mise_a_jour).lier_statique(3, l.charge);
                reecriture->lier(4, drapeau_local).lier(5, generation);
                reecriture->executer();
                reecriture->reinitialiser();
            } else {
                lier(*q.mise_a_jour);
                q.mise_a_jour->executer();
                q.mise_a_jour->reinitialiser();
            }
            // A changed JSON has lost its text (the base takes it away): the new one goes in.
            if (!meme_charge) poser_le_texte(l, rangee);
        }
        if (textes_ecrits) {
            base::Requete version = connexion_.preparer(CHANGER_LA_VERSION);
            version.lier(1, std::string_view(t));
            version.executer();
        }
        if (position && !ajoutees) {
            for (const LignePreparee& l : lignes) {
                if (!l.position) continue;
                position->lier(1, l.position->first).lier(2, l.position->second).lier(3, geo::SRID);
                position->lier(4, numero_).lier_statique(5, l.id);
                position->executer();
                position->reinitialiser();
            }
        }
    });
    return ecrites;
}

Json Miroir::modifier_localement(const QString& ressource, const QString& identifiant, const Json& changements) {
    Json ligne = lire(ressource, identifiant).value_or(Json::object());
    if (!ligne.is_object() || ligne.empty()) ligne = Json{{"id", utf8(identifiant)}};
    if (changements.is_object()) {
        for (const auto& [cle, valeur] : changements.items()) ligne[cle] = valeur;
    }
    poser(ressource, std::vector<Json>{ligne}, true);
    return ligne;
}

int Miroir::retirer(const QString& ressource, const QStringList& identifiants) {
    const std::string t = utf8(table(ressource));
    return connexion_.transaction([&] {
        int retires = 0;
        base::Requete r = connexion_.preparer("DELETE FROM " + t + " WHERE n_compte = ? AND id = ?");
        for (const QString& id : identifiants) {
            r.lier(1, numero_).lier(2, id);
            r.executer();
            r.reinitialiser();
            retires += static_cast<int>(connexion_.changements());
        }
        return retires;
    });
}

int Miroir::purger_non_revus(const QString& ressource, long long generation, const QSet<QString>& proteges) {
    const std::string t = utf8(table(ressource));
    const auto sans_cle = sans_cle_.find(t);
    if (sans_cle != sans_cle_.end() && !cle_presente(t)) {
        // Filled from empty by this object alone (any other writer would have built the key):
        // when every row went in with this generation and as not local, none is to remove.
        const SansCle& etat = sans_cle->second;
        if (!etat.melee && (!etat.generation || *etat.generation == generation)) return 0;
        // Otherwise the identifiers are looked up one by one: the indexes come first.
        retablir_les_index(ressource);
    }
    QStringList a_retirer;
    {
        base::Requete r = connexion_.preparer("SELECT id FROM " + t +
                                              " WHERE n_compte = ? AND local = 0 AND (generation IS NULL OR "
                                              "generation != ?)");
        r.lier(1, numero_).lier(2, generation);
        while (r.pas()) {
            const QString id = r.qtexte(0);
            if (!proteges.contains(id)) a_retirer << id;
        }
    }
    if (a_retirer.isEmpty()) return 0;
    return retirer(ressource, a_retirer);
}

}  // namespace miroir
