// CTest label: fiche_decrite
// The path of each record type, the document paths a record may hand over, and the drawing of
// records a bare server serves, each opened from its list in a workspace over that server: the
// head, tabs skipping what they do not know, the caps on figures and rows, tones, table heights,
// rows that lead somewhere (and the person back by « Précédent »), and a redraw by F5 that adds
// nothing.
#include "ui/fiche/commun.h"

#include "soutien/fiche_sur_serveur_nu.h"
#include "ui/kit/outils.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using essai_fiche::colonne;
using essai_fiche::double_clic;
using essai_fiche::pied;
using essai_fiche::Signaux;
using essai_fiche::titres_des_onglets;
using fiche_decrite::FicheDecrite;

namespace {

// Turns the UTF-8 text of the case tables into a `QString`; `QStringLiteral` accepts literals
// only, not the `const char*` members of a structure.
QString M(const char* s) { return QString::fromUtf8(s); }

// Builds a table block of `rangs` rows, "Ligne 0", "Ligne 1" and so on, each with its number.
// `liens` goes by rank: the entry at position i belongs to row i, and it may be shorter than the
// rows.
Json tableau_de(int rangs, Json liens = Json::array()) {
    Json lignes = Json::array();
    for (int i = 0; i < rangs; ++i) lignes.push_back(Json::array({"Ligne " + std::to_string(i), i}));
    return Json{{"type", "tableau"}, {"titre", "T"}, {"colonnes", {"Nom", "N"}}, {"lignes", lignes}, {"liens", liens}};
}

// The teacher whose row the list shows, whose record each case serves.
const Json AWA = Json{{"id", "7"}, {"nom_complet", "Awa"}};

// Wraps the blocks in a document with a single tab. The explicit `Json::array` matters, as a bare
// braced list can be taken for an object when its elements look like key and value pairs.
Json un_onglet(Json blocs) { return Json{{"onglets", Json::array({Json{{"titre", "Profil"}, {"blocs", blocs}}})}}; }

}  // namespace

TEST(FicheDecrite, chemins_de_chaque_type_et_de_chaque_document) {
    struct Cas {
        const char* type;
        const char* id;
        const char* chemin;
    };
    // "personnel" keeps its form where the other types take an "s", even an unknown one such as
    // "a/b". The type and the identifier are each encoded to remain one segment of the path: left
    // as it is, "1?x=2#f" would open a query and a fragment, and ".." would climb to the parent
    // path.
    for (const Cas& c : std::vector<Cas>{{"personnel", "12", "/personnel/12/"},
                                         {"parent", "12", "/parents/12/"},
                                         {"enseignant", "12", "/enseignants/12/"},
                                         {"inscription", "12", "/inscriptions/12/"},
                                         {"enseignant", "a/b", "/enseignants/a%2Fb/"},
                                         {"enseignant", "1?x=2#f", "/enseignants/1%3Fx%3D2%23f/"},
                                         {"enseignant", "..", "/enseignants/%2E%2E/"},
                                         {"a/b", "7", "/a%2Fbs/7/"}})
        EXPECT_EQ(fiche_decrite::chemin_de(M(c.type), M(c.id)), M(c.chemin)) << c.type << " " << c.id;

    struct Document {
        const char* chemin;
        bool sur;
    };
    // An accepted path starts with a single slash and may carry a query. Refused are a full
    // address, a double slash (which names another host), a parent segment whether plain or
    // encoded in either letter case, an encoded slash, a backslash, a path without its leading
    // slash, and an empty one.
    for (const Document& d : std::vector<Document>{{"/ressources/classes/7/fiche/", true},
                                                   {"/enseignants/7/fiche/?format=pdf", true},
                                                   {"https://ailleurs.example/x.pdf", false},
                                                   {"//ailleurs.example/x.pdf", false},
                                                   {"/ressources/../x/", false},
                                                   {"/ressources/%2e%2E/x/", false},
                                                   {"/ressources/a%2Fb/", false},
                                                   {"ressources/x/", false},
                                                   {"/ressources\\x/", false},
                                                   {"", false}})
        EXPECT_EQ(fiche_decrite::chemin_sur(M(d.chemin)), d.sur) << d.chemin;
}

