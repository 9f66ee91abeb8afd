// CTest label: changement_suite
// The live help of the lesson change page on one known week: the target lesson of each scenario,
// the overlaps in the server's words (end before start alone, Sunday after any overlap, the
// lesson's own slot set aside on its own day only, the swap tested with the other lesson's
// teacher), the label under the preview and what the preview draws.
#include "changement_semaine_banc.h"

#include "ui/enseignant/creneau.h"
#include "ui/kit/selecteur.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimeEdit>

#include <functional>

namespace {

using changement_suite::echanger_avec;
using changement_suite::Garde;
using changement_suite::id_de;
using changement_suite::poser_deplacement;
using changement_suite::Semaine;
using emploi_souple::PageChangement;
using Conflits = std::vector<std::pair<QString, QString>>;

// The kinds run parallel to `pistes`: where "enseignant" stands at index 1 here, pistes[1] is that
// teacher's track, which the preview test below relies on.
QStringList genres(const emploi_souple::ApercuOccupation* a) { return a->genres; }

// Each case opens its own page on the same lesson, 6e A's on Wednesday from 10:00 to 11:00 in B12,
// chooses a scenario, fills its fields, then compares the overlaps, the label and the preview. The
// list, the text and the red proposal are checked together, so they can't drift apart.
TEST(AideDuJour, les_chevauchements_de_chaque_scenario) {
    // Declared before the pages that take its context, so it is destroyed after them.
    Semaine s;
    const QString fin = emploi_souple::FIN_AVANT_DEBUT;
    struct Cas {
        const char* nom;
        const char* scenario;
        // Runs once the scenario is chosen, and touches only that scenario's own fields.
        std::function<void(PageChangement&)> remplir;
        // Pairs of field key and sentence. Vectors compare in order, so a case also fixes which
        // overlap is announced first.
        Conflits attendu;
    };
    const Cas cas[] = {
        {"une fin égale au début, la classe pourtant prise",
         "deplacer",
         [](PageChangement& p) { poser_deplacement(p, Semaine::mercredi(), QTime(8, 30), QTime(8, 30)); },
         {{"heure_fin", fin}}},
        {"un dimanche où la classe a déjà cours",
         "deplacer",
         [](PageChangement& p) { poser_deplacement(p, QDate(2026, 1, 18), QTime(10, 0), QTime(11, 0)); },
         {{"heure_debut", "6e A a déjà cours de 10:00 à 11:00."}, {"date", emploi_souple::DIMANCHE}}},
        {"un dimanche et une fin avant le début",
         "deplacer",
         [](PageChangement& p) { poser_deplacement(p, QDate(2026, 1, 18), QTime(11, 0), QTime(10, 0)); },
         {{"heure_fin", fin}, {"date", emploi_souple::DIMANCHE}}},
        {"le même jour sur ses propres heures",
         "deplacer",
         [](PageChangement& p) { poser_deplacement(p, Semaine::mercredi(), QTime(10, 30), QTime(11, 30)); },
         {}},
        {"le mercredi suivant aux mêmes heures",
         "deplacer",
         [](PageChangement& p) { poser_deplacement(p, QDate(2026, 1, 21), QTime(10, 0), QTime(11, 0)); },
         {{"heure_debut", "6e A a déjà cours de 10:00 à 11:00."},
          {"enseignant", "Amadou Diallo a déjà cours en 6e A de 10:00 à 11:00."}}},
        {"dans la salle d'une autre classe",
         "deplacer",
         [](PageChangement& p) {
             // From 11:30 to 12:30 the move clears the lesson's own hours but shares 11:30 to
             // 12:00 with 5e B, so the room alone clashes.
             poser_deplacement(p, Semaine::mercredi(), QTime(11, 30), QTime(12, 30));
             // Typed in lower case with spaces around it, yet it must match the room C1: the
             // comparison ignores both, and the sentence gives the room's own spelling.
             changement_suite::ecrire(p.salle_deplacer, QStringLiteral(" c1 "));
         },
         {{"salle", "La salle C1 est prise par 5e B de 11:00 à 12:00."}}},
        {"personne de choisi pour remplacer", "remplacer", [](PageChangement&) {}, {}},
        {"une remplaçante libre",
         "remplacer",
         [](PageChangement& p) { soutien::prendre_la_ligne(p.liste_remplacants, 0); },
         {}},
        {"un autre cours par un enseignant pris",
         "autre_cours",
         [](PageChangement& p) {
             // The row is found by the teacher's key, so the case doesn't depend on the order of
             // the list.
             changement_suite::prendre(p.enseignant_autre, p.enseignant_autre->findData(QStringLiteral("en-3")));
         },
         {{"enseignant", "Chérif Ba a déjà cours en 4e C de 10:00 à 10:45."}}},
        {"l'échange avec le cours de Chérif Ba, pris à cette heure",
         "echanger",
         [](PageChangement& p) { echanger_avec(p, QStringLiteral("s-a4")); },
         {{"enseignant", "Chérif Ba a déjà cours en 4e C de 10:00 à 10:45."}}},
        {"l'échange avec le cours de Binta Sow, libre bord à bord",
         "echanger",
         [](PageChangement& p) { echanger_avec(p, QStringLiteral("s-a2")); },
         {}},
        {"l'annulation ne prend rien", "annuler", [](PageChangement&) {}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new page for each case: no field filled by an earlier one can add or hide an overlap.
        Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
        changement_suite::scenario(*g.page, QString::fromLatin1(c.scenario));
        c.remplir(*g.page);
        EXPECT_EQ(g->conflits, c.attendu);
        // The label holds the sentences alone, one to a line in the order of the overlaps; with
        // none, the joined text is empty, as the label must be.
        QStringList lignes;
        for (const auto& [cle, phrase] : c.attendu) lignes << phrase;
        EXPECT_EQ(g->conflits_texte->text(), lignes.join(QLatin1Char('\n')));
        // isVisibleTo asks whether the label would show if the page did, so the answer doesn't
        // depend on the page being on screen.
        EXPECT_EQ(g->conflits_texte->isVisibleTo(g.page), !c.attendu.empty());
        EXPECT_EQ(g->apercu->conflit, !c.attendu.empty()) << "the proposal is drawn red exactly then";
        // Cancelling is the one scenario without a proposal; a replacement with nobody chosen
        // still proposes the lesson's hours. QByteArray makes this a comparison of text, not of
        // pointers.
        EXPECT_EQ(g->apercu->propose.is_null(), QByteArray(c.scenario) == "annuler");
    }
}

// One page goes through the scenarios in turn, so this also checks that a choice made in one
// doesn't leak into the next.
TEST(AideDuJour, l_apercu_suit_le_cours_cible) {
    Semaine s;
    Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};

    // Cancelling: the day's tracks, the lesson itself on them, nothing proposed.
    changement_suite::scenario(*g.page, QStringLiteral("annuler"));
    ASSERT_EQ(g->scenario, QStringLiteral("annuler"));
    EXPECT_EQ(genres(g->apercu), (QStringList{"classe", "enseignant", "salle"}));
    ASSERT_EQ(g->apercu->jours.size(), 1);
    EXPECT_EQ(g->apercu->jours[0], std::make_pair(QStringLiteral("2026-01-14"), QStringLiteral("Mercredi 14 janvier")));
    EXPECT_EQ(g->titre_apercu->text(), QStringLiteral("Ce qui est pris le mercredi 14 janvier"));
    // A cancelled lesson still takes its hours, so it must stay on the class's track, the first
    // one.
    bool lui_meme = false;
    for (const Json& o : g->apercu->pistes[0].second) lui_meme = lui_meme || id_de(o["creneau"]) == "s-a1";
    EXPECT_TRUE(lui_meme);

    // No replacement chosen: no teacher track; once chosen, hers, without the lesson itself.
    changement_suite::scenario(*g.page, QStringLiteral("remplacer"));
    EXPECT_EQ(genres(g->apercu), (QStringList{"classe", "salle"}));
    // The target's teacher is empty, not the absent one: falling back on the lesson's teacher
    // would bring back a track for someone who won't give it.
    EXPECT_EQ(g->cible()["enseignant"], "");
    soutien::prendre_la_ligne(g->liste_remplacants, 0);
    EXPECT_EQ(genres(g->apercu), (QStringList{"classe", "enseignant", "salle"}));
    EXPECT_EQ(g->apercu->pistes[1].first, QStringLiteral("Binta Sow"));
    // Left on a track, the lesson would sit under its own proposal and look like an overlap.
    for (const auto& [libelle, lecons] : g->apercu->pistes)
        for (const Json& o : lecons) EXPECT_NE(id_de(o["creneau"]), QStringLiteral("s-a1")) << libelle.toStdString();
    // These hours keep their seconds because they come from the lesson as stored; those read from
    // the page's time fields, as in the move below, are written "15:00".
    EXPECT_EQ(g->apercu->propose,
              (Json{{"jour", "2026-01-14"}, {"heure_debut", "10:00:00"}, {"heure_fin", "11:00:00"}}));

    // Moving: the column and the title follow the new day; an emptied room keeps the lesson's.
    changement_suite::scenario(*g.page, QStringLiteral("deplacer"));
    poser_deplacement(*g.page, QDate(2026, 1, 15), QTime(15, 0), QTime(16, 0));
    g->salle_deplacer->clear();
    EXPECT_EQ(g->cible(), (Json{{"date", "2026-01-15"},
                                {"heure_debut", "15:00"},
                                {"heure_fin", "16:00"},
                                {"enseignant", "en-1"},
                                {"salle", "B12"},
                                {"classe", "cl-a"}}));
    EXPECT_EQ(g->apercu->jours[0].first, QStringLiteral("2026-01-15"));
    EXPECT_EQ(g->titre_apercu->text(), QStringLiteral("Ce qui est pris le jeudi 15 janvier"));
    EXPECT_EQ(g->apercu->propose["jour"], "2026-01-15");

    // The swap keeps this lesson's day, hours and room, with the other lesson's teacher.
    changement_suite::scenario(*g.page, QStringLiteral("echanger"));
    echanger_avec(*g.page, QStringLiteral("s-a5"));
    // The date and hours are the lesson's own again: Thursday at 15:00, set in the move just
    // before, belongs to that scenario only.
    EXPECT_EQ(g->cible(), (Json{{"date", "2026-01-14"},
                                {"heure_debut", "10:00:00"},
                                {"heure_fin", "11:00:00"},
                                {"enseignant", "en-1"},
                                {"salle", "B12"},
                                {"classe", "cl-a"}}));
}

TEST(AideDuJour, l_ajout_et_la_semaine_type) {
    // A null lesson makes the page an addition, with the day, start and class given beside it.
    Semaine s;
    // An added lesson for 5e B at 10:00: the class has Histoire from 10:30.
    Garde a{
        new PageChangement(s.contexte(), Json(), Semaine::mercredi(), QStringLiteral("10:00"), QStringLiteral("cl-b"))};
    // Nothing of 5e B's starts at 10:00; the overlap comes from the proposed lesson running past
    // 10:30.
    EXPECT_EQ(a->conflits, (Conflits{{"heure_debut", "5e B a déjà cours de 10:30 à 11:30."}}));
    changement_suite::prendre(a->enseignant_ajout, a->enseignant_ajout->findData(QStringLiteral("en-3")));
    // In the day's order: Chérif Ba's lesson starts first.
    EXPECT_EQ(a->conflits, (Conflits{{"enseignant", "Chérif Ba a déjà cours en 4e C de 10:00 à 10:45."},
                                     {"heure_debut", "5e B a déjà cours de 10:30 à 11:30."}}));
    EXPECT_FALSE(a->apercu->propose.is_null()) << "an addition proposes its lesson";
    // Another class chosen: 3e D has nothing on Wednesday.
    changement_suite::prendre(a->classe_ajout, a->classe_ajout->findData(QStringLiteral("cl-d")));
    // Changing the class drops its overlap only; the teacher chosen earlier stays and is still
    // checked.
    EXPECT_EQ(a->conflits, (Conflits{{"enseignant", "Chérif Ba a déjà cours en 4e C de 10:00 à 10:45."}}));

    // From this week on: the six days of the weekly timetable, the slot checked on its new day.
    Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
    changement_suite::scenario(*g.page, QStringLiteral("a_partir"));
    // Unchanged, the new slot covers exactly the old one, which must not count against it.
    EXPECT_TRUE(g->conflits.empty());
    EXPECT_EQ(g->titre_apercu->text(), QStringLiteral("La semaine type à partir du lundi 12 janvier"));
    // The columns are keyed by weekday name here, not by date as in the other scenarios.
    ASSERT_EQ(g->apercu->jours.size(), 6);
    EXPECT_EQ(g->apercu->jours[5], std::make_pair(QStringLiteral("samedi"), QStringLiteral("Samedi")));
    // Weekly slots stand on the tracks directly, with their "id" at the top, whereas a dated day's
    // entries wrap the lesson under "creneau".
    for (const auto& [libelle, lecons] : g->apercu->pistes)
        for (const Json& o : lecons) EXPECT_NE(id_de(o["id"]), QStringLiteral("s-a1")) << "the old slot stops";
    // Rows count from Monday at 0, so 3 is Thursday.
    changement_suite::prendre(g->jour_a_partir, 3);
    // Only the start moves and the end stays at 11:00: 09:30 to 11:00 meets the 09:00 to 10:00
    // slot for half an hour.
    changement_suite::regler_l_heure(g->debut_a_partir, QTime(9, 30));
    EXPECT_EQ(g->conflits, (Conflits{{"heure_debut", "Chevauche le cours de 09:00 à 10:00."}}));
    EXPECT_EQ(g->apercu->propose, (Json{{"jour", "jeudi"}, {"heure_debut", "09:30"}, {"heure_fin", "11:00"}}));
    EXPECT_TRUE(g->apercu->conflit);
    // With the end at 09:00, before the 09:30 start, the overlap sentence gives way to the one
    // about the hours.
    changement_suite::regler_l_heure(g->fin_a_partir, QTime(9, 0));
    EXPECT_EQ(g->conflits, (Conflits{{"heure_fin", emploi_souple::FIN_AVANT_DEBUT}}));

    // A slot that ends before the new one starts does not count.
    Json ancien = *s.miroir.lire(QStringLiteral("creneaux"), QStringLiteral("s-a5"));
    // Sunday the 11th, the last day before the new slot takes effect on Monday the 12th.
    ancien["valable_au"] = "2026-01-11";
    s.miroir.poser(QStringLiteral("creneaux"), std::vector<Json>{ancien});
    // Opened after the mirror has changed, so that this page works from the shortened slot.
    Garde h{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
    changement_suite::scenario(*h.page, QStringLiteral("a_partir"));
    changement_suite::prendre(h->jour_a_partir, 3);
    changement_suite::regler_l_heure(h->debut_a_partir, QTime(9, 30));
    // The same move to Thursday at 09:30 that clashed above is now free.
    EXPECT_TRUE(h->conflits.empty());
}

}  // namespace
