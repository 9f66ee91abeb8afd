// CTest label: chiffres
// The figure-screen skeleton through a small screen of its own: the subtitle it writes, the
// cards it lays in reading order, and what a failed read leaves on screen. No menu opens a test
// screen: each read is the load the workspace calls on opening it and on a change of school.
#include <gtest/gtest.h>

#include "api/client.h"
#include "socle/erreurs.h"
#include "ui/etablissement/chiffres.h"
#include "ui/kit/widgets.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

using cartes::Indicateur;
using ui::etablissement::EcranChiffres;
using ui::etablissement::Lecture;

class Essai : public EcranChiffres {
public:
    static inline const QString VIDE = QStringLiteral("Rien à lire ici");

    explicit Essai(api::client::ClientApi* client) : EcranChiffres(QStringLiteral("Essai"), VIDE, client, nullptr) {}

    Lecture prochaine{};
    bool echouer = false;
    int lectures = 0;

    Lecture indicateurs(const ecran::Demande&) override {
        ++lectures;
        if (echouer) throw HorsLigne(QStringLiteral("Pas de réseau."));
        return prochaine;
    }
};

// The labels of the grid's cards as they show (upper case), in grid order, once the removed
// ones are gone.
QStringList libelles(const Essai& e) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList l;
    for (QWidget* w : e.cartes->cartes) {
        auto* c = qobject_cast<widgets::CarteChiffre*>(w);
        l << (c ? c->etiquette->text() : QStringLiteral("?"));
    }
    EXPECT_EQ(e.findChildren<widgets::CarteChiffre*>().size(), e.cartes->cartes.size());
    return l;
}

struct Poste {
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    Essai ecran{&client};
    Poste() {
        client.ecole = QStringLiteral("e1");
        ecran.resize(900, 600);
        ecran.show();
    }
};

TEST(SqueletteChiffres, LeSousTitreEtLOrdreDeLecture) {
    Poste p;
    p.ecran.prochaine = Lecture{{Indicateur(QStringLiteral("A"), QStringLiteral("1")),
                                 Indicateur(QStringLiteral("B"), QStringLiteral("2")),
                                 Indicateur(QStringLiteral("C"), QStringLiteral("3"))},
                                {Indicateur(QStringLiteral("D"), QStringLiteral("4")),
                                 Indicateur(QStringLiteral("E"), QStringLiteral("5"), QStringLiteral("ok"))},
                                QString()};
    p.ecran.charger();
    EXPECT_EQ(p.ecran.entete->sous_titre->text(), Essai::VIDE);
    EXPECT_FALSE(p.ecran.entete->sous_titre->isHidden());
    EXPECT_EQ(libelles(p.ecran), (QStringList{"A", "B", "C", "D", "E"}));
    // The body: the grid, then the final stretch.
    ASSERT_EQ(p.ecran.corps->count(), 2);
    EXPECT_EQ(p.ecran.corps->itemAt(0)->widget(), p.ecran.cartes);
    EXPECT_NE(p.ecran.corps->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(p.ecran.corps->spacing(), 18);

    // A named subtitle, then two empty rows: no card left from the first load.
    p.client.ecole = QStringLiteral("e2");
    p.ecran.prochaine = Lecture{{}, {}, QStringLiteral("École Les Palmiers")};
    p.ecran.charger();
    EXPECT_EQ(p.ecran.entete->sous_titre->text(), QStringLiteral("École Les Palmiers"));
    EXPECT_TRUE(libelles(p.ecran).isEmpty());
}

TEST(SqueletteChiffres, UnChangementDEcoleNeLaisseQueLesNouvellesCartes) {
    Poste p;
    p.ecran.prochaine = Lecture{{Indicateur(QStringLiteral("Élèves"), QStringLiteral("120")),
                                 Indicateur(QStringLiteral("Classes"), QStringLiteral("6"))},
                                {},
                                QStringLiteral("Première")};
    p.ecran.charger();
    ASSERT_EQ(libelles(p.ecran), (QStringList{"ÉLÈVES", "CLASSES"}));
    // Same demand: no second read.
    p.ecran.charger();
    EXPECT_EQ(p.ecran.lectures, 1);
    p.client.ecole = QStringLiteral("e2");
    p.ecran.prochaine =
        Lecture{{Indicateur(QStringLiteral("Enseignants"), QStringLiteral("9"))}, {}, QStringLiteral("Seconde")};
    p.ecran.charger();
    EXPECT_EQ(p.ecran.lectures, 2);
    EXPECT_EQ(libelles(p.ecran), QStringList{"ENSEIGNANTS"});
    auto* carte = qobject_cast<widgets::CarteChiffre*>(p.ecran.cartes->cartes.value(0));
    ASSERT_NE(carte, nullptr);
    EXPECT_EQ(carte->valeur->text(), QStringLiteral("9"));
}

TEST(SqueletteChiffres, UnEchecGardeLeDernierSousTitreEtLesCartes) {
    Poste p;
    p.ecran.prochaine =
        Lecture{{Indicateur(QStringLiteral("Élèves"), QStringLiteral("120"))}, {}, QStringLiteral("École A")};
    p.ecran.charger();
    p.client.ecole = QStringLiteral("e2");
    p.ecran.echouer = true;
    p.ecran.charger();
    EXPECT_EQ(p.ecran.entete->sous_titre->text(), QStringLiteral("École A"));
    EXPECT_EQ(libelles(p.ecran), QStringList{"ÉLÈVES"});
    EXPECT_EQ(p.ecran.bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
    // Not served: the next opening reads again.
    p.ecran.echouer = false;
    p.ecran.prochaine = Lecture{{}, {Indicateur(QStringLiteral("Classes"), QStringLiteral("6"))}, QString()};
    p.ecran.charger();
    EXPECT_EQ(p.ecran.lectures, 3);
    EXPECT_EQ(libelles(p.ecran), QStringList{"CLASSES"});
    EXPECT_EQ(p.ecran.entete->sous_titre->text(), Essai::VIDE);
}

}  // namespace
