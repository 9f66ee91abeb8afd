// CTest label: modele_defauts
// The values of a pupil card read from the mirror, and the school's active template.
#include "regles/modeles/valeurs_modeles.h"
#include "socle/litteral.h"

#include "regles/modeles/mise_en_page.h"
#include "socle/dates_iso.h"
#include "soutien/jour_des_essais.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <QDate>
#include <gtest/gtest.h>

namespace vm = valeurs_modeles;

namespace {

using litteral::u;

// A mirror holding two schools, one school year and one class of the first school.
struct Fixture {
    // Must stay before m: members are built in declaration order and the mirror is given this
    // folder's path. They are destroyed in reverse, so the mirror goes first.
    soutien::DossierTemporaire dossier;
    miroir::Miroir m{dossier.chemin(), u("https://ecole.example|awa")};
    Fixture() {
        // The first school mixes kinds of value: a telephone stored as a number, a zero and a
        // null. The card must turn the first into its digits and the other two into empty text.
        m.poser(u("ecoles"), std::vector<Json>{{{"id", "e1"},
                                                {"nom", "Collège Sainte-Élise"},
                                                {"sigle", "CSE"},
                                                {"ville", "Kaolack"},
                                                {"telephone", 221339410000LL},
                                                {"numero_autorisation", 0},
                                                {"pays", nullptr}},
                                               {{"id", "e2"}, {"nom", "École du Port"}}});
        m.poser(u("annees-scolaires"), std::vector<Json>{{{"id", "a1"}, {"libelle", "2025-2026"}}});
        // c1 points to year a1 and also carries an outdated label, so a test can tell which one
        // wins. c2 has no year and no level, which leaves its own label as the only source.
        m.poser(u("classes"),
                std::vector<Json>{{{"id", "c1"},
                                   {"ecole", "e1"},
                                   {"annee_scolaire", "a1"},
                                   {"nom", "5e B"},
                                   {"niveau_nom", "Cinquième"},
                                   {"annee_libelle", "ancien libellé"}},
                                  {{"id", "c2"}, {"ecole", "e2"}, {"nom", "CM2"}, {"annee_libelle", "2024-2025"}}});
    }
};

}  // namespace

TEST(ValeursModeles, Date) {
    struct Cas {
        Json valeur;
        const char* attendu;
    };
    // Week dates follow ISO 8601: 2026 starts on a Thursday and so has 53 weeks, the last
    // beginning on 28 December, whose fourth day is the 31st. 2025 has only 52, so its W53 gives
    // empty text, as do a day missing from the calendar, the day-first form and a leading space. A
    // number is read by its digits.
    const Cas cas[] = {{"2014-03-12", "12/03/2014"},
                       {"2014-03-12T08:00:00Z", "12/03/2014"},
                       {"20140312", "12/03/2014"},
                       {"2026-W53-4", "31/12/2026"},
                       {"2026W534", "31/12/2026"},
                       {"2014-02-30", ""},
                       {"12/03/2014", ""},
                       {"2025-W53-1", ""},
                       {nullptr, ""},
                       {20140312, "12/03/2014"},
                       {" 2014-03-12", ""},
                       {"", ""}};
    // The dump in the message tells the number 20140312 from the text, which it prints in quotes.
    for (const Cas& c : cas) EXPECT_EQ(vm::_date(c.valeur), u(c.attendu)) << c.valeur.dump();
    // The office's short dates read the same forms.
    EXPECT_EQ(dates_iso::lire(u("2026-W53-4")), QDate(2026, 12, 31));
}

