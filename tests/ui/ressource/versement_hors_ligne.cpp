// CTest label: bureau_usage_suite
// A payment recorded with no network, on the demo school's mirror in a shown workspace whose client
// gets no answer (a write queue keeps it): « Encaissements », « Nouveau », the pupil chosen by
// typing, the amount, month and year typed, « Espèces », « Enregistrer ». Before its replay the
// list already shows its pupil, class, mode and status, as the server would, and the queue names it
// by its pupil.
#include "caisse_commun.h"

#include "api/enseignant.h"
#include "api/recus.h"
#include "socle/erreurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/jour_des_essais.h"
#include "ui/kit/nombre.h"
#include "ui/ressource/ressource.h"

#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// The first school of the mirror, whose receipt book was opened at an earlier payment made with
// the network.
QString ecole_au_recu(essai_commandes::Demo& demo) {
    QString ecole;
    for (const Json& l : demo.miroir->lister(QStringLiteral("ecoles")))
        if (ecole.isEmpty()) ecole = valeurs::texte_ou_vide(l, "id");
    recus::assurer(*demo.client, ecole, demo.miroir->dossier());
    return ecole;
}

struct PosteSansReseau : soutien::PosteSansReseau<essai_commandes::Demo> {
    PosteSansReseau()
        : soutien::PosteSansReseau<essai_commandes::Demo>(
              essai_commandes::direction(), ecole_au_recu(essai_commandes::direction()),
              QStringLiteral("encaissements"), QStringLiteral("sans-reseau-versement")) {}
};

}  // namespace

TEST(BureauVersementHorsLigne, UnVersementGardeSurLePosteMontreSonEleveSaClasseEtSonMode) {
    PosteSansReseau poste;
    espace::Espace& e = *poste.e;
    ASSERT_FALSE(poste.ecole.isEmpty());
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Encaissements")));
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr);
    cliquer(nouveau);
    ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }));
    FormulaireRessource* f = formulaire_montre(e);

    // A pupil of the school, by his enrolment.
    Json inscription;
    for (const Json& i : poste.demo.miroir->lister(QStringLiteral("inscriptions"), poste.ecole))
        if (inscription.is_null() && texte_de(i, "statut") == QLatin1String("validee")) inscription = i;
    ASSERT_FALSE(inscription.is_null());
    auto* eleve = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("inscription")));
    ASSERT_TRUE(choisir_la_donnee(eleve, texte_de(inscription, "id"))) << eleve->currentText().toStdString();
    auto* type = qobject_cast<QComboBox*>(f->widget(QStringLiteral("type_paiement")));
    ASSERT_NE(type, nullptr);
    if (type->currentData().toString() != QLatin1String("mensualite")) {
        ASSERT_TRUE(choisir_au_clavier(type, type->findData(QStringLiteral("mensualite"))));
    }
    ASSERT_TRUE(taper_dans_le_champ(f, "montant", QStringLiteral("4321")));
    ASSERT_TRUE(taper_dans_le_champ(f, "mois", QStringLiteral("3")));
    ASSERT_TRUE(taper_dans_le_champ(f, "annee", QString::number(soutien::aujourdhui_a_l_ecole().year())));
    ASSERT_TRUE(taper_especes(f));
    QPointer<FormulaireRessource> garde(f);
    cliquer(f->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    ASSERT_EQ(poste.file->nombre(), 1) << "the payment waits in the queue";
    // The queue, and a refusal at its replay, name it by its pupil.
    EXPECT_EQ(poste.file->file().front().libelle,
              QStringLiteral("Encaissements : ") + texte_de(inscription, "eleve_nom"));

    const std::vector<Json> locales = poste.demo.miroir->lister(QStringLiteral("encaissements"), QString(),
                                                                Json{{"_local", true}}, QString(), std::nullopt);
    for (const Json& l : locales) poste.ecrites << texte_de(l, "id");
    ASSERT_EQ(locales.size(), 1u);
    const Json& l = locales.front();
    EXPECT_EQ(texte_de(l, "eleve_nom"), texte_de(inscription, "eleve_nom")) << l.dump();
    EXPECT_EQ(texte_de(l, "classe_nom"), texte_de(inscription, "classe_nom")) << l.dump();
    EXPECT_EQ(texte_de(l, "mode_libelle"), QStringLiteral("Espèces")) << l.dump();
    EXPECT_EQ(texte_de(l, "statut_libelle"), QStringLiteral("Payé")) << l.dump();

    // The list shows them on its row.
    int ligne = -1;
    for (std::size_t r = 0; r < ecran->lignes.size(); ++r)
        if (texte_de(ecran->lignes[r], "id") == texte_de(l, "id")) ligne = static_cast<int>(r);
    ASSERT_GE(ligne, 0);
    QStringList montres;
    for (int c = 0; c < ecran->tableau->columnCount(); ++c)
        montres << soutien::texte_de_cellule(ecran->tableau, ligne, c);
    for (const QString& attendu :
         {texte_de(inscription, "eleve_nom"), texte_de(inscription, "classe_nom"), QStringLiteral("Espèces")})
        EXPECT_TRUE(montres.contains(attendu)) << attendu.toStdString() << " in " << montres.join('|').toStdString();
}
