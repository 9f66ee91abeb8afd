// CTest label: relances
// Paying an overdue instalment from the unpaid list: the payments form asked of the workspace
// when the workstation has it (nothing written here), else the direct write: kept once per
// instalment while the instance is away (the waiting reference taken again), replayed into one
// payment that the list then no longer owes, a new reference afterwards; the registration fee's
// month 0, the instance's refusal, and the workspace without a queue. The list is opened from the
// accountant's menu, its rows clicked, « Encaisser » clicked or taken from a row's menu, F5 reads it
// again.
#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/acces/etablissement.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/etablissement/impayes.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
using soutien::InstanceDemo;

// The accountant's workspace over the instance, the unpaid list opened from his menu.
struct Caisse {
    soutien::Bureau poste;
    EcranImpayes* e = nullptr;
    Caisse(const InstanceDemo& instance, bool file, bool miroir)
        : poste(instance, QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT), QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE),
                soutien::OptionsBureau{.file = file, .miroir = miroir}) {
        ouvrir();
    }
    void ouvrir() { e = soutien::ouvrir_du_menu<EcranImpayes>(*poste.espace, QStringLiteral("impayes")); }
};

QString identifiant_de(const Impaye& l) {
    return QStringLiteral("encaissement:") + l.inscription + QLatin1Char(':') + l.type_paiement + QLatin1Char(':') +
           QString::number(l.mois) + QLatin1Char(':') + QString::number(l.annee);
}

// The instance's payments carrying `reference`.
int paiements_de_reference(api::client::ClientApi& client, const QString& reference) {
    int n = 0;
    for (const Json& p :
         client.pages(QStringLiteral("/ressources/encaissements/"),
                      {{QStringLiteral("ecole"), client.ecole}, {QStringLiteral("taille"), QStringLiteral("1000")}}))
        if (valeurs::texte_ou_vide(p, "reference_client") == reference) ++n;
    return n;
}

bool encore_du(const EcranImpayes& e, const Impaye& l) {
    for (const Impaye& x : e.lignes)
        if (identifiant_de(x) == identifiant_de(l)) return true;
    return false;
}

TEST(PaiementImpaye, avec_le_formulaire_l_espace_ouvre_les_encaissements_remplis_et_rien_ne_s_ecrit) {
    InstanceDemo instance;
    Caisse caisse(instance, true, true);
    ASSERT_NE(caisse.e, nullptr);
    EcranImpayes& e = *caisse.e;
    attente::FileDattente& file = *caisse.poste.file;
    ASSERT_GT(e.tableau->rowCount(), 0) << e.bandeau->texte().toStdString();
    ASSERT_TRUE(e.formulaire_disponible());
    soutien::cliquer_la_ligne(e.tableau, 0);
    ASSERT_TRUE(e.bouton->isEnabled());
    const Impaye l = e.lignes[0];

    QList<std::pair<QString, QVariantMap>> ouvertures;
    QObject::connect(&e, &EcranTableau::ouvrir_ressource, &e, [&](const QString& r, const QVariantMap& v) {
        ouvertures.append({r, v});
    });
    const long long avant = instance.requetes_servies();
    soutien::cliquer(e.bouton);
    ASSERT_EQ(ouvertures.size(), 1);
    EXPECT_EQ(ouvertures[0].first, QStringLiteral("encaissements"));
    const QVariantMap& d = ouvertures[0].second;
    // The workspace's mirror, pulled when it opened, holds the enrolment: its school comes too.
    const std::optional<Json> inscription = caisse.poste.miroir->lire(QStringLiteral("inscriptions"), l.inscription);
    ASSERT_TRUE(inscription.has_value());
    EXPECT_EQ(d.keys(), (QStringList{"annee", "ecole", "inscription", "mois", "montant", "type_paiement"}));
    EXPECT_EQ(d.value("ecole").toString(), valeurs::texte_ou_vide(*inscription, "ecole"));
    EXPECT_EQ(d.value("inscription").toString(), l.inscription);
    EXPECT_EQ(d.value("type_paiement").toString(), l.type_paiement);
    EXPECT_EQ(d.value("mois").toLongLong(), l.mois);
    EXPECT_EQ(d.value("annee").toLongLong(), l.annee);
    EXPECT_EQ(d.value("montant").toLongLong(), l.montant);
    EXPECT_FALSE(e.servi.has_value());  // read again at the next showing
    EXPECT_EQ(instance.requetes_servies(), avant);
    EXPECT_EQ(file.nombre(), 0);
    // The workspace opened the payments form: « Annuler » clicked, nothing written.
    formulaire::FormulaireRessource* f = nullptr;
    ASSERT_TRUE(soutien::attendre(
        [&] {
            for (formulaire::FormulaireRessource* x :
                 caisse.poste.espace->findChildren<formulaire::FormulaireRessource*>())
                if (x->isVisible() && !x->est_finie()) f = x;
            return f != nullptr;
        },
        10000));
    QPushButton* annuler = nullptr;
    for (QPushButton* b : f->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QStringLiteral("Annuler")) annuler = b;
    ASSERT_NE(annuler, nullptr);
    soutien::cliquer(annuler);
    EXPECT_EQ(file.nombre(), 0);

    // The same gesture from the row's menu; without the payments screen (the codes a workspace
    // without it hands over), the direct road.
    caisse.ouvrir();
    ASSERT_EQ(caisse.e, &e);
    e.poser_codes_ouvrables({QStringLiteral("r:eleves")});
    EXPECT_FALSE(e.formulaire_disponible());
    soutien::cliquer_la_ligne(e.tableau, 0);
    const QPoint ici = e.tableau->visualRect(e.tableau->model()->index(0, 0)).center();
    ASSERT_TRUE(soutien::prendre_l_entree(e.menu_contextuel(ici), QStringLiteral("Encaisser"), e.tableau, ici));
    EXPECT_EQ(ouvertures.size(), 1);
    EXPECT_EQ(e.retour->text(), QStringLiteral("Enregistré."));
    EXPECT_FALSE(encore_du(e, l));
}

