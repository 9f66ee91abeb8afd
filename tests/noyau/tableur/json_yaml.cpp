// CTest label: lecture_formats
// JSON and YAML lists: the shapes read and refused, the size limits, values that keep their kind,
// the lines of a JSON fault, and YAML's aliases, tags, documents, depth and YAML 1.1 scalars.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_json.h"
#include "regles/tableur/tableur_yaml.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <functional>
#include <string>

using tableur::Rangee;
using tableur::Valeur;

namespace {

using litteral::u;
QByteArray o(const char* t) { return QByteArray(t); }

using Lecteur = std::function<QList<Rangee>(const QByteArray&)>;

struct Format {
    const char* nom;
    Lecteur lire;
};
const Format JSON{"json", [](const QByteArray& b) { return tableur::_lire_json(b); }};
const Format YAML{"yaml", [](const QByteArray& b) { return tableur::_lire_yaml(b); }};

std::string refus(const Lecteur& lire, const QByteArray& octets) {
    try {
        lire(octets);
        return "(lu)";
    } catch (const FichierIllisible& e) {
        return e.message().toStdString();
    }
}

QString texte_de(const Valeur& v) {
    if (const auto* t = std::get_if<QString>(&v)) return *t;
    return u("(pas un texte)");
}

const std::string PAS_DE_LISTE = "Le fichier ne contient pas de liste : attendu [{\"Prénom\": …, \"Nom\": …}, …].";
const std::string ELEMENT = "Chaque élément de la liste doit être un objet {\"Prénom\": …} ou une liste de valeurs.";
const std::string MAL_FORME_YAML = "Le fichier YAML est mal formé.";

// `n` objects of one key, in the format's own writing.
QByteArray objets(const char* format, int n) {
    QByteArray t = std::string(format) == "json" ? "[" : "";
    for (int i = 0; i < n; ++i) {
        if (std::string(format) == "json")
            t += (i ? ",{\"Nom\":\"N" : "{\"Nom\":\"N") + QByteArray::number(i) + "\"}";
        else
            t += "- Nom: N" + QByteArray::number(i) + "\n";
    }
    if (std::string(format) == "json") t += "]";
    return t;
}

}  // namespace

TEST(ListesJsonYaml, formes_lues_et_refusees_dans_les_deux_formats) {
    struct Cas {
        const char* json;
        const char* yaml;
        QList<QStringList> lignes;  // the rows as texts; empty when refused
        std::string phrase;
    };
    const QList<Cas> cas{
        // A map read from its first list, a text before it passed over.
        {R"({"ecole": "Lycée", "eleves": [{"Nom": "A"}], "autres": [{"X": 1}]})",
         "ecole: Lycée\neleves:\n  - Nom: A\nautres:\n  - X: 1\n",
         {{"Nom"}, {"A"}},
         {}},
        // Two objects: the union of their keys in the order met.
        {R"([{"Nom": "A"}, {"Prénom": "B"}])",
         "- Nom: A\n- Prénom: B\n",
         {{"Nom", u("Prénom")}, {"A", ""}, {"", "B"}},
         {}},
        // A list of lists: the rows as they are, no header added.
        {R"([["Nom", "Prénom"], ["A", "B"]])", "- [Nom, Prénom]\n- [A, B]\n", {{"Nom", u("Prénom")}, {"A", "B"}}, {}},
        {"[]", "[]\n", {}, PAS_DE_LISTE},
        {"null", "# rien que des commentaires\n", {}, PAS_DE_LISTE},
        {"12", "12\n", {}, PAS_DE_LISTE},
        {R"({"a": 1, "b": []})", "a: 1\nb: []\n", {}, PAS_DE_LISTE},
        {R"([{"Nom": "A"}, ["B"]])", "- Nom: A\n- [B]\n", {}, ELEMENT},
        {R"([["A"], {"Nom": "B"}])", "- [A]\n- Nom: B\n", {}, ELEMENT},
        {R"(["A", "B"])", "- A\n- B\n", {}, ELEMENT},
    };
    for (const Format& f : {JSON, YAML})
        for (const Cas& c : cas) {
            const QByteArray octets = std::string(f.nom) == "json" ? o(c.json) : o(c.yaml);
            SCOPED_TRACE(std::string(f.nom) + " " + octets.toStdString());
            if (!c.phrase.empty()) {
                EXPECT_EQ(refus(f.lire, octets), c.phrase);
                continue;
            }
            const QList<Rangee> lignes = f.lire(octets);
            ASSERT_EQ(lignes.size(), c.lignes.size());
            for (qsizetype i = 0; i < lignes.size(); ++i) {
                QStringList textes;
                for (const Valeur& v : lignes[i]) textes << texte_de(v);
                EXPECT_EQ(textes, c.lignes[i]);
            }
        }
}

