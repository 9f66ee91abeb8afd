// CTest label: rien_ne_se_perd
// A SIGTERM during an import ends the program within three seconds, and the lines the import had
// not sent are kept in the account's queue for the next start: the workstation's program signed in
// on a demo instance answering slowly, a list of pupils being imported from the pupils' screen;
// after the signal the server holds only part of the list, the queue holds the rest, and the
// queue replayed as the next start replays it brings the server every pupil of the list, once.
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/enfant.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/trousseau_memoire.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "synchro/synchro.h"
#include "ui/cadre/app.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/verrou.h"
#include "ui/import/page_import.h"
#include "ui/kit/modale.h"
#include "ui/ressource/ressource.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using parcours::attendre;

using soutien::argument;

const QString CODE = QStringLiteral("48153926");
const QString NOM = QStringLiteral("Signalé");
constexpr int LIGNES = 120;

// The bound is the behaviour (three seconds), with a margin for a loaded machine; an import that
// goes on sending after the signal lives ten seconds and more behind a server this slow.
constexpr qint64 FIN_SOUS_MS = 6000;

void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    if (f.open(QIODevice::WriteOnly)) f.write(octets);
}

template <class T> T* montree(Fenetre& f) { return qobject_cast<T*>(f.pages->currentWidget()); }

}  // namespace

// The workstation's program on `--dossier`: signed in by its window (password, then the first
// code), the pupils' screen opened, « Importer », the list `--fichier` chosen, « Importer » clicked;
// `--repere` receives « pret » just before that click, or « echec: … ».
SCENARIO_ENFANT(import_en_cours) {
    const QString dossier = argument(argc, argv, QStringLiteral("dossier"));
    const QString identifiant = argument(argc, argv, QStringLiteral("identifiant"));
    const QString mot_de_passe = argument(argc, argv, QStringLiteral("mot_de_passe"));
    const QString fichier = argument(argc, argv, QStringLiteral("fichier"));
    const QString repere = argument(argc, argv, QStringLiteral("repere"));
    soutien::TrousseauDeTest trousseau;
    soutien::HorlogeFactice horloge;
    return app::main(argc, argv, [&]() {
        auto fenetre = std::make_unique<Fenetre>(dossier);
        fenetre->horloge_verrou = &horloge;
        fenetre->attente_des_fils_ms = 200;
        Fenetre* f = fenetre.get();
        QTimer::singleShot(0, f, [f, &horloge, identifiant, mot_de_passe, fichier, repere] {
            const auto echec = [&repere](const QString& raison) {
                ecrire(repere, (QStringLiteral("echec: ") + raison).toUtf8());
            };
            QApplication::setActiveWindow(f);
            if (!attendre([&] { return montree<ui::connexion::EcranConnexion>(*f) != nullptr; }, 60000))
                return echec(QStringLiteral("pas d'écran de connexion"));
            auto* connexion = montree<ui::connexion::EcranConnexion>(*f);
            soutien::taper(connexion->identifiant, identifiant);
            soutien::taper_et_entrer(connexion->mot_de_passe, mot_de_passe);
            if (!attendre([&] { return montree<ui::verrou::EcranVerrou>(*f) != nullptr; }, 60000))
                return echec(QStringLiteral("pas d'écran du code"));
            horloge.avancer(3600 * 1000);
            auto* verrou = montree<ui::verrou::EcranVerrou>(*f);
            attendre([&] { return verrou->code->isEnabled(); }, 10000);
            QApplication::setActiveWindow(f);
            soutien::taper_et_entrer(verrou->code, CODE);
            if (!attendre([&] { return montree<espace::Espace>(*f) != nullptr; }, 150000))
                return echec(QStringLiteral("l'espace ne s'ouvre pas"));
            espace::Espace* e = montree<espace::Espace>(*f);
            attendre([&] { return !chargement::en_cours(e->fil_synchro); }, 60000);
            if (!parcours::ouvrir_le_code(*e, QStringLiteral("r:eleves")))
                return echec(QStringLiteral("pas d'écran des élèves"));
            ressource::EcranRessource* ecran = nullptr;
            attendre([&] {
                ecran = qobject_cast<ressource::EcranRessource*>(e->pages->currentWidget());
                return ecran && ecran->bouton_importer && ecran->bouton_importer->isVisible();
            });
            if (!ecran) return echec(QStringLiteral("pas de bouton « Importer »"));
            soutien::cliquer(ecran->bouton_importer);
            QPointer<page_import::PageImport> import;
            attendre([&] {
                for (page_import::PageImport* p : e->findChildren<page_import::PageImport*>())
                    if (p->isVisible() && !p->est_finie()) import = p;
                return !import.isNull();
            });
            if (!import) return echec(QStringLiteral("pas de page d'import"));
            modale::Guichet g;
            g.fichier_a_ouvrir = [fichier](QWidget*, const QString&, const QString&, const QString&) {
                return fichier;
            };
            {
                modale::GuichetTemporaire guichet(g);
                soutien::cliquer(import->bouton_fichier);
            }
            if (!attendre([&] { return import && import->bouton_importer->isEnabled(); }, 60000))
                return echec(QStringLiteral("la liste ne se lit pas : ") + import->bandeau->texte());
            ecrire(repere, "pret");
            soutien::cliquer(import->bouton_importer);
        });
        return fenetre;
    });
}

