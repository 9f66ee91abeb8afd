// CTest label: notifications
// The notifications screen against the demo instance, each case on an account made for it with
// its own notifications: the subtitle's counts and the cells, the double-click that marks read
// before opening what the link names, the gestures kept on this workstation while the instance is
// stopped and replayed once it is back; then, on a raw server, a refusal, the right-click on a
// row that was not selected, an identifier that stays one path segment, and a read notification
// that sends nothing. Each screen is shown as the workspace builds it (no codes handed over: every
// link opens) and read by its menu's « Actualiser »; rows clicked and double-clicked, its buttons
// clicked, its menu's entries taken by the keyboard.
#include "ui/etablissement/notifications.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "synchro/synchro.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using namespace ui::etablissement;
using soutien::InstanceDemo;

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

const QString MOT_DE_PASSE = QStringLiteral("notif-essai-2026");

// An account of its own holding `avis` (the first the most recent); returns its identifier.
QString compte_avec(const Json& avis) {
    static int numero = 0;
    const QString identifiant = QStringLiteral("notifs") + QString::number(++numero);
    demo().creer_compte(Json{{"identifiant", identifiant.toStdString()},
                             {"mot_de_passe", MOT_DE_PASSE.toStdString()},
                             {"notifications", avis}});
    return identifiant;
}

Json avis(const char* titre, bool lu, const std::string& lien = {}, const char* quand = "") {
    return Json{{"titre", titre},
                {"corps", std::string("À propos de ") + titre},
                {"type_notif", "systeme"},
                {"type_display", "Système"},
                {"lien", lien},
                {"lu", lu},
                {"created_at", quand}};
}

// What the instance serves the account now: identifier -> read.
std::map<std::string, bool> servies(api::client::ClientApi& client) {
    std::map<std::string, bool> lues;
    const Json page = client.get(QStringLiteral("/notifications/"));
    for (const Json& n : page["results"]) lues[valeurs::texte_de(n, "id").toStdString()] = n["lu"] == true;
    return lues;
}

struct Poste {
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client;
    cache::Cache cache;
    attente::FileDattente file;
    std::vector<std::pair<bool, QString>> etats;  // every network state a screen said
    std::vector<std::pair<QString, QString>> ouverts;
    int changements = 0;

    explicit Poste(const QString& racine)
        : client(racine),
          cache(dossier.chemin(), QStringLiteral("notifs")),
          file(dossier.chemin(), QStringLiteral("notifs")) {}
    Poste(const QString& racine, api::client::Jetons jetons)
        : client(racine, std::move(jetons)),
          cache(dossier.chemin(), QStringLiteral("notifs")),
          file(dossier.chemin(), QStringLiteral("notifs")) {}

    std::unique_ptr<EcranNotifications> ecran(bool avec_file = true) {
        auto e = std::make_unique<EcranNotifications>(&client, nullptr, &cache);
        if (avec_file) e->file = &file;
        e->resize(1100, 700);
        QObject::connect(e.get(), &EcranNotifications::reseau,
                         [this](bool en_ligne, const QString& detail) { etats.emplace_back(en_ligne, detail); });
        QObject::connect(e.get(), &EcranNotifications::file_changee, [this] { ++changements; });
        QObject::connect(e.get(), &EcranNotifications::ouvrir_ressource,
                         [this](const QString& ressource, const QVariantMap& defauts) {
                             ouverts.emplace_back(ressource, defauts.value(QStringLiteral("_voir")).toString());
                         });
        soutien::montrer(*e);
        EXPECT_TRUE(soutien::actualiser_par_le_menu(*e));
        return e;
    }
    QStringList identifiants() {
        QStringList ids;
        for (const attente::Operation& op : file.file()) ids.append(op.identifiant);
        return ids;
    }
};

std::unique_ptr<Poste> poste_de(const QString& compte) {
    auto p = std::make_unique<Poste>(demo().racine_api());
    p->client.connecter(compte, MOT_DE_PASSE);
    return p;
}

