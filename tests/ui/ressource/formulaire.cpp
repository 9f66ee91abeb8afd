// CTest label: parcours
// The resource form as a person fills it, on the demo school: the whole workspace shown in its own
// window, the pupils' screen opened from its rail group and panel entry, its « Nouveau » form
// filled by Tab and typing (a date typed after a click into it, the multi-line address, the class
// picked in its chooser), Escape pressed inside fields, Tab on to « Enregistrer » pressed by its
// key; the pupil reaches the server with what was typed. And the wheel over a chooser that does
// not have the keyboard scrolls the form, never changing the chooser.
#include "soutien/banc_des_parcours.h"
#include "soutien/postes_des_commandes.h"

#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

using formulaire::FormulaireRessource;

using parcours::attendre;

// The demo school's head with a write queue, so that the form's saving goes to the server.
using parcours::clavier;
using parcours::Poste;

// A click at `ici` in `w` (its middle by default), received by the deepest widget there, as the
// window system delivers it (the line edit inside a date field, say).
void cliquer(QWidget* w, QPoint ici = {}) {
    if (ici.isNull()) ici = w->rect().center();
    QWidget* cible = w->childAt(ici);
    if (!cible) cible = w;
    QTest::mouseClick(cible, Qt::LeftButton, Qt::NoModifier, cible->mapFrom(w, ici));
}

// The list row of the panel labelled `libelle`, nullptr when the panel shows none.
QListWidgetItem* ligne_du_volet(espace::Espace& e, const QString& libelle) {
    for (int i = 0; i < e.volet->liste->count(); ++i)
        if (e.volet->liste->item(i)->text() == libelle) return e.volet->liste->item(i);
    return nullptr;
}

// The form shown in the window, nullptr when none is.
FormulaireRessource* formulaire_montre(QWidget& fenetre) {
    for (FormulaireRessource* f : fenetre.findChildren<FormulaireRessource*>())
        if (f->isVisible() && !f->est_finie()) return f;
    return nullptr;
}

// Clicks the rail groups until the panel lists « Élèves », clicks it, then the screen's
// « Nouveau »: the form shown, nullptr when a step failed.
FormulaireRessource* ouvrir_le_formulaire(espace::Espace& e) {
    for (const QString& cle : e.rail->cles()) {
        if (ligne_du_volet(e, QStringLiteral("Élèves"))) break;
        cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
    }
    QListWidgetItem* ligne = ligne_du_volet(e, QStringLiteral("Élèves"));
    if (!ligne) return nullptr;
    e.volet->liste->scrollToItem(ligne);
    cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(ligne).center());
    QPushButton* nouveau = nullptr;
    attendre([&] {
        for (QPushButton* b : e.findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && b->text() == QStringLiteral("Nouveau")) nouveau = b;
        return nouveau != nullptr;
    });
    if (!nouveau) return nullptr;
    cliquer(nouveau);
    attendre([&] { return formulaire_montre(e) != nullptr; });
    return formulaire_montre(e);
}

// Types `texte` where the keyboard is, one key at a time, as a keyboard does (a letter outside
// ASCII as a key without a code, with its text).
void taper(const QString& texte) {
    for (const QChar c : texte) {
        const char16_t code = c.toUpper().unicode();
        const Qt::Key touche = code < 0x80 ? static_cast<Qt::Key>(code) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), touche, QString(c), Qt::NoModifier);
    }
}

// Once a chooser's list closed, the window it opened over is the active one again, as a window
// manager makes it (the offscreen platform may leave the closed list active, with no keyboard).
void rendre_la_main(QWidget& fenetre) {
    QApplication::processEvents();
    if (QApplication::activeWindow() != fenetre.window()) QApplication::setActiveWindow(fenetre.window());
    QApplication::processEvents();
}

// Presses Tab until `cible` has the keyboard (at most 40 times); true when it has.
bool tabuler_jusqu_a(QWidget* cible) {
    for (int i = 0; i < 40 && clavier() != cible; ++i) QTest::keyClick(clavier(), Qt::Key_Tab);
    return clavier() == cible;
}

