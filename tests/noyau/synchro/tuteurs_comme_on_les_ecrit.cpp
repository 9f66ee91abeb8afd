// CTest label: noms_comme_on_les_ecrit
// Guardians' names as schools of Senegal, Mali, Burkina Faso and Côte d'Ivoire write them, on the
// roads that make a family account (the pupil import under a plain header and under « Nom et
// prénom du tuteur », a pupil created through the API with `tuteur_nom`, the parents import under
// « Prénom et nom du parent » and « Nom et prénom du parent »), in the Lycée de la Médina of Dakar
// and in the demo's first school: the capitals mark the surname wherever they stand, the
// honorifics are taken off wherever they stand, a given name's first piece (« Serigne »,
// « Sokhna », « Mame ») stays with the given name, and a sibling whose guardian is written without
// the honorific or that first piece joins the same family. Each expectation is read back from the
// parent accounts the API holds.
#include "api/client.h"
#include "noyau/importation/ecole_eleves.h"
#include "regles/importation/importation_parents.h"
#include "socle/valeurs.h"
#include "soutien/ecole_dakar.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace {

using eleves_essai::Rangee;
using essai::u;

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("parents")};

// A guardian as written on a pupil's line, his sibling's line (the same guardian written without
// the honorific or the given name's first piece; none when the sibling's line is the same), and
// the given names and surname he is.
struct Tuteur {
    const char* ecrit;
    const char* frere;
    const char* prenom;
    const char* nom;
};

// Under a header that names no order, and through the API: the given names first, as the
// import's template asks (« Sékoba Dalomé »), unless capitals say otherwise.
const Tuteur PRENOM_D_ABORD[] = {
    {"Aminata THIAW", nullptr, "Aminata", "Thiaw"},                       // Senegal
    {"El Hadji Moussa DIENG", "Moussa DIENG", "Moussa", "Dieng"},         // Senegal
    {"Adja Fatou DIOP", "Fatou DIOP", "Fatou", "Diop"},                   // Senegal
    {"Aja Khady SARR", "Khady Sarr", "Khady", "Sarr"},                    // Senegal
    {"Imam Ousmane Fall", "Ousmane Fall", "Ousmane", "Fall"},             // Senegal
    {"Serigne Modou NDIAYE", "Modou NDIAYE", "Serigne Modou", "Ndiaye"},  // Senegal
    {"Sokhna Awa Mbaye", "Awa Mbaye", "Sokhna Awa", "Mbaye"},             // Senegal
    {"Mame Diarra BOUSSO", nullptr, "Mame Diarra", "Bousso"},             // Senegal
    {"Souleymane Thiaw", nullptr, "Souleymane", "Thiaw"},                 // Senegal
    {"NDIAYE Serigne Saliou", nullptr, "Serigne Saliou", "Ndiaye"},       // Senegal
    {"Hadja Salimata KABORÉ", "Salimata KABORÉ", "Salimata", "Kaboré"},   // Burkina Faso
    {"Alhadji Issa OUÉDRAOGO", "Issa Ouédraogo", "Issa", "Ouédraogo"},    // Burkina Faso
    {"El Hadj Bakary TRAORÉ", "Bakary Traoré", "Bakary", "Traoré"},       // Mali
    {"Mme Kadiatou Keïta", "Kadiatou KEÏTA", "Kadiatou", "Keïta"},        // Mali
    {"KOUASSI Aya Bernadette", nullptr, "Aya Bernadette", "Kouassi"},     // Côte d'Ivoire
    {"Dr Yao Kouamé", "Yao KOUAMÉ", "Yao", "Kouamé"},                     // Côte d'Ivoire
};

