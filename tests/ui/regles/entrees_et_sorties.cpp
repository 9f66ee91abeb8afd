// CTest label: entrees_et_sorties
// A pupil's time in the school, walked as a school lives it, on a Senegalese school whose year
// runs from October to July in three terms (the instance's clock moved through it) and on the
// demo's: a pupil enrolled on the year's first day, marked, paying, the term's cards stopped
// before or after he leaves, his departure by each road (« Désactiver », his enrolment
// cancelled), then for a departed pupil his return. After each step the API's lists, counts,
// grade grid, roll call, cards, ranks, transition, record, schedule and unpaid list are checked
// against the test's own computation from the API's rows: who is in the class on the day (his
// enrolment not cancelled, his row's departures), the months he owes (a day of the month in the
// school), at his class's fee.
#include "soutien/moyennes_attendues.h"
#include "ui/regles/soutien_bulletins.h"

#include "socle/erreurs.h"
#include "soutien/ecole_senegal.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>
#include <set>

namespace {

using essai_bulletins::texte;

// The school walked: its year, two classes at different fees, its terms.
struct Ecole {
    // Ids as the API writes them: they are set into paths and compared with the rows' own
    // references. `classe_b` is used by the change of class alone, and `matiere` by the
    // evaluations.
    QString ecole, annee, classe_a, classe_b, matiere;
    QDate debut, fin;
    // The rows of this year alone, in the order the API lists them. `periode_du` falls back on the
    // last one, so `ouvrir` asserts the list is not empty.
    std::vector<Json> periodes;
};

// The three flags are independent: the suite below runs their eight combinations through the same
// walk, which branches on them.
struct Cas {
    // Becomes the end of the test's name, so it takes letters, digits and underscores only, and no
    // two cases may share one.
    const char* nom;
    bool senegal;         // else the demo's school
    bool par_annulation;  // else « Désactiver »
    // When false, no earlier card is held for the pupil, and none is expected of him once he has
    // left.
    bool apres_un_arret;  // the term's cards stopped once before he leaves
};

// Reads the first ten characters, so a timestamp gives its day. A text that is no date gives an
// invalid QDate, which the computation below takes as « no bound »: no known entry, or a departure
// without a return.
QDate jour_de(const Json& l, const char* cle) { return QDate::fromString(texte(l, cle).left(10), Qt::ISODate); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// The walk both suites share. A suite's SetUp calls `ouvrir`, then the test alternates steps,
// which write through the API, and checks, which read the rows again and compare. The methods are
// const for the fixture only: several of them write to the instance.
struct Marche : ::testing::Test {
    std::unique_ptr<soutien::InstanceDemo> instance;
    // Two roads to the API: `direction` gives the answer's JSON, while `appeler`, with `jeton`,
    // gives the whole response and so the status, which the expected refusals need. `aller` renews
    // both together.
    std::unique_ptr<api::client::ClientApi> direction;
    QString jeton;
    Ecole e;

    // The instance and the school walked: the Senegalese one, its clock in the second term, or the
    // demo's at its today.
    void ouvrir(bool senegal) {
        // Each test builds its own instance, since it writes rows and moves the clock. A fatal
        // assertion here leaves this function only, but GoogleTest then skips the test's body,
        // because `ouvrir` runs from SetUp.
        instance = std::make_unique<soutien::InstanceDemo>();
        direction = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
        jeton = instance->jeton();
        if (senegal) {
            // A pointer, because the reference returned inside the try block must still be
            // reachable after it.
            const soutien::EcoleSenegal* s = nullptr;
            try {
                s = &soutien::creer_ecole_senegal(*instance);
            } catch (const Erreur& erreur) {
                FAIL() << erreur.message().toStdString();
            }
            // Filled by position, in the order of Ecole's members: the first five are all strings,
            // so two of them swapped would still compile. The terms stay empty here and are read
            // below for both schools.
            e = Ecole{s->ecole, s->annee, s->classe_a, s->classe_b, s->mathematiques, s->debut, s->fin, {}};
            // The walk starts in the second term.
            aller(s->bornes[1].first.addDays(9));
        } else {
            demo();
        }
        // After the branch, because the filter needs `e.annee`, and after the clock's move, which
        // replaces the client.
        for (const Json& p : lignes(QStringLiteral("periodes")))
            if (texte(p, "annee_scolaire") == e.annee) e.periodes.push_back(p);
        ASSERT_FALSE(e.periodes.empty());
    }
    void TearDown() override {
        // The client goes before the instance it is connected to.
        direction.reset();
        instance.reset();
    }

    // The demo's first school: its open year, a class with a fee and pupils, another at another fee.
    void demo() {
        // Open years by id. The classes are matched against this map, so a class of a closed year
        // is passed over whatever its pupils.
        std::map<QString, Json> annees;
        for (const Json& a : lignes(QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "est_active") == true) annees[texte(a, "id")] = a;
        // Validated enrolments counted by class over every year; the year is checked on the class
        // itself. Looking up a class without any adds it at zero, which fails the threshold of
        // three.
        std::map<QString, int> tenus;
        for (const Json& i : lignes(QStringLiteral("inscriptions")))
            if (texte(i, "statut") == QLatin1String("validee")) ++tenus[texte(i, "classe")];
        for (const Json& c : lignes(QStringLiteral("classes"))) {
            const auto a = annees.find(texte(c, "annee_scolaire"));
            // A class without a positive fee is passed over: the walk pays a month at that fee and
            // compares amounts with it.
            if (a == annees.end() || valeurs::entier_ou(valeurs::champ(c, "tarif_mensuel"), 0) <= 0) continue;
            // The first class that fits is kept: once `classe_a` is set, the later turns change
            // nothing. The school, the year and its dates are taken from the same row, so they
            // agree with one another.
            if (e.classe_a.isEmpty() && tenus[texte(c, "id")] >= 3) {
                e.classe_a = texte(c, "id");
                e.ecole = texte(c, "ecole");
                e.annee = a->first;
                e.debut = jour_de(a->second, "date_debut");
                e.fin = jour_de(a->second, "date_fin");
            }
        }
        ASSERT_FALSE(e.classe_a.isEmpty());
        const Json a = ligne(QStringLiteral("classes"), e.classe_a);
        // The second class shares the year and the school of the first, so the pupil can be moved
        // between them within one enrolment; only a different, positive fee makes the change
        // visible in his schedule.
        for (const Json& c : lignes(QStringLiteral("classes")))
            if (e.classe_b.isEmpty() && texte(c, "annee_scolaire") == e.annee && texte(c, "ecole") == e.ecole &&
                valeurs::champ(c, "tarif_mensuel") != valeurs::champ(a, "tarif_mensuel") &&
                valeurs::entier_ou(valeurs::champ(c, "tarif_mensuel"), 0) > 0)
                e.classe_b = texte(c, "id");
        for (const Json& m : lignes(QStringLiteral("matieres")))
            if (texte(m, "code") == QLatin1String("MATH")) e.matiere = texte(m, "id");
        // None at another fee: the school opens one beside it.
        if (e.classe_b.isEmpty())
            e.classe_b = texte(direction->post(QStringLiteral("/ressources/classes/"),
                                               Json{{"nom", "Classe du second tarif"},
                                                    {"niveau", a["niveau"]},
                                                    {"capacite", 30},
                                                    {"tarif_mensuel",
                                                     valeurs::entier_ou(valeurs::champ(a, "tarif_mensuel"), 0) + 2500},
                                                    {"frais_inscription", a["frais_inscription"]},
                                                    {"annee_scolaire", json::utf8(e.annee)},
                                                    {"ecole", json::utf8(e.ecole)}}),
                               "id");
    }

    // Asks the API at each call and keeps nothing, so rows held from before a write must be read
    // again to see it.
    std::vector<Json> lignes(const QString& ressource) const {
        return direction->pages(QStringLiteral("/ressources/") + ressource + QStringLiteral("/"));
    }
    Json ligne(const QString& ressource, const QString& id) const {
        return direction->get(QStringLiteral("/ressources/%1/%2/").arg(ressource, id));
    }
    // Hands back the response whatever its status, for the steps where a 409 is the expected
    // answer.
    soutien::InstanceDemo::Reponse appeler(const QString& methode, const QString& chemin, const Json& corps) const {
        return instance->appeler(methode, chemin, corps, jeton);
    }
    // The day in UTC, which is also Senegal's time. The machine's local zone could give another
    // day around midnight, and each expected date here is built from this one.
    QDate aujourdhui() const { return instance->horloge().toUTC().date(); }
    // The instance's clock to that day (never backwards), signed in again (the tokens expire).
    void aller(const QDate& jour) {
        // A day already reached changes nothing, not even the sign-in.
        const QDate a = aujourdhui();
        if (jour <= a) return;
        // Whole days, so the time of day is kept. The product needs 64 bits: 30 days make 2 592
        // 000 000 ms, more than a 32-bit int holds.
        instance->avancer_horloge(static_cast<qint64>(a.daysTo(jour)) * 86400000LL);
        direction = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
        jeton = instance->jeton();
    }
    // The first day from today that a holiday does not close for the class (within a month).
    QDate jour_d_appel() const {
        // Tries 31 days, today included, asking the roll call of `classe_a` for each: the answer's
        // `conge` is null when no holiday closes the day.
        for (QDate d = aujourdhui(); d < aujourdhui().addDays(31); d = d.addDays(1)) {
            const Json a = direction->get(QStringLiteral("/classes/") + e.classe_a + QStringLiteral("/appel/?date=") +
                                          d.toString(Qt::ISODate));
            if (valeurs::champ(a, "conge").is_null()) return d;
        }
        // All 31 days closed: today is returned although closed, and the check on `conge` in
        // `la_classe_tient` then fails.
        return aujourdhui();
    }
    // Both ends of a term belong to it. A day outside them all, between two terms for instance,
    // gives the last row of the list, not the nearest term.
    Json periode_du(const QDate& jour) const {
        for (const Json& p : e.periodes)
            if (jour_de(p, "date_debut") <= jour && jour <= jour_de(p, "date_fin")) return p;
        return e.periodes.back();
    }

    // --- The test's own computation, from the API's rows ---

    // His departures by his row: [depart, retour) spans.
    static std::vector<std::pair<QDate, QDate>> absences_de(const Json& eleve) {
        // A departure without a return keeps an invalid second date, which means he is still away.
        std::vector<std::pair<QDate, QDate>> r;
        const Json& s = valeurs::champ(eleve, "sorties");
        if (s.is_array())
            for (const Json& o : s) r.emplace_back(jour_de(o, "depart"), jour_de(o, "retour"));
        return r;
    }
    // The rule the whole computation rests on. A cancelled enrolment holds him on no day, past
    // days included, so cancelling removes his whole stay, whereas a departure removes only the
    // days from it on.
    static bool dans_l_ecole(const Json& eleve, const Json& inscription, const QDate& jour) {
        if (texte(inscription, "statut") == QLatin1String("annulee")) return false;
        const QDate entree = jour_de(inscription, "date_inscription");
        // The day of entry counts as present. Without a readable entry date there is no lower
        // bound.
        if (entree.isValid() && jour < entree) return false;
        // The day he leaves is out, the day he returns is in. Gone on the 12th and back on the
        // 26th, he is away from the 12th to the 25th. Leaving and returning on the same day makes
        // an empty span, and he counts as present.
        for (const auto& [de, a] : absences_de(eleve))
            if (de <= jour && (!a.isValid() || jour < a)) return false;
        return true;
    }
    // The pupils of a class on a day.
    std::set<QString> presents(const QString& classe, const QDate& jour) const {
        // The two lists are joined because each holds half of the answer: the class, status and
        // entry are on the enrolment, the departures on the pupil's row. The set counts a pupil
        // once.
        std::map<QString, Json> eleves;
        for (const Json& el : lignes(QStringLiteral("eleves"))) eleves[texte(el, "id")] = el;
        std::set<QString> r;
        for (const Json& i : lignes(QStringLiteral("inscriptions")))
            if (texte(i, "classe") == classe && texte(i, "annee_scolaire") == e.annee &&
                dans_l_ecole(eleves[texte(i, "eleve")], i, jour))
                r.insert(texte(i, "eleve"));
        return r;
    }
    // The months of the year he owes: a day of the month in the school.
    std::vector<QDate> mois_dus(const Json& eleve, const Json& inscription) const {
        // One day in the school makes the whole month owed. Leaving on 5 January and back on 3
        // March, he owes January for its first four days, nothing for February, and March. Months
        // are returned as their first day, which is the form the checks look for.
        std::vector<QDate> r;
        if (texte(inscription, "statut") == QLatin1String("annulee")) return r;
        // Starts on the first of the opening month, even when the year opens later in it, and
        // includes the month that holds the year's last day.
        for (QDate m(e.debut.year(), e.debut.month(), 1); m <= e.fin; m = m.addMonths(1)) {
            bool du = false;
            // Stops at the first day that counts.
            for (QDate j = m; j < m.addMonths(1) && !du; j = j.addDays(1)) du = dans_l_ecole(eleve, inscription, j);
            if (du) r.push_back(m);
        }
        return r;
    }

    // --- Steps ---

    QString inscrire_au_premier_jour() const {
        // The enrolment is not posted: the class and year sent with the pupil are expected to
        // create it, and `inscription_de` finds it afterwards. The entry is dated on the year's
        // first day although the clock is later, so the earlier months are owed too.
        const Json el =
            direction->post(QStringLiteral("/ressources/eleves/"), Json{{"prenom", "Ndèye"},
                                                                        {"nom", "Mbaye"},
                                                                        {"sexe", "F"},
                                                                        {"date_naissance", "2016-06-02"},
                                                                        {"classe", json::utf8(e.classe_a)},
                                                                        {"annee_scolaire", json::utf8(e.annee)},
                                                                        {"date_inscription", iso(e.debut)},
                                                                        {"ecole", json::utf8(e.ecole)}});
        return texte(el, "id");
    }
    QString inscription_de(const QString& eleve) const {
        // The first enrolment of the year, whatever its status, so a cancelled one is still found.
        // Empty when there is none, which the tests assert against before using it in a path.
        for (const Json& i : lignes(QStringLiteral("inscriptions")))
            if (texte(i, "eleve") == eleve && texte(i, "annee_scolaire") == e.annee) return texte(i, "id");
        return {};
    }
    // An evaluation of today's term, dated today: its id.
    QString evaluation(const char* titre) const {
        // Each call creates another evaluation, in the term that holds the clock's day, so calls
        // made before and after `aller` may fall in different terms.
        const Json ev =
            direction->post(QStringLiteral("/evaluations/"), Json{{"classe", json::utf8(e.classe_a)},
                                                                  {"matiere", json::utf8(e.matiere)},
                                                                  {"periode", periode_du(aujourdhui())["id"]},
                                                                  {"titre", titre},
                                                                  {"type_eval", "devoir"},
                                                                  {"date", iso(aujourdhui())},
                                                                  {"bareme", "20"},
                                                                  {"coefficient", "1"}});
        return texte(ev, "id");
    }
    soutien::InstanceDemo::Reponse noter(const QString& evaluation, const std::vector<QString>& eleves) const {
        Json notes = Json::array();
        // Marks run 7, 12, 17, 9, 14, 19, 11 and so on, between 7 and 19, under the scale of 20.
        // Since 5 and 13 share no factor, thirteen pupils get thirteen different marks; the
        // fourteenth gets 7 again, so a larger class has ties.
        int k = 0;
        for (const QString& el : eleves)
            notes.push_back(
                Json{{"eleve", json::utf8(el)}, {"valeur", std::to_string(7 + (k++ * 5) % 13)}, {"absent", false}});
        // The marks go in one request, so a refusal concerns the batch. To test a departed pupil's
        // refusal he is sent alone.
        return appeler(QStringLiteral("POST"), QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
                       Json{{"notes", notes}});
    }
    soutien::InstanceDemo::Reponse payer(const QString& inscription, const char* type, const QDate& mois,
                                         long long montant) const {
        // Any day of the month owed will do for `mois`. The payment is dated on the clock's day
        // even when the month is another one.
        Json corps{{"inscription", json::utf8(inscription)},
                   {"type_paiement", type},
                   {"montant", montant},
                   {"annee", mois.year()},
                   {"mode_paiement", "especes"},
                   {"date_paiement", iso(aujourdhui())},
                   {"statut", "paye"},
                   {"annee_scolaire", json::utf8(e.annee)},
                   {"ecole", json::utf8(e.ecole)}};
        // Only a monthly payment names a month; enrolment fees carry the year alone.
        if (std::string(type) == "mensualite") corps["mois"] = mois.month();
        return appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"), corps);
    }
    // Stops the cards of the term that holds today. Called again after a departure it runs on the
    // changed class, and `les_cartes` then reads the stored cards rather than this answer.
    Json arreter() const {
        return direction->post(QStringLiteral("/ressources/bulletins/arreter/"),
                               Json{{"classe", json::utf8(e.classe_a)}, {"periode", periode_du(aujourdhui())["id"]}});
    }

    // --- Checks ---

    // The class's count, its pupils, its roll call and a new grid hold the pupils in it today.
    void la_classe_tient(const std::set<QString>& siens) const {
        // `siens` must be computed for today, after the last write. The fallback of -1 makes a
        // missing count fail even for an empty class.
        const Json c = ligne(QStringLiteral("classes"), e.classe_a);
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(c, "effectif"), -1), static_cast<long long>(siens.size()));
        std::set<QString> liste, appel, grille;
        for (const Json& l : direction->pages(QStringLiteral("/classes/") + e.classe_a + QStringLiteral("/eleves/")))
            liste.insert(texte(l, "id"));
        EXPECT_EQ(liste, siens);
        // The day asked may be later than today when a holiday closes today. The same pupils are
        // expected as long as nobody enters, leaves or returns in between.
        const Json a = direction->get(QStringLiteral("/classes/") + e.classe_a + QStringLiteral("/appel/?date=") +
                                      jour_d_appel().toString(Qt::ISODate));
        for (const Json& l : valeurs::champ(a, "lignes")) appel.insert(texte(l, "eleve"));
        EXPECT_TRUE(valeurs::champ(a, "conge").is_null());
        EXPECT_EQ(appel, siens);
        // A new evaluation, because its grid is drawn for the class as it stands now. Each call of
        // this check therefore leaves one more unmarked evaluation in the term.
        const QString ev = evaluation("Interrogation du jour");
        const Json g = direction->get(QStringLiteral("/evaluations/") + ev + QStringLiteral("/notes/"));
        // The grid's rows are taken under either of two keys, « lignes » first.
        const Json& rangs =
            valeurs::champ(g, "lignes").is_array() ? valeurs::champ(g, "lignes") : valeurs::champ(g, "eleves");
        for (const Json& l : rangs) grille.insert(texte(l, "eleve"));
        EXPECT_EQ(grille, siens);
        // The teacher's classes count them too.
        const Json mes_classes = direction->get(QStringLiteral("/mes-classes/"));
        for (const Json& m : valeurs::champ(mes_classes, "classes"))
            if (texte(m, "id") == e.classe_a) {
                // Compared only when the signed-in account's list holds the class.
                EXPECT_EQ(valeurs::entier_ou(valeurs::champ(m, "effectif"), -1), static_cast<long long>(siens.size()));
            }
    }

