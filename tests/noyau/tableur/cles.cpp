// CTest label: vocabulaire_import
// The text primitives of the import, to the character as the server reads a list: clean texts,
// keys, proper names and their split, and the association of headers with a kind's columns.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tableur::Valeur;

namespace {

using litteral::u;

}  // namespace

// The type of the cell decides the text: a date-time loses its hour, a whole double loses its
// decimal part, and both an empty value and NaN give "" whereas infinity gives "inf".
TEST(Texte, valeurs_de_cellules) {
    struct Cas {
        Valeur valeur;
        QString attendu;
    };
    // A no-break space, a CR LF and a zero-width space in one sample: each inner run must come out
    // as one plain space, and nothing may be left at either end.
    const QString blancs = u("  a\u00a0 b\r\nc\u200b ");
    // 1e20 is written out in full while 0.00001 takes an exponent, so size alone does not decide
    // the notation. The literal ending in \x1f is cut before its b, a hexadecimal digit that the
    // escape would otherwise swallow.
    const Cas cas[] = {
        {Valeur{}, ""},
        {Valeur{true}, "oui"},
        {Valeur{false}, "non"},
        {Valeur{70000000.0}, "70000000"},
        {Valeur{-0.0}, "0"},
        {Valeur{1e20}, "100000000000000000000"},
        {Valeur{12.5}, "12.5"},
        {Valeur{0.00001}, "1e-05"},
        {Valeur{0.0001}, "0.0001"},
        {Valeur{std::numeric_limits<double>::quiet_NaN()}, ""},
        {Valeur{std::numeric_limits<double>::infinity()}, "inf"},
        {Valeur{QDateTime(QDate(2014, 3, 12), QTime(8, 30))}, "12/03/2014"},
        {Valeur{QDate(2014, 3, 12)}, "12/03/2014"},
        {Valeur{12LL}, "12"},
        {Valeur{blancs}, "a b c"},
        // The information separators are white space too.
        {Valeur{u("a\x1c\x1d\x1e\x1f"
                  "b")},
         "a b"},
        {Valeur{u("\u2028x\u3000y\u205f")}, "x y"},
    };
    for (const Cas& c : cas) EXPECT_EQ(tableur::texte(c.valeur), c.attendu) << c.attendu.toStdString();
}

