// CTest label: fiche_decrite
// The actions at the foot of a described record: modify first, drawn as the main button but
// never pressed by Enter; one menu button per menu name; what the person's rights, the place of
// the window and the workspace's screens hide; the cut at 100 entries; document paths that would
// take the account's token elsewhere; what each click emits, on records opened from their list in
// a workspace over a bare server.
#include "ui/fiche/commun.h"

#include "soutien/espace_ouvert.h"
#include "soutien/fiche_sur_serveur_nu.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using essai_fiche::Espace;
using essai_fiche::pied;
using essai_fiche::Signaux;
using fiche_decrite::FicheDecrite;

namespace {

QString M(const char* s) { return QString::fromUtf8(s); }

QPushButton* bouton_de(const FicheDecrite& f, const QString& texte) {
    for (QPushButton* b : f.boutons_gestes)
        if (b->text() == texte) return b;
    return nullptr;
}

const Json GESTES = Json::array(
    {Json{{"type", "document"}, {"libelle", "Imprimer la fiche"}, {"chemin", "/ressources/classes/7/fiche/"}},
     Json{{"type", "ressource"},
          {"libelle", "Élèves"},
          {"menu", "Ouvrir"},
          {"ressource", "eleves"},
          {"defauts", {{"_filtre", {{"classe", "7"}}}, {"_titre", "6e A"}}}},
     Json{{"type", "modifier"}, {"libelle", "Modifier"}, {"ressource", "classes"}, {"id", 12}},
     Json{{"type", "fiche"}, {"libelle", ""}, {"id", 31}, {"fiche", "enseignant"}},
     Json{{"type", "ressource"},
          {"libelle", "Appel du jour"},
          {"menu", "Ouvrir"},
          {"ressource", ""},
          {"dans_l_espace", true},
          {"defauts", {{"_entree", "appel"}, {"classe", "7"}}}},
     Json{{"type", "ressource"},
          {"libelle", "Bulletins"},
          {"menu", "Ouvrir"},
          {"ressource", "bulletins"},
          {"droits", {"scolarite"}},
          {"defauts", {{"_filtre", {{"classe", "7"}}}}}},
     Json{{"type", "document"}, {"libelle", "Ailleurs"}, {"chemin", "https://ailleurs.example/x.pdf"}},
     Json{{"type", "document"}, {"libelle", "Remonte"}, {"chemin", "/ressources/../x/"}},
     Json{{"type", "inconnu"}, {"libelle", "Rien"}}});

// The row of the list whose record each case serves.
const Json SIX_A = Json{{"id", "7"}, {"nom_complet", "6e A"}};

Json fiche_avec(const Json& gestes) { return Json{{"tete", {{"titre", "6e A"}}}, {"gestes", gestes}}; }

}  // namespace

