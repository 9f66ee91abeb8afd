// The instance's time: a clock that tests may move forward, and the server's time-stamps, which
// are texts of fixed width ("2026-01-01T09:30:00.000001Z") so that their order is their text
// order, and which strictly increase from one write to the next.
#pragma once

#include "socle/horloge.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace instance {

class Temps {
public:
    explicit Temps(const horloge::Horloge& horloge = horloge::systeme()) : horloge_(horloge) {}

    // Microseconds since the Unix epoch, the offset included.
    std::int64_t maintenant_us() const;
    // A time-stamp strictly later than every one handed out before (writes and page stamps).
    std::int64_t estampille();
    // The clock jumps forward (tests of expiry; never backwards).
    void avancer_ms(std::int64_t ms);
    // The stamps must stay after those already in the base when it is reopened.
    void au_moins(std::int64_t us);

private:
    const horloge::Horloge& horloge_;
    mutable std::mutex verrou_;
    std::int64_t decalage_us_ = 0;
    std::int64_t dernier_us_ = 0;
};

namespace temps {

// "YYYY-MM-DDTHH:MM:SS.ffffffZ" in UTC.
std::string texte(std::int64_t us);
// Reads a time-stamp: the form above, or ISO 8601 with seconds, an optional fraction of up to
// six digits, and "Z" or an offset "+HH:MM"; nullopt otherwise.
std::optional<std::int64_t> lire(std::string_view texte);
// "YYYY-MM-DD" of a time, in UTC.
std::string date(std::int64_t us);
// Reads the `n` characters of `t` from `debut` as a number of fixed width into `v`: false, `v`
// untouched, when one of them is not a digit or `t` is too short.
bool lire_chiffres(std::string_view t, std::size_t debut, std::size_t n, int& v);
// "YYYY-MM-DD" of a real day of the calendar.
bool date_valide(const std::string& t);

}  // namespace temps

}  // namespace instance
