// CTest label: palette
// What the workspace hands the palette over the demo school (its commands for this person and
// this year), the help page that F1 opens and closes, and the breadcrumb's history menu.
#include "soutien/postes_des_commandes.h"

#include "api/annees.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/aide.h"
#include "ui/cadre/palette.h"
#include "ui/kit/modale.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

using namespace essai_commandes;

namespace {

QStringList ids(const QList<commandes::Commande>& l) {
    QStringList i;
    for (const commandes::Commande& c : l) i << c.id;
    return i;
}

const commandes::Commande* trouver(const QList<commandes::Commande>& l, const QString& id) {
    for (const commandes::Commande& c : l)
        if (c.id == id) return &c;
    return nullptr;
}

QStringList lecture(const widgets::MenuContextuel& menu) {
    QStringList l;
    for (const QAction* a : menu.actions())
        l << (a->isSeparator() ? QStringLiteral("—")
                               : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" [gris]")));
    return l;
}

}  // namespace

TEST(Espace, les_commandes_pour_cette_personne_et_cette_annee) {
    Demo& poste = direction();
    auto espace = poste.espace();
    // A closed year viewed (set after the workspace, whose year selector settles the year it opens on).
    poste.client->annee = annees::AnneeRegardee{.libelle = QStringLiteral("2019-2020"), .cloturee = true};
    const QList<commandes::Commande> toutes = espace->repartiteur().commandes();
    const QStringList liste = ids(toutes);
    int figees = 0, gestes = 0, apres_des_actions_de_ligne = 0;
    // Every screen of the menu, made only now: the commands were listed before any was.
    for (const QString& code_ : espace->codes_des_ecrans) {
        auto* r = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(code_));
        if (!r || !liste.contains(QStringLiteral("aller:") + code_)) continue;
        const bool creable = r->ressource.creation && !r->ressource.lecture_seule;
        if (!r->figee_par_l_annee().isEmpty() && creable) {
            ++figees;
            EXPECT_FALSE(liste.contains(QStringLiteral("nouveau:") + code_)) << code_.toStdString();
        } else if (creable) {
            EXPECT_TRUE(liste.contains(QStringLiteral("nouveau:") + code_)) << code_.toStdString();
        }
        // Every list gesture, frozen or not, by its rank among all the resource's actions.
        for (int rang = 0; rang < r->ressource.actions.size(); ++rang) {
            const ressources::Action& a = r->ressource.actions.at(rang);
            const QString id = QStringLiteral("geste:") + code_ + QLatin1Char(':') + QString::number(rang);
            const commandes::Commande* c = trouver(toutes, id);
            if (a.portee != QStringLiteral("liste")) {
                EXPECT_EQ(c, nullptr) << id.toStdString();
                continue;
            }
            ASSERT_NE(c, nullptr) << id.toStdString();
            EXPECT_EQ(c->libelle, a.libelle + QStringLiteral(" — ") + r->ressource.titre);
            ++gestes;
            if (rang > 0 && r->ressource.actions.at(0).portee != QStringLiteral("liste")) ++apres_des_actions_de_ligne;
        }
    }
    EXPECT_GT(figees, 0);
    EXPECT_GT(gestes, 0);
    (void)apres_des_actions_de_ligne;
    // The report cards keep their class council, frozen year or not.
    if (espace->a_l_ecran(QStringLiteral("r:bulletins"))) {
        EXPECT_TRUE(liste.contains(QStringLiteral("conseil:r:bulletins")));
    }
    ASSERT_GE(poste.compte.ecoles.size(), 2);
    EXPECT_TRUE(liste.contains(QStringLiteral("ecole:") + poste.compte.ecoles.at(1).id));
    poste.client->annee.reset();

    // No account record: no school command, and rights hide nothing.
    espace->compte.reset();
    for (const QString& id : ids(espace->repartiteur().commandes()))
        EXPECT_FALSE(id.startsWith(QStringLiteral("ecole:")));
}

