// CTest label: theme
// The style sheet built from a theme.
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>

using theme::Theme;

namespace {

// One parsed rule. The map gives lookup by property name but sorts its keys, so the written order
// is kept apart; a property written twice keeps its last value in the map and appears twice in the
// list.
struct Regle {
    QString selecteurs;
    QMap<QString, QString> declarations;
    QStringList ordre;  // property names in order
};

// Reads the sheet back into its rules (no brace ever appears inside a value).
QList<Regle> lire(const QString& feuille) {
    QList<Regle> regles;
    // Cutting at each closing brace leaves pieces of the form "selectors { declarations", so the
    // opening brace alone separates the two halves.
    for (const QString& bloc : feuille.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        // Whitespace after the last closing brace comes out as a piece of its own and must not
        // count as a rule, since the tests check the exact number of rules.
        if (bloc.trimmed().isEmpty()) continue;
        const qsizetype ouvrante = bloc.indexOf(QLatin1Char('{'));
        // An EXPECT and not an ASSERT, because a gtest ASSERT can only be used in a function
        // returning void; a piece without an opening brace marks the test as failed and reading
        // goes on.
        EXPECT_GE(ouvrante, 0) << bloc.toStdString();
        Regle r;
        // Line breaks and runs of spaces become single spaces, so a selector list spread over
        // several lines in the sheet still matches the one-line text given to trouver.
        r.selecteurs = bloc.left(ouvrante).simplified();
        for (const QString& d : bloc.mid(ouvrante + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (d.trimmed().isEmpty()) continue;
            // Only the first colon separates name from value, so a value may hold colons of its
            // own. A semicolon inside a value, however, would cut it in two.
            const qsizetype deux_points = d.indexOf(QLatin1Char(':'));
            const QString propriete = d.left(deux_points).trimmed();
            r.declarations.insert(propriete, d.mid(deux_points + 1).trimmed());
            r.ordre.append(propriete);
        }
        regles.append(r);
    }
    return regles;
}

// Compares the whole selector text, so "QComboBox" does not find "QComboBox:hover" and the order
// inside a list matters. The first match wins. The pointer refers to an element of the caller's
// list, which must outlive it and stay unmodified.
const Regle* trouver(const QList<Regle>& regles, const QString& selecteurs) {
    for (const Regle& r : regles) {
        if (r.selecteurs == selecteurs) return &r;
    }
    return nullptr;
}

// A theme whose every token differs from both sets, to find what the builder writes itself.
Theme sentinelle() {
    // Starts from the dark set, so the fields not overwritten below keep their dark values.
    Theme t = theme::SOMBRE;
    int n = 1;
    // The counter is written as two decimal digits, which are also valid hexadecimal ones: fond
    // gets #0A0B01, fond_2 gets #0A0B02, and so on up to #0A0B14 for erreur_fond. A colour token
    // added to the theme and used by the sheet belongs in this list too.
    for (QString* c : {&t.fond, &t.fond_2, &t.fond_3, &t.fond_creux, &t.bord, &t.bord_faible, &t.texte, &t.texte_faible,
                       &t.texte_tenu, &t.accent, &t.accent_doux, &t.accent_fond, &t.erreur, &t.erreur_fond}) {
        *c = QStringLiteral("#0A0B%1").arg(n++, 2, 10, QLatin1Char('0'));
    }
    t.police = "Famille Texte";
    t.police_titre = "Famille Titre";
    t.police_chiffre = "Famille Chiffre";
    // These sizes must stay different from the 34px, 30px and 7px expected of the two real themes,
    // otherwise a size fixed in the builder could not be told from one read from the theme.
    t.ligne = 41;
    t.controle = 43;
    t.rayon = 5;
    return t;
}

}  // namespace

TEST(Feuille, LaPremiereRegleDonneLeFondLeTexteEtLaPolice) {
    const auto sombre = lire(theme::feuille(theme::SOMBRE));
    const auto clair = lire(theme::feuille(theme::CLAIR));
    // Stops the test on a wrong count, because the index accesses below rely on both lists having
    // the same size. Adding or removing a rule in the builder means changing this number here and
    // in the sentinel test.
    ASSERT_EQ(sombre.size(), 112);
    ASSERT_EQ(clair.size(), 112);
    const QString famille = R"("IBM Plex Sans", Inter, Cantarell, sans-serif)";
    EXPECT_EQ(sombre[0].selecteurs, "QWidget");
    EXPECT_EQ(sombre[0].declarations.value("background"), "#161826");
    EXPECT_EQ(sombre[0].declarations.value("color"), "#E9E9ED");
    EXPECT_EQ(sombre[0].declarations.value("font-family"), famille);
    EXPECT_EQ(sombre[0].declarations.value("font-size"), "13px");
    EXPECT_EQ(clair[0].declarations.value("background"), "#F1F1F3");
    EXPECT_EQ(clair[0].declarations.value("color"), "#2B2B2B");
    EXPECT_EQ(clair[0].declarations.value("font-family"), famille);
    // The two modes differ only by the token values.
    for (int i = 0; i < sombre.size(); ++i) {
        EXPECT_EQ(sombre[i].selecteurs, clair[i].selecteurs) << i;
        // Compares property names in written order and leaves the values out, since those are
        // expected to differ between modes.
        EXPECT_EQ(sombre[i].ordre, clair[i].ordre) << i;
    }
}

TEST(Feuille, LesReglesDeChaqueModeSontPresentes) {
    // One expectation that serves both themes. A token is given as a pointer to member, so the
    // same row is resolved against whichever theme is being tested; a row with neither token nor
    // literal checks only that the property is present.
    struct Attendu {
        const char* selecteurs;
        const char* propriete;
        QString Theme::*jeton;  // nullptr: `litteral` is the value
        const char* litteral;
    };
    // Selectors must be spelled as lire returns them: single spaces, same order, same commas.
    const Attendu attendus[] = {
        {"QWidget:disabled", "color", &Theme::texte_tenu, nullptr},
        {"QLabel", "background", nullptr, "transparent"},
        {"QToolTip", "background", &Theme::fond_3, nullptr},
        {"QFrame#Carte, QFrame#Panneau", "background", &Theme::fond_2, nullptr},
        {"QFrame#Carte, QFrame#Panneau", "border-radius", nullptr, "10px"},
        {"QFrame#Volet", "background", &Theme::fond_creux, nullptr},
        {"QFrame#Carte QWidget, QFrame#EnTetePage QWidget, QFrame#BarreEtat QWidget, QFrame#Rail QWidget, "
         "QFrame#Volet QWidget",
         "background", nullptr, "transparent"},
        {"QLabel#TitrePage", "font-family", nullptr, R"("Space Grotesk", Inter, Cantarell, sans-serif)"},
        {"QLabel#TitrePage", "font-size", nullptr, "21px"},
        {"QLabel#TitrePage", "font-weight", nullptr, "700"},
        {"QLabel#SousTitre", "color", &Theme::texte_faible, nullptr},
        {"QLabel#Chiffre", "font-family", nullptr,
         R"("IBM Plex Mono", "DejaVu Sans Mono", "Liberation Mono", monospace)"},
        {"QLabel#Chiffre", "font-size", nullptr, "30px"},
        {"QLabel[role=\"erreur\"]", "color", &Theme::erreur, nullptr},
        {"QPushButton", "border-radius", nullptr, "7px"},
        {"QPushButton", "min-height", nullptr, "30px"},
        {"QPushButton[role=\"principal\"]", "border-color", &Theme::accent, nullptr},
        {"QPushButton[role=\"principal\"]", "color", &Theme::accent_doux, nullptr},
        {"QPushButton[role=\"principal\"]", "font-weight", nullptr, "600"},
        {"QPushButton[role=\"principal\"]:hover", "background", &Theme::accent_fond, nullptr},
        {"QPushButton[role=\"principal\"]:disabled", "color", &Theme::texte_tenu, nullptr},
        {"QPushButton[role=\"discret\"]:disabled", "color", &Theme::texte_tenu, nullptr},
        {"QPushButton[role=\"danger\"]:hover", "background", &Theme::erreur_fond, nullptr},
        {"QPushButton#BoutonRecherche", "background", &Theme::accent, nullptr},
        {"QPushButton#BoutonRecherche:pressed", "background", &Theme::accent_fond, nullptr},
        {"QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit", "border-radius", nullptr, "7px"},
        {"QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit", "min-height", nullptr, "30px"},
        {"QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit", "selection-color", &Theme::fond,
         nullptr},
        {"QLineEdit[saisie=\"chiffre\"], QDoubleSpinBox", "qproperty-alignment", nullptr, "AlignRight"},
        {"QComboBox", "border-radius", nullptr, "7px"},
        {"QComboBox", "min-height", nullptr, "30px"},
        {"QCheckBox::indicator:checked", "background", &Theme::accent, nullptr},
        {"QRadioButton::indicator:checked", "border", nullptr, nullptr},
        {"QTableView::item, QTreeView::item, QListView::item", "min-height", nullptr, "34px"},
        {"QTableView::item:selected", "background", &Theme::accent_fond, nullptr},
        {"QListWidget#ListeVolet::item:disabled", "letter-spacing", nullptr, "1px"},
        {"QHeaderView::section", "height", nullptr, "34px"},
        {"QMenu::separator", "background", &Theme::bord, nullptr},
        {"QTabBar::tab:selected", "border-bottom-color", &Theme::accent, nullptr},
        {"QPushButton#MaillonAriane", "color", &Theme::accent_doux, nullptr},
        {"QDialog", "background", &Theme::fond_2, nullptr},
        {"QProgressBar::chunk", "background", &Theme::accent, nullptr},
    };
    for (const Theme* t : {&theme::SOMBRE, &theme::CLAIR}) {
        const auto regles = lire(theme::feuille(*t));
        for (const Attendu& a : attendus) {
            const Regle* r = trouver(regles, a.selecteurs);
            // Ends the test here because the next line dereferences the result.
            ASSERT_NE(r, nullptr) << a.selecteurs;
            // Checked apart from the value, since QMap::value returns an empty string for a
            // missing key and the failure would then not tell absent from empty.
            ASSERT_TRUE(r->declarations.contains(a.propriete)) << a.selecteurs << " " << a.propriete;
            if (a.jeton) {
                EXPECT_EQ(r->declarations.value(a.propriete), t->*a.jeton) << a.selecteurs << " " << a.propriete;
            } else if (a.litteral) {
                EXPECT_EQ(r->declarations.value(a.propriete), a.litteral) << a.selecteurs << " " << a.propriete;
            }
        }
        // The border mixes a fixed part with a token, which a table row cannot express. Its row
        // above has two null pointers and has already proved that the rule exists, so the result
        // can be dereferenced.
        EXPECT_EQ(trouver(regles, "QRadioButton::indicator:checked")->declarations.value("border"),
                  "5px solid " + t->accent);
    }
}

TEST(Feuille, LAccentDeLEcoleRemplaceChaqueOccurrenceDeLAccentDuProduit) {
    for (const Theme* base : {&theme::SOMBRE, &theme::CLAIR}) {
        const QString produit = theme::feuille(*base);
        const QString ecole = theme::feuille(theme::avec_accent(*base, "#1F8F74"));
        // The product sheet must really contain the three accent values; without that, the absence
        // checks on the school sheet would pass while proving nothing.
        EXPECT_TRUE(produit.contains(base->accent));
        EXPECT_TRUE(produit.contains(base->accent_doux));
        EXPECT_TRUE(produit.contains(base->accent_fond));
        EXPECT_FALSE(ecole.contains(base->accent));
        EXPECT_FALSE(ecole.contains(base->accent_doux));
        EXPECT_FALSE(ecole.contains(base->accent_fond));
        // The tint is the school colour in decimal at 16 % opacity: 1F is 31, 8F is 143 and 74 is
        // 116.
        EXPECT_TRUE(ecole.contains("rgba(31, 143, 116, 0.16)"));
        // Every place that used an accent token now uses the school's.
        QString attendu = produit;
        // Rebuilds the school sheet by plain text replacement, both solid accents becoming the
        // same colour. Full equality then also shows that nothing else in the sheet moved. It
        // relies on no other token sharing its text with an accent, as that would be replaced too.
        attendu.replace(base->accent_fond, "rgba(31, 143, 116, 0.16)");
        attendu.replace(base->accent_doux, "#1F8F74");
        attendu.replace(base->accent, "#1F8F74");
        EXPECT_EQ(ecole, attendu);
    }
}

TEST(Feuille, AucunJetonNEstEcritEnDurDansLeConstructeur) {
    const Theme t = sentinelle();
    const QString texte = theme::feuille(t);
    const auto regles = lire(texte);
    ASSERT_EQ(regles.size(), 112);
    for (const Theme* jeu : {&theme::SOMBRE, &theme::CLAIR}) {
        for (const QString& c : {jeu->fond, jeu->fond_2, jeu->fond_3, jeu->fond_creux, jeu->bord, jeu->bord_faible,
                                 jeu->texte, jeu->texte_faible, jeu->texte_tenu, jeu->accent, jeu->accent_doux,
                                 jeu->accent_fond, jeu->erreur, jeu->erreur_fond}) {
            // The sentinel replaced all these tokens, so a real colour found here was written in
            // the builder itself. Case is ignored because hexadecimal colours can be written
            // either way.
            EXPECT_FALSE(texte.contains(c, Qt::CaseInsensitive)) << c.toStdString();
        }
    }
    EXPECT_FALSE(texte.contains("IBM Plex"));
    EXPECT_FALSE(texte.contains("Space Grotesk"));
    EXPECT_FALSE(texte.contains("34px"));
    // Searched together with its property, because 30px alone is also the font size expected of
    // QLabel#Chiffre.
    EXPECT_FALSE(texte.contains("min-height: 30px"));
    EXPECT_FALSE(texte.contains("border-radius: 7px"));
    // The absence checks alone would accept a rule that lost its size, so these lines confirm that
    // the sentinel's 5, 43 and 41 reach the sheet.
    EXPECT_EQ(trouver(regles, "QPushButton")->declarations.value("border-radius"), "5px");
    EXPECT_EQ(trouver(regles, "QPushButton")->declarations.value("min-height"), "43px");
    EXPECT_EQ(trouver(regles, "QHeaderView::section")->declarations.value("height"), "41px");
    EXPECT_EQ(regles[0].declarations.value("font-family"), R"("Famille Texte", sans-serif)");
    // The state tokens other than the error pair, the tints, the shadow and the gutter stay out.
    const QString sans_eux = theme::feuille([] {
        Theme u = theme::SOMBRE;
        // One value for all of these is enough: if the builder used any of them, the sheet would
        // differ from the plain dark one compared below.
        u.ok = u.ok_fond = u.alerte = u.alerte_fond = u.ombre = "#ABCDEF";
        u.teintes = {"#ABCDEF"};
        u.gouttiere = 99;
        return u;
    }());
    EXPECT_EQ(sans_eux, theme::feuille(theme::SOMBRE));
}
