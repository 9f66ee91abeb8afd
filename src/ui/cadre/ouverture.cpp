// The window's opening of a workspace: the first-load decision, the first download, and the
// build of the workspace over the account's stores.
#include "ui/cadre/ouverture.h"

#include "api/annees.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/hote.h"
#include "ui/cadre/session.h"
#include "ui/kit/occupation.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace fenetre {

Ouverture::Ouverture(Hote& hote, Session& session) : hote_(hote), session_(session), etat_(session.etat()) {}

// ---- The workspace --------------------------------------------------------------------------

bool Ouverture::_premier_chargement_necessaire(const QString& identifiant) {
    // Capabilities still unknown after a sign-in that reached the instance: an empty mirror
    // needs the download, which asks them. Opened by the code alone, without network, the
    // workspace opens with what there is.
    if (etat_.capacites.ressources.isEmpty() && !(etat_.capacites_a_redemander && etat_.connexion_en_ligne))
        return false;
    miroir::Miroir lu(hote_.dossier_de_donnees(), identifiant);
    struct Fermer {
        miroir::Miroir& m;
        ~Fermer() { m.fermer(); }
    } fermer{lu};
    if (!lu.ressources_tirees().isEmpty()) {
        const long long tiree = lu.revision_tiree();
        for (const int seuil :
             {capacites::REVISION_ECOLE_SUR_CHAQUE_LIGNE, capacites::REVISION_ANNEE_SUR_CHAQUE_LIGNE}) {
            if (tiree < seuil && etat_.capacites.revision >= seuil) {
                // Rows of an older shape: every resource comes back whole, the rows stay readable.
                lu.oublier_les_horodatages();
                break;
            }
        }
    }
    return lu.ressources_tirees().isEmpty();
}

void Ouverture::ouvrir_espace(const QString& identifiant) {
    hote_.redemander_les_capacites();
    if (_premier_chargement_necessaire(identifiant)) {
        auto* ecran = new chargement::EcranPremierChargement(
            etat_.client.get(), hote_.dossier_de_donnees(), identifiant, etat_.capacites.ressources, nullptr,
            etat_.capacites.revision, etat_.capacites.sert(instantane::FONCTION));
        QPointer<chargement::EcranPremierChargement> garde(ecran);
        if (etat_.capacites_a_redemander) {
            // Still unread after the sign-in: the download's thread asks them, patiently.
            ecran->demander_les_capacites();
            connect(ecran, &chargement::EcranPremierChargement::capacites_lues, this,
                    [this](const capacites::Capacites& lues) {
                        if (!etat_.capacites_a_redemander) return;
                        etat_.capacites_a_redemander = false;
                        hote_.retenir_les_capacites(lues);
                    });
        }
        connect(ecran, &chargement::EcranPremierChargement::termine, this, [this, garde, identifiant] {
            // The download still running (the large tables) goes on under the workspace.
            QThread* fil = garde ? garde->confier_le_fil() : nullptr;
            _ouvrir_espace_pret(identifiant, fil);
        });
        hote_.afficher(ecran);
        ecran->demarrer();
        return;
    }
    _ouvrir_espace_pret(identifiant);
}

void Ouverture::_ouvrir_espace_pret(const QString& identifiant, QThread* chargement) {
    occupation::occupe(hote_.comme_widget(), Hote::TEXTE_OUVERTURE, true, [&] {
        occupation::dire(Hote::TEXTE_OUVERTURE);
        _batir_l_espace(identifiant, chargement);
    });
}

void Ouverture::_batir_l_espace(const QString& identifiant, QThread* chargement) {
    const QString dossier = hote_.dossier_de_donnees();
    etat_.compte = identifiant;
    hote_.fermer_la_session_precedente();
    hote_.effacer_l_heritage();
    etat_.cache = std::make_unique<cache::Cache>(dossier, identifiant);
    etat_.file = std::make_unique<attente::FileDattente>(dossier, identifiant);
    etat_.miroir = std::make_unique<miroir::Miroir>(dossier, identifiant);
    hote_.dire_les_mises_de_cote();
    session_.armer(identifiant);
    espace::OptionsEspace options;
    options.regard = annees::retenu(etat_.configuration.regards, identifiant);
    // The workspace's callbacks go to the window, which outlives every workspace it holds.
    Hote* hote = &hote_;
    EtatDuCompte* etat = &etat_;
    options.retenir = [hote, identifiant](const std::optional<QString>& ecole, const QString& annee) {
        hote->retenir_le_regard(identifiant, ecole.value_or(QString()), annee);
    };
    options.chargement = chargement;
    options.liaison_perdue = etat_.instance_muette;
    options.dossier = hote_.dossier_de_donnees();
    options.redemander_capacites = [hote, etat, identifiant] {
        const capacites::Capacites avant = etat->capacites;
        // Unchanged (what the configuration remembered): the synchronisation goes on.
        if (!hote->redemander_les_capacites_a_cote() || etat->capacites == avant) return false;
        // Opened again with what the instance declares: its screens, and the first download
        // when the mirror never had one.
        QTimer::singleShot(0, hote->comme_widget(), [hote, identifiant] { hote->ouvrir_espace(identifiant); });
        return true;
    };
    // Made inside the window's pages: a workspace of a hundred screens given a parent afterwards
    // has every one of its widgets styled again, which holds the window about half a second on
    // a slow core.
    auto* espace = new espace::Espace(etat_.client.get(), &etat_.capacites, &etat_.marque, etat_.cache.get(),
                                      etat_.file.get(), etat_.miroir.get(), hote_.pile(), options);
    hote_.connecter_l_espace(espace);
    hote_.afficher(espace);
    session_.redire_la_perte();
}

}  // namespace fenetre
