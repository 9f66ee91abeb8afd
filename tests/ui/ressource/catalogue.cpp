// CTest label: graphiques_genres
// Every chart of the catalogue, drawn in its kind from the demo school's own rows: each resource
// that has charts, its list opened from the rail of the head's workspace, in each of its views,
// shows a card for each of its charts, with the series of
// the chart's kind; a click on one month of the payments keeps that month's payments (of the
// clicked mode) and « Retirer les filtres » gives the whole table back.
#include "soutien/ressource_sur_miroir.h"
#include "ui/kit/clic.h"

#include "api/client.h"
#include "catalogue/menu.h"
#include "catalogue/ressources.h"
#include "regles/series/series.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/fenetres_des_graphiques.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "synchro/synchro.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using essai_graphiques::cliquer_la_barre;
using essai_graphiques::toiles_de;

// What the head's mirror must hold for the charts: the resources that have charts and those their
// series and the consumption of the budgets read beside them.
const QStringList A_TIRER{"ecoles",
                          "annees-scolaires",
                          "periodes",
                          "niveaux",
                          "classes",
                          "matieres",
                          "enseignants",
                          "eleves",
                          "inscriptions",
                          "encaissements",
                          "categories-depense",
                          "pieces-comptables",
                          "budgets",
                          "budgets-categorie",
                          "fiches-paie",
                          "produits",
                          "ventes",
                          "absences",
                          "justificatifs-absence",
                          "evaluations",
                          "notes",
                          "bulletins",
                          "seances"};

// The Qt series class a chart of the catalogue's kind starts with; a ring of more than four parts
// is drawn as lying bars.
QString premiere_sorte(const QString& genre, int parts) {
    static const std::map<QString, QString> SORTES{
        {"barres", "QBarSeries"},
        {"histogramme", "QBarSeries"},
        {"groupees", "QBarSeries"},
        {"empile", "QStackedBarSeries"},
        {"empile_couche", "QHorizontalStackedBarSeries"},
        {"groupees_couche", "QHorizontalBarSeries"},
        {"repartition", "QHorizontalBarSeries"},
    };
    if (genre == QLatin1String("disque")) return parts > 4 ? "QHorizontalBarSeries" : "QPieSeries";
    const auto it = SORTES.find(genre);
    return it == SORTES.end() ? QString() : it->second;
}

// The categories a chart draws: its slices for a ring, its category axis otherwise.
int parts_de(graphiques::Toile* toile) {
    QAbstractSeries* s = toile->chart()->series().value(0);
    if (auto* disque = qobject_cast<QPieSeries*>(s)) return static_cast<int>(disque->count());
    return static_cast<int>(toile->libelles.size());
}

// The head's mirror pulled from the demo instance, and his workspace over it, its first school
// viewed.
struct MiroirDeLaDemo {
    soutien::InstanceDemo demo;
    essai_ressource::Banc banc;
    api::client::ClientApi client{demo.racine_api()};
    std::unique_ptr<soutien::EspaceOuvert> poste;

    MiroirDeLaDemo() {
        client.connecter(demo.identifiant(), demo.mot_de_passe());
        const synchro::Rapport rapport = synchro::tirer(client, *banc.miroir, A_TIRER);
        EXPECT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();
        client.ecole = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
        poste = std::make_unique<soutien::EspaceOuvert>(&client, nullptr, banc.miroir.get(), banc.dossier.chemin());
    }

