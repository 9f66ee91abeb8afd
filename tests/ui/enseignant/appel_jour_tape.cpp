// CTest label: rien_ne_se_perd
// The roll call's « Jour » takes what is typed into it, against the demo instance, signed in as its
// teacher: after a click into the field, a whole date typed (with slashes, or its eight digits)
// then Return is the day, and the digits of the day alone change the day of the month; the roll
// call is then read for that day.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

struct Cas {
    const char* nom;
    // What is typed, from the field's date on show.
    QString (*frappe)(const QDate& avant);
    QDate (*attendu)(const QDate& avant);
};

// A day of the month other than the one shown, on two digits.
int autre_jour(const QDate& avant) { return avant.day() == 12 ? 14 : 12; }

const Cas CAS[] = {
    {"date_entiere_avec_barres",
     [](const QDate& avant) { return QDate(avant.year(), avant.month(), autre_jour(avant)).toString(u"dd/MM/yyyy"); },
     [](const QDate& avant) { return QDate(avant.year(), avant.month(), autre_jour(avant)); }},
    {"huit_chiffres",
     [](const QDate& avant) {
         return QDate(avant.year(), avant.month(), autre_jour(avant)).addMonths(-1).toString(u"ddMMyyyy");
     },
     [](const QDate& avant) { return QDate(avant.year(), avant.month(), autre_jour(avant)).addMonths(-1); }},
    {"les_chiffres_du_jour", [](const QDate& avant) { return QString::number(autre_jour(avant)); },
     [](const QDate& avant) { return QDate(avant.year(), avant.month(), autre_jour(avant)); }},
};

}  // namespace

TEST(AppelJourTape, LeJourPrendCeQuiEstTape) {
    parcours::PosteEnseignant p;
    ASSERT_TRUE(parcours::ouvrir_le_code(*p.espace, QStringLiteral("appel")));
    auto* ecran = qobject_cast<appel::EcranAppel*>(p.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return ecran->classe().has_value(); }));
    for (const Cas& c : CAS) {
        SCOPED_TRACE(c.nom);
        const QDate avant = ecran->choix_jour->date();
        const QString frappe = c.frappe(avant);
        const QDate attendu = c.attendu(avant);
        QLineEdit* ligne = ecran->choix_jour->findChild<QLineEdit*>();
        ASSERT_NE(ligne, nullptr);
        // A click on the field's text, left of the calendar's arrow.
        QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(8, ligne->height() / 2));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), ecran->choix_jour);
        for (const QChar ch : frappe) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(ecran->choix_jour->date(), attendu) << frappe.toStdString();
        EXPECT_EQ(ecran->jour(), attendu.toString(Qt::ISODate));
        // The roll call read for that day (or the day said closed).
        EXPECT_TRUE(attendre([&] {
            return !ecran->appel || ecran->appel->date.left(10) == attendu.toString(Qt::ISODate);
        })) << (ecran->appel ? ecran->appel->date.toStdString() : std::string());
    }
}
