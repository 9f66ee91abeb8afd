// What the workstation registers once at start, by an explicit call rather than a static
// initialiser (a static library drops the objects nothing references): the pages each domain
// opens from a resource screen.
#pragma once

namespace inscriptions {

// Registers the class council and the weekly-slot form (teacher screens), the journal entry
// (office screens) and the import page. Calling it again changes nothing.
void inscrire_les_pages();

}  // namespace inscriptions
