// CTest label: classes_cahier
// The text book of a class from mirror rows: which sessions count (the class, the exact state
// "valide"), how a row reads (hour as written, free chapter, empty values), and the order.
#include "regles/cahier.h"

#include "soutien/lignes.h"

#include <gtest/gtest.h>

namespace {

using cahier::cahier_de_textes;
using cahier::Page;
using soutien::lignes;

// Keeps the identifiers in the order of the pages, so that one comparison checks both which
// sessions were kept and how they were sorted.
QStringList identifiants(const QList<Page>& pages) {
    QStringList ids;
    for (const Page& p : pages) ids << p.identifiant;
    return ids;
}

// Each row differs from "a" by its class or its state, so a row wrongly kept shows by its own
// letter. The variants "Valide" and "valide " hold the rule that the state is compared without
// folding case or trimming spaces.
TEST(RegleCahier, seules_les_seances_validees_de_la_classe_comptent) {
    const auto seances = lignes(R"([
        {"id": "a", "classe": "12", "statut": "valide", "date": "2026-01-05"},
        {"id": "b", "classe": "12", "statut": "Valide", "date": "2026-01-06"},
        {"id": "c", "classe": "12", "statut": "valide ", "date": "2026-01-07"},
        {"id": "d", "classe": "12", "statut": "", "date": "2026-01-08"},
        {"id": "e", "classe": "12", "date": "2026-01-09"},
        {"id": "f", "classe": "12", "statut": "saisie", "date": "2026-01-10"},
        {"id": "g", "classe": 12, "statut": "valide", "date": "2026-01-04"},
        {"id": "h", "classe": "13", "statut": "valide", "date": "2026-01-11"},
        {"id": "i", "statut": "valide", "date": "2026-01-03"},
        {"id": "j", "classe": null, "statut": "valide", "date": "2026-01-02"}
    ])");
    // The number 12 is the class whose identifier is the text 12; only "valide" as written counts.
    EXPECT_EQ(identifiants(cahier_de_textes(seances, QStringLiteral("12"))), (QStringList{"a", "g"}));
    EXPECT_EQ(identifiants(cahier_de_textes(seances, QStringLiteral("13"))), QStringList{"h"});
    // A row without class belongs to the empty identifier only.
    EXPECT_EQ(identifiants(cahier_de_textes(seances, QString())), (QStringList{"i", "j"}));
    // A class without sessions and an empty list of rows both give an empty book, not an error.
    EXPECT_TRUE(cahier_de_textes(seances, QStringLiteral("99")).isEmpty());
    EXPECT_TRUE(cahier_de_textes({}, QStringLiteral("12")).isEmpty());
}

