// CTest label: creneaux
// The flexible timetable's vocabulary (the long date, the time and date fields' conversions, the
// label tables) and the occupancy preview: tracks from lessons, hour range and height, geometry
// of the columns, blocks and the proposed frame, and what the painter puts on screen.
#include "ui/enseignant/creneau.h"

#include "soutien/acces/pages.h"
#include "soutien/lignes.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using emploi_souple::ApercuOccupation;
using emploi_souple::Piste;

TEST(Vocabulaire, la_date_longue_et_les_conversions_des_champs) {
    EXPECT_EQ(emploi_souple::date_longue(QDate(2026, 1, 12)), QStringLiteral("lundi 12 janvier"));
    EXPECT_EQ(emploi_souple::date_longue(QDate(2026, 2, 1)), QStringLiteral("dimanche 1 février"));
    EXPECT_EQ(emploi_souple::date_longue(QDate(2026, 8, 1)), QStringLiteral("samedi 1 août"));

    struct Cas {
        Json valeur;
        QTime attendue;
    };
    const std::vector<Cas> cas = {{Json(""), QTime(8, 0)},           {Json(), QTime(8, 0)},
                                  {Json("14:30:45"), QTime(14, 30)}, {Json("25:00"), QTime(8, 0)},
                                  {Json("midi"), QTime(8, 0)},       {Json("07:05"), QTime(7, 5)}};
    for (const Cas& c : cas) EXPECT_EQ(emploi_souple::_qtime(c.valeur), c.attendue) << c.valeur.dump();
    // Midnight is a time, not an absence of one.
    EXPECT_EQ(emploi_souple::_qtime(QTime(0, 0)), QTime(0, 0));
    EXPECT_EQ(emploi_souple::_qtime(QTime(9, 15, 59)), QTime(9, 15));

    for (const QDate& d : {QDate(2026, 1, 12), QDate(2024, 2, 29), QDate(1999, 12, 31)})
        EXPECT_EQ(emploi_souple::_depuis_qdate(emploi_souple::_qdate(d)), d);

    EXPECT_EQ(emploi_souple::libelle(emploi_souple::SCENARIOS(), QStringLiteral("rattrapage")),
              QStringLiteral("Cours ajouté"));
    EXPECT_EQ(emploi_souple::libelle(emploi_souple::NATURES(), QStringLiteral("ajoute")),
              QStringLiteral("Cours ajouté"));
    EXPECT_EQ(emploi_souple::libelle(emploi_souple::SCENARIOS(), QStringLiteral("inconnu")), QString());
    EXPECT_EQ(emploi_souple::SCENARIOS_DU_COURS().size(), 6);

    auto [carte, disposition] = emploi_souple::_cadre(QString());
    EXPECT_EQ(carte->objectName(), QStringLiteral("Carte"));
    EXPECT_EQ(disposition->count(), 0);
    delete carte;
    auto [titree, d2] = emploi_souple::_cadre(QStringLiteral("Titre"));
    ASSERT_EQ(d2->count(), 1);
    EXPECT_EQ(titree->findChild<QLabel*>()->objectName(), QStringLiteral("TitreCarte"));
    delete titree;
}

