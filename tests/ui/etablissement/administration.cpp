// CTest label: administration
// The administration summary on its own: its ten doors at the first opening without network or
// kept answer, the figures and the subtitle a served view gives (years closed, active, closed
// and active, none active, none at all; one account; nothing to say), the cards that never show
// a figure, nine doors when the workspace has no year transition, and a failed reload that takes
// the figures away and leaves the subtitle.
// No workspace opens over a bare server: the screen is loaded and read again here as the workspace
// loads it on opening and reads it again on F5; its doors are clicked.
#include "ui/etablissement/administration.h"

#include "soutien/serveur_json.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/cache.h"
#include "ui/kit/portes.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>

namespace {

using portes::Place;
using ui::etablissement::EcranAdministration;

// Read from the label on screen, so the tests compare the displayed text and not a value worked
// out again from the view.
QString sous_titre(const EcranAdministration& e) { return e.entete->sous_titre->text(); }

// In reading order: the tests turn an index into a place, three doors to a row. "Passage d'année"
// at index 4 goes to row 1, column 1, and "Mon profil" at index 9 stands alone on row 3. Moving a
// title here changes the expected grid.
const QStringList DIX = {"Configuration",      "Utilisateurs",    "Rôles et accès",
                         "Années scolaires",   "Passage d'année", "Périodes de notation",
                         "Vacances et congés", "Modèles de paie", "Identité de l'établissement",
                         "Mon profil"};

// The figures shown, by card title; a card without figure is absent.
std::map<QString, QString> figures(const EcranAdministration& e) {
    std::map<QString, QString> f;
    // The title is the key, so two cards with the same title would count once, with the later
    // figure.
    for (const auto* c : e.cartes)
        if (const auto n = portes::chiffre(c)) f[portes::titre(c)] = *n;
    return f;
}

// The two flags are independent: a year may be both active and closed, which one of the cases
// below relies on.
Json annee(const char* libelle, bool active, bool cloturee, int periodes) {
    return Json{{"libelle", libelle}, {"active", active}, {"cloturee", cloturee}, {"periodes", periodes}};
}

// `roles` is a number of entries, not a list: 4 gives r0 to r3, and the card is expected to show
// "4". With 0 the array stays empty and the card shows no figure.
Json vue(const char* ecole, int comptes, int roles, Json annees) {
    Json r = Json::array();
    for (int i = 0; i < roles; ++i)
        r.push_back(Json{{"code", "r" + std::to_string(i)}, {"libelle", "R"}, {"comptes", 1}});
    return Json{{"ecole_nom", ecole}, {"utilisateurs", comptes}, {"roles", r}, {"annees", std::move(annees)}};
}

void montrer(EcranAdministration& e) {
    e.resize(1024, 600);
    e.show();
    // Lets the pending show and layout events run before the test goes on.
    QApplication::processEvents();
}

// Both sources of an answer are empty: the client points at a local port where no server is
// expected, and the cache lies in a new temporary folder. The doors must be drawn all the same,
// since they do not depend on the view.
TEST(AdministrationSeule, premiere_ouverture_sans_reseau_ni_memoire) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("vide"));
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    EcranAdministration e(&client, nullptr, &cache);
    montrer(e);
    EXPECT_EQ(e.grille->count(), 0);  // nothing before the first load
    EXPECT_EQ(e.titre(), QStringLiteral("Administration"));
    e.charger();
    EXPECT_FALSE(e.servi.has_value());
    QList<Place> attendu;
    for (int i = 0; i < DIX.size(); ++i) attendu.append({i / 3, i % 3, DIX[i]});
    EXPECT_EQ(portes::places(e.grille), attendu);
    EXPECT_TRUE(figures(e).empty());
    EXPECT_EQ(e.bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
    EXPECT_TRUE(sous_titre(e).isEmpty());
    // Connected before the clicks, so its first entry is the first door opened. The size is
    // asserted because the next line indexes into the list.
    QSignalSpy ouvertes(&e, &EcranAdministration::ouvrir_entree);
    ASSERT_TRUE(portes::ouvrir(e.grille, QStringLiteral("Mon profil")));
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes[0][0].toString(), QStringLiteral("profil"));
    ASSERT_TRUE(portes::ouvrir(e.grille, QStringLiteral("Configuration")));
    EXPECT_EQ(ouvertes.last()[0].toString(), QStringLiteral("configuration"));
    // The sentence under the title is found by object name inside the card, which keeps the search
    // away from the other cards' labels.
    const auto* phrase = portes::carte(e.grille, QStringLiteral("Vacances et congés"))->findChild<QLabel*>("SousTitre");
    EXPECT_EQ(phrase->text(), QStringLiteral("Ce qui ferme l'école, et pour qui \u2014 à annoncer."));
}

