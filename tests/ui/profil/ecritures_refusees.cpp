// CTest label: rien_en_vol
// The writes the server refused are not hidden: two writes queued on the teacher's workstation
// (subjects he may not create) are refused at the replay; the palette finds them, and the status
// bar's count opens them on the profile screen, each with the server's sentence and what was
// typed; « Copier » puts both on the clipboard, « Laisser » lets one go and the count follows.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_cadre.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"
#include "ui/profil/profil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

}  // namespace

TEST(EcrituresRefusees, LeCompteDeLaBarreLesOuvreAvecLeurRaisonEtCeQuiEtaitSaisi) {
    parcours::PosteEnseignant p;
    for (const char* nom : {"Latin", "Grec"})
        p.file->empiler(QStringLiteral("Nouvelle matière ") + QLatin1String(nom), QStringLiteral("POST"),
                        QStringLiteral("/ressources/matieres/"),
                        Json{{"nom", nom}, {"code", QString::fromLatin1(nom).left(3).toUpper().toStdString()}}, {},
                        QStringLiteral("matieres"));
    widgets::BarreEtat* barre = p.espace->barre;
    // « Synchroniser maintenant »: the replay, which the server refuses.
    soutien::touche(Qt::Key_F9, Qt::NoModifier, p.espace.get());
    ASSERT_TRUE(attendre([&] { return barre->texte().contains(QStringLiteral("2 écritures refusées")); }, 60000))
        << barre->texte().toStdString();
    ASSERT_EQ(p.file->nombre(), 0);

    // The palette finds them too.
    ASSERT_TRUE(soutien::commander(*p.espace, QStringLiteral("Voir les écritures refusées")));
    EXPECT_NE(qobject_cast<ui::profil::EcranProfil*>(p.espace->ecran_courant()), nullptr);
    ASSERT_TRUE(soutien::commander(*p.espace, QStringLiteral("Revenir à l'écran précédent")));
    ASSERT_EQ(qobject_cast<ui::profil::EcranProfil*>(p.espace->ecran_courant()), nullptr);

    soutien::cliquer(barre->zone_file());
    auto* profil = qobject_cast<ui::profil::EcranProfil*>(p.espace->ecran_courant());
    ASSERT_NE(profil, nullptr);
    ASSERT_TRUE(attendre([&] { return profil->bloc_refus->isVisible() && profil->gestes_refus.size() == 2; }));
    const std::vector<attente::Rejet> rejets = p.file->rejets();
    ASSERT_EQ(rejets.size(), 2u);
    int latin = -1;
    for (int i = 0; i < 2; ++i) {
        const QString ligne = profil->lignes_refus[i]->text();
        const QString saisie = profil->gestes_refus[i].saisie->text();
        EXPECT_FALSE(rejets[static_cast<std::size_t>(i)].raison.isEmpty());
        EXPECT_TRUE(ligne.contains(rejets[static_cast<std::size_t>(i)].raison.toHtmlEscaped())) << ligne.toStdString();
        EXPECT_TRUE(saisie.startsWith(QStringLiteral("Saisi : nom : "))) << saisie.toStdString();
        if (saisie.contains(QStringLiteral("nom : Latin · code : LAT"))) latin = i;
        EXPECT_TRUE(profil->gestes_refus[i].ouvrir && profil->gestes_refus[i].ouvrir->isVisible());
    }
    ASSERT_GE(latin, 0);

    // « Copier »: the refusal, its reason and what was typed.
    soutien::cliquer(profil->gestes_refus[latin].copier);
    const QString copie = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copie.startsWith(QStringLiteral("Nouvelle matière Latin — "))) << copie.toStdString();
    EXPECT_TRUE(copie.contains(rejets[static_cast<std::size_t>(latin)].raison)) << copie.toStdString();
    EXPECT_TRUE(copie.endsWith(QStringLiteral("Saisi : nom : Latin · code : LAT"))) << copie.toStdString();

    // « Laisser »: that one goes, the other stays, the count follows.
    soutien::cliquer(profil->gestes_refus[latin].laisser);
    ASSERT_TRUE(attendre([&] { return profil->gestes_refus.size() == 1; }));
    EXPECT_TRUE(profil->gestes_refus[0].saisie->text().contains(QStringLiteral("nom : Grec")));
    EXPECT_TRUE(attendre([&] { return barre->texte().contains(QStringLiteral("1 écriture refusée")); }))
        << barre->texte().toStdString();
    ASSERT_EQ(p.file->rejets().size(), 1u);
    EXPECT_EQ(p.file->rejets()[0].libelle, QStringLiteral("Nouvelle matière Grec"));
}
