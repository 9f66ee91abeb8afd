// CTest label: impayes
// The chart filter over the demo school's unpaid list, opened from the accountant's menu: a bar's triple keeps one
// class's rows in order under their own subtitle without a request (counted on the instance), another replaces it,
// "Tout voir" brings all back, a reload keeps it; and the chart zone's loop over the drawing hook:
// one card per drawn chart with its stretch and height bound, cards emptied by deferred deletion,
// a click on a canvas that filters with that chart's classifier. « Tout voir » is clicked, F5 reads
// the screen again.
#include "impayes_commun.h"

#include "api/client.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"

#include "soutien/acces/etablissement.h"
#include "soutien/gestes_bureau.h"
#include "ui/kit/theme.h"
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace ui::etablissement;
using essai_impayes::colonne;
using soutien::InstanceDemo;

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

QString par_classe(const Impaye& l) { return l.classe; }

struct Filtre : ::testing::Test {
    std::unique_ptr<soutien::Bureau> poste;
    EcranImpayes* e = nullptr;

    void SetUp() override { entrer(false); }
    // The accountant's workspace, with a mirror or not.
    void entrer(bool avec_miroir) {
        poste.reset();
        soutien::OptionsBureau options;
        options.miroir = avec_miroir;
        poste = std::make_unique<soutien::Bureau>(demo(), QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                                                  QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE), options);
        e = dynamic_cast<EcranImpayes*>(poste->espace->ecran_de(QStringLiteral("impayes")));
        ASSERT_NE(e, nullptr);
    }
    void TearDown() override {
        poste.reset();
        poser_dessin_des_impayes({});
    }
    // The unpaid list opened from the menu.
    void ouvrir() { ASSERT_EQ(soutien::ouvrir_du_menu<EcranImpayes>(*poste->espace, QStringLiteral("impayes")), e); }
    void actualiser() { soutien::actualiser(*poste->espace); }
    // The received rows of class `classe`, in order.
    std::vector<Impaye> de_la_classe(const QString& classe) const {
        std::vector<Impaye> r;
        for (const Impaye& l : essai::acces(*e)._recouvrement()->lignes)
            if (l.classe == classe) r.push_back(l);
        return r;
    }
    QString sous_titre() const { return e->entete->sous_titre->text(); }
};

TEST_F(Filtre, une_barre_garde_sa_classe_sans_requete_et_tout_voir_rend_tout) {
    ouvrir();
    ASSERT_TRUE(essai::acces(*e)._recouvrement().has_value()) << e->bandeau->texte().toStdString();
    const std::vector<Impaye> recues(essai::acces(*e)._recouvrement()->lignes.begin(),
                                     essai::acces(*e)._recouvrement()->lignes.end());
    const QString entier = sous_titre();
    // The two classes that owe the most instalments.
    std::map<QString, int> compte;
    for (const Impaye& l : recues) ++compte[l.classe];
    ASSERT_GE(compte.size(), 2u);
    std::vector<std::pair<int, QString>> classes;
    for (const auto& [c, n] : compte) classes.push_back({n, c});
    std::sort(classes.rbegin(), classes.rend());
    const QString premiere = classes[0].second, seconde = classes[1].second;

    const long long avant = demo().requetes_servies();
    ASSERT_GE(avant, 0);
    for (const QString& classe : {premiere, seconde}) {
        SCOPED_TRACE(classe.toStdString());
        e->filtrer_depuis_le_graphique(FiltreGraphique{QStringLiteral("Dû par classe"), par_classe, classe});
        const std::vector<Impaye> attendues = de_la_classe(classe);
        ASSERT_EQ(e->lignes, attendues);  // only that class, never combined with the previous filter
        QStringList eleves;
        long long du = 0;
        for (const Impaye& l : attendues) {
            eleves << l.eleve;
            du += l.montant;
        }
        EXPECT_EQ(colonne(e->tableau, 0), eleves);
        EXPECT_EQ(sous_titre(),
                  QString::number(attendues.size()) +
                      (attendues.size() > 1 ? QStringLiteral(" échéances · ") : QStringLiteral(" échéance · ")) +
                      somme(du) + QLatin1Char(' ') + monnaie::symbole() + QStringLiteral(" — ") + classe);
        EXPECT_FALSE(e->bouton_tout_voir->isHidden());
        EXPECT_TRUE(e->bouton_relancer->isEnabled());
    }
    // Filtering, then "Tout voir": the list already received, no request.
    soutien::cliquer(e->bouton_tout_voir);
    EXPECT_EQ(demo().requetes_servies(), avant);
    EXPECT_FALSE(e->filtre_graphique.has_value());
    EXPECT_EQ(e->lignes, recues);
    EXPECT_EQ(e->tableau->rowCount(), static_cast<int>(recues.size()));
    EXPECT_EQ(sous_titre(), entier);
    EXPECT_TRUE(e->bouton_tout_voir->isHidden());
}

