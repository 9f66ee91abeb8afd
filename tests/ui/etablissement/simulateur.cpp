// CTest label: simulateur
// The projection card, driven by the keys: nothing before the bases; the sentence of the bases;
// the five cards at each step of the counter; the answer to a typed amount and the counter moved
// to it; new bases that keep the inputs; the keyboard alone in a small window; the bases the demo
// instance serves.
#include "clavier.h"

#include "api/client.h"
#include "api/etablissement.h"
#include "socle/monnaie.h"
#include "soutien/attente.h"
#include "soutien/instance_demo.h"
#include "soutien/theme_pose.h"
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/simulateur.h"
#include "ui/kit/nombre.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using projection::Projection;
using ui::etablissement::Simulateur;

namespace {

// An amount as a wrapped sentence writes it: its groups and its currency held together
// (narrow no-break spaces between the groups, a no-break space before the currency).
QString en_phrase(QString montant) {
    // Only the last space counts as the one before the currency, so the text must end with its
    // symbol: in "2 000 000 F" the first two spaces become U+202F and the last U+00A0. An amount
    // passed without a symbol would have its last group held by the wrong space. With no space at
    // all the index is -1 and the text comes back unchanged.
    const qsizetype devise = montant.lastIndexOf(QLatin1Char(' '));
    for (qsizetype i = 0; i < montant.size(); ++i)
        if (montant[i] == QLatin1Char(' ')) montant[i] = i == devise ? QChar(0x00A0) : QChar(0x202F);
    return montant;
}

// The figure of each card until bases are given, distinct from "0 F", which is a computed zero.
const QString TIRET = QStringLiteral("\u2014");
// Stands in the answer's place once bases are set and while the amount is empty or zero; before
// the bases the answer is empty instead.
const QString INVITE = QStringLiteral("Tapez un montant : le poste dit combien d'élèves il faut.");
// The order matters: the first case compares these keys with the cards index by index, as well as
// using them for lookup.
const QStringList CLES = {QStringLiteral("gain"), QStringLiteral("classes"), QStringLiteral("cout"),
                          QStringLiteral("resultat"), QStringLiteral("mensuel")};

// The arguments are all plain integers, so two of them swapped still compile; keep to the order
// product, places, capacity, cost, result. The result may be negative, and `mois` divides it for
// the monthly card.
Projection bases(long long produit, long long places, long long capacite, long long cout, long long resultat,
                 long long mois = 12) {
    Projection p;
    p.produit_par_eleve = produit;
    p.places_libres = places;
    p.capacite_moyenne = capacite;
    p.cout_classe = cout;
    p.resultat = resultat;
    p.mois = mois;
    return p;
}

// 100 000 a pupil, 3 free places, classes of 30 that cost 1 000 000, a result of 200 000.
Projection ordinaires() { return bases(100000, 3, 30, 1000000, 200000); }

// The first colour of the pair is the one the figure's style is searched for.
QString encre(const char* ton) { return widgets::couleurs_du_ton(QString::fromLatin1(ton)).first; }

// The tone a card's figure is drawn in: "" when its style names no colour.
QString ton_de(const widgets::CarteChiffre* c) {
    // Works back from the style sheet to the tone by looking for the exact text "color: <ink>;",
    // so a change in how the card writes its style, even a space, shows up here as "?". That value
    // equals neither a tone nor the empty string, so a figure in an unexpected colour fails both
    // kinds of check.
    const QString style = c->valeur->styleSheet();
    for (const char* ton : {"ok", "alerte", "erreur"}) {
        if (style.contains(QStringLiteral("color: ") + encre(ton) + QLatin1Char(';'))) return QString::fromLatin1(ton);
    }
    return style.contains(QStringLiteral("color")) ? QStringLiteral("?") : QString();
}

// The card is dereferenced unchecked: the key has to be one of CLES.
QString texte_de(const Simulateur& s, const QString& cle) { return s.carte(cle)->valeur->text(); }

// The amount field emptied and `texte` typed into it, key by key.
void taper_le_montant(Simulateur& s, const QString& texte) {
    // Selecting and erasing come first because an empty `texte` types nothing, and the old amount
    // would stay. The simulator answers at each key, so typing "350000" passes through 3, 35, 350
    // and so on, each moving the counter; only the state after the last digit is meaningful.
    QTest::keyClick(s.objectif, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(s.objectif, Qt::Key_Backspace);
    if (!texte.isEmpty()) QTest::keyClicks(s.objectif, texte);
}

// The counter's text replaced by `n`, typed.
void taper_le_compteur(Simulateur& s, int n) {
    // The selection makes the first digit replace the old number instead of joining it. No Enter
    // follows: the cases read the value straight away and so rely on the counter taking each digit
    // as it is typed, 2 and then 20 for "20".
    QTest::keyClick(s.eleves, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s.eleves, QString::number(n));
}

// Calls `definir` without arguments on both sides of each case, so that the currency a case leaves
// behind does not reach the next one and the expected texts can be written in F.
class SimulateurTest : public ::testing::Test {
protected:
    void SetUp() override { monnaie::definir(); }
    void TearDown() override { monnaie::definir(); }
};

// No call to `poser` here: the inputs accept keys, but the cards, the sentence and the answer must
// stay as they were built.
TEST_F(SimulateurTest, AvantLesBasesRienNeBouge) {
    Simulateur s;
    EXPECT_EQ(s.hypotheses->text(), QString());
    EXPECT_EQ(s.reponse->text(), QString());
    ASSERT_EQ(s.cartes.size(), 5);
    const QStringList libelles = {QStringLiteral("GAIN ANNUEL"), QStringLiteral("CLASSES À OUVRIR"),
                                  QStringLiteral("COÛT DES CLASSES"), QStringLiteral("RÉSULTAT ANNUEL"),
                                  QStringLiteral("RÉSULTAT PAR MOIS")};
    // The named list and the grid must hold the same card objects in the same order. `value(i)`
    // gives null past the end, so a card missing from the grid fails the comparison instead of
    // reading out of range.
    for (qsizetype i = 0; i < s.cartes.size(); ++i) {
        EXPECT_EQ(s.cartes[i].first, CLES[i]);
        EXPECT_EQ(s.cartes[i].second->etiquette->text(), libelles[i]);
        EXPECT_EQ(s.grille->cartes.value(i), s.cartes[i].second);
    }
    QTest::keyClick(s.eleves, Qt::Key_Up);
    // One press of the arrow is worth five pupils, a step the later cases count on.
    EXPECT_EQ(s.eleves->value(), 5);
    taper_le_montant(s, QStringLiteral("250000"));
    // Without bases an amount has no answer, so the counter keeps the 5 given by the arrow.
    EXPECT_EQ(s.eleves->value(), 5);
    EXPECT_EQ(s.reponse->text(), QString());
    for (const QString& cle : CLES) {
        EXPECT_EQ(texte_de(s, cle), TIRET) << cle.toStdString();
        EXPECT_EQ(ton_de(s.carte(cle)), QString()) << cle.toStdString();
    }
}

// The cases cover the forms of the sentence: the singular for 0 and 1 free place, the plural from
// 2, another clause when a class costs nothing, and a result that is negative, zero or positive.
TEST_F(SimulateurTest, LaPhraseDesBases) {
    struct Cas {
        Projection bases;
        QString phrase;
    };
    const Cas cas[] = {
        {bases(150000, 0, 30, 2000000, -500000),
         QStringLiteral(
             "Chaque élève de plus rapporte 150\u202F000\u00A0F par an ; 0 place libre dans les classes ouvertes ; une "
             "classe de plus (≈ 30 élèves) coûte 2\u202F000\u202F000\u00A0F par an. Résultat actuel : "
             "-500\u202F000\u00A0F.")},
        {bases(150000, 1, 28, 2000000, 0),
         QStringLiteral(
             "Chaque élève de plus rapporte 150\u202F000\u00A0F par an ; 1 place libre dans les classes ouvertes ; une "
             "classe de plus (≈ 28 élèves) coûte 2\u202F000\u202F000\u00A0F par an. Résultat actuel : 0\u00A0F.")},
        {bases(85000, 2, 25, 0, 1250000),
         QStringLiteral(
             "Chaque élève de plus rapporte 85\u202F000\u00A0F par an ; 2 places libres dans les classes ouvertes ; "
             "ouvrir une classe ne coûte rien de plus. Résultat actuel : 1\u202F250\u202F000\u00A0F.")},
    };
    for (const Cas& c : cas) {
        Simulateur s;
        s.poser(c.bases);
        EXPECT_EQ(s.hypotheses->text(), c.phrase);
        EXPECT_EQ(s.hypotheses->objectName(), QStringLiteral("SousTitre"));
    }
    // A class that costs nothing is still a class to open.
    Simulateur s;
    // Five pupils with no free place need one class of 25, which is counted and toned as an alert
    // although 1 × 0 leaves the cost at 0 F. The class count must therefore come from the places,
    // not from the cost.
    s.poser(bases(100000, 0, 25, 0, 0));
    QTest::keyClick(s.eleves, Qt::Key_Up);
    EXPECT_EQ(texte_de(s, QStringLiteral("classes")), QStringLiteral("1"));
    EXPECT_EQ(ton_de(s.carte(QStringLiteral("classes"))), QStringLiteral("alerte"));
    EXPECT_EQ(texte_de(s, QStringLiteral("cout")), QStringLiteral("0 F"));
    EXPECT_EQ(texte_de(s, QStringLiteral("gain")), QStringLiteral("500 000 F"));
}

// With no pupil added the cards show the year's result as given, and a twelfth of it per month:
// -500 000 / 12 is -41 666.67, shown as -41 667. Zero takes the tone "ok": only a result below it
// is an error. The gain, the cost and a count of no class carry no tone.
TEST_F(SimulateurTest, ACompteurZeroLeResultatDeLAnnee) {
    struct Cas {
        long long resultat;
        QString annuel;
        QString mensuel;
        QString ton;
    };
    const Cas cas[] = {
        {-500000, QStringLiteral("-500 000 F"), QStringLiteral("-41 667 F"), QStringLiteral("erreur")},
        {0, QStringLiteral("0 F"), QStringLiteral("0 F"), QStringLiteral("ok")},
        {30, QStringLiteral("30 F"), QStringLiteral("2 F"), QStringLiteral("ok")},  // 2.5 goes to the even 2
    };
    for (const Cas& c : cas) {
        Simulateur s;
        s.poser(bases(100000, 2, 30, 1000000, c.resultat));
        EXPECT_EQ(s.eleves->value(), 0);
        EXPECT_EQ(texte_de(s, QStringLiteral("gain")), QStringLiteral("0 F"));
        EXPECT_EQ(texte_de(s, QStringLiteral("classes")), QStringLiteral("0"));
        EXPECT_EQ(ton_de(s.carte(QStringLiteral("classes"))), QString());
        EXPECT_EQ(texte_de(s, QStringLiteral("cout")), QStringLiteral("0 F"));
        EXPECT_EQ(texte_de(s, QStringLiteral("resultat")), c.annuel);
        EXPECT_EQ(ton_de(s.carte(QStringLiteral("resultat"))), c.ton);
        EXPECT_EQ(texte_de(s, QStringLiteral("mensuel")), c.mensuel);
        EXPECT_EQ(ton_de(s.carte(QStringLiteral("mensuel"))), c.ton);
        EXPECT_EQ(ton_de(s.carte(QStringLiteral("gain"))), QString());
        EXPECT_EQ(ton_de(s.carte(QStringLiteral("cout"))), QString());
    }
    // The red of a negative result goes when the counter brings it above zero, and a refit of the
    // figure keeps the tone.
    Simulateur s;
    // Five pupils fit in the ten free places, so no class is charged: -150 000 + 500 000 = 350
    // 000, which crosses zero in a single step.
    s.poser(bases(100000, 10, 30, 1000000, -150000));
    EXPECT_EQ(ton_de(s.carte(QStringLiteral("resultat"))), QStringLiteral("erreur"));
    QTest::keyClick(s.eleves, Qt::Key_Up);
    EXPECT_EQ(texte_de(s, QStringLiteral("resultat")), QStringLiteral("350 000 F"));
    EXPECT_EQ(ton_de(s.carte(QStringLiteral("resultat"))), QStringLiteral("ok"));
    // Going from wide to narrow makes the cards lay their figures out again; the events are
    // processed first, so that the tones are read after that work and not before it.
    s.resize(1400, 600);
    s.show();
    s.resize(500, 900);
    QApplication::processEvents();
    EXPECT_EQ(ton_de(s.carte(QStringLiteral("resultat"))), QStringLiteral("ok"));
    EXPECT_EQ(ton_de(s.carte(QStringLiteral("gain"))), QString());
}

// An amount that is empty, zero or out of reach must leave the counter and the cards where they
// were, whether that place was typed or came from an earlier answer.
TEST_F(SimulateurTest, UnMontantVideNulOuHorsDePortee) {
    Simulateur s;
    s.poser(ordinaires());
    EXPECT_EQ(s.reponse->text(), INVITE);
    // A starting value other than zero is needed to tell a counter left alone from one reset to 0.
    taper_le_compteur(s, 20);
    ASSERT_EQ(s.eleves->value(), 20);
    for (const QString& texte : {QStringLiteral("0"), QStringLiteral("000"), QString()}) {
        taper_le_montant(s, texte);
        EXPECT_EQ(s.reponse->text(), INVITE) << texte.toStdString();
        EXPECT_EQ(s.eleves->value(), 20);
    }
    // 40 000 000 is reached; one more zero is beyond what 5000 more pupils bring.
    taper_le_montant(s, QStringLiteral("40000000"));
    // Read after the reachable amount, which already moved the counter: 600 pupils bring 60 000
    // 000 less 20 classes, exactly 40 000 000.
    const int avant = s.eleves->value();
    ASSERT_GT(avant, 20);
    const QString cartes_avant = texte_de(s, QStringLiteral("resultat"));
    // The last zero is added alone, so the values just read are the state right before the refused
    // amount. At 5000 pupils the net gain is 500 000 000 less 167 classes of 1 000 000, or 333 000
    // 000, short of the 400 000 000 asked.
    QTest::keyClick(s.objectif, Qt::Key_0);
    EXPECT_EQ(s.reponse->text(),
              QStringLiteral("Aucun nombre d'élèves ne suffit pour gagner 400\u202F000\u202F000\u00A0F de plus : "
                             "chaque classe à ouvrir coûte plus que ce que ses élèves rapportent."));
    EXPECT_EQ(s.eleves->value(), avant);
    EXPECT_EQ(texte_de(s, QStringLiteral("resultat")), cartes_avant);
    // Classes that cost more than their pupils bring: no amount is ever reached.
    Simulateur perdant;
    // A full class of 10 brings 100 000 and costs 500 000, and there is no free place to fill
    // first, so the net gain is negative from the first pupil and even 1 000 is out of reach. Each
    // shorter amount met while typing is refused too, which is why the counter is still at 0.
    perdant.poser(bases(10000, 0, 10, 500000, 0));
    taper_le_montant(perdant, QStringLiteral("1000"));
    EXPECT_TRUE(perdant.reponse->text().startsWith(
        QStringLiteral("Aucun nombre d'élèves ne suffit pour gagner 1\u202F000\u00A0F")))
        << perdant.reponse->text().toStdString();
    EXPECT_EQ(perdant.eleves->value(), 0);
}

// The answer is the smallest number of pupils whose gain, less the classes they open, reaches the
// amount. For 350 000, the three free places bring at most 300 000; past them a class costs 1 000
// 000, so 13 pupils leave 300 000 and 14 leave 400 000. The result is then 200 000 + 400 000 = 600
// 000, more than the amount alone would give. For 2 400 000, one class stops at 33 pupils and 2
// 300 000, so a second is opened and 44 are needed.
TEST_F(SimulateurTest, LaReponseAuMontantEtLeCompteurQuiLaSuit) {
    struct Cas {
        QString montant;
        int eleves;
        QString reponse;
        QString classes;
    };
    const Cas cas[] = {
        {QStringLiteral("100000"), 1,
         QStringLiteral(
             "Pour gagner 100\u202F000\u00A0F de plus par an, il faut 1 élève de plus — le résultat passerait à "
             "300\u202F000\u00A0F."),
         QStringLiteral("0")},
        {QStringLiteral("350000"), 14,
         QStringLiteral(
             "Pour gagner 350\u202F000\u00A0F de plus par an, il faut 14 élèves de plus et 1 classe à ouvrir — le "
             "résultat passerait à 600\u202F000\u00A0F."),
         QStringLiteral("1")},
        {QStringLiteral("2400000"), 44,
         QStringLiteral("Pour gagner 2\u202F400\u202F000\u00A0F de plus par an, il faut 44 élèves de plus et 2 classes "
                        "à ouvrir — le "
                        "résultat passerait à 2\u202F600\u202F000\u00A0F."),
         QStringLiteral("2")},
    };
    for (const Cas& c : cas) {
        Simulateur s;
        s.poser(ordinaires());
        taper_le_montant(s, c.montant);
        EXPECT_EQ(s.reponse->text(), c.reponse);
        EXPECT_EQ(s.eleves->value(), c.eleves);
        EXPECT_EQ(texte_de(s, QStringLiteral("classes")), c.classes);
        // The cards show the same pupils as the answer: its result.
        EXPECT_TRUE(s.reponse->text().contains(en_phrase(texte_de(s, QStringLiteral("resultat"))) + QLatin1Char('.')));
    }
    // Moving the counter afterwards rewrites the cards and leaves the answer.
    Simulateur s;
    s.poser(ordinaires());
    taper_le_montant(s, QStringLiteral("350000"));
    const QString reponse = s.reponse->text();
    QTest::keyClick(s.eleves, Qt::Key_Up);
    // The step starts from the answer's 14 and is not rounded to a multiple of five. Of the 19
    // pupils 16 exceed the free places and still fit one class: 200 000 + 1 900 000 - 1 000 000 =
    // 1 100 000. The gain card is before the cost of classes, unlike the gain named in the answer.
    EXPECT_EQ(s.eleves->value(), 19);
    EXPECT_EQ(texte_de(s, QStringLiteral("gain")), QStringLiteral("1 900 000 F"));
    EXPECT_EQ(texte_de(s, QStringLiteral("resultat")), QStringLiteral("1 100 000 F"));
    EXPECT_EQ(s.reponse->text(), reponse);
}

// `poser` may be called again on a simulator in use. Which input leads depends on the amount:
// without one the counter is kept, with one the counter is worked out afresh.
TEST_F(SimulateurTest, DeNouvellesBasesGardentLesSaisies) {
    Simulateur s;
    s.poser(ordinaires());
    taper_le_compteur(s, 10);
    EXPECT_EQ(texte_de(s, QStringLiteral("gain")), QStringLiteral("1 000 000 F"));
    // Without an amount, the counter stays where the user put it and the cards follow the bases.
    s.poser(bases(50000, 0, 20, 400000, -100000));
    // The same 10 pupils under the new bases: 500 000 of gain, one class of 400 000 as no place is
    // free, and -100 000 + 500 000 - 400 000 = 0.
    EXPECT_EQ(s.eleves->value(), 10);
    EXPECT_EQ(texte_de(s, QStringLiteral("gain")), QStringLiteral("500 000 F"));
    EXPECT_EQ(texte_de(s, QStringLiteral("classes")), QStringLiteral("1"));
    EXPECT_EQ(texte_de(s, QStringLiteral("resultat")), QStringLiteral("0 F"));
    EXPECT_TRUE(s.hypotheses->text().startsWith(
        QStringLiteral("Chaque élève de plus rapporte 50\u202F000\u00A0F par an ; 0 place")));
    EXPECT_EQ(s.reponse->text(), INVITE);
    // With an amount, the typed text stays and the answer is that of the new bases.
    taper_le_montant(s, QStringLiteral("200000"));
    EXPECT_EQ(s.eleves->value(), 12);  // 12 × 50 000 less one class of 400 000
    // The amount is answered again without a key being pressed: two pupils now fit in the free
    // places and bring exactly 200 000, so the counter drops from 12 to 2. Reaching the amount
    // exactly is enough.
    s.poser(ordinaires());
    EXPECT_EQ(s.objectif->text(), QStringLiteral("200000"));
    EXPECT_EQ(s.eleves->value(), 2);
    EXPECT_EQ(s.reponse->text(),
              QStringLiteral("Pour gagner 200\u202F000\u00A0F de plus par an, il faut 2 élèves de plus — le "
                             "résultat passerait à 400\u202F000\u00A0F."));
    EXPECT_EQ(texte_de(s, QStringLiteral("resultat")), QStringLiteral("400 000 F"));
    EXPECT_TRUE(s.hypotheses->text().endsWith(QStringLiteral("Résultat actuel : 200\u202F000\u00A0F.")));
}

TEST_F(SimulateurTest, AuClavierSeulDansUnePetiteFenetre) {
    // The theme has to be in place before the focus rules are read, since they are taken from the
    // application's style sheet; the focus checks further down work from those rules, so the case
    // stops if there are none.
    soutien::ThemePose theme(QStringLiteral("clair"));
    const auto regles = essai_clavier::regles_focus(qApp->styleSheet());
    ASSERT_FALSE(regles.isEmpty());
    auto* hote = new QWidget;
    auto* disposition = new QVBoxLayout(hote);
    // Created before the simulator because Qt's default Tab order follows creation: one Tab from
    // this button must land on the counter.
    auto* avant = new QPushButton(QStringLiteral("Avant"), hote);
    disposition->addWidget(avant);
    auto* s = new Simulateur(hote);
    disposition->addWidget(s);
    s->poser(bases(125000, 4, 30, 2500000, -1250000));
    essai_clavier::Fenetre fenetre(hote, 1024, 600);
    ASSERT_TRUE(fenetre.ok);
    QTest::mouseClick(avant, Qt::LeftButton);
    // Focus can arrive after the click has returned. The next key goes to whatever `focusWidget()`
    // gives, which may be null until then.
    ASSERT_TRUE(soutien::attendre([&] { return QApplication::focusWidget() == avant; }, 5000));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), s->eleves)
        << essai_clavier::decrire(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(essai_clavier::marque_le_focus(s->eleves, regles));
    EXPECT_TRUE(s->eleves->isVisible());
    QTest::keyClick(s->eleves, Qt::Key_Up);
    QTest::keyClick(s->eleves, Qt::Key_Up);
    // Two steps make 10 pupils; 4 take the free places and the other 6 open one class, hence a
    // cost of 2 500 000.
    EXPECT_EQ(s->eleves->value(), 10);
    EXPECT_EQ(texte_de(*s, QStringLiteral("gain")), QStringLiteral("1 250 000 F"));
    EXPECT_EQ(texte_de(*s, QStringLiteral("cout")), QStringLiteral("2 500 000 F"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), s->objectif)
        << essai_clavier::decrire(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(essai_clavier::marque_le_focus(s->objectif, regles));
    EXPECT_EQ(s->objectif->placeholderText(), QStringLiteral("ex. 5 000 000"));
    QTest::keyClicks(s->objectif, QStringLiteral("5000000"));
    // 120 pupils bring 15 000 000, and the 116 beyond the free places need 4 classes at 10 000 000
    // in all, which leaves exactly 5 000 000. Three classes stop at 94 pupils and 4 250 000.
    EXPECT_EQ(s->eleves->value(), 120);
    EXPECT_EQ(s->reponse->text(),
              QStringLiteral("Pour gagner 5\u202F000\u202F000\u00A0F de plus par an, il faut 120 élèves de plus et "
                             "4 classes à ouvrir — le résultat passerait à 3\u202F750\u202F000\u00A0F."));
    // Leaving the field writes the amount grouped; the answer stays.
    QTest::keyClick(s->objectif, Qt::Key_Tab);
    // The spaces put in on leaving must not change the amount that was read: the counter and the
    // cards below still show the 120 pupils.
    EXPECT_EQ(s->objectif->text(), QStringLiteral("5 000 000"));
    EXPECT_EQ(s->eleves->value(), 120);
    EXPECT_EQ(texte_de(*s, QStringLiteral("resultat")), QStringLiteral("3 750 000 F"));
    EXPECT_EQ(texte_de(*s, QStringLiteral("mensuel")), QStringLiteral("312 500 F"));
    EXPECT_EQ(s->symbole->text(), QStringLiteral("F"));
    // Shift+Tab comes back to the counter, which takes a typed number.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    // Going back from whichever widget took the focus must return to the amount, so the check does
    // not depend on what follows it in the window.
    ASSERT_EQ(QApplication::focusWidget(), s->objectif);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), s->eleves);
    QTest::keyClick(s->eleves, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s->eleves, QStringLiteral("4"));
    // Four pupils fill the free places exactly, the last count that opens no class: -1 250 000 +
    // 500 000 = -750 000.
    EXPECT_EQ(texte_de(*s, QStringLiteral("classes")), QStringLiteral("0"));
    EXPECT_EQ(texte_de(*s, QStringLiteral("resultat")), QStringLiteral("-750 000 F"));
    // Everything the card holds fits the window's width.
    EXPECT_LE(s->width(), 1024);
    for (const auto& [cle, c] : s->cartes) EXPECT_TRUE(c->isVisible()) << cle.toStdString();
}

