// CTest label: rien_en_vol_par_les_ecrans
// The first payment after a sign-in is not lost to a power cut while the server hangs: the
// workstation's program, signed in as the demo school's head on a fresh data folder (no receipt
// book held yet), fills « Encaissements › Nouveau » by the keyboard and the mouse; the instance is
// held still (SIGSTOP) and the person presses Ctrl+S. The payment is in the queue on disk while the
// program still waits on the server; the program is then ended by SIGKILL or SIGTERM, the
// instance given back, and the queue replayed signed in again: the server holds the payment once.
#include "caisse_commun.h"

#include "api/capacites.h"
#include "api/enseignant.h"
#include "api/recus.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/enfant.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/instance_arretee.h"
#include "soutien/jour_des_essais.h"
#include "soutien/poste_enfant.h"
#include "stockage/config.h"
#include "synchro/synchro.h"
#include "ui/fiche/fiche_eleve.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace caisse;

namespace {

using soutien::argument;

// The payment's form filled as a person fills it; what was typed, or {"echec": why}.
Json remplir(espace::Espace& e, miroir::Miroir& miroir, long long montant) {
    if (!ouvrir_du_volet(e, QStringLiteral("Encaissements"))) return Json{{"echec", "pas d'Encaissements"}};
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    if (!nouveau) return Json{{"echec", "pas de Nouveau"}};
    cliquer(nouveau);
    if (!attendre([&] { return formulaire_montre(e) != nullptr; })) return Json{{"echec", "pas de formulaire"}};
    FormulaireRessource* f = formulaire_montre(e);
    Json inscription;
    for (const Json& i : miroir.lister(QStringLiteral("inscriptions")))
        if (inscription.is_null() && valeurs::texte_ou_vide(i, "statut") == QLatin1String("validee")) inscription = i;
    if (inscription.is_null()) return Json{{"echec", "pas d'inscription validée"}};
    auto* eleve = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("inscription")));
    if (!choisir_la_donnee(eleve, valeurs::texte_ou_vide(inscription, "id"))) return Json{{"echec", "élève"}};
    auto* type = qobject_cast<QComboBox*>(f->widget(QStringLiteral("type_paiement")));
    if (!type) return Json{{"echec", "type"}};
    if (type->currentData().toString() != QLatin1String("mensualite") &&
        !choisir_au_clavier(type, type->findData(QStringLiteral("mensualite"))))
        return Json{{"echec", "mensualité"}};
    if (!taper_dans_le_champ(f, "montant", QString::number(montant)) ||
        !taper_dans_le_champ(f, "mois", QStringLiteral("3")) ||
        !taper_dans_le_champ(f, "annee", QString::number(soutien::aujourdhui_a_l_ecole().year())) || !taper_especes(f))
        return Json{{"echec", "champs"}};
    return Json{{"inscription", inscription["id"]}, {"montant", montant}};
}

// « Encaisser » on the record of one of the first pupils of « Élèves » whose record offers it,
// the amount typed, « Espèces »; what was typed, or {"echec": why}.
Json remplir_depuis_la_fiche(espace::Espace& e, long long montant) {
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    if (!eleves) return Json{{"echec", "pas d'Élèves"}};
    fiche::FicheEleve* f = soutien::premiere_fiche_qui(
        e, *eleves, 15, [](fiche::FicheEleve& g) { return !g.bouton_encaisser->isHidden(); });
    if (!f) return Json{{"echec", "pas de fiche à encaisser"}};
    cliquer(f->bouton_encaisser);
    FormulaireRessource* form = nullptr;
    if (!attendre([&] { return (form = formulaire_montre(e)) != nullptr; }))
        return Json{{"echec", "pas de formulaire"}};
    auto* eleve = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("inscription")));
    if (!eleve || eleve->currentData().toString().isEmpty()) return Json{{"echec", "pas d'élève"}};
    if (!taper_dans_le_champ(form, "montant", QString::number(montant)) || !taper_especes(form))
        return Json{{"echec", "champs"}};
    return Json{{"inscription", json::utf8(eleve->currentData().toString())}, {"montant", montant}};
}

}  // namespace

// The workstation's program signed in as the demo school's head on `--dossier`: the payment's form
// filled (`--geste`: « nouveau » from « Encaissements », « fiche » from a pupil's record),
// `--repere` written, then Ctrl+S once `--go` exists; then it waits to be ended.
SCENARIO_ENFANT(encaisser_sans_reponse) {
    QApplication application(argc, argv);
    const QString repere = argument(argc, argv, QStringLiteral("repere"));
    const long long montant = argument(argc, argv, QStringLiteral("montant")).toLongLong();
    soutien::PosteEnfant poste(argument(argc, argv, QStringLiteral("racine")),
                               argument(argc, argv, QStringLiteral("dossier")), config::DEMO_IDENTIFIANT,
                               config::DEMO_MOT_DE_PASSE);
    espace::Espace& e = *poste.espace;
    Json tape = argument(argc, argv, QStringLiteral("geste")) == QLatin1String("fiche")
                    ? remplir_depuis_la_fiche(e, montant)
                    : remplir(e, *poste.miroir, montant);
    tape["cle"] = json::utf8(poste.cle);
    soutien::ecrire_le_repere(repere, tape);
    if (tape.contains("echec")) return 2;
    if (!soutien::attendre_le_go(argument(argc, argv, QStringLiteral("go")))) return 3;
    soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier);
    soutien::tourner_jusqu_a_la_fin();
}

