/*
 * Joins the entry tables into one list with an index by name, both built on first use and then
 * shared for the life of the program. Most other functions answer questions about an entry: who
 * may see it, what its rows are called, which charts it has. The charts form a second lazy table,
 * checked against a test laid from above, either while it is built or when the test arrives later.
 * The last functions work on rows and forms, giving defaults, finding empty required fields and
 * filling display columns through a reader the caller passes in.
 */
#include "catalogue/ressources.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"

#include <stdexcept>

namespace ressources {

// The entry tables, one function per family of resources, in catalogue order.
namespace tables {
QList<Ressource> vie_scolaire();
QList<Ressource> personnes();
QList<Ressource> annee_et_finances();
QList<Ressource> etablissement();
QList<Ressource> paie_et_comptabilite();
QList<Ressource> universite();
QList<Ressource> universite_vie();
// A list of pairs keeps the table's order, which noms_des_series relies on and a QHash would lose.
QList<std::pair<QString, QList<Graphe>>> graphes();
QSet<QString> graphes_replies();
QHash<QString, Singulier> singuliers();
}  // namespace tables

namespace {

// Rights test: anyone when the person's rights are unknown or the record names none;
// otherwise one name in common.
bool permis(const QStringList& exiges, const Droits& personne) {
    // Unknown rights differ from an empty list of rights: the first passes every test, the second
    // passes only where nothing is required.
    if (!personne || exiges.isEmpty()) return true;
    for (const QString& droit : exiges)
        if (personne->contains(droit)) return true;
    return false;
}

// A value a required field must not have: absent, null, blank text, empty list or object.
bool sans_valeur(const Json& valeur) {
    if (valeur.is_null()) return true;
    if (valeur.is_string()) return valeurs::sans_blancs(json::chaine(valeur)).isEmpty();
    if (valeur.is_array() || valeur.is_object()) return valeur.empty();
    // Numbers and booleans always count as values, so an amount of 0 or an unticked box satisfies
    // a required field.
    return false;
}

// The index points at the elements of `catalogue` itself, so the list must not grow or be detached
// once `par_nom` is filled.
struct Table {
    QList<Ressource> catalogue;
    QHash<QString, const Ressource*> par_nom;
};

const Table& table() {
    static const Table t = [] {
        Table t;
        t.catalogue += tables::vie_scolaire();
        t.catalogue += tables::personnes();
        t.catalogue += tables::annee_et_finances();
        t.catalogue += tables::etablissement();
        t.catalogue += tables::paie_et_comptabilite();
        t.catalogue += tables::universite();
        t.catalogue += tables::universite_vie();
        // Runs after the last append, because growing the list can move its elements and leave
        // these pointers dangling. Returning the table is harmless to them: a moved QList keeps
        // its buffer. A name present twice is found as its later entry.
        for (const Ressource& r : t.catalogue) t.par_nom.insert(r.nom, &r);
        return t;
    }();
    return t;
}

}  // namespace

Json Champ::valeur_initiale(QDate aujourdhui) const {
    switch (defaut_calcule) {
    case Calcul::libelle_annee: return json::depuis(defaut_libelle_annee(aujourdhui));
    case Calcul::debut_annee: return json::depuis(defaut_debut_annee(aujourdhui));
    case Calcul::fin_annee: return json::depuis(defaut_fin_annee(aujourdhui));
    case Calcul::aucun: break;
    }
    // Reached only without a computed default, which therefore wins over `defaut` when a field has
    // both.
    return defaut;
}

bool Action::permise_a(const Droits& personne) const { return permis(droits, personne); }

Affichage Affichage::reference(QString cle, QString source, QString ref, QString champ, QString ref_cle) {
    return {.cle = std::move(cle),
            .origine = Origine::reference,
            .source = std::move(source),
            .ref = std::move(ref),
            .champ = std::move(champ),
            .ref_cle = std::move(ref_cle)};
}

Affichage Affichage::choix(QString cle, QString source) {
    return {.cle = std::move(cle), .origine = Origine::choix, .source = std::move(source)};
}

Affichage Affichage::serveur(QString cle, QString source) {
    return {.cle = std::move(cle), .origine = Origine::serveur, .source = std::move(source)};
}

bool Ressource::lisible_par(const Droits& personne) const { return permis(droits_lecture, personne); }

bool Ressource::offerte_a(const Droits& personne) const {
    // An empty `droits_lecture` makes the entry readable by anyone, so the second test matters
    // only then: an account holding just « familles » can read such a list but is not offered it.
    // Unknown rights pass both tests.
    return lisible_par(personne) && (!droits_lecture.isEmpty() || permis(CADRE, personne));
}

bool Ressource::fiche_lisible_par(const Droits& personne) const {
    if (fiche.isEmpty()) return false;
    // The emptiness guard is needed because permis accepts everyone on an empty list; without it,
    // an entry naming no record rights would open its records to people refused by
    // `droits_lecture`.
    return lisible_par(personne) || (!droits_fiche.isEmpty() && permis(droits_fiche, personne));
}

bool Ressource::modifiable_par(const Droits& personne) const { return permis(droits_ecriture, personne); }

bool Ressource::ecriture_servie(std::optional<long long> revision) const {
    if (revision_ecriture == 0) return true;
    if (!revision) return true;
    if (*revision <= 0) return true;  // unknown: the server decides
    // With a `revision_ecriture` of 12, a declared 11 is refused and 12 accepted; 0, a negative
    // number or no revision at all has already been accepted above.
    return *revision >= revision_ecriture;
}

const QList<Graphe>& Ressource::graphiques() const {
    // A static empty list, so that the reference returned for an entry without charts outlives the
    // call.
    static const QList<Graphe> aucun;
    const auto& graphes = GRAPHES();
    const auto it = graphes.constFind(nom);
    return it == graphes.constEnd() ? aucun : *it;
}

bool Ressource::graphiques_ouverts() const { return !GRAPHES_REPLIES().contains(nom); }

const Singulier& Ressource::singulier() const {
    static const QHash<QString, Singulier> table = tables::singuliers();
    static const Singulier aucun_nom{};
    const auto it = table.constFind(nom);
    return it == table.constEnd() ? aucun_nom : *it;
}

QString Ressource::titre_nouveau() const {
    const Singulier& s = singulier();
    // A form of its own (an action's) is titled by its name.
    if (s.nom.isEmpty()) return titre;
    if (s.feminin) return QStringLiteral("Nouvelle ") + s.nom;
    // Before a vowel, the masculine adjective is « nouvel ».
    const QChar premiere = s.nom.normalized(QString::NormalizationForm_D).front().toLower();
    // Decomposition has split an accented initial into its letter and its accent, so « école » is
    // tested as « e » and gives « Nouvel ». Taking the first character is valid because an empty
    // noun has already returned.
    const bool voyelle = QStringLiteral("aeiouy").contains(premiere);
    return (voyelle ? QStringLiteral("Nouvel ") : QStringLiteral("Nouveau ")) + s.nom;
}

QString Ressource::aucun() const {
    const Singulier& s = singulier();
    if (s.nom.isEmpty()) return QStringLiteral("Aucune ligne");
    return (s.feminin ? QStringLiteral("Aucune ") : QStringLiteral("Aucun ")) + s.nom;
}

const Champ* Ressource::champ(QStringView cle) const {
    // The first match wins, and the pointer returned lives only as long as this entry's own list.
    for (const Champ& c : champs)
        if (c.cle == cle) return &c;
    return nullptr;
}

const Affichage* Ressource::affichage(QStringView cle) const {
    for (const Affichage& a : affichages)
        if (a.cle == cle) return &a;
    return nullptr;
}

const Action* Ressource::action(QStringView libelle) const {
    for (const Action& a : actions)
        if (a.libelle == libelle) return &a;
    return nullptr;
}

const QList<Ressource>& CATALOGUE() { return table().catalogue; }

const QHash<QString, const Ressource*>& PAR_NOM() { return table().par_nom; }

const Ressource* trouver(QStringView nom) { return PAR_NOM().value(nom.toString(), nullptr); }

namespace {

SerieConnue serie_connue = nullptr;
// Null until GRAPHES has succeeded once; it lets a test laid afterwards reach the charts without
// building them.
const QHash<QString, QList<Graphe>>* graphes_construits = nullptr;

}  // namespace

void verifier_les_series(const QHash<QString, QList<Graphe>>& graphes) {
    if (!serie_connue) return;
    for (auto it = graphes.cbegin(); it != graphes.cend(); ++it)
        for (const Graphe& g : it.value())
            if (!serie_connue(g.serie))
                throw std::logic_error(QStringLiteral("Le graphique « %1 » de « %2 » nomme la série « %3 », "
                                                      "que le produit ne définit pas.")
                                           .arg(g.titre, it.key(), g.serie)
                                           .toStdString());
}

void poser_le_controle_des_series(SerieConnue connue) {
    // Laid before the check, since verifier_les_series reads this variable. If the check throws,
    // the new test stays in place. A null test turns checking off.
    serie_connue = connue;
    if (graphes_construits) verifier_les_series(*graphes_construits);
}

const QHash<QString, QList<Graphe>>& GRAPHES() {
    static const QHash<QString, QList<Graphe>> graphes = [] {
        QHash<QString, QList<Graphe>> h;
        for (auto& [nom, liste] : tables::graphes()) h.insert(nom, liste);
        // A throw here leaves the static uninitialised, so the exception reaches the caller and
        // the next call builds and checks again.
        verifier_les_series(h);
        return h;
    }();
    graphes_construits = &graphes;
    return graphes;
}

const QSet<QString>& GRAPHES_REPLIES() {
    static const QSet<QString> replies = tables::graphes_replies();
    return replies;
}

QStringList noms_des_series() {
    QStringList noms;
    // Reads the raw table instead of GRAPHES, which keeps the order and does not run the series
    // check: the names can be listed even when one of them is unknown to the laid test.
    for (auto& [nom, liste] : tables::graphes())
        for (const Graphe& g : liste)
            if (!noms.contains(g.serie)) noms.append(g.serie);
    return noms;
}

QList<const Ressource*> disponibles(const QStringList& servies, const Droits& droits) {
    const QSet<QString> servis(servies.cbegin(), servies.cend());
    QList<const Ressource*> gardees;
    // Walking the catalogue rather than `servies` gives catalogue order whatever order the server
    // used, and ignores unknown or repeated served names. The pointers stay valid, as the table is
    // static.
    for (const Ressource& r : CATALOGUE())
        if (servis.contains(r.nom) && r.lisible_par(droits)) gardees.append(&r);
    return gardees;
}

Paires choix_proposes(const Champ& champ) {
    // Bounds only what is offered at entry: remplir_affichages looks labels up in `choix`
    // directly, so a code no longer proposed can still show its label.
    if (champ.choix_filtre == QLatin1String("modes_paiement")) return monnaie::modes_proposes();
    return champ.choix;
}

int rentree_en_cours(QDate aujourdhui) {
    const QDate jour = aujourdhui.isValid() ? aujourdhui : jour_de_l_ecole::aujourdhui();
    // 31 August 2026 gives 2025 and 1 September 2026 gives 2026. From 2025 the defaults become
    // "2025-2026", "2025-10-01" and "2026-06-30". An invalid date has been replaced by today, like
    // a null one.
    return jour.month() >= 9 ? jour.year() : jour.year() - 1;
}

QString defaut_libelle_annee(QDate aujourdhui) {
    const int y = rentree_en_cours(aujourdhui);
    return QString::number(y) + QLatin1Char('-') + QString::number(y + 1);
}

QString defaut_debut_annee(QDate aujourdhui) {
    return QString::number(rentree_en_cours(aujourdhui)) + QStringLiteral("-10-01");
}

QString defaut_fin_annee(QDate aujourdhui) {
    return QString::number(rentree_en_cours(aujourdhui) + 1) + QStringLiteral("-06-30");
}

QStringList champs_manquants(const Ressource& ressource, const Json& corps) {
    QStringList manquants;
    for (const Champ& c : ressource.champs) {
        // A read-only field is never sent, so requiring it would block a form the user has no way
        // to complete.
        if (!c.requis || c.lecture_seule) continue;
        if (sans_valeur(valeurs::champ(corps, json::utf8(c.cle)))) manquants.append(c.cle);
    }
    return manquants;
}

void remplir_affichages(const Ressource& ressource, Json& ligne, const LireReference& lire) {
    if (!ligne.is_object()) return;
    // Columns are filled in list order and each source is read from the row as it then stands, so
    // a column may take an earlier one as its source if it is declared after it.
    for (const Affichage& a : ressource.affichages) {
        const std::string cle = json::utf8(a.cle);
        const Json valeur = valeurs::champ(ligne, json::utf8(a.source));
        switch (a.origine) {
        case Affichage::Origine::reference: {
            // A list or an object is not a single key to look up, so the column keeps what it had.
            if (valeur.is_array() || valeur.is_object()) break;
            if (valeur.is_null() || (valeur.is_string() && valeur.get_ref<const std::string&>().empty())) {
                // Writes an explicit null, clearing any label left from a former reference. Only a
                // truly empty text counts here; a blank one goes on to the lookup.
                ligne[cle] = nullptr;
                break;
            }
            // Without a reader, references are left as they are, while choice labels are still
            // filled.
            if (!lire) break;
            const std::optional<Json> reference = lire(a.ref, a.ref_cle, valeur);
            if (!reference) break;
            const Json& montre = valeurs::champ(*reference, json::utf8(a.champ));
            ligne[cle] = montre;
            break;
        }
        case Affichage::Origine::choix: {
            const Champ* champ = ressource.champ(a.source);
            const QString code = valeur.is_null() ? QString() : valeurs::texte(valeur);
            // Starts from the code itself, which remains when the field is not in the form or the
            // code is not among its choices.
            QString libelle = code;
            if (champ)
                for (const Paire& p : champ->choix)
                    if (p.first == code) {
                        libelle = p.second;
                        break;
                    }
            // An empty result is stored as null, not as an empty text.
            ligne[cle] = libelle.isEmpty() ? Json() : Json(json::utf8(libelle));
            break;
        }
        case Affichage::Origine::serveur: break;
        }
    }
}

}  // namespace ressources
