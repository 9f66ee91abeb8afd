#include "donnees/lignes.h"

#include <openssl/rand.h>

#include "socle/erreurs.h"

namespace instance {

namespace {

std::optional<Json> decoder(std::string_view texte) {
    auto v = json::lire(texte);
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

// A key written into a JSON path: only the keys of the resource table reach here, and they are
// letters, digits and underscores; anything else never matches.
bool cle_sure(std::string_view cle) {
    if (cle.empty())
        return false;
    for (char c : cle)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::optional<std::string> ecole_de(const Json& ligne) {
    const auto it = ligne.find("ecole");
    if (it == ligne.end())
        return std::nullopt;
    const std::string t = texte_id(*it);
    if (t.empty())
        return std::nullopt;
    return t;
}

} // namespace

std::string nouvel_identifiant() {
    unsigned char o[16];
    if (RAND_bytes(o, sizeof o) != 1)
        throw Erreur(QStringLiteral("La source d'aléa du système ne répond pas."));
    o[6] = static_cast<unsigned char>((o[6] & 0x0f) | 0x40);
    o[8] = static_cast<unsigned char>((o[8] & 0x3f) | 0x80);
    static const char chiffres[] = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            t.push_back('-');
        t.push_back(chiffres[o[i] >> 4]);
        t.push_back(chiffres[o[i] & 15]);
    }
    return t;
}

std::string texte_id(const Json& valeur) {
    if (valeur.is_string())
        return valeur.get<std::string>();
    if (valeur.is_number_integer())
        return std::to_string(valeur.get<long long>());
    return {};
}

Lignes::Lignes(Base& base, Temps& temps) : base_(base), temps_(temps) {}

void Lignes::creer_tables(bool index) {
    base_.executer("CREATE TABLE IF NOT EXISTS lignes ("
                   " rid INTEGER PRIMARY KEY, ressource TEXT NOT NULL, id TEXT NOT NULL, ecole TEXT, annee TEXT,"
                   " reference_client TEXT, modifie_us INTEGER NOT NULL, charge TEXT NOT NULL);"
                   "CREATE TABLE IF NOT EXISTS supprimes ("
                   " ressource TEXT NOT NULL, id TEXT NOT NULL, ecole TEXT, supprime_us INTEGER NOT NULL,"
                   " PRIMARY KEY (ressource, id));"
                   "CREATE INDEX IF NOT EXISTS supprimes_dates ON supprimes (ressource, supprime_us);"
                   "CREATE TABLE IF NOT EXISTS fichiers ("
                   " ressource TEXT NOT NULL, id TEXT NOT NULL, cle TEXT NOT NULL, base64 TEXT NOT NULL,"
                   " PRIMARY KEY (ressource, id, cle));");
    if (!index)
        return;
    base_.executer("CREATE UNIQUE INDEX IF NOT EXISTS lignes_ids ON lignes (ressource, id);"
                   "CREATE INDEX IF NOT EXISTS lignes_par_ressource ON lignes (ressource);"
                   "CREATE INDEX IF NOT EXISTS lignes_modifiees ON lignes (ressource, modifie_us);"
                   "CREATE UNIQUE INDEX IF NOT EXISTS lignes_references ON lignes (ressource, reference_client)"
                   " WHERE reference_client IS NOT NULL;");
}

std::optional<Json> Lignes::lire(std::string_view ressource, std::string_view id) {
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 AND id = ?2");
    q.lier(1, ressource).lier(2, id);
    if (!q.pas())
        return std::nullopt;
    return decoder(q.vue(0));
}

bool Lignes::existe(std::string_view ressource, std::string_view id) {
    auto q = base_.preparer("SELECT 1 FROM lignes WHERE ressource = ?1 AND id = ?2");
    q.lier(1, ressource).lier(2, id);
    return q.pas();
}

std::optional<Json> Lignes::chercher(std::string_view ressource, std::string_view cle, std::string_view valeur) {
    if (cle == "id")
        return lire(ressource, valeur);
    if (!cle_sure(cle))
        return std::nullopt;
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 AND json_extract(charge, '$.' || ?2) = ?3 "
                            "ORDER BY rid LIMIT 1");
    q.lier(1, ressource).lier(2, cle).lier(3, valeur);
    if (!q.pas())
        return std::nullopt;
    return decoder(q.vue(0));
}

std::optional<Json> Lignes::par_reference(std::string_view ressource, std::string_view reference) {
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 AND reference_client = ?2");
    q.lier(1, ressource).lier(2, reference);
    if (!q.pas())
        return std::nullopt;
    return decoder(q.vue(0));
}

std::vector<Json> Lignes::toutes(std::string_view ressource) {
    std::vector<Json> resultat;
    auto q = base_.preparer("SELECT charge FROM lignes WHERE ressource = ?1 ORDER BY rid");
    q.lier(1, ressource);
    while (q.pas())
        if (auto v = decoder(q.vue(0)))
            resultat.push_back(std::move(*v));
    return resultat;
}

void Lignes::ecrire(std::string_view ressource, Json& ligne) {
    enregistrer(ressource, ligne, temps_.estampille(), true);
}

void Lignes::inserer(std::string_view ressource, Json& ligne, std::int64_t modifie_us) {
    enregistrer(ressource, ligne, modifie_us, false);
}

void Lignes::enregistrer(std::string_view ressource, Json& ligne, std::int64_t us, bool remplacer) {
    ligne["updated_at"] = temps::texte(us);
    static const Json nul;
    const auto cle = [&](const char* k) -> const Json& {
        const auto it = ligne.find(k);
        return it == ligne.end() ? nul : *it;
    };
    const std::string id = texte_id(cle("id"));
    const std::optional<std::string> ecole = ecole_de(ligne);
    const std::string annee = texte_id(cle("annee_scolaire"));
    const std::string reference = texte_id(cle("reference_client"));
    auto q = base_.preparer(
        remplacer ? "INSERT INTO lignes (ressource, id, ecole, annee, reference_client, modifie_us, charge)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
                    " ON CONFLICT (ressource, id) DO UPDATE SET ecole = excluded.ecole, annee = excluded.annee,"
                    " reference_client = excluded.reference_client, modifie_us = excluded.modifie_us,"
                    " charge = excluded.charge"
                  : "INSERT INTO lignes (ressource, id, ecole, annee, reference_client, modifie_us, charge)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    q.lier(1, ressource).lier(2, id);
    if (ecole)
        q.lier(3, *ecole);
    else
        q.lier_nul(3);
    if (annee.empty())
        q.lier_nul(4);
    else
        q.lier(4, annee);
    if (reference.empty())
        q.lier_nul(5);
    else
        q.lier(5, reference);
    q.lier(6, us).lier(7, ligne.dump(-1, ' ', false, Json::error_handler_t::replace));
    q.faire();
    if (remplacer) {
        auto r = base_.preparer("DELETE FROM supprimes WHERE ressource = ?1 AND id = ?2");
        r.lier(1, ressource).lier(2, id);
        r.faire();
    }
}

void Lignes::supprimer(std::string_view ressource, std::string_view id) {
    std::optional<std::string> ecole;
    {
        auto q = base_.preparer("SELECT ecole FROM lignes WHERE ressource = ?1 AND id = ?2");
        q.lier(1, ressource).lier(2, id);
        if (!q.pas())
            return;
        if (!q.nul(0))
            ecole = q.texte(0);
    }
    auto d = base_.preparer("DELETE FROM lignes WHERE ressource = ?1 AND id = ?2");
    d.lier(1, ressource).lier(2, id);
    d.faire();
    auto s =
        base_.preparer("INSERT OR REPLACE INTO supprimes (ressource, id, ecole, supprime_us) VALUES (?1, ?2, ?3, ?4)");
    s.lier(1, ressource).lier(2, id);
    if (ecole)
        s.lier(3, *ecole);
    else
        s.lier_nul(3);
    s.lier(4, temps_.estampille());
    s.faire();
}

bool Lignes::reference(std::string_view source, std::string_view cle, bool liste, std::string_view id,
                       std::string_view sauf) {
    if (!cle_sure(cle))
        return false;
    auto q = base_.preparer(
        liste ? "SELECT 1 FROM lignes WHERE ressource = ?1 AND id <> ?4 AND EXISTS (SELECT 1 FROM"
                " json_each(lignes.charge, '$.' || ?2) WHERE json_each.value = ?3) LIMIT 1"
              : "SELECT 1 FROM lignes WHERE ressource = ?1 AND id <> ?4 AND json_extract(charge, '$.' || ?2) = ?3"
                " LIMIT 1");
    q.lier(1, source).lier(2, cle).lier(3, id).lier(4, sauf);
    return q.pas();
}

std::vector<Json> Lignes::referencants(std::string_view source, std::string_view cle, bool liste,
                                      std::string_view id) {
    std::vector<Json> resultat;
    if (!cle_sure(cle))
        return resultat;
    auto q = base_.preparer(
        liste ? "SELECT charge FROM lignes WHERE ressource = ?1 AND EXISTS (SELECT 1 FROM"
                " json_each(lignes.charge, '$.' || ?2) WHERE json_each.value = ?3) ORDER BY rid"
              : "SELECT charge FROM lignes WHERE ressource = ?1 AND json_extract(charge, '$.' || ?2) = ?3 ORDER BY rid");
    q.lier(1, source).lier(2, cle).lier(3, id);
    while (q.pas())
        if (auto v = decoder(q.vue(0)))
            resultat.push_back(std::move(*v));
    return resultat;
}

void Lignes::poser_fichier(std::string_view ressource, std::string_view id, std::string_view cle,
                           std::string_view base64) {
    auto q = base_.preparer("INSERT OR REPLACE INTO fichiers (ressource, id, cle, base64) VALUES (?1, ?2, ?3, ?4)");
    q.lier(1, ressource).lier(2, id).lier(3, cle).lier(4, base64);
    q.pas();
}

std::optional<std::string> Lignes::fichier(std::string_view ressource, std::string_view id, std::string_view cle) {
    auto q = base_.preparer("SELECT base64 FROM fichiers WHERE ressource = ?1 AND id = ?2 AND cle = ?3");
    q.lier(1, ressource).lier(2, id).lier(3, cle);
    if (!q.pas())
        return std::nullopt;
    return std::string(q.vue(0));
}

Lignes::Page Lignes::page(std::string_view ressource, const Filtre& filtre, std::int64_t apres, int taille) {
    Page p;
    std::string conditions = " WHERE ressource = ?1";
    if (filtre.depuis_us)
        conditions += " AND modifie_us >= ?2";
    if (filtre.ecole)
        conditions += " AND (ecole = ?3 OR ecole IS NULL)";
    const auto lier = [&](Base::Instruction& q) {
        q.lier(1, ressource);
        if (filtre.depuis_us)
            q.lier(2, *filtre.depuis_us);
        if (filtre.ecole)
            q.lier(3, *filtre.ecole);
    };
    {
        auto q = base_.preparer("SELECT count(*) FROM lignes" + conditions);
        lier(q);
        if (q.pas())
            p.total = q.entier(0);
    }
    auto q = base_.preparer("SELECT rid, charge FROM lignes" + conditions + " AND rid > ?4 ORDER BY rid LIMIT ?5");
    lier(q);
    q.lier(4, apres).lier(5, static_cast<std::int64_t>(taille) + 1);
    p.resultats.push_back('[');
    std::int64_t dernier = apres;
    while (q.pas()) {
        if (p.nombre == taille) {
            p.apres = dernier;
            break;
        }
        if (p.nombre > 0)
            p.resultats.push_back(',');
        p.resultats.append(q.vue(1));
        dernier = q.entier(0);
        ++p.nombre;
    }
    p.resultats.push_back(']');
    return p;
}

Lignes::Lot Lignes::suite(std::string_view ressource, std::int64_t apres, int taille) {
    Lot l;
    l.dernier = apres;
    auto q = base_.preparer("SELECT rid, charge FROM lignes WHERE ressource = ?1 AND rid > ?2 ORDER BY rid LIMIT ?3");
    q.lier(1, ressource).lier(2, apres).lier(3, static_cast<std::int64_t>(taille) + 1);
    l.resultats.push_back('[');
    while (q.pas()) {
        if (l.nombre == taille) {
            l.encore = true;
            break;
        }
        if (l.nombre > 0)
            l.resultats.push_back(',');
        l.resultats.append(q.vue(1));
        l.dernier = q.entier(0);
        ++l.nombre;
    }
    l.resultats.push_back(']');
    return l;
}

std::int64_t Lignes::compter(std::string_view ressource, std::int64_t apres) {
    auto q = base_.preparer("SELECT count(*) FROM lignes WHERE ressource = ?1 AND rid > ?2");
    q.lier(1, ressource).lier(2, apres);
    return q.pas() ? q.entier(0) : 0;
}

std::vector<std::string> Lignes::supprimes(std::string_view ressource, const Filtre& filtre, int max) {
    std::vector<std::string> ids;
    std::string sql = "SELECT id FROM supprimes WHERE ressource = ?1 AND supprime_us >= ?2";
    if (filtre.ecole)
        sql += " AND (ecole = ?3 OR ecole IS NULL)";
    sql += " ORDER BY supprime_us LIMIT ?4";
    auto q = base_.preparer(sql);
    q.lier(1, ressource).lier(2, filtre.depuis_us.value_or(0));
    if (filtre.ecole)
        q.lier(3, *filtre.ecole);
    q.lier(4, static_cast<std::int64_t>(max));
    while (q.pas())
        ids.push_back(q.texte(0));
    return ids;
}

std::int64_t Lignes::derniere_estampille() {
    auto q = base_.preparer("SELECT max(coalesce((SELECT max(modifie_us) FROM lignes), 0),"
                            " coalesce((SELECT max(supprime_us) FROM supprimes), 0))");
    return q.pas() ? q.entier(0) : 0;
}

} // namespace instance
