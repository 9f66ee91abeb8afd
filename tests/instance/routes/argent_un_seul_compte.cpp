// CTest label: argent_un_seul_compte
// What a family's payments cover, instalment by instalment, read the same on every view of the
// instance and on the workstation's charts rebuilt from its local copy. A September–July school
// with a discount takes payments as an office takes them (part of a month, several months at
// once, more than owed, a cancellation, a refund, a discount given after payments); after each
// step the unpaid list, the pupil's record (schedule, states, what is left), the class's payments
// (months, states, counters), « Finances », « Direction » and the ledger's cash are checked
// against this file's own reading of the API's rows: the registration fees then each billed
// month, a month the schooling less the discount over the months (the remainder on the last), a
// payment first to what it names and the rest to the next open instalments in order, late from
// the day after the due day. Then what makes no sense is refused at its field.
#include "soutien/ecole_argent_remise.h"
#include "soutien/instance_demo.h"

#include "regles/series/series.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using soutien::InstanceDemo;
using soutien::argent::demander;
using soutien::argent::texte;

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

using soutien::argent::entier;

using soutien::argent::Tranche;
using soutien::argent::tranches;

using soutien::argent::etat;

QString libelle_d_etat(const QString& e) {
    if (e == QLatin1String("soldee")) return QStringLiteral("Soldée");
    if (e == QLatin1String("partielle")) return QStringLiteral("Partielle");
    if (e == QLatin1String("retard")) return QStringLiteral("En retard");
    return QStringLiteral("À venir");
}

// ---- the sequence ----

class UnSeulCompte : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        jeton_ = new QString(demo().jeton());
        ecole_ = new soutien::EcoleRemise(soutien::creer_ecole_remise(
            demo(), *jeton_, QStringLiteral("Collège Kankou Moussa"), QStringLiteral("CKM"), 20000));
    }
    static void TearDownTestSuite() {
        delete ecole_;
        delete jeton_;
    }
    static QString* jeton_;
    static soutien::EcoleRemise* ecole_;

    const QString& jeton() const { return *jeton_; }
    const soutien::EcoleRemise& e() const { return *ecole_; }

    Json inscription(std::size_t k) const {
        return soutien::inscription_de(demo(), jeton(), e().ecole, e().ecole.eleves[k]);
    }
    std::vector<Json> paiements() const {
        std::vector<Json> v;
        for (const Json& p : soutien::argent::lignes(demo(), jeton(), QStringLiteral("encaissements"),
                                                     QStringLiteral("&ecole=") + e().ecole.ecole))
            if (texte(p, "ecole") == e().ecole.ecole) v.push_back(p);
        return v;
    }
    // Every view against this file's reading of the rows.
    void verifier(const std::string& etape) const;
};

QString* UnSeulCompte::jeton_ = nullptr;
soutien::EcoleRemise* UnSeulCompte::ecole_ = nullptr;

