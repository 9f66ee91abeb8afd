// CTest label: documents_suite
// The documents the demo instance hands out, read back by QtPdf's text layer as a family reads
// them: the report card with its averages in French figures and its hours of absence, the receipt
// drawn as a receipt (the school, its number, the amount in figures and in words, the day written
// dd/MM/yyyy), the class's sheet laid out as a document; and the seeded payslips, whose net is
// their salary and bonus less the deductions, on the list and on the person's record alike.
#include "regles/compta/en_lettres.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>

#include <memory>
#include <set>

namespace {

using litteral::u;

class DocumentsFr : public ::testing::Test {
protected:
    static inline std::unique_ptr<soutien::InstanceDemo> instance;
    static inline QString jeton;
    static inline std::unique_ptr<api::client::ClientApi> client;
    static void SetUpTestSuite() {
        instance = std::make_unique<soutien::InstanceDemo>();
        jeton = instance->jeton();
        client = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
    }
    static void TearDownTestSuite() {
        client.reset();
        instance.reset();
    }

    // Every row of a resource.
    static std::vector<Json> de(const QString& nom) { return soutien::toutes(*client, nom); }
    // The text of every page of the PDF at `chemin`, joined with blanks; empty when it is no PDF.
    static QString texte(const QString& chemin, int* pages = nullptr) {
        const auto r = instance->appeler(u("GET"), chemin, nullptr, jeton);
        EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.left(200).toStdString();
        QBuffer tampon;
        tampon.setData(r.corps);
        tampon.open(QIODevice::ReadOnly);
        QPdfDocument d;
        d.load(&tampon);
        if (d.status() != QPdfDocument::Status::Ready) return {};
        if (pages) *pages = d.pageCount();
        QString t;
        for (int p = 0; p < d.pageCount(); ++p) t += d.getAllText(p).text() + QLatin1Char(' ');
        return t.simplified();
    }
};

QString t(const Json& l, const char* k) { return valeurs::texte_ou_vide(l, k); }

// A figure with a decimal point as no French document writes one: "11.25".
const QRegularExpression POINT_DECIMAL(QStringLiteral("\\b\\d+\\.\\d\\d\\b"));

}  // namespace

TEST_F(DocumentsFr, le_bulletin_ecrit_ses_moyennes_a_la_francaise_et_ses_heures_d_absence) {
    const std::vector<Json> absences = de(u("absences"));
    std::map<QString, Json> periodes;
    for (const Json& p : de(u("periodes"))) periodes[soutien::id(p["id"])] = p;
    // The report card whose pupil missed the most hours within its term: its figure is not a zero
    // that an empty field could pass for.
    Json choisi;
    long long heures_choisies = -1;
    for (const Json& b : de(u("bulletins"))) {
        if (!valeurs::reel(valeurs::champ(b, "moyenne"))) continue;
        const Json& p = periodes[soutien::id(b["periode"])];
        long long heures = 0;
        for (const Json& a : absences) {
            const QString jour = t(a, "date").left(10);
            if (soutien::id(a["eleve"]) == soutien::id(b["eleve"]) && jour >= t(p, "date_debut") &&
                jour <= t(p, "date_fin"))
                heures += soutien::n(a, "heures");
        }
        if (heures > heures_choisies) {
            choisi = b;
            heures_choisies = heures;
        }
    }
    ASSERT_TRUE(choisi.is_object());
    ASSERT_GT(heures_choisies, 0);
    const QString bulletin = texte(u("/ressources/bulletins/") + soutien::id(choisi["id"]) + u("/pdf/"));
    const QString moyenne =
        QString::number(*valeurs::reel(valeurs::champ(choisi, "moyenne")), 'f', 2).replace(u'.', u',');
    // Out of the class's scale (20 unless the class says otherwise).
    QString sur = u("20");
    for (const Json& c : de(u("classes")))
        if (soutien::id(c["id"]) == soutien::id(choisi["classe"]))
            if (const std::optional<double> n = valeurs::reel(valeurs::champ(c, "note_sur")); n && *n > 0)
                sur = QString::number(*n);
    EXPECT_TRUE(bulletin.contains(u("Moyenne : ") + moyenne + u(" / ") + sur)) << bulletin.toStdString();
    EXPECT_TRUE(bulletin.contains(u("Absences : ") + QString::number(heures_choisies) + u(" h")))
        << bulletin.toStdString();
    EXPECT_FALSE(bulletin.contains(u("Absences : h"))) << bulletin.toStdString();
    EXPECT_FALSE(POINT_DECIMAL.match(bulletin).hasMatch()) << bulletin.toStdString();
    // The class's average and the grades table in decimal commas too.
    EXPECT_TRUE(QRegularExpression(u("Moyenne de la classe : \\d+,\\d\\d")).match(bulletin).hasMatch())
        << bulletin.toStdString();
}

