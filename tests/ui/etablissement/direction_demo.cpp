// CTest label: direction
// The head's dashboard on the demo instance: the demonstration account's five cards, seven charts
// and two blocks; the head-of-school account without accounting right; the whole scope; the
// closed year; the first opening offline, a kept answer and a change of school; the keyboard at
// 1024 × 600; the picture of the dashboard (MIREVO_CAPTURE_DIRECTION, else a temporary file).
// Each in the account's workspace: the school and the year taken in its choosers, the dashboard
// opened from its menu.
#include "direction_commun.h"

#include "soutien/ressource_sur_miroir.h"

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "reglages.h"
#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "soutien/acces/etablissement.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/lectures_demo.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/cache.h"
#include "synchro/synchro.h"
#include "ui/etablissement/etablissement.h"

#include <QApplication>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using essai_direction::Chiffre;
using essai_direction::chiffres;
using essai_direction::rangees;
using essai_direction::titres;
using ui::etablissement::EcranDirection;

const QString DIRECTION = QString::fromUtf8(MIREVO_DIRECTION_IDENTIFIANT);

class DirectionDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo_ = new soutien::InstanceDemo;
        banc_ = new essai_ressource::Banc;
        api::client::ClientApi client = soutien::connecte(*demo_, demo_->identifiant(), demo_->mot_de_passe());
        synchro::tirer(client, *banc_->miroir,
                       {"annees-scolaires", "ecoles", "eleves", "classes", "niveaux", "encaissements", "inscriptions",
                        "pieces-comptables", "absences", "seances", "creneaux", "notes", "evaluations", "periodes"});
        const Json moi = client.get(QStringLiteral("/moi/"));
        ecole_ = valeurs::texte_de(moi["ecoles"][0], "id");
        seconde_ = valeurs::texte_de(moi["ecoles"][1], "id");
    }
    static void TearDownTestSuite() {
        delete banc_;
        delete demo_;
    }

    // The head's workspace over a client and the suite's mirror, `ecole` taken in its school
    // chooser (the whole scope when empty) and the year `libelle` in its year chooser (else the
    // year it chooses), then the dashboard opened from its menu. The account's rights are those
    // its profile declares.
    std::unique_ptr<soutien::EspaceOuvert> poste(api::client::ClientApi& client, const QString& ecole,
                                                 const QString& libelle = {}, cache::Cache* cache = nullptr,
                                                 QSize taille = {1280, 800},
                                                 const capacites::Capacites* servies = nullptr) {
        auto p = std::make_unique<soutien::EspaceOuvert>(&client, cache, banc_->miroir.get(), dossier_.chemin(), taille,
                                                         servies);
        espace::Espace& e = *p->e;
        if (e.selecteur) {
            const int rang = ecole.isEmpty() ? 0 : e.selecteur->findData(ecole);
            EXPECT_GE(rang, 0) << ecole.toStdString();
            if (rang >= 0 && rang != e.selecteur->currentIndex()) soutien::prendre(e.selecteur, rang, &e);
        }
        EXPECT_EQ(client.ecole, ecole);
        if (!libelle.isEmpty()) {
            EXPECT_NE(e.selecteur_annee, nullptr);
            if (e.selecteur_annee) {
                const int rang = e.selecteur_annee->findData(libelle);
                EXPECT_GE(rang, 0) << libelle.toStdString();
                if (rang >= 0 && rang != e.selecteur_annee->currentIndex())
                    soutien::prendre(e.selecteur_annee, rang, &e);
            }
        }
        return p;
    }
    static EcranDirection* tableau(soutien::EspaceOuvert& p) {
        return soutien::ouvrir_du_menu<EcranDirection>(*p.e, QStringLiteral("direction"));
    }

    api::client::ClientApi demo() { return soutien::connecte(*demo_, demo_->identifiant(), demo_->mot_de_passe()); }

    static inline soutien::InstanceDemo* demo_ = nullptr;
    static inline essai_ressource::Banc* banc_ = nullptr;
    static inline QString ecole_, seconde_;
    soutien::DossierTemporaire dossier_;
};