TEST(FicheDecrite, un_document_vide_garde_le_libelle_de_l_ouvreur) {
    soutien::ServeurDeFiche serveur;
    serveur.servir(QStringLiteral("/enseignants/7/"), Json::object());
    soutien::EspaceDeFiche poste(serveur, {QStringLiteral("enseignants"), QStringLiteral("parents")});
    // The served document is an empty object, so the name can only come from the row that opened
    // the record.
    FicheDecrite* f = poste.ouvrir<FicheDecrite>(QStringLiteral("enseignants"),
                                                 Json{{"id", "7"}, {"nom_complet", "Awa Diallo Traoré"}});
    ASSERT_NE(f, nullptr);
    // The listener is attached once the record is open, so it records nothing of the first
    // reading; the single network signal expected further down belongs to F5.
    Signaux s(f);
    // Read once, at the record's path.
    EXPECT_EQ(serveur.lectures(QStringLiteral("/enseignants/7/")), 1u) << serveur.requetes().join(u'\n').toStdString();
    EXPECT_EQ(f->nom->text(), M("Awa Diallo Traoré"));
    EXPECT_TRUE(f->sous_nom->text().isEmpty());
    EXPECT_TRUE(f->etat->isHidden());
    // Two initials at most, from the first two words: "Awa Diallo Traoré" gives AD, and "Mme
    // Diallo" later gives MD.
    EXPECT_EQ(f->photo->text(), QStringLiteral("AD"));
    EXPECT_EQ(f->onglets->count(), 0);
    EXPECT_EQ(pied(*f), QStringList{QStringLiteral("Fermer")});
    EXPECT_TRUE(f->bandeau->isHidden());

    // A state without tone is neutral; a head title replaces the label (F5 reads it again); no
    // label at all: "Fiche", "?".
    serveur.servir(QStringLiteral("/enseignants/7/"),
                   Json{{"tete", {{"titre", "Mme Diallo"}, {"etat", {{"texte", "En poste"}}}}}});
    // The answer was replaced at the same path, so this second reading is what brings the new
    // head.
    soutien::actualiser(*poste.e);
    EXPECT_EQ(serveur.lectures(QStringLiteral("/enseignants/7/")), 2u);
    EXPECT_EQ(s.reseau, (std::vector<std::pair<bool, QString>>{{true, QString()}}));
    EXPECT_EQ(f->nom->text(), QStringLiteral("Mme Diallo"));
    EXPECT_FALSE(f->etat->isHidden());
    EXPECT_EQ(f->etat->text(), QStringLiteral("En poste"));
    EXPECT_EQ(f->etat->ton, QStringLiteral("neutre"));
    EXPECT_EQ(f->photo->text(), QStringLiteral("MD"));
    QTest::keyClick(f, Qt::Key_Escape);
    // The body is valid JSON but no object, and the row has no `nom_complet` either: neither
    // source gives a label. The window title then falls back on "Fiche" while the name itself
    // stays empty.
    serveur.servir(QStringLiteral("/parents/8/"), std::string("null"));
    FicheDecrite* sans_nom = poste.ouvrir<FicheDecrite>(QStringLiteral("parents"), Json{{"id", "8"}});
    ASSERT_NE(sans_nom, nullptr);
    EXPECT_EQ(serveur.lectures(QStringLiteral("/parents/8/")), 1u);
    EXPECT_EQ(sans_nom->windowTitle(), QStringLiteral("Fiche"));
    EXPECT_TRUE(sans_nom->nom->text().isEmpty());
    EXPECT_EQ(sans_nom->photo->text(), QStringLiteral("?"));
}

