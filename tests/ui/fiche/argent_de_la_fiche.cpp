// CTest label: un_jour_une_ecole
// A pupil's money is collected from his record in the school of the enrolment it pays, as a
// secretary works, from a fresh sign-in on two schools of a group set up unlike the demo (Lomé and
// Kinshasa, October–July years, a closed 2025-2026 with debts, a fee of their own):
// - Edem, who owes on Kinshasa's closed year and is in Lomé since today: on the whole perimeter
//   and on Lomé's scope taken in the school chooser (where « Élèves » lists him), his record's « Années
//   clôturées » names the Kinshasa debt, and « Encaisser l'arriéré » saves a payment of it that
//   the server books in Kinshasa (its receipt numbered there), on that enrolment, lowering the
//   debt by it;
// - Kossi, owing on Lomé's closed year and enrolled in its open one: his record opened from the
//   workstation's copy while the server is too slow to answer stands on his open-year enrolment,
//   and « Encaisser » saves, once the server answers again, a payment of that enrolment's first
//   instalment, in Lomé.
// The expected figures are counted here from the API's rows.
#include "ui/ressource/caisse_commun.h"
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/ecoles_lome_kinshasa.h"
#include "soutien/espace_ouvert.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/selecteur_clavier.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/nombre.h"

#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using caisse::formulaire_montre;
using caisse::taper_especes;
using formulaire::FormulaireRessource;
using inscriptions_essai::attendre;
using inscriptions_essai::cliquer;
using inscriptions_essai::Poste;
using soutien::EcolesLomeKinshasa;

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
long long n(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }

void preparer(soutien::InstanceDemo& i) { soutien::creer_ecoles_lome_kinshasa(i); }

const EcolesLomeKinshasa& groupe(Poste& p) { return soutien::creer_ecoles_lome_kinshasa(p.instance); }

std::vector<Json> toutes(Poste& p, const QString& ressource) {
    return soutien::toutes_les_lignes(p.instance, ressource);
}

Json inscription_de(Poste& p, const QString& eleve, const QString& annee) {
    for (const Json& i : toutes(p, QStringLiteral("inscriptions")))
        if (t(i, "eleve") == eleve && t(i, "annee_scolaire") == annee) return i;
    return Json::object();
}

std::vector<Json> versements_de(Poste& p, const QString& inscription) {
    std::vector<Json> siens;
    for (const Json& v : toutes(p, QStringLiteral("encaissements")))
        if (t(v, "inscription") == inscription) siens.push_back(v);
    return siens;
}

// What a whole year's enrolment still owes: its fees and its schooling less its discount, less its
// settled payments.
long long reste_de(Poste& p, const Json& i) {
    long long paye = 0;
    for (const Json& v : versements_de(p, t(i, "id")))
        if (t(v, "statut") == QStringLiteral("paye")) paye += n(v, "montant");
    const long long scolarite = n(i, "montant_scolarite");
    return n(i, "frais_inscription") + scolarite - std::clamp(n(i, "remise"), 0LL, scolarite) - paye;
}

// The pupil's record opened from « Élèves » by a double click on his row.
fiche::FicheEleve* ouvrir_sa_fiche(espace::Espace& e, const QString& eleve) {
    ressource::EcranRessource* eleves = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Élèves"));
    if (!eleves) return nullptr;
    attendre([&] { return soutien::rang_de_la_ligne(*eleves, eleve) >= 0; });
    return qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, *eleves, eleve));
}

// The form over the record saved as a person does: « Espèces » typed, « Enregistrer » clicked.
bool enregistrer(FormulaireRessource* form) {
    if (!taper_especes(form)) return false;
    QPointer<FormulaireRessource> garde(form);
    cliquer(form->bouton_enregistrer);
    return attendre([&] { return !garde || garde->est_finie(); });
}