TEST(ValeursModeles, Carte) {
    Fixture f;
    // The pupil's own school and class name differ from those of class c1, so the result shows
    // which source was used. The birth date is a 30 February, which must come out empty rather
    // than roll over into March.
    const Json eleve{{"id", "p1"},           {"nom", "ndiaye-bâ"}, {"prenom", "Fatou"},
                     {"sexe", "F"},          {"matricule", 1042},  {"date_naissance", "2014-02-30"},
                     {"classe", "c1"},       {"ecole", "e2"},      {"tuteur_nom", "Ousmane Ndiaye"},
                     {"classe_nom", "autre"}};
    const auto [valeurs, ecole] = vm::valeurs_carte(f.m, eleve);
    EXPECT_EQ(ecole, u("e1"));  // the class's school before the pupil's own
    // Asserted, not just expected: the loop below steps an iterator by position and would run past
    // the end if there were fewer values than codes.
    ASSERT_EQ(valeurs.size(), 28u);
    std::size_t i = 0;
    for (const mise_en_page::Code& c : mise_en_page::champs_de(u("carte"))) {
        // The values must come out in the very order of the codes of the "carte" document, not
        // merely have the same names.
        EXPECT_EQ(std::next(valeurs.begin(), static_cast<long>(i)).key(), json::utf8(c.code));
        // A code with nothing to show still holds text, never null.
        EXPECT_TRUE(valeurs[json::utf8(c.code)].is_string()) << c.code.toStdString();
        ++i;
    }
    // Traces the rules on real rows: 221339410000 and 1042 become their digits, authorisation 0
    // and the null country become empty, and class, level and year come from c1 and a1 instead of
    // "autre" and "ancien libellé".
    const Json attendu{{"ecole.nom", "Collège Sainte-Élise"},
                       {"ecole.telephone", "221339410000"},
                       {"ecole.numero_autorisation", ""},
                       {"ecole.pays", ""},
                       {"eleve.nom_majuscules", "NDIAYE-BÂ"},
                       {"eleve.nom_complet", "Fatou ndiaye-bâ"},
                       {"eleve.matricule", "1042"},
                       {"eleve.ne", "née"},
                       {"eleve.il", "Elle"},
                       {"eleve.e", "e"},
                       {"eleve.date_naissance", ""},
                       {"eleve.tuteur", "Ousmane Ndiaye"},
                       {"classe.nom", "5e B"},
                       {"classe.niveau", "Cinquième"},
                       {"annee.libelle", "2025-2026"}};
    for (const auto& [k, v] : attendu.items()) EXPECT_EQ(valeurs[k], v) << k;
    // The expected day comes from the test support's school day, not from a fixed date, so the
    // check holds whenever it runs.
    const QDate jour = soutien::aujourdhui_a_l_ecole();
    EXPECT_EQ(valeurs["date.jour"], jour.toString(u("dd/MM/yyyy")).toStdString());

    // "f", a word or nothing give the masculine words.
    for (const Json& sexe : {Json("f"), Json("Femme"), Json(nullptr), Json("M")}) {
        // Built without a mirror: the pupil part of the card needs only the pupil's row. Among the
        // values tried in this test, only the capital "F" gives the feminine words.
        const Json v = vm::valeurs_eleve(Json{{"sexe", sexe}});
        EXPECT_EQ(v["eleve.ne"], "né") << sexe.dump();
        EXPECT_EQ(v["eleve.il"], "Il");
        EXPECT_EQ(v["eleve.e"], "");
    }
    // A surname alone makes the whole name, without a leading space.
    EXPECT_EQ(vm::valeurs_eleve(Json{{"nom", "éloïse"}})["eleve.nom_complet"], "éloïse");
    // Accented letters are raised as well, which an ASCII-only conversion would leave in lower
    // case.
    EXPECT_EQ(vm::valeurs_eleve(Json{{"nom", "éloïse"}})["eleve.nom_majuscules"], "ÉLOÏSE");
    EXPECT_EQ(vm::valeurs_eleve(Json{{"date_naissance", "2014-03-12"}})["eleve.date_naissance"], "12/03/2014");
}

