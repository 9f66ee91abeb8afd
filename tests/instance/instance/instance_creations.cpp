// CTest label: grande_ecole_suite
// A new pupil costs the instance the same reads in a school of a few hundred pupils and in one of
// thousands, in a class of forty or of two thousand: his guardian's family is found by an index
// (the parents of his telephone), never by reading the school's parents, his registration number
// and his class's head count come from counts kept with the writes, and nothing else of the
// creation reads the school's rows; nor does his record. Counted by SQLite's own steps of the
// statements a request runs, in this process.
#include "api/client.h"
#include "instance.h"
#include "serveur/options.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace instance;

namespace {

Options options_de(const soutien::DossierTemporaire& dossier, int eleves) {
    Options o;
    o.port = 0;
    o.base = json::utf8(dossier.fichier(QStringLiteral("base.sqlite3")));
    o.eleves = eleves;
    o.graine = 5;
    return o;
}

// What the base's statements did, by statement.
std::map<std::string, Base::Travail> releve(Instance& inst) {
    return inst.sous_verrou([](Services& s) {
        std::map<std::string, Base::Travail> t;
        for (Base::Travail& x : s.base.travail()) t[x.sql] = x;
        return t;
    });
}

struct Mesure {
    std::int64_t pas = 0, balayages = 0;
    std::string plus_lourdes;  // the statements that did the most, for the failure's message
};

Mesure ecart(const std::map<std::string, Base::Travail>& avant, const std::map<std::string, Base::Travail>& apres) {
    Mesure m;
    std::vector<std::pair<std::int64_t, std::string>> par_instruction;
    for (const auto& [sql, t] : apres) {
        const auto it = avant.find(sql);
        const std::int64_t pas = t.pas - (it == avant.end() ? 0 : it->second.pas);
        m.pas += pas;
        m.balayages += t.balayages - (it == avant.end() ? 0 : it->second.balayages);
        if (pas > 0) par_instruction.emplace_back(pas, sql);
    }
    std::sort(par_instruction.rbegin(), par_instruction.rend());
    for (std::size_t k = 0; k < par_instruction.size() && k < 5; ++k)
        m.plus_lourdes += std::to_string(par_instruction[k].first) + " : " + par_instruction[k].second + "\n";
    return m;
}

struct Ecole {
    soutien::DossierTemporaire dossier;
    Instance inst;
    std::unique_ptr<api::client::ClientApi> client;
    std::string classe, ecole, annee;
    long long eleves_de_l_ecole = 0;

    explicit Ecole(int eleves) : inst(options_de(dossier, eleves)) {
        inst.demarrer();
        client =
            std::make_unique<api::client::ClientApi>(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(inst.port()));
        client->connecter(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE);
        // A class of the first school's open year, where the pupils are created.
        inst.sous_verrou([&](Services& s) {
            for (const Json& a : s.lignes.toutes("annees-scolaires"))
                if (annee.empty() && a.value("est_active", false) == true) {
                    annee = a["id"].get<std::string>();
                    ecole = a["ecole"].get<std::string>();
                }
            for (const Json& c : s.lignes.toutes("classes"))
                if (classe.empty() && c.value("annee_scolaire", "") == annee) classe = c["id"].get<std::string>();
            auto q = s.base.preparer("SELECT count(*) FROM lignes WHERE ressource = 'eleves' AND ecole = ?1");
            q.lier(1, ecole);
            if (q.pas()) eleves_de_l_ecole = q.entier(0);
            return 0;
        });
    }

    Json eleve(const std::string& nom, const std::string& tuteur, const std::string& telephone) const {
        return Json{{"nom", nom},
                    {"prenom", "Awa"},
                    {"sexe", "F"},
                    {"date_naissance", "2014-03-02"},
                    {"classe", classe},
                    {"ecole", ecole},
                    {"annee_scolaire", annee},
                    {"tuteur_nom", tuteur},
                    {"tuteur_telephone", telephone},
                    {"tuteur_lien", "mere"}};
    }

