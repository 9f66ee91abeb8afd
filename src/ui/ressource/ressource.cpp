/*
 * Turns the rows a load left in `toutes` into the table the person sees, and keeps the buttons in
 * step with rights and selection. Typing passes through _sur_recherche, and _filtrer narrows and
 * sorts the rows into `lignes`, then has the table, the map and the charts drawn and the count
 * line written. Each row's rank in `toutes` travels with it, so that cells prepared beside the
 * window can be shown without being made again. Long lists are worked on through lecture::a_cote,
 * so flags and a load number settle what happens when another filtering or a load arrives
 * meanwhile. A change of selection rebuilds `courants` and `courant`, from which _appliquer_droits
 * sets the buttons.
 */
#include "ui/ressource/ressource.h"
#include "ui/ressource/pages_ouvertes.h"
#include "ui/ressource/ressource_interne.h"

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "socle/texte.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/kit/lecture.h"
#include "ui/kit/occupation.h"
#include "ui/kit/tableau.h"
#include "ui/kit/vignettes.h"
#include "ui/ressource/filtre.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <set>

namespace ressource {

using interne::droits_du_catalogue;

namespace {

const Json NUL = Json();

// The search text of one value: empty for none, an empty text, zero, false or an empty list.
void ajouter_au_texte(QString& texte, const Json& valeur) {
    // The blank goes in before the value is judged, so two neighbouring values never run together:
    // "ab" then "cd" gives "ab cd", and a search for "bc" does not match across them.
    if (!texte.isEmpty()) texte.append(QLatin1Char(' '));
    if (valeurs::vide(valeur)) return;
    if (valeur.is_string()) {
        texte.append(QString::fromUtf8(valeur.get_ref<const std::string&>()));
        return;
    }
    texte.append(valeurs::texte(valeur));
}

// A text that reads whole as a number in machine notation (ASCII digits, a point, an exponent,
// blanks around): "nan" and "inf" stay texts, a decimal comma too.
std::optional<double> nombre_machine(const std::string& t) {
    // Built once, since sorting asks this of each text value. " 12.5 ", ".5" and "1e3" pass;
    // "12,5" and "1.2.3" do not.
    static const QRegularExpression motif(
        QStringLiteral("\\A\\s*[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\s*\\z"));
    const QString q = QString::fromUtf8(t);
    if (!motif.match(q).hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern does not bound the size: "1e999" matches but overflows, `ok` is then false, and
    // the value is sorted as a text.
    const double v = q.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

// ---- Small functions of the component --------------------------------------------------------

bool CleDeTri::operator<(const CleDeTri& autre) const {
    // Numbers (group 0) come before texts (group 1) whatever they hold; within a group only that
    // group's own field is compared.
    if (groupe != autre.groupe) return groupe < autre.groupe;
    if (groupe == 0) return nombre < autre.nombre;
    return valeurs::comparer(texte, autre.texte) < 0;
}

bool CleDeTri::operator==(const CleDeTri& autre) const {
    return groupe == autre.groupe && (groupe == 0 ? nombre == autre.nombre : texte == autre.texte);
}

// Reduces a value to something comparable across mixed types. The number 12 and the text "12" get
// the same key, so "9" sorts before "10"; a boolean becomes the text "1" or "0"; null and an empty
// text share the default key.
CleDeTri _cle_de_tri(const Json& valeur) {
    if (valeur.is_null() || (valeur.is_string() && valeur.get_ref<const std::string&>().empty())) return {};
    if (valeur.is_boolean()) return {1, 0.0, valeur.get<bool>() ? QStringLiteral("1") : QStringLiteral("0")};
    if (valeur.is_number()) return {0, valeur.get<double>(), QString()};
    if (valeur.is_string())
        if (const auto n = nombre_machine(valeur.get_ref<const std::string&>())) return {0, *n, QString()};
    return {1, 0.0, texte::plat(valeur)};
}

// The text for a person to read, unlike the sort key: true gives "oui" here and "1" in
// _cle_de_tri.
QString _texte(const Json& valeur) {
    if (valeur.is_null()) return QString();
    if (valeur.is_boolean()) return valeur.get<bool>() ? QStringLiteral("oui") : QStringLiteral("non");
    if (valeur.is_string()) return QString::fromUtf8(valeur.get_ref<const std::string&>());
    return valeurs::texte(valeur);
}

namespace {
// A static inside a function is built at its first use, so the folder can be set or read without
// depending on the order in which files initialise their globals.
QString& dossier_de_configuration() {
    static QString dossier;
    return dossier;
}
}  // namespace

// Holds for the whole process and for later calls only: nothing is read again here.
void poser_le_dossier_de_configuration(const QString& dossier) { dossier_de_configuration() = dossier; }

// An empty answer means that no choice is known: no entry, a null one, or a configuration that
// could not be read. A stored false is a choice and comes back as false, which
// _vue_d_ensemble_ouverte needs to tell the two apart.
std::optional<bool> vue_d_ensemble_choisie(const QString& nom) {
    const QString dossier = dossier_de_configuration();
    try {
        const config::Configuration c = config::charger(dossier);
        if (c.graphiques.is_object()) {
            const auto it = c.graphiques.find(nom.toStdString());
            if (it != c.graphiques.end() && !it->is_null()) return !valeurs::vide(*it);
        }
    } catch (...) {
    }
    return std::nullopt;
}

// The remembered choice wins over the resource's own default, in both directions: a stored false
// keeps the charts closed even where the resource opens them.
bool _vue_d_ensemble_ouverte(const ressources::Ressource& r) {
    return vue_d_ensemble_choisie(r.nom).value_or(r.graphiques_ouverts());
}

// Loads the configuration afresh and changes one entry, so the other resources' choices and the
// other settings are written back as they were read.
void _garder_la_vue_d_ensemble(const QString& nom, bool ouverte) {
    const QString dossier = dossier_de_configuration();
    try {
        config::Configuration c = config::charger(dossier);
        Json graphiques = c.graphiques.is_object() ? c.graphiques : Json::object();
        const auto it = graphiques.find(nom.toStdString());
        // Nothing is written when the same boolean is already stored; a value of another type is
        // replaced by a real boolean.
        if (it != graphiques.end() && it->is_boolean() && it->get<bool>() == ouverte) return;
        graphiques[nom.toStdString()] = ouverte;
        c.graphiques = graphiques;
        config::enregistrer(c, dossier);
    } catch (...) {
        // The choice is simply not remembered.
    }
}

// The construction is in ressource_barre.cpp, the reading of the mirror in ressource_chargement.cpp.

// ---- Search and filter -----------------------------------------------------------------------

const std::vector<QString>& EcranRessource::textes_de(const std::vector<Json>& source) {
    // The list is recognised by its address, not its content: pass the member itself. A copy of
    // the complete rows would be taken for `toutes` and fill the wrong cache.
    const bool completes = _toutes_completes && &source == &*_toutes_completes;
    std::vector<QString>& textes = completes ? textes_completes_ : textes_toutes_;
    bool& prets = completes ? textes_completes_prets_ : textes_toutes_prets_;
    // The size is only a second check. A row changed in place, or other columns over as many rows,
    // leaves it equal, so whoever makes such a change must lower the matching flag.
    if (prets && textes.size() == source.size()) return textes;
    std::vector<std::string> cles;
    for (const auto& [cle, titre] : colonnes()) cles.push_back(cle.toStdString());
    textes = textes_plies(source, cles);
    prets = true;
    return textes;
}

// The result runs parallel to `source`: _filtrer reads the text of rank i to judge the row of rank
// i.
std::vector<QString> EcranRessource::textes_plies(const std::vector<Json>& source,
                                                  const std::vector<std::string>& cles) {
    std::vector<QString> textes(source.size());
    QString tampon;
    for (size_t i = 0; i < source.size(); ++i) {
        tampon.clear();
        for (const std::string& cle : cles) ajouter_au_texte(tampon, valeurs::champ(source[i], cle));
        // Flattened by the same function as the words searched for, so both sides are compared in
        // one form.
        textes[i] = texte::plat(tampon);
    }
    return textes;
}

namespace {

// Whether every rank of `rangs` is below `n` (each row is one of the `n` first ones).
bool rangs_dans(const std::vector<size_t>& rangs, size_t n) {
    return std::all_of(rangs.begin(), rangs.end(), [n](size_t r) { return r < n; });
}

// While the person types in the search field, the table follows each pause of the typing and the
// charts only its end: they are drawn again once no key came for this long.
constexpr int GRAPHIQUES_APRES_LA_FRAPPE_MS = 700;

}  // namespace

// With the focus in the field, a key only restarts the pause timer, so a burst of keys leads to
// one filtering. A text set without the focus is filtered at once.
void EcranRessource::_sur_recherche(const QString& texte_) {
    if (recherche->hasFocus()) {
        _minuteur_recherche->start();
        // Still typing: the charts wait on.
        if (QTimer* g = _minuteur_des_graphiques; g && g->isActive()) g->start();
        return;
    }
    _filtrer(texte_);
}

// One matcher per word, made once per filtering: QStringMatcher prepares its skip table when
// built, which pays off over thousands of rows.
std::vector<QStringMatcher> EcranRessource::Tamis::chercheurs() const {
    std::vector<QStringMatcher> r;
    for (const QString& m : mots) r.emplace_back(m);
    return r;
}

// All the words must be found, in any order and anywhere in the text, so two words may come from
// two different columns. Without words every row passes, even with no text; with words, a missing
// text is refused.
bool EcranRessource::Tamis::a_les_mots(const std::vector<QStringMatcher>& chercheurs_, const QString* texte_) {
    for (const QStringMatcher& c : chercheurs_)
        if (!texte_ || c.indexIn(*texte_) < 0) return false;
    return true;
}

// The columns add up and the values of one column are alternatives: with A or B ticked in one
// column and C in another, a row needs (A or B) and C. The comparison is on the text shown, not on
// the stored value.
bool EcranRessource::Tamis::passe_les_filtres(const Json& ligne) const {
    for (const auto& [cle, valeurs_] : filtres)
        if (!valeurs_.contains(valeur_affichee(types, cle, ligne))) return false;
    return true;
}

EcranRessource::Tamis EcranRessource::_tamis() const {
    return Tamis{valeurs::mots(texte::plat(recherche->text())), filtres, _types};
}

// Rebuilds `lignes` from scratch, then redraws everything that depends on them. `texte_` may be
// dropped: when the call is put off, the filtering made later reads the search field again.
void EcranRessource::_filtrer(const QString& texte_) {
    // A load reads beside the window: it filters with the field's text once its rows are there.
    if (_chargement_a_cote) return;
    // One flag is enough however many calls arrive meanwhile: they become a single filtering, made
    // with the filters, sort and text of that later moment.
    if (_dessin_a_cote || _filtrage_a_cote) {
        _filtrage_differe = true;
        return;
    }
    _minuteur_recherche->stop();
    // Made now: a filtering asked before is this one.
    _filtrage_differe = false;
    const QStringList mots = valeurs::mots(texte::plat(texte_));
    // What a load prepared beside the window: the rows' copy, for this filtering only, and the
    // cells of `toutes`, kept for the view.
    std::optional<std::vector<Json>> copie;
    if (_preparees) {
        // The prepared rows serve only if their count still matches `toutes`. The cells are kept
        // either way, as _cellules_de_toutes_pour judges them again before each use.
        if (_preparees->lignes.size() == toutes.size()) copie = std::move(_preparees->lignes);
        _preparees->lignes.clear();
        _cellules_de_toutes = std::move(_preparees);
        _preparees.reset();
    }
    // A cut table searches every row: read beside the window when they are not held yet, the
    // search made again over them when they come; meanwhile over the first rows.
    if (!mots.isEmpty() && _tronque() && !_toutes_completes) _lire_les_toutes_plus_tard();
    // The complete rows are used only for a search; without words a cut table keeps to its first
    // rows, even when the others are held.
    const bool completes = !mots.isEmpty() && _tronque() && _toutes_completes;
    const std::vector<Json>& source = completes ? *_toutes_completes : toutes;
    // The first rows of every row read with them are those of `toutes`.
    const size_t dans_toutes = !completes || _completes_prolongent_toutes ? toutes.size() : 0;
    // Points into a cache of the screen, filled here so that `filtrer` has only to read it.
    const std::vector<QString>* textes = mots.isEmpty() ? nullptr : &textes_de(source);
    const Tamis tamis{mots, filtres, _types};
    // A long list is narrowed, sorted and its cells made beside the window; a short one here, its
    // cells by the drawing.
    const bool a_cote = miroir && !par_eleve && std::max(source.size(), toutes.size()) >= FILTRAGE_A_COTE_DES;
    const ressources::Paires cols = colonnes();
    std::vector<QString> types;
    for (const auto& [cle, titre] : cols) types.push_back(_types.value(cle));
    const bool cellules_de_toutes = _cellules_de_toutes_pour(cols, types);
    struct Filtrees {
        std::vector<Json> lignes;
        std::vector<size_t> origine;  // each row's rank in `toutes`, when it is one of them
        tableau::ModeleDeCellules::Cellules cellules;
    };
    // Copied so that a click on a header while the rows are sorted beside the window cannot change
    // the order halfway.
    const std::pair<QString, bool> tri_ = tri;
    const bool par_eleve_ = par_eleve;
    const QString libelle = ressource.libelle_ligne;
    const auto filtrer = [&]() {
        Filtrees f;
        if (mots.isEmpty()) {
            if (copie)
                f.lignes = std::move(*copie);
            else
                f.lignes = toutes;
            f.origine.resize(f.lignes.size());
            // Without a search, row i is simply row i of `toutes`; the filters and the sort below
            // then carry these ranks along.
            for (size_t i = 0; i < f.origine.size(); ++i) f.origine[i] = i;
        } else {
            const std::vector<QStringMatcher> chercheurs = tamis.chercheurs();
            // Stops as soon as MAX_LIGNES rows hold the words. That limit is counted before the
            // column filters and the sort, which work on the rows gathered here.
            for (size_t i = 0; i < source.size() && f.lignes.size() < static_cast<size_t>(miroir::MAX_LIGNES); ++i) {
                if (!Tamis::a_les_mots(chercheurs, &(*textes)[i])) continue;
                f.lignes.push_back(source[i]);
                f.origine.push_back(i < dans_toutes ? i : HORS_DE_TOUTES);
            }
        }
        if (!tamis.filtres.empty()) {
            // Rows and ranks are thinned out together: from here to the drawing, entry i of one
            // must describe entry i of the other.
            std::vector<Json> gardees;
            std::vector<size_t> origines;
            for (size_t i = 0; i < f.lignes.size(); ++i) {
                if (!tamis.passe_les_filtres(f.lignes[i])) continue;
                gardees.push_back(std::move(f.lignes[i]));
                origines.push_back(f.origine[i]);
            }
            f.lignes = std::move(gardees);
            f.origine = std::move(origines);
        }
        trier_les_lignes(f.lignes, &f.origine, tri_, par_eleve_);
        if (a_cote) {
            // When the load's cells can serve every row kept, none are made: _dessiner_tableau
            // applies the same test and takes them by rank.
            if (!(cellules_de_toutes && rangs_dans(f.origine, toutes.size())))
                f.cellules =
                    std::make_shared<const std::vector<tableau::Cellule>>(cellules_de(f.lignes, cols, types, libelle));
        }
        return f;
    };
    Filtrees f;
    if (a_cote) {
        // Remembered before the work starts: a different number afterwards means that a load has
        // replaced the rows this result was drawn from.
        const quint64 pour = _numero_de_chargement;
        _filtrage_a_cote = true;
        try {
            f = lecture::a_cote(*miroir, [&](miroir::Miroir&) { return filtrer(); });
        } catch (...) {
            // Lowered on failure too, otherwise every later filtering would be put off and never
            // made.
            _filtrage_a_cote = false;
            throw;
        }
        _filtrage_a_cote = false;
        if (pour != _numero_de_chargement) {
            // A load came meanwhile: these rows are another view's; its own filtering is made now.
            lecture::liberer_a_cote(*miroir, std::move(f));
            // The call just below answers whatever was asked meanwhile; leaving the flag up would
            // record a request already served. It passes the guard above because _filtrage_a_cote
            // is down again.
            _filtrage_differe = false;
            _filtrer(recherche->text());
            return;
        }
    } else {
        f = filtrer();
    }
    // Rows, ranks and cells must all be in place before the drawing, which reads the three
    // together. The old rows are set aside first, so that a long list can be handed over to be
    // freed beside the window.
    std::vector<Json> anciennes = std::move(lignes);
    lignes = std::move(f.lignes);
    if (a_cote) lecture::liberer_a_cote(*miroir, std::move(anciennes));
    _origine_des_lignes = std::move(f.origine);
    _cellules_des_lignes = std::move(f.cellules);
    _dessiner_tableau();
    // Ranks and cells are good for this one drawing. Kept longer, they could be matched with other
    // rows by a redraw that does not come from here.
    _origine_des_lignes.reset();
    _cellules_des_lignes.reset();
    // Returns without the map, the charts and the count line: the call made here draws them for
    // the newer rows.
    if (_filtrage_differe) {
        // Asked while the rows were narrowed beside the window (every row came, a timer ran out):
        // made now over what the screen holds.
        _filtrage_differe = false;
        _filtrer(recherche->text());
        return;
    }
    _dessiner_carte();
    QTimer* minuteur = _minuteur_des_graphiques;
    // Only a search being typed delays the charts; once the field is emptied they are drawn at
    // once, and a delayed drawing is cancelled.
    if (recherche->hasFocus() && !mots.isEmpty()) {
        // Typed: the charts are drawn once the typing stops.
        if (!minuteur) {
            minuteur = _minuteur_des_graphiques = new QTimer(this);
            minuteur->setSingleShot(true);
            minuteur->setInterval(GRAPHIQUES_APRES_LA_FRAPPE_MS);
            connect(minuteur, &QTimer::timeout, this, [this] { _dessiner_graphique(); });
        }
        minuteur->start();
    } else {
        if (minuteur) minuteur->stop();
        _dessiner_graphique();
    }
    tableau::dire_si_vide(tableau, lignes.empty() ? _pourquoi_vide(texte_, mots.isEmpty()) : QString());

    const long long n = static_cast<long long>(lignes.size());
    QString ligne =
        QString::number(n) + QLatin1Char(' ') + (par_eleve ? QStringLiteral("élève") : QStringLiteral("ligne"));
    if (n > 1) ligne += QLatin1Char('s');
    const bool coupe = _tronque();
    // For a cut table the total is the real one, not the number of rows held: 40 matches out of
    // 3200 read "40 lignes sur 3200". Zero and one stay singular, and the total is left out when
    // every row is shown.
    const long long tout = coupe ? _total : static_cast<long long>(toutes.size());
    if (n != tout) ligne += QStringLiteral(" sur ") + QString::number(tout);
    if (coupe && mots.isEmpty()) ligne += QStringLiteral(" — cherchez pour voir les autres");
    // Counted over `toutes`, so rows still to be sent are announced even when the search or a
    // filter hides them.
    long long locales = 0;
    for (const Json& l : toutes)
        if (valeurs::champ(l, "_local") == true) ++locales;
    if (locales > 0) ligne += QStringLiteral(" · ") + QString::number(locales) + QStringLiteral(" à envoyer");
    preciser(ligne);
}

// The causes are tried from the widest to the narrowest: no row at all, for lack of rights or of
// data, then the search, then the filters. With both a search and a filter set, the search is
// named.
QString EcranRessource::_pourquoi_vide(const QString& recherche, bool sans_recherche) const {
    const QString aucun = par_eleve ? QStringLiteral("Aucun élève") : ressource.aucun();
    if (toutes.empty()) {
        if (!ressource.lisible_par(droits_du_catalogue(droits)))
            return QStringLiteral("Votre compte ne peut pas lire « ") + ressource.titre + QStringLiteral(" ».");
        return aucun + QStringLiteral(" pour l'instant.");
    }
    if (!sans_recherche)
        return aucun + QStringLiteral(" ne correspond à « ") + recherche.simplified() + QStringLiteral(" ».");
    return aucun + QStringLiteral(" pour ce filtre.");
}

// Gives the filters the very text the cell shows. An empty cell becomes filtre::VIDE, so that "no
// value" can be chosen like any other.
QString EcranRessource::valeur_affichee(const QHash<QString, QString>& types, const QString& cle, const Json& ligne) {
    const QString t = tableau::cellule_pour(cle, valeurs::champ(ligne, cle.toStdString()), types.value(cle)).texte;
    return t.isEmpty() ? filtre::VIDE : t;
}

QString EcranRessource::_valeur_affichee(const QString& cle, const Json& ligne) const {
    return valeur_affichee(_types, cle, ligne);
}

void EcranRessource::_trier() { _trier(lignes); }

void EcranRessource::_trier(std::vector<Json>& lignes, std::vector<size_t>* suivants) const {
    trier_les_lignes(lignes, suivants, tri, par_eleve);
}

// Computes one key per row, sorts the keys with their ranks, then moves each row once. It reads
// nothing from the screen, so _filtrer can run it beside the window with its own copy of the sort.
void EcranRessource::trier_les_lignes(std::vector<Json>& lignes, std::vector<size_t>* suivants,
                                      const std::pair<QString, bool>& tri, bool par_eleve) {
    if (tri.first.isEmpty() || lignes.size() < 2) return;
    // In the view by pupil, the mean column is sorted on the row's `_moyenne` field rather than on
    // the column's own key.
    const std::string cle =
        par_eleve && tri.first == QLatin1String("moyenne") ? std::string("_moyenne") : tri.first.toStdString();
    std::vector<std::pair<CleDeTri, size_t>> cles;
    cles.reserve(lignes.size());
    for (size_t i = 0; i < lignes.size(); ++i) cles.emplace_back(_cle_de_tri(valeurs::champ(lignes[i], cle)), i);
    const bool descendant = tri.second;
    std::stable_sort(cles.begin(), cles.end(), [descendant](const auto& a, const auto& b) {
        // Descending swaps the operands instead of reversing the result, so rows with equal keys
        // keep their former order both ways. Negating the comparison would make equal keys each
        // precede the other, which std::stable_sort does not allow.
        return descendant ? b.first < a.first : a.first < b.first;
    });
    std::vector<Json> triees;
    triees.reserve(lignes.size());
    // Each rank occurs once, so no row is moved twice. Values 30, 10, 20 give the ranks 1, 2, 0.
    for (const auto& [k, i] : cles) triees.push_back(std::move(lignes[i]));
    lignes = std::move(triees);
    // Companion entries follow the same ranks: 5, 6, 7 become 6, 7, 5 in that example. A list of
    // another length is left untouched, since its entries cannot be paired with the rows.
    if (suivants && suivants->size() == cles.size()) {
        std::vector<size_t> ordonnes;
        ordonnes.reserve(cles.size());
        for (const auto& [k, i] : cles) ordonnes.push_back((*suivants)[i]);
        *suivants = std::move(ordonnes);
    }
}

// ---- Drawing ---------------------------------------------------------------------------------

bool EcranRessource::_cellules_de_toutes_pour(const ressources::Paires& cols, const std::vector<QString>& types) const {
    // The cells are valid only for the row storage, columns and types they were made with, hence
    // the comparison of addresses. The count must also agree: 200 rows of 6 columns need 1200
    // cells.
    return _cellules_de_toutes && _cellules_de_toutes->cellules && _cellules_pour == toutes.data() &&
           _cellules_de_toutes->colonnes == cols && _cellules_de_toutes->types == types &&
           _cellules_de_toutes->cellules->size() == toutes.size() * static_cast<size_t>(cols.size());
}

// Expects `lignes` to be final. The ranks and ready cells set by _filtrer are optional: without
// them the cells are made here, more slowly but from the same function.
void EcranRessource::_dessiner_tableau() {
    const ressources::Paires& cols = colonnes();
    // The widths are fitted below, from the first rows: the header must not size its sections to
    // their whole content first, column after column, over thousands of rows.
    if (!tableau->property(tableau::PROPRIETE_REGLE_A_LA_MAIN).toBool())
        tableau->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A new drawing chooses no row: the selection state follows through the table's signal.
    tableau->clearSelection();
    QStringList a_chercher;
    // These positions and waiting pictures belong to the previous drawing; kept, they would point
    // at rows that now show something else.
    _cellules_d_image.clear();
    _vignettes_a_poser.clear();
    std::vector<QString> types;
    for (const auto& [cle, titre] : cols) types.push_back(_types.value(cle));
    // The cells made beside the window by the load for the rows of `toutes`, when they were made
    // for these columns and types, are shown where they are, in the drawing's order; otherwise
    // the shown rows' cells are made here.
    const size_t n = static_cast<size_t>(cols.size());
    // The cells are written in the table's font of the moment, as its style sheet set it.
    tableau->modele()->poser_police(tableau->font());
    // One rank missing or out of range rules out the load's cells for the whole table, as the
    // model takes its cells from a single source.
    const bool toutes_de_toutes = _origine_des_lignes && _origine_des_lignes->size() == lignes.size() &&
                                  rangs_dans(*_origine_des_lignes, toutes.size());
    if (toutes_de_toutes && _cellules_de_toutes_pour(cols, types)) {
        // The ranks give the order: with ranks 4 and 0, the first line shown takes the cells of
        // row 4 of `toutes` and the second those of row 0.
        tableau->modele()->remplacer(_cellules_de_toutes->cellules, *_origine_des_lignes);
    } else if (_cellules_des_lignes && _cellules_des_lignes->size() == lignes.size() * n) {
        // Made beside the window by the filtering, for these rows and columns.
        tableau->modele()->remplacer(_cellules_des_lignes);
    } else {
        tableau->modele()->remplacer(std::make_shared<const std::vector<tableau::Cellule>>(
            cellules_de(lignes, cols, types, ressource.libelle_ligne)));
    }
    tableau::ModeleDeCellules* modele = tableau->modele();
    std::vector<tableau::Cellule> premiere;
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const Json& ligne = lignes[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(n); ++c) {
            const tableau::Cellule* cellule = modele->cellule(r, c);
            if (!cellule) continue;
            if (r == 0) premiere.push_back(*cellule);
            if (cellule->image.isEmpty()) continue;
            // Every position of an address is noted, because several rows may share a picture that
            // arrives later, once for all of them.
            _cellules_d_image[cellule->image].append({r, c});
            // The first rows' pictures now, the others' read from disk a slice at a time.
            if (r >= VIGNETTES_TOUT_DE_SUITE) {
                _vignettes_a_poser.push_back({r, c, cellule->image});
            } else if (const std::optional<QPixmap> p = _vignettes()->vignette(cellule->image)) {
                modele->poser_icone(r, c, QIcon(*p));
            } else {
                a_chercher << cellule->image;
            }
        }
        if (valeurs::champ(ligne, "_local") == true) modele->poser_infobulle(r, 0, A_ENVOYER);
    }
    if (!a_chercher.isEmpty() && client) _vignettes()->demander(a_chercher);
    if (!_vignettes_a_poser.empty()) {
        if (!_minuteur_vignettes) {
            _minuteur_vignettes = new QTimer(this);
            // An interval of zero fires on each turn of the event loop, so painting and input get
            // their turn between two slices of pictures.
            _minuteur_vignettes->setInterval(0);
            connect(_minuteur_vignettes, &QTimer::timeout, this, [this] { _poser_des_vignettes(); });
        }
        _minuteur_vignettes->start();
    }
    if (!premiere.empty()) modele->aligner_entete(premiere);
    // Columns are hidden before the widths are fitted, so that the fit is made for the columns
    // that remain.
    _masquer_les_vignettes_vides();
    _masquer_l_ecole();
    _ajuster();
}

// `cles` holds the keys of `cols` in the same order, converted once by the caller rather than for
// each row. `types` may be shorter: a column without one gets an empty type. Every cell also
// receives the row's name, empty when the row has none.
void EcranRessource::ajouter_cellules(std::vector<tableau::Cellule>& cellules, const Json& ligne,
                                      const ressources::Paires& cols, const std::vector<std::string>& cles,
                                      const std::vector<QString>& types, const QString& libelle) {
    const Json& valeur_nom = valeurs::champ(ligne, libelle.toStdString());
    const QString nom = valeurs::vide(valeur_nom) ? QString() : _texte(valeur_nom);
    for (size_t c = 0; c < cles.size(); ++c) {
        const QString& cle = cols[static_cast<qsizetype>(c)].first;
        cellules.push_back(tableau::cellule_pour(cle, valeurs::champ(ligne, cles[c]),
                                                 c < types.size() ? types[c] : QString(), cle == libelle, nom));
    }
}

// The cells lie row after row: with 6 columns, row 2, column 3 is at 2 × 6 + 3 = 15. The size
// checks in _dessiner_tableau rest on this layout, so a row must add exactly one cell per column,
// hidden columns included.
std::vector<tableau::Cellule> EcranRessource::cellules_de(const std::vector<Json>& lignes_,
                                                          const ressources::Paires& cols,
                                                          const std::vector<QString>& types, const QString& libelle) {
    std::vector<std::string> cles;
    for (const auto& [cle, titre] : cols) cles.push_back(cle.toStdString());
    std::vector<tableau::Cellule> cellules;
    cellules.reserve(lignes_.size() * cles.size());
    for (const Json& ligne : lignes_) ajouter_cellules(cellules, ligne, cols, cles, types, libelle);
    return cellules;
}

// Made at the first request and kept for the life of the screen. With a mirror, pictures go under
// its folder and account; without one, into a temporary folder.
vignettes::Vignettes* EcranRessource::_vignettes() {
    if (!vignettes) {
        QString dossier, compte;
        if (miroir) {
            dossier = miroir->dossier();
            compte = miroir->compte();
        } else {
            // QTemporaryDir removes its folder when destroyed, so a local object would take it
            // away at the end of this method.
            auto* provisoire = new QTemporaryDir();
            dossier = provisoire->path();
            // The folder lives as long as the screen.
            connect(this, &QObject::destroyed, [provisoire] { delete provisoire; });
        }
        vignettes = new vignettes::Vignettes(client, dossier, this, compte);
        connect(vignettes, &vignettes::Vignettes::prete, this, &EcranRessource::_sur_vignette);
    }
    return vignettes;
}

void EcranRessource::_poser_l_icone(int r, int c, const QString& adresse, const QIcon& icone) {
    tableau::ModeleDeCellules* modele = tableau->modele();
    const tableau::Cellule* cellule = modele->cellule(r, c);
    // The table may have been redrawn since the picture was asked for; the position then holds
    // another picture, or nothing, and is left alone.
    if (!cellule || cellule->image != adresse) return;
    // A picture changes no width: the cell is painted again, the table is not fitted again.
    const bool avant = modele->blockSignals(true);
    modele->poser_icone(r, c, icone);
    // The former state is restored rather than set to false, so a caller that had already blocked
    // the signals keeps them blocked. The cell must then be repainted by hand, as the model
    // announced nothing.
    modele->blockSignals(avant);
    tableau->viewport()->update(tableau->visualRect(modele->index(r, c)));
}

// Handles at most 100 waiting pictures per turn of the timer: 250 take three turns, of 100, 100
// and 50, and the last one stops the timer. Those not at hand count as well, and are asked for
// together at the end.
void EcranRessource::_poser_des_vignettes() {
    constexpr size_t PAR_TOUR = 100;
    QStringList a_chercher;
    size_t faites = 0;
    while (!_vignettes_a_poser.empty() && faites < PAR_TOUR) {
        // Taken by value, because pop_front destroys the entry these names would otherwise refer
        // to.
        const auto [r, c, adresse] = _vignettes_a_poser.front();
        _vignettes_a_poser.pop_front();
        ++faites;
        if (const std::optional<QPixmap> p = _vignettes()->vignette(adresse))
            _poser_l_icone(r, c, adresse, QIcon(*p));
        else
            a_chercher << adresse;
    }
    if (!a_chercher.isEmpty() && client) _vignettes()->demander(a_chercher);
    if (_vignettes_a_poser.empty() && _minuteur_vignettes) _minuteur_vignettes->stop();
}

// An address that the present drawing does not use has no position here, so a late picture changes
// nothing.
void EcranRessource::_sur_vignette(const QString& adresse, const QPixmap& pixmap) {
    const QIcon icone(pixmap);
    for (const auto& [r, c] : _cellules_d_image.value(adresse)) _poser_l_icone(r, c, adresse, icone);
}

// Falls back to the first column when the label column is not shown, as _colonne_de then gives -1.
int EcranRessource::_colonne_etiree() const { return std::max(_colonne_de(ressource.libelle_ligne), 0); }

int EcranRessource::_colonne_de(QStringView cle) const {
    const ressources::Paires& cols = colonnes();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].first == cle) return c;
    return -1;
}

// Looks at `toutes`, not at the rows shown, so a picture column does not come and go as the person
// searches. A column that has since received a value is shown again.
void EcranRessource::_masquer_les_vignettes_vides() {
    const ressources::Paires& cols = colonnes();
    for (int c = 0; c < cols.size(); ++c) {
        const QString& cle = cols[c].first;
        if (cle != QLatin1String("photo") && cle != QLatin1String("logo") && cle != QLatin1String("favicon") &&
            _types.value(cle) != QLatin1String("photo"))
            continue;
        const std::string k = cle.toStdString();
        const bool rempli = std::any_of(toutes.cbegin(), toutes.cend(),
                                        [&k](const Json& l) { return !valeurs::vide(valeurs::champ(l, k)); });
        tableau->setColumnHidden(c, !rempli);
        if (rempli) tableau->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
    }
}

void EcranRessource::_masquer_l_ecole() {
    // The school a row belongs to, when the form does not choose it, is a column only over
    // several schools: the rows of one school read the same without it.
    if (ressource.champ(u"ecole")) return;
    const ressources::Paires& cols = colonnes();
    for (int c = 0; c < cols.size(); ++c) {
        if (cols[c].first != QLatin1String("ecole_nom")) continue;
        QSet<QString> ecoles;
        // When the loaded request names one school, the set stays empty and the column is hidden
        // without reading the rows. Otherwise the reading stops at the second distinct school,
        // which is enough to show it.
        if (ecole_lue(demande_chargee_.ecole).isEmpty())
            for (const Json& l : toutes) {
                if (const QString e = valeurs::texte_de(l, "ecole"); !e.isEmpty()) ecoles.insert(e);
                if (ecoles.size() > 1) break;
            }
        tableau->setColumnHidden(c, ecoles.size() < 2);
    }
}

// Widths set by hand are kept: no drawing or resizing fits the columns again after that.
void EcranRessource::_ajuster() {
    if (tableau->property(tableau::PROPRIETE_REGLE_A_LA_MAIN).toBool()) return;
    tableau::ajuster(tableau, _colonne_etiree());
}

void EcranRessource::resizeEvent(QResizeEvent* evenement) {
    EcranMetier::resizeEvent(evenement);
    if (tableau && tableau->rowCount() > 0) _ajuster();
}

// ---- Rights and selection --------------------------------------------------------------------

QString EcranRessource::figee_par_l_annee() const {
    // An empty text means that the year freezes nothing; any other is the reason, which
    // _appliquer_droits shows as a tooltip. A page opened under a parent is not held back here.
    if (filtre_parent.is_object() && !filtre_parent.empty()) return QString();
    if (!annees::FIGEES_A_LA_CLOTURE.contains(ressource.nom)) return QString();
    return client ? annees::lecture_seule(*client) : QString();
}

// Sets every button from the rights, the frozen year and the selection, so it must run again
// whenever one of them changes; _sur_selection does so for the last.
void EcranRessource::_appliquer_droits() {
    const ressources::Ressource& r = ressource;
    const ressources::Droits d = droits_du_catalogue(droits);
    bool peut_creer = r.modifiable_par(d) && !r.lecture_seule && r.ecriture_servie(capacites);
    // The year is asked about only when writing would otherwise be allowed, so a person without
    // the right never sees a button greyed out because of the year.
    const QString fige = peut_creer ? figee_par_l_annee() : QString();
    peut_creer = peut_creer && fige.isEmpty();
    const bool peut = peut_creer && !par_eleve;
    const bool choisi = !courant.isEmpty();
    const bool plusieurs = courants.size() > 1;
    const QString compte = QStringLiteral(" (") + QString::number(courants.size()) + QLatin1Char(')');

    if (bouton_fiche_eleve) {
        bouton_fiche_eleve->setVisible(par_eleve);
        bouton_fiche_eleve->setEnabled(choisi && courants.size() == 1);
    }
    // In a frozen year the creation button stays visible but disabled, with the reason as its
    // tooltip, while import, editing and deletion disappear.
    bouton_nouveau->setVisible((peut_creer || !fige.isEmpty()) && r.creation);
    bouton_nouveau->setEnabled(fige.isEmpty());
    bouton_nouveau->setToolTip(!fige.isEmpty() ? fige : bouton_nouveau->property("infobulle_nouveau").toString());
    if (bouton_importer) bouton_importer->setVisible(peut && r.creation);
    bouton_modifier->setVisible(peut && !r.champs.isEmpty() && r.modification);
    // Editing takes exactly one row; deletion takes several and then shows how many, as in
    // "Supprimer (3)".
    bouton_modifier->setEnabled(choisi && !plusieurs);
    bouton_supprimer->setVisible(peut && r.suppression);
    bouton_supprimer->setEnabled(choisi);
    bouton_supprimer->setText(plusieurs ? QStringLiteral("Supprimer") + compte : QStringLiteral("Supprimer"));
    // An action on the list works without a selection and never shows a count; the others need at
    // least one row.
    for (const auto& [action, b] : std::as_const(boutons_actions)) {
        b->setVisible(action->permise_a(d) && !par_eleve && fige.isEmpty());
        b->setEnabled(choisi || action->sur_la_liste());
        b->setText(plusieurs && !action->sur_la_liste() ? action->libelle + compte : action->libelle);
    }
    if (bouton_conseil) bouton_conseil->setVisible(peut_creer && !par_eleve);
    for (QPushButton* b : {bouton_pdf, bouton_pdf_groupe, bouton_fiche}) {
        if (!b) continue;
        b->setVisible(!par_eleve);
        b->setEnabled(choisi && !plusieurs);
    }
    if (!boutons_enfants.isEmpty()) {
        QSet<QString> lisibles;
        for (const ressources::Ressource* e :
             ressources::disponibles(capacites ? capacites->ressources : QStringList(), d))
            lisibles.insert(e->nom);
        for (const auto& [nom, b] : std::as_const(boutons_enfants)) {
            b->setVisible(lisibles.contains(nom) && !par_eleve);
            b->setEnabled(choisi && !plusieurs);
        }
    }
}

// The selection comes cell by cell: a row of 6 visible columns gives 6 indexes. The set reduces
// them to rows in screen order, so `courant` is the topmost row chosen, whatever the order of the
// clicks.
void EcranRessource::_sur_selection() {
    std::set<int> rangs;
    if (QItemSelectionModel* s = tableau->selectionModel())
        for (const QModelIndex& i : s->selectedIndexes()) rangs.insert(i.row());
    courants.clear();
    for (int r : rangs)
        if (r >= 0 && r < static_cast<int>(lignes.size()))
            courants << valeurs::texte_de(lignes[static_cast<size_t>(r)], "id");
    courant = courants.isEmpty() ? QString() : courants.first();
    if (carte_positions && !courant.isEmpty()) carte_positions->eclairer(courant);
    _appliquer_droits();
}

// Points into `lignes`, so it holds only until the next filtering. Null is normal: nothing is
// chosen, or the chosen row is no longer among those shown.
const Json* EcranRessource::ligne_courante() const {
    if (courant.isEmpty()) return nullptr;
    for (const Json& l : lignes)
        if (valeurs::texte_de(l, "id") == courant) return &l;
    return nullptr;
}

// The state follows from the table's selection, not from a direct assignment. An identifier that
// the present search or filters hide counts as unknown and leaves nothing selected.
void EcranRessource::selectionner(const QString& identifiant) {
    for (size_t r = 0; r < lignes.size(); ++r) {
        if (valeurs::texte_de(lignes[r], "id") == identifiant) {
            tableau->clearSelection();
            tableau->selectRow(static_cast<int>(r));
            return;
        }
    }
    tableau->clearSelection();
    // A selection already empty emits nothing: the state still follows.
    _sur_selection();
}

// ---- Gestures of later modules: wired, and nothing yet -----------------------------------------

bool EcranRessource::ouvrir_le_conseil() {
    // The council of a whole class for one period, from the report cards only, and from the mirror.
    if (ressource.nom != QLatin1String("bulletins") || !miroir || !pages_ouvertes::inscrite(pages_ouvertes::CONSEIL))
        return false;
    const Json* choisie = ligne_courante();
    // Copied, as the pointer would dangle if the rows were replaced while the page opens. Without
    // a selection the page receives a null value.
    const Json ligne = choisie ? *choisie : Json();
    occupation::occupe(this, QStringLiteral("Ouverture du conseil de classe…"), false, [&] {
        pages_ouvertes::ouvrir(pages_ouvertes::CONSEIL, {*this, ligne});
    });
    return true;
}

// ---- Factory and child pages -----------------------------------------------------------------

QString nom_d_ecran(const ressources::Ressource& r) {
    // Dashes become underscores: "a-b" gives "Ecran_a_b".
    QString nom = r.nom;
    nom.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QStringLiteral("Ecran_") + nom;
}

ecran::Fabrique fabriquer(const ressources::Ressource& ressource) {
    // The factory keeps the address, not a copy: the resource must outlive it and each later call.
    // A temporary passed here would leave it dangling.
    const ressources::Ressource* r = &ressource;
    return [r](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        auto* e = new EcranRessource(*r, client, capacites, cache);
        e->setObjectName(nom_d_ecran(*r));
        return static_cast<ecran::EcranMetier*>(e);
    };
}

// The child pages are in ressource_enfants.cpp.
// The writing half (forms, record windows, saving, deletion) is in ressource_ecriture.cpp.

}  // namespace ressource