TEST_F(DirectionDemo, LeCompteDeDemonstrationSurUneEcole) {
    monnaie::definir();
    api::client::ClientApi client = demo();
    auto p = poste(client, ecole_);
    EcranDirection* e = tableau(*p);
    ASSERT_NE(e, nullptr);
    const Json v = client.get(QStringLiteral("/direction/"));
    const std::vector<Chiffre> attendus = {
        {QStringLiteral("ÉLÈVES"), QString::number(soutien::n(v, "eleves")), QString()},
        {QStringLiteral("CLASSES"), QString::number(soutien::n(v, "classes")), QString()},
        {QStringLiteral("ENSEIGNANTS"), QString::number(soutien::n(v, "enseignants")), QString()},
        {QStringLiteral("RESTE À RECOUVRER"),
         ui::etablissement::somme(soutien::n(v, "reste_a_recouvrer")) + QStringLiteral(" F"), QStringLiteral("alerte")},
        {QStringLiteral("TAUX DE RECOUVREMENT"),
         QString::number(soutien::n(v, "taux_recouvrement")) + QStringLiteral(" %"), QStringLiteral("ok")}};
    EXPECT_EQ(chiffres(*e), attendus);
    EXPECT_EQ(e->entete->sous_titre->text(), valeurs::texte_de(v, "ecole_nom"));
    const std::vector<QStringList> r = rangees(*e);
    EXPECT_EQ(r[0], (QStringList{"Effectifs", "Encaissements", "Dépenses"}));
    EXPECT_EQ(r[1], (QStringList{"Absences", "Effectifs par niveau", "Séances"}));
    EXPECT_EQ(r[2], QStringList{"Moyennes par classe"});
    EXPECT_FALSE(e->terrain->isHidden());
    EXPECT_FALSE(e->echeancier->isHidden());
    EXPECT_GT(e->echeancier->tableau->rowCount(), 1);
    EXPECT_EQ(e->terrain->carte->toile->dossier, banc_->miroir->dossier());
    EXPECT_FALSE(e->relire_apres_synchro());
}

TEST_F(DirectionDemo, LeCompteDirectionSansDroitComptable) {
    api::client::ClientApi client = soutien::connecte(*demo_, DIRECTION, soutien::MDP_ROLES);
    const Json moi = client.get(QStringLiteral("/moi/"));
    QSet<QString> droits;
    for (const Json& d : moi["droits_effectifs"]) droits.insert(QString::fromStdString(d.get<std::string>()));
    EXPECT_EQ(droits, (QSet<QString>{"direction", "scolarite"}));
    // Its menu: the dashboard, no money entry.
    QSet<QString> menu;
    for (const Json& section : moi["navigation"]) menu.insert(valeurs::texte_de(section, "code"));
    EXPECT_TRUE(menu.contains(QStringLiteral("direction")));
    for (const char* argent : {"encaissements", "impayes", "finances", "grand_livre"})
        EXPECT_FALSE(menu.contains(QString::fromUtf8(argent))) << argent;
    auto p = poste(client, ecole_);
    EcranDirection* e = tableau(*p);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->droits, droits);
    const std::vector<Chiffre> c = chiffres(*e);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].libelle, QStringLiteral("ENSEIGNANTS"));
    EXPECT_FALSE(titres(*e).contains(QStringLiteral("Encaissements")));
    EXPECT_FALSE(titres(*e).contains(QStringLiteral("Dépenses")));
    EXPECT_TRUE(titres(*e).contains(QStringLiteral("Séances")));
    EXPECT_TRUE(e->echeancier->isHidden());
    EXPECT_FALSE(e->terrain->isHidden());
    // Today's lessons of the first school: each point is a check-in with a position, inside the
    // enclosure (ok) or outside it (erreur); a check-in without position and a slot without any
    // have a row and no point.
    const auto* t = e->terrain->tableau;
    ASSERT_GT(t->rowCount(), 0);
    QHash<QString, QString> etats;
    for (int r = 0; r < t->rowCount(); ++r)
        etats.insert(essai::acces(e->terrain)._identifiant_du_rang(r), t->item(r, 3)->text());
    for (const carte::Point& p : e->terrain->carte->points()) {
        const QString etat = etats.value(p.identifiant);
        if (p.ton == QLatin1String("erreur")) {
            EXPECT_EQ(etat, QStringLiteral("Pointé hors de l'enceinte"));
        } else {
            EXPECT_EQ(p.ton, QStringLiteral("ok")) << etat.toStdString();
            EXPECT_TRUE(etat == QStringLiteral("En classe") || etat == QStringLiteral("Cours fait"))
                << etat.toStdString();
        }
    }
    for (const auto& [id, etat] : etats.asKeyValueRange()) {
        if (etat == QStringLiteral("Pointé, sans position") || etat == QStringLiteral("À venir")) {
            EXPECT_FALSE(e->terrain->positions.contains(id)) << etat.toStdString();
        }
    }
    // Once four of today's lessons have begun, the four cases are there: inside, outside, without
    // position, and without any check-in.
    const bool aujourdhui = e->terrain->sous_titre->text().contains(QStringLiteral(" aujourd'hui"));
    const QStringList valeurs_etats = etats.values();
    // A holiday of the school (the seeded ones close it whole): its slots still show, as the
    // board's rule counts them, but nobody checked in.
    bool ferme = false;
    const QString jour = soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate);
    const Json conges = client.get(QStringLiteral("/ressources/conges/?taille=1000"));
    for (const Json& c : valeurs::champ(conges, "results"))
        if (valeurs::texte_de(c, "ecole") == ecole_ && valeurs::texte_de(c, "date_debut") <= jour &&
            jour <= valeurs::texte_de(c, "date_fin"))
            ferme = true;
    if (ferme) {
        for (const QString& etat : valeurs_etats)
            EXPECT_TRUE(etat == QStringLiteral("À venir") || etat == QStringLiteral("Pas de pointage") ||
                        etat == QStringLiteral("Cours non pointé"))
                << etat.toStdString();
        EXPECT_TRUE(e->terrain->carte->points().empty());
    } else if (aujourdhui && valeurs_etats.size() - valeurs_etats.count(QStringLiteral("À venir")) >= 4) {
        EXPECT_TRUE(valeurs_etats.contains(QStringLiteral("Pointé hors de l'enceinte")));
        EXPECT_TRUE(valeurs_etats.contains(QStringLiteral("Pointé, sans position")));
        EXPECT_TRUE(valeurs_etats.contains(QStringLiteral("Pas de pointage")) ||
                    valeurs_etats.contains(QStringLiteral("Cours non pointé")));
        EXPECT_TRUE(valeurs_etats.contains(QStringLiteral("En classe")) ||
                    valeurs_etats.contains(QStringLiteral("Cours fait")));
        EXPECT_GE(e->terrain->carte->points().size(), 2u);
    }
}

