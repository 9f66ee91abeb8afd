// CTest label: changement
// The lesson change page against the demo instance: the view it opens on, a change already made
// and its removal (confirmed, declined, offline, refused halfway), the scenario buttons and the
// field builders.
#include "changement_banc.h"

#include "soutien/acces/enseignant.h"
#include "soutien/clavier_souris.h"
#include "soutien/jour_des_essais.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/creneau.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

namespace {

using changement_tests::Banc;
using changement_tests::CHANGEMENTS;
using changement_tests::Fait;
using changement_tests::Garde;
using changement_tests::id_de;
using emploi_souple::Ecriture;
using emploi_souple::PageChangement;

// The confirmations answered by the test, their questions kept.
struct Reponses {
    // Read at each confirmation, so a test can change the answer between two clicks on the same
    // page.
    int reponse = QDialog::Accepted;
    QStringList questions;
    // Declared last so that the answer and the list exist before it and outlive it. The function
    // keeps `this`: the object must stay where it was built, neither copied nor moved.
    modale::GuichetTemporaire guichet{modale::Guichet{.executer = [this](QDialog& d) {
        // The question is the subtitle of a modale::Dialogue; a dialog of another type gets the
        // same answer but leaves no question in the list.
        if (auto* dialogue = dynamic_cast<modale::Dialogue*>(&d)) questions << dialogue->sous_titre->text();
        return reponse;
    }}};
};

// Types the text into the widget key by key, as a person would.
void taper(QWidget* widget, const QString& texte) {
    for (const QChar c : texte) {
        // The key code is the same for every character because a line edit inserts the event's
        // text, not its code. The event is sent straight to the widget, which therefore needs
        // neither to be shown nor to have the focus.
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &appui);
    }
}

// A click on the button, its page shown first as the active window when it is not yet.
void cliquer(QAbstractButton* bouton) {
    QWidget* fenetre = bouton->window();
    // Shown once and left open: later clicks on the same page find it visible and keep its size.
    // The size is set before the window appears, so the page is laid out at 1100 by 800 from the
    // start.
    if (!fenetre->isVisible()) {
        fenetre->resize(1100, 800);
        soutien::montrer(*fenetre);
    }
    soutien::cliquer(bouton);
}

// The scenario button of that key clicked.
void choisir_le_scenario(PageChangement& page, const QString& cle) {
    // A key the page does not offer clicks nothing and reports nothing; the checks that follow the
    // call have to notice it.
    for (const auto& [k, b] : page.scenarios)
        if (k == cle) cliquer(b);
}

// Lets a test look for a sentence anywhere on a page, without knowing which label carries it.
QStringList textes(const QList<QLabel*>& etiquettes) {
    QStringList t;
    for (const QLabel* l : etiquettes) t << l->text();
    return t;
}

// A move to another day: the lesson cancelled on its day and added three days later, one group.
std::pair<QString, QString> deplacer(Banc& b, Ecriture& e) {
    // Starts from the body of a plain cancellation, then turns it into the first half of a move by
    // replacing the scenario and adding the group.
    Json premiere = b.annulation(QStringLiteral("Sortie"));
    premiere["scenario"] = "deplacement";
    // A fixed value is enough here: what ties the two rows together is that both carry the same
    // one.
    premiere["groupe"] = "9d0c7a3e-1111-4222-8333-444455556666";
    // No slot key: this lesson is outside the weekly timetable, so it gives its own subject,
    // teacher and hours.
    const Json seconde{{"classe", b.creneau["classe"]},
                       {"date", b.jour().addDays(3).toString(Qt::ISODate).toStdString()},
                       {"nature", "ajoute"},
                       {"scenario", "deplacement"},
                       {"groupe", premiere["groupe"]},
                       {"matiere", b.creneau["matiere"]},
                       {"enseignant", b.creneau["enseignant"]},
                       {"heure_debut", "15:00"},
                       {"heure_fin", "16:00"},
                       {"salle", ""},
                       {"motif", "Sortie"}};
    // The cancellation is created first and its id returned first. The removal tests count on that
    // order when the second row is the one refused.
    const QString a = id_de(e.creer(CHANGEMENTS, premiere, QStringLiteral("d"))["id"]);
    const QString c = id_de(e.creer(CHANGEMENTS, seconde, QStringLiteral("d"))["id"]);
    return {a, c};
}

