// CTest label: donnees_justes
// A grade sheet saved offline and replayed later against the demo instance, through the visible
// grid of a shown workspace: its write carries only the three marks changed on this workstation,
// each with the mark it replaced; meanwhile the head posts a mark for another pupil and one for a
// pupil the teacher changed too. The replay writes the teacher's two other marks and leaves the
// head's 19.00 alone; the line changed on both sides is shown with both marks, kept with the
// refusal, and settled by the teacher: his own from the keyboard (the grid's menu), or the head's
// with the mouse (the band's button). Online, a save refused as a conflict keeps it to settle after
// the evaluation is opened again. Marks typed read at once as the grid writes them.
#include "ui/enseignant/notes.h"

#include "soutien/acces/enseignant.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "ui/cadre/espace.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using notes::COL_ABSENT;
using notes::COL_APPRECIATION;
using notes::COL_NOTE;
using parcours::attendre;
using parcours::cliquer;

using soutien::cliquer_cellule;
inline QString texte(const QTableWidget* t, int r, int c) { return soutien::texte_de_cellule(t, r, c); }

void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { ASSERT_TRUE(soutien::touche_au_clavier(k, m)); }

// A mark typed into a cell of the grid as a person does: a click on the cell, the keys (the first
// opens the editor), Return.
void taper_la_note(QTableWidget* grille, int rang, const QString& note) {
    cliquer_cellule(grille, rang, COL_NOTE);
    for (const QChar c : note) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    touche(Qt::Key_Return);
}

