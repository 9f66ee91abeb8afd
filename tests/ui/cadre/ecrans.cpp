// CTest label: retour_reseau
// What a newcomer meets in the window: a damaged base told once (and the true cause offline),
// only the latest set-aside copy kept, the school's brand from the first frame after a restart,
// the demonstration account offered by the instance, French counts and catalogue titles, and the
// browser sign-in's wait that the veil's "Annuler" ends.
#include "socle/compte_fr.h"
#include "socle/mise_de_cote.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/poste_du_compte.h"
#include "soutien/stockage.h"
#include "stockage/attente.h"
#include "stockage/verrou.h"
#include "synchro/synchro.h"
#include "ui/cadre/marque_retenue.h"
#include "ui/cadre/rattachement.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>

using essai::laisser_passer;
using essai::Poste;
using soutien::InstanceDemo;
using ui::connexion::EcranConnexion;

namespace {

QString base_de(const Poste& poste) {
    return QDir(poste.dossier.chemin()).filePath(QStringLiteral("base-locale.sqlite3"));
}

// The dates of the set-aside copies in the folder (companions counted once).
QStringList copies_de_cote(const Poste& poste) {
    QStringList dates;
    for (QString nom :
         QDir(poste.dossier.chemin()).entryList({QStringLiteral("base-locale.sqlite3.corrompue-*")}, QDir::Files)) {
        nom = nom.mid(QStringLiteral("base-locale.sqlite3.corrompue-").size());
        for (const char* s : {"-wal", "-shm"})
            if (nom.endsWith(QLatin1String(s))) nom.chop(int(qstrlen(s)));
        if (!dates.contains(nom)) dates << nom;
    }
    return dates;
}

void ecrire(const QString& chemin) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("copie de côté");
}

// A workstation signed in once (code defined, profile stored), two edits waiting, the window
// closed; then the base damaged, and two older set-aside copies beside it.
void preparer_une_base_abimee(Poste& poste, const InstanceDemo& instance) {
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    for (const char* lieu : {"Kindia", "Labé"})
        fenetre.file->empiler(QStringLiteral("Modifier l'élève"), QStringLiteral("PATCH"),
                              QStringLiteral("/ressources/eleves/inconnu-") + QLatin1String(lieu) + QStringLiteral("/"),
                              Json{{"lieu_naissance", lieu}});
    (void)instance;
    poste.fenetre->close();
    poste.fenetre.reset();
    laisser_passer();
    soutien::abimer_la_table(base_de(poste), "profil");
    const QDateTime maintenant = QDateTime::currentDateTime();
    for (int jours : {1, 2}) {
        const QString nom = base_de(poste) + QStringLiteral(".corrompue-") +
                            maintenant.addDays(-jours).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        ecrire(nom);
        ecrire(nom + QStringLiteral("-wal"));
    }
    attente::prendre_les_mises_de_cote();
    attente::interne::oublier_les_verifications();
}

}  // namespace

TEST(RetourReseau, BaseAbimeeDiteUneFoisEnLigneEtSaVraieCauseHorsLigne) {
    for (const bool en_ligne : {true, false}) {
        SCOPED_TRACE(en_ligne);
        InstanceDemo instance(essai::petite_ecole());
        Poste poste(instance);
        preparer_une_base_abimee(poste, instance);
        ASSERT_EQ(copies_de_cote(poste).size(), 2);
        if (!en_ligne) instance.arreter();

        Fenetre& fenetre = poste.ouvrir();
        const QString phrase = Fenetre::BASE_REFAITE.arg(QStringLiteral("2"));
        EXPECT_EQ(phrase,
                  QStringLiteral("La base locale était abîmée : elle a été mise de côté et refaite ; 2 écritures "
                                 "en attente ont été gardées."));
        auto* connexion = essai::page<EcranConnexion>(fenetre);
        ASSERT_NE(connexion, nullptr);
        if (en_ligne) {
            // Online the base is first opened by the sign-in: the band says it then, once.
            EXPECT_TRUE(fenetre.bandeau_erreur->texte().isEmpty());
            poste.connecter();
            EXPECT_EQ(fenetre.bandeau_erreur->texte(), phrase);
            EXPECT_NE(essai::page<chargement::EcranPremierChargement>(fenetre), nullptr);  // the copy comes down again
        } else {
            // Offline the sign-in screen says why it is shown, and a password attempt keeps the cause.
            EXPECT_EQ(fenetre.bandeau_erreur->texte(), phrase);
            EXPECT_EQ(connexion->message->text(), Fenetre::BASE_REFAITE_HORS_LIGNE);
            EXPECT_TRUE(connexion->message->text().contains(QStringLiteral("téléchargée à nouveau")));
            poste.connecter();
            EXPECT_EQ(poste.message_de_connexion(), Fenetre::BASE_REFAITE_HORS_LIGNE);
        }
        // Told once: nothing is left to tell.
        EXPECT_TRUE(attente::prendre_les_mises_de_cote().empty());
        // Two waiting writes salvaged into the new base.
        {
            attente::FileDattente file(poste.dossier.chemin(), poste.cle());
            EXPECT_EQ(file.nombre(), 2);
            file.fermer();
        }
        // Of the three set-aside copies, only the one made now remains.
        const QStringList copies = copies_de_cote(poste);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_GE(QDateTime::fromString(copies[0], QStringLiteral("yyyyMMdd-HHmmss")),
                  QDateTime::currentDateTime().addSecs(-600));
    }
}

