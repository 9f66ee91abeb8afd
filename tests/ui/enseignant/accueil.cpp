// CTest label: accueil
// The home screen: the teacher's day in the server's order, the figures of a person who does not
// teach counted in the local copy by rights, the greeting offline, and the card shown when no
// block has anything to say; each read in the person's workspace, opened from its menu and read
// again by F5.
#include "ui/enseignant/accueil.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/monnaie.h"
#include "soutien/acces/enseignant.h"
#include "soutien/acces/etablissement.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using accueil::EcranAccueil;
using api::enseignant::Creneau;

// 2026-01-14 is a Wednesday (noon UTC).
constexpr qint64 MERCREDI = 1768392000000;

// The figures of a row as (label, value, precision, tone).
struct Chiffre {
    QString libelle, valeur, precision, ton;
    bool operator==(const Chiffre&) const = default;
};
std::vector<Chiffre> chiffres_de(const widgets::GrilleDeCartes* grille) {
    std::vector<Chiffre> r;
    for (QWidget* w : grille->cartes) {
        auto* carte = qobject_cast<widgets::CarteChiffre*>(w);
        if (!carte) continue;
        const QString ton = carte->pictogramme->ton == QLatin1String("accent") ? QString() : carte->pictogramme->ton;
        r.push_back({carte->etiquette->text(), carte->valeur->text(), carte->precision->text(), ton});
    }
    return r;
}
QStringList libelles_de(const widgets::GrilleDeCartes* rangee) {
    QStringList r;
    for (const Chiffre& c : chiffres_de(rangee)) r << c.libelle;
    return r;
}
QString titre_de(const QWidget* carte) {
    const auto* t = carte->findChild<QLabel*>(QStringLiteral("TitreCarte"));
    return t ? t->text() : QString();
}
QStringList titres_des_cartes(QHBoxLayout* rangee) {
    QStringList r;
    for (int i = 0; i < rangee->count(); ++i)
        if (auto* carte = qobject_cast<widgets::Carte*>(rangee->itemAt(i)->widget())) r << titre_de(carte);
    return r;
}
QString M(const char* t) { return QString::fromUtf8(t).toUpper(); }

// The mirror's figures are counted beside the window: a load is over once they are shown.
bool chiffres_poses(const EcranAccueil& ecran) {
    return soutien::attendre([&] { return !ecran.chiffres_en_attente(); }, 20000);
}

std::optional<capacites::Capacites> capacites_de(api::client::ClientApi& client) {
    return api::instance::demander_capacites(client);
}

// A small copy of the school: three pupils, two classes, absences and receipts.
void petite_ecole(miroir::Miroir& miroir, const QString& ecole) {
    auto ligne = [&](const char* id, Json j) {
        j["id"] = id;
        j["ecole"] = json::utf8(ecole);
        return j;
    };
    miroir.poser(QStringLiteral("eleves"), std::vector<Json>{ligne("e1", {}), ligne("e2", {}), ligne("e3", {})});
    miroir.poser(QStringLiteral("classes"), std::vector<Json>{ligne("c1", {}), ligne("c2", {})});
    miroir.poser(QStringLiteral("absences"),
                 std::vector<Json>{ligne("a1", {{"date", "2026-01-07"}, {"statut", "en_attente"}}),
                                   ligne("a2", {{"date", "2026-01-08"}, {"statut", "en_attente"}}),
                                   ligne("a3", {{"date", "2026-01-02"}, {"statut", "justifiee"}})});
    miroir.poser(
        QStringLiteral("encaissements"),
        std::vector<Json>{
            ligne("p1", {{"date_paiement", "2026-01-05T10:00:00+00:00"}, {"montant", 150000}, {"statut", "paye"}}),
            ligne("p2", {{"date_paiement", "2026-01-09"}, {"montant", "25000"}}),
            ligne("p3", {{"date_paiement", "2026-01-10"}, {"montant", 999}, {"statut", "annule"}}),
            ligne("p4", {{"date_paiement", "2025-12-20"}, {"montant", 5000}, {"statut", "paye"}})});
}

