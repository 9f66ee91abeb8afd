// CTest label: noms_des_registres
// A pupils list of « Collège La Réussite — Douala » and of « Groupe scolaire Les Flamboyants —
// Abidjan » imported twice, the second list later with new numbers (one guardian taking the number
// another one left), new guardians and each guardian written otherwise (with and without his wife's
// tie « épouse X », « Epse X », his title), then numbers changed on the pupils' forms and on a family's:
// after each step every pupil's row names his guardian at his number, and the one family account
// that holds him is that guardian's, at that same number. The histories are drawn from a seed, the
// expectations come from the test's own model of who is whose guardian at which number, and each
// is read back from the rows the API holds.
#include "api/client.h"
#include "noyau/importation/ecole_eleves.h"
#include "socle/valeurs.h"
#include "soutien/ecoles_des_registres.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using eleves_essai::Rangee;
using essai::u;

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("parents")};

QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

// A guardian of the model: his given name, his own surname, his wife's tie to another name (a
// woman's, or none), his national digits.
struct Gardien {
    QString prenom, nom, lien, alliance;
    QString numero;
};

struct Modele {
    std::vector<Gardien> gardiens;
    std::vector<int> tuteur;  // per pupil, his guardian
};

const char* const PRENOMS_F[] = {"Aminata", "Aya", "Mariam", "Marie", "Jeanne", "Pélagie", "Rose", "Thérèse"};
const char* const PRENOMS_H[] = {"Oumarou", "Codjo", "Jean", "Paul", "Yao", "Serge"};
const char* const NOMS[] = {"TRAORÉ", "KOUASSI", "KONÉ", "NGONO", "ATANGANA", "AGOSSOU", "ESSOMBA", "FOTSO"};
const char* const MARIS[] = {"OUATTARA", "KONAN", "DIABATÉ", "MBALLA", "HOUNSOU", "NDONGO"};
const char* const LIENS[] = {"épouse", "ép.", "Epse", "épse", "EPOUSE", "Vve", "veuve"};

// A school's numbers: its country's code and national digits drawn anew each time.
struct Numeros {
    QString code, debut;
    int longueur;  // national digits
    int suivant = 0;
    QString nouveau(int graine) {
        const QString fin = QString::number(graine * 100000 + ++suivant).rightJustified(longueur - 2, QLatin1Char('0'));
        return debut + fin.right(longueur - 2);
    }
    // The number written as an office writes it, in one of its spellings.
    QString ecrit(const QString& national, std::mt19937& alea) const {
        switch (alea() % 4) {
        case 0: {
            QStringList g;
            for (qsizetype i = 0; i < national.size(); i += 2) g << national.mid(i, 2);
            return g.join(QLatin1Char(' '));
        }
        case 1: return national;
        case 2: return u("+") + code + u(" ") + national;
        default: return u("00") + code + national;
        }
    }
};

// The guardian as a line of the register writes him: surname first or given name first (the
// surname in capitals), his wife's tie or not, a title or not.
QString ecrit(const Gardien& g, std::mt19937& alea, bool douala) {
    const QString nom = g.nom;
    QString t = alea() % 2 ? nom + u(" ") + g.prenom : g.prenom + u(" ") + nom;
    if (!g.alliance.isEmpty() && alea() % 3 != 0) {
        const QString lien = g.lien;
        t = alea() % 4 == 0 ? nom + u(" ") + lien + u(" ") + g.alliance + u(" ") + g.prenom
                            : t + u(" ") + lien + u(" ") + g.alliance;
    }
    switch (alea() % 5) {
    case 0: return (g.alliance.isEmpty() ? u("M. ") : u("Mme ")) + t;
    case 1: return g.alliance.isEmpty() && douala ? u("Mallam ") + t : t;
    default: return t;
    }
}

// The given name and the surname a family of that guardian may bear: his own surname, or it
// with the wife's tie (re-cased as a name).
QString recase(const QString& mot) { return mot.left(1).toUpper() + mot.mid(1).toLower(); }

struct Poste : soutien::PosteEnLigne {
    soutien::EcoleDuPays e;
    bool douala;
    Numeros numeros;

    explicit Poste(bool douala_) : PosteEnLigne(TIREES), douala(douala_) {
        const soutien::EcolesDesRegistres& s = soutien::creer_ecoles_des_registres(instance);
        e = douala ? s.douala : s.abidjan;
        numeros = douala ? Numeros{u("237"), u("67"), 9} : Numeros{u("225"), u("07"), 10};
        client.ecole = e.ecole;
        tirer();
    }