    // The term's cards of the class: one per pupil in it on the term's day, ranked among them; the
    // card a pupil who left today was given before stays as it was when he was in the school on the
    // term's first day (a term stopped ahead of its first day never had him).
    void les_cartes(const std::set<QString>& siens, const QString& parti, std::optional<Json> sa_carte) const {
        // `parti` is the pupil whose card is judged apart, whether he has left yet or not;
        // `sa_carte` is his card from before the departure, if there was one. It is taken by
        // value, so that dropping it here leaves the caller's copy alone.
        const Json p = periode_du(aujourdhui());
        const QDate fin = jour_de(p, "date_fin");
        // Strictly before today is needed: the day he leaves is already out of the school. In a
        // term opening on the 5th, a departure on the 5th means he was never in it, one on the 6th
        // means he was there on its first day and keeps his card.
        if (jour_de(p, "date_debut") >= aujourdhui()) sa_carte.reset();
        SCOPED_TRACE(texte(p, "nom").toStdString());
        std::map<QString, Json> cartes;
        for (const Json& b : lignes(QStringLiteral("bulletins")))
            if (texte(b, "periode") == texte(p, "id") && texte(b, "classe") == e.classe_a)
                cartes[texte(b, "eleve")] = b;
        // He is taken out of both sides, so this comparison says nothing of him; the branch that
        // follows does.
        std::set<QString> tenues;
        for (const auto& [el, b] : cartes)
            if (el != parti) tenues.insert(el);
        std::set<QString> attendus = siens;
        attendus.erase(parti);
        EXPECT_EQ(tenues, attendus);
        if (sa_carte) {
            ASSERT_TRUE(cartes.count(parti));
            // His card keeps the class as it was. Fifth of 30 when he left, he stays « 5e » of 30
            // while the others' cards now say 29.
            EXPECT_EQ(cartes.at(parti)["effectif"], (*sa_carte)["effectif"]);
            EXPECT_EQ(cartes.at(parti)["rang"], (*sa_carte)["rang"]);
        } else if (!siens.count(parti)) {
            // Without an earlier card to keep, a pupil out of the class has none. While he is
            // still in it, nothing is checked here, and the test looks for his card itself.
            EXPECT_FALSE(cartes.count(parti));
        }
        // Ranks among those in the class: « Ne » of N, each once up to the ties.
        std::vector<long long> moyennes;
        // Only the averages of those in the class are gathered: the card kept by a departed pupil
        // must not push anyone down. A missing card is skipped, having already failed the
        // comparison of the sets.
        for (const QString& el : siens) {
            if (!cartes.count(el)) continue;
            const Json& b = cartes.at(el);
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(b, "effectif"), -1), static_cast<long long>(siens.size()))
                << texte(b, "eleve_nom").toStdString();
            if (const auto m = attendues::Fraction::de_json(valeurs::champ(b, "moyenne")))
                moyennes.push_back(m->centiemes());
        }
        for (const QString& el : siens) {
            if (!cartes.count(el)) continue;
            const Json& b = cartes.at(el);
            const auto m = attendues::Fraction::de_json(valeurs::champ(b, "moyenne"));
            // Without an average a card has no rank to check, and it was not counted ahead of the
            // others either.
            if (!m) continue;
            long long devant = 0;
            // The rank is one more than the number of averages strictly above, compared in
            // hundredths. For 15.00, 12.50, 12.50 and 9.00 the ranks are 1er, 2e, 2e and 4e: ties
            // share a rank and the next one is skipped.
            for (long long x : moyennes) devant += x > m->centiemes() ? 1 : 0;
            const long long rang = devant + 1;
            EXPECT_EQ(texte(b, "rang"), rang == 1 ? QStringLiteral("1er") : QString::number(rang) + QLatin1Char('e'));
        }
        (void)fin;
    }

    // His record: the schedule of the months he owes at his class's fee, what he has left, and
    // the unpaid list's lines of him.
    void sa_fiche(const QString& eleve, const QString& inscription, bool certificat) const {
        // Supposes one fee for the whole stay, that of the enrolment's present class, so it does
        // not suit a pupil moved between classes at different fees. The enrolment fees are read
        // from the enrolment, not from the class.
        const Json el = ligne(QStringLiteral("eleves"), eleve);
        const Json i = ligne(QStringLiteral("inscriptions"), inscription);
        const Json c = ligne(QStringLiteral("classes"), texte(i, "classe"));
        const long long tarif = valeurs::entier_ou(valeurs::champ(c, "tarif_mensuel"), 0);
        const long long frais = valeurs::entier_ou(valeurs::champ(i, "frais_inscription"), 0);
        const std::vector<QDate> mois = mois_dus(el, i);
        long long paye = 0;
        for (const Json& v : lignes(QStringLiteral("encaissements")))
            if (texte(v, "inscription") == inscription && texte(v, "statut") == QLatin1String("paye"))
                paye += valeurs::entier_ou(valeurs::champ(v, "montant"), 0);
        const Json fiche = direction->get(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        const bool annulee = texte(i, "statut") == QLatin1String("annulee");
        // For a cancelled enrolment the schedule and what is left are not compared; the
        // certificate and the unpaid list still are.
        if (!annulee) {
            long long mensualites = 0, du = 0;
            for (const Json& ech : valeurs::champ(fiche, "echeancier")) {
                // Adds every line, fees and months, while only the lines labelled as months are
                // counted. With 10 000 of fees and four months at 15 000, `du` is 70 000; 25 000
                // paid leaves 45 000.
                du += valeurs::entier_ou(valeurs::champ(ech, "montant_du"), 0);
                if (texte(ech, "libelle").startsWith(QStringLiteral("Mensualité"))) {
                    ++mensualites;
                    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(ech, "montant_du"), -1), tarif)
                        << texte(ech, "libelle").toStdString();
                }
            }
            EXPECT_EQ(mensualites, static_cast<long long>(mois.size()));
            EXPECT_EQ(du, frais + tarif * static_cast<long long>(mois.size()));
            // Paying beyond what is owed leaves zero, never a negative amount.
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(fiche, "reste_a_payer"), -1), std::max(0LL, du - paye));
        }
        // Stays false when the record does not list this certificate at all, which then counts as
        // not possible.
        bool radiation = false;
        for (const Json& d : valeurs::champ(valeurs::champ(fiche, "documents"), "possibles"))
            if (texte(d, "type") == QLatin1String("certificat_radiation"))
                radiation = valeurs::champ(d, "possible") == true;
        EXPECT_EQ(radiation, certificat);

        // The unpaid list: none of his lines for a month he does not owe.
        const QString nom = texte(el, "prenom") + QLatin1Char(' ') + texte(el, "nom");
        const Json impayes = direction->get(QStringLiteral("/impayes/?ecole=") + e.ecole);
        for (const Json& l : valeurs::champ(impayes, "lignes"))
            if (texte(l, "eleve_nom") == nom && texte(l, "inscription") == inscription) {
                // A cancelled enrolment may have no line at all in the unpaid list, fees included.
                EXPECT_FALSE(annulee) << texte(l, "libelle").toStdString();
                const int m = static_cast<int>(valeurs::entier_ou(valeurs::champ(l, "mois"), 0));
                // A line without a month is not a monthly one, so there is no month to look up.
                if (m == 0) continue;
                // Built on the first of the month because `mois_dus` holds first days only; any
                // other day would never be found.
                const QDate premier(static_cast<int>(valeurs::entier_ou(valeurs::champ(l, "annee"), 0)), m, 1);
                EXPECT_NE(std::find(mois.begin(), mois.end(), premier), mois.end())
                    << texte(l, "libelle").toStdString();
            }
    }
};

