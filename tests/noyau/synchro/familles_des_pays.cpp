// CTest label: familles_et_frontieres
// Families as schools of other countries write them, against the demo instance, in a school set
// up through the API (a school of Côte d'Ivoire, one of Senegal, a September–July year): a
// guardian's name split by one rule on the three roads (the pupil import, the parents import, a
// pupil created through the API), his honorifics off; every spelling of one telephone stored in
// its school's country form, so that each guardian is one family; the headers offices give the
// guardian's number; and the family's quarter after an update of the pupils. Each expectation is
// read back from the API's rows.
#include "eleves_importes.h"

#include "api/client.h"
#include "regles/importation/importation_parents.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/valeurs.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace eleves_essai;

namespace {

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("parents")};
const QStringList COLONNES{
    u("nom"),        u("prenom"),           u("sexe"),           u("date_naissance"), u("classe"),
    u("tuteur_nom"), u("tuteur_telephone"), u("tuteur_quartier")};

// One country: its name among the schools' choices, the prefix and the national digits of its
// numbers as its own telephone plan gives them (not read from the code under test).
struct Pays {
    const char* nom;
    const char* indicatif;  // without « + »
    const char* national;   // a national number, as its office writes it
    const char* forme;      // the number as the country writes it internationally
};

// The pairs of digits of a number, a leading single digit when their count is odd.
QString par_paires(const QString& chiffres) {
    QStringList g;
    qsizetype i = 0;
    if (chiffres.size() % 2 == 1) g << chiffres.left(++i);
    for (; i < chiffres.size(); i += 2) g << chiffres.mid(i, 2);
    return g.join(QLatin1Char(' '));
}

QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

// A workstation against its own demo instance, in a school of `pays` made for the test.
struct Poste : soutien::PosteEnLigne {
    QString ecole, annee, classe, classe_id;

    explicit Poste(const char* pays) : PosteEnLigne(TIREES) {
        const QString jeton = instance.jeton();
        const auto creer = [&](const char* ressource, const Json& corps) {
            const auto r =
                instance.appeler(u("POST"), u("/ressources/%1/").arg(QLatin1String(ressource)), corps, jeton);
            EXPECT_TRUE(r.statut == 200 || r.statut == 201) << ressource << " " << r.corps.toStdString();
            return valeurs::texte_de(r.json, "id");
        };
        QString cycle, niveau;
        for (const Json& n : instance.lignes(u("niveaux"))) {
            niveau = valeurs::texte_de(n, "id");
            cycle = valeurs::texte_de(n, "cycle");
            if (!niveau.isEmpty() && !cycle.isEmpty()) break;
        }
        ecole = creer("ecoles", Json{{"nom", std::string("École des familles — ") + pays},
                                     {"sigle", "EDF"},
                                     {"ville", "Abidjan"},
                                     {"pays", pays},
                                     {"cycles", Json::array({json::utf8(cycle)})},
                                     {"annee_libelle", "2026-2027"},
                                     {"annee_date_debut", "2026-09-01"},
                                     {"annee_date_fin", "2027-07-31"}});
        for (const Json& a : instance.lignes(u("annees-scolaires")))
            if (valeurs::texte_de(a, "ecole") == ecole) annee = valeurs::texte_de(a, "id");
        classe = u("6e Familles");
        classe_id = creer("classes", Json{{"nom", json::utf8(classe)},
                                          {"niveau", json::utf8(niveau)},
                                          {"capacite", 80},
                                          {"annee_scolaire", json::utf8(annee)},
                                          {"ecole", json::utf8(ecole)}});
        client.ecole = ecole;
        tirer();
    }

    // Imports the pupils' rows (every line new, unless `action` decides the known ones); their
    // ids in the order of the rows.
    QStringList importer(const QList<Rangee>& rangees, const QString& action = {}) {
        const QStringList ids = importer_en_ligne(*this, ecole, annee, COLONNES, rangees, action);
        tirer();
        return ids;
    }
    Rangee rangee(int rang, const QString& tuteur, const QString& telephone, const QString& quartier = {}) const {
        return {u("Élève"), u("Enfant%1").arg(rang),
                u("F"),     u("%1/05/2014").arg(rang % 28 + 1, 2, 10, QLatin1Char('0')),
                classe,     tuteur,
                telephone,  quartier};
    }
    // The family accounts that hold the child, as the API serves them.
    std::vector<Json> familles_de(const QString& id) { return soutien::familles_de(client, id); }
    std::vector<Json> familles_de_l_ecole() {
        std::vector<Json> sortie;
        for (const Json& p : soutien::toutes(client, u("parents")))
            if (valeurs::texte_de(p, "ecole") == ecole) sortie.push_back(p);
        return sortie;
    }
};