TEST(FicheDecrite, les_blocs_inconnus_sont_passes_et_les_plafonds_tenus) {
    // Eight figures go over the cap of six, and the second has an empty value, to be shown as a
    // dash.
    Json huit = Json::array();
    for (int i = 1; i <= 8; ++i)
        huit.push_back(Json{{"libelle", "F" + std::to_string(i)}, {"valeur", i == 2 ? "" : "9"}});
    soutien::ServeurDeFiche serveur;
    serveur.servir(
        QStringLiteral("/enseignants/7/"),
        un_onglet(Json::array(
            {Json{{"type", "champs"}, {"titre", "A"}, {"champs", {{"Nom", "Awa"}, {"Seul"}, {"Un", "Deux", "Trois"}}}},
             Json{{"type", "inconnu"}, {"titre", "X"}}, Json{{"titre", "sans type"}},
             Json{{"type", "champs"}, {"titre", "B"}, {"champs", Json::array()}},
             Json{{"type", "chiffres"}, {"chiffres", huit}}, tableau_de(150),
             Json{{"type", "tableau"}, {"colonnes", Json::array()}, {"lignes", {{"x"}}}},
             Json{{"type", "tableau"}, {"colonnes", {"a"}}, {"lignes", Json::array()}, {"vide", "Personne."}}})));
    soutien::EspaceDeFiche poste(serveur, {QStringLiteral("enseignants")});
    FicheDecrite* f = poste.ouvrir<FicheDecrite>(QStringLiteral("enseignants"), AWA);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(titres_des_onglets(*f), QStringList{QStringLiteral("Profil")});
    QWidget* page = f->onglets->widget(0);
    // Eight blocks are served. One has an unknown type and one has none, which leaves six widgets;
    // the stretch at the end counts as a layout item too, hence seven. The indexes used below
    // follow that order.
    auto* v = qobject_cast<QVBoxLayout*>(page->layout());
    ASSERT_TRUE(v);
    // Two field cards, the figures, three table cards, then the stretch: nothing for the unknown blocks.
    ASSERT_EQ(v->count(), 7);
    auto* a = qobject_cast<widgets::Carte*>(v->itemAt(0)->widget());
    auto* b = qobject_cast<widgets::Carte*>(v->itemAt(1)->widget());
    ASSERT_TRUE(a && b);
    QStringList textes;
    // The title comes first, then labels in capitals, each with its value. A field with no value,
    // `{"Seul"}`, shows a dash, and the third element of `{"Un", "Deux", "Trois"}` is dropped.
    for (QLabel* l : a->findChildren<QLabel*>()) textes << l->text();
    EXPECT_EQ(textes, (QStringList{QStringLiteral("A"), QStringLiteral("NOM"), QStringLiteral("Awa"),
                                   QStringLiteral("SEUL"), M("—"), QStringLiteral("UN"), QStringLiteral("Deux")}));
    const QList<widgets::CarteChiffre*> chiffres = v->itemAt(2)->widget()->findChildren<widgets::CarteChiffre*>();
    ASSERT_EQ(chiffres.size(), 6);
    QStringList libres;
    // `chiffres[1]` is F2, the figure whose value was sent empty.
    for (QLabel* l : chiffres[1]->findChildren<QLabel*>()) libres << l->text();
    EXPECT_TRUE(libres.contains(M("—")));
    QTableWidget* t = v->itemAt(3)->widget()->findChild<QTableWidget*>();
    ASSERT_TRUE(t);
    // Of the 150 rows sent, 100 are drawn, and the table stops at a height of 360 instead of
    // growing with them.
    EXPECT_EQ(t->rowCount(), 100);
    EXPECT_EQ(t->height(), 360);
    // Item 4 has a row but no column, item 5 has a column but no row: neither draws a table. The
    // first shows the default text, the second the text sent in its `vide`.
    for (int i : {4, 5}) {
        EXPECT_FALSE(v->itemAt(i)->widget()->findChild<QTableWidget*>());
        QStringList avis;
        for (QLabel* l : v->itemAt(i)->widget()->findChildren<QLabel*>()) avis << l->text();
        EXPECT_TRUE(avis.contains(i == 4 ? M("Rien à montrer.") : M("Personne.")))
            << avis.join(QLatin1Char('|')).toStdString();
    }
}