void UnSeulCompte::verifier(const std::string& etape) const {
    SCOPED_TRACE(etape);
    const std::vector<Json> versements = paiements();
    const QString id_ecole = e().ecole.ecole;
    std::vector<Json> inscriptions;
    std::vector<std::vector<Tranche>> attendu;
    for (std::size_t k = 0; k < e().ecole.eleves.size(); ++k) {
        inscriptions.push_back(inscription(k));
        attendu.push_back(tranches(inscriptions.back(), e().annee, versements));
    }
    // Today as the instance reads it.
    const QDate jour = demo().horloge().toUTC().date();
    ASSERT_TRUE(jour.isValid());

    // The unpaid list: every instalment late and not covered, with what is left of it.
    std::map<std::tuple<QString, long long, long long>, long long> dus_attendus, dus_listes;
    long long reste_ecole = 0;
    for (std::size_t k = 0; k < attendu.size(); ++k)
        for (const Tranche& t : attendu[k]) {
            reste_ecole += t.reste();
            if (t.reste() > 0 && jour > t.echeance)
                dus_attendus[{texte(inscriptions[k], "id"), t.mois, t.mois ? t.annee : 0}] = t.reste();
        }
    const Json impayes = demander(demo(), jeton(), "GET", "/impayes/?ecole=" + id_ecole);
    long long liste = 0;
    for (const Json& l : impayes["impayes"]) {
        const bool frais = texte(l, "type_paiement") == QLatin1String("inscription");
        dus_listes[{texte(l, "inscription"), frais ? 0 : entier(l, "mois"), frais ? 0 : entier(l, "annee")}] =
            entier(l, "montant");
        liste += entier(l, "montant");
    }
    EXPECT_EQ(dus_listes, dus_attendus);
    EXPECT_EQ(entier(impayes, "total_du"), liste);

    // The class's payments.
    const Json classe = demander(demo(), jeton(), "GET", "/classes/" + e().ecole.classe + "/paiements/");
    long long en_retard_classe = 0;
    for (std::size_t k = 0; k < attendu.size(); ++k) {
        SCOPED_TRACE("élève " + std::to_string(k));
        const std::vector<Tranche>& a = attendu[k];
        long long reste = 0, en_retard = 0;
        for (const Tranche& t : a) {
            reste += t.reste();
            if (t.reste() > 0 && jour > t.echeance) ++en_retard;
        }
        if (reste > 0 && en_retard > 0) ++en_retard_classe;

        // The record: the schedule instalment by instalment, its states, what is left.
        const Json fiche = demander(demo(), jeton(), "GET", "/eleves/" + e().ecole.eleves[k] + "/");
        EXPECT_EQ(entier(fiche, "reste_a_payer"), reste);
        const Json& echeancier = fiche["echeancier"];
        ASSERT_EQ(echeancier.size(), a.size());
        for (std::size_t n = 0; n < a.size(); ++n) {
            SCOPED_TRACE("échéance " + std::to_string(n));
            EXPECT_EQ(entier(echeancier[n], "montant_du"), a[n].du);
            EXPECT_EQ(entier(echeancier[n], "montant_verse"), a[n].verse);
            EXPECT_EQ(texte(echeancier[n], "statut"), libelle_d_etat(etat(a[n], jour)));
        }

        // The class's grid: its months, their states, the pupil's counters.
        Json ligne;
        for (const Json& l : classe["eleves"])
            if (texte(l, "eleve") == e().ecole.eleves[k]) ligne = l;
        ASSERT_TRUE(ligne.is_object());
        ASSERT_EQ(ligne["mois"].size() + 1, a.size());
        for (std::size_t n = 1; n < a.size(); ++n) {
            const Json& m = ligne["mois"][n - 1];
            SCOPED_TRACE("mois " + std::to_string(a[n].mois));
            EXPECT_EQ(entier(m, "du"), a[n].du);
            EXPECT_EQ(entier(m, "verse"), a[n].verse);
            EXPECT_EQ(texte(m, "etat"), etat(a[n], jour));
        }
        EXPECT_EQ(entier(ligne, "reste"), reste);
        EXPECT_EQ(entier(ligne, "en_retard"), en_retard);

        // The workstation's schedule from its local copy: the enrolment, its payments and the
        // year as the API lists them, without the instance.
        std::vector<Json> siens;
        for (const Json& v : versements)
            if (texte(v, "inscription") == texte(inscriptions[k], "id")) siens.push_back(v);
        const series::Donnees hors_ligne = series::echeancier_depuis_le_miroir(inscriptions[k], siens, e().annee, jour);
        ASSERT_EQ(hors_ligne.barres.size(), 2u);
        ASSERT_EQ(hors_ligne.barres[0].valeurs.size(), a.size());
        for (std::size_t n = 0; n < a.size(); ++n) {
            EXPECT_EQ(hors_ligne.barres[0].valeurs[n], static_cast<double>(a[n].du)) << "hors ligne, dû " << n;
            EXPECT_EQ(hors_ligne.barres[1].valeurs[n], static_cast<double>(a[n].verse)) << "hors ligne, versé " << n;
        }
    }
    EXPECT_EQ(entier(classe["bilan"], "en_retard"), en_retard_classe);
    EXPECT_EQ(entier(classe["bilan"], "reste"), reste_ecole);

    // The school's collection, month by month, from the local copy (« Direction »'s chart).
    const std::vector<series::Echeance> recouvrement =
        series::recouvrement_par_mois(inscriptions, versements, e().annee, jour);
    ASSERT_EQ(recouvrement.size(), attendu.front().size());
    for (std::size_t n = 0; n < recouvrement.size(); ++n) {
        long long du = 0, verse = 0;
        for (const auto& a : attendu) {
            du += a[n].du;
            verse += a[n].verse;
        }
        EXPECT_EQ(recouvrement[n].attendu, static_cast<double>(du)) << n;
        EXPECT_EQ(recouvrement[n].encaisse, static_cast<double>(verse)) << n;
    }

    // « Finances », « Direction » and the ledger's cash of the school.
    long long paye = 0;
    for (const Json& v : versements)
        if (texte(v, "statut") == QLatin1String("paye")) paye += entier(v, "montant");
    const Json finances = demander(demo(), jeton(), "GET", "/finances/?ecole=" + id_ecole);
    EXPECT_EQ(entier(finances, "reste_a_recouvrer"), reste_ecole);
    EXPECT_EQ(entier(finances, "total_paye"), paye);
    EXPECT_EQ(entier(demander(demo(), jeton(), "GET", "/direction/?ecole=" + id_ecole), "reste_a_recouvrer"),
              reste_ecole);
    long long caisse = 0;
    for (const Json& ec : soutien::argent::lignes(demo(), jeton(), QStringLiteral("ecritures"), "&ecole=" + id_ecole)) {
        if (texte(ec, "ecole") != id_ecole) continue;
        for (const Json& l : ec["lignes"])
            if (texte(l, "compte_numero").startsWith(QLatin1String("571")))
                caisse += entier(l, "debit") - entier(l, "credit");
    }
    EXPECT_EQ(caisse, paye) << "la caisse du grand livre et « Finances »";
}

