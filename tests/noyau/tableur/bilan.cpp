// CTest label: import_bases
// The records of an import: the summary sentence of a run, the message and sentences of a line,
// and the small values the engines share.
#include "regles/importation/importation.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

namespace {

using litteral::u;

using importation::Bilan;
using importation::LigneLue;

// Sets the number and the values only, so the tests below also see the defaults a new line
// carries: status CREER, action IGNORER and no message.
LigneLue ligne(int numero, const QList<tableur::Valeur>& valeurs = {}) {
    LigneLue l;
    l.numero = numero;
    l.valeurs = valeurs;
    return l;
}

// The counters keep their initial zeros, which the sum checked after `noter` relies on.
Bilan bilan(const QStringList& entetes) {
    Bilan b;
    b.entetes = entetes;
    return b;
}

}  // namespace

TEST(Bilan, phrase_des_compteurs) {
    struct Cas {
        // The cases fill these fields by position, so a counter added or moved here shifts the
        // numbers of every row below.
        int crees, mis_a_jour, ignores, erreurs, differees, a_renvoyer;
        const char* attendu;
    };
    const Cas cas[] = {
        {0, 0, 0, 0, 0, 0, "0 créé"},
        {1, 0, 0, 0, 0, 0, "1 créé"},
        {2, 0, 0, 0, 0, 0, "2 créés"},
        {0, 0, 1, 0, 0, 0, "0 créé · 1 ignoré"},
        {0, 2, 2, 2, 0, 0, "0 créé · 2 mis à jour · 2 ignorés · 2 en erreur"},
        {0, 0, 0, 4, 0, 0, "0 créé · 4 en erreur"},
        {3, 1, 2, 0, 0, 0, "3 créés · 1 mis à jour · 2 ignorés"},
        // Lines kept in the queue and lines to send again have counts of their own, after the
        // errors and before the offline tail; neither takes a plural mark.
        {1, 0, 0, 0, 2, 0, "1 créé · 2 à envoyer — sans réseau : gardé sur ce poste, envoyé au retour de la connexion"},
        {0, 0, 0, 0, 0, 1, "0 créé · 1 à renvoyer"},
        {3, 1, 0, 1, 1, 2,
         "3 créés · 1 mis à jour · 1 en erreur · 1 à envoyer · 2 à renvoyer — sans réseau : gardé sur ce poste, "
         "envoyé au retour de la connexion"},
    };
    for (const Cas& c : cas) {
        // A new record for each case keeps one row's counts out of the next.
        Bilan b = bilan({u("Nom")});
        b.crees = c.crees;
        b.mis_a_jour = c.mis_a_jour;
        b.ignores = c.ignores;
        b.erreurs = c.erreurs;
        b.differees = c.differees;
        b.a_renvoyer = c.a_renvoyer;
        // The whole sentence is compared, separators included. In the last case `ignores` is 0 and
        // its part disappears, whereas the created count is written even at 0. The plural starts
        // at 2, and the offline tail follows `differees`: one line to send again does not bring
        // it.
        EXPECT_EQ(b.phrase(), u(c.attendu));
    }
}

TEST(Bilan, noter_garde_la_ligne_sans_compter) {
    const LigneLue l = ligne(12, {u("Dalomé"), 12.0});
    Bilan b = bilan({u("Nom"), u("Âge")});
    // The same line is noted twice on purpose: both entries stay, in call order, and leaving out
    // the third argument gives an empty message.
    b.noter(l, u("Créé"));
    b.noter(l, u("Erreur"), u("Nom : obligatoire."));
    ASSERT_EQ(b.lignes.size(), 2);
    EXPECT_EQ(b.lignes[1].numero, 12);
    EXPECT_EQ(b.lignes[1].valeurs, l.valeurs);
    EXPECT_EQ(b.lignes[1].statut, u("Erreur"));
    EXPECT_EQ(b.lignes[1].message, u("Nom : obligatoire."));
    EXPECT_EQ(b.lignes[0].message, QString());
    // Noting a line as created or in error moves neither counter; whoever calls `noter` has to
    // count separately.
    EXPECT_EQ(b.crees + b.erreurs, 0);
}

