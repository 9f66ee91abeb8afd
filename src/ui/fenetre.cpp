/*
 * Takes the main window from the stored configuration to an opened account. The constructor
 * restores what the configuration holds, then opens either the attachment screen or the connection
 * step, and each later screen comes from a signal of the one before. The connection step builds
 * the API client, reads what the instance serves, may stop at the update screen, and ends at the
 * unlock screen or the password screen. Both ways in meet in `ouvrir_le_compte`, under the account
 * key that `_migrer` returns. Screens go through `_afficher`, which replaces the previous one, and
 * settings go through `_enregistrer_reglages`, which keeps the file and the copy in memory in
 * step.
 */
#include "ui/fenetre.h"

#include "attente.h"
#include "cache.h"
#include "canal.h"
#include "erreurs.h"
#include "identite.h"
#include "miroir.h"
#include "monnaie.h"
#include "valeurs.h"
#include "../verrou.h"  // the unlock-code rules, beside this folder
#include "version.h"
#include "api/oauth.h"
#include "api/trousseau.h"
#include "ui/chargement.h"
#include "ui/connexion.h"
#include "ui/occupation.h"
#include "ui/rattachement.h"
#include "ui/theme.h"
#include "ui/verrou.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace fenetre {

namespace {

// Forces plain text because Qt labels otherwise detect markup by themselves: a sentence sent by
// the instance that contains `<b>` is shown with its brackets instead of being rendered.
QLabel* texte_brut(const QString& texte, const QString& nom_objet = {}) {
    auto* label = new QLabel(texte);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!nom_objet.isEmpty())
        label->setObjectName(nom_objet);
    return label;
}

// Both parts are escaped, so a quote in `cible` becomes `&quot;` and cannot end the `href`
// attribute early.
QLabel* lien_riche(const QString& cible, const QString& texte) {
    auto* label = new QLabel(QStringLiteral("<a href=\"") + cible.toHtmlEscaped() + QStringLiteral("\">") +
                             texte.toHtmlEscaped() + QStringLiteral("</a>"));
    label->setTextFormat(Qt::RichText);
    // With external links on, the label would open the anchor itself and not emit `linkActivated`,
    // so `_ouvrir` would not decide what is opened.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

}  // namespace

// The install channel is looked at before the instance's link: on the Store, Mac App Store and
// Flathub channels the link received in `url` is not used, and it serves for the other channels
// alone. `lien` stays null on the paths that offer nothing to click.
EcranMiseAJour::EcranMiseAJour(const QString& message, const QString& url, const QString& instance_url,
                               QWidget* parent)
    : QWidget(parent) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(48, 48, 48, 48);
    disposition->addWidget(texte_brut(QStringLiteral("Mise à jour nécessaire"), QStringLiteral("TitrePage")));
    disposition->addWidget(texte_brut(message));

    // An empty result has two meanings, told apart further down by `url`: no link was given, or
    // one was given and `adresse_de_mise_a_jour` did not accept it.
    adresse = url.isEmpty() ? QString() : api::instance::adresse_de_mise_a_jour(url, instance_url);
    const QString voie = canal::canal();
    if (voie == canal::STORE) {
        adresse = canal::LIEN_STORE;
        // The target `store` is a mere placeholder that makes the text clickable; the address
        // opened is the one just put in `adresse`.
        lien = lien_riche(QStringLiteral("store"),
                          QStringLiteral("Ouvrir ") + identite::NOM_STORE + QStringLiteral(" dans le Microsoft Store"));
        disposition->addWidget(lien);
        disposition->addWidget(texte_brut(
            QStringLiteral("Windows installe aussi la mise à jour de lui-même, en général dans la journée."),
            QStringLiteral("SousTitre")));
    } else if (voie == canal::MAC_APP_STORE) {
        adresse = canal::lien_mac_app_store();
        lien = lien_riche(QStringLiteral("store"), QStringLiteral("Ouvrir le Mac App Store"));
        disposition->addWidget(lien);
        disposition->addWidget(texte_brut(QStringLiteral("Le Mac installe aussi les mises à jour de lui-même, si "
                                                         "elles sont activées dans l'App Store."),
                                          QStringLiteral("SousTitre")));
    } else if (voie == canal::FLATHUB) {
        // Cleared so that `_ouvrir` does nothing here, even when the instance sent an acceptable
        // link: the update goes through the software centre.
        adresse.clear();
        disposition->addWidget(texte_brut(QStringLiteral("Ouvrez la logithèque (GNOME Logiciels ou Discover) et "
                                                         "installez la mise à jour de Mirevo Ostrane.")));
    } else if (!adresse.isEmpty()) {
        lien = lien_riche(adresse, QStringLiteral("Télécharger la nouvelle version"));
        disposition->addWidget(lien);
        // The host is written out under the link because the link text does not show where it
        // leads.
        disposition->addWidget(
            texte_brut(QStringLiteral("Destination : ") + config::hote(adresse), QStringLiteral("SousTitre")));
    } else if (!url.isEmpty()) {
        disposition->addWidget(texte_brut(QStringLiteral(
            "Le lien de téléchargement fourni par l'établissement a été écarté : il ne mène pas à un site de "
            "l'éditeur en HTTPS. Demandez la mise à jour à votre établissement.")));
    }
    // Connected once for the three branches that create a link; the Flathub and refused-link
    // branches leave `lien` null.
    if (lien)
        connect(lien, &QLabel::linkActivated, this, [this](const QString& href) { _ouvrir(href); });
    disposition->addStretch(1);
}

