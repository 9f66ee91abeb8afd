// CTest label: actions
// Every decision address of the catalogue on a running instance: served (an unknown row is 404,
// not an unknown address), refused without its rights with the sentence the workstation shows,
// refused when the row's state forbids it, answering the row (the same row again when the
// decision is replayed), and the lists a list decision makes under the key the catalogue names.
#include "catalogue/ressources.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <set>

using soutien::InstanceDemo;

namespace {

// Built on the first call and shared by both tests when they run in one process: accounts opened
// and rows decided on earlier stay as they were left for whatever comes after.
InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

// Creates the account, then logs in with the same password to get its token. Nothing is asserted
// here: an answer without `access` gives an empty token, and the caller's expectations fail
// instead.
QString jeton_de(const char* identifiant, const Json& droits) {
    demo().creer_compte(Json{{"identifiant", identifiant}, {"mot_de_passe", "m0t-de-passe"}, {"droits", droits}});
    const auto r = demo().appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                  Json{{"username", identifiant}, {"password", "m0t-de-passe"}});
    return QString::fromStdString(r.json.value("access", ""));
}

// The rows of a resource, every page.
std::vector<Json> lignes(const QString& nom, const QString& jeton) {
    const auto r = demo().appeler(
        QStringLiteral("GET"), QStringLiteral("/ressources/") + nom + QStringLiteral("/?taille=1000"), nullptr, jeton);
    std::vector<Json> l;
    // An answer without `results` gives an empty list, so a refused read shows up as a row not
    // found in the callers' assertions.
    for (const Json& e : r.json.value("results", Json::array())) l.push_back(e);
    return l;
}

// The first row, in the order the API lists them, whose field equals the value, or an empty id
// when none does; callers assert on that before building an address from it.
QString premier(const QString& nom, const char* cle, const Json& valeur, const QString& jeton) {
    for (const Json& l : lignes(nom, jeton))
        if (valeurs::champ(l, cle) == valeur) return valeurs::texte_de(l, "id");
    return QString();
}

// The same among the rows of the open years (a closed year's rows take no action).
QString premier_ouvert(const QString& nom, const char* cle, const Json& valeur, const QString& jeton) {
    // The closed years' ids are gathered first, so that each row is then judged on its own
    // `annee_scolaire` without another request.
    std::set<QString> closes;
    for (const Json& a : lignes(QStringLiteral("annees-scolaires"), jeton))
        if (valeurs::champ(a, "cloturee") == true) closes.insert(valeurs::texte_de(a, "id"));
    for (const Json& l : lignes(nom, jeton))
        if (valeurs::champ(l, cle) == valeur && !closes.count(valeurs::texte_de(l, "annee_scolaire")))
            return valeurs::texte_de(l, "id");
    return QString();
}

}  // namespace

// Each address is called twice with an empty body: first by an account holding only `familles`,
// then by the direction, whose answer shows that the address exists.
TEST(Decisions, chaque_adresse_est_servie_et_gardee_par_ses_droits) {
    InstanceDemo& instance = demo();
    const QString direction = instance.jeton();
    const QString sans_droit = jeton_de("essai-accueil", Json::array({"familles"}));
    // Keyed by method and address: an address listed under several resources is tried once, for
    // the first that names it, and that resource's name is the one expected in the messages.
    std::set<std::pair<QString, QString>> vues;
    int adresses = 0;
    for (const ressources::Ressource& r : ressources::CATALOGUE()) {
        for (const ressources::Action& a : r.actions) {
            // The plain address of a row is left out: it serves the ordinary reading and writing
            // of rows, not a decision of its own.
            const bool generique = a.url == QStringLiteral("/ressources/") + r.nom + QStringLiteral("/{id}/");
            if (generique || !vues.insert({a.methode, a.url}).second) continue;
            ++adresses;
            // The catalogue is const and `replace` works in place, hence the copy.
            const QString adresse = QString(a.url).replace(QStringLiteral("{id}"), QStringLiteral("inconnue"));
            const auto refus = instance.appeler(a.methode, adresse, Json::object(), sans_droit);
            // The refusal is expected only when the action asks for rights and `familles` is not
            // among them. It must be 403 even for the row `inconnue`, so rights are checked before
            // the row is looked up.
            if (!a.droits.isEmpty() && !a.droits.contains(QStringLiteral("familles"))) {
                EXPECT_EQ(refus.statut, 403) << a.url.toStdString();
                EXPECT_EQ(refus.json.value("detail", ""), "Votre profil ne permet pas « " + a.libelle.toStdString() +
                                                              " » sur « " + r.nom.toStdString() + " ».")
                    << a.url.toStdString();
            }
            const auto reponse = instance.appeler(a.methode, adresse, Json::object(), direction);
            if (a.url.contains(QStringLiteral("{id}"))) {
                // An unserved address could also answer 404; the sentence naming the row and the
                // resource is what tells the two apart.
                EXPECT_EQ(reponse.statut, 404) << a.url.toStdString();
                EXPECT_EQ(reponse.json.value("detail", ""),
                          "Aucun enregistrement « inconnue » dans « " + r.nom.toStdString() + " ».")
                    << a.url.toStdString();
            } else if (a.champs.isEmpty()) {
                // With no `{id}` and no fields to give, the empty body is a complete request: the
                // decision really runs on the shared instance.
                EXPECT_EQ(reponse.statut, 200) << a.url.toStdString();
            } else {
                // A list decision without its values: the fields to correct.
                EXPECT_EQ(reponse.statut, 400) << a.url.toStdString();
                EXPECT_TRUE(reponse.json.contains("champs")) << a.url.toStdString();
            }
        }
    }
    // A floor on the addresses tried, so that an empty or badly filtered catalogue cannot pass by
    // looping over nothing.
    EXPECT_GE(adresses, 30);
}