TEST(PageChangement, la_vue_depend_du_cours_touche) {
    Banc b;
    // The bench leaves the slot null when no row of the mirror fits; everything below is built
    // from it, so the test stops here.
    ASSERT_FALSE(b.creneau.is_null());
    const Json lecon = b.lecon();
    ASSERT_TRUE(lecon.is_object());

    // Another class taught at that very time by another teacher of the school, one who has no other
    // lesson then.
    QString occupe;
    // Counts the teachers free at the lesson's hour before one of them is made busy; the lesson's
    // own teacher is left out, as in the page's list.
    int libres_avant = 0;
    // Taken before the extra slot is put in the mirror, so it describes the day without it.
    const auto du_jour = occurrences::occupations_du_jour(b.miroir.lister(QStringLiteral("creneaux")),
                                                          b.miroir.lister(CHANGEMENTS), b.jour());
    for (const Json& e : b.miroir.lister(QStringLiteral("enseignants"), id_de(b.creneau["ecole"]))) {
        if (id_de(e["id"]) == id_de(b.creneau["enseignant"])) continue;
        // Busy means having an occupation that overlaps the lesson's hours, even in part; a lesson
        // at another time of the day does not count.
        const bool pris = std::any_of(du_jour.begin(), du_jour.end(), [&](const Json& o) {
            return id_de(o["enseignant"]) == id_de(e["id"]) &&
                   occurrences::se_chevauchent(o["heure_debut"], o["heure_fin"], b.creneau["heure_debut"],
                                               b.creneau["heure_fin"]);
        });
        // No break on the first match: the loop must count every free teacher, and `occupe` ends
        // up as the last one found.
        if (!pris) {
            occupe = id_de(e["id"]);
            ++libres_avant;
        }
    }
    ASSERT_FALSE(occupe.isEmpty());
    // A copy keeps the day and the hours, so the overlap with the lesson is exact. The new id
    // makes it a separate slot, and the class name is the one expected in the greyed entry further
    // down.
    Json ailleurs = b.creneau;
    ailleurs["id"] = "s-ailleurs";
    ailleurs["classe"] = "classe-ailleurs";
    ailleurs["classe_nom"] = "Terminale Z";
    ailleurs["enseignant"] = json::utf8(occupe);
    // Must come before the page is built, so that its list of teachers sees this slot. The
    // lesson's own slot has to remain in the mirror beside it, as the page is expected to offer
    // the slot button.
    b.miroir.poser(QStringLiteral("creneaux"), std::vector<Json>{ailleurs});

    // A lesson without change: the scenarios, "À partir de cette semaine" since the slot is known.
    Garde g{new PageChangement(b.contexte(), lecon)};
    EXPECT_EQ(g.page->titre->text(), QStringLiteral("Changer ce cours le ") + emploi_souple::date_longue(b.jour()));
    EXPECT_TRUE(g.page->sous_titre->text().contains(id_de(lecon["classe_nom"])));
    EXPECT_EQ(g.page->bouton_retirer, nullptr);
    QStringList cles, attendues;
    // Keys are gathered in display order, so the comparison checks the order of the buttons as
    // well as their presence.
    for (const auto& [cle, bouton] : g.page->scenarios) cles << cle;
    for (const auto& [cle, texte] : emploi_souple::SCENARIOS_DU_COURS()) attendues << cle;
    EXPECT_EQ(cles, attendues);
    EXPECT_TRUE(attendues.contains(QStringLiteral("a_partir")));
    // It opens with no change chosen: no scenario button checked.
    EXPECT_TRUE(g.page->scenario.isEmpty());
    for (const auto& [cle, bouton] : g.page->scenarios) EXPECT_FALSE(bouton->isChecked()) << cle.toStdString();
    ASSERT_NE(g.page->bouton_creneau, nullptr);
    choisir_le_scenario(*g.page, QStringLiteral("annuler"));

    // The scenario buttons: exactly one checked, and it alone "principal"; clicking it again keeps it.
    const auto un_seul = [&](const QString& attendu) {
        // Goes over every button, not just the expected one, so a button left checked or still
        // "principal" from the previous choice is caught. The stack must show the panel filed
        // under the same key.
        for (const auto& [cle, bouton] : g.page->scenarios) {
            SCOPED_TRACE(cle.toStdString());
            EXPECT_EQ(bouton->isChecked(), cle == attendu);
            EXPECT_EQ(bouton->property("role").toString(),
                      cle == attendu ? QStringLiteral("principal") : QStringLiteral("discret"));
        }
        EXPECT_EQ(g.page->pile->currentWidget(), g.page->panneaux.value(attendu));
    };
    un_seul(QStringLiteral("annuler"));
    // The day's preview: one column, the long date capitalised; nothing proposed for a cancellation.
    const QString longue = emploi_souple::date_longue(b.jour());
    // ASSERT, because the next line reads the first column.
    ASSERT_EQ(g.page->apercu->jours.size(), 1);
    EXPECT_EQ(g.page->apercu->jours[0].second, longue.left(1).toUpper() + longue.mid(1));
    EXPECT_EQ(g.page->titre_apercu->text(), QStringLiteral("Ce qui est pris le ") + longue);
    EXPECT_TRUE(g.page->apercu->propose.is_null());
    EXPECT_EQ(g.page->apercu->pistes.size(), 3u) << "the class, the teacher and the room";
    // Index 1 is "remplacer", as the check two lines down confirms.
    cliquer(g.page->scenarios[1].second);
    EXPECT_FALSE(g.page->apercu->propose.is_null()) << "a replacement draws the lesson over the tracks";
    un_seul(QStringLiteral("remplacer"));
    // The counter is compared with its value just before the click, so the refreshes of the
    // earlier steps do not matter.
    const int avant = g.page->actualisations;
    cliquer(g.page->scenarios[1].second);
    un_seul(QStringLiteral("remplacer"));
    EXPECT_EQ(g.page->actualisations, avant + 1) << "the same scenario refreshes again";

    // The replacing teachers: every teacher of the school but the lesson's own, the busy ones
    // greyed and out of reach.
    ASSERT_EQ(g.page->liste_remplacants->count(), static_cast<int>(g.page->enseignants.size()) - 1);
    // Counted from the entries' text and compared after the loop with the count made from the
    // mirror. If four teachers were free before the extra slot, three must be left.
    int libres = 0;
    bool gris_apres = false;
    for (int i = 0; i < g.page->liste_remplacants->count(); ++i) {
        const QListWidgetItem* item = g.page->liste_remplacants->item(i);
        const bool libre = item->text().endsWith(QStringLiteral("  —  libre"));
        // The text and the state must agree: an entry reads "libre" exactly when it can be
        // selected.
        EXPECT_EQ(libre, (item->flags() & Qt::ItemIsSelectable) != 0) << item->text().toStdString();
        // `gris_apres` turns true at the first greyed entry and stays so; a free one met after
        // that breaks the order.
        EXPECT_FALSE(libre && gris_apres) << "the free teachers come first";
        gris_apres = gris_apres || !libre;
        libres += libre;
        // The lesson's own teacher cannot replace themselves, so no entry may carry that id.
        EXPECT_NE(item->data(Qt::UserRole).toString(), id_de(b.creneau["enseignant"]));
        // The busy teacher's entry says where and when: the class name of the extra slot and its
        // hours, which are the lesson's own since the slot was copied.
        if (item->data(Qt::UserRole).toString() == occupe) {
            EXPECT_TRUE(item->text().endsWith(QStringLiteral("  —  en Terminale Z, ") +
                                              occurrences::hhmm(b.creneau["heure_debut"]) + QStringLiteral("–") +
                                              occurrences::hhmm(b.creneau["heure_fin"])))
                << item->text().toStdString();
        }
    }
    EXPECT_EQ(libres, libres_avant - 1) << "the teacher now busy elsewhere is no longer free";
    EXPECT_TRUE(gris_apres) << "the teacher busy elsewhere is listed, greyed";

    // A lesson whose slot the mirror does not hold: five buttons, no slot button.
    Json sans_creneau = lecon;
    // The lesson keeps its other details; what is lost is the match between its slot id and the
    // mirror. Both ways to the weekly slot, "a_partir" and the slot button, must go with it.
    sans_creneau["creneau"] = "absent";
    Garde g2{new PageChangement(b.contexte(), sans_creneau)};
    attendues.removeAll(QStringLiteral("a_partir"));
    cles.clear();
    for (const auto& [cle, bouton] : g2.page->scenarios) cles << cle;
    EXPECT_EQ(cles, attendues);
    EXPECT_EQ(g2.page->bouton_creneau, nullptr);

    // An addition: its title, its one scenario, no button row shown, 08:00 by default.
    Garde g3{new PageChangement(b.contexte(), Json(), b.jour(), QString(), id_de(b.creneau["classe"]))};
    // A null lesson is what makes this an addition; the day and the class then come from the
    // arguments.
    EXPECT_EQ(g3.page->titre->text(), QStringLiteral("Ajouter un cours le ") + emploi_souple::date_longue(b.jour()));
    EXPECT_EQ(g3.page->sous_titre->text(),
              QStringLiteral("Un cours hors de la semaine type : un rattrapage, une séance de plus."));
    EXPECT_EQ(g3.page->scenario, QStringLiteral("ajouter"));
    ASSERT_EQ(g3.page->scenarios.size(), 1);
    // Asked relative to the page, as the page itself has not been shown: plain isVisible() would
    // be false even for a button meant to be seen.
    EXPECT_FALSE(g3.page->scenarios[0].second->isVisibleTo(g3.page));
    // The hour was given as an empty string, hence the default.
    EXPECT_EQ(essai::acces(*g3.page)._heure_ajout(), QStringLiteral("08:00"));

    // A lesson with nothing known but its day: "Cours" and the dash alone.
    Garde g4{new PageChangement(b.contexte(), Json{{"statut", "normal"}}, b.jour())};
    // No subject, class or hours to show: the subtitle falls back on fixed text instead of leaving
    // gaps.
    EXPECT_EQ(g4.page->sous_titre->text(), QStringLiteral("Cours · –"));
    EXPECT_EQ(g4.page->jour, b.jour());
}

