// CTest label: donnees_justes
// The bench of the enrolment tests: the demo school's head on a demo instance of the test's own
// (its writes touch nobody else's), a mirror pulled once at the start, a write queue, and the
// whole workspace shown in its window; the gestures a person makes to reach a list, its form and
// its row actions.
#pragma once

#include "ui/cadre/chargement.h"

#include "soutien/postes_des_commandes.h"

#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace inscriptions_essai {

using formulaire::FormulaireRessource;

// Turns the event loop until `condition` holds (at most 20 s).
template <class F> bool attendre(F&& condition, int ms = 20000) {
    return soutien::attendre(std::forward<F>(condition), ms);
}

struct Poste {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<miroir::Miroir> miroir;
    std::unique_ptr<attente::FileDattente> file;
    api::enseignant::Compte compte;
    std::unique_ptr<espace::Espace> e;

    // `avant`: what the school's server holds before this workstation's first pull.
    explicit Poste(const std::function<void(soutien::InstanceDemo&)>& avant = {}) {
        instance.poser_taille_page(1000);
        if (avant) avant(instance);
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        client->connecter(instance.identifiant(), instance.mot_de_passe());
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        compte = api::enseignant::Compte::depuis(client->get(QStringLiteral("/moi/")));
        marque.nom = QStringLiteral("Mirevo");
        const QString cle = QStringLiteral("demo|") + compte.identifiant;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), cle);
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), cle);
        const synchro::Rapport rapport =
            synchro::tirer(*client, *miroir, essai_commandes::servies_a(capacites, compte));
        if (!rapport.erreurs.isEmpty()) throw Erreur(rapport.erreurs.join(QLatin1Char('\n')));
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), cle);
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        e = std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(), miroir.get(),
                                             nullptr, options);
        essai_commandes::montrer(*e);
        // The workspace's first synchronisation let to its end: what a case writes "elsewhere"
        // afterwards is not pulled behind its back before the gesture it checks.
        QApplication::processEvents();
        soutien::attendre([&] { return !chargement::en_cours(e->fil_synchro); }, 60000);
        QApplication::processEvents();
    }
    ~Poste() {
        e.reset();
        file->fermer();
        miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }

    // The rows of `ressource` as the server holds them now.
    std::vector<Json> du_serveur(const QString& ressource) const {
        const Json page = instance
                              .appeler(QStringLiteral("GET"),
                                       QStringLiteral("/ressources/") + ressource + QStringLiteral("/?taille=1000"),
                                       nullptr, instance.jeton())
                              .json;
        std::vector<Json> lignes;
        if (page.is_object() && page.contains("results"))
            for (const Json& l : page["results"]) lignes.push_back(l);
        return lignes;
    }
};

// The widget that has the keyboard.
inline QWidget* clavier() { return QApplication::focusWidget(); }

// A click at `ici` of `w` (its middle by default), received by the deepest widget there.
inline void cliquer(QWidget* w, QPoint ici = {}) {
    if (ici.isNull()) ici = w->rect().center();
    QWidget* cible = w->childAt(ici);
    if (!cible || !cible->isVisible()) cible = w;
    QTest::mouseClick(cible, Qt::LeftButton, Qt::NoModifier, cible->mapFrom(w, ici));
}

// A key typed where the keyboard is (the window when nothing has it), shortcuts first.
inline void touche(espace::Espace& e, int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* ici = clavier() ? clavier() : &e;
    QTest::keyClick(ici, static_cast<Qt::Key>(code), mods);
    QApplication::processEvents();
}

// The panel row labelled `libelle`, nullptr when the panel shows none.
inline QListWidgetItem* ligne_du_volet(espace::Espace& e, const QString& libelle) {
    for (int i = 0; i < e.volet->liste->count(); ++i)
        if (e.volet->liste->item(i)->text() == libelle) return e.volet->liste->item(i);
    return nullptr;
}

// Clicks the rail groups until the panel lists `libelle`, then clicks it: the resource screen
// shown, nullptr when a step failed.
inline ressource::EcranRessource* ouvrir_la_liste(espace::Espace& e, const QString& libelle) {
    for (const QString& cle : e.rail->cles()) {
        if (ligne_du_volet(e, libelle)) break;
        cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
    }
    QListWidgetItem* ligne = ligne_du_volet(e, libelle);
    if (!ligne) return nullptr;
    e.volet->liste->scrollToItem(ligne);
    cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(ligne).center());
    ressource::EcranRessource* ecran = nullptr;
    attendre([&] {
        ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
        return ecran && ecran->isVisible() && ecran->tableau->rowCount() > 0;
    });
    return ecran;
}

// The form shown in the window, nullptr when none is.
inline FormulaireRessource* formulaire_montre(QWidget& fenetre) {
    for (FormulaireRessource* f : fenetre.findChildren<FormulaireRessource*>())
        if (f->isVisible() && !f->est_finie()) return f;
    return nullptr;
}

// Ctrl+N typed in the list's search box, which a click gave the keyboard: the new form shown.
inline FormulaireRessource* nouveau_formulaire(espace::Espace& e, ressource::EcranRessource& ecran) {
    cliquer(ecran.recherche);
    touche(e, Qt::Key_N, Qt::ControlModifier);
    attendre([&] { return formulaire_montre(e) != nullptr; });
    return formulaire_montre(e);
}

// The rank of the entry whose data is `donnee` in a chooser, -1 when none.
inline int rang_de(const selecteur::Selecteur* choix, const QString& donnee) {
    return choix ? choix->findData(donnee) : -1;
}

// Clicks the table row of the shown row whose identifier is `identifiant`; false when the
// table does not show it.
inline bool cliquer_la_ligne(ressource::EcranRessource& ecran, const QString& identifiant) {
    for (int r = 0; r < static_cast<int>(ecran.lignes.size()) && r < ecran.tableau->rowCount(); ++r) {
        if (valeurs::texte_de(ecran.lignes[static_cast<size_t>(r)], "id") != identifiant) continue;
        ecran.tableau->scrollTo(ecran.tableau->model()->index(r, 0));
        QApplication::processEvents();
        const QRect place = ecran.tableau->visualRect(ecran.tableau->model()->index(r, 1));
        QTest::mouseClick(ecran.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        QApplication::processEvents();
        return ecran.courant == identifiant;
    }
    return false;
}

}  // namespace inscriptions_essai
