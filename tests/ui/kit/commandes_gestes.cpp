// CTest label: commandes
// Gestures handed to what is in view: through the screen's own buttons, by name then by label,
// never past a hidden or disabled one; and the page keys Esc, Ctrl+F, Ctrl+S, Ctrl+PgDown.
#include "soutien/postes_des_commandes.h"

#include "soutien/clavier_souris.h"
#include "ui/kit/modale.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace essai_commandes;

namespace {

// A screen with named buttons and one labelled button, each counting its presses; it answers no
// gesture itself but remembers the words it was asked.
class EcranABoutons : public ecran::EcranMetier {
public:
    EcranABoutons() : EcranMetier(QStringLiteral("Essai"), nullptr, nullptr) {
        for (const char* nom : {"bouton_pdf", "bouton_imprimer"}) {
            auto* b = new QPushButton(QString::fromLatin1(nom), contenu);
            b->setObjectName(QString::fromLatin1(nom));
            corps->addWidget(b);
            QObject::connect(b, &QPushButton::clicked, [this, nom] { pressions << QString::fromLatin1(nom); });
        }
        exporter = new QPushButton(QStringLiteral("&Exporter le tableau"), contenu);
        corps->addWidget(exporter);
        QObject::connect(exporter, &QPushButton::clicked, [this] { pressions << QStringLiteral("exporter"); });
    }
    // Its two print buttons, in order: the first that can be pressed.
    QAbstractButton* bouton(page::Bouton quoi) const override {
        if (quoi != page::Bouton::imprimer) return nullptr;
        return page::premier_en_vue({findChild<QAbstractButton*>(QStringLiteral("bouton_pdf")),
                                     findChild<QAbstractButton*>(QStringLiteral("bouton_imprimer"))},
                                    this);
    }
    bool executer_commande(const QString& commande) override {
        demandes << commande;
        return false;
    }
    QPushButton* exporter;
    QStringList pressions;
    QStringList demandes;

protected:
    void peupler(const ecran::Demande&) override {}
};

}  // namespace

TEST(Gestes, par_le_bouton_nomme_puis_par_le_libelle_jamais_cache_ni_grise) {
    Hors poste;
    auto espace = poste.espace();
    EcranABoutons e;
    e.findChild<QPushButton*>(QStringLiteral("bouton_pdf"))->hide();
    EXPECT_TRUE(espace->repartiteur().geste_sur(&e, QStringLiteral("pdf")));
    EXPECT_EQ(e.pressions, QStringList{QStringLiteral("bouton_imprimer")});
    EXPECT_EQ(e.demandes, QStringList{QStringLiteral("pdf")});
    // A button nobody hid is pressable though its screen was never shown.
    EXPECT_TRUE(espace->repartiteur().geste_sur(&e, QStringLiteral("exporter")));
    EXPECT_EQ(e.pressions.last(), QStringLiteral("exporter"));
    e.exporter->setEnabled(false);
    EXPECT_FALSE(espace->repartiteur().geste_sur(&e, QStringLiteral("exporter")));
    EXPECT_EQ(annonce(*espace), QStringLiteral("Pas de tableau à exporter ici"));
    // A word without a sentence of absence says nothing.
    espace->barre->contexte(QStringLiteral("contexte"));
    EXPECT_FALSE(espace->repartiteur().geste_sur(&e, QStringLiteral("inconnu")));
    EXPECT_EQ(annonce(*espace), QStringLiteral("contexte"));
    EXPECT_FALSE(espace->repartiteur().geste_sur(nullptr, QStringLiteral("pdf")));
}

TEST(Gestes, ctrl_n_sur_une_liste_sans_creation_le_dit) {
    Demo& poste = direction();
    auto espace = poste.espace();
    QString code;
    for (const QString& c : espace->codes_des_ecrans) {
        if (!code.isEmpty()) break;
        auto* r = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(c));
        if (r && (!r->ressource.creation || r->ressource.lecture_seule)) code = c;
    }
    ASSERT_FALSE(code.isEmpty());
    espace->aller_a(code);
    EXPECT_FALSE(espace->executer(QStringLiteral("nouveau")));
    EXPECT_EQ(annonce(*espace), QStringLiteral("Rien à créer sur cet écran"));
}

