// CTest label: saisie
// Manual journal entries against mirevo-instance, from the journal entries screen: the instance's
// own rule and its sentence, a validated entry with its voucher number that counts in the ledger,
// a draft that does not, an entry dated in the closed year refused with the window left open, and
// an entry made offline, queued, shown waiting, the window closed, and the next one sent at once
// said saved while the first still waits. The list and the ledger opened from the office's menu in
// its workspace, the window typed and clicked as a person does.
#include "soutien/ressource_sur_miroir.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "regles/compta/grand_livre.h"
#include "socle/valeurs.h"
#include "soutien/acces/pages.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_page.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/selecteur_clavier.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/etablissement/saisie_ecriture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

using essai_ressource::Banc;
using saisie_ecriture::NouvelleEcriture;
using soutien::InstanceDemo;

namespace {

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

// The office's workspace on the demo instance over a mirror pulled from it (no write queue of its
// own: no synchronisation runs beside the test), the journal entries' list opened from its menu.
// The list keeps its writes in a queue of the test's when `avec_file`, handed to it as the
// workstation hands its queue (no gesture hands one).
struct Poste {
    Banc banc;
    std::unique_ptr<api::client::ClientApi> client;
    api::enseignant::Compte compte;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<soutien::EspaceOuvert> poste;
    ressource::EcranRessource* ecran = nullptr;

    explicit Poste(bool avec_file = true) {
        InstanceDemo& instance = demo();
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        client->connecter(instance.identifiant(), instance.mot_de_passe());
        compte = api::enseignant::Compte::depuis(client->get(QStringLiteral("/moi/")));
        client->ecole = compte.ecoles.value(0).id;
        synchro::tirer(*client, *banc.miroir,
                       {QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"),
                        QStringLiteral("comptes-comptables"), QStringLiteral("journaux"), QStringLiteral("ecritures")});
        if (avec_file) file = std::make_unique<attente::FileDattente>(banc.dossier.chemin(), essai_ressource::COMPTE);
        poste =
            std::make_unique<soutien::EspaceOuvert>(client.get(), nullptr, banc.miroir.get(), banc.dossier.chemin());
        ecran = soutien::ouvrir_la_liste(*poste->e, QStringLiteral("ecritures"));
        EXPECT_NE(ecran, nullptr);
        if (ecran) ecran->file = file.get();
    }
    ~Poste() { poste.reset(); }
    QString compte_de(const char* numero) const {
        for (const Json& c : banc.miroir->lister(QStringLiteral("comptes-comptables")))
            if (valeurs::texte_de(c, "numero") == QLatin1String(numero)) return valeurs::texte_de(c, "id");
        return {};
    }
    // The window « Nouveau » opens, typed with a balanced entry of 2 500 on cash against fees:
    // its date stepped by the arrows, its label typed, each line's account taken in its chooser
    // by the keyboard, its label and amount typed into their cells.
    QPointer<NouvelleEcriture> saisir(const QString& libelle, const QDate& jour, const char* montant = "2 500") {
        if (!ecran) return {};
        soutien::cliquer(ecran->bouton_nouveau);
        NouvelleEcriture* p = nullptr;
        soutien::attendre(
            [&] {
                for (NouvelleEcriture* f : poste->e->findChildren<NouvelleEcriture*>())
                    if (!f->est_finie() && f->isVisible()) p = f;
                return p != nullptr;
            },
            5000);
        EXPECT_NE(p, nullptr);
        if (!p) return {};
        EXPECT_TRUE(soutien::dater(p->date, jour));
        soutien::taper(p->libelle, libelle);
        const struct {
            const char* numero;
            const char* intitule;
            int colonne;
        } lignes[] = {{"571", "Caisse", saisie_ecriture::COL_DEBIT},
                      {"7061", "Scolarité", saisie_ecriture::COL_CREDIT}};
        for (int rang = 0; rang < 2; ++rang) {
            auto* choix =
                qobject_cast<selecteur::Selecteur*>(p->tableau->cellWidget(rang, saisie_ecriture::COL_COMPTE));
            EXPECT_NE(choix, nullptr);
            if (!choix) return {};
            const int i = choix->findData(compte_de(lignes[rang].numero));
            EXPECT_GE(i, 0) << lignes[rang].numero;
            if (i < 0) return {};
            soutien::prendre(choix, i, p->window());
            EXPECT_TRUE(soutien::saisir_la_cellule(p->tableau, rang, saisie_ecriture::COL_LIBELLE,
                                                   QString::fromUtf8(lignes[rang].intitule)));
            EXPECT_TRUE(soutien::saisir_la_cellule(p->tableau, rang, lignes[rang].colonne, QString::fromUtf8(montant)));
        }
        return p;
    }
    std::optional<Json> ligne(const QString& libelle) const {
        for (const Json& e : banc.miroir->lister(QStringLiteral("ecritures"), client->ecole))
            if (valeurs::texte_de(e, "libelle") == libelle) return e;
        return std::nullopt;
    }
    // The ledger's debit total over the first year of its chooser: the ledger opened from the
    // menu and read again by F5, the year taken by the keyboard; then back to the entries' list.
    Decimal debit_du_livre() const {
        auto* livre =
            soutien::ouvrir_du_menu<ui::grand_livre::EcranGrandLivre>(*poste->e, QStringLiteral("grand_livre"));
        EXPECT_NE(livre, nullptr);
        if (!livre) return {};
        soutien::actualiser(*poste->e);
        if (livre->choix_annee->currentIndex() != 0) {
            EXPECT_TRUE(soutien::choisir_au_clavier(livre->choix_annee, 0));
        }
        const Decimal debit = grand_livre::totaux(livre->soldes).debit;
        EXPECT_EQ(soutien::ouvrir_la_liste(*poste->e, QStringLiteral("ecritures")), ecran);
        return debit;
    }
};

}  // namespace

