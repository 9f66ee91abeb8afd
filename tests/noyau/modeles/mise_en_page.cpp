// CTest label: modele_regles
// The rules of a document template: the closed lists, the field syntax and filling, how the
// server reads a number, and every validation message in its place in the list.
#include "regles/modeles/mise_en_page.h"
#include "socle/litteral.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mp = mise_en_page;

namespace {

using litteral::u;

// Decodes UTF-8 literals, so the expected messages can be written with their accents and
// guillemets. In the tables below, a bare {} in place of a call stands for an empty list: no field
// found, or no message.
QStringList liste(std::initializer_list<const char*> textes) {
    QStringList l;
    for (const char* t : textes) l.append(u(t));
    return l;
}

// Puts the messages on one line for the output of a failed check; no comparison uses it.
std::string texte(const QStringList& l) { return l.join(u(" | ")).toStdString(); }

// A template on `format` holding `blocs`.
Json modele(const char* format, Json blocs = Json::array()) {
    // A margin of 0 raises no message in the formats used with it here, so what valider returns
    // comes from the format, the document type or the blocks.
    return Json{{"version", 1}, {"page", Json{{"format", format}, {"marge", 0}}}, {"blocs", std::move(blocs)}};
}

// The block ends at 45 mm across and 15 mm down, inside even the 85.6 × 54 mm card, so only
// contenu can raise a message.
Json texte_bloc(const Json& contenu = "Bonjour") {
    return Json{{"type", "texte"}, {"x", 5}, {"y", 5}, {"l", 40}, {"h", 10}, {"contenu", contenu}};
}

// One block merged into a valid block of its kind.
Json bloc(const char* type, const Json& cles = Json::object()) {
    // The keys given replace or extend this base but cannot remove anything from it. Cases that
    // need a key to be absent, such as a block without x or without type, write their object out
    // in full.
    Json b{{"type", type}, {"x", 5}, {"y", 5}, {"l", 40}, {"h", 10}};
    for (const auto& [k, v] : cles.items()) b[k] = v;
    return b;
}

}  // namespace

TEST(MiseEnPage, ListesFermees) {
    EXPECT_EQ(mp::FORMATS_PAGE.size(), 5);
    EXPECT_EQ(mp::TYPES.size(), 5);
    EXPECT_EQ(mp::DIMENSIONS.value(u("carte")).largeur, 85.6);
    EXPECT_EQ(mp::DIMENSIONS.value(u("a5_paysage")).hauteur, 148.0);
    EXPECT_EQ(mp::LIBELLES_TYPES.value(u("certificat_scolarite")), u("Certificat de scolarité"));
    const auto carte = mp::champs_de(u("carte"));
    // The check is fatal because front() and back() must not be called on an empty list.
    ASSERT_EQ(carte.size(), 28);
    EXPECT_EQ(carte.front().code, u("ecole.nom"));
    EXPECT_EQ(carte.back().code, u("date.jour"));
    for (const mp::Code& c : carte) {
        EXPECT_FALSE(c.code.startsWith(u("document."))) << c.code.toStdString();
        EXPECT_FALSE(c.code.startsWith(u("bulletin."))) << c.code.toStdString();
    }
    // The known fields depend on the document type: 28 on a card, 38 on a report, 36 here. The
    // same field can therefore be valid in one template and reported as unknown in another, as the
    // QR case of ValiderLesBornes shows.
    EXPECT_EQ(mp::champs_de(u("bulletin")).size(), 38);
    EXPECT_EQ(mp::champs_de(u("certificat_radiation")).size(), 36);
    // An unknown or null type gives an empty list, not an error.
    EXPECT_TRUE(mp::champs_de(u("inconnu")).isEmpty());
    EXPECT_TRUE(mp::champs_de(QString()).isEmpty());
    // Every kind has its defaults, and the defaults of a kind are in the order completion adds them.
    for (const mp::Code& k : mp::TYPES_BLOC) EXPECT_TRUE(mp::DEFAUTS_BLOC.contains(json::utf8(k.code)));
    EXPECT_EQ(mp::DEFAUTS_BLOC["texte"].begin().key(), "contenu");
    // The number type matters because the JSON text differs: a float is written 12.0, an integer
    // 12.
    EXPECT_TRUE(mp::DEFAUTS_BLOC["texte"]["taille"].is_number_float());
}