TEST_F(DocumentsFr, le_recu_est_un_recu_et_la_fiche_de_classe_un_document) {
    std::map<QString, Json> ecoles;
    for (const Json& e : de(u("ecoles"))) ecoles[soutien::id(e["id"])] = e;
    std::map<QString, Json> inscriptions;
    for (const Json& i : de(u("inscriptions"))) inscriptions[soutien::id(i["id"])] = i;
    // Two receipts of amounts a receipt must write right: the largest and a small one.
    std::vector<Json> recus;
    for (const Json& p : de(u("encaissements")))
        if (!t(p, "numero_recu").isEmpty() && soutien::n(p, "montant") > 0) recus.push_back(p);
    ASSERT_GE(recus.size(), 2u);
    std::sort(recus.begin(), recus.end(),
              [](const Json& a, const Json& b) { return soutien::n(a, "montant") > soutien::n(b, "montant"); });
    for (const Json& p : {recus.front(), recus.back()}) {
        SCOPED_TRACE(t(p, "numero_recu").toStdString());
        const Json& inscription = inscriptions[soutien::id(p["inscription"])];
        QString ecole = soutien::id(p["ecole"]);
        if (ecole.isEmpty()) ecole = soutien::id(inscription["ecole"]);
        const QString nom_ecole = t(ecoles[ecole], "nom");
        ASSERT_FALSE(nom_ecole.isEmpty());
        const QString recu = texte(u("/ressources/encaissements/") + soutien::id(p["id"]) + u("/pdf/"));
        const QString jour = QDate::fromString(t(p, "date_paiement").left(10), Qt::ISODate).toString(u("dd/MM/yyyy"));
        for (const QString& attendu :
             {nom_ecole, u("Reçu de paiement"), u("N° ") + t(p, "numero_recu"), u("Date : ") + jour,
              u("Élève : ") + t(p, "eleve_nom"), en_lettres::_francs(p["montant"]),
              u("Arrêté à la somme de ") + en_lettres::devant_la_monnaie(p["montant"]) + u(" francs CFA.")})
            EXPECT_TRUE(recu.contains(attendu)) << attendu.toStdString() << " | " << recu.toStdString();
        // Never the row's columns as they are stored.
        for (const QString& brut :
             {t(p, "date_paiement").left(10), u("Montant : "), u("Mois : "), u("Encaissements · ")})
            EXPECT_FALSE(recu.contains(brut)) << brut.toStdString() << " | " << recu.toStdString();
    }

    // The class's sheet: the school, its title, its roll, every pupil once.
    Json classe;
    std::vector<Json> membres;
    // Its pupils: those whose class it is and those enrolled in it.
    const std::vector<Json> eleves = de(u("eleves"));
    for (const Json& c : de(u("classes"))) {
        std::set<QString> inscrits;
        for (const auto& [id, i] : inscriptions)
            if (soutien::id(i["classe"]) == soutien::id(c["id"])) inscrits.insert(soutien::id(i["eleve"]));
        std::vector<Json> m;
        for (const Json& e : eleves)
            if (soutien::id(e["classe"]) == soutien::id(c["id"]) || inscrits.count(soutien::id(e["id"])))
                m.push_back(e);
        if (!m.empty() && soutien::n(c, "tarif_mensuel") >= 1000) {
            classe = c;
            membres = m;
            break;
        }
    }
    ASSERT_TRUE(classe.is_object());
    int pages = 0;
    const QString fiche = texte(u("/ressources/classes/") + soutien::id(classe["id"]) + u("/fiche/"), &pages);
    EXPECT_EQ(pages, static_cast<int>((membres.size() + 39) / 40));
    for (const QString& attendu :
         {t(ecoles[soutien::id(classe["ecole"])], "nom"), u("Fiche de la classe ") + t(classe, "nom"),
          u("Effectif : ") + QString::number(membres.size()) + u(" élève"),
          u("Mensualité : ") + en_lettres::_francs(classe["tarif_mensuel"])})
        EXPECT_TRUE(fiche.contains(attendu)) << attendu.toStdString() << " | " << fiche.toStdString();
    for (const Json& e : membres)
        EXPECT_TRUE(fiche.contains(t(e, "nom").toUpper() + u(" ") + t(e, "prenom")))
            << t(e, "nom_complet").toStdString();
    EXPECT_FALSE(fiche.contains(u("Mensualité : ") + t(classe, "tarif_mensuel") + u(" "))) << fiche.toStdString();
}

