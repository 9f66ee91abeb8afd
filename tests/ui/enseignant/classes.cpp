// CTest label: classes_cahier
// "Mes classes" against the demo instance signed in as its teacher (the list, the first class, its
// summary, a class over several pages, a class read offline with nothing kept), and over a server
// in memory for the answers the instance never gives (a teacher without class, subjects listed
// twice, a class announcing more pupils than it lists, a refusal).
#include "ui/enseignant/classes.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

using api::client::ClientApi;
using ui::classes::EcranClasses;

// Every (online, detail) the screen said, in order.
struct Signaux {
    QList<std::pair<bool, QString>> dits;
    explicit Signaux(EcranClasses& e) {
        QObject::connect(&e, &ecran::EcranMetier::reseau, [this](bool en_ligne, const QString& detail) {
            dits.append({en_ligne, detail});
        });
    }
};

QString sous_titre(const EcranClasses& e) { return e.entete->sous_titre->text(); }
QString titre(const EcranClasses& e) { return e.entete->titre->text(); }
QStringList colonne(const QTableWidget* t, int c) {
    QStringList textes;
    for (int r = 0; r < t->rowCount(); ++r) textes << soutien::texte_de_cellule(t, r, c);
    return textes;
}

// The summary the screen must write, built from the instance's own answer.
QString resume_attendu(const Json& classe, const Json& affectations) {
    QStringList morceaux;
    for (const char* cle : {"ecole_nom", "niveau_nom", "cycle_nom"})
        if (!valeurs::texte_de(classe, cle).isEmpty()) morceaux << valeurs::texte_de(classe, cle);
    QStringList matieres;
    for (const Json& a : affectations)
        if (valeurs::texte_de(a, "classe_id") == valeurs::texte_de(classe, "id") &&
            !matieres.contains(valeurs::texte_de(a, "matiere_nom")))
            matieres << valeurs::texte_de(a, "matiere_nom");
    std::sort(matieres.begin(), matieres.end());
    if (!matieres.isEmpty()) morceaux << QStringLiteral("vous y enseignez : ") + matieres.join(QStringLiteral(", "));
    // A room named « Salle 1 » is written as it is, not « salle Salle 1 ».
    if (const QString salle = valeurs::texte_de(classe, "salle"); !salle.isEmpty())
        morceaux << (salle.startsWith(QStringLiteral("salle"), Qt::CaseInsensitive) ? salle
                                                                                    : QStringLiteral("salle ") + salle);
    morceaux << QStringLiteral("notes sur ") + valeurs::texte_de(classe, "note_sur");
    return morceaux.join(QStringLiteral(" · "));
}

// A click on the row `rang` of the list of classes.
void cliquer_la_classe(EcranClasses& e, int rang) {
    soutien::cliquer_la_cellule(e.liste, e.liste->model()->index(rang, 0));
}

// The demo teacher in his workspace, "Mes classes" not opened yet.
struct ClassesInstance : ::testing::Test {
    parcours::PosteEnseignant poste;
    soutien::InstanceDemo& instance = poste.instance;
    ClientApi& client = *poste.client;
    EcranClasses& ecran = *qobject_cast<EcranClasses*>(poste.espace->ecran_de(QStringLiteral("classes")));
    // Its row of the panel clicked.
    void ouvrir() {
        ASSERT_EQ(soutien::ouvrir_du_panneau<EcranClasses>(*poste.espace, QStringLiteral("classes")), &ecran);
    }
};