struct Departs : Marche, ::testing::WithParamInterface<Cas> {
    void SetUp() override { ouvrir(GetParam().senegal); }
};

// The steps depend on their order: he is enrolled, marked and paying, then leaves, is refused what
// comes after, and the term is stopped. Only on the « Désactiver » road does he return. Each
// expected set is computed again after the write that changes it.
TEST_P(Departs, un_eleve_qui_part_sort_de_sa_classe_ce_jour_la_et_garde_ce_qu_il_devait) {
    const Cas& cas = GetParam();
    // Enrolled on the year's first day, marked, paying his fees and this month.
    const QString eleve = inscrire_au_premier_jour();
    const QString inscription = inscription_de(eleve);
    ASSERT_FALSE(inscription.isEmpty());
    // Fixed before he leaves: this month stays owed after a departure, and the next one is the
    // first to be refused.
    const QDate premier_mois(aujourdhui().year(), aujourdhui().month(), 1);
    const long long tarif =
        valeurs::entier_ou(valeurs::champ(ligne(QStringLiteral("classes"), e.classe_a), "tarif_mensuel"), 0);
    {
        const std::set<QString> siens = presents(e.classe_a, aujourdhui());
        ASSERT_TRUE(siens.count(eleve));
        la_classe_tient(siens);
        const QString ev = evaluation("Devoir avant son départ");
        const auto n = noter(ev, {siens.begin(), siens.end()});
        // Any 2xx status is accepted.
        ASSERT_EQ(n.statut / 100, 2) << n.corps.toStdString();
        const long long frais = valeurs::entier_ou(
            valeurs::champ(ligne(QStringLiteral("inscriptions"), inscription), "frais_inscription"), 0);
        // A class may ask no enrolment fees, and then there is nothing to pay.
        if (frais > 0) {
            const auto r = payer(inscription, "inscription", premier_mois, frais);
            ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        }
        const auto r = payer(inscription, "mensualite", premier_mois, tarif);
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        sa_fiche(eleve, inscription, true);
    }
    std::optional<Json> sa_carte;
    if (cas.apres_un_arret) {
        arreter();
        // Checked while he is still in the class, so no card is passed as kept; his own is picked
        // up just after, for comparison once he is gone.
        les_cartes(presents(e.classe_a, aujourdhui()), eleve, std::nullopt);
        for (const Json& b : lignes(QStringLiteral("bulletins")))
            if (texte(b, "eleve") == eleve && texte(b, "periode") == texte(periode_du(aujourdhui()), "id"))
                sa_carte = b;
        ASSERT_TRUE(sa_carte.has_value());
    }

    // He leaves: by « Désactiver » as the workstation sends it, or his enrolment cancelled.
    const QDate depart = aujourdhui();
    // No departure date is sent: the row is expected to take the instance's own day, which the
    // check on `date_depart` compares with `depart`.
    const auto r =
        cas.par_annulation
            ? appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/inscriptions/") + inscription + "/",
                      Json{{"statut", "annulee"}})
            : appeler(
                  QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + eleve + "/",
                  Json{{"is_active", false}, {"motif_inactif", "transfert"}, {"precision_inactif", "Parti à Kaolack"}});
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    const Json row = ligne(QStringLiteral("eleves"), eleve);
    if (!cas.par_annulation) {
        // One state: the list reads « Inactif » from the same row the workstation wrote.
        EXPECT_EQ(valeurs::champ(row, "is_active"), Json(false));
        EXPECT_EQ(texte(row, "etat"), QStringLiteral("inactif"));
        EXPECT_EQ(texte(row, "etat_libelle"), QStringLiteral("Inactif"));
        EXPECT_EQ(jour_de(row, "date_depart"), depart);
    }
    // Computed again after the departure and used up to the return: the counts and the term's
    // cards are all measured against this set.
    const std::set<QString> siens = presents(e.classe_a, aujourdhui());
    EXPECT_FALSE(siens.count(eleve));
    la_classe_tient(siens);

    // What he did before stays; a mark, a roll-call status, a month after his departure refused.
    const QString phrase =
        QStringLiteral("Ndèye Mbaye a quitté l'établissement le ") + depart.toString(QStringLiteral("dd/MM/yyyy"));
    {
        // Dated on the very day he left, which is enough for a refusal since that day is already
        // out of his stay. On the cancelled road any status outside 2xx will do; only a departure
        // is held to 409 and to its sentence.
        const QString ev = evaluation("Devoir après son départ");
        const auto n = noter(ev, {eleve});
        EXPECT_NE(n.statut / 100, 2) << n.corps.toStdString();
        if (!cas.par_annulation) {
            EXPECT_EQ(n.statut, 409);
            EXPECT_TRUE(texte(n.json, "detail").startsWith(phrase)) << n.corps.toStdString();
            const auto a =
                appeler(QStringLiteral("POST"), QStringLiteral("/classes/") + e.classe_a + QStringLiteral("/appel/"),
                        Json{{"date", iso(jour_d_appel())},
                             {"lignes", Json::array({Json{{"eleve", json::utf8(eleve)}, {"statut", "absent"}}})}});
            EXPECT_EQ(a.statut, 409) << a.corps.toStdString();
            EXPECT_TRUE(texte(a.json, "detail").startsWith(phrase)) << a.corps.toStdString();
        }
        const QDate apres = premier_mois.addMonths(1);
        // In the year's last month there is no following month to refuse.
        if (apres <= e.fin) {
            const auto p = payer(inscription, "mensualite", apres, tarif);
            EXPECT_EQ(p.statut, 409) << p.corps.toStdString();
            EXPECT_TRUE(cas.par_annulation ? texte(p.json, "detail").contains(QStringLiteral("annulée"))
                                           : texte(p.json, "detail").startsWith(phrase))
                << p.corps.toStdString();
        }
    }
    // A pupil who left may have the certificate; one whose enrolment was cancelled may not.
    sa_fiche(eleve, inscription, !cas.par_annulation);

    // The term's cards stopped after he left.
    arreter();
    // After a cancellation no earlier card is passed, even if the term had been stopped before:
    // his card must be gone, whereas a departure keeps it.
    les_cartes(siens, eleve, cas.par_annulation ? std::nullopt : sa_carte);
    // The transition proposes him nothing.
    const Json passage = direction->get(QStringLiteral("/passage-annee/?ecole=") + e.ecole +
                                        QStringLiteral("&source=") + e.annee + QStringLiteral("&classe=") + e.classe_a);
    for (const Json& l : valeurs::champ(passage, "lignes")) EXPECT_NE(texte(l, "inscription"), inscription);

    // The return is checked for a departure only; the walk ends here for a cancelled enrolment.
    if (cas.par_annulation) return;
    // « Réactiver » a fortnight later: back in his class from that day; the months from then owed.
    aller(aujourdhui().addDays(14));
    // Sent after the clock's move, so the absence closes on the new day: he counts as away from
    // the departure up to yesterday, and as present today.
    const auto retour = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + eleve + "/",
                                Json{{"is_active", true}});
    ASSERT_EQ(retour.statut, 200) << retour.corps.toStdString();
    EXPECT_EQ(texte(ligne(QStringLiteral("eleves"), eleve), "etat"), QStringLiteral("actif"));
    const std::set<QString> revenus = presents(e.classe_a, aujourdhui());
    EXPECT_TRUE(revenus.count(eleve));
    la_classe_tient(revenus);
    // The same kind of mark that was refused after his departure must now pass, with him among the
    // class.
    const auto n = noter(evaluation("Devoir de son retour"), {revenus.begin(), revenus.end()});
    EXPECT_EQ(n.statut / 100, 2) << n.corps.toStdString();
    // Fourteen days cannot cover a whole calendar month, so every month of the year is owed again,
    // as if he had never left.
    sa_fiche(eleve, inscription, true);
}