// Escape typed where the keyboard is: the form must stay open.
void echapper(QWidget& fenetre, FormulaireRessource* f) {
    QPointer<FormulaireRessource> garde(f);
    QWidget* ici = clavier();
    QTest::keyClick(ici, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(garde);
    EXPECT_FALSE(f->est_finie()) << "Escape in " << ici->metaObject()->className();
    EXPECT_EQ(formulaire_montre(fenetre), f);
}

QString texte_de(const Json& ligne, const char* cle) { return valeurs::texte_de(ligne, cle); }

}  // namespace

TEST(ParcoursFormulaire, UnEleveSaisiAuClavierArriveAuServeurAvecSaDate) {
    Poste poste;
    FormulaireRessource* f = ouvrir_le_formulaire(*poste.e);
    ASSERT_NE(f, nullptr);
    const QString nom = QStringLiteral("Parcoursclavier");

    // The school of the demo's classes, picked in its chooser by a click and its name typed.
    ASSERT_NE(f->choix_ecole, nullptr);
    const std::vector<Json> classes = poste.demo.miroir->lister(QStringLiteral("classes"));
    ASSERT_FALSE(classes.empty());
    const int ecole = f->choix_ecole->findData(texte_de(classes.front(), "ecole"));
    ASSERT_GT(ecole, 0);
    cliquer(f->choix_ecole);
    ASSERT_TRUE(attendre([&] { return f->choix_ecole->fenetre()->isVisible(); }));
    taper(f->choix_ecole->itemText(ecole));
    QTest::keyClick(clavier(), Qt::Key_Return);
    rendre_la_main(*poste.e);
    EXPECT_EQ(f->choix_ecole->currentIndex(), ecole);

    // The first name, clicked into; the name by Tab; Escape in it keeps both and the form.
    cliquer(f->widget(QStringLiteral("prenom")));
    ASSERT_EQ(clavier(), f->widget(QStringLiteral("prenom")));
    taper(QStringLiteral("Mariama"));
    QTest::keyClick(clavier(), Qt::Key_Tab);
    ASSERT_EQ(clavier(), f->widget(QStringLiteral("nom")));
    taper(nom);
    echapper(*poste.e, f);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(qobject_cast<QLineEdit*>(f->widget(QStringLiteral("prenom")))->text(), QStringLiteral("Mariama"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(f->widget(QStringLiteral("nom")))->text(), nom);

    // The sex by Tab and its first letter.
    QTest::keyClick(clavier(), Qt::Key_Tab);
    ASSERT_EQ(clavier(), f->widget(QStringLiteral("sexe")));
    taper(QStringLiteral("F"));

    // The date of birth typed after a click into it; Escape there keeps it.
    auto* date = qobject_cast<QDateEdit*>(f->widget(QStringLiteral("date_naissance")));
    ASSERT_NE(date, nullptr);
    cliquer(date);
    ASSERT_EQ(clavier(), date);
    taper(QStringLiteral("15032012"));
    EXPECT_EQ(date->date(), QDate(2012, 3, 15)) << date->text().toStdString();
    echapper(*poste.e, f);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(date->date(), QDate(2012, 3, 15));

    // The place of birth by Tab, then on to the class: its first class, picked by typing its name.
    QTest::keyClick(clavier(), Qt::Key_Tab);
    ASSERT_EQ(clavier(), f->widget(QStringLiteral("lieu_naissance")));
    taper(QStringLiteral("Kindia"));
    auto* classe = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("classe")));
    ASSERT_NE(classe, nullptr);
    ASSERT_TRUE(tabuler_jusqu_a(classe));
    int rang = 0;
    while (rang < classe->count() && classe->itemData(rang).toString().isEmpty()) ++rang;
    ASSERT_LT(rang, classe->count());
    const QString classe_voulue = classe->itemData(rang).toString();
    taper(classe->itemText(rang));
    QTest::keyClick(clavier(), Qt::Key_Return);
    rendre_la_main(*poste.e);
    EXPECT_EQ(classe->currentData().toString(), classe_voulue);
    ASSERT_EQ(clavier(), classe);

    // The address on two lines; Escape inside it keeps it; Tab leaves it.
    auto* adresse = qobject_cast<QPlainTextEdit*>(f->widget(QStringLiteral("adresse")));
    ASSERT_NE(adresse, nullptr);
    ASSERT_TRUE(tabuler_jusqu_a(adresse));
    taper(QStringLiteral("Quartier Madina"));
    QTest::keyClick(clavier(), Qt::Key_Return);
    taper(QStringLiteral("Rue 12"));
    echapper(*poste.e, f);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(adresse->toPlainText(), QStringLiteral("Quartier Madina\nRue 12"));
    QTest::keyClick(clavier(), Qt::Key_Tab);
    EXPECT_NE(clavier(), adresse) << "Tab leaves the multi-line field";
    EXPECT_EQ(adresse->toPlainText(), QStringLiteral("Quartier Madina\nRue 12"));
    QTest::keyClick(clavier(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(clavier(), adresse) << "Shift+Tab comes back to it";

    // Tab on to « Enregistrer », pressed by its key: the pupil reaches the server.
    ASSERT_TRUE(tabuler_jusqu_a(f->bouton_enregistrer));
    QPointer<FormulaireRessource> garde(f);
    QTest::keyClick(clavier(), Qt::Key_Space);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());

    soutien::InstanceDemo& instance = essai_commandes::instance();
    Json trouve;
    ASSERT_TRUE(attendre([&] {
        const Json liste = instance
                               .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=1000"),
                                        nullptr, instance.jeton())
                               .json;
        if (liste.is_object() && liste.contains("results"))
            for (const Json& l : liste["results"])
                if (texte_de(l, "nom") == nom) trouve = l;
        return !trouve.is_null();
    }));
    EXPECT_EQ(texte_de(trouve, "prenom"), QStringLiteral("Mariama"));
    EXPECT_EQ(texte_de(trouve, "sexe"), QStringLiteral("F"));
    EXPECT_EQ(texte_de(trouve, "date_naissance").left(10), QStringLiteral("2012-03-15"));
    EXPECT_EQ(texte_de(trouve, "lieu_naissance"), QStringLiteral("Kindia"));
    EXPECT_EQ(texte_de(trouve, "classe"), classe_voulue);
    EXPECT_EQ(texte_de(trouve, "adresse"), QStringLiteral("Quartier Madina\nRue 12"));
}

