// CTest label: bureau_usage
// A family created with no network, on the demo school's mirror in a shown workspace whose client
// gets no answer (a write queue keeps what is saved): the « Familles » form filled by clicks and
// typing, « Enregistrer » clicked; the row kept on the workstation shows its name in the list, the
// list's search finds it by that name, and so does the workspace's search.
#include "soutien/banc_des_parcours.h"

#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "ui/cadre/palette.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

// The head's workspace on the demo school's mirror, its client answered by nobody.
struct PosteSansReseau : soutien::PosteSansReseau<essai_commandes::Demo> {
    PosteSansReseau()
        : soutien::PosteSansReseau<essai_commandes::Demo>(essai_commandes::direction(),
                                                          essai_commandes::direction().client->ecole,
                                                          QStringLiteral("parents"), QStringLiteral("sans-reseau")) {}
};

formulaire::FormulaireRessource* formulaire_montre(QWidget& fenetre) {
    for (formulaire::FormulaireRessource* f : fenetre.findChildren<formulaire::FormulaireRessource*>())
        if (f->isVisible() && !f->est_finie()) return f;
    return nullptr;
}

// The rows of the table whose column `colonne` reads `texte`.
int rangs_montrant(QTableView* t, int colonne, const QString& texte) {
    int n = 0;
    for (int l = 0; l < soutien::lignes_du_tableau(t); ++l)
        if (soutien::texte_de_cellule(t, l, colonne) == texte) ++n;
    return n;
}

// The column whose header reads `titre` (the headers are written in capitals).
int colonne_titree(QTableView* t, const QString& titre) {
    for (int c = 0; c < t->model()->columnCount(); ++c)
        if (tableau::titre_de_la_colonne(t, c).compare(titre, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

}  // namespace

TEST(BureauSuiviHorsLigne, UneFamilleCreeeSansReseauSeTrouveParSonNom) {
    PosteSansReseau poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Familles")));
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr);
    cliquer(nouveau);
    ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }));
    formulaire::FormulaireRessource* f = formulaire_montre(e);
    // The whole scope is viewed: the form asks the school first, chosen by typing its name.
    if (selecteur::Selecteur* ecole = f->choix_ecole) {
        int rang = ecole->findData(poste.demo.client->ecole);
        if (rang <= 0) rang = 1;  // the first school after « — »
        ASSERT_TRUE(choisir(ecole, rang)) << ecole->currentText().toStdString();
    }

    const struct {
        const char* cle;
        QString texte;
    } champs[] = {{"prenom", QStringLiteral("Ndeye")},
                  {"nom", QStringLiteral("Quenum")},
                  {"telephone", QStringLiteral("+221 77 410 22 09")}};
    for (const auto& c : champs) {
        SCOPED_TRACE(c.cle);
        auto* champ = qobject_cast<QLineEdit*>(f->widget(QString::fromLatin1(c.cle)));
        ASSERT_NE(champ, nullptr);
        cliquer(champ);
        QTest::keyClicks(champ, c.texte);
        ASSERT_EQ(champ->text(), c.texte);
    }
    QPointer<formulaire::FormulaireRessource> garde(f);
    cliquer(f->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    ASSERT_EQ(poste.file->nombre(), 1) << "the family waits in the queue";
    for (const Json& l : poste.demo.miroir->lister(QStringLiteral("parents"), QString(), Json{{"_local", true}},
                                                   QString(), std::nullopt))
        poste.ecrites << valeurs::texte_ou_vide(l, "id");
    ASSERT_EQ(poste.ecrites.size(), 1);

    const QString nom = QStringLiteral("Ndeye Quenum");
    const int col = colonne_titree(ecran->tableau, QStringLiteral("Parent"));
    ASSERT_GE(col, 0);
    EXPECT_EQ(rangs_montrant(ecran->tableau, col, nom), 1) << "the list shows the family's name";

    // The list's search, typed.
    cliquer(ecran->recherche);
    QTest::keyClicks(ecran->recherche, QStringLiteral("quenum"));
    EXPECT_TRUE(attendre([&] {
        return ecran->tableau->rowCount() >= 1 &&
               rangs_montrant(ecran->tableau, col, nom) == ecran->tableau->rowCount();
    })) << ecran->tableau->rowCount();
    QTest::keyClick(ecran->recherche, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(ecran->recherche, Qt::Key_Delete);

    // The workspace's search, opened by its button, the name typed.
    cliquer(e.bouton_recherche);
    ASSERT_TRUE(attendre([&] { return e.palette && e.palette->isVisible(); }));
    QTest::keyClicks(e.palette->champ, QStringLiteral("Ndeye Quen"));
    EXPECT_TRUE(attendre([&] {
        for (const ::recherche::Resultat& r : e.palette->resultats)
            if (r.ressource == QLatin1String("parents") && r.identifiant == poste.ecrites.value(0)) return true;
        return false;
    })) << "the workspace's search finds the family";
    e.palette->close();
}
