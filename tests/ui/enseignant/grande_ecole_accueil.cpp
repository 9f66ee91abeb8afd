// CTest label: grande_ecole
// The home screen of a large school: built once per opening and once per F5, its figures counted
// or summed by the mirror without any whole row read, written as French figures, and the room of
// a lesson written once.
#include "ui/enseignant/accueil.h"

#include "api/annees.h"
#include "socle/compte_fr.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/traces_sql.h"

#include <QChildEvent>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Counts the "Élèves" figure cards that appear under a home screen, each card once: one per build.
class CompteurDeConstructions : public QObject {
public:
    CompteurDeConstructions() { qApp->installEventFilter(this); }
    ~CompteurDeConstructions() override { qApp->removeEventFilter(this); }
    int constructions = 0;
    QPointer<widgets::CarteChiffre> derniere;

protected:
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() != QEvent::ChildAdded) return false;
        auto* carte = qobject_cast<widgets::CarteChiffre*>(static_cast<QChildEvent*>(ev)->child());
        // The card writes its label in capitals.
        if (!carte || carte->etiquette->text() != QStringLiteral("Élèves").toUpper() || vues_.count(carte))
            return false;
        for (QObject* p = o; p; p = p->parent()) {
            if (!qobject_cast<accueil::EcranAccueil*>(p)) continue;
            vues_.insert(carte);
            connect(carte, &QObject::destroyed, this, [this, carte] { vues_.erase(carte); });
            ++constructions;
            derniere = carte;
            break;
        }
        return false;
    }

private:
    std::set<QObject*> vues_;
};

// Until the workspace's synchronisation is over and the home shows its figures.
bool au_repos(espace::Espace& e, const CompteurDeConstructions& c) {
    return parcours::attendre([&] {
        return essai::acces(e)._dernier_rapport().has_value() && !e.fil_synchro && !essai::acces(e)._rejeu_en_cours() &&
               c.constructions > 0;
    });
}

// Lets every event already posted run (a second build planned at once would).
void vider_les_evenements() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace

TEST(GrandeAccueil, UneOuvertureEtChaqueF5ConstruisentLAccueilUneFois) {
    CompteurDeConstructions compteur;
    parcours::Poste poste;
    ASSERT_TRUE(au_repos(*poste.e, compteur));
    vider_les_evenements();
    EXPECT_EQ(compteur.constructions, 1);
    for (int fois = 2; fois <= 3; ++fois) {
        soutien::touche(Qt::Key_F5, Qt::NoModifier, poste.e.get());
        ASSERT_TRUE(parcours::attendre([&] { return compteur.constructions >= fois; }));
        ASSERT_TRUE(au_repos(*poste.e, compteur));
        vider_les_evenements();
        EXPECT_EQ(compteur.constructions, fois);
    }
}

TEST(GrandeAccueil, LesChiffresDeLAccueilNeLisentAucuneLigneEntiere) {
    // Every connection traced: the home counts on a connection of its own, beside the window.
    soutien::traces_sql::installer();
    CompteurDeConstructions compteur;
    parcours::Poste poste;
    soutien::traces_sql::suivre(poste.demo.miroir->connexion().natif());
    ASSERT_TRUE(au_repos(*poste.e, compteur));
    vider_les_evenements();
    const int avant = compteur.constructions;
    std::map<std::string, long long> lues;
    soutien::traces_sql::commencer();
    soutien::touche(Qt::Key_F5, Qt::NoModifier, poste.e.get());
    const bool construite = parcours::attendre([&] { return compteur.constructions > avant; });
    vider_les_evenements();
    const std::vector<soutien::traces_sql::Pas> pas = soutien::traces_sql::finir();
    ASSERT_TRUE(construite);
    lues = soutien::traces_sql::lignes_entieres(pas);
    // The counts of the figures were seen, so that no row read whole could be missed.
    EXPECT_TRUE(
        std::any_of(pas.begin(), pas.end(), [](const auto& p) { return p.sql.find("r_eleves") != std::string::npos; }));
    // The figures of the head of school are all there, counted by the mirror.
    ASSERT_TRUE(compteur.derniere);
    QStringList libelles;
    for (auto* carte : compteur.derniere->parentWidget()->window()->findChildren<widgets::CarteChiffre*>())
        if (carte->isVisible()) libelles << carte->etiquette->text();
    for (const QString& l : {QStringLiteral("Élèves"), QStringLiteral("Classes"),
                             QStringLiteral("Absences aujourd'hui"), QStringLiteral("Encaissé ce mois")})
        EXPECT_TRUE(libelles.contains(l.toUpper())) << l.toStdString();
    for (const char* table : {"r_eleves", "r_classes", "r_absences", "r_encaissements", "r_creneaux"})
        EXPECT_EQ(lues[table], 0) << table;
}

// The count of pupils as a French reader writes it, grouped by three with a narrow no-break space.
TEST(GrandeAccueil, LeNombreDElevesSEcritEnChiffresGroupes) {
    essai_commandes::Demo& demo = essai_commandes::direction();
    const QString ecole = demo.client->ecole;
    // A thousand more pupils of the school, of every year, in the copy of the workstation.
    std::vector<Json> nouveaux;
    for (int i = 0; i < 1000; ++i)
        nouveaux.push_back(Json{{"id", "grand-" + std::to_string(i)}, {"nom", "Grand"}, {"ecole", json::utf8(ecole)}});
    demo.miroir->poser(QStringLiteral("eleves"), nouveaux);
    CompteurDeConstructions compteur;
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);
    ASSERT_TRUE(parcours::attendre([&] { return compteur.constructions > 0; }));
    vider_les_evenements();
    ASSERT_TRUE(compteur.derniere);
    // The pupils of the copy in the school: a row neither made inactive nor of a cancelled enrolment.
    long long n = 0;
    for (const Json& l : demo.miroir->lister(QStringLiteral("eleves"), demo.client->ecole, Json(), QString(),
                                             std::nullopt, annees::ids(*demo.client).value_or(QStringList())))
        n += valeurs::champ(l, "is_active") != Json(false) && valeurs::champ(l, "sans_inscription") != Json(true) ? 1
                                                                                                                  : 0;
    ASSERT_GE(n, 1000);
    const QString attendu =
        QString::number(n / 1000) + QChar(0x202F) + QString::number(n % 1000).rightJustified(3, u'0');
    EXPECT_EQ(compteur.derniere->valeur->text(), attendu);
    e.reset();
    QStringList ids;
    for (const Json& l : nouveaux) ids << json::chaine(l["id"]);
    demo.miroir->retirer(QStringLiteral("eleves"), ids);
}

// The demo school names its rooms "Salle 1", "Salle 2"...: the teacher's day reads "salle 1".
TEST(GrandeAccueil, LaSalleDUnCoursSEcritUneFois) {
    essai_commandes::Demo prof(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE, false);
    std::unique_ptr<espace::Espace> e = prof.espace();
    essai_commandes::montrer(*e);
    accueil::EcranAccueil* ecran = nullptr;
    ASSERT_TRUE(parcours::attendre([&] {
        ecran = e->findChild<accueil::EcranAccueil*>();
        return ecran && ecran->liste_jour->text().contains(QStringLiteral("  ·  "));
    }));
    const QString jour = ecran->liste_jour->text();
    EXPECT_TRUE(jour.contains(QRegularExpression(QStringLiteral("  ·  salle \\d+(\n|$)")))) << jour.toStdString();
    EXPECT_FALSE(jour.contains(QStringLiteral("salle Salle"), Qt::CaseInsensitive)) << jour.toStdString();
}