TEST(Decisions, etats_rejeu_et_listes_rendues) {
    InstanceDemo& instance = demo();
    const QString j = instance.jeton();
    const auto poser = [&](const QString& adresse, const Json& corps = Json::object()) {
        return instance.appeler(QStringLiteral("POST"), adresse, corps, j);
    };
    // `attendu` is read according to `statut`: with 200 it is the new value of the field `cle`,
    // otherwise the `message` of the refusal.
    struct Cas {
        QString ressource;
        const char* cle;
        Json etat;      // the state of the row taken
        QString verbe;  // the address's last segment
        Json corps;
        int statut;
        std::string attendu;  // the row's state after, or the refusal's message
    };
    // The order counts. The refused `contre-passer` must leave its entry in `brouillard`, where
    // the `valider` after it can still find one; the cancelled sale uses up one `payee` row, and
    // the stock check below needs another.
    const std::vector<Cas> cas = {
        {QStringLiteral("transactions-wave"), "statut", "echouee", QStringLiteral("confirmer"), Json::object(), 409,
         "Cette transaction a été rejetée : elle ne se confirme plus."},
        {QStringLiteral("transactions-wave"), "statut", "reussie", QStringLiteral("rejeter"), Json{{"motif", "x"}}, 409,
         "Cette transaction est confirmée : elle ne se rejette plus."},
        {QStringLiteral("transactions-wave"), "statut", "en_attente", QStringLiteral("confirmer"), Json::object(), 200,
         "reussie"},
        {QStringLiteral("ecritures"), "statut", "brouillard", QStringLiteral("contre-passer"), Json::object(), 409,
         "Seule une écriture validée se contre-passe : un brouillon se corrige ou se supprime."},
        {QStringLiteral("ecritures"), "statut", "brouillard", QStringLiteral("valider"), Json::object(), 200,
         "validee"},
        {QStringLiteral("ventes"), "statut", "payee", QStringLiteral("annuler"), Json::object(), 200, "annulee"},
        {QStringLiteral("seances"), "statut", "valide", QStringLiteral("rejeter"), Json{{"motif", "x"}}, 409,
         "Cette séance est validée : elle ne se rejette plus."},
    };
    for (const Cas& c : cas) {
        // Looked up inside the loop, not beforehand, so that each case sees the states left by the
        // cases before it.
        const QString id = premier_ouvert(c.ressource, c.cle, c.etat, j);
        ASSERT_FALSE(id.isEmpty()) << c.ressource.toStdString() << " " << c.etat.dump();
        // Sessions take their decisions under their own root, the other resources under
        // `/ressources/`.
        const QString racine = c.ressource == QLatin1String("seances")
                                   ? QStringLiteral("/seances/")
                                   : QStringLiteral("/ressources/") + c.ressource + QLatin1Char('/');
        const QString adresse = racine + id + QLatin1Char('/') + c.verbe + QLatin1Char('/');
        const auto r = poser(adresse, c.corps);
        ASSERT_EQ(r.statut, c.statut) << adresse.toStdString() << " " << r.corps.toStdString();
        if (c.statut != 200) {
            EXPECT_EQ(r.json.value("message", ""), c.attendu);
            continue;
        }
        EXPECT_EQ(valeurs::texte_de(r.json, c.cle), QString::fromStdString(c.attendu));
        // The same decision again: the row as it stands, unchanged.
        const auto encore = poser(adresse, c.corps);
        EXPECT_EQ(encore.statut, 200);
        // The whole answer is compared, not just the state: a replay that altered any returned
        // field would fail here.
        EXPECT_EQ(encore.json, r.json);
    }

    // A cancelled sale gives its quantity back to the product's stock.
    QString vente, produit;
    Json ligne;
    for (const Json& v : lignes(QStringLiteral("ventes"), j)) {
        const auto p = instance.appeler(
            QStringLiteral("GET"),
            QStringLiteral("/ressources/produits/") + valeurs::texte_de(v, "produit") + QLatin1Char('/'), nullptr, j);
        // A product whose stock is absent or null is passed over, since there would be no figure
        // to compare.
        if (valeurs::champ(v, "statut") == Json("payee") && p.json.value("stock_actuel", Json()).is_number_integer()) {
            vente = valeurs::texte_de(v, "id");
            produit = valeurs::texte_de(v, "produit");
            // Copied, because the list that `v` refers to ends with the loop and the quantity is
            // read after it.
            ligne = v;
            break;
        }
    }
    ASSERT_FALSE(vente.isEmpty());
    // Asks the API again at each call, so the figures before and after the cancellation are both
    // fresh.
    const auto stock = [&] {
        return instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/produits/") + produit + QLatin1Char('/'),
                     nullptr, j)
            .json.value("stock_actuel", 0LL);
    };
    const long long avant = stock();
    ASSERT_EQ(poser(QStringLiteral("/ressources/ventes/") + vente + QStringLiteral("/annuler/")).statut, 200);
    // With 12 in stock and a sale of 3, the cancellation must leave 15.
    EXPECT_EQ(stock(), avant + ligne.value("quantite", 0LL));

    // A pupil's account: named from the pupil, the same when opened again; from an e-mail when given.
    const std::vector<Json> eleves = lignes(QStringLiteral("eleves"), j);
    ASSERT_GE(eleves.size(), 2u);
    const QString compte =
        QStringLiteral("/ressources/eleves/") + valeurs::texte_de(eleves[0], "id") + QStringLiteral("/ouvrir-compte/");
    const auto ouvert = poser(compte);
    ASSERT_EQ(ouvert.statut, 200) << ouvert.corps.toStdString();
    const std::string identifiant = ouvert.json.value("identifiant", "");
    EXPECT_NE(identifiant.find('.'), std::string::npos) << identifiant;
    EXPECT_EQ(ouvert.json.value("id", ""), eleves[0].value("id", ""));
    // The account already exists, so the e-mail given now does not rename it.
    EXPECT_EQ(poser(compte, Json{{"email", "autre@ecole.example"}}).json.value("identifiant", ""), identifiant);
    // This needs a second pupil, as the first keeps his identifier. The spaces around the address
    // must be trimmed before it becomes the identifier.
    EXPECT_EQ(poser(QStringLiteral("/ressources/eleves/") + valeurs::texte_de(eleves[1], "id") +
                        QStringLiteral("/ouvrir-compte/"),
                    Json{{"email", " awa@ecole.example "}})
                  .json.value("identifiant", ""),
              "awa@ecole.example");

    // Generating a month twice makes its payslips once.
    const QDate jour = instance.horloge().date();
    // Two years ahead of the instance's clock (March 2026 gives March 2028), because the count
    // below only holds for a month that has no payslips yet.
    const Json mois = Json{{"mois", jour.month()}, {"annee", jour.year() + 2}};
    const auto premiere = poser(QStringLiteral("/ressources/fiches-paie/generer/"), mois);
    ASSERT_EQ(premiere.statut, 200);
    const Json& fiches = premiere.json["fiches"];
    ASSERT_TRUE(fiches.is_array());
    EXPECT_GE(fiches.size(), 2u);
    // On a first run every payslip returned is a new one, so the count and the list agree.
    EXPECT_EQ(premiere.json.value("generees", 0LL), static_cast<long long>(fiches.size()));
    for (const Json& f : fiches) {
        EXPECT_EQ(f.value("montant_net", 0LL), f.value("montant_brut", 0LL) - f.value("retenues", 0LL));
        EXPECT_FALSE(f.value("beneficiaire_nom", "").empty());
    }
    // The default of -1 keeps a missing `generees` from passing for the expected 0.
    EXPECT_EQ(poser(QStringLiteral("/ressources/fiches-paie/generer/"), mois).json.value("generees", -1LL), 0);
    // Month 13 is out of range, and the refusal must name `mois` among the fields to correct.
    const auto faux = poser(QStringLiteral("/ressources/fiches-paie/generer/"), Json{{"mois", 13}, {"annee", 2026}});
    EXPECT_EQ(faux.statut, 400);
    EXPECT_TRUE(faux.json["champs"].contains("mois"));

    // A closed year's period stays locked.
    for (const Json& a : lignes(QStringLiteral("annees-scolaires"), j)) {
        if (valeurs::champ(a, "cloturee") != Json(true)) continue;
        // `premier`, not `premier_ouvert`, which would skip the very rows wanted here.
        const QString periode = premier(QStringLiteral("periodes"), "annee_scolaire", a["id"], j);
        ASSERT_FALSE(periode.isEmpty());
        const auto r = poser(QStringLiteral("/ressources/periodes/") + periode + QStringLiteral("/deverrouiller/"));
        EXPECT_EQ(r.statut, 409);
        EXPECT_EQ(r.json.value("message", ""),
                  "L'année scolaire " + a.value("libelle", "") + " est close : ses périodes restent verrouillées.");
        // One closed year is enough; the others are not tried.
        break;
    }
}
