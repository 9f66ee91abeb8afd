// CTest label: cadres
// The in-place page: finishing once, the keys it answers, its breadcrumb label, where it opens;
// and the blocking confirmation, answered through the seam.
#include "soutien/clavier_souris.h"
#include "soutien/impression.h"
#include "ui/kit/modale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// A history holder standing in for the workspace.
class EspaceFactice : public QWidget, public modale::Navigateur {
public:
    void empiler(modale::Page* page) override { empilees << page; }
    void retirer_la_page(modale::Page* page) override { retirees << page; }
    QList<modale::Page*> empilees;
    QList<modale::Page*> retirees;
};

// What a page emitted, in order.
struct Journal {
    explicit Journal(modale::Page* page) {
        QObject::connect(page, &modale::Page::finished,
                         [this](int r) { traces << QStringLiteral("finished(%1)").arg(r); });
        QObject::connect(page, &modale::Page::accepted, [this] { traces << QStringLiteral("accepted"); });
        QObject::connect(page, &modale::Page::rejected, [this] { traces << QStringLiteral("rejected"); });
    }
    QStringList traces;
};

bool presser(QWidget* cible, int touche) {
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QApplication::sendEvent(cible, &appui);
    return appui.isAccepted();
}

// Runs the deferred deletions.
void vider_la_boucle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace

TEST(Page, AccepteeUneSeuleFoisPuisSupprimee) {
    EspaceFactice espace;
    QPointer<modale::Page> page = new modale::Page(QStringLiteral("Fiche"), QString(), &espace);
    Journal j(page);
    page->open();
    ASSERT_EQ(espace.empilees, QList<modale::Page*>{page.data()});
    page->accept();
    page->reject();
    page->accept();
    EXPECT_EQ(j.traces, QStringList({"finished(1)", "accepted"}));
    EXPECT_EQ(espace.retirees, QList<modale::Page*>{page.data()});
    EXPECT_TRUE(page->est_finie());
    EXPECT_TRUE(page->close());
    EXPECT_EQ(j.traces.size(), 2);
    vider_la_boucle();
    EXPECT_TRUE(page.isNull());
}

TEST(Page, ResultatsEtReentree) {
    EspaceFactice espace;
    {
        auto* page = new modale::Page(QStringLiteral("A"), QString(), &espace);
        Journal j(page);
        page->done(2);
        EXPECT_EQ(j.traces, QStringList({"finished(2)", "accepted"}));
    }
    {
        auto* page = new modale::Page(QStringLiteral("B"), QString(), &espace);
        Journal j(page);
        EXPECT_TRUE(page->close());
        EXPECT_EQ(j.traces, QStringList({"finished(0)", "rejected"}));
    }
    {
        // A handler of `finished` that finishes the page again emits nothing more.
        auto* page = new modale::Page(QStringLiteral("C"), QString(), &espace);
        Journal j(page);
        QObject::connect(page, &modale::Page::finished, page, [page] { page->reject(); });
        page->accept();
        EXPECT_EQ(j.traces, QStringList({"finished(1)", "accepted"}));
        EXPECT_EQ(espace.retirees.count(page), 1);
    }
    {
        // A page whose handler deletes it at once: nothing is read from it afterwards.
        auto* page = new modale::Page(QStringLiteral("D"), QString(), &espace);
        QObject::connect(page, &modale::Page::finished, page, [page] { delete page; });
        page->reject();
    }
    vider_la_boucle();
}

