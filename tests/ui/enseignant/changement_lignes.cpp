// CTest label: changement_suite
// The change rows each scenario of the lesson change page writes, field by field, or the reason
// it writes none; the group shared by the two rows of a gesture, new at each call.
#include "ui/enseignant/changement_semaine_banc.h"

#include "ui/kit/selecteur.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimeEdit>

#include <functional>
#include <variant>

namespace {

using changement_suite::echanger_avec;
using changement_suite::Garde;
using changement_suite::id_de;
using changement_suite::Semaine;
using emploi_souple::PageChangement;

// Anchored at both ends and lower case only, so the bare 36-character form is required: a UUID
// wrapped in braces, or an empty group, does not match. The "4" opening the third block is the
// version and the "[89ab]" opening the fourth is the variant.
const QRegularExpression UUID4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// The rows with their group replaced by "<groupe>" once checked: one fresh UUID, the same in every
// row of the gesture.
std::vector<Json> sans_groupe(std::vector<Json> lignes) {
    // Empty until a row with a group is met; that first group becomes the reference for the rows
    // after it.
    QString groupe;
    for (Json& l : lignes) {
        // A row without the key is left as it is, not given a placeholder: the comparison with the
        // expected rows then fails if one row of a pair lacks its group, or if a single-row change
        // carries one.
        if (!l.contains("groupe")) continue;
        const QString g = id_de(l["groupe"]);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(UUID4.match(g).hasMatch()) << g.toStdString();
        if (groupe.isEmpty()) groupe = g;
        EXPECT_EQ(g, groupe) << "one group for the gesture";
        l["groupe"] = "<groupe>";
    }
    return lignes;
}

// Picks an entry by the id it carries instead of its place in the list. findData gives -1 for an
// id the list does not offer, so the id must be among the entries of the page under test.
void choisir_dans(selecteur::Selecteur* choix, const QString& donnee) {
    changement_suite::prendre(choix, choix->findData(donnee));
}

TEST(LignesAPoser, les_lignes_de_chaque_scenario) {
    // The week is shared by the whole table, but the page is built anew for each case, so a field
    // filled in by one case cannot reach the next.
    Semaine s;
    // What a row about the lesson itself starts with: its class, its day (a Wednesday) and its
    // slot. Rows added on another day, or written for another slot, are spelled out in full below.
    const Json base{{"classe", "cl-a"}, {"date", "2026-01-14"}, {"creneau", "s-a1"}};
    // Takes the row by value, so `base` stays as it is from one case to the next; a key present in
    // both takes the value of `suite`.
    const auto avec = [](Json l, const Json& suite) {
        for (const auto& [k, v] : suite.items()) l[k] = v;
        return l;
    };
    using Resultat = std::variant<std::vector<Json>, QString>;
    struct Cas {
        const char* nom;
        const char* scenario;
        // Run once the scenario is chosen, so the fields it fills are those of a panel already
        // shown.
        std::function<void(PageChangement&)> remplir;
        // The alternative held decides what is checked: rows to compare key by key, or the exact
        // sentence explaining why there are none.
        Resultat attendu;
    };
    // A change that stays on the lesson's day and slot gives one row without group. A move to
    // another day gives two, the slot cancelled and a lesson added; an exchange gives two
    // "modifie" rows, each keeping its own date and slot while the subjects m-math and m-hist
    // trade places.
    const Cas cas[] = {
        {"annuler sans motif", "annuler", [](PageChangement&) {},
         std::vector<Json>{avec(base, {{"nature", "annule"}, {"scenario", "annulation"}, {"motif", ""}})}},
        {"annuler, le motif rogné", "annuler", [](PageChangement& p) { changement_suite::ecrire(p.motif_annuler, "  Grève  "); },
         std::vector<Json>{avec(base, {{"nature", "annule"}, {"scenario", "annulation"}, {"motif", "Grève"}})}},
        {"remplacer sans personne", "remplacer", [](PageChangement&) {}, QStringLiteral("Choisissez qui remplace.")},
        {"remplacer par une enseignante libre", "remplacer",
         [](PageChangement& p) { soutien::prendre_la_ligne(p.liste_remplacants, 0); },
         std::vector<Json>{avec(base, {{"nature", "modifie"},
                                       {"scenario", "remplacement"},
                                       {"enseignant", "en-2"},
                                       {"motif", ""}})}},
        {"un autre cours sans matière", "autre_cours", [](PageChangement&) {},
         QStringLiteral("Choisissez la matière donnée à la place.")},
        {"un autre cours, l'enseignant sur « — »", "autre_cours",
         [](PageChangement& p) {
             choisir_dans(p.matiere_autre, "m-hist");
             // Entry 0 is the dash. A missing teacher is accepted and written as an explicit null,
             // whereas the missing subject of the case before stops the change with a sentence.
             changement_suite::prendre(p.enseignant_autre, 0);
         },
         std::vector<Json>{avec(base, {{"nature", "modifie"},
                                       {"scenario", "autre_cours"},
                                       {"matiere", "m-hist"},
                                       {"enseignant", nullptr},
                                       {"motif", ""}})}},
        {"déplacer sans changer ni le jour ni les heures", "deplacer",
         [](PageChangement& p) {
             // The date has to be set back to the lesson's own Wednesday, because the panel opens
             // on the day after. A new room alone does not count as a move: with day and hours
             // unchanged the page gives a reason instead of a row.
             changement_suite::dater(p.date_deplacer, Semaine::mercredi());
             changement_suite::ecrire(p.salle_deplacer, "C9");
         },
         QStringLiteral("Choisissez un autre jour ou d'autres heures.")},
        {"déplacer le même jour, la salle vidée", "deplacer",
         [](PageChangement& p) {
             changement_suite::dater(p.date_deplacer, Semaine::mercredi());
             changement_suite::regler_l_heure(p.debut_deplacer, QTime(15, 0));
             changement_suite::regler_l_heure(p.fin_deplacer, QTime(16, 0));
             // On the same day the cleared room is written as "", not replaced by the lesson's
             // room.
             p.salle_deplacer->clear();
         },
         std::vector<Json>{avec(base, {{"nature", "modifie"},
                                       {"scenario", "deplacement"},
                                       {"heure_debut", "15:00"},
                                       {"heure_fin", "16:00"},
                                       {"salle", ""},
                                       {"motif", ""}})}},
        {"déplacer au lendemain, la salle vidée", "deplacer",
         [](PageChangement& p) {
             // The date is left alone, and the added row falls on 2026-01-15, the day after the
             // lesson. The cleared room does not stay empty here: the added row takes the lesson's
             // own, B12, along with its subject, teacher and hours.
             p.salle_deplacer->clear();
             changement_suite::ecrire(p.motif_deplacer, "Sortie");
         },
         std::vector<Json>{avec(base, {{"nature", "annule"},
                                       {"scenario", "deplacement"},
                                       {"groupe", "<groupe>"},
                                       {"motif", "Sortie"}}),
                           Json{{"classe", "cl-a"},
                                {"date", "2026-01-15"},
                                {"nature", "ajoute"},
                                {"scenario", "deplacement"},
                                {"groupe", "<groupe>"},
                                {"matiere", "m-math"},
                                {"enseignant", "en-1"},
                                {"heure_debut", "10:00"},
                                {"heure_fin", "11:00"},
                                {"salle", "B12"},
                                {"motif", "Sortie"}}}},
        {"échanger sans cours choisi", "echanger", [](PageChangement&) {},
         QStringLiteral("Choisissez le cours avec lequel échanger.")},
        {"échanger avec le cours du jeudi", "echanger",
         [](PageChangement& p) { echanger_avec(p, QStringLiteral("s-a5")); },
         std::vector<Json>{avec(base, {{"nature", "modifie"},
                                       {"scenario", "echange"},
                                       {"groupe", "<groupe>"},
                                       {"matiere", "m-hist"},
                                       {"enseignant", "en-1"},
                                       {"motif", ""}}),
                           Json{{"classe", "cl-a"},
                                {"date", "2026-01-15"},
                                {"creneau", "s-a5"},
                                {"nature", "modifie"},
                                {"scenario", "echange"},
                                {"groupe", "<groupe>"},
                                {"matiere", "m-math"},
                                {"enseignant", "en-1"},
                                {"motif", ""}}}},
        {"un scénario inconnu", "autre", [](PageChangement& p) { p.scenario = QStringLiteral("autre"); },
         QStringLiteral("Choisissez ce qui change.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
        // "autre" has no panel and so nothing to click; its `remplir` sets the page's scenario
        // directly to reach the last sentence of the table.
        if (g->panneaux.contains(QString::fromLatin1(c.scenario)))
            changement_suite::scenario(*g.page, QString::fromLatin1(c.scenario));
        c.remplir(*g.page);
        const Resultat lu = g->lignes_a_poser();
        if (const QString* raison = std::get_if<QString>(&c.attendu)) {
            // Stops here on the wrong alternative, as the std::get below would throw and hide
            // which case failed.
            ASSERT_TRUE(std::holds_alternative<QString>(lu));
            EXPECT_EQ(std::get<QString>(lu), *raison);
        } else {
            // The reason is read only if the assertion fails, and the variant then holds the
            // sentence, its one other alternative.
            ASSERT_TRUE(std::holds_alternative<std::vector<Json>>(lu)) << std::get<QString>(lu).toStdString();
            EXPECT_EQ(sans_groupe(std::get<std::vector<Json>>(lu)), std::get<std::vector<Json>>(c.attendu));
        }
    }
}

TEST(LignesAPoser, groupes_ajouts_et_cours_sans_creneau) {
    Semaine s;
    // Two calls, two groups.
    Garde g{new PageChangement(s.contexte(), s.lecon(QStringLiteral("s-a1")))};
    changement_suite::scenario(*g.page, QStringLiteral("deplacer"));
    const auto premier = std::get<std::vector<Json>>(g->lignes_a_poser());
    const auto second = std::get<std::vector<Json>>(g->lignes_a_poser());
    // Nothing was touched on the page between the two calls, so the group is drawn when the rows
    // are built, not when the page opens.
    EXPECT_NE(premier[0]["groupe"], second[0]["groupe"]);
    EXPECT_FALSE(premier[1].contains("creneau")) << "an added row has no slot key";

    // A lesson without slot: the slot key is there, null.
    Json sans = s.lecon(QStringLiteral("s-a1"));
    // An empty slot id must come out as null, not as an empty string.
    sans["creneau"] = "";
    Garde h{new PageChangement(s.contexte(), sans)};
    changement_suite::scenario(*h.page, QStringLiteral("annuler"));  // the page opens with none chosen
    const auto annule = std::get<std::vector<Json>>(h->lignes_a_poser());
    ASSERT_EQ(annule.size(), 1u);
    // Checked before the value, to tell a key holding null from a key left out: a cancelled lesson
    // without slot has the key, an added lesson does not.
    ASSERT_TRUE(annule[0].contains("creneau"));
    EXPECT_TRUE(annule[0]["creneau"].is_null());

    // The add page: no subject and no teacher give nulls, never a slot key.
    Garde a{
        new PageChangement(s.contexte(), Json(), Semaine::mercredi(), QStringLiteral("16:00"), QStringLiteral("cl-b"))};
    // The end is one hour after the start given, 16:00 to 17:00. The scenario written is
    // "rattrapage", though the page's own key for it is "ajouter".
    EXPECT_EQ(std::get<std::vector<Json>>(a->lignes_a_poser()), (std::vector<Json>{Json{{"classe", "cl-b"},
                                                                                        {"date", "2026-01-14"},
                                                                                        {"nature", "ajoute"},
                                                                                        {"scenario", "rattrapage"},
                                                                                        {"matiere", nullptr},
                                                                                        {"enseignant", nullptr},
                                                                                        {"heure_debut", "16:00"},
                                                                                        {"heure_fin", "17:00"},
                                                                                        {"salle", ""},
                                                                                        {"motif", ""}}}));
    choisir_dans(a->matiere_ajout, "m-fr");
    choisir_dans(a->enseignant_ajout, "en-5");
    changement_suite::ecrire(a->salle_ajout, QStringLiteral(" D1 "));
    // The day in the field wins over the Wednesday the page was opened with.
    changement_suite::dater(a->date_ajout, QDate(2026, 1, 15));
    const Json ligne = std::get<std::vector<Json>>(a->lignes_a_poser()).at(0);
    EXPECT_EQ(ligne["matiere"], "m-fr");
    EXPECT_EQ(ligne["enseignant"], "en-5");
    EXPECT_EQ(ligne["salle"], "D1");
    EXPECT_EQ(ligne["date"], "2026-01-15");
    // A school without classes leaves the page without one.
    a->classe.clear();
    // Without a class the call gives the sentence, even though the other fields are still filled
    // in.
    EXPECT_EQ(std::get<QString>(a->lignes_a_poser()), QStringLiteral("Choisissez la classe."));
}

}  // namespace
