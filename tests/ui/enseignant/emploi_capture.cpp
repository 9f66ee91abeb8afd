// CTest label: enseignant_usage
// The picture of the demo teacher's week, his afternoon lessons in it: with
// MIREVO_CAPTURE_EMPLOI_ENSEIGNANT set it goes there (under a virtual X server, for the README's
// doc/emploi-semaine-enseignant.png), otherwise into a temporary folder. The window is made as
// tall as the whole grid, which must then be on screen uncut, from its first hour to its last.
#include "ui/enseignant/emploi_poste.h"

#include "regles/emploi/occurrences.h"
#include "ui/kit/theme.h"

#include <QImage>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

TEST(EmploiCapture, LaSemaineDeLEnseignantAvecSesCoursDeLApresMidi) {
    soutien::DossierTemporaire dossier;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_EMPLOI_ENSEIGNANT");
    const QString chemin = demande.isEmpty() ? dossier.fichier(QStringLiteral("emploi-enseignant.png")) : demande;
    theme::appliquer(*qobject_cast<QApplication*>(QCoreApplication::instance()), QStringLiteral("sombre"));
    essai_emploi_usage::Poste p = essai_emploi_usage::enseignant({1440, 900});
    emploi::EcranEmploiDuTemps* e = p.emploi_du_temps();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->choix_enseignant->currentData().toString(), p.enseignant_id());

    // As tall as the page needs: what the screen's scroll area lacks, added to the window.
    for (int fois = 0; fois < 3 && e->defilement->verticalScrollBar()->maximum() > 0; ++fois) {
        p.espace->resize(p.espace->width(), p.espace->height() + e->defilement->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    e->agenda->repaint();
    const QRect grille = e->agenda->rect();
    EXPECT_GE(grille.height(), e->agenda->sizeHint().height()) << "the grid is squeezed";
    EXPECT_EQ(e->agenda->visibleRegion() & QRegion(grille), QRegion(grille)) << "the grid is cut";
    // A lesson of the afternoon is painted, whole.
    bool apres_midi = false;
    for (const calendrier::Bloc& b : e->agenda->blocs)
        if (valeurs::texte_ou_vide(*b.creneau, "heure_debut") >= QLatin1String("14:00") &&
            valeurs::texte_ou_vide(*b.creneau, "statut") != occurrences::ANNULE && grille.contains(b.cadre.toRect()))
            apres_midi = true;
    EXPECT_TRUE(apres_midi);
    const QImage image = e->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(chemin, "PNG")) << chemin.toStdString();
}
