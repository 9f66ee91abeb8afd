// CTest label: gestes
// The typed number field: what can be typed, how the text is rewritten on leaving, what value
// the caller gets, how a mirror value shows; and which keys name an amount.
#include "ui/kit/nombre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

namespace {

const QChar FINE(0x202F);

// Types `texte` key by key, as the user would.
void saisir(QLineEdit* champ, const QString& texte) {
    for (const QChar c : texte) {
        const int touche = c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0;
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, QString(c));
        QApplication::sendEvent(champ, &appui);
    }
}

// Leaves the field with Return.
void valider(QLineEdit* champ) {
    QKeyEvent appui(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(champ, &appui);
}

}  // namespace

TEST(Nombre, Construction) {
    nombre::ChampNombre entier;
    nombre::ChampNombre montant(2, true);
    EXPECT_EQ(entier.decimales, 0);
    EXPECT_FALSE(entier.grouper);
    EXPECT_EQ(montant.decimales, 2);
    EXPECT_TRUE(montant.grouper);
    EXPECT_EQ(entier.placeholderText(), QStringLiteral("0"));
    EXPECT_EQ(montant.placeholderText(), QStringLiteral("0,00"));
    EXPECT_EQ(nombre::ChampNombre(3).placeholderText(), QStringLiteral("0,000"));
    EXPECT_EQ(montant.alignment(), Qt::AlignRight);
    EXPECT_EQ(montant.property("saisie").toString(), QStringLiteral("chiffre"));
    EXPECT_TRUE(entier.valeur().is_null());
}

TEST(Nombre, SaisieRelectureEtValeur) {
    struct Cas {
        int decimales;
        bool grouper;
        QString tape;
        QString accepte;  // what the field holds after typing
        Json valeur;
        QString relu;  // after leaving the field
    };
    const QList<Cas> cas = {
        {0, true, "125000", "125000", 125000, "125 000"},
        {0, false, "125000", "125000", 125000, "125000"},
        {0, true, "125 000", "125 000", 125000, "125 000"},
        {2, true, "1500.5", "1500.5", "1500.50", "1 500,50"},
        {2, true, "1 500,50", "1 500,50", "1500.50", "1 500,50"},
        {2, false, "1 500,50", "1 500,50", "1500.50", "1500,50"},
        // A third decimal is refused; a whole field takes any and rounds half up.
        {2, true, "12,345", "12,34", "12.34", "12,34"},
        {0, true, "12,5", "12,5", 13, "13"},
        {0, true, "12,4", "12,4", 12, "12"},
        {0, false, "2,5", "2,5", 3, "3"},
        {0, false, "0.49", "0.49", 0, "0"},
        // No sign, no letter, no second separator.
        {2, true, "-12a,5,3", "12,53", "12.53", "12,53"},
        {0, true, "1e3", "13", 13, "13"},
        // A lone separator reads as nothing; one with no digit after reads the number before it.
        {0, true, ",", ",", nullptr, ""},
        {2, true, ".", ".", nullptr, ""},
        {2, true, "12,", "12,", "12.00", "12,00"},
        {2, true, ",5", ",5", "0.50", "0,50"},
        {0, true, "   ", "   ", nullptr, ""},
        {0, true, "1234567", "1234567", 1234567, "1 234 567"},
        {2, true, "1000000,05", "1000000,05", "1000000.05", "1 000 000,05"},
    };
    for (const Cas& c : cas) {
        nombre::ChampNombre champ(c.decimales, c.grouper);
        int fins = 0;
        QObject::connect(&champ, &QLineEdit::editingFinished, [&fins]() { ++fins; });
        saisir(&champ, c.tape);
        EXPECT_EQ(champ.text(), c.accepte) << c.tape.toStdString();
        EXPECT_EQ(champ.valeur(), c.valeur) << c.tape.toStdString();
        valider(&champ);
        EXPECT_EQ(fins, 1) << c.tape.toStdString();
        EXPECT_EQ(champ.text(), c.relu) << c.tape.toStdString();
        // Once rewritten, the value is the same.
        EXPECT_EQ(champ.valeur(), c.valeur) << c.tape.toStdString();
    }
}

