// The week timetable screen: the grid grouped by day in the server's order, Monday to Saturday
// always, today's column chosen, and its reads online, from the read cache, and with nothing kept.
#include "ui/enseignant/horaires.h"

#include "api/capacites.h"
#include "api/client.h"
#include "soutien/acces/enseignant.h"
#include "soutien/acces/etablissement.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/kit/widgets.h"

#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using api::enseignant::Creneau;
using horaires::EcranHoraires;

Creneau creneau(long long jour, const char* debut, const char* fin, const char* classe, const char* matiere = "",
                const char* salle = "") {
    Creneau c;
    c.jour = jour;
    if (*debut) c.debut = QTime::fromString(QString::fromLatin1(debut), QStringLiteral("HH:mm"));
    if (*fin) c.fin = QTime::fromString(QString::fromLatin1(fin), QStringLiteral("HH:mm"));
    c.classe = QString::fromUtf8(classe);
    c.matiere = QString::fromUtf8(matiere);
    c.salle = QString::fromUtf8(salle);
    return c;
}

QStringList entetes(const QTableWidget* t) {
    QStringList r;
    for (int c = 0; c < t->columnCount(); ++c) r << t->horizontalHeaderItem(c)->text();
    return r;
}

QString cellule(const QTableWidget* t, int ligne, int colonne) {
    const QTableWidgetItem* i = t->item(ligne, colonne);
    return i ? i->text() : QString();
}

QList<int> colonnes_choisies(const QTableWidget* t) {
    QList<int> r;
    for (const QModelIndex& i : t->selectionModel()->selectedColumns()) r << i.column();
    return r;
}

// 2026-01-14 is a Wednesday, 2026-01-18 a Sunday (noon in UTC: the same day in any zone here).
constexpr qint64 MERCREDI = 1768392000000;
constexpr qint64 DIMANCHE = 1768737600000;

struct Grille : ::testing::Test {
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    capacites::Capacites capacites;
    soutien::HorlogeFactice horloge{MERCREDI};
    EcranHoraires ecran{&client, &capacites, nullptr};
    Grille() { ecran.horloge = &horloge; }
};