// A double click on the title of row `rang`.
void double_clic(EcranNotifications& e, int rang) {
    const QModelIndex i = e.tableau->model()->index(rang, 2);
    e.tableau->scrollTo(i);
    const QPoint ici = e.tableau->visualRect(i).center();
    QTest::mouseClick(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(e.tableau->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QApplication::processEvents();
}

TEST(Notifications, sous_titre_cellules_et_bouton_tout_selon_ce_que_l_instance_sert) {
    const struct {
        Json avis;
        const char* sous_titre;
        bool tout;
    } cas[] = {
        {Json::array({avis("Seule", false)}), "1 notifications · 1 non lue", true},
        {Json::array({avis("A", false), avis("B", true), avis("C", false), avis("D", true), avis("E", true)}),
         "5 notifications · 2 non lues", true},
        {Json::array({avis("A", true), avis("B", true), avis("C", true), avis("D", true), avis("E", true)}),
         "5 notifications · 0 non lue", false},
        {Json::array(), "Rien à signaler.", false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.sous_titre);
        auto p = poste_de(compte_avec(c.avis));
        auto e = p->ecran();
        ASSERT_TRUE(e->servi.has_value()) << e->bandeau->texte().toStdString();
        EXPECT_EQ(e->entete->sous_titre->text(), QString::fromUtf8(c.sous_titre));
        EXPECT_EQ(e->tableau->rowCount(), static_cast<int>(c.avis.size()));
        EXPECT_EQ(e->bouton_tout->isEnabled(), c.tout);
        EXPECT_FALSE(e->bouton_lue->isEnabled());
        EXPECT_FALSE(e->bouton_ouvrir->isEnabled());
        ASSERT_EQ(p->etats.size(), 1u);
        EXPECT_TRUE(p->etats[0].first);
    }

    // The cells: the time-stamp in French, at the time written, the unread mark and the strong title.
    auto p = poste_de(compte_avec(Json::array({avis("Non lue", false, "", "2026-01-10T08:30:00Z"),
                                               Json{{"titre", "Lue"},
                                                    {"type_notif", "paiement"},
                                                    {"lu", true},
                                                    {"created_at", "2026-01-09T17:05:59.123456+01:00"}}})));
    auto e = p->ecran();
    ASSERT_EQ(e->tableau->rowCount(), 2);
    EXPECT_EQ(e->tableau->columnCount(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(tableau::titre_de_la_colonne(e->tableau, c).toUpper(), EcranNotifications::COLONNES()[c].toUpper());
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 0, 0), QStringLiteral("●"));
    EXPECT_EQ(soutien::cellule_lue(e->tableau, 0, 0).ton, QStringLiteral("accent"));
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 0, 1), QStringLiteral("10 janv. 2026, 08:30"));
    EXPECT_TRUE(soutien::cellule_lue(e->tableau, 0, 2).fort);
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 0, 3), QStringLiteral("À propos de Non lue"));
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 0, 4), QStringLiteral("Système"));
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 1, 0), QString());
    EXPECT_TRUE(soutien::cellule_lue(e->tableau, 1, 0).ton.isEmpty());
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 1, 1), QStringLiteral("9 janv. 2026, 17:05"));
    EXPECT_FALSE(soutien::cellule_lue(e->tableau, 1, 2).fort);
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 1, 4), QStringLiteral("paiement"));  // no label: the code
}

