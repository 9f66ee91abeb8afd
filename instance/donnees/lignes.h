// The rows of every resource, in one table: each row is kept whole as the JSON the instance
// serves, with the few columns that find it again (resource, id, school, year, client
// reference, time of the last change). Deleted rows leave their id, so that a pull of changes
// learns of them.
#pragma once

#include "donnees/schema.h"
#include "serveur/base_sqlite.h"
#include "serveur/temps.h"
#include "socle/json.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace instance {

class Lignes {
public:
    Lignes(Base& base, Temps& temps);

    // The tables, and their indexes unless `index` is false (a seed writes its rows first and
    // builds the indexes at the end, which is much quicker).
    void creer_tables(bool index = true);

    std::optional<Json> lire(std::string_view ressource, std::string_view id);
    // The row whose key `cle` holds `valeur` (a reference by code rather than by id).
    std::optional<Json> chercher(std::string_view ressource, std::string_view cle, std::string_view valeur);
    std::optional<Json> par_reference(std::string_view ressource, std::string_view reference);
    // Every row of a resource (small resources only: schools, years, books).
    std::vector<Json> toutes(std::string_view ressource);
    bool existe(std::string_view ressource, std::string_view id);

    // Writes the row (insert, or replace keeping its place in the list), after setting its
    // `updated_at` to a new time-stamp. The row must hold a text `id`.
    void ecrire(std::string_view ressource, Json& ligne);
    // Adds a new row stamped `modifie_us` (the seed, before the indexes exist).
    void inserer(std::string_view ressource, Json& ligne, std::int64_t modifie_us);
    // Removes the row and remembers its id for the pulls of changes.
    void supprimer(std::string_view ressource, std::string_view id);
    // Whether some row of `source` points to `id` through the field `cle` (a reference or a
    // list of references), not counting the row `sauf` itself.
    bool reference(std::string_view source, std::string_view cle, bool liste, std::string_view id,
                   std::string_view sauf);

    // The rows of `source` that point to `id` through the field `cle` (a reference or a list).
    std::vector<Json> referencants(std::string_view source, std::string_view cle, bool liste, std::string_view id);

    // The file a row holds under `cle` (a photo sent by a client), in base64; none when the row
    // holds no sent file there.
    void poser_fichier(std::string_view ressource, std::string_view id, std::string_view cle, std::string_view base64);
    std::optional<std::string> fichier(std::string_view ressource, std::string_view id, std::string_view cle);

    // Whether the rows of `ressource` may name, beside their school, the other schools they are of
    // (a family whose children were in several schools of the group, under `ecoles`): a school's
    // rows then take them in too, in pages, counts and batches.
    static bool de_plusieurs_ecoles(std::string_view ressource) { return ressource == "parents"; }

    struct Filtre {
        std::optional<std::int64_t> depuis_us;  // rows changed at or after
        std::optional<std::string> ecole;       // rows of that school and rows of no school
        // Rows whose `classe` is one of these (none: no row); nullopt: every class.
        std::optional<std::vector<std::string>> classes;
    };
    struct Page {
        std::int64_t total = 0;             // rows the filter gives, all pages together
        std::string resultats;              // the JSON array of the rows, as stored
        std::int64_t nombre = 0;            // rows in this page
        std::optional<std::int64_t> apres;  // cursor of the next page, none on the last
    };
    Page page(std::string_view ressource, const Filtre& filtre, std::int64_t apres, int taille);
    struct Lot {
        std::string resultats;     // the JSON array of the rows, as stored
        std::int64_t nombre = 0;   // rows in this batch
        std::int64_t dernier = 0;  // cursor of the batch's last row (the one given when empty)
        bool encore = false;       // rows remain after it
    };
    // Where rows lie: of these schools (their column `ecole`) and of these years (their column
    // `annee`); none given, any.
    struct Dans {
        const std::vector<std::string>* ecoles = nullptr;
        const std::set<std::string>* annees = nullptr;
    };
    // Of each row of a resource that lies `dans`, in the order of the rows, an object of the keys
    // `cles` only, each as the row holds it (null when it has none): a view reads a few keys of
    // thousands of rows without decoding them whole.
    std::vector<Json> extraits(std::string_view ressource, const std::vector<std::string>& cles, const Dans& dans);
    // The rows of a resource that lie `dans`, whole, in the order of the rows.
    std::vector<Json> toutes_dans(std::string_view ressource, const Dans& dans);
    // How many rows of a resource lie `dans`.
    std::int64_t compter_dans(std::string_view ressource, const Dans& dans);

