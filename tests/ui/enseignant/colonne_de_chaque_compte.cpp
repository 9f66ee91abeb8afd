// CTest label: enseignant_usage
// The left column as each account of the demo school finds it, with a mirror pulled for that
// account: the teacher's follows the navigation the server serves him (his « Mes classes », his
// text book, no generic lists), the head's `classes` opens the class list, and no account is
// offered a screen whose view the server refuses it. With MIREVO_CAPTURE_MES_CLASSES set, the
// teacher's « Mes classes » is saved there as a picture.
#include "reglages.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/espace_ouvert.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/theme_pose.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/classes.h"

#include <QListWidget>
#include <QPixmap>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using usage::codes_du_menu;
using usage::libelles_du_menu;
using usage::ouvrir_le_code;

QString role(const char* identifiant) { return QString::fromUtf8(identifiant); }

}  // namespace

TEST(UsageNavigation, LeMenuDeLEnseignantSuitSaNavigationEtClassesOuvreMesClasses) {
    essai_commandes::Demo demo(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    ASSERT_TRUE(demo.compte.est_enseignant);
    ASSERT_GT(demo.miroir->compter(QStringLiteral("classes")), 0);  // the mirror holds the school's lists
    // The workspace with its queue: its first synchronisation completes the copy, as after the
    // first download, before anything is opened (the status bar says it).
    attente::FileDattente file(demo.dossier.chemin(), demo.cle());
    std::unique_ptr<espace::Espace> e = demo.espace(&file);
    essai_commandes::montrer(*e);
    ASSERT_TRUE(soutien::attendre_la_copie_complete(*e)) << e->barre->texte().toStdString();

    // His column: the sections the server serves him, in its order, with the text book; none of the
    // mirror's generic lists, no « Système » group.
    QStringList attendus;
    for (const auto& r : demo.compte.navigation) attendus << r.code;
    ASSERT_EQ(attendus.size(), 8);  // « Ma paie » among them
    const QStringList codes = codes_du_menu(*e);
    for (const QString& code : attendus) EXPECT_TRUE(codes.contains(code)) << code.toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("cahier")));
    EXPECT_EQ(codes.size(), attendus.size() + 1) << codes.join(QLatin1Char(' ')).toStdString();
    for (const QString& code : codes) EXPECT_FALSE(code.startsWith(QStringLiteral("r:"))) << code.toStdString();
    for (const QString& cle : e->rail->cles()) EXPECT_NE(cle, QStringLiteral("systeme"));

    // `classes` opens his « Mes classes », which lists his classes and the pupils of the first.
    ASSERT_TRUE(ouvrir_le_code(*e, QStringLiteral("classes")));
    auto* mes = qobject_cast<ui::classes::EcranClasses*>(e->pages->currentWidget());
    ASSERT_NE(mes, nullptr);
    ASSERT_TRUE(attendre([&] { return mes->liste->count() > 0 && mes->tableau->rowCount() > 0; }));
    const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_MES_CLASSES");
    soutien::DossierTemporaire ailleurs;
    const QString chemin = capture.isEmpty() ? ailleurs.chemin() + QStringLiteral("/mes-classes.png") : capture;
    EXPECT_TRUE((capture.isEmpty() ? e->grab().toImage() : soutien::image_au_theme_du_poste(*e)).save(chemin));

    // « Cahier de textes » opens too.
    ASSERT_TRUE(ouvrir_le_code(*e, QStringLiteral("cahier")));
    EXPECT_EQ(e->pages->currentWidget(), e->ecran_de(QStringLiteral("cahier")));
    e.reset();
    file.fermer();
}

TEST(UsageNavigation, ClassesOuvreLaListeDesClassesPourLaDirection) {
    essai_commandes::Demo& demo = essai_commandes::direction();
    ASSERT_FALSE(demo.compte.est_enseignant);
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);
    const QStringList codes = codes_du_menu(*e);
    EXPECT_FALSE(codes.contains(QStringLiteral("classes")));
    ASSERT_TRUE(ouvrir_le_code(*e, QStringLiteral("r:classes")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e->pages->currentWidget());
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->ressource.nom, QStringLiteral("classes"));
}

// No account is offered a screen whose view it may not read: « Notes » is the view of a teacher
// or of the school's head, not of the office's other roles.
TEST(UsageNavigation, AucunEcranFermeNEstOffert) {
    const struct {
        QString identifiant;
        bool notes;
    } cas[] = {
        {role(MIREVO_COMPTABLE_IDENTIFIANT), false},
        {role(MIREVO_VIE_SCOLAIRE_IDENTIFIANT), false},
        {role(MIREVO_ACCUEIL_IDENTIFIANT), false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.identifiant.toStdString());
        essai_commandes::Demo demo(c.identifiant, role(MIREVO_ROLES_MOT_DE_PASSE));
        std::unique_ptr<espace::Espace> e = demo.espace();
        essai_commandes::montrer(*e);
        const QStringList libelles = libelles_du_menu(*e);
        EXPECT_EQ(libelles.contains(QStringLiteral("Notes")), c.notes) << libelles.join(u", ").toStdString();
        // What the server lists for him opens for him.
        const soutien::InstanceDemo& i = essai_commandes::instance();
        api::client::ClientApi client = soutien::connecte(i, c.identifiant, role(MIREVO_ROLES_MOT_DE_PASSE));
        const Json moi = client.get(QStringLiteral("/moi/"));
        for (const Json& section : valeurs::champ(moi, "navigation"))
            EXPECT_NE(valeurs::texte_ou_vide(section, "code"), QStringLiteral("notes"));
    }
    // The head keeps it.
    std::unique_ptr<espace::Espace> e = essai_commandes::direction().espace();
    essai_commandes::montrer(*e);
    EXPECT_TRUE(libelles_du_menu(*e).contains(QStringLiteral("Notes")));
}
