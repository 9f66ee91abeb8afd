// CTest label: parcours
// Where the keyboard is, through a person's keys and clicks against the demo instance: the
// sign-in screen opens with the focus in its first empty field, a refused sign-in by mouse leaves
// it in the password (Return tries again there), the export key works from a list's search field,
// and every widget Tab reaches on a list screen shows that it has the focus, in both themes.
#include "soutien/poste_du_compte.h"

#include "soutien/theme_pose.h"
#include "ui/cadre/rattachement.h"
#include "ui/kit/modale.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using essai::laisser_passer;

namespace {

template <class F> bool attendre(F&& condition, int ms = 30000) {
    QDeadlineTimer limite(ms);
    while (!condition() && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    laisser_passer();
    return condition();
}

QWidget* focus() { return QApplication::focusWidget(); }

QString decrire(const QWidget* w) {
    if (!w) return QStringLiteral("<aucun>");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
}

// The sign-in by the keys: the identifier and the password typed where the focus is, Return.
void taper_et_entrer(const QString& texte) {
    ASSERT_NE(focus(), nullptr);
    QTest::keyClicks(focus(), texte);
    QTest::keyClick(focus(), Qt::Key_Return);
    laisser_passer();
}

// The window shown and active (a real X server gives the keyboard to an active window only).
void activer(QWidget& fenetre) {
    fenetre.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&fenetre));
}

// From the sign-in screen shown (focus in the identifier) to the workspace, by the keys alone.
void entrer_au_clavier(essai::Poste& poste) {
    Fenetre& f = *poste.fenetre;
    activer(f);
    auto* ecran = essai::page<ui::connexion::EcranConnexion>(f);
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return focus() == ecran->identifiant; }));
    taper_et_entrer(poste.identifiant);
    ASSERT_EQ(focus(), ecran->mot_de_passe);
    taper_et_entrer(poste.mot_de_passe);
    auto* code = essai::page<ui::verrou::EcranVerrou>(f);
    ASSERT_NE(code, nullptr) << poste.message_de_connexion().toStdString();
    ASSERT_TRUE(attendre([&] { return focus() == code->code; }));
    taper_et_entrer(essai::CODE);
    ASSERT_TRUE(poste.attendre_l_espace());
}

// Clicks the rail's groups and the panel's rows until a list screen is in view; nullptr when
// none is.
ressource::EcranRessource* aller_a_une_liste(espace::Espace& espace) {
    QListWidget* liste = espace.volet ? espace.volet->liste : nullptr;
    if (!liste || !espace.rail) return nullptr;
    for (const QString& groupe : espace.rail->cles()) {
        QPushButton* bouton = espace.rail->bouton(groupe);
        if (!bouton || !bouton->isVisible()) continue;
        QTest::mouseClick(bouton, Qt::LeftButton);
        laisser_passer();
        for (int i = 0; i < liste->count(); ++i) {
            QListWidgetItem* ligne = liste->item(i);
            if (!(ligne->flags() & Qt::ItemIsEnabled)) continue;
            liste->scrollToItem(ligne);
            QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(ligne).center());
            laisser_passer();
            auto* ecran = qobject_cast<ressource::EcranRessource*>(espace.ecran_courant());
            if (ecran && ecran->champ_de_recherche() && ecran->champ_de_recherche()->isVisible()) return ecran;
        }
    }
    return nullptr;
}

// The :focus rules of a style sheet: class, optional object name, optional property test.
struct RegleFocus {
    QString classe;
    QString nom;
    QString propriete;
    QString valeur;
};

QList<RegleFocus> regles_focus(const QString& feuille) {
    QList<RegleFocus> regles;
    static const QRegularExpression motif(
        QStringLiteral(R"((?:^|[\s,}])([A-Za-z]\w*)(?:#(\w+))?(?:\[(\w+)=\"([^\"]*)\"\])?:focus\b)"));
    for (auto it = motif.globalMatch(feuille); it.hasNext();) {
        const auto m = it.next();
        regles.append({m.captured(1), m.captured(2), m.captured(3), m.captured(4)});
    }
    return regles;
}

// Whether one of the rules draws the focus of `w` (its class or one it inherits).
bool marque_le_focus(const QWidget* w, const QList<RegleFocus>& regles) {
    for (const QMetaObject* meta = w->metaObject(); meta; meta = meta->superClass()) {
        const QString classe = QString::fromLatin1(meta->className());
        for (const RegleFocus& r : regles) {
            if (r.classe != classe) continue;
            if (!r.nom.isEmpty() && r.nom != w->objectName()) continue;
            if (!r.propriete.isEmpty() && w->property(r.propriete.toLatin1().constData()).toString() != r.valeur)
                continue;
            return true;
        }
    }
    return false;
}