notes::EcranNotes* ouvrir_les_notes(espace::Espace& e) {
    if (!parcours::ouvrir_le_code(e, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return nullptr;
    return ecran;
}

// « Devoir n° 2 » chosen by a click in the evaluation list; false when the list has none.
bool choisir_le_devoir_2(notes::PanneauSaisie& saisie) {
    for (int r = 0; r < saisie.liste->rowCount(); ++r)
        if (texte(saisie.liste, r, 0).startsWith(QStringLiteral("Devoir n° 2"))) {
            cliquer_cellule(saisie.liste, r, 0);
            return saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() >= 4;
        }
    return false;
}

int rang_de(const QTableWidget* grille, const QString& eleve) {
    for (int r = 0; r < grille->rowCount(); ++r)
        if (grille->item(r, 0)->data(notes::ROLE_ELEVE).toString() == eleve) return r;
    return -1;
}

// The grid as the server holds it, pupil -> line.
std::map<QString, Json> grille_du_serveur(const soutien::InstanceDemo& instance, const QString& evaluation,
                                          const QString& jeton) {
    const auto r =
        instance.appeler(QStringLiteral("GET"),
                         QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"), nullptr, jeton);
    std::map<QString, Json> lignes;
    for (const Json& l : valeurs::champ(r.json, "lignes")) lignes[valeurs::texte_ou_vide(l, "eleve")] = l;
    return lignes;
}

QString valeur_de(const Json& ligne) { return valeurs::texte_ou_vide(ligne, "valeur"); }

// The band's button of a pupil's conflict, by its words: its label, and its sentence (its tooltip,
// the words over it) opening on the pupil's name as the grid shows it.
QPushButton* bouton_du_bandeau(notes::PanneauSaisie& saisie, const QString& eleve, const QString& libelle) {
    const int rang = rang_de(saisie.grille, eleve);
    if (rang < 0) return nullptr;
    const QString nom = texte(saisie.grille, rang, 0) + QStringLiteral(" : ");
    for (QPushButton* b : saisie.bandeau_conflits->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == libelle && b->toolTip().startsWith(nom)) return b;
    return nullptr;
}

QString texte_du_bandeau(const notes::PanneauSaisie& saisie) {
    QStringList t;
    for (const QLabel* l : saisie.bandeau_conflits->findChildren<QLabel*>())
        if (l->isVisible()) t << l->text();
    return t.join(QLatin1Char('\n'));
}

// How the teacher settles the line changed on both sides.
struct Reglement {
    const char* nom;
    bool la_mienne;  // his mark kept, else the head's
    bool au_clavier;
};
const Reglement REGLEMENTS[] = {
    {"la_mienne_au_clavier", true, true},
    {"celle_d_ailleurs_a_la_souris", false, false},
};
void PrintTo(const Reglement& r, std::ostream* os) { *os << r.nom; }

class NotesRejeuHorsLigne : public ::testing::TestWithParam<Reglement> {};

}  // namespace

TEST_P(NotesRejeuHorsLigne, seules_les_notes_changees_partent_et_le_conflit_se_regle) {
    const Reglement& cas = GetParam();
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(choisir_le_devoir_2(saisie));
    QTableWidget* grille = saisie.grille;
    const QString evaluation = saisie.courante;

    // Three present pupils the teacher marks (a, b, c) and a fourth one only the head marks (x).
    QStringList eleves;
    for (int r = 0; r < grille->rowCount() && eleves.size() < 4; ++r)
        if (grille->item(r, COL_ABSENT)->checkState() != Qt::Checked)
            eleves << grille->item(r, 0)->data(notes::ROLE_ELEVE).toString();
    ASSERT_EQ(eleves.size(), 4);
    const QString a = eleves[0], b = eleves[1], c = eleves[2], x = eleves[3];
    const QString appreciation_c = texte(grille, rang_de(grille, c), COL_APPRECIATION);

    // Offline: three marks typed, each read at once as the grid writes marks, then Ctrl+S.
    ASSERT_EQ(poste.instance.arreter(), 0);
    const std::pair<QString, QString> tapees[] = {
        {a, QStringLiteral("7.5")}, {b, QStringLiteral("16")}, {c, QStringLiteral("9")}};
    const QString lues[] = {QStringLiteral("7,50"), QStringLiteral("16,00"), QStringLiteral("9,00")};
    for (int i = 0; i < 3; ++i) {
        taper_la_note(grille, rang_de(grille, tapees[i].first), tapees[i].second);
        EXPECT_EQ(texte(grille, rang_de(grille, tapees[i].first), COL_NOTE), lues[i]);
    }
    touche(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 1; }));
    // The queued write: the three changed lines only, each with the mark it replaced.
    const attente::Operation op = poste.file->file().front();
    const Json& envoyees = valeurs::champ(op.corps, "notes");
    ASSERT_EQ(envoyees.size(), 3u) << json::compact(op.corps);
    for (const Json& l : envoyees) EXPECT_TRUE(valeurs::champ(l, "avant").is_object()) << json::compact(l);

    // The instance back; the head posts a mark for another pupil and one for the third pupil.
    poste.instance.redemarrer();
    const QString direction = poste.instance.jeton();
    const auto avant_rejeu = grille_du_serveur(poste.instance, evaluation, direction);
    const auto posee = poste.instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
        Json{{"notes", Json::array({Json{{"eleve", json::utf8(x)},
                                         {"valeur", "19.00"},
                                         {"absent", false},
                                         {"appreciation", "Excellent (direction)"}},
                                    Json{{"eleve", json::utf8(c)},
                                         {"valeur", "11.00"},
                                         {"absent", false},
                                         {"appreciation", "Revu (direction)"}}})}},
        direction);
    ASSERT_EQ(posee.statut, 200) << posee.corps.toStdString();

    // The replay, from the rail's button.
    ASSERT_TRUE(attendre([&] { return poste.espace->bouton_synchro->isEnabled(); }));
    cliquer(poste.espace->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 0 && poste.espace->bouton_synchro->isEnabled(); }));
    ASSERT_TRUE(attendre([&] { return saisie.bandeau_conflits->isVisible(); }, 10000));

    // The server: the head's 19.00 stays, the teacher's two marks landed, c keeps the head's.
    auto serveur = grille_du_serveur(poste.instance, evaluation, direction);
    EXPECT_EQ(valeur_de(serveur[x]), QStringLiteral("19.00"));
    EXPECT_EQ(valeurs::texte_ou_vide(serveur[x], "appreciation"), QStringLiteral("Excellent (direction)"));
    EXPECT_EQ(valeur_de(serveur[a]), QStringLiteral("7.50"));
    EXPECT_EQ(valeur_de(serveur[b]), QStringLiteral("16.00"));
    EXPECT_EQ(valeur_de(serveur[c]), QStringLiteral("11.00"));
    // Nobody else's line was touched by the replay.
    for (const auto& [eleve, ligne] : avant_rejeu) {
        if (eleve != a && eleve != b && eleve != c && eleve != x) {
            EXPECT_EQ(serveur[eleve], ligne) << eleve.toStdString();
        }
    }

    // The screen: the grid as the server holds it, c's line marked with both marks.
    EXPECT_EQ(texte(grille, rang_de(grille, x), COL_NOTE), QStringLiteral("19,00"));
    EXPECT_EQ(texte(grille, rang_de(grille, a), COL_NOTE), QStringLiteral("7,50"));
    EXPECT_EQ(texte(grille, rang_de(grille, c), COL_NOTE), QStringLiteral("11,00"));
    EXPECT_EQ(soutien::cellule_lue(grille, rang_de(grille, c), COL_NOTE).ton, QStringLiteral("alerte"));
    EXPECT_FALSE(grille->item(rang_de(grille, a), COL_NOTE)->data(tableau::ROLE_TON).isValid());
    const QString bandeau = texte_du_bandeau(saisie);
    EXPECT_TRUE(bandeau.contains(QStringLiteral("11,00 « Revu (direction) » sur le serveur"))) << bandeau.toStdString();
    EXPECT_TRUE(bandeau.contains(QStringLiteral("9,00 « ") + appreciation_c + QStringLiteral(" » sur ce poste")))
        << bandeau.toStdString();
    // Kept with the refusal: the teacher's mark outlives the screen.
    const std::optional<attente::Rejet> rejet = poste.file->rejet(notes::identifiant_operation(evaluation));
    ASSERT_TRUE(rejet.has_value());
    ASSERT_EQ(api::enseignant::ConflitNote::depuis(rejet->reponse).size(), 1);
    EXPECT_EQ(api::enseignant::ConflitNote::depuis(rejet->reponse).front().poste.valeur, QStringLiteral("9.00"));

    // Settled.
    if (cas.au_clavier) {
        cliquer_cellule(grille, 0, 0);
        for (int r = 0; r < rang_de(grille, c); ++r) touche(Qt::Key_Down);
        ASSERT_EQ(grille->currentRow(), rang_de(grille, c));
        touche(Qt::Key_F10, Qt::ShiftModifier);
        widgets::MenuContextuel* menu = essai::acces(saisie).menu_grille_();
        ASSERT_NE(menu, nullptr);
        QAction* entree = menu->entree(cas.la_mienne ? notes::GARDER_LA_MIENNE : notes::GARDER_AILLEURS);
        ASSERT_NE(entree, nullptr) << menu->libelles().join(QStringLiteral(" | ")).toStdString();
        // The menu Shift+F10 builds, shown there and its entry taken by the arrows and Return.
        ASSERT_TRUE(soutien::prendre_dans_le_menu(
            menu, entree, grille->viewport()->mapToGlobal(grille->visualItemRect(grille->currentItem()).center())));
    } else {
        QPushButton* bouton =
            bouton_du_bandeau(saisie, c, cas.la_mienne ? notes::GARDER_LA_MIENNE : notes::GARDER_AILLEURS);
        ASSERT_NE(bouton, nullptr);
        cliquer(bouton);
    }
    QApplication::processEvents();
    const QString gardee = cas.la_mienne ? QStringLiteral("9.00") : QStringLiteral("11.00");
    ASSERT_TRUE(attendre([&] { return !saisie.bandeau_conflits->isVisible(); }, 10000));
    EXPECT_EQ(texte(grille, rang_de(grille, c), COL_NOTE), QString(gardee).replace(QLatin1Char('.'), QLatin1Char(',')));
    EXPECT_FALSE(grille->item(rang_de(grille, c), COL_NOTE)->data(tableau::ROLE_TON).isValid());
    EXPECT_FALSE(poste.file->rejet(notes::identifiant_operation(evaluation)).has_value());
    EXPECT_EQ(poste.file->nombre(), 0);

    // A later save sends nothing over the head's marks.
    cliquer_cellule(grille, rang_de(grille, c), 0);
    touche(Qt::Key_S, Qt::ControlModifier);
    serveur = grille_du_serveur(poste.instance, evaluation, direction);
    EXPECT_EQ(valeur_de(serveur[c]), gardee);
    EXPECT_EQ(valeurs::texte_ou_vide(serveur[c], "appreciation"),
              cas.la_mienne ? appreciation_c : QStringLiteral("Revu (direction)"));
    EXPECT_EQ(valeur_de(serveur[x]), QStringLiteral("19.00"));
    EXPECT_EQ(valeur_de(serveur[a]), QStringLiteral("7.50"));
}

