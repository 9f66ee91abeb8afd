// CTest label: enseignant_usage_suite
// The timetable's week as the head reads it: a make-up lesson the school holds on a Sunday gets a
// seventh column in its week (and only there), and the month's subtitle counts the weekly slots
// and the lessons dated on one day apart.
#include "regles/emploi/occurrences.h"
#include "soutien/acces/enseignant.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::cliquer;
using parcours::texte_de;

emploi::EcranEmploiDuTemps* ecran_montre(QWidget& fenetre) {
    for (auto* ecran : fenetre.findChildren<emploi::EcranEmploiDuTemps*>())
        if (ecran->isVisible()) return ecran;
    return nullptr;
}

QDate date_de(const Json& ligne) { return QDate::fromString(texte_de(ligne, "date").left(10), Qt::ISODate); }

// The previous or next button clicked until the week of `jour` is shown.
bool aller_a_la_semaine(emploi::EcranEmploiDuTemps& ecran, const QDate& jour) {
    const QDate lundi = calendrier::lundi_de(jour);
    for (int pas = 0; pas < 120; ++pas) {
        const QDate vu = calendrier::lundi_de(ecran.reference);
        if (vu == lundi) return true;
        cliquer(vu < lundi ? ecran.bouton_suivant : ecran.bouton_precedent);
        QApplication::processEvents();
    }
    return false;
}

QPushButton* bouton_du_mode(emploi::EcranEmploiDuTemps& ecran, const QString& mode) {
    for (const auto& [cle, b] : ecran.boutons_mode)
        if (cle == mode) return b;
    return nullptr;
}

}  // namespace

TEST(SuiteSemaine, UnCoursDuDimancheAJoutUneSeptiemeColonneASaSemaine) {
    // The demo school holds a make-up lesson on a Sunday; the same lesson is also given on a later
    // Sunday that no holiday closes (the instance refuses a day a holiday closes).
    soutien::InstanceDemo& instance = essai_commandes::instance();
    Json modele;
    for (const Json& ch : parcours::lignes_du_serveur(QStringLiteral("changements-edt")))
        if (texte_de(ch, "nature") == occurrences::AJOUTE && date_de(ch).dayOfWeek() == 7) modele = ch;
    ASSERT_FALSE(modele.is_null()) << "the demo school has a Sunday lesson";
    Json dimanche_;
    for (int semaines = 1; semaines <= 12 && dimanche_.is_null(); ++semaines) {
        Json corps = Json::object();
        for (const char* cle : {"classe", "matiere", "enseignant", "heure_debut", "heure_fin", "salle", "nature",
                                "scenario", "motif", "annee_scolaire", "ecole"})
            if (modele.contains(cle)) corps[cle] = modele[cle];
        corps["date"] = date_de(modele).addDays(7 * semaines).toString(Qt::ISODate).toStdString();
        const auto reponse = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/changements-edt/"),
                                              corps, instance.jeton());
        if (reponse.statut == 201 || reponse.statut == 200) dimanche_ = reponse.json;
    }
    ASSERT_FALSE(dimanche_.is_null()) << "a later Sunday takes the lesson";
    const QDate dimanche = date_de(dimanche_);
    const QString classe = texte_de(dimanche_, "classe");

    // The head's workstation, its mirror pulled now.
    essai_commandes::Demo demo;
    std::unique_ptr<espace::Espace> espace_ = demo.espace();
    essai_commandes::montrer(*espace_);
    espace::Espace& e = *espace_;

    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Emploi du temps")));
    emploi::EcranEmploiDuTemps* ecran = nullptr;
    ASSERT_TRUE(attendre([&] { return (ecran = ecran_montre(e)) != nullptr; }));
    selecteur::Selecteur* choix = essai::acces(*ecran)._choix_classe();
    ASSERT_TRUE(parcours::choisir(choix, choix->findData(classe)));
    calendrier::Agenda* agenda = ecran->agenda;

    // A week whose Sunday holds no lesson of the class: six columns.
    QSet<QDate> dimanches;
    for (const Json& ch : demo.miroir->lister(QStringLiteral("changements-edt")))
        if (texte_de(ch, "classe") == classe) dimanches.insert(date_de(ch));
    QDate sans = dimanche.addDays(7);
    while (dimanches.contains(sans)) sans = sans.addDays(7);
    ASSERT_TRUE(aller_a_la_semaine(*ecran, sans));
    agenda->repaint();
    EXPECT_EQ(essai::acces(*agenda)._colonnes().first, calendrier::JOURS_MONTRES);
    EXPECT_FALSE(agenda->dimanche_montre());

    // Its own week: a seventh column, headed by the Sunday, where the lesson is painted.
    ASSERT_TRUE(aller_a_la_semaine(*ecran, dimanche));
    agenda->repaint();
    const auto [colonnes, largeur] = essai::acces(*agenda)._colonnes();
    EXPECT_EQ(colonnes, calendrier::JOURS_MONTRES + 1);
    EXPECT_EQ(essai::acces(*agenda)._jours_montres().back(), dimanche);
    const calendrier::Bloc* bloc = nullptr;
    for (const calendrier::Bloc& b : agenda->blocs)
        if (date_de(*b.creneau) == dimanche && texte_de(*b.creneau, "id") == texte_de(dimanche_, "id")) bloc = &b;
    ASSERT_NE(bloc, nullptr) << "the Sunday lesson is painted";
    EXPECT_GE(bloc->cadre.left(), calendrier::LARGEUR_HEURES + 6 * largeur - 1);
    EXPECT_TRUE(ecran->periode->text().contains(QStringLiteral(" au ") + QString::number(dimanche.day()) + " "))
        << ecran->periode->text().toStdString();
    // A click on it chooses it, as on any other day.
    const auto cellule = agenda->case_sous(bloc->cadre.center());
    ASSERT_TRUE(cellule);
    EXPECT_EQ(cellule->first, dimanche);

    // The month: the weekly slots counted apart from the lessons of one day.
    QPushButton* mois = bouton_du_mode(*ecran, QStringLiteral("mois"));
    ASSERT_NE(mois, nullptr);
    cliquer(mois);
    ASSERT_TRUE(attendre([&] { return ecran->mode == QLatin1String("mois"); }));
    int dates = 0;
    for (const Json& ch : demo.miroir->lister(QStringLiteral("changements-edt"))) {
        const QDate d = date_de(ch);
        if (texte_de(ch, "classe") == classe && texte_de(ch, "nature") == occurrences::AJOUTE &&
            d.month() == dimanche.month() && d.year() == dimanche.year())
            ++dates;
    }
    QSet<QString> hebdomadaires;
    for (const Json& c : agenda->creneaux)
        if (!texte_de(c, "creneau").isEmpty() && texte_de(c, "statut") != occurrences::ANNULE)
            hebdomadaires.insert(texte_de(c, "creneau"));
    ASSERT_GE(dates, 1);
    const QString sous_titre = ecran->entete->sous_titre->text();
    const QString semaine = QString::number(hebdomadaires.size()) + QStringLiteral(" créneau") +
                            (hebdomadaires.size() > 1 ? "x" : "") + QStringLiteral(" par semaine · ");
    const QString datees =
        QStringLiteral(" · ") + QString::number(dates) + QStringLiteral(" cours daté") + (dates > 1 ? "s" : "");
    EXPECT_TRUE(sous_titre.startsWith(choix->currentText() + QStringLiteral(" · ") + semaine))
        << sous_titre.toStdString();
    EXPECT_TRUE(sous_titre.contains(datees)) << sous_titre.toStdString();
}