// The full labels of the chart in the chart card titled `titre` of a row, empty without one.
QStringList libelles_du_graphique(QHBoxLayout* rangee, const QString& titre) {
    for (int i = 0; i < rangee->count(); ++i) {
        auto* carte = qobject_cast<widgets::Carte*>(rangee->itemAt(i)->widget());
        if (!carte || titre_de(carte) != titre) continue;
        auto* vue = carte->findChild<QChartView*>();
        if (!vue) return {};
        for (QAbstractAxis* axe : vue->chart()->axes(Qt::Horizontal))
            if (auto* c = qobject_cast<QBarCategoryAxis*>(axe)) return c->property("libelles").toStringList();
    }
    return {};
}

struct Accueil : ::testing::Test {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    soutien::HorlogeFactice horloge{MERCREDI};
};

// The home of the workspace `e`, opened from its menu, on the screens' clock `h` when given (set
// before, as no person sets a clock), then read again by F5 with `reseau` told of what its load
// says of the network. Nullptr when the menu has no home.
EcranAccueil* l_accueil(espace::Espace& e, horloge::Horloge* h = nullptr,
                        std::vector<std::pair<bool, QString>>* reseau = nullptr) {
    auto* ecran = soutien::ouvrir_du_menu<EcranAccueil>(e, QStringLiteral("accueil"));
    if (!ecran) return nullptr;
    if (h) {
        // Every screen made first (each is made at its first opening), so that each takes the clock.
        for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
        for (ecran::EcranMetier* m : e.findChildren<ecran::EcranMetier*>()) m->horloge = h;
    }
    if (reseau)
        QObject::connect(ecran, &ecran::EcranMetier::reseau, ecran,
                         [reseau](bool l, const QString& d) { reseau->emplace_back(l, d); });
    soutien::actualiser(e);
    return ecran;
}

