// CTest label: rentabilite
// The profitability screen against the demo instance, opened from the demo account's workspace:
// the open year laid out from the served figures, opened then read again by F5; the year closed;
// the simulator by the capabilities the instance declares; the menus that list the screen; the
// keyboard alone at 1024 × 600 with French numbers; the picture of the screen
// (MIREVO_CAPTURE_RENTABILITE names the file, doc/rentabilite.png).
#include "rentabilite_commun.h"

#include "clavier.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/registre.h"
#include "ui/etablissement/simulateur.h"
#include "ui/kit/nombre.h"
#include "ui/kit/selecteur.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An amount as a wrapped sentence writes it: its groups and its currency held together
// (narrow no-break spaces between the groups, a no-break space before the currency).
QString en_phrase(QString montant) {
    const qsizetype devise = montant.lastIndexOf(QLatin1Char(' '));
    for (qsizetype i = 0; i < montant.size(); ++i)
        if (montant[i] == QLatin1Char(' ')) montant[i] = i == devise ? QChar(0x00A0) : QChar(0x202F);
    return montant;
}

using namespace essai_rentabilite;
using soutien::InstanceDemo;
using ui::etablissement::EcranRentabilite;
using ui::etablissement::francs;

// A demonstration-account client on the first school of the instance, with the capabilities the
// instance declares (or those given); its workspace, at the size given, opens the screen from its
// menu.
struct Poste {
    explicit Poste(const InstanceDemo& instance)
        : client(soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe())) {
        client.ecole = soutien::id(client.get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
        capacites = capacites::depuis_reponse(client.get(QStringLiteral("/capacites/")));
        monnaie::definir();
    }
    EcranRentabilite* ecran(int largeur = 1280, int hauteur = 900) {
        poste = std::make_unique<soutien::EspaceOuvert>(&client, nullptr, nullptr, dossier.chemin(),
                                                        QSize(largeur, hauteur), &capacites);
        auto* e = soutien::ouvrir_du_menu<EcranRentabilite>(*poste->e, QStringLiteral("rentabilite"));
        EXPECT_NE(e, nullptr);
        return e;
    }
    espace::Espace& espace() const { return *poste->e; }
    // F5 where the workspace takes it.
    void actualiser() const { soutien::actualiser(*poste->e); }

    api::client::ClientApi client;
    capacites::Capacites capacites;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<soutien::EspaceOuvert> poste;
};

class RentabiliteDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { instance_ = new InstanceDemo(); }
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
    }
    static InstanceDemo* instance_;
};
InstanceDemo* RentabiliteDemo::instance_ = nullptr;

// Every text a person reads on the screen's content: labels and table cells.
QStringList textes_lus(EcranRentabilite& e) {
    QStringList t;
    for (QLabel* l : e.contenu->findChildren<QLabel*>())
        if (l->isVisibleTo(&e)) t << l->text();
    for (int r = 0; r < e.tableau->rowCount(); ++r)
        for (int c = 0; c < e.tableau->columnCount(); ++c) t << cellule(e.tableau, r, c);
    return t;
}

