// The resources the demo instance serves: their names, the fields a creation must carry, the
// kind and choices of each field, where each display field comes from (`classe_nom` from the
// `nom` of the referenced class, `type_libelle` from the label of a choice) and whether a row
// belongs to one school and one school year. Everything else in the instance reads this table
// through `Schema` only, so that the workstation's own catalogue can take its place.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace instance {

using Choix = std::vector<std::pair<std::string, std::string>>;  // code, label

enum class Genre {
    texte,
    texte_long,
    markdown,
    entier,
    decimal,
    date,
    date_facultative,
    heure,
    booleen,
    choix,
    ref,
    refs,
    photo
};

struct Champ {
    std::string cle;
    Genre genre = Genre::texte;
    bool requis = false;
    bool lecture_seule = false;    // shown by the workstation, never written by it
    bool creation_seule = false;   // set when the row is created, never changed afterwards
    bool systeme = false;          // not a form field: the school or year the instance keeps on every row
    std::string cible;             // the referenced resource (ref, refs)
    std::string cle_cible = "id";  // the key of the referenced row the field holds
    Choix choix;                   // the codes a choice (or a list of codes) accepts
    std::string defaut;            // the code a new row starts with when the body has none
    int decimales = 2;             // digits of a decimal, which the instance serves as text
};

// A display field: `cle` is computed from the field `champ` of the same row. When `champ` is a
// reference, the value is the key `lu` of the referenced row; when it is a choice, its label.
// An empty `champ` is the full name made of the first name and the name.
struct Affichage {
    std::string cle;
    std::string champ;
    std::string lu;
};

struct Proprietes {
    bool par_ecole = true;   // each row belongs to one school
    bool par_annee = false;  // each row belongs to one school year
    bool creation = true;
    bool modification = true;
    bool suppression = true;
    bool lecture_seule = false;  // rows are written by the instance only
    // Rows created by a page of the workstation rather than by the resource form: created
    // although the form offers no creation, with the fields the form only shows.
    bool creation_par_le_poste = false;
    // Keys the schema does not declare are written as they are sent; false: only its fields.
    bool champs_libres = true;
};

struct Ressource {
    std::string nom;
    Proprietes proprietes;
    std::vector<Champ> champs;
    std::vector<Affichage> affichages;

    const Champ* champ(std::string_view cle) const;
    bool cree() const { return (proprietes.creation || proprietes.creation_par_le_poste) && !proprietes.lecture_seule; }
    bool modifie() const { return proprietes.modification && !proprietes.lecture_seule; }
    bool supprime() const { return proprietes.suppression && !proprietes.lecture_seule; }
};

// A reference from one resource's field to another resource.
struct Lien {
    const Ressource* source;
    const Champ* champ;
};

class Schema {
public:
    explicit Schema(std::vector<Ressource> ressources);

    // The table of the demo instance, built once.
    static const Schema& demo();

    const Ressource* trouver(std::string_view nom) const;
    // Every resource, referenced ones before those that reference them; among resources free
    // to come, the table's own order.
    const std::vector<const Ressource*>& ordre() const { return ordre_; }
    // The fields of other resources (and of the same one) that point to `nom`.
    const std::vector<Lien>& liens_vers(std::string_view nom) const;

private:
    std::vector<Ressource> ressources_;
    std::map<std::string, const Ressource*, std::less<>> par_nom_;
    std::vector<const Ressource*> ordre_;
    std::map<std::string, std::vector<Lien>, std::less<>> liens_;
};

namespace schema {

// The label of `code` among `choix`, "" when it is not there.
std::string libelle(const Choix& choix, std::string_view code);

// The payment modes every instance may accept.
const Choix& modes_de_paiement();

}  // namespace schema

}  // namespace instance