// A list gesture that comes third in its resource's actions, after two row actions, carries the
// rank 2: the classes list given such actions for the test.
TEST(Espace, le_rang_d_un_geste_compte_toutes_les_actions) {
    Demo& poste = direction();
    auto espace = poste.espace();
    static ressources::Ressource classes = *ressources::trouver(QStringLiteral("classes"));
    classes.actions = {
        ressources::Action{.libelle = QStringLiteral("Sur la ligne")},
        ressources::Action{.libelle = QStringLiteral("Sur une autre ligne")},
        ressources::Action{.libelle = QStringLiteral("Sur la liste"), .portee = QStringLiteral("liste")}};
    auto* ecran = new ressource::EcranRessource(classes, poste.client.get(), &poste.capacites, poste.cache.get());
    espace->pages->addWidget(ecran);
    espace->ecrans.insert(QStringLiteral("r:classes"), ecran);
    const QList<commandes::Commande> toutes = espace->repartiteur().commandes();
    const commandes::Commande* geste = trouver(toutes, QStringLiteral("geste:r:classes:2"));
    ASSERT_NE(geste, nullptr);
    EXPECT_EQ(geste->libelle, QStringLiteral("Sur la liste — ") + classes.titre);
    EXPECT_EQ(geste->genre, QStringLiteral("Geste"));
    EXPECT_EQ(trouver(toutes, QStringLiteral("geste:r:classes:0")), nullptr);
    EXPECT_EQ(trouver(toutes, QStringLiteral("geste:r:classes:1")), nullptr);
}

TEST(Espace, deux_annees_la_plus_recente_regardee_seule_l_autre_est_offerte) {
    Demo& poste = direction();
    auto espace = poste.espace();
    const annees::AnneeRegardee nouvelle{.libelle = QStringLiteral("2025-2026"), .active = true};
    const annees::AnneeRegardee ancienne{.libelle = QStringLiteral("2024-2025")};
    essai::acces(*espace)._annees_proposees() = {nouvelle, ancienne};
    poste.client->annee = nouvelle;
    QStringList annees_;
    for (const QString& id : ids(espace->repartiteur().commandes()))
        if (id.startsWith(QStringLiteral("annee:"))) annees_ << id;
    EXPECT_EQ(annees_, QStringList{QStringLiteral("annee:2024-2025")});
    poste.client->annee.reset();
    annees_.clear();
    for (const QString& id : ids(espace->repartiteur().commandes()))
        if (id.startsWith(QStringLiteral("annee:"))) annees_ << id;
    EXPECT_EQ(annees_.size(), 2);
    // A workspace with one year offers none.
    essai::acces(*espace)._annees_proposees() = {nouvelle};
    for (const QString& id : ids(espace->repartiteur().commandes()))
        EXPECT_FALSE(id.startsWith(QStringLiteral("annee:")));
}

TEST(Espace, la_page_d_aide_ses_cartes_et_f1_qui_va_et_revient) {
    Hors poste;
    auto espace = poste.espace();
    soutien::montrer(*espace);
    QWidget* ecran = espace->ecran_courant();
    ASSERT_NE(ecran, nullptr);
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    auto* page = qobject_cast<aide::PageRaccourcis*>(espace->ecran_courant());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->titre_court(), QStringLiteral("Raccourcis"));
    QStringList cartes;
    for (const QLabel* l : page->findChildren<QLabel*>(QStringLiteral("TitreCarte"))) cartes << l->text();
    EXPECT_EQ(cartes, (QStringList{QStringLiteral("Chercher et commander"), QStringLiteral("Naviguer"),
                                   QStringLiteral("Travailler sur un écran"),
                                   QStringLiteral("Travailler sur une liste"), QStringLiteral("Fiches et formulaires"),
                                   QStringLiteral("Le poste"), QStringLiteral("La palette"),
                                   QStringLiteral("Le clic droit"), QStringLiteral("La souris")}));
    const QStringList textes = page->textes();
    EXPECT_EQ(textes.count(QStringLiteral("Ouvrir le groupe n du rail")), 1);
    EXPECT_TRUE(textes.contains(QStringLiteral("Ctrl+1 … Ctrl+9")));
    EXPECT_FALSE(textes.contains(QStringLiteral("Ctrl+2")));
    // The palette's two keys with "ou" between them.
    const qsizetype k = textes.indexOf(QStringLiteral("Ctrl+K"));
    ASSERT_GE(k, 0);
    EXPECT_EQ(textes.at(k + 1), QStringLiteral("ou"));
    EXPECT_EQ(textes.at(k + 2), QStringLiteral("Ctrl+Maj+P"));
    EXPECT_TRUE(page->sous_titre->text().contains(QStringLiteral("Ctrl+K ouvre la palette, F1 cette page.")));
    // F1 again: back to the screen.
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    EXPECT_EQ(espace->ecran_courant(), ecran);

    // Over a record page: the help over it, then back to it.
    auto* fiche = new modale::Page(QStringLiteral("Fiche de Awa Ba"), QString(), ecran);
    fiche->open();
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    ASSERT_NE(qobject_cast<aide::PageRaccourcis*>(espace->ecran_courant()), nullptr);
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    EXPECT_EQ(espace->ecran_courant(), fiche);

    // In the history but not in view: F1 opens a second page.
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    auto* premiere = qobject_cast<aide::PageRaccourcis*>(espace->ecran_courant());
    ASSERT_NE(premiere, nullptr);
    soutien::touche(Qt::Key_Left, Qt::AltModifier, espace.get());  // back
    EXPECT_EQ(espace->ecran_courant(), fiche);
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    auto* seconde = qobject_cast<aide::PageRaccourcis*>(espace->ecran_courant());
    ASSERT_NE(seconde, nullptr);
    EXPECT_NE(seconde, premiere);
    // F1 once more closes it, back to the record page.
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    EXPECT_EQ(espace->ecran_courant(), fiche);
}

