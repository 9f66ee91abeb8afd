// CTest label: fiche_classe
// The class record built from a mirror on disk: the state of a full class, the count of the
// validated enrolments, the subtitle, the order of the slots and of the teaching team, the rows'
// links, and the ten actions with their paths and requests.
#include "ui/fiche/fiche_classe.h"

#include "socle/jour_de_l_ecole.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

using fiche_classe::fiche_de_classe;

namespace {

// Decodes a literal as UTF-8 at run time; the expected texts holding accents, "·" or "—" go
// through it, so they compare as characters and not as bytes.
QString M(const char* s) { return QString::fromUtf8(s); }

QString texte(const Json& v) { return fiche_decrite::_texte(v); }

// The texts of column `c` of the table of tab `onglet`.
QStringList colonne(const Json& fiche, int onglet, int c) {
    // Reads the first block of the tab only. In these tests tab 0 holds the pupils, 1 the teaching
    // team and 2 the slots, so a change in the order of the tabs shifts each call's second
    // argument.
    QStringList l;
    for (const Json& ligne : fiche["onglets"][onglet]["blocs"][0]["lignes"]) {
        // The cast makes the index an array position of the type the JSON library expects; `c`
        // counts from 0.
        const Json& cellule = ligne[static_cast<std::size_t>(c)];
        // A cell comes in two shapes, a bare value or an object carrying its text beside other
        // marks: {"texte": "1", "nombre": true} and "1" both give "1" here. What an object cell
        // adds has to be checked apart from this helper.
        l << texte(cellule.is_object() ? cellule["texte"] : cellule);
    }
    return l;
}

// Built anew for each TEST_F, so the rows one test puts in the mirror don't reach the next.
struct Classe : ::testing::Test {
    // Declared before the mirror because the mirror's initialiser asks it for the path. Members
    // are destroyed in reverse order, so the mirror goes first and the folder after it.
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir{dossier.chemin(), QStringLiteral("essai")};
};

}  // namespace

TEST_F(Classe, etat_complet_effectif_et_sous_titre) {
    struct Cas {
        // Kept as Json rather than int so that a case can hold a number, a text, an empty text or
        // null, as a row may.
        Json effectif, capacite;
        bool complete;
    };
    // Full means the count reaches or passes the capacity: 30/30 and 31/30 are, 29/30 is not. A
    // capacity of 0, null or "" sets no limit, so 30 pupils don't fill it. Numbers written as text
    // count as numbers: "30" of "30" is full.
    for (const Cas& c : std::vector<Cas>{{30, 30, true},
                                         {31, 30, true},
                                         {29, 30, false},
                                         {30, 0, false},
                                         {30, nullptr, false},
                                         {30, "", false},
                                         {"30", "30", true}}) {
        // No mirror is given: the state has to come from the class row alone, and a null mirror
        // must be accepted.
        const Json f = fiche_de_classe(
            nullptr, Json{{"id", "c"}, {"nom", "6e A"}, {"effectif", c.effectif}, {"capacite", c.capacite}});
        EXPECT_EQ(f["tete"]["etat"].is_object(), c.complete) << c.effectif << " / " << c.capacite;
        if (c.complete) {
            EXPECT_EQ(f["tete"]["etat"], (Json{{"texte", "Complète"}, {"ton", "amber"}}));
        }
    }
    // Five parts; a row of only `id` and `nom`, "0 élèves" alone; no name, "Classe".
    const Json pleine = fiche_de_classe(&miroir, Json{{"id", "c"},
                                                      {"nom", "6e A"},
                                                      {"niveau_nom", "6e"},
                                                      {"filiere_nom", "Générale"},
                                                      {"effectif", 28},
                                                      {"capacite", 30},
                                                      {"professeur_principal_nom", "M. Keita"},
                                                      {"salle", "B2"}});
    // The mirror holds no enrolment here, yet the line says 28/30: the row's own `effectif` is
    // used when it has one.
    EXPECT_EQ(texte(pleine["tete"]["sous_titre"]),
              M("6e · Générale · 28/30 élèves · Prof. principal : M. Keita · Salle B2"));
    EXPECT_EQ(pleine["type"], "classe");
    EXPECT_EQ(pleine["id"], "c");
    const Json nue = fiche_de_classe(&miroir, Json{{"id", "c"}, {"nom", "6e A"}});
    // With no `effectif` the count falls back to the enrolments found, none here. With no capacity
    // the "/30" part goes, and each absent part leaves with its separator.
    EXPECT_EQ(texte(nue["tete"]["sous_titre"]), M("0 élèves"));
    EXPECT_EQ(texte(nue["onglets"][0]["titre"]), M("Élèves (0)"));
    EXPECT_EQ(texte(nue["onglets"][0]["blocs"][0]["vide"]), M("Aucun élève inscrit dans cette classe."));
    EXPECT_EQ(texte(fiche_de_classe(nullptr, Json{{"id", "c"}})["tete"]["titre"]), QStringLiteral("Classe"));
}