TEST(Gestes, echap_et_ctrl_f_sur_une_page_qui_porte_un_ecran) {
    Demo& poste = direction();
    auto espace = poste.espace();
    montrer(*espace);
    const std::vector<Json> classes = poste.miroir->lister(QStringLiteral("classes"));
    ASSERT_FALSE(classes.empty());
    espace->aller_a(QStringLiteral("r:classes"));
    QApplication::processEvents();
    auto* liste = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(QStringLiteral("r:classes")));
    ASSERT_NE(liste, nullptr);
    // The first class's record, from its row and the record button; its « Ouvrir » menu takes
    // « Élèves de la classe ».
    ASSERT_GT(liste->tableau->rowCount(), 0);
    soutien::cliquer_la_cellule(liste->tableau, liste->tableau->model()->index(0, 0));
    ASSERT_NE(liste->bouton_fiche, nullptr);
    soutien::cliquer(liste->bouton_fiche);
    QWidget* fiche = liste->fiche.data();
    ASSERT_NE(fiche, nullptr);
    ASSERT_EQ(espace->ecran_courant(), fiche);
    QPushButton* ouvrir = nullptr;
    for (QPushButton* b : fiche->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Ouvrir") && b->menu()) ouvrir = b;
    ASSERT_NE(ouvrir, nullptr);
    QAction* eleves = nullptr;
    for (QAction* a : ouvrir->menu()->actions())
        if (a->text() == QStringLiteral("Élèves de la classe")) eleves = a;
    ASSERT_NE(eleves, nullptr);
    ASSERT_TRUE(
        soutien::prendre_dans_le_menu(ouvrir->menu(), eleves, ouvrir->mapToGlobal(ouvrir->rect().bottomLeft())));
    auto* page = qobject_cast<ressource::PageDesEnfants*>(espace->ecran_courant());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(espace->repartiteur().cible_des_gestes(), page->ecran);
    EXPECT_TRUE(espace->executer(QStringLiteral("chercher")));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page->ecran->recherche);
    soutien::taper(page->ecran->recherche, QStringLiteral("ab"));
    EXPECT_TRUE(espace->executer(QStringLiteral("echap")));
    EXPECT_TRUE(page->ecran->recherche->text().isEmpty());
    EXPECT_EQ(espace->ecran_courant(), page);
    // Escape closes the page, then the record it was opened from.
    EXPECT_TRUE(espace->executer(QStringLiteral("echap")));
    EXPECT_EQ(espace->ecran_courant(), fiche);
    EXPECT_TRUE(espace->executer(QStringLiteral("echap")));
    EXPECT_EQ(espace->code_courant(), QStringLiteral("r:classes"));
    // On the list itself: the search emptied once, then nothing more to do.
    soutien::taper(liste->recherche, QStringLiteral("zz"));
    EXPECT_TRUE(espace->executer(QStringLiteral("echap")));
    EXPECT_FALSE(espace->executer(QStringLiteral("echap")));
    EXPECT_FALSE(espace->executer(QStringLiteral("fermer")));
}

TEST(Gestes, ctrl_s_presse_le_bouton_par_defaut_de_la_page) {
    Hors poste;
    auto espace = poste.espace();
    QWidget* origine = espace->ecran_courant();
    ASSERT_NE(origine, nullptr);
    auto* page = new modale::Page(QStringLiteral("Essai"), QString(), origine);
    QStringList pressions;
    QPushButton* autre = page->bouton(QStringLiteral("Autre"));
    QPushButton* principal = page->bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    QObject::connect(autre, &QPushButton::clicked, [&] { pressions << QStringLiteral("autre"); });
    QObject::connect(principal, &QPushButton::clicked, [&] { pressions << QStringLiteral("principal"); });
    page->open();
    ASSERT_EQ(espace->ecran_courant(), page);
    EXPECT_TRUE(espace->executer(QStringLiteral("enregistrer")));
    EXPECT_EQ(pressions, QStringList{QStringLiteral("principal")});
    // Its main button greyed: nothing is pressed.
    principal->setEnabled(false);
    EXPECT_FALSE(espace->executer(QStringLiteral("enregistrer")));
    EXPECT_EQ(pressions.size(), 1);
    EXPECT_TRUE(espace->executer(QStringLiteral("fermer")));
    EXPECT_EQ(espace->ecran_courant(), origine);
}

TEST(Gestes, les_entrees_voisines_du_volet_font_le_tour) {
    Demo& poste = direction();
    auto espace = poste.espace();
    // A group of at least five entries.
    const espace::GroupeEtEntrees* choisi = nullptr;
    for (const espace::GroupeEtEntrees& g : std::as_const(espace->groupes))
        if (!choisi && g.second.size() >= 5) choisi = &g;
    ASSERT_NE(choisi, nullptr);
    const QString dernier = choisi->second.last().code;
    espace->aller_a(dernier);
    const QStringList codes = espace->volet->codes();
    ASSERT_EQ(codes.last(), dernier);
    EXPECT_TRUE(espace->executer(QStringLiteral("entree_suivante")));
    EXPECT_EQ(espace->code_courant(), codes.first());
    EXPECT_TRUE(espace->executer(QStringLiteral("entree_precedente")));
    EXPECT_EQ(espace->code_courant(), dernier);
    EXPECT_TRUE(espace->executer(QStringLiteral("entree_precedente")));
    EXPECT_EQ(espace->code_courant(), codes.at(codes.size() - 2));
    // With a page in view, forward lands on the first entry and back on the last.
    auto* page = new modale::Page(QStringLiteral("Essai"), QString(), espace->ecran_courant());
    page->open();
    EXPECT_TRUE(espace->executer(QStringLiteral("entree_suivante")));
    EXPECT_EQ(espace->code_courant(), codes.first());
    page = new modale::Page(QStringLiteral("Essai"), QString(), espace->ecran_courant());
    page->open();
    EXPECT_TRUE(espace->executer(QStringLiteral("entree_precedente")));
    EXPECT_EQ(espace->code_courant(), codes.last());
}
