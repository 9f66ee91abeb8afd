// CTest label: parcours
// The palette as a person uses it, on the demo school: the whole workspace shown in its own
// window, the palette opened by its key, the beginning of a command typed in its field, Return,
// and the screen the command names is the one in view. Every command that opens a screen is run
// so, the palette opened again by its key each time; the sanitizers fail the test on any use of
// a palette already freed.
#include "soutien/banc_des_parcours.h"
#include "soutien/postes_des_commandes.h"

#include "socle/raccourcis.h"
#include "soutien/acces/cadre.h"
#include "ui/cadre/aide.h"
#include "ui/cadre/palette.h"
#include "ui/kit/modale.h"
#include "ui/kit/theme.h"

#include <QDeadlineTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using essai_commandes::Demo;
using essai_commandes::direction;
using essai_commandes::montrer;

namespace {

using ui::recherche::PaletteRecherche;

using parcours::attendre;

// The palette shown over the window, nullptr when none is.
PaletteRecherche* palette_montree(QWidget& fenetre) {
    for (PaletteRecherche* p : fenetre.findChildren<PaletteRecherche*>())
        if (p->isVisible()) return p;
    return nullptr;
}

// The widget that has the keyboard in the window, else the window itself.
QWidget* au_clavier(QWidget& fenetre) {
    QWidget* w = QApplication::focusWidget();
    return w && (w == &fenetre || fenetre.isAncestorOf(w)) ? w : &fenetre;
}

// Types `texte` into `cible` one key at a time, as a keyboard does.
void taper(QWidget* cible, const QString& texte) {
    for (const QChar c : texte) {
        const char16_t code = c.toUpper().unicode();
        const Qt::Key touche = code < 0x80 ? static_cast<Qt::Key>(code) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, cible, touche, QString(c), Qt::NoModifier);
    }
}

// Opens the palette with the first key of the shortcut table's "palette" line, typed where the
// keyboard is.
PaletteRecherche* ouvrir_la_palette(QWidget& fenetre) {
    const QKeySequence touche(raccourcis::touche(QStringLiteral("palette")), QKeySequence::PortableText);
    const QKeyCombination combinaison = touche[0];
    QTest::keyClick(au_clavier(fenetre), combinaison.key(), combinaison.keyboardModifiers());
    attendre([&] { return palette_montree(fenetre) != nullptr; });
    return palette_montree(fenetre);
}

QString texte_courant(const PaletteRecherche& p) {
    const QListWidgetItem* ligne = p.liste->currentItem();
    return ligne ? ligne->text() : QString();
}

// The command string of the row labelled `libelle`; empty when the palette lists none.
QString commande_de(PaletteRecherche& p, const QString& libelle) {
    for (const ui::recherche::LigneDePalette& l : essai::acces(p)._lignes())
        if (const auto* c = std::get_if<commandes::Commande>(&l.second); c && c->libelle == libelle) return c->id;
    return {};
}

// Types `debut` in the field, or else the beginning of `libelle` one more letter at a time until
// its row is the chosen one; then the arrow goes down to it if need be. True when it is chosen.
bool choisir(PaletteRecherche& p, const QString& libelle, const QString& debut = {}) {
    if (!debut.isEmpty()) taper(p.champ, debut);
    for (qsizetype n = 0; debut.isEmpty() && texte_courant(p) != libelle && n < libelle.size(); ++n)
        taper(p.champ, libelle.mid(n, 1));
    for (int pas = 0; texte_courant(p) != libelle && pas < p.liste->count(); ++pas)
        QTest::keyClick(p.champ, Qt::Key_Down);
    return texte_courant(p) == libelle;
}

struct Cas {
    const char* libelle;
    const char* debut;  // what is typed in the field
};

// The screens whose opening from the palette killed the workstation.
const Cas CAS[] = {
    {"Aller à Relevé de notes", "Relevé de notes"},
    {"Aller à Élèves", "Élèves"},
    {"Aller à Notes", "Aller à Notes"},
};

