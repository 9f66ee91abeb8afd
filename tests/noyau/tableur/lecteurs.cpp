// CTest label: valeurs_import
// The readers of sexes, telephone numbers, e-mail addresses, amounts, whole numbers, marks, yes
// or no and lists; choices, class and level keys; and a cell read by its column, the refusal
// naming the column once.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_valeurs.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <string>

using tableur::Valeur;

namespace {

using litteral::u;

// What a reader gives, written as text, or its refusal's sentence.
template <class F> std::string lu(F&& f) {
    // Only ValeurRefusee becomes text here. Another exception type passes through and fails the
    // test, so a reader that raises the wrong kind is not taken for a refusal.
    try {
        return f();
    } catch (const ValeurRefusee& e) {
        // The prefix keeps a refusal apart from a value that was read, so one column of expected
        // strings can hold both outcomes.
        return "refus: " + e.message().toStdString();
    }
}

// "∅" tells an empty cell from a zero. The written form keeps the scale and the exponent, so
// "12.50" and "12.5" count as different results in the tables below, though they are equal as
// numbers.
std::string d(const std::optional<Decimal>& n) { return n ? n->texte().toStdString() : "∅"; }

}  // namespace

TEST(Lecteurs, sexe_telephone_courriel) {
    // Case, accents and a closing full stop do not matter, and the codes 1 and 2 are read as a
    // number or as a text. A blank cell gives an empty text, while a cell that names both sexes is
    // refused rather than settled by its first word.
    const std::pair<Valeur, const char*> sexes[] = {
        {Valeur{u("Garçon")}, "M"},
        {Valeur{u("g")}, "M"},
        {Valeur{u("HOMME")}, "M"},
        {Valeur{u("Monsieur")}, "M"},
        {Valeur{u("Mr.")}, "M"},
        {Valeur{1LL}, "M"},
        {Valeur{u("Fille")}, "F"},
        {Valeur{u("Mme")}, "F"},
        {Valeur{u("Mlle.")}, "F"},
        {Valeur{u("féminin")}, "F"},
        {Valeur{u("2")}, "F"},
        {Valeur{u("  ")}, ""},
        {Valeur{u("Masculin/Féminin")},
         "refus: Sexe « Masculin/Féminin » non reconnu : attendu M ou F (H, G, garçon, fille, masculin, féminin sont "
         "aussi compris)."},
    };
    for (const auto& [v, attendu] : sexes) EXPECT_EQ(lu([&] { return tableur::sexe(v).toStdString(); }), attendu);

    // When a cell holds two numbers, "/" or a lower-case "ou" ends the first, which is kept. An
    // international "00" becomes "+", as in 0099912345678, but the short "00 12 345" keeps its
    // zeros. The length is counted without that prefix: "00" and sixteen 1s are refused as 16
    // digits, not 18.
    const std::pair<Valeur, const char*> telephones[] = {
        {Valeur{u("12 34 56 78 ou 87 65 43 21")}, "12345678"},
        {Valeur{u("12 34 56 78 OU 87 65 43 21")},
         "refus: Téléphone « 12 34 56 78 OU 87 65 43 21 » illisible : des chiffres sont attendus."},
        {Valeur{u("Tél. 12345678")}, "refus: Téléphone « Tél. 12345678 » illisible : des chiffres sont attendus."},
        {Valeur{u("12 34 56 78 ext 9")}, "123456789"},
        {Valeur{u("12 34")}, "refus: Téléphone « 12 34 » : 4 chiffres, ce n'est pas un numéro."},
        {Valeur{u("00 12 345")}, "0012345"},
        {Valeur{u("+999 12 34 56 78")}, "+99912345678"},
        {Valeur{u("(+999) 12-34-56-78")}, "+99912345678"},
        {Valeur{u("0099912345678")}, "+99912345678"},
        {Valeur{u("00") + QString(16, QLatin1Char('1'))},
         "refus: Téléphone « 001111111111111111 » : 16 chiffres, ce n'est pas un numéro."},
        {Valeur{12345678.0}, "12345678"},
        {Valeur{u("12.34.56.78 / 87 65 43 21")}, "12345678"},
        {Valeur{}, ""},
    };
    for (const auto& [v, attendu] : telephones)
        EXPECT_EQ(lu([&] { return tableur::telephone(v).toStdString(); }), attendu) << attendu;

    // Spaces are dropped and capitals lowered in the result, but a refusal quotes the cell as
    // typed. The last part of the domain needs at least two letters, so "M" and "m2" both fail.
    const std::pair<const char*, const char*> courriels[] = {
        {"Awa.Dalome@Ecole.ML", "awa.dalome@ecole.ml"},
        {"awa dalome@ecole.ml", "awadalome@ecole.ml"},
        {"a@b.c.d.org", "a@b.c.d.org"},
        {"Awa@ecole.M", "refus: Adresse e-mail « Awa@ecole.M » invalide."},
        {"awa@ecole.m2", "refus: Adresse e-mail « awa@ecole.m2 » invalide."},
        {"a@@b.org", "refus: Adresse e-mail « a@@b.org » invalide."},
        {"", ""},
    };
    for (const auto& [v, attendu] : courriels)
        EXPECT_EQ(lu([&] { return tableur::courriel(u(v)).toStdString(); }), attendu) << v;
}

