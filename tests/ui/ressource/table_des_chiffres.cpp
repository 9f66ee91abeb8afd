// CTest label: d_une_ecole_a_l_autre
// Every head count and money figure of a school the workstation shows, read from its visible
// widget, against the stay rule computed here from the API's rows: after a departure, a departure
// followed by a return and a cancelled enrolment written through the API, then one day later (the
// instance's clock moved on, a new workspace opened) online, then offline (its client getting no
// answer: the local copy and the read cache), on the demo school and on a school set up unlike it
// (its year from three months before to six months after today, fees of its own). The table: each
// list column `effectifs::COMPTES` names (each class's and each school's pupils), the home's
// « Élèves », « Direction »'s « Élèves » and the sum of its « Élèves par classe » bars, the pupils
// list's chart « Par classe », « Finances »' five cards (which add up) and « Inscriptions »' chart
// « Reste à payer, par classe ».
#include "chiffres_du_sejour.h"

#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "soutien/ecole_autre_argent.h"
#include "soutien/graphiques_de_liste.h"
#include "ui/etablissement/direction.h"
#include "ui/kit/graphiques.h"
#include "ui/ressource/effectifs.h"

#include <QLabel>

namespace {

using namespace chiffres_du_sejour;

const QString ELEVES = QStringLiteral("/ressources/eleves/");

// A departure today, a departure and its return, a cancelled enrolment (one that was paid, when
// one was): three pupils in the school `ecole` today.
void ecrire_les_evenements(const QString& ecole, const QDate& aujourdhui) {
    const Lignes l = Lignes::lire();
    std::vector<Json> trois;
    std::set<QString> pris;
    for (const bool paye : {true, false})
        for (const auto& [classe, siennes] : l.inscrits)
            for (const Json& i : siennes)
                if (l.ecole_de.at(classe) == ecole && trois.size() < 3 && soutien::dans_l_ecole_le(i, aujourdhui) &&
                    !pris.contains(texte_de(i, "eleve")) &&
                    (!paye || (trois.size() == 2 && entier(i, "montant_paye") > 0))) {
                    pris.insert(texte_de(i, "eleve"));
                    trois.push_back(i);
                }
    ASSERT_EQ(trois.size(), 3u);
    const soutien::InstanceDemo::Reponse parti = ecrire(ELEVES + texte_de(trois[0], "eleve") + QStringLiteral("/"),
                                                        Json{{"is_active", false}, {"date_depart", iso(aujourdhui)}});
    ASSERT_EQ(parti.statut, 200) << parti.corps.toStdString();
    ASSERT_EQ(ecrire(ELEVES + texte_de(trois[1], "eleve") + QStringLiteral("/"), Json{{"is_active", false}}).statut,
              200);
    ASSERT_EQ(ecrire(ELEVES + texte_de(trois[1], "eleve") + QStringLiteral("/"), Json{{"is_active", true}}).statut,
              200);
    const soutien::InstanceDemo::Reponse annulee =
        ecrire(QStringLiteral("/ressources/inscriptions/") + texte_de(trois[2], "id") + QStringLiteral("/"),
               Json{{"statut", "annulee"}});
    ASSERT_EQ(annulee.statut, 200) << annulee.corps.toStdString();
}

// The values of the bars of the chart of `ecran` whose card is titled `carte`, by label.
std::map<QString, double> barres_de_la_carte(QWidget& ecran, const QString& carte) {
    std::map<QString, double> r;
    for (graphiques::Toile* toile : ecran.findChildren<graphiques::Toile*>()) {
        bool sienne = false;
        for (QWidget* w = toile->parentWidget(); w && w != &ecran && !sienne; w = w->parentWidget())
            for (const QLabel* titre : w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                sienne = sienne || titre->text().compare(carte, Qt::CaseInsensitive) == 0;
        if (!sienne || !toile->isVisible()) continue;
        soutien::ajouter_les_barres(*toile, r);
        return r;
    }
    return r;
}

// The demo head's workspace over the demo's stores, its client getting no answer: offline, all
// it shows comes from the local copy and the read cache.
struct PosteHorsLigne {
    std::unique_ptr<api::client::ClientApi> client;
    std::unique_ptr<espace::Espace> e;
    explicit PosteHorsLigne(const QString& ecole) {
        essai_commandes::Demo& d = essai_commandes::direction();
        client = std::make_unique<api::client::ClientApi>(essai_commandes::instance().racine_api(), std::nullopt,
                                                          [](const api::client::Requete&) -> api::client::Reponse {
                                                              throw HorsLigne(QStringLiteral("Connexion refusée."));
                                                          });
        client->ecole = ecole;
        espace::OptionsEspace options;
        options.dossier = d.dossier.chemin();
        e = std::make_unique<espace::Espace>(client.get(), &d.capacites, &d.marque, d.cache.get(), nullptr,
                                             d.miroir.get(), nullptr, options);
        essai_commandes::montrer(*e);
    }
    ~PosteHorsLigne() { e.reset(); }
};

// The table walked: each figure the workstation viewing `ecole` shows, on the instance's day,
// online or offline (after an online one has read the day).
void lire_la_table(const QString& ecole, bool hors_ligne = false) {
    const QDate jour = essai_commandes::instance().horloge().date();
    SCOPED_TRACE(iso(jour));
    const Lignes l = Lignes::lire();
    const Argent argent = argent_des_lignes(ecole);
    const auto compte = [](std::size_t n) { return compte_fr::entier(static_cast<long long>(n)); };
    const QString presents_ecole = compte(l.presents(jour, ecole).size());

    SCOPED_TRACE(hors_ligne ? "hors ligne" : "en ligne");
    essai_commandes::direction().client->ecole = ecole;
    std::unique_ptr<parcours::Poste> en_ligne;
    std::unique_ptr<PosteHorsLigne> hors;
    if (hors_ligne)
        hors = std::make_unique<PosteHorsLigne>(ecole);
    else
        en_ligne = std::make_unique<parcours::Poste>();
    espace::Espace& e = hors ? *hors->e : *en_ligne->e;
    e.resize(1366, 768);

    // The home, as the workspace opens on it.
    {
        SCOPED_TRACE("Accueil");
        accueil::EcranAccueil* accueil = nullptr;
        // (counted again once the opening's synchronisation has written the day's rows)
        ASSERT_TRUE(attendre([&] {
                        accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
                        return accueil && !accueil->en_chargement() && !accueil->chiffres_en_attente() &&
                               carte_de(*accueil, QStringLiteral("Élèves")) == presents_ecole;
                    }) ||
                    accueil);
        EXPECT_EQ(carte_de(*accueil, QStringLiteral("Élèves")), presents_ecole);
    }

    // Each list column that shows a head count, row by row.
    for (const effectifs::Compte& c : effectifs::COMPTES) {
        SCOPED_TRACE(c.ressource);
        const ressources::Ressource* r = ressources::trouver(QString::fromLatin1(c.ressource));
        ASSERT_NE(r, nullptr);
        QString titre;
        for (const auto& [cle, entete] : r->colonnes)
            if (cle == QLatin1String(c.colonne)) titre = entete;
        ASSERT_FALSE(titre.isEmpty()) << "the list shows no column " << c.colonne;
        ressource::EcranRessource* liste = liste_de(e, QStringLiteral("r:") + QString::fromLatin1(c.ressource));
        ASSERT_NE(liste, nullptr);
        const int colonne = colonne_de(*liste, titre);
        ASSERT_GE(colonne, 0);
        int vues = 0;
        for (const Json& ligne : liste->lignes) {
            const QString id = texte_de(ligne, "id");
            const bool ecole_ligne = QLatin1String(c.ressource) == QLatin1String("ecoles");
            if (ecole_ligne ? id != ecole : !l.inscrits.contains(id)) continue;
            const int rang = soutien::rang_de_la_ligne(*liste, id);
            ASSERT_GE(rang, 0);
            SCOPED_TRACE(texte_de(ligne, "nom").toStdString());
            EXPECT_EQ(soutien::texte_de_cellule(liste->tableau, rang, colonne),
                      ecole_ligne ? presents_ecole : compte(l.presents(id, jour).size()));
            ++vues;
        }
        EXPECT_GE(vues, 1);
    }

    // « Direction »: its « Élèves » card, and its « Élèves par classe » bars adding up to it.
    {
        SCOPED_TRACE("Direction");
        ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("direction")));
        auto* direction = qobject_cast<ui::etablissement::EcranDirection*>(e.ecran_courant());
        ASSERT_NE(direction, nullptr);
        std::map<QString, QString> cartes;
        std::map<QString, double> barres;
        ASSERT_TRUE(attendre([&] {
            cartes = cartes_de(*direction);
            barres = barres_de_la_carte(*direction, QStringLiteral("Effectifs"));
            return !direction->en_chargement() && cartes.contains(QStringLiteral("ÉLÈVES")) && !barres.empty();
        }));
        EXPECT_EQ(cartes.at(QStringLiteral("ÉLÈVES")), QString::number(l.presents(jour, ecole).size()));
        double somme = 0;
        for (const auto& [classe, n] : barres) somme += n;
        EXPECT_EQ(compte(static_cast<std::size_t>(somme)), presents_ecole);
    }