TEST(ImportSurSignal, UnSIGTERMFinitLeProgrammeEtLesLignesNonEnvoyeesPartentAuDemarrageSuivant) {
    soutien::OptionsInstance options;
    options.eleves = 12;
    soutien::InstanceDemo instance(options);
    soutien::DossierTemporaire racine;
    const QString dossier = racine.fichier(QStringLiteral("poste"));
    QDir().mkpath(dossier);
    config::Configuration c;
    c.instance_url = instance.adresse();
    config::enregistrer(c, dossier);
    const QString compte = c.cle_compte(instance.identifiant());
    const QString journal = racine.fichier(QStringLiteral("Mirevo Bureau/journal/mirevo-bureau.log"));

    // The list: LIGNES pupils of one class the school has.
    QString classe;
    for (const Json& k : instance.lignes(QStringLiteral("classes"))) {
        classe = valeurs::texte_ou_vide(k, "nom");
        if (!classe.isEmpty()) break;
    }
    ASSERT_FALSE(classe.isEmpty());
    QString csv = QStringLiteral("Nom;Prénom;Sexe;Date de naissance;Classe\n");
    for (int i = 1; i <= LIGNES; ++i)
        csv += NOM +
               QStringLiteral(";Élève%1;%2;02/03/2014;")
                   .arg(i, 3, 10, QLatin1Char('0'))
                   .arg(i % 2 ? QStringLiteral("F") : QStringLiteral("M")) +
               classe + QLatin1Char('\n');
    const QString fichier = racine.fichier(QStringLiteral("eleves.csv"));
    ecrire(fichier, csv.toUtf8());
    const QString repere = racine.fichier(QStringLiteral("repere"));

    const auto du_fichier = [&] {
        int n = 0;
        for (const Json& l : instance.lignes(QStringLiteral("eleves"))) n += valeurs::texte_ou_vide(l, "nom") == NOM;
        return n;
    };

    soutien::Enfant enfant(soutien::Enfant::moi_meme(),
                           {QStringLiteral("--enfant=import_en_cours"), QStringLiteral("--dossier=") + dossier,
                            QStringLiteral("--identifiant=") + instance.identifiant(),
                            QStringLiteral("--mot_de_passe=") + instance.mot_de_passe(),
                            QStringLiteral("--fichier=") + fichier, QStringLiteral("--repere=") + repere},
                           soutien::environnement_enfant(racine.chemin()));
    // Signed in, the list read: from now on every request waits, so that the import is long.
    ASSERT_TRUE(enfant.attendre_que([&] { return QFileInfo(repere).size() > 0; }, 240000))
        << soutien::lire_fichier(journal).toStdString();
    ASSERT_EQ(soutien::lire_fichier(repere), QStringLiteral("pret"));
    instance.poser_pannes(150, 0.0, 0.0);
    // The import under way: a few of its pupils on the server.
    ASSERT_TRUE(enfant.attendre_que([&] { return du_fichier() >= 3; }, 120000))
        << soutien::lire_fichier(journal).toStdString();

    soutien::finir_par_le_signal(enfant, SIGTERM, QStringLiteral("SIGTERM"), journal, FIN_SOUS_MS);
    if (HasFatalFailure()) return;

    instance.poser_pannes(0, 0.0, 0.0);
    // The signal came while the import ran: part of the list only is on the server, the rest waits.
    const int envoyes = du_fichier();
    EXPECT_LT(envoyes, LIGNES);
    attente::FileDattente file(dossier, compte);
    EXPECT_GT(file.nombre(), 0);

    // The next start replays the queue: every pupil of the list is on the server, once.
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    // A creation cut in flight may have reached the server: its replay finds the row there and
    // sends what remains as an edit, on the following replay.
    synchro::Rapport rejeu;
    for (int tour = 0; tour < 3 && file.nombre() > 0; ++tour) rejeu = synchro::rejouer(client, file);
    QStringList restantes;
    for (const attente::Operation& o : file.file())
        restantes << o.methode + QLatin1Char(' ') + o.url + QStringLiteral(" — ") + o.libelle + QStringLiteral(" — ") +
                         o.dernier_echec;
    EXPECT_EQ(file.nombre(), 0) << restantes.join(u'\n').toStdString() << "\n"
                                << rejeu.messages.join(u'\n').toStdString() << rejeu.erreurs.join(u'\n').toStdString();
    file.fermer();
    EXPECT_EQ(du_fichier(), LIGNES) << "envoyés avant le signal : " << envoyes;
}
