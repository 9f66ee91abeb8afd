// CTest label: navigation_regles
// The left column: its tables, the pruning of duplicates and sub-pages, the entries drawn from the
// navigation or the fallback, the added entries, the grouping into rail groups and sections, and
// the links of notifications.
#include "catalogue/menu.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace menu;

namespace {

// Sets only the code, label and meaning. Description and section stay empty, which lets the
// grouping test see the sections that grouper fills in.
Entree e(const char* code, const char* libelle = "", const char* sens = "") {
    return {.code = QString::fromUtf8(code), .libelle = QString::fromUtf8(libelle), .sens = QString::fromUtf8(sens)};
}

// Keeps order and repeats, so comparing its result checks both the sequence and the number of
// entries.
QStringList codes(const QList<Entree>& entrees) {
    QStringList c;
    for (const Entree& x : entrees) c.append(x.code);
    return c;
}

QStringList libelles(const QList<Entree>& entrees) {
    QStringList c;
    for (const Entree& x : entrees) c.append(x.libelle);
    return c;
}

// Stands in for the question "is this function served?", answering yes for the listed names. The
// list is captured by value because the returned function outlives the parameter.
Sert servant(QStringList fonctions) {
    return [fonctions](const QString& f) { return fonctions.contains(f); };
}

// The codes this workstation can open, given as the last argument of entrees_pour. "cantine" is
// absent on purpose for the tests that expect it to be dropped.
const QStringList TOUT_CONNU = {"accueil", "classes", "emploi_du_temps", "notes", "paie", "profil"};

}  // namespace

TEST(Menu, TablesDuRail) {
    ASSERT_EQ(GROUPES().size(), 5);
    QStringList cles, tous;
    for (const Groupe& g : GROUPES()) {
        cles.append(g.cle);
        tous += g.codes();
        // One comparison checks both directions: "moi" must have the flag and the other four
        // groups must not.
        EXPECT_EQ(g.bas, g.cle == "moi") << g.cle.toStdString();
    }
    EXPECT_EQ(cles, (QStringList{"tableau_de_bord", "scolarite", "finances", "systeme", "moi"}));
    // 104 codes, each listed once.
    EXPECT_EQ(tous.size(), 104);
    // A set drops repeats, so equal sizes prove that no code is listed twice. Replacing one code
    // by a copy of another would keep the list at 104 but bring the set down to 103.
    EXPECT_EQ(QSet<QString>(tous.begin(), tous.end()).size(), 104);
    EXPECT_EQ(ICONES().size(), 21);
    EXPECT_EQ(ICONES_DES_ENTREES().size(), 101);
    EXPECT_EQ(ICONES_DES_ENTREES().value("r:images-modeles"), "file-earmark-text");
    // These four have no icon of their own, so theirs can come only from the entry's meaning, as
    // the next test shows with "r:salles".
    for (const char* sans : {"r:chapitres", "r:sections", "r:sous-sections", "r:salles"})
        EXPECT_FALSE(ICONES_DES_ENTREES().contains(sans)) << sans;

    const QStringList scolarite = GROUPES()[1].codes();
    EXPECT_EQ(scolarite.mid(0, 2), (QStringList{"ecoles", "r:ecoles"}));
    EXPECT_EQ(scolarite.last(), "r:cles-site-public");
    EXPECT_EQ(GROUPES()[0].codes(), (QStringList{"accueil", "direction"}));
    EXPECT_EQ(GROUPES()[0].sections.size(), 1);
    EXPECT_TRUE(GROUPES()[0].sections[0].libelle.isEmpty());
    EXPECT_EQ(GROUPES()[4].fichier_icone(), "person-circle");

    // This group is not one of the five above and lists no code; grouper uses it for the entries
    // that it can place nowhere else.
    EXPECT_EQ(AUTRES().cle, "autres");
    EXPECT_EQ(AUTRES().fichier_icone(), "compass");
    EXPECT_TRUE(AUTRES().codes().isEmpty());
    EXPECT_EQ(SOUS_PAGES().size(), 24);
    EXPECT_EQ(REMPLACES_PAR_LE_MIROIR().size(), 9);
    EXPECT_EQ(LIENS_DU_WEB().size(), 14);
}