TEST(RetourReseau, AucuneCopieDeCotePlusVieilleQueTrenteJours) {
    soutien::DossierTemporaire dossier;
    const QString base = QDir(dossier.chemin()).filePath(QStringLiteral("base-locale.sqlite3"));
    const QDateTime maintenant =
        QDateTime::fromString(QStringLiteral("20260615-120000"), QStringLiteral("yyyyMMdd-HHmmss"));
    const auto nom = [&](int jours) {
        return base + QStringLiteral(".corrompue-") +
               maintenant.addDays(-jours).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    };
    struct Cas {
        QList<int> ages;  // in days, of the copies present
        QList<int> restent;
    };
    const Cas cas[] = {
        {{3, 40, 45}, {3}},  // the latest stays, the others go
        {{31, 40}, {}},      // even the latest, past 30 days
        {{30}, {30}},        // 30 days exactly: still kept
        {{}, {}},
    };
    for (const Cas& c : cas) {
        for (const int age : c.ages) {
            ecrire(nom(age));
            ecrire(nom(age) + QStringLiteral("-shm"));
        }
        ecrire(base + QStringLiteral(".corrompue-sans-date"));  // not ours to judge
        attente::interne::elaguer_les_copies(base, maintenant);
        for (const int age : c.ages) {
            EXPECT_EQ(QFileInfo::exists(nom(age)), c.restent.contains(age)) << age;
            EXPECT_EQ(QFileInfo::exists(nom(age) + QStringLiteral("-shm")), c.restent.contains(age)) << age;
            QFile::remove(nom(age));
            QFile::remove(nom(age) + QStringLiteral("-shm"));
        }
        EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".corrompue-sans-date")));
    }
}

TEST(RetourReseau, ApresUnRedemarrageLaMarqueEstLaAvantToutReseau) {
    theme::Theme::actuel();
    InstanceDemo instance(essai::petite_ecole());
    soutien::TrousseauDeTest trousseau;
    soutien::DossierTemporaire dossier;
    const Json attendue = instance.appeler(QStringLiteral("GET"), QStringLiteral("/marque/")).json;
    const QString nom = json::qstring(attendue["nom"].get<std::string>());
    const QString couleur = json::qstring(attendue["couleur_primaire"].get<std::string>());
    ASSERT_FALSE(couleur.isEmpty());
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    {
        // First launch: attached by the screen, the brand kept with the configuration.
        Fenetre fenetre(dossier.chemin());
        soutien::montrer(fenetre);
        auto* rattachement = essai::page<ui::rattachement::EcranRattachement>(fenetre);
        ASSERT_NE(rattachement, nullptr);
        soutien::taper_et_entrer(rattachement->champ, instance.adresse());
        ASSERT_NE(essai::page<EcranConnexion>(fenetre), nullptr);
        const auto retenue = marque_retenue::depuis(config::charger(dossier.chemin()));
        ASSERT_TRUE(retenue.has_value());
        EXPECT_EQ(retenue->nom, nom);
        EXPECT_EQ(retenue->couleur_primaire, couleur);
    }
    // The product's accent back, as at a new process.
    theme::appliquer(*application, theme::Theme::actuel().mode);
    const QString accent_produit = theme::Theme::actuel().accent;
    ASSERT_NE(accent_produit.toLower(), couleur.toLower());

    // Restart with the instance silent: the name and the accent are there all the same.
    instance.arreter();
    for (const bool en_ligne : {false, true}) {
        SCOPED_TRACE(en_ligne);
        if (en_ligne) instance.redemarrer();
        theme::appliquer(*application, theme::Theme::actuel().mode);
        Fenetre fenetre(dossier.chemin());
        EXPECT_EQ(fenetre.en_ligne, en_ligne);
        auto* connexion = essai::page<EcranConnexion>(fenetre);
        ASSERT_NE(connexion, nullptr);
        EXPECT_EQ(connexion->sous_titre->text(), nom);
        EXPECT_EQ(fenetre.marque.nom, nom);
        EXPECT_NE(theme::Theme::actuel().accent, accent_produit);
    }
    theme::appliquer(*application, theme::Theme::actuel().mode);
}