TEST_F(ClassesInstance, une_ligne_par_classe_la_premiere_choisie_avec_son_resume_et_tous_ses_eleves) {
    const Json brut = client.get(QStringLiteral("/mes-classes/"));
    ASSERT_GE(brut["classes"].size(), 2u);
    // Pages of 7 pupils: every class of the school spans several pages.
    instance.poser_taille_page(7);

    Signaux signaux(ecran);
    EXPECT_EQ(titre(ecran), QStringLiteral("Mes classes"));
    ouvrir();
    ASSERT_TRUE(ecran.servi.has_value());
    EXPECT_TRUE(ecran.bandeau->isHidden());

    ASSERT_EQ(ecran.liste->count(), static_cast<int>(brut["classes"].size()));
    for (int i = 0; i < ecran.liste->count(); ++i) {
        const Json& c = brut["classes"][static_cast<std::size_t>(i)];
        EXPECT_EQ(ecran.liste->item(i)->text(),
                  valeurs::texte_de(c, "nom") + QStringLiteral(" · ") + valeurs::texte_de(c, "effectif"));
    }
    EXPECT_EQ(ecran.liste->currentRow(), 0);
    EXPECT_EQ(ecran.liste->width(), ui::classes::LARGEUR_LISTE);

    const Json& premiere = brut["classes"][0];
    EXPECT_EQ(titre(ecran), valeurs::texte_de(premiere, "nom"));
    EXPECT_EQ(sous_titre(ecran), resume_attendu(premiere, brut["affectations"]));
    EXPECT_TRUE(sous_titre(ecran).contains(QStringLiteral("vous y enseignez : ")));

    // Every pupil of every page, in the server's order.
    QStringList noms;
    for (const Json& e : client.pages(api::enseignant::chemin_eleves(valeurs::texte_de(premiere, "id"))))
        noms << valeurs::texte_de(e, "nom_complet");
    ASSERT_GT(noms.size(), 7);
    EXPECT_EQ(colonne(ecran.tableau, 0), noms);
    EXPECT_EQ(ecran.tableau->rowCount(), valeurs::entier_ou(premiere["effectif"], -1));
    EXPECT_EQ(ecran.tableau->columnCount(), 3);
    EXPECT_TRUE(ecran.tableau->item(0, 0)->font().bold() || ecran.tableau->item(0, 0)->font().weight() > QFont::Normal);
    EXPECT_EQ(ecran.tableau->item(0, 1)->font().styleHint(), QFont::Monospace);
    // Both reads answered by the server: the last signal says online.
    ASSERT_EQ(signaux.dits.size(), 2);
    EXPECT_EQ(signaux.dits.last(), std::make_pair(true, QString()));

    // Another class: its own title, summary and pupils.
    cliquer_la_classe(ecran, 1);
    const Json& seconde = brut["classes"][1];
    EXPECT_EQ(titre(ecran), valeurs::texte_de(seconde, "nom"));
    EXPECT_EQ(sous_titre(ecran), resume_attendu(seconde, brut["affectations"]));
    EXPECT_EQ(ecran.tableau->rowCount(), valeurs::entier_ou(seconde["effectif"], -1));
}

