// CTest label: theme
// The token sets of the two modes, the school accent and the font families.
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>

using theme::Theme;

namespace {

// Pins the theme's tokens to literal values, then checks how a mode is found, how a school's
// accent is applied and which fonts stand behind each family. A table ties text fields of Theme,
// by member pointer, to their dark and light values, and one loop compares both shared sets
// through it. The accent tests work on the sets avec_accent returns, compared with SOMBRE and
// CLAIR. The current theme is process-wide state, so its starting value is checked in a child
// process.
struct Jeton {
    const char* nom;
    // A pointer to a member, read with .* on either set. It fits QString fields only, which is why
    // the tints and the sizes are compared apart from the table.
    QString Theme::*champ;
    const char* sombre;
    const char* clair;
};

// To cover a new text token, add a row here: its name for failure messages, its field, then the
// dark and the light value in that order.
const Jeton JETONS[] = {
    {"mode", &Theme::mode, "sombre", "clair"},
    {"fond", &Theme::fond, "#161826", "#F1F1F3"},
    {"fond_2", &Theme::fond_2, "#232532", "#FFFFFF"},
    {"fond_3", &Theme::fond_3, "#2C2F3F", "#F7F7F8"},
    {"fond_creux", &Theme::fond_creux, "#1C1E2C", "#F7F7F8"},
    {"bord", &Theme::bord, "#33364A", "#E2E2E2"},
    {"bord_faible", &Theme::bord_faible, "#2A2D3C", "#EFEFF1"},
    {"texte", &Theme::texte, "#E9E9ED", "#2B2B2B"},
    {"texte_faible", &Theme::texte_faible, "#9A9CAB", "#6B6B6B"},
    {"texte_tenu", &Theme::texte_tenu, "#74768A", "#8E8E96"},
    {"accent", &Theme::accent, "#8C7FEF", "#6C5CE7"},
    {"accent_doux", &Theme::accent_doux, "#B3AAF5", "#5747C4"},
    {"accent_fond", &Theme::accent_fond, "rgba(108, 92, 231, 0.18)", "rgba(108, 92, 231, 0.10)"},
    {"ok", &Theme::ok, "#4E9070", "#2E7D5A"},
    {"ok_fond", &Theme::ok_fond, "rgba(78, 144, 112, 0.20)", "rgba(46, 125, 90, 0.12)"},
    {"alerte", &Theme::alerte, "#D9A441", "#8A6414"},
    {"alerte_fond", &Theme::alerte_fond, "rgba(217, 164, 65, 0.16)", "rgba(184, 134, 32, 0.14)"},
    {"erreur", &Theme::erreur, "#E08768", "#B4472B"},
    {"erreur_fond", &Theme::erreur_fond, "rgba(180, 71, 43, 0.16)", "rgba(180, 71, 43, 0.11)"},
    {"ombre", &Theme::ombre, "rgba(0, 0, 0, 18)", "rgba(0, 0, 0, 18)"},
    {"police", &Theme::police, "IBM Plex Sans", "IBM Plex Sans"},
    {"police_titre", &Theme::police_titre, "Space Grotesk", "Space Grotesk"},
    {"police_chiffre", &Theme::police_chiffre, "IBM Plex Mono", "IBM Plex Mono"},
};

}  // namespace