TEST(RetourReseau, LeCompteDeDemonstrationQueLInstanceAnnonceEstPropose) {
    soutien::OptionsInstance options = essai::petite_ecole();
    options.autres = {QStringLiteral("--annoncer-demo")};
    InstanceDemo annoncee(options);
    InstanceDemo muette(essai::petite_ecole());
    for (const bool annonce : {true, false}) {
        SCOPED_TRACE(annonce);
        Poste poste(annonce ? annoncee : muette);
        Fenetre& fenetre = poste.ouvrir();
        auto* ecran = essai::page<EcranConnexion>(fenetre);
        ASSERT_NE(ecran, nullptr);
        if (annonce) {
            EXPECT_EQ(ecran->identifiant->text(), annoncee.identifiant());
            EXPECT_EQ(ecran->mot_de_passe->text(), annoncee.mot_de_passe());
            EXPECT_FALSE(ecran->aide_demo->isHidden());
            EXPECT_TRUE(ecran->aide_demo->text().startsWith(QStringLiteral("Compte de démonstration : ") +
                                                            annoncee.identifiant()));
            // The demonstration offer takes the place of the browser, as on the public demo.
            EXPECT_TRUE(ecran->bouton_navigateur->isHidden());
            // One press of the main button signs in.
            soutien::cliquer(ecran->bouton);
            laisser_passer();
            EXPECT_EQ(essai::page<EcranConnexion>(fenetre), nullptr);
        } else {
            EXPECT_TRUE(ecran->mot_de_passe->text().isEmpty());
            EXPECT_TRUE(ecran->aide_demo->isHidden());
        }
    }
    // The README's local demo instance is recognised by its address.
    const std::pair<const char*, bool> adresses[] = {{"http://127.0.0.1:8765", true},
                                                     {"http://localhost:8765", true},
                                                     {"http://127.0.0.1:8766", false},
                                                     {"http://127.0.0.1", false},
                                                     {"https://lycee.ecoles.mirevo.app:8765", false}};
    for (const auto& [adresse, attendu] : adresses)
        EXPECT_EQ(ui::connexion::est_demo_locale(QString::fromLatin1(adresse)), attendu) << adresse;
}

TEST(RetourReseau, ComptesALaFrancaiseEtTitresDuCatalogue) {
    const QChar fine(0x202F);
    const std::pair<qint64, QString> nombres[] = {
        {0, QStringLiteral("0")},
        {999, QStringLiteral("999")},
        {3221, QStringLiteral("3") + fine + QStringLiteral("221")},
        {285940, QStringLiteral("285") + fine + QStringLiteral("940")},
        {-1234567, QStringLiteral("-1") + fine + QStringLiteral("234") + fine + QStringLiteral("567")},
    };
    for (const auto& [n, texte] : nombres) EXPECT_EQ(compte_fr::entier(n), texte) << n;

    // Whatever the system's locale, the screens count the French way.
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    soutien::DossierTemporaire dossier;
    chargement::EcranPremierChargement premier(&client, dossier.chemin(), QStringLiteral("compte"),
                                               {QStringLiteral("eleves"), QStringLiteral("lmd-types-noeud")});
    // The download thread's reports, which no person makes.
    essai::acces(premier)._sur_avance(2, 2, QStringLiteral("lmd-types-noeud"), 3221);
    EXPECT_EQ(premier.compteur->text(), QStringLiteral("3") + fine + QStringLiteral("221 lignes reçues"));
    EXPECT_FALSE(premier.etape->text().startsWith(QStringLiteral("Lmd types noeud")));
    EXPECT_EQ(chargement::libelle_de(QStringLiteral("lmd-types-noeud")), QStringLiteral("Types de nœud (LMD)"));
    essai::acces(premier)._sur_fini(true, 12, 285940, QString());
    EXPECT_EQ(premier.compteur->text(),
              QStringLiteral("285") + fine + QStringLiteral("940 lignes reçues · 12 ressources"));

    widgets::BarreEtat barre{QString()};
    barre.file(1234, 0);
    EXPECT_TRUE(barre.texte().contains(QStringLiteral("1") + fine + QStringLiteral("234 écritures en attente")));
    synchro::Rapport rapport;
    rapport.ressources = 3;
    rapport.tirees = 285940;
    rapport.envoyees = 1200;
    EXPECT_EQ(rapport.libelle(),
              QStringLiteral("1") + fine + QStringLiteral("200 envoyées · 285") + fine + QStringLiteral("940 reçues"));
    QLocale::setDefault(avant);
}

