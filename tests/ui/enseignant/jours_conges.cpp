// CTest label: donnees_justes
// A day a holiday closes has no lesson wherever the workstation counts or lists today's lessons:
// the rule of a closed day on plain rows, then, against the demo instance with its clock and the
// workstation's on that day, the teacher's home, the head's figures, the roll call and a lesson
// added, each saying why; and a school day a week later that lists them again.
#include "ui/ressource/jours_banc.h"

#include "regles/emploi/conges.h"
#include "ui/enseignant/accueil.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/changement.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/widgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::cliquer;

Json J(const char* texte) { return Json::parse(texte); }

TEST(JoursConges, un_jour_ferme_par_l_ecole_le_cycle_ou_la_classe) {
    const std::vector<Json> niveaux = {J(R"({"id": 5, "cycle": 2})"), J(R"({"id": 6, "cycle": 3})")};
    const std::vector<Json> conges = {
        J(R"({"id": 1, "nom": "Congés de fin d'année", "date_debut": "2026-12-21", "date_fin": "2027-01-05",
              "ecole": "A", "cycles": [], "classes": []})"),
        J(R"({"id": 2, "nom": "Sortie du cycle 2", "date_debut": "2027-02-10", "date_fin": "2027-02-10",
              "ecole": "A", "cycles": "2", "classes": ""})"),
        J(R"({"id": 3, "nom": "", "date_debut": "2027-03-01T00:00:00Z", "date_fin": "2027-03-02",
              "ecole": "A", "classes": [{"id": 7}]})"),
        J(R"({"id": 4, "nom": "Fête de l'autre école", "date_debut": "2027-04-01", "date_fin": "2027-04-01",
              "ecole": "B"})"),
    };
    const Json cinq_a = J(R"({"id": 7, "niveau": 5, "ecole": "A"})");
    const Json six_a = J(R"({"id": 8, "niveau": 6, "ecole": "A"})");
    const Json de_b = J(R"({"id": 9, "niveau": 6, "ecole": "B"})");
    struct Cas {
        const char* jour;
        Json classe;
        QString ecole;
        std::optional<int> conge;  // the id of the closing holiday
    };
    const std::vector<Cas> cas = {
        {"2026-12-28", cinq_a, {}, 1},    // the whole school's, for a class of it
        {"2026-12-28", Json(), "A", 1},   // the whole school's, for the school
        {"2026-12-28", de_b, {}, {}},     // another school's holiday closes nothing here
        {"2027-01-06", cinq_a, {}, {}},   // the day after: open
        {"2027-02-10", cinq_a, {}, 2},    // its cycle's, through its level
        {"2027-02-10", six_a, {}, {}},    // another cycle's class: open
        {"2027-02-10", Json(), "A", {}},  // a cycle's holiday does not close the school
        {"2027-03-02", cinq_a, {}, 3},    // its own, a time stamp read by its date
        {"2027-03-02", six_a, {}, {}},   {"2027-04-01", de_b, {}, 4}, {"2027-04-01", cinq_a, {}, {}},
    };
    for (const Cas& c : cas) {
        const auto ferme = conges::fermeture(conges, QDate::fromString(QString::fromLatin1(c.jour), Qt::ISODate),
                                             c.classe, niveaux, c.ecole);
        ASSERT_EQ(ferme.has_value(), c.conge.has_value()) << c.jour << " " << c.classe.dump();
        if (ferme) {
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(*ferme, "id"), 0), *c.conge) << c.jour;
        }
    }
    EXPECT_EQ(conges::raison(conges[0]), QStringLiteral("Congés de fin d'année, du 21/12/2026 au 05/01/2027"));
    EXPECT_EQ(conges::raison(conges[1]), QStringLiteral("Sortie du cycle 2, le 10/02/2027"));
    EXPECT_EQ(conges::raison(conges[2]), QStringLiteral("Congé, du 01/03/2027 au 02/03/2027"));
    EXPECT_EQ(conges::raison(J(R"({"nom": "Grève"})")), QStringLiteral("Grève"));
}

// The home shown, read again on the workstation's clock set to that day.
accueil::EcranAccueil* accueil_du(jours::Poste& poste, const QDate& jour) {
    poste.regler(jours::matin(jour));
    if (!poste.ecran<accueil::EcranAccueil>()) parcours::ouvrir_le_code(*poste.espace, QStringLiteral("accueil"));
    auto* e = poste.ecran<accueil::EcranAccueil>();
    if (!e) return nullptr;
    poste.actualiser();
    attendre([&] { return !e->en_chargement() && !e->chiffres_en_attente(); });
    return e;
}

TEST(JoursConges, l_accueil_du_professeur_dit_le_conge_au_lieu_de_ses_cours) {
    const jours::Calendrier& cal = jours::calendrier();
    auto poste = jours::enseignant();
    ASSERT_FALSE(poste->miroir->lister(QStringLiteral("conges")).empty());

    accueil::EcranAccueil* e = accueil_du(*poste, cal.ferme);
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->carte_jour->isHidden());
    EXPECT_EQ(e->liste_jour->text(), QStringLiteral("Pas de cours aujourd'hui : ") + cal.raison + QLatin1Char('.'));

    // The same weekday a week later: his lessons, one per line, and no word of a holiday.
    e = accueil_du(*poste, cal.ouvert);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->liste_jour->text().contains(QStringLiteral("  ·  "))) << e->liste_jour->text().toStdString();
    EXPECT_FALSE(e->liste_jour->text().contains(cal.nom));
}

