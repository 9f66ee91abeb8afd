// CTest label: rien_perdu_sur_une_ligne_lente
// A workstation of the demo school's head, opened by its unlock code while the instance was too
// slow to answer its start, and a payment taken from a pupil's record as a person takes it: the
// record opened by a double click, « Encaisser », the month, the year, the amount, « Espèces »
// and an observation typed through the keyboard. Beside them, what the server holds of it.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/jour_des_essais.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/poste_du_compte.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/formulaire.h"

#include <QComboBox>
#include <QPointer>

namespace par_son_code {

using formulaire::FormulaireRessource;

// Long enough that the window's first question waits in vain, and the unlock screen opens.
inline constexpr int LATENCE_AU_DEMARRAGE_MS = 20000;

// The window signed in once with its code and the school downloaded, closed, then started again
// while the instance answers in `LATENCE_AU_DEMARRAGE_MS`: « Poste verrouillé », the code typed,
// the workspace. The workspace's opening synchronisation is let to its end, then the instance
// answers after `latence_ms`.
inline espace::Espace* ouvrir_par_son_code(essai::Poste& poste, soutien::InstanceDemo& instance, int latence_ms) {
    poste.ouvrir();
    poste.entrer_avec_un_code();
    if (::testing::Test::HasFatalFailure()) return nullptr;
    poste.fenetre->close();
    poste.fenetre.reset();
    essai::laisser_passer();
    instance.poser_pannes(LATENCE_AU_DEMARRAGE_MS, 0, 0);
    Fenetre& f = poste.ouvrir();
    if (!essai::page<ui::verrou::EcranVerrou>(f)) {
        ADD_FAILURE() << "pas de poste verrouillé : " << poste.ce_que_dit_la_fenetre().toStdString();
        return nullptr;
    }
    poste.taper(essai::CODE);
    if (!soutien::attendre([&] { return poste.espace() != nullptr; }, 30000)) {
        ADD_FAILURE() << "le code n'ouvre pas l'espace : " << poste.ce_que_dit_la_fenetre().toStdString();
        return nullptr;
    }
    instance.poser_pannes(0, 0, 0);
    espace::Espace* e = poste.espace();
    // Heard again by the probe, then synchronised once.
    if (!soutien::attendre([&] { return e->barre->texte().contains(QStringLiteral("En ligne")); }, 120000)) {
        ADD_FAILURE() << "l'établissement n'est pas entendu : " << e->barre->texte().toStdString();
        return nullptr;
    }
    parcours::synchro_de_l_ouverture_finie(*e);
    instance.poser_pannes(latence_ms, 0, 0);
    return e;
}

// The payment form from the first record of « Élèves » that offers « Encaisser », filled and not
// saved: Mensualité, month 1, this year, `montant`, « Espèces », `observation`. nullptr (with the
// failure said) when a step could not be done.
inline FormulaireRessource* remplir_un_versement(espace::Espace& e, long long montant, const QString& observation) {
    auto* eleves = parcours::liste_par_le_rail(e, QStringLiteral("r:eleves"));
    if (!eleves) {
        ADD_FAILURE() << "pas d'Élèves";
        return nullptr;
    }
    fiche::FicheEleve* fiche = soutien::premiere_fiche_qui(
        e, *eleves, 15, [](fiche::FicheEleve& g) { return !g.bouton_encaisser->isHidden(); });
    if (!fiche) {
        ADD_FAILURE() << "pas de fiche où encaisser";
        return nullptr;
    }
    parcours::cliquer(fiche->bouton_encaisser);
    FormulaireRessource* form = nullptr;
    soutien::attendre(
        [&] {
            for (FormulaireRessource* f : e.findChildren<FormulaireRessource*>())
                if (f->isVisible() && !f->est_finie()) form = f;
            return form != nullptr;
        },
        30000);
    if (!form) {
        ADD_FAILURE() << "pas de formulaire";
        return nullptr;
    }
    auto* type = qobject_cast<QComboBox*>(form->widget(QStringLiteral("type_paiement")));
    if (!type || (type->currentData().toString() != QLatin1String("mensualite") &&
                  !parcours::choisir_au_clavier(type, type->findData(QStringLiteral("mensualite"))))) {
        ADD_FAILURE() << "pas de mensualité";
        return nullptr;
    }
    const std::vector<std::pair<const char*, QString>> champs = {
        {"mois", QStringLiteral("1")},
        {"annee", QString::number(soutien::aujourdhui_a_l_ecole().year())},
        {"montant", QString::number(montant)},
    };
    for (const auto& [cle, texte] : champs) {
        QWidget* w = form->widget(QString::fromLatin1(cle));
        if (!w || !parcours::tabuler_jusqu_a(w)) {
            ADD_FAILURE() << "champ " << cle;
            return nullptr;
        }
        QTest::keyClick(parcours::clavier(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(parcours::clavier(), texte);
    }
    auto* mode = qobject_cast<QComboBox*>(form->widget(QStringLiteral("mode_paiement")));
    if (!mode || !parcours::tabuler_jusqu_a(mode)) {
        ADD_FAILURE() << "pas de mode";
        return nullptr;
    }
    QTest::keyClicks(parcours::clavier(), QStringLiteral("Esp"));
    QWidget* note = form->widget(QStringLiteral("observation"));
    if (!note || !parcours::tabuler_jusqu_a(note)) {
        ADD_FAILURE() << "pas d'observation";
        return nullptr;
    }
    QTest::keyClicks(parcours::clavier(), observation);
    if (!form->manquants(form->corps_du_formulaire()).isEmpty()) {
        ADD_FAILURE() << "manque : " << form->manquants(form->corps_du_formulaire()).join(", ").toStdString();
        return nullptr;
    }
    return form;
}

// The server's payments that carry `observation`, as the head reads them.
inline int versements_de(const soutien::InstanceDemo& instance, const QString& observation) {
    int n = 0;
    for (const Json& v : soutien::toutes_les_lignes(instance, QStringLiteral("encaissements")))
        if (valeurs::texte_ou_vide(v, "observation") == observation) ++n;
    return n;
}

// The sign-in ended for good: the refresh token the workstation holds is revoked and every access
// token expires, as a sign-in revoked elsewhere or a token too old leaves it.
inline void finir_la_session(const soutien::InstanceDemo& instance, Fenetre& f) {
    instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/revoquer/"),
                     Json{{"refresh", json::utf8(f.client->jetons()->rafraichissement)}});
    instance.expirer_les_jetons();
}

}  // namespace par_son_code