TEST_F(ClassesInstance, hors_ligne_sans_rien_garde_le_tableau_se_vide_et_le_bandeau_ne_bouge_pas) {
    Signaux signaux(ecran);
    ouvrir();
    ASSERT_GE(ecran.liste->count(), 2);
    ASSERT_GT(ecran.tableau->rowCount(), 0);
    const QString resume = sous_titre(ecran);
    ASSERT_EQ(instance.arreter(), 0);

    // The second class was never read: nothing kept for it.
    const QString nom = ecran.mien.classes.at(1).nom;
    cliquer_la_classe(ecran, 1);
    EXPECT_EQ(ecran.tableau->rowCount(), 0);
    EXPECT_EQ(titre(ecran), nom);
    EXPECT_FALSE(sous_titre(ecran).isEmpty());
    EXPECT_TRUE(ecran.bandeau->isHidden());
    ASSERT_FALSE(signaux.dits.isEmpty());
    EXPECT_EQ(signaux.dits.last(), std::make_pair(false, QStringLiteral("aucune donnée enregistrée")));
    // What the workspace's status bar makes of it.
    EXPECT_EQ(poste.espace->barre->zone_liaison()->text(), QStringLiteral("● Hors ligne · aucune donnée enregistrée"));

    // The first class was kept: back to it, its pupils come from the disk and say their age.
    cliquer_la_classe(ecran, 0);
    EXPECT_GT(ecran.tableau->rowCount(), 0);
    EXPECT_EQ(sous_titre(ecran), resume);
    EXPECT_EQ(signaux.dits.last(), std::make_pair(false, QStringLiteral("dernière mise à jour aujourd'hui")));

    // A reload offline (F5): the classes come from the disk, the screen stays whole.
    QTest::keyClick(poste.espace.get(), Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(ecran.servi.has_value());
    EXPECT_EQ(ecran.liste->currentRow(), 0);
    EXPECT_TRUE(ecran.bandeau->isHidden());
}

// ---- A server in memory: answers by path ----

const QString RACINE = QStringLiteral("https://ecole.example/api/v1");

struct Memoire : ::testing::Test {
    // path -> (status, body); the teacher's profile, whose menu lists "Mes classes"
    std::map<QString, std::pair<int, QByteArray>> reponses = {
        {QStringLiteral("/moi/"),
         {200, QByteArray::fromStdString([] {
              Json moi = soutien::profil_de_menu({QStringLiteral("accueil"), QStringLiteral("classes")},
                                                 QStringLiteral("enseignant"));
              moi["enseignant"] = Json{{"id", "p1"}};
              return moi;
          }()
                                             .dump())}}};
    bool coupe = false;
    capacites::Capacites capacites;
    ClientApi client{RACINE, std::nullopt, [this](const api::client::Requete& r) -> api::client::Reponse {
                         if (coupe) throw HorsLigne(QStringLiteral("Connexion refusée."));
                         const QString chemin = r.url.mid(RACINE.size()).section(QLatin1Char('?'), 0, 0);
                         api::client::Reponse rep;
                         rep.entetes = {{"Content-Type", "application/json"}};
                         const auto it = reponses.find(chemin);
                         rep.statut = it == reponses.end() ? 404 : it->second.first;
                         rep.corps =
                             it == reponses.end() ? QByteArray(R"({"detail": "Introuvable."})") : it->second.second;
                         return rep;
                     }};
    soutien::EspaceSurMiroir poste{{}, &client};
    EcranClasses* ecran = nullptr;

    // The workspace opened on the server in memory, with no answer kept, and "Mes classes" from
    // its panel.
    void ouvrir() {
        poste.ouvrir(/*sans_miroir=*/true, /*sans_cache=*/true);
        ecran = poste.ouvrir_le_code<EcranClasses>(QStringLiteral("classes"));
        ASSERT_NE(ecran, nullptr);
    }
};

TEST_F(Memoire, le_resume_et_l_ecart_entre_noms_recus_et_annonces) {
    reponses[QStringLiteral("/mes-classes/")] = {200, R"({
        "classes": [
            {"id": "a", "nom": "6e A", "niveau_nom": "6e", "effectif": 60, "salle": "12", "note_sur": 20},
            {"id": "b", "nom": "5e B", "effectif": 30},
            {"id": "c", "nom": "4e C"},
            {"id": "d", "nom": "3e D", "ecole_nom": "Lycée Kandia", "niveau_nom": "3e", "cycle": "Collège", "effectif": 2, "note_sur": "10"}
        ],
        "affectations": [
            {"classe_id": "a", "matiere_nom": "Français"}, {"classe_id": "a", "matiere_nom": "Anglais"},
            {"classe_id": "a", "matiere_nom": "Français"}, {"classe_id": "a", "matiere_nom": ""},
            {"classe_id": "d", "matiere_nom": "Mathématiques"}
        ]})"};
    QByteArray cinquante_huit = "[";
    for (int i = 0; i < 58; ++i)
        cinquante_huit += (i ? "," : "") + QByteArray(R"({"id": "e)") + QByteArray::number(i) +
                          R"(", "nom_complet": "Élève )" + QByteArray::number(i) + R"(", "matricule": "M)" +
                          QByteArray::number(i) + R"(", "sexe": "F"})";
    cinquante_huit += "]";
    reponses[QStringLiteral("/classes/a/eleves/")] = {200, cinquante_huit};
    reponses[QStringLiteral("/classes/b/eleves/")] = {200, "[]"};
    reponses[QStringLiteral("/classes/c/eleves/")] = {200, R"([{"id": "x", "nom_complet": "Seul"}])"};
    reponses[QStringLiteral("/classes/d/eleves/")] = {200, R"([{"id": "y"}, {"id": "z", "sexe": "M"}])"};

    ouvrir();
    EcranClasses& ecran = *this->ecran;
    EXPECT_EQ(ecran.liste->item(0)->text(), QStringLiteral("6e A · 60"));
    EXPECT_EQ(ecran.liste->item(2)->text(), QStringLiteral("4e C · 0"));
    struct Cas {
        int rang;
        QString sous_titre;
        int lignes;
    };
    const QList<Cas> cas = {
        {0,
         QStringLiteral("6e · vous y enseignez : Anglais, Français · salle 12 · notes sur 20 · 58 nom(s) reçus pour 60 "
                        "annoncé(s)"),
         58},
        {1, QStringLiteral("notes sur 20 · 0 nom(s) reçus pour 30 annoncé(s)"), 0},
        {2, QStringLiteral("notes sur 20 · 1 nom(s) reçus pour 0 annoncé(s)"), 1},
        // Equal counts: the summary alone.
        {3, QStringLiteral("Lycée Kandia · 3e · Collège · vous y enseignez : Mathématiques · notes sur 10"), 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.rang);
        cliquer_la_classe(ecran, c.rang);
        EXPECT_EQ(sous_titre(ecran), c.sous_titre);
        EXPECT_EQ(ecran.tableau->rowCount(), c.lignes);
        EXPECT_TRUE(ecran.bandeau->isHidden());
    }
    EXPECT_EQ(colonne(ecran.tableau, 2), (QStringList{QString(), QStringLiteral("M")}));

    // A refused pupils' read: the table empty, the refusal in the banner, the class's header kept.
    reponses[QStringLiteral("/classes/b/eleves/")] = {403, R"({"detail": "Cette classe n'est pas parmi les vôtres."})"};
    cliquer_la_classe(ecran, 1);
    EXPECT_EQ(ecran.tableau->rowCount(), 0);
    EXPECT_EQ(titre(ecran), QStringLiteral("5e B"));
    EXPECT_EQ(ecran.bandeau->texte(),
              QStringLiteral("L'établissement a répondu : Cette classe n'est pas parmi les vôtres."));
    // It stays after a later choice that reads well, until the next load: the next class taken by
    // the arrow key (a click anywhere on the page is the person's gesture that puts a refusal away).
    QTest::keyClick(ecran.liste, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(ecran.liste->currentRow(), 2);
    EXPECT_EQ(titre(ecran), QStringLiteral("4e C"));
    EXPECT_FALSE(ecran.bandeau->isHidden());
    poste.touche(Qt::Key_F5);
    EXPECT_TRUE(ecran.bandeau->isHidden());
    EXPECT_EQ(ecran.liste->currentRow(), 0);
}

TEST_F(Memoire, sans_classe_et_les_echecs_de_la_liste) {
    reponses[QStringLiteral("/mes-classes/")] = {200, R"({"classes": [], "affectations": []})"};
    ouvrir();
    EcranClasses& ecran = *this->ecran;
    EXPECT_EQ(ecran.liste->count(), 0);
    EXPECT_EQ(ecran.tableau->rowCount(), 0);
    EXPECT_EQ(titre(ecran), QStringLiteral("Mes classes"));
    EXPECT_EQ(sous_titre(ecran), QStringLiteral("Aucune classe ne vous est affectée cette année."));
    EXPECT_TRUE(ecran.bandeau->isHidden());

    // One class, then a refused list: what was shown stays, the banner says it, the next
    // opening reads again.
    reponses[QStringLiteral("/mes-classes/")] = {200, R"({"classes": [{"id": "a", "nom": "6e A", "effectif": 1}]})"};
    reponses[QStringLiteral("/classes/a/eleves/")] = {200, R"([{"id": "x", "nom_complet": "Seul"}])"};
    poste.touche(Qt::Key_F5);
    ASSERT_EQ(ecran.tableau->rowCount(), 1);
    reponses[QStringLiteral("/mes-classes/")] = {500, R"({"detail": "Panne."})"};
    poste.touche(Qt::Key_F5);
    EXPECT_FALSE(ecran.servi.has_value());
    EXPECT_EQ(ecran.liste->count(), 1);
    EXPECT_EQ(ecran.tableau->rowCount(), 1);
    EXPECT_EQ(titre(ecran), QStringLiteral("6e A"));
    EXPECT_EQ(ecran.bandeau->texte(), QStringLiteral("L'établissement a répondu : Panne."));
    // No network and nothing kept (no cache): the screen's own sentence.
    coupe = true;
    poste.touche(Qt::Key_F5);
    EXPECT_EQ(ecran.bandeau->texte(), ui::classes::RIEN_EN_MEMOIRE);
    EXPECT_EQ(ecran.liste->count(), 1);
}

}  // namespace