// A key is not built on the display text: 12.0 gives "12 0" where texte gives "12", true stays
// "true" rather than "oui", and a date starts with its year.
TEST(Cle, cles_de_textes_et_de_valeurs) {
    struct Cas {
        Valeur valeur;
        QString attendu;
    };
    // False and numeric zero have an empty key, but the typed text "0" keeps its own. Punctuation
    // leaves one space between words, whereas a soft hyphen vanishes and joins its two halves; ß
    // counts as a separator, hence "stra e".
    const Cas cas[] = {
        {Valeur{}, ""},
        {Valeur{QString()}, ""},
        {Valeur{false}, ""},
        {Valeur{0LL}, ""},
        {Valeur{0.0}, ""},
        {Valeur{u("0")}, "0"},
        {Valeur{12.0}, "12 0"},
        {Valeur{1e16}, "1e 16"},
        {Valeur{true}, "true"},
        {Valeur{QDate(2014, 3, 12)}, "2014 03 12"},
        {Valeur{QDateTime(QDate(2014, 3, 12), QTime(8, 30))}, "2014 03 12 08 30 00"},
        {Valeur{u("6ᵉ A")}, "6e a"},
        {Valeur{u("Straße")}, "stra e"},
        {Valeur{u("Œuvre")}, "oeuvre"},
        {Valeur{u("l’élève")}, "l eleve"},
        {Valeur{u("Pré\u00adnom")}, "prenom"},
        {Valeur{u("Date de naissance")}, "date de naissance"},
        {Valeur{u("date_de_NAISSANCE")}, "date de naissance"},
        {Valeur{u("N° matricule")}, "n matricule"},
        {Valeur{u("Prénom(s)")}, "prenom s"},
        {Valeur{u("ﬁchier")}, "fichier"},
        {Valeur{u("!!! ...")}, ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(tableur::cle(c.valeur), c.attendu) << c.attendu.toStdString();
    // Case and œ survive here, so the lower case and the "oe" of the keys above are not the work
    // of this function.
    EXPECT_EQ(tableur::sans_accents(u("ﬁ ᵉ ² Ａ é œ")), u("fi e 2 A e œ"));
}

// The choice is made word by word: a word all in capitals or all in small letters is recased, one
// of mixed case is kept as typed. Hence "De La" stays, while "DES" between two names becomes
// "des".
TEST(NomPropre, noms_remis_en_forme_ou_gardes) {
    // A particle that opens the name takes a capital and a later one does not: "DE LA" gives "De
    // la". Letters after an apostrophe or a hyphen are capitalised too, and the curly apostrophe
    // becomes a straight one.
    const std::pair<const char*, const char*> cas[] = {
        {"DALOMÉ", "Dalomé"},
        {"dalomé", "Dalomé"},
        {"Dalomé", "Dalomé"},
        {"DaLomé", "DaLomé"},
        {"n'dalomé", "N'Dalomé"},
        {"N’DALOMÉ", "N'Dalomé"},
        {"nafina-sékoba", "Nafina-Sékoba"},
        {"DE LA DALOMÉ", "De la Dalomé"},
        {"dalomé DES nafina", "Dalomé des Nafina"},
        {"Dalomé De La", "Dalomé De La"},
        {"LE DALOMÉ", "Le Dalomé"},
        {"NAFINA  DALOMÉ", "Nafina Dalomé"},
        {"12", "12"},
        {"", ""},
    };
    for (const auto& [entree, attendu] : cas) EXPECT_EQ(tableur::nom_propre(u(entree)), u(attendu)) << entree;
    // The capital of ß is two letters, so the result is longer than the input: two characters
    // become three.
    EXPECT_EQ(tableur::_majuscule_initiale(u("ßa")), u("SSa"));
    EXPECT_EQ(tableur::_majuscule_initiale(QString()), QString());
}

// Capitals outrank the header: a word in capitals beside one in ordinary case is the surname,
// wherever it stands. The flag settles the split when both words are alike in case.
TEST(NomComplet, separation_et_ordre_de_l_entete) {
    struct Cas {
        const char* valeur;
        bool prenom_d_abord;
        const char* prenoms;
        const char* nom;
    };
    // The lone capital A stays with the given names although it is upper case, and a single word
    // is taken as the surname even when the header puts given names first.
    const Cas cas[] = {
        {"DALOMÉ Nafina", false, "Nafina", "Dalomé"},
        {"Nafina DALOMÉ", true, "Nafina", "Dalomé"},
        {"nafina dalomé", false, "Dalomé", "Nafina"},
        {"nafina dalomé", true, "Nafina", "Dalomé"},
        {"DALOMÉ NAFINA", false, "Nafina", "Dalomé"},
        {"DALOMÉ NAFINA", true, "Dalomé", "Nafina"},
        {"Nafina A DALOMÉ", false, "Nafina A", "Dalomé"},
        {"Nafina DE LA DALOMÉ", false, "Nafina", "De la Dalomé"},
        {"dalomé", true, "", "Dalomé"},
        {"", false, "", ""},
    };
    for (const Cas& c : cas) {
        // The pair comes back given names first, whatever the order in the cell or the header.
        const auto [prenoms, nom] = tableur::separer_nom_complet(u(c.valeur), c.prenom_d_abord);
        EXPECT_EQ(prenoms, u(c.prenoms)) << c.valeur;
        EXPECT_EQ(nom, u(c.nom)) << c.valeur;
    }
    for (const char* entete : {"Prénom et nom", "Prénoms et Nom", "prénom(s) nom", "First name Last name", "Prénom"})
        EXPECT_TRUE(tableur::prenom_d_abord(u(entete))) << entete;
    // With no given name mentioned ahead of the surname, as in "Full name" or an empty header, the
    // answer is false, which means surname first.
    for (const char* entete : {"Nom et prénom", "NOM PRENOM", "Nom complet", "Full name", ""})
        EXPECT_FALSE(tableur::prenom_d_abord(u(entete))) << entete;
}

// Remarks in brackets and stars go before the key is made, so "(s)" disappears here whereas cle
// would leave "prenom s".
TEST(Associer, entetes_d_un_fichier_d_ecole) {
    EXPECT_EQ(tableur::_cle_entete(u("Date de naissance (JJ/MM/AAAA) *")), u("date de naissance"));
    EXPECT_EQ(tableur::_cle_entete(u("Prénom(s)")), u("prenom"));
    // An unclosed parenthesis is not a remark: its words are kept.
    EXPECT_EQ(tableur::_cle_entete(u("Nom (de famille")), u("nom de famille"));
    // Nesting is not followed: the remark ends at the first closing parenthesis, which leaves the
    // c behind.
    EXPECT_EQ(tableur::_cle_entete(u("Nom (a (b) c)")), u("nom c"));
    for (const char* vide : {"(remarque)", "[note]", "***", ""})
        EXPECT_TRUE(tableur::_cle_entete(u(vide)).isEmpty()) << vide;
    // A typed header row: compared through the clean text.
    EXPECT_EQ(tableur::_cle_entete(Valeur{2024.0}), u("2024"));
    // Day first, as in the clean text; cle applied directly to the date would give "2014 03 12".
    EXPECT_EQ(tableur::_cle_entete(Valeur{QDate(2014, 3, 12)}), u("12 03 2014"));

    const QStringList entetes{u("Date de naissance (JJ/MM/AAAA) *"),
                              u("Prénom(s)"),
                              u("(remarque)"),
                              u("NOM"),
                              u("Nom"),
                              u("Classe"),
                              u("Couleur préférée"),
                              QString(),
                              u("***")};
    const QMap<int, QString> a = tableur::associer(entetes, tableur::ELEVES());
    // Map keys are header positions, values are column names. Positions 2, 7 and 8 have an empty
    // key, 6 answers to no column, and 4 repeats a name already taken by 3.
    EXPECT_EQ(a, (QMap<int, QString>{{0, "date_naissance"}, {1, "prenom"}, {3, "nom"}, {5, "classe"}}));
    // The same header twice: the later one goes to a later free column that answers to it.
    const QMap<int, QString> promo =
        tableur::associer({u("Promotion"), u("Promotion"), u("Promotion")}, tableur::HISTORIQUE());
    // The third « Promotion » finds no free column left and is dropped.
    EXPECT_EQ(promo, (QMap<int, QString>{{0, "annee"}, {1, "niveau"}}));
    // The meaning of a header depends on the kind: here the first « Promotion » is the level, not
    // the year.
    EXPECT_EQ(tableur::associer({u("Promotion")}, tableur::ETUDIANTS()), (QMap<int, QString>{{0, "niveau"}}));
    EXPECT_EQ(tableur::associer({u("Élève")}, tableur::ELEVES()), (QMap<int, QString>{{0, "nom_complet"}}));
    EXPECT_EQ(tableur::associer({u("Parent")}, tableur::PARENTS()), (QMap<int, QString>{{0, "nom_complet"}}));
    EXPECT_TRUE(tableur::associer({}, tableur::ELEVES()).isEmpty());

    // A teachers' report brought back: « Statut » is its own column, not the contract.
    const QStringList rapport{u("Ligne"), u("Statut"), u("Message"), u("Nom"), u("Prénom"), u("Contrat")};
    // If « Statut » at position 1 claimed type_contrat, « Contrat » at position 5 would find that
    // column already taken.
    EXPECT_EQ(tableur::associer(rapport, tableur::ENSEIGNANTS()),
              (QMap<int, QString>{{3, "nom"}, {4, "prenom"}, {5, "type_contrat"}}));
    // Elsewhere « Statut » still names the contract.
    EXPECT_EQ(tableur::associer({u("Nom"), u("Statut")}, tableur::ENSEIGNANTS()),
              (QMap<int, QString>{{0, "nom"}, {1, "type_contrat"}}));
}
