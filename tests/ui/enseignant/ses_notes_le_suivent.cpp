// CTest label: ses_notes_le_suivent
// A pupil's marks follow him through his stays. A year of three terms walked through the API on a
// Cameroon school set up unlike the demo (two classes, the instance's clock moved through its
// year, the server restarted after every stop) and a Côte d'Ivoire school of its group whose terms
// end on other days: one pupil is marked in Douala, moves to Abidjan mid-term and is marked there,
// and comes back; another leaves and returns; two change class by the import's road after the
// second term's end; each term is stopped after those moves. Checked against this test's own
// computation from the API's rows (the enrolments' days, departures, changes of class and of
// school, the marks the grids show): who each stop gave a card, every card's figures (the term's
// marks of every class of the group he was in, each line's rank and class mean among the class's
// lines, the other school named on a line that holds its papers, on the card, the printed card
// and the record, each card printed on its own school's paper), each class's `effectif`, the year's result
// of the transition (the mean of every card he holds, whichever school made it), the record's
// chart (a point for each card), and who the local copy puts in a class on a past day against
// the server's roll call of that day (the office's copy, and a teacher's, which keeps only his
// classes' stays), on the roll call screen too, its server gone and the day typed.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/fabrique_ecole.h"
#include "soutien/instance_a_l_horloge.h"
#include "soutien/moyennes_attendues.h"
#include "soutien/sejour_attendu.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "ui/regles/soutien_bulletins.h"

#include "api/capacites.h"
#include "api/client.h"
#include "regles/moyenne_generale.h"
#include "regles/presents.h"
#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/enseignant/appel.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace {

using attendues::Fraction;

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }
QDate jour_de(const Json& l, const char* cle) { return soutien::jour_de_la_ligne(l, cle); }
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
Json j(const QString& t) { return json::utf8(t); }
long long centiemes(const Json& v) {
    const std::optional<double> d = valeurs::reel(v);
    return d ? std::llround(*d * 100) : -1;
}

struct Terme {
    QString id, nom;
    QDate debut, fin;
};

struct Ecole {
    QString nom, ecole, annee;
    std::vector<Terme> termes;
};

struct SesNotesLeSuivent : soutien::InstanceALHorloge {
    Ecole douala, abidjan;
    QString six_a, six_b, plateau;  // Douala's two classes, Abidjan's one
    QString maths, francais;
    int y = 0;
    std::map<QString, QString> noms;  // pupil -> first name, for the traces
    std::vector<QString> eleves;      // the walk's pupils
    QString niveau;                   // its classes' level
    QString paul;                     // Douala's teacher of both classes

    QDate le(int mois, int jour) const { return QDate(mois >= 9 ? y : y + 1, mois, jour); }

    void SetUp() override {
        InstanceALHorloge::SetUp();
        jeton = instance->jeton();
        try {
            const soutien::FabriqueEcole f(*instance, QStringLiteral("Les écoles du groupe"));
            const QDate a = aujourdhui();
            y = a.year() + (a >= QDate(a.year(), 9, 1) ? 1 : 0);
            const std::string libelle = std::to_string(y) + "-" + std::to_string(y + 1);
            const soutien::NiveauDUnCycle premier = soutien::premier_niveau_d_un_cycle(*instance);
            niveau = premier.niveau;
            const QString cycle = premier.cycle;
            ASSERT_FALSE(cycle.isEmpty());
            const std::string debut = iso(le(9, 1)), fin = iso(le(6, 30));
            f.ecole("Collège Bonamoussadi — Douala", "CBD", "Douala", cycle, libelle.c_str(), debut.c_str(),
                    fin.c_str(), douala.ecole, douala.annee, "Cameroun");
            f.ecole("Groupe scolaire du Plateau — Abidjan", "GSPA", "Abidjan", cycle, libelle.c_str(), debut.c_str(),
                    fin.c_str(), abidjan.ecole, abidjan.annee, "Côte d'Ivoire");
            douala.nom = QStringLiteral("Douala");
            abidjan.nom = QStringLiteral("Abidjan");
            // Three terms in each school, not ending on the same days.
            const auto termes = [&](Ecole& e, std::vector<std::array<QDate, 2>> bornes) {
                std::vector<std::string> d, fi;
                for (const auto& b : bornes) {
                    d.push_back(iso(b[0]));
                    fi.push_back(iso(b[1]));
                }
                const std::vector<QString> ids = f.periodes(e.ecole, e.annee, "trimestre",
                                                            {{"1er trimestre", d[0].c_str(), fi[0].c_str()},
                                                             {"2e trimestre", d[1].c_str(), fi[1].c_str()},
                                                             {"3e trimestre", d[2].c_str(), fi[2].c_str()}},
                                                            0);
                const char* nom[] = {"1er trimestre", "2e trimestre", "3e trimestre"};
                for (std::size_t k = 0; k < ids.size(); ++k)
                    e.termes.push_back(Terme{ids[k], QString::fromUtf8(nom[k]), bornes[k][0], bornes[k][1]});
            };
            termes(douala, {{le(9, 1), le(12, 18)}, {le(1, 4), le(3, 26)}, {le(4, 6), le(6, 30)}});
            termes(abidjan, {{le(9, 1), le(12, 20)}, {le(1, 5), le(3, 27)}, {le(4, 7), le(6, 30)}});
            const auto classe = [&](const Ecole& e, const char* nom, long long sur) {
                return f.creer(QStringLiteral("classes"), Json{{"nom", nom},
                                                               {"niveau", j(niveau)},
                                                               {"capacite", 40},
                                                               {"note_sur", sur},
                                                               {"annee_scolaire", j(e.annee)},
                                                               {"ecole", j(e.ecole)}});
            };
            six_a = classe(douala, "6e A Bonamoussadi", 20);
            six_b = classe(douala, "6e B Bonamoussadi", 20);
            plateau = classe(abidjan, "6e Plateau", 20);
            maths = f.trouver(QStringLiteral("matieres"), "code", QStringLiteral("MATH"));
            for (const Json& m : instance->lignes(QStringLiteral("matieres")))
                if (francais.isEmpty() && texte(m, "id") != maths) francais = texte(m, "id");
            ASSERT_FALSE(maths.isEmpty());
            ASSERT_FALSE(francais.isEmpty());
            paul = f.enseignant(douala.ecole, douala.annee, "Paul", "Ngando", {six_a, six_b}, {maths, francais});
            f.enseignant(abidjan.ecole, abidjan.annee, "Koffi", "Yao", {plateau}, {maths, francais});
        } catch (const Erreur& erreur) {
            FAIL() << erreur.message().toStdString();
        }
    }

