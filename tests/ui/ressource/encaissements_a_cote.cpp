// CTest label: grande_ecole_sans_attente
// « Encaissements » and its cash form read their rows beside the window, against the demo
// instance as the head signs in: the list opened from the menu and its school picked in the
// chooser read the payments, the enrolments and the years their charts count on the mirror's
// reading thread, none on the window thread, and the « Par classe » chart shows what the test adds
// up itself from the school's payments; « Nouveau » opens the form whose pupil list offers the
// school's enrolments of its open year, read beside the window, and a change of its year list
// offers every year's from what was read once, with no list read again.
#include "api/annees.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "soutien/attente.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/choix_a_la_souris.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/graphiques_de_liste.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/traces_sql.h"
#include "stockage/attente.h"
#include "ui/cadre/espace.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include <map>
#include <set>
#include <thread>

namespace {

using soutien::traces_sql::Pas;

// Installed before any connection of the program opens: the reading thread keeps its own.
const bool TRACES_POSEES = (soutien::traces_sql::installer(), true);

// The head of the demo group (every right, both schools) on a workspace of its own, its first
// synchronisation let to its end so that what is traced is what the gestures cause.
struct Caisse {
    essai_commandes::Demo demo;
    attente::FileDattente file{demo.dossier.chemin(), demo.cle()};
    std::unique_ptr<espace::Espace> e;

    Caisse() {
        e = demo.espace(&file);
        e->resize(1366, 768);
        essai_commandes::montrer(*e);
        parcours::synchro_de_l_ouverture_finie(*e);
    }
    ~Caisse() {
        e.reset();
        file.fermer();
    }
};

// The rows of `table` read whole by the window thread, and by the others.
std::pair<long long, long long> lues_par_fil(const std::vector<Pas>& pas, const QString& table) {
    std::vector<Pas> fenetre, autres;
    for (const Pas& p : pas) (p.fil == std::this_thread::get_id() ? fenetre : autres).push_back(p);
    const auto de = [&](const std::vector<Pas>& l) {
        const auto lues = soutien::traces_sql::lignes_entieres(l);
        const auto it = lues.find(table.toStdString());
        return it == lues.end() ? 0LL : it->second;
    };
    return {de(fenetre), de(autres)};
}

// The lists of `table` begun (not its counts), on any thread.
long long listes_de(const std::vector<Pas>& pas, const QString& table) {
    long long n = 0;
    for (const Pas& p : pas)
        if (!p.ligne && !p.fin && p.sql.starts_with("SELECT rowid, charge FROM " + table.toStdString() + " ")) ++n;
    return n;
}

// The amount received per class of the school's payments, as the server's rows say: cancelled
// and refunded ones count for nothing; a payment's class is its enrolment's.
std::map<QString, double> recu_par_classe(miroir::Miroir& m, const QString& ecole, const QStringList& annees) {
    std::map<QString, double> r;
    for (const Json& p : m.lister(QStringLiteral("encaissements"), ecole, Json(), QString(), std::nullopt, annees)) {
        const QString statut = valeurs::texte_de(p, "statut");
        if (statut == QLatin1String("annule") || statut == QLatin1String("rembourse")) continue;
        QString classe = valeurs::texte_de(p, "classe_nom");
        if (classe.isEmpty())
            if (const std::optional<Json> i =
                    m.lire(QStringLiteral("inscriptions"), valeurs::texte_de(p, "inscription")))
                classe = valeurs::texte_de(*i, "classe_nom");
        const double montant = valeurs::texte_de(p, "montant").toDouble();
        if (montant != 0) r[classe] += montant;
    }
    return r;
}

// The identifiers a drop-down offers, its empty first entry left out.
std::set<QString> offertes(const QComboBox* liste) {
    std::set<QString> r;
    for (int i = 0; liste && i < liste->count(); ++i)
        if (const QString d = liste->itemData(i).toString(); !d.isEmpty()) r.insert(d);
    return r;
}

// The school's enrolments, of the years `annees` (every year when empty).
std::set<QString> inscriptions_de(miroir::Miroir& m, const QString& ecole, const QSet<QString>& annees) {
    std::set<QString> r;
    for (const Json& i : m.lister(QStringLiteral("inscriptions"), ecole))
        if (annees.isEmpty() || annees.contains(valeurs::texte_de(i, "annee_scolaire")))
            r.insert(valeurs::texte_de(i, "id"));
    return r;
}

}  // namespace

