// CTest label: masse_salariale
// The payroll preview of a month: the page alone against a test server (choosers, cards, the
// generate button's text, lines with missing keys, no menu below the lines, the keyboard), then
// against the demo instance as the accountant (the served count, a sent generation stored and
// re-read, a queued one replaced, the refusals of the front desk, a period changed without
// "Voir" that generates nothing), the accountant's page opened from the payslips' list of the
// workspace by its « Aperçu du mois… ».
#include "ui/paie/paie.h"

#include "api/client.h"
#include "socle/monnaie.h"
#include "soutien/acces/paie.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/serveur_json.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::paie::PageApercuPaie;

// The opener as the workspace makes it: a screen with its client, queue and mirror; it counts
// its loads.
class Ouvreur : public ecran::EcranMetier {
public:
    explicit Ouvreur(api::client::ClientApi* client) : EcranMetier(QStringLiteral("Fiches de paie"), client, nullptr) {}
    int chargements = 0;

protected:
    void peupler(const ecran::Demande&) override { ++chargements; }
};

QPushButton* bouton_de(QWidget* page, const QString& texte) {
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == texte) return b;
    return nullptr;
}

QList<widgets::CarteChiffre*> cartes(const PageApercuPaie& page) {
    QList<widgets::CarteChiffre*> r;
    for (QWidget* w : page.chiffres->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w)) r << c;
    return r;
}