TEST_F(Classe, eleves_equipe_et_creneaux_lus_du_miroir) {
    // Two of the four rows must remain. i1 is validated; i2 has no `statut` and is kept all the
    // same; i3 is cancelled and i4 belongs to another class. i1 is put before i2 although its name
    // sorts after, so the order checked below can't come from the order of insertion.
    miroir.poser(
        QStringLiteral("inscriptions"),
        Json::array(
            {Json{{"id", "i1"}, {"classe", "c"}, {"eleve", "e1"}, {"eleve_nom", "Bah Awa"}, {"statut", "validee"}},
             Json{{"id", "i2"}, {"classe", "c"}, {"eleve", "e2"}, {"eleve_nom", "Ali Diarra"}},
             Json{{"id", "i3"}, {"classe", "c"}, {"eleve", "e3"}, {"eleve_nom", "Cissé"}, {"statut", "annulee"}},
             Json{{"id", "i4"}, {"classe", "autre"}, {"eleve", "e4"}, {"eleve_nom", "Zan"}}}));
    // Only e1 has a pupil row, and its name is written the other way round from the enrolment's.
    // That shows which name is displayed, and that e2 stays listed without his pupil row, his
    // matricule left empty.
    miroir.poser(QStringLiteral("eleves"),
                 Json::array({Json{{"id", "e1"}, {"nom_complet", "Awa Bah"}, {"matricule", "M1"}, {"sexe", "F"}}}));
    // Put in an order unlike the expected one. a3 is the main teacher and a5 has neither subject
    // nor teacher identifier, the two rows that need a text in place of the subject.
    miroir.poser(
        QStringLiteral("affectations-enseignant"),
        Json::array(
            {Json{{"id", "a1"},
                  {"classe", "c"},
                  {"matiere_nom", "Éducation"},
                  {"enseignant_nom", "E"},
                  {"enseignant", "t1"}},
             Json{{"id", "a2"},
                  {"classe", "c"},
                  {"matiere_nom", "zoologie"},
                  {"enseignant_nom", "Z"},
                  {"enseignant", "t2"}},
             Json{
                 {"id", "a3"}, {"classe", "c"}, {"est_principal", true}, {"enseignant_nom", "P"}, {"enseignant", "t3"}},
             Json{{"id", "a4"},
                  {"classe", "c"},
                  {"matiere_nom", "Anglais"},
                  {"enseignant_nom", "A"},
                  {"enseignant", "t4"}},
             Json{{"id", "a5"}, {"classe", "c"}, {"enseignant_nom", "Sans"}}}));
    // Each slot lacks something different: s1 a room, s3 its hours, s4 a known day, s5 an end, a
    // room and a teacher. s2 alone has a day label and a room of its own.
    miroir.poser(QStringLiteral("creneaux"),
                 Json::array({Json{{"id", "s1"},
                                   {"classe", "c"},
                                   {"jour", "samedi"},
                                   {"heure_debut", "08:00:00"},
                                   {"heure_fin", "09:00:00"}},
                              Json{{"id", "s2"},
                                   {"classe", "c"},
                                   {"jour", "lundi"},
                                   {"jour_libelle", "Lundi"},
                                   {"heure_debut", "14:30:00"},
                                   {"heure_fin", "15:30:00"},
                                   {"enseignant", "t1"},
                                   {"salle", "A1"}},
                              Json{{"id", "s3"}, {"classe", "c"}, {"jour", "dimanche"}},
                              Json{{"id", "s4"}, {"classe", "c"}, {"jour", "jourdi"}, {"heure_debut", "07:00:00"}},
                              Json{{"id", "s5"}, {"classe", "c"}, {"jour", "lundi"}, {"heure_debut", "08:00:00"}}}));
    // The class has a room but no `effectif`: the room serves the slots that have none, and the
    // count must come from the mirror.
    const Json f = fiche_de_classe(&miroir, Json{{"id", "c"}, {"nom", "6e A"}, {"salle", "B2"}});

    // Two validated enrolments, in the mirror's name order; the enrolment's name wins.
    EXPECT_EQ(texte(f["onglets"][0]["titre"]), M("Élèves (2)"));
    EXPECT_EQ(texte(f["tete"]["sous_titre"]), M("2 élèves · Salle B2"));
    // The first column is the rank after sorting, not anything read from the enrolment.
    EXPECT_EQ(colonne(f, 0, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(colonne(f, 0, 1), (QStringList{QStringLiteral("Ali Diarra"), QStringLiteral("Bah Awa")}));
    EXPECT_EQ(colonne(f, 0, 2), (QStringList{QString(), QStringLiteral("M1")}));
    // Links run parallel to the rows: link 1 is that of the second row, Bah Awa, hence e1. Sorting
    // the rows without their links would open another pupil's record.
    EXPECT_EQ(f["onglets"][0]["blocs"][0]["liens"][1], (Json{{"fiche", "eleve"}, {"id", "e1"}}));
    EXPECT_EQ(f["onglets"][0]["blocs"][0]["lignes"][0][0], (Json{{"texte", "1"}, {"nombre", true}}));

    // The main teacher first, then subjects by lower-case code (É after z), "—" without subject.
    EXPECT_EQ(colonne(f, 1, 0), (QStringList{QStringLiteral("Professeur principal"), M("—"), QStringLiteral("Anglais"),
                                             QStringLiteral("zoologie"), M("Éducation")}));
    // The row without subject isn't sorted by the dash it shows: "—" has a higher code than "é"
    // and would come last.
    EXPECT_EQ(f["onglets"][1]["blocs"][0]["liens"][0], (Json{{"fiche", "enseignant"}, {"id", "t3"}}));
    // a5 names no teacher identifier, and its link is still an object, with an empty `id`. A slot
    // without a teacher has a null link instead, as checked further down.
    EXPECT_EQ(f["onglets"][1]["blocs"][0]["liens"][1], (Json{{"fiche", "enseignant"}, {"id", ""}}));

    // Slots: lundi by start, samedi, dimanche, then the unknown day; hours, room, links.
    EXPECT_EQ(colonne(f, 2, 0), (QStringList{QStringLiteral("lundi"), QStringLiteral("Lundi"), QStringLiteral("samedi"),
                                             QStringLiteral("dimanche"), QStringLiteral("jourdi")}));
    // The dash stays when an hour is missing: s5 has no end and gives "08:00 – ", s3 has neither
    // and gives " – ".
    EXPECT_EQ(colonne(f, 2, 1),
              (QStringList{M("08:00 – "), M("14:30 – 15:30"), M("08:00 – 09:00"), M(" – "), M("07:00 – ")}));
    EXPECT_EQ(colonne(f, 2, 4), (QStringList{QStringLiteral("B2"), QStringLiteral("A1"), QStringLiteral("B2"),
                                             QStringLiteral("B2"), QStringLiteral("B2")}));
    EXPECT_EQ(colonne(f, 2, 2).first(), M("—"));
    EXPECT_TRUE(f["onglets"][2]["blocs"][0]["liens"][0].is_null());
    EXPECT_EQ(f["onglets"][2]["blocs"][0]["liens"][1], (Json{{"fiche", "enseignant"}, {"id", "t1"}}));
    EXPECT_EQ(fiche_classe::_heure(Json("08:00:00")), QStringLiteral("08:00"));
    EXPECT_EQ(fiche_classe::_heure(Json()), QString());
}

TEST_F(Classe, dix_gestes_et_le_chemin_d_impression) {
    const Json g = fiche_classe::gestes_de_classe(QStringLiteral("c7"), QStringLiteral("6e A"));
    // An assertion that stops the test, since the lines below index the actions by position.
    ASSERT_EQ(g.size(), 10u);
    EXPECT_EQ(
        g[0],
        (Json{{"type", "document"}, {"libelle", "Imprimer la fiche"}, {"chemin", "/ressources/classes/c7/fiche/"}}));
    EXPECT_EQ(g[1]["type"], "modifier");
    EXPECT_EQ(g[1]["droits"], Json::array({"scolarite"}));
    EXPECT_EQ(g[1]["dans_l_espace"], true);
    QStringList libelles;
    // The first two actions are the print and the edit; the eight others share the "Ouvrir" menu,
    // so action i is label i − 2 of the list below.
    for (std::size_t i = 2; i < g.size(); ++i) {
        libelles << texte(g[i]["libelle"]);
        EXPECT_EQ(g[i]["menu"], "Ouvrir");
        EXPECT_EQ(g[i]["dans_l_espace"], true);
    }
    EXPECT_EQ(libelles,
              (QStringList{M("Élèves de la classe"), M("Équipe pédagogique"), QStringLiteral("Emploi du temps"),
                           QStringLiteral("Appel du jour"), QStringLiteral("Cahier de textes"),
                           QStringLiteral("Bulletins"), M("Évaluations"), QStringLiteral("Absences")}));
    // Action 7 is "Bulletins": a resource opened with the class as its filter and the class name
    // as its title.
    EXPECT_EQ(g[7]["ressource"], "bulletins");
    EXPECT_EQ(g[7]["defauts"], (Json{{"_filtre", {{"classe", "c7"}}}, {"_titre", "6e A"}}));
    // Action 5, "Appel du jour", opens a menu entry and not a resource: the resource is empty and
    // `_entree` carries the code, with the class passed directly and not inside `_filtre`.
    EXPECT_EQ(g[5]["ressource"], "");
    EXPECT_EQ(g[5]["defauts"], (Json{{"_entree", "appel"}, {"classe", "c7"}}));
    // The identifier is one encoded segment of the print path: it never climbs out of the class's
    // path nor adds a query.
    EXPECT_EQ(fiche_classe::gestes_de_classe(QStringLiteral("a/../b"), QString())[0]["chemin"],
              "/ressources/classes/a%2F..%2Fb/fiche/");
    // Left as they are, "?" would start a query and "#" a fragment, and "/fiche/" would no longer
    // belong to the path.
    const Json autre = fiche_classe::gestes_de_classe(QStringLiteral("c?x=1#f"), QString());
    EXPECT_EQ(autre[0]["chemin"], "/ressources/classes/c%3Fx%3D1%23f/fiche/");
    EXPECT_TRUE(fiche_decrite::chemin_sur(texte(autre[0]["chemin"])));
}

// A pupil who left the class for another school of the group and came back holds two enrolments
// in it, the first ended by his move: the record lists him once and counts him once, as a pupil in
// the class today. One who left for good and did not come back is not in it.
TEST_F(Classe, un_eleve_parti_et_revenu_est_une_ligne) {
    // Read once, so all the dates below are counted from the same day, and relative to today so
    // that the moves stay in the past whenever the test runs.
    const QDate jour = jour_de_l_ecole::aujourdhui();
    const auto date = [](const QDate& d) { return json::utf8(d.toString(Qt::ISODate)); };
    // e1 is in "c" from day −90 to −60, in "autre" until −30, then in "c" again with no departure.
    // e2 leaves "c" at −10 for good. All four rows are validated, so the status alone would give
    // three lines in "c": i1, i3 and i4. Only i3 must remain.
    miroir.poser(QStringLiteral("inscriptions"),
                 Json::array({Json{{"id", "i1"},
                                   {"classe", "c"},
                                   {"eleve", "e1"},
                                   {"eleve_nom", "Bah Awa"},
                                   {"statut", "validee"},
                                   {"date_inscription", date(jour.addDays(-90))},
                                   {"transfert_vers", Json{{"jour", date(jour.addDays(-60))}}}},
                              Json{{"id", "i2"},
                                   {"classe", "autre"},
                                   {"eleve", "e1"},
                                   {"eleve_nom", "Bah Awa"},
                                   {"statut", "validee"},
                                   {"date_inscription", date(jour.addDays(-60))},
                                   {"transfert_depuis", Json{{"jour", date(jour.addDays(-60))}}},
                                   {"transfert_vers", Json{{"jour", date(jour.addDays(-30))}}}},
                              Json{{"id", "i3"},
                                   {"classe", "c"},
                                   {"eleve", "e1"},
                                   {"eleve_nom", "Bah Awa"},
                                   {"statut", "validee"},
                                   {"date_inscription", date(jour.addDays(-30))},
                                   {"transfert_depuis", Json{{"jour", date(jour.addDays(-30))}}}},
                              Json{{"id", "i4"},
                                   {"classe", "c"},
                                   {"eleve", "e2"},
                                   {"eleve_nom", "Ali Diarra"},
                                   {"statut", "validee"},
                                   {"date_inscription", date(jour.addDays(-90))},
                                   {"transfert_vers", Json{{"jour", date(jour.addDays(-10))}}}}}));
    const Json f = fiche_de_classe(&miroir, Json{{"id", "c"}, {"nom", "6e A"}, {"capacite", 40}});
    EXPECT_EQ(texte(f["onglets"][0]["titre"]), M("Élèves (1)"));
    // The row gives a capacity but no `effectif`, so the 1 is counted from the mirror by the same
    // rule as the list: counting enrolments would say 3/40.
    EXPECT_EQ(texte(f["tete"]["sous_titre"]), M("1/40 élèves"));
    EXPECT_EQ(colonne(f, 0, 1), QStringList{QStringLiteral("Bah Awa")});
}
