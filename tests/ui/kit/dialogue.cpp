// CTest label: cadres
// The dialog frame: fitting on a given area, the frame's parts, footer buttons and messages.
#include "soutien/impression.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using modale::Mesures;

namespace {

Mesures mesures(QRect zone, QSize indice, int largeur = modale::LARGEUR, std::optional<QPoint> centre = {}) {
    Mesures m;
    m.zone = zone;
    m.indice = indice;
    m.taille = indice;
    m.largeur = largeur;
    m.minimum = QSize(std::min(largeur, modale::LARGEUR_MIN), modale::HAUTEUR_MIN);
    m.centre = centre;
    return m;
}

QStringList textes(QHBoxLayout* boutons) {
    QStringList sortie;
    for (int i = 0; i < boutons->count(); ++i) {
        if (auto* b = qobject_cast<QPushButton*>(boutons->itemAt(i)->widget())) {
            sortie << b->text();
        } else {
            sortie << QStringLiteral("|");  // the stretch between left and right buttons
        }
    }
    return sortie;
}

}  // namespace

TEST(Ajustement, TailleBorneeALaZoneEtCentree) {
    const QRect zone(0, 0, 1000, 700);
    struct Cas {
        const char* nom;
        QSize indice;
        bool redimensionnee;
        QSize taille;
        int largeur;
        QRect attendu;
    };
    const Cas cas[] = {
        // The hint's height is capped by HAUTEUR_MAX (640), under 658 = 700 x 0.94.
        {"indice trop grand", {1200, 900}, false, {}, 560, {29, 29, 940, 640}},
        // The caller's own height stays, bounded to 94 % of the area.
        {"taille de l'appelant", {300, 200}, true, {1200, 900}, 560, {29, 20, 940, 658}},
        // A small body: the asked width, the minimum height.
        {"petit corps", {200, 100}, false, {}, 560, {219, 229, 560, 240}},
        // A hint wider than the asked width wins.
        {"indice plus large", {700, 500}, false, {}, 560, {149, 99, 700, 500}},
        // A caller's width under the asked one is widened to it.
        {"appelant trop étroit", {}, true, {400, 300}, 560, {219, 199, 560, 300}},
    };
    for (const Cas& c : cas) {
        Mesures m = mesures(zone, c.indice, c.largeur);
        m.redimensionnee = c.redimensionnee;
        if (c.redimensionnee) m.taille = c.taille;
        EXPECT_EQ(modale::geometrie_ajustee(m), c.attendu) << c.nom;
    }
}

TEST(Ajustement, RepousseDansLaZoneSansJamaisEnSortirAGaucheNiEnHaut) {
    // An area that does not start at the origin, as on a second screen under a top bar.
    const QRect zone(100, 50, 1000, 700);
    // Owner near the right edge: pushed back inside, right edge before the area's last column.
    QRect g = modale::geometrie_ajustee(mesures(zone, {200, 100}, 560, QPoint(1090, 400)));
    EXPECT_EQ(g, QRect(539, 280, 560, 240));
    // Owner above and left of the area: pinned to its corner.
    g = modale::geometrie_ajustee(mesures(zone, {200, 100}, 560, QPoint(-500, -500)));
    EXPECT_EQ(g.topLeft(), QPoint(100, 50));
    // Wider than the area (the minimum wins over the bound): at the area's left edge.
    Mesures large = mesures(zone, {200, 100}, 1200);
    large.minimum = QSize(1200, 800);
    g = modale::geometrie_ajustee(large);
    EXPECT_EQ(g, QRect(100, 50, 1200, 800));
    // Without an owner the window is centred on the area.
    g = modale::geometrie_ajustee(mesures(zone, {200, 100}));
    EXPECT_EQ(g, QRect(319, 279, 560, 240));
}

TEST(Dialogue, SOuvreAjusteUneSeuleFoisCentreSurSonProprietaire) {
    QWidget proprietaire;
    proprietaire.setGeometry(40, 30, 600, 400);
    proprietaire.show();
    modale::Dialogue d(QStringLiteral("Nouvelle classe"), QString(), &proprietaire);
    d.corps->addWidget(new QLabel(QStringLiteral("Nom")));
    EXPECT_FALSE(d.est_ajustee());
    d.show();
    EXPECT_TRUE(d.est_ajustee());
    const QRect zone = modale::zone_disponible(&proprietaire);
    const QRect attendu = modale::geometrie_ajustee([&] {
        Mesures m = mesures(zone, d.sizeHint());
        m.centre = proprietaire.frameGeometry().center();
        return m;
    }());
    EXPECT_EQ(d.size(), attendu.size());
    EXPECT_GE(d.width(), 560);
    EXPECT_LE(d.height(), 640);
    EXPECT_GE(d.height(), 240);
    EXPECT_EQ(d.frameGeometry().topLeft(), attendu.topLeft());

    // Shown again after the person moved and sized it: it stays where it was put.
    d.hide();
    d.setGeometry(QRect(5, 6, 400, 300));
    d.show();
    EXPECT_EQ(d.geometry(), QRect(5, 6, 400, 300));
}