// Checked in a fresh process, before anything applies a theme.
TEST(Jetons, AvantToutThemeLeThemeActuelEstLeSombre) {
    // The threadsafe style starts the test program again for the child, so a theme applied earlier
    // in this process cannot change the answer.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if actuel() returns the SOMBRE object
    // itself, by address, and that object says it is dark.
    EXPECT_EXIT(std::exit(&Theme::actuel() == &theme::SOMBRE && Theme::actuel().est_sombre() ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST(Jetons, LesDeuxJeuxPortentLesValeursDeLaMarque) {
    for (const Jeton& j : JETONS) {
        EXPECT_EQ(theme::SOMBRE.*j.champ, QString::fromUtf8(j.sombre)) << j.nom;
        EXPECT_EQ(theme::CLAIR.*j.champ, QString::fromUtf8(j.clair)) << j.nom;
    }
    // The order counts as well as the colours, since the lists are compared element by element.
    const QStringList teintes_sombres{"#8C7FEF", "#3FB8B0", "#E8955A", "#6FA0F5",
                                      "#5FB98A", "#E0709A", "#D4B24C", "#95A3C4"};
    const QStringList teintes_claires{"#6C5CE7", "#0F8B8D", "#C8621B", "#2F6FDE",
                                      "#2E7D5A", "#C2185B", "#9A7B0A", "#5B6B8C"};
    EXPECT_EQ(theme::SOMBRE.teintes, teintes_sombres);
    EXPECT_EQ(theme::CLAIR.teintes, teintes_claires);
    // The sizes are the same in both modes, so changing mode does not alter these measures.
    for (const Theme* t : {&theme::SOMBRE, &theme::CLAIR}) {
        EXPECT_EQ(t->ligne, 34);
        EXPECT_EQ(t->controle, 30);
        EXPECT_EQ(t->rayon, 7);
        EXPECT_EQ(t->gouttiere, 16);
    }
    // The first tint is the set's own accent; the light accents are the logotype's violets.
    EXPECT_EQ(theme::SOMBRE.teintes.first(), theme::SOMBRE.accent);
    EXPECT_EQ(theme::CLAIR.accent, theme::VIOLET);
    EXPECT_EQ(theme::CLAIR.accent_doux, theme::VIOLET_FONCE);
    EXPECT_EQ(theme::GRAPHITE, "#535353");
    EXPECT_EQ(theme::MENTHE, "#1F8F74");
    EXPECT_EQ(theme::MENTHE_NUIT, "#3FBFA0");
    EXPECT_DOUBLE_EQ(theme::OPACITE_FOND, 0.16);
}

TEST(Jetons, LesModesSontLeSombrePuisLeClair) {
    EXPECT_EQ(theme::MODES.size(), 2u);
    EXPECT_EQ(theme::MODES.cles(), (QStringList{"sombre", "clair"}));
    EXPECT_EQ(theme::MODES.trouver("sombre"), &theme::SOMBRE);
    EXPECT_EQ(theme::MODES.trouver("clair"), &theme::CLAIR);
    // Mode names are matched with their exact case.
    EXPECT_EQ(theme::MODES.trouver("Sombre"), nullptr);
    EXPECT_FALSE(theme::MODES.contient(""));
    EXPECT_TRUE(theme::SOMBRE.est_sombre());
    EXPECT_FALSE(theme::CLAIR.est_sombre());
    // est_sombre() goes by the mode's name and not by its colours: a copy of the dark set renamed
    // "nuit" is no longer dark.
    Theme autre = theme::SOMBRE;
    autre.mode = "nuit";
    EXPECT_FALSE(autre.est_sombre());
}

TEST(Jetons, LAccentDeLEcoleRemplaceLesTroisJetonsDAccent) {
    // Spaces and tabs around the colour are dropped, while the case of its letters is kept.
    const Theme t = theme::avec_accent(theme::CLAIR, "  #1f8f74 \t");
    EXPECT_EQ(t.accent, "#1f8f74");
    EXPECT_EQ(t.accent_doux, "#1f8f74");
    // Read in pairs, 1f, 8f and 74 are 31, 143 and 116. The opacity becomes 0.16 in place of the
    // light set's 0.10.
    EXPECT_EQ(t.accent_fond, "rgba(31, 143, 116, 0.16)");
    Theme attendu = theme::CLAIR;
    attendu.accent = attendu.accent_doux = "#1f8f74";
    attendu.accent_fond = "rgba(31, 143, 116, 0.16)";
    EXPECT_EQ(t, attendu);  // every other field, the tints included, is the light set's
    EXPECT_EQ(t.teintes.first(), theme::VIOLET);

    const Theme s = theme::avec_accent(theme::SOMBRE, "#FF0000");
    // The dark set's 0.18 gives way to the same 0.16.
    EXPECT_EQ(s.accent_fond, "rgba(255, 0, 0, 0.16)");
    EXPECT_EQ(s.mode, "sombre");
}

TEST(Jetons, UneCouleurInutilisableLaisseLeThemeTelQuel) {
    // After trimming, only "#" and exactly six hexadecimal digits will do. The list tries no "#",
    // five digits, eight digits, a letter G, five digits and a space, a function form and an inner
    // space.
    for (const char* c : {"", "   ", "1F8F74", "#1F8F7", "#1F8F7400", "#1G8F74", "#1F8F7 ", "rgb(1,2,3)", "# 1F8F74"}) {
        EXPECT_EQ(theme::avec_accent(theme::SOMBRE, c), theme::SOMBRE) << c;
    }
}

TEST(Jetons, FamillesEtPiles) {
    EXPECT_EQ(theme::familles("IBM Plex Sans"), (QStringList{"IBM Plex Sans", "Inter", "Cantarell", "sans-serif"}));
    EXPECT_EQ(theme::familles("Space Grotesk"), (QStringList{"Space Grotesk", "Inter", "Cantarell", "sans-serif"}));
    EXPECT_EQ(theme::familles("IBM Plex Mono"),
              (QStringList{"IBM Plex Mono", "DejaVu Sans Mono", "Liberation Mono", "monospace"}));
    // An unknown family gets only the generic fallback, without Inter or Cantarell.
    EXPECT_EQ(theme::familles("Fira"), (QStringList{"Fira", "sans-serif"}));
    // Names containing a space are quoted. The generic family must stay bare, as CSS would take a
    // quoted one for the name of a real font.
    EXPECT_EQ(theme::pile("IBM Plex Sans"), R"("IBM Plex Sans", Inter, Cantarell, sans-serif)");
    EXPECT_EQ(theme::pile("Space Grotesk"), R"("Space Grotesk", Inter, Cantarell, sans-serif)");
    EXPECT_EQ(theme::pile("IBM Plex Mono"), R"("IBM Plex Mono", "DejaVu Sans Mono", "Liberation Mono", monospace)");
    EXPECT_EQ(theme::pile("Fira Code"), R"("Fira Code", sans-serif)");
}