TEST(PaiementImpaye, hors_ligne_un_seul_versement_attend_par_echeance_et_le_rejeu_en_fait_un_paiement) {
    InstanceDemo instance;
    Caisse caisse(instance, true, false);
    ASSERT_NE(caisse.e, nullptr);
    EcranImpayes& e = *caisse.e;
    attente::FileDattente& file = *caisse.poste.file;
    api::client::ClientApi& client = caisse.poste.client;
    ASSERT_GT(e.tableau->rowCount(), 1) << e.bandeau->texte().toStdString();
    const auto mensualite = std::find_if(e.lignes.begin(), e.lignes.end(), [](const Impaye& x) {
        return x.type_paiement == QLatin1String("mensualite");
    });
    const auto droit = std::find_if(e.lignes.begin(), e.lignes.end(),
                                    [](const Impaye& x) { return x.type_paiement == QLatin1String("inscription"); });
    ASSERT_NE(mensualite, e.lignes.end());
    ASSERT_NE(droit, e.lignes.end());
    const int rang = static_cast<int>(mensualite - e.lignes.begin());
    const Impaye l = *mensualite;
    const Impaye frais = *droit;
    ASSERT_EQ(frais.mois, 0);
    const int rang_frais = static_cast<int>(droit - e.lignes.begin());
    soutien::cliquer_la_ligne(e.tableau, rang);
    QList<std::pair<bool, QString>> etats;
    QObject::connect(&e, &ecran::EcranMetier::reseau, &e, [&](bool en_ligne, const QString& detail) {
        etats.append({en_ligne, detail});
    });

    ASSERT_EQ(instance.arreter(), 0);
    soutien::cliquer(e.bouton);
    ASSERT_EQ(file.nombre(), 1);
    const attente::Operation premiere = file.file().front();
    EXPECT_EQ(premiere.identifiant, identifiant_de(l));
    EXPECT_EQ(premiere.libelle, QStringLiteral("Versement ") + l.eleve + QStringLiteral(" — ") + l.libelle);
    EXPECT_EQ(premiere.url, QStringLiteral("/encaissements/"));
    const QString reference = valeurs::texte_ou_vide(premiere.corps, "reference_client");
    EXPECT_FALSE(QUuid::fromString(reference).isNull());
    EXPECT_EQ(valeurs::entier_ou(premiere.corps["montant"], -1), l.montant);
    EXPECT_EQ(valeurs::texte_ou_vide(premiere.corps, "mode_paiement"), QStringLiteral("especes"));
    EXPECT_EQ(e.retour->text(),
              QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));
    ASSERT_FALSE(etats.isEmpty());
    EXPECT_EQ(etats.back(), (std::pair<bool, QString>{false, QStringLiteral("écriture gardée sur ce poste")}));
    // The list, read again offline from the kept copy, still owes it; a second click replaces.
    ASSERT_GT(e.tableau->rowCount(), rang);
    soutien::cliquer_la_ligne(e.tableau, rang);
    ASSERT_EQ(e.lignes[static_cast<std::size_t>(rang)], l);
    soutien::cliquer(e.bouton);
    ASSERT_EQ(file.nombre(), 1);
    EXPECT_EQ(valeurs::texte_ou_vide(file.file().front().corps, "reference_client"), reference);

    // A registration fee keeps 0 in the month's place.
    ASSERT_EQ(e.lignes[static_cast<std::size_t>(rang_frais)], frais);
    soutien::cliquer_la_ligne(e.tableau, rang_frais);
    soutien::cliquer(e.bouton);
    ASSERT_EQ(file.nombre(), 2);
    const auto op = file.operation(QStringLiteral("encaissement:") + frais.inscription +
                                   QStringLiteral(":inscription:0:") + QString::number(frais.annee));
    ASSERT_TRUE(op.has_value());
    EXPECT_EQ(valeurs::entier_ou(op->corps["mois"], -1), 0);

    // Back online, the replay makes one payment of it, and the instalment is no longer owed.
    instance.redemarrer();
    const synchro::Rapport rapport = synchro::rejouer(client, file);
    EXPECT_EQ(rapport.envoyees, 2);
    EXPECT_EQ(file.nombre(), 0);
    EXPECT_EQ(paiements_de_reference(client, reference), 1);
    // The same payment replayed again (its answer lost) is recognised by its reference.
    Json encore = premiere.corps;
    client.post(QStringLiteral("/encaissements/"), encore);
    EXPECT_EQ(paiements_de_reference(client, reference), 1);
    soutien::actualiser(*caisse.poste.espace);
    EXPECT_FALSE(encore_du(e, l));
    EXPECT_FALSE(encore_du(e, frais));
    // Nothing waits any more: the next payment of that instalment is a new one.
    const QString suivante = _reference_de_rejeu(&file, identifiant_de(l));
    EXPECT_NE(suivante, reference);
    EXPECT_FALSE(QUuid::fromString(suivante).isNull());
}