TEST(Dialogue, LargeurMinimaleEtCadre) {
    modale::Dialogue etroit(QStringLiteral("Titre"), QString(), nullptr, 300);
    EXPECT_EQ(etroit.minimumSize(), QSize(300, 240));
    EXPECT_EQ(modale::Dialogue(QStringLiteral("T")).minimumSize(), QSize(360, 240));

    // The head's labels are plain text: markup in a title shows as written.
    modale::Dialogue d(QStringLiteral("<b>Élève</b>"), QString());
    EXPECT_EQ(d.titre->objectName(), "TitrePage");
    EXPECT_EQ(d.titre->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.sous_titre->objectName(), "SousTitre");
    EXPECT_TRUE(d.isModal());
    EXPECT_TRUE(d.isSizeGripEnabled());
    d.show();
    EXPECT_FALSE(d.sous_titre->isVisible());
    EXPECT_FALSE(d.bandeau->isVisible());

    d.dire(QStringLiteral("Le nom est obligatoire."));
    EXPECT_TRUE(d.bandeau->isVisible());
    EXPECT_EQ(d.bandeau->texte(), "Le nom est obligatoire.");
    EXPECT_EQ(d.bandeau->ton, "erreur");
    d.dire(QStringLiteral("Enregistré en attente."), QStringLiteral("alerte"));
    EXPECT_EQ(d.bandeau->ton, "alerte");
    d.dire(QString());
    EXPECT_FALSE(d.bandeau->isVisible());
    EXPECT_TRUE(d.isVisible());  // a message never closes the window

    modale::Dialogue avec(QStringLiteral("Titre"), QStringLiteral("Une explication"));
    avec.show();
    EXPECT_TRUE(avec.sous_titre->isVisible());
    EXPECT_TRUE(avec.sous_titre->wordWrap());
}

TEST(Dialogue, BoutonsPlacesEtBoutonParDefaut) {
    modale::Dialogue d(QStringLiteral("Titre"));
    QPushButton* enregistrer = d.bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    QPushButton* supprimer = d.bouton(QStringLiteral("Supprimer"), QStringLiteral("danger"), true);
    QPushButton* aide = d.bouton(QStringLiteral("Aide"), QStringLiteral("discret"), true);
    QPushButton* annuler = d.bouton(QStringLiteral("Annuler"));
    EXPECT_EQ(textes(d.boutons), QStringList({"Aide", "Supprimer", "|", "Enregistrer", "Annuler"}));
    EXPECT_TRUE(enregistrer->isDefault());
    EXPECT_FALSE(supprimer->isDefault());
    EXPECT_FALSE(aide->isDefault());
    EXPECT_EQ(enregistrer->property("role").toString(), "principal");
    EXPECT_EQ(supprimer->property("role").toString(), "danger");
    EXPECT_FALSE(annuler->property("role").isValid());
}

TEST(Page, CorpsEnColonneDeLectureOuPleineLargeur) {
    auto* etroite = new modale::Page(QStringLiteral("Fiche"));
    auto* large = new modale::Page(QStringLiteral("Carte"), QString(), nullptr, modale::COLONNE_DE_LECTURE);
    const auto contenu = [](modale::Page* p) { return p->corps->parentWidget(); };
    EXPECT_EQ(contenu(etroite)->maximumWidth(), 880);
    EXPECT_EQ(contenu(etroite)->objectName(), "CorpsEcran");
    EXPECT_EQ(contenu(etroite)->parentWidget()->objectName(), "CorpsEcran");
    EXPECT_EQ(contenu(large)->maximumWidth(), QWIDGETSIZE_MAX);
    auto* defilant = etroite->findChild<QScrollArea*>();
    ASSERT_NE(defilant, nullptr);
    EXPECT_EQ(defilant->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(defilant->widgetResizable());
    // Wide page: the body fills the width; narrow one: centred in the column.
    etroite->resize(1400, 600);
    etroite->show();
    QApplication::processEvents();
    const QRect corps = contenu(etroite)->geometry();
    EXPECT_EQ(corps.width(), 880);
    EXPECT_NEAR(corps.left(), defilant->viewport()->width() - corps.right() - 1, 1);
    delete etroite;
    delete large;
}