TEST(GestesDeFiche, ordre_menus_et_ce_que_chaque_clic_emet) {
    soutien::ServeurDeFiche serveur;
    serveur.servir(QStringLiteral("/enseignants/7/"), fiche_avec(GESTES));
    soutien::EspaceDeFiche poste(serveur,
                                 {QStringLiteral("enseignants"), QStringLiteral("eleves"), QStringLiteral("bulletins")},
                                 QSize(1280, 800), {QStringLiteral("appel")});
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(e.a_l_ecran(QStringLiteral("appel")));
    FicheDecrite* f = poste.ouvrir<FicheDecrite>(QStringLiteral("enseignants"), SIX_A);
    ASSERT_NE(f, nullptr);
    Signaux s(f);
    // Modify first, then the server's order; the "Ouvrir" menu at the place of its first action;
    // unsafe documents absent; the stretch, then "Fermer".
    EXPECT_EQ(pied(*f),
              (QStringList{QStringLiteral("Modifier"), QStringLiteral("Imprimer la fiche"), QStringLiteral("Ouvrir"),
                           QStringLiteral("fiche"), QStringLiteral("Rien"), QStringLiteral("Fermer")}));
    EXPECT_TRUE(f->boutons->itemAt(5)->spacerItem());
    QPushButton* modifier = bouton_de(*f, QStringLiteral("Modifier"));
    ASSERT_TRUE(modifier);
    EXPECT_EQ(modifier->property("role").toString(), QStringLiteral("principal"));
    EXPECT_FALSE(modifier->isDefault());
    QPushButton* ouvrir = bouton_de(*f, QStringLiteral("Ouvrir"));
    ASSERT_TRUE(ouvrir && ouvrir->menu());
    QStringList entrees;
    for (QAction* a : ouvrir->menu()->actions()) entrees << a->text();
    EXPECT_EQ(entrees, (QStringList{M("Élèves"), QStringLiteral("Appel du jour"), QStringLiteral("Bulletins")}));

    // Enter does not press "Modifier". Each click then, and the person back on the record by
    // « Précédent » wherever the workspace went.
    f->setFocus();
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_TRUE(s.modifier.empty());
    QTest::mouseClick(modifier, Qt::LeftButton);
    EXPECT_EQ(s.modifier,
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("classes"), QStringLiteral("12")}}));
    ASSERT_TRUE(poste.revenir_a(f));
    QTest::mouseClick(bouton_de(*f, QStringLiteral("fiche")), Qt::LeftButton);
    EXPECT_EQ(s.fiches,
              (std::vector<std::pair<QString, QString>>{{QStringLiteral("enseignant"), QStringLiteral("31")}}));
    EXPECT_NE(e.ecran_courant(), f);
    ASSERT_TRUE(poste.revenir_a(f));
    QTest::mouseClick(bouton_de(*f, QStringLiteral("Imprimer la fiche")), Qt::LeftButton);
    EXPECT_EQ(s.documents, (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral("/ressources/classes/7/fiche/"), M("Imprimer la fiche · 6e A")}}));
    ASSERT_TRUE(poste.revenir_a(f));
    QTest::mouseClick(bouton_de(*f, QStringLiteral("Rien")), Qt::LeftButton);
    EXPECT_EQ(e.ecran_courant(), f);
    ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(ouvrir, QStringLiteral("Appel du jour")));
    EXPECT_EQ(e.code_courant(), QStringLiteral("appel"));
    ASSERT_TRUE(poste.revenir_a(f));
    ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(ouvrir, M("Élèves")));
    EXPECT_NE(e.ecran_courant(), f);
    ASSERT_EQ(s.ressources.size(), 2u);
    EXPECT_EQ(s.ressources[0].first, QString());
    EXPECT_EQ(s.ressources[0].second, (QVariantMap{{QStringLiteral("_entree"), QStringLiteral("appel")},
                                                   {QStringLiteral("classe"), QStringLiteral("7")}}));
    EXPECT_EQ(s.ressources[1].first, QStringLiteral("eleves"));
    EXPECT_EQ(s.ressources[1].second.value(QStringLiteral("_filtre")).toMap(),
              (QVariantMap{{QStringLiteral("classe"), QStringLiteral("7")}}));
    EXPECT_EQ(s.ressources[1].second.value(QStringLiteral("_titre")).toString(), QStringLiteral("6e A"));
    EXPECT_EQ(s.modifier.size() + s.fiches.size() + s.documents.size(), 3u);

    // Drawn again by F5: the same buttons, not twice.
    ASSERT_TRUE(poste.revenir_a(f));
    soutien::actualiser(e);
    EXPECT_EQ(serveur.lectures(QStringLiteral("/enseignants/7/")), 2u);
    EXPECT_EQ(pied(*f).size(), 6);
    EXPECT_EQ(f->boutons_gestes.size(), 5);
    QPointer<FicheDecrite> garde(f);
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(!garde || garde->est_finie());
}