// Under a header that puts the surname first (« Nom et prénom du tuteur »).
const Tuteur NOM_D_ABORD[] = {
    {"Diop Adja Fatou", "Diop Fatou", "Fatou", "Diop"},                       // Senegal
    {"Ndiaye Serigne Modou", "Ndiaye Modou", "Serigne Modou", "Ndiaye"},      // Senegal
    {"Sokhna Mariama Sy", nullptr, "Sokhna Mariama", "Sy"},                   // Senegal
    {"Thiaw Souleymane", nullptr, "Souleymane", "Thiaw"},                     // Senegal
    {"Imam Fall Ousmane", "Fall Ousmane", "Ousmane", "Fall"},                 // Senegal
    {"SAWADOGO Adja Rasmata", "Sawadogo Rasmata", "Rasmata", "Sawadogo"},     // Burkina Faso
    {"Coulibaly El Hadj Seydou", "Coulibaly Seydou", "Seydou", "Coulibaly"},  // Mali
    {"Ouattara Hadja Mariam", "OUATTARA Mariam", "Mariam", "Ouattara"},       // Côte d'Ivoire
};

// A school where the table is written: its country's numbers, one per guardian.
struct Ecole {
    QString ecole, annee, classe_id, classe;
    // The number of guardian `i` of road `chemin`, as the school's office writes it.
    QString (*numero)(int chemin, int i);
};

QString numero_senegal(int chemin, int i) {
    return u("77 5%1%2 %3 %4").arg(chemin).arg(i / 10).arg(10 + i % 10).arg(40 + chemin);
}
QString numero_mali(int chemin, int i) { return u("76 %1 %2 %3").arg(40 + chemin).arg(10 + i).arg(55); }

QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

// A workstation against its own demo instance, in the Lycée de la Médina or in the demo's first
// school.
struct Poste : soutien::PosteEnLigne {
    Ecole e;

    explicit Poste(bool dakar) : PosteEnLigne(TIREES) {
        if (dakar) {
            const soutien::EcoleDakar& d = soutien::creer_ecole_dakar(instance);
            e = {d.ecole, d.annee, d.classe, u(soutien::EcoleDakar::CLASSE), numero_senegal};
        } else {
            // The demo's first school, its active year and a class of it (Mali).
            const std::vector<Json> ecoles = instance.lignes(u("ecoles"));
            EXPECT_FALSE(ecoles.empty());
            e.ecole = valeurs::texte_de(ecoles.front(), "id");
            EXPECT_EQ(valeurs::texte_de(ecoles.front(), "pays"), u("Mali"));
            for (const Json& a : instance.lignes(u("annees-scolaires")))
                if (valeurs::texte_de(a, "ecole") == e.ecole && valeurs::champ(a, "est_active") == Json(true))
                    e.annee = valeurs::texte_de(a, "id");
            for (const Json& c : instance.lignes(u("classes")))
                if (valeurs::texte_de(c, "annee_scolaire") == e.annee) {
                    e.classe_id = valeurs::texte_de(c, "id");
                    e.classe = valeurs::texte_de(c, "nom");
                    break;
                }
            e.numero = numero_mali;
        }
        client.ecole = e.ecole;
        tirer();
    }

    importation::Lecture lire(importation::Moteur& moteur, const QStringList& entetes, const QStringList& cles,
                              const QList<Rangee>& rangees) {
        return essai::lire(moteur, cles, rangees, 2, entetes);
    }

