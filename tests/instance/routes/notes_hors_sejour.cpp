// CTest label: un_jour_une_ecole
// A term's marks walked from a seed across two schools of one group set up through the API unlike
// the demo (Douala in Cameroon, its class marked on 20; Abidjan in Côte d'Ivoire, its class marked
// on 10; an October–July year of three terms, one formula of their own), three pupils in each,
// enrolled on the year's first day. Random steps on random days of the first term (the instance's
// clock moved on): a paper set in one school's class on a day just gone by and its grid typed, an
// older paper's grid typed again, and a change of school recorded days after the day it is dated
// (a « Transfert interne » enrolment), marks typed in its gap included. After every step the test
// computes from the API's rows alone (enrolments with their days and moves, papers with their
// dates, scales, coefficients and types, marks, the level's weights and the class's formula) who
// is in each class on each day, and checks: each paper's grid lists exactly the pupils in its
// class on its day, and, after them, the marks typed there for a pupil whose stay was elsewhere
// that day, kept as they were typed and marked out of his stay (a write for him is refused and
// changes nothing); each pupil's record and each subject's averages count a mark only where his
// stay covers its day. At the end of the term the cards are stopped and match the same reading
// (averages, class mean); a move dated back into the term and recorded after the stop leaves the
// stopped cards as they were written. A failing seed is printed; MIREVO_GRAINES="7 8 9" replays
// others.
#include "soutien/fabrique_ecole.h"
#include "soutien/graines.h"
#include "soutien/instance_a_l_horloge.h"
#include "soutien/moyennes_attendues.h"
#include "soutien/sejour_attendu.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
Json j(const QString& t) { return json::utf8(t); }
QDate jour_de(const Json& l, const char* cle) { return soutien::jour_de_la_ligne(l, cle); }

// A figure of the API in hundredths (none when it has none).
std::optional<long long> centiemes(const Json& v) {
    const std::optional<double> x = valeurs::reel(v);
    if (!x) return std::nullopt;
    return std::llround(*x * 100.0);
}

struct Ecole {
    QString nom, ecole, annee, classe, premier_terme;
};

// What the test typed on a paper's grid for a pupil: a mark, or absent.
struct Saisie {
    std::optional<QString> valeur;  // none: absent
};

struct Papier {
    QString id;
    int ecole = 0;
    int sur = 20;  // its scale
    QDate jour;
    std::map<QString, Saisie> saisies;  // pupil -> what was typed last
};

// Whether the pupil of those enrolment rows was in the class on `jour`: an enrolment of that class
// not cancelled, he in the school that day (his enrolment's day on, no departure), and not moved
// to another school of the group by then (`transfert_vers`, from its day).
bool dans_la_classe(const std::vector<Json>& inscriptions, const QString& classe, const QDate& jour) {
    for (const Json& i : inscriptions) {
        if (texte(i, "classe") != classe || !soutien::dans_l_ecole_le(i, jour)) continue;
        const QDate parti = jour_de(valeurs::champ(i, "transfert_vers"), "jour");
        if (parti.isValid() && parti <= jour) continue;
        return true;
    }
    return false;
}

struct NotesHorsSejour : soutien::InstanceALHorloge, ::testing::WithParamInterface<unsigned> {
    std::vector<Ecole> ecoles;
    QDate debut, fin, fin_du_terme;
    QString niveau;
    std::vector<QString> eleves;
    std::map<QString, QString> noms;
    std::vector<Papier> papiers;
    std::ostringstream journal;
    std::vector<Json> matieres_niveau;