    // The server killed and started again on its base, the clock brought back to the same day.
    void relancer() {
        const QDate jour = aujourdhui();
        instance->redemarrer();
        aller(jour);
        ASSERT_EQ(aujourdhui(), jour);
    }

    QString eleve(const Ecole& e, const QString& classe, const char* prenom, const char* nom, const char* sexe) {
        const auto r = appeler("POST", QStringLiteral("/ressources/eleves/"),
                               Json{{"prenom", prenom},
                                    {"nom", nom},
                                    {"sexe", sexe},
                                    {"date_naissance", "2015-03-02"},
                                    {"classe", j(classe)},
                                    {"annee_scolaire", j(e.annee)},
                                    {"date_inscription", iso(le(9, 1))},
                                    {"ecole", j(e.ecole)}});
        EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
        noms[texte(r.json, "id")] = QString::fromUtf8(prenom);
        eleves.push_back(texte(r.json, "id"));
        return texte(r.json, "id");
    }

    // An evaluation dated today, its marks typed in its grid, each listed there.
    void noter(const QString& classe, const QString& matiere, const Terme& t, const char* type, const char* bareme,
               const char* coefficient, const std::vector<std::pair<QString, const char*>>& notes) {
        const auto r = appeler("POST", QStringLiteral("/evaluations/"),
                               Json{{"classe", j(classe)},
                                    {"matiere", j(matiere)},
                                    {"periode", j(t.id)},
                                    {"titre", type},
                                    {"type_eval", type},
                                    {"date", iso(aujourdhui())},
                                    {"bareme", bareme},
                                    {"coefficient", coefficient}});
        ASSERT_EQ(r.statut / 100, 2) << r.corps.toStdString();
        const QString grille = QStringLiteral("/evaluations/") + texte(r.json, "id") + QStringLiteral("/notes/");
        std::set<QString> listes;
        const Json avant = lire(grille);
        for (const Json& l : valeurs::champ(avant, "lignes")) listes.insert(texte(l, "eleve"));
        Json l = Json::array();
        for (const auto& [e, v] : notes) {
            EXPECT_TRUE(listes.count(e)) << noms[e].toStdString() << " is on the grid of his class that day";
            l.push_back(Json{{"eleve", j(e)}, {"valeur", v}, {"absent", false}});
        }
        const auto n = appeler("POST", grille, Json{{"notes", l}});
        ASSERT_EQ(n.statut, 200) << n.corps.toStdString();
    }

    // The rows of `ressource` of the walk's two schools, every page the API lists of each.
    std::vector<Json> toutes(const char* ressource) const {
        std::vector<Json> lignes;
        for (const QString& ecole : {douala.ecole, abidjan.ecole}) {
            QString chemin = QStringLiteral("/ressources/") + QString::fromLatin1(ressource) +
                             QStringLiteral("/?taille=1000&ecole=") + ecole;
            while (!chemin.isEmpty()) {
                const Json page = lire(chemin);
                for (const Json& l : valeurs::champ(page, "results"))
                    if (texte(l, "ecole") == ecole) lignes.push_back(l);
                const QString suivante = texte(page, "next");
                const qsizetype api = suivante.indexOf(QStringLiteral("/api/v1"));
                chemin = api < 0 ? QString() : suivante.mid(api + 7);
            }
        }
        return lignes;
    }

