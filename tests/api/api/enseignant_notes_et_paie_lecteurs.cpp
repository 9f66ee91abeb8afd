// CTest label: enseignant_suite
// The records of the teacher's marks and pay read from answers of every shape: periods and
// subjects, marks that are no value, the averages' scale, evaluations and their lines (the body a
// line sends, the stored form read back), mark tables, the hours recap, and the paths with their
// identifiers percent-encoded.
#include "api/enseignant_notes.h"
#include "socle/erreurs.h"

#include <gtest/gtest.h>

namespace {

using namespace api::enseignant;

// Takes one whole JSON document as text. The bare values tried further down, such as null, 0 or a
// quoted text, go through Json::parse directly.
Json objet(const char* texte) { return Json::parse(texte); }

TEST(Periodes, actives_verrouillees_et_rang_par_la_vacuite_de_la_valeur) {
    const struct {
        const char* source;
        bool active, verrouillee;
        long long ordre;
    } cas[] = {
        {R"({"est_active": true, "verrouillee": false, "ordre": 2})", true, false, 2},
        {R"({"est_active": "false", "verrouillee": "non"})", true, true, 0},  // a text is not empty
        {R"({"est_active": 0, "verrouillee": 1, "ordre": "3"})", false, true, 3},
        {R"({"est_active": null, "ordre": 2.9})", false, false, 2},
        {R"({})", false, false, 0},
    };
    for (const auto& c : cas) {
        // All the cases share the same assertions, so the trace is what tells which source failed.
        SCOPED_TRACE(c.source);
        const Periode p = Periode::depuis(objet(c.source));
        EXPECT_EQ(p.active, c.active);
        EXPECT_EQ(p.verrouillee, c.verrouillee);
        EXPECT_EQ(p.ordre, c.ordre);
    }
    // The server may send the identifier as a number; it is kept as text, 7 becoming "7", because
    // the path functions take text.
    const Periode p = Periode::depuis(objet(R"({"id": 7, "nom": "2e trimestre"})"));
    EXPECT_EQ(p.identifiant, QStringLiteral("7"));
    EXPECT_EQ(p.nom, QStringLiteral("2e trimestre"));
    // The parentheses around the expected record are needed: the preprocessor does not see braces
    // as grouping, and the commas inside would split it into extra macro arguments.
    EXPECT_EQ(Matiere::depuis(objet(R"({"id": "m", "nom": "Français", "code": "FR"})")),
              (Matiere{QStringLiteral("m"), QStringLiteral("Français"), QStringLiteral("FR")}));
}

// A text counts as a mark only if the whole of it, outer blanks aside, is a finite decimal number
// with a dot. So " 14 " gives 14, but "12,5", "1 2", "1e" and "0x1A" give nothing, and neither
// does "1e999", which overflows a double. Booleans count as 1 and 0, lists and objects as nothing.
TEST(Notes, une_note_illisible_n_est_aucune_valeur_jamais_zero) {
    const struct {
        const char* source;
        std::optional<double> attendu;
    } cas[] = {
        {R"({"n": "12.5"})", 12.5},  {R"({"n": " 14 "})", 14.0},
        {R"({"n": 0})", 0.0},        {R"({"n": 15})", 15.0},
        {R"({"n": "1e1"})", 10.0},   {R"({"n": "-2.5"})", -2.5},
        {R"({"n": "+.5"})", 0.5},    {R"({"n": "3."})", 3.0},
        {R"({"n": true})", 1.0},     {R"({"n": false})", 0.0},
        {R"({"n": "12,5"})", {}},    {R"({"n": ""})", {}},
        {R"({"n": null})", {}},      {R"({})", {}},
        {R"({"n": "1 2"})", {}},     {R"({"n": "douze"})", {}},
        {R"({"n": "inf"})", {}},     {R"({"n": "nan"})", {}},
        {R"({"n": "1e999"})", {}},   {R"({"n": "+-1"})", {}},
        {R"({"n": "."})", {}},       {R"({"n": "1e"})", {}},
        {R"({"n": "0x1A"})", {}},    {R"({"n": [12]})", {}},
        {R"({"n": {"v": 12}})", {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.source);
        // Both sides are optionals, so an empty result differs from 0.0: reading an unreadable
        // mark as zero fails here instead of passing unnoticed.
        EXPECT_EQ(note(objet(c.source), "n"), c.attendu);
    }
}

// Any empty value of the scale (0, null, false, an empty text or list) gives 20, and so does a
// text that is no number, such as "20,0". A readable number is kept without a range check: -5
// stays -5.
TEST(Moyennes, le_bareme_vide_vaut_vingt_et_les_lignes_gardent_l_ordre_du_serveur) {
    const struct {
        const char* bareme;
        double attendu;
    } baremes[] = {{"0", 20.0},        {"null", 20.0}, {"false", 20.0}, {"\"\"", 20.0}, {"\"10\"", 10.0},
                   {"\"20,0\"", 20.0}, {"40", 40.0},   {"-5", -5.0},    {"[]", 20.0},   {"\"x\"", 20.0}};
    for (const auto& b : baremes) {
        SCOPED_TRACE(b.bareme);
        // The table holds raw JSON pasted into the document, so 40 arrives as a number and
        // "\"10\"" as a text; both forms have to be read.
        EXPECT_EQ(Moyennes::depuis(Json::parse(std::string(R"({"bareme": )") + b.bareme + "}")).bareme, b.attendu);
    }
    EXPECT_EQ(Moyennes::depuis(objet("{}")).bareme, 20.0);

    // Of the four entries in "eleves" only the object becomes a row; null, 3 and the text are
    // skipped without an error. The pupil, second in the answer, is therefore at index 0.
    const Moyennes m = Moyennes::depuis(objet(R"({
        "matiere": {"id": "m1", "nom": "Français", "code": "FR"},
        "periode": {"id": "p1", "nom": "1er trimestre", "ordre": 1, "est_active": true, "verrouillee": true},
        "bareme": 10, "calcul_moyenne": "Moyenne simple",
        "eleves": [null, {"eleve": 4, "nom_complet": "Awa Diallo", "controle_continu": "12.5",
                          "epreuve": "12,5", "moyenne": 0}, 3, "texte"]})"));
    EXPECT_EQ(m.matiere.code, QStringLiteral("FR"));
    EXPECT_TRUE(m.periode.active);
    EXPECT_TRUE(m.periode.verrouillee);
    EXPECT_EQ(m.bareme, 10.0);
    EXPECT_EQ(m.calcul, QStringLiteral("Moyenne simple"));
    // ASSERT leaves the test at once on a wrong count, before lignes[0] could be read out of an
    // empty list.
    ASSERT_EQ(m.lignes.size(), 1);
    EXPECT_EQ(m.lignes[0].eleve, QStringLiteral("4"));
    EXPECT_EQ(m.lignes[0].controle_continu, 12.5);
    // The same row holds "12.5" and "12,5": one unreadable mark becomes nullopt without costing
    // the row or its other marks.
    EXPECT_EQ(m.lignes[0].epreuve, std::nullopt);
    EXPECT_EQ(m.lignes[0].moyenne, 0.0);  // a real zero, not a missing mark

    // An empty answer is the record of defaults; a missing formula is an empty one.
    for (const char* vide : {"null", "{}", "[]", "\"\"", "0"}) {
        SCOPED_TRACE(vide);
        EXPECT_EQ(Moyennes::depuis(Json::parse(vide)), Moyennes{});
    }
    // Shapes that cannot be read.
    for (const char* mauvaise : {R"("moyennes")", "3", "[1]", R"({"matiere": "FR"})", R"({"periode": [1]})",
                                 R"({"eleves": true})", R"({"eleves": 2})"}) {
        SCOPED_TRACE(mauvaise);
        // What separates these from the accepted answers above is that they are not empty: []
        // gives the defaults, [1] throws. The same holds for the nested records, where "FR" is no
        // subject, and true or 2 cannot stand for the list of pupils.
        EXPECT_THROW(Moyennes::depuis(Json::parse(mauvaise)), ValeurRefusee);
    }
    // A text or an object where rows are expected gives no row.
    EXPECT_TRUE(Moyennes::depuis(objet(R"({"eleves": "abc"})")).lignes.isEmpty());
    // The inner object would make a valid row in a list, but the values of an object are not taken
    // as rows.
    EXPECT_TRUE(Moyennes::depuis(objet(R"({"eleves": {"a": {"eleve": 1}}})")).lignes.isEmpty());
}

// The scale here does not follow the rule of Moyennes: 0 is kept as 0 and true gives 1, where
// Moyennes turns 0 into 20. Only a value that cannot be read as a number, such as null, "12,5",
// [1] or an empty text, falls back to 20.
TEST(Evaluations, valeurs_par_defaut_et_lecture_du_bareme_et_du_coefficient) {
    const Evaluation vide = Evaluation::depuis(objet("{}"));
    EXPECT_EQ(vide, Evaluation{});
    EXPECT_EQ(vide.type_eval, QStringLiteral("devoir"));
    EXPECT_EQ(vide.statut, QStringLiteral("brouillon"));
    EXPECT_EQ(vide.bareme, 20.0);
    EXPECT_EQ(vide.coefficient, 1.0);
    EXPECT_FALSE(vide.modifiable);

    const struct {
        const char* bareme;
        double attendu;
    } cas[] = {{"10", 10.0},  {"\"10\"", 10.0},   {"\"10.0\"", 10.0}, {"\" 20.00 \"", 20.0}, {"null", 20.0},
               {"[1]", 20.0}, {"\"12,5\"", 20.0}, {"0", 0.0},         {"true", 1.0},         {"\"\"", 20.0}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.bareme);
        const Evaluation e = Evaluation::depuis(Json::parse(std::string(R"({"bareme": )") + c.bareme + "}"));
        EXPECT_EQ(e.bareme, c.attendu);
        EXPECT_EQ(e.coefficient, 1.0);
    }
    // Numbers sent as text are converted, "2.50" to 2.5 and "28" to 28, while the numeric
    // identifier 15 goes the other way and becomes text, ready for the path checked below.
    const Evaluation e = Evaluation::depuis(objet(R"({"id": 15, "titre": "Devoir n° 2", "type_eval": "composition",
        "type_display": "Composition", "date": "2026-11-12", "coefficient": "2.50", "statut": "validee",
        "statut_display": "Validée", "nb_saisies": "28", "modifiable": "false"})"));
    EXPECT_EQ(e.identifiant, QStringLiteral("15"));
    EXPECT_EQ(chemin_du_tableau(e.identifiant), QStringLiteral("/evaluations/15/notes/"));
    EXPECT_EQ(e.coefficient, 2.5);
    EXPECT_EQ(e.nb_saisies, 28);
    EXPECT_TRUE(e.modifiable);  // a non-empty text
    // A JSON false clears the flag, unlike the text "false" above.
    EXPECT_FALSE(Evaluation::depuis(objet(R"({"modifiable": false})")).modifiable);
}

// The mark leaves as the text that was typed, or as null when the pupil is absent or the field is
// blank. Absence wins over the mark: "15" with absent set is sent as null.
TEST(LignesDeSaisie, le_corps_envoye_efface_par_null_et_jamais_par_zero) {
    const struct {
        const char* valeur;
        bool absent;
        Json attendu;
    } cas[] = {
        {"15", true, nullptr},                       // a mark typed for an absent pupil is not sent
        {"   ", false, nullptr},                     // blanks are no mark
        {"", false, nullptr},    {"0", false, "0"},  // zero is a mark
        {" 12", false, " 12"},                       // sent as typed
        {"12.5", false, "12.5"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.valeur);
        // Designated initialisers must follow the order in which the members are declared, so
        // reordering the members of LigneSaisie stops this from compiling.
        const LigneSaisie l{.eleve = QStringLiteral("e1"),
                            .nom_complet = QStringLiteral("Awa Diallo"),
                            .matricule = QStringLiteral("LBH-25-0001"),
                            .valeur = QString::fromUtf8(c.valeur),
                            .absent = c.absent,
                            .appreciation = QStringLiteral("Bien")};
        const Json corps = l.corps();
        // The expected zero is the text "0" and not the number 0, which would compare unequal.
        EXPECT_EQ(corps,
                  (Json{{"eleve", "e1"}, {"valeur", c.attendu}, {"absent", c.absent}, {"appreciation", "Bien"}}));
        // Four keys in this order; the name and the registration number are not sent.
        std::vector<std::string> cles;
        // The keys are gathered as iteration yields them, so the order itself is checked; a sorted
        // object would give absent, appreciation, eleve, valeur.
        for (auto it = corps.begin(); it != corps.end(); ++it) cles.push_back(it.key());
        EXPECT_EQ(cles, (std::vector<std::string>{"eleve", "valeur", "absent", "appreciation"}));
        // The stored form reads back as the same line.
        EXPECT_EQ(LigneSaisie::depuis(l.ecrite()), l);
    }
    const struct {
        const char* source;
        QString valeur;
    } lus[] = {{R"({"valeur": null})", QString()},
               {R"({"valeur": 12.5})", QStringLiteral("12.5")},
               {R"({"valeur": "14"})", QStringLiteral("14")},
               {R"({"valeur": 20})", QStringLiteral("20")}};
    for (const auto& l : lus) {
        SCOPED_TRACE(l.source);
        // The mark is held as text for the input field, so a stored number is written out in its
        // short form, 20 as "20", and null becomes an empty text.
        EXPECT_EQ(LigneSaisie::depuis(objet(l.source)).valeur, l.valeur);
    }
    EXPECT_TRUE(LigneSaisie::depuis(objet(R"({"absent": "oui"})")).absent);
    EXPECT_FALSE(LigneSaisie::depuis(objet(R"({"absent": 0})")).absent);
}

// A null entry is skipped and leaves no gap, so "b", third in the answer, is at index 1. The
// unknown key "autre" is ignored.
TEST(TableauxDeSaisie, lignes_dans_l_ordre_et_formes_illisibles) {
    const TableauSaisie t =
        TableauSaisie::depuis(objet(R"({"lignes": [{"eleve": "a"}, null, {"eleve": "b"}], "autre": 1})"));
    ASSERT_EQ(t.lignes.size(), 2);
    EXPECT_EQ(t.lignes[0].eleve, QStringLiteral("a"));
    EXPECT_EQ(t.lignes[1].eleve, QStringLiteral("b"));
    EXPECT_FALSE(t.evaluation.modifiable);  // no evaluation: not to be marked
    EXPECT_TRUE(TableauSaisie::depuis(objet("{}")).lignes.isEmpty());
    EXPECT_EQ(TableauSaisie::depuis(Json()), TableauSaisie{});
    for (const char* mauvaise : {R"({"lignes": true})", R"({"lignes": 4})", R"({"evaluation": "e"})", "[1]", "\"x\""}) {
        SCOPED_TRACE(mauvaise);
        EXPECT_THROW(TableauSaisie::depuis(Json::parse(mauvaise)), ValeurRefusee);
    }
}

// The rate is a whole number. A JSON number is cut towards zero, 750.5 to 750 and -3.7 to -3 where
// rounding down would give -4, but a text must itself be a whole number: "750.00" and "7 500" both
// give 0, not 750 or 7.
TEST(RecapHeures, chaque_nombre_a_sa_valeur_par_defaut_jamais_aucune) {
    const struct {
        const char* taux;
        long long attendu;
    } taux[] = {{"750", 750}, {"\"750\"", 750}, {"\" 750 \"", 750}, {"\"750.00\"", 0}, {"750.5", 750},
                {"-3.7", -3}, {"\"7 500\"", 0}, {"null", 0},        {"[750]", 0},      {"true", 1}};
    for (const auto& c : taux) {
        SCOPED_TRACE(c.taux);
        EXPECT_EQ(RecapHeures::depuis(Json::parse(std::string(R"({"taux_horaire": )") + c.taux + "}")).taux_horaire,
                  c.attendu);
    }
    const struct {
        const char* heures;
        double attendu;
    } heures[] = {{"\"12.5\"", 12.5}, {"\"12,5\"", 0.0}, {"null", 0.0}, {"7", 7.0}, {"true", 1.0}, {"{}", 0.0}};
    for (const auto& c : heures) {
        SCOPED_TRACE(c.heures);
        // Hours accept the same decimals as marks, but what cannot be read becomes 0.0 here
        // instead of no value.
        EXPECT_EQ(
            RecapHeures::depuis(Json::parse(std::string(R"({"heures_validees": )") + c.heures + "}")).heures_validees,
            c.attendu);
    }
    const RecapHeures r = RecapHeures::depuis(objet(R"({"annee": 2026, "mois": "11", "montant_estime": null,
        "par_statut": {"en_attente": {"heures": 4, "seances": 2}}})"));
    EXPECT_EQ(r.annee, 2026);
    EXPECT_EQ(r.mois, 11);
    EXPECT_EQ(r.montant_estime, 0);
    EXPECT_EQ(r.type_contrat, QString());  // not taken as monthly-paid
    // The breakdown by status is kept as the JSON received, inner keys included, and not turned
    // into a record.
    EXPECT_EQ(r.par_statut["en_attente"], (Json{{"heures", 4}, {"seances", 2}}));
    // A list in its place is replaced by an empty object, so par_statut can still be looked up by
    // key.
    EXPECT_EQ(RecapHeures::depuis(objet(R"({"par_statut": [1, 2]})")).par_statut, Json::object());
    EXPECT_EQ(RecapHeures::depuis(Json()), RecapHeures{});
    EXPECT_THROW(RecapHeures::depuis(Json("recap")), ValeurRefusee);
    EXPECT_THROW(RecapHeures::depuis(Json::array({1})), ValeurRefusee);
}

// Identifiers are encoded before they enter the path or the query: "/" becomes %2F and cannot open
// a new segment, "&" becomes %26 and cannot start another parameter. An empty identifier is not
// refused and leaves an empty segment.
TEST(Chemins, filtres_dans_le_chemin_et_identifiants_encodes) {
    EXPECT_EQ(chemin_matieres(QStringLiteral("3")), QStringLiteral("/classes/3/matieres/"));
    EXPECT_EQ(chemin_matieres(QStringLiteral("a/b?c")), QStringLiteral("/classes/a%2Fb%3Fc/matieres/"));
    EXPECT_EQ(chemin_matieres(QString()), QStringLiteral("/classes//matieres/"));
    EXPECT_EQ(chemin_periodes(QStringLiteral("1&x=2")), QStringLiteral("/periodes/?classe=1%26x%3D2"));
    // Without a period the parameter is left out altogether, not sent empty.
    EXPECT_EQ(chemin_moyennes(QStringLiteral("3"), QStringLiteral("8")),
              QStringLiteral("/classes/3/moyennes/?matiere=8"));
    EXPECT_EQ(chemin_moyennes(QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("2")),
              QStringLiteral("/classes/3/moyennes/?matiere=8&periode=2"));
    EXPECT_EQ(chemin_moyennes(QStringLiteral("c d"), QStringLiteral("m#1"), QStringLiteral("p&q")),
              QStringLiteral("/classes/c%20d/moyennes/?matiere=m%231&periode=p%26q"));
    EXPECT_EQ(chemin_evaluations(QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("2")),
              QStringLiteral("/evaluations/?classe=3&matiere=8&periode=2"));
    // Encoding works on the UTF-8 bytes, so the single letter é gives two escapes, %C3%A9.
    EXPECT_EQ(chemin_evaluations(QStringLiteral("3&periode=9"), QStringLiteral("é"), QStringLiteral("2")),
              QStringLiteral("/evaluations/?classe=3%26periode%3D9&matiere=%C3%A9&periode=2"));
    // Dots are left as they are; it is the encoded slash that keeps "../15" in one segment.
    EXPECT_EQ(chemin_du_tableau(QStringLiteral("../15")), QStringLiteral("/evaluations/..%2F15/notes/"));
    EXPECT_EQ(chemin_recap(), QStringLiteral("/recap-heures/"));
    // Year and month go together: if either is 0, neither filter is added.
    EXPECT_EQ(chemin_recap(2026, 0), QStringLiteral("/recap-heures/"));
    EXPECT_EQ(chemin_recap(0, 11), QStringLiteral("/recap-heures/"));
    EXPECT_EQ(chemin_recap(2026, 11), QStringLiteral("/recap-heures/?annee=2026&mois=11"));
    const QString r1 = nouvelle_reference(), r2 = nouvelle_reference();
    // A reference has the text form of a UUID without braces: 32 hexadecimal digits and 4 hyphens
    // make 36 characters. Index 14 opens the third group (8 + 1 + 4 + 1 = 14) and holds the
    // version digit, 4 for a random UUID.
    EXPECT_EQ(r1.size(), 36);
    EXPECT_EQ(r1[14], QLatin1Char('4'));
    EXPECT_NE(r1, r2);
}

}  // namespace