TEST(Menu, IconeDUneEntree) {
    // Its own icon first, whatever the meaning says; then the meaning's; else none.
    EXPECT_EQ(e("appel", "", "absence").fichier_icone(), "check2-square");
    EXPECT_EQ(e("r:salles", "", "batiment").fichier_icone(), "buildings");
    // An unknown meaning gives an empty name, not a default icon.
    EXPECT_EQ(e("r:salles", "", "inconnu").fichier_icone(), "");
    EXPECT_EQ(e("r:salles").fichier_icone(), "");
    EXPECT_EQ(ENTREE_GRAND_LIVRE().fichier_icone(), "book-half");
}

TEST(Menu, Universite) {
    const QSet<QString> u = codes_universite();
    EXPECT_EQ(u.size(), 21);
    EXPECT_TRUE(u.contains("r:lmd-jurys"));
    EXPECT_TRUE(u.contains("r:cles-site-public"));
    EXPECT_TRUE(sans_l_universite({}).isEmpty());
    // Both copies of "r:lmd-jurys" must go, and "r:cours-communs" with them: membership of the set
    // decides, not an "lmd" prefix.
    const QList<Entree> l = {e("r:lmd-jurys"), e("r:eleves"), e("r:cours-communs"), e("r:lmd-jurys")};
    EXPECT_EQ(codes(sans_l_universite(l)), QStringList{"r:eleves"});
}

TEST(Menu, EnfantsEtChampDuParent) {
    EXPECT_EQ(enfants_de("evaluations"), QStringList{"notes"});
    EXPECT_EQ(enfants_de("lmd-composantes"), (QStringList{"lmd-rattachements", "lmd-pages-composante"}));
    EXPECT_EQ(enfants_de("lmd-elements"), (QStringList{"lmd-epreuves", "lmd-compositions"}));
    EXPECT_EQ(enfants_de("sections"), QStringList{"sous-sections"});
    EXPECT_TRUE(enfants_de("notes").isEmpty());
    // Parents are looked up by bare resource name; the prefixed form of a code finds nothing.
    EXPECT_TRUE(enfants_de("r:chapitres").isEmpty());

    // The table first, then the child's form field that refers to the parent.
    EXPECT_EQ(champ_du_parent("notes", "evaluations"), "evaluation");
    EXPECT_EQ(champ_du_parent("justificatifs-absence", "absences"), "absence");
    // A parent that the child does not refer to gives an empty field name.
    EXPECT_EQ(champ_du_parent("justificatifs-absence", "inconnue"), "");
}

TEST(Menu, SansLesDoublons) {
    EXPECT_TRUE(sans_les_doublons({}).isEmpty());
    // The plain code gives way to its "r:" counterpart only when both are present; the next check
    // shows it staying when alone.
    EXPECT_EQ(codes(sans_les_doublons({e("eleves"), e("r:eleves")})), QStringList{"r:eleves"});
    EXPECT_EQ(codes(sans_les_doublons({e("eleves")})), QStringList{"eleves"});
    // The one row where the served code and the resource name differ.
    EXPECT_EQ(codes(sans_les_doublons({e("pieces"), e("r:pieces-comptables")})), QStringList{"r:pieces-comptables"});
    // Both stay, because the counterpart of "pieces" is "r:pieces-comptables". Merely adding the
    // prefix to the code would wrongly remove it here.
    EXPECT_EQ(codes(sans_les_doublons({e("pieces"), e("r:pieces")})), (QStringList{"pieces", "r:pieces"}));
    // Repeated entries share one fate; the order of the survivors is kept.
    EXPECT_EQ(codes(sans_les_doublons({e("classes"), e("accueil"), e("classes"), e("r:classes"), e("parents")})),
              (QStringList{"accueil", "r:classes", "parents"}));
}

