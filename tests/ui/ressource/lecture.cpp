// CTest label: ressource
// Reading the mirror into the resource screen: the cap and the count, the count line, the
// search over the whole resource of a cut table read once per load, the labels of references
// read once per referenced row, the marks of waiting rows, the photo column, no mirror.
#include "ouvert.h"

#include "regles/series/series.h"

#include "soutien/acces/ressource.h"
#include "soutien/clavier_souris.h"
#include "ui/kit/tableau.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using essai_ressource::actualiser;
using essai_ressource::Banc;
using essai_ressource::BancOuvert;
using essai_ressource::chercher;
using essai_ressource::sous_titre;

namespace {

// The pupils' overview charts left out while the object lives: they read every row of a cut
// table, and the classes and levels, at each load, and the reads counted here are the table's.
struct SansGraphiquesDesEleves {
    static constexpr const char* NOMS[] = {"eleves_par_niveau_et_sexe", "eleves_par_classe"};
    SansGraphiquesDesEleves() {
        for (const char* nom : NOMS) series::enregistrer_serie(QString::fromLatin1(nom), {});
    }
    ~SansGraphiquesDesEleves() {
        for (const char* nom : NOMS) series::retablir_serie(QString::fromLatin1(nom));
    }
};

}  // namespace

TEST(Lecture, douze_mille_eleves_coupes_a_cinq_mille_et_la_recherche_au_dela) {
    const SansGraphiquesDesEleves sans_graphiques;
    BancOuvert banc;
    banc.eleves(12000, 11000);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(essai::acces(e)._total(), 12000);
    ASSERT_EQ(e->toutes.size(), 5000u);
    EXPECT_TRUE(essai::acces(e)._tronque());
    EXPECT_EQ(e->toutes.front()["nom"], "Nom00000");  // the catalogue's order
    EXPECT_EQ(e->tableau->rowCount(), 5000);
    EXPECT_EQ(sous_titre(*e), QStringLiteral("5000 lignes sur 12000 — cherchez pour voir les autres"));
    // The overview's charts are shown: the load read every row once, the first 5000 shown.
    const int lus = e->lectures.lister;
    EXPECT_EQ(lus, 1);

    // « 6e a »: two words, found in the class label the mirror gave, beyond the first 5000 rows.
    chercher(*e, QStringLiteral("6e a"));
    EXPECT_EQ(e->lignes.size(), 1000u);
    EXPECT_EQ(e->lignes.front()["nom"], "Nom11000");
    EXPECT_EQ(e->lignes.front()["classe_nom"], "6e A");
    EXPECT_EQ(sous_titre(*e), QStringLiteral("1000 lignes sur 12000"));
    EXPECT_EQ(e->lectures.lister, lus);
    // Another search of the same load reads nothing more; no match says « 0 ligne ».
    chercher(*e, QStringLiteral("NOM1100"));
    EXPECT_EQ(e->lignes.size(), 10u);
    chercher(*e, QStringLiteral("zzz"));
    EXPECT_TRUE(e->lignes.empty());
    EXPECT_EQ(sous_titre(*e), QStringLiteral("0 ligne sur 12000"));
    EXPECT_EQ(e->lectures.lister, lus);
    // A reload keeps the search and reads the whole resource once more, in one reading.
    chercher(*e, QStringLiteral("6e   A "));
    actualiser(*e);
    EXPECT_EQ(e->lignes.size(), 1000u);
    EXPECT_EQ(e->lectures.lister, lus + 1);
    // A blank search is no search.
    chercher(*e, QStringLiteral("   "));
    EXPECT_EQ(e->lignes.size(), 5000u);
}