TEST_F(DirectionDemo, ToutLePerimetreEtLAnneeClose) {
    api::client::ClientApi client = demo();
    auto p = poste(client, QString());
    EcranDirection* e = tableau(*p);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->entete->sous_titre->text(), QStringLiteral("Toutes les écoles"));
    EXPECT_TRUE(e->terrain->isHidden());
    EXPECT_TRUE(e->echeancier->isHidden());

    // The closed year: no on-site block, the months counted back from its end.
    const auto [ouverte, close] = soutien::annees_de(client, ecole_);
    ASSERT_TRUE(close.is_object());
    p.reset();
    auto q = poste(client, ecole_, valeurs::texte_de(close, "libelle"));
    EcranDirection* f = tableau(*q);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->terrain->isHidden());
    EXPECT_FALSE(f->echeancier->isHidden());
    graphiques::Toile* recus = essai_direction::toile_de(*f, QStringLiteral("Encaissements"));
    ASSERT_NE(recus, nullptr);
    const QDate fin = QDate::fromString(valeurs::texte_de(close, "date_fin"), Qt::ISODate);
    ASSERT_TRUE(fin.isValid());
    EXPECT_TRUE(recus->tsv.split(QLatin1Char('\n')).last().startsWith(series::libelle_mois(fin.year(), fin.month())))
        << recus->tsv.toStdString();
}

