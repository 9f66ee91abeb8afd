// CTest label: noms_et_heures_du_pays
// A number of the wrong length for the school's country, in « CES Dan Kassawa — Niamey » and
// « Groupe scolaire Kaloum — Conakry »: refused at its field with a sentence on every road (the
// API's `tuteur_telephone` of a pupil and `telephone` of a family account, the pupil, parents and
// staff imports' previews, whose run then writes nothing with it), while the country's right
// numbers pass on each road. Each expectation is read back from the rows the API holds.
#include "api/client.h"
#include "noyau/importation/ecole_eleves.h"
#include "regles/importation/importation_parents.h"
#include "regles/importation/importation_personnel.h"
#include "regles/tableur/tableur_telephones.h"
#include "socle/valeurs.h"
#include "soutien/ecoles_du_sahel.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using eleves_essai::Rangee;
using essai::u;

const QStringList TIREES{u("ecoles"),  u("annees-scolaires"), u("classes"), u("eleves"),
                         u("parents"), u("personnel"),        u("postes")};

// A number as an office of the country writes it, and whether it is one there.
struct Numero {
    const char* pays;
    const char* ecrit;
    bool valable;
};
const Numero NUMEROS[] = {
    {"Niger", "96 12 34 56", true},      {"Niger", "+227 90 11 22 33", true},
    {"Niger", "96 12 345", false},      // seven digits
    {"Niger", "96 12 34 56 7", false},  // nine
    {"Niger", "961111", false},         // six
    {"Niger", "622123456", false},      // a Guinean mobile's nine digits, without its code
    {"Guinée", "622 12 34 56", true},    {"Guinée", "+227 96 12 34 56", true},
    {"Guinée", "622 12 34 5", false},     // eight digits
    {"Guinée", "622 12 34 56 7", false},  // ten
};

QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

struct Poste : soutien::PosteEnLigne {
    soutien::EcoleDuPays e;
    std::vector<Numero> numeros;

    explicit Poste(bool niamey) : PosteEnLigne(TIREES) {
        const soutien::EcolesDuSahel& s = soutien::creer_ecoles_du_sahel(instance);
        e = niamey ? s.niamey : s.conakry;
        for (const Numero& n : NUMEROS)
            if (u(n.pays) == e.pays) numeros.push_back(n);
        client.ecole = e.ecole;
        tirer();
    }
    struct Sortie {
        int statut;
        Json json;
    };
    Sortie poster(const char* ressource, const Json& corps) {
        const auto r = instance.appeler(u("POST"), u("/ressources/%1/").arg(u(ressource)), corps, instance.jeton());
        return {r.statut, r.json};
    }
};

// Whether the refusal's sentence at `champ` names the number and the school's country.
bool refuse_au_champ(const Json& reponse, const char* champ, const QString& ecrit, const QString& pays) {
    const Json& c = reponse.contains("champs") ? reponse["champs"] : Json();
    if (!c.is_object() || !c.contains(champ) || c[champ].empty()) return false;
    const QString phrase = json::chaine(c[champ][0]);
    return phrase.contains(u("« ") + ecrit + u(" »")) &&
           phrase.contains(u("ce n'est pas un numéro valable (") + pays + u(")")) && phrase.endsWith(QLatin1Char('.'));
}

// Whether the line is refused by a sentence naming its number (its digits, as the cell was read)
// and the school's country.
bool ligne_refusee(const importation::LigneLue& l, const QString& ecrit, const QString& pays) {
    if (l.statut != importation::ERREUR) return false;
    for (const QString& m : l.erreurs)
        if (chiffres_de(m).contains(chiffres_de(ecrit)) &&
            m.contains(u("ce n'est pas un numéro valable (") + pays + u(")")))
            return true;
    return false;
}

const char* nom_de(bool niamey) { return niamey ? soutien::EcolesDuSahel::NIAMEY : soutien::EcolesDuSahel::CONAKRY; }

}  // namespace

TEST(NumerosDuNiger, LaRegleDuPays) {
    for (const Numero& n : NUMEROS) {
        SCOPED_TRACE(std::string(n.pays) + " : " + n.ecrit);
        EXPECT_EQ(tableur::numero_non_valable(u("Téléphone"), u(n.ecrit), u(n.pays)).isEmpty(), n.valable);
    }
}