// The bases the demo instance serves with its profitability view: the sentence and the cards at
// zero tell the year's own result.
TEST_F(SimulateurTest, LesBasesDeLInstanceDeDemonstration) {
    soutien::InstanceDemo instance;
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const auto [vue, provenance] = api::etablissement::rentabilite(client);
    // These checks run in this order because `projection` is optional and is dereferenced from
    // here on; a view that did not come from the instance, or holds no usable projection, ends the
    // case first.
    ASSERT_TRUE(provenance.en_ligne());
    ASSERT_TRUE(vue.calculee());
    ASSERT_TRUE(vue.projection.has_value());
    ASSERT_TRUE(vue.projection->utilisable());
    Simulateur s;
    s.poser(*vue.projection);
    const QString phrase = s.hypotheses->text();
    // The expected texts are built from the view's own figures, so the case does not depend on the
    // amounts in the demo data.
    EXPECT_TRUE(phrase.startsWith(QStringLiteral("Chaque élève de plus rapporte ") +
                                  en_phrase(ui::etablissement::francs(vue.projection->produit_par_eleve)) +
                                  QStringLiteral(" par an ; ")))
        << phrase.toStdString();
    EXPECT_TRUE(phrase.endsWith(QStringLiteral(". Résultat actuel : ") +
                                en_phrase(ui::etablissement::francs(vue.resultat)) + QStringLiteral(".")))
        << phrase.toStdString();
    // The simulator was given only the projection, while the comparison uses the view's result:
    // the two must carry the same figure.
    EXPECT_EQ(texte_de(s, QStringLiteral("resultat")), ui::etablissement::francs(vue.resultat));
    EXPECT_EQ(texte_de(s, QStringLiteral("gain")), QStringLiteral("0 F"));
    // One pupil more brings exactly what the view says a pupil brings in.
    QTest::keyClick(s.eleves, Qt::Key_A, Qt::ControlModifier);
    // Typed because the arrow would add five. The gain card leaves out the cost of classes, so the
    // equality holds even if this pupil opens one.
    QTest::keyClicks(s.eleves, QStringLiteral("1"));
    EXPECT_EQ(texte_de(s, QStringLiteral("gain")), ui::etablissement::francs(vue.projection->produit_par_eleve));
}

}  // namespace
