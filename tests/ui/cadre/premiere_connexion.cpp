// CTest label: documentation
// The first sign-in as README.md tells it, done in the real window against a demo instance
// started as `outils/demarrer.sh` starts it (the demo account announced, MIREVO_DEMO_ADRESSE
// naming it): « Essayer la démo » pressed with the mouse attaches the workstation, the account is
// already written in, then « Se connecter », « Plus tard » and the first download up to the
// workspace. Every label the README quotes for that road, in « … », is one the window showed on
// a visible button, field or text on the way.
#include "documents.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/trousseau_memoire.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/rattachement.h"
#include "ui/cadre/verrou.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

template <class T> T* ecran_montre(Fenetre& fenetre) { return qobject_cast<T*>(fenetre.pages->currentWidget()); }

void laisser_passer() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Whether `condition` came to hold: what follows it (a synchronisation the end of another one
// arms at once) does not take it back.
template <class F> bool attendre(F&& condition, int ms = 120000) {
    QDeadlineTimer limite(ms);
    while (!condition() && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool venue = condition();
    laisser_passer();
    return venue;
}

// What a person reads on a widget: the text of a button or a label, the hint of a field; empty
// for any other widget.
QString texte_lu(const QWidget* w) {
    QString texte;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        texte = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        texte = l->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        texte = e->placeholderText();
    return texte.remove(QLatin1Char('&')).simplified();
}

// What a person reads on the window now: the texts of its visible buttons, labels and boxes, and
// the hints of its fields.
QSet<QString> libelles_visibles(QWidget& fenetre) {
    QSet<QString> vus;
    for (const QWidget* w : fenetre.findChildren<QWidget*>())
        if (w->isVisible())
            if (const QString t = texte_lu(w); !t.isEmpty()) vus.insert(t);
    return vus;
}

// Every label the window shows from its creation to its end, read both when a button, text or
// field is shown (a screen that comes and goes between two turns of the event loop, as the first
// download of a small school can on a busy machine, is read all the same) and every few
// milliseconds after (a text set on a label already shown).
class Releve : public QObject {
public:
    explicit Releve(QWidget& fenetre) : fenetre_(fenetre), vus_(libelles_visibles(fenetre)) {
        qApp->installEventFilter(this);
        connect(&minuterie_, &QTimer::timeout, this, [this] { vus_.unite(libelles_visibles(fenetre_)); });
        minuterie_.start(5);
    }
    ~Releve() override { qApp->removeEventFilter(this); }
    void arreter() {
        minuterie_.stop();
        qApp->removeEventFilter(this);
        vus_.unite(libelles_visibles(fenetre_));
    }
    const QSet<QString>& vus() const { return vus_; }

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() != QEvent::Show || !objet->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(objet);
        if (w->window() != &fenetre_) return false;
        if (const QString t = texte_lu(w); !t.isEmpty()) vus_.insert(t);
        return false;
    }

private:
    QWidget& fenetre_;
    QSet<QString> vus_;
    QTimer minuterie_;
};

// The visible button of the window that reads `texte`, or null.
QPushButton* bouton(QWidget& fenetre, const QString& texte) {
    for (QPushButton* b : fenetre.findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == texte) return b;
    return nullptr;
}

// A left click in the middle of the button, as the mouse gives it.
void cliquer(QPushButton* b) {
    const QPointF milieu = QRectF(b->rect()).center();
    const QPointF ecran = b->mapToGlobal(milieu);
    QMouseEvent appui(QEvent::MouseButtonPress, milieu, ecran, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &appui);
    QMouseEvent relache(QEvent::MouseButtonRelease, milieu, ecran, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &relache);
    laisser_passer();
}

}  // namespace

