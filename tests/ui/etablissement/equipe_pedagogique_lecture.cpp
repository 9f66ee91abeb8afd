// CTest label: equipe_pedagogique
// The teaching-team screen as it reads the mirror: the subtitle of a class with its subjects and
// holders, a level without subjects, no class at all, no mirror; a holder and a head teacher who
// are not among the listed teachers shown by name, and left as they are by a save; the counts and
// the closing sentences in French.
#include "equipe_pedagogique_poste.h"
#include "soutien/clavier_souris.h"

#include <QHeaderView>
#include <QLabel>

#include <set>

namespace {

using namespace essai_equipe;

const QString CLASSE = QStringLiteral("6e année A");

TEST(EquipeRegles, sous_titre_et_bilan_en_francais) {
    using ::equipe::Rangee;
    const Rangee tenue{"m1", "Français", "e1", "a1"}, libre{"m2", "Anglais", "", ""};
    struct Cas {
        std::vector<Rangee> rangees;
        QString attendu;
    };
    const std::vector<Cas> cas = {
        {{}, "6e A · aucune matière au programme de ce niveau"},
        {{libre}, "6e A · 1 matière au programme · 0 tenue"},
        {{tenue}, "6e A · 1 matière au programme · 1 tenue"},
        {{tenue, libre, tenue}, "6e A · 3 matières au programme · 2 tenues"},
        {std::vector<Rangee>(1200, tenue), "6e A · 1\u202F200 matières au programme · 1\u202F200 tenues"},
    };
    for (const Cas& c : cas) EXPECT_EQ(EcranEquipe::sous_titre(QStringLiteral("6e A"), c.rangees), c.attendu);

    EXPECT_EQ(EcranEquipe::bilan(1, 0), "1 changement enregistré.");
    EXPECT_EQ(EcranEquipe::bilan(3, 0), "3 changements enregistrés.");
    EXPECT_EQ(EcranEquipe::bilan(0, 1), "1 changement gardé sur ce poste, envoyé au retour de la connexion.");
    // The plurals follow the total, also when only one of the writes waited.
    EXPECT_EQ(EcranEquipe::bilan(2, 1), "3 changements gardés sur ce poste, envoyés au retour de la connexion.");
    EXPECT_EQ(EcranEquipe::bilan(1500, 0), "1\u202F500 changements enregistrés.");
}

TEST(EquipeLecture, la_classe_ses_matieres_ses_titulaires_et_les_absents_de_la_liste) {
    soutien::InstanceDemo instance;
    Poste p(instance, true, 2);
    EcranEquipe& e = *p.ecran;
    EXPECT_EQ(e.titre(), "Équipe pédagogique");
    EXPECT_EQ(p.reseau.back(), std::make_pair(true, QString()));
    ASSERT_GT(e.choix_classe_->count(), 1);
    EXPECT_EQ(e.classes().size(), e.choix_classe_->count());
    // After a load the first class by name is shown.
    EXPECT_EQ(e.choix_classe_->currentIndex(), 0);
    QStringList noms;
    for (int i = 0; i < e.choix_classe_->count(); ++i) noms << e.choix_classe_->itemText(i);
    QStringList triees = noms;
    std::sort(triees.begin(), triees.end());
    EXPECT_EQ(noms, triees);

    // 6e année A: its level's subjects, counted here from the instance's own rows.
    const Json classe = p.classe_nommee(CLASSE);
    ASSERT_FALSE(classe.is_null());
    p.voir_la_classe(t(classe, "id"));
    api::client::ClientApi lecteur = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    std::set<QString> programme, tenues;
    for (const Json& m : soutien::toutes(lecteur, QStringLiteral("matieres-niveau")))
        if (t(m, "niveau") == t(classe, "niveau") && t(m, "filiere").isEmpty()) programme.insert(t(m, "matiere"));
    for (const Json& a : affectations_du_serveur(lecteur, t(classe, "id")))
        if (programme.count(t(a, "matiere"))) tenues.insert(t(a, "matiere"));
    ASSERT_GT(programme.size(), 1u);
    ASSERT_GT(tenues.size(), 1u);
    EXPECT_EQ(p.sous_titre(), CLASSE + " · " + QString::number(programme.size()) + " matières au programme · " +
                                  QString::number(tenues.size()) + " tenues");
    ASSERT_EQ(e.tableau->rowCount(), static_cast<int>(programme.size()));
    for (int r = 0; r + 1 < e.tableau->rowCount(); ++r)
        EXPECT_LE(soutien::texte_de_cellule(e.tableau, r, 0), soutien::texte_de_cellule(e.tableau, r + 1, 0));
    // Each held subject names its holder; the head teacher is the class's.
    int montrees = 0;
    for (int r = 0; r < e.tableau->rowCount(); ++r) {
        Selecteur* s = p.ligne(r);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->itemText(0), "\u2014");
        if (!s->currentData().toString().isEmpty()) ++montrees;
    }
    EXPECT_EQ(montrees, static_cast<int>(tenues.size()));
    EXPECT_EQ(e.choix_principal->currentData().toString(), t(classe, "professeur_principal"));
    EXPECT_EQ(e.choix_principal->currentText(), t(classe, "professeur_principal_nom"));

