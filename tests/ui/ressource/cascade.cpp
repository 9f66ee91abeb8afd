// CTest label: references
// The class chosen in a form bounds its pupils and enrolments; the form's own year field, its
// year choice and its school re-read the lists that depend on them, each list once.
#include "ui/ressource/soutien_references.h"

#include "ui/kit/selecteur.h"

#include <QLabel>

using formulaire::FormulaireRessource;
using ressources::Champ;
using namespace soutien_references;

namespace {

// Pupils of the school offered when `classe` is chosen: those of that class and those of none.
QStringList eleves_de(Demo& d, const QString& ecole, const QString& classe) {
    return d.ids(QStringLiteral("eleves"), ecole, QStringLiteral("nom_complet"), [&](const Json& l) {
        const QString c = valeurs::texte_de(l, "classe");
        return c.isEmpty() || c == classe;
    });
}

}  // namespace

TEST(Cascade, LaClasseDUneAbsenceBorneSesElevesQuandUneInscriptionNon) {
    Demo d;
    const QString a = d.ecoles().at(0);
    const Annees an = d.annees(a);
    d.miroir.poser(QStringLiteral("eleves"), Json::array({{{"id", "sans-classe"},
                                                           {"nom_complet", "Zz Sans Classe"},
                                                           {"classe", nullptr},
                                                           {"ecole", json::utf8(a)}}}));
    const QStringList classes = d.classes_de(a, an.ouverte);
    ASSERT_GE(classes.size(), 2);

    FormulaireRessource f(catalogue(u"absences"), &d.miroir, a);
    QComboBox* classe = liste(f, "classe");
    QComboBox* eleve = liste(f, "eleve");
    QComboBox* matiere = liste(f, "matiere");
    const QStringList tous =
        d.ids(QStringLiteral("eleves"), a, QStringLiteral("nom_complet"), [](const Json&) { return true; });
    // A required list with rows opens on « — Choisir — »: no class is chosen, and none bounds the
    // pupils.
    EXPECT_EQ(donnees(classe), QStringList{""} + classes);
    EXPECT_EQ(classe->currentText(), "— Choisir —");
    EXPECT_EQ(eleve->currentIndex(), 0);
    EXPECT_EQ(eleve->currentText(), "— Choisir —");
    EXPECT_EQ(donnees(eleve), QStringList{""} + tous);
    EXPECT_TRUE(donnees(eleve).contains("sans-classe"));
    EXPECT_EQ(libelles(matiere).value(0), "—");  // not required: a blank entry first
    // The first class chosen bounds the pupils.
    choisir(classe, classes.at(0));
    EXPECT_EQ(donnees(eleve), QStringList{""} + eleves_de(d, a, classes.at(0)));

    // A pupil of the first class is no longer offered in the second: emptied, one signal.
    const QString du_premier = eleves_de(d, a, classes.at(0)).at(0);
    ASSERT_NE(du_premier, "sans-classe");
    choisir(eleve, du_premier);
    Compteur c_classe(classe), c_eleve(eleve), c_matiere(matiere);
    choisir(classe, classes.at(1));
    EXPECT_EQ(c_eleve.remplissages, 1);
    EXPECT_EQ(c_eleve.signaux, 1);
    EXPECT_EQ(c_classe.remplissages, 0);
    EXPECT_EQ(c_matiere.remplissages, 0);
    EXPECT_EQ(donnees(eleve), QStringList{""} + eleves_de(d, a, classes.at(1)));
    EXPECT_FALSE(donnees(eleve).contains(du_premier));
    EXPECT_EQ(eleve->currentIndex(), 0);
    EXPECT_TRUE(eleve->currentData().toString().isEmpty()) << "no other pupil in his place";

    // A pupil still offered stays chosen, and the list says nothing.
    choisir(eleve, "sans-classe");
    c_eleve.zero();
    choisir(classe, classes.at(0));
    EXPECT_EQ(c_eleve.remplissages, 1);
    EXPECT_EQ(c_eleve.signaux, 0);
    EXPECT_EQ(eleve->currentData().toString(), "sans-classe");
    EXPECT_EQ(donnees(eleve), QStringList{""} + eleves_de(d, a, classes.at(0)));

    // An enrolment's class is where the pupil goes: his list stays every pupil of the school.
    FormulaireRessource inscription(catalogue(u"inscriptions"), &d.miroir, a);
    QComboBox* inscrit = liste(inscription, "eleve");
    EXPECT_EQ(donnees(inscrit), QStringList{""} + tous);
    choisir(liste(inscription, "classe"), classes.at(1));
    EXPECT_EQ(donnees(inscrit), QStringList{""} + tous);
    EXPECT_EQ(inscription.classe_choisie(*ressources::trouver(u"inscriptions")->champs.begin()), QString());
}

