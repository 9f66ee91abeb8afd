// CTest label: import_analyse
// The engine base: a kind answers `permis` and `disponible` from its descriptor before any engine
// exists, offers only the columns its user may see, names the required columns a file lacks, and
// checks the required values of a line.
#include "noyau/importation/moteur_essai.h"

#include <gtest/gtest.h>

using namespace essai;
using importation::Droits;
using importation::LigneLue;

namespace {

QStringList cles(const QList<tableur::Colonne>& colonnes) {
    QStringList sortie;
    for (const tableur::Colonne& c : colonnes) sortie << c.cle;
    return sortie;
}

}  // namespace

TEST(MoteurBase, permis_et_disponible_sans_moteur) {
    const importation::Descripteur& d = MoteurEssai::DESCRIPTEUR();
    struct Cas {
        Droits droits;
        bool attendu;
    };
    const Cas cas[] = {
        {std::nullopt, true},
        {QSet<QString>{}, false},
        {QSet<QString>{u("compta"), u("scolarite")}, true},
        {QSet<QString>{u("compta")}, false},
    };
    for (const Cas& c : cas) EXPECT_EQ(d.permis(c.droits), c.attendu);
    // A kind without rights of its own is permitted to unrestricted users only.
    importation::Descripteur sans_droits;
    EXPECT_TRUE(sans_droits.permis(std::nullopt));
    EXPECT_FALSE(sans_droits.permis(QSet<QString>{u("direction")}));

    Ecole ecole;
    EXPECT_FALSE(d.disponible(ecole.connu));
    EXPECT_TRUE(sans_droits.disponible(ecole.connu));
    Ecole avec_classes;
    avec_classes.lignes[u("classes")] = {j(R"({"id": "c1", "nom": "6e A"})")};
    EXPECT_TRUE(d.disponible(avec_classes.connu));

    const auto moteur = d.fabriquer(avec_classes.connu, u("a23"), QSet<QString>{u("direction")});
    ASSERT_NE(moteur, nullptr);
    EXPECT_EQ(moteur->annee, u("a23"));
    EXPECT_EQ(&moteur->descripteur(), &d);
}

TEST(MoteurBase, construction_sans_options_ni_droits) {
    Ecole ecole;
    MoteurEssai a(ecole.connu);
    MoteurEssai b(ecole.connu, {}, std::nullopt, Json());
    EXPECT_EQ(a.annee, QString());
    EXPECT_FALSE(a.droits_poste.has_value());
    EXPECT_TRUE(a.options.is_object() && a.options.empty());
    a.options["classe"] = "6e A";
    EXPECT_TRUE(b.options.empty());
    MoteurEssai c(ecole.connu, u("a23"), QSet<QString>{}, j(R"({"classe": "5e B"})"));
    EXPECT_EQ(c.options, j(R"({"classe": "5e B"})"));
    EXPECT_EQ(c.droits_poste, QSet<QString>{});
}

TEST(MoteurBase, colonnes_restreintes_et_manquantes) {
    Ecole ecole;
    MoteurEssai direction(ecole.connu, {}, QSet<QString>{u("direction")});
    MoteurEssai libre(ecole.connu);
    MoteurEssai scolarite(ecole.connu, {}, QSet<QString>{u("scolarite")});
    const QStringList sans_matricule{u("nom"), u("prenom"), u("nom_complet"), u("sexe"), u("naissance"), u("age")};
    EXPECT_EQ(cles(direction.colonnes()), sans_matricule);
    EXPECT_EQ(cles(libre.colonnes()), sans_matricule + QStringList{u("matricule")});
    EXPECT_EQ(cles(scolarite.colonnes()), cles(libre.colonnes()));

    // The registration number is required, yet never missing for a user who may not see it.
    const importation::Association rien{{0, u("sexe")}};
    EXPECT_EQ(cles(direction.manquantes(rien)), (QStringList{u("nom"), u("prenom")}));
    EXPECT_EQ(cles(libre.manquantes(rien)), (QStringList{u("nom"), u("prenom"), u("matricule")}));
    // A full name stands in for both names; a key the import supplies is not missing.
    const importation::Association complet{{2, u("nom_complet")}};
    EXPECT_EQ(cles(libre.manquantes(complet)), QStringList{u("matricule")});
    libre.en_plus = {u("matricule")};
    EXPECT_TRUE(libre.manquantes(complet).isEmpty());
}

TEST(MoteurBase, exiger_une_erreur_par_valeur_vide) {
    Ecole ecole;
    MoteurEssai moteur(ecole.connu);
    const QString nom_vide = u("Nom : obligatoire, et vide ici.");
    const QString prenom_vide = u("Prénom : obligatoire, et vide ici.");

    // An empty surname beside a refused first name: only the surname is reported.
    LigneLue refusee;
    refusee.donnees.insert(u("nom"), tableur::ValeurLue(QString()));
    refusee.donnees.insert(u("prenom"), std::nullopt);
    refusee.refusees.insert(u("prenom"));
    refusee.erreurs << u("Prénom : « 12 » n'est pas un nom.");
    moteur.exiger(refusee, {u("nom"), u("prenom")});
    EXPECT_EQ(refusee.erreurs, (QStringList{u("Prénom : « 12 » n'est pas un nom."), nom_vide}));
    EXPECT_EQ(refusee.statut, importation::ERREUR);

    // Both empty (one absent, one empty text): two errors in the order of the keys.
    LigneLue vides;
    vides.donnees.insert(u("prenom"), tableur::ValeurLue(QString()));
    moteur.exiger(vides, {u("nom"), u("prenom")});
    EXPECT_EQ(vides.erreurs, (QStringList{nom_vide, prenom_vide}));
    LigneLue inverse;
    moteur.exiger(inverse, {u("prenom"), u("nom")});
    EXPECT_EQ(inverse.erreurs, (QStringList{prenom_vide, nom_vide}));

    // What counts as empty, and what does not.
    struct Cas {
        std::optional<tableur::ValeurLue> valeur;
        bool vide;
    };
    const Cas cas[] = {
        {tableur::ValeurLue(std::optional<long long>(0)), true},
        {tableur::ValeurLue(std::optional<long long>()), true},
        {tableur::ValeurLue(std::optional<long long>(7)), false},
        {tableur::ValeurLue(false), true},
        {tableur::ValeurLue(QStringList{}), true},
        {tableur::ValeurLue(QStringList{u("a")}), false},
        {tableur::ValeurLue(std::optional<QDate>()), true},
        {tableur::ValeurLue(std::optional<QDate>(QDate(2014, 3, 12))), false},
        {tableur::ValeurLue(u("Diallo")), false},
        {std::nullopt, true},
    };
    for (const Cas& c : cas) {
        LigneLue l;
        l.donnees.insert(u("age"), c.valeur);
        moteur.exiger(l, {u("age")});
        EXPECT_EQ(l.erreurs, c.vide ? QStringList{u("Âge : obligatoire, et vide ici.")} : QStringList{});
        EXPECT_EQ(l.statut, c.vide ? importation::ERREUR : importation::CREER);
    }
}