// Opens the palette by its key, chooses `libelle` by typing, presses Return, and checks that the
// screen of its command is in view and that the palette is gone.
void passer_par_la_palette(espace::Espace& espace, const QString& libelle, const QString& debut = {}) {
    SCOPED_TRACE(libelle.toStdString());
    PaletteRecherche* p = ouvrir_la_palette(espace);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(choisir(*p, libelle, debut)) << texte_courant(*p).toStdString();
    const QString commande = commande_de(*p, libelle);
    ASSERT_TRUE(commande.startsWith(QStringLiteral("aller:"))) << commande.toStdString();
    const QString code = commande.mid(6);
    ecran::EcranMetier* attendu = espace.ecran_de(code);
    ASSERT_NE(attendu, nullptr) << code.toStdString();
    const QPointer<PaletteRecherche> garde(p);
    QTest::keyClick(p->champ, Qt::Key_Return);
    // Its key event has returned: the palette may be gone only once the event loop turns again.
    EXPECT_FALSE(garde.isNull()) << "la palette détruite pendant son propre événement";
    EXPECT_TRUE(attendre([&] { return garde.isNull(); }))
        << "la palette reste, sur « " << (garde ? texte_courant(*garde).toStdString() : std::string()) << " »";
    EXPECT_TRUE(attendre([&] { return espace.ecran_courant() == attendu; }))
        << code.toStdString() << " attendu, " << espace.code_courant().toStdString() << " en vue";
    EXPECT_EQ(palette_montree(espace), nullptr);
}

}  // namespace

TEST(ParcoursPalette, les_ecrans_qui_tuaient_le_poste) {
    auto espace = direction().espace();
    montrer(*espace);
    for (const Cas& c : CAS) passer_par_la_palette(*espace, QString::fromUtf8(c.libelle), QString::fromUtf8(c.debut));
}

// Every screen the palette lists for the head of the demo school, read from its visible lines.
TEST(ParcoursPalette, chaque_ecran_de_la_palette) {
    auto espace = direction().espace();
    montrer(*espace);
    PaletteRecherche* p = ouvrir_la_palette(*espace);
    ASSERT_NE(p, nullptr);
    taper(p->champ, QStringLiteral(">aller"));
    QStringList libelles;
    for (const QString& t : p->textes())
        if (commande_de(*p, t).startsWith(QStringLiteral("aller:"))) libelles << t;
    QTest::keyClick(p->champ, Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return palette_montree(*espace) == nullptr; }));
    EXPECT_GT(libelles.size(), 10);
    for (const QString& libelle : std::as_const(libelles)) {
        passer_par_la_palette(*espace, libelle);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A pupil found by name in the palette: Return opens the pupils' list on that row, with its
// record, once the palette's key has returned.
TEST(ParcoursPalette, un_eleve_trouve_par_son_nom) {
    Demo& poste = direction();
    auto espace = poste.espace();
    montrer(*espace);
    const std::vector<Json> eleves = poste.miroir->lister(QStringLiteral("eleves"), poste.client->ecole);
    ASSERT_FALSE(eleves.empty());
    const QString nom = valeurs::texte_de(eleves.front(), "nom_complet");
    const QString id = valeurs::texte_de(eleves.front(), "id");
    ASSERT_FALSE(nom.isEmpty());
    auto* liste = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(QStringLiteral("r:eleves")));
    ASSERT_NE(liste, nullptr);

    PaletteRecherche* p = ouvrir_la_palette(*espace);
    ASSERT_NE(p, nullptr);
    taper(p->champ, nom);
    const QString ligne = texte_courant(*p);
    ASSERT_TRUE(ligne.startsWith(nom)) << ligne.toStdString();
    const QPointer<PaletteRecherche> garde(p);
    QTest::keyClick(p->champ, Qt::Key_Return);
    EXPECT_FALSE(garde.isNull()) << "la palette détruite pendant son propre événement";
    EXPECT_TRUE(attendre([&] { return garde.isNull(); }));
    EXPECT_TRUE(attendre([&] { return liste->courant == id; })) << liste->courant.toStdString();
    // The record of the row is in view, over the list.
    auto* fiche = qobject_cast<modale::Page*>(espace->ecran_courant());
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(fiche->origine, liste);
}

