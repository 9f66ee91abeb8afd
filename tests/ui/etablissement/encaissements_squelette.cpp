// CTest label: encaissements
// The list skeleton on a small test screen whose rows are texts, loaded and read again by the
// « Actualiser » entry of its right-click menu: the search bar only with a field or a filter, one
// request per pause in typing, the count phrase, the double-click towards the workspace, the
// right-click menu, and a failed load that keeps what was shown.
#include "ui/etablissement/etablissement.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "soutien/acces/etablissement.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_bureau.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;

// A screen of text rows: "x…" rows lead nowhere, the others to a pupil of that identifier.
class Essai : public EcranListe<QString> {
public:
    Essai(Reglages r, api::client::ClientApi* client) : EcranListe(std::move(r), client, nullptr) { monter(); }
    int requetes = 0;
    std::vector<QString> prochaines;
    long long total = 0;
    bool echouer = false;
    std::vector<ecran::Demande> demandes;

    std::pair<std::vector<QString>, QString> aller_chercher(const ecran::Demande& d) override {
        ++requetes;
        demandes.push_back(d);
        if (echouer) throw HorsLigne(QStringLiteral("Connexion refusée."));
        return {prochaines, compte_rendu(static_cast<qsizetype>(prochaines.size()), total, d)};
    }
    std::vector<Valeur> cellules(const QString& l) const override {
        return {l, tableau::Cellule{.texte = QString::number(l.size()), .nombre = true}};
    }
    Cible cible(const QString& l) const override {
        if (l.startsWith(QLatin1Char('x'))) return std::nullopt;
        return std::pair{QStringLiteral("eleves"), l == QLatin1String("vide") ? QString() : l};
    }
    void gestes_de_ligne(widgets::MenuContextuel* menu, int, const QString& l) override {
        menu->geste(QStringLiteral("Geste de ") + l);
    }
};

Reglages reglages(const QString& chercher = {}) {
    Reglages r;
    r.titre = QStringLiteral("Essai");
    r.colonnes = {QStringLiteral("Nom"), QStringLiteral("Longueur")};
    r.chercher = chercher;
    return r;
}

struct Squelette : ::testing::Test {
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1"), std::nullopt,
                                  [](const api::client::Requete&) -> api::client::Reponse {
                                      throw HorsLigne(QStringLiteral("Connexion refusée."));
                                  }};
};

// Turns the event loop until `condition` holds or `ms` have passed.
bool attendre(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return condition();
}

void patienter(int ms) {
    attendre([] { return false; }, ms);
}

QString sous_titre(const EcranTableau& e) { return e.entete->sous_titre->text(); }

// The test screen shown as its own window (no menu of a workspace lists it).
void montrer(EcranTableau& e) {
    e.resize(800, 600);
    soutien::montrer(e);
}

// A right click under the rows, « Actualiser » taken by the arrows and Return: the screen reads again.
void actualiser(EcranTableau& e) {
    ASSERT_LT(e.tableau->rowAt(e.tableau->viewport()->height() - 2), 0);
    ASSERT_TRUE(soutien::actualiser_par_le_menu(e));
}

TEST_F(Squelette, pas_de_barre_sans_champ_ni_filtre) {
    Essai nu(reglages(), &client);
    EXPECT_EQ(nu.champ, nullptr);
    EXPECT_EQ(essai::acces<ui::etablissement::EcranTableau>(nu)._minuterie(), nullptr);
    ASSERT_GT(nu.corps->count(), 0);
    EXPECT_EQ(nu.corps->itemAt(0)->widget(), nu.tableau);
    EXPECT_TRUE(nu.findChildren<QLineEdit*>().isEmpty());

    Essai cherche(reglages(QStringLiteral("Chercher un nom")), &client);
    ASSERT_NE(cherche.champ, nullptr);
    EXPECT_EQ(cherche.champ->placeholderText(), QStringLiteral("Chercher un nom"));
    EXPECT_TRUE(cherche.champ->isClearButtonEnabled());
    ASSERT_NE(cherche.corps->itemAt(0)->layout(), nullptr);
    EXPECT_EQ(cherche.corps->itemAt(0)->layout()->itemAt(0)->widget(), cherche.champ);
    EXPECT_EQ(cherche.corps->itemAt(cherche.corps->count() - 1)->widget(), cherche.tableau);
}

