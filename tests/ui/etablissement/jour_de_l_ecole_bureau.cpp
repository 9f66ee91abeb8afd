// CTest label: le_jour_de_l_ecole
// The office of a school of Niger (UTC+1) on a workstation whose process is at UTC, its clock at
// 23:30 UTC the evening before the school's day and at 00:30 UTC on it: a pupil's record ›
// « Encaisser » proposes the school's day for the payment, and « Direction › Sur le terrain »
// tells the school's weekday and hour. Each expected from the instant and the country's offset.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecoles_au_niger.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/fuseau.h"
#include "soutien/jours_de_classe.h"

#include "ui/etablissement/blocs.h"
#include "ui/etablissement/direction.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/formulaire.h"

#include <QDateEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

struct Moment {
    const char* nom;
    int minutes_avant_minuit;  // the instant: this many minutes before midnight UTC starting the day J
};

const Moment MOMENTS[] = {{"23:30 UTC la veille", 30}, {"00:30 UTC le jour", -30}};

formulaire::FormulaireRessource* formulaire_montre(QWidget& fenetre) {
    for (auto* f : fenetre.findChildren<formulaire::FormulaireRessource*>())
        if (f->isVisible() && !f->est_finie()) return f;
    return nullptr;
}

const QStringList& jours() {
    static const QStringList j{QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                               QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                               QStringLiteral("dimanche")};
    return j;
}

}  // namespace

TEST(JourDeLEcoleBureau, LeVersementDeLaFicheEstDateDuJourDeLEcole) {
    const Fuseau utc("UTC0");
    soutien::InstanceDemo& i = soutien::instance_au_niger();
    const QDate j = i.horloge().toUTC().date().addDays(1);
    const qint64 minuit_utc = QDateTime(j, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    auto* eleves = parcours::liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);
    fiche::FicheEleve* f = soutien::premiere_fiche_qui(
        e, *eleves, 15, [](fiche::FicheEleve& g) { return !g.bouton_encaisser->isHidden(); });
    ASSERT_NE(f, nullptr) << "no record offers « Encaisser »";

    for (const Moment& m : MOMENTS) {
        SCOPED_TRACE(m.nom);
        const qint64 instant = minuit_utc - m.minutes_avant_minuit * 60'000LL;
        const soutien::HorlogeDuJour horloge(instant);
        const QDate attendu = soutien::mur_du_niger(instant).date();
        ASSERT_EQ(attendu, j);

        parcours::cliquer(f->bouton_encaisser);
        formulaire::FormulaireRessource* form = nullptr;
        ASSERT_TRUE(attendre([&] { return (form = formulaire_montre(e)) != nullptr; }));
        auto* date = qobject_cast<QDateEdit*>(form->widget(QStringLiteral("date_paiement")));
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->date(), attendu) << date->date().toString(Qt::ISODate).toStdString();
        EXPECT_EQ(date->text(), attendu.toString(QStringLiteral("dd/MM/yyyy")));

        QPointer<formulaire::FormulaireRessource> garde(form);
        parcours::cliquer(form->bouton_annuler);
        ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
        ASSERT_TRUE(attendre([&] { return e.ecran_courant() == f; }));
    }
}

TEST(JourDeLEcoleBureau, SurLeTerrainDitLeJourEtLHeureDeLEcole) {
    const Fuseau utc("UTC0");
    soutien::InstanceDemo& i = soutien::instance_au_niger();
    const QDate j = soutien::caler_sur_un_jour_de_classe(i);
    const qint64 minuit_utc = QDateTime(j, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);

    // A school with a lesson given by a teacher on J's weekday, as the server lists its slots.
    const QString jour = jours().at(j.dayOfWeek() - 1);
    QString ecole;
    for (const Json& c : parcours::lignes_du_serveur(QStringLiteral("creneaux")))
        if (ecole.isEmpty() && valeurs::texte_ou_vide(c, "jour").toLower() == jour &&
            !valeurs::texte_ou_vide(c, "enseignant").isEmpty())
            ecole = valeurs::texte_ou_vide(c, "ecole");
    ASSERT_FALSE(ecole.isEmpty()) << "no slot on " << jour.toStdString();
    // The school viewed, as the workspace's chooser sets it.
    poste.demo.client->ecole = ecole;

    for (const Moment& m : MOMENTS) {
        SCOPED_TRACE(m.nom);
        const qint64 instant = minuit_utc - m.minutes_avant_minuit * 60'000LL;
        const soutien::HorlogeDuJour horloge(instant);
        const QDateTime la_bas = soutien::mur_du_niger(instant);
        ASSERT_EQ(la_bas.date(), j);

        ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("direction")));
        auto* direction = qobject_cast<ui::etablissement::EcranDirection*>(e.ecran_courant());
        ASSERT_NE(direction, nullptr);
        soutien::touche(Qt::Key_F5, Qt::NoModifier, direction);
        const QString attendu = jour.left(1).toUpper() + jour.mid(1) + QStringLiteral(" à ") +
                                la_bas.time().toString(QStringLiteral("HH:mm"));
        ASSERT_TRUE(attendre([&] { return direction->terrain->isVisible(); }));
        EXPECT_TRUE(attendre([&] { return direction->terrain->sous_titre->text().contains(attendu); }))
            << direction->terrain->sous_titre->text().toStdString() << " ≠ " << attendu.toStdString();
    }
}