TEST(Notifications, le_double_clic_marque_lue_puis_ouvre_l_eleve_du_lien) {
    auto p0 = std::make_unique<Poste>(demo().racine_api());
    p0->client.connecter(demo().identifiant(), demo().mot_de_passe());
    const QString eleve =
        valeurs::texte_de(p0->client.get(QStringLiteral("/ressources/eleves/"),
                                         {{QStringLiteral("taille"), QStringLiteral("1")}})["results"][0],
                          "id");
    ASSERT_FALSE(eleve.isEmpty());
    auto p =
        poste_de(compte_avec(Json::array({avis("Absence", false, "/eleves/" + eleve.toStdString() + "/"),
                                          avis("Rapport", false, "/tableau-de-bord/rapports/"),
                                          avis("Ancienne", true, "/eleves/" + eleve.toStdString() + "/?onglet=1")})));
    auto e = p->ecran();
    ASSERT_EQ(e->tableau->rowCount(), 3);
    const QString absence = e->lignes[0].identifiant, rapport = e->lignes[1].identifiant;

    // A link that cannot be translated: "Ouvrir" stays off; the double-click only marks it read.
    soutien::cliquer_la_ligne(e->tableau, 1);
    EXPECT_TRUE(e->bouton_lue->isEnabled());
    EXPECT_FALSE(e->bouton_ouvrir->isEnabled());
    double_clic(*e, 1);
    EXPECT_TRUE(p->ouverts.empty());
    EXPECT_TRUE(servies(p->client)[rapport.toStdString()]);
    EXPECT_FALSE(servies(p->client)[absence.toStdString()]);
    EXPECT_EQ(e->entete->sous_titre->text(), QStringLiteral("3 notifications · 1 non lue"));

    // The pupil's: read on the instance, then opened.
    soutien::cliquer_la_ligne(e->tableau, 0);
    EXPECT_TRUE(e->bouton_ouvrir->isEnabled());
    double_clic(*e, 0);
    EXPECT_TRUE(servies(p->client)[absence.toStdString()]);
    ASSERT_EQ(p->ouverts.size(), 1u);
    EXPECT_EQ(p->ouverts[0], (std::pair{QStringLiteral("eleves"), eleve}));
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 0, 0), QString());
    EXPECT_EQ(e->entete->sous_titre->text(), QStringLiteral("3 notifications · 0 non lue"));
    EXPECT_FALSE(e->bouton_tout->isEnabled());
    EXPECT_TRUE(p->file.file().empty());
    EXPECT_EQ(p->changements, 0);

    // A read one opens its target (the query of the link left aside).
    double_clic(*e, 2);
    ASSERT_EQ(p->ouverts.size(), 2u);
    EXPECT_EQ(p->ouverts[1].second, eleve);
}

TEST(Notifications, l_instance_refuse_l_avis_d_un_autre_compte_et_l_inconnu) {
    const QString a = compte_avec(Json::array({avis("A", false)}));
    const QString b = compte_avec(Json::array({avis("B", false), avis("B2", false)}));
    auto pa = poste_de(a);
    auto pb = poste_de(b);
    const std::string de_a = servies(pa->client).begin()->first;
    for (const QString& chemin :
         {QStringLiteral("/notifications/") + QString::fromStdString(de_a) + QStringLiteral("/lue/"),
          QStringLiteral("/notifications/inconnue/lue/")}) {
        SCOPED_TRACE(chemin.toStdString());
        try {
            pb->client.post(chemin, Json{{"fait_le", "2026-01-10T08:30:00+00:00"}});
            ADD_FAILURE() << "accepté";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 404);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_FALSE(servies(pa->client)[de_a]);
    // "All read" reads the account's own and nobody else's.
    pb->client.post(QStringLiteral("/notifications/tout_lu/"), Json{{"fait_le", "2026-01-10T08:30:00+00:00"}});
    for (const auto& [id, lu] : servies(pb->client)) EXPECT_TRUE(lu) << id;
    EXPECT_FALSE(servies(pa->client)[de_a]);
}

TEST(Notifications, sans_instance_les_gestes_restent_sur_le_poste_puis_sont_rejoues) {
    // The demonstration account: its sign-in outlives a restart of the instance.
    auto p = std::make_unique<Poste>(demo().racine_api());
    p->client.connecter(demo().identifiant(), demo().mot_de_passe());
    auto e = p->ecran();
    const auto non_lues = [&e] {
        return static_cast<int>(std::count_if(e->lignes.begin(), e->lignes.end(),
                                              [](const api::etablissement::Notification& n) { return !n.lue; }));
    };
    const int total = static_cast<int>(e->lignes.size());
    const int avant = non_lues();
    ASSERT_GE(avant, 2);
    int rang = 0;
    while (e->lignes[rang].lue) ++rang;
    const QString une = e->lignes[rang].identifiant;
    // The instance comes back for the other cases whatever happens here.
    struct Retour {
        ~Retour() {
            if (demo().pid() == 0) demo().redemarrer();
        }
    } retour;
    demo().arreter();

    soutien::cliquer_la_ligne(e->tableau, rang);
    p->etats.clear();
    soutien::cliquer(e->bouton_lue);
    ASSERT_GE(p->etats.size(), 2u);
    EXPECT_EQ(p->etats[0], (std::pair{false, QStringLiteral("gardé sur ce poste")}));
    EXPECT_FALSE(p->etats.back().first);  // then the cache's age
    EXPECT_EQ(p->changements, 1);
    EXPECT_EQ(p->identifiants(), QStringList{QStringLiteral("lue:") + une});
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, rang, 0), QString());
    const QString apres_une = QString::number(total) + QStringLiteral(" notifications · ") +
                              QString::number(avant - 1) +
                              (avant - 1 > 1 ? QStringLiteral(" non lues") : QStringLiteral(" non lue"));
    EXPECT_EQ(e->entete->sous_titre->text(), apres_une);

    // Left and opened again, still without instance: read, from the cache written back.
    e.reset();
    e = p->ecran();
    ASSERT_TRUE(e->servi.has_value()) << e->bandeau->texte().toStdString();
    EXPECT_TRUE(e->lignes[rang].lue);
    EXPECT_EQ(non_lues(), avant - 1);
    EXPECT_EQ(e->entete->sous_titre->text(), apres_une);

    soutien::cliquer(e->bouton_tout);
    EXPECT_EQ(p->changements, 2);
    EXPECT_EQ(p->identifiants(), (QStringList{QStringLiteral("lue:") + une, QStringLiteral("lue:tout")}));
    EXPECT_EQ(e->entete->sous_titre->text(), QString::number(total) + QStringLiteral(" notifications · 0 non lue"));
    EXPECT_FALSE(e->bouton_tout->isEnabled());
    // The same gesture again (its button greyed now, the gesture itself) replaces the waiting one.
    e->tout_lu();
    EXPECT_EQ(p->file.file().size(), 2u);

    demo().redemarrer();
    const synchro::Rapport rapport = synchro::rejouer(p->client, p->file);
    EXPECT_EQ(rapport.envoyees, 2) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(p->file.file().empty());
    for (const auto& [id, lu] : servies(p->client)) EXPECT_TRUE(lu) << id;
}

