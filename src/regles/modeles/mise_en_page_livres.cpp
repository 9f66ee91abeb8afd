// Completion of a template, new blocks, the templates shipped for each document type, the
// example values of the preview, the description of the format and the exported template file.
#include "regles/modeles/mise_en_page.h"
#include "socle/litteral.h"

#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <charconv>
#include <system_error>

namespace mise_en_page {

namespace {

using litteral::u;

// Two decimals of the exact binary value, halves to the even digit: printed and read back.
double deux_decimales(double x) {
    // The largest finite double has 309 digits before the point, so with its sign, the point and
    // two decimals it fits in 400 characters.
    char tampon[400];
    // The rounding works on the stored binary value, not on the decimal that was typed: 0.125 is
    // an exact tie and gives 0.12, while 2.675 is stored slightly below the tie and gives 2.67.
    const auto [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 2);
    if (erreur != std::errc()) return x;
    // Starting from x keeps the original value if the reading back fails, since from_chars then
    // leaves its target alone.
    double lu = x;
    std::from_chars(tampon, fin, lu);
    return lu;
}

// Integers and values that are not numbers pass through untouched, so a place given as 15 is
// written 15 in the JSON and not 15.0.
Json arrondi(const Json& v) { return v.is_number_float() ? Json(deux_decimales(v.get<double>())) : v; }

// Builds a text block. The content goes in front of the caller's settings, and since nouveau_bloc
// applies settings in order, a "contenu" given by the caller would win. The list is taken by
// value, so inserting here does not alter a list that several calls share.
Json texte(const Json& x, const Json& y, const Json& l, const Json& h, const char* contenu, Reglages reglages = {}) {
    reglages.insert(reglages.begin(), {"contenu", contenu});
    return nouveau_bloc(u("texte"), x, y, l, h, reglages);
}

// Colours are plain character pointers so that they can be written directly as setting values,
// where they become JSON texts.
const char* const GRIS = "#5C6472";
const char* const TRAIT = "#8A909C";

// Header shared by the A4 templates. The logo spans 15 to 39 mm, the texts start at 43 and end at
// 43 + 152 = 195, and the rule below runs from 15 to 195, which leaves 15 mm on each side of a 210
// mm page. The rule lies at 40 mm, so a caller's own blocks must start lower: they do so at 46 or
// 52.
Json entete_a4() {
    return Json::array({
        nouveau_bloc(u("image"), 15, 12, 24, 24, {{"source", "logo"}}),
        texte(43, 13, 152, 8, "{ecole.nom}", {{"taille", 15}, {"gras", true}}),
        texte(43, 21, 152, 6, "{ecole.adresse} · {ecole.ville}", {{"taille", 9}, {"couleur", GRIS}}),
        texte(43, 27, 152, 6, "Tél. {ecole.telephone} · {ecole.email}", {{"taille", 9}, {"couleur", GRIS}}),
        nouveau_bloc(u("ligne"), 15, 40, 180, 0, {{"epaisseur", 0.6}}),
    });
}

// Wraps finished blocks in a template root. The array is taken by value and moved on, so a caller
// that gives up its array with std::move avoids a copy. `marge` is written out, as normaliser
// would add it with the same value.
Json modele_a4(Json blocs) {
    return Json{{"version", VERSION_FORMAT},
                {"page", Json{{"format", "a4_portrait"}, {"marge", 0}}},
                {"blocs", std::move(blocs)}};
}

// Body text of the three official documents, null for any other type. Gender is carried by fields
// and not by separate texts: "inscrit{eleve.e}" becomes "inscrite" when eleve.e is "e" and
// "inscrit" when it is empty. The pointers are to string literals, so they stay valid for the
// whole run.
const char* corps(const QString& type) {
    if (type == u("certificat_scolarite"))
        return "Je soussigné(e), {ecole.directeur}, directeur de l'établissement {ecole.nom} à {ecole.ville}, "
               "certifie que l'élève {eleve.nom_majuscules} {eleve.prenom}, {eleve.ne} le {eleve.date_naissance} à "
               "{eleve.lieu_naissance}, matricule {eleve.matricule}, est régulièrement inscrit{eleve.e} dans notre "
               "établissement en classe de {classe.nom} pour l'année scolaire {annee.libelle}.\n\n"
               "En foi de quoi le présent certificat lui est délivré pour servir et valoir ce que de droit.";
    // {document.mention} closes its paragraph, so an empty mention leaves only a trailing blank
    // and no hole in a sentence.
    if (type == u("attestation_reussite"))
        return "Je soussigné(e), {ecole.directeur}, directeur de l'établissement {ecole.nom} à {ecole.ville}, "
               "atteste que l'élève {eleve.nom_majuscules} {eleve.prenom}, {eleve.ne} le {eleve.date_naissance} à "
               "{eleve.lieu_naissance}, matricule {eleve.matricule}, a suivi la classe de {classe.nom} durant "
               "l'année scolaire {annee.libelle} et a été déclaré{eleve.e} admis{eleve.e} par le conseil de classe. "
               "{document.mention}\n\n"
               "En foi de quoi le présent document lui est délivré pour servir et valoir ce que de droit.";
    // {eleve.il} opens a sentence here, which is why its values must be capitalised ("Il",
    // "Elle").
    if (type == u("certificat_radiation"))
        return "Je soussigné(e), {ecole.directeur}, directeur de l'établissement {ecole.nom} à {ecole.ville}, "
               "certifie que l'élève {eleve.nom_majuscules} {eleve.prenom}, {eleve.ne} le {eleve.date_naissance} à "
               "{eleve.lieu_naissance}, matricule {eleve.matricule}, a fréquenté notre établissement et y était "
               "inscrit{eleve.e} en dernier lieu en classe de {classe.nom} pour l'année scolaire {annee.libelle}. "
               "{eleve.il} est radié{eleve.e} des effectifs de l'établissement et libre de toute obligation envers "
               "lui. {document.mention}\n\n"
               "En foi de quoi le présent certificat lui est délivré pour servir et valoir ce que de droit.";
    // Null is how defaut learns that the type has no official text; it must not become an empty
    // string, which defaut would take for a valid body.
    return nullptr;
}

// Lays out an official page around the given body, which must not be null. Going down in
// millimetres: title and reference from 52 to 71, body from 82 to 172, place and date at 182,
// stamp frame and signature from 195 to 235, then below the rule at 255 the QR code and its
// explanation, ending at 259 + 26 = 285. A longer body needs the blocks below it moved as well.
Json document_officiel(const char* corps_) {
    Json blocs = entete_a4();
    // Elements of a braced list are const, so each is copied into b, and that copy is then moved
    // into the array. The order written here is the order in "blocs", after the five header
    // blocks.
    for (Json b : {
             texte(15, 52, 180, 12, "{document.titre}", {{"taille", 20}, {"gras", true}, {"align", "centre"}}),
             texte(15, 64, 180, 7, "N° {document.reference}", {{"taille", 10}, {"align", "centre"}, {"couleur", GRIS}}),
             texte(25, 82, 160, 90, corps_, {{"taille", 12}, {"align", "justifie"}, {"interligne", 1.6}}),
             texte(110, 182, 85, 7, "Fait à {ecole.ville}, le {document.date}", {{"taille", 11}, {"align", "droite"}}),
             nouveau_bloc(u("cadre"), 25, 195, 55, 40, {{"epaisseur", 0.3}, {"couleur", TRAIT}}),
             texte(25, 212, 55, 6, "Cachet de l'établissement",
                   {{"taille", 8}, {"align", "centre"}, {"couleur", TRAIT}}),
             texte(115, 195, 80, 7, "Le directeur", {{"taille", 11}, {"align", "centre"}}),
             texte(115, 228, 80, 7, "{ecole.directeur}", {{"taille", 11}, {"align", "centre"}, {"gras", true}}),
             nouveau_bloc(u("ligne"), 15, 255, 180, 0, {{"epaisseur", 0.3}, {"couleur", "#D9DCE2"}}),
             nouveau_bloc(u("qr"), 15, 259, 26, 26),
             texte(45, 262, 150, 18,
                   "Code de vérification : {document.code_verification}\nÀ saisir sur {document.adresse_verification}",
                   {{"taille", 9}, {"couleur", "#3A414D"}, {"police", "sans"}}),
         })
        blocs.push_back(std::move(b));
    return modele_a4(std::move(blocs));
}

// The pupil card, with its own page format and therefore without the A4 header or modele_a4. The
// coloured band fills the full width of 85.6 mm and comes before the logo and the white texts
// placed over it. The photo ends at 3 + 22 = 25 mm, so the pupil's texts start at 28 and, 55 wide,
// end at 83.
Json carte() {
    const char* const BLANC = "#FFFFFF";
    return Json{
        {"version", VERSION_FORMAT},
        {"page", Json{{"format", "carte"}, {"marge", 0}}},
        {"blocs", Json::array({
                      nouveau_bloc(u("cadre"), 0, 0, 85.6, 11,
                                   {{"epaisseur", 0.1}, {"couleur", "#405C72"}, {"fond", "#405C72"}}),
                      nouveau_bloc(u("image"), 2, 1.5, 8, 8, {{"source", "logo"}}),
                      texte(11.5, 1.5, 72, 4.5, "{ecole.nom}", {{"taille", 7.5}, {"gras", true}, {"couleur", BLANC}}),
                      texte(11.5, 6, 72, 4, "Carte scolaire · {annee.libelle}", {{"taille", 6}, {"couleur", BLANC}}),
                      nouveau_bloc(u("image"), 3, 14, 22, 28, {{"source", "photo"}}),
                      texte(28, 14, 55, 5, "{eleve.nom_majuscules}", {{"taille", 9}, {"gras", true}}),
                      texte(28, 19.5, 55, 4.5, "{eleve.prenom}", {{"taille", 8}}),
                      texte(28, 26, 55, 4, "Classe : {classe.nom}", {{"taille", 7}}),
                      texte(28, 30.5, 55, 4, "Matricule : {eleve.matricule}", {{"taille", 7}, {"police", "mono"}}),
                      texte(28, 35, 55, 4, "Né(e) le {eleve.date_naissance}", {{"taille", 7}}),
                      texte(3, 46, 80, 4, "{ecole.ville} · {ecole.telephone}", {{"taille", 6}, {"couleur", GRIS}}),
                  })},
    };
}

// The school report. Its bands follow one another with a gap of 6 mm: pupil frame from 66 to 88,
// grades table from 94 to 224, results frame from 230 to 260, signatures from 266. Changing the
// height of one band means shifting those under it, together with the texts inside the frames,
// which have absolute positions and do not follow their frame.
Json bulletin() {
    Json blocs = entete_a4();
    // Shared by the two lines of the headmaster's signature; texte works on its own copy, so the
    // content of the first line does not reach the second.
    const Reglages droite10{{"taille", 10}, {"align", "droite"}};
    for (Json b : {
             texte(15, 46, 180, 10, "Bulletin de notes — {periode.nom}",
                   {{"taille", 16}, {"gras", true}, {"align", "centre"}}),
             texte(15, 56, 180, 6, "Année scolaire {annee.libelle}",
                   {{"taille", 10}, {"align", "centre"}, {"couleur", GRIS}}),
             nouveau_bloc(u("cadre"), 15, 66, 180, 22, {{"epaisseur", 0.3}, {"couleur", TRAIT}}),
             texte(19, 69, 110, 6, "{eleve.nom_majuscules} {eleve.prenom}", {{"taille", 12}, {"gras", true}}),
             texte(19, 76, 110, 5, "Matricule {eleve.matricule} · {eleve.ne} le {eleve.date_naissance}",
                   {{"taille", 9}}),
             texte(130, 69, 62, 6, "Classe : {classe.nom}", {{"taille", 11}, {"align", "droite"}}),
             texte(130, 76, 62, 5, "Effectif : {bulletin.effectif}", {{"taille", 9}, {"align", "droite"}}),
             nouveau_bloc(u("tableau_notes"), 15, 94, 180, 130),
             nouveau_bloc(u("cadre"), 15, 230, 180, 30, {{"epaisseur", 0.3}, {"couleur", TRAIT}}),
             texte(19, 233, 85, 6, "Moyenne : {bulletin.moyenne} / {bulletin.bareme}",
                   {{"taille", 12}, {"gras", true}}),
             texte(19, 240, 85, 5, "Rang : {bulletin.rang} sur {bulletin.effectif}", {{"taille", 10}}),
             texte(19, 246, 85, 5, "Moyenne de la classe : {bulletin.moyenne_classe}", {{"taille", 10}}),
             texte(19, 252, 85, 5, "Absences : {bulletin.absences} h", {{"taille", 10}}),
             texte(108, 233, 84, 12, "Appréciation : {bulletin.appreciation}", {{"taille", 10}, {"italique", true}}),
             texte(108, 248, 84, 8, "Décision : {bulletin.decision}", {{"taille", 10}, {"gras", true}}),
             texte(15, 266, 85, 6, "Le professeur principal", {{"taille", 10}}),
             texte(15, 272, 85, 6, "{bulletin.professeur_principal}", {{"taille", 10}}),
             texte(110, 266, 85, 6, "Le directeur", droite10),
             texte(110, 272, 85, 6, "{ecole.directeur}", droite10),
         })
        blocs.push_back(std::move(b));
    return modele_a4(std::move(blocs));
}

// The values must agree with one another as they would for a real pupil: sex "F" goes with "née",
// "Elle" and the ending "e", and the verification address ends with the verification code. Numbers
// are stored as texts already written with a decimal comma, because a field is filled with the
// text as it stands. A key left out here would show as an empty text in the preview.
const Json EXEMPLE = Json{
    {"ecole.nom", "Collège Les Flamboyants"},
    {"ecole.sigle", "CLF"},
    {"ecole.ville", "Thiès"},
    {"ecole.adresse", "Rue 12, Randoulène"},
    {"ecole.telephone", "+221 33 95 14 27"},
    {"ecole.email", "contact@flamboyants.example.org"},
    {"ecole.directeur", "Mme Aminata Ndiaye"},
    {"ecole.numero_autorisation", "0427/MEN"},
    {"ecole.pays", "Sénégal"},
    {"eleve.nom", "Diop"},
    {"eleve.nom_majuscules", "DIOP"},
    {"eleve.prenom", "Awa"},
    {"eleve.nom_complet", "Awa Diop"},
    {"eleve.matricule", "CLF-2025-0137"},
    {"eleve.sexe", "F"},
    {"eleve.ne", "née"},
    {"eleve.il", "Elle"},
    {"eleve.e", "e"},
    {"eleve.date_naissance", "14/03/2013"},
    {"eleve.lieu_naissance", "Thiès"},
    {"eleve.nationalite", "Sénégalaise"},
    {"eleve.adresse", "Cité Ballabey"},
    {"eleve.tuteur", "Moussa Diop"},
    {"eleve.tuteur_telephone", "+221 77 51 42 08"},
    {"classe.nom", "6e A"},
    {"classe.niveau", "6e année"},
    {"annee.libelle", "2025-2026"},
    {"document.titre", "Document"},
    {"document.reference", "0042/2025-2026"},
    {"document.date", "08/10/2026"},
    {"document.mention", "Mention : Bien."},
    {"document.code_verification", "R3P8D5H1V2N6"},
    {"document.adresse_verification", "https://ecole.example.org/verifier/R3P8D5H1V2N6/"},
    {"document.destination", "Lycée Malick Sy de Thiès"},
    {"document.motif", "Transfert"},
    {"periode.nom", "1er trimestre"},
    {"bulletin.moyenne", "14,25"},
    {"bulletin.bareme", "20"},
    {"bulletin.rang", "3e"},
    {"bulletin.effectif", "42"},
    {"bulletin.moyenne_classe", "11,80"},
    {"bulletin.appreciation", "Bon trimestre, travail régulier."},
    {"bulletin.decision", "Félicitations"},
    {"bulletin.absences", "4"},
    {"bulletin.professeur_principal", "M. Ibrahima Sarr"},
    {"date.jour", "08/10/2026"},
};

// `cle` names the key under which the code is written: "cle" for the fields of a document type,
// "code" for the other lists. Starting from Json::array() makes an empty list come out as [] and
// not as null.
Json codes(const QList<Code>& liste, const char* cle = "code") {
    Json l = Json::array();
    for (const Code& c : liste) l.push_back(Json{{cle, json::utf8(c.code)}, {"libelle", json::utf8(c.libelle)}});
    return l;
}

}  // namespace

// Each row's points are its coefficient times its average, for instance 4 x 15,50 = 62,00, and
// should remain so when a row is edited.
const Json NOTES_EXEMPLE = Json::array({
    Json{{"matiere", "Mathématiques"},
         {"enseignant", "M. Faye"},
         {"coefficient", "4"},
         {"moyenne", "15,50"},
         {"points", "62,00"},
         {"rang", "2e"},
         {"moyenne_classe", "11,20"},
         {"appreciation", "Très bien"}},
    Json{{"matiere", "Français"},
         {"enseignant", "Mme Sow"},
         {"coefficient", "4"},
         {"moyenne", "13,00"},
         {"points", "52,00"},
         {"rang", "5e"},
         {"moyenne_classe", "12,10"},
         {"appreciation", "Bien"}},
    Json{{"matiere", "Sciences de la vie et de la Terre"},
         {"enseignant", "M. Gueye"},
         {"coefficient", "2"},
         {"moyenne", "14,00"},
         {"points", "28,00"},
         {"rang", "4e"},
         {"moyenne_classe", "11,90"},
         {"appreciation", "Bon travail"}},
});

// All refusals come before the copy is made, so a template is either refused whole or completed
// whole. For example {"blocs": []} comes back with version 1 and a page holding only "marge" 0.
Json normaliser(const Json& mise_en_page) {
    if (!mise_en_page.is_object()) throw ValeurRefusee(u("La mise en page doit être un objet."));
    // The template is const here, and reading an absent key with [] is not allowed on a const
    // object, hence the contains test first.
    if (mise_en_page.contains("page") && !mise_en_page["page"].is_object())
        throw ValeurRefusee(u("La page de la mise en page doit être un objet."));
    // Only true and non-zero numbers are refused as a list of blocks. An absent list, null, false
    // and 0 go through and are left as they are.
    if (const auto b = mise_en_page.find("blocs"); b != mise_en_page.end()) {
        if ((b->is_boolean() && b->get<bool>()) || (b->is_number() && b->get<double>() != 0.0))
            throw ValeurRefusee(u("La liste des blocs est illisible."));
        // Only an array or an object as type is refused. A block whose type is missing, null or a
        // number is accepted here and skipped by the completion below.
        if (b->is_array())
            for (const Json& bloc : *b)
                if (bloc.is_object() && bloc.contains("type") && (bloc["type"].is_array() || bloc["type"].is_object()))
                    throw ValeurRefusee(u("Un bloc porte un type illisible."));
    }
    Json copie = mise_en_page;
    if (!copie.contains("version")) copie["version"] = VERSION_FORMAT;
    if (!copie.contains("page")) copie["page"] = Json::object();
    // The page may be the one just created or the caller's own; in both cases a margin already
    // present is kept, even when it is null.
    if (!copie["page"].contains("marge")) copie["page"]["marge"] = 0;
    // Looked up after version and page have been added, since adding keys to an object may
    // invalidate an iterator obtained earlier.
    const auto blocs = copie.find("blocs");
    // Anything that is not a filled array is returned unchanged, so a text or an object under
    // "blocs" stays visible to valider when importer calls it.
    if (blocs == copie.end() || valeurs::vide(*blocs) || !blocs->is_array()) return copie;
    for (Json& bloc : *blocs) {
        if (!bloc.is_object() || !bloc.contains("type") || !bloc["type"].is_string()) continue;
        const auto defauts = DEFAUTS_BLOC.find(bloc["type"].get<std::string>());
        // A block of an unknown kind is kept exactly as it came, neither completed nor dropped.
        if (defauts == DEFAUTS_BLOC.end()) continue;
        // Presence is what counts, not the value: a key holding null is considered set and does
        // not receive the default.
        for (const auto& [k, v] : defauts->items())
            if (!bloc.contains(k)) bloc[k] = v;
    }
    return copie;
}

// Three layers are written in turn: type and geometry, the kind's defaults, then the settings. The
// order matters, as defaults written last would erase the settings. An unknown kind is not
// refused; it simply gets no defaults.
Json nouveau_bloc(const QString& genre, const Json& x, const Json& y, const Json& largeur, const Json& hauteur,
                  const Reglages& reglages) {
    const std::string g = json::utf8(genre);
    Json bloc{{"type", g}, {"x", arrondi(x)}, {"y", arrondi(y)}, {"l", arrondi(largeur)}, {"h", arrondi(hauteur)}};
    if (const auto defauts = DEFAUTS_BLOC.find(g); defauts != DEFAUTS_BLOC.end())
        for (const auto& [k, v] : defauts->items()) bloc[k] = v;
    // Settings are applied as they come, so if a key is given twice the last one stays. A key that
    // the kind does not know is added too.
    for (const auto& [k, v] : reglages) bloc[k] = v;
    return bloc;
}

Json defaut(const QString& type_document) {
    if (type_document == u("carte")) return carte();
    if (type_document == u("bulletin")) return bulletin();
    // corps serves both as the test of the type and as the source of the text: a null result falls
    // through to the refusal.
    if (const char* c = corps(type_document)) return document_officiel(c);
    throw ValeurRefusee(u("Type de document inconnu : ") + type_document);
}

// Works on a copy, so the title of one type does not leak into the next call. An unknown type is
// not an error and keeps the generic title "Document".
Json exemple(const QString& type_document) {
    Json valeurs = EXEMPLE;
    if (LIBELLES_TYPES.contains(type_document))
        valeurs["document.titre"] = json::utf8(LIBELLES_TYPES.value(type_document));
    return valeurs;
}

// Built anew on each call from the closed lists, so an entry added to one of them appears here
// without further change. The lists keep their order, which is the order in which an editor
// receives them.
Json decrire() {
    Json formats = Json::array();
    for (const FormatPage& f : FORMATS_PAGE)
        formats.push_back(Json{{"code", json::utf8(f.code)},
                               {"libelle", json::utf8(f.libelle)},
                               {"largeur", f.largeur},
                               {"hauteur", f.hauteur}});
    Json types = Json::array();
    for (const TypeDocument& t : TYPES)
        types.push_back(Json{{"code", json::utf8(t.code)},
                             {"libelle", json::utf8(t.libelle)},
                             {"format", json::utf8(t.format)},
                             {"champs", codes(champs_de(t.code), "cle")}});
    return Json{{"version", VERSION_FORMAT},
                {"formats", std::move(formats)},
                {"types", std::move(types)},
                {"blocs", codes(TYPES_BLOC)},
                {"sources_image", codes(SOURCES_IMAGE)},
                {"colonnes_notes", codes(COLONNES_NOTES)}};
}

namespace {

// Tells an image whose file is stored with the template from one taken from elsewhere, such as
// "logo" or "photo". A missing key reads as null and a value of another type compares unequal, so
// odd blocks answer false instead of throwing.
bool image_du_modele(const Json& bloc) {
    return bloc.is_object() && bloc.value("type", Json()) == Json("image") &&
           bloc.value("source", Json()) == Json("fichier");
}

}  // namespace

// The file name of a stored image is emptied but its block stays in the exported file, with its
// place and size. relire later drops that block, so such an image does not survive an export
// followed by an import. Completion runs first, so a template that normaliser refuses is refused
// here with the same exception.
std::string exporter(const QString& type_document, const Json& mise_en_page) {
    Json complet = normaliser(mise_en_page);
    // contains is tested first because [] on a non-const object would add a null "blocs" that the
    // template did not have.
    if (complet.contains("blocs") && complet["blocs"].is_array())
        for (Json& bloc : complet["blocs"])
            if (image_du_modele(bloc)) bloc["fichier"] = "";
    return json::indente(Json{{"mirevo_modele", VERSION_FORMAT},
                              {"type_document", json::utf8(type_document)},
                              {"mise_en_page", std::move(complet)}},
                         1);
}

// Three stages with two kinds of failure: content that is not a JSON object with a "mise_en_page"
// throws FichierIllisible, while a recognisable template with wrong contents throws ValeurRefusee,
// from relire or from the validation.
ModeleImporte importer(std::string_view fichier) {
    const std::optional<Json> lu = json::lire(fichier);
    if (!lu || !lu->is_object() || !lu->contains("mise_en_page"))
        throw FichierIllisible(u("Ce fichier n'est pas un modèle de document."));
    ModeleImporte m = relire(*lu);
    // Validation comes after the stored images have been dropped, so their emptied file names
    // cannot cause a refusal. Only the first sentence is reported, even when there are several.
    if (const QStringList messages = valider(m.mise_en_page, m.type_document); !messages.isEmpty())
        throw ValeurRefusee(messages.front());
    return m;
}

// Takes the object already parsed and does not validate, so a caller may receive a template that
// valider would refuse.
ModeleImporte relire(const Json& fichier) {
    ModeleImporte m;
    m.type_document = valeurs::texte_ou_vide(valeurs::champ(fichier, "type_document"));
    m.mise_en_page = normaliser(valeurs::champ(fichier, "mise_en_page"));
    if (m.mise_en_page.contains("blocs") && m.mise_en_page["blocs"].is_array()) {
        // Kept blocks are moved into a new array that then replaces the old one, which preserves
        // their order. If every block was a stored image, "blocs" becomes an empty array and does
        // not disappear.
        Json gardes = Json::array();
        for (Json& bloc : m.mise_en_page["blocs"])
            if (!image_du_modele(bloc)) gardes.push_back(std::move(bloc));
        m.mise_en_page["blocs"] = std::move(gardes);
    }
    return m;
}

}  // namespace mise_en_page
