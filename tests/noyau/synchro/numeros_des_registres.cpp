// CTest label: noms_des_registres
// Numbers of the two countries whose numbering changed, as the offices of « CEG Les Cocotiers —
// Parakou » and « Groupe scolaire Les Flamboyants — Abidjan » write them, on every number field:
// a parent's `telephone`, a pupil's `tuteur_telephone`, a teacher's and a staff member's
// `telephone`, created and changed through the API, and the pupil, parents, teachers and staff
// imports. A former eight-digit number is refused at its field by a sentence giving today's form
// (for Benin the number itself, « 01 » before its eight digits), and nothing is stored with it;
// a number of today's ten digits is stored in the international form, by pairs behind the
// country's code, whatever its spelling. Each expectation is read back from the rows the API holds.
#include "api/client.h"
#include "noyau/importation/ecole_eleves.h"
#include "regles/importation/importation_parents.h"
#include "regles/importation/importation_personnel.h"
#include "socle/valeurs.h"
#include "soutien/ecoles_des_registres.h"
#include "soutien/lectures_demo.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using eleves_essai::Rangee;
using essai::u;

const QStringList TIREES{u("ecoles"),  u("annees-scolaires"), u("classes"), u("eleves"),
                         u("parents"), u("personnel"),        u("postes"),  u("enseignants")};

// A number as an office of the school's country writes it.
struct Numero {
    bool parakou;
    const char* ecrit;
};
const Numero NUMEROS[] = {
    {true, "97 12 34 99"},     {true, "+229 97 12 34 98"},     {true, "21 34 99 00"},     {true, "01 97 12 34 97"},
    {true, "+229 0196123496"}, {true, "00229 01 21 34 99 01"}, {false, "08 09 10 11"},    {false, "+225 48 09 10 12"},
    {false, "07 08 09 10 11"}, {false, "+225 05 06 07 08 12"}, {false, "27.22.44.55.66"},
};

QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

// The national digits of a number written with or without its country's code.
QString national(const QString& ecrit, const QString& code) {
    QString d = chiffres_de(ecrit);
    if (d.startsWith(u("00"))) d = d.mid(2);
    if (d.size() > 10 && d.startsWith(code)) d = d.mid(code.size());
    return d;
}

// What the number is today: its international form (by pairs behind the code) when it has ten
// digits; empty for the former eight.
QString international(const QString& ecrit, const QString& code) {
    const QString d = national(ecrit, code);
    if (d.size() != 10) return {};
    QStringList paires;
    for (qsizetype i = 0; i < d.size(); i += 2) paires << d.mid(i, 2);
    return u("+") + code + u(" ") + paires.join(QLatin1Char(' '));
}

struct Poste : soutien::PosteEnLigne {
    soutien::EcoleDuPays e;
    QString code;
    std::vector<QString> numeros;
    QString poste;  // a post of the demo, for the staff

    explicit Poste(bool parakou) : PosteEnLigne(TIREES) {
        const soutien::EcolesDesRegistres& s = soutien::creer_ecoles_des_registres(instance);
        e = parakou ? s.parakou : s.abidjan;
        code = parakou ? u("229") : u("225");
        for (const Numero& n : NUMEROS)
            if (n.parakou == parakou) numeros.push_back(u(n.ecrit));
        client.ecole = e.ecole;
        tirer();
        poste = valeurs::texte_de(miroir.lister(u("postes")).front(), "id");
    }
    struct Sortie {
        int statut;
        Json json;
    };
    Sortie appeler(const char* methode, const QString& chemin, const Json& corps) {
        const auto r = instance.appeler(u(methode), chemin, corps, instance.jeton());
        return {r.statut, r.json};
    }
    // The body of a new row of `ressource` (named `nom`) at number `numero`, its field for it.
    Json corps(const QString& ressource, const QString& nom, const QString& numero) const {
        const Json ecole = json::utf8(e.ecole);
        if (ressource == u("parents"))
            return Json{{"prenom", "Rose"}, {"nom", json::utf8(nom)}, {"telephone", json::utf8(numero)}, {"email", ""},
                        {"lien", ""},       {"ecole", ecole},         {"eleves", Json::array()}};
        if (ressource == u("eleves"))
            return Json{{"prenom", json::utf8(nom)},
                        {"nom", "Numéro"},
                        {"sexe", "F"},
                        {"date_naissance", "2013-03-04"},
                        {"classe", json::utf8(e.classe)},
                        {"annee_scolaire", json::utf8(e.annee)},
                        {"ecole", ecole},
                        {"tuteur_nom", json::utf8(u("Rose ") + nom.toUpper())},
                        {"tuteur_telephone", json::utf8(numero)}};
        if (ressource == u("enseignants"))
            return Json{{"prenom", "Codjo"},         {"nom", json::utf8(nom)},    {"telephone", json::utf8(numero)},
                        {"type_contrat", "salarie"}, {"salaire_mensuel", 150000}, {"ecole", ecole}};
        return Json{{"prenom", "Codjo"},          {"nom", json::utf8(nom)},   {"telephone", json::utf8(numero)},
                    {"poste", json::utf8(poste)}, {"salaire_mensuel", 90000}, {"ecole", ecole}};
    }
    // The row of `ressource` with that id, as the API serves it.
    Json ligne(const QString& ressource, const QString& id) {
        for (const Json& l : soutien::toutes(client, ressource))
            if (valeurs::texte_de(l, "id") == id) return l;
        return {};
    }
};