TEST(Page, EchapRejetteDepuisUnEditeurMultiligneOuEntreeNeCliquePas) {
    auto* page = new modale::Page(QStringLiteral("Appréciation"));
    auto* ligne = new QLineEdit();
    auto* texte = new QPlainTextEdit();
    auto* lecture = new QTextEdit();
    lecture->setReadOnly(true);
    page->corps->addWidget(ligne);
    page->corps->addWidget(texte);
    page->corps->addWidget(lecture);
    QPushButton* autre = page->bouton(QStringLiteral("Aide"));
    QPushButton* enregistrer = page->bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    int clics = 0;
    QObject::connect(enregistrer, &QPushButton::clicked, [&] { ++clics; });
    QPointer<modale::Page> garde(page);
    Journal j(page);
    page->open();

    // Enter in a multi-line editor writes a line, never sends the page.
    texte->setFocus();
    ASSERT_EQ(page->focusWidget(), texte);
    presser(texte, Qt::Key_Return);
    EXPECT_EQ(texte->toPlainText(), "\n");
    // A read-only editor leaves Enter to the page, which still does not click.
    lecture->setFocus();
    presser(lecture, Qt::Key_Enter);
    presser(page, Qt::Key_Return);
    // Nor does Enter on a focused button turn into a click of the default one.
    autre->setFocus();
    presser(page, Qt::Key_Return);
    EXPECT_EQ(clics, 0);

    // From a one-line field Enter clicks the default button; disabled or hidden, nothing.
    ligne->setFocus();
    presser(ligne, Qt::Key_Return);
    EXPECT_EQ(clics, 1);
    enregistrer->setEnabled(false);
    presser(ligne, Qt::Key_Return);
    enregistrer->setEnabled(true);
    enregistrer->hide();
    presser(ligne, Qt::Key_Enter);
    EXPECT_EQ(clics, 1);
    EXPECT_TRUE(j.traces.isEmpty());

    // Escape from the multi-line editor abandons the page.
    texte->setFocus();
    EXPECT_TRUE(presser(texte, Qt::Key_Escape));
    EXPECT_EQ(j.traces, QStringList({"finished(0)", "rejected"}));
    EXPECT_FALSE(page->isVisible());
    vider_la_boucle();
    EXPECT_TRUE(garde.isNull());
}

TEST(Page, TitreCourtDuFilDAriane) {
    const QString quarante(40, QLatin1Char('a'));
    struct Cas {
        QString titre;
        QString attendu;
    };
    const Cas cas[] = {
        {quarante, quarante},
        {quarante + QLatin1Char('b'), QString(39, QLatin1Char('a')) + QChar(0x2026)},
        // Characters, not UTF-16 units: forty signs outside the basic plane stay whole.
        {QString::fromUtf8("🎓").repeated(40), QString::fromUtf8("🎓").repeated(40)},
        {QString::fromUtf8("🎓").repeated(41), QString::fromUtf8("🎓").repeated(39) + QChar(0x2026)},
    };
    for (const Cas& c : cas) {
        modale::Page page(c.titre);
        EXPECT_EQ(page.titre_court(), c.attendu) << c.titre.toStdString();
    }
    modale::Page sans(QStringLiteral("Titre de fenêtre"));
    sans.titre->clear();
    EXPECT_EQ(sans.titre_court(), "Titre de fenêtre");
}

TEST(Page, HorsDeLEspaceDansSaPropreFenetre) {
    QWidget ecran;
    for (const auto& [largeur, attendue] : {std::pair{300, QSize(480, 640)}, std::pair{1000, QSize(1000, 640)}}) {
        auto* page = new modale::Page(QStringLiteral("Aperçu"), QString(), &ecran, largeur);
        EXPECT_EQ(page->origine, &ecran);
        page->open();
        EXPECT_TRUE(page->isWindow());
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->size(), attendue);
        // The window system's close button abandons it.
        Journal j(page);
        page->QWidget::close();
        EXPECT_EQ(j.traces, QStringList({"finished(0)", "rejected"}));
    }
    vider_la_boucle();
}

TEST(Page, NavigateurDeRemonteLesParents) {
    EspaceFactice espace;
    QWidget milieu(&espace);
    QWidget feuille(&milieu);
    EXPECT_EQ(modale::navigateur_de(&feuille), &espace);
    EXPECT_EQ(modale::navigateur_de(&espace), &espace);
    EXPECT_EQ(modale::navigateur_de(nullptr), nullptr);
    QWidget seul;
    EXPECT_EQ(modale::navigateur_de(&seul), nullptr);
}