// The wheel turned once over a chooser of the form while the keyboard is in the first name: the
// chooser keeps its value and the keyboard, and the form scrolls.
TEST(ParcoursFormulaire, LaMoletteSurUnChoixSansLeClavierFaitDefilerLeFormulaire) {
    struct Cas {
        const char* cle;
    };
    const Cas cas[] = {{"sexe"}, {"date_naissance"}, {"classe"}};
    // A device of its own, alive while the application is (a static one would outlive it).
    const QPointingDevice molette(QStringLiteral("molette du formulaire"), 4343, QInputDevice::DeviceType::Mouse,
                                  QPointingDevice::PointerType::Generic,
                                  QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 1, 3);
    Poste poste;
    FormulaireRessource* f = ouvrir_le_formulaire(*poste.e);
    ASSERT_NE(f, nullptr);
    QWidget* prenom = f->widget(QStringLiteral("prenom"));
    cliquer(prenom);
    ASSERT_EQ(clavier(), prenom);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.cle);
        QWidget* choix = f->widget(QString::fromLatin1(c.cle));
        ASSERT_NE(choix, nullptr);
        auto* defilant = f->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(defilant, nullptr);
        const auto valeur = [&] {
            if (auto* d = qobject_cast<QDateEdit*>(choix)) return d->date().toString(Qt::ISODate);
            return QString::number(qobject_cast<QComboBox*>(choix)->currentIndex());
        };
        const QString avant = valeur();
        const int position_avant = defilant->verticalScrollBar()->value();

        // The wheel over the chooser's middle, delivered to the window as the platform does.
        QWidget* fenetre = poste.e->window();
        const QPoint ici = choix->mapTo(fenetre, choix->rect().center());
        QWidget* dessous = fenetre->childAt(ici);
        ASSERT_TRUE(dessous == choix || choix->isAncestorOf(dessous)) << "the chooser is in view";
        QCoreApplication::postEvent(fenetre->windowHandle(),
                                    new QWheelEvent(QPointF(ici), QPointF(fenetre->mapToGlobal(ici)), QPoint(),
                                                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                                    false, Qt::MouseEventNotSynthesized, &molette));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(valeur(), avant);
        EXPECT_EQ(clavier(), prenom);
        if (position_avant < defilant->verticalScrollBar()->maximum()) {
            EXPECT_GT(defilant->verticalScrollBar()->value(), position_avant) << "the form scrolls";
        }
    }
}
