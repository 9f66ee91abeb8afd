// CTest label: grande_ecole_vues
// A week of many lessons, whose days are painted on several threads: every lesson is painted once,
// inside its own day's column, where the grid shows its block; a week of few lessons, painted on
// one thread, lays its blocks the same way. Painted again with nothing changed, the grid keeps
// its blocks and its image; the clock turning repaints it only where today's column shows the
// current time.
#include "outils.h"
#include "socle/valeurs.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>

#include <map>
#include <vector>

using calendrier::Agenda;
using essai_agenda::lecon;

namespace {

const QDate LUNDI(2026, 3, 2);

// `par_jour` lessons on each day from Monday to Saturday, from 08:00 to 17:00, in sizes that
// overlap in tracks.
std::vector<Json> semaine(int par_jour) {
    const auto heure = [](int h) { return (h < 10 ? "0" : "") + std::to_string(h) + ":00"; };
    std::vector<Json> lecons;
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < par_jour; ++k) {
            const int debut = 8 + k % 9;
            lecons.push_back(lecon(std::to_string(j) + "-" + std::to_string(k), heure(debut), heure(debut + 1 + k % 2),
                                   LUNDI.addDays(j).toString(Qt::ISODate).toStdString()));
        }
    return lecons;
}

QImage peindre(Agenda& a) {
    QImage image(a.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    a.render(&image);
    return image;
}

}  // namespace

TEST(AgendaGrandeSemaine, ChaqueLeconUneFoisDansLaColonneDeSonJour) {
    struct Cas {
        const char* nom;
        int par_jour;
    };
    for (const Cas& c :
         {Cas{"peu de cours, un seul fil", 20},
          Cas{"beaucoup de cours, un fil par jour", static_cast<int>(calendrier::LECONS_PEINTES_PAR_JOUR / 6) + 40}}) {
        SCOPED_TRACE(c.nom);
        // A clock held still: the image kept from one paint to the next may not depend on when
        // the test runs.
        soutien::HorlogeFactice horloge{QDateTime(LUNDI.addDays(30), QTime(10, 0)).toMSecsSinceEpoch()};
        Agenda vide(nullptr, &horloge);
        vide.resize(1280, 900);
        vide.poser({}, QStringLiteral("semaine"), LUNDI);
        vide.resize(1280, vide.sizeHint().height());
        Agenda a(nullptr, &horloge);
        a.resize(1280, 900);
        const std::vector<Json> lecons = semaine(c.par_jour);
        a.poser(lecons, QStringLiteral("semaine"), LUNDI);
        a.resize(1280, a.sizeHint().height());
        vide.resize(a.size());
        const QImage fond = peindre(vide);
        const QImage image = peindre(a);
        // Every lesson once.
        ASSERT_EQ(a.blocs.size(), lecons.size());
        std::map<QString, int> vus;
        for (const calendrier::Bloc& b : a.blocs) ++vus[valeurs::texte_ou_vide(*b.creneau, "id")];
        EXPECT_EQ(vus.size(), lecons.size());
        // Inside its day's column, its block painted where the empty grid shows none.
        const double largeur = static_cast<double>(a.width() - calendrier::LARGEUR_HEURES) / 6;
        int peints = 0;
        for (const calendrier::Bloc& b : a.blocs) {
            const QDate jour = QDate::fromString(valeurs::texte_ou_vide(*b.creneau, "date"), Qt::ISODate);
            const int rang = static_cast<int>(LUNDI.daysTo(jour));
            const double gauche = calendrier::LARGEUR_HEURES + rang * largeur;
            EXPECT_GE(b.cadre.left(), gauche) << valeurs::texte_ou_vide(*b.creneau, "id").toStdString();
            EXPECT_LE(b.cadre.right(), gauche + largeur) << valeurs::texte_ou_vide(*b.creneau, "id").toStdString();
            const QPoint milieu = b.cadre.center().toPoint();
            if (image.pixel(milieu) != fond.pixel(milieu)) ++peints;
        }
        EXPECT_EQ(peints, static_cast<int>(a.blocs.size()));
        // Painted again, nothing changed: the same blocks, the same image, the grid not redrawn.
        const int grilles = a.grilles_peintes;
        std::vector<QRectF> cadres;
        for (const calendrier::Bloc& b : a.blocs) cadres.push_back(b.cadre);
        EXPECT_EQ(peindre(a), image);
        EXPECT_EQ(a.grilles_peintes, grilles);
        std::vector<QRectF> encore;
        for (const calendrier::Bloc& b : a.blocs) encore.push_back(b.cadre);
        EXPECT_EQ(encore, cadres);
    }
}

TEST(AgendaGrandeSemaine, LHeureQuiTourneNeRepeintQueLaSemaineDAujourdhui) {
    // 09:59:30 on a Wednesday: the minute turns within the test.
    soutien::HorlogeFactice horloge{QDateTime(LUNDI.addDays(2), QTime(9, 59, 30)).toMSecsSinceEpoch()};
    struct Cas {
        const char* nom;
        QDate semaine;
        bool repeinte;
    };
    for (const Cas& c :
         {Cas{"la semaine d'aujourd'hui", LUNDI, true}, Cas{"une autre semaine", LUNDI.addDays(14), false}}) {
        SCOPED_TRACE(c.nom);
        horloge.poser(QDateTime(LUNDI.addDays(2), QTime(9, 59, 30)).toMSecsSinceEpoch());
        Agenda a(nullptr, &horloge);
        a.resize(1280, 900);
        std::vector<Json> lecons;
        for (int j = 0; j < 6; ++j)
            lecons.push_back(
                lecon(std::to_string(j), "08:00", "11:00", c.semaine.addDays(j).toString(Qt::ISODate).toStdString()));
        a.poser(lecons, QStringLiteral("semaine"), c.semaine);
        const QImage avant = peindre(a);
        const int grilles = a.grilles_peintes;
        horloge.avancer(20'000);  // 09:59:50, the same minute
        EXPECT_EQ(peindre(a), avant);
        EXPECT_EQ(a.grilles_peintes, grilles);
        horloge.avancer(20'000);  // 10:00:10
        const QImage apres = peindre(a);
        EXPECT_EQ(a.grilles_peintes, grilles + (c.repeinte ? 1 : 0));
        // Today's line moved down by a minute's height: the image is another.
        EXPECT_EQ(apres != avant, c.repeinte);
    }
}
