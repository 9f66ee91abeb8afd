// The documents of rows and groups the catalogue names (a report card, a pupil card, a delivered
// certificate, the class record, a receipt, a payslip, a transcript; the report cards of a class
// for a period, the cards of a class), served as small PDF files that name the row or the group,
// by the resource's reading rights; and the image files of document templates.
#pragma once

#include "serveur/routeur.h"
#include "donnees/services.h"

#include <string>
#include <vector>

namespace instance {

// A one-page PDF (A4, Helvetica) holding a title and lines of text, valid for any reader.
std::string pdf_simple(const std::string& titre, const std::vector<std::string>& lignes);

namespace routes {
// Every row and group document path of the catalogue. Registered before the generic rows, whose
// addresses they would otherwise fall under.
void documents(Routeur& routeur, Services& services);
} // namespace routes

} // namespace instance