TEST(RetourReseau, AnnulerFinitLAttenteDuNavigateurEtSansNavigateurLAdresseEstOfferte) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir();
    auto* ecran = essai::page<EcranConnexion>(fenetre);
    ASSERT_NE(ecran, nullptr);
    ASSERT_FALSE(ecran->bouton_navigateur->isHidden());
    ecran->attente = 60.0;
    QWindow* fenetre_systeme = fenetre.windowHandle();
    ASSERT_NE(fenetre_systeme, nullptr);

    // A click as the system delivers it: to the window, at the button's place on the screen.
    const auto cliquer = [&](QPushButton* bouton) {
        const QPoint global = bouton->mapToGlobal(bouton->rect().center());
        const QPointF local = fenetre_systeme->mapFromGlobal(global);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent clic(type, local, local, QPointF(global), Qt::LeftButton,
                             type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(fenetre_systeme, &clic);
        }
    };
    // Polls, during the wait, until `pret` holds, then does `geste` once.
    const auto pendant_l_attente = [&](std::function<bool()> pret, std::function<void()> geste) {
        auto* guet = new QTimer(&fenetre);
        QObject::connect(guet, &QTimer::timeout, guet, [guet, pret, geste] {
            if (!pret()) return;
            guet->stop();
            guet->deleteLater();
            geste();
        });
        guet->start(20);
    };

    // A browser that never comes back: the veil's "Annuler" ends the wait.
    ecran->ouvreur = [](const QString&) {};
    pendant_l_attente([&] { return fenetre.findChild<QPushButton*>(QStringLiteral("AnnulerAttente")) != nullptr; },
                      [&] { cliquer(fenetre.findChild<QPushButton*>(QStringLiteral("AnnulerAttente"))); });
    cliquer(ecran->bouton_navigateur);
    EXPECT_EQ(ecran->message->text(), QStringLiteral("La connexion par le navigateur a été annulée."));
    EXPECT_TRUE(ecran->bouton_navigateur->isEnabled());
    EXPECT_EQ(occupation::profondeur(), 0);
    EXPECT_TRUE(ecran->adresse_a_copier.isEmpty());

    // No browser at all: said at once, the address offered on the veil and copied by its button;
    // the wait goes on until cancelled.
    ecran->ouvreur = [](const QString&) { throw HorsLigne(api::oauth::SANS_NAVIGATEUR); };
    QString vu_sur_le_voile;
    QString copiee;
    pendant_l_attente([&] { return fenetre.findChild<QPushButton*>(QStringLiteral("CopierAdresse")) != nullptr; },
                      [&] {
                          if (occupation::Voile* voile = occupation::voile_courant()) vu_sur_le_voile = voile->texte;
                          cliquer(fenetre.findChild<QPushButton*>(QStringLiteral("CopierAdresse")));
                          if (QClipboard* presse = QGuiApplication::clipboard()) copiee = presse->text();
                          cliquer(fenetre.findChild<QPushButton*>(QStringLiteral("AnnulerAttente")));
                      });
    cliquer(ecran->bouton_navigateur);
    EXPECT_TRUE(ecran->message->text().startsWith(QStringLiteral("La connexion par le navigateur a été annulée.")));
    EXPECT_EQ(vu_sur_le_voile, EcranConnexion::SANS_NAVIGATEUR);
    ASSERT_FALSE(ecran->adresse_a_copier.isEmpty());
    EXPECT_TRUE(ecran->adresse_a_copier.startsWith(instance.adresse()));
    EXPECT_EQ(copiee, ecran->adresse_a_copier);
    EXPECT_TRUE(ecran->message->text().endsWith(EcranConnexion::SANS_NAVIGATEUR_MESSAGE));
    // Once the wait is over the address stays on the screen, whole, to select and copy.
    EXPECT_FALSE(ecran->adresse_navigateur->isHidden());
    EXPECT_EQ(ecran->adresse_navigateur->text(), ecran->adresse_a_copier);
    EXPECT_TRUE(ecran->adresse_navigateur->isReadOnly());
    EXPECT_EQ(fenetre.findChild<QPushButton*>(QStringLiteral("CopierAdresse")), nullptr);
}

