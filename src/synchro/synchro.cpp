#include "synchro/synchro.h"

#include "socle/compte_fr.h"

#include "api/client.h"
#include "api/envoi.h"
#include "socle/decimal.h"
#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/journal.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <utility>

namespace synchro {

MIREVO_CATEGORIE(journal, "mirevo_bureau.synchro")

namespace {

const QString SEPARATEUR = QStringLiteral(" · ");

bool est_nombre(const Json& v) { return v.is_number(); }

// A boolean read as the number it equals (true 1, false 0) for the plain equality.
std::optional<double> reel_plain(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number_float()) return v.get<double>();
    if (v.is_number_unsigned()) return static_cast<double>(v.get<unsigned long long>());
    if (v.is_number_integer()) return static_cast<double>(v.get<long long>());
    return std::nullopt;
}

// Equality as the data itself means it: same kind and value, any number against any number,
// a boolean against 1 or 0; arrays in order and objects by key, member by member.
bool egaux(const Json& a, const Json& b) {
    const bool a_num = est_nombre(a) || a.is_boolean();
    const bool b_num = est_nombre(b) || b.is_boolean();
    if (a_num && b_num) {
        if (a.is_boolean() && b.is_boolean()) return a.get<bool>() == b.get<bool>();
        if (a.is_number_integer() && b.is_number_integer() && !a.is_number_unsigned() && !b.is_number_unsigned()) {
            return a.get<long long>() == b.get<long long>();
        }
        if (a.is_number_unsigned() && b.is_number_unsigned()) {
            return a.get<unsigned long long>() == b.get<unsigned long long>();
        }
        return *reel_plain(a) == *reel_plain(b);
    }
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    if (a.is_string() && b.is_string()) return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!egaux(a[i], b[i])) return false;
        }
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (const auto& [cle, valeur] : a.items()) {
            const auto it = b.find(cle);
            if (it == b.end() || !egaux(valeur, *it)) return false;
        }
        return true;
    }
    return false;
}

// A JSON number, or a text that holds a decimal number (white space around allowed).
std::optional<Decimal> nombre(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return Decimal(v.get<long long>());
    if (v.is_number_unsigned()) {
        return Decimal::lire(QString::number(v.get<unsigned long long>()));
    }
    if (v.is_number_float()) return Decimal::depuis_reel(v.get<double>());
    if (v.is_string()) return Decimal::lire(valeurs::sans_blancs(json::chaine(v)));
    return std::nullopt;
}

QString texte_de_comparaison(const Json& v) { return v.is_null() ? QString() : valeurs::texte(v); }

QString morceau(int n, const QString& mot, bool pluriel_possible = true) {
    return compte_fr::entier(n) + QLatin1Char(' ') + mot +
           (pluriel_possible && n > 1 ? QStringLiteral("s") : QString());
}

}  // namespace

std::string_view nom(Verdict verdict) {
    switch (verdict) {
    case Verdict::reussi: return "reussi";
    case Verdict::refus: return "refus";
    case Verdict::session: return "session";
    case Verdict::plus_tard: return "plus_tard";
    }
    return "plus_tard";
}

Proteges fixes(QSet<QString> identifiants) {
    return [ids = std::move(identifiants)] { return ids; };
}

QString Rapport::libelle() const {
    QStringList pieces;
    if (envoyees != 0) pieces << morceau(envoyees, QStringLiteral("envoyée"));
    if (abandonnees != 0) pieces << morceau(abandonnees, QStringLiteral("refusée"));
    if (restantes != 0 && (a_travaille() || session_a_renouveler || !erreurs.isEmpty())) {
        pieces << morceau(restantes, QStringLiteral("en attente"), false);
    }
    if (ressources != 0) pieces << morceau(tirees, QStringLiteral("reçue"));
    if (session_a_renouveler) pieces << QStringLiteral("session à renouveler");
    if (!erreurs.isEmpty()) pieces << morceau(static_cast<int>(erreurs.size()), QStringLiteral("erreur"));
    return pieces.join(SEPARATEUR);
}