TEST(Lecteurs, nombres_entiers_notes_oui_non_listes) {
    // A lone comma or dot is the decimal mark ("12.500" is 12.500), a repeated one groups
    // thousands ("1.250.000" is 1250000), and the two mixed are refused. Ordinary and no-break
    // spaces group digits too. A currency is accepted after the number, not before it.
    const std::pair<Valeur, const char*> nombres[] = {
        {Valeur{u("12,5")}, "12.5"},
        {Valeur{u("12.50")}, "12.50"},
        {Valeur{u("12.500")}, "12.500"},
        {Valeur{u("1.250.000")}, "1250000"},
        {Valeur{u("1,250,000")}, "1250000"},
        {Valeur{u("1 250\u00a0000")}, "1250000"},
        {Valeur{u("150 000 F CFA")}, "150000"},
        {Valeur{u("150000 francs")}, "150000"},
        {Valeur{u("150 000 FCFA")}, "150000"},
        {Valeur{u("-12,5")}, "-12.5"},
        {Valeur{u("1e3")}, "1E+3"},
        {Valeur{12.5}, "12.5"},
        {Valeur{150000.0}, "150000.0"},
        {Valeur{u("  ")}, "∅"},
        {Valeur{}, "∅"},
        {Valeur{true}, "refus: « oui » n'est pas un nombre."},
        {Valeur{u("abc")}, "refus: « abc » n'est pas un nombre."},
        {Valeur{u("12 FCFA.")}, "refus: « 12 FCFA. » n'est pas un nombre."},
        {Valeur{u("1.250,50")}, "refus: « 1.250,50 » n'est pas un nombre."},
        {Valeur{u("XOF 150 000")}, "refus: « XOF 150 000 » n'est pas un nombre."},
        // Beyond the exact type's range: refused, never approximated.
        {Valeur{u("1e999999999")}, "refus: « 1e999999999 » n'est pas un nombre."},
        {Valeur{u(std::string(40, '9').c_str())},
         "refus: « 9999999999999999999999999999999999999999 » n'est pas un nombre."},
        {Valeur{u("Infinity")}, "refus: « Infinity » n'est pas un nombre."},
    };
    for (const auto& [v, attendu] : nombres) EXPECT_EQ(lu([&] { return d(tableur::nombre(v)); }), attendu) << attendu;
    // 1e3 is a thousand exactly; 12.500 is twelve and a half.
    EXPECT_EQ(*tableur::nombre(u("1e3")), Decimal(1000));
    // This compares values, not written forms, so the trailing zeros do not count. Here u"12.5" is
    // a UTF-16 literal of the language, not a call to the helper u().
    EXPECT_EQ(*tableur::nombre(u("12.500")), *Decimal::lire(u"12.5"));

    const auto e = [](const Valeur& v) {
        return lu([&] {
            const auto n = tableur::entier(v);
            return n ? std::to_string(*n) : std::string("∅");
        });
    };
    // The same writing reads differently in a whole-number column: a single dot or comma before
    // three digits groups thousands, so "150.000" is 150000 here, where nombre reads "12.500" as
    // twelve and a half.
    EXPECT_EQ(e(u("150.000")), "150000");
    EXPECT_EQ(e(u("1,250")), "1250");
    EXPECT_EQ(e(u("-1.250")), "-1250");
    EXPECT_EQ(e(u("1 250")), "1250");
    EXPECT_EQ(e(u("150 000 F")), "150000");
    // A fraction of zero is still a whole number, written as text or held as a double.
    EXPECT_EQ(e(u("12,0")), "12");
    EXPECT_EQ(e(150000.0), "150000");
    // One digit after the comma cannot be a group of thousands, so this is a real fraction and is
    // refused, not rounded.
    EXPECT_EQ(e(u("7,5")), "refus: « 7,5 » : un nombre entier est attendu.");
    EXPECT_EQ(e(12.5), "refus: « 12.5 » : un nombre entier est attendu.");
    EXPECT_EQ(e(u("abc")), "refus: « abc » n'est pas un nombre.");
    // Twenty nines exceed a signed 64-bit integer, whose largest value has 19 digits. The cell is
    // refused instead of wrapping round.
    EXPECT_EQ(e(u("99999999999999999999")), "refus: « 99999999999999999999 » n'est pas un nombre.");
    EXPECT_EQ(e(Valeur{}), "∅");

    // A note is a pair, the mark and then its scale, and either can be missing without the other.
    const auto n = [](const Valeur& v) {
        return lu([&] {
            const tableur::Note r = tableur::note(v);
            return d(r.first) + " / " + d(r.second);
        });
    };
    EXPECT_EQ(n(u("12,5")), "12.5 / ∅");
    EXPECT_EQ(n(u("12,5 / 20")), "12.5 / 20");
    // A mark above its scale is accepted: this reader does not compare the two.
    EXPECT_EQ(n(u("25/20")), "25 / 20");
    EXPECT_EQ(n(u("/20")), "∅ / 20");
    EXPECT_EQ(n(14.5), "14.5 / ∅");
    // Once a slash is written, a scale above zero must follow. Zero, nothing and a negative number
    // give the same sentence, which quotes the whole cell.
    for (const char* sans : {"12/0", "12/", "12/-20"})
        EXPECT_EQ(n(u(sans)), "refus: Moyenne « " + std::string(sans) + " » : le barème après « / » est illisible.");
    EXPECT_EQ(n(u("abc/20")), "refus: « abc » n'est pas un nombre.");
    // The cell is cut at its first slash, into "15" and "20/30", and the second piece is what
    // fails to read as a number.
    EXPECT_EQ(n(u("15/20/30")), "refus: « 20/30 » n'est pas un nombre.");

    for (const char* oui : {"Vrai", "yes", "x", "OK", "OUI", "1"}) EXPECT_TRUE(tableur::oui_non(u(oui))) << oui;
    // An empty cell means no and is not refused, unlike an unknown word.
    for (const Valeur& non : {Valeur{u("Faux")}, Valeur{u("0")}, Valeur{u("no")}, Valeur{}, Valeur{false}})
        EXPECT_FALSE(tableur::oui_non(non));
    EXPECT_EQ(lu([] { return std::to_string(tableur::oui_non(u("peut-être"))); }),
              "refus: « peut-être » : attendu oui ou non.");

    EXPECT_EQ(tableur::liste(u("Maths, SVT ; Anglais")), (QStringList{"Maths", "SVT", "Anglais"}));
    // The doubled sign leaves an empty piece between the two names, and empty pieces are dropped.
    EXPECT_EQ(tableur::liste(u("Maths++SVT")), (QStringList{"Maths", "SVT"}));
    EXPECT_EQ(tableur::liste(u("Anglais/Français\nHistoire")), (QStringList{"Anglais", u("Français"), "Histoire"}));
    EXPECT_TRUE(tableur::liste(u("; ;")).isEmpty());
    // A number gives a list of one text; its decimal point is not a separator.
    EXPECT_EQ(tableur::liste(12.5), QStringList{"12.5"});
}

