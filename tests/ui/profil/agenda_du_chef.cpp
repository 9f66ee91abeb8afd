// CTest label: bureau_usage_suite
// The head's calendar feed carries what its card promises: the head, who teaches nothing, makes
// his feed from the profile's « Mon agenda » card with a click, and the address it shows serves
// his schools' weekly lessons, the assessments of their classes and their holidays, each once
// (a holiday both schools hold alike once too),
// as many as the server holds for the open years.
#include "ui/ressource/caisse_commun.h"

#include "ui/profil/profil.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// The identifiers (before "@") of the feed's events whose identifier starts with `debut`.
QSet<QString> evenements(const QString& ics, const QString& debut) {
    QSet<QString> r;
    static const QRegularExpression uid(QStringLiteral("^UID:([^@\\r]+)@"), QRegularExpression::MultilineOption);
    for (auto it = uid.globalMatch(ics); it.hasNext();) {
        const QString u = it.next().captured(1);
        if (u.startsWith(debut)) r.insert(u);
    }
    return r;
}

}  // namespace

TEST(BureauResteAAgenda, LeFluxDeLaDirectionPorteCoursEvaluationsEtConges) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("profil")));
    auto* profil = qobject_cast<ui::profil::EcranProfil*>(e.ecran_courant());
    ASSERT_NE(profil, nullptr);
    ASSERT_TRUE(attendre([&] { return profil->bloc_agenda->isVisible(); }));
    if (profil->bouton_creer_agenda->isVisible()) cliquer(profil->bouton_creer_agenda);
    ASSERT_TRUE(attendre([&] { return !profil->adresse_agenda->text().isEmpty(); }));
    soutien::InstanceDemo& i = essai_commandes::instance();
    const QString adresse = profil->adresse_agenda->text();
    ASSERT_TRUE(adresse.startsWith(i.racine_api())) << adresse.toStdString();
    const auto flux = i.appeler(QStringLiteral("GET"), adresse.mid(i.racine_api().size()));
    ASSERT_EQ(flux.statut, 200);
    const QString ics = QString::fromUtf8(flux.corps);
    ASSERT_TRUE(ics.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
    for (const QString& ligne : ics.split(QStringLiteral("\r\n")))
        EXPECT_LE(ligne.toUtf8().size(), 75) << ligne.toStdString();

    // What the server holds for the open years of both schools.
    QSet<QString> ouvertes;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true) ouvertes.insert(texte_de(a, "id"));
    QSet<QString> creneaux, classes;
    for (const Json& c : lignes_du_serveur(QStringLiteral("creneaux")))
        if (ouvertes.contains(texte_de(c, "annee_scolaire"))) {
            creneaux.insert(texte_de(c, "id"));
            classes.insert(texte_de(c, "classe"));
        }
    // A holiday both schools hold alike (same name and days) is one event, under one of its rows.
    QMap<QString, QString> conge_de;  // row -> its name and days
    QSet<QString> evaluations;
    for (const Json& c : lignes_du_serveur(QStringLiteral("conges")))
        if (ouvertes.contains(texte_de(c, "annee_scolaire")))
            conge_de.insert(QStringLiteral("conge-") + texte_de(c, "id"), texte_de(c, "nom") + u'\n' +
                                                                              texte_de(c, "date_debut").left(10) +
                                                                              u'\n' + texte_de(c, "date_fin").left(10));
    const QList<QString> jours_de_conge = conge_de.values();
    const QSet<QString> conges_distincts(jours_de_conge.cbegin(), jours_de_conge.cend());
    for (const Json& v : lignes_du_serveur(QStringLiteral("evaluations")))
        if (ouvertes.contains(texte_de(v, "annee_scolaire")) && classes.contains(texte_de(v, "classe")) &&
            !texte_de(v, "date").isEmpty())
            evaluations.insert(QStringLiteral("evaluation-") + texte_de(v, "id"));
    ASSERT_FALSE(creneaux.isEmpty());
    ASSERT_FALSE(conge_de.isEmpty());
    ASSERT_FALSE(evaluations.isEmpty());

    QSet<QString> cours;
    for (const QString& u : evenements(ics, QString()))
        if (creneaux.contains(u)) cours.insert(u);
    EXPECT_EQ(cours, creneaux) << "every weekly lesson of both schools";
    const QSet<QString> conges = evenements(ics, QStringLiteral("conge-"));
    QSet<QString> ecrits;
    for (const QString& c : conges) {
        EXPECT_TRUE(conge_de.contains(c)) << c.toStdString();
        EXPECT_FALSE(ecrits.contains(conge_de.value(c))) << "written twice: " << c.toStdString();
        ecrits.insert(conge_de.value(c));
    }
    EXPECT_EQ(ecrits, conges_distincts);
    EXPECT_EQ(evenements(ics, QStringLiteral("evaluation-")), evaluations);
    EXPECT_EQ(ics.count(QStringLiteral("BEGIN:VEVENT")), creneaux.size() + conges.size() + evaluations.size());
}