TEST_F(UnSeulCompte, LesVersementsDUnGuichet) {
    const Json a = inscription(0), b = inscription(1);
    ASSERT_TRUE(a.is_object() && b.is_object());
    const QDate debut = QDate::fromString(texte(e().annee, "date_debut"), Qt::ISODate);
    const auto mois = [&](int rang) { return debut.addMonths(rang); };
    const auto payer = [&](const Json& i, long long montant, int rang) {
        const QDate m = mois(rang);
        return soutien::payer(demo(), jeton(), i, montant, rang < 0 ? 0 : m.month(), m.year(),
                              texte(i, "date_inscription").left(10));
    };
    verifier("avant tout versement");

    // The discount spread evenly: the months add up to the schooling less the discount, none of
    // them more than a franc apart before the last.
    {
        const std::vector<Tranche> t = tranches(a, e().annee, {});
        long long somme = 0;
        for (std::size_t n = 1; n < t.size(); ++n) {
            somme += t[n].du;
            if (n + 1 < t.size()) {
                EXPECT_EQ(t[n].du, t[1].du);
            }
        }
        EXPECT_EQ(somme, entier(a, "montant_scolarite") - entier(a, "remise"));
        EXPECT_GT(entier(a, "remise"), 0);
    }

    const long long mensualite = tranches(a, e().annee, {})[1].du;
    payer(a, 5000, 0);
    verifier("une part de septembre");
    payer(a, mensualite * 2 + mensualite / 2, 1);
    verifier("deux mois et demi nommant octobre");
    const Json tout = payer(b, 7500 + 12500 * 11 + 10000, 2);
    verifier("plus que tout ce qui est dû");
    payer(a, 7500, -1);
    verifier("les frais d'inscription");

    // A cancellation, then a refund written as the API takes it.
    std::vector<Json> siens;
    for (const Json& v : paiements())
        if (texte(v, "inscription") == texte(a, "id") && entier(v, "montant") == 5000) siens.push_back(v);
    ASSERT_EQ(siens.size(), 1u);
    demander(demo(), jeton(), "POST", "/ressources/encaissements/" + texte(siens.front(), "id") + "/annuler/");
    verifier("une annulation");
    demander(demo(), jeton(), "PATCH", "/ressources/encaissements/" + texte(tout, "id") + "/",
             Json{{"statut", "rembourse"}});
    verifier("un remboursement");

    // A discount given after payments: the months still to pay are smaller, every one alike.
    payer(b, 30000, 0);
    demander(demo(), jeton(), "PATCH", "/ressources/inscriptions/" + texte(b, "id") + "/", Json{{"remise", 11000}});
    verifier("une remise après des versements");
}

// ---- what makes no sense ----

struct Absurde {
    const char* nom;
    const char* champ;  // where the refusal is written
};