// A guardian's full name as offices write it, and what it names: given names and surname. Without
// capitals, the order decides: the surname first under the parents' « Nom et prénom » (`ecrit`),
// the given names first under the pupils' guardian column and through the API, as the import's
// template asks (`prenom_d_abord`).
struct Nom {
    const char* ecrit;
    const char* prenom_d_abord;
    const char* prenom;
    const char* nom;
};
const Nom NOMS[] = {
    {"Mme Veuve Traoré Awa", "Mme Veuve Awa Traoré", "Awa", "Traoré"},
    {"Vve Koné Mariam", "Vve Mariam Koné", "Mariam", "Koné"},
    {"Vve. Bamba Salimata", "Vve. Salimata Bamba", "Salimata", "Bamba"},
    {"El Hadj Diallo Moussa", "El Hadj Moussa Diallo", "Moussa", "Diallo"},
    {"Elhadj Sow Ibrahima", "Elhadj Ibrahima Sow", "Ibrahima", "Sow"},
    {"Hadj Zerbo Téné", "Hadj Téné Zerbo", "Téné", "Zerbo"},
    {"Hadja Camara Fatoumata", "Hadja Fatoumata Camara", "Fatoumata", "Camara"},
    {"Hadjia Barry Kadiatou", "Hadjia Kadiatou Barry", "Kadiatou", "Barry"},
    {"Dr Ouattara Lassina", "Dr Lassina Ouattara", "Lassina", "Ouattara"},
    {"Pr Yao Kouassi", "Pr Kouassi Yao", "Kouassi", "Yao"},
    {"Me Kouamé Eric", "Me Eric Kouamé", "Eric", "Kouamé"},
    {"Mlle Aka Prisca", "Mlle Prisca Aka", "Prisca", "Aka"},
    {"Monsieur El Hadj Fofana Sidiki", "Monsieur El Hadj Sidiki Fofana", "Sidiki", "Fofana"},
    {"M. Kouadio Serge", "M. Serge Kouadio", "Serge", "Kouadio"},
    {"Madame Veuve KONATÉ Aminata", "Madame Veuve KONATÉ Aminata", "Aminata", "Konaté"},
    {"El Mansour Adama", "Mansour Adama El", "Mansour Adama", "El"},
};

}  // namespace

TEST(FamillesDesPays, LeNomDuTuteurSurLesTroisChemins) {
    Poste p("Côte d'Ivoire");
    ASSERT_FALSE(p.annee.isEmpty());
    const qsizetype n = static_cast<qsizetype>(std::size(NOMS));
    // Each guardian at a number of his own, national spelling (a range the numbering plan gives).
    const auto numero = [](int i) { return u("07 08 55 %1 %2").arg(10 + i).arg(20 + i); };

    // 1. The pupil import.
    QList<Rangee> rangees;
    for (int i = 0; i < n; ++i) rangees << p.rangee(i, u(NOMS[i].prenom_d_abord), numero(i));
    const QStringList importes = p.importer(rangees);
    ASSERT_EQ(importes.size(), n);

    // 2. A pupil created through the API with `tuteur_nom`.
    const QString jeton = p.instance.jeton();
    QStringList par_l_api;
    for (int i = 0; i < n; ++i) {
        const auto r =
            p.instance.appeler(u("POST"), u("/ressources/eleves/"),
                               Json{{"prenom", json::utf8(u("Api%1").arg(i))},
                                    {"nom", "Élève"},
                                    {"sexe", "M"},
                                    {"date_naissance", "2013-03-04"},
                                    {"classe", json::utf8(p.classe_id)},
                                    {"annee_scolaire", json::utf8(p.annee)},
                                    {"ecole", json::utf8(p.ecole)},
                                    {"tuteur_nom", NOMS[i].prenom_d_abord},
                                    {"tuteur_telephone", json::utf8(u("05 66 77 %1 %2").arg(10 + i).arg(20 + i))}},
                               jeton);
        ASSERT_TRUE(r.statut == 200 || r.statut == 201) << r.corps.toStdString();
        par_l_api << valeurs::texte_de(r.json, "id");
    }
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(NOMS[i].ecrit);
        for (const QString& id : {importes[i], par_l_api[i]}) {
            const std::vector<Json> f = p.familles_de(id);
            ASSERT_EQ(f.size(), 1u);
            EXPECT_EQ(f[0]["prenom"], NOMS[i].prenom);
            EXPECT_EQ(f[0]["nom"], NOMS[i].nom);
        }
    }
}