namespace {

// The command row whose identifier is `id` (or starts with it when it ends with ':'); its label.
QString libelle_de(PaletteRecherche& p, const QString& id) {
    for (const ui::recherche::LigneDePalette& l : essai::acces(p)._lignes())
        if (const auto* c = std::get_if<commandes::Commande>(&l.second))
            if (id.endsWith(QLatin1Char(':')) ? c->id.startsWith(id) : c->id == id) return c->libelle;
    return {};
}

// Opens the palette by its key, types the label of the command `id` and presses Return; true when
// the row was chosen and the palette went away once its key had returned.
bool lancer(espace::Espace& espace, const QString& id) {
    PaletteRecherche* p = ouvrir_la_palette(espace);
    if (!p) return false;
    taper(p->champ, QStringLiteral(">"));
    const QString libelle = libelle_de(*p, id);
    EXPECT_FALSE(libelle.isEmpty()) << id.toStdString();
    if (libelle.isEmpty() || !choisir(*p, libelle)) return false;
    const QPointer<PaletteRecherche> garde(p);
    QTest::keyClick(p->champ, Qt::Key_Return);
    EXPECT_FALSE(garde.isNull()) << "la palette détruite pendant son propre événement";
    return attendre([&] { return garde.isNull(); });
}

}  // namespace

// The palette's other commands chosen by typing and run by Return, each with what a person then
// sees: the keys' help, the theme asked for, the panel folded and unfolded, the keyboard in the
// list's search field, the previous screen back, the screen read again, and a new row's form over
// the list.
TEST(ParcoursPalette, les_autres_commandes_par_entree) {
    auto espace = direction().espace();
    montrer(*espace);
    ASSERT_TRUE(espace->a_l_ecran(QStringLiteral("r:eleves")));
    ASSERT_TRUE(espace->a_l_ecran(QStringLiteral("r:classes")));
    ecran::EcranMetier* eleves = espace->ecran_de(QStringLiteral("r:eleves"));
    ecran::EcranMetier* classes = espace->ecran_de(QStringLiteral("r:classes"));
    ASSERT_TRUE(lancer(*espace, QStringLiteral("aller:r:eleves")));
    ASSERT_TRUE(attendre([&] { return espace->ecran_courant() == eleves; }));

    ASSERT_TRUE(lancer(*espace, QStringLiteral("aide")));
    EXPECT_TRUE(attendre([&] {
        for (auto* page : espace->findChildren<aide::PageRaccourcis*>())
            if (page->isVisible()) return true;
        return false;
    })) << "l'aide des touches est en vue";
    QTest::keyClick(au_clavier(*espace), Qt::Key_Escape);
    ASSERT_TRUE(attendre([&] { return espace->ecran_courant() == eleves; }));

    QSignalSpy mode(espace.get(), &espace::Espace::mode_demande);
    ASSERT_TRUE(lancer(*espace, QStringLiteral("mode")));
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode.at(0).at(0).toString(),
              theme::Theme::actuel().est_sombre() ? QStringLiteral("clair") : QStringLiteral("sombre"));

    const bool replie = espace->replie;
    ASSERT_TRUE(lancer(*espace, QStringLiteral("repli")));
    EXPECT_EQ(espace->replie, !replie);
    ASSERT_TRUE(lancer(*espace, QStringLiteral("repli")));
    EXPECT_EQ(espace->replie, replie);

    ASSERT_TRUE(lancer(*espace, QStringLiteral("chercher")));
    QWidget* recherche = eleves->champ_de_recherche();
    ASSERT_NE(recherche, nullptr);
    EXPECT_TRUE(attendre([&] { return QApplication::focusWidget() == recherche; }));

    ASSERT_TRUE(lancer(*espace, QStringLiteral("aller:r:classes")));
    ASSERT_TRUE(attendre([&] { return espace->ecran_courant() == classes; }));
    ASSERT_TRUE(lancer(*espace, QStringLiteral("precedent")));
    EXPECT_TRUE(attendre([&] { return espace->ecran_courant() == eleves; }));

    ASSERT_TRUE(lancer(*espace, QStringLiteral("actualiser")));
    EXPECT_EQ(espace->ecran_courant(), eleves);

    // Last, as a form keeps the keys a person types in its fields.
    ASSERT_TRUE(lancer(*espace, QStringLiteral("nouveau:r:eleves")));
    EXPECT_TRUE(attendre([&] {
        auto* page = qobject_cast<modale::Page*>(espace->ecran_courant());
        return page && page->origine == eleves && page->isVisible();
    })) << "le formulaire d'un nouvel élève est en vue, sur la liste";
}
