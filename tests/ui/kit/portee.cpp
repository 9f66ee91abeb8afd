// CTest label: occupation
// The busy scope: its veil, its depth, the input it eats and the closes it puts off.
#include "fenetre_d_essai.h"

#include "socle/erreurs.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"
#include "ui/kit/occupation.h"

#include <QDialog>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using essai::Fenetre;
using occupation::occupe;
using occupation::profondeur;
using occupation::voile_courant;

// The work notes what it sees while the scope is open, and the test compares it once the scope has
// closed, next to the state left behind.
TEST(Portee, un_voile_plein_pendant_le_travail_puis_plus_rien) {
    Fenetre f;
    ASSERT_FALSE(essai::curseur_pose());
    // The starting values are ones a right run cannot leave, so work that was never run fails the
    // checks too.
    int pendant = -1;
    QString texte;
    bool plein = false;
    int visibles = 0;
    // The scope is given a child widget, yet the veil must be laid on the whole window that holds
    // it, as its parent and geometry show.
    const int resultat = occupe(f.saisie, QStringLiteral("Ouverture de l'espace…"), true, [&] {
        pendant = profondeur();
        // An ASSERT macro leaves with a bare return, which a lambda returning an int cannot have;
        // the failure is added by hand and the work stops before it would use a null veil.
        if (!voile_courant()) {
            ADD_FAILURE() << "pas de voile";
            return 0;
        }
        texte = voile_courant()->texte;
        plein = voile_courant()->plein;
        visibles = essai::voiles_visibles(f);
        EXPECT_EQ(voile_courant()->parentWidget(), &f);
        EXPECT_EQ(voile_courant()->geometry(), f.rect());
        EXPECT_FALSE(voile_courant()->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(essai::curseur(), Qt::WaitCursor);
        // What the work returns comes back as the result of occupe.
        return 7;
    });
    EXPECT_EQ(resultat, 7);
    EXPECT_EQ(pendant, 1);
    EXPECT_EQ(texte, QStringLiteral("Ouverture de l'espace…"));
    EXPECT_TRUE(plein);
    EXPECT_EQ(visibles, 1);
    EXPECT_EQ(profondeur(), 0);
    EXPECT_EQ(voile_courant(), nullptr);
    EXPECT_FALSE(essai::curseur_pose());
    // On return the veil is no longer visible; that it is also gone from the window is checked
    // only after the pending deletions have been run.
    EXPECT_EQ(essai::voiles_visibles(f), 0);
    essai::vider_les_suppressions();
    EXPECT_TRUE(essai::voiles(f).isEmpty());
}

TEST(Portee, les_portees_imbriquees_comptent_sans_second_voile) {
    Fenetre f;
    std::vector<int> profondeurs;
    occupe(&f, QStringLiteral("Dehors"), [&] {
        profondeurs.push_back(profondeur());
        // The inner scope asks for another sentence and a full veil. Neither is taken: the outer
        // veil stays with its own text and its own look, and only the depth goes from 1 to 2.
        occupe(&f, QStringLiteral("Dedans"), true, [&] {
            profondeurs.push_back(profondeur());
            EXPECT_EQ(essai::voiles(f).size(), 1);
            ASSERT_NE(voile_courant(), nullptr);
            EXPECT_EQ(voile_courant()->texte, QStringLiteral("Dehors"));
            EXPECT_FALSE(voile_courant()->plein);
        });
        profondeurs.push_back(profondeur());
        // The inner scope popped nothing and took nothing down.
        EXPECT_EQ(essai::curseur(), Qt::WaitCursor);
        EXPECT_NE(voile_courant(), nullptr);
        // This click is made after the inner scope has ended and before the outer one does. Had
        // the inner scope taken the filter away, the click would be counted below.
        essai::cliquer(f);
    });
    profondeurs.push_back(profondeur());
    EXPECT_EQ(profondeurs, (std::vector<int>{1, 2, 1, 0}));
    EXPECT_FALSE(essai::curseur_pose());  // one cursor pushed, one popped
    QCoreApplication::processEvents();
    EXPECT_EQ(f.clics, 0);  // the one filter was still up for the queued click
}

TEST(Portee, clic_touche_et_molette_faits_pendant_le_travail_ne_sont_jamais_livres) {
    Fenetre f;
    // The same gestures outside a scope do reach the window (the key first: the click takes the
    // focus).
    essai::taper(f);
    essai::cliquer(f);
    essai::tourner_la_molette(f);
    QCoreApplication::processEvents();
    // These checks prove that the three gestures work at all; without them, the zeros found after
    // the scope would mean nothing.
    ASSERT_EQ(f.clics, 1);
    ASSERT_EQ(f.saisie->text(), QStringLiteral("a"));
    ASSERT_EQ(f.molettes, 1);

    // The click above took the focus from the field. Without giving it back, the key typed in the
    // scope would miss the field for a reason that has nothing to do with the filter.
    f.saisie->setFocus();
    occupe(&f, [&] {
        essai::taper(f);
        essai::cliquer(f);
        essai::tourner_la_molette(f);
        // A breath in the work leaves them queued.
        occupation::respirer();
        EXPECT_EQ(f.clics, 1);
    });
    // The scope is closed here, so a gesture that had only been held back would arrive in this
    // pass. The counts must stay at 1: input made during the work is dropped, not put off.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.clics, 1);
    EXPECT_EQ(f.saisie->text(), QStringLiteral("a"));
    EXPECT_EQ(f.molettes, 1);
    // The filter is gone: the next click is delivered.
    essai::cliquer(f);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.clics, 2);
}