TEST(Confirmer, RepondParLesBoutonsEtLesTouches) {
    QWidget ecran;
    struct Geste {
        const char* nom;
        std::function<void(QDialog&)> faire;
        bool attendu;
    };
    const auto bouton = [](QDialog& d, const QString& texte) {
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            if (b->text() == texte) return b;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    const Geste gestes[] = {
        // A destructive question: Return gives the safe answer, the button that holds the focus.
        {"Entrée", [](QDialog& d) { presser(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return); }, false},
        {"Tab puis Entrée",
         [](QDialog& d) {
             presser(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Tab);
             presser(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
         },
         true},
        {"clic", [&](QDialog& d) { soutien::cliquer(bouton(d, "Supprimer")); }, true},
        {"Échap", [](QDialog& d) { presser(&d, Qt::Key_Escape); }, false},
        {"Annuler", [&](QDialog& d) { soutien::cliquer(bouton(d, "Annuler")); }, false},
        {"fermeture", [](QDialog& d) { d.close(); }, false},
    };
    for (const Geste& g : gestes) {
        QStringList vus;
        modale::GuichetTemporaire guichet({.executer = [&](QDialog& d) {
            auto& dialogue = dynamic_cast<modale::Dialogue&>(d);
            vus << dialogue.windowTitle() << dialogue.sous_titre->text();
            for (QPushButton* b : dialogue.boutons->parentWidget()->findChildren<QPushButton*>()) {
                vus << b->text() + QLatin1Char('/') + b->property("role").toString() +
                           (b->isDefault() ? QStringLiteral("/défaut") : QString());
            }
            // Shown and active as on a desktop: Enter goes to the button the dialog gave the focus to.
            d.show();
            QApplication::setActiveWindow(&d);
            g.faire(d);
            return d.result();
        }});
        EXPECT_EQ(modale::confirmer(&ecran, QStringLiteral("Supprimer l'élève"),
                                    QStringLiteral("Supprimer Awa Diallo ?"), QStringLiteral("Supprimer")),
                  g.attendu)
            << g.nom;
        EXPECT_EQ(vus,
                  QStringList({"Supprimer l'élève", "Supprimer Awa Diallo ?", "Annuler//défaut", "Supprimer/danger"}))
            << g.nom;
    }
    // The default texts; a "principal" role is the default button too.
    QStringList vus;
    modale::GuichetTemporaire guichet({.executer = [&](QDialog& d) {
        auto& dialogue = dynamic_cast<modale::Dialogue&>(d);
        for (QPushButton* b : dialogue.boutons->parentWidget()->findChildren<QPushButton*>()) {
            vus << b->text() + '/' + b->property("role").toString();
        }
        EXPECT_EQ(d.minimumWidth(), 360);
        return int(QDialog::Accepted);
    }});
    EXPECT_TRUE(modale::confirmer(nullptr, QStringLiteral("Titre"), QStringLiteral("Question")));
    EXPECT_EQ(vus, QStringList({"Annuler/", "Confirmer/danger"}));
}

TEST(Guichet, LesReponsesDuTestPuisLAncienGuichet) {
    {
        modale::GuichetTemporaire guichet(
            {.fichier_a_ouvrir = [](QWidget*, const QString& titre, const QString&,
                                    const QString& filtre) { return titre + '|' + filtre; },
             .saisir_texte = [](QWidget*, const QString&, const QString&,
                                const QString&) { return std::optional<QString>(); },
             .choisir_couleur = [](QWidget*, const QString&, const QColor&) { return QColor(1, 2, 3); }});
        EXPECT_EQ(modale::fichier_a_ouvrir(nullptr, "Ouvrir", "", "*.png"), "Ouvrir|*.png");
        EXPECT_EQ(modale::saisir_texte(nullptr, "Nom", "Nom :"), std::nullopt);
        EXPECT_EQ(modale::choisir_couleur(nullptr, "Couleur", QColor()), QColor(1, 2, 3));
        {
            modale::GuichetTemporaire interieur(
                {.fichier_a_ouvrir = [](QWidget*, const QString&, const QString&, const QString&) {
                    return QStringLiteral("x");
                }});
            EXPECT_EQ(modale::fichier_a_ouvrir(nullptr, "Ouvrir", "", "*.png"), "x");
        }
        EXPECT_EQ(modale::fichier_a_ouvrir(nullptr, "Ouvrir", "", "*.png"), "Ouvrir|*.png");
    }
    // Back to the platform's windows: the seam holds nothing any more.
    const modale::Guichet ancien = modale::poser_le_guichet({});
    EXPECT_FALSE(ancien.fichier_a_ouvrir);
    EXPECT_FALSE(ancien.executer);
}

TEST(Page, FinieApresLaDisparitionDeSonOrigine) {
    // The workspace moves the page into its stack; the screen it came from may go first.
    EspaceFactice espace;
    auto* ecran = new QWidget(&espace);
    auto* page = new modale::Page(QStringLiteral("Fiche"), QString(), ecran);
    page->open();
    page->setParent(&espace);
    delete ecran;
    EXPECT_EQ(page->origine, nullptr);
    page->accept();
    EXPECT_EQ(espace.retirees, QList<modale::Page*>{page});
    vider_la_boucle();
}