Verdict issue(const attente::Operation& operation, const ErreurApi& erreur) {
    const int statut = erreur.statut;
    const QString methode = operation.methode.toUpper();
    if (statut == 401) return SESSION;
    if (statut == 408 || statut == 425 || statut == 429 || statut >= 500 || statut < 400) return PLUS_TARD;
    if ((statut == 404 || statut == 410) && methode == QLatin1String("DELETE")) return REUSSI;
    if (statut == 409 && (methode == QLatin1String("PATCH") || methode == QLatin1String("PUT"))) {
        const Json& serveur = valeurs::champ(erreur.corps, "serveur");
        if (deja_applique(operation.corps, serveur)) return REUSSI;
    }
    return REFUS;
}

bool deja_applique(const Json& envoye, const Json& serveur) {
    if (!envoye.is_object() || !serveur.is_object()) return false;
    int comparees = 0;
    for (const auto& [cle, valeur] : envoye.items()) {
        if (HORS_COMPARAISON.contains(json::qstring(cle))) continue;
        const auto it = serveur.find(cle);
        if (it == serveur.end() || !meme_valeur(valeur, *it)) return false;
        ++comparees;
    }
    return comparees > 0;
}

bool meme_valeur(const Json& a, const Json& b) {
    if (egaux(a, b)) return true;
    if (a.is_boolean() || b.is_boolean()) return false;
    const auto x = nombre(a);
    const auto y = nombre(b);
    if (x && y) return *x == *y;
    return texte_de_comparaison(a) == texte_de_comparaison(b);
}

// ---- Replay of the queue ----