void EcranMiseAJour::_ouvrir(const QString&) {
    if (adresse.isEmpty())
        return;
    // Strict parsing turns a malformed address into an invalid URL, where the tolerant mode would
    // try to repair it into something else.
    QDesktopServices::openUrl(QUrl(adresse, QUrl::StrictMode));
}

}  // namespace fenetre

namespace {

const QString PAGE_A_VENIR = QStringLiteral("L'espace de travail arrive dans une prochaine version de Mirevo Ostrane.");

// A QSet has no defined iteration order, so sorting makes the same set of functions give the same
// list in the settings file each time.
QStringList trie(const QSet<QString>& ensemble) {
    QStringList liste(ensemble.begin(), ensemble.end());
    std::sort(liste.begin(), liste.end());
    return liste;
}

Json liste(const QStringList& textes) {
    Json tableau = Json::array();
    for (const QString& texte : textes)
        tableau.push_back(json::utf8(texte));
    return tableau;
}

}  // namespace

// The order matters: the configuration is loaded before `placer`, which reads the saved geometry
// from it, and the band and the page stack exist before the first screen is opened, since
// `_afficher` adds to that stack. The currency starts from the last known values and the
// capabilities from those of an old instance, until `_ouvrir_connexion` replaces them.
Fenetre::Fenetre(const QString& dossier) : dossier_(dossier) {
    setWindowTitle(identite::NOM_AFFICHE);
    setMinimumSize(fenetre::TAILLE_MINIMALE);
    configuration = config::charger(dossier_);
    placer();
    marque = ui::rattachement::marque_vide();
    monnaie::definir(configuration.devise_connue, configuration.modes_paiement_connus);
    capacites = capacites::instance_ancienne();
    pages = new QStackedWidget();
    bandeau_erreur = new widgets::Bandeau(QString(), QStringLiteral("erreur"), QStringLiteral("Fermer"));
    bandeau_erreur->setObjectName(QStringLiteral("bandeau_erreur"));
    connect(bandeau_erreur, &widgets::Bandeau::declenche, this, [this] {
        if (bandeau_erreur) bandeau_erreur->poser(QString(), QStringLiteral("erreur"));
    });
    auto* hote = new QWidget();
    auto* disposition = new QVBoxLayout(hote);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    disposition->addWidget(bandeau_erreur);
    disposition->addWidget(pages, 1);
    setCentralWidget(hote);
    // Default continuation, which a caller can replace after construction, as it is called when an
    // account opens and not while the window is being built.
    suite_de_l_ouverture = [](Fenetre&, const QString&) -> QWidget* {
        auto* page = new QWidget();
        auto* colonne = new QVBoxLayout(page);
        colonne->addStretch(1);
        QLabel* texte = new QLabel(PAGE_A_VENIR);
        texte->setTextFormat(Qt::PlainText);
        texte->setObjectName(QStringLiteral("SousTitre"));
        texte->setAlignment(Qt::AlignCenter);
        texte->setWordWrap(true);
        colonne->addWidget(texte);
        colonne->addStretch(1);
        return page;
    };
    if (configuration.est_rattache())
        _ouvrir_connexion();
    else
        _ouvrir_rattachement();
}

Fenetre::~Fenetre() = default;

void Fenetre::signaler(const QString& texte) {
    if (bandeau_erreur) bandeau_erreur->poser(texte, QStringLiteral("erreur"));
}

