// CTest label: tableau
// How a mirror value reads as a cell, and the readers of states, numbers, dates and initials.
#include "ui/kit/tableau.h"

#include "soutien/impression.h"

#include <gtest/gtest.h>

#include <ostream>

using tableau::Cellule;

namespace tableau {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// the cell type rather than in the unnamed one below. A field left out here could make a failed
// comparison show two texts that look the same.
void PrintTo(const Cellule& c, std::ostream* os) {
    *os << "{texte=\"" << c.texte.toStdString() << "\" ton=\"" << c.ton.toStdString() << "\" nombre=" << c.nombre
        << " code=" << c.code << " fort=" << c.fort << " fixe=" << c.fixe << " image=\"" << c.image.toStdString()
        << "\" initiales=\"" << c.initiales.toStdString() << "\" largeur=" << c.largeur << "}";
}
}  // namespace tableau

namespace {

// Built from its code point because a narrow no-break space can't be told from a plain one in an
// editor.
const QString FINE = QString(QChar(0x202F));

// Replaces each plain space, so it suits only texts whose spaces are all group separators. A sign
// or a decimal part passes through: "-1 234,50" changes only between 1 and 234.
QString groupes(const char* texte) {
    // "1 200 000" written with U+202F between the groups.
    return QString::fromUtf8(texte).replace(QLatin1Char(' '), FINE);
}

// One row of the table: five inputs for cellule_pour and the cell expected back. The rows are
// initialised by position, so the order of these fields must not change.
struct Cas {
    const char* nom;
    QString cle;
    // The JSON kind matters as much as the content: under "statut", true reads as "Oui" while a
    // string is looked up as a label.
    Json valeur;
    QString type_champ;
    // Expected to set fort on plain texts and codes, but not on a number ("total", 12) nor on an
    // empty value.
    bool identifiante;
    // Matters for picture cells, whose initials come from it; an empty name gives "?".
    QString nom_ligne;
    // Fields a row doesn't name keep their defaults and are compared too, so {"12,50"} also
    // asserts that the cell is not marked as a number.
    Cellule attendu;
};

}  // namespace

// The rows pin the precedence of the rules as well as their results. A picture wins over an empty
// value, an empty value over the column's mark, and a boolean over a state. A real date wins over
// a code key ("code" with "2024-01-15" gives 15/01/2024), and a code key over a number
// ("matricule" with 12345 stays ungrouped). Reordering the rules in cellule_pour breaks these rows
// first.
TEST(Lecture, CellulePourChaqueRegle) {
    const std::vector<Cas> cas = {
        // Pictures, before the empty value: initials stand in while the picture is missing.
        {"photo absente", "photo", nullptr, "", false, "awa  diop ndiaye", {.fixe = true, .initiales = "AD"}},
        {"logo sans nom",
         "logo",
         "/media/logo.png",
         "",
         false,
         "",
         {.fixe = true, .image = "/media/logo.png", .initiales = "?"}},
        {"favicon zéro", "favicon", 0, "", false, "Lycée", {.fixe = true, .initiales = "L"}},
        {"type photo",
         "portrait",
         "p.jpg",
         "photo",
         false,
         "Moussa",
         {.fixe = true, .image = "p.jpg", .initiales = "M"}},
        // Empty values carry no mark, whatever the column.
        {"état vide", "statut", nullptr, "", false, "", {}},
        {"montant vide", "montant", "", "", false, "", {}},
        {"code vide", "matricule", nullptr, "", true, "", {}},
        // Yes/no, never a badge.
        {"état oui", "statut", true, "", false, "", {"Oui"}},
        {"booléen non", "actif", false, "", false, "", {"Non"}},
        {"type bool zéro", "inscrit", 0, "bool", false, "", {"Non"}},
        {"type bool liste vide", "inscrit", Json::array(), "bool", false, "", {"Non"}},
        {"type bool texte", "inscrit", "x", "bool", false, "", {"Oui"}},
        // States by their label.
        {"payé entouré", "statut", " Payé ", "", false, "", {.texte = " Payé ", .ton = "ok"}},
        {"en retard", "statut_libelle", "En retard", "", false, "", {.texte = "En retard", .ton = "alerte"}},
        {"suffixe", "paiement_statut_libelle", "Annulée", "", false, "", {.texte = "Annulée", .ton = "erreur"}},
        {"inconnu", "statut", "paye", "", false, "", {.texte = "paye", .ton = "neutre"}},
        // Dates.
        {"type date", "naissance", "2026-09-16", "date", false, "", {.texte = "16/09/2026", .fixe = true}},
        {"type heure", "debut", "08:30:00", "heure", false, "", {.texte = "08:30:00", .fixe = true}},
        {"valeur datée", "libelle", "2026-09-16T10:15:30", "", false, "", {.texte = "16/09/2026 10:15", .fixe = true}},
        {"instant Z", "cree_le", "2026-03-10T23:30:00Z", "", false, "", {.texte = "11/03/2026 00:30", .fixe = true}},
        {"code daté", "code", "2024-01-15", "", false, "", {.texte = "15/01/2024", .fixe = true}},
        // Texts that merely look like a date are not rewritten.
        {"code à tirets", "code", "2024-01-0001", "", false, "", {.texte = "2024-01-0001", .code = true}},
        {"mois 13", "libelle", "2024-13-01", "", false, "", {"2024-13-01"}},
        {"suite de lettres", "libelle", "2024-01-15abc", "", false, "", {"2024-01-15abc"}},
        // Codes.
        {"matricule entier", "matricule", 12345, "", false, "", {.texte = "12345", .code = true}},
        {"code identifiant", "numero_recu", "R-0001", "", true, "", {.texte = "R-0001", .code = true, .fort = true}},
        {"suffixe numéro", "eleve_numero", 1234567, "", false, "", {.texte = "1234567", .code = true}},
        // Numbers.
        {"année", "annee", 2026, "", false, "", {.texte = "2026", .nombre = true}},
        {"mois suffixe", "periode_mois", 202609, "", false, "", {.texte = "202609", .nombre = true}},
        {"montant total", "montant_total", 1200000, "", false, "", {.texte = groupes("1 200 000"), .nombre = true}},
        {"texte sans clé", "libelle", "12", "", false, "", {"12"}},
        {"texte sous clé", "effectif", "12", "", false, "", {.texte = "12", .nombre = true}},
        {"texte décimal", "libelle", "12.50", "", false, "", {.texte = "12,50", .nombre = true}},
        {"virgule", "montant", "12,50", "", false, "", {"12,50"}},
        {"virgule décimale", "moyenne", "12,50", "decimal", false, "", {"12,50"}},
        {"racine", "note_finale", "15.5", "", false, "", {.texte = "15,50", .nombre = true}},
        {"fin de racine", "classe_coef", 2, "", false, "", {.texte = "2", .nombre = true}},
        {"type entier", "places", "3", "entier", false, "", {.texte = "3", .nombre = true}},
        {"binaire exact", "moyenne", 12.345, "", false, "", {.texte = "12,35", .nombre = true}},
        {"nombre identifiant", "total", 12, "", true, "", {.texte = "12", .nombre = true}},
        {"liste sous montant", "montant", Json::array({1, 2}), "", false, "", {"[1, 2]"}},
        // Plain.
        {"texte identifiant", "nom", "Awa", "", true, "", {.texte = "Awa", .fort = true}},
        {"texte simple", "ville", "Dakar", "", false, "", {"Dakar"}},
    };
    for (const Cas& c : cas) {
        // EXPECT_EQ lets the loop go on after a failure, so one run reports every broken row, each
        // by its nom.
        EXPECT_EQ(tableau::cellule_pour(c.cle, c.valeur, c.type_champ, c.identifiante, c.nom_ligne), c.attendu)
            << c.nom;
    }
}

