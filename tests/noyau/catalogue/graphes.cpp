// CTest label: catalogue
// The overview charts each resource declares, and which grouping of the table shows them.
#include "catalogue/ressources.h"

#include "soutien/impression.h"

#include <gtest/gtest.h>

using namespace ressources;

namespace {

// Titles of the charts shown under one grouping, in declaration order and with repeats kept. A
// chart whose mode is empty belongs to every grouping, so it is returned whatever mode is asked
// for.
QStringList titres(const Ressource& r, const QString& mode) {
    QStringList t;
    for (const Graphe& g : r.graphiques())
        if (g.mode.isEmpty() || g.mode == mode) t.append(g.titre);
    return t;
}

}  // namespace

TEST(Graphiques, SansGraphiqueEtRepliesAuDepart) {
    const Ressource& cycles = *trouver(u"cycles");
    EXPECT_TRUE(cycles.graphiques().isEmpty());
    // Having no chart does not count as folded: the flag stays true here, so it says nothing about
    // whether there is something to show.
    EXPECT_TRUE(cycles.graphiques_ouverts());
    // Goes through the whole catalogue, so a resource newly declared as folded fails here until
    // its name is added at its catalogue place.
    QStringList replies;
    for (const Ressource& r : CATALOGUE())
        if (!r.graphiques_ouverts()) replies.append(r.nom);
    EXPECT_EQ(replies, QStringList({"evaluations", "classes"}));
    EXPECT_FALSE(trouver(u"classes")->graphiques().isEmpty());
}

TEST(Graphiques, ChaqueRegroupementGardeLesSiens) {
    const Ressource& absences = *trouver(u"absences");
    // Must hold before charts 1 and 4 are read by index below. The five split into three for
    // "detail" and two for "eleve".
    ASSERT_EQ(absences.graphiques().size(), 5);
    EXPECT_EQ(titres(absences, "detail"),
              QStringList({"Quatorze derniers jours", "Heures manquées, par classe", "Par statut"}));
    EXPECT_EQ(titres(absences, "eleve"),
              QStringList({"Absences et retards, par classe", "Heures manquées, par classe"}));
    // Two separate charts draw on one series, so changing the series of only one of them fails
    // here.
    EXPECT_EQ(absences.graphiques()[1].serie, absences.graphiques()[4].serie);

    const Ressource& notes = *trouver(u"notes");
    EXPECT_EQ(titres(notes, "eleve"), QStringList({"Moyennes sur 20", "Moyenne par classe"}));
    EXPECT_EQ(titres(notes, "detail"), QStringList({"Notes ramenées sur 20"}));
    EXPECT_EQ(notes.graphiques()[0].serie, "notes_distribution");
    EXPECT_EQ(notes.graphiques()[2].serie, "notes_distribution");
    // Charts 0 and 2 share a series but not their filter: one uses the average, the other the
    // single mark.
    EXPECT_EQ(notes.graphiques()[0].filtre, QStringList({"moyenne"}));
    EXPECT_EQ(notes.graphiques()[2].filtre, QStringList({"valeur"}));

    // A resource with a single grouping shows every chart in either.
    EXPECT_EQ(titres(*trouver(u"encaissements"), "detail"), titres(*trouver(u"encaissements"), "eleve"));
}

TEST(Graphiques, FiltresDesClics) {
    const Graphe& paie = trouver(u"fiches-paie")->graphiques().first();
    EXPECT_EQ(paie.filtre, QStringList({"annee", "mois"}));
    EXPECT_EQ(paie.genre, "groupees");

    // Both budget resources must keep this chart last, since it is reached by position; the name
    // added to each message tells which of the two failed.
    for (const char* nom : {"budgets", "budgets-categorie"}) {
        const Graphe& disque = trouver(QString::fromUtf8(nom))->graphiques().last();
        EXPECT_EQ(disque.titre, "Consommé et reste") << nom;
        EXPECT_EQ(disque.genre, "disque") << nom;
        EXPECT_EQ(disque.serie, "budgets_consomme") << nom;
        EXPECT_TRUE(disque.filtre.isEmpty()) << nom;
    }

    const Graphe& par_mode = trouver(u"encaissements")->graphiques().first();
    EXPECT_EQ(par_mode.serie, "encaissements_par_mois_et_mode");
    EXPECT_EQ(par_mode.filtre, QStringList({"date_paiement"}));
    // The series filter is held apart from the filter list checked just above, and names one
    // field, not a list.
    EXPECT_EQ(par_mode.filtre_serie, "mode_libelle");
    EXPECT_EQ(trouver(u"seances")->graphiques().first().filtre_serie, "statut_display");
    EXPECT_EQ(trouver(u"bulletins")->graphiques()[1].titre, "Taux de réussite (≥ 10)");
}
