// CTest label: relances
// Reminding families from the unpaid list against the demo instance: the page opened over the
// shown rows (the chart filter's included), the instance's count of notifications sent and the
// pupils without guardian, the labels of the writes, two reminders kept offline as two writes,
// the refusals of an unknown enrolment and of one outside the account's schools. The list is opened
// from the accountant's menu, a row clicked, « Relancer » clicked, the page's option clicked and «
// Envoyer » clicked.
#include "api/client.h"
#include "impayes_commun.h"
#include "socle/valeurs.h"
#include "soutien/acces/etablissement.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "ui/etablissement/impayes.h"
#include "ui/etablissement/relance.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace ui::etablissement;
using soutien::InstanceDemo;

// Signed in, the account's first school viewed.
api::client::ClientApi a_sa_premiere_ecole(const InstanceDemo& instance, const QString& identifiant,
                                           const QString& mdp) {
    api::client::ClientApi client = soutien::connecte(instance, identifiant, mdp);
    client.ecole = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
    return client;
}

std::vector<Json> toutes(api::client::ClientApi& client, const QString& ressource, const QString& ecole) {
    std::vector<Json> lignes;
    for (const Json& l :
         client.pages(QStringLiteral("/ressources/") + ressource + QLatin1Char('/'),
                      {{QStringLiteral("ecole"), ecole}, {QStringLiteral("taille"), QStringLiteral("1000")}}))
        lignes.push_back(l);
    return lignes;
}

// The accountant's workspace with a write queue, the unpaid list opened from his menu.
struct Envoi : ::testing::Test {
    InstanceDemo instance;
    std::unique_ptr<soutien::Bureau> poste;
    EcranImpayes* e = nullptr;
    attente::FileDattente* f = nullptr;
    QList<std::pair<bool, QString>> etats;

    void SetUp() override {
        poste = std::make_unique<soutien::Bureau>(instance, QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                                                  QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE),
                                                  soutien::OptionsBureau{.file = true});
        f = poste->file.get();
        auto* liste = dynamic_cast<EcranImpayes*>(poste->espace->ecran_de(QStringLiteral("impayes")));
        ASSERT_NE(liste, nullptr);
        QObject::connect(liste, &ecran::EcranMetier::reseau, liste, [this](bool en_ligne, const QString& detail) {
            etats.append({en_ligne, detail});
        });
        e = soutien::ouvrir_du_menu<EcranImpayes>(*poste->espace, QStringLiteral("impayes"));
        ASSERT_EQ(e, liste);
    }
    void TearDown() override { poste.reset(); }
    api::client::ClientApi& client() { return poste->client; }
    attente::FileDattente& file() { return *f; }
    // The reminder page shown over the list, nullptr when none is.
    ui::relance::Relance* page() const {
        for (ui::relance::Relance* p : poste->espace->findChildren<ui::relance::Relance*>())
            if (p->isVisible() && !p->est_finie()) return p;
        return nullptr;
    }
};

