// CTest label: modele_defauts
// Completion of a template, new blocks, the shipped templates, the preview's example values,
// the description of the format and the exported template file.
#include "regles/modeles/mise_en_page.h"
#include "socle/erreurs.h"
#include "socle/litteral.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mp = mise_en_page;

namespace {

using litteral::u;

// Keys come back in the order the object iterates them, so comparing the result with a list checks
// both which keys exist and their sequence in the written file.
std::vector<std::string> cles(const Json& objet) {
    std::vector<std::string> l;
    for (const auto& [k, v] : objet.items()) l.push_back(k);
    return l;
}

// Only a ValeurRefusee is turned into text; another exception type escapes and fails the test.
// When nothing is thrown the result is "(rien)", which matches no expected sentence, so a missing
// refusal shows up as a plain mismatch.
std::string message(const auto& fonction) {
    try {
        fonction();
    } catch (const ValeurRefusee& e) {
        return e.what();
    }
    return "(rien)";
}

}  // namespace

TEST(ModelesLivres, ValidesEtComplets) {
    struct Cas {
        const char* type;
        std::size_t blocs;
        const char* format;
    };
    // The block counts pin the shipped templates: adding or removing a block in one of them must
    // be matched here, and also in the block indexes read further down (7, 2, 12).
    const Cas cas[] = {{"carte", 11, "carte"},
                       {"bulletin", 24, "a4_portrait"},
                       {"certificat_scolarite", 16, "a4_portrait"},
                       {"attestation_reussite", 16, "a4_portrait"},
                       {"certificat_radiation", 16, "a4_portrait"}};
    for (const Cas& c : cas) {
        const Json m = mp::defaut(u(c.type));
        EXPECT_EQ(cles(m), (std::vector<std::string>{"version", "page", "blocs"})) << c.type;
        EXPECT_EQ(m["page"], (Json{{"format", c.format}, {"marge", 0}})) << c.type;
        EXPECT_EQ(m["blocs"].size(), c.blocs) << c.type;
        // valider returns a list of messages, empty when the template is accepted. The second call
        // only runs on failure, to print those messages joined.
        EXPECT_TRUE(mp::valider(m, u(c.type)).isEmpty())
            << c.type << " : " << mp::valider(m, u(c.type)).join(u(" | ")).toStdString();
        // The texts are compared rather than the values, because 0 and 0.0 are equal as numbers
        // but are written differently. A shipped template must already be complete: normaliser has
        // nothing to add to it.
        EXPECT_EQ(mp::normaliser(m).dump(), m.dump()) << c.type;
        // Asked twice: equal and independent.
        Json autre = mp::defaut(u(c.type));
        EXPECT_EQ(autre, m);
        // The change is made to one copy, and a third call must still return the untouched
        // template. It would fail if defaut handed out shared data.
        autre["blocs"][0]["x"] = 99;
        EXPECT_EQ(mp::defaut(u(c.type)), m);
    }
    const Json attestation = mp::defaut(u("attestation_reussite"));
    const std::string corps = attestation["blocs"][7]["contenu"].get<std::string>();
    // A position of 0 means the body starts with this sentence. The codes in braces are still
    // there because a template stores them unfilled; remplir replaces them later.
    EXPECT_EQ(corps.find("Je soussigné(e), {ecole.directeur}"), 0u);
    EXPECT_NE(
        corps.find("a été déclaré{eleve.e} admis{eleve.e} par le conseil de classe. {document.mention}\n\nEn foi"),
        std::string::npos);
    // The card's band, the A4 letterhead and the number forms as written.
    const Json carte = mp::defaut(u("carte"));
    // dump gives the number as it will be written, which catches a width drifting to something
    // like 85.60000000000001. The x two lines below must stay an integer for the same reason, so
    // it is written 0 and not 0.0.
    EXPECT_EQ(carte["blocs"][0]["l"].dump(), "85.6");
    EXPECT_EQ(carte["blocs"][0]["fond"], "#405C72");
    EXPECT_TRUE(carte["blocs"][0]["x"].is_number_integer());
    EXPECT_EQ(attestation["blocs"][2]["contenu"], "{ecole.adresse} · {ecole.ville}");
    EXPECT_EQ(mp::defaut(u("bulletin"))["blocs"][12]["colonnes"], mp::DEFAUTS_BLOC["tableau_notes"]["colonnes"]);

    // Type names are case-sensitive: "Carte" is refused although "carte" exists. This sentence has
    // no quotation marks around the type, unlike the one an import gives for an unknown type.
    EXPECT_EQ(message([] { mp::defaut(u("Carte")); }), "Type de document inconnu : Carte");
    EXPECT_EQ(message([] { mp::defaut(QString()); }), "Type de document inconnu : ");
}