    // The rows of a resource after the cursor `apres`, `taille` at most, in the order of the
    // pages, without filter.
    Lot suite(std::string_view ressource, std::int64_t apres, int taille);
    // How many rows of the resource lie after the cursor `apres`; with `ecoles`, only the rows of
    // those schools and of no school.
    std::int64_t compter(std::string_view ressource, std::int64_t apres = 0,
                         const std::vector<std::string>* ecoles = nullptr);
    // The ids deleted since `depuis_us` (of the school and of no school), `max` at most.
    std::vector<std::string> supprimes(std::string_view ressource, const Filtre& filtre, int max);

    // The latest time-stamp in the base (rows and deletions), 0 for an empty base.
    std::int64_t derniere_estampille();

    // How many rows of a resource lie in a school (`par` "ecole") or name a reference in their
    // `lien` column (`par` "lien", for the pupils: their class), for the resources counted
    // (`eleves`, `documents-delivres`): kept with each write, read in one step.
    std::int64_t nombre(std::string_view ressource, std::string_view par, std::string_view valeur);

    // Every row, every deletion and every figure written beside them gone (a base seeded again).
    void vider();

    // The rows of `source` whose `lien` column (the reference that resource is most looked up by)
    // is one of `ids`, in the order of the rows.
    std::vector<Json> lies(std::string_view source, const std::vector<std::string>& ids);
    // The rows of `ressource` that name the pupil `eleve`, in the order of the rows: his enrolments
    // (`inscriptions`), his absences (`absences`), the parents whose `enfants` list him (`parents`);
    // found by an index, never by reading the resource's rows.
    std::vector<Json> du_pupille(std::string_view ressource, std::string_view eleve);
    // The enrolments of the school `ecole` and year `annee` in another class now whose changes of
    // class (`paliers`) name the class `classe`, whole, in the order of the rows: found by the
    // stays kept beside them, never by decoding the year's enrolments.
    std::vector<Json> partis_de_la_classe(std::string_view ecole, std::string_view annee, std::string_view classe);

    // Beside the rows of a few resources, the values the office's views sum, in typed columns of
    // tables of their own, written and removed with each row (so that a view asks SQL for its
    // sums rather than decoding every row):
    //   sommes_versements (id, ecole, annee, inscription, statut, type_paiement, montant, mois, an,
    //                      date_paiement)                       of `encaissements`;
    //   sommes_inscriptions (id, ecole, annee, eleve, classe, statut, frais, scolarite, remise,
    //                        date_inscription, eleve_nom, classe_nom) of `inscriptions`;
    //   sommes_absences (id, ecole, annee, eleve, date)          of `absences`;
    //   enfants (parent, eleve)                                  the `enfants` list of `parents`.
    // Texts are the row's text (a string only, else ""), identifiers its text form (`texte_id`),
    // amounts and numbers whole numbers (0 when the row has none); `ecole` and `annee` are those of
    // the table `lignes`.

private:
    void enregistrer(std::string_view ressource, Json& ligne, std::int64_t us, bool remplacer);
    void ecrire_sommes(std::string_view ressource, const Json& ligne);
    void effacer_sommes(std::string_view ressource, std::string_view id);
    // The school's head count is to be made again at its next reading.
    void oublier_le_compte(const std::string& ecole);
    void oublier_le_compte_si_change(const std::string& id, const std::string& ecole, const std::string& annee,
                                     const Json& ligne);
    // Adds `n` to the counts of a row of a counted resource (its school, its `lien`).
    void compter_ligne(std::string_view ressource, const std::optional<std::string>& ecole,
                       const std::optional<std::string>& lien, int n);

    Base& base_;
    Temps& temps_;
};

// A new random identifier (UUID version 4, lower case).
std::string nouvel_identifiant();

// The text form of an id or code held by a field: a text as it is, a whole number in digits,
// "" for anything else.
std::string texte_id(const Json& valeur);

}  // namespace instance
