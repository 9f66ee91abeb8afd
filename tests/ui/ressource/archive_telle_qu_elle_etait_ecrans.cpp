// CTest label: l_archive_telle_qu_elle_etait
// A closed year reads on a fresh workstation as it stood on its last day. On the school set up
// unlike the demo, its year « 2026 » over by now, a workstation signed in and filled afresh reads
// that year as a person does, its school and the year taken in the workspace's choosers: « Classes »
// with each class's head count, « Élèves » with each pupil's class, the search palette finding
// each pupil by his name, « Direction » with its « Élèves » card and its « Effectifs » chart; each
// checked against the test's own count from the API's enrolment rows, and kept. Then the years
// after it are lived through the API (« Passage d'année » before and after the closure, enrolments
// into the next year, that year walked and closed too); a new workstation signed in and filled
// afresh reads the same year again: every reading equals what was kept.
#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "soutien/annees_apres_l_archive.h"
#include "soutien/attente.h"
#include "soutien/ecole_autre.h"
#include "soutien/espace_ouvert.h"
#include "soutien/poste_frais.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/palette.h"
#include "ui/etablissement/direction_commun.h"
#include "ui/etablissement/etablissement.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

using soutien::cellule;
using soutien::EcoleAutre;
using soutien::liste_chargee;
using soutien::PosteFrais;
using ui::etablissement::EcranDirection;

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }

// What the screens show of one year.
struct Lecture {
    std::map<QString, QString> effectifs;   // « Classes »: class name -> its « Effectif » cell
    std::map<QString, QString> eleves;      // « Élèves »: pupil's name -> his class's name
    std::set<QString> trouves;              // the pupils the palette finds by their name
    QString direction_eleves;               // « Direction »: its « Élèves » card
    std::set<QString> effectifs_direction;  // « Direction »: the classes of its « Effectifs » chart
    bool operator==(const Lecture&) const = default;
};

std::string dire(const Lecture& l) {
    std::string r = "classes:";
    for (const auto& [c, n] : l.effectifs) r += " " + c.toStdString() + "=" + n.toStdString();
    r += " | élèves:";
    for (const auto& [e, c] : l.eleves) r += " " + e.toStdString() + ">" + c.toStdString();
    r += " | trouvés " + std::to_string(l.trouves.size()) + " | direction " + l.direction_eleves.toStdString() +
         " élèves, effectifs:";
    for (const QString& c : l.effectifs_direction) r += " " + c.toStdString();
    return r;
}

// The school then the year of that label taken in the workspace's choosers, as a person takes them.
void regarder(espace::Espace& e, const QString& ecole, const QString& libelle) {
    ASSERT_NE(e.selecteur, nullptr);
    const int rang = e.selecteur->findData(ecole);
    ASSERT_GE(rang, 0);
    if (rang != e.selecteur->currentIndex()) soutien::prendre(e.selecteur, rang, &e);
    ASSERT_TRUE(soutien::attendre([&] { return e.selecteur_annee && e.selecteur_annee->count() > 0; }, 10000));
    int annee = -1;
    for (int i = 0; i < e.selecteur_annee->count() && annee < 0; ++i)
        if (e.selecteur_annee->itemText(i).contains(libelle)) annee = i;
    ASSERT_GE(annee, 0) << libelle.toStdString();
    if (annee != e.selecteur_annee->currentIndex()) soutien::prendre(e.selecteur_annee, annee, &e);
    QApplication::processEvents();
}

