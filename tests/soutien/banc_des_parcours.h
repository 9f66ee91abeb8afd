// The bench of the journeys: the demo school's head or its teacher in a whole workspace shown in
// its own window, with a write queue so that what is saved goes to the server, and the gestures a
// person makes (clicks on visible widgets, keys where the keyboard is).
#pragma once

#include "soutien/acces/cadre.h"
#include "soutien/attente.h"
#include "soutien/choix_a_la_souris.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/postes_des_commandes.h"
#include "stockage/config.h"
#include "ui/etablissement/saisie_ecriture.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <utility>

namespace parcours {

// Turns the event loop until `condition` holds (at most 20 s).
template <class F> bool attendre(F&& condition, int ms = 20000) {
    return soutien::attendre(std::forward<F>(condition), ms);
}

// The synchronisation a workspace starts once it hears the link, let to its end: what a test then
// counts (reads, paints) is what its own gesture causes, not what that synchronisation brings
// later on a busy machine.
inline void synchro_de_l_ouverture_finie(espace::Espace& e) {
    soutien::attendre(
        [&] {
            return essai::acces(e)._dernier_rapport().has_value() && !e.fil_synchro &&
                   !essai::acces(e)._rejeu_en_cours();
        },
        120000);
    QApplication::processEvents();
}

struct Poste {
    essai_commandes::Demo& demo = essai_commandes::direction();
    attente::FileDattente file{demo.dossier.chemin(), QStringLiteral("demo|") + demo.compte.identifiant};
    std::unique_ptr<espace::Espace> e;
    const QString ecole_au_depart = demo.client->ecole;  // the school viewed, put back at the end

    Poste() {
        espace::OptionsEspace options;
        options.dossier = demo.dossier.chemin();
        e = std::make_unique<espace::Espace>(demo.client.get(), &demo.capacites, &demo.marque, demo.cache.get(), &file,
                                             demo.miroir.get(), nullptr, options);
        essai_commandes::montrer(*e);
        synchro_de_l_ouverture_finie(*e);
    }
    ~Poste() {
        e.reset();
        file.fermer();
        demo.client->ecole = ecole_au_depart;
    }
};

// The widget that has the keyboard.
inline QWidget* clavier() { return QApplication::focusWidget(); }

// Takes the entry of rank `rang` of a drop-down as a person does with the keyboard: a click opens
// its list, the arrows move to the entry, Return takes it.
inline bool choisir_au_clavier(QComboBox* choix, int rang) {
    if (!choix || rang < 0 || rang >= choix->count()) return false;
    cliquer(choix);
    if (!attendre([&] { return choix->view() && choix->view()->isVisible(); }, 5000)) return false;
    QWidget* liste = choix->view();
    for (int i = choix->currentIndex(); i < rang; ++i) QTest::keyClick(liste, Qt::Key_Down);
    for (int i = choix->currentIndex(); i > rang; --i) QTest::keyClick(liste, Qt::Key_Up);
    QTest::keyClick(liste, Qt::Key_Return);
    QApplication::processEvents();
    if (QApplication::activeWindow() != choix->window()) QApplication::setActiveWindow(choix->window());
    return choix->currentIndex() == rang;
}

// Clicks at `ici` of `w` as the mouse does: on the deepest visible child there (an open cell
// editor over a table's viewport, say), else on `w`.
inline void cliquer_ou_est_la_souris(QWidget* w, QPoint ici) {
    QWidget* dessous = w->childAt(ici);
    if (dessous && dessous->isVisible())
        QTest::mouseClick(dessous, Qt::LeftButton, Qt::NoModifier, dessous->mapFrom(w, ici));
    else
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ici);
}

// One notch of the mouse wheel turned over the middle of `w`, delivered to its window as the
// platform does (the application then finds the widget under the pointer). False when another
// widget covers that point.
inline bool tourner_la_molette(QWidget* w) {
    // A device of its own, owned by the application (a static one would outlive it).
    static QPointingDevice* molette = new QPointingDevice(
        QStringLiteral("molette des parcours"), 4344, QInputDevice::DeviceType::Mouse,
        QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 1,
        3, QString(), QPointingDeviceUniqueId(), qApp);
    QWidget* fenetre = w->window();
    const QPoint ici = w->mapTo(fenetre, w->rect().center());
    QWidget* dessous = fenetre->childAt(ici);
    if (!dessous || (dessous != w && !w->isAncestorOf(dessous))) return false;
    QCoreApplication::postEvent(fenetre->windowHandle(),
                                new QWheelEvent(QPointF(ici), QPointF(fenetre->mapToGlobal(ici)), QPoint(),
                                                QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false,
                                                Qt::MouseEventNotSynthesized, molette));
    QApplication::processEvents();
    QApplication::processEvents();
    return true;
}

