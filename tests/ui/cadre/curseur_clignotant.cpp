// CTest label: grande_ecole_sans_delai
// A caret blinking in a text field repaints the field only: in the head's workspace shown at
// 1920×1061 on the demo instance, a field of a card (the projection of « Rentabilité ») and the pupils list's search
// field, each reached by Tab, blink with every paint of the window inside the field's rectangle
// (its parents paint behind it only there), and the card around the field keeps its shadow.
#include "api/client.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A paint that reached a widget of the window: the widget and the region, in the window's
// coordinates.
struct Peinture {
    QPointer<QWidget> widget;
    QRect region;
};

// Every paint event the application delivers while it is installed.
class Peintures : public QObject {
public:
    explicit Peintures(QWidget* fenetre) : fenetre_(fenetre) { qApp->installEventFilter(this); }
    ~Peintures() override { qApp->removeEventFilter(this); }
    Peintures(const Peintures&) = delete;
    Peintures& operator=(const Peintures&) = delete;

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(objet);
        if (!w || w->window() != fenetre_) return false;
        const QRect r = static_cast<QPaintEvent*>(evenement)->region().boundingRect();
        vues.push_back({w, QRect(w->mapTo(fenetre_, r.topLeft()), r.size())});
        return false;
    }

    std::vector<Peinture> vues;

private:
    QWidget* fenetre_;
};

// Tab pressed where the keyboard is until a visible text field that `voulu` accepts has it; the
// field, or nullptr after as many presses as the window has widgets.
QLineEdit* par_tab(QWidget* fenetre, const std::function<bool(QLineEdit*)>& voulu) {
    const qsizetype bornes = fenetre->findChildren<QWidget*>().size();
    for (qsizetype i = 0; i < bornes; ++i) {
        auto* champ = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (champ && champ->isVisible() && voulu(champ)) return champ;
        QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : fenetre;
        QTest::keyClick(cible, Qt::Key_Tab);
        QApplication::processEvents();
    }
    return nullptr;
}

widgets::Carte* carte_de(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* c = qobject_cast<widgets::Carte*>(p)) return c;
    return nullptr;
}

// Whether each paint of `vues` lies inside the field.
bool dans_le_champ(const std::vector<Peinture>& vues, QWidget* fenetre, QLineEdit* champ) {
    const QRect place(champ->mapTo(fenetre, QPoint(0, 0)), champ->size());
    return std::all_of(vues.cbegin(), vues.cend(), [&](const Peinture& p) { return place.contains(p.region); });
}

// The paints of the window during two of the caret's blinks in `champ`, once what the focus
// itself drew is done: the window is first let settle until a blink's span passes with nothing
// painted outside the field (a loaded machine may deliver the screen's last paints late; a blink
// that paints more never lets it settle, and the blinks counted then show it).
std::vector<Peinture> peintures_des_clignements(QWidget* fenetre, QLineEdit* champ) {
    const int demi = std::max(QGuiApplication::styleHints()->cursorFlashTime() / 2, 100);
    QElapsedTimer borne;
    borne.start();
    while (borne.elapsed() < 30000) {
        Peintures calme(fenetre);
        soutien::attendre([] { return false; }, 2 * demi);
        if (dans_le_champ(calme.vues, fenetre, champ)) break;
    }
    Peintures peintures(fenetre);
    QElapsedTimer t;
    t.start();
    soutien::attendre([&] { return t.elapsed() > 2 * demi + demi / 2 && !peintures.vues.empty(); }, 20 * demi);
    EXPECT_TRUE(champ->hasFocus());
    return peintures.vues;
}

// What painted outside the field, as « class (x, y w×h) » lines.
QStringList hors_du_champ(const std::vector<Peinture>& vues, QWidget* fenetre, QLineEdit* champ) {
    const QRect place(champ->mapTo(fenetre, QPoint(0, 0)), champ->size());
    QStringList r;
    for (const Peinture& p : vues) {
        if (place.contains(p.region)) continue;
        r << QStringLiteral("%1 (%2, %3 %4×%5)")
                 .arg(p.widget ? QString::fromLatin1(p.widget->metaObject()->className()) : QStringLiteral("?"))
                 .arg(p.region.x())
                 .arg(p.region.y())
                 .arg(p.region.width())
                 .arg(p.region.height());
    }
    return r;
}

int peintures_du_champ(const std::vector<Peinture>& vues, QLineEdit* champ) {
    int n = 0;
    for (const Peinture& p : vues) n += p.widget == champ ? 1 : 0;
    return n;
}

struct CurseurClignotant : ::testing::Test {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
};

}  // namespace

TEST_F(CurseurClignotant, LeCurseurDUnChampDeCarteNeRepeintQueSonChamp) {
    // The light mode, whose cards have a shadow.
    soutien::ThemePose clair(QStringLiteral("clair"));
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    soutien::EspaceOuvert poste(&client, nullptr, nullptr, dossier.chemin(), QSize(1920, 1061));
    espace::Espace& e = *poste.e;
    QWidget* rentabilite = soutien::ouvrir_du_menu(e, QStringLiteral("rentabilite"));
    ASSERT_NE(rentabilite, nullptr);
    rentabilite->setFocus();
    QLineEdit* champ = par_tab(&e, [rentabilite](QLineEdit* c) { return rentabilite->isAncestorOf(c) && carte_de(c); });
    ASSERT_NE(champ, nullptr);
    widgets::Carte* carte = carte_de(champ);
    ASSERT_NE(carte->graphicsEffect(), nullptr);

    const std::vector<Peinture> vues = peintures_des_clignements(&e, champ);
    EXPECT_GE(peintures_du_champ(vues, champ), 2);
    EXPECT_EQ(hors_du_champ(vues, &e, champ), QStringList());
}

TEST_F(CurseurClignotant, LeCurseurDeLaRechercheDesElevesNeRepeintQueSonChamp) {
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    soutien::EspaceOuvert poste(&client, nullptr, nullptr, dossier.chemin(), QSize(1920, 1061));
    espace::Espace& e = *poste.e;
    QWidget* liste = soutien::ouvrir_du_menu(e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    liste->setFocus();
    // The list's search field is the first field after the screen.
    QLineEdit* champ = par_tab(&e, [](QLineEdit*) { return true; });
    ASSERT_NE(champ, nullptr);

    const std::vector<Peinture> vues = peintures_des_clignements(&e, champ);
    EXPECT_GE(peintures_du_champ(vues, champ), 2);
    EXPECT_EQ(hors_du_champ(vues, &e, champ), QStringList());
}