TEST(PageChangement, un_deplacement_se_montre_et_se_retire_avec_ses_deux_lignes) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    // Shares the bench's client, queue and mirror with the page, so what it writes is what the
    // page finds.
    Ecriture e(b.client, b.file, b.miroir);
    const auto [premiere, seconde] = deplacer(b, e);
    // Read after the move is written: the change is attached to the lesson when the agenda's rows
    // are computed, not looked up later.
    const Json lecon = b.lecon();
    ASSERT_TRUE(lecon["changement"].is_object());

    // Set up before the first click on the removal button, whose confirmation would otherwise wait
    // for a person.
    Reponses reponses;
    Garde g{new PageChangement(b.contexte(), lecon)};
    // Connected before any click, since a signal sent earlier would be lost.
    Fait fait(g.page.data());
    EXPECT_TRUE(g.page->scenarios.isEmpty()) << "one change per lesson per day";
    ASSERT_NE(g.page->bouton_retirer, nullptr);
    const QStringList lu = textes(g.page->findChildren<QLabel*>());
    EXPECT_TRUE(lu.contains(QStringLiteral("Ce cours est déjà changé ce jour-là")));
    EXPECT_TRUE(lu.contains(occurrences::description(lecon))) << lu.join('|').toStdString();
    // The "2" counts the rows of the gesture: the cancellation on this day and the lesson added
    // three days later, tied by their group.
    EXPECT_TRUE(lu.contains(QStringLiteral("Cours déplacé · motif : Sortie · 2 lignes liées (retirées ensemble)")))
        << lu.join('|').toStdString();

    // Declined: nothing written.
    reponses.reponse = QDialog::Rejected;
    cliquer(g.page->bouton_retirer);
    // The second half of the question, about the other rows of the gesture, is there because the
    // change has a linked row; a lone cancellation is asked about without it.
    EXPECT_EQ(reponses.questions,
              QStringList{QStringLiteral("Le cours reviendra tel que la semaine type le prévoit — et les autres lignes "
                                         "du même geste avec lui.")});
    EXPECT_TRUE(b.miroir.lire(CHANGEMENTS, premiere));
    EXPECT_FALSE(g.page->est_finie());

    // The same page is used again: declining must leave it open with a button that still works.
    reponses.reponse = QDialog::Accepted;
    cliquer(g.page->bouton_retirer);
    ASSERT_EQ(fait.recus.size(), 1u);
    EXPECT_EQ(fait.recus[0].first, QStringLiteral("Changement retiré."));
    EXPECT_EQ(fait.recus[0].second, false);
    // Both rows are looked for on both sides. The page was opened on the cancelled lesson alone,
    // so the added one goes only if the removal follows the group.
    for (const QString& id : {premiere, seconde}) {
        EXPECT_FALSE(b.miroir.lire(CHANGEMENTS, id));
        EXPECT_EQ(b.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/changements-edt/") + id + "/").statut,
                  404);
    }
    // With the instance reachable the deletions are sent at once, and nothing is left waiting.
    EXPECT_TRUE(b.file.file().empty());
}