    // The list of `nom` opened from the rail of the workspace; a list under another one (the
    // supporting documents of an absence), from the parent row that has the most of them: the
    // row clicked in the parent list, then the bar's button of the child list.
    ressource::EcranRessource* ouvrir(const QString& nom) {
        espace::Espace& e = *poste->e;
        QString parent;
        for (const auto& [enfant, pere] : menu::SOUS_PAGES())
            if (enfant == nom) parent = pere;
        if (parent.isEmpty()) return soutien::ouvrir_la_liste(e, nom);
        ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, parent);
        if (!liste) return nullptr;
        const std::string champ = menu::champ_du_parent(nom, parent).toStdString();
        std::map<QString, int> enfants;
        for (const Json& l : banc.miroir->lister(nom)) ++enfants[valeurs::texte_de(l, champ.c_str())];
        QString meilleure;
        for (const Json& l : liste->lignes) {
            const QString id = valeurs::texte_de(l, "id");
            if (enfants[id] > (meilleure.isEmpty() ? 0 : enfants[meilleure])) meilleure = id;
        }
        const int rang = soutien::rang_de_la_ligne(*liste, meilleure);
        if (rang < 0) return nullptr;
        soutien::cliquer_la_cellule(liste->tableau, soutien::premiere_cellule(*liste, rang));
        QPushButton* bouton = nullptr;
        for (const auto& [enfant, b] : liste->boutons_enfants)
            if (enfant == nom) bouton = b;
        if (!bouton || !bouton->isVisible()) return nullptr;
        soutien::cliquer(bouton);
        ressource::PageDesEnfants* page = nullptr;
        soutien::attendre([&] { return (page = qobject_cast<ressource::PageDesEnfants*>(e.ecran_courant())); }, 10000);
        return page ? page->ecran : nullptr;
    }
};

// The catalogue charts of the screen's current view, checked card by card: one card per chart,
// in order, each drawn in its kind with categories to show.
void verifier_la_vue(ressource::EcranRessource& e, const QString& vue) {
    const QString ou = e.ressource.nom + QStringLiteral(" (") + vue + QLatin1Char(')');
    QStringList attendus;
    QList<ressources::Graphe> graphes;
    for (const ressources::Graphe& g : essai::acces(e)._graphes())
        if (soutien::compte_dans_sa_fenetre(g.serie, e.lignes)) {
            attendus << g.titre;
            graphes << g;
        }
    ASSERT_FALSE(attendus.isEmpty()) << ou.toStdString();
    ASSERT_FALSE(e.carte_graphique->isHidden()) << ou.toStdString();
    const std::vector<graphiques::Toile*> toiles = toiles_de(essai::acces(e)._rangee_graphiques());
    QStringList dessines;
    for (graphiques::Toile* t : toiles) dessines << t->property("titre").toString();
    // A chart whose series fails or counts nothing leaves no card. A series may word what its
    // title says in brackets after the rows it counts (« Taux de réussite (≥ 5) » for a class
    // marked on 10): the titles are compared before their brackets.
    const auto sans_parenthese = [](QStringList l) {
        for (QString& t : l) t = t.section(QStringLiteral(" ("), 0, 0);
        return l;
    };
    ASSERT_EQ(sans_parenthese(dessines), sans_parenthese(attendus)) << ou.toStdString();
    for (qsizetype i = 0; i < graphes.size(); ++i) {
        graphiques::Toile* t = toiles[static_cast<size_t>(i)];
        const QString ici = ou + QStringLiteral(" « ") + graphes[i].titre + QStringLiteral(" »");
        EXPECT_EQ(t->property("genre").toString(), graphes[i].genre) << ici.toStdString();
        ASSERT_FALSE(t->chart()->series().isEmpty()) << ici.toStdString();
        const int parts = parts_de(t);
        EXPECT_GT(parts, 0) << ici.toStdString();
        EXPECT_EQ(QString::fromLatin1(t->chart()->series().first()->metaObject()->className()),
                  premiere_sorte(graphes[i].genre, parts))
            << ici.toStdString();
    }
}

}  // namespace

TEST(GraphiquesDuCatalogue, chaque_graphique_de_chaque_vue_dans_son_genre) {
    MiroirDeLaDemo demo;
    // Each school plans both its years, closed and open, category by category.
    for (const Json& ecole : demo.banc.miroir->lister(QStringLiteral("ecoles"))) {
        const QString id = valeurs::texte_de(ecole, "id");
        QSet<QString> annees;
        for (const Json& b : demo.banc.miroir->lister(QStringLiteral("budgets"), id))
            annees.insert(valeurs::texte_de(b, "annee_scolaire"));
        EXPECT_EQ(annees.size(), 2) << id.toStdString();
        EXPECT_EQ(demo.banc.miroir->lister(QStringLiteral("budgets-categorie"), id).size(),
                  2 * demo.banc.miroir->lister(QStringLiteral("categories-depense")).size())
            << id.toStdString();
    }
    int ressources_ = 0;
    for (const ressources::Ressource& r : ressources::CATALOGUE()) {
        if (r.graphiques().isEmpty()) continue;
        const QString nom = r.nom;
        SCOPED_TRACE(nom.toStdString());
        ++ressources_;
        ressource::EcranRessource* e = demo.ouvrir(nom);
        ASSERT_NE(e, nullptr) << nom.toStdString();
        ASSERT_FALSE(e->lignes.empty()) << nom.toStdString();
        // A folded overview is opened as a person opens it.
        if (!e->bouton_graphique->isChecked()) {
            QTest::mouseClick(e->bouton_graphique, Qt::LeftButton);
            ASSERT_TRUE(e->bouton_graphique->isChecked()) << nom.toStdString();
        }
        verifier_la_vue(*e, e->regroupable ? QStringLiteral("une ligne par élève") : QStringLiteral("liste"));
        if (e->regroupable) {
            // The other view: every row of the detail.
            QTest::mouseClick(e->bouton_detail, Qt::LeftButton);
            ASSERT_TRUE(e->bouton_detail->isChecked());
            ASSERT_FALSE(e->lignes.empty()) << nom.toStdString();
            verifier_la_vue(*e, QStringLiteral("détail"));
        }
    }
    EXPECT_GE(ressources_, 15);
}

