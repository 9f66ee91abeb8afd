// The right-click menu of a row of the resource screen, and the export of the table as it is
// shown. The menu applies no rule of its own: it reads the toolbar buttons that the rights pass
// has just set for the new selection (a hidden button gives no entry, a disabled one a greyed
// entry). The export reads only what the screen holds and writes a local file.
#include "ui/ressource/ressource.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "ui/kit/export.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/filtre.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <utility>

namespace ressource {

namespace {

// The most characters a value shows in "Filtrer sur « … »"; a longer one shows one less and "…".
constexpr int LONGUEUR_MONTREE = 28;

QString montree(const QString& valeur) {
    if (valeur.size() <= LONGUEUR_MONTREE) return valeur;
    return valeur.left(LONGUEUR_MONTREE - 1) + QStringLiteral("…");
}

// One entry to add, kept until its family is known to be non-empty.
struct Entree {
    QString libelle;
    std::function<void()> fonction;
    QString commande{};
    bool actif = true;
};

// A family of entries after its own separator; nothing at all when it is empty.
void famille(widgets::MenuContextuel* menu, const QList<Entree>& entrees) {
    if (entrees.isEmpty()) return;
    menu->separer();
    for (const Entree& e : entrees) menu->geste(e.libelle, e.fonction, e.commande, e.actif);
}

}  // namespace

// ---- The row menu ----------------------------------------------------------------------------

void EcranRessource::_sur_clic_droit(const QPoint& position) {
    // The previous menu is closed by now (a new right click dismisses a pop-up).
    if (_dernier_menu) _dernier_menu->deleteLater();
    widgets::MenuContextuel* menu = menu_contextuel(position);
    _dernier_menu = menu;
    menu->ouvrir(tableau->viewport()->mapToGlobal(position));
}

widgets::MenuContextuel* EcranRessource::menu_contextuel(const QPoint& position) {
    // A changed selection runs the selection handling at once, which sets the buttons read below.
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau, position);
    auto* menu = new widgets::MenuContextuel(this);
    const auto pret = [this](const QAbstractButton* b) { return b && b->isVisibleTo(this); };
    const ressources::Paires& cols = colonnes();

    if (rang >= 0 && rang < static_cast<int>(lignes.size())) {
        // A copy: an entry may reload the screen, which replaces the rows.
        const Json ligne = lignes[static_cast<size_t>(rang)];
        if (par_eleve && pret(bouton_fiche_eleve)) {
            menu->geste(
                QStringLiteral("Ouvrir la fiche de l'élève"), [this] { _ouvrir_la_fiche_de_l_eleve(); },
                QStringLiteral("ouvrir"), bouton_fiche_eleve->isEnabled());
        } else if (pret(bouton_fiche)) {
            menu->geste(
                QStringLiteral("Ouvrir la fiche"), [this] { ouvrir_fiche(); }, QStringLiteral("ouvrir"),
                bouton_fiche->isEnabled());
        }
        if (pret(bouton_modifier))
            menu->geste(
                QStringLiteral("Modifier…"), [this] { modifier(); }, QStringLiteral("modifier"),
                bouton_modifier->isEnabled());

        QList<Entree> enfants;
        for (const auto& [nom, b] : std::as_const(boutons_enfants)) {
            if (!pret(b)) continue;
            const QString enfant = nom;
            enfants.append({b->text(), [this, enfant] { ouvrir_les_enfants(enfant); }, QString(), b->isEnabled()});
        }
        famille(menu, enfants);

        QList<Entree> actions;
        for (const auto& [action, b] : std::as_const(boutons_actions)) {
            if (!pret(b) || action->sur_la_liste()) continue;
            const bool demande = !action->champ.isEmpty() || !action->champs.isEmpty();
            const ressources::Action* a = action;
            actions.append({b->text() + (demande ? QStringLiteral("…") : QString()), [this, a] { decider(*a); },
                            QString(), b->isEnabled()});
        }
        famille(menu, actions);

        if (pret(bouton_conseil))
            famille(menu, {{QStringLiteral("Conseil de classe…"), [this] { ouvrir_le_conseil(); }}});

        _gestes_du_metier(menu, ligne);

        QList<Entree> documents;
        if (pret(bouton_pdf)) {
            const QString libelle = ressource.nom == QLatin1String("encaissements") ? QStringLiteral("Voir le reçu")
                                                                                    : QStringLiteral("PDF de la ligne");
            documents.append({libelle, [this] { ouvrir_pdf(); }, QStringLiteral("pdf"), bouton_pdf->isEnabled()});
        }
        if (pret(bouton_pdf_groupe))
            documents.append({bouton_pdf_groupe->text(), [this] { ouvrir_pdf_du_groupe(); }, QString(),
                              bouton_pdf_groupe->isEnabled()});
        famille(menu, documents);

        widgets::ajouter_la_copie(menu, tableau, rang, colonne);

        if (colonne >= 0 && colonne < cols.size()) {
            const QString cle = cols[colonne].first;
            const QString valeur = _valeur_affichee(cle, ligne);
            // The entry shows what the cell shows; an empty cell filters on the empty mark.
            const QString texte =
                tableau::cellule_pour(cle, valeurs::champ(ligne, cle.toStdString()), _types.value(cle)).texte;
            const int c = colonne;
            famille(menu, {{QStringLiteral("Filtrer sur « ") + montree(texte) + QStringLiteral(" »"),
                            [this, cle, c, valeur] { _filtrer_par(cle, c, QSet<QString>{valeur}); }},
                           {QStringLiteral("Exclure « ") + montree(texte) + QStringLiteral(" »"),
                            [this, cle, c, valeur] { _exclure(cle, c, valeur); }}});
        }
    } else if (pret(bouton_nouveau)) {
        // The entry is never greyed; while the button waits (a closed year), choosing it says why
        // instead of opening a form whose row could never be written.
        menu->geste(
            QStringLiteral("Nouveau — ") + ressource.titre + QStringLiteral("…"),
            [this] {
                if (bouton_nouveau->isEnabled())
                    nouveau();
                else
                    dire(bouton_nouveau->toolTip(), QStringLiteral("alerte"));
            },
            QStringLiteral("nouveau"));
    }