TEST(LigneLue, message_phrases_et_conteneurs_propres) {
    LigneLue avec_erreur = ligne(3);
    avec_erreur.doublon = u("Déjà dans l'école : Awa Traoré.");
    avec_erreur.avertir(u("Téléphone incomplet."));
    avec_erreur.erreur(u("Nom : obligatoire, et vide ici."));
    EXPECT_EQ(avec_erreur.statut, importation::ERREUR);
    // Once a line has an error, its message leaves out the duplicate notice and the warning,
    // though both were set first.
    EXPECT_EQ(avec_erreur.message(), u("Nom : obligatoire, et vide ici."));

    LigneLue sans_erreur = ligne(4);
    sans_erreur.doublon = u("Déjà dans l'école.");
    sans_erreur.avertir(u("Un."));
    sans_erreur.avertir(u("Deux."));
    EXPECT_EQ(sans_erreur.statut, importation::CREER);
    // Without an error the duplicate notice comes first, then the warnings in the order they were
    // added, joined by single spaces.
    EXPECT_EQ(sans_erreur.message(), u("Déjà dans l'école. Un. Deux."));
    EXPECT_EQ(ligne(5).message(), QString());

    LigneLue douze = ligne(12);
    douze.erreur(u("Année scolaire : obligatoire, et vide ici."));
    // Only the first letter is lowered after the « Ligne 12 : » prefix; the colon inside the
    // sentence stays.
    EXPECT_EQ(douze.phrases(), QStringList{u("Ligne 12 : année scolaire : obligatoire, et vide ici.")});
    douze.erreur(u("Élève inconnu."));
    EXPECT_EQ(douze.phrases().last(), u("Ligne 12 : élève inconnu."));

    // Two new lines share no container.
    LigneLue a = ligne(1);
    // Built before `a` is changed, so that a container shared between the two would show up in the
    // checks on `b`.
    LigneLue b = ligne(2);
    a.erreur(u("X."));
    a.avertir(u("Y."));
    a.refusees.insert(u("nom"));
    a.donnees.insert(u("nom"), std::nullopt);
    a.plan["identifiant"] = "e1";
    EXPECT_TRUE(b.erreurs.isEmpty());
    EXPECT_TRUE(b.avertissements.isEmpty());
    EXPECT_TRUE(b.refusees.isEmpty());
    EXPECT_TRUE(b.donnees.isEmpty());
    EXPECT_TRUE(b.plan.empty());
    EXPECT_EQ(b.statut, importation::CREER);
    EXPECT_EQ(b.action, importation::IGNORER);
}

TEST(Lecture, compter_et_importables) {
    importation::Lecture l;
    l.type_import = &tableur::ELEVES();
    l.lignes = {ligne(2), ligne(3), ligne(4)};
    // The status is set by hand with no error recorded, so this line counts as a duplicate and can
    // still be imported.
    l.lignes[0].statut = importation::DOUBLON;
    l.lignes[1].erreur(u("Faux."));
    EXPECT_EQ(l.compter(importation::DOUBLON), 1);
    EXPECT_EQ(l.compter(importation::CREER), 1);
    ASSERT_EQ(l.importables().size(), 2);
    EXPECT_EQ(l.importables()[1]->numero, 4);
    // An error also takes a duplicate out of the importable lines.
    l.lignes[0].erreur(u("Faux."));
    l.lignes[2].erreur(u("Faux."));
    EXPECT_TRUE(l.importables().isEmpty());
    EXPECT_EQ(importation::ACTIONS().size(), 3);
    // The position is checked too, so reordering the actions fails here.
    EXPECT_EQ(importation::ACTIONS()[2], std::make_pair(u("creer"), u("Créer quand même")));
}

TEST(Valeurs, minuscule_cle_id_sans_vides_iso) {
    EXPECT_EQ(importation::_minuscule(QString()), QString());
    EXPECT_EQ(importation::_minuscule(u("Élève ABC")), u("élève ABC"));

    // Null, false, zero and empty text all mean no identifier, so a numeric id of 0 gives an empty
    // key.
    for (const Json& vide : {Json(), Json(false), Json(0), Json("")}) EXPECT_EQ(importation::_cle_id(vide), QString());
    // An id has the same key whether it comes as a number or as text.
    EXPECT_EQ(importation::_cle_id(Json(7)), importation::_cle_id(Json("7")));
    EXPECT_EQ(importation::_cle_id(Json(7)), u("7"));

    const Json corps = Json::parse(R"({"a": "", "b": null, "c": [], "d": 0, "e": false, "f": "x", "g": {}})");
    // Empty text, null and the empty list are dropped; 0, false and the empty object are kept, so
    // this is not a plain test for falsy values.
    EXPECT_EQ(importation::_sans_vides(corps), Json::parse(R"({"d": 0, "e": false, "f": "x", "g": {}})"));
    EXPECT_EQ(importation::_sans_vides(corps).begin().key(), "d");

    // An integer, even 0, has no ISO form here and becomes null, as do empty text and an empty
    // cell.
    EXPECT_TRUE(importation::_iso(0LL).is_null());
    EXPECT_TRUE(importation::_iso(QString()).is_null());
    EXPECT_TRUE(importation::_iso(std::monostate{}).is_null());
    EXPECT_EQ(importation::_iso(u("abc")), Json("abc"));
    EXPECT_EQ(importation::_iso(QDate(2014, 3, 12)), Json("2014-03-12"));
    // The seconds are written even when zero, and no time zone follows.
    EXPECT_EQ(importation::_iso(QDateTime(QDate(2014, 3, 12), QTime(8, 30))), Json("2014-03-12T08:30:00"));
}
