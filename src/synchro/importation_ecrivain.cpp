// The import writer: the address, guard and queue identifier of a write, the road, and the row the
// mirror shows.
#include "synchro/importation_ecrivain.h"
#include "socle/litteral.h"

#include "api/client.h"
#include "api/envoi.h"
#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"

namespace importation {

namespace {

using litteral::u;

// The text form of a value of `champs`: a text as it is, a list as its elements joined by one blank.
QString en_texte(const Json& valeur) {
    if (valeur.is_array()) {
        QStringList pieces;
        for (const Json& e : valeur) pieces << valeurs::texte(e);
        return pieces.join(QLatin1Char(' '));
    }
    return valeurs::texte(valeur);
}

bool vide_ou_nul(const Json& objet, const char* cle) {
    const Json& v = valeurs::champ(objet, cle);
    return v.is_null() || (v.is_string() && v.get<std::string>().empty());
}

}  // namespace

bool _a_renvoyer(int statut) { return statut >= 500 || statut == 408 || statut == 429; }

QString _raison(const ErreurApi& erreur) {
    const Json& corps = valeurs::objet_ou_vide(erreur.corps);
    QString message = valeurs::texte_ou_vide(corps, "message");
    if (message.isEmpty()) message = erreur.message();
    QStringList details;
    const Json& champs = valeurs::champ(corps, "champs");
    if (champs.is_object()) {
        for (auto it = champs.begin(); it != champs.end(); ++it)
            details << json::qstring(it.key()) + u(" : ") + en_texte(it.value());
    }
    if (details.isEmpty()) return message;
    return message + u(" — ") + details.join(u("; "));
}

Ecrivain::Ecrivain(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir& miroir)
    : client_(client),
      file_(file),
      miroir_(miroir) {}

Ecrivain::~Ecrivain() {
    try {
        terminer();
    } catch (...) {
        // The writes that waited stay in the queue, for the replay.
    }
}

void Ecrivain::par_lots(int n) {
    lot_ = std::max(0, n);
    if (lot_ == 0) terminer();
}

void Ecrivain::terminer() {
    if (en_suspens_.empty()) return;
    std::vector<EnSuspens> lot;
    lot.swap(en_suspens_);
    // The rows first, each run of one resource at a time: a failure leaves every write queued.
    miroir_.connexion().transaction([&] {
        for (std::size_t debut = 0; debut < lot.size();) {
            std::size_t fin = debut;
            std::vector<Json> lignes;
            while (fin < lot.size() && lot[fin].ressource == lot[debut].ressource)
                lignes.push_back(std::move(lot[fin++].ligne));
            miroir_.poser(lot[debut].ressource, lignes, false);
            debut = fin;
        }
    });
    file_.connexion().transaction([&] {
        for (const EnSuspens& e : lot) api::envoi::retirer(file_, e.retrait);
    });
}

Ecrire Ecrivain::fonction() {
    return [this](const Ecriture& ecriture) { return (*this)(ecriture); };
}

Reponse Ecrivain::operator()(const Ecriture& ecriture) {
    const QString& ressource = ecriture.ressource;
    const bool creation = ecriture.methode == u("POST");
    Json corps = ecriture.corps.is_object() ? ecriture.corps : Json::object();
    Json ligne = Json::object();
    api::envoi::Geste geste;
    if (creation) {
        corps["id"] = json::utf8(ecriture.objet);
        corps["reference_client"] = json::utf8(ecriture.objet);
        geste.url = PREFIXE + ressource + QLatin1Char('/');
        geste.identifiant = ecriture.objet;
    } else {
        terminer();  // the row it edits may be one that waits
        if (const std::optional<Json> actuelle = miroir_.lire(ressource, ecriture.objet);
            actuelle && actuelle->is_object())
            ligne = *actuelle;
        const QString depuis = valeurs::texte_ou_vide(ligne, "updated_at");
        corps["si_inchange_depuis"] = depuis.isEmpty() ? Json(nullptr) : Json(json::utf8(depuis));
        geste.url =
            PREFIXE + ressource + QLatin1Char('/') + api::etablissement::_segment(ecriture.objet) + QLatin1Char('/');
        geste.identifiant = u("modif:") + ecriture.objet;
    }
    geste.libelle = ecriture.libelle;
    geste.methode = ecriture.methode;
    geste.corps = corps;
    geste.ressource = ressource;
    geste.objet = ecriture.objet;
    geste.creation = creation;
    // A server known silent (the window says it is offline) is not waited on line after line: the
    // lines are queued at once, and leave with the queue when it answers again.
    geste.essayer = !hors_ligne_ && !client_.liaison_perdue();
    geste.laisser = creation && lot_ > 0;

    api::envoi::Resultat resultat;
    try {
        resultat = api::envoi::poser(client_, file_, geste);
    } catch (const ErreurApi& erreur) {
        if (_a_renvoyer(erreur.statut)) return {Resultat::a_renvoyer, _raison(erreur)};
        return {Resultat::refuse, _raison(erreur)};
    }
    if (resultat.differe) hors_ligne_ = true;

    const bool ligne_du_serveur = resultat.envoye && resultat.charge && resultat.charge->is_object() &&
                                  !valeurs::texte_ou_vide(*resultat.charge, "id").isEmpty();
    if (ligne_du_serveur && resultat.retrait) {
        en_suspens_.push_back({ressource, std::move(*resultat.charge), *resultat.retrait});
        if (static_cast<int>(en_suspens_.size()) >= lot_) terminer();
        return {Resultat::pris, {}};
    }
    terminer();
    if (ligne_du_serveur) {
        miroir_.poser(ressource, std::vector<Json>{*resultat.charge}, false);
    } else {
        for (auto it = corps.begin(); it != corps.end(); ++it) {
            if (it.key() != "si_inchange_depuis") ligne[it.key()] = it.value();
        }
        if (ecriture.affichage.is_object()) {
            for (auto it = ecriture.affichage.begin(); it != ecriture.affichage.end(); ++it)
                ligne[it.key()] = it.value();
        }
        ligne["id"] = json::utf8(ecriture.objet);
        ligne["_local"] = true;
        if (!client_.ecole.isEmpty() && vide_ou_nul(ligne, "ecole")) ligne["ecole"] = json::utf8(client_.ecole);
        miroir_.poser(ressource, std::vector<Json>{ligne}, true);
    }
    // Taken without a row of the server's: its own row is in, it may leave the queue.
    if (resultat.retrait) api::envoi::retirer(file_, *resultat.retrait);
    return {resultat.differe ? Resultat::garde : Resultat::pris, {}};
}

}  // namespace importation