TEST(Lecture, cinq_mille_lignes_ne_sont_pas_coupees_et_les_mots_comptent) {
    BancOuvert banc;
    banc.eleves(5000, 4999);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(essai::acces(e)._tronque());
    EXPECT_EQ(sous_titre(*e), QStringLiteral("5000 lignes"));
    struct Cas {
        const char* texte;
        size_t n;
        const char* ligne;
    };
    for (const Cas& c : {Cas{"nom04999", 1, "1 ligne sur 5000"}, Cas{"6e a", 1, "1 ligne sur 5000"},
                         Cas{"awa nom0499", 10, "10 lignes sur 5000"}, Cas{"2013-04-01", 556, "556 lignes sur 5000"},
                         Cas{"01/04/2013", 0, "0 ligne sur 5000"}, Cas{"FÉMININ nom0000", 10, "10 lignes sur 5000"}}) {
        chercher(*e, QString::fromUtf8(c.texte));
        EXPECT_EQ(e->lignes.size(), c.n) << c.texte;
        EXPECT_EQ(sous_titre(*e), QString::fromUtf8(c.ligne)) << c.texte;
    }
}

TEST(Lecture, sans_miroir_le_sous_titre_le_dit) {
    Banc banc;
    // The workspace lists no resource without a mirror: only a screen made outside it shows this,
    // loaded as its maker loads it.
    auto e = banc.ecran(QStringLiteral("eleves"), nullptr, false);
    e->charger();
    EXPECT_EQ(sous_titre(*e), QStringLiteral("Le miroir n'est pas ouvert."));
    EXPECT_TRUE(e->toutes.empty());
    EXPECT_EQ(e->tableau->rowCount(), 0);
    EXPECT_TRUE(e->servi.has_value());
    EXPECT_TRUE(e->bandeau->texte().isEmpty());
}

TEST(Lecture, libelles_lus_une_fois_par_ligne_citee) {
    BancOuvert banc;
    std::vector<Json> eleves;
    for (int i = 0; i < 300; ++i)
        eleves.push_back(Json{{"id", "e" + std::to_string(i)},
                              {"nom", "N" + std::to_string(1000 + i)},
                              {"classe", "c1"},
                              {"ecole", "E1"}});
    eleves.push_back(Json{{"id", "x1"}, {"nom", "X1"}, {"classe", "9b3f0c2d-5e6a-4b7c-8d9e-0f1a2b3c4d5e"}});
    eleves.push_back(Json{{"id", "x2"}, {"nom", "X2"}, {"classe", "c1"}, {"classe_nom", "Gardée"}});
    eleves.push_back(Json{{"id", "x3"}, {"nom", "X3"}, {"classe", ""}});
    eleves.push_back(Json{{"id", "x4"}, {"nom", "X4"}, {"classe", "c3"}});
    banc.poser(QStringLiteral("classes"), {Json{{"id", "c1"}, {"nom", "6e A"}}, Json{{"id", "c3"}, {"nom", ""}}});
    banc.poser(QStringLiteral("eleves"), eleves);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->toutes.size(), 304u);
    // c1, the missing class and c3: three reads for 302 rows citing them.
    EXPECT_EQ(e->lectures.lire, 3);
    for (const Json& l : e->toutes) {
        const std::string id = l["id"];
        if (id == "x1") {
            EXPECT_EQ(l["classe_nom"], "9b3f0c2d");
            EXPECT_EQ(l["classe"], "9b3f0c2d-5e6a-4b7c-8d9e-0f1a2b3c4d5e");
        } else if (id == "x2") {
            EXPECT_EQ(l["classe_nom"], "Gardée");
        } else if (id == "x3") {
            EXPECT_FALSE(l.contains("classe_nom"));
        } else if (id == "x4") {
            EXPECT_EQ(l["classe_nom"], "c3");
        } else {
            EXPECT_EQ(l["classe_nom"], "6e A") << id;
        }
    }
    // The label is drawn in its column; the reference is never shown raw.
    const int colonne = 3;
    ASSERT_EQ(e->colonnes().at(colonne).first, QStringLiteral("classe_nom"));
    EXPECT_EQ(soutien::texte_de_cellule(e->tableau, 0, colonne), QStringLiteral("6e A"));
}

