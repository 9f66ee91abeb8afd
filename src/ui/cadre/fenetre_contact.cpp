// The window's questions to the instance about what it serves: the start's, asked beside the
// window on a thread of its own, and those asked again later (after a sign-in, on F9).
#include "ui/cadre/fenetre.h"

#include "socle/version.h"
#include "ui/cadre/fenetre_interne.h"
#include "ui/cadre/session.h"
#include "ui/cadre/verrou.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QThread>

#include <utility>

void Fenetre::_demander_a_cote() {
    if (fil_contact_) return;
    contact_ = std::make_shared<fenetre::Contact>(configuration.racine_api());
    std::shared_ptr<fenetre::Contact> contact = contact_;
    fil_contact_ = QThread::create([contact] {
        try {
            contact->capacites = api::instance::demander_capacites(contact->client);
            if (!contact->capacites || contact->arret) return;
            contact->exigence = api::instance::exigence_de_version(contact->client);
            if (contact->arret) return;
            contact->marque = api::instance::resoudre_marque(contact->client);
        } catch (const std::exception&) {
            // What came before the fault is kept; the rest waits for the next question.
        }
    });
    connect(fil_contact_, &QThread::finished, this, &Fenetre::_sur_contact, Qt::QueuedConnection);
    fil_contact_->start();
}

void Fenetre::_sur_contact() {
    if (!fil_contact_) return;
    fil_contact_->wait();
    fil_contact_->deleteLater();
    fil_contact_ = nullptr;
    const std::shared_ptr<fenetre::Contact> contact = std::move(contact_);
    if (!contact || !contact->capacites) return;  // still silent: the workspace's probe tells its return
    session_->etat().instance_muette = false;
    if (!espaces().isEmpty()) {
        // A workspace opened meanwhile: what it holds changes only at its next re-ask.
        capacites_en_reserve_ = contact->capacites;
        if (contact->exigence && version::version_inferieure(identite::VERSION, contact->exigence->min_version))
            signaler(contact->exigence->message.isEmpty()
                         ? QStringLiteral("Ce poste est trop ancien pour votre établissement.")
                         : contact->exigence->message);
        return;
    }
    capacites_a_redemander = false;
    retenir_les_capacites(*contact->capacites);
    if (client) client->poser_liaison_perdue(false);
    if (contact->marque) {
        marque = *contact->marque;
        retenir_la_marque();
        _retenir_la_monnaie(marque);
        appliquer_l_accent();
    }
    if (_exiger_la_version(contact->exigence)) return;
    // Still on the unlock screen with nothing typed: the instance answers, the sign-in is offered
    // as at any start where it answers.
    auto* verrou = qobject_cast<ui::verrou::EcranVerrou*>(pages ? pages->currentWidget() : nullptr);
    if (verrou && verrou->code && verrou->code->text().isEmpty() && en_ligne) ecran_de_connexion();
}

bool Fenetre::_prendre_les_capacites_en_reserve() {
    if (!capacites_en_reserve_) return false;
    const capacites::Capacites lues = *std::exchange(capacites_en_reserve_, std::nullopt);
    capacites_a_redemander = false;
    retenir_les_capacites(lues);
    return true;
}

bool Fenetre::redemander_les_capacites_a_cote() {
    if (!capacites_a_redemander || !client || fil_contact_) return false;
    if (_prendre_les_capacites_en_reserve()) return true;
    // A silent instance would hold the window for the whole of a read's wait: the question
    // goes beside it, and the synchronisation asked for goes on meanwhile.
    _demander_a_cote();
    return false;
}

bool Fenetre::redemander_les_capacites() {
    if (!capacites_a_redemander || !client) return false;
    // The start's question is still out: nothing is asked twice, nothing waits for it.
    if (fil_contact_) return false;
    if (_prendre_les_capacites_en_reserve()) return true;
    const std::optional<capacites::Capacites> lues = api::instance::demander_capacites(*client);
    if (!lues) return false;
    capacites_a_redemander = false;
    retenir_les_capacites(*lues);
    return true;
}