const QString RESSOURCES[] = {u("parents"), u("eleves"), u("enseignants"), u("personnel")};

QString champ_de(const QString& ressource) { return ressource == u("eleves") ? u("tuteur_telephone") : u("telephone"); }

// Whether the sentence says the number is none and how the country writes it today.
// The number is named by its digits (an import reads the cell's digits).
bool phrase_du_numero(const QString& phrase, const QString& ecrit, const QString& code) {
    const qsizetype debut = phrase.indexOf(u("« ")), fin = phrase.indexOf(u(" »"));
    if (debut < 0 || fin < debut || chiffres_de(phrase.mid(debut, fin - debut)) != chiffres_de(ecrit) ||
        !phrase.contains(u("ce n'est pas un numéro valable")) || !phrase.contains(u("ont dix chiffres")))
        return false;
    if (code == u("229"))
        return phrase.contains(u("« ") + international(u("01") + national(ecrit, code), code).mid(5) + u(" »"));
    return phrase.contains(u("« 07 »"));
}

bool refuse_au_champ(const Json& reponse, const QString& champ, const QString& ecrit, const QString& code) {
    const Json& c = reponse.contains("champs") ? reponse["champs"] : Json();
    const std::string k = champ.toStdString();
    if (!c.is_object() || !c.contains(k) || c[k].empty()) return false;
    return phrase_du_numero(json::chaine(c[k][0]), ecrit, code);
}

const char* nom_de(bool parakou) {
    return parakou ? soutien::EcolesDesRegistres::PARAKOU : soutien::EcolesDesRegistres::ABIDJAN;
}

}  // namespace

TEST(NumerosDesRegistres, LApiSurChaqueChamp) {
    for (const bool parakou : {true, false}) {
        SCOPED_TRACE(nom_de(parakou));
        Poste p(parakou);
        // A valid number of the school's country for the rows later changed to each number.
        const QString depart = parakou ? u("01 66 00") : u("07 66 00");
        int rang = 0;
        for (const QString& r : RESSOURCES) {
            SCOPED_TRACE(r.toStdString());
            for (const QString& n : p.numeros) {
                SCOPED_TRACE(n.toStdString());
                ++rang;
                const QString nom = u("Numero%1%2").arg(QChar(u'A' + rang % 26)).arg(rang);
                const QString attendu = international(n, p.code);
                const auto cree = p.appeler("POST", u("/ressources/%1/").arg(r), p.corps(r, nom, n));
                // Changed through the form's road: a row at another number given this one.
                const QString avant = depart + u(" %1 %2").arg(10 + rang / 80).arg(10 + rang % 80);
                const auto autre = p.appeler("POST", u("/ressources/%1/").arg(r), p.corps(r, nom + u("Bis"), avant));
                ASSERT_TRUE(autre.statut == 200 || autre.statut == 201) << autre.json.dump();
                const QString id_autre = valeurs::texte_de(autre.json, "id");
                const auto change = p.appeler("PATCH", u("/ressources/%1/%2/").arg(r, id_autre),
                                              Json{{champ_de(r).toStdString(), json::utf8(n)}});
                if (attendu.isEmpty()) {
                    EXPECT_EQ(cree.statut, 400) << cree.json.dump();
                    EXPECT_TRUE(refuse_au_champ(cree.json, champ_de(r), n, p.code)) << cree.json.dump();
                    EXPECT_EQ(change.statut, 400) << change.json.dump();
                    EXPECT_TRUE(refuse_au_champ(change.json, champ_de(r), n, p.code)) << change.json.dump();
                    continue;
                }
                ASSERT_TRUE(cree.statut == 200 || cree.statut == 201) << cree.json.dump();
                EXPECT_EQ(valeurs::texte_de(p.ligne(r, valeurs::texte_de(cree.json, "id")),
                                            champ_de(r).toStdString().c_str()),
                          attendu);
                // The changed row is at the new number, in the same form (a parent account's
                // number is one account's: the changed one is a second account, refused).
                if (r == u("parents")) {
                    EXPECT_EQ(change.statut, 400) << change.json.dump();
                    continue;
                }
                EXPECT_TRUE(change.statut == 200 || change.statut == 201) << change.json.dump();
                EXPECT_EQ(valeurs::texte_de(p.ligne(r, id_autre), champ_de(r).toStdString().c_str()), attendu);
            }
        }
        // No row of the school holds a former number.
        for (const QString& r : RESSOURCES)
            for (const Json& l : soutien::toutes(p.client, r))
                if (valeurs::texte_de(l, "ecole") == p.e.ecole) {
                    const QString t = valeurs::texte_de(l, champ_de(r).toStdString().c_str());
                    EXPECT_TRUE(t.isEmpty() || national(t, p.code).size() == 10)
                        << r.toStdString() << " " << t.toStdString();
                }
    }
}