TEST(Notifications, sans_file_les_gestes_ne_font_rien) {
    auto p = poste_de(compte_avec(Json::array({avis("Un", false)})));
    auto e = p->ecran(false);
    soutien::cliquer_la_ligne(e->tableau, 0);
    soutien::cliquer(e->bouton_lue);
    soutien::cliquer(e->bouton_tout);
    e->marquer_lue();  // and the gestures themselves, whatever their buttons say
    e->tout_lu();
    EXPECT_FALSE(servies(p->client).begin()->second);
    EXPECT_TRUE(e->bandeau->isHidden());
    EXPECT_EQ(e->entete->sous_titre->text(), QStringLiteral("1 notifications · 1 non lue"));
}

QByteArray http(const char* statut, const QByteArray& corps) {
    return QByteArray("HTTP/1.1 ") + statut + "\r\nContent-Type: application/json\r\nConnection: close\r\n" +
           "Content-Length: " + QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
}

// A raw server serving one list of notifications, recording each POST's target, and answering
// them with `reponse`.
struct Brut {
    std::mutex garde;
    QList<QByteArray> posts;
    QByteArray reponse = http("403 Forbidden", QByteArray(R"({"detail": "Vous ne pouvez pas faire ça"})"));
    QByteArray liste = R"([{"id": "a/b?c#d", "titre": "Barré", "lu": false, "lien": "/eleves/0123abcd-ef/"},
                          {"id": "..", "titre": "Points", "lu": false},
                          {"id": "lue1", "titre": "Déjà lue", "lu": true, "lien": "/parents/abcdef0123/"},
                          7])";
    soutien::ServeurBrut serveur{[this](soutien::ServeurBrut&, int fd, const QByteArray& requete) {
        const QByteArray ligne = requete.left(requete.indexOf("\r\n"));
        QByteArray r;
        {
            std::lock_guard<std::mutex> l(garde);
            if (ligne.startsWith("POST ")) {
                posts.append(ligne.split(' ').value(1));
                r = reponse;
            } else {
                r = http("200 OK", liste);
            }
        }
        soutien::ServeurBrut::ecrire(fd, r);
    }};
    QList<QByteArray> envoyes() {
        std::lock_guard<std::mutex> l(garde);
        return posts;
    }
};

