// The loading of the resource screen, from the mirror only: the rows of the resource (the first
// ones up to the mirror's limit, with their count), the per-pupil view of the marks and absences
// with the periods of the marks, the labels of the references the rows lack, the rows of another
// resource, every row of a cut table when the search needs them, and the years read.
#include "ui/ressource/ressource.h"
#include "ui/ressource/ressource_interne.h"

#include "api/annees.h"
#include "api/client.h"
#include "catalogue/regroupement.h"
#include "regles/series/series.h"
#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/texte.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/lecture.h"
#include "ui/ressource/effectifs.h"

#include <QComboBox>
#include <QItemSelection>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTableView>

namespace ressource {

using interne::TOUTE_L_ANNEE;

// ---- Reading the mirror ----------------------------------------------------------------------

std::optional<QStringList> EcranRessource::_annees() const {
    if (filtre_parent.is_object() && !filtre_parent.empty()) return std::nullopt;
    if (!client) return std::nullopt;
    return annees::ids(*client);
}

QString EcranRessource::ecole_lue(const QString& ecole) const { return ressource.par_ecole ? ecole : QString(); }

std::vector<Json> EcranRessource::lister(const QString& nom, const QString& ecole, const Json& filtre,
                                         const QString& ordre, std::optional<long long> limite) {
    ++lectures.lister;
    return miroir->lister(nom, ecole, filtre, ordre, limite, _annees().value_or(QStringList()));
}

void EcranRessource::peupler(const ecran::Demande& demande) {
    // The same view read again after a synchronisation or a replay: the rows chosen, the current
    // one and the scroll stay as they were, found again by their identifiers.
    const bool meme_vue =
        tableau->property(interne::GARDER_LE_CHOIX).toBool() && demande == demande_chargee_ && tableau->rowCount() > 0;
    tableau->setProperty(interne::GARDER_LE_CHOIX, false);
    QSet<QString> choisies;
    QString courante;
    const int defilement = tableau->verticalScrollBar()->value();
    const int defilement_h = tableau->horizontalScrollBar()->value();
    if (meme_vue) {
        for (const QModelIndex& i : tableau->selectionModel()->selectedRows())
            if (i.row() < static_cast<int>(lignes.size()))
                choisies.insert(valeurs::texte_de(lignes[static_cast<size_t>(i.row())], "id"));
        if (const int r = tableau->currentIndex().row(); r >= 0 && r < static_cast<int>(lignes.size()))
            courante = valeurs::texte_de(lignes[static_cast<size_t>(r)], "id");
    }
    _peupler(demande);
    Q_EMIT lignes_relues();
    if (!meme_vue) return;
    QItemSelection selection;
    int rang_courant = -1;
    for (size_t r = 0; r < lignes.size(); ++r) {
        const QString id = valeurs::texte_de(lignes[r], "id");
        if (id.isEmpty()) continue;
        const int rang = static_cast<int>(r);
        if (choisies.contains(id))
            selection.select(tableau->model()->index(rang, 0),
                             tableau->model()->index(rang, std::max(0, tableau->columnCount() - 1)));
        if (id == courante) rang_courant = rang;
    }
    if (rang_courant >= 0)
        tableau->selectionModel()->setCurrentIndex(tableau->model()->index(rang_courant, 0),
                                                   QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty()) tableau->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    tableau->verticalScrollBar()->setValue(defilement);
    tableau->horizontalScrollBar()->setValue(defilement_h);
}

void EcranRessource::_peupler(const ecran::Demande& demande) {
    demande_chargee_ = demande;
    lignes_laissees_ = false;
    ++_numero_de_chargement;
    textes_toutes_prets_ = textes_completes_prets_ = false;
    _preparees.reset();
    _series_pretes.reset();
    _cellules_de_toutes.reset();
    _cellules_pour = nullptr;
    if (!miroir) {
        toutes.clear();
        lignes.clear();
        tableau->modele()->vider();
        preciser(SANS_MIROIR);
        return;
    }
    if (par_eleve) {
        toutes = _par_eleve(demande);
        _filtrer(recherche->text());
        _appliquer_droits();
        return;
    }
    const Json filtre = _filtre_du_parent();
    const QString ecole = ecole_lue(demande.ecole);
    const QStringList annees_ = _annees().value_or(QStringList());
    // A cut table whose charts are shown, or that a search filters, needs every row: read once,
    // the first ones shown taken from them, instead of the first ones then all of them.
    const bool sans_recherche = valeurs::mots(texte::plat(recherche->text())).isEmpty();
    const bool graphiques = _graphique_montre();
    const bool entieres_utiles = graphiques || !sans_recherche;
    // The charts' figures are counted beside the window too when they count every row the load
    // reads, as it reads them: no search, no column filter, no parent restriction.
    const bool sans_parent = !filtre_parent.is_object() || filtre_parent.empty();
    std::vector<SerieAFaire> a_compter;
    if (graphiques && sans_recherche && filtres.empty() && sans_parent) a_compter = _series_a_faire();
    const QString nom_ressource = ressource.nom;
    struct Lu {
        long long total = 0;
        std::vector<Json> lignes;                   // the rows shown, the first ones of a cut table
        std::vector<QString> textes;                // every row's search texts, when every row is read
        std::optional<std::vector<Json>> entieres;  // every row, when every row is read
        std::vector<QString> textes_montrees;       // the search texts of the rows shown
        Preparees preparees;
        std::map<QString, std::vector<Json>> autres;  // the other resources the charts read
        int libelles = 0;
        std::optional<SeriesPretes> series;
        int autres_lues = 0;  // the other resources read for the charts beyond those asked
    };
    std::vector<std::string> cles;
    for (const auto& [cle, titre] : colonnes()) cles.push_back(cle.toStdString());
    Preparees cadre;
    cadre.colonnes = colonnes();
    for (const auto& [cle, titre] : cadre.colonnes) cadre.types.push_back(_types.value(cle));
    ++lectures.compter;
    ++lectures.lister;
    // The count, the rows and the labels they lack, on the mirror's reading thread: the window
    // paints meanwhile and reads none of them. The rows shown are copied there too, with their
    // search texts and their cells: the window thread only places the cells.
    _chargement_a_cote = true;
    const Libelles libelles = _avec_les_libelles();
    const QString libelle = ressource.libelle_ligne;
    const QStringList voulues = _autres_voulues;
    lectures.lister += static_cast<int>(voulues.size());
    Lu lu;
    try {
        lu = lecture::a_cote(*miroir, [&](miroir::Miroir& m) {
            Lu r;
            r.total = m.compter(ressource.nom, ecole, filtre, annees_);
            const bool entieres = entieres_utiles && r.total > static_cast<long long>(miroir::MAX_LIGNES);
            const std::optional<long long> limite =
                entieres ? std::nullopt : std::optional<long long>(miroir::MAX_LIGNES);
            std::vector<Json> lues =
                libelles(m.lister(ressource.nom, ecole, filtre, ressource.ordre, limite, annees_), m, r.libelles);
            interne::compacter(lues);
            if (entieres) {
                r.textes = textes_plies(lues, cles);
                const auto n = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(lues.size()),
                                                        static_cast<std::ptrdiff_t>(miroir::MAX_LIGNES));
                r.lignes.assign(lues.begin(), lues.begin() + n);
                r.textes_montrees.assign(r.textes.begin(), r.textes.begin() + n);
                r.entieres = std::move(lues);
            } else {
                r.lignes = std::move(lues);
                r.textes_montrees = textes_plies(r.lignes, cles);
            }
            r.preparees.colonnes = cadre.colonnes;
            r.preparees.types = cadre.types;
            if (sans_recherche) r.preparees.lignes = r.lignes;
            r.preparees.cellules = std::make_shared<const std::vector<tableau::Cellule>>(
                cellules_de(r.lignes, cadre.colonnes, cadre.types, libelle));
            const auto lire_autre = [&](const QString& nom) -> const std::vector<Json>& {
                return autre_lue(m, r.autres, nom, ecole, annees_);
            };
            for (const QString& nom : voulues) lire_autre(nom);
            // Every row of a cut table is here, beyond the rows it shows: the charts count them
            // now, the window only draws what they count. (A table not cut has its charts
            // counted over the rows it shows, where they are, when they are drawn.)
            const std::vector<Json>* comptees = r.entieres ? &*r.entieres : nullptr;
            if (!a_compter.empty() && comptees) {
                const std::size_t avant = r.autres.size();
                const series::Autres autres = [&](const QString& nom) -> const std::vector<Json>& {
                    return lire_autre(nom);
                };
                SeriesPretes pretes = compter_les_series(a_compter, *comptees, autres, true, nom_ressource);
                r.autres_lues = static_cast<int>(r.autres.size() - avant);
                r.series = std::move(pretes);
            }
            return r;
        });
    } catch (...) {
        _chargement_a_cote = false;
        throw;
    }
    _chargement_a_cote = false;
    lectures.lire += lu.libelles;
    lectures.lister += lu.autres_lues;
    _total = lu.total;
    _series_pretes = std::move(lu.series);
    if (_series_pretes) _series_pretes->chargement = _numero_de_chargement;
    // The first view's rows are let go on the reading thread, not one by one on the window's.
    LignesRendues anciennes = _rendre_les_lignes();
    toutes = std::move(lu.lignes);
    textes_toutes_ = std::move(lu.textes_montrees);
    textes_toutes_prets_ = true;
    _completes_prolongent_toutes = lu.entieres.has_value();
    if (lu.entieres) {
        _toutes_completes = std::move(lu.entieres);
        textes_completes_ = std::move(lu.textes);
        textes_completes_prets_ = true;
    }
    _preparees = std::move(lu.preparees);
    _cellules_pour = toutes.data();
    if (carte_positions) carte_positions->toile->dossier = miroir->dossier();
    anciennes.autres = std::move(_autres);
    _autres = std::move(lu.autres);
    for (const auto& [nom, lues] : _autres)
        if (!_autres_voulues.contains(nom)) _autres_voulues << nom;
    lecture::liberer_a_cote(*miroir, interne::RenduesAuSysteme<LignesRendues>(std::move(anciennes)));
    _filtrer(recherche->text());
    _appliquer_droits();
}

