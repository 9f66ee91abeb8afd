// The main window: the error band and the page stack, its geometry, the start order up to the
// sign-in, the switch of light and dark modes, logout, change of school, forgetting the account,
// and the closing of a previous workspace.
#include "ui/cadre/fenetre.h"

#include "api/oauth.h"
#include "api/trousseau.h"
#include "socle/canal.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "socle/identite.h"
#include "socle/mise_de_cote.h"
#include "socle/monnaie.h"
#include "socle/version.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/effacement.h"
#include "stockage/journal.h"
#include "stockage/miroir.h"
#include "stockage/verrou.h"  // the unlock-code rules, beside this folder
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre_interne.h"
#include "ui/cadre/marque_retenue.h"
#include "ui/cadre/ouverture.h"
#include "ui/cadre/rattachement.h"
#include "ui/cadre/session.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"
#include "ui/kit/touche_entree.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <utility>

namespace fenetre {

namespace {

QLabel* texte_brut(const QString& texte, const QString& nom_objet = {}) {
    auto* label = new QLabel(texte);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!nom_objet.isEmpty()) label->setObjectName(nom_objet);
    return label;
}

QLabel* lien_riche(const QString& cible, const QString& texte) {
    auto* label = new QLabel(QStringLiteral("<a href=\"") + cible.toHtmlEscaped() + QStringLiteral("\">") +
                             texte.toHtmlEscaped() + QStringLiteral("</a>"));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

}  // namespace

EcranMiseAJour::EcranMiseAJour(const QString& message, const QString& url, const QString& instance_url, QWidget* parent)
    : QWidget(parent) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(48, 48, 48, 48);
    disposition->addWidget(texte_brut(QStringLiteral("Mise à jour nécessaire"), QStringLiteral("TitrePage")));
    disposition->addWidget(texte_brut(message));

    adresse = url.isEmpty() ? QString() : api::instance::adresse_de_mise_a_jour(url, instance_url);
    const QString voie = canal::canal();
    if (voie == canal::STORE) {
        adresse = canal::LIEN_STORE;
        lien = lien_riche(QStringLiteral("store"),
                          QStringLiteral("Ouvrir ") + identite::NOM_STORE + QStringLiteral(" dans le Microsoft Store"));
        disposition->addWidget(lien);
        disposition->addWidget(
            texte_brut(QStringLiteral("Windows installe aussi la mise à jour de lui-même, en général dans la journée."),
                       QStringLiteral("SousTitre")));
    } else if (voie == canal::MAC_APP_STORE) {
        adresse = canal::lien_mac_app_store();
        lien = lien_riche(QStringLiteral("store"), QStringLiteral("Ouvrir le Mac App Store"));
        disposition->addWidget(lien);
        disposition->addWidget(texte_brut(QStringLiteral("Le Mac installe aussi les mises à jour de lui-même, si "
                                                         "elles sont activées dans l'App Store."),
                                          QStringLiteral("SousTitre")));
    } else if (voie == canal::FLATHUB) {
        adresse.clear();
        disposition->addWidget(texte_brut(QStringLiteral("Ouvrez la logithèque (GNOME Logiciels ou Discover) et "
                                                         "installez la mise à jour de Mirevo Ostrane.")));
    } else if (!adresse.isEmpty()) {
        lien = lien_riche(adresse, QStringLiteral("Télécharger la nouvelle version"));
        disposition->addWidget(lien);
        disposition->addWidget(
            texte_brut(QStringLiteral("Destination : ") + config::hote(adresse), QStringLiteral("SousTitre")));
    } else if (!url.isEmpty()) {
        disposition->addWidget(texte_brut(QStringLiteral(
            "Le lien de téléchargement fourni par l'établissement a été écarté : il ne mène pas à un site de "
            "l'éditeur en HTTPS. Demandez la mise à jour à votre établissement.")));
    }
    if (lien) connect(lien, &QLabel::linkActivated, this, [this](const QString& href) { _ouvrir(href); });
    disposition->addStretch(1);
}

void EcranMiseAJour::_ouvrir(const QString&) {
    if (adresse.isEmpty()) return;
    QDesktopServices::openUrl(QUrl(adresse, QUrl::StrictMode));
}

}  // namespace fenetre

namespace {

QStringList trie(const QSet<QString>& ensemble) {
    QStringList liste(ensemble.begin(), ensemble.end());
    std::sort(liste.begin(), liste.end());
    return liste;
}

Json liste(const QStringList& textes) {
    Json tableau = Json::array();
    for (const QString& texte : textes) tableau.push_back(json::utf8(texte));
    return tableau;
}

}  // namespace