TEST(NumerosDesRegistres, LesImportsSurChaqueChamp) {
    for (const bool parakou : {true, false}) {
        SCOPED_TRACE(nom_de(parakou));
        Poste p(parakou);
        importation::Connu connu(p.miroir, p.e.ecole);
        importation::MoteurEleves eleves(connu, p.e.annee);
        importation::MoteurParents parents(connu, p.e.annee);
        importation::MoteurEnseignants enseignants(connu, p.e.annee);
        importation::MoteurPersonnel personnel(connu, p.e.annee);
        struct Passe {
            importation::Moteur* moteur;
            QString ressource;
            QStringList entetes, cles;
        };
        const Passe passes[] = {
            {&eleves,
             u("eleves"),
             {u("Nom"), u("Prénom"), u("Sexe"), u("Né le"), u("Classe"), u("Nom du tuteur"), u("Contact")},
             {u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe"), u("tuteur_nom"),
              u("tuteur_telephone")}},
            {&parents, u("parents"), {u("Nom et prénom"), u("Téléphone")}, {u("nom_complet"), u("telephone")}},
            {&enseignants,
             u("enseignants"),
             {u("Nom et prénom"), u("Téléphone"), u("Contrat"), u("Salaire")},
             {u("nom_complet"), u("telephone"), u("type_contrat"), u("salaire_mensuel")}},
            {&personnel,
             u("personnel"),
             {u("Nom et prénom"), u("Téléphone"), u("Poste"), u("Salaire")},
             {u("nom_complet"), u("telephone"), u("poste"), u("salaire_mensuel")}},
        };
        const QString poste_nom = valeurs::texte_de(p.miroir.lister(u("postes")).front(), "nom");
        int passe = 0;
        for (const Passe& pa : passes) {
            SCOPED_TRACE(pa.ressource.toStdString());
            ++passe;
            QList<Rangee> rangees;
            std::vector<QString> noms;
            for (std::size_t i = 0; i < p.numeros.size(); ++i) {
                const QString nom = u("IMPORTÉ%1%2").arg(passe).arg(QChar(u'A' + static_cast<int>(i)));
                noms.push_back(nom);
                // The pupils' guardians without a name: no family account takes their numbers
                // before the parents' lines give them.
                if (pa.ressource == u("eleves"))
                    rangees << Rangee{nom,       u("Élève"),  u("F"), u("12/05/2014"), p.e.classe_nom,
                                      QString(), p.numeros[i]};
                else if (pa.ressource == u("parents"))
                    rangees << Rangee{nom + u(" Rose"), p.numeros[i]};
                else if (pa.ressource == u("enseignants"))
                    rangees << Rangee{nom + u(" Codjo"), p.numeros[i], u("Salarié"), 150000LL};
                else
                    rangees << Rangee{nom + u(" Codjo"), p.numeros[i], poste_nom, 90000LL};
            }
            importation::Lecture lecture = essai::lire(*pa.moteur, pa.cles, rangees, 2, pa.entetes);
            ASSERT_EQ(lecture.lignes.size(), static_cast<qsizetype>(p.numeros.size()));
            for (std::size_t i = 0; i < p.numeros.size(); ++i) {
                SCOPED_TRACE(p.numeros[i].toStdString());
                const importation::LigneLue& l = lecture.lignes[static_cast<qsizetype>(i)];
                const bool ancien = international(p.numeros[i], p.code).isEmpty();
                bool dite = false;
                for (const QString& m : l.erreurs) dite = dite || phrase_du_numero(m, p.numeros[i], p.code);
                EXPECT_EQ(l.statut == importation::ERREUR, ancien) << l.message().toStdString();
                EXPECT_EQ(dite, ancien) << l.message().toStdString();
            }
            importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
            importation::executer(*pa.moteur, lecture, ecrivain.fonction(), {}, {});
            EXPECT_EQ(p.file.nombre(), 0);
            // Read back: each line of today's numbering at its number in the international form,
            // none of the former.
            std::map<QString, QString> stockes;
            for (const Json& l : soutien::toutes(p.client, pa.ressource))
                if (valeurs::texte_de(l, "ecole") == p.e.ecole)
                    stockes[valeurs::texte_de(l, "nom").toUpper()] =
                        valeurs::texte_de(l, champ_de(pa.ressource).toStdString().c_str());
            for (std::size_t i = 0; i < p.numeros.size(); ++i) {
                SCOPED_TRACE(p.numeros[i].toStdString());
                const QString attendu = international(p.numeros[i], p.code);
                const auto it = stockes.find(noms[i]);
                if (attendu.isEmpty()) {
                    EXPECT_TRUE(it == stockes.end());
                    continue;
                }
                ASSERT_TRUE(it != stockes.end());
                EXPECT_EQ(it->second, attendu);
            }
            p.tirer();
        }
    }
}
