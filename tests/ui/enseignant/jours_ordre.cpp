// CTest label: donnees_justes
// One order for a class's pupils: the roll call of a class taken offline from the pupils kept on
// the workstation lists them as the same roll call read online after its replay, by surname then
// first name under the French collation, as the demo instance lists them too.
#include "ui/ressource/jours_banc.h"

#include "soutien/clavier_souris.h"
#include "ui/enseignant/appel.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QCollator>
#include <QDateEdit>
#include <QLocale>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::cliquer;

QStringList noms_du_tableau(const appel::EcranAppel& e) {
    QStringList r;
    for (int i = 0; i < e.tableau->rowCount(); ++i) r << soutien::texte_de_cellule(e.tableau, i, 0);
    return r;
}

TEST(JoursOrdre, l_appel_hors_ligne_et_en_ligne_listent_les_eleves_dans_le_meme_ordre) {
    parcours::PosteEnseignant poste(/*avec_miroir=*/true);
    const QDate jour = soutien::caler_sur_un_jour_de_classe(poste.instance);
    // The roll call reads today on a clock of the instance's day (a clock no person sets).
    soutien::HorlogeFactice horloge{jours::matin(jour)};
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : poste.espace->codes_des_ecrans) poste.espace->ecran_de(code);
    for (ecran::EcranMetier* e : poste.espace->findChildren<ecran::EcranMetier*>()) e->horloge = &horloge;
    ASSERT_TRUE(parcours::ouvrir_du_volet(*poste.espace, QStringLiteral("Appel")));
    auto* e = qobject_cast<appel::EcranAppel*>(poste.espace->ecran_courant());
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(attendre([&] { return e->choix_classe_->count() >= 2 && e->tableau->rowCount() >= 3; }));
    ASSERT_EQ(e->choix_jour->date(), jour);

    // Offline, the second class, never read that day: its pupils as this workstation kept them.
    ASSERT_EQ(poste.instance.arreter(), 0);
    ASSERT_TRUE(parcours::choisir(e->choix_classe_, 1));
    const QString classe = e->classe()->identifiant;
    ASSERT_TRUE(attendre([&] { return e->tableau->rowCount() > 2; }, 5000));
    const QStringList hors_ligne = noms_du_tableau(*e);
    cliquer(e->bouton_cloturer);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 1; }));

    // Back online, the roll call replayed and read again from the server.
    poste.instance.redemarrer();
    ASSERT_TRUE(attendre([&] { return poste.espace->bouton_synchro->isEnabled(); }));
    cliquer(poste.espace->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 0; }, 60000));
    ASSERT_TRUE(attendre(
        [&] {
            return !e->entete->sous_titre->text().contains(QStringLiteral("en attente")) && e->tableau->rowCount() > 2;
        },
        60000));
    const QStringList en_ligne = noms_du_tableau(*e);
    EXPECT_EQ(hors_ligne, en_ligne);

    // The instance's own list of the class, in the same order: by surname, then first name.
    const Json page = poste.instance
                          .appeler(QStringLiteral("GET"),
                                   QStringLiteral("/classes/") + classe + QStringLiteral("/eleves/?taille=1000"),
                                   nullptr, poste.client->jetons()->acces)
                          .json;
    QStringList serveur, par_prenom;
    std::vector<std::pair<QString, QString>> noms;
    for (const Json& l : valeurs::champ(page, "results")) {
        serveur << valeurs::texte_ou_vide(l, "nom_complet");
        noms.emplace_back(valeurs::texte_ou_vide(l, "nom"), valeurs::texte_ou_vide(l, "prenom"));
    }
    EXPECT_EQ(en_ligne, serveur);
    QCollator francais{QLocale(QLocale::French, QLocale::France)};
    for (std::size_t i = 1; i < noms.size(); ++i) {
        const int n = francais.compare(noms[i - 1].first, noms[i].first);
        EXPECT_TRUE(n < 0 || (n == 0 && francais.compare(noms[i - 1].second, noms[i].second) <= 0))
            << noms[i - 1].first.toStdString() << " " << noms[i].first.toStdString();
    }
    // The class is one where first names would order it otherwise: the check above can fail.
    par_prenom = serveur;
    std::stable_sort(par_prenom.begin(), par_prenom.end(),
                     [&](const QString& a, const QString& b) { return francais.compare(a, b) < 0; });
    EXPECT_NE(par_prenom, serveur);
}

}  // namespace