void cliquer(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

void montrer(QWidget& w) {
    w.resize(1024, 600);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

Json ligne(const char* personne, const char* type, long long brut, bool deja) {
    Json l = {{"brut", brut},
              {"retenues", brut / 25},
              {"charges_patronales", brut / 6},
              {"net", brut - brut / 25},
              {"statut_libelle", deja ? "Brouillon" : "À générer"},
              {"deja_generee", deja}};
    if (personne) l["personne"] = personne;
    if (type) l["type"] = type;
    return l;
}

TEST(ApercuSeul, choix_cartes_bouton_et_lignes) {
    monnaie::definir(QStringLiteral("F"));
    soutien::ServeurJson serveur;
    api::client::ClientApi client = serveur.nouveau_client();
    Ouvreur ouvreur(&client);
    PageApercuPaie page(&ouvreur);
    montrer(page);

    // The current month and year; the years outside 2000 to 2100 out of reach.
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    EXPECT_EQ(page.choix_mois->count(), 12);
    EXPECT_EQ(page.choix_mois->itemText(0), "Janvier");
    EXPECT_EQ(page.choix_mois->itemText(11), "Décembre");
    EXPECT_EQ(page.choix_mois->currentIndex(), aujourdhui.month() - 1);
    EXPECT_EQ(page.periode(), std::make_pair(aujourdhui.month(), aujourdhui.year()));
    EXPECT_EQ(page.choix_annee->minimum(), 2000);
    EXPECT_EQ(page.choix_annee->maximum(), 2100);
    page.choix_annee->setFocus();
    for (const char* essai : {"1999", "2101"}) {
        QTest::keyClick(page.choix_annee, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(page.choix_annee, QString::fromLatin1(essai));
        QTest::keyClick(page.choix_annee, Qt::Key_Tab);
        EXPECT_GE(page.choix_annee->value(), 2000) << essai;
        EXPECT_LE(page.choix_annee->value(), 2100) << essai;
    }
    EXPECT_FALSE(page.bouton_generer->isEnabled());
    EXPECT_EQ(page.bouton_generer->text(), "Générer les fiches");

    QPushButton* voir = bouton_de(&page, QStringLiteral("Voir"));
    ASSERT_TRUE(voir);
    const struct {
        int compte;
        int personnes;
        const char* bouton;
        const char* precision;
    } cas[] = {{0, 0, "Tout est généré", "sur 0 personne"},
               {1, 1, "Générer 1 fiche", "sur 1 personne"},
               {2, 2, "Générer 2 fiches", "sur 2 personnes"}};
    for (const auto& c : cas) {
        Json lignes = Json::array();
        for (int i = 0; i < c.personnes; ++i)
            lignes.push_back(ligne("Awa Traoré", "enseignant", 1250000, i >= c.compte));
        serveur.servir(
            Json{{"lignes", lignes},
                 {"totaux", {{"masse_salariale", 1200000}, {"charges_patronales", nullptr}, {"cout_total", 1458333}}},
                 {"a_generer", c.compte}});
        cliquer(voir);
        QApplication::processEvents();
        EXPECT_EQ(page.bouton_generer->text(), c.bouton);
        EXPECT_EQ(page.bouton_generer->isEnabled(), c.compte > 0);
        const QList<widgets::CarteChiffre*> quatre = cartes(page);
        ASSERT_EQ(quatre.size(), 4);
        EXPECT_EQ(quatre.at(0)->valeur->text(), "1 200 000");
        EXPECT_EQ(quatre.at(1)->valeur->text(), "—");
        EXPECT_EQ(quatre.at(3)->valeur->text(), QString::number(c.compte));
        EXPECT_EQ(quatre.at(3)->precision->text(), c.precision);
        EXPECT_EQ(page.tableau->rowCount(), c.personnes);
    }
    EXPECT_EQ(soutien::texte_de_cellule(page.tableau, 0, 2), "1 250 000");
    EXPECT_EQ(soutien::texte_de_cellule(page.tableau, 0, 1), "Enseignant");
    EXPECT_EQ(soutien::cellule_lue(page.tableau, 0, 6).ton, "alerte");
    EXPECT_EQ(soutien::cellule_lue(page.tableau, 1, 6).ton, "alerte");
    EXPECT_TRUE(serveur.cibles().back().contains(QStringLiteral("/ressources/fiches-paie/apercu/?mois=%1&annee=%2")
                                                     .arg(aujourdhui.month())
                                                     .arg(page.choix_annee->value())))
        << serveur.cibles().back().toStdString();

    // A line without its name or its type; the one generated in the tone "ok".
    serveur.servir(Json{{"lignes", Json::array({ligne(nullptr, nullptr, 10, true), ligne("", "autre", 10, false)})},
                        {"totaux", Json::object()},
                        {"a_generer", 1}});
    cliquer(voir);
    ASSERT_EQ(page.tableau->rowCount(), 2);
    EXPECT_EQ(soutien::texte_de_cellule(page.tableau, 0, 0), "—");
    EXPECT_TRUE(page.tableau->item(0, 0)->font().bold());
    EXPECT_EQ(soutien::texte_de_cellule(page.tableau, 0, 1), "Personnel");
    EXPECT_EQ(soutien::texte_de_cellule(page.tableau, 1, 1), "Personnel");
    EXPECT_EQ(soutien::cellule_lue(page.tableau, 0, 6).ton, "ok");

    // A right click below the lines opens no menu; on a line, the copy entries.
    const QRect derniere = page.tableau->visualRect(page.tableau->model()->index(1, 0));
    const auto clic_droit = [&](QPoint ici) {
        QContextMenuEvent evenement(QContextMenuEvent::Mouse, ici, page.tableau->viewport()->mapToGlobal(ici));
        QApplication::sendEvent(page.tableau->viewport(), &evenement);
        QApplication::processEvents();
        const QList<widgets::MenuContextuel*> menus = page.findChildren<widgets::MenuContextuel*>();
        return menus.isEmpty() ? nullptr : menus.front();
    };
    EXPECT_EQ(clic_droit(QPoint(derniere.center().x(), derniere.bottom() + 30)), nullptr);
    EXPECT_TRUE(page.findChildren<widgets::MenuContextuel*>().isEmpty());
    widgets::MenuContextuel* menu = clic_droit(derniere.center());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->entree("Copier la ligne"));
    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The keyboard alone: from the month, Tab reaches the year, "Voir", the table and the footer.
    page.choix_mois->setFocus();
    QList<QWidget*> parcourus;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        parcourus << QApplication::focusWidget();
    }
    EXPECT_TRUE(parcourus.contains(voir));
    EXPECT_TRUE(parcourus.contains(page.tableau));
    EXPECT_TRUE(parcourus.contains(page.bouton_generer));
    EXPECT_LT(parcourus.indexOf(voir), parcourus.indexOf(page.tableau));

    // A null answer, or an empty object: nothing drawn, nothing to generate.
    for (const char* vide : {"null", "{}"}) {
        serveur.servir(vide);
        cliquer(voir);
        QApplication::processEvents();
        EXPECT_TRUE(cartes(page).isEmpty()) << vide;
        EXPECT_EQ(page.tableau->rowCount(), 0) << vide;
        EXPECT_FALSE(page.bouton_generer->isEnabled()) << vide;
        EXPECT_EQ(page.bouton_generer->text(), "Tout est généré") << vide;
    }
    // No write queue on this workstation: nothing sent.
    serveur.servir(Json{{"lignes", Json::array({ligne("A", "enseignant", 10, false)})}, {"a_generer", 1}});
    cliquer(voir);
    const int avant = serveur.requetes();
    cliquer(page.bouton_generer);
    EXPECT_EQ(page.bandeau->texte(), PageApercuPaie::SANS_FILE);
    EXPECT_EQ(serveur.requetes(), avant);
}

// The month and year of the page chosen from the keyboard, as the person does: a click on each
// field, then the keys.
void choisir_la_periode(PageApercuPaie& page, int mois, int annee) {
    cliquer(page.choix_mois);
    QTest::keyClick(page.choix_mois, Qt::Key_Escape);  // the list a click opens, closed
    QApplication::setActiveWindow(page.window());
    QTest::keyClick(page.choix_mois, Qt::Key_Home);
    for (int m = 1; m < mois; ++m) QTest::keyClick(page.choix_mois, Qt::Key_Down);
    cliquer(page.choix_annee);
    QTest::keyClick(page.choix_annee, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page.choix_annee, QString::number(annee));
    QTest::keyClick(page.choix_annee, Qt::Key_Tab);
}

// The accountant's workstation on the demo instance: the whole workspace shown, the payslips'
// list opened from its menu, and its « Aperçu du mois… » clicked, which opens the page.
struct Poste {
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir;
    attente::FileDattente file;
    api::client::ClientApi client;
    std::unique_ptr<soutien::EspaceOuvert> espace;
    ressource::EcranRessource* fiches = nullptr;
    PageApercuPaie* page = nullptr;

    Poste(const soutien::InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe)
        : miroir(dossier.chemin(), identifiant),
          file(dossier.chemin(), identifiant),
          client(instance.racine_api()) {
        monnaie::definir(QStringLiteral("F"));
        client.connecter(identifiant, mot_de_passe);
        espace = std::make_unique<soutien::EspaceOuvert>(&client, nullptr, &miroir, dossier.chemin(), QSize(1280, 800));
        fiches = soutien::ouvrir_la_liste(*espace->e, QStringLiteral("fiches-paie"));
        if (!fiches) return;
        // The account's queue handed to the list alone: no synchronisation runs beside the test.
        fiches->file = &file;
        QPushButton* apercu = bouton_de(fiches, QStringLiteral("Aperçu du mois…"));
        if (!apercu) return;
        soutien::cliquer(apercu);
        soutien::attendre(
            [this] {
                page = espace->e->findChild<PageApercuPaie*>();
                return page && page->isVisible();
            },
            10000);
        QApplication::processEvents();
    }
    ~Poste() { espace.reset(); }
    QPushButton* voir() const { return bouton_de(page, QStringLiteral("Voir")); }
    void choisir_la_periode(int mois, int annee) { ::choisir_la_periode(*page, mois, annee); }
    // The list's loads so far.
    int chargements() const { return fiches->lectures.lister; }
};

// The page of an account whose workspace offers no « Aperçu du mois… » (the front desk): opened
// and loaded over an opener made as the workspace makes one, as the workspace would, to meet the
// server's refusals.
struct PosteSansApercu {
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir;
    attente::FileDattente file;
    api::client::ClientApi client;
    Ouvreur ouvreur;
    std::unique_ptr<PageApercuPaie> page;

    PosteSansApercu(const soutien::InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe)
        : miroir(dossier.chemin(), identifiant),
          file(dossier.chemin(), identifiant),
          client(instance.racine_api()),
          ouvreur(&client) {
        monnaie::definir(QStringLiteral("F"));
        client.connecter(identifiant, mot_de_passe);
        ouvreur.file = &file;
        ouvreur.miroir = &miroir;
        page = std::make_unique<PageApercuPaie>(&ouvreur);
        montrer(*page);
        page->charger();  // no « Aperçu du mois… » in this account's workspace: loaded as it would be
    }
};

Json apercu_servi(api::client::ClientApi& lecteur, int mois, int annee) {
    return lecteur.get(
        QStringLiteral("/ressources/fiches-paie/apercu/"),
        {{QStringLiteral("mois"), QString::number(mois)}, {QStringLiteral("annee"), QString::number(annee)}});
}

const QString COMPTABLE = QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT);
const QString ACCUEIL = QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT);
const QString ROLES = QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE);

