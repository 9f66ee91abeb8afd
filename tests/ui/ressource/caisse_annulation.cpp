// CTest label: bureau_usage
// Cancelling a settled payment as the office does it, on the demo school: the « Encaissements »
// screen opened from its panel entry, a settled row clicked, « Annuler le versement » clicked and
// confirmed in its dialog; the instance then holds the payment cancelled. A payment paid back is
// refused with the instance's own French sentence, and a refusal that carries no French sentence
// (an empty body, an English reason phrase, an HTML page) is told in French by its status.
#include "caisse_commun.h"

#include "api/client.h"
#include "soutien/serveur_brut.h"
#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

using namespace caisse;

namespace {

// The first row of the screen whose status is `statut`, -1 when none.
int rang_de_statut(const ressource::EcranRessource& ecran, const char* statut) {
    for (std::size_t r = 0; r < ecran.lignes.size(); ++r)
        if (texte_de(ecran.lignes[r], "statut") == QLatin1String(statut) && !texte_de(ecran.lignes[r], "id").isEmpty())
            return static_cast<int>(r);
    return -1;
}

// The payments screen opened from the panel, its rows shown.
ressource::EcranRessource* ouvrir_les_encaissements(espace::Espace& e) {
    if (!ouvrir_du_volet(e, QStringLiteral("Encaissements"))) return nullptr;
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (!ecran || !attendre([&] { return ecran->tableau->rowCount() > 0; })) return nullptr;
    return ecran;
}

// The row `rang` clicked, « Annuler le versement » clicked and its confirmation answered by its
// own button; what the screen's banner says afterwards.
QString annuler_par_l_ecran(espace::Espace& e, ressource::EcranRessource& ecran, int rang, QStringList& questions) {
    cliquer_la_ligne(ecran.tableau, rang);
    QPushButton* annuler = bouton(e, QStringLiteral("Annuler le versement"), 5000);
    if (!annuler) return QStringLiteral("(pas de bouton « Annuler le versement »)");
    modale::GuichetTemporaire guichet(repondre_par(QStringLiteral("Annuler le versement"), &questions));
    cliquer(annuler);
    QApplication::processEvents();
    return ecran.bandeau->texte();
}

}  // namespace

TEST(CaisseAnnulation, UnVersementPayeSAnnuleParLEcranEtLeServeurLeDitAnnule) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* ecran = ouvrir_les_encaissements(e);
    ASSERT_NE(ecran, nullptr);
    const int rang = rang_de_statut(*ecran, "paye");
    ASSERT_GE(rang, 0) << "the demo school has settled payments";
    const QString id = texte_de(ecran->lignes[static_cast<std::size_t>(rang)], "id");
    const QString eleve = texte_de(ecran->lignes[static_cast<std::size_t>(rang)], "eleve_nom");
    ASSERT_EQ(texte_de(ligne_du_serveur(QStringLiteral("encaissements"), id), "statut"), QStringLiteral("paye"));

    QStringList questions;
    const QString dit = annuler_par_l_ecran(e, *ecran, rang, questions);
    ASSERT_EQ(ecran->courant, id) << "the clicked row is the chosen one";
    EXPECT_TRUE(questions.contains(QStringLiteral("Annuler le versement sur « ") + eleve + QStringLiteral(" » ?")))
        << questions.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(dit.contains(QStringLiteral("Conflict"))) << dit.toStdString();
    EXPECT_EQ(dit, QStringLiteral("Annuler le versement : fait.")) << dit.toStdString();

    const Json lu = ligne_du_serveur(QStringLiteral("encaissements"), id);
    EXPECT_EQ(texte_de(lu, "statut"), QStringLiteral("annule")) << lu.dump();
    EXPECT_FALSE(texte_de(lu, "annule_le").isEmpty()) << lu.dump();
}

TEST(CaisseAnnulation, UnVersementRembourseEstRefuseEnFrancaisParLInstance) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* ecran = ouvrir_les_encaissements(e);
    ASSERT_NE(ecran, nullptr);
    const int rang = rang_de_statut(*ecran, "rembourse");
    ASSERT_GE(rang, 0) << "the demo school has a payment paid back";
    const QString id = texte_de(ecran->lignes[static_cast<std::size_t>(rang)], "id");

    QStringList questions;
    const QString dit = annuler_par_l_ecran(e, *ecran, rang, questions);
    EXPECT_TRUE(dit.startsWith(QStringLiteral("L'établissement a répondu : "))) << dit.toStdString();
    EXPECT_TRUE(dit.contains(QStringLiteral("remboursé"))) << dit.toStdString();
    EXPECT_FALSE(api::client::est_une_phrase_http(dit.section(QStringLiteral(" : "), 1))) << dit.toStdString();
    EXPECT_EQ(texte_de(ligne_du_serveur(QStringLiteral("encaissements"), id), "statut"), QStringLiteral("rembourse"));
}

// A server that refuses without a French sentence: the client's refusal is a French sentence
// chosen by the status, never the English reason phrase; a French `detail` is kept as it is.
TEST(CaisseAnnulation, UnRefusSansPhraseFrancaiseEstDitEnFrancaisParSonStatut) {
    struct Cas {
        int statut;
        const char* ligne_de_statut;
        QByteArray corps;
        const char* type;
        bool detail_francais;
    };
    const Cas cas[] = {
        {409, "409 Conflict", "", "application/json", false},
        {409, "409 Conflict", R"({"detail": ""})", "application/json", false},
        {422, "422 Unprocessable Entity", R"({"detail": "Unprocessable Entity"})", "application/json", false},
        {500, "500 Internal Server Error", "<html><body>Internal Server Error</body></html>", "text/html", false},
        {503, "503 Service Unavailable", R"({"detail": "service unavailable."})", "application/json", false},
        {502, "502 Bad Gateway", "", "text/plain", false},
        {409, "409 Conflict", R"({"detail": "Ce versement a déjà été annulé."})", "application/json", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ligne_de_statut + std::string(" ") + c.corps.toStdString());
        soutien::ServeurBrut serveur([&c](soutien::ServeurBrut&, int fd, const QByteArray&) {
            const QByteArray reponse = QByteArray("HTTP/1.1 ") + c.ligne_de_statut + "\r\nContent-Type: " + c.type +
                                       "\r\nContent-Length: " + QByteArray::number(c.corps.size()) +
                                       "\r\nConnection: close\r\n\r\n" + c.corps;
            soutien::ServeurBrut::ecrire(fd, reponse);
        });
        api::client::ClientApi client(QString::fromLatin1(serveur.adresse()) + QStringLiteral("/api/v1"));
        try {
            client.get(QStringLiteral("/ressources/encaissements/v1/"));
            ADD_FAILURE() << "no refusal";
        } catch (const ErreurApi& erreur) {
            EXPECT_EQ(erreur.statut, c.statut);
            const QString dit = ressource::_raison(erreur);
            EXPECT_FALSE(dit.trimmed().isEmpty());
            EXPECT_NE(dit, api::client::raison(c.statut)) << dit.toStdString();
            EXPECT_FALSE(api::client::est_une_phrase_http(dit)) << dit.toStdString();
            if (c.detail_francais) {
                EXPECT_EQ(dit, QStringLiteral("Ce versement a déjà été annulé."));
            } else
                EXPECT_EQ(dit, api::client::phrase_de_refus(c.statut)) << dit.toStdString();
        }
    }
}