// A whole average keeps its two decimals here, whereas nombre_lisible(999.0) gives "999".
TEST(Lecture, LaMoyenneDuConseilSeLitCommeUnNombre) {
    EXPECT_EQ(tableau::cellule_pour("moyenne", 14.0), (Cellule{.texte = "14,00", .nombre = true}));
    // The double nearest 13.255 lies just above it, hence 13,26; 2.675 lies just below and gives
    // 2,67 in NombreLisible.
    EXPECT_EQ(tableau::cellule_pour("moyenne", 13.255), (Cellule{.texte = "13,26", .nombre = true}));
}

// Labels match whole, after trimming and without regard to case, but accents and endings count:
// "PAYÉE" is ok while "paye" is neutral, and "Exclu" is an error while "exclue" is neutral.
// Matching on a part would also confuse "non justifiée" with "justifiée".
TEST(Lecture, TonDuLibelle) {
    const std::vector<std::pair<QString, QString>> cas = {
        {" Payé ", "ok"},      {"PAYÉE", "ok"},
        {"À jour", "ok"},      {"justifiée", "ok"},
        {"paye", "neutre"},    {"exclue", "neutre"},
        {"Exclu", "erreur"},   {"non justifiée", "erreur"},
        {"Impayée", "alerte"}, {"\tà traiter\n", "alerte"},
        {"Clôturé", "erreur"}, {"", "neutre"},
        {"Conflit", "neutre"},
    };
    for (const auto& [libelle, ton] : cas) EXPECT_EQ(tableau::ton_du_libelle(libelle), ton) << libelle.toStdString();
}