TEST_F(Squelette, une_requete_par_pause_de_frappe_et_aucune_pour_une_lettre_effacee) {
    Essai e(reglages(QStringLiteral("Chercher")), &client);
    montrer(e);
    actualiser(e);
    ASSERT_EQ(e.requetes, 1);
    EXPECT_EQ(essai::acces<ui::etablissement::EcranTableau>(e)._minuterie()->interval(), 250);
    soutien::cliquer(e.champ);
    QTest::keyClicks(e.champ, QStringLiteral("abc"));
    EXPECT_EQ(e.requetes, 1);  // nothing while typing
    EXPECT_TRUE(essai::acces<ui::etablissement::EcranTableau>(e)._minuterie()->isActive());
    ASSERT_TRUE(attendre([&] { return e.requetes == 2; }));
    patienter(400);
    EXPECT_EQ(e.requetes, 2);
    EXPECT_EQ(e.demandes.back().recherche, QStringLiteral("abc"));

    // A letter typed then erased: the demand is the one served, nothing is asked.
    QTest::keyClick(e.champ, Qt::Key_D);
    QTest::keyClick(e.champ, Qt::Key_Backspace);
    ASSERT_TRUE(attendre([&] { return !essai::acces<ui::etablissement::EcranTableau>(e)._minuterie()->isActive(); }));
    patienter(100);
    EXPECT_EQ(e.requetes, 2);
}

TEST_F(Squelette, phrase_du_compte_et_sous_titres_des_listes_vides) {
    Essai e(reglages(QStringLiteral("Chercher")), &client);
    const ecran::Demande terme{.recherche = QStringLiteral(" ab ")};
    EXPECT_EQ(e.compte_rendu(200, 1000, terme),
              QStringLiteral("1000 lignes pour « ab » — 200 affichés, affinez la recherche"));
    EXPECT_EQ(e.compte_rendu(200, 200, ecran::Demande{}), QStringLiteral("200 lignes"));
    EXPECT_EQ(e.compte_rendu(0, 50, terme), QString());

    montrer(e);
    actualiser(e);
    EXPECT_EQ(sous_titre(e), QStringLiteral("Rien à afficher."));
    soutien::taper(e.champ, QStringLiteral("ab"));
    ASSERT_TRUE(attendre([&] { return e.requetes == 2; }));
    EXPECT_EQ(e.demandes.back().recherche, QStringLiteral("ab"));
    EXPECT_EQ(sous_titre(e), QStringLiteral("Aucun résultat pour cette recherche."));
}