TEST_F(Accueil, l_enseignant_lit_les_cours_du_jour_dans_l_ordre_du_serveur) {
    cache::Cache cache(dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    api::client::ClientApi client(instance.racine_api());
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const capacites::Capacites capacites = capacites_de(client).value();
    std::vector<std::pair<bool, QString>> reseau;
    auto poste = std::make_unique<soutien::EspaceOuvert>(&client, &cache, nullptr, dossier.chemin(), QSize(1280, 800),
                                                         &capacites);
    EcranAccueil* ecran = l_accueil(*poste->e, &horloge, &reseau);
    ASSERT_NE(ecran, nullptr);

    const auto [compte, _] = api::enseignant::qui_suis_je(client);
    EXPECT_EQ(ecran->entete->titre->text(), QStringLiteral("Bonjour ") + compte.nom_complet);
    QStringList sous{compte.role, compte.noms_ecoles().join(QStringLiteral(", "))};
    sous.removeAll(QString());
    EXPECT_EQ(ecran->entete->sous_titre->text(), sous.join(QStringLiteral(" · ")));
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_TRUE(reseau[0].first);

    // Wednesday's lessons as the server sends them, never sorted again.
    QStringList attendues;
    for (const Creneau& c : api::enseignant::emploi_du_temps(client).first)
        if (c.jour == 2) attendues << essai::Acces<EcranAccueil>::_ligne(c);
    ASSERT_FALSE(attendues.isEmpty()) << "the demo teacher teaches on Wednesdays";
    EXPECT_FALSE(ecran->carte_jour->isHidden());
    EXPECT_EQ(ecran->liste_jour->text(), attendues.join(QLatin1Char('\n')));
    EXPECT_TRUE(attendues.first().contains(QStringLiteral("  ·  ")));
    // No mirror: the teacher's own figures from the server.
    const auto classes = api::enseignant::enseignement(client).first.classes;
    long long eleves = 0;
    for (const auto& c : classes) eleves += c.effectif;
    EXPECT_EQ(chiffres_de(ecran->chiffres),
              (std::vector<Chiffre>{{M("Classes"), QString::number(classes.size()), {}, {}},
                                    {M("Élèves"), QString::number(eleves), {}, {}}}));
    EXPECT_TRUE(ecran->carte_defaut.isNull());

    // Another day, its own lessons: the clock moved on (no person moves it), then F5.
    horloge.poser(MERCREDI + 4 * 86400000LL);  // Sunday
    QStringList dimanche;
    for (const Creneau& c : api::enseignant::emploi_du_temps(client).first)
        if (c.jour == 6) dimanche << essai::Acces<EcranAccueil>::_ligne(c);
    soutien::actualiser(*poste->e);
    EXPECT_EQ(ecran->liste_jour->text(),
              dimanche.isEmpty() ? QStringLiteral("Aucun cours dimanche.") : dimanche.join(QLatin1Char('\n')));
    poste.reset();

    // The instance stopped, the account kept but not the timetable: greeting, source, sentence.
    soutien::DossierTemporaire autre;
    cache::Cache seul_le_compte(autre.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    api::enseignant::qui_suis_je(client, &seul_le_compte);
    instance.arreter();
    reseau.clear();
    poste = std::make_unique<soutien::EspaceOuvert>(&client, &seul_le_compte, nullptr, autre.chemin(), QSize(1280, 800),
                                                    &capacites);
    EcranAccueil* hors_ligne = l_accueil(*poste->e, &horloge, &reseau);
    ASSERT_NE(hors_ligne, nullptr);
    EXPECT_EQ(hors_ligne->entete->titre->text(), QStringLiteral("Bonjour ") + compte.nom_complet);
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_FALSE(reseau[0].first);
    EXPECT_TRUE(reseau[0].second.startsWith(QStringLiteral("dernière mise à jour ")));
    EXPECT_EQ(hors_ligne->liste_jour->text(), accueil::JOURNEE_INDISPONIBLE);
    poste.reset();

    // Nothing kept at all: the base's banner, the greeting untouched.
    soutien::DossierTemporaire rien;
    cache::Cache vide(rien.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    poste =
        std::make_unique<soutien::EspaceOuvert>(&client, &vide, nullptr, rien.chemin(), QSize(1280, 800), &capacites);
    EcranAccueil* sans_rien = l_accueil(*poste->e);
    ASSERT_NE(sans_rien, nullptr);
    EXPECT_FALSE(sans_rien->bandeau->isHidden());
    EXPECT_EQ(sans_rien->bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
    EXPECT_EQ(sans_rien->entete->titre->text(), QStringLiteral("Bonjour"));
}

TEST_F(Accueil, qui_n_enseigne_pas_lit_les_chiffres_du_miroir_selon_ses_droits) {
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites capacites = capacites_de(client).value();
    const auto [compte, _] = api::enseignant::qui_suis_je(client);
    ASSERT_FALSE(compte.est_enseignant);
    const QString ecole = compte.ecoles.first().id;
    client.ecole = ecole;

    miroir::Miroir miroir(dossier.chemin(), instance.identifiant());
    petite_ecole(miroir, ecole);

    // The workspace of the head of school over that copy, its school chooser on the first school.
    auto poste = std::make_unique<soutien::EspaceOuvert>(&client, nullptr, &miroir, dossier.chemin(), QSize(1280, 800),
                                                         &capacites);
    EcranAccueil* ecran = l_accueil(*poste->e, &horloge);
    ASSERT_NE(ecran, nullptr);
    ASSERT_EQ(client.ecole, ecole);
    ASSERT_TRUE(chiffres_poses(*ecran));
    // The head of school: no day card, the whole school's lessons of today as one figure.
    EXPECT_TRUE(ecran->carte_jour->isHidden());
    const QStringList libelles = libelles_de(ecran->bord);
    if (ecran->cours_du_jour != 0) {
        ASSERT_FALSE(libelles.isEmpty());
        EXPECT_EQ(libelles.first(), M("Cours aujourd'hui"));
    }
    const std::vector<Chiffre> bord = chiffres_de(ecran->bord);
    const std::vector<Chiffre> attendus = {
        {M("Élèves"), QStringLiteral("3"), {}, {}},
        {M("Classes"), QStringLiteral("2"), {}, {}},
        {M("Absences aujourd'hui"), QStringLiteral("0"), {}, {}},
        {M("Justificatifs à traiter"), QStringLiteral("2"), {}, QStringLiteral("alerte")},
        {M("Encaissé ce mois"), QStringLiteral("175\u202F000"), monnaie::symbole(), {}},
    };
    std::vector<Chiffre> sans_cours(bord.begin() + (ecran->cours_du_jour != 0 ? 1 : 0), bord.end());
    EXPECT_EQ(sans_cours, attendus);
    EXPECT_EQ(ecran->chiffres->nombre(), 0);  // a mirror: no teacher's figures
    // The two charts from the mirror while the instance serves no head-of-school view.
    EXPECT_EQ(titres_des_cartes(ecran->graphiques_), (QStringList{"Encaissements", "Absences"}));
    poste.reset();

    // A mirror without receipts nor absences: the head of school's charts come from the server.
    soutien::DossierTemporaire autre;
    miroir::Miroir vide(autre.chemin(), instance.identifiant());
    poste =
        std::make_unique<soutien::EspaceOuvert>(&client, nullptr, &vide, autre.chemin(), QSize(1280, 800), &capacites);
    EcranAccueil* sans_lignes = l_accueil(*poste->e, &horloge);
    ASSERT_NE(sans_lignes, nullptr);
    ASSERT_TRUE(chiffres_poses(*sans_lignes));
    EXPECT_EQ(titres_des_cartes(sans_lignes->graphiques_), (QStringList{"Encaissements", "Absences"}));
    // The server's absences are the fourteen days ending on the instance's today, as dd/mm.
    const QDate jour_instance = instance.horloge().date();
    QStringList quatorze;
    for (int k = 13; k >= 0; --k) quatorze << jour_instance.addDays(-k).toString(QStringLiteral("dd/MM"));
    EXPECT_EQ(libelles_du_graphique(sans_lignes->graphiques_, QStringLiteral("Absences")), quatorze);
    poste.reset();

    // An accountant holding only compta_saisie (whose menu has no head-of-school view): pupils and
    // receipts, no absence at all, and the receipts chart from the mirror. Then an account whose
    // rights open nothing: nothing counted. Each in its own workspace, over the same copy.
    instance.creer_compte(
        {{"identifiant", "caisse"}, {"mot_de_passe", "caisse-mirevo"}, {"droits", {"compta_saisie"}}});
    instance.creer_compte({{"identifiant", "rien"}, {"mot_de_passe", "rien-mirevo"}, {"droits", {"rien"}}});
    struct Cas {
        const char* identifiant;
        const char* mot_de_passe;
        QStringList libelles, graphiques;
    };
    const Cas cas[] = {
        {"caisse", "caisse-mirevo", {M("Élèves"), M("Classes"), M("Encaissé ce mois")}, {"Encaissements"}},
        {"rien", "rien-mirevo", {}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.identifiant);
        api::client::ClientApi autre_compte(instance.racine_api());
        autre_compte.connecter(QString::fromUtf8(c.identifiant), QString::fromUtf8(c.mot_de_passe));
        autre_compte.ecole = ecole;
        soutien::DossierTemporaire sien;
        soutien::EspaceOuvert espace(&autre_compte, nullptr, &miroir, sien.chemin(), QSize(1280, 800), &capacites);
        EcranAccueil* comptable = l_accueil(*espace.e, &horloge);
        ASSERT_NE(comptable, nullptr);
        ASSERT_TRUE(chiffres_poses(*comptable));
        QStringList compta = libelles_de(comptable->bord);
        compta.removeAll(M("Cours aujourd'hui"));
        EXPECT_EQ(compta, c.libelles);
        EXPECT_EQ(titres_des_cartes(comptable->graphiques_), c.graphiques);
    }
}

// A server of our own for the answers the demo instance does not give: a menu of the universal
// sections only, and an instance that serves no resources.
struct Brut : ::testing::Test {
    soutien::ServeurLocal serveur;
    Json navigation = Json::array();
    Json enseignant = nullptr;
    soutien::DossierTemporaire dossier;
    Brut() {
        serveur.serveur.Get("/api/v1/moi/", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                Json{{"utilisateur", {{"first_name", "Awa"}, {"last_name", "Traoré"}, {"role_display", "Enseignante"}}},
                     {"enseignant", enseignant},
                     {"ecoles", Json::array()},
                     {"navigation", navigation}}
                    .dump(),
                "application/json");
        });
        serveur.serveur.Get("/api/v1/emploi-du-temps/", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(Json::array({Json{{"id", "s1"},
                                            {"jour", 0},
                                            {"heure_debut", "08:00:00"},
                                            {"heure_fin", "09:00:00"},
                                            {"classe_nom", "6e A"}}})
                              .dump(),
                          "application/json");
        });
        serveur.demarrer();
    }
};

const auto section = [](const char* code) { return Json{{"code", code}, {"libelle", code}}; };

TEST_F(Brut, la_carte_de_repli_et_le_bandeau_de_revision) {
    api::client::ClientApi client(serveur.adresse() + QStringLiteral("/api/v1"),
                                  api::client::Jetons(QStringLiteral("acces")));
    capacites::Capacites capacites;  // an instance that declares nothing: no resources, revision 0
    capacites.version_instance.clear();
    capacites.revision = 0;
    capacites.ressources.clear();
    // The menu is a list of sections, each with its code.
    navigation = Json::array({section("accueil"), section("profil"), section("notifications")});
    soutien::EspaceOuvert poste(&client, nullptr, nullptr, dossier.chemin(), QSize(1280, 800), &capacites);
    EcranAccueil* ecran = l_accueil(*poste.e);
    ASSERT_NE(ecran, nullptr);
    EXPECT_TRUE(ecran->carte_jour->isHidden());
    ASSERT_FALSE(ecran->carte_defaut.isNull());
    EXPECT_EQ(titre_de(ecran->carte_defaut), QStringLiteral("Sur ce poste"));
    EXPECT_EQ(
        ecran->bandeau->texte(),
        QStringLiteral("Votre établissement (version inconnue, révision 0) ne sert pas encore les ressources hors "
                       "ligne : ce poste lit, il n'écrit pas. Créer, modifier, supprimer demandent une instance à "
                       "jour (révision 16 ou plus)."));

    // Any other section, the server's menu changed: "Où aller" at the next F5, the earlier card gone.
    navigation = Json::array({section("accueil"), section("encaissements")});
    QPointer<widgets::Carte> avant = ecran->carte_defaut;
    soutien::actualiser(*poste.e);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(avant.isNull());
    ASSERT_FALSE(ecran->carte_defaut.isNull());
    EXPECT_EQ(titre_de(ecran->carte_defaut), QStringLiteral("Où aller"));
}

TEST_F(Brut, un_jour_sans_cours_le_dit_avec_son_nom) {
    api::client::ClientApi client(serveur.adresse() + QStringLiteral("/api/v1"),
                                  api::client::Jetons(QStringLiteral("acces")));
    capacites::Capacites capacites;
    capacites.fonctions = {QStringLiteral("emploi_du_temps")};
    capacites.ressources = {QStringLiteral("eleves")};
    enseignant = Json{{"id", "t1"}};
    navigation = Json::array({section("accueil"), section("emploi_du_temps")});
    soutien::HorlogeFactice horloge{MERCREDI};
    soutien::EspaceOuvert poste(&client, nullptr, nullptr, dossier.chemin(), QSize(1280, 800), &capacites);
    EcranAccueil* ecran = l_accueil(*poste.e, &horloge);
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->entete->titre->text(), QStringLiteral("Bonjour Awa Traoré"));
    EXPECT_EQ(ecran->entete->sous_titre->text(), QStringLiteral("Enseignante"));
    EXPECT_EQ(ecran->liste_jour->text(), QStringLiteral("Aucun cours mercredi."));
    EXPECT_TRUE(ecran->bandeau->isHidden());
    horloge.poser(MERCREDI - 2 * 86400000LL);  // Monday: the clock moved on, then F5
    soutien::actualiser(*poste.e);
    EXPECT_EQ(ecran->liste_jour->text(), QStringLiteral("08:00–09:00  ·  6e A"));
    // Without the function (the server's capacities once read again), the card withdraws and
    // nothing is asked.
    poste.capacites.fonctions.clear();
    const std::size_t demandes = serveur.recues().size();
    soutien::actualiser(*poste.e);
    EXPECT_TRUE(ecran->carte_jour->isHidden());
    for (std::size_t i = demandes; i < serveur.recues().size(); ++i)
        EXPECT_NE(serveur.recues()[i].chemin, "/api/v1/emploi-du-temps/");
}