TEST(FamillesDesPays, LeNomDuParentParLImportDesParents) {
    // The parents import: the names of the table, each the first parent of a pupil made without
    // a guardian.
    Poste p("Côte d'Ivoire");
    ASSERT_FALSE(p.annee.isEmpty());
    const qsizetype n = static_cast<qsizetype>(std::size(NOMS));
    const QString jeton = p.instance.jeton();
    std::vector<QString> orphelins, matricules;
    for (int i = 0; i < n; ++i) {
        const auto r = p.instance.appeler(u("POST"), u("/ressources/eleves/"),
                                          Json{{"prenom", json::utf8(u("Seul%1").arg(i))},
                                               {"nom", "Élève"},
                                               {"sexe", "F"},
                                               {"date_naissance", "2013-06-07"},
                                               {"classe", json::utf8(p.classe_id)},
                                               {"annee_scolaire", json::utf8(p.annee)},
                                               {"ecole", json::utf8(p.ecole)}},
                                          jeton);
        ASSERT_TRUE(r.statut == 200 || r.statut == 201) << r.corps.toStdString();
        orphelins.push_back(valeurs::texte_de(r.json, "id"));
        matricules.push_back(valeurs::texte_de(r.json, "matricule"));
        ASSERT_FALSE(matricules.back().isEmpty());
    }
    p.tirer();
    importation::Connu connu(p.miroir, p.ecole);
    importation::MoteurParents moteur(connu, p.annee);
    QList<Rangee> parents;
    for (int i = 0; i < n; ++i)
        parents << Rangee{u(NOMS[i].ecrit), u("01 23 45 %1 %2").arg(10 + i).arg(20 + i), matricules[i]};
    importation::Lecture lecture = essai::lire(moteur, {u("nom_complet"), u("telephone"), u("enfants")}, parents);
    ASSERT_EQ(lecture.lignes.size(), n);
    for (const importation::LigneLue& l : lecture.lignes)
        EXPECT_EQ(l.statut, importation::CREER)
            << l.numero << " " << l.message().toStdString() << " " << l.doublon.toStdString();
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
    EXPECT_EQ(p.file.nombre(), 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(NOMS[i].ecrit);
        const std::vector<Json> f = p.familles_de(orphelins[i]);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0]["prenom"], NOMS[i].prenom);
        EXPECT_EQ(f[0]["nom"], NOMS[i].nom);
        // Its number in the school's form: the country's prefix, the ten digits by pairs.
        EXPECT_EQ(f[0]["telephone"],
                  json::utf8(u("+225 ") + par_paires(chiffres_de(u("01 23 45 %1 %2").arg(10 + i).arg(20 + i)))));
    }
}

