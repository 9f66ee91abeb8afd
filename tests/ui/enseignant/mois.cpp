// CTest label: agenda_suite
// The month view after a paint: its rows, the blank days of other months, Sunday's column,
// today's mark, four lesson lines and the overflow count, status prefixes, closed days.
#include "outils.h"
#include "soutien/acces/enseignant.h"

#include <QTest>
#include <gtest/gtest.h>

using calendrier::Agenda;
using essai_agenda::lecon;
using kit_tests::Enregistreur;
using kit_tests::Trace;

namespace {

// The traces of one month paint of `agenda` at its size.
std::vector<Trace> enregistrer(Agenda& agenda) {
    Enregistreur e(agenda.width(), agenda.height());
    agenda.blocs.clear();  // as the paint event does
    {
        QPainter p(&e);
        // The month's paint read through the accessor, trace by trace (a read, no gesture).
        essai::acces(agenda)._peindre_mois(p, theme::Theme::actuel());
    }
    return e.traces();
}

// Cell outlines: a pen, no brush, a rectangle of one row's height.
int contours(const std::vector<Trace>& traces) {
    int n = 0;
    for (const Trace& t : traces)
        if (t.genre == Trace::Forme && t.brosse.style() == Qt::NoBrush && t.stylo.style() != Qt::NoPen &&
            qAbs(t.cadre.height() - 96) < 1.01)
            ++n;
    return n;
}

QStringList ids(const Agenda& a) {
    QStringList l;
    for (const auto& b : a.blocs) l << QString::fromStdString((*b.creneau)["id"].get<std::string>());
    return l;
}

const Trace* texte(const std::vector<Trace>& traces, const QString& debut) {
    for (const Trace& t : traces)
        if (t.genre == Trace::Texte && t.texte.startsWith(debut)) return &t;
    return nullptr;
}

}  // namespace

TEST(Mois, RangeesJoursDesAutresMoisEtDimanche) {
    soutien::HorlogeFactice horloge(essai_agenda::instant(QDate(2027, 5, 12), QTime(9, 0)));
    Agenda agenda(nullptr, &horloge);
    // February 2027: 28 days from a Monday, four rows.
    agenda.poser({lecon("lun", "08:00", "09:00", "", "lundi")}, "mois", QDate(2027, 2, 10));
    essai_agenda::peindre(agenda, 700);
    EXPECT_EQ(agenda.height(), 418);
    EXPECT_EQ(contours(enregistrer(agenda)), 4 * 7);
    EXPECT_EQ(agenda.blocs.size(), 4u);

    // May 2027: 31 days from a Saturday, six rows; April 26 to 30 and nothing after the 31st are blank.
    agenda.poser({lecon("lun", "08:00", "09:00", "", "lundi"), lecon("dim", "10:00", "11:00", "", "dimanche"),
                  lecon("avril", "08:00", "09:00", "2027-04-30"), lecon("mai", "08:00", "09:00", "2027-05-31")},
                 "mois", QDate(2027, 5, 1));
    essai_agenda::peindre(agenda, 700);
    EXPECT_EQ(agenda.height(), 610);
    const auto traces = enregistrer(agenda);
    EXPECT_EQ(contours(traces), 6 * 7);
    const theme::Theme& t = theme::Theme::actuel();
    int autres_mois = 0;
    for (const Trace& x : traces)
        if (x.genre == Trace::Forme && x.brosse.color() == theme::couleur(t.fond_3) &&
            qAbs(x.cadre.height() - 96) < 0.01)
            ++autres_mois;
    EXPECT_EQ(autres_mois, 5 + 6);  // April 26–30 and June 1–6
    QStringList numeros;
    for (const Trace& x : traces)
        if (x.genre == Trace::Texte && x.texte.toInt() > 0 && x.cadre.isNull() && x.origine.y() > 34 &&
            !x.texte.contains(':'))
            numeros << x.texte;
    EXPECT_EQ(numeros.size(), 31);
    EXPECT_EQ(numeros.first(), "1");
    EXPECT_EQ(numeros.last(), "31");
    // Mondays 3 to 31 (five), Sundays 2 to 30 (five) in the seventh column, the dated lesson of
    // May 31; none on April 26 or 30.
    EXPECT_EQ(ids(agenda).count("lun"), 5);
    EXPECT_EQ(ids(agenda).count("dim"), 5);
    EXPECT_EQ(ids(agenda).count("mai"), 1);
    EXPECT_EQ(ids(agenda).count("avril"), 0);
    const double w = 700 / 7.0;
    for (const auto& b : agenda.blocs) {
        if ((*b.creneau)["id"] == "dim") {
            EXPECT_DOUBLE_EQ(b.cadre.left(), 6 * w + 4);
        }
        if ((*b.creneau)["id"] == "lun") {
            EXPECT_DOUBLE_EQ(b.cadre.left(), 4);
        }
    }
    // The first Sunday (May 2) in row 0, its line under the day number.
    for (const auto& b : agenda.blocs)
        if ((*b.creneau)["id"] == "dim") {
            EXPECT_DOUBLE_EQ(b.cadre.top(), 34 + 22);
            EXPECT_DOUBLE_EQ(b.cadre.height(), 14);
            EXPECT_DOUBLE_EQ(b.cadre.width(), w - 8);
            break;
        }
}

