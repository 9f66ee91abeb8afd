#include "api/envoi.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <utility>

namespace api::envoi {

namespace {

const QString VERBE_PATCH = QStringLiteral("PATCH");
const QString VERBE_PUT = QStringLiteral("PUT");
const QString VERBE_DELETE = QStringLiteral("DELETE");

QString chiffres(long long n, int largeur) { return QStringLiteral("%1").arg(n, largeur, 10, QLatin1Char('0')); }

Resultat envoye(std::optional<Json> charge = std::nullopt) {
    return Resultat{true, false, std::move(charge), std::nullopt};
}
Resultat differe() { return Resultat{false, true, std::nullopt, std::nullopt}; }

// Every member of `dessous` but the keys `sans_dessous`, then every member of `dessus` but the
// keys `sans_dessus` over them (a shared key takes `dessus`'s value and keeps its place).
Json superposer(const Json& dessous, const Json& dessus, const QStringList& sans_dessous = {},
                const QStringList& sans_dessus = {}) {
    Json resultat = Json::object();
    for (const auto& [cle, valeur] : valeurs::objet_ou_vide(dessous).items()) {
        if (!sans_dessous.contains(json::qstring(cle))) resultat[cle] = valeur;
    }
    for (const auto& [cle, valeur] : valeurs::objet_ou_vide(dessus).items()) {
        if (!sans_dessus.contains(json::qstring(cle))) resultat[cle] = valeur;
    }
    return resultat;
}

// The school stamp is added when the body's `ecole` is absent, null, empty text, zero or false.
bool sans_ecole(const Json& corps) {
    const auto it = corps.find("ecole");
    if (it == corps.end() || it->is_null()) return true;
    if (it->is_string()) return it->get_ref<const std::string&>().empty();
    if (it->is_boolean()) return !it->get<bool>();
    if (it->is_number()) return it->get<double>() == 0.0;
    return false;
}

Json estampiller(const Json& corps, const client::ClientApi* client, const horloge::Horloge& horloge) {
    Json resultat = Json::object();
    resultat[json::utf8(CHAMP_GESTE)] = json::utf8(moment(QDateTime::fromMSecsSinceEpoch(horloge.epoque_ms())));
    for (const auto& [cle, valeur] : corps.items()) resultat[cle] = valeur;
    if (client && !client->ecole.isEmpty() && sans_ecole(resultat)) resultat["ecole"] = json::utf8(client->ecole);
    return resultat;
}

// Whether a waiting write is one of this gesture's row: rows of two tables may share an
// identifier, and a write that names no resource (a roll call, a mark grid) matches by identifier.
bool meme_ligne(const attente::Operation& operation, const Geste& geste) {
    return geste.ressource.isEmpty() || operation.ressource.isEmpty() || operation.ressource == geste.ressource;
}

// The identifier this gesture waits under, and the write already waiting there: its own
// identifier, unless a write of another table's row already waits under it; then the identifier
// qualified by the resource, so that neither replaces the other.
std::pair<QString, std::optional<attente::Operation>> place_dans_la_file(attente::FileDattente& file,
                                                                         const Geste& geste) {
    if (geste.identifiant.isEmpty()) return {geste.identifiant, std::nullopt};
    const QString qualifie = geste.identifiant + QLatin1Char('@') + geste.ressource;
    if (!geste.ressource.isEmpty()) {
        if (auto op = file.operation(qualifie); op && meme_ligne(*op, geste)) return {qualifie, op};
    }
    std::optional<attente::Operation> op = file.operation(geste.identifiant);
    if (op && !meme_ligne(*op, geste)) return {qualifie, std::nullopt};
    return {geste.identifiant, op};
}

// Whether an earlier version of the write `identifiant`, sent without an answer, still waits set
// aside (`FileDattente::mettre_de_cote`): what is queued under the identifier goes after it.
bool mis_de_cote(attente::FileDattente& file, const QString& identifiant) {
    base::Requete r = file.connexion().preparer(
        "SELECT 1 FROM attente WHERE compte = ?1 AND ecriture != '' AND substr(id, 1, length(?2)) = ?2 LIMIT 1");
    r.lier(1, file.compte()).lier(2, identifiant + QStringLiteral("#"));
    return r.pas();
}

}  // namespace

bool session_finie(const ErreurApi& erreur) { return erreur.statut == 401; }

QString Resultat::libelle() const {
    return envoye ? QStringLiteral("Enregistré.")
                  : QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion.");
}

QString moment(const QDateTime& instant) {
    const QDateTime local = instant.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    QString texte = chiffres(d.year(), 4) + QLatin1Char('-') + chiffres(d.month(), 2) + QLatin1Char('-') +
                    chiffres(d.day(), 2) + QLatin1Char('T') + chiffres(t.hour(), 2) + QLatin1Char(':') +
                    chiffres(t.minute(), 2) + QLatin1Char(':') + chiffres(t.second(), 2);
    if (t.msec() != 0) texte += QLatin1Char('.') + chiffres(t.msec() * 1000LL, 6);
    const int decalage = local.offsetFromUtc();
    const int minutes = (decalage < 0 ? -decalage : decalage) / 60;
    texte += (decalage < 0 ? QLatin1Char('-') : QLatin1Char('+')) + chiffres(minutes / 60, 2) + QLatin1Char(':') +
             chiffres(minutes % 60, 2);
    return texte;
}

void retirer(attente::FileDattente& file, const Retrait& retrait) {
    if (retrait.noter)
        file.depiler(retrait.place, retrait.version);
    else
        file.rendre(retrait.place, retrait.version, std::nullopt);
}

Resultat poser(client::ClientApi& client, attente::FileDattente& file, const Geste& geste) {
    return poser(&client, file, geste);
}

Resultat poser(client::ClientApi* client, attente::FileDattente& file, const Geste& geste) {
    const horloge::Horloge& horloge = geste.horloge ? *geste.horloge : horloge::systeme();
    const QString methode = geste.methode.toUpper();
    const Json& corps = valeurs::objet_ou_vide(geste.corps);

    // A record created here and never sent: the server does not know it yet, so an edit goes
    // into the waiting creation and a deletion cancels it. Neither touches the network, even when
    // it is up: the creation may be waiting behind the record it refers to.
    const bool modification = methode == VERBE_PATCH || methode == VERBE_PUT || methode == VERBE_DELETE;
    // The version waiting under this identifier before anything is sent: the one this write
    // supersedes, and the only one it may remove.
    const auto [identifiant, attendue] = place_dans_la_file(file, geste);
    if (!geste.objet.isEmpty() && !geste.creation && modification) {
        if (const auto naissance = file.creation_en_attente(geste.objet, geste.ressource)) {
            if (methode == VERBE_DELETE) {
                file.retirer_objet(geste.objet, geste.ressource);
                if (!naissance->partie) return envoye();
                // The creation went once without an answer: the server may have the record. Its
                // deletion is queued (a 404 at the replay says the server never had it: done).
                file.empiler(geste.libelle, geste.methode, geste.url, estampiller(corps, client, horloge), identifiant,
                             geste.ressource, geste.objet, false);
                return differe();
            }
            // The creation stays a POST at its rank, with its own stamps unless the edit brings some.
            file.empiler(naissance->libelle, naissance->methode, naissance->url,
                         superposer(naissance->corps, corps, {}, HORS_FUSION), naissance->identifiant,
                         naissance->ressource.isEmpty() ? geste.ressource : naissance->ressource, naissance->objet,
                         true);
            return differe();
        }
    }

    // A version waiting under this identifier that went without an answer: the server may have
    // applied it, and this gesture was typed over what it wrote. It keeps its rank and the name it
    // went under, and this gesture is queued after it as a change of it: the replay sends both,
    // so that the person's own earlier save is never taken as a change made elsewhere. This
    // gesture is not tried now: it must not reach the server before the one it changes.
    std::optional<attente::Operation> attendue_ici = attendue;
    const bool de_cote = attendue && attendue->partie && !attendue->creation && !geste.creation &&
                         !geste.identifiant.isEmpty() && file.mettre_de_cote(identifiant, attendue->version);
    if (de_cote) attendue_ici.reset();
    // (A creation's identifier is new: nothing of it was ever set aside.)
    const bool derriere = de_cote || (!geste.creation && !identifiant.isEmpty() && mis_de_cote(file, identifiant));

    // An edit waiting under the same identifier: the write that goes carries both corrections.
    Json a_envoyer = corps;
    if (methode == VERBE_PATCH && attendue_ici && attendue_ici->methode.toUpper() == VERBE_PATCH) {
        a_envoyer = superposer(attendue_ici->corps, corps, {CHAMP_GESTE});  // the new gesture's moment
    }

    // The stamps.
    const Json estampille = estampiller(a_envoyer, client, horloge);

    // Send. The write is in the queue before its request leaves, replacing the waiting version
    // in place, and marked as one the server may have: a cut, a kill or an end of the program
    // while the request is under way leaves it there, and the replay sends it again under the
    // same name of the write, which the server answers as it did when it applied it already.
    if (geste.essayer && client && !derriere) {
        // Queued and marked in one commit of the local base: a cut before it leaves nothing sent.
        QString place;
        std::optional<attente::Operation> posee;
        file.connexion().transaction([&] {
            place = file.empiler(geste.libelle, geste.methode, geste.url, estampille, identifiant, geste.ressource,
                                 geste.objet, geste.creation);
            posee = file.operation(place);
            if (posee) file.noter_sans_reponse(place, posee->version);
        });
        if (!posee) return differe();
        // What stays in the queue when the request got no verdict on the write. One that may have
        // reached the server keeps its mark; when a newer gesture was queued under the same
        // identifier while the request was under way, two edits keep both sets of fields, the
        // newer winning.
        const auto garder = [&](bool peut_etre_recue) {
            if (!peut_etre_recue && (!attendue_ici || !attendue_ici->partie))
                file.oublier_sans_reponse(place, posee->version);
            const std::optional<attente::Operation> maintenant = file.operation(place);
            if (maintenant && maintenant->version != posee->version && methode == VERBE_PATCH &&
                maintenant->methode.toUpper() == VERBE_PATCH) {
                file.empiler(maintenant->libelle, maintenant->methode, maintenant->url,
                             superposer(estampille, maintenant->corps), maintenant->identifiant, maintenant->ressource,
                             maintenant->objet, maintenant->creation);
            }
        };
        try {
            Json reponse = client->envoyer(geste.methode, geste.url, estampille, posee->cle_d_ecriture());
            // Accepted: the version that went leaves the queue, and only that one. A gesture
            // queued again while the request was under way is newer than what was sent and
            // stays (it holds what this one carried). A row some earlier waiting version marked
            // local is noted to be taken back; otherwise the caller writes the server's row.
            const Retrait retrait{place, posee->version, attendue_ici.has_value()};
            if (!geste.laisser) retirer(file, retrait);
            Resultat fait = (reponse.is_object() || reponse.is_array()) ? envoye(std::move(reponse)) : envoye();
            if (geste.laisser) fait.retrait = retrait;
            return fait;
        } catch (const HorsLigne& silence) {
            // No answer at all: it waits in the queue already. A request that never reached the
            // server is judged as a gesture that got no answer here always was; one that left
            // whole for a server that took it (its answer cut, or waited for in vain) stays marked
            // as one the server may have, as the replay's own silences are.
            const bool peut_etre_recue = dynamic_cast<const SansReponse*>(&silence) != nullptr ||
                                         dynamic_cast<const Coupure*>(&silence) != nullptr;
            garder(peut_etre_recue);
            return differe();
        } catch (const ErreurApi& erreur) {
            // The sign-in is over (a 401 that outlived the refresh): the server did not apply the
            // write, and did not judge it either. It waits in the queue for the next sign-in,
            // whose replay sends it; the window asks for that sign-in meanwhile.
            if (session_finie(erreur)) {
                garder(false);
                return differe();
            }
            // A refusal goes to the caller as it is, the queue as it was before this gesture,
            // even when the waiting edit was merged into the refused body.
            file.rendre(place, posee->version, attendue_ici);
            throw;
        }
    }

    // Not tried: queued, replacing the waiting version in place.
    file.empiler(geste.libelle, geste.methode, geste.url, estampille, identifiant, geste.ressource, geste.objet,
                 geste.creation);
    return differe();
}

}  // namespace api::envoi
