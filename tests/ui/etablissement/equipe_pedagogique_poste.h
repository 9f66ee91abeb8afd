// CTest label: equipe_pedagogique
// A workstation of the demonstration account with the teaching-team screen opened from the menu of
// its workspace: the mirror pulled from the demo instance (classes, teachers, programmes,
// assignments and years), the write queue, the viewed year of a school, the screen given 1024 x 600
// of the window; and the gestures of a person on it, with the keyboard and the mouse only.
#pragma once

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/etablissement/equipe.h"
#include "ui/kit/ecran.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace essai_equipe {

using selecteur::Selecteur;
using ui::equipe::EcranEquipe;

inline const QStringList TIREES = {QStringLiteral("ecoles"),          QStringLiteral("annees-scolaires"),
                                   QStringLiteral("classes"),         QStringLiteral("enseignants"),
                                   QStringLiteral("matieres-niveau"), QStringLiteral("affectations-enseignant")};

inline QString t(const Json& o, const char* cle) { return valeurs::texte_ou_vide(o, cle); }

struct Poste {
    QString premiere_ecole, autre_ecole;
    soutien::Bureau bureau;
    miroir::Miroir& miroir;
    attente::FileDattente& file;
    api::client::ClientApi& client;
    EcranEquipe* ecran = nullptr;
    std::vector<std::pair<bool, QString>> reseau;
    int files = 0;

    // Pulled from the instance; the screen on the first school (`ecole_vue` false: every school).
    // The demo's timetable gives every subject a holder: `liberees` subjects of the classes named
    // `classe` lose theirs on the server before the pull.
    explicit Poste(const soutien::InstanceDemo& instance, bool ecole_vue = true, int liberees = 0,
                   const QString& classe = QStringLiteral("6e année A"))
        : bureau(instance, instance.identifiant(), instance.mot_de_passe(),
                 soutien::OptionsBureau{.file = true,
                                        .miroir = true,
                                        .avant =
                                            [&](soutien::Bureau& b) {
                                                if (liberees > 0) liberer(b.client, classe, liberees);
                                                synchro::tirer(b.client, *b.miroir, TIREES);
                                                const std::vector<Json> ecoles = b.miroir->lister(
                                                    QStringLiteral("ecoles"), QString(), Json(), QStringLiteral("nom"));
                                                if (!ecoles.empty()) premiere_ecole = t(ecoles.front(), "id");
                                                if (ecoles.size() > 1) autre_ecole = t(ecoles.back(), "id");
                                                // The school viewed, which the workspace's chooser then shows.
                                                b.client.ecole = ecole_vue ? premiere_ecole : QString();
                                            }}),
          miroir(*bureau.miroir),
          file(*bureau.file),
          client(bureau.client) {
        espace::Espace& e = *bureau.espace;
        ecran = dynamic_cast<EcranEquipe*>(e.ecran_de(QStringLiteral("equipe")));
        EXPECT_NE(ecran, nullptr) << "the menu offers the teaching team";
        if (!ecran) return;
        QObject::connect(ecran, &ecran::EcranMetier::reseau,
                         [this](bool l, const QString& d) { reseau.emplace_back(l, d); });
        QObject::connect(ecran, &EcranEquipe::file_changee, [this] { ++files; });
        EXPECT_EQ(soutien::ouvrir_du_menu<EcranEquipe>(e, QStringLiteral("equipe")), ecran);
        // The window sized so that the screen has 1024 x 600 of it.
        e.resize(QSize(1024, 600) + (e.size() - ecran->size()));
        QApplication::processEvents();
    }

    static void liberer(api::client::ClientApi& client, const QString& nom, int n) {
        QStringList classes;
        for (const Json& c : soutien::toutes(client, QStringLiteral("classes")))
            if (t(c, "nom") == nom) classes << t(c, "id");
        for (const Json& a : soutien::toutes(client, QStringLiteral("affectations-enseignant")))
            if (n > 0 && classes.contains(t(a, "classe")) && !t(a, "matiere").isEmpty()) {
                client.envoyer(QStringLiteral("DELETE"),
                               QStringLiteral("/ressources/affectations-enseignant/") + t(a, "id") + QLatin1Char('/'));
                --n;
            }
    }

    // The chooser of grid row `r`.
    Selecteur* ligne(int r) const { return qobject_cast<Selecteur*>(ecran->tableau->cellWidget(r, 1)); }
    QString sous_titre() const { return ecran->entete->sous_titre->text(); }
    QString bandeau() const { return ecran->bandeau->texte(); }

    // Opens the chooser's list from the keyboard, walks to item `i` and takes it.
    static void prendre(Selecteur* s, int i) { soutien::prendre(s, i); }
    // The item of that teacher (or class) in a chooser, as the person finds it in the list.
    static int rang(Selecteur* s, const QString& id) { return s->findData(id); }
    // Shows the class of that id, from the class chooser.
    void voir_la_classe(const QString& classe) {
        prendre(ecran->choix_classe_, rang(ecran->choix_classe_, classe));
        QApplication::processEvents();
    }
    // « Enregistrer » clicked.
    void cliquer_enregistrer() {
        QTest::mouseClick(ecran->bouton_enregistrer, Qt::LeftButton);
        QApplication::processEvents();
    }
    // F5 in the workspace: the screen reads the mirror again.
    void actualiser() { soutien::actualiser(*bureau.espace); }

    // The class of that name in the school shown, in the viewed year, from the mirror.
    Json classe_nommee(const QString& nom) {
        for (const Json& c : miroir.lister(QStringLiteral("classes"), premiere_ecole, Json(), QString(), std::nullopt,
                                           annees::ids(client).value_or(QStringList())))
            if (t(c, "nom") == nom) return c;
        return Json();
    }
};

// The server's assignments of a class, read back with a client of its own.
inline std::vector<Json> affectations_du_serveur(api::client::ClientApi& lecteur, const QString& classe) {
    std::vector<Json> lignes;
    for (const Json& a : soutien::toutes(lecteur, QStringLiteral("affectations-enseignant")))
        if (t(a, "classe") == classe) lignes.push_back(a);
    return lignes;
}

}  // namespace essai_equipe
