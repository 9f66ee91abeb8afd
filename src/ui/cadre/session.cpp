// The window's session: the end of an online sign-in and the follow-up of the unlock code, the
// refresh token sealed in the keyring, the offline opening by the code, the lock, and the loss of
// the session.
#include "ui/cadre/session.h"

#include "api/oauth.h"
#include "api/trousseau.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "stockage/verrou.h"  // the unlock-code rules, beside this folder
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/hote.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/occupation.h"
#include "ui/kit/widgets.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>

namespace {

// The token text of a pair: {"r": the refresh token, "t": its type}. Only ever in memory.
QString texte_de_jeton(const QString& rafraichissement, const QString& type) {
    return json::qstring(json::compact(Json{{"r", json::utf8(rafraichissement)}, {"t", json::utf8(type)}}));
}

}  // namespace

namespace fenetre {

Session::Session(Hote& hote) : hote_(hote) {}

Session::~Session() = default;

EtatDuCompte& Session::etat() { return etat_; }

void Session::eteindre() {
    std::lock_guard garde(scellement_->garde);
    scellement_->cle.reset();
    scellement_->compte.clear();
    scellement_->vivante = false;
}

void Session::oublier_la_cle() {
    std::lock_guard garde(scellement_->garde);
    scellement_->cle.reset();
    scellement_->compte.clear();
}

void Session::armer(const QString& identifiant) {
    _session_perdue_dite = false;
    _session_a_redemander = false;
    {
        std::lock_guard garde(scellement_->garde);
        scellement_->compte = identifiant;
    }
    session_armee_ = true;
    std::shared_ptr<Scellement> etat = scellement_;
    etat_.client->poser_sur_session_perdue([etat, hote = &hote_] {
        std::lock_guard garde(etat->garde);
        if (etat->vivante) hote->dire_la_session_perdue();
    });
    etat_.client->poser_sur_nouveaux_jetons(
        [etat, identifiant](const api::client::Jetons& jetons) { resceller(*etat, jetons, identifiant); });
}

void Session::redire_la_perte() {
    if (_session_a_redemander) sur_session_perdue();
}

// ---- Session loss ---------------------------------------------------------------------------

void Session::sur_session_perdue() {
    if (_session_perdue_dite) return;
    if (!etat_.client || !session_armee_) return;
    if (!hote_.espace_visible()) {
        _session_a_redemander = true;
        return;
    }
    _session_perdue_dite = true;
    _session_a_redemander = false;
    // Nothing is closed here: a replay or a write may still be on the stack beneath.
    ouvrir_connexion_forcee(Hote::SESSION_PERDUE);
}

// ---- Sign-in completion and the unlock-code follow-up ---------------------------------------

void Session::sur_connexion(api::client::ClientApi* client_recu, const QString& identifiant) {
    occupation::occupe(hote_.comme_widget(), Hote::TEXTE_CONNEXION, true,
                       [&] { _apres_la_connexion(client_recu, identifiant); });
}

void Session::_apres_la_connexion(api::client::ClientApi*, const QString& identifiant) {
    // The instance answered the sign-in: capabilities a passing fault kept from the start are
    // asked again now.
    etat_.connexion_en_ligne = true;
    hote_.redemander_les_capacites();
    // The sign-in screen was given the window's own client: it now holds the new pair.
    const QString cle = hote_.migrer(identifiant);
    hote_.dire_les_mises_de_cote();
    hote_.enregistrer_reglages(Json{{"identifiant", json::utf8(identifiant)}});
    poser_cle_scellement(std::nullopt);
    const QString dossier = hote_.dossier_de_donnees();
    try {
        miroir::Miroir profil(dossier, cle);
        struct Fermer {
            miroir::Miroir& m;
            ~Fermer() { m.fermer(); }
        } fermer{profil};
        const Json moi = etat_.client->get(QStringLiteral("/moi/"));
        if (moi.is_object()) profil.poser_profil(moi);
    } catch (const std::exception&) {
        // The profile kept at an earlier sign-in stays; the opening goes on.
    }

    const bool existe = verrou::existe(dossier, cle);
    if (!existe || verrou::a_renouveler(dossier, cle)) {
        ui::verrou::OptionsVerrou options;
        options.horloge = hote_.horloge_du_verrou();
        options.nom = identifiant;
        options.secret = _jeton_courant();
        if (existe)
            options.raison = QStringLiteral("Le code de ce poste vient d'une version précédente. Choisissez-en un "
                                            "nouveau — ") +
                             QString::number(verrou::LONGUEUR_MIN) +
                             QStringLiteral(" chiffres au moins, ou une phrase de passe — pour continuer à ouvrir ce "
                                            "poste sans réseau.");
        auto* ecran = new ui::verrou::EcranVerrou(dossier, cle, QStringLiteral("definir"), nullptr, options);
        connect(ecran, &ui::verrou::EcranVerrou::scelle, this,
                [this, cle](const QString& texte) { ranger_le_scelle(cle, texte); });
        connect(ecran, &ui::verrou::EcranVerrou::defini, this, [this, ecran, cle] { _apres_le_code(ecran, cle); });
        hote_.afficher(ecran);
        return;
    }
    const QString jeton = _jeton_courant();
    if (!jeton.isEmpty() && verrou::a_durcir(dossier, cle)) {
        ui::verrou::OptionsVerrou options;
        options.horloge = hote_.horloge_du_verrou();
        options.nom = identifiant;
        options.courant = jeton;
        options.raison = QStringLiteral("Le code de ce poste est protégé à l'ancienne. Saisissez-le une fois : il sera "
                                        "rechiffré, plus solidement, sans changer.");
        auto* ecran = new ui::verrou::EcranVerrou(dossier, cle, QStringLiteral("durcir"), nullptr, options);
        connect(ecran, &ui::verrou::EcranVerrou::scelle, this,
                [this, cle](const QString& texte) { ranger_le_scelle(cle, texte); });
        connect(ecran, &ui::verrou::EcranVerrou::ouvert, this, [this, cle](const QString&, const QByteArray& cle_) {
            _apres_le_durcissement(cle, cle_.isNull() ? std::nullopt : std::optional<QByteArray>(cle_));
        });
        connect(ecran, &ui::verrou::EcranVerrou::defini, this, [this, cle] { hote_.ouvrir_espace(cle); });
        connect(ecran, &ui::verrou::EcranVerrou::epuise, this,
                [this, cle] { _apres_le_durcissement(cle, std::nullopt, true); });
        hote_.afficher(ecran);
        return;
    }
    hote_.ouvrir_espace(cle);
}

void Session::_apres_le_code(ui::verrou::EcranVerrou* ecran, const QString& cle) {
    poser_cle_scellement(ecran ? ecran->cle_scellement : std::nullopt);
    hote_.ouvrir_espace(cle);
}

void Session::_apres_le_durcissement(const QString& cle, const std::optional<QByteArray>& cle_scellement, bool epuise) {
    if (epuise) {
        api::trousseau::effacer(cle);
        api::trousseau::effacer(cle + api::trousseau::SUFFIXE_TYPE);
        poser_cle_scellement(std::nullopt);
    } else {
        poser_cle_scellement(cle_scellement);
    }
    hote_.ouvrir_espace(cle);
}

// ---- The sealed refresh token ---------------------------------------------------------------

QString Session::_jeton_courant() const {
    if (!etat_.client) return {};
    const api::client::PaireJetons paire = etat_.client->jetons();
    if (paire->rafraichissement.isEmpty()) return {};
    return texte_de_jeton(paire->rafraichissement, paire->type);
}

void Session::ranger_le_scelle(const QString& cle, const QString& scelle) {
    if (!api::trousseau::enregistrer(cle, scelle)) {
        // No keyring, one that would ask, or a dialog the person cancelled: said at once, and
        // the session goes on with the token in memory only.
        _dire_sans_trousseau();
        return;
    }
    api::trousseau::effacer(cle + api::trousseau::SUFFIXE_TYPE);
}

void Session::_dire_sans_trousseau() {
    if (hote_.bandeau()) hote_.bandeau()->poser(api::trousseau::SANS_TROUSSEAU, QStringLiteral("alerte"));
}

std::optional<QByteArray> Session::cle_scellement() const {
    std::lock_guard garde(scellement_->garde);
    return scellement_->cle;
}

void Session::poser_cle_scellement(const std::optional<QByteArray>& cle) {
    std::lock_guard garde(scellement_->garde);
    scellement_->cle = cle;
}

void Session::_garder_les_jetons(const api::client::Jetons& jetons, const QString& du_compte) {
    resceller(*scellement_, jetons, du_compte);
}

void Session::resceller(Scellement& etat, const api::client::Jetons& jetons, const QString& du_compte) {
    if (jetons.rafraichissement.isEmpty() || du_compte.isEmpty()) return;
    try {
        QByteArray cle;
        {
            std::lock_guard garde(etat.garde);
            if (!etat.cle || etat.compte != du_compte) return;
            cle = *etat.cle;
        }
        // Sealing and the keyring run outside the guard: a keyring call from a thread is carried
        // to the window's thread, which may be waiting for the guard meanwhile.
        const QString scelle = verrou::sceller_avec(cle, texte_de_jeton(jetons.rafraichissement, jetons.type));
        api::trousseau::enregistrer(du_compte, scelle);
        bool toujours = false;
        {
            std::lock_guard garde(etat.garde);
            toujours = etat.cle && etat.compte == du_compte;
        }
        // Forgotten while the entry was being written: what this rotation wrote goes too.
        if (!toujours && api::trousseau::lire(du_compte) == scelle) api::trousseau::effacer(du_compte);
    } catch (const std::exception&) {
        // A token that cannot be sealed is not kept; the session goes on in memory.
    }
}

// ---- Offline opening and the lock -----------------------------------------------------------

bool Session::peut_ouvrir_sans_reseau() {
    if (etat_.configuration.identifiant.isEmpty()) return false;
    const QString cle = hote_.migrer(etat_.configuration.identifiant);
    const QString dossier = hote_.dossier_de_donnees();
    if (!verrou::existe(dossier, cle)) return false;
    miroir::Miroir lu(dossier, cle);
    struct Fermer {
        miroir::Miroir& m;
        ~Fermer() { m.fermer(); }
    } fermer{lu};
    return lu.profil().has_value();
}

void Session::ouvrir_verrou() {
    const QString identifiant = etat_.configuration.identifiant;
    const QString cle = etat_.configuration.cle_compte(identifiant);
    ui::verrou::OptionsVerrou options;
    options.horloge = hote_.horloge_du_verrou();
    options.nom = identifiant;
    const QString garde = api::trousseau::lire(cle);
    if (verrou::est_scelle(garde)) {
        options.scelle = garde;
    } else if (!garde.isEmpty()) {
        // A token an older version kept in the clear: sealed by the screen once the code is good.
        QString type = api::trousseau::lire(cle + api::trousseau::SUFFIXE_TYPE);
        if (type.isEmpty()) type = QStringLiteral("jwt");
        options.clair = texte_de_jeton(garde, type);
    }
    auto* ecran =
        new ui::verrou::EcranVerrou(hote_.dossier_de_donnees(), cle, QStringLiteral("saisir"), nullptr, options);
    connect(ecran, &ui::verrou::EcranVerrou::ouvert, this, [this, cle](const QString& secret, const QByteArray& cle_) {
        _sur_verrou_ouvert(cle, secret, cle_.isNull() ? std::nullopt : std::optional<QByteArray>(cle_));
    });
    connect(ecran, &ui::verrou::EcranVerrou::scelle, this,
            [this, cle](const QString& texte) { ranger_le_scelle(cle, texte); });
    connect(ecran, &ui::verrou::EcranVerrou::epuise, this, [this, cle] { sur_verrou_epuise(cle); });
    connect(ecran, &ui::verrou::EcranVerrou::connexion, this, [this] { ouvrir_connexion_forcee(); });
    hote_.afficher(ecran);
}

void Session::_sur_verrou_ouvert(const QString& cle, const QString& secret,
                                 const std::optional<QByteArray>& cle_scellement) {
    poser_cle_scellement(cle_scellement);
    Json contenu = Json::object();
    if (!secret.isEmpty())
        if (const auto lu = json::lire(secret.toUtf8()); lu && lu->is_object()) contenu = *lu;
    const Json& r = valeurs::champ(contenu, "r");
    const Json& t = valeurs::champ(contenu, "t");
    const QString rafraichissement = valeurs::vide(r) ? QString() : valeurs::texte(r);
    const QString type = valeurs::vide(t) ? QStringLiteral("jwt") : valeurs::texte(t);
    remplacer_le_client();
    // An instance silent since the start: the workspace's first requests try briefly, as offline.
    if (etat_.instance_muette) etat_.client->poser_liaison_perdue(true);
    // No access token: the first request that reaches the instance refreshes with this one.
    etat_.client->poser_jetons(api::client::Jetons(QString(), rafraichissement, type));
    etat_.client->oauth2 = etat_.capacites.oauth2;
    etat_.client->client_id = etat_.capacites.client_oauth2();
    etat_.client->rafraichir_oauth = api::oauth::rafraichir;
    hote_.ouvrir_espace(cle);
}

void Session::verrouiller() {
    espace::Espace* espace = hote_.espace_visible();
    if (!espace) return;
    const QString identifiant = etat_.configuration.identifiant;
    const QString cle = !etat_.compte.isEmpty() ? etat_.compte : etat_.configuration.cle_compte(identifiant);
    const QString dossier = hote_.dossier_de_donnees();
    if (cle.isEmpty() || !verrou::existe(dossier, cle)) {
        if (espace->barre) espace->barre->annoncer(Hote::PAS_DE_CODE, 6000);
        return;
    }
    ui::verrou::OptionsVerrou options;
    options.horloge = hote_.horloge_du_verrou();
    options.nom = identifiant;
    options.raison = QStringLiteral("Poste verrouillé. Saisissez le code de ") +
                     (identifiant.isEmpty() ? cle : identifiant) +
                     QStringLiteral(" pour reprendre là où vous en étiez.");
    options.courant = _jeton_courant();
    auto* ecran = new ui::verrou::EcranVerrou(dossier, cle, QStringLiteral("saisir"), nullptr, options);
    espace->poser_verrouille(true);
    QPointer<espace::Espace> garde(espace);
    QPointer<ui::verrou::EcranVerrou> verrou_(ecran);
    connect(ecran, &ui::verrou::EcranVerrou::ouvert, this,
            [this, garde, verrou_](const QString&, const QByteArray& cle_) {
                // The session is still open in memory: only the key is taken, when one is given.
                if (!cle_.isNull()) poser_cle_scellement(cle_);
                if (garde) {
                    garde->poser_verrouille(false);
                    hote_.pile()->setCurrentWidget(garde);
                }
                if (verrou_) {
                    hote_.pile()->removeWidget(verrou_);
                    verrou_->deleteLater();
                }
            });
    connect(ecran, &ui::verrou::EcranVerrou::scelle, this,
            [this, cle](const QString& texte) { ranger_le_scelle(cle, texte); });
    connect(ecran, &ui::verrou::EcranVerrou::epuise, this, [this, cle] { sur_verrou_epuise(cle); });
    connect(ecran, &ui::verrou::EcranVerrou::connexion, this, [this] { ouvrir_connexion_forcee(); });
    hote_.pile()->addWidget(ecran);
    hote_.pile()->setCurrentWidget(ecran);
    ecran->code->setFocus();
}

void Session::sur_verrou_epuise(const QString& cle) {
    api::trousseau::effacer(cle);
    api::trousseau::effacer(cle + api::trousseau::SUFFIXE_TYPE);
    ouvrir_connexion_forcee(Hote::TROP_D_ESSAIS);
}

void Session::desarmer_le_client() {
    session_armee_ = false;
    if (!etat_.client) return;
    // Shared with every copy on a thread: they lose the session at once and can no longer
    // report a loss or a rotated pair to the window.
    etat_.client->poser_sur_session_perdue({});
    etat_.client->poser_sur_nouveaux_jetons({});
    etat_.client->poser_jetons(api::client::Jetons());
    etat_.client->oauth2 = Json::object();
    etat_.client->ecole.clear();
    // The next sign-in asks the network again, whatever the workspace knew of the link.
    etat_.client->poser_liaison_perdue(false);
}

void Session::remplacer_le_client() {
    if (etat_.client) {
        etat_.client->fermer();
        clients_retires_.push_back(std::move(etat_.client));
    }
    etat_.client = std::make_unique<api::client::ClientApi>(etat_.configuration.racine_api());
}

void Session::ouvrir_connexion_forcee(const QString& message) {
    desarmer_le_client();
    remplacer_le_client();
    hote_.ecran_de_connexion(message);
    // The account's writes still waiting (a sign-in that ended keeps its queue open): said under
    // the sentence, and sent by the replay of the next sign-in.
    auto* ecran = hote_.pile() ? qobject_cast<ui::connexion::EcranConnexion*>(hote_.pile()->currentWidget()) : nullptr;
    if (!ecran || !etat_.file) return;
    try {
        ecran->dire_les_attentes(etat_.file->nombre());
    } catch (const std::exception&) {
        // A queue already closed (the account is going): nothing to count.
    }
}

}  // namespace fenetre