TEST_F(UnSeulCompte, CeQuiNaPasDeSensEstRefuseASonChamp) {
    const Json a = inscription(0);
    const QDate debut = QDate::fromString(texte(e().annee, "date_debut"), Qt::ISODate);
    const QDate fin = QDate::fromString(texte(e().annee, "date_fin"), Qt::ISODate);
    const auto versement = [&](long long montant, int mois, int annee) {
        return Json{{"inscription", a["id"]},
                    {"type_paiement", "mensualite"},
                    {"montant", montant},
                    {"mois", mois},
                    {"annee", annee},
                    {"mode_paiement", "especes"},
                    {"date_paiement", "2026-12-01"},
                    {"ecole", a["ecole"]}};
    };
    const auto periode = [&](const QDate& d, const QDate& f) {
        return Json{{"annee_scolaire", json::utf8(e().ecole.annee)},
                    {"nom", "Trimestre absurde"},
                    {"type_periode", "trimestre"},
                    {"ordre", 9},
                    {"date_debut", json::utf8(d.toString(Qt::ISODate))},
                    {"date_fin", json::utf8(f.toString(Qt::ISODate))}};
    };
    const std::vector<Json> coefficients = soutien::argent::lignes(demo(), jeton(), QStringLiteral("matieres-niveau"));
    ASSERT_FALSE(coefficients.empty());
    const std::vector<Json> niveaux = soutien::argent::lignes(demo(), jeton(), QStringLiteral("niveaux"));
    ASSERT_FALSE(niveaux.empty());
    Json double_coefficient{
        {"matiere", coefficients.front()["matiere"]}, {"niveau", coefficients.front()["niveau"]}, {"coefficient", 3}};
    if (!valeurs::vide(valeurs::champ(coefficients.front(), "filiere")))
        double_coefficient["filiere"] = coefficients.front()["filiere"];
    const QString ins = "/ressources/inscriptions/" + texte(a, "id") + "/";
    const QString cls = "/ressources/classes/" + e().ecole.classe + "/";
    const QDate avant = debut.addMonths(-1);

    struct Envoi {
        Absurde cas;
        QString methode, chemin;
        Json corps;
        QString ressource;  // whose rows must stay as they were
    };
    const std::vector<Envoi> envois = {
        {{"un versement de 0", "montant"},
         "POST",
         "/ressources/encaissements/",
         versement(0, debut.month(), debut.year()),
         "encaissements"},
        {{"un versement négatif", "montant"},
         "POST",
         "/ressources/encaissements/",
         versement(-7000, debut.month(), debut.year()),
         "encaissements"},
        {{"le mois 13", "mois"},
         "POST",
         "/ressources/encaissements/",
         versement(12500, 13, debut.year()),
         "encaissements"},
        {{"un mois hors de l'année", "mois"},
         "POST",
         "/ressources/encaissements/",
         versement(12500, avant.month(), avant.year()),
         "encaissements"},
        {{"une remise négative", "remise"}, "PATCH", ins, Json{{"remise", -5000}}, "inscriptions"},
        {{"une remise au-delà de la scolarité", "remise"}, "PATCH", ins, Json{{"remise", 999999}}, "inscriptions"},
        {{"une période finie avant d'avoir commencé", "date_fin"},
         "POST",
         "/ressources/periodes/",
         periode(debut.addDays(60), debut.addDays(10)),
         "periodes"},
        {{"une période hors de son année", "date_fin"},
         "POST",
         "/ressources/periodes/",
         periode(debut.addDays(10), fin.addMonths(2)),
         "periodes"},
        {{"un second coefficient", "matiere"},
         "POST",
         "/ressources/matieres-niveau/",
         double_coefficient,
         "matieres-niveau"},
        {{"une capacité négative", "capacite"}, "PATCH", cls, Json{{"capacite", -3}}, "classes"},
        {{"un sigle déjà pris", "sigle"},
         "POST",
         "/ressources/ecoles/",
         Json{{"nom", "Collège du même sigle"},
              {"sigle", "CKM"},
              {"cycles", Json::array({niveaux.front()["cycle"]})},
              {"telephone", "+223 20 00 00 01"},
              {"annee_libelle", "2026"},
              {"annee_date_debut", "2026-01-05"},
              {"annee_date_fin", "2026-12-18"}},
         "ecoles"},
    };
    for (const Envoi& x : envois) {
        SCOPED_TRACE(x.cas.nom);
        const std::vector<Json> avant_envoi = soutien::argent::lignes(demo(), jeton(), x.ressource);
        const auto r = demo().appeler(x.methode, x.chemin, x.corps, jeton());
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        const Json& phrase = valeurs::champ(valeurs::champ(r.json, "champs"), x.cas.champ);
        ASSERT_TRUE(phrase.is_array() && !phrase.empty()) << r.corps.toStdString();
        EXPECT_FALSE(texte(Json{{"p", phrase.front()}}, "p").isEmpty());
        EXPECT_EQ(soutien::argent::lignes(demo(), jeton(), x.ressource), avant_envoi) << "rien n'est écrit";
    }
}

}  // namespace