TEST(Portee, une_fenetre_cachee_n_a_pas_de_voile_mais_le_filtre_et_le_curseur_valent) {
    Fenetre visible;
    Fenetre cachee(false);
    // The scope belongs to the hidden window, while the click below goes to the visible one: the
    // filter holds for the other windows of the application too.
    occupe(cachee.bouton, [&] {
        EXPECT_EQ(voile_courant(), nullptr);
        EXPECT_TRUE(essai::voiles(cachee).isEmpty());
        EXPECT_EQ(essai::curseur(), Qt::WaitCursor);
        EXPECT_EQ(profondeur(), 1);
        // `dire` has no veil to speak through.
        occupation::dire(QStringLiteral("Rien"));
        essai::cliquer(visible);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(visible.clics, 0);
    EXPECT_FALSE(essai::curseur_pose());
}

TEST(Portee, sans_fenetre_active_ni_widget_point_de_voile) {
    Fenetre f;
    // Without a widget, only the active window could say where to put a veil. It is unset first,
    // so that the visible window gets none.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    occupe(nullptr, [&] {
        EXPECT_EQ(voile_courant(), nullptr);
        EXPECT_EQ(essai::curseur(), Qt::WaitCursor);
    });
    EXPECT_EQ(voile_courant(), nullptr);
}

TEST(Portee, une_fermeture_demandee_pendant_le_travail_se_fait_une_fois_apres) {
    Fenetre f;
    QDialog dialogue(&f);
    dialogue.show();
    QWidget bulle(&f, Qt::Popup);
    bulle.resize(50, 50);
    bulle.show();
    occupe(&f, [&] {
        // The window is asked twice and must close once: the request is remembered for each
        // window, not for each call. The dialog has its own request, although it is a child of the
        // same window.
        f.close();
        f.close();
        dialogue.close();
        bulle.close();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.fermetures, 0);
        EXPECT_TRUE(dialogue.isVisible());
        EXPECT_FALSE(bulle.isVisible());  // a pop-up closes at once
    });
    // Put off to the next pass of the event loop.
    EXPECT_TRUE(f.isVisible());
    // The closes happen in this pass and not inside occupe, so code right after a scope still
    // finds its window open.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(dialogue.isVisible());
    EXPECT_EQ(f.fermetures, 1);
}

