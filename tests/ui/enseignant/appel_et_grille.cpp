// CTest label: bulletins_justes
// The roll call's banner counts the late and the absent apart, as the server recorded them; the
// grade grid writes a mark the server keeps as « 12.5 » as every mark, « 12,50 », and sends it
// back untouched as it was.
#include "ui/regles/soutien_bulletins.h"

#include "soutien/impression.h"

#include "api/enseignant.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/jours_de_classe.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/notes.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using api::enseignant::LigneAppel;

// Builds a roll call from statuses alone. Pupils are numbered from "1" in list order, because the
// counter is incremented before use, so no line has an empty or repeated identifier.
QList<LigneAppel> appel_de(std::initializer_list<const char*> statuts) {
    QList<LigneAppel> l;
    int i = 0;
    for (const char* s : statuts) l.append(LigneAppel{.eleve = QString::number(++i), .statut = QString::fromLatin1(s)});
    return l;
}

// Checks the wording of the closing sentence without a server: singular or plural, the order (late
// before absent), and the two endings used when nothing new was recorded.
TEST(BulletinsAppel, la_phrase_de_cloture_compte_retards_et_absences_a_part) {
    const struct {
        const char* nom;
        // Number of records just created, late and absent together. The split comes from the
        // statuses: 5 with two "retard" and three "absent" gives "2 retards et 3 absences". With
        // 0, the sentence depends on whether the roll call still holds someone late.
        long long creees;
        std::initializer_list<const char*> statuts;
        const char* phrase;
    } cas[] = {
        {"un retard et une absence", 2, {"present", "retard", "absent"}, "1 retard et 1 absence enregistrés."},
        {"une absence", 1, {"present", "absent"}, "1 absence enregistrée."},
        {"trois absences", 3, {"absent", "absent", "absent"}, "3 absences enregistrées."},
        {"un retard", 1, {"retard", "present"}, "1 retard enregistré."},
        {"deux retards", 2, {"retard", "retard"}, "2 retards enregistrés."},
        {"deux retards et trois absences",
         5,
         {"retard", "absent", "retard", "absent", "absent"},
         "2 retards et 3 absences enregistrés."},
        {"rien de neuf, tous présents", 0, {"present", "present"}, "classe au complet."},
        {"rien de neuf, un retard déjà là", 0, {"present", "retard"}, "1 retard, déjà enregistré."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(appel::bilan_de_cloture(QStringLiteral("6e A"), c.creees, appel_de(c.statuts)),
                  QStringLiteral("Appel clôturé pour 6e A : ") + QString::fromUtf8(c.phrase));
    }
    // Told apart by the server, whatever the roll call holds now.
    EXPECT_EQ(appel::bilan_de_cloture(QStringLiteral("6e A"), 1LL, 1LL, appel_de({"absent", "absent", "retard"})),
              QStringLiteral("Appel clôturé pour 6e A : 1 retard et 1 absence enregistrés."));
}

// Posts a whole roll call to a real instance, then checks both the counts in the reply and the
// sentence built from them. The same day must serve for the read and the post, since the pupils
// sent back are the ones read for it.
TEST(BulletinsAppel, l_instance_dit_combien_de_retards_et_d_absences_l_appel_a_crees) {
    soutien::InstanceDemo instance;
    const QDate jour = soutien::caler_sur_un_jour_de_classe(instance);
    api::client::ClientApi prof =
        soutien::connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const auto classes = api::enseignant::enseignement(prof).first.classes;
    ASSERT_FALSE(classes.isEmpty());
    const QString chemin = QStringLiteral("/classes/") + classes.front().identifiant + QStringLiteral("/appel/");
    const Json lu = prof.get(chemin + QStringLiteral("?date=") + jour.toString(Qt::ISODate));
    const Json& lignes = valeurs::champ(lu, "lignes");
    // Three lines at least, so that one pupil is late, one absent and one or more present.
    ASSERT_GE(lignes.size(), 3u);
    Json envoyees = Json::array();
    QList<LigneAppel> appel;
    // Each line goes two ways: into the request with the identifier exactly as the server gave it,
    // and into a local roll call with that identifier as text, from which the sentence is worked
    // out.
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const char* statut = i == 0 ? "retard" : i == 1 ? "absent" : "present";
        envoyees.push_back(Json{{"eleve", lignes[i]["eleve"]}, {"statut", statut}});
        appel.append(
            LigneAppel{.eleve = essai_bulletins::id(lignes[i]["eleve"]), .statut = QString::fromLatin1(statut)});
    }
    const Json r = prof.post(chemin, Json{{"date", jour.toString(Qt::ISODate).toStdString()}, {"lignes", envoyees}});
    // The first pupil's lateness and the second's absence make 2; the pupils marked present add
    // nothing to the total.
    EXPECT_EQ(valeurs::entier(valeurs::champ(r, "creees")), 2);
    EXPECT_EQ(valeurs::entier(valeurs::champ(r, "retards_crees")), 1);
    EXPECT_EQ(valeurs::entier(valeurs::champ(r, "absences_creees")), 1);
    EXPECT_EQ(appel::bilan_de_cloture(classes.front().nom, 2, appel),
              QStringLiteral("Appel clôturé pour ") + classes.front().nom +
                  QStringLiteral(" : 1 retard et 1 absence enregistrés."));
}