    // The tail: in every menu.
    if (!filtres.empty())
        menu->geste(QStringLiteral("Retirer les filtres de colonnes"), [this] { retirer_les_filtres(); });
    menu->separer();
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    if (choisies.size() > 1)
        menu->geste(QStringLiteral("Exporter les ") + QString::number(choisies.size()) +
                        QStringLiteral(" lignes choisies…"),
                    [this, choisies] { exporter(choisies); });
    menu->geste(
        QStringLiteral("Exporter le tableau…"), [this] { exporter(); }, QStringLiteral("exporter"));
    menu->geste(
        QStringLiteral("Actualiser"), [this] { recharger(); }, QStringLiteral("actualiser"));
    if (rang >= 0 && pret(bouton_supprimer))
        menu->danger(
            bouton_supprimer->text() + QStringLiteral("…"), [this] { supprimer(); }, QStringLiteral("supprimer"),
            bouton_supprimer->isEnabled());
    return menu;
}

void EcranRessource::_gestes_du_metier(widgets::MenuContextuel* menu, const Json& ligne) {
    const modale::Navigateur* espace_ = modale::navigateur_de(this);
    if (!espace_ || par_eleve) return;
    const QString identifiant = valeurs::texte_de(ligne, "id");
    QList<std::pair<QString, std::pair<QString, QVariantMap>>> gestes;  // label, (name, defaults)
    if (ressource.nom == QLatin1String("inscriptions") && espace_->sait_ouvrir(QStringLiteral("encaissements")))
        gestes.append({QStringLiteral("Encaisser…"),
                       {QStringLiteral("encaissements"), QVariantMap{{QStringLiteral("inscription"), identifiant}}}});
    if (ressource.nom == QLatin1String("classes")) {
        static const QList<std::pair<QString, QString>> ecrans = {
            {QStringLiteral("appel"), QStringLiteral("Faire l'appel")},
            {QStringLiteral("cahier"), QStringLiteral("Cahier de textes")},
            {QStringLiteral("emploi_du_temps"), QStringLiteral("Emploi du temps")}};
        for (const auto& [code, libelle] : ecrans) {
            if (!espace_->sait_ouvrir(QString(), QVariantMap{{QStringLiteral("_entree"), code}})) continue;
            gestes.append(
                {libelle,
                 {QString(), QVariantMap{{QStringLiteral("_entree"), code}, {QStringLiteral("classe"), identifiant}}}});
        }
    }
    QList<Entree> entrees;
    for (const auto& [libelle, cible] : std::as_const(gestes)) {
        const QString nom = cible.first;
        const QVariantMap defauts = cible.second;
        entrees.append({libelle, [this, nom, defauts] { Q_EMIT ouvrir_ressource(nom, defauts); }});
    }
    famille(menu, entrees);
}

void EcranRessource::_exclure(const QString& cle, int colonne, const QString& valeur) {
    QSet<QString> gardees;
    const auto tenu = filtres.find(cle);
    if (tenu != filtres.end() && !tenu->second.isEmpty()) {
        gardees = tenu->second;
    } else {
        for (const Json& l : toutes) gardees.insert(_valeur_affichee(cle, l));
    }
    gardees.remove(valeur);
    _filtrer_par(cle, colonne, gardees);
}

// ---- Export of the displayed table -----------------------------------------------------------

