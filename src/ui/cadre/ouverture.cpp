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
#include "ui/cadre/fenetre.h"
#include "ui/cadre/session.h"
#include "ui/kit/occupation.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace fenetre {

Ouverture::Ouverture(Fenetre& fenetre) : fenetre_(fenetre) {}

// ---- The workspace --------------------------------------------------------------------------

bool Ouverture::_premier_chargement_necessaire(const QString& identifiant) {
    // Capabilities still unknown after a sign-in that reached the instance: an empty mirror
    // needs the download, which asks them. Opened by the code alone, without network, the
    // workspace opens with what there is.
    if (fenetre_.capacites.ressources.isEmpty() && !(fenetre_.capacites_a_redemander && fenetre_.connexion_en_ligne))
        return false;
    miroir::Miroir lu(fenetre_.dossier_de_donnees(), identifiant);
    struct Fermer {
        miroir::Miroir& m;
        ~Fermer() { m.fermer(); }
    } fermer{lu};
    if (!lu.ressources_tirees().isEmpty()) {
        const long long tiree = lu.revision_tiree();
        for (const int seuil :
             {capacites::REVISION_ECOLE_SUR_CHAQUE_LIGNE, capacites::REVISION_ANNEE_SUR_CHAQUE_LIGNE}) {
            if (tiree < seuil && fenetre_.capacites.revision >= seuil) {
                // Rows of an older shape: every resource comes back whole, the rows stay readable.
                lu.oublier_les_horodatages();
                break;
            }
        }
    }
    return lu.ressources_tirees().isEmpty();
}

void Ouverture::ouvrir_espace(const QString& identifiant) {
    fenetre_.redemander_les_capacites();
    if (_premier_chargement_necessaire(identifiant)) {
        auto* ecran = new chargement::EcranPremierChargement(
            fenetre_.client.get(), fenetre_.dossier_de_donnees(), identifiant, fenetre_.capacites.ressources, nullptr,
            fenetre_.capacites.revision, fenetre_.capacites.sert(instantane::FONCTION));
        QPointer<chargement::EcranPremierChargement> garde(ecran);
        if (fenetre_.capacites_a_redemander) {
            // Still unread after the sign-in: the download's thread asks them, patiently.
            ecran->demander_les_capacites();
            connect(ecran, &chargement::EcranPremierChargement::capacites_lues, this,
                    [this](const capacites::Capacites& lues) {
                        if (!fenetre_.capacites_a_redemander) return;
                        fenetre_.capacites_a_redemander = false;
                        fenetre_.retenir_les_capacites(lues);
                    });
        }
        connect(ecran, &chargement::EcranPremierChargement::termine, this, [this, garde, identifiant] {
            // The download still running (the large tables) goes on under the workspace.
            QThread* fil = garde ? garde->confier_le_fil() : nullptr;
            _ouvrir_espace_pret(identifiant, fil);
        });
        fenetre_.afficher(ecran);
        ecran->demarrer();
        return;
    }
    _ouvrir_espace_pret(identifiant);
}

void Ouverture::_ouvrir_espace_pret(const QString& identifiant, QThread* chargement) {
    occupation::occupe(&fenetre_, Fenetre::TEXTE_OUVERTURE, true, [&] {
        occupation::dire(Fenetre::TEXTE_OUVERTURE);
        _batir_l_espace(identifiant, chargement);
    });
}

void Ouverture::_batir_l_espace(const QString& identifiant, QThread* chargement) {
    const QString dossier = fenetre_.dossier_de_donnees();
    fenetre_.compte = identifiant;
    fenetre_.fermer_la_session_precedente();
    fenetre_.effacer_l_heritage();
    fenetre_.cache = std::make_unique<cache::Cache>(dossier, identifiant);
    fenetre_.file = std::make_unique<attente::FileDattente>(dossier, identifiant);
    fenetre_.miroir = std::make_unique<miroir::Miroir>(dossier, identifiant);
    fenetre_.dire_les_mises_de_cote();
    fenetre_.session().armer(identifiant);
    espace::OptionsEspace options;
    options.regard = annees::retenu(fenetre_.configuration.regards, identifiant);
    // The workspace's callbacks go to the window, which outlives every workspace it holds.
    Fenetre* fenetre = &fenetre_;
    options.retenir = [fenetre, identifiant](const std::optional<QString>& ecole, const QString& annee) {
        fenetre->retenir_le_regard(identifiant, ecole.value_or(QString()), annee);
    };
    options.chargement = chargement;
    options.dossier = fenetre_.dossier_de_donnees();
    options.redemander_capacites = [fenetre, identifiant] {
        const capacites::Capacites avant = fenetre->capacites;
        // Unchanged (what the configuration remembered): the synchronisation goes on.
        if (!fenetre->redemander_les_capacites() || fenetre->capacites == avant) return false;
        // Opened again with what the instance declares: its screens, and the first download
        // when the mirror never had one.
        QTimer::singleShot(0, fenetre, [fenetre, identifiant] { fenetre->ouvrir_espace(identifiant); });
        return true;
    };
    // Made inside the window's pages: a workspace of a hundred screens given a parent afterwards
    // has every one of its widgets styled again, which holds the window about half a second on
    // a slow core.
    auto* espace =
        new espace::Espace(fenetre_.client.get(), &fenetre_.capacites, &fenetre_.marque, fenetre_.cache.get(),
                           fenetre_.file.get(), fenetre_.miroir.get(), fenetre_.pages, options);
    fenetre_.connecter_l_espace(espace);
    fenetre_.afficher(espace);
    fenetre_.session().redire_la_perte();
}

}  // namespace fenetre
