// The pages a resource screen opens that belong to a domain above it: the class council, the
// journal entry, the import page, the weekly-slot form. Each domain registers its own under a
// key; the screen asks for the key and never names the domain. Registered by an explicit call
// when the workstation starts (the frame, the tests' entry), never by a static initialiser.
#pragma once

#include "socle/json.h"

#include <QString>

#include <functional>

namespace formulaire {
class FormulaireRessource;
}
namespace modale {
class Page;
}
namespace ressource {
class EcranRessource;
}

namespace pages_ouvertes {

// The keys the resource screen asks for.
inline const QString CONSEIL = QStringLiteral("conseil");    // the class council of a report card's class
inline const QString ECRITURE = QStringLiteral("ecriture");  // a new journal entry
inline const QString IMPORT = QStringLiteral("import");      // the import page of the screen's resource
inline const QString CRENEAU = QStringLiteral("creneau");    // the form of a weekly slot

// What a page is opened from: the screen, the row it is about and the defaults of a new record
// (null when none).
struct Depart {
    ressource::EcranRessource& ecran;
    Json ligne = Json();
    Json defauts = Json();
};

// Opens the page of its key over the screen and returns it; null when it had nothing to show
// (it says why in the screen's banner when there is something to say).
using Ouvreur = std::function<modale::Page*(const Depart& depart)>;
// Makes the form of a resource whose form is special, not yet open: the screen wires and opens it.
using FabriqueDeFormulaire = std::function<formulaire::FormulaireRessource*(const Depart& depart)>;

// Registers (or replaces) the page of `cle`.
void inscrire(const QString& cle, Ouvreur ouvreur);
// Registers (or replaces) the form of the special form `cle`.
void inscrire_formulaire(const QString& cle, FabriqueDeFormulaire fabrique);

// Whether a domain registered the page of `cle`.
bool inscrite(const QString& cle);
// Opens the page of `cle` from `depart`: null when none is registered or it showed nothing.
modale::Page* ouvrir(const QString& cle, const Depart& depart);
// The form of the special form `cle`, not yet open: null when none is registered.
formulaire::FormulaireRessource* formulaire(const QString& cle, const Depart& depart);

}  // namespace pages_ouvertes