namespace {

const QString VERBE_PATCH = QStringLiteral("PATCH");
const QString VERBE_DELETE = QStringLiteral("DELETE");

// One path segment, percent-encoded: an identifier never reaches another address of the API.
QString segment(const QString& texte) { return QString::fromLatin1(QUrl::toPercentEncoding(texte)); }

// The path of one row under the API root.
QString chemin_de_ligne(const QString& ressource, const QString& objet) {
    return PREFIXE_RESSOURCES + segment(ressource) + QLatin1Char('/') + segment(objet) + QLatin1Char('/');
}

// The path of the created row: the row of its resource, or the creation's path followed by its id.
QString chemin_du_cree(const attente::Operation& op) {
    if (!op.ressource.isEmpty()) return chemin_de_ligne(op.ressource, op.objet);
    QString url = op.url;
    if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url + segment(op.objet) + QLatin1Char('/');
}

QString texte_id(const Json& ligne) { return valeurs::texte_de(ligne, "id"); }

// A row the server served: an object whose id is not empty.
bool ligne_servie(const Json& v) { return v.is_object() && !texte_id(v).isEmpty(); }

// Keys a creation carries that an edit of the created row never sends again.
const QSet<QString> CREATION_SEULE = {QStringLiteral("id"), QStringLiteral("reference_client")};

// What a creation accepted by the server left behind in the queue. A gesture folded into the
// creation during the request (an edit) is still queued as a creation: it goes as an edit of the
// created row with the fields that differ from what was sent, or leaves the queue when nothing
// differs. A deletion made here during the request cancelled the waiting creation, which the
// server has all the same: the deletion of the created row is queued.
void suite_de_la_creation(attente::FileDattente& file, miroir::Miroir* miroir, const attente::Operation& envoyee) {
    if (envoyee.objet.isEmpty()) return;
    const std::optional<attente::Operation> reste = file.operation(envoyee.identifiant);
    if (reste) {
        if (!reste->creation) return;
        Json difference = Json::object();
        bool nouveau = false;
        const Json avant = envoyee.corps.is_object() ? envoyee.corps : Json::object();
        const Json corps = reste->corps.is_object() ? reste->corps : Json::object();
        for (const auto& [cle, valeur] : corps.items()) {
            const QString nom = json::qstring(cle);
            if (CREATION_SEULE.contains(nom)) continue;
            const auto it = avant.find(cle);
            const bool change = it == avant.end() || !meme_valeur(valeur, *it);
            if (nom == api::envoi::CHAMP_GESTE) {
                difference[cle] = valeur;  // the moment of the folded gesture
                continue;
            }
            if (!change) continue;
            difference[cle] = valeur;
            nouveau = true;
        }
        if (!nouveau) {
            file.depiler(reste->identifiant, reste->version);
            return;
        }
        file.changer_en_modification(reste->identifiant, reste->version, VERBE_PATCH, chemin_du_cree(envoyee),
                                     difference);
        return;
    }
    if (!miroir || envoyee.ressource.isEmpty()) return;
    if (miroir->lire(envoyee.ressource, envoyee.objet)) return;
    Json corps = Json::object();
    corps[json::utf8(api::envoi::CHAMP_GESTE)] = json::utf8(api::envoi::moment(horloge::systeme().maintenant()));
    file.empiler(QStringLiteral("Suppression : ") + envoyee.libelle, VERBE_DELETE, chemin_du_cree(envoyee), corps, {},
                 envoyee.ressource, envoyee.objet, false);
}

// What the answer to a creation that the server already had (200: an earlier delivery whose
// answer was lost) does not carry of what was sent this time: the gestures folded into the
// waiting creation since. The fields it holds with another value, as an edit.
Json ecart_de_la_creation(const attente::Operation& envoyee, const Json& reponse) {
    Json ecart = Json::object();
    if (!envoyee.corps.is_object() || !reponse.is_object()) return ecart;
    for (const auto& [cle, valeur] : envoyee.corps.items()) {
        const QString nom = json::qstring(cle);
        if (HORS_COMPARAISON.contains(nom) || CREATION_SEULE.contains(nom) || nom == api::envoi::CHAMP_GESTE) continue;
        const auto it = reponse.find(cle);
        if (it != reponse.end() && !meme_valeur(valeur, *it)) ecart[cle] = valeur;
    }
    if (!ecart.empty()) {
        const auto geste = envoyee.corps.find(json::utf8(api::envoi::CHAMP_GESTE));
        if (geste != envoyee.corps.end()) ecart[json::utf8(api::envoi::CHAMP_GESTE)] = *geste;
    }
    return ecart;
}

// A version set aside because a gesture was folded over it while it was under way went: the edit
// queued after it under its identifier was typed over what it wrote, so that edit's precondition
// becomes the version of the row this answer carries (an edit is otherwise refused as a change
// made elsewhere: the person's own). The replay's list `operations` follows.
void suite_de_la_mise_de_cote(attente::FileDattente& file, const attente::Operation& envoyee, const Json& reponse,
                              std::vector<attente::Operation>& operations) {
    const qsizetype diese = envoyee.identifiant.lastIndexOf(QLatin1Char('#'));
    if (envoyee.ecriture.isEmpty() || diese <= 0 || !reponse.is_object()) return;
    const QString identifiant = envoyee.identifiant.left(diese);
    const std::optional<attente::Operation> suivante = file.operation(identifiant);
    if (!suivante || suivante->methode.toUpper() != VERBE_PATCH || !suivante->corps.is_object()) return;
    const Json& nouvelle = valeurs::champ(reponse, "updated_at");
    // Only an edit made on the condition that the row had not changed is moved onto this answer: an
    // edit without that condition stays without it (given one, another person's change made since
    // would refuse it as a conflict it never asked to be checked for).
    const Json& lue = valeurs::champ(suivante->corps, "si_inchange_depuis");
    if (valeurs::vide(nouvelle) || valeurs::vide(lue) ||
        !meme_valeur(lue, valeurs::champ(envoyee.corps, "si_inchange_depuis")))
        return;
    Json corps = suivante->corps;
    corps["si_inchange_depuis"] = nouvelle;
    if (!file.changer_en_modification(identifiant, suivante->version, suivante->methode, suivante->url, corps)) return;
    const std::optional<attente::Operation> changee = file.operation(identifiant);
    if (!changee) return;
    for (attente::Operation& o : operations)
        if (o.identifiant == identifiant) o = *changee;
}

QString ligne_d_erreur(const attente::Operation& op, const ErreurApi& e) {
    const QString statut = e.statut == 0 ? QStringLiteral("réponse illisible") : QString::number(e.statut);
    return op.libelle + QStringLiteral(" : ") + e.message() + QStringLiteral(" (") + statut +
           QStringLiteral(") — retentée à la prochaine synchronisation");
}

}  // namespace

SansEcole::SansEcole(api::client::ClientApi& client) : client_(client), ecole_(client.ecole) { client_.ecole.clear(); }

SansEcole::~SansEcole() { client_.ecole = ecole_; }