TEST(RetourReseau, LesBoutonsDeConnexionNeSeChevauchentJamais) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir();
    auto* ecran = essai::page<EcranConnexion>(fenetre);
    ASSERT_NE(ecran, nullptr);
    ASSERT_FALSE(ecran->bouton_navigateur->isHidden());
    // Every sentence the screen can show at once, posed as only the screen poses them.
    ecran->message->setText(EcranConnexion::INJOIGNABLE + QLatin1Char(' ') + EcranConnexion::SANS_NAVIGATEUR_MESSAGE);
    ecran->adresse_navigateur->setText(QStringLiteral("http://127.0.0.1/oauth/autoriser/?client_id=x"));
    ecran->adresse_navigateur->show();
    ecran->aide_demo->setText(
        QStringLiteral("Compte de démonstration : demo / demo-mirevo. Appuyez sur « Se connecter »."));
    ecran->aide_demo->show();
    for (const int largeur : {fenetre::TAILLE_MINIMALE.width(), 800, 1100, 1600}) {
        for (const int hauteur : {fenetre::TAILLE_MINIMALE.height(), 720}) {
            SCOPED_TRACE(QStringLiteral("%1x%2").arg(largeur).arg(hauteur).toStdString());
            fenetre.resize(largeur, hauteur);
            laisser_passer();
            QList<QWidget*> visibles;
            for (QWidget* w : std::initializer_list<QWidget*>{ecran->marque_visuelle, ecran->sous_titre,
                                                              ecran->identifiant, ecran->mot_de_passe, ecran->aide_demo,
                                                              ecran->bouton, ecran->bouton_navigateur, ecran->message,
                                                              ecran->adresse_navigateur, ecran->bouton_changer})
                if (w->isVisible()) visibles << w;
            for (int i = 0; i < visibles.size(); ++i)
                for (int j = i + 1; j < visibles.size(); ++j) {
                    const QRect a(visibles[i]->mapTo(ecran, QPoint(0, 0)), visibles[i]->size());
                    const QRect b(visibles[j]->mapTo(ecran, QPoint(0, 0)), visibles[j]->size());
                    EXPECT_FALSE(a.intersects(b)) << visibles[i]->metaObject()->className() << " " << i << "/" << j;
                    // Nothing pressed under the height its text needs at its width.
                    QWidget* w = visibles[i];
                    const int voulue =
                        w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->minimumSizeHint().height();
                    EXPECT_GE(w->height(), voulue) << w->metaObject()->className() << " " << i;
                }
        }
    }
}

TEST(RetourReseau, OrdreDeDemarrageEnLigneLeMotDePasseHorsLigneLeCode) {
    // The refresh token is kept in the keyring sealed by the unlock code: it is what opens the
    // workstation without network, by the code. Online the start order asks the instance itself
    // (the sign-in screen), and the sealed token stays untouched for the next offline start.
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    poste.ouvrir_avec_un_code();
    const QString cle = poste.cle();
    const QString scelle = poste.trousseau.magasin->entrees().value(cle);
    ASSERT_TRUE(verrou::est_scelle(scelle));
    for (const bool en_ligne : {true, false}) {
        SCOPED_TRACE(en_ligne);
        if (!en_ligne) instance.arreter();
        Fenetre& fenetre = poste.ouvrir();
        EXPECT_EQ(fenetre.en_ligne, en_ligne);
        if (en_ligne) {
            auto* ecran = essai::page<EcranConnexion>(fenetre);
            ASSERT_NE(ecran, nullptr);
            EXPECT_EQ(ecran->identifiant->text(), poste.identifiant);
        } else {
            EXPECT_NE(essai::page<ui::verrou::EcranVerrou>(fenetre), nullptr);
        }
        EXPECT_EQ(poste.trousseau.magasin->entrees().value(cle), scelle);
    }
    // The code opens the workstation offline with the unsealed token; back online, the first
    // answer resumes the session by itself, without the password.
    poste.taper(essai::CODE);
    ASSERT_NE(poste.espace(), nullptr);
    instance.redemarrer();
    // The link known lost, the client asks nothing until the probe hears the instance again.
    ASSERT_TRUE(soutien::attendre([&] { return !poste.fenetre->client->liaison_perdue(); }, 60000));
    EXPECT_NO_THROW(poste.fenetre->client->get(QStringLiteral("/moi/")));
    EXPECT_TRUE(poste.fenetre->client->jetons()->presents());
}
