// CTest label: d_une_ecole_a_l_autre
// The dates of a pupil's stay, walked through the API on the Senegalese school (its year from
// October, the instance's clock moved through it) and on the demo's: a departure is never dated
// before his enrolment, before his last return, nor after today (the row and his dues then stay
// as they were); a month owed from an arrival, or a return, after the school's due day falls due
// on that day, not before him (the unpaid list, its `jours_retard`, the record's schedule and its
// status). Each expectation is computed here from the API's rows: the enrolment's day, the row's
// departures, the school's due day read from the months of an enrolment on the year's first day.
// Beside them, another school written on a pupil's row is refused at its field, never passed over.
#include "soutien/ecole_senegal.h"
#include "soutien/instance_a_l_horloge.h"
#include "soutien/instance_demo.h"
#include "soutien/sejour_attendu.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

using soutien::InstanceDemo;

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
QDate jour_de(const Json& l, const char* cle) { return soutien::jour_de_la_ligne(l, cle); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

struct Ecole {
    QString ecole, annee, classe;
    QDate debut, fin;
};

struct DatesDuSejour : soutien::InstanceALHorloge {
    Ecole e;

    // The school walked: the Senegalese one (the clock on its year's first day), or the demo's
    // first school with its open year.
    void ouvrir(bool senegal) {
        jeton = instance->jeton();
        if (senegal) {
            const soutien::EcoleSenegal* s = nullptr;
            try {
                s = &soutien::creer_ecole_senegal(*instance);
            } catch (const Erreur& erreur) {
                FAIL() << erreur.message().toStdString();
            }
            e = Ecole{s->ecole, s->annee, s->classe_a, s->debut, s->fin};
            fromagers = s;
            aller(s->debut);
            return;
        }
        std::optional<Json> annee;
        for (const Json& a : instance->lignes(QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "est_active") == true && !annee) annee = a;
        ASSERT_TRUE(annee);
        for (const Json& c : instance->lignes(QStringLiteral("classes")))
            if (e.classe.isEmpty() && texte(c, "annee_scolaire") == texte(*annee, "id") &&
                valeurs::entier_ou(valeurs::champ(c, "tarif_mensuel"), 0) > 0) {
                e.classe = texte(c, "id");
                e.ecole = texte(c, "ecole");
            }
        ASSERT_FALSE(e.classe.isEmpty());
        e.annee = texte(*annee, "id");
        e.debut = jour_de(*annee, "date_debut");
        e.fin = jour_de(*annee, "date_fin");
    }

    // A new pupil of the class, enrolled on `le`: his id and his enrolment's.
    std::pair<QString, QString> inscrire(const QDate& le, const char* prenom) const {
        const auto r = appeler("POST", QStringLiteral("/ressources/eleves/"),
                               Json{{"prenom", prenom},
                                    {"nom", "Sarr"},
                                    {"sexe", "M"},
                                    {"date_naissance", "2016-03-12"},
                                    {"classe", json::utf8(e.classe)},
                                    {"annee_scolaire", json::utf8(e.annee)},
                                    {"date_inscription", iso(le)},
                                    {"ecole", json::utf8(e.ecole)}});
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        const QString eleve = texte(r.json, "id");
        return {eleve, inscription_de(eleve)};
    }
    QString inscription_de(const QString& eleve) const {
        const Json f = lire(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        return texte(valeurs::champ(f, "inscription"), "id");
    }
    Json eleve(const QString& id) const {
        return lire(QStringLiteral("/ressources/eleves/") + id + QStringLiteral("/"));
    }
    Json inscription(const QString& id) const {
        return lire(QStringLiteral("/ressources/inscriptions/") + id + QStringLiteral("/"));
    }
    InstanceDemo::Reponse partir(const QString& id, const std::optional<QDate>& le) const {
        Json corps{{"is_active", false}};
        if (le) corps["date_depart"] = iso(*le);
        return appeler("PATCH", QStringLiteral("/ressources/eleves/") + id + QStringLiteral("/"), corps);
    }
    InstanceDemo::Reponse revenir(const QString& id) const {
        return appeler("PATCH", QStringLiteral("/ressources/eleves/") + id + QStringLiteral("/"),
                       Json{{"is_active", true}});
    }
    // What his record says he owes in all, his schedule summed.
    long long du_au_dossier(const QString& id) const {
        long long du = 0;
        const Json f = lire(QStringLiteral("/eleves/") + id + QStringLiteral("/"));
        for (const Json& l : valeurs::champ(f, "echeancier"))
            du += valeurs::entier_ou(valeurs::champ(l, "montant_du"), 0);
        return du;
    }

    // The school's due day of a month, read on the schedule of a pupil on the roll since before it
    // (none made here: the day of the month all the school's other months fall due on).
    int jour_d_echeance() const {
        const Json f = lire(QStringLiteral("/eleves/") + temoin + QStringLiteral("/"));
        for (const Json& l : valeurs::champ(f, "echeancier"))
            if (texte(l, "libelle").startsWith(QStringLiteral("Mensualité"))) return jour_de(l, "date_limite").day();
        ADD_FAILURE() << "aucune mensualité au dossier du témoin";
        return 1;
    }
    QString temoin;                                    // a pupil enrolled on the year's first day, never gone
    const soutien::EcoleSenegal* fromagers = nullptr;  // the Senegalese school, once made
};

// --- A departure's date ---

struct CasDepart {
    const char* nom;
    bool senegal;
};

struct DepartDate : DatesDuSejour, ::testing::WithParamInterface<CasDepart> {};

// A departure the day before his enrolment, the day after today, or before the day he came back
// is refused at its field with a sentence, and leaves his row and his dues as they were; on his
// enrolment's day, or on his return's day, it is taken.
TEST_P(DepartDate, JamaisAvantSonEntreeNiApresAujourdhui) {
    ouvrir(GetParam().senegal);
    if (HasFatalFailure()) return;
    // Enrolled ten days after the year's first day, the clock a month after.
    const QDate entree = e.debut.addDays(10);
    aller(entree.addMonths(1));
    const QDate jour = aujourdhui();
    ASSERT_LT(entree, jour);
    const auto [id, ins] = inscrire(entree, "Modou");
    ASSERT_FALSE(ins.isEmpty());
    ASSERT_GT(du_au_dossier(id), 0);

    const auto refuse = [&](const std::optional<QDate>& le, const char* mot) {
        SCOPED_TRACE(le ? iso(*le) : std::string("aujourd'hui"));
        const Json avant = eleve(id);
        const long long du_avant = du_au_dossier(id);
        const auto r = partir(id, le);
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        const Json& champ = valeurs::champ(valeurs::champ(r.json, "champs"), "date_depart");
        ASSERT_TRUE(champ.is_array() && !champ.empty()) << r.corps.toStdString();
        const QString phrase = QString::fromStdString(champ.front().get<std::string>());
        EXPECT_TRUE(phrase.contains(QString::fromUtf8(mot))) << phrase.toStdString();
        EXPECT_TRUE(phrase.endsWith(QLatin1Char('.'))) << phrase.toStdString();
        const Json apres = eleve(id);
        EXPECT_EQ(valeurs::champ(apres, "is_active"), valeurs::champ(avant, "is_active"));
        EXPECT_EQ(valeurs::champ(apres, "sorties"), valeurs::champ(avant, "sorties"));
        EXPECT_EQ(du_au_dossier(id), du_avant);
    };
    refuse(entree.addDays(-1), entree.toString(QStringLiteral("dd/MM/yyyy")).toUtf8().constData());
    refuse(e.debut.addDays(-40), "inscription");
    refuse(jour.addDays(1), "après aujourd'hui");

    // On his enrolment's day: out from it, owing the month he came in (a day of it in the school).
    {
        const auto r = partir(id, entree);
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        const Json el = eleve(id);
        EXPECT_EQ(jour_de(el, "date_depart"), entree);
        const Json i = inscription(ins);
        EXPECT_FALSE(soutien::dans_l_ecole_le(i, entree));
        EXPECT_FALSE(soutien::dans_l_ecole_le(i, jour));
    }
    // Back today; a new departure before today's return is refused, one on it is taken.
    ASSERT_EQ(revenir(id).statut, 200);
    aller(jour.addDays(3));
    refuse(jour.addDays(-1), "revenu le");
    {
        const auto r = partir(id, jour);
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        const Json i = inscription(ins);
        EXPECT_FALSE(soutien::dans_l_ecole_le(i, jour));
        EXPECT_FALSE(soutien::dans_l_ecole_le(i, aujourdhui()));
    }
}

INSTANTIATE_TEST_SUITE_P(Ecoles, DepartDate, ::testing::Values(CasDepart{"Senegal", true}, CasDepart{"Demo", false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- A month's due day after an arrival or a return ---

struct CasEcheance {
    const char* nom;
    int jour_d_arrivee;  // the day of the month he comes (arrives, or returns)
    bool retour;         // he was enrolled on the year's first day and left on the 1st of that month
};

struct EcheanceDuMois : DatesDuSejour, ::testing::WithParamInterface<CasEcheance> {};

// The month of his arrival (or return) falls due on the school's day, or on his day when later:
// on that day he is late for nothing, the day after he is late by one day, as the unpaid list,
// its days late, the record's schedule and its status say.
TEST_P(EcheanceDuMois, LeMoisDeSonArriveeTombeDuLeJourOuIlVient) {
    const CasEcheance c = GetParam();
    ouvrir(true);
    if (HasFatalFailure()) return;
    temoin = inscrire(e.debut, "Ibrahima").first;
    const QDate mois = QDate(e.debut.year(), e.debut.month(), 1).addMonths(2);
    const QDate venue(mois.year(), mois.month(), c.jour_d_arrivee);
    QString id, ins;
    if (c.retour) {
        std::tie(id, ins) = inscrire(e.debut, "Alioune");
        aller(mois.addDays(2));
        ASSERT_EQ(partir(id, mois).statut, 200);
        aller(venue);
        ASSERT_EQ(revenir(id).statut, 200);
    } else {
        aller(venue);
        std::tie(id, ins) = inscrire(venue, "Alioune");
    }
    ASSERT_FALSE(ins.isEmpty());
    ASSERT_TRUE(soutien::dans_l_ecole_le(inscription(ins), venue));
    ASSERT_TRUE(soutien::doit_le_mois(inscription(ins), mois.month(), mois.year()));
    const int jour_ecole = jour_d_echeance();
    const QDate echeance = std::max(QDate(mois.year(), mois.month(), jour_ecole), venue);

    const auto verifier = [&]() {
        const QDate j = aujourdhui();
        SCOPED_TRACE(iso(j));
        const long long retard = echeance.daysTo(j);
        // The unpaid list: the month's row only once it is late, late by the days since it fell due.
        std::optional<Json> sa_ligne;
        const Json impayes = lire(QStringLiteral("/impayes/?ecole=") + e.ecole);
        for (const Json& l : valeurs::champ(impayes, "impayes"))
            if (texte(l, "inscription") == ins && valeurs::entier_ou(valeurs::champ(l, "mois"), 0) == mois.month())
                sa_ligne = l;
        if (retard > 0) {
            ASSERT_TRUE(sa_ligne);
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(*sa_ligne, "jours_retard"), -1), retard);
            EXPECT_EQ(jour_de(*sa_ligne, "date_limite"), echeance);
        } else {
            EXPECT_FALSE(sa_ligne) << sa_ligne->dump();
        }
        // The record: the month's line falls due on that day, « En retard » only after it.
        const Json f = lire(QStringLiteral("/eleves/") + id + QStringLiteral("/"));
        bool vu = false;
        for (const Json& l : valeurs::champ(f, "echeancier")) {
            if (jour_de(l, "date_limite").month() != mois.month() ||
                !texte(l, "libelle").startsWith(QStringLiteral("Mensualité")))
                continue;
            vu = true;
            EXPECT_EQ(jour_de(l, "date_limite"), echeance);
            EXPECT_EQ(texte(l, "statut") == QStringLiteral("En retard"), retard > 0) << l.dump();
        }
        EXPECT_TRUE(vu);
    };
    verifier();
    aller(aujourdhui().addDays(1));
    verifier();
}

INSTANTIATE_TEST_SUITE_P(Arrivees, EcheanceDuMois,
                         ::testing::Values(CasEcheance{"ArriveeLe20", 20, false}, CasEcheance{"ArriveeLe5", 5, false},
                                           CasEcheance{"RetourLe20", 20, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// --- The school's head count ---

// « Direction »'s count of pupils is the pupils in the school today by the stay rule, and so are
// the schools' list's count, the school's row and the sum of its classes' counts: after a departure, a departure and
// its return, and a cancelled enrolment, each checked against the test's own count over the school's enrolments.
TEST_F(DatesDuSejour, LEffectifDeLEcoleEstCeluiDuSejour) {
    ouvrir(true);
    if (HasFatalFailure()) return;
    std::vector<QString> inscriptions;
    for (const auto& [eleve, inscription] : fromagers->inscriptions) inscriptions.push_back(inscription);
    aller(e.debut.addDays(20));
    const auto [arrive, son_inscription] = inscrire(aujourdhui(), "Cheikh");
    inscriptions.push_back(son_inscription);
    const std::vector<QString>& de_a = fromagers->eleves.at(fromagers->classe_a);
    ASSERT_GE(de_a.size(), 3u);
    const auto compter = [&](const char* etape) {
        SCOPED_TRACE(etape);
        long long attendu = 0;
        for (const QString& id : inscriptions)
            if (soutien::dans_l_ecole_le(inscription(id), aujourdhui())) ++attendu;
        const Json d = lire(QStringLiteral("/direction/?ecole=") + e.ecole);
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(d, "eleves"), -1), attendu);
        // The schools' list says the same of it.
        const Json ecoles = lire(QStringLiteral("/ecoles/"));
        bool vue = false;
        for (const Json& ec : valeurs::champ(ecoles, "ecoles"))
            if (texte(ec, "id") == e.ecole) {
                vue = true;
                EXPECT_EQ(valeurs::entier_ou(valeurs::champ(ec, "eleves"), -1), attendu);
            }
        EXPECT_TRUE(vue);
        // And so does the school's own row, the « Écoles » list's « ÉLÈVES ».
        const Json sa_ligne = lire(QStringLiteral("/ressources/ecoles/") + e.ecole + QStringLiteral("/"));
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(sa_ligne, "nb_eleves"), -1), attendu);
        long long par_classe = 0;
        for (const QString& c : {fromagers->classe_a, fromagers->classe_b})
            par_classe += valeurs::entier_ou(
                valeurs::champ(lire(QStringLiteral("/ressources/classes/") + c + QStringLiteral("/")), "effectif"), 0);
        EXPECT_EQ(par_classe, attendu);
    };
    compter("au départ");
    ASSERT_EQ(partir(de_a[0], std::nullopt).statut, 200);
    compter("un départ");
    ASSERT_EQ(partir(de_a[1], aujourdhui().addDays(-2)).statut, 200);
    aller(aujourdhui().addDays(3));
    ASSERT_EQ(revenir(de_a[1]).statut, 200);
    compter("un retour");
    {
        const auto r = appeler("PATCH",
                               QStringLiteral("/ressources/inscriptions/") + fromagers->inscriptions.at(de_a[2]) +
                                   QStringLiteral("/"),
                               Json{{"statut", "annulee"}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    }
    compter("une inscription annulée");
}

// On the demo, whose pupils were seeded with departures, every school's row (the « Écoles » list's
// « ÉLÈVES ») says the schools' list's count of the pupils in it today by their stay (the test of
// the Senegalese school above counts them from the enrolments' rows), before and after a
// departure, a return and a cancelled enrolment written through the API.
TEST_F(DatesDuSejour, LaLigneDeChaqueEcoleCompteSesElevesDuSejour) {
    ouvrir(false);
    if (HasFatalFailure()) return;
    const auto compter = [&](const char* etape) {
        SCOPED_TRACE(etape);
        std::size_t vues = 0;
        const Json ecoles = lire(QStringLiteral("/ecoles/"));
        for (const Json& ec : valeurs::champ(ecoles, "ecoles")) {
            const QString id = texte(ec, "id");
            SCOPED_TRACE(id.toStdString());
            const Json sa_ligne = lire(QStringLiteral("/ressources/ecoles/") + id + QStringLiteral("/"));
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(sa_ligne, "nb_eleves"), -1),
                      valeurs::entier_ou(valeurs::champ(ec, "eleves"), -2));
            ++vues;
        }
        EXPECT_GT(vues, 1u);
    };
    compter("la démo");
    const auto [parti, son_inscription] = inscrire(e.debut, "Cheikh");
    compter("une inscription");
    ASSERT_EQ(partir(parti, std::nullopt).statut, 200);
    compter("un départ");
    ASSERT_EQ(revenir(parti).statut, 200);
    compter("un retour");
    const auto r = appeler("PATCH", QStringLiteral("/ressources/inscriptions/") + son_inscription + QStringLiteral("/"),
                           Json{{"statut", "annulee"}});
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    compter("une inscription annulée");
}

// `/eleves/`'s « reste à payer » is what his stay owes less what he paid: a pupil arrived in the
// year's second month owes its registration fee and the months from his arrival, each the year's
// schooling less its discount in equal months (the remainder on the last), computed here from his
// enrolment's row; so does every other pupil of the list (the school's pupils have paid nothing).
TEST_F(DatesDuSejour, LeResteAPayerDeLaListeEstCeluiDeSonSejour) {
    ouvrir(true);
    if (HasFatalFailure()) return;
    const QDate arrivee = e.debut.addMonths(1).addDays(4);
    aller(arrivee);
    const auto [arrive, son_inscription] = inscrire(arrivee, "Cheikh");
    std::vector<std::pair<int, int>> mois;
    for (QDate m(e.debut.year(), e.debut.month(), 1); m <= e.fin; m = m.addMonths(1))
        mois.emplace_back(m.month(), m.year());
    ASSERT_GT(mois.size(), 2u);
    const auto du_du_sejour = [&](const Json& i) {
        const long long a_payer = valeurs::entier_ou(valeurs::champ(i, "montant_scolarite"), 0) -
                                  valeurs::entier_ou(valeurs::champ(i, "remise"), 0);
        const long long n = static_cast<long long>(mois.size()), part = a_payer / n;
        long long du = valeurs::entier_ou(valeurs::champ(i, "frais_inscription"), 0);
        for (std::size_t k = 0; k < mois.size(); ++k)
            if (soutien::doit_le_mois(i, mois[k].first, mois[k].second))
                du += k + 1 == mois.size() ? a_payer - part * (n - 1) : part;
        return du;
    };
    std::size_t vus = 0;
    bool lui = false;
    const Json liste = lire(QStringLiteral("/eleves/?ecole=") + e.ecole);
    for (const Json& l : valeurs::champ(liste, "eleves")) {
        const QString ins = texte(l, "inscription");
        const Json i = inscription(ins);
        if (valeurs::champ(i, "paliers").is_array() && !valeurs::champ(i, "paliers").empty()) continue;
        SCOPED_TRACE(texte(l, "nom_complet").toStdString());
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(l, "reste_a_payer"), -1), du_du_sejour(i));
        ++vus;
        if (ins == son_inscription) {
            lui = true;
            // The months before his arrival are not his to pay.
            EXPECT_LT(du_du_sejour(i), valeurs::entier_ou(valeurs::champ(i, "frais_inscription"), 0) +
                                           valeurs::entier_ou(valeurs::champ(i, "montant_scolarite"), 0) -
                                           valeurs::entier_ou(valeurs::champ(i, "remise"), 0));
        }
    }
    EXPECT_TRUE(lui);
    EXPECT_GT(vus, 1u);
}

