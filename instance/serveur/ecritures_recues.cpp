#include "serveur/ecritures_recues.h"

#include "serveur/acces.h"

namespace instance::ecritures_recues {

namespace {

// A name longer than this is no workstation's: the write is applied as one without a name.
constexpr std::size_t NOM_MAX = 200;

}  // namespace

Reponse une_fois(Base& base, const Requete& requete, const std::function<Reponse()>& faire,
                 const std::function<void()>& applique) {
    const std::string nom = requete.entete(ENTETE);
    if (nom.empty() || nom.size() > NOM_MAX || requete.methode == "GET" || !requete.compte) return faire();
    base.executer("CREATE TABLE IF NOT EXISTS ecritures_recues (compte TEXT NOT NULL, nom TEXT NOT NULL, "
                  "methode TEXT NOT NULL, chemin TEXT NOT NULL, statut INTEGER NOT NULL, type TEXT NOT NULL, "
                  "corps TEXT NOT NULL, PRIMARY KEY (compte, nom))");
    const std::string& compte = requete.compte->identifiant;
    {
        auto q = base.preparer(
            "SELECT statut, type, corps FROM ecritures_recues WHERE compte = ?1 AND nom = ?2 AND methode = ?3 "
            "AND chemin = ?4");
        q.lier(1, compte).lier(2, nom).lier(3, requete.methode).lier(4, requete.chemin);
        if (q.pas()) {
            Reponse deja;
            deja.statut = static_cast<int>(q.entier(0));
            deja.type = q.texte(1);
            deja.corps = q.texte(2);
            return deja;
        }
    }
    // The handler's own transactions become savepoints of this one: what it applies and the name
    // it is applied under are committed together. What a handler keeps of a refusal (or of a
    // failure) is committed as it was before.
    Base::Transaction transaction(base);
    Reponse reponse;
    try {
        reponse = faire();
    } catch (...) {
        try {
            transaction.valider();
        } catch (...) {
        }
        throw;
    }
    const bool acceptee = reponse.statut >= 200 && reponse.statut < 300 && !reponse.flux;
    if (acceptee && applique) applique();
    if (acceptee) {
        auto q =
            base.preparer("INSERT OR REPLACE INTO ecritures_recues (compte, nom, methode, chemin, statut, type, corps) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        q.lier(1, compte).lier(2, nom).lier(3, requete.methode).lier(4, requete.chemin);
        q.lier(5, static_cast<std::int64_t>(reponse.statut)).lier(6, reponse.type).lier(7, reponse.corps);
        q.faire();
    }
    transaction.valider();
    return reponse;
}

}  // namespace instance::ecritures_recues