TEST(Notifications, refus_clic_droit_identifiant_encode_et_lue_sans_envoi) {
    Brut brut;
    Poste p(QString::fromUtf8(brut.serveur.adresse()) + QStringLiteral("/api/v1"),
            api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    auto e = p.ecran();
    ASSERT_EQ(e->tableau->rowCount(), 3);  // the item that is no object skipped
    EXPECT_EQ(e->entete->sous_titre->text(), QStringLiteral("3 notifications · 2 non lues"));

    // A right-click on the second row, not selected, selects it; its "Marquer lue" acts on it.
    soutien::cliquer_la_ligne(e->tableau, 0);
    const QRect deuxieme = e->tableau->visualRect(e->tableau->model()->index(1, 2));
    QPointer<widgets::MenuContextuel> menu = e->menu_contextuel(deuxieme.center());
    EXPECT_EQ(widgets::lignes_choisies(e->tableau), QList<int>{1});
    EXPECT_FALSE(menu->libelles().contains(QStringLiteral("Ouvrir")));  // no link
    QAction* lue = menu->entree(QStringLiteral("Marquer lue"));
    ASSERT_NE(lue, nullptr);
    ASSERT_TRUE(lue->isEnabled());
    EXPECT_TRUE(menu->entree(QStringLiteral("Tout marquer lu"))->isEnabled());
    ASSERT_TRUE(soutien::prendre_l_entree(menu, QStringLiteral("Marquer lue"), e->tableau, deuxieme.center()));
    ASSERT_EQ(brut.envoyes().size(), 1);
    EXPECT_EQ(brut.envoyes()[0], QByteArray("/api/v1/notifications/%2E%2E/lue/"));
    // Refused: still unread, nothing queued, the server's sentence in the banner.
    EXPECT_FALSE(e->lignes[1].lue);
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 1, 0), QStringLiteral("●"));
    EXPECT_TRUE(p.file.file().empty());
    EXPECT_EQ(p.changements, 0);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("L'établissement a répondu : Vous ne pouvez pas faire ça"));
    delete menu.data();

    // An identifier holding "/", "?" and "#" stays one segment.
    soutien::cliquer_la_ligne(e->tableau, 0);
    soutien::cliquer(e->bouton_lue);
    ASSERT_EQ(brut.envoyes().size(), 2);
    EXPECT_EQ(brut.envoyes()[1], QByteArray("/api/v1/notifications/a%2Fb%3Fc%23d/lue/"));

    // A read one: its menu entry is off, and opening it sends nothing.
    const QRect troisieme = e->tableau->visualRect(e->tableau->model()->index(2, 2));
    menu = e->menu_contextuel(troisieme.center());
    EXPECT_FALSE(menu->entree(QStringLiteral("Marquer lue"))->isEnabled());
    EXPECT_TRUE(menu->libelles().contains(QStringLiteral("Ouvrir")));
    delete menu.data();
    EXPECT_FALSE(e->bouton_lue->isEnabled());
    double_clic(*e, 2);
    EXPECT_EQ(brut.envoyes().size(), 2);
    ASSERT_EQ(p.ouverts.size(), 1u);
    EXPECT_EQ(p.ouverts[0], (std::pair{QStringLiteral("parents"), QStringLiteral("abcdef0123")}));

    // Accepted: "all read" goes to its own address and shows every row read.
    {
        std::lock_guard<std::mutex> l(brut.garde);
        brut.reponse = http("200 OK", R"({"lues": 2})");
    }
    soutien::cliquer(e->bouton_tout);
    ASSERT_EQ(brut.envoyes().size(), 3);
    EXPECT_EQ(brut.envoyes()[2], QByteArray("/api/v1/notifications/tout_lu/"));
    EXPECT_TRUE(p.file.file().empty());
}

}  // namespace