TEST(PageChangement, retirer_hors_ligne_ou_refuse_a_la_seconde_ligne) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Ecriture e(b.client, b.file, b.miroir);
    const auto [premiere, seconde] = deplacer(b, e);
    Reponses reponses;

    // The second line deleted on the server meanwhile: refused, the first stays removed, the page open.
    ASSERT_EQ(
        b.appeler(QStringLiteral("DELETE"), QStringLiteral("/ressources/changements-edt/") + seconde + "/").statut /
            100,
        2);
    {
        // The mirror has not been told of the deletion, so the page still sees two linked rows and
        // asks the server to remove both. The block ends this page's life before the offline part
        // starts.
        Garde g{new PageChangement(b.contexte(), b.lecon())};
        Fait fait(g.page.data());
        ASSERT_NE(g.page->bouton_retirer, nullptr);
        // The rows are removed one after the other: the cancellation goes through, then the server
        // refuses the row it no longer has.
        cliquer(g.page->bouton_retirer);
        EXPECT_TRUE(fait.recus.empty());
        EXPECT_FALSE(g.page->est_finie());
        // Only the opening words are compared, as what follows comes from the server's answer.
        EXPECT_TRUE(g.page->bandeau->texte().startsWith(QStringLiteral("L'établissement a répondu : ")))
            << g.page->bandeau->texte().toStdString();
        EXPECT_EQ(g.page->bandeau->ton, QStringLiteral("erreur"));
        // What was done before the refusal is not undone: the first row stays gone, while the
        // refused one remains in the mirror.
        EXPECT_FALSE(b.miroir.lire(CHANGEMENTS, premiere));
        EXPECT_TRUE(b.miroir.lire(CHANGEMENTS, seconde));
    }

    // Offline: a cancellation of the lesson removed, told as kept on the workstation.
    b.miroir.retirer(CHANGEMENTS, {seconde});
    // Created while the instance still answers, so the server knows the row. Its removal then has
    // to be sent to it one day, unlike that of a change which never left the queue.
    e.creer(CHANGEMENTS, b.annulation(QStringLiteral("grève")), QStringLiteral("a"));
    const Json lecon = b.lecon();
    ASSERT_TRUE(lecon["changement"].is_object());
    // Stopped after the lesson is read and before the page is used: the creation went out, the
    // deletion cannot.
    b.instance.arreter();
    Garde g{new PageChangement(b.contexte(), lecon)};
    Fait fait(g.page.data());
    // Forgets the question asked in the first half, so the list compared below holds this one
    // alone.
    reponses.questions.clear();
    cliquer(g.page->bouton_retirer);
    EXPECT_EQ(reponses.questions,
              QStringList{QStringLiteral("Le cours reviendra tel que la semaine type le prévoit.")});
    ASSERT_EQ(fait.recus.size(), 1u);
    EXPECT_EQ(fait.recus[0].first, emploi_souple::HORS_LIGNE);
    // True means put off: the change is gone for the user but the server has yet to hear of it.
    EXPECT_EQ(fait.recus[0].second, true);
    // One waiting request, the deletion; the creation was sent earlier and must not be in the
    // queue as well.
    ASSERT_EQ(b.file.nombre(), 1);
    EXPECT_EQ(b.file.file()[0].methode, QStringLiteral("DELETE"));
}