TEST(EncaissementsACote, LaListeSesGraphiquesEtLeFormulaireLisentHorsDeLaFenetre) {
    ASSERT_TRUE(TRACES_POSEES);
    Caisse caisse;
    espace::Espace& e = *caisse.e;
    miroir::Miroir& m = *caisse.demo.miroir;
    const QString paiements = m.table(QStringLiteral("encaissements"));
    const QString inscriptions = m.table(QStringLiteral("inscriptions"));
    // Opened from the menu, its overview unfolded as it first shows: the charts' rows too are read
    // beside the window.
    soutien::traces_sql::commencer();
    auto* liste = soutien::ouvrir_du_menu<ressource::EcranRessource>(e, QStringLiteral("r:encaissements"));
    ASSERT_TRUE(liste);
    QApplication::processEvents();
    const std::vector<Pas> premiere = soutien::traces_sql::finir();
    ASSERT_TRUE(liste->bouton_graphique && liste->bouton_graphique->isChecked());
    ASSERT_FALSE(soutien::barres_du_graphique(*liste, QStringLiteral("Par classe")).empty());
    for (const QString& table : {paiements, inscriptions}) {
        const auto [fenetre, autres] = lues_par_fil(premiere, table);
        EXPECT_EQ(fenetre, 0) << table.toStdString() << ": rows read on the window thread";
        EXPECT_GT(autres, 0) << table.toStdString();
    }
    ASSERT_TRUE(e.selecteur);
    ASSERT_GE(e.selecteur->count(), 3);  // the whole scope and two schools

    for (const int rang : {1, 2, 1}) {
        SCOPED_TRACE(rang);
        if (rang == e.selecteur->currentIndex()) continue;
        soutien::traces_sql::commencer();
        ASSERT_TRUE(parcours::choisir(e.selecteur, rang));
        ASSERT_TRUE(parcours::attendre([&] { return !liste->en_chargement() && liste->servi.has_value(); }));
        QApplication::processEvents();
        const std::vector<Pas> pas = soutien::traces_sql::finir();
        for (const QString& table : {paiements, inscriptions}) {
            const auto [fenetre, autres] = lues_par_fil(pas, table);
            EXPECT_EQ(fenetre, 0) << table.toStdString() << ": rows read on the window thread";
            EXPECT_GT(autres, 0) << table.toStdString();
        }
        EXPECT_EQ(listes_de(pas, paiements), 1) << "the payments are read once";
        const QString ecole = caisse.demo.client->ecole;
        ASSERT_FALSE(ecole.isEmpty());
        const std::map<QString, double> attendu =
            recu_par_classe(m, ecole, annees::ids(*caisse.demo.client).value_or(QStringList()));
        ASSERT_FALSE(attendu.empty());
        const std::map<QString, double> montre = soutien::barres_du_graphique(*liste, QStringLiteral("Par classe"));
        if (attendu.size() <= static_cast<size_t>(series::MAX_COUCHEES)) {
            EXPECT_EQ(montre, attendu);
        } else {
            // The largest classes by name, the others gathered.
            for (const auto& [classe, montant] : montre)
                if (classe != series::AUTRES) {
                    EXPECT_EQ(montant, attendu.at(classe)) << classe.toStdString();
                }
        }
    }

    // « Nouveau »: the pupil list of the form offers the school's enrolments of its open year.
    const QString ecole = caisse.demo.client->ecole;
    QSet<QString> ouvertes;
    for (const Json& a : m.lister(QStringLiteral("annees-scolaires"), ecole))
        if (valeurs::champ(a, "est_active") == true) ouvertes.insert(valeurs::texte_de(a, "id"));
    ASSERT_EQ(ouvertes.size(), 1);
    ASSERT_TRUE(liste->bouton_nouveau && liste->bouton_nouveau->isVisible());
    soutien::traces_sql::commencer();
    soutien::cliquer(liste->bouton_nouveau);
    formulaire::FormulaireRessource* f = nullptr;
    ASSERT_TRUE(parcours::attendre([&] {
        for (formulaire::FormulaireRessource* p : e.findChildren<formulaire::FormulaireRessource*>())
            if (p->isVisible() && !p->est_finie()) f = p;
        return f != nullptr;
    }));
    const std::vector<Pas> ouverture = soutien::traces_sql::finir();
    for (const QString& table : {inscriptions, m.table(QStringLiteral("eleves"))}) {
        const auto [fenetre, autres] = lues_par_fil(ouverture, table);
        EXPECT_EQ(fenetre, 0) << table.toStdString() << ": rows read on the window thread";
        EXPECT_GT(autres, 0) << table.toStdString();
    }
    auto* eleve = qobject_cast<QComboBox*>(f->widget(QStringLiteral("inscription")));
    ASSERT_TRUE(eleve);
    const std::set<QString> de_l_annee = inscriptions_de(m, ecole, ouvertes);
    ASSERT_FALSE(de_l_annee.empty());
    EXPECT_EQ(offertes(eleve), de_l_annee);

    // « Toutes les années » taken in the year list: every year's enrolments, none read again.
    auto* annee = f->findChild<selecteur::Selecteur*>(QStringLiteral("choix_annee"));
    ASSERT_TRUE(annee);
    const int toutes = annee->count() - 1;
    ASSERT_EQ(annee->itemText(toutes), QStringLiteral("Toutes les années"));
    soutien::traces_sql::commencer();
    ASSERT_TRUE(parcours::choisir(annee, toutes));
    QApplication::processEvents();
    const std::vector<Pas> cascade = soutien::traces_sql::finir();
    EXPECT_EQ(listes_de(cascade, inscriptions), 0) << "the enrolments are read once for the form";
    const std::set<QString> de_toutes = inscriptions_de(m, ecole, {});
    EXPECT_GE(de_toutes.size(), de_l_annee.size());
    EXPECT_EQ(offertes(eleve), de_toutes);
    QTest::keyClick(f, Qt::Key_Escape);
}