TEST(Lecture, lignes_a_envoyer_et_colonne_photo) {
    BancOuvert banc;
    banc.eleves(20, 30);
    std::vector<Json> locales;
    for (int i = 0; i < 3; ++i)
        locales.push_back(Json{{"id", "l" + std::to_string(i)},
                               {"nom", "Zlocal" + std::to_string(i)},
                               {"nom_complet", "Awa Zlocal" + std::to_string(i)},
                               {"classe", "c2"},
                               {"_local", true},
                               {"ecole", "E1"}});
    banc.poser(QStringLiteral("eleves"), locales, true);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(sous_titre(*e), QStringLiteral("23 lignes · 3 à envoyer"));
    ASSERT_EQ(e->tableau->rowCount(), 23);
    for (int r = 0; r < 23; ++r) {
        const bool local = e->lignes[static_cast<size_t>(r)].value("_local", false);
        EXPECT_EQ(soutien::cellule_lue(e->tableau, r, 0).infobulle, local ? ressource::A_ENVOYER : QString()) << r;
        EXPECT_TRUE(soutien::cellule_lue(e->tableau, r, 1).infobulle.isEmpty());
    }
    // No row has a photo: the column is hidden; one photo shows it, resizable by hand.
    EXPECT_TRUE(e->tableau->isColumnHidden(0));
    banc.poser(
        QStringLiteral("eleves"),
        {Json{{"id", "e00003"}, {"nom", "Nom00003"}, {"classe", "c2"}, {"photo", "/x/photo.png"}, {"ecole", "E1"}}});
    actualiser(*e);
    EXPECT_FALSE(e->tableau->isColumnHidden(0));
    EXPECT_EQ(e->tableau->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    ASSERT_EQ(essai::acces(e)._cellules_d_image().size(), 1);
    EXPECT_EQ(essai::acces(e)._cellules_d_image().value(QStringLiteral("/x/photo.png")).size(), 1);
    // A search leaving only rows without a photo keeps the column.
    chercher(*e, QStringLiteral("zlocal"));
    EXPECT_FALSE(e->tableau->isColumnHidden(0));
    EXPECT_EQ(sous_titre(*e), QStringLiteral("3 lignes sur 23 · 3 à envoyer"));
}

// The marks one row per pupil: the weighted means on 20 as the table shows them, and the period
// chooser filled from the mirror's periods, left alone when they did not change.
TEST(Lecture, notes_par_eleve_et_choix_de_la_periode) {
    BancOuvert banc;
    banc.eleves(3, 10);
    banc.poser(
        QStringLiteral("periodes"),
        {Json{{"id", "p2"}, {"nom", "Trimestre 2"}, {"ordre", 2}, {"annee_libelle", "2025-2026"}, {"ecole", "E1"}},
         Json{{"id", "p1"}, {"nom", "Trimestre 1"}, {"ordre", 1}, {"annee_libelle", ""}, {"ecole", "E1"}}});
    banc.poser(QStringLiteral("evaluations"), {Json{{"id", "v1"},
                                                    {"periode", "p1"},
                                                    {"bareme", 10},
                                                    {"coefficient", 2},
                                                    {"date", "2025-10-01"},
                                                    {"classe_nom", "6e A"},
                                                    {"ecole", "E1"}},
                                               Json{{"id", "v2"},
                                                    {"periode", "p2"},
                                                    {"bareme", 20},
                                                    {"coefficient", 1},
                                                    {"date", "2026-01-12"},
                                                    {"classe_nom", "6e A"},
                                                    {"ecole", "E1"}}});
    banc.poser(QStringLiteral("notes"),
               {Json{{"id", "n1"}, {"eleve", "e00000"}, {"evaluation", "v1"}, {"valeur", 8}, {"ecole", "E1"}},
                Json{{"id", "n2"}, {"eleve", "e00000"}, {"evaluation", "v2"}, {"valeur", 12}, {"ecole", "E1"}},
                Json{{"id", "n3"}, {"eleve", "e00001"}, {"evaluation", "v2"}, {"valeur", "10"}, {"ecole", "E1"}},
                Json{{"id", "n4"}, {"eleve", "e00002"}, {"evaluation", "v2"}, {"absent", true}, {"ecole", "E1"}}});
    auto* e = banc.ouvrir(QStringLiteral("notes"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->tableau->rowCount(), 3);
    EXPECT_EQ(sous_titre(*e), QStringLiteral("3 élèves"));
    QStringList moyennes;
    for (int r = 0; r < 3; ++r) moyennes << soutien::texte_de_cellule(e->tableau, r, 4);
    moyennes.sort();
    EXPECT_EQ(moyennes, (QStringList{QStringLiteral("10,00"), QStringLiteral("14,67"), QStringLiteral("—")}));
    // The chooser: the whole year, then the periods in their order; a period without a year label
    // reads as its name alone.
    ASSERT_EQ(e->choix_periode->count(), 3);
    EXPECT_EQ(e->choix_periode->itemText(1), QStringLiteral("Trimestre 1"));
    EXPECT_EQ(e->choix_periode->itemText(2), QStringLiteral("Trimestre 2 · 2025-2026"));
    EXPECT_EQ(e->choix_periode->itemData(2).toString(), QStringLiteral("p2"));
    // Another load with the same periods keeps the chooser as it is; a period chosen that
    // disappears brings the whole year back.
    ASSERT_TRUE(soutien::prendre_au_rang(e->choix_periode, 2));
    EXPECT_EQ(e->periode_du_releve, QStringLiteral("p2"));
    actualiser(*e);
    EXPECT_EQ(e->choix_periode->currentIndex(), 2);
    EXPECT_EQ(e->toutes.size(), 3u);  // the three pupils have a mark or an absence in p2
    banc.poser(
        QStringLiteral("periodes"),
        {Json{{"id", "p2"}, {"nom", "Semestre"}, {"ordre", 2}, {"annee_libelle", "2025-2026"}, {"ecole", "E1"}}});
    actualiser(*e);
    EXPECT_EQ(e->choix_periode->itemText(2), QStringLiteral("Semestre · 2025-2026"));
    EXPECT_EQ(e->choix_periode->currentIndex(), 2);
    miroir::Miroir& m = *banc.miroir;
    m.retirer(QStringLiteral("periodes"), {QStringLiteral("p2")});
    actualiser(*e);
    EXPECT_EQ(e->choix_periode->currentIndex(), 0);
    EXPECT_TRUE(e->periode_du_releve.isEmpty());
}

// Typing filters once the person pauses; a text put there while the keyboard is elsewhere (Escape
// clearing it from the table) filters at once.
TEST(Lecture, la_frappe_attend_une_pause) {
    BancOuvert banc;
    banc.eleves(40, 100);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->lignes.size(), 40u);
    soutien::cliquer(e->recherche);
    if (!e->recherche->hasFocus()) {
        GTEST_SKIP() << "no keyboard focus on this platform";
    }
    soutien::frapper(e->recherche, QStringLiteral("nom00003"));
    EXPECT_EQ(e->lignes.size(), 40u);
    EXPECT_TRUE(essai::acces(e)._minuteur_recherche()->isActive());
    EXPECT_EQ(essai::acces(e)._minuteur_recherche()->interval(), 200);
    EXPECT_TRUE(essai::acces(e)._minuteur_recherche()->isSingleShot());
    for (QDeadlineTimer fin(10000); essai::acces(e)._minuteur_recherche()->isActive() && !fin.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(e->lignes.size(), 1u);
    // Away from the box, a text put there filters at once and stops a pending pass.
    soutien::taper(e->recherche, QStringLiteral("nom0001"));
    EXPECT_TRUE(essai::acces(e)._minuteur_recherche()->isActive());
    soutien::cliquer_la_cellule(e->tableau, e->tableau->model()->index(0, 1));
    ASSERT_FALSE(e->recherche->hasFocus());
    soutien::touche(Qt::Key_Escape);
    EXPECT_TRUE(e->recherche->text().isEmpty());
    EXPECT_FALSE(essai::acces(e)._minuteur_recherche()->isActive());
    EXPECT_EQ(e->lignes.size(), 40u);
}