// Clicks the middle of a cell. Scrolling comes first because the rectangle is measured in viewport
// coordinates and changes with the scroll position; the click goes to the viewport, which is the
// widget that receives the mouse in a Qt item view.
void cliquer_cellule(QTableWidget* t, int r, int c) {
    t->scrollTo(t->model()->index(r, c));
    const QRect rect = t->visualRect(t->model()->index(r, c));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
}

// Follows one mark through three forms: the text kept in the loaded table, the text shown in the
// grid, and the line read back from the grid.
TEST(BulletinsGrille, une_note_gardee_en_12_5_se_lit_12_50_et_repart_telle_quelle) {
    parcours::PosteEnseignant poste;
    ASSERT_TRUE(parcours::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(parcours::attendre([&] { return saisie.liste->rowCount() > 0; }));
    // The evaluations clicked one after the other until the draft that holds « 12.5 ».
    int douze = -1;
    for (int r = 0; r < saisie.liste->rowCount() && douze < 0; ++r) {
        cliquer_cellule(saisie.liste, r, 0);
        // An evaluation may leave no table after the click; the search then moves on to the next
        // row.
        if (!saisie.tableau) continue;
        // The position found here serves below as the grid's row and as the index in the lines
        // read back, so all three must keep the same order.
        for (int i = 0; i < saisie.tableau->lignes.size(); ++i)
            if (saisie.tableau->lignes[i].valeur == QLatin1String("12.5")) douze = i;
    }
    // Stops the test while the position is still -1, before it is used as an index.
    ASSERT_GE(douze, 0) << "the demo teacher's draft holds a mark kept as 12.5";
    EXPECT_EQ(soutien::texte_de_cellule(saisie.grille, douze, notes::COL_NOTE), QStringLiteral("12,50"));
    // Every other mark of the grid with its two decimals too.
    for (int i = 0; i < saisie.grille->rowCount(); ++i) {
        const QString t = soutien::texte_de_cellule(saisie.grille, i, notes::COL_NOTE);
        // A cell without a mark stays blank and is passed over; a filled one must match from end
        // to end, so "12,5" or "12.50" would fail.
        if (!t.isEmpty()) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+,\\d\\d$")).match(t).hasMatch()) << i;
        }
    }
    // Left alone, it reads back as the server keeps it: nothing to send for it.
    EXPECT_EQ(saisie.lignes()[douze].valeur, QStringLiteral("12.5"));
    // Compares the line read back with the loaded one, so a mark reformatted for display must not
    // count as a change.
    EXPECT_TRUE(saisie.lignes()[douze].meme_saisie(saisie.tableau->lignes[douze]));
}

}  // namespace
