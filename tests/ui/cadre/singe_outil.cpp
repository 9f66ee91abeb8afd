// CTest label: singe
// The hunt's own tools: a failed connection and a deleted object heard by the message handler
// with the ring at that moment, and a seed that fixes every gesture of the monkey (over widgets
// that load nothing on threads).
#include "ui/cadre/singe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A bare workspace holding a small form, shown as the active window.
std::unique_ptr<espace::Espace> formulaire() {
    auto e = std::make_unique<espace::Espace>();
    auto* v = new QVBoxLayout(e.get());
    v->addWidget(new QLineEdit(e.get()));
    auto* liste = new QComboBox(e.get());
    liste->addItems({QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois")});
    v->addWidget(liste);
    v->addWidget(new QSpinBox(e.get()));
    v->addWidget(new QCheckBox(QStringLiteral("Actif"), e.get()));
    v->addWidget(new QPushButton(QStringLiteral("Valider"), e.get()));
    e->setAttribute(Qt::WA_DontShowOnScreen);
    e->resize(1024, 600);
    e->show();
    QApplication::setActiveWindow(e.get());
    QApplication::processEvents();
    return e;
}

std::string gestes(std::uint64_t graine) {
    auto e = formulaire();
    singe::Singe s(*e, graine);
    s.ecran = QStringLiteral("essai");
    EXPECT_EQ(s.jouer(60000, 30), 30);
    s.ranger();
    return singe::dernier_evenements();
}

}  // namespace

TEST(SingeOutil, une_connexion_ratee_et_un_objet_detruit_sont_entendus) {
    singe::Ecoute ecoute(0);
    singe::noter("geste témoin");
    QObject a;
    QObject::connect(&a, SIGNAL(nexiste_pas()), &a, SLOT(deleteLater()));
    qWarning("QObject: objet deleted pendant son propre signal");
    qWarning("rien de surveillé ici");
    const QStringList entendus = ecoute.avertissements();
    ASSERT_EQ(entendus.size(), 2) << entendus.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(entendus.at(0).contains(QStringLiteral("QObject::connect"))) << entendus.at(0).toStdString();
    EXPECT_TRUE(entendus.at(0).contains(QStringLiteral("geste témoin")));
    EXPECT_TRUE(entendus.at(0).contains(QStringLiteral("MIREVO_SINGE_GRAINE=")));
    EXPECT_TRUE(entendus.at(1).contains(QStringLiteral("deleted")));
}

TEST(SingeOutil, la_graine_fixe_les_gestes) {
    const std::string une = gestes(11);
    const std::string encore = gestes(11);
    const std::string autre = gestes(12);
    EXPECT_EQ(une, encore);
    EXPECT_NE(une, autre);
    // Every kind of gesture shows up in a few dozen events.
    EXPECT_NE(une.find("touche"), std::string::npos) << une;
    EXPECT_NE(une.find("clic"), std::string::npos) << une;
}