TEST(Espace, le_menu_de_l_historique_du_fil) {
    Hors poste;
    auto espace = poste.espace();
    soutien::montrer(*espace);
    ASSERT_EQ(espace->historique.size(), 1);
    const QString a = espace->libelle_de(espace->historique.at(0).code).second;
    std::unique_ptr<widgets::MenuContextuel> un(espace->repartiteur().menu_du_fil());
    EXPECT_EQ(lecture(*un), (QStringList{QStringLiteral("Précédent [gris]"), QStringLiteral("Suivant [gris]"),
                                         QStringLiteral("—"), QStringLiteral("• ") + a + QStringLiteral(" [gris]")}));

    // A, B, then a page P opened from B.
    QString code_b;
    for (const QString& code : espace->codes_des_ecrans)
        if (code != espace->historique.at(0).code && espace->libelle_de(code).second != code) code_b = code;
    ASSERT_FALSE(code_b.isEmpty());
    espace->aller_a(code_b);
    const QString b = espace->libelle_de(code_b).second;
    const QString long_titre = QStringLiteral("Fiche de l'élève Aminata Coulibaly, classe de 6e A, année 2025");
    auto* p = new modale::Page(long_titre, QString(), espace->ecran_courant());
    p->open();
    const QString court = long_titre.left(39) + QStringLiteral("…");
    std::unique_ptr<widgets::MenuContextuel> trois(espace->repartiteur().menu_du_fil());
    EXPECT_EQ(lecture(*trois),
              (QStringList{QStringLiteral("Précédent"), QStringLiteral("Suivant [gris]"), QStringLiteral("—"),
                           QStringLiteral("• ") + court + QStringLiteral(" [gris]"), QStringLiteral("   ") + b,
                           QStringLiteral("   ") + a}));
    EXPECT_EQ(trois->libelles(), (QStringList{QStringLiteral("Précédent"), QStringLiteral("Suivant"), court, b, a}));
    // Back to B: the mark moves, P stays above it and brings the same page back.
    soutien::touche(Qt::Key_Left, Qt::AltModifier, espace.get());
    std::unique_ptr<widgets::MenuContextuel> retour(espace->repartiteur().menu_du_fil());
    EXPECT_EQ(lecture(*retour).at(1), QStringLiteral("Suivant"));
    EXPECT_EQ(lecture(*retour).at(4), QStringLiteral("• ") + b + QStringLiteral(" [gris]"));
    // The menu shown under the breadcrumb (the right click's popup, which the workspace does not
    // open on the offscreen platform), its entry reached by the arrows and taken by Return.
    ASSERT_TRUE(soutien::prendre_dans_le_menu(retour.get(), retour->entree(court),
                                              espace->fil->mapToGlobal(QPoint(0, espace->fil->height()))));
    EXPECT_EQ(espace->ecran_courant(), p);
    // The help page's step reads "Raccourcis".
    QApplication::setActiveWindow(espace.get());
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    std::unique_ptr<widgets::MenuContextuel> aide_(espace->repartiteur().menu_du_fil());
    EXPECT_EQ(aide_->libelles().at(2), QStringLiteral("Raccourcis"));
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    EXPECT_EQ(espace->ecran_courant(), p);
}
