// CTest label: l_annee_close_est_close
// What a family still owes on the demo's closed 2025-2026 is received from the open year's pupil
// record, as a secretary works: the record names the closed year's arrears beside the open year's
// schedule; « Encaisser l'arriéré » opens the payment form over it, filled for that enrolment's
// first instalment still owed and dated today; saved, the record is read again with the debt
// lowered by it, and the payment is booked in the school's open exercise; « Impayés » of the open
// year then says what the closed year is still owed, as its own list counts it. The expected figures
// are counted here from the API's rows (the enrolment, its payments).
#include "ui/ressource/caisse_commun.h"

#include "soutien/espace_sur_miroir_donne.h"
#include "ui/etablissement/impayes.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/nombre.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

long long n(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }

// What a closed-year enrolment still owes, counted from its row and its payments: its fees and its
// schooling less its discount, for a pupil there from the year's first day who never left (none:
// another stay, which the test leaves aside).
std::optional<long long> reste_compte(const QString& inscription) {
    const Json i = ligne_du_serveur(QStringLiteral("inscriptions"), inscription);
    const Json an = ligne_du_serveur(QStringLiteral("annees-scolaires"), texte_de(i, "annee_scolaire"));
    const Json& sorties = valeurs::champ(i, "sorties");
    if (texte_de(i, "date_inscription").left(10) > texte_de(an, "date_debut") ||
        (sorties.is_array() && !sorties.empty()) || !valeurs::champ(i, "paliers").empty())
        return std::nullopt;
    long long paye = 0;
    for (const Json& v : lignes_du_serveur(QStringLiteral("encaissements")))
        if (texte_de(v, "inscription") == inscription && texte_de(v, "statut") == QStringLiteral("paye"))
            paye += n(v, "montant");
    const long long scolarite = n(i, "montant_scolarite");
    return n(i, "frais_inscription") + scolarite - std::clamp(n(i, "remise"), 0LL, scolarite) - paye;
}

const Json* premier_arriere(const fiche::FicheEleve* f) {
    const Json& a = valeurs::champ(f->fiche, "arrieres");
    return a.is_array() && !a.empty() ? &a[0] : nullptr;
}

}  // namespace