// The palette opened by the floating search button, `nom` typed into its field: whether it lists
// that pupil; closed again by Escape.
bool la_palette_trouve(espace::Espace& e, const QString& nom) {
    soutien::cliquer(e.bouton_flottant);
    if (!soutien::attendre([&] { return e.palette && e.palette->isVisible(); }, 5000)) return false;
    QApplication::setActiveWindow(e.palette);
    soutien::frapper(e.palette->champ, nom);
    const QString voulu = nom + QStringLiteral("  —  Élève");
    const bool trouve = soutien::attendre(
        [&] {
            for (const QString& ligne : e.palette->textes())
                if (ligne.startsWith(voulu)) return true;
            return false;
        },
        5000);
    QTest::keyClick(e.palette->champ, Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::setActiveWindow(e.window());
    return trouve;
}

// Every reading of the year `libelle` of `ecole` on that workstation.
Lecture lire(PosteFrais& p, const QString& ecole, const QString& libelle) {
    Lecture l;
    espace::Espace& e = *p.e;
    regarder(e, ecole, libelle);
    if (testing::Test::HasFatalFailure()) return l;
    if (ressource::EcranRessource* classes = liste_chargee(e, QStringLiteral("classes"))) {
        for (int r = 0; r < static_cast<int>(classes->lignes.size()); ++r)
            l.effectifs[t(classes->lignes[static_cast<std::size_t>(r)], "nom")] =
                cellule(*classes, r, QStringLiteral("Effectif"));
    } else {
        ADD_FAILURE() << "« Classes » ne s'ouvre pas";
    }
    if (ressource::EcranRessource* eleves = liste_chargee(e, QStringLiteral("eleves"))) {
        for (const Json& ligne : eleves->lignes) l.eleves[t(ligne, "nom_complet")] = t(ligne, "classe_nom");
    } else {
        ADD_FAILURE() << "« Élèves » ne s'ouvre pas";
    }
    for (const auto& [nom, classe] : l.eleves)
        if (la_palette_trouve(e, nom)) l.trouves.insert(nom);
    if (EcranDirection* d = soutien::ouvrir_du_menu<EcranDirection>(e, QStringLiteral("direction"))) {
        soutien::attendre([&] { return !essai_direction::chiffres(*d).empty(); }, 20000);
        for (const essai_direction::Chiffre& c : essai_direction::chiffres(*d))
            if (c.libelle == QStringLiteral("ÉLÈVES")) l.direction_eleves = c.valeur;
        if (graphiques::Toile* toile = essai_direction::toile_de(*d, QStringLiteral("Effectifs")))
            l.effectifs_direction = std::set<QString>(toile->libelles.cbegin(), toile->libelles.cend());
    } else {
        ADD_FAILURE() << "« Direction » ne s'ouvre pas";
    }
    return l;
}

// The same year as the API's rows tell it on its last day, counted here: each validated enrolment
// of it whose pupil had come by then and was not away that day, in its class.
Lecture attendue(const soutien::InstanceDemo& instance, const QString& annee, const QString& fin) {
    Lecture l;
    std::map<QString, QString> noms_des_classes, noms_des_eleves;
    std::map<QString, long long> comptes;
    for (const Json& c : instance.lignes(QStringLiteral("classes")))
        if (t(c, "annee_scolaire") == annee) {
            noms_des_classes[t(c, "id")] = t(c, "nom");
            comptes[t(c, "id")] = 0;
        }
    for (const Json& e : instance.lignes(QStringLiteral("eleves"))) noms_des_eleves[t(e, "id")] = t(e, "nom_complet");
    long long total = 0;
    for (const Json& i : instance.lignes(QStringLiteral("inscriptions"))) {
        if (t(i, "annee_scolaire") != annee || t(i, "statut") != QLatin1String("validee") ||
            t(i, "date_inscription").left(10) > fin || !comptes.count(t(i, "classe")))
            continue;
        bool absent = false;
        for (const Json& so : valeurs::champ(i, "sorties")) {
            const QString depart = t(so, "depart").left(10), retour = t(so, "retour").left(10);
            absent = absent || (depart <= fin && (retour.isEmpty() || retour > fin));
        }
        if (absent) continue;
        ++comptes[t(i, "classe")];
        ++total;
        const QString nom = noms_des_eleves[t(i, "eleve")];
        l.eleves[nom] = noms_des_classes[t(i, "classe")];
        l.trouves.insert(nom);
        l.effectifs_direction.insert(noms_des_classes[t(i, "classe")]);
    }
    for (const auto& [id, n] : comptes) l.effectifs[noms_des_classes[id]] = QString::number(n);
    l.direction_eleves = QString::number(total);
    return l;
}

}  // namespace

TEST(ArchiveTelleQuElleEtaitEcrans, UnPosteNeufLitLAnneeCloseCommeASonDernierJour) {
    monnaie::definir();
    soutien::InstanceDemo instance;
    instance.poser_taille_page(1000);
    const EcoleAutre& e = soutien::creer_ecole_autre(instance);
    const QString libelle = QString::fromLatin1(EcoleAutre::ANNEE), fin = QString::fromLatin1(EcoleAutre::FIN);

    const Lecture comptee = attendue(instance, e.annee, fin);
    ASSERT_GT(comptee.eleves.size(), 10u);
    Lecture gardee;
    {
        PosteFrais p(instance);
        gardee = lire(p, e.ecole, libelle);
    }
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(gardee, comptee) << dire(gardee) << "\nattendu " << dire(comptee);

    try {
        soutien::vivre_les_annees_apres(instance, e);
    } catch (const Erreur& erreur) {
        FAIL() << erreur.what();
    }
    PosteFrais p(instance);
    const Lecture relue = lire(p, e.ecole, libelle);
    EXPECT_EQ(relue, gardee) << dire(relue) << "\nattendu " << dire(gardee);
}