// Tries the saved geometry first and falls through to a centred default when it is empty, is not
// ASCII, does not decode as base 64 or is refused by `restoreGeometry`.
void Fenetre::placer() {
    if (!configuration.fenetre.isEmpty()) {
        const QByteArray ascii = configuration.fenetre.toLatin1();
        // Only what the window wrote itself is restored: base 64 in ASCII.
        bool ascii_seul = true;
        // The test runs on the original text because `toLatin1` has already replaced or narrowed
        // the other characters, so `ascii` alone no longer tells them apart.
        for (const QChar c : configuration.fenetre)
            ascii_seul = ascii_seul && c.unicode() < 128;
        if (ascii_seul) {
            const auto decode = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
            if (decode && restoreGeometry(*decode))
                return;
        }
    }
    QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!ecran) {
        resize(fenetre::TAILLE_INITIALE);
        return;
    }
    const QRect disponible = ecran->availableGeometry();
    // Each dimension is limited separately: on a screen with 1024 by 700 available, the initial
    // 1100 by 720 becomes 1024 by 700.
    resize(fenetre::TAILLE_INITIALE.boundedTo(disponible.size()));
    QRect cadre = frameGeometry();
    cadre.moveCenter(disponible.center());
    move(cadre.topLeft());
}

void Fenetre::closeEvent(QCloseEvent* evenement) {
    try {
        // The geometry is stored as base 64, the one form `placer` accepts when it reads it back.
        _enregistrer_reglages(Json{{"fenetre", json::utf8(QString::fromLatin1(saveGeometry().toBase64()))}});
    } catch (const std::exception&) {
        // A geometry that cannot be written is not worth keeping the window open for.
    }
    // Running loads are stopped before the base class handles the close, and also when the
    // settings could not be written, since the exception ends above.
    chargement::arreter_tous();
    QMainWindow::closeEvent(evenement);
}

// The file is read again at each call because the copy in memory may lack keys that another
// component has written since. It is saved once, after all the changes are placed, so an exception
// before that leaves this call with nothing written.
void Fenetre::_enregistrer_reglages(const Json& changements) {
    config::Configuration fraiche = config::charger(dossier_);
    for (const auto& [cle, valeur] : changements.items()) {
        fraiche.poser(cle, valeur);
        configuration.poser(cle, valeur);
    }
    config::enregistrer(fraiche, dossier_);
}

void Fenetre::_retenir_le_regard(const QString& cle, const QString& ecole, const QString& annee) {
    if (cle.isEmpty())
        return;
    // Read from the file, not from `configuration`, so that the entries of other accounts are
    // carried over; the whole `regards` object is then written back with this one entry replaced.
    // A stored value that is not an object is started afresh.
    Json regards = config::charger(dossier_).regards;
    if (!regards.is_object())
        regards = Json::object();
    regards[json::utf8(cle)] = Json{{"ecole", json::utf8(ecole)}, {"annee", json::utf8(annee)}};
    _enregistrer_reglages(Json{{"regards", regards}});
}

QString Fenetre::_dossier() const {
    return dossier_.isEmpty() ? config::dossier_donnees() : dossier_;
}

// Moves the unlock code, the keyring entry, the cache, the mirror and the waiting queue to the
// account key, which must happen before any of them is opened under that key. Nothing moves when
// the identifier is empty or already equals the key. It runs at each sign-in and at each offline
// check.
QString Fenetre::_migrer(const QString& identifiant) {
    const QString cle = configuration.cle_compte(identifiant);
    if (identifiant.isEmpty() || cle == identifiant)
        return cle;
    const QString dossier = _dossier();
    verrou::migrer(dossier, identifiant, cle);
    api::trousseau::migrer(identifiant, cle);
    cache::migrer(dossier, identifiant, cle);
    {
        // The guard is declared after the mirror and so destroyed before it: `fermer` runs on a
        // live object, even when the migration throws, and the mirror is closed before the queue
        // is opened.
        miroir::Miroir miroir(dossier, cle);
        struct Fermer {
            miroir::Miroir& m;
            ~Fermer() { m.fermer(); }
        } fermer{miroir};
        miroir.migrer_compte(identifiant);
    }
    {
        attente::FileDattente file(dossier, cle);
        struct Fermer {
            attente::FileDattente& f;
            ~Fermer() { f.fermer(); }
        } fermer{file};
        file.migrer_compte(identifiant);
    }
    return cle;
}