TEST(Pistes, les_pistes_de_la_classe_de_l_enseignant_et_de_la_salle) {
    const auto lecons = soutien::lignes(R"([
        {"id": "1", "jour": "lundi", "classe": "c1", "classe_nom": "6e A", "matiere_nom": "Français", "enseignant": "e1", "salle": "B12"},
        {"id": "2", "jour": "lundi", "classe": "c2", "classe_nom": "5e B", "enseignant": "e1", "salle": " b12 "},
        {"id": "3", "jour": "mardi", "classe": "c1", "enseignant": "e2", "salle": "Salle polyvalente"},
        {"id": "4", "jour": "mardi", "classe_nom": "4e C", "salle": "C3"}
    ])");
    const auto pistes = emploi_souple::_occupations_en_pistes(lecons, QStringLiteral("c1"), QStringLiteral("e1"),
                                                              QStringLiteral("B12"));
    ASSERT_EQ(pistes.size(), 3u);
    EXPECT_EQ(pistes[0].libelle, QStringLiteral("La classe"));
    EXPECT_EQ(pistes[1].libelle, QStringLiteral("L'enseignant"));
    EXPECT_EQ(pistes[2].libelle, QStringLiteral("Salle B12"));
    // The class track names the subject ("Cours" without one), the others the class.
    ASSERT_EQ(pistes[0].occupations.size(), 2u);
    EXPECT_EQ(pistes[0].occupations[0]["libelle"], "Français");
    EXPECT_EQ(pistes[0].occupations[1]["libelle"], "Cours");
    ASSERT_EQ(pistes[1].occupations.size(), 2u);
    EXPECT_EQ(pistes[1].occupations[1]["libelle"], "5e B");
    // The room ignores case and blanks.
    ASSERT_EQ(pistes[2].occupations.size(), 2u);
    EXPECT_EQ(pistes[2].occupations[1]["id"], "2");
    EXPECT_FALSE(lecons[0].contains("libelle"));

    const auto noms = Json{{"classe", "6e A"}, {"enseignant", "Awa Ndiaye"}};
    const auto salle =
        emploi_souple::_occupations_en_pistes(lecons, QString(), QString(), QStringLiteral("Salle polyvalente"), noms);
    ASSERT_EQ(salle.size(), 1u);
    EXPECT_EQ(salle[0].libelle, QStringLiteral("Salle polyvalente"));
    EXPECT_EQ(salle[0].occupations[0]["libelle"], "");
    EXPECT_EQ(
        emploi_souple::_occupations_en_pistes(lecons, QStringLiteral("c1"), QStringLiteral("e2"), QString(), noms)[1]
            .libelle,
        QStringLiteral("Awa Ndiaye"));

    // A teacher alone keeps the teacher's colour, whatever its place.
    ApercuOccupation apercu;
    apercu.poser({}, emploi_souple::_occupations_en_pistes(lecons, QString(), QStringLiteral("e1"), QString()));
    const theme::Theme& t = theme::Theme::actuel();
    EXPECT_EQ(apercu.couleurs_des_pistes(t), QStringList{t.ok});
    // Pairs without kind take the kind of their place; a fourth is a room.
    apercu.poser({}, {Piste{QStringLiteral("a")}, Piste{QStringLiteral("b")}, Piste{QStringLiteral("c")},
                      Piste{QStringLiteral("d")}, Piste{QStringLiteral("e"), {}, QStringLiteral("autre")}});
    EXPECT_EQ(apercu.genres, (QStringList{"classe", "enseignant", "salle", "salle", "autre"}));
    EXPECT_EQ(apercu.couleurs_des_pistes(t), (QStringList{t.accent, t.ok, t.alerte, t.alerte, t.texte_faible}));
}

const QList<std::pair<QString, QString>> SEMAINE = {{"lundi", "Lundi"},       {"mardi", "Mardi"},
                                                    {"mercredi", "Mercredi"}, {"jeudi", "Jeudi"},
                                                    {"vendredi", "Vendredi"}, {"samedi", "Samedi"}};

Json lecon(const char* jour, const char* debut, const char* fin) {
    return Json{{"jour", jour}, {"heure_debut", debut}, {"heure_fin", fin}, {"libelle", "Français"}};
}

TEST(Apercu, la_plage_des_heures_et_la_hauteur) {
    ApercuOccupation vide;
    EXPECT_EQ(vide.sizeHint(), QSize(560, 322));
    EXPECT_EQ(vide.minimumHeight(), 322);
    struct Cas {
        std::vector<Json> lecons;
        Json propose;
        int min, max;
    };
    const std::vector<Cas> cas = {
        {{lecon("lundi", "06:45", "08:00")}, Json(), 6, 18}, {{lecon("lundi", "17:00", "18:30")}, Json(), 7, 19},
        {{lecon("lundi", "17:00", "18:00")}, Json(), 7, 18}, {{}, lecon("mardi", "19:15", "20:00"), 7, 20},
        {{lecon("lundi", "09:00", "06:30")}, Json(), 6, 18}, {{lecon("lundi", "", "midi")}, Json::object(), 7, 18},
    };
    for (const Cas& c : cas) {
        ApercuOccupation a;
        a.poser(SEMAINE, {Piste{QStringLiteral("La classe"), c.lecons}}, c.propose);
        EXPECT_EQ(a.heure_min, c.min) << c.lecons.size();
        EXPECT_EQ(a.heure_max, c.max);
        const int hauteur = 24 + 24 + (c.max - c.min) * 24 + 10;
        // The height and the hours' places are read through the accessor (reads, no gesture).
        EXPECT_EQ(essai::acces(a)._hauteur(), hauteur);
        EXPECT_EQ(a.sizeHint(), QSize(560, hauteur));
        EXPECT_EQ(a.minimumHeight(), hauteur);
    }
    ApercuOccupation a;
    a.poser(SEMAINE, {Piste{QStringLiteral("La classe"), {lecon("lundi", "06:45", "08:00")}}});
    EXPECT_EQ(essai::acces(a)._hauteur(), 346);
    // Back to the default range when what widened it is gone.
    a.poser(SEMAINE, {});
    EXPECT_EQ(essai::acces(a)._hauteur(), 322);
    EXPECT_DOUBLE_EQ(essai::acces(a)._y(Json("08:30")), 84.0);
    EXPECT_DOUBLE_EQ(essai::acces(a)._y(Json("")), 48.0 - 7 * 24);
}