class ParcoursFocus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { instance_ = new soutien::InstanceDemo(essai::petite_ecole()); }
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
    }
    static soutien::InstanceDemo* instance_;
};
soutien::InstanceDemo* ParcoursFocus::instance_ = nullptr;

}  // namespace

// The first screen puts the focus in its first empty field: the school's address when none is
// known, the identifier, or the password when the identifier is kept.
TEST_F(ParcoursFocus, LEcranDeConnexionOuvreDansLePremierChampVide) {
    {
        soutien::TrousseauDeTest trousseau;
        soutien::DossierTemporaire dossier;
        Fenetre fenetre(dossier.chemin());
        fenetre.show();
        activer(fenetre);
        auto* rattachement = essai::page<ui::rattachement::EcranRattachement>(fenetre);
        ASSERT_NE(rattachement, nullptr);
        EXPECT_TRUE(attendre([&] { return focus() == rattachement->champ; }, 3000)) << decrire(focus()).toStdString();
        fenetre.close();
    }
    for (const bool identifiant_garde : {false, true}) {
        essai::Poste poste(*instance_);
        if (identifiant_garde) {
            config::Configuration c = config::charger(poste.dossier.chemin());
            c.identifiant = poste.identifiant;
            config::enregistrer(c, poste.dossier.chemin());
        }
        Fenetre& f = poste.ouvrir();
        activer(f);
        auto* ecran = essai::page<ui::connexion::EcranConnexion>(f);
        ASSERT_NE(ecran, nullptr);
        QLineEdit* attendu = identifiant_garde ? ecran->mot_de_passe : ecran->identifiant;
        EXPECT_TRUE(attendre([&] { return focus() == attendu; }, 3000))
            << identifiant_garde << " " << decrire(focus()).toStdString();
        EXPECT_TRUE(attendu->hasFocus());
    }
}

// A refused sign-in by a click on "Se connecter": the focus comes back to the password, so that
// the right one typed and Return sign in, on the same school.
TEST_F(ParcoursFocus, UnRefusALaSourisRendLeFocusAuMotDePasse) {
    essai::Poste poste(*instance_);
    Fenetre& f = poste.ouvrir();
    activer(f);
    auto* ecran = essai::page<ui::connexion::EcranConnexion>(f);
    ASSERT_NE(ecran, nullptr);
    QTest::mouseClick(ecran->identifiant, Qt::LeftButton);
    QTest::keyClicks(ecran->identifiant, poste.identifiant);
    QTest::mouseClick(ecran->mot_de_passe, Qt::LeftButton);
    QTest::keyClicks(ecran->mot_de_passe, QStringLiteral("pas-le-bon"));
    QTest::mouseClick(ecran->bouton, Qt::LeftButton);
    laisser_passer();
    ASSERT_EQ(essai::page<ui::connexion::EcranConnexion>(f), ecran);
    EXPECT_EQ(ecran->message->text(), QStringLiteral("Identifiant ou mot de passe incorrect."));
    ASSERT_EQ(focus(), ecran->mot_de_passe) << decrire(focus()).toStdString();
    const QString ecole = f.configuration.instance_url;
    taper_et_entrer(poste.mot_de_passe);
    EXPECT_NE(essai::page<ui::verrou::EcranVerrou>(f), nullptr) << poste.message_de_connexion().toStdString();
    EXPECT_EQ(config::charger(poste.dossier.chemin()).instance_url, ecole);
}

// Ctrl+E typed in a list's search field exports the list; the field's own keys stay its own.
TEST_F(ParcoursFocus, CtrlEExporteDepuisLeChampDeRecherche) {
    essai::Poste poste(*instance_);
    Fenetre& f = poste.ouvrir();
    f.resize(1280, 800);
    poste.deja_tire();
    entrer_au_clavier(poste);
    if (::testing::Test::HasFatalFailure()) return;
    espace::Espace* espace = poste.espace();
    ASSERT_NE(espace, nullptr);
    ressource::EcranRessource* liste = aller_a_une_liste(*espace);
    ASSERT_NE(liste, nullptr);
    QLineEdit* champ = liste->champ_de_recherche();
    QTest::mouseClick(champ, Qt::LeftButton);
    ASSERT_EQ(focus(), champ);
    QTest::keyClicks(champ, QStringLiteral("ab"));
    // The field's editing keys: Ctrl+A selects its text, it does not choose every row.
    QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(champ->selectedText(), QStringLiteral("ab"));
    QTest::keyClick(champ, Qt::Key_Backspace);
    EXPECT_EQ(champ->text(), QString());
    laisser_passer();

    QStringList titres;
    modale::Guichet guichet;
    guichet.fichier_et_filtre_a_enregistrer = [&titres](QWidget*, const QString& titre, const QString&,
                                                        const QString&) {
        titres << titre;
        return std::pair{QString(), QString()};  // the person cancels
    };
    modale::GuichetTemporaire pose(guichet);
    QTest::keyClick(champ, Qt::Key_E, Qt::ControlModifier);
    laisser_passer();
    EXPECT_EQ(titres, QStringList{QStringLiteral("Exporter le tableau")});
    EXPECT_EQ(focus(), champ);
}