TEST(ListesJsonYaml, limites_de_lignes_et_de_colonnes) {
    for (const Format& f : {JSON, YAML}) {
        SCOPED_TRACE(f.nom);
        EXPECT_EQ(f.lire(objets(f.nom, 20000)).size(), 20001);  // the header row, then 20000
        EXPECT_EQ(refus(f.lire, objets(f.nom, 20001)),
                  "Le fichier compte 20 001 lignes : au-delà de 20 000, découpez-le en plusieurs fichiers.");
        QByteArray large = std::string(f.nom) == "json" ? "[{" : "- {";
        for (int i = 0; i < 81; ++i) large += (i ? ", \"C" : "\"C") + QByteArray::number(i) + "\": 1";
        large += std::string(f.nom) == "json" ? "}]" : "}\n";
        EXPECT_EQ(refus(f.lire, large), "Une ligne compte plus de 80 colonnes : ce n'est pas une liste d'école.");
        // 80 entries pass.
        large.replace(", \"C80\": 1", "");
        EXPECT_EQ(f.lire(large).first().size(), 80);
    }
}

TEST(ListesJsonYaml, nombres_booleens_et_nul_gardent_leur_sorte) {
    const QByteArray json = R"([{"Téléphone": 70000000, "Moyenne": 12.5, "Boursier": true, "Note": null,
                                "Options": ["latin", 2], "Tuteur": {"nom": "Koné"}}])";
    const QByteArray yaml = "- Téléphone: 70000000\n  Moyenne: 12.5\n  Boursier: true\n  Note: null\n"
                            "  Options: [latin, 2]\n  Tuteur: {nom: Koné}\n";
    for (const auto& [f, octets] : {std::pair{JSON, json}, std::pair{YAML, yaml}}) {
        SCOPED_TRACE(f.nom);
        const QList<Rangee> l = f.lire(octets);
        ASSERT_EQ(l.size(), 2);
        const Rangee& r = l[1];
        ASSERT_EQ(r.size(), 6);
        EXPECT_EQ(r[0], Valeur{70000000LL});
        EXPECT_EQ(r[1], Valeur{12.5});
        EXPECT_EQ(r[2], Valeur{true});
        EXPECT_EQ(r[3], Valeur{});
        // Nested values are handed on unchanged; their text is their compact JSON.
        ASSERT_TRUE(std::holds_alternative<tableur::Imbrique>(r[4]));
        EXPECT_EQ(std::get<tableur::Imbrique>(r[4]).valeur, Json::array({"latin", 2}));
        EXPECT_EQ(tableur::texte(r[4]), u("[\"latin\",2]"));
        EXPECT_EQ(tableur::texte(r[5]), u("{\"nom\":\"Koné\"}"));
    }
    // A whole number beyond 64 bits keeps its digits; a real number with an exponent stays a
    // number under the French locale the tests run in.
    EXPECT_EQ(JSON.lire(R"([{"A": 123456789012345678901234, "B": 1.5e3, "C": -7}])")[1],
              (Rangee{u("123456789012345678901234"), 1500.0, -7LL}));
}

