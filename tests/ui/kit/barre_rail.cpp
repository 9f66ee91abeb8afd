// CTest label: kit_cadre
// The status bar and the icon rail.
#include "soutien/clavier_souris.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QSpacerItem>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using widgets::BarreEtat;
using widgets::Rail;

// The announcements' timers, fired by hand.
struct Minuteries {
    // Entries stay in the order they were armed and firing one does not remove it, so the index a
    // test uses is the rank of the announcement since the bar got this timer.
    std::vector<std::pair<int, std::function<void()>>> armees;
    // The returned function holds a pointer to this object, so the object must outlive the bar's
    // use of it: the test declares it before the bar, which is then destroyed first.
    BarreEtat::Minuterie minuterie() {
        return [this](int duree, std::function<void()> fin) { armees.emplace_back(duree, std::move(fin)); };
    }
    // With at(), a rank that no announcement armed throws and fails the test, where [] would read
    // past the end.
    void finir(size_t i) { armees.at(i).second(); }
};

// The version has its own zone but is left out of texte(): the bar shows "v1.0.0" while texte()
// gives just "● En ligne".
TEST(BarreEtat, une_barre_neuve_dit_en_ligne_sans_la_version) {
    const theme::Theme& t = theme::Theme::actuel();
    BarreEtat barre(QStringLiteral("1.0.0"));
    EXPECT_EQ(barre.objectName(), QStringLiteral("BarreEtat"));
    EXPECT_EQ(barre.height(), BarreEtat::HAUTEUR);
    EXPECT_EQ(barre.texte(), QStringLiteral("● En ligne"));
    EXPECT_EQ(barre.zone_version()->text(), QStringLiteral("v1.0.0"));
    // The whole sheet is compared, so a change in the order or spacing of its properties fails
    // here even when the look is the same.
    EXPECT_EQ(barre.zone_liaison()->styleSheet(), QStringLiteral("font-size: 11px; color: ") + t.ok + QLatin1Char(';'));
    EXPECT_EQ(barre.zone_version()->styleSheet(),
              QStringLiteral("font-family: ") + theme::familles(t.police_chiffre).join(QStringLiteral(", ")) +
                  QStringLiteral("; font-size: 11px; color: ") + t.texte_tenu + QLatin1Char(';'));
    EXPECT_TRUE(barre.zone_contexte()->text().isEmpty());
    EXPECT_TRUE(barre.zone_file()->text().isEmpty());

    // Without a version the zone stays empty: no lone "v" is shown.
    BarreEtat sans;
    EXPECT_TRUE(sans.zone_version()->text().isEmpty());
    QLayout* rangee = sans.layout();
    // The count is asserted because itemAt() returns null past the end, and the next lines go
    // through item 5.
    ASSERT_EQ(rangee->count(), 7);
    ASSERT_NE(rangee->itemAt(5)->spacerItem(), nullptr);
    EXPECT_EQ(rangee->itemAt(5)->sizeHint().width(), 12);
    EXPECT_EQ(rangee->contentsMargins(), QMargins(14, 0, 14, 0));
}

// The caller gives the words and the bar adds the "● " before them. The state chooses the ink: the
// alert colour for "hors-ligne", the error colour for "panne".
TEST(BarreEtat, la_liaison_prend_l_encre_de_son_etat) {
    const theme::Theme& t = theme::Theme::actuel();
    BarreEtat barre;
    barre.liaison(QStringLiteral("hors-ligne"), QStringLiteral("Établissement injoignable"));
    EXPECT_EQ(barre.zone_liaison()->text(), QStringLiteral("● Établissement injoignable"));
    // The colour closes the style sheet, so comparing the end checks the ink without repeating the
    // font size.
    EXPECT_TRUE(barre.zone_liaison()->styleSheet().endsWith(t.alerte + QLatin1Char(';')));
    barre.liaison(QStringLiteral("panne"), QStringLiteral("Session perdue"));
    EXPECT_TRUE(barre.zone_liaison()->styleSheet().endsWith(t.erreur + QLatin1Char(';')));
}