export_::TableauAffiche EcranRessource::tableau_affiche(const std::optional<QList<int>>& rangs) const {
    export_::TableauAffiche t;
    const ressources::Paires& cols = colonnes();
    std::vector<std::string> cles;
    QStringList types;
    for (const auto& [cle, titre] : cols) {
        t.entetes << titre;
        cles.push_back(cle.toStdString());
        types << _types.value(cle);
    }
    std::vector<const Json*> exportees;
    if (!rangs) {
        for (const Json& l : lignes) exportees.push_back(&l);
    } else {
        for (const int r : *rangs)
            if (r >= 0 && r < static_cast<int>(lignes.size())) exportees.push_back(&lignes[static_cast<size_t>(r)]);
    }
    QSet<int> nombres, dates, images;
    for (int i = 0; i < cols.size(); ++i) {
        if (types[i] == QLatin1String("date") || types[i] == QLatin1String("date_facultative")) dates.insert(i);
        if (tableau::colonne_d_image(cols[i].first, types[i])) images.insert(i);
    }
    for (const Json* l : exportees) {
        QStringList cellules;
        for (int i = 0; i < cols.size(); ++i) {
            const tableau::Cellule c =
                tableau::cellule_pour(cols[i].first, valeurs::champ(*l, cles[static_cast<size_t>(i)]), types[i]);
            cellules << c.texte;
            // A value the row also keeps typed beside its display ("_moyenne" beside "moyenne" in
            // the per-pupil view) is a number when its text reads as one.
            const Json& typee = valeurs::champ(*l, "_" + cles[static_cast<size_t>(i)]);
            if (c.nombre || (typee.is_number() && export_::est_un_nombre(c.texte))) nombres.insert(i);
        }
        t.lignes.append(cellules);
    }
    t.nombres = nombres;
    t.dates = dates;
    t.images = images;
    t.titre = ressource.titre;
    t.sous_titre = bandeau_du_contexte();
    return t;
}

export_::TableauAffiche EcranRessource::tableau_a_exporter() {
    if (!_tronque()) return tableau_affiche();
    // A cut table: the same search and filters over every row of the resource, in the table's order.
    std::vector<Json> gardees = _lignes_du_graphique().comptees();
    _trier(gardees);
    std::swap(lignes, gardees);
    export_::TableauAffiche t = tableau_affiche();
    std::swap(lignes, gardees);
    t.affichees = static_cast<qsizetype>(lignes.size());
    // The count line says what the file holds, not what the screen shows of it.
    const long long n = static_cast<long long>(t.lignes.size());
    QString compte =
        QString::number(n) + QLatin1Char(' ') + (par_eleve ? QStringLiteral("élève") : QStringLiteral("ligne"));
    if (n > 1) compte += QLatin1Char('s');
    if (n != _total) compte += QStringLiteral(" sur ") + QString::number(_total);
    t.sous_titre = bandeau_du_contexte(compte);
    return t;
}

QString EcranRessource::bandeau_du_contexte(const QString& compte) const {
    QStringList morceaux;
    if (!compte.isEmpty())
        morceaux << compte;
    else if (entete && entete->sous_titre)
        morceaux << entete->sous_titre->text();
    const QString cherche = recherche ? recherche->text().trimmed() : QString();
    if (!cherche.isEmpty()) morceaux << QStringLiteral("recherche « ") + cherche + QStringLiteral(" »");
    morceaux << jour_de_l_ecole::aujourdhui().toString(QStringLiteral("dd/MM/yyyy"));
    morceaux.removeAll(QString());
    return morceaux.join(QStringLiteral(" · "));
}

void EcranRessource::exporter(const std::optional<QList<int>>& rangs) {
    export_::DemandeExport demande;
    demande.chemin_propose = export_::dans_les_documents(
        export_nom(ressource.titre + QLatin1Char(' ') + jour_de_l_ecole::aujourdhui().toString(Qt::ISODate)),
        QStringLiteral("csv"));
    // Read once the dialog has closed: what the screen shows at that moment.
    demande.tableau = [this, rangs] { return rangs ? tableau_affiche(rangs) : tableau_a_exporter(); };
    export_::exporter_et_dire(this, demande);
}

void EcranRessource::exporter_vers(const QString& cible, const QString& filtre,
                                   const std::optional<QList<int>>& rangs) {
    const QString format = export_::format_choisi(cible, filtre);
    const QString chemin = export_::avec_extension(cible, export_::extension_du_format(format));
    const export_::CompteRendu compte_rendu = export_::exporter_vers(
        chemin, format, rangs ? tableau_affiche(rangs) : tableau_a_exporter(), QStringLiteral("ligne"), this);
    dire(compte_rendu.texte, compte_rendu.ton);
}

}  // namespace ressource