TEST(Lecture, NombreLisible) {
    EXPECT_EQ(tableau::nombre_lisible(-0.0), "0");
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0,12
    // and 0,38. Rounding half up would give 0,13 for the first.
    EXPECT_EQ(tableau::nombre_lisible(0.125), "0,12");
    EXPECT_EQ(tableau::nombre_lisible(0.375), "0,38");
    EXPECT_EQ(tableau::nombre_lisible(2.675), "2,67");  // 2.67499999... in binary
    // Not a tie: the stored double is slightly below 0.015.
    EXPECT_EQ(tableau::nombre_lisible(0.015), "0,01");
    EXPECT_EQ(tableau::nombre_lisible(2.5, false), "2,50");
    EXPECT_EQ(tableau::nombre_lisible(999.0), "999");
    EXPECT_EQ(tableau::nombre_lisible(1000.0), groupes("1 000"));
    EXPECT_EQ(tableau::nombre_lisible(-1234.5), groupes("-1 234,50"));
    // The false argument turns off the grouping only; the decimals are still rounded to two.
    EXPECT_EQ(tableau::nombre_lisible(1234567.891, false), "1234567,89");
    // A value that rounds to zero loses its sign but keeps its decimals, because the number itself
    // is not whole. In the same way 12.999 gives "13,00" and not "13".
    EXPECT_EQ(tableau::nombre_lisible(-0.001), "0,00");
    EXPECT_EQ(tableau::nombre_lisible(-0.5), "-0,50");
    EXPECT_EQ(tableau::nombre_lisible(12.999), "13,00");
    EXPECT_EQ(tableau::nombre_lisible(Json(1200000)), groupes("1 200 000"));
    EXPECT_EQ(tableau::nombre_lisible(Json(-1200000)), groupes("-1 200 000"));
    EXPECT_EQ(tableau::nombre_lisible(Json(2026), false), "2026");
    // Above the signed 64-bit maximum and beyond the precision of a double, so a detour through
    // either type would alter the digits.
    EXPECT_EQ(tableau::nombre_lisible(Json(12345678901234567890ull)), groupes("12 345 678 901 234 567 890"));
    // Texts.
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral("12500.00")), groupes("12 500"));
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral("0.125")), "0,12");
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral("  42 ")), "42");
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral("+7")), "7");
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral("-0")), "0");
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral("1e3")), groupes("1 000"));
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral(".5")), "0,50");
    // Larger than any unsigned 64-bit integer, yet every digit must survive, which a conversion to
    // double would not allow.
    EXPECT_EQ(tableau::nombre_lisible(QStringLiteral("98765432109876543210")), groupes("98 765 432 109 876 543 210"));
    // Texts not accepted as numbers come back unchanged. Some would pass a looser parser: "inf"
    // and "nan" are valid for strtod, "1e999" overflows a double, and "٣" is a digit in Unicode
    // but not in ASCII.
    for (const char* texte : {"12,5", "abc", "inf", "nan", "1_000", "", "1e", "1e999", "٣"}) {
        EXPECT_EQ(tableau::nombre_lisible(QString::fromUtf8(texte)), QString::fromUtf8(texte)) << texte;
    }
}

TEST(Lecture, DateLisible) {
    // For an instant with seconds, the offset is removed before Paris time is applied:
    // 10:00:00+05:30 in July is 04:30 UTC, so 06:30. The day, month and year follow the shift, and
    // seconds are dropped without rounding. Other texts starting like a date have their characters
    // rearranged unchecked: "2024-01-0001" is cut after ten characters and gives 00/01/2024.
    // cellule_pour must therefore leave such texts alone itself, as its own rows require.
    const std::vector<std::pair<QString, QString>> cas = {
        {"2026-09-16", "16/09/2026"},
        {"2026-09-16T10:15:30", "16/09/2026 10:15"},
        {"2026-09-16 10:15", "16/09/2026 10:15"},
        // Instants, in Paris time: one hour ahead in winter, two in summer.
        {"2026-01-15T23:30:00Z", "16/01/2026 00:30"},
        {"2026-07-01T22:30:00Z", "02/07/2026 00:30"},
        {"2026-07-01T10:00:00+05:30", "01/07/2026 06:30"},
        {"2026-12-31T23:59:59.999999-01:00", "01/01/2027 01:59"},
        {"2026-01-15 23:30:00.123+0000", "16/01/2026 00:30"},
        // Without seconds, an instant keeps its own clock time.
        {"2026-07-01T10:00Z", "01/07/2026 10:00"},
        {"2026-07-01T10:00+02:00", "01/07/2026 10:00"},
        // Not an instant: rewritten by its characters.
        {"2026-13-45T99:99:99Z", "45/13/2026 99:99"},
        {"2024-01-0001", "00/01/2024"},
        {"16/09/2026", "16/09/2026"},
        {"08:30:00", "08:30:00"},
        {"", ""},
    };
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(tableau::date_lisible(texte), attendu) << texte.toStdString();
    // A JSON value that is not a string is written as plain text, without digit grouping.
    EXPECT_EQ(tableau::date_lisible(Json(2026)), "2026");
}

// At most two words count, each giving its first letter in upper case, accent included.
TEST(Lecture, Initiales) {
    EXPECT_EQ(tableau::initiales_de("awa diop ndiaye"), "AD");
    EXPECT_EQ(tableau::initiales_de("  Moussa\t"), "M");
    EXPECT_EQ(tableau::initiales_de("élodie martin"), "ÉM");
    EXPECT_EQ(tableau::initiales_de(""), "?");
    // The no-break space counts as blank too, so no word remains and the "?" fallback applies.
    EXPECT_EQ(tableau::initiales_de(" \u00a0 "), "?");
}