namespace fenetre {

QRect placement_qui_tient(const QSize& voulue, const QRect& disponible, const QMargins& cadre, const QSize& minimale) {
    const QSize place(std::max(0, disponible.width() - cadre.left() - cadre.right()),
                      std::max(0, disponible.height() - cadre.top() - cadre.bottom()));
    const QSize taille = voulue.boundedTo(place).expandedTo(minimale);
    QRect exterieur(QPoint(0, 0), taille.grownBy(cadre));
    exterieur.moveCenter(disponible.center());
    // Never above or left of the area: the title bar stays reachable when the minimum is larger.
    exterieur.moveTop(std::max(exterieur.top(), disponible.top()));
    exterieur.moveLeft(std::max(exterieur.left(), disponible.left()));
    return exterieur.marginsRemoved(cadre);
}

bool tient(const QRect& client, const QRect& disponible, const QMargins& cadre) {
    return disponible.contains(client.marginsAdded(cadre));
}

}  // namespace fenetre

Fenetre::Fenetre(const QString& dossier)
    : dossier_(dossier),
      session_(std::make_unique<fenetre::Session>(*this)),
      configuration(session_->etat().configuration),
      marque(session_->etat().marque),
      capacites(session_->etat().capacites),
      client(session_->etat().client),
      file(session_->etat().file),
      miroir(session_->etat().miroir),
      cache(session_->etat().cache),
      compte(session_->etat().compte),
      en_ligne(session_->etat().en_ligne),
      capacites_a_redemander(session_->etat().capacites_a_redemander),
      connexion_en_ligne(session_->etat().connexion_en_ligne),
      ouverture_(std::make_unique<fenetre::Ouverture>(*this, *session_)) {
    setWindowTitle(identite::NOM_AFFICHE);
    setMinimumSize(fenetre::TAILLE_MINIMALE);
    // Return on a focused button presses it, from the first sign-in screen on.
    touche_entree::presser_les_boutons();
    configuration = config::charger(dossier_);
    placer();
    marque = ui::rattachement::marque_vide();
    // The brand kept at the last start: the school's name and accent from the first frame.
    if (auto retenue = marque_retenue::depuis(configuration)) marque = *retenue;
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
    connect(this, &Fenetre::session_perdue, session_.get(), &fenetre::Session::sur_session_perdue,
            Qt::QueuedConnection);
    if (configuration.est_rattache()) appliquer_l_accent();
    if (configuration.est_rattache())
        _ouvrir_connexion();
    else
        _ouvrir_rattachement();
}

Fenetre::~Fenetre() {
    if (fil_contact_) {
        // The question under way ends at once; nothing further is asked.
        contact_->arret = true;
        contact_->client.couper();
        fil_contact_->wait();
        delete fil_contact_;
    }
    // A rotation or a loss reported late by a thread finds no account, no key and no window.
    session_->eteindre();
}

std::optional<QByteArray> Fenetre::cle_scellement() const { return session_->cle_scellement(); }

void Fenetre::poser_cle_scellement(const std::optional<QByteArray>& cle) { session_->poser_cle_scellement(cle); }

fenetre::Session& Fenetre::session() { return *session_; }

QWidget* Fenetre::comme_widget() { return this; }

QStackedWidget* Fenetre::pile() const { return pages; }

widgets::Bandeau* Fenetre::bandeau() const { return bandeau_erreur; }

const horloge::Horloge* Fenetre::horloge_du_verrou() const { return horloge_verrou; }

void Fenetre::dire_la_session_perdue() { Q_EMIT session_perdue(); }

void Fenetre::ouvrir_espace(const QString& identifiant) { ouverture_->ouvrir_espace(identifiant); }

void Fenetre::signaler(const QString& texte) {
    if (bandeau_erreur) bandeau_erreur->poser(texte, QStringLiteral("erreur"));
}

void Fenetre::placer() {
    if (!configuration.fenetre.isEmpty()) {
        const QByteArray ascii = configuration.fenetre.toLatin1();
        // Only what the window wrote itself is restored: base 64 in ASCII.
        bool ascii_seul = true;
        for (const QChar c : configuration.fenetre) ascii_seul = ascii_seul && c.unicode() < 128;
        if (ascii_seul) {
            const auto decode = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
            if (decode && restoreGeometry(*decode)) {
                // A geometry kept on a larger screen, or before a change of resolution, is
                // placed anew when its frame no longer fits.
                QScreen* ecran = QGuiApplication::screenAt(geometry().center());
                if (isMaximized() || isFullScreen() ||
                    (ecran && fenetre::tient(geometry(), ecran->availableGeometry(), fenetre::CADRE_PROBABLE)))
                    return;
                setWindowState(Qt::WindowNoState);
            }
        }
    }
    QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!ecran) {
        resize(fenetre::TAILLE_INITIALE);
        return;
    }
    setGeometry(fenetre::placement_qui_tient(fenetre::TAILLE_INITIALE, ecran->availableGeometry(),
                                             fenetre::CADRE_PROBABLE, minimumSize()));
}

void Fenetre::showEvent(QShowEvent* evenement) {
    QMainWindow::showEvent(evenement);
    if (cadre_verifie_) return;
    cadre_verifie_ = true;
    // The window manager tells its frame some moments after the window is mapped.
    for (const int ms : {0, 250, 1000}) {
        QTimer::singleShot(ms, this, [this] { ajuster_au_cadre(); });
    }
}

