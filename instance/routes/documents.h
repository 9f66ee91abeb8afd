// The documents of rows and groups the catalogue names, by the resource's reading rights: pupil
// cards, report cards (one, a class's for a period, the pupil record's current one) and delivered
// certificates drawn from the school's templates (routes/imprimes.h), one page per pupil for a
// group; the class record, receipts (with the amount in figures and in words), payslips and
// transcripts as small PDF files that name the row.
#pragma once

#include "donnees/services.h"
#include "serveur/routeur.h"

#include <string>
#include <vector>

namespace instance {

// A one-page PDF (A4, Helvetica) holding a title and lines of text, valid for any reader.
std::string pdf_simple(const std::string& titre, const std::vector<std::string>& lignes);

namespace routes {
// Every row and group document path of the catalogue. Registered before the generic rows, whose
// addresses they would otherwise fall under.
void documents(Routeur& routeur, Services& services);
}  // namespace routes

}  // namespace instance