TEST_F(DocumentsFr, le_net_des_fiches_de_paie_est_le_brut_primes_comprises_moins_les_retenues) {
    const std::vector<Json> fiches = de(u("fiches-paie"));
    ASSERT_FALSE(fiches.empty());
    int avec_prime = 0;
    for (const Json& f : fiches) {
        SCOPED_TRACE(soutien::id(f["id"]).toStdString());
        const long long brut = soutien::n(f, "montant_brut"), primes = soutien::n(f, "primes");
        const long long retenues = soutien::n(f, "retenues"), net = soutien::n(f, "montant_net");
        // The gross holds the bonus; the net is that gross less the deductions.
        EXPECT_EQ(net, brut - retenues);
        EXPECT_LE(net, brut);
        // The lines say the same: the earnings are the salary and the bonus, the deductions the
        // employee's parts, each of its base at its rate.
        long long gains = 0, parts = 0;
        for (const Json& l : f.value("lignes", Json::array())) {
            if (t(l, "nature") == u("gain")) {
                gains += soutien::n(l, "montant");
                continue;
            }
            parts += soutien::n(l, "montant_salarial");
            const auto taux = valeurs::reel(valeurs::champ(l, "taux_salarial"));
            if (taux && l.contains("base") && t(l, "code") != u("HEURES")) {
                EXPECT_NEAR(static_cast<double>(soutien::n(l, "montant_salarial")),
                            static_cast<double>(soutien::n(l, "base")) * *taux / 100.0, 1.0);
            }
        }
        if (f.value("lignes", Json::array()).empty()) continue;
        EXPECT_EQ(gains, brut);
        EXPECT_EQ(parts, retenues);
        avec_prime += primes > 0;
    }
    EXPECT_GT(avec_prime, 0);

    // A salaried person's record: each month's gross holds the bonus, so that no net stands above
    // its gross.
    QString personne;
    for (const Json& f : fiches)
        if (t(f, "beneficiaire_type") == u("personnel") && soutien::n(f, "primes") > 0)
            personne = soutien::id(f["beneficiaire"]);
    ASSERT_FALSE(personne.isEmpty());
    const auto fiche = instance->appeler(u("GET"), u("/personnel/") + personne + u("/"), nullptr, jeton);
    ASSERT_EQ(fiche.statut, 200);
    const auto chiffre = [](const Json& cellule) {
        QString s = t(cellule, "texte");
        s.remove(QRegularExpression(u("[^0-9]")));
        return s.toLongLong();
    };
    int mois = 0;
    for (const Json& onglet : fiche.json.value("onglets", Json::array()))
        for (const Json& bloc : onglet.value("blocs", Json::array()))
            if (t(bloc, "titre") == u("Fiches de paie"))
                for (const Json& rang : bloc.value("lignes", Json::array())) {
                    EXPECT_GE(chiffre(rang[1]), chiffre(rang[2])) << rang.dump();
                    ++mois;
                }
    EXPECT_GT(mois, 0);
}
