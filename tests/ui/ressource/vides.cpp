// CTest label: references
// What an empty list says, and a stored value that a list does not offer, kept under its name.
#include "soutien_references.h"

using formulaire::FormulaireRessource;
using ressources::Champ;
using namespace soutien_references;

// An empty list holds one entry, a sentence that names what bounds it, and that entry carries
// empty data. The form can thus explain itself without ever sending the sentence as a value.
TEST(Vides, UneListeVideDitCeQuiLaBorne) {
    Demo d;
    const QString a = d.ecoles().at(0);
    const Annees an = d.annees(a);
    const QString libelle = libelle_suivant(an.ouverte_libelle);
    // The added year has no class of its own, which is what makes the class list empty further
    // down.
    const QString suivante = d.ajouter_une_annee(a, "a-suivante", libelle);
    // Both classes belong to the open year and to school a, so the form offers them, and no
    // enrolment points to them, so their pupil lists are empty. The second has an empty name, to
    // reach the sentence that cannot quote one.
    d.miroir.poser(
        QStringLiteral("classes"),
        Json::array(
            {{{"id", "c-vide"}, {"nom", "6e Z"}, {"annee_scolaire", json::utf8(an.ouverte)}, {"ecole", json::utf8(a)}},
             {{"id", "c-sans-nom"},
              {"nom", ""},
              {"annee_scolaire", json::utf8(an.ouverte)},
              {"ecole", json::utf8(a)}}}));

    // Built after the mirror has its rows, because the form fills its lists from it.
    FormulaireRessource f(catalogue(u"absences"), &d.miroir, a);
    QComboBox* classe = liste(f, "classe");
    QComboBox* eleve = liste(f, "eleve");
    const Champ& champ_classe = f.ressource.champs.at(0);
    // A class without pupil, named or not.
    struct Cas {
        QString classe, phrase;
    };
    for (const Cas& c :
         {Cas{"c-vide", "Aucun élève dans la classe 6e Z"}, Cas{"c-sans-nom", "Aucun élève dans cette classe"}}) {
        // Choosing a class refills the pupil list, which is why eleve can be read on the very next
        // line.
        choisir(classe, c.classe);
        EXPECT_EQ(libelles(eleve), QStringList{c.phrase});
        // Empty data is what makes the body hold null for eleve, although the list does have a
        // current entry.
        EXPECT_EQ(donnees(eleve), QStringList{""});
        EXPECT_TRUE(f.corps_du_formulaire()["eleve"].is_null());
    }
    // A year without classes: its label, and a required list that reads none.
    choisir(f.choix_annee, suivante);
    EXPECT_EQ(libelles(classe), QStringList{"Aucune classe dans l'année " + libelle});
    EXPECT_TRUE(f.corps_du_formulaire()["classe"].is_null());
    // The sentence does not count as an answer: the required field is still reported missing,
    // under its label.
    EXPECT_TRUE(f.manquants(f.corps_du_formulaire()).contains("Classe"));
    // Every year: no year sentence.
    choisir(f.choix_annee, "*");
    // With "*" the list is not empty, since the school has at least the two classes put above. The
    // sentence is therefore asked for directly instead of being read from the list.
    EXPECT_EQ(f.pourquoi_vide(champ_classe), "Aucune classe dans cette école");
}

