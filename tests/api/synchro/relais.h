// CTest label: synchro
// A relay between the workstation's client and the demo instance, for the synchronisation tests:
// every request goes on to the instance over loopback, and the test may, request by request, cut
// the link before it leaves (no answer, the instance never saw it), act while it is under way (a
// gesture made during the request), answer in the instance's place, or rework its answer.
#pragma once

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/json.h"

#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

namespace soutien_synchro {

using api::client::Reponse;
using api::client::Requete;

class Relais {
public:
    // The requests seen, in order ("GET /api/v1/ressources/...?...").
    struct Vue {
        QString methode;
        QString url;
    };
    std::vector<Vue> vues;

    // Asked before each request is relayed; true: no answer at all (the request never leaves).
    std::function<bool(const Requete&)> couper;
    // Called while the request is under way, before the instance receives it.
    std::function<void(const Requete&)> pendant;
    // An answer made here instead of the instance's (none: relayed).
    std::function<std::optional<Reponse>(const Requete&)> remplacer;
    // Reworks the instance's answer before the client reads it.
    std::function<void(const Requete&, Reponse&)> retoucher;
    // Called once the instance received the request: with its answer, or with none when the
    // answer was lost on the way back (the instance handled the request all the same).
    std::function<void(const Requete&, const Reponse*)> ensuite;

    api::client::Transport transport() {
        return [this](const Requete& r) { return relayer(r); };
    }

    // The requests seen whose method is `methode` and whose address contains `morceau`.
    int compter(const QString& methode, const QString& morceau = {}) const {
        int n = 0;
        for (const Vue& v : vues) {
            if (v.methode == methode && v.url.contains(morceau)) ++n;
        }
        return n;
    }
    int ecritures() const {
        int n = 0;
        for (const Vue& v : vues) {
            if (v.methode != QLatin1String("GET") && !v.url.contains(QLatin1String("/auth/"))) ++n;
        }
        return n;
    }

private:
    Reponse relayer(const Requete& r) {
        vues.push_back({r.methode, r.url});
        if (pendant) pendant(r);
        if (couper && couper(r)) throw HorsLigne(QStringLiteral("Le réseau est coupé (relais de test)."));
        if (remplacer) {
            if (auto rep = remplacer(r)) return *rep;
        }
        api::client::Options options;
        QString type;
        for (const auto& [nom, valeur] : r.entetes) {
            if (nom.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) {
                type = valeur;
                continue;
            }
            options.entetes.emplace_back(nom, valeur);
        }
        if (!r.corps.isEmpty()) {
            if (type.startsWith(QLatin1String("application/x-www-form-urlencoded"))) {
                api::client::Params champs;
                const QUrlQuery q(QString::fromUtf8(r.corps).replace(QLatin1Char('+'), QLatin1Char(' ')));
                for (const auto& [cle, valeur] : q.queryItems(QUrl::FullyDecoded)) champs.emplace_back(cle, valeur);
                options.formulaire = champs;
            } else if (auto j = json::lire(r.corps)) {
                options.json = *j;
            }
        }
        Reponse rep;
        try {
            rep = api::client::recevoir(http_, r.methode, r.url, api::client::PLAFOND_JSON, options);
        } catch (const HorsLigne&) {
            if (ensuite) ensuite(r, nullptr);
            throw;
        }
        if (ensuite) ensuite(r, &rep);
        if (retoucher) retoucher(r, rep);
        return rep;
    }

    api::client::Http http_;
};

}  // namespace soutien_synchro