TEST(ListesJsonYaml, faute_json_nommee_par_sa_ligne) {
    // A syntax fault on the third line, the end of the text on the third line, and one opening
    // bracket too many on the third line.
    EXPECT_EQ(refus(JSON.lire, "[\n{\"Nom\": \"A\"},\n{\"Nom\": }\n]"), "Le fichier JSON est mal formé (ligne 3).");
    EXPECT_EQ(refus(JSON.lire, "[\n{\"Nom\": \"A\"},\n"), "Le fichier JSON est mal formé (ligne 3).");
    // A bracket inside a text is no nesting.
    const QByteArray profond = QByteArray("[\n") + QByteArray(62, '[') + "\n\"x[\", " + QByteArray(2, '[');
    EXPECT_EQ(refus(JSON.lire, profond), "Le fichier JSON est mal formé (ligne 3).");
    // 64 levels are read; a hundred thousand are refused without a crash.
    const QByteArray soixante_quatre = QByteArray(64, '[') + QByteArray(64, ']');
    EXPECT_EQ(JSON.lire(soixante_quatre).size(), 1);
    EXPECT_EQ(refus(JSON.lire, QByteArray(100000, '[') + QByteArray(100000, ']')),
              "Le fichier JSON est mal formé (ligne 1).");
    // A byte-order mark, in UTF-8 or UTF-16, reads like plain UTF-8.
    const QString t = u("[{\"Prénom\": \"Awa\"}]");
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    for (const QByteArray& b : {QByteArray("\xEF\xBB\xBF") + t.toUtf8(), utf16}) {
        const QList<Rangee> l = JSON.lire(b);
        ASSERT_EQ(l.size(), 2);
        EXPECT_EQ(texte_de(l[0][0]), u("Prénom"));
        EXPECT_EQ(texte_de(l[1][0]), u("Awa"));
    }
}

TEST(ListesJsonYaml, yaml_alias_tags_documents_et_profondeur) {
    const char* alias = "- &p {Nom: A}\n- *p\n";
    EXPECT_EQ(refus(YAML.lire, alias), "Ce YAML utilise des alias (&, *) : écrivez chaque ligne en entier.");
    // The alias names itself even when a fault follows it.
    EXPECT_EQ(refus(YAML.lire, "- &p {Nom: A}\n- *p\n- [unclosed\n"),
              "Ce YAML utilise des alias (&, *) : écrivez chaque ligne en entier.");
    // An alias to no anchor is an alias too.
    EXPECT_EQ(refus(YAML.lire, "- {Nom: *personne}\n"),
              "Ce YAML utilise des alias (&, *) : écrivez chaque ligne en entier.");
    // An anchor no alias uses is harmless.
    EXPECT_EQ(YAML.lire("- &p {Nom: A}\n- {Nom: B}\n").size(), 3);
    // Standard tags are read; an application's tag, a second document and deep nesting are not.
    const QList<Rangee> l = YAML.lire("- {Nom: !!str 12, Age: !!int \"12\", Note: !!float 1}\n");
    EXPECT_EQ(std::get<QString>(l[1][0]), u("12"));
    EXPECT_EQ(std::get<long long>(l[1][1]), 12);
    EXPECT_EQ(std::get<double>(l[1][2]), 1.0);
    for (const QByteArray& b :
         {o("- !!python/object:os.system {Nom: A}\n"), o("- {Nom: !eleve A}\n"), o("- {Nom: A}\n---\n- {Nom: B}\n"),
          o("- {Nom: [A\n"), o("- {Nom: !!int abc}\n"), QByteArray(100000, '[') + QByteArray(100000, ']'),
          QByteArray(65, '[') + QByteArray(65, ']')}) {
        SCOPED_TRACE(b.left(60).toStdString());
        EXPECT_EQ(refus(YAML.lire, b), MAL_FORME_YAML);
    }
    QByteArray bloc;
    for (int i = 0; i < 100000; ++i) bloc += QByteArray(i % 200, ' ') + "-\n";
    EXPECT_EQ(refus(YAML.lire, bloc), MAL_FORME_YAML);
    EXPECT_EQ(YAML.lire(QByteArray(64, '[') + QByteArray(64, ']')).size(), 1);
}

