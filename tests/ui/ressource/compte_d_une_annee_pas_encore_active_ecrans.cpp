// CTest label: l_archive_telle_qu_elle_etait
// A school between the closure of its year and its next year made active, read on a fresh
// workstation. On the school set up unlike the demo (its year « 2026 » over by now), once 2026 is
// closed and 2027 not active yet: the school taken in the workspace's chooser, the banner says
// « Année 2027 pas encore active : effectif de l'école compté sur 2026 (archive). » and « Écoles »
// reads, for that school, the pupils of 2026 on its last day rather than none; a school of the
// demo, whose year is active, says nothing of the kind. Once 2027 is made active, a new
// workstation no longer says it and counts the pupils of 2027. Each count is the test's own, from
// the API's enrolment rows.
#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "soutien/annees_apres_l_archive.h"
#include "soutien/ecole_autre.h"
#include "soutien/poste_frais.h"
#include "soutien/selecteur_clavier.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using soutien::EcoleAutre;

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }

// What a fresh workstation shows of the school.
struct Lu {
    QString bandeau;                              // the workspace's banner, the school taken in the chooser
    QString eleves;                               // « Écoles »: the school's « Élèves » cell
    QString bandeau_autre;                        // the banner, a school of the demo taken instead
    QString bandeau_tout;                         // the banner over the whole perimeter
    bool tout_actif = false, bouton_tout = true;  // there: whether the year viewed is open, its button shown
};

Lu lire(const soutien::InstanceDemo& instance, const QString& ecole) {
    Lu lu;
    soutien::PosteFrais p(instance);
    espace::Espace& e = *p.e;
    if (!e.selecteur || !e.bandeau_annee) {
        ADD_FAILURE() << "ni choix d'école ni bandeau";
        return lu;
    }
    const auto prendre = [&](const QString& id) {
        const int rang = id.isEmpty() ? 0 : e.selecteur->findData(id);
        EXPECT_GE(rang, 0) << id.toStdString();
        if (rang >= 0 && rang != e.selecteur->currentIndex()) soutien::prendre(e.selecteur, rang, &e);
        QApplication::processEvents();
    };
    prendre(ecole);
    lu.bandeau = e.bandeau_annee->texte();
    if (ressource::EcranRessource* liste = soutien::liste_chargee(e, QStringLiteral("ecoles"))) {
        for (int r = 0; r < static_cast<int>(liste->lignes.size()); ++r)
            if (t(liste->lignes[static_cast<std::size_t>(r)], "id") == ecole)
                lu.eleves = soutien::cellule(*liste, r, QStringLiteral("Élèves"));
    } else {
        ADD_FAILURE() << "« Écoles » ne s'ouvre pas";
    }
    for (int i = 0; i < e.selecteur->count(); ++i) {
        const QString autre = e.selecteur->itemData(i).toString();
        if (autre.isEmpty() || autre == ecole) continue;
        prendre(autre);
        lu.bandeau_autre = e.bandeau_annee->texte();
        break;
    }
    prendre(QString());
    lu.bandeau_tout = e.bandeau_annee->texte();
    lu.tout_actif = p.client->annee && p.client->annee->active;
    lu.bouton_tout = e.bandeau_annee->bouton()->isVisibleTo(e.bandeau_annee);
    return lu;
}

// The pupils of the year `annee` on `fin` by the API's rows: each validated enrolment whose pupil
// had come by then and was not away that day, each pupil once.
long long presents_le(const soutien::InstanceDemo& instance, const QString& annee, const QString& fin) {
    std::set<QString> eleves;
    for (const Json& i : instance.lignes(QStringLiteral("inscriptions"))) {
        if (t(i, "annee_scolaire") != annee || t(i, "statut") != QLatin1String("validee") ||
            t(i, "date_inscription").left(10) > fin)
            continue;
        bool absent = false;
        for (const Json& so : valeurs::champ(i, "sorties")) {
            const QString depart = t(so, "depart").left(10), retour = t(so, "retour").left(10);
            absent = absent || (depart <= fin && (retour.isEmpty() || retour > fin));
        }
        if (!absent) eleves.insert(t(i, "eleve"));
    }
    return static_cast<long long>(eleves.size());
}

}  // namespace

TEST(CompteDUneAnneePasEncoreActiveEcrans, LEcoleDitDeQuelleAnneeSontSesChiffres) {
    monnaie::definir();
    soutien::InstanceDemo instance;
    instance.poser_taille_page(1000);
    const EcoleAutre& e = soutien::creer_ecole_autre(instance);
    const QString pas_active = QStringLiteral("pas encore active");

    std::map<std::string, Lu> lus;
    std::map<std::string, long long> attendus;
    QString suivante;
    try {
        soutien::vivre_les_annees_apres(instance, e, [&](const char* etape) {
            const std::string nom(etape);
            if (nom != "le passage d'année après la clôture" && nom != "l'année suivante active") return;
            for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
                if (t(a, "ecole") == e.ecole && t(a, "libelle") == QLatin1String("2027")) suivante = t(a, "id");
            // Before 2027 is active: 2026 on its last day; after: 2027's pupils so far (all written
            // today or earlier).
            attendus[nom] = nom == "l'année suivante active"
                                ? presents_le(instance, suivante, QStringLiteral("9999-12-31"))
                                : presents_le(instance, e.annee, QString::fromLatin1(EcoleAutre::FIN));
            lus[nom] = lire(instance, e.ecole);
        });
    } catch (const Erreur& erreur) {
        FAIL() << erreur.what();
    }
    ASSERT_EQ(lus.size(), 2u);

    const Lu& avant = lus.at("le passage d'année après la clôture");
    EXPECT_GT(attendus.at("le passage d'année après la clôture"), 10);
    EXPECT_TRUE(avant.bandeau.contains(
        QStringLiteral("Année 2027 pas encore active : effectif de l'école compté sur 2026 (archive).")))
        << avant.bandeau.toStdString();
    EXPECT_EQ(avant.eleves, QString::number(attendus.at("le passage d'année après la clôture")));
    EXPECT_FALSE(avant.bandeau_autre.contains(pas_active)) << avant.bandeau_autre.toStdString();
    // Over the whole perimeter the school it concerns is named; over an open year, no offer to go
    // back to it.
    EXPECT_TRUE(avant.bandeau_tout.contains(QString::fromUtf8(EcoleAutre::NOM_ECOLE) +
                                            QStringLiteral(" — Année 2027 pas encore active")))
        << avant.bandeau_tout.toStdString();
    if (avant.tout_actif) EXPECT_FALSE(avant.bouton_tout);

    const Lu& apres = lus.at("l'année suivante active");
    EXPECT_FALSE(apres.bandeau.contains(pas_active)) << apres.bandeau.toStdString();
    EXPECT_EQ(apres.eleves, QString::number(attendus.at("l'année suivante active")));
}