void Fenetre::ajuster_au_cadre() {
    if (isMaximized() || isFullScreen()) return;
    QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!ecran) return;
    const QRect disponible = ecran->availableGeometry();
    const QRect client = geometry();
    const QRect cadre = frameGeometry();
    const QMargins marges(client.left() - cadre.left(), client.top() - cadre.top(), cadre.right() - client.right(),
                          cadre.bottom() - client.bottom());
    if (fenetre::tient(client, disponible, marges)) return;
    setGeometry(fenetre::placement_qui_tient(client.size(), disponible, marges, minimumSize()));
}

void Fenetre::closeEvent(QCloseEvent* evenement) {
    // The person's close (the window manager's button, its keys) asks first when a screen holds
    // typed work not sent; a close the program makes itself (a signal, a test's teardown) does not.
    if (evenement->spontaneous())
        if (espace::Espace* e = espace_visible();
            e && !e->laisser_perdre(QStringLiteral("Fermer Mirevo"), QStringLiteral("Fermer sans enregistrer"))) {
            evenement->ignore();
            return;
        }
    qCInfo(journal::mirevo_bureau()).noquote() << QStringLiteral("Fenêtre principale fermée.");
    try {
        enregistrer_reglages(Json{{"fenetre", json::utf8(QString::fromLatin1(saveGeometry().toBase64()))}});
    } catch (const std::exception&) {
        // A geometry that cannot be written is not worth keeping the window open for.
    }
    chargement::arreter_tous();
    QMainWindow::closeEvent(evenement);
}

void Fenetre::enregistrer_reglages(const Json& changements) {
    config::Configuration fraiche = config::charger(dossier_);
    for (const auto& [cle, valeur] : changements.items()) {
        fraiche.poser(cle, valeur);
        configuration.poser(cle, valeur);
    }
    config::enregistrer(fraiche, dossier_);
}

void Fenetre::retenir_le_regard(const QString& cle, const QString& ecole, const QString& annee) {
    if (cle.isEmpty()) return;
    Json regards = config::charger(dossier_).regards;
    if (!regards.is_object()) regards = Json::object();
    regards[json::utf8(cle)] = Json{{"ecole", json::utf8(ecole)}, {"annee", json::utf8(annee)}};
    enregistrer_reglages(Json{{"regards", regards}});
}

QString Fenetre::dossier_de_donnees() const { return dossier_.isEmpty() ? config::dossier_donnees() : dossier_; }