TEST(FicheDecrite, cellules_tons_hauteurs_et_lignes_qui_menent) {
    // The rows are uneven on purpose: the second has a cell beyond the three columns, the third
    // has only its first cell. The links are a record with a numeric identifier, a resource with a
    // textual one, and a record without any.
    const Json cellules =
        Json{{"type", "tableau"},
             {"colonnes", {"Nom", "Etat", "N"}},
             {"lignes",
              {{"Awa", Json{{"texte", "Payé"}, {"ton", "mint"}}, Json{{"texte", "1 500"}, {"nombre", 1}}},
               {Json{{"texte", "Bina"}, {"fort", true}}, Json{{"texte", "ok"}, {"ton", "ok"}}, 12.0, "en trop"},
               {"Cheick"}}},
             {"liens",
              {Json{{"fiche", "enseignant"}, {"id", 31}}, Json{{"ressource", "enseignants"}, {"id", "31"}},
               Json{{"fiche", "eleve"}}}}};
    // Twelve rows with two null links, so no row of this table leads anywhere.
    Json douze = tableau_de(12, Json::array({nullptr, nullptr}));
    soutien::ServeurDeFiche serveur;
    serveur.servir(QStringLiteral("/enseignants/7/"), un_onglet(Json::array({cellules, douze})));
    soutien::EspaceDeFiche poste(serveur, {QStringLiteral("enseignants")}, QSize(1024, 600));
    FicheDecrite* ouverte = poste.ouvrir<FicheDecrite>(QStringLiteral("enseignants"), AWA);
    ASSERT_NE(ouverte, nullptr);
    FicheDecrite& f = *ouverte;
    Signaux s(&f);
    const QList<QTableWidget*> tables = f.onglets->widget(0)->findChildren<QTableWidget*>();
    ASSERT_EQ(tables.size(), 2);
    QTableWidget* t = tables[0];
    // Three rows fit in 146, while the twelve of the other table reach the same limit of 360 as
    // the long table of the previous case.
    EXPECT_EQ(t->height(), 146);
    EXPECT_EQ(tables[1]->height(), 360);
    EXPECT_EQ(colonne(t, 0), (QStringList{QStringLiteral("Awa"), QStringLiteral("Bina"), QStringLiteral("Cheick")}));
    // A cell object shows its `texte`, not its `nombre`: "1 500" and not 1. The number 12.0 keeps
    // its decimal, the short row gets an empty cell, and the surplus "en trop" adds no column.
    EXPECT_EQ(colonne(t, 2), (QStringList{QStringLiteral("1 500"), QStringLiteral("12.0"), QString()}));
    EXPECT_EQ(t->columnCount(), 3);
    // The tone sent as "mint" is stored as "ok", whereas "ok" sent as a tone is not recognised and
    // leaves the role empty, as the next line checks.
    EXPECT_EQ(t->item(0, 1)->data(tableau::ROLE_TON).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(t->item(1, 1)->data(tableau::ROLE_TON).toString().isEmpty());
    // The column holding numbers is aligned to the right, its heading included.
    EXPECT_TRUE(t->item(0, 2)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(t->horizontalHeaderItem(2)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(t->property("etire").toInt(), 0);
    // The hint about double-clicking appears only on the table that has rows to follow.
    EXPECT_EQ(t->toolTip(), fiche_decrite::DOUBLE_CLIC);
    EXPECT_TRUE(tables[1]->toolTip().isEmpty());

    // Each row follows its link: a record, a resource on its row, nothing without an identifier.
    // Where the workspace went, the person comes back to this record by the key « Précédent ».
    espace::Espace& e = *poste.e;
    // Following a link leaves this record, so it has to be shown again before the next gesture on
    // its tables.
    const auto revenir = [&] { return poste.revenir_a(&f); };
    double_clic(t, 0);
    EXPECT_NE(e.ecran_courant(), &f);
    ASSERT_TRUE(revenir());
    double_clic(t, 1);
    EXPECT_EQ(e.code_courant(), QStringLiteral("r:enseignants"));
    ASSERT_TRUE(revenir());
    // A link without identifier, then a null link: both leave the person where they are, so no
    // return is needed between the two.
    double_clic(t, 2);
    double_clic(tables[1], 0);
    EXPECT_EQ(e.ecran_courant(), &f);
    // Four double clicks gave one record signal and one resource signal. The numeric identifier 31
    // arrives as text.
    EXPECT_EQ(s.fiches,
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("enseignant"), QStringLiteral("31")}}));
    ASSERT_EQ(s.ressources.size(), 1u);
    EXPECT_EQ(s.ressources[0].first, QStringLiteral("enseignants"));
    EXPECT_EQ(s.ressources[0].second, (QVariantMap{{QStringLiteral("_voir"), QStringLiteral("31")}}));
    // Enter on a chosen row too; the menu of a row that leads nowhere has no "Ouvrir".
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(t->model()->index(0, 0)).center());
    // The click before this only chose the first row; Enter then follows the same link as the
    // double click, which brings the record signals to two.
    EXPECT_TRUE(gestes_tests::taper(t, Qt::Key_Return));
    EXPECT_EQ(s.fiches.size(), 2u);
    ASSERT_TRUE(revenir());
    const QPoint troisieme = t->visualRect(t->model()->index(2, 0)).center();
    // `visualRect` is in the viewport's coordinates, so the event is sent to the viewport, with
    // the same point mapped to the screen as its global position.
    QContextMenuEvent clic_droit(QContextMenuEvent::Mouse, troisieme, t->viewport()->mapToGlobal(troisieme));
    QCoreApplication::sendEvent(t->viewport(), &clic_droit);
    widgets::MenuContextuel* menu = widgets::dernier_menu(t);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->libelles().contains(QStringLiteral("Ouvrir")));
    EXPECT_TRUE(menu->libelles().contains(QStringLiteral("Copier la ligne")));
    const QPoint premiere = t->visualRect(t->model()->index(0, 0)).center();
    QContextMenuEvent sur_la_premiere(QContextMenuEvent::Mouse, premiere, t->viewport()->mapToGlobal(premiere));
    QCoreApplication::sendEvent(t->viewport(), &sur_la_premiere);
    // The menu is looked up again after the second right click, since `menu` was obtained for the
    // third row.
    ASSERT_TRUE(widgets::dernier_menu(t));
    EXPECT_EQ(widgets::dernier_menu(t)->libelles().first(), QStringLiteral("Ouvrir"));

    // Drawn again by F5: the same tabs and tables, no more.
    soutien::actualiser(e);
    // One reading at the opening and one for F5: the three returns to the record did not ask the
    // server again.
    EXPECT_EQ(serveur.lectures(QStringLiteral("/enseignants/7/")), 2u);
    EXPECT_EQ(f.onglets->count(), 1);
    // `findChildren` would also count tables left over from the first drawing, so two means that
    // the old ones are gone.
    EXPECT_EQ(f.onglets->widget(0)->findChildren<QTableWidget*>().size(), 2);
}