QString raison(const ErreurApi& erreur) {
    const Json& corps = erreur.corps;
    const Json& message_corps = valeurs::champ(corps, "message");
    QString message = message_corps.is_null() ? QString() : valeurs::texte(message_corps);
    if (message.isEmpty()) message = erreur.message();
    const Json& champs = valeurs::champ(corps, "champs");
    if (!champs.is_object()) return message;
    QStringList pieces;
    for (const auto& [cle, valeur] : champs.items()) {
        QString plainte;
        if (valeur.is_array()) {
            QStringList textes;
            for (const Json& v : valeur) textes << valeurs::texte(v);
            plainte = textes.join(QLatin1Char(' '));
        } else {
            plainte = valeurs::texte(valeur);
        }
        pieces << json::qstring(cle) + QStringLiteral(" : ") + plainte;
    }
    if (pieces.isEmpty()) return message;
    return message + QStringLiteral(" — ") + pieces.join(QStringLiteral("; "));
}

Relecture reparer(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir,
                  const QString& ressource, const QString& objet, const Connu& connu) {
    if (!miroir || ressource.isEmpty() || objet.isEmpty()) return Relecture::faite;
    // The check and the write in one transaction of the mirror: a gesture that queues its write
    // meanwhile waits for it, and then decides the row when it goes in its turn.
    auto prendre = [&](const Json* ligne) {
        miroir->transaction([&] {
            if (file.touche(objet)) return;
            if (ligne) {
                miroir->poser(ressource, std::vector<Json>{*ligne});
            } else {
                miroir->retirer(ressource, {objet});
            }
        });
        file.relue(ressource, objet);
        return Relecture::faite;
    };
    if (file.touche(objet)) {
        file.relue(ressource, objet);
        return Relecture::faite;
    }
    if (connu.ligne && ligne_servie(*connu.ligne) && texte_id(*connu.ligne) == objet) return prendre(connu.ligne);
    if (connu.absente) return prendre(nullptr);
    Json reponse;
    try {
        SansEcole sans_ecole(client);
        reponse = client.get(chemin_de_ligne(ressource, objet));
    } catch (const HorsLigne&) {
        return Relecture::coupee;
    } catch (const ErreurApi& e) {
        if (e.statut == 401) return Relecture::coupee;
        if (!e.est_rejet()) return Relecture::plus_tard;
        // 404, 410, or a row the server does not give this account: the mirror holds what the
        // account reads from the server, and nothing else.
        return prendre(nullptr);
    }
    if (!ligne_servie(reponse) || texte_id(reponse) != objet) return Relecture::plus_tard;
    return prendre(&reponse);
}

void reprendre_les_lignes(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir) {
    if (!miroir) return;
    for (const attente::ARelire& a : file.a_relire()) {
        if (reparer(client, file, miroir, a.ressource, a.objet) == Relecture::coupee) return;
    }
}

void abandonner(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir,
                const attente::Operation& operation, const QString& raison, Rapport& rapport, const Json& reponse) {
    // The refusal first: in one transaction with it, the refused version leaves the queue (a
    // gesture queued again under its identifier during the request stays) and its row is noted
    // to be taken back when no other waiting write touches it. A cut anywhere after that leaves
    // the row noted, and the next replay takes it back.
    file.noter_rejet(operation, raison, reponse);
    // A creation the server never received has no row there; one that went without an answer
    // may have reached it, and is read again like any other row.
    reparer(client, file, miroir, operation.ressource, operation.objet,
            Connu{nullptr, operation.creation && !operation.partie});
    ++rapport.abandonnees;
    rapport.messages << operation.libelle + QStringLiteral(" : ") + raison;
}

namespace {

// The body a queued write is sent with. A write queued by an earlier version of the workstation
// carries what the server asks since: a payment created without its day is dated the day it was
// queued, on this workstation's clock.
Json corps_a_envoyer(const attente::Operation& op) {
    Json corps = op.corps;
    const bool versement = op.ressource == QLatin1String("encaissements") ||
                           QUrl(op.url).path().endsWith(QLatin1String("/encaissements/"));
    if (versement && op.methode.toUpper() == QLatin1String("POST") && corps.is_object() &&
        valeurs::vide(valeurs::champ(corps, "date_paiement")) && op.cree_le > 0) {
        const QDate jour =
            jour_de_l_ecole::heure_de(static_cast<qint64>(op.cree_le * 1000.0), jour_de_l_ecole::fuseau()).date();
        corps["date_paiement"] = jour.toString(Qt::ISODate).toStdString();
    }
    return corps;
}

}  // namespace

