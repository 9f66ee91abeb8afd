// The read cache: the last answer of each read a screen must show again without network, one
// account at a time, each entry dated so that its age can be told in words.
#pragma once

#include "socle/horloge.h"
#include "socle/json.h"

#include <QString>

#include <optional>
#include <string>
#include <unordered_map>

namespace cache {

inline const QString NOM_FICHIER = QStringLiteral("cache-lecture.json");
inline constexpr int JOURS_AVANT_DE_PREVENIR = 3;

// The entry key: root and path joined (then "@" and the school when there is one), lower-cased,
// every run of characters other than a-z and 0-9 made one "_", none at either end.
QString cle(const QString& racine_api, const QString& chemin_api, const QString& ecole = {});

struct Entree {
    Json charge;
    double horodatage = 0.0;  // seconds since the epoch; 0.0 when no time is recorded

    double age_jours(const horloge::Horloge& horloge = horloge::systeme()) const;
    bool merite_un_avertissement(const horloge::Horloge& horloge = horloge::systeme()) const;
    // "aujourd'hui", "hier" or "il y a N jours".
    QString libelle_age(const horloge::Horloge& horloge = horloge::systeme()) const;
};

class Cache {
public:
    // Loads the file of `dossier` (the data folder when empty); a missing, unreadable, malformed
    // or foreign file gives an empty cache. `horloge` stamps the entries.
    explicit Cache(const QString& dossier, const QString& compte = {},
                   const horloge::Horloge& horloge = horloge::systeme());

    const QString& chemin() const { return chemin_; }
    const QString& compte() const { return compte_; }

    // Stores `charge` under the key, stamped now, and rewrites the file (a failure of the disk is
    // swallowed: the entry stays in memory).
    void poser(const QString& racine_api, const QString& chemin_api, const Json& charge, const QString& ecole = {});
    std::optional<Entree> lire(const QString& racine_api, const QString& chemin_api, const QString& ecole = {}) const;
    // Forgets every entry and deletes the file.
    void vider();

private:
    void charger();
    void ecrire() const;
    QString chemin_;
    QString compte_;
    const horloge::Horloge* horloge_;
    Json entrees_ = Json::object();
    // The compact text of each entry as the file holds it, so that a new answer rewrites the
    // file without writing every other entry's JSON again.
    mutable std::unordered_map<std::string, std::string> textes_;
};

// Deletes the read cache's file of `dossier` without reading it (the file holds one account at a
// time; a large one takes a second to read back). Never fails.
void effacer(const QString& dossier);

// Moves the file written under the older key `ancien` to `nouveau`; nothing otherwise. Never fails.
void migrer(const QString& dossier, const QString& ancien, const QString& nouveau);

}  // namespace cache