TEST(Cascade, LeChampAnneeDuFormulaireRelitToutesLesListesSaufLuiMeme) {
    Demo d;
    const QString a = d.ecoles().at(0);
    const Annees an = d.annees(a);

    // A class form: its own year field, no year choice; the year defaults to the open one.
    FormulaireRessource classe(catalogue(u"classes"), &d.miroir, a);
    EXPECT_EQ(classe.choix_annee, nullptr);
    EXPECT_EQ(classe.findChild<QComboBox*>("choix_annee"), nullptr);
    QComboBox* annee = liste(classe, "annee_scolaire");
    EXPECT_EQ(annee->currentData().toString(), an.ouverte);
    std::vector<std::pair<QString, std::unique_ptr<Compteur>>> compteurs;
    for (const Champ& c : classe.ressource.champs)
        if (c.type == "ref") compteurs.emplace_back(c.cle, std::make_unique<Compteur>(liste(classe, c.cle)));
    ASSERT_GE(compteurs.size(), 4u);
    choisir(annee, an.cloturee);
    for (const auto& [cle, compteur] : compteurs)
        EXPECT_EQ(compteur->remplissages, cle == "annee_scolaire" ? 0 : 1) << cle.toStdString();
    EXPECT_EQ(classe.annees_retenues(), (QSet<QString>{an.cloturee}));

    // A yearly list follows that field.
    const auto r = ressource_de({Champ{.cle = "annee_scolaire",
                                       .libelle = "Année",
                                       .type = "ref",
                                       .ref = "annees-scolaires",
                                       .ref_libelle = "libelle"},
                                 Champ{.cle = "classe", .libelle = "Classe", .type = "ref", .ref = "classes"}});
    FormulaireRessource propre(r, &d.miroir, a);
    EXPECT_EQ(donnees(liste(propre, "classe")), QStringList{""} + d.classes_de(a, an.ouverte));
    choisir(liste(propre, "annee_scolaire"), an.cloturee);
    EXPECT_EQ(donnees(liste(propre, "classe")), QStringList{""} + d.classes_de(a, an.cloturee));
}

