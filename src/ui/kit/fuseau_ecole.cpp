#include "ui/kit/fuseau_ecole.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "regles/tableur/tableur_fuseaux.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"

#include <QHash>
#include <QSet>

#include <exception>

namespace fuseau_ecole {

namespace {

const QString AGENDA = QStringLiteral("/moi/agenda/");

// The zone of the copy's row of `ecole`, by its place; "" when there is none.
QString du_pays_de(miroir::Miroir* miroir, const QString& ecole) {
    if (!miroir || ecole.isEmpty()) return {};
    const std::optional<Json> ligne = miroir->lire(QStringLiteral("ecoles"), ecole);
    if (!ligne || !ligne->is_object()) return {};
    return tableur::fuseau_de_l_ecole(valeurs::texte_de(*ligne, "pays"), valeurs::texte_de(*ligne, "ville"),
                                      valeurs::texte_de(*ligne, "fuseau"));
}

}  // namespace

bool nom_sur(const QString& fuseau) {
    if (fuseau.isEmpty()) return false;
    for (const QChar c : fuseau) {
        const char16_t u = c.unicode();
        const bool garde = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'_' || u == u'+' || u == u'-' || u == u'/';
        if (!garde) return false;
    }
    return true;
}

QString de_l_ecole(miroir::Miroir* miroir, const QString& ecole) {
    const QString fuseau = du_pays_de(miroir, ecole);
    return fuseau.isEmpty() ? jour_de_l_ecole::fuseau() : fuseau;
}

QString ecole_montree(miroir::Miroir* miroir, const QString& choisie) {
    if (!choisie.isEmpty() || !miroir) return choisie;
    for (const char* ressource : {"affectations-enseignant", "classes", "ecoles"}) {
        const bool ecoles = QLatin1String(ressource) == QLatin1String("ecoles");
        for (const Json& ligne : miroir->lister(QString::fromLatin1(ressource), QString(), Json(), QString(), 1)) {
            const QString e = valeurs::texte_de(ligne, ecoles ? "id" : "ecole");
            if (!e.isEmpty()) return e;
        }
    }
    return {};
}

// The zone found for a copy and school, kept until the copy changes (`oublier`): a screen's load
// asks at each opening, and reads nothing more once it is known. A zone standing in for one not
// known yet (the default) is not kept: it is asked again (`redemander`).
static QHash<QString, QString>& connus() {
    static QHash<QString, QString> c;
    return c;
}

void oublier() { connus().clear(); }

namespace {

QString cle_de(miroir::Miroir* miroir, const api::client::ClientApi* client) {
    const QString choisie = client ? client->ecole : QString();
    return (miroir ? miroir->chemin() + QLatin1Char('|') + miroir->compte() : QString()) + QLatin1Char('|') +
           (client ? client->racine() : QString()) + QLatin1Char('|') + choisie;
}

// The zone the server named in the account's agenda answer kept in the read cache; "" when none.
QString de_l_agenda(const cache::Cache* cache, const api::client::ClientApi* client) {
    if (!cache || !client) return {};
    if (const auto entree = cache->lire(client->racine(), AGENDA, client->ecole); entree && entree->charge.is_object())
        if (const QString f = valeurs::texte_ou_vide(entree->charge, "fuseau"); nom_sur(f)) return f;
    return {};
}

// The zone known for certain: the copy's row of the school, else the server's answer.
QString trouve(miroir::Miroir* miroir, const cache::Cache* cache, const api::client::ClientApi* client) {
    const QString choisie = client ? client->ecole : QString();
    if (const QString f = du_pays_de(miroir, ecole_montree(miroir, choisie)); !f.isEmpty()) return f;
    return de_l_agenda(cache, client);
}

bool agenda_servi(const capacites::Capacites* capacites) {
    return capacites && capacites->au_moins_revision(capacites::REVISION_AGENDA);
}

// The agenda answer asked of the server (kept in the read cache by the reader); nothing on a
// failure, which the next ask mends.
void demander(api::client::ClientApi* client, cache::Cache* cache) {
    try {
        api::enseignant::_lire(*client, cache, AGENDA);
    } catch (const std::exception&) {
    }
}

}  // namespace

QString du_poste(miroir::Miroir* miroir, const cache::Cache* cache, const api::client::ClientApi* client) {
    const QString f = trouve(miroir, cache, client);
    return f.isEmpty() ? jour_de_l_ecole::FUSEAU_PAR_DEFAUT : f;
}

bool connu(miroir::Miroir* miroir, const api::client::ClientApi* client) {
    return connus().contains(cle_de(miroir, client));
}

QString poser(miroir::Miroir* miroir, cache::Cache* cache, api::client::ClientApi* client,
              const capacites::Capacites* capacites) {
    const QString choisie = client ? client->ecole : QString();
    const QString cle = cle_de(miroir, client);
    QString fuseau = connus().value(cle);
    if (fuseau.isEmpty()) {
        fuseau = du_pays_de(miroir, ecole_montree(miroir, choisie));
        if (fuseau.isEmpty() && agenda_servi(capacites) && client && cache &&
            !cache->lire(client->racine(), AGENDA, choisie)) {
            // Asked once per server and school at the opening; the workspace asks again after
            // each synchronisation that reached the server while it is not known (`redemander`).
            static QSet<QString> demandes;
            if (!demandes.contains(client->racine() + QLatin1Char('|') + choisie)) {
                demandes.insert(client->racine() + QLatin1Char('|') + choisie);
                demander(client, cache);
            }
        }
        if (fuseau.isEmpty()) fuseau = de_l_agenda(cache, client);
        if (!fuseau.isEmpty())
            connus().insert(cle, fuseau);
        else
            fuseau = jour_de_l_ecole::FUSEAU_PAR_DEFAUT;
    }
    jour_de_l_ecole::poser_le_fuseau(fuseau);
    return fuseau;
}

bool redemander(miroir::Miroir* miroir, cache::Cache* cache, api::client::ClientApi* client,
                const capacites::Capacites* capacites) {
    if (!client || connu(miroir, client)) return false;
    const QString avant = jour_de_l_ecole::fuseau();
    if (trouve(miroir, cache, client).isEmpty() && agenda_servi(capacites) && cache) demander(client, cache);
    const QString fuseau = trouve(miroir, cache, client);
    if (fuseau.isEmpty()) return false;
    connus().insert(cle_de(miroir, client), fuseau);
    jour_de_l_ecole::poser_le_fuseau(fuseau);
    return fuseau != avant;
}

}  // namespace fuseau_ecole
