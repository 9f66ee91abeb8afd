// CTest label: navigation_regles
// The one shortcut table: its rows and groups, the pairs the workspace binds, the help's groups,
// and the key a command shows.
#include "socle/raccourcis.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace raccourcis;

TEST(Raccourcis, LaTable) {
    const QList<Raccourci>& t = RACCOURCIS();
    // The size is asserted before the fixed positions are read below, so a shorter table stops the
    // test here instead of indexing past its end.
    ASSERT_EQ(t.size(), 38);
    // Each command once, each key once.
    QSet<QString> commandes, touches;
    // The keys are counted apart from the set. A key given to two commands enters the set once but
    // is counted twice, and the two totals then differ.
    int nombre_de_touches = 0;
    for (const Raccourci& r : t) {
        commandes.insert(r.commande);
        ASSERT_FALSE(r.touches.isEmpty()) << r.commande.toStdString();
        for (const QString& k : r.touches) {
            touches.insert(k);
            ++nombre_de_touches;
        }
        EXPECT_TRUE(GROUPES().contains(r.groupe)) << r.commande.toStdString();
    }
    EXPECT_EQ(commandes.size(), 38);
    EXPECT_EQ(touches.size(), nombre_de_touches);
    EXPECT_EQ(GROUPES(), (QStringList{"Chercher et commander", "Naviguer", "Travailler sur un écran",
                                      "Travailler sur une liste", "Fiches et formulaires", "Le poste"}));

    // The nine rail rows follow `suivant`; only the first shows in the help, as one line.
    ASSERT_EQ(t[3].commande, "suivant");
    // The position is 3 + n, so « groupe:7 » with Ctrl+7 is t[10]. A row inserted before « suivant
    // » shifts all nine.
    for (int n = 1; n <= 9; ++n) {
        const Raccourci& r = t[3 + n];
        EXPECT_EQ(r.commande, "groupe:" + QString::number(n));
        EXPECT_EQ(r.touches, QStringList{"Ctrl+" + QString::number(n)});
        EXPECT_EQ(r.libelle, "Ouvrir le groupe n du rail");
        EXPECT_EQ(r.note, "dans l'ordre du rail, du haut vers le bas");
        EXPECT_EQ(r.cache, n > 1);
        EXPECT_EQ(r.resume, n == 1 ? QString::fromUtf8("Ctrl+1 … Ctrl+9") : QString());
    }
    // Rows 4 to 12 are the nine of the rail. Elsewhere a row is neither hidden nor summed up, so
    // the help shows it with its own keys.
    for (int i = 0; i < t.size(); ++i) {
        if (i < 4 || i > 12) {
            EXPECT_TRUE(!t[i].cache && t[i].resume.isEmpty()) << t[i].commande.toStdString();
        }
    }

    EXPECT_EQ(t[0], (Raccourci{.touches = {"Ctrl+K", "Ctrl+Shift+P"},
                               .commande = "palette",
                               .libelle = "Palette : chercher et commander",
                               .groupe = "Chercher et commander",
                               .note = QString::fromUtf8("un nom, une classe, un reçu, ou une commande ; "
                                                         "«\u00a0>\u00a0» les commandes seules, «\u00a0@\u00a0» les "
                                                         "écoles, «\u00a0#\u00a0» les classes")}));
    EXPECT_EQ(t.last(), (Raccourci{.touches = {"Ctrl+L"},
                                   .commande = "verrouiller",
                                   .libelle = "Verrouiller le poste",
                                   .groupe = "Le poste",
                                   .note = "le code du poste le rouvre, sans rien perdre"}));
    const Raccourci* cloturer = raccourci("cloturer");
    // raccourci returns a pointer, null for a command without a row, so it is checked before it is
    // read.
    ASSERT_NE(cloturer, nullptr);
    EXPECT_EQ(cloturer->portee, "local");
    EXPECT_EQ(cloturer->touches, QStringList{"Ctrl+Return"});
    EXPECT_EQ(raccourci("ouvrir")->portee, "tableau");
    EXPECT_EQ(raccourci("echap")->portee, "page");
    EXPECT_EQ(raccourci("supprimer")->note, "toujours après confirmation");
}

