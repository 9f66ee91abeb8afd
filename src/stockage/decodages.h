// A measure of the work on rows, for the tests and the benchmarks: how many rows of resources this
// process decoded from JSON so far. Counted are each row a pulled batch or page brings, as it is
// taken apart for storing; each row whose stored text SQLite reads again to fill a column; and
// each row read back from the mirror (a list, a record, a search text or a list of years made
// again). A row of a first download counts once.
#pragma once

namespace miroir {

// Safe on any thread; only ever grows.
long long lignes_decodees();

}  // namespace miroir