    // This test's reading of the enrolment rows: the class an enrolment holds its pupil in on
    // `jour`, empty when it holds him nowhere that day (not yet in, away, moved to another school).
    static QString classe_le(const Json& i, const QDate& jour) {
        if (!soutien::dans_l_ecole_le(i, jour)) return {};
        const QDate parti = jour_de(valeurs::champ(i, "transfert_vers"), "jour");
        if (parti.isValid() && jour >= parti) return {};
        QString classe = texte(i, "classe");
        QDate premier;
        for (const Json& p : valeurs::champ(i, "paliers")) {
            const QDate d = jour_de(p, "jour");
            if (d.isValid() && d > jour && (!premier.isValid() || d < premier)) {
                premier = d;
                classe = texte(p, "de");
            }
        }
        return classe;
    }
    std::set<QString> dans_la_classe(const QString& classe, const QDate& jour) const {
        std::set<QString> r;
        for (const Json& i : toutes("inscriptions"))
            if (classe_le(i, jour) == classe) r.insert(texte(i, "eleve"));
        return r;
    }
    // The term of `e` another school's term falls to: the last one begun by its last day.
    static const Terme* terme_de(const Ecole& e, const QDate& fin) {
        const Terme* r = nullptr;
        for (const Terme& t : e.termes)
            if (t.debut <= fin) r = &t;
        return r;
    }
    const Terme* terme_du_groupe(const Ecole& e, const QString& periode) const {
        for (const Ecole* autre : {&douala, &abidjan})
            for (const Terme& t : autre->termes)
                if (t.id == periode) return autre == &e ? &t : terme_de(e, t.fin);
        return nullptr;
    }

    struct Attendu {
        std::map<QString, attendues::Eleve> cartes;  // pupil -> his card
        std::optional<long long> moyenne_classe;
        std::map<QString, long long> moyennes_matieres;                  // subject -> the class's mean
        std::map<QString, std::map<QString, std::set<QString>>> ecoles;  // pupil -> subject -> other schools' ids
    };

    std::map<QString, QString> noms_ecoles, sigles, noms_matieres;  // id -> name, as the API writes it
    QString nom_de(std::map<QString, QString>& noms, const char* ressource, const QString& id,
                   const char* cle = "nom") {
        auto it = noms.find(id);
        if (it == noms.end())
            it = noms.emplace(id, texte(lire(QStringLiteral("/ressources/") + QString::fromLatin1(ressource) +
                                             QStringLiteral("/") + id + QStringLiteral("/")),
                                        cle))
                     .first;
        return it->second;
    }
    // A line's subject as the card writes it where it holds those schools' papers: the subject's
    // name, then each school by its acronym (its name when it has none).
    QString ecrite(const QString& matiere, const std::set<QString>& ecoles) {
        QStringList n;
        for (const QString& e : ecoles) {
            const QString sigle = nom_de(sigles, "ecoles", e, "sigle");
            n << (sigle.isEmpty() ? nom_de(noms_ecoles, "ecoles", e) : sigle);
        }
        return nom_de(noms_matieres, "matieres", matiere) + QStringLiteral(" · avec ") + n.join(QStringLiteral(", "));
    }

    // A class's term stopped, then what its cards must say computed here.
    Attendu arreter(const Ecole& e, const QString& classe, std::size_t k) {
        const Terme& t = e.termes.at(k);
        SCOPED_TRACE((e.nom + QStringLiteral(" ") + t.nom).toStdString());
        const auto r = appeler("POST", QStringLiteral("/ressources/bulletins/arreter/"),
                               Json{{"classe", j(classe)}, {"periode", j(t.id)}});
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        const Attendu a = attendu(e, classe, k);
        verifier_les_cartes(classe, t, a);
        relancer();
        verifier_les_cartes(classe, t, a);
        return a;
    }