// --- A pupil's school, written on his row ---

// Another school given on his row alone, or with another fact of it, is refused at its field, and nothing of
// the row changes; his row sent back whole with his own school is taken.
TEST_F(DatesDuSejour, UneAutreEcoleSurSaFicheEstRefuseeEnLeDisant) {
    ouvrir(true);
    if (HasFatalFailure()) return;
    const auto [id, ins] = inscrire(e.debut, "Ousmane");
    QString autre;
    for (const Json& ec : instance->lignes(QStringLiteral("ecoles")))
        if (texte(ec, "id") != e.ecole && autre.isEmpty()) autre = texte(ec, "id");
    ASSERT_FALSE(autre.isEmpty());
    QString classe_autre;
    for (const Json& c : instance->lignes(QStringLiteral("classes")))
        if (texte(c, "ecole") == autre && classe_autre.isEmpty()) classe_autre = texte(c, "id");
    const Json avant = eleve(id);
    // Another school alone, or with another fact of his row: refused at `ecole` (another school
    // with its class is a change of school, walked in `changement_d_ecole.cpp`).
    for (const Json& corps :
         {Json{{"ecole", json::utf8(autre)}},
          Json{{"ecole", json::utf8(autre)}, {"classe", json::utf8(classe_autre)}, {"prenom", "Ousmane Junior"}},
          Json{{"ecole", json::utf8(autre)}, {"prenom", "Ousmane Junior"}}}) {
        SCOPED_TRACE(corps.dump());
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + id + QStringLiteral("/"), corps);
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        const Json& champ = valeurs::champ(valeurs::champ(r.json, "champs"), "ecole");
        ASSERT_TRUE(champ.is_array() && !champ.empty()) << r.corps.toStdString();
        EXPECT_TRUE(QString::fromStdString(champ.front().get<std::string>()).startsWith(QStringLiteral("L'école")));
        const Json apres = eleve(id);
        for (const char* k : {"ecole", "classe", "prenom", "matricule"})
            EXPECT_EQ(valeurs::champ(apres, k), valeurs::champ(avant, k)) << k;
    }
    Json entier = eleve(id);
    entier["prenom"] = "Ousmane Junior";
    const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + id + QStringLiteral("/"), entier);
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    EXPECT_EQ(texte(eleve(id), "prenom"), QStringLiteral("Ousmane Junior"));
    EXPECT_EQ(texte(eleve(id), "ecole"), e.ecole);
}

}  // namespace