TEST_F(Filtre, un_rechargement_garde_le_filtre_et_vide_le_tableau_quand_plus_rien_ne_correspond) {
    ouvrir();
    ASSERT_TRUE(essai::acces(*e)._recouvrement().has_value()) << e->bandeau->texte().toStdString();
    const QString classe = essai::acces(*e)._recouvrement()->lignes.first().classe;
    e->filtrer_depuis_le_graphique(FiltreGraphique{QStringLiteral("Dû par classe"), par_classe, classe});
    const std::vector<Impaye> gardees = e->lignes;

    const long long avant = demo().requetes_servies();
    actualiser();  // F5: the instance is asked again, and the filter applies to the answer
    EXPECT_GT(demo().requetes_servies(), avant);
    EXPECT_EQ(e->lignes, gardees);
    EXPECT_FALSE(e->bouton_tout_voir->isHidden());

    e->filtrer_depuis_le_graphique(
        FiltreGraphique{QStringLiteral("Dû par classe"), par_classe, QStringLiteral("Une classe qui n'existe pas")});
    actualiser();
    EXPECT_EQ(e->tableau->rowCount(), 0);
    EXPECT_TRUE(e->lignes.empty());
    EXPECT_EQ(sous_titre(), QStringLiteral("Aucune échéance en retard sur cette école."));
    EXPECT_FALSE(e->bouton_tout_voir->isHidden());
    EXPECT_FALSE(e->bouton_relancer->isEnabled());
    // The zone still shows: rows were received.
    EXPECT_FALSE(e->zone_graphiques->isHidden());
    soutien::cliquer(e->bouton_tout_voir);
    EXPECT_EQ(e->tableau->rowCount(), static_cast<int>(essai::acces(*e)._recouvrement()->lignes.size()));
}

TEST_F(Filtre, sans_liste_recue_le_filtre_lit_l_instance_comme_un_premier_chargement) {
    // The screen the workspace built, never opened yet.
    const long long avant = demo().requetes_servies();
    const QString classe = QStringLiteral("Une classe qui n'existe pas");
    e->filtrer_depuis_le_graphique(FiltreGraphique{QStringLiteral("Dû par classe"), par_classe, classe});
    EXPECT_GT(demo().requetes_servies(), avant);
    ASSERT_TRUE(essai::acces(*e)._recouvrement().has_value()) << e->bandeau->texte().toStdString();
    EXPECT_FALSE(essai::acces(*e)._rejouer());
    EXPECT_EQ(e->tableau->rowCount(), 0);
}

// A drawing hook that draws both charts as labels and keeps their click functions.
struct Traces {
    std::map<QString, std::function<void(const QString&)>> clics;
    std::map<QString, std::size_t> lignes_recues;
    std::vector<QPointer<QWidget>> toiles;
    bool seulement_la_premiere = false;
};

TEST_F(Filtre, la_zone_des_graphiques_suit_le_crochet_de_dessin) {
    // By default the hook draws both charts of the demo school's debts.
    ouvrir();
    ASSERT_TRUE(essai::acces(*e)._recouvrement().has_value()) << e->bandeau->texte().toStdString();
    EXPECT_FALSE(e->zone_graphiques->isHidden());
    EXPECT_EQ(e->rangee_graphiques->count(), 2);

    Traces traces;
    poser_dessin_des_impayes([&traces](const QString& genre, const QString& titre, const std::vector<Impaye>& lignes,
                                       std::function<void(const QString&)> cliquer) -> std::optional<TraceImpayes> {
        if (traces.seulement_la_premiere && genre != QLatin1String("repartition")) return std::nullopt;
        traces.clics[titre] = std::move(cliquer);
        traces.lignes_recues[titre] = lignes.size();
        auto* toile = new QLabel(genre);
        toile->setMinimumHeight(genre == QLatin1String("repartition") ? 400 : 120);
        traces.toiles.emplace_back(toile);
        TraceImpayes t;
        t.toile = toile;
        t.classer = genre == QLatin1String("repartition") ? Classement(par_classe) : Classement([](const Impaye& l) {
            return l.jours_retard > 60 ? QStringLiteral("> 60 j") : QStringLiteral("0–60 j");
        });
        return t;
    });
    const std::size_t recues = essai::acces(*e)._recouvrement()->lignes.size();
    // The charts are drawn from every instalment due: gathered by class and age when the server
    // gathers them (its list shows the oldest only), else the rows received.
    const auto& repartition = essai::acces(*e)._recouvrement()->repartition;
    const std::size_t dessinees = repartition.isEmpty() ? recues : static_cast<std::size_t>(repartition.size());
    actualiser();
    ASSERT_EQ(e->rangee_graphiques->count(), 2);
    EXPECT_EQ(e->rangee_graphiques->stretch(0), 3);
    EXPECT_EQ(e->rangee_graphiques->stretch(1), 2);
    auto* carte = qobject_cast<widgets::Carte*>(e->rangee_graphiques->itemAt(0)->widget());
    ASSERT_NE(carte, nullptr);
    EXPECT_TRUE(carte->isAncestorOf(traces.toiles[0]));
    EXPECT_EQ(traces.toiles[0]->maximumHeight(), 260);
    EXPECT_EQ(traces.toiles[0]->minimumHeight(), 260);  // squeezed into 260, not taller
    EXPECT_EQ(traces.toiles[1]->minimumHeight(), 120);  // a short chart keeps its own minimum
    EXPECT_EQ(traces.lignes_recues[QStringLiteral("Dû par classe")], dessinees);

    // A click on the age chart: its classifier, that chart's title; the charts keep the whole list.
    const QPointer<QWidget> ancienne = traces.toiles[0];
    const long long avant = demo().requetes_servies();
    // (a copy is called: the refill replaces the hook's kept functions, as it deletes the canvases)
    auto clic_age = traces.clics.at(QStringLiteral("Ancienneté de la dette"));
    clic_age(QStringLiteral("> 60 j"));
    EXPECT_EQ(demo().requetes_servies(), avant);
    ASSERT_TRUE(e->filtre_graphique.has_value());
    ASSERT_FALSE(e->lignes.empty());
    EXPECT_LT(e->lignes.size(), recues);
    EXPECT_EQ(e->filtre_graphique->titre, QStringLiteral("Ancienneté de la dette"));
    for (const Impaye& l : e->lignes) EXPECT_GT(l.jours_retard, 60);
    EXPECT_EQ(traces.lignes_recues[QStringLiteral("Ancienneté de la dette")], dessinees);
    // The old canvas is still alive inside the click, and goes once the event loop runs.
    EXPECT_FALSE(ancienne.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ancienne.isNull());
    EXPECT_EQ(e->rangee_graphiques->count(), 2);

    // A click on the class chart replaces the filter.
    const QString classe = essai::acces(*e)._recouvrement()->lignes.first().classe;
    auto clic_classe = traces.clics.at(QStringLiteral("Dû par classe"));
    clic_classe(classe);
    EXPECT_EQ(e->lignes, de_la_classe(classe));
    EXPECT_TRUE(sous_titre().endsWith(QStringLiteral(" — ") + classe));

    // One chart alone: one card.
    traces.seulement_la_premiere = true;
    e->filtrer_depuis_le_graphique(std::nullopt);
    EXPECT_EQ(e->rangee_graphiques->count(), 1);
}