struct Chiffre {
    QString libelle, valeur, precision;
};
std::vector<Chiffre> bord_de(const accueil::EcranAccueil& e) {
    std::vector<Chiffre> r;
    for (QWidget* w : e.bord->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w))
            r.push_back({c->etiquette->text(), c->valeur->text(), c->precision->text()});
    return r;
}
const Chiffre* chiffre(const std::vector<Chiffre>& l, const QString& libelle) {
    for (const Chiffre& c : l)
        if (c.libelle.compare(libelle, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

TEST(JoursConges, l_accueil_de_la_direction_ne_compte_aucun_cours_un_jour_de_conge) {
    const jours::Calendrier& cal = jours::calendrier();
    auto poste = jours::direction(cal.ecole);
    ASSERT_FALSE(poste->compte.est_enseignant);

    accueil::EcranAccueil* e = accueil_du(*poste, cal.ferme);
    ASSERT_NE(e, nullptr);
    std::vector<Chiffre> bord = bord_de(*e);
    EXPECT_EQ(chiffre(bord, QStringLiteral("Cours aujourd'hui")), nullptr);
    const Chiffre* conge = chiffre(bord, QStringLiteral("Aujourd'hui"));
    ASSERT_NE(conge, nullptr);
    EXPECT_EQ(conge->valeur, QStringLiteral("En congé"));
    EXPECT_EQ(conge->precision, cal.raison);

    e = accueil_du(*poste, cal.ouvert);
    ASSERT_NE(e, nullptr);
    bord = bord_de(*e);
    EXPECT_EQ(chiffre(bord, QStringLiteral("Aujourd'hui")), nullptr);
    const Chiffre* cours = chiffre(bord, QStringLiteral("Cours aujourd'hui"));
    ASSERT_NE(cours, nullptr);
    EXPECT_GT(cours->valeur.toInt(), 0) << cours->valeur.toStdString();
}

TEST(JoursConges, l_appel_n_offre_aucun_cours_un_jour_de_conge) {
    const jours::Calendrier& cal = jours::calendrier();
    auto poste = jours::enseignant();
    poste->regler(jours::matin(cal.ferme));
    ASSERT_TRUE(parcours::ouvrir_du_volet(*poste->espace, QStringLiteral("Appel")));
    auto* e = poste->ecran<appel::EcranAppel>();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(attendre([&] { return e->choix_classe_->count() > 0 && !e->en_chargement(); }));
    EXPECT_EQ(e->choix_jour->date(), cal.ferme);
    EXPECT_EQ(e->tableau->rowCount(), 0);
    EXPECT_TRUE(e->entete->sous_titre->text().endsWith(cal.raison)) << e->entete->sous_titre->text().toStdString();
    EXPECT_EQ(e->compte->text(), QStringLiteral("Pas de cours ce jour-là : ") + cal.raison + QLatin1Char('.'));
    EXPECT_FALSE(e->bouton_cloturer->isEnabled());

    // The day typed in the chooser, a week later: the class to call, and the close offered.
    cliquer(e->choix_jour, QPoint(6, e->choix_jour->height() / 2));  // on its day digits
    QTest::keyClicks(QApplication::focusWidget(), cal.ouvert.toString(QStringLiteral("dd/MM/yyyy")));
    QTest::keyClick(e->choix_jour, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(e->choix_jour->date(), cal.ouvert);
    ASSERT_TRUE(attendre([&] { return e->tableau->rowCount() > 0; }));
    EXPECT_TRUE(e->bouton_cloturer->isEnabled());
    EXPECT_FALSE(e->entete->sous_titre->text().contains(cal.nom));
}

TEST(JoursConges, un_cours_ne_s_ajoute_pas_un_jour_de_conge) {
    const jours::Calendrier& cal = jours::calendrier();
    // The timetable reads today on the clock it is built with (a clock no person sets).
    soutien::HorlogeFactice horloge{jours::matin(cal.ferme)};
    emploi::poser_l_horloge(&horloge);
    struct Remise {
        ~Remise() { emploi::poser_l_horloge(nullptr); }
    } remise;
    auto poste = jours::direction(cal.ecole);
    poste->regler(jours::matin(cal.ferme));
    ASSERT_TRUE(parcours::ouvrir_du_volet(*poste->espace, emploi::EcranEmploiDuTemps::TITRE));
    auto* e = poste->ecran<emploi::EcranEmploiDuTemps>();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(attendre([&] { return e->servi.has_value(); }));
    // The week of today on the workstation's clock, as its button shows it.
    QPushButton* aujourdhui = parcours::bouton(*e, QStringLiteral("Aujourd'hui"));
    ASSERT_NE(aujourdhui, nullptr);
    cliquer(aujourdhui);
    QApplication::processEvents();
    QPushButton* ajout = parcours::bouton(*e, QStringLiteral("Ajouter un cours…"));
    ASSERT_NE(ajout, nullptr);
    cliquer(ajout);
    emploi_souple::PageChangement* page = nullptr;
    ASSERT_TRUE(attendre([&] {
        for (auto* p : poste->espace->findChildren<emploi_souple::PageChangement*>())
            if (p->isVisible()) page = p;
        return page != nullptr;
    }));
    ASSERT_NE(page->date_ajout, nullptr);
    EXPECT_EQ(page->date_ajout->date(), cal.ferme);
    ASSERT_TRUE(page->conflits_texte->isVisible());
    EXPECT_TRUE(page->conflits_texte->text().contains(cal.raison + emploi_souple::FERME_CE_JOUR))
        << page->conflits_texte->text().toStdString();
    const int avant = static_cast<int>(poste->miroir->lister(QStringLiteral("changements-edt")).size());
    cliquer(page->bouton_enregistrer);
    QApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(static_cast<int>(poste->miroir->lister(QStringLiteral("changements-edt")).size()), avant);
    EXPECT_EQ(poste->file->nombre(), 0);

    QTest::keyClick(page, Qt::Key_Escape);
}

}  // namespace