TEST(ModelesLivres, NormaliserCompleteSansRienOter) {
    // Only the version and the margin are filled in. No page format is invented and no list of
    // blocks is created, so this result still lacks what a usable template needs.
    EXPECT_EQ(mp::normaliser(Json::object()).dump(), R"({"version":1,"page":{"marge":0}})");

    // Each block stands for one case: 0 is partly filled, 1 and 6 are bare grades tables, 2 has
    // columns of the wrong kind, 3 has an unknown type, 4 is not an object and 5 has no type. The
    // assertions below refer to these positions.
    const Json entree{{"version", 7},
                      {"page", Json{{"format", "a5_paysage"}, {"marge", 12}, {"filigrane", "non"}}},
                      {"blocs", Json::array({Json{{"type", "ligne"}, {"x", 3}}, Json{{"type", "tableau_notes"}},
                                             Json{{"type", "tableau_notes"}, {"colonnes", "rien"}},
                                             Json{{"type", "inconnu"}, {"x", 1}}, "texte", Json{{"taille", 3}},
                                             Json{{"type", "tableau_notes"}}})},
                      {"auteur", "secrétariat"}};
    // Kept to show that normaliser works on its own copy and leaves its argument alone.
    const Json copie = entree;
    Json sortie = mp::normaliser(entree);
    EXPECT_EQ(entree, copie);
    EXPECT_EQ(cles(sortie), (std::vector<std::string>{"version", "page", "blocs", "auteur"}));
    EXPECT_EQ(sortie["page"].dump(), R"({"format":"a5_paysage","marge":12,"filigrane":"non"})");
    // Missing fields are appended after the existing ones, so x keeps its place. Only style fields
    // are completed: y, l and h are absent from the block and stay absent.
    EXPECT_EQ(sortie["blocs"][0].dump(), R"({"type":"ligne","x":3,"epaisseur":0.4,"couleur":"#1F2430"})");
    EXPECT_EQ(sortie["blocs"][1].dump(),
              R"({"type":"tableau_notes","taille":9.0,"couleur":"#1F2430","entete_fond":"#E9EDF2",)"
              R"("colonnes":["matiere","coefficient","moyenne","rang","appreciation"]})");
    // Completion looks at whether a key is present, not at its value: the text "rien" is kept
    // where a list of columns is expected.
    EXPECT_EQ(sortie["blocs"][2]["colonnes"], "rien");
    for (std::size_t i : {3u, 4u, 5u}) EXPECT_EQ(sortie["blocs"][i], entree["blocs"][i]) << i;
    // Completing twice gives the same result as once, so a template can go through normaliser
    // again on each save or export.
    EXPECT_EQ(mp::normaliser(sortie), sortie);
    // Two grades tables have columns of their own, and the defaults table stays as it was.
    sortie["blocs"][1]["colonnes"].push_back("points");
    // Block 1 now has six columns. Five here and five in DEFAUTS_BLOC show that the default list
    // is copied into each block, not shared.
    EXPECT_EQ(sortie["blocs"][6]["colonnes"].size(), 5u);
    EXPECT_EQ(mp::DEFAUTS_BLOC["tableau_notes"]["colonnes"].size(), 5u);

    // Empty lists of blocks add nothing; a text or an object passes; malformed shapes are refused.
    for (const Json& vide : {Json(nullptr), Json(false), Json(0), Json(""), Json::array(), Json::object(), Json("x")})
        EXPECT_EQ(mp::normaliser(Json{{"blocs", vide}})["blocs"], vide) << vide.dump();
    // A missing page is completed, but a page present as null or text is refused. For blocs, false
    // and 0 pass above while true and 3 are refused here. A type that is itself a list is refused
    // too.
    for (const Json& faute :
         {Json::array(), Json(nullptr), Json{{"page", nullptr}}, Json{{"page", "carte"}}, Json{{"blocs", true}},
          Json{{"blocs", 3}}, Json{{"blocs", Json::array({Json{{"type", Json::array()}}})}}})
        EXPECT_THROW(mp::normaliser(faute), ValeurRefusee) << faute.dump();
}

TEST(ModelesLivres, NouveauBloc) {
    // Positions and sizes are rounded to two decimals: 10.004 becomes 10.0 and 40.125, an exact
    // tie, goes to the even digit, 40.12. A whole number such as 30 stays an integer in the
    // output.
    const Json t = mp::nouveau_bloc(u("texte"), 10.004, 20.005, 30, 40.125);
    EXPECT_EQ(t.dump(), R"({"type":"texte","x":10.0,"y":20.0,"l":30,"h":40.12,"contenu":"Texte","taille":11.0,)"
                        R"("gras":false,"italique":false,"souligne":false,"align":"gauche","couleur":"#1F2430",)"
                        R"("police":"sans","interligne":1.3})");
    // 0.125 is an exact tie and rounds to 0.12, while 2.675 is stored slightly below its written
    // value and so gives 2.67. The negative width and the huge height must not make the call
    // throw, since bounds are not checked at this stage.
    EXPECT_EQ(mp::nouveau_bloc(u("ligne"), 0.125, 2.675, -1.005, 1e300)["x"], 0.12);
    EXPECT_EQ(mp::nouveau_bloc(u("ligne"), 0.125, 2.675, 1, 1)["y"], 2.67);
    // Extra fields are merged over the defaults: source replaces the default value without moving,
    // and rotation, which an image block has no default for, is added at the end.
    const Json image = mp::nouveau_bloc(u("image"), 1, 2, 3, 4, {{"source", "photo"}, {"rotation", 90}});
    EXPECT_EQ(cles(image),
              (std::vector<std::string>{"type", "x", "y", "l", "h", "source", "fichier", "ajuster", "rotation"}));
    EXPECT_EQ(image["source"], "photo");
    // An unknown type is not refused here; the block simply gets its type and its four measures,
    // with no style fields.
    EXPECT_EQ(cles(mp::nouveau_bloc(u("tampon"), 1, 2, 3, 4)), (std::vector<std::string>{"type", "x", "y", "l", "h"}));
}

TEST(ModelesLivres, ExempleEtDescription) {
    const Json bulletin = mp::exemple(u("bulletin"));
    const Json aucun = mp::exemple(QString());
    EXPECT_EQ(bulletin.size(), 46u);
    EXPECT_EQ(aucun.size(), 46u);
    EXPECT_EQ(bulletin["document.titre"], "Bulletin de notes");
    EXPECT_EQ(aucun["document.titre"], "Document");
    // The set of fields does not depend on the document type. An unspecified type gets all 46 as
    // well, with a neutral title.
    EXPECT_EQ(cles(bulletin), cles(aucun));
    // Every field of every type has its example, in the order of the closed lists.
    std::vector<std::string> tous;
    for (const auto* g : {&mp::ECOLE, &mp::ELEVE, &mp::SCOLARITE, &mp::DOCUMENT, &mp::BULLETIN, &mp::DATE})
        for (const mp::Code& c : *g) tous.push_back(json::utf8(c.code));
    EXPECT_EQ(cles(aucun), tous);
    // The example girl agrees with herself.
    EXPECT_EQ(mp::remplir(u("{eleve.il} est {eleve.ne}, inscrit{eleve.e} ({eleve.sexe})"), aucun),
              u("Elle est née, inscrite (F)"));
    // rfind with a start of 0 can only match at the beginning, so this checks that the example
    // number starts with the school's initials and a dash.
    EXPECT_EQ(aucun["eleve.matricule"].get<std::string>().rfind(aucun["ecole.sigle"].get<std::string>() + "-", 0), 0u);
    EXPECT_EQ(mp::NOTES_EXEMPLE.size(), 3u);
    // Eight values per line, the same number as the columns listed by decrire at the end of this
    // test.
    for (const Json& ligne : mp::NOTES_EXEMPLE) EXPECT_EQ(ligne.size(), 8u);

    const Json d = mp::decrire();
    EXPECT_EQ(cles(d),
              (std::vector<std::string>{"version", "formats", "types", "blocs", "sources_image", "colonnes_notes"}));
    EXPECT_EQ(d["formats"].size(), 5u);
    // The raw string needs a delimiter of its own, here j, because the label contains a closing
    // parenthesis followed by a quote, which would end a plain raw string.
    EXPECT_EQ(d["formats"][4].dump(),
              R"j({"code":"carte","libelle":"Carte (format carte bancaire)","largeur":85.6,"hauteur":54.0})j");
    ASSERT_EQ(d["types"].size(), 5u);
    // One count per document type, in the order decrire lists them. No type offers all 46 fields,
    // so a field added to a closed list may change several of these numbers.
    const std::size_t champs[] = {28, 38, 36, 36, 36};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(d["types"][i]["champs"].size(), champs[i]) << i;
    EXPECT_EQ(d["types"][0]["champs"][0].dump(), R"({"cle":"ecole.nom","libelle":"Nom de l'établissement"})");
    EXPECT_EQ(d["types"][1]["format"], "a4_portrait");
    EXPECT_EQ(d["blocs"].size(), 6u);
    EXPECT_EQ(d["sources_image"].size(), 3u);
    EXPECT_EQ(d["colonnes_notes"].size(), 8u);
}

TEST(ModelesLivres, FichierExporte) {
    Json modele = mp::defaut(u("certificat_scolarite"));
    modele["blocs"].push_back(
        mp::nouveau_bloc(u("image"), 150, 195, 40, 30, {{"source", "fichier"}, {"fichier", "img-7"}}));
    // Removing a default field forces the export to complete the template, which is why the
    // expected value below goes through normaliser first.
    modele["blocs"][1].erase("couleur");
    const Json avant = modele;
    const std::string fichier = mp::exporter(u("certificat_scolarite"), modele);
    EXPECT_EQ(modele, avant);
    EXPECT_EQ(fichier.rfind("{\n \"mirevo_modele\": 1,\n \"type_document\": \"certificat_scolarite\",\n "
                            "\"mise_en_page\": {\n  \"version\": 1,",
                            0),
              0u)
        << fichier.substr(0, 200);
    EXPECT_NE(fichier.find("Cachet de l'établissement"), std::string::npos);  // raw UTF-8
    // The file holds the completed template, its stored images emptied.
    Json attendu = mp::normaliser(modele);
    attendu["blocs"].back()["fichier"] = "";
    EXPECT_EQ(json::lire(fichier).value()["mise_en_page"], attendu);
    // Read back: the stored image did not travel, the rest is the same template.
    const mp::ModeleImporte lu = mp::importer(fichier);
    EXPECT_EQ(lu.type_document, u("certificat_scolarite"));
    Json sans_image = attendu;
    // The emptied image was pushed last, so dropping the last block gives the whole expected
    // result; losing any other block would fail the comparison.
    sans_image["blocs"].erase(sans_image["blocs"].size() - 1);
    EXPECT_EQ(lu.mise_en_page, sans_image);

    // A template that gets a message is refused whole, with its first sentence.
    Json faux = json::lire(fichier).value();
    // Messages number blocks from 1, so index 5 is "Bloc 6". The second fault, on index 6, is
    // there to show that only the first message is kept.
    faux["mise_en_page"]["blocs"][5]["taille"] = 90;
    faux["mise_en_page"]["blocs"][6]["x"] = 300;
    EXPECT_EQ(message([&] { mp::importer(json::compact(faux)); }),
              "Bloc 6 (Texte) : taille de police entre 4 et 72 points.");
    // The file is read again so that the two faults planted above do not hide the missing type.
    faux = json::lire(fichier).value();
    faux.erase("type_document");
    EXPECT_EQ(message([&] { mp::importer(json::compact(faux)); }), "Type de document inconnu : «  ».");
    // Text that is not JSON, or JSON without a mise_en_page, is an unreadable file. Once that key
    // exists, as in the last check, a wrong value is a refused template instead, with the other
    // exception type.
    for (const char* illisible : {"", "pas du json", "[]", R"({"type_document":"carte"})"})
        EXPECT_THROW(mp::importer(illisible), FichierIllisible) << illisible;
    EXPECT_THROW(mp::importer(R"({"mise_en_page":[]})"), ValeurRefusee);
}