// The week grid's columns by what falls on its Sunday: only a lesson of that very Sunday opens
// the seventh column; the day and the month keep their own layout.
TEST(SuiteSemaine, LaSeptiemeColonneNeVientQuAvecUnCoursDuDimanche) {
    const QDate mercredi(2026, 12, 16);
    const auto cours = [](const char* id, const char* date) {
        return Json{{"id", id}, {"date", date}, {"heure_debut", "09:00"}, {"heure_fin", "10:00"}};
    };
    const struct {
        const char* nom;
        std::vector<Json> lecons;
        const char* mode;
        int colonnes;
        bool dimanche;
    } cas[] = {
        {"aucun cours", {}, "semaine", 6, false},
        {"un samedi", {cours("s", "2026-12-19")}, "semaine", 6, false},
        {"son dimanche", {cours("d", "2026-12-20")}, "semaine", 7, true},
        {"le dimanche d'avant", {cours("d", "2026-12-13")}, "semaine", 6, false},
        {"le dimanche suivant", {cours("d", "2026-12-27")}, "semaine", 6, false},
        {"horodaté", {cours("d", "2026-12-20T09:00:00")}, "semaine", 7, true},
        {"la journée", {cours("d", "2026-12-20")}, "jour", 1, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        calendrier::Agenda agenda;
        agenda.resize(1016, 650);
        agenda.poser(c.lecons, QString::fromLatin1(c.mode), mercredi);
        EXPECT_EQ(essai::acces(agenda)._colonnes().first, c.colonnes);
        EXPECT_EQ(agenda.dimanche_montre(), c.dimanche);
        if (c.dimanche) {
            const double largeur = essai::acces(agenda)._colonnes().second;
            const auto cellule = agenda.case_sous(QPointF(calendrier::LARGEUR_HEURES + 6.5 * largeur, 100));
            ASSERT_TRUE(cellule);
            EXPECT_EQ(cellule->first, QDate(2026, 12, 20));
        }
    }
}