TEST(Menu, SansLesSousPages) {
    EXPECT_TRUE(sans_les_sous_pages({}).isEmpty());
    // The child comes before its parent and is still removed, so the codes present must be known
    // before any entry is judged.
    EXPECT_EQ(codes(sans_les_sous_pages({e("r:periodes"), e("r:annees-scolaires")})),
              QStringList{"r:annees-scolaires"});
    // Only the prefixed code counts as the parent.
    EXPECT_EQ(codes(sans_les_sous_pages({e("r:periodes"), e("annees-scolaires")})),
              (QStringList{"r:periodes", "annees-scolaires"}));
    // A parent hidden itself still hides its children.
    EXPECT_EQ(codes(sans_les_sous_pages(
                  {e("r:programmes"), e("r:chapitres"), e("r:sections"), e("r:sous-sections"), e("r:sections")})),
              QStringList{"r:programmes"});
    // Only the direct parent counts. With "r:chapitres" absent, "r:sections" stays although
    // "r:programmes" is there, while "r:sous-sections" goes because "r:sections" is present.
    EXPECT_EQ(codes(sans_les_sous_pages({e("r:programmes"), e("r:sections"), e("r:sous-sections")})),
              (QStringList{"r:programmes", "r:sections"}));
    // Marks stay beside the evaluations; plain codes are never removed.
    EXPECT_EQ(codes(sans_les_sous_pages({e("r:evaluations"), e("r:notes"), e("periodes")})),
              (QStringList{"r:evaluations", "r:notes", "periodes"}));
}

TEST(Menu, EntreesDeLaNavigationOuDuRepli) {
    // The server decided: what this workstation cannot open is dropped, without the fallback.
    const QList<Rubrique> inconnues = {{.code = "bibliotheque"}, {.code = "cantine"}};
    EXPECT_TRUE(entrees_pour(inconnues, servant({"classes"}), true, TOUT_CONNU).isEmpty());

    // Four cases in one list: a full entry, a code this workstation does not know, an icon given
    // as a number, and an entry without a code. The second and fourth are dropped and the others
    // keep the order of the navigation.
    const QList<Rubrique> navigation = {
        Rubrique::depuis(Json::parse(R"({"code":"paie","libelle":"Ma paie","description":"D","icone":"monnaie"})")),
        Rubrique::depuis(Json::parse(R"({"code":"cantine","libelle":"Cantine"})")),
        Rubrique::depuis(Json::parse(R"({"code":"accueil","libelle":"Accueil","icone":5})")),
        Rubrique::depuis(Json::parse(R"({"libelle":"Sans code"})")),
    };
    // No function is served and the teacher flag is false, yet "paie" is kept: once the navigation
    // has entries, only the list of known codes filters them.
    const QList<Entree> servies = entrees_pour(navigation, servant({}), false, TOUT_CONNU);
    ASSERT_EQ(codes(servies), (QStringList{"paie", "accueil"}));
    EXPECT_EQ(servies[0], (Entree{.code = "paie", .libelle = "Ma paie", .description = "D", .sens = "monnaie"}));
    EXPECT_EQ(servies[1].description, "");
    // The numeric icon is turned into text and does not cause the entry to be rejected.
    EXPECT_EQ(servies[1].sens, "5");

    // Empty navigation: the fallback column, each entry under its function, pay for teachers.
    EXPECT_EQ(libelles(entrees_pour({}, servant({"emploi_du_temps"}), false, TOUT_CONNU)),
              (QStringList{"Accueil", "Emploi du temps", "Mon profil"}));
    // Serving "classes" brings two entries, "Mes classes" and "Notes".
    EXPECT_EQ(libelles(entrees_pour({}, servant({"classes", "paie"}), true, TOUT_CONNU)),
              (QStringList{"Accueil", "Mes classes", "Notes", "Ma paie", "Mon profil"}));
    // The known codes cut the fallback as well: "classes" is served but cannot be opened here, and
    // "Mon profil" goes for the same reason, leaving two entries.
    EXPECT_EQ(libelles(entrees_pour({}, servant({"classes", "paie"}), false, {"accueil", "notes"})),
              (QStringList{"Accueil", "Notes"}));
    // A missing predicate counts as nothing served, so it has to be tested before it is called.
    // Only the entries that depend on no function remain.
    EXPECT_EQ(libelles(entrees_pour({}, nullptr, true, TOUT_CONNU)), (QStringList{"Accueil", "Mon profil"}));
}