// One refused write is enough to turn the ink from alert to error, however many are waiting.
TEST(BarreEtat, la_file_dit_les_ecritures_en_attente_et_refusees) {
    const theme::Theme& t = theme::Theme::actuel();
    struct Cas {
        int attente;
        int refusees;
        QString texte;
        QString encre;
    };
    // The noun is said once. With 17 waiting and 1 refused the second part is just "1 refusée";
    // with nothing waiting the refused part carries it, "1 écriture refusée". Each number sets its
    // own plural.
    const std::vector<Cas> cas = {
        {0, 0, QString(), t.alerte},
        {1, 0, QStringLiteral("1 écriture en attente"), t.alerte},
        {17, 0, QStringLiteral("17 écritures en attente"), t.alerte},
        {17, 1, QStringLiteral("17 écritures en attente · 1 refusée"), t.erreur},
        {3, 2, QStringLiteral("3 écritures en attente · 2 refusées"), t.erreur},
        {0, 1, QStringLiteral("1 écriture refusée"), t.erreur},
        {0, 2, QStringLiteral("2 écritures refusées"), t.erreur},
    };
    // One bar goes through all the rows, so each call to file() must replace the text and the ink
    // left by the row before.
    BarreEtat barre(QStringLiteral("2.1.0"));
    barre.contexte(QStringLiteral("Lycée Horizon · 2025-2026"));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte.toStdString());
        barre.file(c.attente, c.refusees);
        EXPECT_EQ(barre.zone_file()->text(), c.texte);
        EXPECT_EQ(barre.zone_file()->styleSheet(),
                  QStringLiteral("font-size: 11px; font-weight: 500; color: ") + c.encre + QLatin1Char(';'));
        // An empty queue adds no separator: the first row must end at "2025-2026", with no " · "
        // hanging after it. The version stays out here too.
        const QString attendu = QStringLiteral("● En ligne · Lycée Horizon · 2025-2026") +
                                (c.texte.isEmpty() ? QString() : QStringLiteral(" · ") + c.texte);
        EXPECT_EQ(barre.texte(), attendu);
    }
}

TEST(BarreEtat, une_annonce_rend_le_contexte_a_la_fin_de_son_delai_si_elle_est_encore_la) {
    Minuteries m;
    BarreEtat barre;
    // The timer must be in place before the first announcement, or that one would not be recorded
    // and the ranks below would shift.
    barre.poser_la_minuterie(m.minuterie());
    // Before any context: the text shown now comes back.
    barre.annoncer(QStringLiteral("Rien à actualiser ici"));
    EXPECT_EQ(barre.zone_contexte()->text(), QStringLiteral("Rien à actualiser ici"));
    m.finir(0);
    EXPECT_TRUE(barre.zone_contexte()->text().isEmpty());
    // 4000 ms is the delay when the caller gives none. The entry can still be read after it was
    // fired.
    EXPECT_EQ(m.armees.at(0).first, 4000);

    barre.contexte(QStringLiteral("6e A"));
    barre.annoncer(QStringLiteral("Première"));
    // This one covers "Première", yet what comes back at its end must be "6e A": the bar remembers
    // the context, not the text it replaced.
    barre.annoncer(QStringLiteral("Seconde"), 6000);
    EXPECT_EQ(m.armees.at(2).first, 6000);
    m.finir(1);  // the first delay ends while the second is shown: nothing changes
    EXPECT_EQ(barre.zone_contexte()->text(), QStringLiteral("Seconde"));
    EXPECT_EQ(barre.texte(), QStringLiteral("● En ligne · Seconde"));
    m.finir(2);
    EXPECT_EQ(barre.zone_contexte()->text(), QStringLiteral("6e A"));

    // The same text twice: the first delay already gives the context back.
    barre.annoncer(QStringLiteral("Même"));
    // Ranks 3 and 4 are now both armed with the same text, so the end of rank 3 finds its own
    // words on show and clears them. Rank 4 is never fired.
    barre.annoncer(QStringLiteral("Même"));
    m.finir(3);
    EXPECT_EQ(barre.zone_contexte()->text(), QStringLiteral("6e A"));

    // A context given during an announcement shows at once and stays.
    barre.annoncer(QStringLiteral("Annonce"));
    barre.contexte(QStringLiteral("6e B"));
    EXPECT_EQ(barre.zone_contexte()->text(), QStringLiteral("6e B"));
    // The rank is 5 because the two "Même" took 3 and 4. Its text is no longer shown, so its end
    // must leave "6e B" alone.
    m.finir(5);
    EXPECT_EQ(barre.zone_contexte()->text(), QStringLiteral("6e B"));
}