TEST(Lecteurs, choix_classes_et_niveaux) {
    const QList<tableur::Option>& liens = tableur::LIENS();
    // What comes back is the option's key, "pere", not its label "Père".
    for (const char* pere : {"Père", "pere", "PAPA", "father"})
        EXPECT_EQ(tableur::choix(u(pere), liens, u("Lien du tuteur")), u("pere")) << pere;
    EXPECT_EQ(tableur::choix(u("Tutrice"), liens, u("Lien du tuteur")), u("tuteur"));
    EXPECT_TRUE(tableur::choix(Valeur{}, liens, u("Lien du tuteur")).isEmpty());
    // The third argument opens the sentence, and the expected values are listed by their labels,
    // in the order of the options.
    EXPECT_EQ(lu([&] { return tableur::choix(u("Cousin"), liens, u("Lien du tuteur")).toStdString(); }),
              "refus: Lien du tuteur « Cousin » non reconnu(e) : attendu Père, Mère, Tuteur, Autre.");
    // The first option in order wins a shared key.
    const QList<tableur::Option> deux{{u("a"), u("A"), {u("commun")}}, {u("b"), u("B"), {u("commun")}}};
    EXPECT_EQ(tableur::choix(u("Commun"), deux, u("X")), u("a"));

    // An ordinal ending after a digit is cut to "e" only where the word stops: "6ème A" gives "6e"
    // then "a", but in "6èmeA" the ending runs into the letter and stays whole. The degree sign is
    // dropped without leaving an "e", so "6° A" and "6ème A" have different keys.
    const std::pair<const char*, const char*> classes[] = {
        {"6ème A", "6ea"},
        {"6e a", "6ea"},
        {"6EME-A", "6ea"},
        {"6 ème A", "6ea"},
        {"1ère S", "1es"},
        {"1re S", "1es"},
        {"2nde C", "2ec"},
        {"2nde", "2e"},
        {"2nd", "2e"},
        {"1er", "1e"},
        {"CM2 B", "cm2b"},
        {"CE1 A", "ce1a"},
        {"Terminale D", "terminaled"},
        {"6° A", "6a"},
        {"6A", "6a"},
        {"6èmeA", "6emea"},
        {"", ""},
    };
    for (const auto& [nom, attendu] : classes) EXPECT_EQ(tableur::cle_de_classe(u(nom)), u(attendu)) << nom;
    // The loose key also drops the "e" after the digit, so "6ea" and "6a" meet at "6a".
    EXPECT_EQ(tableur::cle_de_classe_lache(u("6e A")), tableur::cle_de_classe_lache(u("6A")));
    EXPECT_EQ(tableur::cle_de_classe_lache(u("6ème A")), u("6a"));
    // The "e" that begins "Eco" follows the digit once the space is gone, so it is dropped too.
    // Compare a loose key only with another loose key.
    EXPECT_EQ(tableur::cle_de_classe_lache(u("L1 Eco")), u("l1co"));

    // A full word followed by a single digit becomes a letter and that digit, and what comes after
    // is dropped: "Master 2 Droit" gives "m2". A name already short keeps its rest, as "m2droit".
    // Two digits, or none, leave the word as it is.
    const std::pair<const char*, const char*> niveaux[] = {
        {"Licence 1", "l1"},
        {"L1", "l1"},
        {"l 1", "l1"},
        {"licence1", "l1"},
        {"Master 2", "m2"},
        {"M2", "m2"},
        {"Doctorat 3", "d3"},
        {"D3", "d3"},
        {"Master 2 Droit", "m2"},
        {"Licence 3 Droit", "l3"},
        {"M2 Droit", "m2droit"},
        {"6e année", "6eannee"},
        {"Licence 10", "licence10"},
        {"L1 Eco", "l1eco"},
        {"Licence pro", "licencepro"},
    };
    for (const auto& [nom, attendu] : niveaux) EXPECT_EQ(tableur::abreviation_niveau(u(nom)), u(attendu)) << nom;
}

