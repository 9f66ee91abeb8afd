// « Mes appareils » of the profile screen: the workstations and phones signed in to the account,
// one sign-in each, read from the server alone (never from the read cache); one of them, or all,
// closed there without changing the password. Closing all closes this workstation's too, which
// then leaves the account.
#include "ui/profil/profil.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ui::profil {

namespace {
const QString CE_POSTE = QStringLiteral(
    "Cette session est celle de ce poste : la fermer vous déconnecte ici, et les données gardées pour le mode "
    "hors ligne sont effacées de ce poste. Continuer ?");
}  // namespace

namespace {

// The devices card exists from this API revision on.
constexpr int REVISION_APPAREILS = 29;
// A GET here reads the list; a DELETE adds a query naming one device or all of them.
const QString CHEMIN_APPAREILS = QStringLiteral("/moi/appareils/");

// The list of an answer: its `appareils`, empty for an empty answer or key.
Json liste_de(const Json& reponse) {
    // Anything but an array under `appareils` gives an empty array. The result is therefore never
    // null, which leaves null free to mean a failed read in _montrer_appareils().
    const Json& liste = valeurs::champ(valeurs::objet_ou_vide(reponse), "appareils");
    return liste.is_array() ? liste : Json::array();
}

}  // namespace

// Rebuilds the rows from nothing at each call. Without an argument the list is asked of the
// server, provided its revision has the card; with one, the given list is shown with no request,
// as _retirer_appareil() does with the answer to a removal.
void EcranProfil::_montrer_appareils(const std::optional<Json>& lignes) {
    for (QWidget* ligne : lignes_appareils) {
        bloc_appareils->corps->removeWidget(ligne);
        ligne->hide();
        // Deletion is deferred because this can run inside the click of a button belonging to one
        // of these rows: deleting the row at once would destroy the button while its signal is
        // still being delivered. Until then the row still exists, hence the removal from the
        // layout and the hide() above.
        ligne->deleteLater();
    }
    lignes_appareils.clear();
    Json liste = lignes.value_or(Json::array());
    if (!lignes) {
        if (!capacites || !capacites->au_moins_revision(REVISION_APPAREILS)) {
            bloc_appareils->hide();
            return;
        }
        try {
            liste = liste_de(client->get(CHEMIN_APPAREILS));
        } catch (const HorsLigne&) {
            // Null marks a failed read, kept apart from an empty array, which is a true answer
            // meaning that no device is listed.
            liste = nullptr;
        } catch (const ErreurApi&) {
            liste = nullptr;
        }
        if (liste.is_null()) {
            note_appareils->setText(QStringLiteral("La liste des appareils demande le réseau : elle vient du serveur, "
                                                   "et c'est là qu'un appareil se retire."));
            // The old rows are already gone at this point, so the card stays visible with its note
            // alone, and nothing can be closed from it.
            bouton_tout->hide();
            bloc_appareils->show();
            return;
        }
    }
    // A list passed by the caller has not been through the test for null above; one that is not an
    // array is shown as empty.
    if (!liste.is_array()) liste = Json::array();
    note_appareils->setText(liste.empty() ? QStringLiteral("Aucun autre poste ni téléphone n'est connecté à ce compte.")
                                          : QStringLiteral("Chaque poste ou téléphone rattaché est une session à part. "
                                                           "Un appareil perdu se retire ici, sans changer de mot de "
                                                           "passe."));
    // Rows go in just before the "all" button, and the index advances with each one to keep the
    // order of the list. With the button at index 1, three devices take 1, 2 and 3 and the button
    // ends at 4.
    int position = bloc_appareils->corps->indexOf(bouton_tout);
    for (const Json& appareil : liste) {
        const Json& a = valeurs::objet_ou_vide(appareil);
        QString application = valeurs::texte_ou_vide(a, "application");
        // The row keeps a title even when the server names no application.
        if (application.isEmpty()) application = QStringLiteral("Appareil");
        // Compared with true itself, so that a missing key leaves the row an ordinary device. The
        // flag decides the mention in the text, the confirmation at the click, and what follows
        // the removal.
        const bool celui_ci = valeurs::champ(a, "celui_ci") == true;
        const Json& activite = valeurs::champ(a, "derniere_activite");
        // A date that is not a text is passed on as an empty string, since get<std::string>()
        // would throw on another type.
        const QString quand = _quand(activite.is_string() ? json::qstring(activite.get<std::string>()) : QString());
        const QString identifiant = valeurs::texte_ou_vide(a, "id");

        auto* ligne = new QWidget;
        ligne->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        auto* rangee = new QHBoxLayout(ligne);
        rangee->setContentsMargins(0, 0, 0, 0);
        auto* texte = widgets::texte_riche(
            new QLabel,
            QStringLiteral("<b>{application}</b>{celui_ci}<br><span style='opacity:.7'>dernière activité "
                           "{quand}</span>"),
            {{QStringLiteral("application"), application},
             {QStringLiteral("celui_ci"), celui_ci ? QStringLiteral(" — celui-ci") : QString()},
             {QStringLiteral("quand"), quand}});
        rangee->addWidget(texte, 1);
        auto* retirer = new QPushButton(QStringLiteral("Déconnecter"));
        retirer->setProperty("role", QStringLiteral("discret"));
        if (celui_ci) retirer->setObjectName(QStringLiteral("deconnecter_ce_poste"));
        // The identifier and the flag are captured by value: the click comes long after this loop,
        // when the list they were read from no longer exists.
        connect(retirer, &QPushButton::clicked, this, [this, identifiant, celui_ci] {
            // This workstation's own session: its end is a sign-out, asked first.
            if (celui_ci && !modale::confirmer(this, QStringLiteral("Déconnecter ce poste"), CE_POSTE,
                                               QStringLiteral("Déconnecter ce poste"), QStringLiteral("danger")))
                return;
            _retirer_appareil(identifiant, celui_ci);
        });
        rangee->addWidget(retirer);
        bloc_appareils->corps->insertWidget(position++, ligne);
        lignes_appareils.append(ligne);
    }
    // With no row there is nothing to close, so the "all" button goes too.
    bouton_tout->setVisible(!liste.empty());
    bloc_appareils->show();
    // The row buttons have just been created, and Qt places new widgets at the end of the tab
    // order; it is set again after each rebuild.
    ordonner_les_tabulations();
}

// No identifier means all the devices. A failure is told in the card's note and leaves the rows as
// they are, so the user can press again.
void EcranProfil::_retirer_appareil(const std::optional<QString>& identifiant, bool celui_ci) {
    // The identifier travels encoded: one holding "&tous=1" names one device, never all of them.
    const QString chemin =
        identifiant ? CHEMIN_APPAREILS + QStringLiteral("?appareil=") + api::enseignant::encoder(*identifiant)
                    : CHEMIN_APPAREILS + QStringLiteral("?tous=1");
    Json reponse;
    try {
        reponse = client->envoyer(QStringLiteral("DELETE"), chemin);
    } catch (const HorsLigne&) {
        note_appareils->setText(QStringLiteral("Pas de réseau : l'appareil n'a pas été retiré."));
        return;
    } catch (const ErreurApi& e) {
        note_appareils->setText(e.message().isEmpty() ? QStringLiteral("L'appareil n'a pas été retiré.") : e.message());
        return;
    }
    // In both cases the session closed is the one this program uses, so the sign-out follows at
    // once and the list is not drawn again.
    if (!identifiant || celui_ci) {
        _sur_deconnexion();
        return;
    }
    // The answer to the DELETE carries the remaining devices, which spares a second request.
    _montrer_appareils(liste_de(reponse));
}

}  // namespace ui::profil