TEST(ArrieresDeLaFiche, UneDetteDeLAnneeCloseSEncaisseDepuisLaFicheDeLAnneeOuverte) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);

    // The first pupil of the list whose record names a debt of a closed year (a whole year's stay).
    QString inscription;
    long long reste = 0;
    fiche::FicheEleve* f = soutien::premiere_fiche_qui(e, *eleves, 20, [&](fiche::FicheEleve& g) {
        const Json* a = premier_arriere(&g);
        if (!a || n(*a, "reste_a_payer") <= 0 || g.boutons_des_arrieres.empty()) return false;
        const std::optional<long long> compte = reste_compte(texte_de(*a, "inscription"));
        if (!compte) return false;
        inscription = texte_de(*a, "inscription");
        reste = *compte;
        return true;
    });
    ASSERT_NE(f, nullptr) << "none of the first pupils owes on the closed year";
    QPointer<fiche::FicheEleve> garde_fiche(f);
    const Json arriere = *premier_arriere(f);
    // The record says what the rows count, its year named, beside the open year's own schedule.
    EXPECT_EQ(n(arriere, "reste_a_payer"), reste);
    const QString annee_close = texte_de(arriere, "annee_libelle");
    ASSERT_FALSE(annee_close.isEmpty());
    EXPECT_NE(texte_de(valeurs::champ(f->fiche, "inscription"), "annee_libelle"), annee_close);
    const Json echeance = valeurs::champ(arriere, "echeance");
    const long long recu = n(echeance, "reste");
    ASSERT_GT(recu, 0);
    const QString ecole = texte_de(valeurs::champ(f->fiche, "eleve"), "ecole");

    // « Encaisser l'arriéré »: the form over the record, for the closed year's enrolment, today.
    QPushButton* encaisser = f->boutons_des_arrieres.front();
    ASSERT_TRUE(attendre([&] { return encaisser->isVisible(); }));
    cliquer(encaisser);
    FormulaireRessource* form = nullptr;
    ASSERT_TRUE(attendre([&] { return (form = formulaire_montre(e)) != nullptr; }));
    auto* eleve = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("inscription")));
    ASSERT_NE(eleve, nullptr);
    EXPECT_EQ(eleve->currentData().toString(), inscription) << eleve->currentText().toStdString();
    auto* montant = qobject_cast<nombre::ChampNombre*>(form->widget(QStringLiteral("montant")));
    ASSERT_NE(montant, nullptr);
    QString chiffres;
    for (const QChar c : montant->text())
        if (c.isDigit()) chiffres += c;
    EXPECT_EQ(chiffres.toLongLong(), recu) << montant->text().toStdString();
    ASSERT_TRUE(taper_especes(form));
    QPointer<FormulaireRessource> garde(form);
    cliquer(form->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    ASSERT_TRUE(attendre([&] { return e.ecran_courant() == f; }));
    ASSERT_FALSE(garde_fiche.isNull());

    // Read again: the closed year owes what it owed less the payment.
    ASSERT_TRUE(attendre([&] {
        const Json* a = premier_arriere(f);
        const long long apres = a && texte_de(*a, "inscription") == inscription ? n(*a, "reste_a_payer") : 0;
        return apres == reste - recu;
    })) << json::compact(valeurs::champ(f->fiche, "arrieres"));
    ASSERT_EQ(reste_compte(inscription).value_or(-1), reste - recu);

    // The payment, dated today, booked in the school's open exercise on today's date.
    soutien::InstanceDemo& i = essai_commandes::instance();
    const QString jour = i.horloge().toUTC().date().toString(Qt::ISODate);
    Json versement;
    for (const Json& v : lignes_du_serveur(QStringLiteral("encaissements")))
        if (texte_de(v, "inscription") == inscription && texte_de(v, "date_paiement").left(10) == jour &&
            n(v, "montant") == recu)
            versement = v;
    ASSERT_TRUE(versement.is_object());
    QString ouverte;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (texte_de(a, "ecole") == ecole && valeurs::champ(a, "est_active") == true &&
            valeurs::champ(a, "cloturee") != true)
            ouverte = texte_de(a, "id");
    ASSERT_FALSE(ouverte.isEmpty());
    Json entree;
    for (const Json& l : lignes_du_serveur(QStringLiteral("ecritures")))
        if (texte_de(l, "encaissement") == texte_de(versement, "id")) entree = l;
    ASSERT_TRUE(entree.is_object());
    EXPECT_EQ(texte_de(entree, "annee_scolaire"), ouverte);
    EXPECT_EQ(texte_de(entree, "date"), jour);

    cliquer(f->bouton_fermer);
    EXPECT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));

    // « Impayés » of the open year says the closed year's debts, as that year's own list counts them.
    long long echeances = 0, du = 0;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires"))) {
        if (valeurs::champ(a, "cloturee") != true || texte_de(a, "libelle") != annee_close) continue;
        const Json sienne =
            i.appeler(QStringLiteral("GET"),
                      QStringLiteral("/impayes/?annee=%1&ecole=%2").arg(texte_de(a, "id"), texte_de(a, "ecole")),
                      nullptr, i.jeton())
                .json;
        echeances += n(sienne, "total_lignes");
        du += n(sienne, "total_du");
    }
    ASSERT_GT(du, 0);
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("impayes")));
    ui::etablissement::EcranImpayes* impayes = nullptr;
    ASSERT_TRUE(attendre([&] {
        impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
        return impayes && impayes->arrieres && impayes->arrieres->isVisible();
    }));
    const QString dit = impayes->arrieres->text();
    EXPECT_TRUE(
        dit.contains(annee_close + QStringLiteral(" : ") + QString::number(echeances) + QStringLiteral(" échéances")))
        << dit.toStdString();
    QString chiffres_dits;
    for (const QChar c : dit)
        if (c.isDigit()) chiffres_dits += c;
    EXPECT_TRUE(chiffres_dits.endsWith(QString::number(echeances) + QString::number(du))) << dit.toStdString();
}
