#pragma once
// The PDFs the instance serves (receipts and row documents, the timetable): pages of text lines
// drawn with IBM Plex Sans, the packaged font embedded whole as a TrueType program under the
// Identity-H encoding, with a ToUnicode map, so that every character of French text (œ, ’, …, €,
// the narrow no-break space of « 125 000 ») is drawn as it is and the text layer reads back as
// written. A character the font does not hold is drawn as its empty box and still reads back.

#include <string>
#include <vector>

namespace instance::pdf_texte {

// A line of text: its baseline starts at (x, y), in points from the page's lower left corner.
struct Texte {
    double x = 0;
    double y = 0;
    double taille = 10;  // the font size, in points
    std::string utf8;
};
using Page = std::vector<Texte>;

// An A4 portrait document of these pages (one empty page when there are none), titled `titre`.
std::string document(const std::vector<Page>& pages, const std::string& titre = {});

// The advance of a text at a font size, in points.
double largeur(const std::string& utf8, double taille);

}  // namespace instance::pdf_texte