TEST(AccueilDroits, le_test_des_droits) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranAccueil ecran(&client, nullptr, nullptr);
    EXPECT_TRUE(essai::acces(ecran)._peut({QStringLiteral("compta_saisie")}));
    ecran.droits = QSet<QString>{QStringLiteral("scolarite")};
    EXPECT_FALSE(essai::acces(ecran)._peut({QStringLiteral("compta_saisie")}));
    EXPECT_TRUE(essai::acces(ecran)._peut({QStringLiteral("vie_scolaire"), QStringLiteral("scolarite")}));
    EXPECT_FALSE(essai::acces(ecran)._peut({}));
}

TEST(MontantLong, chiffres_groupes_par_trois) {
    EXPECT_EQ(graphiques::montant_long(175000), QStringLiteral("175\u202F000"));
    EXPECT_EQ(graphiques::montant_long(0), QStringLiteral("0"));
    EXPECT_EQ(graphiques::montant_long(999), QStringLiteral("999"));
    EXPECT_EQ(graphiques::montant_long(1250000), QStringLiteral("1\u202F250\u202F000"));
    EXPECT_EQ(graphiques::montant_long(1234.5), QStringLiteral("1\u202F234,50"));
    EXPECT_EQ(graphiques::montant_long(-45000), QStringLiteral("-45\u202F000"));
}

}  // namespace

