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

// The zone of the copy's row of `ecole`; "" when there is none.
QString du_pays_de(miroir::Miroir* miroir, const QString& ecole) {
    if (!miroir || ecole.isEmpty()) return {};
    const std::optional<Json> ligne = miroir->lire(QStringLiteral("ecoles"), ecole);
    if (!ligne || !ligne->is_object()) return {};
    return tableur::fuseau_du_pays(valeurs::texte_de(*ligne, "pays"));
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

QString du_poste(miroir::Miroir* miroir, const cache::Cache* cache, const api::client::ClientApi* client) {
    const QString choisie = client ? client->ecole : QString();
    if (const QString f = du_pays_de(miroir, ecole_montree(miroir, choisie)); !f.isEmpty()) return f;
    if (cache && client)
        if (const auto entree = cache->lire(client->racine(), AGENDA, choisie); entree && entree->charge.is_object())
            if (const QString f = valeurs::texte_ou_vide(entree->charge, "fuseau"); nom_sur(f)) return f;
    return jour_de_l_ecole::FUSEAU_PAR_DEFAUT;
}

// The zone found for a copy and school, kept until the copy changes (`oublier`): a screen's load
// asks at each opening, and reads nothing more once it is known.
static QHash<QString, QString>& connus() {
    static QHash<QString, QString> c;
    return c;
}

void oublier() { connus().clear(); }

QString poser(miroir::Miroir* miroir, cache::Cache* cache, api::client::ClientApi* client,
              const capacites::Capacites* capacites) {
    const QString choisie = client ? client->ecole : QString();
    const QString cle = (miroir ? miroir->chemin() + QLatin1Char('|') + miroir->compte() : QString()) +
                        QLatin1Char('|') + (client ? client->racine() : QString()) + QLatin1Char('|') + choisie;
    QString fuseau = connus().value(cle);
    if (fuseau.isEmpty()) {
        fuseau = du_pays_de(miroir, ecole_montree(miroir, choisie));
        const bool agenda_servi = capacites && capacites->au_moins_revision(capacites::REVISION_AGENDA);
        if (fuseau.isEmpty() && agenda_servi && client && cache && !cache->lire(client->racine(), AGENDA, choisie)) {
            // Asked once per server and school: offline, the default zone until the next start.
            static QSet<QString> demandes;
            if (!demandes.contains(client->racine() + QLatin1Char('|') + choisie)) {
                demandes.insert(client->racine() + QLatin1Char('|') + choisie);
                try {
                    api::enseignant::_lire(*client, cache, AGENDA);
                } catch (const std::exception&) {
                }
            }
        }
        if (fuseau.isEmpty()) fuseau = du_poste(miroir, cache, client);
        connus().insert(cle, fuseau);
    }
    jour_de_l_ecole::poser_le_fuseau(fuseau);
    return fuseau;
}

}  // namespace fuseau_ecole