    // Pupils imported under `entete` for the guardian's column: their ids in the order of the rows.
    QStringList importer(const QString& entete, const QList<Rangee>& rangees, const QString& action = {}) {
        importation::Ecrivain ecrivain(client, file, miroir);
        importation::Connu connu(miroir, e.ecole);
        importation::MoteurEleves moteur(connu, e.annee);
        importation::Lecture lecture =
            lire(moteur, {u("Nom"), u("Prénom"), u("Sexe"), u("Né le"), u("Classe"), entete, u("Téléphone du tuteur")},
                 {u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe"), u("tuteur_nom"),
                  u("tuteur_telephone")},
                 rangees);
        for (const importation::LigneLue& l : lecture.lignes)
            EXPECT_EQ(l.statut, action.isEmpty() ? importation::CREER : importation::DOUBLON)
                << l.numero << " " << l.message().toStdString();
        const importation::Bilan bilan = importation::executer(moteur, lecture, ecrivain.fonction(), {}, action);
        if (!action.isEmpty()) {
            EXPECT_EQ(bilan.mis_a_jour, rangees.size()) << bilan.phrase().toStdString();
        }
        EXPECT_EQ(file.nombre(), 0);
        QStringList ids;
        for (const importation::LigneLue& l : lecture.lignes) ids << valeurs::texte_de(l.plan, "identifiant");
        tirer();
        return ids;
    }
    Rangee rangee(const QString& prenom, const QString& tuteur, const QString& telephone) const {
        return {u("Élève"), prenom, u("F"), u("12/05/2014"), e.classe, tuteur, telephone};
    }
    // A pupil created through the API: his id.
    QString creer_eleve(const QString& prenom, const QString& tuteur = {}, const QString& telephone = {}) {
        Json corps{{"prenom", json::utf8(prenom)},
                   {"nom", "Élève"},
                   {"sexe", "M"},
                   {"date_naissance", "2013-03-04"},
                   {"classe", json::utf8(e.classe_id)},
                   {"annee_scolaire", json::utf8(e.annee)},
                   {"ecole", json::utf8(e.ecole)}};
        if (!tuteur.isEmpty()) {
            corps["tuteur_nom"] = json::utf8(tuteur);
            corps["tuteur_telephone"] = json::utf8(telephone);
        }
        const auto r = instance.appeler(u("POST"), u("/ressources/eleves/"), corps, instance.jeton());
        EXPECT_TRUE(r.statut == 200 || r.statut == 201) << r.corps.toStdString();
        return valeurs::texte_de(r.json, "id");
    }
    // The family accounts that hold the child, as the API serves them.
    std::vector<Json> familles_de(const QString& id) { return soutien::familles_de(client, id); }
    // The school's family accounts at `numero` (compared by its last eight digits).
    std::size_t familles_au(const QString& numero) {
        std::size_t n = 0;
        for (const Json& p : soutien::toutes(client, u("parents")))
            if (valeurs::texte_de(p, "ecole") == e.ecole &&
                chiffres_de(valeurs::texte_de(p, "telephone")).endsWith(chiffres_de(numero).right(8)))
                ++n;
        return n;
    }
};

// Each guardian of `table` is one family account with his given names and surname, holding his
// child and his sibling (`ids` gives, per guardian, the child and the sibling, or the child alone).
void verifier(Poste& p, const Tuteur* table, std::size_t n, const std::vector<QStringList>& ids, int chemin) {
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(table[i].ecrit);
        std::set<std::string> familles;
        for (const QString& id : ids[i]) {
            const std::vector<Json> f = p.familles_de(id);
            ASSERT_EQ(f.size(), 1u) << id.toStdString();
            EXPECT_EQ(f[0]["prenom"], table[i].prenom);
            EXPECT_EQ(f[0]["nom"], table[i].nom);
            familles.insert(valeurs::texte_de(f[0], "id").toStdString());
        }
        EXPECT_EQ(familles.size(), 1u) << "frères et sœurs dans deux familles";
        EXPECT_EQ(p.familles_au(p.e.numero(chemin, static_cast<int>(i))), 1u);
    }
}

// The pupils' rows of `table`, a sibling's line after each guardian's; the ids grouped by guardian.
std::vector<QStringList> importer_table(Poste& p, const QString& entete, const Tuteur* table, std::size_t n,
                                        int chemin) {
    QList<Rangee> rangees;
    std::vector<int> par_tuteur;
    for (std::size_t i = 0; i < n; ++i) {
        const QString numero = p.e.numero(chemin, static_cast<int>(i));
        rangees << p.rangee(u("Aîné%1_%2").arg(chemin).arg(i), u(table[i].ecrit), numero);
        rangees << p.rangee(u("Cadet%1_%2").arg(chemin).arg(i), u(table[i].frere ? table[i].frere : table[i].ecrit),
                            numero);
        par_tuteur.push_back(2);
    }
    const QStringList ids = p.importer(entete, rangees);
    EXPECT_EQ(ids.size(), rangees.size());
    std::vector<QStringList> groupes;
    for (std::size_t i = 0; i < n && 2 * i + 1 < static_cast<std::size_t>(ids.size()); ++i)
        groupes.push_back({ids[static_cast<qsizetype>(2 * i)], ids[static_cast<qsizetype>(2 * i + 1)]});
    return groupes;
}

}  // namespace