TEST(FamillesDesPays, UneFamilleParTuteurQuelleQueSoitLaGraphieDuNumero) {
    const Pays PAYS[] = {{"Côte d'Ivoire", "225", "0708091011", "+225 07 08 09 10 11"},
                         {"Sénégal", "221", "771234567", "+221 77 123 45 67"}};
    for (const Pays& pays : PAYS) {
        SCOPED_TRACE(pays.nom);
        Poste p(pays.nom);
        ASSERT_FALSE(p.annee.isEmpty());
        const QString code = u(pays.indicatif), national = u(pays.national);
        // The school's form: the country's international grouping.
        const QString forme = u(pays.forme);
        const QStringList graphies{national,
                                   par_paires(national),
                                   u("+") + code + u(" ") + par_paires(national),
                                   u("+") + code + national,
                                   u("00") + code + national,
                                   code + u(" ") + par_paires(national),
                                   code + national,
                                   u("(+") + code + u(") ") + national,
                                   par_paires(national).replace(QLatin1Char(' '), QLatin1Char('.'))};
        // One widow on one line per spelling, her name written two ways; the API's road as well.
        QList<Rangee> rangees;
        for (int i = 0; i < graphies.size(); ++i)
            rangees << p.rangee(i, i % 2 ? u("Mme Veuve Koné Awa") : u("Vve KONÉ Awa"), graphies[i]);
        const QStringList ids = p.importer(rangees);
        ASSERT_EQ(ids.size(), graphies.size());
        const auto r = p.instance.appeler(u("POST"), u("/ressources/eleves/"),
                                          Json{{"prenom", "Dernier"},
                                               {"nom", "Élève"},
                                               {"sexe", "M"},
                                               {"date_naissance", "2013-03-04"},
                                               {"classe", json::utf8(p.classe_id)},
                                               {"annee_scolaire", json::utf8(p.annee)},
                                               {"ecole", json::utf8(p.ecole)},
                                               {"tuteur_nom", "Madame Veuve Koné Awa"},
                                               {"tuteur_telephone", json::utf8(u("00") + code + u(" ") + national)}},
                                          p.instance.jeton());
        ASSERT_TRUE(r.statut == 200 || r.statut == 201) << r.corps.toStdString();
        const QStringList tous = QStringList(ids) << valeurs::texte_de(r.json, "id");

        const std::vector<Json> familles = p.familles_de_l_ecole();
        ASSERT_EQ(familles.size(), 1u);
        EXPECT_EQ(familles[0]["telephone"], json::utf8(forme));
        EXPECT_EQ(familles[0]["prenom"], "Awa");
        EXPECT_EQ(familles[0]["nom"], "Koné");
        std::set<std::string> enfants;
        for (const Json& e : familles[0]["enfants"]) enfants.insert(e.get<std::string>());
        EXPECT_EQ(enfants.size(), static_cast<std::size_t>(tous.size()));
        for (const QString& id : tous) EXPECT_TRUE(enfants.count(json::utf8(id))) << id.toStdString();
        // Each pupil's guardian telephone in the same form.
        for (const Json& e : soutien::toutes(p.client, u("eleves")))
            if (tous.contains(valeurs::texte_de(e, "id"))) {
                EXPECT_EQ(e["tuteur_telephone"], json::utf8(forme));
            }
    }
}

TEST(FamillesDesPays, LesEntetesDesListesDesBureaux) {
    struct Cas {
        const tableur::TypeImport& type;
        const char* colonne;
    };
    const char* const ENTETES[] = {"Contact parent", "contact du parent", "Contact tuteur",   "Tel tuteur",
                                   "Tél. tuteur",    "Téléphone tuteur",  "Numéro du parent", "Contact du tuteur"};
    for (const Cas& c : {Cas{tableur::ELEVES(), "tuteur_telephone"}, Cas{tableur::PARENTS(), "telephone"}}) {
        for (const char* entete : ENTETES) {
            SCOPED_TRACE(entete);
            // Beside the name's columns, as in a real list.
            const QStringList entetes{u("Nom"), u("Prénom"), u(entete)};
            const QMap<int, QString> a = tableur::associer(entetes, c.type);
            EXPECT_EQ(a.value(2), u(c.colonne)) << c.type.code.toStdString();
        }
    }
}

TEST(FamillesDesPays, LeQuartierDeLaFamilleApresUneMiseAJour) {
    Poste p("Côte d'Ivoire");
    ASSERT_FALSE(p.annee.isEmpty());
    QList<Rangee> rangees;
    for (int i = 0; i < 3; ++i) rangees << p.rangee(i, u("El Hadj Diallo Moussa"), u("07 01 02 03 04"), u("Cocody"));
    const QStringList ids = p.importer(rangees);
    ASSERT_EQ(p.familles_de_l_ecole().size(), 1u);
    EXPECT_EQ(p.familles_de_l_ecole().front()["quartier"], "Cocody");
    // The same list, the family moved: every pupil updated.
    QList<Rangee> nouvelles;
    for (int i = 0; i < 3; ++i)
        nouvelles << p.rangee(i, u("El Hadj Diallo Moussa"), u("+225 07 01 02 03 04"), u("Yopougon"));
    p.importer(nouvelles, importation::METTRE_A_JOUR);
    const std::vector<Json> familles = p.familles_de_l_ecole();
    ASSERT_EQ(familles.size(), 1u);
    EXPECT_EQ(familles[0]["quartier"], "Yopougon");
    for (const QString& id : ids) EXPECT_EQ(p.familles_de(id).size(), 1u);
    for (const Json& e : soutien::toutes(p.client, u("eleves")))
        if (ids.contains(valeurs::texte_de(e, "id"))) {
            EXPECT_EQ(e["tuteur_quartier"], "Yopougon");
        }
}
