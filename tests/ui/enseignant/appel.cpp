// CTest label: appel
// The roll-call screen: its summary, the classes from the school office or the teacher's own,
// a close sent online and kept offline under one operation per class and day, the class rebuilt
// from the mirror, a closed year, and the answers the instance does not give (a refusal with its
// detail, an accepted close answered without the roll call).
#include "ui/enseignant/appel.h"

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using api::enseignant::LigneAppel;
using appel::EcranAppel;

LigneAppel ligne(const char* statut) {
    LigneAppel l;
    l.statut = QString::fromLatin1(statut);
    return l;
}

TEST(AppelRegles, le_compte_et_l_identifiant) {
    struct Cas {
        std::vector<const char*> statuts;
        QString attendu;
    };
    std::vector<const char*> classe(28, "present");
    classe.push_back("retard");
    classe.push_back("absent");
    const std::vector<Cas> cas = {
        {{}, QStringLiteral("0 présent")},
        {{"present"}, QStringLiteral("1 présent")},
        {{"present", "present"}, QStringLiteral("2 présents")},
        {{"retard", "absent", "absent", "absent"}, QStringLiteral("0 présent · 1 retard · 3 absents")},
        {classe, QStringLiteral("28 présents · 1 retard · 1 absent")},
        {{"present", "excuse"}, QStringLiteral("1 présent")},
    };
    for (const Cas& c : cas) {
        QList<LigneAppel> lignes;
        for (const char* s : c.statuts) lignes << ligne(s);
        EXPECT_EQ(appel::compter(lignes), c.attendu);
    }
    EXPECT_EQ(appel::identifiant_operation(QStringLiteral("X"), QStringLiteral("2026-01-12")),
              QStringLiteral("appel:X:2026-01-12"));
}

struct Poste {
    soutien::DossierTemporaire dossier;
    cache::Cache cache{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    attente::FileDattente file{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    capacites::Capacites capacites;
    std::vector<std::pair<bool, QString>> reseau;
    int files = 0;

    std::unique_ptr<EcranAppel> ecran(api::client::ClientApi& client, miroir::Miroir* miroir = nullptr) {
        auto e = std::make_unique<EcranAppel>(&client, &capacites, &cache);
        e->file = &file;
        e->miroir = miroir;
        QObject::connect(e.get(), &ecran::EcranMetier::reseau,
                         [this](bool l, const QString& d) { reseau.emplace_back(l, d); });
        QObject::connect(e.get(), &EcranAppel::file_changee, [this] { ++files; });
        e->resize(1000, 700);
        soutien::montrer(*e);
        return e;
    }
};

QComboBox* statut(EcranAppel& e, int rang) {
    return qobject_cast<QComboBox*>(e.tableau->cellWidget(rang, appel::COL_STATUT));
}

// The roll call opened as the teacher opens it: its row of the panel clicked in his workspace,
// on the screens' clock `horloge` (set before, as no person sets a clock); nullptr when it did
// not show its classes and pupils.
EcranAppel* ouvrir_l_appel(espace::Espace& espace, horloge::Horloge& horloge) {
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : espace.codes_des_ecrans) espace.ecran_de(code);
    for (ecran::EcranMetier* e : espace.findChildren<ecran::EcranMetier*>()) e->horloge = &horloge;
    if (!parcours::ouvrir_le_code(espace, QStringLiteral("appel"))) return nullptr;
    auto* e = qobject_cast<EcranAppel*>(espace.pages->currentWidget());
    if (!e || !parcours::attendre([e] { return e->choix_classe_->count() > 0 && e->tableau->rowCount() > 1; }))
        return nullptr;
    return e;
}

TEST(AppelInstance, l_enseignant_ferme_l_appel_en_ligne_puis_sans_reseau) {
    parcours::PosteEnseignant poste;
    soutien::InstanceDemo& instance = poste.instance;
    api::client::ClientApi& client = *poste.client;
    // A day with lessons: a holiday has no roll call. The screens' clock on it (no person sets it).
    const QDate jour = soutien::caler_sur_un_jour_de_classe(instance);
    soutien::HorlogeFactice horloge(QDateTime(jour, QTime(12, 0)).toMSecsSinceEpoch());
    EcranAppel* e = ouvrir_l_appel(*poste.espace, horloge);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->choix_jour->date(), jour);
    std::vector<std::pair<bool, QString>> reseau;
    int files = 0;
    QObject::connect(e, &ecran::EcranMetier::reseau, e, [&](bool l, const QString& d) { reseau.emplace_back(l, d); });
    QObject::connect(e, &EcranAppel::file_changee, e, [&] { ++files; });

