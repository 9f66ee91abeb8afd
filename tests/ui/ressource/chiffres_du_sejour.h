// CTest label: d_une_ecole_a_l_autre
// The figures the workstation's screens show, read from their visible widgets, and the same
// figures computed from the API's rows by the stay rule as the tests read it
// (`soutien/sejour_attendu.h`): who is in a class or a school on a day, what each enrolment owes
// over its pupil's stay and what is left, the credit and the money to give back.
#pragma once

#include "soutien/banc_des_parcours.h"

#include "socle/compte_fr.h"
#include "socle/monnaie.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_page.h"
#include "soutien/graphiques_de_liste.h"
#include "soutien/sejour_attendu.h"
#include "ui/enseignant/accueil.h"
#include "ui/etablissement/finances.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace chiffres_du_sejour {

using parcours::attendre;
using parcours::texte_de;

inline std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// The API's rows of the school, read afresh.
struct Lignes {
    std::set<QString> annees;                       // the open years of the account's schools
    std::map<QString, std::vector<Json>> inscrits;  // the open years' enrolments of each class
    std::map<QString, QString> ecole_de;            // the school of each class enrolled in

    static Lignes lire() {
        Lignes l;
        for (const Json& a : parcours::lignes_du_serveur(QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "est_active") == Json(true)) l.annees.insert(texte_de(a, "id"));
        for (const Json& i : parcours::lignes_du_serveur(QStringLiteral("inscriptions")))
            if (l.annees.contains(texte_de(i, "annee_scolaire"))) {
                l.inscrits[texte_de(i, "classe")].push_back(i);
                l.ecole_de[texte_de(i, "classe")] = texte_de(i, "ecole");
            }
        return l;
    }
    // The pupils of the class in the school on `jour`.
    std::set<QString> presents(const QString& classe, const QDate& jour) const {
        std::set<QString> ids;
        const auto it = inscrits.find(classe);
        if (it != inscrits.end())
            for (const Json& i : it->second)
                if (soutien::dans_l_ecole_le(i, jour)) ids.insert(texte_de(i, "eleve"));
        return ids;
    }
    // The pupils of the open years in their school on `jour`: of the school `ecole`, or of every
    // school when it is empty.
    std::set<QString> presents(const QDate& jour, const QString& ecole = {}) const {
        std::set<QString> ids;
        for (const auto& [classe, siennes] : inscrits)
            if (ecole.isEmpty() || ecole_de.at(classe) == ecole)
                for (const QString& id : presents(classe, jour)) ids.insert(id);
        return ids;
    }
};

inline long long entier(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }

// What an enrolment owes over its pupil's stay in the year `annee` (a row of
// `annees-scolaires`): its registration fee and, for each month of the year he is in the
// school one day at least, his share of the schooling, or a class change's monthly fee from the
// month of that change.
inline long long du_du_sejour(const Json& inscription, const Json& annee) {
    const QDate debut = soutien::jour_de_la_ligne(annee, "date_debut"),
                fin = soutien::jour_de_la_ligne(annee, "date_fin");
    std::vector<QDate> mois;
    for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) mois.push_back(m);
    const long long net = entier(inscription, "montant_scolarite") - entier(inscription, "remise");
    const long long n = static_cast<long long>(mois.size());
    long long du = entier(inscription, "frais_inscription");
    for (std::size_t k = 0; k < mois.size(); ++k) {
        if (!soutien::doit_le_mois(inscription, mois[k].month(), mois[k].year())) continue;
        long long part = k + 1 == mois.size() ? net - (net / n) * (n - 1) : net / n;
        QDate depuis;
        const Json& paliers = valeurs::champ(inscription, "paliers");
        if (paliers.is_array())
            for (const Json& p : paliers) {
                const QDate le = soutien::jour_de_la_ligne(p, "jour");
                if (le.isValid() && QDate(le.year(), le.month(), 1) <= mois[k] && (!depuis.isValid() || le > depuis)) {
                    depuis = le;
                    part = entier(p, "mensualite");
                }
            }
        du += part;
    }
    return du;
}