// Covers the sentences and bounds that need no demo school: levels limited by the cycles of a
// school, and lists with no row at all, with and without a school.
TEST(Vides, CyclesEcoleOuRienSansInstance) {
    // A small mirror: a school that teaches no cycle, a level, no teacher.
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    // An empty cycles array means a school that teaches none, so it offers no level. That differs
    // from an unknown school, which sets no bound.
    m.poser(QStringLiteral("ecoles"), Json::array({{{"id", "e1"}, {"nom", "Sans cycle"}, {"cycles", Json::array()}},
                                                   {{"id", "e2"}, {"nom", "Avec cycle"}, {"cycles", {"cy1"}}}}));
    m.poser(QStringLiteral("niveaux"), Json::array({{{"id", "n1"}, {"nom", "6e"}, {"cycle", "cy1"}},
                                                    {{"id", "n2"}, {"nom", "CP"}, {"cycle", "cy2"}}}));
    // ref_filtre ties the levels to the cycles of the form's school: e2 teaches cy1, so of n1
    // (cy1) and n2 (cy2) it offers n1 alone.
    const Champ niveau{.cle = "niveau",
                       .libelle = "Niveau",
                       .type = "ref",
                       .requis = true,
                       .ref = "niveaux",
                       .ref_filtre = "cycles_de_l_ecole"};
    const Champ enseignant{.cle = "enseignant", .libelle = "Enseignant", .type = "ref", .ref = "enseignants"};
    // For postes the sentence stays "Rien à choisir" even with school e1, whereas salles then adds
    // "dans cette école": the school is mentioned only for some resources.
    const Champ poste{.cle = "poste", .libelle = "Poste", .type = "ref", .ref = "postes"};
    const Champ salle{.cle = "salle", .libelle = "Salle", .type = "ref", .ref = "salles"};
    struct Cas {
        QString ecole;
        Champ champ;
        // Holds the sentence itself when the list is empty, and the data of its entries otherwise.
        QStringList entrees;
    };
    for (const Cas& c : std::initializer_list<Cas>{
             {"e1", niveau, {"Aucun niveau pour les cycles de cette école — cochez-les dans sa fiche"}},
             {"e2", niveau, {"", "n1"}},        // required: « — Choisir — » first
             {"", niveau, {"", "n1", "n2"}},    // no school: no cycle bound
             {"e9", niveau, {"", "n1", "n2"}},  // a school missing from the mirror: none either
             {"e1", enseignant, {"Aucun enseignant dans cette école"}},
             {"", enseignant, {"Aucun enseignant"}},
             {"e1", poste, {"Rien à choisir"}},
             {"e1", salle, {"Rien à choisir dans cette école"}},
             {"", salle, {"Rien à choisir"}},
         }) {
        FormulaireRessource f(ressource_de({c.champ}, false), &m, c.ecole);
        QComboBox* l = liste(f, c.champ.cle);
        // A single entry with empty data is the sentence of an empty list, so its text is
        // compared. Any other list is compared by its data, where the leading "" is the entry for
        // no choice.
        const QStringList vus = l->count() == 1 && l->itemData(0).toString().isEmpty() ? libelles(l) : donnees(l);
        EXPECT_EQ(vus, c.entrees) << c.champ.cle.toStdString() << " " << c.ecole.toStdString();
    }
    // Without mirror nothing is filled.
    FormulaireRessource sans(ressource_de({niveau}), nullptr);
    // Zero entries, not even a sentence: without a mirror the form cannot tell an empty list from
    // an unread one. The body still holds null.
    EXPECT_EQ(liste(sans, "niveau")->count(), 0);
    EXPECT_TRUE(sans.corps_du_formulaire()["niveau"].is_null());
}

