// The lists of the form: the school it is for, the school years, and the rows each reference
// field offers, bounded by the retained years, the chosen class and the school's cycles, with
// the cascade that re-reads them and the sentence an empty list shows.
#include "ui/ressource/formulaire.h"

#include "regles/series/series.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/lecture.h"
#include "ui/kit/selecteur.h"

#include <QComboBox>
#include <QStandardItemModel>

#include <algorithm>
#include <map>
#include <tuple>

namespace formulaire {

using ressources::Champ;

// The form's fixed school wins, then the school list's current choice, then the edited row's own
// "ecole". Once the list exists its answer is final: a choice without data gives an empty string
// and doesn't fall back to the row.
QString FormulaireRessource::ecole_du_formulaire() const {
    if (!ecole.isEmpty()) return ecole;
    if (choix_ecole) {
        const QVariant donnee = choix_ecole->currentData();
        return donnee.isValid() ? donnee.toString() : QString();
    }
    return valeurs::texte_de(ligne, "ecole");
}

// Returns the first reference field on the school years, or null when the resource has none. The
// pointer goes into `ressource.champs`, so it is good only as long as that container is left
// alone.
const Champ* FormulaireRessource::_annee_du_formulaire_champ() const {
    for (const Champ& champ : ressource.champs)
        if (champ.type == QLatin1String("ref") && champ.ref == QLatin1String("annees-scolaires")) return &champ;
    return nullptr;
}

std::vector<Json> FormulaireRessource::_annees(const QString& ecole_) const {
    if (!miroir) return {};
    return miroir->lister(QStringLiteral("annees-scolaires"), ecole_, Json(), QStringLiteral("-date_debut"));
}

// Exactly one active year counts as the open one. With none, or with two flagged at once, the
// answer is empty, because neither could be picked without guessing.
QString FormulaireRessource::_annee_ouverte(const QString& ecole_) const {
    QString ouverte;
    int ouvertes = 0;
    for (const Json& annee : _annees(ecole_))
        if (annees::vrai(valeurs::champ(annee, "est_active"))) {
            ouverte = valeurs::texte_de(annee, "id");
            ++ouvertes;
        }
    return ouvertes == 1 ? ouverte : QString();
}

QString FormulaireRessource::_libelle_annee(const QString& identifiant) const {
    if (!miroir || identifiant.isEmpty()) return {};
    const std::optional<Json> annee = miroir->lire(QStringLiteral("annees-scolaires"), identifiant);
    return annee ? valeurs::texte_de(*annee, "libelle") : QString();
}

// A year being looked at that is not active takes the place of the open year. Its identifier is
// sought for the given school first; failing that, a sole identifier in `ids` is taken, which also
// serves a form whose school is still unknown. With two identifiers and no match, the open year is
// the fallback.
QString FormulaireRessource::_annee_de_creation(const QString& ecole_) const {
    if (!annee_regardee || annee_regardee->active) return _annee_ouverte(ecole_);
    QString identifiant = ecole_.isEmpty() ? QString() : annee_regardee->id_de(ecole_);
    if (identifiant.isEmpty() && annee_regardee->ids.size() == 1) identifiant = annee_regardee->ids.constFirst();
    return identifiant.isEmpty() ? _annee_ouverte(ecole_) : identifiant;
}

// An empty optional means no bound at all, so callers must test it before filtering; a returned
// set is never empty. The order is: the resource's own year field, the year selector, the inactive
// year being looked at, then the active years.
std::optional<QSet<QString>> FormulaireRessource::annees_retenues() const {
    // A resource with its own year field never consults the selector, even when that field is
    // still empty: control then goes straight to the fallbacks further down.
    if (const Champ* propre = _annee_du_formulaire_champ()) {
        const auto* liste = qobject_cast<const QComboBox*>(widget(propre->cle));
        const QString valeur = liste ? liste->currentData().toString() : QString();
        if (!valeur.isEmpty()) return QSet<QString>{valeur};
    } else if (choix_annee) {
        const QString donnee = choix_annee->currentData().toString();
        if (donnee == TOUTES_LES_ANNEES) return std::nullopt;
        if (!donnee.isEmpty()) return QSet<QString>{donnee};
    }
    const QString ecole_ = ecole_du_formulaire();
    const QString creation = _annee_de_creation(ecole_);
    if (!creation.isEmpty() && annee_regardee && !annee_regardee->active) return QSet<QString>{creation};
    QSet<QString> ouvertes;
    // Unlike `_annee_ouverte`, several active years are all kept here: with two of them, rows of
    // both are offered. With none active, the lists are left unbounded instead of being emptied.
    for (const Json& annee : _annees(ecole_))
        if (annees::vrai(valeurs::champ(annee, "est_active"))) ouvertes.insert(valeurs::texte_de(annee, "id"));
    if (ouvertes.isEmpty()) return std::nullopt;
    return ouvertes;
}

// Gives the class that narrows this field's list, or an empty string when no narrowing applies.
// Only the first other field on classes is asked, so its value decides even when it is empty.
QString FormulaireRessource::classe_choisie(const Champ& champ) const {
    if (!PAR_CLASSE.contains(champ.ref) || SANS_CASCADE.contains(ressource.nom)) return {};
    for (const Champ& c : ressource.champs) {
        // A field on classes must not narrow itself, hence the comparison of keys: otherwise its
        // own current choice would filter the list it is chosen from.
        if (c.type != QLatin1String("ref") || c.ref != QLatin1String("classes") || c.cle == champ.cle) continue;
        const auto* liste = qobject_cast<const QComboBox*>(widget(c.cle));
        return liste ? liste->currentData().toString() : QString();
    }
    return {};
}

namespace {

// A yearly row offered for the retained years: one without a year at all; one whose year is
// one of them; one whose year is null as the mirror reads it, in every year, or in those of its
// `annees_scolaires` list when that list names some.
bool dans_les_annees(const Json& ligne, const QSet<QString>& annees_) {
    if (!ligne.is_object() || !ligne.contains("annee_scolaire")) return true;
    const Json& annee = ligne["annee_scolaire"];
    // A year that is present settles the matter; the `annees_scolaires` list is looked at only for
    // a null year. For retained {B}, a row of year A is refused even if its list names B.
    if (!annee.is_null()) return annees_.contains(valeurs::texte(annee));
    const Json& liste = valeurs::champ(ligne, "annees_scolaires");
    if (!liste.is_array() || liste.empty()) return true;
    return std::any_of(liste.cbegin(), liste.cend(),
                       [&](const Json& a) { return !a.is_null() && annees_.contains(valeurs::texte(a)); });
}

// The text under `cle`, the row's identifier when that is empty.
QString texte_ou_id(const Json& ligne, const QString& cle) {
    const QString t = valeurs::texte_de(ligne, json::utf8(cle));
    return t.isEmpty() ? valeurs::texte_de(ligne, "id") : t;
}

// An enrolment as a payment's pupil list writes it: the pupil, his class and his matricule, so
// that two pupils of the same name are told apart (« Awa Diarra — 5e année A · LBH-25-0102 »).
QString eleve_inscrit(const Json& inscription, const QHash<QString, QString>& matricules) {
    QString texte = valeurs::texte_de(inscription, "eleve_nom");
    if (texte.isEmpty()) texte = valeurs::texte_de(inscription, "id");
    QStringList apres;
    // Missing parts drop out with their separators: without a class the result is « Awa Diarra —
    // LBH-25-0102 », and with neither class nor matricule it is the name alone.
    if (const QString classe = valeurs::texte_de(inscription, "classe_nom"); !classe.isEmpty()) apres << classe;
    if (const QString m = matricules.value(valeurs::texte_de(inscription, "eleve")); !m.isEmpty()) apres << m;
    return apres.isEmpty() ? texte : texte + QStringLiteral(" — ") + apres.join(QStringLiteral(" · "));
}

}  // namespace

namespace {

// The school whose rows a field's list offers: none (every school) for a choice of several
// rows of a resource that is not yearly.
QString ecole_de_la_liste(const Champ& champ, const QString& ecole) {
    return champ.type == QLatin1String("refs") && !ANNUELLES.contains(champ.ref) ? QString() : ecole;
}

}  // namespace

// Fills the `_lues` cache with what the form's reference fields need and does not hold yet. It can
// be called before every use: once all is there it returns without touching the mirror. Entries
// already present are never read again here, so pointers into them survive further calls.
void FormulaireRessource::_lire_les_listes(const QString& ecole_) const {
    if (!miroir) return;
    // The lists of this school's fields not read yet: (resource, school, key of its order).
    std::vector<std::tuple<QString, QString, QString>> a_lire;
    bool matricules = false;
    for (const Champ& champ : ressource.champs) {
        if ((champ.type != QLatin1String("ref") && champ.type != QLatin1String("refs")) || champ.ref.isEmpty())
            continue;
        const QString pour = ecole_de_la_liste(champ, ecole_);
        // Two fields on the same resource and school share one reading, keyed without the order.
        // The first field's `ref_libelle` therefore sets the order of the rows for both.
        if (_lues.lignes.count({champ.ref, pour}) == 0 &&
            std::none_of(a_lire.begin(), a_lire.end(),
                         [&](const auto& l) { return std::get<0>(l) == champ.ref && std::get<1>(l) == pour; }))
            a_lire.emplace_back(champ.ref, pour, champ.ref_libelle);
        // Matricules are needed only where a single-choice list shows enrolments, to tell pupils
        // apart. They are kept per school, apart from the rows.
        if (champ.type == QLatin1String("ref") && champ.ref == QLatin1String("inscriptions") &&
            _lues.matricules.count(ecole_) == 0)
            matricules = true;
    }
    if (a_lire.empty() && !matricules) return;
    struct Lues {
        std::vector<std::vector<Json>> listes;
        QHash<QString, QString> matricules;
    };
    // The reading works through the mirror handed to it and builds its own result. `_lues` is
    // touched only once that result is back, so the cache never holds a half-finished reading.
    Lues lues = lecture::a_cote(*miroir, [&](miroir::Miroir& m) {
        Lues r;
        for (const auto& [ref, pour, ordre] : a_lire) r.listes.push_back(m.lister(ref, pour, Json(), ordre));
        if (matricules)
            for (const Json& e : m.lister(QStringLiteral("eleves"), ecole_))
                if (const QString mat = valeurs::texte_de(e, "matricule"); !mat.isEmpty())
                    r.matricules.insert(valeurs::texte_de(e, "id"), mat);
        return r;
    });
    // Results are matched to requests by position: `listes[i]` answers `a_lire[i]`. Any change to
    // the reading loop has to keep one list per request, in the same order, even when a list is
    // empty.
    for (size_t i = 0; i < a_lire.size(); ++i)
        _lues.lignes[{std::get<0>(a_lire[i]), std::get<1>(a_lire[i])}] = std::move(lues.listes[i]);
    if (matricules) _lues.matricules[ecole_] = std::move(lues.matricules);
}

QHash<QString, QString> FormulaireRessource::_matricules(const QString& ecole_) const {
    if (!miroir) return {};
    _lire_les_listes(ecole_);
    const auto it = _lues.matricules.find(ecole_);
    return it == _lues.matricules.end() ? QHash<QString, QString>() : it->second;
}

// Starts from every cached row of the reference, then narrows by retained years, by chosen class
// and by the school's cycles. The pointers returned lead into `_lues` and own nothing: they must
// not outlive the cache entry, so callers use them at once and don't store them.
std::vector<const Json*> FormulaireRessource::_lignes_de_reference(const Champ& champ, const QString& ecole_) const {
    _lire_les_listes(ecole_);
    std::vector<const Json*> lignes;
    for (const Json& l : _lues.lignes[{champ.ref, ecole_de_la_liste(champ, ecole_)}]) lignes.push_back(&l);
    if (ANNUELLES.contains(champ.ref))
        if (const std::optional<QSet<QString>> retenues = annees_retenues()) {
            // The debts have to be gathered before the filter below, which removes the closed
            // years' rows they come from. Appending them afterwards cannot list a row twice: a
            // validated enrolment inside the retained years makes its pupil one of those left out
            // of the debts.
            const std::vector<const Json*> dettes = _arrieres_a_encaisser(champ, lignes, *retenues, ecole_);
            std::erase_if(lignes, [&](const Json* l) { return !dans_les_annees(*l, *retenues); });
            lignes.insert(lignes.end(), dettes.begin(), dettes.end());
        }
    if (PAR_CLASSE.contains(champ.ref))
        if (const QString classe = classe_choisie(champ); !classe.isEmpty()) {
            const std::string cle = json::utf8(PAR_CLASSE.value(champ.ref));
            std::erase_if(lignes, [&](const Json* l) {
                const Json& c = valeurs::champ(*l, cle);
                // A row that names no class is kept whatever class is chosen; only a row naming
                // another class is removed. Debts added above go through this filter too.
                return !valeurs::vide(c) && valeurs::texte(c) != classe;
            });
        }
    if (champ.ref_filtre == QLatin1String("cycles_de_l_ecole") && !ecole_.isEmpty())
        if (const std::optional<Json> fiche = miroir->lire(QStringLiteral("ecoles"), ecole_)) {
            QSet<QString> cycles;
            if (const Json& liste = valeurs::champ(*fiche, "cycles"); liste.is_array())
                for (const Json& c : liste) cycles.insert(valeurs::texte(c));
            // A school whose record lists no cycles leaves the set empty, so every row goes and
            // the list shows the sentence that sends the user to the school's record. Without a
            // school, or without its record, this filter is skipped.
            std::erase_if(lignes, [&](const Json* l) { return !cycles.contains(valeurs::texte_de(*l, "cycle")); });
        }
    return lignes;
}

// Picks, for the enrolment field of a payment, the validated enrolments of closed years that still
// have something to pay and whose pupil has no validated enrolment in the retained years. For any
// other resource or field the result is empty. `lignes` must still hold all years when it is
// passed.
std::vector<const Json*> FormulaireRessource::_arrieres_a_encaisser(const Champ& champ,
                                                                    const std::vector<const Json*>& lignes,
                                                                    const QSet<QString>& retenues,
                                                                    const QString& ecole_) const {
    if (ressource.nom != QLatin1String("encaissements") || champ.ref != QLatin1String("inscriptions")) return {};
    const auto validee = [](const Json& l) { return valeurs::texte_de(l, "statut") == QLatin1String("validee"); };
    // The pupils the retained years hold: their debts of a closed year are received on their
    // record of the year (« Encaisser l'arriéré »).
    QSet<QString> tenus;
    for (const Json* l : lignes)
        if (validee(*l) && dans_les_annees(*l, retenues)) tenus.insert(valeurs::texte_de(*l, "eleve"));
    // The billed months are worked out once per closed year and then looked up for each enrolment,
    // rather than again for every row.
    std::map<QString, std::vector<series::MoisFacture>> closes;  // each closed year's billed months
    for (const Json& a : _annees(ecole_))
        if (annees::vrai(valeurs::champ(a, "cloturee")))
            closes.emplace(valeurs::texte_de(a, "id"), series::mois_de_scolarite(a));
    std::vector<const Json*> dettes;
    for (const Json* l : lignes) {
        const auto close = closes.find(valeurs::texte_de(*l, "annee_scolaire"));
        // The cheap tests come first, so the balance is computed only for candidates. A pupil with
        // 15 000 due from a closed year is listed if he has left, and skipped if he is validated
        // again in a retained year.
        if (close == closes.end() || !validee(*l) || tenus.contains(valeurs::texte_de(*l, "eleve"))) continue;
        if (series::reste_de_l_inscription(*l, close->second) > 0) dettes.push_back(l);
    }
    return dettes;
}

void FormulaireRessource::_remplir_les_annees() {
    if (!choix_annee) return;
    const QString ecole_ = ecole_du_formulaire();
    // The choice is saved before the list is cleared. An empty list marks the first fill, where
    // there is no earlier choice to keep and the edited row's year is used below.
    const QVariant avant = choix_annee->count() > 0 ? choix_annee->currentData() : QVariant();
    // Clearing and refilling would otherwise fire `currentIndexChanged` several times, and each
    // would refill all the reference lists. The blocker also silences the final selection, so a
    // caller that needs the lists refreshed must do it itself, as `_sur_ecole` does.
    const QSignalBlocker bloque(choix_annee);
    choix_annee->clear();
    const QString ouverte = _annee_ouverte(ecole_);
    const QString libelle = ouverte.isEmpty() ? QString() : _libelle_annee(ouverte);
    choix_annee->addItem(libelle.isEmpty() ? QStringLiteral("Année ouverte")
                                           : QStringLiteral("Année ouverte (") + libelle + QLatin1Char(')'),
                         ANNEE_OUVERTE);
    for (const Json& annee : _annees(ecole_)) {
        const QString id = valeurs::texte_de(annee, "id");
        // The open year already stands as the first entry, with its label in brackets, so it is
        // not repeated under its own identifier.
        if (id == ouverte) continue;
        const QString l = valeurs::texte_de(annee, "libelle");
        choix_annee->addItem(l.isEmpty() ? id : l, id);
    }
    choix_annee->addItem(QStringLiteral("Toutes les années"), TOUTES_LES_ANNEES);
    QString voulue = avant.isValid() ? avant.toString() : QString();
    if (voulue.isEmpty()) {
        const QString de_la_ligne = valeurs::texte_de(ligne, "annee_scolaire");
        voulue = !de_la_ligne.isEmpty() && de_la_ligne != ouverte ? de_la_ligne : ANNEE_OUVERTE;
    }
    // `findData` gives -1 for a year the new school does not have; the `max` turns that into 0,
    // the open year's entry, so the selector is never left without a choice.
    choix_annee->setCurrentIndex(std::max(choix_annee->findData(voulue), 0));
}

// Refills the reference fields from the cache. `sauf` names a field to leave alone, normally the
// one whose change started the refill; `seulement` limits the work to some references, and without
// it all are refilled.
void FormulaireRessource::_remplir_references(const QString& sauf, const std::optional<QSet<QString>>& seulement) {
    if (!miroir) return;
    const QString ecole_ = ecole_du_formulaire();
    for (const Champ& champ : ressource.champs) {
        if ((!sauf.isEmpty() && champ.cle == sauf) || (seulement && !seulement->contains(champ.ref))) continue;
        if (champ.type == QLatin1String("refs")) {
            if (champ.ref.isEmpty()) continue;
            auto* grille_ = qobject_cast<ChoixMultiples*>(widget(champ.cle));
            if (!grille_) continue;
            std::vector<const Json*> lignes;
            // Yearly references go through the full narrowing. The others are read under an empty
            // school, the same key `ecole_de_la_liste` gives them when they are cached; the two
            // must stay in step or the grid would find nothing.
            if (ANNUELLES.contains(champ.ref)) {
                lignes = _lignes_de_reference(champ, ecole_);
            } else {
                _lire_les_listes(ecole_);
                for (const Json& l : _lues.lignes[{champ.ref, QString()}]) lignes.push_back(&l);
            }
            ressources::Paires paires;
            for (const Json* l : lignes)
                paires.emplace_back(texte_ou_id(*l, champ.ref_cle), texte_ou_id(*l, champ.ref_libelle));
            grille_->remplir(paires);
            continue;
        }
        if (champ.type != QLatin1String("ref")) continue;
        auto* liste = qobject_cast<QComboBox*>(widget(champ.cle));
        if (!liste) continue;
        const QString avant = liste->currentData().toString();
        {
            // The blocker lives only as long as this inner block. While it does, clearing and
            // rebuilding the list sets off no cascade; it has to be gone before the signal is
            // emitted by hand below.
            const QSignalBlocker bloque(liste);
            liste->clear();
            const std::vector<const Json*> lignes = _lignes_de_reference(champ, ecole_);
            // A required list opens on "— Choisir —", never on its first row by chance: what the
            // form records is a row someone chose, or one that the opening screen named (its
            // defaults, put after this fill). A row that a change of school takes away empties
            // the list instead of giving way to another.
            if (lignes.empty())
                liste->addItem(pourquoi_vide(champ), QString());
            else
                liste->addItem(champ.requis ? QStringLiteral("— Choisir —") : QStringLiteral("—"), QString());
            const bool inscriptions = champ.ref == QLatin1String("inscriptions");
            const QHash<QString, QString> matricules = inscriptions ? _matricules(ecole_) : QHash<QString, QString>();
            // An enrolment of a closed year offered for its debt says so, with its year.
            const std::optional<QSet<QString>> retenues =
                inscriptions ? annees_retenues() : std::optional<QSet<QString>>();
            QHash<QString, QString> libelles;
            if (retenues)
                for (const Json& a : _annees(ecole_))
                    libelles.insert(valeurs::texte_de(a, "id"), valeurs::texte_de(a, "libelle"));
            const auto nom_de = [&](const Json& l) {
                QString t = eleve_inscrit(l, matricules);
                if (retenues && !dans_les_annees(l, *retenues))
                    t += QStringLiteral(" · Arriérés ") + libelles.value(valeurs::texte_de(l, "annee_scolaire"));
                return t;
            };
            // The rows given to the list's model in one insertion: a school's thousands of
            // enrolments told to the list and its views once, not one by one.
            QList<QStandardItem*> entrees;
            entrees.reserve(static_cast<qsizetype>(lignes.size()));
            for (const Json* l : lignes) {
                auto* entree = new QStandardItem(inscriptions ? nom_de(*l) : texte_ou_id(*l, champ.ref_libelle));
                // `currentData` and `findData` read `Qt::UserRole` by default, so the identifier
                // must be stored under that role for the earlier choice to be found again.
                entree->setData(texte_ou_id(*l, champ.ref_cle), Qt::UserRole);
                entrees << entree;
            }
            // The model takes ownership of the items it is given. On any other model the text and
            // data are copied into new entries, and each item is deleted here because nobody else
            // owns it.
            if (auto* modele = qobject_cast<QStandardItemModel*>(liste->model()))
                modele->invisibleRootItem()->appendRows(entrees);
            else
                for (QStandardItem* entree : std::as_const(entrees)) {
                    liste->addItem(entree->text(), entree->data(Qt::UserRole));
                    delete entree;
                }
            if (!avant.isEmpty()) liste->setCurrentIndex(std::max(liste->findData(avant), 0));
        }
        // The refill was silent, so a lost choice is announced here and dependent lists follow. If
        // a new year removes the chosen class, the class list falls back to its first entry and
        // this signal refills the lists narrowed by class. A choice that was found again stays
        // silent, which also stops the cascade.
        if (!avant.isEmpty() && liste->currentData().toString() != avant)
            Q_EMIT liste->currentIndexChanged(liste->currentIndex());
    }
}

// The sentence names the narrowest bound that applies: the chosen class, then a single retained
// year, then the school's cycles, then the school. With two years retained no year is named, and
// the next reason is tried.
QString FormulaireRessource::pourquoi_vide(const Champ& champ) const {
    const QString debut = AUCUN.value(champ.ref, RIEN_A_CHOISIR);
    if (const QString classe = classe_choisie(champ); !classe.isEmpty() && miroir) {
        const std::optional<Json> fiche = miroir->lire(QStringLiteral("classes"), classe);
        const QString nom = fiche ? valeurs::texte_de(*fiche, "nom") : QString();
        return nom.isEmpty() ? debut + QStringLiteral(" dans cette classe")
                             : debut + QStringLiteral(" dans la classe ") + nom;
    }
    if (ANNUELLES.contains(champ.ref))
        if (const std::optional<QSet<QString>> retenues = annees_retenues(); retenues && retenues->size() == 1)
            if (const QString libelle = _libelle_annee(*retenues->cbegin()); !libelle.isEmpty())
                return debut + QStringLiteral(" dans l'année ") + libelle;
    if (champ.ref_filtre == QLatin1String("cycles_de_l_ecole"))
        return debut + QStringLiteral(" pour les cycles de cette école — cochez-les dans sa fiche");
    if (const ressources::Ressource* cible = ressources::trouver(champ.ref);
        cible && cible->par_ecole && !ecole_du_formulaire().isEmpty())
        return debut + QStringLiteral(" dans cette école");
    return debut;
}

namespace {

// A new enrolment takes the fees of the class chosen in its field `cle`.
void frais_de_la_classe(FormulaireRessource& f, const QString& cle) {
    // An existing record keeps its amounts: only a form without a current record is filled in from
    // the class.
    if (!f.miroir || !f.courant.isEmpty()) return;
    const auto* liste = qobject_cast<const QComboBox*>(f.widget(cle));
    const QString classe = liste ? liste->currentData().toString() : QString();
    if (classe.isEmpty()) return;
    const std::optional<Json> c = f.miroir->lire(QStringLiteral("classes"), classe);
    if (!c) return;
    // The yearly schooling is the monthly fee over the billed months of the class's year.
    std::size_t mois = 9;
    if (const QString annee = valeurs::texte_ou_vide(*c, "annee_scolaire"); !annee.isEmpty())
        if (const std::optional<Json> a = f.miroir->lire(QStringLiteral("annees-scolaires"), annee))
            if (const auto factures = series::mois_de_scolarite(*a); !factures.empty()) mois = factures.size();
    const long long tarif = valeurs::entier_ou(valeurs::champ(*c, "tarif_mensuel"), 0);
    const long long frais = valeurs::entier_ou(valeurs::champ(*c, "frais_inscription"), 0);
    for (const ressources::Champ& champ : f.ressource.champs) {
        if (champ.cle == QLatin1String("frais_inscription")) f.poser_valeur(champ, Json(frais));
        if (champ.cle == QLatin1String("montant_scolarite"))
            f.poser_valeur(champ, Json(tarif * static_cast<long long>(mois)));
    }
}

// Whether a value of the form is none: empty, or a number that is zero.
bool rien(const Json& v) {
    if (valeurs::vide(v)) return true;
    const std::optional<double> x = valeurs::reel(v);
    return x && *x == 0.0;
}

// A new class takes its level's cycle's scale and formula (`bareme_defaut`, `formule_defaut`)
// when the level is chosen, in the fields left empty or still holding what the previous level gave.
void defauts_du_niveau(FormulaireRessource& f) {
    if (!f.miroir || !f.courant.isEmpty()) return;
    const auto* liste = qobject_cast<const QComboBox*>(f.widget(QStringLiteral("niveau")));
    const QString niveau = liste ? liste->currentData().toString() : QString();
    const std::optional<Json> n = niveau.isEmpty() ? std::nullopt : f.miroir->lire(QStringLiteral("niveaux"), niveau);
    const QString id_cycle = n ? valeurs::texte_ou_vide(*n, "cycle") : QString();
    const std::optional<Json> c =
        id_cycle.isEmpty() ? std::nullopt : f.miroir->lire(QStringLiteral("cycles"), id_cycle);
    // The chain goes from the level to its cycle to the cycle's record; a break anywhere in it
    // leaves the fields as they are.
    if (!c) return;
    const Json corps = f.corps_du_formulaire();
    for (const ressources::Champ& champ : f.ressource.champs) {
        const char* source = champ.cle == QLatin1String("note_sur")          ? "bareme_defaut"
                             : champ.cle == QLatin1String("formule_moyenne") ? "formule_defaut"
                                                                             : nullptr;
        if (!source) continue;
        const Json& defaut = valeurs::champ(*c, source);
        if (valeurs::vide(defaut)) continue;
        const Json& actuel = valeurs::champ(corps, champ.cle.toStdString());
        const auto avant = f.defauts_du_cycle.find(champ.cle);
        // A field is replaced if it is empty or still equals what was last put there. Say one
        // level gave 10: choosing a level whose cycle gives 20 changes it to 20, but if the user
        // typed 40 in between, the 40 stays.
        if (!rien(actuel) && (avant == f.defauts_du_cycle.end() || valeurs::texte(actuel) != avant->second)) continue;
        f.poser_valeur(champ, defaut);
        // What is remembered is the value read back from the form, not the cycle's own. The field
        // may write it differently, and the next comparison is made against the form's text.
        f.defauts_du_cycle[champ.cle] =
            valeurs::texte(valeurs::champ(f.corps_du_formulaire(), champ.cle.toStdString()));
    }
}

}  // namespace

// Connects the lists to the refills that depend on them. The widgets must exist already, since a
// field without a combo box is passed over, and a second call would connect everything twice.
void FormulaireRessource::_relier_la_cascade() {
    if (choix_annee) connect(choix_annee, &QComboBox::currentIndexChanged, this, [this] { _remplir_references(); });
    if (const Champ* propre = _annee_du_formulaire_champ())
        if (auto* liste = qobject_cast<QComboBox*>(widget(propre->cle))) {
            // The key is copied into the connection, which outlives this function. Passing it as
            // `sauf` keeps the year list from being cleared by its own change.
            const QString cle = propre->cle;
            connect(liste, &QComboBox::currentIndexChanged, this, [this, cle] { _remplir_references(cle); });
        }
    if (ressource.nom == QLatin1String("classes"))
        if (auto* liste = qobject_cast<QComboBox*>(widget(QStringLiteral("niveau"))))
            connect(liste, &QComboBox::currentIndexChanged, this, [this] { defauts_du_niveau(*this); });
    const QSet<QString> par_classe(PAR_CLASSE.keyBegin(), PAR_CLASSE.keyEnd());
    for (const Champ& champ : ressource.champs) {
        if (champ.type != QLatin1String("ref") || champ.ref != QLatin1String("classes")) continue;
        if (auto* liste = qobject_cast<QComboBox*>(widget(champ.cle))) {
            const QString cle = champ.cle;
            // A change of class refills only the references narrowed by class, and never the class
            // list itself.
            connect(liste, &QComboBox::currentIndexChanged, this,
                    [this, cle, par_classe] { _remplir_references(cle, par_classe); });
            // This second connection on the same list runs after the refill, as Qt calls slots in
            // the order they were connected.
            if (ressource.nom == QLatin1String("inscriptions"))
                connect(liste, &QComboBox::currentIndexChanged, this, [this, cle] { frais_de_la_classe(*this, cle); });
        }
    }
}

void FormulaireRessource::_sur_ecole() {
    // The years come first because `annees_retenues` reads the year selector while the reference
    // lists are being filled; the other way round they would be bounded by the previous school's
    // year.
    _remplir_les_annees();
    _remplir_references();
}

// Adds an entry for a recorded value that the narrowed list does not offer, for instance a row of
// another year, so that it can still be shown. Nothing changes if the value is empty, already
// listed, or has no record in the mirror.
void FormulaireRessource::_ajouter_la_valeur_hors_liste(const Champ& champ, QComboBox* liste, const Json& valeur) {
    if (!miroir || !liste || valeur.is_null()) return;
    const QString texte = valeurs::texte(valeur);
    if (texte.isEmpty() || liste->findData(texte) >= 0) return;
    std::optional<Json> fiche;
    if (champ.ref_cle == QLatin1String("id")) {
        fiche = miroir->lire(champ.ref, texte);
    } else {
        const std::string cle = json::utf8(champ.ref_cle);
        // A reference not keyed by "id" has no direct reading, so its rows are scanned up to the
        // first match. The comparison is between JSON values: the number 5 does not match the text
        // "5".
        for (const Json& l : miroir->lister(champ.ref))
            if (l.is_object() && l.contains(cle) && l[cle] == valeur) {
                fiche = l;
                break;
            }
    }
    if (!fiche) return;
    // When the only entry is the one without data, a required list drops it, and the recorded
    // value becomes the sole and current entry. Lists with other rows keep their first entry, and
    // the value is added at the end without being selected here.
    if (champ.requis && liste->count() == 1 && liste->itemData(0).toString().isEmpty()) liste->removeItem(0);
    const QString libelle = valeurs::texte_de(*fiche, json::utf8(champ.ref_libelle));
    liste->addItem(libelle.isEmpty() ? texte : libelle, texte);
}

}  // namespace formulaire