    void SetUp() override {
        InstanceALHorloge::SetUp();
        jeton = instance->jeton();
        try {
            const soutien::FabriqueEcole f(*instance, QStringLiteral("Le groupe de Douala et d'Abidjan"));
            const QDate a = aujourdhui();
            const int y = a.year() + (a >= QDate(a.year(), 9, 1) ? 1 : 0);
            debut = QDate(y, 10, 1);
            fin = QDate(y + 1, 7, 15);
            fin_du_terme = QDate(y, 12, 20);
            const std::string libelle = std::to_string(y) + "-" + std::to_string(y + 1);
            const soutien::NiveauDUnCycle premier = soutien::premier_niveau_d_un_cycle(*instance);
            niveau = premier.niveau;
            ASSERT_FALSE(premier.cycle.isEmpty());
            // A formula of their own: two parts of continuous marks for three of exams.
            const QString formule = f.creer(QStringLiteral("formules-moyenne"), Json{{"nom", "Deux pour trois"},
                                                                                     {"code", "DEUX_TROIS"},
                                                                                     {"mode", "blocs"},
                                                                                     {"poids_controle_continu", 2},
                                                                                     {"poids_epreuve", 3}});
            struct Def {
                const char *nom, *sigle, *ville, *pays, *classe;
                int sur;
            };
            const Def defs[] = {
                {"Collège Les Manguiers — Douala", "CLMD", "Douala", "Cameroun", "CM2 Bonapriso", 20},
                {"Groupe scolaire Baobab — Abidjan", "GSBA", "Abidjan", "Côte d'Ivoire", "CM2 Plateau", 10}};
            for (const Def& d : defs) {
                Ecole e;
                e.nom = QString::fromUtf8(d.nom);
                f.ecole(d.nom, d.sigle, d.ville, premier.cycle, libelle.c_str(), iso(debut).c_str(), iso(fin).c_str(),
                        e.ecole, e.annee, d.pays);
                e.classe = f.creer(QStringLiteral("classes"), Json{{"nom", d.classe},
                                                                   {"niveau", j(niveau)},
                                                                   {"capacite", 40},
                                                                   {"tarif_mensuel", 15000},
                                                                   {"frais_inscription", 10000},
                                                                   {"note_sur", d.sur},
                                                                   {"formule_moyenne", j(formule)},
                                                                   {"annee_scolaire", j(e.annee)},
                                                                   {"ecole", j(e.ecole)}});
                e.premier_terme =
                    f.periodes(e.ecole, e.annee, "trimestre",
                               {{"Trimestre 1", iso(debut).c_str(), iso(fin_du_terme).c_str()},
                                {"Trimestre 2", iso(QDate(y + 1, 1, 4)).c_str(), iso(QDate(y + 1, 3, 31)).c_str()},
                                {"Trimestre 3", iso(QDate(y + 1, 4, 1)).c_str(), iso(fin).c_str()}},
                               0)
                        .front();
                ecoles.push_back(e);
            }
        } catch (const Erreur& erreur) {
            FAIL() << erreur.message().toStdString();
        }
    }

    // The rows of a resource of our two schools, every page.
    std::vector<Json> toutes(const char* ressource) const {
        std::vector<Json> r;
        for (const Ecole& e : ecoles) {
            QString chemin = QStringLiteral("/ressources/") + QString::fromLatin1(ressource) +
                             QStringLiteral("/?taille=1000&ecole=") + e.ecole;
            for (int n = 0; n < 50 && !chemin.isEmpty(); ++n) {
                const Json page = lire(chemin);
                for (const Json& l : valeurs::champ(page, "results")) r.push_back(l);
                const QString suivante = texte(page, "next");
                const qsizetype at = suivante.indexOf(QStringLiteral("/ressources/"));
                chemin = at < 0 ? QString() : suivante.mid(at);
            }
        }
        return r;
    }
    // Each of our pupils' rows of a resource.
    std::map<QString, std::vector<Json>> par_eleve(const char* ressource) const {
        std::map<QString, std::vector<Json>> r;
        for (const QString& e : eleves) r[e];
        std::set<QString> vues;
        for (Json& l : toutes(ressource))
            if (r.count(texte(l, "eleve")) && vues.insert(texte(l, "id")).second)
                r[texte(l, "eleve")].push_back(std::move(l));
        return r;
    }
    std::vector<Json> inscriptions_de(const QString& eleve) const { return par_eleve("inscriptions")[eleve]; }
    // Our papers' rows.
    std::map<QString, Json> les_papiers() const {
        std::map<QString, Json> r;
        std::set<QString> ids;
        for (const Papier& p : papiers) ids.insert(p.id);
        for (Json& e : toutes("evaluations"))
            if (const QString id = texte(e, "id"); ids.count(id)) r[id] = std::move(e);
        return r;
    }