TEST(PageChangement, le_bouton_du_creneau_passe_la_main_sans_fermer) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    QStringList demande;
    // The page hands over the slot's id by signal and leaves the editing to whoever listens; here
    // the listener just notes it.
    QObject::connect(g.page.data(), &PageChangement::modifier_le_creneau, [&](const QString& id) { demande << id; });
    ASSERT_NE(g.page->bouton_creneau, nullptr);
    EXPECT_EQ(g.page->bouton_creneau->text(), QStringLiteral("Modifier le créneau, toutes les semaines…"));
    cliquer(g.page->bouton_creneau);
    ASSERT_EQ(demande.size(), 1);
    EXPECT_EQ(demande[0], id_de(b.creneau["id"]));
    // The page must not count itself finished: the person may come back from the slot to the
    // change of the day.
    EXPECT_FALSE(g.page->est_finie());
}

TEST(PageChangement, les_champs_des_panneaux) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    PageChangement& p = *g.page;
    // The page opens with no change chosen, which refreshes nothing: one is chosen.
    choisir_le_scenario(p, QStringLiteral("remplacer"));

    // Label above its field, two grid rows per rank.
    auto [panneau, grille] = essai::acces(p)._grille();
    // Deletes the panel when the test ends; the two line edits below are created bare and go with
    // it once the grid has taken them.
    std::unique_ptr<QWidget> tient(panneau);
    EXPECT_EQ(grille->horizontalSpacing(), 16);
    EXPECT_EQ(grille->verticalSpacing(), 6);
    auto* a = new QLineEdit;
    auto* c = new QLineEdit;
    // A rank takes two grid rows, the label on 2 x rank and the field just under it. Rank 0 puts
    // this field on row 1; rank 2 below puts its label on row 4 and its field on row 5.
    essai::Acces<PageChangement>::_champ(grille, 0, 0, QStringLiteral("A"), a);
    essai::Acces<PageChangement>::_champ(grille, 2, 1, QStringLiteral("C"), c, 2);
    int rang, colonne, hauteur, largeur;
    grille->getItemPosition(grille->indexOf(a), &rang, &colonne, &hauteur, &largeur);
    EXPECT_EQ(std::tuple(rang, colonne, largeur), std::tuple(1, 0, 1));
    grille->getItemPosition(grille->indexOf(c), &rang, &colonne, &hauteur, &largeur);
    EXPECT_EQ(std::tuple(rang, colonne, largeur), std::tuple(5, 1, 2));
    // The cast gives null if something other than a label sits there, which the next line catches
    // before its text is read.
    auto* etiquette = qobject_cast<QLabel*>(grille->itemAtPosition(4, 1)->widget());
    ASSERT_NE(etiquette, nullptr);
    EXPECT_EQ(etiquette->text(), QStringLiteral("C"));
    EXPECT_EQ(etiquette->property("role").toString(), QStringLiteral("discret"));

    // Building fields refreshes nothing; each later change refreshes once; the reason never. The
    // page's field builders are tried on their own, through the accessor (no panel holds them).
    const int avant = p.actualisations;
    std::unique_ptr<QLineEdit> motif(essai::acces(p)._motif());
    std::unique_ptr<QDateEdit> date(essai::acces(p)._date(b.jour()));
    // A value that cannot be read as an hour must give 08:00, not an invalid time.
    std::unique_ptr<QTimeEdit> heure(essai::acces(p)._heure(Json("pas une heure")));
    std::unique_ptr<QLineEdit> salle(essai::acces(p)._salle());
    // An id that no subject carries selects the dash, entry 0, instead of leaving the list without
    // a current entry.
    std::unique_ptr<selecteur::Selecteur> matiere(essai::acces(p)._choix_matiere(QStringLiteral("inconnue")));
    std::unique_ptr<selecteur::Selecteur> enseignant(essai::acces(p)._choix_enseignant(id_de(b.creneau["enseignant"])));
    // Giving the fields their first values must not count as a change by the user, though each of
    // them was just filled.
    EXPECT_EQ(p.actualisations, avant);
    EXPECT_EQ(heure->time(), QTime(8, 0));
    EXPECT_EQ(heure->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(date->date(), b.jour());
    EXPECT_EQ(date->displayFormat(), QStringLiteral("dddd dd/MM/yyyy"));
    EXPECT_TRUE(salle->text().isEmpty());
    EXPECT_EQ(salle->placeholderText(), QStringLiteral("Comme prévu"));
    EXPECT_TRUE(motif->placeholderText().endsWith(QStringLiteral("« examen blanc »… (facultatif)")));
    EXPECT_EQ(matiere->currentIndex(), 0);
    EXPECT_EQ(matiere->itemText(0), QStringLiteral("—"));
    // One more than the subjects, for the dash at the top.
    EXPECT_EQ(matiere->count(), static_cast<int>(essai::acces(p)._matieres().size()) + 1);
    EXPECT_EQ(enseignant->currentData().toString(), id_de(b.creneau["enseignant"]));

    // Typed key by key so that the limit is met as a person would meet it: 201 characters go in
    // and 200 stay. The reason plays no part in the preview, hence the unchanged counter.
    taper(motif.get(), QString(201, QLatin1Char('x')));
    EXPECT_EQ(motif->text().size(), 200) << "no 201st character";
    EXPECT_EQ(p.actualisations, avant);
    // Each field changed from the keyboard: the day and the hour one step up, a subject and the
    // first teacher entry taken from their lists, a room typed (one refresh per key).
    for (QWidget* w :
         std::initializer_list<QWidget*>{date.get(), heure.get(), salle.get(), matiere.get(), enseignant.get()}) {
        // Each field stands alone without a page around it, so it is sized and shown as a window
        // of its own before receiving real key presses.
        w->resize(w->sizeHint());
        soutien::montrer(*w);
    }
    QTest::keyClick(date.get(), Qt::Key_Up);  // on its first section, the day
    EXPECT_EQ(date->date(), b.jour().addDays(1));
    EXPECT_EQ(p.actualisations, avant + 1);
    QTest::keyClick(heure.get(), Qt::Key_Up);  // on its first section, the hour
    // Up from the 08:00 given to the unreadable value.
    EXPECT_EQ(heure->time(), QTime(9, 0));
    EXPECT_EQ(p.actualisations, avant + 2);
    soutien::prendre(matiere.get(), 1);
    EXPECT_EQ(p.actualisations, avant + 3);
    soutien::taper(salle.get(), QStringLiteral("B12"));
    EXPECT_EQ(salle->text(), QStringLiteral("B12"));
    // Three keys, three refreshes: the count goes from 3 to 6.
    EXPECT_EQ(p.actualisations, avant + 6);
    // The list opened on the lesson's teacher, so taking entry 0 is a real change and refreshes
    // once more.
    soutien::prendre(enseignant.get(), 0);
    EXPECT_EQ(p.actualisations, avant + 7);

    // No teacher at all: the single entry "—", with empty data.
    p.enseignants.clear();
    std::unique_ptr<selecteur::Selecteur> personne(essai::acces(p)._choix_enseignant(QStringLiteral("quelqu'un")));
    EXPECT_EQ(personne->count(), 1);
    EXPECT_EQ(personne->currentIndex(), 0);
    EXPECT_TRUE(personne->currentData().toString().isEmpty());
}

}  // namespace

