#pragma once
// The import engine base: what every kind of list shares. A kind states its class-level values in
// a static descriptor (readable before any engine exists, so that the offer of imports asks
// `permis` and `disponible` without building one) and gives the two required hooks, `juger` and
// `ecritures`. The base reads a table into judged lines (`analyser`), finds the year, the class and
// the identifier a line names, and `executer` runs an analysed import through an `ecrire` callable.

#include "regles/importation/importation.h"
#include "regles/tableur/tableur_lecture.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace importation {

class Moteur;

// The rights of the signed-in user on this workstation; none means not restricted.
using Droits = std::optional<QSet<QString>>;
// Which file column (0-based) feeds which column key; read in this order.
using Association = QMap<int, QString>;
// (rang, total): the 0-based position of a row or line, and how many there are.
using Progression = std::function<void(int, int)>;
// Builds the engine of a kind for one mirror, year, user's rights and options.
using Fabrique = std::function<std::unique_ptr<Moteur>(Connu& connu, const QString& annee, const Droits& droits,
                                                       const Json& options)>;

// The factory of an engine class whose constructor takes (connu, annee, droits, options).
template <class M> Fabrique fabrique_de() {
    return
        [](Connu& connu, const QString& annee, const Droits& droits, const Json& options) -> std::unique_ptr<Moteur> {
            return std::make_unique<M>(connu, annee, droits, options);
        };
}

// The class-level values of one kind, shared by all its engines.
struct Descripteur {
    const tableur::TypeImport* type_import = nullptr;
    QString ressource;   // catalogue code of the records the kind's lines create or update
    QStringList droits;  // one of these rights lets a user run the import of the kind
    // A listed column is offered only to a user holding one of its rights.
    QMap<QString, QStringList> colonnes_restreintes;
    // What the school must know for the kind to be offered at all; none: always.
    std::function<bool(Connu&)> disponibilite;
    Fabrique fabrique;

    // True for unrestricted rights; otherwise whether the user holds one of the kind's rights.
    bool permis(const Droits& droits_utilisateur) const;
    bool disponible(Connu& connu) const;
    // The kind's engine (none when the kind has no factory).
    std::unique_ptr<Moteur> fabriquer(Connu& connu, const QString& annee = {}, const Droits& droits_utilisateur = {},
                                      const Json& options = Json()) const;
};

// The descriptor of the engine class M: its kind, the records its lines write, the rights that
// run it, what the school must know for it to be offered (none: always), and M's own factory.
template <class M>
Descripteur descripteur_de(const tableur::TypeImport& type_import, const QString& ressource, const QStringList& droits,
                           std::function<bool(Connu&)> disponibilite = {}) {
    Descripteur d;
    d.type_import = &type_import;
    d.ressource = ressource;
    d.droits = droits;
    d.disponibilite = std::move(disponibilite);
    d.fabrique = fabrique_de<M>();
    return d;
}

// The classes of one year: by exact key, by lax key, and all of them by name (code points).
struct IndexClasses {
    std::map<QString, std::vector<Json>> exactes;
    std::map<QString, std::vector<Json>> laches;
    std::vector<Json> toutes;
};

// A search of a year or a class: the row found, or none and one French sentence.
using Trouvaille = std::pair<std::optional<Json>, QString>;

class Moteur {
public:
    // An empty or null `options` becomes an empty object of this engine's own; reads nothing.
    Moteur(const Descripteur& descripteur, Connu& connu, const QString& annee = {}, const Droits& droits = std::nullopt,
           const Json& options = Json());
    virtual ~Moteur();
    Moteur(const Moteur&) = delete;
    Moteur& operator=(const Moteur&) = delete;

    const Descripteur& descripteur() const { return descripteur_; }
    const tableur::TypeImport& type_import() const { return *descripteur_.type_import; }

    // The columns of the kind in their order, less the restricted ones this user may not see.
    QList<tableur::Colonne> colonnes() const;
    bool permis_a(const QStringList& droits) const;
    // The keys the import supplies without a file column.
    virtual QSet<QString> fournies() const;
    // The required columns, offered to this user, that neither the file nor the import provides.
    virtual QList<tableur::Colonne> manquantes(const Association& association) const;

    // One read and judged line per row of the table, in the order of the file; `progression`
    // hears of rows 0, 50, 100… once each is judged. Nothing is written.
    Lecture analyser(const tableur::Tableau& tableau, const Association& association,
                     const Progression& progression = {});

