/*
 * Keeps two separate tables from key to function, one for pages and one for special forms;
 * registering fills them, and opening looks the key up and calls what it finds.
 */
#include "ui/ressource/pages_ouvertes.h"

#include <QHash>

namespace pages_ouvertes {

namespace {

QHash<QString, Ouvreur>& pages() {
    static QHash<QString, Ouvreur> t;
    return t;
}

QHash<QString, FabriqueDeFormulaire>& formulaires() {
    static QHash<QString, FabriqueDeFormulaire> t;
    return t;
}

}  // namespace

void inscrire(const QString& cle, Ouvreur ouvreur) { pages().insert(cle, std::move(ouvreur)); }

void inscrire_formulaire(const QString& cle, FabriqueDeFormulaire fabrique) {
    formulaires().insert(cle, std::move(fabrique));
}

bool inscrite(const QString& cle) { return pages().contains(cle); }

modale::Page* ouvrir(const QString& cle, const Depart& depart) {
    const auto it = pages().constFind(cle);
    // An empty function registered under the key counts as absent, since calling it would throw.
    return it == pages().cend() || !it.value() ? nullptr : it.value()(depart);
}

formulaire::FormulaireRessource* formulaire(const QString& cle, const Depart& depart) {
    if (cle.isEmpty()) return nullptr;
    const auto it = formulaires().constFind(cle);
    return it == formulaires().cend() || !it.value() ? nullptr : it.value()(depart);
}

}  // namespace pages_ouvertes