std::vector<Json> EcranRessource::_par_eleve(const ecran::Demande& demande) {
    const QString ecole = ecole_lue(demande.ecole);
    const Json filtre = _filtre_du_parent();
    const std::vector<Json> eleves = lister(QStringLiteral("eleves"), ecole, Json(), QString(), std::nullopt);
    if (ressource.nom == QLatin1String("notes")) {
        _remplir_les_periodes(ecole);
        const std::vector<Json> notes = lister(QStringLiteral("notes"), ecole, filtre, QString(), std::nullopt);
        const std::vector<Json> evaluations =
            lister(QStringLiteral("evaluations"), ecole, Json(), QString(), std::nullopt);
        return regroupement::releve_par_eleve(notes, evaluations, eleves, periode_du_releve);
    }
    return regroupement::absences_par_eleve(lister(ressource.nom, ecole, filtre, QString(), std::nullopt), eleves);
}

void EcranRessource::_remplir_les_periodes(const QString& ecole) {
    if (!choix_periode || !miroir) return;
    const std::vector<Json> periodes =
        lister(QStringLiteral("periodes"), ecole, Json(), QStringLiteral("ordre"), std::nullopt);
    std::vector<std::pair<QString, QString>> voulus;
    static const QRegularExpression bords(QStringLiteral("\\A[\\s·]+|[\\s·]+\\z"));
    for (const Json& p : periodes) {
        QString libelle = valeurs::texte_de(p, "nom") + QStringLiteral(" · ") + valeurs::texte_de(p, "annee_libelle");
        libelle.remove(bords);
        voulus.emplace_back(valeurs::texte_de(p, "id"), libelle);
    }
    std::vector<std::pair<QString, QString>> presents;
    for (int i = 1; i < choix_periode->count(); ++i)
        presents.emplace_back(choix_periode->itemData(i).toString(), choix_periode->itemText(i));
    if (voulus == presents) return;
    const bool bloque = choix_periode->blockSignals(true);
    choix_periode->clear();
    choix_periode->addItem(TOUTE_L_ANNEE, QString());
    for (const auto& [id, libelle] : voulus) choix_periode->addItem(libelle, id);
    const int rang = periode_du_releve.isEmpty() ? -1 : choix_periode->findData(periode_du_releve);
    if (rang > 0) {
        choix_periode->setCurrentIndex(rang);
    } else {
        choix_periode->setCurrentIndex(0);
        periode_du_releve.clear();
    }
    choix_periode->blockSignals(bloque);
}