namespace {

TEST(PageChangement, les_matieres_du_niveau_et_la_pile_des_panneaux) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    // A class of its own level listing three known subjects and one the mirror does not hold.
    b.miroir.poser(QStringLiteral("matieres"),
                   std::vector<Json>{Json{{"id", "m-z"}, {"nom", "Zoologie"}}, Json{{"id", "m-a"}, {"nom", "Algèbre"}},
                                     Json{{"id", "m-sans-nom"}, {"nom", ""}}});
    b.miroir.poser(QStringLiteral("matieres-niveau"),
                   std::vector<Json>{Json{{"id", "p1"}, {"niveau", "n-test"}, {"matiere", "m-z"}},
                                     Json{{"id", "p2"}, {"niveau", "n-test"}, {"matiere", "m-a"}},
                                     Json{{"id", "p3"}, {"niveau", "n-test"}, {"matiere", "m-sans-nom"}},
                                     Json{{"id", "p4"}, {"niveau", "n-test"}, {"matiere", "m-absente"}},
                                     Json{{"id", "p5"}, {"niveau", "n-vide"}, {"matiere", "m-absente"}}});
    // Sorted by name, the order in which the page is expected to list the subjects when it falls
    // back on all of them.
    const std::vector<Json> toutes = b.miroir.lister(QStringLiteral("matieres"), {}, Json(), QStringLiteral("nom"));
    // The real class row is kept and only its level changes from one trial to the next, so the
    // lesson still finds its class.
    Json classe = *b.miroir.lire(QStringLiteral("classes"), id_de(b.creneau["classe"]));
    // Puts the class back in the mirror with the level asked for, then opens a new page on it and
    // returns the subject ids in the page's order. `classe` is held by reference, so the last
    // level tried stays in it after the call.
    const auto matieres_pour = [&](const Json& niveau) {
        classe["niveau"] = niveau;
        b.miroir.poser(QStringLiteral("classes"), std::vector<Json>{classe});
        Garde g{new PageChangement(b.contexte(), b.lecon())};
        QStringList ids;
        for (const Json& m : essai::acces(*g.page)._matieres()) ids << id_de(m["id"]);
        return ids;
    };
    QStringList tous;
    for (const Json& m : toutes) tous << id_de(m["id"]);
    // The empty name sorts before "Algèbre" and "Zoologie", and "m-absente" is dropped because the
    // mirror has no such subject.
    EXPECT_EQ(matieres_pour(Json("n-test")), (QStringList{"m-sans-nom", "m-a", "m-z"})) << "by name";
    EXPECT_EQ(matieres_pour(Json()), tous) << "no level: every subject";
    // This level does have a programme, but its one subject is unknown. Once that is dropped
    // nothing remains, and the page offers the whole list instead of an empty one.
    EXPECT_EQ(matieres_pour(Json("n-vide")), tous) << "only unknown subjects: every subject";
    EXPECT_EQ(matieres_pour(Json("n-aucun")), tous) << "no programme: every subject";