TEST(ListesJsonYaml, scalaires_yaml_1_1) {
    struct Cas {
        const char* ecrit;
        Valeur attendu;
    };
    const QList<Cas> cas{
        {"yes", true},
        {"On", true},
        {"NO", false},
        {"off", false},
        {"y", u("y")},
        {"~", std::monostate{}},
        {"Null", std::monostate{}},
        {"1:20", 80LL},
        {"-1:20", -80LL},
        {"1:20.5", 80.5},
        {"2014-03-12", QDate(2014, 3, 12)},
        {"2014-3-12", u("2014-3-12")},
        {"2014-03-12 08:30:00", QDateTime(QDate(2014, 3, 12), QTime(8, 30), QTimeZone::utc())},
        {"2014-03-12T08:30:00.25+01:00", QDateTime(QDate(2014, 3, 12), QTime(8, 30, 0, 250), QTimeZone(3600))},
        {"1_000", 1000LL},
        {"0x1F", 31LL},
        {"0b101", 5LL},
        {"-012", -10LL},  // not only digits: octal as YAML 1.1 reads it
        {"1e3", u("1e3")},
        {"1.0e+3", 1000.0},
        {".5", 0.5},
        {"99999999999999999999", u("99999999999999999999")},
        // Digits beginning with 0: a telephone number or a matricule stays as written.
        {"0612345670", u("0612345670")},
        {"007", u("007")},
        {"08", u("08")},
        {"0", 0LL},
        {"0.5", 0.5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ecrit);
        EXPECT_EQ(tableur::_scalaire_yaml(u(c.ecrit)), c.attendu);
    }
    EXPECT_TRUE(std::isinf(std::get<double>(tableur::_scalaire_yaml(u("-.inf")))));
    // Through a whole file, a quoted scalar staying a text.
    const QList<Rangee> l = YAML.lire("- {Tel: 0612345670, Mat: 007, Oui: yes, Date: 2014-03-12, Q: \"12\"}\n");
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1][0], Valeur{u("0612345670")});
    EXPECT_EQ(l[1][1], Valeur{u("007")});
    EXPECT_EQ(l[1][2], Valeur{true});
    EXPECT_EQ(l[1][3], Valeur{QDate(2014, 3, 12)});
    EXPECT_EQ(l[1][4], Valeur{u("12")});
    // The merge key of YAML 1.1: the merged pairs first, the map's own overriding them; among
    // merged maps the earlier wins. Quoted, it is an ordinary key; over a text, a fault.
    EXPECT_EQ(YAML.lire("- <<: {Nom: A, Classe: 6e}\n  Prénom: B\n  Nom: C\n"),
              (QList<Rangee>{{u("Nom"), u("Classe"), u("Prénom")}, {u("C"), u("6e"), u("B")}}));
    EXPECT_EQ(YAML.lire("- <<: [{Nom: A}, {Nom: Z, Age: 3}]\n  Prénom: B\n"),
              (QList<Rangee>{{u("Nom"), u("Age"), u("Prénom")}, {u("A"), 3LL, u("B")}}));
    EXPECT_EQ(YAML.lire("- {'<<': A}\n"), (QList<Rangee>{{u("<<")}, {u("A")}}));
    EXPECT_EQ(refus(YAML.lire, "- {<<: A, Nom: B}\n"), MAL_FORME_YAML);
    // Keys that are not texts name their header by one text.
    const QList<Rangee> k = YAML.lire("- {1: a, true: b}\n- {1: c}\n");
    EXPECT_EQ(k[0], (Rangee{u("1"), u("true")}));
    EXPECT_EQ(k[2], (Rangee{u("c"), QString()}));
}