TEST(Cascade, LeChoixDAnneeEtLaBanniereDUneArchive) {
    Demo d;
    const QString a = d.ecoles().at(0);
    const Annees an = d.annees(a);
    // The year after the open one: the first school's seeded year in preparation.
    QString suivante = d.annee_en_preparation(a);
    if (suivante.isEmpty()) suivante = d.ajouter_une_annee(a, "a-suivante", libelle_suivant(an.ouverte_libelle));

    // Without own year field, a form that refers to classes chooses the year of its lists.
    FormulaireRessource f(catalogue(u"absences"), &d.miroir, a);
    ASSERT_NE(f.choix_annee, nullptr);
    EXPECT_EQ(f.choix_annee->objectName(), "choix_annee");
    EXPECT_EQ(libelles(f.choix_annee),
              (QStringList{"Année ouverte (" + an.ouverte_libelle + ")", libelle_suivant(an.ouverte_libelle),
                           an.cloturee_libelle, "Toutes les années"}));
    EXPECT_EQ(donnees(f.choix_annee), (QStringList{"", suivante, an.cloturee, "*"}));
    auto* bloc = f.choix_annee->parentWidget();
    ASSERT_NE(bloc, nullptr);
    EXPECT_NE(bloc->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(bloc->findChild<QLabel*>()->text(), "Année scolaire des listes");
    QComboBox* classe = liste(f, "classe");
    EXPECT_EQ(donnees(classe), QStringList{""} + d.classes_de(a, an.ouverte));
    choisir(f.choix_annee, an.cloturee);
    EXPECT_EQ(donnees(classe), QStringList{""} + d.classes_de(a, an.cloturee));
    choisir(f.choix_annee, "*");
    EXPECT_EQ(f.annees_retenues(), std::nullopt);
    EXPECT_EQ(donnees(classe), QStringList{""} + d.ids(QStringLiteral("classes"), a, QStringLiteral("nom"),
                                                       [](const Json&) { return true; }));

    // The banner views the closed year: a creation belongs to it.
    Banniere archive(regardee(d.miroir, an.cloturee_libelle));
    FormulaireRessource nouvelle_classe(catalogue(u"classes"), &d.miroir, a, Json(), &archive.ecran);
    EXPECT_EQ(liste(nouvelle_classe, "annee_scolaire")->currentData().toString(), an.cloturee);
    EXPECT_EQ(nouvelle_classe.corps_du_formulaire()["annee_scolaire"], Json(json::utf8(an.cloturee)));
    FormulaireRessource absence(catalogue(u"absences"), &d.miroir, a, Json(), &archive.ecran);
    ASSERT_NE(absence.choix_annee, nullptr);
    EXPECT_EQ(absence.choix_annee->currentText(), "Année ouverte (" + an.ouverte_libelle + ")");
    EXPECT_EQ(donnees(liste(absence, "classe")), QStringList{""} + d.classes_de(a, an.cloturee));
}

TEST(Cascade, UnChangementDEcoleRefaitLeChoixDAnneeEtRelitChaqueListeUneFois) {
    Demo d;
    const QStringList ecoles = d.ecoles();
    ASSERT_EQ(ecoles.size(), 2);
    const Annees an0 = d.annees(ecoles[0]);
    const Annees an1 = d.annees(ecoles[1]);
    // A creation over the whole perimeter asks the school.
    FormulaireRessource f(catalogue(u"absences"), &d.miroir, QString());
    ASSERT_NE(f.choix_ecole, nullptr);
    ASSERT_NE(f.choix_annee, nullptr);
    // "—": every school's rows, the yearly ones of each school's open year.
    EXPECT_EQ(f.annees_retenues(), (QSet<QString>{an0.ouverte, an1.ouverte}));
    EXPECT_EQ(f.choix_annee->itemText(0), "Année ouverte");
    choisir(f.choix_ecole, ecoles[0]);
    // The first school's year in preparation comes before its closed one.
    EXPECT_EQ(donnees(f.choix_annee), (QStringList{"", d.annee_en_preparation(ecoles[0]), an0.cloturee, "*"}));
    choisir(f.choix_annee, an0.cloturee);
    QComboBox* classe = liste(f, "classe");
    EXPECT_EQ(donnees(classe), QStringList{""} + d.classes_de(ecoles[0], an0.cloturee));

    Compteur c_classe(classe), c_matiere(liste(f, "matiere")), c_annee(f.choix_annee);
    // A year of the old school falls back to the open year of the new one.
    choisir(f.choix_ecole, ecoles[1]);
    EXPECT_EQ(donnees(f.choix_annee), (QStringList{"", an1.cloturee, "*"}));
    EXPECT_EQ(f.choix_annee->currentIndex(), 0);
    EXPECT_EQ(f.choix_annee->itemText(0), "Année ouverte (" + an1.ouverte_libelle + ")");
    EXPECT_EQ(c_annee.signaux, 0);
    EXPECT_EQ(c_classe.remplissages, 1);
    EXPECT_EQ(c_matiere.remplissages, 1);
    EXPECT_EQ(donnees(classe), QStringList{""} + d.classes_de(ecoles[1], an1.ouverte));

    // "Toutes les années" stays chosen.
    choisir(f.choix_annee, "*");
    c_classe.zero();
    c_matiere.zero();
    choisir(f.choix_ecole, ecoles[0]);
    EXPECT_EQ(f.choix_annee->currentData().toString(), "*");
    EXPECT_EQ(c_classe.remplissages, 1);
    EXPECT_EQ(c_matiere.remplissages, 1);
    EXPECT_EQ(donnees(classe), QStringList{""} + d.ids(QStringLiteral("classes"), ecoles[0], QStringLiteral("nom"),
                                                       [](const Json&) { return true; }));
}
