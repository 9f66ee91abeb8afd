// CTest label: passage_annee
// Ticking, correcting several rows at once from the right-click menu and carrying over, against
// the demo instance: the question asked, the result over the reloaded table, the decisions read
// back on the enrolments the pupils leave, the enrolments made; an answer lost after the server
// enrolled; more rows than the table shows.
#include "passage_annee_poste.h"
#include "soutien/acces/etablissement.h"

#include <QAction>
#include <QCursor>

using essai_passage::Poste;
using essai_passage::Reponses;
using essai_passage::t;
using ui::passage::EcranPassage;

namespace {

QString libelle_cible(const Json& reponse) {
    for (const Json& a : reponse["annees"])
        if (a["id"] == reponse["cible"]) return t(a, "libelle");
    return {};
}

// Chooses the rows `de` to `a` with the mouse: a click on the first, Shift and a click on the last.
void choisir(Poste& p, int de, int a) {
    p.cliquer(de, 1);
    p.cliquer(a, 1, Qt::ShiftModifier);
}

// The entry `libelle` of a row's menu, shown where the right click was, taken by the arrows.
void declencher(widgets::MenuContextuel* menu, const QString& libelle) {
    ASSERT_TRUE(menu);
    QAction* action = menu->entree(libelle);
    ASSERT_TRUE(action) << libelle.toStdString() << " parmi "
                        << menu->libelles().join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu, action, QCursor::pos()));
    QApplication::processEvents();
}

}  // namespace