TEST_F(RentabiliteDemo, LAnneeOuverteTelleQueLInstanceLaCalcule) {
    Poste p(*instance_);
    ASSERT_TRUE(p.capacites.sert(QStringLiteral("projection")));
    const auto [vue, provenance] = api::etablissement::rentabilite(p.client);
    ASSERT_TRUE(vue.calculee());
    ASSERT_FALSE(vue.classes.isEmpty());
    ASSERT_FALSE(vue.par_mois.isEmpty());
    ASSERT_TRUE(vue.eleves_minimum.has_value());
    // The screen the workspace built, heard from before its menu row opens it.
    p.poste = std::make_unique<soutien::EspaceOuvert>(&p.client, nullptr, nullptr, p.dossier.chemin(), QSize(1280, 900),
                                                      &p.capacites);
    auto* construit = qobject_cast<EcranRentabilite*>(p.espace().ecran_de(QStringLiteral("rentabilite")));
    ASSERT_NE(construit, nullptr);
    QSignalSpy reseau(construit, &EcranRentabilite::reseau);
    EcranRentabilite* e = nullptr;
    for (int chargement = 0; chargement < 2; ++chargement) {
        SCOPED_TRACE(chargement);
        if (chargement == 0)
            e = soutien::ouvrir_du_menu<EcranRentabilite>(p.espace(), QStringLiteral("rentabilite"));
        else
            p.actualiser();
        ASSERT_EQ(e, construit);
        ASSERT_TRUE(e->servi.has_value()) << e->bandeau->texte().toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(reseau.size(), chargement + 1);
        EXPECT_TRUE(reseau.last().at(0).toBool());
        EXPECT_EQ(e->entete->sous_titre->text(), vue.ecole + QStringLiteral(" \u00B7 ") + vue.annee_libelle);
        EXPECT_TRUE(e->phrase->text().endsWith(QStringLiteral("Déjà réalisé : ") + francs(vue.charges_realisees) +
                                               QStringLiteral(" de charges sur ") + francs(vue.charges) +
                                               QStringLiteral(".")))
            << e->phrase->text().toStdString();
        const auto c = cartes(*e);
        ASSERT_EQ(c.size(), 3);
        EXPECT_EQ(c[0]->valeur->text(), francs(vue.produits));
        EXPECT_EQ(c[1]->valeur->text(), francs(vue.charges));
        EXPECT_EQ(c[2]->valeur->text(), francs(vue.resultat));
        EXPECT_EQ(details(c[0]).size(), 4);
        EXPECT_EQ(details(c[1]).size(), 3);
        EXPECT_EQ(details(c[2]).size(), 1);
        EXPECT_EQ(details(c[1])[0].montant, francs(vue.salaires_bruts));
        EXPECT_EQ(texte_en(e->grille_detail, 0, 2), QStringLiteral("PAR AN"));
        EXPECT_EQ(texte_en(e->grille_detail, 0, 3), QStringLiteral("PAR MOIS"));
        EXPECT_EQ(e->grille_detail->count(), 22);
        EXPECT_EQ(texte_en(e->grille_detail, 5, 2), francs(vue.resultat));
        EXPECT_EQ(texte_en(e->grille_detail, 4, 2), francs(vue.depenses));
        graphiques::Toile* mois = graphique(e->graphique_mensuel);
        ASSERT_NE(mois, nullptr);
        EXPECT_FALSE(e->mensuel->isHidden());
        EXPECT_EQ(mois->minimumHeight(), 300);
        EXPECT_EQ(mois->libelles.size(), vue.par_mois.size());
        graphiques::Toile* annees = graphique(e->graphique_annuel);
        ASSERT_NE(annees, nullptr);
        EXPECT_EQ(annees->libelles.size(), vue.historique.size());
        EXPECT_FALSE(e->simulateur->isHidden());
        EXPECT_TRUE(e->simulateur->hypotheses->text().endsWith(QStringLiteral("Résultat actuel : ") +
                                                               en_phrase(francs(vue.resultat)) + QStringLiteral(".")));
        EXPECT_EQ(e->grille_seuil->count(), 8);
        EXPECT_EQ(texte_en(e->grille_seuil, 1, 0), QString::number(*vue.eleves_minimum));
        EXPECT_EQ(texte_en(e->grille_seuil, 1, 1), QString::number(vue.effectif));
        ASSERT_EQ(e->tableau->rowCount(), vue.classes.size());
        for (int r = 0; r < e->tableau->rowCount(); ++r) {
            EXPECT_TRUE(cellule(e->tableau, r, 0).startsWith(vue.classes[r].nom));
            EXPECT_EQ(cellule(e->tableau, r, 6), francs(vue.classes[r].marge));
        }
        EXPECT_FALSE(e->contenu->isHidden());
        EXPECT_TRUE(e->vide->isHidden());
    }
    // Every amount is grouped by thousands, no raw date nor truth value shows.
    static const QRegularExpression brut(QStringLiteral(R"(\d{4}|\btrue\b|\bfalse\b|\d-\d\d-\d)"));
    for (const QString& t : textes_lus(*e)) EXPECT_FALSE(brut.match(t).hasMatch()) << t.toStdString();
}

TEST_F(RentabiliteDemo, LeSimulateurSuitLesCapacitesDeLInstance) {
    soutien::OptionsInstance options;
    options.autres = {QStringLiteral("--revision"), QStringLiteral("35")};
    InstanceDemo ancienne(options);
    Poste vieux(ancienne);
    EXPECT_FALSE(vieux.capacites.sert(QStringLiteral("projection")));
    // The capabilities of revision 35 in front of an instance that serves the bases.
    Poste p(*instance_);
    p.capacites = vieux.capacites;
    EcranRentabilite* e = p.ecran();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->servi.has_value());
    EXPECT_TRUE(e->simulateur->isHidden());
    EXPECT_FALSE(e->simulateur->isVisible());
    // The instance now says it serves the projection (its answer, which no person gives); F5.
    p.poste->capacites.fonctions.insert(QStringLiteral("projection"));
    p.actualiser();
    EXPECT_FALSE(e->simulateur->isHidden());
    EXPECT_TRUE(e->simulateur->isVisible());
}