QString Fenetre::migrer(const QString& identifiant) {
    const QString cle = configuration.cle_compte(identifiant);
    if (identifiant.isEmpty() || cle == identifiant) return cle;
    const QString dossier = dossier_de_donnees();
    verrou::migrer(dossier, identifiant, cle);
    api::trousseau::migrer(identifiant, cle);
    cache::migrer(dossier, identifiant, cle);
    {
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

namespace {

// Puts the keyboard in the first empty field a screen shows (else its first field), so that the
// person types at once where the screen waits; a screen without a field keeps its own focus.
void donner_le_focus(QWidget* ecran) {
    QLineEdit* premier = nullptr;
    QWidget* w = ecran;
    do {
        w = w->nextInFocusChain();
        auto* champ = qobject_cast<QLineEdit*>(w);
        if (!champ || !ecran->isAncestorOf(champ) || champ->isReadOnly() || !champ->isEnabled() ||
            !champ->isVisibleTo(ecran) || !(champ->focusPolicy() & Qt::TabFocus))
            continue;
        if (champ->text().isEmpty()) {
            premier = champ;
            break;
        }
        if (!premier) premier = champ;
    } while (w && w != ecran);
    if (premier) premier->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void Fenetre::afficher(QWidget* widget) {
    pages->addWidget(widget);
    pages->setCurrentWidget(widget);
    // The workspace keeps the focus its screens give; a screen of the account's road opens in
    // its first empty field.
    if (!qobject_cast<espace::Espace*>(widget)) donner_le_focus(widget);
    for (int i = pages->count() - 1; i >= 0; --i) {
        QWidget* page = pages->widget(i);
        if (page == widget || qobject_cast<espace::Espace*>(page)) continue;
        // A screen that carries a thread stops it before it goes.
        if (auto* premier = qobject_cast<chargement::EcranPremierChargement*>(page))
            premier->arreter();
        else if (auto* p = dynamic_cast<page::PageDuPoste*>(page))
            p->arreter();
        pages->removeWidget(page);
        page->deleteLater();
    }
}

void Fenetre::_ouvrir_rattachement() {
    auto* ecran = new ui::rattachement::EcranRattachement();
    connect(ecran, &ui::rattachement::EcranRattachement::rattache, this, &Fenetre::_sur_rattachement);
    afficher(ecran);
}

void Fenetre::_sur_rattachement(const QString& url, const api::instance::Marque& marque_lue) {
    enregistrer_reglages(Json{{"instance_url", json::utf8(url)}});
    marque = marque_lue;
    retenir_la_marque();
    _retenir_la_monnaie(marque);
    _ouvrir_connexion();
}

void Fenetre::_retenir_la_monnaie(const api::instance::Marque& m) {
    Json modes = Json::array();
    for (const Json& mode : m.modes_paiement) modes.push_back(mode);
    monnaie::definir(m.symbole_devise, modes);
    enregistrer_reglages(
        Json{{"devise_connue", json::utf8(monnaie::symbole())}, {"modes_paiement_connus", monnaie::modes_connus()}});
}

void Fenetre::_relire_la_monnaie() {
    if (!client) return;
    try {
        const api::instance::Marque lue = api::instance::resoudre_marque(*client);
        // The brand is refreshed with the currency: what is shown at the next start is what
        // the instance says now.
        marque = lue;
        retenir_la_marque();
        _retenir_la_monnaie(lue);
    } catch (const api::instance::PasUneInstance&) {
    } catch (const HorsLigne&) {
    } catch (const ErreurApi&) {
    } catch (const ValeurRefusee&) {
    }
}

namespace {

horloge::Horloge*& horloge_du_contact_posee() {
    static horloge::Horloge* h = nullptr;
    return h;
}

horloge::Horloge& horloge_du_contact() {
    return horloge_du_contact_posee() ? *horloge_du_contact_posee() : horloge::systeme();
}

// The capabilities, asked again while an instance that refuses at once may still be starting.
// `muette`: the last try waited in vain (a silent instance, not a refusing one).
std::optional<capacites::Capacites> premier_contact(api::client::ClientApi& client, bool* muette = nullptr) {
    horloge::Horloge& h = horloge_du_contact();
    const qint64 debut = h.monotone_ms();
    std::optional<capacites::Capacites> lues = api::instance::demander_capacites(client);
    qint64 essai = h.monotone_ms() - debut;
    while (!lues && essai < fenetre::CONTACT_LENT_MS && h.monotone_ms() - debut < fenetre::PREMIER_CONTACT_MS) {
        h.dormir(fenetre::PAUSE_DU_CONTACT_MS);
        const qint64 avant = h.monotone_ms();
        lues = api::instance::demander_capacites(client);
        essai = h.monotone_ms() - avant;
    }
    if (muette) *muette = !lues && essai >= fenetre::CONTACT_LENT_MS;
    return lues;
}

}  // namespace

void fenetre::poser_l_horloge_du_contact(horloge::Horloge* horloge) { horloge_du_contact_posee() = horloge; }

void Fenetre::_ouvrir_connexion() {
    client = std::make_unique<api::client::ClientApi>(configuration.racine_api());
    std::optional<capacites::Capacites> lues;
    bool muette = false;
    // An unlock code kept for the account: there may be something to open without the instance
    // (the base itself is opened only once the instance is known silent).
    const bool code_garde = !configuration.identifiant.isEmpty() &&
                            verrou::existe(dossier_de_donnees(), configuration.cle_compte(configuration.identifiant));
    if (code_garde) {
        // Something to open without the instance: the window's question waits only briefly.
        api::client::ClientApi bref(configuration.racine_api());
        api::client::Delais delais = api::client::delais();
        delais.connexion = std::min(delais.connexion, fenetre::ATTENTE_DU_CONTACT_SECONDES);
        delais.lecture = delais.ecriture = delais.attente = fenetre::ATTENTE_DU_CONTACT_SECONDES;
        bref.poser_delais(delais);
        lues = premier_contact(bref, &muette);
        bref.fermer();
    } else {
        lues = premier_contact(*client);
    }
    capacites_a_redemander = !lues;
    retenir_les_capacites(lues.value_or(capacites::instance_ancienne()));
    if (muette && session_->peut_ouvrir_sans_reseau()) {
        // Silent: the unlock screen now, the instance asked beside it; nothing of the window
        // waits for it meanwhile.
        session_->etat().instance_muette = true;
        client->poser_liaison_perdue(true);
        _demander_a_cote();
    } else {
        if (en_ligne) _relire_la_monnaie();
        if (_exiger_la_version(api::instance::exigence_de_version(*client))) return;
    }
    appliquer_l_accent();
    const bool sans_reseau = !en_ligne && session_->peut_ouvrir_sans_reseau();
    // The offline decision opened the base first: a damaged one was set aside just now.
    const bool refaite = dire_les_mises_de_cote();
    if (sans_reseau) {
        session_->ouvrir_verrou();
        return;
    }
    ecran_de_connexion(!en_ligne && refaite ? BASE_REFAITE_HORS_LIGNE : QString());
}

bool Fenetre::_exiger_la_version(const std::optional<api::instance::ExigenceVersion>& exigence) {
    if (!exigence || !version::version_inferieure(identite::VERSION, exigence->min_version)) return false;
    const QString texte = exigence->message.isEmpty()
                              ? QStringLiteral("Ce poste est trop ancien pour votre établissement.")
                              : exigence->message;
    afficher(new fenetre::EcranMiseAJour(texte, exigence->url_telechargement, configuration.instance_url));
    return true;
}

void Fenetre::appliquer_l_accent() {
    if (marque.couleur_primaire.isEmpty()) return;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) return;
    try {
        theme::appliquer(*application, theme::Theme::actuel().mode, marque.couleur_primaire);
    } catch (const ValeurRefusee&) {
        // A colour the theme refuses leaves the product's own accent.
    }
}

void Fenetre::retenir_la_marque() {
    enregistrer_reglages(Json{{marque_retenue::CLE, marque_retenue::vers_json(marque)}});
}

bool Fenetre::dire_les_mises_de_cote() {
    const QString dossier = QDir(dossier_de_donnees()).canonicalPath();
    bool une = false;
    for (const attente::MiseDeCote& mise : attente::prendre_les_mises_de_cote()) {
        // Another folder's base (tests run several windows) is not this window's business.
        if (QDir(QFileInfo(mise.base).absolutePath()).canonicalPath() != dossier) continue;
        une = true;
        if (bandeau_erreur)
            bandeau_erreur->poser(BASE_REFAITE.arg(compte_fr::entier(mise.ecritures_gardees)),
                                  QStringLiteral("alerte"));
    }
    return une;
}

void Fenetre::retenir_les_capacites(const capacites::Capacites& lues) {
    capacites = lues;
    en_ligne = !capacites.version_instance.isEmpty();
    if (!en_ligne) capacites = capacites::depuis_configuration(configuration);
    // The OAuth endpoints survive only when each declared one is safe and on the instance's own
    // host; otherwise none does, and the password stays the way in.
    capacites.oauth2 = api::oauth::adresses_sures(capacites.oauth2, configuration.instance_url);
    if (en_ligne) {
        enregistrer_reglages(Json{{"fonctions_connues", liste(trie(capacites.fonctions))},
                                  {"revision_connue", capacites.revision},
                                  {"ressources_connues", liste(capacites.ressources)},
                                  {"oauth2_connu", capacites.oauth2},
                                  {"version_connue", json::utf8(capacites.version_instance)}});
    }
}

void Fenetre::ecran_de_connexion(const QString& message) {
    if (!client) client = std::make_unique<api::client::ClientApi>(configuration.racine_api());
    auto* ecran = new ui::connexion::EcranConnexion(*client, marque.nom, marque);
    ecran->identifiant->setText(configuration.identifiant);
    connect(ecran, &ui::connexion::EcranConnexion::connecte, session_.get(), &fenetre::Session::sur_connexion);
    connect(ecran, &ui::connexion::EcranConnexion::changer, this, &Fenetre::_changer_d_etablissement);
    if (config::est_demo(configuration.instance_url))
        ecran->proposer_la_demo();
    else if (!marque.demo_identifiant.isEmpty())
        ecran->proposer_la_demo(marque.demo_identifiant, marque.demo_mot_de_passe);
    else if (ui::connexion::est_demo_locale(configuration.instance_url))
        ecran->proposer_la_demo(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE);
    else if (capacites.sert_oauth2())
        ecran->proposer_oauth(capacites.oauth2, capacites.client_oauth2());
    if (!message.isEmpty()) {
        ecran->message->setText(message);
        // Offline after a rebuilt base, a password attempt says the same cause, not a first sign-in.
        if (message == BASE_REFAITE_HORS_LIGNE) ecran->phrase_hors_ligne = message;
    }
    afficher(ecran);
}

namespace {

// Keeps an object alive as long as a widget: what a workspace leaving the window may still
// refer to until its deferred deletion (closed stores, the read cache).
template <class T> class Garde : public QObject {
public:
    Garde(std::unique_ptr<T> objet, QObject* parent) : QObject(parent), objet_(std::move(objet)) {}

private:
    std::unique_ptr<T> objet_;
};

template <class T> void confier(std::unique_ptr<T>& objet, QObject* porteur) {
    if (!objet) return;
    if (porteur) new Garde<T>(std::move(objet), porteur);
    objet.reset();
}

// Empties the account's store (the queue or the mirror): the open one, which then goes with
// `porteur` (a hidden workspace may still point to it), or else the one on disk for `cle`,
// opened only for that and closed even through a failure. With an account key, the copy's emptying
// beside the window follows and folds the log back: the open store folds it neither at its emptying
// nor at its closing (each a disk flush on the window thread).
template <class T>
void vider_le_magasin(std::unique_ptr<T>& ouvert, QObject* porteur, const QString& dossier, const QString& cle) {
    if (ouvert) {
        ouvert->vider(cle.isEmpty() ? T::Repli::ici : T::Repli::ailleurs);
        cle.isEmpty() ? ouvert->fermer() : ouvert->fermer_sans_replier();
        confier(ouvert, porteur);
        return;
    }
    if (cle.isEmpty()) return;
    T magasin(dossier, cle);
    struct Fermer {
        T& m;
        ~Fermer() { m.fermer(); }
    } fermer{magasin};
    magasin.vider();
}

// The thread a workspace follows (its synchronisation or a handed-over first download).
QPointer<QThread> fil_suivi(espace::Espace* espace) { return espace ? espace->fil_synchro : QPointer<QThread>(); }

// The names an account's entries may be kept under: its key and, for older versions, the bare
// identifier; each once, none empty.
QStringList noms_du_compte(const QString& cle, const QString& identifiant) {
    QStringList noms;
    for (const QString& nom : {cle, identifiant})
        if (!nom.isEmpty() && !noms.contains(nom)) noms << nom;
    return noms;
}

// The account's own folders of PDF copies and thumbnails.
// The account's folders of documents and images, taken away from their place at once (renamed,
// so that the account signed in again starts empty ones) and handed back to be deleted beside the
// window with whatever an earlier emptying left under such a name (a large school's photos take
// a while to delete).
QStringList ecarter_les_dossiers(const QString& dossier, const QString& cle) {
    const QString empreinte = config::empreinte_du_compte(cle);
    const QString marque = QStringLiteral(".efface-");
    QStringList ecartes;
    for (const char* sous : {"documents", "images"}) {
        const QDir parent(QDir(dossier).filePath(QString::fromLatin1(sous)));
        if (!parent.exists()) continue;
        const QString propre = parent.filePath(empreinte);
        if (QFileInfo(propre).isDir()) {
            const QString ecarte = parent.filePath(marque + empreinte + QLatin1Char('-') +
                                                   QString::number(horloge::systeme().epoque_ms()));
            // Deleted in place when it cannot be moved.
            if (!QDir().rename(propre, ecarte)) QDir(propre).removeRecursively();
        }
        for (const QString& nom :
             parent.entryList({marque + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            ecartes << parent.filePath(nom);
    }
    return ecartes;
}

// The account's mirror rows and folders emptied beside the window.
void effacer_a_cote(const QString& dossier, const QString& cle) {
    chargement::garder(new effacement::Effacement(dossier, cle, ecarter_les_dossiers(dossier, cle)))->start();
}

// The mirror, whose rows of a large school take seconds to delete: the open one is closed (and
// goes with `porteur`), and the rows and folders are deleted on a thread of their own while the
// window goes on; an opening of the account's mirror meanwhile waits for the end.
void vider_le_miroir_a_cote(std::unique_ptr<miroir::Miroir>& ouvert, QObject* porteur, const QString& dossier,
                            const QString& cle) {
    if (ouvert) {
        // The emptying's thread folds the log back once the rows are gone.
        cle.isEmpty() ? ouvert->fermer() : ouvert->fermer_sans_replier();
        confier(ouvert, porteur);
    }
    if (!cle.isEmpty()) effacer_a_cote(dossier, cle);
}

// What a background thread may have written for the account after it was erased, erased again
// once that thread has ended: the queue, the mirror rows, the read cache and the folders.
void effacer_encore(const QString& dossier, const QString& cle) {
    try {
        attente::FileDattente file(dossier, cle);
        struct Fermer {
            attente::FileDattente& f;
            ~Fermer() { f.fermer(); }
        } fermer{file};
        file.vider();
    } catch (const std::exception&) {
    }
    // The mirror's rows and the folders beside the window, as at the sign-out (a first download
    // may have written a whole school meanwhile).
    effacer_a_cote(dossier, cle);
    cache::effacer(dossier);
}

}  // namespace

espace::Espace* Fenetre::espace_visible() const {
    return pages ? qobject_cast<espace::Espace*>(pages->currentWidget()) : nullptr;
}

QList<espace::Espace*> Fenetre::espaces() const {
    QList<espace::Espace*> liste;
    if (!pages) return liste;
    for (int i = 0; i < pages->count(); ++i)
        if (auto* e = qobject_cast<espace::Espace*>(pages->widget(i))) liste << e;
    return liste;
}

void Fenetre::connecter_l_espace(espace::Espace* espace) {
    connect(espace, &espace::Espace::deconnexion, this, &Fenetre::_sur_deconnexion);
    connect(espace, &espace::Espace::mode_demande, this, &Fenetre::_changer_de_mode);
    connect(espace, &espace::Espace::verrouiller, session_.get(), &fenetre::Session::verrouiller);
}

// ---- Theme switch ---------------------------------------------------------------------------

void Fenetre::_changer_de_mode(const QString& mode) {
    // The switch is asked from inside the workspace (its button's click): it runs once control is
    // back, so that the old workspace can go before the new look is laid on the window.
    QTimer::singleShot(0, this, [this, mode] {
        espace::Espace* ancien = espace_visible();
        if (!ancien) return;
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!application) return;
        occupation::occupe(this, QStringLiteral("Passage en mode ") + mode + QStringLiteral("…"), true,
                           [&] { _changer_de_mode_sans_voile(ancien, *application, mode); });
    });
}

void Fenetre::_changer_de_mode_sans_voile(espace::Espace* ancien, QApplication& application, const QString& mode) {
    // A first download still running goes on under the new workspace. Any other thread the old
    // one follows (its synchronisation) is awaited here, so that two never replay the queue at
    // once: the new workspace starts its own right after it is built.
    const QPointer<QThread> fil = fil_suivi(ancien);
    QThread* donne = nullptr;
    if (chargement::en_cours(fil) && qobject_cast<chargement::Telechargement*>(fil.data()))
        donne = fil.data();
    else
        chargement::arreter(fil);
    const QString code = ancien->code_courant();
    espace::OptionsEspace options;
    options.retenir = ancien->retenir;
    options.chargement = donne;
    options.dossier = dossier_de_donnees();
    cache::Cache* cache_ = ancien->cache;
    // Laying a style sheet on the application polishes every widget again: the old workspace (its
    // thousands of widgets, about to be thrown away) goes first, so that only the window and the
    // new workspace take the new look. A first download it still follows keeps it until the new
    // one has taken the download over.
    QPointer<espace::Espace> garde(ancien);
    if (!donne) {
        pages->removeWidget(ancien);
        delete ancien;
    }
    theme::appliquer(application, mode, marque.couleur_primaire);
    enregistrer_reglages(Json{{"mode", json::utf8(mode)}});
    auto* nouveau =
        new espace::Espace(client.get(), &capacites, &marque, cache_, file.get(), miroir.get(), pages, options);
    connecter_l_espace(nouveau);
    afficher(nouveau);
    if (!code.isEmpty()) nouveau->aller_a(code);
    if (garde) {
        pages->removeWidget(garde);
        garde->deleteLater();
    }
}

// ---- Logout, change of school, forgetting the account ---------------------------------------

void Fenetre::_oublier_le_compte() {
    const QString dossier = dossier_de_donnees();
    const QString identifiant = configuration.identifiant;
    const QString cle = !compte.isEmpty() ? compte : configuration.cle_compte(identifiant);

    // Before anything else, nothing running elsewhere may still act for the account: the key
    // and the account the rotations check go, and the client's callbacks and shared pair are
    // emptied, so that a thread still running can neither pull nor replay nor store a token.
    session_->oublier_la_cle();
    std::optional<api::client::Jetons> a_revoquer;
    Json oauth2_revocation;
    QString client_id_revocation;
    if (client) {
        a_revoquer = *client->jetons();
        oauth2_revocation = client->oauth2;
        client_id_revocation = client->client_id;
        session_->desarmer_le_client();
    }
    // Every thread is asked to stop before any is waited for: they end together, the window
    // waiting for the slowest of them rather than for each in turn.
    for (const QPointer<QThread>& fil : chargement::gardes())
        if (chargement::en_cours(fil)) fils::demander_l_arret(fil);
    chargement::arreter_tous(attente_des_fils_ms);
    if (a_revoquer && !a_revoquer->rafraichissement.isEmpty()) {
        api::client::ClientApi revocation(client->racine(), *a_revoquer);
        revocation.oauth2 = oauth2_revocation;
        revocation.client_id = client_id_revocation;
        revocation.revoquer(capacites.sert(QStringLiteral("revocation_jwt")));
    }

    QObject* porteur = espaces().isEmpty() ? nullptr : espaces().constLast();
    vider_le_magasin(file, porteur, dossier, cle);
    vider_le_miroir_a_cote(miroir, porteur, dossier, cle);
    if (!cle.isEmpty()) {
        cache::effacer(dossier);
        if (cache) cache->vider();
    }
    for (const QString& nom : noms_du_compte(cle, identifiant)) {
        api::trousseau::effacer(nom);
        api::trousseau::effacer(nom + api::trousseau::SUFFIXE_TYPE);
        verrou::effacer(dossier, nom);
    }
    effacer_l_heritage();
    compte.clear();

    // A thread that outlived its stop may still write what it had in hand: once it has ended,
    // the account's local data is erased again, unless the same account was opened since.
    if (!cle.isEmpty())
        for (const QPointer<QThread>& fil : chargement::gardes()) {
            if (!chargement::en_cours(fil) || qobject_cast<effacement::Effacement*>(fil.data())) continue;
            connect(fil.data(), &QThread::finished, this, [this, dossier, cle] {
                if (compte != cle) effacer_encore(dossier, cle);
            });
        }
}

void Fenetre::_sur_deconnexion() {
    _oublier_le_compte();
    enregistrer_reglages(Json{{"identifiant", ""}});
    session_->ouvrir_connexion_forcee();
    fermer_la_session_precedente();
}

void Fenetre::_changer_d_etablissement() {
    const QString cle = !compte.isEmpty() ? compte : configuration.cle_compte(configuration.identifiant);
    bool verrouille = false;
    for (espace::Espace* espace : espaces()) verrouille = verrouille || espace->verrouille();
    // Behind a lock, whoever stands at the screen must prove to be the account's person before
    // its waiting writes can be thrown away.
    if (verrouille && attentes_du_compte(cle) > 0) {
        afficher_verrou_de_changement(cle);
        return;
    }
    changer_d_etablissement_confirme(cle);
}

int Fenetre::attentes_du_compte(const QString& cle) {
    if (cle.isEmpty()) return 0;
    if (file && file->compte() == cle) return file->nombre();
    attente::FileDattente ouverte(dossier_de_donnees(), cle);
    struct Fermer {
        attente::FileDattente& f;
        ~Fermer() { f.fermer(); }
    } fermer{ouverte};
    return ouverte.nombre();
}

void Fenetre::afficher_verrou_de_changement(const QString& cle) {
    const QString dossier = dossier_de_donnees();
    const QString identifiant = configuration.identifiant;
    if (!verrou::existe(dossier, cle)) {
        ecran_de_connexion(
            QStringLiteral("Des saisies faites sans réseau attendent sur ce poste verrouillé, dont le code "
                           "a été effacé : connectez-vous pour les envoyer avant de changer "
                           "d'établissement."));
        return;
    }
    ui::verrou::OptionsVerrou options;
    options.horloge = horloge_verrou;
    options.nom = identifiant;
    options.raison = QStringLiteral("Des saisies faites sans réseau attendent d'être envoyées. Saisissez le code de ") +
                     (identifiant.isEmpty() ? cle : identifiant) + QStringLiteral(" pour changer d'établissement.");
    auto* ecran = new ui::verrou::EcranVerrou(dossier, cle, QStringLiteral("saisir"), nullptr, options);
    connect(ecran, &ui::verrou::EcranVerrou::ouvert, this,
            [this, cle](const QString&, const QByteArray&) { changer_d_etablissement_confirme(cle); });
    connect(ecran, &ui::verrou::EcranVerrou::scelle, this,
            [this, cle](const QString& texte) { session_->ranger_le_scelle(cle, texte); });
    connect(ecran, &ui::verrou::EcranVerrou::epuise, this, [this, cle] { session_->sur_verrou_epuise(cle); });
    connect(ecran, &ui::verrou::EcranVerrou::connexion, this, [this] { ecran_de_connexion(); });
    afficher(ecran);
}

void Fenetre::changer_d_etablissement_confirme(const QString& cle) {
    const int attentes = attentes_du_compte(cle);
    if (attentes > 0 &&
        !modale::confirmer(this, QStringLiteral("Changer d'établissement"),
                           QString::number(attentes) +
                               QStringLiteral(" saisie(s) faite(s) sans réseau n'ont pas encore été envoyées à "
                                              "l'établissement. Elles seront perdues."),
                           QStringLiteral("Changer quand même"), QStringLiteral("danger"))) {
        if (!qobject_cast<ui::connexion::EcranConnexion*>(pages->currentWidget())) ecran_de_connexion();
        return;
    }
    _oublier_le_compte();
    enregistrer_reglages(Json{{"instance_url", ""},
                              {"identifiant", ""},
                              {"fonctions_connues", Json::array()},
                              {"revision_connue", 0},
                              {"ressources_connues", Json::array()},
                              {"oauth2_connu", Json::object()},
                              {"version_connue", ""},
                              {"devise_connue", ""},
                              {"modes_paiement_connus", Json::array()},
                              {marque_retenue::CLE, Json::object()}});
    marque = ui::rattachement::marque_vide();
    monnaie::definir();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        try {
            theme::appliquer(*application, theme::Theme::actuel().mode);
        } catch (const ValeurRefusee&) {
        }
    }
    _ouvrir_rattachement();
    fermer_la_session_precedente();
}

// ---- Closing the previous workspace, sweeping legacy copies ---------------------------------

void Fenetre::fermer_la_session_precedente() {
    const QList<espace::Espace*> ouverts = espaces();
    for (espace::Espace* espace : ouverts) chargement::arreter(fil_suivi(espace));
    espace::Espace* porteur = ouverts.isEmpty() ? nullptr : ouverts.constLast();
    if (file) {
        try {
            file->fermer();
        } catch (const std::exception&) {
        }
        confier(file, porteur);
    }
    if (miroir) {
        try {
            miroir->fermer();
        } catch (const std::exception&) {
        }
        confier(miroir, porteur);
    }
    // The read cache goes with its workspace.
    if (porteur) confier(cache, porteur);
    for (auto it = ouverts.crbegin(); it != ouverts.crend(); ++it) {
        chargement::arreter(fil_suivi(*it));
        pages->removeWidget(*it);
        (*it)->deleteLater();
    }
}

void Fenetre::effacer_l_heritage() {
    const QDir racine(dossier_de_donnees());
    for (const char* sous : {"documents", "images"}) {
        const QDir dossier(racine.filePath(QString::fromLatin1(sous)));
        if (!dossier.exists()) continue;
        for (const QFileInfo& entree :
             dossier.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(entree.filePath());
    }
}