TEST(Raccourcis, Touche) {
    // A command with several keys shows the first one of its row: the palette has Ctrl+K and then
    // Ctrl+Shift+P. The order of the keys in the table is therefore visible to the user.
    EXPECT_EQ(touche("palette"), "Ctrl+K");
    EXPECT_EQ(touche("synchroniser"), "F9");
    EXPECT_EQ(touche("actualiser"), "F5");
    EXPECT_EQ(touche("groupe:7"), "Ctrl+7");
    EXPECT_EQ(touche("profil"), "Ctrl+,");
    // « annee » has no row in the table. It gives an empty text, exactly as an unknown name does,
    // so a caller can ask for the key of a command that has none.
    EXPECT_EQ(touche("annee"), "");
    EXPECT_EQ(touche("rien du tout"), "");
    EXPECT_EQ(raccourci("annee"), nullptr);
}

TEST(Raccourcis, PairesABrancher) {
    const auto paires = a_brancher();
    // There is one pair for each bound key, not for each command: « synchroniser » gives one for
    // F9 and one for Ctrl+Shift+S.
    ASSERT_EQ(paires.size(), 37);
    const QList<std::pair<QString, QString>> debut = {
        {"Ctrl+K", "palette"}, {"Ctrl+Shift+P", "palette"}, {"F1", "aide"},
        {"Ctrl+/", "aide"},    {"Alt+Left", "precedent"},   {"Alt+Right", "suivant"}};
    // The pairs follow the table, and the keys of a row follow its own order. The first four rows
    // have 2, 2, 1 and 1 keys, which makes these six pairs.
    EXPECT_EQ(paires.mid(0, 6), debut);
    // The first six pairs fill positions 0 to 5, so « groupe:1 » is at 6. The eight rows hidden
    // from the help are bound like the first.
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(paires[5 + n], std::pair(QString("Ctrl+%1").arg(n), QString("groupe:%1").arg(n)));
    EXPECT_EQ(paires.last(), std::pair(QString("Ctrl+L"), QString("verrouiller")));
    EXPECT_TRUE(paires.contains(std::pair(QString("F9"), QString("synchroniser"))));
    EXPECT_TRUE(paires.contains(std::pair(QString("Ctrl+Shift+S"), QString("synchroniser"))));
    EXPECT_TRUE(paires.contains(std::pair(QString("Ctrl+R"), QString("actualiser"))));
    // What tables and single screens hold themselves is never bound by the workspace.
    for (const auto& [k, commande] : paires) {
        // Binding these keys for the whole workspace would take them from the table or the screen
        // that answers them.
        EXPECT_NE(k, "Return");
        EXPECT_NE(k, "Ctrl+C");
        for (const char* jamais : {"cloturer", "ouvrir", "copier", "tout", "menu"}) EXPECT_NE(commande, jamais);
    }
}

TEST(Raccourcis, GroupesDeLAide) {
    const auto groupes = par_groupe();
    ASSERT_EQ(groupes.size(), 6);
    QList<int> tailles;
    QStringList titres;
    for (const auto& [titre, rangs] : groupes) {
        titres.append(titre);
        tailles.append(static_cast<int>(rangs.size()));
    }
    EXPECT_EQ(titres, GROUPES());
    // The sizes add up to 30: the 38 rows less the eight hidden ones of the rail. A new visible
    // row changes one of these numbers as well as the size of the table.
    EXPECT_EQ(tailles, (QList<int>{2, 7, 8, 6, 3, 4}));
    QStringList naviguer;
    for (const Raccourci& r : groupes[1].second) naviguer.append(r.commande);
    EXPECT_EQ(naviguer, (QStringList{"precedent", "suivant", "groupe:1", "entree_precedente", "entree_suivante",
                                     "repli", "profil"}));
    // « groupe:1 » stands here for all nine rail rows, and its summary tells the reader the whole
    // range of keys.
    EXPECT_EQ(groupes[1].second[2].resume, QString::fromUtf8("Ctrl+1 … Ctrl+9"));
    // Rows answered by a table or a single screen are listed in the help all the same.
    QStringList liste;
    for (const Raccourci& r : groupes[3].second) liste.append(r.commande);
    EXPECT_EQ(liste, (QStringList{"ouvrir", "modifier", "supprimer", "copier", "tout", "menu"}));
    // The scope « local » keeps « cloturer » out of the bound pairs but not out of the help, where
    // it closes the group of the screen commands.
    EXPECT_EQ(groupes[2].second.last().commande, "cloturer");
}