    // What a class's term holds, computed here from the API's rows: its pupils on the term's last
    // day (today while it runs); for each, every mark the grids show him of an evaluation of that
    // term, in any class of the group (another school's term counting for the term its last day
    // falls to); each subject's class mean over its pupils' lines, and the other schools whose
    // papers give a mark on each line.
    Attendu attendu(const Ecole& e, const QString& classe, std::size_t k) {
        const Terme& t = e.termes.at(k);
        const std::set<QString> siens = dans_la_classe(classe, std::min(t.fin, aujourdhui()));
        attendues::Lignes l;
        l.classe = lire(QStringLiteral("/ressources/classes/") + classe + QStringLiteral("/"));
        QString formule = texte(l.classe, "formule_moyenne");
        if (formule.isEmpty()) {
            const Json niveau = lire(QStringLiteral("/ressources/niveaux/") + texte(l.classe, "niveau") + "/");
            formule =
                texte(lire(QStringLiteral("/ressources/cycles/") + texte(niveau, "cycle") + "/"), "formule_defaut");
        }
        if (!formule.isEmpty()) l.formule = lire(QStringLiteral("/ressources/formules-moyenne/") + formule + "/");
        l.matieres_niveau = toutes("matieres-niveau");
        std::map<QString, Json> du_terme;
        for (const Json& ev : toutes("evaluations"))
            if (terme_du_groupe(e, texte(ev, "periode")) == &t) du_terme[texte(ev, "id")] = ev;
        std::set<QString> vues;
        for (const Json& n : toutes("notes")) {
            const auto ev = du_terme.find(texte(n, "evaluation"));
            if (ev == du_terme.end() || !siens.count(texte(n, "eleve"))) continue;
            bool montree = false;
            const Json grille = lire(QStringLiteral("/evaluations/") + ev->first + "/notes/");
            for (const Json& x : valeurs::champ(grille, "lignes"))
                montree = montree || (texte(x, "eleve") == texte(n, "eleve") && !valeurs::champ(x, "valeur").is_null());
            if (!montree) continue;
            if (vues.insert(ev->first).second) l.evaluations.push_back(ev->second);
            l.notes[ev->first].push_back(n);
        }
        const attendues::Classe c = attendues::calculer(l);
        Attendu a;
        Fraction somme;
        long long n = 0;
        for (const QString& eleve : siens) {
            const auto it = c.eleves.find(eleve);
            a.cartes[eleve] = it == c.eleves.end() ? attendues::Eleve{} : it->second;
            if (a.cartes[eleve].moyenne) {
                somme = somme + Fraction::de_centiemes(*a.cartes[eleve].moyenne);
                ++n;
            }
        }
        if (n > 0) a.moyenne_classe = (somme / Fraction{n, 1}).centiemes();
        std::map<QString, std::pair<Fraction, long long>> par_matiere;
        for (const auto& [eleve, carte] : a.cartes)
            for (const auto& [m, ligne] : carte.lignes) {
                par_matiere[m].first = par_matiere[m].first + Fraction::de_centiemes(ligne.moyenne);
                ++par_matiere[m].second;
            }
        for (const auto& [m, s] : par_matiere) a.moyennes_matieres[m] = (s.first / Fraction{s.second, 1}).centiemes();
        // A mark of another school's paper with a value: that school is named on the line.
        const QString ici = texte(l.classe, "ecole");
        for (const Json& ev : l.evaluations) {
            QString ecole = texte(ev, "ecole");
            if (ecole.isEmpty())
                ecole = texte(lire(QStringLiteral("/ressources/classes/") + texte(ev, "classe") + "/"), "ecole");
            if (ecole == ici) continue;
            for (const Json& n : l.notes[texte(ev, "id")])
                if (!valeurs::champ(n, "valeur").is_null() && valeurs::champ(n, "absent") != true &&
                    a.cartes.count(texte(n, "eleve")))
                    a.ecoles[texte(n, "eleve")][texte(ev, "matiere")].insert(ecole);
        }
        return a;
    }

    // The class's cards of the term against the computation: one per pupil of its last day, each
    // average, rank, line and count; a pupil elsewhere that day has no card of the term in it.
    void verifier_les_cartes(const QString& classe, const Terme& t, const Attendu& a) {
        std::map<QString, Json> lues;
        for (const Json& b : toutes("bulletins"))
            if (texte(b, "classe") == classe && texte(b, "periode") == t.id) lues[texte(b, "eleve")] = b;
        std::set<QString> tenues, attendues_;
        for (const auto& [e, b] : lues) tenues.insert(e);
        for (const auto& [e, c] : a.cartes) attendues_.insert(e);
        EXPECT_EQ(tenues, attendues_);
        for (const auto& [eleve, carte] : a.cartes) {
            SCOPED_TRACE(noms[eleve].toStdString());
            const auto b = lues.find(eleve);
            if (b == lues.end()) continue;
            EXPECT_EQ(valeurs::entier(valeurs::champ(b->second, "effectif")).value_or(-1),
                      static_cast<long long>(a.cartes.size()));
            ASSERT_TRUE(carte.moyenne.has_value()) << "every pupil of the walk is marked each term";
            EXPECT_EQ(centiemes(valeurs::champ(b->second, "moyenne")), *carte.moyenne);
            EXPECT_EQ(texte(b->second, "rang"),
                      carte.rang == 1 ? QStringLiteral("1er") : QString::number(carte.rang) + QLatin1Char('e'));
            EXPECT_EQ(centiemes(valeurs::champ(b->second, "moyenne_classe")), a.moyenne_classe.value_or(-1));
            // Each line: its average, its rank among the class's lines of the subject and that
            // subject's class mean, both from the lines the class's cards hold, and the other
            // schools whose papers it holds, named.
            struct Ligne {
                long long moyenne = -1, rang = -1, moyenne_classe = -1;
                std::set<QString> ecoles;
                bool operator==(const Ligne&) const = default;
            };
            std::map<QString, Ligne> lignes, voulues;
            for (const Json& l : valeurs::champ(b->second, "lignes")) {
                Ligne& x = lignes[texte(l, "matiere")];
                x.moyenne = centiemes(valeurs::champ(l, "moyenne"));
                x.rang = valeurs::entier(valeurs::champ(l, "rang")).value_or(-1);
                x.moyenne_classe = centiemes(valeurs::champ(l, "moyenne_classe"));
                for (const Json& ec : valeurs::champ(l, "autres_ecoles")) {
                    x.ecoles.insert(texte(ec, "ecole"));
                    EXPECT_EQ(texte(ec, "nom"), nom_de(noms_ecoles, "ecoles", texte(ec, "ecole")));
                }
            }
            const auto ailleurs = a.ecoles.find(eleve);
            for (const auto& [m, l] : carte.lignes) {
                Ligne& x = voulues[m];
                x.moyenne = l.moyenne;
                x.rang = 1;
                for (const auto& [autre, sienne] : a.cartes)
                    if (const auto o = sienne.lignes.find(m); o != sienne.lignes.end() && o->second.moyenne > l.moyenne)
                        ++x.rang;
                x.moyenne_classe = a.moyennes_matieres.at(m);
                if (ailleurs != a.ecoles.end() && ailleurs->second.count(m)) x.ecoles = ailleurs->second.at(m);
            }
            for (const auto& [m, x] : voulues) {
                SCOPED_TRACE(nom_de(noms_matieres, "matieres", m).toStdString());
                const auto lue = lignes.find(m);
                ASSERT_NE(lue, lignes.end());
                EXPECT_EQ(lue->second.moyenne, x.moyenne);
                EXPECT_EQ(lue->second.rang, x.rang);
                EXPECT_EQ(lue->second.moyenne_classe, x.moyenne_classe);
                EXPECT_EQ(lue->second.ecoles, x.ecoles);
            }
            EXPECT_EQ(lignes.size(), voulues.size());
            if (ailleurs == a.ecoles.end()) continue;
            // The printed card writes each such line's subject with those schools.
            const QString pdf =
                essai_bulletins::texte_du_pdf(
                    *instance, QStringLiteral("/ressources/bulletins/") + texte(b->second, "id") + "/pdf/", jeton)
                    .simplified();
            ASSERT_FALSE(pdf.isEmpty());
            for (const auto& [m, ecoles] : ailleurs->second)
                EXPECT_TRUE(pdf.contains(ecrite(m, ecoles))) << ecrite(m, ecoles).toStdString() << "\n"
                                                             << pdf.toStdString();
        }
    }