    // The school office's list refused to the teacher: his own classes, in the server's order.
    QStringList attendues;
    for (const auto& c : api::enseignant::enseignement(client).first.classes)
        attendues << api::etablissement::ClasseBreve{c.identifiant, c.nom, c.ecole}.libelle();
    QStringList listees;
    for (int i = 0; i < e->choix_classe_->count(); ++i) listees << e->choix_classe_->itemText(i);
    EXPECT_EQ(listees, attendues);
    ASSERT_GT(e->tableau->rowCount(), 1);
    EXPECT_TRUE(e->bouton_cloturer->isEnabled());

    // One pupil marked absent among those present: one absence created, in the instance's rows.
    int rang = -1;
    for (int i = 0; i < e->tableau->rowCount() && rang < 0; ++i)
        if (statut(*e, i)->currentData().toString() == QLatin1String("present")) rang = i;
    ASSERT_GE(rang, 0);
    e->tableau->scrollTo(e->tableau->model()->index(rang, 0));
    ASSERT_TRUE(soutien::choisir_au_clavier(statut(*e, rang), 2));
    const QString eleve = e->lignes().at(rang).eleve;
    const QString nom = e->classe()->nom;
    const QString le_jour = e->jour();
    soutien::cliquer(e->bouton_cloturer);
    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("Appel clôturé pour ") + nom + QStringLiteral(" : 1 absence enregistrée."));
    EXPECT_EQ(poste.file->nombre(), 0);
    api::client::ClientApi direction(instance.racine_api());
    direction.connecter(instance.identifiant(), instance.mot_de_passe());
    int trouvees = 0;
    for (const Json& a : direction.pages(QStringLiteral("/ressources/absences/")))
        if (valeurs::texte_de(a, "eleve") == eleve && valeurs::texte_de(a, "date") == le_jour) ++trouvees;
    EXPECT_EQ(trouvees, 1);
    // The same close again changes nothing, and says the absence it holds.
    soutien::cliquer(e->bouton_cloturer);
    EXPECT_TRUE(e->bandeau->texte().contains(QStringLiteral(" absent"))) << e->bandeau->texte().toStdString();
    EXPECT_TRUE(e->bandeau->texte().contains(QStringLiteral("déjà enregistré"))) << e->bandeau->texte().toStdString();

    // The instance stopped: two closes leave one operation, holding the second.
    instance.arreter();
    ASSERT_TRUE(soutien::choisir_au_clavier(statut(*e, rang), 1));
    soutien::cliquer(e->bouton_cloturer);
    ASSERT_TRUE(soutien::choisir_au_clavier(statut(*e, rang), 0));
    soutien::cliquer(e->bouton_cloturer);
    const auto attente = poste.file->file();
    ASSERT_EQ(attente.size(), 1u);
    const QString operation = appel::identifiant_operation(e->classe()->identifiant, le_jour);
    EXPECT_EQ(attente.front().identifiant, operation);
    EXPECT_EQ(attente.front().corps["lignes"][rang]["statut"], "present");
    EXPECT_EQ(files, 2);
    ASSERT_FALSE(reseau.empty());
    EXPECT_EQ(reseau.back(), (std::pair<bool, QString>{false, QStringLiteral("gardé sur ce poste")}));
    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));

    // The workstation opened again, still offline: the waiting roll call is what the screen reads
    // back.
    const QDate jour_choisi = e->choix_jour->date();
    poste.espace.reset();
    espace::OptionsEspace options;
    options.dossier = poste.dossier.chemin();
    poste.espace = std::make_unique<espace::Espace>(&client, &poste.capacites, &poste.marque, poste.cache.get(),
                                                    poste.file.get(), nullptr, nullptr, options);
    poste.espace->resize(1280, 800);
    soutien::montrer(*poste.espace);
    EcranAppel* rouvert = ouvrir_l_appel(*poste.espace, horloge);
    ASSERT_NE(rouvert, nullptr);
    ASSERT_EQ(rouvert->choix_jour->date(), jour_choisi);
    EXPECT_TRUE(rouvert->entete->sous_titre->text().endsWith(
        QStringLiteral(" · appel gardé sur ce poste, en attente du réseau")))
        << rouvert->entete->sous_titre->text().toStdString();
    EXPECT_EQ(statut(*rouvert, rang)->currentData().toString(), QStringLiteral("present"));

    // The replay sends it once: the absence is erased again.
    instance.redemarrer();
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    synchro::rejouer(client, *poste.file);
    EXPECT_EQ(poste.file->nombre(), 0);
    direction.connecter(instance.identifiant(), instance.mot_de_passe());
    trouvees = 0;
    for (const Json& a : direction.pages(QStringLiteral("/ressources/absences/")))
        if (valeurs::texte_de(a, "eleve") == eleve && valeurs::texte_de(a, "date") == le_jour) ++trouvees;
    EXPECT_EQ(trouvees, 0);
}