// A row may point to an enrolment of another year than the one its lists show. That value must be
// kept and shown under its name, or saving the row would lose it, but it must not outlive a change
// of year.
TEST(Vides, LaValeurHorsListeEstAjouteeSousSonNom) {
    Demo d;
    const QString a = d.ecoles().at(0);
    const Annees an = d.annees(a);
    const QString libelle = libelle_suivant(an.ouverte_libelle);
    const QString suivante = d.ajouter_une_annee(a, "a-suivante", libelle);
    // Gives the enrolments of one year in order of pupil name, the order in which the form lists
    // them, so the expected lists can be compared entry by entry.
    const auto de_l_annee = [&](const QString& annee) {
        return d.ids(QStringLiteral("inscriptions"), a, QStringLiteral("eleve_nom"),
                     [&](const Json& l) { return valeurs::texte_de(l, "annee_scolaire") == annee; });
    };
    const QStringList cette_annee = de_l_annee(an.ouverte);
    const QStringList l_an_dernier = de_l_annee(an.cloturee);
    // ASSERT stops the test here, since at(0) just below must not be called on an empty list.
    ASSERT_FALSE(cette_annee.isEmpty());
    ASSERT_FALSE(l_an_dernier.isEmpty());
    const QString ancienne = l_an_dernier.at(0);
    const Json rangee = d.miroir.lire(QStringLiteral("inscriptions"), ancienne).value();
    QString nom = valeurs::texte_de(rangee, "eleve_nom");
    // An enrolment without a pupil name is shown under its id, so the label expected below follows
    // the same rule.
    if (nom.isEmpty()) nom = ancienne;

    const Champ annee{.cle = "annee_scolaire",
                      .libelle = "Année",
                      .type = "ref",
                      .ref = "annees-scolaires",
                      .ref_libelle = "libelle"};
    struct Cas {
        bool requis;
        QString annee;          // of the row: its lists are that year's
        QStringList attendues;  // the list's data after the value is put
    };
    // With the open year the old enrolment goes after the normal entries, whether the field is
    // required or not. With the empty year, a required list drops its sentence and holds the old
    // value alone, while an optional one keeps the sentence, whose "" still serves as the way to
    // choose nothing.
    for (const Cas& c : std::initializer_list<Cas>{
             {true, an.ouverte, QStringList{""} + cette_annee + QStringList{ancienne}},
             {false, an.ouverte, QStringList{""} + cette_annee + QStringList{ancienne}},
             {true, suivante, {ancienne}},       // replaces the empty-list sentence
             {false, suivante, {"", ancienne}},  // comes after it
         }) {
        const Champ inscription{.cle = "inscription",
                                .libelle = "Inscription",
                                .type = "ref",
                                .requis = c.requis,
                                .ref = "inscriptions",
                                .ref_libelle = "eleve_nom"};
        // The non-empty id makes this a row being modified, so its stored enrolment is put into
        // the list that its own year has filled.
        const Json ligne{{"id", "x"}, {"annee_scolaire", json::utf8(c.annee)}, {"inscription", json::utf8(ancienne)}};
        FormulaireRessource f(ressource_de({annee, inscription}), &d.miroir, a, ligne);
        QComboBox* l = liste(f, "inscription");
        EXPECT_EQ(donnees(l), c.attendues) << c.requis << " " << c.annee.toStdString();
        EXPECT_EQ(l->currentData().toString(), ancienne);
        EXPECT_EQ(l->itemText(l->count() - 1), nom);
        // Only the optional list still has the sentence to check: in the required one, index 0 is
        // now the old enrolment.
        if (!c.requis && c.annee == suivante) {
            EXPECT_EQ(l->itemText(0), "Aucune inscription dans l'année " + libelle);
        }
        if (c.annee == an.ouverte) {
            // Both labels carry empty data. Only the wording tells a choice still to be made from
            // a field that may stay empty.
            EXPECT_EQ(l->itemText(0), c.requis ? "— Choisir —" : "—");
        }
        EXPECT_EQ(f.corps_du_formulaire()["inscription"], Json(json::utf8(ancienne)));
        // A refill drops the entry the new list does not offer: the first entry, one signal.
        Compteur compte(l);
        // Switches to the other of the two years. The old enrolment belongs to neither, so it must
        // vanish whichever way the switch goes.
        choisir(liste(f, "annee_scolaire"), an.ouverte == c.annee ? suivante : an.ouverte);
        EXPECT_FALSE(donnees(l).contains(ancienne));
        EXPECT_EQ(l->currentIndex(), 0);
        EXPECT_EQ(compte.remplissages, 1);
        // One refill must emit a single change signal. Signals from clearing and refilling would
        // make whatever listens to this list work on half-built contents.
        EXPECT_EQ(compte.signaux, 1);
    }
    // A value whose row is not in the mirror adds nothing: the first entry.
    const Champ inscription{.cle = "inscription",
                            .libelle = "Inscription",
                            .type = "ref",
                            .requis = true,
                            .ref = "inscriptions",
                            .ref_libelle = "eleve_nom"};
    // With no row in the mirror there is no name to show, so the value is not added. This form has
    // no year field, and its list holds the enrolments of the open year.
    FormulaireRessource f(ressource_de({inscription}), &d.miroir, a, Json{{"id", "x"}, {"inscription", "inconnue"}});
    EXPECT_EQ(donnees(liste(f, "inscription")), QStringList{""} + cette_annee);
    EXPECT_EQ(liste(f, "inscription")->currentIndex(), 0);
    // A required field falls back to the entry with empty data, so the body holds null and no
    // other enrolment takes the place of the unknown one.
    EXPECT_TRUE(f.corps_du_formulaire()["inscription"].is_null()) << "nothing chosen in its place";
}

