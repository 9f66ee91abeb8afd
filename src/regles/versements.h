// What a pupil owes instalment by instalment and what his payments cover of it: the one rule the
// instance's cash desk, the pupil's record, the class's payments and the workstation's local copy
// all apply, so that every screen reads the same months as paid, partly paid or late.
#pragma once

#include <cstddef>
#include <vector>

namespace versements {

// The schooling less the discount (kept between 0 and the schooling) in `n` equal months, the
// remainder on the last, so that the months add up to the year.
std::vector<long long> mensualites(long long scolarite, long long remise, std::size_t n);

// What is left of each instalment of one enrolment (`dus`, in their order: the registration fees,
// then each billed month) once its settled payments are applied. Each payment goes first to the
// instalment it names (`nommes`: what was paid naming each one, up to its due); whatever an
// instalment takes beyond its due, and whatever names none of them (`paye` is all the
// enrolment's settled payments), goes to the instalments still open, in their order. Their sum
// is the enrolment's dues less its payments, never below zero.
std::vector<long long> restes(const std::vector<long long>& dus, const std::vector<long long>& nommes, long long paye);

}  // namespace versements