INSTANTIATE_TEST_SUITE_P(Reglements, NotesRejeuHorsLigne, ::testing::ValuesIn(REGLEMENTS),
                         [](const auto& info) { return std::string(info.param.nom); });

// Online, the grid read before the head changed a mark: the save writes the teacher's other mark
// at once, refuses the one changed elsewhere with the instance's sentence, and the conflict is
// still there when the evaluation is opened again (kept with the refusals).
TEST(NotesConflitEnLigne, la_note_changee_ailleurs_reste_a_regler_apres_reouverture) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(choisir_le_devoir_2(saisie));
    QTableWidget* grille = saisie.grille;
    const QString evaluation = saisie.courante;
    QStringList eleves;
    for (int r = 0; r < grille->rowCount() && eleves.size() < 2; ++r)
        if (grille->item(r, COL_ABSENT)->checkState() != Qt::Checked)
            eleves << grille->item(r, 0)->data(notes::ROLE_ELEVE).toString();
    ASSERT_EQ(eleves.size(), 2);
    const QString a = eleves[0], c = eleves[1];
    const QString direction = poste.instance.jeton();
    const auto posee = poste.instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
        Json{{"notes", Json::array({Json{{"eleve", json::utf8(c)},
                                         {"valeur", "18.00"},
                                         {"absent", false},
                                         {"appreciation", "Revu (direction)"}}})}},
        direction);
    ASSERT_EQ(posee.statut, 200) << posee.corps.toStdString();

    taper_la_note(grille, rang_de(grille, a), QStringLiteral("4"));
    taper_la_note(grille, rang_de(grille, c), QStringLiteral("5.25"));
    touche(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return saisie.bandeau_conflits->isVisible(); }, 10000));
    const QString nom = texte(grille, rang_de(grille, c), 0);
    EXPECT_EQ(ecran->bandeau->texte(), QStringLiteral("L'établissement a répondu : La note de ") + nom +
                                           QStringLiteral(" a changé ailleurs depuis votre lecture, elle n'est pas "
                                                          "remplacée. Les autres sont enregistrées."));
    auto serveur = grille_du_serveur(poste.instance, evaluation, direction);
    EXPECT_EQ(valeur_de(serveur[a]), QStringLiteral("4.00"));
    EXPECT_EQ(valeur_de(serveur[c]), QStringLiteral("18.00"));
    EXPECT_EQ(texte(grille, rang_de(grille, c), COL_NOTE), QStringLiteral("18,00"));
    EXPECT_EQ(poste.file->nombre(), 0);

    // Another evaluation, then this one again: the conflict and the teacher's 5,25 are still there.
    int autre = -1;
    for (int r = 0; r < saisie.liste->rowCount() && autre < 0; ++r)
        if (!texte(saisie.liste, r, 0).startsWith(QStringLiteral("Devoir n° 2"))) autre = r;
    ASSERT_GE(autre, 0);
    cliquer_cellule(saisie.liste, autre, 0);
    EXPECT_FALSE(saisie.bandeau_conflits->isVisible());
    ASSERT_TRUE(choisir_le_devoir_2(saisie));
    ASSERT_TRUE(attendre([&] { return saisie.bandeau_conflits->isVisible(); }, 5000));
    EXPECT_TRUE(texte_du_bandeau(saisie).contains(QStringLiteral("5,25"))) << texte_du_bandeau(saisie).toStdString();
    QPushButton* mienne = bouton_du_bandeau(saisie, c, notes::GARDER_LA_MIENNE);
    ASSERT_NE(mienne, nullptr);
    cliquer(mienne);
    ASSERT_TRUE(attendre([&] { return !saisie.bandeau_conflits->isVisible(); }, 10000));
    serveur = grille_du_serveur(poste.instance, evaluation, direction);
    EXPECT_EQ(valeur_de(serveur[c]), QStringLiteral("5.25"));
    EXPECT_EQ(valeur_de(serveur[a]), QStringLiteral("4.00"));
    EXPECT_FALSE(poste.file->rejet(notes::identifiant_operation(evaluation)).has_value());
}