EcranRessource::Libelles EcranRessource::_avec_les_libelles() const {
    // The stems to complete: columns "<stem>_nom" whose stem is a reference field by `id`.
    struct Tige {
        std::string tige;
        std::string cle;
        QString ref;
        std::string ref_libelle;
    };
    std::vector<Tige> tiges;
    for (const auto& [cle, titre] : colonnes()) {
        if (!cle.endsWith(QLatin1String("_nom"))) continue;
        const QString tige = cle.left(cle.size() - 4);
        const ressources::Champ* champ = ressource.champ(tige);
        if (!champ || champ->type != QLatin1String("ref") || champ->ref_cle != QLatin1String("id")) {
            // A display column drawn from a reference the form does not hold (the row's school).
            const ressources::Affichage* a = ressource.affichage(cle);
            if (a && a->origine == ressources::Affichage::Origine::reference && a->ref_cle == QLatin1String("id") &&
                !ressource.champ(a->source))
                tiges.push_back({a->source.toStdString(), cle.toStdString(), a->ref, a->champ.toStdString()});
            continue;
        }
        tiges.push_back({tige.toStdString(), cle.toStdString(), champ->ref, champ->ref_libelle.toStdString()});
    }
    // Copies only: the closure runs beside the window, and may outlive the screen's fields.
    // The day the classes' head counts are read on: today, on this workstation's clock.
    const QDate jour = jour_de_l_ecole::aujourdhui(horloge ? *horloge : jour_de_l_ecole::horloge_du_jour());
    return
        [nom = ressource.nom, tiges = std::move(tiges), jour](std::vector<Json> lignes_, miroir::Miroir& m, int& lus_) {
            lignes_ = ressources::completer(nom, std::move(lignes_), &m);
            lignes_ = effectifs::completer(nom, std::move(lignes_), m, jour);
            if (tiges.empty()) return lignes_;
            std::map<std::pair<QString, QString>, QString> lus;
            for (Json& ligne : lignes_) {
                if (!ligne.is_object()) continue;
                for (const Tige& t : tiges) {
                    const Json& deja = valeurs::champ(ligne, t.cle);
                    if (!deja.is_null() && !valeurs::texte_de(ligne, t.cle).isEmpty()) continue;
                    const QString identifiant = valeurs::texte_de(ligne, t.tige);
                    if (identifiant.isEmpty()) continue;
                    const std::pair<QString, QString> cle{t.ref, identifiant};
                    auto it = lus.find(cle);
                    if (it == lus.end()) {
                        ++lus_;
                        const std::optional<Json> lue = m.lire(t.ref, identifiant);
                        QString libelle = lue ? _texte(valeurs::champ(*lue, t.ref_libelle)) : QString();
                        if (libelle.isEmpty()) libelle = valeurs::debut(identifiant, 8);
                        it = lus.emplace(cle, libelle).first;
                    }
                    // The row is the caller's copy: it gains the label, its reference stays as it is.
                    ligne[t.cle] = it->second.toStdString();
                }
            }
            return lignes_;
        };
}

