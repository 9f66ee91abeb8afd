// The loading of the resource screen, from the mirror only: the rows of the resource (the first
// ones up to the mirror's limit, with their count), the per-pupil view of the marks and absences
// with the periods of the marks, the labels of the references the rows lack, the rows of another
// resource, every row of a cut table when the search needs them, and the years read.
#include "ui/ressource/ressource.h"
#include "ui/ressource/ressource_interne.h"

#include "api/annees.h"
#include "api/client.h"
#include "catalogue/regroupement.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <QComboBox>
#include <QItemSelection>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>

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
        if (const int r = tableau->currentRow(); r >= 0 && r < static_cast<int>(lignes.size()))
            courante = valeurs::texte_de(lignes[static_cast<size_t>(r)], "id");
    }
    _peupler(demande);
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
    textes_toutes_prets_ = textes_completes_prets_ = false;
    if (!miroir) {
        toutes.clear();
        lignes.clear();
        tableau->setRowCount(0);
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
    ++lectures.compter;
    _total = miroir->compter(ressource.nom, ecole, filtre, _annees().value_or(QStringList()));
    _toutes_completes.reset();
    toutes = _avec_les_libelles(lister(ressource.nom, ecole, filtre, ressource.ordre, miroir::MAX_LIGNES));
    if (carte_positions) carte_positions->toile->dossier = miroir->dossier();
    _autres.clear();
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

std::vector<Json> EcranRessource::_avec_les_libelles(std::vector<Json> lignes_) {
    lignes_ = ressources::completer(ressource.nom, std::move(lignes_), miroir);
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
    if (tiges.empty() || !miroir) return lignes_;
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
                ++lectures.lire;
                const std::optional<Json> lue = miroir->lire(t.ref, identifiant);
                QString libelle = lue ? _texte(valeurs::champ(*lue, t.ref_libelle)) : QString();
                if (libelle.isEmpty()) libelle = valeurs::debut(identifiant, 8);
                it = lus.emplace(cle, libelle).first;
            }
            // The row is the caller's copy: it gains the label, its reference stays as it is.
            ligne[t.cle] = it->second.toStdString();
        }
    }
    return lignes_;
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
    return _autres.emplace(nom, std::move(lues)).first->second;
}

const std::vector<Json>& EcranRessource::_toutes() {
    if (!_toutes_completes) {
        if (!miroir) return toutes;
        const Json filtre = _filtre_du_parent();
        _toutes_completes = _avec_les_libelles(
            lister(ressource.nom, ecole_lue(demande_chargee_.ecole), filtre, ressource.ordre, std::nullopt));
        textes_completes_prets_ = false;
    }
    return *_toutes_completes;
}

bool EcranRessource::_tronque() const { return !par_eleve && _total > static_cast<long long>(toutes.size()); }

}  // namespace ressource