Rapport rejouer(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir* miroir,
                const Arret& arret) {
    Rapport rapport;
    std::vector<attente::Operation> operations = file.file();
    const int n = static_cast<int>(operations.size());
    for (int rang = 0; rang < n; ++rang) {
        const attente::Operation& op = operations[static_cast<size_t>(rang)];
        if (arret && arret()) {
            rapport.restantes = n - rang;
            return rapport;
        }
        Json reponse;
        int statut = 0;
        try {
            // As ClientApi::envoyer does, keeping the status: a creation answered 200 was there
            // already.
            api::client::Appel appel;
            appel.json = corps_a_envoyer(op);
            // The name the write went under when it was first tried: a server that applied it
            // before a cut or a kill answers it without applying it again.
            appel.ecriture = op.cle_d_ecriture();
            const api::client::Reponse brute = client.appel(op.methode.toUpper(), op.url, std::move(appel));
            reponse = api::client::ClientApi::corps(brute);
            statut = brute.statut;
        } catch (const HorsLigne&) {
            // Not an attempt; only the mark that the server may have it, which a deletion of the
            // record before the next replay needs.
            file.noter_sans_reponse(op.identifiant, op.version);
            rapport.hors_ligne = true;
            rapport.restantes = n - rang;
            return rapport;
        } catch (const ErreurApi& e) {
            const Verdict verdict = issue(op, e);
            if (verdict == REUSSI) {
                file.depiler(op.identifiant, op.version);
                ++rapport.envoyees;
                // A deletion found done: the server has no such row. An edit found applied: the
                // server's version came with the answer.
                const Json& serveur = valeurs::champ(e.corps, "serveur");
                reparer(client, file, miroir, op.ressource, op.objet,
                        Connu{ligne_servie(serveur) ? &serveur : nullptr, op.methode.toUpper() == VERBE_DELETE});
                continue;
            }
            if (verdict == REFUS) {
                abandonner(client, file, miroir, op, raison(e), rapport, e.corps);
                continue;
            }
            file.noter_echec(op.identifiant, e.message());
            if (verdict == SESSION) {
                rapport.session_a_renouveler = true;
            } else {
                rapport.erreurs << ligne_d_erreur(op, e);
                // The rows already noted do not wait for this write.
                reprendre_les_lignes(client, file, miroir);
            }
            qCWarning(journal).noquote()
                << QStringLiteral("Rejeu arrêté sur « %1 » : statut %2.").arg(op.libelle, QString::number(e.statut));
            rapport.restantes = n - rang;
            return rapport;
        }
        // Accepted. Only the version that went leaves the queue; a newer gesture stays, and the
        // row it touches keeps its local version until that gesture goes too.
        const bool parti = file.depiler(op.identifiant, op.version);
        ++rapport.envoyees;
        if (parti) suite_de_la_mise_de_cote(file, op, reponse, operations);
        if (!parti && op.creation) suite_de_la_creation(file, miroir, op);
        const bool la_ligne = reponse.is_object() && !op.objet.isEmpty() && texte_id(reponse) == op.objet;
        if (parti && la_ligne && op.creation && statut == 200) {
            const Json ecart = ecart_de_la_creation(op, reponse);
            if (!ecart.empty()) {
                // The row keeps what was typed until the edit goes.
                file.empiler(op.libelle, VERBE_PATCH, chemin_du_cree(op), ecart, {}, op.ressource, op.objet, false);
            }
        }
        // The row is the server's again, unless a waiting write still touches it: the answer when
        // it is the row, nothing for a deletion, otherwise the row read again (also when what was
        // folded into the write during the request left the queue without being sent: the answer
        // is then older than what the server may hold).
        reparer(client, file, miroir, op.ressource, op.objet,
                Connu{parti && la_ligne ? &reponse : nullptr, op.methode.toUpper() == VERBE_DELETE});
    }
    reprendre_les_lignes(client, file, miroir);
    rapport.restantes = file.nombre();
    return rapport;
}

// ---- Paged pull of changes ----