TEST(SaisieInstance, regle_de_l_instance) {
    InstanceDemo& instance = demo();
    Poste p;
    const std::string caisse = p.compte_de("571").toStdString(), frais = p.compte_de("7061").toStdString();
    const auto poster = [&](Json lignes, const char* date = nullptr) {
        Json corps{{"date", date ? date : soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate).toStdString()},
                   {"libelle", "Essai"},
                   {"ecole", p.client->ecole.toStdString()},
                   {"valider", true},
                   {"lignes", std::move(lignes)}};
        return instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/ecritures/"), corps,
                                instance.jeton());
    };
    struct Cas {
        Json lignes;
        const char* detail;
    };
    const Cas cas[] = {
        {Json::array({Json{{"compte", caisse}, {"debit", "150000"}, {"credit", "0"}},
                      Json{{"compte", frais}, {"debit", "0"}, {"credit", "100000"}}}),
         "L'écriture n'est pas équilibrée : 150 000 au débit contre 100 000 au crédit (écart de 50 000)."},
        {Json::array({Json{{"compte", caisse}, {"debit", "10"}, {"credit", "0"}}}),
         "Une écriture comporte au moins deux lignes."},
        {Json::array({Json{{"compte", caisse}, {"debit", "10"}, {"credit", "10"}},
                      Json{{"compte", frais}, {"debit", "0"}, {"credit", "0"}}}),
         "Ligne 1 : au débit ou au crédit, pas les deux."},
        {Json::array({Json{{"compte", p.compte_de("10").toStdString()}, {"debit", "10"}, {"credit", "0"}},
                      Json{{"compte", frais}, {"debit", "0"}, {"credit", "10"}}}),
         "Ligne 1 : ce compte ne reçoit pas d'écritures."},
    };
    for (const Cas& c : cas) {
        const auto r = poster(c.lignes);
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        EXPECT_EQ(r.json.value("detail", ""), c.detail);
    }
    // Without its label: the field is named.
    Json sans_libelle{{"date", "2026-01-05"}, {"ecole", p.client->ecole.toStdString()}, {"lignes", cas[0].lignes}};
    const auto champ = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/ecritures/"), sans_libelle,
                                        instance.jeton());
    EXPECT_EQ(champ.statut, 400);
    EXPECT_TRUE(champ.json["champs"].contains("libelle")) << champ.corps.toStdString();
    // Accepted: each line completed from the chart of accounts, amounts as decimal texts; the
    // same client reference twice makes one entry.
    Json lignes = Json::array({Json{{"compte", caisse}, {"debit", "1500,5"}, {"credit", "0"}},
                               Json{{"compte", frais}, {"debit", 0}, {"credit", "1500.50"}}});
    Json corps{{"date", soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate).toStdString()},
               {"libelle", "Essai accepté"},
               {"ecole", p.client->ecole.toStdString()},
               {"reference_client", "ref-essai-1"},
               {"lignes", lignes}};
    const auto r =
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/ecritures/"), corps, instance.jeton());
    ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    EXPECT_EQ(r.json["statut"], "brouillard");
    EXPECT_EQ(r.json["numero_piece"], "");
    EXPECT_EQ(r.json["journal_code"], "OD");
    EXPECT_FALSE(r.json.contains("valider"));
    EXPECT_EQ(r.json["lignes"][0]["compte_numero"], "571");
    EXPECT_EQ(r.json["lignes"][0]["compte_intitule"], "Caisse");
    EXPECT_EQ(r.json["lignes"][0]["debit"], "1500.50");
    const auto encore =
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/ecritures/"), corps, instance.jeton());
    EXPECT_EQ(encore.statut, 200);
    EXPECT_EQ(encore.json["id"], r.json["id"]);
}