TEST(Menu, EntreesAjoutees) {
    // Unknown rights and an empty list of rights are different answers. Unknown lets an entry
    // through when its function or resource is there; an empty list refuses it, except for roll
    // call with a teacher.
    const ressources::Droits inconnus = std::nullopt;
    const ressources::Droits aucun = QStringList();
    const ressources::Droits direction = QStringList{"direction"};
    // Roll call: served first; then a teacher, unknown rights or a school-life right.
    EXPECT_EQ(entree_appel(servant({"appel"}), aucun, true), QList<Entree>{ENTREE_APPEL()});
    EXPECT_TRUE(entree_appel(servant({"appel"}), aucun, false).isEmpty());
    EXPECT_EQ(entree_appel(servant({"appel"}), inconnus, false), QList<Entree>{ENTREE_APPEL()});
    EXPECT_EQ(entree_appel(servant({"appel"}), QStringList{"scolarite"}, false).size(), 1);
    // Being served is required first: neither the teacher flag nor unknown rights make up for it.
    EXPECT_TRUE(entree_appel(servant({}), inconnus, true).isEmpty());

    EXPECT_EQ(entree_cahier({"seances"}, direction), QList<Entree>{ENTREE_CAHIER()});
    // Unknown rights do not replace the resource: without "seances" on the instance there is no
    // entry.
    EXPECT_TRUE(entree_cahier({"eleves"}, inconnus).isEmpty());
    EXPECT_TRUE(entree_cahier({"seances"}, aucun).isEmpty());
    // The same right that opened the "seances" entry is not enough for this one.
    EXPECT_TRUE(entree_equipe({"affectations-enseignant"}, direction).isEmpty());
    EXPECT_EQ(entree_equipe({"affectations-enseignant"}, inconnus), QList<Entree>{ENTREE_EQUIPE()});
    EXPECT_EQ(entree_grand_livre({"ecritures"}, QStringList{"compta_resultats"}), QList<Entree>{ENTREE_GRAND_LIVRE()});
    EXPECT_TRUE(entree_grand_livre({"ecritures"}, QStringList{"compta_saisie"}).isEmpty());
    EXPECT_EQ(ENTREE_EQUIPE().libelle, "Équipe pédagogique");
}

TEST(Menu, EntreesDuMiroir) {
    // Catalogue order, not the instance's; unknown names and unreadable resources left out.
    const QList<Entree> l = entrees_ressources({"eleves", "inconnue", "classes"}, std::nullopt);
    ASSERT_EQ(codes(l), (QStringList{"r:eleves", "r:classes"}));
    // The expected texts are read from the catalogue, so rewording a title or description does not
    // break this test; what it fixes is which field goes where, the icon becoming the meaning.
    const ressources::Ressource* eleves = ressources::trouver(u"eleves");
    ASSERT_NE(eleves, nullptr);
    EXPECT_EQ(
        l[0],
        (Entree{
            .code = "r:eleves", .libelle = eleves->titre, .description = eleves->description, .sens = eleves->icone}));
    // Compares counts with disponibles and fixes no number, so the two must agree on what an empty
    // list of rights allows.
    EXPECT_EQ(entrees_ressources({"eleves"}, QStringList()).size(),
              ressources::disponibles({"eleves"}, QStringList()).size());
}