    // Nothing touched: nothing to write.
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "Rien n'a changé.");
    EXPECT_EQ(e.bandeau->ton, "info");
    EXPECT_EQ(p.file.nombre(), 0);

    // The head teacher and the holder of a row leave the mirror's teachers (not pulled yet): both
    // are still shown by the names their rows give, and a save leaves them as they are.
    int tenue = -1;
    for (int r = 0; r < e.tableau->rowCount() && tenue < 0; ++r)
        if (!p.ligne(r)->currentData().toString().isEmpty()) tenue = r;
    ASSERT_GE(tenue, 0);
    const QString titulaire = p.ligne(tenue)->currentData().toString();
    const QString nom_titulaire = p.ligne(tenue)->currentText();
    p.miroir.retirer(QStringLiteral("enseignants"), {titulaire, t(classe, "professeur_principal")});
    p.actualiser();
    p.voir_la_classe(t(classe, "id"));
    EXPECT_EQ(p.ligne(tenue)->currentData().toString(), titulaire);
    EXPECT_EQ(p.ligne(tenue)->currentText(), nom_titulaire);
    EXPECT_EQ(e.choix_principal->currentData().toString(), t(classe, "professeur_principal"));
    EXPECT_EQ(e.choix_principal->currentText(), t(classe, "professeur_principal_nom"));
    const long long servies = instance.requetes_servies();
    p.cliquer_enregistrer();
    EXPECT_EQ(p.bandeau(), "Rien n'a changé.");
    EXPECT_EQ(instance.requetes_servies(), servies);
    EXPECT_EQ(affectations_du_serveur(lecteur, t(classe, "id")).size(),
              p.miroir
                  .lister(QStringLiteral("affectations-enseignant"), QString(),
                          Json{{"classe", miroir::meme_texte(classe["id"])}})
                  .size());

    // A level whose programme is not in the mirror: no row, the head teacher still to be set.
    std::vector<Json> programme_du_niveau =
        p.miroir.lister(QStringLiteral("matieres-niveau"), QString(), Json{{"niveau", classe["niveau"]}});
    QStringList ids;
    for (const Json& m : programme_du_niveau) ids << t(m, "id");
    p.miroir.retirer(QStringLiteral("matieres-niveau"), ids);
    p.actualiser();
    p.voir_la_classe(t(classe, "id"));
    EXPECT_EQ(p.sous_titre(), CLASSE + " · aucune matière au programme de ce niveau");
    EXPECT_EQ(e.tableau->rowCount(), 0);
    EXPECT_TRUE(e.bouton_enregistrer->isEnabled());
}

TEST(EquipeLecture, sans_classe_et_sans_miroir) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir vide(dossier.chemin(), QStringLiteral("personne"));
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    capacites::Capacites capacites;
    // No instance and no mirror: no menu offers the screen then; it is loaded as the workspace
    // loads it, then given an empty mirror.
    EcranEquipe e(&client, &capacites);
    e.charger();
    EXPECT_EQ(e.entete->sous_titre->text(), EcranEquipe::RIEN_EN_MEMOIRE);
    e.miroir = &vide;
    e.recharger();
    EXPECT_EQ(e.entete->sous_titre->text(), "Aucune classe dans le miroir.");
    EXPECT_EQ(e.tableau->rowCount(), 0);
    EXPECT_TRUE(e.bandeau->isHidden());
    // Nothing to save, and nothing said.
    QTest::mouseClick(e.bouton_enregistrer, Qt::LeftButton);
    EXPECT_TRUE(e.bandeau->isHidden());
}

}  // namespace