TEST_F(RentabiliteDemo, LeMenuDuCompteDeDemonstrationLaListe) {
    const auto codes = [](api::client::ClientApi& client) {
        QStringList c;
        const Json moi = client.get(QStringLiteral("/moi/"));
        for (const Json& s : valeurs::champ(moi, "navigation")) c << soutien::id(valeurs::champ(s, "code"));
        return c;
    };
    auto demo = soutien::connecte(*instance_, instance_->identifiant(), instance_->mot_de_passe());
    EXPECT_TRUE(codes(demo).contains(QStringLiteral("rentabilite"))) << codes(demo).join(u' ').toStdString();
    auto comptable = soutien::connecte(*instance_, soutien::COMPTABLE, soutien::MDP_ROLES);
    EXPECT_TRUE(codes(comptable).contains(QStringLiteral("rentabilite")));
    auto vie_scolaire = soutien::connecte(*instance_, soutien::VIE_SCOLAIRE, soutien::MDP_ROLES);
    const QStringList siens = codes(vie_scolaire);
    EXPECT_FALSE(siens.isEmpty());
    EXPECT_FALSE(siens.contains(QStringLiteral("rentabilite"))) << siens.join(u' ').toStdString();
    // The registry builds the screen for the code.
    bool trouve = false;
    for (const auto& [code, fabrique] : ui::etablissement::ECRANS_ETABLISSEMENT()) {
        if (code != QStringLiteral("rentabilite")) continue;
        trouve = true;
        std::unique_ptr<ecran::EcranMetier> construit(fabrique(&demo, nullptr, nullptr));
        EXPECT_NE(dynamic_cast<EcranRentabilite*>(construit.get()), nullptr);
        EXPECT_EQ(construit->titre(), QStringLiteral("Rentabilité"));
    }
    EXPECT_TRUE(trouve);
}

TEST(RentabiliteDemoClose, UneFoisLAnneeCloseSeulementLaPhrase) {
    InstanceDemo instance;
    Poste p(instance);
    const Json ouverte = soutien::annees_de(p.client, p.client.ecole).first;
    ASSERT_TRUE(ouverte.is_object());
    EcranRentabilite* e = p.ecran();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->servi.has_value());
    ASSERT_FALSE(e->contenu->isHidden());
    const QString ecole = api::etablissement::rentabilite(p.client).first.ecole;
    p.client.post(QStringLiteral("/ressources/annees-scolaires/") + soutien::id(ouverte["id"]) +
                      QStringLiteral("/cloturer/"),
                  Json::object());
    QSignalSpy reseau(e, &EcranRentabilite::reseau);
    p.actualiser();
    ASSERT_TRUE(e->servi.has_value()) << e->bandeau->texte().toStdString();
    ASSERT_EQ(reseau.size(), 1);
    EXPECT_TRUE(reseau.at(0).at(0).toBool());
    EXPECT_EQ(e->entete->sous_titre->text(), ecole);
    EXPECT_FALSE(e->vide->isHidden());
    EXPECT_TRUE(e->vide->isVisible());
    EXPECT_EQ(e->vide->text(),
              QStringLiteral("Aucune année ouverte — la rentabilité se calcule sur une année scolaire."));
    EXPECT_TRUE(e->contenu->isHidden());
}

