// CTest label: noms_et_heures_du_pays
// Guardians' names as schools of Niger and Guinea write them, on every road that makes a family
// account (the pupil import under a plain header and under « Nom et prénom du tuteur », a pupil
// created through the API with `tuteur_nom`, the parents import under « Prénom et nom du parent »
// and « Nom et prénom du parent »), in « CES Dan Kassawa — Niamey » and « Groupe scolaire Kaloum
// — Conakry »: the honorifics of each country (« Mallam », « Elh. », « Hadjia », « Elhadj »…)
// taken off before, inside and after the name while a given name is left, the given names that
// look like titles (« Hadjara », « Adjaratou », « Hadiza ») kept, « épouse X » and « née X »
// kept with the surname, and a sibling whose guardian is written without the honorific joining
// the same family. Each expectation is read back from the parent accounts the API holds.
#include "api/client.h"
#include "noyau/importation/ecole_eleves.h"
#include "regles/importation/importation_parents.h"
#include "socle/valeurs.h"
#include "soutien/ecoles_du_sahel.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>

namespace {

using eleves_essai::Rangee;
using essai::u;

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("parents")};

// A guardian as written on a pupil's line, in the schools of `pays` (« NE », « GN », or both:
// « * »); his sibling's line (the same guardian written otherwise; none when it is the same); the
// given names and surname he is.
struct Tuteur {
    const char* pays;
    const char* ecrit;
    const char* frere;
    const char* prenom;
    const char* nom;
};

// Under a header that names no order, and through the API: the given names first.
const Tuteur PRENOM_D_ABORD[] = {
    {"NE", "Mallam Sani GARBA", "Sani GARBA", "Sani", "Garba"},
    {"NE", "Malam Issa Hamani", "Issa Hamani", "Issa", "Hamani"},
    {"*", "Elh. Boubacar HAMA", "Boubacar HAMA", "Boubacar", "Hama"},
    {"*", "Alhaji Moussa ISSAKA", "Moussa Issaka", "Moussa", "Issaka"},
    {"*", "Hadjia Rabi MAHAMANE", "Rabi MAHAMANE", "Rabi", "Mahamane"},
    {"*", "Hadjara ISSOUFOU", nullptr, "Hadjara", "Issoufou"},
    {"*", "Hadjia Adjaratou SALEY", "Adjaratou SALEY", "Adjaratou", "Saley"},
    {"NE", "Hadiza Boubacar", nullptr, "Hadiza", "Boubacar"},
    {"*", "Alassane DJIBO Elhadj", "Alassane DJIBO", "Alassane", "Djibo"},
    {"*", "Ali Elh. SOUMANA", "Ali SOUMANA", "Ali", "Soumana"},
    {"*", "Mme Haoua SALEY épouse MOUSSA", "Haoua Saley épouse Moussa", "Haoua", "Saley épouse Moussa"},
    {"*", "Mariama HAMIDOU née SEYNI", nullptr, "Mariama", "Hamidou née Seyni"},
    {"*", "Veuve Ramatou OUSMANE", "Ramatou OUSMANE", "Ramatou", "Ousmane"},
    {"GN", "Elhadj Mamadou DIALLO", "Mamadou DIALLO", "Mamadou", "Diallo"},
    {"GN", "Hadja Fatoumata Binta BAH", "Fatoumata Binta BAH", "Fatoumata Binta", "Bah"},
    {"GN", "Hadja CAMARA", nullptr, "Hadja", "Camara"},
    {"GN", "Mallam Sékou TOURÉ", nullptr, "Mallam Sékou", "Touré"},
};

// Under a header that puts the surname first (« Nom et prénom du tuteur »).
const Tuteur NOM_D_ABORD[] = {
    {"NE", "Garba Mallam Sani", "Garba Sani", "Sani", "Garba"},
    {"*", "Hama Elh. Boubacar", "HAMA Boubacar", "Boubacar", "Hama"},
    {"*", "Issoufou Hadjara", nullptr, "Hadjara", "Issoufou"},
    {"*", "Saley épouse Moussa Haoua", "SALEY épouse MOUSSA Haoua", "Haoua", "Saley épouse Moussa"},
    {"GN", "Diallo Hadja Kadiatou", "Diallo Kadiatou", "Kadiatou", "Diallo"},
};

QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

// A workstation against its own demo instance, in the Niamey or the Conakry school.
struct Poste : soutien::PosteEnLigne {
    soutien::EcoleDuPays e;
    QString region;

    explicit Poste(bool niamey) : PosteEnLigne(TIREES) {
        const soutien::EcolesDuSahel& s = soutien::creer_ecoles_du_sahel(instance);
        e = niamey ? s.niamey : s.conakry;
        region = niamey ? u("NE") : u("GN");
        client.ecole = e.ecole;
        tirer();
    }

    // The guardians of the table written in this school.
    std::vector<Tuteur> du_pays(const Tuteur* table, std::size_t n) const {
        std::vector<Tuteur> r;
        for (std::size_t i = 0; i < n; ++i)
            if (region == QLatin1String(table[i].pays) || table[i].pays == std::string("*")) r.push_back(table[i]);
        return r;
    }
    // The number of guardian `i` of road `chemin`, as the school's office writes it: eight digits
    // in Niger, nine in Guinea.
    QString numero(int chemin, int i) const {
        return region == QLatin1String("NE")
                   ? u("96 %1%2 %3 %4").arg(chemin).arg(i / 10).arg(10 + i % 10).arg(40 + chemin)
                   : u("622 %1%2 %3 %4").arg(chemin).arg(i / 10).arg(10 + i % 10).arg(40 + chemin);
    }

    importation::Lecture lire(importation::Moteur& moteur, const QStringList& entetes, const QStringList& cles,
                              const QList<Rangee>& rangees) {
        return essai::lire(moteur, cles, rangees, 2, entetes);
    }

    // Pupils imported under `entete` for the guardian's column: their ids in the order of the rows.
    QStringList importer(const QString& entete, const QList<Rangee>& rangees) {
        importation::Ecrivain ecrivain(client, file, miroir);
        importation::Connu connu(miroir, e.ecole);
        importation::MoteurEleves moteur(connu, e.annee);
        importation::Lecture lecture =
            lire(moteur, {u("Nom"), u("Prénom"), u("Sexe"), u("Né le"), u("Classe"), entete, u("Téléphone du tuteur")},
                 {u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe"), u("tuteur_nom"),
                  u("tuteur_telephone")},
                 rangees);
        for (const importation::LigneLue& l : lecture.lignes)
            EXPECT_EQ(l.statut, importation::CREER) << l.numero << " " << l.message().toStdString();
        importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
        EXPECT_EQ(file.nombre(), 0);
        QStringList ids;
        for (const importation::LigneLue& l : lecture.lignes) ids << valeurs::texte_de(l.plan, "identifiant");
        tirer();
        return ids;
    }
    Rangee rangee(const QString& prenom, const QString& tuteur, const QString& telephone) const {
        return {u("Élève"), prenom, u("F"), u("12/05/2014"), e.classe_nom, tuteur, telephone};
    }
    // A pupil created through the API: his id.
    QString creer_eleve(const QString& prenom, const QString& tuteur = {}, const QString& telephone = {}) {
        Json corps{{"prenom", json::utf8(prenom)},
                   {"nom", "Élève"},
                   {"sexe", "M"},
                   {"date_naissance", "2013-03-04"},
                   {"classe", json::utf8(e.classe)},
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
    std::vector<Json> familles_de(const QString& id) { return soutien::familles_de(client, id); }
    // The school's family accounts at `numero` (compared by its national digits).
    std::size_t familles_au(const QString& numero) {
        std::size_t n = 0;
        for (const Json& p : soutien::toutes(client, u("parents")))
            if (valeurs::texte_de(p, "ecole") == e.ecole &&
                chiffres_de(valeurs::texte_de(p, "telephone")).endsWith(chiffres_de(numero)))
                ++n;
        return n;
    }
};

// Each guardian of `table` is one family account with his given names and surname, holding his
// child and his sibling.
void verifier(Poste& p, const std::vector<Tuteur>& table, const std::vector<QStringList>& ids, int chemin) {
    ASSERT_EQ(ids.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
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
        EXPECT_EQ(p.familles_au(p.numero(chemin, static_cast<int>(i))), 1u);
    }
}

const char* nom_de(bool niamey) { return niamey ? soutien::EcolesDuSahel::NIAMEY : soutien::EcolesDuSahel::CONAKRY; }

}  // namespace

TEST(TuteursDuNiger, LImportDesElevesSousLesDeuxOrdres) {
    struct Passe {
        const char* entete;
        const Tuteur* table;
        std::size_t n;
        int chemin;
    };
    for (const bool niamey : {true, false}) {
        SCOPED_TRACE(nom_de(niamey));
        Poste p(niamey);
        for (const Passe& passe : {Passe{"Nom du tuteur", PRENOM_D_ABORD, std::size(PRENOM_D_ABORD), 1},
                                   Passe{"Nom et prénom du tuteur", NOM_D_ABORD, std::size(NOM_D_ABORD), 2}}) {
            SCOPED_TRACE(passe.entete);
            const std::vector<Tuteur> table = p.du_pays(passe.table, passe.n);
            QList<Rangee> rangees;
            for (std::size_t i = 0; i < table.size(); ++i) {
                const QString numero = p.numero(passe.chemin, static_cast<int>(i));
                const Tuteur& t = table[i];
                rangees << p.rangee(u("Aîné%1_%2").arg(passe.chemin).arg(i), u(t.ecrit), numero)
                        << p.rangee(u("Cadet%1_%2").arg(passe.chemin).arg(i), u(t.frere ? t.frere : t.ecrit), numero);
            }
            const QStringList ids = p.importer(u(passe.entete), rangees);
            ASSERT_EQ(ids.size(), rangees.size());
            std::vector<QStringList> groupes;
            for (qsizetype i = 0; i + 1 < ids.size(); i += 2) groupes.push_back({ids[i], ids[i + 1]});
            verifier(p, table, groupes, passe.chemin);
        }
    }
}

TEST(TuteursDuNiger, LApiEtSonTuteurNom) {
    for (const bool niamey : {true, false}) {
        SCOPED_TRACE(nom_de(niamey));
        Poste p(niamey);
        const std::vector<Tuteur> table = p.du_pays(PRENOM_D_ABORD, std::size(PRENOM_D_ABORD));
        std::vector<QStringList> ids;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const QString numero = p.numero(3, static_cast<int>(i));
            const Tuteur& t = table[i];
            ids.push_back({p.creer_eleve(u("Api%1").arg(i), u(t.ecrit), numero),
                           p.creer_eleve(u("ApiCadet%1").arg(i), u(t.frere ? t.frere : t.ecrit), numero)});
        }
        verifier(p, table, ids, 3);
    }
}