TEST(GestesDeFiche, droits_place_et_ecrans_de_l_espace) {
    struct Cas {
        const char* nom;
        bool dans_l_espace;
        QStringList ecrans;
        std::optional<QSet<QString>> droits;
        QStringList menu;
    };
    const std::vector<Cas> cas = {
        // No opener: what leads into the workspace goes; a resource action without that flag stays.
        {"seule", false, {}, std::nullopt, {M("Élèves"), QStringLiteral("Bulletins")}},
        // In the workspace: only the screens it has; rights hide what they do not reach.
        {"espace",
         true,
         {QStringLiteral("r:eleves"), QStringLiteral("r:bulletins")},
         std::nullopt,
         {M("Élèves"), QStringLiteral("Bulletins")}},
        {"sans_appel",
         true,
         {QStringLiteral("appel"), QStringLiteral("r:bulletins")},
         QSet<QString>{},
         {QStringLiteral("Appel du jour")}},
        {"scolarite",
         true,
         {QStringLiteral("appel"), QStringLiteral("r:bulletins")},
         QSet<QString>{QStringLiteral("scolarite")},
         {QStringLiteral("Appel du jour"), QStringLiteral("Bulletins")}},
    };
    for (const Cas& c : cas) {
        // The workspace's screens: the teachers' list and those of the case, the call when listed.
        QStringList ressources{QStringLiteral("enseignants")};
        QStringList fonctions;
        for (const QString& code : c.ecrans)
            if (code.startsWith(QStringLiteral("r:")))
                ressources << code.mid(2);
            else
                fonctions << code;
        soutien::ServeurDeFiche serveur(c.droits);
        serveur.servir(QStringLiteral("/enseignants/7/"), fiche_avec(GESTES));
        std::unique_ptr<soutien::EspaceDeFiche> poste;
        Espace espace;
        espace.ecrans = c.ecrans;
        api::client::ClientApi client = serveur.client();
        QPointer<FicheDecrite> f;
        if (c.dans_l_espace && (!c.droits || !c.droits->isEmpty())) {
            poste = std::make_unique<soutien::EspaceDeFiche>(serveur, ressources, QSize(1280, 800), fonctions);
            f = poste->ouvrir<FicheDecrite>(QStringLiteral("enseignants"), SIX_A);
        } else {
            // Outside any workspace, or under rights that open no list: no person opens the record
            // so; it is read as its opener reads it.
            f = new FicheDecrite(QStringLiteral("enseignant"), QStringLiteral("7"), QStringLiteral("6e A"), &client,
                                 nullptr, nullptr, c.droits, c.dans_l_espace ? &espace : nullptr);
            f->charger();
        }
        ASSERT_TRUE(f) << c.nom;
        QStringList menu;
        if (QPushButton* o = bouton_de(*f, QStringLiteral("Ouvrir")))
            for (QAction* a : o->menu()->actions()) menu << a->text();
        EXPECT_EQ(menu, c.menu) << c.nom;
        EXPECT_TRUE(bouton_de(*f, QStringLiteral("Modifier"))) << c.nom;
        QTest::keyClick(f, Qt::Key_Escape);
        EXPECT_TRUE(!f || f->est_finie()) << c.nom;
        if (!poste) delete f.data();
    }

    // 150 entries: the first 100 only are candidates, whatever the rights hide among them.
    Json nombreux = Json::array();
    for (int i = 0; i < 150; ++i)
        nombreux.push_back(Json{{"type", "fiche"},
                                {"libelle", "G" + std::to_string(i)},
                                {"fiche", "eleve"},
                                {"id", i},
                                {"droits", i < 10 ? Json::array({"direction"}) : Json::array()}});
    soutien::ServeurDeFiche serveur(QSet<QString>{QStringLiteral("scolarite")});
    serveur.servir(QStringLiteral("/enseignants/7/"), fiche_avec(nombreux));
    soutien::EspaceDeFiche poste(serveur, {QStringLiteral("enseignants")});
    FicheDecrite* f = poste.ouvrir<FicheDecrite>(QStringLiteral("enseignants"), SIX_A);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->boutons_gestes.size(), 90);
    EXPECT_EQ(f->boutons_gestes.first()->text(), QStringLiteral("G10"));
    EXPECT_EQ(f->boutons_gestes.last()->text(), QStringLiteral("G99"));
}