    // The enrolment that holds him now (validated, not left for another school).
    static const Json* en_cours(const std::vector<Json>& inscriptions) {
        const Json* r = nullptr;
        for (const Json& i : inscriptions)
            if (texte(i, "statut") == QStringLiteral("validee") && !valeurs::champ(i, "transfert_vers").is_object())
                r = &i;
        return r;
    }
    int ecole_de_la_classe(const QString& classe) const {
        for (std::size_t k = 0; k < ecoles.size(); ++k)
            if (ecoles[k].classe == classe) return static_cast<int>(k);
        return -1;
    }

    void inscrire(int k, const char* prenom, const char* nom) {
        const auto r = appeler("POST", QStringLiteral("/ressources/eleves/"),
                               Json{{"prenom", prenom},
                                    {"nom", nom},
                                    {"sexe", "M"},
                                    {"date_naissance", "2015-05-02"},
                                    {"classe", j(ecoles[k].classe)},
                                    {"annee_scolaire", j(ecoles[k].annee)},
                                    {"date_inscription", iso(debut)},
                                    {"ecole", j(ecoles[k].ecole)}});
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        eleves.push_back(texte(r.json, "id"));
        noms[eleves.back()] = QString::fromUtf8(prenom);
    }

    // A mark in quarters of the scale `sur`.
    static QString une_note(std::mt19937& hasard, int sur) {
        const int quarts = std::uniform_int_distribution<int>(0, sur * 4)(hasard);
        return QString::number(quarts / 4) + QStringLiteral(".") +
               QString::number(quarts % 4 * 25).rightJustified(2, u'0');
    }