TEST(Mois, AujourdhuiSeulementDansLeMois) {
    struct Cas {
        QDate jour;
        int disques;
    };
    // May 12, 2027 is a Wednesday of the third row.
    for (const Cas& c : {Cas{QDate(2027, 5, 12), 1}, Cas{QDate(2027, 6, 2), 0}, Cas{QDate(2027, 4, 28), 0}}) {
        soutien::HorlogeFactice horloge(essai_agenda::instant(c.jour, QTime(9, 0)));
        Agenda agenda(nullptr, &horloge);
        agenda.poser({}, "mois", QDate(2027, 5, 20));
        agenda.resize(700, 610);
        std::vector<QRectF> disques;
        for (const Trace& t : enregistrer(agenda))
            if (t.genre == Trace::Ellipse) disques.push_back(t.cadre);
        ASSERT_EQ(static_cast<int>(disques.size()), c.disques) << c.jour.toString(Qt::ISODate).toStdString();
        if (c.disques) {
            EXPECT_EQ(disques[0], QRectF(2 * 100 + 3, 34 + 2 * 96 + 2, 20, 18));
        }
    }
}

TEST(Mois, QuatreLignesPuisLeCompte) {
    Agenda agenda;
    const std::string jour = "2027-05-12";
    std::vector<Json> lecons = {lecon("e", "14:00", "15:00", jour), lecon("b", "08:00", "09:00", jour),
                                lecon("a", "08:00", "09:00", jour), lecon("c", "09:00", "10:00", jour),
                                lecon("d", "10:00", "11:00", jour)};
    agenda.poser(lecons, "mois", QDate(2027, 5, 1));
    agenda.resize(700, 610);
    const auto traces = enregistrer(agenda);
    // Started together, b then a as posed; the fifth (14:00) is only counted.
    EXPECT_EQ(ids(agenda), (QStringList{"b", "a", "c", "d"}));
    ASSERT_TRUE(texte(traces, "+1"));
    EXPECT_FALSE(texte(traces, "+2"));
    for (std::size_t r = 0; r < agenda.blocs.size(); ++r)
        EXPECT_DOUBLE_EQ(agenda.blocs[r].cadre.top(), 34 + 2 * 96 + 22 + 16.0 * r);
    // The overflow line and the hidden fifth lesson can be clicked: nothing is there.
    int choisis = 0;
    QObject::connect(&agenda, &Agenda::choisi, &agenda, [&] { ++choisis; });
    QTest::mouseClick(&agenda, Qt::LeftButton, Qt::NoModifier, QPoint(2 * 100 + 10, 34 + 2 * 96 + 96 - 5));
    EXPECT_EQ(choisis, 0);
    // While the first line is a lesson.
    QTest::mouseClick(&agenda, Qt::LeftButton, Qt::NoModifier, agenda.blocs[0].cadre.center().toPoint());
    EXPECT_EQ(choisis, 1);

    // Four lessons: no count.
    lecons.pop_back();
    agenda.poser(lecons, "mois", QDate(2027, 5, 1));
    const auto quatre = enregistrer(agenda);
    EXPECT_EQ(agenda.blocs.size(), 4u);
    for (const Trace& t : quatre)
        EXPECT_FALSE(t.genre == Trace::Texte && t.texte.startsWith('+')) << t.texte.toStdString();
}

TEST(Mois, PrefixesBarreEtJourFerme) {
    Agenda agenda;
    Json modifie = lecon("m", "08:00:00", "09:00:00", "2027-05-12");
    modifie["statut"] = "modifie";
    Json ajoute = lecon("p", "09:00", "10:00", "2027-05-12");
    ajoute["statut"] = "ajoute";
    Json annule = lecon("x", "10:00", "11:00", "2027-05-12");
    annule["statut"] = "annule";
    Json ferme = lecon("f", "08:00", "09:00", "2027-05-13");
    ferme["statut"] = "ajoute";
    agenda.poser({modifie, ajoute, annule, ferme, lecon("hebdo", "08:00", "09:00", "", "jeudi")}, "mois",
                 QDate(2027, 5, 1), {essai_agenda::conge("Ascension", "2027-05-13", "2027-05-13")});
    agenda.resize(1400, 610);  // 200 px a day: no line is cut
    const auto traces = enregistrer(agenda);
    ASSERT_TRUE(texte(traces, QString::fromUtf8("↻ 08:00 Matière m")));
    ASSERT_TRUE(texte(traces, "+ 09:00 Matière p"));
    const Trace* barre = texte(traces, "10:00 Matière x");
    ASSERT_TRUE(barre);
    EXPECT_TRUE(barre->police.strikeOut());
    EXPECT_FALSE(texte(traces, "+ 09:00")->police.strikeOut());
    // Thursday 13 is closed: hatched, named, no line, the added lesson included; the other
    // Thursdays show the weekly slot.
    EXPECT_TRUE(texte(traces, "Ascension"));
    bool hachure = false;
    for (const Trace& t : traces)
        if (t.genre == Trace::Forme && t.brosse.style() == Qt::BDiagPattern) {
            hachure = true;
            EXPECT_EQ(t.cadre, QRectF(3 * 200 + 1, 34 + 2 * 96 + 22, 198, 96 - 23));
        }
    EXPECT_TRUE(hachure);
    EXPECT_EQ(ids(agenda).count("f"), 0);
    EXPECT_EQ(ids(agenda).count("hebdo"), 3);  // May 6, 20 and 27
}

TEST(Mois, LargeurEtroiteCoupeLaFin) {
    Agenda agenda;
    agenda.poser({lecon("a", "08:00", "09:00", "2027-05-12")}, "mois", QDate(2027, 5, 1));
    agenda.resize(420, 610);  // 60 px a day
    const auto traces = enregistrer(agenda);
    const Trace* ligne = texte(traces, "08");
    ASSERT_TRUE(ligne);
    EXPECT_TRUE(ligne->texte.endsWith(QChar(0x2026))) << ligne->texte.toStdString();
    EXPECT_TRUE(QStringLiteral("08:00 Matière a").startsWith(ligne->texte.chopped(1)));
}