TEST(PassageReconduction, cocher_corriger_inscrire_puis_relire_les_decisions) {
    soutien::InstanceDemo instance;
    Poste p(instance);
    p.ouvrir();
    const Json reponse = p.proposition();
    const int n = p.tableau()->rowCount();
    ASSERT_GE(n, 15);
    const QString annee = libelle_cible(reponse);

    // Nothing ticked: said in the banner, no question.
    Reponses reponses;
    modale::GuichetTemporaire guichet(reponses.guichet());
    choisir(p, 0, n - 1);
    declencher(p.menu(0, 1), QStringLiteral("Décocher (") + QString::number(n) + QLatin1Char(')'));
    for (int r = 0; r < n; ++r) EXPECT_FALSE(p.coche(r)->isChecked());
    p.reconduire();
    EXPECT_EQ(p.bandeau(), QStringLiteral("Cochez au moins un élève."));
    EXPECT_EQ(p.ton(), QStringLiteral("alerte"));
    EXPECT_TRUE(reponses.questions.isEmpty());

    // Twelve rows ticked from the menu; the first three excluded, the fourth repeating.
    choisir(p, 0, 11);
    declencher(p.menu(5, 1), QStringLiteral("Cocher (12)"));
    choisir(p, 0, 2);
    declencher(p.menu(1, 1), QStringLiteral("Exclu (3)"));
    p.cliquer(3, 1);
    declencher(p.menu(3, 1), QStringLiteral("Redouble"));
    std::vector<std::pair<QString, QString>> voulues;  // enrolment left, decision sent
    long long inscrits = 0;
    for (int r = 0; r < 12; ++r) {
        const Json& l = reponse["lignes"][static_cast<std::size_t>(r)];
        ASSERT_TRUE(p.coche(r)->isChecked());
        voulues.emplace_back(t(l, "inscription"), p.decision(r)->currentData().toString());
        inscrits += p.accueil(r)->currentData().toString().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(voulues[0].second, QStringLiteral("exclu"));
    EXPECT_EQ(voulues[3].second, QStringLiteral("redouble"));
    for (int r = 12; r < n; ++r) EXPECT_FALSE(p.coche(r)->isChecked());

    // Declined: nothing sent.
    reponses.reponse = false;
    p.reconduire();
    ASSERT_EQ(reponses.questions.size(), 1);
    EXPECT_TRUE(reponses.questions[0].contains(QStringLiteral("Inscrire 12 élèves en ") + annee +
                                               QStringLiteral(" ? Les décisions s'écrivent sur leur dossier.")))
        << reponses.questions[0].toStdString();
    EXPECT_TRUE(p.relais.vers(QStringLiteral("/passage-annee/")).size() == p.lectures().size());
    const qsizetype lues = p.lectures().size();

    reponses.reponse = true;
    p.reconduire();
    ASSERT_EQ(reponses.questions.size(), 2);
    QString attendu = QString::number(inscrits) + QStringLiteral(" élève") +
                      (inscrits > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" inscrit") +
                      (inscrits > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" en ") + annee;
    if (12 - inscrits > 0)
        attendu += QStringLiteral(" · ") + QString::number(12 - inscrits) + QStringLiteral(" ignoré") +
                   (12 - inscrits > 1 ? QStringLiteral("s") : QString()) +
                   QStringLiteral(" (déjà inscrits ou sans classe d'accueil)");
    EXPECT_EQ(p.bandeau(), attendu + QLatin1Char('.'));
    EXPECT_EQ(p.ton(), QStringLiteral("ok"));
    // Read again over the result: the pupils just enrolled come back marked.
    EXPECT_GT(p.lectures().size(), lues);
    for (int r = 0; r < 12; ++r) {
        const bool avait_une_classe = !t(reponse["lignes"][static_cast<std::size_t>(r)], "classe_cible").isEmpty();
        EXPECT_EQ(p.cellule(r, 7) == QStringLiteral("Déjà inscrit"), avait_une_classe) << r;
        EXPECT_EQ(p.coche(r)->isEnabled(), !avait_une_classe) << r;
    }

    // The decisions are on the enrolments the pupils leave; the new ones carry names and types.
    for (const auto& [inscription, decision] : voulues) {
        const Json depart = p.client->get(QStringLiteral("/ressources/inscriptions/") + inscription + QLatin1Char('/'));
        EXPECT_EQ(t(depart, "resultat"), decision) << inscription.toStdString();
    }
    long long nouvelles = 0;
    for (const Json& i : soutien::toutes(*p.client, QStringLiteral("inscriptions")))
        if (i["annee_scolaire"] == reponse["cible"]) {
            ++nouvelles;
            EXPECT_FALSE(t(i, "eleve_nom").isEmpty());
            EXPECT_FALSE(t(i, "classe_nom").isEmpty());
            EXPECT_TRUE(t(i, "type_inscription") == QStringLiteral("passage") ||
                        t(i, "type_inscription") == QStringLiteral("redoublant"))
                << i.dump();
            EXPECT_EQ(t(i, "type_libelle").isEmpty(), false);
        }
    EXPECT_EQ(nouvelles, inscrits);

    // Five rows chosen, two of them enrolled now: the corrections name and touch the three others.
    int premier_inscrit = -1;
    for (int r = 0; r + 4 < n && premier_inscrit < 0; ++r)
        if (!p.coche(r)->isEnabled() && !p.coche(r + 1)->isEnabled() && p.coche(r + 2)->isEnabled() &&
            p.coche(r + 3)->isEnabled() && p.coche(r + 4)->isEnabled())
            premier_inscrit = r;
    ASSERT_GE(premier_inscrit, 0);
    const int r0 = premier_inscrit;
    const QString avant0 = p.decision(r0)->currentData().toString();
    const QString avant1 = p.decision(r0 + 1)->currentData().toString();
    choisir(p, r0, r0 + 4);
    widgets::MenuContextuel* menu = p.menu(r0 + 2, 1);
    for (const QString& e : {QStringLiteral("Admis (3)"), QStringLiteral("Redouble (3)"), QStringLiteral("Exclu (3)"),
                             QStringLiteral("Changer la classe d'accueil (3)"), QStringLiteral("Cocher (3)"),
                             QStringLiteral("Décocher (3)")})
        EXPECT_TRUE(menu->libelles().contains(e)) << e.toStdString();
    declencher(menu, QStringLiteral("Exclu (3)"));
    for (int r = r0 + 2; r <= r0 + 4; ++r) EXPECT_EQ(p.decision(r)->currentData().toString(), QStringLiteral("exclu"));
    EXPECT_EQ(p.decision(r0)->currentData().toString(), avant0);
    EXPECT_EQ(p.decision(r0 + 1)->currentData().toString(), avant1);
    // Outside the rows: only "Tout cocher" and "Actualiser".
    widgets::MenuContextuel* dehors = p.ecran->menu_contextuel(QPoint(5, p.tableau()->viewport()->height() - 2));
    if (p.tableau()->rowAt(p.tableau()->viewport()->height() - 2) < 0) {
        EXPECT_EQ(dehors->libelles(), QStringList({QStringLiteral("Tout cocher"), QStringLiteral("Actualiser")}));
    }
}

TEST(PassageReconduction, une_reponse_perdue_n_affirme_rien_et_la_reprise_compte_les_ignores) {
    soutien::InstanceDemo instance;
    Poste p(instance);
    p.ouvrir();
    const Json reponse = p.proposition();
    const QString annee = libelle_cible(reponse);
    Reponses reponses;
    modale::GuichetTemporaire guichet(reponses.guichet());
    // The rows that have a receiving class stay ticked, the others are unticked.
    long long cochees = 0;
    for (int r = 0; r < p.tableau()->rowCount(); ++r) {
        if (p.coche(r)->isChecked() != !p.accueil(r)->currentData().toString().isEmpty()) p.basculer(r);
        cochees += p.coche(r)->isChecked() ? 1 : 0;
    }
    ASSERT_GT(cochees, 1);

    // The server enrols, the answer is lost: the screen says nothing is confirmed.
    p.perdre_la_reponse = true;
    p.reconduire();
    EXPECT_EQ(p.bandeau(), EcranPassage::SANS_REPONSE);
    EXPECT_EQ(p.ton(), QStringLiteral("erreur"));
    ASSERT_FALSE(p.reseau.empty());
    EXPECT_EQ(p.reseau.back(), std::make_pair(false, QString()));
    // The ticks stay: a second click sends the same lines, which the server now ignores.
    long long encore = 0;
    for (int r = 0; r < p.tableau()->rowCount(); ++r) encore += p.coche(r)->isChecked() ? 1 : 0;
    EXPECT_EQ(encore, cochees);
    p.reconduire();
    EXPECT_EQ(p.bandeau(), QStringLiteral("0 élève inscrit en ") + annee + QStringLiteral(" · ") +
                               QString::number(cochees) +
                               QStringLiteral(" ignorés (déjà inscrits ou sans classe d'accueil)."));
    for (int r = 0; r < p.tableau()->rowCount(); ++r)
        if (!t(reponse["lignes"][static_cast<std::size_t>(r)], "classe_cible").isEmpty()) {
            EXPECT_EQ(p.cellule(r, 7), QStringLiteral("Déjà inscrit"));
        }
}

TEST(PassageReconduction, au_dela_de_deux_cents_lignes_le_sous_titre_le_dit) {
    soutien::OptionsInstance options;
    options.eleves = 520;
    soutien::InstanceDemo instance(options);
    Poste p(instance);
    // Every pupil of the running year moves into its first class, on the server.
    p.ouvrir();
    const QString source = essai::acces(*p.ecran)._choisi(p.ecran->choix_source);
    const QString classe = essai::acces(*p.ecran)._choisi(p.ecran->choix_classe_);
    long long total = 0;
    for (const Json& i : soutien::toutes(*p.client, QStringLiteral("inscriptions"))) {
        if (t(i, "annee_scolaire") != source || t(i, "statut") != QStringLiteral("validee")) continue;
        if (t(i, "classe") != classe)
            p.client->envoyer(QStringLiteral("PATCH"),
                              QStringLiteral("/ressources/inscriptions/") + t(i, "id") + QLatin1Char('/'),
                              Json{{"classe", classe.toStdString()}});
        ++total;
    }
    ASSERT_GT(total, ui::passage::MAX_LIGNES);
    QTest::mouseClick(p.ecran->bouton_tout, Qt::LeftButton);
    declencher(p.ecran->menu_contextuel(QPoint(-1, -1)), QStringLiteral("Actualiser"));
    p.attendre_le_calme();
    EXPECT_EQ(p.tableau()->rowCount(), ui::passage::MAX_LIGNES);
    EXPECT_TRUE(p.sous_titre().startsWith(QStringLiteral("200 élèves à reconduire vers ")))
        << p.sous_titre().toStdString();
    EXPECT_TRUE(p.sous_titre().endsWith(QStringLiteral(" · 200 premiers élèves sur ") + QString::number(total)))
        << p.sous_titre().toStdString();
    Reponses reponses;
    reponses.reponse = false;
    modale::GuichetTemporaire guichet(reponses.guichet());
    QTest::mouseClick(p.ecran->bouton_tout, Qt::LeftButton);
    p.reconduire();
    ASSERT_EQ(reponses.questions.size(), 1);
    EXPECT_TRUE(reponses.questions[0].contains(QStringLiteral("Inscrire 200 élèves en ")))
        << reponses.questions[0].toStdString();
}