namespace {

// One cut of the program by `signal` while the first payment, saved from `geste`, waits on the
// silent server.
void encaisser_puis_couper(int signal, const QString& geste) {
    soutien::InstanceDemo instance;
    {
        const int rang = signal;
        SCOPED_TRACE(signal);
        soutien::DossierTemporaire racine;
        const QString dossier = racine.fichier(QStringLiteral("poste"));
        QDir().mkpath(dossier);
        const QString repere = racine.fichier(QStringLiteral("tape.json"));
        const QString go = racine.fichier(QStringLiteral("go"));
        const long long montant = 4300 + rang;
        soutien::Enfant enfant(
            soutien::Enfant::moi_meme(),
            {QStringLiteral("--enfant=encaisser_sans_reponse"), QStringLiteral("--racine=") + instance.racine_api(),
             QStringLiteral("--dossier=") + dossier, QStringLiteral("--repere=") + repere, QStringLiteral("--go=") + go,
             QStringLiteral("--montant=") + QString::number(montant), QStringLiteral("--geste=") + geste},
            soutien::environnement_enfant(racine.chemin()));
        ASSERT_TRUE(enfant.attendre_que([&] { return QFile::exists(repere); }, 240000));
        const std::optional<Json> tape = json::lire(soutien::lire_fichier(repere).toUtf8());
        ASSERT_TRUE(tape && tape->is_object());
        ASSERT_FALSE(tape->contains("echec")) << tape->dump();
        const QString cle = valeurs::texte_ou_vide(*tape, "cle");
        const QString inscription = valeurs::texte_ou_vide(*tape, "inscription");
        // A fresh workstation: no receipt book held for any school.
        ASSERT_TRUE(recus::carnets(dossier).empty());
        attente::FileDattente file(dossier, cle);
        ASSERT_EQ(file.nombre(), 0);
        api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
        // The payments of that enrolment and amount on the server before the save.
        const auto combien = [&] {
            int n = 0;
            for (const Json& p : client.pages(QStringLiteral("/ressources/encaissements/")))
                if (valeurs::texte_ou_vide(p, "inscription") == inscription &&
                    valeurs::texte_ou_vide(p, "montant").toDouble() == static_cast<double>(montant))
                    ++n;
            return n;
        };
        const int avant = combien();
        {
            const soutien::Arret arret(instance.pid());
            QFile signal_go(go);
            ASSERT_TRUE(signal_go.open(QIODevice::WriteOnly));
            signal_go.close();
            // The payment reaches the disk while the program waits on the silent server.
            EXPECT_TRUE(enfant.attendre_que([&] { return file.nombre() == 1; }, 120000));
            enfant.signaler(signal);
            const soutien::Issue issue = enfant.fin(60000);
            EXPECT_EQ(issue.signal, signal) << issue.erreurs.constData();
        }
        ASSERT_EQ(file.nombre(), 1);
        const attente::Operation op = file.file().front();
        EXPECT_EQ(valeurs::texte_ou_vide(op.corps, "inscription"), inscription);
        EXPECT_EQ(op.url, QStringLiteral("/encaissements/"));

        // Both started again: the workstation signed in replays its queue.
        const synchro::Rapport rapport = synchro::rejouer(client, file, nullptr);
        EXPECT_EQ(rapport.envoyees, 1);
        EXPECT_EQ(rapport.abandonnees, 0) << rapport.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(file.nombre(), 0);
        EXPECT_EQ(combien(), avant + 1);
        // Numbered by the server, which took it without a number of this workstation's book.
        const Json servi = instance
                               .appeler(QStringLiteral("GET"),
                                        QStringLiteral("/ressources/encaissements/") + op.objet + QLatin1Char('/'),
                                        nullptr, instance.jeton())
                               .json;
        ASSERT_TRUE(servi.is_object());
        EXPECT_FALSE(valeurs::texte_ou_vide(servi, "numero_recu").isEmpty()) << servi.dump();
    }
}

}  // namespace

TEST(EncaisserEnVol, NouveauDansEncaissementsSurvitAUnSIGKILL) {
    encaisser_puis_couper(SIGKILL, QStringLiteral("nouveau"));
}

TEST(EncaisserEnVol, NouveauDansEncaissementsSurvitAUnSIGTERM) {
    encaisser_puis_couper(SIGTERM, QStringLiteral("nouveau"));
}

TEST(EncaisserEnVol, EncaisserSurLaFicheSurvitAUnSIGKILL) { encaisser_puis_couper(SIGKILL, QStringLiteral("fiche")); }

TEST(EncaisserEnVol, EncaisserSurLaFicheSurvitAUnSIGTERM) { encaisser_puis_couper(SIGTERM, QStringLiteral("fiche")); }