    // Builds the kind's indexes of the mirror; called once at the start of every analysis.
    virtual void preparer();
    // Decides the status, target, duplicate, proposal and plan of a read line.
    virtual void juger(LigneLue& ligne) = 0;
    // One error « <label> : obligatoire, et vide ici. » per empty value among `cles`, in their
    // order; a refused cell is not reported again.
    void exiger(LigneLue& ligne, const QStringList& cles) const;

    Trouvaille trouver_annee(const tableur::Valeur& valeur);
    // The year's label, or « l'année choisie » for a year the school does not have.
    QString libelle_annee(const QString& annee);
    // Built on the first question about the year, then kept.
    const IndexClasses& classes(const QString& annee);
    Trouvaille trouver_classe(const QString& nom, const QString& annee);

    // The writes of the line for the action, in sending order.
    virtual QList<Ecriture> ecritures(LigneLue& ligne, const QString& action) = 0;
    // A new version-4 UUID, stored in the line's plan under "identifiant".
    QString nouvel_identifiant(LigneLue& ligne) const;
    // The identifier of the object the line designates: the earlier line's created one, or the
    // matched mirror row's; "" when nothing is designated.
    QString identifiant_de(const LigneLue& ligne, const LignesDeLaLecture& lignes) const;
    // The same through the map the run gave the line.
    QString identifiant_de(const LigneLue& ligne) const;

    Connu& connu;
    QString annee;
    Droits droits_poste;
    Json options;

private:
    const Descripteur& descripteur_;
    std::map<QString, IndexClasses> index_classes_;
};

// Whether a value read from a cell is empty: none, an empty text or list, false, zero.
bool vide(const std::optional<tableur::ValeurLue>& valeur);
// The text a read value holds ("" for anything that is not a text).
QString texte_lu(const std::optional<tableur::ValeurLue>& valeur);

// The similarity of two names: twice the characters of the matching blocks (the longest common
// block first, earliest in `a` then in `b`, then again on each side) over both lengths, in code
// points.
double similarite(const QString& a, const QString& b);
// The name of `noms` most similar to `nom`, at least 0.6, the last in code-point order on a tie;
// "" when none is.
QString nom_proche(const QString& nom, const QStringList& noms);

// ---- Running an import ----

// What became of one write handed to `ecrire`.
enum class Resultat {
    pris,        // the server took it at once
    garde,       // kept on this workstation, to leave when the server answers again
    a_renvoyer,  // the server could not take it now (5xx, 408, 429): to send again
    refuse,      // the school's server refused it
};
struct Reponse {
    Resultat resultat = Resultat::pris;
    QString raison;  // the refusal's reason, or the sentence of the status to send again
};
using Ecrire = std::function<Reponse(const Ecriture&)>;

// Asked before each line of a run: true stops the run there, between two lines.
using Arret = std::function<bool()>;

// The lines to create that leave empty a value the school's form of the kind's records requires
// (a plain value read from a column of the kind, not a reference an engine resolves nor a value
// the import supplies) are put in error, « Date de naissance : obligatoire, et vide ici. », as the
// server would refuse them; a line that updates a known record is left as it is.
void exiger_le_formulaire(Lecture& lecture, const Moteur& moteur);

// Runs the analysed import line after line in the order of the file, the user's choices deciding
// the duplicates (`actions` by line number, then `action_par_defaut`, then the line's proposal),
// and notes what became of every line. Each line is counted once: created, updated, ignored, in
// error, kept for later (`differees`) or to send again (`a_renvoyer`). `seulement`, when given,
// names the lines to run (the others are neither run nor noted; an earlier line's identifier is
// still found); `progression` then counts those lines only. When `arreter` answers true before a
// line, the run ends there: the lines run so far are noted and counted, the others of the run
// noted « Non importée » (`non_importees`), and the balance says it was interrupted. A failure
// (an Erreur, or any other exception) of a line ends the run the same way, that line and the
// following ones « Non importée », with the failure's sentence in `echec`.
Bilan executer(Moteur& moteur, Lecture& lecture, const Ecrire& ecrire, const QMap<int, QString>& actions = {},
               const QString& action_par_defaut = {}, const Progression& progression = {}, const Arret& arreter = {},
               const std::optional<QSet<int>>& seulement = std::nullopt);

// How many lines a run with these choices (as `executer` takes them) writes: every line that is
// not in error, less the duplicates it ignores.
int lignes_a_ecrire(const Lecture& lecture, const QMap<int, QString>& actions = {},
                    const QString& action_par_defaut = {});

}  // namespace importation