// A zero is left out, not drawn as "0". With two active years the first in the list wins, so
// 2026-2027 with 0 periods gives no period figure, although the other has 3. With none active, the
// years card shows how many years there are, here 2, and the subtitle drops the 0 accounts.
TEST(AdministrationSeule, les_chiffres_et_le_sous_titre_d_une_vue_servie) {
    const struct {
        const char* nom;
        Json vue;
        std::map<QString, QString> chiffres;
        QString sous_titre;
    } cas[] = {
        {"une close, une active",
         vue("Les Filaos", 12, 4,
             Json::array({annee("2024-2025", false, true, 3), annee("2025-2026", true, false, 3)})),
         {{"Utilisateurs", "12"},
          {"Rôles et accès", "4"},
          {"Années scolaires", "2025-2026"},
          {"Périodes de notation", "3"}},
         "Les Filaos · 12 comptes · année 2025-2026"},
        {"l'active close",
         vue("Les Filaos", 12, 0, Json::array({annee("2025-2026", true, true, 2)})),
         {{"Utilisateurs", "12"}, {"Années scolaires", "2025-2026"}, {"Périodes de notation", "2"}},
         "Les Filaos · 12 comptes · année 2025-2026 · clôturée"},
        {"deux actives",
         vue("Les Filaos", 3, 1, Json::array({annee("2026-2027", true, false, 0), annee("2025-2026", true, false, 3)})),
         {{"Utilisateurs", "3"}, {"Rôles et accès", "1"}, {"Années scolaires", "2026-2027"}},
         "Les Filaos · 3 comptes · année 2026-2027"},
        {"aucune active",
         vue("Les Filaos", 0, 0, Json::array({annee("2024-2025", false, true, 3), annee("2023-2024", false, true, 3)})),
         {{"Années scolaires", "2"}},
         "Les Filaos · aucune année active"},
        {"un compte, aucune année",
         vue("Les Filaos", 1, 0, Json::array()),
         {{"Utilisateurs", "1"}},
         "Les Filaos · 1 comptes"},
        {"rien à dire", vue("", 0, 0, Json::array()), {}, "Aucun compte rattaché à cette école."},
    };
    soutien::ServeurJson serveur;
    // One screen serves all the cases, without a cache: a figure left over from the case before
    // would break the equality of the maps.
    EcranAdministration e(&serveur.client, nullptr);
    montrer(e);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur.servir(c.vue);
        e.recharger();
        ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
        EXPECT_EQ(sous_titre(e), c.sous_titre);
        EXPECT_EQ(figures(e), c.chiffres);
        // No set of openable codes was given, so all ten doors stay whatever the view holds.
        EXPECT_EQ(e.grille->count(), 10);
    }
}

