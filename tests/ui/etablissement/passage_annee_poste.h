// CTest label: passage_annee
// A workstation with the year-transition screen as the workspace builds it, on the demo
// instance's first school, every request passed on through a relay that notes its address (and
// that can stand for a lost network, or lose the answer of a request the server did receive);
// and the gestures of a person on it, with the keyboard and the mouse only.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/etablissement.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/acces/etablissement.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "ui/api/listes_relais.h"
#include "ui/etablissement/passage.h"
#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace essai_passage {

using ui::passage::EcranPassage;

inline QString t(const Json& o, const char* cle) { return valeurs::texte_ou_vide(o, cle); }

struct Poste {
    listes::Relais relais;
    // The next POST reaches the server, then its answer is lost.
    bool perdre_la_reponse = false;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    std::unique_ptr<soutien::EspaceOuvert> poste;
    // The screen of the workspace; built apart for an account whose menu does not offer it.
    EcranPassage* ecran = nullptr;
    std::unique_ptr<EcranPassage> hors_du_menu;
    std::vector<std::pair<bool, QString>> reseau;
    QString ecole;

    explicit Poste(const soutien::InstanceDemo& instance, const QString& identifiant = {},
                   const QString& mot_de_passe = {}, cache::Cache* cache = nullptr) {
        auto relayer = relais.transport();
        client = std::make_unique<api::client::ClientApi>(
            instance.racine_api(), std::nullopt, [this, relayer](const api::client::Requete& r) {
                api::client::Reponse reponse = relayer(r);
                if (perdre_la_reponse && r.methode == QLatin1String("POST") &&
                    r.url.contains(QLatin1String("passage"))) {
                    perdre_la_reponse = false;
                    throw HorsLigne(QStringLiteral("Délai dépassé."));
                }
                return reponse;
            });
        client->connecter(identifiant.isEmpty() ? instance.identifiant() : identifiant,
                          mot_de_passe.isEmpty() ? instance.mot_de_passe() : mot_de_passe);
        const std::vector<Json> ecoles = soutien::toutes(*client, QStringLiteral("ecoles"));
        if (!ecoles.empty()) ecole = t(ecoles.front(), "id");
        client->ecole = ecole;
        poste =
            std::make_unique<soutien::EspaceOuvert>(client.get(), cache, nullptr, dossier.chemin(), QSize(1024, 600));
        ecran = qobject_cast<EcranPassage*>(poste->e->ecran_de(CODE));
        if (!ecran) {
            hors_du_menu = std::make_unique<EcranPassage>(client.get(), &poste->capacites, cache);
            hors_du_menu->resize(1024, 600);
            ecran = hors_du_menu.get();
        }
        relais.adresses.clear();
        QObject::connect(ecran, &ecran::EcranMetier::reseau,
                         [this](bool l, const QString& d) { reseau.emplace_back(l, d); });
    }
    ~Poste() {
        hors_du_menu.reset();
        poste.reset();
    }

    static inline const QString CODE = QStringLiteral("passage_annee");

    // Opens the screen as a person does: its entry of the rail clicked, then lets it load (the
    // second read of the first opening runs on the next pass of the event loop). A screen the
    // account's menu does not offer is shown, then loaded, as the workspace would load it.
    void ouvrir() {
        if (hors_du_menu) {
            hors_du_menu->show();
            QApplication::setActiveWindow(hors_du_menu.get());
            hors_du_menu->charger();
        } else {
            ASSERT_TRUE(soutien::ouvrir_par_le_rail(*poste->e, CODE));
        }
        attendre_le_calme();
    }
    // Another screen of the menu opened, then this one again.
    void rouvrir() {
        ASSERT_FALSE(hors_du_menu);
        QString autre;
        for (const espace::GroupeEtEntrees& g : poste->e->groupes)
            for (const menu::Entree& entree : g.second)
                if (autre.isEmpty() && entree.code != CODE) autre = entree.code;
        ASSERT_TRUE(soutien::ouvrir_par_le_rail(*poste->e, autre));
        attendre_le_calme();
        ouvrir();
    }
    void attendre_le_calme() {
        for (int k = 0; k < 5; ++k) QApplication::processEvents();
        soutien::attendre([this] { return !ecran->en_chargement(); }, 5000);
        QApplication::processEvents();
    }

