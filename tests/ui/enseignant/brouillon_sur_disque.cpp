// CTest label: le_maitre_et_sa_classe
// Nothing typed is lost to a power cut: the workstation's program (its whole start, window and
// workspace) with the teacher's marks and appreciation typed on « Notes », or a status marked on
// « Appel », killed at once by SIGKILL with the screen still on show (no change of screen, no
// signal handled); the next start on that data folder gives all of it back, still to be saved,
// saying so, and nothing went to the server.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/enfant.h"
#include "soutien/jour_des_essais.h"
#include "soutien/jours_de_classe.h"
#include "soutien/poste_enseignant_sur_dossier.h"
#include "ui/cadre/app.h"
#include "ui/cadre/fenetre.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/notes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using parcours::attendre;
using soutien::argument;
using Banc = soutien::PosteEnseignantSurDossier;

QComboBox* choix_de(appel::EcranAppel& e, int rang) {
    return qobject_cast<QComboBox*>(e.tableau->cellWidget(rang, appel::COL_STATUT));
}

// The grades screen on the last evaluation of its first list that takes marks for three pupils.
notes::EcranNotes* ouvrir_les_notes(Banc& banc, const QString& evaluation = {}) {
    if (!parcours::ouvrir_le_code(*banc.espace, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(banc.espace->pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return nullptr;
    notes::PanneauSaisie& saisie = *ecran->saisie;
    for (int r = saisie.liste->rowCount() - 1; r >= 0; --r) {
        const QString id = saisie.evaluations.at(r).identifiant;
        if (!evaluation.isEmpty() && id != evaluation) continue;
        soutien::cliquer_cellule(saisie.liste, r, 0);
        if (!attendre([&] { return saisie.ouverte == id; }, 5000)) continue;
        if (saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() >= 3) return ecran;
    }
    return nullptr;
}

QString eleve_de(const QTableWidget* grille, int rang) {
    return grille->item(rang, 0)->data(notes::ROLE_ELEVE).toString();
}

// Two present pupils' rows, from the second on.
std::vector<int> deux_presents(const QTableWidget* grille) {
    std::vector<int> r;
    for (int i = 1; i < grille->rowCount() && r.size() < 2; ++i) {
        const QTableWidgetItem* absent = grille->item(i, notes::COL_ABSENT);
        if (absent && absent->checkState() != Qt::Checked) r.push_back(i);
    }
    return r;
}

void taper(const QString& texte) {
    for (const QChar c : texte) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

const QString APPRECIATION = QStringLiteral("Travail soigne");

// What the child typed, as it writes it to `--repere`: on « Notes », the evaluation, a mark
// typed with Return on one pupil and an appreciation on another; on « Appel », the class, the
// day and the statuses on screen.
Json taper_les_notes(Banc& banc) {
    notes::EcranNotes* ecran = ouvrir_les_notes(banc);
    if (!ecran) return Json{{"echec", "pas de grille qui prend des notes"}};
    QTableWidget* grille = ecran->saisie->grille;
    const std::vector<int> rangs = deux_presents(grille);
    if (rangs.size() < 2) return Json{{"echec", "pas deux élèves présents"}};
    const QString note = soutien::texte_de_cellule(grille, rangs[0], notes::COL_NOTE) == QStringLiteral("13,00")
                             ? QStringLiteral("14")
                             : QStringLiteral("13");
    soutien::cliquer_cellule(grille, rangs[0], notes::COL_NOTE);
    taper(note);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    soutien::cliquer_cellule(grille, rangs[1], notes::COL_APPRECIATION);
    taper(APPRECIATION);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    return Json{{"evaluation", json::utf8(ecran->saisie->ouverte)},
                {"note_de", json::utf8(eleve_de(grille, rangs[0]))},
                {"note", json::utf8(note + QStringLiteral(",00"))},
                {"appreciation_de", json::utf8(eleve_de(grille, rangs[1]))},
                {"non_envoye", json::utf8(ecran->travail_non_envoye())}};
}

Json marquer_l_appel(Banc& banc, const QDate& jour) {
    appel::EcranAppel* ecran = banc.ouvrir_l_appel(jour);
    if (!ecran || !choix_de(*ecran, 0)) return Json{{"echec", "l'appel ne s'ouvre pas"}};
    QComboBox* choix = choix_de(*ecran, 0);
    choix->setFocus();
    QTest::keyClick(choix, Qt::Key_Down);
    QApplication::processEvents();
    Json statuts = Json::object();
    for (const api::enseignant::LigneAppel& l : ecran->lignes()) statuts[json::utf8(l.eleve)] = json::utf8(l.statut);
    return Json{{"classe", json::utf8(ecran->classe()->identifiant)},
                {"jour", json::utf8(ecran->jour())},
                {"statuts", statuts},
                {"non_envoye", json::utf8(ecran->travail_non_envoye())}};
}

}  // namespace

// The workstation's program, the teacher typing on « Notes » or « Appel » (`--ecran`), then
// waiting on that screen; `--repere` receives what was typed.
SCENARIO_ENFANT(saisie_sans_fin) {
    const QString racine = argument(argc, argv, QStringLiteral("racine"));
    const QString dossier = argument(argc, argv, QStringLiteral("dossier"));
    const QString repere = argument(argc, argv, QStringLiteral("repere"));
    const QString quoi = argument(argc, argv, QStringLiteral("ecran"));
    const QDate jour = QDate::fromString(argument(argc, argv, QStringLiteral("jour")), Qt::ISODate);
    return app::main(argc, argv, [=]() {
        auto fenetre = std::make_unique<Fenetre>(dossier);
        Fenetre* f = fenetre.get();
        QTimer::singleShot(0, f, [f, racine, dossier, repere, quoi, jour] {
            auto* banc = new Banc(racine, dossier, f);
            const Json tape = quoi == QLatin1String("notes") ? taper_les_notes(*banc) : marquer_l_appel(*banc, jour);
            QFile sortie(repere);
            if (sortie.open(QIODevice::WriteOnly)) sortie.write(json::octets(json::compact(tape)));
        });
        return fenetre;
    });
}

TEST(BrouillonSurDisque, UnSIGKILLNePerdRienDeCeQuiAEteTape) {
    for (const char* quoi : {"notes", "appel"}) {
        SCOPED_TRACE(quoi);
        soutien::InstanceDemo instance;
        // The roll call on a day with lessons (the marks on the instance's own today).
        const QDate jour = QLatin1String(quoi) == QLatin1String("appel")
                               ? soutien::caler_sur_un_jour_de_classe(instance)
                               : soutien::aujourdhui_a_l_ecole();
        soutien::DossierTemporaire racine;
        const QString dossier = racine.fichier(QStringLiteral("poste"));
        QDir().mkpath(dossier);
        const QString repere = racine.fichier(QStringLiteral("tape.json"));
        soutien::Enfant enfant(soutien::Enfant::moi_meme(),
                               {QStringLiteral("--enfant=saisie_sans_fin"),
                                QStringLiteral("--racine=") + instance.racine_api(),
                                QStringLiteral("--dossier=") + dossier, QStringLiteral("--repere=") + repere,
                                QStringLiteral("--ecran=") + QString::fromLatin1(quoi),
                                QStringLiteral("--jour=") + jour.toString(Qt::ISODate)},
                               soutien::environnement_enfant(racine.chemin()));
        ASSERT_TRUE(enfant.attendre_que([&] { return QFile::exists(repere) && QFileInfo(repere).size() > 0; }, 120000));
        const std::optional<Json> tape = json::lire(soutien::lire_fichier(repere).toUtf8());
        ASSERT_TRUE(tape && tape->is_object());
        ASSERT_FALSE(tape->contains("echec")) << json::chaine(tape->at("echec")).toStdString();
        ASSERT_FALSE(valeurs::texte_ou_vide(*tape, "non_envoye").isEmpty());
        // A power cut: nothing of the program runs after it.
        enfant.signaler(SIGKILL);
        const soutien::Issue issue = enfant.fin(60000);
        ASSERT_TRUE(issue.termine);
        EXPECT_EQ(issue.signal, SIGKILL);

        // The next start on that folder: all of it back, still to be saved, and said.
        Banc banc(instance.racine_api(), dossier);
        if (QLatin1String(quoi) == QLatin1String("notes")) {
            notes::EcranNotes* ecran = ouvrir_les_notes(banc, valeurs::texte_ou_vide(*tape, "evaluation"));
            ASSERT_NE(ecran, nullptr);
            QTableWidget* grille = ecran->saisie->grille;
            int note = -1, appreciation = -1;
            for (int r = 0; r < grille->rowCount(); ++r) {
                if (eleve_de(grille, r) == valeurs::texte_ou_vide(*tape, "note_de")) note = r;
                if (eleve_de(grille, r) == valeurs::texte_ou_vide(*tape, "appreciation_de")) appreciation = r;
            }
            ASSERT_GE(note, 0);
            ASSERT_GE(appreciation, 0);
            EXPECT_EQ(soutien::texte_de_cellule(grille, note, notes::COL_NOTE), valeurs::texte_ou_vide(*tape, "note"));
            EXPECT_EQ(soutien::texte_de_cellule(grille, appreciation, notes::COL_APPRECIATION), APPRECIATION);
            EXPECT_FALSE(ecran->travail_non_envoye().isEmpty());
            EXPECT_TRUE(ecran->bandeau->texte().startsWith(QStringLiteral("Brouillon repris")))
                << ecran->bandeau->texte().toStdString();
        } else {
            appel::EcranAppel* ecran = banc.ouvrir_l_appel(jour);
            ASSERT_NE(ecran, nullptr);
            ASSERT_EQ(ecran->classe()->identifiant, valeurs::texte_ou_vide(*tape, "classe"));
            ASSERT_EQ(ecran->jour(), valeurs::texte_ou_vide(*tape, "jour"));
            for (const api::enseignant::LigneAppel& l : ecran->lignes()) {
                SCOPED_TRACE(l.eleve.toStdString());
                EXPECT_EQ(json::utf8(l.statut), tape->at("statuts").value(json::utf8(l.eleve), std::string()));
            }
            EXPECT_FALSE(ecran->travail_non_envoye().isEmpty());
            EXPECT_TRUE(ecran->bandeau->texte().startsWith(QStringLiteral("Brouillon repris")))
                << ecran->bandeau->texte().toStdString();
        }
        EXPECT_EQ(banc.file->nombre(), 0);
    }
}