TEST(Apercu, colonnes_blocs_et_cadre_du_cours_propose) {
    ApercuOccupation a;
    a.resize(560, 322);
    const std::vector<Json> lundi = {lecon("lundi", "08:00", "09:00"), lecon("lundi", "10:00", "10:00")};
    a.poser(SEMAINE,
            {Piste{QStringLiteral("La classe"), lundi}, Piste{QStringLiteral("L'enseignant")},
             Piste{QStringLiteral("Salle B12")}},
            lecon("mardi", "10:00", "11:00"), true);
    // Six columns of 86 px after the hour column: separators at 44, 130 … 560.
    EXPECT_DOUBLE_EQ(a.largeur_jour(), 86.0);
    for (int i = 0; i <= 6; ++i)
        EXPECT_DOUBLE_EQ(ApercuOccupation::LARGEUR_HEURES + i * a.largeur_jour(), 44.0 + 86.0 * i);
    // Three tracks: blocks of 25⅓ px, a label but never the hours line.
    const QRectF b = a.bloc(0, 0, lundi[0]);
    EXPECT_NEAR(b.width(), 25.0 + 1.0 / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(b.y(), 73.0);
    EXPECT_DOUBLE_EQ(b.height(), 22.0);
    EXPECT_TRUE(ApercuOccupation::montre_le_libelle(b));
    EXPECT_FALSE(ApercuOccupation::montre_les_heures(ApercuOccupation::zone(b)));
    // A lesson without length: an 8-px block, no text.
    const QRectF court = a.bloc(0, 0, lundi[1]);
    EXPECT_DOUBLE_EQ(court.y(), 121.0);
    EXPECT_DOUBLE_EQ(court.height(), 8.0);
    EXPECT_FALSE(ApercuOccupation::montre_le_libelle(court));
    // The proposal in the second column.
    ASSERT_TRUE(a.cadre_propose().has_value());
    EXPECT_EQ(*a.cadre_propose(), QRectF(131, 120, 84, 24));
    EXPECT_EQ(a.legende_propose(), QStringLiteral("chevauche !"));

    // What is painted: the wash of a clash inside the frame, none without one.
    const theme::Theme& t = theme::Theme::actuel();
    QImage rouge = a.grab().toImage();
    QImage lavis(1, 1, QImage::Format_ARGB32_Premultiplied);
    lavis.fill(widgets::couleur(t.fond_2));
    {
        QPainter p(&lavis);
        p.fillRect(QRect(0, 0, 1, 1), widgets::couleur(t.erreur_fond));
    }
    EXPECT_EQ(rouge.pixelColor(173, 132).rgb(), lavis.pixelColor(0, 0).rgb());
    EXPECT_NE(rouge.pixelColor(173, 132).rgb(), widgets::couleur(t.fond_2).rgb());
    a.poser(SEMAINE, {Piste{QStringLiteral("La classe"), lundi}}, lecon("mardi", "10:00", "11:00"), false);
    EXPECT_EQ(a.legende_propose(), QStringLiteral("le cours proposé"));
    QImage calme = a.grab().toImage();
    EXPECT_EQ(calme.pixelColor(173, 132).rgb(), widgets::couleur(t.fond_2).rgb());
    // The block of the class track is tinted, translucent over the card's ground.
    const QColor bloc = calme.pixelColor(static_cast<int>(a.bloc(0, 0, lundi[0]).center().x()), 84);
    EXPECT_NE(bloc.rgb(), widgets::couleur(t.fond_2).rgb());

    // One track at 860 px: blocks of 130 px show their hours line.
    a.resize(860, 322);
    a.poser(SEMAINE, {Piste{QStringLiteral("La classe"), {lecon("lundi", "09:30", "11:00")}}});
    const QRectF large = a.bloc(0, 0, lecon("lundi", "09:30", "11:00"));
    EXPECT_DOUBLE_EQ(large.width(), 130.0);
    EXPECT_DOUBLE_EQ(large.height(), 34.0);
    EXPECT_TRUE(ApercuOccupation::montre_les_heures(ApercuOccupation::zone(large)));

    // No frame for a proposal without length or on no column; the legend stays.
    a.poser(SEMAINE, {}, lecon("mardi", "10:00", "10:00"));
    EXPECT_FALSE(a.cadre_propose().has_value());
    a.poser(SEMAINE, {}, lecon("dimanche", "10:00", "11:00"));
    EXPECT_FALSE(a.cadre_propose().has_value());
}

}  // namespace