    // The pupils' lines of the model, in a drawn order, each guardian written anew; the import
    // run (a second run updates the pupils it finds): the pupils' ids by rank.
    std::vector<QString> importer(const Modele& m, int graine, std::mt19937& alea, bool second) {
        std::vector<int> ordre(m.tuteur.size());
        for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = static_cast<int>(i);
        std::shuffle(ordre.begin(), ordre.end(), alea);
        QList<Rangee> rangees;
        for (const int i : ordre) {
            const Gardien& g = m.gardiens[static_cast<std::size_t>(m.tuteur[static_cast<std::size_t>(i)])];
            rangees << Rangee{u("SECOND"),
                              u("Élève%1x%2").arg(graine).arg(i),
                              u("F"),
                              u("12/05/2014"),
                              e.classe_nom,
                              ecrit(g, alea, douala),
                              numeros.ecrit(g.numero, alea)};
        }
        importation::Connu connu(miroir, e.ecole);
        importation::MoteurEleves moteur(connu, e.annee);
        importation::Lecture lecture = essai::lire(
            moteur,
            {u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe"), u("tuteur_nom"),
             u("tuteur_telephone")},
            rangees, 2, {u("Nom"), u("Prénom"), u("Sexe"), u("Né le"), u("Classe"), u("Nom du tuteur"), u("Contact")});
        for (const importation::LigneLue& l : lecture.lignes)
            EXPECT_EQ(l.statut, second ? importation::DOUBLON : importation::CREER)
                << l.numero << " " << l.message().toStdString();
        importation::Ecrivain ecrivain(client, file, miroir);
        const importation::Bilan bilan = importation::executer(moteur, lecture, ecrivain.fonction(), {},
                                                               second ? importation::METTRE_A_JOUR : QString());
        EXPECT_EQ(second ? bilan.mis_a_jour : bilan.crees, static_cast<int>(rangees.size()))
            << bilan.phrase().toStdString();
        for (const importation::LigneDuRapport& l : bilan.lignes)
            EXPECT_NE(l.statut, importation::EN_ERREUR) << l.numero << " " << l.message.toStdString();
        EXPECT_EQ(file.nombre(), 0);
        std::vector<QString> ids(m.tuteur.size());
        for (qsizetype k = 0; k < lecture.lignes.size(); ++k)
            ids[static_cast<std::size_t>(ordre[static_cast<std::size_t>(k)])] =
                valeurs::texte_de(lecture.lignes[k].plan, "identifiant");
        tirer();
        return ids;
    }
    int patch(const QString& ressource, const QString& id, const Json& corps) {
        return instance.appeler(u("PATCH"), u("/ressources/%1/%2/").arg(ressource, id), corps, instance.jeton()).statut;
    }
};

// Every pupil's row against his one family, both against the model.
void verifier(Poste& p, const Modele& m, const std::vector<QString>& ids, int graine, const char* etape) {
    SCOPED_TRACE(std::string(etape) + ", graine " + std::to_string(graine));
    std::map<QString, Json> eleves;
    for (const Json& el : soutien::toutes(p.client, u("eleves")))
        if (valeurs::texte_de(el, "ecole") == p.e.ecole) eleves[valeurs::texte_de(el, "id")] = el;
    std::vector<Json> familles;
    for (const Json& f : soutien::toutes(p.client, u("parents")))
        if (valeurs::texte_de(f, "ecole") == p.e.ecole) familles.push_back(f);
    std::map<QString, std::set<QString>> comptes_au;  // international digits -> accounts holding a pupil
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Gardien& g = m.gardiens[static_cast<std::size_t>(m.tuteur[i])];
        const QString numero = p.numeros.code + g.numero;
        SCOPED_TRACE(u("élève %1, tuteur %2 %3 au %4").arg(i).arg(g.prenom, g.nom, numero).toStdString());
        ASSERT_TRUE(eleves.count(ids[i]));
        EXPECT_EQ(chiffres_de(valeurs::texte_de(eleves[ids[i]], "tuteur_telephone")), numero);
        std::vector<const Json*> siennes;
        for (const Json& f : familles) {
            const Json& enfants = valeurs::champ(f, "enfants");
            bool tient = false;
            for (const Json& c : enfants) tient = tient || valeurs::texte(c) == ids[i];
            if (tient) siennes.push_back(&f);
        }
        ASSERT_EQ(siennes.size(), 1u) << "comptes famille de l'élève";
        const Json& f = *siennes.front();
        EXPECT_EQ(chiffres_de(valeurs::texte_de(f, "telephone")), numero);
        EXPECT_EQ(valeurs::texte_de(f, "prenom"), g.prenom);
        const QString nom = valeurs::texte_de(f, "nom");
        const QString propre = recase(g.nom);
        EXPECT_TRUE(nom == propre || (!g.alliance.isEmpty() && nom.startsWith(propre + u(" ")) &&
                                      nom.endsWith(u(" ") + recase(g.alliance))))
            << nom.toStdString();
        comptes_au[numero].insert(valeurs::texte_de(f, "id"));
    }
    // One guardian, one family: at each guardian's number, one account holds his children.
    for (const auto& [numero, comptes] : comptes_au) EXPECT_EQ(comptes.size(), 1u) << numero.toStdString();
}