TEST(ApercuInstance, comptable_en_ligne_puis_sans_reseau) {
    soutien::InstanceDemo instance;
    Poste p(instance, COMPTABLE, ROLES);
    ASSERT_TRUE(p.page);
    PageApercuPaie& page = *p.page;
    api::client::ClientApi lecteur = soutien::connecte(instance, COMPTABLE, ROLES);
    const auto [mois, annee] = page.periode();
    const Json servi = apercu_servi(lecteur, mois, annee);
    const long long compte = servi["a_generer"].get<long long>();
    ASSERT_GT(compte, 1);
    EXPECT_TRUE(page.bandeau->texte().isEmpty()) << page.bandeau->texte().toStdString();
    ASSERT_EQ(cartes(page).size(), 4);
    EXPECT_EQ(cartes(page).at(0)->valeur->text(), ui::paie::_somme(servi["totaux"]["masse_salariale"]));
    EXPECT_EQ(page.bouton_generer->text(), "Générer " + QString::number(compte) + " fiches");
    EXPECT_EQ(page.tableau->rowCount(), static_cast<int>(servi["lignes"].size()));

    // Sent: the returned payslips in the mirror, the opener reloaded, the preview read again.
    const int chargements = p.chargements();
    cliquer(page.bouton_generer);
    EXPECT_EQ(static_cast<long long>(p.miroir.lister(QStringLiteral("fiches-paie")).size()), compte);
    for (const Json& f : p.miroir.lister(QStringLiteral("fiches-paie"))) {
        EXPECT_EQ(f["mois"], mois);
        EXPECT_EQ(f["annee"], annee);
    }
    EXPECT_EQ(p.chargements(), chargements + 1);
    EXPECT_EQ(page.bouton_generer->text(), "Tout est généré");
    EXPECT_FALSE(page.bouton_generer->isEnabled());
    EXPECT_EQ(apercu_servi(lecteur, mois, annee)["a_generer"], 0);
    EXPECT_TRUE(p.file.file().empty());

    // March of a year the seed did not pay, read; then no network: the generation waits in the
    // queue once, a second one taking its place; the opener reloaded, the preview not re-read.
    p.choisir_la_periode(3, 2025);
    EXPECT_EQ(page.periode(), std::make_pair(3, 2025));
    cliquer(p.voir());
    ASSERT_TRUE(page.bouton_generer->isEnabled());
    const size_t stockees = p.miroir.lister(QStringLiteral("fiches-paie")).size();
    instance.arreter();
    for (int fois = 0; fois < 2; ++fois) {
        cliquer(page.bouton_generer);
        const std::vector<attente::Operation> attente = p.file.file();
        ASSERT_EQ(attente.size(), 1u) << fois;
        EXPECT_EQ(attente.front().libelle, "Paie de mars 2025");
        EXPECT_EQ(attente.front().identifiant, "paie:2025-03");
        EXPECT_EQ(attente.front().corps["mois"], 3);
        EXPECT_EQ(attente.front().corps["annee"], 2025);
        EXPECT_EQ(page.bandeau->texte(), "Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion.");
        EXPECT_EQ(page.bandeau->ton, "alerte");
    }
    EXPECT_EQ(p.chargements(), chargements + 3);
    EXPECT_EQ(p.miroir.lister(QStringLiteral("fiches-paie")).size(), stockees);
    cliquer(p.voir());
    EXPECT_EQ(page.bandeau->texte(), PageApercuPaie::HORS_LIGNE);
    EXPECT_TRUE(cartes(page).isEmpty());
    EXPECT_EQ(page.tableau->rowCount(), 0);
    EXPECT_FALSE(page.bouton_generer->isEnabled());
}