TEST(PremiereConnexion, LesLibellesDuReadmeSontCeuxDeLaFenetreEtLaDemoRepond) {
    const QStringList citees = essai::documentation::citations_de_la_section(QStringLiteral("First sign-in"));
    ASSERT_FALSE(citees.isEmpty()) << "README.md has no section « First sign-in » quoting labels";
    for (const char* attendu : {"Votre établissement", "Continuer", "Essayer la démo", "Se connecter"})
        EXPECT_TRUE(citees.contains(QString::fromUtf8(attendu))) << "README.md does not quote « " << attendu << " »";

    soutien::OptionsInstance options;
    options.eleves = 12;  // a small school: the first download stays short
    options.autres = {QStringLiteral("--annoncer-demo")};
    soutien::InstanceDemo instance(options);
    const soutien::VariablePosee adresse("MIREVO_DEMO_ADRESSE",
                                         QStringLiteral("127.0.0.1:%1").arg(instance.port()).toUtf8());
    soutien::TrousseauDeTest trousseau;
    soutien::DossierTemporaire dossier;
    Fenetre fenetre(dossier.chemin());
    fenetre.resize(1280, 800);
    fenetre.show();
    laisser_passer();

    // What the window shows is read all along the road, the short-lived screens included.
    Releve releve(fenetre);

    // « Essayer la démo », with the mouse: the demo instance answers, the sign-in screen follows
    // with the demonstration account written in.
    auto* rattachement = ecran_montre<ui::rattachement::EcranRattachement>(fenetre);
    ASSERT_NE(rattachement, nullptr);
    QPushButton* demo = bouton(fenetre, QStringLiteral("Essayer la démo"));
    ASSERT_NE(demo, nullptr);
    cliquer(demo);
    ASSERT_TRUE(attendre([&] { return ecran_montre<ui::connexion::EcranConnexion>(fenetre) != nullptr; }))
        << "the first screen says: " << rattachement->message->text().toStdString();
    auto* connexion = ecran_montre<ui::connexion::EcranConnexion>(fenetre);
    EXPECT_EQ(connexion->identifiant->text(), instance.identifiant());
    EXPECT_EQ(connexion->mot_de_passe->text(), instance.mot_de_passe());

    // « Se connecter », then « Plus tard » on the unlock code, then the first download.
    QPushButton* entrer = bouton(fenetre, QStringLiteral("Se connecter"));
    ASSERT_NE(entrer, nullptr);
    cliquer(entrer);
    ASSERT_TRUE(attendre([&] { return ecran_montre<ui::verrou::EcranVerrou>(fenetre) != nullptr; }))
        << "the sign-in screen says: " << connexion->message->text().toStdString();
    QPushButton* plus_tard = bouton(fenetre, QStringLiteral("Plus tard"));
    ASSERT_NE(plus_tard, nullptr);
    cliquer(plus_tard);
    ASSERT_TRUE(attendre([&] { return ecran_montre<espace::Espace>(fenetre) != nullptr; }));
    releve.arreter();
    espace::Espace* espace = ecran_montre<espace::Espace>(fenetre);
    EXPECT_TRUE(attendre([&] { return !chargement::en_cours(espace->fil_synchro); }));

    QStringList absents;
    for (const QString& c : citees)
        if (!releve.vus().contains(c)) absents << c;
    EXPECT_TRUE(absents.isEmpty()) << "README.md quotes labels the window did not show: « "
                                   << absents.join(QStringLiteral(" », « ")).toStdString() << " »";

    fenetre.close();
    laisser_passer();
}

TEST(PremiereConnexion, SansAdressePoseeLaDemoResteCelleDuDomaineDesEcoles) {
    // Nothing set: « Essayer la démo » types the demonstration instance's short name, as before.
    const soutien::VariablePosee sans("MIREVO_DEMO_ADRESSE", std::nullopt);
    ui::rattachement::EcranRattachement ecran;
    ecran.show();
    // No check reaches the network: with a check "already running" verifier() stops at once.
    ecran.bouton->setEnabled(false);
    ecran.essayer_la_demo();
    EXPECT_EQ(ecran.champ->text(), config::DEMO_NOM);
}
