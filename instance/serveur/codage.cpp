/*
 * Decides whether a body may travel in gzip and compresses it in memory. `accepte_gzip` reads the
 * client's header and `compressible` the media type; both compare names without regard to case and
 * ignore blanks around them. `gzip` then makes the whole body in one pass, or gives nothing, in
 * which case the caller still has the plain body. No state is kept between calls.
 */
#include "serveur/codage.h"

#include <zlib.h>

#include <cctype>
#include <climits>

namespace instance::codage {

namespace {

std::string_view rogne(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool egal_sans_casse(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether the parameters of one coding ("; q=0.5") leave it accepted: only a weight of zero
// ("q=0", "q=0.0", "q=0.000") refuses it.
bool poids_non_nul(std::string_view parametres) {
    while (!parametres.empty()) {
        const std::size_t fin = parametres.find(';');
        std::string_view p = rogne(parametres.substr(0, fin));
        parametres = fin == std::string_view::npos ? std::string_view() : parametres.substr(fin + 1);
        if (p.size() < 2 || (p[0] != 'q' && p[0] != 'Q') || rogne(p.substr(1)).empty() || rogne(p.substr(1))[0] != '=')
            continue;
        std::string_view valeur = rogne(rogne(p.substr(1)).substr(1));
        // With "0.5", the 0 and the point keep `nul` true and the 5 clears it: accepted. With
        // "0.0" it stays true: refused. An empty value does not count as zero, and the first
        // weight found decides.
        bool nul = !valeur.empty() && valeur[0] == '0';
        for (std::size_t i = 1; nul && i < valeur.size(); ++i) nul = valeur[i] == '.' ? i == 1 : valeur[i] == '0';
        return !nul;
    }
    return true;
}

}  // namespace

bool accepte_gzip(std::string_view accept_encoding) {
    bool gzip_dit = false, gzip_accepte = false, etoile = false;
    while (!accept_encoding.empty()) {
        const std::size_t fin = accept_encoding.find(',');
        const std::string_view element = accept_encoding.substr(0, fin);
        accept_encoding = fin == std::string_view::npos ? std::string_view() : accept_encoding.substr(fin + 1);
        const std::size_t point_virgule = element.find(';');
        const std::string_view nom = rogne(element.substr(0, point_virgule));
        const std::string_view parametres =
            point_virgule == std::string_view::npos ? std::string_view() : element.substr(point_virgule + 1);
        if (egal_sans_casse(nom, "gzip") || egal_sans_casse(nom, "x-gzip")) {
            gzip_dit = true;
            // Either name is enough: "gzip;q=0, x-gzip" is accepted.
            gzip_accepte = gzip_accepte || poids_non_nul(parametres);
        } else if (nom == "*") {
            etoile = poids_non_nul(parametres);
        }
    }
    // A coding named for itself overrides the wildcard.
    return gzip_dit ? gzip_accepte : etoile;
}

bool compressible(std::string_view type) {
    // Parameters are cut off first, so "application/json; charset=utf-8" matches too.
    type = rogne(type.substr(0, type.find(';')));
    return egal_sans_casse(type, "application/json");
}

std::optional<std::string> gzip(std::string_view corps) {
    // zlib counts the input and output given to one call in unsigned int, so a larger size would
    // be truncated by the casts below.
    if (corps.size() > static_cast<std::size_t>(UINT_MAX)) return std::nullopt;
    z_stream z{};
    // 15 bits of window, plus 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    // deflateBound needs the initialised stream, as its answer depends on the settings and
    // wrapper. With room for the worst case, a single deflate call can finish the stream.
    std::string sortie(deflateBound(&z, static_cast<uLong>(corps.size())) + 32, '\0');
    if (sortie.size() > static_cast<std::size_t>(UINT_MAX)) {
        deflateEnd(&z);
        return std::nullopt;
    }
    // zlib only reads through next_in; the const_cast serves its older pointer type.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(corps.data()));
    z.avail_in = static_cast<uInt>(corps.size());
    z.next_out = reinterpret_cast<Bytef*>(sortie.data());
    z.avail_out = static_cast<uInt>(sortie.size());
    const int r = deflate(&z, Z_FINISH);
    const std::size_t ecrits = z.total_out;
    deflateEnd(&z);
    // Any result but Z_STREAM_END means an incomplete stream, which is dropped rather than
    // returned cut short.
    if (r != Z_STREAM_END) return std::nullopt;
    sortie.resize(ecrits);
    return sortie;
}

}  // namespace instance::codage
