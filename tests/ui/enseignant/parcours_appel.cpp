// CTest label: parcours
// The roll call taken from the keyboard only, on the demo instance, in a shown window: the class
// chosen in its chooser, Tab from pupil to pupil, a status changed with the chooser's own keys,
// the roll call closed; the server holds exactly what was marked, and the screen says so.
#include "ui/enseignant/appel.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using appel::EcranAppel;

// The roll call opened in the teacher's workspace as a person opens it, from the rail and the
// side panel; null when it did not open.
struct ParcoursAppelPoste : parcours::PosteEnseignant {
    EcranAppel* ecran = nullptr;
    // The roll call of a day with lessons (a holiday has none): the instance's clock and the
    // screen's on it, a clock no person sets.
    soutien::HorlogeFactice horloge{
        QDateTime(soutien::caler_sur_un_jour_de_classe(instance), QTime(10, 0)).toMSecsSinceEpoch()};

    ParcoursAppelPoste() {
        // Every screen made first (each is made at its first opening), so that each takes the clock.
        for (const QString& code : espace->codes_des_ecrans) espace->ecran_de(code);
        for (ecran::EcranMetier* e : espace->findChildren<ecran::EcranMetier*>()) e->horloge = &horloge;
        if (parcours::ouvrir_du_volet(*espace, QStringLiteral("Appel")))
            ecran = qobject_cast<EcranAppel*>(espace->ecran_courant());
    }
};

QWidget* au_clavier() { return QApplication::focusWidget(); }

// A key typed where the keyboard is: the shortcuts first, then the focused widget.
void taper(int touche, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texte = {}) {
    ASSERT_NE(au_clavier(), nullptr);
    essai_commandes::taper(au_clavier(), touche, mods, texte);
    QApplication::processEvents();
}

// The row whose status chooser holds the focus, -1 when the focus is elsewhere.
int rang_du_focus(const EcranAppel& e) {
    for (int i = 0; i < e.tableau->rowCount(); ++i)
        if (e.tableau->cellWidget(i, appel::COL_STATUT) == au_clavier()) return i;
    return -1;
}

// Presses Tab on the focused widget until `arrive` holds, at most `fois` times.
template <class F> bool tabuler_jusqu_a(F&& arrive, int fois = 80) {
    for (int n = 0; n < fois && !arrive(); ++n) {
        if (!au_clavier()) return false;
        taper(Qt::Key_Tab);
    }
    return arrive();
}

// The status a pupil's row shows.
QString statut(const EcranAppel& e, int rang) { return e.lignes().at(rang).statut; }

// The rank of the `n`-th pupil still present, -1 when there are fewer.
int present(const EcranAppel& e, int n) {
    for (int i = 0; i < e.tableau->rowCount(); ++i)
        if (statut(e, i) == QLatin1String("present") && n-- == 0) return i;
    return -1;
}