TEST(Lecteurs, une_cellule_par_sa_colonne) {
    // The fixed reference date keeps the date cases independent of the day the tests run. "lu"
    // comes back when nothing is refused, so a missing refusal shows as a mismatch.
    const auto refus = [](const tableur::Colonne& c, const Valeur& v) {
        return lu([&] {
            tableur::lire_valeur(c, v, QDate(2025, 6, 1));
            return std::string("lu");
        });
    };
    // The results of colonne() are dereferenced unchecked below, so each key used must exist in
    // its table.
    const tableur::TypeImport& eleves = tableur::ELEVES();
    const tableur::TypeImport& enseignants = tableur::ENSEIGNANTS();
    EXPECT_EQ(refus(*enseignants.colonne(u("salaire_mensuel")), u("12,5")),
              "refus: Salaire mensuel : « 12,5 » : un nombre entier est attendu.");
    EXPECT_EQ(refus(*enseignants.colonne(u("salaire_mensuel")), u("abc")),
              "refus: Salaire mensuel : « abc » n'est pas un nombre.");
    // Behind the column's label, the reader's own sentence goes on in lower case: "Moyenne"
    // becomes "moyenne".
    EXPECT_EQ(refus(*tableur::HISTORIQUE().colonne(u("moyenne")), u("12/0")),
              "refus: Moyenne annuelle : moyenne « 12/0 » : le barème après « / » est illisible.");
    // Here the label replaces the reader's general subject "Téléphone" instead of being put before
    // it.
    EXPECT_EQ(refus(*eleves.colonne(u("tuteur_telephone")), u("abc")),
              "refus: Téléphone du tuteur « abc » illisible : des chiffres sont attendus.");
    EXPECT_EQ(refus(*enseignants.colonne(u("telephone")), u("abc")),
              "refus: Téléphone « abc » illisible : des chiffres sont attendus.");
    EXPECT_EQ(refus(*enseignants.colonne(u("email")), u("abc")), "refus: E-mail « abc » invalide.");
    EXPECT_EQ(refus(*enseignants.colonne(u("date_debut_contrat")), u("31/02/2020")),
              "refus: Début du contrat : date « 31/02/2020 » impossible : ce jour n'existe pas.");
    // Sentences that name their subject already are not prefixed again.
    EXPECT_EQ(refus(*eleves.colonne(u("sexe")), u("X")),
              "refus: Sexe « X » non reconnu : attendu M ou F (H, G, garçon, fille, masculin, féminin sont aussi "
              "compris).");
    EXPECT_EQ(refus(*eleves.colonne(u("tuteur_lien")), u("Cousin")),
              "refus: Lien du tuteur « Cousin » non reconnu(e) : attendu Père, Mère, Tuteur, Autre.");
    // Read day first, this is 2 June 2025, one day after the reference date. Read month first it
    // would be 6 February and would pass.
    EXPECT_EQ(refus(*eleves.colonne(u("date_naissance")), u("02/06/2025")),
              "refus: Date de naissance « 02/06/2025 » dans le futur.");

    // A class cell and an unknown nature are clean text, never refused.
    EXPECT_EQ(std::get<QString>(tableur::lire_valeur(*eleves.colonne(u("classe")), u("  6ème   A "))), u("6ème A"));
    tableur::Colonne autre;
    autre.nature = u("inconnue");
    // The double loses its ".0" as clean text, whereas nombre keeps it.
    EXPECT_EQ(std::get<QString>(tableur::lire_valeur(autre, 12.0)), u("12"));
    // A name typed all in capitals is given ordinary case, its accent kept.
    EXPECT_EQ(std::get<QString>(tableur::lire_valeur(*eleves.colonne(u("nom")), u("DALOMÉ"))), u("Dalomé"));
    // The reference date goes to the date readers: the same birth date is in the future or not.
    const tableur::Colonne& naissance = *eleves.colonne(u("date_naissance"));
    // With 2027 as reference, 12 March 2026 is already past, so the two-digit year stays in this
    // century.
    EXPECT_EQ(std::get<std::optional<QDate>>(tableur::lire_valeur(naissance, u("12/03/26"), QDate(2027, 1, 1))),
              QDate(2026, 3, 12));
    // Seen from January 2025 the same day of 2026 is still to come, so the year falls back a
    // hundred years.
    EXPECT_EQ(std::get<std::optional<QDate>>(tableur::lire_valeur(naissance, u("12/03/26"), QDate(2025, 1, 1))),
              QDate(1926, 3, 12));
    // std::get throws when the variant holds another type, so this checks the kind of result a
    // column gives as well as its value.
    EXPECT_EQ(std::get<std::optional<long long>>(
                  tableur::lire_valeur(*enseignants.colonne(u("salaire_mensuel")), u("150 000 F"))),
              150000);
    // An empty cell in a list column still gives a list, with nothing in it.
    EXPECT_TRUE(std::get<QStringList>(tableur::lire_valeur(*enseignants.colonne(u("matieres")), Valeur{})).isEmpty());
}