const std::vector<Json>& EcranRessource::_autres_lignes(const QString& nom) {
    static const std::vector<Json> aucune;
    const auto it = _autres.find(nom);
    if (it != _autres.end()) return it->second;
    if (!miroir) return aucune;
    std::vector<Json> lues;
    // A reading that fails counts as no row, until the next load.
    try {
        lues = lister(nom, ecole_lue(demande_chargee_.ecole), Json(), QString(), std::nullopt);
    } catch (const std::exception&) {
        lues.clear();
    }
    if (!_autres_voulues.contains(nom)) _autres_voulues << nom;
    return _autres.emplace(nom, std::move(lues)).first->second;
}

const std::vector<Json>& EcranRessource::_toutes() {
    if (!_toutes_completes) {
        if (!miroir) return toutes;
        const Json filtre = _filtre_du_parent();
        const QString ecole = ecole_lue(demande_chargee_.ecole);
        const QStringList annees_ = _annees().value_or(QStringList());
        ++lectures.lister;
        int lus = 0;
        const Libelles libelles = _avec_les_libelles();
        std::vector<Json> lues = lecture::a_cote(*miroir, [&](miroir::Miroir& m) {
            std::vector<Json> r =
                libelles(m.lister(ressource.nom, ecole, filtre, ressource.ordre, std::nullopt, annees_), m, lus);
            interne::compacter(r);
            return r;
        });
        lectures.lire += lus;
        _toutes_completes = std::move(lues);
        _completes_prolongent_toutes = false;
        textes_completes_prets_ = false;
    }
    return *_toutes_completes;
}