namespace interne {

bool fiable(const Json& annonce, const QSet<QString>& distincts) {
    if (!annonce.is_number_integer() || annonce.is_boolean()) return false;
    if (annonce.is_number_unsigned())
        return static_cast<unsigned long long>(distincts.size()) >= annonce.get<unsigned long long>();
    return static_cast<long long>(distincts.size()) >= annonce.get<long long>();
}

bool tronques(const Json& charge) {
    const Json& supprimes = valeurs::champ(charge, "supprimes");
    if (!supprimes.is_object()) return false;
    size_t total = 0;
    for (const auto& [cle, valeur] : supprimes.items()) {
        if (valeur.is_array()) total += valeur.size();
    }
    return total >= static_cast<size_t>(MAX_SUPPRIMES_SERVEUR);
}

}  // namespace interne

namespace {

// An answer that is not a page of the list where one was expected.
class PageIllisible : public std::runtime_error {
public:
    PageIllisible() : std::runtime_error("page de liste attendue") {}
};

struct Bilan {
    int recues = 0;
    int retirees = 0;
    bool fini = false;
};

using Avancer = std::function<void(int)>;

QSet<QString> lire_proteges(const Proteges& proteges) { return proteges ? proteges() : QSet<QString>(); }

// A complete pull's generation: the clock in milliseconds, always above the last one handed out
// in this process, so that two pulls never share one.
long long nouvelle_generation() {
    static std::atomic<long long> derniere{0};
    long long voulue = horloge::systeme().epoque_ms();
    long long vue = derniere.load();
    while (true) {
        const long long prise = std::max(voulue, vue + 1);
        if (derniere.compare_exchange_weak(vue, prise)) return prise;
    }
}

int retirer_les_supprimes(miroir::Miroir& miroir, const QString& ressource, const Json& charge,
                          const QSet<QString>& protegees) {
    const Json& supprimes = valeurs::champ(charge, "supprimes");
    if (!supprimes.is_object()) return 0;
    int total = 0;
    for (const auto& [cle, valeur] : supprimes.items()) {
        if (!valeur.is_array()) continue;
        QStringList ids;
        for (const Json& id : valeur) {
            if (!(id.is_string() || id.is_number())) continue;
            const QString texte = valeurs::texte(id);
            if (!texte.isEmpty() && !protegees.contains(texte)) ids << texte;
        }
        if (!ids.isEmpty()) total += miroir.retirer(ressource, ids);
    }
    return total;
}

Bilan tirer_pages(api::client::ClientApi& client, miroir::Miroir& miroir, const QString& ressource,
                  const Proteges& proteges, const Avancer& avancer, const Arret& arret) {
    const QString premier = PREFIXE_RESSOURCES + segment(ressource) + QLatin1Char('/');
    if (avancer) avancer(0);

    Json reponse;
    QString horodatage;
    long long generation = 0;
    bool complet = false;
    int tours = 1;
    bool repris = false;
    if (const auto etat = miroir.etat_tirage(ressource); etat && !etat->reprise.isEmpty()) {
        try {
            reponse = client.get(etat->reprise);
            repris = true;
            horodatage = etat->horodatage;
            generation = etat->generation;
            complet = etat->complet != 0;
            tours = etat->tours + 1;
        } catch (const ErreurApi& e) {
            // The server no longer knows the resume point: kept, the cursor would meet the same
            // refusal at every run and the resource would never be pulled again. It goes, and the
            // resource is pulled from its since point.
            if (!e.est_rejet()) throw;
            miroir.effacer_tirage(ressource);
        }
    }
    if (!repris) {
        const QString depuis = miroir.depuis(ressource);
        api::client::Params params;
        if (!depuis.isEmpty()) params.emplace_back(QStringLiteral("modifie_depuis"), depuis);
        reponse = client.get(premier, params);
        if (!reponse.is_object()) return {0, 0, true};
        const Json& h = valeurs::champ(reponse, "horodatage_serveur");
        horodatage = h.is_null() ? QString() : valeurs::texte(h);
        complet = depuis.isEmpty();
        generation = complet ? nouvelle_generation() : 0;
        tours = 1;
    }

    const Json annonce = reponse.is_object() ? valeurs::champ(reponse, "count") : Json();
    QSet<QString> distincts;
    QSet<QString> vues;
    int recues = 0;
    int retirees = 0;
    for (int page = 1;; ++page) {
        if (!reponse.is_object()) throw PageIllisible();
        const QSet<QString> protegees = lire_proteges(proteges);
        std::vector<Json> lignes;
        const Json& resultats = valeurs::champ(reponse, "results");
        if (resultats.is_array()) {
            for (const Json& l : resultats) {
                if (!l.is_object()) continue;
                const QString id = texte_id(l);
                if (!id.isEmpty()) distincts.insert(id);
                if (!protegees.contains(id)) lignes.push_back(l);
            }
        }
        QString suivante = client.chemin_suivant(valeurs::champ(reponse, "next"));
        if (vues.contains(suivante)) suivante.clear();
        const bool derniere = suivante.isEmpty();

        miroir.transaction([&] {
            recues +=
                miroir.poser(ressource, lignes, false, complet ? std::optional<long long>(generation) : std::nullopt);
            if (derniere) {
                retirees += retirer_les_supprimes(miroir, ressource, reponse, protegees);
                if (complet && tours == 1 && interne::fiable(annonce, distincts)) {
                    retirees += miroir.purger_non_revus(ressource, generation, protegees);
                }
                miroir.effacer_tirage(ressource);
                if (interne::tronques(reponse)) {
                    miroir.oublier_depuis(ressource);
                } else if (!horodatage.isEmpty()) {
                    miroir.noter_depuis(ressource, horodatage);
                }
            } else {
                miroir.noter_tirage(ressource, suivante, horodatage, generation, complet, tours);
            }
        });
        if (avancer) avancer(recues);
        if (derniere) return {recues, retirees, true};
        if (page >= MAX_PAGES || (arret && arret())) return {recues, retirees, false};
        vues.insert(suivante);
        reponse = client.get(suivante);
    }
}

Bilan tirer_une(api::client::ClientApi& client, miroir::Miroir& miroir, const QString& ressource,
                const Proteges& proteges, const Avancer& avancer, const Arret& arret) {
    SansEcole sans_ecole(client);
    return tirer_pages(client, miroir, ressource, proteges, avancer, arret);
}

}  // namespace