TEST(PaiementImpaye, un_refus_se_dit_sans_file_ni_relecture_et_sans_file_rien_ne_part) {
    InstanceDemo instance;
    Caisse caisse(instance, false, false);
    ASSERT_NE(caisse.e, nullptr);
    EcranImpayes& e = *caisse.e;
    soutien::DossierTemporaire dossier;
    attente::FileDattente file(dossier.chemin(), QStringLiteral("comptable"));
    ASSERT_GT(e.tableau->rowCount(), 0) << e.bandeau->texte().toStdString();

    // Without a queue nothing leaves, even with the instance there.
    soutien::cliquer_la_ligne(e.tableau, 0);
    long long avant = instance.requetes_servies();
    soutien::cliquer(e.bouton);
    EXPECT_EQ(e.retour->text(), QStringLiteral("Aucune file locale sur cet espace : rien n'a été enregistré."));
    EXPECT_EQ(instance.requetes_servies(), avant);

    // An enrolment the instance does not know (no served row carries one, so the gesture is called
    // with it): refused, nothing kept, the list not read again.
    e.file = &file;
    Impaye inconnue = e.lignes[0];
    inconnue.inscription = QStringLiteral("inscription-inconnue");
    avant = instance.requetes_servies();
    essai::acces(e)._enregistrer_sans_miroir(inconnue);
    EXPECT_TRUE(e.retour->text().startsWith(QStringLiteral("Refusé : "))) << e.retour->text().toStdString();
    EXPECT_GT(e.retour->text().size(), QStringLiteral("Refusé : ").size());
    EXPECT_EQ(file.nombre(), 0);
    EXPECT_EQ(instance.requetes_servies(), avant + 1);  // the POST alone
}

}  // namespace