INSTANTIATE_TEST_SUITE_P(Routes, Departs,
                         ::testing::Values(Cas{"senegal_desactive_avant_l_arret", true, false, false},
                                           Cas{"senegal_desactive_apres_un_arret", true, false, true},
                                           Cas{"senegal_annulee_avant_l_arret", true, true, false},
                                           Cas{"senegal_annulee_apres_un_arret", true, true, true},
                                           Cas{"demo_desactive_avant_l_arret", false, false, false},
                                           Cas{"demo_desactive_apres_un_arret", false, false, true},
                                           Cas{"demo_annulee_avant_l_arret", false, true, false},
                                           Cas{"demo_annulee_apres_un_arret", false, true, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A pupil who arrives during the year: his fees and the months from his arrival's; moved to a
// class at another fee, that fee from the month of the change, both on his record; paid beyond
// what he owes, the credit on his record, his family's and « Finances », whose totals add up.
struct Arrivees : Marche, ::testing::WithParamInterface<bool> {
    void SetUp() override { ouvrir(GetParam()); }
};

// Unlike the departures, this pupil is posted without an entry date: it must default to the
// clock's day, on which each expected month below depends. The change of class comes after the
// clock's move, and the payments after the change.
TEST_P(Arrivees, il_doit_depuis_son_arrivee_au_tarif_de_sa_classe_et_son_trop_percu_se_voit) {
    if (GetParam()) aller(aujourdhui().addDays(6));  // mid-January
    const QDate arrivee = aujourdhui();
    const Json el = direction->post(QStringLiteral("/ressources/eleves/"), Json{{"prenom", "Pape"},
                                                                                {"nom", "Diouf"},
                                                                                {"sexe", "M"},
                                                                                {"date_naissance", "2016-09-14"},
                                                                                {"classe", json::utf8(e.classe_a)},
                                                                                {"annee_scolaire", json::utf8(e.annee)},
                                                                                {"tuteur_nom", "Mame Diarra Diouf"},
                                                                                {"tuteur_lien", "mere"},
                                                                                {"ecole", json::utf8(e.ecole)}});
    const QString eleve = texte(el, "id");
    const QString inscription = inscription_de(eleve);
    ASSERT_FALSE(inscription.isEmpty());
    EXPECT_EQ(jour_de(ligne(QStringLiteral("inscriptions"), inscription), "date_inscription"), arrivee);

    // The months from his arrival's, at his class's fee; an earlier month refused.
    const auto mois_de_l_echeancier = [&]() {
        // Reads the record at each call, so it serves before and after the change of class. The
        // month comes from the line's due date, brought back to its first day. Comparing the lists
        // checks the order of the lines as well as their amounts.
        std::vector<std::pair<QDate, long long>> r;
        const Json fiche = direction->get(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        for (const Json& ech : valeurs::champ(fiche, "echeancier"))
            if (texte(ech, "libelle").startsWith(QStringLiteral("Mensualité"))) {
                const QDate d = jour_de(ech, "date_limite");
                r.emplace_back(QDate(d.year(), d.month(), 1),
                               valeurs::entier_ou(valeurs::champ(ech, "montant_du"), -1));
            }
        return r;
    };
    const long long tarif_a =
        valeurs::entier_ou(valeurs::champ(ligne(QStringLiteral("classes"), e.classe_a), "tarif_mensuel"), 0);
    const long long tarif_b =
        valeurs::entier_ou(valeurs::champ(ligne(QStringLiteral("classes"), e.classe_b), "tarif_mensuel"), 0);
    // The month of arrival is owed whole, whatever the day. Arriving on 15 January in a year that
    // ends in July, he has seven lines, January to July.
    const QDate premier(arrivee.year(), arrivee.month(), 1);
    {
        std::vector<std::pair<QDate, long long>> attendus;
        for (QDate m = premier; m <= e.fin; m = m.addMonths(1)) attendus.emplace_back(m, tarif_a);
        EXPECT_EQ(mois_de_l_echeancier(), attendus);
        // The class's payments: his months under their own columns, nothing owed before his own.
        const Json paie = direction->get(QStringLiteral("/classes/") + e.classe_a + QStringLiteral("/paiements/"));
        const Json& colonnes = valeurs::champ(paie, "colonnes");
        bool vu = false;
        for (const Json& l : valeurs::champ(paie, "eleves")) {
            if (texte(l, "eleve") != eleve) continue;
            vu = true;
            const Json& siens = valeurs::champ(l, "mois");
            // The pupil's months and the columns are read with the same index, so their lengths
            // must agree before the loop.
            ASSERT_EQ(siens.size(), colonnes.size());
            for (std::size_t k = 0; k < siens.size(); ++k) {
                const long long m = valeurs::entier_ou(valeurs::champ(colonnes[k], "mois"), 0);
                const long long a = valeurs::entier_ou(valeurs::champ(colonnes[k], "annee"), 0);
                EXPECT_EQ(valeurs::entier_ou(valeurs::champ(siens[k], "mois"), 0), m);
                EXPECT_EQ(valeurs::entier_ou(valeurs::champ(siens[k], "annee"), 0), a);
                // Compared as dates, not as month numbers: October of the autumn comes before
                // January although 10 is greater than 1.
                const bool sien = QDate(static_cast<int>(a), static_cast<int>(m), 1) >= premier;
                EXPECT_EQ(valeurs::entier_ou(valeurs::champ(siens[k], "du"), -1), sien ? tarif_a : 0) << m << "/" << a;
                if (!sien) {
                    EXPECT_EQ(texte(siens[k], "etat"), QStringLiteral("hors_sejour"));
                }
            }
        }
        // Without this, a pupil absent from the table would leave the checks in the loop unrun and
        // the test green.
        EXPECT_TRUE(vu);
        const QDate avant = premier.addMonths(-1);
        // When he arrives in the year's opening month, no earlier month of the year exists to be
        // refused.
        if (avant >= QDate(e.debut.year(), e.debut.month(), 1)) {
            const auto r = payer(inscription, "mensualite", avant, tarif_a);
            EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
            EXPECT_TRUE(texte(r.json, "detail")
                            .startsWith(QStringLiteral("Pape Diouf est arrivé le ") +
                                        arrivee.toString(QStringLiteral("dd/MM/yyyy"))))
                << r.corps.toStdString();
        }
    }

    // Moved, early next month, to the class at the other fee: the new fee from that month.
    const QDate change = premier.addMonths(1).addDays(3);
    ASSERT_LE(change, e.fin);
    // The clock moves first because the change is dated by the instance: with an arrival on 15
    // January, it falls on 4 February.
    aller(change);
    const auto r = appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/") + eleve + "/",
                           Json{{"classe", json::utf8(e.classe_b)}});
    ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    const Json i = ligne(QStringLiteral("inscriptions"), inscription);
    ASSERT_TRUE(valeurs::champ(i, "paliers").is_array());
    // Asserted before `front()`, which needs an element; one change of class must leave exactly
    // one step.
    ASSERT_EQ(valeurs::champ(i, "paliers").size(), 1u);
    const Json& palier = valeurs::champ(i, "paliers").front();
    EXPECT_EQ(jour_de(palier, "jour"), aujourdhui());
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(palier, "mensualite"), -1), tarif_b);
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(palier, "mensualite_avant"), -1), tarif_a);
    {
        // The new fee applies from the first of the month of the change, not from its day: moved
        // on 4 February, he owes January at the old fee and the whole of February at the new one.
        const QDate du_changement(aujourdhui().year(), aujourdhui().month(), 1);
        std::vector<std::pair<QDate, long long>> attendus;
        for (QDate m = premier; m <= e.fin; m = m.addMonths(1))
            attendus.emplace_back(m, m < du_changement ? tarif_a : tarif_b);
        EXPECT_EQ(mois_de_l_echeancier(), attendus);
    }

    // He pays all he owes, and 5 000 more.
    const Json fiche = direction->get(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
    long long du = 0;
    for (const Json& ech : valeurs::champ(fiche, "echeancier")) {
        const long long reste = valeurs::entier_ou(valeurs::champ(ech, "montant_du"), 0) -
                                valeurs::entier_ou(valeurs::champ(ech, "montant_verse"), 0);
        // Added before the lines already settled are skipped, so `du` is the whole sum owed and
        // not what remained to pay.
        du += valeurs::entier_ou(valeurs::champ(ech, "montant_du"), 0);
        if (reste <= 0) continue;
        // Every line that is not a month is paid as enrolment fees, for which `payer` sends no
        // month.
        const bool frais = !texte(ech, "libelle").startsWith(QStringLiteral("Mensualité"));
        const auto p = payer(inscription, frais ? "inscription" : "mensualite", jour_de(ech, "date_limite"), reste);
        ASSERT_EQ(p.statut, 201) << p.corps.toStdString();
    }
    const QDate dernier(e.fin.year(), e.fin.month(), 1);
    // The last month has just been settled, so the whole of this payment is beyond what he owes,
    // and it must still be accepted.
    const auto p = payer(inscription, "mensualite", dernier, 5000);
    ASSERT_EQ(p.statut, 201) << p.corps.toStdString();
    // Counted from the stored payments rather than from the amounts sent, so the 5 000 also shows
    // that no other payment slipped in.
    long long paye = 0;
    for (const Json& v : lignes(QStringLiteral("encaissements")))
        if (texte(v, "inscription") == inscription && texte(v, "statut") == QLatin1String("paye"))
            paye += valeurs::entier_ou(valeurs::champ(v, "montant"), 0);
    EXPECT_EQ(paye - du, 5000);
    const Json apres = direction->get(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
    // The excess appears as a credit of its own, while what is left to pay stays at zero.
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(apres, "reste_a_payer"), -1), 0);
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(apres, "credit"), -1), paye - du);

    // His family's record shows it.
    QString famille;
    // The family is found by the pupil's id among its children, not by the guardian's name sent at
    // his enrolment.
    for (const Json& f : lignes(QStringLiteral("parents"))) {
        const Json& enfants = valeurs::champ(f, "enfants");
        if (enfants.is_array())
            for (const Json& x : enfants)
                if (valeurs::texte(x) == eleve) famille = texte(f, "id");
    }
    ASSERT_FALSE(famille.isEmpty());
    const Json rf = direction->get(QStringLiteral("/parents/") + famille + QStringLiteral("/"));
    QString avoir;
    for (const Json& o : valeurs::champ(rf, "onglets"))
        for (const Json& b : valeurs::champ(o, "blocs"))
            for (const Json& c : valeurs::champ(b, "chiffres"))
                if (texte(c, "libelle") == QStringLiteral("Avoir (trop-perçu)")) avoir = texte(c, "valeur");
    QString chiffres;
    // Keeps the digits alone, dropping spaces and any currency: « 5 000 F » would read 5000. An
    // amount not found leaves an empty text, which fails the comparison.
    for (const QChar c : avoir)
        if (c.isDigit()) chiffres += c;
    EXPECT_EQ(chiffres, QString::number(paye - du)) << avoir.toStdString();

    // « Finances »: what is owed less what was paid is what is left less the credit.
    const Json f = direction->get(QStringLiteral("/finances/?ecole=") + e.ecole);
    const auto n = [&](const char* k) { return valeurs::entier_ou(valeurs::champ(f, k), -1); };
    // At least his, since other pupils of the school may have credits too.
    EXPECT_GE(n("credit"), paye - du);
    // Holds for each pupil, hence for the sum. One owes 30 000 and paid 10 000, another owes 15
    // 000 and paid 20 000: 45 000 less 30 000 is 15 000, as is 20 000 left less 5 000 of credit.
    // Netting one pupil's credit against another's debt within the two figures would go unseen
    // here.
    EXPECT_EQ(n("total_du") - n("total_paye"), n("reste_a_recouvrer") - n("credit"));
}

// The parameter goes straight to `ouvrir`: true for the Senegalese school, false for the demo's.
INSTANTIATE_TEST_SUITE_P(Ecoles, Arrivees, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "senegal" : "demo"); });

}  // namespace