// The new screen is added and made current before the others go, so the stack is not left empty in
// between. Pages inheriting `Espace` stay in the stack.
void Fenetre::_afficher(QWidget* widget) {
    pages->addWidget(widget);
    pages->setCurrentWidget(widget);
    // Going down from the last index keeps the positions still to visit valid when a page is
    // removed.
    for (int i = pages->count() - 1; i >= 0; --i) {
        QWidget* page = pages->widget(i);
        if (page == widget || page->inherits("Espace"))
            continue;
        // The method is looked up by name, so a page that declares no invokable `arreter()` is
        // simply removed; the direct call finishes before the page leaves the stack.
        if (page->metaObject()->indexOfMethod("arreter()") >= 0)
            QMetaObject::invokeMethod(page, "arreter", Qt::DirectConnection);
        pages->removeWidget(page);
        // Deletion is deferred because the page being removed may be the one whose signal led
        // here, with its code still running.
        page->deleteLater();
    }
}

void Fenetre::_ouvrir_rattachement() {
    auto* ecran = new ui::rattachement::EcranRattachement();
    connect(ecran, &ui::rattachement::EcranRattachement::rattache, this, &Fenetre::_sur_rattachement);
    _afficher(ecran);
}

void Fenetre::_sur_rattachement(const QString& url, const api::instance::Marque& marque_lue) {
    // The address is stored first: `_ouvrir_connexion` builds its client from `configuration`.
    _enregistrer_reglages(Json{{"instance_url", json::utf8(url)}});
    marque = marque_lue;
    _retenir_la_monnaie(marque);
    _ouvrir_connexion();
}

void Fenetre::_retenir_la_monnaie(const api::instance::Marque& m) {
    Json modes = Json::array();
    for (const Json& mode : m.modes_paiement)
        modes.push_back(mode);
    monnaie::definir(m.symbole_devise, modes);
    // What is saved is what the currency module holds after `definir`, not the raw values of the
    // instance, so the next start begins from the same state.
    _enregistrer_reglages(
        Json{{"devise_connue", json::utf8(monnaie::symbole())}, {"modes_paiement_connus", monnaie::modes_connus()}});
}

void Fenetre::_relire_la_monnaie() {
    if (!client)
        return;
    // These four failures are swallowed because the currency is a refinement: when the brand
    // cannot be read, the one known before stays in use. Other exceptions go on to the caller.
    try {
        _retenir_la_monnaie(api::instance::resoudre_marque(*client));
    } catch (const api::instance::PasUneInstance&) {
    } catch (const HorsLigne&) {
    } catch (const ErreurApi&) {
    } catch (const ValeurRefusee&) {
    }
}

// Rebuilds the client for the configured address and settles online or offline before choosing a
// screen. The version check comes before both ways in, so a workstation below the required version
// reaches neither the unlock screen nor the password.
void Fenetre::_ouvrir_connexion() {
    client = std::make_unique<api::client::ClientApi>(configuration.racine_api());
    capacites = api::instance::lire_capacites(*client);
    // An instance that answered is recognised by its version text; an empty one counts as offline,
    // and the capabilities saved at an earlier start take over.
    en_ligne = !capacites.version_instance.isEmpty();
    if (!en_ligne)
        capacites = capacites::depuis_configuration(configuration);
    // The OAuth endpoints survive only when each declared one is safe and on the instance's own
    // host; otherwise none does, and the password stays the way in.
    capacites.oauth2 = api::oauth::adresses_sures(capacites.oauth2, configuration.instance_url);
    // Saved after the OAuth addresses were filtered, so the copy used offline holds the filtered
    // ones. Offline, nothing is written and the last known answers survive.
    if (en_ligne) {
        _relire_la_monnaie();
        _enregistrer_reglages(Json{{"fonctions_connues", liste(trie(capacites.fonctions))},
                                   {"revision_connue", capacites.revision},
                                   {"ressources_connues", liste(capacites.ressources)},
                                   {"oauth2_connu", capacites.oauth2},
                                   {"version_connue", json::utf8(capacites.version_instance)}});
    }
    const auto exigence = api::instance::exigence_de_version(*client);
    if (exigence && version::version_inferieure(identite::VERSION, exigence->min_version)) {
        const QString texte = exigence->message.isEmpty()
                                  ? QStringLiteral("Ce poste est trop ancien pour votre établissement.")
                                  : exigence->message;
        _afficher(new fenetre::EcranMiseAJour(texte, exigence->url_telechargement, configuration.instance_url));
        return;
    }
    if (!marque.couleur_primaire.isEmpty())
        if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            try {
                theme::appliquer(*application, theme::Theme::actuel().mode, marque.couleur_primaire);
            } catch (const ValeurRefusee&) {
                // A colour the theme refuses leaves the product's own accent.
            }
        }
    // Offline without an identifier, an unlock code or a mirrored profile, the start falls through
    // to the password screen.
    if (!en_ligne && _peut_ouvrir_sans_reseau()) {
        _ouvrir_verrou();
        return;
    }
    _ecran_de_connexion();
}

