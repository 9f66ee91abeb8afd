// The main window's workspace: its build over the account's stores, the session loss, the switch
// of light and dark modes, logout, change of school, forgetting the account, and the closing of
// a previous workspace.
#include "ui/cadre/fenetre.h"

#include "api/annees.h"
#include "api/trousseau.h"
#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "stockage/verrou.h"  // the unlock-code rules, beside this folder
#include "synchro/instantane.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/marque_retenue.h"
#include "ui/cadre/rattachement.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTimer>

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
// opened only for that and closed even through a failure.
template <class T>
void vider_le_magasin(std::unique_ptr<T>& ouvert, QObject* porteur, const QString& dossier, const QString& cle) {
    if (ouvert) {
        ouvert->vider();
        ouvert->fermer();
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
void effacer_les_dossiers(const QString& dossier, const QString& cle) {
    const QString empreinte = config::empreinte_du_compte(cle);
    for (const char* sous : {"documents", "images"})
        QDir(QDir(dossier).filePath(QString::fromLatin1(sous) + QLatin1Char('/') + empreinte)).removeRecursively();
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
    try {
        miroir::Miroir miroir(dossier, cle);
        struct Fermer {
            miroir::Miroir& m;
            ~Fermer() { m.fermer(); }
        } fermer{miroir};
        miroir.vider();
    } catch (const std::exception&) {
    }
    try {
        cache::Cache(dossier, cle).vider();
    } catch (const std::exception&) {
    }
    effacer_les_dossiers(dossier, cle);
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

// ---- The workspace --------------------------------------------------------------------------

bool Fenetre::_premier_chargement_necessaire(const QString& identifiant) {
    // Capabilities still unknown after a sign-in that reached the instance: an empty mirror
    // needs the download, which asks them. Opened by the code alone, without network, the
    // workspace opens with what there is.
    if (capacites.ressources.isEmpty() && !(capacites_a_redemander && connexion_en_ligne)) return false;
    miroir::Miroir lu(_dossier(), identifiant);
    struct Fermer {
        miroir::Miroir& m;
        ~Fermer() { m.fermer(); }
    } fermer{lu};
    if (!lu.ressources_tirees().isEmpty()) {
        const long long tiree = lu.revision_tiree();
        for (const int seuil :
             {capacites::REVISION_ECOLE_SUR_CHAQUE_LIGNE, capacites::REVISION_ANNEE_SUR_CHAQUE_LIGNE}) {
            if (tiree < seuil && capacites.revision >= seuil) {
                // Rows of an older shape: every resource comes back whole, the rows stay readable.
                lu.oublier_les_horodatages();
                break;
            }
        }
    }
    return lu.ressources_tirees().isEmpty();
}

void Fenetre::_ouvrir_espace(const QString& identifiant) {
    _redemander_les_capacites();
    if (_premier_chargement_necessaire(identifiant)) {
        auto* ecran =
            new chargement::EcranPremierChargement(client.get(), _dossier(), identifiant, capacites.ressources, nullptr,
                                                   capacites.revision, capacites.sert(instantane::FONCTION));
        QPointer<chargement::EcranPremierChargement> garde(ecran);
        if (capacites_a_redemander) {
            // Still unread after the sign-in: the download's thread asks them, patiently.
            ecran->demander_les_capacites();
            connect(ecran, &chargement::EcranPremierChargement::capacites_lues, this,
                    [this](const capacites::Capacites& lues) {
                        if (!capacites_a_redemander) return;
                        capacites_a_redemander = false;
                        _retenir_les_capacites(lues);
                    });
        }
        connect(ecran, &chargement::EcranPremierChargement::termine, this, [this, garde, identifiant] {
            // The download still running (the large tables) goes on under the workspace.
            QThread* fil = garde ? garde->confier_le_fil() : nullptr;
            _ouvrir_espace_pret(identifiant, fil);
        });
        _afficher(ecran);
        ecran->demarrer();
        return;
    }
    _ouvrir_espace_pret(identifiant);
}

void Fenetre::_ouvrir_espace_pret(const QString& identifiant, QThread* chargement) {
    occupation::occupe(this, TEXTE_OUVERTURE, true, [&] {
        occupation::dire(TEXTE_OUVERTURE);
        _batir_l_espace(identifiant, chargement);
    });
}

void Fenetre::_batir_l_espace(const QString& identifiant, QThread* chargement) {
    const QString dossier = _dossier();
    compte = identifiant;
    _session_perdue_dite = false;
    _session_a_redemander = false;
    _fermer_la_session_precedente();
    _effacer_l_heritage();
    cache = std::make_unique<cache::Cache>(dossier, identifiant);
    file = std::make_unique<attente::FileDattente>(dossier, identifiant);
    miroir = std::make_unique<miroir::Miroir>(dossier, identifiant);
    dire_les_mises_de_cote();
    {
        std::lock_guard garde(scellement_->garde);
        scellement_->compte = identifiant;
    }
    session_armee_ = true;
    std::shared_ptr<Scellement> etat = scellement_;
    client->poser_sur_session_perdue([etat, fenetre = this] {
        std::lock_guard garde(etat->garde);
        if (etat->vivante) Q_EMIT fenetre->session_perdue();
    });
    client->poser_sur_nouveaux_jetons(
        [etat, identifiant](const api::client::Jetons& jetons) { resceller(*etat, jetons, identifiant); });
    espace::OptionsEspace options;
    options.regard = annees::retenu(configuration.regards, identifiant);
    options.retenir = [this, identifiant](const std::optional<QString>& ecole, const QString& annee) {
        _retenir_le_regard(identifiant, ecole.value_or(QString()), annee);
    };
    options.chargement = chargement;
    options.dossier = _dossier();
    options.redemander_capacites = [this, identifiant] {
        const capacites::Capacites avant = capacites;
        // Unchanged (what the configuration remembered): the synchronisation goes on.
        if (!_redemander_les_capacites() || capacites == avant) return false;
        // Opened again with what the instance declares: its screens, and the first download
        // when the mirror never had one.
        QTimer::singleShot(0, this, [this, identifiant] { _ouvrir_espace(identifiant); });
        return true;
    };
    // Made inside the window's pages: a workspace of a hundred screens given a parent afterwards
    // has every one of its widgets styled again, which holds the window about half a second on
    // a slow core.
    auto* espace =
        new espace::Espace(client.get(), &capacites, &marque, cache.get(), file.get(), miroir.get(), pages, options);
    connecter_l_espace(espace);
    _afficher(espace);
    if (_session_a_redemander) _sur_session_perdue();
}

void Fenetre::connecter_l_espace(espace::Espace* espace) {
    connect(espace, &espace::Espace::deconnexion, this, &Fenetre::_sur_deconnexion);
    connect(espace, &espace::Espace::mode_demande, this, &Fenetre::_changer_de_mode);
    connect(espace, &espace::Espace::verrouiller, this, &Fenetre::_verrouiller);
}

// ---- Session loss and theme switch ----------------------------------------------------------

void Fenetre::_sur_session_perdue() {
    if (_session_perdue_dite) return;
    if (!client || !session_armee_) return;
    if (!espace_visible()) {
        _session_a_redemander = true;
        return;
    }
    _session_perdue_dite = true;
    _session_a_redemander = false;
    // Nothing is closed here: a replay or a write may still be on the stack beneath.
    _ouvrir_connexion_forcee(SESSION_PERDUE);
}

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
    options.dossier = _dossier();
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
    _enregistrer_reglages(Json{{"mode", json::utf8(mode)}});
    auto* nouveau =
        new espace::Espace(client.get(), &capacites, &marque, cache_, file.get(), miroir.get(), pages, options);
    connecter_l_espace(nouveau);
    _afficher(nouveau);
    if (!code.isEmpty()) nouveau->aller_a(code);
    if (garde) {
        pages->removeWidget(garde);
        garde->deleteLater();
    }
}

// ---- Logout, change of school, forgetting the account ---------------------------------------

void Fenetre::_oublier_le_compte() {
    const QString dossier = _dossier();
    const QString identifiant = configuration.identifiant;
    const QString cle = !compte.isEmpty() ? compte : configuration.cle_compte(identifiant);

    // Before anything else, nothing running elsewhere may still act for the account: the key
    // and the account the rotations check go, and the client's callbacks and shared pair are
    // emptied, so that a thread still running can neither pull nor replay nor store a token.
    {
        std::lock_guard garde(scellement_->garde);
        scellement_->cle.reset();
        scellement_->compte.clear();
    }
    std::optional<api::client::Jetons> a_revoquer;
    Json oauth2_revocation;
    QString client_id_revocation;
    if (client) {
        a_revoquer = *client->jetons();
        oauth2_revocation = client->oauth2;
        client_id_revocation = client->client_id;
        desarmer_le_client();
    }
    chargement::arreter_tous(attente_des_fils_ms);
    if (a_revoquer && !a_revoquer->rafraichissement.isEmpty()) {
        api::client::ClientApi revocation(client->racine(), *a_revoquer);
        revocation.oauth2 = oauth2_revocation;
        revocation.client_id = client_id_revocation;
        revocation.revoquer(capacites.sert(QStringLiteral("revocation_jwt")));
    }

    QObject* porteur = espaces().isEmpty() ? nullptr : espaces().constLast();
    vider_le_magasin(file, porteur, dossier, cle);
    vider_le_magasin(miroir, porteur, dossier, cle);
    if (!cle.isEmpty()) {
        cache::Cache(dossier, cle).vider();
        if (cache) cache->vider();
        effacer_les_dossiers(dossier, cle);
    }
    for (const QString& nom : noms_du_compte(cle, identifiant)) {
        api::trousseau::effacer(nom);
        api::trousseau::effacer(nom + api::trousseau::SUFFIXE_TYPE);
        verrou::effacer(dossier, nom);
    }
    _effacer_l_heritage();
    compte.clear();

    // A thread that outlived its stop may still write what it had in hand: once it has ended,
    // the account's local data is erased again, unless the same account was opened since.
    if (!cle.isEmpty())
        for (const QPointer<QThread>& fil : chargement::gardes()) {
            if (!chargement::en_cours(fil)) continue;
            connect(fil.data(), &QThread::finished, this, [this, dossier, cle] {
                if (compte != cle) effacer_encore(dossier, cle);
            });
        }
}

void Fenetre::_sur_deconnexion() {
    _oublier_le_compte();
    _enregistrer_reglages(Json{{"identifiant", ""}});
    _ouvrir_connexion_forcee();
    _fermer_la_session_precedente();
}

void Fenetre::_changer_d_etablissement() {
    const QString cle = !compte.isEmpty() ? compte : configuration.cle_compte(configuration.identifiant);
    bool verrouille = false;
    for (espace::Espace* espace : espaces()) verrouille = verrouille || espace->property("verrouille").toBool();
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
    attente::FileDattente ouverte(_dossier(), cle);
    struct Fermer {
        attente::FileDattente& f;
        ~Fermer() { f.fermer(); }
    } fermer{ouverte};
    return ouverte.nombre();
}

void Fenetre::afficher_verrou_de_changement(const QString& cle) {
    const QString dossier = _dossier();
    const QString identifiant = configuration.identifiant;
    if (!verrou::existe(dossier, cle)) {
        _ecran_de_connexion(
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
            [this, cle](const QString& texte) { _ranger_le_scelle(cle, texte); });
    connect(ecran, &ui::verrou::EcranVerrou::epuise, this, [this, cle] { _sur_verrou_epuise(cle); });
    connect(ecran, &ui::verrou::EcranVerrou::connexion, this, [this] { _ecran_de_connexion(); });
    _afficher(ecran);
}

void Fenetre::changer_d_etablissement_confirme(const QString& cle) {
    const int attentes = attentes_du_compte(cle);
    if (attentes > 0 &&
        !modale::confirmer(this, QStringLiteral("Changer d'établissement"),
                           QString::number(attentes) +
                               QStringLiteral(" saisie(s) faite(s) sans réseau n'ont pas encore été envoyées à "
                                              "l'établissement. Elles seront perdues."),
                           QStringLiteral("Changer quand même"), QStringLiteral("danger"))) {
        if (!qobject_cast<ui::connexion::EcranConnexion*>(pages->currentWidget())) _ecran_de_connexion();
        return;
    }
    _oublier_le_compte();
    _enregistrer_reglages(Json{{"instance_url", ""},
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
    _fermer_la_session_precedente();
}

// ---- Closing the previous workspace, sweeping legacy copies ---------------------------------

void Fenetre::_fermer_la_session_precedente() {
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

void Fenetre::_effacer_l_heritage() {
    const QDir racine(_dossier());
    for (const char* sous : {"documents", "images"}) {
        const QDir dossier(racine.filePath(QString::fromLatin1(sous)));
        if (!dossier.exists()) continue;
        for (const QFileInfo& entree :
             dossier.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(entree.filePath());
    }
}