Rapport tirer(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
              Rapport* rapport_donne, const Proteges& proteges, const Progression& progression, long long revision,
              const Arret& arret) {
    Rapport propre;
    Rapport& rapport = rapport_donne ? *rapport_donne : propre;
    const int total = static_cast<int>(ressources.size());
    // What the account may not read is asked again only once its rights have changed.
    const QSet<QString> refusees = miroir.refusees();
    for (int i = 0; i < total; ++i) {
        const QString& ressource = ressources[i];
        const int rang = i + 1;
        if (refusees.contains(ressource)) continue;
        if (arret && arret()) {
            rapport.inacheves << ressource;
            continue;
        }
        const Avancer avancer = [&](int recues_page) {
            if (progression) progression(Avancement{rang, total, ressource, rapport.tirees + recues_page});
        };
        Bilan bilan;
        try {
            bilan = tirer_une(client, miroir, ressource, proteges, avancer, arret);
        } catch (const HorsLigne&) {
            rapport.hors_ligne = true;
            throw;
        } catch (const ReponseIllisible& e) {
            // A body that is not JSON where a page was expected.
            rapport.erreurs << ressource + QStringLiteral(" : réponse illisible (") + e.message() + QLatin1Char(')');
            ::journal::erreur(journal(), QStringLiteral("Tirage de %1 : réponse illisible.").arg(ressource));
            continue;
        } catch (const ErreurApi& e) {
            if (e.statut == 401) {
                rapport.session_a_renouveler = true;
                qCWarning(journal).noquote() << QStringLiteral("Tirage arrêté : session à renouveler.");
                return rapport;
            }
            if (e.statut == 403) miroir.noter_refus(ressource);
            if (!e.est_rejet()) {
                rapport.erreurs << ressource + QStringLiteral(" : ") + e.message() + QStringLiteral(" (") +
                                       QString::number(e.statut) + QLatin1Char(')');
                qCWarning(journal).noquote()
                    << QStringLiteral("Tirage de %1 : statut %2.").arg(ressource, QString::number(e.statut));
            }
            continue;
        } catch (const PageIllisible& e) {
            rapport.erreurs << ressource + QStringLiteral(" : réponse illisible (") + QString::fromUtf8(e.what()) +
                                   QLatin1Char(')');
            ::journal::erreur(journal(), QStringLiteral("Tirage de %1 : réponse illisible.").arg(ressource));
            continue;
        } catch (const nlohmann::json::exception& e) {
            rapport.erreurs << ressource + QStringLiteral(" : réponse illisible (") + QString::fromUtf8(e.what()) +
                                   QLatin1Char(')');
            ::journal::erreur(journal(), QStringLiteral("Tirage de %1 : réponse illisible.").arg(ressource));
            continue;
        }
        rapport.tirees += bilan.recues;
        rapport.retirees += bilan.retirees;
        ++rapport.ressources;
        if (!bilan.fini) rapport.inacheves << ressource;
    }
    if (revision != 0 && rapport.erreurs.isEmpty() && rapport.inacheves.isEmpty() && !rapport.session_a_renouveler) {
        miroir.noter_revision(revision);
    }
    return rapport;
}