TEST(TuteursCommeOnLesEcrit, LImportDesElevesSousLesDeuxOrdres) {
    for (const bool dakar : {true, false}) {
        SCOPED_TRACE(dakar ? "Lycée de la Médina — Dakar" : "école de la démo");
        Poste p(dakar);
        ASSERT_FALSE(p.e.annee.isEmpty());
        ASSERT_FALSE(p.e.classe_id.isEmpty());
        const std::size_t n1 = std::size(PRENOM_D_ABORD), n2 = std::size(NOM_D_ABORD);
        const auto a = importer_table(p, u("Nom du tuteur"), PRENOM_D_ABORD, n1, 1);
        ASSERT_EQ(a.size(), n1);
        verifier(p, PRENOM_D_ABORD, n1, a, 1);
        const auto b = importer_table(p, u("Nom et prénom du tuteur"), NOM_D_ABORD, n2, 2);
        ASSERT_EQ(b.size(), n2);
        verifier(p, NOM_D_ABORD, n2, b, 2);
    }
}

TEST(TuteursCommeOnLesEcrit, LApiEtSonTuteurNom) {
    for (const bool dakar : {true, false}) {
        SCOPED_TRACE(dakar ? "Lycée de la Médina — Dakar" : "école de la démo");
        Poste p(dakar);
        ASSERT_FALSE(p.e.annee.isEmpty());
        const std::size_t n = std::size(PRENOM_D_ABORD);
        std::vector<QStringList> ids;
        for (std::size_t i = 0; i < n; ++i) {
            const QString numero = p.e.numero(3, static_cast<int>(i));
            const Tuteur& t = PRENOM_D_ABORD[i];
            ids.push_back({p.creer_eleve(u("Api%1").arg(i), u(t.ecrit), numero),
                           p.creer_eleve(u("ApiCadet%1").arg(i), u(t.frere ? t.frere : t.ecrit), numero)});
        }
        verifier(p, PRENOM_D_ABORD, n, ids, 3);
    }
}

TEST(TuteursCommeOnLesEcrit, LImportDesParentsSousLesDeuxOrdres) {
    struct Passe {
        const char* entete;
        const Tuteur* table;
        std::size_t n;
        int chemin;
    };
    // Each order on a school of its own instance: the two tables share guardians' names.
    for (const bool dakar : {true, false})
        for (const Passe& passe : {Passe{"Prénom et nom du parent", PRENOM_D_ABORD, std::size(PRENOM_D_ABORD), 4},
                                   Passe{"Nom et prénom du parent", NOM_D_ABORD, std::size(NOM_D_ABORD), 5}}) {
            SCOPED_TRACE(dakar ? "Lycée de la Médina — Dakar" : "école de la démo");
            SCOPED_TRACE(passe.entete);
            Poste p(dakar);
            ASSERT_FALSE(p.e.annee.isEmpty());
            // Each guardian's two children made without a guardian; one line per child, the
            // sibling's written without the honorific.
            std::vector<QStringList> ids;
            QList<Rangee> lignes;
            for (std::size_t i = 0; i < passe.n; ++i) {
                const QString a = p.creer_eleve(u("Seul%1_%2").arg(passe.chemin).arg(i));
                const QString b = p.creer_eleve(u("SeuleCadette%1_%2").arg(passe.chemin).arg(i));
                ids.push_back({a, b});
                const QString numero = p.e.numero(passe.chemin, static_cast<int>(i));
                const Tuteur& t = passe.table[i];
                lignes << Rangee{u(t.ecrit), numero, a} << Rangee{u(t.frere ? t.frere : t.ecrit), numero, b};
            }
            p.tirer();
            importation::Connu connu(p.miroir, p.e.ecole);
            importation::MoteurParents moteur(connu, p.e.annee);
            // The children named by their ids' pupils' matricules.
            std::map<QString, QString> matricules;
            for (const Json& el : soutien::toutes(p.client, u("eleves")))
                matricules[valeurs::texte_de(el, "id")] = valeurs::texte_de(el, "matricule");
            for (Rangee& l : lignes) l[2] = tableur::Valeur(matricules[tableur::texte(l[2])]);
            importation::Lecture lecture = p.lire(moteur, {u(passe.entete), u("Téléphone"), u("Enfants")},
                                                  {u("nom_complet"), u("telephone"), u("enfants")}, lignes);
            ASSERT_EQ(lecture.lignes.size(), lignes.size());
            for (const importation::LigneLue& l : lecture.lignes)
                EXPECT_TRUE(l.statut == importation::CREER || l.statut == importation::FUSION)
                    << l.numero << " " << l.message().toStdString();
            importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
            importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
            EXPECT_EQ(p.file.nombre(), 0);
            verifier(p, passe.table, passe.n, ids, passe.chemin);
        }
}