TEST(ParcoursAppelClavier, choisir_la_classe_marquer_un_absent_et_un_retard_et_cloturer) {
    ParcoursAppelPoste poste;
    ASSERT_NE(poste.ecran, nullptr);
    EcranAppel& e = *poste.ecran;
    ASSERT_GE(e.choix_classe_->count(), 2) << e.bandeau->texte().toStdString();
    ASSERT_EQ(e.choix_classe_->currentIndex(), 0);

    // The second class, from its chooser: Down opens the list, Down moves, Return takes it.
    ASSERT_TRUE(tabuler_jusqu_a([&] { return au_clavier() == e.choix_classe_; }));
    taper(Qt::Key_Down);
    ASSERT_TRUE(e.choix_classe_->fenetre()->isVisible());
    taper(Qt::Key_Down);
    taper(Qt::Key_Return);
    ASSERT_EQ(e.choix_classe_->currentIndex(), 1);
    const api::etablissement::ClasseBreve classe = *e.classe();
    ASSERT_TRUE(e.entete->sous_titre->text().startsWith(classe.libelle()))
        << e.entete->sous_titre->text().toStdString();
    const int absent = present(e, 0), retard = present(e, 1);
    ASSERT_GE(retard, 0) << e.tableau->rowCount();
    const QString eleve_absent = e.lignes().at(absent).eleve, eleve_retard = e.lignes().at(retard).eleve;

    // Tab to the first pupil; its first letter marks him absent, as a combo box takes it.
    ASSERT_TRUE(tabuler_jusqu_a([&] { return rang_du_focus(e) == absent; }));
    taper(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(statut(e, absent), QStringLiteral("absent"));
    // Tab on to the second; the Down arrow moves him from present to late.
    ASSERT_TRUE(tabuler_jusqu_a([&] { return rang_du_focus(e) == retard; }));
    taper(Qt::Key_Down);
    EXPECT_EQ(statut(e, retard), QStringLiteral("retard"));
    const QList<api::enseignant::LigneAppel> marquees = e.lignes();
    EXPECT_EQ(e.compte->text(), appel::compter(marquees));
    EXPECT_TRUE(e.compte->text().endsWith(QStringLiteral(" · 1 retard · 1 absent"))) << e.compte->text().toStdString();

    // Tab on to "Clôturer l'appel", and Space presses it.
    ASSERT_TRUE(tabuler_jusqu_a([&] { return au_clavier() == e.bouton_cloturer; }));
    taper(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(poste.file->nombre(), 0);

    // The server recorded exactly what was marked: the two pupils, and everybody else present.
    const auto lu = poste.instance.appeler(QStringLiteral("GET"),
                                           QStringLiteral("/classes/") + api::enseignant::encoder(classe.identifiant) +
                                               QStringLiteral("/appel/?date=") + e.jour(),
                                           nullptr, poste.client->jetons()->acces);
    ASSERT_EQ(lu.statut, 200) << lu.corps.toStdString();
    QStringList attendus, recus;
    for (const auto& l : marquees) attendus << l.eleve + QLatin1Char('=') + l.statut;
    for (const Json& l : valeurs::champ(lu.json, "lignes"))
        recus << valeurs::texte_ou_vide(l, "eleve") + QLatin1Char('=') + valeurs::texte_ou_vide(l, "statut");
    attendus.sort();
    recus.sort();
    EXPECT_EQ(recus, attendus);
    EXPECT_TRUE(attendus.contains(eleve_absent + QStringLiteral("=absent")));
    EXPECT_TRUE(attendus.contains(eleve_retard + QStringLiteral("=retard")));

    // The screen says so: the banner, the roll call drawn again as recorded, and its summary.
    EXPECT_EQ(e.bandeau->texte(), QStringLiteral("Appel clôturé pour ") + classe.nom +
                                      QStringLiteral(" : 1 retard et 1 absence enregistrés."));
    EXPECT_EQ(e.entete->sous_titre->text(), classe.libelle() + QStringLiteral(" · ") + essai::acces(e)._jour_lisible());
    EXPECT_EQ(statut(e, absent), QStringLiteral("absent"));
    EXPECT_EQ(statut(e, retard), QStringLiteral("retard"));
    EXPECT_EQ(e.compte->text(), appel::compter(marquees));
}

// The keys a status chooser answers, as a combo box does: arrows, Home and End, first letters;
// and Ctrl+Return typed there closes the roll call.
TEST(ParcoursAppelClavier, les_touches_du_choix_de_statut) {
    ParcoursAppelPoste poste;
    ASSERT_NE(poste.ecran, nullptr);
    EcranAppel& e = *poste.ecran;
    const int rang = present(e, 0);
    ASSERT_GE(rang, 0) << e.bandeau->texte().toStdString();
    ASSERT_TRUE(tabuler_jusqu_a([&] { return rang_du_focus(e) == rang; }));
    const struct {
        int touche;
        const char* texte;
        const char* statut;
    } cas[] = {{Qt::Key_End, "", "absent"},  {Qt::Key_Up, "", "retard"},   {Qt::Key_Home, "", "present"},
               {Qt::Key_Down, "", "retard"}, {Qt::Key_Down, "", "absent"}, {Qt::Key_Down, "", "absent"},
               {Qt::Key_P, "p", "present"},  {Qt::Key_R, "r", "retard"},   {Qt::Key_A, "a", "absent"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.statut);
        // A pause longer than the interval of a typed search: each letter is a search of its own.
        QDeadlineTimer pause(QApplication::keyboardInputInterval() + 50);
        while (!pause.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        taper(c.touche, Qt::NoModifier, QString::fromLatin1(c.texte));
        EXPECT_EQ(statut(e, rang), QString::fromLatin1(c.statut));
        EXPECT_EQ(rang_du_focus(e), rang);
        EXPECT_EQ(e.compte->text(), appel::compter(e.lignes()));
    }
    // Ctrl+Return, typed on the chooser, closes the roll call as marked.
    const api::etablissement::ClasseBreve classe = *e.classe();
    const QString eleve = e.lignes().at(rang).eleve;
    taper(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(e.bandeau->texte(),
              QStringLiteral("Appel clôturé pour ") + classe.nom + QStringLiteral(" : 1 absence enregistrée."));
    const auto lu = poste.instance.appeler(QStringLiteral("GET"),
                                           QStringLiteral("/classes/") + api::enseignant::encoder(classe.identifiant) +
                                               QStringLiteral("/appel/?date=") + e.jour(),
                                           nullptr, poste.client->jetons()->acces);
    ASSERT_EQ(lu.statut, 200) << lu.corps.toStdString();
    QString recu;
    for (const Json& l : valeurs::champ(lu.json, "lignes"))
        if (valeurs::texte_ou_vide(l, "eleve") == eleve) recu = valeurs::texte_ou_vide(l, "statut");
    EXPECT_EQ(recu, QStringLiteral("absent"));
}

// In the teacher's workspace, where the rail, the side panel and the other screens share the
// window: Tab goes from the table to each pupil's status in turn, then to the two buttons.
TEST(ParcoursAppelTab, de_la_table_tab_passe_par_chaque_statut_puis_par_les_boutons) {
    ParcoursAppelPoste poste;
    EcranAppel* e = poste.ecran;
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->tableau->rowCount(), 2) << e->bandeau->texte().toStdString();

    // Twice: as first drawn, and drawn again for another class chosen from the keyboard.
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        ASSERT_TRUE(tabuler_jusqu_a([&] { return au_clavier() == e->tableau; }, 80));
        for (int i = 0; i < e->tableau->rowCount(); ++i) {
            taper(Qt::Key_Tab);
            ASSERT_EQ(rang_du_focus(*e), i) << (au_clavier() ? au_clavier()->metaObject()->className() : "aucun");
            // The row of the status in hand is the table's current one, and in sight.
            auto* choix = e->tableau->cellWidget(i, appel::COL_STATUT);
            EXPECT_EQ(e->tableau->currentIndex().row(), i);
            EXPECT_TRUE(e->tableau->viewport()->rect().contains(choix->geometry())) << i;
        }
        taper(Qt::Key_Tab);
        EXPECT_EQ(au_clavier(), e->bouton_tous);
        taper(Qt::Key_Tab);
        EXPECT_EQ(au_clavier(), e->bouton_cloturer);
        // Shift+Tab walks back to the last pupil.
        taper(Qt::Key_Backtab, Qt::ShiftModifier);
        taper(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(rang_du_focus(*e), e->tableau->rowCount() - 1);
        if (fois == 0) {
            ASSERT_TRUE(tabuler_jusqu_a([&] { return au_clavier() == e->choix_classe_; }, 80));
            taper(Qt::Key_Down);
            taper(Qt::Key_Down);
            taper(Qt::Key_Return);
            ASSERT_EQ(e->choix_classe_->currentIndex(), 1);
            ASSERT_GE(e->tableau->rowCount(), 1);
        }
    }
}

}  // namespace