TEST(GraphiquesDuCatalogue, un_mois_des_encaissements_filtre_le_tableau_et_les_filtres_se_retirent) {
    MiroirDeLaDemo demo;
    ressource::EcranRessource* e = demo.ouvrir(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    const std::vector<Json> toutes = e->lignes;
    ASSERT_FALSE(toutes.empty());
    const std::vector<graphiques::Toile*> toiles = toiles_de(essai::acces(e)._rangee_graphiques());
    ASSERT_FALSE(toiles.empty());
    graphiques::Toile* mois = toiles.front();
    ASSERT_EQ(mois->property("titre").toString(), QStringLiteral("Par mois et par mode"));
    auto* serie = qobject_cast<QAbstractBarSeries*>(mois->chart()->series().value(0));
    ASSERT_NE(serie, nullptr);
    QBarSet* premier = serie->barSets().value(0);
    ASSERT_NE(premier, nullptr);
    const QString mode = premier->label();

    // The last month its first mode counts, and that month as "YYYY-MM".
    const QStringList libelles = mois->libelles;
    int rang = -1;
    for (int i = static_cast<int>(libelles.size()) - 1; i >= 0 && rang < 0; --i)
        if (premier->at(i) > 0) rang = i;
    ASSERT_GE(rang, 0);
    QString prefixe;
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    for (int k = 0; k < 24 && prefixe.isEmpty(); ++k) {
        const QDate d = aujourdhui.addMonths(-k);
        if (series::libelle_mois(d.year(), d.month()) == libelles[rang])
            prefixe = d.toString(QStringLiteral("yyyy-MM"));
    }
    ASSERT_FALSE(prefixe.isEmpty()) << libelles[rang].toStdString();
    std::size_t valides = 0;
    for (const Json& l : toutes)
        if (valeurs::texte_de(l, "date_paiement").startsWith(prefixe) && valeurs::texte_de(l, "mode_libelle") == mode &&
            valeurs::texte_de(l, "statut") != QLatin1String("annule"))
            ++valides;
    ASSERT_GT(valides, 0u);

    cliquer_la_barre(mois, libelles[rang]);
    ASSERT_TRUE(soutien::attendre([&] { return e->lignes.size() < toutes.size(); }, 5000));
    // That month's payments of that mode, every one the bar counts.
    EXPECT_GE(e->lignes.size(), valides);
    for (const Json& l : e->lignes) {
        EXPECT_TRUE(valeurs::texte_de(l, "date_paiement").startsWith(prefixe)) << l.dump();
        EXPECT_EQ(valeurs::texte_de(l, "mode_libelle"), mode) << l.dump();
    }
    ASSERT_TRUE(soutien::attendre([&] { return e->bouton_tout_voir->isVisible(); }, 5000));
    EXPECT_EQ(e->bouton_tout_voir->text(), QStringLiteral("Retirer les filtres"));

    QTest::mouseClick(e->bouton_tout_voir, Qt::LeftButton);
    EXPECT_EQ(e->lignes.size(), toutes.size());
    EXPECT_TRUE(e->filtres.empty());
    EXPECT_TRUE(soutien::attendre([&] { return e->bouton_tout_voir->isHidden(); }, 5000));
}