TEST_F(Filtre, une_ligne_ouvre_l_eleve_de_son_inscription_quand_le_miroir_la_tient) {
    // A workstation with a mirror, which holds only the enrolment the test writes into it.
    entrer(true);
    ouvrir();
    miroir::Miroir& m = *poste->miroir;
    ASSERT_TRUE(essai::acces(*e)._recouvrement().has_value()) << e->bandeau->texte().toStdString();
    const Impaye premiere = e->lignes.front();
    auto autre = std::find_if(e->lignes.begin(), e->lignes.end(),
                              [&](const Impaye& l) { return l.inscription != premiere.inscription; });
    ASSERT_NE(autre, e->lignes.end());
    const int rang_autre = static_cast<int>(autre - e->lignes.begin());
    m.poser(QStringLiteral("inscriptions"),
            std::vector<Json>{Json{{"id", premiere.inscription.toStdString()}, {"eleve", "eleve-du-miroir"}}});

    QList<std::pair<QString, QVariantMap>> ouvertures;
    QObject::connect(e, &EcranTableau::ouvrir_ressource, e, [&](const QString& r, const QVariantMap& v) {
        ouvertures.append({r, v});
    });
    EXPECT_EQ(essai_impayes::entree_active(*e, 0, QStringLiteral("Fiche de l'élève")), std::optional<bool>(true));
    EXPECT_EQ(essai_impayes::entree_active(*e, rang_autre, QStringLiteral("Fiche de l'élève")), std::nullopt);
    soutien::double_cliquer_la_ligne(e->tableau, rang_autre);
    EXPECT_TRUE(ouvertures.isEmpty());
    soutien::double_cliquer_la_ligne(e->tableau, 0);
    ASSERT_EQ(ouvertures.size(), 1);
    EXPECT_EQ(ouvertures[0].first, QStringLiteral("eleves"));
    EXPECT_EQ(ouvertures[0].second, (QVariantMap{{QStringLiteral("_voir"), QStringLiteral("eleve-du-miroir")}}));
    // Back to the unpaid list from the menu.
    ouvrir();
    // A workstation without the pupils screen (the codes its workspace hands over) says why nothing opens.
    e->poser_codes_ouvrables({QStringLiteral("r:encaissements")});
    soutien::double_cliquer_la_ligne(e->tableau, 0);
    EXPECT_EQ(ouvertures.size(), 1);
    EXPECT_EQ(e->bandeau->texte(), NON_OUVRABLE);
}

// With MIREVO_CAPTURE_IMPAYES set, a picture of the screen on the demo school goes there.
TEST_F(Filtre, capture_de_l_ecran_sur_l_ecole_de_demonstration) {
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    theme::appliquer(app, QStringLiteral("sombre"));
    ouvrir();
    ASSERT_GT(e->tableau->rowCount(), 0) << e->bandeau->texte().toStdString();
    soutien::cliquer_la_ligne(e->tableau, 0);
    EXPECT_TRUE(e->bouton->isEnabled());
    EXPECT_TRUE(e->retour->text().isEmpty());
    if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_IMPAYES"); !capture.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(e->grab().save(capture));
    }
}

}  // namespace