TEST_F(Envoi, la_page_porte_les_lignes_affichees_et_l_instance_dit_ses_envois) {
    ASSERT_GT(e->tableau->rowCount(), 0) << e->bandeau->texte().toStdString();
    // The enrolments of the school with their pupil and their number of guardians.
    std::map<QString, int> tuteurs_de_l_eleve;
    // A family's children may be in both schools: the guardians of every school are read.
    const Json profil = client().get(QStringLiteral("/moi/"));
    for (const Json& ecole : profil["ecoles"])
        for (const Json& t : toutes(client(), QStringLiteral("parents"), valeurs::texte_de(ecole, "id")))
            for (const Json& enfant : t["enfants"]) ++tuteurs_de_l_eleve[valeurs::texte_de(Json{{"v", enfant}}, "v")];
    QStringList avec_un, sans;
    QStringList noms_sans;
    for (const Json& i : toutes(client(), QStringLiteral("inscriptions"), client().ecole)) {
        const QString eleve = valeurs::texte_de(i, "eleve");
        const int n = tuteurs_de_l_eleve.count(eleve) ? tuteurs_de_l_eleve[eleve] : 0;
        if (n == 1 && avec_un.size() < 3) avec_un << valeurs::texte_de(i, "id");
        if (n == 0 && sans.size() < 1) {
            sans << valeurs::texte_de(i, "id");
            noms_sans << valeurs::texte_de(i, "eleve_nom");
        }
    }
    ASSERT_EQ(avec_un.size(), 3);
    ASSERT_EQ(sans.size(), 1) << "the demo school seeds pupils without guardian";

    // Families the page does not offer together (three with one guardian, one without), reminded at once.
    essai::acces(*e)._envoyer_la_relance(avec_un + sans, QStringLiteral("Merci de passer à la caisse."));
    EXPECT_EQ(e->retour->text(),
              QStringLiteral("3 relances envoyées. Sans tuteur rattaché : ") + noms_sans[0] + QLatin1Char('.'));
    EXPECT_EQ(file().nombre(), 0);
    ASSERT_FALSE(etats.isEmpty());
    EXPECT_EQ(etats.back(), (std::pair<bool, QString>{true, QString()}));

    // The page over the shown rows: a chosen row, then the chart filter's rows only.
    const QString classe = e->lignes.front().classe;
    e->filtrer_depuis_le_graphique(
        FiltreGraphique{QStringLiteral("Dû par classe"), [](const Impaye& l) { return l.classe; }, classe});
    soutien::cliquer_la_ligne(e->tableau, 0);
    soutien::cliquer(e->bouton_relancer);
    ASSERT_TRUE(soutien::attendre([&] { return page() != nullptr; }, 5000));
    ui::relance::Relance* p = page();
    EXPECT_EQ(p->option_choisie->text(), QStringLiteral("La ligne choisie : ") + e->lignes[0].eleve);
    std::set<QString> distinctes;
    for (const Impaye& l : e->lignes) distinctes.insert(l.inscription);
    EXPECT_EQ(p->option_toutes->text(), QStringLiteral("Toutes les familles affichées (") +
                                            QString::number(distinctes.size()) + QLatin1Char(')'));
    soutien::cocher(p->option_toutes);
    ASSERT_TRUE(p->option_toutes->isChecked());
    const QStringList designees = p->inscriptions();
    EXPECT_EQ(designees.size(), static_cast<qsizetype>(distinctes.size()));
    soutien::cliquer(p->bouton_envoyer);
    EXPECT_TRUE(e->retour->text().contains(QStringLiteral(" envoyée"))) << e->retour->text().toStdString();
    EXPECT_EQ(file().nombre(), 0);
}