// A server of our own for what the instance does not answer: a refusal with its detail, an
// accepted close answered without the roll call, the lists offline.
struct Brut : ::testing::Test {
    soutien::ServeurLocal serveur;
    int statut_cloture = 200;
    std::string reponse_cloture = "[]";
    // The handlers, then the start: the client below takes the port the server was given.
    QString preparer() {
        serveur.serveur.Get("/api/v1/classes-etablissement/", [](const httplib::Request&, httplib::Response& r) {
            r.status = 403;
            r.set_content(R"({"detail": "Réservé au personnel."})", "application/json");
        });
        serveur.serveur.Get("/api/v1/mes-classes/", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"classes": [{"id": "c1", "nom": "6e A", "effectif": 2}, {"id": "c2", "nom": "5e B"}]})",
                          "application/json");
        });
        serveur.serveur.Get(R"(/api/v1/classes/c1/appel/)", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(
                Json{{"classe", "c1"},
                     {"classe_nom", "6e A"},
                     {"date", q.get_param_value("date")},
                     {"lignes", Json::array({Json{{"eleve", "e1"}, {"nom_complet", "Awa Sow"}, {"statut", "present"}},
                                             Json{{"eleve", "e2"},
                                                  {"nom_complet", "Ali Ba"},
                                                  {"statut", "retard"},
                                                  {"justifiee", true}}})}}
                    .dump(),
                "application/json");
        });
        serveur.serveur.Post(R"(/api/v1/classes/c1/appel/)", [this](const httplib::Request&, httplib::Response& r) {
            r.status = statut_cloture;
            r.set_content(reponse_cloture, "application/json");
        });
        serveur.demarrer();
        return serveur.adresse() + QStringLiteral("/api/v1");
    }
    api::client::ClientApi client{preparer(), api::client::Jetons(QStringLiteral("acces"))};
};