    // Each class's head count on its row and in its list against this test's count of today.
    void compter(const char* etape) {
        SCOPED_TRACE(etape);
        for (const QString& c : {six_a, six_b, plateau}) {
            const long long attendu = static_cast<long long>(dans_la_classe(c, aujourdhui()).size());
            const Json ligne = lire(QStringLiteral("/ressources/classes/") + c + QStringLiteral("/"));
            SCOPED_TRACE(texte(ligne, "nom").toStdString());
            EXPECT_EQ(valeurs::entier(valeurs::champ(ligne, "effectif")).value_or(-1), attendu);
            EXPECT_EQ(valeurs::entier(valeurs::champ(lire(QStringLiteral("/classes/") + c + "/eleves/"), "count"))
                          .value_or(-1),
                      attendu);
            bool vue = false;
            const Json liste = lire(QStringLiteral("/ressources/classes/?taille=1000"));
            for (const Json& l : valeurs::champ(liste, "results"))
                if (texte(l, "id") == c) {
                    vue = true;
                    EXPECT_EQ(valeurs::entier(valeurs::champ(l, "effectif")).value_or(-1), attendu);
                }
            EXPECT_TRUE(vue);
        }
    }

    void deplacer(const QString& eleve, const Ecole& e, const QString& classe) {
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/"),
                               Json{{"ecole", j(e.ecole)}, {"classe", j(classe)}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    }
};

TEST_F(SesNotesLeSuivent, UneAnneeDeMouvementsEtSesBulletins) {
    if (HasFatalFailure()) return;
    aller(le(9, 1));
    const QString awa = eleve(douala, six_a, "Awa", "Mbarga", "F");
    const QString bella = eleve(douala, six_a, "Bella", "Etoundi", "F");
    const QString carine = eleve(douala, six_a, "Carine", "Fouda", "F");
    const QString didier = eleve(douala, six_b, "Didier", "Essomba", "M");
    const QString ernest = eleve(douala, six_b, "Ernest", "Atangana", "M");
    const QString fanta = eleve(abidjan, plateau, "Fanta", "Koné", "F");
    const QString gaston = eleve(abidjan, plateau, "Gaston", "Kouassi", "M");
    compter("à la rentrée");

    // The first term, marked in each class.
    aller(le(10, 14));
    noter(six_a, maths, douala.termes[0], "devoir", "20", "1", {{awa, "12"}, {bella, "9.5"}, {carine, "14"}});
    noter(six_a, francais, douala.termes[0], "composition", "20", "2", {{awa, "11"}, {bella, "13"}, {carine, "8"}});
    noter(six_b, maths, douala.termes[0], "devoir", "20", "1", {{didier, "10"}, {ernest, "15.25"}});
    noter(plateau, maths, abidjan.termes[0], "devoir", "20", "1", {{fanta, "13"}, {gaston, "7.5"}});

    // The second term in Douala: Awa's three marks before she moves.
    aller(le(1, 13));
    std::map<QString, Attendu> t1;
    t1[six_a] = arreter(douala, six_a, 0);
    t1[six_b] = arreter(douala, six_b, 0);
    t1[plateau] = arreter(abidjan, plateau, 0);
    noter(six_a, maths, douala.termes[1], "devoir", "20", "1", {{awa, "8"}, {bella, "12"}, {carine, "10"}});
    aller(le(1, 20));
    noter(six_a, francais, douala.termes[1], "devoir", "20", "1", {{awa, "10.5"}, {bella, "11"}, {carine, "15"}});
    noter(plateau, maths, abidjan.termes[1], "devoir", "20", "1", {{fanta, "14"}, {gaston, "9"}});
    noter(six_b, maths, douala.termes[1], "devoir", "20", "1", {{didier, "12.5"}, {ernest, "6"}});
    aller(le(1, 27));
    noter(six_a, maths, douala.termes[1], "composition", "20", "2", {{awa, "13"}, {bella, "7"}, {carine, "11.5"}});

    // Awa to Abidjan on 8 February; Carine leaves on the 10th, the server restarted while she is
    // away, and comes back on the 20th.
    aller(le(2, 8));
    deplacer(awa, abidjan, plateau);
    compter("Awa passée à Abidjan");
    aller(le(2, 10));
    ASSERT_EQ(appeler("PATCH", QStringLiteral("/ressources/eleves/") + carine + "/", Json{{"is_active", false}}).statut,
              200);
    compter("Carine partie");
    relancer();
    aller(le(2, 16));
    noter(plateau, maths, abidjan.termes[1], "composition", "20", "2", {{awa, "9"}, {fanta, "12"}, {gaston, "10"}});
    noter(plateau, francais, abidjan.termes[1], "devoir", "20", "1", {{awa, "12.5"}, {fanta, "10"}, {gaston, "14"}});
    aller(le(2, 20));
    ASSERT_EQ(appeler("PATCH", QStringLiteral("/ressources/eleves/") + carine + "/", Json{{"is_active", true}}).statut,
              200);
    compter("Carine revenue");
    relancer();
    compter("Carine revenue, le serveur relancé");

    // While Abidjan's second term runs, Awa's record counts her line as her card will: her Douala
    // marks of the term with Abidjan's, Douala named on it.
    aller(le(3, 20));
    {
        const Attendu en_cours = attendu(abidjan, plateau, 1);
        ASSERT_TRUE(en_cours.ecoles.count(awa));
        std::set<QString> ecrites, voulues;
        const Json fiche = lire(QStringLiteral("/eleves/") + awa + "/");
        for (const Json& l : valeurs::champ(valeurs::champ(fiche, "resultats"), "matieres"))
            ecrites.insert(texte(l, "matiere"));
        for (const auto& [m, ecoles] : en_cours.ecoles.at(awa)) voulues.insert(ecrite(m, ecoles));
        for (const QString& v : voulues) EXPECT_TRUE(ecrites.count(v)) << v.toStdString();
    }

    // Abidjan's second term stopped: Awa's card there counts her Douala marks of the term.
    aller(le(3, 30));
    const Attendu t2_abidjan = arreter(abidjan, plateau, 1);
    ASSERT_TRUE(t2_abidjan.cartes.count(awa));
    EXPECT_TRUE(t2_abidjan.cartes.at(awa).lignes.count(francais));
    ASSERT_TRUE(t2_abidjan.ecoles.count(awa)) << "Awa's card holds Douala's papers";
    EXPECT_EQ(t2_abidjan.ecoles.at(awa).size(), 2U);

    // Back to Douala on 12 April; on the 15th the import's road moves Bella to 6e B and Didier to
    // 6e A (its update sends the class with its year).
    aller(le(4, 12));
    deplacer(awa, douala, six_a);
    compter("Awa revenue à Douala");
    aller(le(4, 15));
    for (const auto& [qui, vers] : {std::pair{bella, six_b}, std::pair{didier, six_a}}) {
        const auto r = appeler("PATCH", QStringLiteral("/ressources/eleves/") + qui + "/",
                               Json{{"classe", j(vers)}, {"annee_scolaire", j(douala.annee)}});
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
    }
    compter("les changements de classe de l'import");

    // Douala's second term stopped on 20 April: the pupils of its last day, not those of today.
    aller(le(4, 20));
    const Attendu t2_a = arreter(douala, six_a, 1);
    const Attendu t2_b = arreter(douala, six_b, 1);
    EXPECT_EQ(t2_a.cartes.size(), 2U);  // Bella and Carine; Awa was in Abidjan, Didier in 6e B
    EXPECT_TRUE(t2_a.cartes.count(bella));
    EXPECT_TRUE(t2_b.cartes.count(didier));
    for (const Json& b : toutes("bulletins"))
        if (texte(b, "eleve") == awa && texte(b, "ecole") == douala.ecole) {
            EXPECT_NE(texte(b, "periode"), douala.termes[1].id) << "Douala holds no second-term card of Awa";
        }

    // The third term, marked and stopped.
    aller(le(5, 11));
    noter(six_a, maths, douala.termes[2], "devoir", "20", "1", {{awa, "15"}, {carine, "9"}, {didier, "11"}});
    noter(six_a, francais, douala.termes[2], "composition", "20", "1", {{awa, "10"}, {carine, "12"}, {didier, "8"}});
    noter(six_b, maths, douala.termes[2], "devoir", "20", "1", {{bella, "13.5"}, {ernest, "9"}});
    aller(le(6, 29));
    const Attendu t3_a = arreter(douala, six_a, 2);
    arreter(douala, six_b, 2);

    // The year's result: the mean of every card each pupil holds for the year's terms.
    {
        const Json p = lire(QStringLiteral("/passage-annee/?ecole=") + douala.ecole + QStringLiteral("&source=") +
                            douala.annee + QStringLiteral("&classe=") + six_a);
        std::map<QString, long long> servies;
        for (const Json& l : valeurs::champ(p, "lignes"))
            servies[texte(l, "matricule")] = centiemes(valeurs::champ(l, "moyenne"));
        std::map<QString, long long> voulues;
        for (const QString& e : dans_la_classe(six_a, le(6, 29))) {
            Fraction somme;
            long long n = 0;
            for (const Json& b : toutes("bulletins")) {
                if (texte(b, "eleve") != e || valeurs::champ(b, "moyenne").is_null()) continue;
                if (!terme_du_groupe(douala, texte(b, "periode"))) continue;
                somme = somme + *Fraction::de_json(valeurs::champ(b, "moyenne"));
                ++n;
            }
            const Json r = lire(QStringLiteral("/ressources/eleves/") + e + "/");
            voulues[texte(r, "matricule")] = n > 0 ? (somme / Fraction{n, 1}).centiemes() : -1;
            if (e == awa) {
                EXPECT_EQ(n, 3) << "Awa holds a card of each term";
            }
        }
        EXPECT_EQ(servies, voulues);
    }

    // The record's chart: a point for each of Awa's cards, at Douala's terms.
    {
        const std::vector<Json> bulletins = toutes("bulletins");
        std::vector<Json> siennes, ses_cartes;
        for (const Json& n : toutes("notes"))
            if (texte(n, "eleve") == awa) siennes.push_back(n);
        for (const Json& b : bulletins)
            if (texte(b, "eleve") == awa) ses_cartes.push_back(b);
        std::vector<Json> evaluations, periodes;
        for (const Json& ev : toutes("evaluations"))
            if (texte(ev, "ecole") == douala.ecole || texte(ev, "ecole").isEmpty()) evaluations.push_back(ev);
        for (const Json& p : toutes("periodes"))
            if (texte(p, "annee_scolaire") == douala.annee) periodes.push_back(p);
        auto rangees = std::make_shared<std::map<QString, std::map<QString, Json>>>();
        for (const char* r : {"classes", "niveaux", "cycles", "formules-moyenne", "matieres", "periodes"})
            for (const Json& l : toutes(r)) (*rangees)[QString::fromLatin1(r)][texte(l, "id")] = l;
        const moyenne_generale::Lecteur lecteur = [rangees](const QString& ressource,
                                                            const QString& id) -> std::optional<Json> {
            const auto r = rangees->find(ressource);
            if (r == rangees->end()) return std::nullopt;
            const auto l = r->second.find(id);
            if (l == r->second.end()) return std::nullopt;
            return l->second;
        };
        const series::Donnees d = series::moyennes_par_periode(siennes, evaluations, periodes, lecteur,
                                                               toutes("matieres-niveau"), ses_cartes, bulletins);
        ASSERT_FALSE(d.courbes.empty());
        std::vector<long long> points, voulus;
        for (double v : d.courbes.front().valeurs) points.push_back(std::llround(v * 100));
        for (const Terme& t : douala.termes)
            for (const Json& b : ses_cartes)
                if (terme_du_groupe(douala, texte(b, "periode")) == &t)
                    voulus.push_back(centiemes(valeurs::champ(b, "moyenne")));  // every class is on 20
        EXPECT_EQ(voulus.size(), 3U);
        EXPECT_EQ(points, voulus);
        EXPECT_EQ(d.libelles.size(), 3);
        // Each of her cards prints on the paper of the school that made it, now she is back.
        for (const Json& b : ses_cartes) {
            const QString ecole =
                texte(lire(QStringLiteral("/ressources/classes/") + texte(b, "classe") + "/"), "ecole");
            const QString pdf = essai_bulletins::texte_du_pdf(
                *instance, QStringLiteral("/ressources/bulletins/") + texte(b, "id") + "/pdf/", jeton);
            for (const QString& e : {douala.ecole, abidjan.ecole})
                EXPECT_EQ(pdf.contains(nom_de(noms_ecoles, "ecoles", e)), e == ecole) << pdf.toStdString();
        }
    }
    EXPECT_TRUE(t3_a.cartes.count(awa));

    // The local copy, pulled once: who it puts in each class on past days, against the server's
    // roll call of that day and this test's own reading.
    {
        soutien::DossierTemporaire dossier;
        miroir::Miroir miroir{dossier.chemin(), instance->identifiant()};
        api::client::ClientApi client = soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe());
        client.ecole = douala.ecole;
        ASSERT_FALSE(
            synchro::tirer(client, miroir,
                           {QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"), QStringLiteral("classes"),
                            QStringLiteral("eleves"), QStringLiteral("inscriptions")})
                .hors_ligne);
        for (const QDate& jour : {le(2, 5), le(2, 12), le(2, 24), le(4, 14), le(4, 16)})
            for (const QString& c : {six_a, six_b}) {
                SCOPED_TRACE(iso(jour) + " " + c.toStdString());
                std::set<QString> serveur;
                const Json appel = lire(QStringLiteral("/classes/") + c + QStringLiteral("/appel/?date=") +
                                        QString::fromStdString(iso(jour)));
                for (const Json& l : valeurs::champ(appel, "lignes")) serveur.insert(texte(l, "eleve"));
                const std::optional<std::set<QString>> copie = presents::de_la_classe(miroir, c, jour);
                ASSERT_TRUE(copie.has_value());
                EXPECT_EQ(*copie, serveur);
                EXPECT_EQ(serveur, dans_la_classe(c, jour));
            }

        // A teacher's copy holds no enrolment of the school: his roll call's read keeps the stays
        // of his classes' pupils, and it tells the same days the same way.
        instance->creer_compte(Json{{"identifiant", "paul.ngando"},
                                    {"mot_de_passe", "m0t-de-passe"},
                                    {"droits", Json::array({"enseignement"})},
                                    {"ecoles", Json::array({j(douala.ecole)})},
                                    {"enseignant", j(paul)}});
        soutien::DossierTemporaire dossier_de_paul;
        miroir::Miroir miroir_de_paul{dossier_de_paul.chemin(), QStringLiteral("paul.ngando")};
        api::client::ClientApi client_de_paul =
            soutien::connecte(*instance, QStringLiteral("paul.ngando"), QStringLiteral("m0t-de-passe"));
        client_de_paul.ecole = douala.ecole;

        // The roll call screen on each copy: read once online (its classes kept), then the server
        // gone, a past day typed into « Jour » lists the pupils the server listed that day.
        std::map<QDate, QStringList> noms_du_jour;  // the server's roll call of 6e A, by name
        const std::vector<QDate> jours{le(2, 5), le(2, 12), le(4, 16)};
        for (const QDate& jour : jours) {
            const Json appel = lire(QStringLiteral("/classes/") + six_a + QStringLiteral("/appel/?date=") +
                                    QString::fromStdString(iso(jour)));
            for (const Json& l : valeurs::champ(appel, "lignes")) noms_du_jour[jour] << texte(l, "nom_complet");
            noms_du_jour[jour].sort();
        }
        struct Poste {
            api::client::ClientApi* client;
            miroir::Miroir* miroir;
            std::unique_ptr<cache::Cache> cache;
            std::unique_ptr<attente::FileDattente> file;
        };
        std::vector<Poste> postes;
        for (auto [c, m, d, compte] :
             {std::tuple{&client, &miroir, &dossier, instance->identifiant()},
              std::tuple{&client_de_paul, &miroir_de_paul, &dossier_de_paul, QStringLiteral("paul.ngando")}})
            postes.push_back(Poste{c, m, std::make_unique<cache::Cache>(d->chemin(), compte),
                                   std::make_unique<attente::FileDattente>(d->chemin(), compte)});
        capacites::Capacites capacites;
        soutien::HorlogeFactice horloge(QDateTime(aujourdhui(), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
        const auto ecran = [&](Poste& p) {
            auto e = std::make_unique<appel::EcranAppel>(p.client, &capacites, p.cache.get());
            e->file = p.file.get();
            e->miroir = p.miroir;
            e->horloge = &horloge;
            e->resize(1000, 700);
            soutien::montrer(*e);
            e->charger();
            return e;
        };
        for (Poste& p : postes) ecran(p).reset();
        // Paul's copy, kept by his screen's read, against the server's roll call of each day.
        for (const QDate& jour : {le(2, 5), le(2, 12), le(2, 24), le(4, 14), le(4, 16)})
            for (const QString& c : {six_a, six_b}) {
                SCOPED_TRACE("Paul " + iso(jour) + " " + c.toStdString());
                std::set<QString> serveur;
                const Json appel = lire(QStringLiteral("/classes/") + c + QStringLiteral("/appel/?date=") +
                                        QString::fromStdString(iso(jour)));
                for (const Json& l : valeurs::champ(appel, "lignes")) serveur.insert(texte(l, "eleve"));
                const std::optional<std::set<QString>> copie = presents::de_la_classe(miroir_de_paul, c, jour);
                ASSERT_TRUE(copie.has_value());
                EXPECT_EQ(*copie, serveur);
            }
        instance->arreter();
        for (Poste& p : postes) {
            SCOPED_TRACE(p.client == &client ? "la direction" : "Paul");
            const auto hors_ligne = ecran(p);
            const int rang = hors_ligne->choix_classe_->findData(six_a);
            ASSERT_GE(rang, 0);
            soutien::prendre(hors_ligne->choix_classe_, rang, hors_ligne.get());
            for (const QDate& jour : jours) {
                SCOPED_TRACE(iso(jour));
                QLineEdit* ligne = hors_ligne->choix_jour->findChild<QLineEdit*>();
                ASSERT_NE(ligne, nullptr);
                QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(8, ligne->height() / 2));
                QApplication::processEvents();
                ASSERT_EQ(QApplication::focusWidget(), hors_ligne->choix_jour);
                for (const QChar ch : jour.toString(u"dd/MM/yyyy"))
                    QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ASSERT_TRUE(
                    parcours::attendre([&] { return hors_ligne->jour() == QString::fromStdString(iso(jour)); }));
                ASSERT_TRUE(parcours::attendre([&] {
                    return hors_ligne->appel && hors_ligne->appel->date.left(10) == QString::fromStdString(iso(jour));
                }));
                QStringList lus;
                for (int r = 0; r < hors_ligne->tableau->rowCount(); ++r)
                    lus << soutien::texte_de_cellule(hors_ligne->tableau, r, 0);
                lus.sort();
                EXPECT_EQ(lus, noms_du_jour[jour]);
                EXPECT_TRUE(hors_ligne->entete->sous_titre->text().contains(QStringLiteral("sans réseau")))
                    << hors_ligne->entete->sous_titre->text().toStdString();
            }
        }
        miroir_de_paul.fermer();
        miroir.fermer();
    }
}

}  // namespace