// No timer is injected here, so the bar's own one runs on the event loop. The bar is held by
// pointer so that it can be destroyed while a delay is pending.
TEST(BarreEtat, avec_la_vraie_minuterie_et_une_barre_disparue_rien_ne_casse) {
    auto barre = std::make_unique<BarreEtat>();
    barre->contexte(QStringLiteral("Contexte"));
    barre->annoncer(QStringLiteral("Vite"), 1);
    QElapsedTimer montre;
    montre.start();
    // The loop ends as soon as the context is back. After 2 s it gives up, and the check below
    // reports the failure.
    while (barre->zone_contexte()->text() != QStringLiteral("Contexte") && montre.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    EXPECT_EQ(barre->zone_contexte()->text(), QStringLiteral("Contexte"));
    barre->annoncer(QStringLiteral("Trop tard"), 1);
    // No event is processed between the announcement and this line, so the 1 ms delay is still
    // pending when the bar goes. The 30 ms of events that follow let it run out; the test passes
    // if nothing crashes.
    barre.reset();
    montre.restart();
    while (montre.elapsed() < 30) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    SUCCEED();
}

// Records the rail's signals in the order they come. The connections hold a pointer to this
// object, so it must not be copied or moved once built.
struct Ecoute {
    std::vector<QString> changes;
    std::vector<std::pair<QString, QPoint>> menus;
    explicit Ecoute(Rail& rail) {
        QObject::connect(&rail, &Rail::change, [this](const QString& cle) { changes.push_back(cle); });
        QObject::connect(&rail, &Rail::menu_demande,
                         [this](const QString& cle, const QPoint& p) { menus.emplace_back(cle, p); });
    }
};

// The event goes straight to the button with no mouse press before it, so a change of the active
// entry could come only from the handling of the menu. sendEvent() returns once it is handled, so
// a local event is enough.
void clic_droit(QWidget* bouton) {
    QContextMenuEvent evenement(QContextMenuEvent::Mouse, QPoint(5, 6), bouton->mapToGlobal(QPoint(5, 6)));
    QApplication::sendEvent(bouton, &evenement);
}

TEST(Rail, la_premiere_entree_est_cochee_sans_signal_et_les_clics_parlent) {
    Rail rail;
    // Connected before the first entry is added, so that a signal sent by its automatic check
    // would be recorded.
    Ecoute ecoute(rail);
    EXPECT_EQ(rail.objectName(), QStringLiteral("Rail"));
    EXPECT_EQ(rail.minimumWidth(), Rail::LARGEUR);
    EXPECT_TRUE(rail.cles().isEmpty());
    EXPECT_TRUE(rail.active().isEmpty());
    EXPECT_FALSE(rail.trait().has_value());

    QPushButton* accueil =
        rail.entree(QStringLiteral("accueil"), QIcon(QPixmap(8, 8)), QStringLiteral("Accueil (Ctrl+1)"));
    // Given no tooltip, the entry falls back on its key.
    QPushButton* eleves = rail.entree(QStringLiteral("eleves"));
    EXPECT_TRUE(accueil->isChecked());
    EXPECT_FALSE(eleves->isChecked());
    EXPECT_EQ(rail.active(), QStringLiteral("accueil"));
    EXPECT_TRUE(ecoute.changes.empty());
    EXPECT_EQ(accueil->objectName(), QStringLiteral("BoutonRail"));
    EXPECT_EQ(accueil->iconSize(), QSize(19, 19));
    EXPECT_EQ(accueil->toolTip(), QStringLiteral("Accueil (Ctrl+1)"));
    EXPECT_EQ(eleves->toolTip(), QStringLiteral("eleves"));
    EXPECT_EQ(rail.cles(), (QStringList{QStringLiteral("accueil"), QStringLiteral("eleves")}));
    EXPECT_EQ(rail.bouton(QStringLiteral("eleves")), eleves);

    soutien::montrer(rail);
    soutien::cliquer(accueil);  // the active entry speaks again
    soutien::cliquer(eleves);
    EXPECT_EQ(ecoute.changes, (std::vector<QString>{QStringLiteral("accueil"), QStringLiteral("eleves")}));
    EXPECT_EQ(rail.active(), QStringLiteral("eleves"));
    EXPECT_FALSE(accueil->isChecked());

    clic_droit(accueil);
    ASSERT_EQ(ecoute.menus.size(), 1u);
    EXPECT_EQ(ecoute.menus[0].first, QStringLiteral("accueil"));
    // The signal carries a point on the screen, not one in the button, so a menu can be opened
    // there directly.
    EXPECT_EQ(ecoute.menus[0].second, accueil->mapToGlobal(QPoint(5, 6)));
    EXPECT_EQ(rail.active(), QStringLiteral("eleves"));
    EXPECT_EQ(ecoute.changes.size(), 2u);

    // Marking from code speaks not; an unknown key changes nothing.
    rail.choisir(QStringLiteral("accueil"));
    EXPECT_EQ(rail.active(), QStringLiteral("accueil"));
    rail.choisir(QStringLiteral("inconnue"));
    EXPECT_EQ(rail.active(), QStringLiteral("accueil"));
    EXPECT_EQ(ecoute.changes.size(), 2u);
    // An unknown key gives null, so a caller must test the result before using it.
    EXPECT_EQ(rail.bouton(QStringLiteral("inconnue")), nullptr);
}

// A tool has no key: it is missing from cles(), and neither a left nor a right click on it sends a
// signal of the rail.
TEST(Rail, un_outil_ne_devient_jamais_l_entree_active) {
    Rail rail;
    Ecoute ecoute(rail);
    rail.entree(QStringLiteral("accueil"));
    QPushButton* mode = rail.outil(QIcon(), QStringLiteral("Mode clair ou sombre"));
    mode->setText(QStringLiteral("◐"));
    EXPECT_FALSE(mode->isCheckable());
    soutien::montrer(rail);
    soutien::cliquer(mode);
    clic_droit(mode);
    EXPECT_TRUE(ecoute.changes.empty());
    EXPECT_TRUE(ecoute.menus.empty());
    EXPECT_EQ(rail.active(), QStringLiteral("accueil"));
    EXPECT_EQ(rail.cles(), QStringList{QStringLiteral("accueil")});
    EXPECT_EQ(mode->toolTip(), QStringLiteral("Mode clair ou sombre"));
}

TEST(Rail, un_seul_ressort_pose_par_le_premier_bouton_du_bas) {
    Rail rail;
    // The last argument sends the entry to the bottom. Adding it first puts the stretch at index
    // 0, and "accueil", added later, lands below it: entries meant for the top must be added
    // before any bottom one.
    rail.entree(QStringLiteral("profil"), QIcon(), QString(), true);
    QPushButton* haut = rail.entree(QStringLiteral("accueil"));
    rail.outil(QIcon(), QStringLiteral("Replier"));
    rail.separateur();
    QLayout* v = rail.layout();
    int ressorts = 0;
    for (int i = 0; i < v->count(); ++i) {
        QSpacerItem* s = v->itemAt(i)->spacerItem();
        // The fixed 8 px gaps of the separator are spacer items too; the vertical expansion tells
        // the stretch from them.
        if (s && s->expandingDirections() & Qt::Vertical) ++ressorts;
    }
    EXPECT_EQ(ressorts, 1);
    EXPECT_NE(v->itemAt(0)->spacerItem(), nullptr);  // the stretch first: every button below it
    EXPECT_GT(v->indexOf(haut), 0);
    // The separator: 8 px, the line, 8 px, at the end.
    const int n = v->count();
    EXPECT_EQ(v->itemAt(n - 2)->widget()->objectName(), QStringLiteral("Separateur"));
    EXPECT_EQ(v->itemAt(n - 2)->widget()->size(), QSize(26, 1));
    EXPECT_EQ(v->itemAt(n - 1)->sizeHint().height(), 8);
    EXPECT_EQ(v->itemAt(n - 3)->sizeHint().height(), 8);
}

TEST(Rail, le_trait_d_accent_se_peint_contre_le_bord_a_hauteur_de_l_entree_active) {
    const theme::Theme& t = theme::Theme::actuel();
    Rail rail;
    rail.entree(QStringLiteral("accueil"));
    QPushButton* eleves = rail.entree(QStringLiteral("eleves"));
    rail.resize(Rail::LARGEUR, 400);
    soutien::montrer(rail);
    soutien::cliquer(eleves);
    ASSERT_TRUE(rail.trait().has_value());
    const QRectF trait = *rail.trait();
    EXPECT_EQ(trait.left(), 0);
    EXPECT_EQ(trait.width(), 3);
    EXPECT_EQ(trait.height(), 18);
    // The line is centred on the button: one at y = 50 and 40 px high would give 50 + 11 = 61.
    // Dividing by 2.0 keeps the half pixel of an odd height.
    EXPECT_DOUBLE_EQ(trait.top(), eleves->y() + (eleves->height() - 18) / 2.0);
    QImage image(rail.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    rail.render(&image);
    const QColor encre = widgets::couleur(t.est_sombre() ? t.accent_doux : t.accent);
    // Column 1 lies inside the 3 px line. The next check reads the same column 3 px above its top,
    // so a line drawn down the whole rail would fail.
    EXPECT_EQ(QColor(image.pixel(1, static_cast<int>(trait.center().y()))).rgb(), encre.rgb());
    EXPECT_NE(QColor(image.pixel(1, static_cast<int>(trait.top()) - 3)).rgb(), encre.rgb());
}

}  // namespace
