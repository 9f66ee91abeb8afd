// CTest label: enseignant_usage_suite
// The teacher and his pupils' records: from « Mes classes » a double click or Return on a pupil
// opens that pupil's record, read only and filled by the server; the instance serves him the
// records of the pupils he teaches and the lessons of his classes, and refuses him the rest.
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/lectures_demo.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/classes.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/widgets.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

using parcours::attendre;

ui::classes::EcranClasses* ouvrir_mes_classes(espace::Espace& e) {
    if (!usage::ouvrir_le_code(e, QStringLiteral("classes"))) return nullptr;
    auto* ecran = qobject_cast<ui::classes::EcranClasses*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->tableau->rowCount() >= 2; })) return nullptr;
    return ecran;
}

// The centre of the cell (`ligne`, 0) in the table's viewport.
QPoint centre(QTableWidget* t, int ligne) {
    t->scrollTo(t->model()->index(ligne, 0));
    return t->visualRect(t->model()->index(ligne, 0)).center();
}

// The record opened by the screen, once the server's answer is drawn.
fiche::FicheEleve* fiche_chargee(ui::classes::EcranClasses& ecran, const QString& nom) {
    if (!attendre([&] { return ecran.fiche && ecran.fiche->isVisible() && ecran.fiche->nom->text() == nom; }, 10000))
        return nullptr;
    return ecran.fiche.data();
}

// Checks what a teacher sees of a record: the server's, the pupil's, and no write offered.
void verifier_la_fiche(const fiche::FicheEleve& f, const api::enseignant::Eleve& eleve) {
    EXPECT_TRUE(f.provenance.en_ligne());
    EXPECT_EQ(valeurs::texte_de(fiche::objet_de(f.fiche, "eleve"), "id"), eleve.identifiant);
    EXPECT_TRUE(f.sous_nom->text().contains(eleve.matricule)) << f.sous_nom->text().toStdString();
    EXPECT_FALSE(fiche::objet_de(f.fiche, "inscription").empty());
    EXPECT_GE(f.page_profil->findChildren<widgets::Carte*>().size(), 2);
    EXPECT_TRUE(f.bouton_modifier->isHidden());
    EXPECT_TRUE(f.bouton_encaisser->isHidden());
    EXPECT_TRUE(f.bouton_documents->isHidden());
    EXPECT_TRUE(f.bouton_carte->isHidden());
    EXPECT_FALSE(f.bouton_fermer->isHidden());
}

}  // namespace

TEST(SuiteFiches, LEnseignantOuvreLaFicheDUnEleveDeMesClasses) {
    parcours::PosteEnseignant poste;
    ui::classes::EcranClasses* ecran = ouvrir_mes_classes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(ecran->ouvre_les_fiches());
    auto* t = ecran->tableau;

    // A double click on the first pupil.
    const api::enseignant::Eleve premier = ecran->eleves.at(0);
    const QPoint ici = centre(t, 0);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ici);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, ici);
    fiche::FicheEleve* f = fiche_chargee(*ecran, premier.nom_complet);
    ASSERT_NE(f, nullptr) << "aucune fiche pour " << premier.nom_complet.toStdString();
    verifier_la_fiche(*f, premier);
    parcours::cliquer(f->bouton_fermer);
    ASSERT_TRUE(attendre([&] { return !ecran->fiche || !ecran->fiche->isVisible(); }));

    // A click on the second pupil, then Return.
    const api::enseignant::Eleve second = ecran->eleves.at(1);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, centre(t, 1));
    ASSERT_EQ(t->currentIndex().row(), 1);
    QTest::keyClick(t, Qt::Key_Return);
    f = fiche_chargee(*ecran, second.nom_complet);
    ASSERT_NE(f, nullptr) << "aucune fiche pour " << second.nom_complet.toStdString();
    verifier_la_fiche(*f, second);
    parcours::cliquer(f->bouton_fermer);
}

TEST(SuiteFiches, LInstanceNeServAuProfQueSesElevesEtSesSeances) {
    parcours::PosteEnseignant poste;
    api::client::ClientApi& prof = *poste.client;
    const auto [mien, provenance] = api::enseignant::enseignement(prof);
    ASSERT_FALSE(mien.classes.isEmpty());
    std::set<QString> siennes;
    for (const api::enseignant::Classe& c : mien.classes) siennes.insert(c.identifiant);
    const QString sien = api::enseignant::eleves_de(prof, mien.classes.front()).first.value(0).identifiant;
    ASSERT_FALSE(sien.isEmpty());

    // A pupil of the same school enrolled only in classes he does not teach, seen by the head.
    api::client::ClientApi direction(poste.instance.racine_api());
    direction.connecter(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE);
    std::set<QString> ses_eleves, autres;
    for (const Json& i : soutien::toutes(direction, QStringLiteral("inscriptions"))) {
        if (valeurs::texte_de(i, "statut") == QStringLiteral("annulee")) continue;
        const QString eleve = valeurs::texte_de(i, "eleve");
        (siennes.count(valeurs::texte_de(i, "classe")) ? ses_eleves : autres).insert(eleve);
    }
    QString etranger;
    for (const QString& e : autres)
        if (!ses_eleves.count(e)) {
            etranger = e;
            break;
        }
    ASSERT_FALSE(etranger.isEmpty());
    ASSERT_TRUE(ses_eleves.count(sien));

    struct Cas {
        QString chemin;
        int statut;  // 200 served, else the refusal
        QString detail;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("/eleves/") + sien + QStringLiteral("/"), 200, {}},
        {QStringLiteral("/eleves/") + etranger + QStringLiteral("/"), 403,
         QStringLiteral("Votre compte n'a pas le droit d'ouvrir « Élèves ».")},
        {QStringLiteral("/ressources/eleves/"), 403,
         QStringLiteral("Vos droits ne vous permettent pas de lire « Élèves ».")},
        {QStringLiteral("/ressources/eleves/") + etranger + QStringLiteral("/"), 403,
         QStringLiteral("Vos droits ne vous permettent pas de lire « Élèves ».")},
        {QStringLiteral("/ressources/inscriptions/"), 403,
         QStringLiteral("Vos droits ne vous permettent pas de lire « Inscriptions ».")},
        {QStringLiteral("/ressources/seances/"), 200, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin.toStdString());
        try {
            const Json corps = prof.get(c.chemin);
            EXPECT_EQ(c.statut, 200);
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, c.statut);
            EXPECT_EQ(e.message(), c.detail);
        }
    }

    // His pupil's record is the whole record; the lessons he reads are his classes' and all of them.
    const Json fiche = prof.get(QStringLiteral("/eleves/") + sien + QStringLiteral("/"));
    EXPECT_EQ(valeurs::texte_de(valeurs::champ(fiche, "eleve"), "id"), sien);
    const std::vector<Json> lues = soutien::toutes(prof, QStringLiteral("seances"));
    ASSERT_FALSE(lues.empty());
    for (const Json& l : lues) EXPECT_TRUE(siennes.count(valeurs::texte_de(l, "classe")));
    std::size_t attendues = 0;
    for (const Json& l : soutien::toutes(direction, QStringLiteral("seances")))
        attendues += siennes.count(valeurs::texte_de(l, "classe"));
    EXPECT_EQ(lues.size(), attendues);
}