// Tab from the search field of a list screen, round the whole window: every widget that gets
// the focus is shown, enabled, and drawn by a :focus rule of the theme's style sheet.
TEST_F(ParcoursFocus, ChaqueArretDeTababulationMontreLeFocus) {
    essai::Poste poste(*instance_);
    Fenetre& f = poste.ouvrir();
    f.resize(1280, 800);
    poste.deja_tire();
    entrer_au_clavier(poste);
    if (::testing::Test::HasFatalFailure()) return;
    espace::Espace* espace = poste.espace();
    ASSERT_NE(espace, nullptr);
    ressource::EcranRessource* liste = aller_a_une_liste(*espace);
    ASSERT_NE(liste, nullptr);
    for (const QString& mode : {QStringLiteral("clair"), QStringLiteral("sombre")}) {
        soutien::ThemePose theme(mode);
        const QList<RegleFocus> regles = regles_focus(qApp->styleSheet());
        ASSERT_FALSE(regles.isEmpty());
        QTest::mouseClick(liste->champ_de_recherche(), Qt::LeftButton);
        ASSERT_EQ(focus(), liste->champ_de_recherche());
        QStringList sans_marque;
        QSet<QWidget*> vus;
        int arrets = 0;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            QWidget* w = focus();
            ASSERT_NE(w, nullptr);
            if (w == liste->champ_de_recherche()) break;
            if (vus.contains(w)) continue;
            vus.insert(w);
            ++arrets;
            EXPECT_TRUE(w->isVisible()) << decrire(w).toStdString();
            EXPECT_TRUE(w->isEnabled()) << decrire(w).toStdString();
            EXPECT_EQ(w->window(), &f) << decrire(w).toStdString();
            if (!marque_le_focus(w, regles)) sans_marque << decrire(w);
        }
        EXPECT_EQ(focus(), liste->champ_de_recherche()) << "Tab ne fait pas le tour de la fenêtre";
        EXPECT_GT(arrets, 3);
        EXPECT_TRUE(sans_marque.isEmpty()) << mode.toStdString() << " : " << sans_marque.join(u' ').toStdString();
    }
}

// Return on a button that has the keyboard presses it, as Space does: the sign-in screen's
// « Se connecter » reached by Tab, then the code screen's button reached by Tab.
TEST_F(ParcoursFocus, EntreeSurUnBoutonQuiALeClavierLePresse) {
    essai::Poste poste(*instance_);
    Fenetre& f = poste.ouvrir();
    activer(f);
    auto* ecran = essai::page<ui::connexion::EcranConnexion>(f);
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return focus() == ecran->identifiant; }));
    QTest::keyClicks(focus(), poste.identifiant);
    QTest::keyClick(focus(), Qt::Key_Tab);
    ASSERT_EQ(focus(), ecran->mot_de_passe) << decrire(focus()).toStdString();
    QTest::keyClicks(focus(), poste.mot_de_passe);
    // Tab to the button, in a bounded number of stops.
    const auto tab_jusqu_a = [](QWidget* cible) {
        for (int i = 0; i < 12 && focus() != cible; ++i) QTest::keyClick(focus(), Qt::Key_Tab);
        return focus() == cible;
    };
    ASSERT_TRUE(tab_jusqu_a(ecran->bouton)) << decrire(focus()).toStdString();
    QTest::keyClick(focus(), Qt::Key_Return);
    laisser_passer();
    auto* code = essai::page<ui::verrou::EcranVerrou>(f);
    ASSERT_NE(code, nullptr) << poste.message_de_connexion().toStdString();
    ASSERT_TRUE(attendre([&] { return focus() == code->code; }));
    QTest::keyClicks(focus(), essai::CODE);
    ASSERT_TRUE(tab_jusqu_a(code->bouton)) << decrire(focus()).toStdString();
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_TRUE(poste.attendre_l_espace());
}