// A sheet kept offline by the earlier version (every line, none naming what it replaces) is made
// safe when the queue is opened; saved again on the grid, it goes with only its changed line,
// based on the grid as it was read.
TEST(NotesFileAncienne, une_feuille_d_avant_reprise_ne_part_qu_avec_ses_changements) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(choisir_le_devoir_2(saisie));
    const QString evaluation = saisie.courante;
    const QList<api::enseignant::LigneSaisie> lues = saisie.lignes();
    int a = -1;
    for (int i = 0; i < lues.size() && a < 0; ++i)
        if (!lues[i].absent && lues[i].valeur != QStringLiteral("6.00")) a = i;
    ASSERT_GE(a, 0);

    ASSERT_EQ(poste.instance.arreter(), 0);
    {
        // As the earlier version queued it; no gesture of this one writes that form.
        Json notes_ = Json::array(), lignes = Json::array();
        for (int i = 0; i < lues.size(); ++i) {
            api::enseignant::LigneSaisie l = lues[i];
            if (i == a) l.valeur = QStringLiteral("6.00");
            notes_.push_back(l.corps());
            lignes.push_back(l.ecrite());
        }
        poste.file->empiler(QStringLiteral("Notes — Devoir n° 2"), QStringLiteral("POST"),
                            api::enseignant::chemin_du_tableau(evaluation), Json{{"notes", notes_}, {"lignes", lignes}},
                            notes::identifiant_operation(evaluation));
    }
    // The workstation started again: its queue opened.
    attente::FileDattente(poste.dossier.chemin(), QStringLiteral("demo|") + config::DEMO_ENSEIGNANT_IDENTIFIANT)
        .fermer();
    const std::vector<attente::Operation> gardees = poste.file->file();
    ASSERT_EQ(gardees.size(), 1u);
    for (const Json& l : valeurs::champ(gardees.front().corps, "notes"))
        ASSERT_TRUE(valeurs::champ(l, "avant").is_object());

    // Reopened offline: the kept mark on screen; saved again, only it goes, over the mark read.
    int autre = -1;
    for (int r = 0; r < saisie.liste->rowCount() && autre < 0; ++r)
        if (!texte(saisie.liste, r, 0).startsWith(QStringLiteral("Devoir n° 2"))) autre = r;
    ASSERT_GE(autre, 0);
    cliquer_cellule(saisie.liste, autre, 0);
    ASSERT_TRUE(choisir_le_devoir_2(saisie));
    QTableWidget* grille = saisie.grille;
    EXPECT_EQ(texte(grille, a, COL_NOTE), QStringLiteral("6,00"));
    cliquer_cellule(grille, a, 0);
    touche(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] {
        const auto ops = poste.file->file();
        return ops.size() == 1 && valeurs::champ(ops.front().corps, "notes").size() == 1;
    }));
    const Json note = valeurs::champ(poste.file->file().front().corps, "notes")[0];
    EXPECT_EQ(valeurs::texte_ou_vide(note, "eleve"), lues[a].eleve);
    EXPECT_EQ(valeurs::champ(note, "valeur"), Json("6.00"));
    EXPECT_EQ(valeurs::champ(valeurs::champ(note, "avant"), "valeur"), lues[a].corps()["valeur"]);
}