TEST(Menu, GroupementEnGroupesEtSections) {
    // Chosen to reach each way of being placed: named by a section, known only to the catalogue,
    // or known to neither.
    const QList<Entree> entrees = {e("accueil", "Accueil"),        ENTREE_APPEL(),          e("r:eleves", "Élèves"),
                                   e("r:inscriptions", "Inscr."),  e("r:conges", "Congés"), e("r:salles", "Salles"),
                                   e("r:remplacements", "Rempl."), e("r:inconnue", "?")};
    const auto groupes = grouper(entrees);
    QStringList cles;
    for (const auto& [g, l] : groupes) cles.append(g.cle);
    // "finances" and "moi" receive nothing and are left out, while "autres" comes last. The later
    // checks index up to 3, hence the assertion.
    ASSERT_EQ(cles, (QStringList{"tableau_de_bord", "scolarite", "systeme", "autres"}));

    // Writes each entry as "code | section", so one comparison covers order, code and the section
    // set by grouper. Nothing follows the bar when the section is untitled.
    auto vus = [](const QList<Entree>& l) {
        QStringList v;
        for (const Entree& x : l) v.append(x.code + " | " + x.section);
        return v;
    };
    EXPECT_EQ(vus(groupes[0].second), QStringList{"accueil | "});
    // A section of an earlier group takes `r:conges` before its catalogue group does; a resource
    // no section names closes the group of its catalogue, untitled.
    EXPECT_EQ(vus(groupes[1].second), (QStringList{"r:conges | Écoles", "r:eleves | Élèves", "r:inscriptions | Élèves",
                                                   "appel | Absences & devoirs", "r:remplacements | "}));
    EXPECT_EQ(vus(groupes[2].second), QStringList{"r:salles | Configuration"});
    EXPECT_EQ(vus(groupes[3].second), QStringList{"r:inconnue | "});
    EXPECT_EQ(groupes[3].first, AUTRES());
    // The input is not changed.
    EXPECT_TRUE(entrees[2].section.isEmpty());

    // The catalogue says "systeme" although grouper has just put this entry under "scolarite": the
    // catalogue group is only used when no section names the code.
    EXPECT_EQ(groupe_du_catalogue(e("r:conges")), "systeme");
    // Without the "r:" prefix a code is not looked up in the catalogue, even when a resource has
    // that name.
    EXPECT_EQ(groupe_du_catalogue(e("conges")), "");
    EXPECT_EQ(groupe_du_catalogue(e("r:inconnue")), "");
}

TEST(Menu, GroupementDesCodesRepetes) {
    // Named by a section: one entry, the last of the input. Unplaced: every occurrence.
    const auto groupes = grouper({e("r:eleves", "Premier"), e("r:eleves", "Second"), e("x", "A"), e("x", "B")});
    // One group for the code that a section names and one for "x", which has neither a section nor
    // a catalogue entry.
    ASSERT_EQ(groupes.size(), 2);
    EXPECT_EQ(libelles(groupes[0].second), QStringList{"Second"});
    EXPECT_EQ(libelles(groupes[1].second), (QStringList{"A", "B"}));
    EXPECT_TRUE(grouper({}).isEmpty());
}

TEST(Menu, CibleDUnLien) {
    const QString uuid = "3f2b8c1e-9a4d-4e7b-8c2a-1d5e6f7a8b9c";
    // Expects the resource name and the identifier, or no value when the link leads nowhere.
    struct Cas {
        QString lien;
        std::optional<std::pair<QString, QString>> attendu;
    };
    // The first path segment is translated, "enfants" to "eleves" and "paiements" to
    // "encaissements", and extra slashes are ignored. The query is cut before the path is split,
    // so the slash in "?onglet=notes/x" does no harm, while an identifier given only in the query
    // is not found. Identifiers keep their case. Eight hexadecimal characters are accepted and
    // seven are not; a "g" also rules one out. A full web address has no match.
    const QList<Cas> cas = {
        {"/eleves/" + uuid + "/scolarite/", std::pair{QString("eleves"), uuid}},
        {"/enfants/" + uuid, std::pair{QString("eleves"), uuid}},
        {"paiements/" + uuid + "/", std::pair{QString("encaissements"), uuid}},
        {"//justificatifs//" + uuid + "//", std::pair{QString("justificatifs-absence"), uuid}},
        {"/eleves/" + uuid.toUpper() + "?onglet=notes/x", std::pair{QString("eleves"), uuid.toUpper()}},
        {"/absences/12345678", std::pair{QString("absences"), QString("12345678")}},
        {"", std::nullopt},
        {QString(), std::nullopt},
        {"/eleves/", std::nullopt},
        {"/eleves/1234567", std::nullopt},
        {"/eleves/3f2b8c1g-9a4d", std::nullopt},
        {"/cantine/" + uuid, std::nullopt},
        {"https://ecole.exemple.org/eleves/" + uuid, std::nullopt},
        {"/eleves?id=" + uuid, std::nullopt},
    };
    // Comparing the optionals covers both outcomes at once, and the link is printed because the
    // cases carry no name.
    for (const Cas& c : cas) EXPECT_EQ(cible_du_lien(c.lien), c.attendu) << c.lien.toStdString();
}