TEST(MiseEnPage, ChampsDuTexte) {
    struct Cas {
        const char* texte;
        QStringList attendu;
    };
    // A field is two names joined by one dot, in unaccented lower-case letters or underscores,
    // directly between braces. In "{{eleve.nom}}" the inner pair matches and the outer braces are
    // ignored. Repeats are kept in order of appearance, which is what makes valider name
    // {eleve.age} twice when a text uses it twice.
    const Cas cas[] = {
        {"{ecole.nom} · {ecole.nom}", liste({"ecole.nom", "ecole.nom"})},
        {"{{eleve.nom}}", liste({"eleve.nom"})},
        {"{Eleve.nom} {eleve.nom2} { eleve.nom } {eleve} {a.b.c} {élève.nom}", {}},
        {"{eleve.nom}{classe.nom}", liste({"eleve.nom", "classe.nom"})},
        {"{_x._y}", liste({"_x._y"})},
        {"", {}},
    };
    for (const Cas& c : cas) EXPECT_EQ(mp::champs_du_texte(u(c.texte)), c.attendu) << c.texte;
    EXPECT_TRUE(mp::champs_du_texte(Json(nullptr)).isEmpty());
}

TEST(MiseEnPage, Remplir) {
    // The keys are flat: "eleve.nom" is one key containing a dot, not an object eleve holding nom.
    const Json valeurs{{"eleve.nom", "Diallo"}, {"eleve.prenom", "{eleve.nom}"}, {"classe.nom", ""},
                       {"bulletin.rang", 0},    {"ecole.sigle", nullptr},        {"eleve.sexe", false}};
    struct Cas {
        const char* texte;
        const char* attendu;
    };
    // Two outcomes must stay distinct. A well-formed field without a value disappears, as the date
    // of birth does, while a malformed one such as "{eleve}" stays in the text as written. In
    // "{{eleve.nom}}" only the inner field is replaced, which leaves one pair of braces around
    // Diallo. Zero and false count as empty, so a rank of 0 prints nothing.
    const Cas cas[] = {
        {"Né(e) le {eleve.date_naissance}", "Né(e) le "},
        {"{{eleve.nom}}", "{Diallo}"},
        {"{Eleve.nom}, {eleve.nom2}, { eleve.nom }, {eleve}", "{Eleve.nom}, {eleve.nom2}, { eleve.nom }, {eleve}"},
        // A value holding a field is not filled again.
        {"{eleve.prenom} {eleve.nom}", "{eleve.nom} Diallo"},
        // Empty values and unknown keys give nothing.
        {"[{classe.nom}|{bulletin.rang}|{ecole.sigle}|{eleve.sexe}|{inconnu.champ}]", "[||||]"},
        {"", ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(mp::remplir(u(c.texte), valeurs), u(c.attendu)) << c.texte;
    EXPECT_EQ(mp::remplir(Json(nullptr), valeurs), QString());
    // Without an object of values every field counts as unknown and is removed, not left in the
    // text.
    EXPECT_EQ(mp::remplir(u("{eleve.nom}"), Json(nullptr)), QString());
}

TEST(MiseEnPage, NombreLuCommeLeServeur) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas {
        Json valeur;
        double attendu;
    };
    // The accepted spellings are those of Python's float(): outer spaces, a sign, an exponent, inf
    // and nan in either case, and single underscores between digits. Thus "1_0.2_5E-1" reads as
    // 10.25E-1, or 1.025. The 7 is the fallback given to the call, so it marks the rows that are
    // unreadable. A number too large or too small is still readable and becomes an infinity or 0.
    const Cas cas[] = {
        {"1_000", 1000},
        {"1e3", 1000},
        {" 2 ", 2},
        {"-Infinity", -inf},
        {true, 1},
        {"1__0", 7},
        {"2,5", 7},
        {false, 0},
        {12, 12},
        {12.5, 12.5},
        {"+.5", 0.5},
        {"5.", 5},
        {"1_0.2_5E-1", 1.025},
        {"inf", inf},
        {"INF", inf},
        {"\t-3.5e+2\n", -350},
        {"1e999", inf},
        {"-1e999", -inf},
        {"1e-999", 0},
        {"_1", 7},
        {"1_", 7},
        {"1e", 7},
        {".", 7},
        {"e3", 7},
        {"", 7},
        {"   ", 7},
        {"0x10", 7},
        {"1 000", 7},
        {"infini", 7},
        {nullptr, 7},
        {Json::array({1}), 7},
        {Json::object(), 7},
    };
    for (const Cas& c : cas) EXPECT_EQ(mp::_nombre(c.valeur, 7), c.attendu) << c.valeur.dump();
    // NaN differs from itself, so EXPECT_EQ could not hold it in the table. It must come back as
    // NaN and not as the fallback, since valider has to refuse a margin of "nan".
    EXPECT_TRUE(std::isnan(mp::_nombre("nan", 7)));
    EXPECT_TRUE(std::isnan(mp::_nombre("-NaN", 7)));
    // Left out, the fallback is 0.
    EXPECT_EQ(mp::_nombre(Json()), 0.0);
}

TEST(MiseEnPage, ValiderArreteOuPoursuit) {
    // An unknown type is the one message, whatever the template.
    EXPECT_EQ(mp::valider(Json::object(), QString()), liste({"Type de document inconnu : «  »."}));
    EXPECT_EQ(mp::valider(modele("carte"), u("releve")), liste({"Type de document inconnu : « releve »."}));
    EXPECT_EQ(mp::valider(Json::array(), u("carte")), liste({"La mise en page doit être un objet."}));
    // A missing value is printed as None, the way Python writes null. The next case shows that a
    // page which is not an object counts as having no format.
    EXPECT_EQ(mp::valider(Json::object(), u("carte")), liste({"Format de page inconnu : « None »."}));
    EXPECT_EQ(mp::valider(Json{{"page", "carte"}, {"blocs", Json::array()}}, u("carte")),
              liste({"Format de page inconnu : « None »."}));
    EXPECT_EQ(mp::valider(modele("a3_portrait"), u("carte")), liste({"Format de page inconnu : « a3_portrait »."}));
    EXPECT_TRUE(mp::valider(modele("carte"), u("carte")).isEmpty());
    // A margin error and a missing list of blocks: both, in that order.
    EXPECT_EQ(mp::valider(Json{{"page", Json{{"format", "carte"}, {"marge", -1}}}}, u("carte")),
              liste({"Marge impossible pour ce format.", "La liste des blocs manque."}));
    struct Marge {
        const char* format;
        Json marge;
        bool refusee;
    };
    // The margin may reach a third of the shorter side, bound included: 210 / 3 = 70 on A4 and 54
    // / 3 = 18 on the card, so 70.5 and 18.01 are refused. "abc" falls back to an acceptable
    // margin, but "nan" is readable and must be refused. NaN makes every ordering comparison
    // false, so a test written only as "below 0 or above the limit" would let it through.
    const Marge marges[] = {{"a4_portrait", 70, false}, {"carte", 18, false},       {"a4_portrait", 70.5, true},
                            {"a5_paysage", -1, true},   {"carte", "abc", false},    {"a5_portrait", 148.0 / 3, false},
                            {"carte", 18.01, true},     {"a4_paysage", "nan", true}};
    for (const Marge& m : marges) {
        const Json t{{"page", Json{{"format", m.format}, {"marge", m.marge}}}, {"blocs", Json::array()}};
        EXPECT_EQ(mp::valider(t, u("carte")).size(), m.refusee ? 1 : 0) << m.format << " " << m.marge.dump();
    }
}

// Each case isolates one rule by placing values on both sides of its bound. On the page, 190 + 20
// = 210 touches the edge of A4 and passes, while 210.02 is outside, so any tolerance stays under
// 0.02 mm. A line may have a height of 0, a frame may not.
TEST(MiseEnPage, ValiderLesBornes) {
    struct Cas {
        const char* nom;
        const char* format;
        const char* type_document;
        Json bloc;
        // The complete list in order: an extra message fails the case as much as a missing one.
        QStringList attendu;
    };
    // Bad values do not all end alike. An unreadable size falls back to a valid default, whereas a
    // missing x puts the block off the page and an unreadable width counts as not positive. A null
    // align is refused, not replaced by its default. Colours are checked on keys the kind does not
    // use, such as the fond of a text, and an empty one passes. An unknown type ends the checks of
    // its block: the last but one case says nothing of x = -5 or "rouge".
    const Cas cas[] = {
        {"au bord", "a4_portrait", "carte", bloc("cadre", {{"x", 190}, {"l", 20}}), {}},
        {"0,02 de trop", "a4_portrait", "carte", bloc("cadre", {{"x", 190}, {"l", 20.02}}),
         liste({"Bloc 1 (Cadre) : sort de la page (210 × 297 mm)."})},
        {"sans x", "carte", "carte", Json{{"type", "image"}, {"y", 1}, {"l", 10}, {"h", 10}, {"source", "logo"}},
         liste({"Bloc 1 (Image) : sort de la page (85.6 × 54 mm)."})},
        {"ligne sans épaisseur",
         "a4_portrait",
         "carte",
         Json{{"type", "ligne"}, {"x", 15}, {"y", 40}, {"l", 180}, {"h", 0}},
         {}},
        {"cadre plat", "a4_portrait", "carte", Json{{"type", "cadre"}, {"x", 15}, {"y", 40}, {"l", 180}, {"h", 0}},
         liste({"Bloc 1 (Cadre) : largeur et hauteur doivent être positives."})},
        {"l illisible", "a5_paysage", "carte", bloc("cadre", {{"l", "large"}}),
         liste({"Bloc 1 (Cadre) : largeur et hauteur doivent être positives."})},
        {"taille 4", "carte", "carte", bloc("texte", {{"taille", 4}}), {}},
        {"taille 72", "a4_paysage", "carte", bloc("texte", {{"taille", 72}}), {}},
        {"taille 3.9", "carte", "carte", bloc("texte", {{"taille", 3.9}}),
         liste({"Bloc 1 (Texte) : taille de police entre 4 et 72 points."})},
        {"taille 72.5", "carte", "carte", bloc("texte", {{"taille", 72.5}}),
         liste({"Bloc 1 (Texte) : taille de police entre 4 et 72 points."})},
        {"taille grand", "carte", "carte", bloc("texte", {{"taille", "grand"}}), {}},
        {"épaisseur 10", "carte", "carte", bloc("cadre", {{"epaisseur", 10}}), {}},
        {"épaisseur 0.1", "carte", "carte", bloc("ligne", {{"epaisseur", 0.1}}), {}},
        {"épaisseur 0", "carte", "carte", bloc("ligne", {{"epaisseur", 0}}),
         liste({"Bloc 1 (Ligne) : épaisseur entre 0 et 10 mm."})},
        {"épaisseur 10.5", "carte", "carte", bloc("cadre", {{"epaisseur", 10.5}}),
         liste({"Bloc 1 (Cadre) : épaisseur entre 0 et 10 mm."})},
        {"align null", "carte", "carte", bloc("texte", {{"align", nullptr}}),
         liste({"Bloc 1 (Texte) : alignement inconnu."})},
        {"police gothique", "carte", "carte", bloc("texte", {{"police", "gothique"}, {"align", "justifie"}}),
         liste({"Bloc 1 (Texte) : police inconnue."})},
        {"fond d'un texte", "carte", "carte", bloc("texte", {{"fond", "red"}, {"couleur", "#a0B1c2"}}),
         liste({"Bloc 1 (Texte) : couleur « red » illisible (#RRVVBB)."})},
        {"trois couleurs", "carte", "carte", bloc("cadre", {{"couleur", "#12345"}, {"fond", 5}, {"entete_fond", true}}),
         liste({"Bloc 1 (Cadre) : couleur « #12345 » illisible (#RRVVBB).",
                "Bloc 1 (Cadre) : couleur « 5 » illisible (#RRVVBB).",
                "Bloc 1 (Cadre) : couleur « True » illisible (#RRVVBB)."})},
        {"fond vide", "carte", "carte", bloc("cadre", {{"fond", ""}}), {}},
        {"image sans source", "carte", "carte", bloc("image"), liste({"Bloc 1 (Image) : source d'image inconnue."})},
        {"image à choisir", "carte", "carte", bloc("image", {{"source", "fichier"}, {"fichier", ""}}),
         liste({"Bloc 1 (Image) : choisissez l'image."})},
        {"QR d'un document sur la carte", "carte", "carte",
         bloc("qr", {{"contenu", "{document.adresse_verification}"}}),
         liste({"Bloc 1 (QR code) : champ inconnu pour ce document : {document.adresse_verification}."})},
        {"âge deux fois", "carte", "carte", bloc("texte", {{"contenu", "{eleve.age} et {eleve.nom}, {eleve.age}"}}),
         liste({"Bloc 1 (Texte) : champs inconnus pour ce document : {eleve.age}, {eleve.age}."})},
        {"tableau sur un certificat", "a4_portrait", "certificat_scolarite",
         bloc("tableau_notes", {{"colonnes", Json::array({"matiere", 3})}}),
         liste({"Bloc 1 (Tableau des notes) : le tableau des notes n'existe que sur un bulletin.",
                "Bloc 1 (Tableau des notes) : colonnes inconnues ou absentes."})},
        {"tableau sur un bulletin",
         "a4_portrait",
         "bulletin",
         bloc("tableau_notes", {{"colonnes", Json::array({"rang", "rang"})}}),
         {}},
        {"tableau sans colonnes", "a4_portrait", "bulletin", bloc("tableau_notes", {{"colonnes", Json::array()}}),
         liste({"Bloc 1 (Tableau des notes) : colonnes inconnues ou absentes."})},
        {"sans type", "carte", "carte", Json{{"x", -5}, {"couleur", "rouge"}},
         liste({"Bloc 1 : type inconnu « None »."})},
        {"type tableau", "carte", "carte", bloc("tableau"), liste({"Bloc 1 : type inconnu « tableau »."})},
    };
    for (const Cas& c : cas) {
        // The block is alone in its template, which is why the expected messages all begin with
        // "Bloc 1".
        const QStringList obtenu = mp::valider(modele(c.format, Json::array({c.bloc})), u(c.type_document));
        EXPECT_EQ(obtenu, c.attendu) << c.nom << " : " << texte(obtenu);
    }
}

TEST(MiseEnPage, ValiderCompteBlocsEtSignes) {
    // 201 valid blocks: the count alone; an unreadable 201st adds its own message.
    Json blocs = Json::array();
    // All 201 entries are valid, so a message other than the one on the count would be a false
    // alarm.
    for (int i = 0; i < 201; ++i) blocs.push_back(texte_bloc());
    EXPECT_EQ(mp::valider(modele("carte", blocs), u("carte")), liste({"Plus de 200 blocs : simplifiez le modèle."}));
    blocs.back() = "illisible";
    EXPECT_EQ(mp::valider(modele("carte", blocs), u("carte")),
              liste({"Plus de 200 blocs : simplifiez le modèle.", "Bloc 201 : illisible."}));
    // Removing the first block brings the list to exactly 200, which is allowed, and moves the
    // unreadable one from 201st to 200th: the number in a message is the position counted from 1.
    blocs.erase(blocs.begin());
    EXPECT_EQ(mp::valider(modele("carte", blocs), u("carte")), liste({"Bloc 200 : illisible."}));

    // 4000 characters pass (counted as code points, fields as written), 4001 do not, and an
    // unknown field in the long text gets its own message after it.
    const QString champ = u("{eleve.nom}");
    // The field takes 11 characters, the letters 3988 and the emoji one code point: 11 + 3988 + 1
    // = 4000. A count in UTF-16 units would find 4001 and wrongly refuse the text.
    const QString quatre_mille =
        champ + QString(4000 - 1 - champ.size(), QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600");
    ASSERT_EQ(quatre_mille.size(), 4001);  // one code point takes two UTF-16 units
    EXPECT_TRUE(
        mp::valider(modele("carte", Json::array({texte_bloc(json::utf8(quatre_mille))})), u("carte")).isEmpty());
    EXPECT_EQ(mp::valider(modele("carte", Json::array({texte_bloc(json::utf8(quatre_mille + u("{eleve.age}")))})),
                          u("carte")),
              liste({"Bloc 1 (Texte) : texte trop long (4000 signes au plus).",
                     "Bloc 1 (Texte) : champ inconnu pour ce document : {eleve.age}."}));
    // One letter more makes 4001 code points, the smallest excess. The field already in the text
    // is known on a card, so the length is the only message.
    EXPECT_EQ(mp::valider(modele("carte", Json::array({texte_bloc(json::utf8(quatre_mille + u("b")))})), u("carte")),
              liste({"Bloc 1 (Texte) : texte trop long (4000 signes au plus)."}));
}

TEST(MiseEnPage, ValiderNeChangeRien) {
    // Mixes values that fall back silently, the margin and the size of the first block, with
    // blocks that raise messages. A fallback written back into the template would show up as a
    // change in the copy.
    const Json t{{"page", Json{{"format", "carte"}, {"marge", "abc"}}},
                 {"blocs", Json::array({bloc("texte", {{"taille", "grand"}}), 3, bloc("image"), Json{{"type", nullptr}},
                                        bloc("tableau_notes")})},
                 {"autre", Json::array({1.0, 2})}};
    const Json copie = t;
    const QStringList messages = mp::valider(t, u("carte"));
    EXPECT_EQ(t, copie);
    // Equality treats 1.0 and 1 as the same number, but their text differs. Comparing the dumps
    // also catches a number whose type was converted, which is what the key "autre" is there to
    // reveal.
    EXPECT_EQ(t.dump(), copie.dump());
    // A bad block does not stop the next ones, and block 1 has no message because its size fell
    // back to the default. A type that is present but null reads as None, like a missing one.
    EXPECT_EQ(messages, liste({"Bloc 2 : illisible.", "Bloc 3 (Image) : source d'image inconnue.",
                               "Bloc 4 : type inconnu « None ».",
                               "Bloc 5 (Tableau des notes) : le tableau des notes n'existe que sur un bulletin.",
                               "Bloc 5 (Tableau des notes) : colonnes inconnues ou absentes."}))
        << texte(messages);
    // No JSON value throws.
    for (const Json& v : {Json(nullptr), Json(3), Json("x"), Json{{"page", 1}, {"blocs", 2}},
                          Json{{"page", Json{{"format", Json::array()}}}},
                          Json{{"page", Json{{"format", "carte"}}}, {"blocs", Json::array({Json::array(), nullptr})}}})
        EXPECT_NO_THROW(mp::valider(v, u("bulletin"))) << v.dump();
}
