/*
 * Answers the requests that list, read, create, change and delete the rows of any resource, serves
 * the pictures those rows name, and opens receipt books. A handler finds the resource in the
 * schema, checks the rights of the account, then reads through `s.lignes` or writes through
 * `Ecritures`. Refusals travel as exceptions, so a helper that returns has already granted what it
 * checks. The writes share one path: rights, cleaned body, a refusal asked for by a test, then the
 * write itself. The picture drawn for a row is shared with the printed documents through
 * `imprimes::image_de_la_ligne`.
 */
#include "routes/routes.h"

#include "donnees/carnets.h"
#include "donnees/ecritures.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/regles.h"
#include "routes/enseignant.h"
#include "routes/imprimes.h"
#include "serveur/acces.h"

#include <QByteArray>

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace instance {

namespace {

// The upper bound of the page size a request may ask for; a larger one is refused by `entier`, not
// cut down to it.
constexpr int TAILLE_MAX = 1000;
// The server lists at most this many deleted ids; a client that receives as many pulls the
// resource whole again.
constexpr int MAX_SUPPRIMES = 1000;

// A field's refusal holds a list of sentences, so even a single one goes out inside an array.
Json liste(const std::string& phrase) { return Json::array({phrase}); }

using vues::encoder;

// Reads a whole number from the query. An absent or empty parameter gives `defaut`, which is not
// compared with `min` and `max`, so the caller must pass a default that suits it; anything else
// that is not a number in the range is refused under the parameter's own name.
long long entier(const Requete& requete, const char* nom, long long defaut, long long min, long long max) {
    const std::string t = requete.param(nom);
    if (t.empty()) return defaut;
    long long v = 0;
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // `from_chars` stops at the first character that is not a digit and reports success, so the
    // end must be checked too: "12a" reads 12 but leaves `fin` on the "a" and is refused. A number
    // too large for `long long` comes back as an error in `ec`.
    if (ec != std::errc() || fin != t.data() + t.size() || v < min || v > max)
        throw refus::champs(Json{{nom, liste("Un nombre entier de " + std::to_string(min) + " à " +
                                             std::to_string(max) + " est attendu.")}});
    return v;
}

// Resolves the {nom} segment in the schema, or refuses with 404. The reference points into the
// schema's own table, so handlers can keep it for the whole request without a copy.
const Ressource& ressource(Services& s, const Requete& requete) {
    const std::string nom = requete.segment("nom");
    const Ressource* r = s.schema.trouver(nom);
    if (!r) throw refus::simple(404, "La ressource « " + nom + " » n'existe pas sur cette instance.");
    return *r;
}

// The resource of the request, which the account's rights must let it read.
const Ressource& lisible(Services& s, const Requete& requete) {
    const Ressource& r = ressource(s, requete);
    // The unknown name was refused just before with 404, so a 403 here means that the resource
    // exists but is closed to this account. `compte` is dereferenced unchecked: the route must be
    // one that needs a signed-in account.
    if (!requete.compte->peut_lire(r.nom)) throw refus::simple(403, lecture_refusee(r.nom));
    return r;
}

// The resource of a write, which the account's writing rights must allow.
const Ressource& inscriptible(const Requete& requete, const Ressource& r) {
    // Hands back the resource it was given, so that a handler can resolve, check and use it in a
    // single expression.
    if (!requete.compte->peut_ecrire(r.nom)) throw refus::simple(403, ecriture_refusee(r.nom));
    return r;
}

// Builds one page of a resource. The rights and query parameters first narrow `filtre`, then the
// page is read after the cursor `apres`, and the answer is assembled as text around rows that are
// already JSON. The deletions come with the last page of an incremental pull.
Reponse lister(Services& s, const Requete& requete) {
    const Ressource& r = ressource(s, requete);
    // A school's row carries its head count of today.
    if (r.nom == "ecoles") metier::compter_les_eleves_du_jour(s);
    Lignes::Filtre filtre;
    if (!requete.compte->peut_lire(r.nom)) {
        // A teacher reads the lessons of the classes he teaches this year, no other.
        std::optional<std::set<std::string>> siennes;
        // Lessons are the one resource with this way in; for any other, `siennes` stays unset and
        // the request is refused just below.
        if (r.nom == "seances") siennes = vues::classes_enseignees(s, requete);
        if (!siennes) throw refus::simple(403, lecture_refusee(r.nom));
        filtre.classes = std::vector<std::string>(siennes->begin(), siennes->end());
    }
    const std::string depuis = requete.param("modifie_depuis");
    if (!depuis.empty()) {
        filtre.depuis_us = temps::lire(depuis);
        // A text that is given but cannot be read as a timestamp is refused; ignoring it would
        // turn an incremental pull into a full one without telling the client.
        if (!filtre.depuis_us)
            throw refus::champs(Json{{"modifie_depuis", liste("Un horodatage de l'instance est attendu "
                                                              "(AAAA-MM-JJTHH:MM:SS.ffffffZ).")}});
    }
    const std::string ecole = requete.param("ecole");
    if (!ecole.empty()) {
        // A school outside the account's perimeter is refused outright, so the client can tell
        // this from a school that has no rows.
        if (!requete.compte->dans_le_perimetre(ecole))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        filtre.ecole = ecole;
    } else if (!requete.compte->acces_total && requete.compte->ecoles.size() == 1) {
        // An account of one school reads that school's rows (and those of no school) only.
        filtre.ecole = requete.compte->ecoles.front();
    }
    const long long apres = entier(requete, "apres", 0, 0, 9007199254740991LL);
    // `taille` wins when both names are sent. The chosen name is kept because the address of the
    // next page must repeat the parameter the client used.
    std::string nom_taille = requete.param("taille").empty() ? "page_size" : "taille";
    // The cast to `int` loses nothing for a requested size, since `entier` has already bounded it
    // to 1..1000.
    const int taille = static_cast<int>(entier(requete, nom_taille.c_str(), s.options.taille_page, 1, TAILLE_MAX));

    // Taken before the rows are read: every later change is stamped after it.
    const std::string horodatage = temps::texte(s.temps.estampille());
    // The page holds the rows as ready text, their total, and in `apres` the cursor of the next
    // page when there is one.
    const Lignes::Page page = s.lignes.page(r.nom, filtre, apres, taille);

    // Starts as the JSON word null, which goes unquoted into the answer when no page follows.
    std::string suivante = "null";
    // The next address must repeat the filters of this request, otherwise the following page would
    // be cut from another set of rows. The school filter that comes from a one-school account
    // needs no mention: the same account sets it again on the next call.
    if (page.apres) {
        std::string adresse =
            requete.origine + "/api/v1/ressources/" + r.nom + "/?apres=" + std::to_string(*page.apres);
        if (!depuis.empty()) adresse += "&modifie_depuis=" + encoder(depuis);
        if (!ecole.empty()) adresse += "&ecole=" + encoder(ecole);
        // A size that came from the default is left out, so the next request takes the default
        // again.
        if (!requete.param(nom_taille).empty()) adresse += "&" + nom_taille + "=" + std::to_string(taille);
        // Passing through a JSON value adds the quotes and escapes what needs it, so `suivante`
        // can be pasted as it stands.
        suivante = json::compact(Json(adresse));
    }
    Json supprimes = Json::object();
    // With three pages, the first two carry an empty object and the third the deleted ids, so a
    // client gets them once, after the last rows. A pull without `modifie_depuis` carries none.
    if (!page.apres && filtre.depuis_us) supprimes[r.nom] = s.lignes.supprimes(r.nom, filtre, MAX_SUPPRIMES);

    Reponse rep;
    // The 256 bytes are room for the envelope around the rows. This is a reservation, not a limit:
    // a long next address or list of deleted ids makes the string grow.
    rep.corps.reserve(page.resultats.size() + 256);
    rep.corps += "{\"count\":" + std::to_string(page.total) + ",\"next\":" + suivante + ",\"results\":";
    // The rows are spliced in as text, which spares parsing and writing a whole page again;
    // `resultats` must therefore be a complete JSON array.
    rep.corps += page.resultats;
    rep.corps += ",\"horodatage_serveur\":" + json::compact(Json(horodatage));
    rep.corps += ",\"supprimes\":" + json::compact(supprimes) + "}";
    return rep;
}

// A picture of `cote` × `cote` pixels drawn from a row (a disc on a tinted ground, the tint taken
// from the row's identifier), as a 24-bit BMP, which every image reader knows.
std::string image_de(const std::string& graine, int cote = 64) {
    // The colours come from the digest of the seed, so the same seed draws the same picture on
    // each call and nothing has to be stored.
    const std::string h = empreinte(graine);
    // Byte `i` is the pair of hexadecimal digits at 2·i; the three calls below need a digest of at
    // least six digits.
    const auto octet = [&h](int i) { return static_cast<unsigned char>(std::stoi(h.substr(2 * i, 2), nullptr, 16)); };
    const unsigned char fond[3] = {octet(0), octet(1), octet(2)};
    // Each channel of the disc lies between 170 and 255: a ground of 0 gives 255, 90 gives 225 and
    // 255 gives 170.
    const unsigned char disque[3] = {static_cast<unsigned char>(255 - fond[0] / 3),
                                     static_cast<unsigned char>(255 - fond[1] / 3),
                                     static_cast<unsigned char>(255 - fond[2] / 3)};
    // BMP rows are padded to a multiple of four bytes. A side of 64 takes 192 bytes, already a
    // multiple; a side of 65 takes 195, rounded up to 196.
    const int ligne = (cote * 3 + 3) / 4 * 4;
    // The two headers take 14 + 40 = 54 bytes; with a side of 64 the file is 54 + 192 × 64 = 12342
    // bytes.
    const std::uint32_t taille = 54 + static_cast<std::uint32_t>(ligne * cote);
    // Filling with zeros also sets the header fields not written below, such as the compression,
    // and the padding at the end of the rows.
    std::string b(taille, '\0');
    // Writes the `n` low bytes of `v`, lowest first, as BMP requires whatever the machine: 12342
    // is 0x3036 and becomes 36 30 00 00.
    const auto ecrire = [&b](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    ecrire(2, taille, 4);
    // The pixels start right after the headers; this offset must agree with the 54 used to size
    // the buffer and to place each pixel.
    ecrire(10, 54, 4);
    ecrire(14, 40, 4);
    ecrire(18, static_cast<std::uint32_t>(cote), 4);
    // A positive height means that the rows are stored from the bottom up. The loop does not flip
    // them, as the disc is symmetrical.
    ecrire(22, static_cast<std::uint32_t>(cote), 4);
    ecrire(26, 1, 2);
    ecrire(28, 24, 2);
    ecrire(34, static_cast<std::uint32_t>(ligne * cote), 4);
    // For a side of 64 the centre is 31.5, between the two middle pixels, and the radius 21.76,
    // which keeps the disc clear of the edges.
    const double centre = (cote - 1) / 2.0, rayon = cote * 0.34;
    for (int y = 0; y < cote; ++y)
        for (int x = 0; x < cote; ++x) {
            const bool dedans = (x - centre) * (x - centre) + (y - centre) * (y - centre) <= rayon * rayon;
            const unsigned char* c = dedans ? disque : fond;
            // The row offset uses the padded width, not cote × 3; for x = 1 and y = 1 with a side
            // of 64, the pixel starts at 54 + 192 + 3 = 249.
            const std::size_t at = 54 + static_cast<std::size_t>(y * ligne + x * 3);
            b[at] = static_cast<char>(c[2]);  // blue, green, red
            b[at + 1] = static_cast<char>(c[1]);
            b[at + 2] = static_cast<char>(c[0]);
        }
    return b;
}

// GET /ressources/<nom>/<id>/<fichier>/: the picture a row names under its key `fichier` (a
// pupil's photo, a school's logo) when that key holds this very address; 404 otherwise.
Reponse fichier(Services& s, const Requete& requete) {
    const Ressource& r = lisible(s, requete);
    const std::string id = requete.segment("id");
    const std::string nom_fichier = requete.segment("fichier");
    const auto ligne = s.lignes.lire(r.nom, id);
    // Built exactly as the row writes it, because the comparison below is on the whole text, final
    // slash included. This keeps the {fichier} segment from reading a key that does not name a
    // picture.
    const std::string adresse = "/api/v1/ressources/" + r.nom + "/" + id + "/" + nom_fichier + "/";
    // The row may be missing at this point; an empty school stands in so that the test below can
    // treat all the cases together.
    const std::string ecole = ligne ? texte_id(ligne->value("ecole", Json())) : std::string();
    // The order matters: the row is dereferenced after the test that it exists, and the key is
    // read after `contains`, since reading a missing key of a constant JSON object is undefined. A
    // missing row, a school out of reach and an address that differs get the same 404.
    if (!ligne || (!ecole.empty() && r.proprietes.par_ecole && !requete.compte->dans_le_perimetre(ecole)) ||
        !ligne->contains(nom_fichier) || (*ligne)[nom_fichier] != adresse)
        throw refus::simple(404, "Aucun fichier « " + nom_fichier + " » pour « " + id + " » dans « " + r.nom + " ».");
    Reponse rep;
    if (const auto envoye = s.lignes.fichier(r.nom, id, nom_fichier)) {
        // A picture a client sent: served as it came.
        rep.corps = QByteArray::fromBase64(QByteArray::fromStdString(*envoye)).toStdString();
        // The type is told from the first bytes, since the stored text carries none; `rfind` with
        // position 0 tests the start of the string without searching further. What matches no
        // signature is announced as BMP.
        rep.type = rep.corps.rfind("\x89PNG", 0) == 0    ? "image/png"
                   : rep.corps.rfind("\xFF\xD8", 0) == 0 ? "image/jpeg"
                   : rep.corps.rfind("GIF8", 0) == 0     ? "image/gif"
                   : rep.corps.rfind("RIFF", 0) == 0     ? "image/webp"
                                                         : "image/bmp";
        return rep;
    }
    // No file was sent for this key, so one is drawn. The name is part of the seed: renaming the
    // row changes its colours.
    rep.corps = image_de(r.nom + "/" + id + "/" + texte_id(ligne->value("nom", Json())));
    rep.type = "image/bmp";
    return rep;
}

// A write a test asked the instance to refuse (control address /pilotage/ecritures/refuser/).
void refuser_si_demande(Services& s, const Ressource& r) {
    // Called before `Ecritures` is reached, so a write refused here leaves the rows as they were.
    if (const auto detail = s.perturbateur.ecriture(r.nom)) throw refus::simple(400, *detail);
}

}  // namespace

// Applies the same address test as `fichier`, but gives nothing instead of a 404. It receives no
// request and therefore checks neither rights nor perimeter; that belongs to the caller.
std::optional<std::string> imprimes::image_de_la_ligne(Services& s, const std::string& nom, const std::string& id,
                                                       const std::string& fichier) {
    // An empty identifier is answered without a lookup, which suits a caller whose row names no
    // pupil or school.
    const auto ligne = id.empty() ? std::nullopt : s.lignes.lire(nom, id);
    if (!ligne || !ligne->contains(fichier) ||
        (*ligne)[fichier] != "/api/v1/ressources/" + nom + "/" + id + "/" + fichier + "/")
        return std::nullopt;
    if (const auto envoye = s.lignes.fichier(nom, id, fichier))
        return QByteArray::fromBase64(QByteArray::fromStdString(*envoye)).toStdString();
    // The seed is composed as in `fichier`, so the printed picture is the one served at the row's
    // address.
    return image_de(nom + "/" + id + "/" + texte_id(ligne->value("nom", Json())));
}

namespace routes {

// Passes the body through the resource's rules, which gather the faults by field in `champs`. With
// `refuser` the faults end the request here; without it they are dropped and the caller goes on
// with the cleaned body. `vide_permis` accepts an empty or unreadable body as an empty object.
Json corps_lu(const Requete& requete, const Ressource& r, bool refuser, bool vide_permis) {
    Json champs = Json::object();
    Json corps = regles::lire(r, vide_permis ? requete.objet_ou_vide() : requete.objet(), champs);
    if (refuser && !champs.empty()) throw refus::champs(std::move(champs));
    return corps;
}

// Registers the routes of the generic resources. The handlers keep a reference to `s`, so the
// services must outlive the router.
void ressources(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/ressources/{nom}/", [&s](Requete& requete) { return lister(s, requete); });

    // Shared by the two creation addresses, which differ in how they find the resource. The
    // handlers below capture it by value, because this local is gone once the function returns.
    const auto creer = [&s](const Ressource& r, Requete& requete) {
        const Json corps = corps_lu(requete, r, false);
        refuser_si_demande(s, r);
        // An issued document has a check of its own, made before the creation so that a refusal
        // leaves no row behind.
        if (r.nom == "documents-delivres") verifier_le_document(s, corps);
        // The status comes from `creer` along with the row, and is passed on unchanged rather than
        // fixed at 201.
        auto [statut, ligne] = Ecritures(s).creer(*requete.compte, r, corps);
        return Reponse::json(statut, ligne);
    };
    routeur.ajouter("POST", "/ressources/{nom}/", [&s, creer](Requete& requete) {
        return creer(inscriptible(requete, ressource(s, requete)), requete);
    });
    routeur.ajouter("POST", "/encaissements/", [&s, creer](Requete& requete) {
        // The lookup result is dereferenced directly: the schema must hold a resource named
        // "encaissements".
        return creer(inscriptible(requete, *s.schema.trouver("encaissements")), requete);
    });

    routeur.ajouter("GET", "/ressources/{nom}/{id}/", [&s](Requete& requete) {
        const Ressource& r = ressource(s, requete);
        const std::string id = requete.segment("id");
        // The count is refreshed before the row is read, for this school alone, so that the row
        // served carries it.
        if (r.nom == "ecoles") metier::compter_les_eleves_du_jour(s, id);
        const auto ligne = s.lignes.lire(r.nom, id);
        if (!requete.compte->peut_lire(r.nom)) {
            // A teacher reads one lesson of a class he teaches, as the list serves it to him; any
            // other, or none, is refused alike.
            std::optional<std::set<std::string>> siennes;
            if (r.nom == "seances") siennes = vues::classes_enseignees(s, requete);
            if (!siennes || !ligne || !siennes->count(texte_id(ligne->value("classe", Json()))))
                throw refus::simple(403, lecture_refusee(r.nom));
        }
        if (!ligne) throw refus::simple(404, "Aucun enregistrement « " + id + " » dans « " + r.nom + " ».");
        // A row of a school out of reach gets the same 404 and the same sentence as a row that
        // does not exist. A row with no school passes, as does a resource that is not kept by
        // school.
        const std::string ecole = texte_id(ligne->value("ecole", Json()));
        if (!ecole.empty() && r.proprietes.par_ecole && !requete.compte->dans_le_perimetre(ecole))
            throw refus::simple(404, "Aucun enregistrement « " + id + " » dans « " + r.nom + " ».");
        return Reponse::json(200, *ligne);
    });

    routeur.ajouter("GET", "/ressources/{nom}/{id}/{fichier}/", [&s](Requete& requete) { return fichier(s, requete); });

    // Serves both PATCH and PUT: the method is not looked at, so a PUT that leaves fields out is
    // handled just like a PATCH.
    const auto modifier = [&s](Requete& requete) {
        const Ressource& r = inscriptible(requete, ressource(s, requete));
        const Json corps = corps_lu(requete, r, false);
        refuser_si_demande(s, r);
        return Reponse::json(200, Ecritures(s).modifier(*requete.compte, r, requete.segment("id"), corps));
    };
    routeur.ajouter("PATCH", "/ressources/{nom}/{id}/", modifier);
    routeur.ajouter("PUT", "/ressources/{nom}/{id}/", modifier);

    routeur.ajouter("DELETE", "/ressources/{nom}/{id}/", [&s](Requete& requete) {
        const Ressource& r = inscriptible(requete, ressource(s, requete));
        refuser_si_demande(s, r);
        // A DELETE often has no body, hence the last argument, which turns an empty one into an
        // empty object instead of a refusal.
        Ecritures(s).supprimer(*requete.compte, r, requete.segment("id"), corps_lu(requete, r, false, true));
        return Reponse::vide(204);
    });
}

void carnets(Routeur& routeur, Services& s) {
    routeur.ajouter("POST", "/carnets/", [&s](Requete& requete) {
        // A body that is not an object is refused here with 400, before any book is opened.
        const Json corps = requete.objet();
        return Reponse::json(201, s.carnets.ouvrir(*requete.compte, corps));
    });
}

}  // namespace routes

}  // namespace instance