    QList<QUrl> lectures() const {
        QList<QUrl> l;
        for (const QUrl& u : relais.vers(QStringLiteral("/passage-annee/"))) l << u;
        return l;
    }
    QString sous_titre() const { return ecran->entete->sous_titre->text(); }
    QString bandeau() const { return ecran->bandeau->texte(); }
    QString ton() const { return ecran->bandeau->ton; }
    QTableWidget* tableau() const { return ecran->tableau; }
    QCheckBox* coche(int r) const { return essai::acces(*ecran)._case(r); }
    QComboBox* decision(int r) const {
        return qobject_cast<QComboBox*>(tableau()->cellWidget(r, ui::passage::DECISION));
    }
    QComboBox* accueil(int r) const { return qobject_cast<QComboBox*>(tableau()->cellWidget(r, ui::passage::ACCUEIL)); }
    QString cellule(int r, int c) const {
        const QTableWidgetItem* it = tableau()->item(r, c);
        return it ? it->text() : QString();
    }

    // The answer of the server for what the screen shows now, read with the screen's client.
    Json proposition() const {
        return api::etablissement::passage(*client, essai::acces(*ecran)._choisi(ecran->choix_source),
                                           essai::acces(*ecran)._choisi(ecran->choix_cible),
                                           essai::acces(*ecran)._choisi(ecran->choix_classe_));
    }

    // A click in the middle of a row's cell (the first click of a row selects it alone).
    void cliquer(int r, int c, Qt::KeyboardModifiers touches = Qt::NoModifier) {
        QTest::mouseClick(tableau()->viewport(), Qt::LeftButton, touches, centre(r, c));
    }
    QPoint centre(int r, int c) const { return tableau()->visualRect(tableau()->model()->index(r, c)).center(); }
    // Ticks or unticks a row's box with the space key, as a person tabbing to it does.
    void basculer(int r) {
        QCheckBox* b = coche(r);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    // The menu of a right click on a cell: the event the platform sends, the menu the screen built
    // for it (the offscreen platform shows none).
    widgets::MenuContextuel* menu(int r, int c) {
        const QPoint ici = centre(r, c);
        QContextMenuEvent clic_droit(QContextMenuEvent::Mouse, ici, tableau()->viewport()->mapToGlobal(ici));
        QApplication::sendEvent(tableau()->viewport(), &clic_droit);
        widgets::MenuContextuel* dernier = nullptr;
        for (widgets::MenuContextuel* m : ecran->findChildren<widgets::MenuContextuel*>())
            if (!qobject_cast<QMenu*>(m->parent())) dernier = m;  // a sub-menu is not the menu
        return dernier;
    }
    // Moves a year chooser by `pas` items from the keyboard.
    void deplacer(QComboBox* boite, int pas) {
        boite->setFocus();
        for (int k = 0; k < std::abs(pas); ++k) {
            QTest::keyClick(boite, pas < 0 ? Qt::Key_Up : Qt::Key_Down);
            attendre_le_calme();
        }
    }
    void reconduire() {
        QTest::mouseClick(ecran->bouton_reconduire, Qt::LeftButton);
        attendre_le_calme();
    }
};

// A seam that answers every question by clicking its "Confirmer" (or "Annuler") button, and
// notes the question's texts.
struct Reponses {
    QStringList questions;
    bool reponse = true;
    modale::Guichet guichet() {
        modale::Guichet g;
        g.executer = [this](QDialog& d) {
            QStringList textes;
            for (const QLabel* l : d.findChildren<QLabel*>())
                if (!l->text().isEmpty()) textes << l->text();
            questions << textes.join(QLatin1Char('\n'));
            const QString voulu = reponse ? QStringLiteral("Confirmer") : QStringLiteral("Annuler");
            d.show();
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == voulu) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    break;
                }
            return d.result();
        };
        return g;
    }
};

}  // namespace essai_passage