TEST(ApercuInstance, mois_change_sans_voir_et_accueil_refuse) {
    soutien::InstanceDemo instance;
    Poste p(instance, COMPTABLE, ROLES);
    ASSERT_TRUE(p.page);
    PageApercuPaie& page = *p.page;
    api::client::ClientApi lecteur = soutien::connecte(instance, COMPTABLE, ROLES);
    p.choisir_la_periode(3, 2025);
    cliquer(p.voir());
    ASSERT_TRUE(page.bouton_generer->isEnabled());
    // April chosen, not read: the figures on screen are March's, nothing is generated, not even
    // by Enter on the page; reading April offers it again.
    p.choisir_la_periode(4, 2025);
    EXPECT_FALSE(page.bouton_generer->isEnabled());
    cliquer(page.choix_mois);
    QTest::keyClick(page.choix_mois, Qt::Key_Escape);  // the list a click opens, closed
    QApplication::setActiveWindow(page.window());
    QTest::keyClick(page.choix_mois, Qt::Key_Return);
    QTest::keyClick(&page, Qt::Key_Enter);
    EXPECT_TRUE(p.miroir.lister(QStringLiteral("fiches-paie")).empty());
    EXPECT_GT(apercu_servi(lecteur, 4, 2025)["a_generer"].get<long long>(), 0);
    EXPECT_GT(apercu_servi(lecteur, 3, 2025)["a_generer"].get<long long>(), 0);
    cliquer(p.voir());
    EXPECT_TRUE(page.bouton_generer->isEnabled());
    // Enter on the page, the keyboard in the month field (a click there, its list closed).
    cliquer(page.choix_mois);
    QTest::keyClick(page.choix_mois, Qt::Key_Escape);
    QApplication::setActiveWindow(page.window());
    QTest::keyClick(&page, Qt::Key_Enter);
    EXPECT_FALSE(p.miroir.lister(QStringLiteral("fiches-paie")).empty());
    EXPECT_EQ(apercu_servi(lecteur, 4, 2025)["a_generer"], 0);

    // The front desk: the preview and the generation refused with the instance's sentences,
    // nothing stored, nothing queued.
    PosteSansApercu a(instance, ACCUEIL, ROLES);
    EXPECT_EQ(a.page->bandeau->texte(),
              "L'établissement a répondu : Votre profil ne permet pas « Aperçu du mois » sur « fiches-paie ».");
    EXPECT_EQ(a.page->bandeau->ton, "erreur");
    EXPECT_TRUE(cartes(*a.page).isEmpty());
    EXPECT_FALSE(a.page->bouton_generer->isEnabled());
    a.page->generer();  // its button greyed: the generation asked as the button asks it
    EXPECT_TRUE(a.page->bandeau->texte().startsWith("L'établissement a répondu : Votre profil ne permet pas"))
        << a.page->bandeau->texte().toStdString();
    EXPECT_TRUE(a.miroir.lister(QStringLiteral("fiches-paie")).empty());
    EXPECT_TRUE(a.file.file().empty());
    EXPECT_EQ(a.ouvreur.chargements, 0);
}

}  // namespace
