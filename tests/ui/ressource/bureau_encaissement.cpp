// CTest label: parcours
// A payment recorded at the counter as a person does it, on the demo school: the « Encaissements »
// screen opened from its rail group and panel entry, its « Nouveau » form filled by clicks, typing
// and Tab (the enrolment found by typing the pupil's name in its chooser, the type and the mode by
// their first letters, the amount, month and year typed), « Enregistrer » clicked; the server
// holds the payment and the screen's table shows its receipt number.
#include "soutien/banc_des_parcours.h"
#include "soutien/jour_des_essais.h"

#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

using formulaire::FormulaireRessource;

FormulaireRessource* formulaire_montre(QWidget& fenetre) {
    for (FormulaireRessource* f : fenetre.findChildren<FormulaireRessource*>())
        if (f->isVisible() && !f->est_finie()) return f;
    return nullptr;
}

// Whether a visible table of the window shows that text in one of its cells.
bool table_montre(QWidget& fenetre, const QString& texte) {
    for (QAbstractItemView* vue : fenetre.findChildren<QAbstractItemView*>()) {
        if (!vue->isVisible() || !vue->model()) continue;
        const QAbstractItemModel* m = vue->model();
        for (int l = 0; l < m->rowCount(); ++l)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(l, c).data().toString() == texte) return true;
    }
    return false;
}

}  // namespace

TEST(ParcoursBureauEncaissement, UnVersementSaisiAuGuichetArriveAuServeurAvecSonRecu) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Encaissements")));
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr) << "the payments screen offers « Nouveau »";
    cliquer(nouveau);
    ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }));
    FormulaireRessource* f = formulaire_montre(e);

    // The school (the demo has several), then the enrolment: each chooser clicked, a name typed in
    // its search, Return.
    if (selecteur::Selecteur* ecole = f->choix_ecole) {
        ASSERT_GT(ecole->count(), 1);
        const QString nom = ecole->itemText(1), id = ecole->itemData(1).toString();
        cliquer(ecole);
        ASSERT_TRUE(attendre([&] { return ecole->fenetre() && ecole->fenetre()->isVisible(); }));
        QTest::keyClicks(clavier(), sans_accents(nom));
        QTest::keyClick(clavier(), Qt::Key_Return);
        ASSERT_TRUE(attendre([&] { return !ecole->fenetre()->isVisible(); }));
        ASSERT_EQ(ecole->currentData().toString(), id) << ecole->currentText().toStdString();
        // The offscreen platform hands no activation back from a popup closed while the form reads
        // its new school's lists beside the window: the window takes it back, as a desktop gives it.
        if (QApplication::activeWindow() != e.window()) QApplication::setActiveWindow(e.window());
    }
    auto* inscription = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("inscription")));
    ASSERT_NE(inscription, nullptr);
    int rang = 0;
    while (rang < inscription->count() && inscription->itemData(rang).toString().isEmpty()) ++rang;
    ASSERT_LT(rang, inscription->count()) << "the demo school has enrolments";
    const QString voulue = inscription->itemData(rang).toString();
    const QString eleve = inscription->itemText(rang);
    cliquer(inscription);
    ASSERT_TRUE(attendre([&] { return inscription->fenetre() && inscription->fenetre()->isVisible(); }));
    QTest::keyClicks(clavier(), sans_accents(eleve));
    QTest::keyClick(clavier(), Qt::Key_Return);
    ASSERT_TRUE(attendre([&] { return !inscription->fenetre()->isVisible(); }));
    EXPECT_EQ(inscription->currentData().toString(), voulue) << inscription->currentText().toStdString();

    // The type by Tab and its first letter: « Mensualité ».
    QWidget* type = f->widget(QStringLiteral("type_paiement"));
    ASSERT_TRUE(tabuler_jusqu_a(type)) << (clavier() ? clavier()->metaObject()->className() : "none");
    QTest::keyClicks(clavier(), QStringLiteral("M"));
    EXPECT_EQ(qobject_cast<QComboBox*>(type)->currentData().toString(), QStringLiteral("mensualite"));

    // The amount, the month and the year typed, each reached by Tab: March of the running school
    // year, one of its billed months.
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    const int mars = aujourdhui.month() >= 8 ? aujourdhui.year() + 1 : aujourdhui.year();
    const struct {
        const char* cle;
        QString texte;
    } nombres[] = {
        {"montant", QStringLiteral("17500")}, {"mois", QStringLiteral("3")}, {"annee", QString::number(mars)}};
    for (const auto& n : nombres) {
        SCOPED_TRACE(n.cle);
        QWidget* champ = f->widget(QString::fromLatin1(n.cle));
        ASSERT_NE(champ, nullptr);
        ASSERT_TRUE(tabuler_jusqu_a(champ)) << (clavier() ? clavier()->metaObject()->className() : "none");
        QTest::keyClick(clavier(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(clavier(), n.texte);
    }

    // The mode by Tab and its first letters: « Espèces ».
    auto* mode = qobject_cast<QComboBox*>(f->widget(QStringLiteral("mode_paiement")));
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(tabuler_jusqu_a(mode));
    QString code_especes;
    for (int i = 0; i < mode->count(); ++i)
        if (mode->itemText(i).startsWith(QStringLiteral("Esp"))) code_especes = mode->itemData(i).toString();
    ASSERT_FALSE(code_especes.isEmpty());
    QTest::keyClicks(clavier(), QStringLiteral("Esp"));
    EXPECT_EQ(mode->currentData().toString(), code_especes) << mode->currentText().toStdString();
    ASSERT_FALSE(HasFailure());

    // « Enregistrer » clicked: the form finishes, the server holds the payment with its receipt.
    QPointer<FormulaireRessource> garde(f);
    cliquer(f->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    Json trouve;
    ASSERT_TRUE(attendre([&] {
        for (const Json& l : lignes_du_serveur(QStringLiteral("encaissements")))
            if (texte_de(l, "inscription") == voulue && texte_de(l, "montant").toDouble() == 17500) trouve = l;
        return !trouve.is_null();
    }));
    EXPECT_EQ(texte_de(trouve, "type_paiement"), QStringLiteral("mensualite"));
    EXPECT_EQ(texte_de(trouve, "mode_paiement"), code_especes);
    EXPECT_EQ(texte_de(trouve, "mois").toInt(), 3);
    const QString recu = texte_de(trouve, "numero_recu");
    ASSERT_FALSE(recu.isEmpty());
    EXPECT_TRUE(attendre([&] { return table_montre(e, recu); }))
        << "the screen shows the receipt " << recu.toStdString();
}
