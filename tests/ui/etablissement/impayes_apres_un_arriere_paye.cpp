// CTest label: un_jour_une_ecole
// « Impayés » of a school counts what its closed year is still owed as the rows say, after that
// debt is paid through the API and again after the payment is cancelled: from a fresh sign-in on
// Lomé (two schools of a group set up unlike the demo, October–July years, a closed 2025-2026
// with debts), the closed year's figure is read on the screen, then after a payment of Kossi's
// closed-year debt and a synchronisation (F9), then with the server stopped (the workstation
// reading what it kept), then after the payment's cancellation and a synchronisation. Each time
// it is what the test counts from the API's rows: each validated enrolment of that year, its fees
// and schooling less its discount, less its settled payments.
#include "ui/ressource/caisse_commun.h"
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/ecoles_lome_kinshasa.h"
#include "soutien/gestes_cadre.h"
#include "soutien/instance_arretee.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/selecteur_clavier.h"
#include "ui/etablissement/impayes.h"

#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using inscriptions_essai::attendre;
using inscriptions_essai::Poste;
using soutien::EcolesLomeKinshasa;

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }
long long n(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }

void preparer(soutien::InstanceDemo& i) { soutien::creer_ecoles_lome_kinshasa(i); }

std::vector<Json> toutes(Poste& p, const QString& ressource) {
    return soutien::toutes_les_lignes(p.instance, ressource);
}

// What the year's validated enrolments still owe, enrolment by enrolment, from the rows.
long long du_de_l_annee(Poste& p, const QString& annee) {
    std::map<QString, long long> paye;
    for (const Json& v : toutes(p, QStringLiteral("encaissements")))
        if (t(v, "statut") == QStringLiteral("paye")) paye[t(v, "inscription")] += n(v, "montant");
    long long du = 0;
    for (const Json& i : toutes(p, QStringLiteral("inscriptions"))) {
        if (t(i, "annee_scolaire") != annee || t(i, "statut") != QStringLiteral("validee")) continue;
        const long long scolarite = n(i, "montant_scolarite");
        const long long reste =
            n(i, "frais_inscription") + scolarite - std::clamp(n(i, "remise"), 0LL, scolarite) - paye[t(i, "id")];
        du += std::max(0LL, reste);
    }
    return du;
}

Json inscription_de(Poste& p, const QString& eleve, const QString& annee) {
    for (const Json& i : toutes(p, QStringLiteral("inscriptions")))
        if (t(i, "eleve") == eleve && t(i, "annee_scolaire") == annee) return i;
    return Json::object();
}

// The amount the screen says the closed year `libelle` is still owed; -1 when it says none.
long long du_affiche(const ui::etablissement::EcranImpayes& ecran, const QString& libelle) {
    if (!ecran.arrieres || !ecran.arrieres->isVisible()) return -1;
    const QString texte = ecran.arrieres->text();
    const QRegularExpression forme(QRegularExpression::escape(libelle) +
                                   QStringLiteral(" : \\d+ échéances · ([^;.]*)"));
    const QRegularExpressionMatch m = forme.match(texte);
    if (!m.hasMatch()) return -1;
    QString chiffres;
    for (const QChar c : m.captured(1))
        if (c.isDigit()) chiffres += c;
    return chiffres.isEmpty() ? -1 : chiffres.toLongLong();
}

// The screen of « Impayés » opened by the rail, as shown.
ui::etablissement::EcranImpayes* ouvrir_les_impayes(espace::Espace& e) {
    if (!parcours::ouvrir_le_code(e, QStringLiteral("impayes"))) return nullptr;
    ui::etablissement::EcranImpayes* ecran = nullptr;
    attendre([&] { return (ecran = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant())) != nullptr; });
    return ecran;
}

TEST(ImpayesApresUnArrierePaye, LeChiffreDeLAnneeCloseSuitSesVersements) {
    Poste p(preparer);
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const EcolesLomeKinshasa& g = soutien::creer_ecoles_lome_kinshasa(p.instance);
    const QString close = QString::fromUtf8(EcolesLomeKinshasa::CLOSE);
    const int rang = e.selecteur->findData(g.lome.ecole);
    ASSERT_GT(rang, 0);
    soutien::prendre(e.selecteur, rang, &e);
    ASSERT_TRUE(attendre([&] { return p.client->ecole == g.lome.ecole; }));

    const long long avant = du_de_l_annee(p, g.lome.annee_close);
    ASSERT_GT(avant, 20000);
    ui::etablissement::EcranImpayes* ecran = ouvrir_les_impayes(e);
    ASSERT_NE(ecran, nullptr);
    EXPECT_TRUE(attendre([&] { return du_affiche(*ecran, close) == avant; }))
        << "attendu " << avant << " : " << ecran->arrieres->text().toStdString();

    // 20 000 of Kossi's closed-year debt received today in the open exercise, through the API.
    const Json dette = inscription_de(p, g.kossi, g.lome.annee_close);
    ASSERT_FALSE(t(dette, "id").isEmpty());
    const Json corps{{"inscription", json::utf8(t(dette, "id"))},
                     {"type_paiement", "mensualite"},
                     {"mois", 5},
                     {"annee", 2026},
                     {"montant", 20000},
                     {"mode_paiement", "especes"},
                     {"annee_scolaire", json::utf8(g.lome.annee)},
                     {"date_paiement", json::utf8(p.instance.horloge().toUTC().date().toString(Qt::ISODate))}};
    const auto r = p.instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), corps,
                                      p.instance.jeton());
    ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    const QString versement = t(r.json, "id");
    const long long apres = du_de_l_annee(p, g.lome.annee_close);
    ASSERT_EQ(apres, avant - 20000);

    soutien::presser(e, Qt::Key_F9);
    EXPECT_TRUE(attendre([&] { return du_affiche(*ecran, close) == apres; }, 60000))
        << "après la synchronisation, attendu " << apres << " : " << ecran->arrieres->text().toStdString();

    // The server stopped: the workstation reads what it kept.
    {
        const soutien::Arret arret(p.instance.pid());
        api::client::Delais courts;
        courts.lecture = courts.ecriture = courts.attente = 2;
        p.client->poser_delais(courts);
        ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("finances")));
        ecran = ouvrir_les_impayes(e);
        ASSERT_NE(ecran, nullptr);
        EXPECT_TRUE(attendre([&] { return du_affiche(*ecran, close) == apres; }, 60000))
            << "hors ligne, attendu " << apres << " : " << ecran->arrieres->text().toStdString();
    }
    p.client->poser_delais(api::client::delais());

    // The payment cancelled through the API: the debt is whole again.
    const auto annule = p.instance.appeler(QStringLiteral("POST"),
                                           QStringLiteral("/ressources/encaissements/%1/annuler/").arg(versement),
                                           Json::object(), p.instance.jeton());
    ASSERT_EQ(annule.statut, 200) << annule.corps.toStdString();
    ASSERT_EQ(du_de_l_annee(p, g.lome.annee_close), avant);
    soutien::presser(e, Qt::Key_F9);
    EXPECT_TRUE(attendre([&] { return du_affiche(*ecran, close) == avant; }, 60000))
        << "après l'annulation, attendu " << avant << " : " << ecran->arrieres->text().toStdString();
}

}  // namespace