TEST(ValeursModeles, CarteSansClasseNiEcole) {
    Fixture f;
    // Without a class: the pupil's own class name and school; no level, no year.
    auto [v, ecole] = vm::valeurs_carte(f.m, Json{{"nom", "Sy"}, {"ecole", "e2"}, {"classe_nom", "CE1"}});
    EXPECT_EQ(ecole, u("e2"));
    // These bindings are not const because std::tie assigns each later card to the same two
    // variables.
    EXPECT_EQ(v["ecole.nom"], "École du Port");
    EXPECT_EQ(v["classe.nom"], "CE1");
    EXPECT_EQ(v["classe.niveau"], "");
    EXPECT_EQ(v["annee.libelle"], "");
    // A class row not in the mirror behaves the same; a class without a year gives its own label.
    std::tie(v, ecole) = vm::valeurs_carte(f.m, Json{{"classe", "c9"}, {"ecole", "e2"}, {"classe_nom", "CE1"}});
    EXPECT_EQ(v["classe.nom"], "CE1");
    std::tie(v, ecole) = vm::valeurs_carte(f.m, Json{{"classe", "c2"}});
    // The pupil names no school here, so e2 can only come from the row of class c2.
    EXPECT_EQ(ecole, u("e2"));
    EXPECT_EQ(v["annee.libelle"], "2024-2025");
    // A school row missing from the mirror: nine empty values, its identifier still given.
    std::tie(v, ecole) = vm::valeurs_carte(f.m, Json{{"ecole", "e7"}});
    EXPECT_EQ(ecole, u("e7"));
    EXPECT_EQ(v.size(), 28u);
    // v is not const, so reading a missing code would insert a null. Null differs from "", so such
    // a gap would still fail here.
    for (const mise_en_page::Code& c : mise_en_page::ECOLE) EXPECT_EQ(v[json::utf8(c.code)], "");
    std::tie(v, ecole) = vm::valeurs_carte(f.m, Json::object());
    // An empty pupil is accepted and gives an empty school identifier.
    EXPECT_EQ(ecole, QString());
}

TEST(ValeursModeles, ModeleActif) {
    Fixture f;
    // For school e1 and "carte", m1 is inactive while m4 and m5 both qualify, so the choice rests
    // on row order. m6 belongs to no school.
    f.m.poser(u("modeles-documents"),
              std::vector<Json>{{{"id", "m1"}, {"ecole", "e1"}, {"type_document", "carte"}, {"est_actif", false}},
                                {{"id", "m2"}, {"ecole", "e2"}, {"type_document", "carte"}, {"est_actif", true}},
                                {{"id", "m3"}, {"ecole", "e1"}, {"type_document", "bulletin"}, {"est_actif", true}},
                                {{"id", "m4"}, {"ecole", "e1"}, {"type_document", "carte"}, {"est_actif", 1}},
                                {{"id", "m5"}, {"ecole", "e1"}, {"type_document", "carte"}, {"est_actif", true}},
                                {{"id", "m6"}, {"type_document", "carte"}, {"est_actif", true}}});
    // The number 1 counts as active, just as true does.
    EXPECT_EQ(vm::modele_actif(f.m, u("e1"), u("carte")).value("id", ""), "m4");
    // Changed in place, the first keeps its place.
    f.m.poser(u("modeles-documents"),
              std::vector<Json>{{{"id", "m4"}, {"ecole", "e1"}, {"type_document", "carte"}, {"est_actif", "oui"}}});
    // The second call stored m4 alone, yet m2 and m3 are still found below: poser updates by
    // identifier and leaves the other rows. The word "oui" counts as active too, and m4 still
    // comes before m5.
    EXPECT_EQ(vm::modele_actif(f.m, u("e1"), u("carte")).value("id", ""), "m4");
    EXPECT_EQ(vm::modele_actif(f.m, u("e2"), u("carte")).value("id", ""), "m2");
    EXPECT_EQ(vm::modele_actif(f.m, u("e1"), u("bulletin")).value("id", ""), "m3");
    EXPECT_TRUE(vm::modele_actif(f.m, u("e2"), u("bulletin")).is_null());
    // An empty school matches nothing, not even m6, which has no school either.
    EXPECT_TRUE(vm::modele_actif(f.m, QString(), u("carte")).is_null());
    f.m.poser(u("modeles-documents"),
              std::vector<Json>{{{"id", "m2"}, {"ecole", "e2"}, {"type_document", "carte"}, {"est_actif", false}}});
    // With m2 switched off, e2 has no active card template left, and m6 does not stand in for it.
    EXPECT_TRUE(vm::modele_actif(f.m, u("e2"), u("carte")).is_null());
}