// The window goes away with a close already asked for and, as its child, the veil goes with it.
// After the work, the scope must touch neither of them, and voile_courant must give null rather
// than a dead pointer.
TEST(Portee, une_fenetre_detruite_pendant_le_travail_est_passee_sous_silence) {
    auto* f = new Fenetre;
    occupe(f, [&] {
        f->close();
        delete f;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(voile_courant(), nullptr);
    EXPECT_FALSE(essai::curseur_pose());
}

// A type of its own lets the test tell whether the failure arrives as it was thrown: an error
// rebuilt as a plain Erreur would not match the catch below.
class EchecDEssai : public Erreur {
public:
    using Erreur::Erreur;
};

TEST(Portee, l_echec_du_travail_defait_la_portee_puis_arrive_tel_quel) {
    Fenetre f;
    const void* lance = nullptr;
    try {
        occupe(&f, QStringLiteral("Enregistrement…"), true, [&] {
            essai::cliquer(f);
            f.close();
            try {
                throw EchecDEssai(QStringLiteral("L'enregistrement a échoué."));
            } catch (const EchecDEssai& e) {
                // The address of the exception object is kept, only to be compared. A bare throw
                // passes on the same object, so the same address in the outer catch shows that the
                // scope neither copied nor wrapped it.
                lance = &e;
                throw;
            }
        });
        FAIL() << "l'échec n'est pas arrivé";
    } catch (const EchecDEssai& e) {
        EXPECT_EQ(&e, lance);
        EXPECT_EQ(e.message(), QStringLiteral("L'enregistrement a échoué."));
    }
    // Failing work must leave the same state as work that succeeds: depth 0, no veil, no cursor.
    EXPECT_EQ(profondeur(), 0);
    EXPECT_EQ(voile_courant(), nullptr);
    EXPECT_EQ(essai::voiles_visibles(f), 0);
    EXPECT_FALSE(essai::curseur_pose());
    QCoreApplication::processEvents();
    // The click made before the failure is dropped just as after a normal end.
    EXPECT_EQ(f.clics, 0);
    EXPECT_EQ(f.fermetures, 1);  // the put-off close happened all the same
}

TEST(Portee, dire_change_la_phrase_du_voile_et_sans_voile_ne_fait_rien) {
    bool livre = false;
    // A zero timer serves as a probe: it fires as soon as events are processed, so the flag still
    // being false below shows that dire did not run the event loop.
    QTimer::singleShot(0, [&] { livre = true; });
    occupation::dire(QStringLiteral("Personne n'écoute"));
    EXPECT_FALSE(livre);  // no event was processed
    Fenetre f;
    occupe(&f, QStringLiteral("Ouverture…"), true, [&] {
        occupation::dire(QStringLiteral("Chargement des classes…"));
        ASSERT_NE(voile_courant(), nullptr);
        EXPECT_EQ(voile_courant()->texte, QStringLiteral("Chargement des classes…"));
    });
}

TEST(Portee, le_voile_garde_sa_premiere_taille_et_place_sa_plaque) {
    Fenetre f;
    f.resize(600, 400);
    QCoreApplication::processEvents();
    occupe(&f, QStringLiteral("Ouverture…"), true, [&] {
        occupation::Voile* v = voile_courant();
        ASSERT_NE(v, nullptr);
        const QRectF plaque = v->plaque();
        // The full veil centres its plate: (400 - 44) / 2 = 178 from the top and, across, a middle
        // at 600 / 2 = 300.
        EXPECT_DOUBLE_EQ(plaque.top(), 178.0);
        EXPECT_DOUBLE_EQ(plaque.height(), 44.0);
        EXPECT_DOUBLE_EQ(plaque.left() + plaque.width() / 2.0, 300.0);
        // The window grows during the work, and the veil keeps the 600 × 400 it was given when it
        // came up.
        f.resize(800, 500);
        QCoreApplication::processEvents();
        EXPECT_EQ(v->size(), QSize(600, 400));
    });
    // Built directly, without a scope, to read the other look: when the veil is not full, the
    // plate sits lower, at 312 instead of 178 for the same height of 400.
    occupation::Voile pastille(&f, QStringLiteral("Chargement…"), false);
    pastille.setGeometry(0, 0, 600, 400);
    EXPECT_DOUBLE_EQ(pastille.plaque().top(), 312.0);
    // The plate is the sentence's advance plus 64 pixels wide.
    QFont police = pastille.font();
    // The size and weight must be those the veil measures its sentence with, or the two widths
    // would differ.
    police.setPixelSize(14);
    police.setWeight(QFont::DemiBold);
    EXPECT_DOUBLE_EQ(pastille.plaque().width(),
                     QFontMetricsF(police).horizontalAdvance(QStringLiteral("Chargement…")) + 64);
}

TEST(Portee, l_arc_tourne_d_un_pas_dans_le_sens_des_aiguilles) {
    Fenetre f;
    occupation::Voile v(&f, QStringLiteral("x"), true);
    EXPECT_EQ(v.angle, 90);
    std::vector<int> angles;
    for (int i = 0; i < 5; ++i) {
        v.tourner();
        angles.push_back(v.angle);
    }
    // Each step takes 24 degrees off, and below zero the angle wraps: 18 - 24 = -6 becomes 354. Qt
    // counts angles counter-clockwise, so a falling angle turns clockwise.
    EXPECT_EQ(angles, (std::vector<int>{66, 42, 18, 354, 330}));
    // Painted offscreen, the dimmed veil covers the window.
    QImage image(v.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without the window background, so the alpha read below is what
    // the veil itself paints on the transparent image. The pixel (5, 5) lies in the corner, away
    // from the plate.
    v.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 170);
}

// A step of the arc and a new sentence paint the plate again, where it was and where it is now,
// not the whole dimmed window (nor every widget under it).
TEST(Portee, un_pas_de_l_arc_ou_une_phrase_ne_repeint_que_la_plaque) {
    // Adds up the regions of the paint events the veil receives. The filter returns false, so the
    // veil still paints as usual.
    struct Peintures : QObject {
        QRegion zone;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) zone += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    };
    Fenetre f;
    occupe(&f, QStringLiteral("Import…"), true, [&] {
        occupation::Voile* v = voile_courant();
        ASSERT_NE(v, nullptr);
        Peintures peintures;
        v->installEventFilter(&peintures);
        // What the veil's coming up left to paint.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // The plate before any gesture, rounded outwards to whole pixels. The longer sentence
        // widens the plate, so the old place and the new one are checked apart.
        const QRect courte = v->plaque().toAlignedRect();
        const struct {
            const char* nom;
            std::function<void()> geste;
        } gestes[] = {
            {"un pas de l'arc", [v] { v->tourner(); }},
            {"une phrase plus longue", [] { occupation::dire(QStringLiteral("Import… 1 250/10 000 lignes")); }}};
        for (const auto& g : gestes) {
            SCOPED_TRACE(g.nom);
            // Emptied before each gesture, so that what the previous one painted cannot pass for
            // this one's.
            peintures.zone = QRegion();
            g.geste();
            // A repaint asked for with update() is only delivered by the event loop, so the region
            // is read after this pass.
            QCoreApplication::processEvents();
            // (QRegion::contains of a rectangle only says that they overlap.)
            EXPECT_TRUE(QRegion(courte).subtracted(peintures.zone).isEmpty());
            // Taking the painted region away from the plate must leave nothing, which proves full
            // cover.
            EXPECT_TRUE(QRegion(v->plaque().toAlignedRect()).subtracted(peintures.zone).isEmpty());
            EXPECT_FALSE(peintures.zone.contains(QPoint(5, 5)));
            // The reverse check: some of the veil must be left unpainted, or a repaint of the
            // whole window would pass the two checks on the plate.
            EXPECT_FALSE(QRegion(v->rect()).subtracted(peintures.zone).isEmpty());
        }
        v->removeEventFilter(&peintures);
    });
}

TEST(Respiration, seulement_dans_une_portee_et_pas_plus_d_une_fois_par_80_ms) {
    soutien::HorlogeFactice horloge;
    // The scope's clock is replaced by one the test moves by hand. It is a local object, so the
    // pointer is taken back at the end, before the object dies.
    occupation::poser_l_horloge(&horloge);
    int livres = 0;
    QTimer::singleShot(0, [&] { ++livres; });
    occupation::respirer();
    EXPECT_EQ(livres, 0);  // outside a scope: nothing

    Fenetre cachee(false);  // a scope without veil breathes all the same
    occupe(&cachee, [&] {
        occupation::respirer();
        // The first breath in the scope goes through at once, with no delay to wait for.
        EXPECT_EQ(livres, 1);
        QTimer::singleShot(0, [&] { ++livres; });
        // After 50 ms the breath is refused and the new timer stays pending. With 30 more, 80 ms
        // have passed since the last breath that went through, and the limit itself is enough.
        horloge.avancer(50);
        occupation::respirer();
        EXPECT_EQ(livres, 1);
        horloge.avancer(30);
        occupation::respirer();
        EXPECT_EQ(livres, 2);
    });
    occupation::poser_l_horloge(nullptr);
}

TEST(Respiration, hors_du_fil_de_la_fenetre_ne_fait_rien) {
    Fenetre f;
    occupe(&f, [&] {
        bool livre = false;
        QTimer::singleShot(0, [&] { livre = true; });
        // The join makes the other thread's breath finish before the flag is read; the timer
        // waiting on the window's thread must not have been fired by it.
        std::thread([] { occupation::respirer(); }).join();
        EXPECT_FALSE(livre);
    });
}

// Runs in a child process, where the scope has no application to put a cursor, a filter or a veil
// on. The exit code carries the verdict: 0 when the depth was 1 during the work and 0 after, the
// result came back and no veil was left, otherwise 1.
SCENARIO_ENFANT(portee_sans_application) {
    int pendant = -1;
    const int rendu = occupation::occupe(nullptr, [&] {
        pendant = occupation::profondeur();
        return 3;
    });
    return pendant == 1 && rendu == 3 && occupation::profondeur() == 0 && occupation::voile_courant() == nullptr ? 0
                                                                                                                 : 1;
}

TEST(Portee, sans_application_seule_la_profondeur_compte) {
    soutien::DossierTemporaire dossier;
    // The test program starts itself again; the name after --enfant= must be the scenario's name
    // above, letter for letter.
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=portee_sans_application")},
                           soutien::environnement_enfant(dossier.chemin()));
    const soutien::Issue issue = enfant.fin();
    // The exit code is only read once the child is known to have ended; its error output is shown
    // if the code is not 0.
    ASSERT_TRUE(issue.termine);
    EXPECT_EQ(issue.code, 0) << issue.erreurs.constData();
}

}  // namespace