// The three rows cover what a mirror row may hold: a number as identifier, null, an absent key, an
// empty text, and dates or hours cut short.
TEST(RegleCahier, une_seance_se_lit_telle_qu_elle_est_ecrite) {
    const auto seances = lignes(R"([
        {"id": 7, "classe": "1", "statut": "valide", "date": "2025-03-10T09:00:00Z",
         "heure_debut": "2025-03-10T08:02:13.5+00:00", "matiere_nom": "Français", "enseignant_nom": "Awa Ndiaye",
         "chapitre_titre": "", "chapitre_libre": "Révisions", "contenu_traite": null, "travail_donne": "Exercice 3"},
        {"id": "x", "classe": "1", "statut": "valide", "date": "2025-03", "heure_debut": "2025-03-09T",
         "chapitre_titre": "Le verbe", "chapitre_libre": "Autre", "contenu_traite": "Lecture", "travail_donne": 0},
        {"id": "y", "classe": "1", "statut": "valide", "date": "2025-03-08", "heure_debut": "2025-03-08T07:4",
         "matiere_nom": null}
    ])");
    // The pages come back as 7, y, x although x was given second. Its date "2025-03" is the
    // beginning of "2025-03-08", so it sorts lower as text and ends last when the most recent
    // comes first.
    const QList<Page> pages = cahier_de_textes(seances, QStringLiteral("1"));
    ASSERT_EQ(pages.size(), 3);
    // The date keeps its first ten characters and the hour the twelfth to the sixteenth:
    // "2025-03-10T08:02:13.5+00:00" gives "08:02". The chapter title is empty, so the free chapter
    // takes its place, and the null content reads as an empty text.
    const Page attendue{.identifiant = "7",
                        .date = "2025-03-10",
                        .heure = "08:02",
                        .matiere = "Français",
                        .enseignant = "Awa Ndiaye",
                        .chapitre = "Révisions",
                        .contenu = "",
                        .travail = "Exercice 3"};
    EXPECT_EQ(pages[0], attendue);
    EXPECT_EQ(pages[1].identifiant, QStringLiteral("y"));
    // Twelve to fifteen characters: what stands from the twelfth on; a short date stays whole.
    EXPECT_EQ(pages[1].heure, QStringLiteral("07:4"));
    // Qt holds a null QString equal to an empty one, so this accepts either for the null subject.
    EXPECT_EQ(pages[1].matiere, QString());
    EXPECT_EQ(pages[2].date, QStringLiteral("2025-03"));
    // "2025-03-09T" has eleven characters: nothing stands from the twelfth on, and the hour is
    // empty.
    EXPECT_EQ(pages[2].heure, QString());
    // A title that is present prevails over the free chapter "Autre".
    EXPECT_EQ(pages[2].chapitre, QStringLiteral("Le verbe"));
    EXPECT_EQ(pages[2].contenu, QStringLiteral("Lecture"));
    // The number 0 reads as no homework, not as the text "0", whereas the number 7 above is kept
    // as an identifier.
    EXPECT_EQ(pages[2].travail, QString());
}

// The sort goes down by date, then by hour. A missing value counts as the lowest: the session
// without hour closes its day, and the one without date closes the book even though its
// heure_debut is the latest of all.
TEST(RegleCahier, la_plus_recente_d_abord_et_les_egales_dans_l_ordre_des_lignes) {
    const auto seances = lignes(R"([
        {"id": "lundi-0755", "classe": "1", "statut": "valide", "date": "2025-03-10", "heure_debut": "2025-03-10T07:55:00Z"},
        {"id": "mardi-0700", "classe": "1", "statut": "valide", "date": "2025-03-11", "heure_debut": "2025-03-11T07:00:00Z"},
        {"id": "sans-date", "classe": "1", "statut": "valide", "heure_debut": "2025-03-12T07:00:00Z"},
        {"id": "lundi-sans-heure", "classe": "1", "statut": "valide", "date": "2025-03-10"},
        {"id": "lundi-0802", "classe": "1", "statut": "valide", "date": "2025-03-10", "heure_debut": "2025-03-10T08:02:13.5+00:00"},
        {"id": "egale-1", "classe": "1", "statut": "valide", "date": "2025-03-09", "heure_debut": "2025-03-09T10:00:00Z"},
        {"id": "egale-2", "classe": "1", "statut": "valide", "date": "2025-03-09", "heure_debut": "2025-03-09T10:00:59Z"},
        {"id": "egale-3", "classe": "1", "statut": "valide", "date": "2025-03-09", "heure_debut": "2025-03-09T10:00:00Z"}
    ])");
    // "egale-2" starts 59 seconds after its neighbours, yet ties with them because the hour stops
    // at the minute: all three read "10:00". The sort must therefore be stable to keep them in the
    // order given.
    EXPECT_EQ(identifiants(cahier_de_textes(seances, QStringLiteral("1"))),
              (QStringList{"mardi-0700", "lundi-0802", "lundi-0755", "lundi-sans-heure", "egale-1", "egale-2",
                           "egale-3", "sans-date"}));
    // The rows given are not changed.
    EXPECT_EQ(seances[0]["id"], "lundi-0755");
    // Row 3 is the session without hour. Reading a missing key with operator[] on a mutable
    // nlohmann object would add it as null, and this line would show it.
    EXPECT_FALSE(seances[3].contains("heure_debut"));
}

}  // namespace