// Also reached from the unlock screen. The screen works on the window's own client, so that client
// must stay alive as long as the screen does.
void Fenetre::_ecran_de_connexion(const QString& message) {
    if (!client)
        client = std::make_unique<api::client::ClientApi>(configuration.racine_api());
    auto* ecran = new ui::connexion::EcranConnexion(*client, marque.nom, marque);
    ecran->identifiant->setText(configuration.identifiant);
    connect(ecran, &ui::connexion::EcranConnexion::connecte, this, &Fenetre::_sur_connexion);
    connect(ecran, &ui::connexion::EcranConnexion::changer, this, &Fenetre::_changer_d_etablissement);
    // The demonstration takes precedence: on a demo address OAuth is not offered, even when the
    // instance serves it.
    if (config::est_demo(configuration.instance_url))
        ecran->proposer_la_demo();
    else if (capacites.sert_oauth2())
        ecran->proposer_oauth(capacites.oauth2, capacites.client_oauth2());
    if (!message.isEmpty())
        ecran->message->setText(message);
    _afficher(ecran);
}

bool Fenetre::_peut_ouvrir_sans_reseau() {
    if (configuration.identifiant.isEmpty())
        return false;
    // Migrated before the lookups, which use the account key: an unlock code still kept under the
    // bare identifier would otherwise not be found.
    const QString cle = _migrer(configuration.identifiant);
    const QString dossier = _dossier();
    if (!verrou::existe(dossier, cle))
        return false;
    miroir::Miroir miroir(dossier, cle);
    struct Fermer {
        miroir::Miroir& m;
        ~Fermer() { m.fermer(); }
    } fermer{miroir};
    return miroir.profil().has_value();
}

// Relies on `_peut_ouvrir_sans_reseau` having migrated the account just before. A correct code
// opens the account directly; asking to sign in or running out of attempts leads to the password
// screen.
void Fenetre::_ouvrir_verrou() {
    const QString cle = configuration.cle_compte(configuration.identifiant);
    ui::verrou::OptionsVerrou options;
    options.nom = configuration.identifiant;
    auto* ecran = new ui::verrou::EcranVerrou(_dossier(), cle, QStringLiteral("saisir"), nullptr, options);
    connect(ecran, &ui::verrou::EcranVerrou::ouvert, this, [this, cle](const QString&, const QByteArray&) {
        ouvrir_le_compte(cle);
    });
    connect(ecran, &ui::verrou::EcranVerrou::connexion, this, [this] { _ecran_de_connexion(); });
    connect(ecran, &ui::verrou::EcranVerrou::epuise, this, [this] { _ecran_de_connexion(); });
    _afficher(ecran);
}

void Fenetre::_sur_connexion(api::client::ClientApi*, const QString& identifiant) {
    // The sign-in screen was given the window's own client: it now holds the new tokens.
    occupation::occupe(this, QStringLiteral("Mot de passe accepté — ouverture de votre espace…"), true, [&] {
        // The identifier is recorded after the migration and before the account opens; the next
        // start needs it to offer the offline opening.
        const QString cle = _migrer(identifiant);
        _enregistrer_reglages(Json{{"identifiant", json::utf8(identifiant)}});
        ouvrir_le_compte(cle);
    });
}

// `compte` is set before the continuation runs, so that it can already read it from the window. An
// empty function or a null widget leaves the current page in place.
void Fenetre::ouvrir_le_compte(const QString& cle) {
    compte = cle;
    if (QWidget* suite = suite_de_l_ouverture ? suite_de_l_ouverture(*this, cle) : nullptr)
        _afficher(suite);
}

// Forgets what was learnt from the instance, so that the next one does not inherit its functions,
// OAuth addresses or currency. The window geometry and the viewed school and year are not among
// these keys and stay.
void Fenetre::_changer_d_etablissement() {
    _enregistrer_reglages(Json{{"instance_url", ""},
                               {"identifiant", ""},
                               {"fonctions_connues", Json::array()},
                               {"revision_connue", 0},
                               {"ressources_connues", Json::array()},
                               {"oauth2_connu", Json::object()},
                               {"version_connue", ""},
                               {"devise_connue", ""},
                               {"modes_paiement_connus", Json::array()}});
    marque = ui::rattachement::marque_vide();
    monnaie::definir();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        try {
            // Called without a colour, so the accent of the previous instance is not carried to
            // the next, while the light or dark mode is kept.
            theme::appliquer(*application, theme::Theme::actuel().mode);
        } catch (const ValeurRefusee&) {
        }
    }
    _ouvrir_rattachement();
}