TEST_F(Squelette, double_clic_vers_l_espace_ou_la_phrase_quand_la_fiche_ne_s_ouvre_pas) {
    Essai e(reglages(), &client);
    e.prochaines = {QStringLiteral("e1"), QStringLiteral("x2"), QStringLiteral("vide")};
    e.total = 3;
    montrer(e);
    actualiser(e);
    ASSERT_EQ(e.tableau->rowCount(), 3);
    EXPECT_EQ(sous_titre(e), QStringLiteral("3 lignes"));
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 0, 0), QStringLiteral("e1"));
    std::vector<std::pair<QString, QVariantMap>> ouvertures;
    QObject::connect(&e, &EcranTableau::ouvrir_ressource,
                     [&](const QString& r, const QVariantMap& d) { ouvertures.emplace_back(r, d); });

    // Nothing known of the workspace yet: a double click opens.
    soutien::double_cliquer_la_ligne(e.tableau, 0);
    ASSERT_EQ(ouvertures.size(), 1u);
    EXPECT_EQ(ouvertures[0].first, QStringLiteral("eleves"));
    EXPECT_EQ(ouvertures[0].second, (QVariantMap{{QStringLiteral("_voir"), QStringLiteral("e1")}}));
    // Rows leading nowhere, an empty identifier, under the rows: nothing.
    for (int rang : {1, 2}) soutien::double_cliquer_la_ligne(e.tableau, rang);
    const QPoint dessous(20, e.tableau->viewport()->height() - 2);
    ASSERT_LT(e.tableau->rowAt(dessous.y()), 0);
    QTest::mouseDClick(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, dessous);
    EXPECT_EQ(ouvertures.size(), 1u);
    EXPECT_TRUE(e.bandeau->isHidden());

    // The workspace has no screen for the pupils (the codes only a workspace hands over): the
    // sentence, and nothing emitted.
    e.poser_codes_ouvrables({QStringLiteral("encaissements"), QStringLiteral("eleves")});
    soutien::double_cliquer_la_ligne(e.tableau, 0);
    EXPECT_EQ(ouvertures.size(), 1u);
    EXPECT_EQ(e.bandeau->texte(), NON_OUVRABLE);
    EXPECT_EQ(e.bandeau->ton, QStringLiteral("alerte"));
    e.poser_codes_ouvrables({QStringLiteral("r:eleves")});
    soutien::double_cliquer_la_ligne(e.tableau, 0);
    EXPECT_EQ(ouvertures.size(), 2u);
}

TEST_F(Squelette, menu_d_une_ligne_et_sous_les_lignes) {
    Essai e(reglages(), &client);
    e.prochaines = {QStringLiteral("e1"), QStringLiteral("vide")};
    montrer(e);
    actualiser(e);
    ASSERT_EQ(e.tableau->rowCount(), 2);
    const QRect premiere = e.tableau->visualRect(e.tableau->model()->index(0, 0));
    widgets::MenuContextuel* sur_la_ligne = e.menu_contextuel(premiere.center());
    const QStringList libelles = sur_la_ligne->libelles();
    ASSERT_FALSE(libelles.isEmpty());
    EXPECT_EQ(libelles.first(), QStringLiteral("Ouvrir"));
    EXPECT_TRUE(libelles.contains(QStringLiteral("Geste de e1")));
    EXPECT_EQ(libelles.last(), QStringLiteral("Actualiser"));
    const QRect seconde = e.tableau->visualRect(e.tableau->model()->index(1, 0));
    EXPECT_FALSE(e.menu_contextuel(seconde.center())->libelles().contains(QStringLiteral("Ouvrir")));
    const QPoint dessous(premiere.center().x(), e.tableau->viewport()->height() - 2);
    ASSERT_LT(e.tableau->rowAt(dessous.y()), 0);
    EXPECT_EQ(e.menu_contextuel(dessous)->libelles(), QStringList{QStringLiteral("Actualiser")});
}

TEST_F(Squelette, un_chargement_manque_garde_les_lignes_et_le_sous_titre) {
    Essai e(reglages(), &client);
    e.prochaines = {QStringLiteral("a"), QStringLiteral("bb")};
    e.total = 40;
    montrer(e);
    actualiser(e);
    ASSERT_EQ(e.tableau->rowCount(), 2);
    const QString avant = sous_titre(e);
    EXPECT_EQ(avant, QStringLiteral("40 lignes — 2 affichés, affinez la recherche"));
    e.echouer = true;
    e.prochaines.clear();
    actualiser(e);
    EXPECT_EQ(e.requetes, 2);
    EXPECT_EQ(e.tableau->rowCount(), 2);
    EXPECT_EQ(e.affichees.size(), 2u);
    EXPECT_EQ(sous_titre(e), avant);
    EXPECT_EQ(e.bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
    EXPECT_FALSE(e.servi.has_value());
}

}  // namespace
