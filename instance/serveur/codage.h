// How an answer's body travels: the instance compresses large JSON itself, with gzip at its
// quickest level when the client accepts gzip, and sends it plain otherwise. On loopback a costly
// compression (brotli, or gzip at its default level) takes far longer than the bytes it saves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace instance::codage {

// Bodies below this size go plain: compressing them saves nothing worth the work.
inline constexpr std::size_t SEUIL = 1024;

// Whether an Accept-Encoding value accepts gzip ("gzip", "x-gzip" or "*", without "q=0").
bool accepte_gzip(std::string_view accept_encoding);

// Whether a body of that media type is text that compression shrinks (JSON).
bool compressible(std::string_view type);

// The body in gzip at the quickest level; none when zlib fails.
std::optional<std::string> gzip(std::string_view corps);

}  // namespace instance::codage