void histoire(Poste& p, int graine) {
    std::mt19937 alea(static_cast<unsigned>(graine));
    Modele m;
    const auto gardien = [&](int rang) {
        Gardien g;
        const bool femme = alea() % 3 != 0;
        g.prenom = femme ? u(PRENOMS_F[alea() % std::size(PRENOMS_F)]) : u(PRENOMS_H[alea() % std::size(PRENOMS_H)]);
        // A surname of its own for each guardian of each history.
        g.nom = u(NOMS[alea() % std::size(NOMS)]) + QChar(u'A' + graine % 26) + QChar(u'A' + rang % 26) +
                QChar(u'A' + rang / 26);
        if (femme && alea() % 3 != 0) {
            g.alliance = u(MARIS[alea() % std::size(MARIS)]);
            g.lien = u(LIENS[alea() % std::size(LIENS)]);
        }
        g.numero = p.numeros.nouveau(graine);
        m.gardiens.push_back(g);
        return static_cast<int>(m.gardiens.size()) - 1;
    };
    const int n_gardiens = 10 + static_cast<int>(alea() % 5);
    for (int g = 0; g < n_gardiens; ++g) gardien(g);
    const int n_eleves = 2 * n_gardiens + static_cast<int>(alea() % 6);
    for (int i = 0; i < n_eleves; ++i) m.tuteur.push_back(i < n_gardiens ? i : static_cast<int>(alea() % n_gardiens));
    const std::vector<QString> ids = p.importer(m, graine, alea, false);
    verifier(p, m, ids, graine, "premier import");
    if (testing::Test::HasFatalFailure()) return;

    // Two months later: new numbers (one guardian taking the number another leaves), new
    // guardians, everyone written anew.
    std::vector<int> changent;
    for (int g = 0; g < n_gardiens; ++g)
        if (alea() % 5 < 2) changent.push_back(g);
    std::vector<QString> anciens;
    for (const int g : changent) anciens.push_back(m.gardiens[static_cast<std::size_t>(g)].numero);
    for (const int g : changent) m.gardiens[static_cast<std::size_t>(g)].numero = p.numeros.nouveau(graine);
    if (changent.size() >= 2) m.gardiens[static_cast<std::size_t>(changent[1])].numero = anciens[0];
    int rang = n_gardiens;
    for (int& t : m.tuteur)
        if (alea() % 7 == 0) t = alea() % 2 ? gardien(rang++) : static_cast<int>(alea() % m.gardiens.size());
    p.importer(m, graine, alea, true);
    verifier(p, m, ids, graine, "second import");
    if (testing::Test::HasFatalFailure()) return;

    // The pupils' forms give a guardian a new number, one child after the other; a family's form
    // gives it another, which reaches all its children's rows.
    for (int fois = 0; fois < 3; ++fois) {
        const int t = m.tuteur[alea() % ids.size()];
        Gardien& g = m.gardiens[static_cast<std::size_t>(t)];
        g.numero = p.numeros.nouveau(graine);
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (m.tuteur[i] == t)
                EXPECT_EQ(p.patch(u("eleves"), ids[i],
                                  Json{{"tuteur_telephone", json::utf8(p.numeros.ecrit(g.numero, alea))}}),
                          200);
    }
    verifier(p, m, ids, graine, "fiche de l'élève");
    if (testing::Test::HasFatalFailure()) return;
    for (int fois = 0; fois < 3; ++fois) {
        const std::size_t i = alea() % ids.size();
        Gardien& g = m.gardiens[static_cast<std::size_t>(m.tuteur[i])];
        const std::vector<Json> f = soutien::familles_de(p.client, ids[i]);
        ASSERT_EQ(f.size(), 1u);
        g.numero = p.numeros.nouveau(graine);
        EXPECT_EQ(p.patch(u("parents"), valeurs::texte_de(f[0], "id"),
                          Json{{"telephone", json::utf8(p.numeros.ecrit(g.numero, alea))}}),
                  200);
    }
    verifier(p, m, ids, graine, "fiche de la famille");
}

}  // namespace

TEST(FamillesDuSecondImport, ChaqueEleveContreSaFamille) {
    for (const bool douala : {true, false}) {
        SCOPED_TRACE(douala ? soutien::EcolesDesRegistres::DOUALA : soutien::EcolesDesRegistres::ABIDJAN);
        Poste p(douala);
        for (const int graine : {11, 29, 47}) {
            histoire(p, graine);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}
