// CTest label: rien_ne_se_perd
// A resource form that holds typed work is named by the one question the workspace asks before
// the window closes, the account signs out or the school viewed changes: « Nouvel élève » opened
// by « Nouveau » on the pupils' screen, a first name, a surname and an address typed; « Annuler »
// in the question keeps the window, the account, the school and the form with what was typed;
// the close confirmed closes the window. Opened and left untouched, the same form asks nothing.
#include "question_avant_de_perdre_banc.h"

#include "ui/ressource/formulaire.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

using namespace question_avant_de_perdre;
using formulaire::FormulaireRessource;

// « Nouveau » clicked on the screen: the form shown, or null.
FormulaireRessource* nouveau(espace::Espace& e, ressource::EcranRessource& ecran) {
    return page_du_bouton<FormulaireRessource>(e, ecran.bouton_nouveau);
}

// The text a field shows.
QString texte(FormulaireRessource& f, const char* cle) {
    QWidget* w = f.widget(QString::fromLatin1(cle));
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
    if (w)
        if (auto* t = w->findChild<QPlainTextEdit*>()) return t->toPlainText();
    return {};
}

// A click into the field, then the keys.
void taper(FormulaireRessource& f, const char* cle, const QString& saisie) {
    QWidget* w = f.widget(QString::fromLatin1(cle));
    ASSERT_NE(w, nullptr) << cle;
    QWidget* cible = w;
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)) {
        if (auto* t = w->findChild<QPlainTextEdit*>())
            cible = t;
        else if (auto* l = w->findChild<QLineEdit*>())
            cible = l;
    }
    if (auto* t = qobject_cast<QPlainTextEdit*>(cible)) cible = t->viewport();
    soutien::cliquer(cible);
    soutien::frapper(QApplication::focusWidget(), saisie);
    QApplication::processEvents();
}

const QString PRENOM = QStringLiteral("Fanta");
const QString NOM = QStringLiteral("Kone");
const QString ADRESSE = QStringLiteral("Rue 12, porte 4");

}  // namespace

TEST(FormulaireNonEnvoye, UnNouvelEleveTapeDemandeEtAnnulerLeGarde) {
    Poste p;
    espace::Espace* e = p.espace();
    ASSERT_NE(e, nullptr);
    ressource::EcranRessource* ecran = p.eleves();
    ASSERT_NE(ecran, nullptr);
    QPointer<FormulaireRessource> f = nouveau(*e, *ecran);
    ASSERT_NE(f.data(), nullptr);
    EXPECT_EQ(f->titre->text(), QStringLiteral("Nouvel élève"));
    taper(*f, "prenom", PRENOM);
    taper(*f, "nom", NOM);
    taper(*f, "adresse", ADRESSE);
    ASSERT_EQ(texte(*f, "prenom"), PRENOM);
    ASSERT_EQ(texte(*f, "nom"), NOM);
    ASSERT_EQ(texte(*f, "adresse"), ADRESSE);

    p.chaque_geste_demande_et_annuler_garde(QStringLiteral("Nouvel élève"), [&] {
        ASSERT_FALSE(f.isNull());
        EXPECT_FALSE(f->est_finie());
        EXPECT_EQ(texte(*f, "prenom"), PRENOM);
        EXPECT_EQ(texte(*f, "nom"), NOM);
        EXPECT_EQ(texte(*f, "adresse"), ADRESSE);
    });
    p.fermer_sans_enregistrer();
}

TEST(FormulaireNonEnvoye, UnFormulaireIntactNeDemandeRien) {
    Poste p;
    espace::Espace* e = p.espace();
    ASSERT_NE(e, nullptr);
    ressource::EcranRessource* ecran = p.eleves();
    ASSERT_NE(ecran, nullptr);
    ASSERT_NE(nouveau(*e, *ecran), nullptr);
    Questions questions;
    ASSERT_TRUE(p.faire(Geste::fermer));
    EXPECT_EQ(questions.posees, 0);
    EXPECT_FALSE(p.poste.fenetre->isVisible());
}