// The money of the open years' enrolments (of the school `ecole`, or of every school when it is
// empty), from their rows.
struct Argent {
    long long du = 0, paye = 0, reste = 0, credit = 0, a_rembourser = 0;
    std::map<QString, long long> reste_par_classe;  // by class name
};
inline Argent argent_des_lignes(const QString& ecole = {}) {
    std::map<QString, Json> annees;
    for (const Json& a : parcours::lignes_du_serveur(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == Json(true)) annees[texte_de(a, "id")] = a;
    Argent r;
    for (const Json& i : parcours::lignes_du_serveur(QStringLiteral("inscriptions"))) {
        const auto a = annees.find(texte_de(i, "annee_scolaire"));
        if (a == annees.end() || (!ecole.isEmpty() && texte_de(i, "ecole") != ecole)) continue;
        const long long paye = entier(i, "montant_paye");
        if (texte_de(i, "statut") == QLatin1String("annulee")) {
            r.a_rembourser += paye;
            continue;
        }
        if (texte_de(i, "statut") != QLatin1String("validee")) continue;
        const long long du = du_du_sejour(i, a->second);
        r.du += du;
        r.paye += paye;
        r.reste += std::max(0LL, du - paye);
        r.credit += std::max(0LL, paye - du);
        r.reste_par_classe[texte_de(i, "classe_nom")] += std::max(0LL, du - paye);
    }
    return r;
}

// The figure cards of a screen, label (in capitals) to value.
inline std::map<QString, QString> cartes_de(QWidget& ecran) {
    std::map<QString, QString> r;
    for (const widgets::CarteChiffre* c : ecran.findChildren<widgets::CarteChiffre*>())
        if (c->isVisible()) r[c->etiquette->text()] = c->valeur->text();
    return r;
}

// « Finances » opened from the menu, its five cards against the money `attendu`: what is due,
// paid, left, the credit and the money to give back; and they add up (what is due less what was
// paid is what is left less the credit). Call under ASSERT_NO_FATAL_FAILURE.
inline void verifier_les_finances(espace::Espace& e, const Argent& attendu) {
    const auto f = [](long long v) { return monnaie::francs(Json(v)); };
    ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("finances")));
    auto* finances = qobject_cast<ui::etablissement::EcranFinances*>(e.ecran_courant());
    ASSERT_NE(finances, nullptr);
    std::map<QString, QString> vus;
    ASSERT_TRUE(attendre([&] {
        vus = cartes_de(*finances);
        return !finances->en_chargement() && vus.contains(QStringLiteral("À REMBOURSER"));
    })) << vus.size();
    EXPECT_EQ(vus[QStringLiteral("ATTENDU SUR L'ANNÉE")], f(attendu.du));
    EXPECT_EQ(vus[QStringLiteral("DÉJÀ VERSÉ")], f(attendu.paye));
    EXPECT_EQ(vus[QStringLiteral("RESTE À RECOUVRER")], f(attendu.reste));
    EXPECT_EQ(vus[QStringLiteral("TROP-PERÇU")], f(attendu.credit));
    EXPECT_EQ(vus[QStringLiteral("À REMBOURSER")], f(attendu.a_rembourser));
    EXPECT_EQ(attendu.du - attendu.paye, attendu.reste - attendu.credit);
}

inline soutien::InstanceDemo::Reponse ecrire(const QString& chemin, const Json& corps) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    return i.appeler(QStringLiteral("PATCH"), chemin, corps, i.jeton());
}

// The column of the list headed `titre`, -1 when none.
inline int colonne_de(const ressource::EcranRessource& liste, const QString& titre) {
    for (int c = 0; c < liste.tableau->model()->columnCount(); ++c)
        if (tableau::titre_de_la_colonne(liste.tableau, c).compare(titre, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// The list of a menu code shown, its rows read.
inline ressource::EcranRessource* liste_de(espace::Espace& e, const QString& code) {
    if (!parcours::ouvrir_le_code(e, code)) return nullptr;
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (liste && !attendre([&] { return !liste->en_chargement() && !liste->lignes.empty(); })) return nullptr;
    return liste;
}

// Each class's « EFFECTIF » as the « Classes » list shows it, by class id.
inline std::map<QString, QString> effectifs_montres(espace::Espace& e) {
    std::map<QString, QString> vus;
    ressource::EcranRessource* classes = liste_de(e, QStringLiteral("r:classes"));
    EXPECT_NE(classes, nullptr);
    if (!classes) return vus;
    const int c = colonne_de(*classes, QStringLiteral("Effectif"));
    EXPECT_GE(c, 0);
    if (c < 0) return vus;
    for (const Json& l : classes->lignes) {
        const int r = soutien::rang_de_la_ligne(*classes, texte_de(l, "id"));
        if (r >= 0) vus[texte_de(l, "id")] = soutien::texte_de_cellule(classes->tableau, r, c);
    }
    return vus;
}

// The figure of the home's card `libelle`; empty when no card says it.
inline QString carte_de(const accueil::EcranAccueil& ecran, const QString& libelle) {
    for (QWidget* w : ecran.bord->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w); c && c->etiquette->text() == libelle.toUpper())
            return c->valeur->text();
    return {};
}

}  // namespace chiffres_du_sejour