TEST(Nombre, CollerDepuisUnTableau) {
    const QString copie = QStringLiteral("1") + FINE + QStringLiteral("250") + FINE + QStringLiteral("000,5");
    for (const auto& [grouper, relu] :
         {std::pair{true, QStringLiteral("1 250 000,50")}, std::pair{false, QStringLiteral("1250000,50")}}) {
        nombre::ChampNombre champ(2, grouper);
        // What a table of another window copied: the clipboard filled from outside the field.
        QGuiApplication::clipboard()->setText(copie);
        QTest::keyClick(&champ, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(champ.text(), copie);
        EXPECT_EQ(champ.valeur(), "1250000.50");
        valider(&champ);
        EXPECT_EQ(champ.text(), relu);
    }
    // What breaks the pattern is not pasted.
    nombre::ChampNombre champ(2, true);
    // Copied from outside the field.
    QGuiApplication::clipboard()->setText(QStringLiteral("1,500.50"));
    QTest::keyClick(&champ, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(champ.text(), QString());
}

TEST(Nombre, ValeursDuMiroir) {
    struct Cas {
        int decimales;
        bool grouper;
        Json valeur;
        QString montre;
    };
    const QList<Cas> cas = {
        {2, true, "1500.00", "1 500,00"},
        {2, true, 1500.5, "1 500,50"},
        {2, true, 12.345, "12,34"},  // half to even on the number's own decimals
        {2, true, 12.355, "12,36"},
        {2, false, 0.1, "0,10"},
        {2, true, -1500.5, "-1 500,50"},
        {0, true, -1500, "-1 500"},
        {0, true, 2026, "2 026"},
        {0, false, 2026, "2026"},
        {0, false, 2.5, "3"},  // half up for a whole field
        {0, false, -2.5, "-3"},
        {0, false, 0.49, "0"},
        {0, true, "1 500", "1 500"},
        {0, true, "12e2", "1 200"},
        {0, true, nullptr, ""},
        {0, true, true, ""},
        {2, true, false, ""},
        {0, true, "mot", ""},
        {2, true, "—", ""},
        {2, true, "1,500.50", ""},
        {2, true, "", ""},
        {0, true, Json::array({1, 2}), ""},
        {0, true, Json::object({{"a", 1}}), ""},
    };
    for (const Cas& c : cas) {
        nombre::ChampNombre champ(c.decimales, c.grouper);
        int fins = 0;
        QObject::connect(&champ, &QLineEdit::editingFinished, [&fins]() { ++fins; });
        saisir(&champ, QStringLiteral("9"));
        ASSERT_EQ(champ.text(), QStringLiteral("9"));
        champ.poser(c.valeur);
        EXPECT_EQ(champ.text(), c.montre) << c.valeur.dump();
        EXPECT_EQ(fins, 0);
    }

    // A negative value shown is read back.
    nombre::ChampNombre negatif(2, true);
    negatif.poser(-1500.5);
    EXPECT_EQ(negatif.valeur(), "-1500.50");
    nombre::ChampNombre entier(0, true);
    entier.poser(-1500);
    EXPECT_EQ(entier.valeur(), -1500);
    entier.poser(Decimal::lire(u"1234.5").value());
    EXPECT_EQ(entier.text(), QStringLiteral("1 235"));
    entier.poser(QStringLiteral("3") + FINE + QStringLiteral("000"));
    EXPECT_EQ(entier.valeur(), 3000);
    entier.poser(true);
    EXPECT_EQ(entier.text(), QString());
    entier.poser("4 000");
    EXPECT_EQ(entier.valeur(), 4000);
    entier.poser(static_cast<const char*>(nullptr));
    EXPECT_TRUE(entier.valeur().is_null());
}

TEST(Nombre, EstUnMontant) {
    for (const char* cle : {"montant", "montant_paye", "frais_inscription", "taux_horaire", "budgets_par_categorie",
                            "total", "reste_a_payer", "solde", "prix", "tarif", "salaire_brut", "cout", "remise"}) {
        EXPECT_TRUE(nombre::est_un_montant(QString::fromUtf8(cle))) << cle;
    }
    for (const char* cle : {"reduction_montant", "date_remise", "Montant", "annee", "ordre", "", "mont"}) {
        EXPECT_FALSE(nombre::est_un_montant(QString::fromUtf8(cle))) << cle;
    }
    EXPECT_EQ(nombre::PREFIXES_MONTANT.size(), 12);
}