TEST(SaisieInstance, validee_au_livre_brouillard_non_et_exercice_clos) {
    Poste p;
    const Decimal avant = p.debit_du_livre();

    QPointer<NouvelleEcriture> page =
        p.saisir(QStringLiteral("Régularisation de caisse"), soutien::aujourdhui_a_l_ecole());
    ASSERT_TRUE(page);
    soutien::cliquer(page->bouton_enregistrer);
    EXPECT_TRUE(page.isNull() || page->est_finie());
    EXPECT_EQ(p.ecran->bandeau->texte(), saisie_ecriture::ENREGISTREE);
    const std::optional<Json> validee = p.ligne(QStringLiteral("Régularisation de caisse"));
    ASSERT_TRUE(validee);
    EXPECT_EQ((*validee)["statut"], "validee");
    EXPECT_TRUE(valeurs::texte_de(*validee, "numero_piece")
                    .startsWith(QStringLiteral("OD-") + QString::number(soutien::aujourdhui_a_l_ecole().year()) +
                                QLatin1Char('-')))
        << valeurs::texte_de(*validee, "numero_piece").toStdString();
    EXPECT_EQ(p.file->nombre(), 0);
    EXPECT_EQ(p.debit_du_livre(), avant + 2500);

    page = p.saisir(QStringLiteral("Provision à revoir"), soutien::aujourdhui_a_l_ecole(), "9 000");
    ASSERT_TRUE(page);
    soutien::cliquer(page->bouton_brouillard);
    const std::optional<Json> brouillard = p.ligne(QStringLiteral("Provision à revoir"));
    ASSERT_TRUE(brouillard);
    EXPECT_EQ((*brouillard)["statut"], "brouillard");
    EXPECT_EQ(p.debit_du_livre(), avant + 2500);

    // Dated in the closed year: refused, and the window keeps what was typed.
    QDate close;
    for (const Json& a : p.banc.miroir->lister(QStringLiteral("annees-scolaires"), p.client->ecole))
        if (valeurs::champ(a, "cloturee") == true)
            close = QDate::fromString(valeurs::texte_de(a, "date_debut"), Qt::ISODate);
    ASSERT_TRUE(close.isValid());
    page = p.saisir(QStringLiteral("Écriture de l'an passé"), close.addDays(40));
    ASSERT_TRUE(page);
    p.ecran->dire(QString());
    soutien::cliquer(page->bouton_enregistrer);
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(page->est_finie());
    EXPECT_TRUE(page->bandeau->texte().startsWith(QStringLiteral("L'établissement a répondu : L'exercice ")))
        << page->bandeau->texte().toStdString();
    EXPECT_EQ(page->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(page->libelle->text(), QStringLiteral("Écriture de l'an passé"));
    EXPECT_EQ(essai::acces(page.data())._texte(0, saisie_ecriture::COL_DEBIT), QStringLiteral("2 500"));
    EXPECT_FALSE(p.ligne(QStringLiteral("Écriture de l'an passé")));
    EXPECT_EQ(p.file->nombre(), 0);
    page->reject();  // closed at the end of the case, as the list that opened it closes it
}

TEST(SaisieInstance, sans_file_la_fenetre_le_dit_sans_l_attribuer_a_l_etablissement) {
    Poste p(false);
    QPointer<NouvelleEcriture> page = p.saisir(QStringLiteral("Sans file"), soutien::aujourdhui_a_l_ecole());
    ASSERT_TRUE(page);
    soutien::cliquer(page->bouton_enregistrer);
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(page->est_finie());
    EXPECT_EQ(page->bandeau->texte(), ressource::NI_FILE_NI_MIROIR);
    EXPECT_FALSE(p.ligne(QStringLiteral("Sans file")));
    page->reject();  // closed at the end of the case, as the list that opened it closes it
}

TEST(SaisieInstance, hors_ligne_gardee_puis_envoyee) {
    Poste p;
    api::client::ClientApi hors(QStringLiteral("http://127.0.0.1:1/api/v1"),
                                api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    hors.ecole = p.client->ecole;
    // The network gone under the list (a fault no person makes from the screen).
    p.ecran->client = &hors;
    int en_ligne = -1;
    QObject::connect(p.ecran, &ecran::EcranMetier::reseau, [&](bool oui) { en_ligne = oui; });
    QPointer<NouvelleEcriture> page = p.saisir(QStringLiteral("Saisie du soir"), soutien::aujourdhui_a_l_ecole());
    ASSERT_TRUE(page);
    soutien::cliquer(page->bouton_enregistrer);
    EXPECT_TRUE(page.isNull() || page->est_finie());
    EXPECT_EQ(p.ecran->bandeau->texte(), saisie_ecriture::GARDEE);
    EXPECT_EQ(en_ligne, 0);
    EXPECT_EQ(p.file->nombre(), 1);
    const std::optional<Json> locale = p.ligne(QStringLiteral("Saisie du soir"));
    ASSERT_TRUE(locale);
    EXPECT_EQ((*locale)["_local"], true);
    // The screen shows it waiting.
    bool vue = false;
    for (int r = 0; r < p.ecran->tableau->rowCount(); ++r)
        for (int c = 0; c < p.ecran->tableau->columnCount(); ++c)
            if (soutien::texte_de_cellule(p.ecran->tableau, r, c) == QLatin1String("Saisie du soir"))
                vue = vue || soutien::cellule_lue(p.ecran->tableau, r, 0).infobulle == ressource::A_ENVOYER;
    EXPECT_TRUE(vue);

    // Back online, an entry sent at once is said saved although the older one still waits: the
    // sentence follows this write's own outcome, not the queue.
    p.ecran->client = p.client.get();  // the network back
    page = p.saisir(QStringLiteral("Saisie du matin"), soutien::aujourdhui_a_l_ecole());
    ASSERT_TRUE(page);
    soutien::cliquer(page->bouton_enregistrer);
    EXPECT_EQ(p.ecran->bandeau->texte(), saisie_ecriture::ENREGISTREE);
    EXPECT_EQ(en_ligne, 1);
    EXPECT_EQ(p.file->nombre(), 1);
    // The replay sends the waiting one once; the instance numbers it.
    EXPECT_EQ(synchro::rejouer(*p.client, *p.file, p.banc.miroir.get()).envoyees, 1);
    EXPECT_EQ(p.file->nombre(), 0);
    const auto envoyee =
        demo().appeler(QStringLiteral("GET"),
                       QStringLiteral("/ressources/ecritures/") + valeurs::texte_de(*locale, "id") + QLatin1Char('/'),
                       nullptr, demo().jeton());
    ASSERT_EQ(envoyee.statut, 200);
    EXPECT_EQ(envoyee.json["statut"], "validee");
    EXPECT_FALSE(valeurs::texte_de(envoyee.json, "numero_piece").isEmpty());
}