// ---- One whole synchronisation ----

namespace {

// The account's rights read again (/moi/): when they differ from those of the profile the
// mirror keeps, the profile is replaced and every resource's since point and refusal forgotten,
// so that the pull that follows brings whole what the account may now read (and drops what it
// may no longer). True when the rights changed; nothing is changed when /moi/ gives no answer.
bool suivre_les_droits(api::client::ClientApi& client, miroir::Miroir& miroir) {
    Json moi;
    try {
        SansEcole sans_ecole(client);
        moi = client.get(QStringLiteral("/moi/"));
    } catch (const ErreurApi&) {
        return false;
    } catch (const HorsLigne&) {
        return false;
    }
    if (!moi.is_object()) return false;
    const auto droits = [](const Json& profil) {
        return Json{{"acces_total", valeurs::champ(profil, "acces_total")},
                    {"droits_effectifs", valeurs::champ(profil, "droits_effectifs")}};
    };
    const std::optional<Json> garde = miroir.profil();
    const bool changes = garde && garde->is_object() && droits(*garde) != droits(moi);
    if (!garde || changes || *garde != moi) {
        miroir.transaction([&] {
            if (changes) miroir.oublier_les_horodatages();
            miroir.poser_profil(moi);
        });
    }
    if (changes) qCInfo(journal).noquote() << QStringLiteral("Droits du compte changés : tout est relu.");
    return changes;
}

}  // namespace

bool par_instantane(api::client::ClientApi& client, miroir::Miroir& miroir, const QStringList& ressources,
                    Rapport& rapport, const Proteges& proteges, const Progression& progression, const Arret& arret,
                    std::function<void()> essentiel) {
    try {
        return instantane::charger(client, miroir, ressources, rapport, proteges, progression, arret,
                                   std::move(essentiel));
    } catch (const ErreurApi& e) {
        if (e.statut == 401) {
            rapport.session_a_renouveler = true;
            return false;
        }
        qCWarning(journal).noquote() << QStringLiteral("Instantané refusé (%1) : tirage par pages.").arg(e.statut);
        return true;
    } catch (const instantane::FluxIllisible&) {
        ::journal::erreur(journal(), QStringLiteral("Instantané illisible : tirage par pages."));
        return true;
    }
}

Rapport synchroniser(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir& miroir,
                     const QStringList& ressources, long long revision, const Progression& progression,
                     const Arret& arret, bool flux) {
    Rapport rapport = rejouer(client, file, &miroir, arret);
    if (rapport.session_a_renouveler) return rapport;
    // Nothing went through and the network was missing: pulling would only meet it again.
    if (rapport.restantes > 0 && rapport.hors_ligne && !rapport.a_travaille()) return rapport;
    // Asked again at each batch and each page: the window keeps queuing writes meanwhile.
    const Proteges proteges = [&file] { return file.objets_en_attente(); };
    suivre_les_droits(client, miroir);
    try {
        if (flux && !par_instantane(client, miroir, ressources, rapport, proteges, progression, arret)) return rapport;
        tirer(client, miroir, ressources, &rapport, proteges, progression, revision, arret);
    } catch (const HorsLigne&) {
        rapport.hors_ligne = true;
    }
    return rapport;
}

}  // namespace synchro