TEST_F(Brut, un_refus_une_reponse_sans_appel_et_la_lecture_sans_reseau) {
    Poste poste;
    auto e = poste.ecran(client);
    // No workspace opens on a server of our own: the screen loaded as the workspace loads it.
    e->charger();
    ASSERT_EQ(e->tableau->rowCount(), 2) << e->bandeau->texte().toStdString() << " | "
                                         << e->entete->sous_titre->text().toStdString();
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 1, appel::COL_NOTE), QStringLiteral("Absence justifiée"));
    EXPECT_EQ(e->compte->text(), QStringLiteral("1 présent · 1 retard"));

    // A refusal: its detail after "L'établissement a répondu : ", nothing queued, marks kept.
    statut_cloture = 409;
    reponse_cloture = R"({"detail": "L'année scolaire 2024-2025 est close : on n'y fait plus l'appel."})";
    ASSERT_TRUE(soutien::choisir_au_clavier(statut(*e, 0), 2));
    soutien::cliquer(e->bouton_cloturer);
    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("L'établissement a répondu : L'année scolaire 2024-2025 est close : on "
                             "n'y fait plus l'appel."));
    EXPECT_EQ(poste.file.nombre(), 0);
    EXPECT_EQ(statut(*e, 0)->currentData().toString(), QStringLiteral("absent"));

    // Accepted, answered with no roll call: the lines as sent are drawn and kept, the link said up.
    statut_cloture = 200;
    reponse_cloture = "[]";
    poste.reseau.clear();
    soutien::cliquer(e->bouton_cloturer);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Appel clôturé pour 6e A."));
    ASSERT_FALSE(poste.reseau.empty());
    EXPECT_EQ(poste.reseau.back(), (std::pair<bool, QString>{true, QString()}));
    EXPECT_EQ(statut(*e, 0)->currentData().toString(), QStringLiteral("absent"));
    const auto garde = poste.cache.lire(client.racine(), api::enseignant::chemin_appel("c1", e->jour()), client.ecole);
    ASSERT_TRUE(garde.has_value());
    EXPECT_EQ(garde->charge["lignes"][0]["statut"], "absent");

    // Offline: the office list was refused and never kept, the teacher's list is (mend); the
    // roll call is read from what was kept.
    serveur.arreter();
    auto hors_ligne = poste.ecran(client);
    hors_ligne->horloge = e->horloge;  // the same clock: the same day
    // No workspace opens on a server of our own: the screen loaded as the workspace loads it.
    hors_ligne->charger();
    ASSERT_EQ(hors_ligne->choix_jour->date(), e->choix_jour->date());
    EXPECT_TRUE(hors_ligne->bandeau->isHidden()) << hors_ligne->bandeau->texte().toStdString();
    EXPECT_EQ(hors_ligne->choix_classe_->count(), 2);
    EXPECT_EQ(statut(*hors_ligne, 0)->currentData().toString(), QStringLiteral("absent"));
    EXPECT_TRUE(hors_ligne->entete->sous_titre->text().endsWith(QStringLiteral(" · lu sans réseau")));

    // Another class, never read: its pupils from the mirror, present unless the mirror holds that
    // day's absence of theirs (closing again would otherwise erase it); none, the no-data state.
    miroir::Miroir m(poste.dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    m.poser(QStringLiteral("eleves"),
            std::vector<Json>{Json{{"id", "x2"}, {"nom_complet", "Zoé"}, {"classe", "c2"}},
                              Json{{"id", "x1"}, {"nom_complet", "Adam"}, {"classe", "c2"}, {"matricule", "M-1"}},
                              Json{{"id", "x3"}, {"nom_complet", "Bintou"}, {"classe", "c2"}}});
    const std::string jour = hors_ligne->jour().toStdString();
    m.poser(
        QStringLiteral("absences"),
        std::vector<Json>{
            Json{{"id", "a1"},
                 {"eleve", "x2"},
                 {"classe", "c2"},
                 {"date", jour},
                 {"type_absence", "absence"},
                 {"statut", "justifiee"}},
            Json{{"id", "a2"},
                 {"eleve", "x3"},
                 {"classe", "c2"},
                 {"date", jour},
                 {"type_absence", "retard"},
                 {"statut", "non_justifiee"}},
            // Another day's, and another class's the same day: neither counts.
            Json{{"id", "a3"}, {"eleve", "x1"}, {"classe", "c2"}, {"date", "2020-01-06"}, {"type_absence", "absence"}},
            Json{{"id", "a4"}, {"eleve", "x1"}, {"classe", "c9"}, {"date", jour}, {"type_absence", "absence"}}});
    hors_ligne->miroir = &m;
    poste.reseau.clear();
    soutien::prendre(hors_ligne->choix_classe_, 1, hors_ligne.get());
    ASSERT_EQ(hors_ligne->tableau->rowCount(), 3);
    EXPECT_EQ(soutien::texte_de_cellule(hors_ligne->tableau, 0, 0), QStringLiteral("Adam"));
    const std::pair<QString, QString> attendus[] = {{QStringLiteral("Adam"), QStringLiteral("present")},
                                                    {QStringLiteral("Bintou"), QStringLiteral("retard")},
                                                    {QStringLiteral("Zoé"), QStringLiteral("absent")}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(soutien::texte_de_cellule(hors_ligne->tableau, r, 0), attendus[r].first);
        EXPECT_EQ(statut(*hors_ligne, r)->currentData().toString(), attendus[r].second) << r;
    }
    m.retirer(QStringLiteral("absences"),
              {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4")});
    m.retirer(QStringLiteral("eleves"), {QStringLiteral("x3")});
    EXPECT_EQ(poste.reseau.back(), (std::pair<bool, QString>{false, QStringLiteral("classe du miroir")}));
    EXPECT_TRUE(hors_ligne->entete->sous_titre->text().endsWith(QStringLiteral(" · lu sans réseau")));
    m.retirer(QStringLiteral("eleves"), {QStringLiteral("x1"), QStringLiteral("x2")});
    // Read again: the class taken once more, after the other one.
    soutien::prendre(hors_ligne->choix_classe_, 0, hors_ligne.get());
    soutien::prendre(hors_ligne->choix_classe_, 1, hors_ligne.get());
    EXPECT_EQ(hors_ligne->tableau->rowCount(), 0);
    EXPECT_FALSE(hors_ligne->bouton_cloturer->isEnabled());
    // The day as the screen writes it: a read.
    EXPECT_EQ(hors_ligne->entete->sous_titre->text(),
              QStringLiteral("5e B · ") + essai::acces(*hors_ligne)._jour_lisible() +
                  QStringLiteral(" · sans réseau, et cette classe n'a jamais été lue sur ce poste"));
    EXPECT_EQ(poste.reseau.back(), (std::pair<bool, QString>{false, QStringLiteral("aucune donnée enregistrée")}));
    // A synchronisation only marks the roll call stale.
    EXPECT_FALSE(hors_ligne->relire_apres_synchro());
}

TEST_F(Brut, la_liste_des_statuts_reste_entiere_dans_un_ecran_etroit) {
    // The screen beside an open panel at 1024 pixels: the table's fitting once narrowed the list
    // to an empty cell's width, and "Présent" read "Prése". The workstation's style sheet, whose
    // padding and arrow make the list wider than the header.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    const soutien::ThemePose clair(QStringLiteral("clair"));
    Poste poste;
    auto e = poste.ecran(client);
    // No workspace opens on a server of our own: the screen loaded as the workspace loads it.
    e->charger();
    ASSERT_EQ(e->tableau->rowCount(), 2);
    e->resize(700, 480);
    e->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (int rang = 0; rang < 2; ++rang) {
        QComboBox* liste = statut(*e, rang);
        EXPECT_GE(liste->width(), liste->sizeHint().width()) << rang;
        EXPECT_GE(e->tableau->columnWidth(appel::COL_STATUT), liste->sizeHint().width()) << rang;
    }
}

TEST_F(Brut, une_annee_close_se_lit_sans_se_cloturer) {
    Poste poste;
    annees::AnneeRegardee close;
    close.libelle = QStringLiteral("2024-2025");
    close.ids = {QStringLiteral("a0")};
    close.active = false;
    close.cloturee = true;
    client.annee = close;
    auto e = poste.ecran(client);
    // No workspace opens on a server of our own: the screen loaded as the workspace loads it.
    e->charger();
    const QString raison = annees::lecture_seule(client);
    ASSERT_FALSE(raison.isEmpty());
    EXPECT_TRUE(e->entete->sous_titre->text().endsWith(QStringLiteral(" · ") + raison));
    EXPECT_FALSE(e->bouton_cloturer->isEnabled());
    EXPECT_EQ(e->bouton_cloturer->toolTip(), raison);
    const auto envois = [this] {
        int n = 0;
        for (const auto& r : serveur.recues()) n += r.methode == "POST";
        return n;
    };
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendEvent(e.get(), &touche);
    EXPECT_EQ(envois(), 0);
    EXPECT_EQ(poste.file.nombre(), 0);
    soutien::cliquer(e->bouton_tous);
    EXPECT_EQ(e->compte->text(), QStringLiteral("2 présents"));
}

}  // namespace
