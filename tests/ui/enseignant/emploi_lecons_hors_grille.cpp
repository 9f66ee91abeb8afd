// CTest label: bureau_usage_suite
// The timetable's subtitle counts the lessons it cannot place (the class it opens on, 5e A): a weekly slot that ends
// before it starts (kept from before the school's server refused them) is said « 1 cours impossible (fin avant le
// début) », and neither counts as a weekly slot nor takes hours off the week.
#include "ui/enseignant/ecole.h"

#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QString sous_titre(essai_emploi::Ecole& ecole) {
    auto e = ecole.ecran();
    e->show();
    QApplication::processEvents();
    return e->entete->sous_titre->text();
}

}  // namespace

TEST(BureauResteBEmploi, LeSousTitreCompteLesCoursImpossibles) {
    QString avant;
    {
        essai_emploi::Ecole ecole;
        avant = sous_titre(ecole);
    }
    EXPECT_FALSE(avant.contains(QStringLiteral("impossible"))) << avant.toStdString();

    struct Cas {
        const char* quoi;
        std::vector<Json> creneaux;
        QString dit;
    };
    const Cas cas[] = {
        {"un créneau à l'envers",
         {essai_emploi::creneau("z1", "c3", "5e A", "jeudi", "11:00", "10:00", "m1", "Mathématiques")},
         QStringLiteral(" · 1 cours impossible (fin avant le début)")},
        {"deux",
         {essai_emploi::creneau("z1", "c3", "5e A", "jeudi", "11:00", "10:00", "m1", "Mathématiques"),
          essai_emploi::creneau("z2", "c3", "5e A", "lundi", "16:00:00", "15:30:00", "m2", "Français")},
         QStringLiteral(" · 2 cours impossibles (fin avant le début)")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        essai_emploi::Ecole ecole;
        // Rows the server no longer accepts, as an earlier version kept them in the mirror.
        ecole.banc.poser("creneaux", c.creneaux);
        const QString dit = sous_titre(ecole);
        EXPECT_TRUE(dit.endsWith(c.dit)) << dit.toStdString();
        // The weekly slots and their hours read as without them.
        EXPECT_EQ(dit.left(dit.size() - c.dit.size()), avant) << dit.toStdString() << " | " << avant.toStdString();
    }
}
