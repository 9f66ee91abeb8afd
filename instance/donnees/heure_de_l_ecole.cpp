/*
 * Finds the time zone of a school and the date it is there now. The school's row gives its
 * country, town and zone, `tableur` turns them into a zone, and the clock is read in that zone.
 * For a row of another resource, the school is first sought on the row itself, then through the
 * rows it refers to, and that school's day is returned.
 */
#include "donnees/heure_de_l_ecole.h"

#include "donnees/lignes.h"
#include "regles/tableur/tableur_fuseaux.h"
#include "socle/valeurs.h"

namespace instance::heure {

namespace {

QString fuseau_de(Lignes& lignes, const std::string& ecole) {
    const std::optional<Json> e = ecole.empty() ? std::nullopt : lignes.lire("ecoles", ecole);
    const auto lu = [&](const char* cle) {
        return e ? QString::fromStdString(texte_id(valeurs::champ(*e, cle))) : QString();
    };
    // An empty identifier or a missing school passes three empty texts, and `tableur` settles the
    // zone.
    return tableur::fuseau_de_l_ecole(lu("pays"), lu("ville"), lu("fuseau"));
}

}  // namespace

std::string fuseau(Services& s, const std::string& ecole) { return fuseau_de(s.lignes, ecole).toStdString(); }

std::string aujourdhui(Lignes& lignes, const Temps& temps, const std::string& ecole) {
    return tableur::jour_dans_le_fuseau(fuseau_de(lignes, ecole), temps.maintenant_us());
}

std::string aujourdhui(Services& s, const std::string& ecole) { return aujourdhui(s.lignes, s.temps, ecole); }

namespace {

std::string ecole_par_les_liens(Services& s, const Resolveur& resoudre, const std::string& ressource, const Json& ligne,
                                int pas) {
    if (!ligne.is_object()) return {};
    if (const auto it = ligne.find("ecole"); it != ligne.end())
        if (std::string e = texte_id(*it); !e.empty()) return e;
    // Tested after the row's own school, so a row two links away is still read but not followed
    // further; this also ends circular references.
    if (pas == 0) return {};
    const Ressource* r = s.schema.trouver(ressource);
    if (!r) return {};
    for (const Champ& c : r->champs) {
        if (c.genre != Genre::ref || c.cible.empty()) continue;
        const auto it = ligne.find(c.cle);
        if (it == ligne.end()) continue;
        const std::string v = texte_id(*it);
        if (v.empty()) continue;
        if (const Json* l = resoudre(c.cible, c.cle_cible, v))
            if (std::string e = ecole_par_les_liens(s, resoudre, c.cible, *l, pas - 1); !e.empty()) return e;
    }
    return {};
}

}  // namespace

std::string ecole_de_la_ligne(Services& s, const std::string& ressource, const Json& ligne) {
    return ecole_par_les_liens(s, s.resolveur(), ressource, ligne, 2);
}

std::string aujourdhui_de_la_ligne(Services& s, const std::string& ressource, const Json& ligne) {
    return aujourdhui(s, ecole_de_la_ligne(s, ressource, ligne));
}

}  // namespace instance::heure