// The journal entry window shown over `fenetre` and not yet done with, nullptr when none.
inline saisie_ecriture::NouvelleEcriture* saisie_montree(QWidget& fenetre) {
    for (saisie_ecriture::NouvelleEcriture* p : fenetre.findChildren<saisie_ecriture::NouvelleEcriture*>())
        if (p->isVisible() && !p->est_finie()) return p;
    return nullptr;
}

// The list rows of the panel labelled `libelle`.
inline QList<QListWidgetItem*> lignes_du_volet(espace::Espace& e, const QString& libelle) {
    QList<QListWidgetItem*> r;
    for (int i = 0; i < e.volet->liste->count(); ++i)
        if (e.volet->liste->item(i)->text() == libelle) r << e.volet->liste->item(i);
    return r;
}

// Clicks the rail groups until the panel lists `libelle`, then clicks its `rang`-th row; false
// when the panel never lists it.
inline bool ouvrir_du_volet(espace::Espace& e, const QString& libelle, int rang = 0) {
    for (const QString& cle : e.rail->cles()) {
        if (lignes_du_volet(e, libelle).size() > rang) break;
        cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
    }
    const QList<QListWidgetItem*> lignes = lignes_du_volet(e, libelle);
    if (lignes.size() <= rang) return false;
    e.volet->liste->scrollToItem(lignes[rang]);
    cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(lignes[rang]).center());
    QApplication::processEvents();
    return true;
}

// Clicks the rail groups until the panel lists the row of that code, then clicks the row.
inline bool ouvrir_le_code(espace::Espace& e, const QString& code) {
    for (const QString& cle : e.rail->cles()) {
        cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
        const qsizetype rang = e.volet->codes_des_lignes.indexOf(code);
        if (rang < 0) continue;
        QListWidgetItem* ligne = e.volet->liste->item(static_cast<int>(rang));
        e.volet->liste->scrollToItem(ligne);
        cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(ligne).center());
        QApplication::processEvents();
        return true;
    }
    return false;
}

// The list of that code opened by the rail, once its table holds more than `plus_de` rows;
// nullptr when it does not open or stays emptier.
inline ressource::EcranRessource* liste_par_le_rail(espace::Espace& e, const QString& code, int plus_de = 0) {
    if (!ouvrir_le_code(e, code)) return nullptr;
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (!liste || !attendre([&] { return liste->tableau->rowCount() > plus_de; })) return nullptr;
    return liste;
}

// The visible, enabled button of that text under `racine` (waiting for it), nullptr when none.
inline QPushButton* bouton(QWidget& racine, const QString& texte, int ms = 20000) {
    QPushButton* trouve = nullptr;
    attendre(
        [&] {
            for (QPushButton* b : racine.findChildren<QPushButton*>())
                if (b->isVisible() && b->isEnabled() && b->text() == texte) trouve = b;
            return trouve != nullptr;
        },
        ms);
    return trouve;
}

// Presses Tab until `cible` has the keyboard (at most 40 times); true when it has.
inline bool tabuler_jusqu_a(QWidget* cible) {
    for (int i = 0; i < 40 && clavier() != cible && clavier(); ++i) QTest::keyClick(clavier(), Qt::Key_Tab);
    return clavier() == cible;
}

// Every row of a resource on the server, page after page (a fresh token each time).
inline std::vector<Json> lignes_du_serveur(const QString& ressource) {
    return soutien::toutes_les_lignes(essai_commandes::instance(), ressource);
}

inline QString texte_de(const Json& ligne, const char* cle) { return valeurs::texte_ou_vide(ligne, cle); }

// The demo instance's teacher in his whole workspace, shown as the active window, with a write
// queue so that a save goes to the server. Without a mirror (the default) the workspace starts no
// synchronisation beside the test while the queue is empty; with one, it holds what his first
// download gave him (of the pupils, only those of his classes, kept for his roll calls: the school's
// pupil list is refused to a teacher).
struct PosteEnseignant {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
    std::unique_ptr<espace::Espace> espace;

    // The account signed in: the demonstration teacher's, or the one `compte` makes on the
    // instance first (its identifier and password).
    using Compte = std::function<std::pair<QString, QString>(soutien::InstanceDemo&)>;
    explicit PosteEnseignant(bool avec_miroir = false, const Compte& compte = {}) {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        const auto [identifiant, mot_de_passe] =
            compte ? compte(instance)
                   : std::pair{config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE};
        client->connecter(identifiant, mot_de_passe);
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        const QString cle = QStringLiteral("demo|") + identifiant;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), cle);
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), cle);
        if (avec_miroir) miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), cle);
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        espace = std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(),
                                                  miroir.get(), nullptr, options);
        espace->resize(1280, 800);
        espace->show();
        QApplication::setActiveWindow(espace.get());
        QApplication::processEvents();
    }
    ~PosteEnseignant() {
        espace.reset();
        file->fermer();
        if (miroir) miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }
    PosteEnseignant(const PosteEnseignant&) = delete;
    PosteEnseignant& operator=(const PosteEnseignant&) = delete;
};

}  // namespace parcours