TEST_F(Grille, les_jours_en_colonnes_dans_l_ordre_du_serveur) {
    EXPECT_EQ(ecran.titre(), QStringLiteral("Mon emploi du temps"));
    EXPECT_EQ(ecran.entete->sous_titre->text(), QStringLiteral("La semaine entière. Le jour se lit sur l'accueil."));
    EXPECT_EQ(ecran.tableau->columnCount(), 0);

    // Monday to Friday only: Lundi to Samedi, no Dimanche; two Tuesday lessons kept 10:00 then 08:00.
    essai::acces(ecran)._remplir({creneau(0, "08:00", "09:00", "6e A", "Mathématiques", "12"),
                                  creneau(1, "10:00", "11:00", "5e B"), creneau(1, "08:00", "", "5e B", "Anglais"),
                                  creneau(2, "", "", "4e C", "", "B2"), creneau(4, "14:00", "15:00", "3e A")});
    EXPECT_EQ(entetes(ecran.tableau), (QStringList{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"}));
    EXPECT_EQ(ecran.tableau->rowCount(), 2);
    EXPECT_EQ(cellule(ecran.tableau, 0, 0), QStringLiteral("08:00–09:00\n6e A\nMathématiques\nsalle 12"));
    EXPECT_EQ(cellule(ecran.tableau, 0, 1), QStringLiteral("10:00–11:00\n5e B"));
    EXPECT_EQ(cellule(ecran.tableau, 1, 1), QStringLiteral("08:00\n5e B\nAnglais"));
    EXPECT_EQ(cellule(ecran.tableau, 0, 2), QStringLiteral("4e C\nsalle B2"));  // no time: the class first
    EXPECT_EQ(cellule(ecran.tableau, 1, 0), QString());                         // below a day's last lesson
    EXPECT_EQ(cellule(ecran.tableau, 0, 5), QString());
    EXPECT_EQ(ecran.tableau->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
    EXPECT_EQ(colonnes_choisies(ecran.tableau), (QList<int>{2}));  // Wednesday
    EXPECT_EQ(ecran.entete->sous_titre->text(),
              QStringLiteral("5 créneaux dans la semaine. Le jour se lit sur l'accueil."));

    // A Sunday lesson brings Dimanche, a day 9 a column of its own after it; a day of five
    // lessons makes five rows.
    QList<Creneau> semaine;
    for (int i = 0; i < 5; ++i) semaine << creneau(3, "08:00", "09:00", "6e A");
    semaine << creneau(6, "09:00", "10:00", "6e A") << creneau(9, "09:00", "10:00", "6e B");
    essai::acces(ecran)._remplir(semaine);
    EXPECT_EQ(entetes(ecran.tableau),
              (QStringList{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche", "Jour 9"}));
    EXPECT_EQ(ecran.tableau->rowCount(), 5);
    EXPECT_EQ(cellule(ecran.tableau, 4, 3), QStringLiteral("08:00–09:00\n6e A"));
    EXPECT_EQ(cellule(ecran.tableau, 0, 0), QString());  // the earlier fill is gone

    // The refill that drops Sunday leaves six columns; one lesson still says "créneaux".
    essai::acces(ecran)._remplir({creneau(-1, "08:00", "09:00", "6e A")});
    EXPECT_EQ(entetes(ecran.tableau).first(), QStringLiteral("Jour -1"));
    EXPECT_EQ(ecran.tableau->columnCount(), 7);
    EXPECT_EQ(ecran.entete->sous_titre->text(),
              QStringLiteral("1 créneaux dans la semaine. Le jour se lit sur l'accueil."));

    // Nothing: no row, no column, and the sentence.
    essai::acces(ecran)._remplir({});
    EXPECT_EQ(ecran.tableau->rowCount(), 0);
    EXPECT_EQ(ecran.tableau->columnCount(), 0);
    EXPECT_EQ(ecran.entete->sous_titre->text(), QStringLiteral("Aucun cours n'est inscrit à votre emploi du temps."));

    // On a Sunday without Sunday lesson no column is chosen.
    horloge.poser(DIMANCHE);
    ecran.tableau->clearSelection();
    essai::acces(ecran)._remplir({creneau(0, "08:00", "09:00", "6e A")});
    EXPECT_TRUE(colonnes_choisies(ecran.tableau).isEmpty());
}

TEST(GrilleInstance, lue_en_ligne_puis_du_cache_puis_sans_rien) {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    api::client::ClientApi client(instance.racine_api());
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    capacites::Capacites capacites;

    EcranHoraires ecran(&client, &capacites, &cache);
    std::vector<std::pair<bool, QString>> reseau;
    QObject::connect(&ecran, &ecran::EcranMetier::reseau,
                     [&](bool en_ligne, const QString& detail) { reseau.emplace_back(en_ligne, detail); });
    ecran.charger();
    ASSERT_EQ(reseau.size(), 1);
    EXPECT_TRUE(reseau.at(0).first);
    EXPECT_EQ(reseau.at(0).second, QString());
    // What the instance serves for the teacher, grouped under its days.
    api::client::ClientApi lecteur(instance.racine_api());
    lecteur.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const Json servi = lecteur.get(QStringLiteral("/emploi-du-temps/"));
    const Json lignes = servi.is_array() ? servi : servi.value("results", Json::array());
    ASSERT_GT(lignes.size(), 0u);
    EXPECT_EQ(ecran.entete->sous_titre->text(),
              QString::number(lignes.size()) +
                  QStringLiteral(" créneaux dans la semaine. Le jour se lit sur l'accueil."));
    EXPECT_GE(ecran.tableau->columnCount(), 6);
    const QString premier = essai::Acces<EcranHoraires>::_case(Creneau::depuis(lignes.at(0)));
    bool trouve = false;
    for (int l = 0; l < ecran.tableau->rowCount(); ++l)
        for (int c = 0; c < ecran.tableau->columnCount(); ++c)
            trouve = trouve || cellule(ecran.tableau, l, c) == premier;
    EXPECT_TRUE(trouve);

    // The instance stopped: the kept answer, and the status bar told its age.
    instance.arreter();
    ecran.recharger();
    ASSERT_EQ(reseau.size(), 2);
    EXPECT_FALSE(reseau.at(1).first);
    EXPECT_TRUE(reseau.at(1).second.startsWith(QStringLiteral("dernière mise à jour ")))
        << reseau.at(1).second.toStdString();
    EXPECT_TRUE(ecran.bandeau->isHidden());

    // Nothing kept: the screen's sentence in the banner, the grid as it was before.
    soutien::DossierTemporaire autre;
    cache::Cache vide(autre.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    EcranHoraires neuf(&client, &capacites, &vide);
    neuf.charger();
    EXPECT_FALSE(neuf.bandeau->isHidden());
    EXPECT_EQ(neuf.bandeau->texte(), EcranHoraires::RIEN_EN_MEMOIRE);
    EXPECT_EQ(neuf.tableau->columnCount(), 0);
    EXPECT_EQ(neuf.entete->sous_titre->text(), QStringLiteral("La semaine entière. Le jour se lit sur l'accueil."));
}

}  // namespace