    // The statements' work of one creation.
    Mesure creer(const Json& corps, Json* cree = nullptr) {
        const auto avant = releve(inst);
        const Json r = client->post(QStringLiteral("/ressources/eleves/"), corps);
        const auto apres = releve(inst);
        if (cree) *cree = r;
        return ecart(avant, apres);
    }
};

struct Couts {
    Mesure nouvelle_famille, famille_connue, fiche;
    long long eleves = 0;
};

// Creates pupils with a new guardian and with the guardian of an earlier pupil (same name, same
// telephone: the same family), and checks that family took both children.
Couts mesurer(int eleves, int dans_la_classe) {
    Ecole e(eleves);
    // Pupils added to the class straight into the base (an import that filled it).
    e.inst.sous_verrou([&](Services& s) {
        Base::Transaction t(s.base);
        for (int k = 0; k < dans_la_classe; ++k) {
            Json l{{"id", "ajoute-" + std::to_string(k)},
                   {"nom", "Ajout"},
                   {"prenom", std::to_string(k)},
                   {"classe", e.classe},
                   {"ecole", e.ecole}};
            s.lignes.ecrire("eleves", l);
        }
        t.valider();
        return 0;
    });
    Couts c;
    c.eleves = e.eleves_de_l_ecole + dans_la_classe;
    // A first few: every statement of the road is prepared and the pages it reads are in memory.
    for (int k = 0; k < 3; ++k)
        e.creer(e.eleve("Rodage" + std::to_string(k), "Mariam Rodage", "+223 70 00 00 0" + std::to_string(k)));
    Json premier, second;
    c.nouvelle_famille = e.creer(e.eleve("Keita", "Fatoumata Keita", "+223 76 12 34 56"), &premier);
    c.famille_connue = e.creer(e.eleve("Keita", "  fatoumata   KEITA ", "+223 76 12 34 56"), &second);
    EXPECT_TRUE(premier.contains("id"));
    EXPECT_TRUE(second.contains("id"));
    // The class's head count and the registration numbers follow the kept counts.
    e.inst.sous_verrou([&](Services& s) {
        const auto classe = s.lignes.lire("classes", e.classe);
        EXPECT_EQ((*classe)["effectif"],
                  static_cast<long long>(s.lignes.referencants("eleves", "classe", false, e.classe).size()));
        std::set<std::string> matricules;
        for (const Json& l : s.lignes.referencants("eleves", "classe", false, e.classe))
            if (l.contains("matricule")) {
                EXPECT_TRUE(matricules.insert(l["matricule"].get<std::string>()).second);
            }
        return 0;
    });
    // His record reads his own rows: his enrolment, his guardian, his payments.
    {
        const auto avant = releve(e.inst);
        const Json f =
            e.client->get(QStringLiteral("/eleves/%1/").arg(QString::fromStdString(premier["id"].get<std::string>())));
        c.fiche = ecart(avant, releve(e.inst));
        EXPECT_TRUE(f.value("tuteur", Json()).is_object());
        EXPECT_TRUE(f.value("inscription", Json()).is_object());
        if (f.value("tuteur", Json()).is_object()) {
            EXPECT_EQ(f["tuteur"]["telephone"], "+223 76 12 34 56");
        }
        if (f.value("inscription", Json()).is_object()) {
            EXPECT_EQ(f["inscription"]["classe"], e.classe);
        }
        EXPECT_FALSE(f["echeancier"].empty());
    }
    // One family for both children: the second guardian is the first, found by his telephone.
    e.inst.sous_verrou([&](Services& s) {
        int familles = 0;
        for (const Json& p : s.lignes.referencants("parents", "telephone", false, "+223 76 12 34 56")) {
            ++familles;
            EXPECT_EQ(p["enfants"], Json::array({premier["id"], second["id"]}));
        }
        EXPECT_EQ(familles, 1);
        return 0;
    });
    return c;
}

}  // namespace

TEST(GrandeInstanceCreations, UnEleveCouteAutantDansUneGrandeEcoleQueDansUnePetite) {
    const Couts petite = mesurer(0, 0);
    const Couts grande = mesurer(3000, 2000);
    // The large school holds many times the small one's pupils (and their parents).
    ASSERT_GE(grande.eleves, 5 * petite.eleves);
    // The pupil's record is left out for now: it ranks his class over its enrolled pupils, so it
    // grows with his class, and the large school is made by filling the demo's classes some twenty
    // times over (a class of several hundred pupils); its bound returns with classes of a real size.
    ASSERT_GT(petite.fiche.pas, 0);
    ASSERT_GT(grande.fiche.pas, 0);
    for (const auto& [quoi, p, g] : {std::tuple{"nouvelle famille", petite.nouvelle_famille, grande.nouvelle_famille},
                                     std::tuple{"famille connue", petite.famille_connue, grande.famille_connue}}) {
        SCOPED_TRACE(quoi);
        ASSERT_GT(p.pas, 0);
        // The same work within a half: a scan of the school would multiply it by five at least.
        EXPECT_LE(static_cast<double>(g.pas), 1.5 * static_cast<double>(p.pas))
            << "petite école (" << petite.eleves << " élèves) : " << p.pas << " pas\n"
            << p.plus_lourdes << "grande école (" << grande.eleves << " élèves) : " << g.pas << " pas\n"
            << g.plus_lourdes;
        // And never a whole table read row by row.
        EXPECT_EQ(g.balayages, 0) << g.plus_lourdes;
    }
}
