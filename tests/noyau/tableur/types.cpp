// CTest label: vocabulaire_import
// The six kinds of list: their columns and keys, the template each hands out, and which required
// columns a file still lacks.
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

namespace {

using litteral::u;

}  // namespace

TEST(Types, colonnes_cles_et_modeles) {
    // Sets are compared whole, so a synonym added or dropped fails here. The keys are in a plain
    // form, without capitals, accents or punctuation.
    EXPECT_EQ(tableur::_SEXE().cles(), (QSet<QString>{"sexe", "genre", "sex", "gender", "m f", "g f", "h f"}));
    const tableur::Colonne* naissance = tableur::ELEVES().colonne(u("date_naissance"));
    ASSERT_NE(naissance, nullptr);
    EXPECT_TRUE(naissance->cles().contains(u("date naissance")));
    EXPECT_TRUE(naissance->cles().contains(u("date de naissance")));
    EXPECT_EQ(tableur::_SEXE().options.first().cles(), QSet<QString>{"m"});
    // « payé à l'heure » and « paye a l heure » are one key.
    const tableur::Option& horaire = tableur::CONTRATS()[1];
    EXPECT_EQ(horaire.cles(), (QSet<QString>{"horaire", "vacataire", "paye a l heure", "vacation", "a l heure",
                                             "hourly", "contractuel"}));
    // Lookup goes by the exact code, capitals included: « Classe » finds nothing, and callers must
    // expect a null pointer.
    EXPECT_EQ(tableur::ELEVES().colonne(u("Classe")), nullptr);
    EXPECT_NE(tableur::ELEVES().colonne(u("classe")), nullptr);

    // Kinds in order, and their templates without the full-name column.
    QStringList codes;
    // Counts follow the order of the codes below: 13 for the students of « eleves », the same 13
    // values their example row gives.
    QList<int> modeles;
    for (const tableur::TypeImport* t : tableur::TYPES()) {
        // Each kind must hold a « nom_complet » column, since the pointer is followed without a
        // check. The lookup by code must return the very object listed, not an equal copy.
        codes << t->code;
        modeles << static_cast<int>(t->colonnes_du_modele().size());
        EXPECT_EQ(t->colonne(u("nom_complet"))->au_modele, false) << t->code.toStdString();
        EXPECT_EQ(tableur::type_import(t->code), t);
    }
    EXPECT_EQ(codes, (QStringList{"eleves", "etudiants", "historique", "parents", "enseignants", "personnel"}));
    EXPECT_EQ(modeles, (QList<int>{13, 15, 12, 10, 16, 11}));
    // Values stand in template column order, and the first is empty: a column without an example
    // still takes its place, or the later values would slide under the wrong headers.
    EXPECT_EQ(tableur::ELEVES().exemple(), (QStringList{"", u("Dalomé"), u("Nafina"), "F", "12/03/2014", "Bamako",
                                                        "Malienne", "6e A", u("Toukalé, rue 300"), u("Sékoba Dalomé"),
                                                        u("Père"), tableur::TELEPHONE_EXEMPLE, u("Toukalé")}));
    EXPECT_TRUE(tableur::TELEPHONE_EXEMPLE.startsWith(QLatin1Char('+')));
    // The staff's person columns are built with « agent ».
    EXPECT_TRUE(tableur::PERSONNEL().colonne(u("nom_complet"))->cles().contains(u("agent")));
    EXPECT_TRUE(tableur::PERSONNEL().colonne(u("nom"))->cles().contains(u("nom agent")));
    // The past years' class is required and offers no list; the students' has no example.
    EXPECT_TRUE(tableur::HISTORIQUE().colonne(u("classe"))->requise);
    // The shared class column names the list « classes », checked below; this kind's own copy
    // clears it and sets the required flag.
    EXPECT_TRUE(tableur::HISTORIQUE().colonne(u("classe"))->liste.isEmpty());
    EXPECT_EQ(tableur::HISTORIQUE().colonne(u("classe"))->exemple, u("6e A"));
    EXPECT_TRUE(tableur::ETUDIANTS().colonne(u("classe"))->exemple.isEmpty());
    EXPECT_FALSE(tableur::ETUDIANTS().colonne(u("classe"))->requise);
    // A shared definition is copied, never changed.
    EXPECT_EQ(tableur::_CLASSE().liste, u("classes"));
    EXPECT_FALSE(tableur::_CLASSE().requise);
    EXPECT_EQ(tableur::libelle_de_nature(u("liste")), u("Liste séparée par des virgules"));
    // An unknown nature falls back to the label for text instead of failing.
    EXPECT_EQ(tableur::libelle_de_nature(u("inconnue")), u("Texte"));
}

// A header must lead to one column at most within a kind, so no key may belong to two columns.
// Both collections start afresh for each kind: « eleves » and « parents » may share codes and
// keys.
TEST(Types, ni_code_ni_cle_deux_fois) {
    for (const tableur::TypeImport* t : tableur::TYPES()) {
        QSet<QString> codes;
        // Maps each key to the column that claimed it first, so a clash can name both columns.
        QMap<QString, QString> cles;
        for (const tableur::Colonne& c : t->colonnes) {
            EXPECT_FALSE(codes.contains(c.cle)) << t->code.toStdString() << " " << c.cle.toStdString();
            codes.insert(c.cle);
            for (const QString& k : c.cles()) {
                // The one overlap allowed: in « historique », « promotion » is skipped before it
                // is checked or recorded, whichever columns carry it.
                if (k == QLatin1String("promotion") && t->code == QLatin1String("historique")) continue;
                EXPECT_FALSE(cles.contains(k)) << t->code.toStdString() << " : « " << k.toStdString() << " » dans "
                                               << cles.value(k).toStdString() << " et " << c.cle.toStdString();
                cles.insert(k, c.cle);
            }
        }
    }
}

// Lists are compared in order, so the missing columns must come out in the sequence written here.
TEST(Manquantes, colonnes_requises_et_remplacantes) {
    const QMap<QString, QStringList> attendu{
        {"eleves", {"nom", "prenom", "sexe"}},
        {"etudiants", {"nom", "prenom", "sexe"}},
        {"historique", {"annee", "nom", "prenom", "sexe", "classe"}},
        {"parents", {"nom", "prenom", "enfants"}},
        {"enseignants", {"nom", "prenom", "type_contrat"}},
        {"personnel", {"nom", "prenom", "poste", "salaire_mensuel"}},
    };
    // A kind absent from the map yields an empty list: a new kind with required columns fails
    // until it is added.
    for (const tableur::TypeImport* t : tableur::TYPES())
        EXPECT_EQ(tableur::manquantes(*t, {}), attendu.value(t->code)) << t->code.toStdString();
    // The file's own columns come second, those supplied otherwise third. Here « nom_complet »
    // stands for both « nom » and « prenom », « parcours » stands for « classe », and the year
    // comes from the third argument, so nothing is missing.
    EXPECT_TRUE(tableur::manquantes(tableur::HISTORIQUE(), {"nom_complet", "sexe", "parcours"}, {"annee"}).isEmpty());
    // A substitute counts only when the file gives it.
    EXPECT_EQ(tableur::manquantes(tableur::HISTORIQUE(), {"annee", "nom", "prenom", "sexe"}, {"parcours"}),
              QStringList{"classe"});
    // A required column itself, unlike a substitute, may come from the third argument.
    EXPECT_TRUE(tableur::manquantes(tableur::ELEVES(), {"sexe", "nom"}, {"prenom"}).isEmpty());
}
