// CTest label: d_une_ecole_a_l_autre
// A pupil's year walked across two schools of one group, set up unlike the demo through the API: a
// Niger school and a Guinea school, each with a year from the October to come (the instance's
// clock moved through it) and one class at its own price and registration fee. He is enrolled in
// Niamey on the year's first day with his guardian, pays two months there, changes to Conakry on
// the 10th of February by his row (`ecole` and `classe`), and comes back to Niamey on the 1st of
// April by an enrolment « Transfert interne ». After each step, both schools' lists, counts,
// dues and unpaid rows, his record and his family are checked through the API against this test's
// own reading of his enrolment rows: he is in a school from his enrolment's day to the day he
// moves away (`transfert_vers`), and each month is billed once, by the enrolment that holds him
// on the month's first day he is in the group. Each road's refusals say why at their field and
// change nothing. He is marked too: a paper of Niamey dated before his move takes his mark typed
// after it, a paper of Conakry lists him and takes his, and each school's averages of the
// semester read his marks of its own class, computed here from the grids.
#include "soutien/devoir_a_la_date.h"
#include "soutien/fabrique_ecole.h"
#include "soutien/instance_a_l_horloge.h"
#include "soutien/instance_demo.h"
#include "soutien/sejour_attendu.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

using soutien::InstanceDemo;

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
QDate jour_de(const Json& l, const char* cle) { return soutien::jour_de_la_ligne(l, cle); }
long long entier(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
Json j(const QString& t) { return json::utf8(t); }

struct Ecole {
    QString nom, ecole, annee, classe;
    long long mensualite = 0, frais = 0;
    std::vector<QString> semestres;  // October to January, February to the year's end
};

struct ChangementDEcole : soutien::InstanceALHorloge {
    Ecole niamey, conakry;
    QDate debut, fin;
    QString eleve, matricule, famille;
    QString mathematiques;

    void SetUp() override {
        InstanceALHorloge::SetUp();
        jeton = instance->jeton();
        try {
            const soutien::FabriqueEcole f(*instance, QStringLiteral("Les deux écoles du groupe"));
            const QDate a = aujourdhui();
            const int y = a.year() + (a >= QDate(a.year(), 10, 1) ? 1 : 0);
            debut = QDate(y, 10, 1);
            fin = QDate(y + 1, 7, 31);
            const std::string libelle = std::to_string(y) + "-" + std::to_string(y + 1);
            const soutien::NiveauDUnCycle premier = soutien::premier_niveau_d_un_cycle(*instance);
            const QString niveau = premier.niveau, cycle = premier.cycle;
            ASSERT_FALSE(cycle.isEmpty());
            const auto ecole = [&](Ecole& e, const char* nom, const char* sigle, const char* ville, const char* pays,
                                   const char* classe, long long mensualite, long long frais) {
                e.nom = QString::fromUtf8(nom);
                e.mensualite = mensualite;
                e.frais = frais;
                f.ecole(nom, sigle, ville, cycle, libelle.c_str(), iso(debut).c_str(), iso(fin).c_str(), e.ecole,
                        e.annee, pays);
                e.classe = f.creer(QStringLiteral("classes"), Json{{"nom", classe},
                                                                   {"niveau", j(niveau)},
                                                                   {"capacite", 40},
                                                                   {"tarif_mensuel", mensualite},
                                                                   {"frais_inscription", frais},
                                                                   {"annee_scolaire", j(e.annee)},
                                                                   {"ecole", j(e.ecole)}});
            };
            ecole(niamey, "CES Dan Kassawa — Niamey", "CDKG", "Niamey", "Niger", "6e Dan Kassawa", 12000, 5000);
            ecole(conakry, "Groupe scolaire Kaloum — Conakry", "GSKG", "Conakry", "Guinée", "6e Kaloum", 14000, 8000);
            // Two semesters in each school, and a teacher of mathematics in its class.
            mathematiques = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
            const std::string fin_s1 = iso(QDate(y + 1, 1, 31)), debut_s2 = iso(QDate(y + 1, 2, 1));
            const std::string d = iso(debut), f_ = iso(fin);
            for (Ecole* e : {&niamey, &conakry}) {
                e->semestres = f.periodes(e->ecole, e->annee, "semestre",
                                          {{"Premier semestre", d.c_str(), fin_s1.c_str()},
                                           {"Second semestre", debut_s2.c_str(), f_.c_str()}},
                                          0);
                f.enseignant(e->ecole, e->annee, e == &niamey ? "Moussa" : "Alpha", e == &niamey ? "Hamani" : "Condé",
                             {e->classe}, {mathematiques});
            }
        } catch (const Erreur& erreur) {
            FAIL() << erreur.message().toStdString();
        }
    }

    // His enrolments as the API serves them.
    std::vector<Json> inscriptions() const {
        std::vector<Json> r;
        for (const Json& i : instance->lignes(QStringLiteral("inscriptions")))
            if (texte(i, "eleve") == eleve) r.push_back(i);
        return r;
    }
    // Whether an enrolment row holds him on `jour`: from its day to the day he moved away.
    static bool tient(const Json& i, const QDate& jour) {
        if (!soutien::dans_l_ecole_le(i, jour)) return false;
        const QDate parti = jour_de(valeurs::champ(i, "transfert_vers"), "jour");
        return !parti.isValid() || jour < parti;
    }
    // The enrolment that bills each month of the year: the one holding him on the first day of the
    // month he is in the group; (month, year) -> enrolment id.
    std::map<std::pair<int, int>, QString> factures(const std::vector<Json>& siennes) const {
        std::map<std::pair<int, int>, QString> r;
        for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1))
            for (QDate d = m; d < m.addMonths(1) && !r.count({m.month(), m.year()}); d = d.addDays(1))
                for (const Json& i : siennes)
                    if (tient(i, d)) {
                        r[{m.month(), m.year()}] = texte(i, "id");
                        break;
                    }
        return r;
    }
    // What an enrolment owes for its months billed, split as the year's months are (the remainder
    // on the last), and its registration fee.
    long long du_de(const Json& i, const std::map<std::pair<int, int>, QString>& qui) const {
        int n = 0;
        for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) ++n;
        const long long net = entier(i, "montant_scolarite") - entier(i, "remise");
        long long du = entier(i, "frais_inscription");
        int k = 0;
        for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1), ++k) {
            const auto it = qui.find({m.month(), m.year()});
            if (it == qui.end() || it->second != texte(i, "id")) continue;
            du += net / n + (k == n - 1 ? net % n : 0);
        }
        return du;
    }
    // What his enrolment received, by the payments his record lists.
    long long paye_de(const QString& inscription) const {
        long long p = 0;
        const Json f = lire(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        for (const Json& v : valeurs::champ(valeurs::champ(f, "scolarite"), "versements"))
            if (texte(v, "inscription") == inscription && texte(v, "statut") == QStringLiteral("paye"))
                p += entier(v, "montant");
        return p;
    }

    // Both schools after a step: the one holding him today lists and counts him, the other not;
    // each school's dues are its enrolments' months billed; the month of a move is in one school's
    // unpaid rows at most; one record, one matricule, one family.
    void verifier(const char* etape, const Ecole& ici) {
        SCOPED_TRACE(etape);
        const std::vector<Json> siennes = inscriptions();
        const auto qui = factures(siennes);
        const QDate jour = aujourdhui();
        // Every month from his first is billed once, whoever bills it.
        int mois = 0;
        for (QDate m(debut.year(), debut.month(), 1); m <= fin; m = m.addMonths(1)) ++mois;
        EXPECT_EQ(static_cast<int>(qui.size()), mois);
        std::map<QString, QString> ecole_de;  // enrolment -> school
        for (const Json& i : siennes) ecole_de[texte(i, "id")] = texte(i, "ecole");
        for (const Ecole* e : {&niamey, &conakry}) {
            SCOPED_TRACE(e->nom.toStdString());
            bool present = false;
            long long du = 0, paye = 0;
            for (const Json& i : siennes) {
                if (texte(i, "ecole") != e->ecole) continue;
                present = present || tient(i, jour);
                du += du_de(i, qui);
                paye += paye_de(texte(i, "id"));
            }
            EXPECT_EQ(present, e == &ici);
            // The school's list of pupils, its head counts and its class's.
            bool liste = false;
            const Json eleves = lire(QStringLiteral("/eleves/?ecole=") + e->ecole);
            for (const Json& l : valeurs::champ(eleves, "eleves")) liste = liste || texte(l, "id") == eleve;
            EXPECT_EQ(liste, present);
            EXPECT_EQ(entier(lire(QStringLiteral("/direction/?ecole=") + e->ecole), "eleves"), present ? 1 : 0);
            const Json ecoles = lire(QStringLiteral("/ecoles/"));
            for (const Json& ec : valeurs::champ(ecoles, "ecoles"))
                if (texte(ec, "id") == e->ecole) {
                    EXPECT_EQ(entier(ec, "eleves"), present ? 1 : 0);
                }
            // The school's own row, the « Écoles » list's « ÉLÈVES ».
            EXPECT_EQ(entier(lire(QStringLiteral("/ressources/ecoles/") + e->ecole + QStringLiteral("/")), "nb_eleves"),
                      present ? 1 : 0);
            EXPECT_EQ(
                entier(lire(QStringLiteral("/ressources/classes/") + e->classe + QStringLiteral("/")), "effectif"),
                present ? 1 : 0);
            // « Finances »: what the school is owed over the year and what it received.
            const Json finances = lire(QStringLiteral("/finances/?ecole=") + e->ecole);
            EXPECT_EQ(entier(finances, "total_du"), du);
            EXPECT_EQ(entier(finances, "total_paye"), paye);
            // « Impayés »: only months his enrolment of that school bills.
            const Json impayes = lire(QStringLiteral("/impayes/?ecole=") + e->ecole);
            for (const Json& l : valeurs::champ(impayes, "impayes")) {
                const QString ins = texte(l, "inscription");
                EXPECT_EQ(ecole_de[ins], e->ecole) << l.dump();
                if (texte(l, "type_paiement") != QStringLiteral("mensualite")) continue;
                const auto it = qui.find({static_cast<int>(entier(l, "mois")), static_cast<int>(entier(l, "annee"))});
                ASSERT_NE(it, qui.end()) << l.dump();
                EXPECT_EQ(it->second, ins) << l.dump();
            }
        }
        // His one record: the enrolment that holds him, a schedule of every enrolment of his year
        // in either school (what each bills over his stay there), every enrolment with its school.
        const Json f = lire(QStringLiteral("/eleves/") + eleve + QStringLiteral("/"));
        const Json& courante = valeurs::champ(f, "inscription");
        std::optional<Json> la_sienne;
        for (const Json& i : siennes)
            if (tient(i, jour)) la_sienne = i;
        ASSERT_TRUE(la_sienne);
        EXPECT_EQ(texte(courante, "id"), texte(*la_sienne, "id"));
        EXPECT_EQ(texte(courante, "classe"), ici.classe);
        std::map<QString, long long> au_dossier, attendus;
        for (const Json& l : valeurs::champ(f, "echeancier"))
            au_dossier[texte(l, "inscription")] += entier(l, "montant_du");
        for (const Json& i : siennes)
            if (const long long d = du_de(i, qui); d > 0) attendus[texte(i, "id")] = d;
        EXPECT_EQ(au_dossier, attendus);
        std::set<QString> lignes;
        for (const Json& l : valeurs::champ(valeurs::champ(f, "scolarite"), "inscriptions")) {
            lignes.insert(texte(l, "id"));
            const Ecole& de = texte(l, "classe") == niamey.classe ? niamey : conakry;
            EXPECT_EQ(texte(l, "ecole_nom"), de.nom);
            // Each school's line says what happened there: the day he left it for the other one,
            // the day he came from it.
            const QString autre = (&de == &niamey ? conakry : niamey).nom;
            for (const char* k : {"transfert_vers", "transfert_depuis"}) {
                const Json& t = valeurs::champ(l, k);
                if (!t.is_object()) continue;
                EXPECT_EQ(texte(t, "ecole_nom"), autre) << k;
                EXPECT_TRUE(jour_de(t, "jour").isValid()) << k;
            }
            EXPECT_EQ(texte(l, "type_libelle") == QStringLiteral("Transfert interne"),
                      valeurs::champ(l, "transfert_depuis").is_object());
            // Its « Total » is what it costs over his stay there, as his months billed say.
            for (const Json& i : siennes)
                if (texte(i, "id") == texte(l, "id")) {
                    EXPECT_EQ(entier(l, "montant_total"), du_de(i, qui))
                        << etape << " " << texte(l, "ecole_nom").toStdString();
                }
        }
        EXPECT_EQ(lignes.size(), siennes.size());
        const Json row = lire(QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/"));
        EXPECT_EQ(texte(row, "ecole"), ici.ecole);
        EXPECT_EQ(texte(row, "classe"), ici.classe);
        EXPECT_EQ(texte(row, "matricule"), matricule);
        int memes = 0, familles = 0;
        for (const Json& e : instance->lignes(QStringLiteral("eleves")))
            memes += texte(e, "matricule") == matricule ? 1 : 0;
        EXPECT_EQ(memes, 1);
        for (const Json& p : instance->lignes(QStringLiteral("parents"))) {
            const Json& enfants = valeurs::champ(p, "enfants");
            if (enfants.is_array() && std::find(enfants.begin(), enfants.end(), j(eleve)) != enfants.end()) {
                ++familles;
                EXPECT_EQ(texte(p, "id"), famille);
            }
        }
        EXPECT_EQ(familles, 1);
        EXPECT_EQ(texte(valeurs::champ(f, "tuteur"), "id"), famille);
        // The family's list of the school he is in holds him.
        bool vu = false;
        const Json parents = lire(QStringLiteral("/parents/?ecole=") + ici.ecole);
        for (const Json& p : valeurs::champ(parents, "parents"))
            for (const Json& en : valeurs::champ(p, "enfants")) vu = vu || texte(en, "id") == eleve;
        EXPECT_TRUE(vu);
    }

    // An evaluation of mathematics of the second semester in the school's class, dated `le`: its id.
    QString evaluation(const Ecole& e, const QDate& le, const char* titre) const {
        return soutien::poster_un_devoir([this](auto... a) { return appeler(a...); }, e.classe, mathematiques,
                                         e.semestres.at(1), le, titre);
    }
    // His mark typed in the grid of `evaluation`, taken, and read back from the grid, which lists him.
    void noter(const QString& evaluation, const std::string& valeur) {
        const QString grille = QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/");
        bool liste = false;
        const Json avant = lire(grille);
        for (const Json& l : valeurs::champ(avant, "lignes")) liste = liste || texte(l, "eleve") == eleve;
        EXPECT_TRUE(liste) << "the grid of the evaluation's date lists him";
        const auto r =
            appeler("POST", grille,
                    Json{{"notes", Json::array({Json{{"eleve", j(eleve)}, {"valeur", valeur}, {"absent", false}}})}});
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        QString lue;
        const Json apres = lire(grille);
        for (const Json& l : valeurs::champ(apres, "lignes"))
            if (texte(l, "eleve") == eleve) lue = texte(l, "valeur");
        EXPECT_EQ(lue, QString::fromStdString(valeur));
    }
    // His second semester's average of mathematics in the school's class, as its averages give it
    // (none when they do not list him), and as this test computes it from the marks of that
    // class's evaluations only: each mark brought to the class's scale, weighted by its coefficient.
    std::pair<std::optional<double>, std::optional<double>> moyennes(const Ecole& e) const {
        const Json m = lire(QStringLiteral("/classes/") + e.classe + QStringLiteral("/moyennes/?matiere=") +
                            mathematiques + QStringLiteral("&periode=") + e.semestres.at(1));
        std::optional<double> servie;
        for (const Json& l : valeurs::champ(m, "eleves"))
            if (texte(l, "eleve") == eleve) servie = valeurs::reel(valeurs::champ(l, "moyenne"));
        const double sur =
            valeurs::reel(valeurs::champ(lire(QStringLiteral("/ressources/classes/") + e.classe + "/"), "note_sur"))
                .value_or(20.0);
        double somme = 0, poids = 0;
        const Json evaluations = lire(QStringLiteral("/ressources/evaluations/?taille=1000&classe=") + e.classe);
        for (const Json& ev : valeurs::champ(evaluations, "results")) {
            if (texte(ev, "classe") != e.classe || texte(ev, "periode") != e.semestres.at(1)) continue;
            const Json g = lire(QStringLiteral("/evaluations/") + texte(ev, "id") + QStringLiteral("/notes/"));
            for (const Json& l : valeurs::champ(g, "lignes"))
                if (texte(l, "eleve") == eleve)
                    if (const std::optional<double> v = valeurs::reel(valeurs::champ(l, "valeur"))) {
                        const double c = valeurs::reel(valeurs::champ(ev, "coefficient")).value_or(1.0);
                        somme += *v / valeurs::reel(valeurs::champ(ev, "bareme")).value_or(20.0) * sur * c;
                        poids += c;
                    }
        }
        std::optional<double> calculee;
        // Rounded once at two places, half to even (4.625 gives 4.62).
        if (poids > 0) calculee = std::nearbyint(somme / poids * 100.0) / 100.0;
        return {servie, calculee};
    }

    // A refused write: its status, a sentence at `champ`, and nothing of his changed.
    void refuse(const char* methode, const QString& chemin, const Json& corps, int statut, const char* champ,
                const char* mot) {
        SCOPED_TRACE(corps.dump());
        const Json avant = lire(QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/"));
        const std::vector<Json> siennes = inscriptions();
        const auto r = appeler(methode, chemin, corps);
        EXPECT_EQ(r.statut, statut) << r.corps.toStdString();
        const Json& phrases = valeurs::champ(valeurs::champ(r.json, "champs"), champ);
        ASSERT_TRUE(phrases.is_array() && !phrases.empty()) << r.corps.toStdString();
        const QString phrase = valeurs::texte(phrases.front());
        EXPECT_TRUE(phrase.contains(QString::fromUtf8(mot))) << phrase.toStdString();
        EXPECT_TRUE(phrase.endsWith(QLatin1Char('.'))) << phrase.toStdString();
        const Json apres = lire(QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/"));
        for (const char* k : {"ecole", "classe", "prenom", "is_active"})
            EXPECT_EQ(valeurs::champ(apres, k), valeurs::champ(avant, k)) << k;
        EXPECT_EQ(inscriptions(), siennes);
    }
};

TEST_F(ChangementDEcole, UnEleveChangeDEcoleDansLeGroupeEnUneSeulePersonne) {
    if (HasFatalFailure()) return;
    aller(debut);
    {
        const auto r = appeler("POST", QStringLiteral("/ressources/eleves/"),
                               Json{{"prenom", "Abdoulaye"},
                                    {"nom", "Maïga"},
                                    {"sexe", "M"},
                                    {"date_naissance", "2014-05-02"},
                                    {"classe", j(niamey.classe)},
                                    {"annee_scolaire", j(niamey.annee)},
                                    {"date_inscription", iso(debut)},
                                    {"tuteur_nom", "Issoufou Maïga"},
                                    {"tuteur_telephone", "+227 90 12 34 56"},
                                    {"ecole", j(niamey.ecole)}});
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        eleve = texte(r.json, "id");
        matricule = texte(r.json, "matricule");
    }
    ASSERT_FALSE(matricule.isEmpty());
    famille = texte(valeurs::champ(lire(QStringLiteral("/eleves/") + eleve + QStringLiteral("/")), "tuteur"), "id");
    ASSERT_FALSE(famille.isEmpty());
    const QString premiere = texte(inscriptions().front(), "id");
    // Paid in Niamey: the registration fee, October and November.
    aller(debut.addDays(40));
    for (const auto& [type, mois, montant] :
         {std::tuple{"inscription", 0, niamey.frais}, std::tuple{"mensualite", 10, niamey.mensualite},
          std::tuple{"mensualite", 11, niamey.mensualite}}) {
        Json v{{"inscription", j(premiere)},
               {"type_paiement", type},
               {"montant", montant},
               {"mode_paiement", "especes"},
               {"date_paiement", iso(aujourdhui())},
               {"ecole", j(niamey.ecole)}};
        v["annee"] = debut.year();
        if (mois > 0) v["mois"] = mois;
        const auto r = appeler("POST", QStringLiteral("/ressources/encaissements/"), v);
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
    }
    verifier("inscrit et payant à Niamey", niamey);

    // On the 3rd of February, a paper in Niamey; his mark is typed after he left.
    aller(QDate(debut.year() + 1, 2, 3));
    const QString devoir_niamey = evaluation(niamey, aujourdhui(), "Devoir de février");
    ASSERT_FALSE(devoir_niamey.isEmpty());

    // On the 10th of February, his row's refusals, then the move to Conakry by his row.
    aller(QDate(debut.year() + 1, 2, 10));
    const QString fiche = QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/");
    refuse("PATCH", fiche, Json{{"ecole", j(conakry.ecole)}}, 400, "ecole", "classe");
    refuse("PATCH", fiche, Json{{"ecole", j(conakry.ecole)}, {"classe", j(niamey.classe)}}, 400, "classe",
           "n'est pas de l'école");
    refuse("PATCH", fiche, Json{{"ecole", j(conakry.ecole)}, {"classe", j(conakry.classe)}, {"prenom", "Abdou"}}, 400,
           "ecole", "prenom");
    // The enrolment's road: another type, a day to come, a day before he came.
    const QString nouvelle = QStringLiteral("/ressources/inscriptions/");
    const Json vers_conakry{
        {"eleve", j(eleve)}, {"classe", j(conakry.classe)}, {"type_inscription", "transfert_interne"}};
    {
        Json c = vers_conakry;
        c["type_inscription"] = "nouveau";
        refuse("POST", nouvelle, c, 400, "classe", "Transfert interne");
        c = vers_conakry;
        c["date_inscription"] = iso(aujourdhui().addDays(1));
        refuse("POST", nouvelle, c, 400, "date_inscription", "après aujourd'hui");
        c["date_inscription"] = iso(debut.addDays(-1));
        refuse("POST", nouvelle, c, 400, "date_inscription", "ne peut être daté d'avant");
    }
    // The closed year's wall holds across schools: into a class of the demo's closed year, and out
    // of it for a pupil whose class lies there, each refused by the wall's sentence.
    {
        std::map<QString, Json> closes;
        for (const Json& a : instance->lignes(QStringLiteral("annees-scolaires")))
            if (valeurs::champ(a, "cloturee") == true) closes[texte(a, "id")] = a;
        ASSERT_FALSE(closes.empty());
        QString classe_close, annee_close;
        for (const Json& c : instance->lignes(QStringLiteral("classes")))
            if (closes.count(texte(c, "annee_scolaire"))) {
                if (classe_close.isEmpty()) {
                    classe_close = texte(c, "id");
                    annee_close = texte(c, "annee_scolaire");
                }
            }
        ASSERT_FALSE(classe_close.isEmpty());
        const QString debut_phrase = QStringLiteral("L'année scolaire ") + texte(closes[annee_close], "libelle") +
                                     QStringLiteral(" est close : ");
        const std::vector<Json> siennes = inscriptions();
        const auto r =
            appeler("POST", nouvelle,
                    Json{{"eleve", j(eleve)}, {"classe", j(classe_close)}, {"type_inscription", "transfert_interne"}});
        EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
        EXPECT_TRUE(texte(r.json, "detail").startsWith(debut_phrase)) << r.corps.toStdString();
        EXPECT_EQ(inscriptions(), siennes);
        // A pupil of that year only, as the history import records one.
        QString ecole_close;
        for (const Json& c : instance->lignes(QStringLiteral("classes")))
            if (texte(c, "id") == classe_close) ecole_close = texte(c, "ecole");
        const auto archive = appeler("POST", QStringLiteral("/ressources/eleves/"),
                                     Json{{"prenom", "Hama"},
                                          {"nom", "Amadou"},
                                          {"sexe", "M"},
                                          {"date_naissance", "2012-01-09"},
                                          {"classe", j(classe_close)},
                                          {"annee_scolaire", j(annee_close)},
                                          {"resultat", "admis"},
                                          {"ecole", j(ecole_close)}});
        ASSERT_EQ(archive.statut, 201) << archive.corps.toStdString();
        const std::optional<Json> ancien = archive.json;
        const QString sa_fiche = QStringLiteral("/ressources/eleves/") + texte(*ancien, "id") + QStringLiteral("/");
        const auto s = appeler("PATCH", sa_fiche, Json{{"ecole", j(niamey.ecole)}, {"classe", j(niamey.classe)}});
        EXPECT_EQ(s.statut, 409) << s.corps.toStdString();
        EXPECT_TRUE(texte(s.json, "detail").startsWith(QStringLiteral("L'année scolaire "))) << s.corps.toStdString();
        EXPECT_TRUE(texte(s.json, "detail").contains(QStringLiteral(" est close : "))) << s.corps.toStdString();
        const Json apres = lire(sa_fiche);
        EXPECT_EQ(texte(apres, "ecole"), texte(*ancien, "ecole"));
        EXPECT_EQ(texte(apres, "classe"), texte(*ancien, "classe"));
    }
    {
        const auto r = appeler("PATCH", fiche, Json{{"ecole", j(conakry.ecole)}, {"classe", j(conakry.classe)}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        EXPECT_EQ(texte(r.json, "ecole"), conakry.ecole);
    }
    verifier("passé à Conakry le 10 février", conakry);
    // The month of the move is Niamey's: Conakry's enrolment refuses a payment of it.
    QString a_conakry;
    for (const Json& i : inscriptions())
        if (texte(i, "ecole") == conakry.ecole) a_conakry = texte(i, "id");
    ASSERT_FALSE(a_conakry.isEmpty());
    EXPECT_EQ(texte(lire(nouvelle + a_conakry + QStringLiteral("/")), "type_inscription"),
              QStringLiteral("transfert_interne"));
    {
        const auto r = appeler("POST", QStringLiteral("/ressources/encaissements/"),
                               Json{{"inscription", j(a_conakry)},
                                    {"type_paiement", "mensualite"},
                                    {"montant", conakry.mensualite},
                                    {"mois", 2},
                                    {"annee", debut.year() + 1},
                                    {"mode_paiement", "especes"},
                                    {"date_paiement", iso(aujourdhui())},
                                    {"ecole", j(conakry.ecole)}});
        EXPECT_EQ(r.statut, 409) << r.corps.toStdString();
    }

    // A week later, in Conakry: his mark of Niamey's paper, dated while he was there, is taken;
    // a paper of Conakry lists him and takes his mark; Conakry's averages read its own marks.
    aller(QDate(debut.year() + 1, 2, 17));
    noter(devoir_niamey, "13.50");
    const QString devoir_conakry = evaluation(conakry, aujourdhui(), "Interrogation de février");
    ASSERT_FALSE(devoir_conakry.isEmpty());
    noter(devoir_conakry, "9.25");
    {
        const auto [servie, calculee] = moyennes(conakry);
        ASSERT_TRUE(calculee);
        EXPECT_EQ(servie, calculee);
    }

    // Back to Niamey on the 1st of April by an enrolment « Transfert interne ».
    aller(QDate(debut.year() + 1, 4, 1));
    {
        Json c{{"eleve", j(eleve)}, {"classe", j(niamey.classe)}, {"type_inscription", "transfert_interne"}};
        const auto r = appeler("POST", nouvelle, c);
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        EXPECT_EQ(texte(r.json, "ecole"), niamey.ecole);
        EXPECT_EQ(jour_de(r.json, "date_inscription"), aujourdhui());
    }
    verifier("revenu à Niamey le 1er avril", niamey);
    // Back there, Niamey's averages read his marks of Niamey, never Conakry's.
    {
        const auto [servie, calculee] = moyennes(niamey);
        ASSERT_TRUE(calculee);
        EXPECT_EQ(servie, calculee);
    }

    // Gone from the school, he changes school no more.
    aller(aujourdhui().addDays(5));
    ASSERT_EQ(appeler("PATCH", fiche, Json{{"is_active", false}}).statut, 200);
    refuse("PATCH", fiche, Json{{"ecole", j(conakry.ecole)}, {"classe", j(conakry.classe)}}, 409, "classe",
           "n'est plus dans son école");
}

}  // namespace