    // « Finances »' cards: what is due, paid, left, the credit and the money to give back.
    {
        SCOPED_TRACE("Finances");
        ASSERT_NO_FATAL_FAILURE(verifier_les_finances(e, argent));
    }

    // The pupils list's chart « Par classe »: each class's pupils in the school, adding up to
    // the school's.
    {
        SCOPED_TRACE("Élèves");
        ressource::EcranRessource* eleves = liste_de(e, QStringLiteral("r:eleves"));
        ASSERT_NE(eleves, nullptr);
        std::map<QString, double> barres;
        ASSERT_TRUE(attendre([&] {
            barres = soutien::barres_du_graphique(*eleves, QStringLiteral("Par classe"));
            return !barres.empty();
        }));
        std::map<QString, std::size_t> par_nom;  // by class name
        for (const auto& [classe, siennes] : l.inscrits)
            if (l.ecole_de.at(classe) == ecole && !siennes.empty())
                par_nom[texte_de(siennes.front(), "classe_nom")] += l.presents(classe, jour).size();
        double somme = 0;
        for (const auto& [classe, n] : barres) {
            somme += n;
            if (par_nom.contains(classe)) {
                EXPECT_EQ(static_cast<std::size_t>(n), par_nom.at(classe)) << classe.toStdString();
            }
        }
        EXPECT_EQ(compte(static_cast<std::size_t>(somme)), presents_ecole);
    }