TEST(TuteursDuNiger, LImportDesParentsSousLesDeuxOrdres) {
    struct Passe {
        const char* entete;
        const Tuteur* table;
        std::size_t n;
        int chemin;
    };
    for (const bool niamey : {true, false})
        for (const Passe& passe : {Passe{"Prénom et nom du parent", PRENOM_D_ABORD, std::size(PRENOM_D_ABORD), 4},
                                   Passe{"Nom et prénom du parent", NOM_D_ABORD, std::size(NOM_D_ABORD), 5}}) {
            SCOPED_TRACE(nom_de(niamey));
            SCOPED_TRACE(passe.entete);
            Poste p(niamey);
            const std::vector<Tuteur> table = p.du_pays(passe.table, passe.n);
            // Each guardian's two children made without a guardian; one line per child.
            std::vector<QStringList> ids;
            QList<Rangee> lignes;
            for (std::size_t i = 0; i < table.size(); ++i) {
                const QString a = p.creer_eleve(u("Seul%1_%2").arg(passe.chemin).arg(i));
                const QString b = p.creer_eleve(u("SeuleCadette%1_%2").arg(passe.chemin).arg(i));
                ids.push_back({a, b});
                const QString numero = p.numero(passe.chemin, static_cast<int>(i));
                const Tuteur& t = table[i];
                lignes << Rangee{u(t.ecrit), numero, a} << Rangee{u(t.frere ? t.frere : t.ecrit), numero, b};
            }
            p.tirer();
            importation::Connu connu(p.miroir, p.e.ecole);
            importation::MoteurParents moteur(connu, p.e.annee);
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
            p.tirer();
            verifier(p, table, ids, passe.chemin);
        }
}
