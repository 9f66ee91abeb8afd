// CTest label: parcours
// A lesson moved as a person does it, on the demo school: the timetable opened from its rail group
// and panel entry, three weeks ahead by « Suivant », one of its lessons clicked in the agenda, the
// « Déplacer » choice clicked on the change page, the new start and end typed after a click into
// each time field, the reason typed (the wheel turned over the fields meanwhile changes none),
// « Enregistrer » clicked; the server holds the dated change.
#include "soutien/banc_des_parcours.h"

#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/changement.h"
#include "ui/enseignant/emploi.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace parcours;
using emploi_souple::PageChangement;

namespace {

PageChangement* page_montree(QWidget& fenetre) {
    for (PageChangement* p : fenetre.findChildren<PageChangement*>())
        if (p->isVisible() && !p->est_finie()) return p;
    return nullptr;
}

emploi::EcranEmploiDuTemps* ecran_montre(QWidget& fenetre) {
    for (auto* ecran : fenetre.findChildren<emploi::EcranEmploiDuTemps*>())
        if (ecran->isVisible()) return ecran;
    return nullptr;
}

// Clicks into a time field where the mouse meets its text, and types the time there.
void taper_l_heure(QTimeEdit* champ, const QString& heure) {
    cliquer_ou_est_la_souris(champ, champ->rect().center());
    ASSERT_EQ(clavier(), champ);
    QTest::keyClicks(clavier(), heure);
    EXPECT_EQ(champ->time().toString(QStringLiteral("HH:mm")), heure) << champ->text().toStdString();
}

}  // namespace

TEST(ParcoursBureauChangement, UnCoursDeplaceParLaSourisEtLeClavierArriveAuServeur) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Emploi du temps")));
    emploi::EcranEmploiDuTemps* ecran = nullptr;
    ASSERT_TRUE(attendre([&] { return (ecran = ecran_montre(e)) != nullptr; }));
    for (int i = 0; i < 3; ++i) cliquer(ecran->bouton_suivant);
    calendrier::Agenda* agenda = ecran->agenda;
    ASSERT_TRUE(attendre([&] {
        agenda->repaint();
        for (const calendrier::Bloc& b : agenda->blocs)
            if (!texte_de(*b.creneau, "date").isEmpty() && !texte_de(*b.creneau, "creneau").isEmpty()) return true;
        return false;
    })) << "the agenda shows the week's lessons";

    // A weekday lesson of the week, clicked once.
    Json lecon;
    QPoint ici;
    for (const calendrier::Bloc& b : agenda->blocs) {
        const QDate jour = QDate::fromString(texte_de(*b.creneau, "date").left(10), Qt::ISODate);
        if (jour.isValid() && jour.dayOfWeek() <= 4 && !texte_de(*b.creneau, "creneau").isEmpty()) {
            lecon = *b.creneau;
            ici = b.cadre.center().toPoint();
            break;
        }
    }
    ASSERT_FALSE(lecon.is_null());
    cliquer_ou_est_la_souris(agenda, ici);
    PageChangement* p = nullptr;
    ASSERT_TRUE(attendre([&] { return (p = page_montree(e)) != nullptr; })) << "a click opens the change page";

    // « Déplacer », then the new hours typed late in the day, and the reason.
    QPushButton* deplacer = nullptr;
    for (const auto& [cle, b] : p->scenarios)
        if (cle == QLatin1String("deplacer")) deplacer = b;
    ASSERT_NE(deplacer, nullptr);
    cliquer(deplacer);
    ASSERT_TRUE(attendre([&] { return p->debut_deplacer && p->debut_deplacer->isVisible(); }));
    const QDate nouveau_jour = p->date_deplacer->date();
    taper_l_heure(p->debut_deplacer, QStringLiteral("19:00"));
    taper_l_heure(p->fin_deplacer, QStringLiteral("20:00"));
    ASSERT_FALSE(HasFailure());
    cliquer(p->motif_deplacer);
    QTest::keyClicks(clavier(), QStringLiteral("Sortie scolaire"));
    // The wheel turned over the day and the hours while the keyboard is in the reason changes
    // none of them.
    EXPECT_TRUE(tourner_la_molette(p->date_deplacer));
    EXPECT_TRUE(tourner_la_molette(p->debut_deplacer));
    EXPECT_TRUE(tourner_la_molette(p->fin_deplacer));
    EXPECT_EQ(p->date_deplacer->date(), nouveau_jour);
    EXPECT_EQ(p->debut_deplacer->time().toString(QStringLiteral("HH:mm")), QStringLiteral("19:00"));
    EXPECT_EQ(p->fin_deplacer->time().toString(QStringLiteral("HH:mm")), QStringLiteral("20:00"));
    EXPECT_EQ(clavier(), p->motif_deplacer);

    QPointer<PageChangement> garde(p);
    ASSERT_TRUE(p->bouton_enregistrer->isEnabled());
    cliquer(p->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));

    // A move is two dated rows of one group: the lesson cancelled on its day, added on the new one.
    Json annule, ajoute;
    ASSERT_TRUE(attendre([&] {
        const std::vector<Json> lignes = lignes_du_serveur(QStringLiteral("changements-edt"));
        for (const Json& l : lignes)
            if (texte_de(l, "creneau") == texte_de(lecon, "creneau") &&
                texte_de(l, "motif") == QStringLiteral("Sortie scolaire") && texte_de(l, "nature") == "annule")
                annule = l;
        if (annule.is_null()) return false;
        for (const Json& l : lignes)
            if (texte_de(l, "groupe") == texte_de(annule, "groupe") && texte_de(l, "id") != texte_de(annule, "id"))
                ajoute = l;
        return !ajoute.is_null();
    }));
    EXPECT_EQ(texte_de(annule, "date").left(10), texte_de(lecon, "date").left(10));
    EXPECT_EQ(texte_de(annule, "scenario"), QStringLiteral("deplacement"));
    EXPECT_EQ(texte_de(ajoute, "date").left(10), nouveau_jour.toString(Qt::ISODate)) << ajoute.dump();
    EXPECT_EQ(texte_de(ajoute, "heure_debut").left(5), QStringLiteral("19:00")) << ajoute.dump();
    EXPECT_EQ(texte_de(ajoute, "heure_fin").left(5), QStringLiteral("20:00")) << ajoute.dump();
}