    // « Inscriptions »' chart: what each class's enrolments have left to pay.
    {
        SCOPED_TRACE("Inscriptions");
        ressource::EcranRessource* inscriptions = liste_de(e, QStringLiteral("r:inscriptions"));
        ASSERT_NE(inscriptions, nullptr);
        std::map<QString, double> barres;
        ASSERT_TRUE(attendre([&] {
            barres = soutien::barres_du_graphique(*inscriptions, QStringLiteral("Reste à payer, par classe"));
            return !barres.empty();
        }));
        int nommees = 0;
        for (const auto& [classe, reste] : barres) {
            if (!argent.reste_par_classe.contains(classe)) continue;  // the classes gathered
            EXPECT_EQ(static_cast<long long>(reste), argent.reste_par_classe.at(classe)) << classe.toStdString();
            ++nommees;
        }
        EXPECT_GE(nommees, 1);
    }
}

// The events, the table, then the table again one day later, online and then offline.
void parcourir(const QString& ecole) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    ASSERT_NO_FATAL_FAILURE(ecrire_les_evenements(ecole, i.horloge().date()));
    ASSERT_NO_FATAL_FAILURE(lire_la_table(ecole));
    i.avancer_horloge(86400000LL);
    ASSERT_NO_FATAL_FAILURE(lire_la_table(ecole));
    ASSERT_NO_FATAL_FAILURE(lire_la_table(ecole, true));
}

}  // namespace

TEST(TableDesChiffres, SurLEcoleDeLaDemo) {
    essai_commandes::direction();  // the demo's copy pulled first
    // The demo school: the school of its open year's enrolments.
    const Lignes l = Lignes::lire();
    ASSERT_FALSE(l.ecole_de.empty());
    parcourir(l.ecole_de.begin()->second);
}

TEST(TableDesChiffres, SurUneEcoleMonteeAutrementQueLaDemo) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    essai_commandes::direction();  // the demo's copy pulled first
    const QDate aujourdhui = i.horloge().date();
    soutien::ReglagesEcoleArgent r;
    r.debut = QDate(aujourdhui.addMonths(-3).year(), aujourdhui.addMonths(-3).month(), 1).toString(Qt::ISODate);
    r.fin = QDate(aujourdhui.addMonths(6).year(), aujourdhui.addMonths(6).month(), 1)
                .addMonths(1)
                .addDays(-1)
                .toString(Qt::ISODate);
    r.annee_libelle = r.debut.left(4) + QLatin1Char('-') + r.fin.left(4);
    r.eleves = 6;
    r.tarif_mensuel = 17500;
    r.frais_inscription = 7500;
    const soutien::EcoleArgent e = soutien::creer_ecole_argent(i, i.jeton(), r);
    // Some pay: the registration fee of the first, a month of the second, both of the third.
    for (std::size_t k = 0; k < 3; ++k) {
        const Json inscription = soutien::inscription_de(i, i.jeton(), e, e.eleves[k]);
        ASSERT_FALSE(inscription.is_null());
        const QDate mois = QDate::fromString(r.debut, Qt::ISODate);
        if (k != 1)
            soutien::payer(i, i.jeton(), inscription, r.frais_inscription, 0, mois.year(),
                           QString::fromStdString(iso(aujourdhui)));
        if (k != 0)
            soutien::payer(i, i.jeton(), inscription, r.tarif_mensuel, mois.month(), mois.year(),
                           QString::fromStdString(iso(aujourdhui)));
    }
    parcourir(e.ecole);
}