    // The last trial left the class on "n-aucun"; the level with known subjects is put back before
    // the next page is opened.
    classe["niveau"] = "n-test";
    b.miroir.poser(QStringLiteral("classes"), std::vector<Json>{classe});
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    std::unique_ptr<selecteur::Selecteur> choix(essai::acces(*g.page)._choix_matiere());
    // Entry 0 is the dash, so entry 1 is the first subject, the one whose empty name sorts first.
    EXPECT_EQ(choix->itemText(1), QStringLiteral("m-sans-nom")) << "a subject without name shows its id";

    // The stack is as tall as the panel shown; a message goes when another scenario is chosen.
    choisir_le_scenario(*g.page, QStringLiteral("remplacer"));
    // Measured on the taller panel first, so that the drop in height shows the stack shrinks and
    // does not keep the size of its tallest panel.
    const int haute = g.page->pile->height();
    choisir_le_scenario(*g.page, QStringLiteral("annuler"));
    EXPECT_LT(g.page->pile->height(), haute);
    EXPECT_EQ(g.page->pile->height(), g.page->panneaux.value(QStringLiteral("annuler"))->sizeHint().height());
    // Puts up a message without any failed save, to see that choosing a scenario clears it.
    g.page->dire(QStringLiteral("Un message"));
    choisir_le_scenario(*g.page, QStringLiteral("remplacer"));
    EXPECT_TRUE(g.page->bandeau->texte().isEmpty());
    EXPECT_TRUE(g.page->bouton_enregistrer->isEnabled());

