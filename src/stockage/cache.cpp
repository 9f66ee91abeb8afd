/*
 * Keeps server answers in memory and in one JSON file that belongs to a single account. The
 * constructor loads the file if its account matches; poser stores an entry and rewrites the whole
 * file, while lire only consults memory. entrees_ holds the values and textes_ their serialised
 * form, so an entry that changes must have its text renewed before ecrire runs. The free functions
 * effacer and migrer act on the file alone and do not update a live Cache.
 */
#include "stockage/cache.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/config.h"

#include <QFile>

#include <cmath>
#include <string>

namespace cache {

namespace {

constexpr double SECONDES_PAR_JOUR = 86400.0;

QString fichier_de(const QString& dossier) {
    return config::dossier_ou_donnees(dossier) + QLatin1Char('/') + NOM_FICHIER;
}

std::optional<Json> lire_le_fichier(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return json::lire(f.readAll());
}

bool ecrire_le_fichier(const QString& chemin, const Json& contenu) {
    try {
        config::ecrire_atomique(chemin, json::octets(json::compact(contenu)));
        return true;
    } catch (const Erreur&) {
        return false;  // a full disk or a read-only folder must not cost today's screen
    }
}

}  // namespace

// Both "@" and "/" count as separators: root "Un.Deux", path "/trois/" and school "4" make
// "un.deux/trois/@4", then "un_deux_trois_4". Accented letters are separators too.
QString cle(const QString& racine_api, const QString& chemin_api, const QString& ecole) {
    QString texte = racine_api + chemin_api;
    if (!ecole.isEmpty()) texte += QLatin1Char('@') + ecole;
    texte = texte.toLower();
    QString resultat;
    bool separateur = false;
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            // The "_" is written only when another kept character arrives, which rules out a
            // trailing one; the emptiness test rules out a leading one.
            if (separateur && !resultat.isEmpty()) resultat += QLatin1Char('_');
            separateur = false;
            resultat += c;
        } else {
            separateur = true;
        }
    }
    return resultat;
}

// A missing time counts as age 0 rather than as decades since the epoch, and a clock set back
// gives 0 rather than a negative age.
double Entree::age_jours(const horloge::Horloge& h) const {
    if (horodatage == 0.0) return 0.0;
    return std::max(0.0, (h.epoque_s() - horodatage) / SECONDES_PAR_JOUR);
}

// The limit is included: 3.0 days warns, 2.9 does not.
bool Entree::merite_un_avertissement(const horloge::Horloge& h) const {
    return age_jours(h) >= JOURS_AVANT_DE_PREVENIR;
}

// Counts spans of 24 hours, not calendar days: 30 hours is 1.25 and reads "hier", while 2.9 days
// is cut to "il y a 2 jours".
QString Entree::libelle_age(const horloge::Horloge& h) const {
    const double age = age_jours(h);
    if (age < 1.0) return QStringLiteral("aujourd'hui");
    if (age < 2.0) return QStringLiteral("hier");
    return QStringLiteral("il y a ") + QString::number(static_cast<long long>(std::trunc(age))) +
           QStringLiteral(" jours");
}

Cache::Cache(const QString& dossier, const QString& compte, const horloge::Horloge& horloge)
    : chemin_(fichier_de(dossier)),
      compte_(compte),
      horloge_(&horloge) {
    // Comes last because it needs chemin_ and compte_. The clock is kept by address and must
    // outlive the cache.
    charger();
}

void Cache::charger() {
    const auto contenu = lire_le_fichier(chemin_);
    if (!contenu || !contenu->is_object()) return;
    const Json& compte = valeurs::champ(*contenu, "compte");
    // Another account's file is left on disk but not loaded; the next poser replaces it.
    if (!compte.is_string() || json::chaine(compte) != compte_) return;
    const Json& entrees = valeurs::champ(*contenu, "entrees");
    if (!entrees.is_object()) return;
    for (const auto& [cle_, valeur] : entrees.items()) {
        // An entry that is not an object is skipped alone, without losing the others. No text is
        // kept at loading, so the first ecrire serialises them all.
        if (valeur.is_object()) entrees_[cle_] = valeur;
    }
}

void Cache::ecrire() const {
    // The file is {"compte": ..., "entrees": {key: entry, ...}}, laid from each entry's kept text.
    std::string texte = "{\"compte\":" + json::compact(Json(json::utf8(compte_))) + ",\"entrees\":{";
    bool premiere = true;
    for (const auto& [k, entree] : entrees_.items()) {
        std::string& sienne = textes_[k];
        // Empty means not yet serialised: an object's text is at least "{}", so the two cannot be
        // confused.
        if (sienne.empty()) sienne = json::compact(entree);
        if (!premiere) texte += ',';
        premiere = false;
        texte += json::compact(Json(k));
        texte += ':';
        texte += sienne;
    }
    texte += "}}";
    // A copy of what the server said: a file cut short by a power cut reads as an empty cache, so the
    // window does not wait for the disk. A full disk or a read-only folder must not cost today's
    // screen: the entry stays in memory.
    try {
        config::ecrire_atomique(chemin_, QByteArray::fromStdString(texte), config::Disque::sans_attendre);
    } catch (const Erreur&) {
    }
}

void Cache::poser(const QString& racine_api, const QString& chemin_api, const Json& charge, const QString& ecole) {
    const std::string k = json::utf8(cle(racine_api, chemin_api, ecole));
    Json& entree = entrees_[k];
    entree = Json{{"charge", charge}, {"horodatage", horloge_->epoque_s()}};
    // Renewed at once, or ecrire would lay down the previous answer's text under this key.
    textes_[k] = json::compact(entree);
    ecrire();
}

std::optional<Entree> Cache::lire(const QString& racine_api, const QString& chemin_api, const QString& ecole) const {
    const auto it = entrees_.find(json::utf8(cle(racine_api, chemin_api, ecole)));
    if (it == entrees_.end() || it->empty() || !it->contains("charge")) return std::nullopt;
    double horodatage = valeurs::reel(valeurs::champ(*it, "horodatage")).value_or(0.0);
    // A time that is not finite would spoil the age arithmetic, so it is treated as not recorded.
    if (!std::isfinite(horodatage)) horodatage = 0.0;
    return Entree{(*it)["charge"], horodatage};
}

void Cache::vider() {
    entrees_ = Json::object();
    textes_.clear();
    QFile::remove(chemin_);
}

void effacer(const QString& dossier) {
    try {
        QFile::remove(fichier_de(dossier));
    } catch (const Erreur&) {
        // No data folder: no file.
    }
}

// Changes only the account named in the file; entries keep their keys and times. A file under any
// account other than `ancien` is left alone.
void migrer(const QString& dossier, const QString& ancien, const QString& nouveau) {
    if (ancien.isEmpty() || ancien == nouveau) return;
    QString chemin;
    try {
        chemin = fichier_de(dossier);
    } catch (const Erreur&) {
        return;
    }
    auto contenu = lire_le_fichier(chemin);
    if (!contenu || !contenu->is_object()) return;
    const Json& compte = valeurs::champ(*contenu, "compte");
    if (!compte.is_string() || json::chaine(compte) != ancien) return;
    (*contenu)["compte"] = json::utf8(nouveau);
    // The result is ignored: if writing fails, the file stays under the old account.
    ecrire_le_fichier(chemin, *contenu);
}

}  // namespace cache