TEST(AdministrationSeule, sans_passage_d_annee_neuf_portes) {
    soutien::ServeurJson serveur(vue("Les Filaos", 12, 4, Json::array({annee("2025-2026", true, false, 3)})));
    EcranAdministration e(&serveur.client, nullptr);
    montrer(e);
    QSet<QString> codes;
    // Built from the screen's own entries, so that the year transition is the one code missing.
    for (const auto& p : EcranAdministration::ENTREES()) codes.insert(p.code);
    codes.remove(QStringLiteral("passage_annee"));
    ASSERT_TRUE(e.veut_les_codes_ouvrables());
    // Given before the load, because the load is what draws the doors.
    e.poser_codes_ouvrables(codes);
    e.charger();
    QStringList neuf = DIX;
    neuf.removeAll(QStringLiteral("Passage d'année"));
    QList<Place> attendu;
    // The doors close up and leave no hole: "Périodes de notation" moves from index 5 (row 1,
    // column 2) to index 4 (row 1, column 1).
    for (int i = 0; i < neuf.size(); ++i) attendu.append({i / 3, i % 3, neuf[i]});
    EXPECT_EQ(portes::places(e.grille), attendu);
    EXPECT_EQ(attendu[4], (Place{1, 1, QStringLiteral("Périodes de notation")}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.grille->columnStretch(i), 1);
}

TEST(AdministrationSeule, un_rechargement_refuse_ote_les_chiffres_et_garde_le_sous_titre) {
    soutien::ServeurJson serveur(vue("Les Filaos", 12, 4, Json::array({annee("2025-2026", true, false, 3)})));
    EcranAdministration e(&serveur.client, nullptr);
    montrer(e);
    e.charger();
    // Accounts, roles, active year and periods. Without these four figures first, finding none
    // after the refusal would prove nothing.
    ASSERT_EQ(figures(e).size(), 4u);
    const QString phrase = sous_titre(e);
    const QByteArray corps = R"({"detail": "Votre compte n'a pas le droit d'ouvrir « Administration »."})";
    // The length is taken from the QByteArray, so it counts bytes: each accented letter and
    // guillemet takes two in UTF-8, and a count of characters would cut the body short.
    serveur.repondre("HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nConnection: close\r\n"
                     "Content-Length: " +
                     QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
    e.recharger();
    EXPECT_TRUE(figures(e).empty());
    // The refusal costs the figures, not the doors, which can still be opened.
    EXPECT_EQ(e.grille->count(), 10);
    EXPECT_EQ(sous_titre(e), phrase);
    // The server's "detail" is shown word for word after the prefix.
    EXPECT_EQ(e.bandeau->texte(),
              QStringLiteral("L'établissement a répondu : Votre compte n'a pas le droit d'ouvrir « Administration »."));
}

}  // namespace

namespace {

// The width the screen gets in a 1024 × 600 window beside the rail and the side panel; over the
// whole scope a year's label carries its school's initials.
TEST(AdministrationSeule, trois_colonnes_egales_dans_la_largeur_d_une_petite_fenetre) {
    soutien::ServeurJson serveur(
        vue("Toutes les écoles", 8, 5,
            Json::array({annee("2026-2027 · LBK", true, false, 3), annee("2025-2026 · LBK", false, true, 3)})));
    const soutien::ThemePose theme(QStringLiteral("sombre"));
    EcranAdministration e(&serveur.client, nullptr);
    e.resize(730, 560);
    e.show();
    e.charger();
    ASSERT_TRUE(e.servi.has_value());
    // The load redraws the cards; their geometry is measured only after the layout has had its
    // turn.
    QApplication::processEvents();
    EXPECT_EQ(portes::chiffre(portes::carte(e.grille, QStringLiteral("Années scolaires"))),
              QStringLiteral("2026-2027 · LBK"));
    EXPECT_FALSE(e.defilement->horizontalScrollBar()->isVisible());
    for (const auto* c : std::as_const(e.cartes)) {
        SCOPED_TRACE(portes::titre(c).toStdString());
        // One pixel of tolerance, since the width shared out may not divide by three.
        EXPECT_NEAR(c->width(), e.cartes.first()->width(), 1);
        EXPECT_LE(c->mapTo(e.contenu, QPoint(c->width(), 0)).x(), e.defilement->viewport()->width());
        // The right edge of each label, in the card's coordinates: in a card 230 wide, a label at
        // x = 16 and 220 wide would end at 236 and fail.
        for (const auto* l : c->findChildren<QLabel*>())
            EXPECT_LE(l->mapTo(c, QPoint(l->width(), 0)).x(), c->width()) << l->text().toStdString();
    }
}

}  // namespace
