// A whole workspace over a mirror a test filled itself (rows written by the test, or pulled from
// the demo instance), shown as the active window, and the screen of a menu entry opened as a
// person opens it: its group clicked on the rail, then its row in the panel. For widget tests
// only (needs the application and Qt Test).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "socle/erreurs.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

namespace soutien {

struct EspaceSurMiroirDonne {
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<api::client::ClientApi> hors_ligne;  // the client when none is given
    std::unique_ptr<espace::Espace> espace;

    // `compte`: the key of the account's stores in `dossier`. The capabilities are the server's
    // when `client` is given, else those of a server that serves `ressources` and never answers
    // (a workstation opened offline). Without a write queue, the workspace starts no
    // synchronisation beside the test.
    EspaceSurMiroirDonne(const QString& dossier, const QString& compte, miroir::Miroir* miroir,
                         api::client::ClientApi* client = nullptr, attente::FileDattente* file = nullptr,
                         const QStringList& ressources = {}) {
        if (client)
            capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        else {
            capacites.ressources = ressources;
            hors_ligne =
                std::make_unique<api::client::ClientApi>(QStringLiteral("http://127.0.0.1:9/api/v1"), std::nullopt,
                                                         [](const api::client::Requete&) -> api::client::Reponse {
                                                             throw HorsLigne(QStringLiteral("Connexion refusée."));
                                                         });
            client = hors_ligne.get();
        }
        marque.nom = QStringLiteral("Mirevo");
        cache = std::make_unique<cache::Cache>(dossier, compte);
        espace::OptionsEspace options;
        options.dossier = dossier;
        espace =
            std::make_unique<espace::Espace>(client, &capacites, &marque, cache.get(), file, miroir, nullptr, options);
        espace->setAttribute(Qt::WA_DontShowOnScreen);
        espace->resize(1280, 800);
        espace->show();
        QApplication::setActiveWindow(espace.get());
        QApplication::processEvents();
    }
    ~EspaceSurMiroirDonne() { espace.reset(); }
    EspaceSurMiroirDonne(const EspaceSurMiroirDonne&) = delete;
    EspaceSurMiroirDonne& operator=(const EspaceSurMiroirDonne&) = delete;
};

// The pupil's record of row `rang` of a list the workspace shows, opened as a person opens it: a
// click on the row, then a double click; the record once it holds the server's answer (its
// instalments), nullptr when none came within `ms`.
inline fiche::FicheEleve* ouvrir_la_fiche_du_rang(espace::Espace& e, QTableView* liste, int rang, int ms = 20000) {
    if (!attendre([&] { return liste->model()->rowCount() > rang; }, ms)) return nullptr;
    const QModelIndex index = liste->model()->index(rang, 1);
    liste->scrollTo(index);
    const QPoint ici = liste->visualRect(index).center();
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    fiche::FicheEleve* f = nullptr;
    attendre(
        [&] {
            f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
            return f && f->fiche.contains("echeancier");
        },
        ms);
    return f && f->fiche.contains("echeancier") ? f : nullptr;
}

// The record of the first of the list's first `n` rows whose record `convient` takes, opened by a
// double click; each other record is closed by Échap on the way back to the list. nullptr when
// none of them is taken.
template <class F>
fiche::FicheEleve* premiere_fiche_qui(espace::Espace& e, ressource::EcranRessource& liste, int n, F&& convient) {
    QTableView* t = liste.tableau;
    for (int r = 0; r < std::min(t->model()->rowCount(), n); ++r) {
        fiche::FicheEleve* f = ouvrir_la_fiche_du_rang(e, t, r);
        if (!f) return nullptr;
        if (convient(*f)) return f;
        QTest::keyClick(f, Qt::Key_Escape);
        if (!attendre([&] { return e.ecran_courant() == &liste; }, 20000)) return nullptr;
    }
    return nullptr;
}

// A workspace opened again with no network on the mirror a workstation `Demo` pulled with it (its
// client, capabilities, brand, read cache and mirror), its client now answered by nobody and a
// write queue of its own keeping what is saved. Who the person is was read once with the network,
// as at an earlier opening. The rows of `ressource` written locally, which the test lists in
// `ecrites`, are taken out of the shared mirror at the end.
template <class Demo> struct PosteSansReseau {
    Demo& demo;
    QString ecole;
    QString ressource;
    DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<espace::Espace> e;
    QStringList ecrites;

    PosteSansReseau(Demo& d, QString ecole_, QString ressource_, const QString& nom_de_la_file)
        : demo(d),
          ecole(std::move(ecole_)),
          ressource(std::move(ressource_)) {
        api::enseignant::qui_suis_je(*demo.client, demo.cache.get());
        client = std::make_unique<api::client::ClientApi>(demo.client->racine(), std::nullopt,
                                                          [](const api::client::Requete&) -> api::client::Reponse {
                                                              throw HorsLigne(QStringLiteral("Connexion refusée."));
                                                          });
        client->ecole = ecole;
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), nom_de_la_file);
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        e = std::make_unique<espace::Espace>(client.get(), &demo.capacites, &demo.marque, demo.cache.get(), file.get(),
                                             demo.miroir.get(), nullptr, options);
        e->setAttribute(Qt::WA_DontShowOnScreen);
        e->resize(1280, 800);
        e->show();
        QApplication::setActiveWindow(e.get());
        QApplication::processEvents();
    }
    ~PosteSansReseau() {
        e.reset();
        file->fermer();
        if (!ecrites.isEmpty()) demo.miroir->retirer(ressource, ecrites);
    }
    PosteSansReseau(const PosteSansReseau&) = delete;
    PosteSansReseau& operator=(const PosteSansReseau&) = delete;
};

// The screen of menu `code` opened by the rail and the panel (ouvrir_du_menu); a load that failed
// (no network) leaves nothing served, after a short wait.
inline ecran::EcranMetier* ouvrir_au_menu(espace::Espace& e, const QString& code, int ms = 20000) {
    auto* ecran = ouvrir_du_menu<ecran::EcranMetier>(e, code, ms);
    if (ecran) attendre([&] { return !ecran->en_chargement() && ecran->servi.has_value(); }, 1000);
    QApplication::processEvents();
    return ecran;
}

// The same for a resource list ("r:eleves"): its screen, nullptr when it is not one.
inline ressource::EcranRessource* ouvrir_liste_au_menu(espace::Espace& e, const QString& code, int ms = 20000) {
    return qobject_cast<ressource::EcranRessource*>(ouvrir_au_menu(e, code, ms));
}

// While it lives, the blocking window that comes up is answered by a click on its visible button
// `texte`, as a person answers it (a question that may or may not be asked: nothing is clicked when
// none comes). `repondu` tells whether one was answered.
class ReponseAuDialogue {
public:
    explicit ReponseAuDialogue(QString texte) : texte_(std::move(texte)) {
        minuterie_.setInterval(20);
        QObject::connect(&minuterie_, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m) return;
            for (QPushButton* b : m->findChildren<QPushButton*>())
                if (b->isVisible() && b->isEnabled() && b->text() == texte_) {
                    repondu = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
        minuterie_.start();
    }
    bool repondu = false;

private:
    QString texte_;
    QTimer minuterie_;
};

}  // namespace soutien