void EcranRessource::_lire_les_toutes_plus_tard() {
    if (_toutes_completes || _toutes_en_lecture || !miroir) return;
    const Json filtre = _filtre_du_parent();
    const QString ecole = ecole_lue(demande_chargee_.ecole);
    const QStringList annees_ = _annees().value_or(QStringList());
    std::vector<std::string> cles;
    for (const auto& [cle, titre] : colonnes()) cles.push_back(cle.toStdString());
    struct Lues {
        std::vector<Json> lignes;
        std::vector<QString> textes;
        int libelles = 0;
    };
    _toutes_en_lecture = true;
    ++lectures.lister;
    const quint64 pour = _numero_de_chargement;
    const std::function<Lues(miroir::Miroir&)> travail = [nom = ressource.nom, ordre = ressource.ordre,
                                                          libelles = _avec_les_libelles(), filtre, ecole, annees_,
                                                          cles](miroir::Miroir& m) {
        Lues r;
        r.lignes = libelles(m.lister(nom, ecole, filtre, ordre, std::nullopt, annees_), m, r.libelles);
        interne::compacter(r.lignes);
        r.textes = textes_plies(r.lignes, cles);
        return r;
    };
    lecture::plus_tard<Lues>(
        *miroir, this, travail,
        [this, pour](Lues r) {
            _toutes_en_lecture = false;
            // Rows of another view (a load came meanwhile) are not this one's.
            if (pour != _numero_de_chargement || _toutes_completes) return;
            lectures.lire += r.libelles;
            _toutes_completes = std::move(r.lignes);
            _completes_prolongent_toutes = false;
            textes_completes_ = std::move(r.textes);
            textes_completes_prets_ = true;
            _filtrer(recherche->text());
        },
        [this](std::exception_ptr) {
            // A reading that failed: the search stays over the first rows until the next load.
            _toutes_en_lecture = false;
        });
}

bool EcranRessource::_tronque() const { return !par_eleve && _total > static_cast<long long>(toutes.size()); }

}  // namespace ressource