TEST(NumerosDuNiger, LApiRefuseAuChamp) {
    for (const bool niamey : {true, false}) {
        SCOPED_TRACE(nom_de(niamey));
        Poste p(niamey);
        const char* const prenoms[] = {"Rabi", "Zeinabou", "Fati", "Mariama", "Aïchatou", "Balkissa"};
        int rang = 0;
        for (const Numero& n : p.numeros) {
            SCOPED_TRACE(n.ecrit);
            const char* prenom = prenoms[rang % std::size(prenoms)];
            ++rang;
            // A family account, then a pupil whose guardian she is.
            const auto parent = p.poster("parents", Json{{"prenom", prenom},
                                                         {"nom", "Mahamane"},
                                                         {"telephone", n.ecrit},
                                                         {"email", ""},
                                                         {"lien", ""},
                                                         {"ecole", json::utf8(p.e.ecole)},
                                                         {"eleves", Json::array()}});
            const auto eleve = p.poster("eleves", Json{{"prenom", json::utf8(u("Numéro%1").arg(rang))},
                                                       {"nom", "Essai"},
                                                       {"sexe", "F"},
                                                       {"date_naissance", "2013-03-04"},
                                                       {"classe", json::utf8(p.e.classe)},
                                                       {"annee_scolaire", json::utf8(p.e.annee)},
                                                       {"ecole", json::utf8(p.e.ecole)},
                                                       {"tuteur_nom", json::utf8(u(prenom) + u(" MAHAMANE"))},
                                                       {"tuteur_telephone", n.ecrit}});
            if (n.valable) {
                EXPECT_TRUE(parent.statut == 200 || parent.statut == 201) << parent.json.dump();
                ASSERT_TRUE(eleve.statut == 200 || eleve.statut == 201) << eleve.json.dump();
                // The pupil joined her family.
                const std::vector<Json> f = soutien::familles_de(p.client, valeurs::texte_de(eleve.json, "id"));
                ASSERT_EQ(f.size(), 1u);
                EXPECT_EQ(f[0]["prenom"], prenom);
                continue;
            }
            EXPECT_EQ(parent.statut, 400) << parent.json.dump();
            EXPECT_TRUE(refuse_au_champ(parent.json, "telephone", u(n.ecrit), p.e.pays)) << parent.json.dump();
            EXPECT_EQ(eleve.statut, 400) << eleve.json.dump();
            EXPECT_TRUE(refuse_au_champ(eleve.json, "tuteur_telephone", u(n.ecrit), p.e.pays)) << eleve.json.dump();
        }
        // Nothing was stored at a number that is none: every pupil and family of the school is at
        // a right one.
        std::size_t valables = 0;
        for (const Numero& n : p.numeros) valables += n.valable ? 1 : 0;
        std::size_t eleves = 0;
        for (const Json& el : soutien::toutes(p.client, u("eleves")))
            if (valeurs::texte_de(el, "ecole") == p.e.ecole && valeurs::texte_de(el, "nom") == u("Essai")) ++eleves;
        EXPECT_EQ(eleves, valables);
        for (const Json& f : soutien::toutes(p.client, u("parents")))
            if (valeurs::texte_de(f, "ecole") == p.e.ecole) {
                const QString t = valeurs::texte_de(f, "telephone");
                EXPECT_TRUE(tableur::numero_non_valable(u("Téléphone"), t, p.e.pays).isEmpty()) << t.toStdString();
            }
    }
}

TEST(NumerosDuNiger, LesTroisImportsRefusentLaLigne) {
    for (const bool niamey : {true, false}) {
        SCOPED_TRACE(nom_de(niamey));
        Poste p(niamey);
        importation::Connu connu(p.miroir, p.e.ecole);
        // 1. The pupils: each guardian at a number of the table; the run writes the right lines only.
        {
            importation::MoteurEleves moteur(connu, p.e.annee);
            QList<Rangee> rangees;
            int rang = 0;
            for (const Numero& n : p.numeros)
                rangees << Rangee{u("Importé"),   u("Élève%1").arg(rang++),  u("F"),    u("12/05/2014"),
                                  p.e.classe_nom, u("Hadjia Rabi MAHAMANE"), u(n.ecrit)};
            importation::Lecture lecture = essai::lire(
                moteur,
                {u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe"), u("tuteur_nom"),
                 u("tuteur_telephone")},
                rangees, 2,
                {u("Nom"), u("Prénom"), u("Sexe"), u("Né le"), u("Classe"), u("Nom du tuteur"), u("Contact")});
            ASSERT_EQ(lecture.lignes.size(), static_cast<qsizetype>(p.numeros.size()));
            for (std::size_t i = 0; i < p.numeros.size(); ++i) {
                SCOPED_TRACE(p.numeros[i].ecrit);
                const importation::LigneLue& l = lecture.lignes[static_cast<qsizetype>(i)];
                EXPECT_EQ(ligne_refusee(l, u(p.numeros[i].ecrit), p.e.pays), !p.numeros[i].valable)
                    << l.message().toStdString();
            }
            importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
            importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
            EXPECT_EQ(p.file.nombre(), 0);
            QSet<QString> ecrits;
            for (const Json& el : soutien::toutes(p.client, u("eleves")))
                if (valeurs::texte_de(el, "ecole") == p.e.ecole && valeurs::texte_de(el, "nom") == u("Importé"))
                    ecrits.insert(valeurs::texte_de(el, "prenom"));
            for (std::size_t i = 0; i < p.numeros.size(); ++i)
                EXPECT_EQ(ecrits.contains(u("Élève%1").arg(i)), p.numeros[i].valable) << p.numeros[i].ecrit;
        }
        // 2. The parents and 3. the staff: each line at a number of the table.
        p.tirer();
        importation::MoteurParents parents(connu, p.e.annee);
        importation::MoteurPersonnel personnel(connu, p.e.annee);
        for (importation::Moteur* moteur :
             {static_cast<importation::Moteur*>(&parents), static_cast<importation::Moteur*>(&personnel)}) {
            QList<Rangee> lignes;
            int rang = 0;
            for (const Numero& n : p.numeros)
                lignes << Rangee{u("Moussa ISSAKA%1").arg(QChar(u'A' + rang++)), u(n.ecrit)};
            const importation::Lecture lue = essai::lire(*moteur, {u("nom_complet"), u("telephone")}, lignes, 2,
                                                         {u("Prénom et nom"), u("Téléphone")});
            ASSERT_EQ(lue.lignes.size(), static_cast<qsizetype>(p.numeros.size()));
            for (std::size_t i = 0; i < p.numeros.size(); ++i) {
                SCOPED_TRACE(p.numeros[i].ecrit);
                const importation::LigneLue& l = lue.lignes[static_cast<qsizetype>(i)];
                EXPECT_EQ(ligne_refusee(l, u(p.numeros[i].ecrit), p.e.pays), !p.numeros[i].valable)
                    << l.message().toStdString();
            }
        }
    }
}