TEST_F(DirectionDemo, HorsLigneUneReponseGardeeEtUnChangementDEcole) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("direction-essai"));
    api::client::ClientApi client = demo();
    const capacites::Capacites capacites =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    {
        auto p = poste(client, ecole_, {}, &cache);  // the answer kept
        EcranDirection* e = tableau(*p);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(chiffres(*e).size(), 5u);
    }
    // The same instance's address, the network gone (a fault no person makes from the screen).
    api::client::ClientApi coupe(
        demo_->racine_api(), api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")),
        [](const api::client::Requete&) -> api::client::Reponse { throw HorsLigne(QStringLiteral("Pas de réseau.")); });
    {
        // Nothing of the dashboard kept (the account known from an earlier sign-in): charts and
        // blocks, no card, the banner.
        soutien::DossierTemporaire autre;
        cache::Cache seul_le_compte(autre.chemin(), QStringLiteral("direction-essai"));
        seul_le_compte.poser(client.racine(), QStringLiteral("/moi/"),
                             cache.lire(client.racine(), QStringLiteral("/moi/")).value().charge);
        auto p = poste(coupe, ecole_, {}, &seul_le_compte, {1280, 800}, &capacites);
        EcranDirection* e = tableau(*p);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(chiffres(*e).empty());
        EXPECT_EQ(e->bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
        EXPECT_EQ(rangees(*e)[2], QStringList{"Moyennes par classe"});
        EXPECT_FALSE(e->terrain->isHidden());
        EXPECT_FALSE(e->echeancier->isHidden());
    }
    {
        // A kept answer: its cards at F5, and its age told.
        auto p = poste(coupe, ecole_, {}, &cache, {1280, 800}, &capacites);
        EcranDirection* e = tableau(*p);
        ASSERT_NE(e, nullptr);
        QSignalSpy reseau(e, &ecran::EcranMetier::reseau);
        soutien::actualiser(*p->e);
        EXPECT_EQ(chiffres(*e).size(), 5u);
        ASSERT_EQ(reseau.count(), 1);
        EXPECT_FALSE(reseau.at(0).at(0).toBool());
        EXPECT_TRUE(reseau.at(0).at(1).toString().startsWith(QStringLiteral("dernière mise à jour ")));
    }
    // A change of school in the chooser: nothing of the first one left.
    auto p = poste(client, ecole_);
    EcranDirection* e = tableau(*p);
    ASSERT_NE(e, nullptr);
    const QString avant = e->entete->sous_titre->text();
    soutien::prendre(p->e->selecteur, p->e->selecteur->findData(seconde_), p->e.get());
    ASSERT_EQ(client.ecole, seconde_);
    soutien::attendre([&] { return !e->en_chargement(); }, 20000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(e->entete->sous_titre->text(), avant);
    EXPECT_EQ(static_cast<int>(e->findChildren<graphiques::Toile*>().size()),
              static_cast<int>(titres(*e).size()) + (e->echeancier->isHidden() ? 0 : 1));
}

TEST_F(DirectionDemo, AuClavierEnMilleVingtQuatreSurSixCents) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    monnaie::definir();
    api::client::ClientApi client = demo();
    auto p = poste(client, ecole_, {}, nullptr, {1024, 600});
    EcranDirection* e = tableau(*p);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->e.get()));
    // Tab, through the whole window, reaches each chart, then the on-site table, then the
    // collection table.
    QList<QWidget*> atteints;
    if (QApplication::focusWidget()) atteints << QApplication::focusWidget();
    for (int i = 0; i < 300; ++i) {
        QWidget* ici = QApplication::focusWidget() ? QApplication::focusWidget() : e;
        QTest::keyClick(ici, Qt::Key_Tab);
        if (QWidget* f = QApplication::focusWidget(); f && !atteints.contains(f)) atteints << f;
    }
    const auto rang = [&](QWidget* w) { return atteints.indexOf(w); };
    for (const QString& t : titres(*e)) EXPECT_GE(rang(essai_direction::toile_de(*e, t)), 0) << t.toStdString();
    EXPECT_LT(rang(essai_direction::toile_de(*e, QStringLiteral("Effectifs"))),
              rang(essai_direction::toile_de(*e, QStringLiteral("Moyennes par classe"))));
    EXPECT_GE(rang(e->terrain->tableau), 0);
    EXPECT_GT(rang(e->echeancier->tableau), rang(e->terrain->tableau));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QTableView:focus")));
    // Amounts and rates read in French.
    const std::vector<Chiffre> c = chiffres(*e);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_TRUE(c[3].valeur.endsWith(QStringLiteral(" F")));
    EXPECT_TRUE(c[4].valeur.endsWith(QStringLiteral(" %")));
    const auto* t = e->echeancier->tableau;
    EXPECT_TRUE(t->item(0, 1)->text().endsWith(QStringLiteral(" F")));
    EXPECT_TRUE(t->item(0, 3)->text().endsWith(QStringLiteral(" %")));
}

TEST_F(DirectionDemo, UneImageDuTableauDeBord) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    monnaie::definir();
    api::client::ClientApi client = demo();
    auto p = poste(client, ecole_, {}, nullptr, {1366, 768});
    EcranDirection* e = tableau(*p);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->e.get()));
    // The whole dashboard, blocks included: the window as high as its body asks.
    const int autour = p->e->height() - e->height();
    p->e->resize(1366, autour + e->entete->sizeHint().height() + e->contenu->sizeHint().height());
    QTest::qWait(500);
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    const QImage image = e->grab().toImage();
    ASSERT_FALSE(image.isNull());
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_DIRECTION");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("direction.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}

}  // namespace