TEST_F(RentabiliteDemo, AuClavierSeulA1024Sur600) {
    soutien::ThemePose theme(QStringLiteral("clair"));
    const auto regles = essai_clavier::regles_focus(qApp->styleSheet());
    Poste p(*instance_);
    const auto vue = api::etablissement::rentabilite(p.client).first;
    ASSERT_GE(vue.classes.size(), 2);
    EcranRentabilite* e = p.ecran(1024, 600);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->servi.has_value());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.espace()));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e, Qt::Key_Tab);
    QWidget* premier = QApplication::focusWidget();
    ASSERT_NE(premier, nullptr);
    // The round of Tab over the whole window; the screen's own stops read from it (the workspace's
    // rail, panel and choosers are not the screen's).
    const auto de_l_espace = [&](QWidget* w) {
        for (QWidget* choix :
             {static_cast<QWidget*>(p.espace().selecteur), static_cast<QWidget*>(p.espace().selecteur_annee)})
            if (choix && (w == choix || choix->isAncestorOf(w))) return true;
        return !e->isAncestorOf(w);
    };
    QList<QWidget*> arrets;
    QStringList sans_marque, caches;
    bool boucle = false;
    for (int i = 0; i < 200; ++i) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        if (w == premier && i > 0) {
            boucle = true;
            break;
        }
        QApplication::processEvents();
        if (!de_l_espace(w) && !arrets.contains(w)) {
            arrets << w;
            if (!essai_clavier::marque_le_focus(w, regles)) sans_marque << essai_clavier::decrire(w);
            if (!w->isVisible() || w->visibleRegion().isEmpty()) caches << essai_clavier::decrire(w);
        }
        QTest::keyClick(w, Qt::Key_Tab);
    }
    EXPECT_TRUE(boucle) << "Tab ne fait pas le tour de la fenêtre";
    EXPECT_TRUE(arrets.contains(e->simulateur->eleves));
    EXPECT_TRUE(arrets.contains(e->simulateur->objectif));
    EXPECT_TRUE(arrets.contains(e->tableau));
    // The round of Tab, from the counter: the counter, the amount, then the class table.
    QList<QWidget*> tour;
    const qsizetype depart = std::max<qsizetype>(0, arrets.indexOf(e->simulateur->eleves));
    for (qsizetype i = 0; i < arrets.size(); ++i) tour << arrets[(depart + i) % arrets.size()];
    EXPECT_EQ(tour, (QList<QWidget*>{e->simulateur->eleves, e->simulateur->objectif, e->tableau}));
    EXPECT_TRUE(sans_marque.isEmpty()) << sans_marque.join(u' ').toStdString();
    EXPECT_TRUE(caches.isEmpty()) << caches.join(u' ').toStdString();

    // Used by the keys: the counter, the amount, the table.
    const auto tab_jusqu_a = [&](QWidget* cible) {
        for (int i = 0; i < 60 && QApplication::focusWidget() != cible; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == cible;
    };
    ASSERT_TRUE(tab_jusqu_a(e->simulateur->eleves));
    QTest::keyClick(e->simulateur->eleves, Qt::Key_Up);
    EXPECT_EQ(e->simulateur->eleves->value(), 5);
    EXPECT_EQ(e->simulateur->carte(QStringLiteral("gain"))->valeur->text(),
              francs(5 * vue.projection->produit_par_eleve));
    ASSERT_TRUE(tab_jusqu_a(e->simulateur->objectif));
    QTest::keyClicks(e->simulateur->objectif, QStringLiteral("5000000"));
    EXPECT_TRUE(e->simulateur->reponse->text().contains(QStringLiteral("5\u202F000\u202F000\u00A0F")))
        << e->simulateur->reponse->text().toStdString();
    QTest::keyClick(e->simulateur->objectif, Qt::Key_Tab);
    EXPECT_EQ(e->simulateur->objectif->text(), QStringLiteral("5 000 000"));
    ASSERT_TRUE(tab_jusqu_a(e->tableau));
    EXPECT_FALSE(e->tableau->visibleRegion().isEmpty());
    const int avant = e->tableau->currentIndex().row();
    QTest::keyClick(e->tableau, Qt::Key_Down);
    EXPECT_NE(e->tableau->currentIndex().row(), avant);
    EXPECT_GE(e->tableau->currentIndex().row(), 0);
    // Nothing is wider than the window.
    EXPECT_LE(e->contenu->width(), 1024);
}

// The picture of the screen on the demo school, tall enough to hold all of it.
TEST_F(RentabiliteDemo, LImageDeLEcran) {
    soutien::ThemePose theme(QStringLiteral("clair"));
    Poste p(*instance_);
    EcranRentabilite* e = p.ecran(1366, 768);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->servi.has_value());
    QApplication::processEvents();
    // The window made taller, as a person drags its edge, so that the screen holds all of it.
    const int hauteur = std::max(768, e->contenu->sizeHint().height() + 160 + p.espace().height() - e->height());
    p.espace().resize(1366, hauteur);
    soutien::attendre([] { return false; }, 400);  // the charts' animations end
    const QImage image = e->grab().toImage();
    ASSERT_FALSE(image.isNull());
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_RENTABILITE");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("rentabilite.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}

}  // namespace
