// CTest label: noms_comme_on_les_ecrit
// Guardians' names as a school's office writes them, on every road that makes a family account:
// the pupil import under a header of the guardian's column, a pupil created through the API with
// `tuteur_nom`, and the parents import; a workstation against its own demo instance, in one school
// and with that school's numbers, and each expectation read back from the parent accounts the API
// holds: one family per guardian, with his given names and surname, holding his child and his
// sibling, at his number only.
#pragma once

#include "api/client.h"
#include "noyau/importation/ecole_eleves.h"
#include "regles/importation/importation_parents.h"
#include "socle/valeurs.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace tuteurs_essai {

using eleves_essai::Rangee;
using essai::u;

// A guardian as written on a pupil's line, his sibling's line (the same guardian written
// otherwise; none when the sibling's line is the same), the given names and surname he is, and
// the schools that write him (a region such as « NE », or « * »; none: every school).
struct Tuteur {
    const char* ecrit;
    const char* frere;
    const char* prenom;
    const char* nom;
    const char* pays = nullptr;
};

// The school a table is written in.
struct Ecole {
    QString ecole, annee, classe_id, classe;
    QString region;  // the region of its rows of a table (none: all of them)
    // The number of guardian `i` of road `chemin`, as the school's office writes it.
    std::function<QString(int chemin, int i)> numero;
};

inline const QStringList& TIREES() {
    static const QStringList t{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("parents")};
    return t;
}

inline QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

// A workstation against its own demo instance, in the school `ecole` makes there.
struct Poste : soutien::PosteEnLigne {
    Ecole e;

    explicit Poste(const std::function<Ecole(const soutien::InstanceDemo&)>& ecole) : PosteEnLigne(TIREES()) {
        e = ecole(instance);
        client.ecole = e.ecole;
        tirer();
    }

    // The guardians of `table` this school writes.
    template <std::size_t N> std::vector<Tuteur> du_pays(const Tuteur (&table)[N]) const {
        std::vector<Tuteur> r;
        for (const Tuteur& t : table)
            if (e.region.isEmpty() || !t.pays || t.pays == std::string("*") || e.region == QLatin1String(t.pays))
                r.push_back(t);
        return r;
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
// child and his sibling (`ids` gives, per guardian, the child and the sibling).
inline void verifier(Poste& p, const std::vector<Tuteur>& table, const std::vector<QStringList>& ids, int chemin) {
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
        EXPECT_EQ(p.familles_au(p.e.numero(chemin, static_cast<int>(i))), 1u);
    }
}

inline const char* frere_de(const Tuteur& t) { return t.frere ? t.frere : t.ecrit; }

// The pupil import under `entete`: each guardian's child, then his sibling; checked.
inline void par_l_import_des_eleves(Poste& p, const QString& entete, const std::vector<Tuteur>& table, int chemin) {
    QList<Rangee> rangees;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const QString numero = p.e.numero(chemin, static_cast<int>(i));
        rangees << p.rangee(u("Aîné%1_%2").arg(chemin).arg(i), u(table[i].ecrit), numero)
                << p.rangee(u("Cadet%1_%2").arg(chemin).arg(i), u(frere_de(table[i])), numero);
    }
    const QStringList ids = p.importer(entete, rangees);
    ASSERT_EQ(ids.size(), rangees.size());
    std::vector<QStringList> groupes;
    for (qsizetype i = 0; i + 1 < ids.size(); i += 2) groupes.push_back({ids[i], ids[i + 1]});
    verifier(p, table, groupes, chemin);
}

// Each guardian's child and sibling created through the API with `tuteur_nom`; checked.
inline void par_l_api(Poste& p, const std::vector<Tuteur>& table, int chemin) {
    std::vector<QStringList> ids;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const QString numero = p.e.numero(chemin, static_cast<int>(i));
        ids.push_back({p.creer_eleve(u("Api%1").arg(i), u(table[i].ecrit), numero),
                       p.creer_eleve(u("ApiCadet%1").arg(i), u(frere_de(table[i])), numero)});
    }
    verifier(p, table, ids, chemin);
}

// The parents import under `entete`: each guardian's two children made without a guardian, one
// line per child (the sibling's written otherwise), the children named by their matricules; checked.
inline void par_l_import_des_parents(Poste& p, const QString& entete, const std::vector<Tuteur>& table, int chemin) {
    std::vector<QStringList> ids;
    QList<Rangee> lignes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const QString a = p.creer_eleve(u("Seul%1_%2").arg(chemin).arg(i));
        const QString b = p.creer_eleve(u("SeuleCadette%1_%2").arg(chemin).arg(i));
        ids.push_back({a, b});
        const QString numero = p.e.numero(chemin, static_cast<int>(i));
        lignes << Rangee{u(table[i].ecrit), numero, a} << Rangee{u(frere_de(table[i])), numero, b};
    }
    p.tirer();
    importation::Connu connu(p.miroir, p.e.ecole);
    importation::MoteurParents moteur(connu, p.e.annee);
    std::map<QString, QString> matricules;
    for (const Json& el : soutien::toutes(p.client, u("eleves")))
        matricules[valeurs::texte_de(el, "id")] = valeurs::texte_de(el, "matricule");
    for (Rangee& l : lignes) l[2] = tableur::Valeur(matricules[tableur::texte(l[2])]);
    importation::Lecture lecture = p.lire(moteur, {entete, u("Téléphone"), u("Enfants")},
                                          {u("nom_complet"), u("telephone"), u("enfants")}, lignes);
    ASSERT_EQ(lecture.lignes.size(), lignes.size());
    for (const importation::LigneLue& l : lecture.lignes)
        EXPECT_TRUE(l.statut == importation::CREER || l.statut == importation::FUSION)
            << l.numero << " " << l.message().toStdString();
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
    EXPECT_EQ(p.file.nombre(), 0);
    p.tirer();
    verifier(p, table, ids, chemin);
}

}  // namespace tuteurs_essai