// Edem's Kinshasa debt collected from his record on each scope.
TEST(ArgentDeLaFiche, LaDetteLaisseeDansUneAutreEcoleSEncaisseDeChaquePortee) {
    Poste p(preparer);
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const EcolesLomeKinshasa& g = groupe(p);
    const Json dette = inscription_de(p, g.edem, g.kinshasa.annee_close);
    ASSERT_FALSE(t(dette, "id").isEmpty());
    ASSERT_TRUE(p.client->ecole.isEmpty()) << "tout le périmètre d'abord";
    const QString jour = p.instance.horloge().toUTC().date().toString(Qt::ISODate);

    for (const QString& portee : {QString(), g.lome.ecole}) {
        SCOPED_TRACE(portee.isEmpty() ? "tout le périmètre" : "Lomé");
        if (!portee.isEmpty()) {
            const int rang = e.selecteur->findData(portee);
            ASSERT_GT(rang, 0);
            soutien::prendre(e.selecteur, rang, &e);
            ASSERT_TRUE(attendre([&] { return p.client->ecole == portee; }));
        }
        const long long reste = reste_de(p, dette);
        ASSERT_GT(reste, 0);
        fiche::FicheEleve* f = ouvrir_sa_fiche(e, g.edem);
        ASSERT_NE(f, nullptr);
        QPointer<fiche::FicheEleve> garde_fiche(f);
        // « Années clôturées » names the Kinshasa debt, as the rows count it, with its button.
        const auto son_arriere = [&]() -> const Json* {
            for (const Json& a : valeurs::champ(f->fiche, "arrieres"))
                if (t(a, "inscription") == t(dette, "id")) return &a;
            return nullptr;
        };
        ASSERT_TRUE(attendre([&] { return son_arriere() && !f->boutons_des_arrieres.empty(); }))
            << json::compact(f->fiche);
        EXPECT_EQ(n(*son_arriere(), "reste_a_payer"), reste);
        const long long recu = n(valeurs::champ(*son_arriere(), "echeance"), "reste");
        ASSERT_GT(recu, 0);
        const std::size_t avant = versements_de(p, t(dette, "id")).size();
        QPushButton* bouton = f->boutons_des_arrieres.front();
        ASSERT_TRUE(attendre([&] { return bouton->isVisible(); }));
        cliquer(bouton);
        FormulaireRessource* form = nullptr;
        ASSERT_TRUE(attendre([&] { return (form = formulaire_montre(e)) != nullptr; }));
        ASSERT_TRUE(enregistrer(form)) << (form ? form->bandeau->texte().toStdString() : std::string());

        // The server's row: of that enrolment, in Kinshasa, today, for what the debt's first
        // instalment asked.
        std::vector<Json> siens;
        ASSERT_TRUE(attendre(
            [&] {
                siens = versements_de(p, t(dette, "id"));
                return siens.size() == avant + 1;
            },
            60000));
        const Json v = *std::max_element(siens.begin(), siens.end(), [](const Json& a, const Json& b) {
            return t(a, "updated_at") < t(b, "updated_at");
        });
        EXPECT_EQ(t(v, "ecole"), g.kinshasa.ecole) << json::compact(v);
        EXPECT_TRUE(t(v, "numero_recu").contains(g.kinshasa.sigle)) << json::compact(v);
        EXPECT_EQ(n(v, "montant"), recu);
        EXPECT_EQ(t(v, "date_paiement").left(10), jour);
        EXPECT_EQ(reste_de(p, dette), reste - recu);
        // The record, read again, owes it less.
        ASSERT_FALSE(garde_fiche.isNull());
        EXPECT_TRUE(attendre([&] { return son_arriere() && n(*son_arriere(), "reste_a_payer") == reste - recu; }))
            << json::compact(valeurs::champ(f->fiche, "arrieres"));
        QTest::keyClick(e.ecran_courant(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// Kossi's record opened from the copy while the server is too slow to answer, then a payment of
// his open year saved from it.
TEST(ArgentDeLaFiche, LaFicheLueDeLaCopieEncaisseLAnneeOuverte) {
    Poste p(preparer);
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const EcolesLomeKinshasa& g = groupe(p);
    const Json close = inscription_de(p, g.kossi, g.lome.annee_close);
    const Json ouverte = inscription_de(p, g.kossi, g.lome.annee);
    ASSERT_FALSE(t(close, "id").isEmpty());
    ASSERT_FALSE(t(ouverte, "id").isEmpty());
    ASSERT_GT(reste_de(p, close), 0) << "il doit encore sur l'année close";
    const std::size_t avant = versements_de(p, t(ouverte, "id")).size();
    const std::size_t avant_close = versements_de(p, t(close, "id")).size();

    // The server answers after 20 s; the workstation waits 2 s for a reading.
    p.instance.poser_pannes(20000, 0, 0);
    api::client::Delais courts;
    courts.lecture = courts.ecriture = courts.attente = 2;
    p.client->poser_delais(courts);
    fiche::FicheEleve* f = ouvrir_sa_fiche(e, g.kossi);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(attendre([&] { return f->du_miroir; }, 30000)) << "la fiche lue de la copie";
    EXPECT_EQ(t(valeurs::champ(f->fiche, "inscription"), "id"), t(ouverte, "id")) << json::compact(f->fiche);
    EXPECT_TRUE(f->sous_nom->text().contains(t(ouverte, "classe_nom"))) << f->sous_nom->text().toStdString();
    ASSERT_TRUE(attendre([&] { return f->bouton_encaisser->isVisible(); }));
    cliquer(f->bouton_encaisser);
    FormulaireRessource* form = nullptr;
    ASSERT_TRUE(attendre([&] { return (form = formulaire_montre(e)) != nullptr; }));
    auto* eleve = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("inscription")));
    ASSERT_NE(eleve, nullptr);
    EXPECT_EQ(eleve->currentData().toString(), t(ouverte, "id")) << eleve->currentText().toStdString();
    ASSERT_TRUE(enregistrer(form)) << (form ? form->bandeau->texte().toStdString() : std::string());

    // The server answers again: the queued payment reaches it, on the open year's enrolment, in
    // Lomé, for its first instalment (its registration fee, unpaid).
    p.instance.poser_pannes(0, 0, 0);
    p.client->poser_delais(api::client::delais());
    std::vector<Json> siens;
    ASSERT_TRUE(attendre(
        [&] {
            siens = versements_de(p, t(ouverte, "id"));
            return siens.size() == avant + 1;
        },
        120000));
    const Json& v = siens.back();
    EXPECT_EQ(t(v, "ecole"), g.lome.ecole) << json::compact(v);
    EXPECT_EQ(t(v, "annee_scolaire"), g.lome.annee);
    EXPECT_EQ(t(v, "type_paiement"), QStringLiteral("inscription"));
    EXPECT_EQ(n(v, "montant"), n(ouverte, "frais_inscription"));
    EXPECT_EQ(versements_de(p, t(close, "id")).size(), avant_close) << "rien de porté sur l'année close";
}

}  // namespace