    // "Annuler" closes the page, nothing written.
    const int attente = b.file.nombre();
    QPushButton* annuler = nullptr;
    // Looked up by its text among the page's buttons, as the test goes through no named member for
    // it.
    for (QPushButton* bouton : g.page->findChildren<QPushButton*>())
        if (bouton->text() == QStringLiteral("Annuler")) annuler = bouton;
    ASSERT_NE(annuler, nullptr);
    cliquer(annuler);
    EXPECT_TRUE(g.page->est_finie());
    // Compared with the count taken before the click, so the check does not depend on the queue
    // being empty at the start.
    EXPECT_EQ(b.file.nombre(), attente);
}

}  // namespace

namespace {

TEST(PageChangement, un_changement_jamais_envoye_se_retire_sans_rien_envoyer) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    // Stopped before the creation, unlike the offline removal above: the change goes no further
    // than the queue and the mirror.
    b.instance.arreter();
    Ecriture e(b.client, b.file, b.miroir);
    // An empty reason, so the label expected below goes from the kind of change straight to its
    // waiting state, with no "motif" part.
    e.creer(CHANGEMENTS, b.annulation(QString()), QStringLiteral("a"));
    ASSERT_EQ(b.file.nombre(), 1);
    const Json lecon = b.lecon();
    ASSERT_TRUE(lecon["changement"].is_object());

    Reponses reponses;
    Garde g{new PageChangement(b.contexte(), lecon)};
    Fait fait(g.page.data());
    const QStringList lu = textes(g.page->findChildren<QLabel*>());
    // Tells a change still waiting on this workstation from one the server already has.
    EXPECT_TRUE(lu.contains(QStringLiteral("Annulation · gardé sur ce poste, à envoyer")))
        << lu.join('|').toStdString();
    cliquer(g.page->bouton_retirer);
    ASSERT_EQ(fait.recus.size(), 1u);
    // False although the instance is down: the removal cancels a creation that was still waiting,
    // so there is nothing left to send later.
    EXPECT_EQ(fait.recus[0], std::make_pair(QStringLiteral("Changement retiré."), false));
    EXPECT_EQ(b.file.nombre(), 0) << "the waiting creation is withdrawn";

    // No date on the lesson: the day given, else today.
    Garde sans_date{new PageChangement(b.contexte(), Json{{"classe", b.creneau["classe"]}}, b.jour())};
    // The lesson has a class but no date, so the day passed to the page is used.
    EXPECT_EQ(sans_date.page->jour, b.jour());
    Garde aujourd_hui{new PageChangement(b.contexte(), Json{{"classe", b.creneau["classe"]}})};
    // With neither a date nor a day given, the school's today is expected, taken from the same
    // helper the bench counts its Monday from.
    EXPECT_EQ(aujourd_hui.page->jour, soutien::aujourdhui_a_l_ecole());
}

}  // namespace