TEST(TuteursCommeOnLesEcrit, UnSecondImportQuiChangeLeTuteur) {
    for (const bool dakar : {true, false}) {
        SCOPED_TRACE(dakar ? "Lycée de la Médina — Dakar" : "école de la démo");
        Poste p(dakar);
        ASSERT_FALSE(p.e.annee.isEmpty());
        const QString diop = p.e.numero(6, 1), dieng = p.e.numero(6, 2), thiaw = p.e.numero(6, 3);
        // Four children: the first, second and fourth of Adja Fatou Diop, the third of Moussa Dieng.
        const char* const prenoms[] = {"Changé0", "Resté1", "Dieng2", "Changé3"};
        const auto liste = [&](const QString& premier, const QString& numero_premier, const QString& quatrieme,
                               const QString& numero_quatrieme) {
            return QList<Rangee>{p.rangee(u(prenoms[0]), premier, numero_premier),
                                 p.rangee(u(prenoms[1]), u("Adja Fatou DIOP"), diop),
                                 p.rangee(u(prenoms[2]), u("El Hadji Moussa DIENG"), dieng),
                                 p.rangee(u(prenoms[3]), quatrieme, numero_quatrieme)};
        };
        const QStringList ids =
            p.importer(u("Nom du tuteur"), liste(u("Adja Fatou DIOP"), diop, u("Fatou DIOP"), diop));
        ASSERT_EQ(ids.size(), 4);
        ASSERT_EQ(p.familles_de(ids[0]).size(), 1u);
        const QString famille_diop = valeurs::texte_de(p.familles_de(ids[0]).front(), "id");
        // The same list again, every pupil updated: the first child's guardian a new one (Aminata
        // Thiaw, a family of her own to open), the fourth's the guardian of the third child.
        p.importer(u("Nom du tuteur"), liste(u("Aminata THIAW"), thiaw, u("Moussa DIENG"), dieng),
                   importation::METTRE_A_JOUR);
        const auto seule = [&](const QString& id, const char* prenom, const char* nom) {
            const std::vector<Json> f = p.familles_de(id);
            EXPECT_EQ(f.size(), 1u) << id.toStdString() << " : une famille, pas deux";
            return f.size() == 1 && f[0]["prenom"] == prenom && f[0]["nom"] == nom ? valeurs::texte_de(f[0], "id")
                                                                                   : QString();
        };
        EXPECT_FALSE(seule(ids[0], "Aminata", "Thiaw").isEmpty());
        EXPECT_EQ(seule(ids[1], "Fatou", "Diop"), famille_diop);
        const QString famille_dieng = seule(ids[2], "Moussa", "Dieng");
        EXPECT_FALSE(famille_dieng.isEmpty());
        EXPECT_EQ(seule(ids[3], "Moussa", "Dieng"), famille_dieng);
        // The first family holds the child who stayed only.
        for (const Json& f : soutien::toutes(p.client, u("parents")))
            if (valeurs::texte_de(f, "id") == famille_diop) {
                EXPECT_EQ(f["enfants"], Json::array({json::utf8(ids[1])}));
            }
    }
}
