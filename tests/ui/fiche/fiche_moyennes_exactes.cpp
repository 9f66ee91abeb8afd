// CTest label: moyennes_exactes
// The pupil record of Cheick Konaté (6e année A, term 1), opened from the pupils' list: its
// « Moyenne » and « Rang » cards and its chart's point of the term (on 20) are those the test
// computes from the API's rows with the level's coefficients.
#include "soutien/moyennes_attendues.h"
#include "ui/regles/soutien_bulletins.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/ressource_sur_miroir.h"
#include "synchro/synchro.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using essai_bulletins::id;
using essai_bulletins::texte;

// Labels are compared without regard to case, and the first match in child order wins. Null comes
// back when no card bears the label, so a caller has to test the pointer before it reads `valeur`.
widgets::CarteChiffre* carte_de(QWidget& racine, const QString& libelle) {
    for (widgets::CarteChiffre* c : racine.findChildren<widgets::CarteChiffre*>())
        if (c->etiquette->text().compare(libelle, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

TEST(FicheMoyennesExactes, la_fiche_et_son_graphique_pesent_les_matieres_par_le_niveau) {
    soutien::InstanceDemo instance;
    essai_ressource::Banc banc;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    // The rows are put in a vector of their own, so each loop below runs over a list that no later
    // request can change.
    const auto lignes = [&](const QString& r) {
        return std::vector<Json>(client.pages(QStringLiteral("/ressources/") + r + QStringLiteral("/")));
    };
    Json classe, eleve;
    // The class name alone may come back in another school year, hence the second test on the
    // year's label. A `Json` that nothing was assigned to is not an object, which is how the
    // assertion after the loop tells that no row matched.
    for (const Json& c : lignes(QStringLiteral("classes")))
        if (texte(c, "nom") == QStringLiteral("6e année A") && texte(c, "annee_libelle") == QLatin1String("2026-2027"))
            classe = c;
    ASSERT_TRUE(classe.is_object());
    for (const Json& e : lignes(QStringLiteral("eleves")))
        if (texte(e, "nom_complet") == QStringLiteral("Cheick Konaté") && texte(e, "classe") == id(classe["id"]))
            eleve = e;
    ASSERT_TRUE(eleve.is_object());
    // The periods are asked for this class only, and `ordre` 1 picks its first term.
    Json periode;
    for (const Json& p : client.get(QStringLiteral("/periodes/?classe=") + id(classe["id"])))
        if (valeurs::champ(p, "ordre") == 1) periode = p;
    ASSERT_TRUE(periode.is_object());

    // The test's own figures.
    attendues::Lignes r;
    r.classe = classe;
    // The formula's identifier is read from the class row, so the class has to be found first.
    r.formule = client.get(QStringLiteral("/ressources/formules-moyenne/") + texte(classe, "formule_moyenne") + "/");
    r.matieres_niveau = lignes(QStringLiteral("matieres-niveau"));
    // Both tests are needed: an evaluation of the same class in another term would shift the
    // average.
    for (const Json& e : lignes(QStringLiteral("evaluations")))
        if (texte(e, "classe") == id(classe["id"]) && texte(e, "periode") == id(periode["id"]))
            r.evaluations.push_back(e);
    // A mark names its evaluation but is not filtered by class or term here, so the identifiers
    // kept above do the sorting. The marks of all the pupils stay, not just Cheick's, because his
    // rank depends on the others' averages.
    std::set<QString> ids;
    for (const Json& e : r.evaluations) ids.insert(texte(e, "id"));
    for (const Json& n : lignes(QStringLiteral("notes")))
        if (ids.count(texte(n, "evaluation"))) r.notes[texte(n, "evaluation")].push_back(n);
    const attendues::Classe a = attendues::calculer(r);
    // `at` throws when the pupil is not among the computed ones, and `lui` refers into `a`, which
    // has to outlive it.
    const attendues::Eleve& lui = a.eleves.at(id(eleve["id"]));
    ASSERT_TRUE(lui.moyenne.has_value());
    // The average is brought from the class's scale to 20 in fractions, and becomes hundredths
    // only at the end. On a scale of 10, for example, 735 hundredths would give 7.35 × 20 / 10 =
    // 14.70, so 1470.
    const long long sur_20 =
        (attendues::Fraction::de_centiemes(*lui.moyenne) * attendues::Fraction{20, 1} / a.bareme).centiemes();

    // The workstation's mirror, its workspace on the pupil's school, the pupils' list.
    synchro::tirer(client, *banc.miroir,
                   {QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"), QStringLiteral("periodes"),
                    QStringLiteral("classes"), QStringLiteral("eleves"), QStringLiteral("evaluations"),
                    QStringLiteral("notes"), QStringLiteral("niveaux"), QStringLiteral("cycles"),
                    QStringLiteral("formules-moyenne"), QStringLiteral("matieres-niveau")});
    soutien::EspaceOuvert espace(&client, nullptr, banc.miroir.get(), banc.dossier.chemin(), QSize(1366, 768));
    // The selector may be absent, in which case there is no school to choose.
    if (espace.e->selecteur) soutien::prendre_la_donnee(espace.e->selecteur, texte(eleve, "ecole"));
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*espace.e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    soutien::taper(liste->recherche, QStringLiteral("Cheick"));
    // The row is awaited by the pupil's identifier, since a search on a first name can leave
    // several rows. Its rank is asked for again when the record is opened, as it may have moved
    // while the list was filtering.
    ASSERT_TRUE(soutien::attendre([&] { return soutien::rang_de_la_ligne(*liste, id(eleve["id"])) >= 0; }, 20000));
    fiche::FicheEleve* f =
        soutien::ouvrir_la_fiche_du_rang(*espace.e, liste->tableau, soutien::rang_de_la_ligne(*liste, id(eleve["id"])));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->identifiant, id(eleve["id"]));

    widgets::CarteChiffre* moyenne = carte_de(*f, QStringLiteral("Moyenne"));
    widgets::CarteChiffre* rang = carte_de(*f, QStringLiteral("Rang"));
    ASSERT_TRUE(moyenne && rang);
    EXPECT_EQ(moyenne->valeur->text(), attendues::ecrite(*lui.moyenne));
    // The written figure guards against the test's own computation drifting together with the
    // screen's: the comparison above would still pass then, this one would not.
    EXPECT_EQ(moyenne->valeur->text(), QStringLiteral("7,35"));
    EXPECT_EQ(rang->valeur->text(), QString::number(lui.rang));

    // The chart: the term's point on 20.
    graphiques::Toile* toile = nullptr;
    for (graphiques::Toile* v : f->page_notes->findChildren<graphiques::Toile*>()) toile = v;
    ASSERT_NE(toile, nullptr);
    std::optional<long long> point;
    // Each line of the chart's text holds a label, a tab, then the value. What follows the first
    // tab is read with its comma turned into a point, so "14,70" becomes 14.70 and then 1470
    // hundredths. A value that cannot be read leaves `point` unset, and the assertion below prints
    // the whole text.
    for (const QString& l : toile->tsv.split(QLatin1Char('\n')))
        if (l.startsWith(texte(periode, "nom")))
            if (const auto v = attendues::Fraction::lire(l.section(QLatin1Char('\t'), 1).replace(',', '.')))
                point = v->centiemes();
    ASSERT_TRUE(point.has_value()) << toile->tsv.toStdString();
    // Both sides are whole hundredths, so no floating-point tolerance comes in.
    EXPECT_EQ(*point, sur_20) << toile->tsv.toStdString();
}

}  // namespace
