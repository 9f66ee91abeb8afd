// The overview of a resource screen: the row of chart cards above the table. The charts count
// what the table shows (the search and the column filters, but never the table's row limit), a
// click on a bar filters the table to the rows that bar counts through ordinary column filters,
// and the person's choice to show or hide the overview is kept per resource.
#include "ui/ressource/ressource.h"
#include "ui/ressource/ressource_interne.h"

#include "regles/series/series.h"
#include "socle/texte.h"
#include "socle/valeurs.h"
#include "stockage/journal.h"
#include "stockage/miroir.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/lecture.h"
#include "ui/kit/widgets.h"

#include <QChart>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringMatcher>

#include <algorithm>
#include <memory>

namespace ressource {

QList<ressources::Graphe> EcranRessource::_graphes() const {
    const QString mode = !regroupable ? QString() : par_eleve ? QStringLiteral("eleve") : QStringLiteral("detail");
    QList<ressources::Graphe> retenus;
    for (const ressources::Graphe& g : ressource.graphiques())
        if (mode.isEmpty() || g.mode.isEmpty() || g.mode == mode) retenus << g;
    return retenus;
}

bool EcranRessource::_graphique_montre() const {
    return carte_graphique && _rangee_graphiques && bouton_graphique && bouton_graphique->isChecked() &&
           !_graphes().isEmpty();
}

EcranRessource::LignesDuGraphique EcranRessource::_lignes_du_graphique(bool plus_tard) {
    Tamis tamis = _tamis();
    const bool sans_parent = !filtre_parent.is_object() || filtre_parent.empty();
    LignesDuGraphique r;
    r.tout = tamis.vide() && sans_parent;
    if (!_tronque()) {
        r.source = &lignes;
        return r;
    }
    // A cut table: the same search and filters over every row of the resource, without limit.
    const std::vector<Json>& source = _toutes();
    r.source = &source;  // nothing narrows: the parent restriction is the reading's own
    if (tamis.vide()) return r;
    r.textes = tamis.mots.isEmpty() ? nullptr : &textes_de(source);
    r.tamis = std::move(tamis);
    if (!plus_tard) r.choisir();
    return r;
}

void EcranRessource::LignesDuGraphique::choisir() {
    if (!tamis || !source) return;
    const std::vector<QStringMatcher> chercheurs = tamis->chercheurs();
    for (size_t i = 0; i < source->size(); ++i)
        if (tamis->garde(chercheurs, textes ? &(*textes)[i] : nullptr, (*source)[i])) gardees.push_back((*source)[i]);
    source = nullptr;
    textes = nullptr;
    tamis.reset();
}

void EcranRessource::_montrer_graphique(bool visible) {
    if (!carte_graphique) return;
    carte_graphique->setVisible(visible);
    // Folded or unfolded by the height of the screen, it is not the person's choice.
    if (!pliage_automatique()) _garder_la_vue_d_ensemble(ressource.nom, visible);
    if (visible) _dessiner_graphique();
}

std::vector<EcranRessource::SerieAFaire> EcranRessource::_series_a_faire() const {
    std::vector<SerieAFaire> r;
    for (const ressources::Graphe& g : _graphes()) {
        const series::FonctionSerie* f = series::serie_nommee(g.serie);
        r.push_back({g.titre, f ? std::optional<series::FonctionSerie>(*f) : std::nullopt});
    }
    return r;
}

const std::vector<Json>& EcranRessource::autre_lue(miroir::Miroir& m, std::map<QString, std::vector<Json>>& lues,
                                                   const QString& nom, const QString& ecole,
                                                   const QStringList& annees) {
    if (const auto it = lues.find(nom); it != lues.end()) return it->second;
    std::vector<Json> lignes;
    try {
        lignes = m.lister(nom, ecole, Json(), QString(), std::nullopt, annees);
        interne::compacter(lignes);
    } catch (const std::exception&) {
        lignes.clear();
    }
    return lues.emplace(nom, std::move(lignes)).first->second;
}

EcranRessource::SeriesPretes EcranRessource::compter_les_series(const std::vector<SerieAFaire>& a_faire,
                                                                const std::vector<Json>& comptees,
                                                                const series::Autres& autres, bool tout,
                                                                const QString& nom) {
    SeriesPretes pretes;
    for (const SerieAFaire& s : a_faire) {
        std::shared_ptr<const series::Donnees> d;
        if (s.fonction) {
            try {
                std::optional<series::Donnees> faites = (*s.fonction)(comptees, autres, tout, std::nullopt);
                if (faites && !faites->vide()) d = std::make_shared<const series::Donnees>(std::move(*faites));
            } catch (const std::exception& e) {
                pretes.echecs << QStringLiteral("Graphique « %1 » de %2 laissé de côté : %3")
                                     .arg(s.titre, nom, QString::fromUtf8(e.what()));
            } catch (...) {
                pretes.echecs << QStringLiteral("Graphique « %1 » de %2 laissé de côté.").arg(s.titre, nom);
            }
        }
        pretes.donnees.push_back(std::move(d));
    }
    return pretes;
}

void EcranRessource::_dessiner_graphique() {
    if (bouton_tout_voir) bouton_tout_voir->setVisible(!filtres.empty());
    if (!carte_graphique || !_rangee_graphiques || !bouton_graphique || !bouton_graphique->isChecked()) return;
    // Asked while the charts are counted beside the window: drawn again, with the table, after.
    if (_dessin_a_cote) {
        _filtrage_differe = true;
        return;
    }
    // Asked while the rows are narrowed beside the window: the filtering draws them after.
    if (_filtrage_a_cote) return;
    // The chart whose click brought us here is still emitting: the cards go once control is back
    // in the event loop.
    ecran::EcranMetier::vider(_rangee_graphiques);
    const QList<ressources::Graphe> graphes = _graphes();
    // What the load counted beside the window for these charts, when it is this load's and
    // nothing narrowed the rows since: taken once.
    std::optional<SeriesPretes> pretes;
    if (_series_pretes && _series_pretes->chargement == _numero_de_chargement && filtres.empty() &&
        valeurs::mots(texte::plat(recherche->text())).isEmpty())
        pretes = std::move(_series_pretes);
    _series_pretes.reset();
    if (pretes && pretes->donnees.size() != static_cast<size_t>(graphes.size())) pretes.reset();
    const std::vector<SerieAFaire> a_faire = pretes ? std::vector<SerieAFaire>() : _series_a_faire();
    if (!pretes &&
        std::none_of(a_faire.begin(), a_faire.end(), [](const SerieAFaire& s) { return s.fonction.has_value(); })) {
        pretes = SeriesPretes{};
        pretes->donnees.resize(static_cast<size_t>(graphes.size()));
    }
    if (!pretes) {
        // The rows the charts count (a cut table reads every row of the resource for them,
        // beside the window), counted on the mirror's reading thread: the window paints
        // meanwhile, and a filtering asked then waits for the end.
        const quint64 pour = _numero_de_chargement;
        LignesDuGraphique comptage = _lignes_du_graphique(true);
        if (pour != _numero_de_chargement) return;  // a load came while every row was read: it drew its own
        const QString ecole = ecole_lue(demande_chargee_.ecole);
        const QStringList annees_ = _annees().value_or(QStringList());
        if (!miroir) {
            const series::Autres autres = [this](const QString& nom) -> const std::vector<Json>& {
                return _autres_lignes(nom);
            };
            comptage.choisir();
            pretes = compter_les_series(a_faire, comptage.comptees(), autres, comptage.tout, ressource.nom);
        } else {
            struct Comptees {
                SeriesPretes pretes;
                std::map<QString, std::vector<Json>> lues;  // the other resources read for them
            };
            const std::map<QString, std::vector<Json>>& tenues = _autres;
            const QString nom_ressource = ressource.nom;
            _dessin_a_cote = true;
            Comptees c;
            try {
                c = lecture::a_cote(*miroir, [&](miroir::Miroir& m) {
                    Comptees r;
                    const series::Autres autres = [&](const QString& nom) -> const std::vector<Json>& {
                        if (const auto it = tenues.find(nom); it != tenues.end()) return it->second;
                        return autre_lue(m, r.lues, nom, ecole, annees_);
                    };
                    // The rows a search or a filter keeps are chosen, counted and let go here.
                    comptage.choisir();
                    r.pretes = compter_les_series(a_faire, comptage.comptees(), autres, comptage.tout, nom_ressource);
                    std::vector<Json>().swap(comptage.gardees);
                    return r;
                });
            } catch (...) {
                _dessin_a_cote = false;
                throw;
            }
            _dessin_a_cote = false;
            // A load came meanwhile: it drew its own charts over its rows.
            if (pour != _numero_de_chargement) return;
            lectures.lister += static_cast<int>(c.lues.size());
            for (auto& [nom, lues] : c.lues) {
                if (!_autres_voulues.contains(nom)) _autres_voulues << nom;
                _autres.emplace(nom, std::move(lues));
            }
            pretes = std::move(c.pretes);
            if (_filtrage_differe) {
                // A filtering asked while the charts were counted: made now, charts and all.
                _filtrage_differe = false;
                _filtrer(recherche->text());
                return;
            }
        }
    }
    for (const QString& echec : std::as_const(pretes->echecs)) qCWarning(journal::mirevo_bureau()).noquote() << echec;
    int places = 0;
    for (qsizetype rang = 0; rang < graphes.size(); ++rang) {
        const ressources::Graphe& graphe = graphes[rang];
        // None: nothing to draw, or a series that does not exist yet (its chart waits for it).
        const std::shared_ptr<const series::Donnees> donnees = pretes->donnees[static_cast<size_t>(rang)];
        if (!donnees) continue;
        graphiques::Toile* toile = nullptr;
        QString titre = graphe.titre;
        try {
            // A series may word its title after the rows it counts.
            if (!donnees->titre.isEmpty()) titre = donnees->titre;
            toile = graphiques::dessiner(graphe.genre, donnees->libelles, donnees->barres, donnees->courbes, titre,
                                         donnees->unite, nullptr, donnees->tons);
        } catch (const std::exception& e) {
            qCWarning(journal::mirevo_bureau()).noquote()
                << QStringLiteral("Graphique « %1 » de %2 laissé de côté : %3")
                       .arg(graphe.titre, ressource.nom, QString::fromUtf8(e.what()));
            continue;
        } catch (...) {
            qCWarning(journal::mirevo_bureau()).noquote()
                << QStringLiteral("Graphique « %1 » de %2 laissé de côté.").arg(graphe.titre, ressource.nom);
            continue;
        }
        // The card carries the title.
        toile->chart()->setTitle(QString());
        toile->setMinimumHeight(std::min(toile->minimumHeight(), HAUTEUR_ENSEMBLE));
        toile->setMaximumHeight(HAUTEUR_ENSEMBLE);
        if (!graphe.filtre.isEmpty() && donnees->classer) {
            toile->rendre_cliquable();
            connect(toile, &graphiques::Toile::clic, this,
                    [this, graphe, donnees](const QString& categorie, const QString& nom_serie) {
                        filtrer_depuis_le_graphique(graphe, *donnees, categorie, nom_serie);
                    });
        }
        auto* carte = new widgets::Carte(titre);
        carte->setObjectName(QStringLiteral("CarteGraphique"));
        carte->ajouter(toile);
        carte_graphique->ajouter(carte, places == 0 ? 3 : 2);
        ++places;
    }
    carte_graphique->setVisible(places > 0);
}

void EcranRessource::filtrer_depuis_le_graphique(const ressources::Graphe& graphe, const series::Donnees& donnees,
                                                 const QString& categorie, const QString& serie) {
    if (!donnees.classer) return;
    const std::vector<Json> comptees = _lignes_du_graphique().comptees();
    std::vector<const Json*> gardees;
    for (const Json& l : comptees) {
        const std::optional<QString> c = donnees.classer(l);
        if (c && *c == categorie) gardees.push_back(&l);
    }
    QStringList cles = graphe.filtre;
    if (!serie.isEmpty() && !graphe.filtre_serie.isEmpty() && donnees.classer_serie) {
        std::erase_if(gardees, [&](const Json* l) {
            const std::optional<QString> s = donnees.classer_serie(*l);
            return !s || *s != serie;
        });
        cles << graphe.filtre_serie;
    }
    if (gardees.empty()) return;  // a category no row falls in ("Autres" of a cross table)
    // The values to keep, per column, taken before the first filter redraws the screen.
    std::vector<std::tuple<QString, int, QSet<QString>>> a_poser;
    for (const QString& cle : std::as_const(cles)) {
        const int position = _colonne_de(cle);
        if (position < 0) continue;  // a column of the other display mode
        QSet<QString> valeurs_;
        for (const Json* l : gardees) valeurs_.insert(_valeur_affichee(cle, *l));
        a_poser.emplace_back(cle, position, std::move(valeurs_));
    }
    for (const auto& [cle, position, valeurs_] : a_poser) _filtrer_par(cle, position, valeurs_);
}

}  // namespace ressource
