// CTest label: grande_ecole
// How the instance's answers travel: large JSON in gzip when the client accepts gzip, plain
// otherwise, never brotli; the workstation's own client reads them all the same.
#include "soutien/instance_demo.h"

#include "api/client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <optional>
#include <string>

using soutien::InstanceDemo;

namespace {

// A gzip body inflated; none when it is not gzip.
std::optional<std::string> degonfler(const std::string& corps) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    std::string sortie;
    char tampon[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(corps.data()));
    z.avail_in = static_cast<uInt>(corps.size());
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(tampon);
        z.avail_out = sizeof tampon;
        r = inflate(&z, Z_NO_FLUSH);
        sortie.append(tampon, sizeof tampon - z.avail_out);
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END) return std::nullopt;
    return sortie;
}

struct Brut {
    int statut = 0;
    std::string codage;  // Content-Encoding, "" when none
    std::string corps;   // as it came, not decoded
};

// One GET under /api/v1 whose answer the client does not decode; `accepte` is the Accept-Encoding
// sent (none when empty: the client is told not to add its own).
Brut demander(const InstanceDemo& instance, const std::string& chemin, const std::string& jeton,
              const std::string& accepte) {
    httplib::Client c("127.0.0.1", instance.port());
    c.set_read_timeout(60, 0);
    c.set_decompress(false);
    httplib::Headers entetes = {{"Authorization", "Bearer " + jeton}};
    if (!accepte.empty()) entetes.emplace("Accept-Encoding", accepte);
    const httplib::Result r = c.Get(("/api/v1" + chemin).c_str(), entetes);
    Brut b;
    if (!r) return b;
    b.statut = r->status;
    b.codage = r->get_header_value("Content-Encoding");
    b.corps = r->body;
    return b;
}

}  // namespace

TEST(GrandeInstanceCodage, GzipSeulementQuandLeClientLAccepte) {
    InstanceDemo instance;
    const std::string jeton = instance.jeton().toStdString();
    const Brut plat = demander(instance, "/emploi-du-temps/", jeton, "");
    ASSERT_EQ(plat.statut, 200);
    EXPECT_EQ(plat.codage, "");
    const auto attendu = json::lire(plat.corps);
    ASSERT_TRUE(attendu && attendu->is_array() && !attendu->empty()) << plat.corps.substr(0, 200);
    ASSERT_GT(plat.corps.size(), 4096u);  // large enough to be compressed when asked

    struct Cas {
        const char* accepte;
        bool gzip;
    };
    const Cas cas[] = {
        {"gzip", true},         {"deflate, gzip, br, zstd", true},  // what the workstation's libcurl sends
        {"br", false},          {"br;q=1.0, gzip;q=0", false},
        {"identity", false},    {"*", true},
        {"*, gzip;q=0", false}, {"GZIP;q=0.5", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.accepte);
        const Brut b = demander(instance, "/emploi-du-temps/", jeton, c.accepte);
        ASSERT_EQ(b.statut, 200);
        EXPECT_EQ(b.codage, c.gzip ? "gzip" : "");
        const std::optional<std::string> lu = c.gzip ? degonfler(b.corps) : std::optional<std::string>(b.corps);
        ASSERT_TRUE(lu);
        if (c.gzip) {
            EXPECT_LT(b.corps.size(), plat.corps.size() / 3);
        }
        EXPECT_EQ(json::lire(*lu), attendu);
    }

    // A short answer goes plain even to a client that accepts gzip.
    const Brut court = demander(instance, "/moi/agenda/", jeton, "gzip");
    ASSERT_EQ(court.statut, 200);
    EXPECT_EQ(court.codage, "");
    EXPECT_TRUE(json::lire(court.corps));
}

TEST(GrandeInstanceCodage, LePosteLitLesReponsesCompressees) {
    InstanceDemo instance;
    const std::string jeton = instance.jeton().toStdString();
    const Brut plat = demander(instance, "/emploi-du-temps/", jeton, "");
    ASSERT_EQ(plat.statut, 200);
    const Brut gz = demander(instance, "/emploi-du-temps/", jeton, "deflate, gzip, br, zstd");
    ASSERT_EQ(gz.codage, "gzip");

    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    EXPECT_EQ(client.get(QStringLiteral("/emploi-du-temps/")), json::lire(plat.corps));
}