namespace {

// The teacher's home of a Wednesday on the demo school, as the person sees it in the workspace:
// with MIREVO_CAPTURE_ACCUEIL set the picture goes there (under a virtual X server, for the README).
TEST_F(Accueil, capture_de_l_accueil_de_l_enseignant) {
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_ACCUEIL");
    const QString chemin = demande.isEmpty() ? dossier.fichier(QStringLiteral("accueil.png")) : demande;
    theme::appliquer(*qobject_cast<QApplication*>(QCoreApplication::instance()), QStringLiteral("sombre"));
    cache::Cache cache(dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    api::client::ClientApi client(instance.racine_api());
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const capacites::Capacites capacites = capacites_de(client).value();
    soutien::EspaceOuvert poste(&client, &cache, nullptr, dossier.chemin(), QSize(1024, 600), &capacites);
    EcranAccueil* ecran = l_accueil(*poste.e, &horloge);
    ASSERT_NE(ecran, nullptr);
    QCoreApplication::processEvents();
    const QImage image = ecran->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(chemin, "PNG")) << chemin.toStdString();
    EXPECT_FALSE(ecran->liste_jour->text().isEmpty());
}

}  // namespace

namespace {

// The head of school's figures on a small screen: the cards pass onto rows rather than hiding
// behind a scroll bar, in a window of 1024 and of 1100 pixels (the body is the window less the
// rail and the menu column).
TEST_F(Accueil, les_chiffres_passent_a_la_ligne_sur_un_petit_ecran) {
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites capacites = capacites_de(client).value();
    client.ecole = api::enseignant::qui_suis_je(client).first.ecoles.first().id;
    miroir::Miroir miroir(dossier.chemin(), instance.identifiant());
    petite_ecole(miroir, client.ecole);
    soutien::EspaceOuvert poste(&client, nullptr, &miroir, dossier.chemin(), QSize(1024, 600), &capacites);
    EcranAccueil* ecran = l_accueil(*poste.e, &horloge);
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(chiffres_poses(*ecran));
    ASSERT_GE(ecran->bord->nombre(), 5);
    for (const int fenetre : {1024, 1100}) {
        poste.e->resize(fenetre, 600);
        QCoreApplication::processEvents();
        ASSERT_TRUE(poste.e->volet->isVisible()) << fenetre;
        EXPECT_LE(ecran->width(), fenetre - widgets::Rail::LARGEUR - espace::LARGEUR_VOLET) << fenetre;
        QWidget* vue = ecran->defilement->viewport();
        EXPECT_EQ(ecran->defilement->horizontalScrollBar()->maximum(), 0) << fenetre;
        std::set<int> rangs;
        for (QWidget* carte : ecran->bord->cartes) {
            const QRect r(carte->mapTo(vue, QPoint(0, 0)), carte->size());
            EXPECT_TRUE(carte->isVisible()) << fenetre;
            EXPECT_GE(r.left(), 0) << fenetre;
            EXPECT_LE(r.right(), vue->width()) << fenetre << " " << carte->findChild<QLabel*>()->text().toStdString();
            rangs.insert(r.top());
        }
        EXPECT_GT(rangs.size(), 1u) << fenetre;  // five or six cards do not hold on one line there
        for (int i = 0; i < ecran->graphiques_->count(); ++i) {
            QWidget* carte = ecran->graphiques_->itemAt(i)->widget();
            const QRect r(carte->mapTo(vue, QPoint(0, 0)), carte->size());
            EXPECT_LE(r.right(), vue->width()) << fenetre;
        }
    }
}

// The head of school's home in a window of 1024 x 600 on the demo school, its local copy filled
// from the instance's rows: with MIREVO_CAPTURE_DIRECTION set the picture goes there.
TEST_F(Accueil, capture_de_l_accueil_de_la_direction) {
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_DIRECTION");
    const QString chemin = demande.isEmpty() ? dossier.fichier(QStringLiteral("direction.png")) : demande;
    theme::appliquer(*qobject_cast<QApplication*>(QCoreApplication::instance()), QStringLiteral("sombre"));
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const capacites::Capacites capacites = capacites_de(client).value();
    client.ecole = api::enseignant::qui_suis_je(client).first.ecoles.first().id;
    soutien::HorlogeFactice maintenant{instance.horloge().toMSecsSinceEpoch()};
    miroir::Miroir miroir(dossier.chemin(), instance.identifiant());
    for (const char* ressource : {"annees-scolaires", "eleves", "classes", "absences", "encaissements"}) {
        std::vector<Json> lignes;
        for (const Json& l : client.pages(QStringLiteral("/ressources/") + ressource + QLatin1Char('/'),
                                          {{QStringLiteral("taille"), QStringLiteral("1000")}}))
            lignes.push_back(l);
        miroir.poser(QString::fromLatin1(ressource), lignes);
    }
    soutien::EspaceOuvert poste(&client, nullptr, &miroir, dossier.chemin(), QSize(1024, 600), &capacites);
    EcranAccueil* ecran = l_accueil(*poste.e, &maintenant);
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(chiffres_poses(*ecran));
    QCoreApplication::processEvents();
    EXPECT_EQ(ecran->defilement->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(titres_des_cartes(ecran->graphiques_), (QStringList{"Encaissements", "Absences"}));
    const QImage image = ecran->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(chemin, "PNG")) << chemin.toStdString();
}

}  // namespace