TEST_F(Envoi, hors_ligne_deux_relances_sont_deux_ecritures_et_les_refus_se_disent) {
    ASSERT_GT(e->tableau->rowCount(), 0) << e->bandeau->texte().toStdString();
    const QString une = e->lignes[0].inscription;
    // An unknown enrolment (no row shows one): refused with the instance's sentence, the link state
    // left as it was.
    const auto avant = etats.size();
    essai::acces(*e)._envoyer_la_relance({QStringLiteral("inscription-inconnue")}, QStringLiteral("Bonjour"));
    EXPECT_TRUE(e->retour->text().startsWith(QStringLiteral("Refusé : ")));
    EXPECT_TRUE(e->retour->text().contains(QStringLiteral("inscription-inconnue"))) << e->retour->text().toStdString();
    EXPECT_EQ(etats.size(), avant);
    EXPECT_EQ(file().nombre(), 0);

    // An enrolment of the other school, for an account of one school only.
    const Json moi = client().get(QStringLiteral("/moi/"));
    ASSERT_GE(moi["ecoles"].size(), 2u);
    const QString autre_ecole = valeurs::texte_de(moi["ecoles"][1], "id");
    const std::vector<Json> autres = toutes(client(), QStringLiteral("inscriptions"), autre_ecole);
    ASSERT_FALSE(autres.empty());
    instance.creer_compte(Json{{"identifiant", "caisse-une-ecole"},
                               {"mot_de_passe", "caisse-mdp"},
                               {"droits", Json::array({"compta_recouvrement"})},
                               {"ecoles", Json::array({client().ecole.toStdString()})}});
    api::client::ClientApi restreint =
        a_sa_premiere_ecole(instance, QStringLiteral("caisse-une-ecole"), QStringLiteral("caisse-mdp"));
    EcranImpayes borne(&restreint, nullptr);
    borne.file = &file();
    essai::acces(borne)._envoyer_la_relance({valeurs::texte_de(autres.front(), "id")}, QStringLiteral("Bonjour"));
    EXPECT_TRUE(
        borne.retour->text().startsWith(QStringLiteral("Refusé : Cette inscription n'est pas dans votre périmètre")))
        << borne.retour->text().toStdString();
    EXPECT_EQ(file().nombre(), 0);

    // Offline: each reminder waits on its own, labelled with its number of families (the first
    // one's family, then four of them, one unknown to the list).
    ASSERT_EQ(instance.arreter(), 0);
    essai::acces(*e)._envoyer_la_relance({une}, QStringLiteral("Premier rappel"));
    EXPECT_EQ(e->retour->text(),
              QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));
    EXPECT_EQ(etats.back(), (std::pair<bool, QString>{false, QStringLiteral("relance gardée sur ce poste")}));
    essai::acces(*e)._envoyer_la_relance({une, QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                                         QStringLiteral("Second"));
    const std::vector<attente::Operation> ops = file().file();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].libelle, QStringLiteral("Relance de 1 famille"));
    EXPECT_EQ(ops[1].libelle, QStringLiteral("Relance de 4 familles"));
    EXPECT_NE(ops[0].identifiant, ops[1].identifiant);
    EXPECT_EQ(ops[0].url, QStringLiteral("/impayes/relancer/"));
    EXPECT_EQ(ops[0].corps["inscriptions"], Json::array({une.toStdString()}));
    EXPECT_EQ(ops[0].corps["message"], "Premier rappel");

    // Without a queue (a workspace that keeps none) the gesture opens nothing.
    e->file = nullptr;
    soutien::cliquer(e->bouton_relancer);
    EXPECT_EQ(page(), nullptr);
    e->relancer();
    EXPECT_EQ(page(), nullptr);
}

TEST(EnvoiBrut, la_reponse_se_lit_jusqu_a_cinq_noms_et_sans_objet_c_est_enregistre) {
    soutien::DossierTemporaire dossier;
    attente::FileDattente file(dossier.chemin(), QStringLiteral("compte"));
    const struct {
        Json reponse;
        QString ligne;
    } cas[] = {
        {Json{{"envoyees", 0}, {"sans_tuteur", Json::array({"A", "B", "C", "D", "E", "F", "G"})}},
         QStringLiteral("0 relance envoyée. Sans tuteur rattaché : A, B, C, D, E.")},
        {Json{{"sans_tuteur", Json::array()}}, QStringLiteral("0 relance envoyée.")},
        {Json{{"envoyees", 1}}, QStringLiteral("1 relance envoyée.")},
        {Json{{"envoyees", 2}, {"sans_tuteur", nullptr}}, QStringLiteral("2 relances envoyées.")},
        {Json::array({1, 2}), QStringLiteral("Enregistré.")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse.dump());
        essai_impayes::Brut brut(c.reponse);
        api::client::ClientApi client = brut.nouveau_client();
        EcranImpayes e(&client, nullptr);
        e.file = &file;
        essai::acces(e)._envoyer_la_relance({QStringLiteral("i1")}, QStringLiteral("Bonjour"));
        EXPECT_EQ(e.retour->text(), c.ligne);
        EXPECT_EQ(file.nombre(), 0);
    }
}

}  // namespace