// The form and the mirror each filter by year. Both are held to one expected list, so a change to
// the rule on either side alone fails here.
TEST(Vides, UneAnneeNulleSeLitCommeLeFiltreDuMiroir) {
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    m.poser(QStringLiteral("annees-scolaires"),
            Json::array({{{"id", "a1"}, {"libelle", "2024-2025"}, {"date_debut", "2024-10-01"}},
                         {{"id", "a2"}, {"libelle", "2025-2026"}, {"date_debut", "2025-10-01"}}}));
    // The six rows cover the ways a year can be given: set directly (p1, p2), key absent (p3),
    // null (p4), null with a list of years (p5), null with an empty list (p6).
    m.poser(
        QStringLiteral("periodes"),
        Json::array({{{"id", "p1"}, {"nom", "1"}, {"annee_scolaire", "a1"}},
                     {{"id", "p2"}, {"nom", "2"}, {"annee_scolaire", "a2"}},
                     {{"id", "p3"}, {"nom", "3"}},
                     {{"id", "p4"}, {"nom", "4"}, {"annee_scolaire", nullptr}},
                     {{"id", "p5"}, {"nom", "5"}, {"annee_scolaire", nullptr}, {"annees_scolaires", {"a2"}}},
                     {{"id", "p6"}, {"nom", "6"}, {"annee_scolaire", nullptr}, {"annees_scolaires", Json::array()}}}));
    const auto r =
        ressource_de({Champ{.cle = "annee_scolaire",
                            .libelle = "Année",
                            .type = "ref",
                            .ref = "annees-scolaires",
                            .ref_libelle = "libelle"},
                      Champ{.cle = "periode", .libelle = "Période", .type = "ref", .requis = true, .ref = "periodes"}},
                     false);
    struct Cas {
        QString annee;
        QStringList offertes;
    };
    // Under a1, p3, p4 and p6 are offered because nothing ties them to a year; p5 is not, because
    // its list names a2 only. Under a2, p5 joins them and p2 replaces p1.
    for (const Cas& c :
         std::initializer_list<Cas>{{"a1", {"p1", "p3", "p4", "p6"}}, {"a2", {"p2", "p3", "p4", "p5", "p6"}}}) {
        FormulaireRessource f(r, &m, QString(), Json{{"id", "x"}, {"annee_scolaire", json::utf8(c.annee)}});
        // The leading "" is the unchosen entry of the required field. The mirror's own result has
        // no such entry, so it is compared with offertes alone.
        EXPECT_EQ(donnees(liste(f, "periode")), QStringList{""} + c.offertes) << c.annee.toStdString();
        // The mirror's own year filter reads the same rows.
        QStringList du_miroir;
        // Sorted by nom, which runs from 1 to 6 in step with the ids, so the order of the rows is
        // checked along with the selection.
        for (const Json& l :
             m.lister(QStringLiteral("periodes"), {}, Json(), QStringLiteral("nom"), std::nullopt, {c.annee}))
            du_miroir << valeurs::texte_de(l, "id");
        EXPECT_EQ(du_miroir, c.offertes);
    }
}
