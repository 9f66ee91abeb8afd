// CTest label: l_annee_close_est_close
// « Impayés » with the workspace's year chooser on the demo's closed 2025-2026 lists that year's own
// unpaid instalments, not the open year's: every line names an enrolment of the closed year, as
// the API's rows of the enrolments say, over the head's whole perimeter (both schools). The open
// year taken again lists its own.
#include "ui/ressource/caisse_commun.h"

#include "soutien/gestes_formulaire.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/impayes.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace caisse;

namespace {

bool regarder_l_annee(espace::Espace& e, const QString& libelle) {
    if (!e.selecteur_annee) return false;
    for (int i = 0; i < e.selecteur_annee->count(); ++i)
        if (e.selecteur_annee->itemText(i).contains(libelle)) return soutien::prendre_au_rang(e.selecteur_annee, i);
    return false;
}

// The year of each enrolment of the school, from the API's rows.
std::map<QString, QString> annee_des_inscriptions() {
    std::map<QString, QString> annee;
    for (const Json& i : lignes_du_serveur(QStringLiteral("inscriptions")))
        annee[texte_de(i, "id")] = texte_de(i, "annee_scolaire");
    return annee;
}

}  // namespace

TEST(ImpayesDUneAnneeClose, LesImpayesDeLAnneeCloseSontLesSiens) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    const QString ecole = poste.demo.client->ecole;
    // The closed year and the open one by their label, each with its row in every school viewed.
    QString close, ouverte;
    std::map<QString, std::set<QString>> ids;
    for (const Json& a : lignes_du_serveur(QStringLiteral("annees-scolaires"))) {
        if (!ecole.isEmpty() && texte_de(a, "ecole") != ecole) continue;
        if (valeurs::champ(a, "cloturee") == true && close.isEmpty()) close = texte_de(a, "libelle");
        if (valeurs::champ(a, "est_active") == true && ouverte.isEmpty()) ouverte = texte_de(a, "libelle");
        ids[texte_de(a, "libelle")].insert(texte_de(a, "id"));
    }
    ASSERT_FALSE(close.isEmpty());
    ASSERT_FALSE(ouverte.isEmpty());
    const std::map<QString, QString> annee_de = annee_des_inscriptions();

    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("impayes")));
    ui::etablissement::EcranImpayes* impayes = nullptr;
    ASSERT_TRUE(attendre([&] {
        impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
        return impayes && !impayes->lignes.empty();
    }));
    for (const QString& libelle : {close, ouverte}) {
        const std::set<QString>& siennes = ids[libelle];
        SCOPED_TRACE(libelle.toStdString());
        ASSERT_TRUE(regarder_l_annee(e, libelle));
        ASSERT_TRUE(attendre([&] {
            if (impayes->lignes.empty()) return false;
            for (const auto& l : impayes->lignes) {
                const auto it = annee_de.find(l.inscription);
                if (it == annee_de.end() || !siennes.count(it->second)) return false;
            }
            return true;
        })) << impayes->lignes.size()
            << " lignes, la première de l'inscription " << impayes->lignes.front().inscription.toStdString();
    }
}