    // The grid of the paper typed: a mark (or absent) for each pupil it lists in its class.
    void taper(Papier& p, std::mt19937& hasard) {
        const int sur = p.sur;
        const QString chemin = QStringLiteral("/evaluations/") + p.id + QStringLiteral("/notes/");
        Json lignes_envoyees = Json::array();
        std::map<QString, Saisie> tapees;
        const Json grille = lire(chemin);
        for (const Json& l : valeurs::champ(grille, "lignes")) {
            if (valeurs::champ(l, "hors_sejour") == true) continue;
            Saisie s;
            if (std::uniform_int_distribution<int>(0, 9)(hasard) > 0) s.valeur = une_note(hasard, sur);
            tapees[texte(l, "eleve")] = s;
            lignes_envoyees.push_back(Json{{"eleve", j(texte(l, "eleve"))},
                                           {"valeur", s.valeur ? Json(j(*s.valeur)) : Json()},
                                           {"absent", !s.valeur.has_value()}});
        }
        const auto r = appeler("POST", chemin, Json{{"notes", lignes_envoyees}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        for (const auto& [eleve, s] : tapees) p.saisies[eleve] = s;
    }

    // A paper of the class of school `k`, set on a day of the last three (of the term), typed.
    void poser_un_papier(int k, std::mt19937& hasard, const std::vector<QString>& matieres) {
        Papier p;
        p.ecole = k;
        p.jour = std::max(debut, aujourdhui().addDays(-std::uniform_int_distribution<int>(0, 3)(hasard)));
        static const char* const TYPES[] = {"interrogation", "devoir", "composition"};
        const char* type = TYPES[std::uniform_int_distribution<int>(0, 2)(hasard)];
        const int sur = std::uniform_int_distribution<int>(0, 1)(hasard) ? 20 : 10;
        const int coefficient = std::uniform_int_distribution<int>(1, 3)(hasard);
        const QString matiere = matieres[std::uniform_int_distribution<std::size_t>(0, matieres.size() - 1)(hasard)];
        const auto r = appeler("POST", QStringLiteral("/evaluations/"),
                               Json{{"classe", j(ecoles[k].classe)},
                                    {"matiere", j(matiere)},
                                    {"periode", j(ecoles[k].premier_terme)},
                                    {"titre", "Papier du " + iso(p.jour)},
                                    {"type_eval", type},
                                    {"date", iso(p.jour)},
                                    {"bareme", std::to_string(sur)},
                                    {"coefficient", std::to_string(coefficient)}});
        ASSERT_EQ(r.statut / 100, 2) << r.corps.toStdString();
        p.id = texte(r.json, "id");
        p.sur = sur;
        taper(p, hasard);
        journal << "  " << iso(aujourdhui()) << " : papier " << type << " sur " << sur << " (coef " << coefficient
                << ") du " << iso(p.jour) << " à " << ecoles[k].nom.toStdString() << "\n";
        papiers.push_back(std::move(p));
    }

    // His change of school to the other school's class, recorded today and dated `le`.
    void changer(const QString& eleve, int vers, const QDate& le) {
        const auto r = appeler("POST", QStringLiteral("/ressources/inscriptions/"),
                               Json{{"eleve", j(eleve)},
                                    {"classe", j(ecoles[vers].classe)},
                                    {"type_inscription", "transfert_interne"},
                                    {"date_inscription", iso(le)}});
        ASSERT_EQ(r.statut, 201) << r.corps.toStdString();
        journal << "  " << iso(aujourdhui()) << " : " << noms[eleve].toStdString() << " passé à "
                << ecoles[vers].nom.toStdString() << " le " << iso(le) << "\n";
    }

    // A change of school of a pupil recorded today, dated on a day after he entered his school
    // (the day of a paper he was marked on there, when one was set since): false when there is none.
    bool changer_plus_tard(std::mt19937& hasard, QDate au_plus_tard = {}) {
        if (!au_plus_tard.isValid() || au_plus_tard > aujourdhui()) au_plus_tard = aujourdhui();
        std::vector<QString> ordre = eleves;
        std::shuffle(ordre.begin(), ordre.end(), hasard);
        for (const QString& eleve : ordre) {
            const std::vector<Json> siennes = inscriptions_de(eleve);
            const Json* i = en_cours(siennes);
            if (!i) continue;
            const QDate entree = jour_de(*i, "date_inscription");
            if (!entree.isValid() || entree.addDays(1) > au_plus_tard) continue;
            const int ici = ecole_de_la_classe(texte(*i, "classe"));
            if (ici < 0) continue;
            std::vector<QDate> jours;
            for (const Papier& p : papiers)
                if (p.ecole == ici && p.jour > entree && p.jour <= au_plus_tard && p.saisies.count(eleve))
                    jours.push_back(p.jour);
            const int ecart = static_cast<int>(entree.daysTo(au_plus_tard));
            QDate le = entree.addDays(std::uniform_int_distribution<int>(1, ecart)(hasard));
            if (!jours.empty() && std::uniform_int_distribution<int>(0, 3)(hasard) > 0)
                le = jours[std::uniform_int_distribution<std::size_t>(0, jours.size() - 1)(hasard)];
            changer(eleve, 1 - ici, le);
            return true;
        }
        return false;
    }

    // The expected cards of the class of school `k` on `jour` from the rows: his marks of the
    // term's papers (`seulement_ici`: of that school's papers of subject `matiere` only), each
    // counted where his stay covers its day.
    attendues::Classe attendu(int k, const QDate& jour, const std::map<QString, std::vector<Json>>& inscriptions,
                              const std::map<QString, std::vector<Json>>& notes,
                              const std::map<QString, Json>& evaluations, const QString& matiere = {}) const {
        attendues::Lignes r;
        r.classe = lire(QStringLiteral("/ressources/classes/") + ecoles[k].classe + QStringLiteral("/"));
        r.formule = lire(QStringLiteral("/ressources/formules-moyenne/") + texte(r.classe, "formule_moyenne") +
                         QStringLiteral("/"));
        r.matieres_niveau = matieres_niveau;
        for (const auto& [id, e] : evaluations)
            if (matiere.isEmpty() || (texte(e, "matiere") == matiere && texte(e, "classe") == ecoles[k].classe))
                r.evaluations.push_back(e);
        for (const QString& eleve : eleves) {
            if (!dans_la_classe(inscriptions.at(eleve), ecoles[k].classe, jour)) continue;
            for (const Json& n : notes.at(eleve)) {
                const auto e = evaluations.find(texte(n, "evaluation"));
                if (e == evaluations.end()) continue;
                if (dans_la_classe(inscriptions.at(eleve), texte(e->second, "classe"), jour_de(e->second, "date")))
                    r.notes[e->first].push_back(n);
            }
        }
        return attendues::calculer(r);
    }

    // Every reading against the rows, on `jour`.
    void verifier(const std::string& etape, const std::vector<QString>& matieres) {
        SCOPED_TRACE(etape);
        const QDate jour = std::min(aujourdhui(), fin_du_terme);
        std::map<QString, std::vector<Json>> inscriptions = par_eleve("inscriptions"), notes = par_eleve("notes");
        const std::map<QString, Json> evaluations = les_papiers();
        EXPECT_EQ(evaluations.size(), papiers.size());

        // Each grid: exactly the pupils in its class on its day, then the marks typed there for
        // one whose stay was elsewhere, kept as typed.
        for (const Papier& p : papiers) {
            SCOPED_TRACE("papier du " + iso(p.jour) + " à " + ecoles[p.ecole].nom.toStdString());
            const Json g = lire(QStringLiteral("/evaluations/") + p.id + QStringLiteral("/notes/"));
            std::set<QString> dedans, hors, attendus_dedans, attendus_hors;
            for (const QString& e : eleves)
                if (dans_la_classe(inscriptions[e], ecoles[p.ecole].classe, p.jour)) attendus_dedans.insert(e);
            for (const auto& [e, s] : p.saisies)
                if (!attendus_dedans.count(e)) attendus_hors.insert(e);
            for (const Json& l : valeurs::champ(g, "lignes")) {
                const QString e = texte(l, "eleve");
                if (valeurs::champ(l, "hors_sejour") != true) {
                    dedans.insert(e);
                    continue;
                }
                hors.insert(e);
                const auto s = p.saisies.find(e);
                if (s == p.saisies.end()) continue;
                EXPECT_EQ(valeurs::champ(l, "absent") == true, !s->second.valeur.has_value()) << noms[e].toStdString();
                if (s->second.valeur) {
                    EXPECT_EQ(centiemes(valeurs::champ(l, "valeur")), centiemes(Json(j(*s->second.valeur))))
                        << noms[e].toStdString() << " : sa note gardée";
                }
            }
            EXPECT_EQ(dedans, attendus_dedans);
            EXPECT_EQ(hors, attendus_hors);
        }

        // Each class's readings of the term on that day.
        for (std::size_t k = 0; k < ecoles.size(); ++k) {
            SCOPED_TRACE(ecoles[k].nom.toStdString());
            const attendues::Classe a = attendu(static_cast<int>(k), jour, inscriptions, notes, evaluations);
            for (const QString& eleve : eleves) {
                if (!dans_la_classe(inscriptions[eleve], ecoles[k].classe, aujourdhui())) continue;
                SCOPED_TRACE(noms[eleve].toStdString());
                const Json r =
                    valeurs::champ(lire(QStringLiteral("/eleves/") + eleve + QStringLiteral("/")), "resultats");
                const auto sien = a.eleves.find(eleve);
                const std::optional<long long> attendue = sien == a.eleves.end() ? std::nullopt : sien->second.moyenne;
                EXPECT_EQ(centiemes(valeurs::champ(r, "moyenne")), attendue) << "sa moyenne au dossier";
                std::multiset<long long> servies, calculees;
                for (const Json& m : valeurs::champ(r, "matieres"))
                    if (const auto c = centiemes(valeurs::champ(m, "moyenne"))) servies.insert(*c);
                if (sien != a.eleves.end())
                    for (const auto& [m, l] : sien->second.lignes) calculees.insert(l.moyenne);
                EXPECT_EQ(servies, calculees) << "ses moyennes par matière au dossier";
            }
            // « Moyennes » of each subject: that school's papers of it.
            for (const QString& matiere : matieres) {
                const attendues::Classe m =
                    attendu(static_cast<int>(k), aujourdhui(), inscriptions, notes, evaluations, matiere);
                const Json lues =
                    lire(QStringLiteral("/classes/") + ecoles[k].classe + QStringLiteral("/moyennes/?matiere=") +
                         matiere + QStringLiteral("&periode=") + ecoles[k].premier_terme);
                for (const Json& l : valeurs::champ(lues, "eleves")) {
                    const auto sien = m.eleves.find(texte(l, "eleve"));
                    std::optional<long long> attendue;
                    if (sien != m.eleves.end())
                        if (const auto x = sien->second.lignes.find(matiere); x != sien->second.lignes.end())
                            attendue = x->second.moyenne;
                    EXPECT_EQ(centiemes(valeurs::champ(l, "moyenne")), attendue)
                        << noms[texte(l, "eleve")].toStdString() << " : « Moyennes »";
                }
            }
        }
    }

    // The term's cards stopped for each class: each against the rows on the term's last day.
    std::map<QString, Json> arreter() {
        std::map<QString, std::vector<Json>> inscriptions = par_eleve("inscriptions"), notes = par_eleve("notes");
        const std::map<QString, Json> evaluations = les_papiers();
        EXPECT_EQ(evaluations.size(), papiers.size());
        std::map<QString, Json> cartes;
        for (std::size_t k = 0; k < ecoles.size(); ++k) {
            SCOPED_TRACE(ecoles[k].nom.toStdString());
            const auto r = appeler("POST", QStringLiteral("/ressources/bulletins/arreter/"),
                                   Json{{"classe", j(ecoles[k].classe)}, {"periode", j(ecoles[k].premier_terme)}});
            const attendues::Classe a = attendu(static_cast<int>(k), fin_du_terme, inscriptions, notes, evaluations);
            // Nothing to stop without a mark counted.
            if (r.statut == 409) {
                EXPECT_TRUE(a.eleves.empty()) << r.corps.toStdString();
                continue;
            }
            EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
            // The class's mean: the mean of its general averages, half a hundredth either way.
            __int128 somme = 0, combien = 0;
            for (const auto& [e, el] : a.eleves)
                if (el.moyenne) {
                    somme += *el.moyenne;
                    ++combien;
                }
            for (const Json& b : valeurs::champ(r.json, "bulletins")) {
                const QString eleve = texte(b, "eleve");
                SCOPED_TRACE(noms[eleve].toStdString());
                cartes[eleve] = b;
                const auto sien = a.eleves.find(eleve);
                EXPECT_EQ(centiemes(valeurs::champ(b, "moyenne")),
                          sien == a.eleves.end() ? std::nullopt : sien->second.moyenne)
                    << "sa carte";
                for (const Json& l : valeurs::champ(b, "lignes")) {
                    std::optional<long long> attendue;
                    if (sien != a.eleves.end())
                        if (const auto x = sien->second.lignes.find(texte(l, "matiere"));
                            x != sien->second.lignes.end())
                            attendue = x->second.moyenne;
                    EXPECT_EQ(centiemes(valeurs::champ(l, "moyenne")), attendue)
                        << texte(l, "matiere_nom").toStdString();
                }
                if (combien > 0) {
                    const std::optional<double> servie = valeurs::reel(valeurs::champ(b, "moyenne_classe"));
                    EXPECT_TRUE(servie.has_value());
                    if (servie) {
                        EXPECT_LE(std::abs(*servie * 100.0 * static_cast<double>(combien) - static_cast<double>(somme)),
                                  0.5 * static_cast<double>(combien) + 1e-6)
                            << "la moyenne de la classe";
                    }
                }
            }
        }
        return cartes;
    }

    void parcourir(unsigned graine) {
        std::mt19937 hasard(graine);
        aller(debut);
        jeton = instance->jeton();
        const char* const PRENOMS[][2] = {{"Paul", "Ekambi"}, {"Brice", "Mbarga"}, {"Nadège", "Fotso"},
                                          {"Koffi", "Yao"},   {"Awa", "Touré"},    {"Ismaël", "Bamba"}};
        for (int n = 0; n < 6; ++n) inscrire(n < 3 ? 0 : 1, PRENOMS[n][0], PRENOMS[n][1]);
        if (HasFailure()) return;
        // Two subjects of the level, each with its weight.
        std::vector<QString> matieres;
        const Json niveaux = lire(QStringLiteral("/ressources/matieres-niveau/?taille=1000"));
        for (const Json& m : valeurs::champ(niveaux, "results")) matieres_niveau.push_back(m);
        for (const Json& m : matieres_niveau)
            if (texte(m, "niveau") == niveau && texte(m, "filiere").isEmpty() && matieres.size() < 2 &&
                valeurs::reel(valeurs::champ(m, "coefficient")).value_or(1.0) > 0 &&
                std::find(matieres.begin(), matieres.end(), texte(m, "matiere")) == matieres.end())
                matieres.push_back(texte(m, "matiere"));
        ASSERT_FALSE(matieres.empty());
        journal << "graine " << graine << " :\n";
        QDate jour = debut;
        int deplacements = 0;
        for (int pas = 0; pas < 16 && !HasFailure(); ++pas) {
            jour = jour.addDays(std::uniform_int_distribution<int>(2, 7)(hasard));
            if (jour >= fin_du_terme) break;
            aller(jour);
            const int geste = std::uniform_int_distribution<int>(0, 9)(hasard);
            if (geste < 5 || papiers.empty()) {
                poser_un_papier(std::uniform_int_distribution<int>(0, 1)(hasard), hasard, matieres);
            } else if (geste < 8 || deplacements >= 4) {
                if (changer_plus_tard(hasard)) ++deplacements;
            } else {
                // An older paper's grid typed again, and a line for a pupil out of its class that
                // day refused, what was kept unchanged.
                Papier& p = papiers[std::uniform_int_distribution<std::size_t>(0, papiers.size() - 1)(hasard)];
                taper(p, hasard);
                journal << "  " << iso(jour) << " : papier du " << iso(p.jour) << " tapé de nouveau\n";
                const Json g = lire(QStringLiteral("/evaluations/") + p.id + QStringLiteral("/notes/"));
                for (const Json& l : valeurs::champ(g, "lignes"))
                    if (valeurs::champ(l, "hors_sejour") == true) {
                        const auto r =
                            appeler("POST", QStringLiteral("/evaluations/") + p.id + QStringLiteral("/notes/"),
                                    Json{{"notes", Json::array({Json{{"eleve", valeurs::champ(l, "eleve")},
                                                                     {"valeur", "1"},
                                                                     {"absent", false}}})}});
                        EXPECT_GE(r.statut, 400) << r.corps.toStdString();
                        EXPECT_LT(r.statut, 500) << r.corps.toStdString();
                        break;
                    }
            }
            if (HasFailure()) break;
            verifier("pas " + std::to_string(pas) + " du " + iso(jour), matieres);
        }
        if (HasFailure()) return;
        // A move in a paper's gap at least once, dated back before the paper.
        if (deplacements == 0 && changer_plus_tard(hasard)) verifier("un changement d'école de plus", matieres);
        if (HasFailure()) return;

        // The term over: its cards stopped, then a move dated back into it leaves them as written.
        aller(fin_du_terme.addDays(1));
        const std::map<QString, Json> cartes = arreter();
        if (HasFailure()) return;
        aller(fin_du_terme.addDays(2));
        if (!changer_plus_tard(hasard, fin_du_terme)) return;
        for (std::size_t k = 0; k < ecoles.size(); ++k)
            for (const Json& b : toutes("bulletins")) {
                if (texte(b, "periode") != ecoles[k].premier_terme || texte(b, "classe") != ecoles[k].classe) continue;
                const auto avant = cartes.find(texte(b, "eleve"));
                ASSERT_NE(avant, cartes.end()) << "une carte de plus pour " << noms[texte(b, "eleve")].toStdString();
                EXPECT_EQ(centiemes(valeurs::champ(b, "moyenne")), centiemes(valeurs::champ(avant->second, "moyenne")))
                    << noms[texte(b, "eleve")].toStdString() << " : sa carte arrêtée";
                EXPECT_EQ(valeurs::champ(b, "lignes"), valeurs::champ(avant->second, "lignes"));
            }
    }
};

TEST_P(NotesHorsSejour, UneNoteNeCompteQueLaOuSonSejourCouvreSonJour) {
    parcourir(GetParam());
    if (HasFailure()) {
        std::cout << journal.str();
        ADD_FAILURE() << "graine en échec : " << GetParam() << " (MIREVO_GRAINES=" << GetParam() << ")";
    }
}

// Four seeds in the label; MIREVO_GRAINES (« 7 8 9 ») gives others, for a longer run or a replay.
std::vector<unsigned> graines() { return soutien::graines_ou({223, 1008, 41, 5}); }

INSTANTIATE_TEST_SUITE_P(Graines, NotesHorsSejour, ::testing::ValuesIn(graines()));

}  // namespace
