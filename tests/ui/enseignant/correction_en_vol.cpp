// CTest label: rien_en_vol_par_les_ecrans
// A mark corrected while its first save is still on its way is never refused as a conflict with
// itself: signed in as the demo teacher, the instance held still (SIGSTOP) right before Ctrl+S,
// the first save leaves and gets no answer; once « Hors ligne » shows, the same mark typed again
// and Ctrl+S. The instance given back applies the first request it held; the workspace's replay
// then sends both saves, and the server ends with the second mark, nothing refused, no conflict
// band, one mark row for the pupil.
#include "api/enseignant_notes.h"
#include "grille_lue.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_arretee.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using parcours::attendre;
using Poste = parcours::PosteEnseignant;

using grille_lue::hors_ligne;
using grille_lue::taper_la_note;

// The rows of `evaluation` the server holds for `eleve`, read page after page from its list of
// marks as the instance's own account reads it.
int lignes_de_note(Poste& p, const QString& evaluation, const QString& eleve) {
    const QString jeton = p.instance.jeton();
    int n = 0;
    QString chemin = QStringLiteral("/ressources/notes/?taille=1000");
    while (!chemin.isEmpty()) {
        const Json page = p.instance.appeler(QStringLiteral("GET"), chemin, nullptr, jeton).json;
        chemin.clear();
        if (!page.is_object() || !page.contains("results")) break;
        for (const Json& r : page["results"])
            if (valeurs::texte_ou_vide(r, "evaluation") == evaluation && valeurs::texte_ou_vide(r, "eleve") == eleve)
                ++n;
        const QString suivante = valeurs::texte_ou_vide(page, "next");
        if (const qsizetype ou = suivante.indexOf(QStringLiteral("/api/v1/")); ou >= 0) chemin = suivante.mid(ou + 7);
    }
    return n;
}

}  // namespace

TEST(CorrectionEnVol, UneNoteCorrigeePendantQueSaPremiereEnvoiAttendNEstPasUnConflit) {
    Poste p;
    notes::EcranNotes* ecran = nullptr;
    const std::optional<int> rang = grille_lue::ouvrir_une_grille(p, ecran);
    ASSERT_TRUE(rang.has_value());
    notes::PanneauSaisie& saisie = *ecran->saisie;
    const QString evaluation = saisie.ouverte, eleve = grille_lue::eleve_de(saisie.grille, *rang);
    const auto lues = grille_lue::lignes_du_serveur(p, evaluation, p.instance.jeton());
    // Two marks the pupil does not have, each other's neighbours on the scale.
    const double avant = grille_lue::valeur_de(lues.at(eleve).valeur);
    const int premiere = avant == 11 ? 12 : 11;
    const int seconde = premiere + 3;
    ASSERT_EQ(p.file->nombre(), 0);
    ASSERT_FALSE(hors_ligne(*p.espace));

    {
        const soutien::Arret arret(p.instance.pid());
        // The first save leaves while the workspace still takes the server as there: it waits
        // in its socket, and gets no answer.
        taper_la_note(saisie, *rang, QString::number(premiere));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(attendre([&] { return hors_ligne(*p.espace); }, 90000)) << p.espace->barre->texte().toStdString();
        ASSERT_EQ(p.file->nombre(), 1);

        // The same mark corrected, Ctrl+S again: kept on this workstation.
        ASSERT_EQ(grille_lue::eleve_de(saisie.grille, *rang), eleve);
        taper_la_note(saisie, *rang, QString::number(seconde));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_GE(p.file->nombre(), 1);
    }

    // The instance given back applies the request it held: the first mark.
    ASSERT_TRUE(attendre(
        [&] {
            const auto l = grille_lue::lignes_du_serveur(p, evaluation, p.instance.jeton());
            return l.count(eleve) && grille_lue::valeur_de(l.at(eleve).valeur) != avant;
        },
        90000));
    // The workspace hears the server and sends what waits, with no key pressed.
    ASSERT_TRUE(attendre([&] { return p.file->nombre() == 0 && !hors_ligne(*p.espace); }, 120000))
        << p.espace->barre->texte().toStdString();
    const auto apres = grille_lue::lignes_du_serveur(p, evaluation, p.instance.jeton());
    EXPECT_EQ(grille_lue::valeur_de(apres.at(eleve).valeur), static_cast<double>(seconde));
    EXPECT_EQ(lignes_de_note(p, evaluation, eleve), 1);
    for (const attente::Rejet& r : p.file->rejets()) ADD_FAILURE() << r.raison.toStdString();
    EXPECT_TRUE(saisie.conflits.isEmpty());
    EXPECT_FALSE(p.espace->barre->texte().contains(QStringLiteral("refus"))) << p.espace->barre->texte().toStdString();
}
