#include "api/recus.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/base.h"
#include "stockage/config.h"

#include <QSysInfo>

namespace recus {

namespace {

constexpr std::string_view CREER_TABLE =
    "CREATE TABLE IF NOT EXISTS carnet_recus (ecole TEXT PRIMARY KEY, identifiant TEXT NOT NULL DEFAULT '', "
    "code TEXT NOT NULL, sigle TEXT NOT NULL, nom TEXT NOT NULL DEFAULT '', dernier INTEGER NOT NULL DEFAULT 0)";

const QString SANS_CARNET = QStringLiteral("Ce poste n'a pas de carnet de reçus : ouvrez-en un avec du réseau.");
const QString SANS_CARNET_ICI =
    QStringLiteral("Ce poste n'a pas de carnet de reçus pour cette école : ouvrez-en un avec du réseau.");
constexpr qsizetype LONGUEUR_NOM = 100;

// A value as text: "" when missing, empty, null or false.
QString texte(const Json& objet, std::string_view cle) {
    const Json& v = valeurs::champ(objet, cle);
    return valeurs::vide(v) ? QString() : valeurs::texte(v);
}

// A counter: a whole number (a real truncated, a text of a decimal integer), 0 otherwise.
long long compteur(const Json& objet, std::string_view cle) {
    return valeurs::entier_ou(valeurs::champ(objet, cle), 0);
}

Carnet depuis(base::Requete& r) {
    Carnet c;
    c.ecole = r.qtexte("ecole");
    c.identifiant = r.qtexte("identifiant");
    c.code = r.qtexte("code");
    c.sigle = r.qtexte("sigle");
    c.nom = r.qtexte("nom");
    c.dernier = r.entier("dernier");
    return c;
}

// The book an older version kept in the configuration, moved into the table once. Only ever
// raises a counter, so running it again after a failure changes nothing more.
void migrer(base::Connexion& connexion, const QString& dossier) {
    const Json ancien = config::charger(dossier).carnet;
    if (!ancien.is_object() || valeurs::vide(valeurs::champ(ancien, "code"))) return;
    base::Requete r = connexion.preparer(
        "INSERT INTO carnet_recus (ecole, identifiant, code, sigle, nom, dernier) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (ecole) DO UPDATE SET dernier = MAX(dernier, excluded.dernier)");
    r.lier(1, texte(ancien, "ecole")).lier(2, texte(ancien, "identifiant")).lier(3, texte(ancien, "code"));
    r.lier(4, texte(ancien, "sigle")).lier(5, texte(ancien, "nom")).lier(6, compteur(ancien, "dernier"));
    r.executer();
    config::Configuration fraiche = config::charger(dossier);
    fraiche.carnet = Json::object();
    config::enregistrer(fraiche, dossier);
}

// A connection of its own to the base, the table ensured and the legacy book taken over.
base::Connexion ouvrir_base(const QString& dossier) {
    base::Connexion c =
        attente::ouvrir_la_base(config::dossier_ou_donnees(dossier) + QLatin1Char('/') + attente::NOM_FICHIER);
    c.executer(CREER_TABLE);
    migrer(c, dossier);
    return c;
}

std::optional<Carnet> lire(base::Connexion& c, const QString& ecole) {
    base::Requete r = c.preparer("SELECT * FROM carnet_recus WHERE ecole = ?");
    r.lier(1, ecole);
    if (!r.pas()) return std::nullopt;
    return depuis(r);
}

}  // namespace

QString Carnet::numero(long long annee, long long n) const {
    return QStringLiteral("REC-") + sigle + QLatin1Char('-') + QString::number(annee) + QStringLiteral("-P") + code +
           QLatin1Char('-') + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

SansEcole::SansEcole()
    : ValeurRefusee(QStringLiteral("Choisissez l'école de ce versement : chaque école a son carnet de reçus.")) {}

std::vector<Carnet> carnets(const QString& dossier) {
    base::Connexion c = ouvrir_base(dossier);
    std::vector<Carnet> resultat;
    base::Requete r = c.preparer("SELECT * FROM carnet_recus ORDER BY ecole");
    while (r.pas()) resultat.push_back(depuis(r));
    return resultat;
}

std::optional<Carnet> charger(const QString& dossier, const QString& ecole) {
    base::Connexion c = ouvrir_base(dossier);
    if (!ecole.isEmpty()) return lire(c, ecole);
    base::Requete r = c.preparer("SELECT * FROM carnet_recus LIMIT 2");
    if (!r.pas()) return std::nullopt;
    Carnet seul = depuis(r);
    if (r.pas()) return std::nullopt;
    return seul;
}

void enregistrer(const Carnet& carnet, const QString& dossier) {
    base::Connexion c = ouvrir_base(dossier);
    // On the right of SET every column is the stored value: `code` there is the code before this
    // update, whatever the order of the assignments.
    base::Requete r =
        c.preparer("INSERT INTO carnet_recus (ecole, identifiant, code, sigle, nom, dernier) VALUES (?, ?, ?, ?, ?, ?) "
                   "ON CONFLICT (ecole) DO UPDATE SET identifiant = excluded.identifiant, sigle = excluded.sigle, "
                   "nom = excluded.nom, dernier = CASE WHEN code = excluded.code THEN MAX(dernier, excluded.dernier) "
                   "ELSE excluded.dernier END, code = excluded.code");
    r.lier(1, carnet.ecole).lier(2, carnet.identifiant).lier(3, carnet.code).lier(4, carnet.sigle);
    r.lier(5, carnet.nom).lier(6, carnet.dernier);
    r.executer();
}

QString nom_du_carnet(const QString& nom, const QString& nom_de_machine) {
    if (!nom.isEmpty()) return nom;
    if (!nom_de_machine.isEmpty()) return nom_de_machine;
    return QStringLiteral("Ce poste");
}

Carnet ouvrir(api::client::ClientApi& client, const QString& ecole, const QString& nom, const QString& dossier) {
    const QString complet = nom_du_carnet(nom, QSysInfo::machineHostName());
    Json corps = {{"nom", json::utf8(valeurs::debut(complet, LONGUEUR_NOM))}, {"client", "bureau"}};
    if (!ecole.isEmpty()) corps["ecole"] = json::utf8(ecole);
    Json reponse = client.post(QStringLiteral("/carnets/"), corps);
    if (!reponse.is_object()) reponse = Json::object();
    Carnet carnet;
    carnet.identifiant = texte(reponse, "id");
    carnet.code = texte(reponse, "code");
    carnet.sigle = texte(reponse, "sigle");
    carnet.ecole = texte(reponse, "ecole");
    if (carnet.ecole.isEmpty()) carnet.ecole = ecole;
    carnet.nom = texte(reponse, "nom");
    if (carnet.nom.isEmpty()) carnet.nom = complet;
    carnet.dernier = compteur(reponse, "dernier_numero");
    enregistrer(carnet, dossier);
    // The stored book: its counter may be ahead of the instance's.
    return charger(dossier, carnet.ecole).value_or(carnet);
}

Carnet assurer(api::client::ClientApi& client, const QString& ecole, const QString& dossier) {
    if (ecole.isEmpty()) throw SansEcole();
    if (auto carnet = charger(dossier, ecole); carnet && carnet->ouvert()) return *carnet;
    return ouvrir(client, ecole, {}, dossier);
}

QString numero_suivant(int annee, const QString& dossier, const QString& ecole) {
    base::Connexion c = ouvrir_base(dossier);
    QString cible = ecole;
    if (cible.isEmpty()) {
        QStringList ecoles;
        {
            base::Requete r = c.preparer("SELECT ecole FROM carnet_recus LIMIT 2");
            while (r.pas()) ecoles << r.qtexte(0);
        }
        if (ecoles.isEmpty()) throw ValeurRefusee(SANS_CARNET);
        if (ecoles.size() > 1) throw SansEcole();
        cible = ecoles.front();
    }
    // The write lock is taken before anything is read: the advance and the read-back are one.
    c.executer("BEGIN IMMEDIATE");
    std::optional<Carnet> carnet;
    try {
        {
            base::Requete r = c.preparer(
                "UPDATE carnet_recus SET dernier = dernier + 1 WHERE ecole = ? AND code != '' AND sigle != ''");
            r.lier(1, cible);
            r.executer();
        }
        if (c.changements() != 1) throw ValeurRefusee(SANS_CARNET_ICI);
        carnet = lire(c, cible);
        if (!carnet) throw ValeurRefusee(SANS_CARNET_ICI);
    } catch (...) {
        c.executer("ROLLBACK");
        throw;
    }
    // The number exists only once it is on disk: a failed commit returns none.
    c.executer("COMMIT");
    return carnet->numero(annee, carnet->dernier);
}

}  // namespace recus
